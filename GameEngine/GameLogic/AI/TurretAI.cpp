/*
 * Runs a weapon turret as a small state machine that idles, scans, aims, fires, holds and
 * recentres. TurretAI owns the angles, target and flags, and its states change them through
 * turnTowards, pitchTowards and the target setters. Each update clears the motion flags, runs the
 * current state, then turns its result into a wake frame, before which further updates return at
 * once. Whatever changes the target or the state from outside must therefore reach wakeNow, which
 * the machine's overrides see to. The goal object lives in the machine, while the target kind and
 * team are kept beside it in the turret.
 */
#include "GameEngine/GameLogic/AI/TurretAI.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/TurretAIData.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::now;

// The name is looked up once, on the first call, and the bit is reused by all turrets.
int turretRotateCondition()
{
    static const int bit = ModelConditionFlags::bitOf("TURRET_ROTATE");
    return bit;
}

bool turretsLinked(const Object* owner)
{
    const AIUpdate* ai = aiUpdateOf(owner);
    return ai != nullptr && ai->getData().areTurretsLinked();
}

bool isInStates(const StateMachine& machine, StateID a, StateID b)
{
    const StateID id = machine.getCurrentStateID();
    return id == a || id == b;
}

// While firing, a target that is out of range or blocked sends the turret back to aiming; the null
// row ends the table.
const StateConditionInfo FIRE_CONDITIONS[] = {
    {&AttackStateMachine::outOfRangeOrBlocked, TURRETAI_AIM, nullptr},
    {nullptr, INVALID_STATE_ID, nullptr},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TurretStateMachine

TurretStateMachine::TurretStateMachine(TurretAI* turret, Object* owner, const char* name)
    : StateMachine(owner, name), m_turret(turret)
{
    // The third argument is the state that follows success and the fourth the one that follows
    // failure. Idle uses failure simply to say that a scan is due, and a failed aim leads to hold,
    // so the turret lingers before it recentres.
    defineState(TURRETAI_IDLE, new TurretAIIdleState(this), TURRETAI_IDLE, TURRETAI_IDLESCAN);
    defineState(TURRETAI_IDLESCAN, new TurretAIIdleScanState(this), TURRETAI_HOLD, TURRETAI_HOLD);
    defineState(TURRETAI_AIM, new TurretAIAimTurretState(this), TURRETAI_FIRE, TURRETAI_HOLD);
    defineState(TURRETAI_FIRE, new AIAttackFireWeaponState(this, turret), TURRETAI_AIM, TURRETAI_AIM, FIRE_CONDITIONS);
    defineState(TURRETAI_RECENTER, new TurretAIRecenterTurretState(this), TURRETAI_IDLE, TURRETAI_IDLE);
    defineState(TURRETAI_HOLD, new TurretAIHoldTurretState(this), TURRETAI_RECENTER, TURRETAI_RECENTER);
}

void TurretStateMachine::clear()
{
    StateMachine::clear();
    m_turret->wakeNow();
}

StateReturnType TurretStateMachine::resetToDefaultState()
{
    const StateReturnType result = StateMachine::resetToDefaultState();
    m_turret->wakeNow();
    return result;
}

StateReturnType TurretStateMachine::setState(StateID id)
{
    const StateID previous = getCurrentStateID();
    const StateReturnType result = StateMachine::setState(id);
    // Setting the state it is already in does not wake the turret, so repeated calls do not cut
    // its sleep short.
    if (previous != id)
        m_turret->wakeNow();
    return result;
}

// Writes a version only; the current state and the goal travel through xferStateMachine, which
// TurretAI::xfer calls separately.
void TurretStateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}

// ---------------------------------------------------------------------------------------------
// TurretAI

