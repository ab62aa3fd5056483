// The path-end and bridge conditions on a small map: the path "Road" of two waypoints, a unit that
// follows it to its end, two that stop halfway, and the road bridge "Crossing" brought to rubble and
// repaired. The conditions are asked at the start of each frame, where the script engine asks them.

#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditionTypes.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScriptedMapGame.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace ScriptPathBridgeConditionsTest {

using namespace Tests;

// Builds a small game world and asks script conditions of it through one helper, which makes a
// fresh condition and passes it to the evaluator. The fixture swaps the global road collection for
// its own, loads types, reads the map, then adds waypoints, units and a bridge, and starts the
// engine and players on the new map last. The path test asks before each frame advance, so an
// answer belongs to a known frame; the bridge test damages and heals the bridge and asks between
// those steps. When the fixture goes, it ends the scripted game and puts the global back.
const Coord3D ROAD_START{150.0f, 100.0f, 0.0f};
const Coord3D ROAD_END{300.0f, 100.0f, 0.0f};

const char* const TYPES =
    "Object Walker\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Locomotor = SET_NORMAL Legs\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n"
    "Object GenericBridge\n  KindOf = BRIDGE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
    "  Behavior = BridgeBehavior ModuleTag_Bridge\n  End\nEnd\n";

// One side "PlyrWalk" with the teams "teamRoad" (a walker that completes the path and one that stops
// short of it) and "teamShort" (one that stops short).
MapWriter walkMap()
{
    MapWriter map;
    // The height vector must hold width times height entries: 8 x 8 = 64, with no border.
    map.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    SidesListSpec sides;
    // The order fixes the player indices: the unnamed side is player 0 and "PlyrWalk" player 1,
    // which the fixture relies on when it calls playerAt(1).
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrWalk", "FactionWalk", true), {}}};
    sides.teams = {teamProperties("teamPlyrWalk", "PlyrWalk", true), teamProperties("teamRoad", "PlyrWalk", true),
                   teamProperties("teamShort", "PlyrWalk", true)};
    // One list per side in the same order as the sides; both are empty, so no map script
    // interferes with the conditions asked by hand.
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{}};
    map.setSidesList(std::move(sides));
    return map;
}

class PathBridgeGame {
public:
    // The order matters: the old global is saved before it is replaced, definitions are loaded
    // before the objects that use them, and players and teams exist before units are placed in
    // them.
    PathBridgeGame() : m_previousRoads(TheTerrainRoads)
    {
        TheTerrainRoads = &roads;
        // The deck is added further down under the name "Span", so the road collection has to know
        // that name first.
        roads.newBridge("Span");
        useLogicModuleKinds(s.h.logic.modules);
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionWalk\n  Side = SampleFaction\nEnd\n"
                                  "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n"),
                  "");
        s.loadLocomotors(
            "Locomotor Legs\n  Surfaces = GROUND\n  Speed = 30\n  TurnRate = 500\n  Acceleration = 100\n  Braking = 100\nEnd\n");
        s.loadTypes(TYPES);
        s.setFlatMap(64, 64);
        scripted.readMap(walkMap(), "Maps\\Walk\\Walk.map");
        world.players.newGame();
        dynamic_cast<GameTeam*>(world.players.playerAt(1)->getDefaultTeam())->setActive();
        GameTeam* road = scripted.teams.createActiveTeam(AsciiString("teamRoad"));
        GameTeam* shortTeam = scripted.teams.createActiveTeam(AsciiString("teamShort"));
        // Labelled as the second of their labels: any of the three counts.
        first = addWaypoint(1, "Road1", ROAD_START);
        Waypoint* last = addWaypoint(2, "Road2", ROAD_END);
        // The link makes Road2 the successor of Road1. Road2 gets no link of its own, which makes
        // it the end of the path.
        first->addLink(last);

        finisher = place("Walker", road, 100.0f, 100.0f, "Finisher");
        straggler = place("Walker", road, 100.0f, 150.0f, "Straggler");
        laggard = place("Walker", shortTeam, 100.0f, 200.0f, "Laggard");
        BridgeInfo deck;
        // The width agrees with the corners: left y 420 less right y 380 is 40, with the centre
        // line at y = 400. The deck lies well away from the walkers, which stay at y = 200 or
        // below.
        deck.bridgeWidth = 40.0f;
        deck.fromLeft = {400.0f, 420.0f, 0.0f};
        deck.fromRight = {400.0f, 380.0f, 0.0f};
        deck.toLeft = {500.0f, 420.0f, 0.0f};
        deck.toRight = {500.0f, 380.0f, 0.0f};
        deck.from = {400.0f, 400.0f, 0.0f};
        deck.to = {500.0f, 400.0f, 0.0f};
        s.h.terrain.addBridgeToLogic(deck, nullptr, "Span");
        // Taking the first bridge is enough because this map has just one; its info holds the ID
        // of the logic object that stands for it.
        bridge = s.h.logic.logic.findObjectByID(s.h.terrain.getFirstBridge()->getInfo().bridgeObjectID);
        bridge->setName(AsciiString("Crossing"));
        scripted.engine->reassignDeadObjectName(bridge);
        // Runs after the teams, waypoints, units and bridge are in place, so the engine starts the
        // map with all the names the tests ask for.
        scripted.engine->newMap();
        world.players.newMap();
    }
    // The body runs before the members are destroyed, so the scripted game ends while the logic
    // still exists, and the global stops pointing at `roads` before `roads` goes away.
    ~PathBridgeGame()
    {
        scripted.end(s.h.logic);
        TheTerrainRoads = m_previousRoads;
    }
    // A copy would leave the global pointing at the first object's `roads` and would restore the
    // global twice.
    PathBridgeGame(const PathBridgeGame&) = delete;
    PathBridgeGame& operator=(const PathBridgeGame&) = delete;

    // Builds a new condition for each question, so nothing stored in the condition carries over
    // from one frame to the next. `second` stays null for the bridge conditions, which are asked
    // with one name; the second parameter is then not touched.
    bool ask(int32_t type, const char* first, const char* second = nullptr)
    {
        Condition made(scripted.engine->templates(), type);
        made.getParameter(0)->string = AsciiString(first);
        if (second != nullptr)
            made.getParameter(1)->string = AsciiString(second);
        return scripted.conditions.evaluateCondition(made);
    }

    ScenarioRunner s;
    PlayerWorld world;
    ScriptedMapGame scripted;
    TerrainRoadCollection roads;
    Waypoint* first = nullptr;
    Object* finisher = nullptr;
    Object* straggler = nullptr;
    Object* laggard = nullptr;
    Object* bridge = nullptr;

