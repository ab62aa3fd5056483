#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ParticleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Tests;

namespace {

const char* const ModuleTypes = "Object TestPost\nEnd\n"
                                "Object TestLaser\n"
                                "  ClientUpdate = LaserUpdate ModuleTag_Laser\n"
                                "    PunchThroughScalar = 1.5\n"
                                "    MuzzleParticleSystem = LaserMuzzle\n"
                                "    TargetParticleSystem = LaserHit\n"
                                "  End\nEnd\n"
                                "Object TestBeacon\n"
                                "  ClientUpdate = BeaconClientUpdate ModuleTag_Beacon\n  End\nEnd\n"
                                "Object TestTree\n"
                                "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
                                "  ClientUpdate = SwayClientUpdate ModuleTag_Sway\n  End\nEnd\n"
                                "Object TestBoned\n"
                                "  ClientUpdate = AnimatedParticleSysBoneClientUpdate ModuleTag_Bones\n  End\nEnd\n";

// A game client that keeps the radar events it is handed.
class RadarClient : public TestGameClient {
public:
    struct Event {
        Coord3D position;
        int32_t kind;
        float seconds;
    };
    void addRadarEvent(const Coord3D& position, int32_t kind, float seconds) override
    {
        radarEvents.push_back({position, kind, seconds});
    }
    std::vector<Event> radarEvents;
};

// The client update kinds over a particle world whose objects get drawables of this client.
// `templates` are defined before the object types are read (the module fields name them).
class ModuleWorld {
public:
    explicit ModuleWorld(const std::function<void(ParticleWorld&)>& templates = {})
    {
        for (const ModuleKindBuild& build : clientModuleKindBuilds())
            particles.c.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType,
                                                     build.name, MODULE_IFACE_CLIENT_UPDATE);
        particles.define("LaserMuzzle", "");
        particles.define("LaserHit", "");
        if (templates)
            templates(particles);
        particles.c.h.load(ModuleTypes);
        m_savedClient = TheGameClient;
        TheGameClient = &client;
        TheThingClient = &client;
    }
    ~ModuleWorld()
    {
        TheThingClient = &particles.c.h.client;
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_savedClient;
    }
    ModuleWorld(const ModuleWorld&) = delete;
    ModuleWorld& operator=(const ModuleWorld&) = delete;

    // A new object at (x, 0, 0) with its drawable bound and placed (the logic's requests do that in a
    // running game).
    Object* place(const char* type, float x)
    {
        Object* object = particles.c.h.create(type);
        object->getDrawable()->bindToObject(object);
        moveTo(object, x);
        return object;
    }
    static void moveTo(Object* object, float x)
    {
        object->setPosition({x, 0.0f, 0.0f});
        object->getDrawable()->setPosition({x, 0.0f, 0.0f});
    }
    Drawable* make(const char* type) { return client.allocateDrawable(particles.c.h.thing(type), 0); }
    template <class M> static M* module(Drawable* drawable)
    {
        return dynamic_cast<M*>(drawable->clientUpdateModules()[0]);
    }
    uint32_t frame() const { return particles.c.h.frame(); }

    ParticleWorld particles;
    RadarClient client;

private:
    GameClient* m_savedClient;
};

// ---- LaserUpdate.

TEST(LaserUpdateTest, TargetDeathPunchesThroughByTheScalarAndTheEndStays)
{
    ModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    Drawable* laserDrawable = world.make("TestLaser");
    auto* laser = ModuleWorld::module<LaserUpdate>(laserDrawable);
    laser->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    EXPECT_FLOAT_EQ(laser->endPosition().x, 10.0f);

    ModuleWorld::moveTo(target, 12.0f);
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 12.0f) << "a live target is followed";

    target->setEffectivelyDead(true);
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 18.0f) << "start + (end - start) x 1.5";
    ModuleWorld::moveTo(target, 40.0f);
    laser->clearDirty();
    laser->clientUpdate();
    EXPECT_FLOAT_EQ(laser->endPosition().x, 18.0f) << "the end stays where it punched through";
    EXPECT_FALSE(laser->isDirty()) << "no end point moved";
}

