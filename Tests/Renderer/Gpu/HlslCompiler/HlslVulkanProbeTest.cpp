// The Vulkan availability checks and the shader compiler on Mesa's CPU renderer: with the compiler
// library beside the program, every step the back end's probe takes passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"

namespace {

TEST(HlslVulkanProbe, ChecksAndCompilerPassOnTheCpuRenderer)
{
  char folderTemplate[] = "/tmp/orvane-runtime-XXXXXX";
  const char* runtime = mkdtemp(folderTemplate);
  ASSERT_NE(runtime, nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);

  vkdev::VulkanProbeState state;
  EXPECT_TRUE(vkdev::Run_Vulkan_Checks(&state)) << state.reason;
  char reason[256] = {};
  EXPECT_TRUE(vkdev::Load_Hlsl_Compiler(reason, sizeof(reason))) << reason;
  EXPECT_NE(vkdev::Hlsl_Compiler_Version(), 0u);
  vkdev::Unload_Hlsl_Compiler();
  std::filesystem::remove_all(runtime);
}

} // namespace
