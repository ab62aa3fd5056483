// GenerateMinefieldBehavior: ring, rectangle, smart-border and fill patterns, the spot test, the
// EMP-mine regeneration, a payload's target and the save.

#include "GameEngine/GameLogic/Object/Behavior/GenerateMinefieldBehavior.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/FixedDataNames.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Builds small worlds with one mine-laying object in each and checks the number, place, owner and
// saved state of the mines it lays. Apart from the definition error and the save, a test makes a
// FieldWorld from a geometry block and behaviour lines, places the Layer, gives it the trigger
// upgrade and reads the mines back from the logic's object list. The mines exist as soon as
// giveUpgrade returns, but they still have to scoot outwards, so tests that measure final
// distances call settle() first. The expected counts rest on the shared sizes: mine radius 5 or 4
// and a round footprint of 10.
constexpr int32_t FIELD_OWNER = 1;

// Mines of radius 5 that scoot for half a second; the upgraded kind has radius 4.
const char* const FIELD_TYPES =
    "Object Mine\n  KindOf = MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
    "  Behavior = MinefieldBehavior ModuleTag_Mine\n    ScootFromStartingPointTime = 500\n  End\nEnd\n"
    "Object EMPMine\n  KindOf = MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 1\nEnd\n"
    "Object Wall\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n"
    "  GeometryHeight = 10\nEnd\n";

// The geometry goes into the Object block and the extra lines into its Behavior block. Both are
// pasted in as they are, so each non-empty piece has to end with a newline, or the text after it
// would join its last line.
std::string layerType(const std::string& geometry, const std::string& lines)
{
    return "Object Layer\n" + geometry +
           "  Behavior = GenerateMinefieldBehavior ModuleTag_Field\n"
           "    TriggeredBy = Upgrade_Field\n    MineName = Mine\n    UpgradedMineName = EMPMine\n" +
           lines + "  End\nEnd\n";
}

// The radius of 10 is part of the ring sizes below: with a distance of 30 the mines stand at 40.
// Changing it shifts the counts of 26, 13 and 32 as well.
const char* const ROUND_LAYER = "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n";

