/*
 * Supplies the helicopter's own states and wires them into ChinookAIStateMachine, whose
 * constructor decides which state follows which. The states do not call each other. They share
 * data through ChinookAIUpdate: flight status, locomotor flags and the recorded creation point.
 * States that hold locomotor flags or a raised height for their duration give them back in
 * onExit(), so an interrupted flight does not leave them behind. The combat drop also keeps its
 * own list of ropes and reports them to the client by helicopter id and rope index.
 */
#include "GameEngine/GameLogic/Object/Update/ChinookAIStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Named, not anonymous: the library builds in unity chunks.
namespace ChinookStates {

constexpr float UNRESTRICTED = 99999.0f;
constexpr uint32_t GOAL_HEIGHT = Locomotor::PRECISE_Z_POS;          // 0x08
constexpr uint32_t PRECISE = Locomotor::ULTRA_ACCURATE;             // 0x40
constexpr uint32_t NO_PUSH_OUT = Locomotor::ALLOW_INVALID_POSITION; // 0x02
// Frames a let-go rope is drawn before its drawable expires.
constexpr uint32_t ROPE_EXPIRY_FRAMES = 150;

uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// The AI is looked up again on each call, not stored in the state. Callers test the result for
// null and then fail or skip their work.
ChinookAIUpdate* chinookOf(const State& state)
{
    return chinookAIOf(state.getMachineOwner());
}

int32_t layerAt(const Coord3D& position)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->chooseLayerAtDestination(position, false) : LAYER_GROUND;
}

float layerHeight(const Coord3D& position, int32_t layer)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(position.x, position.y, layer) : 0.0f;
}

// A logic random delay in the data's per-rope range (frames).
uint32_t randomDelay(const ChinookAIUpdateModuleData& data)
{
    return static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(data.ropeDelayLow()),
                                                   static_cast<int>(data.ropeDelayHigh()), __FILE__, __LINE__));
}

// --- 1001, 1002, 1005, 1008, 1010 ---

class ChinookTakeoffOrLandingState : public State {
    MEMORY_POOL_GLUE(ChinookTakeoffOrLandingState)
public:
    // One class serves both directions. The landing flag selects the flight status, the goal
    // height, how the layer is chosen and what onExit() leaves behind.
    ChinookTakeoffOrLandingState(StateMachine* machine, bool landing)
        : State(machine, "ChinookTakeoffOrLandingState"), m_landing(landing)
    {}
    StateReturnType onEnter() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        Object& helicopter = *getMachineOwner();
        ai->setFlightStatus(m_landing ? CHINOOK_LANDING : CHINOOK_TAKING_OFF);
        if (m_landing)
            ai->dropAllBoxes();
        // Sideways speed is removed first, so that the helicopter does not drift on while it
        // climbs or sinks.
        if (PhysicsBehaviorInterface* physics = physicsOf(helicopter))
            physics->clampHorizontalSpeed(0.0f);
        // The qualified call runs AIUpdate's own version, even where ChinookAIUpdate overrides the
        // method.
        ai->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_NORMAL);
        ai->setLocomotorFlags(GOAL_HEIGHT | PRECISE, true);
        m_destination = *helicopter.getPosition();
        int32_t layer = LAYER_GROUND;
        if (m_landing) {
            if (ThePartitionManager != nullptr) {
                SpotSearchOptions options;
                options.minRadius = 0.0f;
                // The search reaches out to 100 bounding radii: a helicopter with a radius of 20
                // looks up to 2000 units away.
                options.maxRadius = 100.0f * helicopter.getGeometryInfo().getBoundingCircleRadius();
                options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
                options.placedObject = &helicopter;
                Coord3D found{};
                // If no clear place is found, the destination stays at the present position and
                // the helicopter lands where it is.
                if (ThePartitionManager->findClearPositionInRings(&m_destination, &options, &found)) {
                    m_destination = found;
                    if (GridPathfinder* pathfinder = GridPathfinder::installed())
                        pathfinder->adjustGoalNearby(helicopter, ai->getLocomotorSet(), m_destination, nullptr);
                }
            }
            // Layer and height are read only now, because the search and the pathfinder may both
            // have moved x and y.
            layer = layerAt(m_destination);
            m_destination.z = layerHeight(m_destination, layer);
        } else {
            // The climb is measured from the surface below, which may be a raised layer: a deck at
            // 30 and a preferred height of 100 give a goal of 130. Without a locomotor the goal is
            // the surface itself.
            layer = layerAt(m_destination);
            const Locomotor* locomotor = ai->getCurLocomotor();
            m_destination.z =
                layerHeight(m_destination, layer) + (locomotor != nullptr ? locomotor->getPreferredHeight() : 0.0f);
            // The raised layer was needed for the height only; a helicopter taking off goes to the
            // ground layer at once, while a landing one takes the layer it will stand on.
            layer = LAYER_GROUND;
        }
        helicopter.setLayer(layer);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        Object& helicopter = *getMachineOwner();
        if (ai == nullptr || helicopter.isEffectivelyDead())
            return STATE_FAILURE;
        // The goal is given again every frame, while m_destination stays as onEnter() chose it.
        ai->setLocomotorGoalPosition(m_destination);
        const Coord3D& at = *helicopter.getPosition();
        const float dx = at.x - m_destination.x;
        const float dy = at.y - m_destination.y;
        const float dz = at.z - m_destination.z;
        // The comparison is between squares, so arrival means within 3 units in all three axes
        // together: offsets of 2, 2 and 1 give 9 and succeed.
        return dx * dx + dy * dy + dz * dz <= 9.0f ? STATE_SUCCESS : STATE_CONTINUE;
    }
    void onExit(StateExitType) override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return;
        Object& helicopter = *getMachineOwner();
        // The exit type is ignored: the final status is set even when the state was cut short
        // before the goal was reached.
        ai->setFlightStatus(m_landing ? CHINOOK_LANDED : CHINOOK_FLYING);
        ai->setLocomotorFlags(GOAL_HEIGHT | PRECISE, false);
        // A dead helicopter keeps whatever lift limit it has.
        if (!helicopter.isEffectivelyDead())
            if (Locomotor* locomotor = ai->getCurrentLocomotor())
                locomotor->setMaxLift(UNRESTRICTED);
        // A landed helicopter is left with the taxiing locomotor set and the layer it landed on;
        // the next takeoff selects the normal set again in onEnter().
        if (m_landing)
            ai->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
        else
            helicopter.setLayer(LAYER_GROUND);
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        // The destination has to be saved because a landing spot comes from a search with a random
        // starting angle and could not be worked out again after loading.
        xfer.xferCoord3D(m_destination);
        xfer.xferBool(m_landing);
    }
    void loadPostProcess() override {}

