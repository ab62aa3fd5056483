// The logic frame: the order of its steps, frozen time, a pending new game, the diagnostic lines by
// mode, the grace period, pausing, the network load wait and the timing record.
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/System/LogicTimingReport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Tests;

// Shared ground for the frame tests: it loads the test object types, puts its own GlobalData
// behind TheWritableGlobalData and can send the diagnostic lines to a file. A test calls
// logic.update(), then reads logicCalls() for the steps that ran and the fake services for their
// effects. What the logic asks of the client waits in harness.queue, so a test has to flush the
// queue before it can expect the client to know anything.
class LogicFrameTest : public ::testing::Test {
protected:
    LogicFrameTest()
    {
        harness.load(logicObjectTypes());
        // Kept for the destructor: global dies with the fixture, and TheWritableGlobalData would
        // otherwise point at a dead object in the next test.
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
    }
    ~LogicFrameTest() override
    {
        // Members are destroyed in reverse order, so services goes before harness. A target inside
        // services would then be dead while harness is still being torn down.
        harness.queue.setTarget(&harness.client); // a test may have made the game client its target
        // Closed here because the file lies in folder, which is destroyed only after this body has
        // run.
        closeDiagnosticLogFile();
        // The source outlives the fixture unless it is taken away, and would hand later tests the
        // path of this test's file.
        setLogLineSettingsSource(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }

    // Sends the diagnostic lines to a file of the test's folder.
    void logTo()
    {
        // Static because a lambda without captures can name only variables of static storage. Each
        // call overwrites the path with the folder of the running test.
        static std::string file;
        file = folder.path() + "/crc.txt";
        // loggedLines() finds the file through global, while the settings source below hands the
        // path to the log lines, so both have to name the same file.
        global.diagnosticLogFile = file;
        setLogLineSettingsSource([](LogLineSettings& settings) {
            settings.diagnosticLogFile = file;
            return true;
        });
    }
    // Closes the log before reading, so that lines still held in a buffer are part of the text.
    // Reading leaves the file as it is: a second call without new lines returns the same ones.
    std::vector<std::string> loggedLines()
    {
        closeDiagnosticLogFile();
        return textLines(readFileText(global.diagnosticLogFile));
    }
    // Declared first and so destroyed last, after the members that may still use files in it.
    TempFolder folder;
    LogicTestHarness harness;
    LogicFrameServices services;
    GlobalData global;
    // Bound to a member of harness, so harness has to stay declared above it.
    GameLogic& logic = harness.logic;

private:
    GlobalData* m_previousGlobal;
};

// Fixes the order of one whole skirmish frame. The fakes write their names to logicCalls(), and
// the tank's own update adds "updates", which shows where the object updates fall between the
// recorder and the AI.
TEST_F(LogicFrameTest, AFrameRunsItsStepsInOrder)
{
    logic.setGameMode(GAME_SKIRMISH);
    // With an interval of 1 a CRC message is due on frame 5 as well; at an interval of 100 that
    // frame would send none.
    services.recorder.replayCRCInterval = 1;
    Object* tank = harness.create("Tank");
    ASSERT_NE(tank, nullptr);
    for (BehaviorModule* module : tank->getModules())
        if (auto* update = dynamic_cast<ScriptedUpdate*>(module))
            update->onRun = [](ScriptedUpdate&) { logicCalls().push_back("updates"); };
    // The step runs as frame 5 and then counts on to 6. The client is therefore told 5 while
    // getFrame() already answers 6.
    logic.setFrame(5);
    // Drops whatever loading and creating have written, so the list holds this one frame only.
    logicCalls().clear();
    logic.update();

    const std::vector<std::string> expected{
        "scripts",         "terrain",   "statistics",         "recorder", "updates",    "ai",
        "build assistant", "partition", "command list reset", "weapons",  "locomotors", "victory"};
    EXPECT_EQ(logicCalls(), expected);
    // The client learns the frame through the queue.
    EXPECT_TRUE(harness.client.clientFrames.empty());
    harness.queue.flush();
    EXPECT_EQ(harness.client.clientFrames, std::vector<uint32_t>{5});
    EXPECT_EQ(logic.getFrame(), 6u);
    EXPECT_FALSE(logic.isInUpdate());
    // An assertion, not an expectation, because the next lines index the first message.
    ASSERT_EQ(services.messages.messages().size(), 1u);
    EXPECT_EQ(services.messages.messages()[0]->getType(), MSG_LOGIC_CRC);
    EXPECT_EQ(services.messages.messages()[0]->argumentTypeAt(1), ARG_BOOLEAN);
    EXPECT_FALSE(services.messages.messages()[0]->booleanAt(1));

    // The message's flag says whether a replay is being played back.
    services.recorder.mode = RecorderClass::PLAYBACK;
    // This runs frame 6, again due at an interval of 1. The first message is still in the list, so
    // the new one stands at index 1.
    logic.update();
    EXPECT_TRUE(services.messages.messages().at(1)->booleanAt(1));
}

// The table sets one source of frozen time per row and leaves the others off, so each source is
// shown to work alone. The last part keeps time frozen but has a message waiting that clears the
// game, which lets the frame go through.
TEST_F(LogicFrameTest, FrozenTimeRunsOnlyTheScriptsUnlessTheGameIsBeingCleared)
{
    struct Case {
        bool scriptsFrozen;
        bool heldByDebugWindow;
        bool cameraHoldsTime;
        bool viewFrozen;
        bool frozen;
    };
    const Case cases[] = {
        {true, false, false, false, true},
        {false, true, false, false, true},
        {false, false, true, false, true},  // the scripts' camera clock holds time
        {false, false, false, true, false}, // a view that would hold time is never asked
    };
    // The real game client is the queue's target, over a view whose camera still moves.
    harness.queue.setTarget(&services.client);
    for (const Case& c : cases) {
        harness.scripts.timeFrozen = c.scriptsFrozen;
        harness.scripts.heldByDebugWindow = c.heldByDebugWindow;
        harness.scripts.cameraHoldsTime = c.cameraHoldsTime;
        services.view.timeFrozen = c.viewFrozen;
        // In the last row the view reports both frozen time and an unfinished camera. A step that
        // asked the view in either way would stop there, and the frame would not advance.
        services.view.cameraFinished = !c.viewFrozen;
        const uint32_t before = logic.getFrame();
        logicCalls().clear();
        logic.update();
        if (c.frozen) {
            // A frozen step ends after the scripts and leaves the frame number alone, so the same
            // frame is run again by the next update.
            EXPECT_EQ(logicCalls(), std::vector<std::string>{"scripts"});
            EXPECT_EQ(logic.getFrame(), before);
        } else {
            EXPECT_EQ(logic.getFrame(), before + 1);
        }
        // Checked in both cases, because the frozen step leaves update() early and has to clear
        // the flag on that way out too.
        EXPECT_FALSE(logic.isInUpdate());
    }

    // The last row of the table left the other flags false, so the scripts' own freeze is the only
    // thing holding time here.
    harness.scripts.timeFrozen = true;
    services.commands.pushBack(new GameMessage(MSG_CLEAR_GAME_DATA));
    logicCalls().clear();
    const uint32_t before = logic.getFrame();
    logic.update();
    const std::vector<std::string> calls = logicCalls();
    // Guards the two index reads below; a step that stayed frozen would have written "scripts"
    // alone.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "scripts continue");
    EXPECT_EQ(calls[2], "terrain");
    EXPECT_EQ(logic.getFrame(), before + 1);
}

// While the movie plays, update() runs its steps to the last one, victory, but the frame stays 0
// and the game stays pending. The first update after the movie ends both: pending goes to false
// and the frame to 1.
TEST_F(LogicFrameTest, APendingNewGameWaitsForTheMovieWithoutAdvancingTheFrame)
{
    harness.queue.setTarget(&services.client); // it answers whether a movie plays
    logic.setNewGamePending(true);
    services.display.moviePlaying = true;
    EXPECT_TRUE(logic.isStartWaitingForMovie());
    logic.update();
    EXPECT_EQ(logic.getFrame(), 0u);
    EXPECT_EQ(logicCalls().back(), "victory"); // every step ran

    services.display.moviePlaying = false;
    logic.update();
    EXPECT_FALSE(logic.isNewGamePending());
    EXPECT_EQ(logic.getFrame(), 1u);
}

TEST_F(LogicFrameTest, TheStateLineComesAtFrameOneAndEveryNineHundredthInEveryMode)
{
    logTo();
    for (const int32_t mode : {GAME_NONE, GAME_SHELL, GAME_SKIRMISH}) {
        // Brings the frame back to 0, so that each mode counts the same frames.
        logic.reset();
        logic.setGameMode(mode);
        // Messages left by an earlier mode would be counted into this mode's 19.
        services.messages.destroyAllMessages();
        global.aiStatsInterval = 900;
        global.crcLogInterval = 900;
        logicCalls().clear();
        // Runs 1801 updates, for frames 0 to 1800. With one fewer, frame 1800 would not be run,
        // and its state line and nineteenth CRC message would be lacking.
        for (int i = 0; i <= 1800; ++i)
            logic.update();
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const std::string& line : loggedLines())
            if (line.rfind("STATE", 0) == 0)
                lines.push_back(line);
        const std::string tail = " mode " + std::to_string(mode) + " players 16 objects 0 recorder 0 particles 0/0";
        EXPECT_EQ(lines, (std::vector<std::string>{"STATE frame 1" + tail, "STATE frame 900" + tail,
                                                   "STATE frame 1800" + tail}));
        // The state line comes in all three modes, but the CRC messages, the CRC lines, the AI
        // statistics and the timing report are expected in the skirmish alone.
        const bool checked = mode == GAME_SKIRMISH;
        EXPECT_EQ(services.messages.messages().size(), checked ? 19u : 0u) << mode; // frames 0, 100, ..., 1800
        const std::vector<std::string> all = loggedLines();
        // Without objects the CRC stays the same from frame to frame.
        char crcLine[32];
        // The CRC is padded to eight hex digits. With "900 " and the closing zero that takes 13 of
        // the 32 bytes.
        std::snprintf(crcLine, sizeof(crcLine), "900 %08X", logic.getCRC());
        // Compares whole lines, so "STATE frame 900 ..." is not counted although it holds the same
        // number.
        EXPECT_EQ(std::count(all.begin(), all.end(), std::string(crcLine)), checked ? 1 : 0) << mode;
        EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(), "ai statistics 900"), checked ? 1 : 0);
        EXPECT_EQ(logic.getLogicTimingReport() != nullptr, checked) << mode;
        // Removed so that the null check of a following mode cannot find this mode's report. The
        // unchecked modes make the call too, with no report there to delete.
        logic.deleteLogicTimingReport();
        // The exact comparison with three state lines leaves no room for lines of an earlier mode,
        // so each mode has to begin with the log closed and its text started anew.
        closeDiagnosticLogFile();
    }
}

