// The terrain drawn by its render object on Mesa's CPU renderer under the validation layers, 320 x
// 240, a fixed top-down camera over a 40 x 40 map: flat ground west of world x 100, a slope of 5
// units per cell east of it. Without a tile atlas the ground carries its vertex colours.
// - CPU lighting: each probe (flat ground, the slope, a second flat cell) reads the static light
//   255 x (ambient + diffuse x (n . l)) computed here from the map's normal.
// - GPU lighting: the vertex colours are white and the render core lights them from the light set:
//   per vertex on the fixed-function path, per pixel with the terrain set-ups and the terrain light
//   effect, both to the same static light, the slope included.
// - The shroud pass over GPU-lit ground under a white ambient light: a fogged cell reads ShroudColor x
//   FogAlpha as the 5-6-5 texel holds it, a clear one white.
// - With the map's tile atlas bound and the terrain set-ups: a probe on each of three tile classes
//   reads the tile's colour (the sample tiles' solid colours) x the static light, in both lighting
//   modes, and a three-way cell shows its third tile, lit alike, where only that one is opaque.
// - A scorch mark with the tessellation effect on: the draw builds the tessellation mask and writes
//   the "TERRAINTESS" line to the diagnostic log.
// Pictures go to gpu-pictures/terrain-draw-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMaterialPasses.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/Gpu/ScorchArtFiles.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/OverheadTerrainLight.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

namespace {

constexpr int SHOT_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int SHOT_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr int32_t SLOPE_FROM = 14; // array column of world x 100
constexpr float AMBIENT = 0.2f;
constexpr float DIFFUSE = 0.6f;

// Pushes the material pass around the scene's objects, as the game scene does with its shroud pass.
class PassScene final : public SimpleSceneClass {
public:
    void Customized_Render(RenderInfoClass& info) override
    {
        if (pass != nullptr)
            info.Push_Material_Pass(pass);
        SimpleSceneClass::Customized_Render(info);
        if (pass != nullptr)
            info.Pop_Material_Pass();
    }
    MaterialPassClass* pass = nullptr;
};

uint8_t heightAt(int32_t x)
{
    return static_cast<uint8_t>(x < SLOPE_FROM ? 20 : 20 + 8 * (x - SLOPE_FROM));
}

class TerrainDrawGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read from the source tree (the program starts there) before the first test moves to the
        // program's folder.
        static const std::string art = [] {
            std::ifstream in("SampleData/Art/Textures/EXScorch01.tga", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        scorchArt = art;
        GpuTest::Use_Shaders_Beside_Program();
        assets = std::make_unique<Y3DAssetManager>();
        harness = std::make_unique<GpuTest::DeviceLayerHarness>();
        ASSERT_EQ(harness->Start(), "");
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        Tests::lightTerrainFromAbove(global, AMBIENT, DIFFUSE);
        global.shroudColor = {1.0f, 1.0f, 1.0f};
        global.fogAlpha = 127;
        global.clearAlpha = 255;
        global.shroudAlpha = 0;
        map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, heightAt(x));
        map->setDrawSize(SIDE, SIDE);
        camera = GpuTest::Top_Down_Camera();
        scene = new PassScene();
    }
    void TearDown() override
    {
        if (terrain != nullptr) {
            scene->Remove_Render_Object(terrain);
            terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
            terrain->Release_Ref();
        }
        if (scene != nullptr)
            scene->Release_Ref();
        if (camera != nullptr)
            camera->Release_Ref();
        if (previousGlobal != nullptr || TheWritableGlobalData == &global)
            TheWritableGlobalData = previousGlobal;
        harness.reset();
        assets.reset();
    }
    void makeTerrain(bool cpuLights)
    {
        global.cpuTerrainLights = cpuLights;
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        scene->Add_Render_Object(terrain);
    }
    std::vector<uint8_t> draw(const std::string& name)
    {
        const float clear[3] = {0.0f, 0.0f, 0.25f};
        const std::vector<uint8_t> shot = harness->Draw_And_Read(clear, [&] {
            terrain->getShroud()->render(camera);
            YY3D::Render(*scene, *camera);
        });
        EXPECT_EQ(shot.size(), static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * 4);
        Tests::Save_Shot(name, shot, SHOT_WIDTH, SHOT_HEIGHT);
        return shot;
    }
    // The pixel that shows the centre of array cell (x, y).
    std::pair<int, int> pixelOf(int32_t x, int32_t y)
    {
        const float wx = (static_cast<float>(x - BORDER) + 0.5f) * 10.0f;
        const float wy = (static_cast<float>(y - BORDER) + 0.5f) * 10.0f;
        const float wz = 0.5f * (heightAt(x) + heightAt(x + 1)) * 0.625f;
        return GpuTest::Pixel_Of(*camera, Vector3(wx, wy, wz));
    }
    // 255 x (ambient + diffuse x (n . up)) for the normal of column x's corners (central differences).
    static int staticLight(int32_t x)
    {
        const float dx = (static_cast<float>(heightAt(x + 1)) - static_cast<float>(heightAt(x - 1))) * 0.625f;
        const float nz = 400.0f / std::sqrt(400.0f * dx * dx + 400.0f * 400.0f);
        return static_cast<int>(std::min(1.0f, AMBIENT + DIFFUSE * nz) * 255.0f);
    }

