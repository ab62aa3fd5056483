// Arcing projectiles: the arc's length, its control points over the highest ground under the line,
// a flight off the map, the lifespan, contacts with garrisoned buildings, and a flight saved midway
// that lands alike.

#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Adds up the straight pieces between neighbouring points, so the result nears the true length
// from below as the points grow in number. The sum is kept in double because 100000 small pieces
// added in float would drift. Fewer than two points give 0.
float polylineLength(const BezierSegment& segment, int points)
{
    const std::vector<Coord3D> line = segment.getSegmentPoints(points);
    double length = 0.0;
    for (size_t i = 1; i < line.size(); ++i)
        length += std::sqrt(double(line[i].x - line[i - 1].x) * (line[i].x - line[i - 1].x) +
                            double(line[i].y - line[i - 1].y) * (line[i].y - line[i - 1].y) +
                            double(line[i].z - line[i - 1].z) * (line[i].z - line[i - 1].z));
    return static_cast<float>(length);
}

TEST(BezierSegmentTest, ArcLengthOfALineIsItsLengthAndOfACurveWithinTheTolerance)
{
    // The control points lie at the thirds of the line, so the curve is straight and its length is
    // the root of 900 + 3600 + 225, about 68.7.
    const BezierSegment line(Coord3D{0, 0, 0}, Coord3D{10, 20, 5}, Coord3D{20, 40, 10}, Coord3D{30, 60, 15});
    EXPECT_NEAR(line.getApproximateLength(1.0f), std::sqrt(30.0f * 30.0f + 60.0f * 60.0f + 15.0f * 15.0f), 1e-3f);

    // Controls at 400 lift the middle of the arch to three quarters of that, 300. A very fine
    // polyline serves as the reference for its length.
    const BezierSegment arch(Coord3D{0, 0, 0}, Coord3D{50, 0, 400}, Coord3D{350, 0, 400}, Coord3D{400, 0, 0});
    const float fine = polylineLength(arch, 100000);
    EXPECT_NEAR(arch.getApproximateLength(1.0f), fine, 1.0f);
    // A tighter tolerance measures closer.
    EXPECT_NEAR(arch.getApproximateLength(0.01f), fine, 0.05f);
    // A tolerance that is no tolerance is taken as 1, never as an endless subdivision.
    EXPECT_NEAR(arch.getApproximateLength(0.0f), fine, 1.0f);
}

// ShellGun's speed of 300 a second is 10 a frame at 30 frames a second, which sets the spacing of
// the arc's points. Its blast reaches 5 units, so a dummy is hurt only by a shell that blows up
// close to it. The shell itself is defined apart, since its fields differ from test to test.
const char* const PROJECTILE_TYPES =
    "Weapon ShellGun\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 5\n  AttackRange = 400\n  WeaponSpeed = 300\n"
    "  DamageType = EXPLOSION\nEnd\n"
    "Object Gun\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Dummy\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
    "  End\nEnd\n"
    "Object Rifleman\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
    "    InitialHealth = 100\n  End\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object House\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n"
    "    InitialHealth = 1000\n  End\n  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 5\n  End\nEnd\n";

// The fields land inside the behavior's block, right before its End, so each must be a whole line
// with its own line break.
std::string shellType(const std::string& fields)
{
    return "Object Shell\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n"
           "    InitialHealth = 1\n  End\n  Behavior = DumbProjectileBehavior ModuleTag_Flight\n" +
           fields + "  End\nEnd\n";
}

// Holds a gun and the flight of the shell last fired. The pointers reach into the harness's world,
// so once a shell has been removed, neither it nor `flight` may be used.
struct ShellWorld {
    explicit ShellWorld(const std::string& fields = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string(PROJECTILE_TYPES) + shellType(fields));
        gun = harness.place("Gun", 0, {});
    }
    // A shell leaving the gun (moved to `from`) for the victim or the position.
    Object* fire(const Coord3D& from, Object* victim, const Coord3D& target)
    {
        gun->setPosition(DamageTestHarness::at(from));
        Object* shell = harness.place("Shell", 0, {});
        flight = DamageTestHarness::module<DumbProjectileBehavior>(shell);
        const Coord3D world = DamageTestHarness::at(target);
        // A null victim means a shot at a fixed position. The arc is already worked out when this
        // returns, so terrain heights must be set before fire is called.
        flight->launchFrom(victim, &world, gun, 0, 0, harness.weapon("ShellGun"), AsciiString());
        return shell;
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runCombatFrame();
    }
    DamageTestHarness harness;
    Object* gun = nullptr;
    DumbProjectileBehavior* flight = nullptr;
};

