#pragma once
// LifetimeUpdate and DeletionUpdate: the object ends a logic random number of frames in
// [MinLifetime, MaxLifetime] (milliseconds, read as frames rounded up) after its creation, at least
// one frame later. LifetimeUpdate kills it (it dies like any other object); DeletionUpdate removes
// it without a death. A HULK object's LifetimeUpdate takes the game logic's hulk lifetime override
// instead of its range while one is set. A later setLifetimeRange draws again from its own range
// and replaces the planned frame. Neither runs while its object is disabled in any way, so a
// disabled object outlives its frame until it is enabled again. A range whose minimum lies above its
// maximum is taken with the two swapped.
//
// Saves (both): version byte 2, UpdateModule's part, then the end frame. Version 1 had a second
// version byte (1) before UpdateModule's part; it is read and dropped.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class LifetimeUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t minFrames = 0;
    uint32_t maxFrames = 0;
};

class DeletionUpdateModuleData : public LifetimeUpdateModuleData {};

// The frame draw and the save both kinds share.
class TimedEndUpdate : public UpdateModule {
public:
    uint32_t getDieFrame() const { return m_dieFrame; }

protected:
    TimedEndUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}
    // Draws the frames in [min, max] (raised to 1), sets the end frame and the wake-up.
    void armEnd(uint32_t minFrames, uint32_t maxFrames);
    // The whole save of either kind, whose version is `currentVersion`.
    void xferTimedEnd(Xfer& xfer, XferVersion currentVersion);

private:
    uint32_t m_dieFrame = 0;
};

class LifetimeUpdate : public TimedEndUpdate, public LifetimeUpdateInterface {
    MODULE_GLUE(LifetimeUpdate, LifetimeUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    LifetimeUpdate(Thing* thing, const ModuleData* moduleData);
    void setLifetimeRange(uint32_t minFrames, uint32_t maxFrames) override { armEnd(minFrames, maxFrames); }
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferTimedEnd(xfer, CURRENT_VERSION); }
};

class DeletionUpdate : public TimedEndUpdate {
    MODULE_GLUE(DeletionUpdate, DeletionUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    DeletionUpdate(Thing* thing, const ModuleData* moduleData);
    void setLifetimeRange(uint32_t minFrames, uint32_t maxFrames) { armEnd(minFrames, maxFrames); }
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferTimedEnd(xfer, CURRENT_VERSION); }
};
