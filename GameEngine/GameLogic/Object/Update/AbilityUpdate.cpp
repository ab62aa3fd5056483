#include "GameEngine/GameLogic/Object/Update/AbilityUpdate.h"

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Power/PowerKindModules.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LogicHelpers::currentFrame;

// The range test allows for this much slack.
constexpr float RANGE_SLACK = 2.5f;

// Announcer messages for the target's player.
constexpr int32_t ANNOUNCER_BUILDING_STOLEN = 42;
constexpr int32_t ANNOUNCER_CASH_STOLEN = 43;
constexpr int32_t ANNOUNCER_BUILDING_BEING_STOLEN = 45;

int conditionBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

void clearConditions(Object& object, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        object.clearModelConditionState(conditionBit(name));
}

bool isStructure(const Object& object)
{
    static const KindOfType bit = KindOfMaskType::bitOf("STRUCTURE");
    return object.hasKindOf(bit);
}

bool isUndetectedStealthed(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_STEALTHED) && !object.testStatus(OBJECT_STATUS_DETECTED);
}

AICommandInterface* commandsOf(const Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// Tells the player at this machine when the object is one of its own.
void announceToOwner(const Object& object, int32_t message)
{
    if (TheLogicToClient != nullptr && LogicHelpers::isLocalPlayer(object.getControllingPlayer()))
        TheLogicToClient->evaSetShouldPlay(message);
}

// The object's current animation takes that many frames.
void setAnimationFrames(const Object& object, uint32_t frames)
{
    if (TheLogicToClient == nullptr || object.getDrawable() == nullptr)
        return;
    DrawableRequest request;
    request.kind = DrawableRequest::SET_ANIMATION_FRAMES;
    request.values[0] = static_cast<int32_t>(frames);
    TheLogicToClient->drawableRequest(object.getDrawable(), request);
}

void reportInfiltration(const Object& target)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->radarReportInfiltration(target.getID());
}

} // namespace

void SpecialAbilityUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SpecialAbilityUpdateModuleData;
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"StartAbilityRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, startAbilityRange)},
        {"AbilityAbortRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, abilityAbortRange)},
        {"PreparationTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, preparationTime)},
        {"PersistentPrepTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, persistentPrepTime)},
        {"PackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, packTime)},
        {"UnpackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, unpackTime)},
        {"PreTriggerUnstealthTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, preTriggerUnstealthTime)},
        {"SkipPackingWithNoTarget", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, skipPackingWithNoTarget)},
        {"PackUnpackVariationFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, packUnpackVariationFactor)},
        {"SpecialObject", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, specialObject)},
        {"SpecialObjectAttachToBone", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, specialObjectAttachToBone)},
        {"MaxSpecialObjects", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, maxSpecialObjects)},
        {"SpecialObjectsPersistent", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, specialObjectsPersistent)},
        {"EffectDuration", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, effectDuration)},
        {"EffectValue", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, effectValue)},
        {"UniqueSpecialObjectTargets", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, uniqueSpecialObjectTargets)},
        {"SpecialObjectsPersistWhenOwnerDies", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, specialObjectsPersistWhenOwnerDies)},
        {"AlwaysValidateSpecialObjects", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, alwaysValidateSpecialObjects)},
        {"FlipOwnerAfterPacking", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, flipOwnerAfterPacking)},
        {"FlipOwnerAfterUnpacking", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, flipOwnerAfterUnpacking)},
        {"FleeRangeAfterCompletion", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, fleeRangeAfterCompletion)},
        {"DisableFXParticleSystem", &INI::parseParticleSystemTemplate, nullptr,
         MODULE_DATA_OFFSET(D, disableFXParticleSystem)},
        {"DoCaptureFX", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, doCaptureFX)},
        {"PackSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, packSound)},
        {"UnpackSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, unpackSound)},
        {"PrepSoundLoop", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, prepSoundLoop)},
        {"TriggerSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, triggerSound)},
        {"LoseStealthOnTrigger", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, loseStealthOnTrigger)},
        {"AwardXPForTriggering", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, awardXPForTriggering)},
        {"SkillPointsForTriggering", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, skillPointsForTriggering)},
        {"ApproachRequiresLOS", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, approachRequiresLOS)},
        {"NeedToFaceTarget", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, needToFaceTarget)},
        {"PersistenceRequiresRecharge", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, persistenceRequiresRecharge)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SpecialAbilityUpdate::SpecialAbilityUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void SpecialAbilityUpdate::onDelete()
{
    if (m_active)
        stopAbility(true);
}

int32_t SpecialAbilityUpdate::abilityKind() const
{
    return getData().specialPower != nullptr ? getData().specialPower->getSpecialPowerType() : SPECIAL_INVALID;
}

Object* SpecialAbilityUpdate::targetObject() const
{
    return m_targetID != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_targetID) : nullptr;
}

