/*
 * Drives a slave unit that follows a master object: it repairs the master, shadows its attack
 * target, scouts ahead along its path or idles at a guard point around it. attachToMaster stores
 * the master's id and a random offset, and update() then picks one behaviour per pass, in the
 * order urgent repair, attack, scout, minor repair, guard. Repair is a small state machine in
 * which repairStep watches the distance and the countdown while enterRepairState makes the
 * transitions. The single m_countdown serves both as the idle think timer and as the length of
 * each repair state, so a state change has to set it. The attack, scout and guard moves call
 * abortRepair before they issue their own move.
 */
#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

// The slave is at its master within this (squared bounding-circle distance).
constexpr float AT_MASTER_SQUARED = 144.0f;
// An idle slave farther than this from its guard point goes back to it.
constexpr float GUARD_SLACK = 15.0f;

// Without terrain logic the ground counts as height 0, so callers need no null check.
float groundHeightAt(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// Looks the object up afresh by id, so no pointer is kept across frames. The result may still be a
// dying object, which is why update() also tests isEffectivelyDead.
Object* findLiveObject(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Gives null both for an object without an AI and for one whose AI is not an AIUpdate; callers
// must test for it.
AIUpdate* aiOf(const Object& object)
{
    return dynamic_cast<AIUpdate*>(object.getAI());
}

// The object the AI attacks now, or null.
Object* attackTargetOf(const Object& object)
{
    const AIUpdate* ai = aiOf(object);
    // All three conditions matter: the goal id is read from the state machine, and it counts as a
    // target only while the AI is attacking.
    if (ai == nullptr || !ai->isAttacking() || ai->getStateMachine() == nullptr)
        return nullptr;
    return findLiveObject(ai->getStateMachine()->getGoalObjectID());
}

// Returns a squared distance, so callers compare it with a squared range. Without a partition
// manager it is computed directly from the object's bounding circle, with the position taken as a
// point of radius 0.
float boundingDistanceSquared(const Object& object, const Coord3D& position)
{
    if (ThePartitionManager != nullptr)
        return ThePartitionManager->distanceObjectToPosition(object, position, FROM_BOUNDINGSPHERE_2D);
    return partitionDistanceSquared(*object.getPosition(), object.getGeometryInfo().getBoundingCircleRadius(), position,
                                    0.0f, FROM_BOUNDINGSPHERE_2D, nullptr);
}

// Squared 3D distance between centres. Unlike boundingDistanceSquared it counts height and ignores
// the object's size.
float centreDistanceSquared(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Lifts the unselectable status that attachToMaster sets, along with the held disable. Other
// disable types stay as they are.
void clearSlaveHold(Object& slave)
{
    slave.setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), false);
    slave.clearDisabled(DISABLED_HELD);
}

// Passes the master's damage on as a go-prone command that carries a copy of the damage record.
// Does nothing when the slave has no AIUpdate or there is no damage record.
void notifySlaveOfMasterDamage(Object& slave, const DamageInfo* damage)
{
    AIUpdate* ai = aiOf(slave);
    if (ai == nullptr || damage == nullptr)
        return;
    AICommandRecord command(AICMD_GO_PRONE, CMD_FROM_AI);
    command.damageInfo = *damage;
    ai->dispatchCommand(command);
}

// Moves `destination` sideways by `range` in a random direction and hands the same shift back in
// `offset`, replacing what was there. destination.z is left alone.
void randomSlaveWander(Coord3D& destination, Coord3D& offset, float range, bool groundHeight)
{
    // The angle is a whole number of radians, so only a few directions are possible. With angle 2
    // and range 10 the offset is about (-4.2, 9.1).
    const float angle = static_cast<float>(getLogicRandomInt(0, 6, __FILE__, __LINE__));
    offset = {std::cos(angle) * range, std::sin(angle) * range, 0.0f};
    destination.x += offset.x;
    destination.y += offset.y;
    // This z is the absolute ground height at the shifted point, not a difference to add to a
    // position.
    if (groundHeight)
        offset.z = groundHeightAt(destination.x, destination.y);
}

void SlavedUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SlavedUpdateModuleData;
    // Times are turned from milliseconds into frames while parsing, so the rest of the class
    // counts in frames. A value of 0 switches a behaviour off for AttackRange, ScoutRange,
    // GuardMaxRange, RepairRange and the wander ranges.
    static const FieldParse table[] = {
        {"GuardMaxRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, guardMaxRange)},
        {"GuardWanderRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, guardWanderRange)},
        {"AttackRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, attackRange)},
        {"AttackWanderRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, attackWanderRange)},
        {"ScoutRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, scoutRange)},
        {"ScoutWanderRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, scoutWanderRange)},
        {"DistToTargetToGrantRangeBonus", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(D, distToTargetToGrantRangeBonus)},
        {"RepairRange", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, repairRange)},
        {"RepairMinAltitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, repairMinAltitude)},
        {"RepairMaxAltitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, repairMaxAltitude)},
        {"RepairRatePerSecond", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, repairRatePerSecond)},
        {"RepairWhenBelowHealth%", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, repairWhenBelowHealthPercent)},
        {"RepairMinReadyTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, repairMinReadyFrames)},
        {"RepairMaxReadyTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, repairMaxReadyFrames)},
        {"RepairMinWeldTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, repairMinWeldFrames)},
        {"RepairMaxWeldTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, repairMaxWeldFrames)},
        {"RepairWeldingSys", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, repairWeldingSys)},
        {"RepairWeldingFXBone", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, repairWeldingFXBone)},
        {"StayOnSameLayerAsMaster", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, stayOnSameLayerAsMaster)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// A slave that can repair starts out showing PACKING, the same condition abortRepair returns to.
// The module asks to be woken without sleep, since update() does its own pacing through
// m_countdown.
SlavedUpdate::SlavedUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    if (getData().repairRatePerSecond > 0.0f)
        getObject()->setModelConditionState(ModelConditionFlags::bitOf("PACKING"));
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Binds the slave to its master and makes it unselectable until release(). A null master leaves
// everything unchanged.
void SlavedUpdate::attachToMaster(const Object* master)
{
    if (master == nullptr)
        return;
    m_masterID = master->getID();
    // Only the offset is wanted here, so the shifted position is thrown away. Ground height is
    // off, which leaves the offset's z at 0 until update() fills it in.
    Coord3D ignored{};
    randomSlaveWander(ignored, m_wanderOffset, static_cast<float>(getData().guardMaxRange), false);
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), true);
    // A slave attached to a master that is already stealthed is given stealth too, provided it has
    // a stealth module.
    if (master->testStatus(OBJECT_STATUS_STEALTHED))
        if (StealthUpdateInterface* stealth = getObject()->getStealth())
            stealth->grantStealth(true, 0);
}

// Forgets the master and makes the slave selectable again. With the id invalid, update() returns
// before any following or repairing. The repair state and countdown are not reset here.
void SlavedUpdate::release()
{
    m_masterID = INVALID_ID;
    m_wanderOffset = {};
    clearSlaveHold(*getObject());
}

void SlavedUpdate::onMasterDeath(const DamageInfo*)
{
    release();
}

void SlavedUpdate::onMasterDamaged(const DamageInfo* damage)
{
    notifySlaveOfMasterDamage(*getObject(), damage);
}

// Clears the whole group of repair poses and sets the one asked for in a single change, so the
// caller need not know which pose was showing. A requested pose such as PACKING is in both masks,
// so the result depends on the set winning over the clear.
void SlavedUpdate::showRepairCondition(int condition)
{
    ModelConditionFlags clear;
    for (const char* name : {"PACKING", "UNPACKING", "FIRING_B", "FIRING_C", "BETWEEN_FIRING_SHOTS_B",
                             "BETWEEN_FIRING_SHOTS_C", "RELOADING_B", "RELOADING_C"})
        clear.set(ModelConditionFlags::bitOf(name), true);
    ModelConditionFlags set;
    set.set(condition, true);
    getObject()->changeModelConditions(clear, set);
}

// Ends a repair in progress and gives the slave its normal movement back. It may be called when no
// repair is running: then the countdown and pose stay as they are and only the locomotor is
// restored.
void SlavedUpdate::abortRepair(AIUpdate& ai)
{
    if (m_repairState != SLAVE_REPAIR_NONE) {
        m_countdown = IDLE_THINK_FRAMES;
        m_repairState = SLAVE_REPAIR_NONE;
        m_welding = false;
        showRepairCondition(ModelConditionFlags::bitOf("PACKING"));
    }
    // Undoes the panic set and the precision flags that repositioning and the approach to the
    // master switch on. The set is chosen first so that the flags are cleared on the locomotor now
    // in use.
    ai.chooseLocomotorSet(LOCOMOTORSET_NORMAL);
    if (Locomotor* locomotor = ai.getCurrentLocomotor())
        locomotor->clearFlags(Locomotor::PRECISE_Z_POS | Locomotor::ULTRA_ACCURATE);
}

// Sends the slave towards `goal`, and returns the squared distance from slave to goal as it was
// before the move; update() uses that for the range bonus.
float SlavedUpdate::moveWithin(AIUpdate& ai, const Object& master, const Coord3D& goal, int32_t range, int32_t wander)
{
    const float distanceSquared = boundingDistanceSquared(*getObject(), goal);
    Coord3D destination = goal;
    const float reach = static_cast<float>(range);
    // The test uses the slave's distance to the goal, but the shortened destination is measured
    // from the master. With range 100, the master at (0, 0), the goal at (300, 0) and the slave
    // more than 100 from it, the slave is sent to (100, 0).
    if (distanceSquared > reach * reach) {
        const Coord3D& from = *master.getPosition();
        Coord3D toward{goal.x - from.x, goal.y - from.y, goal.z - from.z};
        const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
        // Avoids a division by zero when the goal is exactly at the master's position; the
        // destination is then that position.
        const float scale = length > 0.0f ? reach / length : 0.0f;
        destination = {from.x + toward.x * scale, from.y + toward.y * scale, from.z + toward.z * scale};
    }
    // The random shift also overwrites m_wanderOffset, so the next guard point in update() is
    // built from it.
    if (wander != 0)
        randomSlaveWander(destination, m_wanderOffset, static_cast<float>(wander));
    ai.commandMoveToPosition(destination, CMD_FROM_AI);
    return distanceSquared;
}

// Emits the effects of one weld: particles through the client queue and the spark sound through
// the logic audio queue. The position falls back to the slave's own when there is no bone source,
// template, bone name or matching bone.
void SlavedUpdate::startWeld()
{
    const Data& data = getData();
    const Object& slave = *getObject();
    Coord3D at = *slave.getPosition();
    const ThingTemplate* thing = slave.resolvedTemplate();
    Matrix3D bone;
    if (TheBoneSource != nullptr && thing != nullptr && !data.repairWeldingFXBone.isEmpty() &&
        TheBoneSource->findBone(*thing, slave.getModelConditionFlags(), data.repairWeldingFXBone, bone)) {
        const Vector3 translation = bone.Get_Translation();
        at.x += translation.X;
        at.y += translation.Y;
        at.z += translation.Z;
    }
    // The closure captures the id, name and position by value and not the slave itself, so it does
    // not need the object to exist when it runs. The client pointer is tested inside, at the time
    // of use.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->push([id = slave.getID(), group = static_cast<uint32_t>(getModuleTagNameKey()) << 2,
                                name = data.repairWeldingSys, at] {
            if (TheDamageParticleClient != nullptr)
                TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
        });
    if (TheLogicAudioQueue != nullptr && TheLogicAudioQueue->getMiscAudio() != nullptr &&
        !TheLogicAudioQueue->getMiscAudio()->repairSparks.getEventName().isEmpty()) {
        // Works on a copy, so setting the position does not alter the shared misc audio entry.
        AudioEventRTS sparks(TheLogicAudioQueue->getMiscAudio()->repairSparks);
        sparks.setPosition(&at);
        TheLogicAudioQueue->addAudioEvent(sparks);
    }
}

// Takes the state the caller wants, which is not always the state entered: intermediate steps are
// put in between. Asking for READY leads from NONE to UNPACKING, from WELDING to REPOSITIONING,
// and otherwise to READY. Asking for WELDING leads from READY to STARTING_WELD, and the same
// request after that countdown starts the weld.
void SlavedUpdate::enterRepairState(SlaveRepairState requested, AIUpdate& ai, const Object& master)
{
    // Asking again for the current state must not restart its countdown or draw new random
    // numbers.
    if (requested == m_repairState)
        return;
    const Data& data = getData();
    switch (requested) {
    case SLAVE_REPAIR_UNPACKING:
    case SLAVE_REPAIR_PACKING:
        showRepairCondition(ModelConditionFlags::bitOf(requested == SLAVE_REPAIR_UNPACKING ? "UNPACKING" : "PACKING"));
        m_countdown = PACK_FRAMES;
        return;
    case SLAVE_REPAIR_READY:
        if (m_repairState == SLAVE_REPAIR_NONE) {
            showRepairCondition(ModelConditionFlags::bitOf("UNPACKING"));
            m_repairState = SLAVE_REPAIR_UNPACKING;
            m_countdown = PACK_FRAMES;
        } else if (m_repairState == SLAVE_REPAIR_WELDING) {
            m_repairState = SLAVE_REPAIR_REPOSITIONING;
            m_countdown = WELD_STEP_FRAMES;
            showRepairCondition(ModelConditionFlags::bitOf("FIRING_C"));
            // With a repair range of 0 the slave keeps its place between welds and only changes
            // its pose. Otherwise it flies to a random spot at that distance around the master, at
            // a random altitude above the ground there.
            if (data.repairRange != 0) {
                Coord3D spot = *master.getPosition();
                const float angle = static_cast<float>(getLogicRandomInt(0, 6, __FILE__, __LINE__));
                spot.x += std::cos(angle) * static_cast<float>(data.repairRange);
                spot.y += std::sin(angle) * static_cast<float>(data.repairRange);
                spot.z = groundHeightAt(spot.x, spot.y) +
                         getLogicRandomReal(data.repairMinAltitude, data.repairMaxAltitude, __FILE__, __LINE__);
                ai.chooseLocomotorSet(LOCOMOTORSET_PANIC);
                if (Locomotor* locomotor = ai.getCurrentLocomotor())
                    locomotor->setUltraAccurate(true);
                ai.commandMoveToPosition(spot, CMD_FROM_AI);
                // The locomotor is fetched again after the move command instead of reusing the
                // earlier pointer, and may be null.
                if (Locomotor* locomotor = ai.getCurrentLocomotor())
                    locomotor->setUsePreciseZPos(true);
            }
        } else {
            m_repairState = SLAVE_REPAIR_READY;
            m_countdown = getLogicRandomInt(static_cast<int>(data.repairMinReadyFrames),
                                            static_cast<int>(data.repairMaxReadyFrames), __FILE__, __LINE__);
        }
        return;
    case SLAVE_REPAIR_WELDING:
        if (m_repairState == SLAVE_REPAIR_READY) {
            m_repairState = SLAVE_REPAIR_STARTING_WELD;
            m_countdown = WELD_STEP_FRAMES;
            showRepairCondition(ModelConditionFlags::bitOf("FIRING_B"));
            return;
        }
        m_repairState = SLAVE_REPAIR_WELDING;
        m_countdown = getLogicRandomInt(static_cast<int>(data.repairMinWeldFrames),
                                        static_cast<int>(data.repairMaxWeldFrames), __FILE__, __LINE__);
        if (!data.repairWeldingSys.isEmpty())
            startWeld();
        // Set even when no particle system is named, because this flag is what lets repairStep
        // heal.
        m_welding = true;
        return;
    default: return;
    }
}

// Runs one repair pass. Within 12 units of the master (144 squared) it advances the state machine
// and heals; farther away it stops healing and flies to a point above the master.
void SlavedUpdate::repairStep(AIUpdate& ai, Object& master)
{
    const Data& data = getData();
    const float distanceSquared =
        ThePartitionManager != nullptr
            ? ThePartitionManager->distanceBetweenObjects(*getObject(), master, FROM_BOUNDINGSPHERE_2D)
            : boundingDistanceSquared(*getObject(), *master.getPosition());
    if (distanceSquared < AT_MASTER_SQUARED) {
        switch (m_repairState) {
        // From NONE there is no wait for the countdown: unpacking starts as soon as the slave has
        // arrived.
        case SLAVE_REPAIR_NONE: enterRepairState(SLAVE_REPAIR_READY, ai, master); break;
        case SLAVE_REPAIR_UNPACKING:
        case SLAVE_REPAIR_REPOSITIONING:
        case SLAVE_REPAIR_WELDING:
            if (m_countdown == 0)
                enterRepairState(SLAVE_REPAIR_READY, ai, master);
            break;
        case SLAVE_REPAIR_READY:
        case SLAVE_REPAIR_STARTING_WELD:
            if (m_countdown == 0)
                enterRepairState(SLAVE_REPAIR_WELDING, ai, master);
            break;
        default: break;
        }
        // Healing depends on m_welding and not on the state. The flag stays set through
        // repositioning and the ready wait, until abortRepair runs or the slave is away from the
        // master.
        if (m_welding && master.getBodyModule() != nullptr) {
            DamageInfo healing;
            healing.in.damageType = DAMAGE_HEALING;
            healing.in.deathType = DEATH_NONE;
            // The rate per second is spread over 30 updates, so a rate of 15 heals 0.5 each time.
            healing.in.amount = data.repairRatePerSecond / 30.0f;
            master.getBodyModule()->attemptHealing(healing);
        }
        return;
    }
    m_welding = false;
    const float reach = 2.0f * master.getGeometryInfo().getBoundingSphereRadius();
    // Precise height control is used only close by: with a master sphere radius of 20 it is on
    // below a distance of 40 and off beyond that.
    if (Locomotor* locomotor = ai.getCurrentLocomotor())
        locomotor->setUsePreciseZPos(distanceSquared < reach * reach);
    Coord3D above = *master.getPosition();
    above.z += getLogicRandomReal(data.repairMinAltitude, data.repairMaxAltitude, __FILE__, __LINE__);
    ai.commandMoveToPosition(above, CMD_FROM_AI);
    // States already begun go on towards READY during the flight. From NONE this is normally not
    // reached, as update() has just reloaded the countdown, so unpacking waits for arrival.
    if (m_countdown == 0)
        enterRepairState(SLAVE_REPAIR_READY, ai, master);
}

// Chooses what the slave does now. The first behaviour that applies returns, so the order of the
// blocks below is their priority.
UpdateSleepTime SlavedUpdate::update()
{
    if (m_countdown > 0)
        --m_countdown;
    // With no repair under way, decisions are made only when the countdown runs out, and it is
    // reloaded at once. During a repair every call goes on, because healing and the state
    // countdowns need each frame.
    if (m_repairState == SLAVE_REPAIR_NONE) {
        if (m_countdown > 0)
            return UPDATE_SLEEP_NONE;
        m_countdown = IDLE_THINK_FRAMES;
    }
    Object& slave = *getObject();
    AIUpdate* ai = aiOf(slave);
    if (m_masterID == INVALID_ID || ai == nullptr || ai->getCurrentLocomotor() == nullptr)
        return UPDATE_SLEEP_NONE;

    Object* master = findLiveObject(m_masterID);
    // A master that is gone, dying or unmanned leaves the slave unmanned and idle. release()
    // clears the id, so this runs once per attachment.
    if (master == nullptr || master->isEffectivelyDead() || master->isDisabledByType(DISABLED_UNMANNED)) {
        release();
        slave.setDisabled(DISABLED_UNMANNED);
        ai->aiIdle(CMD_FROM_AI);
        return UPDATE_SLEEP_NONE;
    }
    // Follows a master that has changed sides: once its team no longer regards the slave's team as
    // allies, the slave defects to the master's team.
    if (master->getTeam() != nullptr && slave.getTeam() != nullptr &&
        master->getTeam()->relationWithTeam(slave.getTeam()) != ALLIES)
        slave.defect(master->getTeam(), 0);

    const Data& data = getData();
    if (data.stayOnSameLayerAsMaster)
        slave.setLayer(master->getLayer());
    // The bonus is withdrawn on each pass that gets here and granted again only in the attack
    // block, so it ends when the slave turns to something else. Between idle thinks it keeps its
    // last value.
    master->clearWeaponBonusCondition(WEAPONBONUSCONDITION_DRONE_SPOTTING);

    // Stays at 100 for a slave with no repair rate, so the minor repair further down is never
    // chosen for it.
    int32_t healthPercent = 100;
    if (data.repairRatePerSecond > 0.0f && master->getBodyModule() != nullptr) {
        const BodyModuleInterface& body = *master->getBodyModule();
        // The cast drops the fraction: 249 of 250 health gives 99, which still counts as damaged.
        healthPercent = static_cast<int32_t>(body.getHealth() / body.getMaxHealth() * 100.0f);
    }
    // Badly damaged masters come before attacking and scouting. With a threshold of 50, a master
    // at 40 percent is repaired now, while one at 80 percent waits for the check after the scout
    // block.
    if (healthPercent <= data.repairWhenBelowHealthPercent) {
        repairStep(*ai, *master);
        return UPDATE_SLEEP_NONE;
    }
    if (data.attackRange != 0) {
        if (const Object* target = attackTargetOf(*master)) {
            abortRepair(*ai);
            const float distanceSquared =
                moveWithin(*ai, *master, *target->getPosition(), data.attackRange, data.attackWanderRange);
            const float bonus = static_cast<float>(data.distToTargetToGrantRangeBonus);
            // Granted when the slave was closer to the target than the configured distance,
            // measured before this pass's move.
            if (bonus * bonus > distanceSquared)
                master->setWeaponBonusCondition(WEAPONBONUSCONDITION_DRONE_SPOTTING);
            return UPDATE_SLEEP_NONE;
        }
    }
    if (data.scoutRange != 0) {
        const AIUpdate* masterAI = aiOf(*master);
        const Path* path = masterAI != nullptr ? masterAI->getPath() : nullptr;
        if (path != nullptr && path->getLastNode() != nullptr) {
            const Coord3D goal = path->getLastNode()->getPosition();
            // A path that ends near the master is not worth scouting. With a guard range of 50, a
            // goal within 25 of the master is passed over and the later blocks get their turn.
            const float near = 0.5f * static_cast<float>(data.guardMaxRange);
            if (boundingDistanceSquared(*master, goal) > near * near) {
                abortRepair(*ai);
                moveWithin(*ai, *master, goal, data.scoutRange, data.scoutWanderRange);
                return UPDATE_SLEEP_NONE;
            }
        }
    }
    // Minor damage is treated only when there is neither a target to shadow nor a distant path end
    // to scout.
    if (healthPercent < 100) {
        repairStep(*ai, *master);
        return UPDATE_SLEEP_NONE;
    }

    // The guard point moves with the master, because the stored x and y are added to its current
    // position. The stored z is the absolute ground height there and is not used as a shift.
    Coord3D guard = *master->getPosition();
    guard.x += m_wanderOffset.x;
    guard.y += m_wanderOffset.y;
    guard.z = groundHeightAt(guard.x, guard.y);
    m_wanderOffset.z = guard.z;
    if (data.guardMaxRange == 0)
        return UPDATE_SLEEP_NONE;
    const float farFromMaster = 2.0f * static_cast<float>(data.guardMaxRange);
    // Two cases call the slave back: it is idle and more than 15 from its guard point, or it is
    // too far from the master even while busy. With a guard range of 50, too far means more than
    // 100.
    if ((ai->isIdle() && centreDistanceSquared(*slave.getPosition(), guard) > GUARD_SLACK * GUARD_SLACK) ||
        centreDistanceSquared(*slave.getPosition(), *master->getPosition()) > farFromMaster * farFromMaster) {
        abortRepair(*ai);
        if (data.guardWanderRange != 0)
            randomSlaveWander(guard, m_wanderOffset, static_cast<float>(data.guardWanderRange));
        ai->commandMoveToPosition(guard, CMD_FROM_AI);
    }
    return UPDATE_SLEEP_NONE;
}

// The order of these fields is the save layout, so it must stay the same for saving and loading.
void SlavedUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_masterID);
    xfer.xferCoord3D(m_wanderOffset);
    xfer.xferInt(m_countdown);
    // The state goes through a plain integer and is checked before the cast, so a bad value from a
    // save throws and never reaches m_repairState. The fields read before it have already been
    // replaced by then.
    int32_t state = m_repairState;
    xfer.xferInt(state);
    if (state < SLAVE_REPAIR_NONE || state > SLAVE_REPAIR_WELDING)
        throw SAVE_CODE_INVALID_DATA;
    m_repairState = static_cast<SlaveRepairState>(state);
    xfer.xferBool(m_welding);
}
