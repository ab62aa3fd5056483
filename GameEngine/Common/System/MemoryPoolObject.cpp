#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/ErrorCodes.h"

MemoryPool* MemoryPoolObject::getObjectMemoryPool() const
{
    throw ERROR_BUG;
}

MemoryPool* MemoryPoolObject::getClassMemoryPool()
{
    throw ERROR_BUG;
}

void* MemoryPoolObject::operator new(std::size_t bytes)
{
    return allocateObjectBlock(getClassMemoryPool(), bytes);
}

void MemoryPoolObject::operator delete(void*) noexcept
{
    // Never reached with a block: operator new of a class without a pool throws before allocating.
}

void* MemoryPoolObject::allocateObjectBlock(MemoryPool* pool, std::size_t bytes)
{
    if (bytes > pool->getBlockSize())
        throw ERROR_BUG;
    return pool->allocateBlockZeroed();
}
