// The terrain's lights (the mode decision, the dynamic lights near the window, the GPU list and the
// CPU relighting) and its drawing (culling, passes, the reflection pass, the 3-way pass and the
// overlay) on the recording render core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/TerrainDrawFixture.h"

using namespace Tests;

namespace {

using TerrainLightsTest = TerrainDrawFixture;
using TerrainDrawTest = TerrainDrawFixture;

// The name has to match exactly. Neither the position of the step nor how often it was drawn is
// looked at, so this cannot check the order of drawing.
bool hasStep(const HeightMapRenderObjClass& terrain, const std::string& step)
{
    const auto& steps = terrain.lastRenderSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// A shader set-up with `passes` passes that records the passes it was set to.
class CountingShader final : public Y3DShaderInterface {
public:
    // The number of recorded passes tells how often the terrain set the shader up, not how many
    // blocks it drew with it.
    int32_t set(int32_t pass) override
    {
        passesSet.push_back(pass);
        return 1;
    }
    void reset() override { ++resets; }
    bool init() override { return true; }
    int32_t shutdown() override { return 1; }
    std::vector<int32_t> passesSet;
    int resets = 0;
};

// Registers the shader for `number` while in scope.
struct ShaderScope {
    ShaderScope(int32_t number, int32_t passes) : number(number)
    {
        Y3DShaderManager::registerShader(number, &shader, passes);
    }
    // The reset comes first, while the number still has its shader registered. The registration is
    // then emptied in the destructor body, which runs before the member shader is destroyed, so
    // the registry never keeps a dangling pointer.
    ~ShaderScope()
    {
        Y3DShaderManager::resetShader(number);
        Y3DShaderManager::registerShader(number, nullptr, 0);
    }
    int32_t number;
    CountingShader shader;
};

// Walks both light limits and both switches through gatherTerrainLights, whose result is true for
// GPU lighting and false for the CPU.
TEST_F(TerrainLightsTest, TheModeFollowsTheSwitchTheDeviceAndTheLightCounts)
{
    makeMap(40);
    bind();
    std::vector<LightClass*> lights;
    // Swaps the scene's light list for count new point lights. Each light is unregistered before
    // its reference is released, so the scene's list never holds a freed light.
    const auto setSceneLights = [&](int count) {
        for (LightClass* light : lights) {
            scene->Unregister(light, SceneClass::LIGHT);
            light->Release_Ref();
        }
        lights.clear();
        for (int i = 0; i < count; ++i) {
            auto* light = new LightClass(LightClass::POINT);
            light->Set_Far_Attenuation_Range(5.0f, 50.0f);
            scene->Register(light, SceneClass::LIGHT);
            lights.push_back(light);
        }
    };
    // The first row sits on both limits, 16 scene lights and 3 global ones, and still gets the
    // GPU. The others each break one condition: a 17th scene light, a 4th global light, the CPU
    // switch, and no device.
    const struct {
        int sceneLights;
        int globalLights;
        bool cpuSwitch;
        bool device;
        bool gpu;
    } cases[] = {
        {16, 3, false, true, true}, {17, 3, false, true, false}, {0, 4, false, true, false},
        {0, 1, true, true, false},  {0, 1, false, false, false},
    };
    for (const auto& c : cases) {
        setSceneLights(c.sceneLights);
        global.numberGlobalLights = c.globalLights;
        global.cpuTerrainLights = c.cpuSwitch;
        backend.hasDevice = c.device;
        EXPECT_EQ(terrain->gatherTerrainLights(), c.gpu)
            << c.sceneLights << " scene lights, " << c.globalLights << " global lights, switch " << c.cpuSwitch
            << ", device " << c.device;
    }
    // The lambda's lights are owned by this test. Without this last call they would leak and stay
    // registered in the scene while the fixture takes it down.
    setSceneLights(0);
}

// The device appears after the terrain was bound for CPU lighting, which forces a change of mode
// between two frames.
TEST_F(TerrainLightsTest, AModeChangeRequestsExactlyOneFullRebuild)
{
    makeMap(40);
    bind();
    ASSERT_FALSE(terrain->isGpuLighting()) << "bound without a device: CPU lighting";
    placeCamera(100.0f, 100.0f, 300.0f);
    terrain->trackCamera(camera, nullptr);
    backend.hasDevice = true;
    // Binding and the first trackCamera may already have rebuilt the window, so the counter starts
    // again here.
    terrain->fullUpdates = 0;
    // One frame would be enough to see the rebuild; the other two show that the request is cleared
    // afterwards. A request that stayed set would count 3 instead of 1.
    for (int frame = 0; frame < 3; ++frame) {
        terrain->On_Frame_Update();
        terrain->trackCamera(camera, nullptr);
    }
    EXPECT_EQ(terrain->fullUpdates, 1);
    EXPECT_TRUE(terrain->isGpuLighting());
    // The vertex colours of GPU lighting: white with the blend alpha.
    EXPECT_EQ(terrain->blockVertices(0)[0].diffuse & 0x00FFFFFFu, 0x00FFFFFFu);
}

// Collecting a light and giving it a GPU entry are separate filters: distance from the window
// decides the first, the inner radius the second.
TEST_F(TerrainLightsTest, GpuEntriesSkipTinyInnerRadiiUnlessDirectionalAndAnEmptyListIsStillSent)
{
    makeMap(40);
    backend.hasDevice = true;
    bind();
    terrain->On_Frame_Update();
    ASSERT_EQ(backend.Count(129), 1u) << "no light at all: the empty list is still sent";
    EXPECT_TRUE(backend.terrainLightsSent.back().empty());

    Y3DDynamicLight* tiny = addLight(100.0f, 100.0f, 0.05f, 40.0f, Vector3(1.0f, 0.0f, 0.0f));
    Y3DDynamicLight* lamp = addLight(120.0f, 100.0f, 10.0f, 40.0f, Vector3(0.0f, 1.0f, 0.0f));
    Y3DDynamicLight* far = addLight(5000.0f, 5000.0f, 10.0f, 40.0f, Vector3(0.0f, 0.0f, 1.0f));
    terrain->On_Frame_Update();
    // The two that remain are tiny and lamp. The light with inner radius 0.05 passes this stage
    // because its reach of 40 units touches the window, and it is dropped only when the entries
    // are written.
    EXPECT_EQ(terrain->collectedLights().size(), 2u) << "the light far outside the window is not collected";
    ASSERT_EQ(backend.terrainLightsSent.back().size(), 1u) << "the inner radius below 0.1 takes no entry";
    // With a single entry left, x = 120 identifies it as lamp; tiny stands at x = 100.
    const TerrainLightRecord& entry = backend.terrainLightsSent.back()[0];
    EXPECT_EQ(entry.position[0], 120.0f);
    EXPECT_EQ(entry.directional, 0.0f);
    EXPECT_EQ(entry.attenuation[0], 10.0f);
    EXPECT_EQ(entry.attenuation[1], 40.0f);
    EXPECT_EQ(entry.colour1[1], 1.0f);
    (void)tiny;
    (void)lamp;
    (void)far;

    // Scene lights: a directional light takes its entry whatever its radii (its z axis reversed).
    auto* point = new LightClass(LightClass::POINT);
    // This light has an inner radius of 0.05 and is not directional, so it takes no entry. The
    // count of 1 below therefore belongs to the sun, although both of the sun's radii are 0.
    point->Set_Far_Attenuation_Range(0.05f, 50.0f);
    auto* sun = new LightClass(LightClass::DIRECTIONAL);
    sun->Set_Far_Attenuation_Range(0.0f, 0.0f);
    scene->Register(point, SceneClass::LIGHT);
    scene->Register(sun, SceneClass::LIGHT);
    EXPECT_TRUE(terrain->gatherTerrainLights());
    ASSERT_EQ(terrain->lightRecord().pointCount, 1);
    EXPECT_EQ(terrain->lightRecord().points[0].directional, 1.0f);
    // For a directional entry the position fields hold a direction. The sun's transform was never
    // set, so its z axis is (0, 0, 1) and the reversed axis ends in -1.
    EXPECT_EQ(terrain->lightRecord().points[0].position[2], -1.0f);
    // The scene must forget both lights before their last references go, as it would otherwise
    // list freed objects.
    scene->Unregister(point, SceneClass::LIGHT);
    scene->Unregister(sun, SceneClass::LIGHT);
    point->Release_Ref();
    sun->Release_Ref();
}

// Follows one light through being lit, switched off, switched on and moved away. The device
// buffers carry the dynamic light, while the CPU copies supply the static colours to go back to.
TEST_F(TerrainLightsTest, ASwitchedOffLightRecoloursOnceAndAMovedLightLeavesTheStaticLight)
{
    makeMap(40);
    bind();
    ASSERT_FALSE(terrain->isGpuLighting());
    // A snapshot from before any dynamic light exists, used as the reference for both returns to
    // static light below.
    const std::vector<uint32_t> still = staticColours();
    ASSERT_EQ(deviceColours(), still);
    Y3DDynamicLight* light = addLight(100.0f, 100.0f, 10.0f, 60.0f, Vector3(1.0f, 0.0f, 0.0f));
    terrain->On_Frame_Update();
    ASSERT_EQ(terrain->collectedLights().size(), 1u);
    EXPECT_NE(deviceColours(), still) << "the lit cells are redder";

    light->setEnabled(false);
    terrain->On_Frame_Update();
    // The extra collection is what lets the cells lit in the previous frame be coloured again. If
    // a disabled light were dropped at once, its red would stay in the device buffers.
    EXPECT_EQ(terrain->collectedLights().size(), 1u) << "switched off: collected once more";
    EXPECT_EQ(deviceColours(), still) << "its cells are back to the static light";
    // deviceColours locks the blocks to read them, so the record is cleared after that comparison;
    // those locks would otherwise be counted against the next update.
    backend.Clear_Calls();
    terrain->On_Frame_Update();
    EXPECT_TRUE(terrain->collectedLights().empty()) << "then skipped";
    EXPECT_EQ(backend.Count(72), 0u) << "no block is locked";

    // Moved away: the old cells are re-coloured from the static light in the next frame.
    light->setEnabled(true);
    terrain->On_Frame_Update();
    ASSERT_NE(deviceColours(), still);
    Matrix3D away;
    away.Set_Translation(Vector3(9000.0f, 9000.0f, 20.0f));
    light->Set_Transform(away);
    // The new place is far outside the window, so the light has no cells to colour there. The
    // update still has to repair the cells of the old place, and a single frame must be enough.
    terrain->On_Frame_Update();
    EXPECT_EQ(deviceColours(), still);
}

TEST_F(TerrainLightsTest, LightsWithNonFinitePositionsOrRadiiAreSkipped)
{
    makeMap(40);
    bind();
    const float nan = std::nanf("");
    addLight(nan, 100.0f, 10.0f, 60.0f, Vector3(1.0f, 0.0f, 0.0f));
    addLight(100.0f, 100.0f, 10.0f, INFINITY, Vector3(1.0f, 0.0f, 0.0f));
    // This position is finite, as a float reaches about 3.4e38, but no int32_t cell index could
    // hold it. Such a light has to be dropped before its position is turned into cells.
    addLight(3.0e38f, -3.0e38f, 10.0f, 60.0f, Vector3(1.0f, 0.0f, 0.0f));
    terrain->On_Frame_Update();
    EXPECT_TRUE(terrain->collectedLights().empty());
    // Equal buffers show that no bad value reached a vertex colour.
    EXPECT_EQ(deviceColours(), staticColours());
}

// addDynamicLightColour is static and gets its vertex, normal and lights passed in, so no map is
// bound here.
TEST_F(TerrainLightsTest, DynamicColourAddsClampsAndKeepsAlpha)
{
    Y3DDynamicLight* light = scene->acquireDynamicLight();
    Matrix3D placement;
    placement.Set_Translation(Vector3(0.0f, 0.0f, 10.0f));
    light->Set_Transform(placement);
    light->Set_Far_Attenuation_Range(5.0f, 25.0f);
    light->Set_Diffuse(Vector3(0.5f, 1.0f, 0.25f));
    light->Set_Ambient(Vector3(0.1f, 0.0f, 0.0f));
    Y3DDynamicLight* const lights[1] = {light};
    const Vector3 up(0.0f, 0.0f, 1.0f);
    const struct {
        float x, z;
        uint32_t colour;
        uint32_t expected;
        const char* what;
    } cases[] = {
        // Straight below at distance 10: a = 1 - 5/20 = 0.75, k = 0.75; red 0.2 + 0.375 + 0.075.
        {0.0f, 0.0f, 0x80333333, 0x80A5F262, "below, alpha kept"},
        // Saturated channels clamp at 255.
        {0.0f, 0.0f, 0xFFF0F0F0, 0xFFFFFFFF, "clamped"},
        // Beyond the outer radius: unchanged.
        {30.0f, 0.0f, 0x40102030, 0x40102030, "out of range"},
    };
    for (const auto& c : cases) {
        TerrainVertex vertex{};
        vertex.x = c.x;
        vertex.z = c.z;
        vertex.diffuse = c.colour;
        // The output starts at zero, so the out-of-range case also proves that the colour is
        // written when no light adds to it.
        TerrainVertex out{};
        HeightMapRenderObjClass::addDynamicLightColour(out, vertex, up, lights, 1);
        EXPECT_EQ(out.diffuse, c.expected) << c.what;
    }
    // The outer radius stays at 25 and the vertex is still 10 units away, so the inner radius
    // alone decides the result.
    light->Set_Far_Attenuation_Range(0.05f, 25.0f);
    TerrainVertex vertex{};
    vertex.diffuse = 0x80333333;
    TerrainVertex out{};
    HeightMapRenderObjClass::addDynamicLightColour(out, vertex, up, lights, 1);
    EXPECT_EQ(out.diffuse, 0x80333333u) << "an inner radius below 0.1 adds nothing";
}

// A block covers 32 x 32 cells, so the 128 cells between 129 heights make 4 x 4 blocks.
TEST_F(TerrainDrawTest, CulledBlocksGoIntoTheShadowMapOnlyAndMovedTerrainDrawsEveryBlockEveryPass)
{
    makeMap(129); // 16 blocks
    bind();
    // Height byte 20 is 12.5 units, so the ground lies 107.5 units below the camera. The view then
    // reaches about 54 units to each side in x and 40 in y, well short of the whole map.
    placeCamera(80.0f, 80.0f, 120.0f);
    RenderInfoClass info(*camera);
    terrain->Render(info);
    const size_t seen = blockDraws();
    ASSERT_GT(seen, 0u);
    ASSERT_LT(seen, 16u) << "the camera sees a corner of the map";
    EXPECT_EQ(backend.Count(117), 0u);

    backend.Clear_Calls();
    backend.shadowMapActive = true;
    terrain->Render(info);
    EXPECT_EQ(blockDraws(), 16u);
    const auto casters = backend.Calls_Of(117);
    // Two calls belong to each culled block. The first carries 1 and the last 0, so the state is
    // switched back once the final culled block is done.
    ASSERT_EQ(casters.size(), 2 * (16 - seen));
    EXPECT_EQ(casters.front().args[0], 1u);
    EXPECT_EQ(casters.back().args[0], 0u);
    backend.shadowMapActive = false;

    ShaderScope shader(Y3DShaderManager::ST_TERRAIN_BASE, 2);
    Matrix3D moved;
    moved.Set_Translation(Vector3(5.0f, 0.0f, 0.0f));
    terrain->Set_Transform(moved);
    backend.Clear_Calls();
    terrain->Render(info);
    // Two registered passes over 16 blocks give 32 draws.
    EXPECT_EQ(blockDraws(), 2u * 16u) << "no culling away from the identity";
    // The shader is set once per pass, not once per block: 2 calls for 32 draws.
    EXPECT_EQ(shader.shader.passesSet, (std::vector<int32_t>{0, 1}));
}

// Renders the same scene twice, normally and as a reflection, and compares shaders, steps and
// device calls.
TEST_F(TerrainDrawTest, TheReflectionPassUsesKindOneAndLeavesOutRoadsShadowsAndScorches)
{
    makeMap(40);
    bind();
    global.useCloudMap = true;
    global.timeOfDay = TIME_OF_DAY_AFTERNOON;
    placeCamera(100.0f, 100.0f, 400.0f);
    ShaderScope base(Y3DShaderManager::ST_TERRAIN_BASE, 1);
    ShaderScope cloud(Y3DShaderManager::ST_TERRAIN_BASE_NOISE1, 1);
    MaterialPassClass* pass = new MaterialPassClass();
    RenderInfoClass info(*camera);
    // The pushed pass is what makes the terrain pass appear in the first render. It stays pushed
    // for the second, so its absence there is due to the reflection alone.
    info.Push_Material_Pass(pass);

    terrain->Render(info);
    EXPECT_EQ(cloud.shader.passesSet.size(), 1u) << "cloud shadows: kind 2";
    for (const char* step : {"roads", "terrainShadow", "scorches", "props", "bridges", "tracks", "shroud"})
        EXPECT_TRUE(hasStep(*terrain, step)) << step;
    EXPECT_GT(backend.Count(119), 0u) << "the terrain pass";

    scene->setReflectionPass(true);
    backend.Clear_Calls();
    terrain->Render(info);
    scene->setReflectionPass(false);
    // The shader records are not cleared between the renders. One pass in total for each shader
    // means that the first render used only the cloud shader and the second only the base one.
    EXPECT_EQ(base.shader.passesSet.size(), 1u) << "the reflection pass draws with kind 1";
    EXPECT_EQ(cloud.shader.passesSet.size(), 1u);
    for (const char* step : {"roads", "terrainShadow", "scorches"})
        EXPECT_FALSE(hasStep(*terrain, step)) << step;
    for (const char* step : {"props", "bridges", "tracks", "shroud"})
        EXPECT_TRUE(hasStep(*terrain, step)) << step;
    EXPECT_EQ(backend.Count(119), 0u) << "no terrain pass in the reflection";
    EXPECT_EQ(backend.Count(114), 0u) << "no terrain shadow";
    // The render info refers to the pass, so it is popped before the test gives up its own
    // reference.
    info.Pop_Material_Pass();
    pass->Release_Ref();
}

// Here the cells come from a written map, and DrawnTerrain answers each of them, so the budget
// alone limits the draws.
TEST_F(TerrainDrawTest, TheThreeWayBudgetGrowsBySixteenUpToTenThousandAndCountsEveryPass)
{
    MapWriter writer;
    writer.setHeights(120, 120, 4, std::vector<uint8_t>(120 * 120, 20));
    const int32_t tile = writer.addBlendedTile(WorldHeightMap::BlendedTile{});
    for (int32_t y = 0; y < 119; ++y)
        for (int32_t x = 0; x < 119; ++x)
            writer.setExtraBlend(x, y, tile);
    readMap(writer);
    bind();
    // The 119 x 119 marked cells are 14,161, more than the largest budget. With fewer, the draws
    // would be limited by the map and the counts below would prove nothing.
    ASSERT_GE(terrain->threeWayBlendCount(false), 10000 + 16);
    ShaderScope shader(Y3DShaderManager::ST_ROAD_BASE, 2);
    // Finds draws by their size: a quad has 2 triangles and 4 vertices, so 256 quads are 512
    // triangles of 1,024 vertices.
    const auto threeWayDraws = [&](uint32_t quads) {
        size_t draws = 0;
        for (const RecordedCall& call : backend.Calls_Of(46))
            if (call.args[5] == 2 * quads && call.args[3] == 4 * quads)
                ++draws;
        return draws;
    };

    // The budget is static and carries over between calls and terrains; each part of the test
    // therefore sets its own starting value.
    HeightMapRenderObjClass::setThreeWayBudget(256);
    terrain->renderThreeWayBlends(false);
    EXPECT_EQ(threeWayDraws(256), 2u) << "the first 256 cells, once per pass";
    EXPECT_EQ(terrain->threeWayBlendCount(true), 512);
    // The budget rises after the draw: this call drew 256 cells, and the next one may draw 256 +
    // 16 = 272.
    EXPECT_EQ(HeightMapRenderObjClass::getThreeWayBudget(), 272);

    HeightMapRenderObjClass::setThreeWayBudget(9990);
    backend.Clear_Calls();
    terrain->renderThreeWayBlends(false);
    EXPECT_EQ(threeWayDraws(9990), 2u);
    // 9,990 + 16 would be 10,006, so the last rise is cut to the limit.
    EXPECT_EQ(HeightMapRenderObjClass::getThreeWayBudget(), 10000);
    backend.Clear_Calls();
    terrain->renderThreeWayBlends(false);
    EXPECT_EQ(threeWayDraws(10000), 2u);
    EXPECT_EQ(HeightMapRenderObjClass::getThreeWayBudget(), 10000) << "the budget stops at 10,000";

    // The diagnostic mode: one untextured draw with its own shader.
    global.use3WayTerrainBlends = 2;
    HeightMapRenderObjClass::setThreeWayBudget(300);
    backend.Clear_Calls();
    // The earlier draws left their passes in the record. Clearing it makes the final check speak
    // for the diagnostic draw alone.
    shader.shader.passesSet.clear();
    terrain->renderThreeWayBlends(false);
    EXPECT_EQ(threeWayDraws(300), 1u);
    // One draw of 300 cells counts 300; the two-pass mode would have counted 600.
    EXPECT_EQ(terrain->threeWayBlendCount(true), 300);
    EXPECT_EQ(RenderDevice::Get_Shader().Get_Bits(), 0x00084013u);
    EXPECT_EQ(RenderDevice::Peek_Engine_Texture(0), nullptr);
    EXPECT_TRUE(shader.shader.passesSet.empty());
}

// Switching texturing off sends Render down the overlay path.
TEST_F(TerrainDrawTest, TheOverlaySetsTheTextureFactorAndRestoresIt)
{
    makeMap(40);
    bind();
    placeCamera(100.0f, 100.0f, 400.0f);
    RenderInfoClass info(*camera);
    const bool texturing = YY3D::Is_Texturing_Enabled();
    YY3D::Enable_Texturing(false);
    terrain->Render(info);
    // The switch is global, so it is put back before the first expectation and later tests see the
    // old value.
    YY3D::Enable_Texturing(texturing);
    std::vector<uint32_t> factors;
    for (const RecordedCall& call : backend.Calls_Of(33))
        if (call.args[0] == 60)
            factors.push_back(call.args[1]);
    // Exactly two writes in this order: the factor for the overlay, then the one that puts it
    // back.
    EXPECT_EQ(factors, (std::vector<uint32_t>{0xFF808080u, 0xFF008000u}));
    EXPECT_GT(blockDraws(), 0u);
    // The overlay replaces the usual sequence, so roads, props, shroud and the rest are absent.
    EXPECT_EQ(terrain->lastRenderSteps(), std::vector<std::string>{"overlay"});
}

} // namespace
