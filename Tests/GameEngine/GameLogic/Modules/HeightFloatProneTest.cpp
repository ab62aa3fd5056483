// Height deaths (moving down, structures under and beside the object, containers, old saves),
// floating on water, and prone infantry.

#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/HeightFloatProneUpdates.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// One text defines all the types of these tests, and the caller's lines are spliced into the
// crate's HeightDieUpdate block, so each must be complete with its line break. FallWorld loads the
// text into a fresh harness and steps it. The height tests place or move a crate and look at
// whether it dies, while the water and prone tests pass no height lines and use only the boat or
// the rifleman. Positions given to place are offsets from the harness origin, whereas setPosition
// takes world coordinates and so goes through at().
std::string fallingTypes(const std::string& heightFields)
{
    return "Object Crate\n  Geometry = SPHERE\n  GeometryMajorRadius = 2\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
           "  Behavior = HeightDieUpdate ModuleTag_Height\n" +
           heightFields +
           "  End\nEnd\n"
           "Object Tower\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n"
           "  GeometryHeight = 40\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\nEnd\n"
           "Object Shed\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n"
           "  GeometryHeight = 3\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\nEnd\n"
           "Object Van\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n"
           "Object Boat\n  Behavior = FloatUpdate ModuleTag_Float\n    Enabled = Yes\n  End\nEnd\n"
           "Object Rifleman\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n  Behavior = ProneUpdate ModuleTag_Prone\n    DamageToFramesRatio = 0.5\n  End\nEnd\n";
}

