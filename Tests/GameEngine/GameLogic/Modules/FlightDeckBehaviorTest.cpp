// The carrier's flight deck: its spaces slot by slot, launch waves with the ramps, replacements
// through the production queue, relayed idle orders, its saves and its definition checks.

#include "GameEngine/GameLogic/Object/Behavior/FlightDeckBehavior.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SnapshotFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// The launch test reads this bit frame by frame to see when the ramp of the first runway goes up.
const int DOOR_2_OPENING = ModelConditionFlags::bitOf("DOOR_2_OPENING");
const int DOOR_2_CLOSING = ModelConditionFlags::bitOf("DOOR_2_CLOSING");
const int DOOR_3_OPENING = ModelConditionFlags::bitOf("DOOR_3_OPENING");

using Tests::deckSpace;

// A carrier of player 0 with its deck filled and ready. Tests reach the aircraft by space number
// and read the orders that each aircraft's test AI has recorded.
struct CarrierWorld {
    explicit CarrierWorld(const std::string& deckLines = "")
    {
        // The bones are in the table before the carrier is placed, as the deck's spaces lie at
        // bone positions.
        Tests::addCarrierBones(bones, "Carrier");
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(Tests::carrierDefinitions(deckLines) + Tests::aircraftDefinitions());
        // Enough to pay for the replacements, which cost 100 each.
        harness.players.player(0).money = 10000;
        carrier = harness.place("Carrier", 0, {});
        deck = DamageTestHarness::module<FlightDeckBehavior>(carrier);
        // A module made now first runs on the next frame.
        run(2);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // Looks the occupant up anew at each call, and gives null for a space whose aircraft is gone.
    // The deck may move or replace aircraft, so keep the pointer or the ID when a test has to
    // follow one aircraft and not one space.
    Object* aircraft(int32_t space) const { return harness.logic.findObjectByID(deck->getSpaceOccupant(space)); }
    // The cast is dereferenced unchecked, so pass just objects whose AI is a TestAIUpdate. The
    // carrier's target, for example, is never passed here.
    static Tests::TestAIUpdate& ai(Object* object) { return *dynamic_cast<Tests::TestAIUpdate*>(object->getAI()); }
    // The carrier's player gives it an order.
    void order(AICommandType kind, Object* target = nullptr)
    {
        // The order goes straight to the deck with the player as its source, and the deck hands
        // that source on to the aircraft. Orders without a target leave the object null.
        AICommandRecord command(kind, CMD_FROM_PLAYER);
        command.object = target;
        deck->dispatchCommand(command);
    }
    // The front aircraft of both runways are busy and hold their runway, ready to be launched.
    void readyFrontRow()
    {
        // Spaces 0 and 1 are the first slots of runways 1 and 2.
        for (int32_t space = 0; space < 2; ++space) {
            ai(aircraft(space)).idle = false;
            // The second argument is false for a take-off and true for a landing. A failing ASSERT
            // leaves this helper but not the test that called it.
            ASSERT_TRUE(deck->reserveRunway(aircraft(space)->getID(), false));
        }
    }
    int countOf(const char* type) const
    {
        int count = 0;
        // Walks the whole object list. Destroyed objects can still be linked there, so they are
        // skipped by their status.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == type && !object->testStatus(OBJECT_STATUS_DESTROYED))
                ++count;
        return count;
    }

    // Declared before the harness and so destroyed after it: the bones outlast the carrier that
    // uses them.
    Tests::ScopedBoneTable bones;
    DamageTestHarness harness;
    Object* carrier = nullptr;
    FlightDeckBehavior* deck = nullptr;
};

TEST(FlightDeckBehaviorTest, TheDeckIsBuiltSlotBySlotAndFilledWithThePayload)
{
    CarrierWorld world;
    ASSERT_EQ(world.deck->getSpaceCount(), 6);
    // Pairs of runway and slot. The spaces alternate between the runways, so a space is 2 x (slot
    // - 1) + (runway - 1): space 3 is runway 2, slot 2, and runway 1 owns spaces 0, 2 and 4.
    const int order[6][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
    for (int32_t space = 0; space < 6; ++space) {
        // The bone positions are relative to the carrier, and at() shifts them to where the
        // harness places it.
        const Coord3D expected = DamageTestHarness::at(deckSpace(order[space][0], order[space][1]));
        EXPECT_FLOAT_EQ(world.deck->getSpacePosition(space).x, expected.x) << space;
        EXPECT_FLOAT_EQ(world.deck->getSpacePosition(space).y, expected.y) << space;
        Object* jet = world.aircraft(space);
        ASSERT_NE(jet, nullptr) << space;
        EXPECT_EQ(jet->getTemplate()->getName(), "Jet");
        EXPECT_EQ(jet->getProducerID(), world.carrier->getID());
        EXPECT_TRUE(jet->testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET));
        EXPECT_FLOAT_EQ(jet->getPosition()->x, expected.x);
        EXPECT_FLOAT_EQ(jet->getPosition()->y, expected.y);
    }
    EXPECT_FALSE(world.carrier->testStatus(OBJECT_STATUS_NO_ATTACK));
    // Six jets fill the six spaces, so a seventh finds no room.
    EXPECT_FALSE(world.deck->hasAvailableSpaceFor(world.harness.thing("Jet")));
    // Only the front row takes off.
    EXPECT_FALSE(world.deck->reserveRunway(world.aircraft(2)->getID(), false));
    // The aircraft in space 2 may not take off from the second slot, but it may reserve the same
    // runway to land. Space 4 belongs to runway 1 too and is refused while that reservation
    // stands.
    EXPECT_TRUE(world.deck->reserveRunway(world.aircraft(2)->getID(), true));
    EXPECT_FALSE(world.deck->reserveRunway(world.aircraft(4)->getID(), true)) << "one landing at a time";
}

TEST(FlightDeckBehaviorTest, AnAttackOrderLaunchesOneAircraftPerRunwayPerWaveAfterTheRamp)
{
    CarrierWorld world;
    // Without busy front aircraft that hold their runways there would be nothing to launch.
    world.readyFrontRow();
    Object* target = world.harness.place("Target", 1, {300.0f, 0.0f, 0.0f});
    world.order(AICMD_ATTACK_OBJECT, target);
    EXPECT_EQ(world.deck->getRelayedCommand(), AICMD_ATTACK_OBJECT);
    // Frame by frame: when each front aircraft got its order and when runway 1's ramp was up.
    std::vector<int> launches[2];
    std::vector<int> rampUp;
    // 60 frames have room for two waves but not for three, as the waves are 39 frames apart.
    for (int frame = 1; frame <= 60; ++frame) {
        // The test AI keeps the orders it receives, so a longer list after the frame means that
        // the aircraft got an order in that very frame.
        const std::size_t before[2] = {CarrierWorld::ai(world.aircraft(0)).commands.size(),
                                       CarrierWorld::ai(world.aircraft(1)).commands.size()};
        world.run(1);
        for (int32_t runway = 0; runway < 2; ++runway)
            if (CarrierWorld::ai(world.aircraft(runway)).commands.size() != before[runway])
                launches[runway].push_back(frame);
        if (world.carrier->getModelConditionFlags().test(DOOR_2_OPENING))
            rampUp.push_back(frame);
    }
    ASSERT_EQ(launches[0].size(), 2u);
    EXPECT_EQ(launches[1], launches[0]) << "both runways launch together";
    // Holds for the first wave: the ramp has to be fully up before the aircraft may go.
    EXPECT_EQ(rampUp.front(), launches[0][0] - 9) << "the ramp is up LaunchRampDelay (9 frames) before the launch";
    // The ramp comes down 6 frames after the launch and goes up again when the wave delay (30) ends.
    EXPECT_EQ(launches[0][1] - launches[0][0], 30 + 9);
    const AICommandRecord& launch = CarrierWorld::ai(world.aircraft(0)).commands.front();
    // The deck was told to attack, but hands the order on as a forced attack with the same target
    // and source.
    EXPECT_EQ(launch.command, AICMD_FORCE_ATTACK_OBJECT);
    EXPECT_EQ(launch.object, target);
    EXPECT_EQ(launch.source, CMD_FROM_PLAYER);
    for (int32_t space = 2; space < 6; ++space)
        EXPECT_TRUE(CarrierWorld::ai(world.aircraft(space)).commands.empty()) << "the back rows wait";

    // A target that is gone ends the launches.
    world.harness.logic.destroyObject(target);
    world.run(2);
    // -1 means that no order is being relayed.
    EXPECT_EQ(world.deck->getRelayedCommand(), -1);
}

TEST(FlightDeckBehaviorTest, LostAircraftAreReplacedOneAtATimeAndPaidFor)
{
    CarrierWorld world;
    // Both lost jets stood on runway 2, in its second and third slots. The IDs are taken before
    // either is destroyed, because the spaces are looked up by occupant.
    const ObjectID lost[2] = {world.aircraft(3)->getID(), world.aircraft(5)->getID()};
    for (ObjectID id : lost)
        world.harness.logic.destroyObject(world.harness.logic.findObjectByID(id));
    Tests::FakePlayer& player = world.harness.players.player(0);
    std::vector<int> paidFrames;
    for (int frame = 1; frame <= 70; ++frame) {
        // Counting the withdrawals around a single frame gives the frame of each payment.
        const std::size_t paid = player.withdrawals.size();
        world.run(1);
        if (player.withdrawals.size() != paid)
            paidFrames.push_back(frame);
    }
    ASSERT_EQ(paidFrames.size(), 2u);
    // Two elements of 100 each: one payment per lost jet.
    EXPECT_EQ(player.withdrawals, std::vector<uint32_t>(2, 100u));
    // The second payment has to wait until the first replacement has docked and the delay has
    // passed again, which makes 45 frames and fits into the 70.
    EXPECT_EQ(paidFrames[1] - paidFrames[0], 15 + 30) << "DockAnimationDelay + ReplacementDelay apart";
    EXPECT_EQ(world.countOf("Jet"), 6);
    for (int32_t space = 0; space < 6; ++space)
        EXPECT_NE(world.aircraft(space), nullptr) << space;
    // A replacement taxis from its runway's taxi point to the free space.
    Object* replacement = world.aircraft(3);
    // The new jet's first order is the way to its space: a path with a single point, the position
    // of space 3.
    const std::vector<AICommandRecord>& commands = CarrierWorld::ai(replacement).commands;
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().command, AICMD_FOLLOW_EXIT_PATH);
    ASSERT_EQ(commands.front().positionList.size(), 1u);
    EXPECT_FLOAT_EQ(commands.front().positionList[0].y, DamageTestHarness::at(deckSpace(2, 2)).y);
}

