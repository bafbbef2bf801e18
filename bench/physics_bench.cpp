// One physics step of a four-island arena-like world (8 capsule characters moved by their
// transforms, 120 solid step boxes, 400 trigger volumes, 100 falling small boxes) on our physics
// layer and on a bare Bullet world of the same shapes, in one run; prints the ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/physics/BaselineWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr int kTriggerLayer = 8, kDebrisLayer = 9;

Vector3 IslandCentre(int island) {
    return {(island % 2) * 30.0f, 0, (island / 2) * 30.0f};
}

// Where each piece of the arena goes, shared by both worlds.
struct Layout {
    template <class F>
    static void Steps(F&& f) {  // 30 per island, a 6 x 5 grid of 3 x 1 x 3 boxes
        for (int i = 0; i < 4; ++i)
            for (int x = 0; x < 6; ++x)
                for (int z = 0; z < 5; ++z)
                    f(IslandCentre(i) + Vector3{x * 3.0f - 7.5f, -0.5f, z * 3.0f - 6.0f});
    }
    template <class F>
    static void Triggers(F&& f) {  // 100 per island, a 10 x 10 grid of brick holders
        for (int i = 0; i < 4; ++i)
            for (int x = 0; x < 10; ++x)
                for (int z = 0; z < 10; ++z)
                    f(IslandCentre(i) + Vector3{x * 1.5f - 7.0f, 0.5f, z * 1.2f - 6.0f});
    }
    template <class F>
    static void Debris(F&& f) {  // 25 per island, dropped from above
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 25; ++k)
                f(IslandCentre(i) +
                  Vector3{(k % 5) * 2.0f - 4.0f, 3.0f + (k / 5) * 1.5f, (k / 5) * 2.0f - 4.0f});
    }
    static Vector3 CharacterAt(int c, long step) {
        float a = step * 0.05f + c * 0.8f;
        return IslandCentre(c / 2) + Vector3{std::cos(a) * 5.0f, 1.0f, std::sin(a) * 4.0f};
    }
};

struct OurArena {
    World world;
    PhysicsWorld* physics = nullptr;
    std::vector<Transform*> characters, debris;
    long step = 0;
    OurArena() {
        physics = &world.GetSystem<PhysicsWorld>();
        physics->IgnoreLayerCollision(kTriggerLayer, kDebrisLayer, true);
        Layout::Steps([&](Vector3 p) {
            auto* o = world.CreateObject("Step");
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize({3, 1, 3});
        });
        Layout::Triggers([&](Vector3 p) {
            auto* o = world.CreateObject("Holder");
            o->layer = kTriggerLayer;
            o->transform().SetPosition(p);
            auto* c = o->AddComponent<BoxCollider>();
            c->SetIsTrigger(true);
            c->SetSize({1, 1, 1});
        });
        Layout::Debris([&](Vector3 p) {
            auto* o = world.CreateObject("Brick");
            o->layer = kDebrisLayer;
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            o->AddComponent<Rigidbody>();
            debris.push_back(&o->transform());
        });
        for (int c = 0; c < 8; ++c) {
            auto* o = world.CreateObject("Character");
            o->transform().SetPosition(Layout::CharacterAt(c, 0));
            auto* cap = o->AddComponent<CapsuleCollider>();
            cap->SetRadius(0.5f);
            cap->SetHeight(2);
            o->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation |
                                                         RigidbodyConstraints::FreezePositionY);
            characters.push_back(&o->transform());
        }
    }
    void Step() {
        ++step;
        for (size_t c = 0; c < characters.size(); ++c)
            characters[c]->SetPosition(Layout::CharacterAt(int(c), step));
        physics->OnFixedStep(kDt);
    }
};

struct RawArena {
    BaselineWorld world;
    std::vector<int> characters;
    long step = 0;
    int touching = 0;
    RawArena() {
        Layout::Steps([&](Vector3 p) { world.Add(BaselineWorld::Kind::StaticBox, p, {3, 1, 3}); });
        Layout::Triggers([&](Vector3 p) { world.Add(BaselineWorld::Kind::Trigger, p, {1, 1, 1}); });
        Layout::Debris([&](Vector3 p) { world.Add(BaselineWorld::Kind::FallingBox, p, {0.4f, 0.4f, 0.4f}); });
        for (int c = 0; c < 8; ++c)
            characters.push_back(
                world.Add(BaselineWorld::Kind::Character, Layout::CharacterAt(c, 0), {0.5f, 2, 0}));
    }
    void Step() {
        ++step;
        for (size_t c = 0; c < characters.size(); ++c)
            world.Place(characters[c], Layout::CharacterAt(int(c), step));
        touching = world.Step(kDt);
    }
};

void BM_ArenaStep_OurLayer(benchmark::State& state) {
    OurArena arena;
    for (int i = 0; i < 200; ++i) arena.Step();  // let the debris land and settle
    for (auto _ : state) arena.Step();
    state.counters["touching"] = arena.physics->touchingPairCount();
}
BENCHMARK(BM_ArenaStep_OurLayer)->Unit(benchmark::kMicrosecond);

void BM_ArenaStep_RawBullet(benchmark::State& state) {
    RawArena arena;
    for (int i = 0; i < 200; ++i) arena.Step();
    for (auto _ : state) arena.Step();
    state.counters["touching"] = arena.touching;
}
BENCHMARK(BM_ArenaStep_RawBullet)->Unit(benchmark::kMicrosecond);

// Prints the usual table and then the ratio of the two.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.cpu["BM_ArenaStep_OurLayer"], raw = reporter.cpu["BM_ArenaStep_RawBullet"];
    if (ours > 0 && raw > 0) std::printf("physics layer / raw Bullet step time: %.2f\n", ours / raw);
    benchmark::Shutdown();
    return 0;
}
