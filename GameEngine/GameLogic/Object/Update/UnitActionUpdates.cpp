/*
 * Runs four small self-directed behaviours, each as an update module that looks around its object
 * at intervals and then acts. Three of them scan through the partition manager and turn the result
 * into an order to the object's own AI, while the trap fires a weapon and kills itself. Scan
 * timing is either a saved countdown, lowered once per update, or the sleep time that update
 * returns. Settings come from the module data tables, and countdowns are checked against those
 * settings on load. The helpers at the top are shared, and they quietly give no order when a unit
 * has no command interface.
 */
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>

namespace {

using LogicHelpers::distanceSquared2D;
using LogicHelpers::findObject;

constexpr int32_t WEAPONSET_FLAG_VETERAN = 0;
// The largest int32_t, passed as the shot limit so that in practice the count never ends the
// attack.
constexpr int32_t UNLIMITED_SHOTS = 0x7FFFFFFF;

// An object without a controlling player counts as not computer-run, so after a true result the
// player pointer can be used without another null test.
bool isComputerUnit(const Object& object)
{
    const Player* player = object.getControllingPlayer();
    return player != nullptr && player->getPlayerType() != PLAYER_HUMAN;
}

// The source of the unit's last order; an AI that does not keep one counts as its own.
CommandSourceType lastCommandSource(const Object& object)
{
    const auto* ai = dynamic_cast<const AIUpdate*>(object.getAI());
    return ai != nullptr ? ai->getLastCommandSource() : CMD_FROM_AI;
}

// Busy counts as available because CleanupHazardUpdate::update parks an idle unit with a busy
// order while it has an area. Testing for idle alone would keep that unit from attacking or
// walking back.
bool isIdleOrBusy(const AIUpdateInterface& ai)
{
    return ai.isIdle() || ai.isBusy();
}

void orderMove(Object& object, const Coord3D& position)
{
    if (AICommandInterface* commands = commandInterfaceOf(object))
        commands->commandMoveToPosition(position, CMD_FROM_AI);
}

void orderWithObject(Object& object, AICommandType kind, Object* other)
{
    if (AICommandInterface* commands = commandInterfaceOf(object)) {
        AICommandRecord command(kind, CMD_FROM_AI);
        command.object = other;
        commands->dispatchCommand(command);
    }
}

// A countdown read from a save: 0 up to `most`.
void checkLoadedCountdown(const Xfer& xfer, int32_t countdown, uint32_t most)
{
    // Saving skips the check. The sign is tested before the cast, since -1 as an unsigned number
    // would be 4294967295 and the comparison would then depend on wraparound.
    if (xfer.mode() == XFER_MODE_LOAD && (countdown < 0 || static_cast<uint32_t>(countdown) > most))
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CleanupHazardUpdate

void CleanupHazardUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = CleanupHazardUpdateModuleData;
    // The table is static, so pointers to it stay valid after the call, and the row of nulls marks
    // its end. ScanRate is written in milliseconds but stored in frames, which is the unit the
    // countdown uses.
    static const FieldParse table[] = {
        {"WeaponSlot", &INI::parseNameIndex, WeaponSlotNames, MODULE_DATA_OFFSET(D, weaponSlot)},
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"ScanRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scanRange)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void CleanupHazardUpdate::onObjectCreated()
{
    Object* object = getObject();
    // The flag is set before the slot is read, so any change of weapon set it causes is already in
    // effect when the template is taken. With an empty slot the template stays null, which the
    // range test handles.
    object->setWeaponSetFlag(WEAPONSET_FLAG_VETERAN);
    if (const Weapon* weapon = object->getWeaponSet()->weaponInSlot(getData().weaponSlot))
        m_weaponTemplate = weapon->getTemplate();
}

// A radius above zero is what marks an area as active; with 0 the unit just gets the move order. A
// new call replaces the earlier area. The scan countdown is left alone, so the first search around
// the new place waits until it has run out.
void CleanupHazardUpdate::setCleanupAreaParameters(const Coord3D& position, float radius)
{
    m_areaPosition = position;
    m_areaRadius = radius;
    Object* object = getObject();
    if (object->getAI() != nullptr)
        orderMove(*object, position);
}

Object* CleanupHazardUpdate::findHazard()
{
    // Cleared first, so a search that finds nothing, or cannot run, leaves no old target behind.
    m_targetID = INVALID_ID;
    if (ThePartitionManager == nullptr)
        return nullptr;
    const Object& unit = *getObject();
    const bool area = m_areaRadius > 0.0f;
    const Coord3D centre = area ? m_areaPosition : *unit.getPosition();
    // The search is centred on the area when there is one. With a ScanRange of 100 and an area
    // radius of 50, it reaches 150 from the area's centre, wherever the unit stands.
    const float radius = area ? getData().scanRange + m_areaRadius : getData().scanRange;

    static const KindOfType hazardKind = KindOfMaskType::bitOf("CLEANUP_HAZARD");
    KindOfMaskType hazard;
    hazard.set(hazardKind);
    PartitionFilterAcceptByKindOf kindFilter(hazard, KindOfMaskType());
    PartitionFilterSameMapStatus mapFilter(unit);
    PartitionFilter* const filters[] = {&kindFilter, &mapFilter, nullptr};
    Object* found = ThePartitionManager->closestObjectToPosition(centre, radius, FROM_CENTER_2D, filters);
    if (found != nullptr)
        m_targetID = found->getID();
    return found;
}

// Called after a successful search and also on every countdown frame, so the range test and the
// attack order are repeated between searches. The range test may drop the target; what follows it
// orders the attack if the unit is free.
void CleanupHazardUpdate::attackHazard()
{
    Object* unit = getObject();
    Object* target = findObject(m_targetID);
    if (target != nullptr && m_areaRadius == 0.0f) {
        const float range = m_weaponTemplate != nullptr ? m_weaponTemplate->getAttackRange(WeaponBonus()) : 0.0f;
        const float distance = LogicHelpers::distance2D(*unit->getPosition(), *target->getPosition());
        if (m_weaponTemplate != nullptr && range > distance) {
            // The flag is set here and not cleared again, so it means the unit has once been in
            // range, not that it is in range now. Until then a distant hazard is kept and
            // approached instead of dropped.
            m_inRange = true;
        } else if (m_inRange) {
            // The draw replaces the running scan countdown. With a draw of 2, m_targetID is
            // cleared at once, two updates count down to 0, and the third searches again. The
            // local target is still set, so this call can still give one last attack order for it.
            m_scanCountdown = getLogicRandomInt(0, MAX_DROP_DELAY, __FILE__, __LINE__);
            m_targetID = INVALID_ID;
            if (m_scanCountdown == 0) {
                findHazard();
                m_scanCountdown = static_cast<int32_t>(getData().scanRate);
                // The replacement is already in m_targetID, but it has not passed the range test,
                // so no order is given for it in this call.
                target = nullptr;
            }
        }
    }
    // Without a weapon in its slot the unit has nothing to clean with by itself: only an area order
    // sends it at a hazard.
    AIUpdateInterface* ai = unit->getAI();
    if (target == nullptr || (m_weaponTemplate == nullptr && m_areaRadius == 0.0f) || ai == nullptr ||
        !isIdleOrBusy(*ai))
        return;
    // The lock comes before the attack order so that the attack starts with the cleaning weapon
    // and not with another slot.
    unit->setWeaponLock(getData().weaponSlot, LOCKED_TEMPORARILY);
    if (AICommandInterface* commands = commandInterfaceOf(*unit))
        commands->commandAttackObject(target, UNLIMITED_SHOTS, CMD_FROM_AI);
}

// An active area is looked after first, then either the countdown or a search runs. Every path
// returns UPDATE_SLEEP_NONE because the range test and the area checks are meant to run each
// frame.
UpdateSleepTime CleanupHazardUpdate::update()
{
    Object* unit = getObject();
    AIUpdateInterface* ai = unit->getAI();
    if (m_areaRadius > 0.0f && ai != nullptr) {
        // An idle unit is made busy so that it stays committed to the area between hazards.
        if (ai->isIdle()) {
            if (AICommandInterface* commands = commandInterfaceOf(*unit))
                commands->dispatchCommand(AICommandRecord(AICMD_BUSY, CMD_FROM_AI));
        } else if (lastCommandSource(*unit) != CMD_FROM_AI) {
            // The unit is doing something it was told to do from outside, so the area is given up.
            // The module's own moves and attacks are issued as CMD_FROM_AI and therefore do not
            // cancel it.
            m_areaRadius = 0.0f;
            return UPDATE_SLEEP_NONE;
        }
    }
    if (m_scanCountdown > 0) {
        --m_scanCountdown;
        attackHazard();
        return UPDATE_SLEEP_NONE;
    }
    // Set before the search, so a failed search also waits the full interval. With a ScanRate of
    // 30 frames, 30 updates count down and the 31st searches.
    m_scanCountdown = static_cast<int32_t>(getData().scanRate);
    if (findHazard() != nullptr) {
        attackHazard();
        return UPDATE_SLEEP_NONE;
    }
    ai = unit->getAI();
    if (m_areaRadius <= 0.0f || ai == nullptr || !isIdleOrBusy(*ai))
        return UPDATE_SLEEP_NONE;
    // Reached only when the search found no hazard. A unit 24 from the centre ends the area; one
    // at 25 or farther, perhaps drawn away by its last target, is sent back and the area stays
    // active for the next search.
    if (LogicHelpers::distance2D(*unit->getPosition(), m_areaPosition) < AREA_DONE_DISTANCE)
        m_areaRadius = 0.0f;
    else
        orderMove(*unit, m_areaPosition);
    return UPDATE_SLEEP_NONE;
}

void CleanupHazardUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_targetID);
    xfer.xferBool(m_inRange);
    xfer.xferInt(m_scanCountdown);
    // The limit is the larger of the two values because the countdown has two sources: the scan
    // rate and the drop delay. With a ScanRate of 2 frames, a saved countdown of 3 is still valid.
    checkLoadedCountdown(xfer, m_scanCountdown, std::max<uint32_t>(getData().scanRate, MAX_DROP_DELAY));
    xfer.xferInt(m_reservedCountdown);
    xfer.xferCoord3D(m_areaPosition);
    xfer.xferReal(m_areaRadius);
    // Written as a negated comparison so that a NaN radius is refused as well as a negative one.
    if (xfer.mode() == XFER_MODE_LOAD && (m_reservedCountdown != 0 || !(m_areaRadius >= 0.0f)))
        throw SAVE_CODE_INVALID_DATA;
}

// ---------------------------------------------------------------------------------------------
// AutoFindHealingUpdate

void AutoFindHealingUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = AutoFindHealingUpdateModuleData;
    // NeverHeal and AlwaysHeal are read as plain numbers, not percentages, so a data file gives
    // 0.95 and not 95.
    static const FieldParse table[] = {
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"ScanRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scanRange)},
        {"NeverHeal", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, neverHeal)},
        {"AlwaysHeal", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, alwaysHeal)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

UpdateSleepTime AutoFindHealingUpdate::update()
{
    Object* unit = getObject();
    // Tested on each update instead of sleeping for good, so a unit that passes to a computer
    // player starts looking without being woken.
    if (!isComputerUnit(*unit))
        return UPDATE_SLEEP_NONE;
    if (m_scanCountdown > 0) {
        --m_scanCountdown;
        return UPDATE_SLEEP_NONE;
    }
    m_scanCountdown = static_cast<int32_t>(getData().scanRate);
    const AIUpdateInterface* ai = unit->getAI();
    const BodyModuleInterface* body = unit->getBodyModule();
    // With NeverHeal at 0.95 and a maximum of 200, a unit at 191 health stays where it is and one
    // at 190 looks for a pad. The countdown has already been restarted, so a unit that is turned
    // away here waits a full interval before it is tested again.
    if (ai == nullptr || body == nullptr || body->getHealth() > getData().neverHeal * body->getMaxHealth() ||
        !ai->isIdle() || ThePartitionManager == nullptr)
        return UPDATE_SLEEP_NONE;

    static const KindOfType healPadKind = KindOfMaskType::bitOf("HEAL_PAD");
    // The list holds just its end marker, so nothing is filtered out beforehand; the loop picks
    // pads by kind alone, whoever owns them.
    PartitionFilter* const none[] = {nullptr};
    const std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearPosition(
        *unit->getPosition(), getData().scanRange, FROM_CENTER_2D, none, ITER_FASTEST));
    Object* pad = nullptr;
    float padDistance = 0.0f;
    for (Object* other = near != nullptr ? near->first() : nullptr; other != nullptr; other = near->next()) {
        if (!other->hasKindOf(healPadKind))
            continue;
        // Squared distances order the same way as real ones and save the square root: 9 against 16
        // decides like 3 against 4. The loop keeps the minimum itself, so the iteration order does
        // not matter except in a tie, where the first pad met wins.
        const float distance = distanceSquared2D(*unit->getPosition(), *other->getPosition());
        if (pad == nullptr || distance < padDistance) {
            pad = other;
            padDistance = distance;
        }
    }
    if (pad != nullptr)
        orderWithObject(*unit, AICMD_GET_HEALED, pad);
    return UPDATE_SLEEP_NONE;
}

void AutoFindHealingUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferInt(m_scanCountdown);
    checkLoadedCountdown(xfer, m_scanCountdown, getData().scanRate);
}

// ---------------------------------------------------------------------------------------------
// PilotFindVehicleUpdate

void PilotFindVehicleUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = PilotFindVehicleUpdateModuleData;
    static const FieldParse table[] = {
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"ScanRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scanRange)},
        {"MinHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, minHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

PilotFindVehicleUpdate::PilotFindVehicleUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // Makes sure update runs at least once, since that is where the module decides whether to keep
    // scanning or sleep for good.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Objects come sorted from near to far, so the first one that passes the remaining tests is the
// answer and the loop can stop there.
Object* PilotFindVehicleUpdate::findVehicle() const
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    const Object& pilot = *getObject();
    static const KindOfType vehicleKind = KindOfMaskType::bitOf("VEHICLE");
    KindOfMaskType vehicle;
    vehicle.set(vehicleKind);
    PartitionFilterAcceptByKindOf kindFilter(vehicle, KindOfMaskType());
    PartitionFilterAlive aliveFilter;
    PartitionFilterPlayer playerFilter(pilot.getControllingPlayer(), true);
    PartitionFilterSameMapStatus mapFilter(pilot);
    PartitionFilter* const filters[] = {&kindFilter, &aliveFilter, &playerFilter, &mapFilter, nullptr};
    const std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearPosition(
        *pilot.getPosition(), getData().scanRange, FROM_CENTER_2D, filters, ITER_SORTED_NEAR_TO_FAR));
    for (Object* other = near != nullptr ? near->first() : nullptr; other != nullptr; other = near->next()) {
        const BodyModuleInterface* body = other->getBodyModule();
        // A vehicle exactly at the limit passes: with MinHealth at 0.5 and a maximum of 300, 150
        // health is enough and 149 is not.
        if (body == nullptr || body->getHealth() < getData().minHealth * body->getMaxHealth())
            continue;
        // The pilot's own collide modules have the last word, so he is not sent to a vehicle that
        // would refuse him on contact. One accepting module is enough, and a pilot without any
        // collide module finds nothing.
        for (BehaviorModule* module : pilot.getModules())
            if (const CollideModuleInterface* collide = module->getCollide())
                if (collide->acceptsCollisionWith(other))
                    return other;
    }
    return nullptr;
}

