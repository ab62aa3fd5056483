/*
 * Gives pickers their rewards: healing, money, map exploration, free units, veterancy or salvage.
 * CrateCollide::onCollide first calls mayPickUp, which the veterancy and salvage kinds narrow, and
 * then applyCrate. Returning true there uses the crate up, even when the reward came to nothing;
 * false leaves it lying, as with an unknown unit type or a pilot touching something other than his
 * goal. Salvage chances and amounts come from the logic random generator, so the order and number
 * of draws are part of the game's result.
 */
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/PickUpCrateCollides.h"

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <memory>

namespace {

using LogicHelpers::findObject;

// Weapon-set flags (WeaponSetFlagNames) and armor-set flags (ArmorSetFlagNames) of the salvage.
constexpr int32_t WEAPONSET_CRATEUPGRADE_ONE = 4;
constexpr int32_t WEAPONSET_CRATEUPGRADE_TWO = 5;
constexpr int32_t ARMORSET_CRATE_UPGRADE_ONE = 6;
constexpr int32_t ARMORSET_CRATE_UPGRADE_TWO = 7;
// The salvage money's floating text stands this far above the crate.
constexpr float SALVAGE_TEXT_RAISE = 10.0f;

// The deposit with its sound, counted as money the player earned.
void payPlayer(Player& player, uint32_t amount)
{
    player.depositMoney(amount, true);
    player.addMoneyEarned(amount);
}

} // namespace

// --- HealCrateCollide ---

bool HealCrateCollide::applyCrate(Object* picker)
{
    // A picker without a player heals nobody, yet the crate is still used up. Otherwise the
    // healing reaches the members of all the player's teams, wherever they stand.
    if (const Player* player = picker->getControllingPlayer())
        player->forEachTeam([](Team& team) {
            for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
                member->healCompletely();
        });
    playMiscSound(*picker, &MiscAudio::crateHeal);
    return true;
}

// --- MoneyCrateCollide ---

void MoneyCrateCollideModuleData::parseUpgradedBoost(INI& ini, void*, void* store, const void*)
{
    // Reads one entry of the form UpgradeType:Name Boost:250 and appends it, so several lines
    // build a list in file order. Colon, equals sign and blanks all separate words, and the two
    // keywords ignore case. A missing or wrong word throws before anything is stored.
    auto& boosts = *static_cast<std::vector<UpgradedBoost>*>(store);
    const char* word = ini.nextTokenOrNull(" \t=:");
    if (word == nullptr || AsciiString(word).compareNoCase("UpgradeType") != 0)
        throw ERROR_BAD_INI;
    const char* upgrade = ini.nextTokenOrNull(" \t=:");
    const char* boostWord = ini.nextTokenOrNull(" \t=:");
    if (upgrade == nullptr || boostWord == nullptr || AsciiString(boostWord).compareNoCase("Boost") != 0)
        throw ERROR_BAD_INI;
    const char* amount = ini.nextTokenOrNull(" \t=:");
    if (amount == nullptr)
        throw ERROR_BAD_INI;
    // The name is kept as text and looked up at pickup; a name that matches no upgrade is passed
    // over there rather than reported here.
    boosts.push_back({AsciiString(upgrade), INI::scanIntToken(amount)});
}

void MoneyCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MoneyProvided", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(MoneyCrateCollideModuleData, moneyProvided)},
        {"UpgradedBoost", &MoneyCrateCollideModuleData::parseUpgradedBoost, nullptr,
         MODULE_DATA_OFFSET(MoneyCrateCollideModuleData, upgradedBoosts)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

int32_t MoneyCrateCollide::upgradeBoostFor(const Player* player) const
{
    if (player == nullptr || TheUpgradeCenter == nullptr)
        return 0;
    // The first completed upgrade in file order wins; boosts are neither added up nor compared.
    // With entries of 250 and 500 both completed, in that order, the result is 250.
    for (const MoneyCrateCollideModuleData::UpgradedBoost& entry : getData().upgradedBoosts) {
        const UpgradeTemplate* upgrade = TheUpgradeCenter->findUpgrade(entry.upgradeName);
        if (upgrade != nullptr && player->hasUpgradeComplete(upgrade))
            return entry.boost;
    }
    return 0;
}

bool MoneyCrateCollide::applyCrate(Object* picker)
{
    Player* player = picker->getControllingPlayer();
    // Added in 64 bits so that a negative boost gives a negative total instead of wrapping around.
    // With 1000 provided, a boost of 500 pays 1500 and a boost of -1200 gives -200, which pays
    // nothing.
    const int64_t amount = int64_t{getData().moneyProvided} + upgradeBoostFor(player);
    if (player != nullptr && amount > 0)
        payPlayer(*player, static_cast<uint32_t>(amount));
    playMiscSound(*picker, &MiscAudio::crateMoney);
    return true;
}

// --- ShroudCrateCollide ---

bool ShroudCrateCollide::applyCrate(Object* picker)
{
    if (const Player* player = picker->getControllingPlayer(); player != nullptr && ThePartitionManager != nullptr)
        ThePartitionManager->exploreAllCellsForPlayer(player->getPlayerIndex());
    playMiscSound(*picker, &MiscAudio::crateShroud);
    return true;
}

// --- UnitCrateCollide ---

void UnitCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UnitCount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(UnitCrateCollideModuleData, unitCount)},
        {"UnitName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(UnitCrateCollideModuleData, unitName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool UnitCrateCollide::applyCrate(Object* picker)
{
    const ThingTemplate* unitType =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(getData().unitName) : nullptr;
    if (unitType == nullptr)
        return false;
    const Player* player = picker->getControllingPlayer();
    Team* team = player != nullptr ? player->getDefaultTeam() : picker->getTeam();
    for (uint32_t count = 0; count < getData().unitCount; ++count) {
        Object* unit = TheThingFactory->createObject(unitType, team);
        if (unit == nullptr)
            continue;
        SpotSearchOptions options;
        options.minRadius = 0.0f;
        options.maxRadius = PLACEMENT_RADIUS;
        options.placedObject = unit;
        Coord3D position = *picker->getPosition();
        // Without a clear spot the unit goes exactly where the picker stands. The position is set
        // again because the failed search was given its address and may have written to it.
        if (ThePartitionManager == nullptr ||
            !ThePartitionManager->findClearPositionInRings(picker->getPosition(), &options, &position))
            position = *picker->getPosition();
        unit->setFacingAngle(picker->getOrientation());
        unit->setPosition(position);
    }
    playMiscSound(*picker, &MiscAudio::crateFreeUnit);
    return true;
}

// --- VeterancyCrateCollide ---

void VeterancyCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"EffectRange", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(VeterancyCrateCollideModuleData, effectRange)},
        {"AddsOwnerVeterancy", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(VeterancyCrateCollideModuleData, addsOwnerVeterancy)},
        {"IsPilot", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(VeterancyCrateCollideModuleData, isPilot)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

int32_t VeterancyCrateCollide::levelsToGain() const
{
    // With addsOwnerVeterancy the crate object's own level is the gain: a level 2 pilot gives two
    // levels, while a level 0 one has none to give and is refused in mayPickUp.
    return getData().addsOwnerVeterancy ? getObject()->getVeterancyLevel() : 1;
}

bool VeterancyCrateCollide::mayPickUp(const Object* picker) const
{
    if (!CrateCollide::mayPickUp(picker) || picker->isEffectivelyDead() || picker->isSignificantlyAirborne())
        return false;
    const int32_t levels = levelsToGain();
    if (levels < 1)
        return false;
    const ExperienceTracker* experience = picker->getExperienceTracker();
    if (experience == nullptr || !experience->isTrainable() || !experience->canGainExpForLevel(levels))
        return false;
    // A pilot may only enter a unit of the same player, and not one currently using an air
    // locomotor. Plain crates skip both tests.
    if (getData().isPilot &&
        (getObject()->getControllingPlayer() != picker->getControllingPlayer() || picker->isUsingAirLocomotor()))
        return false;
    return true;
}

bool VeterancyCrateCollide::applyCrate(Object* picker)
{
    // A pilot (a crate object with an AI) gives his levels only to the unit he is heading for; a
    // plain crate rewards whoever touches it.
    Object* crate = getObject();
    if (!isActionTarget(*picker))
        return false;
    const int32_t levels = levelsToGain();
    const bool scaled = !getData().isPilot;
    // Tests the tracker again, because mayPickUp looked only at the picker while a ranged crate
    // also reaches units around it.
    auto promote = [levels, scaled](Object& unit) {
        if (ExperienceTracker* experience = unit.getExperienceTracker();
            experience != nullptr && experience->isTrainable())
            experience->gainExpForLevel(levels, scaled);
    };
    if (getData().effectRange == 0) {
        promote(*picker);
    } else if (ThePartitionManager != nullptr) {
        // Limits the search to objects of the picker's player that share its map status. The
        // filter list ends in a null pointer, and the filters are passed by address, so they must
        // stay alive during the search.
        PartitionFilterPlayer samePlayer(picker->getControllingPlayer(), true);
        PartitionFilterSameMapStatus sameMap(*picker);
        PartitionFilter* filters[] = {&samePlayer, &sameMap, nullptr};
        std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
            *picker->getPosition(), static_cast<float>(getData().effectRange), FROM_CENTER_2D, filters, ITER_FASTEST));
        // The picker gets no separate promotion; in this branch it gains only as one of the
        // objects found.
        for (Object* unit = found != nullptr ? found->first() : nullptr; unit != nullptr; unit = found->next())
            promote(*unit);
    }
    // The name moves while the pilot still exists, since onCollide destroys him once this returns
    // true. Scripts that refer to the pilot by name then find the unit.
    if (getData().isPilot)
        transferScriptName(*crate, *picker);
    return true;
}

