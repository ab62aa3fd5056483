/*
 * Runs particle systems made from short template texts and checks when they emit, how their
 * particles change and end, and how links between systems, particles and objects are cut. The
 * usual path is to define a template, create a system through the manager, step the world and read
 * the state array, where each slot belongs to one particle. Several of the emission tests call
 * emitParticle directly instead, so that stepping does not alter what one emission gives. A system
 * can outlive its own end while particles remain and is then removed by a step, so some tests keep
 * its id or ask the manager rather than use an old pointer.
 */
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ParticleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Tests;

namespace {

TEST(ParticleSystemTest, AnInitialDelayOfThreeEmitsNothingForThreeStepsAndStampsTheThird)
{
    ParticleWorld world;
    ParticleSystem* system = world.manager.createSystem(
        world.define("Delayed", std::string(LastingParticles) + "  InitialDelay = 3 3\n"), false);
    // With a delay of 3, steps one to three only count down and the fourth is the first to emit.
    for (int step = 1; step <= 3; ++step) {
        world.step();
        EXPECT_EQ(system->getLiveParticleCount(), 0u) << "step " << step;
    }
    // The start is stamped on the step that ends the delay, one step before the first particle
    // appears.
    EXPECT_EQ(system->getStartTimestamp(), world.c.client.frameNumber());
    world.step();
    EXPECT_EQ(system->getLiveParticleCount(), 1u);
}

TEST(ParticleSystemTest, ABurstDelayOfDEmitsEveryDPlusOneFrames)
{
    // A delay of 2 means two idle steps between bursts: 1, then 4, then 7. A delay of 0 emits on
    // each step.
    const struct {
        const char* delay;
        std::vector<int> burstSteps;
    } cases[] = {{"0 0", {1, 2, 3, 4, 5, 6, 7}}, {"2 2", {1, 4, 7}}};
    for (const auto& c : cases) {
        ParticleWorld world;
        ParticleSystem* system = world.manager.createSystem(
            world.define("Bursts", std::string(LastingParticles) + "  BurstDelay = " + c.delay + "\n"), false);
        std::vector<int> bursts;
        for (int step = 1; step <= 7; ++step) {
            const uint32_t before = system->getLiveParticleCount();
            world.step();
            // A rise in the live count marks a burst only because these particles outlast the
            // seven steps; a particle dying in the same step could hide a new one.
            if (system->getLiveParticleCount() > before)
                bursts.push_back(step);
        }
        EXPECT_EQ(bursts, c.burstSteps) << "burst delay " << c.delay;
    }
}

TEST(ParticleSystemTest, AFollowedObjectThatGoesFinishesTheSystemWithItsLastParticle)
{
    ParticleWorld world;
    world.c.client.init(); // the object's drawable comes from this client
    Object* tank = world.c.h.create("TestTank");
    ASSERT_NE(tank->getDrawable(), nullptr);
    // The ALPHA_TEST shader does not end a particle for how it looks, so here the lifetime of 3
    // alone decides when it goes.
    const ParticleSystemTemplate* trail =
        world.define("Trail", "  Shader = ALPHA_TEST\n  BurstCount = 1 1\n  Lifetime = 3 3\n");
    // The id is kept because the last step removes the system, after which the pointer must not be
    // used.
    const ParticleSystemID id = world.manager.createAttachedSystem(trail, tank, false);
    ParticleSystem* system = world.manager.findSystemById(id);
    world.step();
    ASSERT_EQ(system->getLiveParticleCount(), 1u);
    world.c.h.logic.destroyObject(tank);
    world.step(); // the destroy list goes; the system finds its object gone
    // Destroyed is only a mark at this point: the system stops emitting and stays in the manager
    // until its last particle is gone.
    EXPECT_TRUE(system->isDestroyed());
    EXPECT_EQ(system->getFollowedObjectID(), INVALID_ID);
    EXPECT_EQ(system->getLiveParticleCount(), 1u) << "no new particle; the old one lives on";
    // The particle was emitted in the first step, so this third step is its last.
    world.step(); // the particle ends at age 3, and with it the system
    EXPECT_EQ(world.manager.findSystemById(id), nullptr);
}

TEST(ParticleSystemTest, ASlaveEmitsOnlyWithItsMasterAtTheMastersPlacePlusItsOffset)
{
    ParticleWorld world;
    world.loadTemplates();
    ParticleSystem* smoke = world.create("TestSmoke");
    ParticleSystem* shadow = smoke->getSlaveSystem();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getMasterSystem(), smoke);
    // Moved before the first step, so that the first burst already starts from the new place.
    smoke->moveTo({10.0f, 20.0f, 0.0f});
    world.step();
    ASSERT_EQ(smoke->getLiveParticleCount(), 2u);
    ASSERT_EQ(shadow->getLiveParticleCount(), 2u) << "one per master particle, none of its own burst of 3";
    // Slave slot i belongs to master slot i, as the slave emits one particle for each one of the
    // master. The two differ only by the offset of 5 in z.
    for (std::size_t i = 0; i < 2; ++i) {
        const Coord3D& master = smoke->states()[i].position;
        const Coord3D& slave = shadow->states()[i].position;
        EXPECT_FLOAT_EQ(slave.x, master.x);
        EXPECT_FLOAT_EQ(slave.y, master.y);
        EXPECT_FLOAT_EQ(slave.z, master.z + 5.0f);
        EXPECT_FLOAT_EQ(master.x, 10.0f);
    }
    // Without its master the shadow runs as a system of its own.
    ParticleSystem* alone = world.create("TestSmokeShadow");
    world.step();
    // The first pair is stepped here as well, but this count is only that of the lone system,
    // which now uses its own burst of 3.
    EXPECT_EQ(alone->getLiveParticleCount(), 3u);
}

