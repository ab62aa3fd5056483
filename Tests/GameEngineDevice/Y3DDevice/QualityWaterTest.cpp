// The quality water look's set-up: the pixel registers the water shaders read, the refraction copy
// and its re-creation after a resize, the sky of the time of day, the river's smoothed flow speed
// and the environment's variant value; and the drawing of the areas around it (river skipped once
// the vertex grid was disturbed, the feather layers' draws).
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

using Tests::FakeClock;
using Tests::TempFolder;

// A render core that answers the quality look's questions: shader level 2, shaders made from any
// source, a render target of the size the test sets, and a scene copy that succeeds. It keeps the
// values of the pixel registers.
class QualityBackend : public RecordingBackend {
public:
    QualityBackend() { device = reinterpret_cast<GpuDevice*>(uintptr_t(0x10)); }
    uint32_t Get_Shader_Level() override { return 2; }
    YY3DResult Create_Pixel_Shader(const char*, uint32_t, const char*, CorePixelShader** shader) override
    {
        *shader = reinterpret_cast<CorePixelShader*>(&shaders[made++ % shaders.size()]);
        return YY3D_OK;
    }
    void Set_Pixel_Shader_Constant(uint32_t first, const float* data, uint32_t count) override
    {
        RecordingBackend::Set_Pixel_Shader_Constant(first, data, count);
        for (uint32_t i = 0; i < count; ++i) {
            std::copy_n(data + 4 * i, 4, registers[first + i].begin());
            written.insert(first + i);
        }
    }
    YY3DResult Get_Surface_Desc(CoreSurface*, YY3DSurfaceDesc* description) override
    {
        *description = {};
        description->width = targetWidth;
        description->height = targetHeight;
        description->format = 21;
        return YY3D_OK;
    }
    bool Copy_Scene_To_Texture(CoreTexture*) override { return ++copies, true; }

    std::array<int, 8> shaders{};
    std::size_t made = 0;
    std::map<uint32_t, std::array<float, 4>> registers;
    std::set<uint32_t> written;
    uint32_t targetWidth = 320, targetHeight = 240;
    int copies = 0;
};