TEST(LaserUpdateTest, TheLaterBeamOfAPairOwnsItTakesItsSystemsAndItsShareMovesTowardTheCount)
{
    ModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    Drawable* firstDrawable = world.make("TestLaser");
    Drawable* secondDrawable = world.make("TestLaser");
    auto* first = ModuleWorld::module<LaserUpdate>(firstDrawable);
    auto* second = ModuleWorld::module<LaserUpdate>(secondDrawable);

    first->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    const ParticleSystemID muzzle = first->muzzleSystemId();
    const ParticleSystemID hit = first->targetSystemId();
    ASSERT_NE(muzzle, 0u);
    ASSERT_NE(hit, 0u);
    EXPECT_FALSE(first->isDuplicateBeam());

    second->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 1u);
    EXPECT_TRUE(first->isDuplicateBeam());
    EXPECT_FALSE(second->isDuplicateBeam());
    EXPECT_EQ(second->muzzleSystemId(), muzzle) << "the owner's systems move to the later beam";
    EXPECT_EQ(second->targetSystemId(), hit);
    EXPECT_EQ(first->muzzleSystemId(), 0u);

    second->clientUpdate();
    EXPECT_FLOAT_EQ(second->beamShare(), 0.2f) << "10 % of the way from 0 to 2";
    first->clientUpdate();
    EXPECT_FLOAT_EQ(first->beamShare(), 0.2f) << "only the owner moves the share";
    second->clientUpdate();
    EXPECT_FLOAT_EQ(second->beamShare(), 0.38f);

    world.client.discardDrawable(secondDrawable);
    EXPECT_TRUE(world.particles.manager.findSystemById(muzzle)->isDestroyed()) << "the owner's systems die with it";
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 1u) << "one beam is left on the pair";
    world.client.discardDrawable(firstDrawable);
    EXPECT_EQ(LaserUpdate::registeredPairCount(), 0u) << "the registry goes with its last entry";
}

TEST(LaserUpdateTest, FadesRunOverTheirFramesAndAFadeOutEndsAtZero)
{
    ModuleWorld world;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 0.0f, 0.0f};
    auto* fadeIn = ModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    fadeIn->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 30);
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 0.0f);
    auto* fadeOut = ModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    fadeOut->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 0);
    fadeOut->startFadeOut(10);

    world.particles.step(15);
    fadeIn->clientUpdate();
    fadeOut->clientUpdate();
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(fadeOut->alpha(), 0.0f) << "past its end, not below 0";
    world.particles.step(20);
    fadeIn->clientUpdate();
    EXPECT_FLOAT_EQ(fadeIn->alpha(), 1.0f);
    fadeIn->clearDirty();
    fadeIn->clientUpdate();
    EXPECT_FALSE(fadeIn->isDirty()) << "a finished fade-in no longer rebuilds the beam";
}

TEST(LaserUpdateTest, ALoadedFadeWithoutFramesIsDone)
{
    ModuleWorld world;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 0.0f, 0.0f};
    auto* laser = ModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    laser->setupBeam(nullptr, nullptr, &start, &end, AsciiString(), 30);
    SaveMemoryXfer out;
    laser->xfer(out);
    std::vector<uint8_t> bytes = out.bytes();
    // Four version bytes, start, end, dirty, two system ids, two flags: the fade-in's start frame is
    // at 39, its end frame at 43. The loaded fade-in ends where it starts, in this very frame.
    ASSERT_GE(bytes.size(), 47u);
    std::copy(bytes.begin() + 39, bytes.begin() + 43, bytes.begin() + 43);
    auto* loaded = ModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    LoadMemoryXfer in(bytes);
    loaded->xfer(in);
    loaded->clientUpdate();
    EXPECT_FLOAT_EQ(loaded->alpha(), 1.0f);
}

TEST(LaserUpdateTest, SetupWithoutEitherEndRemovesItsOwnDrawable)
{
    ModuleWorld world;
    const Coord3D point{5.0f, 0.0f, 0.0f};
    Object* post = world.place("TestPost", 0.0f);
    struct Case {
        const char* what;
        bool source;
        bool start;
        bool target;
        bool end;
    };
    for (const Case& c : {Case{"no source and no start", false, false, false, true},
                          Case{"no target and no end", true, false, false, false}}) {
        Drawable* drawable = world.make("TestLaser");
        const DrawableID id = drawable->drawableId();
        ModuleWorld::module<LaserUpdate>(drawable)->setupBeam(c.source ? post : nullptr, c.target ? post : nullptr,
                                                              c.start ? &point : nullptr, c.end ? &point : nullptr,
                                                              AsciiString(), 0);
        EXPECT_EQ(world.client.drawableById(id), nullptr) << c.what;
    }
    Drawable* kept = world.make("TestLaser");
    const Coord3D far{20.0f, 0.0f, 0.0f};
    ModuleWorld::module<LaserUpdate>(kept)->setupBeam(nullptr, nullptr, &point, &far, AsciiString(), 0);
    EXPECT_FLOAT_EQ(kept->getPosition()->x, 12.5f) << "a beam without source sits at the midpoint";
}

