#pragma once
// DeployStyleAIUpdate: the AI module of units that must deploy before they fire and pack up
// before they move, such as artillery (module kind "DeployStyleAIUpdate"). Each frame it watches
// what the unit AI wants - to move (a path, or one asked for) or to fire at a goal in range of the
// current weapon (or to guard from its post) - and runs the deploy cycle: stowed, unpacking
// (UnpackTime frames), deployed (status DEPLOYED), packing (PackTime frames), and optionally
// centring the turret before packing. A transition that the unit's wish reverses half-way takes
// the time already spent. While a transition or the centring runs, the unit AI is held busy for
// the frame and stops steering.
//
// Save (version 4): AIUpdate's part, the deploy state (4 raw bytes; a value outside 0..4 is
// XFER_STATUS_BAD_VALUE), the transition's end frame. Older blocks (versions 1 to 3) are read and
// dropped; the unit is then stowed.
//
// Logic thread only.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

enum DeployStateType : int32_t {
    DEPLOY_STOWED = 0,
    DEPLOY_UNPACKING = 1,
    DEPLOY_DEPLOYED = 2,
    DEPLOY_PACKING = 3,
    DEPLOY_CENTERING_TURRET = 4,
};

class DeployStyleAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t unpackTime = 0;               // frames
    uint32_t packTime = 0;                 // frames
    bool resetTurretBeforePacking = false; // read and kept
    bool turretsFunctionOnlyWhenDeployed = false;
    bool turretsMustCenterBeforePacking = false;
    bool manualDeployAnimations = false;
};

class DeployStyleAIUpdate : public AIUpdate {
    MODULE_GLUE(DeployStyleAIUpdate, DeployStyleAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 4;

    DeployStyleAIUpdate(Thing* thing, const ModuleData* moduleData);

    // Enters `state`; `reversing` turns a running pack into an unpack (or the other way) that takes
    // the time already spent.
    void setDeployState(DeployStateType state, bool reversing);
    DeployStateType getDeployState() const { return m_deployState; }
    // The frame the running transition ends; 0 while none runs.
    uint32_t getTransitionEnd() const { return m_transitionEnd; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // Holds the unit AI in its busy state for this frame and stops its steering.
    void holdBusy();

    DeployStateType m_deployState = DEPLOY_STOWED;
    uint32_t m_transitionEnd = 0;
};
