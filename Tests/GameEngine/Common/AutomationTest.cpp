/*
 * Drives Automation frame by frame with a fake replay player and checks when it asks the program
 * to go on or to quit. Each frameStep call stands for one frame, and the replay's state is changed
 * between calls to play the part of the engine. Exit codes are process-wide, so the test that
 * provokes them puts the former one back.
 */
#include "GameEngine/Common/Automation.h"

#include "GameEngine/Common/System/FatalError.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Playback starts or fails as the valid flag says, and a test ends it by clearing playing.
class FakeReplay final : public ReplayControl {
public:
    bool isGameRunning() override { return gameRunning; }
    bool startPlayback(const std::string& file) override
    {
        started = file;
        playing = valid;
        return valid;
    }
    bool isPlaybackRunning() override { return playing; }
    bool gameRunning = false;
    bool valid = true;
    bool playing = false;
    std::string started;
};

using Outcome = Automation::Outcome;

TEST(Automation, FrameLimits)
{
    Automation quitAfter({false, 0, 30, ""});
    EXPECT_EQ(quitAfter.frameStep(29, 29, nullptr), Outcome::Continue);
    EXPECT_EQ(quitAfter.frameStep(30, 30, nullptr), Outcome::Quit);
    // The limit of 10 is held against the second number: 50 and 9 go on, 51 and 10 quit.
    Automation maxFrames({false, 10, 0, ""});
    EXPECT_EQ(maxFrames.frameStep(50, 9, nullptr), Outcome::Continue);
    EXPECT_EQ(maxFrames.frameStep(51, 10, nullptr), Outcome::Quit);
    // A limit of 0 means no limit, even in runner mode.
    Automation none({true, 0, 0, ""});
    EXPECT_EQ(none.frameStep(100000, 100000, nullptr), Outcome::Continue);
}

TEST(Automation, ReplayStartsOnceNoGameRunsAndEndsTheRunnerRun)
{
    FakeReplay replay;
    replay.gameRunning = true;
    Automation automation({true, 0, 0, "last.rep"});
    // While a game runs the start is put off, not dropped; the next step without a game starts it.
    EXPECT_EQ(automation.frameStep(1, 1, &replay), Outcome::Continue);
    EXPECT_TRUE(replay.started.empty());
    replay.gameRunning = false;
    EXPECT_EQ(automation.frameStep(2, 2, &replay), Outcome::Continue);
    EXPECT_EQ(replay.started, "last.rep");
    EXPECT_EQ(automation.frameStep(3, 3, &replay), Outcome::Continue);
    replay.playing = false;
    EXPECT_EQ(automation.frameStep(4, 4, &replay), Outcome::Quit);

    // Without runner mode the program goes on after the playback.
    FakeReplay other;
    Automation interactive({false, 0, 0, "last.rep"});
    interactive.frameStep(1, 1, &other);
    other.playing = false;
    EXPECT_EQ(interactive.frameStep(2, 2, &other), Outcome::Continue);
}

TEST(Automation, ReplayThatCannotStartSetsExitCodeThree)
{
    const int before = processExitCode();
    FakeReplay invalid;
    invalid.valid = false;
    EXPECT_EQ(Automation({true, 0, 0, "broken.rep"}).frameStep(1, 1, &invalid), Outcome::Quit);
    EXPECT_EQ(processExitCode(), 3);
    // Cleared so that the second 3 can come only from the second failure.
    setProcessExitCode(0);
    // No recorder at all: the playback cannot start either.
    EXPECT_EQ(Automation({false, 0, 0, "x.rep"}).frameStep(1, 1, nullptr), Outcome::Quit);
    EXPECT_EQ(processExitCode(), 3);
    setProcessExitCode(before);
}

TEST(Automation, RunningReplayIsCopiedIntoTheRecordFolder)
{
    Tests::TempFolder folder;
    const std::string replay = folder.writeFile("Replays/run-123.rep", "VALREP data");
    // The target folder does not exist yet, so the copy has to create both levels; the file keeps
    // its name.
    EXPECT_TRUE(copyRunningReplay(replay, folder.path("kept/deeper")));
    std::ifstream copy(folder.path("kept/deeper/run-123.rep"));
    std::string text;
    std::getline(copy, text);
    EXPECT_EQ(text, "VALREP data");
    EXPECT_FALSE(copyRunningReplay(folder.path("missing.rep"), folder.path("kept")));
    EXPECT_FALSE(copyRunningReplay("", folder.path("kept")));
}

} // namespace
