/*
 * Drives the laser, beacon, sway and animated bone client updates one call at a time in a small
 * ClientModuleWorld and checks their state after each call. The usual path is to place objects or
 * make drawables, fetch the module from the drawable, advance the frame with particles.step() and
 * then call clientUpdate() by hand. Stepping and updating are separate, so a test can pick the
 * exact frame at which a module looks at the world. The last test saves modules, loads them into
 * fresh ones and saves again, and also compares the bytes with seed files on disk.
 */
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ClientModuleWorld.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// ---- LaserUpdate.

TEST(LaserUpdateTest, TargetDeathPunchesThroughByTheScalarAndTheEndStays)
{
    ClientModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    Drawable* laserDrawable = world.make("TestLaser");
    auto* laser = ClientModuleWorld::module<LaserUpdate>(laserDrawable);
    // Both ends are given as objects, so the point arguments stay null; the last argument is the
    // length of the fade-in in frames, here none.
    laser->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    EXPECT_FLOAT_EQ(laser->endPosition().x, 10.0f);

    ClientModuleWorld::moveTo(target, 12.0f);
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 12.0f) << "a live target is followed";

    // The punch-through happens once, in the first update that sees the target dead: 0 + (12 - 0)
    // x 1.5 = 18.
    target->setEffectivelyDead(true);
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 18.0f) << "start + (end - start) x 1.5";
    ClientModuleWorld::moveTo(target, 40.0f);
    // The dirty flag is cleared first so that the check below shows what this one update did. The
    // target's move to 40 must have no effect now that it is dead.
    laser->clearDirty();
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 18.0f) << "the end stays where it punched through";
    EXPECT_FALSE(laser->isDirty()) << "no end point moved";
}

TEST(LaserUpdateTest, TheLaterBeamOfAPairOwnsItTakesItsSystemsAndItsShareMovesTowardTheCount)
{
    ClientModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    Drawable* firstDrawable = world.make("TestLaser");
    Drawable* secondDrawable = world.make("TestLaser");
    auto* first = ClientModuleWorld::module<LaserUpdate>(firstDrawable);
    auto* second = ClientModuleWorld::module<LaserUpdate>(secondDrawable);

    first->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    // The ids are kept because the next setup hands the same two systems to another beam, and the
    // test then has to recognise them.
    const ParticleSystemID muzzle = first->muzzleSystemId();
    const ParticleSystemID hit = first->targetSystemId();
    ASSERT_NE(muzzle, 0u);
    ASSERT_NE(hit, 0u);
    EXPECT_FALSE(first->isDuplicateBeam());

    // The same source and target form one registry entry, so the count stays at 1. Setting up the
    // second beam turns the first into the duplicate and leaves it with a zero muzzle id.
    second->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 1u);
    EXPECT_TRUE(first->isDuplicateBeam());
    EXPECT_FALSE(second->isDuplicateBeam());
    EXPECT_EQ(second->muzzleSystemId(), muzzle) << "the owner's systems move to the later beam";
    EXPECT_EQ(second->targetSystemId(), hit);
    EXPECT_EQ(first->muzzleSystemId(), 0u);

    // An owner's update closes a tenth of the gap to the beam count of 2: 0 + 0.1 x 2 = 0.2, then
    // 0.2 + 0.1 x 1.8 = 0.38. The duplicate's update in between reads the same share without
    // moving it, so the speed does not depend on how many beams overlap.
    second->clientUpdate();
    EXPECT_FLOAT_EQ(second->beamShare(), 0.2f) << "10 % of the way from 0 to 2";
    first->clientUpdate();
    EXPECT_FLOAT_EQ(first->beamShare(), 0.2f) << "only the owner moves the share";
    second->clientUpdate();
    EXPECT_FLOAT_EQ(second->beamShare(), 0.38f);

    // The owner is discarded first. The destroyed system can still be looked up at this point,
    // which is why the test reads its destroyed flag instead of expecting null. The pair's entry
    // stays until the remaining beam goes too.
    world.client.discardDrawable(secondDrawable);
    EXPECT_TRUE(world.particles.manager.findSystemById(muzzle)->isDestroyed()) << "the owner's systems die with it";
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 1u) << "one beam is left on the pair";
    world.client.discardDrawable(firstDrawable);
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 0u) << "the registry goes with its last entry";
}

