// The terrain render object's ground questions: the ray cast against a brute-force triangle loop,
// the display cliff bits, static light, the camera's ground box, the level-of-detail step, the
// height range of an attached map and the device reset.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TerrainRayBruteForce.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each test gets its own terrain on a recording backend, with the global data pointing at the
// fixture's own copy so that tests can change settings freely.
class TerrainQueryTest : public ::testing::Test {
protected:
    // The global data and the backend are put in place before the terrain is created, since its
    // constructor runs against both.
    TerrainQueryTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        terrain = new HeightMapRenderObjClass();
    }
    // The terrain goes first, while its backend, global data and map still exist. The members are
    // destroyed after this body, so the map outlives the terrain that points to it.
    ~TerrainQueryTest() override
    {
        terrain->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    // A map of `side` x `side` cells, border 2, every height `height`.
    void attach(int32_t side, uint8_t height)
    {
        map = std::make_unique<WorldHeightMap>(side, side, 2);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                map->setRawHeight(x, y, height);
        // The terrain keeps the raw pointer and the fixture keeps ownership.
        terrain->attachHeightMap(side, side, map.get(), nullptr, true);
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
};

TEST_F(TerrainQueryTest, CastRayFindsTheSameFirstTriangleAsTheBruteForceLoop)
{
    // The fixed seed makes a failing ray number repeatable with the same build. The order in which
    // the arguments below draw their numbers is up to the compiler, but both casts receive the
    // same ray.
    std::mt19937 random(189);
    // The random heights are written after this flat attach without telling the terrain, so the
    // cast has to read the map and not a height range remembered from here.
    attach(64, 0);
    std::uniform_int_distribution<int> height(0, 255);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            map->setRawHeight(x, y, static_cast<uint8_t>(height(random)));
    // The map spans about -20 to 610 units, so some rays start or end beside it and misses are
    // tested as well.
    std::uniform_real_distribution<float> across(-100.0f, 700.0f);
    // The highest ground is 255 x 0.625 = 159.375, so no ray starts below it; bad starts have
    // their own test.
    std::uniform_real_distribution<float> up(160.0f, 400.0f);
    std::uniform_real_distribution<float> down(-50.0f, 60.0f);
    int hits = 0;
    for (int n = 0; n < 1000; ++n) {
        const LineSegmentClass ray(Vector3(across(random), across(random), up(random)),
                                   Vector3(across(random), across(random), down(random)));
        CollisionResult cast;
        RayCollisionQuery query(ray, &cast);
        CollisionResult slow;
        const bool expected = Tests::bruteForceTerrainRay(*map, ray, slow);
        ASSERT_EQ(terrain->Cast_Ray(query), expected) << n;
        if (!expected)
            continue;
        ++hits;
        EXPECT_NEAR(cast.Fraction, slow.Fraction, 1e-5f) << n;
        // The fraction may differ by rounding, but the normal must be identical. A neighbouring
        // triangle hit at nearly the same distance would show up here.
        EXPECT_EQ(cast.Normal.X, slow.Normal.X) << n;
        EXPECT_EQ(cast.SurfaceType, 13);
        EXPECT_EQ(query.CollidedRenderObj, terrain);
    }
    // Guards against a loop in which both casts mostly miss and agree without testing anything.
    EXPECT_GT(hits, 500);
}

// Height byte 80 gives 80 x 0.625 = 50 units. A start below that must report StartBad and no hit,
// whichever way the ray goes.
TEST_F(TerrainQueryTest, CastRayAnswersNoHitOutsideTheBoxAndFromUnderTheGround)
{
    attach(16, 80); // ground at 50
    const struct {
        Vector3 from, to;
        bool hit;
        bool startBad;
    } cases[] = {
        {{50.0f, 50.0f, 100.0f}, {50.0f, 50.0f, 0.0f}, true, false},
        // Entirely beyond the start box (64 cells past the border).
        {{2000.0f, 2000.0f, 100.0f}, {2100.0f, 2000.0f, 0.0f}, false, false},
        // From under the ground upward.
        {{50.0f, 50.0f, 40.0f}, {50.0f, 50.0f, 300.0f}, false, true},
        // From under the ground downward, which would otherwise "hit" nothing either.
        {{50.0f, 50.0f, 49.0f}, {70.0f, 50.0f, -5.0f}, false, true},
    };
    for (const auto& c : cases) {
        CollisionResult result;
        RayCollisionQuery query(LineSegmentClass(c.from, c.to), &result);
        EXPECT_EQ(terrain->Cast_Ray(query), c.hit) << c.from.X << " " << c.from.Z;
        // StartBad is what separates the two kinds of miss: false for the ray beside the map, true
        // for those that begin in the ground.
        EXPECT_EQ(result.StartBad, c.startBad);
    }
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass({50.0f, 50.0f, 100.0f}, {50.0f, 50.0f, 0.0f}), &result);
    ASSERT_TRUE(terrain->Cast_Ray(query));
    EXPECT_NEAR(result.ContactPoint.Z, 50.0f, 1e-4f);
}

