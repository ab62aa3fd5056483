// The device mouse: hardware-cursor frames (the 21-frame cap, the animation rate on the clock, no
// reload for the same cursor), the cursor thread (stopped by a mode change, never calling the
// device), direction frames of the system cursor, image and model cursors, and the cursor log.

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeCursorDevice.h"
#include "Tests/Support/MouseIniText.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Tests;

namespace {

// Cursors: Arrow (2) one frame, Move (5, "Spin") 4 frames at 10 per second, Target (4) 30 frames,
// Scroll (3) with 8 directions.
constexpr const char* Cursors = "MouseCursor Arrow\n  Texture = Arrow\n  HotSpot = X:1 Y:2\nEnd\n"
                                "MouseCursor Move\n  Texture = Spin\n  Frames = 4\n  FPS = 10\nEnd\n"
                                "MouseCursor Target\n  Texture = Many\n  Frames = 30\nEnd\n"
                                "MouseCursor Scroll\n  Directions = 8\nEnd\n";

class Y3DMouseTest : public ::testing::Test {
protected:
    // Builds the mouse in the order it needs: clock and cursor definitions first, then init(),
    // which already shows a cursor. The ASSERT leaves only this helper, so after a refused text
    // the test would continue with a mouse that was not initialised.
    void make(int32_t mode, const std::string& moreCursors = "")
    {
        // The device goes to the mouse, but the record is shared, so the test can still read it
        // after the mouse is gone.
        mouse = std::make_unique<Y3DMouse>(std::make_unique<FakeCursorDevice>(record));
        mouse->setClock(&clock);
        MouseIniText ini(std::string("Mouse\n  CursorMode = ") + std::to_string(mode) + "\nEnd\n" + Cursors +
                         moreCursors);
        mouse->readMouseIni(&ini);
        ASSERT_EQ(ini.error, "");
        mouse->init();
    }
    static int32_t cursor(const char* name) { return Mouse::cursorIndexOf(name); }
    std::size_t loads()
    {
        std::lock_guard guard(record->lock);
        return record->loaded.size();
    }
    // Returns a copy made under the lock, so callers can compare it at leisure while the cursor
    // thread runs.
    std::vector<std::string> imagesSet()
    {
        std::lock_guard guard(record->lock);
        return record->imagesSet;
    }

