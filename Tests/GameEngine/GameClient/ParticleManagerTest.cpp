/*
 * Exercises the particle manager from the stepping of its systems to the rules by which particles
 * make room for each other. Definitions given as text or read from fixture files become templates,
 * templates become systems, and systems emit the particles that the checks count. Each test builds
 * its own ParticleWorld, so ids and counts start afresh. The limits and detail levels live in that
 * world and are often changed midway, since the manager consults them when a particle is created.
 * Several tests turn on a step happening once per logic frame, so the order of step, update and
 * reset matters.
 */
#include "Tests/Support/ParticleFixtures.h"

#include "GameEngine/GameClient/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tests;

namespace {

TEST(ParticleManagerTest, StepsOncePerLogicFrameAndResetRestartsStepAndIds)
{
    ParticleWorld world;
    world.define("LastingParticles", LastingParticles);
    ParticleSystem* system = world.create("LastingParticles");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getSystemID(), 1u);
    world.step();
    EXPECT_EQ(system->getLiveParticleCount(), 1u);
    // The manager remembers the frame it last stepped, so a second update within it emits nothing.
    world.manager.update(); // the same logic frame
    EXPECT_EQ(system->getLiveParticleCount(), 1u);
    EXPECT_EQ(world.manager.getParticleCount(), 1);

    // A second system moves the id counter on, so the id of 1 after the reset shows that counting
    // began again and did not merely continue.
    world.create("LastingParticles");
    world.manager.reset();
    EXPECT_EQ(world.manager.getParticleSystemCount(), 0);
    EXPECT_EQ(world.manager.getParticleCount(), 0);
    // The reset removed the old systems, so the earlier pointer must not be used again and is
    // replaced before the next check.
    system = world.create("LastingParticles");
    EXPECT_EQ(system->getSystemID(), 1u);
    world.manager.update(); // still the frame stepped before the reset: the first step runs
    EXPECT_EQ(system->getLiveParticleCount(), 1u);
}

TEST(ParticleManagerTest, IdZeroNamesNoSystemAndNullTemplatesMakeNone)
{
    ParticleWorld world;
    world.define("LastingParticles", LastingParticles);
    ParticleSystem* system = world.create("LastingParticles");
    EXPECT_EQ(world.manager.findSystemById(0), nullptr);
    // 0 stands for "no system". Killing it must do nothing, least of all hit the one system that
    // exists.
    world.manager.killSystemWithId(0);
    EXPECT_FALSE(system->isDestroyed());
    EXPECT_EQ(world.manager.findSystemById(system->getSystemID()), system);
    world.manager.killSystemWithId(system->getSystemID());
    // Killing only marks the system. The object is still there to be asked until the manager
    // removes it.
    EXPECT_TRUE(system->isDestroyed());
    EXPECT_EQ(world.manager.createSystem(nullptr, true), nullptr);
    // An attached system is answered by its id and not by pointer, so failure is 0 here.
    EXPECT_EQ(world.manager.createAttachedSystem(nullptr, nullptr, true), 0u);
}

TEST(ParticleManagerTest, ResetUndoesTheMapsRedefinitionAndRemovesItsNewTemplateEverywhere)
{
    ParticleWorld world;
    world.loadTemplates();
    // The map's file is loaded on top of the base templates in override mode, which is what lets
    // reset tell the two apart.
    world.loadTemplates(particleFixture("MapOverride.ini"), INI_LOAD_OVERRIDE);
    // These pointers are used again after the reset: a redefined template gets its old values back
    // in place and keeps its address. Only templates new with the map are removed.
    const ParticleSystemTemplate* sparks = world.manager.findTemplateByName("TestSparks");
    const ParticleSystemTemplate* flare = world.manager.findTemplateByName("TestFlare");
    ASSERT_NE(world.manager.findTemplateByName("TestMapGlow"), nullptr);
    EXPECT_FLOAT_EQ(sparks->burstCount.getMaximumValue(), 99.0f);
    ParticleSystem* lit = world.create("TestFlare"); // caches the map's glow as the flare's slave
    ASSERT_NE(lit->getSlaveSystem(), nullptr);
    EXPECT_EQ(flare->getSlaveTemplate(), world.manager.findTemplateByName("TestMapGlow"));

    world.manager.reset();
    EXPECT_FLOAT_EQ(sparks->burstCount.getMaximumValue(), 24.0f);
    EXPECT_TRUE(sparks->slaveSystemName.isEmpty());
    EXPECT_EQ(world.manager.findTemplateByName("TestMapGlow"), nullptr);
    // The cached slave has to be cleared along with the map's template, or the flare would go on
    // pointing at a template that no longer exists.
    EXPECT_EQ(flare->getSlaveTemplate(), nullptr);
    EXPECT_EQ(world.create("TestFlare")->getSlaveSystem(), nullptr);
}