TEST(LaserUpdateTest, FadesRunOverTheirFramesAndAFadeOutEndsAtZero)
{
    ClientModuleWorld world;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 0.0f, 0.0f};
    auto* fadeIn = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    // With points in place of objects the beam needs nothing placed in the world. A fade-in of 30
    // frames starts at alpha 0.
    fadeIn->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 30);
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 0.0f);
    auto* fadeOut = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    fadeOut->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 0);
    fadeOut->startFadeOut(10);

    // After 15 frames the fade-in is at 15 / 30 = 0.5. The fade-out of 10 frames is 5 frames past
    // its end, where 1 - 15 / 10 would give -0.5, so it has to be held at 0.
    world.particles.step(15);
    fadeIn->clientUpdate();
    fadeOut->clientUpdate();
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(fadeOut->alpha(), 0.0f) << "past its end, not below 0";
    // That makes 35 frames in total, past the 30 of the fade-in, and alpha is held at 1.
    world.particles.step(20);
    fadeIn->clientUpdate();
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 1.0f);
    // The update that reached full alpha may itself have marked the beam dirty, so the flag is
    // cleared and one more update shows the settled state.
    fadeIn->clearDirty();
    fadeIn->clientUpdate();
    EXPECT_FALSE(fadeIn->isDirty()) << "a finished fade-in no longer rebuilds the beam";
}

TEST(LaserUpdateTest, ALoadedFadeWithoutFramesIsDone)
{
    ClientModuleWorld world;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 0.0f, 0.0f};
    auto* laser = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    laser->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 30);
    SaveMemoryXfer out;
    laser->xfer(out);
    std::vector<uint8_t> bytes = out.bytes();
    // Four version bytes, start, end, dirty, two system ids, two flags: the fade-in's start frame is
    // at 39, its end frame at 43. The loaded fade-in ends where it starts, in this very frame.
    ASSERT_GE(bytes.size(), 47u);
    // The offset adds up as 4 + 12 + 12 + 1 + 8 + 2 = 39. Copying the four bytes at 39 over those
    // at 43 makes start and end frame equal, a fade of length 0. Elapsed time over length would
    // then be 0 / 0, and the loaded beam must report full alpha instead. A change to the saved
    // layout before these fields moves both offsets.
    std::copy(bytes.begin() + 39, bytes.begin() + 43, bytes.begin() + 43);
    auto* loaded = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    LoadMemoryXfer in(bytes);
    loaded->xfer(in);
    loaded->clientUpdate();
    EXPECT_FLOAT_EQ(loaded->alpha(), 1.0f);
}

TEST(LaserUpdateTest, SetupWithoutEitherEndRemovesItsOwnDrawable)
{
    ClientModuleWorld world;
    const Coord3D point{5.0f, 0.0f, 0.0f};
    Object* post = world.place("TestPost", 0.0f);
    struct Case {
        const char* what;
        bool source;
        bool start;
        bool target;
        bool end;
    };
    // Each case leaves out one end in both forms, object and point, and supplies the other end, so
    // that the missing end alone causes the removal.
    for (const Case& c : {Case{"no source and no start", false, false, false, true},
                          Case{"no target and no end", true, false, false, false}}) {
        Drawable* drawable = world.make("TestLaser");
        // The id is taken beforehand because setupBeam discards the drawable that holds the
        // module. Neither the drawable nor the module pointer may be used after that call.
        const DrawableID id = drawable->drawableId();
        ClientModuleWorld::module<LaserUpdate>(drawable)->setupBeam(
            c.source ? post : nullptr, c.target ? post : nullptr, c.start ? &point : nullptr, c.end ? &point : nullptr,
            AsciiString(), 0);
        EXPECT_EQ(world.client.drawableById(id), nullptr) << c.what;
    }
    // The counterpart with two points and no objects keeps its drawable, placed at (5 + 20) / 2 =
    // 12.5.
    Drawable* kept = world.make("TestLaser");
    const Coord3D far{20.0f, 0.0f, 0.0f};
    ClientModuleWorld::module<LaserUpdate>(kept)->setupBeam(nullptr, nullptr, &point, &far, AsciiString(), 0);
    EXPECT_FLOAT_EQ(kept->getPosition()->x, 12.5f) << "a beam without source sits at the midpoint";
}

