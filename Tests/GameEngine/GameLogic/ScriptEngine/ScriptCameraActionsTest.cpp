// The camera and screen actions: what reaches the tactical view and the client, in order, with
// which values, what a view's refusals change, the camera clock the logic keeps and the time freeze
// held on it.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Tests;
using Lines = std::vector<std::string>;

// Gate and Tower are the two waypoints the tests aim at, so 100 200 0 or 300 40 0 in a recorded
// request tells which one was looked up. The recording client starts with a tactical view; tests
// that need none switch it off before they run an action.
class ScriptCameraActionsTest : public ScriptActionsFixture {
protected:
    ScriptCameraActionsTest()
    {
        twoActiveSides();
        harness.client.hasTacticalView = true;
        addWaypoint("Gate", 1, {100.0f, 200.0f, 0.0f});
        addWaypoint("Tower", 2, {300.0f, 40.0f, 0.0f});
    }
};

// Scripts give times in seconds and the view takes milliseconds. The move time and the time after
// it become whole numbers, while the two ease times stay floats, which is what the second move
// tells apart.
TEST_F(ScriptCameraActionsTest, MovesPassWholeMillisecondsAndFloatEaseTimes)
{
    run("MOVE_CAMERA_TO", {"Gate", 2.5f, 0.25f, 0.5f, 0.75f});
    // 0.0004 s is 0.4 ms: as the move time it is cut to 0, as an ease time it arrives as 0.4.
    run("MOVE_CAMERA_TO", {"Gate", 0.0004f, 0.0f, 0.0004f, 0.0f});
    run("ROTATE_CAMERA", {1.5f, 3.0f, 0.1f, 0.2f});
    run("CAMERA_LOOK_TOWARD_WAYPOINT", {"Tower", 1.0f, 0.0f, 0.0f, 1});
    EXPECT_EQ(takeRequests(),
              (Lines{"moveCameraTo 100 200 0 2500 250 1 500 750", "moveCameraTo 100 200 0 0 0 1 0.4 0",
                     "rotateCamera 1.5 3000 100 200", "rotateCameraTowardPosition 300 40 0 1000 0 0 1"}));
}