// An interval of 0 must neither mean "on each frame" nor end up as a divisor. Frames 0, 1 and 2
// pass without a message, and the count still reaches 3.
TEST_F(LogicFrameTest, ACRCIntervalBelowOneSwitchesThePeriodicMessageOff)
{
    logic.setGameMode(GAME_LAN);
    services.recorder.multiplayer = true;
    services.gameInfo.setCRCInterval(0);
    for (int i = 0; i < 3; ++i)
        logic.update();
    EXPECT_TRUE(services.messages.messages().empty());
    EXPECT_EQ(logic.getFrame(), 3u);
}

// Runs the same two first frames without and with a grace period, then the frame at which it ends.
// The log file is needed beside the client's messages, because the end shows up in the log only.
TEST_F(LogicFrameTest, TheGracePeriodBlocksOnlyEnemiesAndAnnouncesItsStart)
{
    logTo();
    harness.client.hasInGameUI = true;
    // Answers the same pattern for whatever label is asked, so the number in the message proves
    // that the pattern was filled in.
    harness.queue.setTextLookup([](const AsciiString&) { return UnicodeString(u"grace %d"); });
    FakePlayerList& players = harness.players;
    players.setRelation(1, 0, ENEMIES);
    players.setRelation(2, 0, NEUTRAL);
    Object* victim = harness.create("Tank", players.player(0).getDefaultTeam());
    Object* enemy = harness.create("Tank", players.player(1).getDefaultTeam());
    Object* neutral = harness.create("Tank", players.player(2).getDefaultTeam());

    // Without a grace period nothing is blocked and nothing announced.
    logic.update();
    // The second update runs frame 1, the frame at which a start would be announced, so the empty
    // message list below means something.
    logic.update();
    EXPECT_FALSE(logic.isHostileActionBlockedByGracePeriod(victim, enemy, 0));
    harness.queue.flush();
    EXPECT_TRUE(harness.client.uiMessages.empty());

    // Goes back to 0 so that frame 1 comes round again, this time with a grace period set.
    logic.setFrame(0);
    logic.setGraceEndFrame(9000);
    // Only the label of the start is known to the text fake. The end at frame 9000 therefore finds
    // no text.
    services.text.labels.insert("ORV:GracePeriodStart");
    logic.update();
    logic.update(); // frame 1
    harness.queue.flush();
    // 9000 frames are announced as 5, which makes 1800 frames to the unit shown.
    EXPECT_EQ(harness.client.uiMessages, std::vector<UnicodeString>{UnicodeString(u"grace 5")});

    EXPECT_TRUE(logic.isHostileActionBlockedByGracePeriod(victim, enemy, 0));
    EXPECT_FALSE(logic.isHostileActionBlockedByGracePeriod(victim, neutral, 0));
    // Without an acting object the mask names the players instead: bit 1 is the enemy, player 1,
    // and bit 2 the neutral player 2. Without a victim, as in the last of these calls, nothing is
    // blocked.
    EXPECT_TRUE(logic.isHostileActionBlockedByGracePeriod(victim, nullptr, 1u << 1));
    EXPECT_FALSE(logic.isHostileActionBlockedByGracePeriod(victim, nullptr, 1u << 2));
    EXPECT_FALSE(logic.isHostileActionBlockedByGracePeriod(nullptr, enemy, 0));

    // The end has no text: no message, but the line all the same.
    logic.setFrame(9000);
    // Runs frame 9000 itself, which writes the line of the end. The question below is then asked
    // at frame 9001.
    logic.update();
    EXPECT_FALSE(logic.isHostileActionBlockedByGracePeriod(victim, enemy, 0));
    harness.queue.flush();
    // The list was not cleared, so the one entry is still the message of the start.
    EXPECT_EQ(harness.client.uiMessages.size(), 1u);
    std::vector<std::string> grace;
    for (const std::string& line : loggedLines())
        if (line.rfind("GRACE", 0) == 0)
            grace.push_back(line);
    EXPECT_EQ(grace, (std::vector<std::string>{"GRACE frame 1 end 9000", "GRACE frame 9000 end 9000"}));
}

