// The payload aircraft's AI: drops over the target, new approaches and heading off the map, the
// range test's pre-open distance, the door gate, refused commands, the kind-4 delivery, visible
// items without drawables, the strafing aim and the off-map wait, and the saves.

#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/TransportLoadPlan.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/DeliveryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Tests;

// Flies payload aircraft through whole deliveries and reads their state, cargo and dropped items
// along the way. A delivery starts with deliverPayload or a dispatched command and goes from
// approach to delivering, then off the map or, after a miss, into a new approach. The tests set
// the aircraft's position by hand and run a few frames, so the distance to the target decides each
// change of state. The transport load plan and the strafing and off-map helpers are checked as
// plain calculations. The closing tests save an aircraft to bytes and load them into a second one,
// either untouched or with one field overwritten.
uint32_t containCount(const DeliverPayloadAIUpdate& ai)
{
    return ai.getObject()->getContain()->getContainCount();
}

// The bytes of the whole AI module. The save tests compare two such results and also index into
// them, so they depend on the order in which xfer writes its fields.
std::vector<uint8_t> saved(DeliverPayloadAIUpdate& ai)
{
    return savedBytes([&](Xfer& xfer) { ai.xfer(xfer); });
}

// Units and transports are pairs of id and size, both taken largest first. Unit 2 (size 3) goes to
// transport 11 (4), not to 10, which it would fill exactly. Unit 1 (2) no longer fits in 11, so it
// takes 10. Unit 3 (2) is left without a place, and no entry is made for it.
TEST(TransportLoadPlanTest, LargestFirstIntoTheFirstTransportWithRoom)
{
    TransportLoadPlan plan({{ObjectID(1), 2}, {ObjectID(2), 3}, {ObjectID(3), 2}},
                           {{ObjectID(10), 3}, {ObjectID(11), 4}});
    plan.compute();
    const std::vector<TransportLoadPlan::Assignment> expected = {{ObjectID(2), ObjectID(11)},
                                                                 {ObjectID(1), ObjectID(10)}};
    EXPECT_EQ(plan.assignments(), expected) << "the second 2 finds 1 and 1 left";

    // Equal sizes and capacities go in object-id order whatever order they came in.
    TransportLoadPlan ties({{ObjectID(9), 1}, {ObjectID(4), 1}, {ObjectID(6), 1}},
                           {{ObjectID(20), 1}, {ObjectID(12), 2}});
    // Transport 12 comes first for its capacity of 2 and takes units 4 and 6; unit 9 then finds
    // room in 20.
    ties.compute();
    const std::vector<TransportLoadPlan::Assignment> byId = {
        {ObjectID(4), ObjectID(12)}, {ObjectID(6), ObjectID(12)}, {ObjectID(9), ObjectID(20)}};
    EXPECT_EQ(ties.assignments(), byId);

    // The unit would fit, so the empty result comes from the third argument, the mode.
    TransportLoadPlan other({{ObjectID(1), 1}}, {{ObjectID(2), 1}}, 1);
    other.compute();
    EXPECT_TRUE(other.assignments().empty()) << "only mode 0 assigns";
}

// Each test gets a new world. DoorDelay = 0 takes the doors' delay out of the frame counts; a test
// that needs other module data builds a second world of its own.
class DeliverPayloadAITest : public ::testing::Test {
protected:
    DeliveryWorld world{"    DoorDelay = 0\n"};
};

