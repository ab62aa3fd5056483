// The checkpoint gate: when it opens, when its door conditions change, and its width with and
// without a drawable.

#include "GameEngine/GameLogic/Object/Update/CheckpointUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Tests::DamageTestHarness;

const int OPENING = ModelConditionFlags::bitOf("DOOR_1_OPENING");
const int CLOSING = ModelConditionFlags::bitOf("DOOR_1_CLOSING");

// The minor radius of 1 is the width that the gate module changes, and the vision range of 100
// takes in every jeep the tests place, all of them 40 away. The gate has no Body, since no test
// damages it.
const char* const GATE_TYPES =
    "Object Gate\n  KindOf = STRUCTURE\n  VisionRange = 100\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 1\n  GeometryHeight = 10\n"
    "  Behavior = CheckpointUpdate ModuleTag_Gate\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Depot\n  KindOf = STRUCTURE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

struct GateWorld {
    GateWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.loadDefinitions(GATE_TYPES);
    }
    // Call this before has, width or checkpoint are used, as it sets the pointers behind them.
    Object* placeGate(bool withDrawable)
    {
        ThingClientInterface* client = TheThingClient;
        // Without a thing client the gate is created with no drawable. The pointer is global, so
        // it is put back right after the placing, and objects placed later are created as usual.
        if (!withDrawable)
            TheThingClient = nullptr;
        gate = harness.place("Gate", 0, {});
        TheThingClient = client;
        checkpoint = DamageTestHarness::module<CheckpointUpdate>(gate);
        return gate;
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    bool has(int condition) const { return gate->getModelConditionFlags().test(condition); }
    float width() const { return gate->getGeometryInfo().getMinorRadius(); }

    DamageTestHarness harness;
    Object* gate = nullptr;
    CheckpointUpdate* checkpoint = nullptr;
};

TEST(CheckpointUpdateTest, OpensOnlyWithAnAllyAndNoEnemy)
{
    struct Case {
        bool ally;
        bool enemy;
        bool open;
    };
    // The four rows are all combinations of ally and enemy, each in a fresh world. Only an ally
    // alone opens the gate; with both present the enemy wins.
    for (const Case& test :
         {Case{false, false, false}, Case{true, false, true}, Case{false, true, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "ally " << test.ally << " enemy " << test.enemy);
        GateWorld world;
        world.placeGate(true);
        world.harness.place("Depot", 0, {30.0f, 0.0f, 0.0f}); // an allied building never counts
        if (test.ally)
            world.harness.place("Jeep", 0, {40.0f, 0.0f, 0.0f});
        if (test.enemy)
            world.harness.place("Jeep", 1, {-40.0f, 0.0f, 0.0f});
        world.run(2);
        EXPECT_EQ(world.checkpoint->isOpen(), test.open);
        EXPECT_EQ(world.has(OPENING), test.open);
        // Nothing found is no change from the first state: no door condition at all.
        EXPECT_EQ(world.has(CLOSING), !test.open && test.enemy);
    }
}

TEST(CheckpointUpdateTest, DoorConditionsChangeOnlyWithAScanResult)
{
    GateWorld world;
    world.placeGate(true);
    world.harness.place("Jeep", 0, {40.0f, 0.0f, 0.0f});
    world.run(2);
    ASSERT_TRUE(world.has(OPENING));
    // The flag is cleared by hand to make a rewrite visible. If the module set its door condition
    // every frame, OPENING would be back after the three frames below.
    world.gate->clearModelConditionState(OPENING);
    world.harness.place("Jeep", 0, {-40.0f, 0.0f, 0.0f}); // a second ally changes no result
    world.run(3);
    EXPECT_FALSE(world.has(OPENING));
    // The enemy turns the scan result from open to closed, and one frame is enough to swap the two
    // conditions. They replace each other and are never both set here.
    Object* enemy = world.harness.place("Jeep", 1, {0.0f, 40.0f, 0.0f});
    world.run(1);
    EXPECT_TRUE(world.has(CLOSING));
    EXPECT_FALSE(world.has(OPENING));
    world.harness.logic.destroyObject(enemy);
    // The first ally is still in range, so the gate opens again once the destroyed enemy is no
    // longer found.
    world.run(2);
    EXPECT_TRUE(world.has(OPENING));
    EXPECT_FALSE(world.has(CLOSING));
}

TEST(CheckpointUpdateTest, NarrowsAndWidensTheSameWithAndWithoutADrawable)
{
    // Indexed by withDrawable converted to a number: widths[0] is the run without a drawable,
    // widths[1] the run with one.
    std::vector<float> widths[2];
    for (bool withDrawable : {true, false}) {
        GateWorld world;
        world.placeGate(withDrawable);
        ASSERT_EQ(world.gate->getDrawable() != nullptr, withDrawable);
        Object* ally = world.harness.place("Jeep", 0, {40.0f, 0.0f, 0.0f});
        // Six frames are more than the four steps of narrowing, so the samples also show that the
        // width stops at its lowest value. The second loop does the same for widening.
        for (int frame = 0; frame < 6; ++frame) {
            world.run(1);
            widths[withDrawable].push_back(world.width());
        }
        world.harness.logic.destroyObject(ally);
        for (int frame = 0; frame < 6; ++frame) {
            world.run(1);
            widths[withDrawable].push_back(world.width());
        }
    }
    // The comparison is exact, frame by frame, because the width belongs to the logic and must not
    // depend on whether a drawable exists.
    EXPECT_EQ(widths[0], widths[1]);
    // Steps of 0.333 from 1 down to one step past 0, then back up to the full width.
    EXPECT_NEAR(*std::min_element(widths[1].begin(), widths[1].end()), 1.0f - 4 * CheckpointUpdate::RADIUS_STEP, 1e-4f);
    // Three steps of 0.333 leave 0.001, still above 0, so a fourth goes to -0.332. Four steps back
    // from there give 1 again, within the six frames sampled.
    EXPECT_NEAR(widths[1].back(), 1.0f, 1e-4f);
}

TEST(CheckpointUpdateTest, ContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = GATE_TYPES;
    bench.typeName = "Gate";
    bench.moduleTag = "ModuleTag_Gate";
    // The ally makes the gate open. Narrowing takes four steps, so saving after two frames catches
    // it halfway, and ten more frames carry it past the end of the movement.
    bench.setup = [](DamageTestHarness& harness, Object&) { harness.place("Jeep", 0, {40.0f, 0.0f, 0.0f}); };
    bench.framesBefore = 2;
    bench.framesAfter = 10;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
