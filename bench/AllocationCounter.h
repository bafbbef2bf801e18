#pragma once
// Counts every heap allocation of a benchmark process at the malloc level: operator new, the C
// allocation functions and whatever libraries (Bullet, SDL, the C++ runtime) call them. Linked
// into every benchmark executable; read the counter before and after the frames you measure.

#include <cstdint>

namespace bench {
// Allocations so far (malloc, calloc, realloc, the aligned forms, and operator new on top of them).
int64_t Allocations();
// False where the counter cannot hook malloc (under a sanitizer): it then sees operator new only.
bool CountsMalloc();
// While on (and the counter hooks malloc), every counted allocation's call stack is recorded;
// PrintAllocationSites writes the most frequent ones to stderr as "binary(+offset)" frames that
// addr2line resolves. For hunting allocations in steady frames; costs nothing while off.
void TraceAllocations(bool on);
void PrintAllocationSites(int top = 12);
}  // namespace bench
