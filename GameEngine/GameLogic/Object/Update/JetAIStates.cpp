/*
 * Runs an aircraft's life around its airfield as a chain of states: claim a runway, taxi, pause,
 * take off, return, land, park, reload, or circle when no airfield is left. Two state machines at
 * the end wire the states together, one for jets and a shorter one for helicopters. The states
 * share the flags, locomotor and obstacle setting of JetAIUpdate, so what one sets on entry it
 * mostly undoes on exit. Parking space and runway are reservations held by the airfield's parking
 * module and are asked for again whenever needed, because the airfield can disappear at any step.
 */
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIFollowStates.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

// Gives the lift allowed during the take-off roll, as a share of maxLift between 0 and 1. When
// speedForMaxLift is set, speed decides; otherwise the distance to the runway's end does. With
// neither value usable, the full lift is allowed.
float takeoffLiftCap(float maxLift, float maxSpeed, float speedForMaxLift, float speed, float distance,
                     float runwayLength)
{
    float ratio = 1.0f;
    if (speedForMaxLift > 0.0f) {
        // speedForMaxLift is a fraction of the top speed: 0.5 with a top speed of 100 gives full
        // lift at 50, and at a speed of 25 half of it.
        const float full = speedForMaxLift * maxSpeed;
        if (full > 0.0f)
            ratio = speed / full;
    } else if (runwayLength > 0.0f) {
        // Squaring keeps the lift low early in the roll: a full runway length from the end gives
        // 0, half a length gives 0.25, and at the end itself it is 1.
        const float left = 1.0f - distance / runwayLength;
        ratio = left * left;
    }
    // Going faster than the full-lift speed gives a ratio above 1, which the clamp cuts back to
    // maxLift.
    return std::clamp(ratio, 0.0f, 1.0f) * maxLift;
}

// Finds the turning point between a parking spot and its prep position: the aircraft leaves along
// the parking orientation and then turns at a right angle towards prep. Returns false and leaves
// corner untouched when no turn is needed.
bool taxiCorner(const ParkingPlaceInfo& info, Coord3D& corner)
{
    const Coord3D& spot = info.parkingPosition;
    const Coord3D& prep = info.prepPosition;
    const float toPrep = GameMath::atan2(prep.y - spot.y, prep.x - spot.x);
    // About 1.4 degrees: if prep lies this nearly straight ahead of the spot, a corner would add
    // nothing. The difference is normalized so that angles on both sides of the wrap-around
    // compare correctly.
    if (std::fabs(normalizeAngle(toPrep - info.parkingOrientation)) <= 0.024543693f)
        return false;
    // spot + t * d1 = prep + s * d2
    const float d1x = GameMath::cos(info.parkingOrientation);
    const float d1y = GameMath::sin(info.parkingOrientation);
    const float d2x = GameMath::cos(info.parkingOrientation + HALF_PI);
    const float d2y = GameMath::sin(info.parkingOrientation + HALF_PI);
    // The two directions are perpendicular, so this comes out near 1; the test below guards the
    // division.
    const float denominator = d1x * d2y - d1y * d2x;
    if (std::fabs(denominator) < 1.0e-6f)
        return false;
    // With the spot at (0,0), orientation 0 and prep at (30,40), t is 30 and the corner is (30,0).
    // Its height is the mean of both ends.
    const float t = ((prep.x - spot.x) * d2y - (prep.y - spot.y) * d2x) / denominator;
    corner = {spot.x + t * d1x, spot.y + t * d1y, (prep.z + spot.z) * 0.5f};
    return true;
}

// Named, not anonymous: the library builds in unity chunks.
namespace JetStates {

// Handed to setMaxLift to remove the cap that a take-off roll puts on the locomotor.
constexpr float UNRESTRICTED = 99999.0f;
constexpr uint32_t GOAL_HEIGHT = Locomotor::PRECISE_Z_POS;          // 0x08
constexpr uint32_t PRECISE = Locomotor::ULTRA_ACCURATE;             // 0x40
// Set together with the other two while taxiing or shifting on a deck; the flight states leave it
// out.
constexpr uint32_t NO_PUSH_OUT = Locomotor::ALLOW_INVALID_POSITION; // 0x02

uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// The result can be null, so the states test it before using it.
JetAIUpdate* jetOf(const State& state)
{
    return jetAIOf(state.getMachineOwner());
}

bool isHelicopter(const Object& object)
{
    return UnitAIBits::isKind(object, UnitAIBits::get().producedAtHelipad);
}

// This one status decides between the deck routes and the airfield routes throughout the states
// below.
bool onDeck(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET);
}

void setMaxLiftCap(JetAIUpdate& jet, float lift)
{
    if (Locomotor* locomotor = jet.getCurrentLocomotor())
        locomotor->setMaxLift(lift);
}

// The live airfield's parking module keeping the aircraft's space, with its info when asked.
ParkingPlaceBehaviorInterface* claimedSpace(JetAIUpdate& jet, ParkingPlaceInfo* info)
{
    ParkingPlaceBehaviorInterface* parking = jet.airfieldParking();
    // Null means either no airfield or a refused space. Callers that treat the two differently
    // test airfieldParking() first. The info is filled by the same reservation call, so it belongs
    // to the space actually held.
    if (parking == nullptr || !parking->reserveSpace(jet.getObject()->getID(), jet.getParkingOffset(), info))
        return nullptr;
    return parking;
}

void ignoreAirfield(JetAIUpdate& jet)
{
    Object* airfield = nullptr;
    jet.airfieldParking(&airfield);
    // The aircraft moves across its own airfield, which would otherwise stand in its way as an
    // obstacle. The take-off, landing and parking states set this back to null on exit.
    jet.setObstacleToIgnore(airfield);
}

void setRoutine(JetAIUpdate& jet, bool landing)
{
    // Exactly one of the two flags is set afterwards; endRoutine() clears both.
    jet.setFlag(JetAIUpdate::TAKING_OFF, !landing);
    jet.setFlag(JetAIUpdate::LANDING, landing);
}

void endRoutine(JetAIUpdate& jet)
{
    jet.setFlag(JetAIUpdate::TAKING_OFF, false);
    jet.setFlag(JetAIUpdate::LANDING, false);
}

