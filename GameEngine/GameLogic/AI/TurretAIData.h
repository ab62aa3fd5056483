#pragma once
// TurretAIData: the definition of one turret, read from a `Turret` or `AltTurret` block of an AI
// module's definition. Angles are read in degrees and kept in radians; rates in degrees per second,
// kept in radians per logic frame; times in milliseconds, kept in logic frames (rounded up).
//
// Read-only after loading; shared by every turret made from it.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // WEAPONSLOT_COUNT

#include <cstdint>

class INI;
struct FieldParse;

class TurretAIData : public MemoryPoolObject {
    MEMORY_POOL_GLUE(TurretAIData)
public:
    TurretAIData();

    // The block's rows, in the order of the fields.
    static const FieldParse* fieldParseTable();
    // Reads the block (up to its End) into a new record; errors pass on and the record is freed.
    static TurretAIData* parse(INI& ini);

    // Whether the turret fires weapon slot `slot`.
    bool controlsSlot(int32_t slot) const
    {
        return slot >= 0 && slot < WEAPONSLOT_COUNT && (controlledWeaponSlots & (1u << slot)) != 0;
    }

    float turnRate = 0.01f;  // radians per frame
    float pitchRate = 0.01f; // radians per frame
    float naturalTurretAngle = 0.0f;
    float naturalTurretPitch = 0.0f;
    float fireAngleSweep[WEAPONSLOT_COUNT] = {};
    float sweepSpeedModifier[WEAPONSLOT_COUNT] = {1.0f, 1.0f, 1.0f};
    float firePitch = 0.0f; // 0: computed
    float minPhysicalPitch = 0.0f;
    float groundUnitPitch = 0.0f;
    uint32_t controlledWeaponSlots = 0; // bit i for weapon slot i
    float minIdleScanAngle = 0.0f;
    float maxIdleScanAngle = 0.0f;
    uint32_t minIdleScanInterval = 9999999; // frames
    uint32_t maxIdleScanInterval = 9999999; // frames
    uint32_t recenterTime = 60;             // frames
    bool initiallyDisabled = false;
    bool firesWhileTurning = false;
    bool allowsPitch = false;
};
