/*
 * Runs a building-mounted beam weapon from charge to shutdown, one step per logic frame. While no
 * firing is under way, the phase is worked out backwards from the frame the special power becomes
 * ready; once a firing is initiated, the phase and the ground beam are worked out forwards from
 * the firing's start and end frames. Two state machines run side by side: the status drives the
 * building's look, loops and flares, and the beam state drives the laser on the ground, which lags
 * by the beam's travel time. Damage, waypoint choice and beam position are game logic, while
 * particle systems and lasers are only requested through a queue to the client and addressed by
 * building id and slot. Bones must be placed before effects are shown, so the update does that
 * first.
 */
#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>
#include <vector>

// Null until a client is installed. Effect calls that run while it is null do nothing, so the
// logic works the same without a display.
UplinkCannonClient* TheUplinkCannonClient = nullptr;

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::distance3D;

// The option a script's firing carries.
constexpr uint32_t SCRIPT_FIRING_OPTION = COMMAND_OPTION_DO_NOT_USE;
// Shroud statuses up to this one are fully clear (0 is the shroud switched off).
constexpr int32_t SHROUD_STATUS_CLEAR = 1;
// Keeps the argument of acos inside its domain when rounding pushes a cosine slightly past 1,
// which would give a NaN beam position. acos(0.99999) is about 0.0045 radians, so the sweep's
// angle never comes closer than that to 0 or to pi.
constexpr float SWEEP_COSINE_LIMIT = 0.99999f;

int conditionBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

// PACKING and UNPACKING off, DEPLOYED on: the look of every phase from almost ready to post-fire.
void showDeployed(Object& object)
{
    object.clearModelConditionState(conditionBit("PACKING"));
    object.clearModelConditionState(conditionBit("UNPACKING"));
    object.setModelConditionState(conditionBit("DEPLOYED"));
}

// Defers a call to the client side. Callers capture ids and copies of values, not pointers to the
// object or its members, because the building may be gone when the call runs.
void queueClient(std::function<void(UplinkCannonClient&)> call)
{
    // Without a queue the call is dropped. The client pointer is tested inside the queued lambda,
    // so what counts is whether a client exists when the call runs, not when it was pushed.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->push([call = std::move(call)] {
            if (TheUplinkCannonClient != nullptr)
                call(*TheUplinkCannonClient);
        });
}

Matrix3D placedAt(const Coord3D& position)
{
    Matrix3D transform;
    transform.Set_Translation({position.x, position.y, position.z});
    return transform;
}

// G + (E - G) x made / total, without overflow; the caller guarantees total > 0.
uint32_t spreadFrame(uint32_t groundFrame, uint32_t endFrame, uint32_t made, uint32_t total)
{
    // An end before the ground frame gives a span of 0 instead of an unsigned wrap. The span is
    // held in 64 bits so that the product with the count cannot overflow.
    const uint64_t span = endFrame >= groundFrame ? endFrame - groundFrame : 0;
    // With ground frame 1030, end frame 1390 and 20 marks, the step is 18 frames: after the first
    // mark the next is due at 1048, after the third at 1084. Multiplying before dividing keeps
    // rounding errors from adding up.
    return groundFrame + static_cast<uint32_t>(span * made / total);
}

} // namespace

void ParticleUplinkCannonUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = ParticleUplinkCannonUpdateModuleData;
    // Times are read as milliseconds and stored as logic frames, so the rest of the code adds them
    // straight to frame numbers. Speeds and the damage rate stay per second and are converted
    // where they are used. The null row ends the table.
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"BeginChargeTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, beginChargeTime)},
        {"RaiseAntennaTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, raiseAntennaTime)},
        {"ReadyDelayTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, readyDelayTime)},
        {"WidthGrowTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, widthGrowTime)},
        {"BeamTravelTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, beamTravelTime)},
        {"TotalFiringTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, totalFiringTime)},
        {"DelayBetweenLaunchFX", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, delayBetweenLaunchFX)},
        {"RevealRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, revealRange)},
        {"OuterEffectBoneName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, outerEffectBoneName)},
        {"OuterEffectNumBones", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, outerEffectNumBones)},
        {"OuterNodesLightFlareParticleSystem", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, outerNodesLightFlareParticleSystem)},
        {"OuterNodesMediumFlareParticleSystem", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, outerNodesMediumFlareParticleSystem)},
        {"OuterNodesIntenseFlareParticleSystem", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, outerNodesIntenseFlareParticleSystem)},
        {"ConnectorBoneName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, connectorBoneName)},
        {"ConnectorMediumLaserName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, connectorMediumLaserName)},
        {"ConnectorIntenseLaserName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, connectorIntenseLaserName)},
        {"ConnectorMediumFlare", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, connectorMediumFlare)},
        {"ConnectorIntenseFlare", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, connectorIntenseFlare)},
        {"FireBoneName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, fireBoneName)},
        {"LaserBaseLightFlareParticleSystemName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, laserBaseLightFlareParticleSystemName)},
        {"LaserBaseMediumFlareParticleSystemName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, laserBaseMediumFlareParticleSystemName)},
        {"LaserBaseIntenseFlareParticleSystemName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, laserBaseIntenseFlareParticleSystemName)},
        {"ParticleBeamLaserName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, particleBeamLaserName)},
        {"SwathOfDeathDistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, swathOfDeathDistance)},
        {"SwathOfDeathAmplitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, swathOfDeathAmplitude)},
        {"TotalScorchMarks", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, totalScorchMarks)},
        {"ScorchMarkScalar", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scorchMarkScalar)},
        {"BeamLaunchFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, beamLaunchFX)},
        {"GroundHitFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, groundHitFX)},
        {"DamagePerSecond", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, damagePerSecond)},
        {"TotalDamagePulses", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, totalDamagePulses)},
        {"DamageType", &INI::parseNameIndex, DamageTypeNames, MODULE_DATA_OFFSET(D, damageType)},
        {"DeathType", &INI::parseNameIndex, DeathTypeNames, MODULE_DATA_OFFSET(D, deathType)},
        {"DamageRadiusScalar", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, damageRadiusScalar)},
        {"PoweringUpSoundLoop", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, poweringUpSoundLoop)},
        {"UnpackToIdleSoundLoop", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, unpackToIdleSoundLoop)},
        {"FiringToPackSoundLoop", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, firingToPackSoundLoop)},
        {"GroundAnnihilationSoundLoop", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, groundAnnihilationSoundLoop)},
        {"DamagePulseRemnantObjectName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, damagePulseRemnantObjectName)},
        {"ManualDrivingSpeed", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, manualDrivingSpeed)},
        {"ManualFastDrivingSpeed", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, manualFastDrivingSpeed)},
        {"DoubleClickToFastDriveDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, doubleClickToFastDriveDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

ParticleUplinkCannonUpdate::ParticleUplinkCannonUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData)
{
    // The phases are found by comparing frame numbers, so the module must wake each frame; update
    // returns the same value on all its paths.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Decides once whether this building can work at all. An invalid module stays inert: update
// returns at once, no effects are shown and firing requests are refused.
void ParticleUplinkCannonUpdate::onObjectCreated()
{
    const Data& data = getData();
    Object* object = getObject();
    if (data.specialPower == nullptr) {
        m_invalid = true;
        return;
    }
    // Fallback positions for when the connector or fire bone is unnamed or not found; placeBones
    // overwrites them only with bones it does find.
    m_connectorPosition = *object->getPosition();
    m_firePosition = *object->getPosition();
    // The node count decides whether the cannon works at all, so it comes from the logic's bones
    // (every peer, display or not), never from what one peer happens to draw.
    const int32_t found = object->getBonePositions(data.outerEffectBoneName, static_cast<int32_t>(MAX_OUTER_NODES),
                                                   nullptr, nullptr, false);
    if (static_cast<uint32_t>(found) != data.outerEffectNumBones)
        m_invalid = true;
}

// The client's effects and the audio loops are held by slot and handle outside this object, so
// they must be withdrawn explicitly. The beam laser needs its own call because removeClientEffects
// leaves its slot alone.
void ParticleUplinkCannonUpdate::onDelete()
{
    removeClientEffects();
    removeBeamLaser();
    stopLoops({LOOP_POWERING_UP, LOOP_UNPACK_TO_IDLE, LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
}

// Null when the data names no power or the building has no module for it, so callers must test the
// result.
SpecialPowerModuleInterface* ParticleUplinkCannonUpdate::powerModule() const
{
    return getData().specialPower != nullptr ? getObject()->findSpecialPowerModule(getData().specialPower) : nullptr;
}

bool ParticleUplinkCannonUpdate::isFiringBlocked() const
{
    const Object* object = getObject();
    return object->isDisabledByType(DISABLED_HACKED) || object->isDisabledByType(DISABLED_EMP) ||
           object->isDisabledByType(DISABLED_UNDERPOWERED) || object->isDisabledByType(DISABLED_SUBDUED);
}

// With no local player the building counts as visible. The answer differs between peers, so it may
// steer only what is shown, never game logic.
bool ParticleUplinkCannonUpdate::isVisibleToLocalPlayer() const
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local == nullptr || getObject()->getShroudedStatus(local->getPlayerIndex()) <= SHROUD_STATUS_CLEAR;
}

bool ParticleUplinkCannonUpdate::isOverridableDestinationActive() const
{
    return m_status == UPLINK_PRE_FIRE || m_status == UPLINK_FIRING || m_status == UPLINK_POST_FIRE;
}

// Takes a new point for the player to drive the beam to. A null position or a disabled building
// leaves the current destination and steering times unchanged.
void ParticleUplinkCannonUpdate::setSpecialPowerOverridableDestination(const Coord3D* position)
{
    if (position == nullptr || getObject()->isDisabled())
        return;
    m_destination = *position;
    // The last two order frames are kept so that moveBeam can tell a double click by the gap
    // between them. The old frame must be shifted down before the new one is stored, or the gap
    // would be 0 each time.
    m_previousSteeringFrame = m_lastSteeringFrame;
    m_lastSteeringFrame = currentFrame();
    m_steering = true;
}

bool ParticleUplinkCannonUpdate::isPowerCurrentlyInUse(const CommandButton*) const
{
    // A start frame of 0 means no firing; updateFiring writes it back when the beam is gone.
    return m_fireStart != 0 && currentFrame() >= m_fireStart;
}

// Starts a firing by setting its frames, target and mode; nothing is created here, as the
// following updates do the work. A refusal returns before any state has changed. A player's firing
// needs a location and is steered, while a script's follows a waypoint path or sweeps across the
// target.
bool ParticleUplinkCannonUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                                                const Coord3D* location, const Waypoint* path,
                                                                uint32_t commandOptions)
{
    SpecialPowerModuleInterface* module = powerModule();
    if (m_invalid || module == nullptr || power != getData().specialPower)
        return false;
    // Frame 0 would read as "not firing".
    const uint32_t now = std::max(currentFrame(), 1u);
    if ((commandOptions & SCRIPT_FIRING_OPTION) == 0) {
        if (location == nullptr)
            return false;
        // Back to no beam, since updateFiring creates a beam only from this state and the previous
        // firing left it at gone.
        m_beamState = UPLINK_BEAM_NONE;
        m_fireStart = now;
        m_steering = true;
        m_waypointPath = false; // an earlier script firing's mode never carries over
        m_target = *location;
        m_destination = *location;
        m_beamPosition = *location;
    } else {
        m_beamState = UPLINK_BEAM_NONE;
        m_fireStart = now;
        // An earlier player firing's steering never carries over into a script's sweep.
        m_steering = false;
        // The script's mode depends on the path alone: with one, the beam travels between
        // waypoints; without one, moveBeam sweeps over the target. The sweep computes the beam
        // position afresh each frame, so no start position is set for it.
        m_waypointPath = path != nullptr;
        if (path != nullptr) {
            m_target = *path->getLocation();
            m_beamPosition = m_target;
            m_destination = m_target; // a waypoint without links holds the beam
            // The beam starts on the path's first waypoint, and the id must be stored before
            // chooseNextWaypoint, which looks for links from the stored one.
            m_waypoint = static_cast<uint32_t>(path->getID());
            chooseNextWaypoint();
        } else if (location != nullptr) {
            m_target = *location;
        } else if (target != nullptr) {
            m_target = *target->getPosition();
        } else {
            m_target = {};
        }
        // A script may fire before the charge is complete. The building is put straight into its
        // ready look and the power is made ready on this frame, before it is marked as triggered
        // below.
        if (m_status != UPLINK_READY) {
            setStatus(UPLINK_READY);
            module->setReadyFrame(currentFrame());
        }
    }
    // Both branches have set the start frame by now. The end is stored rather than derived later
    // because updateFiring may pull it forward.
    m_fireEnd = m_fireStart + getData().totalFiringTime;
    module->markSpecialPowerTriggered(&m_target);
    return true;
}

// Picks one of the current waypoint's links at random and makes it the destination. With no
// waypoint, no links or a null link, the destination stays as it was and the beam holds there.
void ParticleUplinkCannonUpdate::chooseNextWaypoint()
{
    const Waypoint* at =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByID(static_cast<int32_t>(m_waypoint)) : nullptr;
    if (at == nullptr || at->getNumLinks() <= 0)
        return;
    // The draw uses the logic generator, so all peers take the same branch. It advances that
    // generator, so a call made on one peer only would put the peers out of step.
    const Waypoint* next = at->getLink(getLogicRandomInt(0, at->getNumLinks() - 1, __FILE__, __LINE__));
    if (next == nullptr)
        return;
    m_waypoint = static_cast<uint32_t>(next->getID());
    m_destination = *next->getLocation();
}

// Gives the width that both the scorch radius and the damage radius scale from. It is computed
// from frame numbers rather than read from the client's laser, so it is the same on each peer;
// with no beam or a finished one it is 0.
float ParticleUplinkCannonUpdate::currentBeamWidth() const
{
    const Data& data = getData();
    const uint32_t now = currentFrame();
    const uint32_t grow = data.widthGrowTime;
    float share = 0.0f;
    if (m_beamState == UPLINK_BEAM_GROWING) {
        // With the ground frame at 1030 and a grow time of 60, the width is 0 at 1030, a quarter
        // at 1045 and full from 1090. A grow time of 0 gives full width at once and avoids the
        // division.
        const uint32_t groundFrame = m_fireStart + data.beamTravelTime;
        if (grow == 0 || now >= groundFrame + grow)
            share = 1.0f;
        else if (now > groundFrame)
            share = static_cast<float>(now - groundFrame) / static_cast<float>(grow);
    } else if (m_beamState == UPLINK_BEAM_SHRINKING) {
        // Shrinking mirrors the growth from the end of the firing plus the travel time: with a
        // shrink frame of 1330 and 60 frames to close, 1345 gives three quarters and 1390 gives 0.
        const uint32_t shrinkFrame = m_fireEnd + data.beamTravelTime;
        if (now <= shrinkFrame)
            share = 1.0f;
        else if (grow != 0 && now < shrinkFrame + grow)
            share = 1.0f - static_cast<float>(now - shrinkFrame) / static_cast<float>(grow);
    }
    return share * BEAM_FULL_WIDTH;
}

// The order matters: a sold building is shut down first, one under construction or dead does
// nothing, bones are placed next, and only then do the phases run and show effects at those bones.
UpdateSleepTime ParticleUplinkCannonUpdate::update()
{
    Object* object = getObject();
    if (m_invalid)
        return UPDATE_SLEEP_NONE;
    // Shut down once only: after goIdle the status is idle, so later frames of the sale skip it.
    if (object->testStatus(OBJECT_STATUS_SOLD)) {
        if (m_status != UPLINK_IDLE)
            goIdle();
        return UPDATE_SLEEP_NONE;
    }
    // Nothing is withdrawn here for a dead building; its effects and loops stay as they are until
    // onDelete.
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || object->isEffectivelyDead())
        return UPDATE_SLEEP_NONE;
    if (!m_nodeBonesFound)
        placeBones();

    const uint32_t now = currentFrame();
    // The start frame can lie one ahead of the clock, because a firing ordered on frame 0 is
    // stored as frame 1.
    if (m_fireStart == 0 || m_fireStart > now) {
        // Either the charge phases or the firing phases run in a frame, never both, so the two
        // cannot fight over the status. The launch effect plays only while the status is firing;
        // entering that status sets its next frame to 0, so the first one plays in the same
        // update.
        updateChargePhases(now);
    } else if (updateFiring(now) && m_status == UPLINK_FIRING && now >= m_nextLaunchFXFrame) {
        if (TheLogicToClient != nullptr && getData().beamLaunchFX != nullptr)
            TheLogicToClient->playFXListAtPosition(getData().beamLaunchFX, m_firePosition);
        m_nextLaunchFXFrame = now + getData().delayBetweenLaunchFX;
    }

    // Follows the shroud for this peer's player. Effects are removed once when the building
    // disappears, and when it comes back they are put up at full strength, without growing again.
    // The ground beam is not included, because it may be far from the building. Only display state
    // may change here, since peers take different branches.
    if (ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() != nullptr) {
        if (!isVisibleToLocalPlayer()) {
            if (!m_hidden)
                removeClientEffects();
            m_hidden = true;
        } else if (m_hidden) {
            m_hidden = false;
            showStatusEffects(true);
        }
    }
    return UPDATE_SLEEP_NONE;
}

// The node, connector and fire bones posed at the building, once, on every peer alike.
void ParticleUplinkCannonUpdate::placeBones()
{
    // The number of bones was checked when the object was created, so the returned count is not
    // looked at again.
    const Data& data = getData();
    const Object* object = getObject();
    object->getBonePositions(data.outerEffectBoneName, static_cast<int32_t>(MAX_OUTER_NODES), m_nodePositions.data(),
                             m_nodeTransforms.data(), true);
    // Both flags are saved along with the positions, so a loaded building keeps its stored bones
    // and does not look them up again.
    m_nodeBonesFound = true;
    if (!m_connectorBonesFound) {
        Coord3D bone;
        if (!data.connectorBoneName.isEmpty() && object->getSingleBonePosition(data.connectorBoneName, &bone, nullptr))
            m_connectorPosition = bone;
        if (!data.fireBoneName.isEmpty() && object->getSingleBonePosition(data.fireBoneName, &bone, nullptr))
            m_firePosition = bone;
        m_connectorBonesFound = true;
    }
}

// Finds the phase by subtracting the phase lengths from the ready frame. With readiness at 1000
// and lengths of 60, 90 and 150, charging begins at 700, preparing at 850 and almost ready at 940;
// frame 900 is therefore preparing. If recharging jumps forward, the status goes straight to the
// phase that fits.
void ParticleUplinkCannonUpdate::updateChargePhases(uint32_t now)
{
    const Data& data = getData();
    const SpecialPowerModuleInterface* module = powerModule();
    if (module == nullptr)
        return;
    // A power that is already ready counts as ready now, whatever its stored frame says.
    const uint32_t ready = module->isReady() ? now : module->getReadyFrame();
    const uint32_t almostReady = ready - data.readyDelayTime;
    const uint32_t preparing = almostReady - data.raiseAntennaTime;
    const uint32_t charging = preparing - data.beginChargeTime;
    if (now >= ready) {
        setStatus(UPLINK_READY);
    } else if (now >= almostReady) {
        setStatus(UPLINK_ALMOST_READY);
    } else if (now >= preparing) {
        setStatus(UPLINK_PREPARING);
    } else if (now >= charging) {
        // Before charging begins, only a ready building changes: its power was restarted without a
        // firing running here, so it folds up. Other statuses are left alone until the charging
        // frame comes.
        setStatus(UPLINK_CHARGING);
    } else if (m_status == UPLINK_READY) {
        setStatus(UPLINK_PACKING);
    }
}

// Advances one firing. With start 1000, firing time 300, travel 30 and width time 60, the beam
// lands at 1030, starts closing at 1330 and is gone at 1390. Returns false only on the frame the
// firing finishes, so that the caller plays no launch effect then.
bool ParticleUplinkCannonUpdate::updateFiring(uint32_t now)
{
    const Data& data = getData();
    // A disabling effect ends the firing early by moving its end to now, and recovery does not
    // extend it again. Disabled at 1100 in the example, the beam already on its way still arrives:
    // it starts closing at 1130 and is gone at 1190.
    if (m_fireEnd > now && isFiringBlocked())
        m_fireEnd = now;
    const uint32_t groundFrame = m_fireStart + data.beamTravelTime;
    const uint32_t shrinkFrame = m_fireEnd + data.beamTravelTime;
    const uint32_t endFrame = shrinkFrame + data.widthGrowTime;

    // Runs once per firing, since the state leaves none here. The counters and due frames are
    // reset so that the first scorch and the first damage pulse fall on this same frame.
    if (m_beamState == UPLINK_BEAM_NONE && now >= groundFrame) {
        createBeamLaser(data.widthGrowTime, true);
        m_beamState = UPLINK_BEAM_GROWING;
        m_scorchMarksMade = 0;
        m_damagePulsesMade = 0;
        m_nextScorchFrame = now;
        m_nextDamagePulseFrame = now;
    }
    // These are separate tests, not alternatives, so a very short firing can pass through several
    // beam states in one update.
    if (m_beamState == UPLINK_BEAM_GROWING && now >= shrinkFrame) {
        fadeOutLaser(UPLINK_SLOT_BEAM_LASER, data.widthGrowTime);
        m_beamState = UPLINK_BEAM_SHRINKING;
    }
    if (m_beamState == UPLINK_BEAM_SHRINKING) {
        stopLoop(LOOP_GROUND_ANNIHILATION);
        if (now >= endFrame) {
            removeBeamLaser();
            m_beamState = UPLINK_BEAM_GONE;
            // Clearing the start frame hands control back to updateChargePhases from the next
            // update. Returning here also keeps the status choice below from overwriting idle.
            m_fireStart = 0;
            setStatus(UPLINK_IDLE);
            return false;
        }
    }

    const bool beamExists = m_beamState == UPLINK_BEAM_GROWING || m_beamState == UPLINK_BEAM_SHRINKING;
    if (beamExists && now >= groundFrame && now <= endFrame) {
        moveBeam(now, groundFrame, endFrame);
        // The due frames come from spreadFrame over the current end frame. If the firing was cut
        // short, the next due frame may already have passed; marks and pulses then come one per
        // frame until they catch up.
        if (data.totalScorchMarks > 0 && now >= m_nextScorchFrame)
            scorch(groundFrame, endFrame);
        if (data.totalDamagePulses > 0 && now >= m_nextDamagePulseFrame)
            damagePulse(groundFrame, endFrame);
    }

    // The building follows the firing's end without the travel time, so it stops emitting before
    // the ground beam closes. In the example it fires until 1299, is in post-fire from 1300 to
    // 1359 and packs from 1360 until idle at 1390.
    if (now < m_fireEnd)
        setStatus(UPLINK_FIRING);
    else if (now < m_fireEnd + data.widthGrowTime)
        setStatus(UPLINK_POST_FIRE);
    else
        setStatus(UPLINK_PACKING);
    return true;
}

// Moves the beam for this frame, either towards a destination (steered or on waypoints) or along a
// computed sweep, then drops it to the ground height and tells the client. It must run before
// scorch and damagePulse, which act at the position it leaves.
void ParticleUplinkCannonUpdate::moveBeam(uint32_t now, uint32_t groundFrame, uint32_t endFrame)
{
    const Data& data = getData();
    const Coord3D& building = *getObject()->getPosition();
    if (m_steering || m_waypointPath) {
        // Waypoint travel always uses the fast speed. A steered beam does so when the last two
        // orders were closer together than the double-click delay: orders at frames 500 and 508
        // with a delay of 15 are fast. Dividing by 30 turns a speed per second into one per frame.
        const bool fast =
            m_waypointPath || m_lastSteeringFrame - m_previousSteeringFrame < data.doubleClickToFastDriveDelay;
        const float speed = (fast ? data.manualFastDrivingSpeed : data.manualDrivingSpeed) / 30.0f;
        const float distance = distance3D(m_beamPosition, m_destination);
        if (distance > 0.0f) {
            const float dx = (m_destination.x - m_beamPosition.x) / distance;
            const float dy = (m_destination.y - m_beamPosition.y) / distance;
            float step = speed;
            if (speed > distance) {
                // The next waypoint is chosen before the step, but the direction was computed
                // above, so the beam still finishes at the old waypoint and turns on the next
                // frame. Cutting the step to the distance prevents overshooting.
                if (m_waypointPath)
                    chooseNextWaypoint();
                step = distance;
            }
            m_beamPosition.x += dx * step;
            // The beam stands exactly on its waypoint, which happens when a step ended there
            // precisely. Without a new choice it would stay there for good. At speed 0 no choice
            // is made, so the random generator is not used up for a beam that cannot move.
            m_beamPosition.y += dy * step;
        } else if (m_waypointPath && speed > 0.0f) {
            chooseNextWaypoint();
        }
    } else {
        // Share of the beam's life on the ground, from 0 at landing to 1 at the end, with 0 for an
        // empty span. If the end frame is pulled forward, the share jumps ahead and the rest of
        // the sweep goes faster.
        const float t = endFrame > groundFrame
                            ? static_cast<float>(now - groundFrame) / static_cast<float>(endFrame - groundFrame)
                            : 0.0f;
        // The sweep runs outward past the target. With the target 500 away and a swath of 200, the
        // distance goes from 400 to 600 and is 500 at half time.
        const float forward =
            distance3D(building, m_target) + data.swathOfDeathDistance * t - data.swathOfDeathDistance * 0.5f;
        // The sideways offset is one full sine wave: 0 at the start, the full amplitude to one
        // side at a quarter, 0 at half time, the full amplitude to the other side at three
        // quarters and 0 at the end. The path is an S through the target.
        const float side = data.swathOfDeathAmplitude * GameMath::sin(2.0f * PI * t - PI);
        const float reach = GameMath::sqrt(forward * forward + side * side);
        float dirX = m_target.x - building.x;
        float dirY = m_target.y - building.y;
        const float length = GameMath::sqrt(dirX * dirX + dirY * dirY);
        // A target right at the building has no direction; the zero vector is kept instead of
        // dividing by 0.
        if (length > 0.0f) {
            dirX /= length;
            dirY /= length;
        }
        // Cosine of the angle between the forward and side offset and the heading to the target.
        // acos gives only 0 to pi, so the sign is taken from the heading's y below, and the result
        // is used as a map angle around the building.
        const float cosine = reach > 0.0f ? (forward * dirX + side * dirY) / reach : 0.0f;
        float theta = GameMath::acos(std::clamp(cosine, -SWEEP_COSINE_LIMIT, SWEEP_COSINE_LIMIT));
        if (dirY < 0.0f)
            theta = -theta;
        m_beamPosition.x = building.x + reach * GameMath::cos(theta);
        m_beamPosition.y = building.y + reach * GameMath::sin(theta);
    }
    m_beamPosition.z =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(m_beamPosition.x, m_beamPosition.y) : 0.0f;
    // The flag is cleared on load, so the laser is rebuilt here without a fade-in. The ground loop
    // is restarted only for a beam that is not yet closing, since closing has stopped it.
    if (!m_beamLaserShown)
        createBeamLaser(0, m_beamState == UPLINK_BEAM_GROWING); // a loaded game's beam
    const Coord3D ground = m_beamPosition;
    const Coord3D orbit{ground.x, ground.y, ground.z + ORBIT_HEIGHT};
    queueClient([building = getObject()->getID(), orbit, ground](UplinkCannonClient& client) {
        client.moveLaser(building, UPLINK_SLOT_BEAM_LASER, orbit, ground);
    });
}

void ParticleUplinkCannonUpdate::scorch(uint32_t groundFrame, uint32_t endFrame)
{
    const Data& data = getData();
    // Counted first, so that spreadFrame gives the due frame of the following mark rather than of
    // this one.
    ++m_scorchMarksMade;
    const Coord3D at = m_beamPosition;
    const float radius = currentBeamWidth() * data.scorchMarkScalar;
    if (TheLogicToClient != nullptr) {
        // The scorch's look is the client's: its type comes from the client generator.
        TheLogicToClient->placeScorchMarkOfAnyType(at, radius);
        if (data.groundHitFX != nullptr)
            TheLogicToClient->playFXListAtPosition(data.groundHitFX, at);
    }
    m_nextScorchFrame = spreadFrame(groundFrame, endFrame, m_scorchMarksMade, data.totalScorchMarks);
    const Player* owner = getObject()->getControllingPlayer();
    if (ThePartitionManager != nullptr && owner != nullptr && data.revealRange > 0.0f) {
        // One bit per player: index 3 gives mask 8. The reveal is taken back at once, and both
        // calls must get the same place, range and mask to cancel out.
        const auto mask = static_cast<uint16_t>(1u << owner->getPlayerIndex());
        ThePartitionManager->revealAreaForPlayerMask(at.x, at.y, data.revealRange, mask);
        ThePartitionManager->undoRevealAreaForPlayerMask(at.x, at.y, data.revealRange, mask);
    }
}

// Damages what lies within the current beam width, leaves the optional remnant object and
// schedules the next pulse. It runs on each peer and uses no client state.
void ParticleUplinkCannonUpdate::damagePulse(uint32_t groundFrame, uint32_t endFrame)
{
    const Data& data = getData();
    Object* building = getObject();
    ++m_damagePulsesMade;
    const Coord3D at = m_beamPosition;
    // Integer division drops the part of a second: 300 frames give 10 and 100 frames give 3. At 10
    // seconds, 400 damage per second and 20 pulses, each pulse does 200. The configured firing
    // time is used, so a shortened firing does not change the strength of a pulse.
    const float wholeSeconds = static_cast<float>(data.totalFiringTime / 30);
    const float amount = wholeSeconds * data.damagePerSecond / static_cast<float>(data.totalDamagePulses);
    const float radius = currentBeamWidth() * data.damageRadiusScalar;
    if (ThePartitionManager != nullptr) {
        // Being alive is the only filter, so objects are hit whoever owns them, including the
        // firing player's. The range is measured between centres in the plane, so height does not
        // count.
        PartitionFilterAlive alive;
        PartitionFilter* const filters[] = {&alive, nullptr};
        std::unique_ptr<SimpleObjectIterator> found(
            ThePartitionManager->iterateObjectsNearPosition(at, radius, FROM_CENTER_2D, filters, ITER_FASTEST));
        // Ids are gathered before any damage is dealt, because damage can kill or remove objects
        // while the iterator is still walking them. Each id is looked up again, as an earlier
        // victim's death may have taken a later one with it.
        std::vector<ObjectID> victims;
        if (found != nullptr)
            for (Object* other = found->first(); other != nullptr; other = found->next())
                victims.push_back(other->getID());
        for (ObjectID id : victims)
            if (Object* victim = LogicHelpers::findObject(id); victim != nullptr && !victim->isEffectivelyDead()) {
                DamageInfo damage;
                damage.in.sourceID = building->getID();
                damage.in.damageType = data.damageType;
                damage.in.deathType = data.deathType;
                damage.in.amount = amount;
                victim->attemptDamage(damage);
            }
    }
    if (!data.damagePulseRemnantObjectName.isEmpty() && TheThingFactory != nullptr)
        if (const ThingTemplate* type = TheThingFactory->findTemplateByName(data.damagePulseRemnantObjectName))
            if (Object* remnant = TheThingFactory->createObject(type, building->getTeam()))
                remnant->setPosition(at);
    m_nextDamagePulseFrame = spreadFrame(groundFrame, endFrame, m_damagePulsesMade, data.totalDamagePulses);
}

// Full shutdown for a sold building. The status change already clears the building's own effects,
// but not the beam laser, which therefore needs the separate removal.
void ParticleUplinkCannonUpdate::goIdle()
{
    setStatus(UPLINK_IDLE);
    removeClientEffects();
    removeBeamLaser();
    stopLoops({LOOP_POWERING_UP, LOOP_UNPACK_TO_IDLE, LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
}

// Single entry point for status changes: it swaps model conditions, loops and effects together.
// The phase code calls it each frame, so an unchanged status must return early; otherwise loops
// and lasers would restart every frame.
void ParticleUplinkCannonUpdate::setStatus(int32_t status)
{
    if (status == m_status)
        return;
    Object* object = getObject();
    m_status = status;
    switch (status) {
    case UPLINK_IDLE:
        object->clearModelConditionState(conditionBit("PACKING"));
        object->clearModelConditionState(conditionBit("UNPACKING"));
        object->clearModelConditionState(conditionBit("DEPLOYED"));
        stopLoops({LOOP_POWERING_UP, LOOP_UNPACK_TO_IDLE, LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
        break;
    case UPLINK_CHARGING:
        // The phases leading up to a firing put the beam state back to none, so nothing of an
        // earlier beam remains when the next one starts.
        m_beamState = UPLINK_BEAM_NONE;
        startLoop(LOOP_POWERING_UP, nullptr);
        stopLoops({LOOP_UNPACK_TO_IDLE, LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
        break;
    case UPLINK_PREPARING:
        object->clearModelConditionState(conditionBit("PACKING"));
        object->clearModelConditionState(conditionBit("DEPLOYED"));
        object->setModelConditionState(conditionBit("UNPACKING"));
        // This loop is not stopped on almost ready or ready, so it carries on through both until
        // the firing begins.
        startLoop(LOOP_UNPACK_TO_IDLE, nullptr);
        stopLoops({LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
        m_beamState = UPLINK_BEAM_NONE;
        break;
    case UPLINK_ALMOST_READY:
        showDeployed(*object);
        m_beamState = UPLINK_BEAM_NONE;
        break;
    case UPLINK_READY:
        showDeployed(*object);
        // The unpacking loop is left out of this list on purpose of the sequence: it plays on
        // while the cannon stands ready.
        stopLoops({LOOP_POWERING_UP, LOOP_FIRING_TO_PACK, LOOP_GROUND_ANNIHILATION});
        m_beamState = UPLINK_BEAM_NONE;
        break;
    case UPLINK_FIRING:
        showDeployed(*object);
        startLoop(LOOP_FIRING_TO_PACK, nullptr);
        stopLoops({LOOP_POWERING_UP, LOOP_UNPACK_TO_IDLE, LOOP_GROUND_ANNIHILATION});
        // Frame 0 is always due, so the launch effect plays as soon as the firing status is set.
        m_nextLaunchFXFrame = 0;
        break;
    case UPLINK_PACKING:
        object->clearModelConditionState(conditionBit("UNPACKING"));
        object->clearModelConditionState(conditionBit("DEPLOYED"));
        object->setModelConditionState(conditionBit("PACKING"));
        break;
    // Post-fire needs no changes here: the building stays deployed and its firing loop goes on.
    // Only the effects below differ.
    default: break;
    }
    showStatusEffects(false);
}

// --- Sounds.

void ParticleUplinkCannonUpdate::startLoop(Loop loop, const Coord3D* at)
{
    const Data& data = getData();
    // The order must match the Loop values, which index both this array and the handles.
    const AudioEventRTS* sounds[LOOP_COUNT] = {&data.poweringUpSoundLoop, &data.unpackToIdleSoundLoop,
                                               &data.firingToPackSoundLoop, &data.groundAnnihilationSoundLoop};
    const AudioEventRTS& sound = *sounds[loop];
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    // The old loop must go first; overwriting its handle would leave it playing with no way to
    // stop it.
    stopLoop(loop);
    AudioEventRTS event(sound);
    if (at != nullptr)
        event.setPosition(at);
    else
        event.attachToObject(getObject()->getID());
    m_loopHandles[loop] = TheLogicAudioQueue->addAudioEvent(event);
}

// Can be called for a loop that is not playing. The handle is forgotten in any case, so one loop
// is never removed twice.
void ParticleUplinkCannonUpdate::stopLoop(Loop loop)
{
    if (m_loopHandles[loop] != AHSV_NoSound && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_loopHandles[loop]);
    m_loopHandles[loop] = AHSV_NoSound;
}

void ParticleUplinkCannonUpdate::stopLoops(std::initializer_list<Loop> loops)
{
    for (Loop loop : loops)
        stopLoop(loop);
}

// --- Client effects.

void ParticleUplinkCannonUpdate::showStatusEffects(bool instant)
{
    const Data& data = getData();
    if (m_invalid)
        return;
    // Removals are queued before the new effects because both use the same slots.
    removeClientEffects();
    if (!isVisibleToLocalPlayer()) {
        // Remembered so that update puts the effects up once the building is seen.
        m_hidden = true;
        return;
    }
    const uint32_t grow = instant ? 0 : data.widthGrowTime;
    const Coord3D orbit{m_firePosition.x, m_firePosition.y, m_firePosition.z + ORBIT_HEIGHT};
    switch (m_status) {
    case UPLINK_CHARGING: showNodeSystems(data.outerNodesLightFlareParticleSystem); break;
    case UPLINK_PREPARING: showNodeSystems(data.outerNodesMediumFlareParticleSystem); break;
    case UPLINK_ALMOST_READY:
        showNodeSystems(data.outerNodesMediumFlareParticleSystem);
        showConnectorLasers(data.connectorMediumLaserName);
        showSystemAt(UPLINK_SLOT_CONNECTOR_FLARE, data.connectorMediumFlare, m_connectorPosition);
        break;
    case UPLINK_READY:
        showNodeSystems(data.outerNodesMediumFlareParticleSystem);
        showConnectorLasers(data.connectorMediumLaserName);
        showSystemAt(UPLINK_SLOT_CONNECTOR_FLARE, data.connectorMediumFlare, m_connectorPosition);
        showSystemAt(UPLINK_SLOT_LASER_BASE_FLARE, data.laserBaseLightFlareParticleSystemName, m_firePosition);
        break;
    case UPLINK_FIRING:
        createLaser(UPLINK_SLOT_ORBIT_LASER, data.particleBeamLaserName, m_firePosition, orbit, grow);
        showNodeSystems(data.outerNodesIntenseFlareParticleSystem);
        showConnectorLasers(data.connectorIntenseLaserName);
        showSystemAt(UPLINK_SLOT_CONNECTOR_FLARE, data.connectorIntenseFlare, m_connectorPosition);
        showSystemAt(UPLINK_SLOT_LASER_BASE_FLARE, data.laserBaseIntenseFlareParticleSystemName, m_firePosition);
        break;
    case UPLINK_POST_FIRE:
        showNodeSystems(data.outerNodesMediumFlareParticleSystem);
        showConnectorLasers(data.connectorMediumLaserName);
        showSystemAt(UPLINK_SLOT_CONNECTOR_FLARE, data.connectorMediumFlare, m_connectorPosition);
        showSystemAt(UPLINK_SLOT_LASER_BASE_FLARE, data.laserBaseMediumFlareParticleSystemName, m_firePosition);
        // The firing laser was removed above, so a full-width one takes its place before it is
        // faded.
        createLaser(UPLINK_SLOT_ORBIT_LASER, data.particleBeamLaserName, m_firePosition, orbit, 0);
        if (!instant)
            fadeOutLaser(UPLINK_SLOT_ORBIT_LASER, data.widthGrowTime);
        break;
    default: break;
    }
}

// Leaves out the ground beam, which lives by the beam state and must survive status changes such
// as firing to post-fire.
void ParticleUplinkCannonUpdate::removeClientEffects()
{
    for (int32_t slot = 0; slot < UPLINK_SLOT_COUNT; ++slot)
        if (slot != UPLINK_SLOT_BEAM_LASER)
            removeEffect(slot);
}

void ParticleUplinkCannonUpdate::showNodeSystems(const AsciiString& templateName)
{
    if (templateName.isEmpty())
        return;
    // The count comes from data, so it is capped to the size of the bone arrays. Each node has its
    // own slot, counted up from the first.
    const uint32_t nodes = std::min(getData().outerEffectNumBones, MAX_OUTER_NODES);
    for (uint32_t node = 0; node < nodes; ++node)
        queueClient([building = getObject()->getID(), slot = static_cast<int32_t>(UPLINK_SLOT_NODE_SYSTEM + node),
                     templateName, transform = m_nodeTransforms[node]](UplinkCannonClient& client) {
            client.createParticleSystem(building, slot, templateName, transform);
        });
}

void ParticleUplinkCannonUpdate::showConnectorLasers(const AsciiString& laserName)
{
    if (laserName.isEmpty())
        return;
    const uint32_t nodes = std::min(getData().outerEffectNumBones, MAX_OUTER_NODES);
    for (uint32_t node = 0; node < nodes; ++node)
        createLaser(static_cast<int32_t>(UPLINK_SLOT_CONNECTOR_LASER + node), laserName, m_nodePositions[node],
                    m_connectorPosition, 0);
}

void ParticleUplinkCannonUpdate::showSystemAt(int32_t slot, const AsciiString& templateName, const Coord3D& position)
{
    if (templateName.isEmpty())
        return;
    queueClient([building = getObject()->getID(), slot, templateName,
                 transform = placedAt(position)](UplinkCannonClient& client) {
        client.createParticleSystem(building, slot, templateName, transform);
    });
}

void ParticleUplinkCannonUpdate::createLaser(int32_t slot, const AsciiString& templateName, const Coord3D& start,
                                             const Coord3D& end, uint32_t fadeInFrames)
{
    if (templateName.isEmpty())
        return;
    queueClient(
        [building = getObject()->getID(), slot, templateName, start, end, fadeInFrames](UplinkCannonClient& client) {
            client.createLaser(building, slot, templateName, start, end, fadeInFrames);
        });
}

void ParticleUplinkCannonUpdate::fadeOutLaser(int32_t slot, uint32_t frames)
{
    queueClient([building = getObject()->getID(), slot, frames](UplinkCannonClient& client) {
        client.fadeOutLaser(building, slot, frames);
    });
}

void ParticleUplinkCannonUpdate::removeEffect(int32_t slot)
{
    queueClient(
        [building = getObject()->getID(), slot](UplinkCannonClient& client) { client.removeEffect(building, slot); });
}

// Replaces the ground beam, starting it upright over the target; moveBeam shifts it to the true
// position in the same update.
void ParticleUplinkCannonUpdate::createBeamLaser(uint32_t fadeInFrames, bool withLoop)
{
    removeBeamLaser();
    const Coord3D orbit{m_target.x, m_target.y, m_target.z + ORBIT_HEIGHT};
    createLaser(UPLINK_SLOT_BEAM_LASER, getData().particleBeamLaserName, orbit, m_target, fadeInFrames);
    // Set even if no laser name is given or no client exists, so that moveBeam does not try to
    // create the beam again each frame.
    m_beamLaserShown = true;
    // The loop stays where the beam came down: audio cannot follow a client drawable.
    if (withLoop)
        startLoop(LOOP_GROUND_ANNIHILATION, &m_target);
}

void ParticleUplinkCannonUpdate::removeBeamLaser()
{
    stopLoop(LOOP_GROUND_ANNIHILATION);
    if (m_beamLaserShown)
        removeEffect(UPLINK_SLOT_BEAM_LASER);
    m_beamLaserShown = false;
}

// --- Save.

void ParticleUplinkCannonUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUser(&m_status, sizeof(m_status));
    // The range test relies on idle being the lowest status and packing the highest. The numbers
    // are stored as they are, so reordering them would change the meaning of existing saves.
    if (m_status < UPLINK_IDLE || m_status > UPLINK_PACKING)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferUser(&m_beamState, sizeof(m_beamState));
    if (m_beamState < UPLINK_BEAM_NONE || m_beamState > UPLINK_BEAM_GONE)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferUnsignedInt(m_reserved);
    // The client's particle-system and drawable ids: local to each machine, so written as 0 and
    // dropped when read.
    std::array<uint32_t, MAX_OUTER_NODES> clientIds{};
    xfer.xferUser(clientIds.data(), static_cast<int32_t>(sizeof(clientIds)));
    clientIds.fill(0);
    xfer.xferUser(clientIds.data(), static_cast<int32_t>(sizeof(clientIds)));
    DrawableID drawable = INVALID_DRAWABLE_ID;
    xfer.xferDrawableID(drawable);
    drawable = INVALID_DRAWABLE_ID;
    xfer.xferDrawableID(drawable);
    uint32_t system = 0;
    xfer.xferUser(&system, sizeof(system));
    system = 0;
    xfer.xferUser(&system, sizeof(system));
    // Written as raw memory, so the save depends on the maximum node count and on the layout of
    // the positions and matrices.
    xfer.xferUser(m_nodePositions.data(), static_cast<int32_t>(sizeof(m_nodePositions)));
    for (Matrix3D& transform : m_nodeTransforms)
        xfer.xferUser(&transform, static_cast<int32_t>(sizeof(Matrix3D)));
    xfer.xferCoord3D(m_connectorPosition);
    xfer.xferCoord3D(m_firePosition);
    xfer.xferCoord3D(m_destination);
    xfer.xferBool(m_connectorBonesFound);
    xfer.xferBool(m_nodeBonesFound);
    xfer.xferBool(m_invalid);
    xfer.xferCoord3D(m_target);
    xfer.xferCoord3D(m_beamPosition);
    xfer.xferUnsignedInt(m_scorchMarksMade);
    xfer.xferUnsignedInt(m_nextScorchFrame);
    xfer.xferUnsignedInt(m_nextLaunchFXFrame);
    xfer.xferUnsignedInt(m_damagePulsesMade);
    xfer.xferUnsignedInt(m_nextDamagePulseFrame);
    xfer.xferUnsignedInt(m_fireStart);
    // Version 1 has no end frame. It is rebuilt from the start frame and the configured time, so
    // an early cut-off is not remembered.
    if (version >= 2)
        xfer.xferUnsignedInt(m_fireEnd);
    else
        m_fireEnd = m_fireStart + getData().totalFiringTime;
    xfer.xferUnsignedInt(m_lastSteeringFrame);
    xfer.xferUnsignedInt(m_previousSteeringFrame);
    // Before version 3 the mode was not stored; a beam loaded in mid-firing goes on as a sweep.
    if (version >= 3) {
        xfer.xferBool(m_steering);
        xfer.xferBool(m_waypointPath);
        xfer.xferUnsignedInt(m_waypoint);
    } else {
        m_steering = false;
        m_waypointPath = false;
        m_waypoint = 0;
    }
}

// Prepares the display state, which is not saved, for a rebuild. Marking the building hidden makes
// the next update show its effects if it is visible, and the cleared laser flag lets moveBeam
// recreate the beam. The loop handles are dropped without a stop call, since they name sounds from
// before the load.
void ParticleUplinkCannonUpdate::loadPostProcess()
{
    SpecialPowerUpdateModule::loadPostProcess();
    // This machine's effects of the loaded state are shown again by the next update.
    m_beamLaserShown = false;
    m_hidden = true;
    m_loopHandles.fill(AHSV_NoSound);
}
