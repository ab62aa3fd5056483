// The airfield: the order of its spaces and the reservation at queue time, the runway line, the
// parking offset, healing, what dies with the airfield, and its saves.

#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::TestJet;

// Aircraft on the real airfield AI (no locomotors: they answer the airfield and enter their
// states, they do not move): "RealJet" and "RealJet10" with a parking offset of 10.
std::string realJetDefinitions()
{
    std::string text;
    // The offset doubles as the name suffix: "0" adds nothing and gives RealJet, "10" gives
    // RealJet10. The same string is written as ParkingOffset, so name and data cannot drift apart.
    for (const char* offset : {"0", "10"})
        text += std::string("Object RealJet") + (offset[0] == '0' ? "" : offset) +
                "\n  KindOf = AIRCRAFT VEHICLE\n  BuildCost = 100\n  BuildTime = 0.1\n"
                "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
                "  Behavior = JetAIUpdate ModuleTag_AI\n    ParkingOffset = " +
                offset + "\n  End\nEnd\n";
    return text;
}

// An airfield of player 0 at the origin with its parking and production modules at hand.
// `parkingLines` is handed to the airfield's definition, for example to set NumCols or the healing
// rate.
struct AirfieldWorld {
    explicit AirfieldWorld(const std::string& parkingLines = "")
    {
        // The bones are in the table before the airfield is placed, and the module kinds before
        // the definitions that name them.
        Tests::addAirfieldBones(bones, "Airfield");
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(Tests::airfieldDefinitions(parkingLines) + Tests::aircraftDefinitions() +
                                realJetDefinitions());
        airfield = harness.place("Airfield", 0, {});
        parking = DamageTestHarness::module<ParkingPlaceBehavior>(airfield);
        production = DamageTestHarness::module<ProductionUpdate>(airfield);
        harness.players.player(0).money = 10000;
    }
    // A jet of player 0 answering with `answers` (may be null), `height` above the ground.
    Object* jet(TestJet* answers = nullptr, float height = 0.0f)
    {
        Object* object = harness.place("Jet", 0, {0.0f, -50.0f, height});
        // The aircraft keeps the pointer, so `answers` has to stay alive for as long as the
        // aircraft is asked about its parking.
        ai(object).jet = answers;
        return object;
    }
    // An aircraft of `type` on the real airfield AI, `height` above the ground.
    Object* realJet(const char* type, float height = 0.0f)
    {
        Object* object = harness.place(type, 0, {0.0f, -50.0f, height});
        // Tests go on to dereference jetAIOf(), so a type that came up with another AI is reported
        // here by name.
        EXPECT_NE(jetAIOf(object), nullptr) << type;
        return object;
    }
    // Only for aircraft whose AI is a TestAIUpdate, such as Jet and Heli. A RealJet runs
    // JetAIUpdate, for which the cast gives null.
    static Tests::TestAIUpdate& ai(Object* object) { return *dynamic_cast<Tests::TestAIUpdate*>(object->getAI()); }
    // The airfield keeps only its first space, at its bone (40, 30) but facing +y.
    void turnFirstSpace()
    {
        // Row 0 and row 1 send the space's own x axis to world +y: a point 10 ahead of the bone
        // becomes x = 40, y = 10 + 30 = 40. Assigning a whole row replaces its translation too, so
        // 40 and 30 are repeated in the last column.
        Matrix3D turned;
        turned.Set_Translation({40.0f, 30.0f, 0.0f});
        turned.Row[0] = {0.0f, -1.0f, 0.0f, 40.0f};
        turned.Row[1] = {1.0f, 0.0f, 0.0f, 30.0f};
        // Replaces the whole table, so the other spaces and the runway bones go as well. The
        // airfield already stands by then; call this before the first reservation or frame, as the
        // tests do, so that the spaces are taken from the new table.
        bones.table = BoneTable();
        bones.add("Airfield", {{AsciiString("Runway1Parking1"), turned}});
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // Doubles as the airfield's local frame, because the airfield is placed at the origin without
    // a turn.
    static Coord3D world(const Coord3D& local) { return DamageTestHarness::at(local); }

    // Declared before the harness, so it is built first and destroyed last, and the table outlives
    // the objects that look up bones in it.
    Tests::ScopedBoneTable bones;
    DamageTestHarness harness;
    Object* airfield = nullptr;
    ParkingPlaceBehavior* parking = nullptr;
    ProductionUpdate* production = nullptr;
};

// Compares each axis on its own with a margin of 0.001, as the positions come out of float matrix
// arithmetic. `what` names the point in the failure text.
void expectNear(const Coord3D& actual, const Coord3D& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST(ParkingPlaceBehaviorTest, SpacesRunRowByRowAndAFifthAircraftIsRefusedAtQueueTime)
{
    AirfieldWorld world;
    const ThingTemplate* jetType = world.harness.thing("Jet");
    // Nothing is built yet; each queued aircraft already takes one of the four spaces, which is
    // why the fifth is refused while still in the queue.
    for (int entry = 0; entry < 4; ++entry)
        ASSERT_TRUE(world.production->queueCreateUnit(jetType, world.production->requestUniqueUnitID())) << entry;
    EXPECT_EQ(world.production->canQueueCreateUnit(jetType), 5) << "CANMAKE_PARKING_PLACES_FULL";
    EXPECT_FALSE(world.production->queueCreateUnit(jetType, world.production->requestUniqueUnitID()));
    EXPECT_EQ(world.production->getProductionCount(), 4u);
    // One withdrawal per accepted aircraft: the refusal has to come before any money is taken.
    EXPECT_EQ(world.harness.players.player(0).withdrawals.size(), 4u) << "the refused aircraft costs nothing";
    EXPECT_EQ(world.production->canQueueCreateUnit(world.harness.thing("Heli")), 0)
        << "a helipad aircraft needs no space";

    // Long enough for all four builds; the assertion below stops the test if one is still in the
    // queue, since the loop needs every space occupied.
    world.run(30);
    ASSERT_EQ(world.production->getProductionCount(), 0u);
    // Space i belongs to the i-th aircraft built: Runway1Park1, Runway2Park1, Runway1Park2, Runway2Park2.
    const Coord3D expected[] = {Tests::airfieldParkingBone(1, 1), Tests::airfieldParkingBone(2, 1),
                                Tests::airfieldParkingBone(1, 2), Tests::airfieldParkingBone(2, 2)};
    // Space numbers alternate between the runways: space i lies on runway i % 2 and in row i / 2,
    // both counted from 0, so space 2 is Runway1Park2.
    for (int32_t space = 0; space < 4; ++space) {
        // The airfield stores its occupants by ID, so the object is looked up and may come back
        // null for an empty space.
        Object* aircraft = world.harness.logic.findObjectByID(world.parking->getSpaceOccupant(space));
        ASSERT_NE(aircraft, nullptr) << space;
        EXPECT_EQ(world.parking->getSpaceIndex(aircraft->getID()), space);
        ParkingPlaceInfo info;
        world.parking->calcPPInfo(aircraft->getID(), info);
        expectNear(info.parkingPosition, AirfieldWorld::world(expected[space]), "parking");
        // The new aircraft stands in its hangar and taxis to its space.
        Coord3D hangar = expected[space];
        // The hangar of each space lies 10 lower in x than its parking bone.
        hangar.x -= 10.0f;
        expectNear(*aircraft->getPosition(), AirfieldWorld::world(hangar), "hangar");
        const std::vector<AICommandRecord>& commands = AirfieldWorld::ai(aircraft).commands;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].command, AICMD_FOLLOW_EXIT_PATH);
        EXPECT_EQ(commands[0].object, world.airfield);
        ASSERT_EQ(commands[0].positionList.size(), 1u);
        expectNear(commands[0].positionList[0], info.parkingPosition, "taxi goal");
    }
}

