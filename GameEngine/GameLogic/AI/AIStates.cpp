/*
 * Implements how a unit rests and how it turns to face a goal, plus two helpers for angles and
 * kinds. Entering the idle state only sets a flag and a random delay; its first update does the
 * settling work, and later updates look for repulsors and then targets, answering with a sleep
 * when there is nothing to do. An attack is handed to the AI module as a command, whereas flight
 * from a repulsor is a direct state change. The face state measures the remaining angle on each
 * update and steers through the locomotor until it is small enough.
 */
#include "GameEngine/GameLogic/AI/AIStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

// Disabled states under which an idle unit seeks no target.
bool isDisabledForTargeting(const Object& object)
{
    // One match is enough; other kinds of disabling do not stop an idle unit from looking for
    // targets.
    for (DisabledType type : {DISABLED_HACKED, DISABLED_EMP, DISABLED_PARALYZED, DISABLED_UNMANNED, DISABLED_SUBDUED})
        if (object.isDisabledByType(type))
            return true;
    return false;
}

} // namespace

// The angle from the object's facing to the point, positive to the left.
float aiSignedAngleTo(const Object& object, const Coord3D& point)
{
    // Without a partition manager the static variant gives the angle, so callers need no check of
    // their own.
    if (const PartitionManager* cells = ThePartitionManager)
        return cells->signedAngleToPosition(object, point);
    return PartitionManager::angleWithoutCells(object, point);
}

bool aiHasKindOf(const Object& object, const char* kind)
{
    // The bit is looked up by name on each call; code that runs often can keep it in a static, as
    // the idle update does. An object without a template has no kinds.
    return object.getTemplate() != nullptr && object.getTemplate()->isKindOf(KindOfMaskType::bitOf(kind));
}

// ---------------------------------------------------------------------------------------------
// AIIdleState

AIIdleState::AIIdleState(StateMachine* machine, bool looksForTargets)
    : State(machine, "AIIdleState"), m_looksForTargets(looksForTargets)
{}

StateReturnType AIIdleState::onEnter()
{
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->resetMoodTimer();
    // The settling work waits for the first update, so an idle state that is left before then does
    // not touch goal cells, locomotor goal or victim.
    m_mustDoInitialCheck = true;
    // The draw spreads out units that go idle on the same frame. It comes from the logic
    // generator, so adding or skipping a draw shifts the random numbers that later logic code
    // gets.
    m_initialSleep = static_cast<uint16_t>(getLogicRandomInt(0, MAX_INITIAL_SLEEP, __FILE__, __LINE__));
    return STATE_CONTINUE;
}

void AIIdleState::doInitialCheck()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (ai == nullptr)
        return;
    // The unit reserves the goal cells where it stands; in the first two frames of a game it is
    // also put onto the centre of its goal cell (units placed by the map settle there). A locomotor
    // steering precisely keeps the unit where it is.
    const Locomotor* locomotor = ai->getCurLocomotor();
    const bool precise = locomotor != nullptr && locomotor->getFlag(Locomotor::ULTRA_ACCURATE);
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    const Coord3D position = *owner->getPosition();
    // A unit at exactly (0, 0, 0) reserves no goal cells and is not moved.
    const bool atOrigin = position.x == 0.0f && position.y == 0.0f && position.z == 0.0f;
    if (pathfinder != nullptr && ai->isIdle() && ai->isDoingGroundMovement() && !atOrigin) {
        pathfinder->reserveGoalCells(*owner, position, owner->getLayer());
        Coord3D cell{};
        if (!precise && pathfinder->goalCellPosition(*owner, cell)) {
            if (stateMachineLogic().machineFrame() <= 1)
                owner->setPosition(cell);
            // Reserved again at the cell's own position, also when the unit was not moved there
            // because the game is past frame 1.
            pathfinder->reserveGoalCells(*owner, cell, owner->getLayer());
        }
    }
    // These two run even when no cells were reserved, so a resting unit keeps neither an old
    // destination nor an old victim.
    ai->clearLocomotorGoal();
    ai->setCurrentVictim(nullptr);
}

