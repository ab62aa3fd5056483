#include "Renderer/Gpu/Vulkan/VulkanShaderCompiler.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/Os/DynamicLibrary.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/VulkanGlue.h"

namespace vkdev {
namespace {

// The compiler state; every use holds the lock.
struct CompilerState {
  std::mutex lock;
  Os::DynamicLibrary library;
};

CompilerState& Compiler()
{
  static CompilerState state;
  return state;
}

void Write_Reason(char* text, uint32_t size, const char* format, const char* argument)
{
  if (text != nullptr && size != 0) std::snprintf(text, size, format, argument);
}

} // namespace

bool Load_Shader_Compiler(char* text, uint32_t size)
{
  CompilerState& compiler = Compiler();
  std::lock_guard<std::mutex> hold(compiler.lock);
  if (compiler.library.isLoaded()) return true;

  const std::string folder = Os::programFolder();
  if (folder.empty()) {
    Write_Reason(text, size, "%s", "game directory not found");
    return false;
  }
  Os::DynamicLibrary library = Os::DynamicLibrary::open(folder + "/" + Os::kShaderCompilerLibrary);
  if (!library.isLoaded()) {
    Write_Reason(text, size, "shader compiler %s not found next to the game", Os::kShaderCompilerLibrary);
    return false;
  }
  // The compiler's entry points are bound here once the compiler library exists; until then a library
  // of that name is not one this program can use.
  Write_Reason(text, size, "%s has no usable entry points", Os::kShaderCompilerLibrary);
  return false;
}

void Unload_Shader_Compiler()
{
  CompilerState& compiler = Compiler();
  std::lock_guard<std::mutex> hold(compiler.lock);
  compiler.library = Os::DynamicLibrary();
}

} // namespace vkdev
