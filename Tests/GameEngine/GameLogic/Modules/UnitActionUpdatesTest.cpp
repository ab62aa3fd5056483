// The unit-action updates: hazard cleanup (scans, the range drop, the area order), heal-pad seeking,
// the pilot's vehicle search, the demolition trap's modes, and their saves.

#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Hose: attack range 50 (in range below 47.5).
const char* const CLEANUP_TYPES =
    "Weapon Hose\n  PrimaryDamage = 1\n  AttackRange = 50\n  DamageType = EXPLOSION\nEnd\n"
    "Object Hazard\n  KindOf = CLEANUP_HAZARD\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\nEnd\n";

// Builds a cleaner type whose moduleLines land inside the CleanupHazardUpdate block, ahead of its
// End, so each added line must be whole and finish with a newline. The weapon set fills just the
// PRIMARY slot; a test that names another slot in moduleLines gets a cleaner with nothing to fire
// by itself.
std::string cleaner(const std::string& moduleLines)
{
    return "Object Cleaner\n  KindOf = INFANTRY\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Hose\n  End\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "  Behavior = CleanupHazardUpdate ModuleTag_Cleanup\n    ScanRange = 200\n" +
           moduleLines + "  End\nEnd\n";
}

// Wraps one harness with players 0 and 1 as mutual enemies and the given definitions loaded. The
// tests use object and module pointers taken from it only while the world is in scope, and build a
// fresh world per case so that countdowns and command lists start anew.
struct ActionWorld {
    explicit ActionWorld(const std::string& types)
    {
        // Each call names one direction, from player to player, so enmity on both sides takes two
        // calls.
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.loadDefinitions(types);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runCombatFrame();
    }
    // Frames until `done` holds, at most `frames`; the frames it took.
    int runUntil(const std::function<bool()>& done, int frames = 20)
    {
        // The condition is tested before each frame, so a state that already holds gives 0.
        // Reaching the limit also returns a number, 20 by default, so a caller that needs the
        // condition must check it again, as the scan test does with its ASSERT on the target id.
        int ran = 0;
        while (!done() && ran < frames) {
            harness.runCombatFrame();
            ++ran;
        }
        return ran;
    }
    // Gives the bench AI that records the commands it receives. The object's type must declare
    // TestAIUpdate, as Cleaner, Patient and Pilot do; Hazard, Tank and Trap do not.
    static Tests::TestAIUpdate* ai(const Object* object)
    {
        return DamageTestHarness::module<Tests::TestAIUpdate>(object);
    }
    static int commandsOf(const Object* object, AICommandType kind)
    {
        // Counts over the whole recorded list since the object was placed, so a test of a single
        // step must take the count before and compare it afterwards.
        int count = 0;
        for (const AICommandRecord& command : ai(object)->commands)
            count += command.command == kind ? 1 : 0;
        return count;
    }
    DamageTestHarness harness;
};

// The next draw of the logic generator in 0..3, without taking it.
int peekDropDelay()
{
    // The state is saved and put back around the draw, so the module's own draw yields the same
    // number. That holds only while the module asks for the same range and nothing else draws from
    // the logic generator first.
    const RandomState state = getLogicRandomState();
    const int draw = getLogicRandomInt(0, CleanupHazardUpdate::MAX_DROP_DELAY);
    setLogicRandomState(state);
    return draw;
}

TEST(UnitActionUpdatesTest, ACleanerScansAgainWhenItsCountdownRunsOut)
{
    // ScanRate 0: a new hazard is found on the next frame; 300 ms (9 frames): the countdown of the
    // last search runs out first, and the search is the update after.
    struct Case {
        const char* scanRate;
        int framesToNewHazard;
    };
    // At 30 logic frames a second 300 ms is 9 frames: 9 updates run the countdown out and the
    // tenth searches, hence 10. With a rate of 0 there is nothing to wait for and the first update
    // searches, hence 1.
    for (const Case& test : {Case{"300", 10}, Case{"0", 1}}) {
        ActionWorld world(std::string(CLEANUP_TYPES) + cleaner(std::string("    ScanRate = ") + test.scanRate + "\n"));
        Object* unit = world.harness.place("Cleaner", 0, {});
        Object* first = world.harness.place("Hazard", -1, {30.0f, 0.0f, 0.0f});
        auto* cleanup = DamageTestHarness::module<CleanupHazardUpdate>(unit);
        world.runUntil([&] { return cleanup->getTargetID() != INVALID_ID; });
        // An ASSERT, because runUntil also returns when it gives up, and the checks below mean
        // nothing without a target.
        ASSERT_EQ(cleanup->getTargetID(), first->getID()) << test.scanRate;
        EXPECT_TRUE(cleanup->isInRange());
        EXPECT_EQ(ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT), 1) << "an idle cleaner attacks at once";
        EXPECT_EQ(ActionWorld::ai(unit)->commands.back().integer, 0x7FFFFFFF);
        EXPECT_TRUE(unit->testWeaponSetFlag(0)) << "the cleaner uses its veteran weapons";

        world.harness.logic.destroyObject(first);
        // Running the destroy list by hand takes the old hazard away before the count begins, so
        // its removal does not cost one of the counted frames.
        world.harness.logic.processDestroyList();
        Object* second = world.harness.place("Hazard", -1, {-30.0f, 0.0f, 0.0f});
        // Waits for the second hazard's id and not just for a valid one, so an id still held from
        // the first hazard cannot end the count early.
        EXPECT_EQ(world.runUntil([&] { return cleanup->getTargetID() == second->getID(); }), test.framesToNewHazard)
            << test.scanRate;
    }
}