SpecialPowerModuleInterface* SpecialAbilityUpdate::powerModule() const
{
    return getObject()->findSpecialPowerModule(getData().specialPower);
}

UpdateSleepTime SpecialAbilityUpdate::idleSleep() const
{
    return getData().alwaysValidateSpecialObjects ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER;
}

void SpecialAbilityUpdate::orderIdle() const
{
    if (AIUpdateInterface* ai = getObject()->getAI())
        ai->aiIdle(CMD_FROM_AI);
}

void SpecialAbilityUpdate::orderBusy() const
{
    if (AICommandInterface* commands = commandsOf(*getObject()))
        commands->dispatchCommand(AICommandRecord(AICMD_BUSY, CMD_FROM_AI));
}

bool SpecialAbilityUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                                          const Coord3D* location, const Waypoint*, uint32_t)
{
    if (power != getData().specialPower)
        return false;
    Object* object = getObject();
    if (target != nullptr && TheGameLogic != nullptr &&
        TheGameLogic->isHostileActionBlockedByGracePeriod(target, object, 0))
        return false;

    m_targetID = INVALID_ID;
    m_targetPosition = {};
    m_reserved = 0;
    m_prepFrames = 0;
    m_packFrames = 0;
    m_facingOrdered = false;
    m_facingAcknowledged = false;
    m_withinRange = false;
    m_packState = PACK_STATE_PACKED;
    clearConditions(*object, {"FIRING_A", "PACKING", "UNPACKING", "RAISING_FLAG"});
    if (target != nullptr)
        m_targetID = target->getID();
    else if (location != nullptr)
        m_targetPosition = *location;

    if (object->getAI() == nullptr)
        return false;
    orderIdle();
    m_noTarget = target == nullptr && location == nullptr;
    if (getData().unpackTime == 0 || skipsPacking())
        m_packState = PACK_STATE_UNPACKED;
    m_active = true;

    // One hack, charge or capture at a time: a running one of these kinds stops.
    for (int32_t kind :
         {ABILITY_DISABLE_VEHICLE_HACK, ABILITY_STEAL_CASH_HACK, ABILITY_CAPTURE_BUILDING_HACK, ABILITY_REMOTE_CHARGES,
          ABILITY_TIMED_CHARGES, ABILITY_INFANTRY_CAPTURE_BUILDING, ABILITY_BOOBY_TRAP})
        if (auto* other = dynamic_cast<SpecialAbilityUpdate*>(object->findSpecialPowerUpdate(kind));
            other != nullptr && other != this)
            other->stopAbility(false);

    setWakeFrame(object, UPDATE_SLEEP_NONE);
    return true;
}

bool SpecialAbilityUpdate::isPowerCurrentlyInUse(const CommandButton* button) const
{
    const SpecialPowerTemplate* power = button != nullptr ? button->definition().specialPower : nullptr;
    if (power != nullptr && power->getSpecialPowerType() == ABILITY_REMOTE_CHARGES && !button->isContextCommand())
        return m_specialObjectCount == 0;
    if (m_packState == PACK_STATE_NONE)
        return false;
    if ((m_packState == PACK_STATE_PACKING || m_packState == PACK_STATE_PACKED) && power != nullptr &&
        power->finalOverride()->definition().reloadTime == 0)
        return false;
    return m_withinRange;
}

Object* SpecialAbilityUpdate::findSpecialObjectOnTarget(const Object* target) const
{
    if (target == nullptr || TheGameLogic == nullptr)
        return nullptr;
    for (ObjectID id : m_specialObjects)
        if (Object* special = TheGameLogic->findObjectByID(id);
            special != nullptr && !special->isEffectivelyDead() && special->getProducerID() == target->getID())
            return special;
    return nullptr;
}

void SpecialAbilityUpdate::pruneSpecialObjects()
{
    m_specialObjects.remove_if(
        [](ObjectID id) { return TheGameLogic == nullptr || TheGameLogic->findObjectByID(id) == nullptr; });
    m_specialObjectCount = static_cast<uint32_t>(m_specialObjects.size());
}

