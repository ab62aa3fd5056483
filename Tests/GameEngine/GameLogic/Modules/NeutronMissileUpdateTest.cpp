// The superweapon missile: straight flight at full speed without a point above the target, the dive
// from that point, a launcher dead before the launch, contacts that do not count, and the save.

#include "GameEngine/GameLogic/Object/Update/NeutronMissileUpdate.h"
#include "BaseLib/Matrix3D.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Tests::DamageTestHarness;

// The fields are spliced between the Behavior line and its End, so each one must be a complete
// indented line with its own newline. An empty string leaves every field of the module at its
// default.
std::string missileTypes(const std::string& fields)
{
    return "Object Silo\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
           "Object Missile\n  KindOf = PROJECTILE\n  Geometry = SPHERE\n  GeometryMajorRadius = 5\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
           "  Behavior = NeutronMissileUpdate ModuleTag_Missile\n" +
           fields + "  End\nEnd\n";
}

struct NeutronMissileWorld {
    // The module kinds are set up before the load because the definitions name modules by kind.
    // The silo and the missile are placed at the same point, for the same player.
    explicit NeutronMissileWorld(const std::string& fields)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(missileTypes(fields));
        silo = harness.place("Silo", 0, {});
        missile = harness.place("Missile", 0, {});
        flight = DamageTestHarness::module<NeutronMissileUpdate>(missile);
    }
    // The offset is relative to the bench's origin, and at() turns it into a world position. The
    // call only hands over the launch; the flight itself advances in run().
    void launch(const Coord3D& offset)
    {
        const Coord3D target = DamageTestHarness::at(offset);
        flight->launchFrom(nullptr, &target, silo, 0, 0, nullptr, AsciiString());
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // The angle between the missile's nose and the direction to `goal`.
    float noseOffGoal(const Coord3D& goal) const
    {
        // The angle is the arc cosine of the dot product over both lengths. The goal must differ
        // from the missile's own position, or the length is zero and the angle is undefined.
        const Matrix3D& transform = *missile->getTransformMatrix();
        const Vector3 nose = transform.Get_X_Vector();
        const Coord3D& at = *missile->getPosition();
        const float gx = goal.x - at.x, gy = goal.y - at.y, gz = goal.z - at.z;
        const float dot = nose.X * gx + nose.Y * gy + nose.Z * gz;
        const float lengths =
            std::sqrt(nose.X * nose.X + nose.Y * nose.Y + nose.Z * nose.Z) * std::sqrt(gx * gx + gy * gy + gz * gz);
        // Rounding can push the quotient of two nearly parallel vectors just past 1, where acos
        // gives NaN, so it is clamped first.
        return std::acos(std::clamp(dot / lengths, -1.0f, 1.0f));
    }
    DamageTestHarness harness;
    Object* silo = nullptr;
    Object* missile = nullptr;
    NeutronMissileUpdate* flight = nullptr;
};

TEST(NeutronMissileUpdateTest, WithoutAPointAboveTheTargetItSteersStraightAtFullSpeed)
{
    // The default turn rate turns at once: the nose points at the goal every frame.
    NeutronMissileWorld world("    RelativeSpeed = 4\n");
    world.launch({400.0f, 300.0f, 0.0f});
    // Two frames bring the missile into its attack state. The assertion stops the test otherwise,
    // since the speed steps below hold only in that state.
    world.run(2);
    ASSERT_EQ(world.flight->getState(), NEUTRON_ATTACK);
    const auto speed = [&] {
        const Coord3D v = world.flight->getVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    };
    // Speeds can be compared as plain numbers only because nose and velocity share one direction:
    // a push of 4 along the flight line lengthens the velocity by exactly 4, while a sideways push
    // would add less.
    for (int frame = 0; frame < 5; ++frame) {
        const float before = speed();
        world.run(1);
        EXPECT_LT(world.noseOffGoal(world.flight->getTargetPosition()), 1e-3f) << frame;
        // No damping: each frame adds the full relative speed along the nose.
        EXPECT_NEAR(speed() - before, 4.0f, 1e-3f) << frame;
    }
}

