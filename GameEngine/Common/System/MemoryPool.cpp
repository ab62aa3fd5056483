/*
 * Hands out fixed-size blocks from a free list whose links are stored in the free blocks
 * themselves. The registry finds a pool by name or creates it, taking the counts from its size
 * table when the caller gives none and cutting those to a limit and a shared budget first. The
 * pool then carves slabs from malloc into blocks, pops them zeroed and pushes them back when
 * freed. The registry's lock guards its map, table and budget, while each pool's own lock guards
 * its list and counters, so using an existing pool does not involve the registry.
 */
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Free blocks are poisoned in AddressSanitizer builds, so a pooled object used after its delete is
// reported like any heap block.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_POOL_POISONING 1
#endif
#endif

#if defined(ORVANE_POOL_POISONING)
#include <sanitizer/asan_interface.h>
#define POISON_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define UNPOISON_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define POISON_BLOCK(block, bytes) ((void)0)
#define UNPOISON_BLOCK(block, bytes) ((void)0)
#endif

namespace {

constexpr std::size_t SLAB_HEADER_BYTES = 16; // keeps the blocks after the header 16-byte aligned

std::size_t blockAlignment(std::size_t alignment)
{
    // Zero is tested apart because it would pass the bit test. 64 & 63 is 0, so 64 is kept; 24 &
    // 23 is 16, so 24 throws; 8 passes and is raised to 16.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        throw ERROR_BUG;
    return std::max(alignment, MemoryPool::BLOCK_ALIGNMENT);
}

// Rounds up by masking: 20 bytes at alignment 16 give (20 + 15) & ~15 = 32. Size 0 becomes one
// alignment unit, since a block must hold the free-list link and addSlab divides by the size. The
// half-range check keeps the addition from wrapping.
std::size_t roundedBlockSize(std::size_t blockSize, std::size_t alignment)
{
    if (blockSize > std::numeric_limits<std::size_t>::max() / 2)
        throw ERROR_OUT_OF_MEMORY;
    if (blockSize == 0)
        return alignment;
    return (blockSize + alignment - 1) & ~(alignment - 1);
}

} // namespace

// The class declares alignment_ before blockSize_, so the alignment is already validated when the
// size is rounded to it. That member order must stay.
MemoryPool::MemoryPool(std::string_view name, std::size_t blockSize, int initialCount, int overflowCount,
                       std::size_t alignment)
    : name_(name), alignment_(blockAlignment(alignment)), blockSize_(roundedBlockSize(blockSize, alignment_)),
      initialCount_(initialCount), overflowCount_(overflowCount)
{
    static_assert(sizeof(Slab) <= SLAB_HEADER_BYTES);
    // Must come before the cast below, which would turn a negative count into a huge one.
    if (initialCount <= 0 || overflowCount < 0)
        throw ERROR_OUT_OF_MEMORY;
    addSlab(std::size_t(initialCount));
}

// Blocks still handed out lie inside the slabs and go with them, so no pointer into the pool may
// be used afterwards.
MemoryPool::~MemoryPool()
{
    while (slabs_) {
        Slab* next = slabs_->next;
        std::free(slabs_);
        slabs_ = next;
    }
}

void MemoryPool::addSlab(std::size_t blockCount)
{
    // The system heap gives 16-byte alignment; a larger one costs up to its difference in front.
    const std::size_t headerBytes = SLAB_HEADER_BYTES + alignment_ - BLOCK_ALIGNMENT;
    // Dividing avoids computing a product that could itself overflow.
    if (blockCount > (std::numeric_limits<std::size_t>::max() - headerBytes) / blockSize_)
        throw ERROR_OUT_OF_MEMORY;
    // The system heap directly: the pool must not depend on the global operator new.
    auto* memory = static_cast<unsigned char*>(std::malloc(headerBytes + blockCount * blockSize_));
    if (!memory)
        throw ERROR_OUT_OF_MEMORY;
    // The pool is unchanged up to here, so a throw above leaves the list and the counters as they
    // were.
    Slab* slab = reinterpret_cast<Slab*>(memory);
    slab->next = slabs_;
    slab->blockCount = blockCount;
    slabs_ = slab;
    const auto afterHeader = reinterpret_cast<std::uintptr_t>(memory + SLAB_HEADER_BYTES);
    // With alignment 64 and memory 16 past a multiple of 64, afterHeader % 64 is 32, so 32 bytes
    // are skipped and the blocks start 48 bytes in. The worst case, memory on a multiple of 64,
    // skips 48 and starts at 64, exactly headerBytes. The outer % turns a skip of 64 into 0.
    unsigned char* blocks = memory + SLAB_HEADER_BYTES + ((alignment_ - afterHeader % alignment_) % alignment_);
    // Runs back to front so that block 0 ends at the head and a fresh slab is handed out in rising
    // addresses.
    for (std::size_t i = blockCount; i-- > 0;) {
        void* block = blocks + i * blockSize_;
        *static_cast<void**>(block) = freeList_;
        freeList_ = block;
        // Follows the link write, which would be reported on a poisoned block.
        POISON_BLOCK(block, blockSize_);
    }
    ++slabCount_;
    totalBlocks_ += blockCount;
}

void* MemoryPool::allocateBlockZeroed()
{
    void* block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!freeList_) {
            if (overflowCount_ <= 0)
                throw ERROR_OUT_OF_MEMORY;
            addSlab(std::size_t(overflowCount_));
        }
        block = freeList_;
        // The link read next lies inside the poisoned block, so this has to come first.
        UNPOISON_BLOCK(block, blockSize_);
        freeList_ = *static_cast<void**>(block);
        ++usedBlocks_;
    }
    // Done outside the lock: the block is off the list and belongs to this caller alone. It also
    // wipes the old link.
    std::memset(block, 0, blockSize_);
    return block;
}

