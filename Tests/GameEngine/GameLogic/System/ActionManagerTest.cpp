// The action checks: shroud and the command source, capture by relationship, entering transports
// and airfields, special powers at locations and without a target.
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace Tests;

// A transport whose admission answers from `full` (with the capacity check only).
class TestTransport : public BehaviorModule, public ContainModuleInterface, public ContainAdmissionInterface {
    // The glue names plain ModuleData as the data type, so the data creator given when this class
    // is registered has to be the one for ModuleData as well.
    MODULE_GLUE(TestTransport, ModuleData)
public:
    TestTransport(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Hands out the module itself as the container, which is why a test can cast
    // truck->getContain() back to TestTransport and reach `full`.
    ContainModuleInterface* getContain() override { return this; }
    uint32_t getContainCount() const override { return 0; }
    bool isGarrisonable() const override { return false; }
    bool isEnclosingContainerFor(const Object*) const override { return true; }
    bool isKickOutOnCapture() const override { return false; }
    bool isSpecialOverlordStyleContainer() const override { return false; }
    ExitInterface* getContainExitInterface() override { return nullptr; }
    void containReactToTransformChange() override {}
    const std::list<Object*>* getContainedItemsList() const override { return nullptr; }
    void removeFromContain(Object*, bool) override {}
    void removeAllContained(bool) override {}
    bool isWeaponBonusPassedToPassengers() const override { return false; }
    bool isPassengerAllowedToFire(ObjectID) const override { return false; }
    bool isImmuneToClearBuildingAttacks() const override { return false; }
    const Player* getApparentControllingPlayer(const Player*) const override { return nullptr; }
    bool getFiringPositionForTarget(const Coord3D&, Coord3D&) const override { return false; }
    // Refuses in one case of four: the caller asks for the capacity check and `full` is set. With
    // `full` true, checkCapacity true gives false and checkCapacity false gives true. The object
    // itself is not looked at, so other refusals in canEnterObject come from the action manager.
    bool isValidContainerFor(const Object*, bool checkCapacity) const override { return !(checkCapacity && full); }
    void addToContain(Object*) override {}
    // Starts full, so a newly created truck turns passengers away until a test clears the flag.
    bool full = true;
};

// A supply warehouse's dock ("SupplyWarehouseDockUpdate") holding `boxes`.
class SupplyWarehouseDockUpdate : public BehaviorModule,
                                  public DockUpdateInterface,
                                  public SupplyWarehouseDockInterface {
    MODULE_GLUE(SupplyWarehouseDockUpdate, ModuleData)
public:
    SupplyWarehouseDockUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Makes the module reachable as the object's dock. The docking test gets it through
    // findDockUpdate and casts it back to this class to fill the warehouse.
    DockUpdateInterface* getDockUpdate() override { return this; }
    int32_t getBoxesStored() const override { return boxes; }
    // A new warehouse is empty, which is the refusing state; a test has to store boxes before
    // docking can succeed.
    int32_t boxes = 0;
};

// A supply truck's AI: available and gathering.
class SupplyTruckAI : public BehaviorModule, public AIUpdateInterface, public SupplyTruckAIInterface {
    MODULE_GLUE(SupplyTruckAI, ModuleData)
public:
    SupplyTruckAI(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    AIUpdateInterface* getAIUpdate() override { return this; }
    // The supply side is reached in two steps, from the object to its AI and from there to this
    // interface. A vehicle whose AI returned null here could not be told to be a supply truck.
    const SupplyTruckAIInterface* getSupplyTruckInterface() const override { return this; }
    // Both supply answers are fixed at true, so that the outcome of a docking check depends on the
    // warehouse and the relationship and not on the state of the truck.
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return true; }
    void retargetReplacedObject(ObjectID, ObjectID) override {}
    void onObjectBeingDestroyed() override {}
    void destroyPath() override {}
    void setAttitude(int32_t) override {}
    void setRecruitable(bool) override {}
    void aiIdle(CommandSourceType) override {}
    ObjectID getIgnoredObstacleID() const override { return INVALID_ID; }
    bool landsAtDestination() const override { return false; }
};

// A special ability placing charges: its power comes from the data, the limit and the charges on
// each target from public fields.
class TestChargeUpdate : public BehaviorModule, public SpecialPowerUpdateInterface {
    // The data type is TestSpecialPowerData because getSpecialPowerTemplate reads `power` from it.
    // It has to match the data creator registered for this class.
    MODULE_GLUE(TestChargeUpdate, TestSpecialPowerData)
public:
    TestChargeUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    SpecialPowerUpdateInterface* getSpecialPowerUpdate() override { return this; }
    bool isSpecialAbility() const override { return true; }
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    // The power belongs to the module's data and not to the class, so one object can carry several
    // of these modules, as the Saboteur does for Remote and Timed, and each answers for its own
    // power.
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().power; }
    // Returns the plain field and not charges.size(). The two are independent, so a test can reach
    // the limit without placing charges, or place a charge without moving towards the limit.
    uint32_t getSpecialObjectCount() const override { return count; }
    uint32_t getSpecialObjectMax() const override { return max; }
    Object* findSpecialObjectOnTarget(const Object* target) const override
    {
        // Uses find because operator[] would insert an empty entry for an unknown target and could
        // not be called from a const method. A target without a charge gives null.
        const auto found = charges.find(target);
        return found != charges.end() ? found->second : nullptr;
    }
    uint32_t count = 0;
    // With a limit of 2, a count of 1 still leaves room for one more charge, and a count of 2
    // leaves none.
    uint32_t max = 2;
    // Both pointers are borrowed from the objects the test created; the map owns nothing. The key
    // is the object's address, so two huts are two separate targets.
    std::map<const Object*, Object*> charges; // target -> the charge stuck on it
};

