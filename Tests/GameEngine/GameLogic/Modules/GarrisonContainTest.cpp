// The garrison container: the building changes hands with its occupants and back and shows the local
// player the apparent owner's colour, a really damaged building empties, fire positions per damage
// level chosen nearest the target (40 of them) and kept while attacking, the guns and their flashes,
// stations of an open building, the evacuation sides and spot, the sale, the initial roster's line,
// and the save.

#include "GameEngine/GameLogic/Object/Contain/GarrisonContain.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/LocomotorFakes.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScopedBoneTable.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Returns the text for three objects. Rifleman has a test AI that records its orders, Dummy has no
// AI at all, and House is a box of radii 20 and 10 with 1000 health. The contain lines go into the
// module as they are and need their own newlines.
std::string garrisonTypes(const std::string& containLines, const std::string& buildingKinds = "STRUCTURE")
{
    return "Object Rifleman\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Dummy\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\nEnd\n"
           "Object House\n  KindOf = " +
           buildingKinds +
           "\n  Geometry = BOX\n  GeometryMajorRadius = 20\n"
           "  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
           "  Behavior = GarrisonContain ModuleTag_Contain\n" +
           containLines + "  End\nEnd\n";
}

// A house of player 0 at the harness origin with its garrison module at hand. The occupants may
// belong to other players.
struct GarrisonWorld {
    explicit GarrisonWorld(const std::string& containLines = "    ContainMax = 50\n",
                           const std::string& buildingKinds = "STRUCTURE")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(garrisonTypes(containLines, buildingKinds));
        house = harness.place("House", 0, {});
        garrison = house != nullptr ? dynamic_cast<GarrisonContain*>(house->getContain()) : nullptr;
        // EXPECT and not ASSERT, because a fatal assertion returns a value and cannot stand in a
        // constructor.
        EXPECT_NE(garrison, nullptr);
    }
    // Places the unit 40 to the east, outside the box, and puts it in at once without an enter
    // order or a walk.
    Object* occupy(const char* type, int32_t player)
    {
        Object* unit = harness.place(type, player, {40.0f, 0.0f, 0.0f});
        garrison->addToContain(unit);
        return unit;
    }
    // Brings the house down to the given health by dealing the difference: 50 from the full 1000
    // means 950 damage. The unresistable type is meant to arrive in full, or the health would miss
    // its target.
    void damageTo(float health)
    {
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        hurt.in.amount = house->getBodyModule()->getHealth() - health;
        house->attemptDamage(hurt);
    }

    DamageTestHarness harness;
    Object* house = nullptr;
    GarrisonContain* garrison = nullptr;
};

TEST(GarrisonContainTest, TheBuildingJoinsTheOccupantsAndTheLastOneOutGivesItBack)
{
    GarrisonWorld world;
    // Kept before the first unit enters, since from then on the house belongs to the occupants'
    // side.
    Team* owner = world.house->getTeam();
    Object* first = world.occupy("Dummy", 2);
    Object* second = world.occupy("Dummy", 2);
    EXPECT_EQ(world.house->getControllingPlayer(), &world.harness.players.player(2));
    EXPECT_TRUE(world.house->testStatus(OBJECT_STATUS_CAN_ATTACK));
    EXPECT_TRUE(first->testWeaponBonusCondition(0)) << "GARRISONED";
    EXPECT_TRUE(first->isDisabledByType(DISABLED_HELD));
    // The leaving unit loses its bonus at once, but the house stays with player 2 for as long as
    // one occupant remains.
    world.garrison->removeFromContain(first, false);
    EXPECT_EQ(world.house->getControllingPlayer(), &world.harness.players.player(2)) << "one is still inside";
    EXPECT_FALSE(first->testWeaponBonusCondition(0));
    world.garrison->removeFromContain(second, false);
    // Compares the team and not just the player: the house returns to the very team it came from.
    EXPECT_EQ(world.house->getTeam(), owner);
    EXPECT_FALSE(world.house->testStatus(OBJECT_STATUS_CAN_ATTACK));
    EXPECT_FALSE(world.house->getModelConditionFlags().test(ModelConditionFlags::bitOf("GARRISONED")));
}