// An audio target that plays nothing and writes down only the pause and resume calls with their
// masks, in the order the queue runs them.
class CountingAudio final : public LogicAudioTarget {
public:
    AudioEventRTS* prepareAudioEvent(AudioEventRTS&, AudioHandle&) override { return nullptr; }
    void dispatchPreparedEvent(AudioEventRTS*) override {}
    void releaseEvent(AudioEventRTS*) override {}
    bool isHandlePlaying(AudioHandle) override { return false; }
    const MiscAudio* getMiscAudio() const override { return nullptr; }
    bool isValidAudioEvent(const AudioEventRTS&) override { return true; }
    // The info comes as a raw pointer that the target has to dispose of, so the fake deletes it
    // rather than keeping it.
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) override { delete info; }
    void removeAudioEvent(AudioHandle) override {}
    void removeEventsByName(const AsciiString&) override {}
    void pauseAudio(uint32_t mask) override { calls.push_back("pause " + std::to_string(mask)); }
    void resumeAudio(uint32_t mask) override { calls.push_back("resume " + std::to_string(mask)); }
    void pauseAmbient(bool) override {}
    void setVolume(float, uint32_t) override {}
    void setEventNameEnabled(const AsciiString&, bool) override {}
    void setEventNameVolume(const AsciiString&, float) override {}
    void removeDisabledEvents() override {}
    std::vector<std::string> calls;
};

