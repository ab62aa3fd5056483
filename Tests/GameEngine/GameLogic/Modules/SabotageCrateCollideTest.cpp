// The unit actions on the crate base: the eight sabotage kinds, the hijacker (and his ride and
// release) and the car-bomb conversion, each on the logic's own classes; and their saves.

#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/UnitActionCrateCollides.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HijackerUpdate.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SnapshotFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Tests::DamageTestHarness;

// These numbers are compared with the client's recorded announcements as whole lists, so an extra,
// missing or reordered announcement fails a test.
constexpr int32_t BUILDING_SABOTAGED = 46;
constexpr int32_t CASH_STOLEN = 43;
constexpr int32_t VEHICLE_STOLEN = 41;

// A special power that counts its restarted recharges.
class RechargeCountingPower : public BehaviorModule, public SpecialPowerModuleInterface {
    // The macro provides the createInstance that ActionWorld registers. The name here has to match
    // the pool row, the registered kind and the Behavior lines of the test buildings.
    MODULE_GLUE_WITH_NAMES(RechargeCountingPower, ModuleData, "RechargeCountingPower", "RechargeCountingPower")
public:
    RechargeCountingPower(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Code that holds only the general behavior module reaches the power through this call.
    SpecialPowerModuleInterface* getSpecialPower() override { return this; }
    // The module answers for no power and has no template, so a lookup for one particular power
    // passes it by. A recharge counted here comes from code that does not rely on this answer.
    bool isModuleForPower(const SpecialPowerTemplate*) const override { return false; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return nullptr; }
    void pauseCountdown(bool) override {}
    float getPercentReady() const override { return 1.0f; }
    bool doSpecialPower(uint32_t) override { return false; }
    bool doSpecialPowerAtObject(Object*, uint32_t) override { return false; }
    bool doSpecialPowerAtLocation(const Coord3D*, float, uint32_t) override { return false; }
    bool doSpecialPowerUsingWaypoints(const Waypoint*, uint32_t) override { return false; }
    uint32_t getReadyFrame() const override { return 0; }
    void setReadyFrame(uint32_t) override {}
    // This is the only method with an effect. The counter lets a test tell one restart from two,
    // since it expects exactly 1.
    void startPowerRecharge() override { ++recharges; }
    int recharges = 0;
};

// The extra text goes in front of the object's closing End, so it must consist of complete module
// blocks, each with its own End and line break. The kinds are appended to STRUCTURE and separated
// by spaces.
std::string building(const char* name, const char* kinds, const char* extra = "")
{
    return std::string("Object ") + name + "\n  KindOf = STRUCTURE " + kinds +
           "\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n" + extra +
           "End\n";
}

// An acting unit of `player` with the action module, its AI heading for `goal` (none: no AI at all).
const char* const ActionUnits =
    "Object Agent\n  KindOf = INFANTRY\n  VisionRange = 222\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n";

// A pair of players is allied when both are the same or neither is player 1. So 2 and 3 are
// allies, and 1 is the enemy of both. Player 0 is left out of the loop and serves as the neutral
// side.
struct ActionWorld {
    // ActionUnits ends inside the Agent object, without its closing End. The constructor appends
    // the action module and then two Ends, one for the module and one for the object. The
    // actionModule text must therefore leave its last module open; closing it there would shift
    // every following block.
    explicit ActionWorld(const std::string& actionModule, const std::string& targets)
    {
        Tests::useLogicModuleKinds(harness.modules);
        // The pool registry outlives a single world, and tests build several in a row, so the row
        // is added only if it is not there yet.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("RechargeCountingPower"))
            theMemoryPoolRegistry().addPoolSizeRow("RechargeCountingPower", 32, 32);
        // The registration has to come before the load, because target definitions may name this
        // kind. The interface flag declares that the module offers a special power.
        harness.modules.registerModuleKind(&RechargeCountingPower::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "RechargeCountingPower", MODULE_IFACE_SPECIAL_POWER);
        harness.load(
            std::string(ActionUnits) + "  Behavior = " + actionModule + "  End\nEnd\n" +
            "Object Chute\n  KindOf = PARACHUTE\n  Behavior = ParachuteContain ModuleTag_Contain\n  End\nEnd\n" +
            targets);
        // Players 1 (local) and 2 are enemies; 3 is 2's ally.
        for (int32_t a : {1, 2, 3})
            for (int32_t b : {1, 2, 3})
                harness.players.setRelation(a, b, a == b || (a != 1 && b != 1) ? ALLIES : ENEMIES);
    }
    // The agent of player 2, sent to `goal`.
    Object* agentFor(Object* goal)
    {
        // The goal is written straight into the AI, without an order or a walk. It has to be set
        // because a saboteur acts only on the building that is its goal.
        Object* agent = harness.place("Agent", 2, {});
        DamageTestHarness::module<AIUpdate>(agent)->forceGoalObject(goal);
        return agent;
    }
    // CrateCollide is the common base of the sabotage, hijack and car-bomb modules, so one helper
    // serves them all. touch() calls the collision handler directly, and the distance between the
    // two objects plays no part.
    static CrateCollide* actionOf(Object* agent) { return DamageTestHarness::module<CrateCollide>(agent); }
    // The contact of the agent with the target, as the partition's contact pass hands it over.
    static void touch(Object* agent, Object* target) { actionOf(agent)->onCollide(target, nullptr, nullptr); }
    DamageTestHarness harness;
};

TEST(SabotageCrateCollideTest, EachSabotageKindActsOnlyOnAnEnemyBuildingOfItsKinds)
{
    // The check receives both world and target because the effects land in different places: on
    // the building, on its owner or on the saboteur's player.
    struct Case {
        const char* kind;
        const char* lines;
        const char* targetKinds;
        std::function<bool(ActionWorld&, Object&)> sabotaged;
    };
    // The frame count is captured by value, since the returned lambda outlives this call. The
    // comparison is exact and only works while no frame has run since the contact.
    const auto hackedFor = [](uint32_t frames) {
        return [frames](ActionWorld& world, Object& target) {
            return target.isDisabledByType(DISABLED_HACKED) &&
                   target.getDisabledUntil(DISABLED_HACKED) == world.harness.frame() + frames;
        };
    };
    const auto recharged = [](ActionWorld&, Object& target) {
        return DamageTestHarness::module<RechargeCountingPower>(&target)->recharges == 1;
    };
    // Durations are given in milliseconds and checked in frames, 30 to the second: 1000 gives 30,
    // 2000 gives 60 and 3000 gives 90. The power cut is recorded on the building's owner, player
    // 1, while stolen cash is looked for on player 2.
    const Case cases[] = {
        {"SabotageCommandCenterCrateCollide", "", "COMMANDCENTER", recharged},
        {"SabotageSuperweaponCrateCollide", "", "FS_STRATEGY_CENTER", recharged},
        {"SabotageFakeBuildingCrateCollide", "", "FS_FAKE",
         [](ActionWorld&, Object& target) { return target.getBodyModule()->getHealth() == 0.0f; }},
        {"SabotageInternetCenterCrateCollide", "    SabotageDuration = 1000\n", "FS_INTERNET_CENTER", hackedFor(30)},
        {"SabotageMilitaryFactoryCrateCollide", "    SabotageDuration = 2000\n", "FS_WARFACTORY", hackedFor(60)},
        {"SabotagePowerPlantCrateCollide", "    SabotagePowerDuration = 3000\n", "FS_POWER",
         [](ActionWorld& world, Object&) {
             return world.harness.players.player(1).powerSabotagedUntil == world.harness.frame() + 90;
         }},
        {"SabotageSupplyCenterCrateCollide", "    StealCashAmount = 100\n", "FS_SUPPLY_CENTER",
         [](ActionWorld& world, Object&) { return world.harness.players.player(2).money == 100; }},
        {"SabotageSupplyDropzoneCrateCollide", "    StealCashAmount = 100\n", "FS_SUPPLY_DROPZONE",
         [](ActionWorld& world, Object&) { return world.harness.players.player(2).money == 100; }},
    };
    // Each kind gets its own world, so money, disabled states and used-up agents cannot carry over
    // into the next row.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        // Target gets the counting power in every row, though only the recharge rows read it;
        // without it their module lookup would have nothing to find.
        const char* power = "  Behavior = RechargeCountingPower ModuleTag_Power\n  End\n";
        // Carrier has the same kinds as Target plus AIRCRAFT_CARRIER, so that one extra kind is
        // all that sets them apart for the action.
        ActionWorld world(std::string(test.kind) + " ModuleTag_Action\n    BuildingPickup = Yes\n" + test.lines,
                          building("Target", test.targetKinds, power) + building("Other", "TECH_BUILDING", power) +
                              building("Carrier", (std::string(test.targetKinds) + " AIRCRAFT_CARRIER").c_str()));
        // With 500 in hand the owner can pay the 100 in full. The thief's side is expected to hold
        // exactly 100 afterwards, so it has to start with nothing.
        world.harness.players.player(1).money = 500;
        Object* target = world.harness.place("Target", 1, {});
        Object* agent = world.agentFor(target);
        EXPECT_TRUE(ActionWorld::actionOf(agent)->isSaboteurCollide());
        EXPECT_FALSE(ActionWorld::actionOf(agent)->mayPickUp(world.harness.place("Other", 1, {})))
            << "a building of other kinds";
        // This is the same type as the accepted target, so only its owner, the agent's ally, can
        // cause the refusal.
        EXPECT_FALSE(ActionWorld::actionOf(agent)->mayPickUp(world.harness.place("Target", 3, {}))) << "an ally's";
        // The carrier exception is asserted for this kind alone; for the others the test makes no
        // statement.
        if (std::string(test.kind) == "SabotageMilitaryFactoryCrateCollide") {
            EXPECT_FALSE(ActionWorld::actionOf(agent)->mayPickUp(world.harness.place("Carrier", 1, {})));
        }
        // If the target were refused, the contact would do nothing and the checks after it would
        // mislead, so the test stops here.
        ASSERT_TRUE(ActionWorld::actionOf(agent)->mayPickUp(target));
        ActionWorld::touch(agent, target);
        // No frame runs between the contact and these checks. That keeps the frame sums exact, and
        // the agent, so far only marked as destroyed, can still be read.
        EXPECT_TRUE(test.sabotaged(world, *target));
        EXPECT_TRUE(agent->testStatus(OBJECT_STATUS_DESTROYED)) << "the saboteur is used up";
    }
}

