// Start-up with Direct3D 11 configured, through the device layer, on this system: the production
// runtime offers no adapter, and a fake runtime offers one whose device cannot be made. Both fall
// back to Vulkan (Mesa's CPU renderer, virtual X server), whose cleared frame reaches the window.
#include <gtest/gtest.h>

#include <iostream>

#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FakeD3D11Runtime.h"

namespace {

void Expect_Vulkan_Frame(GpuTest::EngineFrame& frame, const char* name)
{
    std::cout << "failure reason: " << RenderDevice::Get_Failure_Reason() << std::endl;
    EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "vulkan");
    EXPECT_TRUE(frame.Is_Solid(frame.Clear_And_Read(0.0f, 1.0f, 0.0f), 0, 255, 0, name));
}

TEST(D3D11Fallback, WithoutAnAdapterStartUpRunsVulkan)
{
    GpuTest::EngineFrame frame(128, 96);
    RenderDevice::Set_Back_End_Name("d3d11");
    ASSERT_EQ(frame.Start(), "");
    EXPECT_EQ(RenderDevice::Get_Failure_Reason(), "no Direct3D 11 adapter on this system");
    Expect_Vulkan_Frame(frame, "d3d11_fallback-no-adapter");
}

TEST(D3D11Fallback, ADeviceThatCannotBeMadeFallsBackToVulkan)
{
    FakeD3D11::Options options;
    options.createDeviceResult = E_FAIL;
    FakeD3D11::Runtime runtime(options);
    GpuTest::EngineFrame frame(128, 96);
    RenderDevice::Set_Back_End_Name("d3d11");
    ASSERT_EQ(frame.Start(), "");
    EXPECT_EQ(RenderDevice::Get_Failure_Reason(), "Direct3D 11 device could not be created: unknown reason");
    EXPECT_EQ(runtime.Calls_Starting("D3D11CreateDevice").size(), 1u);
    Expect_Vulkan_Frame(frame, "d3d11_fallback-device-failed");
}

} // namespace