struct FieldWorld {
    // The upgrades are registered before the load because the definitions name Upgrade_Field as
    // their trigger; the masks kept here are what the tests later hand to giveUpgrade.
    FieldWorld(const std::string& geometry, const std::string& lines)
    {
        Tests::useLogicModuleKinds(harness.modules);
        trigger = harness.upgrades.addUpgrade("Upgrade_Field");
        empMines = harness.upgrades.addUpgrade(EMP_MINES_UPGRADE_NAME);
        harness.load(FIELD_TYPES + layerType(geometry, lines));
    }
    // Has to run before field() or any use of generator, which is null until then. The angle is
    // set before the trigger, since the field is laid at the moment the upgrade is given.
    Object* placeLayer(float angle = 0.0f)
    {
        generator = harness.place("Layer", FIELD_OWNER, {});
        generator->setFacingAngle(angle);
        return generator;
    }
    GenerateMinefieldBehavior* field() const { return DamageTestHarness::module<GenerateMinefieldBehavior>(generator); }
    // The mines of the type that are not being destroyed, in creation order.
    std::vector<Object*> mines(const char* type = "Mine") const
    {
        // The logic's list is walked from its newest object, so inserting at the front turns it
        // back into creation order. A destroyed object can still be in the list for a while, hence
        // the status test.
        std::vector<Object*> found;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == type && !object->testStatus(OBJECT_STATUS_DESTROYED))
                found.insert(found.begin(), object);
        return found;
    }
    // Where the mines end up once their scoot is over.
    void settle()
    {
        // The 20 frames have to outlast the Mine's ScootFromStartingPointTime of 500 ms; with a
        // longer scoot the distance checks would measure mines still on their way.
        for (int frame = 0; frame < 20; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
    UpgradeMaskType trigger;
    UpgradeMaskType empMines;
    Object* generator = nullptr;
};

// Height is left out, so a mine's z never counts towards its distance from the centre.
float distanceOnGround(const Object* mine, const Coord3D& centre)
{
    return std::hypot(mine->getPosition()->x - centre.x, mine->getPosition()->y - centre.y);
}

TEST(GenerateMinefieldBehaviorTest, ABorderRingHoldsCeilPiROverRMinesFromAngleZero)
{
    FieldWorld world(ROUND_LAYER, "    DistanceAroundObject = 30\n");
    Object* layer = world.placeLayer();
    EXPECT_TRUE(world.mines().empty()) << "laid before its trigger";
    layer->giveUpgrade(world.trigger);
    world.settle();
    const std::vector<Object*> mines = world.mines();
    const float ringRadius = 40.0f; // the footprint's 10 and the distance's 30
    // PI * 40 / 5 is 25.13, rounded up to 26 mines. The 26 spots are about 13.8 degrees apart, and
    // the first one created lies at angle 0, straight along x.
    ASSERT_EQ(mines.size(), static_cast<std::size_t>(std::ceil(PI * ringRadius / 5.0f)));
    const Coord3D centre = *layer->getPosition();
    EXPECT_NEAR(mines.front()->getPosition()->x - centre.x, ringRadius, 1e-3f);
    EXPECT_NEAR(mines.front()->getPosition()->y - centre.y, 0.0f, 1e-3f);
    for (const Object* mine : mines) {
        EXPECT_NEAR(distanceOnGround(mine, centre), ringRadius, 1e-3f);
        EXPECT_EQ(mine->getProducerID(), layer->getID());
        EXPECT_EQ(mine->getControllingPlayer(), layer->getControllingPlayer());
    }

    // Taking the upgrade away and giving it back triggers the module again; the count has to stay
    // at 26 instead of growing to 52.
    layer->removeUpgrade(world.trigger);
    layer->giveUpgrade(world.trigger);
    EXPECT_EQ(world.mines().size(), mines.size()) << "a second trigger laid a second field";
}

TEST(GenerateMinefieldBehaviorTest, SpotsUnderAStructureGetNoMineAndNoReplacement)
{
    FieldWorld world(ROUND_LAYER, "    DistanceAroundObject = 30\n");
    world.harness.place("Wall", FIELD_OWNER, {40.0f, 0.0f, 0.0f});
    world.placeLayer()->giveUpgrade(world.trigger);
    const std::vector<Object*> mines = world.mines();
    // The wall reaches 10 units either side of y = 0. The neighbours at 13.8 degrees have their
    // centres near (38.8, 9.6), inside it, while the next ones at 27.7 degrees lie near (35.4,
    // 18.6) and clear it even with their radius of 5.
    EXPECT_EQ(mines.size(), 26u - 3u) << "the wall covers the spots at angle 0 and either side";
    for (const Object* mine : mines)
        EXPECT_GT(std::fabs(mine->getPosition()->y - DamageTestHarness::ORIGIN.y) +
                      std::fabs(mine->getPosition()->x - DamageTestHarness::ORIGIN.x - 40.0f),
                  10.0f);
}

TEST(GenerateMinefieldBehaviorTest, SpotsUnderWaterGetNoMine)
{
    FieldWorld world(ROUND_LAYER, "    DistanceAroundObject = 30\n");
    // The ground east of the layer lies under the water.
    world.harness.terrain.height = [](float x, float) { return x > DamageTestHarness::ORIGIN.x + 1.0f ? -5.0f : 0.0f; };
    world.harness.terrain.waterLevel = -1.0f;
    world.placeLayer()->giveUpgrade(world.trigger);
    const std::vector<Object*> mines = world.mines();
    // Spots 0 to 6 on either side of angle 0 are east: 1 + 6 + 6 = 13. The sixth is at 83 degrees,
    // about 4.8 units east, and the seventh about 4.8 units west, so the shoreline at 1 falls
    // between spots.
    EXPECT_EQ(mines.size(), 13u) << "the 13 spots east of the layer stay empty";
    for (const Object* mine : mines)
        EXPECT_LE(mine->getPosition()->x, DamageTestHarness::ORIGIN.x + 1.0f);
}

TEST(GenerateMinefieldBehaviorTest, ABoxGetsARingAlongItsTurnedBoxUnlessAlwaysCircular)
{
    const char* box =
        "  Geometry = BOX\n  GeometryMajorRadius = 30\n  GeometryMinorRadius = 10\n  GeometryHeight = 5\n";
    FieldWorld world(box, "    DistanceAroundObject = 10\n");
    world.placeLayer(PI / 2.0f)->giveUpgrade(world.trigger);
    world.settle();
    const std::vector<Object*> mines = world.mines();
    // Sides of 80 and 40, each of mines one diameter apart: 8 + 4 + 8 + 4.
    ASSERT_EQ(mines.size(), 24u);
    for (const Object* mine : mines) {
        // The distance grows the half sizes 30 and 10 to 40 and 20. The quarter turn puts the long
        // side along y, so a mine on the outline is either 20 away in x or 40 away in y.
        const float across = std::fabs(mine->getPosition()->x - DamageTestHarness::ORIGIN.x);
        const float along = std::fabs(mine->getPosition()->y - DamageTestHarness::ORIGIN.y);
        EXPECT_TRUE(std::fabs(across - 20.0f) < 1e-2f || std::fabs(along - 40.0f) < 1e-2f)
            << "a mine off the turned rectangle at " << across << ", " << along;
    }

    FieldWorld circular(box, "    DistanceAroundObject = 10\n    AlwaysCircular = Yes\n");
    Object* layer = circular.placeLayer(PI / 2.0f);
    layer->giveUpgrade(circular.trigger);
    circular.settle();
    const float radius = 40.0f; // the expanded box's major radius
    for (const Object* mine : circular.mines())
        EXPECT_NEAR(distanceOnGround(mine, *layer->getPosition()), radius, 1e-2f);
}

TEST(GenerateMinefieldBehaviorTest, AnOvercrowdedFillStacksMinesAfterItsDraws)
{
    // A disc of radius 10 + 10 has an area of about 1257, which at 0.05 gives 62.8, the 63 mines
    // of the message. At some 78.5 square units each they would need about 4900, so they can't all
    // keep 10 apart.
    FieldWorld world(ROUND_LAYER,
                     "    BorderOnly = No\n    DistanceAroundObject = 10\n    MinesPerSquareFoot = 0.05\n");
    world.placeLayer()->giveUpgrade(world.trigger);
    world.settle();
    const std::vector<Object*> mines = world.mines();
    ASSERT_FALSE(mines.empty());
    bool crowded = false;
    for (std::size_t a = 0; a < mines.size(); ++a) {
        EXPECT_GT(distanceOnGround(mines[a], *world.generator->getPosition()), 10.0f) << "a mine inside the footprint";
        for (std::size_t b = a + 1; b < mines.size(); ++b)
            crowded = crowded || distanceOnGround(mines[a], *mines[b]->getPosition()) < 10.0f;
    }
    EXPECT_TRUE(crowded) << "63 mines fit 20 units around a 10-unit footprint only when stacked";
}

TEST(GenerateMinefieldBehaviorTest, SmartBorderRingsStartAtACentreMineWithoutSkippingTheInterior)
{
    FieldWorld world(ROUND_LAYER,
                     "    SmartBorder = Yes\n    SmartBorderSkipInterior = No\n    DistanceAroundObject = 24\n");
    Object* layer = world.placeLayer();
    layer->giveUpgrade(world.trigger);
    world.settle();
    std::vector<int> perRing(4, 0);
    for (const Object* mine : world.mines()) {
        const float distance = distanceOnGround(mine, *layer->getPosition());
        const int ring = static_cast<int>(std::lround(distance / 10.0f));
        // Has to be an ASSERT: a ring of 4 or more would index past the end of perRing.
        ASSERT_LT(ring, 4);
        EXPECT_NEAR(distance, 10.0f * ring, 1e-2f);
        ++perRing[static_cast<std::size_t>(ring)];
    }
    // The mine's own 5, then rings at 10 and 20 (radius 5 + 5, then + 10 each) until 25 reaches 24.
    EXPECT_EQ(perRing, (std::vector<int>{1, 7, 13, 0}));
}

TEST(GenerateMinefieldBehaviorTest, TheEMPMineUpgradeReplacesTheSurvivorsOnTheNextFrame)
{
    FieldWorld world(ROUND_LAYER, "    DistanceAroundObject = 30\n    Upgradable = Yes\n");
    Object* layer = world.placeLayer();
    layer->giveUpgrade(world.trigger);
    world.harness.runFrame();
    std::vector<Object*> mines = world.mines();
    ASSERT_EQ(world.field()->getMineIDs().size(), mines.size());
    world.harness.logic.destroyObject(mines[0]);
    world.harness.runFrame();

    layer->giveUpgrade(world.empMines);
    world.harness.runFrame();
    EXPECT_TRUE(world.mines().empty());
    const std::vector<Object*> upgraded = world.mines("EMPMine");
    // The new field is a full ring for the new radius and not one mine per survivor: PI * 40 / 4
    // is 31.4, so 32 mines take the place of the 25 left. The matching ID count shows that the old
    // IDs are dropped.
    EXPECT_EQ(upgraded.size(), static_cast<std::size_t>(std::ceil(PI * 40.0f / 4.0f)));
    EXPECT_EQ(world.field()->getMineIDs().size(), upgraded.size());
}

TEST(GenerateMinefieldBehaviorTest, APayloadLaysAroundItsTargetAndItsMinesScootFromIt)
{
    FieldWorld world(ROUND_LAYER, "    DistanceAroundObject = 30\n");
    Object* payload = world.placeLayer();
    const Coord3D target = DamageTestHarness::at({200.0f, 100.0f, 0.0f});
    // The target must be set before the upgrade, because giveUpgrade lays the field at once around
    // whatever centre holds then.
    world.field()->setMinefieldTarget(&target);
    payload->giveUpgrade(world.trigger);
    const std::vector<Object*> mines = world.mines();
    ASSERT_FALSE(mines.empty());
    for (const Object* mine : mines) {
        EXPECT_TRUE(DamageTestHarness::module<MinefieldBehavior>(mine)->isScooting());
        EXPECT_NEAR(distanceOnGround(mine, *payload->getPosition()), 0.0f, 1e-3f) << "the scoot starts at the payload";
    }
    world.settle();
    for (const Object* mine : mines)
        EXPECT_NEAR(distanceOnGround(mine, target), 40.0f, 1e-2f);
}

TEST(GenerateMinefieldBehaviorTest, AMineTypeWithoutAFootprintIsADefinitionErrorAfterLoading)
{
    FieldWorld world(ROUND_LAYER, "");
    // The types loaded so far pass, so the exception below can only come from the Speck types
    // added next.
    EXPECT_NO_THROW(world.harness.modules.postProcessLoad());
    world.harness.load("Object Speck\n  Geometry = CYLINDER\n  GeometryMajorRadius = 0\n  GeometryHeight = 1\nEnd\n"
                       "Object SpeckLayer\n  Behavior = GenerateMinefieldBehavior ModuleTag_Field\n"
                       "    MineName = Speck\n  End\nEnd\n");
    try {
        world.harness.modules.postProcessLoad();
        ADD_FAILURE() << "a mine type without a footprint passed";
    } catch (const INIException& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("mine type 'Speck' has no footprint"), std::string::npos) << text;
        // The line is counted within the second text alone: five lines of Speck, then Object,
        // Behavior and MineName as the eighth.
        EXPECT_NE(text.find("(Line: 8)"), std::string::npos) << text; // the MineName line
    }
}

TEST(GenerateMinefieldBehaviorTest, SavesRoundTripOnTheBench)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = FIELD_TYPES + layerType(ROUND_LAYER, "    DistanceAroundObject = 30\n    Upgradable = Yes\n");
    bench.typeName = "Layer";
    bench.moduleTag = "ModuleTag_Field";
    bench.beforeLoad = [](DamageTestHarness& harness) {
        harness.upgrades.addUpgrade("Upgrade_Field");
        harness.upgrades.addUpgrade(EMP_MINES_UPGRADE_NAME);
    };
    // The field is laid before the save, so the round trip covers a module that has already
    // triggered and holds mine IDs. addUpgrade is called here again for the mask it returns.
    bench.setup = [](DamageTestHarness& harness, Object& layer) {
        layer.giveUpgrade(harness.upgrades.addUpgrade("Upgrade_Field"));
    };
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