// The lookup respects case, so "gate" does not find "Gate". An action whose waypoint is not found
// must leave both the client and the camera clock untouched, otherwise scripts would wait for a
// move that never began.
TEST_F(ScriptCameraActionsTest, WaypointsAreFoundByTheirExactName)
{
    run("MOVE_CAMERA_TO", {"gate", 2.0f, 0.0f, 0.0f, 0.0f});
    run("MOVE_CAMERA_ALONG_WAYPOINT_PATH", {"GATE", 2.0f, 0.0f, 0.0f, 0.0f});
    run("CAMERA_MOD_LOOK_TOWARD", {"tower"});
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_FALSE(engine.isCameraMoving()) << "nothing started";

    run("MOVE_CAMERA_ALONG_WAYPOINT_PATH", {"Gate", 2.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(takeRequests(), (Lines{"moveCameraAlongWaypointPath Gate 2000 1000 1 0 0"}));
}

// The average is taken per axis over the three units: x is (0 + 10 + 20) / 3 = 10, y is (4 + 8 +
// 0) / 3 = 4 and z is (0 + 3 + 0) / 3 = 1.
TEST_F(ScriptCameraActionsTest, TheSelectionIsAveragedWhenTheRequestRuns)
{
    run("MOVE_CAMERA_TO_SELECTION");
    // Selected only after the action ran: the client's selection at flush counts.
    harness.client.selectedPositions = {{0.0f, 4.0f, 0.0f}, {10.0f, 8.0f, 3.0f}, {20.0f, 0.0f, 0.0f}};
    EXPECT_EQ(takeRequests(), (Lines{"cameraModFinalMoveTo 10 4 1"}));
    // An empty selection has no average, so the request ends without moving the view.
    harness.client.selectedPositions.clear();
    run("MOVE_CAMERA_TO_SELECTION");
    EXPECT_TRUE(takeRequests().empty());
}

// The action's second value is the zoom and its third the pitch, but the pitch is sent first. The
// move takes 0 ms, so the look, pitch and zoom that follow it apply to a camera already placed at
// Gate.
TEST_F(ScriptCameraActionsTest, SetupCameraRunsItsFourStepsInOrder)
{
    run("SETUP_CAMERA", {"Gate", 0.5f, 1.0f, "Tower"});
    EXPECT_EQ(takeRequests(), (Lines{"moveCameraTo 100 200 0 0 0 1 0 0", "cameraModLookToward 300 40 0",
                                     "cameraModFinalPitch 1 0 0", "cameraModFinalZoom 0.5 0 0"}));
    // Both waypoints have to be found before the first step: with the second one missing, not even
    // the move to Gate is sent.
    run("SETUP_CAMERA", {"Gate", 0.5f, 1.0f, "Nowhere"});
    EXPECT_TRUE(takeRequests().empty());
}

// A follow with its flag set adds a snap to the unit right after the lock, while the tether with
// its flag at 0 does not. Follow sets snap mode 0 with distance 0, tether sets mode 1 with the
// script's 50.
TEST_F(ScriptCameraActionsTest, FollowAndTetherLockTheCameraOnTheUnit)
{
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setName(AsciiString("Tank1"));
    engine.newMap();
    updateAt(1);
    const std::string id = std::to_string(tank->getID());
    run("CAMERA_FOLLOW_NAMED", {"Tank1", 1});
    run("CAMERA_TETHER_NAMED", {"Tank1", 0, 50.0f});
    // Stopping the tether clears the lock with id 0. The follow after it names no existing unit
    // and adds nothing, so that cleared lock stays the last request.
    run("CAMERA_STOP_TETHER_NAMED");
    run("CAMERA_FOLLOW_NAMED", {"Nobody", 1});
    EXPECT_EQ(takeRequests(), (Lines{"setCameraLock " + id, "snapToCameraLock", "setSnapMode 0 0",
                                     "setCameraLock " + id, "setSnapMode 1 50", "setCameraLock 0"}));
}

// The end looks at the filter in force and does nothing unless it is filter 1, the one the begin
// action sets. Neither no filter (0) nor another filter (2) may be faded out by it.
TEST_F(ScriptCameraActionsTest, BlackAndWhiteEndsOnlyWhileItIsInForce)
{
    for (int32_t filter : {0, 2}) {
        harness.client.filterInForce = filter;
        run("CAMERA_BW_MODE_END", {30});
        EXPECT_TRUE(takeRequests().empty()) << "filter " << filter;
    }
    // Both actions are queued before the flush, and no filter is in force at that point. The end
    // still sends its fade, because it checks the filter when its request runs, after the begin
    // has set filter 1.
    harness.client.filterInForce = 0;
    run("CAMERA_BW_MODE_BEGIN", {15});
    run("CAMERA_BW_MODE_END", {30});
    EXPECT_EQ(takeRequests(),
              (Lines{"setViewFilterMode 1", "setViewFilter 1", "setFadeParameters 15 1", "setFadeParameters 30 -1"}));
}

// The filter is set first and its mode second, and either can be refused. A refused mode has to be
// followed by filter 0, or the view would keep a filter without the mode it was meant to run in.
TEST_F(ScriptCameraActionsTest, MotionBlurFallsBackWhenTheViewRefuses)
{
    run("CAMERA_MOTION_BLUR", {0, 1});
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "setViewFilterMode 11"}));
    harness.client.acceptsFilterModes = false;
    run("CAMERA_MOTION_BLUR", {1, 0});
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "setViewFilterMode 8", "setViewFilter 0"}));

    // The jump still reaches the waypoint when the filter or its mode is refused.
    run("CAMERA_MOTION_BLUR_JUMP", {"Gate", 1});
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "setViewFilterMode 7", "setViewFilter 0", "lookAt 100 200 0"}));
    harness.client.acceptsMotionBlur = false;
    run("CAMERA_MOTION_BLUR_JUMP", {"Gate", 0});
    // When the filter itself is refused, no mode is tried and there is nothing to switch off, so
    // the jump goes straight to lookAt.
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "lookAt 100 200 0"}));
    harness.client.acceptsMotionBlur = true;
    harness.client.acceptsFilterModes = true;
    run("CAMERA_MOTION_BLUR_JUMP", {"Gate", 0});
    // With both accepted there is no lookAt: the waypoint is handed to the filter through
    // setViewFilterPos instead.
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "setViewFilterMode 6", "setViewFilterPos 100 200 0"}));
}

