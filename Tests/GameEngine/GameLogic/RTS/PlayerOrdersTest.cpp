// A player's orders to all of its units, and its ten hotkey squads and the current selection.

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/Support/GarrisonContain.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Tests;

// One type for each kind that the orders treat in its own way. The first three have an AI, so an
// order that reached them by mistake would be recorded; Wall is a structure without a faction
// kind. Soldier and Tank, used below, come from the fixture.
const char* orderTypes()
{
    return "Object Dozer\n  KindOf = DOZER\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Gatherer\n  KindOf = HARVESTER\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Drone\n  KindOf = IGNORES_SELECT_ALL\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object PowerPlant\n  KindOf = STRUCTURE FS_POWER\nEnd\n"
           "Object Headquarters\n  KindOf = STRUCTURE COMMANDCENTER\nEnd\n"
           "Object Wall\n  KindOf = STRUCTURE\nEnd\n";
}

// Takes the place of the global build assistant and only notes what it is told to sell. The
// objects stay in the world, and the pointers in the list are not owned.
class SellRecorder : public BuildAssistant {
public:
    void update() override {}
    void sellObject(Object* object) override { sold.push_back(object); }
    std::vector<Object*> sold;
};

// Two sides from the team fixture, a human and a computer player. The AI of the test units only
// records its commands, so the tests check what was ordered and not what a unit then does.
class PlayerOrdersTest : public ::testing::Test, public TeamFixture {
protected:
    PlayerOrdersTest()
    {
        harness.load(orderTypes());
        twoSides();
        home = defaultTeam(human());
    }
    // Only for objects whose type has a TestAIUpdate: the result of the cast is used without a
    // check, so a Wall or a PowerPlant must not be passed.
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    GameTeam* home = nullptr;
};

TEST_F(PlayerOrdersTest, HuntingLeavesDozersGatherersAndUnselectableUnitsAlone)
{
    Object* soldier = harness.create("Soldier", home);
    // Each of these is left out for a different kind: DOZER, HARVESTER and IGNORES_SELECT_ALL.
    std::vector<Object*> spared = {harness.create("Dozer", home), harness.create("Gatherer", home),
                                   harness.create("Drone", home)};
    human().setUnitsShouldHunt(true, CMD_FROM_SCRIPT);
    EXPECT_TRUE(human().isAllUnitsHunting());
    ASSERT_EQ(ai(soldier).commands.size(), 1u);
    EXPECT_EQ(ai(soldier).commands[0].command, AICMD_HUNT);
    EXPECT_EQ(ai(soldier).commands[0].source, CMD_FROM_SCRIPT);
    for (Object* object : spared)
        EXPECT_TRUE(ai(object).commands.empty()) << object->getTemplate()->getName().str();
    // Ending the hunt is an order too: the units are told to idle, and without it they would go on
    // hunting.
    human().setUnitsShouldHunt(false, CMD_FROM_SCRIPT);
    EXPECT_EQ(ai(soldier).commands.back().command, AICMD_IDLE);
}

TEST_F(PlayerOrdersTest, SellingHandsOnlyFactionStructuresToTheBuildAssistant)
{
    SellRecorder seller;
    // The recorder is a local, so the previous assistant is put back before it goes out of scope
    // and the global never points to a dead object.
    BuildAssistant* previous = TheBuildAssistant;
    TheBuildAssistant = &seller;
    Object* power = harness.create("PowerPlant", home);
    Object* headquarters = harness.create("Headquarters", home);
    harness.create("Wall", home);
    harness.create("Soldier", home);
    human().sellEverything();
    TheBuildAssistant = previous;
    // The count together with the two searches means exactly these two objects, in whatever order
    // the player walks its teams.
    EXPECT_EQ(seller.sold.size(), 2u);
    EXPECT_NE(std::find(seller.sold.begin(), seller.sold.end(), power), seller.sold.end());
    EXPECT_NE(std::find(seller.sold.begin(), seller.sold.end(), headquarters), seller.sold.end());
}

// A garrison of one place.
class OnePlaceGarrison : public Garrison {
    MODULE_GLUE(OnePlaceGarrison, ModuleData)
public:
    OnePlaceGarrison(Thing* thing, const ModuleData* data) : Garrison(thing, data) {}
    // With a single place, a bunker is full as soon as one unit is sent to it. This makes the test
    // depend on places being counted when the orders are given, since no unit really enters here.
    int32_t getContainMax() const override { return 1; }
};

