#pragma once
// SlavedUpdate: a slave of a master object (a drone of a vehicle, a unit a spawner keeps alive). An
// idle slave thinks every 7 frames, a repairing one every frame. In order of priority it repairs a
// master at or below RepairWhenBelowHealth%, chases the master's target within AttackRange (and
// grants the master DRONE_SPOTTING when near it), scouts toward the master's far destination,
// repairs any other damage, or keeps to its guard point (the master's position plus the wander
// offset). A master that is gone, dead or unmanned leaves the slave DISABLED_UNMANNED and idle; a
// master's death reported by its spawner frees the slave.
//
// Repair cycle: unpacking (15 frames), ready (RepairMin/MaxReadyTime), starting a weld (5 frames),
// welding (RepairMin/MaxWeldTime, healing RepairRatePerSecond / 30 per frame at the master),
// repositioning (5 frames, to a new spot RepairRange around the master), ready again.
//
// Saves: version byte 1, UpdateModule's part, the master id, the wander offset, the countdown, the
// repair state and the welding flag.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class AIUpdate;

enum SlaveRepairState : int32_t {
    SLAVE_REPAIR_NONE = 0,
    SLAVE_REPAIR_UNPACKING = 1,
    SLAVE_REPAIR_PACKING = 2,
    SLAVE_REPAIR_READY = 3,
    SLAVE_REPAIR_STARTING_WELD = 4,
    SLAVE_REPAIR_REPOSITIONING = 5,
    SLAVE_REPAIR_WELDING = 6,
};

class SlavedUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t guardMaxRange = 0;
    int32_t guardWanderRange = 0;
    int32_t attackRange = 0;
    int32_t attackWanderRange = 0;
    int32_t scoutRange = 0;
    int32_t scoutWanderRange = 0;
    int32_t distToTargetToGrantRangeBonus = 0;
    int32_t repairRange = 0;
    float repairMinAltitude = 0.0f;
    float repairMaxAltitude = 0.0f;
    float repairRatePerSecond = 0.0f;
    int32_t repairWhenBelowHealthPercent = 0;
    uint32_t repairMinReadyFrames = 0;
    uint32_t repairMaxReadyFrames = 0;
    uint32_t repairMinWeldFrames = 0;
    uint32_t repairMaxWeldFrames = 0;
    AsciiString repairWeldingSys;
    AsciiString repairWeldingFXBone;
    bool stayOnSameLayerAsMaster = false;
};

class SlavedUpdate : public UpdateModule, public SlavedUpdateInterface {
    MODULE_GLUE(SlavedUpdate, SlavedUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The frames an idle slave waits between two thoughts, and the packing and unpacking time.
    static constexpr int32_t IDLE_THINK_FRAMES = 7;
    static constexpr int32_t PACK_FRAMES = 15;
    static constexpr int32_t WELD_STEP_FRAMES = 5;

    SlavedUpdate(Thing* thing, const ModuleData* moduleData);

    SlavedUpdateInterface* getSlavedUpdate() override { return this; }

    ObjectID getMasterID() const override { return m_masterID; }
    void attachToMaster(const Object* master) override;
    void onMasterDeath(const DamageInfo* damage) override;
    void onMasterDamaged(const DamageInfo* damage) override;

    SlaveRepairState getRepairState() const { return m_repairState; }
    bool isWelding() const { return m_welding; }
    int32_t getCountdown() const { return m_countdown; }
    const Coord3D& getWanderOffset() const { return m_wanderOffset; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void release();
    void showRepairCondition(int condition);
    void abortRepair(AIUpdate& ai);
    void repairStep(AIUpdate& ai, Object& master);
    void enterRepairState(SlaveRepairState requested, AIUpdate& ai, const Object& master);
    void startWeld();
    // A move toward `goal`, cut to `range` from the master and wandering by `wander`; answers the
    // squared bounding-circle distance from the slave to `goal`.
    float moveWithin(AIUpdate& ai, const Object& master, const Coord3D& goal, int32_t range, int32_t wander);

    ObjectID m_masterID = INVALID_ID;
    Coord3D m_wanderOffset{};
    int32_t m_countdown = 0;
    SlaveRepairState m_repairState = SLAVE_REPAIR_NONE;
    bool m_welding = false;
};

// The slave's draw of one of seven whole-radian directions (0 to 6): `destination` moves by `range`
// that way in x and y and `offset` becomes the step, its z the ground height at the new point when
// `groundHeight` is set (0 otherwise). The destination's own z stays.
void randomSlaveWander(Coord3D& destination, Coord3D& offset, float range, bool groundHeight = true);

// What both slave kinds do with their master's news: the damage the master took reaches the slave's
// AI as a prone notice (command source: the AI); the master's death frees the slave for selection
// and from DISABLED_HELD.
void notifySlaveOfMasterDamage(Object& slave, const DamageInfo* damage);
void clearSlaveHold(Object& slave);
