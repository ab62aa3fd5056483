// The particle systems' step: 5,000 live particles in 50 systems (velocity, damping, gravity, drift,
// wind, spin, growth, alpha and colour) against a plain array of the same records stepped with the
// same arithmetic; the step ratio is printed after the run (goal 1.5, and under 0.5 ms a step). Also
// one burst of 1,000 particles, and the churn of making particles at the limit, where each new one
// first destroys the oldest of a lower priority.
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Defines one particle template that exercises many of the step's features, fills a scene with
// systems made from it, and times the manager's systems against a flat copy of their particle
// records. Every benchmark builds a ParticleScene, which installs the global data before it
// initialises the manager and seeds the random numbers alike each time. The step and plain-loop
// benchmarks share fill(), while the burst and churn benchmarks make their particles themselves.
constexpr int SystemCount = 50;
constexpr int ParticlesPerSystem = 100;

// The burst is the number of particles per emission; 0 gives a system whose particles are made by
// hand, as the churn benchmark does. CONSTANT variables are given the same low and high value.
ParticleSystemTemplate* defineBusy(ParticleSystemManager& manager, const char* name, int burst, int priority)
{
    ParticleSystemTemplate* busy = manager.newTemplate(name);
    busy->shader = PARTICLE_SHADER_ALPHA_TEST;
    busy->priority = priority;
    busy->burstCount = RandomVariable(RandomVariable::CONSTANT, static_cast<float>(burst), static_cast<float>(burst));
    busy->velocityType = EMISSION_VELOCITY_SPHERICAL;
    busy->velocity[0] = RandomVariable(RandomVariable::UNIFORM, 1.0f, 2.0f);
    busy->velocityDamping = RandomVariable(RandomVariable::UNIFORM, 0.95f, 0.99f);
    busy->volumeType = EMISSION_VOLUME_SPHERE;
    busy->volumeFirst.x = 10.0f;
    busy->angularRateZ = RandomVariable(RandomVariable::UNIFORM, -0.1f, 0.1f);
    busy->angularDamping = RandomVariable(RandomVariable::CONSTANT, 0.99f, 0.99f);
    busy->size = RandomVariable(RandomVariable::UNIFORM, 1.0f, 3.0f);
    busy->sizeRate = RandomVariable(RandomVariable::CONSTANT, 0.01f, 0.01f);
    busy->sizeRateDamping = RandomVariable(RandomVariable::CONSTANT, 0.999f, 0.999f);
    busy->alphaKeys[0].value = RandomVariable(RandomVariable::CONSTANT, 1.0f, 1.0f);
    busy->colorKeys[0] = {0.8f, 0.6f, 0.4f, 0};
    busy->colorScale = RandomVariable(RandomVariable::CONSTANT, -0.01f, -0.01f);
    // Gravity and drift are written out again as constants in the plain particle loop. Change them
    // in both places, or the two loops no longer do the same arithmetic.
    busy->gravity = -0.01f;
    busy->driftVelocity = {0.01f, 0.0f, 0.02f};
    busy->windMotion = WIND_MOTION_PING_PONG;
    return busy;
}

// The global data is declared before the manager and so outlives it. The default limit of 100,000
// is far above the 5,000 particles of the step benchmarks, so it does not interfere there.
struct ParticleScene {
    explicit ParticleScene(int maxParticles = 100000)
    {
        data.maxParticleCount = maxParticles;
        TheWritableGlobalData = &data;
        manager.init();
        seedRandom(5);
    }
    ~ParticleScene()
    {
        manager.reset();
        TheParticleSystemManager = nullptr;
        TheWritableGlobalData = nullptr;
    }
    // Steps every system once, as the manager does in a logic frame.
    void stepAll()
    {
        // The next system is read after update() returns, so a system must survive its own update.
        for (ParticleSystem* system = manager.firstSystem(); system != nullptr; system = system->nextSystem())
            system->update(0);
    }
    GlobalData data;
    HeadlessParticleSystemManager manager;
};

// 50 systems of 100 particles each that emit no more.
void fill(ParticleScene& scene)
{
    // The systems stand 30 units apart along x, from 0 to 1470. One step lets each emit its burst,
    // 50 * 100 = 5,000 particles, and only then is emission stopped; stopping first would leave
    // the scene empty.
    const ParticleSystemTemplate* busy =
        defineBusy(scene.manager, "Busy", ParticlesPerSystem, PARTICLE_PRIORITY_CONSTANT);
    for (int i = 0; i < SystemCount; ++i)
        scene.manager.createSystem(busy, false)->moveTo({static_cast<float>(i) * 30.0f, 0.0f, 0.0f});
    scene.stepAll();
    for (ParticleSystem* system = scene.manager.firstSystem(); system != nullptr; system = system->nextSystem())
        system->stopEmission();
}

void BM_ParticleStep5000(benchmark::State& state)
{
    ParticleScene scene;
    fill(scene);
    for (auto _ : state)
        scene.stepAll();
    // Read after the last step, so a count below 5,000 reveals that particles were lost during the
    // run.
    state.counters["particles"] = scene.manager.getParticleCount();
}
BENCHMARK(BM_ParticleStep5000)->Unit(benchmark::kMicrosecond);