TEST_F(PlayerOrdersTest, EachUnitIsSentOnceToTheNearestStructureWithRoomLeft)
{
    // The row is added only if it is missing, so the test can run more than once in the same
    // process.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("OnePlaceGarrison"))
        theMemoryPoolRegistry().addPoolSizeRow("OnePlaceGarrison", 16, 16);
    // The kind has to be registered before the definitions are loaded, because Bunker names it in
    // its Behavior line.
    harness.modules.registerModuleKind(&OnePlaceGarrison::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "OnePlaceGarrison", MODULE_IFACE_CONTAIN);
    harness.load("Object Bunker\n  KindOf = STRUCTURE\n  Behavior = OnePlaceGarrison ModuleTag_Contain\n  End\nEnd\n"
                 "Object Rifleman\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
                 "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
    // The bunkers belong to player 0, the neutral one: the units may be sent into buildings that
    // are not their own player's.
    Object* far = harness.create("Bunker", defaultTeam(*players.playerAt(0)));
    far->setPosition({900.0f, 900.0f, 0.0f});
    Object* near = harness.create("Bunker", defaultTeam(*players.playerAt(0)));
    near->setPosition({60.0f, 60.0f, 0.0f});
    // Three units for two places, so one of them must stay without an order to enter.
    std::vector<Object*> riflemen = members("Rifleman", home, 3);
    ActionManager actions;
    human().garrisonAllUnits(CMD_FROM_SCRIPT);
    std::vector<ObjectID> targets;
    for (Object* rifleman : riflemen) {
        EXPECT_LE(ai(rifleman).commands.size(), 1u);
        for (const AICommandRecord& command : ai(rifleman).commands)
            if (command.command == AICMD_ENTER)
                targets.push_back(command.object->getID());
    }
    // Which rifleman goes where is left open, so the ids are sorted first. The far bunker was
    // created first and has the lower id, hence its place in the expected list. A bunker ordered
    // twice would make the list too long.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<ObjectID>{far->getID(), near->getID()}));
}

TEST_F(PlayerOrdersTest, WithoutStructuresNobodyIsSentToGarrison)
{
    Object* soldier = harness.create("Soldier", home);
    // With no structure to enter, the order must leave the unit as it was and not even tell it to
    // stop.
    human().garrisonAllUnits(CMD_FROM_SCRIPT);
    EXPECT_TRUE(ai(soldier).commands.empty());
}

// The closest member matching the masks (the first found wins a tie), the first living member of a
// type that is neither being built nor sold, and build-list entries pushed at the head.
TEST_F(PlayerOrdersTest, MemberQueriesAndBuildListEntries)
{
    // The probe belongs to the computer, so it cannot be found as its own nearest member when the
    // human's objects are searched.
    Object* probe = harness.create("Soldier", defaultTeam(computer()));
    probe->setPosition({0.0f, 0.0f, 0.0f});
    Object* tank = harness.create("Tank", home);
    tank->setPosition({30.0f, 0.0f, 0.0f});
    Object* east = harness.create("Soldier", home);
    east->setPosition({10.0f, 0.0f, 0.0f});
    Object* west = harness.create("Soldier", home); // linked in front of `east`: found first
    west->setPosition({-10.0f, 0.0f, 0.0f});
    KindOfMaskType infantry;
    infantry.set(KindOfMaskType::bitOf("INFANTRY"));
    // Empty masks let everything through. East and west are both 10 away, so the tie goes to the
    // one found first.
    EXPECT_EQ(human().findClosestObjectMatching(probe, KindOfMaskType(), KindOfMaskType()), west);
    // The second mask names the kinds to leave out. Without infantry only the tank is left,
    // although at 30 it is the farthest.
    EXPECT_EQ(human().findClosestObjectMatching(probe, KindOfMaskType(), infantry), tank);
    EXPECT_EQ(human().findClosestObjectMatching(nullptr, KindOfMaskType(), KindOfMaskType()), nullptr);
    EXPECT_EQ(human().findAnyObjectOfType(harness.thing("Tank")), tank);
    // The tank is the only one of its type, so once it counts as being built the search has
    // nothing left and returns null.
    tank->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    EXPECT_EQ(human().findAnyObjectOfType(harness.thing("Tank")), nullptr);

    // Turned before the entry is made, because the entry copies the angle and the position that
    // the object has at that moment.
    tank->setFacingAngle(0.5f);
    human().addBuildListEntryForObject(*tank);
    // Added last but found first, since new entries go to the head of the list.
    human().addToPriorityBuildList(AsciiString("Wall"), {5.0f, 6.0f, 0.0f}, 1.5f);
    const BuildListInfo* first = human().getBuildList();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->templateName, "Wall");
    EXPECT_TRUE(first->priorityBuild);
    // The two ways to add an entry differ: a priority entry is still to be built and has one
    // rebuild, while the entry for a standing object carries that object's id and has none.
    EXPECT_EQ(first->numRebuilds, 1u);
    EXPECT_EQ(first->location.y, 6.0f);
    const BuildListInfo* second = first->getNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->templateName, "Tank");
    EXPECT_EQ(second->objectID, tank->getID());
    EXPECT_EQ(second->numRebuilds, 0u);
    EXPECT_FALSE(second->priorityBuild);
    EXPECT_EQ(second->location.x, 30.0f);
    EXPECT_EQ(second->angle, 0.5f);
}

