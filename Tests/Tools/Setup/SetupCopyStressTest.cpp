// Copies run again and again from one setup window, cancelled at different moments while the copy
// thread works, so the thread sanitizer sees every hand-over between the window and the copy thread.

#include "Tests/Support/FakeRegistry.h"
#include "Tests/Support/FakeSetupUi.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/SetupWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using orvsetup::SetupWindowState;
using orvsetup::WM_SETUP_DONE;

// The list of delivered events keeps growing over all rounds, so callers compare this count with
// the one taken before the round.
std::size_t doneEvents(const Tests::FakeSetupUi& ui)
{
    return static_cast<std::size_t>(
        std::count_if(ui.delivered.begin(), ui.delivered.end(),
                      [](const orvsetup::SetupEvent& e) { return e.message == WM_SETUP_DONE; }));
}

TEST(SetupCopyStress, RepeatedCopiesCancelledAtAnyMoment)
{
    Tests::TempFolder home;
    Tests::writeSetupCopyFixture(home.path("NGX Games/Valdors"), home.path("NGX Games/Tidecrest"));
    orvsetup::SetupWindowEnvironment environment;
    environment.detection.registry = std::make_shared<Tests::FakeRegistry>();
    // The registry is empty, so ProgramFiles is what leads the detection to the games: they lie in
    // NGX Games below it.
    environment.detection.variable = Tests::fixedEnvironment({{"ProgramFiles", home.path()}});
    // 2^50 bytes, so lack of space does not end a copy. The shift needs the 64-bit type, since an
    // int is too narrow for it.
    environment.freeSpace = [](const fs::path&) { return std::uint64_t{1} << 50; };
    // A real thread, because a body run in place would give the thread sanitizer no hand-over to
    // watch.
    environment.startThread = [](std::function<void()> body) { return std::thread(std::move(body)); };
    const orvsetup::SetupTexts& texts = orvsetup::englishSetupTexts;

    Tests::FakeSetupUi ui;
    orvsetup::SetupWindow window(ui, home.path("target"), texts, environment);
    ASSERT_TRUE(window.open());
    // Four rounds of each kind: 0, 3, 6 and 9 run to the end, 1, 4, 7 and 10 are cancelled at
    // once, the others after a few steps.
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t doneBefore = doneEvents(ui);
        window.command(orvsetup::setupStartCommand);
        ASSERT_EQ(window.state(), SetupWindowState::Copying) << "round " << round;
        switch (round % 3) {
        case 1: // at once
            window.command(orvsetup::setupCloseCommand);
            break;
        case 2: // after a few steps, unless it has ended by then
            // Ends at the first of three things: the done event, four progress entries, or 1000
            // waits of 100 microseconds, about a tenth of a second of sleep.
            for (int wait = 0; wait < 1000 && doneEvents(ui) == doneBefore && ui.progress.size() < 4; ++wait) {
                ui.pump();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            // The copy may have ended during the loop. The window is then idle, and Escape would
            // no longer mean cancelling a copy.
            if (window.state() == SetupWindowState::Copying)
                window.command(orvsetup::setupEscapeCommand);
            break;
        default: // to the end
            break;
        }
        // The loop above may already have delivered this round's done event, and no second one
        // follows, so waiting is right only if the count has not moved.
        if (doneEvents(ui) == doneBefore)
            ui.pumpUntilDone();
        ui.pump();
        ASSERT_EQ(doneEvents(ui), doneBefore + 1) << "round " << round;
        EXPECT_EQ(ui.delivered.back().message, WM_SETUP_DONE);
        EXPECT_EQ(window.state(), SetupWindowState::Idle);
        const std::string& last = ui.logLines.back();
        // A cancel can come too late, so rounds of kind 1 and 2 may end either way. The exit code
        // must still agree with the last log line: texts[10] goes with 0, texts[12] with 2, and
        // another line with -1.
        EXPECT_EQ(window.exitCode(), last == texts[10] ? 0 : last == texts[12] ? 2 : -1) << last;
        if (round % 3 == 0) {
            EXPECT_EQ(window.exitCode(), 0) << "round " << round;
        }
    }
    // The close command was sent while copying, where it must cancel the copy and leave the window
    // open for the next round.
    EXPECT_FALSE(ui.destroyed);
}

} // namespace
