#pragma once
// DynamicShroudClearingRangeUpdate: over the module's lifetime L = ShrinkDelay + ShrinkTime frames
// the object's shroud-clearing range grows from 0 to its native range (GrowDelay frames after the
// start, over GrowTime frames), holds it, and shrinks to FinalVision (ShrinkDelay frames after the
// start, over ShrinkTime frames). The phase follows a countdown from L: grow start L - GrowDelay,
// sustain start L - GrowDelay - GrowTime, shrink start ShrinkTime. The range reaches the object
// only at hand-over frames (Object::setShroudClearingRange): every GrowInterval + 1 frames while
// growing, every ChangeInterval + 1 frames otherwise. While the range grows a ring of 30 decals of
// GridDecalTemplate sweeps outward (each corner lowered to a multiple of 23), fading as the range
// grows; they are removed once the range holds.
//
// The native range is the object's shroud-clearing range at construction when it has a
// controlling player, else 200.
//
// Saves: version byte 1, UpdateModule's part, countdown and total (ints), grow, sustain and shrink
// starts, end frame and hand-over countdown (unsigned ints), decals placed (bool), a reserved real
// (0), native and current range (reals). The state is not saved: a loaded module starts from state 0
// and finds its phase from the countdown; its decals are empty (the ring shows again only in a new
// game). A total below 1 or a countdown outside 0 to the total is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class DynamicShroudClearingRangeUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t shrinkDelay = 0; // frames
    uint32_t shrinkTime = 0;
    uint32_t growDelay = 0;
    uint32_t growTime = 0;
    float finalVision = 0.0f;
    uint32_t changeInterval = 0;
    uint32_t growInterval = 0;
    RadiusDecalTemplate gridDecalTemplate;
};

class DynamicShroudClearingRangeUpdate : public UpdateModule {
    MODULE_GLUE(DynamicShroudClearingRangeUpdate, DynamicShroudClearingRangeUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t RING_DECALS = 30;
    static constexpr float NO_PLAYER_RANGE = 200.0f;
    enum State { NOT_STARTED = 0, GROWING = 1, SUSTAINING = 2, SHRINKING = 3, SHRUNK = 4, DONE = 5 };

    DynamicShroudClearingRangeUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    State getState() const { return m_state; }
    float getCurrentRange() const { return m_currentRange; }
    float getNativeRange() const { return m_nativeRange; }
    const RadiusDecal& getDecal(int32_t index) const { return m_decals[index]; }

private:
    void grow();
    void shrink();
    void sweepRing();
    void removeDecals();

    State m_state = NOT_STARTED;
    int32_t m_countdown;
    int32_t m_total;
    uint32_t m_growStart;
    uint32_t m_sustainStart;
    uint32_t m_shrinkStart;
    uint32_t m_endFrame;
    uint32_t m_handOverCountdown = 0;
    bool m_decalsPlaced = false;
    float m_nativeRange;
    float m_currentRange = 0.0f;
    RadiusDecal m_decals[RING_DECALS];
};
