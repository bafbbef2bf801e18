#include "engine/physics/detail/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine::detail {
namespace {

// Every block carries this header just before the pointer handed out.
struct alignas(16) Header {
    uint32_t sizeClass;  // kLarge for blocks that go straight back to the heap
    uint32_t magic;
    void* raw;  // the heap block it lives in (a slab's start for pooled sizes)
};
static_assert(sizeof(Header) == 16);

constexpr uint32_t kMagic = 0xB10C5EEDu;
constexpr uint32_t kLarge = 0xFFFFFFFFu;
// Size classes of 16 bytes << k up to 64 KiB; larger blocks (Bullet's own pools, big arrays) are
// rare and taken from the heap each time.
constexpr int kClasses = 13;
constexpr size_t kLargest = size_t{16} << (kClasses - 1);

// Plain data with no destructor: objects freed during static destruction still find it.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_free[kClasses];
std::mutex* g_lock;
int64_t g_heap, g_reuses, g_live;

std::mutex& Lock() {
    // Never destroyed, for the same reason.
    if (!g_lock) g_lock = new std::mutex;
    return *g_lock;
}

int ClassOf(size_t payload) {
    int k = 0;
    while ((size_t{16} << k) < payload) ++k;
    return k;
}

void* Allocate(size_t size, int alignment) {
    if (size == 0) size = 1;
    std::lock_guard<std::mutex> hold(Lock());
    ++g_live;
    if (alignment <= 16 && size <= kLargest) {
        int k = ClassOf(size);
        if (FreeBlock* b = g_free[k]) {
            g_free[k] = b->next;
            ++g_reuses;
            return b;
        }
        // A slab of blocks at a time (about 16 KiB, at most 64 blocks): a level that grows, as
        // bricks come into play, goes to the heap once per slab rather than once per block.
        const size_t block = sizeof(Header) + (size_t{16} << k);
        const size_t count = std::min<size_t>(64, std::max<size_t>(1, (size_t{16} << 10) / block));
        void* raw = std::aligned_alloc(16, block * count);
        if (!raw) {
            --g_live;
            throw std::bad_alloc();
        }
        ++g_heap;
        auto* bytes = static_cast<unsigned char*>(raw);
        for (size_t i = count; i-- > 0;) {
            auto* h = reinterpret_cast<Header*>(bytes + i * block);
            *h = {static_cast<uint32_t>(k), kMagic, raw};
            if (i == 0) return h + 1;
            auto* b = reinterpret_cast<FreeBlock*>(h + 1);
            b->next = g_free[k];
            g_free[k] = b;
        }
        return nullptr;  // not reached: count >= 1
    }
    size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    void* raw = std::malloc(size + align + sizeof(Header));
    if (!raw) {
        --g_live;
        throw std::bad_alloc();
    }
    ++g_heap;
    uintptr_t user = (reinterpret_cast<uintptr_t>(raw) + sizeof(Header) + align - 1) & ~(align - 1);
    auto* h = reinterpret_cast<Header*>(user) - 1;
    *h = {kLarge, kMagic, raw};
    return reinterpret_cast<void*>(user);
}

void Free(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->magic != kMagic) {
        // Not ours (allocated before the pool was installed): freeing it would corrupt the heap.
        std::fputs("Bullet freed a block the physics memory pool never gave out\n", stderr);
        std::abort();
    }
    std::lock_guard<std::mutex> hold(Lock());
    --g_live;
    if (h->sizeClass == kLarge) {
        h->magic = 0;
        std::free(h->raw);
        return;
    }
    // The link lives in the payload; the header stays as it was for the block's next life.
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[h->sizeClass];
    g_free[h->sizeClass] = b;
}

}  // namespace

void* BulletAllocate(size_t size, int alignment) {
    return Allocate(size, alignment);
}
void BulletFree(void* p) {
    Free(p);
}

bool UseBulletMemoryPool() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(&Allocate, &Free);
        return true;
    }();
    return installed;
}

BulletMemoryStats BulletMemory() {
    std::lock_guard<std::mutex> hold(Lock());
    return {g_heap, g_reuses, g_live};
}

}  // namespace engine::detail
