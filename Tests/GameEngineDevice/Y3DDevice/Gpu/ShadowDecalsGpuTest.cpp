// Shadow decals and projected shadows on Mesa's CPU renderer under the validation layers, 320 x 240:
// the game scene draws the heights of the sample map RidgeLake (its first 40 x 40 samples) lit from
// above, and its shadow pass lays the decals on them.
// - The sample circle decal (a blue disc on white, multiplied into the ground) over the ridge: probes along
//   the ridge inside the disc, projected at their computed ground heights, read darker than the
//   undecorated ground; probes outside the disc read it unchanged.
// - A black tower (a box 16 x 16 x 30) on flat ground under a sun from the west-south-west: its
//   projected shadow darkens ground probes inside the shadow polygon to 0.6 of the ground (the hull of its base and its
//   top moved along the sun onto the ground) and leaves probes outside it as they were.
// - The same tower beside a grey slab model (a logic object's model draw, found through the
//   partition): the shadow darkens the slab's top, which lies wholly inside it, to 0.6 of its grey.
// Probes are printed beside their computed values; pictures go to gpu-pictures/shadow-decals-*.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BaseLib/LineSeg.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/SampleMaps.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace shadow_decals_gpu {

constexpr int WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
// The sample circle decal's disc colour and its radius as a fraction of the decal's size (26 of 64
// texels).
constexpr int DISC[3] = {64, 96, 192};
constexpr float DISC_RADIUS = 26.0f / 64.0f;
// The tower's flat ground and the tower, a box 16 x 16 x 30 standing on it.
constexpr uint8_t GROUND_BYTE = 20;
constexpr float GROUND = GROUND_BYTE * 0.625f;
constexpr float HALF = 8.0f;
constexpr float TALL = 30.0f;
// The sun travels along +x +y, down: the tower's shadow falls to its north-east.
const Vector3 SUN(1.0f, 0.5f, -1.0f);

class ProjectedShadowGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        assets = std::make_unique<Y3DAssetManager>();
        harness = std::make_unique<GpuTest::DeviceLayerHarness>();
        ASSERT_EQ(harness->Start(), "");
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        global.currentTerrainLighting[0].ambient = {0.3f, 0.3f, 0.3f};
        global.currentTerrainLighting[0].diffuse = {0.6f, 0.6f, 0.6f};
        global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, -1.0f};
        for (int i = 1; i < 3; ++i)
            global.currentTerrainLighting[i] = TerrainLighting{};
        global.numberGlobalLights = 1;
        global.useShadowDecals = true;
        map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
        map->setDrawSize(SIDE, SIDE);
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        shadows = std::make_unique<Y3DShadowManager>();
        ASSERT_TRUE(shadows->init());
        ASSERT_TRUE(shadows->reAcquireResources());
        scene = new RTS3DScene();
        scene->Add_Render_Object(terrain);
        camera = new CameraClass();
        Matrix3D placement;
        placement.Set_Translation(eye);
        camera->Set_Transform(placement);
        camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
        camera->Set_Clip_Planes(1.0f, 1000.0f);
    }
    void TearDown() override
    {
        for (Shadow* decal : decals)
            decal->release();
        for (RenderObjClass* model : models) {
            scene->Remove_Render_Object(model);
            model->Release_Ref();
        }
        if (scene != nullptr) {
            scene->Remove_Render_Object(terrain);
            scene->Release_Ref();
        }
        shadows.reset();
        if (terrain != nullptr) {
            terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
            terrain->Release_Ref();
        }
        if (camera != nullptr)
            camera->Release_Ref();
        TheWritableGlobalData = previousGlobal;
        harness.reset();
        assets.reset();
    }
    std::vector<uint8_t> draw(const std::string& name)
    {
        const float clear[3] = {0.0f, 0.0f, 0.25f};
        std::vector<uint8_t> shot = harness->Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
        EXPECT_EQ(shot.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
        std::cout << "saved " << Tests::Save_Shot("shadow-decals-" + name, shot, WIDTH, HEIGHT).string() << std::endl;
        return shot;
    }
    // Flat ground and a black tower standing on it at the given point, in the scene: what the light
    // sees of the tower is black in the projection picture. The shadow manager is made anew for the
    // sun of these pictures.
    RenderObjClass* placeTower(const Vector3& at)
    {
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, GROUND_BYTE);
        global.currentTerrainLighting[0].lightPos = {SUN.X, SUN.Y, SUN.Z};
        shadows = std::make_unique<Y3DShadowManager>();
        if (!shadows->init())
            return nullptr;
        ModelFileBuilder builder;
        builder.Mesh(Glowing_Box_Mesh("BlackTower", "", Vector3(0.0f, 0.0f, TALL / 2.0f),
                                      Vector3(HALF, HALF, TALL / 2.0f), 0xFF000000u));
        Tests::MemoryFileFactoryClass files;
        files.Add("blacktower.y3d", builder.Bytes());
        if (!assets->Load_3D_Assets("blacktower.y3d"))
            return nullptr;
        RenderObjClass* tower = assets->Create_Render_Obj("BlackTower");
        if (tower == nullptr)
            return nullptr;
        Matrix3D placement;
        placement.Set_Translation(at);
        tower->Set_Transform(placement);
        scene->Add_Render_Object(tower);
        models.push_back(tower);
        return tower;
    }
    // The tower's projected shadow, its picture rendered once.
    Y3DProjectedShadowManager& castProjection(RenderObjClass* tower)
    {
        ShadowTypeInfo info;
        info.type = SHADOW_PROJECTION;
        Shadow* shadow = shadows->addShadow(tower, &info, nullptr);
        EXPECT_NE(shadow, nullptr);
        if (shadow != nullptr)
            decals.push_back(shadow);
        Y3DProjectedShadowManager& projected = *shadows->getProjectedShadowManager();
        projected.updateProjections();
        EXPECT_EQ(projected.getProjectionRenders(), 1);
        return projected;
    }
    // Whether the camera sees the ground point (the ridge hides what lies behind it).
    bool seen(const Vector3& point)
    {
        CollisionResult result;
        result.ComputeContactPoint = true;
        RayCollisionQuery query(LineSegmentClass(eye, point + (point - eye) * 0.01f), &result);
        if (!terrain->Cast_Ray(query))
            return true;
        const Vector3 hit = eye + (point + (point - eye) * 0.01f - eye) * result.Fraction;
        return (hit - point).Length() < 1.0f;
    }
    std::pair<int, int> pixelOf(const Vector3& point)
    {
        Vector3 ndc;
        camera->Project(ndc, point);
        return {static_cast<int>((ndc.X + 1.0f) * 0.5f * WIDTH), static_cast<int>((1.0f - ndc.Y) * 0.5f * HEIGHT)};
    }

    Vector3 eye{100.0f, 100.0f, 300.0f};
    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    std::unique_ptr<Y3DAssetManager> assets;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
    std::unique_ptr<Y3DShadowManager> shadows;
    RTS3DScene* scene = nullptr;
    CameraClass* camera = nullptr;
    std::vector<Shadow*> decals;
    std::vector<RenderObjClass*> models;
};

struct Point2 {
    float x, y;
};

float cross(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The signed distance of p inside the convex polygon given counter-clockwise (negative outside).
float insideBy(const std::vector<Point2>& polygon, const Point2& p)
{
    float least = 1e30f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        least = std::min(least, cross(a, b, p) / std::hypot(b.x - a.x, b.y - a.y));
    }
    return least;
}

