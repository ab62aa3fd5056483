#pragma once
// DamageInfo: one hit, heal, kill or push. The attacker fills in the request (`in`); the victim's
// body works it out and fills in the outcome (`out`). A record is a value and is copied whole.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class ThingTemplate;

class DamageInfoInput {
public:
    ObjectID m_sourceID = INVALID_ID;
    // The type of the source, kept when the source object is gone.
    const ThingTemplate* m_sourceTemplate = nullptr;
    // Bit n: player index n caused it (used when there is no source object).
    uint16_t m_sourcePlayerMask = 0;
    int32_t m_damageType = 0;       // EXPLOSION
    int32_t m_damageStatusType = 0; // object status applied with the damage
    int32_t m_damageFXType = 11;    // UNRESISTABLE: the damage type chooses the effects
    int32_t m_deathType = 0;        // NORMAL
    float m_amount = 0.0f;          // for HEALING the amount healed
    bool m_kill = false;            // the body takes its whole current health
    Coord3D m_shockWaveVector{0.0f, 0.0f, 0.0f};
    float m_shockWaveAmount = 0.0f;
    float m_shockWaveRadius = 0.0f;
    float m_shockWaveTaperOff = 0.0f;
};

class DamageInfoOutput {
public:
    // After the body's own adjustments (armor and the like); may exceed the health it had.
    float m_actualDamageDealt = 0.0f;
    // The health actually lost.
    float m_actualDamageClipped = 0.0f;
    bool m_noEffect = false;
};

class DamageInfo {
public:
    DamageInfoInput in;
    DamageInfoOutput out;
};
