// A game with a headless client saved with the client's block and loaded into a fresh world runs on
// with the uninterrupted game's CRC at every frame, and its drawables end in the same state.
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "Tests/Support/AmbientAudio.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace Tests;

// Frames 301 to 600 run in both worlds, which gives 300 CRC values to compare.
constexpr uint32_t SaveFrame = 300;
constexpr uint32_t LastFrame = 600;

// Walker combines an ambient sound, a draw module and a client update, so its drawable has client
// state beyond what the logic holds. The locomotor Legs comes from a separate text that the
// ClientWorld constructor loads first.
const char* const Types = "Object Walker\n"
                          "  KindOf = INFANTRY\n  VisionRange = 100\n"
                          "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                          "  SoundAmbient = Hum\n"
                          "  Body = ActiveBody ModuleTag_Body\n  End\n"
                          "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                          "  Draw = RecordingDraw ModuleTag_Draw\n    Label = 1\n  End\n"
                          "  ClientUpdate = CountingClientUpdate ModuleTag_Count\n  End\n"
                          "  Locomotor = SET_NORMAL Legs\n"
                          "End\n";

// One world: the scenario runner on the sample map, a headless client over it and the ambient
// audio; the same in the uninterrupted and the loaded game.
struct ClientWorld {
    // The order follows the references: module kinds and the locomotor are set up before the
    // object type that names them, and the client starts once types, map and audio are ready.
    ClientWorld()
    {
        registerClientTestKinds(s.h.logic.modules);
        s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
        s.loadTypes(Types);
        s.setMap(SampleMaps::ridgeLake());
        audio.describe("Hum", true, true);
        // The global client pointer is remembered before init() so that the destructor can put it
        // back for whatever runs next.
        savedClient = TheGameClient;
        client.init();
        // showEmoticon asks for this animation by name. Its two frames have null images, and
        // because the constructor makes it, the loaded world has the same template as the saved
        // one.
        Anim2DTemplate* smile = client.animations()->newTemplate(AsciiString("Smile"));
        smile->definition().numFrames = 2;
        smile->definition().images.assign(2, nullptr);
    }
    // The destructor body runs before the members are destroyed, so the client is reset while the
    // scenario and the audio still exist.
    ~ClientWorld()
    {
        client.reset();
        TheGameClient = savedClient;
    }
    // The logic steps first, then the client takes over the new frame number and updates. The CRC
    // returned is the one from the logic step, taken before the client's update of that frame. The
    // recorded draw calls are dropped so that they do not pile up over hundreds of frames.
    uint32_t frame()
    {
        const uint32_t crc = s.step();
        client.setFrame(s.frame());
        client.update();
        drawCalls().clear();
        return crc;
    }
    // Every drawable by id: type, object, conditions, tints, icons, switches and the sound's event.
    std::map<DrawableID, std::string> dump() const
    {
        // Keyed by drawable id, the dump does not depend on the order of the client's list, which
        // lets two worlds be compared with a plain ==.
        std::map<DrawableID, std::string> lines;
        for (const Drawable* d = client.drawableListHead(); d != nullptr; d = d->next()) {
            std::ostringstream line;
            line << d->getTemplate()->getName().str() << " object "
                 << (d->getObject() ? static_cast<uint32_t>(d->getObject()->getID()) : 0u) << " conditions "
                 << d->modelConditions().words()[0] << "/" << d->modelConditions().words()[1] << " status "
                 << d->statusBits() << " tint status " << d->tintStatus();
            // A missing envelope gets its own text, so a drawable that never had one differs from
            // a drawable whose envelope has gone idle.
            for (const TintEnvelope* envelope : {d->selectionFlashEnvelope(), d->colorTintEnvelope()}) {
                if (envelope == nullptr) {
                    line << " | no envelope";
                    continue;
                }
                const RGBColor& colour = envelope->currentColor();
                line << " | envelope " << static_cast<int>(envelope->state()) << " " << envelope->isActive() << " "
                     << colour.red << " " << colour.green << " " << colour.blue << " " << envelope->sustainFrames();
            }
            if (const DrawableIconInfo* icons = d->iconInfo())
                for (int type = 0; type < ICON_TYPE_COUNT; ++type)
                    if (icons->icons[static_cast<std::size_t>(type)] != nullptr)
                        line << " | icon " << type << " until " << icons->keepTill[static_cast<std::size_t>(type)];
            // Handles are this machine's own: the event that plays, or none.
            const bool playing = d->ambientSound() != nullptr && d->ambientSound()->isPlaying();
            line << " | sound " << d->isAmbientSoundEnabled() << d->isAmbientSoundEnabledByScript() << " "
                 << (playing ? d->ambientSound()->getEventName().str() : "silent");
            lines[d->drawableId()] = line.str();
        }
        return lines;
    }

