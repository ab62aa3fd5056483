// The window manager's drawing on Mesa's CPU Vulkan renderer at 128 × 96: a three-level tree with
// fill and outline colours, an image drawn at its offset, a disabled grandchild in its disabled look
// and a see-through window whose child still draws. The read-back equals the picture composed on the
// CPU exactly; it is saved as WindowDrawGpu.Tree.png and its path printed.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

namespace window_draw_gpu_test {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;

// The outline of (x, y, w, h) one pixel wide and the fill inset by one, as the default draw gives
// them.
void Outlined(GpuTest::ExpectedPicture& picture, int x, int y, int w, int h, uint32_t border, uint32_t fill)
{
    picture.Fill(x + 1, y + 1, x + w - 1, y + h - 1, fill);
    picture.Fill(x, y, x + w, y + 1, border);
    picture.Fill(x, y + h - 1, x + w, y + h, border);
    picture.Fill(x, y, x + 1, y + h, border);
    picture.Fill(x + w - 1, y, x + w, y + h, border);
}

TEST(WindowDrawGpu, ATreeOfWindowsMatchesItsComposedPicture)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");

    constexpr uint32_t TEXEL = 0xFF10C0A0u;
    const std::filesystem::path texture = Tests::Process_Temp_Folder().path("window_draw_gpu-plain.tga");
    GpuTest::GpuDisplay::Write_Targa(texture.string(), 4, 4, std::vector<uint32_t>(16, TEXEL));
    Image image;
    image.definition().filename = AsciiString(texture.c_str());

    Display* const savedDisplay = TheDisplay;
    GameWindowManager* const savedManager = TheWindowManager;
    TheDisplay = &gpu.Display();
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        GameWindow* root = manager.winCreate(nullptr, WIN_STATUS_ENABLED, 4, 4, 120, 88, nullptr, nullptr);
        root->setEnabledColor(0, 0xFF203040u);
        root->setEnabledBorderColor(0, 0xFFFFFFFFu);
        GameWindow* panel = manager.winCreate(root, WIN_STATUS_ENABLED, 10, 10, 60, 40, nullptr, nullptr);
        panel->setEnabledColor(0, 0xFF806020u);
        panel->setEnabledBorderColor(0, 0xFF00FF00u);
        GameWindow* disabled = manager.winCreate(panel, 0, 5, 5, 20, 10, nullptr, nullptr);
        disabled->setEnabledColor(0, 0xFFFF0000u);
        disabled->setDisabledColor(0, 0xFF404040u);
        GameWindow* picture =
            manager.winCreate(root, WIN_STATUS_ENABLED | WIN_STATUS_IMAGE, 80, 10, 32, 32, nullptr, nullptr);
        picture->setEnabledImage(0, &image);
        picture->getInstanceData()->m_imageOffset = ICoord2D{2, 3};
        GameWindow* seeThru =
            manager.winCreate(root, WIN_STATUS_ENABLED | WIN_STATUS_SEE_THRU, 10, 56, 60, 28, nullptr, nullptr);
        seeThru->setEnabledColor(0, 0xFFFFFF00u);
        GameWindow* inside = manager.winCreate(seeThru, WIN_STATUS_ENABLED, 5, 5, 20, 10, nullptr, nullptr);
        inside->setEnabledColor(0, 0xFF0000FFu);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("WindowDrawGpu.Tree", actual, WIDTH, HEIGHT);

        GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
        Outlined(expected, 4, 4, 120, 88, 0xFFFFFFFFu, 0xFF203040u);
        Outlined(expected, 14, 14, 60, 40, 0xFF00FF00u, 0xFF806020u);
        expected.Fill(20, 20, 38, 28, 0xFF404040u); // disabled look, fill only
        expected.Fill(86, 17, 118, 49, TEXEL);      // the image at (84, 14) + (2, 3)
        expected.Fill(20, 66, 38, 74, 0xFF0000FFu); // the see-through window's child; the window itself not
        EXPECT_EQ(gpu.Compare(actual, expected, "WindowDrawGpu.Tree"), 0);
        manager.destroyAllWindows();
        TheWindowManager = savedManager;
    }
    TheDisplay = savedDisplay;
}

} // namespace window_draw_gpu_test