// Follows two rounds of pausing through both queues: harness.queue carries the mouse and input
// requests to the game client, the local queue the audio requests. Each round starts from other
// mouse and input states, so a value saved in the first round cannot pass for one saved in the
// second.
TEST_F(LogicFrameTest, PausingTwiceChangesNothingAndResumingRestoresWhatThatPauseSaved)
{
    CountingAudio audio;
    LogicAudioQueue queue(audio);
    LogicAudioQueue* previous = TheLogicAudioQueue;
    // The logic reaches the audio through this global pointer. It is put back at the end because
    // queue lives only as long as this test.
    TheLogicAudioQueue = &queue;

    // The game client carries the interface's part out when the requests run.
    harness.queue.setTarget(&services.client);
    services.mouse.visible = false;
    logic.setGamePaused(true, false);
    EXPECT_FALSE(services.mouse.visible) << "nothing before the flush";
    harness.queue.flush();
    EXPECT_TRUE(services.mouse.visible);
    EXPECT_EQ(services.mouse.cursor, Mouse::PAUSE_CURSOR);
    EXPECT_FALSE(services.ui.inputEnabled);
    // If this call saved the state again, it would save the pause's own visible cursor and
    // disabled input, and the resume below would restore those.
    logic.setGamePaused(true, true); // already paused
    logic.setGamePaused(false, false);
    harness.queue.flush();
    EXPECT_FALSE(services.mouse.visible);
    EXPECT_TRUE(services.ui.inputEnabled);

    // A second pause saves anew: the cursor was visible this time.
    services.mouse.visible = true;
    // Input was already off before this pause, so resuming has to leave it off instead of simply
    // switching it on.
    services.ui.inputEnabled = false;
    logic.setGamePaused(true, true);
    logic.setGamePaused(false, true);
    harness.queue.flush();
    EXPECT_TRUE(services.mouse.visible);
    EXPECT_FALSE(services.ui.inputEnabled);
    queue.flush();
    // 14 is 1110 in binary and 15 is 1111, so the second argument of setGamePaused decides whether
    // bit 0 goes along. The repeated pause asked for 15 and left no entry between the first two.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"pause 14", "resume 14", "pause 15", "resume 15"}));
    TheLogicAudioQueue = previous;
}

