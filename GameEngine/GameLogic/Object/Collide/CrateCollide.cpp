/*
 * Decides whether a touching object gets a crate and carries out the shared part of the pickup.
 * onCollide runs the grace period test, then mayPickUp, then the kind's applyCrate, whose answer
 * decides on effect and removal. Both mayPickUp and applyCrate are virtual, so a kind can tighten
 * the test, and acceptsCollisionWith follows along. The remaining helpers serve kinds whose crate
 * object is itself a unit with an AI goal, and the sabotage kinds.
 */
#include "GameEngine/GameLogic/Object/Collide/CrateCollide.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

constexpr int32_t CRATE_ANIMATION_FADE = 1;
// The script flag of the world animations.
constexpr int32_t CRATE_WORLD_ANIMATION_FLAG = 1;

// A missing player is not neutral. An ownerless crate therefore still goes through the grace
// period test, and a picker without a player passes the neutral test in mayPickUp.
bool crateIsNeutralPlayer(const Player* player)
{
    return player != nullptr && ThePlayerList != nullptr && player == ThePlayerList->getNeutralPlayer();
}

} // namespace

void CrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"RequiredKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, requiredKindOf)},
        {"ForbiddenKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(CrateCollideModuleData, forbiddenKindOf)},
        {"ForbidOwnerPlayer", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, forbidOwnerPlayer)},
        {"BuildingPickup", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, buildingPickup)},
        {"HumanOnly", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, humanOnly)},
        {"PickupScience", &INI::parseScience, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, pickupScience)},
        {"ExecuteFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(CrateCollideModuleData, executeFX)},
        {"ExecuteAnimation", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(CrateCollideModuleData, executeAnimation)},
        {"ExecuteAnimationTime", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(CrateCollideModuleData, executeAnimationTime)},
        {"ExecuteAnimationZRise", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(CrateCollideModuleData, executeAnimationZRise)},
        {"ExecuteAnimationFades", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(CrateCollideModuleData, executeAnimationFades)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool CrateCollide::mayPickUp(const Object* picker) const
{
    if (picker == nullptr)
        return false;
    const Player* pickerPlayer = picker->getControllingPlayer();
    if (crateIsNeutralPlayer(pickerPlayer))
        return false;
    const CrateCollideModuleData& data = crateData();
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType parachute = KindOfMaskType::bitOf("PARACHUTE");
    // This one flag lifts two refusals below: the need for an AI and the need for the crate to lie
    // on the ground.
    const bool structurePickup = data.buildingPickup && picker->hasKindOf(structure);
    if (picker->getAI() == nullptr && !structurePickup)
        return false;
    const KindOfMaskType& kinds = picker->resolvedTemplate()->getKindOf();
    if (!kinds.containsAll(data.requiredKindOf) || kinds.anyIntersectionWith(data.forbiddenKindOf))
        return false;
    if (picker->isEffectivelyDead())
        return false;
    const Object* crate = getObject();
    if (crate->cachedHeightAboveTerrain() > 0.0f && !structurePickup)
        return false;
    // Compares pointers, so a crate and a picker that both have no player count as sharing an
    // owner.
    if (data.forbidOwnerPlayer && crate->getControllingPlayer() == pickerPlayer)
        return false;
    if (data.humanOnly && (pickerPlayer == nullptr || pickerPlayer->getPlayerType() != PLAYER_HUMAN))
        return false;
    // A negative science means no requirement, so 0 is already a real one. With a requirement, a
    // picker without a player is refused.
    if (data.pickupScience >= 0 && (pickerPlayer == nullptr || !pickerPlayer->hasScience(data.pickupScience)))
        return false;
    return !picker->hasKindOf(parachute);
}

void CrateCollide::onCollide(Object* other, const Coord3D*, const Coord3D*)
{
    Object* crate = getObject();
    if (!crateIsNeutralPlayer(crate->getControllingPlayer()) && TheGameLogic != nullptr &&
        TheGameLogic->isHostileActionBlockedByGracePeriod(crate, other, 0))
        return;
    if (!mayPickUp(other))
        return;
    // False means the kind left the crate unused, so it stays in the world and can be touched
    // again.
    if (applyCrate(other)) {
        if (crateData().executeFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtObject(crateData().executeFX, other->getID(), INVALID_ID);
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(crate);
    }
    // Runs whatever applyCrate answered. It reads the crate's data and position after
    // destroyObject, so the object must stay readable until this method ends.
    const CrateCollideModuleData& data = crateData();
    if (!data.executeAnimation.isEmpty() && TheGameLogic != nullptr &&
        TheGameLogic->getScriptFlag(CRATE_WORLD_ANIMATION_FLAG) && TheLogicToClient != nullptr)
        TheLogicToClient->uiAddWorldAnimation(data.executeAnimation, *crate->getPosition(), CRATE_ANIMATION_FADE,
                                              data.executeAnimationTime, data.executeAnimationZRise);
}

void CrateCollide::playSabotageFeedback(const Object* target, int32_t kind) const
{
    if (getObject() == nullptr || target == nullptr)
        return;
    // Holds which MiscAudio field to play, not a sound, so the choice can be made before the audio
    // queue is known to exist. Kind 7, for example, selects moneyWithdrawSound.
    AudioEventRTS MiscAudio::*sound = nullptr;
    // A kind without a case returns here, which skips the selection flash as well as the sound.
    switch (kind) {
    case 1:
    case 6: sound = &MiscAudio::sabotageResetTimeBuilding; break;
    case 7:
    case 8: sound = &MiscAudio::moneyWithdrawSound; break;
    case 3:
    case 4:
    case 5: sound = &MiscAudio::sabotageShutDownBuilding; break;
    default: return;
    }
    if (TheLogicAudioQueue != nullptr && TheLogicAudioQueue->getMiscAudio() != nullptr) {
        // A copy, so setting the position leaves the shared MiscAudio entry unchanged.
        AudioEventRTS event(TheLogicAudioQueue->getMiscAudio()->*sound);
        event.setPosition(target->getPosition());
        if (!event.getEventName().isEmpty())
            TheLogicAudioQueue->addAudioEvent(event);
    }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableFlashAsSelected(target->getDrawable());
}

ObjectID CrateCollide::aiGoalOf(const Object& unit)
{
    // An AI of another class makes the cast null and counts as having no goal.
    const auto* ai = dynamic_cast<const AIUpdate*>(unit.getAI());
    return ai != nullptr && ai->getStateMachine() != nullptr ? ai->getStateMachine()->getGoalObjectID() : INVALID_ID;
}

bool CrateCollide::isActionTarget(const Object& target) const
{
    const Object* unit = getObject();
    // The AI test must come first: without an AI, aiGoalOf gives INVALID_ID, which is not a
    // target's ID and would block the action.
    return unit->getAI() == nullptr || aiGoalOf(*unit) == target.getID();
}

void CrateCollide::transferScriptName(const Object& from, Object& to)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->transferObjectName(from, to);
}
