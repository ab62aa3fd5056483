/*
 * Builds a small particle world, saves it to a byte block and checks what happens when that block,
 * or a damaged one, is loaded. The scene class supplies the world, and its snapshot flattens the
 * live particle states so that two runs can be compared float for float. A typical test saves,
 * resets the manager, loads into it and compares counts, bytes or the thrown code. The last test
 * compares the same scene with a seed file on disk, so a change in the saved bytes shows up there
 * too.
 */
#include "Fuzz/GameEngine/GameClient/ParticleSaveFuzz.h"
#include "Tests/Support/ParticleFixtures.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Tests;

namespace {

// The saved scene: a smoke with its slave and the embers its particles carry, and (withSkipped) a
// plain system that is not kept in saves, all stepped for six frames.
class ParticleSaveScene {
public:
    explicit ParticleSaveScene(bool withSkipped = false)
    {
        world.loadTemplates(Fuzz::ParticleSaveTemplates);
        smoke = world.create("SaveSmoke");
        smoke->moveTo({30.0f, 40.0f, 5.0f});
        if (withSkipped)
            world.create("SaveShadow", false)->setKeepInSaveGame(false);
        world.step(6);
    }

    // The state the renderer reads, system by system.
    std::vector<float> snapshot() const
    {
        // Each live particle adds ten floats, in list order of the systems and then slot order.
        // Two snapshots are equal only if a load restores both orders.
        std::vector<float> values;
        for (const ParticleSystem* system = world.manager.firstSystem(); system != nullptr;
             system = system->nextSystem())
            for (const ParticleState& state : system->states()) {
                // Dead slots are left out, so two runs may differ in how many of them they still
                // hold and yet compare equal.
                if (!state.alive)
                    continue;
                for (float value : {state.position.x, state.position.y, state.position.z, state.velocity.z, state.size,
                                    state.alpha, state.color[0], state.color[1], state.color[2]})
                    values.push_back(value);
                values.push_back(static_cast<float>(state.lifetimeLeft));
            }
        return values;
    }

