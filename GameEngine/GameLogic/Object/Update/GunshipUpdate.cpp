/*
 * Flies the gunship through its attack: a fast approach, a timed orbit around m_target with
 * gattling and howitzer fire, and a fast flight off the map. initiateIntentToDoSpecialPower sets
 * the target and starts the approach; update then moves m_status from INSERTING through ORBITING
 * and DEPARTING to IDLE. Aiming passes through three points: m_reticle is what the player wants,
 * m_aimGoal is chosen from it on firing frames, and m_aimPoint creeps towards that goal while the
 * gattling fires. The gattling is a separate object inside the gunship, known by its id and looked
 * up afresh because it can vanish between frames.
 */
#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::distance2D;
using LogicHelpers::distance3D;
using LogicHelpers::findObject;
using LogicHelpers::isLocalPlayer;

// The bytes of one decal record of a version-1 save.
constexpr int32_t OLD_DECAL_RECORD_BYTES = 24;

// Gives null both for an object without AI and for an AI that takes no commands, so callers test
// the result.
AICommandInterface* ordersOf(const Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// Without a controlling player the returned index -1 and colour 0 are mere fillers; the caller
// must look at hasOwner and pass no owner to the decals.
RadiusDecalOwner decalOwnerOf(const Object& object, bool& hasOwner)
{
    const Player* player = object.getControllingPlayer();
    hasOwner = player != nullptr;
    return {player != nullptr ? player->getPlayerIndex() : -1, player != nullptr ? player->getPlayerColor() : 0};
}

} // namespace

