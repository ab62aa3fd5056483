/*
 * Holds independent update modules built around weapons: one fires a weapon of its own at its
 * object's position, one turns a finished burst of shots into an object creation list, one grants
 * temporary bonuses to nearby allies, and one finds and shoots enemy targets. Each constructor
 * asks for a wake on the next frame. After that they poll frame by frame, except that the bonus
 * module sleeps for its configured delay and the point defence sleeps for good once its object is
 * dead. The parsers turn times from milliseconds into frames, so the updates count frames only.
 */
#include "GameEngine/GameLogic/Object/Update/WeaponLinkedUpdates.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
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
#include <cmath>
#include <memory>
#include <vector>

namespace {
using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
} // namespace

// --- FireWeaponUpdate ---

void FireWeaponUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = FireWeaponUpdateModuleData;
    static const FieldParse table[] = {
        {"Weapon", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, weapon)},
        {"InitialDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, initialDelay)},
        {"ExclusiveWeaponDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, exclusiveWeaponDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The delay counts from the frame of creation: created at frame 100 with a delay of 30, the module
// can fire from frame 130. The weapon belongs to this module, not to the object's weapon set, and
// is made only when the data names a template and the store exists.
FireWeaponUpdate::FireWeaponUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_initialDelayEndFrame(currentFrame() + getData().initialDelay)
{
    if (getData().weapon != nullptr && TheWeaponStore != nullptr) {
        m_weapon = TheWeaponStore->createWeapon(getData().weapon, 0);
        m_weapon->loadAmmoNow(getObject());
    }
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

FireWeaponUpdate::~FireWeaponUpdate()
{
    // The module is the sole owner of the weapon; deleting a null pointer does nothing.
    delete m_weapon;
}

UpdateSleepTime FireWeaponUpdate::update()
{
    Object* object = getObject();
    const uint32_t now = currentFrame();
    // Each of these conditions is polled again on the next frame, so the weapon fires on the first
    // frame on which none of them holds it back.
    if (now < m_initialDelayEndFrame || m_weapon == nullptr || m_weapon->getStatus() != READY_TO_FIRE ||
        object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    // Holds fire until the object's own weapons have been silent long enough. The latest shot over
    // the slots counts: a last shot at frame 500 with a delay of 60 allows fire from 560. A delay
    // of 0 turns the rule off.
    if (const uint32_t exclusive = getData().exclusiveWeaponDelay; exclusive != 0) {
        uint32_t latest = 0;
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
            if (const Weapon* own = object->getWeaponSet()->weaponInSlot(slot))
                latest = std::max(latest, own->getLastShotFrame());
        // Added in 64 bits, so a large delay cannot wrap round to an early frame.
        if (uint64_t{now} < uint64_t{latest} + exclusive)
            return UPDATE_SLEEP_NONE;
    }
    m_weapon->fireWeaponAtPosition(object, *object->getPosition(), nullptr);
    return UPDATE_SLEEP_NONE;
}

void FireWeaponUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    // No flag in the save tells whether a weapon follows. Loading therefore depends on the module
    // having been built with a weapon exactly when the saved one was.
    if (m_weapon != nullptr) {
        // Remembered before the transfer, because loading may change the weapon's template.
        const WeaponTemplate* own = m_weapon->getTemplate();
        xfer.xferSnapshot(m_weapon);
        // The block must name the data's own weapon.
        if (xfer.mode() == XFER_MODE_LOAD && m_weapon->getTemplate() != own)
            throw SAVE_CODE_INVALID_DATA;
    }
    // Version 1 has no delay frame. Loading it sets 0, which no frame number lies below, so the
    // initial delay counts as over.
    if (version >= 2)
        xfer.xferUnsignedInt(m_initialDelayEndFrame);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_initialDelayEndFrame = 0;
}

// --- FireOCLAfterWeaponCooldownUpdate ---

void FireOCLAfterWeaponCooldownUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = FireOCLAfterWeaponCooldownUpdateModuleData;
    // The offset makes the shared upgrade fields land in the embedded upgradeMuxData; the module's
    // own table is measured from the start of the data and uses 0.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
    static const FieldParse table[] = {
        {"WeaponSlot", &INI::parseNameIndex, WeaponSlotNames, MODULE_DATA_OFFSET(D, weaponSlot)},
        {"OCL", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, ocl)},
        {"MinShotsToCreateOCL", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, minShotsToCreateOCL)},
        {"OCLLifetimePerSecond", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, oclLifetimePerSecond)},
        {"OCLLifetimeMaxCap", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, oclLifetimeMaxCap)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

FireOCLAfterWeaponCooldownUpdate::FireOCLAfterWeaponCooldownUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Gives the created objects a lifetime in frames that grows with the burst. oclLifetimePerSecond
// is in milliseconds per second of fire: a burst of 90 frames is 3 seconds, and at 500 this gives
// 1.5 seconds, or 45 frames. The fraction is cut off before the cap is applied.
uint32_t FireOCLAfterWeaponCooldownUpdate::lifetimeForBurst(uint32_t frames) const
{
    const float seconds = static_cast<float>(frames) * 0.033333335f;
    const float lifetime = seconds * (static_cast<float>(getData().oclLifetimePerSecond) * 0.001f) * 30.0f;
    return std::min(static_cast<uint32_t>(lifetime), getData().oclLifetimeMaxCap);
}

// The lifetime must be taken before the start frame is cleared. It runs up to the current frame,
// so the wait after the last shot counts too. The counters are reset even without a list, which
// ends the burst in either case.
void FireOCLAfterWeaponCooldownUpdate::createOCL()
{
    if (const ObjectCreationList* ocl = getData().ocl)
        ocl->createAtObject(getObject(), getObject(), lifetimeForBurst(currentFrame() - m_burstStartFrame));
    m_consecutiveShots = 0;
    m_burstStartFrame = 0;
}

UpdateSleepTime FireOCLAfterWeaponCooldownUpdate::update()
{
    Object* object = getObject();
    const Data& data = getData();
    const uint32_t now = currentFrame();
    // Upgrades of the object and of its controlling player count alike for the trigger conditions.
    UpgradeMaskType upgrades = object->getObjectCompletedUpgradeMask();
    if (const Player* player = object->getControllingPlayer())
        upgrades |= player->getCompletedUpgradeMask();
    int32_t slot = -1;
    Weapon* weapon = object->getCurrentWeapon(&slot);
    const bool valid = weapon != nullptr && slot == data.weaponSlot && meetsTriggerConditions(upgrades);
    if (valid) {
        // A shot is noticed one frame after it was fired. The equality holds for a single frame
        // per shot, so no shot is counted twice. The first shot of a burst sets the start frame to
        // now, the frame after that shot.
        if (weapon->getLastShotFrame() == now - 1) {
            if (m_consecutiveShots++ == 0)
                m_burstStartFrame = now;
        } else if (weapon->getPossibleNextShotFrame() < now && m_consecutiveShots >= data.minShotsToCreateOCL) {
            // Reached when the weapon could have fired again and did not, so the burst is over,
            // and it had enough shots.
            createOCL();
        }
    } else if (object->getWeaponSet()->weaponInSlot(data.weaponSlot) != nullptr &&
               m_consecutiveShots >= data.minShotsToCreateOCL) {
        // The burst was cut off because the object switched weapons or the trigger conditions no
        // longer hold, yet the slot still has its weapon. Shots already made are still paid out.
        createOCL();
    }
    // Shots from before a change never add to those after it. This must follow the branches above,
    // which still need the old counters.
    if (valid != m_valid) {
        m_valid = valid;
        m_consecutiveShots = 0;
        m_burstStartFrame = 0;
    }
    return UPDATE_SLEEP_NONE;
}

void FireOCLAfterWeaponCooldownUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xferUpgradeMux(xfer);
    xfer.xferBool(m_valid);
    xfer.xferUnsignedInt(m_consecutiveShots);
    xfer.xferUnsignedInt(m_burstStartFrame);
}

