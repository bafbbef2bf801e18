// Bullet's memory goes through a recycling pool: freed blocks come back for the next request of
// their size, so a world in steady play does not touch the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Destroy.h"
#include "support/OwnedWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMemory.h"

namespace {

using namespace engine;
using detail::BulletAllocate;
using detail::BulletFree;
using detail::BulletMemory;

bool AlignedTo(const void* p, uintptr_t a) {
    return (reinterpret_cast<uintptr_t>(p) & (a - 1)) == 0;
}

TEST(BulletMemoryTest, FreedBlocksAreReusedForTheirSizeAndKeepTheirAlignment) {
    struct Case {
        size_t size;
        int alignment;
        bool pooled;  // expected to come back on the next request of the same size
    };
    const Case cases[] = {{1, 16, true}, {48, 16, true}, {100, 16, true}, {4096, 16, true},
                          {65536, 16, true}, {65537, 16, false}, {64, 64, false}, {0, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " alignment " << c.alignment);
        void* a = BulletAllocate(c.size, c.alignment);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(AlignedTo(a, static_cast<uintptr_t>(c.alignment < 16 ? 16 : c.alignment)));
        std::memset(a, 0xAB, c.size);  // the whole block is usable
        const int64_t live = BulletMemory().live;
        BulletFree(a);
        EXPECT_EQ(BulletMemory().live, live - 1);
        const int64_t heap = BulletMemory().heapAllocations;
        void* b = BulletAllocate(c.size, c.alignment);
        if (c.pooled) {
            EXPECT_EQ(b, a);
            EXPECT_EQ(BulletMemory().heapAllocations, heap);
        } else {
            EXPECT_EQ(BulletMemory().heapAllocations, heap + 1);
        }
        BulletFree(b);
    }
    BulletFree(nullptr);  // harmless, as free is
}

TEST(BulletMemoryTest, SizesShareAClassOnlyUpToItsBlock) {
    // 40 and 64 bytes fit one 64-byte block; 65 needs the next class.
    void* a = BulletAllocate(40, 16);
    BulletFree(a);
    void* b = BulletAllocate(64, 16);
    EXPECT_EQ(b, a);
    void* c = BulletAllocate(65, 16);
    EXPECT_NE(c, a);
    std::memset(c, 0, 65);
    BulletFree(b);
    BulletFree(c);
}

// A level's churn: bodies made, stepped, dropped and made again. After the first round every
// block Bullet asks for comes from the pool.
TEST(BulletMemoryTest, WorldChurnStopsTakingFromTheHeap) {
    test::OwnedWorld world;
    auto& physics = world.GetSystem<PhysicsWorld>();
    auto* ground = world.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    auto round = [&] {
        std::vector<SceneObject*> boxes;
        for (int i = 0; i < 20; ++i) {
            auto* o = world.CreateObject("Box");
            o->transform().SetPosition({float(i % 5) * 1.5f - 3, 1.0f + float(i / 5), 0});
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
            boxes.push_back(o);
        }
        for (int s = 0; s < 30; ++s) physics.OnFixedStep(0.02f);
        for (SceneObject* o : boxes) o->SetActive(false);
        physics.OnFixedStep(0.02f);
        for (SceneObject* o : boxes) o->SetActive(true);
        for (int s = 0; s < 30; ++s) physics.OnFixedStep(0.02f);
        for (SceneObject* o : boxes) DestroyImmediate(o);
        physics.OnFixedStep(0.02f);
    };
    round();
    round();
    const int64_t heap = BulletMemory().heapAllocations;
    const int64_t reused = BulletMemory().reuses;
    round();
    EXPECT_EQ(BulletMemory().heapAllocations, heap);
    EXPECT_GT(BulletMemory().reuses, reused);
}

}  // namespace
