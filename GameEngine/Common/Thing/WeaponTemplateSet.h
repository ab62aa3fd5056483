#pragma once
// WeaponTemplateSet: one "WeaponSet" block of an object type: up to three weapons (PRIMARY,
// SECONDARY, TERTIARY) for a set of weapon-set conditions, with per-slot automatic-choice sources
// and preferred victims. Kept by value in the object type's list; the weapon templates belong to
// the weapon store.

#include "GameEngine/Common/Thing/KindOfMask.h"

#include <cstdint>

class INI;
class ThingTemplate;
class WeaponTemplate;

enum WeaponSlotType : int32_t {
    PRIMARY_WEAPON = 0,
    SECONDARY_WEAPON = 1,
    TERTIARY_WEAPON = 2,
    WEAPONSLOT_COUNT = 3,
};

// Weapon-set conditions: bit i for WeaponSetFlagNames[i].
using WeaponSetFlags = uint32_t;
constexpr int WEAPONSET_COUNT = 17;
extern const char* const WeaponSetFlagNames[WEAPONSET_COUNT + 1];
// "PRIMARY", "SECONDARY", "TERTIARY", null.
extern const char* const WeaponSlotNames[WEAPONSLOT_COUNT + 1];
// Where an order comes from; as flags bit 1 << value (AutoChooseSources).
enum CommandSourceType : int32_t {
    CMD_FROM_PLAYER = 0,
    CMD_FROM_SCRIPT = 1,
    CMD_FROM_AI = 2,
    CMD_FROM_DOZER = 3,
    CMD_DEFAULT_SWITCH_WEAPON = 4,
};
extern const char* const CommandSourceMaskNames[];

class WeaponTemplateSet {
public:
    WeaponTemplateSet() = default;

    // Reads one WeaponSet block (up to its End) into this set, owned by `owner`. A weapon name that
    // no template has leaves its slot empty; name errors are ERROR_BAD_INI.
    void parseWeaponTemplateSet(INI& ini, const ThingTemplate* owner);

    // True when a weapon stands in any of the three slots.
    bool hasAnyWeapons() const;
    // Whether the conditions hold flag `index` (0 to 16); a larger index is ERROR_BUG.
    bool testCondition(int index) const;

    const ThingTemplate* getOwner() const { return m_owner; }
    void setOwner(const ThingTemplate* owner) { m_owner = owner; }
    WeaponSetFlags getConditions() const { return m_conditions; }
    const WeaponTemplate* getNth(WeaponSlotType slot) const { return m_templates[slot]; }
    uint32_t getNthCommandSourceMask(WeaponSlotType slot) const { return m_autoChooseMask[slot]; }
    const KindOfMaskType& getNthPreferredAgainstMask(WeaponSlotType slot) const { return m_preferredAgainst[slot]; }
    bool isShareWeaponReloadTime() const { return m_shareReloadTime; }
    bool isWeaponLockSharedAcrossSets() const { return m_lockSharedAcrossSets; }

    // Field parser of a WeaponSetFlags field by the named-set rules over the 17 condition names.
    static void parseWeaponSetFlags(INI& ini, void* instance, void* store, const void* userData);

private:
    static void parseWeapon(INI& ini, void* instance, void* store, const void* userData);
    static void parseAutoChoose(INI& ini, void* instance, void* store, const void* userData);
    static void parsePreferredAgainst(INI& ini, void* instance, void* store, const void* userData);
    static WeaponSlotType scanSlot(INI& ini);

    const ThingTemplate* m_owner = nullptr;
    WeaponSetFlags m_conditions = 0;
    const WeaponTemplate* m_templates[WEAPONSLOT_COUNT] = {};
    uint32_t m_autoChooseMask[WEAPONSLOT_COUNT] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    KindOfMaskType m_preferredAgainst[WEAPONSLOT_COUNT];
    bool m_shareReloadTime = false;
    bool m_lockSharedAcrossSets = false;
};
