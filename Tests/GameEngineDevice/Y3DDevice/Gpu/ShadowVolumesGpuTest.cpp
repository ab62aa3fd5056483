// Stencil shadow volumes on Mesa's CPU renderer under the validation layers, 320 x 240: the game
// scene draws flat ground (height 12.5) and the models of ShadowVolumeFixtures.h under a fixed sun
// from the west-south-west (lower for the tank), and its shadow hook runs the volumetric shadows.
// - A cube: ground probes inside the cube's shadow polygon (the convex hull of its corners moved
//   along the sun onto the ground) read the unshadowed ground x the shadow colour (0xA0 / 255), and
//   probes outside it read the unshadowed ground. Probes the camera sees covered by a model are not
//   used.
// - The tank after 10 frames of its turret turning 0.1 radian each (fixed steps): the same probes
//   against the hull's and the turned turret's polygons; the turret's volume is dynamic by then.
// - The sample rover turned half a radian, under a lower sun still: the same probes against its
//   body's and turret's polygons; and two rovers on the meadow of the sample map RidgeLake.
// The probes are printed beside their computed values; pictures go to
// gpu-pictures/shadow-volumes-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/ShadowVolumeFixtures.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/MapWriter/SampleMaps.h"

namespace shadow_volumes_gpu {

constexpr int WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr uint8_t GROUND_BYTE = 20;
constexpr float GROUND = GROUND_BYTE * 0.625f;
// Directions the sunlight travels: the cube's sun, and a lower one for the tank's longer shadows.
const Vector3 HIGH_SUN(1.0f, 0.5f, -1.5f);
const Vector3 LOW_SUN(1.0f, 0.5f, -0.6f);
// A lower sun still for the flat rover, so that its shadow reaches out beside it.
const Vector3 EVENING_SUN(1.0f, 0.5f, -0.3f);
constexpr uint32_t SHADOW_COLOUR = 0x7FA0A0A0u;

struct Point2 {
    float x, y;
};
using Polygon = std::vector<Point2>;

float cross(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull.
Polygon hullOf(std::vector<Point2> points)
{
    std::sort(points.begin(), points.end(),
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Polygon hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0f)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// The signed distance of the point inside the convex polygon (negative outside).
float insideBy(const Polygon& polygon, const Point2& p)
{
    float least = 1e30f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        least = std::min(least, cross(a, b, p) / length);
    }
    return least;
}

// The eight corners of a box (centre, half-extents) placed by `transform`.
std::vector<Vector3> corners(const Matrix3D& transform, const Vector3& centre, const Vector3& extent)
{
    std::vector<Vector3> result;
    for (int i = 0; i < 8; ++i) {
        const Vector3 local(centre.X + ((i & 1) != 0 ? extent.X : -extent.X),
                            centre.Y + ((i & 2) != 0 ? extent.Y : -extent.Y),
                            centre.Z + ((i & 4) != 0 ? extent.Z : -extent.Z));
        result.push_back(transform.Transform_Vector(local));
    }
    return result;
}

// The box's shadow on the ground: its corners moved along the sun onto z = GROUND.
Polygon shadowOf(const std::vector<Vector3>& box, const Vector3& sun)
{
    std::vector<Point2> points;
    for (const Vector3& p : box) {
        const float t = (GROUND - p.Z) / sun.Z;
        points.push_back({p.X + sun.X * t, p.Y + sun.Y * t});
    }
    return hullOf(points);
}

// The ground the camera sees covered by the box: its corners moved along the camera's rays.
Polygon coverOf(const std::vector<Vector3>& box, const Vector3& eye)
{
    std::vector<Point2> points;
    for (const Vector3& p : box) {
        const float t = (GROUND - eye.Z) / (p.Z - eye.Z);
        points.push_back({eye.X + (p.X - eye.X) * t, eye.Y + (p.Y - eye.Y) * t});
    }
    return hullOf(points);
}

class VolumetricShadowGpuTest : public ::testing::Test {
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
        for (int i = 1; i < 3; ++i)
            global.currentTerrainLighting[i] = TerrainLighting{};
        global.numberGlobalLights = 1;
        global.useShadowVolumes = true;
        {
            Tests::MemoryFileFactoryClass files;
            files.Add("shadowcube.y3d", Tests::shadowCubeFile());
            files.Add("shadowtank.y3d", Tests::shadowTankFile());
            files.Add("rover.y3d", Rover_File());
            ASSERT_TRUE(assets->Load_3D_Assets("shadowcube.y3d"));
            ASSERT_TRUE(assets->Load_3D_Assets("shadowtank.y3d"));
            ASSERT_TRUE(assets->Load_3D_Assets("rover.y3d"));
        }
        map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, GROUND_BYTE);
        map->setDrawSize(SIDE, SIDE);
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        useSun(HIGH_SUN);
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
        for (RenderObjClass* model : models) {
            scene->Remove_Render_Object(model);
            model->Release_Ref();
        }
        for (Shadow* shadow : shadowsMade)
            shadow->release();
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
    // A new shadow manager under the sun (before any model is added).
    void useSun(const Vector3& direction)
    {
        global.currentTerrainLighting[0].lightPos = {direction.X, direction.Y, direction.Z};
        shadows = std::make_unique<Y3DShadowManager>();
        ASSERT_EQ(shadows->getShadowColor(), SHADOW_COLOUR);
        ASSERT_TRUE(shadows->reAcquireResources());
    }
    RenderObjClass* addModel(const char* name, const Vector3& at)
    {
        RenderObjClass* model = assets->Create_Render_Obj(name);
        EXPECT_NE(model, nullptr) << name;
        if (model == nullptr)
            return nullptr;
        Matrix3D placement;
        placement.Set_Translation(at);
        model->Set_Transform(placement);
        scene->Add_Render_Object(model);
        models.push_back(model);
        ShadowTypeInfo info;
        info.type = SHADOW_VOLUME;
        Shadow* shadow = shadows->addShadow(model, &info, nullptr);
        EXPECT_NE(shadow, nullptr) << name;
        if (shadow != nullptr)
            shadowsMade.push_back(shadow);
        return model;
    }
    std::vector<uint8_t> draw()
    {
        const float clear[3] = {0.0f, 0.0f, 0.25f};
        std::vector<uint8_t> shot = harness->Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
        EXPECT_EQ(shot.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
        return shot;
    }
    // The sample rover at ground point (x, y) turned by `turn`, with the ground polygons of its body
    // (x -10..10, y -6..6, z 0..6) and turret (x -2..6, y -3..3, z 0..3 above its bone at z 6)
    // added to the shadows (under `sun`) and the ground the camera sees covered.
    void addRover(float x, float y, float turn, const Vector3& sun, std::vector<Polygon>& shadowPolygons,
                  std::vector<Polygon>& covers)
    {
        RenderObjClass* rover = addModel("Rover", Vector3(x, y, GROUND));
        ASSERT_NE(rover, nullptr);
        Matrix3D placement;
        placement.Set_Translation(Vector3(x, y, GROUND));
        placement.Rotate_Z(turn);
        rover->Set_Transform(placement);
        const std::vector<Vector3> body = corners(placement, Vector3(0.0f, 0.0f, 3.0f), Vector3(10.0f, 6.0f, 3.0f));
        const std::vector<Vector3> turret = corners(placement, Vector3(2.0f, 0.0f, 7.5f), Vector3(4.0f, 3.0f, 1.5f));
        shadowPolygons.insert(shadowPolygons.end(), {shadowOf(body, sun), shadowOf(turret, sun)});
        covers.insert(covers.end(), {coverOf(body, eye), coverOf(turret, eye)});
    }
    // The picture without and then with the shadows, saved as shadow-volumes-<label>-unshadowed and
    // shadow-volumes-<label>.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> drawWithoutAndWithShadows(const std::string& label)
    {
        global.useShadowVolumes = false;
        std::vector<uint8_t> plain = draw();
        Tests::Save_Shot("shadow-volumes-" + label + "-unshadowed", plain, WIDTH, HEIGHT);
        global.useShadowVolumes = true;
        std::vector<uint8_t> shaded = draw();
        Tests::Save_Shot("shadow-volumes-" + label, shaded, WIDTH, HEIGHT);
        return {std::move(plain), std::move(shaded)};
    }
    std::pair<int, int> pixelOf(const Point2& ground)
    {
        Vector3 ndc;
        camera->Project(ndc, Vector3(ground.x, ground.y, GROUND));
        return {static_cast<int>((ndc.X + 1.0f) * 0.5f * WIDTH), static_cast<int>((1.0f - ndc.Y) * 0.5f * HEIGHT)};
    }
    // Ground probes: shadowed ones on a 3-unit grid over the shadow polygons, at least 2 units inside
    // one of them; lit ones on a 10-unit grid over the picture, at least 2 units outside all of
    // them; none within 2 units of ground the camera sees covered by a model. Each reads the lit
    // ground (from `plain`) x 0xA0 / 255, or the lit ground as it is.
    void checkProbes(const char* label, const std::vector<uint8_t>& plain, const std::vector<uint8_t>& shaded,
                     const std::vector<Polygon>& shadowPolygons, const std::vector<Polygon>& covers)
    {
        Point2 lo{1e30f, 1e30f};
        Point2 hi{-1e30f, -1e30f};
        for (const Polygon& polygon : shadowPolygons)
            for (const Point2& p : polygon) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
        int counts[2] = {0, 0};
        auto probe = [&](const Point2& p, bool wantShadowed) {
            for (const Polygon& cover : covers)
                if (insideBy(cover, p) > -2.0f)
                    return;
            float deepest = -1e30f;
            for (const Polygon& shadow : shadowPolygons)
                deepest = std::max(deepest, insideBy(shadow, p));
            if (wantShadowed ? deepest < 2.0f : deepest > -2.0f)
                return;
            const auto [px, py] = pixelOf(p);
            if (px < 2 || py < 2 || px >= WIDTH - 2 || py >= HEIGHT - 2)
                return;
            const Tests::ShotColour lit = Tests::Shot_Pixel(plain, WIDTH, HEIGHT, px, py);
            // A shadow shows only on lit ground.
            if (wantShadowed) {
                EXPECT_GT(lit.r + lit.g + lit.b, 90) << label << " unlit ground at (" << px << ", " << py << ")";
            }
            const Tests::ShotColour computed =
                wantShadowed ? Tests::ShotColour{lit.r * 0xA0 / 255, lit.g * 0xA0 / 255, lit.b * 0xA0 / 255} : lit;
            ++counts[wantShadowed ? 1 : 0];
            EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(shaded, WIDTH, HEIGHT, px, py), computed, 4,
                                         std::string(label) + (wantShadowed ? " inside" : " outside") + " probe (" +
                                             std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) +
                                             ") at pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")"));
        };
        for (float gy = lo.y; gy <= hi.y; gy += 3.0f)
            for (float gx = lo.x; gx <= hi.x; gx += 3.0f)
                probe({gx, gy}, true);
        for (float gy = 30.0f; gy <= 170.0f; gy += 10.0f)
            for (float gx = 10.0f; gx <= 190.0f; gx += 10.0f)
                probe({gx, gy}, false);
        std::cout << label << ": " << counts[1] << " probes inside the shadow polygons, " << counts[0] << " outside"
                  << std::endl;
        EXPECT_GE(counts[1], 8) << label;
        EXPECT_GE(counts[0], 20) << label;
    }