// ---- BeaconClientUpdate and SwayClientUpdate.

const char* const OrangeSmoke = "  Color1 = R:255 G:255 B:255 0\n  Color2 = R:255 G:255 B:255 10\n";

TEST(BeaconSwayTest, AnOrangeBeaconUsesItsOwnSmokeFirstThenTheTintedWhiteOne)
{
    for (const bool ownTemplate : {true, false}) {
        ModuleWorld world([ownTemplate](ParticleWorld& particles) {
            if (ownTemplate)
                particles.define("BeaconSmokeFF8000", OrangeSmoke);
            particles.define("BeaconSmokeFFFFFF", OrangeSmoke);
        });
        Object* beacon = world.place("TestBeacon", 0.0f);
        beacon->setCustomIndicatorColor(static_cast<Color>(0xFFFF8000u));
        auto* update = ModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
        update->clientUpdate();
        const ParticleSystem* smoke = world.particles.manager.findSystemById(update->smokeSystemId());
        ASSERT_NE(smoke, nullptr) << ownTemplate;
        EXPECT_STREQ(smoke->getTemplate()->getName().str(), ownTemplate ? "BeaconSmokeFF8000" : "BeaconSmokeFFFFFF");
        EXPECT_EQ(smoke->getFollowedDrawableID(), beacon->getDrawable()->drawableId());
        EXPECT_FLOAT_EQ(smoke->colorKeys[1].green, ownTemplate ? 1.0f : 128.0f / 255.0f) << "tinted only as fallback";
        EXPECT_FLOAT_EQ(smoke->colorKeys[1].blue, ownTemplate ? 1.0f : 0.0f);
    }
}

TEST(BeaconSwayTest, TheRadarPulsesAfterMoreThanTheFrequencyNotAtExactlyIt)
{
    ModuleWorld world;
    Object* beacon = world.place("TestBeacon", 3.0f);
    auto* update = ModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
    const uint32_t created = world.frame();
    world.particles.step(30);
    update->clientUpdate();
    EXPECT_TRUE(world.client.radarEvents.empty()) << "exactly 30 frames after the last pulse";
    world.particles.step(1);
    update->clientUpdate();
    ASSERT_EQ(world.client.radarEvents.size(), 1u);
    EXPECT_EQ(world.frame(), created + 31);
    EXPECT_EQ(world.client.radarEvents[0].kind, 5);
    EXPECT_FLOAT_EQ(world.client.radarEvents[0].seconds, 0.5f) << "15 frames";
    EXPECT_FLOAT_EQ(world.client.radarEvents[0].position.x, 3.0f);

    beacon->getDrawable()->setHidden(true);
    world.particles.step(40);
    update->clientUpdate();
    EXPECT_EQ(world.client.radarEvents.size(), 1u) << "a hidden beacon does not pulse";
}

TEST(BeaconSwayTest, HidingABeaconHidesItAndStopsItsSmoke)
{
    ModuleWorld world([](ParticleWorld& particles) { particles.define("BeaconSmokeFFFFFF", OrangeSmoke); });
    Object* beacon = world.place("TestBeacon", 0.0f);
    world.client.uiHideBeacon(beacon->getID());
    auto* update = ModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable());
    EXPECT_TRUE(beacon->getDrawable()->isHidden());
    EXPECT_FALSE(beacon->getDrawable()->shadowsEnabled());
    const ParticleSystem* smoke = world.particles.manager.findSystemById(update->smokeSystemId());
    ASSERT_NE(smoke, nullptr) << "the smoke is made when missing";
    EXPECT_TRUE(smoke->isStopped());
}

