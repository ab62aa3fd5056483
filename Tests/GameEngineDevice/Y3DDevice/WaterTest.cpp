// The water object: height lookup over water areas, caustic counter, bounds, the vertex mesh's settle
// step, the bump conversion, the device steps; and the transparency setting's defaults.
#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The code a definition text is refused with (0: loaded).
uint32_t refusal(std::string_view text)
{
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(Tests::memoryFile(text, "Data\\INI\\Water.ini"), "Data\\INI\\Water.ini", INI_LOAD_NORMAL,
                         nullptr);
    } catch (const INIException& error) {
        return static_cast<uint32_t>(error.code());
    } catch (ErrorCode code) {
        return static_cast<uint32_t>(code);
    }
    return 0;
}

// A square water area from (x0, y0) to (x1, y1) at height z.
void addWaterArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z)
{
    auto* area = new PolygonTrigger(4);
    area->setWaterArea(true);
    for (const ICoord3D& point : {ICoord3D{x0, y0, z}, ICoord3D{x1, y0, z}, ICoord3D{x1, y1, z}, ICoord3D{x0, y1, z}})
        area->addPoint(point);
    PolygonTrigger::addPolygonTrigger(area);
}

class WaterObjectTest : public ::testing::Test {
protected:
    WaterObjectTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
    }
    ~WaterObjectTest() override
    {
        PolygonTrigger::deleteTriggers();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
};

TEST_F(WaterObjectTest, HeightIsTheHighestAreaAtTheRoundedPointAndNeverNegative)
{
    addWaterArea(-10, -10, 5, 5, 7);
    addWaterArea(0, 0, 30, 30, 12); // overlaps the first from 0 to 5
    addWaterArea(100, 100, 130, 130, -4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, y;
        float height;
    } cases[] = {
        {-5.0f, -5.0f, 7.0f},                         // the first only
        {3.0f, 3.0f, 12.0f},                          // both: the higher
        {20.0f, 20.0f, 12.0f},  {60.0f, 60.0f, 0.0f}, // no area
        {110.0f, 110.0f, 0.0f},                       // a negative area
        {-9.4f, -5.0f, 7.0f},                         // rounds to -9: inside
        {-9.6f, -5.0f, 0.0f},                         // rounds to -10: the left edge is outside
        {4.5f, 4.5f, 12.0f},                          // rounds to (5, 5)
        {30.4f, 30.4f, 12.0f},                        // (30, 30): the top right edges are inside
        {30.5f, 30.5f, 0.0f},                         // (31, 31)
        {nan, 3.0f, 0.0f},      {3.0f, std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaterRenderObjClass::waterHeightAt(c.x, c.y), c.height) << c.x << ", " << c.y;
}

TEST_F(WaterObjectTest, CausticFramesRunZeroToThirtyOneAndBoundsIgnoreTheMap)
{
    auto* water = new WaterRenderObjClass();
    water->initWater(5.0f, 10.0f, 10.0f, nullptr, 0);
    EXPECT_EQ(water->getShaderWord(), 0x000184BBu);
    EXPECT_EQ(water->Get_Render_Order(), 2);
    std::vector<int32_t> frames;
    for (uint32_t frame = 0; frame < 33; ++frame) {
        water->updateAnimation(frame);
        frames.push_back(water->getCausticFrame());
    }
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[30], 31);
    EXPECT_EQ(frames[31], 0);
    EXPECT_EQ(frames[32], 1);
    AxisBoxClass box;
    water->Get_Local_Box(box);
    EXPECT_EQ(box.Center, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.Extent.X, 50000.0f);
    EXPECT_EQ(box.Extent.Y, 50000.0f);
    SphereClass sphere;
    water->Get_Local_Sphere(sphere);
    EXPECT_NEAR(sphere.Radius, 70710.68f, 0.01f);
    // Phases: one logic step moves phase a by 0.0000825; half a frame later the interpolation
    // adds half of that again.
    const float a = water->getPhaseA();
    const float flow = water->getFlowOffset();
    water->interpolateAnimation(0.5f);
    EXPECT_FLOAT_EQ(water->getPhaseA(), a + 0.0000825f * 0.5f);
    // The next logic step starts from the last step's values, not from the blend.
    water->updateAnimation(33);
    EXPECT_FLOAT_EQ(water->getPhaseA(), a + 0.0000825f);
    EXPECT_FLOAT_EQ(water->getFlowOffset(), flow + 0.002f);
    water->Release_Ref();
}

