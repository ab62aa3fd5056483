// The shell menus' device draw callbacks against the recording display: the map border's tiles, the
// main menu frame and its pulse under a fake engine clock, the drop-shadow button's pieces and the
// clock's text.

#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DShellMenuDraws.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using Rects = std::vector<std::vector<int32_t>>;

// Calls the menu draw callbacks directly on plain windows and compares what the recording display
// noted: operation, coordinates, colours and clipping. The draws pile up in order until a test
// clears them, so indexes and whole-list comparisons depend on the drawing order. The pulse and
// the engine clock live outside the fixture, which is why both are set up before each test and put
// back after it. Images are found by name or set on a button, and several tests leave one out to
// see what the callback does then.
class ShellDrawCallbacksTest : public Tests::ShellHarness {
protected:
    ShellDrawCallbacksTest()
    {
        setEngineClock(&clock);
        resetMainMenuPulse();
    }
    ~ShellDrawCallbacksTest() override
    {
        resetMainMenuPulse();
        // The clock member is destroyed after this body ends, so the engine must stop using it
        // here.
        setEngineClock(nullptr);
    }
    const Image* addImage(const char* name, int32_t width, int32_t height)
    {
        auto* image = new Image;
        image->setName(AsciiString(name));
        image->definition().imageSize = ICoord2D{width, height};
        return images.addImage(image);
    }
    // Without an argument it lists the draws of all images, otherwise only those of that very
    // image, matched by pointer. The order of drawing is kept, and other operations such as lines
    // are left out.
    Rects imageDraws(const Image* only = nullptr) const
    {
        Rects rects;
        for (const Tests::RecordedDraw& draw : display.draws)
            if (draw.operation == "drawImage" && (only == nullptr || draw.image == only))
                rects.push_back(draw.values);
        return rects;
    }
    void addBorderImages()
    {
        // The two edges and four corners are all 20 by 20, and the numbers expected in the border
        // tests rest on that size.
        for (const char* name : {"FrameCornerHorizontal", "FrameCornerVertical", "FrameCornerUL", "FrameCornerUR",
                                 "FrameCornerLL", "FrameCornerLR"})
            addImage(name, 20, 20);
    }

    Tests::FakeClock clock;
};

TEST_F(ShellDrawCallbacksTest, TheMapBorderTilesOfA65By47Window)
{
    addBorderImages();
    // Covers x 100 to 165 and y 100 to 147. The border lies around these edges, so some tiles
    // start 10 outside them.
    GameWindow* window = world.window(nullptr, 100, 100, 65, 47);
    // Switches clipping on beforehand, so that the last check proves the callback turned it off.
    display.setClipRegion(IRegion2D{{0, 0}, {10, 10}});
    Y3DMainMenuMapBorder(window, window->getInstanceData());
    const Rects drawn = imageDraws();
    for (const std::vector<int32_t>& tile : drawn)
        std::cout << "tile " << tile[0] << "," << tile[1] << " - " << tile[2] << "," << tile[3] << "\n";
    // Rows at y 90 and 137: 20-wide tiles at 110 and 130 (130 <= 165 - 30), none of 10 (155 - 150 = 5),
    // then 150 + 6 (5 rounded up to even) = 156: a 10-wide tile ending there. Columns at x 90 and
    // 155: a 20-high tile at 110, then 130 + 8 = 138: a 10-high one ending there. The four corners.
    const Rects expected{{110, 90, 130, 110}, {110, 137, 130, 157}, {130, 90, 150, 110}, {130, 137, 150, 157},
                         {146, 90, 156, 110}, {146, 137, 156, 157}, {90, 110, 110, 130}, {155, 110, 175, 130},
                         {90, 128, 110, 138}, {155, 128, 175, 138}, {90, 90, 110, 110},  {155, 90, 175, 110},
                         {90, 137, 110, 157}, {155, 137, 175, 157}};
    // Order counts here: top and bottom tiles in pairs, then left and right in pairs, then the
    // corners. The small tiles are placed by their end, so the one ending at 156 starts at 146 and
    // overlaps the whole tile before it by 4.
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(display.isClippingEnabled()) << "clipping is off after the border";
}