TEST(ParkingPlaceBehaviorTest, ASecondTakeOffWaitsInLineButALandingNeverWaits)
{
    AirfieldWorld world;
    Object* first = world.jet();
    Object* landing = world.jet();
    Object* second = world.jet();
    // Spaces 0 and 2 share runway 0; the landing aircraft holds space 1 and then moves to 2.
    ASSERT_TRUE(world.parking->reserveSpace(first->getID(), 0.0f, nullptr));
    ASSERT_TRUE(world.parking->reserveSpace(landing->getID(), 0.0f, nullptr));
    ASSERT_TRUE(world.parking->reserveSpace(second->getID(), 0.0f, nullptr));
    ASSERT_EQ(world.parking->getSpaceIndex(second->getID()), 2);
    // Spaces 0 and 2 are taken, so the landing aircraft gets the lowest free one, space 1, back.
    // That keeps it on the other runway, which the last reservation of this block relies on.
    world.parking->releaseSpace(landing->getID());
    ASSERT_TRUE(world.parking->reserveSpace(landing->getID(), 0.0f, nullptr));
    ASSERT_EQ(world.parking->getSpaceIndex(landing->getID()), 1);

    EXPECT_TRUE(world.parking->reserveRunway(first->getID(), false));
    EXPECT_TRUE(world.parking->reserveRunway(first->getID(), false)) << "the holder keeps its runway";
    // The second argument tells a landing (true) from a take-off (false). The landing is tried
    // first, while the line is still empty, so the next check shows that its refusal left nobody
    // waiting; the same aircraft then joins the line with a take-off.
    EXPECT_FALSE(world.parking->reserveRunway(second->getID(), true)) << "a landing on a held runway";
    EXPECT_EQ(world.parking->getRunwayNextInLine(0), INVALID_ID) << "a landing aircraft never waits in line";
    EXPECT_FALSE(world.parking->reserveRunway(second->getID(), false));
    EXPECT_EQ(world.parking->getRunwayNextInLine(0), second->getID());
    EXPECT_TRUE(world.parking->reserveRunway(landing->getID(), true)) << "the other runway is free";

    // The holder hands over directly: the runway passes to the waiting aircraft, and the line is
    // empty again.
    world.parking->transferRunwayReservationToNextInLineForTakeoff(first->getID());
    EXPECT_EQ(world.parking->getRunwayReservation(0, RESERVATION_TAKEOFF), second->getID());
    EXPECT_EQ(world.parking->getRunwayNextInLine(0), INVALID_ID);
    ParkingPlaceInfo info;
    world.parking->calcPPInfo(second->getID(), info);
    expectNear(info.runwayStart, info.prepPosition, "from the line the take-off starts at the prep point");
    expectNear(info.runwayEnd, AirfieldWorld::world({40.0f, 200.0f, 0.0f}), "runway end");
    // Measured from the prep point at (50, 60) to the runway end at (40, 200), about 140.4. The
    // approach point below uses a different length: its 75 is 0.75 of 100, so waiting in line does
    // not move it.
    EXPECT_NEAR(info.runwayLength, std::hypot(50.0f - 40.0f, 200.0f - 60.0f), 1e-3f);
    // The approach point lies 0.75 runway lengths beyond the runway's end, ApproachHeight up.
    expectNear(info.runwayApproach, AirfieldWorld::world({40.0f, 200.0f + 75.0f, 50.0f}), "approach");
    expectNear(info.runwayExit, info.runwayApproach, "exit");

    // Releasing also frees the runway for the next in line.
    EXPECT_FALSE(world.parking->reserveRunway(first->getID(), false));
    // The refused call above put the first aircraft in line, so the roles are now swapped.
    world.parking->releaseRunway(second->getID());
    EXPECT_TRUE(world.parking->reserveRunway(first->getID(), false));
    // `info` is reused, so this call must overwrite what was computed for the other aircraft.
    world.parking->calcPPInfo(first->getID(), info);
    expectNear(info.runwayStart, info.prepPosition, "having waited in line, it too starts at its prep point");
}

