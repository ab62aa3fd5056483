// The game-end, input, time and switch actions, and the view and border requests of scripts: what
// reaches the client and in which order, and what the logic keeps.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"
#include "Tests/Support/RecordingLogicAudio.h"

#include <cstdint>
#include <limits>

namespace {

using namespace Tests;

// Runs the script actions in a world that twoSides sets up. The tests run an action by name, then
// read the requests it sent to the client with takeRequests, or read the state kept in the engine,
// the campaign or the logic. Requests already taken don't come back, so each expected list holds
// just what was sent since the last call.
class GameEndActionsTest : public ScriptActionsFixture {
protected:
    GameEndActionsTest() { twoSides(); }
    // Script updates until the frame, one a frame.
    void updateThrough(uint32_t last)
    {
        // Starts at the frame after the logic's current one, so calls can follow each other:
        // updateThrough(119) and then updateThrough(120) runs exactly one more update. A frame
        // already reached runs nothing.
        for (uint32_t frame = harness.logic.getFrame() + 1; frame <= last; ++frame)
            updateAt(frame);
    }
};

TEST_F(GameEndActionsTest, AVictoryLocksThePlayerOutOpensItsWindowAndCountsDown)
{
    // Set to the opposite of the expected result, so that the true read below can only come from
    // the action.
    campaign.setVictorious(false);
    // Lines are counted as a difference, because the log may already hold lines with the same
    // text.
    const int32_t victoryLines = logLines("script victory");
    run("VICTORY");
    EXPECT_EQ(logLines("script victory"), victoryLines + 1);
    EXPECT_EQ(takeRequests(),
              (std::vector<std::string>{"close windows", "disable input", "load window Menus/Victorious.wnd"}));
    EXPECT_TRUE(campaign.isVictorious());
    EXPECT_EQ(engine.getEndGameTimer(), 120);

    // A second one destroys the first window before it makes the next and starts the count again.
    updateThrough(30);
    // The count drops by one with each update: 120 at the victory, less the 30 updates of frames 1
    // to 30, leaves 90.
    EXPECT_EQ(engine.getEndGameTimer(), 90);
    run("DEFEAT");
    // The order matters here: the victory window goes first, and only then do the steps of a
    // normal game end follow. The count is back at 120 afterwards rather than running on from 90.
    EXPECT_EQ(takeRequests(), (std::vector<std::string>{"destroy window Menus/Victorious.wnd", "close windows",
                                                        "disable input", "load window Menus/Defeat.wnd"}));
    EXPECT_FALSE(campaign.isVictorious());
    EXPECT_EQ(engine.getEndGameTimer(), 120);
}

TEST_F(GameEndActionsTest, ALocalDefeatKeepsInputClosesItsWindowLaterAndTheGameGoesOn)
{
    campaign.setVictorious(true);
    const int32_t defeatLines = logLines("script local defeat");
    run("LOCALDEFEAT");
    EXPECT_EQ(logLines("script local defeat"), defeatLines + 1);
    // Unlike a victory or a full defeat, the list has no request to disable input, since the
    // player may go on looking at the running game.
    EXPECT_EQ(takeRequests(), (std::vector<std::string>{"close windows", "load window Menus/LocalDefeat.wnd"}));
    EXPECT_FALSE(campaign.isVictorious());
    EXPECT_EQ(engine.getEndGameTimer(), -1) << "no end of the game";
    // The two updates around the limit pin down the frame: after 119 updates the window still
    // stands, and update 120 destroys it. One frame earlier or later would fail one of the two
    // checks.
    updateThrough(119);
    EXPECT_TRUE(takeRequests().empty());
    updateThrough(120);
    EXPECT_EQ(takeRequests(), (std::vector<std::string>{"destroy window Menus/LocalDefeat.wnd"}));

    // The player now only watches: a later victory shows the observer's window.
    run("VICTORY");
    // Checks for the one window rather than the whole list, as the choice of window is all that
    // the earlier local defeat is expected to change here.
    EXPECT_TRUE(contains(takeRequests(), "load window Menus/ObserverQuit.wnd"));
}

TEST_F(GameEndActionsTest, AQuickVictoryEndsTheGameNextFrameWithoutAWindow)
{
    run("QUICKVICTORY");
    // The whole list is compared, so a load window request would fail the test.
    EXPECT_EQ(takeRequests(), (std::vector<std::string>{"close windows", "disable input"}));
    EXPECT_TRUE(campaign.isVictorious());
    // A count of 1 rather than 120, so a single update brings it to 0.
    EXPECT_EQ(engine.getEndGameTimer(), 1);
    updateAt(1);
    EXPECT_EQ(engine.getEndGameTimer(), 0) << "ran out: the message that ends the game is queued";
}

TEST_F(GameEndActionsTest, SuppressedWindowsStaySuppressedUntilAnActionClearsThem)
{
    // A checksum mismatch suppresses result windows; a victory clears that before it asks.
    actions.closeWindows(true);
    // If the suppression set by closeWindows(true) outlasted this action, the load window request
    // would be missing from the list.
    run("VICTORY");
    EXPECT_TRUE(contains(takeRequests(), "load window Menus/Victorious.wnd"));
}

TEST_F(GameEndActionsTest, InputTimeAndFrameRateRequests)
{
    run("DISABLE_INPUT");
    run("ENABLE_INPUT");
    run("SET_FPS_LIMIT", {0});
    // A negative limit reaches the client as 0, the same as an explicit 0, while 45 passes
    // unchanged.
    run("SET_FPS_LIMIT", {-3});
    run("SET_FPS_LIMIT", {45});
    run("SET_INFANTRY_LIGHTING_OVERRIDE", {1.5f});
    // The reset has no request of its own: it goes out as an infantry lighting request with the
    // value -1.
    run("RESET_INFANTRY_LIGHTING_OVERRIDE");
    EXPECT_EQ(takeRequests(),
              (std::vector<std::string>{"disable input", "enable input", "fps limit 0", "fps limit 0", "fps limit 45",
                                        "infantry lighting 1.500000", "infantry lighting -1.000000"}));
    // Freezing is state of the script engine, so it's read there straight after the action, with
    // no update in between.
    run("FREEZE_TIME");
    EXPECT_TRUE(engine.isTimeFrozen());
    run("UNFREEZE_TIME");
    EXPECT_FALSE(engine.isTimeFrozen());
}

TEST_F(GameEndActionsTest, HulkLifetimeInWholeFramesTowardZero)
{
    const struct {
        float seconds;
        int32_t frames;
    } cases[] = {{0.0f, 0}, {1.99f, 59}, {2.0f, 60}, {-1.0f, -1}, {1.0e12f, std::numeric_limits<int32_t>::max()}};
    for (const auto& entry : cases) {
        run("SCRIPTING_OVERRIDE_HULK_LIFETIME", {entry.seconds});
        EXPECT_EQ(harness.logic.getHulkLifetimeOverride(), entry.frames) << entry.seconds;
    }
}

TEST_F(GameEndActionsTest, SwitchesOfScoringVictimsAndDifficultyBonuses)
{
    run("DISABLE_SCORING");
    EXPECT_FALSE(harness.logic.isScoreKeepingEnabled());
    run("ENABLE_SCORING");
    EXPECT_TRUE(harness.logic.isScoreKeepingEnabled());
    run("CHOOSE_VICTIM_ALWAYS_USES_NORMAL", {1});
    EXPECT_TRUE(engine.isSquadVictimClosestFirst());

    // The tank exists before the action runs, so the checks cover both effects: the change to
    // objects already in the world and the setting the engine keeps.
    Object* tank = harness.create("Tank", defaultTeam(computer()));
    run("OBJECT_ALLOW_BONUSES", {0});
    EXPECT_FALSE(tank->isReceivingDifficultyBonus());
    EXPECT_FALSE(engine.getObjectsShouldReceiveDifficultyBonus());
    run("OBJECT_ALLOW_BONUSES", {1});
    EXPECT_TRUE(tank->isReceivingDifficultyBonus());
    EXPECT_TRUE(engine.getObjectsShouldReceiveDifficultyBonus());
}

// In a single-player game the bonus scales the maximum health: asking for the setting an object
// already has leaves it as it is, so the bonus is never applied or taken away twice.
TEST_F(GameEndActionsTest, BonusesAnObjectAlreadyHasOrLacksAreNotAppliedAgain)
{
    GlobalData global;
    // The same factor for all three difficulties makes the result independent of the one in force.
    global.humanSoloPlayerHealthBonusEasy = global.humanSoloPlayerHealthBonusNormal =
        global.humanSoloPlayerHealthBonusHard = 1.5f;
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    harness.logic.setGameMode(GAME_SINGLE_PLAYER);
    // Created after the factor and the game mode are set, and for the human player, whose bonuses
    // these are. The tank therefore starts with the bonus already in its maximum health.
    Object* tank = harness.create("Tank", defaultTeam(human()));
    auto* body = dynamic_cast<RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(tank->isReceivingDifficultyBonus());
    const float start = body->maxHealth;
    const struct {
        int32_t allow;
        // The steps run in order on the same tank. With a start of 150 the expected values are
        // 150, 100, 100, 150, 150. Taking the bonus away twice would give about 66.7 at the third
        // step, and applying it twice would give 225 at the first or the last.
        float health;
    } steps[] = {{1, start}, {0, start / 1.5f}, {0, start / 1.5f}, {1, start}, {1, start}};
    for (const auto& step : steps) {
        run("OBJECT_ALLOW_BONUSES", {step.allow});
        EXPECT_FLOAT_EQ(body->maxHealth, step.health) << step.allow;
    }
    TheWritableGlobalData = previous;
}

TEST_F(GameEndActionsTest, BackgroundSoundsPauseAndResumeThroughTheAudioQueue)
{
    RecordingAudio audio;
    LogicAudioQueue queue{audio};
    LogicAudioQueue* const previous = TheLogicAudioQueue;
    TheLogicAudioQueue = &queue;
    run("SUSPEND_BACKGROUND_SOUNDS");
    run("RESUME_BACKGROUND_SOUNDS");
    // The queue isn't flushed, so both records are still waiting: a suspend and the resume after
    // it don't cancel each other out.
    EXPECT_EQ(queue.pendingRecordCount(), 2u);
    // The queue is a local of this test, so the global pointer has to leave it before the test
    // returns.
    TheLogicAudioQueue = previous;
}

TEST_F(GameEndActionsTest, DeletingUnmannedObjectsLeavesTheManned)
{
    Object* manned = harness.create("Tank", defaultTeam(computer()));
    Object* unmanned = harness.create("Tank", defaultTeam(computer()));
    // The two tanks share type and team, so this flag is the only difference the action can go by.
    unmanned->setDisabled(DISABLED_UNMANNED);
    // The ids are noted before the deletion, because the pointer to a deleted object can no longer
    // be used to ask for its id.
    const ObjectID mannedId = manned->getID();
    const ObjectID unmannedId = unmanned->getID();
    run("DELETE_ALL_UNMANNED");
    harness.runFrame();
    EXPECT_NE(harness.logic.findObjectByID(mannedId), nullptr);
    EXPECT_EQ(harness.logic.findObjectByID(unmannedId), nullptr);
}

// The local player only watches: an observer faction.
class ObserverGameEndTest : public ScriptActionsFixture {
protected:
    // The store with the observer faction is in place before the sides are set up, because the
    // third side names that faction. The watcher is added next to the two usual sides and then
    // made the local player.
    ObserverGameEndTest()
    {
        m_previousFactions = ThePlayerTemplateStore;
        ThePlayerTemplateStore = &factions;
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionObserver\n  Side = Observer\n  IsObserver = Yes\nEnd\n"), "");
        twoActiveSides([this] {
            NameKeyDictionary watcher;
            watcher.setAsciiString(key("playerName"), AsciiString("Watcher"));
            watcher.setBool(key("playerIsHuman"), true);
            watcher.setAsciiString(key("playerFaction"), AsciiString("FactionObserver"));
            sides.addSide(watcher);
        });
        // The index depends on how many players come before the watcher. If that number changes,
        // the isObserver assertion in the test fails first.
        players.setLocalPlayer(players.playerAt(3));
    }
    ~ObserverGameEndTest() override { ThePlayerTemplateStore = m_previousFactions; }