// The definitions differ in just the points the tests need. The Saboteur has power modules for
// Remote, Timed and Napalm but update modules for the first two alone, while the Helix has both
// kinds for Napalm. Hut and Bank are both structures, and Bank adds CAPTURABLE. Jet has no
// modules, so it serves as the object without a capture power.
const char* const actionTypes =
    "SpecialPower Capture\n  Enum = SPECIAL_INFANTRY_CAPTURE_BUILDING\nEnd\n"
    "SpecialPower Paradrop\n  Enum = SPECIAL_PARADROP_AMERICA\nEnd\n"
    "SpecialPower Satellite\n  Enum = SPECIAL_SPY_SATELLITE\nEnd\n"
    "SpecialPower Daisy\n  Enum = SPECIAL_DAISY_CUTTER\nEnd\n"
    "SpecialPower Intelligence\n  Enum = SPECIAL_CIA_INTELLIGENCE\nEnd\n"
    "SpecialPower Remote\n  Enum = SPECIAL_REMOTE_CHARGES\nEnd\n"
    "SpecialPower Timed\n  Enum = SPECIAL_TIMED_CHARGES\nEnd\n"
    "SpecialPower Napalm\n  Enum = SPECIAL_HELIX_NAPALM_BOMB\nEnd\n"
    "Object Saboteur\n"
    "  KindOf = INFANTRY\n"
    "  Behavior = TestSpecialPower ModuleTag_RemotePower\n    SpecialPowerTemplate = Remote\n  End\n"
    "  Behavior = TestChargeUpdate ModuleTag_RemoteUpdate\n    SpecialPowerTemplate = Remote\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_TimedPower\n    SpecialPowerTemplate = Timed\n  End\n"
    "  Behavior = TestChargeUpdate ModuleTag_TimedUpdate\n    SpecialPowerTemplate = Timed\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_NapalmPower\n    SpecialPowerTemplate = Napalm\n  End\n"
    "End\n"
    "Object Helix\n"
    "  KindOf = VEHICLE AIRCRAFT\n"
    "  Behavior = TestSpecialPower ModuleTag_NapalmPower\n    SpecialPowerTemplate = Napalm\n  End\n"
    "  Behavior = TestChargeUpdate ModuleTag_NapalmUpdate\n    SpecialPowerTemplate = Napalm\n  End\n"
    "End\n"
    "Object Ranger\n"
    "  KindOf = INFANTRY SELECTABLE\n"
    "  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Capture\n    SpecialPowerTemplate = Capture\n  End\n"
    "End\n"
    "Object Command\n"
    "  KindOf = STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Paradrop\n    SpecialPowerTemplate = Paradrop\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Satellite\n    SpecialPowerTemplate = Satellite\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Daisy\n    SpecialPowerTemplate = Daisy\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Intelligence\n    SpecialPowerTemplate = Intelligence\n  End\n"
    "End\n"
    "Object Hut\n  KindOf = STRUCTURE\nEnd\n"
    "Object Bank\n  KindOf = STRUCTURE CAPTURABLE\nEnd\n"
    "Object Truck\n"
    "  KindOf = VEHICLE\n"
    "  Behavior = TestTransport ModuleTag_Contain\n  End\n"
    "End\n"
    "Object Jet\n  KindOf = AIRCRAFT VEHICLE\nEnd\n"
    "Object Airfield\n  KindOf = STRUCTURE FS_AIRFIELD\nEnd\n"
    "Object Warehouse\n  KindOf = STRUCTURE\n  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n  End\nEnd\n"
    "Object Hauler\n  KindOf = VEHICLE\n  Behavior = SupplyTruckAI ModuleTag_AI\n  End\nEnd\n";