TEST(ParticleManagerTest, SystemsMadeDuringThePassAreSteppedInIt)
{
    ParticleWorld world;
    world.loadTemplates();
    ParticleSystem* smoke = world.create("TestSmoke");
    world.step();
    ASSERT_EQ(smoke->getLiveParticleCount(), 2u);
    // Each smoke particle carries an ember system, made and stepped in the same pass.
    for (Particle* particle : smoke->particles()) {
        ASSERT_NE(particle->getAttachedSystem(), nullptr);
        // The ember systems join the list while the manager is walking it. A walk that fixed its
        // end beforehand would leave them at 0 particles until the next frame.
        EXPECT_EQ(particle->getAttachedSystem()->getLiveParticleCount(), 1u);
        EXPECT_EQ(particle->getAttachedSystem()->getCarrierParticle(), particle);
    }
}

// A headless display that keeps the names of the textures it is asked to preload.
class PreloadingDisplay : public HeadlessDisplay {
public:
    void preloadTexture(const AsciiString& name) override { textures.emplace_back(name.str()); }
    std::vector<std::string> textures;
};

TEST(ParticleManagerTest, TheHeadlessDrawStepsAndOnlyParticleTypesPreloadTheirTextures)
{
    ParticleWorld world;
    world.loadTemplates();
    // Of type PARTICLE but without a texture name, so it must add nothing to the list, not even an
    // empty entry.
    world.define("Unnamed", "  Type = PARTICLE\n");
    Display* savedDisplay = TheDisplay;
    {
        PreloadingDisplay display;
        TheDisplay = &display;
        world.manager.preloadTextures();
        // Sorted because the order in which templates are visited is not part of what is checked.
        std::sort(display.textures.begin(), display.textures.end());
        const std::vector<std::string> expected{"TestEmber.tga", "TestFlare.tga", "TestScorch.tga", "TestShadow.tga",
                                                "TestSmoke.tga"}; // the sparks are streaks
        EXPECT_EQ(display.textures, expected);

        ParticleSystem* flare = world.create("TestFlare");
        // This advances the logic frame alone. The particle appears only with the draw that
        // follows, and a second draw in the same frame adds none.
        world.c.h.runFrame();
        display.draw();
        EXPECT_EQ(flare->getLiveParticleCount(), 1u) << "the display's draw steps the particle systems";
        display.draw();
        EXPECT_EQ(flare->getLiveParticleCount(), 1u);
    }
    TheDisplay = savedDisplay;
}

// One particle at a priority, through a system of that priority.
Particle* makeAt(ParticleWorld& world, int priority, bool forced = false)
{
    static const char* const names[] = {"P0", "P1", "P2", "P3",  "P4",  "P5",  "P6",
                                        "P7", "P8", "P9", "P10", "P11", "P12", "P13"};
    // The template is looked up first, so each priority is defined once per world however many
    // particles are made. The priority indexes the name table and must lie between 0 and 13.
    const ParticleSystemTemplate* particleTemplate = world.manager.findTemplateByName(names[priority]);
    if (particleTemplate == nullptr)
        particleTemplate = world.define(names[priority], std::string(LastingParticles) +
                                                             "  Priority = " + ParticlePriorityNames[priority] + "\n");
    // Each call makes a system of its own whose priority equals the particle's. Counting live
    // particles by their system's priority relies on that.
    ParticleSystem* system = world.manager.createSystem(particleTemplate, false);
    // Answers null when the manager refuses the particle. The new system then stays behind empty.
    return system->createParticle(system->emitParticle(0, 1), priority, forced);
}

struct LimitCase {
    const char* name;
    int maxParticles;
    std::vector<std::pair<int, int>> existing; // priority, count (oldest first)
    int newPriority;
    bool made;
    std::vector<std::pair<int, int>> left; // priority, count after
};

