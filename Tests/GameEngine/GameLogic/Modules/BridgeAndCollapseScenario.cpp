// A landmark bridge over the sample river map under fire: the tanks on its deck fall into the river
// when it breaks, a repair scaffold rises over the broken deck, and a building beside the river
// collapses to rubble. The game runs alike with and without drawables.

#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "Tests/Support/LoadedMapTerrain.h"
#include "Tests/Support/ModuleBench.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// RiverTank carries a PhysicsBehavior so that it can fall once the deck is gone; RiverGunner has
// none and serves as the source of the damage. The tower and scaffold types are matched by name
// with the bridge type set up in installRoads, so the names must stay the same in both places.
const char* const RIVER_TYPES =
    "Object StoneSpan\n  KindOf = BRIDGE LANDMARK_BRIDGE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 50\n  GeometryMinorRadius = 20\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
    "  Behavior = BridgeBehavior ModuleTag_Bridge\n    LateralScaffoldSpeed = 60\n    VerticalScaffoldSpeed = 60\n"
    "  End\nEnd\n"
    "Object StoneTower\n  KindOf = BRIDGE_TOWER\n  Geometry = CYLINDER\n  GeometryMajorRadius = 8\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n  End\n"
    "  Behavior = BridgeTowerBehavior ModuleTag_Tower\n  End\nEnd\n"
    "Object StoneScaffold\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
    "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n"
    "Object StoneScaffoldSupport\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\n"
    "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n"
    "Object RiverTank\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n"
    "Object RiverGunner\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object RiverWorkshop\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 20\n"
    "  GeometryMinorRadius = 20\n  GeometryHeight = 15\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
    "  Behavior = StructureCollapseUpdate ModuleTag_Collapse\n    MinCollapseDelay = 300\n    MaxCollapseDelay = 600\n"
    "    MinBurstDelay = 100\n    MaxBurstDelay = 300\n    CollapseDamping = 0.5\n    MaxShudder = 1\n"
    "    BigBurstFrequency = 3\n  End\nEnd\n";

constexpr float DECK_Z = 12.5f; // the stone span stands at the banks' height

// The sample river map read by the terrain logic, with the landmark bridge of its "StoneSpan"
// object and the bridge type that names its towers and scaffold.
struct RiverWorld {
    // The two globals are saved before the harness member is built and before installRoads
    // replaces the road collection, so the destructor puts back what was there before this world.
    explicit RiverWorld(bool drawables)
        : previousRoads(TheTerrainRoads), previousClient(TheThingClient), roadsInstalled(installRoads()),
          map(harness, SampleMaps::bridgeRiver())
    {
        // The client is taken away before the span and the scenario's own objects are created, so
        // they are made without one.
        if (!drawables)
            TheThingClient = nullptr;
        span = harness.create("StoneSpan");
        // The span is placed before it is handed to the terrain as a landmark bridge, and the
        // lookup below then searches at the same x and y. The lookup may find nothing, which the
        // scenario checks before using the bridge.
        span->setPosition({200.0f, 300.0f, DECK_Z});
        map.terrain.addLandmarkBridgeToLogic(*span);
        bridge = map.terrain.findBridgeAt({200.0f, 300.0f, 0.0f});
    }
    ~RiverWorld()
    {
        // The objects go first, while both globals still hold what they were played with; only
        // then are the earlier values restored.
        harness.logic.reset();
        TheThingClient = previousClient;
        TheTerrainRoads = previousRoads;
    }
    // The bridge type and the object types, read before the map so that its objects find them.
    bool installRoads()
    {
        TheTerrainRoads = &roads;
        TerrainRoadType* type = roads.newBridge("StoneSpan");
        for (AsciiString& tower : type->towerObjectName)
            tower = "StoneTower";
        type->scaffoldObjectName = "StoneScaffold";
        type->scaffoldSupportObjectName = "StoneScaffoldSupport";
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(RIVER_TYPES);
        // The result carries no news; a return value lets this run as the initializer of
        // roadsInstalled, between the harness and the map.
        return true;
    }
    // Standing at deck height isn't enough: the tank must also be on the bridge's layer, which is
    // what the break is later expected to change to the ground layer.
    Object* onDeck(float x, float y)
    {
        Object* tank = harness.create("RiverTank");
        tank->setPosition({x, y, DECK_Z});
        tank->setLayer(bridge->getLayer());
        return tank;
    }
    // Relies on the span's type having a BridgeBehavior, as RIVER_TYPES gives it.
    BridgeBehavior& behavior() const { return *dynamic_cast<BridgeBehavior*>(span->findBridgeBehaviorInterface()); }

    // Members are built in this order, and the constructor depends on it: installRoads needs roads
    // and harness, and the map needs the types that installRoads has read. They are destroyed in
    // reverse, so roads outlives the harness.
    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads;
    ThingClientInterface* previousClient;
    DamageTestHarness harness;
    bool roadsInstalled;
    Tests::LoadedMapTerrain map;
    Object* span = nullptr;
    Bridge* bridge = nullptr;
};