TEST(ParticleSystemTest, EachShaderEndsItsParticlesByItsOwnRule)
{
    // The ALPHA rows fall from 0.03 to 0 over ten frames, 0.003 a frame: 0.021 after three steps
    // is above the limit, 0.018 after four is below it. The ADDITIVE rows add up the channels,
    // 15/255 = 0.059 against 16/255 = 0.063, and a dark particle still lives while a later colour
    // key is ahead of it. MULTIPLY ends at white, NONE at once even with full alpha.
    const struct {
        const char* name;
        const char* block;
        int steps;
        bool alive;
    } cases[] = {
        {"ALPHA above 0.02", "  Shader = ALPHA\n  Alpha1 = 0.03 0.03 0\n  Alpha2 = 0 0 10\n", 3, true},
        {"ALPHA below 0.02", "  Shader = ALPHA\n  Alpha1 = 0.03 0.03 0\n  Alpha2 = 0 0 10\n", 4, false},
        {"ADDITIVE at a sum of 0.059", "  Shader = ADDITIVE\n  Color1 = R:5 G:5 B:5 0\n", 1, false},
        {"ADDITIVE at a sum of 0.063", "  Shader = ADDITIVE\n  Color1 = R:6 G:5 B:5 0\n", 1, true},
        {"ADDITIVE dark with a key pending",
         "  Shader = ADDITIVE\n  Color1 = R:0 G:0 B:0 0\n  Color2 = R:255 G:0 B:0 50\n", 1, true},
        {"MULTIPLY white", "  Shader = MULTIPLY\n  Color1 = R:255 G:255 B:255 0\n", 1, false},
        {"MULTIPLY grey", "  Shader = MULTIPLY\n  Color1 = R:128 G:128 B:128 0\n", 1, true},
        {"ALPHA_TEST transparent", "  Shader = ALPHA_TEST\n", 5, true},
        {"NONE", "  Shader = NONE\n  Alpha1 = 1 1 0\n", 1, false},
    };
    for (const auto& c : cases) {
        ParticleWorld world;
        // One burst of one particle and a system lifetime of 1 give a single particle, so the
        // total count is either 1 or 0.
        ParticleSystem* system = world.manager.createSystem(
            world.define("Look", std::string(c.block) + "  SystemLifetime = 1\n  BurstCount = 1 1\n"), false);
        for (int step = 0; step < c.steps; ++step)
            world.step();
        // The count comes from the manager because the system may have been removed along with its
        // particle.
        EXPECT_EQ(world.manager.getParticleCount(), c.alive ? 1 : 0) << c.name;
        (void)system;
    }
}

