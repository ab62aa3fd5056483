// The mouse: the message queue, events applied to the mouse state, the raw mouse messages with
// drags and wheels, the position limits, the tooltip's resting delay and the click tolerance.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/MouseIniText.h"
#include "Tests/Support/RecordingDisplay.h"
#include "Tests/Support/SampleCursors.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace MouseTests {

// The using-declaration makes destroyAllMessages callable from outside, so the fixture can empty
// the stream after each frame and at teardown.
struct ClearableStream : MessageStream {
    using GameMessageList::destroyAllMessages;
};

// For button and move messages wParam holds the MK_ flags of the buttons held. The time is the
// same 1000 in all of them, so nothing these messages cause can rest on a difference between their
// times.
Os::WindowMessage mouseMessage(uint32_t number, int x, int y, uint64_t wParam = 0)
{
    Os::WindowMessage message;
    message.message = number;
    message.wParam = wParam;
    message.lParam = Os::makeLParam(x, y);
    message.time = 1000;
    return message;
}
Os::WindowMessage wheel(int rotation)
{
    // The cast to uint16_t comes first so that a negative rotation keeps only its low 16 bits: -40
    // becomes 0xFFD8 and wParam 0xFFD80000. Widening -40 straight to 64 bits would fill the upper
    // half with ones. The low word stays 0, meaning no button is held.
    return mouseMessage(Os::WM_MOUSEWHEEL, 10, 10, static_cast<uint64_t>(static_cast<uint16_t>(rotation)) << 16);
}

// A type outside the list still yields a line, "OTHER", so an unexpected message makes a
// comparison fail instead of going unnoticed.
const char* nameOf(int32_t type)
{
    switch (type) {
    case MSG_RAW_MOUSE_POSITION: return "POSITION";
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN: return "LEFT_DOWN";
    case MSG_RAW_MOUSE_LEFT_BUTTON_UP: return "LEFT_UP";
    case MSG_RAW_MOUSE_LEFT_DOUBLE_CLICK: return "LEFT_DOUBLE";
    case MSG_RAW_MOUSE_LEFT_DRAG: return "LEFT_DRAG";
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN: return "RIGHT_DOWN";
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP: return "RIGHT_UP";
    case MSG_RAW_MOUSE_RIGHT_DRAG: return "RIGHT_DRAG";
    case MSG_RAW_MOUSE_WHEEL: return "WHEEL";
    case MSG_RAW_MOUSE_WHEEL_FINE: return "WHEEL_FINE";
    case MSG_RAW_MOUSE_HWHEEL: return "HWHEEL";
    default: return "OTHER";
    }
}

using Strings = std::vector<std::string>;

struct MouseFixture : ::testing::Test {
    // The old stream pointer is kept before the body replaces it. Stream and clock are both in
    // place before init runs, so whatever it reads from those globals belongs to this fixture.
    MouseFixture() : saved(TheMessageStream)
    {
        TheMessageStream = &stream;
        setEngineClock(&clock);
        clock.setMultimediaTimeMs(5000);
        mouse.init();
    }
    ~MouseFixture() override
    {
        // Messages are destroyed while this stream is still the global one. The clock pointer is
        // cleared because the fake clock is a member and ends with the fixture.
        stream.destroyAllMessages();
        TheMessageStream = saved;
        setEngineClock(nullptr);
    }
    // One client frame; answers the messages after the frame's position message, as
    // "LEFT_DRAG 12,5 +2,0" (position, then the second pixel or integer argument).
    Strings frame()
    {
        // The order matters: update takes the waiting events out of the queue and applies them,
        // and postRawMessages then turns those same events into stream messages.
        mouse.update();
        mouse.postRawMessages();
        Strings lines;
        for (GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next()) {
            const int32_t type = message->getType();
            // The position message comes with each frame whether or not the mouse did anything.
            // Leaving it out lets an idle frame answer an empty list.
            if (type == MSG_RAW_MOUSE_POSITION)
                continue;
            // Argument 0 is read as a pixel for each remaining type, so a new raw message added to
            // these tests must carry its position first.
            const ICoord2D at = message->pixelAt(0);
            std::string line = std::string(nameOf(type)) + " " + std::to_string(at.x) + "," + std::to_string(at.y);
            if (type == MSG_RAW_MOUSE_LEFT_DRAG) {
                const ICoord2D by = message->pixelAt(1);
                // to_string writes no plus sign: a drag two pixels to the right reads "LEFT_DRAG
                // 12,5 2,0". A right drag gets no offset in its line, only its position.
                line += " " + std::to_string(by.x) + "," + std::to_string(by.y);
            } else if (type == MSG_RAW_MOUSE_WHEEL || type == MSG_RAW_MOUSE_WHEEL_FINE) {
                line += " " + std::to_string(message->integerAt(1));
            }
            lines.push_back(line);
        }
        // The lines are copies, so the messages can go now. Without this the next call would
        // report this frame's messages again.
        stream.destroyAllMessages();
        return lines;
    }

