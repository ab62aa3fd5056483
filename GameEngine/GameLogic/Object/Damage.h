#pragma once
// DamageInfo: one hit, heal, kill or push travelling from its cause to the victim's body. The
// attacker fills the input; the body fills the output. A value type: objects keep whole copies of
// the last damage they took, and unit orders carry one, so it is saved with the game.
//
// Damage and death types are indices into DamageTypeNames and DeathTypeNames.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class ThingTemplate;

// Damage types the logic tests by index.
enum DamageTypeIndex : int32_t {
    DAMAGE_EXPLOSION = 0,
    DAMAGE_CRUSH = 1,
    DAMAGE_SMALL_ARMS = 3,
    DAMAGE_FLAME = 6,
    DAMAGE_LASER = 7,
    DAMAGE_SNIPER = 8,
    DAMAGE_POISON = 9,
    DAMAGE_HEALING = 10,
    DAMAGE_UNRESISTABLE = 11,
    DAMAGE_WATER = 12,
    DAMAGE_DEPLOY = 13,
    DAMAGE_SURRENDER = 14,
    DAMAGE_PENALTY = 17,
    DAMAGE_FALLING = 18,
    DAMAGE_DISARM = 20,
    DAMAGE_PARTICLE_BEAM = 22,
    DAMAGE_SUBDUAL_UNRESISTABLE = 34,
};

// Death types the logic tests by index.
enum DeathTypeIndex : int32_t {
    DEATH_NORMAL = 0,
    DEATH_NONE = 1,
    DEATH_CRUSHED = 2,
    DEATH_BURNED = 3,
    DEATH_EXPLODED = 4,
    DEATH_POISONED = 5,
    DEATH_TOPPLED = 6,
    DEATH_FLOODED = 7,
    DEATH_LASERED = 9,
    DEATH_DETONATED = 10,
    DEATH_SPLATTED = 11,
    DEATH_POISONED_BETA = 12,
    DEATH_EXTRA_4 = 15,
};

// The amount of a hit that takes whatever health is left (suicide, complete heal).
constexpr float HUGE_DAMAGE_AMOUNT = 999999.0f;

class DamageInfoInput : public Snapshot {
public:
    ObjectID sourceID = INVALID_ID;
    // The source's type; kept when the source object is gone. Not owned.
    const ThingTemplate* sourceTemplate = nullptr;
    // Bit n: player index n caused it.
    uint16_t sourcePlayerMask = 0;
    int32_t damageType = DAMAGE_EXPLOSION;
    int32_t damageStatusType = 0;
    // DAMAGE_UNRESISTABLE: the damage type chooses the damage effects.
    int32_t damageFXType = DAMAGE_UNRESISTABLE;
    int32_t deathType = DEATH_NORMAL;
    float amount = 0.0f;
    bool kill = false;
    Coord3D shockWaveVector{};
    float shockWaveAmount = 0.0f;
    float shockWaveRadius = 0.0f;
    float shockWaveTaperOff = 0.0f;

    // The type that chooses the damage effects.
    int32_t effectiveDamageFXType() const { return damageFXType == DAMAGE_UNRESISTABLE ? damageType : damageFXType; }

    void crc(Xfer&) override {}
    // Version 3; version 1 records keep the damage-effect type's default, versions 1 and 2 have no
    // template. A template name that no type has loads as none.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class DamageInfoOutput : public Snapshot {
public:
    // What the body applied after its own adjustments; may exceed the health it had.
    float actualDamageDealt = 0.0f;
    // The health actually lost.
    float actualDamageClipped = 0.0f;
    bool noEffect = false;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class DamageInfo : public Snapshot {
public:
    DamageInfoInput in;
    DamageInfoOutput out;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};
