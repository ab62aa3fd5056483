// Script orders played frame by frame on a real grid with the real players and script engine: the
// map's scripts send a team of sample troopers into the sample bunker, order them out when a clock
// runs out at frame 300, and send a named trooper exactly along a waypoint path. The frames at which
// the garrison is full, empty again and the runner reaches the path's end are printed; a second run
// and a run without drawables give the same checksum every frame.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScriptedMapGame.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ScriptOrdersScenarioTest {

using namespace Tests;

constexpr int32_t P_INT = PARAM_INT, P_TEAM = PARAM_TEAM, P_COUNTER = PARAM_COUNTER, P_UNIT = PARAM_UNIT,
                  P_WAYPOINT_PATH = PARAM_WAYPOINT_PATH;
constexpr uint32_t TROOPERS = 3;
const Coord3D PATH_END{520.0f, 380.0f, 0.0f};
// The runner counts as at the path's end within this distance (its stopping distance and radius).
constexpr float ARRIVED = 10.0f;

ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}

// One side "PlyrOrders" with the team "teamGarrison"; its scripts garrison the team in "Bunker" at
// once, take it out when the clock "leave" runs out after 300 frames, and send "Runner" exactly
// along the path "Road".
MapWriter ordersMap()
{
    MapWriter map;
    map.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    SidesListSpec sides;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrOrders", "FactionOrders", true), {}}};
    sides.teams = {teamProperties("teamPlyrOrders", "PlyrOrders", true),
                   teamProperties("teamGarrison", "PlyrOrders", true)};
    ScriptSpec garrison;
    garrison.name = "Garrison";
    garrison.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    garrison.trueActions = {
        {103,
         "TEAM_GARRISON_SPECIFIC_BUILDING",
         {parameter(P_TEAM, 0, "teamGarrison"), parameter(P_UNIT, 0, "Bunker")}},
        {6, "SET_TIMER", {parameter(P_COUNTER, 0, "leave"), parameter(P_INT, 300)}},
        {282, "NAMED_FOLLOW_WAYPOINTS_EXACT", {parameter(P_UNIT, 0, "Runner"), parameter(P_WAYPOINT_PATH, 0, "Road")}}};
    ScriptSpec leave;
    leave.name = "Leave";
    leave.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "leave")}}}};
    leave.trueActions = {{106, "TEAM_EXIT_ALL_BUILDINGS", {parameter(P_TEAM, 0, "teamGarrison")}}};
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{{garrison, leave}, {}}};
    map.setSidesList(std::move(sides));
    return map;
}

struct OrdersRun {
    std::vector<uint32_t> crcs;
    uint32_t fullFrame = 0;  // the first frame with every trooper inside
    uint32_t emptyFrame = 0; // the first frame after that with none inside
    uint32_t endFrame = 0;   // the first frame the runner stands at the path's end
};

class OrdersGame {
public:
    explicit OrdersGame(const char* source, bool drawables)
    {
        useLogicModuleKinds(s.h.logic.modules);
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionOrders\n  Side = SampleFaction\nEnd\n"
                                  "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n"),
                  "");
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        s.loadTypes(objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleBunker") +
                    objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleTrooper"));
        s.setFlatMap(64, 64);
        const MapWriter map = ordersMap();
        scripted.readMap(map, "Maps\\Orders\\Orders.map");
        world.players.newGame();
        dynamic_cast<GameTeam*>(side().getDefaultTeam())->setActive();
        GameTeam* garrison = scripted.teams.createActiveTeam(AsciiString("teamGarrison"));
        road();

        ThingClientInterface* client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
        bunker = place("SampleBunker", world.players.playerAt(0)->getDefaultTeam(), 300.0f, 300.0f, "Bunker");
        for (uint32_t i = 0; i < TROOPERS; ++i)
            place("SampleTrooper", garrison, 250.0f + 15.0f * static_cast<float>(i), 240.0f);
        runner = place("SampleTrooper", side().getDefaultTeam(), 100.0f, 500.0f, "Runner");
        TheThingClient = client;
        EXPECT_EQ(bunker->getDrawable() != nullptr, drawables);
        scripted.engine->newMap();
        world.players.newMap();
    }
    ~OrdersGame() { scripted.end(s.h.logic); }
    OrdersGame(const OrdersGame&) = delete;
    OrdersGame& operator=(const OrdersGame&) = delete;

    GamePlayer& side() { return *world.players.playerAt(1); }

    // One frame in the logic's order: scripts, object updates, the pathfinder's queue, players, the
    // destroy list; its checksum.
    uint32_t frame()
    {
        GameLogic& logic = s.h.logic.logic;
        scripted.engine->update();
        logic.updateSleepyModules();
        s.pathfinder.processPathfindQueue();
        world.players.update();
        logic.processDestroyList();
        logic.setFrame(logic.getFrame() + 1);
        s.h.logic.queue.flush();
        return logic.getCRC();
    }

    OrdersRun play(uint32_t frames)
    {
        OrdersRun run;
        for (uint32_t i = 0; i < frames; ++i) {
            run.crcs.push_back(frame());
            const uint32_t inside = bunker->getContain()->getContainCount();
            if (run.fullFrame == 0 && inside == TROOPERS)
                run.fullFrame = s.frame();
            if (run.fullFrame != 0 && run.emptyFrame == 0 && inside == 0)
                run.emptyFrame = s.frame();
            const float dx = runner->getPosition()->x - PATH_END.x;
            const float dy = runner->getPosition()->y - PATH_END.y;
            if (run.endFrame == 0 && std::sqrt(dx * dx + dy * dy) < ARRIVED)
                run.endFrame = s.frame();
        }
        return run;
    }

    ScenarioRunner s;
    PlayerWorld world;
    ScriptedMapGame scripted;
    ActionManager actions; // the enter state asks it whether the troopers may go in
    Object* bunker = nullptr;
    Object* runner = nullptr;