    MessageStream* saved;
    ClearableStream stream;
    Tests::FakeClock clock;
    // Declared last and therefore destroyed first, while the clock and the stream still exist.
    Win32Mouse mouse;
};

TEST_F(MouseFixture, ABurstOfMovesWithTheSameButtonsTakesOneSlot)
{
    // None of these moves holds a button, so each one replaces the waiting move before it and the
    // queue stays at one event.
    for (int x = 1; x <= 20; ++x)
        mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, x, 7));
    EXPECT_EQ(mouse.waitingCount(), 1);
    // The held left button differs from the waiting move's flags, so this move gets a slot of its
    // own. Merging it would lose the point where the buttons changed.
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 21, 7, Os::MK_LBUTTON));
    EXPECT_EQ(mouse.waitingCount(), 2);
    frame();
    // eventCount still tells how many events the last update took, after the queue itself has been
    // emptied.
    EXPECT_EQ(mouse.eventCount(), 2);
    EXPECT_EQ(mouse.state().x, 21);
    // A full queue drops further messages.
    for (int i = 0; i < 300; ++i)
        mouse.onMouseMessage(mouseMessage(i % 2 == 0 ? Os::WM_LBUTTONDOWN : Os::WM_LBUTTONUP, 1, 1));
    // Presses and releases do not merge, so 300 of them fill the 256 slots and the last 44 are
    // dropped.
    EXPECT_EQ(mouse.waitingCount(), 256);
}

TEST_F(MouseFixture, PressAndReleaseInOneFramePostDownThenUpAndMovesWhileHeldDrag)
{
    mouse.onMouseMessage(mouseMessage(Os::WM_LBUTTONDOWN, 10, 5));
    mouse.onMouseMessage(mouseMessage(Os::WM_LBUTTONUP, 10, 5));
    // Both changes survive although the button is up again by the end of the frame: messages are
    // posted per event, not from the final state. Neither the press nor the release brings a drag
    // of its own button.
    EXPECT_EQ(frame(), (Strings{"LEFT_DOWN 10,5", "LEFT_UP 10,5"}));

    mouse.onMouseMessage(mouseMessage(Os::WM_LBUTTONDOWN, 10, 5));
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 12, 5, Os::MK_LBUTTON));
    // The offset is measured from the event before: 12 - 10 = 2 across and 5 - 5 = 0 down.
    EXPECT_EQ(frame(), (Strings{"LEFT_DOWN 10,5", "LEFT_DRAG 12,5 2,0"}));
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 15, 6, Os::MK_LBUTTON));
    mouse.onMouseMessage(mouseMessage(Os::WM_RBUTTONDOWN, 15, 6, Os::MK_LBUTTON));
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 16, 6, Os::MK_LBUTTON | Os::MK_RBUTTON));
    // Three events, each posting for every button held through it. The move from 12,5 to 15,6
    // drags by 3,1. The right press does not move the mouse, yet the held left button posts a drag
    // of 0,0 ahead of RIGHT_DOWN. The last move drags by 1,0 for the left button and then posts
    // the right one's drag.
    EXPECT_EQ(frame(), (Strings{"LEFT_DRAG 15,6 3,1", "LEFT_DRAG 15,6 0,0", "RIGHT_DOWN 15,6", "LEFT_DRAG 16,6 1,0",
                                "RIGHT_DRAG 16,6"}));
    // A frame without events posts no drag.
    EXPECT_EQ(frame(), Strings{});
    mouse.onMouseMessage(mouseMessage(Os::WM_LBUTTONUP, 16, 6, Os::MK_RBUTTON));
    mouse.onMouseMessage(mouseMessage(Os::WM_RBUTTONUP, 16, 6));
    // The left release still finds the right button held, hence the RIGHT_DRAG after LEFT_UP. The
    // right release posts only itself, as no button is held any more.
    EXPECT_EQ(frame(), (Strings{"LEFT_UP 16,6", "RIGHT_DRAG 16,6", "RIGHT_UP 16,6"}));
}