TEST(GarrisonContainTest, TheLocalPlayerSeesTheOccupantsColourOrTheOldOwnersForHiddenOccupants)
{
    struct Case {
        const char* occupant;
        int32_t shownPlayer;
    };
    // Both occupants belong to player 2. The Dummy gives the house that player's colour, while the
    // stealthy Hider leaves it in player 0's colour, so the change of hands does not show.
    const Case cases[] = {{"Dummy", 2}, {"Hider", 0}};
    for (const Case& test : cases) {
        GarrisonWorld world;
        world.harness.load("Object Hider\n  KindOf = INFANTRY STEALTH_GARRISON\nEnd\n");
        // Two different colours, so the recorded text tells the players apart.
        world.harness.players.player(0).colour = 0xFF0000FFu;
        world.harness.players.player(2).colour = 0xFF00FF00u;
        ASSERT_NE(world.house->getDrawable(), nullptr);
        // A reference, so it also shows the looks that are recorded after this line.
        const std::vector<std::string>& looks = Tests::RecordingClient::fromHandle(world.house->getDrawable())->looks;
        world.occupy(test.occupant, 2);
        // Calls to the client wait in the queue, and nothing is recorded until it is flushed.
        world.harness.queue.flush();
        ASSERT_FALSE(looks.empty()) << test.occupant;
        // The last entry counts, as the house may have been given other looks before.
        EXPECT_EQ(looks.back(), "colour " + std::to_string(world.harness.players.player(test.shownPlayer).colour))
            << test.occupant;
    }
}

TEST(GarrisonContainTest, AnOccupantPutOutIsNotDrawnOccludedForItsDelayAndADeadOneForLong)
{
    GarrisonWorld world;
    world.harness.load(
        "Object Peeker\n  KindOf = INFANTRY\n  OcclusionDelay = 1000\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n");
    Object* leaving = world.occupy("Peeker", 0);
    Object* dying = world.occupy("Peeker", 0);
    world.harness.runFrame();
    world.garrison->removeFromContain(leaving, false);
    // The delay of 1000 ms is 30 frames, counted from the frame in which the unit is put out.
    EXPECT_EQ(leaving->getSafeOcclusionFrame(), world.harness.logic.getFrame() + 30);
    dying->kill();
    // The dead occupant leaves the building during this frame and not inside kill().
    world.harness.runFrame();
    EXPECT_EQ(dying->getContainedBy(), nullptr);
    // The counter has moved on by one since the dead unit was dealt with, hence the - 1. The
    // result lies 30000 frames ahead, far beyond the 30 of the living unit.
    EXPECT_EQ(dying->getSafeOcclusionFrame(), world.harness.logic.getFrame() - 1 + 30000);
}

TEST(GarrisonContainTest, AReallyDamagedBuildingEmptiesUnlessItHoldsUntilDestroyed)
{
    for (bool untilDestroyed : {false, true}) {
        GarrisonWorld world("    ContainMax = 5\n",
                            untilDestroyed ? "STRUCTURE GARRISONABLE_UNTIL_DESTROYED" : "STRUCTURE");
        Object* rifleman = world.occupy("Rifleman", 0);
        // 50 of 1000 health is deep inside the really damaged range.
        world.damageTo(50.0f);
        auto& commands = DamageTestHarness::module<Tests::TestAIUpdate>(rifleman)->commands;
        // The occupants are told to leave by an exit order; they are not simply removed. The
        // Rifleman is used because its test AI records that order.
        const bool ordered = !commands.empty() && commands.back().command == AICMD_EXIT;
        EXPECT_EQ(ordered, !untilDestroyed);
        // Entering follows the same rule: a house that sends its occupants out takes no new ones,
        // while one that holds until destroyed still does.
        EXPECT_EQ(world.garrison->isValidContainerFor(world.harness.place("Dummy", 0, {}), true), untilDestroyed);
        // The remaining 50 health go, and now even the kind that holds until destroyed refuses.
        world.damageTo(0.0f);
        EXPECT_FALSE(world.garrison->isValidContainerFor(world.harness.place("Dummy", 0, {}), false))
            << "at health 0 nobody enters";
    }
}

