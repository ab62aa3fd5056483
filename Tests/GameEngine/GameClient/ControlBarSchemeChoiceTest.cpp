// The command bar's scheme in use: which scheme a side gets, its fit onto the display, its sliding
// parts and how its rectangles place the bar's windows.

#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

// Each test loads schemes from text, sets the display size and calls chooseForSide(), which picks
// the scheme, works out its fit and places the windows. The results are then read from the
// manager, the windows or the recorded draws.
class ControlBarSchemeChoiceTest : public ::testing::Test {
protected:
    ControlBarSchemeChoiceTest()
    {
        // The schemes below name this 8 by 8 image, so it is defined before they are. The members
        // are already built when this body runs, so the collection is there to receive it.
        EXPECT_EQ(loadDefinitions("MappedImage Piece\n  Coords = Left:0 Top:0 Right:8 Bottom:8\nEnd\n"), "");
    }

    // Call it before chooseForSide(): the fit is worked out when a scheme is chosen.
    void resize(uint32_t width, uint32_t height)
    {
        world.display.setWidth(width);
        world.display.setHeight(height);
    }
    const char* chosenName() const
    {
        // The placeholder keeps a failed choice readable in the test output and avoids reading a
        // name through a null scheme.
        return schemes.currentScheme() != nullptr ? schemes.currentScheme()->name.str() : "(none)";
    }

    Tests::WindowTestWorld world;
    ImageCollection images;
    ControlBarSchemeManager schemes;
};

TEST_F(ControlBarSchemeChoiceTest, WidestSchemeOfTheSideWinsAndNoSideIsObserver)
{
    ASSERT_EQ(loadDefinitions("ControlBarScheme Default\nEnd\n"
                              "ControlBarScheme BlueSmall\n  ScreenCreationRes = X:800 Y:600\n  Side = Blue\nEnd\n"
                              "ControlBarScheme BlueLarge\n  ScreenCreationRes = X:1024 Y:768\n  Side = Blue\nEnd\n"
                              "ControlBarScheme BlueAgain\n  ScreenCreationRes = X:1024 Y:768\n  Side = Blue\nEnd\n"
                              "ControlBarScheme Watch\n  ScreenCreationRes = X:800 Y:600\n  Side = Observer\nEnd\n"),
              "");
    // The display size has no say in the choice: even at 640 by 480 the 1024-wide scheme beats the
    // 800-wide one. BlueAgain is just as wide but comes later, so the first of equals stays. The
    // lower-case "blue" shows that the side is matched without regard to case.
    for (const auto& [width, height] : {std::pair{640u, 480u}, {800u, 600u}, {1600u, 1200u}}) {
        resize(width, height);
        schemes.chooseForSide("blue");
        EXPECT_STREQ(chosenName(), "BlueLarge") << width;
    }
    schemes.chooseForSide("");
    EXPECT_STREQ(chosenName(), "Watch");

    // No scheme of the side: "Default", and the fit stays that of the scheme chosen before.
    resize(1600, 900);
    schemes.chooseForSide("Blue");
    const float scale = schemes.scaleX();
    schemes.chooseForSide("Green");
    EXPECT_STREQ(chosenName(), "Default");
    EXPECT_FLOAT_EQ(schemes.scaleX(), scale);
}

TEST_F(ControlBarSchemeChoiceTest, SlideRightMovesOnThreeUpdatesAndIsBackAtTheFourth)
{
    // 100 ms is 3 logic frames.
    ASSERT_EQ(
        loadDefinitions("ControlBarScheme Slide\n  Side = Blue\n"
                        "  AnimatingPart\n    Name = Strip\n    Animation = SLIDE_RIGHT\n    Duration = 100\n"
                        "    FinalPos = X:40 Y:0\n    ImagePart\n      Position = X:10 Y:5\n      Size = X:8 Y:8\n"
                        "      ImageName = Piece\n      Layer = 1\n    End\n  End\nEnd\n"),
        "");
    schemes.chooseForSide("Blue");
    // A reference into the scheme itself, because update() moves the part in place; a copy would
    // keep the starting position.
    const ControlBarSchemeImage& part = *schemes.currentScheme()->layers[1][0];
    std::vector<int32_t> xs;
    for (int i = 0; i < 5; ++i) {
        schemes.update();
        xs.push_back(part.position.x);
    }
    // The part starts at 10 and has 30 to go in 3 frames, so each update adds 10 and the third
    // reaches 40. The fourth puts it back to 10 without a step, and the fifth begins the next
    // round at 20.
    EXPECT_EQ(xs, (std::vector<int32_t>{20, 30, 40, 10, 20}));
    EXPECT_EQ(part.position.y, 5);
}

TEST_F(ControlBarSchemeChoiceTest, WideDisplayScalesByHeightCentresAndPlacesTheButtons)
{
    resize(1600, 900);
    GameWindow* options = world.window(nullptr, 0, 0, 1, 1);
    // The scheme finds its options button by this id, so it is set before the choice. The window
    // starts as a single pixel at the corner, which makes a placement that did not happen obvious.
    options->getInstanceData()->m_id = static_cast<int32_t>(world.keys.nameToKey("ControlBar.wnd:ButtonOptions"));
    ASSERT_EQ(loadDefinitions("ControlBarScheme Blue\n  ScreenCreationRes = X:800 Y:600\n  Side = Blue\n"
                              "  OptionsButtonEnable = Piece\n  OptionsUL = X:10 Y:10\n  OptionsLR = X:60 Y:40\n"
                              "  ImagePart\n    Position = X:0 Y:0\n    Size = X:100 Y:20\n    ImageName = Piece\n"
                              "    Layer = 4\n  End\nEnd\n"),
              "");
    schemes.chooseForSide("Blue");
    // Height decides: 900 / 600 = 1.5, while the width alone would give 1600 / 800 = 2. The scaled
    // bar is 800 x 1.5 = 1200 wide, and half of the remaining 400 becomes the x offset of 200.
    EXPECT_FLOAT_EQ(schemes.scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(schemes.scaleY(), 1.5f);
    EXPECT_EQ(schemes.offset(), (ICoord2D{200, 0}));

    int32_t x = 0, y = 0, w = 0, h = 0;
    options->getScreenPosition(&x, &y);
    options->getSize(&w, &h);
    // The corner is 200 + 10 x 1.5 = 215 and 10 x 1.5 = 15. The size comes from the two corners of
    // the definition: (60 - 10) x 1.5 = 75 and (40 - 10) x 1.5 = 45.
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{215, 15, 75, 45}));
    EXPECT_EQ(options->getInstanceData()->m_enabledDrawData[0].image, images.findImageByName("Piece"));

    // Layer 4 is background: drawn at position x scale + offset, plus the caller's offset.
    world.display.draws.clear();
    schemes.drawForeground(ICoord2D{0, 0});
    EXPECT_TRUE(world.display.draws.empty());
    schemes.drawBackground(ICoord2D{0, 7});
    ASSERT_EQ(world.display.draws.size(), 1u);
    // Left, top, right and bottom: 200 + 0, 0 + 7, 200 + 100 x 1.5 = 350 and 7 + 20 x 1.5 = 37.
    // The caller's 7 is added after scaling and is not multiplied by 1.5.
    EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{200, 7, 350, 37}));
}

} // namespace