// The delivery distance is 30. At x = 200 the target at 300 is still 100 away and the approach
// goes on; at 280 it is 20 away and delivering begins.
TEST_F(DeliverPayloadAITest, EqualMoveToAndTargetDropsEverythingOverTheTargetThenHeadsOff)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f, 2);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, bombRun(2));
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_APPROACH);
    EXPECT_EQ(ai.getPassengerExitStatus(nullptr), PASSENGER_WAIT) << "doors closed while approaching";
    world.flyTo(ai, 200.0f, 300.0f);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_APPROACH);
    world.flyTo(ai, 280.0f, 300.0f);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_DELIVERING);

    // One contained unit and one visible item leave in each drop.
    world.flyTo(ai, 285.0f, 300.0f);
    EXPECT_EQ(ai.getPassengerExitStatus(nullptr), PASSENGER_MAY_EXIT);
    EXPECT_EQ(ai.getVisibleItemsDropped(), 1);
    EXPECT_EQ(world.count("Bomb"), 1);
    // The visible item is counted at once, while the contained unit needs further frames to get
    // out.
    world.runner.run(2);
    EXPECT_EQ(containCount(ai), 1u) << "the first cargo left";
    world.flyTo(ai, 290.0f, 300.0f);
    EXPECT_EQ(ai.getVisibleItemsDropped(), 2);
    EXPECT_EQ(world.count("Bomb"), 2);
    world.runner.run(2);
    EXPECT_EQ(containCount(ai), 0u);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_DELIVERING) << "done only once a drop finds both empty";
    // Two units and two items are gone after two drops, and this third drop finds nothing. That is
    // what ends the delivery, not the count reaching two.
    world.flyTo(ai, 295.0f, 300.0f);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_HEAD_OFF_MAP);
    EXPECT_EQ(ai.getPassengerExitStatus(nullptr), PASSENGER_WAIT) << "doors close when delivering ends";

    // No command is taken after heading off; leaving the map ends the aircraft.
    AICommandRecord order(AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER);
    order.position = {100.0f, 100.0f, 0.0f};
    EXPECT_FALSE(ai.mayTakeCommand(order));
    // The id is kept because the aircraft is about to be destroyed, after which its pointer and
    // the ai reference must not be used.
    const ObjectID plane = ai.getObject()->getID();
    world.flyTo(ai, 650.0f, 300.0f);
    world.runner.run(1);
    EXPECT_EQ(world.runner.h.logic.logic.findObjectByID(plane), nullptr);
}

// Both aircraft start 20 from their targets, already in range. The first carries neither units nor
// items; the second has three items and no drawable, so its bone positions have to be found
// without one.
TEST_F(DeliverPayloadAITest, NothingToDropSucceedsAtTheFirstDropAndBombsStandAtTheirBonesWithoutDrawables)
{
    DeliverPayloadAIUpdate& empty = world.plane(280.0f, 300.0f);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    empty.deliverPayload(target, target, bombRun(0));
    ASSERT_TRUE(world.runUntil(empty, DELIVER_PAYLOAD_DELIVERING));
    world.runner.run(1);
    EXPECT_EQ(DeliveryWorld::state(empty), DELIVER_PAYLOAD_HEAD_OFF_MAP) << "the first drop finds nothing to drop";

    DeliverPayloadAIUpdate& bomber = world.plane(280.0f, 200.0f, 0, false);
    ASSERT_EQ(bomber.getObject()->getDrawable(), nullptr);
    DeliverPayloadData data = bombRun(3);
    // Three items at two per drop with no delay: the first frame drops 2, the second drops the
    // remaining 1.
    data.visibleItemsDroppedPerInterval = 2;
    data.dropDelay = 0;
    bomber.deliverPayload({300.0f, 200.0f, 0.0f}, {300.0f, 200.0f, 0.0f}, data);
    ASSERT_TRUE(world.runUntil(bomber, DELIVER_PAYLOAD_DELIVERING));
    world.runner.run(1);
    EXPECT_EQ(bomber.getVisibleItemsDropped(), 2) << "two items in the first drop";
    world.runner.run(1);
    EXPECT_EQ(bomber.getVisibleItemsDropped(), 3) << "the last drop takes what is left";
    std::vector<float> ys;
    for (Object* object = world.runner.h.logic.logic.getFirstObject(); object != nullptr;
         object = object->getNextObject())
        if (object->getTemplate()->getName() == "Bomb") {
            EXPECT_FLOAT_EQ(object->getPosition()->x, 280.0f);
            EXPECT_EQ(object->getProducerID(), bomber.getObject()->getID());
            ys.push_back(object->getPosition()->y);
        }
    // The object list is not in bone order, so the positions are sorted before they are compared.
    // The aircraft flies at y = 200, which puts the three bones at 205, 210 and 215.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<float>{205.0f, 210.0f, 215.0f})) << "bones Drop01..Drop03, 5 apart";
}