TEST(FlightDeckBehaviorTest, AnIdleOrderCallsOnlyTheFlyingAircraftHome)
{
    CarrierWorld world;
    Object* flying = world.aircraft(2);
    // The status alone makes the jet count as flying. It keeps space 2 on the deck.
    flying->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
    // Stands in for the jet side of the AI in space 4, with an attack order that has not been
    // carried out yet.
    Tests::TestJet pending;
    pending.pendingKind = AICMD_ATTACK_OBJECT;
    pending.setFlag(JetAIUpdateInterface::PENDING_COMMAND, true);
    Object* busy = world.aircraft(4);
    CarrierWorld::ai(busy).idle = false;
    CarrierWorld::ai(busy).jet = &pending;
    world.order(AICMD_IDLE);
    const std::vector<AICommandRecord>& home = CarrierWorld::ai(flying).commands;
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0].command, AICMD_ENTER);
    EXPECT_EQ(home[0].object, world.carrier);
    // Space 4 is in this list as well: the grounded jet loses its pending order but gets no new
    // one.
    for (int32_t space : {0, 1, 3, 4, 5})
        EXPECT_TRUE(CarrierWorld::ai(world.aircraft(space)).commands.empty()) << space;
    EXPECT_FALSE(pending.hasFlag(JetAIUpdateInterface::PENDING_COMMAND)) << "a grounded jet forgets its pending order";
}

