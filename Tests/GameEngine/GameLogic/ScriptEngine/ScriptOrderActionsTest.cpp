// Orders to teams and named units as the units' AI receives them: path starts, order kinds and
// shot counts, garrison choices, the bridge check before an approach path, the locomotor set of a
// wander, disbanding, group membership, and no group left behind by an order to an empty team.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ScriptOrderActions {

using namespace Tests;

// Grunt, Hacker, Jeep and Truck carry TestAIUpdate, which only records the orders it gets, so they
// stay where they were put and ai() can read them. Walker carries the real AIUpdateInterface with
// two locomotor sets, for tests that look at the locomotor. The garrison sizes matter too: Hut2
// and Hut3 together hold five, one fewer than the six grunts of the team garrison test.
const char* const ORDER_TYPES =
    "Object Grunt\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Hacker\n  KindOf = INFANTRY MONEY_HACKER\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Rock\n  KindOf = IMMOBILE\nEnd\n"
    "Object Walker\n  KindOf = INFANTRY\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
    "  Locomotor = SET_NORMAL Feet\n  Locomotor = SET_WANDER Feet\nEnd\n"
    "Object Hut2\n  KindOf = STRUCTURE\n"
    "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 2\n  End\nEnd\n"
    "Object Hut3\n  KindOf = STRUCTURE\n"
    "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 3\n  End\nEnd\n"
    "Object NetCentre\n  KindOf = STRUCTURE FS_INTERNET_CENTER\n"
    "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 8\n  End\nEnd\n"
    "Object Truck\n  KindOf = VEHICLE TRANSPORT\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 4\n  End\nEnd\n";

// An opponent that names its player's enemy and records the bridge checks asked of it.
class BridgeOpponent : public AIPlayer {
public:
    explicit BridgeOpponent(GamePlayer& owner) : AIPlayer(owner.getPlayerIndex(), false, 0, 0, 1, &owner) {}
    void update() override {}
    Player* getAIEnemy() override { return enemy; }
    // Notes the unit and the path start it was asked about, then answers false. The follow test
    // still expects the path order to reach the team after this answer.
    bool checkBridges(Object* unit, const Waypoint* path) override
    {
        checks.push_back({unit, path});
        return false;
    }
    // Not owned. It stays null, meaning no enemy, until a test points it at a player.
    Player* enemy = nullptr;
    std::vector<std::pair<Object*, const Waypoint*>> checks;
};

