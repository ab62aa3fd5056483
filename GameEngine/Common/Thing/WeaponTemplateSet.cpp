/*
 * Fills a weapon set from its INI block and answers questions about it. The field table mixes two
 * kinds of entry: those with a member's offset write straight to that member, while the slot
 * fields use offset 0 and reach the set through `instance`. A slot field reads a slot name first
 * and uses it as the index into a per-slot array, so one line changes one slot.
 */
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>
#include <strings.h>

// The position is the bit number in WeaponSetFlags, so the order must not change: PLAYER_UPGRADE
// stands at 3 and is bit value 8.
const char* const WeaponSetFlagNames[WEAPONSET_COUNT + 1] = {
    "VETERAN",          "ELITE",          "HERO",          "PLAYER_UPGRADE",       "CRATEUPGRADE_ONE",
    "CRATEUPGRADE_TWO", "VEHICLE_HIJACK", "CARBOMB",       "MINE_CLEARING_DETAIL", "WEAPON_RIDER1",
    "WEAPON_RIDER2",    "WEAPON_RIDER3",  "WEAPON_RIDER4", "WEAPON_RIDER5",        "WEAPON_RIDER6",
    "WEAPON_RIDER7",    "WEAPON_RIDER8",  nullptr,
};

// Must stay in the order of WeaponSlotType, because scanSlot casts the position found here to that
// enum.
const char* const WeaponSlotNames[WEAPONSLOT_COUNT + 1] = {"PRIMARY", "SECONDARY", "TERTIARY", nullptr};

const char* const CommandSourceMaskNames[] = {
    "FROM_PLAYER", "FROM_SCRIPT", "FROM_AI", "FROM_DOZER", "DEFAULT_SWITCH_WEAPON", nullptr,
};

void WeaponTemplateSet::parseWeaponTemplateSet(INI& ini, const ThingTemplate* owner)
{
    static const FieldParse table[] = {
        {"Conditions", &WeaponTemplateSet::parseWeaponSetFlags, nullptr,
         static_cast<int32_t>(offsetof(WeaponTemplateSet, m_conditions))},
        {"Weapon", &WeaponTemplateSet::parseWeapon, nullptr, 0},
        {"AutoChooseSources", &WeaponTemplateSet::parseAutoChoose, nullptr, 0},
        {"PreferredAgainst", &WeaponTemplateSet::parsePreferredAgainst, nullptr, 0},
        {"ShareWeaponReloadTime", &INI::parseBool, nullptr,
         static_cast<int32_t>(offsetof(WeaponTemplateSet, m_shareReloadTime))},
        {"WeaponLockSharedAcrossSets", &INI::parseBool, nullptr,
         static_cast<int32_t>(offsetof(WeaponTemplateSet, m_lockSharedAcrossSets))},
        {nullptr, nullptr, nullptr, 0},
    };
    // Nothing is reset before parsing, so a field the block omits keeps its earlier value. In a
    // new set that means an auto-choose mask of all ones for each slot.
    m_owner = owner;
    ini.parseFields(this, table);
}

bool WeaponTemplateSet::hasAnyWeapons() const
{
    for (const WeaponTemplate* weapon : m_templates) {
        if (weapon != nullptr)
            return true;
    }
    return false;
}

bool WeaponTemplateSet::testCondition(int index) const
{
    // The check must come before the shift, and it rejects negative indexes too. With conditions 5
    // (binary 101), index 2 gives true and index 1 gives false.
    if (index < 0 || index >= WEAPONSET_COUNT)
        throw ERROR_BUG;
    return ((m_conditions >> index) & 1u) != 0;
}

void WeaponTemplateSet::parseWeaponSetFlags(INI& ini, void*, void* store, const void*)
{
    // The named-set parser works on a 64-bit word, so the flags are widened, starting from their
    // present value, and narrowed again afterwards. The 17 conditions fit in 32 bits.
    uint64_t word = *static_cast<WeaponSetFlags*>(store);
    parseNamedSet(ini, WeaponSetFlagNames, &word, WEAPONSET_COUNT);
    *static_cast<WeaponSetFlags*>(store) = static_cast<WeaponSetFlags>(word);
}

WeaponSlotType WeaponTemplateSet::scanSlot(INI& ini)
{
    // Consumes one token, so callers must scan the slot before they read the rest of the line.
    // SECONDARY gives 1.
    return static_cast<WeaponSlotType>(INI::lookupNameIndex(ini.nextToken(), WeaponSlotNames));
}

void WeaponTemplateSet::parseWeapon(INI& ini, void* instance, void*, const void*)
{
    auto* set = static_cast<WeaponTemplateSet*>(instance);
    const WeaponSlotType slot = scanSlot(ini);
    const char* name = ini.nextToken();
    // "None", and a name the weapon store does not hold, leave the slot empty.
    set->m_templates[slot] = strcasecmp(name, "None") == 0
                                 ? nullptr
                                 : findDefinition<WeaponTemplate>(DefinitionKind::WEAPON, AsciiString(name));
}

void WeaponTemplateSet::parseAutoChoose(INI& ini, void* instance, void*, const void*)
{
    auto* set = static_cast<WeaponTemplateSet*>(instance);
    const WeaponSlotType slot = scanSlot(ini);
    // The destination depends on the slot just read, so the address of that element is passed on
    // and the table's store pointer goes unused.
    INI::parseNameFlags(ini, nullptr, &set->m_autoChooseMask[slot], CommandSourceMaskNames);
}

void WeaponTemplateSet::parsePreferredAgainst(INI& ini, void* instance, void*, const void*)
{
    auto* set = static_cast<WeaponTemplateSet*>(instance);
    const WeaponSlotType slot = scanSlot(ini);
    KindOfMaskType::parse(ini, nullptr, &set->m_preferredAgainst[slot], nullptr);
}
