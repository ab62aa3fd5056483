/*
 * Holds fixed lists that tie a name to a number by its position, plus a counter for them. A null
 * pointer closes each list, and nameListCount relies on it. Inserting or reordering an entry
 * renumbers the names after it. The kind-of names alone come in two variants, which kindOfNames
 * picks by build.
 */
#include "GameEngine/Common/INI/NameLists.h"

#include "GameEngine/Common/System/Version.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Kind-of names of the expansion; the base game calls index 106 "AIRFIELD".
const char* const ExpansionKindOfNames[KINDOF_COUNT + 1] = {
    "OBSTACLE",
    "SELECTABLE",
    "IMMOBILE",
    "CAN_ATTACK",
    "STICK_TO_TERRAIN_SLOPE",
    "CAN_CAST_REFLECTIONS",
    "SHRUBBERY",
    "STRUCTURE",
    "INFANTRY",
    "VEHICLE",
    "AIRCRAFT",
    "HUGE_VEHICLE",
    "DOZER",
    "HARVESTER",
    "COMMANDCENTER",
    "LINEBUILD",
    "SALVAGER",
    "WEAPON_SALVAGER",
    "TRANSPORT",
    "BRIDGE",
    "LANDMARK_BRIDGE",
    "BRIDGE_TOWER",
    "PROJECTILE",
    "PRELOAD",
    "NO_GARRISON",
    "WAVEGUIDE",
    "WAVE_EFFECT",
    "NO_COLLIDE",
    "REPAIR_PAD",
    "HEAL_PAD",
    "STEALTH_GARRISON",
    "CASH_GENERATOR",
    "DRAWABLE_ONLY",
    "MP_COUNT_FOR_VICTORY",
    "REBUILD_HOLE",
    "SCORE",
    "SCORE_CREATE",
    "SCORE_DESTROY",
    "NO_HEAL_ICON",
    "CAN_RAPPEL",
    "PARACHUTABLE",
    "CAN_BE_REPULSED",
    "MOB_NEXUS",
    "IGNORED_IN_GUI",
    "CRATE",
    "CAPTURABLE",
    "CLEARED_BY_BUILD",
    "SMALL_MISSILE",
    "ALWAYS_VISIBLE",
    "UNATTACKABLE",
    "MINE",
    "CLEANUP_HAZARD",
    "PORTABLE_STRUCTURE",
    "ALWAYS_SELECTABLE",
    "ATTACK_NEEDS_LINE_OF_SIGHT",
    "WALK_ON_TOP_OF_WALL",
    "DEFENSIVE_WALL",
    "FS_POWER",
    "FS_FACTORY",
    "FS_BASE_DEFENSE",
    "FS_TECHNOLOGY",
    "AIRCRAFT_PATH_AROUND",
    "LOW_OVERLAPPABLE",
    "FORCEATTACKABLE",
    "AUTO_RALLYPOINT",
    "TECH_BUILDING",
    "POWERED",
    "PRODUCED_AT_HELIPAD",
    "DRONE",
    "CAN_SEE_THROUGH_STRUCTURE",
    "BALLISTIC_MISSILE",
    "CLICK_THROUGH",
    "SUPPLY_SOURCE_ON_PREVIEW",
    "PARACHUTE",
    "GARRISONABLE_UNTIL_DESTROYED",
    "BOAT",
    "IMMUNE_TO_CAPTURE",
    "HULK",
    "SHOW_PORTRAIT_WHEN_CONTROLLED",
    "SPAWNS_ARE_THE_WEAPONS",
    "CANNOT_BUILD_NEAR_SUPPLIES",
    "SUPPLY_SOURCE",
    "REVEAL_TO_ALL",
    "DISGUISER",
    "INERT",
    "HERO",
    "IGNORES_SELECT_ALL",
    "DONT_AUTO_CRUSH_INFANTRY",
    "CLIFF_JUMPER",
    "FS_SUPPLY_DROPZONE",
    "FS_SUPERWEAPON",
    "FS_BLACK_MARKET",
    "FS_SUPPLY_CENTER",
    "FS_STRATEGY_CENTER",
    "MONEY_HACKER",
    "ARMOR_SALVAGER",
    "REVEALS_ENEMY_PATHS",
    "BOOBY_TRAP",
    "FS_FAKE",
    "FS_INTERNET_CENTER",
    "BLAST_CRATER",
    "PROP",
    "OPTIMIZED_TREE",
    "FS_ADVANCED_TECH",
    "FS_BARRACKS",
    "FS_WARFACTORY",
    "FS_AIRFIELD",
    "AIRCRAFT_CARRIER",
    "NO_SELECT",
    "REJECT_UNMANNED",
    "CANNOT_RETALIATE",
    "TECH_BASE_DEFENSE",
    "EMP_HARDENED",
    "DEMOTRAP",
    "CONSERVATIVE_BUILDING",
    "IGNORE_DOCKING_BONES",
    nullptr,
};

} // namespace