TEST_F(WaterObjectTest, ADisturbedMeshPointMovesUntilDistanceAndSpeedAreBelowOne)
{
    global.gravity = -1.0f;
    auto* water = new WaterRenderObjClass();
    water->allocateMesh(10);
    ASSERT_EQ(water->meshPointCount(), 131 * 131);
    WaterRenderObjClass::MeshPoint* point = water->meshPoint(0);
    point->height = 15.0f; // disturbed by 5
    point->flags = WaterRenderObjClass::MESH_MOVING;
    water->setMeshEnabled(true);
    water->setMeshChanged(true);
    // The same logic frame seen twice steps once.
    water->updateAnimation(1);
    const float afterOne = point->height;
    water->updateAnimation(1);
    EXPECT_EQ(point->height, afterOne);
    EXPECT_EQ(afterOne, 12.0f); // velocity 0 x 0.93 + 3 x gravity = -3
    int steps = 1;
    for (uint32_t frame = 2; water->isMeshChanged() && frame < 1000; ++frame, ++steps) {
        const float h = point->height;
        const float v = point->velocity;
        // Still moving: it was not yet within 1 of rest at speed below 1.
        EXPECT_FALSE(std::fabs(h - 10.0f) < 1.0f && std::fabs(v) < 1.0f) << "step " << steps;
        water->updateAnimation(frame);
    }
    EXPECT_FALSE(water->isMeshChanged());
    EXPECT_GT(steps, 3);
    EXPECT_EQ(point->height, 10.0f);
    EXPECT_EQ(point->velocity, 0.0f);
    EXPECT_EQ(point->flags & WaterRenderObjClass::MESH_MOVING, 0);
    // A non-finite point comes to rest instead of spreading NaN.
    WaterRenderObjClass::MeshPoint broken{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1, 10};
    EXPECT_FALSE(WaterRenderObjClass::stepMeshPoint(broken, -1.0f));
    EXPECT_EQ(broken.height, 10.0f);
    water->clearWaterState();
    EXPECT_EQ(water->meshPoint(5)->height, 0.0f);
    water->Release_Ref();
}

TEST(WaterBumpTest, FourByFourHeightsBecomeSlopesWithEdgesStandingIn)
{
    // Heights row by row; L, M, R are 256 minus the byte.
    const uint8_t heights[16] = {
        10, 20, 30, 40,  //
        50, 40, 60, 10,  //
        0,  0,  0,  255, //
        5,  6,  7,  8,   //
    };
    uint8_t out[32] = {};
    WaterRenderObjClass::bumpFromHeights(heights, 4, 4, out);
    // Computed by hand per texel: (du, dv).
    const uint8_t expected[32] = {
        // row 0: (x0) L=M=246,R=236 -> L-R=10; dv=50-10=40
        10,
        40,
        // (x1) L=246 M=236 R=226 -> 20; dv=40-20=20
        20,
        20,
        // (x2) L=236 M=226 R=216 -> 20; dv=60-30=30
        20,
        30,
        // (x3) L=226 M=216 R=216 (stands in) -> 10; dv=10-40=-30
        10,
        static_cast<uint8_t>(-30),
        // row 1: (x0) L=M=206 R=216 -> L-R=-10; dv=0-10=-10
        static_cast<uint8_t>(-10),
        static_cast<uint8_t>(-10),
        // (x1) L=206 M=216 R=196 -> L-R=10; dv=0-20=-20
        10,
        static_cast<uint8_t>(-20),
        // (x2) L=216 M=196 R=246: M below both -> L-M=20; dv=0-30=-30
        20,
        static_cast<uint8_t>(-30),
        // (x3) L=196 M=246 R=246 -> L-R=-50; dv=255-40=215
        static_cast<uint8_t>(-50),
        215,
        // row 2: (x0) L=M=R=256 -> 0; dv=5-50=-45
        0,
        static_cast<uint8_t>(-45),
        // (x1) 0; dv=6-40=-34
        0,
        static_cast<uint8_t>(-34),
        // (x2) L=256 M=256 R=1 -> L-R=255; dv=7-60=-53
        255,
        static_cast<uint8_t>(-53),
        // (x3) L=256 M=1 R=1: M not below R -> L-R=255; dv=8-10=-2
        255,
        static_cast<uint8_t>(-2),
        // row 3: (x0) L=M=251 R=250 -> 1; dv=5-0=5
        1,
        5,
        // (x1) L=251 M=250 R=249 -> 2; dv=6
        2,
        6,
        // (x2) L=250 M=249 R=248 -> 2; dv=7
        2,
        7,
        // (x3) L=249 M=248 R=248 -> 1; dv=8-255=-247 -> 9
        1,
        static_cast<uint8_t>(8 - 255),
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[2 * i], expected[2 * i]) << "du of texel " << i;
        EXPECT_EQ(out[2 * i + 1], expected[2 * i + 1]) << "dv of texel " << i;
    }
}