UpdateSleepTime SpecialAbilityUpdate::update()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    pruneSpecialObjects();
    if (object->isEffectivelyDead())
        stopAbility(true);
    if (!m_active)
        return idleSleep();

    const auto* ai = dynamic_cast<const AIUpdate*>(object->getAI());
    const int32_t kind = abilityKind();
    const bool capture = kind == ABILITY_CAPTURE_BUILDING_HACK || kind == ABILITY_INFANTRY_CAPTURE_BUILDING;
    if (object->getAI() == nullptr || (ai != nullptr && ai->getLastCommandSource() != CMD_FROM_AI) ||
        (object->getAI()->isBusyOrMoving() && isPowerCurrentlyInUse(nullptr) && !m_facingOrdered && capture)) {
        stopAbility(false);
        return idleSleep();
    }

    if (m_packFrames > 0) {
        --m_packFrames;
        if (m_packFrames > 0) {
            if (data.loseStealthOnTrigger && m_packFrames < data.preTriggerUnstealthTime)
                revealUnit(0);
            return UPDATE_SLEEP_NONE;
        }
        clearConditions(*object, {"PACKING", "UNPACKING"});
        if (m_packState == PACK_STATE_UNPACKING) {
            if (data.flipOwnerAfterUnpacking)
                object->setFacingAngle(object->getOrientation() + PI);
            m_packState = PACK_STATE_UNPACKED;
        } else if (m_packState == PACK_STATE_PACKING) {
            if (data.flipOwnerAfterPacking)
                object->setFacingAngle(object->getOrientation() + PI);
            m_packState = PACK_STATE_PACKED;
            finishAbility();
            return idleSleep();
        }
    }

    if (m_targetID != INVALID_ID) {
        Object* target = targetObject();
        if (target == nullptr || target->isEffectivelyDead()) {
            orderIdle();
            stopAbility(false);
            return idleSleep();
        }
        if ((kind == ABILITY_LASER_GUIDED_MISSILES || kind == ABILITY_DISABLE_VEHICLE_HACK) &&
            isUndetectedStealthed(*target)) {
            stopAbility(false);
            return idleSleep();
        }
        if (isTargetLost(target) || powerModule() == nullptr) {
            orderIdle();
            stopAbility(false);
            return idleSleep();
        }
    }

    if (m_prepFrames > 0) {
        const SpecialPowerModuleInterface* power = powerModule();
        const bool waitsForRecharge =
            data.persistentPrepTime > 0 && data.persistenceRequiresRecharge &&
            (power == nullptr || !power->isReady() || power->getReadyFrame() >= currentFrame());
        if (!waitsForRecharge)
            --m_prepFrames;
        if (m_prepFrames > 0) {
            if (!continuePreparation()) {
                endPreparation();
                packOrFinish(false);
            }
            return m_active ? UPDATE_SLEEP_NONE : idleSleep();
        }
        triggerAndRearm(false);
        return m_active ? UPDATE_SLEEP_NONE : idleSleep();
    }

    if (!isWithinAbilityRange(data.startAbilityRange, true)) {
        if (object->getAI()->isIdle()) {
            if (AICommandInterface* commands = commandsOf(*object)) {
                if (Object* target = targetObject()) {
                    AICommandRecord order(AICMD_MOVE_TO_OBJECT, CMD_FROM_AI);
                    order.object = target;
                    commands->dispatchCommand(order);
                    ignoreAsObstacle(target);
                } else if (!m_noTarget) {
                    commands->commandMoveToPosition(m_targetPosition, CMD_FROM_AI);
                }
            }
        }
        return UPDATE_SLEEP_NONE;
    }
    m_withinRange = true;
    if (data.needToFaceTarget && !m_facingOrdered) {
        orderIdle();
        if (PhysicsBehaviorInterface* physics = physicsOf(*object))
            physics->stopMotion();
        m_facingOrdered = true;
        if (AICommandInterface* commands = commandsOf(*object)) {
            if (Object* target = targetObject()) {
                AICommandRecord order(AICMD_FACE_OBJECT, CMD_FROM_AI);
                order.object = target;
                commands->dispatchCommand(order);
            } else if (m_targetPosition.x != 0.0f || m_targetPosition.y != 0.0f || m_targetPosition.z != 0.0f) {
                AICommandRecord order(AICMD_FACE_POSITION, CMD_FROM_AI);
                order.position = m_targetPosition;
                commands->dispatchCommand(order);
            }
        }
        return UPDATE_SLEEP_NONE;
    }
    if (m_facingOrdered && object->getAI()->isIdle())
        m_facingAcknowledged = true;

    if (m_packState == PACK_STATE_PACKED && !skipsPacking() && data.unpackTime != 0) {
        m_packState = PACK_STATE_UNPACKING;
        m_packFrames = variedFrames(data.unpackTime);
        object->clearModelConditionState(conditionBit("PACKING"));
        object->setModelConditionState(conditionBit("UNPACKING"));
        playLogicSoundAttached(data.unpackSound, *object);
        setAnimationFrames(*object, m_packFrames);
        orderBusy();
    } else if (m_packState == PACK_STATE_UNPACKED) {
        startPreparation();
        if (m_active && m_prepFrames == 0)
            triggerAndRearm(true);
    }
    return m_active ? UPDATE_SLEEP_NONE : idleSleep();
}

