#pragma once
// SupplyCenterDockUpdate: turns the boxes a docked supply truck delivers into money for the
// centre's player in one action ("GUI:AddCash" floats over the truck unless the centre is hidden
// from the local player), and gives the truck a spell of stealth while a stealthed centre serves it.
//
// Saves: version byte 1, DockUpdate's part.

#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"

class SupplyCenterDockUpdateModuleData : public DockUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t grantTemporaryStealthFrames = 0;
};

class SupplyCenterDockUpdate : public DockUpdate {
    MODULE_GLUE(SupplyCenterDockUpdate, SupplyCenterDockUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SupplyCenterDockUpdate(Thing* thing, const ModuleData* moduleData);

    DockUpdateInterface* getDockUpdate() override { return this; }
    bool action(Object& docker, Object* drone) override;
    void xfer(Xfer& xfer) override;
};