TEST(ParkingPlaceBehaviorTest, AParkingOffsetMovesTheSpotAlongTheParkingOrientation)
{
    for (float offset : {0.0f, 10.0f}) {
        AirfieldWorld world;
        TestJet answers;
        answers.parkingOffset = offset;
        // Comes before the first reservation, so space 0 is read with its turned bone.
        world.turnFirstSpace();
        Object* aircraft = world.jet(&answers);
        // The door number is the space number. Only a template is known at this point, so the
        // space is marked as reserved for an exit; exitObjectThroughDoor() later replaces the mark
        // with the aircraft's ID.
        const int32_t door = world.parking->reserveExitDoor(aircraft->getTemplate(), nullptr);
        ASSERT_EQ(door, 0);
        EXPECT_TRUE(world.parking->isSpaceReservedForExit(0));
        world.parking->exitObjectThroughDoor(aircraft, door);
        EXPECT_EQ(world.parking->getSpaceOccupant(0), aircraft->getID());
        EXPECT_FALSE(world.parking->isSpaceReservedForExit(0));
        const std::vector<AICommandRecord>& commands = AirfieldWorld::ai(aircraft).commands;
        ASSERT_EQ(commands.size(), 1u);
        ASSERT_EQ(commands[0].positionList.size(), 1u);
        // The space faces +y, so the offset is added to y and not to x: an offset of 10 gives (40,
        // 40).
        expectNear(commands[0].positionList[0], AirfieldWorld::world({40.0f, 30.0f + offset, 0.0f}), "parking spot");
    }
    // The real airfield AI names its offset in its data: its space lies that far along the
    // orientation, and the exit starts its taxi-in sequence.
    for (const auto& [type, offset] : {std::pair{"RealJet", 0.0f}, std::pair{"RealJet10", 10.0f}}) {
        AirfieldWorld world;
        world.turnFirstSpace();
        Object* aircraft = world.realJet(type);
        const int32_t door = world.parking->reserveExitDoor(aircraft->getTemplate(), nullptr);
        ASSERT_EQ(door, 0) << type;
        world.parking->exitObjectThroughDoor(aircraft, door);
        EXPECT_EQ(world.parking->getSpaceOccupant(0), aircraft->getID()) << type;
        // The exit path starts the aircraft's own taxi-in sequence (no locomotor here: it ends at once).
        const JetAIUpdate* jet = jetAIOf(aircraft);
        EXPECT_FLOAT_EQ(jet->getParkingOffset(), offset) << type;
        EXPECT_TRUE(jet->isInAirfieldSequence()) << type << " in state " << jet->stateId();
        ParkingPlaceInfo info;
        // The airfield has only this one space and the aircraft already holds it. Success
        // therefore means that a repeated reservation finds the aircraft's own space and just
        // fills in `info`.
        ASSERT_TRUE(world.parking->reserveSpace(aircraft->getID(), jet->getParkingOffset(), &info)) << type;
        expectNear(info.parkingPosition, AirfieldWorld::world({40.0f, 30.0f + offset, 0.0f}), type);
    }
}