TurretAI::TurretAI(Object* owner, const TurretAIData* data, int32_t index)
    : m_data(data), m_index(index), m_owner(owner)
{
    // A turret without data or without any controlled weapon slot is refused here, so the other
    // methods use m_data without a null test.
    if (data == nullptr || data->controlledWeaponSlots == 0)
        throw ERROR_BAD_INI;
    m_angle = data->naturalTurretAngle;
    m_pitch = data->naturalTurretPitch;
    setFlag(FLAG_SWEEP_UP, true);
    setFlag(FLAG_ENABLED, !data->initiallyDisabled);
    setFlag(FLAG_FIRES_WHILE_TURNING, data->firesWhileTurning);
    if (owner != nullptr && owner->getTemplate() != nullptr)
        m_moveSound = owner->getTemplate()->findPerUnitSound("TurretMoveLoop");
    // The machine comes last because its states reach back into the turret for its data, owner and
    // angles.
    m_machine = new TurretStateMachine(this, owner, "TurretStateMachine");
    m_machine->initDefaultState();
}

TurretAI::~TurretAI()
{
    stopMoveSound();
    delete m_machine;
}

float TurretAI::getTurnRate() const
{
    return m_data->turnRate;
}

bool TurretAI::controlsSlot(int32_t slot) const
{
    return m_data->controlsSlot(slot);
}

bool TurretAI::controlsCurrentWeapon() const
{
    int32_t slot = -1;
    return m_owner != nullptr && m_owner->getCurrentWeapon(&slot) != nullptr && controlsSlot(slot);
}

// Linked turrets may fire any slot; otherwise the slot must be one this turret controls.
bool TurretAI::mayFireSlot(int32_t slot) const
{
    return turretsLinked(m_owner) || controlsSlot(slot);
}

void TurretAI::wakeNow()
{
    m_nextWakeFrame = now();
}

void TurretAI::setEnabled(bool enabled)
{
    // update puts a disabled turret to sleep for good, so only the change from disabled to enabled
    // needs a wake.
    if (enabled && !isEnabled())
        wakeNow();
    setFlag(FLAG_ENABLED, enabled);
}

bool TurretAI::isInNaturalPosition() const
{
    // Exact comparison can hold because the turn and pitch steps finish by assigning the desired
    // value instead of creeping up to it.
    return m_angle == m_data->naturalTurretAngle && m_pitch == m_data->naturalTurretPitch;
}

// Tells the current goal's AI that the owner no longer targets it. The goal itself stays set, so
// callers must run this before they replace or clear it, or the old target can no longer be found.
void TurretAI::releaseTargetObject()
{
    const Object* previous = m_machine->resolveGoalObject();
    if (previous == nullptr)
        return;
    if (AIUpdate* ai = aiUpdateOf(previous))
        ai->notifyTargetedBy(m_owner, false);
}

// Aiming and firing both count as engaged, so a new target during either does not restart the
// state. Losing the target goes to hold rather than straight to recentring.
void TurretAI::switchForTarget(bool hasTarget)
{
    const bool aiming = isInStates(*m_machine, TURRETAI_AIM, TURRETAI_FIRE);
    if (hasTarget && !aiming)
        m_machine->setState(TURRETAI_AIM);
    else if (!hasTarget && aiming)
        m_machine->setState(TURRETAI_HOLD);
}

void TurretAI::setTargetObject(Object* victim, bool forced)
{
    // A victim is usable only while alive and while the owner's current weapon sits on this
    // turret. Linked turrets skip this test and accept the victim as given.
    const bool usable = victim != nullptr && !victim->isEffectivelyDead() && controlsCurrentWeapon();
    if (!usable && !turretsLinked(m_owner))
        victim = nullptr;
    if (victim == nullptr)
        releaseTargetObject();
    m_machine->setGoalObject(victim);
    setFlag(FLAG_FORCED, forced);
    setFlag(FLAG_CHOSEN_BY_TURRET, false);
    m_targetKind = victim != nullptr ? TARGET_OBJECT : TARGET_NONE;
    switchForTarget(victim != nullptr);
    // The team is remembered so that the aim state can give up a victim that has since changed
    // sides.
    m_targetTeam = victim != nullptr ? victim->getTeam() : nullptr;
}