// Appends unless the point equals the last one in x and y.
void appendPoint(Path& path, const Coord3D& point)
{
    // The comparison is exact and ignores z: (5,5,0) after (5,5,3) is dropped. This keeps segments
    // without horizontal length out of the path. An empty path takes any point.
    const PathNode* last = path.getLastNode();
    if (last != nullptr && last->getPosition().x == point.x && last->getPosition().y == point.y)
        return;
    path.appendNode(point, LAYER_GROUND);
}

// --- 1002 / 1006 ---

class JetAwaitingRunwayState : public State {
    // Holds the aircraft until the airfield grants it a runway, for take-off or landing depending
    // on the constructor argument. On a deck, an aircraft waiting to take off may meanwhile be
    // moved to another space.
    MEMORY_POOL_GLUE(JetAwaitingRunwayState)
public:
    JetAwaitingRunwayState(StateMachine* machine, bool landing)
        : State(machine, "JetAwaitingRunwayState"), m_landing(landing)
    {}
    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return STATE_FAILURE;
        setRoutine(*jet, m_landing);
        jet->setFlag(JetAIUpdate::AWAITING_RUNWAY, true);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        Object* airfield = nullptr;
        ParkingPlaceBehaviorInterface* parking = jet->airfieldParking(&airfield);
        // Without an airfield there is nothing to wait for. The states that follow make the same
        // test, so a take-off chain runs through to idle.
        if (parking == nullptr)
            return STATE_SUCCESS;
        const ObjectID self = aircraft->getID();
        // The space is confirmed before a runway is asked for; an aircraft that lost its space
        // must not hold a runway.
        if (!parking->reserveSpace(self, jet->getParkingOffset(), nullptr))
            return STATE_FAILURE;
        if (parking->reserveRunway(self, m_landing))
            return STATE_SUCCESS;
        Coord3D point{};
        int32_t oldIndex = -1;
        int32_t newIndex = -1;
        // The order of the tests matters: reassignParkingSpace() can change the reservation, so it
        // is called only for a take-off from a deck.
        if (onDeck(*aircraft) && !m_landing && parking->reassignParkingSpace(self, point, oldIndex, newIndex)) {
            jet->setFlag(JetAIUpdate::FLYING, false);
            jet->setFlag(JetAIUpdate::TAXIING, true);
            jet->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
            // A direct path from here to the new space, marked as optimized before the jet
            // receives it.
            Path* path = new Path();
            path->appendNode(*aircraft->getPosition(), LAYER_GROUND);
            appendPoint(*path, point);
            path->markOptimized();
            jet->setPath(path);
            jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE | NO_PUSH_OUT, true);
            jet->setObstacleToIgnore(airfield);
        }
        jet->stopSteering();
        return STATE_CONTINUE;
    }
    void onExit(StateExitType) override
    {
        if (JetAIUpdate* jet = jetOf(*this)) {
            // Runs for success and failure alike, so neither the routine flags nor the waiting
            // mark outlive the wait.
            endRoutine(*jet);
            jet->setFlag(JetAIUpdate::AWAITING_RUNWAY, false);
        }
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
    }
    void loadPostProcess() override {}

private:
    // Fixed by the state machine's constructor, which builds both variants, so xfer() need not
    // store it.
    bool m_landing;
};

// --- 1001 / 1003 / 1008 ---

class JetOrHeliTaxiState : public AIMoveOutOfTheWayState {
    // Moves the aircraft on the ground along a path built on entry. The mode picks the route, and
    // the deck status picks between two versions of it. The base class does the actual following.
    MEMORY_POOL_GLUE(JetOrHeliTaxiState)
public:
    enum Mode : int32_t { FROM_HANGAR = 0, TO_RUNWAY = 1, TO_PARKING = 2 };

    JetOrHeliTaxiState(StateMachine* machine, Mode mode) : AIMoveOutOfTheWayState(machine), m_mode(mode) {}

    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        // Only the way to parking counts as part of a landing; leaving the hangar carries the
        // take-off flag.
        setRoutine(*jet, m_mode == TO_PARKING);
        jet->setFlag(JetAIUpdate::TAXIING, true);
        // Countermeasures are refilled as soon as the aircraft starts towards parking, before any
        // airfield test, so this happens even if the airfield has just been lost.
        if (m_mode == TO_PARKING)
            for (BehaviorModule* module : aircraft->getModules())
                if (CountermeasuresBehaviorInterface* countermeasures = module->getCountermeasures())
                    countermeasures->reloadCountermeasures();
        jet->setFlag(JetAIUpdate::FLYING, false);
        jet->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
        // A missing airfield ends the taxi successfully, a refused space below makes it fail.
        // claimedSpace() alone could not tell these apart.
        if (jet->airfieldParking() == nullptr)
            return STATE_SUCCESS;
        ParkingPlaceInfo info;
        ParkingPlaceBehaviorInterface* parking = claimedSpace(*jet, &info);
        if (parking == nullptr)
            return STATE_FAILURE;
        Coord3D corner{};
        const bool hasCorner = taxiCorner(info, corner);
        const ObjectID self = aircraft->getID();
        const bool deck = onDeck(*aircraft);