private:
    // Goes through a map object with a property dictionary, as a waypoint read from a map would,
    // and then fetches the result by its ID. IDs must therefore differ between calls.
    Waypoint* addWaypoint(int32_t id, const char* name, const Coord3D& at)
    {
        NameKeyDictionary properties;
        properties.setInt(world.keys.nameToKey("waypointID"), id);
        properties.setAsciiString(world.keys.nameToKey("waypointName"), AsciiString(name));
        // Both waypoints carry two labels, so the same path answers to "Scenic" as well as "Road".
        // No waypoint is labelled "Lane", which serves as the unknown path.
        properties.setAsciiString(world.keys.nameToKey("waypointPathLabel1"), AsciiString("Scenic"));
        properties.setAsciiString(world.keys.nameToKey("waypointPathLabel2"), AsciiString("Road"));
        s.h.terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
        return s.h.terrain.getWaypointByID(id);
    }
    Object* place(const char* type, Team* team, float x, float y, const char* name)
    {
        Object* object = s.h.logic.create(type, team);
        object->setPosition({x, y, 0.0f});
        object->setName(AsciiString(name));
        scripted.engine->reassignDeadObjectName(object);
        return object;
    }

    TerrainRoadCollection* m_previousRoads;
};

// Records for each case the frames in which it was true, then compares the whole lists. A case
// that is true too early, too late or for too long fails, not just one that is never true.
TEST(ScriptPathBridgeConditions, PathEndIsReachedInTheFrameTheLastWaypointIsCompleted)
{
    using namespace ScriptConditionType;
    PathBridgeGame game;
    struct Case {
        int32_t type;
        const char* subject;
        const char* path;
        bool atPathEnd; // the answer in the frame the finisher completes the path
    };
    // Case 0 is the reference for the others. The team case for "teamRoad" is true although the
    // straggler never arrives: one member at the end is enough. "Nobody" names no unit and has to
    // answer false.
    const Case cases[] = {
        {NAMED_REACHED_WAYPOINTS_END, "Finisher", "Road", true},
        {NAMED_REACHED_WAYPOINTS_END, "Finisher", "Scenic", true},
        {NAMED_REACHED_WAYPOINTS_END, "Finisher", "Lane", false},
        {NAMED_REACHED_WAYPOINTS_END, "Laggard", "Road", false},
        {NAMED_REACHED_WAYPOINTS_END, "Straggler", "Road", false},
        {NAMED_REACHED_WAYPOINTS_END, "Nobody", "Road", false},
        {TEAM_REACHED_WAYPOINTS_END, "teamRoad", "Road", true},
        {TEAM_REACHED_WAYPOINTS_END, "teamShort", "Road", false},
        {TEAM_REACHED_WAYPOINTS_END, "teamRoad", "Lane", false},
    };
    // The finisher walks the path; the other two stop halfway along it.
    AICommandRecord follow(AICMD_FOLLOW_WAYPOINT_PATH, CMD_FROM_SCRIPT);
    follow.waypoint = game.first;
    ScenarioRunner::ai(*game.finisher).dispatchCommand(follow);
    // x = 225 is the middle between 150 and 300. Both units keep their own y, so they never stand
    // on the path itself.
    ScenarioRunner::ai(*game.straggler).commandMoveToPosition({225.0f, 150.0f, 0.0f}, CMD_FROM_SCRIPT);
    ScenarioRunner::ai(*game.laggard).commandMoveToPosition({225.0f, 200.0f, 0.0f}, CMD_FROM_SCRIPT);

    std::map<std::size_t, std::vector<uint32_t>> trueFrames;
    float distanceAtFirst = -1.0f;
    for (uint32_t i = 0; i < 600; ++i) {
        // The questions come before advance(), so the frame number stored is the one the answer
        // was given in.
        for (std::size_t c = 0; c < std::size(cases); ++c)
            if (game.ask(cases[c].type, cases[c].subject, cases[c].path))
                trueFrames[c].push_back(game.s.frame());
        // The negative start value marks "not yet measured". A distance is never negative, so the
        // position is taken once, in the first true frame, before the unit can move on.
        if (distanceAtFirst < 0.0f && !trueFrames[0].empty())
            distanceAtFirst =
                std::hypot(game.finisher->getPosition()->x - ROAD_END.x, game.finisher->getPosition()->y - ROAD_END.y);
        game.s.advance();
    }
    // This has to hold before the comparison below: with an empty reference list, the true cases
    // would match by never having been true.
    ASSERT_EQ(trueFrames[0].size(), 1u) << "true in one frame: the unit's next update forgets the waypoint";
    // Rules out the start value of -1, which would otherwise pass the upper limit.
    EXPECT_GE(distanceAtFirst, 0.0f);
    EXPECT_LT(distanceAtFirst, 15.0f) << "the finisher stands at the path's end";
    for (const Object* halfway : {game.straggler, game.laggard})
        EXPECT_NEAR(halfway->getPosition()->x, 225.0f, 15.0f) << "stopped halfway";
    for (std::size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(trueFrames[c], cases[c].atPathEnd ? trueFrames[0] : std::vector<uint32_t>{})
            << cases[c].subject << " " << cases[c].path;
}

// Asks right after the damage and again a frame later, which shows that the answer follows the
// bridge's state at once and lasts longer than one frame.
TEST(ScriptPathBridgeConditions, BridgeBrokenAndRepairedFollowItsDamageState)
{
    using namespace ScriptConditionType;
    PathBridgeGame game;
    // Broken from the frame it turns to rubble, repaired from the frame it comes back.
    struct BridgeCase {
        const char* step;
        bool broken;
        bool repaired;
    };
    // Each step also asks about "Finisher", which exists but is no bridge, and "Nowhere", which
    // does not exist; both have to stay false whatever the state of the real bridge.
    const auto expect = [&](const BridgeCase& c) {
        EXPECT_EQ(game.ask(BRIDGE_BROKEN, "Crossing"), c.broken) << c.step;
        EXPECT_EQ(game.ask(BRIDGE_REPAIRED, "Crossing"), c.repaired) << c.step;
        EXPECT_FALSE(game.ask(BRIDGE_BROKEN, "Finisher")) << c.step << ": no bridge of that object";
        EXPECT_FALSE(game.ask(BRIDGE_REPAIRED, "Nowhere")) << c.step;
    };
    // An intact bridge that was never broken does not count as repaired.
    expect({"standing", false, false});
    DamageInfo blast;
    blast.in.damageType = DAMAGE_EXPLOSION;
    // Twice the bridge's 1000 health, so a single hit brings it to rubble.
    blast.in.amount = 2000.0f;
    game.bridge->attemptDamage(blast);
    ASSERT_EQ(game.bridge->getBodyModule()->getDamageState(), BODY_RUBBLE);
    expect({"rubble", true, false});
    game.s.advance();
    expect({"a frame later", true, false});
    // Heals by the full maximum health. No frame passes before the next questions, so both answers
    // have to change with the healing itself.
    game.bridge->attemptHealing(1000.0f, nullptr);
    ASSERT_NE(game.bridge->getBodyModule()->getDamageState(), BODY_RUBBLE);
    expect({"repaired", false, true});
}

} // namespace ScriptPathBridgeConditionsTest
