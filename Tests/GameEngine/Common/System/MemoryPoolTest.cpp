/*
 * Checks memory pools and the registry that creates them by name, through the sizes, counts and
 * addresses they report. The pool tests build a pool on the stack, allocate until it needs further
 * slabs and free their blocks before it goes out of scope. Most registry tests use a local
 * registry, so their rows and pools do not reach other tests; the last one goes through the
 * process-wide registry. Expected failures run in a lambda whose thrown error code is compared.
 */
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Tests::thrownErrorCode;

// The first slab holds the initial count and each later one the overflow count. Seven allocations
// with counts 4 and 2 need 4 + 2 + 2 = 8 blocks in three slabs.
TEST(MemoryPool, GrowsBySlabsOfInitialThenOverflowCount)
{
    // Block sizes are rounded up to a multiple of 16 and are at least 16: 24 becomes 32, 100
    // becomes 112 and 0 becomes 16.
    const struct {
        std::size_t blockSize;
        int initial, overflow, allocations;
        std::size_t roundedSize, slabs, totalBlocks;
    } cases[] = {
        {24, 4, 2, 4, 32, 1, 4},   // the first slab is enough
        {24, 4, 2, 5, 32, 2, 6},   // one overflow slab
        {24, 4, 2, 7, 32, 3, 8},   // two overflow slabs
        {16, 3, 10, 4, 16, 2, 13}, // exact multiple of 16 kept
        {0, 1, 1, 3, 16, 3, 3},    // smallest block
        {100, 2, 5, 2, 112, 1, 2},
    };
    for (const auto& c : cases) {
        MemoryPool pool("GrowthProbe", c.blockSize, c.initial, c.overflow);
        EXPECT_EQ(pool.getBlockSize(), c.roundedSize);
        std::vector<void*> blocks;
        for (int i = 0; i < c.allocations; ++i) {
            void* block = pool.allocateBlockZeroed();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
            std::memset(block, 0xCD, pool.getBlockSize()); // any overlap would show up below as a non-unique block
            blocks.push_back(block);
        }
        EXPECT_EQ(pool.getSlabCount(), c.slabs) << c.blockSize << " " << c.allocations;
        EXPECT_EQ(pool.getTotalBlockCount(), c.totalBlocks);
        // Counts only blocks handed out, while the total above also includes the free ones of the
        // last slab.
        EXPECT_EQ(pool.getUsedBlockCount(), std::size_t(c.allocations));
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void* block : blocks)
            pool.freeBlock(block);
        EXPECT_EQ(pool.getUsedBlockCount(), 0u);
    }
}