UpdateSleepTime PilotFindVehicleUpdate::update()
{
    Object* pilot = getObject();
    const AIUpdateInterface* ai = pilot->getAI();
    // Nothing else in this module sets a wake frame after construction, so this return ends its
    // scanning unless something outside wakes it.
    if (!isComputerUnit(*pilot) || ai == nullptr)
        return UPDATE_SLEEP_FOREVER;
    // The scan interval is returned as the sleep time, which is why this module has no countdown
    // to lower or save.
    const auto rest = static_cast<UpdateSleepTime>(getData().scanRate);
    if (!ai->isIdle())
        return rest;
    if (Object* vehicle = findVehicle()) {
        orderWithObject(*pilot, AICMD_ENTER, vehicle);
        // Ordering an entry allows one more walk to the base, should the pilot later be idle again
        // with no vehicle in reach.
        m_movedToBase = false;
        return rest;
    }
    Coord3D base;
    // The flag is set only when a base centre was available, so a player without one is asked
    // again at the next scan. The controlling player cannot be null here because isComputerUnit
    // returned true.
    if (!m_movedToBase && pilot->getControllingPlayer()->getAIBaseCenter(&base)) {
        orderMove(*pilot, base);
        m_movedToBase = true;
    }
    return rest;
}

void PilotFindVehicleUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_movedToBase);
}

