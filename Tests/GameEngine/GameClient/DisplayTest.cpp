// The display base: fitting an 800 × 600 layout onto screens of other shapes, the view list, and the
// headless display (its size from the global data, no drawing, no video buffers, no movies).
#include <gtest/gtest.h>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/View.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RecordingDisplay.h"
#include "Tests/Support/ScriptedVideo.h"

#include <string>
#include <vector>

namespace {

// A headless display of a given size.
struct SizedDisplay : HeadlessDisplay {
    // Sets the size through the setters and does not call init(), so these tests need no global
    // data.
    SizedDisplay(uint32_t width, uint32_t height)
    {
        setWidth(width);
        setHeight(height);
    }
};

TEST(DisplayLayoutTest, CentredLayoutMarginsAndWideScreenFactor)
{
    // One screen size with the results expected for it. There is no offsetY field because the
    // layout stays at the top for each size listed, and the loop checks it against 0.
    struct Case {
        uint32_t width;
        uint32_t height;
        float scale;
        float scaleY;
        int32_t offsetX;
    };
    // At 1920 x 1080 the ratios are 1920 / 800 = 2.4 and 1080 / 600 = 1.8. The smaller one is used
    // both ways, so the layout is 800 * 1.8 = 1440 wide and the 480 left over gives 240 on each
    // side. At 1280 x 1024 the screen is narrower than 4:3, so the axes keep their own scales, 1.6
    // and 1.7067, and no margin is left. A size of zero gives scale 1 and no offset.
    const Case cases[] = {
        {1920, 1080, 1.8f, 1.8f, 240}, {1280, 1024, 1.6f, 1.7066667f, 0},
        {1600, 900, 1.5f, 1.5f, 200},  {1280, 720, 1.2f, 1.2f, 160},
        {0, 0, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const SizedDisplay display(c.width, c.height);
        // The outs start at -1, a value no row expects, so an out that the call fails to write
        // shows up as a mismatch.
        float scale = -1.0f;
        float scaleY = -1.0f;
        int32_t offsetX = -1;
        int32_t offsetY = -1;
        display.computeCenteredLayout(800, 600, &scale, &scaleY, &offsetX, &offsetY);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_FLOAT_EQ(scaleY, c.scaleY);
        EXPECT_EQ(offsetX, c.offsetX);
        EXPECT_EQ(offsetY, 0);
        // Every out may be left out.
        display.computeCenteredLayout(800, 600, nullptr, nullptr, nullptr, nullptr);
    }

    // 1024 x 768 has the same 4:3 shape as the layout and fills the screen. 1280 x 720 leaves 160
    // pixels on each side, as in the table above, and a size of zero asks for no margins.
    EXPECT_FALSE(SizedDisplay(1024, 768).needsSideMargins());
    EXPECT_TRUE(SizedDisplay(1280, 720).needsSideMargins());
    EXPECT_FALSE(SizedDisplay(0, 0).needsSideMargins());

    // The factor is the screen's aspect divided by 4:3. For 1920 x 1080 that is 1.7778 / 1.3333 =
    // 1.3333. For 3840 x 1080 the aspect of 3.56 is cut to 2.4 first, which gives 2.4 / 1.3333 =
    // 1.8.
    EXPECT_FLOAT_EQ(SizedDisplay(1024, 768).wideScreenFactor(), 1.0f);
    EXPECT_FLOAT_EQ(SizedDisplay(1920, 1080).wideScreenFactor(), 1.3333334f);
    EXPECT_FLOAT_EQ(SizedDisplay(3840, 1080).wideScreenFactor(), 1.8f); // aspect capped at 2.4
    EXPECT_FLOAT_EQ(SizedDisplay(0, 0).wideScreenFactor(), 1.0f);
}

TEST(DisplayLayoutTest, PixelsAndNormalisedCoordinates)
{
    float nx = 0.0f;
    float ny = 0.0f;
    // Pixel y grows downwards and normalised y upwards, so the top left pixel is (-1, 1). For the
    // second point, 600 / 800 * 2 - 1 = 0.5 and 1 - 450 / 600 * 2 = -0.5.
    pixelToNormalized(0, 0, &nx, &ny, 800, 600);
    EXPECT_FLOAT_EQ(nx, -1.0f);
    EXPECT_FLOAT_EQ(ny, 1.0f);
    pixelToNormalized(600, 450, &nx, &ny, 800, 600);
    EXPECT_FLOAT_EQ(nx, 0.5f);
    EXPECT_FLOAT_EQ(ny, -0.5f);
    int32_t x = 0;
    int32_t y = 0;
    // The way back from the point above: (0.5 + 1) / 2 * 800 = 600 and (1 + 0.5) / 2 * 600 = 450.
    normalizedToPixel(0.5f, -0.5f, &x, &y, 800, 600);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 450);
}

// A view that writes its calls to a log shared with other views, so one list shows the order in
// which the display reached them.
class NamedView : public HeadlessView {
public:
    // The log is held by reference and the destructor still writes to it, so the log must outlive
    // the view. The tests declare it before the display or the view for that reason.
    NamedView(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    ~NamedView() override { m_log.push_back("delete " + m_name); }
    bool isTimeFrozen() const override { return false; }
    bool isCameraMovementFinished() const override { return true; }
    void reset() override { m_log.push_back("reset " + m_name); }
    void updateView() override { m_log.push_back("update " + m_name); }
    void drawView() override { m_log.push_back("draw " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST(DisplayLayoutTest, ViewsRunNewestFirstAndDeleteViewsEmptiesTheList)
{
    std::vector<std::string> log;
    HeadlessDisplay display;
    // The views come from new and the test does not delete them: the display takes them over, and
    // deleteViews() destroys them.
    display.attachView(new NamedView("a", log));
    display.attachView(new NamedView("b", log));
    display.attachView(new NamedView("c", log));
    // The log shows draw() on the headless display running the views' draws as drawViews() does,
    // which is why the expected list ends with a second set of draw entries.
    display.drawViews();
    display.updateViews();
    display.reset();
    display.draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw b", "draw a", "update c", "update b", "update a",
                                             "reset c", "reset b", "reset a", "draw c", "draw b", "draw a"}));
    // Asking for the view after null gives null.
    EXPECT_EQ(display.nextView(nullptr), nullptr);
    int count = 0;
    for (View* view = display.firstView(); view != nullptr; view = display.nextView(view))
        ++count;
    EXPECT_EQ(count, 3);

    // Emptied so that the list compared next holds the deletions alone.
    log.clear();
    display.deleteViews();
    EXPECT_EQ(log, (std::vector<std::string>{"delete c", "delete b", "delete a"}));
    EXPECT_EQ(display.firstView(), nullptr);
    // Drawing with an empty list reaches no view, so the log stays at the three deletions.
    display.drawViews();
    EXPECT_TRUE(log.size() == 3);
}

TEST(DisplayLayoutTest, ANewDisplayModeScalesTheTacticalViewWithTheScreen)
{
    std::vector<std::string> log;
    NamedView view("tactical", log);
    // The view covers 800 x 450 at (0, 150) of an 800 x 600 screen. Going to 1024 x 768 scales
    // both axes by 1.28, so the height becomes 450 * 1.28 = 576 and the top edge 150 * 1.28 = 192.
    view.setWidth(800);
    view.setHeight(450);
    view.setScreenPosition(0, 150);
    View* const previous = TheTacticalView;
    // The global points at a local view here, so the previous value goes back right after the mode
    // change, before a failed check or the end of the test could leave it dangling.
    TheTacticalView = &view;
    // The size before the change matters, since the view is scaled by the new size over the old
    // one.
    SizedDisplay display(800, 600);
    EXPECT_TRUE(display.setDisplayMode(1024, 768, 16, true));
    TheTacticalView = previous;
    EXPECT_EQ(display.width(), 1024u);
    EXPECT_EQ(display.height(), 768u);
    EXPECT_EQ(view.getWidth(), 1024);
    EXPECT_EQ(view.getHeight(), 576);
    int32_t x = -1;
    int32_t y = -1;
    view.getScreenPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 192);
    EXPECT_EQ(display.bitDepth(), 0u) << "the depth is the device's business";
}

// The base fixture supplies `core`, whose recorded calls show whether a draw got as far as the
// renderer.
class HeadlessDisplayTest : public YY3DFrame {};

TEST_F(HeadlessDisplayTest, SizeFromTheGlobalDataOr800By600)
{
    {
        // This display lives in its own block, ahead of the global data created below, so init()
        // falls back to 800 x 600.
        HeadlessDisplay display;
        display.init();
        EXPECT_EQ(display.width(), 800u);
        EXPECT_EQ(display.height(), 600u);
    }
    GlobalData global{GlobalDataEnvironment{}};
    // Constructing the global data is enough to install it. The assertion makes sure that the
    // resolution set next is the one init() reads.
    ASSERT_EQ(TheWritableGlobalData, &global);
    global.xResolution = 1024;
    global.yResolution = 768;
    HeadlessDisplay display;
    display.init();
    EXPECT_EQ(display.width(), 1024u);
    EXPECT_EQ(display.height(), 768u);
}

TEST_F(HeadlessDisplayTest, DrawsNothingMakesNoVideoBufferAndPlaysNoMovie)
{
    HeadlessDisplay display;
    display.init();
    // Drops whatever the setup and init() recorded, so that the list checked below covers just the
    // draw calls.
    core.Clear_Calls();
    display.setClipRegion(IRegion2D{{0, 0}, {100, 100}});
    display.drawLine(0, 0, 10, 10, 1.0f, 0xFFFFFFFFu);
    display.drawLine2Colours(0, 0, 10, 10, 1.0f, 0xFFFFFFFFu, 0xFF000000u);
    display.drawOpenRect(0, 0, 10, 10, 1.0f, 0xFFFFFFFFu);
    display.drawFillRect(0, 0, 10, 10, 0xFFFFFFFFu);
    display.drawPercentClock(0, 0, 10, 10, 50, 0xFFFFFFFFu);
    display.drawRemainingPercentClock(0, 0, 10, 10, 50, 0xFFFFFFFFu);
    // The image and the video buffer are null on purpose: the headless display takes both calls
    // without needing either one.
    display.drawImage(nullptr, 0, 0, 10, 10, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
    display.drawVideoBuffer(nullptr, 0, 0, 10, 10);
    display.draw();
    EXPECT_TRUE(core.calls.empty());
    EXPECT_EQ(display.createVideoBuffer(), nullptr);
    EXPECT_FALSE(display.isMoviePlaying());
    // Stopping with no movie playing is allowed and changes nothing.
    display.stopMovie();
    EXPECT_FALSE(display.isMoviePlaying());
}

TEST_F(HeadlessDisplayTest, ClearsTheDisplaySlotWhenItGoes)
{
    Display* const saved = TheDisplay;
    {
        // The block ends the display's life before the check, so its destructor has run by then
        // and has emptied the slot that pointed at it.
        HeadlessDisplay display;
        TheDisplay = &display;
    }
    EXPECT_EQ(TheDisplay, nullptr);
    // The slot is global, so its earlier value is put back for the tests that follow.
    TheDisplay = saved;
}

TEST_F(HeadlessDisplayTest, TheRecordingFormKeepsEachCallWithItsClipState)
{
    Tests::RecordingDisplay display;
    // The draws go through the base type, as in code that knows just a Display, while the records
    // are read from the recording type.
    Display& base = display;
    base.drawFillRect(1, 2, 3, 4, 0xFF102030u);
    // Setting a region also turns clipping on: the image drawn next is recorded as clipped
    // although enableClipping(true) was not called.
    base.setClipRegion(IRegion2D{{0, 0}, {50, 60}});
    base.drawImage(nullptr, 5, 6, 7, 8, 0xFFFFFFFFu, DRAW_IMAGE_ADDITIVE);
    base.enableClipping(false);
    base.drawRemainingPercentClock(1, 1, 9, 9, 40, 0xFF000000u);
    // An assertion that ends the test, because the lines below index the list and would read past
    // its end if it held fewer draws.
    ASSERT_EQ(display.draws.size(), 3u);
    EXPECT_EQ(display.draws[0].operation, "drawFillRect");
    EXPECT_EQ(display.draws[0].values, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(display.draws[0].clipping);
    EXPECT_EQ(display.draws[1].mode, DRAW_IMAGE_ADDITIVE);
    EXPECT_TRUE(display.draws[1].clipping);
    EXPECT_EQ(display.draws[1].clipRegion, (IRegion2D{{0, 0}, {50, 60}}));
    // The percentage is kept as the last value, after the rectangle.
    EXPECT_EQ(display.draws[2].values.back(), 40);
    EXPECT_FALSE(display.draws[2].clipping);
}

} // namespace

namespace {

// A movie with a copyright line (delay 0, duration 3,000 ms) on a fake clock: its five frames
// play, the last one stays with the copyright line for 3,000 ms, and the update after that stops
// the movie. A movie the player does not have leaves none playing.
TEST(DisplayMovieTest, TheLastFrameKeepsTheCopyrightLineForItsDurationThenTheMovieStops)
{
    Tests::FakeClock clock(5'000'000'000ull);
    // The clock, the player and the string manager are locals reached through globals. The display
    // lives in an inner block, so it is destroyed while all three are still in place.
    setEngineClock(&clock);
    Tests::ScriptedPlayer player;
    VideoPlayerInterface* const savedPlayer = TheVideoPlayer;
    TheVideoPlayer = &player;
    DisplayStringManager strings;
    DisplayStringManager* const savedStrings = TheDisplayStringManager;
    TheDisplayStringManager = &strings;
    {
        Tests::VideoDisplay display;
        display.playMovie(AsciiString("Missing"));
        EXPECT_FALSE(display.isMoviePlaying());

        display.playMovieWithCopyright(AsciiString("Portrait"), 0, 3000);
        ASSERT_TRUE(display.isMoviePlaying());
        EXPECT_EQ(display.currentMovie(), AsciiString("Portrait"));
        // Ends the test on null, since the next line reads through the pointer.
        ASSERT_NE(display.movieBuffer(), nullptr);
        EXPECT_EQ(display.movieBuffer()->width(), 64u);
        // Four updates show frames 0 to 3. The fifth, after the check, shows frame 4 and brings up
        // the line.
        for (int frame = 0; frame < 4; ++frame)
            display.update();
        EXPECT_EQ(display.copyrightString(), nullptr) << "no line before the last frame";
        display.update();
        EXPECT_NE(display.copyrightString(), nullptr) << "the last frame shows the line";
        // Each frame was rendered once and in order, so waiting on a frame or repeating it would
        // fail here.
        EXPECT_EQ(player.last->rendered, (std::vector<int>{0, 1, 2, 3, 4}));
        // The duration has to be exceeded, not just reached: at 3,000 ms the line still shows, and
        // at 3,001 ms it ends. Ending the line and stopping the movie take two separate updates.
        clock.advanceMilliseconds(3000);
        display.update();
        EXPECT_TRUE(display.isMoviePlaying()) << "3,000 ms after the line appeared it still shows";
        EXPECT_NE(display.copyrightString(), nullptr);
        clock.advanceMilliseconds(1);
        display.update();
        EXPECT_TRUE(display.isMoviePlaying()) << "the update past the duration ends the line";
        display.update();
        EXPECT_FALSE(display.isMoviePlaying()) << "and the next one stops the movie";
        EXPECT_EQ(display.copyrightString(), nullptr);
        EXPECT_TRUE(player.open_.empty()) << "the stream is closed";

        // Without a copyright line the movie stops at its last frame.
        display.playMovie(AsciiString("Portrait"));
        // Five updates for five frames: the one that reaches the last frame also stops the movie,
        // with no extra update to wait out a line.
        for (int frame = 0; frame < 5; ++frame)
            display.update();
        EXPECT_FALSE(display.isMoviePlaying());
        EXPECT_EQ(display.copyrightString(), nullptr);
    }
    // Restored after the block, once the display is gone, because its destructor may still need
    // these globals.
    TheDisplayStringManager = savedStrings;
    TheVideoPlayer = savedPlayer;
    setEngineClock(nullptr);
}

} // namespace
