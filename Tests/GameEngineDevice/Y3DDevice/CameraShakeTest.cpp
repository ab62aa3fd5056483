// Camera shakers and the screen shake: the screen shake's cap and reach, a shaker's lifetime in view
// frames, its envelope over distance and age, and the pool its shakers come from.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

using namespace Tests;

namespace {

class CameraShakeTest : public ViewFixture {};

TEST_F(CameraShakeTest, TheScreenShakeIsCappedAt10AndReachesUnder150)
{
    // Every shake is placed relative to the pivot, since distance from there decides how much of
    // it arrives.
    const Coord3D at = pivot();
    view->shakeAt(at, 4);                         // 8
    view->shakeAt(at, 0);                         // 0.5
    view->shakeAt({at.x + 75.0f, at.y, 0.0f}, 1); // half of 1.0
    // The shakes add up: 8 + 0.5 + 0.5 = 9. The third lost half its strength at 75, half of the
    // reach of 150.
    ASSERT_FLOAT_EQ(view->shakeIntensity(), 9.0f);
    view->shakeAt(at, 5); // 12 more
    EXPECT_FLOAT_EQ(view->shakeIntensity(), 10.0f);

    // The reach is exclusive: at exactly 150 nothing arrives any more.
    for (const float away : {150.0f, 400.0f}) {
        view->shakeAt({at.x, at.y + away, 0.0f}, 5);
        EXPECT_FLOAT_EQ(view->shakeIntensity(), 10.0f) << away << " away";
    }
    // At the cap of 10 a wrongly added amount would not show. One update lets the intensity fall
    // first, so the shakes below are checked where an addition would be seen.
    view->update();
    const float decayed = view->shakeIntensity();
    view->shakeAt({at.x + 150.0f, at.y, 0.0f}, 5);
    view->shakeAt({at.x, at.y, 0.0f}, 99); // an unknown type adds nothing
    EXPECT_FLOAT_EQ(view->shakeIntensity(), decayed);
}

TEST_F(CameraShakeTest, AOneSecondShakerIsGoneAfter30ViewFrames)
{
    CameraShakeSystemClass& shakes = CameraShakeSystem();
    view->addCameraShake(pivot(), 1000.0f, 1.0f, 3.0f); // reaches the eye, 509 away
    ASSERT_TRUE(shakes.Has_Shakers());
    view->update(); // constraints are valid: one transform build a frame
    const uint32_t perFrame = view->transformRebuilds();
    // Together with the update above these 28 make 29, one frame short of the second the shaker
    // lasts at 30 frames a second.
    for (int frame = 1; frame < 29; ++frame)
        view->update();
    EXPECT_EQ(view->transformRebuilds() - perFrame, 28u) << "a shaker makes every frame a changed one";
    EXPECT_TRUE(shakes.Has_Shakers()) << "29 frames";
    EXPECT_NE(view->shakeAngles().Length(), 0.0f);
    // The 30th update ends the shaker, and the angles must return to exactly zero or the camera
    // would stay tilted.
    view->update();
    EXPECT_FALSE(shakes.Has_Shakers()) << "30 frames";
    EXPECT_EQ(view->shakeAngles().Length(), 0.0f);
}

TEST_F(CameraShakeTest, AtHalfRadiusAndHalfAgeAShakerGivesAQuarterOfItsIntensity)
{
    // A system of the test's own, so its age moves only through the Advance call below and not
    // with the view.
    CameraShakeSystemClass shakes;
    const Coord3D centre{100.0f, 200.0f, 0.0f};
    shakes.Add_Shaker(centre, 80.0f, 2.0f, 8.0f);
    const float intensity = 8.0f * 3.14159265f / 180.0f;
    // 40 from the centre with a radius of 80 leaves 1 - 40/80 = 1/2. After 1 of 2 seconds the age
    // leaves another 1/2, hence a quarter here and a half at the centre.
    const Vector3 half(140.0f, 200.0f, 0.0f);
    EXPECT_NEAR(shakes.Sum_Amplitudes(half), intensity / 2.0f, 1e-6f);
    shakes.Advance(1.0f);
    EXPECT_NEAR(shakes.Sum_Amplitudes(half), intensity / 4.0f, 1e-6f);
    EXPECT_NEAR(shakes.Sum_Amplitudes(Vector3(100.0f, 200.0f, 0.0f)), intensity / 2.0f, 1e-6f);
    EXPECT_EQ(shakes.Sum_Amplitudes(Vector3(180.5f, 200.0f, 0.0f)), 0.0f) << "beyond the radius";

    // Each axis swings within its scale of the envelope plus the jitter of half the envelope.
    const float a = intensity / 4.0f;
    // The jitter can differ from call to call, so the bounds are tried on 50 results. For X the
    // bound is about 0.0349 * 0.1309 + 0.0175 = 0.022 radians.
    for (int i = 0; i < 50; ++i) {
        const Vector3 angles = shakes.Sum_Rotations(half);
        EXPECT_LE(std::fabs(angles.X), a * 0.1309f + a / 2.0f + 1e-6f);
        EXPECT_LE(std::fabs(angles.Y), a * 0.2618f + a / 2.0f + 1e-6f);
        EXPECT_LE(std::fabs(angles.Z), a * 0.0872665f + a / 2.0f + 1e-6f);
    }
    // A shaker of radius 0 reaches nothing.
    CameraShakeSystemClass flat;
    flat.Add_Shaker(centre, 0.0f, 2.0f, 8.0f);
    // Asked at the very centre, where distance over radius would be 0 / 0; a NaN would fail this
    // comparison.
    EXPECT_EQ(flat.Sum_Rotations(Vector3(100.0f, 200.0f, 0.0f)).Length(), 0.0f);
}

TEST_F(CameraShakeTest, ShakersComeFromBlocksOf256ReleasedWhenAllAreFree)
{
    // The pool is shared by all shaker systems, so shakers left in the global one would upset the
    // slot counts below.
    CameraShakeSystem().Remove_All();
    ASSERT_EQ(CameraShakeSystemClass::Pool_Total_Slots(), 0);
    {
        CameraShakeSystemClass shakes;
        // Even i gives 129 shakers of 0.5 seconds and odd i 128 of 1.5 seconds. The 257th no
        // longer fits into the first block of 256, so a second one is taken.
        for (int i = 0; i < 257; ++i)
            shakes.Add_Shaker({0.0f, 0.0f, 0.0f}, 10.0f, 0.5f + static_cast<float>(i % 2), 1.0f);
        EXPECT_EQ(shakes.Shaker_Count(), 257);
        EXPECT_EQ(CameraShakeSystemClass::Pool_Total_Slots(), 512);
        EXPECT_EQ(CameraShakeSystemClass::Pool_Free_Slots(), 512 - 257);
        shakes.Advance(0.6f);
        EXPECT_EQ(shakes.Shaker_Count(), 128) << "the half-second shakers expired";
        EXPECT_EQ(CameraShakeSystemClass::Pool_Free_Slots(), 512 - 128);
        // 1.6 seconds in all, past the longer lifetime. The blocks go back while the system itself
        // still exists, not only in its destructor.
        shakes.Advance(1.0f);
        EXPECT_FALSE(shakes.Has_Shakers());
        EXPECT_EQ(CameraShakeSystemClass::Pool_Total_Slots(), 0) << "emptied with every slot free";
    }
}

} // namespace