// The wait is measured from the last sign of life of each slot and ends only when no slot that is
// still loading has reported within a minute.
TEST_F(LogicFrameTest, TheNetworkLoadWaitGivesUpOnlyWhenEveryMissingSlotWasSilentAMinute)
{
    // The logic takes its time from this clock, so minutes pass by advancing it and the test does
    // not have to wait.
    FakeClock clock(1'000'000'000'000ull);
    logic.setClock(&clock);
    logic.setGameMode(GAME_LAN);
    EXPECT_FALSE(logic.areNetworkLoadsDone());
    // Starts the silence of the slots from the present time of the clock.
    logic.resetNetworkLoadTimes();
    for (int32_t slot = 0; slot < GameLogic::NETWORK_SLOTS; ++slot)
        if (slot != 3 && slot != 5)
            logic.onNetworkLoadComplete(slot);

    // Slot 5 keeps reporting every 59 seconds; slot 3 is silent.
    for (int i = 0; i < 3; ++i) {
        // After the second round slot 3 has been silent for 118 seconds, well over a minute. The
        // wait goes on all the same, because slot 5 has just reported.
        clock.advanceMilliseconds(59'000);
        logic.onNetworkLoadProgress(5, 50);
        logic.checkNetworkLoadTimeout();
        EXPECT_FALSE(logic.isStoppedWaitingForLoads());
    }
    // Takes slot 5 out of the slots waited for, which leaves slot 3 alone, and its silence now
    // decides.
    logic.onNetworkLoadComplete(5);
    logic.checkNetworkLoadTimeout();
    EXPECT_TRUE(logic.isStoppedWaitingForLoads()); // slot 3 silent for 177 s
    EXPECT_TRUE(logic.areNetworkLoadsDone());

    // A streamed return to a match never waits; outside network games nothing is waited for.
    logic.reset();
    logic.setGameMode(GAME_LAN);
    EXPECT_FALSE(logic.areNetworkLoadsDone());
    services.network.streamed = true;
    EXPECT_TRUE(logic.areNetworkLoadsDone());
    services.network.streamed = false;
    logic.setGameMode(GAME_SKIRMISH);
    EXPECT_TRUE(logic.areNetworkLoadsDone());
}

// Outside a network game the failed start clears both loading flags and posts a message that
// clears the game data. In a LAN game it leaves the network game instead and posts nothing.
TEST_F(LogicFrameTest, AbandoningAStartReturnsToTheShellOrLeavesTheNetworkGame)
{
    global.loading = true;
    logic.setLoadingGame(true);
    logic.abandonGameStart("a test start");
    EXPECT_EQ(logic.lastStartFailure(), "a test start");
    EXPECT_FALSE(global.loading);
    EXPECT_FALSE(logic.isLoadingGame());
    ASSERT_EQ(services.messages.messages().size(), 1u);
    EXPECT_EQ(services.messages.messages()[0]->getType(), MSG_CLEAR_GAME_DATA);

    logic.setGameMode(GAME_LAN);
    logicCalls().clear();
    logic.abandonGameStart("a test start");
    EXPECT_EQ(logicCalls(), std::vector<std::string>{"network leave"});
    // The list still holds the message of the first part, so a count of 1 means that none was
    // added.
    EXPECT_EQ(services.messages.messages().size(), 1u);
}

// Sets each kind of match state to something other than its value after a reset, checks that it
// took hold, and then expects reset() to undo all of it.
TEST_F(LogicFrameTest, ResetAndPreparingAMapBringTheMatchStateBack)
{
    logic.setGraceEndFrame(900);
    logic.setHulkLifetimeOverride(30);
    // Set to false because the flag answers true after a reset; setting it to true would prove
    // nothing.
    logic.setScriptFlag(1, false);
    logic.setBuildableStatusOverride(harness.thing("Tank"), 2);
    const CommandButton* button = nullptr;
    logic.setCommandButtonOverride(AsciiString("TankSet"), 3, nullptr); // the slot shows nothing
    // The result says that an override exists, and button says which. A null button is thus a
    // valid override, different from having none.
    EXPECT_TRUE(logic.getCommandButtonOverride(AsciiString("TankSet"), 3, button));
    EXPECT_FALSE(logic.getCommandButtonOverride(AsciiString("TankSet"), 4, button));
    // The set's name and the slot have to stay apart in the key. If they were simply joined, slot
    // 0 of "3TankSet" could be mistaken for slot 3 of "TankSet".
    EXPECT_FALSE(logic.getCommandButtonOverride(AsciiString("3TankSet"), 0, button));
    int32_t value = 0;
    EXPECT_TRUE(logic.getBuildableStatusOverride(harness.thing("Tank"), value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(logic.getBuildableStatusOverride(nullptr, value));
    harness.create("Tank");
    logic.setFrame(40);
    logicCalls().clear();
    logic.reset();
    EXPECT_EQ(logicCalls(),
              (std::vector<std::string>{"partition reset", "terrain reset", "ai reset", "scripts reset"}));
    EXPECT_EQ(logic.getObjectCount(), 0u);
    EXPECT_EQ(logic.getFrame(), 0u);
    EXPECT_EQ(logic.getGraceEndFrame(), 0u);
    EXPECT_EQ(logic.getHulkLifetimeOverride(), -1);
    EXPECT_TRUE(logic.getScriptFlag(1));
    EXPECT_FALSE(logic.getBuildableStatusOverride(harness.thing("Tank"), value));
    EXPECT_FALSE(logic.getCommandButtonOverride(AsciiString("TankSet"), 3, button));

    harness.create("Tank");
    const ObjectID next = logic.getNextObjectID();
    // With true the object IDs go on from where they were, with false they start again at 1. The
    // call with true has to come first, since the other one loses the count.
    logic.prepareForNewMap(true);
    EXPECT_EQ(logic.getNextObjectID(), next);
    EXPECT_TRUE(logic.getSleepyHeap().empty());
    logic.prepareForNewMap(false);
    EXPECT_EQ(logic.getNextObjectID(), ObjectID{1});
}

// Feeds 30 slow ticks and one light tick to the report, then compares the totals, which include
// all 31, with the peaks, which ignore the first 30.
TEST(LogicTimingReportTest, TheFirstThirtyTicksSetNoPeakAndTwelveModuleTypesAreListed)
{
    NameKeyGenerator keys;
    NameKeyGenerator* previous = TheNameKeyGenerator;
    TheNameKeyGenerator = &keys;
    LogicTimingReport report;
    for (uint32_t tick = 1; tick <= 30; ++tick) {
        report.beginTick();
        report.addPhase(LogicTimingReport::UPDATES, 50.0);
        report.addModuleUpdate(keys.nameToKey("Slow"), 40.0, tick, "Tank");
        report.endTick(tick);
    }
    EXPECT_EQ(report.peakSum(), 0.0);
    EXPECT_EQ(report.longestUpdate(), 0.0);
    report.beginTick();
    report.addPhase(LogicTimingReport::AI, 2.0);
    // Thirteen types beside "Slow" make 14, two more than are listed. Type0 and Type1 take 1.0 ms
    // and the other eleven 0.5 ms, so the order has ties to settle.
    for (int type = 0; type < 13; ++type)
        report.addModuleUpdate(keys.nameToKey(("Type" + std::to_string(type)).c_str()), type < 2 ? 1.0 : 0.5, 31,
                               nullptr);
    report.endTick(31);
    // The peak comes from the phases, here 2.0 ms of AI. The module times of this tick add up to
    // 7.5 ms and do not enter it.
    EXPECT_EQ(report.peakSum(), 2.0);
    EXPECT_EQ(report.longestUpdate(), 1.0);

    std::string phases, modules, peak;
    ASSERT_TRUE(report.format(phases, modules, peak));
    // The mean is (30 * 50 + 2) / 31 = 48.4516 ms. In the module line below, Slow gets 30 * 40 /
    // 31 = 38.7097 ms and 30 / 31 calls, shown as 1.0, while Type0 gets 1 / 31 = 0.0323 ms and 0.0
    // calls.
    EXPECT_EQ(phases.rfind("LOGIKPHASEN 31 Ticks, 48.4516 ms je Tick", 0), 0u) << phases;
    // Slow first, then the two 1.0 types by key, then the ties of 0.5 by key; 14 types, 12 shown.
    EXPECT_EQ(modules.rfind("LOGIKMODULE 14 Typen (ms je Tick, Aufrufe je Tick, laengster Aufruf ms): Slow 38.7097 "
                            "1.0 40.000 Type0 0.0323 0.0 1.000 Type1 0.0323 0.0 1.000 Type2 ",
                            0),
              0u)
        << modules;
    EXPECT_EQ(modules.find("Type11"), std::string::npos);
    // Slow and Type0 to Type10 fill the twelve places, so Type10 is the last one shown.
    EXPECT_NE(modules.find("Type10"), std::string::npos);
    EXPECT_EQ(peak.rfind("LOGIKSPITZE ab Tick 31: laengster Tick 31 2.000 ms:", 0), 0u) << peak;
    // Type0 and Type1 both took 1.0 ms, and the first one measured keeps the record. The null
    // object name is written as a question mark.
    EXPECT_NE(peak.find("; laengstes Update 1.000 ms Tick 31 Type0 an ?"), std::string::npos) << peak;
    TheNameKeyGenerator = previous;
}

} // namespace

namespace {

using namespace Tests;

// The types answer through the running match: the cannon, which leaves its number to the
// superweapon restriction, gives the match's limit of 2, while the wall keeps its fixed 3. The
// buildable override reaches only the type it was set for.
TEST(MatchOverrideTest, TypesAnswerTheMatchsBuildableOverrideAndSuperweaponLimit)
{
    LogicTestHarness harness;
    harness.load("Object Cannon\n  Buildable = Yes\n  MaxSimultaneousOfType = DeterminedBySuperweaponRestriction\nEnd\n"
                 "Object Wall\n  MaxSimultaneousOfType = 3\nEnd\n");
    const ThingTemplate* cannon = harness.thing("Cannon");
    const ThingTemplate* wall = harness.thing("Wall");
    harness.logic.setSuperweaponLimit(2);
    EXPECT_EQ(cannon->getMaxSimultaneousOfType(), 2);
    EXPECT_EQ(wall->getMaxSimultaneousOfType(), 3);
    EXPECT_EQ(cannon->getBuildable(), BSTATUS_YES);
    harness.logic.setBuildableStatusOverride(cannon, BSTATUS_NO);
    EXPECT_EQ(cannon->getBuildable(), BSTATUS_NO);
    EXPECT_EQ(wall->getBuildable(), BSTATUS_YES);
}

} // namespace

namespace {

using namespace Tests;

// Adds nothing to the fixture; it only gathers these tests under a suite name of their own.
class GameEndTest : public LogicFrameTest {};

// Ends a skirmish after a failed start and reads the calls in two parts: what endGame() does at
// once, and what the client does when the queue is flushed.
TEST_F(GameEndTest, EndingRunsItsStepsOnceAndReportsAFailedStart)
{
    logic.setGameMode(GAME_SKIRMISH);
    harness.create("Tank");
    services.mouse.visible = false;
    // Leaves the failure text behind, which the end of the game later shows in a message box.
    logic.abandonGameStart("a test start");
    logicCalls().clear();
    harness.queue.setTarget(&services.client);
    // Writes into the same list as the fakes, which shows that the blank is raised right after the
    // score screen.
    scoreScreenHooks().raiseBlank = [] { logicCalls().push_back("raise score screen blank"); };
    logic.endGame(true);
    const std::vector<std::string> expected{
        "final statistics", "script windows closed", "partition reset", "terrain reset", "ai reset", "scripts reset"};
    EXPECT_EQ(logicCalls(), expected);
    // The score screen comes and the interface's windows close when the client runs the requests.
    logicCalls().clear();
    harness.queue.flush();
    EXPECT_EQ(logicCalls(),
              (std::vector<std::string>{"score screen", "raise score screen blank", "hide diplomacy", "close chat",
                                        "hide promotion", "hide purchase", "hide quit menu",
                                        "select OptionsMenu.wnd:ButtonBack of OptionsMenu.wnd:OptionsMenuParent",
                                        "message box GUI:Error GUI:ErrorStartingGame: a test start"}));
    EXPECT_EQ(logic.getGameMode(), GAME_NONE);
    EXPECT_EQ(logic.getObjectCount(), 0u);
    EXPECT_TRUE(services.mouse.visible);
    EXPECT_FALSE(logic.isEnding());

    logicCalls().clear();
    // The mode is already GAME_NONE after the first end, so this call has to return before any of
    // its steps.
    logic.endGame(true); // already none
    EXPECT_TRUE(logicCalls().empty());

    // The shell map never shows the score screen, and a start reports its failure once.
    logic.setGameMode(GAME_SHELL);
    logic.endGame(true);
    harness.queue.flush();
    EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(), "score screen"), 0);
    EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(), "raise score screen blank"), 0);
    // The hook is shared by the whole program and would otherwise stay set for later tests.
    scoreScreenHooks().raiseBlank = nullptr;
    EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(),
                         "message box GUI:Error GUI:ErrorStartingGame: a test start"),
              0);
}