// The firing rate, orbit time and follow lag are written in milliseconds and stored as frames, so
// the code below can compare them directly with frame numbers and per-frame counts.
void SpectreGunshipUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SpectreGunshipUpdateModuleData;
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"GattlingTemplateName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, gattlingTemplateName)},
        {"HowitzerFiringRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, howitzerFiringRate)},
        {"OrbitTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, orbitTime)},
        {"HowitzerFollowLag", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, howitzerFollowLag)},
        {"AttackAreaRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, attackAreaRadius)},
        {"StrafingIncrement", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, strafingIncrement)},
        {"OrbitInsertionSlope", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, orbitInsertionSlope)},
        {"RandomOffsetForHowitzer", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, randomOffsetForHowitzer)},
        {"TargetingReticleRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, targetingReticleRadius)},
        {"GunshipOrbitRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, gunshipOrbitRadius)},
        {"HowitzerWeaponTemplate", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, howitzerWeapon)},
        {"GattlingStrafeFXParticleSystem", &INI::parseParticleSystemTemplate, nullptr,
         MODULE_DATA_OFFSET(D, gattlingStrafeFX)},
        {"AttackAreaDecal", &RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr,
         MODULE_DATA_OFFSET(D, attackAreaDecal)},
        {"TargetingReticleDecal", &RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr,
         MODULE_DATA_OFFSET(D, targetingReticleDecal)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SpectreGunshipUpdate::SpectreGunshipUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Gives the orbit goal a defined start. steerOrbit later replaces x and y but not z, so the height
// taken here stays in the goal.
void SpectreGunshipUpdate::onObjectCreated()
{
    if (const Object* gunship = getObject())
        m_orbitGoal = *gunship->getPosition();
}

// Covers a gunship that is removed before its departure has cleared the decals, so that they do
// not outlast it.
void SpectreGunshipUpdate::onDelete()
{
    m_attackAreaDecal.clear();
    m_reticleDecal.clear();
}

SpecialPowerModuleInterface* SpectreGunshipUpdate::powerModule() const
{
    return getData().specialPower != nullptr ? getObject()->findSpecialPowerModule(getData().specialPower) : nullptr;
}

// Fast is used for the approach and the departure, slow for the orbit. Locomotor set, doors,
// afterburner model state and afterburner sound change together here, so a new flight phase should
// go through this method.
void SpectreGunshipUpdate::setFlightMode(bool fast)
{
    Object& gunship = *getObject();
    if (AIUpdate* ai = aiUpdateOf(&gunship)) {
        ai->chooseLocomotorSet(fast ? LOCOMOTORSET_PANIC : LOCOMOTORSET_NORMAL);
        if (Locomotor* locomotor = ai->getCurrentLocomotor()) {
            // Both settings belong to the locomotor, so they are made after the set has been
            // chosen; made earlier they would land on the previous one. Invalid positions must be
            // allowed because the departure leads off the map.
            locomotor->setAllowInvalidPosition(true);
            locomotor->setUltraAccurate(true);
        }
    }
    static const int doorOpening = ModelConditionFlags::bitOf("DOOR_1_OPENING");
    static const int doorClosing = ModelConditionFlags::bitOf("DOOR_1_CLOSING");
    static const int afterburner = ModelConditionFlags::bitOf("JETAFTERBURNER");
    if (fast) {
        gunship.clearAndSetModelConditionState(doorOpening, doorClosing);
        gunship.setModelConditionState(afterburner);
        // A second approach ordered while the first is still under way finds the sound playing and
        // does not start another.
        if (TheLogicAudioQueue != nullptr && !TheLogicAudioQueue->isHandlePlaying(m_afterburnerHandle)) {
            AudioEventRTS sound(gunship.getTemplate()->findPerUnitSound(AsciiString("Afterburner")));
            sound.attachToObject(gunship.getID());
            m_afterburnerHandle = TheLogicAudioQueue->addAudioEvent(sound);
        }
    } else {
        gunship.clearAndSetModelConditionState(doorClosing, doorOpening);
        gunship.clearModelConditionState(afterburner);
        if (TheLogicAudioQueue != nullptr && TheLogicAudioQueue->isHandlePlaying(m_afterburnerHandle))
            TheLogicAudioQueue->removeAudioEvent(m_afterburnerHandle);
        // Forgets the handle so that the next fast phase starts a new sound.
        m_afterburnerHandle = 0;
    }
}

// The gattling is made for the gunship's team and put into its container. Without a container or a
// known template the gunship flies without one, and the callers cope with a null gattling.
void SpectreGunshipUpdate::createGattling()
{
    Object& gunship = *getObject();
    ContainModuleInterface* contain = gunship.getContain();
    if (contain == nullptr)
        return;
    // A gattling of an earlier insertion is no longer tracked.
    if (findObject(m_gattlingID) != nullptr)
        m_gattlingID = INVALID_ID;
    const ThingTemplate* gattlingType = TheThingFactory != nullptr && !getData().gattlingTemplateName.isEmpty()
                                            ? TheThingFactory->findTemplateByName(getData().gattlingTemplateName)
                                            : nullptr;
    if (gattlingType == nullptr)
        return;
    if (Object* gattling = TheThingFactory->createObject(gattlingType, gunship.getTeam())) {
        contain->addToContain(gattling);
        m_gattlingID = gattling->getID();
    }
}

// Starts or restarts an attack run. The target changes in either branch below, and the flight
// returns to INSERTING even if the gunship was already orbiting.
bool SpectreGunshipUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object*,
                                                          const Coord3D* location, const Waypoint*,
                                                          uint32_t commandOptions)
{
    SpecialPowerModuleInterface* module = powerModule();
    if (module == nullptr || power != module->getSpecialPowerTemplate() || location == nullptr)
        return false;
    if ((commandOptions & COMMAND_OPTION_DO_NOT_USE) == 0) {
        m_target = *location;
        m_reticle = *location;
        m_aimPoint = *location;
    } else {
        // A script or a button: the reticle and the aim point stay where they were.
        module->setReadyFrame(currentFrame());
        // The old reticle may lie far from the new target; pullReticleIntoAttackArea draws it in
        // at the next airborne update.
        m_target = *location;
    }
    setFlightMode(true);
    m_status = GUNSHIP_STATUS_INSERTING;
    createGattling();
    // Holds the gattling's fire during the approach; startOrbit lifts this.
    if (Object* gattling = findObject(m_gattlingID))
        gattling->setDisabled(DISABLED_PARALYZED);

    Object& gunship = *getObject();
    bool hasOwner = false;
    const RadiusDecalOwner owner = decalOwnerOf(gunship, hasOwner);
    const SpectreGunshipUpdateModuleData& data = getData();
    // The gunship's position is just a first place for both decals. The next airborne update moves
    // them to the target and the reticle.
    data.attackAreaDecal.createDecal(*gunship.getPosition(), data.attackAreaRadius, hasOwner ? &owner : nullptr,
                                     m_attackAreaDecal);
    data.targetingReticleDecal.createDecal(*gunship.getPosition(), data.targetingReticleRadius,
                                           hasOwner ? &owner : nullptr, m_reticleDecal);
    module->markSpecialPowerTriggered(&m_target);
    return true;
}

// Moves the reticle and leaves m_target, and so the orbit, alone. The point is not checked for
// range here: update pulls it into the attack area, and the guns follow from the next firing
// frame. The voice is played for the local player alone and changes no game state.
void SpectreGunshipUpdate::setSpecialPowerOverridableDestination(const Coord3D* location)
{
    Object& gunship = *getObject();
    if (location == nullptr || gunship.isDisabled())
        return;
    m_reticle = *location;
    if (isLocalPlayer(gunship.getControllingPlayer()))
        playLogicSoundAttached(gunship.getTemplate()->getAudio(TTAUDIO_voiceAttack), gunship);
}

// m_gattlingID is left as it is, since the destroyed gattling can still be found for a while;
// depart relies on that.
void SpectreGunshipUpdate::clearDecalsAndGattling()
{
    m_attackAreaDecal.clear();
    m_reticleDecal.clear();
    if (Object* gattling = findObject(m_gattlingID); gattling != nullptr && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(gattling);
}

// Gives a fresh move order each time it runs, aimed a little ahead of the gunship, so that chasing
// the goal bends the flight into a circle.
void SpectreGunshipUpdate::steerOrbit()
{
    Object& gunship = *getObject();
    const Coord3D& position = *gunship.getPosition();
    Coord2D radial{position.x - m_target.x, position.y - m_target.y};
    const float length = GameMath::sqrt(radial.x * radial.x + radial.y * radial.y);
    // Exactly over the target there is no direction to normalise; radial stays zero and the goal
    // becomes the target itself, which avoids a division by zero.
    if (length > 0.0f) {
        radial.x /= length;
        radial.y /= length;
    }
    // A point on the circle ahead of the gunship, counter-clockwise.
    const float slope = std::clamp(getData().orbitInsertionSlope, 0.5f, 0.8f);
    // The goal mixes the outward direction with the one a quarter turn to its left. With radius
    // 100, slope 0.7 and the gunship due east of the target, the goal is 70 east and 30 north of
    // it. A larger slope pushes outwards more and ahead less.
    const float radius = getData().gunshipOrbitRadius;
    m_orbitGoal.x = m_target.x + radius * (slope * radial.x - (1.0f - slope) * radial.y);
    m_orbitGoal.y = m_target.y + radius * (slope * radial.y + (1.0f - slope) * radial.x);
    if (AICommandInterface* orders = ordersOf(gunship))
        orders->commandMoveToPosition(m_orbitGoal, CMD_FROM_AI);
}

// Keeps the whole reticle circle, not just its centre, inside the attack area. With radii 200 and
// 50 the centre may be 150 away: a reticle 300 east of the target at the same height is scaled by
// 150 / 300 and ends 150 east. The distance counts height, but only x and y are moved.
void SpectreGunshipUpdate::pullReticleIntoAttackArea()
{
    const float within = getData().attackAreaRadius - getData().targetingReticleRadius;
    const float distance = distance3D(m_target, m_reticle);
    if (distance <= within)
        return;
    m_reticle.x = m_target.x - (m_target.x - m_reticle.x) * within / distance;
    m_reticle.y = m_target.y - (m_target.y - m_reticle.y) * within / distance;
}

// Runs once per approach, when the gunship comes within the orbit radius. It sets the end of the
// orbit, frees the gattling to fire and drops to slow flight.
void SpectreGunshipUpdate::startOrbit(Object* gattling)
{
    m_status = GUNSHIP_STATUS_ORBITING;
    m_orbitEndFrame = LogicHelpers::framesAfter(currentFrame(), getData().orbitTime);
    if (gattling != nullptr)
        gattling->clearDisabled(DISABLED_PARALYZED);
    setFlightMode(false);
}

// Ends the attack and sends the gunship straight on along its present heading. The status has to
// change here, since update picks the departure branch by it.
void SpectreGunshipUpdate::depart()
{
    clearDecalsAndGattling();
    m_status = GUNSHIP_STATUS_DEPARTING;
    Object& gunship = *getObject();
    if (AICommandInterface* orders = ordersOf(gunship)) {
        Coord3D heading;
        gunship.unitDirectionVector3D(heading);
        const Coord3D& position = *gunship.getPosition();
        // The heading is a unit vector. Its x and y are stretched by the departure distance but z
        // is not, so the goal stays within one unit of the present height.
        orders->commandMoveToPosition({position.x + DEPARTURE_DISTANCE * heading.x,
                                       position.y + DEPARTURE_DISTANCE * heading.y, position.z + heading.z},
                                      CMD_FROM_AI);
    }
    // The gattling is only gone once the destroy list has run.
    if (Object* gattling = findObject(m_gattlingID))
        gattling->setDisabled(DISABLED_PARALYZED);
    setFlightMode(true);
}

// Returns the enemy nearest to the centre that the gunship may attack, that is not hidden by
// stealth and that the gunship's player sees free of fog. Null means that no candidate passed.
Object* SpectreGunshipUpdate::findVictim(const Coord3D& centre, float radius) const
{
    const Object& gunship = *getObject();
    const Player* player = gunship.getControllingPlayer();
    if (ThePartitionManager == nullptr || player == nullptr)
        return nullptr; // nothing is clear of fog for nobody
    PartitionFilterLiveMapEnemies enemies(gunship);
    PartitionFilterStealthedAndUndetected hidden(gunship, false);
    PartitionFilterPossibleToAttack attackable(ATTACK_NEW_TARGET, gunship, CMD_FROM_AI);
    PartitionFilterFreeOfFog unfogged(player->getPlayerIndex());
    // The list ends with a null entry. The filters are declared before the iterator and so outlive
    // it.
    PartitionFilter* const filters[] = {&enemies, &hidden, &attackable, &unfogged, nullptr};
    const std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        centre, radius, FROM_BOUNDINGSPHERE_2D, filters, ITER_SORTED_NEAR_TO_FAR));
    if (found == nullptr)
        return nullptr;
    // Candidates too close beneath the gunship are skipped. This distance is measured from the
    // gunship, not from the search centre, so the nearest object to the reticle can lose to one
    // farther out.
    const float underAircraft = UNDER_AIRCRAFT_SHARE * getData().gunshipOrbitRadius;
    for (Object* candidate = found->first(); candidate != nullptr; candidate = found->next())
        if (distance2D(*candidate->getPosition(), *gunship.getPosition()) > underAircraft)
            return candidate;
    return nullptr;
}

