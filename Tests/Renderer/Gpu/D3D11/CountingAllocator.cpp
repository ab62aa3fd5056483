/*
 * Replaces the global operator new and delete so that tests can count allocations and make nothrow
 * ones fail on demand. The allocating forms end in Allocate or AllocateAligned, which raise one
 * shared counter; the deleting forms end in Release and leave it alone, so it tells allocations
 * made, not blocks still live. The failure limit is separate state, read by the unaligned nothrow
 * forms.
 */
#include "Tests/Renderer/Gpu/D3D11/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> count{0};
// Nothrow allocations still allowed: negative means no limit, 0 refuses.
std::atomic<long> nothrowLeft{-1};

// Returns null on failure and leaves it to the caller to throw or pass it on. A size of 0 becomes
// 1 because malloc(0) may return null, which would look like exhausted memory.
void* Allocate(std::size_t size) noexcept
{
    ++count;
    return std::malloc(size != 0 ? size : 1);
}

// Out of line: where a delete below is inlined beside a new expression, the compiler would otherwise
// see free() take the pointer of what it takes for the library's operator new, and warn.
[[gnu::noinline]] void Release(void* memory) noexcept
{
    std::free(memory);
}
} // namespace

long CountingAllocator::Count()
{
    return count.load();
}
// Leaves the nothrow limit as it is; a negative Fail_Nothrow_After lifts that.
void CountingAllocator::Reset()
{
    count = 0;
}
void CountingAllocator::Fail_Nothrow_After(long allowed)
{
    nothrowLeft = allowed;
}

void* operator new(std::size_t size)
{
    void* memory = Allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
// Forwards to the single-object form, so an array counts once.
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    long left = nothrowLeft.load();
    // With a limit of 2, two calls pass and take it to 0; later ones get null, uncounted, until it
    // is set again.
    if (left == 0)
        return nullptr;
    if (left > 0)
        nothrowLeft = left - 1;
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    Release(memory);
}
void operator delete[](void* memory) noexcept
{
    Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Release(memory);
}
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Release(memory);
}

// The aligned forms too, so no object file of the engine's own global allocator is pulled in beside
// these for a type with extended alignment.
namespace {
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    ++count;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc may demand: 40 bytes at 32 give
    // 71 / 32 * 32 = 64.
    const std::size_t rounded = ((size != 0 ? size : 1) + align - 1) / align * align;
    return std::aligned_alloc(align, rounded);
}
} // namespace

void* operator new(std::size_t size, std::align_val_t alignment)
{
    void* memory = AllocateAligned(size, alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
// Memory from aligned_alloc goes back through free as well, so Release serves both kinds.
void operator delete(void* memory, std::align_val_t) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    Release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    Release(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(memory);
}