        Path* path = new Path();
        // The path begins at the aircraft, so appendPoint() drops a first target that it already
        // stands on.
        path->appendNode(*aircraft->getPosition(), LAYER_GROUND);
        if (m_mode == TO_PARKING) {
            if (deck) {
                // A deck may give no taxi points, in which case the path goes on directly to the
                // reassigned space, if there is one.
                if (const std::vector<Coord3D>* points = parking->getRunwayTaxiPoints(self))
                    for (const Coord3D& point : *points)
                        appendPoint(*path, point);
                Coord3D next{};
                int32_t oldIndex = -1;
                int32_t newIndex = -1;
                if (parking->reassignParkingSpace(self, next, oldIndex, newIndex))
                    appendPoint(*path, next);
            } else {
                // From the runway inwards: prep, then the corner if the spot is not straight
                // ahead, then the spot. The way to the runway below uses the same points in
                // reverse.
                appendPoint(*path, info.prepPosition);
                if (hasCorner)
                    appendPoint(*path, corner);
                appendPoint(*path, info.parkingPosition);
            }
        } else if (m_mode == TO_RUNWAY) {
            if (deck) {
                const Coord3D& start = info.runwayStart;
                const Coord3D& prep = info.prepPosition;
                // On a deck the start of the runway can be the prep position itself; then the path
                // keeps just the current position.
                if (start.x != prep.x || start.y != prep.y || start.z != prep.z)
                    appendPoint(*path, start);
            } else {
                if (hasCorner)
                    appendPoint(*path, corner);
                appendPoint(*path, info.prepPosition);
                appendPoint(*path, info.runwayStart);
            }
        } else if (!deck) {
            appendPoint(*path, info.parkingPosition);
        } else if (aircraft->testStatus(OBJECT_STATUS_REASSIGN_PARKING)) {
            // The status is a one-time order, cleared as it is carried out, so that a later taxi
            // does not take this shortcut again.
            aircraft->setStatus(objectStatusBit(OBJECT_STATUS_REASSIGN_PARKING), false);
            appendPoint(*path, info.prepPosition);
        } else {
            const std::vector<Coord3D>* points = parking->getRunwayCreationPoints(self);
            if (points == nullptr) {
                // The path has not been handed to the jet yet, so it must be freed here before
                // failing.
                delete path;
                return STATE_FAILURE;
            }
            // The first creation point is skipped, because the path already starts at the
            // aircraft: points P0, P1, P2 give position, P1, P2, prep.
            for (std::size_t index = 1; index < points->size(); ++index)
                appendPoint(*path, (*points)[index]);
            appendPoint(*path, info.prepPosition);
        }
        path->markOptimized();
        // The path must be in place before the base onEnter() runs, since the base state is what
        // moves the aircraft along it.
        jet->setPath(path);
        jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE | NO_PUSH_OUT, true);
        ignoreAirfield(*jet);
        const StateReturnType status = AIMoveOutOfTheWayState::onEnter();
        // The last point is an exact spot on the airfield and must not be shifted to a nearby free
        // place.
        setAdjustsDestination(false);
        return status;
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        // While heading for a space, the aircraft may be given a better or different one. The new
        // point is added at the end, so the path already under way stays valid. An aircraft bound
        // for the runway keeps its route.
        if (m_mode != TO_RUNWAY) {
            if (ParkingPlaceBehaviorInterface* parking = jet->airfieldParking()) {
                Coord3D next{};
                int32_t oldIndex = -1;
                int32_t newIndex = -1;
                if (parking->reassignParkingSpace(aircraft->getID(), next, oldIndex, newIndex) &&
                    jet->getPath() != nullptr)
                    appendToPathEnd(*jet->getPath(), next, LAYER_GROUND);
            }
        }
        return AIMoveOutOfTheWayState::update();
    }
    void onExit(StateExitType status) override
    {
        if (JetAIUpdate* jet = jetOf(*this)) {
            // Takes back the three locomotor flags of onEnter(); left on, they would carry over
            // into later movement.
            jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE | NO_PUSH_OUT, false);
            endRoutine(*jet);
            jet->setFlag(JetAIUpdate::TAXIING, false);
        }
        AIMoveOutOfTheWayState::onExit(status);
    }

private:
    Mode m_mode;
};

// --- 1004 ---

class JetPauseBeforeTakeoffState : public AIFaceState {
    // Turns the aircraft towards the far end of the runway, lights the afterburner and waits out
    // the take-off pause. It also passes the runway reservation on, so the next aircraft can line
    // up while this one still stands.
    MEMORY_POOL_GLUE(JetPauseBeforeTakeoffState)
public:
    explicit JetPauseBeforeTakeoffState(StateMachine* machine) : AIFaceState(machine, false) {}

    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return STATE_FAILURE;
        setRoutine(*jet, false);
        // The state object is built once per machine and used again for each take-off, so the
        // timers and marks of the previous one must be reset.
        m_pauseEnd = 0;
        m_handOverFrame = 0;
        m_queueMark = INVALID_ID;
        m_timersSet = false;
        m_afterburnerStarted = false;
        if (jet->airfieldParking() == nullptr)
            return STATE_SUCCESS;
        ParkingPlaceInfo info;
        // A refused space is no failure here: the take-off state claims it again on entry and
        // fails there if it is still refused.
        if (claimedSpace(*jet, &info) == nullptr)
            return STATE_SUCCESS;
        // AIFaceState turns towards the machine's goal position, so the goal must be set before
        // its onEnter().
        getMachine()->setGoalPosition(&info.runwayEnd);
        return AIFaceState::onEnter();
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        // Turning goes on during the wait and the pause; the result is kept and returned only when
        // the pause is over.
        const StateReturnType faced = AIFaceState::update();
        ParkingPlaceBehaviorInterface* parking = jet->airfieldParking();
        if (parking != nullptr) {
            // As long as another aircraft with a take-off reservation is still taxiing to its
            // runway, this one waits. The first such aircraft is remembered in m_queueMark. The
            // check is repeated on each update, even after the timers have started.
            for (int32_t runway = 0; runway < parking->getRunwayCount(); ++runway) {
                Object* holder =
                    TheGameLogic->findObjectByID(parking->getRunwayReservation(runway, RESERVATION_TAKEOFF));
                const AIUpdate* other = holder != nullptr && holder != aircraft ? aiUpdateOf(holder) : nullptr;
                if (other != nullptr && other->currentStateId() == JET_TAXI_TO_TAKEOFF) {
                    if (m_queueMark == INVALID_ID)
                        m_queueMark = holder->getID();
                    return STATE_CONTINUE;
                }
            }
        }
        const uint32_t now = frameNow();
        // The timers start once, on the first frame on which no other aircraft is taxiing. At
        // frame 200 with a pause of 30, the pause ends at 230. The handover comes at 202 if this
        // aircraft had to wait for another, otherwise at 201, so two neighbours do not hand over
        // on the same frame.
        if (!m_timersSet) {
            m_pauseEnd = now + jet->getData().takeoffPause;
            if (m_queueMark != INVALID_ID) {
                m_handOverFrame = now + 2;
            } else {
                m_queueMark = aircraft->getID();
                m_handOverFrame = now + 1;
            }
            m_timersSet = true;
        }
        // Done once per take-off. The condition and sound outlast this state on purpose of the
        // roll that follows; the take-off state's onExit() ends both.
        if (!m_afterburnerStarted) {
            static const int afterburner = ModelConditionFlags::bitOf("JETAFTERBURNER");
            aircraft->setModelConditionState(afterburner);
            AudioEventRTS& sound = jet->afterburnerSound();
            // A sound that is still playing is not started a second time; the handle is kept so
            // that it can be stopped later.
            if (TheLogicAudioQueue != nullptr && !sound.getEventName().isEmpty() &&
                !TheLogicAudioQueue->isHandlePlaying(sound.getPlayingHandle())) {
                sound.attachToObject(aircraft->getID());
                sound.setPlayingHandle(TheLogicAudioQueue->addAudioEvent(sound));
            }
            m_afterburnerStarted = true;
        }
        // Repeated on each update from the handover frame on, so an aircraft that joins the queue
        // later is served too.
        if (parking != nullptr && now >= m_handOverFrame)
            parking->transferRunwayReservationToNextInLineForTakeoff(aircraft->getID());
        if (now < m_pauseEnd)
            return STATE_CONTINUE;
        return faced;
    }
    void onExit(StateExitType) override
    {
        if (JetAIUpdate* jet = jetOf(*this))
            endRoutine(*jet);
    }
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferUnsignedInt(m_pauseEnd);
        xfer.xferUnsignedInt(m_handOverFrame);
        xfer.xferBool(m_afterburnerStarted);
        xfer.xferBool(m_timersSet);
        xfer.xferObjectID(m_queueMark);
    }