// Fire points per damage level: level 0 at x = 10 i, level 1 at y = 10 i (the damaged model first, as
// it is the more specific state).
struct HouseBones : Tests::ScopedBoneTable {
    HouseBones()
    {
        // An occupied and damaged house meets the conditions of both models, so the order of
        // adding decides which points it gets.
        for (int level : {1, 0}) {
            std::vector<BoneTable::Bone> bones;
            for (int index = 1; index <= 40; ++index) {
                // FIREPOINT and two digits take 12 characters with the terminator, so 16 are
                // enough.
                char name[16];
                std::snprintf(name, sizeof(name), "FIREPOINT%02d", index);
                // The two levels lie on different axes, so a single coordinate shows which model a
                // point came from: index 7 is 70 east when pristine and 70 north when damaged.
                bones.push_back(bone(name, level == 0 ? 10.0f * index : 0.0f, level == 1 ? 10.0f * index : 0.0f));
            }
            ModelConditionFlags required;
            required.set(ModelConditionFlags::bitOf(level == 0 ? "GARRISONED" : "DAMAGED"), true);
            add("House", std::move(bones), required);
        }
    }
};

TEST(GarrisonContainTest, FirePositionsAreTheNearestFreePointOfTheDamageLevelAndRunOutAfter40)
{
    // Has to stand before the world: the bones are there when the house is made and are removed
    // after it.
    HouseBones bones;
    GarrisonWorld world;
    world.harness.load("Weapon LongGun\n  PrimaryDamage = 10\n  AttackRange = 1000\nEnd\n");
    // An occupant makes the house GARRISONED, the condition that the pristine points require.
    world.occupy("Dummy", 0);
    // A range of 1000 reaches from all 40 points, so nearness alone decides.
    std::unique_ptr<Weapon> gun = world.harness.loadedWeapon("LongGun", world.house);
    // 125 lies exactly between the points at 120 and 130, and the one with the lower number is
    // expected to win.
    const Coord3D east = DamageTestHarness::at({125.0f, 0.0f, 0.0f});
    Coord3D point{};
    ASSERT_TRUE(world.garrison->getGarrisonPointNear(point, east));
    EXPECT_FLOAT_EQ(point.x, DamageTestHarness::ORIGIN.x + 120.0f) << "FIREPOINT12 of the pristine model";

    std::vector<Object*> shooters;
    // One more shooter than there are points. Numbers 0 to 39 each take a point of their own and
    // number 40 is turned away.
    for (int index = 0; index < 41; ++index) {
        shooters.push_back(world.harness.place("Dummy", 0, {}));
        EXPECT_EQ(world.garrison->positionPassengerToFireAtPosition(shooters.back(), gun.get(), east), index < 40)
            << index;
    }
    // The refused shooter has not used up a slot.
    EXPECT_EQ(world.garrison->getSlotsInUse(), 40);

    GarrisonWorld damaged;
    damaged.occupy("Dummy", 0);
    damaged.damageTo(400.0f); // DAMAGED
    ASSERT_EQ(damaged.house->getBodyModule()->getDamageState(), BODY_DAMAGED);
    // 72 is 2 from the point at 70 and 8 from the one at 80. With the pristine points, which all
    // have y = 0, the check below would fail.
    const Coord3D north = DamageTestHarness::at({0.0f, 72.0f, 0.0f});
    ASSERT_TRUE(damaged.garrison->getGarrisonPointNear(point, north));
    EXPECT_FLOAT_EQ(point.y, DamageTestHarness::ORIGIN.y + 70.0f) << "FIREPOINT07 of the damaged model";
}