    SceneDataScope scope;
    FakeClock clock{5'000'000'000ull};
    std::shared_ptr<FakeCursorDevice::Record> record = std::make_shared<FakeCursorDevice::Record>();
    // Declared last and so destroyed first: the mouse holds a pointer to `clock` and must not
    // outlive it.
    std::unique_ptr<Y3DMouse> mouse;
};

TEST_F(Y3DMouseTest, HardwareFramesAreCappedAt21AndLoadedOncePerCursor)
{
    make(Y3DMouse::RM_HARDWARE);
    EXPECT_EQ(imagesSet(), (std::vector<std::string>{"Arrow.tga"})) << "init shows cursor 2";
    // The number of loads so far is also the index of the first new entry, which is how the first
    // file of Target is found below.
    const std::size_t before = loads();
    mouse->setCursor(cursor("Target"));
    // 30 frames are defined but only 21 are asked for, Many0000 to Many0020. The cap applies
    // before loading, not after.
    EXPECT_EQ(loads() - before, 21u);
    EXPECT_EQ(mouse->frameCount(), 21);
    {
        std::lock_guard guard(record->lock);
        EXPECT_EQ(record->loaded[before], "Many0000.tga");
        EXPECT_EQ(record->loaded.back(), "Many0020.tga");
    }
    // The same cursor again neither reloads nor sets the image again.
    const std::size_t loaded = loads();
    // Counted before the repeated call; draw() is included because it too could set the image
    // again.
    const std::size_t shown = imagesSet().size();
    mouse->setCursor(cursor("Target"));
    mouse->draw();
    EXPECT_EQ(loads(), loaded);
    EXPECT_EQ(imagesSet().size(), shown);
    EXPECT_EQ(mouse->hardwareCursor(), cursor("Target"));

    // A cursor whose first frame is missing shows no hardware cursor.
    record->missing = {"Spin0000.tga"};
    mouse->setCursor(cursor("Move"));
    // The count covers the frames that loaded: 4 defined less the missing first one. A count above
    // 0 therefore does not mean that frame 0 exists.
    EXPECT_EQ(mouse->frameCount(), 3);
}

TEST_F(Y3DMouseTest, HardwareCursorsClampTheirHotSpotAndRefuseTextureNamesOutsideTheGameFiles)
{
    // The fake's frames are 32 x 32 pixels.
    make(Y3DMouse::RM_HARDWARE, "MouseCursor AttackMove\n  Texture = Far\n  HotSpot = X:40 Y:-3\nEnd\n"
                                "MouseCursor AttackObj\n  Texture = ..\\Evil\nEnd\n");
    mouse->setCursor(cursor("AttackMove"));
    {
        std::lock_guard guard(record->lock);
        ASSERT_EQ(record->imagesSet.back(), "Far.tga");
        // Each axis is held within the picture by itself: with 32 pixels the range is 0 to 31, so
        // 40 becomes 31 and -3 becomes 0.
        EXPECT_EQ(record->hotSpot.x, 31);
        EXPECT_EQ(record->hotSpot.y, 0);
    }
    const std::size_t before = loads();
    // The log may already hold such lines, so the test compares the increase and not the total.
    const std::size_t said = Log_Lines_Containing("cursor AttackObj: texture name \"..\\Evil\" refused");
    mouse->setCursor(cursor("AttackObj"));
    // Going to Arrow in between makes the third call a real change of cursor. The name is then
    // refused a second time, but the log line must not be repeated.
    mouse->setCursor(cursor("Arrow"));
    mouse->setCursor(cursor("AttackObj"));
    EXPECT_EQ(loads(), before + 1) << "only Arrow.tga again: the refused name never reaches the asset manager";
    EXPECT_EQ(Log_Lines_Containing("cursor AttackObj: texture name \"..\\Evil\" refused"), said + 1) << "said once";
    EXPECT_NE(mouse->hardwareCursor(), cursor("AttackObj"));
}

TEST_F(Y3DMouseTest, FourFramesAtTenPerSecondChangeEvery100MsAndWrapAt400)
{
    make(Y3DMouse::RM_HARDWARE);
    mouse->setCursor(cursor("Move"));
    ASSERT_EQ(mouse->frameCount(), 4);
    EXPECT_EQ(imagesSet().back(), "Spin0000.tga");
    // The frame shown half-way through each 100 ms.
    std::vector<std::string> shown;
    // Nine steps of 50 ms with a draw after each. Images are noted at 50, 150, 250, 350 and 450
    // ms, away from the changes at full hundreds, and give frames 0, 1, 2, 3 and 0 again.
    for (int ms = 50; ms <= 450; ms += 50) {
        clock.advanceMilliseconds(50);
        mouse->draw();
        if (ms % 100 == 50)
            shown.push_back(imagesSet().back());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Spin0000.tga", "Spin0001.tga", "Spin0002.tga", "Spin0003.tga",
                                               "Spin0000.tga"}));
    // The nine draws add only four images, at 100, 200, 300 and 400 ms. With Arrow from init() and
    // the first Spin frame from setCursor() that makes six.
    EXPECT_EQ(imagesSet().size(), 5u + 1u) << "Arrow, then one image per change";
}

