// A weapon's fire effect in a running game: units fight on a written map under a real cell
// partition, and the game client plays what the logic's shots hand it.
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/RecordingEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace Tests;

namespace {

constexpr uint16_t LOCAL_VIEWER_MASK = 1u << 1; // the fake player list's local player is index 1

std::string sampleDefinitions(const char* file)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return readFileText(std::string(root != nullptr ? root : ".") + "/SampleData/Data/INI/" + file);
}

// Player 2's cannon and player 3's wreck on a flat written map of 40 x 40 cells under a cell
// partition of 10-unit cells; the local player (1) sees what a scenario reveals to it. With a game
// client the logic's requests go to a client with particles, recorders of sounds and drawables of
// its own; without one they go to the harness's recording client, as in a game without a view.
class CannonFireWorld {
public:
    explicit CannonFireWorld(bool withClient) : m_withClient(withClient)
    {
        effectLog().clear();
        m_saved = {ThePartitionManager, TheGhostObjectManager, TheGameLODManager, TheParticleSystemManager, TheAudio,
                   TheDisplay,          TheGameClient,         TheThingClient,    TheLogicToClient};
        m_savedCellSize = TheWritableGlobalData->partitionCellSize;
        TheWritableGlobalData->partitionCellSize = 10.0f;
        TheGameLODManager = &levels;
        particles.init();
        w.loadTypes(sampleDefinitions("ParticleSystem.ini"));
        w.loadTypes(sampleDefinitions("FXList.ini"));
        w.loadTypes("Object SampleTracer\nEnd\n"
                    "Weapon SampleCannonGun\n  PrimaryDamage = 5\n  AttackRange = 150\n  DelayBetweenShots = 1000\n"
                    "  FireFX = SampleCannonFire\nEnd\n" +
                    CombatWorld::unit("Cannon", "VEHICLE CAN_ATTACK", "SampleCannonGun") +
                    "Object Wreck\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n"
                    "  GeometryHeight = 4\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\nEnd\n");
        w.setFlatMap(40, 40);
        w.h.players.setRelation(2, 3, ENEMIES);
        w.h.players.setRelation(3, 2, ENEMIES);
        TheGhostObjectManager = &ghosts;
        ThePartitionManager = &grid;
        grid.init();
        if (m_withClient) {
            TheAudio = &audio;
            TheDisplay = &display;
            TheGameClient = &client;
            TheThingClient = &client; // the units' drawables are the client's
            TheLogicToClient = &queue;
        }
    }
    ~CannonFireWorld()
    {
        w.h.logic.reset();
        TheThingClient = m_saved.thingClient;
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        particles.reset();
        TheLogicToClient = m_saved.queue;
        TheGameClient = m_saved.client;
        TheDisplay = m_saved.display;
        TheAudio = m_saved.audio;
        TheParticleSystemManager = m_saved.particles;
        TheGameLODManager = m_saved.levels;
        TheGhostObjectManager = m_saved.ghosts;
        ThePartitionManager = m_saved.partition;
        TheWritableGlobalData->partitionCellSize = m_savedCellSize;
    }
    CannonFireWorld(const CannonFireWorld&) = delete;
    CannonFireWorld& operator=(const CannonFireWorld&) = delete;