private:
    uint32_t m_pauseEnd = 0;
    uint32_t m_handOverFrame = 0;
    // Holds the id of the aircraft waited for, or this aircraft's own id if there was none.
    // INVALID_ID means that neither case has come up yet.
    ObjectID m_queueMark = INVALID_ID;
    bool m_timersSet = false;
    bool m_afterburnerStarted = false;
};

// --- 1005 / 1007 ---

class JetTakeoffOrLandingState : public AIFollowPathState {
    // Flies the runway part of a take-off or a landing along a short path. During take-off a lift
    // cap holds the aircraft down and is raised step by step in update(); a landing comes in at
    // minimum speed with the cap removed.
    MEMORY_POOL_GLUE(JetTakeoffOrLandingState)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    JetTakeoffOrLandingState(StateMachine* machine, bool landing)
        : AIFollowPathState(machine, "JetTakeoffOrLandingState"), m_landing(landing)
    {}

    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        setRoutine(*jet, m_landing);
        jet->setFlag(JetAIUpdate::FLYING, true);
        jet->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_NORMAL);
        m_touchedDown = false;
        if (Locomotor* locomotor = jet->getCurrentLocomotor()) {
            locomotor->setMaxLift(UNRESTRICTED);
            // The limits for the current damage state are captured once. Damage taken during the
            // roll does not change them, and an aircraft without a body counts as undamaged.
            const BodyModuleInterface* body = aircraft->getBodyModule();
            const BodyDamageType damage = body != nullptr ? body->getDamageState() : BODY_PRISTINE;
            m_maxLift = locomotor->getMaxLiftForCondition(damage);
            m_maxSpeed = locomotor->getMaxSpeedForCondition(damage);
            // Zero lift keeps the aircraft on the runway until update() first computes a cap.
            if (m_landing)
                locomotor->setMaxSpeed(locomotor->values().minSpeed);
            else
                locomotor->setMaxLift(0.0f);
        }
        jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE, true);
        ignoreAirfield(*jet);
        ParkingPlaceBehaviorInterface* parking = jet->airfieldParking();
        // The flags, locomotor and lift are already changed by now; onExit() restores them on this
        // way out as well.
        if (parking == nullptr)
            return STATE_SUCCESS;
        ParkingPlaceInfo info;
        if (claimedSpace(*jet, &info) == nullptr)
            return STATE_FAILURE;
        // A landing must hold its runway and asks again here; take-off relies on the reservation
        // made in the waiting state.
        if (m_landing && !parking->reserveRunway(aircraft->getID(), true))
            return STATE_FAILURE;
        // Kept in members because update() measures the distance to the runway's end and must go
        // on doing so if the airfield is destroyed during the roll.
        m_runwayEnd = info.runwayEnd;
        m_runwayLength = info.runwayLength;
        std::vector<Coord3D> path;
        if (m_landing) {
            // Both landings start at the approach point. On an airfield the aircraft then rolls
            // from runwayEnd to runwayStart, against the direction of take-off; a deck has its own
            // two landing points.
            path.push_back(info.runwayApproach);
            if (onDeck(*aircraft)) {
                path.push_back(info.landingStart);
                path.push_back(info.landingEnd);
            } else {
                path.push_back(info.runwayEnd);
                path.push_back(info.runwayStart);
            }
        } else {
            // The climb-out point: the deck's take-off exit, which is the approach point on an airfield.
            Coord3D raised = info.runwayEnd;
            // With the runway's end at (100,0,10) and the exit at height 60, the first target is
            // (100,0,60): the path asks for height from the start, and the lift cap decides when
            // the aircraft leaves the ground.
            raised.z = info.runwayExit.z;
            path.push_back(raised);
            path.push_back(info.runwayExit);
        }
        setAdjustAtEnd(false, false);
        // The base onEnter() follows the machine's goal path, so it must be set before that call.
        if (auto* machine = dynamic_cast<AIStateMachine*>(getMachine()))
            machine->setGoalPath(path);
        return AIFollowPathState::onEnter();
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        ParkingPlaceBehaviorInterface* parking = jet->airfieldParking();
        if (m_landing) {
            setMaxLiftCap(*jet, UNRESTRICTED);
            // Touchdown is looked for until it has happened once; the flag is set even without
            // audio, so the wheels screech at most once per landing.
            if (!m_touchedDown) {
                const Coord3D& at = *aircraft->getPosition();
                float ground = TheTerrainLogic != nullptr
                                   ? TheTerrainLogic->getLayerHeight(at.x, at.y, aircraft->getLayer())
                                   : 0.0f;
                if (parking != nullptr)
                    ground += parking->getLandingDeckHeightOffset();
                // A quarter of a unit of tolerance: with the deck at 10, the aircraft has touched
                // down at 10.25 or lower.
                if (ground >= at.z - 0.25f) {
                    m_touchedDown = true;
                    if (TheLogicAudioQueue != nullptr && TheLogicAudioQueue->getMiscAudio() != nullptr) {
                        AudioEventRTS screech(TheLogicAudioQueue->getMiscAudio()->aircraftWheelScreech);
                        if (!screech.getEventName().isEmpty()) {
                            screech.setPosition(&at);
                            TheLogicAudioQueue->addAudioEvent(screech);
                        }
                    }
                }
            }
        } else {
            // From the moment of the roll the runway may pass to the next aircraft in line, so the
            // request is repeated on each frame.
            if (parking != nullptr)
                parking->transferRunwayReservationToNextInLineForTakeoff(aircraft->getID());
            const float speedForMaxLift = jet->getData().takeoffSpeedForMaxLift;
            const PhysicsBehaviorInterface* physics = physicsOf(*aircraft);
            const float speed = physics != nullptr ? physics->speedMagnitude() : 0.0f;
            // The distance rule is used only while the airfield exists; the speed rule works
            // without it. If neither applies, the last cap stays in force.
            if (speedForMaxLift > 0.0f || parking != nullptr) {
                const Coord3D& at = *aircraft->getPosition();
                const float dx = at.x - m_runwayEnd.x;
                const float dy = at.y - m_runwayEnd.y;
                const float dz = at.z - m_runwayEnd.z;
                const float distance = GameMath::sqrt(dx * dx + dy * dy + dz * dz);
                // On a runway 400 long without a speed rule, 200 from its end gives a quarter of
                // the captured lift.
                setMaxLiftCap(*jet,
                              takeoffLiftCap(m_maxLift, m_maxSpeed, speedForMaxLift, speed, distance, m_runwayLength));
            }
        }
        return AIFollowPathState::update();
    }
    void onExit(StateExitType status) override
    {
        AIFollowPathState::onExit(status);
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return;
        Object* aircraft = getMachineOwner();
        endRoutine(*jet);
        static const int afterburner = ModelConditionFlags::bitOf("JETAFTERBURNER");
        aircraft->clearModelConditionState(afterburner);
        AudioEventRTS& sound = jet->afterburnerSound();
        // Handle 0 stands for no sound, and one that has ended by itself needs no removal.
        if (TheLogicAudioQueue != nullptr && sound.getPlayingHandle() != 0 &&
            TheLogicAudioQueue->isHandlePlaying(sound.getPlayingHandle()))
            TheLogicAudioQueue->removeAudioEvent(sound.getPlayingHandle());
        jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE, false);
        // A dead aircraft keeps the cap it had, so full lift does not carry a wreck upwards.
        if (!aircraft->isEffectivelyDead())
            setMaxLiftCap(*jet, UNRESTRICTED);
        jet->setObstacleToIgnore(nullptr);
        if (ParkingPlaceBehaviorInterface* parking = jet->airfieldParking()) {
            // After take-off the space goes back to the airfield unless the data says to keep it.
            // After landing it is kept, because the aircraft taxis there next. The runway is given
            // up in both cases.
            if (!m_landing && !jet->getData().keepsParkingSpaceWhenAirborne)
                parking->releaseSpace(aircraft->getID());
            parking->releaseRunway(aircraft->getID());
        }
    }
    // The follow-path data, then the values captured on entry (they steer the rest of the roll).
    void xfer(Xfer& xfer) override
    {
        AIFollowPathState::xfer(xfer);
        XferVersion version = CURRENT_VERSION;
        xfer.xferVersion(version, CURRENT_VERSION);
        // An older block ends here; the captured values then stay as they are in the object.
        if (version < 2)
            return;
        xfer.xferReal(m_maxLift);
        xfer.xferReal(m_maxSpeed);
        xfer.xferBool(m_touchedDown);
        xfer.xferCoord3D(m_runwayEnd);
        xfer.xferReal(m_runwayLength);
    }

    float maxLift() const { return m_maxLift; }

