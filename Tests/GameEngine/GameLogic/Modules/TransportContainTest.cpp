// The transport container: room in transport slots, the same-player rule, the exit delay and the
// wait while aloft, a capture, the second-weapon timing a cliff jumper shares with its rider, riders
// who cannot stand where the vehicle dies, the initial payload and LOADED, and its save.

#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Builds the types with extra settings put inside the Carrier's container block, so each line
// passed in must end with a newline. Trooper takes one slot and Heavy two. Stuck has an AI that
// records its commands but no locomotor, while Trooper has no AI at all, and several tests rest on
// these differences.
std::string transportTypes(const std::string& containLines)
{
    return "Object Trooper\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
           "Object Heavy\n  KindOf = INFANTRY\n  TransportSlotCount = 2\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
           "Object Stuck\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Carrier\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n"
           "    InitialHealth = 300\n  End\n  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n" +
           containLines + "  End\nEnd\n";
}

// One carrier with 5 slots, owned by player 0, and its container as the type under test. Both
// pointers belong to objects held by the harness.
struct TransportWorld {
    explicit TransportWorld(const std::string& containLines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(transportTypes(containLines));
        carrier = harness.place("Carrier", 0, {});
        transport = carrier != nullptr ? dynamic_cast<TransportContain*>(carrier->getContain()) : nullptr;
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_NE(transport, nullptr);
    }
    // Puts a new rider of the carrier's own player aboard at once, with no walking or docking.
    // Adding does not ask for room here, so the check with true comes first and reports a rider
    // that should not fit.
    Object* board(const char* type)
    {
        Object* rider = harness.place(type, 0, {20.0f, 0.0f, 0.0f});
        EXPECT_TRUE(transport->isValidContainerFor(rider, true)) << type;
        transport->addToContain(rider);
        return rider;
    }

    DamageTestHarness harness;
    Object* carrier = nullptr;
    TransportContain* transport = nullptr;
};

TEST(TransportContainTest, SlotsCountEachRidersTransportSlotsAndOnlyTheOwnPlayerBoards)
{
    TransportWorld world;
    world.board("Heavy");
    world.board("Heavy");
    // Two riders at two slots each take 4 slots. The container counts 2 riders by itself, so 2 are
    // extra.
    EXPECT_EQ(world.transport->getExtraSlotsInUse(), 2);
    int32_t total = 0;
    int32_t full = 0;
    ASSERT_TRUE(world.transport->getPipInfo(total, full));
    EXPECT_EQ(total, 5);
    EXPECT_EQ(full, 4);
    // One of the 5 slots is left, so a Trooper fits and a Heavy does not. The objects asked about
    // are only placed and never boarded, so each question meets the same 4 taken slots.
    EXPECT_TRUE(world.transport->isValidContainerFor(world.harness.place("Trooper", 0, {}), true));
    EXPECT_FALSE(world.transport->isValidContainerFor(world.harness.place("Heavy", 0, {}), true));
    EXPECT_TRUE(world.transport->isValidContainerFor(world.harness.place("Heavy", 0, {}), false))
        << "room is not asked";

    // The relation is set in both directions, since each player holds its own view of the other.
    world.harness.players.setRelation(1, 0, ALLIES);
    world.harness.players.setRelation(0, 1, ALLIES);
    Object* ally = world.harness.place("Trooper", 1, {});
    ASSERT_EQ(ally->getRelationshipTo(world.carrier), ALLIES);
    // Room is left out of the question with false, so a refusal can only come from the owner.
    EXPECT_FALSE(world.transport->isValidContainerFor(ally, false))
        << "allies may enter, but a transport takes its own player";
}

TEST(TransportContainTest, TheFirstRiderLoadsTheVehicleAndRidersAreHeldUntilTheyLeave)
{
    // The bit is looked up by name, so the test does not depend on its position among the
    // conditions.
    const int loaded = ModelConditionFlags::bitOf("LOADED");
    TransportWorld world;
    Object* first = world.board("Trooper");
    EXPECT_TRUE(world.carrier->getModelConditionFlags().test(loaded));
    EXPECT_TRUE(first->isDisabledByType(DISABLED_HELD));
    Object* second = world.board("Trooper");
    world.transport->removeFromContain(first, false);
    // The condition belongs to the vehicle and not to the rider who caused it, so it stays until
    // the last one has left.
    EXPECT_TRUE(world.carrier->getModelConditionFlags().test(loaded));
    EXPECT_FALSE(first->isDisabledByType(DISABLED_HELD));
    world.transport->removeFromContain(second, false);
    EXPECT_FALSE(world.carrier->getModelConditionFlags().test(loaded));
}

