#pragma once
// PowerPlantUpdate: the rods of a power plant whose output is raised. extendRods(true) sets
// POWER_PLANT_UPGRADING and, RodsExtendTime frames later, swaps it for POWER_PLANT_UPGRADED; a
// second call while the rods are out changes nothing. extendRods(false) clears both conditions at
// once and drops a pending wake. Asleep otherwise; it does not run while its object is disabled.
//
// Saves: version byte 1, UpdateModule's part, the rods-extended flag.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class PowerPlantUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t rodsExtendTime = 0; // frames
};

class PowerPlantUpdate : public UpdateModule, public PowerPlantUpdateInterface {
    MODULE_GLUE(PowerPlantUpdate, PowerPlantUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    PowerPlantUpdate(Thing* thing, const ModuleData* moduleData);

    PowerPlantUpdateInterface* getPowerPlantUpdate() override { return this; }
    void extendRods(bool extend) override;
    UpdateSleepTime update() override;
    bool areRodsExtended() const { return m_extended; }

    void xfer(Xfer& xfer) override;

private:
    bool m_extended = false;
};
