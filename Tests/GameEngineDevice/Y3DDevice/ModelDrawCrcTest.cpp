// Model draws must not change the simulation: walking tanks with the gun's model draw (an asset
// manager holding the model, the units' turrets read by the draws every frame) give the same
// per-frame CRCs with a game client drawing them as without one.

#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// The last move order is given at frame 2 + 30 * 3 = 92, which leaves more than 200 frames in
// which all four tanks have orders.
constexpr uint32_t CrcFrames = 300;

// Plays the same scenario from scratch on each call and returns one CRC per frame. The flag
// decides only whether a client exists and draws.
std::vector<uint32_t> runTanks(bool withClient)
{
    MemoryFileFactoryClass files;
    files.Add("gun.y3d", gunModelFile());
    files.Add("gunb.y3d", gunModelFile());
    Y3DAssetManager assets;
    assets.Set_Load_On_Demand(true);
    ScenarioRunner s;
    // Registered in both runs, so the types load in the same way with and without a client.
    for (const ModuleKindBuild& build : drawModuleKindBuilds())
        s.h.logic.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                             MODULE_IFACE_DRAW);
    s.loadLocomotors("Locomotor Tracks\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
    std::string tank = gunTankType("CrcGun");
    // Adds what a tank needs to walk, ahead of the Draw entry: a body, an AI and the locomotor
    // loaded above.
    tank.insert(tank.find("  Draw ="),
                "  VisionRange = 100\n  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                "  GeometryHeight = 3\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Tracks\n");
    s.loadTypes(tank);
    s.setFlatMap(40, 40);
    // Remembered so that the global client pointer can be put back once this run's client is gone.
    GameClient* savedClient = TheGameClient;
    std::optional<TestGameClient> client;
    if (withClient)
        client.emplace().init();
    std::vector<Object*> units;
    for (int i = 0; i < 4; ++i)
        units.push_back(s.place("CrcGun", 1 + i % 2, 55.0f + 30.0f * static_cast<float>(i), 55.0f));
    const Coord3D goals[] = {{300, 300, 0}, {50, 320, 0}, {320, 40, 0}, {200, 200, 0}};
    // The orders run later, inside step(), so the index is captured by value. The units and goals
    // are captured by reference and outlive the loop below.
    for (int i = 0; i < 4; ++i)
        s.at(2 + 30 * static_cast<uint32_t>(i), [&units, &goals, i] {
            ScenarioRunner::ai(*units[static_cast<std::size_t>(i)]).commandMoveToPosition(goals[i], CMD_FROM_PLAYER);
        });
    std::vector<uint32_t> crcs;
    for (uint32_t frame = 0; frame < CrcFrames; ++frame) {
        // The CRC is taken before the client draws, so a change caused by drawing in one frame
        // shows up at the earliest in the next frame's CRC.
        crcs.push_back(s.step());
        if (client) {
            client->setFrame(s.frame());
            client->update();
            for (Object* unit : units)
                if (Drawable* drawable = unit->getDrawable(); drawable != nullptr)
                    drawable->draw();
        }
    }
    // Makes sure the client run really drew models. Without a render object on each tank, equal
    // CRCs would prove nothing.
    if (client) {
        for (Object* unit : units) {
            Drawable* drawable = unit->getDrawable();
            EXPECT_TRUE(drawable != nullptr &&
                        dynamic_cast<Y3DModelDraw*>(drawable->drawModulesWithoutPush()[0]) != nullptr &&
                        dynamic_cast<Y3DModelDraw*>(drawable->drawModulesWithoutPush()[0])->renderObject() != nullptr);
        }
    }
    client.reset();
    TheGameClient = savedClient;
    return crcs;
}

TEST(ModelDrawCrcTest, TanksWithModelDrawsGiveTheSameCrcsWithAndWithoutAClient)
{
    const std::vector<uint32_t> without = runTanks(false);
    const std::vector<uint32_t> with = runTanks(true);
    ASSERT_EQ(with.size(), without.size());
    // Stops at the first frame that differs, which is the one to look at, since later frames build
    // on it.
    for (std::size_t frame = 0; frame < with.size(); ++frame)
        ASSERT_EQ(with[frame], without[frame]) << "frame " << frame;
}

} // namespace
