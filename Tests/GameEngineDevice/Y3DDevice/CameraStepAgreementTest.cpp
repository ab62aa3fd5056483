// The view's scripted moves against the logic's camera clock: the logic never asks the view, so the
// step at which a move reports finished must agree with GameScriptEngine::scriptedMoveSteps for the
// same time, in a view updated once per logic frame and in one drawn at twice that rate.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include <string>

using namespace Tests;

namespace {

enum class Kind { Straight, Path, Rotation, TowardObject, Zoom, Pitch };

struct Case {
    Kind kind;
    int32_t ms;
    int32_t holdMs;
    // Steps until the view reports the move finished (the Part's frame counts).
    int viewSteps;
};

class CameraStepAgreementTest : public ViewFixture {
protected:
    void start(const Case& c)
    {
        view->lookAt({1000.0f, 1000.0f, 0.0f});
        switch (c.kind) {
        case Kind::Straight: view->moveCameraTo({1200.0f, 1100.0f, 0.0f}, c.ms, 1, true, 0.0f, 0.0f); break;
        case Kind::Path: view->moveCameraAlongWaypointPath(&first, c.ms, 0, true, 0.0f, 0.0f); break;
        case Kind::Rotation: view->rotateCamera(0.5f, c.ms, 0.0f, 0.0f); break;
        case Kind::TowardObject: view->rotateCameraTowardObject(INVALID_ID, c.ms, c.holdMs, 0.0f, 0.0f); break;
        case Kind::Zoom: view->zoomCamera(1.3f, c.ms, 0.0f, 0.0f); break;
        case Kind::Pitch: view->pitchCamera(0.8f, c.ms, 0.0f, 0.0f); break;
        }
    }
    // Logic frames until the view reports finished; with `drawnTwice` a render-only frame (the
    // camera blended half-way, then restored) follows each update.
    int framesUntilFinished(bool drawnTwice)
    {
        for (int frame = 1; frame <= 1000; ++frame) {
            view->updateView();
            if (drawnTwice) {
                view->interpolateCamera(0.5f);
                view->restoreCamera();
            }
            if (view->isCameraMovementFinished())
                return frame;
        }
        return -1;
    }

    Waypoint first{1, AsciiString("A"), {1100.0f, 1000.0f, 0.0f}, {}, {}, {}, false};
    Waypoint second{2, AsciiString("B"), {1100.0f, 1150.0f, 0.0f}, {}, {}, {}, false};
};

TEST_F(CameraStepAgreementTest, TheViewFinishesWhenTheLogicClockSaysSo)
{
    first.addLink(&second);
    const Case cases[] = {
        {Kind::Straight, 0, 0, 1},          {Kind::Straight, 33, 0, 2}, {Kind::Straight, 1000, 0, 31},
        {Kind::Straight, 1234, 0, 38},      {Kind::Path, 1, 0, 1},      {Kind::Path, 500, 0, 16},
        {Kind::Path, 2000, 0, 61},          {Kind::Rotation, 0, 0, 1},  {Kind::Rotation, 1000, 0, 30},
        {Kind::TowardObject, 660, 330, 30}, {Kind::Zoom, 20, 0, 1},     {Kind::Zoom, 1000, 0, 30},
        {Kind::Pitch, 500, 0, 15},
    };
    for (const bool drawnTwice : {false, true}) {
        for (const Case& c : cases) {
            const std::string label = "kind " + std::to_string(static_cast<int>(c.kind)) + " ms " +
                                      std::to_string(c.ms) + (drawnTwice ? " drawn twice" : " headless");
            start(c);
            ASSERT_FALSE(view->isCameraMovementFinished()) << label;
            const int frames = framesUntilFinished(drawnTwice);
            EXPECT_EQ(frames, c.viewSteps) << label;
            const int logic = static_cast<int>(GameScriptEngine::scriptedMoveSteps(c.ms + c.holdMs));
            if (c.kind == Kind::Straight || c.kind == Kind::Path) {
                EXPECT_EQ(frames, logic) << label;
            } else {
                // Frame-counted moves end at max(1, t / 33) (+ hold / 33) steps: never after the logic's
                // clock, at most one step before it.
                EXPECT_LE(frames, logic) << label;
                EXPECT_GE(frames, logic - 1) << label;
            }
        }
    }
}

} // namespace
