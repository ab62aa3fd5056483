// The camera and screen actions: what reaches the tactical view and the client, in order, with
// which values, what a view's refusals change, and the camera clock the logic keeps.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <string>
#include <vector>

namespace {

using namespace Tests;
using Lines = std::vector<std::string>;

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

TEST_F(ScriptCameraActionsTest, MovesPassWholeMillisecondsAndFloatEaseTimes)
{
    run("MOVE_CAMERA_TO", {"Gate", 2.5f, 0.25f, 0.5f, 0.75f});
    run("MOVE_CAMERA_TO", {"Gate", 0.0004f, 0.0f, 0.0004f, 0.0f});
    run("ROTATE_CAMERA", {1.5f, 3.0f, 0.1f, 0.2f});
    run("CAMERA_LOOK_TOWARD_WAYPOINT", {"Tower", 1.0f, 0.0f, 0.0f, 1});
    EXPECT_EQ(takeRequests(), (Lines{"moveCameraTo 100 200 0 2500 250 1 500 750", "moveCameraTo 100 200 0 0 0 1 0.4 0",
                                     "rotateCamera 1.5 3000 100 200",
                                     "rotateCameraTowardPosition 300 40 0 1000 0 0 1"}));
}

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

TEST_F(ScriptCameraActionsTest, TheSelectionIsAveragedWhenTheRequestRuns)
{
    run("MOVE_CAMERA_TO_SELECTION");
    // Selected only after the action ran: the client's selection at flush counts.
    harness.client.selectedPositions = {{0.0f, 4.0f, 0.0f}, {10.0f, 8.0f, 3.0f}, {20.0f, 0.0f, 0.0f}};
    EXPECT_EQ(takeRequests(), (Lines{"cameraModFinalMoveTo 10 4 1"}));
    harness.client.selectedPositions.clear();
    run("MOVE_CAMERA_TO_SELECTION");
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ScriptCameraActionsTest, SetupCameraRunsItsFourStepsInOrder)
{
    run("SETUP_CAMERA", {"Gate", 0.5f, 1.0f, "Tower"});
    EXPECT_EQ(takeRequests(), (Lines{"moveCameraTo 100 200 0 0 0 1 0 0", "cameraModLookToward 300 40 0",
                                     "cameraModFinalPitch 1 0 0", "cameraModFinalZoom 0.5 0 0"}));
    run("SETUP_CAMERA", {"Gate", 0.5f, 1.0f, "Nowhere"});
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ScriptCameraActionsTest, FollowAndTetherLockTheCameraOnTheUnit)
{
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setName(AsciiString("Tank1"));
    engine.newMap();
    updateAt(1);
    const std::string id = std::to_string(tank->getID());
    run("CAMERA_FOLLOW_NAMED", {"Tank1", 1});
    run("CAMERA_TETHER_NAMED", {"Tank1", 0, 50.0f});
    run("CAMERA_STOP_TETHER_NAMED");
    run("CAMERA_FOLLOW_NAMED", {"Nobody", 1});
    EXPECT_EQ(takeRequests(), (Lines{"setCameraLock " + id, "snapToCameraLock", "setSnapMode 0 0",
                                     "setCameraLock " + id, "setSnapMode 1 50", "setCameraLock 0"}));
}

TEST_F(ScriptCameraActionsTest, BlackAndWhiteEndsOnlyWhileItIsInForce)
{
    for (int32_t filter : {0, 2}) {
        harness.client.filterInForce = filter;
        run("CAMERA_BW_MODE_END", {30});
        EXPECT_TRUE(takeRequests().empty()) << "filter " << filter;
    }
    harness.client.filterInForce = 0;
    run("CAMERA_BW_MODE_BEGIN", {15});
    run("CAMERA_BW_MODE_END", {30});
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilterMode 1", "setViewFilter 1", "setFadeParameters 15 1",
                                     "setFadeParameters 30 -1"}));
}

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
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "lookAt 100 200 0"}));
    harness.client.acceptsMotionBlur = true;
    harness.client.acceptsFilterModes = true;
    run("CAMERA_MOTION_BLUR_JUMP", {"Gate", 0});
    EXPECT_EQ(takeRequests(), (Lines{"setViewFilter 2", "setViewFilterMode 6", "setViewFilterPos 100 200 0"}));
}

TEST_F(ScriptCameraActionsTest, WithoutATacticalViewOnlyTheScreenRequestsRun)
{
    harness.client.hasTacticalView = false;
    run("CAMERA_LETTERBOX_BEGIN");
    run("MOVE_CAMERA_TO", {"Gate", 1.0f, 0.0f, 0.0f, 0.0f});
    run("SCREEN_SHAKE", {3});
    run("OVERSIZE_TERRAIN", {2});
    run("CAMERA_LETTERBOX_END");
    EXPECT_EQ(takeRequests(), (Lines{"hide command bar", "letterbox on", "oversize 2", "show command bar", "letterbox off"}));
    EXPECT_TRUE(engine.isCameraMoving()) << "the clock is logic data, kept with or without a view";
}

TEST_F(ScriptCameraActionsTest, TerrainOversizePassesItsValueAndNudgesTheView)
{
    for (int32_t steps : {2, 0, 7}) {
        run("OVERSIZE_TERRAIN", {steps});
        EXPECT_EQ(takeRequests(), (Lines{"oversize " + std::to_string(steps), "scrollBy 0.0001 0.0001",
                                         "scrollBy -0.0001 -0.0001"}));
    }
}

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

TEST_F(ScriptCameraActionsTest, TheCameraClockKeepsTheLatestMoveEnd)
{
    updateAt(100);
    run("MOVE_CAMERA_TO", {"Gate", 2.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.cameraMovementEnd(), 161u) << "moving through frame 160";
    updateAt(110);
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
    run("CAMERA_LOOK_TOWARD_OBJECT", {"Tank1", 1.0f, 2.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.cameraMovementEnd(), 200u + 3000u / 33u + 1u);
}

TEST_F(ScriptCameraActionsTest, ScriptedMoveSteps)
{
    const struct {
        int32_t milliseconds;
        uint32_t steps;
    } cases[] = {{0, 1}, {1, 1}, {33, 2}, {34, 2}, {2000, 61}, {-50, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(GameScriptEngine::scriptedMoveSteps(c.milliseconds), c.steps) << c.milliseconds;
}

} // namespace