// Builds a small world for each test: the stub modules are registered, the object types loaded,
// and players 0 and 1 made enemies of each other. Player 2 gets no relationship here, so a test
// that cares about it sets its own.
class ActionManagerTest : public ::testing::Test {
protected:
    ActionManagerTest()
    {
        // The fixture is constructed again for each test while the registry is reached through a
        // global function, so a row may still be there from an earlier test. The check keeps a
        // pool from being added twice.
        for (const char* pool : {"TestTransport", "SupplyWarehouseDockUpdate", "SupplyTruckAI", "TestChargeUpdate"})
            if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
                theMemoryPoolRegistry().addPoolSizeRow(pool, 16, 16);
        // The name given here is what the Behavior lines in actionTypes refer to, so registration
        // has to come before the text is loaded.
        harness.modules.registerModuleKind(&TestTransport::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "TestTransport", MODULE_IFACE_CONTAIN);
        harness.modules.registerModuleKind(&SupplyWarehouseDockUpdate::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "SupplyWarehouseDockUpdate", 0);
        harness.modules.registerModuleKind(&SupplyTruckAI::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "SupplyTruckAI", 0);
        // This is the one stub registered with TestSpecialPowerData. With the plain ModuleData
        // creator, getData().power would read a field that the data object does not have.
        harness.modules.registerModuleKind(&TestChargeUpdate::createInstance, &createModuleDataOf<TestSpecialPowerData>,
                                           MODULE_KIND_BEHAVIOR, "TestChargeUpdate", MODULE_IFACE_UPDATE);
        harness.load(actionTypes);
        // Relationships are stored per direction, so hostility between the two players takes two
        // calls.
        players.setRelation(0, 1, ENEMIES);
        players.setRelation(1, 0, ENEMIES);
    }
    Team* teamOf(int32_t player) { return players.player(player).getDefaultTeam(); }
    // Looks the power up by the name used in actionTypes, such as "Paradrop", so a test can pass
    // the same template that the modules' data refer to.
    const SpecialPowerTemplate* power(const char* name) { return powers.findTemplate(AsciiString(name)); }

