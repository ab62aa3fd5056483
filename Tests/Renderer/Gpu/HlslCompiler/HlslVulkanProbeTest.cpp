// The Vulkan back end with the compiler library beside the program (this test is built into the
// programs' folder) on Mesa's CPU renderer: every probe step passes, and the output makes a device
// that compiles HLSL and creates shaders from the result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Platform/Os/Window.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/PrivateRuntimeFolder.h"

namespace {

class HlslVulkanProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GpuTest::Use_Private_Runtime_Folder(); }
    static void TearDownTestSuite() { vkdev::VulkanOutput::Instance().Shutdown(); }

    static uint32_t References(GpuObject* object)
    {
        object->AddRef();
        return object->Release();
    }
};

TEST_F(HlslVulkanProbe, ChecksAndCompilerPassOnTheCpuRenderer)
{
    vkdev::VulkanProbeState state;
    EXPECT_TRUE(vkdev::Run_Vulkan_Checks(&state)) << state.reason;
    char reason[256] = {};
    EXPECT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
    EXPECT_NE(vkdev::Hlsl_Compiler_Version(), 0u);
    vkdev::Unload_Shader_Compiler();
}

TEST_F(HlslVulkanProbe, ProbePassesAndTheOutputMakesADeviceThatCompilesShaders)
{
    char text[512] = {};
    const bool probe = vkdev::Probe_Vulkan(text, sizeof(text));
    vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
    ASSERT_TRUE(output.Init());
    GPU_ADAPTER_DESC adapter;
    output.Get_Adapter_Desc(0, &adapter);
    std::printf("probe: %s%s%s\nchosen device: %s\n", probe ? "true" : "false", probe ? "" : ", ", text, adapter.Name);
    ASSERT_TRUE(probe) << text;
    EXPECT_EQ(text[0], '\0') << "a passing probe leaves the text alone";
    EXPECT_TRUE(vkdev::Is_Hlsl_Compiler_Loaded()) << "the probe leaves the compiler loaded for the device";

    std::string error;
    auto window = Os::Window::create("hlsl_vulkan_probe", 64, 48, false, &error);
    ASSERT_NE(window, nullptr) << error;
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr;
    ASSERT_TRUE(output.Create_Device(window.get(), 64, 48, &device, &context)) << vkdev::Vulkan_Last_Error();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(device->Get_Shader_Binary_Kind(), "spirv");
    EXPECT_EQ(device->Get_Compiler_Version(), vkdev::Hlsl_Compiler_Version());

    static const char source[] = "float4 main(float4 p : POSITION) : SV_Position { return p; }";
    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> messages;
    ASSERT_EQ(device->Compile_Shader(source, std::strlen(source), "probe.vs.hlsl", nullptr, nullptr, "main", "vs_4_0",
                                     0, code.Put(), messages.Put()),
              S_OK);
    ASSERT_TRUE(code);
    GpuRef<GpuVertexShader> shader;
    ASSERT_EQ(device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, shader.Put()), S_OK);
    context->VSSetShader(shader.Get());
    EXPECT_EQ(References(shader.Get()), 2u) << "the context holds its own shader";
    context->ClearState();
    EXPECT_EQ(output.Present(1), S_OK);
    // The shader is still held when the device goes: its module goes first.
    output.Destroy_Device(&device, &context);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(context, nullptr);

    // The shader outlives its device (holding the abandoned device object); the next device never binds it.
    ASSERT_TRUE(output.Create_Device(window.get(), 64, 48, &device, &context)) << vkdev::Vulkan_Last_Error();
    context->VSSetShader(shader.Get());
    EXPECT_EQ(References(shader.Get()), 1u) << "a shader of an earlier device is not bound";
    output.Destroy_Device(&device, &context);
    shader.Reset();

    output.Shutdown();
    EXPECT_FALSE(vkdev::Is_Hlsl_Compiler_Loaded());
}

// The output holds one device: a second creation tears the first down (its texture, still held,
// outlives it without its image) instead of leaving it alive beside the new one.
TEST_F(HlslVulkanProbe, ASecondDeviceOfTheOutputReplacesTheFirst)
{
    std::string error;
    auto window = Os::Window::create("second device", 32, 32, false, &error);
    ASSERT_NE(window, nullptr) << error;
    vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
    GpuDevice* first = nullptr;
    GpuContext* context = nullptr;
    ASSERT_TRUE(output.Create_Device(window.get(), 32, 32, &first, &context)) << vkdev::Vulkan_Last_Error();
    GPU_TEXTURE2D_DESC desc = {
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    GpuRef<GpuTexture2D> texture;
    ASSERT_EQ(first->CreateTexture2D(&desc, nullptr, texture.Put()), S_OK);
    ASSERT_TRUE(texture);
    GpuDevice* second = nullptr;
    ASSERT_TRUE(output.Create_Device(window.get(), 32, 32, &second, &context)) << vkdev::Vulkan_Last_Error();
    EXPECT_NE(second, first);
    EXPECT_EQ(static_cast<vkdev::Gpu*>(first)->Present(1), E_FAIL) << "the first device is torn down";
    EXPECT_EQ(output.Present(1), S_OK);
    texture.Reset(); // frees the first device object
    output.Destroy_Device(&second, &context);
}

} // namespace