StateReturnType AIIdleState::update()
{
    if (m_mustDoInitialCheck) {
        m_mustDoInitialCheck = false;
        doInitialCheck();
    }

    // The random part is used once. With a draw of 25 the first sleep is 85 frames and the
    // following ones are 60, unless a mood check cuts in below.
    const uint16_t initialSleep = m_initialSleep;
    int32_t sleep = initialSleep + IDLE_SLEEP_FRAMES;
    m_initialSleep = 0;

    // A locked machine ignores state changes, so looking for repulsors or targets would be wasted;
    // the unit just sleeps.
    if (!m_looksForTargets || getMachine()->isLocked())
        return stateSleep(sleep);

    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (owner == nullptr || ai == nullptr)
        return stateSleep(sleep);

    static const KindOfType repulsed = KindOfMaskType::bitOf("CAN_BE_REPULSED");
    // Repulsors come before targets: a unit that flees does not pick an enemy in the same update.
    if (owner->getTemplate() != nullptr && owner->getTemplate()->isKindOf(repulsed) && ai->isIdle() &&
        TheAI != nullptr && TheAI->findClosestRepulsor(*owner, owner->getVisionRange()) != nullptr) {
        getMachine()->setState(AI_MOVE_AWAY_FROM_REPULSORS);
        return STATE_CONTINUE;
    }

    Object* target = nullptr;
    if (!isDisabledForTargeting(*owner) && (ai->getMoodActionFlags(0) & MOOD_ACTION_NO_ATTACK) == 0)
        target = ai->getNextMoodTarget(true, true);

    if (target == nullptr) {
        const uint32_t now = stateMachineLogic().machineFrame();
        const uint32_t check = ai->getNextMoodCheckFrame();
        // The first test keeps the unsigned subtraction from wrapping. With a sleep of 85 and a
        // check due in 10 frames the unit sleeps 10, and the 25 goes back into m_initialSleep for
        // the next update.
        if (check > now && check - now < static_cast<uint32_t>(sleep)) {
            sleep = static_cast<int32_t>(check - now);
            m_initialSleep = initialSleep;
        }
        return stateSleep(sleep);
    }

    AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_AI);
    attack.object = target;
    attack.integer = 0x7FFFFFFF;
    ai->dispatchCommand(attack);
    return STATE_CONTINUE;
}

void AIIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedShort(m_initialSleep);
    xfer.xferBool(m_looksForTargets);
    xfer.xferBool(m_mustDoInitialCheck);
}

// ---------------------------------------------------------------------------------------------
// AIFaceState

AIFaceState::AIFaceState(StateMachine* machine, bool faceGoalObject)
    : State(machine, "AIFaceState"), m_faceGoalObject(faceGoalObject)
{}

StateReturnType AIFaceState::onEnter()
{
    const AIUpdate* ai = aiUpdateOf(getMachineOwner());
    const Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
    // No locomotor, or one with a minimum speed above zero, leaves this false, and update then
    // steers towards the point instead of turning on the spot.
    m_turnInPlace = locomotor != nullptr && locomotor->getTemplate()->values().minSpeed == 0.0f;
    if (m_faceGoalObject && getMachineGoalObject() == nullptr)
        return STATE_FAILURE;
    return STATE_CONTINUE;
}

StateReturnType AIFaceState::update()
{
    Object* owner = getMachineOwner();
    Coord3D target;
    if (m_faceGoalObject) {
        const Object* goal = getMachineGoalObject();
        // Asked again on each update, since the goal may disappear after onEnter found it.
        if (goal == nullptr)
            return STATE_FAILURE;
        target = *goal->getPosition();
    } else {
        target = *getMachineGoalPosition();
    }

    const float angle = aiSignedAngleTo(*owner, target);
    if (std::fabs(angle) < FACING_TOLERANCE)
        return STATE_SUCCESS;

    if (AIUpdate* ai = aiUpdateOf(owner)) {
        // The locomotor takes an absolute angle: facing 1.0 with the target 0.5 to the left gives
        // a goal of 1.5 radians.
        if (m_turnInPlace)
            ai->setLocomotorGoalAngle(owner->getOrientation() + angle);
        else
            ai->setLocomotorGoalPosition(target);
    }
    return STATE_CONTINUE;
}

void AIFaceState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // Worked out only at entry, so it has to be saved; m_faceGoalObject is fixed by the
    // constructor and is not written.
    xfer.xferBool(m_turnInPlace);
}
