// Reinforcement teams (rows of units, transports that fill and multiply, their orders), the team
// order and membership actions, and the requests handed to a player's computer opponent.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Sets up a computer and a human player with two teams, runs single script actions, and reads back
// what reached the units or the computer opponent. Units with a test AI record their commands, and
// a recording opponent turns each forwarded request into a line of text. Tests call start() first,
// since it loads the types, makes the teams and adds the two waypoints. The radii in these types
// (10, 4, 8 and 12) and the two slots of each transport are what the expected positions and counts
// are worked out from.
const char* const TEAM_ACTION_TYPES =
    "Object Grunt\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 4\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Scout\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Walker\n  KindOf = INFANTRY\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Feet\nEnd\n"
    "Object Truck\n  KindOf = VEHICLE TRANSPORT\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 8\n  GeometryHeight = 4\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n"
    "SpecialPower Strike\nEnd\n"
    "Object Gun\n  KindOf = VEHICLE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = Strike\n  End\nEnd\n"
    "Object Lifter\n  KindOf = AIRCRAFT TRANSPORT\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 12\n  GeometryHeight = 4\n"
    "  Behavior = DeliverPayloadAIUpdate ModuleTag_AI\n    DeliveryDistance = 40\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n";

// An opponent that records what its player hands on.
class RecordingOpponent : public AIPlayer {
public:
    explicit RecordingOpponent(GamePlayer& owner) : AIPlayer(owner.getPlayerIndex(), false, 0, 0, 1, &owner) {}
    // Does nothing, so the opponent makes no decisions of its own and `calls` holds forwarded
    // requests only.
    void update() override {}
    // The suffix " first" shows that the priority flag was set, which the test expects of
    // BUILD_TEAM.
    void buildSpecificAITeam(TeamPrototype* prototype, bool priority) override
    {
        calls.push_back("team " + std::string(prototype->getName().str()) + (priority ? " first" : ""));
    }
    // The radius is cut to a whole number so that the line stays readable: 150.0f is recorded as
    // "150".
    void recruitSpecificAITeam(TeamPrototype* prototype, float radius) override
    {
        calls.push_back("recruit " + std::string(prototype->getName().str()) + " " + std::to_string(int(radius)));
    }
    void buildAIBaseDefense(bool flank) override { calls.push_back(flank ? "defense flank" : "defense front"); }
    void buildAIBaseDefenseStructure(const AsciiString& name, bool flank) override
    {
        calls.push_back(std::string("structure ") + name.str() + (flank ? " flank" : " front"));
    }
    void buildSpecificAIBuilding(const AsciiString& name) override
    {
        calls.push_back(std::string("building ") + name.str());
    }
    void buildBySupplies(int32_t minimum, const AsciiString& name) override
    {
        calls.push_back(std::string("supplies ") + name.str() + " " + std::to_string(minimum));
    }
    // Records the name of the team's prototype, so the test can name the team as the script does.
    // `team` must not be null.
    void buildSpecificBuildingNearestTeam(const AsciiString& name, const Team* team) override
    {
        calls.push_back(std::string("near ") + name.str() + " " + team->getPrototypeName().str());
    }
    void buildUpgrade(const AsciiString& name) override { calls.push_back(std::string("upgrade ") + name.str()); }
    void guardSupplyCenter(Team* team, int32_t minimum) override
    {
        calls.push_back(std::string("guard ") + team->getPrototypeName().str() + " " + std::to_string(minimum));
    }
    void setTeamDelay(int32_t seconds) override { calls.push_back("delay " + std::to_string(seconds)); }
    // Each search gives the next point along x: 100, 200, ...
    bool computeSuperweaponTarget(const SpecialPowerTemplate*, Coord3D* position, int32_t, float) override
    {
        *position = {100.0f * static_cast<float>(++searches), 50.0f, 0.0f};
        // Succeeds each time, so whether a power is used depends on the caller's own checks and
        // not on the search.
        return true;
    }
    // Counts the searches and also makes each target different: the first search gives x = 100 and
    // the second x = 200, so two users of one shared target would be noticed.
    int searches = 0;

    std::vector<std::string> calls;
};

