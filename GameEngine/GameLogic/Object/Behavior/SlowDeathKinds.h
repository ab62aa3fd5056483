#pragma once
// The special slow deaths, each on SlowDeathBehavior (whose update runs first in every frame):
//  - HelicopterSlowDeathBehavior: spirals down spinning, loses its blades after a drawn delay
//    (ejecting a veteran pilot), hits the ground (or a tree) and blows up after a delay, leaving
//    rubble;
//  - NeutronMissileSlowDeathBehavior: up to nine timed blasts that topple and damage everything in
//    their radius, with timed scorching and one scorch mark;
//  - BattleBusSlowDeathBehavior: the first death (of an undead body) throws the bus, which lands as
//    a SECOND_LIFE hulk keeping its passengers and kills itself once it has stood empty for a delay;
//    the real death after it is a plain slow death;
//  - JetSlowDeathBehavior: a jet dying on the ground or on a deck explodes at once; in the air it
//    rolls ever faster, falls, hits the ground and blows up after a delay.
// Blade and trail positions come from the logic's bone source; death-loop sounds go through the
// logic audio queue and are not saved.
//
// Saves: the kind's version byte 1, SlowDeathBehavior's part, then the kind's own fields.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathBehavior.h"

#include <cstdint>

using AudioHandle = uint32_t;

class HelicopterSlowDeathBehaviorModuleData : public SlowDeathBehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float spiralOrbitTurnRate = 0.0f;     // radians a frame
    float spiralOrbitForwardSpeed = 0.0f; // per frame
    float spiralOrbitForwardSpeedDamping = 1.0f;
    float minSelfSpin = 0.0f; // radians a frame
    float maxSelfSpin = 0.0f;
    float selfSpinUpdateDelay = 0.0f;  // frames; 0: the spin never changes
    float selfSpinUpdateAmount = 0.0f; // radians
    float fallHowFast = 0.0f;          // share of the gravity the lift leaves
    float minBladeFlyOffDelay = 0.0f;  // frames
    float maxBladeFlyOffDelay = 0.0f;
    AsciiString attachParticle;
    AsciiString attachParticleBone;
    Coord3D attachParticleLoc{};
    AsciiString bladeObjectName; // read and kept; nothing acts on it
    AsciiString bladeBoneName;
    const ObjectCreationList* oclEjectPilot = nullptr;
    const FXList* fxBlade = nullptr;
    const ObjectCreationList* oclBlade = nullptr;
    const FXList* fxHitGround = nullptr;
    const ObjectCreationList* oclHitGround = nullptr;
    const FXList* fxFinalBlowUp = nullptr;
    const ObjectCreationList* oclFinalBlowUp = nullptr;
    float delayFromGroundToFinalDeath = 0.0f; // frames
    AsciiString finalRubbleObject;
    AudioEventRTS soundDeathLoop;
    float maxBraking = 99999.0f; // per frame squared
};

class HelicopterSlowDeathBehavior : public SlowDeathBehavior {
    MODULE_GLUE(HelicopterSlowDeathBehavior, HelicopterSlowDeathBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The trail's particle group among the object's client-side systems.
    static constexpr uint32_t TRAIL_PARTICLE_GROUP = 0x48534442;

    HelicopterSlowDeathBehavior(Thing* thing, const ModuleData* moduleData) : SlowDeathBehavior(thing, moduleData) {}

    void beginSlowDeath(const DamageInfo* damage) override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    uint32_t getBladeCountdown() const { return m_bladeFlyOffFrame; }
    uint32_t getHitGroundFrame() const { return m_hitGroundFrame; }

private:
    void flyOffBlades(Object& object);
    void hitGround(Object& object);

    int32_t m_orbitDirection = 0;
    float m_forwardAngle = 0.0f;
    float m_forwardSpeed = 0.0f;
    float m_selfSpin = 0.0f;
    bool m_selfSpinTowardsMax = false;
    uint32_t m_lastSelfSpinUpdateFrame = 0;
    uint32_t m_bladeFlyOffFrame = 0; // frames left
    uint32_t m_hitGroundFrame = 0;
    AudioHandle m_deathLoopHandle = 0; // not saved
};

// One blast of the neutron missile's death.
struct BlastInfo {
    bool enabled = false;
    float delay = 0.0f; // frames after the start
    float scorchDelay = 0.0f;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float maxDamage = 0.0f;
    float minDamage = 0.0f;
    float toppleSpeed = 0.0f;
    float pushForce = 0.0f; // read and kept; nothing acts on it
};

class NeutronMissileSlowDeathBehaviorModuleData : public SlowDeathBehaviorModuleData {
public:
    static constexpr int32_t MAX_BLASTS = 9;
    static void buildFieldParse(FieldParseChain& chain);