TEST_F(MouseFixture, FineWheelStepsMakeWholeNotchesAndAReversalStartsAnew)
{
    Strings posted;
    // A notch is 120 units, so each third step of 40 completes one. WHEEL then goes ahead of the
    // WHEEL_FINE of the same message, and the sum starts again from 0: 40, 80, 120 gives 1, twice
    // over.
    for (int step = 0; step < 6; ++step) {
        mouse.onMouseMessage(wheel(40));
        for (const std::string& line : frame())
            posted.push_back(line);
    }
    EXPECT_EQ(posted, (Strings{"WHEEL_FINE 10,10 40", "WHEEL_FINE 10,10 40", "WHEEL 10,10 1", "WHEEL_FINE 10,10 40",
                               "WHEEL_FINE 10,10 40", "WHEEL_FINE 10,10 40", "WHEEL 10,10 1", "WHEEL_FINE 10,10 40"}));
    mouse.onMouseMessage(wheel(40));
    mouse.onMouseMessage(wheel(40));
    mouse.onMouseMessage(wheel(-40));
    mouse.onMouseMessage(wheel(-40));
    mouse.onMouseMessage(wheel(-40));
    // The two forward steps leave 80 units. Were they kept, three steps back would end at 80 - 120
    // = -40 and post no notch. The sum is dropped when the direction changes, so -40, -80, -120
    // makes the -1.
    EXPECT_EQ(frame(), (Strings{"WHEEL_FINE 10,10 40", "WHEEL_FINE 10,10 40", "WHEEL_FINE 10,10 -40",
                                "WHEEL_FINE 10,10 -40", "WHEEL 10,10 -1", "WHEEL_FINE 10,10 -40"}));
}

TEST_F(MouseFixture, PositionsAreClampedExceptUnderTheScrollLock)
{
    // Both coordinates are out of range, one past each end: 900 is held to 799 and -20 to 0. The
    // negative value also has to survive the packing into lParam.
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 900, -20));
    frame();
    EXPECT_EQ(mouse.state().x, 799);
    EXPECT_EQ(mouse.state().y, 0);
    // The cursor rests at 799,0 when the lock is set, and that point becomes the anchor. The lock
    // hides the cursor as well.
    mouse.setScrollLock(true);
    ASSERT_TRUE(mouse.isScrollLocked());
    EXPECT_FALSE(mouse.getVisibility());
    // The virtual point moves by the distance from the anchor (799, 0).
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 829, 10));
    frame();
    // 799 + (829 - 799) = 829, which the ordinary limit of 799 would have cut off. Scrolling needs
    // the distance to go on growing past the edge.
    EXPECT_EQ(mouse.state().x, 829);
    EXPECT_EQ(mouse.state().y, 10);
    // The move back onto the anchor is the cursor's own return: dropped.
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 799, 0));
    EXPECT_EQ(mouse.waitingCount(), 0);
    // The right release ends the lock and carries the virtual point.
    mouse.onMouseMessage(mouseMessage(Os::WM_RBUTTONUP, 799, 0));
    // The lock ends as the message arrives, before any frame applies the release, and the cursor
    // is visible again from then on.
    EXPECT_FALSE(mouse.isScrollLocked());
    EXPECT_TRUE(mouse.getVisibility());
    frame();
    // With the lock gone the limits hold again, so x is back at 799 and no longer 829.
    EXPECT_EQ(mouse.state().x, 799);
}

TEST_F(MouseFixture, TheTooltipShowsAfterTheRestingDelayAndHidesAfterAMove)
{
    // The second argument is this text's own delay in milliseconds, here in place of the default
    // of 50.
    mouse.showCursorText(UnicodeString(u"Hint"), 300, nullptr, 1.0f);
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 50, 50));
    frame(); // the move is seen: the mouse last moved now
    // 299 ms is one short of the delay and 300 is enough, so the bound includes the delay itself.
    clock.advanceMilliseconds(299);
    frame();
    EXPECT_FALSE(mouse.isTooltipShown());
    clock.advanceMilliseconds(1);
    frame();
    EXPECT_TRUE(mouse.isTooltipShown());
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 51, 50));
    // Two frames run before the check and the clock stands still between them, so it is the move
    // that hides the tooltip and not passing time.
    frame();
    frame();
    EXPECT_FALSE(mouse.isTooltipShown());
    // An empty text is never shown.
    mouse.showCursorText(UnicodeString(), -1, nullptr, 1.0f);
    // A whole second at rest is far beyond the 300 ms that sufficed above, so only the empty text
    // keeps the tooltip away.
    clock.advanceMilliseconds(1000);
    frame();
    EXPECT_FALSE(mouse.isTooltipShown());
}

