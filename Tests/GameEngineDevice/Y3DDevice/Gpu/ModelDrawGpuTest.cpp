// The model draw on Mesa's CPU renderer under the validation layers: the gun tank of
// ModelDrawFixtures.h with its bright muzzle cube on MUZZLE01, drawn by a live Y3DModelDraw through
// the view's camera: pristine, damaged (the differently coloured GunB) and with the AI fake's turret
// at 90 degrees. In each capture the cube's centre lies at the pixel projected from the draw's
// getCurrentBonePositions (within 1 pixel, colour within 6); one frame after a shot the cube has
// moved back by the recoil of 2.0 units as projected. The harness saves each read-back as PNG; the
// computed and measured pixels are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/TerrainFakes.h"

using namespace Tests;

namespace model_draw_gpu {

constexpr int VIEW_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int VIEW_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;

struct Measured {
    PixelPoint middle{0, 0};
    long count = 0;
};

// The mean of the pixels within 6 of the colour in each channel.
Measured measureColour(const std::vector<uint8_t>& shot, uint32_t colour)
{
    const int r = static_cast<int>((colour >> 16) & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>(colour & 0xFF);
    Measured result;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int y = 0; y < VIEW_HEIGHT; ++y)
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const ShotColour pixel = Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, x, y);
            if (std::abs(pixel.r - r) > 6 || std::abs(pixel.g - g) > 6 || std::abs(pixel.b - b) > 6)
                continue;
            sumX += x;
            sumY += y;
            ++result.count;
        }
    if (result.count > 0)
        result.middle = {static_cast<int32_t>(std::lround(sumX / static_cast<double>(result.count))),
                         static_cast<int32_t>(std::lround(sumY / static_cast<double>(result.count)))};
    return result;
}

class ModelDrawGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        std::string types = gunTankType("GpuGun");
        types.insert(types.find("  Draw ="), "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n");
        client.h.load(types);
        TheThingClient = &client.client;
        // Made before the device starts: the manager installs the mesh renderer.
        assets = new Y3DAssetManager;
        ASSERT_EQ(harness.Start(), "");
        ASSERT_NE(YY3D::Peek_Mesh_Renderer(), nullptr) << "meshes are drawn";
        {
            // The model's file, read once; the shaders keep coming from the program's folder.
            MemoryFileFactoryClass files;
            files.Add("gun.y3d", gunModelFile());
            ASSERT_TRUE(assets->Load_3D_Assets("gun.y3d"));
        }
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraYaw = 0.0f;
        scope.data->cameraHeight = 310.0f;
        terrain = new PlaneTerrainObject(0.0f);
        // The camera is placed over flat ground at height 0, not over the logic harness's terrain.
        TerrainLogic* const logicTerrain = TheTerrainLogic;
        TheTerrainLogic = nullptr;
        view = std::make_unique<Y3DView>();
        view->setTerrainObject(terrain);
        view->init();
        view->setWidth(VIEW_WIDTH);
        view->setHeight(VIEW_HEIGHT);
        view->updatePivotHeight();
        view->setZoom(0.2f);
        view->setAngle(0.3f);
        view->lookAt({112.0f, 60.0f, 0.0f});
        view->camera()->Validate_Transform();
        TheTerrainLogic = logicTerrain;
        scene = new SimpleSceneClass;
        TheDrawModuleScene = scene;
    }
    void TearDown() override
    {
        client.h.logic.setLoadingGame(false);
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        if (scene != nullptr)
            scene->Release_Ref();
        delete assets;
        view.reset();
        if (terrain != nullptr)
            terrain->Release_Ref();
        TheThingClient = &client.h.client;
    }

    std::vector<uint8_t> drawScene()
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        return harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, *view->camera()); });
    }
    // The flash cube is shown for the capture (the draw shows it only while a barrel recoils).
    static void showFlash(Y3DModelDraw& draw)
    {
        RenderObjClass* flash = draw.renderObject()->Find_Sub_Object("FLASH01");
        ASSERT_NE(flash, nullptr);
        flash->Set_Hidden(false);
        flash->Release_Ref();
    }
    // The muzzle's pixel from the draw's current bone positions (model space) placed by the object's
    // transform; the capture's measured cube centre is compared with it.
    PixelPoint capture(const char* label, Y3DModelDraw& draw, const Matrix3D& placed, uint32_t hullColour)
    {
        Coord3D local;
        EXPECT_EQ(draw.getCurrentBonePositions("MUZZLE", 1, &local, nullptr, 1), 1);
        const Vector3 world = placed.Transform_Vector(Vector3(local.x, local.y, local.z));
        const Coord3D at{world.X, world.Y, world.Z};
        PixelPoint computed{0, 0};
        EXPECT_EQ(view->worldToScreen(&at, &computed), 0);
        const std::vector<uint8_t> shot = drawScene();
        EXPECT_EQ(shot.size(), static_cast<size_t>(VIEW_WIDTH) * VIEW_HEIGHT * 4);
        const Measured cube = measureColour(shot, GUN_FLASH_COLOUR);
        const Measured hull = measureColour(shot, hullColour);
        std::cout << label << ": muzzle computed (" << computed.x << ", " << computed.y << "), measured ("
                  << cube.middle.x << ", " << cube.middle.y << ") over " << cube.count << " pixels; hull " << hull.count
                  << " pixels" << std::endl;
        EXPECT_GT(cube.count, 9) << label;
        EXPECT_GT(hull.count, 9) << label << ": the hull in its colour";
        EXPECT_LE(std::abs(cube.middle.x - computed.x), 1) << label;
        EXPECT_LE(std::abs(cube.middle.y - computed.y), 1) << label;
        return computed;
    }

    // The global data first: the client's logic harness then installs its own logic.
    SceneDataScope scope;
    ClientHarness client;
    GpuTest::DeviceLayerHarness harness;
    PlaneTerrainObject* terrain = nullptr;
    std::unique_ptr<Y3DView> view;
    Y3DAssetManager* assets = nullptr;
    SimpleSceneClass* scene = nullptr;
};

