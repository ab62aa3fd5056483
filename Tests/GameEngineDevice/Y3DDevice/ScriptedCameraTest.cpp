// The tactical view's scripted moves: straight moves and their timing, waypoint paths (collapse,
// the 25-point cut, the shortest total), the corner cut of the path curve, the shutter, rotations,
// the moves under DisableCameraMovements, freeze time and the camera reset.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngine/GameLogic/Map/Waypoint.h"

#include <cmath>
#include <vector>

using namespace Tests;

namespace {

class ScriptedCameraTest : public ViewFixture {
protected:
    // Steps until the view reports the moves finished; the count, or -1 after `limit` steps.
    int stepsUntilFinished(int limit = 2000)
    {
        for (int step = 1; step <= limit; ++step) {
            view->stepCameraMovements();
            if (view->isCameraMovementFinished())
                return step;
        }
        return -1;
    }
    static Waypoint waypoint(int32_t id, float x, float y)
    {
        return Waypoint(id, AsciiString("W"), {x, y, 0.0f}, {}, {}, {}, false);
    }
};

TEST_F(ScriptedCameraTest, AStraightMoveTakesTheLogicStepsOfItsTime)
{
    // Time 0 reaches the target within one frame.
    view->moveCameraTo({1100.0f, 1050.0f, 0.0f}, 0, 1, false, 0.0f, 0.0f);
    EXPECT_FALSE(view->isCameraMovementFinished());
    EXPECT_EQ(stepsUntilFinished(), 1);
    EXPECT_FLOAT_EQ(pivot().x, 1100.0f);
    EXPECT_FLOAT_EQ(pivot().y, 1050.0f);

    // 1,000 ms: 31 steps of 33 ms (the 31st passes 1,000).
    view->moveCameraTo({900.0f, 900.0f, 0.0f}, 1000, 1, false, 0.0f, 0.0f);
    EXPECT_EQ(stepsUntilFinished(), 31);
    EXPECT_FLOAT_EQ(pivot().x, 900.0f);
    EXPECT_FLOAT_EQ(pivot().y, 900.0f);
}

TEST_F(ScriptedCameraTest, WaypointPathsCollapseClosePointsAndStopAt25)
{
    view->lookAt({1000.0f, 1000.0f, 0.0f});
    // 1100 and 1105 are 5 apart: the interior one goes; the last (1205) is close to 1200 and takes
    // its place.
    Waypoint a = waypoint(1, 1100.0f, 1000.0f);
    Waypoint b = waypoint(2, 1105.0f, 1000.0f);
    Waypoint c = waypoint(3, 1200.0f, 1000.0f);
    Waypoint d = waypoint(4, 1205.0f, 1000.0f);
    a.addLink(&b);
    b.addLink(&c);
    c.addLink(&d);
    view->moveCameraAlongWaypointPath(&a, 1000, 0, true, 0.0f, 0.0f);
    const CameraPathMove& path = view->pathMove();
    ASSERT_EQ(path.count, 3);
    EXPECT_FLOAT_EQ(path.point[2].x, 1100.0f);
    EXPECT_FLOAT_EQ(path.point[3].x, 1205.0f);
    EXPECT_FLOAT_EQ(path.totalDistance, 205.0f);

    // Two waypoints linked to each other loop forever: the chain is cut at 25 points.
    Waypoint e = waypoint(5, 1100.0f, 1000.0f);
    Waypoint f = waypoint(6, 1100.0f, 1100.0f);
    e.addLink(&f);
    f.addLink(&e);
    view->moveCameraAlongWaypointPath(&e, 1000, 0, true, 0.0f, 0.0f);
    EXPECT_EQ(view->pathMove().count, 25);
    EXPECT_TRUE(view->pathMove().moving);
}

TEST_F(ScriptedCameraTest, APathShorterThanOneGetsTotalDistanceOne)
{
    const Coord3D at = pivot();
    view->moveCameraTo({at.x + 0.25f, at.y, 0.0f}, 330, 1, false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(view->pathMove().totalDistance, 1.0f);
    EXPECT_FLOAT_EQ(view->pathMove().length[1], 1.0f);
    EXPECT_EQ(stepsUntilFinished(), 11);
    EXPECT_FLOAT_EQ(pivot().x, at.x + 0.25f);
}

TEST_F(ScriptedCameraTest, ThePathCurveCutsTheCornerThroughTheSegmentMidpoints)
{
    // (900, 900) -> (1000, 900) -> (1000, 1000): at the bend the curve passes (987.5, 912.5).
    view->lookAt({900.0f, 900.0f, 0.0f});
    Waypoint a = waypoint(1, 1000.0f, 900.0f);
    Waypoint b = waypoint(2, 1000.0f, 1000.0f);
    a.addLink(&b);
    // 200 units in 6,600 ms at constant speed: one unit per step.
    view->moveCameraAlongWaypointPath(&a, 6600, 0, false, 0.0f, 0.0f);
    float nearBend = 1e9f;
    float nearCorner = 1e9f;
    while (view->stepCameraMovements() && !view->isCameraMovementFinished()) {
        const Coord3D at = pivot();
        nearBend = std::min(nearBend, std::hypot(at.x - 987.5f, at.y - 912.5f));
        nearCorner = std::min(nearCorner, std::hypot(at.x - 1000.0f, at.y - 900.0f));
    }
    EXPECT_LT(nearBend, 0.5f);
    EXPECT_GT(nearCorner, 17.0f) << "the corner itself is never reached";
    EXPECT_FLOAT_EQ(pivot().x, 1000.0f);
    EXPECT_FLOAT_EQ(pivot().y, 1000.0f);
}

TEST_F(ScriptedCameraTest, TheEaseCurveStartsAtRestAndHoldsItsSpeedBetweenInAndOut)
{
    const Coord3D at = pivot();
    // 3,300 ms (100 steps), ease-in and ease-out a quarter each, 300 units.
    view->moveCameraTo({at.x + 300.0f, at.y, 0.0f}, 3300, 1, false, 825.0f, 825.0f);
    std::vector<float> xs{at.x};
    while (!view->isCameraMovementFinished()) {
        view->stepCameraMovements();
        xs.push_back(pivot().x);
    }
    ASSERT_EQ(xs.size(), 102u);
    // p(1/100) at ease-in 0.25 and c = 1.5: (0.01)^2 / 0.375 of the way.
    EXPECT_NEAR(xs[1] - xs[0], 300.0f * 0.0001f / 0.375f, 0.01f);
    // In the middle p rises by 2 / c per unit of time: 4 units per step.
    for (std::size_t i = 30; i < 70; ++i)
        EXPECT_NEAR(xs[i + 1] - xs[i], 4.0f, 0.02f) << "step " << i;
    EXPECT_FLOAT_EQ(xs.back(), at.x + 300.0f);
}

TEST_F(ScriptedCameraTest, ShutterThreeChangesTheCameraEveryThirdStep)
{
    view->lookAt({1000.0f, 1000.0f, 0.0f});
    Waypoint a = waypoint(1, 1300.0f, 1000.0f);
    view->moveCameraAlongWaypointPath(&a, 3300, 99, false, 0.0f, 0.0f);
    EXPECT_EQ(view->pathMove().shutter, 3);
    std::vector<int> changedAt;
    float last = pivot().x;
    for (int step = 1; step <= 30; ++step) {
        view->stepCameraMovements();
        if (pivot().x != last)
            changedAt.push_back(step);
        last = pivot().x;
    }
    EXPECT_EQ(changedAt, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
}

TEST_F(ScriptedCameraTest, RotationsTurnAndStopWithoutATarget)
{
    view->setAngle(0.0f);
    view->rotateCamera(0.25f, 330, 0.0f, 0.0f);
    EXPECT_EQ(stepsUntilFinished(), 10);
    EXPECT_NEAR(view->getAngle(), 3.1415927f / 2.0f, 1e-5f);

    // The camera's own position gives no direction: nothing starts.
    view->rotateCameraTowardPosition(pivot(), 330, 0.0f, 0.0f, false);
    EXPECT_FALSE(view->rotateMove().running);
    EXPECT_TRUE(view->isCameraMovementFinished());

    // Toward a point straight along +y from the pivot: angle 0; reverse goes the long way round.
    const Coord3D at = pivot();
    view->setAngle(0.5f);
    view->rotateCameraTowardPosition({at.x, at.y + 100.0f, 0.0f}, 330, 0.0f, 0.0f, false);
    EXPECT_NEAR(view->rotateMove().targetAngle, 0.0f, 1e-5f);
    view->rotateCameraTowardPosition({at.x, at.y + 100.0f, 0.0f}, 330, 0.0f, 0.0f, true);
    EXPECT_NEAR(view->rotateMove().targetAngle, 6.2831855f, 1e-5f);
}

TEST_F(ScriptedCameraTest, DisabledMovementsTimeOutWithoutMovingTheCamera)
{
    scope.data->disableCameraMovements = true;
    const Coord3D at = pivot();
    const float angle = view->getAngle();
    const float zoom = view->getZoom();
    view->moveCameraTo({at.x + 200.0f, at.y, 0.0f}, 330, 1, false, 0.0f, 0.0f);
    EXPECT_EQ(stepsUntilFinished(), 11);
    view->rotateCamera(1.5f, 330, 0.0f, 0.0f);
    view->zoomCamera(2.0f, 330, 0.0f, 0.0f);
    EXPECT_EQ(stepsUntilFinished(), 10);
    EXPECT_FLOAT_EQ(pivot().x, at.x);
    EXPECT_FLOAT_EQ(view->getAngle(), angle);
    EXPECT_FLOAT_EQ(view->getZoom(), zoom);
    scope.data->disableCameraMovements = false;
}

TEST_F(ScriptedCameraTest, FreezeTimeOutlastsAZoomMoveUntilThePathEnds)
{
    const Coord3D at = pivot();
    view->moveCameraTo({at.x + 100.0f, at.y, 0.0f}, 660, 1, false, 0.0f, 0.0f);
    view->zoomCamera(1.2f, 99, 0.0f, 0.0f);
    view->cameraModFreezeTime();
    for (int step = 0; step < 3; ++step)
        view->stepCameraMovements();
    EXPECT_FLOAT_EQ(view->getZoom(), 1.2f);
    EXPECT_TRUE(view->isTimeFrozen()) << "the zoom move ended, the path has not";
    EXPECT_EQ(stepsUntilFinished(), 18);
    EXPECT_FALSE(view->isTimeFrozen());
}

TEST_F(ScriptedCameraTest, ResetCameraEndsFacingAngleZeroAtTheDefaultZoom)
{
    view->setAngle(1.2f);
    view->setZoom(0.6f);
    view->setFXPitch(0.7f);
    const Coord3D target{800.0f, 900.0f, 0.0f};
    view->resetCamera(target, 330, 0.0f, 0.0f);
    EXPECT_EQ(stepsUntilFinished(), 11);
    EXPECT_NEAR(view->getAngle(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(view->getFXPitch(), 1.0f);
    // Level ground at 0: the default zoom is the highest height over the ground over the offset.
    view->setZoomToDefault();
    const float defaultZoom = view->getZoom();
    view->setZoom(0.6f);
    view->resetCamera(target, 330, 0.0f, 0.0f);
    stepsUntilFinished();
    EXPECT_FLOAT_EQ(view->getZoom(), defaultZoom);
    EXPECT_FLOAT_EQ(pivot().x, 800.0f);
    EXPECT_FLOAT_EQ(pivot().y, 900.0f);
}

} // namespace