TEST(NeutronMissileUpdateTest, ALimitedTurnRateTurnsByAtMostItsStep)
{
    NeutronMissileWorld world("    MaxTurnRate = 30\n"); // degrees a second: 1 degree a frame
    world.launch({0.0f, 400.0f, 0.0f});                  // the nose starts along +x, the goal is along +y
    // The goal starts about 90 degrees off the nose, so after a few steps of one degree there is
    // still far more than one step to turn, and the limit, not the goal, decides the next turn.
    world.run(3);
    // One degree in radians, about 0.01745, the unit in which acos returns the measured turn.
    const float step = 1.0f * 3.14159265f / 180.0f;
    // Held by value, so the next frame's new matrix does not change it.
    const Vector3 before = world.missile->getTransformMatrix()->Get_X_Vector();
    world.run(1);
    const Vector3 after = world.missile->getTransformMatrix()->Get_X_Vector();
    const float dot = before.X * after.X + before.Y * after.Y + before.Z * after.Z;
    const float lengths = std::sqrt(before.X * before.X + before.Y * before.Y + before.Z * before.Z) *
                          std::sqrt(after.X * after.X + after.Y * after.Y + after.Z * after.Z);
    EXPECT_NEAR(std::acos(std::clamp(dot / lengths, -1.0f, 1.0f)), step, 1e-3f);
    // Had the nose already reached the goal, the last turn could have been shorter than the limit
    // and the check above would prove nothing.
    EXPECT_GT(world.noseOffGoal(world.flight->getTargetPosition()), step) << "still turning";
}

TEST(NeutronMissileUpdateTest, ALauncherDeadBeforeTheLaunchTakesTheMissileWithIt)
{
    NeutronMissileWorld world("");
    world.launch({400.0f, 0.0f, 0.0f});
    // The silo goes after launchFrom but before any frame has run, so the missile finds its
    // launcher gone when it comes to launch.
    world.harness.logic.destroyObject(world.silo);
    // The id is read while the missile still exists. After the frames the pointer may no longer be
    // used, so the lookup goes by id.
    const ObjectID missile = world.missile->getID();
    world.run(3);
    EXPECT_EQ(world.harness.logic.findObjectByID(missile), nullptr) << "removed on its launch frame";
}

TEST(NeutronMissileUpdateTest, OnlyArmedContactsWithOthersThanTheLauncherDetonateIt)
{
    NeutronMissileWorld world("    TargetFromDirectlyAbove = 200\n");
    Object* bystander = world.harness.place("Silo", 1, {50.0f, 0.0f, 0.0f});
    // The return value is true for ignored and for counted contacts alike, so only the missile's
    // death tells them apart.
    EXPECT_TRUE(world.flight->handleCollision(bystander, nullptr, nullptr));
    EXPECT_FALSE(world.missile->isEffectivelyDead()) << "not armed before the launch";
    world.launch({400.0f, 0.0f, 0.0f});
    // The target lies at height 0, so the point above it is at 0 + 200.
    EXPECT_EQ(world.flight->getIntermediatePosition().z, 200.0f);
    world.run(2);
    // Fatal if it fails, because an unarmed missile would ignore the silo for the wrong reason.
    ASSERT_TRUE(world.flight->isArmed());
    EXPECT_TRUE(world.flight->handleCollision(world.silo, nullptr, nullptr));
    EXPECT_FALSE(world.missile->isEffectivelyDead()) << "the launcher never counts";
    // The same bystander that was ignored before the launch now sets it off: what changed is the
    // arming, not the object.
    EXPECT_TRUE(world.flight->handleCollision(bystander, nullptr, nullptr));
    EXPECT_TRUE(world.missile->isEffectivelyDead());
    EXPECT_EQ(world.flight->getState(), NEUTRON_DEAD);
    EXPECT_TRUE(world.missile->testStatus(OBJECT_STATUS_NO_COLLISIONS));
}

TEST(NeutronMissileUpdateTest, ASaveResumesTheClimbAndTheDive)
{
    Tests::ModuleBenchCase bench;
    // Turn limit, special speed, jitter, damping and the straight first stretch are all switched
    // on, so that their running state takes part in the comparison.
    bench.definitions =
        missileTypes("    TargetFromDirectlyAbove = 150\n    MaxTurnRate = 600\n    SpecialSpeedTime = 300\n"
                     "    SpecialSpeedHeight = 80\n    SpecialJitterDistance = 3\n    RelativeSpeed = 3\n"
                     "    ForwardDamping = 0.1\n    DistanceToTravelBeforeTurning = 20\n");
    bench.typeName = "Missile";
    bench.moduleTag = "ModuleTag_Missile";
    // The bench supplies the missile; the silo has to be placed here, before the launch that names
    // it as launcher.
    bench.setup = [](DamageTestHarness& harness, Object& missile) {
        Object* silo = harness.place("Silo", 0, {});
        const Coord3D target = DamageTestHarness::at({300.0f, 100.0f, 0.0f});
        DamageTestHarness::module<NeutronMissileUpdate>(&missile)->launchFrom(nullptr, &target, silo, 0, 0, nullptr,
                                                                              AsciiString());
    };
    bench.framesBefore = 5;
    bench.framesAfter = 60;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