private:
    // "Road": three linked waypoints from near the runner to the path's end.
    void road()
    {
        const Coord3D points[] = {{120.0f, 500.0f, 0.0f}, {400.0f, 500.0f, 0.0f}, PATH_END};
        Waypoint* previous = nullptr;
        int32_t id = 1;
        for (const Coord3D& at : points) {
            NameKeyDictionary properties;
            properties.setInt(world.keys.nameToKey("waypointID"), id);
            properties.setAsciiString(world.keys.nameToKey("waypointName"),
                                      AsciiString(("Road" + std::to_string(id)).c_str()));
            properties.setAsciiString(world.keys.nameToKey("waypointPathLabel1"), AsciiString("Road"));
            s.h.terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
            Waypoint* made = s.h.terrain.getWaypointByID(id++);
            if (previous != nullptr && made != nullptr)
                previous->addLink(made);
            previous = made;
        }
    }
    Object* place(const char* type, Team* team, float x, float y, const char* name = nullptr)
    {
        Object* object = s.h.logic.create(type, team);
        object->setPosition({x, y, s.h.terrain.getGroundHeight(x, y)});
        if (name != nullptr) {
            object->setName(AsciiString(name));
            scripted.engine->reassignDeadObjectName(object);
        }
        return object;
    }
};

TEST(ScriptOrdersScenario, GarrisonEvacuateAndFollow)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    constexpr uint32_t FRAMES = 1800;
    OrdersRun first;
    {
        OrdersGame game(source, true);
        first = game.play(FRAMES);
        std::printf("the runner stops at (%.1f, %.1f)\n", static_cast<double>(game.runner->getPosition()->x),
                    static_cast<double>(game.runner->getPosition()->y));
    }
    std::printf("garrison full at frame %u, empty again at frame %u; the runner at the path's end at frame %u\n",
                first.fullFrame, first.emptyFrame, first.endFrame);
    EXPECT_GT(first.fullFrame, 0u);
    EXPECT_LE(first.fullFrame, 200u) << "the troopers are inside by frame 200";
    EXPECT_GT(first.emptyFrame, 300u) << "they leave only when the clock runs out";
    EXPECT_LE(first.emptyFrame, 400u) << "and are out by frame 400";
    EXPECT_GT(first.endFrame, 0u);
    EXPECT_LE(first.endFrame, FRAMES) << "the runner reaches the path's end by frame 1,800";

    OrdersRun again;
    {
        OrdersGame game(source, true);
        again = game.play(FRAMES);
    }
    OrdersRun headless;
    {
        OrdersGame game(source, false);
        headless = game.play(FRAMES);
    }
    const auto firstDifference = [&](const std::vector<uint32_t>& other) {
        for (std::size_t i = 0; i < first.crcs.size() && i < other.size(); ++i)
            if (first.crcs[i] != other[i])
                return static_cast<long>(i);
        return first.crcs.size() == other.size() ? -1L : static_cast<long>(std::min(first.crcs.size(), other.size()));
    };
    std::printf("per-frame CRCs over %u frames: second run %s, without drawables %s (last CRC %08x)\n", FRAMES,
                firstDifference(again.crcs) < 0 ? "equal" : "DIFFERENT",
                firstDifference(headless.crcs) < 0 ? "equal" : "DIFFERENT",
                first.crcs.empty() ? 0u : first.crcs.back());
    EXPECT_EQ(again.crcs, first.crcs) << "first difference at frame " << firstDifference(again.crcs);
    EXPECT_EQ(headless.crcs, first.crcs) << "first difference at frame " << firstDifference(headless.crcs);
}

} // namespace ScriptOrdersScenarioTest