// --- WeaponBonusUpdate ---

void WeaponBonusUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = WeaponBonusUpdateModuleData;
    static const FieldParse table[] = {
        {"RequiredAffectKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, requiredAffectKindOf)},
        {"ForbiddenAffectKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, forbiddenAffectKindOf)},
        {"BonusDuration", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, bonusDuration)},
        {"BonusDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, bonusDelay)},
        {"BonusRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, bonusRange)},
        {"BonusConditionType", &INI::parseNameIndex, WeaponBonusConditionNames,
         MODULE_DATA_OFFSET(D, bonusConditionType)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

WeaponBonusUpdate::WeaponBonusUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime WeaponBonusUpdate::update()
{
    const Data& data = getData();
    Object* object = getObject();
    // A module without a condition has nothing to grant.
    if (data.bonusConditionType >= 0 && ThePartitionManager != nullptr) {
        // The filters admit living allies on the same map status; the list ends with a null
        // pointer.
        PartitionFilterRelationship allies(*object, PartitionFilterRelationship::ALLOW_ALLIES);
        PartitionFilterAlive alive;
        PartitionFilterSameMapStatus sameMap(*object);
        PartitionFilter* const filters[] = {&allies, &alive, &sameMap, nullptr};
        std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearObject(
            *object, data.bonusRange, FROM_CENTER_2D, filters, ITER_FASTEST));
        const auto grant = [&](Object& receiver) {
            if (receiver.matchesKindOfMasks(data.requiredAffectKindOf, data.forbiddenAffectKindOf))
                receiver.doTempWeaponBonus(data.bonusConditionType, data.bonusDuration);
        };
        if (found != nullptr)
            for (Object* other = found->first(); other != nullptr; other = found->next()) {
                grant(*other);
                // Contained objects are reached through their container. They are tested for kind
                // only, since the filters saw just the container. The list is copied first, so a
                // change to it during a grant cannot upset the loop.
                if (const ContainModuleInterface* contain = other->getContain())
                    if (const std::list<Object*>* riders = contain->getContainedItemsList())
                        for (Object* rider : std::vector<Object*>(riders->begin(), riders->end()))
                            grant(*rider);
            }
    }
    // The next round of grants comes after this delay; 0 counts as one frame.
    return static_cast<UpdateSleepTime>(data.bonusDelay);
}

// --- PointDefenseLaserUpdate ---

void PointDefenseLaserUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = PointDefenseLaserUpdateModuleData;
    static const FieldParse table[] = {
        {"WeaponTemplate", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, weaponTemplate)},
        {"PrimaryTargetTypes", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, primaryTargetTypes)},
        {"SecondaryTargetTypes", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, secondaryTargetTypes)},
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"ScanRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scanRange)},
        {"PredictTargetVelocityFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, predictTargetVelocityFactor)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

PointDefenseLaserUpdate::PointDefenseLaserUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Picks a target in this order: nearest primary in range, nearest secondary in range, nearest
// primary out of range, nearest secondary out of range. With a range of 100, a secondary at 80
// beats a primary at 150. The old target is cleared first, so a failed scan leaves none.
bool PointDefenseLaserUpdate::scan()
{
    const Data& data = getData();
    Object* object = getObject();
    m_targetID = INVALID_ID;
    m_inRange = false;
    if (ThePartitionManager == nullptr)
        return false;
    // Uses an empty bonus, so bonuses of the object do not lengthen the range. Without a template
    // the range is 0.
    const float range = data.weaponTemplate != nullptr ? data.weaponTemplate->getAttackRange(WeaponBonus()) : 0.0f;
    const bool antiGround =
        data.weaponTemplate != nullptr && (data.weaponTemplate->getAntiMask() & WEAPON_ANTI_GROUND) != 0;
    PartitionFilter* const noFilters[] = {nullptr};
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearObject(
        *object, data.scanRange, FROM_CENTER_2D, noFilters, ITER_FASTEST));
    // Per class (primary, secondary): the nearest in range and the nearest out of range.
    Object* inRange[2] = {nullptr, nullptr};
    Object* outOfRange[2] = {nullptr, nullptr};
    float inDistance[2] = {0.0f, 0.0f};
    float outDistance[2] = {0.0f, 0.0f};
    if (found != nullptr)
        for (Object* other = found->first(); other != nullptr; other = found->next()) {
            const int kind = other->hasAnyKindOf(data.primaryTargetTypes)     ? 0
                             : other->hasAnyKindOf(data.secondaryTargetTypes) ? 1
                                                                              : -1;
            // Primary wins for an object that matches both classes. Targets must be airborne
            // unless the weapon can hit ground, and must be enemies.
            if (kind < 0 || !(other->testStatus(OBJECT_STATUS_AIRBORNE_TARGET) || antiGround) ||
                object->getRelationshipTo(other) != ENEMIES)
                continue;
            // A stealthed object is passed over unless it has been detected or is disguised.
            if (other->testStatus(OBJECT_STATUS_STEALTHED) && !other->testStatus(OBJECT_STATUS_DETECTED) &&
                !other->testStatus(OBJECT_STATUS_DISGUISED))
                continue;
            const float distance = LogicHelpers::distance2D(*object->getPosition(), *other->getPosition());
            if (distance <= range) {
                if (inRange[kind] == nullptr || distance < inDistance[kind]) {
                    inRange[kind] = other;
                    inDistance[kind] = distance;
                }
            } else if (inRange[kind] == nullptr && (outOfRange[kind] == nullptr || distance < outDistance[kind])) {
                // An entry made here may be left behind when a nearer object of its class turns up
                // in range. That does no harm, as these entries are read only when neither class
                // has one in range.
                outOfRange[kind] = other;
                outDistance[kind] = distance;
            }
        }
    const Object* chosen = inRange[0] != nullptr ? inRange[0] : inRange[1];
    m_inRange = chosen != nullptr;
    if (chosen == nullptr)
        chosen = outOfRange[0] != nullptr ? outOfRange[0] : outOfRange[1];
    m_targetID = chosen != nullptr ? chosen->getID() : INVALID_ID;
    return chosen != nullptr;
}

// Waits a random number of updates before looking again, so modules that lose a target together
// need not rescan together. A draw of 0 scans at once; a draw of 2 counts down over two updates
// and scans on the third.
void PointDefenseLaserUpdate::dropTarget()
{
    m_scanCountdown = getLogicRandomInt(0, MAX_RESCAN_DELAY, __FILE__, __LINE__);
    m_targetID = INVALID_ID;
    if (m_scanCountdown == 0) {
        scan();
        m_scanCountdown = static_cast<int32_t>(getData().scanRate);
    }
}

UpdateSleepTime PointDefenseLaserUpdate::update()
{
    Object* object = getObject();
    const Data& data = getData();
    if (object->isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    if (m_scanCountdown <= 0) {
        // Set before the scan, so a scan that finds nothing also waits the full interval before
        // the next one.
        m_scanCountdown = static_cast<int32_t>(data.scanRate);
        if (!scan())
            return UPDATE_SLEEP_NONE;
    } else {
        --m_scanCountdown;
    }

    // The target is held by id and looked up on each update, so one that has been removed in the
    // meantime is simply not found.
    Object* target = findObject(m_targetID);
    if (target == nullptr)
        return UPDATE_SLEEP_NONE;
    const float range = data.weaponTemplate != nullptr ? data.weaponTemplate->getAttackRange(WeaponBonus()) : 0.0f;
    if (range > LogicHelpers::distance2D(*object->getPosition(), *target->getPosition())) {
        // A target chosen while out of range becomes fair game once it has come closer. Until then
        // it is kept, and only one that was in range and left it is dropped.
        m_inRange = true;
    } else if (m_inRange) {
        // The target left the range.
        dropTarget();
        return UPDATE_SLEEP_NONE;
    } else {
        m_inRange = false;
    }
    // Counts only on updates that reach this line, so the pause stands still while there is no
    // target. A pause of 5 lets five updates pass and fires on the sixth.
    if (m_shotCountdown > 0) {
        --m_shotCountdown;
        return UPDATE_SLEEP_NONE;
    }
    if (data.weaponTemplate != nullptr && m_inRange && !target->isEffectivelyDead() && TheWeaponStore != nullptr) {
        // The weapon lives for this one shot and is freed at the end of the block, so the pause
        // between shots must be kept in m_shotCountdown.
        std::unique_ptr<Weapon> shot(TheWeaponStore->createWeapon(data.weaponTemplate, 0));
        shot->loadAmmoNow(object);
        shot->fireWeapon(object, target, nullptr);
        m_shotCountdown = static_cast<int32_t>(data.weaponTemplate->getDelayBetweenShots(WeaponBonus()));
        if (!target->isEffectivelyDead())
            return UPDATE_SLEEP_NONE;
    }
    // Covers a target killed by this shot and one that was already dead when the update began.
    if (target->isEffectivelyDead())
        dropTarget();
    return UPDATE_SLEEP_NONE;
}

// Both countdowns are saved, so scanning and firing go on in step after a load. The target needs
// no pointer restored, as its id is enough.
void PointDefenseLaserUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_targetID);
    xfer.xferBool(m_inRange);
    xfer.xferInt(m_scanCountdown);
    xfer.xferInt(m_shotCountdown);
}
