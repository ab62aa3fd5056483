// The gadgets' plain device drawing on Mesa's CPU Vulkan renderer at 256 × 192: a push button, a
// check box, a radio button, a horizontal slider with its thumb, a progress bar at 40 % and a tab
// control, none with text. The read-back equals the picture composed on the CPU; only the pixels a
// one-pixel line may fall on either side of are left open. Saved as GadgetDrawGpu.Plain.png.
// A second panel draws image-form gadgets (a push button, a check box and a progress bar strip with
// its slots) over one-colour textures and is probed at five computed points; saved as
// GadgetDrawGpu.Images.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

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
    for (int x = x1; x < x2; ++x) picture.Ignore(x, y);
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
    GameWindow* check = manager.createCheckBox(nullptr, WIN_STATUS_ENABLED, 80, 8, 64, 24, &checkData, nullptr, false);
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
    GameWindow* bar = manager.createProgressBar(nullptr, WIN_STATUS_ENABLED, 8, 96, 200, 20, &barData, nullptr, false);
    SetLook(bar, 0, 0xFF303030u, 0xFF909090u);
    SetLook(bar, 4, 0xFF0060C0u, 0xFF00C0FFu);
    progressBarSetPercent(bar, 40);

    WinInstanceData tabData = instance(GWS_TAB_CONTROL);
    TabControlData tabRecord;
    tabRecord.tabCount = 3;
    tabRecord.tabWidth = 30;
    tabRecord.tabHeight = 12;
    tabRecord.tabOrientation = TAB_ORIENTATION_START;
    GameWindow* tabs =
        manager.createTabControl(nullptr, WIN_STATUS_ENABLED, 8, 128, 200, 56, &tabData, &tabRecord, nullptr, false);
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
    if (d < -2 || d > 2) return false;
  }
  return true;
}

TEST(GadgetDrawGpu, APanelOfImageGadgetsShowsTheirPiecesWhereComputed)
{
  GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
  ASSERT_EQ(gpu.Start(), "");
  // One-colour 8 x 8 pictures, each its own texture.
  const std::map<std::string, uint32_t> colours = {
      {"Button", 0xFFC04020u}, {"Box", 0xFF20C040u}, {"BarLeft", 0xFF4020C0u}, {"BarRight", 0xFFC0C020u},
      {"BarCentre", 0xFF20A0A0u}, {"SlotLit", 0xFFF0F0F0u}, {"SlotDark", 0xFF101010u}};
  std::map<std::string, std::unique_ptr<Image>> images;
  for (const auto& [name, colour] : colours) {
    const std::filesystem::path file = Tests::Process_Temp_Folder().path("gadget_draw_gpu-" + name + ".tga");
    GpuTest::GpuDisplay::Write_Targa(file.string(), 4, 4, std::vector<uint32_t>(16, colour));
    auto image = std::make_unique<Image>();
    image->definition().filename = AsciiString(file.c_str());
    image->definition().imageSize = ICoord2D{8, 8};
    images[name] = std::move(image);
  }
  Display* const savedDisplay = TheDisplay;
  GameWindowManager* const savedManager = TheWindowManager;
  TheDisplay = &gpu.Display();
  {
    Y3DGameWindowManager manager;
    TheWindowManager = &manager;
    const uint32_t status = WIN_STATUS_ENABLED | WIN_STATUS_IMAGE;
    WinInstanceData buttonData;
    buttonData.m_style = GWS_PUSH_BUTTON;
    GameWindow* push = manager.createPushButton(nullptr, status, 8, 8, 60, 24, &buttonData, nullptr, false);
    push->setEnabledImage(0, images["Button"].get());

    WinInstanceData checkData;
    checkData.m_style = GWS_CHECK_BOX;
    GameWindow* check = manager.createCheckBox(nullptr, status, 80, 8, 64, 24, &checkData, nullptr, false);
    check->setEnabledImage(1, images["Box"].get());

    WinInstanceData barData;
    barData.m_style = GWS_PROGRESS_BAR;
    GameWindow* bar = manager.createProgressBar(nullptr, status, 8, 48, 200, 30, &barData, nullptr, false);
    bar->setEnabledImage(0, images["BarLeft"].get());
    bar->setEnabledImage(1, images["BarRight"].get());
    bar->setEnabledImage(2, images["BarCentre"].get());
    bar->setEnabledImage(5, images["SlotDark"].get());
    bar->setEnabledImage(6, images["SlotLit"].get());
    progressBarSetPercent(bar, 40);

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    Tests::Save_Shot("GadgetDrawGpu.Images", actual, WIDTH, HEIGHT);

    // 180 pixels of slots from x 18: 22 slots of 8, the first 180 * 40 / 100 / 8 = 9 lit.
    struct Probe {
      int x, y;
      const char* image;
    };
    const Probe probes[] = {
        {38, 20, "Button"},    // the button's one image over its rectangle
        {85, 20, "Box"},       // the check box's image over (80, 11)..(98, 29)
        {12, 50, "BarLeft"},   // the strip's left end, 8 wide from x 8
        {22, 63, "SlotLit"},   // slot 0, from y 48 + 5, 20 high
        {18 + 9 * 8 + 4, 63, "SlotDark"}, // slot 9, the first one not lit
    };
    for (const Probe& probe : probes)
      EXPECT_TRUE(Near(PixelAt(actual, probe.x, probe.y), colours.at(probe.image)))
          << probe.image << " at " << probe.x << "," << probe.y << ": " << std::hex << PixelAt(actual, probe.x, probe.y);
    manager.destroyAllWindows();
    TheWindowManager = savedManager;
  }
  TheDisplay = savedDisplay;
}

} // namespace gadget_draw_gpu_test
