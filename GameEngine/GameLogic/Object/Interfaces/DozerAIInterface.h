#pragma once
// DozerAIInterface: the task interface of construction units (the dozer's AI module, and the worker
// acting as one). Build placement, the computer opponents, docks and the in-game interface drive a
// builder only through it; Object::getAI()->getDozerInterface() answers it, null for other units.
//
// Three task slots: build (0), repair (1) and hold (2). A task is pending while its target id is
// not INVALID_ID; the active task is the one the action state is working on (-1: none). Each of
// the build and repair tasks has three dock points (start, action, end).
//
// Logic thread only; ModuleInterfaces.h includes it through AIUpdateInterfaces.h.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class AudioEventRTS;
class Object;
class Player;
class ThingTemplate;
using AudioHandle = uint32_t; // LogicAudioQueue.h

enum DozerTask : int32_t {
    DOZER_TASK_INVALID = -1,
    DOZER_TASK_BUILD = 0,
    DOZER_TASK_REPAIR = 1,
    DOZER_TASK_FORTIFY = 2, // hold
    DOZER_NUM_TASKS = 3,
};

enum DozerDockPoint : int32_t {
    DOZER_DOCK_POINT_START = 0,
    DOZER_DOCK_POINT_ACTION = 1,
    DOZER_DOCK_POINT_END = 2,
    DOZER_NUM_DOCK_POINTS = 3,
};

// The phases of the build task.
enum DozerBuildSubTask : int32_t {
    DOZER_SELECT_BUILD_DOCK_LOCATION = 0, // nothing ordered yet
    DOZER_MOVING_TO_BUILD_DOCK_LOCATION = 1,
    DOZER_DO_BUILD_AT_DOCK = 2,
};

class DozerAIInterface {
public:
    virtual ~DozerAIInterface() = default;

    // The module's deletion hook: the targets lose ACTIVELY_BEING_CONSTRUCTED, pending tasks are
    // cancelled.
    virtual void onDelete() {}
    // Fraction of the maximum health repaired per second.
    virtual float getRepairHealthPerSecond() const { return 0.0f; }
    // Idle frames before the unit looks for work, and how far it looks (computer players' units
    // look AIDozerBoredRadiusModifier times as far).
    virtual float getBoredTime() const { return 0.0f; }
    virtual float getBoredRange() const { return 0.0f; }
    // Starts a structure (AIUpdateInterface::buildStructureAt is the same operation).
    virtual Object* constructStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                                       bool isRebuild)
    {
        (void)what, (void)position, (void)angle, (void)owner, (void)isRebuild;
        return nullptr;
    }
    // The pending task with the latest order frame; -1 when none.
    virtual int32_t getMostRecentTask() const { return DOZER_TASK_INVALID; }
    virtual bool isTaskPending(int32_t task) const
    {
        (void)task;
        return false;
    }
    // The object a task works on; INVALID_ID when the task is not pending.
    virtual ObjectID getTaskTarget(int32_t task) const
    {
        (void)task;
        return INVALID_ID;
    }
    // Task 0, 1 or 2 is pending.
    virtual bool isAnyTaskPending() const { return false; }
    // The active task; -1: none.
    virtual int32_t getCurrentTask() const = 0;
    virtual void setCurrentTask(int32_t task) { (void)task; }
    // The structure being built is the rebuild of a destroyed one.
    virtual bool isRebuilding() const { return false; }
    virtual void assignTask(int32_t task, Object* target)
    {
        (void)task;
        (void)target;
    }
    // Ends the task as cancelled and resets the task machine (the task interface's dropTask).
    virtual void cancelTask(int32_t task) = 0;
    // Ends a task that completed / was cancelled (the latter also sends the unit an idle order).
    virtual void finishTask(int32_t task) { (void)task; }
    virtual void abortTask(int32_t task) { (void)task; }
    // Run by both.
    virtual void onTaskEnded(int32_t task) { (void)task; }
    // Null for a task or point above 2 and for a point not set.
    virtual const Coord3D* getDockPoint(int32_t task, int32_t point) const
    {
        (void)task;
        (void)point;
        return nullptr;
    }
    virtual void setBuildSubTask(int32_t phase) { (void)phase; }
    virtual int32_t getBuildSubTask() const { return DOZER_SELECT_BUILD_DOCK_LOCATION; }
    // Whether a repair order for `object` is taken (false while repairing it or another tower of
    // the same bridge).
    virtual bool acceptsRepairOrder(const Object* object) const
    {
        (void)object;
        return false;
    }
    // The bridge of the tower puts up / takes down its scaffolding.
    virtual void raiseBridgeScaffold(Object* tower) { (void)tower; }
    virtual void lowerBridgeScaffold(Object* tower) { (void)tower; }
    // The structure's construction sound attached to `object`; answers the playing handle.
    virtual AudioHandle startConstructionSound(const AudioEventRTS& sound, ObjectID object)
    {
        (void)sound;
        (void)object;
        return 0; // no sound
    }
    virtual void stopConstructionSound() {}
};
