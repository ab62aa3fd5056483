/*
 * Applies upgrades to the object that carries the module. For a kind with fields, buildFieldParse
 * describes how the data file fills the kind's data class, and upgradeImplementation later reads
 * that data and acts on getObject. UpgradeMux calls upgradeImplementation from forceApply, and
 * again from reapplyIfApplied, so a body can run more than once on the same object. When the
 * object, a needed module or a global service is absent, the body does nothing, yet forceApply
 * still marks the module as applied.
 */
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/XferServices.h"

namespace {

// The armor-set and weapon-set flag and the weapon-bonus condition an upgrade sets.
constexpr int32_t PLAYER_UPGRADE_ARMOR_FLAG = 3;
constexpr int32_t PLAYER_UPGRADE_WEAPON_SET_FLAG = 3;
constexpr int32_t PLAYER_UPGRADE_WEAPON_BONUS = 5;

// Puts the fields of UpgradeModuleData into the chain ahead of the kind's own table. Without the
// base call a kind's data block would lose the shared trigger settings, and the module could not
// be told which upgrades fire it.
void addDataTable(FieldParseChain& chain, const FieldParse* table)
{
    UpgradeModuleData::buildFieldParse(chain);
    chain.add(table, 0);
}

// The upgrade whose armor also puts the chemical-suit decal under the object, and that decal.
constexpr const char* CHEMICAL_SUITS_UPGRADE = "Upgrade_AmericaChemicalSuits";
constexpr int32_t CHEMICAL_SUIT_DECAL = 7;

} // namespace

// --- Kinds without fields ---

void ArmorUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    // The armor flag is kept by the body module, so an object without one gets neither the flag
    // nor the decal below.
    if (object == nullptr || object->getBodyModule() == nullptr)
        return;
    object->getBodyModule()->setArmorSetFlag(PLAYER_UPGRADE_ARMOR_FLAG);
    // The test looks at the module's trigger names, not at the upgrade that has just fired, which
    // this method is never told. With two triggers, one of them the chemical suits, the other one
    // firing the module asks for the decal as well.
    if (TheLogicToClient != nullptr && isTriggeredByName(AsciiString(CHEMICAL_SUITS_UPGRADE)))
        TheLogicToClient->drawableSetTerrainDecal(object->getDrawable(), CHEMICAL_SUIT_DECAL);
}

void PassengersFireUpgrade::upgradeImplementation()
{
    if (Object* object = getObject(); object != nullptr && object->getContain() != nullptr)
        object->getContain()->setPassengerAllowedToFire(true);
}

void LocomotorSetUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    if (object == nullptr)
        return;
    // The AI is found by type among the modules, and the search stops at the first match. An
    // object without an AI module is left as it was.
    for (BehaviorModule* module : object->getModules())
        if (auto* ai = dynamic_cast<AIUpdate*>(module)) {
            ai->setUpgradedLocomotor(true);
            return;
        }
}

void StealthUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    if (object == nullptr)
        return;
    object->setStatus(objectStatusBit(OBJECT_STATUS_CAN_STEALTH), true);
    // The name is turned into a kind bit once, on the first call, and kept for later calls by all
    // objects.
    static const KindOfType spawnsAreTheWeapons = KindOfMaskType::bitOf("SPAWNS_ARE_THE_WEAPONS");
    // The status above covers only this object. A spawner of this kind fights through its spawns,
    // so its spawn module has to be told separately.
    if (object->hasKindOf(spawnsAreTheWeapons))
        if (SpawnBehaviorInterface* spawn = object->findSpawnBehavior())
            spawn->setSlavesCanStealth(true);
}

void WeaponBonusUpgrade::upgradeImplementation()
{
    if (Object* object = getObject())
        object->setWeaponBonusCondition(PLAYER_UPGRADE_WEAPON_BONUS);
}

void WeaponSetUpgrade::upgradeImplementation()
{
    if (Object* object = getObject())
        object->setWeaponSetFlag(PLAYER_UPGRADE_WEAPON_SET_FLAG);
}

// --- Kinds with fields ---

void ActiveShroudUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The row of nulls ends the table, as no row count is passed along with it. A new field goes
    // above that row, here and in the other tables.
    static const FieldParse table[] = {
        {"NewShroudRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(ActiveShroudUpgradeModuleData, newShroudRange)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void ActiveShroudUpgrade::upgradeImplementation()
{
    if (Object* object = getObject()) {
        object->setShroudRange(getData().newShroudRange);
        // The refresh must follow the new range. Done first, it would work with the old range, and
        // the change would not show at once.
        object->refreshSighting();
    }
}

void CommandSetUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"CommandSet", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(CommandSetUpgradeModuleData, commandSet)},
        {"CommandSetAlt", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(CommandSetUpgradeModuleData, commandSetAlt)},
        {"TriggerAlt", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(CommandSetUpgradeModuleData, triggerAlt)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

// Chooses between two command sets at the moment the module fires. A TriggerAlt upgrade gained
// later does not switch the set by itself; this method has to run again for that.
void CommandSetUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    if (object == nullptr)
        return;
    const Data& data = getData();
    bool alternative = false;
    UpgradeMaskType altMask;
    // TriggerAlt starts as "none", so the alternative is off until the data names an upgrade. A
    // name that findUpgradeMask does not know also leaves it off. The last test rejects an empty
    // mask, because every mask contains all bits of an empty one, and any player would then seem
    // to hold the upgrade.
    if (!data.triggerAlt.isEmpty() && !data.triggerAlt.isNone() && TheXferServices != nullptr &&
        TheXferServices->findUpgradeMask(data.triggerAlt, altMask) && altMask != UpgradeMaskType{}) {
        const Player* player = object->getControllingPlayer();
        // The player's completed upgrades are asked first, and the object's own only when the
        // player has no match or there is no player. If either holds TriggerAlt the object gets
        // CommandSetAlt; if neither does it gets CommandSet.
        alternative = (player != nullptr && player->getCompletedUpgradeMask().containsAll(altMask)) ||
                      object->hasUpgrade(altMask);
    }
    object->setCommandSetOverride(alternative ? data.commandSetAlt : data.commandSet);
    // Marked after the override is stored, so that a refresh of the command bar finds the new set.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
}

void ObjectCreationUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"UpgradeObject", &INI::parseObjectCreationList, nullptr,
         MODULE_DATA_OFFSET(ObjectCreationUpgradeModuleData, creationList)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void ObjectCreationUpgrade::upgradeImplementation()
{
    // The list stays null when the data gives no UpgradeObject, and firing then creates nothing.
    if (Object* object = getObject(); object != nullptr && getData().creationList != nullptr)
        getData().creationList->createAtObject(object, nullptr);
}

void ModelConditionUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The written name is stored as its position in ModelConditionNames, so the order of that list
    // must agree with the numbers setModelConditionState takes.
    static const FieldParse table[] = {
        {"ConditionFlag", &INI::parseNameIndex, ModelConditionNames,
         MODULE_DATA_OFFSET(ModelConditionUpgradeModuleData, conditionFlag)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void ModelConditionUpgrade::upgradeImplementation()
{
    // Position 0 is a valid condition, so "not set" is the default -1 and the test is >= 0 rather
    // than a test for non-zero.
    if (Object* object = getObject(); object != nullptr && getData().conditionFlag >= 0)
        object->setModelConditionState(getData().conditionFlag);
}

void StatusBitsUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"StatusToSet", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(StatusBitsUpgradeModuleData, statusToSet)},
        {"StatusToClear", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(StatusBitsUpgradeModuleData, statusToClear)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void StatusBitsUpgrade::upgradeImplementation()
{
    if (Object* object = getObject()) {
        // With StatusToSet 0110 and StatusToClear 0100 in binary, an object that starts with 0000
        // goes to 0110 and ends with 0010. Swapping the two calls would leave it with 0110.
        object->setStatus(getData().statusToSet, true);
        object->setStatus(getData().statusToClear, false);
    }
}

void SubObjectsUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"ShowSubObjects", &INI::parseStringListAppend, nullptr,
         MODULE_DATA_OFFSET(SubObjectsUpgradeModuleData, showSubObjects)},
        {"HideSubObjects", &INI::parseStringListAppend, nullptr,
         MODULE_DATA_OFFSET(SubObjectsUpgradeModuleData, hideSubObjects)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void SubObjectsUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    // The conflict is tested here although triggersMet already refuses conflicting upgrades.
    // reapplyIfApplied calls this method without any mask test, and a conflicting upgrade may have
    // arrived since the module first fired.
    if (object == nullptr || conflictIsPresent() || object->getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    TheLogicToClient->drawableShowSubObjects(object->getDrawable(), getData().showSubObjects, getData().hideSubObjects);
}

void UnpauseSpecialPowerUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr,
         MODULE_DATA_OFFSET(UnpauseSpecialPowerUpgradeModuleData, specialPower)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void UnpauseSpecialPowerUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    if (object == nullptr)
        return;
    // Goes through all modules without stopping at a match, as an object may carry several powers
    // built on the same template. Templates are compared by address, so a different template with
    // equal settings does not match. Modules that are not special powers return null and are
    // passed over.
    for (BehaviorModule* module : object->getModules())
        if (SpecialPowerModuleInterface* power = module->getSpecialPower();
            power != nullptr && power->getSpecialPowerTemplate() == getData().specialPower)
            power->pauseCountdown(false);
}

void ExperienceScalarUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"AddXPScalar", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(ExperienceScalarUpgradeModuleData, addXPScalar)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void ExperienceScalarUpgrade::upgradeImplementation()
{
    if (Object* object = getObject(); object != nullptr && object->getExperienceTracker() != nullptr) {
        ExperienceTracker* tracker = object->getExperienceTracker();
        // The bonus is added, not multiplied: a scalar of 1.0 with AddXPScalar 0.5 becomes 1.5,
        // and a second firing makes it 2.0.
        tracker->setExperienceScalar(tracker->getExperienceScalar() + getData().addXPScalar);
    }
}

void MaxHealthUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    // ChangeType is stored as a position in MaxHealthChangeTypeNames and later cast to
    // MaxHealthChangeType, so the list and the enum must keep the same order.
    static const FieldParse table[] = {
        {"AddMaxHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(MaxHealthUpgradeModuleData, addMaxHealth)},
        {"ChangeType", &INI::parseNameIndex, MaxHealthChangeTypeNames,
         MODULE_DATA_OFFSET(MaxHealthUpgradeModuleData, changeType)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

void MaxHealthUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    BodyModuleInterface* body = object != nullptr ? object->getBodyModule() : nullptr;
    if (body == nullptr)
        return;
    // setMaxHealth takes the new total, not the increase: a maximum of 200 with AddMaxHealth 50 is
    // passed as 250.
    body->setMaxHealth(body->getMaxHealth() + getData().addMaxHealth,
                       static_cast<MaxHealthChangeType>(getData().changeType));
}

void ReplaceObjectUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"ReplaceObject", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(ReplaceObjectUpgradeModuleData, replaceObject)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDataTable(chain, table);
}

// Swaps the object for another in a fixed order: copy what is needed from the old one, find the
// new type, clear the old obstacle, destroy, create, place, and then register the new obstacle.
void ReplaceObjectUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    if (object == nullptr || TheThingFactory == nullptr)
        return;
    // Copied by value, because the pointer leads to data of the object that is about to be
    // destroyed. The team is fetched early for the same reason.
    const Matrix3D transform = *object->getTransformMatrix();
    Team* team = object->getTeam();
    // Looked up before anything is changed, so that the early return below leaves both the object
    // and its obstacle in place.
    const ThingTemplate* replacement = TheThingFactory->findTemplateByName(getData().replaceObject);
    if (replacement == nullptr)
        return;
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // The old obstacle is withdrawn while the object still exists and stands at its position.
    if (pathfinder != nullptr)
        pathfinder->updateObstacleForObject(*object, false);
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(object);
    // This module belongs to the destroyed object from here on: only locals are used.
    Object* created = TheThingFactory->createObject(replacement, team);
    if (created == nullptr)
        return;
    // The position must be set before the obstacle is registered, or the pathfinder would get the
    // new object at the place where it was created.
    created->setTransform(transform);
    if (pathfinder != nullptr)
        pathfinder->updateObstacleForObject(*created, true);
    // The replacement appears finished and is never built up, so its create modules are told of
    // the completion here. Without this, whatever they do when a building is completed would not
    // happen.
    for (BehaviorModule* module : created->getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onBuildComplete();
}