TEST(MemoryPool, FreedBlockIsReusedZeroed)
{
    MemoryPool pool("ReuseProbe", 40, 4, 4);
    void* first = pool.allocateBlockZeroed();
    void* second = pool.allocateBlockZeroed();
    // The requested 40 bytes are rounded up to 48, so the whole block is dirtied and checked
    // below, including the padding.
    std::memset(second, 0x77, 48);
    pool.freeBlock(second);
    // Freeing null does nothing; the next allocation still returns the block freed before it.
    pool.freeBlock(nullptr);
    void* again = pool.allocateBlockZeroed();
    // The freed block is preferred to the two blocks of the slab that were never used.
    EXPECT_EQ(again, second);
    const auto* bytes = static_cast<const unsigned char*>(again);
    EXPECT_TRUE(std::all_of(bytes, bytes + 48, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(pool.getSlabCount(), 1u);
    pool.freeBlock(first);
    pool.freeBlock(again);
}

// A class aligned to a cache line gets blocks on line starts in every slab (the system heap only
// promises 16), sized to whole lines.
TEST(MemoryPool, LargerAlignmentPlacesEveryBlockOnIt)
{
    // Sizes round up to a multiple of the alignment, which counts as at least 16: 672 at 64 gives
    // 11 * 64 = 704, and 40 at 8 or 1 gives 48.
    const struct {
        std::size_t blockSize, alignment, roundedSize;
    } cases[] = {
        {672, 64, 704}, {64, 64, 64}, {0, 64, 64}, {40, 128, 128}, {40, 8, 48}, {40, 1, 48},
    };
    for (const auto& c : cases) {
        MemoryPool pool("AlignedProbe", c.blockSize, 3, 2, c.alignment);
        EXPECT_EQ(pool.getBlockSize(), c.roundedSize) << c.blockSize << " " << c.alignment;
        std::vector<void*> blocks;
        for (int i = 0; i < 9; ++i) { // four slabs
            blocks.push_back(pool.allocateBlockZeroed());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % std::max<std::size_t>(c.alignment, 16), 0u);
            std::memset(blocks.back(), 0xCD, pool.getBlockSize());
        }
        // The nine blocks come from slabs of 3 + 2 + 2 + 2.
        EXPECT_EQ(pool.getSlabCount(), 4u);
        for (void* block : blocks)
            pool.freeBlock(block);
    }
    // 48 is a multiple of 16 but not a power of two, and the constructor refuses it.
    EXPECT_EQ(thrownErrorCode([] { MemoryPool odd("OddProbe", 64, 1, 0, 48); }), ERROR_BUG);
}

// An overflow count of 0 makes the first slab the only one. The refused third allocation leaves
// the pool usable: once a block is freed, the next call hands it out again.
TEST(MemoryPool, PoolThatMayNotGrowThrowsOutOfMemory)
{
    MemoryPool pool("FixedProbe", 16, 2, 0);
    void* a = pool.allocateBlockZeroed();
    void* b = pool.allocateBlockZeroed();
    EXPECT_EQ(thrownErrorCode([&] { pool.allocateBlockZeroed(); }), ERROR_OUT_OF_MEMORY);
    pool.freeBlock(a);
    EXPECT_EQ(pool.allocateBlockZeroed(), a);
    pool.freeBlock(a);
    pool.freeBlock(b);
    // 2^40 bytes times 2^30 blocks is 2^70, which wraps to 0 in 64 bits. It has to end as out of
    // memory and not as a tiny slab.
    EXPECT_EQ(thrownErrorCode([] { MemoryPool tooLarge("HugeProbe", std::size_t(1) << 40, 1 << 30, 0); }),
              ERROR_OUT_OF_MEMORY);
}

// The first slabs of pools counted from the table share one budget: a pool that would pass it
// starts with what is left (whole fours, at least 4), logged once; pools with their creator's counts
// are not cut.
TEST(MemoryPoolRegistry, FirstSlabsFromTheTableShareOneBudget)
{
    // The budget is 65,536 bytes. BudgetA takes 1000 * 64 = 64,000, the remaining 1,536 hold 24
    // blocks of BudgetB, and BudgetC gets the minimum of 4 although nothing is left.
    MemoryPoolRegistry registry(PoolSizeTable(), 64 * 1024);
    registry.addPoolSizeRow("BudgetA", 1000, 4);
    registry.addPoolSizeRow("BudgetB", 1000, 4);
    registry.addPoolSizeRow("BudgetC", 1000, 4);
    EXPECT_EQ(registry.findOrCreatePool("BudgetA", 64, -1, -1)->getInitialCount(), 1000); // 64,000 bytes
    EXPECT_EQ(registry.findOrCreatePool("BudgetB", 64, -1, -1)->getInitialCount(), 24);   // 1,536 left
    EXPECT_EQ(registry.findOrCreatePool("BudgetC", 64, -1, -1)->getInitialCount(), 4);
    EXPECT_EQ(registry.findOrCreatePool("BudgetCaller", 64, 2000, 4)->getInitialCount(), 2000);
    // The budget is below one MiB, so the logged line says 0 MiB.
    int budgetLines = 0;
    for (const std::string& line : theEngineLog().recentLines())
        budgetLines +=
            line.find("the first slabs reach 0 MiB together; pool BudgetB starts with 24 blocks") != std::string::npos;
    EXPECT_EQ(budgetLines, 1);
}

TEST(MemoryPoolRegistry, FindOrCreateTakesCountsFromArgumentsOrTable)
{
    MemoryPoolRegistry registry;
    registry.addPoolSizeRow("ZeroInitialRow", 0, 4);
    registry.addPoolSizeRow("NegativeOverflowRow", 4, -1);
    // A positive initial count makes both counts the caller's, so 8 with 0 is valid and 8 with -1
    // is refused. Otherwise both come from the row, which is why the 99 for TunnelContain is
    // ignored.
    const struct {
        const char* name;
        int initial, overflow;
        bool created;
        int expectInitial, expectOverflow;
    } cases[] = {
        {"ActiveBody", -1, -1, true, 1024, 32},  // table row
        {"TunnelContain", 0, 99, true, 16, 16},  // a count not positive means "from the table"
        {"CallerCountsProbe", 8, 0, true, 8, 0}, // caller counts, no row needed
        {"NoSuchPool", -1, -1, false, 0, 0},     // no row, no counts
        {"activebody", -1, -1, false, 0, 0},     // pool and row names are case-sensitive
        {"BadOverflowProbe", 8, -1, false, 0, 0},     {"ZeroInitialRow", -1, -1, false, 0, 0},
        {"NegativeOverflowRow", -1, -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        if (!c.created) {
            EXPECT_EQ(thrownErrorCode([&] { registry.findOrCreatePool(c.name, 40, c.initial, c.overflow); }),
                      ERROR_OUT_OF_MEMORY)
                << c.name;
            // A refused creation must not leave a pool registered under that name.
            EXPECT_EQ(registry.findPool(c.name), nullptr);
            continue;
        }
        MemoryPool* pool = registry.findOrCreatePool(c.name, 40, c.initial, c.overflow);
        ASSERT_NE(pool, nullptr) << c.name;
        EXPECT_EQ(pool->getInitialCount(), c.expectInitial) << c.name;
        EXPECT_EQ(pool->getOverflowCount(), c.expectOverflow) << c.name;
        EXPECT_EQ(pool->getBlockSize(), 48u);
        EXPECT_EQ(registry.findPool(c.name), pool);
    }

    // An existing pool comes back unchanged whatever the later arguments.
    MemoryPool* existing = registry.findPool("ActiveBody");
    EXPECT_EQ(registry.findOrCreatePool("ActiveBody", 500, 4, 4), existing);
    EXPECT_EQ(existing->getBlockSize(), 48u);
    EXPECT_EQ(existing->getInitialCount(), 1024);
}

TEST(MemoryPoolRegistry, ProcessWideEntryPointUsesTheSameRegistry)
{
    MemoryPool* pool = findOrCreateMemoryPool("ProcessWideProbe", 8, 4, 4);
    // Gives no counts and has no table row, yet succeeds because the pool already exists under
    // this name.
    EXPECT_EQ(findOrCreateMemoryPool("ProcessWideProbe", 8), pool);
    EXPECT_EQ(theMemoryPoolRegistry().findPool("ProcessWideProbe"), pool);
    EXPECT_EQ(thrownErrorCode([] { findOrCreateMemoryPool("ProcessWideMissingRow", 8); }), ERROR_OUT_OF_MEMORY);
}

} // namespace