TEST(ParticleSystemTest, AlphaFollowsItsKeysAndStaysAfterTheEighth)
{
    ParticleWorld world;
    std::string block = "  Shader = ALPHA_TEST\n  BurstCount = 1 1\n  SystemLifetime = 1\n";
    // Key n, counted from zero, has the value 0.1 x (n + 1) at frame 2n, so the eighth is 0.8 at
    // frame 14. Minimum and maximum are equal, which leaves nothing to chance.
    for (int key = 0; key < 8; ++key)
        block += "  Alpha" + std::to_string(key + 1) + " = " + std::to_string(0.1 * (key + 1)) + " " +
                 std::to_string(0.1 * (key + 1)) + " " + std::to_string(key * 2) + "\n";
    world.manager.createSystem(world.define("Keys", block), false);
    world.step();
    ParticleSystem* system = world.manager.firstSystem();
    // The first two keys are 0.1 at frame 0 and 0.2 at frame 2, so one frame adds 0.05.
    EXPECT_NEAR(system->states()[0].alpha, 0.15f, 1e-5f) << "halfway to the second key after one frame";
    world.step(15);
    // Sixteen steps in all have passed the last key at frame 14; without a further key the value
    // must stay, and the rate must be zero.
    EXPECT_NEAR(system->states()[0].alpha, 0.8f, 1e-5f);
    world.step(10);
    EXPECT_NEAR(system->states()[0].alpha, 0.8f, 1e-5f);
    EXPECT_EQ(system->states()[0].alphaRate, 0.0f);
}

TEST(ParticleSystemTest, TwoKeysAtOneFrameJumpWithoutARate)
{
    ParticleWorld world;
    // The second and third keys share frame 2, so a rate between them would be 0.5 divided by 0
    // frames. The colour keys have the same gap, which is why both rates are tested for being
    // finite.
    world.manager.createSystem(world.define("Jump", "  Shader = ALPHA_TEST\n  BurstCount = 1 1\n  SystemLifetime = 1\n"
                                                    "  Alpha1 = 0.2 0.2 0\n  Alpha2 = 0.4 0.4 2\n  Alpha3 = 0.9 0.9 2\n"
                                                    "  Color1 = R:0 G:0 B:0 0\n  Color2 = R:255 G:0 B:0 2\n"
                                                    "  Color3 = R:0 G:255 B:0 2\n"),
                               false);
    ParticleSystem* system = world.manager.firstSystem();
    world.step(3);
    const ParticleState& state = system->states()[0];
    EXPECT_TRUE(std::isfinite(state.alphaRate) && std::isfinite(state.colorRate[1]));
    EXPECT_EQ(state.alphaRate, 0.0f);
    EXPECT_EQ(state.colorRate[0], 0.0f);
    // The value of the third key arrives with this step although the rate was zero before it, so
    // it was set directly and not added up.
    world.step();
    EXPECT_FLOAT_EQ(system->states()[0].alpha, 0.9f) << "the third key is reached by a jump";
}