    PlayerTemplateStore factions;

private:
    PlayerTemplateStore* m_previousFactions = nullptr;
};

TEST_F(ObserverGameEndTest, AVictoryShowsTheObserversWindow)
{
    ASSERT_TRUE(players.getLocalPlayer()->isObserver());
    run("VICTORY");
    EXPECT_TRUE(contains(takeRequests(), "load window Menus/ObserverQuit.wnd"));
    // The observer gets the same window for a defeat as for a victory, as neither result is its
    // own.
    run("DEFEAT");
    EXPECT_TRUE(contains(takeRequests(), "load window Menus/ObserverQuit.wnd"));
}

class ClientEffectActionsTest : public ScriptActionsFixture {
protected:
    ClientEffectActionsTest()
    {
        twoActiveSides();
        // View requests need a tactical view to arrive; tests that want the other case switch it
        // off themselves.
        harness.client.hasTacticalView = true;
    }
    // The view requests that reached the client since the last call.
    std::vector<ViewRequest> takeViewRequests()
    {
        // Requests wait in the queue until a flush hands them to the client, so without this the
        // list would miss the latest ones. The call also clears the interface requests, so a test
        // that needs those must read them first.
        harness.queue.flush();
        std::vector<ViewRequest> taken;
        taken.swap(harness.client.viewRequests);
        harness.client.interfaceRequests.clear();
        return taken;
    }
};

TEST_F(ClientEffectActionsTest, ViewValuesAsTheViewGetsThem)
{
    // The rolling average has a lower bound of 1, so 0 and -3 both arrive as 1 while 7 passes
    // through. The two motion blur actions share one kind of request and differ only in the
    // number: a follow value of 30 arrives as 44, and the end of the follow as 12.
    const struct {
        const char* action;
        int32_t value;
        ViewRequest::Kind kind;
        int32_t sent;
    } cases[] = {
        {"CAMERA_MOD_SET_ROLLING_AVERAGE", 0, ViewRequest::ROLLING_AVERAGE, 1},
        {"CAMERA_MOD_SET_ROLLING_AVERAGE", -3, ViewRequest::ROLLING_AVERAGE, 1},
        {"CAMERA_MOD_SET_ROLLING_AVERAGE", 7, ViewRequest::ROLLING_AVERAGE, 7},
        {"CAMERA_MOTION_BLUR_FOLLOW", 30, ViewRequest::FILTER, 44},
        {"CAMERA_MOTION_BLUR_END_FOLLOW", 0, ViewRequest::FILTER, 12},
        {"SET_VISUAL_SPEED_MULTIPLIER", 3, ViewRequest::TIME_MULTIPLIER, 3},
        {"CAMERA_MOD_SET_FINAL_SPEED_MULTIPLIER", 2, ViewRequest::FINAL_SPEED, 2},
    };
    for (const auto& entry : cases) {
        // This action takes no parameter, so the 0 in its table row is never passed.
        if (std::string(entry.action) == "CAMERA_MOTION_BLUR_END_FOLLOW")
            run(entry.action);
        else
            run(entry.action, {entry.value});
        const std::vector<ViewRequest> sent = takeViewRequests();
        // An assertion rather than an expectation, since the next lines index the first element.
        ASSERT_EQ(sent.size(), 1u) << entry.action;
        EXPECT_EQ(sent[0].kind, entry.kind) << entry.action;
        EXPECT_EQ(sent[0].integer, entry.sent) << entry.action << " " << entry.value;
    }
}

TEST_F(ClientEffectActionsTest, AShakeNeedsItsWaypointAndSendsItsValuesInTheViewsOrder)
{
    const uint32_t before = harness.queue.cameraRequestCount();
    run("CAMERA_ADD_SHAKER_AT", {"Nowhere", 1.0f, 2.0f, 3.0f});
    // For an unknown waypoint the request isn't even queued, which the count shows before any
    // flush.
    EXPECT_EQ(harness.queue.cameraRequestCount(), before);
    EXPECT_TRUE(takeViewRequests().empty());

    addWaypoint("Quake", 4, {100.0f, 50.0f, 5.0f});
    run("CAMERA_ADD_SHAKER_AT", {"Quake", 1.5f, 2.5f, 300.0f}); // amplitude, seconds, radius
    const std::vector<ViewRequest> sent = takeViewRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, ViewRequest::SHAKE);
    EXPECT_EQ(sent[0].position.x, 100.0f);
    EXPECT_EQ(sent[0].position.y, 50.0f);
    // The script gives amplitude, seconds, radius, and the view takes radius, seconds, amplitude.
    // The three values differ, so a mix-up in the order would show.
    EXPECT_EQ(sent[0].values[0], 300.0f) << "radius";
    EXPECT_EQ(sent[0].values[1], 2.5f) << "seconds";
    EXPECT_EQ(sent[0].values[2], 1.5f) << "amplitude";
}