// Scatters the shot in a square around the aim point, not around the victim. The offset is cut to
// a whole number: 20.9 allows -20 to 20 on each axis.
void SpectreGunshipUpdate::fireHowitzer()
{
    Object& gunship = *getObject();
    const int32_t offset = static_cast<int32_t>(getData().randomOffsetForHowitzer);
    Coord3D shot = m_aimPoint;
    // Logic random numbers have to be drawn in the same order on all machines. The two separate
    // statements fix x before y, and both are drawn even when no weapon store exists.
    shot.x += static_cast<float>(getLogicRandomInt(-offset, offset, __FILE__, __LINE__));
    shot.y += static_cast<float>(getLogicRandomInt(-offset, offset, __FILE__, __LINE__));
    if (TheWeaponStore != nullptr)
        TheWeaponStore->createAndFireTemporaryWeapon(getData().howitzerWeapon, &gunship, shot);
    playLogicSoundAttached(gunship.getTemplate()->findPerUnitSound(AsciiString("HowitzerFire")), gunship);
}

// Runs on firing frames of the orbit. It sets the aim goal, orders the gattling and perhaps fires
// the howitzer; strafe then moves the aim point.
void SpectreGunshipUpdate::targetAndFire(Object* gattling)
{
    const SpectreGunshipUpdateModuleData& data = getData();
    m_aimGoal = m_reticle;
    Object* victim = findVictim(m_reticle, data.targetingReticleRadius);
    const Player* player = getObject()->getControllingPlayer();
    // A computer player does not depend on its reticle: with nothing in it, the whole attack area
    // is searched and the aim goal jumps to the victim. For a human player the aim goal stays on
    // the reticle.
    if (victim == nullptr && player != nullptr && player->isComputerPlayer()) {
        victim = findVictim(m_target, data.attackAreaRadius);
        if (victim != nullptr)
            m_aimGoal = *victim->getPosition();
    }
    // With no victim the gattling is sent against the aim point, so it keeps firing. That matters
    // because strafe moves the aim point only while the gattling fires.
    if (AICommandInterface* orders = gattling != nullptr ? ordersOf(*gattling) : nullptr) {
        if (victim != nullptr)
            orders->commandAttackObject(victim, GATTLING_MAX_SHOTS, CMD_FROM_AI);
        else
            orders->issuePositionCommand(m_aimPoint, GATTLING_MAX_SHOTS, CMD_FROM_AI);
    }
    // The howitzer waits until the aim point has rested on its goal. With a lag of 10 it needs a
    // count of at least 11; a step towards a distant goal resets the count to 0.
    if (m_aimRestCount > data.howitzerFollowLag && data.howitzerWeapon != nullptr)
        fireHowitzer();
}

