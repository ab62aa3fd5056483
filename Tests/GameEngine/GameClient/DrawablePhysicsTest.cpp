// The client-side sway of vehicles: each locomotor look's spring model, the guard that keeps the
// transform untouched, and the weapon recoil that feeds the acceleration tilt.
#include "GameEngine/Common/INI/GlobalData.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tests;

namespace {

// Three locomotors, each with a different look. The wheels have a suspension whose lower limit of
// -1 is what the settling test checks, and a bounce amount for the random bounce. The rocket's
// wobble rate is 0, so the thrust test can expect no movement.
const char* const Locomotors = "Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 30\n  Appearance = FOUR_WHEELS\n"
                               "  HasSuspension = Yes\n  MaximumWheelExtension = -1\n  BounceAmount = 60\nEnd\n"
                               "Locomotor Treads\n  Surfaces = GROUND\n  Speed = 30\n  Appearance = TREADS\nEnd\n"
                               "Locomotor Rocket\n  Surfaces = AIR\n  Speed = 30\n  Appearance = THRUST\n"
                               "  ThrustWobbleRate = 0\nEnd\n";

// Builds the definition of a vehicle that differs from the others just in its name and locomotor.
// The physics behaviour and the AI module are needed by physics() and topSpeed() below.
std::string vehicle(const char* name, const char* locomotor)
{
    // Starting from a std::string makes each + a string join, as two character pointers cannot be
    // added.
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 5\n  GeometryHeight = 5\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
           "  Draw = RecordingDraw ModuleTag_Draw\n    Label = 1\n  End\n"
           "  Locomotor = SET_NORMAL " +
           locomotor + "\nEnd\n";
}

class DrawablePhysicsTest : public ::testing::Test {
protected:
    DrawablePhysicsTest()
    {
        // Module kinds come first, then locomotors, then types, because the type text names both
        // the RecordingDraw module and the locomotors.
        registerClientTestKinds(s.h.logic.modules);
        s.loadLocomotors(Locomotors);
        s.loadTypes(vehicle("Car", "Wheels") + vehicle("Tank", "Treads") + vehicle("Rocket", "Rocket") +
                    "Object Bush\n  KindOf = SHRUBBERY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                    "  GeometryHeight = 3\nEnd\n"
                    "Object Soldier\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                    "  GeometryHeight = 4\nEnd\n");
        s.setFlatMap(20, 20);
        m_savedClient = TheGameClient;
        m_savedGlobal = TheWritableGlobalData;
        TheGameClient = &client;
        TheWritableGlobalData = &global;
        // Switched on for each test, since the fixture has its own global data. The test of the
        // guard turns it off itself.
        global.showClientPhysics = true;
    }
    ~DrawablePhysicsTest() override
    {
        // Discards the head until the list is empty, reading it anew each time because a discarded
        // drawable leaves the list. This happens while TheGameClient still points at this client.
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_savedClient;
        TheWritableGlobalData = m_savedGlobal;
    }

    // A drawable bound to a new object of the type at (100, 100) on the ground.
    Drawable* make(const char* type, float z = 0.0f)
    {
        // Stored in the member, so physicsOf(), physics() and topSpeed() work on the object made
        // last.
        object = s.place(type, 1, 100.0f, 100.0f);
        object->setPosition({100.0f, 100.0f, z});
        Drawable* drawable = client.allocateDrawable(object->getTemplate(), 0);
        drawable->bindToObject(object);
        return drawable;
    }
    // The transform the object stands at, after the physics.
    Matrix3D physicsOf(Drawable& drawable)
    {
        // Works on a copy, so the object's own matrix stays as it was and can serve as the
        // baseline for the comparison.
        Matrix3D transform = *object->getTransformMatrix();
        drawable.applyClientPhysics(transform);
        return transform;
    }
    RecordingPhysics& physics() { return LocomotorHarness::physics(*object); }
    // The top speed of an undamaged vehicle, against which the bounce test sets its velocities.
    float topSpeed() { return ScenarioRunner::ai(*object).getCurLocomotor()->getMaxSpeedForCondition(BODY_PRISTINE); }

    ScenarioRunner s;
    GlobalData global;
    TestGameClient client;
    Object* object = nullptr;

private:
    GameClient* m_savedClient;
    GlobalData* m_savedGlobal;
};

// Compares three rows of four columns: the rotation in the first three and the position in the
// last. The tolerance of 1e-6 allows for rounding but not for visible sway.
bool sameTransform(const Matrix3D& a, const Matrix3D& b)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::fabs(a[row][column] - b[row][column]) > 1e-6f)
                return false;
    return true;
}