// Gives the tests one world: a computer player with "teamWave", which has no team yet, and
// "teamOther", which is already active.
class TeamActionsWorld : public ScriptActionsFixture {
protected:
    // `team` fills the dictionary of the team "teamWave" of the computer player.
    void start(const std::function<void(NameKeyDictionary&)>& team = nullptr)
    {
        std::string message;
        // Has to come before the types are loaded, because Walker names the locomotor "Feet".
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), "Locomotor Feet\n  Surfaces = GROUND\n  Speed = 10\nEnd\n",
                                     &message, INI_LOAD_NORMAL, "Locomotor.ini"),
                  ErrorCode{})
            << message;
        harness.load(TEAM_ACTION_TYPES);
        // The teams are added inside the callback, so they are part of the sides before the
        // players and teams are made from them.
        twoActiveSides([&] {
            addTeam("teamWave", "PlyrComputer", false, team);
            addTeam("teamOther", "PlyrComputer", true);
        });
        // The singleton team exists from the start; scripts find it once it is active.
        auto* factory = dynamic_cast<GameTeamFactory*>(TheTeamFactory);
        // Both checks matter: the prototype or its first team can be absent, and then nothing is
        // activated.
        if (TeamPrototype* other = factory != nullptr ? factory->findPrototype(AsciiString("teamOther")) : nullptr)
            if (other->getFirstTeam() != nullptr)
                other->getFirstTeam()->setActive();
        engine.newMap();
        updateAt(1);
        // Both waypoints have y = 100 and differ only in x, so a unit's x shows which of the two
        // it was placed at.
        addWaypoint("Origin", 1, {100.0f, 100.0f, 0.0f});
        addWaypoint("Drop", 2, {300.0f, 100.0f, 0.0f});
    }
    // Fills one numbered unit entry: slot 1 writes "teamUnitType1" and the two counts with the
    // same ending. The minimum is always 1, so a team that comes out with `count` units shows that
    // the maximum was used.
    static void units(NameKeyDictionary& dict, int slot, const char* type, int count)
    {
        const std::string n = std::to_string(slot);
        dict.setAsciiString(key(("teamUnitType" + n).c_str()), AsciiString(type));
        dict.setInt(key(("teamUnitMinCount" + n).c_str()), 1);
        dict.setInt(key(("teamUnitMaxCount" + n).c_str()), count);
    }
    // Collects the objects of one template from the whole logic list, whichever team or player
    // they belong to.
    std::vector<Object*> ofType(const char* type)
    {
        std::vector<Object*> found;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == type)
                found.push_back(object);
        // Sorting by ID gives a fixed order that does not depend on how the logic links its
        // objects; the tests use the index as the order of creation.
        std::sort(found.begin(), found.end(), [](const Object* a, const Object* b) { return a->getID() < b->getID(); });
        return found;
    }
    // The object must have the test AI, as Grunt, Scout and Truck do. Walker and Lifter use other
    // AI classes, so the cast would give null for them.
    static std::vector<int32_t> commandKinds(Object* object)
    {
        std::vector<int32_t> kinds;
        for (const AICommandRecord& command : dynamic_cast<TestAIUpdate*>(object->getAI())->commands)
            kinds.push_back(command.command);
        return kinds;
    }
    // Looks the team up by name each time, because an action may create or delete it. Gives null
    // when the engine finds no such team.
    GameTeam* team(const char* name) { return dynamic_cast<GameTeam*>(engine.findTeam(AsciiString(name))); }
    // The player takes ownership, so the reference is taken before the pointer is moved. It is
    // valid as long as the player keeps this opponent.
    RecordingOpponent& opponentOf(GamePlayer& player)
    {
        auto made = std::make_unique<RecordingOpponent>(player);
        RecordingOpponent& opponent = *made;
        player.installComputerOpponent(std::move(made));
        return opponent;
    }

    LocomotorStore locomotors;
    SpecialPowerStore powers;
};

// --- Reinforcements ---

class ReinforcementActionTest : public TeamActionsWorld {};