void TurretAI::setTargetPosition(const Coord3D* position)
{
    releaseTargetObject();
    m_machine->setGoalObject(nullptr);
    // Without a usable position the turret ends up with no target at all, since the goal object
    // has already been cleared.
    const bool keep = position != nullptr && (controlsCurrentWeapon() || turretsLinked(m_owner));
    if (keep)
        m_machine->setGoalPosition(position);
    setFlag(FLAG_CHOSEN_BY_TURRET, false);
    m_targetKind = keep ? TARGET_POSITION : TARGET_NONE;
    switchForTarget(keep);
    m_targetTeam = nullptr;
}

// Changes neither the machine's state nor the victim's AI; the aim state returns failure after
// calling this, and that moves the machine on.
void TurretAI::dropTarget()
{
    m_machine->setGoalObject(nullptr);
    setFlag(FLAG_CHOSEN_BY_TURRET, false);
    m_targetKind = TARGET_NONE;
}

// The position is written only for a position target, so callers use the object otherwise. When
// dropDeadTarget is false, TARGET_OBJECT can come back with a null object.
TurretTargetType TurretAI::getTarget(Object*& object, Coord3D& position, bool dropDeadTarget)
{
    object = nullptr;
    if (m_targetKind == TARGET_OBJECT) {
        Object* goal = m_machine->resolveGoalObject();
        if (dropDeadTarget && (goal == nullptr || goal->isEffectivelyDead())) {
            dropTarget();
            return TARGET_NONE;
        }
        object = goal;
    } else if (m_targetKind == TARGET_POSITION) {
        position = *m_machine->getGoalPosition();
    }
    return m_targetKind;
}

// True only in the aim state, not while firing. The query is not free of effects: a dead or
// vanished target is dropped on the way.
bool TurretAI::isAimingAt(const Object* victim)
{
    if (m_machine->getCurrentStateID() != TURRETAI_AIM)
        return false;
    Object* target = nullptr;
    Coord3D position;
    return getTarget(target, position, true) == TARGET_OBJECT && target == victim && victim != nullptr;
}

// Moves the angle by at most one step and reports whether it is within tolerance. With a step of
// 0.2 from 0 to 0.5, the angle becomes 0.2, then 0.4, and then snaps to 0.5 because only 0.1 is
// left.
bool TurretAI::turnTowards(float desired, float rateFactor, float tolerance)
{
    desired = normalizeAngle(desired);
    const float step = rateFactor * m_data->turnRate;
    // Normalising the difference picks the shorter way round: from 3.0 to -3.0 the raw -6.0
    // becomes about 0.28, so the turret steps forward instead of swinging back.
    const float delta = normalizeAngle(desired - m_angle);
    const float before = m_angle;
    if (step > std::fabs(delta)) {
        m_angle = desired;
        m_owner->clearModelConditionState(turretRotateCondition());
    } else {
        m_angle += delta > 0.0f ? step : -step;
        m_owner->setModelConditionState(turretRotateCondition());
        setFlag(FLAG_TURNING, true);
    }
    m_angle = normalizeAngle(m_angle);
    // Riders and contain modules hear of turret moves once the object code has the notice.
    (void)before;
    return tolerance >= std::fabs(m_angle - desired);
}

// A turret that cannot pitch reports true, so callers that wait for both turn and pitch are not
// held up. Otherwise there is no tolerance: the pitch must equal the desired value exactly.
bool TurretAI::pitchTowards(float desired, float rateFactor)
{
    if (!m_data->allowsPitch)
        return true;
    const float step = rateFactor * m_data->pitchRate;
    const float delta = normalizeAngle(desired - m_pitch);
    if (step > std::fabs(delta)) {
        m_pitch = desired;
    } else {
        m_pitch += delta > 0.0f ? step : -step;
        setFlag(FLAG_PITCHING, true);
    }
    m_pitch = normalizeAngle(m_pitch);
    return m_pitch == desired;
}

void TurretAI::chooseOwnTarget()
{
    AIUpdate* ai = aiUpdateOf(m_owner);
    if (ai == nullptr || (ai->getMoodActionFlags(0) & MOOD_ACTION_NO_ATTACK) != 0)
        return;
    Object* victim = ai->getNextMoodTarget(true, true);
    if (victim == nullptr)
        return;
    setTargetObject(victim, false);
    m_owner->chooseBestWeaponForTarget(victim, PREFER_MOST_DAMAGE, CMD_FROM_AI);
    // Must follow setTargetObject, which clears this flag. The aim state relies on it to drop only
    // targets the turret picked itself.
    setFlag(FLAG_CHOSEN_BY_TURRET, true);
}