// The logic only queues the request; the shell is set aside when the client runs it. Starting the
// shell's own map asks for nothing, since the shell has to stay.
TEST_F(GameEndTest, AStartSetsTheShellAsideThroughTheClient)
{
    harness.queue.setTarget(&services.client);
    for (const int32_t mode : {GAME_SKIRMISH, GAME_SHELL}) {
        logicCalls().clear();
        logic.prepareNewGame(mode, 1, 0);
        EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(), "shell set aside"), 0)
            << "not from the logic step";
        harness.queue.flush();
        EXPECT_EQ(std::count(logicCalls().begin(), logicCalls().end(), "shell set aside"), mode == GAME_SHELL ? 0 : 1)
            << mode;
    }
}

// The first replay ends without a file name in the global data and the program goes on. The second
// has one, and its end makes the engine quit.
TEST_F(GameEndTest, EndingAReplayNamedOnTheCommandLineQuitsTheProgram)
{
    GameEngine engine;
    GameEngine* previous = TheGameEngine;
    TheGameEngine = &engine;
    logic.setGameMode(GAME_REPLAY);
    logic.endGame(false);
    EXPECT_FALSE(engine.isQuitting());
    global.replayFile = "last.rep";
    // The mode has to be set again: the first end left GAME_NONE, and ending from there does
    // nothing.
    logic.setGameMode(GAME_REPLAY);
    logic.endGame(false);
    EXPECT_TRUE(engine.isQuitting());
    EXPECT_EQ(logic.getGameMode(), GAME_NONE);
    TheGameEngine = previous;
}

} // namespace