TEST_F(WaterObjectTest, AFailingWaveShaderSkipsTheLaterDeviceSteps)
{
    // No shader files exist here, so water type 2 stops at its wave step; other types run every step.
    auto* waves = new WaterRenderObjClass();
    waves->initWater(0.0f, 0.0f, 0.0f, nullptr, 2);
    EXPECT_EQ(waves->getDeviceStep(), WaterRenderObjClass::STEP_WAVE);
    EXPECT_NE(waves->peekWaveGridBuffer(), nullptr); // made before the shader was asked for
    auto* still = new WaterRenderObjClass();
    still->initWater(0.0f, 0.0f, 0.0f, nullptr, 0);
    EXPECT_EQ(still->getDeviceStep(), WaterRenderObjClass::STEP_TEXTURES);
    EXPECT_EQ(still->peekWaveGridBuffer(), nullptr);
    // The grid strip of 15 x 15 points: (2 x 15 + 2) x 14 - 2 indices, starting (a + i, i).
    int32_t strip = 0;
    const std::vector<uint16_t> indices = WaterRenderObjClass::gridStrip(15, 15, &strip);
    EXPECT_EQ(strip, 446);
    EXPECT_EQ(indices.size(), 32u * 28u);
    EXPECT_EQ(indices[0], 15);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[29], 14);
    EXPECT_EQ(indices[30], 14); // the degenerate pair between rows
    EXPECT_EQ(indices[31], 30);
    EXPECT_EQ(indices[32], 30);
    EXPECT_EQ(indices[33], 15);
    waves->releaseDeviceResources();
    EXPECT_EQ(waves->peekWaveGridBuffer(), nullptr);
    waves->Release_Ref();
    still->Release_Ref();
}

TEST(WaterSettingsDefaultsTest, WithoutABlockTheTableAppliesAndRepeatsAreRefused)
{
    WaterSettings water;
    ASSERT_EQ(TheWaterSettings, &water);
    const WaterTransparencySetting& d = WaterRenderObjClass::transparency();
    EXPECT_EQ(water.getTransparency(), nullptr); // nothing read
    EXPECT_EQ(d.transparentWaterDepth, 3.0f);
    EXPECT_EQ(d.minWaterOpacity, 1.0f);
    EXPECT_EQ(d.standingWaterColor, (RGBColor{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(d.standingWaterTexture, "TWWater01.tga");
    EXPECT_FALSE(d.additiveBlend);
    EXPECT_EQ(d.radarColor, (RGBColor{140.0f / 255.0f, 140.0f / 255.0f, 1.0f}));
    EXPECT_EQ(d.skyboxTextureN, "TSMorningN.tga");
    EXPECT_EQ(d.skyboxTextureE, "TSMorningE.tga");
    EXPECT_EQ(d.skyboxTextureS, "TSMorningS.tga");
    EXPECT_EQ(d.skyboxTextureW, "TSMorningW.tga");
    EXPECT_EQ(d.skyboxTextureT, "TSMorningT.tga");
    EXPECT_EQ(d.turbidityDepth, 10.0f);
    EXPECT_EQ(d.turbidityColor, (RGBColor{70.0f / 255.0f, 115.0f / 255.0f, 120.0f / 255.0f}));
    EXPECT_EQ(d.refractionStrength, 1.0f);
    EXPECT_EQ(d.reflectionStrength, 1.0f);

    // A block starts from the defaults; an unknown time of day and a second block outside override
    // loading are refused.
    ASSERT_EQ(Tests::loadDefinitions("WaterTransparency\n  TurbidityDepth = 4\nEnd\n"), "");
    EXPECT_EQ(WaterRenderObjClass::transparency().turbidityDepth, 4.0f);
    EXPECT_EQ(WaterRenderObjClass::transparency().standingWaterTexture, "TWWater01.tga");
    EXPECT_EQ(refusal("WaterSet DUSK\nEnd\n"), 0xDEAD0006u);
    EXPECT_EQ(refusal("WaterTransparency\n  TurbidityDepth = 5\nEnd\n"), 0xDEAD0006u);
    EXPECT_EQ(refusal("WaterSet NIGHT\nEnd\n"), 0u);
    EXPECT_EQ(WaterRenderObjClass::transparency().turbidityDepth, 4.0f);
}

} // namespace