TEST(GarrisonContainTest, AttackersHoldTheFreePointNearestTheirTargetWhileTheyAttackIt)
{
    HouseBones bones;
    GarrisonWorld world;
    // The Sniper has the real AI, since the garrison takes the target from its state machine.
    world.harness.load(
        "Weapon LongGun\n  PrimaryDamage = 10\n  AttackRange = 1000\nEnd\n"
        "Object Sniper\n  KindOf = INFANTRY\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY LongGun\n"
        "  End\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
    Object* sniper = world.occupy("Sniper", 0);
    Object* target = world.harness.place("Dummy", 1, {125.0f, 0.0f, 0.0f});
    auto* ai = dynamic_cast<AIUpdate*>(sniper->getAI());
    ASSERT_NE(ai, nullptr);
    world.harness.runFrame();
    // -1 means that the occupant holds no slot.
    EXPECT_EQ(world.garrison->findSlot(sniper), -1) << "no position while it attacks nothing";

    // The goal and the attacking status are set by hand, so the choice of a position is tried
    // without the rest of an attack.
    ai->getStateMachine()->setGoalObject(target);
    sniper->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(sniper->getPosition()->x, DamageTestHarness::ORIGIN.x + 120.0f) << "FIREPOINT12";
    const int32_t first = world.garrison->findSlot(sniper);
    EXPECT_GE(first, 0);

    // The point at 300 is now 2 from the target, against 182 for the old one at 120, so the sniper
    // changes its place while the attack goes on.
    target->setPosition(DamageTestHarness::at({302.0f, 0.0f, 0.0f}));
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(sniper->getPosition()->x, DamageTestHarness::ORIGIN.x + 300.0f) << "a nearer free point is taken";
    EXPECT_NE(world.garrison->findSlot(sniper), first);
    // The old slot was given back with the move; otherwise two would be in use.
    EXPECT_EQ(world.garrison->getSlotsInUse(), 1);

    sniper->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), false);
    world.harness.runFrame();
    EXPECT_EQ(world.garrison->findSlot(sniper), -1);
    EXPECT_EQ(world.garrison->getSlotsInUse(), 0);
    // Once the attack ends the position is given up and the sniper is back at the centre of the
    // house.
    EXPECT_FLOAT_EQ(sniper->getPosition()->x, DamageTestHarness::ORIGIN.x) << "back at the building";
}

// A bunker with one fire point on each side, 20 east and 20 west of its centre.
struct BunkerBones : Tests::ScopedBoneTable {
    BunkerBones()
    {
        ModelConditionFlags required;
        // The two points exist just while somebody is inside, since that is what makes the house
        // GARRISONED.
        required.set(ModelConditionFlags::bitOf("GARRISONED"), true);
        add("House", {bone("FIREPOINT01", 20.0f, 0.0f), bone("FIREPOINT02", -20.0f, 0.0f)}, required);
    }
};

