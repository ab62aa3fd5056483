/*
 * Turns one turret block of an INI definition into a TurretAIData record. The parse function makes
 * a record holding the header's defaults and passes it, with the row table, to the INI reader,
 * which finds the parser and the field offset for a key in that table. A key the block leaves out
 * therefore keeps its default. The two per-slot rows use the local parsers, which read a slot name
 * before the value and so fill one array entry per line.
 */
#include "GameEngine/GameLogic/AI/TurretAIData.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Thing/ModuleData.h" // MODULE_DATA_OFFSET

#include <memory>

namespace {

#define TURRET_OFFSET(member) MODULE_DATA_OFFSET(TurretAIData, member)

// "<slot name> <value>": the value goes to the slot's entry of a per-slot array.
void parsePerSlotDegrees(INI& ini, void*, void* store, const void*)
{
    // The slot name has to be consumed first, because the value parser takes the token after it.
    // The store pointer addresses entry 0 of the array, so a name at index 1 with the value 90
    // writes about 1.571 to entry 1 and leaves the others alone.
    const int32_t slot = INI::lookupNameIndex(ini.nextToken(), WeaponSlotNames);
    INI::parseDegreesToRadians(ini, nullptr, static_cast<float*>(store) + slot, nullptr);
}

void parsePerSlotReal(INI& ini, void*, void* store, const void*)
{
    const int32_t slot = INI::lookupNameIndex(ini.nextToken(), WeaponSlotNames);
    INI::parseReal(ini, nullptr, static_cast<float*>(store) + slot, nullptr);
}

} // namespace

TurretAIData::TurretAIData() = default;

const FieldParse* TurretAIData::fieldParseTable()
{
    // Built once and shared by later calls. The row of nulls ends the table and must stay last.
    static const FieldParse rows[] = {
        {"TurretTurnRate", &INI::parseDegreesPerSecond, nullptr, TURRET_OFFSET(turnRate)},
        {"TurretPitchRate", &INI::parseDegreesPerSecond, nullptr, TURRET_OFFSET(pitchRate)},
        {"NaturalTurretAngle", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(naturalTurretAngle)},
        {"NaturalTurretPitch", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(naturalTurretPitch)},
        {"TurretFireAngleSweep", &parsePerSlotDegrees, nullptr, TURRET_OFFSET(fireAngleSweep)},
        {"TurretSweepSpeedModifier", &parsePerSlotReal, nullptr, TURRET_OFFSET(sweepSpeedModifier)},
        {"FirePitch", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(firePitch)},
        {"MinPhysicalPitch", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(minPhysicalPitch)},
        {"GroundUnitPitch", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(groundUnitPitch)},
        {"ControlledWeaponSlots", &INI::parseNameFlags, WeaponSlotNames, TURRET_OFFSET(controlledWeaponSlots)},
        {"MinIdleScanAngle", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(minIdleScanAngle)},
        {"MaxIdleScanAngle", &INI::parseDegreesToRadians, nullptr, TURRET_OFFSET(maxIdleScanAngle)},
        {"MinIdleScanInterval", &INI::parseMillisecondsToFrames, nullptr, TURRET_OFFSET(minIdleScanInterval)},
        {"MaxIdleScanInterval", &INI::parseMillisecondsToFrames, nullptr, TURRET_OFFSET(maxIdleScanInterval)},
        {"RecenterTime", &INI::parseMillisecondsToFrames, nullptr, TURRET_OFFSET(recenterTime)},
        {"InitiallyDisabled", &INI::parseBool, nullptr, TURRET_OFFSET(initiallyDisabled)},
        {"FiresWhileTurning", &INI::parseBool, nullptr, TURRET_OFFSET(firesWhileTurning)},
        {"AllowsPitch", &INI::parseBool, nullptr, TURRET_OFFSET(allowsPitch)},
        {nullptr, nullptr, nullptr, 0},
    };
    return rows;
}

TurretAIData* TurretAIData::parse(INI& ini)
{
    std::unique_ptr<TurretAIData> data(new TurretAIData());
    ini.parseFields(data.get(), fieldParseTable());
    // Ownership passes to the caller only here, after the whole block was read.
    return data.release();
}