TEST(BeaconSwayTest, ABurnedTreeStopsForGoodEvenInANewBreeze)
{
    ModuleWorld world;
    Object* tree = world.place("TestTree", 0.0f);
    auto* sway = ModuleWorld::module<SwayClientUpdate>(tree->getDrawable());
    sway->clientUpdate();
    EXPECT_FALSE(tree->getDrawable()->isExtraTransformIdentity()) << "the tree sways";
    tree->setStatus(uint64_t{1} << OBJECT_STATUS_BURNED);
    sway->clientUpdate();
    EXPECT_FALSE(sway->isActive());
    const Matrix3D stopped = *tree->getDrawable()->extraTransform();
    world.particles.c.h.scripts.breeze.version = 9;
    sway->clientUpdate();
    EXPECT_FALSE(sway->isActive());
    EXPECT_NE(sway->breezeVersion(), 9) << "a burned tree is not re-seeded";
    EXPECT_EQ(std::memcmp(&stopped, tree->getDrawable()->extraTransform(), sizeof stopped), 0);
}

TEST(BeaconSwayTest, ANewBreezeVersionReseedsEverySwayingDrawableOnce)
{
    ModuleWorld world;
    Breeze& breeze = world.particles.c.h.scripts.breeze;
    breeze.randomness = 0.0f; // every draw is exactly 1
    breeze.intensity = 0.1f;
    breeze.lean = 0.02f;
    breeze.period = 100;
    breeze.version = 4;
    std::vector<SwayClientUpdate*> trees;
    for (float x : {0.0f, 50.0f})
        trees.push_back(ModuleWorld::module<SwayClientUpdate>(world.place("TestTree", x)->getDrawable()));
    for (SwayClientUpdate* tree : trees) {
        tree->clientUpdate();
        EXPECT_FLOAT_EQ(tree->amplitude(), 0.1f);
        EXPECT_FLOAT_EQ(tree->lean(), 0.02f);
        EXPECT_FLOAT_EQ(tree->phaseStep(), 6.2831855f / 100.0f);
        EXPECT_EQ(tree->breezeVersion(), 4);
    }
    breeze.intensity = 0.3f; // same version: no re-seed
    for (SwayClientUpdate* tree : trees) {
        tree->clientUpdate();
        EXPECT_FLOAT_EQ(tree->amplitude(), 0.1f);
    }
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
    ModuleWorld world;
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 10.0f);
    auto* laser = ModuleWorld::module<LaserUpdate>(world.make("TestLaser"));
    laser->setupBeam(source, target, nullptr, nullptr, AsciiString("Muzzle"), 30);
    world.particles.step(3);
    laser->clientUpdate();
    Object* beacon = world.place("TestBeacon", 0.0f);
    Object* tree = world.place("TestTree", 0.0f);
    auto* sway = ModuleWorld::module<SwayClientUpdate>(tree->getDrawable());
    sway->clientUpdate();
    sway->clientUpdate();
    auto* bones = ModuleWorld::module<AnimatedParticleSysBoneClientUpdate>(world.make("TestBoned"));
    bones->clientUpdate();

    struct Pair {
        const char* name;
        ClientUpdateModule* from;
        ClientUpdateModule* into;
    };
    const Pair pairs[] = {
        {"LaserUpdate", laser, ModuleWorld::module<LaserUpdate>(world.make("TestLaser"))},
        {"BeaconClientUpdate", ModuleWorld::module<BeaconClientUpdate>(beacon->getDrawable()),
         ModuleWorld::module<BeaconClientUpdate>(world.make("TestBeacon"))},
        {"SwayClientUpdate", sway, ModuleWorld::module<SwayClientUpdate>(world.make("TestTree"))},
        {"AnimatedParticleSysBoneClientUpdate", bones,
         ModuleWorld::module<AnimatedParticleSysBoneClientUpdate>(world.make("TestBoned"))},
    };
    for (const Pair& pair : pairs) {
        const std::vector<uint8_t> first = saved(*pair.from);
        ASSERT_FALSE(first.empty()) << pair.name;
        EXPECT_EQ(first[0], 1) << pair.name << ": version 1";
        LoadMemoryXfer in(first);
        pair.into->xfer(in);
        EXPECT_EQ(saved(*pair.into), first) << pair.name;
    }
    EXPECT_FLOAT_EQ(laser->alpha(), 0.1f) << "3 of 30 fade-in frames";
    EXPECT_FLOAT_EQ(static_cast<LaserUpdate*>(pairs[0].into)->alpha(), 0.1f);
}

} // namespace