TEST(MouseTest, CursorSizeFollowsTheScaleSettingElseAHighDpi)
{
    struct Case {
        int32_t scale;
        int32_t dpi;
        int32_t size; // 0: the file's own size
    };
    // Sizes are a share of 32 pixels: 150% gives 48, 192 dpi gives 32 x 192 / 96 = 64 and 240 dpi
    // gives 80. A positive scale wins over the dpi, so 100% keeps the file's size even at 192.
    // Zero or a negative scale leaves it to the dpi, and 144 does not yet count as high.
    const Case cases[] = {{150, 96, 48}, {100, 192, 0}, {0, 192, 64}, {0, 144, 0}, {-5, 96, 0}, {0, 240, 80}};
    for (const Case& c : cases)
        EXPECT_EQ(Win32Mouse::cursorSizeFor(c.scale, c.dpi), c.size) << c.scale << " " << c.dpi;
}

TEST(MouseTest, ClickToleranceBoundsDistanceAndTime)
{
    Win32Mouse mouse;
    mouse.settings().dragTolerance = 4;
    mouse.settings().dragToleranceMs = 100;
    // Each axis is compared by itself: 4 across and 4 up both pass, although the straight distance
    // is about 5.7. The time of exactly 100 ms passes too, so all bounds are inclusive.
    EXPECT_TRUE(mouse.withinClickTolerance({10, 10}, {14, 6}, 1000, 1100));
    EXPECT_FALSE(mouse.withinClickTolerance({10, 10}, {15, 10}, 1000, 1000));
    EXPECT_FALSE(mouse.withinClickTolerance({10, 10}, {10, 10}, 1000, 1101));
    // Across the wrap of the millisecond timer.
    EXPECT_TRUE(mouse.withinClickTolerance({10, 10}, {10, 10}, 0xFFFFFFF0u, 20));
}

using Tests::MouseIniText;

TEST(MouseTest, MouseIniGivesTheSettingsAndCursorsWithinTheirBounds)
{
    Win32Mouse mouse;
    MouseIniText file("Mouse\n"
                      "  TooltipFillTime = 0\n"
                      "  TooltipWidth = 20%\n"
                      "  DragToleranceMS = 250\n"
                      "End\n"
                      "MouseCursor attackmove\n"
                      "  Directions = 20\n"
                      "  HotSpot = X:3 Y:4\n"
                      "End\n"
                      "MouseCursor Scroll\n"
                      "  Directions = 0\n"
                      "End\n");
    // Values out of range are brought to the nearest bound and are no error: a fill time of 0
    // becomes 1, 20 directions become 8 and 0 directions become 1.
    mouse.readMouseIni(&file);
    EXPECT_EQ(file.error, "");
    // Only MouseCursor blocks count, not the Mouse block.
    EXPECT_EQ(mouse.cursorsRead(), 2);
    EXPECT_EQ(mouse.settings().tooltipFillTime, 1);
    EXPECT_FLOAT_EQ(mouse.settings().tooltipWidth, 0.2f);
    EXPECT_EQ(mouse.settings().dragToleranceMs, 250u);
    EXPECT_EQ(mouse.settings().tooltipDelayTime, 50); // untouched default
    // The block is spelled "attackmove" and still reaches cursor 6, because cursor names are
    // matched without regard to case. The lookup in capitals below relies on the same.
    const MouseCursorDef& attackMove = mouse.cursorDef(6);
    EXPECT_EQ(attackMove.directions, 8);
    EXPECT_EQ(attackMove.hotSpot.x, 3);
    EXPECT_EQ(mouse.cursorDef(3).directions, 1);
    EXPECT_EQ(Mouse::cursorIndexOf("PARTICLEUPLINKCANNON"), 39);
    // Both an empty and an unknown name answer -1, so callers must check before using the result
    // as an index.
    EXPECT_EQ(Mouse::cursorIndexOf(""), -1);
    EXPECT_EQ(Mouse::cursorIndexOf("Pointer"), -1);

    // A block that fails part-way leaves its cursor, or the settings, as they were.
    MouseIniText failing("MouseCursor Target\n  Texture = SCCTarget\n  Frames = 2147483647\n  FPS = 1e39\nEnd\n");
    // A copy, not a reference: cursorDef hands out the mouse's own definition, and a reference
    // would compare that with itself. The block above breaks off after its texture line, since
    // 1e39 is beyond the largest float of about 3.4e38.
    const MouseCursorDef target = mouse.cursorDef(4);
    mouse.readMouseIni(&failing);
    EXPECT_NE(failing.error, "");
    EXPECT_EQ(mouse.cursorDef(4).texture, target.texture);
    EXPECT_EQ(mouse.cursorDef(4).frames, target.frames);
    EXPECT_NE(mouse.cursorDef(4).frames, 2147483647);
    MouseIniText failingSettings("Mouse\n  TooltipFillTime = 0\n  TooltipWidth = 50%\n  NoSuchField = 1\nEnd\n");
    // The zero fill time and the 50% width are read before the unknown field fails, so they must
    // be held back until the block ends well. Otherwise the width would now be 0.5.
    mouse.readMouseIni(&failingSettings);
    EXPECT_NE(failingSettings.error, "");
    EXPECT_EQ(mouse.settings().tooltipFillTime, 1) << "the fill time the tooltip divides by stays above 0";
    EXPECT_FLOAT_EQ(mouse.settings().tooltipWidth, 0.2f);

    // A block of no cursor's name is not read: its fields reach the top level and are refused.
    MouseIniText unknown("MouseCursor Pointer\n  HotSpot = X:1 Y:1\nEnd\n");
    mouse.readMouseIni(&unknown);
    EXPECT_NE(unknown.error.find("0xDEAD0006"), std::string::npos) << unknown.error;
}

