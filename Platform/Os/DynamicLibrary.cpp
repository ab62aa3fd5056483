/*
 * Wraps a dlopen handle in a move-only object that closes it on destruction. A failed open still
 * returns an object, with a null handle, so symbol() answers null instead of calling dlsym.
 */
#include "Platform/Os/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace Os {

DynamicLibrary DynamicLibrary::open(const std::string& fileName, std::string* errorText)
{
    void* handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && errorText != nullptr) {
        const char* reason = ::dlerror();
        *errorText = reason != nullptr ? reason : "cannot load " + fileName;
    }
    return DynamicLibrary(handle);
}

DynamicLibrary DynamicLibrary::openIfLoaded(const std::string& fileName)
{
    // RTLD_NOLOAD still takes a reference when it finds the library, so the destructor's dlclose
    // balances it.
    return DynamicLibrary(::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Without this test a self-move would close the handle it keeps.
    if (this != &other) {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

void* DynamicLibrary::symbol(const char* name) const
{
    return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace Os
