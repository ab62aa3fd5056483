#pragma once
// Shader sources and compiled-shader caching of the render core.
//
// Every shader of the render core is HLSL text read from "shaders\sm4\" through the renderer's file
// factory and compiled by the bound back end. Compiled code is kept per user in
// <local application data>/SkvValdors/ShaderCache as "<key as 16 hex digits>.cso":
//
//   offset 0   4  magic "KSC2"
//          4   4  code length (1 to 16777215), little-endian
//          8   8  key
//         16   8  64-bit FNV-1a of the code
//         24   n  the code as the back end returned it
//
// The key hashes the preprocessed source (defines and includes are in it), the target, the compile
// flags, the compiler version and the binary kind, so back ends never share files. Files are written
// through "<path>.<process id>.tmp" and one replacing move, so several programs may share the folder.
// A damaged, foreign or older file is never used: the shader is compiled and the file replaced.
// Render thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Renderer/Gpu/GpuInterfaces.h"

inline constexpr uint32_t SHADER_CACHE_HEADER_BYTES = 24;
inline constexpr uint32_t SHADER_CACHE_MAX_CODE_BYTES = 0xFFFFFF;
inline constexpr uint64_t SHADER_CACHE_SIZE_LIMIT = 16ull * 1024 * 1024;
inline constexpr uint64_t SHADER_CACHE_TMP_MAX_AGE = 864000000000ull;   // one day, FILETIME units
inline constexpr uint64_t SHADER_CACHE_CSO_MAX_AGE = 25920000000000ull; // thirty days
inline constexpr uint32_t SHADER_COMPILE_FLAGS = 0x8000;
inline constexpr size_t SHADER_ERROR_LIST_LIMIT = 512; // the failure list stays below this length

// The bytes of a cache file for the code of a key (code of 1 to 16777215 bytes).
std::string Wrap_Shader_Cache_File(uint64_t key, const void* code, uint32_t length);
// Whether a file holds intact code for the key: Damaged when the header is right but the code does not
// match its hash (the reader then deletes the file), Foreign for anything else that is not Accepted.
enum class ShaderCacheFile { Accepted, Foreign, Damaged };
ShaderCacheFile Unwrap_Shader_Cache_File(std::string_view file, uint64_t key, std::string_view* code);

// A block of code bytes with a reference count, created with a count of 1. Null when the memory
// cannot be had.
GpuBlob* Memory_Blob_New(uint64_t size);

// The text of "shaders\sm4\" + fileName with a terminating zero (not counted in *length), or null
// and length 0 when the file is missing, empty or unreadable.
std::unique_ptr<char[]> Load_Shader_Source(const char* fileName, uint32_t* length);

// Resolves includes by their file name inside the shader folder.
class RenderShaderInclude final : public GpuShaderInclude {
public:
    HRESULT Open(const char* fileName, const void** data, uint32_t* bytes) override;
    HRESULT Close(const void* data) override;
};

// The cache key of a compile; 0 (never cached) without a current device or when preprocessing fails.
uint64_t Shader_Cache_Key(const char* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                          const char* target);

// The cache file of a key; false when the cache is off. The folder is looked up once per process
// (and then pruned); without a usable folder caching stays off and compiles still work.
bool Shader_Cache_Path(uint64_t key, std::string* path);

// Compiles with entry point "main", from the cache when it holds intact code for the key. Without a
// current device E_FAIL; a compile failure returns the compiler's code and is recorded for
// Get_Shader_Error_Text. Cache failures never fail the compile.
HRESULT Compile_Cached_Shader(const char* source, size_t length, const char* sourceName,
                              const GPU_SHADER_MACRO* defines, const char* target, GpuBlob** code);

// Deletes ".tmp" files older than a day and ".cso" files of thirty days or more, then the least
// recently written ".cso" files while the folder holds more than 16 MiB. `now` is a FILETIME.
void Prune_Shader_Cache(const std::string& folder, uint64_t now);

// "SHADERFEHLER <count> <source>(<target>)…" when compiles failed, else empty. Nothing for a null
// text or capacity 0.
void Get_Shader_Error_Text(char* text, size_t capacity);

// Forgets the looked-up folder and the recorded failures, as at process start.
void Reset_Shader_Cache();
