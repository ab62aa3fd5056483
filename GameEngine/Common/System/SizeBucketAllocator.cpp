/*
 * Serves zero-filled blocks from power-of-two free lists whose links are stored in the free blocks
 * themselves. A request goes from the thread's cache to the locked bucket, then to a new slab cut
 * from a chunk, and last to a newly mapped arena; a free finds its bucket by looking up the
 * address in the chunk map. Buckets and arena pointers change under the mutex, while the map is
 * read without it through acquire loads. A chunk enters the map before its blocks reach a free
 * list, so a block that was handed out can be recognised when it comes back.
 */
#include "GameEngine/Common/System/SizeBucketAllocator.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if !defined(ORVANE_SANITIZED_BUILD) && __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
// Set only when the valgrind header was found; without it processUsesBuckets cannot ask and turns
// the buckets on.
#define ORVANE_HAS_VALGRIND_CHECK 1
#endif

namespace {

void* mapPages(std::size_t bytes) noexcept
{
    // Anonymous pages arrive zero-filled, and markChunk relies on that: a new leaf has to read as
    // "not ours" in each entry.
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void* allocateFromSystem(std::size_t bytes, std::size_t alignment) noexcept
{
    // The system heap may answer a zero-byte request with null, which the caller would take for
    // lack of memory.
    if (bytes == 0)
        bytes = 1;
    if (alignment <= SizeBucketAllocator::SMALLEST_BUCKET_BYTES)
        return std::calloc(1, bytes); // glibc aligns to 16 on x86-64
    void* block = nullptr;
    if (::posix_memalign(&block, alignment, bytes) != 0)
        return nullptr;
    // Unlike calloc, posix_memalign leaves the contents undefined.
    std::memset(block, 0, bytes);
    return block;
}

bool processUsesBuckets() noexcept
{
#if defined(ORVANE_SANITIZED_BUILD)
    return false; // the sanitizer's allocator must see every block
#elif defined(ORVANE_HAS_VALGRIND_CHECK)
    return !RUNNING_ON_VALGRIND;
#else
    return true;
#endif
}

// Starts at 1 because identity 0 marks an unclaimed thread cache.
std::atomic<std::uint64_t> nextAllocatorIdentity{1};

// The link to the next free block, kept in the block's first word; even the smallest block, 16
// bytes, has room for it. Only for free blocks, since in a block that is in use this word belongs
// to the caller.
void*& nextOf(void* block) noexcept
{
    return *static_cast<void**>(block);
}

} // namespace

// Its only purpose is the destructor, which runs among the thread's other thread-local
// destructors. Those that run later can still allocate and free, because returnCache leaves the
// cache marked as ended and they then use the locked buckets.
struct SizeBucketAllocator::CacheReturn {
    ~CacheReturn() { returnCache(cacheOfThisThread()); }
};

SizeBucketAllocator::SizeBucketAllocator(bool useBuckets, bool threadCaches) noexcept
    : useBuckets_(useBuckets), threadCaches_(threadCaches), identity_(nextAllocatorIdentity.fetch_add(1))
{}

[[gnu::always_inline]] inline SizeBucketAllocator::ThreadCache& SizeBucketAllocator::cacheOfThisThread() noexcept
{
    static thread_local ThreadCache cache{}; // constant-initialised: no guard, no destructor
    return cache;
}

void SizeBucketAllocator::returnCache(ThreadCache& cache) noexcept
{
    if (cache.ownerIdentity != 0) {
        for (int bucket = 0; bucket < BUCKET_COUNT; ++bucket) {
            void* first = cache.lists[bucket];
            if (first == nullptr)
                continue;
            void* last = first;
            // The cache stores only the head of each list, so the tail that giveBatch needs has to
            // be found by walking it.
            while (nextOf(last) != nullptr)
                last = nextOf(last);
            cache.owner->giveBatch(bucket, first, last);
        }
    }
    // Clearing the identity and setting `ended` together stops threadCache from claiming the cache
    // again; blocks put there after this point would never be returned.
    cache = ThreadCache{};
    cache.ended = true;
}

[[gnu::always_inline]] inline SizeBucketAllocator::ThreadCache* SizeBucketAllocator::threadCache() noexcept
{
    if (!threadCaches_)
        return nullptr;
    ThreadCache& cache = cacheOfThisThread();
    // Compares identities rather than addresses, so a new allocator built where a destroyed one
    // stood does not match a cache left from the old one.
    if (cache.ownerIdentity == identity_)
        return &cache;
    if (cache.ownerIdentity != 0 || cache.ended)
        return nullptr;                          // the thread caches for another allocator, or is ending
    static thread_local CacheReturn atThreadEnd; // registered once per thread, on its first claim
    (void)&atThreadEnd;
    // Owner and identity are set together, because returnCache follows `owner` whenever the
    // identity is not 0.
    cache.owner = this;
    cache.ownerIdentity = identity_;
    return &cache;
}

bool SizeBucketAllocator::takeBatch(int bucket, unsigned count, void*& list, unsigned& taken) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket& b = buckets_[bucket];
    // A slab is added only for an empty list. A bucket with 5 free blocks therefore yields a batch
    // of 5, even when 32 were asked for.
    if (!b.freeList && !addSlab(bucket))
        return false;
    void* first = b.freeList;
    void* last = first;
    taken = 1;
    while (taken < count && nextOf(last) != nullptr) {
        last = nextOf(last);
        ++taken;
    }
    // The bucket must take over the rest of the chain before the link is cut; in the other order
    // the remaining blocks would be lost.
    b.freeList = nextOf(last);
    nextOf(last) = nullptr;
    list = first;
    return true;
}