    // The cannon at (100, 200) ordered to attack the wreck at (200, 200).
    void placeAndAttack()
    {
        cannon = w.place("Cannon", 2, 100.0f, 200.0f);
        wreck = w.place("Wreck", 3, 200.0f, 200.0f);
        grid.update();
        AICommandRecord order(AICMD_ATTACK_OBJECT, CMD_FROM_PLAYER);
        order.object = wreck;
        order.integer = 0x7FFFFFFF;
        CombatWorld::ai(cannon).dispatchCommand(order);
    }
    // The local player sees the whole fight, or only the wreck's side of it.
    void revealFight()
    {
        grid.revealAreaForPlayerMask(150.0f, 200.0f, 120.0f, LOCAL_VIEWER_MASK);
        grid.update();
    }
    void revealTheWreckOnly()
    {
        grid.revealAreaForPlayerMask(200.0f, 200.0f, 30.0f, LOCAL_VIEWER_MASK);
        grid.update();
    }
    // `frames` logic frames, each followed by the client's turn; the light CRC after each.
    std::vector<uint32_t> run(uint32_t frames)
    {
        std::vector<uint32_t> crcs;
        for (uint32_t i = 0; i < frames; ++i) {
            crcs.push_back(w.step());
            if (m_withClient) {
                client.setFrame(w.frame());
                queue.flush();
                // A dust puff lives a few frames: count it before the particles step.
                dustPuffsSeen = std::max(dustPuffsSeen, systemsOf("SampleDustPuff"));
                particles.update();
            } else {
                w.h.queue.flush();
            }
        }
        return crcs;
    }
    // The drawables of that type the client holds.
    int32_t drawablesOf(const char* type)
    {
        int32_t count = 0;
        for (Drawable* drawable = client.drawableListHead(); drawable != nullptr; drawable = drawable->next())
            if (drawable->getTemplate() != nullptr && drawable->getTemplate()->getName() == AsciiString(type))
                ++count;
        return count;
    }
    int32_t systemsOf(const char* name)
    {
        int32_t count = 0;
        for (ParticleSystem* system = particles.firstSystem(); system != nullptr; system = system->nextSystem())
            if (system->getTemplate() != nullptr && system->getTemplate()->getName() == AsciiString(name))
                ++count;
        return count;
    }
    float damageTaken() const { return 1000.0f - DamageTestHarness::body(wreck)->health; }

    CombatWorld w;
    GameLODManager levels;
    HeadlessParticleSystemManager particles;
    FXListStore store; // after the harness: its lookup names the effect lists
    RecordingGhostManager ghosts;
    CellPartitionManager grid;
    RecordingEffectsAudio audio;
    RecordingEffectsDisplay display;
    EffectsClient client;
    LogicToClient queue{&client};
    Object* cannon = nullptr;
    Object* wreck = nullptr;
    int32_t dustPuffsSeen = 0; // the most dust-puff systems alive at once

private:
    bool m_withClient;
    float m_savedCellSize = 0.0f;
    struct Saved {
        PartitionManager* partition;
        GhostObjectManager* ghosts;
        GameLODManager* levels;
        ParticleSystemManager* particles;
        AudioManager* audio;
        Display* display;
        GameClient* client;
        ThingClientInterface* thingClient;
        LogicToClient* queue;
    } m_saved{};
};

TEST(EffectLists, CannonFire)
{
    std::vector<uint32_t> withClient;
    {
        CannonFireWorld world(true);
        world.revealFight();
        world.placeAndAttack();
        withClient = world.run(60);
        const auto shots = static_cast<std::size_t>(world.damageTaken() / 5.0f);
        ASSERT_EQ(shots, 2u) << "a shot a second for two seconds";
        // One sound, one tracer and a dust puff a shot: the list plays once for each.
        EXPECT_EQ(effectLog(), std::vector<std::string>(shots, "sound SampleCannonShot"));
        ASSERT_EQ(world.audio.events.size(), shots);
        EXPECT_EQ(world.audio.events.front().position.x, 100.0f) << "at the shooter";
        EXPECT_EQ(world.drawablesOf("SampleTracer"), static_cast<int32_t>(shots)) << "the tracers";
        EXPECT_EQ(world.dustPuffsSeen, 1) << "the dust puff (each gone before the next shot)";
        std::cout << "visible shot: " << world.audio.events.size() << " sounds, " << world.drawablesOf("SampleTracer")
                  << " tracers, " << world.dustPuffsSeen << " dust puffs, damage " << world.damageTaken() << "\n";
    }
    {
        // The local player sees the wreck but not the cannon's spot: nothing plays.
        CannonFireWorld world(true);
        world.revealTheWreckOnly();
        world.placeAndAttack();
        world.run(60);
        ASSERT_GT(world.damageTaken(), 0.0f) << "the cannon fired";
        EXPECT_TRUE(effectLog().empty());
        EXPECT_EQ(world.drawablesOf("SampleTracer"), 0);
        EXPECT_EQ(world.dustPuffsSeen, 0);
        std::cout << "fogged shot: " << effectLog().size() << " effects\n";
    }
    {
        CannonFireWorld world(false);
        world.revealFight();
        world.placeAndAttack();
        const std::vector<uint32_t> withoutClient = world.run(60);
        EXPECT_EQ(withoutClient, withClient) << "the client changes nothing the logic counts";
        std::cout << "frame CRCs equal with and without a game client: " << (withoutClient == withClient ? "yes" : "no")
                  << " (" << withoutClient.size() << " frames)\n";
    }
}

} // namespace