TEST_F(Y3DMouseTest, TheCursorThreadNeverCallsTheDeviceAndStopsOnAModeChange)
{
    make(Y3DMouse::RM_HARDWARE);
    // Hardware mode starts the thread in init(); without it the rest of the test would prove
    // nothing.
    ASSERT_TRUE(mouse->threadRunning());
    mouse->setCursor(cursor("Move"));
    // Real time for the thread, fake time for the animation: the thread sees the frames change.
    for (int i = 0; i < 40 && record->posts.load() < 3; ++i) {
        // Each round moves the animation on by one frame of 100 ms and gives the thread 20 ms of
        // real time to notice. The loop ends at three posts, or after 40 rounds, about 0.8
        // seconds, on a slow machine.
        clock.advanceMilliseconds(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(record->posts.load(), 3) << "the thread posts each new frame";
    // Draws on the test's own thread while the cursor thread is still running, so the check of the
    // calling threads below covers this situation too.
    mouse->draw();

    // Uses the real clock, since the fake one stands still here. The limit is generous: it is
    // meant to catch a stop that hangs, not to measure speed.
    const auto start = std::chrono::steady_clock::now();
    mouse->setRedrawMode(Y3DMouse::RM_SYSTEM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_FALSE(mouse->threadRunning());
    EXPECT_EQ(mouse->hardwareCursor(), 0);
    EXPECT_EQ(mouse->frameCount(), 0) << "frames go once the thread has stopped";

    // Held to the end of the test, so loads() and imagesSet(), which take the same lock, must not
    // be called below this line.
    std::lock_guard guard(record->lock);
    const std::thread::id main = std::this_thread::get_id();
    for (const FakeCursorDevice::Call& call : record->calls)
        EXPECT_EQ(call.thread, main) << call.what;
    EXPECT_TRUE(record->systemCursorShown) << "mode 0 shows the system cursor";
}

TEST_F(Y3DMouseTest, ScrollDirectionsPickTheDirectionFrame)
{
    make(Y3DMouse::RM_SYSTEM);
    struct Case {
        float dx, dy;
        int32_t direction;
    };
    // Directions count in steps of 45 degrees from +x towards +y: (1, 1) is 1, (0, 1) is 2, (-1,
    // 0) would be 4. Length plays no part, as -3 shows, and a zero movement gives 0.
    const Case cases[] = {{1.0f, 0.0f, 0},  {0.0f, 1.0f, 2}, {-3.0f, 0.0f, 4},
                          {0.0f, -2.0f, 6}, {1.0f, 1.0f, 1}, {0.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        // Captures the case by value, because the mouse keeps the function after this round of the
        // loop has ended.
        mouse->setScrollDirection([c](float& dx, float& dy) {
            dx = c.dx;
            dy = c.dy;
            return true;
        });
        // From the second round on this is the cursor already set, and the direction must still be
        // worked out anew.
        mouse->setCursor(cursor("Scroll"));
        EXPECT_EQ(mouse->direction(), c.direction) << c.dx << ", " << c.dy;
    }
    // Only cursors with 2 or more directions turn.
    mouse->setCursor(cursor("Arrow"));
    EXPECT_EQ(mouse->direction(), 0);
    // The angle is a little under 360 degrees, which rounds to step 8 of 8; without the wrap the
    // result would lie past the last direction, 7.
    EXPECT_EQ(Y3DMouse::directionFrame(1.0f, -0.01f, 8), 0) << "just below +x wraps to 0";
}

TEST_F(Y3DMouseTest, ImageAndModelModesHideTheSystemCursor)
{
    make(Y3DMouse::RM_IMAGE);
    EXPECT_FALSE(record->systemCursorShown);
    EXPECT_EQ(mouse->imageCursor(), 2);
    mouse->setRedrawMode(Y3DMouse::RM_MODEL);
    // A mode change drops the cursor of the mode before, so the image cursor returns to 0 while
    // the model mode gets its camera.
    EXPECT_EQ(mouse->imageCursor(), 0);
    EXPECT_NE(mouse->cursorCamera(), nullptr);
    EXPECT_FALSE(record->systemCursorShown);
}

TEST_F(Y3DMouseTest, AFailedLogOpenIsNotRetried)
{
    TempFolder folder;
    // The folder "later" does not exist yet, which is what makes the open fail.
    const std::filesystem::path missing = std::filesystem::path(folder.path()) / "later" / "cursor.log";
    scope.data->cursorLogFile = missing.string();
    make(Y3DMouse::RM_SYSTEM);
    EXPECT_TRUE(mouse->logOpenFailed());
    // From here on an open would succeed, so a retry on either cursor change would leave a file
    // behind.
    std::filesystem::create_directories(missing.parent_path());
    mouse->setCursor(cursor("Move"));
    mouse->setCursor(cursor("Arrow"));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // An opened log gets the event lines.
    const std::filesystem::path good = std::filesystem::path(folder.path()) / "good.log";
    scope.data->cursorLogFile = good.string();
    // The first mouse goes before the new one is made, which then opens its log under the new
    // path.
    mouse.reset();
    make(Y3DMouse::RM_SYSTEM);
    mouse->setCursor(cursor("Move"));
    // Destroying the mouse closes the log, so its lines are in the file before it is read.
    mouse.reset();
    std::ifstream in(good);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("WECHSEL ms="), std::string::npos) << text.str();
    // The change runs from 2, the Arrow shown by init(), to 5, Move, in mode 0, which is
    // RM_SYSTEM.
    EXPECT_NE(text.str().find(" von=2 nach=5 modus=0 thread="), std::string::npos) << text.str();
}

TEST(SamplePointerArt, TheWindowedGamesPointerRegenerates)
{
    // scripts/write-sample-art.sh: 12 x 12, 32 bits, rows from the top, a ramp from white to grey.
    ArtWriter::TgaDescription texture;
    // These values must agree with the ones the script uses, since the whole file is compared,
    // header included.
    texture.topDown = true;
    texture.width = 12;
    texture.height = 12;
    texture.bitsPerPixel = 32;
    texture.fill =
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xFF, 0xFF, 0xFF, 0xFF}, ArtWriter::Rgba{0x80, 0x80, 0x80, 0xFF});
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that
    // cannot be opened yields an empty string and so fails the comparison.
    std::ifstream in(std::filesystem::path(source) / "SampleData/Art/Textures/SamplePointer.tga", std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two binary files.
    EXPECT_TRUE(ArtWriter::Write_Tga(texture) == committed.str()) << "run scripts/write-sample-art.sh";
}

TEST(SamplePointerArt, TheSampleCursorsAreDrawnAsTheSamplePointerImage)
{
    // The windowed game draws its cursors into the frame: mode 2, each sample cursor with the image.
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Gives an empty string for a file that cannot be read; the checks below then fail on the
    // missing content.
    const auto text = [&](const char* file) {
        std::ifstream in(std::filesystem::path(source) / file);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    // Not initialised on purpose of this check: reading the definitions is enough for settings()
    // and cursorDef(), so no cursor is shown.
    Y3DMouse mouse(std::make_unique<FakeCursorDevice>(std::make_shared<FakeCursorDevice::Record>()));
    MouseIniText ini(text("SampleData/Data/INI/Mouse.ini"));
    mouse.readMouseIni(&ini);
    ASSERT_EQ(ini.error, "");
    EXPECT_EQ(mouse.settings().cursorMode, 2);
    for (const char* name : {"Normal", "Arrow", "Scroll", "Target", "Move"})
        EXPECT_EQ(std::string(mouse.cursorDef(Mouse::cursorIndexOf(name)).image.str()), "SamplePointerImage") << name;
    // The search text spans two lines, so the Texture line must directly follow the name, with the
    // same indentation.
    EXPECT_NE(text("SampleData/Data/INI/MappedImages/HandCreated/SampleHandMade.ini")
                  .find("MappedImage SamplePointerImage\n  Texture = SamplePointer.tga"),
              std::string::npos);
}

} // namespace
