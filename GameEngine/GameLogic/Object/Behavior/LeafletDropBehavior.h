#pragma once
// LeafletDropBehavior: from Delay frames after its creation, at every update, it disables
// (DISABLED_EMP for DisabledDuration) the enemy infantry and vehicles within AffectRadius; once
// more when its object dies, of whatever death. Until the drop frame it sleeps (an update before it
// waits for that frame). Its first update attaches LeafletFXParticleSystem to the object through the
// client. It does not run while its object is disabled. Also a die module: the object reaches its
// death handling through the die query.
//
// Saves: version byte 2, the drop frame, then (from 2) UpdateModule's part; a version 1 block
// leaves the wake the module was built with.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class LeafletDropBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t delay = 1;            // frames
    uint32_t disabledDuration = 0; // frames
    float affectRadius = 60.0f;
    AsciiString leafletFXParticleSystem;
};

class LeafletDropBehavior : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(LeafletDropBehavior, LeafletDropBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    LeafletDropBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    UpdateSleepTime update() override;
    void onDie(const DamageInfo& damage) override;
    // Disables the enemy infantry and vehicles in range.
    void doLeafletDrop();

    uint32_t getDropFrame() const { return m_dropFrame; }

    void xfer(Xfer& xfer) override;

private:
    uint32_t m_dropFrame = 0;
    bool m_effectStarted = false; // the client's particle system is asked for again after a load
};
