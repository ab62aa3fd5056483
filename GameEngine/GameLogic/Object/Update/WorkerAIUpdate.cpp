/*
 * Runs a worker as builder or supply carrier by stacking three state machines. Each update first
 * lets the worker machine settle the role, then advances just one of the other two: the supply
 * machine for the carrier, the dozer's primary machine for the builder. The role conditions read
 * the wanting flag, the docking state and the supply machine, while a new task or a started
 * structure forces the builder role directly through takeBuilderRole. Saving goes through one
 * shared routine for both checksums and saves, which needs the machines to exist first.
 */
#include "GameEngine/GameLogic/Object/Update/WorkerAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

// Named, not anonymous: the library builds in unity chunks.
namespace WorkerStates {

bool isAIDocking(const WorkerAIUpdate& worker)
{
    return worker.currentStateId() == AI_DOCK;
}

bool wantsOrDocks(State* state, void*)
{
    // The cast is unchecked, so this condition may only be listed in states of a
    // WorkerStateMachine.
    const WorkerAIUpdate& worker = static_cast<WorkerStateMachine*>(state->getMachine())->getWorker();
    return worker.wantsSupplyRun() || isAIDocking(worker);
}

bool backToBuilding(State* state, void*)
{
    const auto* machine = static_cast<WorkerStateMachine*>(state->getMachine());
    const WorkerAIUpdate& worker = machine->getWorker();
    const SupplyTruckStateMachine* supply = worker.getSupplyMachine();
    // Ceasing to want supplies is not enough: until the supply machine reaches SUPPLY_TRUCK_BUSY
    // the worker stays a carrier. The null test matters because createMachines builds the supply
    // machine after the worker machine.
    return !worker.wantsSupplyRun() && !isAIDocking(worker) && machine->getCurrentStateID() == WORKER_AS_SUPPLY_TRUCK &&
           supply != nullptr && supply->getCurrentStateID() == SUPPLY_TRUCK_BUSY;
}

// A role: the machine's conditions do the switching.
class RoleState : public State {
public:
    RoleState(StateMachine* machine, const char* name) : State(machine, name) {}
    // Neither state ever reports success or failure, so a role lasts until a condition fires or
    // setState is called from outside.
    StateReturnType onEnter() override { return STATE_CONTINUE; }
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

class ActAsDozerState : public RoleState {
    MEMORY_POOL_GLUE(ActAsDozerState)
public:
    explicit ActAsDozerState(StateMachine* machine) : RoleState(machine, "ActAsDozerState") {}
};

class ActAsSupplyTruckState : public RoleState {
    MEMORY_POOL_GLUE(ActAsSupplyTruckState)
public:
    explicit ActAsSupplyTruckState(StateMachine* machine) : RoleState(machine, "ActAsSupplyTruckState") {}
};

} // namespace WorkerStates

WorkerStateMachine::WorkerStateMachine(Object* owner, WorkerAIUpdate& worker)
    : StateMachine(owner, "WorkerStateMachine"), m_worker(worker)
{
    using namespace WorkerStates;
    // The null entry ends the table. The arrays are static so that they outlive the constructor.
    static const StateConditionInfo asDozer[] = {
        {&wantsOrDocks, WORKER_AS_SUPPLY_TRUCK, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    static const StateConditionInfo asSupplyTruck[] = {
        {&backToBuilding, WORKER_AS_DOZER, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    defineState(WORKER_AS_DOZER, new ActAsDozerState(this), WORKER_AS_DOZER, WORKER_AS_DOZER, asDozer);
    defineState(WORKER_AS_SUPPLY_TRUCK, new ActAsSupplyTruckState(this), WORKER_AS_DOZER, WORKER_AS_DOZER,
                asSupplyTruck);
}

void WorkerStateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    StateMachine::xfer(xfer);
}

// -------------------------------------------------------------------------------------------------
// The module data

void WorkerAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DozerAIUpdateModuleData::buildFieldParse(chain);
    addSupplyCarrierFields<WorkerAIUpdateModuleData>(chain);
    static const FieldParse table[] = {
        {"UpgradedSupplyBoost", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(WorkerAIUpdateModuleData, upgradedSupplyBoost)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// -------------------------------------------------------------------------------------------------
// The module

WorkerAIUpdate::WorkerAIUpdate(Thing* thing, const ModuleData* moduleData)
    : DozerAIUpdate(thing, moduleData), SupplyCarrierAI(*getObject(), getData().supply.suppliesDepletedVoice)
{
    // SupplyCarrierAI's initializer calls getObject() and getData(), which works because
    // DozerAIUpdate is the first base and is already constructed by then.
    createMachines();
}

WorkerAIUpdate::~WorkerAIUpdate()
{
    // These two machines belong to this class; the primary machine is not deleted here.
    delete m_supplyMachine;
    delete m_workerMachine;
}

void WorkerAIUpdate::createMachines()
{
    // Safe to repeat: the null tests keep a machine that already exists, with its current state.
    // The constructor, update and xferWorker all call this.
    if (m_workerMachine == nullptr) {
        m_workerMachine = new WorkerStateMachine(getObject(), *this);
        m_workerMachine->initDefaultState();
    }
    createPrimaryMachine();
    if (m_supplyMachine == nullptr) {
        m_supplyMachine = new SupplyTruckStateMachine(getObject());
        m_supplyMachine->initDefaultState();
    }
}

// --- Roles ---

void WorkerAIUpdate::takeBuilderRole()
{
    // A worker already building returns here, so a task given to a builder does not send it an
    // idle order.
    if (m_workerMachine == nullptr || m_workerMachine->getCurrentStateID() != WORKER_AS_SUPPLY_TRUCK)
        return;
    // The idle order goes out before the role changes. If the AI were still in AI_DOCK afterwards,
    // wantsOrDocks would hold and send the worker back to the carrier role.
    dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_AI));
    m_workerMachine->setState(WORKER_AS_DOZER);
}

UpdateSleepTime WorkerAIUpdate::update()
{
    createMachines();
    // Calls AIUpdate directly, past the dozer's own update, because the primary machine is
    // advanced below and only in the builder role.
    AIUpdate::update();
    Object* self = getObject();
    if (self->isEffectivelyDead())
        return UPDATE_SLEEP_NONE;
    m_workerMachine->update();
    // Read after the worker machine's update, so a switch from 0 to 1 made there already runs the
    // supply machine in this same frame. An invalid state is treated as the carrier role.
    const StateID role = m_workerMachine->getCurrentStateID();
    if (role == INVALID_STATE_ID || role == WORKER_AS_SUPPLY_TRUCK) {
        m_supplyMachine->update();
        setMineClearingDetail(*self, true);
        return UPDATE_SLEEP_NONE;
    }
    if (getCurrentTask() == DOZER_TASK_REPAIR) {
        // A repair is checked again each frame before the primary machine acts on it. A target
        // that no longer exists is passed on as null.
        Object* target =
            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(getTaskTarget(DOZER_TASK_REPAIR)) : nullptr;
        if (TheActionManager == nullptr || !TheActionManager->canRepairObject(self, target, getLastCommandSource()))
            cancelTask(DOZER_TASK_REPAIR);
    }
    getPrimaryMachine()->update();
    return UPDATE_SLEEP_NONE;
}

// --- Orders ---

void WorkerAIUpdate::dockCommand(Object* dock, CommandSourceType source)
{
    AIUpdate::dockCommand(dock, source);
    // An AI order or a null dock leaves the earlier preference untouched.
    if (source == CMD_FROM_PLAYER && dock != nullptr)
        m_carrier.setPreferredDock(dock->getID());
}

void WorkerAIUpdate::onCommandAccepted()
{
    if (m_carrier.boxes() <= 0)
        return;
    const Object* self = getObject();
    // A missing weapon or template leaves kind null, and the boxes are then kept.
    const Weapon* weapon = self->testStatus(OBJECT_STATUS_IS_ATTACKING) ? self->getCurrentWeapon() : nullptr;
    const WeaponTemplate* kind = weapon != nullptr ? weapon->getTemplate() : nullptr;
    if (kind != nullptr && (kind->getAntiMask() & WEAPON_ANTI_MINE) != 0)
        m_carrier.dropAllBoxes(carrierSettings());
}

// --- Building ---

void WorkerAIUpdate::assignTask(int32_t task, Object* target)
{
    // Cleared before the dozer code sees the task, so the dock is forgotten whatever that code
    // does with it.
    m_carrier.setPreferredDock(INVALID_ID);
    DozerAIUpdate::assignTask(task, target);
}

void WorkerAIUpdate::onTaskEnded(int32_t task)
{
    DozerAIUpdate::onTaskEnded(task);
    if (task != DOZER_TASK_REPAIR || TheGameLogic == nullptr)
        return;
    static const KindOfType bridgeTower = KindOfMaskType::bitOf("BRIDGE_TOWER");
    // The target is looked up after the base call, so DozerAIUpdate::onTaskEnded must leave the
    // task's target ID in place for the scaffold to be lowered.
    Object* target = TheGameLogic->findObjectByID(getTaskTarget(task));
    if (target != nullptr && target->hasKindOf(bridgeTower))
        lowerBridgeScaffold(target);
}

void WorkerAIUpdate::stopAfterAbort()
{
    AICommandRecord stop(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
    stop.position = *getObject()->getPosition();
    // The qualified call bypasses overrides of dispatchCommand, so this internal stop is not
    // handled as a new order to the worker class.
    AIUpdate::dispatchCommand(stop);
}

bool WorkerAIUpdate::mayPlaceStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner)
{
    // The owner must not be null. For a computer player, a missing build assistant refuses the
    // placement.
    if (owner->getPlayerType() != PLAYER_COMPUTER)
        return DozerAIUpdate::mayPlaceStructure(what, position, angle, owner);
    // A computer player's worker checks the clear path and the objects (6).
    return TheBuildAssistant != nullptr && TheBuildAssistant->checkPlacement(position, what, angle, 0x6, getObject(),
                                                                             nullptr) == BuildAssistant::LBC_OK;
}

void WorkerAIUpdate::onStructureStarted(Object& structure)
{
    takeBuilderRole();
    structure.setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), true);
}

// --- Supplies ---

int32_t WorkerAIUpdate::getUpgradedSupplyBoost() const
{
    // A separate flag marks the lookup as done, so a null result is remembered too and the name is
    // not searched again. Whether the player has the upgrade is asked on each call, so a change of
    // owner or a newly finished upgrade counts at once.
    if (!m_shoesLookedUp) {
        m_shoesUpgrade = TheUpgradeCenter != nullptr
                             ? TheUpgradeCenter->findUpgrade(AsciiString("Upgrade_ZUVWorkerShoes"))
                             : nullptr;
        m_shoesLookedUp = true;
    }
    const Player* player = getObject()->getControllingPlayer();
    return m_shoesUpgrade != nullptr && player != nullptr && player->hasUpgradeComplete(m_shoesUpgrade)
               ? getData().upgradedSupplyBoost
               : 0;
}

// --- Save ---

void WorkerAIUpdate::crc(Xfer& xfer)
{
    xferWorker(xfer, CRC_VERSION, true);
}

void WorkerAIUpdate::xfer(Xfer& xfer)
{
    // In checksum mode this makes the same xferWorker call as crc().
    const bool checksum = xfer.mode() == XFER_MODE_CRC;
    xferWorker(xfer, checksum ? CRC_VERSION : CURRENT_VERSION, checksum);
}

void WorkerAIUpdate::xferWorker(Xfer& xfer, uint8_t writtenVersion, bool forChecksum)
{
    createMachines();
    const XferVersion version = xferBody(xfer, writtenVersion, CURRENT_VERSION, forChecksum);
    xfer.xferSnapshot(m_supplyMachine);
    m_carrier.xferFields(xfer, carrierSettings());
    bool busy = m_carrier.heldBusy();
    // Loading version 2 sets busy to false. A checksum, at version 1, skips the flag and is not a
    // load, so the value read above is put back unchanged and the live state is not disturbed.
    if (version >= 3)
        xfer.xferBool(busy);
    else if (xfer.mode() == XFER_MODE_LOAD)
        busy = false;
    m_carrier.setHeldBusy(busy);
    xfer.xferSnapshot(m_workerMachine);
}

void WorkerAIUpdate::loadPostProcess()
{
    DozerAIUpdate::loadPostProcess();
    // The preferred dock is kept as an object ID, so it is checked after loading and not while the
    // fields are being read.
    m_carrier.checkLoadedDock();
}