private:
    float m_maxLift = 0.0f;
    float m_maxSpeed = 0.0f;
    bool m_landing;
    bool m_touchedDown = false;
    Coord3D m_runwayEnd{};
    float m_runwayLength = 0.0f;
};

// --- 1009 ---

class JetOrHeliParkOrientState : public State {
    // Turns a parked aircraft to its parking orientation while holding it exactly on its spot.
    MEMORY_POOL_GLUE(JetOrHeliParkOrientState)
public:
    explicit JetOrHeliParkOrientState(StateMachine* machine) : State(machine, "JetOrHeliParkOrientState") {}

    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return STATE_FAILURE;
        // A helicopter skips the turn and passes straight on to the next state in its own machine.
        if (isHelicopter(*getMachineOwner()))
            return STATE_SUCCESS;
        setRoutine(*jet, true);
        ignoreAirfield(*jet);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        ParkingPlaceInfo info;
        // The space is claimed anew on each update, so losing it or the airfield ends the state
        // with a failure.
        if (jet->airfieldParking() == nullptr || claimedSpace(*jet, &info) == nullptr)
            return STATE_FAILURE;
        // The difference is normalized first, so that 6.28 and 0.0 count as nearly the same
        // direction and not as a full turn apart.
        if (std::fabs(normalizeAngle(aircraft->getOrientation() - info.parkingOrientation)) <= 0.001f)
            return STATE_SUCCESS;
        // Leftover speed would push the aircraft off its spot while it turns.
        if (PhysicsBehaviorInterface* physics = physicsOf(*aircraft))
            physics->clampHorizontalSpeed(0.0f);
        const Coord3D& spot = onDeck(*aircraft) ? info.prepPosition : info.parkingPosition;
        // Only x and y are pinned; the height stays with the locomotor and the ground.
        aircraft->setPosition({spot.x, spot.y, aircraft->getPosition()->z});
        jet->setLocomotorGoalAngle(info.parkingOrientation);
        return STATE_CONTINUE;
    }
    void onExit(StateExitType) override
    {
        if (JetAIUpdate* jet = jetOf(*this)) {
            endRoutine(*jet);
            jet->setObstacleToIgnore(nullptr);
        }
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
    }
    void loadPostProcess() override {}
};

// --- 1010 ---

