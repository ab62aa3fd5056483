#pragma once
// WaveGuideUpdate: the flood wave of a broken dam. The wave object stands disabled until a dam's
// death enables it; after its delay it builds its front (up to 64 points across its path, bent back
// by WaveBendMagnitude) and travels along the waypoint path "WaveGuide1". Every frame each front
// point pushes the water surface and knocks over, wets and damages what it reaches below the
// wave's height (bridges at any height, which it washes away); on even frames the front splashes
// where it meets the shore. Within 100 of the path's end the wave splashes and is removed.
//
// A path whose first waypoint has no link, or with a waypoint of more than one link, removes the
// wave at its start; a path that comes back to a waypoint ends there. Without a "WaveGuide1"
// waypoint the front is built and the wave stands.
//
// The sprays belong to the client: they follow the wave object and are never saved (their ids are
// written as 0 and dropped on load).
//
// Saves: version byte 1, the UpdateModule part, the start frame, the needs-disabling and
// front-built flags, the 64 front points, the 64 world points, the 64 x 3 spray ids, the point
// count, the last splash-sound frame and the path end.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class Object;

class WaveGuideUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float waveDelay = 0.0f; // frames
    float ySize = 0.0f;
    float linearWaveSpacing = 0.0f;
    float waveBendMagnitude = 0.0f;
    float waterVelocity = 0.0f; // per frame
    float preferredHeight = 0.0f;
    float shorelineEffectDistance = 0.0f;
    float damageRadius = 0.0f;
    float damageAmount = 0.0f;
    float toppleForce = 0.0f;
    AsciiString randomSplashSound;
    int32_t randomSplashSoundFrequency = 0;
    AsciiString bridgeParticle;
    float bridgeParticleAngleFudge = 0.0f; // radians
    AsciiString loopingSound;
};

class WaveGuideUpdate : public UpdateModule {
    MODULE_GLUE(WaveGuideUpdate, WaveGuideUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_WAVE_POINTS = 64;
    static constexpr int32_t SPRAYS_PER_POINT = 3;
    // Within this 2D distance of the path's end the wave is over.
    static constexpr float PATH_END_DISTANCE = 100.0f;

    WaveGuideUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    bool isFrontBuilt() const { return m_frontBuilt; }
    int32_t getPointCount() const { return m_pointCount; }
    const Coord3D& getFrontPoint(int32_t index) const { return m_frontPoints[index]; }
    const Coord3D& getPathEnd() const { return m_pathEnd; }

private:
    // Starts the path and makes the front; false when the path cannot be followed.
    bool buildFront();
    bool startPath();
    void placeSplash(const char* templateName, const Coord3D& position) const;
    void splashShores() const;
    void hitObjectsNear(const Coord3D& point, const Coord3D& frontPoint);
    void washAwayBridge(Object& bridgeObject);
    uint32_t particleGroup() const;

    uint32_t m_startFrame = 0;
    bool m_needsDisabling = true;
    bool m_frontBuilt = false;
    Coord3D m_frontPoints[MAX_WAVE_POINTS] = {};
    Coord3D m_worldPoints[MAX_WAVE_POINTS] = {};
    int32_t m_pointCount = 0;
    uint32_t m_lastSplashSoundFrame = 0;
    Coord3D m_pathEnd{};
};
