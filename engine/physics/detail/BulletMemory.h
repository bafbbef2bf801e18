#pragma once
// Private to the physics layer: Bullet's memory. Bullet allocates and frees small blocks as the
// simulation runs (broadphase tree nodes whenever a proxy changes sets, proxies of re-added
// objects, pair algorithms past its own pools); routing it through a recycling allocator lets a
// world in steady play run without touching the heap.

#include <cstddef>
#include <cstdint>

namespace engine::detail {

// Installs the recycling allocator as Bullet's (once, before Bullet allocates anything; the
// physics sources call it from their static initialisers). Returns true.
bool UseBulletMemoryPool();

struct BulletMemoryStats {
    int64_t heapAllocations = 0;  // heap blocks taken (a slab of one size's blocks, or a large block)
    int64_t reuses = 0;           // blocks handed out again from the free lists
    int64_t live = 0;             // blocks Bullet holds now
};
BulletMemoryStats BulletMemory();

// For the tests: the allocator's own functions, callable without Bullet.
void* BulletAllocate(size_t size, int alignment);
void BulletFree(void* p);

}  // namespace engine::detail