TEST(UnitActionUpdatesTest, AHazardOutOfRangeIsDroppedAfterARandomDelay)
{
    // Every draw 0..3 once: 0 searches at once (and the countdown restarts at ScanRate); n drops the
    // target, may attack it once more, and searches n + 1 frames later.
    std::vector<bool> seen(4, false);
    // Which seed gives which draw is not written down: seeds are tried until all four draws have
    // turned up. If 199 seeds were not enough, the check after the loop fails instead of passing
    // with a draw untested.
    for (uint32_t seed = 1; seed < 200 && !(seen[0] && seen[1] && seen[2] && seen[3]); ++seed) {
        ActionWorld world(std::string(CLEANUP_TYPES) + cleaner("    ScanRate = 300\n"));
        Object* unit = world.harness.place("Cleaner", 0, {});
        Object* hazard = world.harness.place("Hazard", -1, {30.0f, 0.0f, 0.0f});
        auto* cleanup = DamageTestHarness::module<CleanupHazardUpdate>(unit);
        world.runUntil([&] { return cleanup->isInRange(); });
        // One more frame after the target came into range, so that the range drop is tested on a
        // settled cleaner. The countdown checked next must still be running, otherwise an ordinary
        // search could fall on the tested frame and hide the drop.
        world.run(1);
        ASSERT_GT(cleanup->getScanCountdown(), 0);
        // 100 is beyond the 47.5 at which the Hose counts as in range but inside the ScanRange of
        // 200, so a new search can find the same hazard again. The offset goes through at()
        // because setPosition works in the world's coordinates.
        hazard->setPosition(DamageTestHarness::at({100.0f, 0.0f, 0.0f}));
        // Seeded after all the setup frames, so whatever they drew has no influence on the draw
        // that is peeked here and taken by the next update.
        seedLogicRandom(seed);
        const int draw = peekDropDelay();
        // A draw that was already checked is skipped; the next seed starts over in a new world.
        if (seen[static_cast<std::size_t>(draw)])
            continue;
        seen[static_cast<std::size_t>(draw)] = true;
        const int attacksBefore = ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT);
        world.run(1);
        // The flag keeps its value though the hazard now stands 100 away, so the target id and the
        // countdown are what show the drop.
        EXPECT_TRUE(cleanup->isInRange()) << "never set back";
        // With a draw of 0 the search runs in the same update. It finds the hazard again at 100,
        // within the scan range, and restarts the countdown at the full 300 ms, which is 9 frames.
        if (draw == 0) {
            EXPECT_EQ(cleanup->getTargetID(), hazard->getID()) << "searched at once";
            EXPECT_EQ(cleanup->getScanCountdown(), 9);
            EXPECT_EQ(ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT), attacksBefore) << "no attack that frame";
            continue;
        }
        // With a draw of n the target is cleared and n replaces the rest of the scan countdown,
        // yet one last attack order still goes out in that update.
        EXPECT_EQ(cleanup->getTargetID(), INVALID_ID) << draw;
        EXPECT_EQ(cleanup->getScanCountdown(), draw);
        EXPECT_EQ(ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT), attacksBefore + 1) << "one more attack";
        // Back in range, the next search keeps it.
        hazard->setPosition(DamageTestHarness::at({30.0f, 0.0f, 0.0f}));
        // For a draw of 2, two updates run the countdown down to 0 and the third searches, so 3
        // frames pass before there is a target again.
        EXPECT_EQ(world.runUntil([&] { return cleanup->getTargetID() != INVALID_ID; }), draw + 1) << draw;
    }
    // Guards the loop above: it can also end by running out of seeds.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(UnitActionUpdatesTest, ACleanerWithoutAWeaponInItsSlotOnlyAttacksOnAnAreaOrder)
{
    // The type carries a weapon in PRIMARY only, so pointing the module at SECONDARY leaves it
    // without one.
    ActionWorld world(std::string(CLEANUP_TYPES) + cleaner("    WeaponSlot = SECONDARY\n"));
    Object* unit = world.harness.place("Cleaner", 0, {});
    world.harness.place("Hazard", -1, {10.0f, 0.0f, 0.0f});
    auto* cleanup = DamageTestHarness::module<CleanupHazardUpdate>(unit);
    // The hazard is 10 away, well inside the scan range, so five idle frames show that the missing
    // weapon is what holds the cleaner back.
    world.run(5);
    EXPECT_FALSE(cleanup->isInRange());
    EXPECT_EQ(ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT), 0) << "nothing to clean with by itself";
    // The order itself sends the move command, before any frame has run. The hazard lies 10 from
    // the centre, inside the radius of 50, so the next update has something to attack.
    cleanup->setCleanupAreaParameters(DamageTestHarness::at({20.0f, 0.0f, 0.0f}), 50.0f);
    EXPECT_EQ(ActionWorld::ai(unit)->commands.back().command, AICMD_MOVE_TO_POSITION);
    world.run(1);
    EXPECT_EQ(ActionWorld::commandsOf(unit, AICMD_ATTACK_OBJECT), 1) << "the area order sends it";
    EXPECT_GE(ActionWorld::commandsOf(unit, AICMD_BUSY), 1) << "an idle unit keeps busy on its area";
    // The attack comes from the area order and not from the weapon range check, so the flag stays
    // unset.
    EXPECT_FALSE(cleanup->isInRange());
}

