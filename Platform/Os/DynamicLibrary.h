#pragma once
// Libraries loaded at run time (the GPU loader, optional tools). File names shown in messages come
// from the constants below so a message names the file this platform actually looks for.

#include <string>

namespace Os {

// The Vulkan loader library.
inline constexpr const char* VulkanLoaderLibraryName = "libvulkan.so.1";
// The frame-capture tool's in-application library, used only when present.
inline constexpr const char* RenderDocLibraryName = "librenderdoc.so";
// The map authors' script debugger (its own dialog), used only when present.
inline constexpr const char* ScriptDebuggerLibraryName = "DebugWindow.so";

// An open shared library; closed when the object goes away. Move-only.
class DynamicLibrary {
public:
    DynamicLibrary() = default;

    // Opens `fileName` (a bare name is searched the system's way; a path with '/' is used as is).
    // An unloaded object when it cannot; `errorText` (when given) then receives the system's reason.
    static DynamicLibrary open(const std::string& fileName, std::string* errorText = nullptr);
    // The library only when something already loaded it into the process; never loads it.
    static DynamicLibrary openIfLoaded(const std::string& fileName);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary();

    bool isLoaded() const { return m_handle != nullptr; }

    // Address of an exported symbol; null when missing or when nothing is loaded.
    void* symbol(const char* name) const;

    // An exported function as the pointer type `Function`; null when missing.
    template <class Function>
    Function function(const char* name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    void* m_handle = nullptr;
};

} // namespace Os