TEST_F(DeliverPayloadAITest, AMissedDropTurnsOnceThenTheSecondMissHeadsOffTheMap)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f, 1);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, bombRun(0));
    // Set down 10 from the target to reach delivering directly. The next move to 400 leaves it 100
    // away with its cargo still aboard, which is a miss.
    ai.getObject()->setPosition({290.0f, 300.0f, 50.0f});
    ASSERT_TRUE(world.runUntil(ai, DELIVER_PAYLOAD_DELIVERING));
    world.flyTo(ai, 400.0f, 300.0f);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH) << "out of range: turn around";
    EXPECT_EQ(containCount(ai), 1u);
    // The turn's goal lies ahead along the flight direction, here +x, by 2.2 turn radii from where
    // the aircraft missed.
    const float reach = 2.2f * ai.turnRadius();
    EXPECT_NEAR(ai.getStateMachine()->getGoalPosition()->x, 400.0f + reach, 0.01f) << "the turn starts ahead";

    // Ending the move by hand spares the test from flying the whole turn; the machine then goes
    // back to the approach by itself.
    ai.aiIdle(CMD_FROM_AI); // the turn's move is over
    world.runner.run(1);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_APPROACH);
    // The second pass repeats the first, in range and out again. With one new approach already
    // used, this miss has no other left.
    world.flyTo(ai, 290.0f, 300.0f);
    world.flyTo(ai, 400.0f, 300.0f);
    EXPECT_EQ(DeliveryWorld::state(ai), DELIVER_PAYLOAD_HEAD_OFF_MAP) << "max attempts 1";
    EXPECT_FALSE(ai.getAcceptsCommands());
}

// The range test remembers the distance from its previous call, so the rows depend on their order
// and no frame is run between them. Height is left out: the aircraft stays 50 up, and with that
// included the third row would be about 64 away, not 40.
TEST_F(DeliverPayloadAITest, PreOpenDistanceCountsOnlyWhileClosingIn)
{
    DeliverPayloadAIUpdate& ai = world.plane(300.0f, 500.0f);
    DeliverPayloadData data = bombRun(0);
    data.preOpenDistance = 20.0f;
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, data);
    struct Case {
        float y;
        bool inRange;
        const char* why;
    } cases[] = {
        {340.0f, false, "the first test has no previous distance: only the delivery distance"},
        {345.0f, false, "moving away"},
        {340.0f, true, "closing in: 40 < 30 + 20"},
        {255.0f, false, "past the target and moving away: 45 > 30"},
        {272.0f, true, "closing in again: 28"},
    };
    // The distances run 40, 45, 40, 45, 28. The extra 20 applies when the new value is below the
    // one before, so the same 40 is refused in the first row and accepted in the third.
    for (const Case& c : cases) {
        ai.getObject()->setPosition({300.0f, c.y, 50.0f});
        EXPECT_EQ(ai.isWithinDeliveryRange(), c.inRange) << c.why;
    }
}