// Units of an entry stand 2.25 radii apart along x: grunts of radius 10 at 100, 122.5 and 145,
// scouts of radius 4 at 100 and 109. The next entry starts a new row two radii of the last grunt
// further on, at y = 100 + 2 x 10 = 120.
TEST_F(ReinforcementActionTest, UnitsStandInRowsFromTheOriginAndAnEntryIsCutAt256)
{
    start([](NameKeyDictionary& dict) {
        units(dict, 1, "Grunt", 3);
        units(dict, 2, "Scout", 10000);
        dict.setAsciiString(key("teamReinforcementOrigin"), AsciiString("Origin"));
    });
    // Counted before the action, so lines logged earlier do not matter and exactly one new line is
    // expected.
    const int32_t cutLines = logLines("asks for 10000 units of Scout");
    run("CREATE_REINFORCEMENT_TEAM", {"teamWave", "Drop"});
    const std::vector<Object*> grunts = ofType("Grunt");
    ASSERT_EQ(grunts.size(), 3u);
    const float xs[] = {100.0f, 122.5f, 145.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(grunts[i]->getPosition()->x, xs[i]);
        EXPECT_FLOAT_EQ(grunts[i]->getPosition()->y, 100.0f);
    }
    const std::vector<Object*> scouts = ofType("Scout");
    // 10000 is cut to 256 and the cut is logged; the units up to that limit are still made.
    EXPECT_EQ(scouts.size(), 256u);
    EXPECT_FLOAT_EQ(scouts[0]->getPosition()->y, 120.0f) << "one row of twice the last grunt's radius on";
    EXPECT_FLOAT_EQ(scouts[1]->getPosition()->x, 109.0f);
    EXPECT_EQ(logLines("asks for 10000 units of Scout"), cutLines + 1);
    EXPECT_TRUE(team("teamWave")->isActive()) << "without a transport the team is active at once";
}

// The team names no origin, so its units start at the destination itself and have nowhere to go.
TEST_F(ReinforcementActionTest, StartingAtTheDestinationWithoutTransportGivesNoOrder)
{
    start([](NameKeyDictionary& dict) { units(dict, 1, "Grunt", 2); });
    run("CREATE_REINFORCEMENT_TEAM", {"teamWave", "Drop"});
    for (Object* grunt : ofType("Grunt")) {
        EXPECT_FLOAT_EQ(grunt->getPosition()->y, 100.0f);
        EXPECT_TRUE(commandKinds(grunt).empty());
    }
    run("CREATE_REINFORCEMENT_TEAM", {"teamNobody", "Drop"});
    run("CREATE_REINFORCEMENT_TEAM", {"teamWave", "Nowhere"});
    // Still the two grunts of the first call: both failing calls return before they make a unit.
    EXPECT_EQ(ofType("Grunt").size(), 2u) << "an unknown team or waypoint makes nothing";
}

// Runs the same check for both values of "teamTransportsExit"; only the expected command differs.
class TruckReinforcementTest : public TeamActionsWorld, public ::testing::WithParamInterface<bool> {
public:
    void check()
    {
        const bool exits = GetParam();
        start([exits](NameKeyDictionary& dict) {
            // Three grunts for trucks with two slots: the first truck is not enough, so a second
            // one has to be made.
            units(dict, 1, "Grunt", 3);
            dict.setAsciiString(key("teamTransport"), AsciiString("Truck"));
            dict.setAsciiString(key("teamReinforcementOrigin"), AsciiString("Origin"));
            dict.setBool(key("teamTransportsExit"), exits);
        });
        run("CREATE_REINFORCEMENT_TEAM", {"teamWave", "Drop"});
        const std::vector<Object*> trucks = ofType("Truck");
        ASSERT_EQ(trucks.size(), 2u) << "2 slots each for 3 grunts";
        EXPECT_FLOAT_EQ(trucks[0]->getPosition()->x, 100.0f);
        // The second truck stands one truck radius further along x: 100 + 1 x 8 = 108. Transports
        // are thus closer together than the units of a row.
        EXPECT_FLOAT_EQ(trucks[1]->getPosition()->x, 108.0f) << "start.x + 1 x the transport radius";
        // Only the sum is checked, so how the three grunts are divided between the trucks is left
        // open.
        EXPECT_EQ(trucks[0]->getContain()->getContainCount() + trucks[1]->getContain()->getContainCount(), 3u);
        const int32_t kind = exits ? AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT : AICMD_MOVE_TO_POSITION_AND_EVACUATE;
        // Comparing the whole list also shows that each truck got exactly one order.
        for (Object* truck : trucks)
            EXPECT_EQ(commandKinds(truck), std::vector<int32_t>{kind});
        for (Object* grunt : ofType("Grunt"))
            EXPECT_TRUE(commandKinds(grunt).empty()) << "loaded passengers are held";
        EXPECT_FALSE(team("teamWave")->isActive()) << "with a transport the team is not made active";
    }
};