bool SpecialAbilityUpdate::isTargetLost(const Object* target) const
{
    const int32_t kind = abilityKind();
    const bool preparing = m_prepFrames > 0;
    switch (kind) {
    case ABILITY_LASER_GUIDED_MISSILES: return isStructure(*target);
    case ABILITY_REMOTE_CHARGES:
    case ABILITY_TIMED_CHARGES:
        if (m_packState == PACK_STATE_PACKED && getData().unpackTime != 0 && !skipsPacking())
            return false;
        return preparing && isUndetectedStealthed(*target);
    case ABILITY_DISABLE_BUILDING_HACK:
    case ABILITY_CAPTURE_BUILDING_HACK:
    case ABILITY_INFANTRY_CAPTURE_BUILDING:
        return target->getTeam() == getObject()->getTeam() || (preparing && isUndetectedStealthed(*target));
    case ABILITY_STEAL_CASH_HACK:
    case ABILITY_BOOBY_TRAP: return preparing && isUndetectedStealthed(*target);
    default: return false;
    }
}

bool SpecialAbilityUpdate::isWithinAbilityRange(float range, bool approach) const
{
    if (approach && m_withinRange)
        return true;
    const Object* object = getObject();
    const float slackened = std::max(range - RANGE_SLACK, 0.0f);
    float distance = 0.0f;
    const Object* target = targetObject();
    if (m_targetID != INVALID_ID) {
        if (target != nullptr && ThePartitionManager != nullptr)
            distance = ThePartitionManager->distanceBetweenObjects(*object, *target, FROM_BOUNDINGSPHERE_2D);
    } else if (m_targetPosition.x == 0.0f && m_targetPosition.y == 0.0f && m_targetPosition.z == 0.0f) {
        return true;
    } else if (ThePartitionManager != nullptr) {
        distance = ThePartitionManager->distanceObjectToPosition(*object, m_targetPosition, FROM_BOUNDINGSPHERE_2D);
    }
    if (distance * distance > range * range)
        return false;
    if (slackened == 0.0f && m_targetID != INVALID_ID)
        return target != nullptr && touchesUnit(*target);
    if (!approach || !getData().approachRequiresLOS)
        return true;
    // Line of sight is asked of object targets only: a location would never end the approach.
    if (target == nullptr)
        return m_targetID == INVALID_ID;
    return distance <= slackened &&
           (ThePartitionManager == nullptr ||
            ThePartitionManager->isClearLineOfSight(object, *object->getPosition(), target, *target->getPosition()));
}

bool SpecialAbilityUpdate::touchesUnit(const Object& target) const
{
    if (ThePartitionManager == nullptr)
        return false;
    const Object* object = getObject();
    std::unique_ptr<SimpleObjectIterator> touching(ThePartitionManager->iteratePotentialCollisions(
        *object->getPosition(), object->getGeometryInfo(), object->getOrientation()));
    for (const Object* other = touching != nullptr ? touching->first() : nullptr; other != nullptr;
         other = touching->next())
        if (other == &target)
            return true;
    return false;
}

bool SpecialAbilityUpdate::continuePreparation()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    if (data.abilityAbortRange < SpecialAbilityUpdateModuleData::UNLIMITED_RANGE &&
        !isWithinAbilityRange(data.abilityAbortRange, false))
        return false;
    const int32_t kind = abilityKind();
    Object* target = targetObject();
    const bool hostileTarget = target != nullptr && getObject()->getRelationshipTo(target) != ALLIES;
    switch (kind) {
    case ABILITY_LASER_GUIDED_MISSILES:
    case ABILITY_DISABLE_VEHICLE_HACK:
        if (!hostileTarget)
            return false;
        for (ObjectID id : m_specialObjects)
            if (Object* special = TheGameLogic->findObjectByID(id); special != nullptr && !special->isEffectivelyDead())
                if (!aimSpecialObject(special, target))
                    return false;
        return true;
    case ABILITY_CAPTURE_BUILDING_HACK:
    case ABILITY_INFANTRY_CAPTURE_BUILDING:
        if (!hostileTarget)
            return false;
        if (data.doCaptureFX) {
            const float total = data.preparationTime == 0 ? 1.0f : static_cast<float>(data.preparationTime);
            const int32_t before = static_cast<int32_t>(m_captureFlashPhase);
            m_captureFlashPhase += (1.0f - static_cast<float>(m_prepFrames) / total) / 3.0f;
            const int32_t after = static_cast<int32_t>(m_captureFlashPhase);
            if (before % 2 == 1 && after % 2 == 0)
                flashCaptureTarget(*target);
        }
        if (kind == ABILITY_INFANTRY_CAPTURE_BUILDING)
            if (SpecialPowerModuleInterface* power = powerModule())
                power->startPowerRecharge();
        return true;
    default: return true;
    }
}