// ---------------------------------------------------------------------------------------------
// DemoTrapUpdate

void DemoTrapUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = DemoTrapUpdateModuleData;
    // The slots and DetonationWeapon are separate settings: selecting the detonation slot is just
    // the signal, and the weapon that is fired is the one named by DetonationWeapon.
    static const FieldParse table[] = {
        {"DefaultProximityMode", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, defaultProximityMode)},
        {"DetonationWeaponSlot", &INI::parseNameIndex, WeaponSlotNames, MODULE_DATA_OFFSET(D, detonationWeaponSlot)},
        {"ProximityModeWeaponSlot", &INI::parseNameIndex, WeaponSlotNames,
         MODULE_DATA_OFFSET(D, proximityModeWeaponSlot)},
        {"ManualModeWeaponSlot", &INI::parseNameIndex, WeaponSlotNames, MODULE_DATA_OFFSET(D, manualModeWeaponSlot)},
        {"TriggerDetonationRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, triggerDetonationRange)},
        {"IgnoreTargetTypes", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, ignoreTargetTypes)},
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"AutoDetonationWithFriendsInvolved", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, autoDetonationWithFriendsInvolved)},
        {"DetonationWeapon", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, detonationWeapon)},
        {"DetonateWhenKilled", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, detonateWhenKilled)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void DemoTrapUpdate::onObjectCreated()
{
    Object* trap = getObject();
    trap->setWeaponSetFlag(WEAPONSET_FLAG_VETERAN);
    const DemoTrapUpdateModuleData& data = getData();
    // The mode has no field of its own. It is the current weapon slot, so locking a slot here
    // chooses the starting mode, and update reads it back each time.
    trap->setWeaponLock(data.defaultProximityMode ? data.proximityModeWeaponSlot : data.manualModeWeaponSlot,
                        LOCKED_TEMPORARILY);
}