class JetOrHeliReloadAmmoState : public State {
    // Refills the weapons gradually while the aircraft stands at its airfield, and succeeds when
    // each clip is full.
    MEMORY_POOL_GLUE(JetOrHeliReloadAmmoState)
public:
    explicit JetOrHeliReloadAmmoState(StateMachine* machine) : State(machine, "JetOrHeliReloadAmmoState") {}

    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        endRoutine(*jet);
        jet->setFlag(JetAIUpdate::RETURNING_FOR_AMMO, false);
        // Starts at 1 so that the division in update() cannot be by zero, even for an aircraft
        // without weapons.
        m_reloadFrames = 1;
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
            if (const Weapon* weapon = aircraft->getWeaponSet()->weaponInSlot(slot))
                m_reloadFrames = std::max(m_reloadFrames, weapon->getClipReloadTime(aircraft));
        m_doneFrame = frameNow() + m_reloadFrames;
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        Object* aircraft = getMachineOwner();
        if (jetOf(*this) == nullptr)
            return STATE_FAILURE;
        const uint32_t now = frameNow();
        bool full = true;
        // The slowest weapon sets the pace, and the others are filled by the same fraction, so
        // they finish together. Empty slots do not hold the state up.
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
            Weapon* weapon = aircraft->getWeaponSet()->weaponInSlot(slot);
            if (weapon == nullptr)
                continue;
            // The numerator is the number of frames since entry: entered on frame 100 with 60
            // reload frames, done on 160, frame 115 gives 60 + 115 - 160 = 15, a quarter. Adding
            // before subtracting keeps the unsigned sum from going below zero.
            const float fraction = now < m_doneFrame ? static_cast<float>(m_reloadFrames + now - m_doneFrame) /
                                                           static_cast<float>(m_reloadFrames)
                                                     : 1.0f;
            weapon->setClipPercentFull(fraction, false);
            // A weapon whose clip is still reloading counts as empty, so the state waits for its
            // status to change as well.
            const uint32_t rounds = weapon->getStatus() == RELOADING_CLIP ? 0u : weapon->getRemainingAmmo();
            if (rounds != static_cast<uint32_t>(weapon->getTemplate()->getClipSize()))
                full = false;
        }
        return full ? STATE_SUCCESS : STATE_CONTINUE;
    }
    void onExit(StateExitType) override
    {
        if (JetAIUpdate* jet = jetOf(*this))
            endRoutine(*jet);
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferUnsignedInt(m_reloadFrames);
        xfer.xferUnsignedInt(m_doneFrame);
        // Zero would be a divisor in update(), so such a block is rejected on load.
        if (xfer.mode() == XFER_MODE_LOAD && m_reloadFrames == 0)
            throw XFER_STATUS_BAD_VALUE;
    }
    void loadPostProcess() override {}

private:
    uint32_t m_reloadFrames = 1;
    uint32_t m_doneFrame = 0;
};

// --- 1011 ---

class JetOrHeliReturnForLandingState : public AIInternalMoveToState {
    // Flies back to the home airfield, or adopts the nearest one if home is gone. A failure here
    // leads to the state for a dead airfield.
    MEMORY_POOL_GLUE(JetOrHeliReturnForLandingState)
public:
    explicit JetOrHeliReturnForLandingState(StateMachine* machine)
        : AIInternalMoveToState(machine, "JetOrHeliReturnForLandingState")
    {}
    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        if (jet->airfieldParking() == nullptr) {
            // The old producer is dropped before the search. If nothing is found it stays null,
            // which the circling state looks at later.
            aircraft->setProducer(nullptr);
            Object* airfield = jet->findNearestAirfield();
            if (airfield == nullptr)
                return STATE_FAILURE;
            aircraft->setProducer(airfield);
            // The new producer must also be usable as an airfield, so the same test is made again.
            if (jet->airfieldParking() == nullptr)
                return STATE_FAILURE;
        }
        if (isHelicopter(*aircraft)) {
            setGoalPosition(jet->getLandingSpot());
        } else {
            ParkingPlaceInfo info;
            if (claimedSpace(*jet, &info) == nullptr)
                return STATE_FAILURE;
            // Aircraft that need a runway head for its approach point, others fly straight to
            // their parking position.
            setGoalPosition(jet->getData().needsRunway ? info.runwayApproach : info.parkingPosition);
        }
        setAdjustsDestination(false);
        return AIInternalMoveToState::onEnter();
    }
};

// --- 1012 ---

class JetOrHeliReturningToDeadAirfieldState : public AIInternalMoveToState {
    // Flies to the remembered home position when there is no airfield to land on. The destination
    // may be adjusted here, since no exact runway or parking point has to be met.
    MEMORY_POOL_GLUE(JetOrHeliReturningToDeadAirfieldState)
public:
    explicit JetOrHeliReturningToDeadAirfieldState(StateMachine* machine)
        : AIInternalMoveToState(machine, "JetOrHeliReturningToDeadAirfieldState")
    {}
    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return STATE_FAILURE;
        setAdjustsDestination(true);
        setGoalPosition(jet->getHomePosition());
        return AIInternalMoveToState::onEnter();
    }
};

// --- 1013 ---

class JetOrHeliCirclingDeadAirfieldState : public State {
    // Keeps an aircraft without an airfield in the air, wears down its health if the data says so,
    // and looks for a new airfield at intervals.
    MEMORY_POOL_GLUE(JetOrHeliCirclingDeadAirfieldState)
public:
    static constexpr int32_t SEARCH_FRAMES = 30;