// A supply truck's interface that notes the requests to start a supply run again.
class RouteRecorder : public SupplyTruckAIInterface {
public:
    // Both answers are the same for each truck in the test, so only the idle flag of its AI can
    // make the difference.
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return false; }
    // Keeps the value as well as the call, so a request to stop would be noticed too.
    void setWantsSupplyRun(bool wants) override { requests.push_back(wants); }
    std::vector<bool> requests;
};

// Idling holds every unit where it stands (structures aside); ending it sends only the idle supply
// trucks back to their route and orders nobody.
TEST_F(PlayerOrdersTest, IdlingHoldsUnitsAndEndingItSendsIdleTrucksBack)
{
    // A structure that does have an AI: it gets no order because it is a structure, and not
    // because there is nobody to take one.
    harness.load("Object Depot\n  KindOf = STRUCTURE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
    Object* soldier = harness.create("Soldier", home);
    soldier->setPosition({120.0f, 80.0f, 0.0f});
    Object* depot = harness.create("Depot", home);
    RouteRecorder idleRoute;
    RouteRecorder busyRoute;
    Object* idleTruck = harness.create("Soldier", home);
    ai(idleTruck).supplyTruck = &idleRoute;
    Object* busyTruck = harness.create("Soldier", home);
    ai(busyTruck).supplyTruck = &busyRoute;
    // Only this truck is made busy; the other one keeps the idle state it was created with.
    ai(busyTruck).idle = false;

    // Holding is done with a move order to the place where the unit already stands, so the target
    // must be the soldier's own 120, 80.
    human().idleAllUnits(true);
    ASSERT_EQ(ai(soldier).commands.size(), 1u);
    EXPECT_EQ(ai(soldier).commands[0].command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(ai(soldier).commands[0].source, CMD_FROM_SCRIPT);
    EXPECT_EQ(ai(soldier).commands[0].position.x, 120.0f);
    EXPECT_EQ(ai(soldier).commands[0].position.y, 80.0f);
    EXPECT_TRUE(ai(depot).commands.empty());
    EXPECT_TRUE(idleRoute.requests.empty());

    human().idleAllUnits(false);
    // One request with true for the idle truck and none for the busy one, which is still at work.
    EXPECT_EQ(idleRoute.requests, std::vector<bool>{true});
    EXPECT_TRUE(busyRoute.requests.empty());
    // Still the one command from before: the end of idling sends the soldier nothing.
    EXPECT_EQ(ai(soldier).commands.size(), 1u);
}

// A container that notes, each time it lets everyone out, whether its owner was defeated by then.
class EvacuationRecorder : public TestContain {
    MODULE_GLUE(EvacuationRecorder, ModuleData)
public:
    EvacuationRecorder(Thing* thing, const ModuleData* data) : TestContain(thing, data) {}
    // Records the state of the owner at the moment of the call, which is all the test needs to see
    // the order of events. Without an owner it notes false. The list is emptied here, but the
    // passengers keep their own link to the container.
    void removeAllContained(bool) override
    {
        const auto* owner = dynamic_cast<const GamePlayer*>(getObject()->getControllingPlayer());
        ownerDefeated.push_back(owner != nullptr && owner->isPlayerDead());
        contained.clear();
    }
    std::vector<bool> ownerDefeated;
};

// A defeat lets the occupants of the player's containers out before the player counts as defeated,
// then kills its teams.
TEST_F(PlayerOrdersTest, ADefeatEmptiesEveryTeamsContainersBeforeTheTeamsDie)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("EvacuationRecorder"))
        theMemoryPoolRegistry().addPoolSizeRow("EvacuationRecorder", 16, 16);
    // Registered before the load below, which names the kind in Carrier's Behavior line.
    harness.modules.registerModuleKind(&EvacuationRecorder::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "EvacuationRecorder", MODULE_IFACE_CONTAIN);
    harness.load("Object Carrier\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = EvacuationRecorder ModuleTag_Contain\n  End\nEnd\n");
    ASSERT_NE(computer().getComputerOpponent(), nullptr);
    Object* carrier = harness.create("Carrier", defaultTeam(computer()));
    Object* passenger = harness.create("Soldier", defaultTeam(computer()));
    auto& contain = dynamic_cast<EvacuationRecorder&>(*carrier->getContain());
    // The passenger is put in by hand, so both directions have to be set: the container's list and
    // the passenger's own link.
    contain.contained.push_back(passenger);
    passenger->friend_setContainedBy(carrier);
    harness.logic.setGameMode(GAME_LAN);
    computer().markDefeated();
    // The container may be emptied more than once in the course of a defeat. Only the first time
    // matters, and then the owner must not count as defeated yet.
    ASSERT_FALSE(contain.ownerDefeated.empty());
    EXPECT_FALSE(contain.ownerDefeated.front());
    EXPECT_TRUE(computer().isPlayerDead());
    // The harness gives the carrier a recording body for its ActiveBody, and the damage with the
    // kill flag shows that the team was killed and did not merely change its state.
    const auto& damage = dynamic_cast<RecordingBody*>(carrier->getBodyModule())->damageTaken;
    EXPECT_TRUE(std::any_of(damage.begin(), damage.end(), [](const DamageInfo& taken) { return taken.in.kill; }));
    // The recorder's removeAllContained() leaves this link alone, so it is undone here before the
    // world is taken down.
    passenger->friend_setContainedBy(nullptr);
}