TEST_F(DrawablePhysicsTest, WithThePhysicsSwitchOffOrTheObjectHeldNothingMoves)
{
    Drawable* car = make("Car");
    // Half the top speed is enough to make a car bounce, so an unchanged transform here is due to
    // the guard and not to a vehicle at rest.
    physics().velocity = {0.5f * topSpeed(), 0.0f, 0.0f};
    global.showClientPhysics = false;
    EXPECT_TRUE(sameTransform(physicsOf(*car), *object->getTransformMatrix()));
    // The spring state is created when a model first runs, so null shows that the call returned
    // before reaching one.
    EXPECT_EQ(car->locoInfo(), nullptr) << "no model ran";

    global.showClientPhysics = true;
    // The switch is on again here, so the held state alone has to stop the model.
    object->setDisabled(DISABLED_HELD);
    EXPECT_TRUE(sameTransform(physicsOf(*car), *object->getTransformMatrix()));
    EXPECT_EQ(car->locoInfo(), nullptr);

    object->clearDisabled(DISABLED_HELD);
    physicsOf(*car);
    EXPECT_NE(car->locoInfo(), nullptr) << "the model runs once neither holds it";
}

TEST_F(DrawablePhysicsTest, FourWheelsAtRestOnFlatGroundSettleAndNoWheelGoesBelowItsExtension)
{
    Drawable* car = make("Car");
    DrawableLocoInfo& info = car->ensureLocoInfo();
    // Starts the springs away from rest, so the test sees them settle. The rear right wheel begins
    // at -3, and the loop expects it at -1 or higher after the very first frame.
    info.pitch = 0.2f;
    info.roll = -0.15f;
    info.frontLeftWheel = 0.8f;
    info.rearRightWheel = -3.0f; // below the extension of -1
    // The wheel limit is checked in all 400 frames, since a swing below it on the way to rest
    // would not show in the final values.
    for (int frame = 0; frame < 400; ++frame) {
        physicsOf(*car);
        for (float wheel : {info.frontLeftWheel, info.frontRightWheel, info.rearLeftWheel, info.rearRightWheel})
            ASSERT_GE(wheel, -1.0f) << "frame " << frame;
    }
    EXPECT_NEAR(info.pitch, 0.0f, 1e-3f);
    EXPECT_NEAR(info.roll, 0.0f, 1e-3f);
    for (float wheel : {info.frontLeftWheel, info.frontRightWheel, info.rearLeftWheel, info.rearRightWheel})
        EXPECT_NEAR(wheel, 0.0f, 1e-3f);
    EXPECT_TRUE(sameTransform(physicsOf(*car), *object->getTransformMatrix())) << "drawn as it stands";
}

TEST_F(DrawablePhysicsTest, NoRandomBounceAtATenthOfTopSpeedOrLess)
{
    Drawable* car = make("Car");
    // Exactly a tenth of the top speed, the upper end of the range without bounce. The rates are
    // compared with 0 exactly, because even a small kick would leave them different.
    physics().velocity = {topSpeed() / 10.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 20; ++frame)
        physicsOf(*car);
    EXPECT_EQ(car->locoInfo()->pitchRate, 0.0f);
    EXPECT_EQ(car->locoInfo()->rollRate, 0.0f);

    physics().velocity = {topSpeed() / 2.0f, 0.0f, 0.0f};
    // A single frame is enough: above the limit the pitch rate is kicked at once.
    physicsOf(*car);
    EXPECT_NE(car->locoInfo()->pitchRate, 0.0f) << "half the top speed bounces";
}