// Cursor files under a game folder of the test's own.
struct CursorFiles {
    // The local file system is built from the folder's path, so the folder has to be declared, and
    // thereby constructed, before it.
    CursorFiles() : local(folder.path())
    {
        // The values go in by position and must follow the order of the fields in the saved
        // struct.
        saved = {TheLocalFileSystem, TheArchiveFileSystem, TheFileSystem};
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        folder.writeFile("Data/Cursors/Pointer.ANI", ArtWriter::Write_Ani(Tests::pointerCursor(), 10));
        folder.writeFile("Data/Cursors/Busy.ANI", ArtWriter::Write_Ani(Tests::busyCursor(), 6));
        folder.writeFile("Data/Cursors/Scroll1.ANI", ArtWriter::Write_Ani(Tests::pointerCursor(), 10));
        // It has the opening marks of an animated cursor and nothing after them, so it is found by
        // name but cannot be read.
        folder.writeFile("Data/Cursors/Broken.ANI", "RIFF....ACON");
    }
    ~CursorFiles()
    {
        // The globals go back before the members they point to are destroyed.
        TheLocalFileSystem = saved.local;
        TheArchiveFileSystem = saved.archives;
        TheFileSystem = saved.files;
    }
    Tests::TempFolder folder;
    LocalFileSystem local;
    ArchiveFileSystem archives;
    FileSystem files;
    struct {
        LocalFileSystem* local;
        ArchiveFileSystem* archives;
        FileSystem* files;
    } saved;
};

