// The frame's 2D layers on Mesa's CPU Vulkan renderer at 320 × 240: an interface panel (a white
// fill, a red rectangle, a quarter percent clock, an image under a clip region) under the letterbox
// bars at full fade, and the view's debug path leaving the view. Each read-back equals the picture
// computed here; both are saved as PNG (DisplayFrameGpu.*.png) and their paths printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayFrame.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

namespace display_frame_gpu_test {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr uint32_t YELLOW = 0xFFFFFF00u;

TEST(DisplayFrameGpu, ThePanelUnderTheLetterboxBars)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    // 2 × 2 texels: green, magenta over cyan, orange.
    const uint32_t texels[4] = {0xFF00FF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFF8000u};
    const std::filesystem::path texture = Tests::Process_Temp_Folder().path("display_frame_gpu-2x2.tga");
    GpuTest::GpuDisplay::Write_Targa(texture.string(), 2, 2, std::vector<uint32_t>(texels, texels + 4));
    Image image;
    image.definition().filename = AsciiString(texture.c_str());

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D& d) {
        d.enableClipping(false);
        d.drawFillRect(0, 0, WIDTH, HEIGHT, WHITE);
        d.drawFillRect(10, 40, 40, 30, RED);
        d.drawPercentClock(60, 40, 40, 40, 25, BLUE);
        d.setClipRegion(IRegion2D{{120, 40}, {140, 80}});
        d.drawImage(&image, 120, 40, 160, 80, WHITE, DRAW_IMAGE_ALPHA);
        d.enableClipping(false);
        DisplayFrame::drawLetterBoxBars(d, 255);
    });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    Tests::Save_Shot("DisplayFrameGpu.Panel", actual, WIDTH, HEIGHT);

    GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
    expected.Fill(0, 0, WIDTH, HEIGHT, WHITE);
    expected.Fill(10, 40, 50, 70, RED);
    expected.Fill(80, 40, 100, 60, BLUE); // the top-right quadrant of (60, 40, 40, 40)
    expected.Fill(120, 40, 140, 60, texels[0]);
    expected.Fill(120, 60, 140, 80, texels[2]); // the left column of texels; the right half stays white
    expected.Fill(0, 0, WIDTH, 30, BLACK);      // (240 - 320 × 0.5625) × 0.5 = 30
    expected.Fill(0, 210, WIDTH, HEIGHT, BLACK);
    EXPECT_EQ(gpu.Compare(actual, expected, "DisplayFrameGpu.Panel"), 0);
}

TEST(DisplayFrameGpu, TheDebugPathStaysInsideTheView)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    // World x, y are pixels; the view covers the left 200 columns; the path runs from (40, 100) to
    // (300, 100) and on to (300, 200), leaving the view.
    const auto project = [](const Coord3D& at, PixelPoint& pixel) {
        pixel = {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
        return true;
    };
    const std::vector<Coord3D> nodes = {{40.0f, 100.0f, 0.0f}, {300.0f, 100.0f, 0.0f}, {300.0f, 200.0f, 0.0f}};
    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D& d) {
        Y3DView::drawDebugPath(nodes, nullptr, project, PixelRegion{{0, 0}, {200, HEIGHT}}, d);
    });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    Tests::Save_Shot("DisplayFrameGpu.DebugPath", actual, WIDTH, HEIGHT);

    const auto isYellow = [&](int x, int y) {
        const uint8_t* p = &actual[(size_t(y) * WIDTH + x) * 4];
        return p[2] > 200 && p[1] > 200 && p[0] < 60;
    };
    int outside = 0;
    int lineColumns = 0;
    for (int x = 0; x < WIDTH; ++x)
        for (int y = 0; y < HEIGHT; ++y) {
            if (!isYellow(x, y))
                continue;
            if (x >= 200)
                ++outside;
        }
    // Every column of the inside pieces (45 .. 198, right of the first node's square) has a yellow
    // pixel within one row of the line.
    for (int x = 45; x < 199; ++x)
        lineColumns += isYellow(x, 99) || isYellow(x, 100) || isYellow(x, 101) ? 1 : 0;
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(lineColumns, 199 - 45);
    // The first node's 6 × 6 square.
    EXPECT_TRUE(isYellow(37, 100) || isYellow(38, 100) || isYellow(36, 100));
}

} // namespace display_frame_gpu_test