    // Members are built in the order of their declaration and destroyed in reverse, so the power
    // store exists before the harness and outlives it.
    SpecialPowerStore powers;
    LogicTestHarness harness;
    // A reference into the harness, which therefore has to be declared above it. Changes made
    // through it are seen by the harness at once.
    FakePlayerList& players = harness.players;
    ActionManager actions;
};

// Hut and ranger are enemies through the fixture, so the relationship allows both actions
// throughout and the shroud status, the command source and the player type are what change the
// answers.
TEST_F(ActionManagerTest, ShroudRefusesOnlyAHumanPlayersOwnOrders)
{
    Object* ranger = harness.create("Ranger", teamOf(0));
    Object* hut = harness.create("Hut", teamOf(1));
    // The index is the player who looks, here 0, the ranger's owner. The status is kept per
    // viewer, so this hides the hut from player 0 and says nothing about the others.
    harness.partition.records.at(hut)->shroudedStatus[0] = 4;

    EXPECT_FALSE(actions.canActOnVisibleEnemy(ranger, hut, CMD_FROM_PLAYER));
    EXPECT_TRUE(actions.canActOnVisibleEnemy(ranger, hut, CMD_FROM_SCRIPT));
    EXPECT_FALSE(actions.canCaptureBuilding(ranger, hut, CMD_FROM_PLAYER));
    EXPECT_TRUE(actions.canCaptureBuilding(ranger, hut, CMD_FROM_SCRIPT));
    // Fogged (3) counts as hidden too; visible (2) does not.
    harness.partition.records.at(hut)->shroudedStatus[0] = 3;
    EXPECT_FALSE(actions.canActOnVisibleEnemy(ranger, hut, CMD_FROM_PLAYER));
    harness.partition.records.at(hut)->shroudedStatus[0] = 2;
    EXPECT_TRUE(actions.canActOnVisibleEnemy(ranger, hut, CMD_FROM_PLAYER));

    harness.partition.records.at(hut)->shroudedStatus[0] = 4;
    // The status is back at 4, which refused the same order a moment ago. Making the owner a
    // computer player lets it through even with CMD_FROM_PLAYER, so the source alone does not
    // decide: the player must be human too.
    players.player(0).type = PLAYER_COMPUTER;
    EXPECT_TRUE(actions.canActOnVisibleEnemy(ranger, hut, CMD_FROM_PLAYER));
    EXPECT_TRUE(actions.canCaptureBuilding(ranger, hut, CMD_FROM_AI));
}