TEST(ParticleLimitsTest, TheOldestParticlesOfTheLowestPrioritiesMakeRoom)
{
    // What has to go is the number above the limit, not counting the new particle. In the first
    // case 8 live against 5, so both weapon explosions and the older dust particle go and the new
    // one makes 6. In the second only two are of lower priority: they are lost even though the new
    // particle is then refused. With 4 against 4 nothing is over, and a fifth is made.
    const LimitCase cases[] = {
        {"three over the limit: three go, the new one is made",
         5,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 2},
          {PARTICLE_PRIORITY_DUST_TRAIL, 2},
          {PARTICLE_PRIORITY_UNIT_DAMAGE_FX, 2},
          {PARTICLE_PRIORITY_CRITICAL, 2}},
         PARTICLE_PRIORITY_DEATH_EXPLOSION,
         true,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 0},
          {PARTICLE_PRIORITY_DUST_TRAIL, 1},
          {PARTICLE_PRIORITY_UNIT_DAMAGE_FX, 2},
          {PARTICLE_PRIORITY_DEATH_EXPLOSION, 1},
          {PARTICLE_PRIORITY_CRITICAL, 2}}},
        {"only two below its priority: both go, none is made",
         5,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 2}, {PARTICLE_PRIORITY_CRITICAL, 6}},
         PARTICLE_PRIORITY_DEATH_EXPLOSION,
         false,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 0},
          {PARTICLE_PRIORITY_DEATH_EXPLOSION, 0},
          {PARTICLE_PRIORITY_CRITICAL, 6}}},
        {"at the limit nothing goes",
         4,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 4}},
         PARTICLE_PRIORITY_CRITICAL,
         true,
         {{PARTICLE_PRIORITY_WEAPON_EXPLOSION, 4}, {PARTICLE_PRIORITY_CRITICAL, 1}}},
        {"a limit of 0 makes none", 0, {}, PARTICLE_PRIORITY_CRITICAL, false, {{PARTICLE_PRIORITY_CRITICAL, 0}}},
        {"ALWAYS_RENDER is made at a limit of 0",
         0,
         {},
         PARTICLE_PRIORITY_ALWAYS_RENDER,
         true,
         {{PARTICLE_PRIORITY_ALWAYS_RENDER, 1}}},
    };
    for (const LimitCase& c : cases) {
        // The world starts with room for 1000, so filling it removes nothing. The case's own limit
        // is set only afterwards, just before the one creation under test.
        ParticleWorld world(1000);
        for (const auto& [priority, count] : c.existing)
            for (int i = 0; i < count; ++i)
                ASSERT_NE(makeAt(world, priority), nullptr) << c.name;
        // Kept only to compare addresses later, because the particle itself may be gone by then.
        // It is null in cases without dust.
        const Particle* survivor = world.manager.oldestParticle(PARTICLE_PRIORITY_DUST_TRAIL);
        world.data.maxParticleCount = c.maxParticles;
        EXPECT_EQ(makeAt(world, c.newPriority) != nullptr, c.made) << c.name;
        for (const auto& [priority, count] : c.left) {
            int live = 0;
            for (const ParticleSystem* system = world.manager.firstSystem(); system != nullptr;
                 system = system->nextSystem())
                if (system->priority == priority)
                    live += static_cast<int>(system->getLiveParticleCount());
            EXPECT_EQ(live, count) << c.name << ", priority " << priority;
            // The manager's own list for the priority must agree with what the systems hold, so a
            // removed particle has to leave both.
            EXPECT_EQ(world.manager.oldestParticle(priority) != nullptr, count > 0)
                << c.name << ", priority " << priority;
        }
        // Only the first case has dust as its second entry. The size is tested first because some
        // cases have no entries at all.
        if (c.existing.size() > 1 && c.existing[1].first == PARTICLE_PRIORITY_DUST_TRAIL) {
            EXPECT_NE(world.manager.oldestParticle(PARTICLE_PRIORITY_DUST_TRAIL), survivor)
                << "the older dust particle went first";
        }
    }
}

