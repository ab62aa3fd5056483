#pragma once
// UpdateModule: the base of modules that run over time. Each sleeps until a wake frame it chose and
// is run by the game logic's wake-up heap (GameLogic.h) in phase 3 of the frame, ordered by (wake
// frame, update phase). Its update answers how many frames to sleep (UpdateSleepTime).
//
// The schedule word `nextCallFrameAndPhase` holds the wake frame in bits 2 to 31 and the update phase
// in bits 0 and 1; 0 means no wake frame was ever set. `indexInLogic` is the module's place in the
// heap, -1 outside it. Both belong to the game logic, which alone changes them.
//
// Saves: version byte 1, the BehaviorModule part, then the schedule word. Loading replaces the
// word's phase bits by the module's current phase and leaves the module outside the heap (the game
// logic rebuilds the heap after a load).

#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"

#include <cstdint>

// Frames until the next update: 1 is the next frame, values below 1 count as 1, UPDATE_SLEEP_FOREVER
// sleeps until something wakes the module.
using UpdateSleepTime = int32_t;
constexpr UpdateSleepTime UPDATE_SLEEP_NONE = 1;
constexpr UpdateSleepTime UPDATE_SLEEP_FOREVER = 0x3FFFFFFF;

class UpdateModuleInterface {
public:
    virtual ~UpdateModuleInterface() = default;

    virtual UpdateSleepTime update() = 0;
    // The disabled states under which the module still runs.
    virtual DisabledMaskType getDisabledTypesToProcess() const = 0;
};

class UpdateModule : public BehaviorModule, public UpdateModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // Phases: 0 the AI modules, 1 physics, 2 every other module, 3 weapon status and firing tracker.
    static constexpr int32_t PHASE_NORMAL = 2;

    UpdateModuleInterface* getUpdate() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_NONE; }
    // 0 to 3.
    virtual int32_t getUpdatePhase() const { return PHASE_NORMAL; }
    // A hint only, given shortly before the module may run: starts fetching the memory its update
    // reads first. Changes nothing; the default does nothing.
    virtual void prefetchForUpdate() const {}
    // A later hint, once the memory of the first one has likely arrived: starts fetching what the
    // update reaches through it. Changes nothing; the default does nothing.
    virtual void prefetchDependentsForUpdate() const {}

    // Asks the game logic to run the module `delay` frames from now (UPDATE_SLEEP_FOREVER: never).
    void setWakeFrame(Object* object, UpdateSleepTime delay);
    // Nothing while the object is DESTROYED; frame 0 or UPDATE_SLEEP_FOREVER puts the module to
    // sleep; otherwise setWakeFrame with (frame - now), which may be zero or negative.
    void setWakeFrameAbsolute(uint32_t frame);
    // Frames until the wake frame while it lies ahead, else 1.
    UpdateSleepTime getWakeFrameDelay() const;
    // The nearest of the four frames minus now while it lies ahead, else 1.
    static UpdateSleepTime frameToSleepTime(uint32_t frame1, uint32_t frame2 = UPDATE_SLEEP_FOREVER,
                                            uint32_t frame3 = UPDATE_SLEEP_FOREVER,
                                            uint32_t frame4 = UPDATE_SLEEP_FOREVER);

    uint32_t friend_getNextCallFrameAndPhase() const { return m_nextCallFrameAndPhase; }
    void friend_setNextCallFrameAndPhase(uint32_t word) { m_nextCallFrameAndPhase = word; }
    int32_t friend_getIndexInLogic() const { return m_indexInLogic; }
    void friend_setIndexInLogic(int32_t index) { m_indexInLogic = index; }
    uint32_t getWakeFrame() const { return m_nextCallFrameAndPhase >> 2; }

    void xfer(Xfer& xfer) override;

protected:
    UpdateModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

private:
    uint32_t m_nextCallFrameAndPhase = 0;
    int32_t m_indexInLogic = -1;
};
