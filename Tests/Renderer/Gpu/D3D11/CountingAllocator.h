#pragma once
// Replaces the global allocation functions of the test program: counts every allocation and can make
// the non-throwing ones (the form the back end allocates its objects with) fail from a given one on.

#include <cstddef>

namespace CountingAllocator {
// Allocations since the last Reset.
long Count();
void Reset();
// The next `allowed` non-throwing allocations succeed, the ones after fail; -1 never fails.
void Fail_Nothrow_After(long allowed);
} // namespace CountingAllocator