// This command carries a position and no delivery data, so everything else has to come from the
// module's definition. It therefore needs its own world with values that can be told apart.
TEST_F(DeliverPayloadAITest, KindFourDeliversWithTheModuleDataOnly)
{
    DeliveryWorld tuned("    DeliveryDistance = 55\n    MaxAttempts = 3\n    DropDelay = 100\n"
                        "    DropOffset = X:1 Y:2 Z:3\n    DeliveryDecalRadius = 7\n");
    DeliverPayloadAIUpdate& ai = tuned.plane(100.0f, 100.0f);
    AICommandRecord order(AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT, CMD_FROM_SCRIPT);
    order.position = {250.0f, 260.0f, 0.0f};
    ai.dispatchCommand(order);
    ASSERT_NE(ai.getDeliveryMachine(), nullptr);
    const DeliverPayloadData& p = ai.getParams();
    // One axis is read from each point, as both the target and the move-to position come from the
    // order's single position.
    EXPECT_FLOAT_EQ(ai.getTargetPosition().x, 250.0f);
    EXPECT_FLOAT_EQ(ai.getMoveToPosition().y, 260.0f);
    EXPECT_FLOAT_EQ(p.distToTarget, 55.0f);
    EXPECT_EQ(p.maxAttempts, 3);
    // 100 ms at 30 frames per second is 3 frames.
    EXPECT_EQ(p.dropDelay, 3u);
    EXPECT_FLOAT_EQ(p.dropOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(p.deliveryDecalRadius, 7.0f);
    // None of the settings from here on are in the module text above, so they must stay at their
    // inactive values and not hold leftovers.
    EXPECT_EQ(p.preOpenDistance, 0.0f);
    EXPECT_EQ(p.visibleNumBones, 0);
    EXPECT_EQ(p.diveStartDistance, 0.0f);
    EXPECT_EQ(p.strafingWeaponSlot, -1);
    EXPECT_FALSE(p.selfDestructObject);
    EXPECT_EQ(ai.getDiveState(), DIVE_OVER) << "no dive without a dive start";
}

// The dive starts below 150 and ends below 60. At x = 140 the target is 160 away along x, and at
// 160 it is 140 away, so the change falls between the two.
TEST_F(DeliverPayloadAITest, DiveStartsWithinItsDistanceAndTheStrafeWalksForwardUpTo67)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f);
    DeliverPayloadData data = bombRun(0);
    data.diveStartDistance = 150.0f;
    data.diveEndDistance = 60.0f;
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, data);
    EXPECT_EQ(ai.getDiveState(), DIVE_PENDING);
    world.flyTo(ai, 140.0f, 300.0f);
    EXPECT_EQ(ai.getDiveState(), DIVE_PENDING);
    world.flyTo(ai, 160.0f, 300.0f);
    EXPECT_EQ(ai.getDiveState(), DIVE_ACTIVE);
    // Height 0 matters here: the aircraft is then 50 from the target. At a height of 50 the same
    // spot would be about 71 away in 3D and the dive would go on.
    ai.getObject()->setPosition({250.0f, 300.0f, 0.0f});
    world.runner.run(1);
    EXPECT_EQ(ai.getDiveState(), DIVE_OVER) << "within 60 in 3D";

    // The downward part of the velocity must not shorten the walk, which follows the horizontal
    // direction alone.
    const Coord3D east{10.0f, 0.0f, -3.0f};
    struct Case {
        float distance;
        float x;
    } walk[] = {{150.0f, 300.0f}, {105.0f, 333.5f}, {60.0f, 367.0f}};
    // The aim moves by 67 times the part of the dive already flown. At 105 that is (150 - 105) /
    // (150 - 60) = 0.5, so 33.5 past the target; at 60 it is the full 67.
    for (const Case& c : walk)
        EXPECT_NEAR(deliveryStrafeAimPoint(target, east, 150.0f, 60.0f, c.distance).x, c.x, 0.01f) << c.distance;

    // The span between start and end is zero here and would be the divisor, so the aim has to stay
    // on the target.
    const Coord3D equal = deliveryStrafeAimPoint(target, east, 60.0f, 60.0f, 50.0f);
    EXPECT_TRUE(std::isfinite(equal.x) && std::isfinite(equal.y)) << "dive start equal to dive end";
    EXPECT_FLOAT_EQ(equal.x, 300.0f);
    const Coord3D still = deliveryStrafeAimPoint(target, Coord3D{}, 150.0f, 60.0f, 100.0f);
    EXPECT_FLOAT_EQ(still.x, 300.0f) << "no horizontal velocity";

    // The wait is distance over speed, rounded up: 30 / 4 = 7.5 gives 8. The last case would come
    // to about 1e15 frames, more than a 32-bit count can hold, so it is capped.
    EXPECT_EQ(deliveryOffMapFrames(30.0f, 0.0f), 0u) << "no speed: no wait, no NaN";
    EXPECT_EQ(deliveryOffMapFrames(30.0f, 4.0f), 8u);
    EXPECT_EQ(deliveryOffMapFrames(999999.0f, 1.0e-9f), MAX_OFF_MAP_FRAMES);
}

// The second aircraft starts elsewhere, without cargo or delivery, so whatever matches after
// loading must have come from the bytes. Saving it again and comparing covers each saved field at
// once.
TEST_F(DeliverPayloadAITest, SaveLoadSaveKeepsTheDeliveryAndTheExitHeading)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f, 1);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, bombRun(1));
    ai.getObject()->setPosition({290.0f, 300.0f, 50.0f});
    ASSERT_TRUE(world.runUntil(ai, DELIVER_PAYLOAD_HEAD_OFF_MAP, 12));
    const std::vector<uint8_t> first = saved(ai);

    DeliverPayloadAIUpdate& copy = world.plane(50.0f, 50.0f);
    loadBytes(first, [&](Xfer& xfer) { copy.xfer(xfer); });
    // Runs after the bytes are read and before the copy is saved or flown.
    copy.loadPostProcess();
    EXPECT_EQ(saved(copy), first);
    EXPECT_EQ(DeliveryWorld::state(copy), DELIVER_PAYLOAD_HEAD_OFF_MAP);
    EXPECT_FALSE(copy.getAcceptsCommands());

    // Turning while heading off: the loaded heading is the saved one, so a small turn does not kill.
    copy.getObject()->setPosition({300.0f, 300.0f, 50.0f});
    LocomotorHarness::physics(*copy.getObject()).turning = 1;
    // The copy was moved to the middle of the map first, so leaving the map cannot be what kills
    // it; that leaves the heading check.
    world.runner.run(1);
    EXPECT_FALSE(copy.getObject()->isEffectivelyDead());
}