// The link overwrites the block's first bytes. The block must come from this pool and be given
// back once per allocation, as a second push would make the list loop.
void MemoryPool::freeBlock(void* block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    *static_cast<void**>(block) = freeList_;
    freeList_ = block;
    POISON_BLOCK(block, blockSize_);
    --usedBlocks_;
}

// Separate figures may straddle another thread's allocation, as each getter locks for its own read
// only.
std::size_t MemoryPool::getSlabCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slabCount_;
}

std::size_t MemoryPool::getTotalBlockCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return totalBlocks_;
}

std::size_t MemoryPool::getUsedBlockCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return usedBlocks_;
}

MemoryPoolRegistry::MemoryPoolRegistry(PoolSizeTable table, std::size_t initialBytesBudget)
    : table_(std::move(table)), initialBytesBudget_(initialBytesBudget)
{}

MemoryPool* MemoryPoolRegistry::findOrCreatePool(std::string_view name, std::size_t blockSize, int initialCount,
                                                 int overflowCount, std::size_t alignment)
{
    // Held from lookup to insertion, so two threads asking for the same new name get one pool.
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto found = pools_.find(name); found != pools_.end())
        return found->second.get();
    // Recorded before initialCount is overwritten, because the catch block needs it to name the
    // source of the counts.
    const bool fromTable = initialCount <= 0;
    if (fromTable) {
        const PoolSizeRow* row = table_.findRow(name);
        if (!row)
            throw ERROR_OUT_OF_MEMORY;
        const int limit = poolCountLimit(blockSize);
        initialCount = row->initialCount;
        overflowCount = row->overflowCount;
        if (initialCount > limit || overflowCount > limit) {
            logFormat(LogCategory::Memory, LogLevel::Warn,
                      "pool %s: counts %d/%d of %s exceed %d blocks of %zu bytes (%zu MiB a slab); using %d",
                      std::string(name).c_str(), initialCount, overflowCount, table_.countSource(name).c_str(), limit,
                      blockSize, MaxPoolSlabBytes >> 20, limit);
            initialCount = std::min(initialCount, limit);
            overflowCount = std::min(overflowCount, limit);
        }
        // The first slabs together stay within the budget: 400 rows of a million blocks would
        // otherwise take gigabytes before the game starts.
        const std::size_t left = initialBytesBudget_ - std::min(initialBytesUsed_, initialBytesBudget_);
        // Once the minimum of 4 blocks has pushed the use past the budget, left is 0 instead of
        // wrapping. A blockSize of 0 makes the product 0, so the division below is not reached
        // with it.
        if (initialCount > 0 && std::size_t(initialCount) * blockSize > left) {
            // Clearing the two low bits gives a multiple of 4: room for 1003 blocks yields 1000,
            // room for 3 yields 0, which is raised to 4.
            const int fitting =
                std::max(4, static_cast<int>(std::min<std::size_t>(left / blockSize, MaxPoolBlockCount)) & ~3);
            if (!budgetLogged_) {
                budgetLogged_ = true;
                logFormat(LogCategory::Memory, LogLevel::Warn,
                          "pools: the first slabs reach %zu MiB together; pool %s starts with %d blocks instead of %d "
                          "(%s), later pools with what is left",
                          initialBytesBudget_ >> 20, std::string(name).c_str(), fitting, initialCount,
                          table_.countSource(name).c_str());
            }
            initialCount = fitting;
        }
        if (initialCount > 0)
            initialBytesUsed_ += std::size_t(initialCount) * blockSize;
    }
    std::unique_ptr<MemoryPool> pool;
    try {
        // A table row with an unusable count, such as an initial count of 0, is refused here by
        // the constructor.
        pool = std::make_unique<MemoryPool>(name, blockSize, initialCount, overflowCount, alignment);
    } catch (const ErrorCode&) {
        logFormat(LogCategory::Memory, LogLevel::Error,
                  "pool %s: %d blocks of %zu bytes could not be allocated (counts from %s)", std::string(name).c_str(),
                  initialCount, blockSize, fromTable ? table_.countSource(name).c_str() : "its creator");
        throw;
    }
    // Taken before the move empties pool. The map stores the owning pointer, so this address
    // survives later insertions.
    MemoryPool* created = pool.get();
    pools_.emplace(std::string(name), std::move(pool));
    return created;
}

MemoryPool* MemoryPoolRegistry::findPool(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pools_.find(name);
    return found == pools_.end() ? nullptr : found->second.get();
}

bool MemoryPoolRegistry::hasPoolSizeRow(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.findRow(name) != nullptr;
}

bool MemoryPoolRegistry::loadPoolSizeOverrides(std::string_view iniFolder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.loadOverrides(iniFolder);
}

void MemoryPoolRegistry::addPoolSizeRow(const char* name, int initialCount, int overflowCount)
{
    std::lock_guard<std::mutex> lock(mutex_);
    table_.addRow(name, initialCount, overflowCount);
}

MemoryPoolRegistry& theMemoryPoolRegistry()
{
    // Placement into static storage: the registry and its pools outlive every static destructor.
    alignas(MemoryPoolRegistry) static unsigned char storage[sizeof(MemoryPoolRegistry)];
    static MemoryPoolRegistry* const registry = new (storage) MemoryPoolRegistry();
    return *registry;
}

MemoryPool* findOrCreateMemoryPool(std::string_view name, std::size_t blockSize, int initialCount, int overflowCount,
                                   std::size_t alignment)
{
    return theMemoryPoolRegistry().findOrCreatePool(name, blockSize, initialCount, overflowCount, alignment);
}
