#pragma once
// SupplyTruckAIUpdate: the AI module of units that ferry supply boxes (module kind
// "SupplyTruckAIUpdate") from warehouses to supply centres. On top of the unit AI it keeps the box
// count, the dock its player last sent it to, the wanting and held-busy flags, and runs the
// SupplyTruckStateMachine (SupplyTruckAIStates.h), which decides when to look for a dock; the
// docking itself is the unit AI's dock state and the dock modules' work.
//
// Orders: a player's dock order remembers the dock as the preferred one; a player's idle order
// holds the truck busy until a dock or its producer asks it to want again.
//
// Boxes reach the drawable only as a LogicToClient request; logic decisions read the count kept
// here. The depleted voice (the last box of a warehouse with no other within a quarter of the
// search radius) goes through the logic audio queue.
//
// Save: version 2 (the checksum writes the same layout): AIUpdate's part, the supply machine, the
// preferred dock id, the box count, the wanting flag, then (version 2) the held-busy flag.
// A box count outside 0..MaxBoxes, or a preferred dock that names no object once the objects are
// loaded, is XFER_STATUS_BAD_VALUE; a save never writes a preferred dock that has gone.
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class SupplyTruckStateMachine;

// The supply fields of a carrier's module data (the supply truck's and the worker's).
struct SupplyCarrierFields {
    int32_t maxBoxes = 0;
    uint32_t centerActionDelay = 0;    // frames
    uint32_t warehouseActionDelay = 0; // frames
    float warehouseScanDistance = 100.0f;
    AudioEventRTS suppliesDepletedVoice;
};

// Adds the table of the supply fields to the parse chain of the module data `D`, which holds them
// as its member `supply`.
template <typename D>
void addSupplyCarrierFields(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"MaxBoxes", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, supply.maxBoxes)},
        {"SupplyCenterActionDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, supply.centerActionDelay)},
        {"SupplyWarehouseActionDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, supply.warehouseActionDelay)},
        {"SupplyWarehouseScanDistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, supply.warehouseScanDistance)},
        {"SuppliesDepletedVoice", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, supply.suppliesDepletedVoice)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

class SupplyTruckAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    SupplyCarrierFields supply;
};

// The supply part of a carrier, shared by the supply truck and the worker: the box count, the
// preferred dock and the two flags over the carrier's own data, with its save fields.
class SupplyCarrier {
public:
    using Settings = SupplyCarrierFields;

    SupplyCarrier(Object& owner, const AudioEventRTS& depletedVoice) : m_owner(owner), m_depletedVoice(depletedVoice) {}

    bool gainOneBox(const Settings& settings, float searchRadius, int32_t boxesLeft);
    bool loseOneBox(const Settings& settings);
    // Empties the carrier (the drawable is told).
    void dropAllBoxes(const Settings& settings);
    uint32_t actionDelayForDock(const Settings& settings, const Object* dock) const;
    float searchRadius(const Settings& settings) const;

    int32_t boxes() const { return m_boxes; }
    ObjectID preferredDock() const { return m_preferredDock; }
    void setPreferredDock(ObjectID dock) { m_preferredDock = dock; }
    bool wants() const { return m_forcedWanting; }
    void setWants(bool wants) { m_forcedWanting = wants; }
    bool heldBusy() const { return m_forcedBusy; }
    void setHeldBusy(bool busy) { m_forcedBusy = busy; }

    // Preferred dock (a dock that has gone is written as none), box count, wanting flag; a loaded
    // box count outside 0..maxBoxes is XFER_STATUS_BAD_VALUE.
    void xferFields(Xfer& xfer, const Settings& settings);
    // Refuses a loaded preferred dock that names no object (XFER_STATUS_BAD_VALUE).
    void checkLoadedDock() const;

private:
    void notifyDrawable(const Settings& settings) const;

    Object& m_owner;
    ObjectID m_preferredDock = INVALID_ID;
    int32_t m_boxes = 0;
    bool m_forcedWanting = false;
    bool m_forcedBusy = false;
    AudioEventRTS m_depletedVoice;
};

// The supply-truck interface over a carrier's supply part, for the AI modules that carry boxes:
// they give the carrier's settings from their data and their supply machine.
class SupplyCarrierAI : public SupplyTruckAIInterface {
public:
    SupplyCarrierAI(Object& owner, const AudioEventRTS& depletedVoice) : m_carrier(owner, depletedVoice) {}

    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return true; }
    uint32_t getActionDelayForDock(const Object* dock) const override;
    void setWantsSupplyRun(bool wants) override { m_carrier.setWants(wants); }
    bool wantsSupplyRun() const override { return m_carrier.wants(); }
    void setHoldBusy(bool busy) override { m_carrier.setHeldBusy(busy); }
    bool isHeldBusy() const override { return m_carrier.heldBusy(); }
    bool gainOneBox(int32_t boxesLeft) override;
    bool loseOneBox() override;
    int32_t getNumberBoxes() const override { return m_carrier.boxes(); }
    bool isOnSupplyRun() const override;
    float getWarehouseScanDistance() const override;
    ObjectID getPreferredDockID() const override { return m_carrier.preferredDock(); }

protected:
    virtual const SupplyCarrierFields& carrierSettings() const = 0;
    virtual const SupplyTruckStateMachine* carrierMachine() const = 0;

    SupplyCarrier m_carrier;
};

class SupplyTruckAIUpdate : public AIUpdate, public SupplyCarrierAI {
    MODULE_GLUE(SupplyTruckAIUpdate, SupplyTruckAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    SupplyTruckAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~SupplyTruckAIUpdate() override;

    const SupplyTruckAIInterface* getSupplyTruckInterface() const override { return this; }
    SupplyTruckStateMachine* getSupplyMachine() const { return m_supplyMachine; }

    // --- Module ---
    UpdateSleepTime update() override;

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    AIStateMachine* makeStateMachine() override;
    void dockCommand(Object* dock, CommandSourceType source) override;
    void idleCommand(CommandSourceType source) override;

    const SupplyCarrierFields& carrierSettings() const override { return getData().supply; }
    const SupplyTruckStateMachine* carrierMachine() const override { return m_supplyMachine; }

private:
    void xferBody(Xfer& xfer, bool forChecksum);

    SupplyTruckStateMachine* m_supplyMachine = nullptr;
};

// Whether the machine is in the wants or docking state.
bool isSupplyMachineOnRun(const SupplyTruckStateMachine* machine);