    const Vector3 eye{100.0f, 100.0f, 300.0f};
    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    std::unique_ptr<Y3DAssetManager> assets;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
    std::unique_ptr<Y3DShadowManager> shadows;
    RTS3DScene* scene = nullptr;
    CameraClass* camera = nullptr;
    std::vector<RenderObjClass*> models;
    std::vector<Shadow*> shadowsMade;
};

TEST_F(VolumetricShadowGpuTest, ACubesShadowDarkensTheGroundInsideItsProjectedPolygonOnly)
{
    const Vector3 at(80.0f, 100.0f, GROUND);
    RenderObjClass* cube = addModel("ShadowCube", at);
    ASSERT_NE(cube, nullptr);
    const auto [plain, shaded] = drawWithoutAndWithShadows("cube");
    const Vector3 half(Tests::SHADOW_CUBE_HALF, Tests::SHADOW_CUBE_HALF, Tests::SHADOW_CUBE_HALF);
    const std::vector<Vector3> box = corners(cube->Get_Transform(), Vector3(0.0f, 0.0f, Tests::SHADOW_CUBE_HALF), half);
    checkProbes("cube", plain, shaded, {shadowOf(box, HIGH_SUN)}, {coverOf(box, eye)});
}

TEST_F(VolumetricShadowGpuTest, ATanksTurnedTurretKeepsACorrectShadowAfterTenFramesOfTurning)
{
    useSun(LOW_SUN);
    RenderObjClass* tank = addModel("ShadowTank", Vector3(80.0f, 90.0f, GROUND));
    ASSERT_NE(tank, nullptr);
    auto* hlod = static_cast<HLodClass*>(tank);
    // The level the shadow is cast from is the one drawn here.
    hlod->Set_LOD_Level(1);
    hlod->Capture_Bone(SHADOW_TANK_TURRET_BONE);
    float angle = 0.0f;
    for (int frame = 1; frame <= 10; ++frame) {
        angle = 0.1f * static_cast<float>(frame);
        Matrix3D turn;
        turn.Rotate_Z(angle);
        hlod->Control_Bone(SHADOW_TANK_TURRET_BONE, turn, false);
        harness->Draw_And_Read(std::array<float, 3>{0.0f, 0.0f, 0.25f}.data(), [&] { YY3D::Render(*scene, *camera); });
    }
    auto* volumetric = shadows->getVolumetricShadowManager();
    ASSERT_NE(volumetric->getFirstShadow(), nullptr);
    ASSERT_EQ(volumetric->getFirstShadow()->getMeshCount(), 2);
    const ShadowVolumeGeometry* turretVolume = volumetric->getFirstShadow()->getMeshVolume(1).volume.get();
    ASSERT_NE(turretVolume, nullptr);
    EXPECT_TRUE(turretVolume->isDynamic());
    const std::vector<uint8_t> shaded = draw();
    Tests::Save_Shot("shadow-volumes-tank-turned", shaded, WIDTH, HEIGHT);
    global.useShadowVolumes = false;
    const std::vector<uint8_t> plain = draw();
    Tests::Save_Shot("shadow-volumes-tank-unshadowed", plain, WIDTH, HEIGHT);
    global.useShadowVolumes = true;

    Matrix3D pivot;
    pivot.Set_Translation(Vector3(0.0f, 0.0f, SHADOW_TANK_TURRET_PIVOT_Z));
    pivot.Rotate_Z(angle);
    const Matrix3D turret = tank->Get_Transform() * pivot;
    const std::vector<Vector3> hull = corners(tank->Get_Transform(), SHADOW_TANK_HULL_CENTRE, SHADOW_TANK_HULL_EXTENT);
    const std::vector<Vector3> gun = corners(turret, SHADOW_TANK_TURRET_CENTRE, SHADOW_TANK_TURRET_EXTENT);
    checkProbes("tank", plain, shaded, {shadowOf(hull, LOW_SUN), shadowOf(gun, LOW_SUN)},
                {coverOf(hull, eye), coverOf(gun, eye)});
}

