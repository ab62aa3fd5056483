#pragma once
// StructureCollapseUpdate: a dead building shudders for a while, then sinks into the ground with
// growing speed (gravity less its damping), bursting debris and effects on the way down, and rests
// as its post-collapse rubble. The sinking and the shudder are the drawable's extra translation
// only; the object stays where it stood and is not destroyed (its other modules decide that).
//
// Phases: INITIAL at the death, BURST when the sinking starts, then at each burst BURST (one in
// BigBurstFrequency) or DELAY, and FINAL when the building is down.
//
// Saves: version byte 1, the UpdateModule part, the collapse frame, the next burst frame, the state
// (0 idle, 1 waiting, 2 sinking, 3 done), the sink speed and the sink depth.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/StructureFall.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

enum StructureCollapsePhase : int32_t {
    SC_PHASE_INITIAL = 0,
    SC_PHASE_DELAY,
    SC_PHASE_BURST,
    SC_PHASE_FINAL,
    SC_PHASE_COUNT
};

class StructureCollapseUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const DieMuxData& getDieMuxData() const { return dieMuxData; }

    DieMuxData dieMuxData;
    uint32_t minCollapseDelay = 0; // frames
    uint32_t maxCollapseDelay = 0;
    uint32_t minBurstDelay = 9999;
    uint32_t maxBurstDelay = 0;
    float collapseDamping = 0.0f;
    float maxShudder = 0.0f;
    int32_t bigBurstFrequency = 0;
    StructurePhaseLists<SC_PHASE_COUNT> lists;
};

class StructureCollapseUpdate : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(StructureCollapseUpdate, StructureCollapseUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    enum CollapseState : int32_t { COLLAPSE_IDLE = 0, COLLAPSE_WAITING, COLLAPSE_SINKING, COLLAPSE_DONE };

    StructureCollapseUpdate(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    void onDie(const DamageInfo& damage) override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    CollapseState getState() const { return m_state; }
    uint32_t getCollapseFrame() const { return m_collapseFrame; }
    uint32_t getNextBurstFrame() const { return m_nextBurstFrame; }
    float getSinkDepth() const { return m_sinkDepth; }

private:
    void doPhase(StructureCollapsePhase phase) const;
    // The drawable's extra translation: a shake of up to MaxShudder drawn by the client, at `depth`.
    void shake(float depth, bool still) const;

    uint32_t m_collapseFrame = 0;
    uint32_t m_nextBurstFrame = 0;
    CollapseState m_state = COLLAPSE_IDLE;
    float m_sinkSpeed = 0.0f; // per frame, downward positive
    float m_sinkDepth = 0.0f; // 0 or negative
};
