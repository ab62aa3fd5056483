#include "Tests/Tools/Setup/AllocationCeiling.h"

#include <cstdlib>
#include <new>

namespace {
void* allocate(std::size_t size) noexcept
{
    if (size > Tests::AllocationCeilingBytes)
        return nullptr;
    return std::malloc(size != 0 ? size : 1);
}

// Out of line: where a delete below is inlined beside a new expression, the compiler would otherwise
// see free() take the pointer of what it takes for the library's operator new, and warn.
[[gnu::noinline]] void release(void* memory) noexcept
{
    std::free(memory);
}
} // namespace

void* operator new(std::size_t size)
{
    void* memory = allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* memory) noexcept
{
    release(memory);
}
void operator delete[](void* memory) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    release(memory);
}