// What a player hands on to its computer opponent: a human has none and answers every default; a
// computer's opponent keeps the delay and the skill set, and takes no repair request for an object
// that does not exist.
TEST_F(PlayerOrdersTest, AHumanAnswersTheOpponentsDefaultsAndAComputerHandsOn)
{
    // Both players take the same calls. The trace adds the player's name to a failure, which would
    // otherwise not tell the two apart.
    for (GamePlayer* player : {&human(), &computer()}) {
        SCOPED_TRACE(player->getPlayerName().str());
        Coord3D position{1.0f, 2.0f, 3.0f};
        if (player == &human()) {
            EXPECT_FALSE(player->computeSuperweaponTarget(nullptr, &position, 1, 50.0f));
        }
        EXPECT_FALSE(player->checkBridges(nullptr, nullptr));
        EXPECT_FALSE(player->getAIBaseCenter(&position));
        EXPECT_FALSE(player->calcClosestConstructionZoneLocation(nullptr, &position));
        // A query that answers false must leave the position it was given as it was.
        EXPECT_EQ(position.x, 1.0f);
        EXPECT_EQ(position.z, 3.0f);
        EXPECT_EQ(player->getAIEnemy(), nullptr);
        EXPECT_EQ(player->getCurrentAIEnemy(), nullptr);
        EXPECT_FALSE(player->isSupplySourceAttacked());
        EXPECT_TRUE(player->isSupplySourceSafe(500));
        // Orders to an opponent that builds nothing yet leave the player as it was.
        player->buildSpecificAITeam(nullptr);
        // Null teams and zones, a name with no matching order and a player without an opponent
        // must all pass through these calls without a crash.
        player->recruitSpecificAITeam(nullptr, 100.0f);
        player->buildAIBaseDefense(true);
        player->buildAIBaseDefenseStructure(AsciiString("Wall"), false);
        player->buildSpecificAIBuilding(AsciiString("Wall"));
        player->buildBySupplies(100, AsciiString("Wall"));
        player->buildSpecificBuildingNearestTeam(AsciiString("Wall"), home);
        player->buildUpgrade(AsciiString("Upgrade_Armor"));
        player->guardSupplyCenter(home, 100);
        player->newMap();
        // None of these ids belongs to an object, and 7 comes twice; the opponent's repair count
        // is still 0 at the end.
        for (ObjectID id : {ObjectID(7), ObjectID(8), ObjectID(7), ObjectID(9)})
            player->repairStructure(id);
        // The human has no opponent to keep these two values, so for it the calls do nothing; the
        // computer's are read back below.
        player->setTeamDelay(9);
        player->selectSkillset(2);
    }
    EXPECT_EQ(human().getComputerOpponent(), nullptr);
    const AIPlayer* opponent = computer().getComputerOpponent();
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->getTeamDelay(), 9);
    EXPECT_EQ(opponent->getSkillsetSelector(), 2);
    EXPECT_EQ(opponent->getStructuresToRepairCount(), 0);
}

// Adds nothing to the fixture; it only gives the squad tests a suite name of their own.
class HotkeySquadTest : public PlayerOrdersTest {};