TEST_P(TruckReinforcementTest, FullTransportsMultiplyAlongXAndUnloadWithKindFourOrThree)
{
    check();
}
// Bool() supplies false and true, so the check runs once with trucks that stay and once with
// trucks that leave.
INSTANTIATE_TEST_SUITE_P(ReinforcementActionTest, TruckReinforcementTest, ::testing::Bool());

// Four grunts fill two lifters with two each. Both have to hold a delivery machine of their own,
// aimed at "Drop" (x = 300), with the distance of 40 taken from the type's DeliveryDistance.
TEST_F(ReinforcementActionTest, PayloadTransportsEachStartTheirOwnDelivery)
{
    start([](NameKeyDictionary& dict) {
        units(dict, 1, "Grunt", 4);
        dict.setAsciiString(key("teamTransport"), AsciiString("Lifter"));
        dict.setAsciiString(key("teamReinforcementOrigin"), AsciiString("Origin"));
    });
    run("CREATE_REINFORCEMENT_TEAM", {"teamWave", "Drop"});
    const std::vector<Object*> lifters = ofType("Lifter");
    ASSERT_EQ(lifters.size(), 2u);
    for (Object* lifter : lifters) {
        DeliverPayloadAIUpdate* delivery = deliverPayloadAIOf(lifter);
        ASSERT_NE(delivery, nullptr);
        EXPECT_NE(delivery->getDeliveryMachine(), nullptr);
        EXPECT_FLOAT_EQ(delivery->getTargetPosition().x, 300.0f);
        EXPECT_FLOAT_EQ(delivery->getParams().distToTarget, 40.0f);
        EXPECT_EQ(lifter->getContain()->getContainCount(), 2u);
    }
}

// --- Team orders and membership ---

class TeamMembershipActionsTest : public TeamActionsWorld {};

// Uses Walker because it has a real AI with a locomotor, whose distance can be read back. The
// steps build on each other: 0.4 is ignored, 7 is taken, and 9 no longer arrives once a crate
// stands before the walker.
TEST_F(TeamMembershipActionsTest, StoppingDistanceStopsAtTheFirstMemberWithoutAnAI)
{
    start();
    Object* walker = harness.create("Walker", team("teamOther"));
    ASSERT_NE(aiUpdateOf(walker)->getCurrentLocomotor(), nullptr);
    const float before = aiUpdateOf(walker)->getCurrentLocomotor()->getCloseEnoughDist();
    run("SET_STOPPING_DISTANCE", {"teamOther", 0.4f});
    EXPECT_EQ(aiUpdateOf(walker)->getCurrentLocomotor()->getCloseEnoughDist(), before) << "below 0.5 nothing changes";
    run("SET_STOPPING_DISTANCE", {"teamOther", 7.0f});
    EXPECT_EQ(aiUpdateOf(walker)->getCurrentLocomotor()->getCloseEnoughDist(), 7.0f);

    // A crate without an AI comes first in the member list: the walk stops there.
    harness.create("Crate", team("teamOther"));
    // Makes sure that the crate really comes before the walker; otherwise the last check would say
    // nothing about where the walk ends.
    ASSERT_NE(team("teamOther")->getFirstMember(), walker);
    run("SET_STOPPING_DISTANCE", {"teamOther", 9.0f});
    // Still the 7 set before: the action gave up at the crate and did not reach the walker behind
    // it.
    EXPECT_EQ(aiUpdateOf(walker)->getCurrentLocomotor()->getCloseEnoughDist(), 7.0f);
}

