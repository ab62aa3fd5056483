// The game scene's lights: infantry and fogged copies of the global lights, dynamic light pulses
// and their reuse, and picking by ray.

#include <gtest/gtest.h>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"

using namespace Tests;

namespace {

// The three checks are non-fatal, so one wrong channel doesn't hide the other two. The label tells
// which call failed, since the reported position is inside this helper.
void expectColour(const Vector3& actual, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(actual.X, r, 1e-6f) << what;
    EXPECT_NEAR(actual.Y, g, 1e-6f) << what;
    EXPECT_NEAR(actual.Z, b, 1e-6f) << what;
}

TEST(SceneLightsTest, InfantryLightsScaleAndClampAndTheFogLightDims)
{
    SceneDataScope scope;
    scope.data->timeOfDay = TIME_OF_DAY_NIGHT;
    scope.data->infantryLightScale[TIME_OF_DAY_NIGHT] = 1.5f;
    // 127 / 254 is exactly 0.5, so the fog light's red is 0.5 x 0.5 = 0.25 and its blue -0.9 x 0.5
    // = -0.45.
    scope.data->fogAlpha = 127;
    scope.data->clearAlpha = 254;
    Held<RTS3DScene> scene(new RTS3DScene());
    Held<LightClass> sun(new LightClass(LightClass::DIRECTIONAL));
    // Blue is negative to test the lower clamp: -0.9 x 1.5 = -1.35 becomes -1, as 0.8 x 1.5 = 1.2
    // becomes 1 in green. Red stays in range at 0.75.
    sun->Set_Diffuse(Vector3(0.5f, 0.8f, -0.9f));
    sun->Set_Ambient(Vector3(0.2f, 0.4f, 0.9f));
    scene->setGlobalLight(sun.object, 0);
    EXPECT_EQ(scene->globalLightCount(), 1u);
    Held<CameraClass> camera(new CameraClass());
    RenderInfoClass info(*camera);
    scene->updateLightEnvironments(info);
    expectColour(scene->peekInfantryLight(0)->Get_Diffuse(), 0.75f, 1.0f, -1.0f, "infantry diffuse x 1.5, clamped");
    expectColour(scene->peekInfantryLight(0)->Get_Ambient(), 0.3f, 0.6f, 1.0f, "infantry ambient x 1.5, clamped");
    expectColour(scene->peekFogLight()->Get_Diffuse(), 0.25f, 0.4f, -0.45f, "fog light x 127 / 254");
    expectColour(sun->Get_Diffuse(), 0.5f, 0.8f, -0.9f, "the global light itself is unchanged");
    EXPECT_EQ(scene->mainLightEnvironment().Get_Light_Count(), 1u);
}

TEST(SceneLightsTest, AGlobalLightSlotHoldsItsOwnReference)
{
    Held<RTS3DScene> scene(new RTS3DScene());
    // A raw pointer is used instead of Held so that the counts can be read: one reference from
    // creation, a second from the slot. Emptying the slot must drop just the second, which leaves
    // the last one for the test to release.
    auto* light = new LightClass(LightClass::DIRECTIONAL);
    scene->setGlobalLight(light, 2);
    EXPECT_EQ(scene->globalLightCount(), 3u) << "one more than the highest index set";
    EXPECT_EQ(light->Num_Refs(), 2);
    scene->setGlobalLight(nullptr, 2);
    EXPECT_EQ(light->Num_Refs(), 1);
    light->Release_Ref();
}

TEST(SceneLightsTest, APulseRisesDecaysDisablesItselfAndIsHandedOutAgain)
{
    Held<RTS3DScene> scene(new RTS3DScene());
    Y3DDynamicLight* light = scene->acquireDynamicLight();
    ASSERT_NE(light, nullptr);
    light->Set_Diffuse(Vector3(1.0f, 0.5f, 0.0f));
    light->Set_Ambient(Vector3(0.2f, 0.2f, 0.2f));
    light->setDecayColor();
    // Ten frames of rise are followed by twenty of decay, so the pulse ends at frame 30. Each
    // rising step adds a tenth of the colour set above and each decaying step takes off a
    // twentieth.
    light->setFrameFade(10, 20);
    for (int frame = 1; frame <= 5; ++frame)
        light->stepFade(1.0f);
    expectColour(light->Get_Diffuse(), 0.5f, 0.25f, 0.0f, "half risen at frame 5");
    for (int frame = 6; frame <= 10; ++frame)
        light->stepFade(1.0f);
    expectColour(light->Get_Diffuse(), 1.0f, 0.5f, 0.0f, "full at frame 10");
    // Nineteen decay steps leave 1/20 of the colour, so the light must still be on. The twentieth
    // brings it to zero and switches it off.
    for (int frame = 11; frame <= 29; ++frame)
        light->stepFade(1.0f);
    EXPECT_TRUE(light->isEnabled()) << "still decaying at frame 29";
    light->stepFade(1.0f);
    EXPECT_FALSE(light->isEnabled()) << "decayed to nothing at frame 30";
    // The same pointer and a count of 1 show that a disabled light is taken before a new one is
    // made. A caller that keeps its pointer after the fade may therefore be holding another
    // caller's light.
    EXPECT_EQ(scene->acquireDynamicLight(), light) << "the disabled light is reused";
    EXPECT_TRUE(light->isEnabled());
    EXPECT_EQ(scene->dynamicLightCount(), 1);
}

TEST(SceneLightsTest, ADecayingRangeNeverFallsBelowTheFarAttenuationStart)
{
    Held<RTS3DScene> scene(new RTS3DScene());
    Y3DDynamicLight* light = scene->acquireDynamicLight();
    light->Set_Far_Attenuation_Range(50.0f, 100.0f);
    light->setDecayRange();
    // With no rise the decay begins at the first step. After 5 of 10 frames the range is 100 x 0.5
    // = 50, which just meets the start; after 7 it would be 30, so only the second check proves
    // the floor.
    light->setFrameFade(0, 10);
    light->stepFade(5.0f);
    float start = 0.0f, end = 0.0f;
    light->Get_Far_Attenuation_Range(start, end);
    EXPECT_FLOAT_EQ(end, 50.0f) << "half of 100, held at the start";
    light->stepFade(2.0f);
    light->Get_Far_Attenuation_Range(start, end);
    EXPECT_FLOAT_EQ(end, 50.0f);
}

TEST(SceneLightsTest, CastRayReturnsTheNearerBoxAndEndsTheRayAtItsContact)
{
    Held<RTS3DScene> scene(new RTS3DScene());
    // The farther box first, so the ray must be shortened by the nearer one found later.
    auto* far = new TestBox(Vector3(20.0f, 0.0f, -50.0f));
    auto* near = new TestBox(Vector3(10.0f, 0.0f, -50.0f));
    scene->Add_Render_Object(far);
    scene->Add_Render_Object(near);
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass(Vector3(0.0f, 0.0f, -50.0f), Vector3(30.0f, 0.0f, -50.0f)), &result);
    ASSERT_TRUE(scene->castRay(query, true, 1));
    EXPECT_EQ(query.CollidedRenderObj, near);
    EXPECT_NEAR(query.Ray.Get_P1().X, 9.0f, 1e-4f) << "the ray ends at the near face of the nearer box";
    // The contact is the end of the shortened ray, so the fraction along it is 1, not the 9/30 it
    // would be along the ray as first given.
    EXPECT_FLOAT_EQ(result.Fraction, 1.0f);

    CollisionResult missed;
    // The same ray moved 5 along Y passes beside both boxes, which reach 1 unit from their
    // centres.
    RayCollisionQuery past(LineSegmentClass(Vector3(0.0f, 5.0f, -50.0f), Vector3(30.0f, 5.0f, -50.0f)), &missed);
    EXPECT_FALSE(scene->castRay(past, true, 1));
    near->Set_Hidden(true);
    far->Set_Hidden(true);
    EXPECT_FALSE(scene->castRay(query, false, 1)) << "hidden objects are skipped unless asked for";
    far->Release_Ref();
    near->Release_Ref();
}

} // namespace
