#pragma once
// Engine memory: named pools of fixed-size blocks, the size-bucket allocator and the zero-filling
// global operator new/delete.
//
// The global operator new (every form, with or without alignment, throwing or nothrow) is defined in
// GlobalNew.cpp and serves zero-filled memory from theSizeBucketAllocator(); the throwing forms
// never return null, the nothrow forms return null when no memory is left. operator delete returns
// a bucket block to its bucket and anything else to the system heap, so a pointer that came from the
// system allocator (before the engine allocator existed, or from a library) is freed correctly.
// Sanitizer builds (ORVANE_SANITIZED_BUILD) leave the global operators to the sanitizer's runtime.
//
// The global operators have an object file of their own, which every program linking CommonSystem
// pulls in (see its build file); a test program that defines its own operators keeps those.

#include <cstddef>

// Variable-size blocks from the size-bucket allocator (buckets of 16 to 1,024 bytes; larger blocks
// come from the operating system). The block is zero-filled. Throws ERROR_OUT_OF_MEMORY when no
// memory is left. Thread-safe.
void* allocateBytesZeroed(std::size_t bytes);

// Returns a block of allocateBytesZeroed; null is ignored. Thread-safe.
void freeBytes(void* block);

// True when the global operator new of this program is the engine's (false in sanitizer builds).
bool engineGlobalNewInstalled();
