/*
 * Implements modules that act on an object when it is created or when its construction completes.
 * Creation work sits in onCreate and completion work in onBuildComplete; both reach the object
 * through getObject and its players or modules from there. Kinds that must act once test
 * shouldDoOnBuildComplete and then call the base onBuildComplete, which clears the shared pending
 * flag. Settings come from each kind's module data, filled through its field table.
 */
#include "GameEngine/GameLogic/Object/Create/CreateModule.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The position in this list is the value stored in slotToLock, so the order matters: SECONDARY
// stores 1. The null entry ends the list.
const char* const weaponSlotNames[] = {"PRIMARY", "SECONDARY", "TERTIARY", nullptr};

constexpr int PREORDER_MODEL_CONDITION = 95;

// Every player of the list, from the last index down to 0.
template <typename Visit>
void forEachPlayerFromLast(Visit&& visit)
{
    // With no player list the visitor is not called. Empty player slots are skipped, so visitors
    // receive a reference that needs no null test.
    if (ThePlayerList == nullptr)
        return;
    for (int32_t index = ThePlayerList->getPlayerCount() - 1; index >= 0; --index)
        if (Player* player = ThePlayerList->getNthPlayer(index))
            visit(*player);
}

} // namespace

void CreateModuleData::buildFieldParse(FieldParseChain& chain)
{
    // Holds just the terminator row, so kinds using this data accept no fields of their own.
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    chain.add(table, 0);
}

void CreateModule::xfer(Xfer& xfer)
{
    // The base part comes before the flag; loading reads in the same order, so moving either line
    // breaks existing saves.
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xfer.xferBool(m_buildCompletePending);
}

// --- LockWeaponCreate ---

void LockWeaponCreateModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"SlotToLock", &INI::parseNameIndex, weaponSlotNames,
         MODULE_DATA_OFFSET(LockWeaponCreateModuleData, slotToLock)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void LockWeaponCreate::onBuildComplete()
{
    // Clears the pending flag without testing it first, so a repeated completion call sets the
    // same lock again.
    CreateModule::onBuildComplete();
    if (Object* object = getObject())
        object->setWeaponLock(getData().slotToLock, LOCKED_PERMANENTLY);
}

// --- Supply buildings ---

void SupplyCenterCreate::onBuildComplete()
{
    // The test has to come before the base call, which clears the flag it reads. Without it a
    // second completion report would add the building to the players' lists again.
    if (!shouldDoOnBuildComplete())
        return;
    CreateModule::onBuildComplete();
    if (Object* object = getObject()) {
        // Players are given the object's ID, not a pointer, so their lists do not depend on the
        // object's address.
        const ObjectID id = object->getID();
        forEachPlayerFromLast([id](Player& player) { player.addSupplyCenter(id); });
    }
}

void SupplyWarehouseCreate::onCreate()
{
    // A saved game brings its players' warehouse lists; every game start, a new one too, runs with the
    // logic's loading flag set, so only a save file being read counts here.
    if (TheGameState != nullptr && TheGameState->isLoading())
        return;
    if (Object* object = getObject()) {
        const ObjectID id = object->getID();
        forEachPlayerFromLast([id](Player& player) { player.addSupplyWarehouse(id); });
    }
}

// --- GrantUpgradeCreate ---

void GrantUpgradeCreateModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"UpgradeToGrant", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(GrantUpgradeCreateModuleData, upgradeToGrant)},
        {"ExemptStatus", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(GrantUpgradeCreateModuleData, exemptStatus)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Looks the upgrade up by name at each call, then follows its type: a player upgrade goes to the
// controlling player, any other type is given to the object through its mask. Returns false
// without granting when the object, the upgrade or, for a player upgrade, the player is absent.
bool GrantUpgradeCreate::grant()
{
    Object* object = getObject();
    const UpgradeTemplate* upgrade =
        TheUpgradeCenter != nullptr && TheNameKeyGenerator != nullptr
            ? TheUpgradeCenter->findUpgradeByKey(TheNameKeyGenerator->nameToKey(getData().upgradeToGrant))
            : nullptr;
    if (object == nullptr || upgrade == nullptr)
        return false;
    if (upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER) {
        Player* player = object->getControllingPlayer();
        if (player == nullptr)
            return false;
        player->addUpgrade(upgrade, Upgrade::STATUS_COMPLETE);
    } else {
        object->giveUpgrade(upgrade->getUpgradeMask());
    }
    return true;
}

void GrantUpgradeCreate::onCreate()
{
    const uint64_t underConstruction = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    Object* object = getObject();
    // Goes on only if ExemptStatus contains the under-construction bit and the object does not
    // have that status now. An object still being built gets its upgrade from onBuildComplete
    // instead.
    if (object == nullptr || (getData().exemptStatus & underConstruction) == 0 ||
        object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    // The statistics are touched only after a successful grant. The player is tested again because
    // an object upgrade can be granted without one. The template is looked up a second time since
    // grant() returns just a bool.
    if (grant())
        if (Player* player = object->getControllingPlayer())
            player->addAcademyUpgradeGranted(
                TheUpgradeCenter != nullptr && TheNameKeyGenerator != nullptr
                    ? TheUpgradeCenter->findUpgradeByKey(TheNameKeyGenerator->nameToKey(getData().upgradeToGrant))
                    : nullptr);
}

void GrantUpgradeCreate::onBuildComplete()
{
    // Independent of onCreate, which leaves the pending flag alone: a completion call after a
    // grant at creation still grants here.
    if (!shouldDoOnBuildComplete())
        return;
    CreateModule::onBuildComplete();
    grant();
}

// --- PreorderCreate ---

void PreorderCreate::onBuildComplete()
{
    Object* object = getObject();
    if (object == nullptr)
        return;
    // Both branches write the condition, so a repeated call follows the player's present flag and
    // removes a state set earlier. An object without a player counts as not preordered.
    const Player* player = object->getControllingPlayer();
    if (player != nullptr && player->isPreorder())
        object->setModelConditionState(PREORDER_MODEL_CONDITION);
    else
        object->clearModelConditionState(PREORDER_MODEL_CONDITION);
}

// --- SpecialPowerCreate ---

void SpecialPowerCreate::onBuildComplete()
{
    if (!shouldDoOnBuildComplete())
        return;
    CreateModule::onBuildComplete();
    // Asks each module for its special power interface; modules that have none return null and are
    // passed over, so one create module serves every power on the object.
    if (Object* object = getObject())
        for (BehaviorModule* module : object->getModules())
            if (SpecialPowerModuleInterface* power = module->getSpecialPower())
                power->onSpecialPowerCreation();
}

// --- VeterancyGainCreate ---

void VeterancyGainCreateModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"StartingLevel", &INI::parseNameIndex, VeterancyNames,
         MODULE_DATA_OFFSET(VeterancyGainCreateModuleData, startingLevel)},
        {"ScienceRequired", &INI::parseScience, nullptr,
         MODULE_DATA_OFFSET(VeterancyGainCreateModuleData, scienceRequired)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void VeterancyGainCreate::onCreate()
{
    Object* object = getObject();
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player == nullptr)
        return;
    const ScienceType science = getData().scienceRequired;
    // The value -1 means no science is required. Otherwise a player lacking the science leaves the
    // object's level untouched.
    if (science != -1 && !player->hasScience(science))
        return;
    ExperienceTracker* tracker = object->getExperienceTracker();
    // Sets a minimum, so an object already above StartingLevel is not lowered. Objects that cannot
    // be trained are skipped.
    if (tracker != nullptr && tracker->isTrainable())
        tracker->setMinVeterancyLevel(getData().startingLevel);
}
