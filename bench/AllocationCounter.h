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
}  // namespace bench
