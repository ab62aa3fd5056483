#pragma once
// Base of objects that live in a per-class memory pool.
//
// A pooled class derives from MemoryPoolObject and puts MEMORY_POOL_GLUE(ClassName) (pool named
// after the class) or MEMORY_POOL_GLUE_WITH_NAME(ClassName, "PoolName") at the start of its body:
//
//     class TunnelTracker : public MemoryPoolObject {
//         MEMORY_POOL_GLUE_WITH_NAME(TunnelTracker, "TunnelTracker")
//     public:
//         ...
//     };
//
// `new TunnelTracker(...)` then takes a zero-filled block of the class's pool (so every field the
// constructor leaves alone reads 0), gives the block back when the constructor throws, and `delete`
// (through any base pointer: the destructor is virtual) runs the destructor and returns the block to
// that pool. The glue ends in `private:`.
//
// getClassMemoryPool() creates the pool on its first call, exactly once even when threads race,
// with the class's size and the counts of the pool-size table (so the name needs a row there, else
// ERROR_OUT_OF_MEMORY), and afterwards returns it without a lookup. A class that derives from
// MemoryPoolObject without glue of its own has no pool: its pool getters throw ERROR_BUG, and so does
// creating it with new when it is larger than the block of the pooled base it would inherit.

#include "GameEngine/Common/System/MemoryPool.h"

#include <cstddef>

class MemoryPoolObject {
public:
    virtual ~MemoryPoolObject() = default;

    // The pool of the object's class; throws ERROR_BUG for a class without a pool of its own.
    virtual MemoryPool* getObjectMemoryPool() const;

    // Classes without glue have no pool: ERROR_BUG.
    static MemoryPool* getClassMemoryPool();

    static void* operator new(std::size_t bytes);
    static void operator delete(void* block) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

protected:
    MemoryPoolObject() = default;
    MemoryPoolObject(const MemoryPoolObject&) = default;
    MemoryPoolObject& operator=(const MemoryPoolObject&) = default;

    // A zero-filled block of `pool` for an object of `bytes` bytes; ERROR_BUG when the object does
    // not fit the pool's blocks (a derived class without glue of its own).
    static void* allocateObjectBlock(MemoryPool* pool, std::size_t bytes);
};

#define MEMORY_POOL_GLUE_WITH_NAME(ClassName, poolName)                                      \
public:                                                                                      \
    static MemoryPool* getClassMemoryPool()                                                  \
    {                                                                                        \
        static MemoryPool* const pool =                                                      \
            findOrCreateMemoryPool(poolName, sizeof(ClassName), -1, -1, alignof(ClassName)); \
        return pool;                                                                         \
    }                                                                                        \
    MemoryPool* getObjectMemoryPool() const override                                         \
    {                                                                                        \
        return getClassMemoryPool();                                                         \
    }                                                                                        \
    static void* operator new(std::size_t bytes)                                             \
    {                                                                                        \
        return allocateObjectBlock(getClassMemoryPool(), bytes);                             \
    }                                                                                        \
    static void operator delete(void* block) noexcept                                        \
    {                                                                                        \
        getClassMemoryPool()->freeBlock(block);                                              \
    }                                                                                        \
    static void* operator new(std::size_t, void* where) noexcept                             \
    {                                                                                        \
        return where;                                                                        \
    }                                                                                        \
    static void operator delete(void*, void*) noexcept {}                                    \
                                                                                             \
private:

#define MEMORY_POOL_GLUE(ClassName) MEMORY_POOL_GLUE_WITH_NAME(ClassName, #ClassName)