TEST_F(ModelDrawGpuTest, TheMuzzleCubeShowsWhereTheBonesProjectPristineDamagedTurnedAndRecoiled)
{
    client.h.logic.setLoadingGame(true); // bone data is resolved while the logic runs
    Object* tank = client.h.create("GpuGun");
    Drawable* drawable = tank->getDrawable();
    ASSERT_NE(drawable, nullptr);
    drawable->bindToObject(tank);
    auto* draw = dynamic_cast<Y3DModelDraw*>(drawable->drawModulesWithoutPush()[0]);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->renderObject(), nullptr);
    Matrix3D placed;
    placed.Set_Translation({100.0f, 50.0f, 0.0f});

    draw->doDrawModule(&placed);
    showFlash(*draw);
    capture("pristine", *draw, placed, GUN_HULL_COLOUR);

    ModelConditionFlags damaged;
    damaged.set(ModelConditionFlags::bitOf("DAMAGED"));
    draw->replaceModelConditionState(damaged);
    draw->doDrawModule(&placed);
    showFlash(*draw);
    capture("damaged", *draw, placed, GUN_DAMAGED_HULL_COLOUR);

    auto* ai = dynamic_cast<TestAIUpdate*>(tank->getAI());
    ASSERT_NE(ai, nullptr);
    ai->hasTurret = true;
    ai->turretAngle = 1.5707964f;
    draw->doDrawModule(&placed);
    showFlash(*draw);
    const PixelPoint turned = capture("turret at 90 degrees", *draw, placed, GUN_DAMAGED_HULL_COLOUR);

    // One frame after a shot the barrel has recoiled 2.0 along its own X axis (the turret's Y now).
    WeaponFireFXInfo shot;
    draw->handleWeaponFireFX(shot);
    draw->doDrawModule(&placed);
    EXPECT_FLOAT_EQ(draw->recoil()[0][0].shift, 2.0f);
    const PixelPoint recoiled = capture("one frame after a shot", *draw, placed, GUN_DAMAGED_HULL_COLOUR);
    Coord3D back{100.0f + 0.0f, 50.0f + 3.0f - 2.0f, 2.0f}; // muzzle at (0, 3, 2), moved back by 2
    PixelPoint expected{0, 0};
    ASSERT_EQ(view->worldToScreen(&back, &expected), 0);
    std::cout << "recoil: the muzzle's pixel moved from (" << turned.x << ", " << turned.y << ") to (" << recoiled.x
              << ", " << recoiled.y << "); 2.0 units back projects to (" << expected.x << ", " << expected.y << ")"
              << std::endl;
    EXPECT_LE(std::abs(recoiled.x - expected.x), 1);
    EXPECT_LE(std::abs(recoiled.y - expected.y), 1);
}

} // namespace model_draw_gpu