void SpecialAbilityUpdate::flashCaptureTarget(const Object& target) const
{
    // The capturer's colour, saturated as a selection flash is.
    const float factor = TheWritableGlobalData != nullptr ? TheWritableGlobalData->selectionFlashSaturationFactor
                                                          : GlobalDataValues{}.selectionFlashSaturationFactor;
    const Color indicator = getObject()->getIndicatorColor();
    auto channel = [factor](Color value) {
        return factor * static_cast<float>(value & 0xFFu) / 255.0f - factor / 2.0f;
    };
    const RGBColor colour{channel(indicator >> 16), channel(indicator >> 8), channel(indicator)};
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableFlashAsSelected(target.getDrawable(), colour);
    playMiscSound(target, &MiscAudio::defectorTimerTickSound);
}

void SpecialAbilityUpdate::startPreparation()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    m_prepFrames = data.preparationTime;
    Object* target = targetObject();
    const bool hostileTarget = target != nullptr && object->getRelationshipTo(target) != ALLIES;
    switch (abilityKind()) {
    case ABILITY_LASER_GUIDED_MISSILES:
        if (target != nullptr) {
            Object* special = createSpecialObject();
            if (special != nullptr && !aimSpecialObject(special, target))
                return;
        }
        break;
    case ABILITY_DISABLE_BUILDING_HACK:
    case ABILITY_CAPTURE_BUILDING_HACK:
    case ABILITY_DISABLE_VEHICLE_HACK:
    case ABILITY_STEAL_CASH_HACK:
        if (!hostileTarget)
            return;
        if (Object* special = createSpecialObject()) {
            if (!aimSpecialObject(special, target))
                return;
            object->clearModelConditionState(conditionBit("UNPACKING"));
            object->setModelConditionState(conditionBit("FIRING_A"));
        }
        if (abilityKind() == ABILITY_CAPTURE_BUILDING_HACK)
            announceToOwner(*target, ANNOUNCER_BUILDING_BEING_STOLEN);
        reportInfiltration(*target);
        break;
    case ABILITY_INFANTRY_CAPTURE_BUILDING:
        if (target != nullptr && (target->getTeam() == object->getTeam() || boobyTrapKilled(target)))
            return;
        object->clearModelConditionState(conditionBit("UNPACKING"));
        object->setModelConditionState(conditionBit("RAISING_FLAG"));
        setAnimationFrames(*object, data.preparationTime);
        if (target != nullptr) {
            announceToOwner(*target, ANNOUNCER_BUILDING_BEING_STOLEN);
            reportInfiltration(*target);
        }
        break;
    default: break;
    }
    if (SpecialPowerModuleInterface* power = powerModule())
        power->markSpecialPowerTriggered(nullptr);
    orderIdle();
    object->setStatus(objectStatusBit(OBJECT_STATUS_USING_ABILITY), true);
    if (TheLogicAudioQueue != nullptr && !data.prepSoundLoop.getEventName().isEmpty() && m_prepSoundHandle == 0) {
        AudioEventRTS loop(data.prepSoundLoop);
        loop.attachToObject(object->getID());
        m_prepSoundHandle = TheLogicAudioQueue->addAudioEvent(loop);
    }
}

void SpecialAbilityUpdate::endPreparation()
{
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_USING_ABILITY), false);
    m_prepFrames = 0;
    if (m_prepSoundHandle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_prepSoundHandle);
    m_prepSoundHandle = 0;
    switch (abilityKind()) {
    case ABILITY_LASER_GUIDED_MISSILES:
    case ABILITY_DISABLE_BUILDING_HACK:
    case ABILITY_CAPTURE_BUILDING_HACK:
    case ABILITY_DISABLE_VEHICLE_HACK:
    case ABILITY_STEAL_CASH_HACK:
    case ABILITY_INFANTRY_CAPTURE_BUILDING: destroySpecialObjects(); break;
    default: break;
    }
}

void SpecialAbilityUpdate::triggerAndRearm(bool rearmOnlyWithRecharge)
{
    const SpecialAbilityUpdateModuleData& data = getData();
    triggerAbility();
    if (!m_active)
        return;
    if (data.persistentPrepTime > 0 && (!rearmOnlyWithRecharge || data.persistenceRequiresRecharge)) {
        m_prepFrames = data.persistentPrepTime;
        if (data.persistenceRequiresRecharge)
            if (SpecialPowerModuleInterface* power = powerModule())
                power->startPowerRecharge();
        return;
    }
    endPreparation();
    packOrFinish(true);
}

void SpecialAbilityUpdate::packOrFinish(bool completionVoice)
{
    if (m_packState == PACK_STATE_UNPACKED && getData().packTime != 0 && !skipsPacking())
        startPacking(completionVoice);
    else
        finishAbility();
}

uint32_t SpecialAbilityUpdate::variedFrames(uint32_t frames) const
{
    const float factor = getData().packUnpackVariationFactor;
    return static_cast<uint32_t>(static_cast<float>(frames) * getLogicRandomReal(1.0f - factor, 1.0f + factor));
}

