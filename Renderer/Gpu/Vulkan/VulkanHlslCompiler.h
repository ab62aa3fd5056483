#pragma once
// The Vulkan back end's side of the run-time HLSL compiler library (liborvane_hlsl.so, next to the
// programs): loading and unloading, and the device's compile, preprocess and version operations over
// it. Shader model 4/5 targets are compiled as shader model 6 SPIR-V with the register layout the
// descriptor set layouts expect (b n -> binding n, t n -> 16 + n, s n -> 32 + n).
//
// Every use of the library (load, compile, preprocess, validate, unload) holds one process-wide lock,
// so compilations run one at a time; everything here is thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuTypes.h"

namespace vkdev {

// The compile flag that selects the optimizer (the platform's "optimization level 3").
inline constexpr uint32_t HLSL_COMPILE_OPTIMIZATION_LEVEL3 = 0x8000;

// Makes sure the compiler library in the program's own folder is loaded; on false writes the reason
// into text (when text is non-null and size non-zero): "game directory not found", "shader compiler
// liborvane_hlsl.so not found next to the game" or "liborvane_hlsl.so has no usable orvane_hlsl_create".
bool Load_Shader_Compiler(char* text, uint32_t size);
// The same with the library looked up in folder (no final '/'); an empty folder or one too long for a
// path gives "game directory not found".
bool Load_Shader_Compiler_From(std::string_view folder, char* text, uint32_t size);
// Releases the compiler object and frees the library; nothing when it is not loaded.
void Unload_Shader_Compiler();
bool Is_Hlsl_Compiler_Loaded();

// The number of the loaded library that compiled-shader cache keys take in; 0 before a load.
uint32_t Hlsl_Compiler_Version();
// 64-bit FNV-1a over major, minor, patch and layout (each 32-bit, lowest byte first), its two halves
// XORed; never 0. The library reports the front end's full version and the version of its own layout
// passes, so a change of either gives another number: the cached SPIR-V is their joint output.
uint32_t Hlsl_Compiler_Version_Number(uint32_t major, uint32_t minor, uint32_t patch, uint32_t layout);

// GpuDevice::Compile_Shader over the library. code and errors are set to null first. E_FAIL without
// a loaded compiler or without code; E_INVALIDARG for a target other than "vs_*", "ps_*", "hs_*",
// "ds_*"; a compile error returns its code with the messages in errors (when asked for). An errors
// blob is made only for a non-empty message text. entryPoint null or empty: "main".
HRESULT Compile_Hlsl_Shader(const void* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                            GpuShaderInclude* include, const char* entryPoint, const char* target, uint32_t flags,
                            GpuBlob** code, GpuBlob** errors);
// GpuDevice::Preprocess_Shader over the library: the preprocessed text, only on success.
HRESULT Preprocess_Hlsl_Shader(const void* source, size_t length, const char* sourceName,
                               const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text);

// Full validation of SPIR-V for Vulkan 1.3 through the library (code read back from a disk cache is
// checked this way before it reaches the driver). False without a loaded compiler; on false the first
// message goes into text (when text is non-null and size non-zero).
bool Validate_Spirv(const uint32_t* words, size_t wordCount, char* text, uint32_t size);

// The shader model 6 profile for a shader model 4/5 target: "ps_4_0" -> "ps_6_0". False for anything
// but a vertex, pixel, hull or domain target.
bool Translate_Shader_Target(const char* target, char (&profile)[7]);

// The name an include resolver sees: leading "./" and ".\" pairs removed, then the including source's
// folder (directory: its name up to and including the last '/' or '\') when the name starts with it,
// letters compared without case and '/' equal to '\'. At most 259 characters of the name are used.
std::string Include_Name_For_Resolver(const char* name, std::string_view directory);

// An in-memory blob holding a copy of bytes; a text gets one NUL byte beyond its size. Count 1, owned
// by the caller; null when memory runs out.
GpuBlob* New_Hlsl_Blob(const void* bytes, size_t size, bool text);

} // namespace vkdev
