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
// One mutex guards the buckets; `ownsBlock` takes no lock. The allocator never calls operator new
// itself, so it can serve the global operator new. Memory of the buckets is kept for reuse and only
// returned to the system when the allocator is destroyed.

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

    // `useBuckets` false sends every request to the system heap (kept zero-filling), so that a memory
    // checker sees each block on its own.
    explicit SizeBucketAllocator(bool useBuckets = true) noexcept : useBuckets_(useBuckets) {}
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

    static int bucketIndex(std::size_t bytes) noexcept;
    bool addSlab(int bucket) noexcept; // lock held
    void* takeChunk() noexcept;        // lock held
    bool markChunk(void* chunk, int bucket) noexcept;
    int chunkBucket(const void* block) const noexcept; // -1 when not ours

    const bool useBuckets_;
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