TEST_F(TerrainQueryTest, ARiseOfMoreThanSixteenBytesOverTenUnitsIsACliff)
{
    attach(8, 20);
    // 17 bytes are 10.625 units over a cell of 10, just past the limit.
    map->setRawHeight(4, 3, 20 + 17); // east neighbour of (3, 3)
    // 16 bytes are exactly 10 units. The comparison is strict, so a rise equal to the cell width
    // is no cliff.
    map->setRawHeight(3, 6, 20 + 16); // north neighbour of (3, 5)
    // The heights changed after the attach, so the bits are worked out again before they are read.
    terrain->updateCliffCells(false, 0, 0, 0, 0);
    EXPECT_TRUE(terrain->isCliffCell(3, 3));
    EXPECT_FALSE(terrain->isCliffCell(3, 5));
    EXPECT_FALSE(terrain->isCliffCell(1, 1));
    // The last column compares with heights outside the array, which count as 0.
    EXPECT_TRUE(terrain->isCliffCell(7, 1));
    EXPECT_FALSE(terrain->isCliffCell(-1, 0));
}

// The inner radius acts as a switch: at 0.05 the light is ignored, and at 0.1 it counts in full.
TEST_F(TerrainQueryTest, APointLightBelowAFarStartOfATenthAddsNothing)
{
    global.currentTerrainLighting[0].ambient = {0.2f, 0.2f, 0.2f};
    global.numberGlobalLights = 0;
    SimpleSceneClass* scene = new SimpleSceneClass();
    LightClass* light = new LightClass(LightClass::POINT);
    light->Set_Position(Vector3(0.0f, 0.0f, 20.0f));
    light->Set_Diffuse(Vector3(1.0f, 0.0f, 0.0f));
    light->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
    scene->Add_Render_Object(light);
    // Both lit calls below share this iterator and nothing rewinds it in between, so shadeVertex
    // has to start from the first light itself.
    SceneIterator* lights = scene->Create_Iterator();
    const Vector3 up(0.0f, 0.0f, 1.0f);
    const uint32_t plain = BaseHeightMapRenderObjClass::shadeVertex(Vector3(0, 0, 0), nullptr, up, nullptr, 255);
    // With no global lights only the ambient term is left: 0.2 x 255 = 51, or 33 in hex, with the
    // alpha passed in as 255.
    EXPECT_EQ(plain, 0xFF333333u);
    light->Set_Far_Attenuation_Range(0.05f, 100.0f);
    // By distance alone this light would add about 0.8 of its red, so the unchanged colour comes
    // from the radius rule.
    EXPECT_EQ(BaseHeightMapRenderObjClass::shadeVertex(Vector3(0, 0, 0), nullptr, up, lights, 255), plain);
    light->Set_Far_Attenuation_Range(0.1f, 100.0f);
    // Straight under the light at distance 20 of 100: strength 0.8009, facing it fully.
    EXPECT_EQ(BaseHeightMapRenderObjClass::shadeVertex(Vector3(0, 0, 0), nullptr, up, lights, 255), 0xFFFF3333u);
    // The iterator walks the scene's list, so it is destroyed before the light leaves the scene
    // and the scene is released.
    scene->Destroy_Iterator(lights);
    scene->Remove_Render_Object(light);
    light->Release_Ref();
    scene->Release_Ref();
}

// The expected rectangle, 150 to 250 by 125 to 175, lies well inside the map, so the map's edges
// do not shorten it.
TEST_F(TerrainQueryTest, ATopDownCameraOverFlatGroundSeesItsViewRectangle)
{
    attach(64, 0);
    CameraClass* camera = new CameraClass();
    Matrix3D transform;
    transform.Set_Translation(Vector3(200.0f, 150.0f, 100.0f));
    camera->Set_Transform(transform);
    camera->Set_View_Plane(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.25f));
    camera->Set_Clip_Planes(1.0f, 1000.0f);
    AxisBoxClass box;
    ASSERT_TRUE(terrain->cameraTerrainBox(*camera, &box));
    // At 100 units the view plane's half sizes 0.5 and 0.25 cover 50 and 25 units.
    EXPECT_NEAR(box.Center.X, 200.0f, 1e-3f);
    EXPECT_NEAR(box.Center.Y, 150.0f, 1e-3f);
    EXPECT_NEAR(box.Extent.X, 50.0f, 1e-3f);
    EXPECT_NEAR(box.Extent.Y, 25.0f, 1e-3f);
    // The underside of the box rests on the flat ground at height 0.
    EXPECT_NEAR(box.Center.Z - box.Extent.Z, 0.0f, 1e-3f);
    camera->Release_Ref();
}

