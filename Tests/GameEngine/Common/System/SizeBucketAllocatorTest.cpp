/*
 * Checks the allocator that serves small requests from buckets of fixed block sizes, 16 to 1024
 * bytes, and larger ones from the system heap, with the memory zeroed in both cases. Buckets grow
 * by whole slabs, and freed blocks are used again. The first tests use allocators of their own;
 * some run several threads on one allocator, or follow blocks left in the caches of ended threads.
 * The GameMemory tests go through the process-wide byte functions and operator new instead, so
 * they depend on how the build is set up.
 */
#include "GameEngine/Common/System/SizeBucketAllocator.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

bool allZero(const void* block, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

// Keeps the compiler from folding a new/delete pair away.
template <typename T>
T* escape(T* p)
{
    // The empty instruction takes the pointer as input and claims to touch memory, so the compiler
    // must assume the pointed-to bytes are read and changed here.
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

TEST(SizeBucketAllocator, BucketSizes)
{
    // Sizes round up to the next power of two, with 16 as the smallest block, even for 0 bytes. A
    // result of 0 means no bucket fits: 1025 is the first such size.
    const struct {
        std::size_t bytes, block;
    } cases[] = {
        {0, 16}, {1, 16}, {16, 16}, {17, 32}, {64, 64}, {65, 128}, {511, 512}, {1000, 1024}, {1024, 1024}, {1025, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeBucketAllocator::bucketBlockSize(c.bytes), c.block) << c.bytes;
}

TEST(SizeBucketAllocator, FreedBlockComesBackZeroed)
{
    auto allocator = std::make_unique<SizeBucketAllocator>();
    for (std::size_t bytes : {1, 16, 24, 100, 300, 700, 1024}) {
        void* block = allocator->allocateBlockZeroed(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(allocator->ownsBlock(block)) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        // Dirties the whole block, not just the requested bytes: a request of 24 fills all 32.
        // Zeroing only the requested size would leave the tail dirty and fail below.
        std::memset(block, 0xAB, SizeBucketAllocator::bucketBlockSize(bytes));
        allocator->freeBlock(block);
        void* again = allocator->allocateBlockZeroed(bytes);
        // Getting the same address back proves that the zero check looks at the dirtied memory and
        // not at a fresh block.
        EXPECT_EQ(again, block) << bytes;
        EXPECT_TRUE(allZero(again, SizeBucketAllocator::bucketBlockSize(bytes))) << bytes;
        allocator->freeBlock(again);
    }
}

TEST(SizeBucketAllocator, GrowsByOneSlabWhenABucketRunsOut)
{
    auto allocator = std::make_unique<SizeBucketAllocator>();
    // A slab is filled completely by blocks, so exactly this many 1024-byte requests fit before a
    // second slab is needed.
    const std::size_t perSlab = SizeBucketAllocator::CHUNK_BYTES / 1024;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < perSlab; ++i)
        blocks.push_back(allocator->allocateBlockZeroed(1024));
    EXPECT_EQ(allocator->getSlabCount(6), 1u);
    // 1000 bytes round up to 1024, so this request falls into the same full bucket, number 6, and
    // opens its second slab. Bucket 0 (16 bytes) stays without any.
    blocks.push_back(allocator->allocateBlockZeroed(1000));
    EXPECT_EQ(allocator->getSlabCount(6), 2u);
    EXPECT_EQ(allocator->getSlabCount(0), 0u);
    // After sorting, a block handed out twice would stand next to its copy.
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end());
    for (void* block : blocks)
        allocator->freeBlock(block);
}

TEST(SizeBucketAllocator, LargeForeignAndAlignedBlocks)
{
    auto allocator = std::make_unique<SizeBucketAllocator>();
    void* large = allocator->allocateBlockZeroed(5000);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(allocator->ownsBlock(large));
    EXPECT_TRUE(allZero(large, 5000));
    allocator->freeBlock(large);

    // A block of the system heap that never came from this allocator is handed back to the system.
    void* foreign = std::malloc(48);
    EXPECT_FALSE(allocator->ownsBlock(foreign));
    allocator->freeBlock(foreign);
    allocator->freeBlock(nullptr);

    // The bucket rows keep both size and alignment within 1024. The other two each break one
    // limit: 10 bytes at 4096 by alignment, 3000 bytes at 64 by size.
    const struct {
        std::size_t bytes, alignment;
        bool bucket;
    } cases[] = {
        {8, 64, true}, {100, 256, true}, {24, 1024, true}, {10, 4096, false}, {3000, 64, false},
    };
    for (const auto& c : cases) {
        void* block = allocator->allocateBlockZeroed(c.bytes, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u) << c.alignment;
        EXPECT_EQ(allocator->ownsBlock(block), c.bucket) << c.bytes << "/" << c.alignment;
        EXPECT_TRUE(allZero(block, c.bytes));
        // freeBlock gets neither size nor alignment, so the allocator has to find out from the
        // address alone where the block belongs.
        allocator->freeBlock(block);
    }
#if !defined(ORVANE_SANITIZED_BUILD)
    // A request no heap can meet gives null, not an exception. AddressSanitizer by default ends
    // the program on such a size, hence the guard.
    EXPECT_EQ(allocator->allocateBlockZeroed(std::numeric_limits<std::size_t>::max() / 2), nullptr);
#endif
}

TEST(SizeBucketAllocator, ThreadsNeverShareABlock)
{
    auto allocator = std::make_unique<SizeBucketAllocator>();
    std::vector<std::thread> threads;
    // One counter per thread, so no lock is needed; they are read only after the joins.
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> held;
            for (int round = 0; round < 2000; ++round) {
                auto* block = static_cast<unsigned char*>(allocator->allocateBlockZeroed(48));
                // A request of 48 bytes gets a 64-byte block, and all 64 are checked. The fill
                // values are 1 to 4, never 0, so a block still held by another thread would show
                // up here as not zeroed.
                if (!allZero(block, 64))
                    ++faults[t];
                std::memset(block, t + 1, 64);
                held.push_back(block);
                // Blocks are held for up to three rounds before their fill is checked, which gives
                // other threads time to overwrite a shared one.
                if (round % 3 == 2) {
                    for (unsigned char* b : held)
                        faults[t] += !std::all_of(b, b + 64, [t](unsigned char c) { return c == t + 1; });
                    for (unsigned char* b : held)
                        allocator->freeBlock(b);
                    held.clear();
                }
            }
            // 2000 rounds leave two blocks over: the last full group of three ends with round
            // 1997.
            for (unsigned char* b : held)
                allocator->freeBlock(b);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

// With thread caches, the blocks a thread kept go back to the buckets when it ends: after four
// threads ran, the slabs they made serve as many blocks again without a new slab.
TEST(SizeBucketAllocator, CachedBlocksOfEndedThreadsComeBack)
{
    auto allocator = std::make_unique<SizeBucketAllocator>(true, true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<void*> held;
            for (int i = 0; i < 300; ++i)
                held.push_back(allocator->allocateBlockZeroed(64));
            for (void* block : held)
                allocator->freeBlock(block); // the last CACHE_BLOCKS stay in this thread's cache
        });
    for (std::thread& thread : threads)
        thread.join();
    // Bucket 2 holds the 64-byte blocks. The count is taken after the joins, when the ended
    // threads have given back their caches.
    const std::size_t slabs = allocator->getSlabCount(2);
    ASSERT_GE(slabs, 1u);
    std::thread later([&] {
        const std::size_t perSlab = SizeBucketAllocator::CHUNK_BYTES / 64;
        std::vector<void*> held;
        // Asks for every block the existing slabs can hold. A single block lost with an ended
        // thread would force another slab and raise the count.
        for (std::size_t i = 0; i < slabs * perSlab; ++i)
            held.push_back(allocator->allocateBlockZeroed(64));
        EXPECT_EQ(allocator->getSlabCount(2), slabs);
        for (void* block : held)
            allocator->freeBlock(block);
    });
    later.join();
}

TEST(GameMemory, BytesAreZeroedAndReused)
{
    auto* bytes = static_cast<unsigned char*>(allocateBytesZeroed(40));
    std::memset(bytes, 0x5A, 40);
    freeBytes(bytes);
    auto* again = static_cast<unsigned char*>(allocateBytesZeroed(40));
    EXPECT_TRUE(allZero(again, 40));
    freeBytes(again);
    freeBytes(nullptr);
}

TEST(GameMemory, GlobalNewIsTheEngineAllocator)
{
    // The checks below hold only if the global new leads to this allocator and it really uses
    // buckets.
    if (!engineGlobalNewInstalled() || !theSizeBucketAllocator().usesBuckets())
        GTEST_SKIP() << "the system allocator serves new in this build";
    int* value = escape(new int);
    EXPECT_TRUE(theSizeBucketAllocator().ownsBlock(value));
    // The language leaves a plain new int uninitialized; the zero comes from the allocator alone.
    EXPECT_EQ(*value, 0);
    *value = 0x7EADBEEF;
    // Without escape the compiler could drop the store just before the delete, and the zero check
    // on the reused block would prove nothing.
    delete escape(value);
    int* reused = escape(new int); // the same block again, zero-filled
    EXPECT_EQ(reused, value);
    EXPECT_EQ(*reused, 0);
    delete reused;

    auto* array = escape(new std::uint64_t[300]); // 2,400 bytes: from the system heap, still zeroed
    EXPECT_FALSE(theSizeBucketAllocator().ownsBlock(array));
    EXPECT_TRUE(allZero(array, 300 * sizeof(std::uint64_t)));
    delete[] array;

    // An alignment above the default of operator new makes the compiler call the overloads that
    // take an alignment, for new and delete alike.
    struct alignas(64) Wide {
        char bytes[64];
    };
    Wide* wide = escape(new Wide);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
    delete wide;

    // delete of a block the system heap handed out before (or beside) the engine allocator
    void* volatile foreign = std::malloc(24);
    ::operator delete(foreign);

    // Volatile hides the value from the compiler, so the calls really happen at run time. The
    // nothrow form must return null, the plain one must throw.
    volatile std::size_t impossible = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
    EXPECT_THROW(static_cast<void>(::operator new(impossible)), std::bad_alloc);
}

} // namespace