TEST(ParkingPlaceBehaviorTest, AHelipadAircraftStartsAtTheHelipadAndGoesToTheRallyPoint)
{
    AirfieldWorld world;
    Object* heli = world.harness.place("Heli", 0, {});
    // The helipad aircraft gets a special value instead of a space number, and the same value is
    // passed back on exit.
    EXPECT_EQ(world.parking->reserveExitDoor(heli->getTemplate(), nullptr), ExitInterface::DOOR_NONE_NEEDED);
    const Coord3D rally = AirfieldWorld::world({0.0f, -200.0f, 0.0f});
    // Set before the exit, because the exit issues the move order to this point.
    world.parking->setRallyPoint(&rally);
    world.parking->exitObjectThroughDoor(heli, ExitInterface::DOOR_NONE_NEEDED);
    expectNear(*heli->getPosition(), AirfieldWorld::world({-30.0f, 0.0f, 0.0f}), "helipad");
    EXPECT_EQ(world.parking->getSpaceIndex(heli->getID()), -1) << "a helipad aircraft takes no space";
    const std::vector<AICommandRecord>& commands = AirfieldWorld::ai(heli).commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, AICMD_MOVE_TO_POSITION);
    expectNear(commands[0].position, rally, "rally point");
}

TEST(ParkingPlaceBehaviorTest, AParkedAircraftGainsOneHealthEverySixFrames)
{
    // 5 health per second in steps of 1 every six frames means a second of 30 frames: 5 * 6 / 30 =
    // 1.
    AirfieldWorld world("    HealAmountPerSecond = 5\n");
    Object* aircraft = world.jet();
    world.run(1);
    world.parking->setHealee(aircraft, true);
    // Listed a second time on purpose: a duplicate entry would heal the aircraft twice.
    world.parking->setHealee(aircraft, true);
    EXPECT_EQ(world.parking->getHealingCount(), 1u) << "listed once";
    const BodyModuleInterface& body = *aircraft->getBodyModule();
    // The frames (counted from the listing) on which the aircraft gained health, and how much.
    std::vector<int> gainFrames;
    // The test does no damage itself, so it relies on the Jet definition to start the aircraft
    // below its full health.
    float health = body.getHealth();
    // If the first gain falls on frame 7, the next two come on 13 and 19, so 19 frames are just
    // enough for three. With a first gain on frame 6 they are 6, 12 and 18, again three.
    for (int frame = 1; frame <= 19; ++frame) {
        world.run(1);
        if (body.getHealth() != health) {
            EXPECT_FLOAT_EQ(body.getHealth() - health, 1.0f) << frame;
            gainFrames.push_back(frame);
            health = body.getHealth();
        }
    }
    ASSERT_EQ(gainFrames.size(), 3u);
    EXPECT_LE(gainFrames[0], 7) << "the first gain comes six frames after the listing";
    EXPECT_EQ(gainFrames[1] - gainFrames[0], 6);
    EXPECT_EQ(gainFrames[2] - gainFrames[1], 6);
    world.parking->setHealee(aircraft, false);
    EXPECT_EQ(world.parking->getNextHealingFrame(), 0x3FFFFFFFu) << "an empty list sleeps";
    // Twelve frames would have brought two more gains had the aircraft stayed listed.
    world.run(12);
    EXPECT_FLOAT_EQ(body.getHealth(), health) << "a removed aircraft is healed no more";
}