// Shells that kill themselves on detonation stay in the world (dead) to be looked at; those removed
// are looked for by id.
const char* const KEPT = "    DetonateCallsKill = Yes\n";

TEST(DumbProjectileBehaviorTest, FlatArcFieldsPutTheControlsOnTheLineAtTheHighestHeight)
{
    ShellWorld world(KEPT);
    // A ridge 40 high halfway between gun and target.
    world.harness.terrain.height = [](float x, float) { return std::fabs(x - 300.0f) < 10.0f ? 40.0f : 0.0f; };
    // The height function takes world coordinates, in which the middle of this 200 unit shot is x
    // 300.
    const Object* shell = world.fire({0.0f, 0.0f, 0.0f}, nullptr, {200.0f, 0.0f, 0.0f});
    const std::vector<Coord3D>& path = world.flight->getFlightPath();
    // With no indent fields both controls stand over the launch point, and with no height fields
    // both take the ridge's 40, though the ridge itself is 100 units further on.
    const BezierSegment arc(DamageTestHarness::at({0, 0, 0}), DamageTestHarness::at({0, 0, 40}),
                            DamageTestHarness::at({0, 0, 40}), DamageTestHarness::at({200, 0, 0}));
    // One point for each 10 units of arc, rounded up: a length of 214 would give 22 points. The
    // tolerance of 1 has to match the module's, or the count could differ.
    ASSERT_EQ(path.size(), static_cast<size_t>(std::ceil(arc.getApproximateLength(1.0f) / 10.0f)));
    const std::vector<Coord3D> expected = arc.getSegmentPoints(static_cast<int>(path.size()));
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_FLOAT_EQ(path[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(path[i].z, expected[i].z) << i;
    }
    // The shell moves one point a frame and lands at the end of its arc.
    world.run(3);
    // The first frame does not move a new shell yet, so three frames give two steps. Stopping here
    // on a failure also keeps the index below from going under zero.
    ASSERT_GE(world.flight->getCurrentPoint(), 2);
    // The current point is the next one to fly to, so the shell stands on the one before it.
    EXPECT_EQ(*shell->getPosition(), path[static_cast<size_t>(world.flight->getCurrentPoint() - 1)]);
    world.run(static_cast<int>(path.size()));
    EXPECT_TRUE(world.flight->hasDetonated());
    EXPECT_TRUE(shell->isEffectivelyDead()) << "DetonateCallsKill";
}

TEST(DumbProjectileBehaviorTest, AFlightEndsByLifespanOffTheMapOrOnItsArc)
{
    struct Case {
        const char* name;
        std::string fields;
        Coord3D from;
        Coord3D to;
        int frames;
        bool gone;  // removed from the world
        bool atEnd; // blew up on the target at the end of its arc
    };
    // Times are in milliseconds: a lifespan of 100 is 3 frames, while 300 units take about 30, so
    // that shell blows up far from its target. The landing cases fly 30 units, about 3 points, for
    // which 6 frames are enough.
    const Case cases[] = {
        {"off the map: removed without a blast", KEPT, {-900, -900, 0}, {-950, -950, 0}, 2, true, false},
        {"past its lifespan: blows where it is",
         std::string(KEPT) + "    MaxLifespan = 100\n",
         {0, 0, 0},
         {300, 0, 0},
         5,
         false,
         false},
        {"lands on its arc and kills itself", KEPT, {0, 0, 0}, {30, 0, 0}, 6, false, true},
        {"lands on its arc and is removed", "", {0, 0, 0}, {30, 0, 0}, 6, true, true},
    };
    for (const Case& c : cases) {
        ShellWorld world(c.fields);
        // The shot is aimed at the spot where this dummy stands, not at the dummy as a victim, so
        // its health tells whether the blast came there.
        Object* target = world.harness.place("Dummy", 1, c.to);
        Object* shell = world.fire(c.from, nullptr, c.to);
        // Taken before the run, because a removed shell can only be asked for by id.
        const ObjectID id = shell->getID();
        world.run(c.frames);
        EXPECT_EQ(target->getBodyModule()->getHealth() < 100.0f, c.atEnd) << c.name;
        // A wrong answer must end the test here: the checks below read the shell and its module,
        // which can be used only if the shell was kept.
        ASSERT_EQ(world.harness.logic.findObjectByID(id) == nullptr, c.gone) << c.name;
        if (c.gone)
            continue;
        EXPECT_TRUE(world.flight->hasDetonated()) << c.name;
        EXPECT_TRUE(shell->isEffectivelyDead()) << c.name;
        EXPECT_EQ(shell->getPosition()->x == DamageTestHarness::at(c.to).x, c.atEnd) << c.name;
    }
}

TEST(DumbProjectileBehaviorTest, TheAimFollowsAMovingVictimByItsStepAFrame)
{
    struct Case {
        const char* fields;
        float moved; // of the end point after one frame
    };
    // 60 a second is 2 a frame; 0 never follows.
    for (const Case& c : {Case{"    FlightPathAdjustDistPerSecond = 60\n", 2.0f}, Case{"", 0.0f}}) {
        ShellWorld world(std::string(KEPT) + c.fields);
        Object* victim = world.harness.place("Dummy", 1, {300.0f, 0.0f, 0.0f});
        world.fire({0, 0, 0}, victim, {300.0f, 0.0f, 0.0f});
        const Coord3D before = world.flight->getEndPosition();
        const size_t points = world.flight->getFlightPath().size();
        // The victim steps 50 sideways, far more than one frame allows, so the aim moves by its
        // full step and all of it in y.
        victim->setPosition(DamageTestHarness::at({300.0f, 50.0f, 0.0f}));
        // Only the second of these frames updates the new shell, so the aim is adjusted once: 60 /
        // 30 = 2 units.
        world.run(2);
        const Coord3D after = world.flight->getEndPosition();
        EXPECT_NEAR(after.y - before.y, c.moved, 1e-3f) << c.fields;
        // With an unchanged count, the shell's index into the path still stands for the same share
        // of the flight.
        EXPECT_EQ(world.flight->getFlightPath().size(), points) << "the same point count";
        EXPECT_EQ(world.flight->getFlightPath().back(), after) << "the arc ends at the new aim";
    }
}

TEST(DumbProjectileBehaviorTest, AGarrisonHitKillsOnlyMatchingOccupantsElseDetonates)
{
    struct Case {
        const char* name;
        const char* fields;
        int survivors;
        bool detonated;
    };
    // A kill count of 2 leaves one of the three riflemen. Such kills take the place of the blast;
    // when no occupant qualifies, or no count is given, the shell detonates as usual.
    const Case cases[] = {
        {"matching occupants die", "    GarrisonHitKillCount = 2\n    GarrisonHitKillRequiredKindOf = INFANTRY\n", 1,
         false},
        {"no match: a plain blast", "    GarrisonHitKillCount = 2\n    GarrisonHitKillRequiredKindOf = VEHICLE\n", 3,
         true},
        {"forbidden kinds are spared", "    GarrisonHitKillCount = 2\n    GarrisonHitKillForbiddenKindOf = INFANTRY\n",
         3, true},
        {"no garrison kills", "", 3, true},
    };
    for (const Case& c : cases) {
        ShellWorld world(c.fields);
        Object* house = world.harness.place("House", 1, {100.0f, 0.0f, 0.0f});
        std::vector<Object*> riflemen;
        for (int i = 0; i < 3; ++i) {
            riflemen.push_back(world.harness.place("Rifleman", 1, {120.0f, 0.0f, 0.0f}));
            house->getContain()->addToContain(riflemen.back());
        }
        Object* shell = world.fire({0, 0, 0}, house, {100.0f, 0.0f, 0.0f});
        // The contact is reported by hand and no frame runs afterwards, so the shell and the dead
        // riflemen can still be read below.
        EXPECT_TRUE(world.flight->handleCollision(house, house->getPosition(), nullptr)) << c.name;
        int alive = 0;
        for (const Object* rifleman : riflemen)
            alive += rifleman->isEffectivelyDead() ? 0 : 1;
        EXPECT_EQ(alive, c.survivors) << c.name;
        EXPECT_EQ(world.flight->hasDetonated(), c.detonated) << c.name;
        EXPECT_TRUE(shell->testStatus(OBJECT_STATUS_DESTROYED)) << c.name;
        // The shell is destroyed either way; only a detonation also turns off its collisions,
        // which tells the two endings apart.
        EXPECT_EQ(shell->testStatus(OBJECT_STATUS_NO_COLLISIONS), c.detonated) << c.name;
    }
}

// A shell in flight from a gun to a target behind a ridge; it kills itself on landing, so the bench
// sees its module to the end.
Tests::ModuleBenchCase flightBench(const std::string& fields)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = std::string(PROJECTILE_TYPES) + shellType(fields);
    bench.typeName = "Shell";
    bench.moduleTag = "ModuleTag_Flight";
    // The bench hands over a shell that exists already, so this only builds the scene and launches
    // it. The ridge has to be raised before the launch, which takes the arc's heights from the
    // ground.
    bench.setup = [](DamageTestHarness& harness, Object& shell) {
        Object* gun = harness.place("Gun", 0, {});
        Object* target = harness.place("Dummy", 1, {250.0f, 40.0f, 0.0f});
        shell.setPosition(DamageTestHarness::at({}));
        harness.terrain.height = [](float x, float) { return std::fabs(x - 320.0f) < 15.0f ? 60.0f : 0.0f; };
        const Coord3D aim = *target->getPosition();
        DamageTestHarness::module<DumbProjectileBehavior>(&shell)->launchFrom(
            target, &aim, gun, 0, 0, harness.weapon("ShellGun"), AsciiString());
    };
    // The target is about 253 units away, so at 10 a frame the arc has at least 26 points: frame
    // 12 falls in mid-flight, and the 42 frames in all take in the landing.
    bench.framesBefore = 12;
    bench.framesAfter = 30;
    return bench;
}