// Merging into itself comes first, since the usual steps of moving the members and deleting the
// source would here destroy the team that should receive them.
TEST_F(TeamMembershipActionsTest, MergeMovesMembersDeletesTheSourceAndNeverMergesATeamIntoItself)
{
    start();
    GameTeam* other = team("teamOther");
    Object* grunt = harness.create("Grunt", other);
    run("TEAM_MERGE_INTO_TEAM", {"teamOther", "teamOther"});
    EXPECT_EQ(grunt->getTeam(), other) << "a team merged into itself keeps its members";
    EXPECT_FALSE(grunt->isEffectivelyDead());

    run("TEAM_MERGE_INTO_TEAM", {"teamOther", "teamWave"});
    // "teamWave" had no team until now: start() makes only its prototype, so the merge has to
    // create the team and make it active.
    GameTeam* wave = team("teamWave");
    ASSERT_NE(wave, nullptr) << "a name that only names a prototype gets its team";
    EXPECT_EQ(grunt->getTeam(), wave);
    EXPECT_TRUE(wave->isActive());
    GameTeam* left = team("teamOther");
    // Both outcomes count as deleted: the name may find no team, or one without members.
    EXPECT_TRUE(left == nullptr || left->getFirstMember() == nullptr) << "the source is emptied and deleted";
}

// The steps share one team that grows: first a grunt alone, then a truck, then a walker. Order
// matters, because the walker must not be there yet when the loading orders are checked.
TEST_F(TeamMembershipActionsTest, LoadTransportsOrdersEnterAndTransferRecoloursEachMember)
{
    start();
    GameTeam* other = team("teamOther");
    Object* grunt = harness.create("Grunt", other);
    run("TEAM_LOAD_TRANSPORTS", {"teamOther"});
    EXPECT_TRUE(commandKinds(grunt).empty()) << "no transport, no orders";
    Object* truck = harness.create("Truck", other);
    run("TEAM_LOAD_TRANSPORTS", {"teamOther"});
    ASSERT_EQ(commandKinds(grunt), std::vector<int32_t>{AICMD_ENTER});
    // The order has to name the truck as its object; the command kind alone would not show where
    // the grunt is sent.
    EXPECT_EQ(dynamic_cast<TestAIUpdate*>(grunt->getAI())->commands[0].object, truck);

    Object* walker = harness.create("Walker", other);
    ASSERT_EQ(aiUpdateOf(walker)->getAttackPriorityInfo(), nullptr);
    run("TEAM_APPLY_ATTACK_PRIORITY_SET", {"teamOther", "NoSuchSet"});
    EXPECT_EQ(aiUpdateOf(walker)->getAttackPriorityInfo(), engine.findAttackPrioritySet(AsciiString("NoSuchSet")))
        << "an unknown name applies the default set";
    // Without this check the comparison above would also pass if both sides were null.
    EXPECT_NE(aiUpdateOf(walker)->getAttackPriorityInfo(), nullptr);
    run("TEAM_SET_STATE", {"teamOther", "Waiting"});
    EXPECT_EQ(other->getState(), "Waiting");

    // Empties the queue before the transfer, so the next flush delivers what the transfer itself
    // asked for.
    harness.queue.flush();
    run("TEAM_TRANSFER_TO_PLAYER", {"teamOther", "PlyrHuman"});
    harness.queue.flush();
    EXPECT_EQ(grunt->getControllingPlayer(), &human());
    // Read after the transfer, so it is the colour the grunt has under its new player.
    const std::string colour = "colour " + std::to_string(grunt->getIndicatorColor());
    for (Object* member : {grunt, truck, walker}) {
        ASSERT_NE(member->getDrawable(), nullptr);
        const std::vector<std::string>& looks = RecordingClient::fromHandle(member->getDrawable())->looks;
        // Counts the exact line: none would mean that a member was missed, two that it was
        // recoloured twice.
        EXPECT_EQ(std::count(looks.begin(), looks.end(), colour), 1) << "one recolour request per member";
    }
}

// --- Computer players ---

class ComputerPlayerActionsTest : public TeamActionsWorld {};

