#pragma once
// SupplyWarehouseDockUpdate: hands out supply boxes, one per frame, to a docked supply truck. A
// truck standing too far off is nudged a few units and gets nothing that frame. With
// DeleteWhenEmpty the warehouse destroys itself when its last box is taken. The drawable is told the
// supply level (of StartingBoxes) on creation, after each box, after loading and when a script sets
// the warehouse's cash value. Crippling the dock sends an approaching truck off and kills a grounded
// truck inside.
//
// Saves: version byte 1, DockUpdate's part, the boxes left.

#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"

class SupplyWarehouseDockUpdateModuleData : public DockUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t startingBoxes = 1;
    bool deleteWhenEmpty = false;
};

class SupplyWarehouseDockUpdate : public DockUpdate, public SupplyWarehouseDockInterface {
    MODULE_GLUE(SupplyWarehouseDockUpdate, SupplyWarehouseDockUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SupplyWarehouseDockUpdate(Thing* thing, const ModuleData* moduleData);

    DockUpdateInterface* getDockUpdate() override { return this; }
    int32_t getBoxesStored() const override { return m_boxesStored; }
    // The boxes a script's amount of money is worth (rounded up).
    void setCashValue(int32_t amount);

    bool action(Object& docker, Object* drone) override;
    void setDockCrippled(bool crippled) override;
    void onObjectCreated() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    void notifySupplyLevel() const;

    int32_t m_boxesStored = 0;
};