// The same records and arithmetic in one plain array.
void BM_PlainParticleLoop5000(benchmark::State& state)
{
    ParticleScene scene;
    fill(scene);
    // Copies the records of all systems into one contiguous block. The loop below changes only
    // these copies, not the scene.
    std::vector<ParticleState> states;
    for (const ParticleSystem* system = scene.manager.firstSystem(); system != nullptr; system = system->nextSystem())
        states.insert(states.end(), system->states().begin(), system->states().end());
    const float gravity = -0.01f;
    const Coord3D drift{0.01f, 0.0f, 0.02f};
    float windAngle = 0.3f;
    for (auto _ : state) {
        // The angle moves once per step, so sine and cosine are computed once for all particles
        // rather than for each.
        windAngle += 0.01f;
        const float cosine = std::cos(windAngle);
        const float sine = std::sin(windAngle);
        for (ParticleState& s : states) {
            if (!s.alive)
                continue;
            // Gravity goes into the acceleration, that into the velocity, and the damped velocity
            // into the position. Drift is added to the position directly, so damping does not
            // touch it.
            s.acceleration.z += gravity;
            s.velocity.x = (s.velocity.x + s.acceleration.x) * s.velocityDamping;
            s.velocity.y = (s.velocity.y + s.acceleration.y) * s.velocityDamping;
            s.velocity.z = (s.velocity.z + s.acceleration.z) * s.velocityDamping;
            s.position.x += s.velocity.x + drift.x;
            s.position.y += s.velocity.y + drift.y;
            s.position.z += s.velocity.z + drift.z;
            const float distance =
                std::sqrt(s.position.x * s.position.x + s.position.y * s.position.y + s.position.z * s.position.z);
            // Wind acts at full strength up to 75 units from the origin and fades linearly to
            // nothing at 200. At 125 the factor is 1 - 50 / 125 = 0.6, which makes the strength
            // 1.2 times the particle's wind randomness.
            if (distance < 200.0f) {
                float strength = s.windRandomness * 2.0f;
                if (distance > 75.0f)
                    strength *= 1.0f - (distance - 75.0f) / 125.0f;
                s.position.x += strength * cosine;
                s.position.y += strength * sine;
            }
            // Angle and size take the current rate before that rate is damped, so damping shows
            // from the next step on.
            s.angleZ += s.angularRateZ;
            s.angularRateZ *= s.angularDamping;
            s.size += s.sizeRate;
            s.sizeRate *= s.sizeRateDamping;
            s.alpha = std::clamp(s.alpha + s.alphaRate, 0.0f, 1.0f);
            for (int channel = 0; channel < 3; ++channel)
                s.color[channel] = std::clamp(s.color[channel] + s.colorRate[channel] + s.colorScale, 0.0f, 1.0f);
            // Cleared after use; otherwise gravity would add up from step to step.
            s.acceleration = {};
            // A lifetime of 0 never runs out, and the first test keeps it from being decremented.
            // A value of 1 drops to 0 here, and the particle is skipped from the next step on.
            if (s.lifetimeLeft != 0 && --s.lifetimeLeft == 0)
                s.alive = false;
        }
        benchmark::DoNotOptimize(states.data());
    }
}
BENCHMARK(BM_PlainParticleLoop5000)->Unit(benchmark::kMicrosecond);

void BM_ParticleBurst1000(benchmark::State& state)
{
    ParticleScene scene;
    const ParticleSystemTemplate* burst = defineBusy(scene.manager, "Burst", 1000, PARTICLE_PRIORITY_CONSTANT);
    for (auto _ : state) {
        ParticleSystem* system = scene.manager.createSystem(burst, false);
        system->update(0);
        benchmark::DoNotOptimize(system->getLiveParticleCount());
        // Clearing up stays out of the timing. The template is used again in the next iteration,
        // so reset() must leave templates in place.
        state.PauseTiming();
        scene.manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParticleBurst1000)->Unit(benchmark::kMicrosecond);

// At a limit of 2,000, each of 100 new particles first destroys the oldest of a lower priority.
void BM_ParticleChurnAtTheLimit(benchmark::State& state)
{
    ParticleScene scene(2000);
    // A burst of 0 keeps both systems from adding particles of their own, so the counts follow
    // from the calls below.
    const ParticleSystemTemplate* low = defineBusy(scene.manager, "Low", 0, PARTICLE_PRIORITY_DUST_TRAIL);
    const ParticleSystemTemplate* high = defineBusy(scene.manager, "High", 0, PARTICLE_PRIORITY_CONSTANT);
    ParticleSystem* lows = scene.manager.createSystem(low, false);
    ParticleSystem* highs = scene.manager.createSystem(high, false);
    // Fills the scene to its limit, so the very first timed particle already has to displace one.
    for (int i = 0; i < 2000; ++i)
        lows->createParticle(lows->emitParticle(0, 1), PARTICLE_PRIORITY_DUST_TRAIL, false);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(
                highs->createParticle(highs->emitParticle(0, 1), PARTICLE_PRIORITY_CONSTANT, false));
        // A round leaves 1,900 low and 100 high particles. Without the refill, the low ones would
        // be used up after 20 rounds and later ones would find nothing lower to displace. Both
        // system pointers stay in use, so the removal must not destroy the systems.
        state.PauseTiming();
        // Give the room back to the low priority for the next round.
        scene.manager.removeOldestParticles(scene.manager.getParticleCount(), PARTICLE_PRIORITY_COUNT);
        for (int i = 0; i < 2000; ++i)
            lows->createParticle(lows->emitParticle(0, 1), PARTICLE_PRIORITY_DUST_TRAIL, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParticleChurnAtTheLimit)->Unit(benchmark::kMicrosecond);

} // namespace