// Runs a table of target types and relationships through the capture check. An enemy structure
// needs no CAPTURABLE, a neutral one does, and an ally's is refused in spite of it.
TEST_F(ActionManagerTest, CaptureFollowsTheRelationshipAndTheTargetsKind)
{
    Object* ranger = harness.create("Ranger", teamOf(0));
    struct Case {
        const char* name;
        const char* type;
        Relationship relation;
        bool allowed;
    };
    const Case cases[] = {
        {"enemy structure", "Hut", ENEMIES, true},     {"neutral without CAPTURABLE", "Hut", NEUTRAL, false},
        {"neutral CAPTURABLE", "Bank", NEUTRAL, true}, {"allied CAPTURABLE", "Bank", ALLIES, false},
        {"not a structure", "Jet", ENEMIES, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Has to be set before the checks of this round, because all targets belong to player 2
        // and the previous row's relationship would still apply.
        players.setRelation(0, 2, test.relation);
        Object* target = harness.create(test.type, teamOf(2));
        EXPECT_EQ(actions.canCaptureBuilding(ranger, target, CMD_FROM_PLAYER), test.allowed);
        // Asks the same question through the general entry point, so that a change to its dispatch
        // on the action type cannot drift away from canCaptureBuilding unnoticed.
        EXPECT_EQ(actions.isActionAllowed(ACTIONTYPE_CAPTURE_BUILDING, ranger, target, CMD_FROM_PLAYER), test.allowed);
    }
    // Without the capture power nobody captures.
    Object* hut = harness.create("Hut", teamOf(1));
    // The hut is an enemy structure, which the first row of the table accepts for a ranger.
    // Swapping the ranger for a jet is the one difference, so the refusal comes from the capturer.
    EXPECT_FALSE(actions.canCaptureBuilding(harness.create("Jet", teamOf(0)), hut, CMD_FROM_PLAYER));
    // A missing capturer has to give a plain refusal and not a crash.
    EXPECT_FALSE(actions.canCaptureBuilding(nullptr, hut, CMD_FROM_PLAYER));
}

// Keeps the two reasons for refusal apart: the transport has no room, or the action manager itself
// rejects the pair.
TEST_F(ActionManagerTest, AFullTransportRefusesOnlyTheCapacityCheckAndGroundedAircraftStayOut)
{
    Object* ranger = harness.create("Ranger", teamOf(0));
    Object* truck = harness.create("Truck", teamOf(0));
    EXPECT_FALSE(actions.canEnterObject(ranger, truck, CMD_FROM_PLAYER, ENTER_NORMAL));
    EXPECT_TRUE(actions.canEnterObject(ranger, truck, CMD_FROM_PLAYER, ENTER_WITHOUT_CAPACITY_CHECK));
    dynamic_cast<TestTransport*>(truck->getContain())->full = false;
    EXPECT_TRUE(actions.canEnterObject(ranger, truck, CMD_FROM_PLAYER, ENTER_NORMAL));
    // By now the truck has room and its stub accepts any object, so the refusal can come only from
    // the rule that an object may not enter itself.
    EXPECT_FALSE(actions.canEnterObject(truck, truck, CMD_FROM_PLAYER, ENTER_NORMAL));

    // The jet has just been created and is never moved or lifted, so it stands on the ground while
    // it asks to enter an airfield of its own side.
    Object* jet = harness.create("Jet", teamOf(0));
    Object* airfield = harness.create("Airfield", teamOf(0));
    EXPECT_FALSE(actions.canEnterObject(jet, airfield, CMD_FROM_PLAYER, ENTER_NORMAL));
}

TEST_F(ActionManagerTest, SpecialPowersAtLocationsAndWithoutTargets)
{
    Object* command = harness.create("Command", teamOf(0));
    // Gives the map a border to test against: (100, 100) lies well inside the 640 by 640 area,
    // while a point with x = 0 lies right on its western side.
    harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {640.0f, 640.0f, 100.0f}};
    const Coord3D land{100.0f, 100.0f, 0.0f};
    EXPECT_TRUE(
        actions.canDoSpecialPowerAtLocation(command, &land, CMD_FROM_PLAYER, power("Paradrop"), nullptr, 0, true));
    // The ground point has z = 0, so a water level of 5 puts it under water. The same call that
    // succeeded before must now fail for the paradrop.
    harness.terrain.waterLevel = 5.0f;
    EXPECT_FALSE(
        actions.canDoSpecialPowerAtLocation(command, &land, CMD_FROM_PLAYER, power("Paradrop"), nullptr, 0, true));

    // The water level is still 5 from the step above. The satellite is refused here because of the
    // map's edge, yet accepted at the flooded inland point, which shows that water does not stop
    // this power.
    const Coord3D edge{0.0f, 300.0f, 0.0f};
    EXPECT_FALSE(
        actions.canDoSpecialPowerAtLocation(command, &edge, CMD_FROM_PLAYER, power("Satellite"), nullptr, 0, true));
    EXPECT_TRUE(
        actions.canDoSpecialPowerAtLocation(command, &land, CMD_FROM_PLAYER, power("Satellite"), nullptr, 0, true));

    // The Command object has modules for both powers, so a missing module does not explain the
    // difference: Daisy is refused because it is asked for without a target, and Intelligence does
    // not need one.
    EXPECT_FALSE(actions.canDoSpecialPower(command, power("Daisy"), CMD_FROM_PLAYER, 0, true));
    EXPECT_TRUE(actions.canDoSpecialPower(command, power("Intelligence"), CMD_FROM_PLAYER, 0, true));
    // A power the object has no module for.
    EXPECT_FALSE(
        actions.canDoSpecialPower(harness.create("Hut", teamOf(0)), power("Intelligence"), CMD_FROM_PLAYER, 0, true));
}