// Letterbox and oversize go to the client itself and still run. The move, the shake and the two
// small scrolls that otherwise follow an oversize need a view and are dropped without an error.
TEST_F(ScriptCameraActionsTest, WithoutATacticalViewOnlyTheScreenRequestsRun)
{
    harness.client.hasTacticalView = false;
    run("CAMERA_LETTERBOX_BEGIN");
    run("MOVE_CAMERA_TO", {"Gate", 1.0f, 0.0f, 0.0f, 0.0f});
    run("SCREEN_SHAKE", {3});
    run("OVERSIZE_TERRAIN", {2});
    run("CAMERA_LETTERBOX_END");
    EXPECT_EQ(takeRequests(),
              (Lines{"hide command bar", "letterbox on", "oversize 2", "show command bar", "letterbox off"}));
    EXPECT_TRUE(engine.isCameraMoving()) << "the clock is logic data, kept with or without a view";
}

// The two scrolls cancel each other, so the view is touched but ends where it was. The values 0
// and 7 show that the number is passed on as given, without a limit.
TEST_F(ScriptCameraActionsTest, TerrainOversizePassesItsValueAndNudgesTheView)
{
    for (int32_t steps : {2, 0, 7}) {
        run("OVERSIZE_TERRAIN", {steps});
        EXPECT_EQ(takeRequests(),
                  (Lines{"oversize " + std::to_string(steps), "scrollBy 0.0001 0.0001", "scrollBy -0.0001 -0.0001"}));
    }
}

// The shake has no place of its own in the script: it is centred on the view's current position,
// here 7 8 9, with the script's 4 as its strength.
TEST_F(ScriptCameraActionsTest, ShakeSkyBoxWeatherAndTheRest)
{
    harness.client.viewPosition = {7.0f, 8.0f, 9.0f};
    run("SCREEN_SHAKE", {4});
    run("CAMERA_SET_DEFAULT", {0.5f, 90.0f, 1.0f});
    run("RESIZE_VIEW_GUARDBAND", {40.0f, 60.0f});
    run("CAMERA_DISABLE_SLAVE_MODE");
    run("SHOW_WEATHER", {0});
    EXPECT_EQ(takeRequests(), (Lines{"shakeAt 7 8 9 4", "setDefaultView 0.5 90 1", "setGuardBandBias 40 60",
                                     "cameraDisableSlaveMode", "weather off"}));

    // The sky box actions write to the global data directly and send the client nothing, so the
    // test puts its own data behind the pointer. The earlier pointer has to be restored before
    // this local object goes out of scope.
    GlobalData data;
    GlobalData* const previous = TheWritableGlobalData;
    TheWritableGlobalData = &data;
    run("DRAW_SKYBOX_BEGIN");
    EXPECT_TRUE(data.drawSkyBox);
    run("DRAW_SKYBOX_END");
    EXPECT_FALSE(data.drawSkyBox);
    TheWritableGlobalData = nullptr;
    run("DRAW_SKYBOX_BEGIN"); // nothing without global data
    TheWritableGlobalData = previous;
    EXPECT_TRUE(takeRequests().empty());
}

