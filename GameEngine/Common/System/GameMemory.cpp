/*
 * Hands out raw byte blocks from the shared size-bucket allocator and turns its null result into a
 * thrown error code.
 */
#include "GameEngine/Common/System/GameMemory.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/SizeBucketAllocator.h"

void* allocateBytesZeroed(std::size_t bytes)
{
    void* block = theSizeBucketAllocator().allocateBlockZeroed(bytes);
    if (!block)
        throw ERROR_OUT_OF_MEMORY;
    return block;
}

void freeBytes(void* block)
{
    theSizeBucketAllocator().freeBlock(block);
}
