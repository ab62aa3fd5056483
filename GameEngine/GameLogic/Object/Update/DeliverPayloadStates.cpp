/*
 * Runs one payload delivery as a state machine: fly to the move-to position, drop, circle round
 * for another pass, wait out time spent off the map, leave and be destroyed. Flying is done
 * through ordinary move orders to the unit AI, whose current state tells these states whether the
 * move is still running. Target, delivery record, range test and drops belong to the owner's
 * DeliverPayloadAIUpdate, which the states fetch afresh on each call. The states keep only
 * counters and headings, and the table in the machine's constructor turns their success or failure
 * into the next state.
 */
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

// Named, not anonymous: the library builds in unity chunks.
namespace DeliverPayloadStates {

// A new approach turns on a circle this many turn radii ahead.
constexpr float NEW_APPROACH_TURN_RADII = 2.2f;
// Heading off flies this many playable-area diagonals ahead.
constexpr float HEAD_OFF_DIAGONALS = 1.2f;
// Turning away from the exit heading further than this (cosine) while heading off kills the aircraft.
constexpr float HEAD_OFF_MIN_ALIGNMENT = 0.3f;

uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Null when the owner has no payload delivery module. The states test for this and report failure
// instead of working without it.
DeliverPayloadAIUpdate* moduleOf(const State& state)
{
    return deliverPayloadAIOf(state.getMachineOwner());
}

int doorBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

// Falls back to the x axis when the object gives no facing, so a reach multiplied by it still
// leads away from the aircraft.
Coord3D facing2D(const Object& object)
{
    const Coord3D* facing = object.facingDirection2D();
    return facing != nullptr ? *facing : Coord3D{1.0f, 0.0f, 0.0f};
}

void moveTo(DeliverPayloadAIUpdate& ai, const Coord3D& position)
{
    ai.commandMoveToPosition(position, CMD_FROM_AI);
}

void stopMotion(Object& object)
{
    if (PhysicsBehaviorInterface* physics = physicsOf(object))
        physics->stopMotion();
}

void xferVersionOne(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}

// Condition for the transition table. The second parameter is the table entry's user data, which
// is not needed here.
bool outsideMap(State* state, void*)
{
    const DeliverPayloadAIUpdate* ai = moduleOf(*state);
    return ai != nullptr && ai->isOutsideMap();
}

// Holds the move order towards the move-to position until the range test passes. A move that ends
// short of that is a failed pass.
class ApproachState : public State {
    MEMORY_POOL_GLUE(ApproachState)
public:
    explicit ApproachState(StateMachine* machine) : State(machine, "ApproachState") {}
    StateReturnType onEnter() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr || ai->isDead())
            return STATE_FAILURE;
        moveTo(*ai, ai->getMoveToPosition());
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr || ai->isDead())
            return STATE_FAILURE;
        // Tested before the unit AI's state, so an aircraft that comes into range in the frame its
        // move ends still delivers. The call also stores the distance for the next closing-in
        // test, so it belongs here once per update.
        if (ai->isWithinDeliveryRange())
            return STATE_SUCCESS;
        const uint32_t aiState = ai->currentStateId();
        if (aiState == AI_MOVE_TO)
            return STATE_CONTINUE;
        // Idle means the move is over and the range was not reached, which leads to a new
        // approach. In any other state than moving, the order is given again below.
        if (aiState == AI_IDLE)
            return STATE_FAILURE;
        moveTo(*ai, ai->getMoveToPosition());
        return STATE_CONTINUE;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferVersionOne(xfer); }
    void loadPostProcess() override {}
};