    std::string scorchArt;
    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    std::unique_ptr<Y3DAssetManager> assets;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    std::unique_ptr<WorldHeightMap> map;
    CameraClass* camera = nullptr;
    PassScene* scene = nullptr;
    HeightMapRenderObjClass* terrain = nullptr;
};

// Cells away from the slope's edges: its corners share one normal.
const std::pair<int32_t, int32_t> PROBES[] = {{10, 12}, {17, 13}, {12, 16}};

TEST_F(TerrainDrawGpuTest, CpuLitGroundAndGpuLitGroundLitPerVertexShowTheStaticLight)
{
    makeTerrain(true);
    ASSERT_FALSE(terrain->isGpuLighting());
    const std::vector<uint8_t> cpu = draw("terrain-draw-lit-cpu");
    for (const auto& [x, y] : PROBES) {
        const auto [px, py] = pixelOf(x, y);
        const int light = staticLight(x);
        EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(cpu, SHOT_WIDTH, SHOT_HEIGHT, px, py), {light, light, light}, 3,
                                     "CPU-lit cell (" + std::to_string(x) + ", " + std::to_string(y) + ") at pixel (" +
                                         std::to_string(px) + ", " + std::to_string(py) + ")"));
    }
    EXPECT_NE(staticLight(10), staticLight(17)) << "the slope is lit differently";
    scene->Remove_Render_Object(terrain);
    terrain->Release_Ref();
    terrain = nullptr;

    // Without the terrain light effect the render core lights the white vertices from the light set.
    makeTerrain(false);
    ASSERT_TRUE(terrain->isGpuLighting()) << "a device and no switch: GPU lighting";
    const std::vector<uint8_t> gpu = draw("terrain-draw-lit-gpu");
    for (const auto& [x, y] : PROBES) {
        const auto [px, py] = pixelOf(x, y);
        const int light = staticLight(x);
        EXPECT_TRUE(
            Tests::Shot_Near(Tests::Shot_Pixel(gpu, SHOT_WIDTH, SHOT_HEIGHT, px, py), {light, light, light}, 3,
                             "GPU-lit per vertex, cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
    }
}

TEST_F(TerrainDrawGpuTest, GpuLitGroundIsLitPerPixelFromTheLightRecord)
{
    // The terrain set-ups and the render core's per-pixel terrain light: white vertices, the light
    // from the record gatherTerrainLights fills (the object sits in no game scene here).
    Y3DShaderManager::init();
    EffectSettings effects = RenderDevice::Get_Effect_Settings();
    const EffectSettings saved = effects;
    effects.flags |= EFFECT_TERRAIN_LIGHT;
    RenderDevice::Set_Effect_Settings(effects);
    makeTerrain(false);
    ASSERT_TRUE(terrain->isGpuLighting());
    ASSERT_TRUE(terrain->gatherTerrainLights());
    const std::vector<uint8_t> gpu = draw("terrain-draw-lit-gpu-pixel");
    RenderDevice::Set_Effect_Settings(saved);
    for (const auto& [x, y] : PROBES) {
        const auto [px, py] = pixelOf(x, y);
        const int light = staticLight(x);
        const Tests::ShotColour read = Tests::Shot_Pixel(gpu, SHOT_WIDTH, SHOT_HEIGHT, px, py);
        EXPECT_TRUE(Tests::Shot_Near(read, {light, light, light}, 3,
                                     "GPU-lit per pixel, cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
    }
    Y3DShaderManager::shutdown();
}

TEST_F(TerrainDrawGpuTest, AFoggedCellIsTheLightScaledByTheFogLevel)
{
    Y3DShaderManager::init();
    // The ground draws with its own state here (no tile atlas is bound); the shroud
    // set-up stays.
    for (int32_t kind = Y3DShaderManager::ST_TERRAIN_BASE; kind <= Y3DShaderManager::ST_TERRAIN_BASE_NOISE12; ++kind)
        Y3DShaderManager::registerShader(kind, nullptr, 0);
    ASSERT_GT(Y3DShaderManager::getShaderPasses(Y3DShaderManager::ST_SHROUD_TEXTURE), 0);
    // GPU lighting under a white ambient light alone: white ground, so the ground under the multiply
    // pass shows the texel itself (the shroud set-up modulates by the vertex colour too).
    global.currentTerrainLighting[0].ambient = {1.0f, 1.0f, 1.0f};
    global.currentTerrainLighting[0].diffuse = {0.0f, 0.0f, 0.0f};
    makeTerrain(false);
    Y3DShroud& shroud = *terrain->getShroud();
    ASSERT_GT(shroud.getCellsX(), 0);
    // Shroud cell (x, y) covers world [10 x, 10 x + 10): array cell (c, r) is shroud cell (c - 4, r - 4).
    for (int32_t y = 0; y < shroud.getCellsY(); ++y)
        for (int32_t x = 0; x < shroud.getCellsX(); ++x)
            shroud.setShroudLevel(x, y, x < 6 ? global.fogAlpha : global.clearAlpha);
    auto* pass = new Y3DShroudMaterialPassClass();
    scene->pass = pass;
    const std::vector<uint8_t> shot = draw("terrain-draw-shroud");
    scene->pass = nullptr;
    pass->Release_Ref();
    // ShroudColor white x FogAlpha 127 = 127 a channel, stored in 5, 6 and 5 bits.
    const int fog = 127;
    const Tests::ShotColour fogged{(fog >> 3) * 255 / 31, (fog >> 2) * 255 / 63, (fog >> 3) * 255 / 31};
    const auto [fx, fy] = pixelOf(7, 12);
    EXPECT_TRUE(
        Tests::Shot_Near(Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, fx, fy), fogged, 3, "fogged cell (7, 12)"));
    const auto [cx, cy] = pixelOf(12, 12);
    EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, cx, cy), {255, 255, 255}, 3,
                                 "clear cell (12, 12)"));
    Y3DShaderManager::shutdown();
}