TEST(DumbProjectileBehaviorTest, AFlightSavedMidwayLandsOnTheSameFrame)
{
    const Tests::ModuleBenchCase bench =
        flightBench(std::string(KEPT) + "    FirstHeight = 80\n    SecondHeight = 40\n"
                                        "    FirstPercentIndent = 30%\n    SecondPercentIndent = 70%\n");
    Tests::checkSaveRoundTrip(bench);
    // The round trip saw the landing: the saved detonated flag (the block's last byte) turns on.
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    EXPECT_EQ(run.savedAtSplit.back(), 0);
    EXPECT_EQ(run.frames.back().moduleBytes.back(), 1);
}

TEST(DumbProjectileBehaviorTest, AnOlderBlockFliesNoArcAndAnUnknownWeaponIsRefused)
{
    Tests::ModuleBenchCase bench = flightBench(KEPT);
    std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;

    // Version 1: the same block without the flight's position.
    std::vector<uint8_t> older(saved.begin(), saved.end() - 9);
    // The block's first byte is its version. Cutting the bytes alone would leave a version that
    // still promises them.
    older[0] = 1;
    ShellWorld world(KEPT);
    Object* shell = world.fire({0, 0, 0}, nullptr, {200.0f, 0.0f, 0.0f});
    // Copied before the load, because the load gives the module another wake frame and the heap
    // then has to be built again from the same modules.
    const std::vector<UpdateModule*> heap = world.harness.logic.getSleepyHeap();
    Tests::loadBytes(*world.flight, older);
    world.flight->loadPostProcess();
    world.harness.logic.rebuildSleepyHeap(heap);
    EXPECT_TRUE(world.flight->getFlightPath().empty());
    // Its first update comes at the saved wake frame.
    world.run(static_cast<int>(bench.framesBefore) + 1);
    // The block was saved after 12 frames, so the 13 frames run above reach its wake frame.
    EXPECT_TRUE(world.flight->hasDetonated()) << "an arc-less projectile blows at its first update";
    EXPECT_TRUE(shell->isEffectivelyDead());

    // The weapon name is the only text of the block: rename it to one no weapon has.
    const std::string name = "ShellGun";
    auto at = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    // Checked before the write, since writing through the end iterator would be undefined.
    // Changing a single letter keeps the name's length, so the rest of the block stays in place.
    ASSERT_NE(at, saved.end());
    *at = 'X';
    ShellWorld other;
    other.fire({0, 0, 0}, nullptr, {200.0f, 0.0f, 0.0f});
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*other.flight, saved); }), XFER_STATUS_UNKNOWN_NAME);
}

} // namespace
