#pragma once
// The setup tests' allocator: every request above the ceiling throws std::bad_alloc, so a reader
// that would reserve a size taken from a file before checking it fails its test instead of taking
// gigabytes. Requests below it go to malloc.

#include <cstddef>

namespace Tests {
inline constexpr std::size_t AllocationCeilingBytes = std::size_t{256} << 20;
} // namespace Tests
