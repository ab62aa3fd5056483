// Placeholder until the pooled allocator lands: plain zeroed system memory.
#include "GameEngine/Common/System/GameMemory.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstdlib>

void* allocateBytesZeroed(std::size_t bytes)
{
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (!block)
        throw ERROR_OUT_OF_MEMORY;
    return block;
}

void freeBytes(void* block)
{
    std::free(block);
}
