#pragma once
// DynamicGeometryInfoUpdate: after InitialDelay frames (at least 1, so a delay of 0 or 1 starts on
// the first update) the object's geometry (height, major and minor radius; its shape and small flag
// kept) changes linearly from the initial to the final values over TransitionTime frames (a time of
// 0 counts as 1 frame): the change frame k = 0 .. T gives from + (to - from) x k / T, so the final
// values come on the (T + 1)th changing frame. With ReverseAtTransitionTime it then runs back once
// from the final to the initial values. Runs every frame.
//
// FirestormDynamicGeometryInfoUpdate: the same geometry for a firestorm. When the growth starts it
// lights its particle systems (up to 16) at the object, ParticleOffsetZ above the ground, and plays
// its FXList at the object; every frame the systems' emission radius follows the major radius; once
// the change has turned back it leaves one scorch mark of ScorchSize; every DelayBetweenDamageFrames
// frames (0: every frame) everything within its bounding circle (2D) not higher than
// MaxHeightForDamage above it takes DamageAmount of FLAME damage (death BURNED) from it.
//
// The particle systems are client state (TheDamageParticleClient, one group per module): their ids
// take no part in a logic decision, the CRC or the save.
//
// Saves: DynamicGeometryInfoUpdate version byte 1, UpdateModule's part, delay countdown, transition
// frame (unsigned ints), started, finished, reverse pending (bools), 4 reserved bytes (0), reversed
// (bool), from and to height, major and minor radius (6 reals). Firestorm: version byte 1, the base's
// save, 16 particle-system ids (written 0, read and dropped), effects started, scorch placed (bools),
// last burn frame.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class FXList;

class DynamicGeometryInfoUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t initialDelay = 0; // frames
    float initialHeight = 0.0f;
    float initialMajorRadius = 0.0f;
    float initialMinorRadius = 0.0f;
    float finalHeight = 0.0f;
    float finalMajorRadius = 0.0f;
    float finalMinorRadius = 0.0f;
    uint32_t transitionTime = 1; // frames
    bool reverseAtTransitionTime = false;
};

class DynamicGeometryInfoUpdate : public UpdateModule {
    MODULE_GLUE(DynamicGeometryInfoUpdate, DynamicGeometryInfoUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    DynamicGeometryInfoUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    uint32_t getDelayCountdown() const { return m_delayCountdown; }
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    bool isReversed() const { return m_reversed; }

private:
    uint32_t m_delayCountdown;
    uint32_t m_transitionFrame = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_reversePending;
    bool m_reversed = false;
    float m_fromHeight;
    float m_fromMajorRadius;
    float m_fromMinorRadius;
    float m_toHeight;
    float m_toMajorRadius;
    float m_toMinorRadius;
};

class FirestormDynamicGeometryInfoUpdateModuleData : public DynamicGeometryInfoUpdateModuleData {
public:
    static constexpr int32_t MAX_PARTICLE_SYSTEMS = 16;
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString particleSystems[MAX_PARTICLE_SYSTEMS]; // empty: none
    const FXList* fxList = nullptr;
    float particleOffsetZ = 0.0f;
    float scorchSize = 0.0f;
    float delayBetweenDamageFrames = 0.0f; // frames
    float damageAmount = 0.0f;
    float maxHeightForDamage = 20.0f;
};

class FirestormDynamicGeometryInfoUpdate : public DynamicGeometryInfoUpdate {
    MODULE_GLUE(FirestormDynamicGeometryInfoUpdate, FirestormDynamicGeometryInfoUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    FirestormDynamicGeometryInfoUpdate(Thing* thing, const ModuleData* moduleData)
        : DynamicGeometryInfoUpdate(thing, moduleData)
    {}

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void onDelete() override;

private:
    void startEffects(Object& object);
    void burn(Object& object);
    uint32_t particleGroup() const { return static_cast<uint32_t>(getModuleTagNameKey()) << 2; }

    bool m_effectsStarted = false;
    bool m_scorchPlaced = false;
    uint32_t m_lastBurnFrame = 0;
};
