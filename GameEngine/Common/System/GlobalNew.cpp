// The engine's zero-filling global operator new/delete. Kept in an object file of its own (and out of
// unity batches): every program that links CommonSystem pulls it in through the forced reference to
// operator new, while a test program with its own counting operators leaves it out.
#include "GameEngine/Common/System/GameMemory.h"
#include "GameEngine/Common/System/SizeBucketAllocator.h"

#include <new>

#if defined(ORVANE_SANITIZED_BUILD)

bool engineGlobalNewInstalled()
{
    return false;
}

#else

bool engineGlobalNewInstalled()
{
    return true;
}

namespace {

// The throwing forms: retry through the installed new-handler, then throw std::bad_alloc (what the
// standard library and every caller of new expects), never return null.
void* allocateOrThrow(std::size_t bytes, std::size_t alignment)
{
    for (;;) {
        if (void* block = theSizeBucketAllocator().allocateBlockZeroed(bytes, alignment))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t bytes, std::size_t alignment) noexcept
{
    try {
        return allocateOrThrow(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t bytes)
{
    return allocateOrThrow(bytes, 16);
}
void* operator new[](std::size_t bytes)
{
    return allocateOrThrow(bytes, 16);
}
void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    return allocateOrThrow(bytes, std::size_t(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return allocateOrThrow(bytes, std::size_t(alignment));
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, 16);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, 16);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, std::size_t(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, std::size_t(alignment));
}

void operator delete(void* block) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    theSizeBucketAllocator().freeBlock(block);
}

#endif