    explicit JetOrHeliCirclingDeadAirfieldState(StateMachine* machine)
        : State(machine, "JetOrHeliCirclingDeadAirfieldState")
    {}
    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        // An aircraft with rounds left and no producer has no reason to circle; the failure sends
        // it to idle.
        if (!jet->areBaseReloadWeaponsEmpty() && aircraft->getProducerID() == INVALID_ID)
            return STATE_FAILURE;
        jet->stopSteering();
        m_countdown = SEARCH_FRAMES;
        if (TheLogicAudioQueue != nullptr && aircraft->getTemplate() != nullptr) {
            AudioEventRTS voice(aircraft->getTemplate()->findPerUnitSound("VoiceLowFuel"));
            if (!voice.getEventName().isEmpty()) {
                voice.attachToObject(aircraft->getID());
                TheLogicAudioQueue->addAudioEvent(voice);
            }
        }
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        jet->stopSteering();
        const float perSecond = jet->getData().outOfAmmoDamagePerSecond;
        const BodyModuleInterface* body = aircraft->getBodyModule();
        if (perSecond > 0.0f && body != nullptr) {
            DamageInfo damage;
            damage.in.damageType = DAMAGE_UNRESISTABLE;
            damage.in.deathType = DEATH_NORMAL;
            damage.in.sourceID = INVALID_ID;
            // The rate is a share of maximum health per second, spread over 30 frames: 300 health
            // at 0.1 per second loses 1 point a frame.
            damage.in.amount = body->getMaxHealth() * perSecond * 0.033333335f;
            aircraft->attemptDamage(damage);
        }
        // Counting from 30, the first 29 updates stop here and the thirtieth searches, so the
        // costly search does not run on each frame.
        if (--m_countdown >= 1)
            return STATE_CONTINUE;
        m_countdown = SEARCH_FRAMES;
        if (Object* airfield = jet->findNearestAirfield()) {
            // The producer must be set before the state ends, so that the next return for landing
            // finds this airfield.
            aircraft->setProducer(airfield);
            return STATE_SUCCESS;
        }
        return STATE_CONTINUE;
    }
    void crc(Xfer&) override {}
    // Version 2 adds the countdown, so a loaded jet looks for an airfield on the same frames.
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 2;
        xfer.xferVersion(version, 2);
        if (version < 2) {
            m_countdown = SEARCH_FRAMES;
            return;
        }
        xfer.xferInt(m_countdown);
        // The countdown stays within 0 to 30 in normal running, so other values mean a damaged
        // block.
        if (xfer.mode() == XFER_MODE_LOAD && (m_countdown < 0 || m_countdown > SEARCH_FRAMES))
            throw XFER_STATUS_BAD_VALUE;
    }
    void loadPostProcess() override {}

private:
    int32_t m_countdown = SEARCH_FRAMES;
};

// --- The helicopter's vertical climb and descent ---

class HeliTakeoffOrLandingState : public State {
    // Climbs or descends straight up or down between a spot and a point above it. Both points are
    // computed on entry, and update() steers to them one after the other.
    MEMORY_POOL_GLUE(HeliTakeoffOrLandingState)
public:
    HeliTakeoffOrLandingState(StateMachine* machine, bool landing)
        : State(machine, "HeliTakeoffOrLandingState"), m_landing(landing)
    {}
    StateReturnType onEnter() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr)
            return STATE_FAILURE;
        setRoutine(*jet, m_landing);
        jet->setFlag(JetAIUpdate::FLYING, true);
        jet->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_NORMAL);
        jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE, true);
        ignoreAirfield(*jet);
        ParkingPlaceBehaviorInterface* parking = jet->airfieldParking();
        if (parking == nullptr)
            return STATE_SUCCESS;
        float top = 0.0f;
        if (isHelicopter(*aircraft)) {
            // A landing aims at the assigned landing spot, a take-off starts from wherever the
            // helicopter stands. Other aircraft use their claimed parking position for both.
            m_spot = m_landing ? jet->getLandingSpot() : *aircraft->getPosition();
            m_orientation = aircraft->getOrientation();
            // A spot at height 10 with a deck offset of 5 and an approach height of 50 gives a top
            // of 65.
            top = m_spot.z + parking->getLandingDeckHeightOffset() + parking->getApproachHeight();
        } else {
            ParkingPlaceInfo info;
            if (claimedSpace(*jet, &info) == nullptr)
                return STATE_FAILURE;
            m_spot = info.parkingPosition;
            m_orientation = info.parkingOrientation;
            top = m_spot.z + parking->getApproachHeight() + parking->getLandingDeckHeightOffset();
        }
        const Coord3D above{m_spot.x, m_spot.y, top};
        // The same two points in opposite order: landing goes from above to the spot, take-off
        // from the spot to above.
        m_path[0] = m_landing ? above : m_spot;
        m_path[1] = m_landing ? m_spot : above;
        m_nextPoint = 0;
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        JetAIUpdate* jet = jetOf(*this);
        Object* aircraft = getMachineOwner();
        if (jet == nullptr || aircraft->isEffectivelyDead())
            return STATE_FAILURE;
        // Covers a loaded state whose two points were already reached, and keeps the index below
        // inside the array.
        if (m_nextPoint >= 2)
            return STATE_SUCCESS;
        // A reference, so a goal that the pathfinder shifts below stays shifted in m_path for the
        // next update and for saving.
        Coord3D& point = m_path[m_nextPoint];
        // Helicopters and climbing aircraft may have their goal moved to free cells, which are
        // then reserved. Another aircraft coming down keeps its exact parking position.
        if (isHelicopter(*aircraft) || !m_landing) {
            if (GridPathfinder* pathfinder = GridPathfinder::installed()) {
                pathfinder->adjustGoalNearby(*aircraft, jet->getLocomotorSet(), point, nullptr);
                pathfinder->reserveGoalCells(*aircraft, point, LAYER_GROUND);
            }
        }
        jet->setLocomotorGoalPosition(point);
        const Coord3D& at = *aircraft->getPosition();
        const float dx = at.x - point.x;
        const float dy = at.y - point.y;
        const float dz = at.z - point.z;
        // The limit is squared: a point counts as reached within 3 units, height included.
        if (dx * dx + dy * dy + dz * dz <= 9.0f)
            ++m_nextPoint;
        return m_nextPoint < 2 ? STATE_CONTINUE : STATE_SUCCESS;
    }
    void onExit(StateExitType) override
    {
        JetAIUpdate* jet = jetOf(*this);
        if (jet == nullptr)
            return;
        Object* aircraft = getMachineOwner();
        endRoutine(*jet);
        jet->setLocomotorFlags(GOAL_HEIGHT | PRECISE, false);
        if (!aircraft->isEffectivelyDead())
            setMaxLiftCap(*jet, UNRESTRICTED);
        jet->setObstacleToIgnore(nullptr);
        // On the ground the aircraft changes over to the taxi locomotor. After a climb it gives up
        // its parking space instead, unless the data keeps it.
        if (m_landing) {
            jet->setFlag(JetAIUpdate::FLYING, false);
            jet->AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
        } else if (ParkingPlaceBehaviorInterface* parking = jet->airfieldParking()) {
            if (!jet->getData().keepsParkingSpaceWhenAirborne)
                parking->releaseSpace(aircraft->getID());
        }
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferCoord3D(m_path[0]);
        xfer.xferCoord3D(m_path[1]);
        xfer.xferInt(m_nextPoint);
        // 0 and 1 are indices into m_path and 2 means finished; anything else would read outside
        // the array.
        if (xfer.mode() == XFER_MODE_LOAD && (m_nextPoint < 0 || m_nextPoint > 2))
            throw XFER_STATUS_BAD_VALUE;
        xfer.xferCoord3D(m_spot);
        xfer.xferReal(m_orientation);
    }
    void loadPostProcess() override {}

