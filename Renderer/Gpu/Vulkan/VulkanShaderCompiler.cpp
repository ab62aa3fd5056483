#include "Renderer/Gpu/Vulkan/VulkanShaderCompiler.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/Os/VulkanGlue.h"

namespace vkdev {
namespace {

std::mutex& Compiler_Lock()
{
  static std::mutex lock;
  return lock;
}

// The loaded library, guarded by Compiler_Lock.
void*& Compiler_Library()
{
  static void* library = nullptr;
  return library;
}

void Write_Reason(char* text, uint32_t size, const char* format, const char* argument)
{
  if (text != nullptr && size != 0) std::snprintf(text, size, format, argument);
}

} // namespace

bool Load_Shader_Compiler(char* text, uint32_t size)
{
  std::lock_guard<std::mutex> hold(Compiler_Lock());
  if (Compiler_Library() != nullptr) return true;

  char program[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
  if (length <= 0) {
    Write_Reason(text, size, "%s", "game directory not found");
    return false;
  }
  std::string path(program, static_cast<size_t>(length));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 + sizeof(Os::kShaderCompilerLibrary) > PATH_MAX) {
    Write_Reason(text, size, "%s", "game directory not found");
    return false;
  }
  path.resize(slash + 1);
  path += Os::kShaderCompilerLibrary;

  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    Write_Reason(text, size, "shader compiler %s not found next to the game", Os::kShaderCompilerLibrary);
    return false;
  }
  // The compiler's entry points are bound here once the compiler library exists; until then a library
  // of that name is not one this program can use.
  dlclose(library);
  Write_Reason(text, size, "%s has no usable entry points", Os::kShaderCompilerLibrary);
  return false;
}

void Unload_Shader_Compiler()
{
  std::lock_guard<std::mutex> hold(Compiler_Lock());
  if (Compiler_Library() != nullptr) {
    dlclose(Compiler_Library());
    Compiler_Library() = nullptr;
  }
}

} // namespace vkdev
