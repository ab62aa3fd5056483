/*
 * Makes a unit unfold before it fires and fold up again before it drives. update() reads what the
 * unit AI wants, moves m_deployState on through setDeployState(), holds the AI busy where the new
 * state calls for it and runs AIUpdate::update() last, so that the base sees the hold in the same
 * frame. setDeployState() keeps m_transitionEnd, the model conditions, the deployed status and the
 * turret in step with the state; loading is the exception, as xfer() writes the two fields
 * directly.
 */
#include "GameEngine/GameLogic/Object/Update/DeployStyleAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>

namespace {

int deployConditionBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

void playDeploySound(const Object& object, const char* name)
{
    if (const ThingTemplate* type = object.getTemplate())
        playLogicSoundAttached(type->findPerUnitSound(AsciiString(name)), object);
}

// The layout of the versions 1 to 3, read and dropped.
void skipOlderDeployBlock(Xfer& xfer, XferVersion version)
{
    // Nothing read here is kept, but each field has to be read in its saved order and size, or the
    // reads after this block would start at the wrong byte.
    bool flag = false;
    uint32_t frame = 0;
    uint8_t raw[4] = {};
    xfer.xferBool(flag);
    xfer.xferUnsignedInt(frame);
    xfer.xferUser(raw, 4);
    if (version >= 2) {
        ObjectID first = INVALID_ID;
        ObjectID second = INVALID_ID;
        Coord3D position{};
        xfer.xferObjectID(first);
        xfer.xferObjectID(second);
        xfer.xferCoord3D(position);
        for (int i = 0; i < 3; ++i)
            xfer.xferBool(flag);
    }
    if (version >= 3)
        for (int i = 0; i < 2; ++i)
            xfer.xferBool(flag);
    StoredAICommand command;
    command.xfer(xfer);
    if (version == 1) {
        StoredAICommand second;
        second.xfer(xfer);
    }
}

} // namespace

void DeployStyleAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = DeployStyleAIUpdateModuleData;
    // The two times are written in milliseconds and stored as frames, so they add directly to the
    // current frame. The row of nulls ends the table.
    static const FieldParse table[] = {
        {"UnpackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, unpackTime)},
        {"PackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, packTime)},
        {"ResetTurretBeforePacking", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, resetTurretBeforePacking)},
        {"TurretsFunctionOnlyWhenDeployed", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, turretsFunctionOnlyWhenDeployed)},
        {"TurretsMustCenterBeforePacking", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, turretsMustCenterBeforePacking)},
        {"ManualDeployAnimations", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, manualDeployAnimations)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DeployStyleAIUpdate::DeployStyleAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData) {}

void DeployStyleAIUpdate::setDeployState(DeployStateType state, bool reversing)
{
    const Data& data = getData();
    Object& unit = *getObject();
    const uint32_t now = LogicHelpers::currentFrame();
    // The old end has to be read before the switch overwrites it: both reversals work out the time
    // already spent from it.
    const uint32_t oldEnd = m_transitionEnd;
    const int32_t turret = turretForCurrentWeapon();
    switch (state) {
    case DEPLOY_STOWED:
        m_transitionEnd = 0;
        unit.clearModelConditionState(deployConditionBit("PACKING"));
        break;
    case DEPLOY_UNPACKING:
        unit.clearModelConditionState(deployConditionBit("PACKING"));
        unit.setModelConditionState(deployConditionBit("UNPACKING"));
        // With unpackTime 60 and 20 frames of packing left, spent is 60 - 20 = 40, so the unit
        // unpacks in 40 frames. The sum is signed because now - oldEnd is negative while packing
        // runs; with 80 frames left it gives -20, which the clamp turns into 0.
        if (reversing) {
            // The time spent packing, as unpacking time; more pack time left than the whole
            // unpacking takes leaves nothing to unpack.
            const int64_t spent = static_cast<int64_t>(data.unpackTime) + now - static_cast<int64_t>(oldEnd);
            const uint32_t left = static_cast<uint32_t>(std::clamp<int64_t>(spent, 0, data.unpackTime));
            m_transitionEnd = LogicHelpers::framesAfter(now, left);
            if (data.manualDeployAnimations)
                LogicHelpers::setAnimationFrame(unit, static_cast<int32_t>(left));
        } else {
            m_transitionEnd = LogicHelpers::framesAfter(now, data.unpackTime);
        }
        playDeploySound(unit, "Deploy");
        break;
    case DEPLOY_DEPLOYED:
        unit.setStatus(objectStatusBit(OBJECT_STATUS_DEPLOYED), true);
        m_transitionEnd = 0;
        unit.clearModelConditionState(deployConditionBit("UNPACKING"));
        unit.setModelConditionState(deployConditionBit("DEPLOYED"));
        if (data.turretsFunctionOnlyWhenDeployed && turret >= 0)
            setTurretEnabled(turret, true);
        break;
    case DEPLOY_PACKING:
        // The status drops when packing starts, not when it ends, so the unit stops counting as
        // deployed at once. Stowed therefore has only the PACKING condition left to clear.
        unit.setStatus(objectStatusBit(OBJECT_STATUS_DEPLOYED), false);
        unit.clearModelConditionState(deployConditionBit("UNPACKING"));
        unit.clearModelConditionState(deployConditionBit("DEPLOYED"));
        unit.setModelConditionState(deployConditionBit("PACKING"));
        // With unpackTime 60 and 45 frames left, 15 were spent, so the pack ends 15 frames from
        // now instead of after packTime. An end already passed counts as 0 left and gives the
        // whole unpackTime.
        if (reversing) {
            // Packs in the time spent unpacking.
            const uint32_t unpackLeft = oldEnd > now ? oldEnd - now : 0;
            const uint32_t spent = data.unpackTime > unpackLeft ? data.unpackTime - unpackLeft : 0;
            m_transitionEnd = LogicHelpers::framesAfter(now, spent);
            if (data.manualDeployAnimations)
                LogicHelpers::setAnimationFrame(unit, static_cast<int32_t>(unpackLeft));
        } else {
            m_transitionEnd = LogicHelpers::framesAfter(now, data.packTime);
        }
        if (data.turretsFunctionOnlyWhenDeployed && turret >= 0)
            setTurretEnabled(turret, false);
        playDeploySound(unit, "Undeploy");
        break;
    case DEPLOY_CENTERING_TURRET:
        // Centring has no fixed length: with the end at 0 the timer check in update() skips it,
        // and it lasts until update() finds the turret in its natural position or a target in
        // range.
        m_transitionEnd = 0;
        if (turret >= 0)
            recenterTurret(turret);
        break;
    }
    m_deployState = state;
}