// The caller must have checked that gattlingStrafeFX is set, as its name is read here without a
// test.
void SpectreGunshipUpdate::showStrafeEffect() const
{
    const Object& gunship = *getObject();
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // The logic's own shroudedness from the cell states: clear or partially clear.
    if (local == nullptr || TheLogicToClient == nullptr ||
        gunship.getShroudedStatus(local->getPlayerIndex()) > SHROUDEDNESS_PARTIAL)
        return;
    // A visual only: the client's generator, never the logic's.
    Coord3D at = m_aimPoint;
    at.x += getClientRandomReal(-STRAFE_FX_JITTER, STRAFE_FX_JITTER, __FILE__, __LINE__);
    at.y += getClientRandomReal(-STRAFE_FX_JITTER, STRAFE_FX_JITTER, __FILE__, __LINE__);
    at.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(at.x, at.y) : m_aimPoint.z;
    // The closure takes copies of the id, group, name and point instead of this, so it does not
    // depend on the gunship still existing when the client runs it.
    TheLogicToClient->push([id = gunship.getID(), group = static_cast<uint32_t>(getModuleTagNameKey()) << 2,
                            name = getData().gattlingStrafeFX->getName(), at] {
        if (TheDamageParticleClient != nullptr)
            TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
    });
}

// Moves the aim point by at most one StrafingIncrement per frame. Without a strafe effect or a
// firing gattling, both the aim point and the rest count stand still, which also holds back the
// howitzer.
void SpectreGunshipUpdate::strafe(const Object* gattling)
{
    if (getData().gattlingStrafeFX == nullptr || gattling == nullptr ||
        !gattling->testStatus(OBJECT_STATUS_IS_FIRING_WEAPON))
        return;
    const float step = getData().strafingIncrement;
    const float distance = distance3D(m_aimPoint, m_aimGoal);
    // Less than one step away the point snaps to the goal, so it cannot overshoot and swing back
    // and forth. These are the frames that count as rest.
    if (distance < step) {
        m_aimPoint = m_aimGoal;
        ++m_aimRestCount;
    } else {
        m_aimRestCount = 0;
        // The distance was measured before any axis changed, so x, y and z shrink by the same
        // share: a step of 20 at distance 100 covers a fifth of the way.
        m_aimPoint.x += (m_aimGoal.x - m_aimPoint.x) * step / distance;
        m_aimPoint.y += (m_aimGoal.y - m_aimPoint.y) * step / distance;
        m_aimPoint.z += (m_aimGoal.z - m_aimPoint.z) * step / distance;
    }
    showStrafeEffect();
}

