// The creation actions (names, teams, waypoints) and the actions on single units and teams' units
// (object-panel flags, evacuation, cave indices, the move to the nearest object of a type).
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Contain/CaveContain.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace Tests;

// Creates objects by script in a map that is already running, then checks the world through the
// object list, the engine's table of names and the debug window.
class CreationActionsTest : public ScriptActionsFixture {
protected:
    CreationActionsTest()
    {
        twoActiveSides([this] { addTeam("teamRaiders", "PlyrComputer", false); });
        engine.newMap();
        updateAt(1);
    }
    // Walks the complete object list, so a creation shows whether or not the object has a name or
    // a position.
    int32_t objectCount() const
    {
        int32_t count = 0;
        for (const Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            ++count;
        return count;
    }
    // Counts entries and not objects, because findObject alone would not reveal a second entry
    // under the same name.
    int32_t namedEntries(const char* name) const
    {
        int32_t count = 0;
        for (const GameScriptEngine::NamedObject& entry : engine.namedObjects())
            count += entry.name == name ? 1 : 0;
        return count;
    }
    // A position-creation action with its position parameter filled.
    void runAtPosition(const char* name, std::initializer_list<Arg> args, int32_t positionSlot, const Coord3D& at)
    {
        std::unique_ptr<ScriptAction> made(action(name, args));
        Parameter* slot = made->getParameter(positionSlot);
        // A failed ASSERT leaves only this helper, and the calling test goes on; its own checks
        // then fail because nothing was created.
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->type, PARAM_POSITION);
        slot->position = at;
        actions.executeAction(*made);
    }
};