void SizeBucketAllocator::giveBatch(int bucket, void* first, void* last) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket& b = buckets_[bucket];
    // Overwrites whatever link `last` held, so callers may pass a chain that still points on into
    // their own list.
    nextOf(last) = b.freeList;
    b.freeList = first;
}

SizeBucketAllocator::~SizeBucketAllocator()
{
    // The destroying thread's cache holds blocks of the slabs unmapped below: forget them.
    if (threadCaches_) {
        ThreadCache& cache = cacheOfThisThread();
        if (cache.ownerIdentity == identity_) {
            // `ended` survives the reset, so that a thread already past its cache return does not
            // start caching for another allocator.
            const bool ended = cache.ended;
            cache = ThreadCache{};
            cache.ended = ended;
        }
    }
    for (std::size_t top = 0; top < LEAF_COUNT; ++top) {
        // Takes no lock and loads relaxed, which relies on no other thread using the allocator any
        // more.
        std::uint8_t* leaf = leaves_[top].load(std::memory_order_relaxed);
        if (!leaf)
            continue;
        for (std::size_t entry = 0; entry < (std::size_t(1) << LEAF_BITS); ++entry) {
            if (leaf[entry] != 0) {
                const std::uintptr_t chunk =
                    (std::uintptr_t(top) << (CHUNK_SHIFT + LEAF_BITS)) | (std::uintptr_t(entry) << CHUNK_SHIFT);
                ::munmap(reinterpret_cast<void*>(chunk), CHUNK_BYTES);
            }
        }
        ::munmap(leaf, std::size_t(1) << LEAF_BITS);
    }
    // Chunks not yet taken from the current arena have no map entry, so the loop above did not
    // unmap them.
    if (arenaNext_ != arenaEnd_)
        ::munmap(arenaNext_, std::size_t(arenaEnd_ - arenaNext_));
}

// Valid up to LARGEST_BUCKET_BYTES. OR-ing in 15 gives small sizes a bit width of at least 4: 16
// becomes 15, width 4, bucket 0; 17 becomes 16 | 15 = 31, width 5, bucket 1; 1,024 becomes 1,023,
// width 10, bucket 6.
[[gnu::always_inline]] inline int SizeBucketAllocator::bucketIndex(std::size_t bytes) noexcept
{
    // 0…16 → 0, 17…32 → 1, …, 513…1,024 → 6
    return int(std::bit_width((bytes == 0 ? 0 : bytes - 1) | (SMALLEST_BUCKET_BYTES - 1))) - 4;
}

std::size_t SizeBucketAllocator::bucketBlockSize(std::size_t bytes) noexcept
{
    return bytes > LARGEST_BUCKET_BYTES ? 0 : SMALLEST_BUCKET_BYTES << bucketIndex(bytes);
}