TEST_F(ShellDrawCallbacksTest, AWindowNarrowerThanTwoTilesGetsItsCornersAndTheEvenRemainder)
{
    addBorderImages();
    const Image* horizontal = images.findImageByName(AsciiString("FrameCornerHorizontal"));
    const Image* vertical = images.findImageByName(AsciiString("FrameCornerVertical"));
    // The right edge is at 233 and the bottom at 230, so less than one 20-wide tile fits between
    // the corners in either direction.
    GameWindow* window = world.window(nullptr, 200, 200, 33, 30);
    Y3DMainMenuMapBorder(window, window->getInstanceData());
    // Rows: no whole tile; 223 - 210 = 13: a 10-wide tile at 210, then 220 + 4 (3 rounded up).
    EXPECT_EQ(imageDraws(horizontal),
              (Rects{{210, 190, 220, 210}, {210, 220, 220, 240}, {214, 190, 224, 210}, {214, 220, 224, 240}}));
    // Columns: 220 - 210 = 10: one 10-high tile at 210 and nothing after it.
    EXPECT_EQ(imageDraws(vertical), (Rects{{190, 210, 210, 220}, {223, 210, 243, 220}}));
    // Four draws of the horizontal image, two of the vertical one and four corners make 10.
    EXPECT_EQ(imageDraws().size(), 10u) << "and the four corners";
}

TEST_F(ShellDrawCallbacksTest, TheFrameLinesStayWithoutThePulseAndThePulseTravelsBothEdges)
{
    GameWindow* window = world.window(nullptr, 0, 0, 800, 600);
    // No image named "MainMenuPulse" exists yet, so this draw shows the frame alone.
    Y3DMainMenuDraw(window, window->getInstanceData());
    ASSERT_EQ(display.draws.size(), 12u) << "eight frame lines and four columns, no pulse image";
    EXPECT_EQ(display.draws[0].values, (std::vector<int32_t>{0, 0, 800, 0}));
    EXPECT_EQ(display.draws[0].colours[0], 0xFFA7865Eu);
    EXPECT_EQ(display.draws[0].lineWidth, 2.0f);
    EXPECT_EQ(display.draws[1].colours[0], 0xFF261E15u);
    EXPECT_EQ(display.draws[2].values[1], 60) << "a tenth of the height";
    EXPECT_EQ(display.draws[3].values[1], 72);
    // The columns follow the eight lines, so the first of them is at index 8: 800 * 0.225 = 180.
    EXPECT_EQ(display.draws[8].values, (std::vector<int32_t>{180, 0, 180, 600})) << "0.225 of the width";
    EXPECT_EQ(display.draws[8].lineWidth, 3.0f);
    display.draws.clear();
    // Same frame with one column fewer: 8 + 3 = 11 draws.
    Y3DMainMenuFourDraw(window, window->getInstanceData());
    EXPECT_EQ(display.draws.size(), 11u) << "three columns";

    const Image* pulse = addImage("MainMenuPulse", 40, 10);
    // The draws above may have touched the pulse's state, so it starts afresh here, now that its
    // image exists.
    resetMainMenuPulse();
    display.draws.clear();
    Y3DMainMenuDraw(window, window->getInstanceData()); // the pulse starts: travel 840, at 0 ms
    clock.advanceMilliseconds(5000);
    Y3DMainMenuDraw(window, window->getInstanceData());
    clock.advanceMilliseconds(5000);
    Y3DMainMenuDraw(window, window->getInstanceData());
    clock.advanceMilliseconds(5000);
    Y3DMainMenuDraw(window, window->getInstanceData());
    // 0 s: -40 on the top edge; 5 s: 840 * 0.5 - 40; 10 s: the bottom edge at the last place;
    // 15 s: 800 - 840 * 0.5 on the bottom edge.
    EXPECT_EQ(imageDraws(pulse),
              (Rects{{-40, -5, 0, 5}, {380, -5, 420, 5}, {380, 595, 420, 605}, {380, 595, 420, 605}}));
}