void SpecialAbilityUpdate::startPacking(bool completionVoice)
{
    Object* object = getObject();
    m_packState = PACK_STATE_PACKING;
    m_packFrames = variedFrames(getData().packTime);
    clearConditions(*object, {"UNPACKING", "RAISING_FLAG"});
    object->setModelConditionState(conditionBit("PACKING"));
    playLogicSoundAttached(getData().packSound, *object);
    setAnimationFrames(*object, m_packFrames);
    orderBusy();
    if (!completionVoice)
        return;
    const ThingTemplate& type = *object->getTemplate();
    switch (abilityKind()) {
    case ABILITY_CAPTURE_BUILDING_HACK:
        playLogicSoundAttached(type.findPerUnitSound("VoiceCaptureBuildingComplete"), *object);
        break;
    case ABILITY_DISABLE_VEHICLE_HACK:
        playLogicSoundAttached(type.findPerUnitSound("VoiceDisableVehicleComplete"), *object);
        break;
    case ABILITY_STEAL_CASH_HACK:
        playLogicSoundAttached(type.findPerUnitSound("VoiceStealCashComplete"), *object);
        break;
    default: playLogicSoundAttached(type.getAudio(TTAUDIO_voiceTaskComplete), *object); break;
    }
}

void SpecialAbilityUpdate::finishAbility()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    m_withinRange = false;
    m_packState = PACK_STATE_NONE;
    AICommandInterface* commands = commandsOf(*object);
    if (data.fleeRangeAfterCompletion != 0.0f && !m_noTarget && commands != nullptr) {
        const float sign = data.flipOwnerAfterPacking || data.flipOwnerAfterUnpacking ? 1.0f : -1.0f;
        const float angle = object->getOrientation();
        Coord3D flee = *object->getPosition();
        flee.x += sign * data.fleeRangeAfterCompletion * GameMath::cos(angle);
        flee.y += sign * data.fleeRangeAfterCompletion * GameMath::sin(angle);
        stepAroundOwnMine(flee);
        if (PhysicsBehaviorInterface* physics = physicsOf(*object))
            physics->applyDrivingForce({0.0f, 0.0f, 0.0f});
        commands->commandMoveToPosition(flee, CMD_FROM_AI);
        ignoreAsObstacle(targetObject());
    } else {
        orderIdle();
    }
    stopAbility(false);
}

void SpecialAbilityUpdate::stepAroundOwnMine(Coord3D& flee) const
{
    const Object* object = getObject();
    const Player* player = object->getControllingPlayer();
    if (player == nullptr || ThePartitionManager == nullptr)
        return;
    const float range = getData().fleeRangeAfterCompletion;
    KindOfMaskType mine;
    mine.set(LogicHelpers::kindOf("MINE"));
    PartitionFilterAcceptByKindOf mines(mine, KindOfMaskType());
    PartitionFilterSamePlayer own(player);
    PartitionFilter* const filters[] = {&mines, &own, nullptr};
    std::unique_ptr<SimpleObjectIterator> found(
        ThePartitionManager->iterateObjectsNearPosition(flee, range, FROM_CENTER_2D, filters, ITER_SORTED_NEAR_TO_FAR));
    const Object* closest = found != nullptr ? found->first() : nullptr;
    if (closest == nullptr)
        return;
    // Past the mine by the flee range, on the side of the old flee point.
    const Coord3D& at = *closest->getPosition();
    const float dx = flee.x - at.x;
    const float dy = flee.y - at.y;
    const float length = GameMath::sqrt(dx * dx + dy * dy);
    flee = at;
    if (length > 0.0f) {
        flee.x += dx / length * range;
        flee.y += dy / length * range;
    }
}

void SpecialAbilityUpdate::ignoreAsObstacle(const Object* target) const
{
    if (target != nullptr)
        if (auto* ai = dynamic_cast<AIUpdate*>(getObject()->getAI()))
            ai->setObstacleToIgnore(target);
}

void SpecialAbilityUpdate::stopAbility(bool ownerDied)
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    clearConditions(*object, {"FIRING_A", "PACKING", "UNPACKING", "RAISING_FLAG"});
    endPreparation();
    if (!data.specialObjectsPersistent || (ownerDied && !data.specialObjectsPersistWhenOwnerDies))
        destroySpecialObjects();
    m_active = false;
    m_withinRange = false;
    m_packState = PACK_STATE_NONE;
}

