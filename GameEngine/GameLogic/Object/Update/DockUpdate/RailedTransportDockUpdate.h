#pragma once
// RailedTransportDockUpdate: the dock of a railed transport. A boarding unit that has come within
// ToleranceDistance is held and pulled into the transport over PullInsideDuration; unloading pushes
// passengers out one after the other to the dock's exit over PushOutsideDuration and sends each on
// to the "DOCKWAITING07" bone. A duration of 0 moves a unit in one frame.
//
// Saves: version byte 1, DockUpdate's part, the unit being pulled in and its speed, the unit being
// pushed out and its speed, the passengers still to unload (-1: all).

#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"

class RailedTransportDockUpdateModuleData : public DockUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t pullInsideFrames = 0;
    uint32_t pushOutsideFrames = 0;
    float toleranceDistance = 50.0f;
};

class RailedTransportDockUpdate : public DockUpdate, public RailedTransportDockUpdateInterface {
    MODULE_GLUE(RailedTransportDockUpdate, RailedTransportDockUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    RailedTransportDockUpdate(Thing* thing, const ModuleData* moduleData);

    DockUpdateInterface* getDockUpdate() override { return this; }
    RailedTransportDockUpdateInterface* getRailedTransportDockUpdate() override { return this; }

    bool isClearToEnter(const Object& docker) const override;
    bool action(Object& docker, Object* drone) override;

    bool isLoadingOrUnloading() const override;
    void unloadAllPassengers() override;
    void unloadSinglePassenger() override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void pullInsideStep();
    void pushOutsideStep();
    void unloadNext();

    ObjectID m_pullInsideID = INVALID_ID;
    float m_pullInsideSpeed = 0.0f;
    ObjectID m_pushOutsideID = INVALID_ID;
    float m_pushOutsideSpeed = 0.0f;
    int32_t m_unloadCount = -1;
};
