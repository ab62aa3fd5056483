// The device layer on the render core over the Vulkan back end (Mesa's CPU renderer, virtual X
// server): a clear through the device layer, presented by End_Scene, reaches the window with its
// channels truncated, not rounded.
#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RenderCoreTestDevice.h"

namespace {

TEST(RenderDeviceGpu, AClearThroughTheDeviceLayerReadsBackTruncated)
{
    GpuTest::RenderCoreDevice device(160, 120, 160, 120);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderDevice::Set_Render_Backend(&device.Core());
    Device_Caps::Install_Capability_Sink(&device.Core());

    // FIFO shows an image by the time the next frame's fence was waited for: two frames.
    for (int frame = 0; frame < 2; ++frame) {
        RenderDevice::Begin_Scene();
        RenderDevice::Clear(true, true, 0.25f, 0.5f, 0.75f, 1.0f);
        RenderDevice::End_Scene(true);
    }
    const std::vector<uint8_t> window = GpuTest::Read_Window(device.Window(), 160, 120);
    ASSERT_EQ(window.size(), 160u * 120 * 4);
    const uint8_t* pixel = &window[(60 * 160 + 80) * 4];
    std::cout << "read-back pixel (B, G, R): (" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2])
              << ")" << std::endl;
    EXPECT_EQ(pixel[0], 191);
    EXPECT_EQ(pixel[1], 127);
    EXPECT_EQ(pixel[2], 63);
    size_t differing = 0;
    for (size_t i = 0; i < window.size(); i += 4)
        differing += window[i] != 191 || window[i + 1] != 127 || window[i + 2] != 63 ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    RenderDevice::Set_Render_Backend(nullptr);
    device.Core().Set_Capability_Sink(nullptr);
}

} // namespace