void* SizeBucketAllocator::allocateBlockZeroed(std::size_t bytes, std::size_t alignment) noexcept
{
    // Bucket blocks of size s sit at multiples of s inside 64 KiB-aligned chunks, so a bucket at
    // least as large as the alignment also gives that alignment.
    const std::size_t needed = std::max(bytes, alignment);
    if (!useBuckets_ || needed > LARGEST_BUCKET_BYTES)
        return allocateFromSystem(bytes, alignment);

    // For 24 bytes aligned to 256, `needed` is 256 and bucket 4 serves the request.
    const int bucket = bucketIndex(needed);
    void* block;
    if (ThreadCache* cache = threadCache()) {
        void*& list = cache->lists[bucket];
        // takeBatch writes the cache's list head and count directly. A full batch leaves 31 blocks
        // cached after this allocation.
        if (!list && !takeBatch(bucket, CACHE_BATCH, list, cache->counts[bucket]))
            return nullptr;
        block = list;
        list = nextOf(block);
        --cache->counts[bucket];
    } else {
        // Reached with thread caches off, when the thread caches for another allocator, or after
        // its cache was returned.
        std::lock_guard<std::mutex> lock(mutex_);
        Bucket& b = buckets_[bucket];
        if (!b.freeList && !addSlab(bucket))
            return nullptr;
        block = b.freeList;
        b.freeList = *static_cast<void**>(block);
    }
    // Constant sizes for the small buckets: the clearing becomes a few vector stores, not a call.
    switch (bucket) {
    // The whole block is cleared, not just the requested bytes; this also wipes the free-list link
    // in its first word.
    case 0: std::memset(block, 0, 16); break;
    case 1: std::memset(block, 0, 32); break;
    case 2: std::memset(block, 0, 64); break;
    case 3: std::memset(block, 0, 128); break;
    default: std::memset(block, 0, SMALLEST_BUCKET_BYTES << bucket); break;
    }
    return block;
}

void SizeBucketAllocator::freeBlock(void* block) noexcept
{
    if (!block)
        return;
    // With buckets turned off the map stays empty, so each block takes the system-heap path here.
    const int bucket = chunkBucket(block);
    if (bucket < 0) {
        std::free(block);
        return;
    }
    const std::size_t blockBytes = SMALLEST_BUCKET_BYTES << bucket;
    // Slabs start at multiples of 64 KiB and block sizes are powers of two, so the low address
    // bits are the offset within the block. In the 64-byte bucket an address ending in 0x40 passes
    // and one ending in 0x50 does not.
    if ((reinterpret_cast<std::uintptr_t>(block) & (blockBytes - 1)) != 0)
        return; // a pointer into the middle of a block: keeping it out of the free list is the safe choice
    if (ThreadCache* cache = threadCache()) {
        void*& list = cache->lists[bucket];
        nextOf(block) = list;
        list = block;
        if (++cache->counts[bucket] > CACHE_BLOCKS) {
            // Back to the bucket: the first CACHE_BATCH blocks of the list.
            void* last = list;
            for (unsigned i = 1; i < CACHE_BATCH; ++i)
                last = nextOf(last);
            void* const first = list;
            // Must be read before giveBatch relinks `last`. The 65th block triggers this, and 33
            // stay cached, so alternating frees and allocations do not visit the lock each time.
            list = nextOf(last);
            cache->counts[bucket] -= CACHE_BATCH;
            giveBatch(bucket, first, last);
        }
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket& b = buckets_[bucket];
    *static_cast<void**>(block) = b.freeList;
    b.freeList = block;
}

bool SizeBucketAllocator::ownsBlock(const void* block) const noexcept
{
    return chunkBucket(block) >= 0;
}

std::size_t SizeBucketAllocator::getSlabCount(int bucket) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bucket >= 0 && bucket < BUCKET_COUNT ? buckets_[bucket].slabCount : 0;
}

bool SizeBucketAllocator::addSlab(int bucket) noexcept
{
    unsigned char* chunk = static_cast<unsigned char*>(takeChunk());
    if (!chunk || !markChunk(chunk, bucket))
        return false; // an unmarked chunk stays unused; only happens when the system is out of memory
    const std::size_t blockBytes = SMALLEST_BUCKET_BYTES << bucket;
    Bucket& b = buckets_[bucket];
    // Pushing from the chunk's end towards its start leaves the list in ascending address order. A
    // chunk gives 4,096 blocks of 16 bytes or 64 blocks of 1,024.
    for (std::size_t offset = CHUNK_BYTES; offset >= blockBytes; offset -= blockBytes) {
        void* block = chunk + offset - blockBytes;
        *static_cast<void**>(block) = b.freeList;
        b.freeList = block;
    }
    ++b.slabCount;
    return true;
}

