#pragma once
// Variable-size allocation from seven buckets of fixed-size blocks (16, 32, 64, 128, 256, 512 and
// 1,024 bytes); larger or over-aligned requests go to the system heap. Every block handed out is
// zero-filled.
//
// Bucket blocks live in 64 KiB chunks taken from memory-mapped arenas and recorded in a chunk map,
// so `ownsBlock` can tell a bucket block from any other pointer (a large block, a block of the
// system heap, a pointer from before the engine allocator existed) without reading memory around
// the pointer. `freeBlock` therefore accepts every pointer that the system heap would accept.
//
// One mutex guards the buckets; `ownsBlock` takes no lock. With thread caches on, each thread keeps
// up to CACHE_BLOCKS free blocks per bucket of one allocator in front of the buckets and moves them
// to and from the buckets in batches of CACHE_BATCH under the lock, so threads that allocate at once
// rarely meet at the lock. A thread's cache goes back to the buckets when the thread ends; an
// allocator with thread caches must outlive every thread that used it other than the one that
// destroys it. Slab counts stay exact: cached blocks belong to their slabs like any other.
//
// The allocator never calls operator new itself, so it can serve the global operator new. Memory
// of the buckets is kept for reuse and only returned to the system when the allocator is destroyed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class SizeBucketAllocator {
public:
    static constexpr int BUCKET_COUNT = 7;
    static constexpr std::size_t SMALLEST_BUCKET_BYTES = 16;
    static constexpr std::size_t LARGEST_BUCKET_BYTES = 1024;
    static constexpr std::size_t CHUNK_BYTES = 64 * 1024; // one bucket slab; also the map's unit
    static constexpr unsigned CACHE_BLOCKS = 64;          // most free blocks a thread keeps per bucket
    static constexpr unsigned CACHE_BATCH = 32;           // blocks moved per visit to the buckets

    // `useBuckets` false sends every request to the system heap (kept zero-filling), so that a memory
    // checker sees each block on its own. `threadCaches` puts the per-thread caches in front of the
    // buckets.
    explicit SizeBucketAllocator(bool useBuckets = true, bool threadCaches = false) noexcept;
    ~SizeBucketAllocator();
    SizeBucketAllocator(const SizeBucketAllocator&) = delete;
    SizeBucketAllocator& operator=(const SizeBucketAllocator&) = delete;

    // A zero-filled block of at least `bytes` bytes (0 gives a distinct 16-byte block), aligned to
    // 16 bytes or to `alignment` when that is larger (a power of two). Null when the system has no
    // memory left or the size cannot be served.
    void* allocateBlockZeroed(std::size_t bytes, std::size_t alignment = 16) noexcept;

    // Returns a block: a bucket block to its bucket, anything else to the system heap. Null is
    // ignored.
    void freeBlock(void* block) noexcept;

    // True when `block` points into a bucket slab of this allocator.
    bool ownsBlock(const void* block) const noexcept;

    // Block size of the bucket that serves `bytes` (16 … 1,024), or 0 for a system-heap size.
    static std::size_t bucketBlockSize(std::size_t bytes) noexcept;

    bool usesBuckets() const noexcept { return useBuckets_; }

    // Slabs of one bucket (0 = 16 bytes … 6 = 1,024 bytes) obtained so far; for tests and reports.
    std::size_t getSlabCount(int bucket) const;

private:
    struct Bucket {
        void* freeList = nullptr;
        std::size_t slabCount = 0;
    };

    // The chunk map covers the 47-bit user address space in 64 KiB units: 2^15 leaves of 2^16 entries,
    // each entry 0 (not ours) or bucket index + 1. Leaves are mapped on demand and never removed.
    static constexpr int CHUNK_SHIFT = 16;
    static constexpr int LEAF_BITS = 16;
    static constexpr std::size_t LEAF_COUNT = std::size_t(1) << (47 - CHUNK_SHIFT - LEAF_BITS);
    static constexpr std::size_t ARENA_CHUNKS = 64; // 4 MiB mapped at a time

    // A thread's free blocks of one allocator; trivial, so that it is usable before and after the
    // thread's own destructors ran.
    struct ThreadCache {
        SizeBucketAllocator* owner;
        std::uint64_t ownerIdentity; // 0 while unclaimed
        bool ended;                  // the thread's end returned the cache: no caching any more
        void* lists[BUCKET_COUNT];
        unsigned counts[BUCKET_COUNT];
    };
    struct CacheReturn; // returns the thread's cache at the thread's end

    static ThreadCache& cacheOfThisThread() noexcept;
    static void returnCache(ThreadCache& cache) noexcept;

    static int bucketIndex(std::size_t bytes) noexcept;
    // The calling thread's cache when it serves this allocator (claiming a free one), else null.
    ThreadCache* threadCache() noexcept;
    // Moves up to `count` free blocks of a bucket into `list`; false when none could be had.
    bool takeBatch(int bucket, unsigned count, void*& list, unsigned& taken) noexcept;
    // Returns the blocks `first` … `last` (linked) to a bucket's free list.
    void giveBatch(int bucket, void* first, void* last) noexcept;
    bool addSlab(int bucket) noexcept; // lock held
    void* takeChunk() noexcept;        // lock held
    bool markChunk(void* chunk, int bucket) noexcept;
    int chunkBucket(const void* block) const noexcept; // -1 when not ours

    const bool useBuckets_;
    const bool threadCaches_;
    const std::uint64_t identity_; // distinct for every allocator made in the process
    mutable std::mutex mutex_;
    Bucket buckets_[BUCKET_COUNT];
    unsigned char* arenaNext_ = nullptr; // unused chunks of the current arena
    unsigned char* arenaEnd_ = nullptr;
    std::atomic<std::uint8_t*> leaves_[LEAF_COUNT] = {};
};

// The process-wide allocator behind allocateBytesZeroed and the global operator new. Created on
// first use (static initialisers allocate too) and never destroyed, so blocks freed by late static
// destructors still find it. In sanitizer builds and under valgrind it uses the system heap only.
SizeBucketAllocator& theSizeBucketAllocator() noexcept;