// The sample rover (its body box on the root, its turret box on the turret bone 6 units up) casts
// the shadows of both boxes, turned with the rover.
TEST_F(VolumetricShadowGpuTest, TheSampleRoversBodyAndTurretShadowTheGroundTurnedWithIt)
{
    useSun(EVENING_SUN);
    std::vector<Polygon> shadowPolygons;
    std::vector<Polygon> covers;
    addRover(90.0f, 100.0f, 0.5f, EVENING_SUN, shadowPolygons, covers);
    ASSERT_EQ(shadowPolygons.size(), 2u);
    const auto [plain, shaded] = drawWithoutAndWithShadows("rover");
    ASSERT_NE(shadows->getVolumetricShadowManager()->getFirstShadow(), nullptr);
    EXPECT_EQ(shadows->getVolumetricShadowManager()->getFirstShadow()->getMeshCount(), 2);
    checkProbes("rover", plain, shaded, shadowPolygons, covers);
}

// Two rovers on the meadow of the sample map RidgeLake's height field (its ridge and lake in the
// picture) cast their shadows on the ground beside them.
TEST_F(VolumetricShadowGpuTest, TwoRoversOnTheRidgeLakeMapShadowTheMeadow)
{
    // The map's heights, its first SIDE x SIDE samples, on the untextured ground of the other cases.
    // Reading a map sets the global data's lighting from the map's: the test's own lights stay.
    const std::vector<TerrainLighting> lighting(std::begin(global.currentTerrainLighting),
                                                std::end(global.currentTerrainLighting));
    const std::unique_ptr<WorldHeightMap> ridgeLake = Tests::readMap(SampleMaps::ridgeLake().write());
    ASSERT_NE(ridgeLake, nullptr);
    std::copy(lighting.begin(), lighting.end(), std::begin(global.currentTerrainLighting));
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x)
            map->setRawHeight(x, y, ridgeLake->getHeight(x, y));
    useSun(EVENING_SUN);
    std::vector<Polygon> shadowPolygons;
    std::vector<Polygon> covers;
    addRover(115.0f, 135.0f, 0.5f, EVENING_SUN, shadowPolygons, covers);
    addRover(125.0f, 90.0f, -0.8f, EVENING_SUN, shadowPolygons, covers);
    ASSERT_EQ(shadowPolygons.size(), 4u);
    const auto [plain, shaded] = drawWithoutAndWithShadows("ridge-lake-rovers");
    checkProbes("ridge-lake rovers", plain, shaded, shadowPolygons, covers);
}

} // namespace shadow_volumes_gpu