// Gives the number of frames until the earlier of the given frame and the AI's next mood check, or
// 0 when that is already due. At frame 100, with a wish for 130 and a mood check at 110, the
// result is 10.
int32_t TurretAI::sleepUntilOrMoodCheck(uint32_t frame) const
{
    const uint32_t current = now();
    if (const AIUpdate* ai = aiUpdateOf(m_owner))
        frame = std::min(frame, ai->getNextMoodCheckFrame());
    if (frame <= current)
        return 0;
    return static_cast<int32_t>(std::min<uint32_t>(frame - current, SLEEP_FOREVER));
}

int32_t TurretAI::update()
{
    const uint32_t current = now();
    // An early call only reports the time left: asleep until 215, a call at 205 returns 10.
    if (m_nextWakeFrame > current)
        return static_cast<int32_t>(std::min<uint32_t>(m_nextWakeFrame - current, SLEEP_FOREVER));

    // The motion flags are cleared before the states run, so they describe this update's movement.
    // A turret that fires while turning keeps them for a short time after a shot.
    if (!(isFlagSet(FLAG_FIRES_WHILE_TURNING) && m_turnHoldUntil > current)) {
        setFlag(FLAG_TURNING, false);
        setFlag(FLAG_PITCHING, false);
    }

    // A disabled turret may still finish recentring; in any other state it goes to sleep until
    // something wakes it.
    if (!isEnabled() && m_machine->getCurrentStateID() != TURRETAI_RECENTER) {
        m_nextWakeFrame = current + SLEEP_FOREVER;
        return SLEEP_FOREVER;
    }

    // Cleared just before the machine runs, so finding it set afterwards means a shot in this very
    // update. That shot starts both the sweep period and the hold on the motion flags.
    setFlag(FLAG_FIRED, false);
    const StateReturnType result = m_machine->update();
    if (isFlagSet(FLAG_FIRED))
        m_sweepUntil = m_turnHoldUntil = current + SHOT_HOLD_FRAMES;

    // Comes after the machine, because it reads the motion flags the states have just set.
    updateMoveSound();

    int32_t sleep = static_cast<int32_t>(result);
    // The sleep is at least one frame, so a state that returns 0 runs again on the next frame and
    // not twice in this one.
    if (sleep < 1)
        sleep = 1;
    else if (sleep >= SLEEP_FOREVER)
        sleep = SLEEP_FOREVER;
    m_nextWakeFrame = current + static_cast<uint32_t>(sleep);
    return sleep;
}

void TurretAI::updateMoveSound()
{
    if (TheLogicAudioQueue == nullptr || m_moveSound.getEventName().isEmpty())
        return;
    if (isTurning() || isPitching()) {
        // A loop that is still playing is left alone, so steady turning does not pile up sounds.
        // The event queued is a copy, while m_moveSound keeps the handle needed to stop it.
        if (!TheLogicAudioQueue->isHandlePlaying(m_moveSound.getPlayingHandle())) {
            AudioEventRTS sound(m_moveSound);
            sound.attachToObject(m_owner->getID());
            m_moveSound.setPlayingHandle(TheLogicAudioQueue->addAudioEvent(sound));
        }
    } else {
        stopMoveSound();
    }
}

void TurretAI::stopMoveSound()
{
    if (TheLogicAudioQueue != nullptr && m_moveSound.getPlayingHandle() != 0 &&
        TheLogicAudioQueue->isHandlePlaying(m_moveSound.getPlayingHandle()))
        TheLogicAudioQueue->removeAudioEvent(m_moveSound.getPlayingHandle());
    // The handle is forgotten even if the sound had already ended, so a later stop does not act on
    // a stale one.
    m_moveSound.setPlayingHandle(0);
}

void TurretAI::crc(Xfer& xfer)
{
    this->xfer(xfer);
}

