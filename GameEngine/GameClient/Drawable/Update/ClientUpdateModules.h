#pragma once
// The client update modules a thing definition lists under ClientUpdate. They run once per logic
// frame from the drawable's client update and never touch the simulation:
//  - LaserUpdate: a beam between two points or drawables, with its muzzle and target particle
//    systems, fades and the sharing of one pair of drawables by several beams (the beam-pair
//    registry: the beam registered last between a pair draws it, its share smoothing towards the
//    number of beams);
//  - BeaconClientUpdate: a beacon's smoke in its player's colour and its radar pulses;
//  - SwayClientUpdate: trees swaying in the script engine's breeze, until they burn;
//  - AnimatedParticleSysBoneClientUpdate: particle systems that follow animated bones.
// clientModuleKindBuilds() lists their builds for the module registry.
//
// Main thread, or the logic step while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"

#include <cstdint>
#include <span>

class FieldParseChain;
class Object;
class ParticleSystemTemplate;

// ---- LaserUpdate.

class LaserUpdateModuleData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const ParticleSystemTemplate* muzzleParticleSystem = nullptr;
    const ParticleSystemTemplate* targetParticleSystem = nullptr;
    float punchThroughScalar = 0.0f;
    AsciiString parentFireBoneName;
    bool parentFireBoneOnTurret = false; // kept for the definitions; nothing reads it
};

class LaserUpdate : public ClientUpdateModule {
    MODULE_GLUE(LaserUpdate, LaserUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    LaserUpdate(Thing* thing, const ModuleData* moduleData);
    ~LaserUpdate() override;

    // Sets the beam up between a source (object or start point) and a target (object or end
    // point); `fadeFrames` > 0 fades in, < 0 fades out over that many frames. Without a source and
    // a start, or without a target and an end, the laser's drawable is discarded (and this module
    // with it): nothing may be used after that call.
    void setupBeam(const Object* source, const Object* target, const Coord3D* start, const Coord3D* end,
                   const AsciiString& boneName, int32_t fadeFrames);
    void clientUpdate() override;

    void startFadeOut(int32_t frames);
    // Another beam owns this beam's pair of drawables: this one draws nothing.
    bool isDuplicateBeam() const;
    // The smoothed number of beams of the pair (1 without a pair).
    float beamShare() const;
    // Half the width of the first laser draw look, times alpha; 0 without one.
    float currentRadius();

    const Coord3D& startPosition() const { return m_start; }
    const Coord3D& endPosition() const { return m_end; }
    bool isDirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }
    float alpha() const { return m_alpha; }
    ParticleSystemID muzzleSystemId() const { return m_muzzleSystemId; }
    ParticleSystemID targetSystemId() const { return m_targetSystemId; }

    // Version 1: start, end, dirty, the two system ids, the fades, alpha, the two drawable ids and
    // the bone name. The pair key is not saved.
    void xfer(Xfer& xfer) override;

    // The number of pairs in the beam-pair registry (0 also when it does not exist).
    static std::size_t registeredPairCount();

private:
    bool hasPairKey() const { return m_pairSourceId != 0 && m_pairTargetId != 0; }
    void refreshStartFromSource();
    void killParticleSystems();

    Coord3D m_start{};
    Coord3D m_end{};
    DrawableID m_sourceDrawableId = INVALID_DRAWABLE_ID;
    DrawableID m_targetDrawableId = INVALID_DRAWABLE_ID;
    bool m_dirty = false;
    ParticleSystemID m_muzzleSystemId = 0;
    ParticleSystemID m_targetSystemId = 0;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
    uint32_t m_fadeInStartFrame = 0;
    uint32_t m_fadeInEndFrame = 0;
    float m_alpha = 1.0f;
    uint32_t m_fadeOutStartFrame = 0;
    uint32_t m_fadeOutEndFrame = 0;
    AsciiString m_boneName;
    DrawableID m_pairSourceId = INVALID_DRAWABLE_ID;
    DrawableID m_pairTargetId = INVALID_DRAWABLE_ID;
};

// ---- BeaconClientUpdate.

class BeaconClientUpdateModuleData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t radarPulseFrequency = 30; // frames
    uint32_t radarPulseDuration = 15;  // frames
};

class BeaconClientUpdate : public ClientUpdateModule {
    MODULE_GLUE(BeaconClientUpdate, BeaconClientUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The radar event kind of a beacon pulse.
    static constexpr int32_t RADAR_EVENT_BEACON_PULSE = 5;

    BeaconClientUpdate(Thing* thing, const ModuleData* moduleData);

    void clientUpdate() override;
    // Hides the drawable and its shadows and stops the smoke (made first when missing).
    void hideBeacon();

    ParticleSystemID smokeSystemId() const { return m_smokeSystemId; }

    // Version 1: the smoke's system id, the last pulse frame.
    void xfer(Xfer& xfer) override;

private:
    void createSmoke();

    ParticleSystemID m_smokeSystemId = 0;
    uint32_t m_lastPulseFrame = 0;
};

// ---- SwayClientUpdate.

class SwayClientUpdate : public ClientUpdateModule {
    MODULE_GLUE(SwayClientUpdate, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SwayClientUpdate(Thing* thing, const ModuleData* moduleData);

    void clientUpdate() override;
    bool isActive() const { return m_active; }
    float amplitude() const { return m_amplitude; }
    float phaseStep() const { return m_phaseStep; }
    float lean() const { return m_lean; }
    uint16_t breezeVersion() const { return m_breezeVersion; }

    // Version 1: phase, last sway, phase step, amplitude, lean, breeze version, active.
    void xfer(Xfer& xfer) override;
    // Seeds the sway from the current breeze.
    void loadPostProcess() override;

private:
    void reseed();

    float m_phase = 0.0f;
    float m_lastSway = 0.0f;
    float m_phaseStep = 0.0f;
    float m_amplitude = 0.0f;
    float m_lean = 0.0f;
    uint16_t m_breezeVersion = 0xFFFF;
    bool m_active = true;
};

// ---- AnimatedParticleSysBoneClientUpdate.

class AnimatedParticleSysBoneClientUpdate : public ClientUpdateModule {
    MODULE_GLUE(AnimatedParticleSysBoneClientUpdate, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    AnimatedParticleSysBoneClientUpdate(Thing* thing, const ModuleData* moduleData)
        : ClientUpdateModule(thing, moduleData)
    {}

    void clientUpdate() override;
    uint32_t life() const { return m_life; }

    // Version 1: nothing of its own.
    void xfer(Xfer& xfer) override;

private:
    uint32_t m_life = 0;
};

// The builds of the client update kinds, for the module registry.
std::span<const ModuleKindBuild> clientModuleKindBuilds();