void SpecialAbilityUpdate::triggerAbility()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    if (data.awardXPForTriggering != 0)
        if (ExperienceTracker* experience = object->getExperienceTracker())
            experience->addExperience(data.awardXPForTriggering, true);
    const int32_t skillPoints =
        data.skillPointsForTriggering == -1 ? data.awardXPForTriggering : data.skillPointsForTriggering;
    if (skillPoints > 0)
        if (Player* player = object->getControllingPlayer())
            player->addSkillPoints(skillPoints);
    playLogicSoundAttached(data.triggerSound, *object);

    Object* target = targetObject();
    bool revealed = data.loseStealthOnTrigger;
    switch (abilityKind()) {
    case ABILITY_LASER_GUIDED_MISSILES:
        // The missiles are the unit's secondary weapon, held until the attack ends.
        if (target != nullptr && object->setWeaponLock(SECONDARY_WEAPON, LOCKED_TEMPORARILY))
            if (AICommandInterface* commands = commandsOf(*object))
                commands->commandAttackObject(target, 2147483647, CMD_FROM_AI);
        break;
    case ABILITY_REMOTE_CHARGES:
        if (!m_noTarget) {
            if (target == nullptr || boobyTrapKilled(target)) {
                revealed = false;
                break;
            }
            if (!attachSpecialObject(target))
                return;
        } else {
            bool detonated = false;
            for (ObjectID id : std::list<ObjectID>(m_specialObjects))
                if (Object* special = TheGameLogic->findObjectByID(id))
                    for (BehaviorModule* module : special->getModules())
                        if (StickyBombUpdateInterface* bomb = module->getStickyBombUpdate()) {
                            bomb->detonate();
                            detonated = true;
                        }
            if (detonated)
                revealed = false;
        }
        break;
    case ABILITY_TIMED_CHARGES:
    case ABILITY_TNT_ATTACK:
    case ABILITY_BOOBY_TRAP:
        if (target == nullptr || boobyTrapKilled(target) ||
            (abilityKind() == ABILITY_BOOBY_TRAP && target->testStatus(OBJECT_STATUS_BOOBY_TRAPPED))) {
            revealed = false;
            break;
        }
        if (!attachSpecialObject(target))
            return;
        break;
    case ABILITY_NAPALM_BOMB: createSpecialObject(); break;
    case ABILITY_DISABLE_BUILDING_HACK:
    case ABILITY_DISABLE_VEHICLE_HACK:
        if (target == nullptr || object->getRelationshipTo(target) == ALLIES) {
            revealed = false;
            break;
        }
        hackTarget(target);
        break;
    case ABILITY_CAPTURE_BUILDING_HACK:
    case ABILITY_INFANTRY_CAPTURE_BUILDING:
        if (target == nullptr || target->getTeam() == object->getTeam() || boobyTrapKilled(target)) {
            revealed = false;
            break;
        }
        captureTarget(target);
        break;
    case ABILITY_STEAL_CASH_HACK:
        if (target != nullptr && stealCash(*object, *target, MAX_STOLEN_CASH) > 0)
            announceToOwner(*target, ANNOUNCER_CASH_STOLEN);
        break;
    case ABILITY_DISGUISE_AS_VEHICLE:
        if (target != nullptr)
            if (auto* stealth = dynamic_cast<StealthUpdate*>(object->getStealth()))
                stealth->startDisguise(target);
        break;
    default: break;
    }
    if (revealed)
        revealUnit(0);
}

void SpecialAbilityUpdate::hackTarget(Object* target)
{
    const SpecialAbilityUpdateModuleData& data = getData();
    target->setDisabledUntil(DISABLED_HACKED, LogicHelpers::framesAfter(currentFrame(), data.effectDuration));
    // A small structure shows the effect every other time, for twice as long.
    uint32_t frames = data.effectDuration;
    const GeometryInfo& geometry = target->getGeometryInfo();
    if (isStructure(*target) && geometry.footprintArea() < 300.0f) {
        m_disableFXToggle = !m_disableFXToggle;
        frames = LogicHelpers::framesAfter(frames, frames);
    }
    if (m_disableFXToggle && data.disableFXParticleSystem != nullptr)
        showDisableEffect(*target, frames);
}

void SpecialAbilityUpdate::showDisableEffect(const Object& target, uint32_t frames) const
{
    Coord3D offset;
    target.getGeometryInfo().randomPointInside(offset);
    if (TheLogicToClient == nullptr)
        return;
    TheLogicToClient->push([id = target.getID(), group = static_cast<uint32_t>(getModuleTagNameKey()) << 2,
                            name = getData().disableFXParticleSystem->getName(), offset, frames] {
        if (TheDamageParticleClient != nullptr)
            TheDamageParticleClient->attachParticleSystemFor(id, group, name, offset, frames);
    });
}

void SpecialAbilityUpdate::captureTarget(Object* target)
{
    Object* object = getObject();
    if (ContainModuleInterface* contain = target->getContain(); contain != nullptr && contain->isGarrisonable()) {
        contain->removeAllContained(true);
        return;
    }
    Player* player = object->getControllingPlayer();
    if (player == nullptr)
        return;
    announceToOwner(*target, ANNOUNCER_BUILDING_STOLEN);
    target->defect(player->getDefaultTeam(), 1);
    if (abilityKind() == ABILITY_CAPTURE_BUILDING_HACK)
        if (SpecialPowerModuleInterface* power = powerModule())
            power->startPowerRecharge();
    player->addAcademyBuildingCaptured();
}