TEST(GarrisonContainTest, APassengerOrderedToAttackMovesToThePointFacingItsTargetAndFires)
{
    BunkerBones bones;
    GarrisonWorld world;
    // The range of 50 is the heart of this test: it reaches a target 40 away but not one 80 away,
    // so the sniper has to change sides. The delay of 30 frames between shots keeps it to one hit.
    world.harness.load(
        "Weapon ShortGun\n  PrimaryDamage = 10\n  AttackRange = 50\n  DelayBetweenShots = 1000\n"
        "  AntiGround = Yes\nEnd\n"
        "Object Sniper\n  KindOf = INFANTRY\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY ShortGun\n"
        "  End\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
    // The relation is set once in each direction, so that both sides regard the other as an enemy.
    world.harness.players.setRelation(0, 1, ENEMIES);
    world.harness.players.setRelation(1, 0, ENEMIES);
    Object* sniper = world.occupy("Sniper", 0);
    // 80 from the east point, 40 from the west one.
    Object* target = world.harness.place("Dummy", 1, {-60.0f, 0.0f, 0.0f});
    world.harness.runFrame();
    // Aiming at a spot 60 to the east puts the sniper on the east point, the wrong side for the
    // real target.
    ASSERT_TRUE(world.garrison->positionPassengerToFireAtPosition(sniper, sniper->getCurrentWeapon(),
                                                                  DamageTestHarness::at({60.0f, 0.0f, 0.0f})));
    ASSERT_FLOAT_EQ(sniper->getPosition()->x, DamageTestHarness::ORIGIN.x + 20.0f) << "starts at the east point";
    // An angle of pi, which is west.
    sniper->setFacingAngle(std::atan2(0.0f, -1.0f)); // it need not turn toward the target

    dynamic_cast<AIUpdate*>(sniper->getAI())->commandAttackObject(target, 0x7FFFFFFF, CMD_FROM_PLAYER);
    int frames = 0;
    // Ends at the first hit. The bound of 10 frames makes a sniper that never fires fail the check
    // below and not hang the test.
    while (target->getBodyModule()->getHealth() == 100.0f && frames < 10) {
        world.harness.runFrame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(target->getBodyModule()->getHealth(), 90.0f) << "the passenger fired";
    EXPECT_FLOAT_EQ(sniper->getPosition()->x, DamageTestHarness::ORIGIN.x - 20.0f) << "from the west point";
    // The east point was released when the sniper took the west one.
    EXPECT_EQ(world.garrison->getSlotsInUse(), 1);
}

TEST(GarrisonContainTest, AGunAtTheFirePositionFlashesFiveFramesAfterAShotExceptForPoison)
{
    // The same steps for both damage types: poison may place the gun but must not make it flash.
    for (const char* damage : {"SMALL_ARMS", "POISON"}) {
        HouseBones bones;
        GarrisonWorld world;
        world.harness.load(
            std::string("Object GarrisonGun\nEnd\nWeapon LongGun\n  PrimaryDamage = 10\n  AttackRange = 1000\n"
                        "  DamageType = ") +
            damage +
            "\nEnd\n"
            "Object Sniper\n  KindOf = INFANTRY\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY LongGun\n"
            "  End\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
        Object* sniper = world.occupy("Sniper", 0);
        Object* target = world.harness.place("Dummy", 1, {125.0f, 0.0f, 0.0f});
        world.harness.runFrame(); // the AI's first update starts its machine
        dynamic_cast<AIUpdate*>(sniper->getAI())->getStateMachine()->setGoalObject(target);
        sniper->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
        world.harness.runFrame();
        const int32_t slot = world.garrison->findSlot(sniper);
        ASSERT_GE(slot, 0) << damage;
        // The recorded calls name the house and the slot, so this ending picks out the calls for
        // this sniper's gun.
        const std::string suffix = " " + std::to_string(world.house->getID()) + " " + std::to_string(slot);
        std::vector<std::string>& calls = world.harness.client.interfaceCalls;
        world.harness.queue.flush();
        // The gun appears as soon as the position is taken, before any shot.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "gun place" + suffix), calls.end()) << damage;

        // Fired directly and not by the AI, so the frame of the shot is known exactly.
        sniper->getCurrentWeapon()->fireWeapon(sniper, target, nullptr);
        ASSERT_EQ(sniper->getLastShotFiredFrame(), world.harness.logic.getFrame()) << damage;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "gun firing" + suffix), 0) << "no flash before a shot";
        std::vector<int> flashing; // frames after the shot's frame showing the flash
        // Eight frames are enough to see the flash start, last its five frames and end.
        for (int frame = 0; frame < 8; ++frame) {
            world.harness.runFrame();
            world.harness.queue.flush();
            // Searches from the back: the later of the two calls tells whether the gun is flashing
            // now, even in a frame that recorded nothing new.
            const auto last = std::find_if(calls.rbegin(), calls.rend(), [&](const std::string& call) {
                return call == "gun firing" + suffix || call == "gun still" + suffix;
            });
            if (last != calls.rend() && *last == "gun firing" + suffix)
                flashing.push_back(frame);
        }
        const bool poison = std::string(damage) == "POISON";
        // The first frame after the shot shows no flash yet; it is visible in frames 1 to 5 and
        // gone in 6.
        EXPECT_EQ(flashing, poison ? std::vector<int>{} : (std::vector<int>{1, 2, 3, 4, 5})) << damage;

        sniper->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), false);
        world.harness.runFrame();
        world.harness.queue.flush();
        EXPECT_EQ(calls.back(), "gun remove" + suffix) << "the gun goes with the position";
    }
}

