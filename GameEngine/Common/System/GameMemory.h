#pragma once
// Engine memory: named pools of fixed-size blocks, the size-bucket allocator and the zero-filling
// global operator new/delete.

#include <cstddef>

// Variable-size blocks from the size-bucket allocator (buckets of 16 to 1,024 bytes; larger blocks
// come from the operating system). The block is zero-filled. Throws ERROR_OUT_OF_MEMORY when no
// memory is left. Thread-safe.
void* allocateBytesZeroed(std::size_t bytes);

// Returns a block of allocateBytesZeroed; null is ignored. Thread-safe.
void freeBytes(void* block);
