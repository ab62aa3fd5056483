#pragma once
// Named pools of fixed-size blocks and the process-wide registry that creates them by name.
//
// A pool hands out blocks of one size (the requested size rounded up to the alignment, 16 bytes or
// a larger power of two asked for by the pooled class), each aligned to it.
// It takes memory from the system in slabs: the first slab holds the initial count of blocks, every
// further slab the overflow count; a pool with overflow count 0 may not grow. Freed blocks are kept
// for reuse (last freed, first reused) and slabs go back to the system only when the pool is
// destroyed. Each pool has its own lock.

#include "GameEngine/Common/System/PoolSizeTable.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class MemoryPool {
public:
    static constexpr std::size_t BLOCK_ALIGNMENT = 16;

    // Takes the first slab at once. Throws ERROR_OUT_OF_MEMORY when the system refuses it or when
    // the counts are unusable (initial count not positive, overflow count negative); ERROR_BUG when
    // the alignment is not a power of two. Alignments below 16 give 16.
    MemoryPool(std::string_view name, std::size_t blockSize, int initialCount, int overflowCount,
               std::size_t alignment = BLOCK_ALIGNMENT);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block cleared to zero. Adds an overflow slab when no block is free; throws
    // ERROR_OUT_OF_MEMORY when the pool may not grow or the system refuses memory.
    void* allocateBlockZeroed();

    // Returns a block of this pool; null is ignored.
    void freeBlock(void* block);

    const std::string& getPoolName() const { return name_; }
    std::size_t getBlockSize() const { return blockSize_; }
    std::size_t getAlignment() const { return alignment_; }
    int getInitialCount() const { return initialCount_; }
    int getOverflowCount() const { return overflowCount_; }

    // Figures for tests and memory reports.
    std::size_t getSlabCount() const;
    std::size_t getTotalBlockCount() const;
    std::size_t getUsedBlockCount() const;

private:
    struct Slab {
        Slab* next;
        std::size_t blockCount;
    };

    void addSlab(std::size_t blockCount); // lock held

    const std::string name_;
    const std::size_t alignment_;
    const std::size_t blockSize_;
    const int initialCount_;
    const int overflowCount_;
    mutable std::mutex mutex_;
    Slab* slabs_ = nullptr;
    void* freeList_ = nullptr;
    std::size_t slabCount_ = 0;
    std::size_t totalBlocks_ = 0;
    std::size_t usedBlocks_ = 0;
};

// Most bytes the first slabs of the pools that take their counts from the pool-size table may hold
// together; a pool created once they are spent starts with 4 blocks (logged once).
inline constexpr std::size_t MaxInitialPoolBytes = std::size_t{1} << 30;

class MemoryPoolRegistry {
public:
    explicit MemoryPoolRegistry(PoolSizeTable table = PoolSizeTable(),
                                std::size_t initialBytesBudget = MaxInitialPoolBytes);

    // The pool named `name` (compared case-sensitively) when one exists, unchanged whatever the other
    // arguments. Otherwise, when `initialCount` is not positive, both counts come from the first row
    // of the pool-size table with that name; the pool is created when the initial count is then
    // positive and the overflow count not negative. Else throws ERROR_OUT_OF_MEMORY (also when the
    // system refuses the first slab). Initial counts from the table are cut to what is left of the
    // budget of first slabs (a multiple of 4, at least 4). Thread-safe; pools live as long as the
    // registry.
    MemoryPool* findOrCreatePool(std::string_view name, std::size_t blockSize, int initialCount, int overflowCount,
                                 std::size_t alignment = MemoryPool::BLOCK_ALIGNMENT);

    // The existing pool of that name, or null.
    MemoryPool* findPool(std::string_view name) const;

    // True when the pool-size table has a row of that name, so the pool can be created without counts.
    bool hasPoolSizeRow(std::string_view name) const;

    // Applies "MemoryPools.ini" from the program's "Data\INI" folder (see PoolSizeTable::loadOverrides).
    // Pools created before keep their counts.
    bool loadPoolSizeOverrides(std::string_view iniFolder);

    // Adds a pool-size row (see PoolSizeTable::addRow).
    void addPoolSizeRow(const char* name, int initialCount, int overflowCount);

private:
    mutable std::mutex mutex_;
    PoolSizeTable table_;
    const std::size_t initialBytesBudget_;
    std::size_t initialBytesUsed_ = 0; // first slabs of pools counted from the table
    bool budgetLogged_ = false;
    std::map<std::string, std::unique_ptr<MemoryPool>, std::less<>> pools_;
};

// The process-wide registry, created on first use (static initialisers create pools too) and never
// destroyed, so pooled objects freed by late static destructors still find their pool.
MemoryPoolRegistry& theMemoryPoolRegistry();

// MemoryPoolRegistry::findOrCreatePool of the process-wide registry; counts left out mean "from the
// pool-size table".
MemoryPool* findOrCreateMemoryPool(std::string_view name, std::size_t blockSize, int initialCount = -1,
                                   int overflowCount = -1, std::size_t alignment = MemoryPool::BLOCK_ALIGNMENT);