// Opens the door, waits the door delay, then makes one drop each time the countdown runs out.
// Success means nothing is left; falling out of range fails and leads to another pass.
class DeliveringState : public State {
    MEMORY_POOL_GLUE(DeliveringState)
public:
    explicit DeliveringState(StateMachine* machine) : State(machine, "DeliveringState") {}
    StateReturnType onEnter() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        ai->getObject()->clearAndSetModelConditionState(doorBit("DOOR_1_CLOSING"), doorBit("DOOR_1_OPENING"));
        // The door delay comes from the module data, whereas the drop delay further down comes
        // from the record of this delivery.
        m_framesLeft = ai->getData().doorDelay;
        m_dropBegun = false;
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        // A count of n skips n updates. With a door delay of 10 the first drop falls in the 11th
        // update, and with a drop delay of 3 the drops are 4 updates apart.
        if (m_framesLeft > 0) {
            --m_framesLeft;
            return STATE_CONTINUE;
        }
        // Has to come before dropOnce, since passengers may leave only while this is set.
        ai->setPassengersMayExit(true);
        m_dropBegun = true;
        m_framesLeft = ai->getParams().dropDelay;
        if (!ai->isWithinDeliveryRange())
            return STATE_FAILURE;
        return ai->dropOnce() ? STATE_SUCCESS : STATE_CONTINUE;
    }
    // Runs on success and failure alike, so passengers are held in again and the door closes
    // before another pass or the flight out.
    void onExit(StateExitType) override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return;
        ai->setPassengersMayExit(false);
        ai->getObject()->clearAndSetModelConditionState(doorBit("DOOR_1_OPENING"), doorBit("DOOR_1_CLOSING"));
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        xferVersionOne(xfer);
        xfer.xferUnsignedInt(m_framesLeft);
        xfer.xferBool(m_dropBegun);
    }
    void loadPostProcess() override {}

private:
    uint32_t m_framesLeft = 0;
    bool m_dropBegun = false;
};

// Counts a failed pass and flies straight ahead to gain room for turning back. The count lives in
// the state object, so it carries over from one pass to the next.
class ConsiderNewApproachState : public State {
    MEMORY_POOL_GLUE(ConsiderNewApproachState)
public:
    explicit ConsiderNewApproachState(StateMachine* machine) : State(machine, "ConsiderNewApproachState") {}
    StateReturnType onEnter() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        ++m_attempts;
        // With maxAttempts 2, the first and second entries each lead to another approach and the
        // third gives up and heads off the map. With 0 the first failed pass is the last.
        if (m_attempts > ai->getParams().maxAttempts)
            return STATE_FAILURE;
        const Object& object = *ai->getObject();
        const float reach = NEW_APPROACH_TURN_RADII * ai->turnRadius();
        const Coord3D facing = facing2D(object);
        const Coord3D* at = object.getPosition();
        // A turn radius of 100 puts the goal 220 units ahead. That may lie beyond the map, hence
        // the locomotor's permission for invalid positions below.
        moveTo(*ai, Coord3D{at->x + facing.x * reach, at->y + facing.y * reach, 0.0f});
        // Stays set for the rest of the flight.
        if (Locomotor* locomotor = ai->getCurrentLocomotor())
            locomotor->setAllowInvalidPosition(true);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        const DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        // However the move ends, the next approach begins. Leaving the map meanwhile is caught by
        // this state's condition in the transition table.
        return ai->currentStateId() == AI_MOVE_TO ? STATE_CONTINUE : STATE_SUCCESS;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        xferVersionOne(xfer);
        xfer.xferInt(m_attempts);
        if (xfer.mode() != XFER_MODE_LOAD)
            return;
        const DeliverPayloadAIUpdate* ai = moduleOf(*this);
        // The entry that gives up has counted too, so maxAttempts 2 allows 0 to 3, and a negative
        // maximum allows 0 or 1. This relies on the delivery record being loaded before the
        // machine's block.
        const int32_t most = ai != nullptr ? std::max(ai->getParams().maxAttempts, 0) + 1 : 0;
        if (m_attempts < 0 || m_attempts > most)
            throw XFER_STATUS_BAD_VALUE;
    }
    void loadPostProcess() override {}
    int32_t getAttempts() const { return m_attempts; }

private:
    int32_t m_attempts = 0;
};