struct FallWorld {
    explicit FallWorld(const std::string& heightFields)
    {
        // The module kinds must be known before the definitions are loaded, since the types name
        // them in their Behavior lines.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(fallingTypes(heightFields));
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
};

TEST(HeightFloatProneTest, MovingDownOnlyKillsInTheFirstFrameTheHeightDrops)
{
    FallWorld world("    TargetHeight = 10\n    OnlyWhenMovingDown = Yes\n");
    Object* crate = world.harness.place("Crate", 0, {0.0f, 0.0f, 5.0f});
    // The crate stays at 5, under the target of 10, for five frames; without a drop between two
    // frames nothing happens.
    world.run(5);
    EXPECT_FALSE(crate->isEffectivelyDead()) << "below the target, but never moving down";
    // A drop of only 0.1 is enough, as the crate is already below the target.
    crate->setPosition(DamageTestHarness::at({0.0f, 0.0f, 4.9f}));
    world.run(1);
    EXPECT_TRUE(crate->isEffectivelyDead());
    EXPECT_EQ(crate->getPosition()->z, 4.9f) << "no snap without SnapToGroundOnDeath above the ground";
}

TEST(HeightFloatProneTest, StructuresAndContainersChangeTheTest)
{
    struct Case {
        const char* name;
        const char* neighbour; // a structure touching the crate, or none
        bool contained;
        bool dies;
    };
    // The crate hangs at 5 over a target height of 3. The tower is 40 high and lifts the limit
    // above the crate, the shed is 3 high and does not. The last case differs from the second only
    // in the van, so it shows that being contained is what spares the crate.
    const Case cases[] = {
        {"above its own target height", nullptr, false, false},
        {"a taller touching structure replaces the target", "Tower", false, true},
        {"a shorter one changes nothing", "Shed", false, false},
        {"a contained object is never tested", "Tower", true, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no structure or dead crate is left over from the one
        // before.
        FallWorld world("    TargetHeight = 3\n    TargetHeightIncludesStructures = Yes\n");
        Object* crate = world.harness.place("Crate", 0, {0.0f, 0.0f, 5.0f});
        // The structure's box reaches 5 to each side of x = 3, so it covers the crate's centre at
        // x = 0.
        if (c.neighbour != nullptr)
            world.harness.place(c.neighbour, 1, {3.0f, 0.0f, 0.0f});
        // Done before the first frame runs, or the tower would kill the crate before it is inside.
        if (c.contained)
            world.harness.place("Van", 0, {0.0f, 0.0f, 0.0f})->getContain()->addToContain(crate);
        world.run(3);
        EXPECT_EQ(crate->isEffectivelyDead(), c.dies) << c.name;
    }
}

TEST(HeightFloatProneTest, AnOlderSaveTestsAtOnceAndTheDelayHoldsTheTest)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = fallingTypes("    TargetHeight = 10\n    InitialDelay = 3000\n");
    bench.typeName = "Crate";
    bench.moduleTag = "ModuleTag_Height";
    // Puts the crate at 5, under its target of 10, so that only the initial delay keeps it alive.
    bench.setup = [](DamageTestHarness&, Object& crate) {
        crate.setPosition(DamageTestHarness::at({0.0f, 0.0f, 5.0f}));
    };
    // The delay of 3000 milliseconds is 90 frames. The save falls at frame 5, inside the delay,
    // and the 100 frames after it carry the run past its end, so the remaining delay has to
    // survive the save.
    bench.framesBefore = 5;
    bench.framesAfter = 100;
    Tests::checkSaveRoundTrip(bench);
    // The bench is run once more to get the bytes of the module at the split, which the older
    // block is made from.
    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;

    FallWorld world("    TargetHeight = 10\n    InitialDelay = 3000\n");
    Object* crate = world.harness.place("Crate", 0, {0.0f, 0.0f, 5.0f});
    auto* height = DamageTestHarness::module<HeightDieUpdate>(crate);
    world.run(5);
    EXPECT_FALSE(crate->isEffectivelyDead()) << "within its initial delay";
    // The same block as version 1 (without the earliest test frame).
    std::vector<uint8_t> older(saved.begin(), saved.end() - 4);
    // The first byte is the version. It has to change together with the four bytes cut from the
    // end, or the load would still expect them.
    older[0] = 1;
    // The list of updates is copied before the load and handed back after it, so that the schedule
    // is rebuilt with the module's loaded state.
    const std::vector<UpdateModule*> heap = world.harness.logic.getSleepyHeap();
    Tests::loadBytes(*height, older);
    world.harness.logic.rebuildSleepyHeap(heap);
    // A version 1 block carries no such frame, so it counts as 0, which has long passed. The crate
    // therefore dies within two frames instead of after the rest of its 90.
    EXPECT_EQ(height->getEarliestTestFrame(), 0u);
    world.run(2);
    EXPECT_TRUE(crate->isEffectivelyDead());
}

TEST(HeightFloatProneTest, AFloatingObjectStaysOnTheWaterAndKeepsItsHeightOverDryGround)
{
    FallWorld world("");
    world.harness.terrain.waterLevel = 7.0f;
    // The x here is a world coordinate. The first boat is over ground at 0, which the water at 7
    // covers; the second is over ground at 12, which stands clear of it.
    world.harness.terrain.height = [](float x, float) { return x > 400.0f ? 12.0f : 0.0f; };
    Object* wet = world.harness.place("Boat", 0, {0.0f, 0.0f, 2.0f});
    Object* dry = world.harness.place("Boat", 0, {300.0f, 0.0f, 15.0f});
    world.run(2);
    // Raised from 2 to the water level.
    EXPECT_EQ(wet->getPosition()->z, 7.0f);
    // Neither pulled down to the ground at 12 nor to the water at 7.
    EXPECT_EQ(dry->getPosition()->z, 15.0f);
}

TEST(HeightFloatProneTest, DamageGivesProneFramesAndTheirEndClearsBothMarks)
{
    FallWorld world("");
    Object* rifleman = world.harness.place("Rifleman", 0, {});
    auto* prone = DamageTestHarness::module<ProneUpdate>(rifleman);
    static const int proneBit = ModelConditionFlags::bitOf("PRONE");
    // Calls the module directly with a dealt amount, so the rifleman loses no health and only the
    // conversion into frames is tested.
    auto hit = [&](float dealt) {
        DamageInfo damage;
        damage.out.actualDamageDealt = dealt;
        prone->goProne(damage);
    };
    hit(0.9f);
    EXPECT_EQ(prone->getProneFrames(), 0) << "0.9 points: no whole point";
    EXPECT_FALSE(rifleman->testStatus(OBJECT_STATUS_NO_ATTACK));
    hit(3.0f);
    EXPECT_EQ(prone->getProneFrames(), 1) << "3 points at 0.5";
    EXPECT_TRUE(rifleman->testStatus(OBJECT_STATUS_NO_ATTACK));
    EXPECT_TRUE(rifleman->getModelConditionFlags().test(proneBit));
    // 8 points at 0.5 are 4 frames, added to the one still left.
    hit(8.0f);
    EXPECT_EQ(prone->getProneFrames(), 5) << "a hit while down adds frames";
    // Four of the five frames pass, so he is still down; the two after that reach past the end.
    world.run(4);
    EXPECT_TRUE(rifleman->testStatus(OBJECT_STATUS_NO_ATTACK));
    world.run(2);
    EXPECT_EQ(prone->getProneFrames(), 0);
    EXPECT_FALSE(rifleman->testStatus(OBJECT_STATUS_NO_ATTACK));
    EXPECT_FALSE(rifleman->getModelConditionFlags().test(proneBit));
}

} // namespace