// ---- BeaconClientUpdate and SwayClientUpdate.

const char* const OrangeSmoke = "  Color1 = R:255 G:255 B:255 0\n  Color2 = R:255 G:255 B:255 10\n";

TEST(BeaconSwayTest, AnOrangeBeaconUsesItsOwnSmokeFirstThenTheTintedWhiteOne)
{
    // In the first run both templates are defined, so the result shows which one takes precedence.
    // In the second the white one alone is left to fall back on.
    for (const bool ownTemplate : {true, false}) {
        ClientModuleWorld world([ownTemplate](ParticleWorld& particles) {
            if (ownTemplate)
                particles.define("BeaconSmokeFF8000", OrangeSmoke);
            particles.define("BeaconSmokeFFFFFF", OrangeSmoke);
        });
        Object* beacon = world.place("TestBeacon", 0.0f);
        // The template name is built from the colour's six RGB digits without the alpha:
        // 0xFFFF8000 leads to the suffix FF8000.
        beacon->setCustomIndicatorColor(static_cast<Color>(0xFFFF8000u));
        auto* update = ClientModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
        update->clientUpdate();
        const ParticleSystem* smoke = world.particles.manager.findSystemById(update->smokeSystemId());
        ASSERT_NE(smoke, nullptr) << ownTemplate;
        EXPECT_STREQ(smoke->getTemplate()->getName().str(), ownTemplate ? "BeaconSmokeFF8000" : "BeaconSmokeFFFFFF");
        EXPECT_EQ(smoke->getFollowedDrawableID(), beacon->getDrawable()->drawableId());
        // Both templates have white colour keys. The beacon's own template is used as it is, so
        // green stays 1. The fallback is multiplied by the beacon colour, where green 0x80 gives
        // 128 / 255 and blue 0 gives 0.
        EXPECT_FLOAT_EQ(smoke->colorKeys[1].green, ownTemplate ? 1.0f : 128.0f / 255.0f) << "tinted only as fallback";
        EXPECT_FLOAT_EQ(smoke->colorKeys[1].blue, ownTemplate ? 1.0f : 0.0f);
    }
}

TEST(BeaconSwayTest, TheRadarPulsesAfterMoreThanTheFrequencyNotAtExactlyIt)
{
    ClientModuleWorld world;
    Object* beacon = world.place("TestBeacon", 3.0f);
    auto* update = ClientModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
    // The creation frame counts as the last pulse, so the wait of 30 frames starts here and the
    // first pulse comes at created + 31.
    const uint32_t created = world.frame();
    world.particles.step(30);
    update->clientUpdate();
    EXPECT_TRUE(world.client.radarEvents.empty()) << "exactly 30 frames after the last pulse";
    world.particles.step(1);
    update->clientUpdate();
    ASSERT_EQ(world.client.radarEvents.size(), 1u);
    EXPECT_EQ(world.frame(), created + 31);
    EXPECT_EQ(world.client.radarEvents[0].kind, 5);
    // Fifteen frames make half a second at 30 frames per second.
    EXPECT_FLOAT_EQ(world.client.radarEvents[0].seconds, 0.5f) << "15 frames";
    EXPECT_FLOAT_EQ(world.client.radarEvents[0].position.x, 3.0f);

    beacon->getDrawable()->setHidden(true);
    // Forty frames exceed the wait of 30, so a visible beacon would pulse again here; hiding is
    // what prevents it.
    world.particles.step(40);
    update->clientUpdate();
    EXPECT_EQ(world.client.radarEvents.size(), 1u) << "a hidden beacon does not pulse";
}

