#pragma once
// Y3DParticleSystemManager: the device layer's particle system manager. It keeps the base's
// templates, systems and simulation and adds the drawing: after the 3D scene's translucent objects,
// every live particle in the visible terrain box becomes a GPU-instanced sprite record (at most 512
// a system), a point-group sprite, a streak or, for systems whose texture begins with "SMUD", a
// heat-haze smudge; then the snow and smudge managers draw. It keeps the figures of the
// "PARTIKELZEIT" log line.
//
// Handles and counts here are local to this machine and never reach the logic. Main thread.

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AxisBoxClass;
class ParticleSystem;
class RenderInfoClass;
class StreakLineClass;
struct ParticleState;

class Y3DParticleSystemManager : public ParticleSystemManager {
public:
    // Records of one system, and the shared arrays.
    static constexpr uint32_t MAX_PARTICLES_PER_SYSTEM = 512;
    // Effect flag that turns the particle tint on.
    static constexpr uint32_t EFFECT_PARTICLE_TINT = 0x1000;

    // The base, the point group, the streak and the four 512-entry arrays.
    explicit Y3DParticleSystemManager(DefinitionLoader* loader = nullptr);
    ~Y3DParticleSystemManager() override;

    int32_t onScreenParticleCount() override { return m_onScreenCount; }
    // Both device operations of the base: the scene asks for drawing once the terrain is drawn.
    void renderParticles() override { queueParticleRender(); }
    void requestRenderTiming() override {}

    void queueParticleRender() { m_mayRender = true; }
    // Draws the frame's particles (nothing unless queued; the flag is cleared).
    void doParticles(RenderInfoClass& info);
    // The point group and the streak go (the display's destructor, before the device).
    void releaseRenderData();
    // One simulation step of `milliseconds` (the display, after stepping the systems).
    void recordSimulationTime(double milliseconds);
    // The PARTIKELZEIT line; false (nothing written) when no tick and no frame was counted.
    bool formatTimingLine(std::string& out) const;

    // ---- Figures of the last frame.
    int32_t visibleAreaEffectCount() const { return m_areaEffectCount; }
    int32_t lastSmudgeCount() const { return m_smudgeCount; }
    struct Batch {
        ParticleSystem* system = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t groundAligned = 0; // ground-aligned AREA_EFFECT particles among them
    };
    const std::vector<Batch>& batches() const { return m_batches; }
    const std::vector<PointGroupClass::Sprite_Record>& records() const { return m_records; }
    PointGroupClass* pointGroup() const { return m_pointGroup; }
    StreakLineClass* streak() const { return m_streak; }
    // Particles the CPU path handed to the point group and to the streak in the last frame.
    int32_t pointGroupParticlesLastFrame() const { return m_pointGroupParticles; }
    int32_t streakParticlesLastFrame() const { return m_streakParticles; }
    // False forces the CPU path (the benchmark's baseline); true uses instancing when available.
    void setInstancingAllowed(bool allowed) { m_instancingAllowed = allowed; }

    // ---- Rules, open for tests.
    // The fraction positions move along their velocity: the client's blend when it interpolates
    // and the systems were not stepped in the current logic frame, else 0.
    static float extrapolationFraction(bool interpolates, int64_t lastStepFrame, int64_t currentFrame, float blend);
    // One channel's tint: 1 when the afternoon sum is at most 0.05, else sum / afternoon in
    // [0.2, 1.25].
    static float tintChannel(float sum, float afternoonSum);
    // The record of a particle at `position`; false for a non-finite position or size.
    static bool makeRecord(const ParticleState& state, const Vector3& position, PointGroupClass::Sprite_Record& out);
    // Whether the cube of half-size `size` around the point overlaps the box.
    static bool insideBox(const Vector3& point, float size, const Vector3& centre, const Vector3& extent);
    // Whether a texture name makes heat-haze smudges.
    static bool isSmudgeTexture(const char* name);

protected:
    // The visible terrain box; without a terrain everything is visible.
    virtual void visibleBox(RenderInfoClass& info, Vector3& centre, Vector3& extent);
    // The client's extrapolation fraction for this frame.
    virtual float frameExtrapolation() const;
    // Whether the render device can draw instanced particles.
    virtual bool instancingAvailable() const;

private:
    void applyTint();
    void fillBatch(Batch& batch, const Vector3& centre, const Vector3& extent, float fraction);
    void addSmudges(ParticleSystem& system, const Vector3& centre, const Vector3& extent);
    void drawBatch(const Batch& batch);
    void drawCpu(ParticleSystem& system, RenderInfoClass& info, const Vector3& centre, const Vector3& extent,
                 float fraction);

    PointGroupClass* m_pointGroup = nullptr;
    StreakLineClass* m_streak = nullptr;
    ShareBufferClass<Vector3>* m_positions = nullptr;
    ShareBufferClass<Vector4>* m_colours = nullptr;
    ShareBufferClass<float>* m_sizes = nullptr;
    ShareBufferClass<uint8_t>* m_orientations = nullptr;
    std::vector<uint32_t> m_packedColours;
    bool m_mayRender = false;
    bool m_instancingAllowed = true;
    int32_t m_areaEffectCount = 0;
    int32_t m_onScreenCount = 0;
    int32_t m_smudgeCount = 0;
    int32_t m_pointGroupParticles = 0;
    int32_t m_streakParticles = 0;
    std::vector<Batch> m_batches;
    std::vector<PointGroupClass::Sprite_Record> m_records;
    // Timing totals.
    double m_simulationMs = 0.0;
    double m_simulatedParticles = 0.0;
    uint32_t m_ticks = 0;
    double m_drawMs = 0.0;
    double m_visibleParticles = 0.0;
    uint32_t m_frames = 0;
};