TEST_F(ProjectedShadowGpuTest, ACircleDecalOverTheRidgeFollowsTheTerrain)
{
    // The map's heights. Reading a map sets the global data's lighting from the map's: the test's
    // own lights stay.
    const std::vector<TerrainLighting> lighting(std::begin(global.currentTerrainLighting),
                                                std::end(global.currentTerrainLighting));
    const std::unique_ptr<WorldHeightMap> ridgeLake = Tests::readMap(SampleMaps::ridgeLake().write());
    ASSERT_NE(ridgeLake, nullptr);
    std::copy(lighting.begin(), lighting.end(), std::begin(global.currentTerrainLighting));
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x)
            map->setRawHeight(x, y, ridgeLake->getHeight(x, y));
    // The ridge: the steepest slope across the row y = 110 in view.
    const float ridgeY = 110.0f;
    float steepest = -1.0f;
    float ridgeX = 100.0f;
    for (float x = 50.0f; x <= 185.0f; x += 5.0f) {
        const float rise = std::fabs(terrain->heightAndNormalAt(x + 5.0f, ridgeY, nullptr) -
                                     terrain->heightAndNormalAt(x - 5.0f, ridgeY, nullptr));
        if (rise > steepest) {
            steepest = rise;
            ridgeX = x;
        }
    }
    std::cout << "ridge slope at x " << ridgeX << ", y " << ridgeY << ": " << steepest << " over 10 units" << std::endl;
    ASSERT_GT(steepest, 3.0f) << "the decal lies over a slope";
    // Seen from above the ridge, so that its slopes face the camera.
    eye = Vector3(ridgeX, ridgeY, 300.0f);
    Matrix3D above;
    above.Set_Translation(eye);
    camera->Set_Transform(above);
    const std::vector<uint8_t> plain = draw("ridge-plain");

    constexpr float SIZE = 100.0f;
    const Vector3 centre(ridgeX, ridgeY, 0.0f);
    ShadowTypeInfo info;
    std::snprintf(info.textureName, sizeof(info.textureName), "SampleCircle");
    info.type = SHADOW_DECAL;
    info.sizeX = info.sizeY = SIZE;
    Shadow* decal = nullptr;
    {
        // The sample art's circle decal, read when the decal is made.
        Tests::MemoryFileFactoryClass files;
        for (const auto& [path, bytes] : ArtWriter::Sample_Art_Textures())
            if (path == "Art/Textures/SampleCircle.tga")
                for (const char* name : {"SampleCircle.tga", "samplecircle.tga"})
                    files.Add(name, bytes);
        decal = shadows->getProjectedShadowManager()->addFreeDecal(&info);
    }
    ASSERT_NE(decal, nullptr);
    decal->position = centre;
    decals.push_back(decal);
    const std::vector<uint8_t> shaded = draw("ridge");

    int inside = 0;
    int outside = 0;
    for (float dx = -60.0f; dx <= 60.0f; dx += 3.0f) {
        const float distance = std::fabs(dx) / SIZE;
        if (std::fabs(distance - DISC_RADIUS) < 0.06f)
            continue; // the disc's rim
        const Vector3 ground(centre.X + dx, centre.Y, terrain->heightAndNormalAt(centre.X + dx, centre.Y, nullptr));
        // The ridge's steep walls, seen nearly edge on, and points off the picture are not used.
        const float wall = std::fabs(terrain->heightAndNormalAt(ground.X + 2.0f, centre.Y, nullptr) -
                                     terrain->heightAndNormalAt(ground.X - 2.0f, centre.Y, nullptr));
        const auto [px, py] = pixelOf(ground);
        if (wall > 20.0f || px < 2 || py < 2 || px >= WIDTH - 2 || py >= HEIGHT - 2 || !seen(ground))
            continue;
        const Tests::ShotColour lit = Tests::Shot_Pixel(plain, WIDTH, HEIGHT, px, py);
        const Tests::ShotColour read = Tests::Shot_Pixel(shaded, WIDTH, HEIGHT, px, py);
        const bool inDisc = distance < DISC_RADIUS;
        const Tests::ShotColour computed =
            inDisc ? Tests::ShotColour{lit.r * DISC[0] / 255, lit.g * DISC[1] / 255, lit.b * DISC[2] / 255} : lit;
        std::cout << "ridge probe x " << ground.X << " height " << ground.Z << " pixel (" << px << ", " << py
                  << ") read (" << read.r << ", " << read.g << ", " << read.b << ") computed (" << computed.r << ", "
                  << computed.g << ", " << computed.b << ")" << (inDisc ? " in the disc" : " outside") << std::endl;
        EXPECT_GT(lit.r + lit.g + lit.b, 90) << "lit ground at x " << ground.X;
        EXPECT_TRUE(Tests::Shot_Near(read, computed, 6, "ridge probe at x " + std::to_string(ground.X)));
        ++(inDisc ? inside : outside);
    }
    EXPECT_GE(inside, 8);
    EXPECT_GE(outside, 4);
}