    ParticleWorld world;
    // Belongs to the manager. Tests that need the smoke after a reset read its id beforehand and
    // look it up again.
    ParticleSystem* smoke = nullptr;
};

std::vector<uint8_t> fuzzSeedBytes()
{
    // The skipped system is included so that the seed also holds an entry with an empty name.
    ParticleSaveScene scene(true);
    return Fuzz::saveParticleBlock(scene.world.manager);
}

TEST(ParticleSaveTest, SaveLoadSaveGivesEqualBytesAndTheLoadedSystemsStepAlike)
{
    ParticleSaveScene scene;
    // Read before the ten steps below, because the loaded run has to start from this same frame.
    const uint32_t frame = scene.world.c.h.frame();
    const std::vector<uint8_t> saved = Fuzz::saveParticleBlock(scene.world.manager);
    ASSERT_GT(scene.world.manager.getParticleCount(), 4);
    const int systems = scene.world.manager.getParticleSystemCount();
    const ParticleSystemID smokeId = scene.smoke->getSystemID();
    // The same seed is set right before each of the two ten-step runs, so both draw the same
    // random numbers and any difference comes from the loaded state.
    seedRandom(77);
    scene.world.step(10);
    const std::vector<float> uninterrupted = scene.snapshot();

    scene.world.manager.reset();
    // Both clocks go back to the frame of the save; otherwise the second run would start at a
    // later frame than the first.
    scene.world.c.h.logic.setFrame(frame);
    scene.world.c.client.setFrame(frame);
    Fuzz::loadParticleBlock(scene.world.manager, saved);
    EXPECT_EQ(scene.world.manager.getParticleSystemCount(), systems);
    // The second save compares everything the block holds, including values the snapshot does not
    // read.
    EXPECT_EQ(Fuzz::saveParticleBlock(scene.world.manager), saved);
    ParticleSystem* smoke = scene.world.manager.findSystemById(smokeId);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(smoke->getSlaveSystem(), nullptr);
    EXPECT_EQ(smoke->getSlaveSystem()->getMasterSystem(), smoke);
    // Slots can be null and a particle need not carry a system, so only real pairs are checked,
    // from the particle to its system and back.
    for (Particle* particle : smoke->particles())
        if (particle != nullptr && particle->getAttachedSystem() != nullptr) {
            EXPECT_EQ(particle->getAttachedSystem()->getCarrierParticle(), particle);
        }
    seedRandom(77);
    scene.world.step(10);
    EXPECT_EQ(scene.snapshot(), uninterrupted);
}

TEST(ParticleSaveTest, ASystemNotKeptInSavesIsAnEmptyNameThatLoadingSkips)
{
    ParticleSaveScene scene(true);
    // This count includes the system that is not kept, hence the minus one after loading.
    const int systems = scene.world.manager.getParticleSystemCount();
    const std::vector<uint8_t> saved = Fuzz::saveParticleBlock(scene.world.manager);
    scene.world.manager.reset();
    Fuzz::loadParticleBlock(scene.world.manager, saved);
    EXPECT_EQ(scene.world.manager.getParticleSystemCount(), systems - 1);
    // The first save spends one byte on the empty name of the skipped system. Loading creates
    // nothing for it, so the second save has no such entry and is one byte shorter.
    const std::vector<uint8_t> again = Fuzz::saveParticleBlock(scene.world.manager);
    EXPECT_EQ(again.size() + 1, saved.size()) << "one empty name fewer";
}

TEST(ParticleSaveTest, BadNamesAndLinksAreRefused)
{
    // The first two cases change a flag before the save; the third prepares nothing, as its bytes
    // are altered after the save.
    const struct {
        const char* name;
        void (*prepare)(ParticleSaveScene&);
    } cases[] = {
        {"a slave that was not saved",
         [](ParticleSaveScene& scene) { scene.smoke->getSlaveSystem()->setKeepInSaveGame(false); }},
        {"a master that was not saved",
         [](ParticleSaveScene& scene) {
             scene.smoke->setKeepInSaveGame(false);
             // Set after the master's flag, so the slave is kept whatever the call above did to
             // it.
             scene.smoke->getSlaveSystem()->setKeepInSaveGame(true);
         }},
        {"an unknown template", [](ParticleSaveScene&) {}},
    };
    for (const auto& c : cases) {
        ParticleSaveScene scene;
        c.prepare(scene);
        std::vector<uint8_t> bytes = Fuzz::saveParticleBlock(scene.world.manager);
        if (std::strcmp(c.name, "an unknown template") == 0) {
            const char* name = "SaveSmoke";
            auto at = std::search(bytes.begin(), bytes.end(), name, name + 9);
            ASSERT_NE(at, bytes.end());
            // Index 8 is the last of the nine letters. The name keeps its length, so everything
            // after it is still read from the right place.
            at[8] = 'x'; // "SaveSmokx" names nothing
        }
        scene.world.manager.reset();
        EXPECT_EQ(thrownSaveCode([&] { Fuzz::loadParticleBlock(scene.world.manager, bytes); }), SAVE_CODE_INVALID_DATA)
            << c.name;
        scene.world.manager.reset(); // still usable
        EXPECT_NE(scene.world.create("SaveSmoke"), nullptr);
    }

    ParticleSaveScene linked;
    const std::vector<uint8_t> bytes = Fuzz::saveParticleBlock(linked.world.manager);
    const ParticleSystemID linkedId = linked.smoke->getSystemID();
    linked.world.manager.reset();
    Fuzz::loadParticleBlock(linked.world.manager, bytes);
    ParticleSystem* smoke = linked.world.manager.findSystemById(linkedId);
    // Loading has already linked the smoke to its slave, so running the link step a second time
    // meets a filled link and must throw.
    EXPECT_EQ(thrownSaveCode([&] { smoke->loadPostProcess(); }), SAVE_CODE_INVALID_DATA) << "a link already set";
}

TEST(ParticleSaveTest, CountsBeyondTheBytesLeftEndInAShortRead)
{
    ParticleWorld world;
    world.loadTemplates(Fuzz::ParticleSaveTemplates);
    // Version 1, next id 5, 0xFFFFFFFF systems and nothing after.
    const std::vector<uint8_t> systems{1, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // The block ends after nine bytes, so the read of the first system has to fail instead of the
    // count being believed.
    EXPECT_EQ(thrownXferStatus([&] { Fuzz::loadParticleBlock(world.manager, systems); }), XFER_STATUS_READ_FAILED);
    EXPECT_EQ(world.manager.getParticleSystemCount(), 0);

    // One system without particles whose particle count (its last four bytes) claims 0xFFFFFFFF.
    world.create("SaveShadow", false);
    // No step runs after the create, so the system has no particles and the block ends with its
    // count.
    std::vector<uint8_t> particles = Fuzz::saveParticleBlock(world.manager);
    std::fill(particles.end() - 4, particles.end(), 0xFF);
    world.manager.reset();
    EXPECT_EQ(thrownXferStatus([&] { Fuzz::loadParticleBlock(world.manager, particles); }), XFER_STATUS_READ_FAILED);
    // Allows for one particle that was already counted when the bytes ran out.
    EXPECT_LE(world.manager.getParticleCount(), 1);
    world.manager.reset();
    EXPECT_EQ(world.manager.getParticleCount(), 0);
}

TEST(ParticleSaveTest, TheLoadedIdCounterWrapsPastZero)
{
    ParticleWorld world;
    world.loadTemplates(Fuzz::ParticleSaveTemplates);
    // Version 1, next id 0xFFFFFFFF, no systems.
    Fuzz::loadParticleBlock(world.manager, {1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    // The counter moves on before an id is handed out: 0xFFFFFFFF plus one wraps to 0, which is
    // passed over, and 1 is the result.
    EXPECT_EQ(world.create("SaveShadow")->getSystemID(), 1u) << "0 names no system";
}

TEST(ParticleSaveTest, TheFuzzSeedIsTheSaveOfTheScene)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::filesystem::path seed =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/ParticleSaveFuzzer/Scene.bin";
    const std::vector<uint8_t> bytes = fuzzSeedBytes();
    // Writing comes before reading, so a regenerating run compares the new file with itself. The
    // stream is a temporary, closed at the end of the statement and thus before the file is opened
    // again.
    if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr)
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ifstream in(seed, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which fails the comparison below.
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, bytes) << "regenerate with ORVANE_WRITE_FUZZ_SEEDS=1";
}

} // namespace