// Both variants have the same length and differ in one entry, so an index means the same place in
// either. The pointer refers to static storage, so callers may keep it and must not free it.
const char* const* kindOfNamesFor(bool expansion)
{
    // Built once, on the first call with either argument; the language lets just one thread run
    // the initializer while others wait.
    static const std::array<const char*, KINDOF_COUNT + 1> BaseKindOfNames = [] {
        std::array<const char*, KINDOF_COUNT + 1> names{};
        // The copied range takes in the closing null, and the array has the same KINDOF_COUNT + 1
        // slots.
        std::copy(std::begin(ExpansionKindOfNames), std::end(ExpansionKindOfNames), names.begin());
        // Replaces FS_AIRFIELD, counting OBSTACLE as 0. The number is written by hand: an entry
        // added before that place would make this rename the wrong kind.
        names[106] = "AIRFIELD";
        return names;
    }();
    return expansion ? ExpansionKindOfNames : BaseKindOfNames.data();
}

// The build is asked on every call, so the answer follows isExpansionBuild with no choice
// remembered here.
const char* const* kindOfNames()
{
    return kindOfNamesFor(isExpansionBuild());
}

// The names run from NONE at 0 to DEPLOYED at 44, more than a 32-bit mask can hold at one bit per
// name. Some also occur among the kind-of names at other places (IMMOBILE is 42 here and 2 there),
// so an index means something only together with its list.
const char* const ObjectStatusNames[OBJECT_STATUS_COUNT + 1] = {
    "NONE",
    "DESTROYED",
    "CAN_ATTACK",
    "UNDER_CONSTRUCTION",
    "UNSELECTABLE",
    "NO_COLLISIONS",
    "NO_ATTACK",
    "AIRBORNE_TARGET",
    "PARACHUTING",
    "REPULSOR",
    "HIJACKED",
    "AFLAME",
    "BURNED",
    "WET",
    "IS_FIRING_WEAPON",
    "IS_BRAKING",
    "STEALTHED",
    "DETECTED",
    "CAN_STEALTH",
    "SOLD",
    "UNDERGOING_REPAIR",
    "RECONSTRUCTING",
    "MASKED",
    "IS_ATTACKING",
    "USING_ABILITY",
    "IS_AIMING_WEAPON",
    "NO_ATTACK_FROM_AI",
    "IGNORING_STEALTH",
    "IS_CARBOMB",
    "DECK_HEIGHT_OFFSET",
    "STATUS_RIDER1",
    "STATUS_RIDER2",
    "STATUS_RIDER3",
    "STATUS_RIDER4",
    "STATUS_RIDER5",
    "STATUS_RIDER6",
    "STATUS_RIDER7",
    "STATUS_RIDER8",
    "FAERIE_FIRE",
    "KILLING_SELF",
    "REASSIGN_PARKING",
    "BOOBY_TRAPPED",
    "IMMOBILE",
    "DISGUISED",
    "DEPLOYED",
    nullptr,
};