TEST(ParticleSystemTest, WindNonePushesNearParticlesAtItsFixedAngleAndUnusedDoesNot)
{
    // The bounds of the first row are 2 x 0.7 and 2 x 1.3, the range of the random factor. In the
    // second row the drift alone carries the particle 250 units in one step, and an exact 250
    // shows that the wind added nothing.
    const struct {
        const char* wind;
        const char* drift;
        float minimumX, maximumX;
    } cases[] = {
        {"NONE", "X:0 Y:0 Z:0", 1.4f, 2.6f},       // within 75 units: full strength 2 x 0.7..1.3
        {"NONE", "X:250 Y:0 Z:0", 250.0f, 250.0f}, // beyond 200 units: no push
        {"Unused", "X:0 Y:0 Z:0", 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ParticleWorld world;
        // All four angles are zero, so the push points along +x and y has to stay at zero.
        ParticleSystem* system = world.manager.createSystem(
            world.define("Wind", std::string(LastingParticles) + "  WindMotion = " + c.wind +
                                     "\n  DriftVelocity = " + c.drift +
                                     "\n  WindPingPongStartAngleMin = 0\n  WindPingPongStartAngleMax = 0\n"
                                     "  WindPingPongEndAngleMin = 0\n  WindPingPongEndAngleMax = 0\n"),
            false);
        world.step();
        const Coord3D& position = system->states()[0].position;
        EXPECT_GE(position.x, c.minimumX) << c.wind << " " << c.drift;
        EXPECT_LE(position.x, c.maximumX) << c.wind << " " << c.drift;
        EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    }
}

TEST(ParticleSystemTest, PingPongWindWithEqualAnglesTurnsAtTheMinimumRate)
{
    ParticleWorld world;
    // Start and end angle are both exactly 1, which leaves no span to swing through. The angle
    // still turns by the smallest rate, 0.005 in one step, and must not become infinite or NaN.
    ParticleSystem* system = world.manager.createSystem(
        world.define("Still", std::string(LastingParticles) +
                                  "  WindMotion = PingPong\n  WindPingPongStartAngleMin = 1\n"
                                  "  WindPingPongStartAngleMax = 1\n  WindPingPongEndAngleMin = 1\n"
                                  "  WindPingPongEndAngleMax = 1\n"),
        false);
    world.step();
    EXPECT_TRUE(std::isfinite(system->windAngle));
    EXPECT_NEAR(system->windAngle, 1.005f, 1e-5f);
}

TEST(ParticleSystemTest, BusySystemsNeverDrawFromTheLogicGenerator)
{
    ParticleWorld world;
    world.loadTemplates();
    seedLogicRandom(99);
    // Particles are client effects, so they must leave the random sequence of the game logic
    // untouched. Comparing the whole generator state catches even a single draw.
    const RandomState before = getLogicRandomState();
    for (const char* name : {"TestSmoke", "TestScorchField", "TestFlare"})
        world.create(name);
    // Id 1 is the first system of a fresh manager. Switching its wind mode brings the ping-pong
    // code into the run.
    world.manager.findSystemById(1)->windMotion = WIND_MOTION_PING_PONG;
    for (int step = 0; step < 1000; ++step) {
        // Adds new sparks twenty times over the run, so creation and emission go on until near the
        // end.
        if (step % 50 == 0)
            world.create("TestSparks");
        world.step();
    }
    // Without live particles the comparison below would prove little.
    EXPECT_GT(world.manager.getParticleCount(), 0);
    EXPECT_EQ(getLogicRandomState(), before);
}

TEST(ParticleSystemTest, CompactionKeepsEveryLiveParticleWithItsRecords)
{
    ParticleWorld world;
    ParticleSystem* system =
        world.manager.createSystem(world.define("Many", std::string(LastingParticles) + "  BurstCount = 8 8\n"), false);
    world.step();
    ASSERT_EQ(system->getSlotCount(), 8u);
    // Marks the even slots with their own number, so that the state records can be recognised
    // after they have moved.
    for (std::size_t slot = 0; slot < 8; slot += 2)
        system->mutableStates()[slot].size = static_cast<float>(slot);
    // Deleting a particle frees its slot but does not close the gap; the slot count shrinks only
    // with the next step.
    for (std::size_t slot = 1; slot < 8; slot += 2)
        delete system->particles()[slot];
    // Otherwise the step would add a new burst of eight and the slot count would not be four.
    system->stopEmission();
    world.step(); // half the slots dead: compacted before the step
    ASSERT_EQ(system->getSlotCount(), 4u);
    EXPECT_EQ(system->getDeadSlotCount(), 0u);
    // The survivors come from slots 0, 2, 4 and 6 and keep their order, so slot 3 must now hold
    // size 6. Each particle's index has to follow its move, or it would point at another
    // particle's record.
    for (uint32_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(system->particles()[slot]->getIndex(), slot);
        EXPECT_FLOAT_EQ(system->states()[slot].size, static_cast<float>(slot * 2));
    }
}

TEST(ParticleSystemTest, DestructionBreaksLinksInBothDirections)
{
    ParticleWorld world;
    world.loadTemplates();
    ParticleSystem* smoke = world.create("TestSmoke");
    // The smoke needs particles before there are embers to carry, so one step comes first.
    world.step();
    ParticleSystem* shadow = smoke->getSlaveSystem();
    ParticleSystem* ember = smoke->particles()[0]->getAttachedSystem();
    ASSERT_NE(ember, nullptr);
    // Deleting the carrier only marks the ember as destroyed and clears its link; the ember itself
    // remains and can still be read below.
    delete smoke->particles()[0];
    EXPECT_TRUE(ember->isDestroyed()) << "a carried system ends with its carrier";
    EXPECT_EQ(ember->getCarrierParticle(), nullptr);
    Particle* second = smoke->particles()[1];
    ParticleSystem* secondEmber = second->getAttachedSystem();
    // The other direction: the particle outlives the system it carried and must not keep a pointer
    // to it.
    delete secondEmber;
    EXPECT_EQ(second->getAttachedSystem(), nullptr);
    delete smoke;
    EXPECT_EQ(shadow->getMasterSystem(), nullptr);
    // The smoke's particles went with it and the second ember with its own, so only those of the
    // shadow and the first ember are left in the total.
    EXPECT_EQ(world.manager.getParticleCount(),
              static_cast<int>(shadow->getLiveParticleCount() + ember->getLiveParticleCount()));
}

TEST(ParticleSystemTest, TintingScalesKeysOneToSevenOnce)
{
    ParticleSystemInfo info;
    for (ParticleColorKey& key : info.colorKeys)
        key = {1.0f, 0.5f, 1.0f, 0};
    // The tint is red 255, green 128 and blue 0. Key 0 keeps its green of 0.5, while key 7 gets
    // 0.5 x 128/255, about 0.251, and loses its blue.
    info.tintColorKeys(0xFF8000);
    EXPECT_FLOAT_EQ(info.colorKeys[0].green, 0.5f);
    EXPECT_FLOAT_EQ(info.colorKeys[1].red, 1.0f);
    EXPECT_FLOAT_EQ(info.colorKeys[7].green, 0.5f * 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(info.colorKeys[7].blue, 0.0f);
}

// ---- Emission

// 10,000 emissions of a system defined by `block`.
template <typename Check>
void emitMany(const std::string& block, Check check)
{
    ParticleWorld world;
    ParticleSystem* system = world.manager.createSystem(world.define("Emitter", block), false);
    for (int i = 0; i < 10000; ++i) {
        // The result is a reference, so it is checked before the next emission can change it. A
        // false result stops the loop, so one fault does not print thousands of failures.
        const ParticleInfo& info = system->emitParticle(0, 1);
        if (!check(info))
            return;
    }
}

TEST(ParticleEmissionTest, HollowVolumesEmitOnTheirSurface)
{
    emitMany("  VolumeType = BOX\n  VolBoxHalfSize = X:3 Y:4 Z:5\n  IsHollow = Yes\n", [](const ParticleInfo& info) {
        const Coord3D& p = info.position;
        const bool inside = std::fabs(p.x) <= 3.0f && std::fabs(p.y) <= 4.0f && std::fabs(p.z) <= 5.0f;
        // Exact comparison works here because a hollow box sets one coordinate to the half size
        // itself; the sphere and cylinder radii are computed and need a tolerance.
        const bool onFace = std::fabs(p.x) == 3.0f || std::fabs(p.y) == 4.0f || std::fabs(p.z) == 5.0f;
        EXPECT_TRUE(inside && onFace) << p.x << " " << p.y << " " << p.z;
        return inside && onFace;
    });
    emitMany("  VolumeType = SPHERE\n  VolSphereRadius = 7\n  IsHollow = Yes\n", [](const ParticleInfo& info) {
        const Coord3D& p = info.position;
        const float radius = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_NEAR(radius, 7.0f, 1e-4f);
        return std::fabs(radius - 7.0f) < 1e-4f;
    });
    emitMany("  VolumeType = CYLINDER\n  VolCylinderRadius = 4\n  VolCylinderLength = 10\n  IsHollow = Yes\n",
             [](const ParticleInfo& info) {
                 const Coord3D& p = info.position;
                 // Only the side wall counts: the distance from the axis must be 4 at any height
                 // within half the length of 10. A point in the middle of an end cap would fail.
                 const bool onWall =
                     std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 4.0f) < 1e-4f && std::fabs(p.z) <= 5.0f;
                 EXPECT_TRUE(onWall) << p.x << " " << p.y << " " << p.z;
                 return onWall;
             });
}

TEST(ParticleEmissionTest, HemisphericalVelocitiesNeverPointDown)
{
    emitMany("  VelocityType = HEMISPHERICAL\n  VelHemispherical = 1 3\n", [](const ParticleInfo& info) {
        EXPECT_GE(info.velocity.z, 0.0f);
        return info.velocity.z >= 0.0f;
    });
}

TEST(ParticleEmissionTest, TheAccumulatedStartSizeStopsAtFifty)
{
    ParticleWorld world;
    // Each emission adds 3, so the sum is 48 after sixteen and would be 51 after the seventeenth,
    // where the limit of 50 takes over.
    ParticleSystem* system = world.manager.createSystem(world.define("Growing", "  StartSizeRate = 3 3\n"), false);
    float largest = 0.0f;
    for (int i = 0; i < 10000; ++i)
        largest = std::max(largest, system->emitParticle(0, 1).size);
    EXPECT_FLOAT_EQ(system->getAccumulatedStartSize(), 50.0f);
    EXPECT_FLOAT_EQ(largest, 50.0f);
    ParticleSystem* shrinking =
        world.manager.createSystem(world.define("Shrinking", "  StartSizeRate = -3 -3\n"), false);
    shrinking->emitParticle(0, 1);
    // There is no matching stop at zero: the first emission already takes the sum to -3.
    EXPECT_FLOAT_EQ(shrinking->getAccumulatedStartSize(), -3.0f);
}

TEST(ParticleEmissionTest, OutwardWithoutADirectionGivesNoVelocity)
{
    // A system without a volume has no outward direction, and neither has a line whose ends
    // coincide, as its length is zero. In both cases even the upward term of 1 is dropped.
    for (const char* volume :
         {"  VolumeType = NONE\n", "  VolumeType = LINE\n  VolLineStart = X:2 Y:2 Z:2\n  VolLineEnd = X:2 Y:2 Z:2\n"})
        emitMany(std::string("  VelocityType = OUTWARD\n  VelOutward = 2 2\n  VelOutwardOther = 1 1\n") + volume,
                 [volume](const ParticleInfo& info) {
                     const bool still = info.velocity == Coord3D{};
                     EXPECT_TRUE(still) << volume;
                     return still;
                 });
    // A real line: perpendicular in the ground plane plus the upward term.
    ParticleWorld world;
    ParticleSystem* system = world.manager.createSystem(
        world.define("Line", "  VelocityType = OUTWARD\n  VelOutward = 2 2\n  VelOutwardOther = 1 1\n"
                             "  VolumeType = LINE\n  VolLineStart = X:0 Y:0 Z:0\n  VolLineEnd = X:10 Y:0 Z:0\n"),
        false);
    // The line runs along x, so the outward speed of 2 goes fully into y and the other speed of 1
    // into z.
    const Coord3D velocity = system->emitParticle(0, 1).velocity;
    EXPECT_FLOAT_EQ(velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(velocity.z, 1.0f);
}

TEST(ParticleEmissionTest, ABurstIsSpreadBackAlongThePathMovedSinceTheLastFrame)
{
    ParticleWorld world;
    Drawable* carrier = world.c.make("TestTank");
    ParticleSystem* system = world.manager.createSystem(
        world.define("Path", "  Shader = ALPHA_TEST\n  Alpha1 = 1 1 0\n  BurstCount = 4 4\n"), false);
    system->followDrawable(carrier);
    carrier->setPosition({100.0f, 50.0f, 0.0f});
    // There is no earlier place to spread from yet, so all four particles start at the carrier and
    // not along the way from the origin.
    world.step();
    ASSERT_EQ(system->getSlotCount(), 4u);
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_FLOAT_EQ(system->states()[slot].position.x, 100.0f) << "no offset on the first emission";
    carrier->setPosition({108.0f, 50.0f, 0.0f});
    world.step();
    ASSERT_EQ(system->getSlotCount(), 8u);
    // The carrier moved 8 units and the burst has 4 particles, which puts them 2 apart. The first
    // lies at the old place, and the last stops 2 short of the new one.
    const float expected[] = {100.0f, 102.0f, 104.0f, 106.0f}; // -8, -6, -4, -2 from 108
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(system->states()[4 + i].position.x, expected[i]);
        EXPECT_FLOAT_EQ(system->states()[4 + i].position.y, 50.0f);
    }
}

TEST(ParticleEmissionTest, AnUnmovedSystemEmitsAroundTheOrigin)
{
    emitMany("  VolumeType = SPHERE\n  VolSphereRadius = 2\n", [](const ParticleInfo& info) {
        const Coord3D& p = info.position;
        // Compares squares: the radius of 2 gives 4, plus a little room for rounding. The sphere
        // is not hollow, so points inside it count too.
        const bool near = p.x * p.x + p.y * p.y + p.z * p.z <= 4.0001f;
        EXPECT_TRUE(near);
        return near;
    });
}

} // namespace