Object* SpecialAbilityUpdate::createSpecialObject()
{
    const SpecialAbilityUpdateModuleData& data = getData();
    Object* object = getObject();
    if (m_specialObjectCount >= data.maxSpecialObjects) {
        if (data.specialObjectsPersistent)
            return nullptr;
        destroySpecialObjects();
    }
    const ThingTemplate* type =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(data.specialObject) : nullptr;
    if (type == nullptr)
        return nullptr;
    Object* special = TheThingFactory->createObject(type, object->getTeam());
    if (special == nullptr)
        return nullptr;
    m_specialObjects.push_back(special->getID());
    m_specialObjectCount = static_cast<uint32_t>(m_specialObjects.size());
    special->setPosition(*object->getPosition());
    special->setFacingAngle(object->getOrientation());
    if (ExperienceTracker* experience = special->getExperienceTracker())
        experience->setExperienceSink(object->getID());
    if (PhysicsBehaviorInterface* physics = physicsOf(*special)) {
        if (const auto* real = dynamic_cast<const PhysicsBehavior*>(special->getPhysics()))
            physics->setThirdAngularRate(real->getData().centerOfMassOffset);
        physics->setAllowAirborneFriction(false);
    }
    return special;
}

bool SpecialAbilityUpdate::attachSpecialObject(Object* target)
{
    Object* special = createSpecialObject();
    if (special == nullptr)
        return true;
    StickyBombUpdate* bomb = nullptr;
    for (BehaviorModule* module : special->getModules())
        if (bomb == nullptr)
            bomb = dynamic_cast<StickyBombUpdate*>(module);
    if (bomb == nullptr) {
        destroySpecialObjects();
        return false;
    }
    bomb->initStickyBomb(target, getObject(), nullptr);
    return true;
}

bool SpecialAbilityUpdate::aimSpecialObject(Object* special, const Object* target) const
{
    // The beam is the client's: whether it can be drawn never decides the ability.
    if (TheLogicToClient == nullptr)
        return true;
    const Object* object = getObject();
    LaserBeamRequest beam;
    beam.laser = special->getID();
    beam.source = object->getID();
    beam.victim = target != nullptr ? target->getID() : INVALID_ID;
    beam.start = *object->getPosition();
    if (!getData().specialObjectAttachToBone.isEmpty()) {
        Coord3D bone;
        if (object->getSingleBonePosition(getData().specialObjectAttachToBone, &bone, nullptr))
            beam.start = bone;
    }
    beam.end = beam.start;
    if (target != nullptr)
        target->getGeometryInfo().centerPosition(*target->getPosition(), beam.end);
    beam.boneName = getData().specialObjectAttachToBone;
    TheLogicToClient->setupLaserBeam(beam);
    return true;
}

void SpecialAbilityUpdate::destroySpecialObjects()
{
    // Taken out first: destroying one can stop this ability again (a loaded id may name the unit
    // itself), which must find the list already empty.
    decltype(m_specialObjects) specials;
    specials.swap(m_specialObjects);
    m_specialObjectCount = 0;
    if (TheGameLogic != nullptr)
        for (ObjectID id : specials)
            if (Object* special = TheGameLogic->findObjectByID(id))
                TheGameLogic->destroyObject(special);
}

bool SpecialAbilityUpdate::boobyTrapKilled(Object* target) const
{
    return target->detonateAttachedBoobyTraps(getObject()) &&
           (target->isEffectivelyDead() || getObject()->isEffectivelyDead());
}

void SpecialAbilityUpdate::revealUnit(uint32_t frames) const
{
    if (StealthUpdateInterface* stealth = getObject()->getStealth())
        stealth->markRevealed(frames);
}

void SpecialAbilityUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_active);
    xfer.xferUnsignedInt(m_prepFrames);
    xfer.xferUnsignedInt(m_packFrames);
    xfer.xferObjectID(m_targetID);
    xfer.xferCoord3D(m_targetPosition);
    xfer.xferInt(m_reserved);
    xfer.xferObjectIDList(m_specialObjects);
    xfer.xferUnsignedInt(m_specialObjectCount);
    if (m_specialObjectCount != m_specialObjects.size())
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferBool(m_noTarget);
    xfer.xferUser(&m_packState, sizeof(m_packState));
    if (m_packState < PACK_STATE_NONE || m_packState > PACK_STATE_UNPACKED)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferBool(m_facingOrdered);
    xfer.xferBool(m_facingAcknowledged);
    xfer.xferBool(m_withinRange);
    xfer.xferBool(m_disableFXToggle);
    xfer.xferReal(m_captureFlashPhase);
}