    float scorchMarkSize = 0.0f;
    const FXList* fx = nullptr;
    BlastInfo blasts[MAX_BLASTS];
};

class NeutronMissileSlowDeathBehavior : public SlowDeathBehavior {
    MODULE_GLUE(NeutronMissileSlowDeathBehavior, NeutronMissileSlowDeathBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_BLASTS = NeutronMissileSlowDeathBehaviorModuleData::MAX_BLASTS;

    NeutronMissileSlowDeathBehavior(Thing* thing, const ModuleData* moduleData) : SlowDeathBehavior(thing, moduleData)
    {}

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    bool isBlastDone(int32_t blast) const { return m_completedBlasts[blast]; }
    bool isScorchDone(int32_t blast) const { return m_completedScorchBlasts[blast]; }
    bool isScorchMarkPlaced() const { return m_scorchPlaced; }

private:
    void doBlast(const BlastInfo& blast);
    void doScorchBlast(const BlastInfo& blast);

    uint32_t m_activationFrame = 0;
    bool m_completedBlasts[MAX_BLASTS] = {};
    bool m_completedScorchBlasts[MAX_BLASTS] = {};
    bool m_scorchPlaced = false;
};

class BattleBusSlowDeathBehaviorModuleData : public SlowDeathBehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const FXList* fxStartUndeath = nullptr;
    const ObjectCreationList* oclStartUndeath = nullptr;
    const FXList* fxHitGround = nullptr;
    const ObjectCreationList* oclHitGround = nullptr;
    float throwForce = 1.0f;
    float percentDamageToPassengers = 0.0f;
    uint32_t emptyHulkDestructionDelay = 0; // frames
};

class BattleBusSlowDeathBehavior : public SlowDeathBehavior {
    MODULE_GLUE(BattleBusSlowDeathBehavior, BattleBusSlowDeathBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr uint32_t LANDING_CHECK_FRAMES = 10;
    static constexpr UpdateSleepTime EMPTY_CHECK_FRAMES = 15;

    BattleBusSlowDeathBehavior(Thing* thing, const ModuleData* moduleData) : SlowDeathBehavior(thing, moduleData) {}

    void onDie(const DamageInfo& damage) override;
    void beginSlowDeath(const DamageInfo* damage) override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    bool isThrown() const { return m_isInFirstDeath; }
    uint32_t getEmptyHulkDeadline() const { return m_penaltyDeathFrame; }

private:
    bool m_isRealDeath = false;
    bool m_isInFirstDeath = false;
    uint32_t m_groundCheckFrame = 0;
    uint32_t m_penaltyDeathFrame = 0;
};

class JetSlowDeathBehaviorModuleData : public SlowDeathBehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const FXList* fxOnGroundDeath = nullptr;
    const ObjectCreationList* oclOnGroundDeath = nullptr;
    const FXList* fxInitialDeath = nullptr;
    const ObjectCreationList* oclInitialDeath = nullptr;
    const FXList* fxSecondary = nullptr;
    const ObjectCreationList* oclSecondary = nullptr;
    const FXList* fxHitGround = nullptr;
    const ObjectCreationList* oclHitGround = nullptr;
    const FXList* fxFinalBlowUp = nullptr;
    const ObjectCreationList* oclFinalBlowUp = nullptr;
    uint32_t delaySecondaryFromInitialDeath = 0; // frames
    uint32_t delayFinalBlowUpFromHitGround = 0;
    AudioEventRTS deathLoopSound;
    float rollRate = 0.0f;
    float rollRateDelta = 1.0f;
    float pitchRate = 0.0f;
    float fallHowFast = 0.0f;
};

class JetSlowDeathBehavior : public SlowDeathBehavior {
    MODULE_GLUE(JetSlowDeathBehavior, JetSlowDeathBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    JetSlowDeathBehavior(Thing* thing, const ModuleData* moduleData) : SlowDeathBehavior(thing, moduleData) {}

    void onDie(const DamageInfo& damage) override;
    void beginSlowDeath(const DamageInfo* damage) override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    uint32_t getHitGroundFrame() const { return m_timerOnGroundFrame; }
    float getRollRate() const { return m_rollRate; }

private:
    uint32_t m_timerDeathFrame = 0;
    uint32_t m_timerOnGroundFrame = 0;
    float m_rollRate = 0.0f;
    AudioHandle m_deathLoopHandle = 0; // not saved
};