// Checks how a button turns its options into the right question for the action manager: at a
// position, at an object, or without a target. The two huts stand at an allowed and a refused
// point, so the answers show which position was judged.
TEST_F(ActionManagerTest, ACommandButtonAsksForThePowerWhereItsOptionsPointIt)
{
    Object* command = harness.create("Command", teamOf(0));
    harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {640.0f, 640.0f, 100.0f}};
    const Coord3D land{100.0f, 100.0f, 0.0f};
    Object* inland = harness.create("Hut", teamOf(1));
    inland->setPosition(land);
    Object* onEdge = harness.create("Hut", teamOf(1));
    onEdge->setPosition({0.0f, 300.0f, 0.0f});

    CommandButton scan(AsciiString("Scan"));
    // The definition is filled in by hand, so the test needs no button text and can change the
    // options between two checks.
    scan.definition().specialPower = power("Satellite");
    scan.definition().options = NEED_TARGET_POS;
    EXPECT_TRUE(scan.isValidToUseOn(command, nullptr, &land, CMD_FROM_PLAYER));
    EXPECT_FALSE(scan.isValidToUseOn(command, nullptr, nullptr, CMD_FROM_PLAYER)) << "neither a position nor a target";
    // Without a position the target's own position is judged.
    EXPECT_TRUE(scan.isValidToUseOn(command, inland, nullptr, CMD_FROM_PLAYER));
    EXPECT_FALSE(scan.isValidToUseOn(command, onEdge, nullptr, CMD_FROM_PLAYER));
    // The target is the one just accepted for the command centre object, so the missing source is
    // the sole cause of the refusal.
    EXPECT_FALSE(scan.isValidToUseOn(nullptr, inland, nullptr, CMD_FROM_PLAYER));

    CommandButton intelligence(AsciiString("Intelligence"));
    intelligence.definition().specialPower = power("Intelligence");
    EXPECT_TRUE(intelligence.isValidToUseOn(command, nullptr, nullptr, CMD_FROM_PLAYER));
    // The same button worked without any target while it had no options. With this option a
    // position is no substitute for an object.
    intelligence.definition().options = NEED_TARGET_ENEMY_OBJECT;
    EXPECT_FALSE(intelligence.isValidToUseOn(command, nullptr, &land, CMD_FROM_PLAYER)) << "an object is needed";
}

// The truck's answers are constant, so the result changes with the boxes in the warehouse and with
// the relationship. The order matters: the boxes stay in place when the relationship is changed,
// so the last warehouse refusal is not caused by an empty dock.
TEST_F(ActionManagerTest, ASupplyTruckDocksOnlyAtAWarehouseThatStillHoldsBoxes)
{
    Object* hauler = harness.create("Hauler", teamOf(0));
    Object* warehouse = harness.create("Warehouse", teamOf(2));
    auto* dock = dynamic_cast<SupplyWarehouseDockUpdate*>(warehouse->findDockUpdate());
    // An ASSERT ends the test here if the dock was not found, because the pointer is dereferenced
    // below.
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(actions.canDockAt(hauler, warehouse, CMD_FROM_PLAYER));
    EXPECT_FALSE(actions.canExchangeSuppliesAt(hauler, warehouse));
    dock->boxes = 3;
    EXPECT_TRUE(actions.canDockAt(hauler, warehouse, CMD_FROM_PLAYER));
    // A hostile warehouse is refused.
    players.setRelation(2, 0, ENEMIES);
    EXPECT_FALSE(actions.canDockAt(hauler, warehouse, CMD_FROM_PLAYER));
    // Something without a dock is never docked at.
    EXPECT_FALSE(actions.canDockAt(hauler, harness.create("Hut", teamOf(0)), CMD_FROM_PLAYER));
}