TEST(ParkingPlaceBehaviorTest, DestroyingTheAirfieldKillsTheGroundedAircraftOnly)
{
    // On the real airfield AI: parked, in flight, and taking off on a move order (it waits for the
    // runway with its take-off flag up).
    AirfieldWorld world;
    Object* grounded = world.realJet("RealJet");
    Object* inFlight = world.realJet("RealJet", 80.0f);
    Object* climbing = world.realJet("RealJet", 20.0f);
    for (Object* aircraft : {grounded, inFlight, climbing}) {
        // All three are products of this airfield and hold a space, so only their flight state can
        // decide who dies.
        aircraft->setProducer(world.airfield);
        ASSERT_TRUE(world.parking->reserveSpace(aircraft->getID(), 0.0f, nullptr));
    }
    // The order has to come before the kill, since it is what raises the take-off flag. At height
    // 20 the aircraft is already off the ground, so its death shows that the flag counts and not
    // height alone.
    dynamic_cast<AIUpdate*>(climbing->getAI())
        ->commandMoveToPosition(AirfieldWorld::world({0.0f, 500.0f, 0.0f}), CMD_FROM_PLAYER);
    ASSERT_TRUE(jetAIOf(climbing)->testFlag(JetAIUpdate::TAKING_OFF));
    ASSERT_FALSE(jetAIOf(inFlight)->testFlag(JetAIUpdate::TAKING_OFF));
    world.airfield->kill();
    EXPECT_TRUE(grounded->isEffectivelyDead());
    EXPECT_TRUE(climbing->isEffectivelyDead()) << "an aircraft taking off dies too";
    EXPECT_FALSE(inFlight->isEffectivelyDead()) << "an aircraft in flight survives";
}