// A trap that is sold or under construction is still killed and marked as detonated, but no weapon
// is fired.
void DemoTrapUpdate::detonate()
{
    Object* trap = getObject();
    if (!trap->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) && !trap->testStatus(OBJECT_STATUS_SOLD) &&
        TheWeaponStore != nullptr)
        TheWeaponStore->createAndFireTemporaryWeapon(getData().detonationWeapon, trap, *trap->getPosition());
    trap->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    // Without this mark, the next update would find the trap dead and, with DetonateWhenKilled,
    // fire the weapon a second time.
    m_detonated = true;
}

bool DemoTrapUpdate::proximityTriggered() const
{
    if (ThePartitionManager == nullptr)
        return false;
    const DemoTrapUpdateModuleData& data = getData();
    const Object& trap = *getObject();
    PartitionFilter* const none[] = {nullptr};
    const std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearPosition(
        *trap.getPosition(), data.triggerDetonationRange, FROM_CENTER_2D, none, ITER_FASTEST));
    static const KindOfType dozerKind = KindOfMaskType::bitOf("DOZER");
    const float rangeSquared = data.triggerDetonationRange * data.triggerDetonationRange;
    bool enemyInRange = false;
    for (Object* other = near != nullptr ? near->first() : nullptr; other != nullptr; other = near->next()) {
        if (other->hasAnyKindOf(data.ignoreTargetTypes) || other->isEffectivelyDead())
            continue;
        // The dozer is passed over before the relationship test, so while it is disarming it
        // neither sets the trap off nor holds it back. It has to be attacking with a disarm weapon
        // at that moment; otherwise it is judged like any other object.
        if (other->hasKindOf(dozerKind) && other->testStatus(OBJECT_STATUS_IS_ATTACKING)) {
            const Weapon* weapon = other->getCurrentWeapon();
            if (weapon != nullptr && weapon->getTemplate()->getDamageType() == DAMAGE_DISARM)
                continue;
        }
        // AutoDetonationWithFriendsInvolved changes how the loop ends. When set, non-enemies are
        // passed over and the first enemy that qualifies returns true. When not set, a single
        // non-enemy returns false even after an enemy was found, so a positive result has to wait
        // until the whole list has been seen.
        if (trap.getRelationshipTo(other) != ENEMIES) {
            if (data.autoDetonationWithFriendsInvolved)
                continue;
            return false;
        }
        if (other->getHeightAboveTerrain() > 0.0f)
            continue;
        // The limit is inclusive. With a range of 50, an enemy offset by 30 and 40 has a squared
        // distance of 2500, equal to the squared range, and triggers the trap.
        if (distanceSquared2D(*trap.getPosition(), *other->getPosition()) <= rangeSquared) {
            if (data.autoDetonationWithFriendsInvolved)
                return true;
            enemyInRange = true;
        }
    }
    return enemyInRange;
}