TEST(FlightDeckBehaviorTest, AnAircraftMovesUpToTheFrontOfTheOpenSpacesBeforeIt)
{
    CarrierWorld world;
    Object* back = world.aircraft(4); // runway 1, third slot
    // Opens space 0, the front of runway 1. Between it and the jet in space 4 stands the idle jet
    // in space 2.
    world.harness.logic.destroyObject(world.aircraft(0));
    Coord3D space;
    int32_t from = -1;
    int32_t to = -1;
    // A refusal leaves the target index at the -1 it was given.
    EXPECT_FALSE(world.deck->reassignParkingSpace(back->getID(), space, from, to))
        << "an idle aircraft parked in the second slot ends the run of open spaces";
    EXPECT_EQ(to, -1);

    Object* middle = world.aircraft(2);
    // Once its owner is flying, space 2 no longer blocks the way. The jet behind moves past it
    // from 4 to 0, while space 2 stays reserved for the flying jet.
    middle->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
    ASSERT_TRUE(world.deck->reassignParkingSpace(back->getID(), space, from, to));
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 0) << "the frontmost open space";
    EXPECT_EQ(world.deck->getSpaceOccupant(0), back->getID());
    EXPECT_FLOAT_EQ(space.y, world.deck->getSpacePosition(0).y);
    EXPECT_EQ(world.deck->getSpaceOccupant(2), middle->getID()) << "the flying aircraft keeps its space";
    ASSERT_NE(world.deck->getRunwayTaxiPoints(back->getID()), nullptr);
    EXPECT_EQ(world.deck->getRunwayTaxiPoints(back->getID())->size(), 1u);
    // An ID that is not on the deck has no runway, and so no taxi points.
    EXPECT_EQ(world.deck->getRunwayTaxiPoints(INVALID_ID), nullptr);
}