// Runs every frame while the gunship lives. Steering and the reticle limit come before the decals
// and the guns, so both use this frame's corrected reticle.
UpdateSleepTime SpectreGunshipUpdate::update()
{
    Object& gunship = *getObject();
    if (gunship.isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    const uint32_t now = currentFrame();
    m_attackAreaDecal.update(now);
    m_reticleDecal.update(now);
    Object* gattling = findObject(m_gattlingID);

    if (isInTheAir()) {
        steerOrbit();
        pullReticleIntoAttackArea();
        m_attackAreaDecal.setPosition(m_target);
        m_reticleDecal.setPosition(m_reticle);
        // Tested before the orbit branch, so a gunship that arrives on this frame can already fire
        // on it.
        if (m_status == GUNSHIP_STATUS_INSERTING &&
            distance2D(m_target, *gunship.getPosition()) < getData().gunshipOrbitRadius)
            startOrbit(gattling);
        if (m_status == GUNSHIP_STATUS_ORBITING) {
            if (now >= m_orbitEndFrame) {
                depart();
            } else {
                // Uses the global frame number, not the time since the orbit began: a rate of 10
                // fires on frames 100, 110 and 120. A rate of 0 counts as 1 and fires every frame,
                // which also avoids a modulo by zero.
                if (now % std::max<uint32_t>(1, getData().howitzerFiringRate) == 0)
                    targetAndFire(gattling);
                // Comes after targetAndFire so that the aim point starts towards a new goal on the
                // same frame.
                strafe(gattling);
            }
        }
    } else if (m_status == GUNSHIP_STATUS_DEPARTING) {
        Region3D extent{};
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->getExtent(extent);
        const Coord3D& position = *gunship.getPosition();
        // A gunship exactly on the border counts as outside. Without terrain logic the extent is
        // empty, so a departing gunship is removed at once.
        const bool inside = position.x > extent.lo.x && position.x < extent.hi.x && position.y > extent.lo.y &&
                            position.y < extent.hi.y;
        if (!inside) {
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&gunship);
            // destroyObject only queues the gunship, so this module can still be used here. IDLE
            // keeps a further update from taking the departure branch again.
            m_status = GUNSHIP_STATUS_IDLE;
            clearDecalsAndGattling();
        }
    }
    return UPDATE_SLEEP_NONE;
}