TEST_F(ClientEffectActionsTest, WithoutATacticalViewNothingRuns)
{
    harness.client.hasTacticalView = false;
    run("CAMERA_MOD_FREEZE_TIME");
    EXPECT_TRUE(takeViewRequests().empty());
}

TEST_F(ClientEffectActionsTest, TheBorderShroudRequestsRunInOrder)
{
    harness.client.hasTacticalView = false; // the display's, not the view's
    run("DISABLE_BORDER_SHROUD");
    run("ENABLE_BORDER_SHROUD");
    const std::vector<ViewRequest> sent = takeViewRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, ViewRequest::BORDER_SHROUD);
    EXPECT_FALSE(sent[0].flag);
    EXPECT_TRUE(sent[1].flag) << "the last one leaves the border shrouded";
}

TEST_F(ClientEffectActionsTest, ForcedSelectionTakesTheLowestIdOfTheTypeAndMovesTheCamera)
{
    RecordingAudio audio;
    LogicAudioQueue queue{audio};
    LogicAudioQueue* const previous = TheLogicAudioQueue;
    TheLogicAudioQueue = &queue;
    GameTeam* team = defaultTeam(human());
    // The soldier is in the same team, so a selection that ignored the type could land on it.
    harness.create("Soldier", team);
    std::vector<Object*> tanks = members("Tank", team, 2);
    // Only the tank expected to be chosen is moved here, so the camera's target below also shows
    // which one was taken.
    tanks[0]->setPosition({10.0f, 20.0f, 0.0f});
    ASSERT_NE(tanks[0]->getDrawable(), nullptr);
    run("OBJECT_FORCE_SELECT", {"teamPlyrHuman", "Tank", 1, "SelectSound"});
    harness.queue.flush();
    // Read before takeViewRequests, which would clear this list.
    EXPECT_EQ(harness.client.interfaceRequests,
              (std::vector<std::string>{"deselect all", "select " + std::to_string(tanks[0]->getID()), "view 8"}));
    EXPECT_EQ(audio.played, (std::vector<std::string>{"SelectSound"}));
    const std::vector<ViewRequest> sent = takeViewRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, ViewRequest::MOVE_TO);
    EXPECT_EQ(sent[0].position.x, 10.0f);

    // A type no member has selects and plays nothing.
    run("OBJECT_FORCE_SELECT", {"teamPlyrHuman", "TankB", 1, "SelectSound"});
    EXPECT_TRUE(takeRequests().empty());
    // The list of played sounds is never emptied, so the 1 is still the sound of the first
    // selection.
    EXPECT_EQ(audio.played.size(), 1u);
    TheLogicAudioQueue = previous;
}

