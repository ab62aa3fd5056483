// A scorch mark drawn by the terrain render object on Mesa's CPU renderer under the validation
// layers: one scorch of radius 20 on flat ground, picture 0 of the sample scorch texture (a red disc
// on transparent texels) under ambient light 1, seen by a top-down camera. The pixel at its projected
// centre reads red; pixels beyond 25 units show the ground itself (white under that light). The
// read-back is saved as PNG.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/Gpu/ScorchArtFiles.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

constexpr int WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
// The camera 200 units above the scorch sees 160 x 120 units: 2 pixels a unit.
constexpr float CAMERA_HEIGHT = 200.0f;
constexpr float PIXELS_PER_UNIT = 2.0f;

TEST(TerrainVisualGpuTest, AScorchShowsRedAtItsCentreAndNothingBeyondItsRadius)
{
    // Read from the source tree (the test runs there) before moving to the program's folder.
    std::ifstream in("SampleData/Art/Textures/EXScorch01.tga", std::ios::binary);
    std::string texture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GpuTest::Use_Shaders_Beside_Program();
    // Made before the device starts: the manager installs the texture loader.
    std::unique_ptr<Y3DAssetManager> assets = std::make_unique<Y3DAssetManager>();
    GpuTest::DeviceLayerHarness harness;
    ASSERT_EQ(harness.Start(), "");
    Tests::ScorchArtFiles files(std::move(texture));
    ASSERT_GT(files.bytes.size(), 18u) << "the sample scorch texture is read";
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    global.currentTerrainLighting[0].ambient = {1.0f, 1.0f, 1.0f};
    global.currentTerrainLighting[0].diffuse = {0.0f, 0.0f, 0.0f};
    {
        WorldHeightMap map(40, 40, 4); // flat ground at 0
        auto* terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(40, 40, &map, nullptr, true);
        // On a grid point, so the scorch's cells cover exactly its radius.
        const Vector3 centre(100.0f, 100.0f, 0.0f);
        terrain->addScorch(centre, 20.0f, 0);
        auto* scene = new SimpleSceneClass();
        scene->Add_Render_Object(terrain);

        auto* camera = new CameraClass();
        Matrix3D placement;
        placement.Set_Translation(Vector3(centre.X, centre.Y, CAMERA_HEIGHT));
        camera->Set_Transform(placement);
        camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
        camera->Set_Clip_Planes(1.0f, 1000.0f);

        const float clear[3] = {0.0f, 0.0f, 0.25f};
        const std::vector<uint8_t> shot = harness.Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
        ASSERT_EQ(shot.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
        EXPECT_EQ(terrain->getScorchVertexCount(), 25);
        const std::filesystem::path saved = Tests::Save_Test_Shot(shot, WIDTH, HEIGHT);
        std::cout << "scorch capture: " << saved.string() << std::endl;

        const int cx = WIDTH / 2;
        const int cy = HEIGHT / 2;
        const Tests::ShotColour ground{255, 255, 255};
        EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, WIDTH, HEIGHT, cx, cy), {255, 0, 0}, 3,
                                     "centre (" + std::to_string(cx) + ", " + std::to_string(cy) + ")"));
        // 15 units out is still inside the disc (6 of its 8 texels).
        const int inside = static_cast<int>(15.0f * PIXELS_PER_UNIT);
        EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, WIDTH, HEIGHT, cx - inside, cy), {255, 0, 0}, 3,
                                     "15 units (" + std::to_string(cx - inside) + ", " + std::to_string(cy) + ")"));
        const int beyond = static_cast<int>(25.0f * PIXELS_PER_UNIT) + 1;
        const std::pair<int, int> edges[] = {
            {cx + beyond, cy}, {cx - beyond, cy}, {cx, cy + beyond}, {cx, cy - beyond}, {cx + beyond, cy + beyond}};
        for (const auto& [x, y] : edges)
            EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shot, WIDTH, HEIGHT, x, y), ground, 3,
                                         "beyond 25 units (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
        camera->Release_Ref();
        scene->Remove_Render_Object(terrain);
        terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
        terrain->Release_Ref();
        scene->Release_Ref();
    }
    TheWritableGlobalData = previousGlobal;
}

} // namespace