TEST(SabotageCrateCollideTest, CashTheftTakesAtMostWhatThePlayerHas)
{
    struct Case {
        uint32_t money;
        uint32_t taken;
        std::vector<int32_t> announcements;
        std::size_t floatingTexts;
    };
    // The setting asks for 100 and the theft is capped by the owner's money: 500 loses 100, 40
    // loses all 40. With nothing to take, the building is announced as sabotaged instead of cash
    // as stolen, and no floating text appears.
    const Case cases[] = {
        {500, 100, {CASH_STOLEN}, 2},
        {40, 40, {CASH_STOLEN}, 2},
        {0, 0, {BUILDING_SABOTAGED}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.money);
        ActionWorld world("SabotageSupplyCenterCrateCollide ModuleTag_Action\n    BuildingPickup = Yes\n"
                          "    StealCashAmount = 100\n",
                          building("Depot", "FS_SUPPLY_CENTER"));
        world.harness.players.player(1).money = test.money;
        Object* depot = world.harness.place("Depot", 1, {});
        Object* thief = world.agentFor(depot);
        ActionWorld::touch(thief, depot);
        // The queue is emptied before the client's lists are read, so that whatever the contact
        // left waiting there has arrived.
        world.harness.queue.flush();
        // The subtraction is unsigned and cannot wrap, because no row takes more than the owner
        // has.
        EXPECT_EQ(world.harness.players.player(1).money, test.money - test.taken);
        EXPECT_EQ(world.harness.players.player(2).money, test.taken);
        // Stolen cash also counts as earned, by the same amount as the balance grew.
        EXPECT_EQ(world.harness.players.player(2).moneyEarned, test.taken);
        EXPECT_EQ(world.harness.client.announcements, test.announcements);
        EXPECT_EQ(world.harness.client.floatingTexts.size(), test.floatingTexts);
    }
}