TEST(BeaconSwayTest, HidingABeaconHidesItAndStopsItsSmoke)
{
    ClientModuleWorld world([](ParticleWorld& particles) { particles.define("BeaconSmokeFFFFFF", OrangeSmoke); });
    Object* beacon = world.place("TestBeacon", 0.0f);
    // The test has not updated the beacon, so hiding has to create the smoke before it can stop
    // it.
    world.client.uiHideBeacon(beacon->getID());
    auto* update = ClientModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
    EXPECT_TRUE(beacon->getDrawable()->isHidden());
    EXPECT_FALSE(beacon->getDrawable()->shadowsEnabled());
    const ParticleSystem* smoke = world.particles.manager.findSystemById(update->smokeSystemId());
    ASSERT_NE(smoke, nullptr) << "the smoke is made when missing";
    EXPECT_TRUE(smoke->isStopped());
}

TEST(BeaconSwayTest, ABurnedTreeStopsForGoodEvenInANewBreeze)
{
    ClientModuleWorld world;
    Object* tree = world.place("TestTree", 0.0f);
    auto* sway = ClientModuleWorld::module<SwayClientUpdate>(tree->getDrawable());
    sway->clientUpdate();
    EXPECT_FALSE(tree->getDrawable()->isExtraTransformIdentity()) << "the tree sways";
    // The status is a bit number, so it is shifted into a 64-bit mask before it is set.
    tree->setStatus(uint64_t{1} << OBJECT_STATUS_BURNED);
    sway->clientUpdate();
    EXPECT_FALSE(sway->isActive());
    // The matrix is copied by value: a pointer would follow later changes, and the comparison at
    // the end would then always succeed.
    const Matrix3D stopped = *tree->getDrawable()->extraTransform();
    // A new version would re-seed a living tree, as the next test shows. The burned one must keep
    // its old version and, byte for byte, its last transform.
    world.particles.c.h.scripts.breeze.version = 9;
    sway->clientUpdate();
    EXPECT_FALSE(sway->isActive());
    EXPECT_NE(sway->breezeVersion(), 9) << "a burned tree is not re-seeded";
    EXPECT_EQ(std::memcmp(&stopped, tree->getDrawable()->extraTransform(), sizeof stopped), 0);
}

TEST(BeaconSwayTest, ANewBreezeVersionReseedsEverySwayingDrawableOnce)
{
    ClientModuleWorld world;
    // This is a reference to the breeze inside the world's scripts, so the assignments below reach
    // the trees at their next clientUpdate().
    Breeze& breeze = world.particles.c.h.scripts.breeze;
    breeze.randomness = 0.0f; // every draw is exactly 1
    breeze.intensity = 0.1f;
    breeze.lean = 0.02f;
    breeze.period = 100;
    breeze.version = 4;
    std::vector<SwayClientUpdate*> trees;
    for (float x : {0.0f, 50.0f})
        trees.push_back(ClientModuleWorld::module<SwayClientUpdate>(world.place("TestTree", x)->getDrawable()));
    for (SwayClientUpdate* tree : trees) {
        tree->clientUpdate();
        EXPECT_FLOAT_EQ(tree->amplitude(), 0.1f);
        EXPECT_FLOAT_EQ(tree->lean(), 0.02f);
        // One full turn is spread over the period: 2 pi / 100, about 0.0628 radians per frame.
        EXPECT_FLOAT_EQ(tree->phaseStep(), 6.2831855f / 100.0f);
        EXPECT_EQ(tree->breezeVersion(), 4);
    }
    breeze.intensity = 0.3f; // same version: no re-seed
    for (SwayClientUpdate* tree : trees) {
        tree->clientUpdate();
        EXPECT_FLOAT_EQ(tree->amplitude(), 0.1f);
    }
    // The intensity of 0.3 was set earlier and ignored; the changed version number is what makes
    // the trees read it.
    breeze.version = 5;
    for (SwayClientUpdate* tree : trees) {
        tree->clientUpdate();
        EXPECT_FLOAT_EQ(tree->amplitude(), 0.3f);
        EXPECT_EQ(tree->breezeVersion(), 5);
    }
}