// Runs the actions in a fixed order and compares the whole record, so a missing, repeated or
// reordered request fails as well as a wrong argument.
TEST_F(ComputerPlayerActionsTest, EachForwardedActionReachesTheOpponentWithItsArguments)
{
    start();
    RecordingOpponent& opponent = opponentOf(computer());
    run("SET_BASE_CONSTRUCTION_SPEED", {"PlyrComputer", 12});
    // These ask the current player: the computer's team runs them.
    for (const char* name :
         {"SKIRMISH_BUILD_BUILDING", "SKIRMISH_BUILD_BASE_DEFENSE_FRONT", "SKIRMISH_BUILD_BASE_DEFENSE_FLANK",
          "SKIRMISH_BUILD_STRUCTURE_FRONT", "SKIRMISH_BUILD_STRUCTURE_FLANK"}) {
        // The two base defence actions take no parameter; the other three take the name of what to
        // build.
        const bool named = std::string(name) != "SKIRMISH_BUILD_BASE_DEFENSE_FRONT" &&
                           std::string(name) != "SKIRMISH_BUILD_BASE_DEFENSE_FLANK";
        const bool building = std::string(name) == "SKIRMISH_BUILD_BUILDING";
        // "Barracks" belongs to the building action alone and "Bunker" to both structure actions,
        // so a mixed-up request would show in the record.
        std::unique_ptr<ScriptAction> made(named ? action(name, {building ? "Barracks" : "Bunker"}) : action(name));
        // These actions carry no player parameter. The player comes from the team they are run
        // with, here the computer's default team.
        engine.executeActionsWithTeam(made.get(), defaultTeam(computer()));
    }
    run("AI_PLAYER_BUILD_SUPPLY_CENTER", {"PlyrComputer", "Depot", 500});
    run("AI_PLAYER_BUILD_UPGRADE", {"PlyrComputer", "Upgrade_Armor"});
    run("AI_PLAYER_BUILD_TYPE_NEAREST_TEAM", {"PlyrComputer", "Tower", "teamOther"});
    run("BUILD_TEAM", {"teamWave"});
    run("RECRUIT_TEAM", {"teamWave", 150.0f});
    run("TEAM_GUARD_SUPPLY_CENTER", {"teamOther", 300});
    const std::vector<std::string> expected = {"delay 12",
                                               "building Barracks",
                                               "defense front",
                                               "defense flank",
                                               "structure Bunker front",
                                               "structure Bunker flank",
                                               "supplies Depot 500",
                                               "upgrade Upgrade_Armor",
                                               "near Tower teamOther",
                                               "team teamWave first",
                                               "recruit teamWave 150",
                                               "guard teamOther 300"};
    EXPECT_EQ(opponent.calls, expected);

    // A human player's forwarding has no opponent to reach.
    run("SET_BASE_CONSTRUCTION_SPEED", {"PlyrHuman", 5});
    // The count is unchanged, so the human's request was not passed to the computer's opponent
    // either.
    EXPECT_EQ(opponent.calls.size(), expected.size());
}

// Only the human's grunt gets an order from the idle action. The computer's grunt then still has
// an empty record, which the second half needs in order to show that the attack action adds
// nothing.
TEST_F(ComputerPlayerActionsTest, IdleAllUnitsLeavesComputerPlayersAloneAndValueAttackWithEqualityGivesNoOrder)
{
    start();
    Object* mine = harness.create("Grunt", defaultTeam(human()));
    Object* theirs = harness.create("Grunt", team("teamOther"));
    run("IDLE_ALL_UNITS");
    EXPECT_FALSE(commandKinds(mine).empty());
    EXPECT_TRUE(commandKinds(theirs).empty());

    run("SKIRMISH_ATTACK_NEAREST_GROUP_WITH_VALUE", {"teamOther", 2, 100});
    EXPECT_TRUE(commandKinds(theirs).empty()) << "no search for ==, so no attack-move to (0, 0, 0)";
}