TEST_F(ProjectedShadowGpuTest, ATowersProjectedShadowFallsOnTheFlatGroundBesideIt)
{
    const Vector3 at(80.0f, 90.0f, GROUND);
    RenderObjClass* tower = placeTower(at);
    ASSERT_NE(tower, nullptr);
    const std::vector<uint8_t> plain = draw("tower-plain");

    Y3DProjectedShadowManager& projected = castProjection(tower);
    const std::vector<uint8_t> shaded = draw("tower");
    EXPECT_EQ(projected.getFrameCounts().projections, 1) << "the ground patch under the projection was drawn";

    // The shadow polygon: the base square and the top square moved along the sun onto the ground
    // (a hexagon, counter-clockwise), and the ground the camera sees covered by the tower.
    const float reach = TALL / -SUN.Z;
    const float sx = SUN.X * reach;
    const float sy = SUN.Y * reach;
    const std::vector<Point2> polygon = {{at.X - HALF, at.Y - HALF},           {at.X + HALF, at.Y - HALF},
                                         {at.X + HALF + sx, at.Y - HALF + sy}, {at.X + HALF + sx, at.Y + HALF + sy},
                                         {at.X - HALF + sx, at.Y + HALF + sy}, {at.X - HALF, at.Y + HALF}};
    std::vector<Point2> cover;
    for (const Point2& corner : std::vector<Point2>{{-HALF, -HALF}, {HALF, -HALF}, {HALF, HALF}, {-HALF, HALF}}) {
        const float t = (GROUND - eye.Z) / (GROUND + TALL - eye.Z);
        cover.push_back({eye.X + (at.X + corner.x - eye.X) * t, eye.Y + (at.Y + corner.y - eye.Y) * t});
    }
    int inside = 0;
    int outside = 0;
    for (float y = 50.0f; y <= 150.0f; y += 4.0f)
        for (float x = 40.0f; x <= 160.0f; x += 4.0f) {
            const Point2 p{x, y};
            if (std::fabs(p.x - at.X) <= HALF + 3.0f && std::fabs(p.y - at.Y) <= HALF + 3.0f)
                continue;
            if (insideBy(cover, p) > -3.0f)
                continue;
            const float depth = insideBy(polygon, p);
            if (std::fabs(depth) < 3.0f)
                continue;
            const auto [px, py] = pixelOf(Vector3(x, y, GROUND));
            if (px < 2 || py < 2 || px >= WIDTH - 2 || py >= HEIGHT - 2)
                continue;
            const Tests::ShotColour lit = Tests::Shot_Pixel(plain, WIDTH, HEIGHT, px, py);
            const Tests::ShotColour read = Tests::Shot_Pixel(shaded, WIDTH, HEIGHT, px, py);
            if (depth > 0.0f) {
                ++inside;
                // The projection darkens by its intensity, 0.4: the ground x 0.6.
                const Tests::ShotColour computed{lit.r * 6 / 10, lit.g * 6 / 10, lit.b * 6 / 10};
                EXPECT_TRUE(Tests::Shot_Near(read, computed, 4,
                                             "inside probe (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
            } else {
                ++outside;
                EXPECT_TRUE(Tests::Shot_Near(read, lit, 4,
                                             "outside probe (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
            }
        }
    std::cout << "tower: " << inside << " probes inside the shadow polygon, " << outside << " outside" << std::endl;
    EXPECT_GE(inside, 8);
    EXPECT_GE(outside, 40);
}

TEST_F(ProjectedShadowGpuTest, ATowersProjectedShadowFallsOnAModelBesideIt)
{
    // A grey slab 10 x 10 x 4 north-east of the tower: at its top, 4 above the ground, the tower's
    // top square moves 26 along the sun, to x 98..114 and y 95..111, over the whole top.
    constexpr float SLAB_HALF = 5.0f;
    constexpr float SLAB_HIGH = 4.0f;
    constexpr uint32_t SLAB_GREY = 0xFFC0C0C0u;
    const Vector3 towerAt(80.0f, 90.0f, GROUND);
    const Vector3 slabAt(104.0f, 100.0f, GROUND);
    RenderObjClass* tower = placeTower(towerAt);
    ASSERT_NE(tower, nullptr);
    {
        ModelFileBuilder builder;
        builder.Mesh(Glowing_Box_Mesh("Slab", "", Vector3(0.0f, 0.0f, SLAB_HIGH / 2.0f),
                                      Vector3(SLAB_HALF, SLAB_HALF, SLAB_HIGH / 2.0f), SLAB_GREY));
        Tests::MemoryFileFactoryClass files;
        files.Add("slab.y3d", builder.Bytes());
        ASSERT_TRUE(assets->Load_3D_Assets("slab.y3d"));
    }
    // The slab is a logic object's model draw, so that the partition finds it beside the tower.
    Tests::ClientHarness client;
    for (const ModuleKindBuild& build : drawModuleKindBuilds())
        client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                            MODULE_IFACE_DRAW);
    client.h.load("Object TestSlab\n  Draw = Y3DModelDraw ModuleTag_Draw\n    DefaultConditionState\n"
                  "      Model = Slab\n    End\n  End\nEnd\n");
    ThingClientInterface* const previousClient = TheThingClient;
    TheThingClient = &client.client;
    TheDrawModuleScene = scene;
    Object* slab = client.h.create("TestSlab");
    slab->getDrawable()->bindToObject(slab);
    slab->setPosition(Coord3D{slabAt.X, slabAt.Y, slabAt.Z});
    auto* slabDraw = dynamic_cast<Y3DModelDraw*>(slab->getDrawable()->drawModulesWithoutPush()[0]);
    ASSERT_NE(slabDraw, nullptr);
    Matrix3D placement;
    placement.Set_Translation(slabAt);
    slabDraw->doDrawModule(&placement);
    const std::vector<uint8_t> plain = draw("receiver-plain");

    Y3DProjectedShadowManager& projected = castProjection(tower);
    const std::vector<uint8_t> shaded = draw("receiver");
    EXPECT_EQ(projected.getFrameCounts().receivers, 1) << "the slab is drawn under the projection";

    int probes = 0;
    for (float y = slabAt.Y - SLAB_HALF + 1.5f; y <= slabAt.Y + SLAB_HALF - 1.5f; y += 1.75f)
        for (float x = slabAt.X - SLAB_HALF + 1.5f; x <= slabAt.X + SLAB_HALF - 1.5f; x += 1.75f) {
            const auto [px, py] = pixelOf(Vector3(x, y, GROUND + SLAB_HIGH));
            const Tests::ShotColour lit = Tests::Shot_Pixel(plain, WIDTH, HEIGHT, px, py);
            const Tests::ShotColour read = Tests::Shot_Pixel(shaded, WIDTH, HEIGHT, px, py);
            // The projection darkens by its intensity, 0.4: the slab's grey x 0.6.
            const Tests::ShotColour computed{lit.r * 6 / 10, lit.g * 6 / 10, lit.b * 6 / 10};
            std::cout << "receiver probe (" << x << ", " << y << ") pixel (" << px << ", " << py << ") read (" << read.r
                      << ", " << read.g << ", " << read.b << ") computed (" << computed.r << ", " << computed.g << ", "
                      << computed.b << ")" << std::endl;
            EXPECT_TRUE(Tests::Shot_Near(lit, Tests::ShotColour{192, 192, 192}, 4, "the slab's grey"));
            EXPECT_TRUE(Tests::Shot_Near(read, computed, 4,
                                         "receiver probe (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
            ++probes;
        }
    EXPECT_GE(probes, 16);

    while (client.client.drawableListHead() != nullptr)
        client.client.discardDrawable(client.client.drawableListHead());
    TheDrawModuleScene = nullptr;
    TheThingClient = previousClient;
}

} // namespace shadow_decals_gpu