TEST(GarrisonContainTest, OccupantsOfAnOpenBuildingStandAtItsStationsAndFreeThemWhenTheyLeave)
{
    Tests::ScopedBoneTable bones;
    // The two stations lie on different axes, 5 east and 5 north, so one coordinate tells them
    // apart. No condition is given, so they do not depend on the state of the house.
    bones.add("House", {Tests::ScopedBoneTable::bone("STATION01", 5.0f, 0.0f),
                        Tests::ScopedBoneTable::bone("STATION02", 0.0f, 5.0f)});
    // A container that does not enclose its occupants shows them, which is why they stand at
    // stations here.
    GarrisonWorld world("    ContainMax = 3\n    IsEnclosingContainer = No\n");
    Object* first = world.occupy("Dummy", 0);
    Object* second = world.occupy("Dummy", 0);
    Object* third = world.occupy("Dummy", 0);
    world.harness.runFrame();
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(first->getPosition()->x, DamageTestHarness::ORIGIN.x + 5.0f);
    EXPECT_FLOAT_EQ(second->getPosition()->y, DamageTestHarness::ORIGIN.y + 5.0f);
    // The third unit is inside all the same, just without a station of its own.
    EXPECT_EQ(world.garrison->findStation(third), nullptr) << "two stations for three occupants";

    world.garrison->removeFromContain(first, false);
    EXPECT_EQ(world.garrison->findStation(first), nullptr);
    world.harness.runFrame();
    world.harness.runFrame();
    ASSERT_NE(world.garrison->findStation(third), nullptr) << "the freed station is taken";
    // It stands 5 east, so it has taken the station that the first unit left.
    EXPECT_FLOAT_EQ(third->getPosition()->x, DamageTestHarness::ORIGIN.x + 5.0f);
}

TEST(GarrisonContainTest, EvacuationSideOnePutsOccupantsOnOneSideAndSendsThemTenMinorRadiiAway)
{
    // Side 1 lies toward positive y and side 2 toward negative y.
    for (int side : {1, 2}) {
        GarrisonWorld world;
        world.garrison->setEvacuationSide(side);
        Object* rifleman = world.occupy("Rifleman", 0);
        world.garrison->exitObjectThroughDoor(rifleman, 0);
        // Mirrors side 2 onto side 1, so the same bounds serve for both: a y of -100 on side 2
        // becomes 100.
        const float sign = side == 1 ? 1.0f : -1.0f;
        const float offset = (rifleman->getPosition()->y - DamageTestHarness::ORIGIN.y) * sign;
        EXPECT_GE(offset, 5.0f) << side;
        EXPECT_LE(offset, 20.0f) << side;
        const AICommandRecord& walk = DamageTestHarness::module<Tests::TestAIUpdate>(rifleman)->commands.back();
        ASSERT_EQ(walk.positionList.size(), 1u);
        // Ten times the minor radius of 10. The unit is put down close to the house and walks the
        // rest by this order.
        EXPECT_FLOAT_EQ((walk.positionList[0].y - DamageTestHarness::ORIGIN.y) * sign, 100.0f) << side;
    }
}

