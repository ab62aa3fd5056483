// The status circle's dot and fade quad.

#include <gtest/gtest.h>

#include <cmath>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/RecordingBackend.h"

using namespace Tests;

namespace {

// Renders a status circle through a recording backend and checks which parts were drawn and how
// often the dot was rebuilt, then checks the vertex builders and the 2D scene's circle without
// that fixture. Fade and status colour are set through static calls, so they belong to no single
// circle, and the fixture clears the fade before and after each of its tests.
class StatusCircleTest : public ::testing::Test {
protected:
    StatusCircleTest()
    {
        RenderDevice::Set_Render_Backend(&backend);
        scope.logic.setGameMode(GAME_SKIRMISH);
        Y3DStatusCircle::setFade(0, 0.0f);
    }
    ~StatusCircleTest() override
    {
        Y3DStatusCircle::setFade(0, 0.0f);
        // This body runs before the members are destroyed, so the renderer lets go of the backend
        // while it still exists.
        RenderDevice::Set_Render_Backend(nullptr);
    }
    void render(Y3DStatusCircle& circle)
    {
        RenderInfoClass info(*camera);
        circle.Render(info);
    }

    SceneDataScope scope;
    RecordingBackend backend;
    Held<CameraClass> camera{new CameraClass()};
};

TEST_F(StatusCircleTest, NothingIsDrawnInTheShell)
{
    scope.data->showTeamDot = true;
    Y3DStatusCircle::setFade(4, 0.5f);
    Held<Y3DStatusCircle> circle(new Y3DStatusCircle());
    // Dot and fade are both switched on by now, so only the game mode can account for an empty
    // result. The same circle draws both parts once the mode changes back, which shows that the
    // mode is read at each render.
    scope.logic.setGameMode(GAME_SHELL);
    render(*circle);
    EXPECT_EQ(circle->drawnParts(), Y3DStatusCircle::DREW_NOTHING);
    scope.logic.setGameMode(GAME_SKIRMISH);
    render(*circle);
    EXPECT_EQ(circle->drawnParts(), Y3DStatusCircle::DREW_DOT | Y3DStatusCircle::DREW_FADE);
}

TEST_F(StatusCircleTest, AColourChangeShowsAtTheNextRender)
{
    scope.data->showTeamDot = true;
    Held<Y3DStatusCircle> circle(new Y3DStatusCircle());
    render(*circle);
    EXPECT_EQ(circle->dotRebuilds(), 1u);
    EXPECT_EQ(circle->shaderWord(), 623799u);
    render(*circle);
    EXPECT_EQ(circle->dotRebuilds(), 1u) << "an unchanged colour is not rewritten";
    // The static setter only leaves a change pending. The next render rewrites the dot, taking the
    // count from 1 to 2, and clears the flag.
    Y3DStatusCircle::setStatusColor(0x3366CC);
    EXPECT_EQ(circle->dotRebuilds(), 1u) << "nothing before the render";
    render(*circle);
    EXPECT_EQ(circle->dotRebuilds(), 2u);
    EXPECT_FALSE(Y3DStatusCircle::isStatusColorChanged());
}

TEST_F(StatusCircleTest, WithoutTheTeamDotSwitchOnlyTheFadeQuadIsDrawn)
{
    scope.data->showTeamDot = false;
    Held<Y3DStatusCircle> circle(new Y3DStatusCircle());
    render(*circle);
    EXPECT_EQ(circle->drawnParts(), Y3DStatusCircle::DREW_NOTHING);
    Y3DStatusCircle::setFade(4, 0.5f);
    render(*circle);
    EXPECT_EQ(circle->drawnParts(), Y3DStatusCircle::DREW_FADE);
}

TEST(StatusCircleGeometry, TheDotIsTwentyTrianglesOfRadiusTwoHundredthsAtAlpha127)
{
    Y3DStatusCircle::Vertex dot[Y3DStatusCircle::DOT_VERTEX_COUNT];
    Y3DStatusCircle::buildDotVertices(0x102030, dot);
    // Vertices come in threes with the centre first, so triangle i starts at i * 3 and the last
    // one, i = 19, ends at index 59.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(dot[i * 3].x, 0.0f);
        EXPECT_NEAR(std::hypot(dot[i * 3 + 1].x, dot[i * 3 + 1].y), 0.02f, 1e-6f);
        EXPECT_EQ(dot[i * 3].colour, 0x7F102030u);
    }
    EXPECT_NEAR(dot[59].x, 0.02f, 1e-7f) << "the last rim point closes the circle at angle 0";
    EXPECT_EQ(dot[59].y, 0.0f);
    Y3DStatusCircle::Vertex fade[Y3DStatusCircle::FADE_VERTEX_COUNT];
    Y3DStatusCircle::buildFadeVertices(0.5f, fade);
    EXPECT_EQ(fade[0].colour, 0xFF7F7F7Fu) << "v = integer(0.5 x 255) = 127";
    EXPECT_EQ(fade[1].x, 1.0f);
    EXPECT_EQ(fade[1].y, 1.0f);
}

TEST(StatusCircleGeometry, TheTwoDSceneOwnsOneStatusCircle)
{
    Held<RTS2DScene> scene(new RTS2DScene());
    // A null circle must end the test here, because the next line dereferences it.
    ASSERT_NE(scene->peekStatusCircle(), nullptr);
    EXPECT_TRUE(scene->peekStatusCircle()->Is_In_Scene());
    EXPECT_FLOAT_EQ(scene->Get_Ambient_Light().X, 1.0f);
}

} // namespace