// ---- Saves.

std::vector<uint8_t> saved(Snapshot& snapshot)
{
    SaveMemoryXfer out;
    snapshot.xfer(out);
    return out.bytes();
}

TEST(ClientModuleSaveTest, SaveLoadSaveGivesEqualBytesForEachModule)
{
    ClientModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    auto* laser = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    laser->setupBeam(source, target, nullptr, nullptr, AsciiString("Muzzle"), 30);
    // Three frames into a fade of 30 leave the laser in a half-way state that a fresh module would
    // not have by chance.
    world.particles.step(3);
    laser->clientUpdate();
    Object* beacon = world.place("TestBeacon", 0.0f);
    Object* tree = world.place("TestTree", 0.0f);
    auto* sway = ClientModuleWorld::module<SwayClientUpdate>(tree->getDrawable());
    sway->clientUpdate();
    sway->clientUpdate();
    auto* bones = ClientModuleWorld::module<AnimatedParticleSysBoneClientUpdate>(world.make("TestBoned"));
    bones->clientUpdate();

    // One module with state to save, and a fresh one of the same kind to load it into.
    struct Pair {
        const char* name;
        ClientUpdateModule* from;
        ClientUpdateModule* into;
    };
    // The position in this table is the selector byte at the front of the seed, so reordering or
    // inserting rows changes the expected seed files.
    const Pair pairs[] = {
        {"LaserUpdate", laser, ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"))},
        {"BeaconClientUpdate", ClientModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable()),
         ClientModuleWorld::module<BeaconClientUpdate>(world.make("TestBeacon"))},
        {"SwayClientUpdate", sway, ClientModuleWorld::module<SwayClientUpdate>(world.make("TestTree"))},
        {"AnimatedParticleSysBoneClientUpdate", bones,
         ClientModuleWorld::module<AnimatedParticleSysBoneClientUpdate>(world.make("TestBoned"))},
    };
    // Without the variable the path is relative to the current directory, and the seed comparison
    // depends on where the test is started.
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::filesystem::path seeds =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/ClientModuleLoadFuzzer";
    for (std::size_t index = 0; index < std::size(pairs); ++index) {
        const Pair& pair = pairs[index];
        const std::vector<uint8_t> first = saved(*pair.from);
        ASSERT_FALSE(first.empty()) << pair.name;
        EXPECT_EQ(first[0], 1) << pair.name << ": version 1";
        LoadMemoryXfer in(first);
        pair.into->xfer(in);
        // The second save is compared with the first byte for byte, so a field that is written but
        // not restored shows up as soon as its value differs from the fresh module's.
        EXPECT_EQ(saved(*pair.into), first) << pair.name;

        // The fuzz target's seed: the selector of the module kind, then its block.
        std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
        seed.insert(seed.end(), first.begin(), first.end());
        const std::filesystem::path file = seeds / (std::string(pair.name) + ".bin");
        // It matters only that the variable is set, not its value. The comparison further down
        // then reads the file just written.
        if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr) {
            std::filesystem::create_directories(seeds);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before it is opened for reading.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
        // A file that cannot be opened yields an empty vector, so a missing seed fails the
        // comparison and prints the same hint as an outdated one.
        std::ifstream committed(file, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(committed), std::istreambuf_iterator<char>()),
                  seed)
            << pair.name << ": regenerate the seed with ORVANE_WRITE_FUZZ_SEEDS=1";
    }
    EXPECT_FLOAT_EQ(laser->alpha(), 0.1f) << "3 of 30 fade-in frames";
    // The loaded laser has had no clientUpdate() of its own, so this alpha comes from the load.
    EXPECT_FLOAT_EQ(static_cast<LaserUpdate*>(pairs[0].into)->alpha(), 0.1f);
}

} // namespace