// The whole scenario; the checks run in the game with drawables. Answers the CRC of every frame.
std::vector<uint32_t> playRiverScenario(bool drawables)
{
    std::vector<uint32_t> crcs;
    RiverWorld world(drawables);
    // Returning the empty list ends the run here, and the test then stops at its check for an
    // empty list.
    if (world.bridge == nullptr) {
        ADD_FAILURE() << "no landmark bridge over the river";
        return crcs;
    }
    // The run without drawables makes no checks of its own; it is judged by its CRCs alone. Both
    // runs must therefore make the same game calls, and only expectations belong under this flag.
    const bool check = drawables;
    if (check) {
        EXPECT_GT(world.bridge->getLayer(), LAYER_GROUND);
    }
    std::vector<Object*> tanks = {world.onDeck(185.0f, 295.0f), world.onDeck(215.0f, 305.0f)};
    Object* gunner = world.harness.create("RiverGunner");
    gunner->setPosition({100.0f, 300.0f, DECK_Z});
    Object* workshop = world.harness.create("RiverWorkshop");
    workshop->setPosition({80.0f, 200.0f, DECK_Z});
    // Every simulated frame goes through here, so the list has one CRC per frame and a difference
    // can be traced to the frame where it began.
    const auto frame = [&] {
        world.harness.runFrame();
        crcs.push_back(world.harness.logic.getCRC());
    };

    // Under fire until it breaks.
    for (int shot = 0; shot < 20 && !world.span->isEffectivelyDead(); ++shot) {
        DamageInfo damage;
        damage.in.sourceID = gunner->getID();
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.amount = 100.0f;
        world.span->attemptDamage(damage);
        // A few frames between shots let the logic work on the damage and add their CRCs to the
        // comparison.
        for (int i = 0; i < 3; ++i)
            frame();
    }
    if (check) {
        EXPECT_TRUE(world.span->isEffectivelyDead());
        EXPECT_EQ(world.span->getBodyModule()->getDamageState(), BODY_RUBBLE);
        for (const Object* tank : tanks) {
            EXPECT_EQ(tank->getLayer(), LAYER_GROUND) << "dropped off the deck";
            EXPECT_FALSE(tank->isEffectivelyDead()) << "a tank falls rather than being killed by the broken layer";
        }
    }
    // 60 frames, two seconds of game time, give the tanks time to drop below 7.5, which is 5 under
    // the deck.
    for (int i = 0; i < 60; ++i)
        frame();
    if (check) {
        for (const Object* tank : tanks)
            EXPECT_LT(tank->getPosition()->z, DECK_Z - 5.0f) << "in the river below the deck";
    }

    // The repair's scaffold rises out of the river and builds across.
    world.behavior().raiseScaffold();
    if (check) {
        EXPECT_TRUE(world.behavior().isScaffoldMoving());
    }
    // Ends as soon as the scaffold stands still; if the limit of 300 runs out instead, the check
    // below fails.
    for (int i = 0; i < 300 && world.behavior().isScaffoldMoving(); ++i)
        frame();
    if (check) {
        EXPECT_FALSE(world.behavior().isScaffoldMoving()) << "every piece reached its place";
        // With no pieces at all, nothing would be moving either, so the list must also hold some.
        EXPECT_FALSE(world.behavior().getScaffoldIDs().empty());
    }

    // The workshop collapses and stays as rubble.
    workshop->kill();
    // The module is read for many frames after the kill, which works because the workshop remains
    // on the map as rubble.
    auto* collapse = DamageTestHarness::module<StructureCollapseUpdate>(workshop);
    // The collapse delay is at most 600 ms, or 18 frames, so 200 leaves ample room for the
    // collapse itself.
    for (int i = 0; i < 200 && collapse->getState() != StructureCollapseUpdate::COLLAPSE_DONE; ++i)
        frame();
    if (check) {
        EXPECT_EQ(collapse->getState(), StructureCollapseUpdate::COLLAPSE_DONE);
        EXPECT_TRUE(workshop->getModelConditionFlags().test(ModelConditionFlags::bitOf("POST_COLLAPSE")));
    }
    // Some frames after the collapse bring the settled state into the comparison too.
    for (int i = 0; i < 10; ++i)
        frame();
    return crcs;
}

TEST(BridgeAndCollapse, RiverBridgeDropsTanksAndScaffoldRises)
{
    // Each call builds and tears down a world of its own, so the second run starts from the same
    // globals as the first.
    const std::vector<uint32_t> withDrawables = playRiverScenario(true);
    const std::vector<uint32_t> without = playRiverScenario(false);
    // Two empty lists would compare equal, so a run that never got going has to be ruled out
    // first.
    ASSERT_FALSE(withDrawables.empty());
    // The lengths are compared as well. Several loops in the scenario end on game state, so a run
    // that breaks the bridge or finishes the collapse on another frame can also show up as a
    // longer or shorter list.
    EXPECT_EQ(without, withDrawables) << "drawables never change the game";
}

} // namespace