TEST(TransportContainTest, ExitsWaitTheExitDelayAndForTheVehicleToLand)
{
    TransportWorld world("    ExitDelay = 1000\n");
    world.harness.runFrame();
    Object* first = world.board("Trooper");
    world.board("Trooper");
    // Boarding must not start the delay. Only an exit through the door does.
    EXPECT_FALSE(world.transport->isExitBusy());
    world.transport->exitObjectThroughDoor(first, 0);
    int frames = 0;
    // The limit of 100 ends the loop if the door never becomes free, and the count below then
    // fails. 1000 ms are 30 frames.
    while (world.transport->isExitBusy() && frames < 100) {
        world.harness.runFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 30);

    // A second world without an ExitDelay, so that the height is the only thing that can hold the
    // exit.
    TransportWorld aloft("    DelayExitInAir = Yes\n");
    aloft.board("Trooper");
    aloft.carrier->setPosition(DamageTestHarness::at({0.0f, 0.0f, 30.0f}));
    EXPECT_TRUE(aloft.transport->isExitBusy()) << "nobody leaves while it hovers";
    // The door is free as soon as the vehicle is down, with no frame run in between.
    aloft.carrier->setPosition(DamageTestHarness::at({0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(aloft.transport->isExitBusy());
}

TEST(TransportContainTest, ACapturedVehicleOrdersItsRidersOutAndAnUnmannedOnePutsThemOutAtOnce)
{
    for (const bool unmanned : {false, true}) {
        TransportWorld world;
        // The two riders differ in their AI: Stuck can record an order, Trooper cannot receive
        // one.
        Object* walker = world.board("Stuck");
        Object* passive = world.board("Trooper");
        if (unmanned)
            world.carrier->setDisabled(DISABLED_UNMANNED);
        world.carrier->setTeam(world.harness.players.player(1).getDefaultTeam());
        // No frame is run after the change of team, so both the orders and the removal must have
        // happened inside setTeam.
        const auto& commands = DamageTestHarness::module<Tests::TestAIUpdate>(walker)->commands;
        if (unmanned) {
            // Even the rider without an AI is out, since here the container removes its riders
            // itself and does not wait for them to obey.
            EXPECT_EQ(world.transport->getContainCount(), 0u);
            EXPECT_EQ(walker->getContainedBy(), nullptr);
        } else {
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(commands.back().command, AICMD_EXIT);
            EXPECT_EQ(commands.back().object, world.carrier);
            EXPECT_EQ(passive->getContainedBy(), world.carrier) << "a rider without an AI gets no order";
        }
    }
}

TEST(TransportContainTest, ACliffJumperAndItsHeroSalvagerRiderShareTheirSecondWeaponsTiming)
{
    struct Case {
        const char* vehicleKinds;
        const char* riderKinds;
        bool shared;
    };
    // Only the first case has both the cliff jumper and the hero salvager. Each of the others
    // lacks one kind, which shows that neither is enough alone.
    const Case cases[] = {
        {"VEHICLE CLIFF_JUMPER", "INFANTRY HERO SALVAGER", true},
        {"VEHICLE", "INFANTRY HERO SALVAGER", false},
        {"VEHICLE CLIFF_JUMPER", "INFANTRY HERO", false},
    };
    for (const Case& test : cases) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        // Both objects carry the same gun with a delay of 1000 ms, so their next-shot frames can
        // be compared directly and lie well ahead after a shot.
        const std::string armed =
            "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Gun\n  End\n";
        harness.load(
            std::string("Weapon Gun\n  PrimaryDamage = 10\n  AttackRange = 100\n  DelayBetweenShots = 1000\nEnd\n") +
            "Object Jumper\n  KindOf = " + test.vehicleKinds + "\n" + armed +
            "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n"
            "Object Salvager\n  KindOf = " +
            test.riderKinds + "\n  TransportSlotCount = 1\n" + armed + "End\n");
        Object* jumper = harness.place("Jumper", 0, {});
        Object* rider = harness.place("Salvager", 0, {10.0f, 0.0f, 0.0f});
        auto* transport = dynamic_cast<TransportContain*>(jumper->getContain());
        ASSERT_NE(transport, nullptr);
        Weapon* vehicleGun = jumper->getWeaponSet()->weaponInSlot(SECONDARY_WEAPON);
        Weapon* riderGun = rider->getWeaponSet()->weaponInSlot(SECONDARY_WEAPON);
        ASSERT_NE(vehicleGun, nullptr);
        ASSERT_NE(riderGun, nullptr);

        harness.runFrame();
        // The rider fires before it boards, while the vehicle's gun has not been used. Equal
        // frames after boarding can then only come from the rider's timing being passed on.
        riderGun->fireWeapon(rider, jumper, nullptr);
        const uint32_t riderNext = riderGun->getPossibleNextShotFrame();
        ASSERT_GT(riderNext, harness.logic.getFrame()) << test.vehicleKinds << " / " << test.riderKinds;
        transport->addToContain(rider);
        // The comparison is checked against the flag in both directions, so a pair that must not
        // share has to show different frames.
        EXPECT_EQ(vehicleGun->getPossibleNextShotFrame() == riderNext, test.shared) << test.riderKinds;

        // 40 frames outlast the 30 of the delay. The vehicle's next shot then gives a frame later
        // than the rider's old one, and the two cannot agree by chance.
        for (int frame = 0; frame < 40; ++frame)
            harness.runFrame();
        vehicleGun->fireWeapon(jumper, rider, nullptr);
        const uint32_t vehicleNext = vehicleGun->getPossibleNextShotFrame();
        transport->removeFromContain(rider, false);
        // On leaving, the timing goes the other way, from the vehicle back to the rider.
        EXPECT_EQ(riderGun->getPossibleNextShotFrame() == vehicleNext, test.shared) << test.riderKinds;
    }
}

TEST(TransportContainTest, AnIdleRiderLooksForATargetAsSoonAsItLeavesUnlessTheVehicleSaysNo)
{
    for (const bool reset : {true, false}) {
        TransportWorld world(reset ? "" : "    ResetMoodCheckTimeOnExit = No\n");
        // The type is added to a world already loaded. Scout has a real AI, as the mood check is
        // kept there and the other riders have none that would do.
        world.harness.load("Object Scout\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
                           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
        Object* scout = world.harness.place("Scout", 0, {20.0f, 0.0f, 0.0f});
        auto* ai = dynamic_cast<AIUpdate*>(scout->getAI());
        ASSERT_NE(ai, nullptr);
        world.harness.runFrame();
        world.transport->addToContain(scout);
        for (int frame = 0; frame < 5; ++frame)
            world.harness.runFrame();
        // Frame 1000 is far beyond the few frames run here, so a reset to the current frame cannot
        // be mistaken for the value left alone.
        ai->setNextMoodCheckFrame(1000);
        world.transport->removeFromContain(scout, false);
        // With the reset, the next check is due in the very frame of the exit. With the setting at
        // No, the 1000 must survive.
        EXPECT_EQ(ai->getNextMoodCheckFrame(), reset ? world.harness.logic.getFrame() : 1000u) << reset;
    }
}

TEST(TransportContainTest, RidersThatCannotStandWhereTheVehicleDiesDieOrVanishWithIt)
{
    for (bool destroy : {false, true}) {
        TransportWorld world(destroy ? "    DestroyRidersWhoAreNotFreeToExit = Yes\n" : "");
        // A rider without a locomotor has no ground it can stand on.
        Object* stuck = world.board("Stuck");
        // The id is kept because the rider may be gone after the vehicle's death, and its pointer
        // must not be used then.
        const ObjectID id = stuck->getID();
        EXPECT_FALSE(world.transport->isRiderFreeToExit(stuck));
        // The door is refused for the same reason as the exit, so such a rider can never reserve
        // one and block it.
        EXPECT_EQ(world.transport->reserveExitDoor(nullptr, stuck), ExitInterface::DOOR_NONE_AVAILABLE);
        world.carrier->kill();
        if (destroy) {
            // Destroyed objects leave the world at the end of a frame, so one has to run before
            // the lookup can fail.
            world.harness.runFrame();
            EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
        } else {
            // In the default case the rider is still an object after the kill, which is why its
            // pointer may be read here.
            EXPECT_TRUE(stuck->isEffectivelyDead());
            EXPECT_TRUE(stuck->getBodyModule()->getHealth() <= 0.0f) << "killed, not removed";
        }
    }
}

TEST(TransportContainTest, APayloadLargerThanTheSlotsLeavesTheSurplusOutside)
{
    TransportWorld world("    InitialPayload = Trooper 7\n");
    EXPECT_EQ(world.transport->getContainCount(), 0u) << "the payload is made at the first update";
    // Creation waits for the container's own update, so frames have to run before anything is
    // counted.
    world.harness.runFrame();
    world.harness.runFrame();
    EXPECT_EQ(world.transport->getContainCount(), 5u);
    EXPECT_TRUE(world.transport->isPayloadCreated());
    size_t outside = 0;
    // All seven troopers are made, but only 5 fit at one slot each. The walk over the whole world
    // counts those outside, 7 - 5 = 2.
    for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate()->getName() == AsciiString("Trooper") && object->getContainedBy() == nullptr)
            ++outside;
    EXPECT_EQ(outside, 2u);
}

TEST(ContainModuleSaveTest, ATransportResumesIdenticallyFromItsSave)
{
    Tests::ModuleBenchCase bench;
    // Payload, exit delay and regeneration are all in use, so the save has running state to carry.
    // The two troopers and the Heavy added below take 4 of the 5 slots.
    bench.definitions =
        transportTypes("    InitialPayload = Trooper 2\n    ExitDelay = 300\n    HealthRegen%PerSec = 10\n");
    bench.typeName = "Carrier";
    bench.moduleTag = "ModuleTag_Contain";
    bench.setup = [](DamageTestHarness& harness, Object& carrier) {
        Object* heavy = harness.place("Heavy", 0, {20.0f, 0.0f, 0.0f});
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        // The Heavy boards with 100 - 60 = 40 health. At 10 percent a second the 22 frames of the
        // bench restore less than 10 points, so it is still healing both at the save and at the
        // end.
        hurt.in.amount = 60.0f;
        heavy->attemptDamage(hurt);
        carrier.getContain()->addToContain(heavy);
    };
    // Two frames are enough for the payload to be made, so the save holds riders from the payload
    // beside the one boarded by hand.
    bench.framesBefore = 2;
    bench.framesAfter = 20;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