void TurretAI::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    xfer.xferSnapshot(m_machine);
    xfer.xferReal(m_angle);
    xfer.xferReal(m_pitch);
    xfer.xferUnsignedInt(m_sweepUntil);
    int32_t kind = m_targetKind;
    xfer.xferInt(kind);
    if (loading) {
        if (kind < TARGET_NONE || kind > TARGET_POSITION)
            throw SAVE_CODE_INVALID_DATA;
        m_targetKind = static_cast<TurretTargetType>(kind);
    }
    xfer.xferUnsignedInt(m_turnHoldUntil);
    // The order of this list is the save layout. FLAG_FORCED is left out because it is only
    // present from version 3 on and is handled below.
    for (uint8_t flag : {FLAG_TURNING, FLAG_PITCHING, FLAG_SWEEP_UP, FLAG_FIRED, FLAG_ENABLED, FLAG_FIRES_WHILE_TURNING,
                         FLAG_CHOSEN_BY_TURRET}) {
        bool value = isFlagSet(flag);
        xfer.xferBool(value);
        setFlag(flag, value);
    }
    if (version >= 2)
        xfer.xferUnsignedInt(m_nextWakeFrame);
    if (version >= 3) {
        bool forced = isForcedTarget();
        xfer.xferBool(forced);
        setFlag(FLAG_FORCED, forced);
        m_machine->xferStateMachine(xfer);
    }
    if (loading) {
        const Object* goal = m_machine->resolveGoalObject();
        // The team is not saved but taken from the goal, so this must come after the machine has
        // been loaded.
        m_targetTeam = goal != nullptr ? goal->getTeam() : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Turret states

StateReturnType TurretAIIdleState::onEnter()
{
    TurretAI& t = turret();
    if (AIUpdate* ai = aiUpdateOf(t.getOwner())) {
        ai->resetMoodTimer();
        // Gives up the AI's recorded turret only if it is this one, leaving another turret's
        // record alone.
        if (ai->getRecordedTurret() == t.getIndex())
            ai->setRecordedTurret(-1);
    }
    const TurretAIData& data = t.getData();
    m_nextScanFrame = now() + static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(data.minIdleScanInterval),
                                                                      static_cast<int>(data.maxIdleScanInterval),
                                                                      __FILE__, __LINE__));
    // Sleeps no longer than the next mood check, since update is where the turret looks for a
    // target of its own.
    return stateSleep(t.sleepUntilOrMoodCheck(m_nextScanFrame));
}

StateReturnType TurretAIIdleState::update()
{
    // Not an error: failure is the way from idle to the idle scan.
    if (now() >= m_nextScanFrame)
        return STATE_FAILURE;
    TurretAI& t = turret();
    t.chooseOwnTarget();
    return stateSleep(t.sleepUntilOrMoodCheck(m_nextScanFrame));
}

void TurretAIIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedInt(m_nextScanFrame);
}

StateReturnType TurretAIIdleScanState::onEnter()
{
    const TurretAIData& data = turret().getData();
    // With no scan angles set, success leads straight to hold without any turning.
    if (data.minIdleScanAngle == 0.0f && data.maxIdleScanAngle == 0.0f)
        return STATE_SUCCESS;
    // Picks a size between the two limits, then a random side. With limits 0.2 and 0.6 and a draw
    // of 0.3 the offset is 0.5, or -0.5 when the coin falls the other way.
    m_scanAngle = data.minIdleScanAngle +
                  getLogicRandomReal(0.0f, data.maxIdleScanAngle - data.minIdleScanAngle, __FILE__, __LINE__);
    if (getLogicRandomInt(0, 1, __FILE__, __LINE__) == 0)
        m_scanAngle = -m_scanAngle;
    return STATE_CONTINUE;
}

StateReturnType TurretAIIdleScanState::update()
{
    TurretAI& t = turret();
    if (t.getOwner()->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return STATE_CONTINUE;
    // Scans at half the turn rate and with zero tolerance, so the state ends only once the angle
    // has snapped to its goal.
    const bool turned = t.turnTowards(t.getData().naturalTurretAngle + m_scanAngle, 0.5f, 0.0f);
    const bool pitched = t.pitchTowards(t.getData().naturalTurretPitch, 0.5f);
    return turned && pitched ? STATE_SUCCESS : STATE_CONTINUE;
}

void TurretAIIdleScanState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferReal(m_scanAngle);
}

