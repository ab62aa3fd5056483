#pragma once
// DozerAIUpdate: the AI module of construction vehicles (module kind "DozerAIUpdate"). On top of the
// unit AI it keeps the three task slots of DozerAIInterface (build, repair, hold), starts new
// structures (buildStructureAt), takes repair and resume-construction orders, and runs the dozer's
// primary machine (DozerAIStates.h), which walks the dozer to the work and does it.
//
// Orders: a player's order (source 0) other than repair, resume and move-out-of-the-way drops the
// active task first and resets the primary machine after the base dispatch; a script's order leaves
// the task pending. Move-out-of-the-way is ignored while a task is active, unless a dozer asks.
//
// Build time: a structure's build time below one frame counts as one frame, so a time of 0
// completes it on the first building frame; its health is raised only when its maximum is above 0.
//
// Save: version 2 (the checksum writes version 1, without the rebuild flag): AIUpdate's part, the
// task count 3 and the three tasks {target id, order frame}, the primary machine, the active task,
// the dock-point row count 3 and the nine dock points {valid, position}, the build phase, then
// (version 2) the rebuild flag. A count other than 3, an active task outside -1..2 or a phase
// outside 0..2 is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class DozerPrimaryStateMachine;

class DozerAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float repairHealthPercentPerSecond = 0.0f; // fraction of the maximum health a second
    float boredTime = 0.0f;                    // frames
    float boredRange = 0.0f;
};

class DozerAIUpdate : public AIUpdate, public DozerAIInterface {
    MODULE_GLUE(DozerAIUpdate, DozerAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr uint8_t CRC_VERSION = 1;
    // How far past the action point the dozer backs off after the work (world units).
    static constexpr float END_POINT_DISTANCE = 50.0f;

    DozerAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~DozerAIUpdate() override;

    DozerAIInterface* getDozerInterface() override { return this; }
    DozerPrimaryStateMachine* getPrimaryMachine();

    // --- Module ---
    void onDelete() override;
    UpdateSleepTime update() override;
    void dispatchCommand(const AICommandRecord& command) override;
    Object* buildStructureAt(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                             bool isRebuild) override
    {
        return constructStructure(what, position, angle, owner, isRebuild);
    }

    // --- DozerAIInterface ---
    float getRepairHealthPerSecond() const override { return getData().repairHealthPercentPerSecond; }
    float getBoredTime() const override { return getData().boredTime; }
    float getBoredRange() const override;
    Object* constructStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                               bool isRebuild) override;
    int32_t getMostRecentTask() const override;
    bool isTaskPending(int32_t task) const override;
    ObjectID getTaskTarget(int32_t task) const override;
    bool isAnyTaskPending() const override;
    int32_t getCurrentTask() const override { return m_currentTask; }
    void setCurrentTask(int32_t task) override { m_currentTask = task; }
    bool isRebuilding() const override { return m_isRebuild; }
    void assignTask(int32_t task, Object* target) override;
    void cancelTask(int32_t task) override;
    void finishTask(int32_t task) override;
    void abortTask(int32_t task) override;
    void onTaskEnded(int32_t task) override;
    const Coord3D* getDockPoint(int32_t task, int32_t point) const override;
    void setBuildSubTask(int32_t phase) override { m_buildSubTask = phase; }
    int32_t getBuildSubTask() const override { return m_buildSubTask; }
    bool acceptsRepairOrder(const Object* object) const override;
    void raiseBridgeScaffold(Object* tower) override;
    void lowerBridgeScaffold(Object* tower) override;
    AudioHandle startConstructionSound(const AudioEventRTS& sound, ObjectID object) override;
    void stopConstructionSound() override;

    // For tests and the fuzz target.
    uint32_t getTaskOrderFrame(int32_t task) const;

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;

protected:
    void repairCommand(Object* structure, CommandSourceType source) override;
    void resumeConstructionCommand(Object* structure, CommandSourceType source) override;

    // What a builder kind changes of the dozer's work:
    // - whether a new structure (not a rebuild) may stand there: a computer player's dozer checks
    //   nothing, any other the build permission and the placement (terrain, clear path, objects,
    //   shroud);
    virtual bool mayPlaceStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner);
    // - what follows once the new structure names its producer and builder (nothing);
    virtual void onStructureStarted(Object&) {}
    // - how far past the action point the dozer backs off after the work;
    virtual float getBackOffDistance() const { return END_POINT_DISTANCE; }
    // - what follows a task assigned, after the primary machine's reset (nothing);
    virtual void onTaskAssigned() {}
    // - how an aborted task stops the dozer (an idle order of the AI);
    virtual void stopAfterAbort();
    // - whether a move-out-of-the-way order waits for the task (unless a dozer asks);
    virtual bool holdsTaskAgainstMoveOutOfTheWay() const { return true; }
    // - what follows every accepted order (nothing).
    virtual void onCommandAccepted() {}

    // The save body from `writtenVersion` up to the build phase and (version 2 and up) the rebuild
    // flag; `newestVersion` is the highest the caller reads. Answers the version read.
    XferVersion xferBody(Xfer& xfer, uint8_t writtenVersion, uint8_t newestVersion, bool forChecksum);
    void createPrimaryMachine();

private:
    struct Task {
        ObjectID target = INVALID_ID;
        uint32_t orderFrame = 0;
    };
    struct DockPoint {
        bool valid = false;
        Coord3D position{};
    };

    // The object the task docks at (a bridge's nearest reachable tower) and the action position; null
    // when there is none.
    Object* findDockingTarget(Object& target, Coord3D& actionPosition);
    // The clear spot near the target where the dozer works; false when the search found none (the
    // start point is given then).
    bool findActionPosition(const Object& target, Coord3D& position) const;
    void dispatchAccepted(const AICommandRecord& command);

    DozerPrimaryStateMachine* m_primaryMachine = nullptr;
    Task m_tasks[DOZER_NUM_TASKS];
    DockPoint m_dockPoints[DOZER_NUM_TASKS][DOZER_NUM_DOCK_POINTS];
    int32_t m_currentTask = DOZER_TASK_INVALID;
    int32_t m_buildSubTask = DOZER_SELECT_BUILD_DOCK_LOCATION;
    bool m_isRebuild = false;
    AudioEventRTS m_constructionSound;
};

// The mine-clearing weapon set flag (MINE_CLEARING_DETAIL) on or off; the dozer keeps it on while
// it has nothing to do.
void setMineClearingDetail(Object& object, bool on);
