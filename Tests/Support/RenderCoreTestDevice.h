#pragma once
// GPU test harness, render-core part: a shown window and the render core on the Vulkan back end
// (Mesa's CPU renderer under the virtual X server), and a picture comparison that allows a number of
// differing pixels. Kept apart from GpuTestHarness.h, whose device object it does not use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Os/Window.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/GpuTestHarness.h"
#include "Tests/Support/PrivateRuntimeFolder.h"

namespace GpuTest {

// A window of windowWidth × windowHeight with the render core presenting a width × height image
// into it (letterboxed), with the given sample count requested.
class RenderCoreDevice {
public:
    RenderCoreDevice(int windowWidth, int windowHeight, int width, int height, uint32_t samples = 1)
    {
        Use_Private_Runtime_Folder();
        std::string error;
        window = Os::Window::create("Orvane render core test", windowWidth, windowHeight, false, &error);
        if (!window) {
            failure = "no window: " + error;
            return;
        }
        core = Get_Render_Core(&vkdev::Vulkan_Back_End_Desc);
        if (!core->Init()) {
            failure = "the Vulkan output does not start";
            return;
        }
        YY3DPresentParameters parameters = {window.get(), width, height, 0, true, samples, 1};
        core->Set_Presentation_Parameters(&parameters);
        core->Set_Window_Handle(window.get());
        if (!core->Create_Device())
            failure = std::string("render core device failed: ") + vkdev::Vulkan_Last_Error();
    }
    ~RenderCoreDevice()
    {
        if (core != nullptr) {
            core->Release_Device();
            core->Shutdown();
        }
    }
    RenderCoreDevice(const RenderCoreDevice&) = delete;
    RenderCoreDevice& operator=(const RenderCoreDevice&) = delete;

    bool Ready() const { return failure.empty(); }
    const std::string& Failure() const { return failure; }
    RenderCore& Core() const { return *core; }
    Os::Window& Window() const { return *window; }

private:
    std::unique_ptr<Os::Window> window;
    RenderCore* core = nullptr;
    std::string failure;
};

// As Pixels_Near, but up to allowedPixels pixels may differ beyond the tolerance (edges that a
// renderer may draw differently).
inline ::testing::AssertionResult Pixels_Near_Allowing(const std::vector<uint8_t>& actual,
                                                       const std::vector<uint8_t>& expected, int width, int height,
                                                       int tolerance, size_t allowedPixels, const std::string& name)
{
    size_t differing = 0;
    if (actual.size() == expected.size()) {
        for (size_t pixel = 0; pixel + 4 <= actual.size(); pixel += 4) {
            for (size_t channel = 0; channel < 4; ++channel) {
                if (std::abs(int(actual[pixel + channel]) - int(expected[pixel + channel])) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
        if (differing <= allowedPixels)
            return ::testing::AssertionSuccess();
    }
    Tests::Save_Shot(name + "-actual", actual, width, height);
    Tests::Save_Shot(name + "-expected", expected, width, height);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << tolerance
                                         << " (" << allowedPixels << " allowed, " << actual.size()
                                         << " bytes read); pictures in " << Tests::Shot_Folder().string() << "/" << name
                                         << "*.png";
}

} // namespace GpuTest
