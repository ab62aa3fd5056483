// The frame's point lights: dynamic lights, burning particle systems, smoothing and the 64 cap.
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSceneLightGather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A burning system of `count` particles of size 20 and alpha 1 in orange at (x, y, 10).
GatherParticleSystem fire(uint32_t id, float x, float y, int count = 10)
{
    GatherParticleSystem system;
    system.id = id;
    for (int i = 0; i < count; ++i) {
        GatherParticle p;
        p.x = x, p.y = y, p.z = 10.0f;
        p.size = 20.0f;
        p.alpha = 1.0f;
        p.red = 1.0f, p.green = 0.5f, p.blue = 0.0f;
        system.particles.push_back(p);
    }
    return system;
}

} // namespace

TEST(SceneLightGatherTest, ABurningSystemGivesOneLightFromItsWeightedParticles)
{
    SceneLightGather gather;
    // 10 particles of weight 20 × 1 × 0.025 = 0.5: sum 5, strength min(5, 4) × 0.25 = 1; radius
    // clamp(4 × 20, 50, 220) = 80, lifted by 0.15 × 80.
    const auto& lights = gather.gather(1000, {}, {fire(1, 100.0f, 200.0f)}, false, nullptr);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_FLOAT_EQ(lights[0].x, 100.0f);
    EXPECT_FLOAT_EQ(lights[0].z, 10.0f + 12.0f);
    EXPECT_FLOAT_EQ(lights[0].radius, 80.0f);
    EXPECT_FLOAT_EQ(lights[0].red, 1.0f);
    EXPECT_FLOAT_EQ(lights[0].green, 0.5f);
    EXPECT_FLOAT_EQ(lights[0].priority, 6400.0f);
    EXPECT_EQ(gather.smoothedCount(), 1u);

    // Radius clamped at both ends.
    GatherParticleSystem big = fire(2, 0.0f, 0.0f);
    for (GatherParticle& p : big.particles)
        p.size = 100.0f; // weight uses min(size, 40), radius 4 × 100 = 400 → 220
    GatherParticleSystem small = fire(3, 0.0f, 0.0f, 20);
    for (GatherParticle& p : small.particles)
        p.size = 5.0f; // radius 20 → 50
    SceneLightGather clamped;
    const auto& two = clamped.gather(0, {}, {big, small}, false, nullptr);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[0].radius, 220.0f);
    EXPECT_FLOAT_EQ(two[1].radius, 50.0f);
}

TEST(SceneLightGatherTest, DimOrFaintOrHiddenSystemsGiveNoLight)
{
    // Brightest average channel below 0.2.
    GatherParticleSystem dim = fire(1, 0.0f, 0.0f);
    for (GatherParticle& p : dim.particles)
        p.red = 0.19f, p.green = 0.1f;
    // The first 128 particles are faint (alpha below 0.02): they count toward the 128 and add
    // nothing, so the bright ones after them are never looked at.
    GatherParticleSystem faint = fire(2, 0.0f, 0.0f, 200);
    for (int i = 0; i < 128; ++i)
        faint.particles[static_cast<std::size_t>(i)].alpha = 0.019f;
    GatherParticleSystem notAdditive = fire(3, 0.0f, 0.0f);
    notAdditive.additive = false;
    GatherParticleSystem streak = fire(4, 0.0f, 0.0f);
    streak.excludedType = true;
    GatherParticleSystem ground = fire(5, 0.0f, 0.0f);
    ground.groundAligned = true;
    SceneLightGather gather;
    EXPECT_TRUE(gather.gather(0, {}, {dim, faint, notAdditive, streak, ground}, false, nullptr).empty());

    // While a game runs, a light the local player cannot see is left out.
    const auto seesLeftHalf = [](float x, float) { return x < 500.0f; };
    SceneLightGather seen;
    const auto& lights = seen.gather(0, {}, {fire(6, 100.0f, 0.0f), fire(7, 900.0f, 0.0f)}, true, seesLeftHalf);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_FLOAT_EQ(lights[0].x, 100.0f);
    SceneLightGather shell;
    EXPECT_EQ(shell.gather(0, {}, {fire(6, 100.0f, 0.0f), fire(7, 900.0f, 0.0f)}, false, seesLeftHalf).size(), 2u);
}

TEST(SceneLightGatherTest, DynamicLightsNeedBrightnessAndReach)
{
    std::vector<GatherDynamicLight> dynamic(4);
    dynamic[0].red = 1.0f, dynamic[0].farEnd = 500.0f;  // radius min(500, 400)
    dynamic[1].red = 0.04f, dynamic[1].farEnd = 100.0f; // too dim
    dynamic[2].red = 1.0f, dynamic[2].farEnd = 9.0f;    // too short
    dynamic[3].red = 1.0f, dynamic[3].farEnd = 100.0f, dynamic[3].enabled = false;
    SceneLightGather gather;
    const auto& lights = gather.gather(0, dynamic, {}, false, nullptr);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_FLOAT_EQ(lights[0].radius, 400.0f);
    EXPECT_FLOAT_EQ(lights[0].red, 0.6f);
    EXPECT_FLOAT_EQ(lights[0].priority, 160000.0f);
}

TEST(SceneLightGatherTest, ThreeHundredFiresSmoothTwoHundredFiftySixAndHandOnTheSixtyFourStrongest)
{
    std::vector<GatherParticleSystem> systems;
    for (uint32_t i = 0; i < 300; ++i) {
        GatherParticleSystem system = fire(i + 1, float(i), 0.0f);
        // System i has particles of size 12.5 + i × 0.25: its radius (4 × size, 50..220) and so its
        // priority grows with i.
        for (GatherParticle& p : system.particles)
            p.size = 12.5f + 0.25f * float(i);
        systems.push_back(system);
    }
    SceneLightGather gather;
    const auto& lights = gather.gather(0, {}, systems, false, nullptr);
    EXPECT_EQ(gather.smoothedCount(), 256u);
    ASSERT_EQ(lights.size(), 64u);
    // The strongest are those of radius 220 (size 55 and more: i ≥ 170), all of equal priority; the
    // lights below them are gone.
    for (const ScenePointLight& light : lights)
        EXPECT_FLOAT_EQ(light.radius, 220.0f) << "x " << light.x;

    // A system that stops burning fades with its weight; one that is gone leaves the table.
    systems.resize(1);
    systems[0].particles.clear();
    systems[0].particles.push_back(fire(1, 0.0f, 0.0f, 1).particles[0]);
    systems[0].particles[0].alpha = 0.0f; // examined, finds no light
    const auto& after = gather.gather(120, {}, systems, false, nullptr);
    EXPECT_EQ(gather.smoothedCount(), 1u);
    ASSERT_EQ(after.size(), 1u) << "weight e^-1 is still above 0.02";
    // System 1 burnt at strength 3.125 × 0.25 (size 12.5): its colour times the weight e^-1.
    EXPECT_NEAR(after[0].red, 0.78125f * 0.36788f, 1e-4f);
}