// The order of the calls is the save format, and new fields need a new version. The afterburner
// handle is not part of it.
void SpectreGunshipUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferCoord3D(m_target);
    xfer.xferCoord3D(m_reticle);
    xfer.xferCoord3D(m_orbitGoal);
    xfer.xferInt(m_status);
    // An unknown status would match no branch of update and leave the gunship stuck, so the save
    // is rejected.
    if (m_status < GUNSHIP_STATUS_INSERTING || m_status > GUNSHIP_STATUS_IDLE)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferUnsignedInt(m_orbitEndFrame);
    if (version < 2) {
        // The old decal records: read and dropped.
        std::array<uint8_t, OLD_DECAL_RECORD_BYTES> record{};
        // Both reads are needed, one per decal, to bring the stream to the end of the old data.
        // The aim fields and the gattling id are absent from version 1 and keep the values the
        // module already has.
        xfer.xferUser(record.data(), OLD_DECAL_RECORD_BYTES);
        xfer.xferUser(record.data(), OLD_DECAL_RECORD_BYTES);
    } else {
        xfer.xferCoord3D(m_aimPoint);
        xfer.xferCoord3D(m_aimGoal);
        xfer.xferUnsignedInt(m_aimRestCount);
        xfer.xferObjectID(m_gattlingID);
    }
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_attackAreaDecal.xfer(xfer);
        m_reticleDecal.xfer(xfer);
    }
}