TEST_F(DrawablePhysicsTest, AnAirborneCarIsDrawnUntiltedAndCountsItsAirborneUpdatesOnLanding)
{
    // The map is flat, so a height of 40 puts the car well clear of the ground.
    Drawable* car = make("Car", 40.0f);
    // A pitch that would tilt the car if it were drawn with it, so the untilted result means
    // something.
    car->ensureLocoInfo().pitch = 0.3f;
    for (int update = 0; update < 5; ++update) {
        const Matrix3D drawn = physicsOf(*car);
        const Matrix3D& standing = *object->getTransformMatrix();
        // Covers the rotation columns alone. The position column is left out because the height
        // does change, and is checked as the lift below.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(drawn[row][column], standing[row][column], 1e-6f) << "no tilt";
        const float lift = drawn[2][3] - standing[2][3];
        EXPECT_GT(lift, 0.0f);
        EXPECT_LT(lift, 2.0f) << "a small lift";
    }
    EXPECT_EQ(car->locoInfo()->airborneFrames, 5);
    // On landing the count moves to the previous field and starts again: after five updates in the
    // air, previous is 5 and current is 0.
    object->setPosition({100.0f, 100.0f, 0.0f});
    physicsOf(*car);
    EXPECT_EQ(car->locoInfo()->previousAirborneFrames, 5);
    EXPECT_EQ(car->locoInfo()->airborneFrames, 0);
}

TEST_F(DrawablePhysicsTest, TreadsIgnoreShrubsAndBumpOverInfantryThenFallBackInGravitySteps)
{
    Drawable* tank = make("Tank");
    Object* tankObject = object;
    Object* bush = s.place("Bush", 1, 101.0f, 100.0f);
    Object* soldier = s.place("Soldier", 1, 101.0f, 100.0f);
    object = tankObject;

    // The overlap is written by ID straight into the physics, so the test does not depend on
    // collision detection to find it.
    physics().currentOverlap = bush->getID();
    const Matrix3D overShrub = physicsOf(*tank);
    EXPECT_TRUE(sameTransform(overShrub, *object->getTransformMatrix())) << "a shrub is flat ground";
    EXPECT_EQ(tank->locoInfo()->bumpHeight, 0.0f);

    const float ground = object->getTransformMatrix()->Get_Translation().Z;
    physics().currentOverlap = soldier->getID();
    // The soldier gives a bump height of 0.5, of which half is added to the drawn height: 0.25.
    EXPECT_NEAR(physicsOf(*tank).Get_Translation().Z - ground, 0.25f, 1e-5f) << "half the bump of 0.5";
    physics().currentOverlap = INVALID_ID;
    // The soldier moves from current to previous overlap, as when the tank has just driven off
    // him, and the fall begins.
    physics().previousOverlap = soldier->getID();
    // Each physicsOf() call is one update, so the number and order of calls matter. The first step
    // leaves 0.5 - 0.2 = 0.3, drawn as 0.15. The next takes the remaining 0.3 and stops at the
    // ground, not below it.
    EXPECT_NEAR(physicsOf(*tank).Get_Translation().Z - ground, 0.15f, 1e-5f) << "0.5 - 0.2 after one step";
    EXPECT_NEAR(physicsOf(*tank).Get_Translation().Z - ground, 0.0f, 1e-6f) << "down after the next";
    EXPECT_EQ(tank->locoInfo()->bumpHeight, 0.0f);
}

TEST_F(DrawablePhysicsTest, AThrustWobbleOfRateZeroLeavesPitchAndYaw)
{
    Drawable* rocket = make("Rocket", 50.0f);
    DrawableLocoInfo& info = rocket->ensureLocoInfo();
    // Values other than zero show two things: the model leaves them alone, and the rocket is drawn
    // without being turned by them.
    info.pitch = 0.1f;
    info.yaw = 0.2f;
    EXPECT_TRUE(sameTransform(physicsOf(*rocket), *object->getTransformMatrix()));
    EXPECT_EQ(info.pitch, 0.1f);
    EXPECT_EQ(info.yaw, 0.2f);
}

TEST_F(DrawablePhysicsTest, ARecoilKicksTheAccelerationPitchAgainstTheShot)
{
    Drawable* car = make("Car");
    // The spring state does not exist yet, so the recoil is dropped and does not create it.
    car->handleWeaponFireEffects(0, 0, nullptr, 0.0f, 2.0f, 0.0f, nullptr, 0.0f);
    EXPECT_EQ(car->locoInfo(), nullptr) << "nothing to kick before the physics ran";
    DrawableLocoInfo& info = car->ensureLocoInfo();
    // The same shot once the state exists: a recoil of 2 becomes a pitch rate of -2 and leaves the
    // roll rate at 0.
    car->handleWeaponFireEffects(0, 0, nullptr, 0.0f, 2.0f, 0.0f, nullptr, 0.0f);
    EXPECT_NEAR(info.accelerationPitchRate, -2.0f, 1e-5f);
    EXPECT_NEAR(info.accelerationRollRate, 0.0f, 1e-5f);
}

} // namespace