TEST_F(ShellDrawCallbacksTest, AButtonWithoutItsMiddleDrawsNothingAndALastTileIsClippedAtTheRight)
{
    GameWindow* button = world.window(nullptr, 100, 200, 60, 30);
    WinInstanceData* instance = button->getInstanceData();
    // Gives the button a text, so the empty list below shows that the text is held back as well.
    button->setText(UnicodeString(u"Go"));
    const Image* left = addImage("ButtonLeft", 10, 30);
    const Image* middle = addImage("ButtonMiddle", 15, 30);
    const Image* right = addImage("ButtonRight", 10, 30);
    button->setEnabledImage(0, left);
    // Slot 0 holds the left piece, 5 the middle and 6 the right. Slot 5 is left empty for the
    // first draw.
    button->setEnabledImage(6, right);
    Y3DMainMenuButtonDropShadowDraw(button, instance);
    EXPECT_TRUE(display.draws.empty()) << "no middle image: nothing, not even the text";

    button->setEnabledImage(5, middle);
    Y3DMainMenuButtonDropShadowDraw(button, instance);
    // Room 110..150: two whole tiles, the third cut at 150 over the button's height.
    EXPECT_EQ(imageDraws(middle), (Rects{{110, 200, 125, 230}, {125, 200, 140, 230}, {140, 200, 155, 230}}));
    // The middle tiles are drawn first, so index 2 is the third of them. Its rectangle keeps the
    // full width, 140 to 155; only the clip region ends it at 150, where the right piece begins.
    const Tests::RecordedDraw& cut = display.draws[2];
    EXPECT_TRUE(cut.clipping);
    EXPECT_EQ(cut.clipRegion.lo.x, 140);
    EXPECT_EQ(cut.clipRegion.hi.x, 150);
    EXPECT_EQ(cut.clipRegion.lo.y, 200);
    EXPECT_EQ(cut.clipRegion.hi.y, 230);
    EXPECT_FALSE(display.draws[3].clipping) << "the pieces after the cut tile are not clipped";
    EXPECT_EQ(imageDraws(left), (Rects{{100, 200, 110, 230}}));
    EXPECT_EQ(imageDraws(right), (Rects{{150, 200, 160, 230}}));
}

