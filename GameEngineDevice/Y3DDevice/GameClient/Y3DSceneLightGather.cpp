/*
 * Turns the scene's dynamic lights and its additive particle systems into one list of point
 * lights, limited by priority. Each gather call rebuilds that list: dynamic lights go in directly,
 * while a particle system is first averaged into a single light and blended with what was
 * remembered of it from the previous call. Both kinds pass through add, which applies the
 * visibility test and the limit. The remembered entries are matched by system id and carry the
 * smoothing, so calls need times that move forward.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSceneLightGather.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DYNAMIC_MIN_BRIGHTNESS = 0.05f;
constexpr float DYNAMIC_MIN_REACH = 10.0f;
constexpr float DYNAMIC_MAX_RADIUS = 400.0f;
constexpr float DYNAMIC_COLOUR_SCALE = 0.6f;
constexpr uint32_t LONGEST_STEP_MS = 250;
constexpr float SMOOTHING_MS = 120.0f;
constexpr float PARTICLE_MIN_ALPHA = 0.02f;
constexpr float PARTICLE_MAX_SIZE = 40.0f;
constexpr float PARTICLE_WEIGHT = 0.025f;
constexpr float MIN_WEIGHT_SUM = 0.1f;
constexpr float MIN_BRIGHTNESS = 0.2f;
constexpr float MIN_RADIUS = 50.0f;
constexpr float MAX_RADIUS = 220.0f;
constexpr float MIN_ENTRY_WEIGHT = 0.02f;
constexpr float LIFT = 0.15f;

float brightest(float r, float g, float b)
{
    return std::max(r, std::max(g, b));
}

} // namespace

// Visibility is tested at the ground position before the light is raised by 0.15 of its radius; a
// radius of 100 lifts it 15 units.
void SceneLightGather::add(ScenePointLight light, bool gameRuns, const std::function<bool(float, float)>& canSee)
{
    if (gameRuns && canSee && !canSee(light.x, light.y))
        return;
    light.z += LIFT * light.radius;
    if (m_lights.size() < MAX_LIGHTS) {
        m_lights.push_back(light);
        return;
    }
    // With the list full, the weakest light gives way only to a strictly higher priority, so on a
    // tie the earlier light stays.
    auto lowest =
        std::min_element(m_lights.begin(), m_lights.end(),
                         [](const ScenePointLight& a, const ScenePointLight& b) { return a.priority < b.priority; });
    if (light.priority > lowest->priority)
        *lowest = light;
}

const std::vector<ScenePointLight>& SceneLightGather::gather(uint32_t nowMs,
                                                             const std::vector<GatherDynamicLight>& dynamicLights,
                                                             const std::vector<GatherParticleSystem>& systems,
                                                             bool gameRuns,
                                                             const std::function<bool(float, float)>& canSee)
{
    m_lights.clear();
    for (const GatherDynamicLight& d : dynamicLights) {
        const float b = brightest(d.red, d.green, d.blue);
        // The comparisons are negated so that a NaN brightness or reach is rejected too.
        if (!d.enabled || !(b >= DYNAMIC_MIN_BRIGHTNESS) || !(d.farEnd >= DYNAMIC_MIN_REACH))
            continue;
        ScenePointLight light;
        light.x = d.x, light.y = d.y, light.z = d.z;
        light.radius = std::min(d.farEnd, DYNAMIC_MAX_RADIUS);
        light.red = d.red * DYNAMIC_COLOUR_SCALE;
        light.green = d.green * DYNAMIC_COLOUR_SCALE;
        light.blue = d.blue * DYNAMIC_COLOUR_SCALE;
        // Priority grows with covered area times unscaled brightness: radius 100 at brightness 1
        // gives 10000, as does radius 200 at 0.25.
        light.priority = light.radius * light.radius * b;
        add(light, gameRuns, canSee);
    }

    // The first call has no earlier time and takes a step of 0. The cap keeps a long pause from
    // counting as more than 250 ms.
    const uint32_t dt = m_gathered ? std::min(nowMs - m_lastMs, LONGEST_STEP_MS) : 0;
    m_gathered = true;
    m_lastMs = nowMs;
    // The blend share depends on elapsed time, not on the number of calls: 16 ms gives about 0.12,
    // the capped 250 ms about 0.88.
    const float k = 1.0f - std::exp(-static_cast<float>(dt) / SMOOTHING_MS);
    const uint32_t stamp = ++m_counter;

    for (const GatherParticleSystem& system : systems) {
        if (!system.additive || system.excludedType || system.groundAligned || system.particles.empty())
            continue;
        float weightSum = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f, size = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
        const std::size_t examined = std::min(system.particles.size(), PARTICLES_EXAMINED);
        for (std::size_t i = 0; i < examined; ++i) {
            const GatherParticle& p = system.particles[i];
            if (!(p.alpha >= PARTICLE_MIN_ALPHA))
                continue;
            // A particle of size 40 or more at full alpha weighs 1; size 10 at alpha 0.5 weighs
            // 0.125. The cap keeps one huge particle from outweighing the rest.
            const float w = std::min(p.size, PARTICLE_MAX_SIZE) * p.alpha * PARTICLE_WEIGHT;
            weightSum += w;
            r += p.red * w, g += p.green * w, b += p.blue * w;
            size += p.size * w;
            x += p.x * w, y += p.y * w, z += p.z * w;
        }
        bool found = false;
        ScenePointLight fresh;
        float strength = 0.0f;
        if (weightSum >= MIN_WEIGHT_SUM && std::isfinite(weightSum)) {
            const float ar = r / weightSum, ag = g / weightSum, ab = b / weightSum;
            const float bright = brightest(ar, ag, ab);
            if (bright >= MIN_BRIGHTNESS) {
                found = true;
                fresh.x = x / weightSum, fresh.y = y / weightSum, fresh.z = z / weightSum;
                fresh.radius = std::clamp(4.0f * size / weightSum, MIN_RADIUS, MAX_RADIUS);
                strength = std::min(weightSum, 4.0f) * 0.25f;
                // Dividing by the brightest channel keeps the hue and makes that channel equal the
                // strength: an average of (1, 0.5, 0.2) with weight sum 2 has strength 0.5 and
                // becomes (0.5, 0.25, 0.1).
                fresh.red = ar * strength / bright;
                fresh.green = ag * strength / bright;
                fresh.blue = ab * strength / bright;
            }
        }
        auto entry = std::find_if(m_smoothed.begin(), m_smoothed.end(),
                                  [&](const Smoothed& s) { return s.systemId == system.id; });
        if (entry != m_smoothed.end()) {
            entry->stamp = stamp;
            // Position and colour follow the new average at once; only radius and weight are
            // eased. Without a usable average the last values stay and the falling weight dims
            // them.
            if (found) {
                entry->x = fresh.x, entry->y = fresh.y, entry->z = fresh.z;
                entry->red = fresh.red, entry->green = fresh.green, entry->blue = fresh.blue;
                entry->strength = strength;
                entry->radius += (fresh.radius - entry->radius) * k;
            }
            entry->weight += ((found ? 1.0f : 0.0f) - entry->weight) * k;
            if (entry->weight >= MIN_ENTRY_WEIGHT) {
                ScenePointLight light;
                light.x = entry->x, light.y = entry->y, light.z = entry->z;
                light.radius = entry->radius;
                light.red = entry->red * entry->weight;
                light.green = entry->green * entry->weight;
                light.blue = entry->blue * entry->weight;
                light.priority = entry->weight * entry->strength * entry->radius * entry->radius;
                add(light, gameRuns, canSee);
            }
        } else if (found) {
            // A new system starts at full weight, without fading in. When the smoothing table is
            // full its light is still handed on, just unsmoothed.
            fresh.priority = strength * fresh.radius * fresh.radius;
            add(fresh, gameRuns, canSee);
            if (m_smoothed.size() < MAX_SMOOTHED) {
                Smoothed made;
                made.systemId = system.id;
                made.x = fresh.x, made.y = fresh.y, made.z = fresh.z;
                made.radius = fresh.radius;
                made.red = fresh.red, made.green = fresh.green, made.blue = fresh.blue;
                made.strength = strength;
                made.weight = 1.0f;
                made.stamp = stamp;
                m_smoothed.push_back(made);
            }
        }
    }
    // Entries not stamped in this call are dropped at once, without a fade: their system is gone,
    // has no particles left or failed the filter above.
    std::erase_if(m_smoothed, [&](const Smoothed& s) { return s.stamp != stamp; });
    return m_lights;
}
