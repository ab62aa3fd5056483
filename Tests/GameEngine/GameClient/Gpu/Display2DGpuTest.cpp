// The display's 2D drawing on Mesa's CPU Vulkan renderer at 128 × 96: a filled rectangle, a 1-pixel
// outline and a line fill exactly their pixels; a 4 × 4 checker image stretched over 32 × 32 pixels,
// tinted and alpha-blended, shows its point-sampled texels, and a copy clipped at x = 40 shows the
// same texels up to the clip edge; a remaining clock at 37 % fills its polygon. The read-back frame
// is saved as a BMP and its path printed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>

#include "GameEngine/GameClient/GUI/Image.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;

struct Point {
    float x;
    float y;
};

bool Inside(const std::vector<Point>& polygon, float x, float y)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float Distance_To_Edges(const std::vector<Point>& polygon, float x, float y)
{
    float nearest = 1e9f;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[j];
        const Point& b = polygon[i];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return nearest;
}

// One channel of a texel tinted by a colour channel, as the renderer's modulation gives it.
uint32_t Tint(uint32_t texel, uint32_t colour)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float value = float((texel >> shift) & 0xFF) * float((colour >> shift) & 0xFF) / 255.0f;
        out |= uint32_t(std::lround(value)) << shift;
    }
    return out;
}

TEST(Display2DGpu, ShapesImagesAndAClockMatchTheirComposedPicture)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");

    constexpr uint32_t LIGHT = 0xFFFFFFFFu;
    constexpr uint32_t DARK = 0xFF2060C0u;
    std::vector<uint32_t> checker(16);
    for (int i = 0; i < 16; ++i)
        checker[size_t(i)] = ((i % 4) + (i / 4)) % 2 == 0 ? LIGHT : DARK;
    const std::filesystem::path texture = Tests::Process_Temp_Folder().path("display2d_gpu-checker.tga");
    GpuTest::GpuDisplay::Write_Targa(texture.string(), 4, 4, checker);
    Image image;
    image.definition().filename = AsciiString(texture.c_str());

    constexpr uint32_t TINT = 0xFF80FF80u;
    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D& display) {
        display.drawFillRect(4, 4, 30, 14, 0xFFFF0000u);
        display.drawOpenRect(40, 4, 30, 20, 1.0f, 0xFF00FF00u);
        display.drawLine(76, 10, 124, 10, 2.0f, 0xFF0000FFu);
        display.drawImage(&image, 60, 30, 92, 62, TINT, DRAW_IMAGE_ALPHA);
        display.setClipRegion(IRegion2D{{0, 0}, {40, HEIGHT}});
        display.drawImage(&image, 24, 30, 56, 62, TINT, DRAW_IMAGE_ALPHA);
        display.enableClipping(false);
        display.drawRemainingPercentClock(96, 30, 28, 28, 37, 0xFFFFFF00u);
    });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

    GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
    expected.Fill(4, 4, 34, 18, 0xFFFF0000u);
    expected.Fill(40, 4, 70, 5, 0xFF00FF00u);
    expected.Fill(40, 23, 70, 24, 0xFF00FF00u);
    expected.Fill(40, 4, 41, 24, 0xFF00FF00u);
    expected.Fill(69, 4, 70, 24, 0xFF00FF00u);
    expected.Fill(76, 9, 124, 11, 0xFF0000FFu);
    // Each texel covers 8 × 8 pixels; the clipped copy ends at x = 40.
    for (int left : {60, 24}) {
        const int right = left == 24 ? 40 : left + 32;
        for (int y = 30; y < 62; ++y)
            for (int x = left; x < right; ++x) {
                const int texel = ((y - 30) / 8) * 4 + (x - left) / 8;
                expected.Set(x, y, Tint(checker[size_t(texel)], TINT), 2);
            }
    }
    // The part of the clock not yet swept at 37 %: from the centre to the ray's end 12/13 down the
    // lower half of the right edge, round the bottom and the left to the top's middle.
    const std::vector<Point> remaining = {{110, 44}, {124, 44 + 14 * 12 / 13.0f}, {124, 58}, {96, 58}, {96, 30},
                                          {110, 30}};
    for (int y = 30; y < 58; ++y)
        for (int x = 96; x < 124; ++x) {
            const float cx = x + 0.5f;
            const float cy = y + 0.5f;
            if (Distance_To_Edges(remaining, cx, cy) < 0.5f)
                expected.Ignore(x, y);
            else if (Inside(remaining, cx, cy))
                expected.Set(x, y, 0xFFFFFF00u);
        }
    EXPECT_EQ(gpu.Compare(actual, expected, "display2d_gpu"), 0);
}

} // namespace