private:
    Coord3D m_path[2]{};
    int32_t m_nextPoint = 0;
    Coord3D m_spot{};
    float m_orientation = 0.0f;
    bool m_landing;
};

// The instant state of the helicopter's skipped runway steps.
class JetSuccessState : public State {
    MEMORY_POOL_GLUE(JetSuccessState)
public:
    explicit JetSuccessState(StateMachine* machine) : State(machine, "SuccessState") {}
    StateReturnType onEnter() override { return STATE_SUCCESS; }
    StateReturnType update() override { return STATE_SUCCESS; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
    }
    void loadPostProcess() override {}
};

} // namespace JetStates

// Wires the jet's states; the third argument of defineState() is the state after success, the
// fourth the one after failure. Take-off runs await, taxi, pause, take off, idle. Landing runs
// return, await, land, taxi, orient, reload, idle. Most failures fall back to idle.
JetAIStateMachine::JetAIStateMachine(Object* owner) : AIStateMachine(owner, "JetAIStateMachine")
{
    defineState(JET_RETURN_FOR_LANDING, new JetStates::JetOrHeliReturnForLandingState(this), JET_LANDING_AWAIT_RUNWAY,
                JET_RETURNING_TO_DEAD_AIRFIELD);
    defineState(JET_TAKEOFF_AWAIT_RUNWAY, new JetStates::JetAwaitingRunwayState(this, false), JET_TAXI_TO_TAKEOFF,
                AI_IDLE);
    defineState(JET_TAXI_TO_TAKEOFF, new JetStates::JetOrHeliTaxiState(this, JetStates::JetOrHeliTaxiState::TO_RUNWAY),
                JET_PAUSE_BEFORE_TAKEOFF, AI_IDLE);
    defineState(JET_PAUSE_BEFORE_TAKEOFF, new JetStates::JetPauseBeforeTakeoffState(this), JET_TAKEOFF, AI_IDLE);
    defineState(JET_TAKEOFF, new JetStates::JetTakeoffOrLandingState(this, false), AI_IDLE, AI_IDLE);
    defineState(JET_LANDING_AWAIT_RUNWAY, new JetStates::JetAwaitingRunwayState(this, true), JET_LANDING, AI_IDLE);
    defineState(JET_LANDING, new JetStates::JetTakeoffOrLandingState(this, true), JET_TAXI_TO_PARKING, AI_IDLE);
    defineState(JET_TAXI_TO_PARKING, new JetStates::JetOrHeliTaxiState(this, JetStates::JetOrHeliTaxiState::TO_PARKING),
                JET_ORIENT_FOR_PARKING, AI_IDLE);
    defineState(JET_TAXI_FROM_HANGAR,
                new JetStates::JetOrHeliTaxiState(this, JetStates::JetOrHeliTaxiState::FROM_HANGAR),
                JET_ORIENT_FOR_PARKING, AI_IDLE);
    defineState(JET_ORIENT_FOR_PARKING, new JetStates::JetOrHeliParkOrientState(this), JET_RELOAD_AMMO, AI_IDLE);
    defineState(JET_RELOAD_AMMO, new JetStates::JetOrHeliReloadAmmoState(this), AI_IDLE, AI_IDLE);
    // A failed flight home starts over instead of going idle; arriving leads to circling.
    defineState(JET_RETURNING_TO_DEAD_AIRFIELD, new JetStates::JetOrHeliReturningToDeadAirfieldState(this),
                JET_CIRCLING_DEAD_AIRFIELD, JET_RETURNING_TO_DEAD_AIRFIELD);
    defineState(JET_CIRCLING_DEAD_AIRFIELD, new JetStates::JetOrHeliCirclingDeadAirfieldState(this), AI_IDLE, AI_IDLE);
}

// Uses the same state ids as the jet, so orders work for both, but with fewer steps: the runway
// waits succeed at once and there is no taxi to or from a runway. The helicopter orients before it
// lands, and the descent leads straight to reloading.
HeliAIStateMachine::HeliAIStateMachine(Object* owner) : AIStateMachine(owner, "HeliAIStateMachine")
{
    defineState(JET_RETURN_FOR_LANDING, new JetStates::JetOrHeliReturnForLandingState(this), JET_LANDING_AWAIT_RUNWAY,
                JET_RETURNING_TO_DEAD_AIRFIELD);
    defineState(JET_TAKEOFF_AWAIT_RUNWAY, new JetStates::JetSuccessState(this), JET_TAKEOFF, AI_IDLE);
    defineState(JET_TAKEOFF, new JetStates::HeliTakeoffOrLandingState(this, false), AI_IDLE, AI_IDLE);
    defineState(JET_LANDING_AWAIT_RUNWAY, new JetStates::JetSuccessState(this), JET_ORIENT_FOR_PARKING, AI_IDLE);
    defineState(JET_ORIENT_FOR_PARKING, new JetStates::JetOrHeliParkOrientState(this), JET_LANDING, AI_IDLE);
    defineState(JET_LANDING, new JetStates::HeliTakeoffOrLandingState(this, true), JET_RELOAD_AMMO, AI_IDLE);
    defineState(JET_RELOAD_AMMO, new JetStates::JetOrHeliReloadAmmoState(this), AI_IDLE, AI_IDLE);
    defineState(JET_RETURNING_TO_DEAD_AIRFIELD, new JetStates::JetOrHeliReturningToDeadAirfieldState(this),
                JET_CIRCLING_DEAD_AIRFIELD, JET_RETURNING_TO_DEAD_AIRFIELD);
    defineState(JET_CIRCLING_DEAD_AIRFIELD, new JetStates::JetOrHeliCirclingDeadAirfieldState(this), AI_IDLE, AI_IDLE);
    // Leaving the hangar ends in idle here, while a jet goes on to orient itself and reload.
    defineState(JET_TAXI_FROM_HANGAR,
                new JetStates::JetOrHeliTaxiState(this, JetStates::JetOrHeliTaxiState::FROM_HANGAR), AI_IDLE, AI_IDLE);
}
