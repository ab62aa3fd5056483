// The sample command bar ("ControlBar.wnd" and the sample blue scheme from SampleData) on Mesa's
// CPU Vulkan renderer at 256 × 192 (the layout's 800 × 600 scaled by 0.32): the scheme's
// background strip and foreground trim, the command window's grid and the power bar at production
// 100 and consumption 40, each probed against the colour computed from the sample gadget texture
// (±4 levels: the ramp is sampled between texels). Saved as BarDrawGpu.Scheme.png. The program runs
// under the validation layer (GpuValidation.h).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DHudDraw.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuLayoutScene.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace bar_draw_gpu_test {

constexpr int WIDTH = 256;
constexpr int HEIGHT = 192;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

Rect Screen_Rect(const GameWindow* window)
{
    Rect r;
    window->getScreenPosition(&r.x, &r.y);
    window->getSize(&r.w, &r.h);
    return r;
}

TEST(BarDrawGpu, Scheme)
{
    GpuTest::LayoutScene scene({"Window/ControlBar.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(scene.start(), "");
    GpuTest::GpuDisplay& gpu = scene.gpu;
    NameKeyGenerator& keys = scene.keys;
    {
        ImageCollection images;
        TheMappedImageCollection = &images;
        resetHudDrawImages();
        Tests::PlayerWorld players;
        ControlBarSchemeManager schemes;
        // The bar's images over the sample gadget texture (read by its path), and the sample schemes.
        ASSERT_EQ(Tests::loadDefinitions(Tests::readFileText(
                      GpuTest::Source_Path("SampleData/Data/INI/MappedImages/TextureSize_512/SampleBar.ini"))),
                  "");
        const std::string texture = GpuTest::Source_Path("SampleData/Art/Textures/SampleGadgets.tga");
        for (const char* name :
             {"SampleBarBack", "SampleBarTrim", "PowerPointG", "PowerPointY", "PowerPointR", "PowerBarSlider"}) {
            Image* image = images.findImageByName(AsciiString(name));
            ASSERT_NE(image, nullptr) << name;
            image->definition().filename = AsciiString(texture.c_str());
        }
        ASSERT_EQ(Tests::loadDefinitions(
                      Tests::readFileText(GpuTest::Source_Path("SampleData/Data/INI/ControlBarScheme.ini"))),
                  "");
        const std::vector<ArtWriter::Rgba> texels = ArtWriter::Fill_Pixels(
            ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0x40, 0x20, 0xFF}, ArtWriter::Rgba{0x20, 0xC0, 0xA0, 0xFF}), 64,
            64);
        // The texel the pixel (px, py) of the image stretched over r shows.
        const auto shown = [&](const char* name, const Rect& r, int px, int py) {
            const Image* image = images.findImageByName(AsciiString(name));
            const ICoord2D size = image->getImageSize();
            const int left = int(image->getUV().lo.x * 64.0f + 0.5f);
            const int top = int(image->getUV().lo.y * 64.0f + 0.5f);
            const int u = left + int((px + 0.5f - r.x) * float(size.x) / float(r.w));
            const int v = top + int((py + 0.5f - r.y) * float(size.y) / float(r.h));
            const ArtWriter::Rgba& c = texels[size_t(v) * 64 + size_t(u)];
            return Tests::ShotColour{c.r, c.g, c.b};
        };

        GamePlayer& local = *players.players.playerAt(0);
        local.getEnergy().adjustProduction(100);
        local.getEnergy().adjustConsumption(40);

        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        ASSERT_NE(manager.loadLayout(AsciiString("ControlBar.wnd")), nullptr);
        auto bar = std::make_unique<ControlBar>();
        TheControlBar = bar.get();
        bar->init();
        const auto window = [&](const char* name) {
            return manager.getWindowById(nullptr,
                                         int32_t(keys.nameToKey((std::string("ControlBar.wnd:") + name).c_str())));
        };
        // The draw callbacks the layout names (this program has no device lexicon).
        const std::pair<const char*, WindowDrawCallback> draws[] = {{"BarBackground", Y3DCommandBarBackgroundDraw},
                                                                    {"BarForeground", Y3DCommandBarForegroundDraw},
                                                                    {"CommandWindow", Y3DCommandBarGridDraw},
                                                                    {"PowerWindow", Y3DPowerDraw}};
        for (const auto& [name, draw] : draws) {
            GameWindow* found = window(name);
            ASSERT_NE(found, nullptr) << name;
            found->setDrawFunction(draw);
            found->hide(false);
        }
        // The grid alone: no command buttons over it.
        for (GameWindow* child = window("CommandWindow")->getFirstChild(); child != nullptr; child = child->getNext())
            child->hide(true);
        schemes.chooseForSide(AsciiString("SampleBlue"));
        ASSERT_NE(schemes.currentScheme(), nullptr);
        ASSERT_STREQ(schemes.currentScheme()->name.str(), "SampleBlueScheme");

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("BarDrawGpu.Scheme", actual, WIDTH, HEIGHT);
        const auto read = [&](int x, int y) { return Tests::Shot_Pixel(actual, WIDTH, HEIGHT, x, y); };

        // Layer 4 (background) over (0, 462)-(800, 600) and layer 1 (foreground) over (0, 462)-(800, 466),
        // at 0.32 with no offset.
        const Rect strip{0, 147, 256, 45};
        const Rect trim{0, 147, 256, 2};
        EXPECT_TRUE(Tests::Shot_Near(read(40, 185), shown("SampleBarBack", strip, 40, 185), 4, "background"));
        EXPECT_TRUE(Tests::Shot_Near(read(120, 147), shown("SampleBarTrim", trim, 120, 147), 4, "foreground"));

        // The grid: a line a third down the command window in the scheme's border colour.
        const Rect grid = Screen_Rect(window("CommandWindow"));
        const int lineY = grid.y + int(float(grid.h) * 0.33f);
        bool lineFound = false;
        for (int y = lineY - 1; y <= lineY + 1; ++y)
            lineFound =
                lineFound || Tests::Shot_Near(read(grid.x + grid.w / 2, y), Tests::ShotColour{240, 220, 80}, 4, "grid");
        EXPECT_TRUE(lineFound) << "no grid line near " << grid.x + grid.w / 2 << "," << lineY;

        // The power bar on the scheme's rectangle (484, 470)-(632, 484): green segments (production 100
        // leaves more than the yellow range over 40) and the slider at log7(40) of 7^3 across.
        const Rect power = Screen_Rect(window("PowerWindow"));
        ASSERT_EQ(power.x, 154);
        ASSERT_EQ(power.w, 47);
        const ICoord2D segment = images.findImageByName("PowerPointG")->getImageSize();
        const int px = power.x + segment.x / 2;
        const int py = power.y + power.h / 2;
        EXPECT_TRUE(Tests::Shot_Near(read(px, py),
                                     shown("PowerPointG", Rect{power.x, power.y, segment.x, power.h}, px, py), 4,
                                     "power segment"));
        const ICoord2D slider = images.findImageByName("PowerBarSlider")->getImageSize();
        const int at = int(std::log10(40.0f) / std::log10(7.0f) * (float(power.w) / 3.0f));
        const Rect sliderRect{power.x + at - slider.x / 2, power.y + power.h - slider.y, slider.x, slider.y};
        const int sx = sliderRect.x + slider.x / 2;
        const int sy = sliderRect.y + 2;
        EXPECT_TRUE(Tests::Shot_Near(read(sx, sy), shown("PowerBarSlider", sliderRect, sx, sy), 4, "power slider"));

        TheControlBar = scene.saved.bar;
        bar.reset();
        manager.destroyAllWindows();
        TheWindowManager = scene.saved.manager;
        resetHudDrawImages();
    }
}

} // namespace bar_draw_gpu_test