TEST_F(HotkeySquadTest, SquadsHoldAnObjectOnceAndOnlyLiveObjects)
{
    Object* a = harness.create("Soldier", home);
    Object* b = harness.create("Soldier", home);
    // Squads are numbered 0 to 9. A number on either side of that gives null, and creating squad
    // 10 below is ignored.
    EXPECT_EQ(human().getHotkeySquad(10), nullptr);
    EXPECT_EQ(human().getHotkeySquad(-1), nullptr);
    human().createHotkeySquad(10, {a->getID()}); // nothing
    // The id 9999 belongs to no object and is dropped, so the squad starts with a and b.
    human().createHotkeySquad(3, {a->getID(), b->getID(), static_cast<ObjectID>(9999)});
    // Putting a into squad 5 takes it out of squad 3, which is left with b alone.
    human().createHotkeySquad(5, {a->getID()});
    EXPECT_EQ(human().getSquadNumberForObject(*a), 5);
    EXPECT_EQ(human().getHotkeySquad(3)->getMemberIds(), (std::vector<ObjectID>{b->getID()}));

    // A squad whose members all died empties the selection and counts no use.
    human().setCurrentSelection(std::vector<ObjectID>{b->getID()});
    harness.logic.destroyObject(a);
    // Destroying only puts the object on a list; after this step its id no longer finds it, and
    // the squad and the selection depend on that.
    harness.logic.processDestroyList();
    human().selectHotkeySquad(5);
    EXPECT_TRUE(human().getCurrentSelection().empty());
    EXPECT_EQ(human().getControlGroupUses(), 0);
    human().selectHotkeySquad(3);
    EXPECT_EQ(human().getCurrentSelection(), (std::vector<ObjectID>{b->getID()}));
    // Still one use in all: choosing the empty squad 5 before did not count.
    EXPECT_EQ(human().getControlGroupUses(), 1);
}

TEST_F(HotkeySquadTest, TheSelectionAsAGroupForgetsTheDead)
{
    Object* a = harness.create("Soldier", home);
    Object* b = harness.create("Soldier", home);
    human().setCurrentSelection(std::vector<ObjectID>{a->getID(), b->getID()});
    harness.logic.destroyObject(a);
    harness.logic.processDestroyList();
    // Without a group the call still drops the dead from the selection, which is the only effect
    // checked here.
    human().getCurrentSelectionAsAIGroup(nullptr);
    EXPECT_EQ(human().getCurrentSelection(), (std::vector<ObjectID>{b->getID()}));

    // Only the selectable members join the group; the others stay selected.
    Object* held = harness.create("Soldier", home);
    held->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE));
    human().setCurrentSelection(std::vector<ObjectID>{b->getID(), held->getID()});
    // The group belongs to the harness's AI, so the test does not delete it.
    AIGroup& group = *harness.ai.createGroup();
    human().getCurrentSelectionAsAIGroup(&group);
    EXPECT_EQ(group.getMembers(), (std::vector<Object*>{b}));
    EXPECT_EQ(human().getCurrentSelection(), (std::vector<ObjectID>{b->getID(), held->getID()}));
}

TEST_F(HotkeySquadTest, TheDispatchersHotkeyMessagesReachTheSquads)
{
    Object* a = harness.create("Soldier", home);
    Object* b = harness.create("Soldier", home);
    // Goes in through the logic's dispatcher, as the player's messages do. The player index
    // decides whose squads change, and the ids are the message's arguments, in order.
    const auto send = [&](int32_t type, std::vector<ObjectID> ids) {
        GameMessage message(type, human().getPlayerIndex());
        for (ObjectID id : ids)
            message.pushObjectId(id);
        harness.logic.logicMessageDispatcher(&message, nullptr);
    };
    send(MSG_CREATE_TEAM2, {a->getID(), b->getID()});
    EXPECT_EQ(human().getHotkeySquad(2)->getMemberIds().size(), 2u);
    // Squad 2 had both units; b now moves to squad 4, so selecting squad 2 below gives a alone.
    send(MSG_CREATE_TEAM4, {b->getID()});
    EXPECT_EQ(human().getSquadNumberForObject(*b), 4);
    send(MSG_SELECT_TEAM2, {});
    EXPECT_EQ(human().getCurrentSelection(), (std::vector<ObjectID>{a->getID()}));
    // Adds squad 4 to the selection where a select message would replace it: a stays and b comes
    // after it.
    send(MSG_ADD_TEAM4, {});
    EXPECT_EQ(human().getCurrentSelection(), (std::vector<ObjectID>{a->getID(), b->getID()}));
    // Only the select message counts as a use; creating squads and adding one to the selection do
    // not.
    EXPECT_EQ(human().getControlGroupUses(), 1);
}

} // namespace
