#pragma once
// RepairDockUpdate: repairs a docked vehicle's damage in TimeForFullHeal, an equal share each frame,
// and its drone in full each frame; the vehicle leaves for the pad's rally point once at full
// health. A TimeForFullHeal of 0 repairs in one frame.
//
// Saves: version byte 1, DockUpdate's part, the vehicle being repaired, the repair per frame.

#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"

class RepairDockUpdateModuleData : public DockUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float framesForFullHeal = 1.0f;
};

class RepairDockUpdate : public DockUpdate {
    MODULE_GLUE(RepairDockUpdate, RepairDockUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    RepairDockUpdate(Thing* thing, const ModuleData* moduleData);

    DockUpdateInterface* getDockUpdate() override { return this; }
    bool action(Object& docker, Object* drone) override;
    bool isRallyPointAfterDockType() const override { return true; }
    float getHealthPerFrame() const { return m_healthPerFrame; }
    void xfer(Xfer& xfer) override;

private:
    ObjectID m_lastRepair = INVALID_ID;
    float m_healthPerFrame = 0.0f;
};