// A move of 2000 ms takes 2000 / 33 + 1 = 61 frames in whole numbers, so one started at frame 100
// ends at 161. The end is the first frame on which the camera no longer counts as moving.
TEST_F(ScriptCameraActionsTest, TheCameraClockKeepsTheLatestMoveEnd)
{
    updateAt(100);
    run("MOVE_CAMERA_TO", {"Gate", 2.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.cameraMovementEnd(), 161u) << "moving through frame 160";
    updateAt(110);
    // The zoom of 1000 ms takes 31 frames and would end at 110 + 31 = 141, before the move does.
    run("ZOOM_CAMERA", {0.5f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.cameraMovementEnd(), 161u) << "an earlier end leaves the later one";
    updateAt(160);
    EXPECT_TRUE(engine.isCameraMoving());
    updateAt(161);
    EXPECT_FALSE(engine.isCameraMoving());
    // A look toward a unit lasts its turn and its hold.
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setName(AsciiString("Tank1"));
    engine.newMap();
    updateAt(200);
    // The two times are added before the division: 1000 + 2000 = 3000 ms gives 90 + 1 frames, so
    // the end is 291.
    run("CAMERA_LOOK_TOWARD_OBJECT", {"Tank1", 1.0f, 2.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.cameraMovementEnd(), 200u + 3000u / 33u + 1u);
}

// The division by 33 drops the remainder and one step is added, so 33 and 34 ms both give 2. Zero
// and negative times still give 1 step, which means a move lasts at least one frame.
TEST_F(ScriptCameraActionsTest, ScriptedMoveSteps)
{
    const struct {
        int32_t milliseconds;
        uint32_t steps;
    } cases[] = {{0, 1}, {1, 1}, {33, 2}, {34, 2}, {2000, 61}, {-50, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(GameScriptEngine::scriptedMoveSteps(c.milliseconds), c.steps) << c.milliseconds;
}

// --- The camera's time freeze, held on the script engine's camera clock ---

class ScriptCameraFreezeTest : public ScriptCameraActionsTest {
protected:
    // From frame 100 a one-shot script moves the camera for 2 s (61 frames) and freezes time for
    // the move, the freeze first or last.
    void cinematicAt100(bool freezeFirst)
    {
        // The script runs in the first update after this setup, at frame 100, so the move's end is
        // set to 100 + 61 = 161.
        ScriptAction* move = action("MOVE_CAMERA_TO", {"Gate", 2.0f, 0.0f, 0.0f, 0.0f});
        ScriptAction* freeze = action("CAMERA_MOD_FREEZE_TIME");
        if (freezeFirst)
            script(1, "Cinematic", {condition("CONDITION_TRUE")}, {freeze, move}).oneShot = true;
        else
            script(1, "Cinematic", {condition("CONDITION_TRUE")}, {move, freeze}).oneShot = true;
        engine.newMap();
        harness.logic.setFrame(100);
    }
    // The logic frame after each of `updates` whole logic updates.
    std::vector<uint32_t> framesAfter(int updates)
    {
        // A held update leaves the logic frame as it was, so the same number appears again in the
        // list; a running one adds 1.
        std::vector<uint32_t> frames;
        for (int i = 0; i < updates; ++i) {
            harness.logic.update();
            frames.push_back(harness.logic.getFrame());
        }
        return frames;
    }
    std::vector<uint8_t> block() { return saveBlock(engine); }
    void load(const std::vector<uint8_t>& bytes) { loadBlock(engine, bytes); }
    // 61 updates hold frame 100; then frames 100, 101, ... run.
    static std::vector<uint32_t> heldThenRun(std::size_t from, std::size_t count)
    {
        // Entries 0 to 60 are 100 and entries 61 to 69 are 101 to 109, so from + count may be at
        // most 70. For example, heldThenRun(30, 34) gives 100 thirty-one times, then 101, 102 and
        // 103.
        std::vector<uint32_t> all(61, 100u);
        for (uint32_t frame = 101; all.size() < 70; ++frame)
            all.push_back(frame);
        return {all.begin() + static_cast<std::ptrdiff_t>(from),
                all.begin() + static_cast<std::ptrdiff_t>(from + count)};
    }
};

// With the freeze first, no move exists yet when it is requested, so whether time is held can be
// settled only after the whole script has run. The hold comes from the logic's clock, so a game
// without a view must stop for just as many updates.
TEST_F(ScriptCameraFreezeTest, TimeStandsStillForTheWholeMoveWithOrWithoutAView)
{
    for (const bool view : {true, false})
        for (const bool freezeFirst : {false, true}) {
            SCOPED_TRACE(std::string(view ? "view" : "no view") + (freezeFirst ? ", freeze first" : ", move first"));
            harness.client.hasTacticalView = view;
            engine.reset(); // no script, no freeze, no camera clock
            cinematicAt100(freezeFirst);
            const std::vector<uint32_t> frames = framesAfter(61);
            EXPECT_EQ(frames, std::vector<uint32_t>(61, 100u)) << "61 updates hold frame 100";
            EXPECT_TRUE(engine.isCameraMoving());
            // The frame stands still, so the end moves toward it instead. The first update starts
            // the move and counts nothing off, the other 60 take 1 each: 161 - 60 = 101.
            EXPECT_EQ(engine.cameraMovementEnd(), 101u) << "60 held frames of the move counted off";
            EXPECT_EQ(framesAfter(3), (std::vector<uint32_t>{101u, 102u, 103u})) << "then time runs";
            // The next update takes off one more, which brings the end to 100. That is no longer
            // past frame 100, so the freeze is dropped and the frame advances; from then on the
            // end stays put.
            EXPECT_EQ(engine.cameraMovementEnd(), 100u);
            EXPECT_FALSE(engine.isCameraMoving());
            EXPECT_FALSE(engine.holdsTimeForCameraMove());
        }
}

// With no move in progress the freeze is dropped by the next update, which still advances the
// frame. If it lingered, the later move would be held although its script never asked for that.
TEST_F(ScriptCameraFreezeTest, AFreezeWithoutAMoveEndsAndHoldsNoLaterMove)
{
    harness.logic.setFrame(100);
    run("CAMERA_MOD_FREEZE_TIME");
    EXPECT_EQ(framesAfter(1), std::vector<uint32_t>{101u});
    run("MOVE_CAMERA_TO", {"Gate", 2.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(framesAfter(2), (std::vector<uint32_t>{102u, 103u}));
    // The move starts at frame 101, so its end is 101 + 61 = 162. No update was held, and nothing
    // has been counted off.
    EXPECT_EQ(engine.cameraMovementEnd(), 162u) << "the move's clock runs with the frames";
}

TEST_F(ScriptCameraFreezeTest, ASaveInTheFreezeLoadsAndEndsItOnTheSameUpdate)
{
    cinematicAt100(false);
    EXPECT_EQ(framesAfter(30), heldThenRun(0, 30));
    const std::vector<uint8_t> saved = block();
    EXPECT_EQ(framesAfter(34), heldThenRun(30, 34));

    load(saved);
    // The 34 updates after the save took the logic to frame 103. The frame is kept by the logic
    // and not by this block, so the test sets it back itself.
    harness.logic.setFrame(100);
    EXPECT_EQ(block(), saved);
    EXPECT_EQ(framesAfter(34), heldThenRun(30, 34)) << "the loaded game holds and runs the same frames";

    // A block of version 6 ends before the freeze: it loads with the freeze off and the camera
    // clock as saved, so time runs at once.
    std::vector<uint8_t> older(saved.begin(), saved.end() - 2);
    // The first byte is the block's version and the last two are the freeze flag and the
    // held-update flag, in that order. Cutting those two and writing 6 gives a well-formed older
    // block, whose end is 161 - 29 = 132.
    older[0] = 6;
    load(older);
    harness.logic.setFrame(100);
    EXPECT_EQ(engine.cameraMovementEnd(), 132u) << "29 held frames of the move counted off";
    EXPECT_EQ(framesAfter(2), (std::vector<uint32_t>{101u, 102u}));

    // A held update without a freeze is no state a game reaches.
    std::vector<uint8_t> held = saved;
    // Freeze off together with update held is refused with an exception, so a damaged save cannot
    // stop time with no freeze to release it.
    held[held.size() - 2] = 0;
    held[held.size() - 1] = 1;
    try {
        load(held);
        ADD_FAILURE() << "a hold without a freeze loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
}

} // namespace