// The sample terrain tiles' colours (scripts/write-sample-art.sh): meadow, scree, shingle.
constexpr int TILE_COLOURS[3][3] = {{0x48, 0x80, 0x38}, {0x80, 0x80, 0x80}, {0xB0, 0xA0, 0x80}};

TEST_F(TerrainDrawGpuTest, TheAtlasTileTimesTheStaticLightInBothModes)
{
    // The fixture's heights as a map with three classes: meadow everywhere, scree on the slope from
    // array column 16, shingle on rows 14..17 west of it; array cell (12, 20) takes the shingle as
    // its third layer, blended across the cell.
    Tests::MapReadScope scope;
    MapWriter writer;
    std::vector<uint8_t> heights(static_cast<size_t>(SIDE * SIDE));
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x)
            heights[static_cast<size_t>(y * SIDE + x)] = heightAt(x);
    writer.setHeights(SIDE, SIDE, BORDER, heights);
    writer.addTextureClass("Meadow");
    writer.setTextureClass(writer.addTextureClass("Scree"), 16, 0, SIDE, SIDE);
    writer.setTextureClass(writer.addTextureClass("Shingle"), 0, 14, 16, 18);
    WorldHeightMap::BlendedTile third{};
    third.blendIndex = 32; // shingle tile 8
    third.horiz = 1;
    third.inverted = 0;
    writer.setExtraBlend(12, 20, writer.addBlendedTile(third));
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    map = std::make_unique<WorldHeightMap>(stream, *logic);
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    map->setDrawSize(SIDE, SIDE);
    TerrainTiles tiles;
    for (size_t t = 0; t < 12; ++t) {
        tiles.source[t] = std::make_unique<TileData>(64);
        uint8_t* p = tiles.source[t]->pixels();
        const int* colour = TILE_COLOURS[t / 4];
        for (int32_t i = 0; i < 64 * 64; ++i, p += 4) {
            p[0] = static_cast<uint8_t>(colour[2]);
            p[1] = static_cast<uint8_t>(colour[1]);
            p[2] = static_cast<uint8_t>(colour[0]);
            p[3] = 255;
        }
    }
    const GroundDetailNames names;
    const TerrainTextureSet set(*map, tiles, &names);
    ASSERT_GT(set.storedHeight(), 0) << "the atlas is filled";
    Y3DShaderManager::init();
    struct Probe {
        int32_t x, y, tile;
    };
    const Probe probes[] = {{10, 10, 0}, {20, 10, 1}, {10, 16, 2}};
    for (const bool cpu : {true, false}) {
        global.cpuTerrainLights = cpu;
        terrain = new HeightMapRenderObjClass();
        terrain->setTerrainAtlas(&set.atlas(), set.getTerrainTexture(), set.getAlphaTerrainTexture());
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        scene->Add_Render_Object(terrain);
        ASSERT_EQ(terrain->isGpuLighting(), !cpu);
        if (!cpu) {
            ASSERT_TRUE(terrain->gatherTerrainLights());
        }
        EffectSettings effects = RenderDevice::Get_Effect_Settings();
        const EffectSettings saved = effects;
        if (!cpu)
            effects.flags |= EFFECT_TERRAIN_LIGHT;
        RenderDevice::Set_Effect_Settings(effects);
        const std::vector<uint8_t> shot = draw(cpu ? "terrain-draw-tiles-cpu" : "terrain-draw-tiles-gpu");
        RenderDevice::Set_Effect_Settings(saved);
        const char* mode = cpu ? "CPU-lit" : "GPU-lit";
        for (const Probe& probe : probes) {
            const auto [px, py] = pixelOf(probe.x, probe.y);
            const int light = staticLight(probe.x);
            const int* c = TILE_COLOURS[probe.tile];
            const Tests::ShotColour expected{c[0] * light / 255, c[1] * light / 255, c[2] * light / 255};
            const Tests::ShotColour read = Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, px, py);
            const std::string what = std::string(mode) + " tile " + std::to_string(probe.tile) + " at cell (" +
                                     std::to_string(probe.x) + ", " + std::to_string(probe.y) + ")";
            std::cout << what << ": read (" << read.r << ", " << read.g << ", " << read.b << "), tile x light ("
                      << expected.r << ", " << expected.g << ", " << expected.b << ")" << std::endl;
            EXPECT_TRUE(Tests::Shot_Near(read, expected, 3, what));
        }
        // The three-way cell: its third tile (the shingle) opaque on one side, clear on the other, so
        // its centre is half shingle over the meadow.
        const auto [tx, ty] = pixelOf(12, 20);
        const int light = staticLight(12);
        const Tests::ShotColour half{(TILE_COLOURS[0][0] + TILE_COLOURS[2][0]) * light / 510,
                                     (TILE_COLOURS[0][1] + TILE_COLOURS[2][1]) * light / 510,
                                     (TILE_COLOURS[0][2] + TILE_COLOURS[2][2]) * light / 510};
        const Tests::ShotColour read = Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, tx, ty);
        std::cout << mode << " three-way cell (12, 20): read (" << read.r << ", " << read.g << ", " << read.b
                  << "), half shingle over meadow x light (" << half.r << ", " << half.g << ", " << half.b << ")"
                  << std::endl;
        // GPU-lit, the third layer's white vertices are lit per vertex by the render core.
        EXPECT_TRUE(Tests::Shot_Near(read, half, 3, std::string(mode) + " three-way cell (12, 20)"));
        EXPECT_GT(terrain->threeWayBlendCount(true), 0);
        scene->Remove_Render_Object(terrain);
        terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
        terrain->Release_Ref();
        terrain = nullptr;
    }
    Y3DShaderManager::shutdown();
}

