/*
 * Plays scripted movies in a single window and checks the manager's record for it, the frames
 * rendered, the buffer the window shows and the streams left open. A test starts a movie with
 * play(), moves it on with frames(), where one update renders at most one frame, and then compares
 * the lists kept by the player and its last stream. The scripted movie has five frames, 0 to 4,
 * and the expected lists depend on that.
 */
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/WindowVideoManager.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Tests/Support/ScriptedVideo.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using Tests::ScriptedPlayer;
using Tests::ScriptedStream;
using Tests::VideoDisplay;

// Makes the video display the global one while a test runs and hands the global back to the
// world's display afterwards. Member order counts: window is created from world, and videos is
// destroyed before the player whose streams it uses.
class WindowVideoTest : public ::testing::Test {
protected:
    WindowVideoTest() { TheDisplay = &display; }
    ~WindowVideoTest() override { TheDisplay = &world.display; }

    void play(int32_t mode) { videos.playMovie(window, AsciiString("Portrait"), mode); }
    VideoBuffer* shownBuffer() const { return window->getInstanceData()->getVideoBuffer(); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            videos.update();
    }

    Tests::WindowTestWorld world;
    VideoDisplay display;
    ScriptedPlayer player;
    WindowVideoManager videos;
    GameWindow* window = world.window(nullptr, 0, 0, 64, 48);
};

// The address in first serves only as a key to look up in the set of open streams; it is not
// followed, as the stream may be gone by then.
TEST_F(WindowVideoTest, ASecondMovieInAWindowDestroysTheFirst)
{
    play(WINDOW_VIDEO_LOOP);
    const ScriptedStream* first = player.last;
    play(WINDOW_VIDEO_LOOP);
    EXPECT_EQ(videos.recordCount(), 1u);
    EXPECT_EQ(player.open_.count(first), 0u) << "the first stream was closed";
    EXPECT_EQ(player.open_.size(), 1u);
    EXPECT_NE(shownBuffer(), nullptr);
}

// Two updates render frames 0 and 1, three more while hidden render nothing, and the first one
// after showing renders frame 2. No frame is skipped or repeated.
TEST_F(WindowVideoTest, HidingPausesAndShowingResumesAtTheSameFrame)
{
    play(WINDOW_VIDEO_LOOP);
    frames(2);
    window->hide(true);
    frames(3);
    EXPECT_EQ(videos.find(window)->state(), WINDOW_VIDEO_WINDOW_HIDDEN);
    EXPECT_EQ(player.last->rendered, (std::vector<int>{0, 1}));
    window->hide(false);
    frames(1);
    EXPECT_EQ(player.last->rendered, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(shownBuffer(), nullptr);
}

TEST_F(WindowVideoTest, TheEndOfAMovieFollowsItsPlayMode)
{
    play(WINDOW_VIDEO_HOLD_LAST);
    // Five of the eight updates render the five frames; the other three must add nothing.
    frames(8);
    EXPECT_EQ(videos.find(window)->state(), WINDOW_VIDEO_HOLDING);
    EXPECT_EQ(player.last->rendered, (std::vector<int>{0, 1, 2, 3, 4})) << "no frame after the last";
    EXPECT_NE(shownBuffer(), nullptr) << "the last frame stays";

    play(WINDOW_VIDEO_PLAY_ONCE);
    frames(5);
    EXPECT_EQ(videos.find(window)->state(), WINDOW_VIDEO_ENDED);
    EXPECT_EQ(shownBuffer(), nullptr) << "the window's own image returns";

    play(WINDOW_VIDEO_LOOP);
    // Seven updates are one full round of five frames and the first two of the next.
    frames(7);
    EXPECT_EQ(player.last->rendered, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));

    // A stream that says it reached its end ends the movie.
    play(WINDOW_VIDEO_PLAY_ONCE);
    // Set after play(), because each play opens a new stream. One update is then enough to end a
    // movie that still has frames left.
    player.last->endNow = true;
    frames(1);
    EXPECT_EQ(videos.find(window)->state(), WINDOW_VIDEO_ENDED);
}

// With a stream that is not due, updates pass without rendering, so the pace comes from the stream
// and not from the number of updates.
TEST_F(WindowVideoTest, FramesWaitForTheStreamsClock)
{
    play(WINDOW_VIDEO_LOOP);
    player.last->due = false;
    frames(3);
    EXPECT_TRUE(player.last->rendered.empty());
}

TEST_F(WindowVideoTest, AMovieThatCannotOpenLeavesNoRecord)
{
    videos.playMovie(window, AsciiString("NoSuchMovie"), WINDOW_VIDEO_LOOP);
    EXPECT_EQ(videos.recordCount(), 0u);
    EXPECT_EQ(shownBuffer(), nullptr);
}

// After the window manager's update the window pointer must not be used any more, so only the
// record count and the open streams are checked.
TEST_F(WindowVideoTest, ADestroyedWindowsRecordGoesAtTheNextUpdate)
{
    play(WINDOW_VIDEO_LOOP);
    world.manager.winDestroy(window);
    world.manager.update();
    videos.update();
    EXPECT_EQ(videos.recordCount(), 0u);
    EXPECT_TRUE(player.open_.empty()) << "its stream closed";
}

// Both calls work at once, without an update in between. The second play gives reset() something
// to free.
TEST_F(WindowVideoTest, StopAndResetFreeEverything)
{
    play(WINDOW_VIDEO_LOOP);
    videos.stopMovie(window);
    EXPECT_EQ(shownBuffer(), nullptr);
    EXPECT_TRUE(player.open_.empty());
    play(WINDOW_VIDEO_LOOP);
    videos.reset();
    EXPECT_EQ(videos.recordCount(), 0u);
    EXPECT_TRUE(player.open_.empty());
}

} // namespace
