#pragma once
// GameLogic (TheGameLogic): the owner of every Object of the simulation. This part holds
//  - ids: handed out in increasing order from 1 and never reused within a game; an id table indexed
//    by id that grows by doubling from 8,192 entries, so findObjectByID is a bounds check and an
//    array read;
//  - the live object list, threaded through the objects, newest first;
//  - two-step destruction: destroyObject marks an object DESTROYED and queues it, processDestroyList
//    frees the queue at the end of the frame (objects destroyed while it runs are freed in the same
//    pass), so no pointer held during a frame goes stale within it;
//  - the wake-up heap of every update module of every registered object, a min-heap on the modules'
//    schedule words (wake frame, then phase) with fixed sift rules: every peer runs the same heap
//    operations in the same order, so the order of modules due on one frame is part of the
//    simulation;
//  - the drawable helpers, which reach the client only through TheThingClient and the
//    logic-to-client queue.
//
// It is also the logic's side of ThingLogicInterface: ThingFactory::createObject makes objects
// through it.
//
// Ids stop at MAX_OBJECT_ID: running out of ids, and a table entry asked for beyond it (a corrupt
// loaded id), are ERROR_BUG rather than a wrapped id or a table of 2^32 pointers.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/ThingLogic.h"

#include <cstdint>
#include <vector>

class Drawable;
class Object;
class UpdateModule;

class GameLogic : public SubsystemInterface, public ThingLogicInterface {
public:
    static constexpr std::size_t INITIAL_ID_TABLE_SIZE = 8192;
    // Largest id handed out or accepted in the table (8,388,607): 64 MiB of table at most.
    static constexpr uint32_t MAX_OBJECT_ID = (1u << 23) - 1;
    // Largest wake frame a schedule word holds.
    static constexpr uint32_t MAX_WAKE_FRAME = 0x3FFFFFFF;

    // Fills TheGameLogic and TheThingLogic where they are empty.
    GameLogic();
    // Frees every object; clears the slots that point here.
    ~GameLogic() override;

    // Both free every object, empty the heap, refill the id table with 8,192 empty entries, set the
    // next id to 1 and the frame to 0.
    void init() override;
    void reset() override;

    // --- Frames ---
    uint32_t getFrame() const { return m_frame; }
    // For the logic frame and tests: the frame every schedule is measured against.
    void setFrame(uint32_t frame) { m_frame = frame; }
    // Records the current frame as the last change of the set of objects.
    void markObjectsChanged() { m_frameObjectsChanged = m_frame; }
    uint32_t getFrameObjectsChanged() const { return m_frameObjectsChanged; }

    // --- Objects and ids ---
    // A new object from "ObjectPool" (a throwing constructor gives its block back and the error
    // passes on).
    Object* newObject(const ThingTemplate* thing, uint64_t statusBits, Team* team) override;
    void finishObjectCreation(Object& object) override;
    void removeUpgrade(Object& object, const UpgradeMaskType& upgrade) override;

    // The next id; ERROR_BUG once MAX_OBJECT_ID has been handed out.
    ObjectID allocateObjectID();
    ObjectID getNextObjectID() const { return m_nextObjectID; }
    // For loading: the next id to hand out (at most MAX_OBJECT_ID + 1).
    void setNextObjectID(ObjectID id);
    // Grows the table to cover the object's id (ERROR_BUG past MAX_OBJECT_ID) and enters it.
    void addObjectToIDTable(Object* object);
    // Empties the object's entry when its id lies in the table; nothing for null.
    void removeObjectFromIDTable(Object* object);
    Object* findObjectByID(ObjectID id) const
    {
        return id != INVALID_ID && id < m_objectTable.size() ? m_objectTable[id] : nullptr;
    }
    std::size_t getIDTableSize() const { return m_objectTable.size(); }

    // Links the object at the head of the list, enters it in the id table and puts its update
    // modules into the heap in module order.
    void registerObject(Object* object);
    Object* getFirstObject() const { return m_objectList; }
    // Counted by walking the list.
    uint32_t getObjectCount() const;

    // Nothing for null or an object already DESTROYED; otherwise marks, notifies and queues it.
    void destroyObject(Object* object);
    // destroyObject's marking for every live object, then processDestroyList.
    void destroyAllObjects();
    // Frees every queued object in queue order: heap removal, action line, unlink, id table, delete.
    void processDestroyList();
    std::size_t getDestroyListSize() const { return m_destroyList.size(); }

    // --- Drawables ---
    void bindObjectAndDrawable(Object* object, Drawable* drawable);
    void createDrawableForObject(Object* object);
    void destroyDrawableOfObject(Object* object);

    // --- Wake-up heap ---
    // Moves the module to `newWakeFrame` (clamped to MAX_WAKE_FRAME). Nothing for the module
    // running now, for its current wake frame, and for a module due this frame asked to wait one
    // more frame (frame 0 excepted). A module of an object not yet registered only stores its key.
    // A module whose heap index is out of range or names another module is a fatal error.
    void rescheduleUpdateModule(Object* object, UpdateModule* module, uint32_t newWakeFrame);
    // Phase 3 of the logic frame: runs every module due by now in heap order and reschedules each by
    // its answer.
    void updateSleepyModules();
    // After a load: every module leaves the heap; `savedOrder` first, then the update modules of the
    // live objects not in it (newest object first, module order), ordered by buildHeap.
    void rebuildSleepyHeap(const std::vector<UpdateModule*>& savedOrder);
    UpdateModule* getCurrentUpdateModule() const { return m_currentUpdateModule; }
    const std::vector<UpdateModule*>& getSleepyHeap() const { return m_sleepyHeap; }

private:
    void clearSleepyHeap();
    void resetRegistry();
    // Steps 2 to 7 of destroyObject (the object is not yet DESTROYED).
    void markDestroyed(Object* object);
    void insertIntoHeap(UpdateModule* module);
    void removeModulesOfObject(const Object* object);
    int32_t siftUp(int32_t index);
    int32_t siftDown(int32_t index);
    int32_t rebalance(int32_t index) { return siftDown(siftUp(index)); }
    void buildHeap();
    void swapEntries(int32_t a, int32_t b);
    void logDestroyedObject(const Object& object) const;

    uint32_t m_frame = 0;
    uint32_t m_frameObjectsChanged = 0;
    ObjectID m_nextObjectID = static_cast<ObjectID>(1);
    std::vector<Object*> m_objectTable;
    Object* m_objectList = nullptr;
    std::vector<Object*> m_destroyList;
    std::vector<UpdateModule*> m_sleepyHeap;
    UpdateModule* m_currentUpdateModule = nullptr;
};