TEST(ParkingPlaceBehaviorTest, ADeadOccupantFreesItsSpace)
{
    AirfieldWorld world;
    Object* aircraft = world.jet();
    ASSERT_TRUE(world.parking->reserveSpace(aircraft->getID(), 0.0f, nullptr));
    ASSERT_TRUE(world.parking->reserveRunway(aircraft->getID(), false));
    // Neither the space nor the runway is released by hand; the airfield has to find out by itself
    // that their holder is gone, and gets two frames to do so.
    world.harness.logic.destroyObject(aircraft);
    world.run(2);
    EXPECT_EQ(world.parking->getSpaceOccupant(0), INVALID_ID);
    EXPECT_EQ(world.parking->getRunwayReservation(0, RESERVATION_TAKEOFF), INVALID_ID);
}

TEST(ParkingPlaceBehaviorTest, AnAirfieldContinuesIdenticallyAfterALoad)
{
    // Lives outside the setup function so that the bones stay in place for the whole round trip,
    // including the airfield that is loaded.
    Tests::ScopedBoneTable bones;
    Tests::addAirfieldBones(bones, "Airfield");
    Tests::ModuleBenchCase bench;
    bench.definitions = Tests::airfieldDefinitions("    HealAmountPerSecond = 5\n") + Tests::aircraftDefinitions();
    bench.typeName = "Airfield";
    bench.moduleTag = "ModuleTag_Parking";
    bench.setup = [](DamageTestHarness& harness, Object& airfield) {
        auto& parking = *DamageTestHarness::module<ParkingPlaceBehavior>(&airfield);
        // The money is set before the aircraft is queued, because queueing takes payment.
        harness.players.player(0).money = 1000;
        auto& production = *DamageTestHarness::module<ProductionUpdate>(&airfield);
        // Fills each part of the saved state: a queued aircraft with its reserved space, two
        // occupied spaces, a runway holder with another aircraft in line behind it, and one
        // aircraft being healed.
        production.queueCreateUnit(harness.thing("Jet"), production.requestUniqueUnitID());
        Object* first = harness.place("Jet", 0, {});
        Object* second = harness.place("Jet", 0, {});
        parking.reserveSpace(first->getID(), 0.0f, nullptr);
        parking.reserveSpace(second->getID(), 0.0f, nullptr);
        parking.reserveRunway(first->getID(), false);
        parking.reserveRunway(second->getID(), false);
        parking.setHealee(first, true);
    };
    Tests::checkSaveRoundTrip(bench);
}

TEST(ParkingPlaceBehaviorTest, ALoadRefusesCountsThatDoNotMatchTheGrid)
{
    // The save of a 2 x 1 airfield (two spaces, one runway) loaded into a 2 x 2 one.
    AirfieldWorld narrow("    NumCols = 1\n");
    // Both airfields run two frames before their spaces are counted and saved.
    narrow.run(2);
    ASSERT_EQ(narrow.parking->getSpaceCount(), 2);
    const std::vector<uint8_t> narrowSave = Tests::savedBytes(*narrow.parking);
    AirfieldWorld world;
    world.run(2);
    ASSERT_EQ(world.parking->getSpaceCount(), 4);
    const std::vector<uint8_t> ownSave = Tests::savedBytes(*world.parking);
    // The control: a save from the same grid loads without an exception, so the refusal below
    // comes from the differing counts and not from loading as such.
    EXPECT_NO_THROW(Tests::loadBytes(*world.parking, ownSave));
    // A try block instead of EXPECT_THROW, because the value of the thrown code is checked as well
    // as its type.
    try {
        Tests::loadBytes(*world.parking, narrowSave);
        // Reached only if the load did not throw. ADD_FAILURE records the failure and throws
        // nothing by default, so the handler below does not run for it.
        ADD_FAILURE() << "two saved spaces loaded into four";
    } catch (SaveCode code) {
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
    }
}

} // namespace
