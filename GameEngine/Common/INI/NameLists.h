#pragma once
// The definition vocabulary: names of object kinds, statuses, damage, death, disabled states,
// veterancy levels, movement surfaces and shadow kinds. Each list is in index order from 0 and ends with a null
// entry; where a list feeds a bit set the index is the bit number (death types and veterancy
// levels excepted: NamedSet.h). Names are matched ignoring case.

#include "GameEngine/Settings/XferValueTypes.h" // KINDOF_COUNT

constexpr int OBJECT_STATUS_COUNT = 45;
constexpr int DAMAGE_TYPE_COUNT = 39;
constexpr int DEATH_TYPE_COUNT = 21;
constexpr int DISABLED_TYPE_COUNT = 13;
constexpr int VETERANCY_LEVEL_COUNT = 4;
constexpr int SURFACE_TYPE_COUNT = 5;
constexpr int SHADOW_TYPE_COUNT = 7;

// The kind-of names of this program: index 106 is "FS_AIRFIELD" in the expansion and "AIRFIELD"
// in the base game.
const char* const* kindOfNames();
// The kind-of names of either program.
const char* const* kindOfNamesFor(bool expansion);

extern const char* const ObjectStatusNames[OBJECT_STATUS_COUNT + 1];
extern const char* const DamageTypeNames[DAMAGE_TYPE_COUNT + 1];
extern const char* const DeathTypeNames[DEATH_TYPE_COUNT + 1];
extern const char* const DisabledTypeNames[DISABLED_TYPE_COUNT + 1];
extern const char* const VeterancyNames[VETERANCY_LEVEL_COUNT + 1];
extern const char* const SurfaceTypeNames[SURFACE_TYPE_COUNT + 1];
// Shadow kinds of models and decals (bit i of a shadow set for name i).
extern const char* const ShadowTypeNames[SHADOW_TYPE_COUNT + 1];
// The shadow bits, one per name above.
constexpr uint8_t SHADOW_DECAL = 0x01;
constexpr uint8_t SHADOW_VOLUME = 0x02;
constexpr uint8_t SHADOW_PROJECTION = 0x04;
constexpr uint8_t SHADOW_DYNAMIC_PROJECTION = 0x08;
constexpr uint8_t SHADOW_DIRECTIONAL_PROJECTION = 0x10;
constexpr uint8_t SHADOW_ALPHA_DECAL = 0x20;
constexpr uint8_t SHADOW_ADDITIVE_DECAL = 0x40;
// Distribution names: RandomVariable::DistributionNames.

// Number of names before the null entry.
int nameListCount(const char* const* names);