TEST_F(MouseFixture, CursorFilesLoadScaledAnimateAndRefuseNamesOutsideTheGameFiles)
{
    CursorFiles files;
    // "../Cursors/Pointer" would lead to a file that exists, so when Target stays without an image
    // it is the name that was refused and not a missing file. Reading the definitions accepts such
    // a name without error; the refusal comes on loading.
    MouseIniText ini("MouseCursor Arrow\n  Texture = Pointer\nEnd\n"
                     "MouseCursor Move\n  Texture = Busy\nEnd\n"
                     "MouseCursor Scroll\n  Texture = Scroll\n  Directions = 2\nEnd\n"
                     "MouseCursor Target\n  Texture = ../Cursors/Pointer\nEnd\n"
                     "MouseCursor Select\n  Texture = Broken\nEnd\n");
    mouse.readMouseIni(&ini);
    ASSERT_EQ(ini.error, "");
    FakeDisplayServices display;
    mouse.loadCursors(&display, 150, 96);
    EXPECT_TRUE(mouse.hasCursorImage(2, 0));
    // With more than one direction the number is appended to the texture name, while a cursor of
    // one direction uses the bare name, as "Pointer.ANI" does. A missing direction does not stop
    // the others from loading.
    EXPECT_TRUE(mouse.hasCursorImage(3, 1));   // "Scroll1.ANI"
    EXPECT_FALSE(mouse.hasCursorImage(3, 0));  // no "Scroll0.ANI"
    EXPECT_FALSE(mouse.hasCursorImage(4, 0));  // the name is refused
    EXPECT_FALSE(mouse.hasCursorImage(13, 0)); // not a cursor file
    // Letters, digits, underscore and minus are accepted. Separators and dots are not, so a name
    // cannot lead out of the cursor folder.
    EXPECT_FALSE(Win32Mouse::isCursorFileName("a\\b"));
    EXPECT_FALSE(Win32Mouse::isCursorFileName(".."));
    EXPECT_TRUE(Win32Mouse::isCursorFileName("SCCPointer_2-b"));

    // Cursor 2 (Arrow) is current from init: shown at 48 pixels.
    ASSERT_NE(display.shown, nullptr);
    // The cast holds because the fake services create their cursors as FakeCursor. The width is
    // 150% of 32.
    const auto* shown = static_cast<const FakeCursor*>(display.shown);
    EXPECT_EQ(shown->width, 48u);
    // The busy cursor steps at 6 jiffies (100 ms), its last step 12 (200 ms).
    mouse.setCursor(5);
    // Images are compared by address. When the animation comes back to the first one it shows the
    // same object and creates none.
    Os::CursorImage* first = display.shown;
    // A jiffy is a sixtieth of a second, so 6 make 100 ms: after 99 the first image still stands,
    // and one more millisecond moves to the next.
    clock.advanceMilliseconds(99);
    mouse.update();
    EXPECT_EQ(display.shown, first);
    clock.advanceMilliseconds(1);
    mouse.update();
    EXPECT_NE(display.shown, first);
    clock.advanceMilliseconds(100);
    mouse.update();
    EXPECT_EQ(display.shown, first);
    // Hidden, and cursor 0, show nothing.
    mouse.setVisibility(false);
    EXPECT_EQ(display.shown, nullptr);
    // The cursor is made visible again first, so that the empty result below comes from cursor 0
    // and not from the hiding.
    mouse.setVisibility(true);
    mouse.setCursor(0);
    EXPECT_EQ(display.shown, nullptr);
    // Loading without services gives every cursor back.
    mouse.loadCursors(nullptr, 0, 0);
    // Without this the equality below would also hold for 0 and 0.
    EXPECT_GT(display.createdCursors, 0);
    EXPECT_EQ(display.destroyedCursors, display.createdCursors);
}

// Strings 8 pixels per character and 10 high that record their draws as "x,y colour clipLeft-clipRight".
class SizedString : public DisplayString {
public:
    // All strings share the manager's list, so the order of draws is kept across different
    // strings.
    explicit SizedString(Strings& draws) : m_draws(draws) {}
    void getSize(int32_t* width, int32_t* height) const override
    {
        // Either pointer may be null. The size follows from the text length alone: "Barracks" has
        // 8 characters and measures 64 x 10, whatever the wrap width.
        if (width != nullptr)
            *width = 8 * getTextLength();
        if (height != nullptr)
            *height = 10;
    }
    void setWordWrap(int32_t width) override { wrap = width; }
    void setClipRegion(const IRegion2D& region) override { m_clip = region; }
    void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t, int32_t) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "%d,%d %08X/%08X %d-%d", x, y, colour, dropColour, m_clip.lo.x, m_clip.hi.x);
        m_draws.push_back(line);
    }
    int32_t wrap = 0;

private:
    Strings& m_draws;
    // Starts at zero, so a draw recorded with "0-0" was made without a clip region having been
    // set.
    IRegion2D m_clip{};
};

class SizedStrings : public DisplayStringManager {
public:
    // A deque keeps its elements in place as it grows, so the pointers handed out stay valid. In a
    // vector, adding one string could move all the others.
    DisplayString* newDisplayString() override { return &made.emplace_back(draws); }
    // Freeing does nothing, because the strings belong to the deque and live as long as the
    // manager.
    void freeDisplayString(DisplayString*) override {}
    Strings draws;
    std::deque<SizedString> made;
};