// Takes the aircraft out of the world where it left the map, waits, then puts it back at the
// closest edge point, facing the move-to position.
class RecoverFromOffMapState : public State {
    MEMORY_POOL_GLUE(RecoverFromOffMapState)
public:
    explicit RecoverFromOffMapState(StateMachine* machine) : State(machine, "RecoverFromOffMapState") {}
    StateReturnType onEnter() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        Object& object = *ai->getObject();
        // A move to its own position replaces the order to the point far ahead, which would
        // otherwise still be pursued.
        moveTo(*ai, *object.getPosition());
        // Turn radius 300 at speed 7 gives ceil(42.9) = 43 frames, so an aircraft that enters in
        // frame 1000 returns in frame 1043.
        m_reEntryFrame = frameNow() + deliveryOffMapFrames(ai->turnRadius(), ai->getCurrentLocomotorMaxSpeed());
        stopMotion(object);
        // While removed, the object is not found by partition queries. The update adds it back on
        // re-entry, so the two calls must stay paired.
        if (ThePartitionManager != nullptr)
            ThePartitionManager->removeObject(object);
        object.tellDrawable(DrawableRequest::SET_HIDDEN, true);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        if (frameNow() < m_reEntryFrame)
            return STATE_CONTINUE;
        Object& object = *ai->getObject();
        if (ThePartitionManager != nullptr)
            ThePartitionManager->addObject(object);
        object.tellDrawable(DrawableRequest::SET_HIDDEN, false);
        Coord3D edge = *object.getPosition();
        if (TheTerrainLogic != nullptr) {
            TheTerrainLogic->findClosestEdgePoint(&edge, *object.getPosition());
            edge.z = TheTerrainLogic->getGroundHeight(edge.x, edge.y);
        }
        // Measured at the old position, before setPosition. An airborne aircraft keeps its
        // altitude, any other takes the ground height at the edge.
        if (object.getHeightAboveTerrain() > 0.0f)
            edge.z = object.getPosition()->z;
        object.setPosition(edge);
        const Coord3D& goal = ai->getMoveToPosition();
        // From edge point (0, 500) to a goal at (300, 800) this is atan2(300, 300), or 45 degrees.
        object.setFacingAngle(GameMath::atan2(goal.y - edge.y, goal.x - edge.x));
        stopMotion(object);
        return STATE_SUCCESS;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        xferVersionOne(xfer);
        xfer.xferUnsignedInt(m_reEntryFrame);
    }
    void loadPostProcess() override {}

private:
    uint32_t m_reEntryFrame = 0;
};

// Flies the aircraft straight out along its present facing, deaf to commands, until it is outside
// the map.
class HeadOffMapState : public State {
    MEMORY_POOL_GLUE(HeadOffMapState)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    explicit HeadOffMapState(StateMachine* machine) : State(machine, "HeadOffMapState") {}
    StateReturnType onEnter() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        // Done ahead of the self-destruct branch so both ways out drop the decal. It also resets
        // the shown flag, so a later load does not remake it.
        ai->clearDeliveryDecal();
        Object& object = *ai->getObject();
        if (ai->getParams().selfDestructObject) {
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&object);
            return STATE_CONTINUE;
        }
        Region3D playable{};
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->getExtent(playable);
        const float width = playable.hi.x - playable.lo.x;
        const float depth = playable.hi.y - playable.lo.y;
        // A playable area of 3000 by 4000 has a diagonal of 5000 and gives a reach of 6000. No two
        // points of the area are that far apart, so the goal lies outside it from anywhere within.
        const float reach = HEAD_OFF_DIAGONALS * GameMath::sqrt(width * width + depth * depth);
        const Coord3D facing = facing2D(object);
        const Coord3D* at = object.getPosition();
        moveTo(*ai, Coord3D{at->x + facing.x * reach, at->y + facing.y * reach, at->z});
        if (Locomotor* locomotor = ai->getCurrentLocomotor()) {
            locomotor->setAllowInvalidPosition(true);
            locomotor->setUltraAccurate(true);
        }
        // Must follow the move order above, because the unit AI takes no command once this is off.
        ai->setAcceptsCommands(false);
        object.unitDirectionVector3D(m_exitHeading);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        DeliverPayloadAIUpdate* ai = moduleOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        if (ai->isOutsideMap())
            return STATE_SUCCESS;
        Object& object = *ai->getObject();
        const PhysicsBehaviorInterface* physics = physicsOf(object);
        if (physics != nullptr && physics->getTurning() != 0) {
            Coord3D direction{};
            object.unitDirectionVector3D(direction);
            // The dot product of two unit vectors is the cosine of the angle between them. A turn
            // of 60 degrees gives 0.5 and is tolerated; 80 degrees gives 0.17, below the limit of
            // 0.3, which is crossed at about 73 degrees.
            const float alignment =
                direction.x * m_exitHeading.x + direction.y * m_exitHeading.y + direction.z * m_exitHeading.z;
            if (alignment < HEAD_OFF_MIN_ALIGNMENT)
                object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        }
        return STATE_CONTINUE;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = CURRENT_VERSION;
        xfer.xferVersion(version, CURRENT_VERSION);
        if (version >= 2)
            xfer.xferCoord3D(m_exitHeading);
        else if (xfer.mode() == XFER_MODE_LOAD)
            m_exitHeading = {};
    }
    void loadPostProcess() override {}

