// The gadgets' plain device drawing on Mesa's CPU Vulkan renderer at 256 × 192: a push button, a
// check box, a radio button, a horizontal slider with its thumb, a progress bar at 40 % and a tab
// control, none with text. The read-back equals the picture composed on the CPU; only the pixels a
// one-pixel line may fall on either side of are left open. Saved as GadgetDrawGpu.Plain.png.
// A second panel draws image-form gadgets with their default looks over the sample gadget art (a
// push button, a check box and a progress bar strip with its slots) and is probed at five computed
// points (±2 levels); saved as GadgetDrawGpu.Images.png. The program runs under the validation
// layer (GpuValidation.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuValidation.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace gadget_draw_gpu_test {

constexpr int WIDTH = 256;
constexpr int HEIGHT = 192;

// The colour box of a look entry: the outline over (x, y, w, h) and the fill inset by one.
void ColourBox(GpuTest::ExpectedPicture& picture, int x, int y, int w, int h, uint32_t border, uint32_t fill)
{
    picture.Fill(x + 1, y + 1, x + w - 1, y + h - 1, fill);
    picture.Fill(x, y, x + w, y + 1, border);
    picture.Fill(x, y + h - 1, x + w, y + h, border);
    picture.Fill(x, y, x + 1, y + h, border);
    picture.Fill(x + w - 1, y, x + w, y + h, border);
}

void IgnoreColumns(GpuTest::ExpectedPicture& picture, int x1, int x2, int y1, int y2)
{
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            picture.Ignore(x, y);
}

void SetLook(GameWindow* window, int32_t entry, uint32_t fill, uint32_t border)
{
    window->setEnabledColor(entry, fill);
    window->setEnabledBorderColor(entry, border);
}