// Checks that the target is still valid, finds the point to aim at, turns and pitches one step,
// and succeeds only when the shot can be taken. Failure means the target is given up; being merely
// out of line or range continues.
StateReturnType TurretAIAimTurretState::update()
{
    TurretAI& t = turret();
    Object* owner = t.getOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (ai == nullptr)
        return STATE_FAILURE;

    Object* victim = nullptr;
    Coord3D aimPoint{};
    const TurretTargetType kind = t.getTarget(victim, aimPoint, true);
    if (kind == TARGET_NONE)
        return STATE_FAILURE;

    bool holdFire = false;
    bool noneInRange = false;
    if (kind == TARGET_OBJECT) {
        // The unit's own main target is followed even when no weapon of this turret reaches it;
        // any other target is given up in that case.
        const bool mainTarget =
            ai->getStateMachine() != nullptr && ai->getStateMachine()->getGoalObjectID() == victim->getID();
        const AbleToAttackType attackType =
            t.isForcedTarget() ? ATTACK_CONTINUED_TARGET_FORCED : ATTACK_CONTINUED_TARGET;
        const bool possible =
            owner->isAbleToAttack() &&
            isAttackAllowed(owner->getAbleToAttackSpecificObject(attackType, victim, ai->getLastCommandSource()));
        noneInRange = true;
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
            const Weapon* weapon = t.controlsSlot(slot) ? owner->getWeaponSet()->weaponInSlot(slot) : nullptr;
            if (weapon != nullptr && weapon->isVictimInRange(owner, victim))
                noneInRange = false;
        }
        if (!possible || (!mainTarget && noneInRange) || victim->getTeam() != t.getTargetTeam()) {
            // A target the turret was given stays set as the goal after a failure; one it chose
            // itself is forgotten.
            if (t.isChosenByTurret())
                t.dropTarget();
            return STATE_FAILURE;
        }
        static const KindOfType bridge = KindOfMaskType::bitOf("BRIDGE");
        // A bridge is attacked at one of two points, and the one nearer to the owner on the ground
        // plane wins. Squared distances are enough for the comparison, and a tie takes the first.
        if (victim->hasKindOf(bridge) && TheTerrainLogic != nullptr) {
            Coord3D first, second;
            TheTerrainLogic->getBridgeAttackPoints(*victim, first, second);
            const Coord3D* at = owner->getPosition();
            const auto d2 = [&](const Coord3D& p) {
                return (p.x - at->x) * (p.x - at->x) + (p.y - at->y) * (p.y - at->y);
            };
            aimPoint = d2(first) <= d2(second) ? first : second;
        } else {
            aimPoint = *victim->getPosition();
        }
        // The victim is told on each aiming update, and its answer can hold back the shot while
        // the turret keeps tracking.
        if (AIUpdate* victimAI = aiUpdateOf(victim)) {
            victimAI->notifyTargetedBy(owner, true);
            holdFire = victimAI->asksAttackersToHoldFire();
        }
    }

    int32_t slot = 0;
    Weapon* weapon = owner->getCurrentWeapon(&slot);
    if (weapon == nullptr)
        return STATE_FAILURE;
    const float relative = aiSignedAngleTo(*owner, aimPoint);

    const TurretAIData& data = t.getData();
    // The range test keeps the slot from indexing outside the array; a sweep of 0 means plain
    // aiming.
    const float sweep = slot >= 0 && slot < WEAPONSLOT_COUNT ? data.fireAngleSweep[slot] : 0.0f;
    const bool sweeping = sweep > 0.0f && t.getSweepUntil() > now();
    bool aimed = false;
    if (sweeping) {
        // For a short time after a shot the turret swings to both sides of the target. With the
        // target at 1.0 and a sweep of 0.1 it turns towards 1.1, flips on arrival, then heads for
        // 0.9.
        const float desired = t.getSweepDirection() ? relative + sweep : relative - sweep;
        if (t.turnTowards(desired, data.sweepSpeedModifier[slot], TurretAI::AIM_TOLERANCE))
            t.flipSweepDirection();
    } else {
        aimed = t.turnTowards(relative, 1.0f, TurretAI::AIM_TOLERANCE);
    }
    // A weapon with a sweep counts as aimed anywhere inside the arc, so this replaces the result
    // of the turn above and lets it fire in mid-swing.
    if (sweep > 0.0f)
        aimed = sweep > std::fabs(normalizeAngle(relative - t.getAngle()));

    bool pitched = true;
    if (data.allowsPitch) {
        float desiredPitch = data.firePitch;
        // A positive firePitch is used as it is; otherwise the pitch follows from the height and
        // distance of the aim point.
        if (desiredPitch <= 0.0f) {
            const Coord3D* from = owner->getPosition();
            const float dx = aimPoint.x - from->x;
            const float dy = aimPoint.y - from->y;
            float dz = aimPoint.z - from->z;
            const float length = GameMath::sqrt(dx * dx + dy * dy + dz * dz);
            // Half the owner's height is taken off after the length is measured. With dx 30, dy
            // 40, dz 0 and height 20, the length is 50 and the ratio -10 / 50 = -0.2.
            dz -= owner->getGeometryInfo().getMaxHeightAbovePosition() * 0.5f;
            // The lowered offset can point below the sphere of its length; asin takes -1..1 only.
            const float elevation = length > 0.0f ? GameMath::asin(std::clamp(dz / length, -1.0f, 1.0f)) : 0.0f;
            desiredPitch = std::max(data.minPhysicalPitch, elevation);
            // Adds pitch in proportion to distance: at length 50, range 100 and groundUnitPitch
            // 0.6 the extra is 0.3. The lower bound of 1.0 on the range prevents division by zero.
            if (data.groundUnitPitch > 0.0f)
                desiredPitch =
                    std::max(data.minPhysicalPitch,
                             elevation + length / std::max(1.0f, weapon->getAttackRange(owner)) * data.groundUnitPitch);
        }
        pitched = t.pitchTowards(desiredPitch, 1.0f);
    }

    const bool inRange =
        victim != nullptr ? weapon->isVictimInRange(owner, victim) : weapon->isPositionInRange(owner, aimPoint);
    // Even when lined up, the turret goes on aiming if the victim asks for fire to be held or none
    // of the turret's own weapons reach it.
    if (aimed && pitched && inRange)
        return holdFire || noneInRange ? STATE_CONTINUE : STATE_SUCCESS;
    return STATE_CONTINUE;
}

