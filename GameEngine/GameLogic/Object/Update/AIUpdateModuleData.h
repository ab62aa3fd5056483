#pragma once
// AIUpdateModuleData: the data of the unit AI module ("AIUpdateInterface") and of the unit-kind AI
// modules derived from it. Its block reads the turrets and the mood settings; the locomotor sets
// come from the object block's `Locomotor` lines (parseLocomotorSetLine):
//  - the tokens are a set name (LocomotorSetNames), then locomotor template names;
//  - a set is refilled only while it is empty or while definitions are read as overrides; another
//    line for a filled set is ERROR_BAD_INI;
//  - the set's list is emptied first; empty names and "None" are skipped; an unknown set or
//    locomotor name is ERROR_BAD_INI.
// An object block's `Locomotor` line without an AI module is ERROR_BAD_INI (ThingTemplate).
//
// Read-only after loading.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/AI/TurretAIData.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"

#include <cstdint>
#include <memory>

// Bits of AutoAcquireEnemiesWhenIdle.
enum AutoAcquireFlags : uint32_t {
    AAS_IDLE = 0x01,                     // YES
    AAS_IDLE_STEALTHED = 0x02,           // STEALTHED
    AAS_IDLE_NO = 0x04,                  // NO
    AAS_IDLE_NOT_WHILE_ATTACKING = 0x08, // NOTWHILEATTACKING
    AAS_IDLE_ATTACK_BUILDINGS = 0x10,    // ATTACK_BUILDINGS
};
extern const char* const AutoAcquireEnemiesNames[];

class AIUpdateModuleData : public UpdateModuleData {
public:
    static constexpr int32_t MAX_TURRETS = 2;

    AIUpdateModuleData();
    ~AIUpdateModuleData() override;

    bool isAiModuleData() const override { return true; }
    void parseLocomotorSetLine(INI& ini) override;

    static void buildFieldParse(FieldParseChain& chain);

    const LocomotorTemplateLists& getLocomotorTemplates() const { return m_locomotorTemplates; }
    bool hasLocomotorSet(LocomotorSetType set) const
    {
        return set >= 0 && set < LOCOMOTORSET_COUNT && !m_locomotorTemplates.lists[set].empty();
    }
    bool hasAnyLocomotorSet() const;
    // Turret 0 (`Turret`) or 1 (`AltTurret`); null when absent.
    const TurretAIData* getTurretData(int32_t index) const
    {
        return index >= 0 && index < MAX_TURRETS ? m_turretData[index].get() : nullptr;
    }
    uint32_t getMoodAttackCheckRate() const { return m_moodAttackCheckRate; }
    bool isForbidPlayerCommands() const { return m_forbidPlayerCommands; }
    bool areTurretsLinked() const { return m_turretsLinked; }
    uint32_t getAutoAcquireFlags() const { return m_autoAcquireEnemiesWhenIdle; }

private:
    struct TurretDeleter {
        void operator()(TurretAIData* data) const { delete data; }
    };
    static void parseTurret(INI& ini, void* instance, void* store, const void* userData);

    LocomotorTemplateLists m_locomotorTemplates;
    std::unique_ptr<TurretAIData, TurretDeleter> m_turretData[MAX_TURRETS];
    uint32_t m_moodAttackCheckRate = 60; // frames
    bool m_forbidPlayerCommands = false;
    bool m_turretsLinked = false;
    uint32_t m_autoAcquireEnemiesWhenIdle = 0;
};