TEST(GadgetDrawGpu, APanelOfPlainGadgetsMatchesItsComposedPicture)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    Display* const savedDisplay = TheDisplay;
    GameWindowManager* const savedManager = TheWindowManager;
    TheDisplay = &gpu.Display();
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        const auto instance = [](uint32_t style) {
            WinInstanceData data;
            data.m_style = style;
            return data;
        };
        WinInstanceData button = instance(GWS_PUSH_BUTTON);
        GameWindow* push = manager.createPushButton(nullptr, WIN_STATUS_ENABLED, 8, 8, 60, 24, &button, nullptr, false);
        SetLook(push, 0, 0xFF802020u, 0xFFFF8080u);

        WinInstanceData checkData = instance(GWS_CHECK_BOX);
        GameWindow* check =
            manager.createCheckBox(nullptr, WIN_STATUS_ENABLED, 80, 8, 64, 24, &checkData, nullptr, false);
        SetLook(check, 0, 0xFF204080u, 0xFF8080FFu);
        SetLook(check, 1, WIN_COLOR_UNDEFINED, 0xFFFFFF00u);

        WinInstanceData radioData = instance(GWS_RADIO_BUTTON);
        GameWindow* radio =
            manager.createRadioButton(nullptr, WIN_STATUS_ENABLED, 152, 8, 90, 24, &radioData, nullptr, nullptr, false);
        SetLook(radio, 0, 0xFF206020u, 0xFF80FF80u);
        SetLook(radio, 1, 0xFF600000u, 0xFF000000u);

        WinInstanceData sliderData = instance(GWS_HORZ_SLIDER);
        const SliderData range{0, 100, 0.0f, 0};
        GameWindow* slider =
            manager.createSlider(nullptr, WIN_STATUS_ENABLED, 8, 48, 120, 30, &sliderData, &range, nullptr, false);
        SetLook(slider, 0, 0xFF404040u, 0xFFC0C0C0u);
        GameWindow* thumb = slider->getFirstChild();
        ASSERT_NE(thumb, nullptr);
        SetLook(thumb, 0, 0xFFFFFF00u, 0xFFFFFFFFu);

        WinInstanceData barData = instance(GWS_PROGRESS_BAR);
        GameWindow* bar =
            manager.createProgressBar(nullptr, WIN_STATUS_ENABLED, 8, 96, 200, 20, &barData, nullptr, false);
        SetLook(bar, 0, 0xFF303030u, 0xFF909090u);
        SetLook(bar, 4, 0xFF0060C0u, 0xFF00C0FFu);
        progressBarSetPercent(bar, 40);

        WinInstanceData tabData = instance(GWS_TAB_CONTROL);
        TabControlData tabRecord;
        tabRecord.tabCount = 3;
        tabRecord.tabWidth = 30;
        tabRecord.tabHeight = 12;
        tabRecord.tabOrientation = TAB_ORIENTATION_START;
        GameWindow* tabs = manager.createTabControl(nullptr, WIN_STATUS_ENABLED, 8, 128, 200, 56, &tabData, &tabRecord,
                                                    nullptr, false);
        SetLook(tabs, 0, 0xFF102030u, 0xFF5080A0u);
        SetLook(tabs, 2, 0xFF800080u, 0xFFFF00FFu);
        SetLook(tabs, 3, 0xFF008080u, 0xFF00FFFFu);
        tabs->setHiliteColor(1, 0xFF00A000u);
        tabs->setHiliteBorderColor(1, 0xFF00FF00u);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("GadgetDrawGpu.Plain", actual, WIDTH, HEIGHT);

        GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
        ColourBox(expected, 8, 8, 60, 24, 0xFFFF8080u, 0xFF802020u);
        // Check box: the square of side 24 / 3 at (80 + 64 / 16, 8 + 8), outline only (no colour: no cross).
        ColourBox(expected, 80, 8, 64, 24, 0xFF8080FFu, 0xFF204080u);
        ColourBox(expected, 84, 16, 8, 8, 0xFFFFFF00u, 0xFF204080u);
        // Radio button: the lamps at both ends, the dividing lines at x + h and x + w - h.
        ColourBox(expected, 152, 8, 90, 24, 0xFF80FF80u, 0xFF206020u);
        expected.Fill(153, 9, 175, 31, 0xFF600000u);
        expected.Fill(218, 9, 241, 31, 0xFF600000u);
        IgnoreColumns(expected, 175, 177, 7, 33);
        IgnoreColumns(expected, 217, 219, 7, 33);
        // Slider and its thumb (13 x 16 at (0, 10), value 0).
        ColourBox(expected, 8, 48, 120, 30, 0xFFC0C0C0u, 0xFF404040u);
        ColourBox(expected, 8, 58, 13, 16, 0xFFFFFFFFu, 0xFFFFFF00u);
        // Progress bar: 40 % of 200 is 80 pixels; the light lines along the bar's top and left.
        ColourBox(expected, 8, 96, 200, 20, 0xFF909090u, 0xFF303030u);
        ColourBox(expected, 8, 96, 80, 20, 0xFF00C0FFu, 0xFF0060C0u);
        IgnoreColumns(expected, 9, 87, 96, 99);
        IgnoreColumns(expected, 8, 11, 97, 115);
        // Tab control: the window, then tab 0 shown (hilite entry 1), tabs 1 and 2 (enabled entries 2, 3).
        ColourBox(expected, 8, 128, 200, 56, 0xFF5080A0u, 0xFF102030u);
        ColourBox(expected, 8, 128, 30, 12, 0xFF00FF00u, 0xFF00A000u);
        ColourBox(expected, 38, 128, 30, 12, 0xFFFF00FFu, 0xFF800080u);
        ColourBox(expected, 68, 128, 30, 12, 0xFF00FFFFu, 0xFF008080u);
        EXPECT_EQ(gpu.Compare(actual, expected, "GadgetDrawGpu.Plain"), 0);
        manager.destroyAllWindows();
        TheWindowManager = savedManager;
    }
    TheDisplay = savedDisplay;
}

// The colour of the read-back at (x, y) as 0xAARRGGBB.
uint32_t PixelAt(const std::vector<uint8_t>& bgra, int x, int y)
{
    const uint8_t* p = &bgra[(size_t(y) * WIDTH + x) * 4];
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

std::string Source_Path(const std::string& relative)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/" + relative;
}