TEST(FlightDeckBehaviorTest, TheCleanupMovesAnIdleAircraftForwardIntoAFreeSpace)
{
    // 100 ms are 3 frames, so the 4 frames below contain one cleanup. The follow period of 30
    // frames lies outside them.
    CarrierWorld world("    ParkingCleanupPeriod = 100\n    HumanFollowPeriod = 1000\n");
    Object* second = world.aircraft(2); // runway 1, second slot
    world.harness.logic.destroyObject(world.aircraft(0));
    world.run(4);
    EXPECT_EQ(world.deck->getSpaceOccupant(0), second->getID()) << "the idle aircraft behind moves up";
    // The mark is set along with the order to roll forward, so the move counts as a change of
    // parking space.
    EXPECT_TRUE(second->testStatus(OBJECT_STATUS_REASSIGN_PARKING));
    const std::vector<AICommandRecord>& commands = CarrierWorld::ai(second).commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, AICMD_FOLLOW_EXIT_PATH);
    EXPECT_EQ(commands[0].object, world.carrier);
    ASSERT_EQ(commands[0].positionList.size(), 1u);
    EXPECT_FLOAT_EQ(commands[0].positionList[0].y, world.deck->getSpacePosition(0).y);
    EXPECT_TRUE(CarrierWorld::ai(world.aircraft(1)).commands.empty()) << "the full runway stays as it is";
}

TEST(FlightDeckBehaviorTest, TheRampsStayRaisedThroughASave)
{
    CarrierWorld world;
    world.readyFrontRow();
    world.order(AICMD_ATTACK_OBJECT, world.harness.place("Target", 1, {300.0f, 0.0f, 0.0f}));
    // Three frames are enough to raise both ramps but fewer than the 9 before a launch, so the
    // save falls into the time when the launch is still pending.
    world.run(3);
    ASSERT_TRUE(world.deck->isRampRaised(0));
    ASSERT_TRUE(world.deck->isRampRaised(1));
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.deck);

    // A second world that was never given an order, so its ramps are down and what it shows after
    // the load comes from the saved bytes.
    CarrierWorld fresh;
    ASSERT_FALSE(fresh.deck->isRampRaised(0));
    Tests::loadBytes(*fresh.deck, saved);
    EXPECT_TRUE(fresh.deck->isRampRaised(0));
    EXPECT_TRUE(fresh.deck->isRampRaised(1));
    EXPECT_EQ(fresh.deck->getRelayedCommand(), AICMD_ATTACK_OBJECT);
    // Saving again must give the same bytes, which shows that the load dropped and altered nothing
    // that is written.
    EXPECT_EQ(Tests::savedBytes(*fresh.deck), saved);
}