class QualityWaterTest : public ::testing::Test {
protected:
    QualityWaterTest() : m_previousGlobal(TheWritableGlobalData), local(folder.path())
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        setEngineClock(&clock);
        global.waterTexture = 1;
        setSettingInt("Detail.WaterQuality", 2);
        unsetenv("SKV_WASSER_FASSUNG");
        unsetenv("SKV_WASSER_MESSUNG");
        WaterTextureDetail::forgetWaterTestValues();
        std::filesystem::create_directories(folder.path("shaders/sm4"));
        for (const char* name : {"riverwater", "trapezoidwater", "realwater", "riverwater2"})
            EXPECT_TRUE(ArtWriter::Write_File(folder.path(std::string("shaders/sm4/") + name + ".ps.hlsl"),
                                              "float4 main() { }"));
        std::filesystem::create_directories(folder.path("ProjectData/Textures/Wasser"));
        for (const auto& [name, bytes] : ArtWriter::Water_Textures())
            EXPECT_TRUE(ArtWriter::Write_File(folder.path("ProjectData/Textures/Wasser/" + name), bytes));
        EXPECT_EQ(
            Tests::loadDefinitions("WaterTransparency\n  TurbidityDepth = 10\n  TurbidityColor = R:70 G:115 B:120\n"
                                   "  TransparentWaterMinOpacity = 1.0\n  TransparentWaterDepth = 3\n"
                                   "  RefractionStrength = 2\n  ReflectionStrength = 0.5\nEnd\n",
                                   INI_LOAD_OVERRIDE),
            "");
        water = new WaterRenderObjClass();
        TheWaterRenderObject = water;
        water->initWater(0.0f, 0.0f, 0.0f, nullptr, 0);
        YY3DViewport viewport{0, 0, 320, 240, 0.0f, 1.0f};
        backend.Set_Viewport(&viewport);
    }
    ~QualityWaterTest() override
    {
        water->Release_Ref();
        PolygonTrigger::deleteTriggers();
        unsetenv("SKV_WASSER_FASSUNG");
        WaterTextureDetail::forgetWaterTestValues();
        resetSetting("Detail.WaterQuality");
        setEngineClock(nullptr);
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
        // The shared dynamic buffers belong to this render core.
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    std::array<float, 4> reg(uint32_t index) { return backend.registers[index]; }
    void setVariant(const char* value)
    {
        setenv("SKV_WASSER_FASSUNG", value, 1);
        WaterTextureDetail::forgetWaterTestValues();
    }
    // One frame's standing-water set-up after the area drawing asked for a fresh copy.
    bool standingFrame()
    {
        backend.written.clear();
        PolygonTrigger::deleteTriggers();
        water->drawPolygonAreas(); // no polygons: only the refresh request
        return water->setupStandingWaterQuality();
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    QualityBackend backend;
    TempFolder folder;
    LocalFileSystem local;
    ArchiveFileSystem archives;
    FileSystem files;
    FakeClock clock;
    WaterSettings settings;
    WaterRenderObjClass* water = nullptr;
};

TEST_F(QualityWaterTest, StandingWaterRegistersAndTheSkyOfTheTimeOfDay)
{
    ASSERT_TRUE(isQualityWaterAvailable());
    global.currentTerrainLighting[0].ambient = {0.25f, 0.25f, 0.25f};
    global.currentTerrainLighting[0].diffuse = {1.0f, 0.5f, 0.25f};
    global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, -1.0f};
    ASSERT_TRUE(standingFrame());
    EXPECT_EQ(backend.copies, 1);
    // The clip-space mapping onto a 320 x 240 copy of a full 320 x 240 viewport.
    EXPECT_EQ(reg(5), (std::array<float, 4>{0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(reg(7)[3], 0.05f); // 0.025 x refraction strength 2 at quality 2
    EXPECT_FLOAT_EQ(reg(8)[3], 16.0f); // 3 x 3.53 clamped to 16
    EXPECT_NEAR(reg(9)[0], -std::log(70.0f / 255.0f) / 3.53f, 0.002f);
    EXPECT_FLOAT_EQ(reg(9)[3], 0.5f);
    EXPECT_FLOAT_EQ(reg(12)[0], 0.62f); // (0.25 + 1) clamped to 1, x 0.62
    EXPECT_FLOAT_EQ(reg(12)[1], 0.75f * 0.7f);
    EXPECT_FLOAT_EQ(reg(14)[0], 1.0f);
    EXPECT_FLOAT_EQ(reg(13)[3], 1.0f); // a sun straight overhead: 8 x 1 capped at 1
    EXPECT_FLOAT_EQ(reg(15)[0], 1.0f); // no horizontal direction: (1, 0)
    EXPECT_FLOAT_EQ(reg(15)[3], 0.0f); // no screen-space reflection texture
    EXPECT_FLOAT_EQ(reg(23)[0], 0.0f);
    EXPECT_FLOAT_EQ(reg(25)[0], 0.0f);
    EXPECT_TRUE(water->areQualityStagesBound());
    // The light pointing straight up puts the sun below: height 0. At 45 degrees: min(1, 8 x 0.707).
    global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(standingFrame());
    EXPECT_FLOAT_EQ(reg(13)[3], 0.0f);
    global.currentTerrainLighting[0].lightPos = {-0.70710678f, 0.0f, -0.70710678f};
    ASSERT_TRUE(standingFrame());
    EXPECT_FLOAT_EQ(reg(13)[3], 1.0f);
    EXPECT_FLOAT_EQ(reg(15)[0], 1.0f);
    // No copy this frame without a new refresh request: still valid, no second copy.
    EXPECT_TRUE(water->setupStandingWaterQuality());
    EXPECT_EQ(backend.copies, 3);

    const struct {
        int32_t timeOfDay, sky;
    } skies[] = {{0, 1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 1}};
    for (const auto& c : skies)
        EXPECT_EQ(WaterRenderObjClass::skyIndexFor(c.timeOfDay), c.sky) << c.timeOfDay;
}

TEST_F(QualityWaterTest, AResizeRecreatesTheRefractionTextureOnTheNextFrame)
{
    ASSERT_TRUE(standingFrame());
    CoreTexture* first = water->peekRefractionTexture();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(standingFrame());
    EXPECT_EQ(water->peekRefractionTexture(), first); // same size and format: kept
    const std::size_t made = backend.Count(56);
    backend.targetWidth = 640;
    backend.targetHeight = 480;
    ASSERT_TRUE(standingFrame());
    EXPECT_GT(backend.Count(56), made);
    EXPECT_EQ(reg(5)[0], 0.5f * 320.0f / 640.0f);
    water->releaseRefractionTarget();
    EXPECT_EQ(water->peekRefractionTexture(), nullptr);
    EXPECT_FALSE(water->isRefractionValid());
    // A failed copy: no quality look this frame.
    backend.targetWidth = 0;
    EXPECT_FALSE(standingFrame());
}

TEST_F(QualityWaterTest, VariantValuesChooseTheRegistersSet)
{
    water->updateAnimation(0); // a phase off zero, so every register differs from the cleared cache
    setVariant("1");
    ASSERT_TRUE(standingFrame());
    EXPECT_EQ(backend.written, (std::set<uint32_t>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(water->areQualityStagesBound());
    setVariant("9");
    ASSERT_TRUE(standingFrame());
    EXPECT_FLOAT_EQ(reg(25)[0], 2.0f);
    EXPECT_TRUE(backend.written.count(27) == 1);
}

TEST_F(QualityWaterTest, RiverFlowSpeedIsSmoothedFromThePhase)
{
    clock.advanceMilliseconds(1000);
    ASSERT_TRUE(water->setupRiverQuality()); // the first sample is stored
    EXPECT_FLOAT_EQ(water->getSmoothedFlowSpeed(), 0.06f);
    // 0.002 a frame at 60 frames a second for 300 ms: 18 frames, 0.036, speed 0.12.
    for (int frame = 0; frame < 18; ++frame)
        water->updateAnimation(static_cast<uint32_t>(frame));
    clock.advanceMilliseconds(300);
    ASSERT_TRUE(water->setupRiverQuality());
    EXPECT_NEAR(water->getSmoothedFlowSpeed(), 0.072f, 1e-5f);
    EXPECT_NEAR(reg(25)[0], 0.072f, 1e-5f);
    EXPECT_FLOAT_EQ(reg(25)[2], 2.0f);
    EXPECT_FLOAT_EQ(reg(7)[3], 0.0f);
    EXPECT_FLOAT_EQ(reg(9)[3], 0.5f);
    // Refused below water quality 1.
    setSettingInt("Detail.WaterQuality", 0);
    EXPECT_FALSE(water->setupRiverQuality());
}

// A river across the map: banks (0, y) and (100, y), start at the first point.
void addRiver(int32_t points)
{
    auto* river = new PolygonTrigger(points);
    river->setWaterArea(true);
    river->setRiver(true);
    river->setRiverStart(0);
    const int32_t pairs = points / 2;
    for (int32_t i = 0; i < pairs; ++i)
        river->addPoint({0, 100 * i, 0});
    for (int32_t i = pairs - 1; i >= 0; --i)
        river->addPoint({100, 100 * i, 0});
    PolygonTrigger::addPolygonTrigger(river);
}

TEST_F(QualityWaterTest, AreasDrawLayersAndRiversGiveWayToTheDisturbedGrid)
{
    setSettingInt("Detail.WaterQuality", 0); // the classic look
    auto* lake = new PolygonTrigger(3);
    lake->setWaterArea(true);
    for (const ICoord3D& p : {ICoord3D{0, 0, 5}, ICoord3D{100, 0, 5}, ICoord3D{100, 100, 5}})
        lake->addPoint(p);
    PolygonTrigger::addPolygonTrigger(lake);
    global.featherWater = 3;
    backend.Clear_Calls();
    water->drawPolygonAreas();
    EXPECT_EQ(backend.Count(46), 3u); // three feather layers of the one quad
    addRiver(8);
    global.featherWater = 0;
    backend.Clear_Calls();
    water->drawPolygonAreas();
    EXPECT_EQ(backend.Count(46), 2u); // the lake once, the river once
    EXPECT_TRUE(water->isRiverDrawn());
    water->setGridTouched(true);
    backend.Clear_Calls();
    water->drawPolygonAreas();
    EXPECT_EQ(backend.Count(46), 1u); // the lake only
    global.featherWater = -1;
    backend.Clear_Calls();
    water->drawPolygonAreas();
    EXPECT_EQ(backend.Count(46), 0u);
}

} // namespace
