#pragma once
// The frame's point lights for the render device: the 3D scene's dynamic lights plus one light per
// burning (additive) particle system, smoothed per system over the frames so that flickering fires
// do not flash. At most 64 lights (the highest priorities) are handed on; at most 256 particle
// systems are smoothed.
//
// Client-side presentation only: the gathering reads wall-clock time and the local player's view.
//
// Main thread.

#include <cstdint>
#include <functional>
#include <vector>

struct ScenePointLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float radius = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    float priority = 0.0f;
};

struct GatherDynamicLight {
    bool enabled = true;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f; // diffuse
    float farEnd = 0.0f;                         // far attenuation end
};

struct GatherParticle {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 0.0f;
    float alpha = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
};

struct GatherParticleSystem {
    uint32_t id = 0;
    bool additive = true;      // shader ADDITIVE
    bool excludedType = false; // DRAWABLE, STREAK or SMUDGE
    bool groundAligned = false;
    std::vector<GatherParticle> particles; // live particles, oldest first
};

class SceneLightGather {
public:
    static constexpr std::size_t MAX_LIGHTS = 64;
    static constexpr std::size_t MAX_SMOOTHED = 256;
    static constexpr std::size_t PARTICLES_EXAMINED = 128;

    // One gathering at `nowMs`. `canSee` answers whether the local player sees a position; it is
    // asked only while a game runs (`gameRuns`); null sees everything.
    const std::vector<ScenePointLight>& gather(uint32_t nowMs, const std::vector<GatherDynamicLight>& dynamicLights,
                                               const std::vector<GatherParticleSystem>& systems, bool gameRuns,
                                               const std::function<bool(float x, float y)>& canSee);

    const std::vector<ScenePointLight>& lights() const { return m_lights; }
    std::size_t smoothedCount() const { return m_smoothed.size(); }

private:
    struct Smoothed {
        uint32_t systemId = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float radius = 0.0f;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        float strength = 0.0f;
        float weight = 0.0f;
        uint32_t stamp = 0;
    };
    void add(ScenePointLight light, bool gameRuns, const std::function<bool(float, float)>& canSee);

    std::vector<ScenePointLight> m_lights;
    std::vector<Smoothed> m_smoothed;
    bool m_gathered = false;
    uint32_t m_lastMs = 0;
    uint32_t m_counter = 0;
};