// Two of the computer's teams hold guns: three in "teamOther" and one in the default team. One gun
// of each fires, so two targets are searched for and two uses are recorded in all.
TEST_F(ComputerPlayerActionsTest, FireAtMostCostFiresOneReadyModulePerTeamAtItsOwnTarget)
{
    start();
    RecordingOpponent& opponent = opponentOf(computer());
    GameTeam* other = team("teamOther");
    Object* charging = harness.create("Gun", other);
    Object* ready = harness.create("Gun", other);
    Object* alsoReady = harness.create("Gun", other);
    Object* home = harness.create("Gun", defaultTeam(computer()));
    const auto power = [](Object* gun) {
        return dynamic_cast<TestSpecialPower*>(
            gun->findSpecialPowerModule(TheSpecialPowerStore->findTemplate("Strike")));
    };
    ASSERT_NE(power(charging), nullptr);
    // Half charged, so this gun has to be passed over without using up the team's one shot.
    power(charging)->percentReady = 0.5f;
    // Members are walked from the team's first; the charging gun must come before the ready ones.
    std::vector<Object*> order;
    for (Object* member = other->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        order.push_back(member);
    ASSERT_EQ(order.size(), 3u);
    // The order of the members is not fixed by the test. If another gun comes first, the two swap
    // their readiness, so the first in the walk is the half-charged one in either case.
    if (order.front() != charging)
        std::swap(power(order.front())->percentReady, power(charging)->percentReady);
    Object* first = order.front();
    // The first member is not ready, so the second is the one expected to fire and the third has
    // to stay silent.
    Object* firstReady = order[1];

    std::unique_ptr<ScriptAction> made(action("SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST", {"PlyrComputer", "Strike"}));
    engine.executeActionsWithTeam(made.get(), defaultTeam(computer()));
    EXPECT_TRUE(power(first)->uses.empty()) << "not ready";
    ASSERT_EQ(power(firstReady)->uses.size(), 1u);
    EXPECT_TRUE(power(order[2])->uses.empty()) << "one module per team";
    ASSERT_EQ(power(home)->uses.size(), 1u);
    EXPECT_EQ(opponent.searches, 2) << "each firing member computes its own target";
    // The targets come from separate searches, at x = 100 and x = 200; equal values would mean
    // that one target was used for both teams.
    EXPECT_NE(power(firstReady)->uses[0].position->x, power(home)->uses[0].position->x);
    EXPECT_EQ(power(home)->uses[0].options, 0x40000u);
    (void)ready;
    (void)alsoReady;
}

// Pits price against distance: the cheap enemy is 10 away, a dear one 50 and another dear one 300.
// With a range of 100 the dear one at 50 has to win, for both values of the last parameter.
TEST_F(ComputerPlayerActionsTest, CommandButtonGoesToTheMostExpensiveEnemyWhateverTheFourthParameter)
{
    CommandButtonStore buttons;
    CommandButtonStore* previousButtons = TheCommandButtonStore;
    // Installed before the definitions are loaded, so the button defined below lands in this
    // store. The earlier store is put back at the end, before the local one is destroyed.
    TheCommandButtonStore = &buttons;
    ActionManager actionManager;
    start();
    harness.load("SpecialPower Blast\n  Enum = SPECIAL_TANKHUNTER_TNT_ATTACK\nEnd\n"
                 "CommandButton Command_Blast\n  Command = SPECIAL_POWER\n  SpecialPower = Blast\n"
                 "  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
                 "Object Bomber\n  KindOf = INFANTRY\n"
                 "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = Blast\n  End\n"
                 "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                 "Object Cheap\n  KindOf = VEHICLE\n  BuildCost = 100\nEnd\n"
                 "Object Pricey\n  KindOf = VEHICLE\n  BuildCost = 900\nEnd\n");
    // The relationship is set in both directions, as each player holds its own view of the other.
    computer().setPlayerRelationship(&human(), ENEMIES);
    human().setPlayerRelationship(&computer(), ENEMIES);
    Object* bomber = harness.create("Bomber", team("teamOther"));
    bomber->setPosition({100.0f, 100.0f, 0.0f});
    Object* cheap = harness.create("Cheap", defaultTeam(human()));
    cheap->setPosition({110.0f, 100.0f, 0.0f});
    Object* pricey = harness.create("Pricey", defaultTeam(human()));
    pricey->setPosition({150.0f, 100.0f, 0.0f});
    // Costs as much as the other Pricey, so only the range can rule it out.
    Object* far = harness.create("Pricey", defaultTeam(human()));
    far->setPosition({400.0f, 100.0f, 0.0f});
    auto* power =
        dynamic_cast<TestSpecialPower*>(bomber->findSpecialPowerModule(TheSpecialPowerStore->findTemplate("Blast")));
    ASSERT_NE(power, nullptr);
    for (const int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        // The same module serves both passes; clearing its record makes the expected single use
        // belong to this pass.
        power->uses.clear();
        run("SKIRMISH_PERFORM_COMMANDBUTTON_ON_MOST_VALUABLE_OBJECT", {"teamOther", "Command_Blast", 100.0f, flag});
        ASSERT_EQ(power->uses.size(), 1u);
        EXPECT_EQ(power->uses[0].target, pricey) << "the dearest enemy within range";
    }
    TheCommandButtonStore = previousButtons;
}

} // namespace