struct TooltipFixture : MouseFixture {
    TooltipFixture() : savedStrings(TheDisplayStringManager), savedDisplay(TheDisplay), savedText(TheGameText)
    {
        TheDisplayStringManager = &strings;
        TheDisplay = &display;
        TheGameText = &text;
        // The size is set ahead of init and fitToDisplay, so whatever they take from the display
        // is 400 x 300. The edge positions and wrap widths in the tests depend on it. The base
        // constructor has already run init once, before these fakes were in place.
        display.setWidth(400);
        display.setHeight(300);
        mouse.init();
        mouse.fitToDisplay();
    }
    ~TooltipFixture() override
    {
        TheDisplayStringManager = savedStrings;
        TheDisplay = savedDisplay;
        TheGameText = savedText;
    }
    // The box's fill and outline as "fill x,y w,h colour".
    Strings boxes() const
    {
        Strings lines;
        // Draws pile up over all calls, so a test clears display.draws before it looks at a new
        // situation. Only the first four values and the first colour of each are written.
        for (const Tests::RecordedDraw& draw : display.draws) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %d,%d %d,%d %08X", draw.operation.c_str(), draw.values[0],
                          draw.values[1], draw.values[2], draw.values[3], draw.colours[0]);
            lines.push_back(line);
        }
        return lines;
    }
    void restAt(int x, int y)
    {
        mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, x, y));
        // The first frame registers the move and the second, 100 ms later, finds the mouse at
        // rest. The text's delay must therefore be at most 100 ms. A failed ASSERT leaves only
        // this helper, and the test goes on.
        frame();
        clock.advanceMilliseconds(100);
        frame();
        ASSERT_TRUE(mouse.isTooltipShown());
    }

    DisplayStringManager* savedStrings;
    Display* savedDisplay;
    GameTextInterface* savedText;
    SizedStrings strings;
    Tests::RecordingDisplay display;
    Tests::FakeGameText text;
};

TEST_F(TooltipFixture, TheTooltipBoxFillsOverItsFillTimeWithAHighlightBandAndStaysOnTheDisplay)
{
    mouse.settings().tooltipFillTime = 200;
    mouse.showCursorText(UnicodeString(u"Barracks"), 50, nullptr, 1.0f); // 64 x 10
    restAt(100, 100);
    mouse.drawTooltip(); // the fill starts: nothing of the box's width yet
    clock.advanceMilliseconds(100);
    mouse.drawTooltip(); // half the fill time: 32 pixels
    // The box starts 20 pixels right of the cursor. It is the text with a border of 1 on each
    // side: 10 + 2 = 12 high and first 0 + 2 = 2 wide. Half of the 200 ms shows 32 of 64 pixels,
    // 34 with the border.
    EXPECT_EQ(boxes(), (Strings{"drawFillRect 120,100 2,12 7F141400", "drawOpenRect 120,100 2,12 FF000000",
                                "drawFillRect 120,100 34,12 7F141400", "drawOpenRect 120,100 34,12 FF000000"}));
    // Text in the text colour clipped to the fill, then the highlight over its last 15 pixels.
    ASSERT_EQ(strings.draws.size(), 4u);
    EXPECT_EQ(strings.draws[2], "122,101 FFDCDCDC/FF000000 122-154");
    // The fill ends at 122 + 32 = 154 and the band begins 15 before that, at 139. It is the same
    // text drawn again at the same place, only in another colour and with a narrower clip.
    EXPECT_EQ(strings.draws[3], "122,101 FFFFFF00/FF000000 139-154");

    // Near the right and bottom edges the box goes left of the cursor and above it.
    display.draws.clear();
    clock.advanceMilliseconds(1000);
    restAt(380, 295);
    mouse.drawTooltip();
    mouse.drawTooltip();
    ASSERT_EQ(display.draws.size(), 4u);
    // To the right the box would need 380 + 20 + 66 = 466 of 400 pixels, so it goes to 380 - 64 =
    // 316, and up to 295 - 10 = 285. The width is the full 66 because the fill began 1200 ms ago
    // and this move did not restart it.
    EXPECT_EQ(boxes()[2], "drawFillRect 316,285 66,12 7F141400");

    // Hidden after a move; during a script's screen fade nothing is drawn.
    display.draws.clear();
    mouse.onMouseMessage(mouseMessage(Os::WM_MOUSEMOVE, 200, 200));
    frame();
    frame();
    mouse.drawTooltip();
    EXPECT_TRUE(display.draws.empty());
}