UpdateSleepTime DemoTrapUpdate::update()
{
    Object* trap = getObject();
    // This comes before the death test, so a trap destroyed while sold or under construction does
    // not go off, whatever DetonateWhenKilled says.
    if (m_detonated || trap->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || trap->testStatus(OBJECT_STATUS_SOLD))
        return UPDATE_SLEEP_NONE;
    const DemoTrapUpdateModuleData& data = getData();
    if (trap->isEffectivelyDead()) {
        if (data.detonateWhenKilled)
            detonate();
        return UPDATE_SLEEP_NONE;
    }
    // A trap without any weapon has no mode to switch to: it stays manual.
    const bool armed = trap->hasAnyWeapon();
    const int32_t slot = trap->getWeaponSet()->getCurrentSlot();
    // Tested before the countdown, so an order to detonate takes effect on the next update and
    // does not wait for the next scan.
    if (armed && slot == data.detonationWeaponSlot) {
        detonate();
        return UPDATE_SLEEP_NONE;
    }
    if (m_scanCountdown > 0) {
        --m_scanCountdown;
        return UPDATE_SLEEP_NONE;
    }
    // The countdown is not restarted in manual mode. It has run down to 0 by now, so a switch to
    // proximity mode is followed by a scan on the next update.
    if (!armed || slot == data.manualModeWeaponSlot)
        return UPDATE_SLEEP_NONE;
    m_scanCountdown = static_cast<int32_t>(data.scanRate);
    if (proximityTriggered())
        detonate();
    return UPDATE_SLEEP_NONE;
}

void DemoTrapUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferInt(m_scanCountdown);
    checkLoadedCountdown(xfer, m_scanCountdown, getData().scanRate);
    // Saved so that a trap loaded after its explosion does not go off again.
    xfer.xferBool(m_detonated);
}