TEST_F(TerrainDrawGpuTest, AScorchDrawnWithTessellationWritesTheMaskLine)
{
    Tests::ScorchArtFiles files(scorchArt);
    ASSERT_GT(files.bytes.size(), 18u) << "the sample scorch texture is read";
    Tests::TempFolder folder;
    const std::string log = folder.path() + "/terrain-tess.txt";
    global.diagnosticLogFile = log;
    EffectSettings effects = RenderDevice::Get_Effect_Settings();
    const EffectSettings saved = effects;
    effects.flags |= EFFECT_TERRAIN_TESS;
    RenderDevice::Set_Effect_Settings(effects);
    makeTerrain(true);
    terrain->addScorch(Vector3(60.0f, 80.0f, 12.5f), 20.0f, 0);
    const std::vector<uint8_t> shot = draw("terrain-draw-scorch");
    RenderDevice::Set_Effect_Settings(saved);
    ASSERT_NE(terrain->peekTessellationMask(), nullptr);
    closeDiagnosticLogFile();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::cout << text.str();
    EXPECT_NE(text.str().find("TERRAINTESS maske 40 x 40 wasserpunkte 0 strassen 0\n"), std::string::npos);
    const std::vector<uint8_t>& mask = terrain->peekTessellationMask()->workingMask();
    // World (60, 80) is array cell (10, 12): under the scorch.
    EXPECT_EQ(mask[12 * 40 + 10], 0);
    // The crater's centre: the red of the scorch picture under the scorch light (half the sun's
    // diffuse plus the ambient).
    Vector3 ndc;
    camera->Project(ndc, Vector3(60.0f, 80.0f, 12.5f));
    const int sx = static_cast<int>((ndc.X + 1.0f) * 0.5f * SHOT_WIDTH);
    const int sy = static_cast<int>((1.0f - ndc.Y) * 0.5f * SHOT_HEIGHT);
    EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, sx, sy),
                                 {static_cast<int>((0.5f * DIFFUSE + AMBIENT) * 255.0f), 0, 0}, 3, "scorch centre"));
    // The ground beside the scorch keeps its static light.
    const auto [px, py] = pixelOf(20, 20);
    const int light = staticLight(20);
    EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, px, py), {light, light, light}, 3,
                                 "beside the scorch"));
}

} // namespace