// EXPLOSION is 0 and FLESHY_SNIPER 38. The SUBDUAL names cover 31 to 34, so they would straddle
// two 32-bit words if packed one bit each.
const char* const DamageTypeNames[DAMAGE_TYPE_COUNT + 1] = {
    "EXPLOSION",
    "CRUSH",
    "ARMOR_PIERCING",
    "SMALL_ARMS",
    "GATTLING",
    "RADIATION",
    "FLAME",
    "LASER",
    "SNIPER",
    "POISON",
    "HEALING",
    "UNRESISTABLE",
    "WATER",
    "DEPLOY",
    "SURRENDER",
    "HACK",
    "KILL_PILOT",
    "PENALTY",
    "FALLING",
    "MELEE",
    "DISARM",
    "HAZARD_CLEANUP",
    "PARTICLE_BEAM",
    "TOPPLING",
    "INFANTRY_MISSILE",
    "AURORA_BOMB",
    "LAND_MINE",
    "JET_MISSILES",
    "STEALTHJET_MISSILES",
    "MOLOTOV_COCKTAIL",
    "COMANCHE_VULCAN",
    "SUBDUAL_MISSILE",
    "SUBDUAL_VEHICLE",
    "SUBDUAL_BUILDING",
    "SUBDUAL_UNRESISTABLE",
    "MICROWAVE",
    "KILL_GARRISONED",
    "STATUS",
    "FLESHY_SNIPER",
    nullptr,
};

// In a death-type set the name at index i is bit (i - 1) mod 32: NONE bit 0, NORMAL bit 31.
const char* const DeathTypeNames[DEATH_TYPE_COUNT + 1] = {
    "NORMAL",   "NONE",    "CRUSHED",   "BURNED",   "EXPLODED",       "POISONED", "TOPPLED", "FLOODED",
    "SUICIDED", "LASERED", "DETONATED", "SPLATTED", "POISONED_BETA",  "EXTRA_2",  "EXTRA_3", "EXTRA_4",
    "EXTRA_5",  "EXTRA_6", "EXTRA_7",   "EXTRA_8",  "POISONED_GAMMA", nullptr,
};

// DEFAULT at 0 is the one entry without the DISABLED_ prefix. In the rest the prefix is part of
// the name: DISABLED_EMP is 2, and a bare EMP is not in the list.
const char* const DisabledTypeNames[DISABLED_TYPE_COUNT + 1] = {
    "DEFAULT",
    "DISABLED_HACKED",
    "DISABLED_EMP",
    "DISABLED_HELD",
    "DISABLED_PARALYZED",
    "DISABLED_UNMANNED",
    "DISABLED_UNDERPOWERED",
    "DISABLED_FREEFALL",
    "DISABLED_AWESTRUCK",
    "DISABLED_BRAINWASHED",
    "DISABLED_SUBDUED",
    "DISABLED_SCRIPT_DISABLED",
    "DISABLED_SCRIPT_UNDERPOWERED",
    nullptr,
};

// In a veterancy set: VETERAN bit 0, ELITE bit 1, HEROIC bit 2, REGULAR bit 31.
const char* const VeterancyNames[VETERANCY_LEVEL_COUNT + 1] = {
    "REGULAR", "VETERAN", "ELITE", "HEROIC", nullptr,
};

// The size comes from SHADOW_TYPE_COUNT, so a name too many fails to compile, whereas a name too
// few compiles and leaves extra nulls at the end. The same holds for the other lists sized this
// way.
const char* const ShadowTypeNames[SHADOW_TYPE_COUNT + 1] = {"SHADOW_DECAL",
                                                            "SHADOW_VOLUME",
                                                            "SHADOW_PROJECTION",
                                                            "SHADOW_DYNAMIC_PROJECTION",
                                                            "SHADOW_DIRECTIONAL_PROJECTION",
                                                            "SHADOW_ALPHA_DECAL",
                                                            "SHADOW_ADDITIVE_DECAL",
                                                            nullptr};

// GROUND is 0 and RUBBLE 4, so nameListCount answers 5.
const char* const SurfaceTypeNames[SURFACE_TYPE_COUNT + 1] = {
    "GROUND", "WATER", "CLIFF", "AIR", "RUBBLE", nullptr,
};

// Walks to the first null and leaves it out of the count: VeterancyNames gives 4. A null list
// gives 0, but a list without a closing null would be read past its end.
int nameListCount(const char* const* names)
{
    int count = 0;
    if (names != nullptr)
        while (names[count] != nullptr)
            ++count;
    return count;
}