private:
    Coord3D m_destination{};
    bool m_landing;
};

// --- 1006, 1009 ---

class ChinookEvacuateState : public State {
    MEMORY_POOL_GLUE(ChinookEvacuateState)
public:
    explicit ChinookEvacuateState(StateMachine* machine) : State(machine, "ChinookEvacuateState") {}
    // The whole evacuation happens on entry, so the machine can go on to the takeoff that follows.
    // A helicopter without a contain module has nobody to put out and still succeeds.
    StateReturnType onEnter() override
    {
        Object& helicopter = *getMachineOwner();
        if (ContainModuleInterface* contain = helicopter.getContain())
            contain->removeAllContained(false);
        // A team that is not active yet is activated here, after the passengers are out. The cast
        // gives null for no team or another kind of team, and then nothing is done.
        if (auto* team = dynamic_cast<GameTeam*>(helicopter.getTeam()); team != nullptr && !team->isActive())
            team->setActive();
        return STATE_SUCCESS;
    }
    StateReturnType update() override { return STATE_SUCCESS; }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

// --- 1014 ---

class ChinookRecordCreationState : public State {
    MEMORY_POOL_GLUE(ChinookRecordCreationState)
public:
    explicit ChinookRecordCreationState(StateMachine* machine) : State(machine, "ChinookRecordCreationState") {}
    StateReturnType onEnter() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        // ChinookHeadOffMapState later steers to this point, so this state must run before the
        // helicopter moves off; the machine therefore puts it at the head of the chain that ends
        // off the map.
        ai->setCreationPoint(*getMachineOwner()->getPosition());
        return STATE_SUCCESS;
    }
    StateReturnType update() override { return STATE_SUCCESS; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};

// --- 1011 ---

class ChinookHeadOffMapState : public State {
    MEMORY_POOL_GLUE(ChinookHeadOffMapState)
public:
    explicit ChinookHeadOffMapState(StateMachine* machine) : State(machine, "ChinookHeadOffMapState") {}
    StateReturnType onEnter() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        Object& helicopter = *getMachineOwner();
        helicopter.setStatus(objectStatusBit(OBJECT_STATUS_RIDER8), true);
        // Steered here rather than ordered: an order would end this state, and with it the
        // helicopter's removal at the map's edge.
        ai->setLocomotorGoalPosition(ai->getCreationPoint());
        // The way out crosses the map's edge, so positions that are otherwise invalid must be
        // allowed.
        ai->setLocomotorFlags(NO_PUSH_OUT, true);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        Object& helicopter = *getMachineOwner();
        if (ChinookAIUpdate* ai = chinookOf(*this))
            ai->setLocomotorGoalPosition(ai->getCreationPoint());
        // Without terrain the extent stays all zero, no position lies inside it, and the
        // helicopter is removed on the first update.
        Region3D extent{};
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->getExtent(extent);
        const Coord3D& at = *helicopter.getPosition();
        // All four comparisons are strict, so a helicopter exactly on the border counts as gone:
        // with an extent of 0 to 1000, x = 1000 is already outside.
        if (at.x > extent.lo.x && at.x < extent.hi.x && at.y > extent.lo.y && at.y < extent.hi.y)
            return STATE_CONTINUE;
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&helicopter);
        return STATE_SUCCESS;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

// --- 1012 ---

class ChinookMoveToBldgState : public AIMoveToState {
    MEMORY_POOL_GLUE(ChinookMoveToBldgState)
public:
    explicit ChinookMoveToBldgState(StateMachine* machine) : AIMoveToState(machine) {}
    StateReturnType onEnter() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        ai->setLocomotorFlags(PRECISE, true);
        Locomotor* locomotor = ai->getCurrentLocomotor();
        // The height is remembered before it is changed, because onExit() puts it back. Both
        // values start out equal, so without a suitable building the height does not change.
        m_oldPreferredHeight = locomotor != nullptr ? locomotor->getPreferredHeight() : 0.0f;
        m_newPreferredHeight = m_oldPreferredHeight;
        const Object* building = getMachineGoalObject();
        if (building != nullptr && !building->isEffectivelyDead() &&
            UnitAIBits::isKind(*building, UnitAIBits::get().structure)) {
            // The drop height is the building's top plus the minimum clearance, and it can only
            // raise the helicopter. A top of 60 and a clearance of 40 give 100: a preferred height
            // of 80 becomes 100, one of 120 stays.
            const float over = building->getGeometryInfo().getMaxHeightAbovePosition() + ai->getData().minDropHeight;
            if (over > m_oldPreferredHeight)
                m_newPreferredHeight = over;
        }
        if (locomotor != nullptr)
            locomotor->setPreferredHeight(m_newPreferredHeight);
        // A goal object takes precedence over a goal position, even if it is dead or no structure;
        // only the extra height above depends on those tests.
        Coord3D goal{};
        if (building != nullptr)
            goal = *building->getPosition();
        else if (const Coord3D* position = getMachineGoalPosition())
            goal = *position;
        // This is an absolute z for update() to compare with: ground at 10 and a preferred height
        // of 100 give 110.
        m_destinationHeight = (TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(goal.x, goal.y) : 0.0f) +
                              m_newPreferredHeight;
        return AIMoveToState::onEnter();
    }
    StateReturnType update() override
    {
        const StateReturnType status = AIMoveToState::update();
        if (status == STATE_CONTINUE)
            return STATE_CONTINUE;
        // Arriving over the target is not enough, since the climb may take longer than the flight.
        // A finished move, failed ones included, is reported only once the height is within 3
        // units of the goal; until then the base update keeps running.
        if (std::fabs(getMachineOwner()->getPosition()->z - m_destinationHeight) > 3.0f)
            return STATE_CONTINUE;
        return status;
    }
    void onExit(StateExitType status) override
    {
        if (ChinookAIUpdate* ai = chinookOf(*this)) {
            ai->setLocomotorFlags(PRECISE, false);
            // The raised height must not outlast this state: the locomotor would otherwise keep it
            // for later flights, and the next move to a building would remember it as the normal
            // height.
            if (Locomotor* locomotor = ai->getCurrentLocomotor())
                locomotor->setPreferredHeight(m_oldPreferredHeight);
        }
        AIMoveToState::onExit(status);
    }
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        // All three heights go into the save: onExit() needs the old one and update() the
        // destination, and neither is computed again after loading.
        xfer.xferReal(m_oldPreferredHeight);
        xfer.xferReal(m_newPreferredHeight);
        xfer.xferReal(m_destinationHeight);
    }

