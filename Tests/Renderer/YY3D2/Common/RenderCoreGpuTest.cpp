// The render core on the Vulkan back end (Mesa's CPU renderer, virtual X server): a letterboxed
// frame reaches the window with black bars, and the screenshot holds exactly the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tests/Support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t CLEAR_COLOUR = 0xFF4080C0; // red 64, green 128, blue 192

// Every pixel of a 24-bit BMP of width × height must be (b, g, r); the file size must match.
void Expect_Solid_Bmp(const fs::path& path, int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    ASSERT_EQ(bytes.size(), 54 + rowBytes * height);
    size_t wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = &bytes[54 + y * rowBytes + x * 3];
            wrong += pixel[0] != b || pixel[1] != g || pixel[2] != r ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0u) << path;
}

TEST(RenderCoreGpu, LetterboxedFrameReachesTheWindowAndTheScreenshot)
{
    GpuTest::RenderCoreDevice device(400, 200, 300, 200);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    YY3DDisplayModeDesc geometry = {};
    core.Get_Display_Mode_Desc(&geometry);
    EXPECT_EQ(geometry.backBufferWidth, 400u);
    EXPECT_EQ(geometry.offsetX, 50u);

    // FIFO shows an image by the time the next frame's fence was waited for: two frames.
    for (int frame = 0; frame < 2; ++frame) {
        core.Clear(true, true, CLEAR_COLOUR, 1.0f, 0);
        ASSERT_EQ(core.Present(), S_OK);
    }
    std::vector<uint8_t> expected = GpuTest::Solid(400, 200, 0, 0, 0, 255);
    for (int y = 0; y < 200; ++y) {
        for (int x = 50; x < 350; ++x) {
            uint8_t* pixel = &expected[(static_cast<size_t>(y) * 400 + x) * 4];
            pixel[0] = 192;
            pixel[1] = 128;
            pixel[2] = 64;
        }
    }
    EXPECT_TRUE(GpuTest::Pixels_Near_Allowing(GpuTest::Read_Window(device.Window(), 400, 200), expected, 400, 200, 1, 0,
                                              "render-core-letterbox"));

    const fs::path path = Tests::Process_Temp_Folder().path("render-core-screenshot.bmp");
    core.Clear(true, true, CLEAR_COLOUR, 1.0f, 0);
    ASSERT_TRUE(core.Save_Screenshot(path.c_str()));
    std::cout << "screenshot: " << path.string() << std::endl;
    EXPECT_EQ(fs::file_size(path), 180054u);
    Expect_Solid_Bmp(path, 300, 200, 192, 128, 64);
}

TEST(RenderCoreGpu, MultisampledFrameIsResolvedForReadBack)
{
    GpuTest::RenderCoreDevice device(400, 200, 300, 200, 8);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    EXPECT_EQ(core.Get_Sample_Count(), 4u);
    core.Clear(true, true, CLEAR_COLOUR, 1.0f, 0);
    const fs::path path = Tests::Process_Temp_Folder().path("render-core-screenshot-msaa.bmp");
    ASSERT_TRUE(core.Save_Screenshot(path.c_str()));
    Expect_Solid_Bmp(path, 300, 200, 192, 128, 64);
    ASSERT_EQ(core.Present(), S_OK);
    fs::remove(path);
}

} // namespace