TEST_F(ClientEffectActionsTest, NoneOfTheRequestsChangesTheLogicCrc)
{
    harness.create("Tank", defaultTeam(human()));
    addWaypoint("Quake", 4, {100.0f, 50.0f, 5.0f});
    // Taken after the tank and the waypoint are set up, so that only the actions lie between the
    // two checksums.
    const uint32_t before = harness.logic.getCRC();
    for (const char* name : {"CAMERA_MOD_FREEZE_TIME", "CAMERA_MOD_FREEZE_ANGLE", "CAMERA_MOD_SET_FINAL_ZOOM",
                             "CAMERA_MOD_SET_FINAL_PITCH", "CAMERA_MOTION_BLUR_END_FOLLOW", "DISABLE_BORDER_SHROUD",
                             "ENABLE_BORDER_SHROUD"})
        run(name);
    run("CAMERA_ENABLE_SLAVE_MODE", {"Tank", "Bone01"});
    run("CAMERA_ADD_SHAKER_AT", {"Quake", 1.0f, 1.0f, 1.0f});
    run("OBJECT_FORCE_SELECT", {"teamPlyrHuman", "Tank", 1, "SelectSound"});
    harness.queue.flush();
    EXPECT_EQ(harness.logic.getCRC(), before);
    // Shows that the requests really reached the client, one or more for each of the ten actions
    // on average. Without it, an unchanged checksum could also mean that nothing had run.
    EXPECT_GE(harness.client.viewRequests.size(), 10u);
}

} // namespace
