// The game client must not change the simulation: a scenario with moving units gives the same
// per-frame CRCs with a headless game client installed as without one.
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

using namespace Tests;

// The orders below are scheduled at 2, 42, 82 and 122, so most of the 600 steps run after the last
// one, with time for a late divergence to show.
constexpr uint32_t Frames = 600;

const char* const UnitTypes = "Object Walker\n"
                              "  KindOf = INFANTRY\n  VisionRange = 100\n"
                              "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                              "  Body = ActiveBody ModuleTag_Body\n  End\n"
                              "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                              "  Draw = RecordingDraw ModuleTag_Draw\n    Label = 1\n  End\n"
                              "  ClientUpdate = CountingClientUpdate ModuleTag_Count\n  End\n"
                              "  Locomotor = SET_NORMAL Legs\n"
                              "End\n";

// Builds a fresh scenario on each call, so the two runs share no world; placements and orders are
// the same and the client is the sole difference. Returns one CRC per step.
std::vector<uint32_t> runScenario(bool withClient)
{
    ScenarioRunner s;
    registerClientTestKinds(s.h.logic.modules);
    s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
    s.loadTypes(UnitTypes);
    s.setFlatMap(40, 40);

    GameClient* savedClient = TheGameClient;
    std::optional<TestGameClient> client;
    if (withClient)
        client.emplace().init();

    const Coord3D goals[] = {{300, 300, 0}, {50, 320, 0}, {320, 40, 0}, {200, 200, 0}};
    std::vector<Object*> units;
    for (int i = 0; i < 4; ++i)
        units.push_back(s.place("Walker", 1 + i % 2, 55.0f + 30.0f * static_cast<float>(i), 55.0f));
    // The callbacks run later, from inside the stepping loop. So i is captured by value, while
    // units and goals are captured by reference and must stay alive and unmoved until that loop
    // ends.
    for (int i = 0; i < 4; ++i)
        s.at(2 + 40 * static_cast<uint32_t>(i), [&units, &goals, i] {
            ScenarioRunner::ai(*units[static_cast<std::size_t>(i)]).commandMoveToPosition(goals[i], CMD_FROM_PLAYER);
        });

    std::vector<uint32_t> crcs;
    crcs.reserve(Frames);
    for (uint32_t frame = 0; frame < Frames; ++frame) {
        // The CRC is taken before the client handles the same frame, so a change made by the
        // client shows in a later frame's CRC.
        crcs.push_back(s.step());
        if (client) {
            client->setFrame(s.frame());
            client->update();
            if (s.frame() % 100 == 0)
                std::printf("frame %u: %zu drawables\n", s.frame(), client->drawableCount());
        }
    }
    // Shows that the client took part: one drawable per unit, linked both ways. A client that
    // created nothing would give equal CRCs too and prove little.
    if (client) {
        EXPECT_EQ(client->drawableCount(), units.size());
        for (Object* unit : units) {
            EXPECT_TRUE(unit->getDrawable() != nullptr && unit->getDrawable()->getObject() == unit);
        }
    }
    client.reset();
    TheGameClient = savedClient;
    return crcs;
}

TEST(HeadlessClient, SameCrcsWithAndWithoutClient)
{
    const std::vector<uint32_t> without = runScenario(false);
    const std::vector<uint32_t> with = runScenario(true);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t frame = 0; frame < with.size(); ++frame)
        ASSERT_EQ(with[frame], without[frame]) << "frame " << frame;
}

} // namespace