// --- SalvageCrateCollide ---

void SalvageCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"WeaponChance", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(SalvageCrateCollideModuleData, weaponChance)},
        {"LevelChance", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(SalvageCrateCollideModuleData, levelChance)},
        {"MoneyChance", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(SalvageCrateCollideModuleData, moneyChance)},
        {"MinMoney", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(SalvageCrateCollideModuleData, minMoney)},
        {"MaxMoney", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(SalvageCrateCollideModuleData, maxMoney)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SalvageCrateCollide::mayPickUp(const Object* picker) const
{
    static const KindOfType salvager = KindOfMaskType::bitOf("SALVAGER");
    return CrateCollide::mayPickUp(picker) && picker->hasKindOf(salvager);
}

// Armor climbs from no flag to ONE to TWO, and TWO refuses further steps. The first flag is
// cleared when the second is set, and the model conditions change along with them. No chance is
// rolled, so an eligible picker always gets the step.
bool SalvageCrateCollide::upgradeArmor(Object& picker) const
{
    static const KindOfType armorSalvager = KindOfMaskType::bitOf("ARMOR_SALVAGER");
    static const int conditionOne = ModelConditionFlags::bitOf("ARMORSET_CRATEUPGRADE_ONE");
    static const int conditionTwo = ModelConditionFlags::bitOf("ARMORSET_CRATEUPGRADE_TWO");
    if (!picker.hasKindOf(armorSalvager) || picker.getBodyModule() == nullptr ||
        picker.testArmorSetFlag(ARMORSET_CRATE_UPGRADE_TWO))
        return false;
    if (picker.testArmorSetFlag(ARMORSET_CRATE_UPGRADE_ONE)) {
        picker.clearArmorSetFlag(ARMORSET_CRATE_UPGRADE_ONE);
        picker.setArmorSetFlag(ARMORSET_CRATE_UPGRADE_TWO);
        picker.clearAndSetModelConditionState(conditionOne, conditionTwo);
    } else {
        picker.setArmorSetFlag(ARMORSET_CRATE_UPGRADE_ONE);
        picker.setModelConditionState(conditionOne);
    }
    return true;
}

// Climbs two steps like upgradeArmor, but only when the roll succeeds. A false answer, whether
// from the kind, the top step or the roll, hands the crate on to gainLevel.
bool SalvageCrateCollide::upgradeWeapon(Object& picker) const
{
    static const KindOfType weaponSalvager = KindOfMaskType::bitOf("WEAPON_SALVAGER");
    const float chance = getData().weaponChance;
    if (!picker.hasKindOf(weaponSalvager) || picker.testWeaponSetFlag(WEAPONSET_CRATEUPGRADE_TWO))
        return false;
    // With a chance of 0.25, a roll of 0.2 succeeds and 0.25 fails. A chance of exactly 1 draws no
    // number, so changing it to or from 1 shifts the later draws of the logic generator.
    if (chance != 1.0f && getLogicRandomReal(0.0f, 1.0f) >= chance)
        return false;
    if (picker.testWeaponSetFlag(WEAPONSET_CRATEUPGRADE_ONE)) {
        picker.clearWeaponSetFlag(WEAPONSET_CRATEUPGRADE_ONE);
        picker.setWeaponSetFlag(WEAPONSET_CRATEUPGRADE_TWO);
    } else {
        picker.setWeaponSetFlag(WEAPONSET_CRATEUPGRADE_ONE);
    }
    return true;
}

bool SalvageCrateCollide::gainLevel(Object& picker) const
{
    ExperienceTracker* experience = picker.getExperienceTracker();
    const float chance = getData().levelChance;
    // These tests come before the roll, so a unit that cannot gain a level uses up no random
    // number.
    if (experience == nullptr || picker.getVeterancyLevel() >= LEVEL_HEROIC || !experience->isTrainable())
        return false;
    if (chance != 1.0f && getLogicRandomReal(0.0f, 1.0f) >= chance)
        return false;
    experience->gainExpForLevel(1, true);
    return true;
}

void SalvageCrateCollide::giveMoney(Object& picker) const
{
    const int32_t low = getData().minMoney;
    const int32_t high = getData().maxMoney;
    const int32_t amount = low == high ? low : getLogicRandomInt(low, high);
    Player* player = picker.getControllingPlayer();
    // Zero or less pays nothing and shows no text, which also keeps a negative amount from
    // becoming a huge unsigned one.
    if (amount > 0 && player != nullptr) {
        payPlayer(*player, static_cast<uint32_t>(amount));
        if (TheLogicToClient != nullptr) {
            Coord3D position = *getObject()->getPosition();
            position.z += SALVAGE_TEXT_RAISE;
            TheLogicToClient->uiCashText(amount, position, player->getPlayerColor());
        }
    }
}

bool SalvageCrateCollide::applyCrate(Object* picker)
{
    // The order is a priority, and the first success ends the chain, so a crate gives one reward.
    // A picker that is both kinds of salvager normally takes armor from its first two crates and
    // rolls for a weapon from the third; money is what remains when all three refuse.
    if (upgradeArmor(*picker) || upgradeWeapon(*picker) || gainLevel(*picker)) {
        playMiscSound(*picker, &MiscAudio::crateSalvage);
    } else {
        giveMoney(*picker);
        playMiscSound(*picker, &MiscAudio::crateMoney);
    }
    // Counted for every salvage crate a player's unit collects, whatever the reward was.
    if (Player* player = picker->getControllingPlayer())
        player->addAcademySalvageCollected();
    return true;
}