// The loop runs without a map, so there only the number changes.
TEST_F(TerrainQueryTest, TheLevelOfDetailStepStaysWithinOneToSeven)
{
    const struct {
        int32_t from, delta, to;
    } cases[] = {{7, 1, 7}, {8, 1, 7}, {8, 0, 7}, {1, -1, 1}, {4, 0, 4}, {4, 1, 5}, {4, -1, 3}};
    for (const auto& c : cases) {
        global.terrainLOD = c.from;
        terrain->adjustTerrainLOD(c.delta);
        EXPECT_EQ(global.terrainLOD, c.to) << c.from << " " << c.delta;
    }
    // With a map the step re-binds it and rebuilds everything.
    attach(8, 10);
    // Attaching may leave a full update pending. It is cleared so that only the step can set it
    // again.
    terrain->clearFullUpdatePending();
    terrain->adjustTerrainLOD(0);
    EXPECT_TRUE(terrain->isFullUpdatePending());
    // Binding the map again must leave the global pointer on this terrain.
    EXPECT_EQ(TheTerrainRenderObject, terrain);
}

TEST_F(TerrainQueryTest, AttachTakesTheHeightRangeFromTheBytesAndTheBoxFollows)
{
    map = std::make_unique<WorldHeightMap>(10, 8, 1);
    map->setRawHeight(2, 2, 40);
    map->setRawHeight(5, 5, 200);
    // Raises the untouched zeros to 16 and spares the 40 and the 200, so the lowest byte is 16 and
    // not the map's initial 0.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            if (map->getHeight(x, y) == 0)
                map->setRawHeight(x, y, 16);
    terrain->attachHeightMap(10, 8, map.get(), nullptr, true);
    // The factor 0.625 is exact in binary, so 10 and 125 can be compared without a tolerance.
    EXPECT_EQ(terrain->getMinHeight(), 16 * 0.625f);
    EXPECT_EQ(terrain->getMaxHeight(), 200 * 0.625f);
    EXPECT_EQ(terrain->getShaderWord(), 0x0029441Bu);
    AxisBoxClass box;
    terrain->Get_Local_Box(box);
    // Half of 10 cells x 10 units, and below it half of 8 x 10. The border is not taken off.
    EXPECT_EQ(box.Center.X, 50.0f);
    EXPECT_EQ(box.Center.Y, 40.0f);
    EXPECT_EQ(box.Center.Z, (10.0f + 125.0f) / 2.0f);
    EXPECT_EQ(box.Extent.Z, (125.0f - 10.0f) / 2.0f);
}

// Calls the two reset hooks by hand, in the order of a lost device: release, then make again.
TEST_F(TerrainQueryTest, ADeviceResetKeepsTheMapAndMakesEveryResourceAgain)
{
    attach(16, 80);
    DeviceVertexBufferClass* before = terrain->peekScorchVertexBuffer();
    ASSERT_NE(before, nullptr);
    // Taken before the release, so the difference at the end counts just what was made again.
    const std::size_t creations = backend.bufferCreations.size();
    const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
    ASSERT_NE(hooks.resetListenerRelease, nullptr);
    hooks.resetListenerRelease();
    EXPECT_EQ(terrain->peekScorchVertexBuffer(), nullptr);
    EXPECT_EQ(terrain->peekScorchTexture(), nullptr);
    EXPECT_EQ(terrain->getMap(), map.get());
    // Between the two hooks there are no device resources, yet ground queries still work because
    // they read the map.
    EXPECT_EQ(terrain->heightAndNormalAt(50.0f, 50.0f, nullptr), 50.0f);
    hooks.resetListenerReacquire();
    EXPECT_NE(terrain->peekScorchVertexBuffer(), nullptr);
    EXPECT_NE(terrain->peekScorchTexture(), nullptr);
    EXPECT_NE(terrain->peekCloudTexture(), nullptr);
    // The scorch vertices and indices, the one block of 16 x 16 cells with the blocks' indices, the
    // tree buffer's four vertex and four index buffers and the bib buffer's two.
    EXPECT_EQ(backend.bufferCreations.size(), creations + 4 + 8 + 2);
    // The new vertex buffers hold no terrain yet, so the whole window has to be written again.
    EXPECT_TRUE(terrain->isFullUpdatePending());
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass({50.0f, 50.0f, 100.0f}, {50.0f, 50.0f, 0.0f}), &result);
    EXPECT_TRUE(terrain->Cast_Ray(query));
}

} // namespace
