#pragma once
// The first frames through the library front on a shown window: YY3D::Init on the window,
// YY3D::Set_Device with the window's size, frames cleared to one colour and presented, and the
// window read back. Used by the GPU tests of start-up and back-end fall-back.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Os/Window.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/GpuTestHarness.h"
#include "Tests/Support/PrivateRuntimeFolder.h"

namespace GpuTest {

class EngineFrame {
public:
    EngineFrame(int width, int height) : width(width), height(height)
    {
        Use_Private_Runtime_Folder();
        RenderDevice::Set_Runner_Mode(true);
        window = Os::Window::create("Orvane engine frame test", width, height, false, &failure);
    }
    ~EngineFrame()
    {
        YY3D::Shutdown();
        RenderDevice::Set_Back_End_Name(nullptr);
        RenderDevice::Set_Runner_Mode(false);
    }
    EngineFrame(const EngineFrame&) = delete;
    EngineFrame& operator=(const EngineFrame&) = delete;

    // YY3D::Init and YY3D::Set_Device(0, width, height, 32, windowed, resize on, reset off, reload on),
    // with the shaders beside the program and their cache in the process's own folder; an empty text
    // on success.
    std::string Start()
    {
        if (!window)
            return "no window: " + failure;
        if (!Enter_Program_Folder())
            return "the program's folder cannot be entered";
        if (YY3D::Init(window.get()) != 0)
            return "YY3D::Init failed: " + RenderDevice::Get_Failure_Reason();
        if (YY3D::Set_Device(0, width, height, 32, 1, true, false, true) != 0)
            return "YY3D::Set_Device failed: " + RenderDevice::Get_Failure_Reason();
        return {};
    }

    Os::Window* Window() const { return window.get(); }

    // Two presented frames cleared to (red, green, blue) (FIFO shows an image once the next frame's
    // fence was waited for), then the window's B, G, R, A bytes.
    std::vector<uint8_t> Clear_And_Read(float red, float green, float blue)
    {
        const float colour[3] = {red, green, blue};
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, colour, 1.0f), 0);
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        return Read_Window(*window, width, height);
    }

    // Compares the read-back with one colour, prints the colour in the middle and, on a difference,
    // writes both pictures.
    ::testing::AssertionResult Is_Solid(const std::vector<uint8_t>& pixels, uint8_t b, uint8_t g, uint8_t r,
                                        const std::string& name) const
    {
        if (pixels.size() == size_t(width) * height * 4) {
            const uint8_t* middle = &pixels[(size_t(height / 2) * width + width / 2) * 4];
            std::cout << name << " read-back (B, G, R): (" << int(middle[0]) << ", " << int(middle[1]) << ", "
                      << int(middle[2]) << ")" << std::endl;
        }
        return Pixels_Near(pixels, Solid(width, height, b, g, r, 255), width, height, 0, name);
    }

private:
    int width;
    int height;
    std::string failure;
    std::unique_ptr<Os::Window> window;
};

} // namespace GpuTest