// The world shared by the team and the unit tests: a human and a computer player, two teams of the
// computer, and a handful of waypoints. The tests depend on the exact coordinates and labels set
// here, so moving a waypoint can change which one is nearest.
class OrdersWorld : public ScriptActionsFixture {
protected:
    // The order matters: definitions are loaded before anything is created from them, sides and
    // teams are listed before newGame, and the players and their teams are looked up only after
    // it.
    OrdersWorld()
    {
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), "Locomotor Feet\n  Surfaces = GROUND\n  Speed = 10\nEnd\n",
                                     &message, INI_LOAD_NORMAL, "Locomotor.ini"),
                  ErrorCode{})
            << message;
        harness.load(ORDER_TYPES);
        addSide("", false);
        // The human side starts at the third start position.
        NameKeyDictionary humanSide;
        humanSide.setAsciiString(key("playerName"), AsciiString("PlyrHuman"));
        humanSide.setBool(key("playerIsHuman"), true);
        // The index counts from zero while the approach path labels count from one: index 2 turns
        // the label "Center" into "Center3".
        humanSide.setInt(key("multiplayerStartIndex"), 2);
        sides.addSide(humanSide);
        addTeam("teamPlyrHuman", "PlyrHuman", true);
        addSide("PlyrComputer", false);
        // Both teams belong to the computer player. teamEmpty has no members unless a test puts
        // one in, as the garrison test does with its hacker.
        for (const char* name : {"teamSquad", "teamEmpty"})
            addTeam(name, "PlyrComputer", true);
        players.newGame();
        defaultTeam(human())->setActive();
        defaultTeam(computer())->setActive();
        for (const char* name : {"teamSquad", "teamEmpty"})
            teamNamed(name)->setActive();
        engine.newMap();
        updateAt(1);
        // The path "Road": labels in the first and third slot, one written in other letter case.
        path(10, "Road", 400.0f, 0.0f, "Road", "", "");
        // Matched by "Road" only if the third label slot is searched and letter case is ignored.
        // The wander test relies on both, since it expects this point for the member at x 1000.
        path(11, "RoadFar", 900.0f, 0.0f, "", "", "ROAD");
        path(12, "West", -500.0f, 0.0f, "Road", "", "");
        // Two approach paths differ only in the number after "Center" and lie on opposite sides of
        // the map's x axis. A lookup that ignored the enemy's start index could pick Center1Start,
        // which the approach test would notice by its name.
        path(20, "Center3Start", 100.0f, 500.0f, "Center3", "", "");
        path(21, "Center1Start", 100.0f, -500.0f, "Center1", "", "");
        // The target of the orders to a position. Its x of 50 differs from the members' own 10 and
        // 30 in the order table test, so a guard at the waypoint can be told from a guard in
        // place.
        addWaypoint("Spot", 30, {50.0f, 60.0f, 0.0f});
    }
    // Polygon triggers sit in a list shared by the whole program, not in the fixture. Emptying it
    // here frees the areas that tests allocate with new and keeps a "Field" from one test out of
    // the next.
    ~OrdersWorld() override { PolygonTrigger::deleteTriggers(); }

    // Adds one waypoint from the same kind of properties a map object carries. No links are added
    // between the points, so a path here is just a label that several points share; that is enough
    // to check where an order starts.
    void path(int32_t id, const char* name, float x, float y, const char* l1, const char* l2, const char* l3)
    {
        NameKeyDictionary properties;
        properties.setInt(key("waypointID"), id);
        properties.setAsciiString(key("waypointName"), AsciiString(name));
        properties.setAsciiString(key("waypointPathLabel1"), AsciiString(l1));
        properties.setAsciiString(key("waypointPathLabel2"), AsciiString(l2));
        properties.setAsciiString(key("waypointPathLabel3"), AsciiString(l3));
        harness.terrain.addWaypoint(
            MapObject({x, y, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    }
    // Looks the team up afresh on each call and returns null when the prototype is unknown or has
    // no team at the moment. Tests that may destroy a team must call it again and not keep the old
    // pointer.
    GameTeam* teamNamed(const char* name)
    {
        auto* factory = dynamic_cast<GameTeamFactory*>(TheTeamFactory);
        TeamPrototype* prototype = factory->findPrototype(AsciiString(name));
        return prototype != nullptr ? dynamic_cast<GameTeam*>(prototype->getFirstTeam()) : nullptr;
    }
    // Creates the object and places it. With a name, the object is named first and then handed to
    // the script engine, which takes the name from the object itself; after that, script actions
    // can find it by that name. Without a name it can be reached only through its team.
    Object* put(const char* type, Team* team, float x, float y, const char* name = nullptr)
    {
        Object* object = harness.create(type, team);
        object->setPosition({x, y, 0.0f});
        object->setOffMap(false); // the fixture's coordinates start on the map's edge: all count as on it
        if (name != nullptr) {
            object->setName(AsciiString(name));
            engine.reassignDeadObjectName(object);
        }
        return object;
    }
    // Only for types whose AI is TestAIUpdate. For a Walker, or for a building without AI, the
    // cast gives null and must not be dereferenced; use aiUpdateOf for the Walker.
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    // The whole history in the order received. Comparing it with a one-element list therefore also
    // proves that no second order came along.
    static std::vector<int32_t> kinds(Object* object)
    {
        std::vector<int32_t> found;
        for (const AICommandRecord& command : ai(object).commands)
            found.push_back(command.command);
        return found;
    }
    // The last order the object received (an idle record from nobody when it has none).
    static AICommandRecord last(Object* object)
    {
        const std::vector<AICommandRecord>& commands = ai(object).commands;
        return commands.empty() ? AICommandRecord(AICMD_IDLE, CMD_FROM_AI) : commands.back();
    }
    // The action run with `team` as the current team (its player the current player).
    void runFor(Team* team, const char* name, std::initializer_list<Arg> args)
    {
        // The action is owned here and freed on return, after the engine has run it.
        std::unique_ptr<ScriptAction> made(action(name, args));
        engine.executeActionsWithTeam(made.get(), team);
    }
    // The player takes over ownership. The reference is taken before the move and remains good
    // afterwards, because moving a unique_ptr does not move the object it points to; it lasts as
    // long as the player keeps this opponent.
    BridgeOpponent& opponentOf(GamePlayer& player)
    {
        auto made = std::make_unique<BridgeOpponent>(player);
        BridgeOpponent& opponent = *made;
        player.installComputerOpponent(std::move(made));
        return opponent;
    }
    GameTeam* squad() { return teamNamed("teamSquad"); }
    GameTeam* neutral() { return defaultTeam(*players.playerAt(0)); }

    // As a member it is constructed before the constructor body, which loads the Feet block, and
    // destroyed only after the destructor body has run.
    LocomotorStore locomotors;
    ActionManager actionManager; // judges who may garrison a building
};

// --- Team orders ---

class ScriptTeamOrdersTest : public OrdersWorld {};

// The members stand at x 0 and 1000, so their mean is 500. From there "Road" at 400 is 100 away,
// "RoadFar" at 900 is 400 away and "West" at -500 is 1000 away. Judged by its own position, b
// would start at RoadFar, so seeing Road for both members shows that one start is chosen for the
// team.
TEST_F(ScriptTeamOrdersTest, FollowStartsNearestTheMeanOfTheMembersAndTheFlagPicksTheKind)
{
    Object* a = put("Grunt", squad(), 0.0f, 0.0f);
    Object* b = put("Grunt", squad(), 1000.0f, 0.0f);
    struct Case {
        const char* action;
        int32_t asTeam;
        int32_t kind;
    };
    // The team flag moves the kind up by one, 6 to 7 and 46 to 47. The kinds are plain numbers, so
    // renumbering the AI commands fails this test even when the names stay the same.
    for (const Case& c : {Case{"TEAM_FOLLOW_WAYPOINTS", 0, 6}, Case{"TEAM_FOLLOW_WAYPOINTS", 1, 7},
                          Case{"TEAM_FOLLOW_WAYPOINTS_EXACT", 0, 46}, Case{"TEAM_FOLLOW_WAYPOINTS_EXACT", 1, 47}}) {
        run(c.action, {"teamSquad", "road", c.asTeam});
        for (Object* member : {a, b}) {
            // Records pile up over the four cases. Because the four kinds differ, a case that
            // gives no order still fails: last() would return the kind of the case before.
            ASSERT_FALSE(ai(member).commands.empty()) << c.action;
            EXPECT_EQ(last(member).command, c.kind) << c.action << " as team " << c.asTeam;
            EXPECT_EQ(last(member).source, CMD_FROM_SCRIPT);
            ASSERT_NE(last(member).waypoint, nullptr);
            EXPECT_EQ(last(member).waypoint->getName(), "Road") << "x 400 is nearest the mean 500, though behind b";
        }
    }
}

TEST_F(ScriptTeamOrdersTest, AttackNamedIsNotForcedAndGarrisonSpecificFollowsTheOccupants)
{
    Object* a = put("Grunt", squad(), 0.0f, 0.0f);
    Object* jeep = put("Jeep", squad(), 10.0f, 0.0f);
    put("Jeep", defaultTeam(human()), 300.0f, 0.0f, "Enemy");
    run("TEAM_ATTACK_NAMED", {"teamSquad", "Enemy"});
    EXPECT_EQ(kinds(a), std::vector<int32_t>{11});
    // The shot count is the largest signed 32-bit value, so in practice the attack has no limit.
    EXPECT_EQ(last(a).integer, 2147483647);
    EXPECT_EQ(last(jeep).source, CMD_FROM_SCRIPT);

    // Both huts belong to the neutral player's team, so the owner cannot tell them apart. What
    // differs is who is inside: a human grunt here, a grunt of the squad's own player in OurHut.
    Object* theirs = put("Hut2", neutral(), 100.0f, 0.0f, "TheirHut");
    theirs->getContain()->addToContain(put("Grunt", defaultTeam(human()), 100.0f, 0.0f));
    Object* ours = put("Hut3", neutral(), 200.0f, 0.0f, "OurHut");
    ours->getContain()->addToContain(put("Grunt", defaultTeam(computer()), 200.0f, 0.0f));
    put("Truck", neutral(), 250.0f, 0.0f, "EmptyTruck");
    // Only the grunt's record is cleared, as only the grunt is checked for silence. The jeep still
    // holds its attack order, which the enter order expected below has to replace as its last one.
    ai(a).commands.clear();
    run("TEAM_GARRISON_SPECIFIC_BUILDING", {"teamSquad", "TheirHut"});
    run("TEAM_GARRISON_SPECIFIC_BUILDING", {"teamSquad", "EmptyTruck"});
    EXPECT_TRUE(ai(a).commands.empty()) << "held by another player, or not a structure and empty: nothing";
    run("TEAM_GARRISON_SPECIFIC_BUILDING", {"teamSquad", "OurHut"});
    // The jeep is ordered in as well: naming the building does not pass over vehicles, unlike the
    // search for the nearest one.
    for (Object* member : {a, jeep}) {
        EXPECT_EQ(last(member).command, AICMD_ENTER);
        EXPECT_EQ(last(member).object, ours);
    }
}

TEST_F(ScriptTeamOrdersTest, GarrisonNearestFillsRoomInTeamOrderAndHackersOnlySeeInternetCentres)
{
    // The newest member comes first in the team: the jeep, then the grunts from the last made.
    std::vector<Object*> grunts;
    for (int i = 0; i < 6; ++i)
        grunts.push_back(put("Grunt", squad(), 0.0f, 10.0f * static_cast<float>(i)));
    put("Jeep", squad(), 0.0f, 0.0f); // vehicles are passed over
    Object* near = put("Hut2", neutral(), 100.0f, 0.0f);
    Object* far = put("Hut3", neutral(), 200.0f, 0.0f);
    run("TEAM_GARRISON_NEAREST_BUILDING", {"teamSquad"});
    // Indexed by creation, so it reads backwards in team order. Grunts 5 and 4 take the two places
    // in the near hut, 3, 2 and 1 the three in the far one, and grunt 0 is left over. Nobody walks
    // in during the action, so the places must be counted as they are handed out; otherwise all
    // six would be sent to the near hut.
    const Object* expected[] = {nullptr, far, far, far, near, near};
    for (std::size_t i = 0; i < grunts.size(); ++i) {
        if (expected[i] == nullptr) {
            EXPECT_TRUE(ai(grunts[i]).commands.empty()) << "the sixth in team order finds no room";
            continue;
        }
        ASSERT_EQ(kinds(grunts[i]), std::vector<int32_t>{AICMD_ENTER}) << i;
        EXPECT_EQ(last(grunts[i]).object, expected[i]) << i;
    }

    // Built after the first order so that the grunts could not choose it. For the hacker it is the
    // farthest building, 300 away against 100 and 200, and the huts are still empty because the
    // orders were only recorded. Distance and room would both favour the near hut, so the choice
    // must come from the kind of building.
    Object* net = put("NetCentre", neutral(), 300.0f, 0.0f);
    Object* hacker = put("Hacker", teamNamed("teamEmpty"), 0.0f, 0.0f);
    run("TEAM_GARRISON_NEAREST_BUILDING", {"teamEmpty"});
    ASSERT_EQ(kinds(hacker), std::vector<int32_t>{AICMD_ENTER});
    EXPECT_EQ(last(hacker).object, net) << "a hacker first: only internet centres";
}

TEST_F(ScriptTeamOrdersTest, ApproachPathsUseTheEnemysStartPositionAndOnlyTheFollowChecksBridges)
{
    put("Grunt", squad(), 10.0f, 0.0f);
    Object* first = put("Grunt", squad(), 0.0f, 0.0f); // the newest member is the first
    BridgeOpponent& opponent = opponentOf(computer());
    opponent.enemy = &human();
    // The enemy is asked of the current player's opponent, so the action has to run with a current
    // team. The plain run() further down has none and gives no order.
    runFor(squad(), "SKIRMISH_FOLLOW_APPROACH_PATH", {"teamSquad", "Center", 1});
    // One check for the whole team of two, made with its first member.
    ASSERT_EQ(opponent.checks.size(), 1u);
    EXPECT_EQ(opponent.checks[0].first, first);
    ASSERT_NE(opponent.checks[0].second, nullptr);
    EXPECT_EQ(opponent.checks[0].second->getName(), "Center3Start") << "start index 2 gives the label Center3";
    EXPECT_EQ(last(first).command, AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM);

    runFor(squad(), "SKIRMISH_MOVE_TO_APPROACH_PATH", {"teamSquad", "Center"});
    EXPECT_EQ(opponent.checks.size(), 1u) << "the move asks no bridge check";
    EXPECT_EQ(last(first).source, CMD_FROM_SCRIPT);
    ASSERT_NE(last(first).command, AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM) << "the group moves";

    // Earlier orders are still in the record, so silence is shown by an unchanged count and not by
    // an empty list.
    const std::size_t before = ai(first).commands.size();
    run("SKIRMISH_FOLLOW_APPROACH_PATH", {"teamSquad", "Center", 1}); // no current player: no enemy
    EXPECT_EQ(ai(first).commands.size(), before);
    EXPECT_EQ(opponent.checks.size(), 1u);
}

// The mean of the three members is x 300, which would start everyone at Road. Starting from their
// own places, the member at -600 gets West and the one at 1000 gets RoadFar, each 100 away.
TEST_F(ScriptTeamOrdersTest, WanderStartsEachMemberNearItselfOnTheWanderSet)
{
    Object* west = put("Grunt", squad(), -600.0f, 0.0f);
    Object* east = put("Grunt", squad(), 1000.0f, 0.0f);
    Object* walker = put("Walker", squad(), 500.0f, 0.0f);
    run("TEAM_WANDER", {"teamSquad", "Nowhere"});
    EXPECT_TRUE(ai(west).commands.empty()) << "an unknown label gives no order";
    run("TEAM_WANDER", {"teamSquad", "Road"});
    EXPECT_EQ(last(west).command, AICMD_WANDER);
    EXPECT_EQ(last(west).waypoint->getName(), "West");
    EXPECT_EQ(last(east).waypoint->getName(), "RoadFar");
    // Needs the real AI update and the type's SET_WANDER entry; a recording unit would show the
    // order but not the change of locomotor set.
    EXPECT_EQ(aiUpdateOf(walker)->getCurrentLocomotorSetType(), LOCOMOTORSET_WANDER);
    EXPECT_EQ(aiUpdateOf(walker)->getLastCommandSource(), CMD_FROM_SCRIPT);
    run("TEAM_PANIC", {"teamSquad", "Road"});
    EXPECT_EQ(last(east).command, AICMD_PANIC);
    run("TEAM_WANDER_IN_PLACE", {"teamSquad"});
    EXPECT_EQ(last(west).command, AICMD_WANDER_IN_PLACE);
    EXPECT_EQ(last(east).command, AICMD_WANDER_IN_PLACE);
}

TEST_F(ScriptTeamOrdersTest, EachOrderGivesEveryMemberItsKindAndArgument)
{
    Object* a = put("Grunt", squad(), 10.0f, 10.0f);
    Object* b = put("Jeep", squad(), 30.0f, 10.0f);
    Object* target = put("Truck", defaultTeam(human()), 200.0f, 10.0f, "Target");
    // The list of triggers takes the area over and the fixture's destructor frees it. No points
    // are added, as the orders here need only to find it by name.
    auto* area = new PolygonTrigger(4);
    area->setTriggerName(AsciiString("Field"));
    PolygonTrigger::addPolygonTrigger(area);
    struct Case {
        const char* action;
        std::vector<Arg> args;
        int32_t kind;
    };
    const std::vector<Case> cases = {{"TEAM_ATTACK_AREA", {"teamSquad", "Field"}, AICMD_ATTACK_AREA},
                                     {"TEAM_ENTER_NAMED", {"teamSquad", "Target"}, AICMD_ENTER},
                                     {"TEAM_EXIT_ALL", {"teamSquad"}, AICMD_EVACUATE},
                                     {"TEAM_EXIT_ALL_BUILDINGS", {"teamSquad"}, AICMD_EXIT},
                                     {"TEAM_GUARD", {"teamSquad"}, AICMD_GUARD_POSITION},
                                     {"TEAM_GUARD_POSITION", {"teamSquad", "Spot"}, AICMD_GUARD_POSITION},
                                     {"TEAM_GUARD_OBJECT", {"teamSquad", "Target"}, AICMD_GUARD_OBJECT},
                                     {"TEAM_GUARD_AREA", {"teamSquad", "Field"}, AICMD_GUARD_AREA},
                                     {"TEAM_GUARD_IN_TUNNEL_NETWORK", {"teamSquad"}, AICMD_GUARD_TUNNEL_NETWORK},
                                     {"TEAM_HUNT", {"teamSquad"}, AICMD_HUNT},
                                     {"TEAM_STOP", {"teamSquad"}, AICMD_IDLE},
                                     {"TEAM_FACE_NAMED", {"teamSquad", "Target"}, AICMD_FACE_OBJECT},
                                     {"TEAM_FACE_WAYPOINT", {"teamSquad", "Spot"}, AICMD_FACE_POSITION}};
    for (const Case& c : cases) {
        // The arguments come from a table, and a vector cannot be passed where runFor expects an
        // initializer list. The action is therefore made without arguments and its parameters are
        // filled in by index; strings are enough, since the table holds no numbers.
        std::unique_ptr<ScriptAction> made(action(c.action));
        for (std::size_t i = 0; i < c.args.size(); ++i)
            made->getParameter(static_cast<int32_t>(i))->string = AsciiString(c.args[i].text.c_str());
        actions.executeAction(*made);
        for (Object* member : {a, b}) {
            const AICommandRecord order = last(member);
            EXPECT_EQ(order.command, c.kind) << c.action;
            EXPECT_EQ(order.source, CMD_FROM_SCRIPT) << c.action;
            if (c.kind == AICMD_GUARD_POSITION || c.kind == AICMD_GUARD_OBJECT || c.kind == AICMD_GUARD_AREA ||
                c.kind == AICMD_GUARD_TUNNEL_NETWORK || c.kind == AICMD_EVACUATE) {
                EXPECT_EQ(order.integer, 0) << c.action << ": guard mode 0, evacuation flag 0";
            }
        }
        // Neighbouring cases can share a kind: TEAM_GUARD and TEAM_GUARD_POSITION both give
        // AICMD_GUARD_POSITION. Without clearing, the second could pass on the order left by the
        // first.
        ai(a).commands.clear();
        ai(b).commands.clear();
    }
    // Guarding in place uses each member's own position; the waypoint guard uses the waypoint's.
    run("TEAM_GUARD", {"teamSquad"});
    // Member b stands at x 30, a at 10, and their mean is 20, so 30 can only be b's own position.
    EXPECT_FLOAT_EQ(last(b).position.x, 30.0f);
    run("TEAM_GUARD_POSITION", {"teamSquad", "Spot"});
    EXPECT_FLOAT_EQ(last(b).position.x, 50.0f);
    run("TEAM_ENTER_NAMED", {"teamSquad", "Target"});
    EXPECT_EQ(last(a).object, target);
}

TEST_F(ScriptTeamOrdersTest, StopAndDisbandLeavesRecruitableMembersInTheDefaultTeam)
{
    Object* a = put("Grunt", squad(), 0.0f, 0.0f);
    Object* b = put("Jeep", squad(), 10.0f, 0.0f);
    run("TEAM_STOP_AND_DISBAND", {"teamSquad"});
    for (Object* member : {a, b}) {
        EXPECT_EQ(member->getTeam(), defaultTeam(computer()));
        EXPECT_TRUE(ai(member).recruitable);
        // Exactly one order: the stop. Moving to the default team adds none.
        EXPECT_EQ(kinds(member), std::vector<int32_t>{AICMD_IDLE});
    }
    // Looked up again because the team may have been destroyed. Either result passes: no team at
    // all, or one without members.
    GameTeam* left = teamNamed("teamSquad");
    EXPECT_TRUE(left == nullptr || left->getFirstMember() == nullptr) << "the emptied team is gone";
}

TEST_F(ScriptTeamOrdersTest, OrdersToAnEmptyTeamGiveNothingAndLeaveNoGroup)
{
    // Named "Target" so that the orders naming a unit find one. They then come to nothing because
    // the team is empty, not because the name is unknown. It must not receive an order itself
    // either.
    Object* bystander = put("Grunt", defaultTeam(human()), 0.0f, 0.0f, "Target");
    auto* area = new PolygonTrigger(4);
    area->setTriggerName(AsciiString("Field"));
    PolygonTrigger::addPolygonTrigger(area);
    // The count before any order. Orders to a team may go through a temporary AI group, and one
    // that never gets a member must not stay in this list. Comparing after each action shows which
    // one left a group.
    const std::size_t groups = TheAI->getGroups().size();
    struct Call {
        const char* action;
        std::vector<Arg> args;
    };
    const std::vector<Call> calls = {{"TEAM_FOLLOW_WAYPOINTS", {"teamEmpty", "Road", 0}},
                                     {"TEAM_FOLLOW_WAYPOINTS_EXACT", {"teamEmpty", "Road", 1}},
                                     {"SKIRMISH_MOVE_TO_APPROACH_PATH", {"teamEmpty", "Center"}},
                                     {"TEAM_ATTACK_AREA", {"teamEmpty", "Field"}},
                                     {"TEAM_ATTACK_NAMED", {"teamEmpty", "Target"}},
                                     {"TEAM_ENTER_NAMED", {"teamEmpty", "Target"}},
                                     {"TEAM_EXIT_ALL", {"teamEmpty"}},
                                     {"TEAM_CAPTURE_NEAREST_UNOWNED_FACTION_UNIT", {"teamEmpty"}},
                                     {"TEAM_GUARD_POSITION", {"teamEmpty", "Spot"}},
                                     {"TEAM_GUARD_OBJECT", {"teamEmpty", "Target"}},
                                     {"TEAM_GUARD_AREA", {"teamEmpty", "Field"}},
                                     {"TEAM_HUNT", {"teamEmpty"}},
                                     {"TEAM_STOP", {"teamEmpty"}},
                                     {"TEAM_WANDER", {"teamEmpty", "Road"}},
                                     {"TEAM_GARRISON_NEAREST_BUILDING", {"teamEmpty"}},
                                     {"MOVE_TEAM_TO", {"teamEmpty", "Spot"}}};
    for (const Call& call : calls) {
        std::unique_ptr<ScriptAction> made(action(call.action));
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            Parameter* parameter = made->getParameter(static_cast<int32_t>(i));
            ASSERT_NE(parameter, nullptr) << call.action;
            parameter->string = AsciiString(call.args[i].text.c_str());
            // The follow orders also take the team flag as a number, so both fields are filled;
            // for the other arguments the text is the part that counts.
            parameter->intValue = call.args[i].integer;
        }
        actions.executeAction(*made);
        EXPECT_EQ(TheAI->getGroups().size(), groups) << call.action << " leaves no group behind";
    }
    EXPECT_TRUE(ai(bystander).commands.empty());
}

// --- Unit orders ---

class ScriptUnitOrdersTest : public OrdersWorld {};

TEST_F(ScriptUnitOrdersTest, WaypointsByExactNameForcedAttacksAndTeamAttacks)
{
    Object* unit = put("Grunt", squad(), 0.0f, 0.0f, "Runner");
    Object* ally = put("Grunt", squad(), 50.0f, 0.0f, "Buddy");
    // Unlike path labels, where "ROAD" finds "Road" further down, a waypoint's own name must match
    // exactly.
    run("MOVE_NAMED_UNIT_TO", {"Runner", "spot"});
    EXPECT_TRUE(ai(unit).commands.empty()) << "waypoint names keep their letter case";
    run("MOVE_NAMED_UNIT_TO", {"Runner", "Spot"});
    EXPECT_EQ(last(unit).command, AICMD_MOVE_TO_POSITION);
    EXPECT_FLOAT_EQ(last(unit).position.x, 50.0f);

    run("NAMED_ATTACK_NAMED", {"Runner", "Buddy"});
    EXPECT_EQ(last(unit).command, AICMD_FORCE_ATTACK_OBJECT) << "forced even on an ally";
    EXPECT_EQ(last(unit).object, ally);
    run("NAMED_ATTACK_TEAM", {"Runner", "teamPlyrHuman"});
    EXPECT_EQ(last(unit).command, AICMD_ATTACK_TEAM);
    EXPECT_EQ(last(unit).team, defaultTeam(human()));
    EXPECT_EQ(last(unit).integer, 2147483647);
    run("NAMED_EXIT_ALL", {"Runner"});
    EXPECT_EQ(last(unit).command, AICMD_EVACUATE);
    EXPECT_EQ(last(unit).integer, 0);
    // From x 0 the path's points are 400, 900 and 500 away, so the exact follow starts at Road.
    run("NAMED_FOLLOW_WAYPOINTS_EXACT", {"Runner", "ROAD"});
    EXPECT_EQ(last(unit).command, AICMD_FOLLOW_WAYPOINT_PATH_EXACT);
    EXPECT_EQ(last(unit).waypoint->getName(), "Road");
    for (const AICommandRecord& command : ai(unit).commands)
        EXPECT_EQ(command.source, CMD_FROM_SCRIPT);
}

// Three buildings compete for the runner: a hut held by the human at distance 50, the full one at
// 100 and the internet centre at 300. The first is refused for its occupant, and the second wins
// although both its places are taken. The team version counts room; this one does not.
TEST_F(ScriptUnitOrdersTest, GarrisonNearestIgnoresRoomAndHackersPickInternetCentres)
{
    Object* unit = put("Grunt", squad(), 0.0f, 0.0f, "Runner");
    Object* hacker = put("Hacker", squad(), 0.0f, 0.0f, "Hack");
    Object* full = put("Hut2", neutral(), 100.0f, 0.0f, "Full");
    for (int i = 0; i < 2; ++i)
        full->getContain()->addToContain(put("Grunt", defaultTeam(computer()), 100.0f, 0.0f));
    ASSERT_EQ(full->getContain()->getContainCount(), 2u);
    Object* net = put("NetCentre", neutral(), 300.0f, 0.0f);
    put("Hut3", defaultTeam(human()), 50.0f, 0.0f)
        ->getContain()
        ->addToContain(put("Grunt", defaultTeam(human()), 50.0f, 0.0f));
    run("NAMED_GARRISON_NEAREST_BUILDING", {"Runner"});
    EXPECT_EQ(last(unit).command, AICMD_ENTER);
    EXPECT_EQ(last(unit).object, full) << "the nearest that admits the player, full or not";
    run("NAMED_GARRISON_NEAREST_BUILDING", {"Hack"});
    EXPECT_EQ(last(hacker).object, net);
}

TEST_F(ScriptUnitOrdersTest, StoppingDistanceNeedsHalfAUnitAndACurrentLocomotor)
{
    Object* walker = put("Walker", squad(), 0.0f, 0.0f, "Walker");
    put("Grunt", squad(), 0.0f, 0.0f, "NoLocomotor");
    Locomotor* locomotor = aiUpdateOf(walker)->getCurrentLocomotor();
    ASSERT_NE(locomotor, nullptr);
    const float before = locomotor->getCloseEnoughDist();
    // The limit is inclusive: 0.4 is refused and 0.5 accepted. NaN needs its own case because
    // comparisons such as less-than are false for it, so a plain test for "too small" would let it
    // through. The distance must be unchanged after both calls.
    run("NAMED_SET_STOPPING_DISTANCE", {"Walker", 0.4f});
    run("NAMED_SET_STOPPING_DISTANCE", {"Walker", std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(locomotor->getCloseEnoughDist(), before);
    run("NAMED_SET_STOPPING_DISTANCE", {"Walker", 0.5f});
    EXPECT_EQ(locomotor->getCloseEnoughDist(), 0.5f);
    run("NAMED_SET_STOPPING_DISTANCE", {"NoLocomotor", 3.0f}); // no AI update: nothing, no crash
}

// Whether a named unit leaves its AI group depends on the order. Hunting and the two garrison
// orders leave it in, while moving, entering and facing take it out first.
TEST_F(ScriptUnitOrdersTest, HuntAndGarrisonsKeepTheGroupOtherOrdersLeaveIt)
{
    Object* unit = put("Grunt", squad(), 0.0f, 0.0f, "Runner");
    put("Hut3", neutral(), 100.0f, 0.0f, "Hut");
    put("Grunt", squad(), 30.0f, 0.0f, "Other");
    struct Case {
        const char* action;
        std::vector<Arg> args;
        bool staysInGroup;
    };
    const std::vector<Case> cases = {{"NAMED_HUNT", {"Runner"}, true},
                                     {"NAMED_GARRISON_SPECIFIC_BUILDING", {"Runner", "Hut"}, true},
                                     {"NAMED_GARRISON_NEAREST_BUILDING", {"Runner"}, true},
                                     {"MOVE_NAMED_UNIT_TO", {"Runner", "Spot"}, false},
                                     {"NAMED_ENTER_NAMED", {"Runner", "Hut"}, false},
                                     {"NAMED_FACE_NAMED", {"Runner", "Other"}, false}};
    for (const Case& c : cases) {
        AIGroup* group = TheAI->createGroup();
        group->addMember(unit);
        // The second member keeps the group from becoming empty when the runner leaves it.
        group->addMember(put("Grunt", squad(), 60.0f, 0.0f));
        const std::size_t before = ai(unit).commands.size();
        std::unique_ptr<ScriptAction> made(action(c.action));
        for (std::size_t i = 0; i < c.args.size(); ++i)
            made->getParameter(static_cast<int32_t>(i))->string = AsciiString(c.args[i].text.c_str());
        actions.executeAction(*made);
        // Counted against the number before, since the records run on through the cases: one more
        // order, neither none nor two.
        EXPECT_EQ(ai(unit).commands.size(), before + 1) << c.action;
        EXPECT_EQ(unit->getGroup() == group, c.staysInGroup) << c.action;
        // In the first three cases the unit is still in the group here, so it is taken out before
        // the next case puts it into a new one.
        unit->leaveGroup();
    }
}

} // namespace ScriptOrderActions