TEST(FlightDeckBehaviorTest, ACarrierContinuesIdenticallyAfterALoad)
{
    // The bench does not set up bones itself, so the table is filled here and has to live until
    // the round trip is done.
    Tests::ScopedBoneTable bones;
    Tests::addCarrierBones(bones, "Carrier");
    Tests::ModuleBenchCase bench;
    bench.definitions = Tests::carrierDefinitions("    HealAmountPerSecond = 5\n") + Tests::aircraftDefinitions();
    bench.typeName = "Carrier";
    bench.moduleTag = "ModuleTag_Deck";
    bench.setup = [](DamageTestHarness& harness, Object& carrier) {
        harness.players.player(0).money = 1000;
        auto& deck = *DamageTestHarness::module<FlightDeckBehavior>(&carrier);
        deck.hasAvailableSpaceFor(nullptr); // builds the deck
        // Puts the front row into the state that a launch needs, as readyFrontRow does for a
        // CarrierWorld.
        for (int32_t space = 0; space < 2; ++space) {
            Object* jet = harness.logic.findObjectByID(deck.getSpaceOccupant(space));
            dynamic_cast<Tests::TestAIUpdate*>(jet->getAI())->idle = false;
            deck.reserveRunway(jet->getID(), false);
        }
        // A lost jet keeps the replacement work going, so the production side is part of the
        // comparison too.
        harness.logic.destroyObject(harness.logic.findObjectByID(deck.getSpaceOccupant(5)));
        AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_PLAYER);
        attack.object = harness.place("Target", 1, {300.0f, 0.0f, 0.0f});
        deck.dispatchCommand(attack);
    };
    // The split after 5 frames falls into the 9 frames before the first launch. The loaded deck
    // has to finish that launch by itself within the next 40.
    bench.framesBefore = 5;
    bench.framesAfter = 40;
    Tests::checkSaveRoundTrip(bench);
}

TEST(FlightDeckBehaviorTest, ALoadRefusesCountsAndOrdersThatDoNotFitTheDeck)
{
    CarrierWorld world;
    std::vector<uint8_t> saved = Tests::savedBytes(*world.deck);
    // The relayed kind stands 4 + 3 x 4 bytes before the two runways' timers (count, 2 x 17 bytes).
    const std::size_t kindAt = saved.size() - (4 + 2 * 17) - 12 - 4;
    // Changing this one byte is enough to turn the kind into an order that the deck does not
    // relay.
    saved[kindAt] = 99;
    try {
        Tests::loadBytes(*world.deck, saved);
        ADD_FAILURE() << "an order the deck never relays loaded";
    } catch (SaveCode code) {
        // The catch takes just a SaveCode. An exception of another type gets past it and fails the
        // test as well.
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
    }
}

TEST(FlightDeckBehaviorTest, ARunwayCountOrSpaceListTheDeckCannotBuildIsADefinitionError)
{
    struct Case {
        const char* lines;
        const char* message;
    };
    // The first case asks for more runways than the deck supports. The second raises the number of
    // spaces but leaves the runway's list at three names, so the two no longer agree.
    for (const Case& test :
         {Case{"    NumRunways = 3\n", "NumRunways is 3"},
          Case{"    NumSpacesPerRunway = 4\n", "Runway1Spaces names 3 spaces of NumSpacesPerRunway 4"}}) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        // Loading the text succeeds even with the bad values; the check comes in postProcessLoad,
        // when the whole module is known.
        harness.load(Tests::carrierDefinitions(test.lines) + Tests::aircraftDefinitions());
        try {
            harness.modules.postProcessLoad();
            ADD_FAILURE() << test.lines;
        } catch (const INIException& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(test.message), std::string::npos) << text;
            // The error has to name a line of the definition, although it is raised after the text
            // was read.
            EXPECT_NE(text.find("(Line: 9)"), std::string::npos) << text;
        }
    }
}

} // namespace