TEST_F(TooltipFixture, AlternateColoursWrapWidthAndTheCursorText)
{
    // Colour 0xFF336699: red 0.2, green 0.4, blue 0.6.
    const Color alt = 0xFF336699u;
    struct Case {
        bool text, back, adjust;
        Color textColour, backColour;
    } cases[] = {
        {false, false, false, 0xFFDCDCDCu, 0x7F141400u},
        {true, false, false, 0xFF336699u, 0x7F141400u},
        {false, true, false, 0xFFDCDCDCu, 0x7F336699u},
        {true, true, true, 0xFF99B2CCu, 0x7F19334Cu},
    };
    // Adjusting moves the text halfway to white and the background halfway to black, rounded down:
    // red 0x33 = 51 gives (51 + 255) / 2 = 153 = 0x99 for the text and 51 / 2 = 25 = 0x19 for the
    // background. The background keeps its alpha of 0x7F whatever colour is passed.
    for (const Case& c : cases) {
        mouse.settings().useTooltipAltTextColor = c.text;
        mouse.settings().useTooltipAltBackColor = c.back;
        mouse.settings().adjustTooltipAltColor = c.adjust;
        mouse.showCursorText(UnicodeString(u"Hint"), -1, &alt, 1.0f);
        EXPECT_EQ(mouse.tooltipTextColour(), c.textColour) << c.text << c.back << c.adjust;
        EXPECT_EQ(mouse.tooltipBackgroundColour(), c.backColour) << c.text << c.back << c.adjust;
        // Without a colour the defaults return, although the switches are still on: they matter
        // only when a colour is given.
        mouse.showCursorText(UnicodeString(u"Hint"), -1, nullptr, 1.0f);
        EXPECT_EQ(mouse.tooltipTextColour(), 0xFFDCDCDCu);
        EXPECT_EQ(mouse.tooltipBackgroundColour(), 0x7F141400u);
    }

    // Wrap: display width x TooltipWidth (15%) x factor, at most the display width, 9 or less gives 120.
    const struct {
        float factor;
        int32_t wrap;
    } wraps[] = {{3.0f, 180}, {0.1f, 120}, {20.0f, 400}, {1.0f, 60}};
    // 400 x 0.15 is 60. Times 3 gives 180, times 0.1 gives 6 and so falls back to 120, and times
    // 20 gives 1200, which is cut to 400.
    for (const auto& w : wraps) {
        mouse.showCursorText(UnicodeString(u"Hint"), -1, nullptr, w.factor);
        EXPECT_EQ(mouse.tooltipWrapWidth(), w.wrap) << w.factor;
    }

    // The cursor text comes from the string table with the definition's colours, centred on the cursor.
    MouseIniText file("MouseCursor Build\n"
                      "  CursorText = CURSOR:Build\n"
                      "  CursorTextColor = R:255 G:128 B:0\n"
                      "  CursorTextDropColor = R:0 G:0 B:64 A:200\n"
                      "End\n");
    mouse.readMouseIni(&file);
    ASSERT_EQ(file.error, "");
    mouse.setPosition(100, 50);
    mouse.setCursor(10);
    // The fake string table answers with the label itself, 12 characters and so 96 pixels wide.
    EXPECT_EQ(mouse.cursorText(), UnicodeString(u"CURSOR:Build"));
    strings.draws.clear();
    mouse.drawCursorText(); // 96 x 10
    // Centred: 100 - 96 / 2 = 52 and 50 - 10 / 2 = 45. A colour without an A part is opaque, while
    // A:200 becomes 0xC8.
    EXPECT_EQ(strings.draws, Strings{"52,45 FFFF8000/C8000040 0-0"});
    mouse.setCursor(2); // no CursorText: the text is cleared
    EXPECT_EQ(mouse.cursorText(), UnicodeString());
}

TEST_F(MouseFixture, TheScrollLockIsNotSetWhileTheCursorIsNotToBeHidden)
{
    bool hide = false;
    // The function is asked at each attempt to lock, not once when it is handed over. That is why
    // changing the flag is enough for the second call to succeed.
    mouse.setHideCursorWhileDragging([&hide] { return hide; });
    mouse.setScrollLock(true);
    EXPECT_FALSE(mouse.isScrollLocked());
    hide = true;
    mouse.setScrollLock(true);
    EXPECT_TRUE(mouse.isScrollLocked());
}

} // namespace MouseTests