// One field at a time is overwritten in otherwise good bytes, and the load must throw the
// bad-value status. One drop is made first, so the drop count is a known 1 before it is changed.
TEST_F(DeliverPayloadAITest, LoadRefusesValuesOutsideTheirRange)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, bombRun(2));
    ai.getObject()->setPosition({290.0f, 300.0f, 50.0f});
    ASSERT_TRUE(world.runUntil(ai, DELIVER_PAYLOAD_DELIVERING));
    world.runner.run(1);
    ASSERT_EQ(ai.getVisibleItemsDropped(), 1);
    const std::vector<uint8_t> good = saved(ai);

    // The offsets of the fields after AIUpdate's block: found from the good bytes' end.
    const std::size_t afterBase = 1 + savedBytes([&](Xfer& xfer) { ai.AIUpdate::xfer(xfer); }).size();
    // Counted from the end of the base class's block. A field added or moved ahead of these two in
    // xfer shifts both offsets, and the cases would then overwrite something else.
    const std::size_t dropped = afterBase + 24;
    const std::size_t dive = dropped + 4;
    // The values sit one step outside each end of the range: bombRun(2) has two items, so 3 is the
    // first count too many, and -1 is the first below zero.
    struct Case {
        std::size_t offset;
        int32_t value;
        const char* what;
    } cases[] = {
        {dive, 3, "dive state beyond DIVE_OVER"},
        {dive, -1, "negative dive state"},
        {dropped, 3, "more visible items dropped than bones"},
        {dropped, -1, "negative drop count"},
    };
    for (const Case& c : cases) {
        // A new copy of the bytes and a new aircraft for each case, so that nothing left by one
        // refused load can affect the next.
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], &c.value, sizeof(c.value));
        DeliverPayloadAIUpdate& copy = world.plane(50.0f, 50.0f);
        try {
            loadBytes(bad, [&](Xfer& xfer) { copy.xfer(xfer); });
            // Reached when the load accepts the bad value, since a refusal leaves the block by
            // exception.
            ADD_FAILURE() << "loaded: " << c.what;
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << c.what;
        }
    }

    // A new approach's attempt count beyond max attempts + 1 (max attempts is 1 here).
    DeliverPayloadAIUpdate& turning = world.plane(290.0f, 100.0f);
    turning.deliverPayload({300.0f, 100.0f, 0.0f}, {300.0f, 100.0f, 0.0f}, bombRun(0));
    ASSERT_TRUE(world.runUntil(turning, DELIVER_PAYLOAD_DELIVERING));
    // This aircraft has nothing to drop, so staying in range would end its delivery at the next
    // drop. Moving it 100 away first makes this a miss, which leaves one new approach on record.
    world.flyTo(turning, 400.0f, 100.0f);
    ASSERT_EQ(DeliveryWorld::state(turning), DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH);
    const std::vector<uint8_t> module = saved(turning);
    const std::vector<uint8_t> machine =
        savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(turning.getDeliveryMachine()); });
    // The machine is saved alone and looked up inside the module's bytes, so the test need not
    // know how much is written ahead of it.
    const auto at = std::search(module.begin(), module.end(), machine.begin(), machine.end());
    ASSERT_NE(at, module.end());
    // Machine and base versions, sleep, default and current ids, all-states flag, count; states 0 and 1
    // with their ids; state 2's id and version byte: then its attempts.
    const std::size_t attempts = static_cast<std::size_t>(at - module.begin()) + 1 + 1 + 12 + 1 + 4 + 5 + 10 + 5;
    // The sum above comes to 39 bytes past the machine's start. Reading the value back proves the
    // offset: any other number here means the layout has changed, and the refusals below would
    // concern a different field.
    int32_t stored = 0;
    std::memcpy(&stored, &module[attempts], sizeof(stored));
    ASSERT_EQ(stored, 1) << "the first new approach";
    // With one attempt allowed the highest valid count is 2, reached by the second miss, so 3 is
    // the first to be refused.
    for (const int32_t value : {3, -1}) {
        std::vector<uint8_t> bad = module;
        std::memcpy(&bad[attempts], &value, sizeof(value));
        DeliverPayloadAIUpdate& copy = world.plane(50.0f, 50.0f);
        try {
            loadBytes(bad, [&](Xfer& xfer) { copy.xfer(xfer); });
            ADD_FAILURE() << "loaded attempts " << value;
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << value;
        }
    }
}

} // namespace