TEST(GarrisonContainTest, EmptyingKeepsAClearEvacuationSpotBesideTheBuildingAndSearchesOnlyWhenItIsBlocked)
{
    GarrisonWorld world;
    bool spotBlocked = false;
    auto& partition = world.harness.partition;
    // Replaces the search for a free spot. A maximum radius of 0 asks about one exact spot, and
    // just that question can fail here; a wider search finds a spot at its minimum radius to the
    // east.
    partition.clearSpot = [&](const Coord3D& centre, const SpotSearchOptions& options, Coord3D& result) {
        if (options.maxRadius == 0.0f && spotBlocked)
            return false;
        result = {centre.x + options.minRadius, centre.y, centre.z};
        return true;
    };
    const float radius = world.house->getGeometryInfo().getBoundingCircleRadius();
    world.garrison->removeAllContained(false);
    EXPECT_TRUE(partition.spotSearches.empty()) << "nobody to put out";

    world.occupy("Dummy", 0);
    world.garrison->removeAllContained(false);
    // The first emptying has no spot to reuse, so it searches the ring from the bounding radius to
    // 1.8 times that. The house itself is ignored as an obstacle.
    ASSERT_EQ(partition.spotSearches.size(), 1u);
    EXPECT_FLOAT_EQ(partition.spotSearches[0].minRadius, radius);
    EXPECT_FLOAT_EQ(partition.spotSearches[0].maxRadius, radius * 1.8f);
    EXPECT_EQ(partition.spotSearches[0].ignoredObject, world.house);
    ASSERT_NE(world.garrison->getEvacuationSpot(), nullptr);
    EXPECT_FLOAT_EQ(world.garrison->getEvacuationSpot()->x, DamageTestHarness::ORIGIN.x + radius);

    world.occupy("Dummy", 0);
    world.garrison->removeAllContained(false);
    // One more question and not a search: the kept spot is tested and still clear, so it is used
    // again.
    EXPECT_EQ(partition.spotSearches.size(), 2u) << "a clear spot is only tested";

    spotBlocked = true;
    world.occupy("Dummy", 0);
    world.garrison->removeAllContained(false);
    // Two more questions than before: the test of the kept spot fails, and then the ring is
    // searched as in the beginning.
    ASSERT_EQ(partition.spotSearches.size(), 4u) << "a blocked spot is searched anew";
    EXPECT_FLOAT_EQ(partition.spotSearches[3].minRadius, radius);
}