TEST(ParticleLimitsTest, EffectsSwitchDetailLevelsAndForcedCreation)
{
    ParticleWorld world;
    world.define("LastingParticles", LastingParticles);
    ParticleSystem* running = world.create("LastingParticles");
    world.step();
    ASSERT_EQ(running->getLiveParticleCount(), 1u);
    // The id is kept because the system is destroyed during the step below and its pointer could
    // not be asked any more.
    const ParticleSystemID runningId = running->getSystemID();

    world.data.effectsOn = false; // -nofx
    // The switch outranks priority: even ALWAYS_RENDER, which passes a limit of 0, is refused.
    EXPECT_EQ(makeAt(world, PARTICLE_PRIORITY_ALWAYS_RENDER), nullptr);
    EXPECT_NE(makeAt(world, PARTICLE_PRIORITY_CONSTANT, true), nullptr) << "a forced creation ignores the switch";
    world.step();
    EXPECT_EQ(world.manager.findSystemById(runningId), nullptr) << "running systems finish at their next step";
    world.data.effectsOn = true;

    // The first value is the lowest priority still made. SCORCHMARK lies below it and is refused,
    // DUST_TRAIL itself passes, and a forced creation ignores the level.
    world.levels.setParticleValues(PARTICLE_PRIORITY_DUST_TRAIL, 0, 0);
    EXPECT_EQ(makeAt(world, PARTICLE_PRIORITY_SCORCHMARK), nullptr);
    EXPECT_NE(makeAt(world, PARTICLE_PRIORITY_DUST_TRAIL), nullptr);
    EXPECT_NE(makeAt(world, PARTICLE_PRIORITY_SCORCHMARK, true), nullptr);

    // Skip mask 3 below SEMI_CONSTANT: one particle in four.
    world.levels.setParticleValues(0, PARTICLE_PRIORITY_SEMI_CONSTANT, 3);
    int made = 0;
    for (int i = 0; i < 40; ++i)
        made += makeAt(world, PARTICLE_PRIORITY_DEBRIS_TRAIL) != nullptr ? 1 : 0;
    // 40 / 4 = 10. As 40 is a multiple of 4, the count comes out the same wherever the skip
    // counter stood at the start.
    EXPECT_EQ(made, 10);
    made = 0;
    for (int i = 0; i < 8; ++i)
        made += makeAt(world, PARTICLE_PRIORITY_SEMI_CONSTANT) != nullptr ? 1 : 0;
    EXPECT_EQ(made, 8) << "at the skip priority nothing is skipped";
}

TEST(ParticleLimitsTest, FieldParticlesOfAGroundAlignedAreaEffectStopAtTheFieldLimit)
{
    ParticleWorld world;
    world.data.maxFieldParticleCount = 2;
    const ParticleSystemTemplate* field =
        world.define("Field", std::string(LastingParticles) + "  Priority = AREA_EFFECT\n  IsGroundAligned = Yes\n");
    ParticleSystem* system = world.manager.createSystem(field, false);
    // The count is set by hand to one above the limit of 2, without making real field particles.
    world.manager.setFieldParticleCount(3);
    const ParticleInfo info = system->emitParticle(0, 1);
    // A system without particles gets its first one even above the limit, so no effect is missing
    // altogether. The second is refused, since 3 is more than 2.
    EXPECT_NE(system->createParticle(info, PARTICLE_PRIORITY_AREA_EFFECT, false), nullptr) << "its first particle";
    EXPECT_EQ(system->createParticle(info, PARTICLE_PRIORITY_AREA_EFFECT, false), nullptr);
    world.manager.setFieldParticleCount(2);
    // A count equal to the limit still allows a particle; only a count above it refuses.
    EXPECT_NE(system->createParticle(info, PARTICLE_PRIORITY_AREA_EFFECT, false), nullptr);
}

TEST(ParticleLimitsTest, AHugeBurstIsCutToTheLargerOfTheLimitAndAThousand)
{
    ParticleWorld world(100);
    // ALWAYS_RENDER keeps the particle limit from refusing any, so the numbers below show the cut
    // of the burst alone.
    ParticleSystem* burst = world.manager.createSystem(
        world.define("Huge", "  Shader = ALPHA_TEST\n  Alpha1 = 1 1 0\n  Priority = ALWAYS_RENDER\n"
                             "  BurstCount = 1000000000 1000000000\n"),
        false);
    world.step();
    // The larger of 100 and 1000 applies. Without a cut, one step would try to make a thousand
    // million particles.
    EXPECT_EQ(burst->getLiveParticleCount(), 1000u);
    world.data.maxParticleCount = 1500;
    world.step();
    // Now 1500 is the larger, and the first burst is still alive: 1000 + 1500 = 2500.
    EXPECT_EQ(burst->getLiveParticleCount(), 2500u);
}

} // namespace