TEST_F(CreationActionsTest, ANameHeldByALivingObjectCreatesNothingUntilItDies)
{
    addWaypoint("Start", 1, {120.0f, 80.0f, 0.0f});
    // Counted beforehand, so the check below depends only on the line that this creation adds.
    const int32_t linesBefore = logLines("script created Scout1");
    run("CREATE_NAMED_ON_TEAM_AT_WAYPOINT", {"Scout1", "Tank", "teamPlyrHuman", "Start"});
    Object* first = engine.findObject(AsciiString("Scout1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition()->x, 120.0f);
    EXPECT_EQ(first->getPosition()->y, 80.0f);
    EXPECT_EQ(first->getTeam(), defaultTeam(human()));
    EXPECT_EQ(logLines("script created Scout1"), linesBefore + 1);

    // While Scout1 lives, the second request must add no object at all, not even an unnamed one,
    // and must say so in the debug window.
    const int32_t count = objectCount();
    run("CREATE_NAMED_ON_TEAM_AT_WAYPOINT", {"Scout1", "Tank", "teamPlyrHuman", "Start"});
    EXPECT_EQ(objectCount(), count);
    EXPECT_EQ(debugCount("WARNING - Object with name Scout1 already exists. Failed Create."), 1);

    // Being effectively dead is enough to free the name; the test does not remove the first object
    // itself.
    first->setEffectivelyDead(true);
    run("CREATE_NAMED_ON_TEAM_AT_WAYPOINT", {"Scout1", "Tank", "teamPlyrHuman", "Start"});
    Object* second = engine.findObject(AsciiString("Scout1"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(namedEntries("Scout1"), 1) << "the new object took over the name's entry";
}

TEST_F(CreationActionsTest, UnnamedCreationsLeaveTheNamedObjectsAlone)
{
    addWaypoint("Start", 1, {120.0f, 80.0f, 0.0f});
    // Both creations must add to the object count while this number stays the same, so an unnamed
    // object leaves no entry behind.
    const std::size_t named = engine.namedObjects().size();
    const int32_t count = objectCount();
    run("CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {"Tank", "teamPlyrHuman", "Start"});
    runAtPosition("CREATE_OBJECT", {"Tank", "teamPlyrHuman", "", 0.5f}, 2, {30.0f, 40.0f, 0.0f});
    EXPECT_EQ(objectCount(), count + 2);
    EXPECT_EQ(engine.namedObjects().size(), named);
}

TEST_F(CreationActionsTest, ASpawnAtAPositionFacesItsAngle)
{
    // The name comes first in this action, which moves the position to slot 3 and the angle to
    // slot 4.
    runAtPosition("UNIT_SPAWN_NAMED_LOCATION_ORIENTATION", {"Guard", "Tank", "teamPlyrComputer", "", 1.25f}, 3,
                  {55.0f, 65.0f, 0.0f});
    Object* guard = engine.findObject(AsciiString("Guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->getPosition()->x, 55.0f);
    EXPECT_EQ(guard->getPosition()->y, 65.0f);
    // The angle is compared with a tolerance, the coordinates above exactly.
    EXPECT_NEAR(guard->getOrientation(), 1.25f, 1e-5f);
}

TEST_F(CreationActionsTest, APrototypeOnlyTeamGetsAnActiveInstance)
{
    // The team is declared but has no instance yet, so finding one afterwards shows that the
    // action made it.
    ASSERT_EQ(engine.findTeam(AsciiString("teamRaiders")), nullptr);
    // A missing waypoint does not stop the creation, unlike a missing team: the object is made and
    // stays at the origin.
    run("CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {"Tank", "teamRaiders", "Nowhere"});
    Team* made = engine.findTeam(AsciiString("teamRaiders"));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->getFirstMember(), nullptr);
    EXPECT_TRUE(dynamic_cast<GameTeam*>(made)->isActive());
    const Coord3D* at = made->getFirstMember()->getPosition();
    EXPECT_EQ(at->x, 0.0f) << "an unknown waypoint leaves the object where it was made";
    EXPECT_EQ(at->y, 0.0f);
}

TEST_F(CreationActionsTest, AnUnknownTeamIsReportedAndCreatesNothing)
{
    const int32_t count = objectCount();
    // This test adds no waypoint, but that alone would not prevent a creation, so the unchanged
    // count is due to the unknown team here and to the unknown type in the last run.
    run("CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {"Tank", "teamNobody", "Start"});
    EXPECT_EQ(objectCount(), count);
    EXPECT_EQ(debugCount("***WARNING - Team not found:***"), 1);
    EXPECT_EQ(debugCount("teamNobody"), 1);
    run("CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {"NoSuchType", "teamPlyrHuman", "Start"});
    EXPECT_EQ(objectCount(), count);
}

TEST_F(CreationActionsTest, AMapNameWithConversionsReachesTheDebugWindowAsText)
{
    // The name must be printed as an argument and not as the format; otherwise its conversions
    // would be expanded and the message would not match.
    harness.create("Tank", defaultTeam(human()))->setName(AsciiString("%s%n%d"));
    // The fixture has already started a map, so a second start is needed for the engine to take in
    // the name of an object made since.
    engine.newMap();
    updateAt(2);
    run("CREATE_NAMED_ON_TEAM_AT_WAYPOINT", {"%s%n%d", "Tank", "teamPlyrHuman", "Start"});
    EXPECT_EQ(debugCount("WARNING - Object with name %s%n%d already exists. Failed Create."), 1);
}

// Raw heights of 100 everywhere until a crater lowers them.
class CraterTerrain : public FlatTerrain {
public:
    // Reports success for each cell asked, so the crater code never meets an edge of the map here.
    bool getRawHeight(int32_t cellX, int32_t cellY, int32_t& height) const override
    {
        const auto found = lowered.find({cellX, cellY});
        height = found != lowered.end() ? found->second : 100;
        return true;
    }
    // Only records the new height; an empty map therefore means that nothing was dug.
    void lowerRawHeight(int32_t cellX, int32_t cellY, int32_t height) override { lowered[{cellX, cellY}] = height; }
    std::map<std::pair<int32_t, int32_t>, int32_t> lowered;
};

TEST_F(CreationActionsTest, OnlyTheCreationAtAPositionDigsACrater)
{
    harness.load("Object Crater\n"
                 "  KindOf = BLAST_CRATER\n"
                 "  Geometry = CYLINDER\n  GeometryMajorRadius = 20\n  GeometryHeight = 4\n"
                 "End\n");
    CraterTerrain ground;
    // The local terrain stands in for the global one and is destroyed at the end of the test, so
    // the previous pointer is put back on the last line.
    TerrainLogic* const previous = TheTerrainLogic;
    TheTerrainLogic = &ground;
    // Added to ground itself, because that is the terrain in force for this test. The lambda
    // builds the property dictionary in place, with the waypoint's id and name under their name
    // keys.
    ground.addWaypoint(MapObject(
        {300.0f, 300.0f, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0,
        [] {
            NameKeyDictionary properties;
            properties.setInt(TheNameKeyGenerator->nameToKey("waypointID"), 9);
            properties.setAsciiString(TheNameKeyGenerator->nameToKey("waypointName"), AsciiString("Pit"));
            return properties;
        }(),
        nullptr));
    run("CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {"Crater", "teamPlyrHuman", "Pit"});
    EXPECT_TRUE(ground.lowered.empty()) << "a creation at a waypoint digs nothing";
    // Same type and same team as before; only the way the place is given differs, so the crater
    // must come from the creation at a position.
    runAtPosition("CREATE_OBJECT", {"Crater", "teamPlyrHuman", "", 0.0f}, 2, {100.0f, 100.0f, 0.0f});
    ASSERT_FALSE(ground.lowered.empty());
    int32_t centre = 0;
    // World position 100 falls in cell 10 on both axes, at ten units a cell, so this is the cell
    // under the crater's middle.
    ground.getRawHeight(10, 10, centre);
    EXPECT_LT(centre, 100) << "the crater's centre is lowered";
    TheTerrainLogic = previous;
}

// Covers actions on units that already exist. The types loaded here differ in the modules the
// actions look for: Carrier has a container, Bunker is a structure with an AI, and Depot is a
// structure without one.
class UnitPropertyActionsTest : public ScriptActionsFixture {
protected:
    UnitPropertyActionsTest()
    {
        twoActiveSides();
        harness.load("Object Depot\n"
                     "  KindOf = STRUCTURE\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "End\n"
                     "Object Carrier\n"
                     "  KindOf = VEHICLE\n"
                     "  Behavior = TestContain ModuleTag_Contain\n  End\n"
                     "End\n"
                     "Object Bunker\n"
                     "  KindOf = STRUCTURE\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                     "End\n");
        m_square = new PolygonTrigger(4);
        m_square->setTriggerName(AsciiString("Square"));
        for (const ICoord3D& corner :
             {ICoord3D{0, 0, 0}, ICoord3D{100, 0, 0}, ICoord3D{100, 100, 0}, ICoord3D{0, 100, 0}})
            m_square->addPoint(corner);
        PolygonTrigger::addPolygonTrigger(m_square);
        // The terrain gets a second pointer to the same trigger, without owning it.
        harness.terrain.triggers.push_back(m_square);
    }
    ~UnitPropertyActionsTest() override
    {
        // Users go before what they use: first the logic is reset, then the terrain forgets its
        // borrowed pointer, and only then are the triggers freed.
        harness.logic.reset();
        harness.terrain.triggers.clear();
        PolygonTrigger::deleteTriggers();
    }
    // The team may be null; the tests use that for objects that are only there to be searched for.
    Object* at(const char* type, GameTeam* team, float x, float y)
    {
        Object* object = harness.create(type, team);
        object->setPosition({x, y, 0.0f});
        return object;
    }
    // Valid only for objects whose AI is a TestAIUpdate. For one without an AI the cast yields
    // null, so callers must check getAI first, as the team test does.
    static std::vector<AICommandRecord>& ordersOf(Object* object)
    {
        return dynamic_cast<TestAIUpdate*>(object->getAI())->commands;
    }
    Object* named(const char* type, const char* name, GameTeam* team)
    {
        Object* object = harness.create(type, team);
        object->setName(AsciiString(name));
        return object;
    }
    // Called after the named units have been made, so that the engine knows their names when the
    // actions look them up.
    void startMap()
    {
        engine.newMap();
        updateAt(1);
    }

private:
    PolygonTrigger* m_square = nullptr; // owned by the trigger list
};

TEST_F(UnitPropertyActionsTest, ObjectPanelFlags)
{
    Object* tank = named("Tank", "Tank1", defaultTeam(human()));
    Object* soldier = named("Soldier", "Soldier1", defaultTeam(human()));
    startMap();
    // The flag is stated positively but stored as a disabled type, so 0 sets the type and 1 clears
    // it.
    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", "Enabled", 0});
    EXPECT_TRUE(tank->isDisabledByType(DISABLED_SCRIPT_DISABLED));
    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", "Enabled", 1});
    EXPECT_FALSE(tank->isDisabledByType(DISABLED_SCRIPT_DISABLED));

    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", "Unsellable", 1});
    // Looks at a single bit, so other script status bits do not matter; Player Targetable below is
    // checked in the same way with 16.
    EXPECT_EQ(tank->getScriptStatus() & 4, 4);
    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", "Player Targetable", 1});
    EXPECT_EQ(tank->getScriptStatus() & 16, 16);
    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", "Selectable", 0});
    EXPECT_FALSE(tank->isSelectable());

    AIUpdateInterface* ai = soldier->getAI();
    ASSERT_NE(ai, nullptr);
    // This flag lives in the unit's AI, which is why the test uses the soldier here and not the
    // tank.
    run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Soldier1", "AI Recruitable", 0});
    EXPECT_FALSE(dynamic_cast<TestAIUpdate*>(ai)->recruitable);

    // Unknown names, and names in another case, change nothing.
    const uint8_t status = tank->getScriptStatus();
    // All of these pass 0. If the case of the name were ignored, "enabled" would disable the tank,
    // which the last check would catch.
    for (const char* flag : {"enabled", "Flying", ""})
        run("UNIT_AFFECT_OBJECT_PANEL_FLAGS", {"Tank1", flag, 0});
    EXPECT_EQ(tank->getScriptStatus(), status);
    EXPECT_FALSE(tank->isDisabledByType(DISABLED_SCRIPT_DISABLED));
}

TEST_F(UnitPropertyActionsTest, TheTeamFormSetsEveryMember)
{
    const std::vector<Object*> tanks = members("Tank", defaultTeam(computer()), 3);
    startMap();
    // Setting Powered to 0 must mark all three tanks, not just the first member found.
    run("TEAM_AFFECT_OBJECT_PANEL_FLAGS", {"teamPlyrComputer", "Powered", 0});
    for (const Object* tank : tanks)
        EXPECT_TRUE(tank->isDisabledByType(DISABLED_SCRIPT_UNDERPOWERED));
}

// A cave takes a new index its system allows and keeps its own for one outside the range; a
// warehouse's cash value becomes whole boxes, rounded up.
TEST_F(UnitPropertyActionsTest, ACaveTakesAnIndexInsideTheRangeAndAWarehouseItsValue)
{
    CaveSystem caves;
    // The cave system and the global data are locals that stand in for the globals; both previous
    // pointers are restored at the end, before the locals are destroyed.
    CaveSystem* previousCaves = TheCaveSystem;
    TheCaveSystem = &caves;
    GlobalData global;
    // Sets the divisor for the warehouse: a cash value is divided by 100 to get boxes.
    global.valuePerSupplyBox = 100;
    GlobalData* previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    // Loaded after the cave system and the global data have been replaced, so the modules made
    // from it work with the local ones.
    harness.load("Object Cave\n  KindOf = STRUCTURE\n"
                 "  Behavior = CaveContain ModuleTag_Contain\n    CaveIndex = 3\n  End\nEnd\n"
                 "Object Warehouse\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
                 "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    StartingBoxes = 3\n  End\nEnd\n");
    auto* cave = dynamic_cast<CaveContain*>(named("Cave", "Cave1", defaultTeam(human()))->getContain());
    ASSERT_NE(cave, nullptr);
    Object* warehouse = named("Warehouse", "Warehouse1", defaultTeam(computer()));
    auto* dock = dynamic_cast<SupplyWarehouseDockUpdate*>(
        warehouse->findModuleByNameKey(TheNameKeyGenerator->nameToKey("SupplyWarehouseDockUpdate")));
    ASSERT_NE(dock, nullptr);
    named("Tank", "Tank1", defaultTeam(human()));
    startMap();

    // The pairs run on the same cave and build on each other. The refused -1 and 70000 come first,
    // while the index is still the 3 from the definition; then 5 is taken, and 0 shows that the
    // range includes zero.
    for (const auto& [index, kept] : {std::pair{-1, 3}, std::pair{70000, 3}, std::pair{5, 5}, std::pair{0, 0}}) {
        run("SET_CAVE_INDEX", {"Cave1", index});
        EXPECT_EQ(cave->getCaveIndex(), kept) << index;
    }
    run("SET_CAVE_INDEX", {"Tank1", 2}); // not a cave: nothing to change

    // 250 divided by 100 is 2.5, and the started box counts as a whole one, so 3 are stored.
    run("WAREHOUSE_SET_VALUE", {"Warehouse1", 250});
    EXPECT_EQ(dock->getBoxesStored(), 3);
    // Rounding up must not turn zero into one box.
    run("WAREHOUSE_SET_VALUE", {"Warehouse1", 0});
    EXPECT_EQ(dock->getBoxesStored(), 0);
    run("WAREHOUSE_SET_VALUE", {"Tank1", 900}); // not a warehouse
    EXPECT_EQ(dock->getBoxesStored(), 0);
    TheWritableGlobalData = previousGlobal;
    TheCaveSystem = previousCaves;
}

TEST_F(UnitPropertyActionsTest, TheAttitudeAndTheToppleDirectionOfANamedUnit)
{
    Object* soldier = named("Soldier", "Soldier1", defaultTeam(computer()));
    startMap();
    run("NAMED_SET_ATTITUDE", {"Soldier1", 2});
    EXPECT_EQ(soldier->getAI()->getAttitude(), 2);

    // Only the unit's name is passed; the action already has a second parameter of position type,
    // which is filled in by hand below.
    std::unique_ptr<ScriptAction> topple(action("NAMED_SET_TOPPLE_DIRECTION", {"Soldier1"}));
    Parameter* direction = topple->getParameter(1);
    ASSERT_NE(direction, nullptr);
    ASSERT_EQ(direction->type, PARAM_POSITION);
    // A direction of length 3: the engine keeps it normalised, so (0, 3, 0) comes back as (0, 1,
    // 0).
    direction->position = {0.0f, 3.0f, 0.0f};
    actions.executeAction(*topple);
    Coord3D found{};
    engine.toppleDirectionFor(*soldier, &found);
    EXPECT_EQ(found.y, 1.0f);
    EXPECT_EQ(found.x, 0.0f);
}

TEST_F(UnitPropertyActionsTest, EveryContainedObjectIsKilled)
{
    Object* carrier = named("Carrier", "Truck", defaultTeam(human()));
    auto* hold = dynamic_cast<TestContain*>(carrier->getContain());
    ASSERT_NE(hold, nullptr);
    const std::vector<Object*> passengers = members("Tank", defaultTeam(human()), 2);
    // Same type and team as the passengers but not in the hold, so only being contained can make
    // the difference.
    Object* outside = harness.create("Tank", defaultTeam(human()));
    // Fills the hold directly, without sending the tanks through any entering steps.
    hold->contained.assign(passengers.begin(), passengers.end());
    startMap();
    run("UNIT_DESTROY_ALL_CONTAINED", {"Truck"});
    // All three properties must be found in one damage record; a kill of another damage or death
    // type does not count.
    const auto killed = [](Object* object) {
        const auto& taken = dynamic_cast<RecordingBody*>(object->getBodyModule())->damageTaken;
        return std::any_of(taken.begin(), taken.end(), [](const DamageInfo& damage) {
            return damage.in.kill && damage.in.damageType == DAMAGE_UNRESISTABLE && damage.in.deathType == DEATH_NORMAL;
        });
    };
    for (Object* passenger : passengers)
        EXPECT_TRUE(killed(passenger));
    EXPECT_FALSE(killed(outside));
}

TEST_F(UnitPropertyActionsTest, OnlyAStructureIsEvacuated)
{
    Object* soldier = named("Soldier", "Soldier1", defaultTeam(computer()));
    Object* bunker = named("Bunker", "Bunker1", defaultTeam(computer()));
    startMap();
    // The soldier has an AI and could record an order, so an empty list means that the action
    // turned it away for not being a structure.
    run("EXIT_SPECIFIC_BUILDING", {"Soldier1"});
    EXPECT_TRUE(ordersOf(soldier).empty());
    run("EXIT_SPECIFIC_BUILDING", {"Bunker1"});
    ASSERT_EQ(ordersOf(bunker).size(), 1u);
    EXPECT_EQ(ordersOf(bunker)[0].command, AICMD_EVACUATE);
    EXPECT_EQ(ordersOf(bunker)[0].source, CMD_FROM_SCRIPT);
}

TEST_F(UnitPropertyActionsTest, AListNameTakesTheNearestListedTypeInsideTheArea)
{
    // From here the tank at (30, 30) is about 28 units away and the depot about 99, and both are
    // inside the square.
    Object* soldier = at("Soldier", defaultTeam(computer()), 10.0f, 10.0f);
    soldier->setName(AsciiString("Soldier1"));
    at("Depot", nullptr, 80.0f, 80.0f);
    Object* nearTank = at("TankB", nullptr, 30.0f, 30.0f);
    at("TankB", nullptr, 150.0f, 10.0f); // nearer along x, but outside the area
    startMap();
    // The depot goes into the list first although it is farther away, so the result shows that
    // distance decides and not the order of the list.
    engine.editObjectTypeList(AsciiString("Targets"), AsciiString("Depot"), true);
    engine.editObjectTypeList(AsciiString("Targets"), AsciiString("TankB"), true);
    run("UNIT_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {"Soldier1", "Targets", "Square"});
    ASSERT_EQ(ordersOf(soldier).size(), 1u);
    EXPECT_EQ(ordersOf(soldier)[0].command, AICMD_MOVE_TO_OBJECT);
    EXPECT_EQ(ordersOf(soldier)[0].object, nearTank);

    // Unknown names and areas give no orders.
    run("UNIT_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {"Soldier1", "NoList", "Square"});
    run("UNIT_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {"Soldier1", "Depot", "NoArea"});
    EXPECT_EQ(ordersOf(soldier).size(), 1u);
}

TEST_F(UnitPropertyActionsTest, ATeamHeadsForOneObjectAndAMemberWithoutAIEndsTheOrders)
{
    GameTeam* team = defaultTeam(computer());
    at("Soldier", team, 10.0f, 10.0f);
    // Placed among the soldiers, so at least one of them comes before the tank and one after it,
    // whichever end of the team the walk starts from.
    at("Tank", team, 12.0f, 12.0f);
    at("Soldier", team, 14.0f, 14.0f);
    at("Soldier", team, 16.0f, 16.0f);
    // Nearer than the second depot for each of the members, so the shared target does not depend
    // on whose position the search starts from.
    Object* depot = at("Depot", nullptr, 60.0f, 60.0f);
    at("Depot", nullptr, 95.0f, 95.0f);
    startMap();
    run("TEAM_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {"teamPlyrComputer", "Depot", "Square"});
    // Splits the walk in two: soldiers before the tank must have exactly one order, those after it
    // none.
    bool reachedTank = false;
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        if (member->getAI() == nullptr) {
            reachedTank = true;
            continue;
        }
        if (reachedTank) {
            EXPECT_TRUE(ordersOf(member).empty()) << "after the member without AI";
            continue;
        }
        ASSERT_EQ(ordersOf(member).size(), 1u);
        EXPECT_EQ(ordersOf(member)[0].object, depot) << "every member heads for the same object";
    }
    // Without this the test would also pass if no member lacked an AI and the orders never had to
    // stop.
    EXPECT_TRUE(reachedTank);
}

TEST_F(UnitPropertyActionsTest, WithTheOldScriptRulesEachMemberSearchesFromItself)
{
    GlobalData global;
    // Switches from one search for the whole team to a search per member.
    global.scriptsLikeValdors = true;
    GlobalData* const previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    GameTeam* team = defaultTeam(computer());
    // Each soldier is 15 units from the depot on its own side and 75 from the other, so a shared
    // target would give one of them the wrong depot.
    Object* west = at("Soldier", team, 5.0f, 50.0f);
    Object* east = at("Soldier", team, 95.0f, 50.0f);
    Object* westDepot = at("Depot", nullptr, 20.0f, 50.0f);
    Object* eastDepot = at("Depot", nullptr, 80.0f, 50.0f);
    startMap();
    run("TEAM_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {"teamPlyrComputer", "Depot", "Square"});
    ASSERT_EQ(ordersOf(west).size(), 1u);
    ASSERT_EQ(ordersOf(east).size(), 1u);
    EXPECT_EQ(ordersOf(west)[0].object, westDepot);
    EXPECT_EQ(ordersOf(east)[0].object, eastDepot);
    // The global must stop pointing at the local data before that goes out of scope.
    TheWritableGlobalData = previous;
}

} // namespace
