#pragma once
// CheckpointUpdate: a gate that opens for allied units while no enemy is near. Every frame it scans
// its vision range with its full closed width (the AI's closest-enemy and closest-ally searches; an
// allied building never counts) and is open while an ally and no enemy is near. DOOR_1_OPENING or
// DOOR_1_CLOSING is set when a scan result changes, and the gate's minor radius walks by 0.333 a
// frame toward 0 while open and back toward its width at construction while closed (the last step
// may pass either end). Both run in the logic, with or without a drawable. It does not run while
// its object is disabled.
//
// Saves: version byte 1, UpdateModule's part, the enemy and ally flags, the full minor radius and
// the scan countdown (kept, not read by the scan).

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class CheckpointUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t scanDelayTime = 30; // frames
};

class CheckpointUpdate : public UpdateModule {
    MODULE_GLUE(CheckpointUpdate, CheckpointUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr float RADIUS_STEP = 0.333f;

    CheckpointUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override;

    bool isEnemyNear() const { return m_enemyNear; }
    bool isAllyNear() const { return m_allyNear; }
    bool isOpen() const { return m_allyNear && !m_enemyNear; }

    void xfer(Xfer& xfer) override;

private:
    bool m_enemyNear = false;
    bool m_allyNear = false;
    float m_fullMinorRadius = 0.0f;
    uint32_t m_scanCountdown = 0;
};
