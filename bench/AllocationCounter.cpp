// The allocation counter behind AllocationCounter.h. The executable defines the C allocation
// functions, so every shared library's calls land here too, and forwards them to glibc's own.
// Under AddressSanitizer the sanitizer owns malloc: only operator new is counted then.

#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> g_allocations{0};
std::atomic<bool> g_tracing{false};
void Record();
inline void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_tracing.load(std::memory_order_relaxed)) Record();
}
}  // namespace

namespace bench {
int64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_HOOK_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BENCH_HOOK_MALLOC 0
#endif
#endif
#if !defined(BENCH_HOOK_MALLOC) && defined(__GLIBC__)
#define BENCH_HOOK_MALLOC 1
#endif
#ifndef BENCH_HOOK_MALLOC
#define BENCH_HOOK_MALLOC 0
#endif

namespace bench {
bool CountsMalloc() { return BENCH_HOOK_MALLOC != 0; }
}  // namespace bench

#if BENCH_HOOK_MALLOC && __has_include(<execinfo.h>)
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Call stacks by hash in a fixed table: recording must not allocate itself.
struct Site {
    uint64_t hash = 0;
    int64_t count = 0;
    int depth = 0;
    void* frames[20];
};
constexpr int kSites = 2048;
Site g_sites[kSites];
thread_local bool t_inRecord = false;

void Record() {
    if (t_inRecord) return;
    t_inRecord = true;
    void* frames[22];
    int n = backtrace(frames, 22);
    // The first two frames are Record and Count's caller inside this file.
    int skip = std::min(n, 2);
    uint64_t h = 1469598103934665603ull;
    for (int i = skip; i < n; ++i) h = (h ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    for (int k = 0; k < kSites; ++k) {
        Site& s = g_sites[(h + static_cast<uint64_t>(k)) % kSites];
        if (s.count == 0) {
            s.hash = h;
            s.depth = n - skip;
            std::memcpy(s.frames, frames + skip, sizeof(void*) * static_cast<size_t>(s.depth));
        }
        if (s.hash == h) {
            ++s.count;
            break;
        }
    }
    t_inRecord = false;
}
}  // namespace

namespace bench {
void TraceAllocations(bool on) {
    if (on) {  // backtrace loads its unwinder on first use; that allocation is not the caller's
        t_inRecord = true;
        void* warm[2];
        backtrace(warm, 2);
        t_inRecord = false;
    }
    g_tracing.store(on, std::memory_order_relaxed);
}
void PrintAllocationSites(int top) {
    bool was = g_tracing.exchange(false);
    Site* order[kSites];
    int n = 0;
    for (Site& s : g_sites)
        if (s.count) order[n++] = &s;
    std::sort(order, order + n, [](const Site* a, const Site* b) { return a->count > b->count; });
    for (int i = 0; i < n && i < top; ++i) {
        std::fprintf(stderr, "allocation site %d: %lld allocations\n", i + 1,
                     static_cast<long long>(order[i]->count));
        std::fflush(stderr);
        backtrace_symbols_fd(order[i]->frames, order[i]->depth, STDERR_FILENO);
    }
    g_tracing.store(was);
}
}  // namespace bench
#else
namespace {
void Record() {}
}  // namespace
namespace bench {
void TraceAllocations(bool) {}
void PrintAllocationSites(int) {}
}  // namespace bench
#endif

#if BENCH_HOOK_MALLOC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    if (n) Count();  // growing or moving a block is an allocation; realloc(p, 0) frees
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}  // extern "C"

// operator new stays glibc's: it calls malloc, which counts.
#else
// malloc and free behind new and delete: the pairing is ours, whatever the inliner sees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    Count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
