#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace {

// Rows for the test classes below; added before any test asks for their pools.
const bool testRowsAdded = [] {
    theMemoryPoolRegistry().addPoolSizeRow("PooledProbe", 4, 4);
    theMemoryPoolRegistry().addPoolSizeRow("RaceProbe", 4, 4);
    return true;
}();

using Tests::thrownErrorCode;

int destructorRuns = 0;

class PooledProbe : public MemoryPoolObject {
    MEMORY_POOL_GLUE(PooledProbe)
public:
    explicit PooledProbe(bool fail = false, int value = 0) : set(value)
    {
        if (fail)
            throw 7;
    }
    ~PooledProbe() override { ++destructorRuns; }
    int set;
    int untouched; // left to the zero-filled block
};

class RaceProbe : public MemoryPoolObject {
    MEMORY_POOL_GLUE(RaceProbe)
public:
    double payload[3]; // only its size matters
};

class RowlessProbe : public MemoryPoolObject {
    MEMORY_POOL_GLUE(RowlessProbe)
};

class UnpooledProbe : public MemoryPoolObject {};

class LargerThanBaseProbe : public PooledProbe {
public:
    char extra[64]; // only its size matters
};

TEST(MemoryPoolObject, DeleteThroughBaseReturnsTheBlockToTheClassPool)
{
    MemoryPool* pool = PooledProbe::getClassMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getPoolName(), "PooledProbe");
    EXPECT_EQ(pool->getBlockSize(), 16u); // vtable pointer + two ints
    const std::size_t usedBefore = pool->getUsedBlockCount();

    auto* probe = new PooledProbe(false, 5);
    probe->untouched = 99;
    MemoryPoolObject* asBase = probe;
    EXPECT_EQ(asBase->getObjectMemoryPool(), pool);
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore + 1);
    const int runs = destructorRuns;
    delete asBase;
    EXPECT_EQ(destructorRuns, runs + 1);
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore);

    auto* again = new PooledProbe(false, 6);
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(probe));
    EXPECT_EQ(again->untouched, 0);
    delete again;
}

TEST(MemoryPoolObject, ThrowingConstructorGivesItsBlockBack)
{
    MemoryPool* pool = PooledProbe::getClassMemoryPool();
    const std::size_t usedBefore = pool->getUsedBlockCount();
    for (int i = 0; i < 10; ++i) // more than the pool's slab: a lost block would make it grow
        EXPECT_THROW(new PooledProbe(true), int);
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore);
    EXPECT_EQ(pool->getSlabCount(), 1u);
}

TEST(MemoryPoolObject, ClassesWithoutAPoolOfTheirOwn)
{
    // No row and no counts: the pool cannot be created, and the next call tries again.
    EXPECT_EQ(thrownErrorCode([] { RowlessProbe::getClassMemoryPool(); }), ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(thrownErrorCode([] { delete new RowlessProbe; }), ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(thrownErrorCode([] { RowlessProbe::getClassMemoryPool(); }), ERROR_OUT_OF_MEMORY);

    // No glue: the pool getters are the base's.
    UnpooledProbe onStack;
    EXPECT_EQ(thrownErrorCode([&] { onStack.getObjectMemoryPool(); }), ERROR_BUG);
    EXPECT_EQ(thrownErrorCode([] { UnpooledProbe::getClassMemoryPool(); }), ERROR_BUG);
    EXPECT_EQ(thrownErrorCode([] { delete new UnpooledProbe; }), ERROR_BUG);

    // A derived class without glue would inherit a pool whose blocks are too small for it.
    MemoryPool* basePool = PooledProbe::getClassMemoryPool();
    const std::size_t usedBefore = basePool->getUsedBlockCount();
    EXPECT_EQ(thrownErrorCode([] { delete new LargerThanBaseProbe; }), ERROR_BUG);
    EXPECT_EQ(basePool->getUsedBlockCount(), usedBefore);
}

TEST(MemoryPoolObject, ConcurrentFirstCallsCreateOnePool)
{
    ASSERT_EQ(theMemoryPoolRegistry().findPool("RaceProbe"), nullptr);
    constexpr int THREADS = 8;
    std::latch start(THREADS);
    std::vector<MemoryPool*> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = RaceProbe::getClassMemoryPool();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<MemoryPool*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], theMemoryPoolRegistry().findPool("RaceProbe"));
    EXPECT_EQ(seen[0]->getSlabCount(), 1u);
}

} // namespace
