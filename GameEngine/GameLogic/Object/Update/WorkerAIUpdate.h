#pragma once
// WorkerAIUpdate: the AI module of units that both build and gather supplies (module kind
// "WorkerAIUpdate"). It is a dozer (DozerAIUpdate's tasks, primary machine and save) that also
// carries boxes (SupplyCarrier with the SupplyTruckStateMachine) and runs a third, small machine,
// the WorkerStateMachine, which chooses the role:
//   0 ActAsDozerState         (default) wanting supplies or the AI docking (AI_DOCK) -> 1
//   1 ActAsSupplyTruckState   neither wanting nor docking, and the supply machine busy -> 0
// Both states only continue; success and failure lead to state 0. The supply machine's idle state
// hands the worker back to building (takeBuilderRole).
//
// Differences from the dozer: the bored range has no computer-player modifier; a new task forgets
// the preferred dock, the worker does not back off after the work (the end point is the action
// point) and takes the builder role; an aborted task stops the worker by a move to where it stands;
// a repair task's end at a bridge tower lowers the scaffold; a computer player's worker checks the
// placement (clear path and objects) of a new structure; a move-out-of-the-way order is taken as
// any other. Every accepted order empties the boxes of a worker attacking with an anti-mine weapon.
// The bonus per delivered box is UpgradedSupplyBoost once the player has "Upgrade_ZUVWorkerShoes".
// From the supply truck: a player's dock order remembers the dock; a player's stop does not hold
// the worker busy.
//
// Save: version 3 (the checksum writes version 1): the dozer's body (version 2 and up with the
// rebuild flag), the supply machine, the preferred dock, the box count, the wanting flag, then
// (version 3) the held-busy flag, then the worker machine (version byte 1 and the StateMachine
// block). Version 2 loads the held-busy flag false. Refusals as the dozer's and the carrier's.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"

#include <cstdint>

class SupplyTruckStateMachine;
class UpgradeTemplate;
class WorkerAIUpdate;

enum WorkerStateID : StateID {
    WORKER_AS_DOZER = 0,
    WORKER_AS_SUPPLY_TRUCK = 1,
};

class WorkerStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(WorkerStateMachine, "WorkerStateMachine")
public:
    WorkerStateMachine(Object* owner, WorkerAIUpdate& worker);
    WorkerAIUpdate& getWorker() const { return m_worker; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    WorkerAIUpdate& m_worker;
};

class WorkerAIUpdateModuleData : public DozerAIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    SupplyCarrierFields supply;
    int32_t upgradedSupplyBoost = 0;
};

class WorkerAIUpdate : public DozerAIUpdate, public SupplyCarrierAI, public WorkerAIInterface {
    MODULE_GLUE(WorkerAIUpdate, WorkerAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    static constexpr uint8_t CRC_VERSION = 1;

    WorkerAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~WorkerAIUpdate() override;

    const SupplyTruckAIInterface* getSupplyTruckInterface() const override { return this; }
    WorkerAIInterface* getWorkerInterface() override { return this; }
    SupplyTruckStateMachine* getSupplyMachine() const { return m_supplyMachine; }
    WorkerStateMachine* getWorkerMachine() const { return m_workerMachine; }

    // --- Module ---
    UpdateSleepTime update() override;

    // --- DozerAIInterface ---
    float getBoredRange() const override { return getData().boredRange; }
    void assignTask(int32_t task, Object* target) override;
    void onTaskEnded(int32_t task) override;

    // --- SupplyTruckAIInterface ---
    int32_t getUpgradedSupplyBoost() const override;

    // --- WorkerAIInterface ---
    void takeBuilderRole() override;

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    void dockCommand(Object* dock, CommandSourceType source) override;
    bool mayPlaceStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner) override;
    void onStructureStarted(Object& structure) override;
    float getBackOffDistance() const override { return 0.0f; }
    void onTaskAssigned() override { takeBuilderRole(); }
    void stopAfterAbort() override;
    bool holdsTaskAgainstMoveOutOfTheWay() const override { return false; }
    void onCommandAccepted() override;

    const SupplyCarrierFields& carrierSettings() const override { return getData().supply; }
    const SupplyTruckStateMachine* carrierMachine() const override { return m_supplyMachine; }

private:
    void createMachines();
    void xferWorker(Xfer& xfer, uint8_t writtenVersion, bool forChecksum);

    WorkerStateMachine* m_workerMachine = nullptr;
    SupplyTruckStateMachine* m_supplyMachine = nullptr;
    // The upgrade that raises the bonus per box, looked up by name once.
    mutable const UpgradeTemplate* m_shoesUpgrade = nullptr;
    mutable bool m_shoesLookedUp = false;
};