private:
    float m_oldPreferredHeight = 0.0f;
    float m_newPreferredHeight = 0.0f;
    float m_destinationHeight = 0.0f;
};

// --- 1013 ---

class ChinookCombatDropState : public State {
    MEMORY_POOL_GLUE(ChinookCombatDropState)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    struct Rope {
        DrawableID drawableId = INVALID_DRAWABLE_ID; // the client's; never held or saved by the logic
        Matrix3D transform;
        float fallSpeed = 0.0f;
        float currentLength = 0.0f;
        float fullLength = 0.0f;
        // An absolute frame number, not a countdown.
        uint32_t nextDropFrame = 0;
        // Those let down this rope who have not arrived yet; update() prunes the list.
        ObjectIDList rappellers;
    };

    explicit ChinookCombatDropState(StateMachine* machine) : State(machine, "ChinookCombatDropState") {}

    StateReturnType onEnter() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr)
            return STATE_FAILURE;
        Object& helicopter = *getMachineOwner();
        const ChinookAIUpdateModuleData& data = ai->getData();
        // Held in place for the whole drop; onExit() lifts this again.
        helicopter.setDisabled(DISABLED_HELD);
        ai->setFlightStatus(CHINOOK_DOING_COMBAT_DROP);
        ai->dropAllBoxes();

        // Rope bones from the logic's bone source, never from the drawable: every peer hangs the
        // same ropes and draws the same random delays.
        const int32_t most = ChinookAIStateMachine::MAX_ROPES;
        std::vector<Coord3D> starts(most);
        std::vector<Matrix3D> ends(most);
        const int32_t startCount =
            helicopter.getBonePositions(AsciiString("RopeStart"), most, starts.data(), nullptr, true);
        const int32_t endCount = helicopter.getBonePositions(AsciiString("RopeEnd"), most, nullptr, ends.data(), true);
        // The smallest of the three counts wins, so each rope has both a start and an end: 4
        // starts, 3 ends and 8 ropes in the data give 3. Comparing as 64 bits keeps a large
        // numRopes from turning negative.
        const int32_t count = std::min<int64_t>({startCount, endCount, static_cast<int64_t>(data.numRopes)});
        if (count <= 0)
            return STATE_FAILURE;

        const ThingTemplate* ropeTemplate =
            TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(data.ropeName) : nullptr;
        const uint32_t now = frameNow();
        m_ropes.clear();
        for (int32_t i = 0; i < count; ++i) {
            Rope rope;
            rope.transform = ends[static_cast<std::size_t>(i)];
            // Without a rope template both lengths stay 0. Such a rope counts as fully down, so
            // units still drop from it, but the client draws nothing.
            if (ropeTemplate != nullptr) {
                const Coord3D& start = starts[static_cast<std::size_t>(i)];
                rope.fallSpeed = 0.0f;
                rope.currentLength = 1.0f;
                // Measured from the start bone down to the surface below, less the gap left at the
                // end: a start at 100, a surface at 20 and a final height of 5 give 75.
                rope.fullLength = start.z - layerHeight(start, layerAt(start)) - data.ropeFinalHeight;
                if (TheLogicToClient != nullptr) {
                    RopeLook look;
                    look.ropeTemplate = data.ropeName;
                    look.start = start;
                    look.length = rope.currentLength;
                    look.fullLength = rope.fullLength;
                    look.width = data.ropeWidth;
                    std::copy(std::begin(data.ropeColor), std::end(data.ropeColor), std::begin(look.colour));
                    look.wobbleLength = data.ropeWobbleLen;
                    look.wobbleAmplitude = data.ropeWobbleAmplitude;
                    look.wobbleRate = data.ropeWobbleRate;
                    // The client knows a rope by the helicopter's id and this index, and later
                    // messages about it must use the same pair.
                    TheLogicToClient->ropeCreate(helicopter.getID(), i, look);
                }
            }
            // Taking off the low end lets the first units go early while the ropes stay staggered:
            // with a range of 30 to 60 and a draw of 45 at frame 1000, the first drop is due at
            // 1015.
            rope.nextDropFrame = now + randomDelay(data) - data.ropeDelayLow();
            m_ropes.push_back(std::move(rope));
        }
        return STATE_CONTINUE;
    }

    StateReturnType update() override
    {
        ChinookAIUpdate* ai = chinookOf(*this);
        Object& helicopter = *getMachineOwner();
        if (ai == nullptr || helicopter.isEffectivelyDead())
            return STATE_FAILURE;
        const ChinookAIUpdateModuleData& data = ai->getData();
        // The lists are pruned before anything else, because the end of this method takes an empty
        // list to mean that everyone from that rope is down. Ids are looked up each frame, so a
        // unit destroyed in between simply drops out.
        for (Rope& rope : m_ropes)
            rope.rappellers.remove_if([](ObjectID id) {
                const Object* unit = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
                // A rappeller that went into the target has arrived as much as one on the ground.
                return unit == nullptr || unit->isEffectivelyDead() || unit->getContainedBy() != nullptr ||
                       unit->getHeightAboveTerrain() <= 0.0f;
            });

        const uint32_t now = frameNow();
        const float gravity = std::fabs(globalGravity());
        for (std::size_t i = 0; i < m_ropes.size(); ++i) {
            Rope& rope = m_ropes[i];
            if (rope.currentLength < rope.fullLength) {
                // Speed grows first, then length: with a gravity of 1 the length runs 1, 2, 4, 7
                // until ropeDropSpeed caps the step. The last step may go past the full length.
                rope.fallSpeed = std::min(rope.fallSpeed + gravity, data.ropeDropSpeed);
                rope.currentLength += rope.fallSpeed;
                if (TheLogicToClient != nullptr)
                    TheLogicToClient->ropeSetLength(helicopter.getID(), static_cast<int32_t>(i), rope.currentLength);
                if (data.waitForRopesToDrop) {
                    // The due frame moves along while the rope falls, so the delay left is kept
                    // until it is down: a drop due at 1015 with 20 frames of falling takes place
                    // at 1035.
                    ++rope.nextDropFrame;
                    continue;
                }
            }
            if (now < rope.nextDropFrame)
                continue;
            // Asked anew for each rope, since the rope before may just have let a unit out. The
            // loop continues instead of stopping, because the remaining ropes still have to fall.
            Object* rappeller = ai->firstRappeller();
            if (rappeller == nullptr)
                continue;
            ContainModuleInterface* contain = helicopter.getContain();
            ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
            if (exit == nullptr)
                continue;
            // A door is reserved before the unit leaves. If none is free, the due frame stays in
            // the past and the rope tries again on the next frame.
            const int32_t door = exit->reserveExitDoor(rappeller->getTemplate(), rappeller);
            if (door == ExitInterface::DOOR_NONE_AVAILABLE)
                continue;
            exit->exitObjectThroughDoor(rappeller, door);
            // Placed after the exit, so that the rope's end decides where the unit hangs, whatever
            // position the exit gave it.
            rappeller->setTransform(rope.transform);
            if (AIUpdate* unit = aiUpdateOf(rappeller)) {
                unit->setDesiredSpeed(data.rappelSpeed);
                AICommandRecord rappel(AICMD_RAPPEL_INTO, CMD_FROM_AI);
                // The order carries the machine's own goal: the object, which may be null, and the
                // position when there is one.
                rappel.object = getMachineGoalObject();
                if (const Coord3D* goal = getMachineGoalPosition())
                    rappel.position = *goal;
                unit->dispatchCommand(rappel);
            }
            rope.rappellers.push_back(rappeller->getID());
            // From the second unit on the full delay applies, without the reduction used in
            // onEnter().
            rope.nextDropFrame = now + randomDelay(data);
        }

        for (const Rope& rope : m_ropes)
            if (!rope.rappellers.empty())
                return STATE_CONTINUE;
        // The drop is over when nobody is on a rope and no rappeller is left aboard. A helicopter
        // that brought none therefore succeeds on its first update, even with ropes still falling.
        return ai->firstRappeller() != nullptr ? STATE_CONTINUE : STATE_SUCCESS;
    }

    void onExit(StateExitType) override
    {
        Object& helicopter = *getMachineOwner();
        ChinookAIUpdate* ai = chinookOf(*this);
        helicopter.clearDisabled(DISABLED_HELD);
        if (ai != nullptr)
            ai->setFlightStatus(CHINOOK_FLYING);
        // If the helicopter died, those still listed on its ropes lose their rappel order and are
        // set idle; otherwise they carry on with it.
        if (helicopter.isEffectivelyDead())
            for (const Rope& rope : m_ropes)
                for (ObjectID id : rope.rappellers)
                    if (AIUpdate* unit =
                            aiUpdateOf(TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr))
                        unit->aiIdle(CMD_FROM_AI);
        if (ai != nullptr && TheLogicToClient != nullptr) {
            const float gravity = globalGravity();
            RopeRelease release;
            // Gravity keeps its sign here, while update() uses its magnitude: a gravity of -1
            // gives an initial speed of -30.
            release.initialSpeed = gravity * 30.0f;
            release.maxSpeed = ai->getData().ropeDropSpeed;
            release.gravity = gravity;
            release.expiryFrames = ROPE_EXPIRY_FRAMES;
            for (std::size_t i = 0; i < m_ropes.size(); ++i)
                TheLogicToClient->ropeRelease(helicopter.getID(), static_cast<int32_t>(i), release);
        }
        // Cleared only after the release messages, which need the number of ropes. A later load
        // into this state also requires the list to be empty.
        m_ropes.clear();
    }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        const bool loading = xfer.mode() == XFER_MODE_LOAD;
        XferVersion version = CURRENT_VERSION;
        xfer.xferVersion(version, CURRENT_VERSION);
        int32_t count = static_cast<int32_t>(m_ropes.size());
        xfer.xferInt(count);
        if (!loading) {
            if (version >= 2)
                for (Rope& rope : m_ropes)
                    xferRope(xfer, rope);
            return;
        }
        if (!m_ropes.empty())
            throw SAVE_CODE_INVALID_DATA;
        const ChinookAIUpdate* ai = chinookOf(*this);
        // Without a Chinook AI the limit is 0, so any rope in the save is refused.
        const int64_t most = std::min<int64_t>(ChinookAIStateMachine::MAX_ROPES,
                                               ai != nullptr ? static_cast<int64_t>(ai->getData().numRopes) : 0);
        // Tested before the list is sized, so a damaged count cannot cause a huge allocation. A
        // save with 4 ropes is also refused when the data now allows 2.
        if (count < 0 || count > most)
            throw XFER_STATUS_BAD_VALUE;
        // Version 1 stored the count alone, so there is nothing more to read and the list stays
        // empty.
        if (version < 2)
            return;
        // Ropes are read into a local list and moved over at the end; an error halfway leaves the
        // state without ropes, not with some of them.
        std::vector<Rope> loaded(static_cast<std::size_t>(count));
        for (Rope& rope : loaded)
            xferRope(xfer, rope);
        m_ropes = std::move(loaded);
    }
    // The client's ropes of a loaded drop are made again at the lengths they had.
    void loadPostProcess() override
    {
        const ChinookAIUpdate* ai = chinookOf(*this);
        if (ai == nullptr || TheLogicToClient == nullptr || m_ropes.empty())
            return;
        const Object& helicopter = *getMachineOwner();
        const ChinookAIUpdateModuleData& data = ai->getData();
        // The same condition as in onEnter(): without a template no client rope was made.
        if (TheThingFactory == nullptr || TheThingFactory->findTemplateByName(data.ropeName) == nullptr)
            return;
        std::vector<Coord3D> starts(ChinookAIStateMachine::MAX_ROPES);
        const int32_t count = helicopter.getBonePositions(AsciiString("RopeStart"), ChinookAIStateMachine::MAX_ROPES,
                                                          starts.data(), nullptr, true);
        // Starts come from the bones again, as they are not saved. A rope beyond the bones found
        // is not drawn but goes on working in the logic.
        for (std::size_t i = 0; i < m_ropes.size() && static_cast<int32_t>(i) < count; ++i) {
            RopeLook look;
            look.ropeTemplate = data.ropeName;
            look.start = starts[i];
            look.length = m_ropes[i].currentLength;
            look.fullLength = m_ropes[i].fullLength;
            look.width = data.ropeWidth;
            std::copy(std::begin(data.ropeColor), std::end(data.ropeColor), std::begin(look.colour));
            look.wobbleLength = data.ropeWobbleLen;
            look.wobbleAmplitude = data.ropeWobbleAmplitude;
            look.wobbleRate = data.ropeWobbleRate;
            TheLogicToClient->ropeCreate(helicopter.getID(), static_cast<int32_t>(i), look);
        }
    }

    const std::vector<Rope>& ropes() const { return m_ropes; }