void DeployStyleAIUpdate::holdBusy()
{
    // The hold is asked for one frame only, so update() renews it on each frame of a transition;
    // the unit is released by not calling this again.
    getStateMachine()->setTemporaryState(AI_BUSY, 1);
    stopSteering();
}

UpdateSleepTime DeployStyleAIUpdate::update()
{
    const Data& data = getData();
    Object& unit = *getObject();
    const uint32_t now = LogicHelpers::currentFrame();
    const AIStateMachine& machine = *getStateMachine();
    const State* state = machine.getCurrentState();

    const bool wantsToMove = getPath() != nullptr || isWaitingForPath();
    const bool attacking = state == nullptr || state->isAttack();
    const bool guardingIdle = state != nullptr && state->isGuardIdle();
    bool inRange = false;
    if (attacking)
        if (const Weapon* weapon = unit.getCurrentWeapon()) {
            if (const Object* goal = machine.resolveGoalObject())
                inRange = weapon->isVictimInRange(&unit, goal);
            else
                inRange = weapon->isPositionInRange(&unit, *machine.getGoalPosition());
        }

    // The timer is settled before the wishes are looked at, so a finished transition is not
    // reversed. With the end at 100, an unpacking unit is deployed on frame 100 and, if it wants
    // to move, can start a full pack in that same update.
    if (m_transitionEnd != 0 && now >= m_transitionEnd) {
        if (m_deployState == DEPLOY_UNPACKING)
            setDeployState(DEPLOY_DEPLOYED, false);
        else if (m_deployState == DEPLOY_PACKING)
            setDeployState(DEPLOY_STOWED, false);
    }

    // Firing outranks moving: with a target in range the unit unpacks or stays deployed even if it
    // has a path. With neither wish no branch runs and the current state carries on, so a deployed
    // unit stays deployed.
    if (inRange || guardingIdle) {
        if (m_deployState == DEPLOY_STOWED)
            setDeployState(DEPLOY_UNPACKING, false);
        else if (m_deployState == DEPLOY_PACKING && m_transitionEnd != 0)
            setDeployState(DEPLOY_UNPACKING, true);
        else if (m_deployState == DEPLOY_CENTERING_TURRET)
            setDeployState(DEPLOY_DEPLOYED, false);
    } else if (wantsToMove) {
        const int32_t turret = turretForCurrentWeapon();
        if (m_deployState == DEPLOY_UNPACKING && m_transitionEnd != 0)
            setDeployState(DEPLOY_PACKING, true);
        else if (m_deployState == DEPLOY_DEPLOYED)
            setDeployState(
                turret >= 0 && data.turretsMustCenterBeforePacking ? DEPLOY_CENTERING_TURRET : DEPLOY_PACKING, false);
        else if (m_deployState == DEPLOY_CENTERING_TURRET && (turret < 0 || isTurretInNaturalPosition(turret)))
            setDeployState(DEPLOY_PACKING, false);
    }

    // This is 0 when no transition runs, since an end of 0 is not above now; the test also keeps
    // the unsigned subtraction from wrapping.
    const int32_t toEnd = m_transitionEnd > now ? static_cast<int32_t>(m_transitionEnd - now) : 0;
    switch (m_deployState) {
    case DEPLOY_STOWED:
        if (wantsToMove)
            unit.setModelConditionState(deployConditionBit("MOVING"));
        break;
    case DEPLOY_UNPACKING:
        // The frame counts from the pack time, as the art of such units expects.
        if (data.manualDeployAnimations)
            LogicHelpers::setAnimationFrame(unit, static_cast<int32_t>(data.packTime) - toEnd);
        holdBusy();
        break;
    case DEPLOY_PACKING:
        // The frame counts down with the time left: 30 frames before the end shows frame 30.
        if (data.manualDeployAnimations)
            LogicHelpers::setAnimationFrame(unit, toEnd);
        holdBusy();
        break;
    case DEPLOY_CENTERING_TURRET: holdBusy(); break;
    case DEPLOY_DEPLOYED: break;
    }

    (void)AIUpdate::update();
    // The sleep time the base asks for is dropped, because the wishes and the timer have to be
    // checked on each frame.
    return UPDATE_SLEEP_NONE;
}

void DeployStyleAIUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
    if (version < 4) {
        skipOlderDeployBlock(xfer, version);
        m_deployState = DEPLOY_STOWED;
        m_transitionEnd = 0;
        return;
    }
    int32_t state = m_deployState;
    xfer.xferUser(&state, 4);
    if (xfer.mode() == XFER_MODE_LOAD && (state < DEPLOY_STOWED || state > DEPLOY_CENTERING_TURRET))
        throw XFER_STATUS_BAD_VALUE;
    m_deployState = static_cast<DeployStateType>(state);
    xfer.xferUnsignedInt(m_transitionEnd);
}