TEST(SabotageCrateCollideTest, ASaboteurTouchingAnotherBuildingThanItsGoalDoesNothing)
{
    ActionWorld world("SabotageMilitaryFactoryCrateCollide ModuleTag_Action\n    BuildingPickup = Yes\n"
                      "    SabotageDuration = 1000\n",
                      building("Factory", "FS_BARRACKS"));
    // Both factories have the same type and owner, so the agent's goal is the only difference
    // between them.
    Object* goal = world.harness.place("Factory", 1, {});
    Object* passed = world.harness.place("Factory", 1, {20.0f, 0.0f, 0.0f});
    Object* saboteur = world.agentFor(goal);
    ActionWorld::touch(saboteur, passed);
    world.harness.queue.flush();
    EXPECT_FALSE(passed->isDisabledByType(DISABLED_HACKED));
    EXPECT_FALSE(saboteur->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(world.harness.client.announcements.empty());
    // The same saboteur now touches his real goal. This proves that the first contact did not use
    // him up, and the single announcement at the end proves that it was silent.
    ActionWorld::touch(saboteur, goal);
    world.harness.queue.flush();
    EXPECT_TRUE(goal->isDisabledByType(DISABLED_HACKED));
    EXPECT_EQ(world.harness.client.announcements, std::vector<int32_t>{BUILDING_SABOTAGED});
}

// The types differ in the one trait that matters to an action. Tank alone has EjectPilotDie, so
// its hijacker survives and rides along. Truck alone has a CARBOMB weapon set. That set names the
// weapon Boom, which the car-bomb tests define in front of this text.
const std::string ActionVehicles =
    std::string("Object Jeep\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n") +
    "Object Plane\n  KindOf = VEHICLE AIRCRAFT\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Raft\n  KindOf = VEHICLE BOAT\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Drone\n  KindOf = VEHICLE DRONE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Bus\n  KindOf = VEHICLE TRANSPORT\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
    "Object Tank\n  KindOf = VEHICLE\n  VisionRange = 100\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = EjectPilotDie ModuleTag_Eject\n  End\nEnd\n"
    "Object Truck\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  WeaponSet\n    Conditions = CARBOMB\n    Weapon = PRIMARY Boom\n  End\nEnd\n";

TEST(SabotageCrateCollideTest, OnlyAnEnemyVehicleOfTheRightKindCanBeHijacked)
{
    struct Case {
        const char* name;
        const char* type;
        int32_t player;
        bool allowed;
    };
    // The names are more than labels: the loop compares two of them to prepare the passengers and
    // the hijacked state. Rewording one of these without changing the loop drops its preparation,
    // and the row then fails.
    const Case cases[] = {
        {"an enemy jeep", "Jeep", 1, true},
        {"an empty transport", "Bus", 1, true},
        {"a transport with passengers", "Bus", 1, false},
        {"an aircraft", "Plane", 1, false},
        {"a boat", "Raft", 1, false},
        {"a drone", "Drone", 1, false},
        {"a hijacked jeep", "Jeep", 1, false},
        {"an allied jeep", "Jeep", 3, false},
        {"a neutral jeep", "Jeep", 0, false},
    };
    for (const Case& test : cases) {
        ActionWorld world("ConvertToHijackedVehicleCrateCollide ModuleTag_Action\n", ActionVehicles);
        Object* vehicle = world.harness.place(test.type, test.player, {});
        // The passenger goes straight into the test container's list, bypassing any boarding rule.
        // The bus in the row before is the same type but empty, so the passenger alone turns the
        // answer to no.
        if (std::string(test.name) == "a transport with passengers")
            DamageTestHarness::module<Tests::TestContain>(vehicle)->contained.push_back(
                world.harness.place("Jeep", 1, {}));
        // The status is set by hand, so the jeep still belongs to the enemy and only the status
        // can rule it out.
        if (std::string(test.name) == "a hijacked jeep")
            vehicle->setStatus(objectStatusBit(OBJECT_STATUS_HIJACKED));
        Object* hijacker = world.agentFor(vehicle);
        EXPECT_TRUE(ActionWorld::actionOf(hijacker)->isHijackerCollide());
        EXPECT_EQ(ActionWorld::actionOf(hijacker)->mayPickUp(vehicle), test.allowed) << test.name;
    }
}

TEST(SabotageCrateCollideTest, AHijackedVehicleWithoutAPilotToEjectTakesTheHijackersSideAndUsesHimUp)
{
    ActionWorld world("ConvertToHijackedVehicleCrateCollide ModuleTag_Action\n", ActionVehicles);
    // Jeep has no EjectPilotDie module, which is why the hijacker is used up here instead of
    // riding along.
    Object* jeep = world.harness.place("Jeep", 1, {});
    Object* hijacker = world.agentFor(jeep);
    ActionWorld::touch(hijacker, jeep);
    world.harness.queue.flush();
    EXPECT_EQ(jeep->getControllingPlayer(), &world.harness.players.player(2));
    EXPECT_TRUE(jeep->testStatus(OBJECT_STATUS_HIJACKED));
    EXPECT_TRUE(hijacker->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_EQ(world.harness.client.announcements, std::vector<int32_t>{VEHICLE_STOLEN});
    // The test AI records the commands it receives. Their order counts: the idle command comes
    // last, after the move, and carries the AI as its source.
    const std::vector<AICommandRecord>& orders = DamageTestHarness::module<Tests::TestAIUpdate>(jeep)->commands;
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(orders[1].command, AICMD_IDLE);
    EXPECT_EQ(orders[1].source, CMD_FROM_AI);
    EXPECT_FALSE(ActionWorld::actionOf(world.agentFor(jeep))->mayPickUp(jeep)) << "hijacked once";
}

// The text closes the hijack module itself and leaves HijackerUpdate open, since ActionWorld adds
// the last two Ends. The parachute name refers to the Chute object that ActionWorld defines in
// every world.
struct RideWorld : ActionWorld {
    RideWorld()
        : ActionWorld("ConvertToHijackedVehicleCrateCollide ModuleTag_Action\n  End\n"
                      "  Behavior = HijackerUpdate ModuleTag_Hijacker\n    ParachuteName = Chute\n",
                      ActionVehicles)
    {}
    // The hijacker in a tank at `height`, after a few frames of riding.
    void ride(float height)
    {
        // The height is the only thing the callers vary; it decides later whether a release
        // happens in the air or on the ground.
        tank = harness.place("Tank", 1, {0.0f, 0.0f, height});
        hijacker = agentFor(tank);
        touch(hijacker, tank);
        // The contact only starts the ride. The frames let the hijacker's update run, which keeps
        // him with the vehicle.
        for (int frame = 0; frame < 3; ++frame)
            harness.runFrame();
    }
    HijackerUpdate* rider() const { return DamageTestHarness::module<HijackerUpdate>(hijacker); }
    Object* tank = nullptr;
    Object* hijacker = nullptr;
};

TEST(SabotageCrateCollideTest, AHijackerRidesHiddenInAVehicleThatCanEjectItsPilot)
{
    RideWorld world;
    world.ride(0.0f);
    EXPECT_FALSE(world.hijacker->testStatus(OBJECT_STATUS_DESTROYED));
    // These three states hide the rider from the game. The release test below checks that they are
    // taken back.
    EXPECT_TRUE(world.hijacker->testStatus(OBJECT_STATUS_MASKED));
    EXPECT_TRUE(world.hijacker->testStatus(OBJECT_STATUS_UNSELECTABLE));
    EXPECT_TRUE(world.hijacker->testStatus(OBJECT_STATUS_NO_COLLISIONS));
    EXPECT_EQ(world.rider()->getTargetID(), world.tank->getID());
    EXPECT_TRUE(world.rider()->isActive() && world.rider()->isInVehicle());
    // The tank's own range is 100 and the agent's is 222, so the value shows that the tank took
    // over his.
    EXPECT_EQ(world.tank->getVisionRange(), 222.0f) << "the vehicle sees with the hijacker's eyes";
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // removed.
    ASSERT_FALSE(world.harness.partition.removed.empty());
    EXPECT_EQ(world.harness.partition.removed.back(), world.hijacker->getID());
    // The tank is moved and promoted only after the ride has begun. One further frame must bring
    // both changes to the hijacker, so a single copy at the contact would not be enough.
    world.tank->setPosition(DamageTestHarness::at({50.0f, 10.0f, 0.0f}));
    world.tank->getExperienceTracker()->setVeterancyLevel(LEVEL_ELITE, false);
    world.harness.runFrame();
    EXPECT_EQ(world.hijacker->getPosition()->x, world.tank->getPosition()->x);
    EXPECT_EQ(world.hijacker->getPosition()->y, world.tank->getPosition()->y);
    EXPECT_EQ(world.hijacker->getVeterancyLevel(), LEVEL_ELITE) << "the higher level is shared every frame";
}

TEST(SabotageCrateCollideTest, AVehicleShotDownInTheAirReleasesTheHijackerInAParachuteOnTheGroundIdle)
{
    struct Case {
        const char* name;
        float height;
        bool parachute;
    };
    // At height 80 the hijacker needs a parachute, at 0 he does not; the rest of the setup is the
    // same for both.
    const Case cases[] = {{"shot down in the air", 80.0f, true}, {"destroyed on the ground", 0.0f, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RideWorld world;
        world.ride(test.height);
        // The position is copied by value because getPosition() points into the tank, which is
        // destroyed before the copy is used.
        const Coord3D last = *world.tank->getPosition();
        // Only the tank is destroyed. The hijacker survives, so his AI can be fetched now and read
        // after the release.
        auto* orders = DamageTestHarness::module<AIUpdate>(world.hijacker);
        world.harness.logic.destroyObject(world.tank);
        world.harness.runFrame();
        world.harness.runFrame();
        EXPECT_FALSE(world.rider()->isActive());
        EXPECT_EQ(world.rider()->getTargetID(), INVALID_ID);
        EXPECT_FALSE(world.hijacker->testStatus(OBJECT_STATUS_MASKED));
        EXPECT_FALSE(world.hijacker->testStatus(OBJECT_STATUS_NO_COLLISIONS));
        const std::vector<ObjectID>& added = world.harness.partition.added;
        // The first entry comes from placing him and the second from the release. A count of 1
        // would mean that he never came back.
        EXPECT_EQ(std::count(added.begin(), added.end(), world.hijacker->getID()), 2) << "back in the partition";
        Object* chute = world.hijacker->getContainedBy();
        // This one line checks both directions: a parachute in the air and none on the ground.
        EXPECT_EQ(chute != nullptr, test.parachute);
        if (chute != nullptr) {
            EXPECT_EQ(chute->getTemplate()->getName(), "Chute");
            EXPECT_EQ(chute->getPosition()->z, last.z) << "at the vehicle's last position";
        } else {
            // Being selectable and idle is asserted only for the ground case; under the parachute
            // the test says nothing about either.
            EXPECT_FALSE(world.hijacker->testStatus(OBJECT_STATUS_UNSELECTABLE));
            EXPECT_TRUE(orders->isIdle());
        }
    }
}

TEST(SabotageCrateCollideTest, ACarBombCannotBeConvertedAgain)
{
    // The weapon comes first in the text because the Truck's weapon set refers to it by name.
    ActionWorld world("ConvertToCarBombCrateCollide ModuleTag_Action\n",
                      std::string("Weapon Boom\nEnd\n") + ActionVehicles);
    Object* truck = world.harness.place("Truck", 1, {});
    Object* terrorist = world.agentFor(truck);
    EXPECT_TRUE(ActionWorld::actionOf(terrorist)->isCarBombCollide());
    // The Jeep is an enemy vehicle like the Truck and lacks only the CARBOMB weapon set.
    EXPECT_FALSE(ActionWorld::actionOf(terrorist)->mayPickUp(world.harness.place("Jeep", 1, {})))
        << "no car-bomb weapon set";
    EXPECT_FALSE(ActionWorld::actionOf(terrorist)->mayPickUp(world.harness.place("Plane", 1, {})));
    ASSERT_TRUE(ActionWorld::actionOf(terrorist)->mayPickUp(truck));
    ActionWorld::touch(terrorist, truck);
    // Neither a frame nor a queue flush comes before these checks, so the whole conversion has to
    // happen within the contact.
    EXPECT_TRUE(terrorist->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(truck->testStatus(OBJECT_STATUS_IS_CARBOMB));
    EXPECT_TRUE(truck->testWeaponSetFlag(ConvertToCarBombCrateCollide::WEAPONSET_CARBOMB));
    EXPECT_EQ(truck->getControllingPlayer(), &world.harness.players.player(2));
    // The truck now belongs to player 2, so the second agent is placed for player 1, its enemy.
    // The refusal then comes from the car-bomb state and not from an alliance.
    Object* second = world.harness.place("Agent", 1, {});
    EXPECT_FALSE(ActionWorld::actionOf(second)->mayPickUp(truck)) << "already a car bomb";
}

TEST(SabotageCrateCollideTest, TheActionChecksAskTheUnitsOwnModules)
{
    // One manager is asked about objects of three separate worlds, each with a different action
    // module on its agent. The answers must therefore follow from the unit and target passed in.
    ActionManager actions;
    ActionWorld hijack("ConvertToHijackedVehicleCrateCollide ModuleTag_Action\n", ActionVehicles);
    Object* jeep = hijack.harness.place("Jeep", 1, {});
    Object* hijacker = hijack.agentFor(jeep);
    EXPECT_TRUE(actions.canHijackVehicle(hijacker, jeep, CMD_FROM_PLAYER));
    EXPECT_FALSE(actions.canHijackVehicle(hijacker, hijack.harness.place("Raft", 1, {}), CMD_FROM_PLAYER));
    // The jeep is the same target that was just accepted for hijacking, so a yes to one action
    // does not carry over to the other.
    EXPECT_FALSE(actions.canMakeCarBomb(hijacker, jeep, CMD_FROM_PLAYER)) << "a hijacker makes no car bomb";

    ActionWorld carBomb("ConvertToCarBombCrateCollide ModuleTag_Action\n",
                        std::string("Weapon Boom\nEnd\n") + ActionVehicles);
    Object* truck = carBomb.harness.place("Truck", 1, {});
    Object* terrorist = carBomb.agentFor(truck);
    EXPECT_TRUE(actions.canMakeCarBomb(terrorist, truck, CMD_FROM_PLAYER));
    // Setting the status alone, without a conversion, leaves the truck with its enemy owner. The
    // answer changes from yes to no through this one bit.
    truck->setStatus(objectStatusBit(OBJECT_STATUS_IS_CARBOMB));
    EXPECT_FALSE(actions.canMakeCarBomb(terrorist, truck, CMD_FROM_PLAYER));

    ActionWorld sabotage("SabotagePowerPlantCrateCollide ModuleTag_Action\n    BuildingPickup = Yes\n",
                         building("Plant", "FS_POWER") + building("Barracks", "FS_BARRACKS"));
    Object* plant = sabotage.harness.place("Plant", 1, {});
    Object* saboteur = sabotage.agentFor(plant);
    EXPECT_TRUE(actions.canSabotageBuilding(saboteur, plant, CMD_FROM_PLAYER));
    // The barracks belongs to the same enemy as the plant and lacks only the FS_POWER kind that
    // this saboteur looks for.
    EXPECT_FALSE(actions.canSabotageBuilding(saboteur, sabotage.harness.place("Barracks", 1, {}), CMD_FROM_PLAYER));
}

TEST(SabotageCrateCollideTest, EveryUnitActionResumesFromItsSave)
{
    // A new unit action should be added to this list as well, since its save is covered here only
    // by name.
    for (const char* kind :
         {"ConvertToCarBombCrateCollide", "ConvertToHijackedVehicleCrateCollide", "SabotageCommandCenterCrateCollide",
          "SabotageFakeBuildingCrateCollide", "SabotageInternetCenterCrateCollide",
          "SabotageMilitaryFactoryCrateCollide", "SabotagePowerPlantCrateCollide", "SabotageSuperweaponCrateCollide",
          "SabotageSupplyCenterCrateCollide", "SabotageSupplyDropzoneCrateCollide"}) {
        SCOPED_TRACE(kind);
        Tests::ModuleBenchCase bench;
        // The agent has nothing but the module under test, with no settings, so the round trip
        // covers its saved state with default values.
        bench.definitions =
            std::string("Object Agent\n  KindOf = INFANTRY\n  Behavior = ") + kind + " ModuleTag_Action\n  End\nEnd\n";
        bench.typeName = "Agent";
        bench.moduleTag = "ModuleTag_Action";
        Tests::checkSaveRoundTrip(bench);
    }
}

TEST(SabotageCrateCollideTest, ARidingHijackerResumesFromItsSaveAndAVehicleNamingNothingBecomesNone)
{
    Tests::ModuleBenchCase bench;
    // ActionUnits leaves the Agent open, so this text adds both modules and closes the object
    // before the vehicle types follow.
    bench.definitions = std::string(ActionUnits) +
                        "  Behavior = ConvertToHijackedVehicleCrateCollide ModuleTag_Action\n  End\n"
                        "  Behavior = HijackerUpdate ModuleTag_Hijacker\n  End\nEnd\n" +
                        ActionVehicles;
    bench.typeName = "Agent";
    bench.moduleTag = "ModuleTag_Hijacker";
    // The bench brings its own harness instead of an ActionWorld, so the setup does by hand what
    // agentFor() and touch() do: set the goal first, then report the contact.
    bench.setup = [](DamageTestHarness& harness, Object& hijacker) {
        Object* tank = harness.place("Tank", 2, {30.0f, 0.0f, 0.0f});
        DamageTestHarness::module<AIUpdate>(&hijacker)->forceGoalObject(tank);
        DamageTestHarness::module<CrateCollide>(&hijacker)->onCollide(tank, nullptr, nullptr);
    };
    Tests::checkSaveRoundTrip(bench);

    // The second half loads the state back when the vehicle it names no longer exists.
    RideWorld world;
    world.ride(0.0f);
    // The bytes are taken during the ride, and the tank's id is read while the tank can still be
    // accessed.
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.rider());
    const ObjectID tankId = world.tank->getID();
    world.harness.logic.destroyObject(world.tank);
    // The destroy list is processed directly instead of running a frame, so the hijacker's own
    // update cannot notice the loss and release him before the load.
    world.harness.logic.processDestroyList();
    Tests::loadBytes(*world.rider(), saved);
    EXPECT_EQ(world.rider()->getTargetID(), tankId) << "the id loads as saved";
    // Loading works in two steps. The bytes restore the id unchecked, and loadPostProcess() then
    // looks for the object and sets the id to INVALID_ID when there is none. The active flag is
    // not touched by this and stays true.
    world.rider()->loadPostProcess();
    EXPECT_EQ(world.rider()->getTargetID(), INVALID_ID);
    EXPECT_TRUE(world.rider()->isActive()) << "the flags load as saved";
}

} // namespace