// Covers two separate rules: a module may not exceed its maximum, and a target carries one charge
// whichever of the two kinds it is. Charges and counts are set by hand to test one rule at a time.
TEST_F(ActionManagerTest, ChargesStopAtTheLimitAndNeverDoubleUpOnATarget)
{
    Object* saboteur = harness.create("Saboteur", teamOf(0));
    Object* bunker = harness.create("Hut", teamOf(1));
    Object* other = harness.create("Bank", teamOf(1));
    auto* remote =
        dynamic_cast<TestChargeUpdate*>(saboteur->findSpecialPowerUpdate(power("Remote")->getSpecialPowerType()));
    auto* timed =
        dynamic_cast<TestChargeUpdate*>(saboteur->findSpecialPowerUpdate(power("Timed")->getSpecialPowerType()));
    // The lookup has to tell two modules of the same class apart by their power. If both names led
    // to one module, the checks below on separate counts would prove nothing.
    ASSERT_TRUE(remote != nullptr && timed != nullptr && remote != timed);
    const auto can = [&](const char* kind, const Object* target) {
        return actions.canDoSpecialPowerAtObject(saboteur, target, CMD_FROM_PLAYER, power(kind), 0, true);
    };
    EXPECT_TRUE(can("Remote", bunker));
    EXPECT_TRUE(can("Timed", bunker));
    // The helix bomb has no placing module: nothing to count its bombs with, so it is refused.
    EXPECT_FALSE(can("Napalm", bunker));

    // A remote charge on the bunker: no second remote charge there, nor a timed one; another target
    // still takes both.
    Object* charge = harness.create("Hut", teamOf(0));
    // The charge and the count are set together because the stub does not derive one from the
    // other. A count of 1 stays below the limit of 2, so the bunker is refused for its charge and
    // not for the limit.
    remote->charges[bunker] = charge;
    remote->count = 1;
    EXPECT_FALSE(can("Remote", bunker));
    EXPECT_FALSE(can("Timed", bunker));
    EXPECT_TRUE(can("Remote", other));
    EXPECT_TRUE(can("Timed", other));
    // And the other way round.
    remote->charges.clear();
    // The remote count is still 1, below its limit, and its map is empty, so the refusal of Remote
    // must come from looking at the timed module's charges.
    timed->charges[bunker] = charge;
    EXPECT_FALSE(can("Remote", bunker));
    EXPECT_FALSE(can("Timed", bunker));

    // At the limit no more remote charges go anywhere; the timed module counts its own.
    timed->charges.clear();
    // Both maps are empty now, so no target is taken. Remote fails at 2 of 2 and Timed passes at 0
    // of 2.
    remote->count = remote->max;
    EXPECT_FALSE(can("Remote", other));
    EXPECT_TRUE(can("Timed", other));

    // The helix's bombs: the same limit and one bomb per target.
    Object* helix = harness.create("Helix", teamOf(0));
    auto* bombs =
        dynamic_cast<TestChargeUpdate*>(helix->findSpecialPowerUpdate(power("Napalm")->getSpecialPowerType()));
    ASSERT_NE(bombs, nullptr);
    const auto canBomb = [&](const Object* target) {
        return actions.canDoSpecialPowerAtObject(helix, target, CMD_FROM_PLAYER, power("Napalm"), 0, true);
    };
    EXPECT_TRUE(canBomb(bunker));
    // The count stays at 0, so the limit is not involved and the bomb already on the bunker is
    // what refuses it.
    bombs->charges[bunker] = charge;
    EXPECT_FALSE(canBomb(bunker));
    EXPECT_TRUE(canBomb(other));
    // The other target carries no bomb, so this refusal comes from the limit alone.
    bombs->count = bombs->max;
    EXPECT_FALSE(canBomb(other));
}

} // namespace