private:
    // Serves saving and loading alike, so the order of the calls is the layout of a rope in the
    // save.
    static void xferRope(Xfer& xfer, Rope& rope)
    {
        // The drawable is the client's: written as none, and whatever a save says is not kept.
        DrawableID none = INVALID_DRAWABLE_ID;
        xfer.xferDrawableID(none);
        xfer.xferMatrix3D(rope.transform);
        xfer.xferReal(rope.fallSpeed);
        xfer.xferReal(rope.currentLength);
        xfer.xferReal(rope.fullLength);
        xfer.xferUnsignedInt(rope.nextDropFrame);
        xfer.xferObjectIDList(rope.rappellers);
    }

    // A rope's place in this list is its number at the client, so ropes must not be removed singly
    // or reordered during a drop.
    std::vector<Rope> m_ropes;
};

} // namespace ChinookStates

// Gives -1 for null or any other state, so 0 can mean a combat drop without ropes.
int32_t chinookRopeCount(const State* state)
{
    const auto* drop = dynamic_cast<const ChinookStates::ChinookCombatDropState*>(state);
    return drop != nullptr ? static_cast<int32_t>(drop->ropes().size()) : -1;
}

// The last two arguments of defineState() name the state that follows success and the one that
// follows failure. Failure leads to idle everywhere, so a broken chain stops where it is.
ChinookAIStateMachine::ChinookAIStateMachine(Object* owner) : AIStateMachine(owner, "ChinookAIStateMachine")
{
    using namespace ChinookStates;
    refuseUnknownLoadedStates();
    defineState(CHINOOK_TAKING_OFF_STATE, new ChinookTakeoffOrLandingState(this, false), AI_IDLE, AI_IDLE);
    defineState(CHINOOK_LANDING_STATE, new ChinookTakeoffOrLandingState(this, true), AI_IDLE, AI_IDLE);
    defineState(CHINOOK_MOVE_TO_BUILDING, new ChinookMoveToBldgState(this), CHINOOK_COMBAT_DROP, AI_IDLE);
    defineState(CHINOOK_COMBAT_DROP, new ChinookCombatDropState(this), AI_IDLE, AI_IDLE);
    defineState(CHINOOK_MOVE_TO_AIRFIELD, new AIMoveToState(this), CHINOOK_LANDING_STATE, AI_IDLE);
    // This chain flies to the place, lands, puts the passengers out, takes off and then idles.
    defineState(CHINOOK_MOVE_TO_AND_EVACUATE, new AIMoveToState(this), CHINOOK_LAND_AND_EVACUATE, AI_IDLE);
    defineState(CHINOOK_LAND_AND_EVACUATE, new ChinookTakeoffOrLandingState(this, true), CHINOOK_EVACUATE, AI_IDLE);
    defineState(CHINOOK_EVACUATE, new ChinookEvacuateState(this), CHINOOK_TAKING_OFF_STATE, AI_IDLE);
    // The one-way chain: record the starting point, fly, land, evacuate, take off and leave the
    // map. It needs its own landing, evacuation and takeoff entries, because the same classes lead
    // to different successors here.
    defineState(CHINOOK_RECORD_CREATION, new ChinookRecordCreationState(this), CHINOOK_MOVE_TO_AND_EVACUATE_AND_EXIT,
                AI_IDLE);
    defineState(CHINOOK_MOVE_TO_AND_EVACUATE_AND_EXIT, new AIMoveToState(this), CHINOOK_LAND_AND_EVACUATE_AND_EXIT,
                AI_IDLE);
    defineState(CHINOOK_LAND_AND_EVACUATE_AND_EXIT, new ChinookTakeoffOrLandingState(this, true),
                CHINOOK_EVACUATE_AND_EXIT, AI_IDLE);
    defineState(CHINOOK_EVACUATE_AND_EXIT, new ChinookEvacuateState(this), CHINOOK_TAKE_OFF_AND_EXIT, AI_IDLE);
    defineState(CHINOOK_TAKE_OFF_AND_EXIT, new ChinookTakeoffOrLandingState(this, false), CHINOOK_HEAD_OFF_MAP,
                AI_IDLE);
    defineState(CHINOOK_HEAD_OFF_MAP, new ChinookHeadOffMapState(this), AI_IDLE, AI_IDLE);
}