StateReturnType TurretAIRecenterTurretState::update()
{
    TurretAI& t = turret();
    // During construction the turret stays still but remains in this state, so recentring resumes
    // afterwards.
    if (t.getOwner()->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return STATE_CONTINUE;
    const bool turned = t.turnTowards(t.getData().naturalTurretAngle, 0.5f, 0.0f);
    const bool pitched = t.pitchTowards(t.getData().naturalTurretPitch, 0.5f);
    return turned && pitched ? STATE_SUCCESS : STATE_CONTINUE;
}

// Keeps the turret where it points for recenterTime frames after a target is lost or a scan ends,
// while update goes on looking for a new target.
StateReturnType TurretAIHoldTurretState::onEnter()
{
    m_holdUntil = now() + turret().getData().recenterTime;
    return stateSleep(turret().sleepUntilOrMoodCheck(m_holdUntil));
}

StateReturnType TurretAIHoldTurretState::update()
{
    // Success here leads to recentring, so the target search below runs only before the deadline.
    if (now() >= m_holdUntil)
        return STATE_SUCCESS;
    TurretAI& t = turret();
    t.chooseOwnTarget();
    return stateSleep(t.sleepUntilOrMoodCheck(m_holdUntil));
}

void TurretAIHoldTurretState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // The deadline is saved as an absolute frame number, so a loaded turret waits out just the
    // rest of its hold.
    xfer.xferUnsignedInt(m_holdUntil);
}