void* SizeBucketAllocator::takeChunk() noexcept
{
    if (arenaNext_ == arenaEnd_) {
        // Map one chunk more than needed and trim, which leaves a 64 KiB-aligned arena.
        const std::size_t arenaBytes = ARENA_CHUNKS * CHUNK_BYTES;
        auto* raw = static_cast<unsigned char*>(mapPages(arenaBytes + CHUNK_BYTES));
        if (!raw)
            return nullptr;
        const std::uintptr_t rawAddress = reinterpret_cast<std::uintptr_t>(raw);
        auto* aligned = reinterpret_cast<unsigned char*>((rawAddress + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1));
        if (aligned != raw)
            ::munmap(raw, std::size_t(aligned - raw));
        // Head and tail trimmed together always make up one chunk; if `raw` was already aligned,
        // the whole extra chunk is cut off at the end.
        unsigned char* rawEnd = raw + arenaBytes + CHUNK_BYTES;
        if (aligned + arenaBytes != rawEnd)
            ::munmap(aligned + arenaBytes, std::size_t(rawEnd - (aligned + arenaBytes)));
        arenaNext_ = aligned;
        arenaEnd_ = aligned + arenaBytes;
    }
    void* chunk = arenaNext_;
    arenaNext_ += CHUNK_BYTES;
    return chunk;
}

bool SizeBucketAllocator::markChunk(void* chunk, int bucket) noexcept
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(chunk);
    // Addresses of 2^47 and above would index past `leaves_`.
    if ((address >> 47) != 0)
        return false;
    // Bits 32 to 46 select the leaf and bits 16 to 31 the entry: 0x7f1234560000 is entry 0x3456 of
    // leaf 0x7f12.
    std::atomic<std::uint8_t*>& slot = leaves_[address >> (CHUNK_SHIFT + LEAF_BITS)];
    std::uint8_t* leaf = slot.load(std::memory_order_acquire);
    if (!leaf) {
        leaf = static_cast<std::uint8_t*>(mapPages(std::size_t(1) << LEAF_BITS));
        if (!leaf)
            return false;
        // The plain check and store suffice because addSlab runs with the lock held, so two
        // threads cannot both map this leaf. Release order lets chunkBucket follow the pointer
        // without the lock.
        slot.store(leaf, std::memory_order_release);
    }
    const std::size_t entry = (address >> CHUNK_SHIFT) & ((std::size_t(1) << LEAF_BITS) - 1);
    std::atomic_ref<std::uint8_t>(leaf[entry]).store(std::uint8_t(bucket + 1), std::memory_order_release);
    return true;
}

[[gnu::always_inline]] inline int SizeBucketAllocator::chunkBucket(const void* block) const noexcept
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
    if ((address >> 47) != 0)
        return -1;
    std::uint8_t* leaf = leaves_[address >> (CHUNK_SHIFT + LEAF_BITS)].load(std::memory_order_acquire);
    if (!leaf)
        return -1;
    const std::size_t entry = (address >> CHUNK_SHIFT) & ((std::size_t(1) << LEAF_BITS) - 1);
    // An entry of 0 becomes -1, "not ours", and 1 to 7 become buckets 0 to 6.
    return int(std::atomic_ref<std::uint8_t>(leaf[entry]).load(std::memory_order_acquire)) - 1;
}

SizeBucketAllocator& theSizeBucketAllocator() noexcept
{
    // Placement into static storage: the allocator must outlive every static destructor.
    alignas(SizeBucketAllocator) static unsigned char storage[sizeof(SizeBucketAllocator)];
    // Only the pointer is a static object, and it has no destructor, so nothing tears the
    // allocator down at exit. The language makes its first initialisation happen once, even when
    // threads race to it.
    static SizeBucketAllocator* const allocator = new (storage) SizeBucketAllocator(processUsesBuckets(), true);
    return *allocator;
}
