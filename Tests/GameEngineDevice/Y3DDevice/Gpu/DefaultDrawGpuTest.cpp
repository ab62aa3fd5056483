// The draw modules' model on Mesa's CPU renderer under the validation layers: a crate made and posed
// through the helpers the default and debris draws use (createDrawModuleRenderObject,
// poseDrawModuleRenderObject) and drawn through the view's camera shows at the pixel the view's
// worldToScreen gives for its position (within 6 pixels), and at scale 2 its projected width doubles
// (within 2). The harness saves each read-back as PNG; the probes are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tools/ModelWriter/ModelWriter.h"

using namespace Tests;

namespace {

constexpr int CRATE_VIEW_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int CRATE_VIEW_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
// Half the crate's side in world units; it is flat so that its middle projects where its position does.
constexpr float CRATE_HALF = 3.0f;

struct Measured {
    PixelPoint middle{0, 0};
    int width = 0;
    long count = 0;
};

// The lit pixels' mean and the number of columns holding any.
Measured measureCrate(const std::vector<uint8_t>& shot)
{
    Measured result;
    long sumX = 0;
    long sumY = 0;
    int left = CRATE_VIEW_WIDTH;
    int right = -1;
    for (int y = 0; y < CRATE_VIEW_HEIGHT; ++y)
        for (int x = 0; x < CRATE_VIEW_WIDTH; ++x) {
            const ShotColour pixel = Shot_Pixel(shot, CRATE_VIEW_WIDTH, CRATE_VIEW_HEIGHT, x, y);
            if (pixel.r + pixel.g + pixel.b < 30)
                continue;
            sumX += x;
            sumY += y;
            ++result.count;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    if (result.count > 0) {
        result.middle = {static_cast<int32_t>(std::lround(static_cast<double>(sumX) / result.count)),
                         static_cast<int32_t>(std::lround(static_cast<double>(sumY) / result.count))};
        result.width = right - left + 1;
    }
    return result;
}

class DefaultDrawGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        // Made before the device starts: the manager installs the mesh renderer.
        assets = new Y3DAssetManager;
        ASSERT_EQ(harness.Start(), "");
        ASSERT_NE(YY3D::Peek_Mesh_Renderer(), nullptr) << "meshes are drawn";
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraYaw = 0.0f;
        scope.data->cameraHeight = 310.0f;
        terrain = new PlaneTerrainObject(0.0f);
        view = std::make_unique<Y3DView>();
        view->setTerrainObject(terrain);
        view->init();
        view->setWidth(CRATE_VIEW_WIDTH);
        view->setHeight(CRATE_VIEW_HEIGHT);
        view->updatePivotHeight();
        view->setZoom(0.2f);
        view->setAngle(0.3f);
        view->lookAt({112.0f, 60.0f, 0.0f});
        {
            // The crate's file, read once; the shaders keep coming from the program's folder.
            MemoryFileFactoryClass files;
            MeshDef crate;
            crate.Header.Name = "crate";
            crate.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(CRATE_HALF, CRATE_HALF, 0.05f));
            // One untextured pass whose material glows red, so the crate shows red with or without lights.
            VertexMaterialDef material;
            material.Name = "CrateMaterial";
            material.Ambient[0] = material.Ambient[1] = material.Ambient[2] = 0;
            material.Diffuse[0] = material.Diffuse[1] = material.Diffuse[2] = 0;
            material.Emissive[0] = 255;
            crate.Chunks = {Material_Info_Chunk(1, 1, 1, 0), Container_Chunk(0x2A, {Vertex_Material_Chunk(material)}),
                            Shaders_Chunk({ShaderRecordDef{}}),
                            Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0})})};
            ModelFileBuilder builder;
            builder.Mesh(crate);
            files.Add("crate.y3d", builder.Bytes());
            ASSERT_TRUE(assets->Load_3D_Assets("crate.y3d"));
        }
        scene = new SimpleSceneClass;
        TheDrawModuleScene = scene;
    }
    void TearDown() override
    {
        TheDrawModuleScene = nullptr;
        if (scene != nullptr)
            scene->Release_Ref();
        delete assets;
        view.reset();
        if (terrain != nullptr)
            terrain->Release_Ref();
    }

    std::vector<uint8_t> drawScene()
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        return harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, *view->camera()); });
    }

    SceneDataScope scope;
    GpuTest::DeviceLayerHarness harness;
    PlaneTerrainObject* terrain = nullptr;
    std::unique_ptr<Y3DView> view;
    Y3DAssetManager* assets = nullptr;
    SimpleSceneClass* scene = nullptr;
};

TEST_F(DefaultDrawGpuTest, TheCrateShowsAtItsProjectedPixelAndScaleTwoDoublesItsWidth)
{
    const Coord3D position{100.0f, 50.0f, 0.0f};
    DrawableRenderInfo info;
    RenderObjClass* crate = createDrawModuleRenderObject("crate", 1.0f, 0, &info);
    ASSERT_NE(crate, nullptr);
    Matrix3D placed;
    placed.Set_Translation({position.x, position.y, position.z});
    poseDrawModuleRenderObject(*crate, placed, 1.0f);

    // The view makes its camera's transform lazily; the scene culls with the camera as it stands.
    view->camera()->Validate_Transform();
    PixelPoint computed;
    ASSERT_EQ(view->worldToScreen(&position, &computed), 0);
    const std::vector<uint8_t> shot = drawScene();
    ASSERT_EQ(shot.size(), static_cast<size_t>(CRATE_VIEW_WIDTH) * CRATE_VIEW_HEIGHT * 4);
    const Measured one = measureCrate(shot);
    ASSERT_GT(one.count, 16) << "the crate is drawn";
    std::cout << "crate pixel: computed (" << computed.x << ", " << computed.y << "), measured (" << one.middle.x
              << ", " << one.middle.y << ") over " << one.count << " pixels, " << one.width << " columns wide"
              << std::endl;
    EXPECT_LE(std::abs(one.middle.x - computed.x), 6);
    EXPECT_LE(std::abs(one.middle.y - computed.y), 6);

    poseDrawModuleRenderObject(*crate, placed, 2.0f);
    const std::vector<uint8_t> doubled = drawScene();
    const Measured two = measureCrate(doubled);
    std::cout << "at scale 2: " << two.width << " columns wide (scale 1: " << one.width << ")" << std::endl;
    EXPECT_LE(std::abs(two.width - 2 * one.width), 2);
    releaseDrawModuleRenderObject(crate);
}

} // namespace