private:
    Coord3D m_exitHeading{};
};

// Requests the aircraft's destruction on entry, then idles in this state until the object is gone.
class CleanUpState : public State {
    MEMORY_POOL_GLUE(CleanUpState)
public:
    explicit CleanUpState(StateMachine* machine) : State(machine, "CleanUpState") {}
    StateReturnType onEnter() override
    {
        if (moduleOf(*this) == nullptr)
            return STATE_FAILURE;
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(getMachineOwner());
        return STATE_CONTINUE;
    }
    StateReturnType update() override { return moduleOf(*this) == nullptr ? STATE_FAILURE : STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferVersionOne(xfer); }
    void loadPostProcess() override {}
};

} // namespace DeliverPayloadStates

DeliverPayloadStateMachine::DeliverPayloadStateMachine(Object* owner)
    : StateMachine(owner, "DeliverPayloadStateMachine")
{
    using namespace DeliverPayloadStates;
    // Checked only while considering a new approach. The entry with the null condition ends the
    // list.
    static const StateConditionInfo considering[] = {
        {&outsideMap, DELIVER_PAYLOAD_RECOVER_FROM_OFF_MAP, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // The two ids after each state are the next state on success and on failure, in that order.
    defineState(DELIVER_PAYLOAD_APPROACH, new ApproachState(this), DELIVER_PAYLOAD_DELIVERING,
                DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH);
    defineState(DELIVER_PAYLOAD_DELIVERING, new DeliveringState(this), DELIVER_PAYLOAD_HEAD_OFF_MAP,
                DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH);
    defineState(DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH, new ConsiderNewApproachState(this), DELIVER_PAYLOAD_APPROACH,
                DELIVER_PAYLOAD_HEAD_OFF_MAP, considering);
    // Both outcomes resume the approach, and a recovery does not itself use up an attempt.
    defineState(DELIVER_PAYLOAD_RECOVER_FROM_OFF_MAP, new RecoverFromOffMapState(this), DELIVER_PAYLOAD_APPROACH,
                DELIVER_PAYLOAD_APPROACH);
    defineState(DELIVER_PAYLOAD_HEAD_OFF_MAP, new HeadOffMapState(this), DELIVER_PAYLOAD_CLEAN_UP,
                DELIVER_PAYLOAD_CLEAN_UP);
    defineState(DELIVER_PAYLOAD_CLEAN_UP, new CleanUpState(this), MACHINE_DONE_STATE_ID, MACHINE_DONE_STATE_ID);
}

void DeliverPayloadStateMachine::xfer(Xfer& xfer)
{
    DeliverPayloadStates::xferVersionOne(xfer);
    StateMachine::xfer(xfer);
}
