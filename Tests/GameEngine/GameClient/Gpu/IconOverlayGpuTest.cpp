// The overlay over a unit on Mesa's CPU Vulkan renderer at 128 × 96: a selected, damaged unit at half
// health draws its health bar (a 50-pixel outline and a yellow fill of 24 pixels) and its veteran
// badge, the sample data's 8 × 8 mapped image "SCVeter1" over the sample icon texture (a colour ramp,
// so the badge's texels differ along its diagonal). The read-back frame is saved as a PNG and its path
// printed. The program runs under the validation layer (GpuValidation.h).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuValidation.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

constexpr int OVERLAY_WIDTH = 128;
constexpr int OVERLAY_HEIGHT = 96;

std::string Source_Path(const std::string& relative)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/" + relative;
}

TEST(IconOverlayGpu, AHalfHealthBarAndAVeteranBadgeShowTheirPixels)
{
    GpuTest::GpuDisplay gpu(OVERLAY_WIDTH, OVERLAY_HEIGHT);
    ASSERT_EQ(gpu.Start(), "");

    // The sample badge; the renderer's texture lookup here reads a Targa file by its path.
    ImageCollection images;
    ASSERT_EQ(Tests::loadDefinitions(
                  Tests::readFileText(Source_Path("SampleData/Data/INI/MappedImages/TextureSize_512/SampleIcons.ini"))),
              "");
    Image* badge = images.findImageByName("SCVeter1");
    ASSERT_NE(badge, nullptr);
    ASSERT_EQ(badge->getImageSize(), (ICoord2D{8, 8}));
    badge->definition().filename = AsciiString(Source_Path("SampleData/Art/Textures/SampleIcons.tga").c_str());
    // The texture's texels as scripts/write-sample-art.sh has the art writer make them, top row first.
    const std::vector<ArtWriter::Rgba> texels = ArtWriter::Fill_Pixels(
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0xC0, 0x40, 0xFF}, ArtWriter::Rgba{0x20, 0x40, 0xE0, 0xFF}), 64,
        64);
    const auto texel = [&](int x, int y) {
        const ArtWriter::Rgba& c = texels[size_t(y) * 64 + size_t(x)];
        return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    };

    GlobalData data;
    data.showObjectHealth = true;
    HeadlessView view;
    view.init(); // icon zoom 1.3, one pixel per world unit
    view.setWidth(OVERLAY_WIDTH);
    view.setHeight(OVERLAY_HEIGHT);
    ImageCollection* const savedImages = TheMappedImageCollection;
    GlobalData* const savedData = TheWritableGlobalData;
    View* const savedView = TheTacticalView;
    Display* const savedDisplay = TheDisplay;
    TheMappedImageCollection = &images;
    TheWritableGlobalData = &data;
    TheTacticalView = &view;
    TheDisplay = &gpu.Display();
    Drawable::releaseClassStatics();
    Drawable::loadIconImages();

    // A unit anchored at (64, 40) with a 65-unit health box: the bar spans x 41 to 90, y 38 to 40.
    auto unit = std::unique_ptr<Drawable>(new Drawable(nullptr));
    DrawableIconState state;
    state.hasObject = true;
    state.position = Coord3D{64.0f, 40.0f, 0.0f};
    state.healthBoxPosition = Coord3D{64.0f, 40.0f, 30.0f};
    state.hasHealthBox = true;
    state.healthBoxHeight = 3.0f;
    state.healthBoxWidth = 65.0f;
    state.hasBody = true;
    state.health = 50.0f;
    state.maxHealth = 100.0f;
    state.hasExperience = true;
    state.veterancyLevel = 1;
    unit->restoreIconState(state);
    unit->onSelected();
    unit->setModelConditionBit(ModelConditionFlags::bitOf("DAMAGED"));

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { unit->paintIconsAndBars(); });
    Tests::Save_Shot("IconOverlayGpu.Bars", actual, OVERLAY_WIDTH, OVERLAY_HEIGHT);

    TheMappedImageCollection = savedImages;
    TheWritableGlobalData = savedData;
    TheTacticalView = savedView;
    TheDisplay = savedDisplay;
    Drawable::releaseClassStatics();
    ASSERT_EQ(actual.size(), size_t(OVERLAY_WIDTH) * OVERLAY_HEIGHT * 4);

    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &actual[(size_t(y) * OVERLAY_WIDTH + x) * 4];
        return std::array<int, 3>{p[2], p[1], p[0]}; // red, green, blue
    };
    const auto near = [](const std::array<int, 3>& got, uint32_t argb) {
        const int want[3] = {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - want[c]) > 2)
                return false;
        return true;
    };

    // The fill: yellow from x 42 to the computed end, 42 + int(48 × 0.5) - 1 = 65, on row 39.
    int lastYellow = -1;
    for (int x = 42; x < 90; ++x)
        if (near(pixel(x, 39), 0xFFFFFF00u))
            lastYellow = x;
    EXPECT_NEAR(lastYellow, 65, 1);
    for (int x = 43; x < 64; ++x)
        EXPECT_TRUE(near(pixel(x, 39), 0xFFFFFF00u)) << "fill at x " << x;
    for (int x = 68; x < 89; ++x)
        EXPECT_TRUE(near(pixel(x, 39), 0xFF000000u)) << "empty part at x " << x;
    // The outline in half the colour.
    for (int x : {45, 60, 85}) {
        EXPECT_TRUE(near(pixel(x, 38), 0xFF7F7F00u)) << "top at x " << x;
        EXPECT_TRUE(near(pixel(x, 40), 0xFF7F7F00u)) << "bottom at x " << x;
    }
    // The badge right of the bar: x = int(1.3 / 1.3 × 65 × 0.5 + 64) + 1 = 97, y = 40 + 1.
    for (int ty : {0, 3, 7})
        for (int tx : {0, 4, 7})
            EXPECT_TRUE(near(pixel(97 + tx, 41 + ty), texel(tx, ty))) << "badge texel " << tx << ", " << ty;
    EXPECT_TRUE(near(pixel(96, 44), 0xFF000000u));
    EXPECT_TRUE(near(pixel(105, 44), 0xFF000000u));
}

} // namespace
