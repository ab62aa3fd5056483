#pragma once
// The run-time HLSL compiler library of the Vulkan back end (next to the programs), loaded on demand
// and shared by the probe and device creation. Loading and unloading hold one process-wide lock.

#include <cstdint>

namespace vkdev {

// Makes sure the compiler library is loaded; on false writes the reason into text (when text is
// non-null and size non-zero).
bool Load_Shader_Compiler(char* text, uint32_t size);

// Frees the library; nothing when it is not loaded.
void Unload_Shader_Compiler();

} // namespace vkdev