    // Members are destroyed in reverse order: the client goes before the audio and the scenario it
    // was set up over.
    ScenarioRunner s;
    InstalledAmbientAudio audio;
    TestGameClient client;
    GameClient* savedClient = nullptr;
};

TEST(ClientSave, ResumesExactly)
{
    // Index 0 holds the CRC of frame 301, the first frame after the save.
    std::vector<uint32_t> uninterrupted;
    std::vector<uint8_t> saved;
    std::map<DrawableID, std::string> finalState;
    {
        // The inner scope ends this world before the second is built, so the two never hold the
        // global client pointer at the same time. What outlives it is plain data: CRC values,
        // saved bytes and dump strings.
        ClientWorld world;
        const Coord3D goals[] = {{300, 300, 0}, {50, 320, 0}, {320, 40, 0}, {200, 200, 0}};
        std::vector<Object*> units;
        for (int i = 0; i < 4; ++i)
            units.push_back(world.s.place("Walker", 1 + i % 2, 55.0f + 30.0f * static_cast<float>(i), 55.0f));
        // The move orders fall on frames 2, 62, 122 and 182. They are issued well before the save
        // at 300, so the loaded world needs no schedule of its own. The lambdas hold units and
        // goals by reference, and both must live until the loop below has passed those frames.
        for (int i = 0; i < 4; ++i)
            world.s.at(2 + 60 * static_cast<uint32_t>(i), [&units, &goals, i] {
                ScenarioRunner::ai(*units[static_cast<std::size_t>(i)])
                    .commandMoveToPosition(goals[i], CMD_FROM_PLAYER);
            });
        while (world.s.frame() < LastFrame) {
            const uint32_t crc = world.frame();
            // The comparison is strict because frame 300 itself is already part of the saved
            // state; the first frame the loaded world computes is 301.
            if (world.s.frame() > SaveFrame)
                uninterrupted.push_back(crc);
            // These looks start 50 frames before the save and are not repeated in the second
            // world, which can get them from the saved bytes alone.
            if (world.s.frame() == 250) {
                // Client-side looks the save must carry: a long tint, a flash, an emoticon, a
                // silenced sound.
                const RGBColor blue{0.0f, 0.0f, 0.6f};
                units[0]->getDrawable()->flashColorTint(&blue, 20, 10, 400);
                units[1]->getDrawable()->flashAsSelected(&blue);
                units[1]->getDrawable()->setFlashes(40, 0xFFFF0000u);
                world.client.showEmoticon(*units[2]->getDrawable(), AsciiString("Smile"), 400, 250);
                units[3]->getDrawable()->enableAmbientSoundFromScript(false);
            }
            if (world.s.frame() == SaveFrame) {
                // Logic and client share one stream without a separator added here, so the load
                // has to read them in this same order.
                SaveMemoryXfer out;
                out.xferSnapshot(&world.s.h.logic.logic);
                out.xferSnapshot(&world.client);
                saved = out.bytes();
            }
        }
        finalState = world.dump();
        EXPECT_EQ(finalState.size(), units.size());
    }
    ASSERT_FALSE(saved.empty());

    // No units are placed and no orders are given in this world. Its objects, movement and
    // drawables come from the loaded bytes.
    ClientWorld world;
    {
        LoadMemoryXfer in(saved);
        in.xferSnapshot(&world.s.h.logic.logic);
        in.xferSnapshot(&world.client);
        // Post-processing of the upgrades follows once both snapshots are read, and the loaded
        // random state is put in place last, before the first frame runs.
        world.s.h.logic.upgrades.runPostProcess();
        world.s.h.logic.logic.applyLoadedRandomState();
        // Leftover bytes would mean that the load read less than the save wrote, even if the state
        // looked right.
        EXPECT_EQ(in.remaining(), 0u);
    }
    ASSERT_EQ(world.s.frame(), SaveFrame);
    std::size_t equalFrames = 0;
    while (world.s.frame() < LastFrame) {
        const uint32_t crc = world.frame();
        // world.frame() has already advanced the counter, so frame 301 reads index 0 and frame 600
        // reads index 299. ASSERT stops at the first frame that differs, since later ones would
        // differ as a result.
        ASSERT_EQ(crc, uninterrupted[world.s.frame() - SaveFrame - 1]) << "frame " << world.s.frame();
        ++equalFrames;
    }
    std::printf("%zu equal CRC frames after the load\n", equalFrames);
    EXPECT_EQ(equalFrames, LastFrame - SaveFrame);
    // The CRC comes from the logic step, so client-side state needs this separate comparison. It
    // covers the drawable fields that dump() writes.
    const std::map<DrawableID, std::string> resumed = world.dump();
    EXPECT_EQ(resumed, finalState);
    if (resumed == finalState)
        std::printf("drawable-state dump equal (%zu drawables)\n", resumed.size());
}

} // namespace