TEST(GadgetDrawGpu, APanelOfImageGadgetsShowsTheSampleArtWhereComputed)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    // The sample gadget looks; the renderer's texture lookup here reads a Targa file by its path.
    ImageCollection images;
    ImageCollection* const savedImages = TheMappedImageCollection;
    TheMappedImageCollection = &images;
    ASSERT_EQ(Tests::loadDefinitions(Tests::readFileText(
                  Source_Path("SampleData/Data/INI/MappedImages/TextureSize_512/SampleGadgets.ini"))),
              "");
    const std::string texture = Source_Path("SampleData/Art/Textures/SampleGadgets.tga");
    struct Piece {
        const char* name;
        int left, top; // texels
    };
    const Piece pieces[] = {{"PushButtonEnabled", 0, 0},
                            {"CheckBoxEnabledBoxUnselected", 16, 0},
                            {"ProgressBarEnabledLeftEnd", 0, 16},
                            {"ProgressBarEnabledRightEnd", 8, 16},
                            {"ProgressBarEnabledRepeatingCenter", 16, 16},
                            {"ProgressBarEnabledBarRightEnd", 24, 16},
                            {"ProgressBarEnabledBarRepeatingCenter", 32, 16}};
    for (const Piece& piece : pieces) {
        Image* image = images.findImageByName(AsciiString(piece.name));
        ASSERT_NE(image, nullptr) << piece.name;
        image->definition().filename = AsciiString(texture.c_str());
    }
    // The texture's texels as scripts/write-sample-art.sh has the art writer make them, top row first.
    const std::vector<ArtWriter::Rgba> texels = ArtWriter::Fill_Pixels(
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0x40, 0x20, 0xFF}, ArtWriter::Rgba{0x20, 0xC0, 0xA0, 0xFF}), 64,
        64);
    // The texel a pixel of a piece stretched over (x1, y1)..(x2, y2) shows.
    const auto shown = [&](const char* name, int x1, int y1, int x2, int y2, int px, int py) {
        const Piece* piece = nullptr;
        for (const Piece& p : pieces)
            if (std::string(p.name) == name)
                piece = &p;
        const ICoord2D size = images.findImageByName(AsciiString(name))->getImageSize();
        const int u = piece->left + int((px + 0.5f - x1) * float(size.x) / float(x2 - x1));
        const int v = piece->top + int((py + 0.5f - y1) * float(size.y) / float(y2 - y1));
        const ArtWriter::Rgba& c = texels[size_t(v) * 64 + size_t(u)];
        return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    };

    Display* const savedDisplay = TheDisplay;
    GameWindowManager* const savedManager = TheWindowManager;
    TheDisplay = &gpu.Display();
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        // The default looks name the sample pieces.
        const uint32_t status = WIN_STATUS_ENABLED | WIN_STATUS_IMAGE;
        WinInstanceData buttonData;
        buttonData.m_style = GWS_PUSH_BUTTON;
        manager.createPushButton(nullptr, status, 8, 8, 60, 24, &buttonData, nullptr, true);
        WinInstanceData checkData;
        checkData.m_style = GWS_CHECK_BOX;
        manager.createCheckBox(nullptr, status, 80, 8, 64, 24, &checkData, nullptr, true);
        WinInstanceData barData;
        barData.m_style = GWS_PROGRESS_BAR;
        GameWindow* bar = manager.createProgressBar(nullptr, status, 8, 48, 200, 30, &barData, nullptr, true);
        progressBarSetPercent(bar, 40);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("GadgetDrawGpu.Images", actual, WIDTH, HEIGHT);

        // 180 pixels of slots from x 18, 20 high from y 53: 22 slots of 8, the first 180 * 40 / 100 / 8 = 9 lit.
        struct Probe {
            int x, y;
            uint32_t expected;
            const char* what;
        };
        const Probe probes[] = {
            {38, 20, shown("PushButtonEnabled", 8, 8, 68, 32, 38, 20), "the button's image"},
            {89, 20, shown("CheckBoxEnabledBoxUnselected", 80, 11, 98, 29, 89, 20), "the check square"},
            {12, 63, shown("ProgressBarEnabledLeftEnd", 8, 48, 16, 78, 12, 63), "the bar's left end"},
            {22, 63, shown("ProgressBarEnabledBarRepeatingCenter", 18, 53, 26, 73, 22, 63), "lit slot 0"},
            {94, 63, shown("ProgressBarEnabledBarRightEnd", 90, 53, 98, 73, 94, 63), "slot 9, the first dark one"},
        };
        for (const Probe& probe : probes)
            EXPECT_TRUE(Near(PixelAt(actual, probe.x, probe.y), probe.expected))
                << probe.what << " at " << probe.x << "," << probe.y << ": " << std::hex
                << PixelAt(actual, probe.x, probe.y) << " expected " << probe.expected;
        manager.destroyAllWindows();
        TheWindowManager = savedManager;
    }
    TheDisplay = savedDisplay;
    TheMappedImageCollection = savedImages;
}

} // namespace gadget_draw_gpu_test