TEST_F(ShellDrawCallbacksTest, AButtonsPushButtonDataIsDrawnOverItsPieces)
{
    GameWindow* button = world.window(nullptr, 100, 200, 60, 30);
    WinInstanceData* instance = button->getInstanceData();
    button->setEnabledImage(0, addImage("ButtonLeft", 10, 30));
    // 20 wide, so two tiles fill the room from 110 to 150 exactly. With left and right that makes
    // four draws, and whatever lies over them starts at index 4.
    button->setEnabledImage(5, addImage("ButtonMiddle", 20, 30));
    button->setEnabledImage(6, addImage("ButtonRight", 10, 30));
    const Image* overlay = addImage("ButtonOverlay", 8, 8);
    pushButtonSetOverlayImage(button, overlay);
    pushButtonSetClock(button, 40, 0x80102030u);
    pushButtonSetBorder(button, 0xFF00FF00u, true);
    PushButtonData* data = gadgetRecord<PushButtonData>(button);
    ASSERT_NE(data, nullptr);
    // The frame stored with the clock is the base for the cases. They age the clock by changing
    // this number, since the test itself never moves to another frame.
    const int32_t frame = data->clockFrame;

    struct Case {
        const char* what;
        uint8_t clockKind;
        int32_t clockFrame;
        Color border;
        std::vector<std::string> after; // the operations after the three pieces
    };
    // A clock is still drawn one frame after it was set, but not two. Kind 2 gives the remaining
    // clock, 1 the percent clock and 0 none. The last border colour has an alpha of 0, so no
    // border is drawn although its other bits are set.
    const std::vector<Case> cases{
        {"remaining clock set this frame",
         2,
         frame,
         0xFF00FF00u,
         {"drawImage", "drawRemainingPercentClock", "drawOpenRect"}},
        {"percent clock set the frame before",
         1,
         frame - 1,
         0xFF00FF00u,
         {"drawImage", "drawPercentClock", "drawOpenRect"}},
        {"a clock two frames old is gone", 2, frame - 2, 0xFF00FF00u, {"drawImage", "drawOpenRect"}},
        {"no clock kind, no border colour", 0, frame, 0x00FFFFFFu, {"drawImage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->clockKind = c.clockKind;
        data->clockFrame = c.clockFrame;
        data->borderColor = c.border;
        display.draws.clear();
        Y3DMainMenuButtonDropShadowDraw(button, instance);
        ASSERT_GE(display.draws.size(), 4u);
        std::vector<std::string> after;
        for (size_t i = 4; i < display.draws.size(); ++i)
            after.push_back(display.draws[i].operation);
        EXPECT_EQ(after, c.after) << "left, two middle tiles and right come first";
        const Tests::RecordedDraw& image = display.draws[4];
        EXPECT_EQ(image.image, overlay);
        // The 8 by 8 overlay is stretched over the button. Image values are edges, 160 and 230,
        // while the clock and border below are given as position and size, 60 and 30.
        EXPECT_EQ(image.values, (std::vector<int32_t>{100, 200, 160, 230})) << "over the window rectangle";
        EXPECT_EQ(image.colours[0], 0xFFFFFFFFu);
        // Only the cases with a clock have three operations, and the clock is then the one right
        // after the overlay.
        if (c.after.size() > 2) {
            EXPECT_EQ(display.draws[5].values, (std::vector<int32_t>{100, 200, 60, 30, 40}));
            EXPECT_EQ(display.draws[5].colours[0], 0x80102030u);
        }
        if (c.after.back() == "drawOpenRect") {
            // The border lies one pixel outside the button on each side: 100 - 1 = 99, and 60 + 2
            // = 62.
            EXPECT_EQ(display.draws.back().values, (std::vector<int32_t>{99, 199, 62, 32}));
            EXPECT_EQ(display.draws.back().lineWidth, 1.0f);
            EXPECT_EQ(display.draws.back().colours[0], 0xFF00FF00u);
        }
    }
    freeGadgetRecord<PushButtonData>(button); // a plain window's system callback keeps no record
}

TEST_F(ShellDrawCallbacksTest, TheClockDrawsTheLocalTimeCentred)
{
    GameWindow* window = world.window(nullptr, 100, 100, 200, 40);
    clock.setLocalTime(Os::LocalTime{2026, 3, 5, 6, 14, 9, 30, 250});
    Y3DClockDraw(window, window->getInstanceData());
    // The cast gives null if the draw left no display string of the harness's kind, and the check
    // below stops the test before it is used.
    auto* text = dynamic_cast<Tests::MeasuredDisplayString*>(window->getInstanceData()->getTextDisplayString());
    ASSERT_NE(text, nullptr);
    // The 9 is padded to two digits, and the last value of the time, 250, does not appear.
    EXPECT_EQ(Tests::narrowText(text->getText()), "14:09:30");
    // 8 units of 6 pixels, a line of 16 (Arial 16): left 100 + 100 - 24, top 100 + 20 - 8.
    EXPECT_EQ(text->lastDraw.x, 176);
    EXPECT_EQ(text->lastDraw.y, 112);
    EXPECT_EQ(text->lastColours.first, 0xFFFFFFFFu);
    EXPECT_EQ(text->lastColours.second, 0xFF000000u);
    // Unlike the map border, this callback leaves clipping on when it returns.
    EXPECT_TRUE(display.isClippingEnabled());
}

} // namespace