// On the real unit AI: the area ends when it is clean and the unit has arrived, or at once when the
// player orders the unit.
TEST(UnitActionUpdatesTest, AnAreaOrderEndsOnArrivalOrOnThePlayersOrder)
{
    // No hazard is placed, so the area is clean from the start and the only thing that can keep
    // the order alive is the distance still to walk.
    for (const bool playerOrder : {false, true}) {
        Tests::CombatWorld w;
        std::string type = Tests::CombatWorld::unit("Cleaner", "INFANTRY", "Hose");
        // Puts the module into the ready-made unit text ahead of its Locomotor line. If that text
        // lost the line, find would return npos and insert would throw, so a change in the unit
        // helper shows up here at once.
        type.insert(type.find("  Locomotor"),
                    "  Behavior = CleanupHazardUpdate ModuleTag_Cleanup\n    ScanRange = 50\n  End\n");
        w.loadTypes("Weapon Hose\n  PrimaryDamage = 1\n  AttackRange = 50\n  DamageType = EXPLOSION\nEnd\n" + type);
        w.setFlatMap(60, 60);
        Object* unit = w.place("Cleaner", 1, 100.0f, 100.0f);
        auto* cleanup = DamageTestHarness::module<CleanupHazardUpdate>(unit);
        ASSERT_NE(cleanup, nullptr);
        w.step();
        // The centre is 200 away from the unit, so after the five steps below it is still on its
        // way and the area must still be set.
        cleanup->setCleanupAreaParameters({300.0f, 100.0f, 0.0f}, 40.0f);
        for (int i = 0; i < 5; ++i)
            w.step();
        ASSERT_TRUE(cleanup->hasCleanupArea());
        if (playerOrder) {
            // The source matters: it marks the move as the player's, unlike the moves the module
            // gives its own unit. The target leads away from the area, so arrival cannot be what
            // ends the order.
            Tests::CombatWorld::ai(unit).commandMoveToPosition({100.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
            w.step();
            EXPECT_FALSE(cleanup->hasCleanupArea()) << "dropped on the next update";
            continue;
        }
        // Stops as soon as the area is gone; 600 steps is just a bound that keeps a stuck unit
        // from looping for ever.
        for (int i = 0; i < 600 && cleanup->hasCleanupArea(); ++i)
            w.step();
        EXPECT_FALSE(cleanup->hasCleanupArea());
        // Comparing x alone is enough to show the walk, since the unit starts on the same y as the
        // centre.
        EXPECT_LT(std::abs(unit->getPosition()->x - 300.0f), CleanupHazardUpdate::AREA_DONE_DISTANCE);
    }
}

// Patient sets no NeverHeal, so the default of 0.95 applies. ScanRate is left out too, which gives
// a rate of 0 and lets the first updates search.
const char* const HEAL_TYPES = "Object Patient\n  KindOf = INFANTRY\n"
                               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                               "  Behavior = AutoFindHealingUpdate ModuleTag_Heal\n    ScanRange = 200\n  End\nEnd\n"
                               "Object Pad\n  KindOf = HEAL_PAD STRUCTURE\nEnd\n";

TEST(UnitActionUpdatesTest, AHurtIdleComputerUnitGoesToTheNearestHealPad)
{
    // Patient has 100 health at most, so the health column reads as a percentage: 96 is above the
    // 0.95 limit and 90 is below it.
    struct Case {
        const char* name;
        float health;
        bool idle;
        PlayerType owner;
        bool goes;
    };
    // Each staying case breaks one condition and keeps the others, so a failure points at the
    // condition that was lost.
    const Case cases[] = {
        {"96% stays (NeverHeal 0.95)", 96.0f, true, PLAYER_COMPUTER, false},
        {"90% idle goes", 90.0f, true, PLAYER_COMPUTER, true},
        {"90% busy stays", 90.0f, false, PLAYER_COMPUTER, false},
        {"a human player's unit stays", 50.0f, true, PLAYER_HUMAN, false},
    };
    for (const Case& test : cases) {
        ActionWorld world(HEAL_TYPES);
        world.harness.players.player(0).type = test.owner;
        Object* unit = world.harness.place("Patient", 0, {});
        world.harness.place("Pad", 1, {150.0f, 0.0f, 0.0f});
        // Both pads are within the range of 200, at 150 and at 80. The farther one is placed
        // first, so taking the first pad found would fail, and both belong to the enemy player.
        Object* nearer = world.harness.place("Pad", 1, {0.0f, -80.0f, 0.0f});
        DamageTestHarness::body(unit)->health = test.health;
        // The bench AI reports whatever idle state it is given, so the busy case needs no real
        // order.
        ActionWorld::ai(unit)->idle = test.idle;
        world.run(3);
        const std::vector<AICommandRecord>& commands = ActionWorld::ai(unit)->commands;
        // An ASSERT, because front() on an empty list would be undefined behaviour in the checks
        // that follow.
        ASSERT_EQ(commands.empty(), !test.goes) << test.name;
        if (test.goes) {
            EXPECT_EQ(commands.front().command, AICMD_GET_HEALED);
            EXPECT_EQ(commands.front().object, nearer) << "the nearest pad, whoever owns it";
            EXPECT_EQ(commands.front().source, CMD_FROM_AI);
        }
    }
}

// Accepts every vehicle as the pilot module of an ejected pilot would.
class VehicleEntry : public BehaviorModule, public CollideModuleInterface {
    // Supplies the module plumbing, among it the createInstance that PilotWorld registers below.
    MODULE_GLUE(VehicleEntry, ModuleData)
public:
    VehicleEntry(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // The pilot's search asks the collide modules of its own object, so the module has to offer
    // itself through this interface to be consulted.
    CollideModuleInterface* getCollide() override { return this; }
    void onCollide(Object*, const Coord3D*, const Coord3D*) override {}
    bool acceptsCollisionWith(const Object* other) const override
    {
        // Refuses null and the type named Wreck. That gives the tests a vehicle which is healthy,
        // near and of the right owner, and is turned down by the module alone.
        return other != nullptr && other->getTemplate()->getName() != "Wreck";
    }
    bool isCrate() const override { return false; }
};

// The pilot, with the collide module that lets him enter vehicles unless `withEntry` is false.
std::string pilotTypes(bool withEntry = true)
{
    // The entry block is left out for the save test, because the VehicleEntry kind is registered
    // in the PilotWorld constructor and a world built otherwise could not make the module.
    return std::string("Object Pilot\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n") +
           (withEntry ? "  Behavior = VehicleEntry ModuleTag_Entry\n  End\n" : "") +
           "  Behavior = PilotFindVehicleUpdate ModuleTag_Pilot\n    ScanRange = 300\n    ScanRate = 1000\n  End\nEnd\n"
           "Object Tank\n  KindOf = VEHICLE\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n"
           "Object Wreck\n  KindOf = VEHICLE\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n";
}

// An ActionWorld with a computer player's pilot already placed. Nothing has run yet when the
// constructor returns, so a test can still add vehicles or change the owner before the first
// search.
struct PilotWorld : ActionWorld {
    PilotWorld() : ActionWorld("")
    {
        // The pool registry is shared by all worlds of the process, while each PilotWorld
        // registers the module anew; the check keeps the second world from adding the same row
        // twice.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("VehicleEntry"))
            theMemoryPoolRegistry().addPoolSizeRow("VehicleEntry", 32, 32);
        // Must come before the definitions are loaded, since the Pilot type names this module
        // kind.
        harness.modules.registerModuleKind(&VehicleEntry::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "VehicleEntry", MODULE_IFACE_COLLIDE);
        harness.loadDefinitions(pilotTypes());
        harness.players.player(0).type = PLAYER_COMPUTER;
        harness.players.player(0).aiBaseCenter = DamageTestHarness::at({-500.0f, 0.0f, 0.0f});
        pilot = harness.place("Pilot", 0, {});
    }
    // Places a vehicle on the pilot's x axis, so x is also its distance from him. Health is given
    // in points out of 100 and the owner is the pilot's own player unless told otherwise.
    Object* vehicle(const char* type, float x, float health, int32_t player = 0)
    {
        Object* made = harness.place(type, player, {x, 0.0f, 0.0f});
        DamageTestHarness::body(made)->health = health;
        return made;
    }
    // Refers to the live list, so after more frames the same call shows the added commands.
    const std::vector<AICommandRecord>& commands() const { return ai(pilot)->commands; }
    Object* pilot = nullptr;
};

TEST(UnitActionUpdatesTest, APilotTakesTheNearestSoundVehicleHisModulesAccept)
{
    PilotWorld world;
    world.vehicle("Tank", 20.0f, 40.0f);     // below MinHealth 0.5
    world.vehicle("Wreck", 30.0f, 100.0f);   // refused by his collide module
    world.vehicle("Tank", 40.0f, 100.0f, 1); // another player's
    world.vehicle("Tank", 400.0f, 100.0f);   // out of range
    // Half health is exactly the limit, so this vehicle also shows that MinHealth is inclusive.
    // Three of the refused ones are nearer, at 20, 30 and 40, and each fails for a different
    // reason.
    Object* chosen = world.vehicle("Tank", 60.0f, 50.0f);
    world.run(2); // the first update is on the frame after the pilot's creation
    ASSERT_EQ(world.commands().size(), 1u);
    EXPECT_EQ(world.commands()[0].command, AICMD_ENTER);
    EXPECT_EQ(world.commands()[0].object, chosen);
    EXPECT_EQ(world.commands()[0].source, CMD_FROM_AI);
}

TEST(UnitActionUpdatesTest, APilotWithoutAVehicleWalksToTheBaseOnceUntilHeFindsOne)
{
    PilotWorld world;
    world.run(100); // ScanRate 30 frames: four searches
    ASSERT_EQ(world.commands().size(), 1u) << "one walk however often he looks";
    EXPECT_EQ(world.commands()[0].command, AICMD_MOVE_TO_POSITION);
    // The constructor passed the base centre through at(), which adds ORIGIN, so the expected walk
    // target is ORIGIN.x - 500.
    EXPECT_FLOAT_EQ(world.commands()[0].position.x, DamageTestHarness::ORIGIN.x - 500.0f);
    EXPECT_TRUE(DamageTestHarness::module<PilotFindVehicleUpdate>(world.pilot)->hasMovedToBase());

    Object* tank = world.vehicle("Tank", 50.0f, 100.0f);
    // 30 frames is one full scan period, so one search falls inside it wherever the countdown
    // stands.
    world.run(30);
    ASSERT_EQ(world.commands().size(), 2u);
    EXPECT_EQ(world.commands()[1].object, tank);
    // The bench AI merely records the enter order, so the pilot is still outside and goes on
    // searching once the tank is gone.
    world.harness.logic.destroyObject(tank);
    world.harness.logic.processDestroyList();
    world.run(30);
    // Finding the tank cleared the mark that he had walked to the base; without that the list
    // would stay at two commands.
    ASSERT_EQ(world.commands().size(), 3u) << "after a vehicle, one walk again";
    EXPECT_EQ(world.commands()[2].command, AICMD_MOVE_TO_POSITION);

    // A human player's pilot never looks.
    PilotWorld human;
    // The owner changes after the pilot was placed but before any frame, so the type of player
    // must be read when the update runs and not when the module is made.
    human.harness.players.player(0).type = PLAYER_HUMAN;
    human.vehicle("Tank", 50.0f, 100.0f);
    human.run(60);
    EXPECT_TRUE(human.commands().empty());
}

// The trap: PRIMARY manual, SECONDARY proximity, TERTIARY detonation; the charge hits within 30.
const char* const TRAP_WEAPONS =
    "Weapon TrapManual\n  PrimaryDamage = 0\n  AttackRange = 10\nEnd\n"
    "Weapon TrapProximity\n  PrimaryDamage = 0\n  AttackRange = 10\nEnd\n"
    "Weapon TrapDetonate\n  PrimaryDamage = 0\n  AttackRange = 10\nEnd\n"
    "Weapon TrapCharge\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 30\n  DamageType = EXPLOSION\nEnd\n"
    "Weapon Disarmer\n  PrimaryDamage = 1\n  AttackRange = 10\n  DamageType = DISARM\nEnd\n"
    "Object Walker\n  KindOf = INFANTRY\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n"
    "Object Jet\n  KindOf = AIRCRAFT\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n"
    "Object Dozer\n  KindOf = DOZER VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Disarmer\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n";

// Builds a trap whose extra lines end up in the DemoTrapUpdate block, so they too must finish with
// a newline. Unarmed, it loses its weapon set although the module still names the three slots. It
// triggers within 40 while the charge reaches 30, so the tests put their victims at 20, inside
// both.
std::string trap(const std::string& lines, bool armed = true)
{
    return std::string(TRAP_WEAPONS) + "Object Trap\n  KindOf = MINE\n" +
           (armed ? "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY TrapManual\n"
                    "    Weapon = SECONDARY TrapProximity\n    Weapon = TERTIARY TrapDetonate\n  End\n"
                  : "") +
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = DemoTrapUpdate ModuleTag_Trap\n    ManualModeWeaponSlot = PRIMARY\n"
           "    ProximityModeWeaponSlot = SECONDARY\n    DetonationWeaponSlot = TERTIARY\n"
           "    TriggerDetonationRange = 40\n    DetonationWeapon = TrapCharge\n" +
           lines + "  End\nEnd\n";
}

// The trap is a MINE itself. Unless that kind is ignored, the scan counts the trap as a friend in
// range and it holds itself back, as the case without the IgnoreTargetTypes line shows.
const char* const PROXIMITY = "    DefaultProximityMode = Yes\n    IgnoreTargetTypes = MINE\n";

TEST(UnitActionUpdatesTest, AProximityTrapGoesOffForEnemiesOnTheGroundUnlessHeldBack)
{
    struct Case {
        const char* name;
        std::string lines;
        const char* enemy;
        float enemyHeight;
        bool allyNear;
        bool enemyDisarming;
        bool detonates;
    };
    const std::string friends = std::string(PROXIMITY) + "    AutoDetonationWithFriendsInvolved = Yes\n";
    // The cases come in pairs that differ in one thing, such as an ally with and without the
    // friends option, or the same dozer disarming and merely driving past.
    const Case cases[] = {
        {"an enemy walks in", PROXIMITY, "Walker", 0.0f, false, false, true},
        {"an ally near holds it back", PROXIMITY, "Walker", 0.0f, true, false, false},
        {"an ally near, friends involved", friends, "Walker", 0.0f, true, false, true},
        {"its own kind not ignored", "    DefaultProximityMode = Yes\n", "Walker", 0.0f, false, false, false},
        {"an aircraft above", PROXIMITY, "Jet", 50.0f, false, false, false},
        {"a dozer disarming it", PROXIMITY, "Dozer", 0.0f, false, true, false},
        {"a dozer driving past", PROXIMITY, "Dozer", 0.0f, false, false, true},
        {"manual mode", "    IgnoreTargetTypes = MINE\n", "Walker", 0.0f, false, false, false},
    };
    for (const Case& test : cases) {
        ActionWorld world(trap(test.lines));
        Object* mine = world.harness.place("Trap", 0, {});
        auto* update = DamageTestHarness::module<DemoTrapUpdate>(mine);
        if (test.allyNear)
            world.harness.place("Walker", 0, {-20.0f, 0.0f, 0.0f});
        world.run(3);
        Object* enemy = world.harness.place(test.enemy, 1, {20.0f, 0.0f, test.enemyHeight});
        // The dozer carries a weapon with the DISARM damage type; the attacking status is what
        // tells a dozer at work on the trap from one that just passes.
        if (test.enemyDisarming)
            enemy->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING));
        world.run(3);
        EXPECT_EQ(update->hasDetonated(), test.detonates) << test.name;
        // The enemy at 20 is inside the charge's radius of 30 and falls from 100 to 50 health, so
        // this tells a real explosion from a flag that was merely set.
        EXPECT_EQ(DamageTestHarness::body(enemy)->health < 100.0f, test.detonates) << test.name << ": the charge";
        EXPECT_EQ(mine->isEffectivelyDead(), test.detonates) << test.name;
    }
}

TEST(UnitActionUpdatesTest, ATrapSwitchedToItsDetonationSlotGoesOffOnTheNextUpdate)
{
    ActionWorld world(trap(""));
    Object* mine = world.harness.place("Trap", 0, {});
    Object* walker = world.harness.place("Walker", 1, {20.0f, 0.0f, 0.0f});
    auto* update = DamageTestHarness::module<DemoTrapUpdate>(mine);
    // The walker stands at 20, inside the trigger range of 40, during all five updates, so only
    // the mode can be what keeps the trap quiet.
    world.run(5);
    ASSERT_FALSE(update->hasDetonated()) << "manual mode does not scan";
    mine->releaseWeaponLock(LOCKED_TEMPORARILY);
    // The locked weapon slot is what selects the mode: TERTIARY is the slot that the type names
    // for detonation, so the next update fires without looking for an enemy.
    ASSERT_TRUE(mine->setWeaponLock(TERTIARY_WEAPON, LOCKED_TEMPORARILY));
    world.run(1);
    EXPECT_TRUE(update->hasDetonated());
    // 100 minus the charge's 50. The three slot weapons do 0 damage, so the loss comes from the
    // DetonationWeapon alone.
    EXPECT_FLOAT_EQ(DamageTestHarness::body(walker)->health, 50.0f);
}

TEST(UnitActionUpdatesTest, AKilledTrapFiresWithDetonateWhenKilledButNeverUnderConstructionOrSold)
{
    struct Case {
        const char* name;
        const char* lines;
        bool armed;
        uint64_t status;
        bool fires;
    };
    // The two status cases keep both the option and the weapons, so the status alone must stop the
    // charge. The case without weapons shows that the option does not depend on the weapon set.
    const Case cases[] = {
        {"killed", "    DetonateWhenKilled = Yes\n", true, 0, true},
        {"killed without the option", "", true, 0, false},
        {"killed without any weapon", "    DetonateWhenKilled = Yes\n", false, 0, true},
        {"under construction", "    DetonateWhenKilled = Yes\n", true,
         objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false},
        {"sold", "    DetonateWhenKilled = Yes\n", true, objectStatusBit(OBJECT_STATUS_SOLD), false},
    };
    for (const Case& test : cases) {
        ActionWorld world(trap(test.lines, test.armed));
        Object* mine = world.harness.place("Trap", 0, {});
        Object* walker = world.harness.place("Walker", 1, {20.0f, 0.0f, 0.0f});
        world.run(2);
        // The status has to be set before the kill, since the death is the moment that decides
        // whether the charge goes off.
        if (test.status != 0)
            mine->setStatus(test.status);
        mine->kill();
        world.run(2);
        EXPECT_EQ(DamageTestHarness::module<DemoTrapUpdate>(mine)->hasDetonated(), test.fires) << test.name;
        EXPECT_EQ(DamageTestHarness::body(walker)->health < 100.0f, test.fires) << test.name;
    }

    // Unarmed, only a death sets it off: an enemy in range does not.
    ActionWorld unarmed(trap(PROXIMITY, false));
    Object* mine = unarmed.harness.place("Trap", 0, {});
    unarmed.harness.place("Walker", 1, {20.0f, 0.0f, 0.0f});
    // The trap is in proximity mode with an enemy at 20, which would set off the armed one within
    // three frames.
    unarmed.run(5);
    EXPECT_FALSE(DamageTestHarness::module<DemoTrapUpdate>(mine)->hasDetonated());
}

TEST(ProductionModuleSaveTest, UnitActionUpdatesContinueIdenticallyAfterALoad)
{
    struct Case {
        std::string definitions;
        const char* type;
        const char* tag;
        std::function<void(DamageTestHarness&, Object&)> setup;
    };
    // Healing and vehicle search do nothing for a human player's unit, so without this the saved
    // modules would sit idle and the comparison would prove little.
    const auto computer = [](DamageTestHarness& h, Object&) { h.players.player(0).type = PLAYER_COMPUTER; };
    const Case cases[] = {
        {std::string(CLEANUP_TYPES) + cleaner("    ScanRate = 300\n"), "Cleaner", "ModuleTag_Cleanup",
         [](DamageTestHarness& h, Object& o) {
             // The hazard is 60 from the area's centre and so outside its radius of 20. The save
             // thus carries area data while there is also a hazard in scan range.
             h.place("Hazard", -1, {30.0f, 0.0f, 0.0f});
             DamageTestHarness::module<CleanupHazardUpdate>(&o)->setCleanupAreaParameters(
                 DamageTestHarness::at({90.0f, 0.0f, 0.0f}), 20.0f);
         }},
        {HEAL_TYPES, "Patient", "ModuleTag_Heal",
         [computer](DamageTestHarness& h, Object& o) {
             computer(h, o);
             DamageTestHarness::body(&o)->health = 10.0f;
         }},
        {pilotTypes(false), "Pilot", "ModuleTag_Pilot",
         [computer](DamageTestHarness& h, Object& o) {
             computer(h, o);
             h.players.player(0).aiBaseCenter = DamageTestHarness::at({-100.0f, 0.0f, 0.0f});
         }},
        {trap(std::string(PROXIMITY) + "    ScanRate = 200\n"), "Trap", "ModuleTag_Trap",
         [](DamageTestHarness&, Object&) {}},
    };
    for (const Case& test : cases) {
        Tests::ModuleBenchCase bench;
        bench.definitions = test.definitions;
        bench.typeName = test.type;
        bench.moduleTag = test.tag;
        bench.setup = test.setup;
        // Four frames in, the cleaner's scan period of 9 frames and the trap's of 6 have not run
        // out, so the save is taken in the middle of a countdown. The 30 frames afterwards span
        // several of those periods.
        bench.framesBefore = 4;
        bench.framesAfter = 30;
        Tests::checkSaveRoundTrip(bench);
    }
}

TEST(ProductionModuleSaveTest, UnitActionUpdatesRefuseCountdownsBeyondTheirDataAndANegativeArea)
{
    // Each module's save with one field replaced: (offset from the end, bytes).
    struct Case {
        const char* name;
        std::string definitions;
        const char* type;
        const char* tag;
        std::size_t offsetFromEnd;
        std::vector<uint8_t> bytes;
    };
    // Offsets count back from the end of the save. The cleaner's ends with countdown (4 bytes),
    // reserved countdown (4), area position (12) and radius (4), so they start at 24, 20, 16 and 4
    // from the end. A new field after any of these moves the offsets. The bytes are in
    // little-endian order.
    const Case cases[] = {
        // The cleaner's countdown (ScanRate 9, draws up to 3): 10 is too long, -1 is no countdown.
        {"cleanup countdown 10",
         std::string(CLEANUP_TYPES) + cleaner("    ScanRate = 300\n"),
         "Cleaner",
         "ModuleTag_Cleanup",
         4 + 4 + 12 + 4,
         {10, 0, 0, 0}},
        {"cleanup countdown -1",
         std::string(CLEANUP_TYPES) + cleaner("    ScanRate = 300\n"),
         "Cleaner",
         "ModuleTag_Cleanup",
         4 + 4 + 12 + 4,
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"cleanup reserved countdown",
         std::string(CLEANUP_TYPES) + cleaner(""),
         "Cleaner",
         "ModuleTag_Cleanup",
         4 + 12 + 4,
         {1, 0, 0, 0}},
        {"cleanup area radius -1",
         std::string(CLEANUP_TYPES) + cleaner(""),
         "Cleaner",
         "ModuleTag_Cleanup",
         4,
         {0x00, 0x00, 0x80, 0xBF}},
        {"healing countdown beyond ScanRate 0", HEAL_TYPES, "Patient", "ModuleTag_Heal", 4, {1, 0, 0, 0}},
        {"trap countdown beyond ScanRate 0", trap(PROXIMITY), "Trap", "ModuleTag_Trap", 4 + 1, {5, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        // A new harness per case, so a load that was refused halfway cannot affect the next one.
        DamageTestHarness harness;
        harness.loadDefinitions(test.definitions);
        Object* object = harness.place(test.type, 0, {});
        BehaviorModule* module = Tests::findModuleByTag(*object, test.tag);
        ASSERT_NE(module, nullptr) << test.name;
        const std::vector<uint8_t> good = Tests::savedBytes(*module);
        // The untouched bytes must load first; then the refusal below can only come from the one
        // field that was replaced.
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*module, good); }), SAVE_CODE_OK) << test.name;
        std::vector<uint8_t> bad = good;
        // Keeps the start of the copy from falling before the beginning of the buffer if a save
        // ever became shorter.
        ASSERT_GE(bad.size(), test.offsetFromEnd) << test.name;
        // Overwrites in place and leaves the size as it was, so the refusal is about the value and
        // not about a truncated or overlong save.
        std::copy(test.bytes.begin(), test.bytes.end(), bad.end() - static_cast<std::ptrdiff_t>(test.offsetFromEnd));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*module, bad); }), SAVE_CODE_INVALID_DATA) << test.name;
    }
}

} // namespace
