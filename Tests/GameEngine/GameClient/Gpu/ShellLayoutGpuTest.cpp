// The sample message box ("Menus/MessageBox.wnd" from SampleData) shown with its Ok button on Mesa's
// CPU Vulkan renderer at 256 × 192 (the layout's 800 × 600 scaled by 0.32): the box's fill and
// border and the Ok button's fill and border probed at their computed pixels (±2 levels). Saved as
// ShellLayoutGpu.MessageBox.png. The program runs under the validation layer (GpuValidation.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/MessageBox.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuLayoutScene.h"
#include "Tests/Support/GpuValidation.h"

namespace shell_layout_gpu_test {

constexpr int WIDTH = 256;
constexpr int HEIGHT = 192;

// Red, green and blue of the read-back (B, G, R, A bytes) at (x, y) as 0xRRGGBB.
uint32_t PixelAt(const std::vector<uint8_t>& bgra, int x, int y)
{
    const size_t at = (size_t(y) * WIDTH + size_t(x)) * 4;
    return (uint32_t(bgra[at + 2]) << 16) | (uint32_t(bgra[at + 1]) << 8) | uint32_t(bgra[at]);
}

bool Near(uint32_t actual, uint32_t expected)
{
    for (int shift : {0, 8, 16}) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > 2 || e - a > 2)
            return false;
    }
    return true;
}

TEST(ShellLayoutGpu, MessageBoxFillBorderAndButtonAtTheirScaledPixels)
{
    GpuTest::LayoutScene scene({"Window/Menus/MessageBox.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(scene.start(), "");
    GpuTest::GpuDisplay& gpu = scene.gpu;
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        GameWindow* box = manager.showMessageBoxText(-1, -1, -1, -1, MSG_BOX_OK, UnicodeString(), UnicodeString(),
                                                     nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(box, nullptr);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("ShellLayoutGpu.MessageBox", actual, WIDTH, HEIGHT);

        // The box: 200,200-600,400 -> 64,64 128 x 64; border (230, 230, 230), fill (20, 30, 60).
        // The Ok button: 230,340-330,370 -> 73,108 32 x 10; border (200, 200, 220), fill (60, 90, 150).
        struct Probe {
            int x, y;
            uint32_t colour;
            const char* what;
        };
        for (const Probe& p :
             {Probe{64, 96, 0xE6E6E6u, "box left border"}, Probe{191, 96, 0xE6E6E6u, "box right border"},
              Probe{66, 100, 0x141E3Cu, "box fill"}, Probe{180, 124, 0x141E3Cu, "box fill, right"},
              Probe{73, 112, 0xC8C8DCu, "button left border"}, Probe{89, 113, 0x3C5A96u, "button fill"}}) {
            const bool near = Near(PixelAt(actual, p.x, p.y), p.colour) ||
                              Near(PixelAt(actual, p.x + 1, p.y), p.colour) ||
                              Near(PixelAt(actual, p.x - 1, p.y), p.colour);
            EXPECT_TRUE(near) << p.what << " at " << p.x << "," << p.y << ": 0x" << std::hex
                              << PixelAt(actual, p.x, p.y);
        }
        manager.destroyAllWindows();
        TheWindowManager = scene.saved.manager;
    }
}

} // namespace shell_layout_gpu_test