TEST(GarrisonContainTest, AUnitThatCannotStandOnTheBuildingsCellLeavesBehindItElseInFrontElseAtItsCentre)
{
    struct Case {
        std::set<std::pair<int32_t, int32_t>> unusable; // 10-unit cells; the house stands in (20, 20)
        float x;
    };
    // The house is centred on x = 200, which is cell 20. If that cell is unusable the unit leaves
    // 20 behind, in cell 18, then 20 in front, in cell 22. With all three unusable it is put at
    // the centre anyway, so the first and last cases give 200 for different reasons.
    const Case cases[] = {
        {{}, 200.0f},
        {{{20, 20}}, 180.0f},
        {{{20, 20}, {18, 20}}, 220.0f},
        {{{20, 20}, {18, 20}, {22, 20}}, 200.0f},
    };
    for (const Case& test : cases) {
        Tests::LocomotorHarness h;
        Tests::useLogicModuleKinds(h.logic.modules);
        // The locomotor is loaded first because the Walker's definition refers to it by name.
        ASSERT_EQ(h.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n"), ErrorCode(0))
            << h.message;
        h.logic.load(garrisonTypes("    ContainMax = 5\n") +
                     "Object Walker\n  KindOf = INFANTRY\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                     "  Locomotor = SET_NORMAL Legs\nEnd\n");
        Object* house = h.logic.create("House");
        house->setPosition({200.0f, 200.0f, 0.0f});
        Object* walker = h.logic.create("Walker");
        walker->setPosition({240.0f, 200.0f, 0.0f});
        // The rule depends on where a unit can stand, so the Walker needs its locomotor before the
        // result means anything.
        ASSERT_NE(walker->getAI()->getCurLocomotor(), nullptr);
        auto* garrison = dynamic_cast<GarrisonContain*>(house->getContain());
        ASSERT_NE(garrison, nullptr);
        garrison->addToContain(walker);
        // Set after the Walker is inside, right before the exit that has to look at the cells.
        h.logic.ai.pathfinder.unusableCells = test.unusable;
        garrison->exitObjectThroughDoor(walker, 0);
        EXPECT_FLOAT_EQ(walker->getPosition()->x, test.x) << test.unusable.size();
        EXPECT_FLOAT_EQ(walker->getPosition()->y, 200.0f);
    }
}

TEST(GarrisonContainTest, SellingPutsEverybodyOutAtOnce)
{
    GarrisonWorld world;
    Object* rifleman = world.occupy("Rifleman", 0);
    Object* dummy = world.occupy("Dummy", 0);
    world.garrison->onContainerSold();
    // No frame has run since the sale, so the occupants are taken out directly, even the Dummy,
    // which has no AI to obey an exit order.
    EXPECT_EQ(rifleman->getContainedBy(), nullptr);
    EXPECT_EQ(dummy->getContainedBy(), nullptr);
    EXPECT_EQ(world.garrison->getContainCount(), 0u);
}

TEST(GarrisonContainTest, InitialRosterTakesANameAndAnOptionalCount)
{
    struct Case {
        const char* lines;
        ErrorCode code;
        const char* name;
        int32_t count;
    } const cases[] = {
        {"InitialRoster = RebelInfantry\n", ErrorCode(0), "RebelInfantry", 1},
        {"InitialRoster = RebelInfantry 3\n", ErrorCode(0), "RebelInfantry", 3},
        {"InitialRoster = A 3\nInitialRoster = B\n", ErrorCode(0), "B", 1},
        {"InitialRoster =\n", ERROR_BAD_INI, "", 0},
        {"InitialRoster = A three\n", ERROR_BAD_INI, "", 0},
    };
    // The lambda below has to become a plain function pointer and so cannot capture. The record it
    // fills is therefore reached through this static pointer.
    static GarrisonContainModuleData* record = nullptr;
    static const BlockParse blocks[] = {
        {"Garrison",
         [](INI& ini) {
             static const FieldParse table[] = {
                 {"InitialRoster", &GarrisonContainModuleData::parseInitialRoster, nullptr, 0},
                 {nullptr, nullptr, nullptr, 0},
             };
             ini.parseFields(record, table);
         }},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new record for each case, so a failed parse shows the untouched defaults and not the
        // last result.
        GarrisonContainModuleData data;
        record = &data;
        // The lines are wrapped in a Garrison block, whose entry above passes the single field to
        // the parser.
        EXPECT_EQ(Tests::loadDefinitionText(blocks, std::string("Garrison\n") + c.lines + "End\n"), c.code) << c.lines;
        EXPECT_EQ(data.getInitialRoster().templateName, c.name) << c.lines;
        EXPECT_EQ(data.getInitialRoster().count, c.count) << c.lines;
    }
}

TEST(ContainModuleSaveTest, AGarrisonResumesIdenticallyAndRefusesATeamThatIsGone)
{
    Tests::ModuleBenchCase bench;
    // A full heal takes 30 frames, longer than the 18 that the bench runs in all.
    bench.definitions = garrisonTypes("    ContainMax = 5\n    HealObjects = Yes\n    TimeForFullHeal = 1000\n");
    bench.typeName = "House";
    bench.moduleTag = "ModuleTag_Contain";
    bench.setup = [](DamageTestHarness& harness, Object& house) {
        // Both units belong to player 2, so the save holds a house that has changed hands and
        // remembers its previous team.
        house.getContain()->addToContain(harness.place("Dummy", 2, {30.0f, 0.0f, 0.0f}));
        house.getContain()->addToContain(harness.place("Rifleman", 2, {30.0f, 0.0f, 0.0f}));
    };
    bench.framesBefore = 3;
    bench.framesAfter = 15;
    Tests::checkSaveRoundTrip(bench);

    GarrisonWorld world;
    world.occupy("Dummy", 2);
    std::vector<uint8_t> saved = Tests::savedBytes(*world.garrison);
    // The previous team's id is followed by the flag, the 40 slots of 20 bytes with their count, the
    // slots in use, the 1440 bytes of points, two flags and the spot.
    ASSERT_GT(saved.size(), 2265u);
    // Counted from the end: 4 for the team id, 1 for the flag, 802 for the slots with their count,
    // 4 for the slots in use, 1440 for the points, 2 for the flags and 12 for the spot make 2265.
    // The size is checked first because the subtraction is unsigned and would wrap around.
    const size_t teamAt = saved.size() - 2265;
    // Two changed bytes give a team id far above those in this small world, so no team is found
    // for it.
    saved[teamAt] = 0xEE;
    saved[teamAt + 1] = 0xEE;
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*world.garrison, saved); }), XFER_STATUS_BAD_VALUE);
}

} // namespace
