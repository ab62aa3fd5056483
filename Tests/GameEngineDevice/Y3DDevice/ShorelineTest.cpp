// Shoreline tiles of the terrain object: which cells get one, the row or column index, rectangle
// rebuilds, the alpha ramp and the batched drawing.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t DRAW_SLOT = 46;
constexpr uint32_t RENDER_STATE_SLOT = 33;

class ShorelineTileTest : public ::testing::Test {
protected:
    ShorelineTileTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        // The shared dynamic buffers start afresh on this back end (and are dropped with it).
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        terrain = new HeightMapRenderObjClass();
    }
    ~ShorelineTileTest() override
    {
        terrain->Release_Ref();
        PolygonTrigger::deleteTriggers();
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    // A map of `width` x `height` corners (border 0) at raw height `raw`, attached without a rebuild.
    WorldHeightMap& makeMap(int32_t width, int32_t height, uint8_t raw)
    {
        map = std::make_unique<WorldHeightMap>(width, height, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                map->setRawHeight(x, y, raw);
        terrain->attachHeightMap(width, height, map.get(), nullptr, false);
        return *map;
    }
    // Water at z over the whole world area in use.
    static void flood(int32_t z)
    {
        auto* area = new PolygonTrigger(4);
        area->setWaterArea(true);
        for (const ICoord3D& p :
             {ICoord3D{-100, -100, z}, ICoord3D{5000, -100, z}, ICoord3D{5000, 5000, z}, ICoord3D{-100, 5000, z}})
            area->addPoint(p);
        PolygonTrigger::addPolygonTrigger(area);
    }
    std::vector<int32_t> cells() const
    {
        std::vector<int32_t> out;
        for (const auto& tile : terrain->getShorelineTiles())
            out.push_back(tile.cell);
        return out;
    }
    static int32_t cell(int32_t x, int32_t y) { return x | (y << 16); }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    WaterSettings water;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
};

TEST_F(ShorelineTileTest, OnlyCellsAtTheEdgeGetATileAndSwitchesTurnThemOff)
{
    // Ground at raw 32 (20 units), water at 10: dry everywhere but a pit at corner (3, 3).
    WorldHeightMap& m = makeMap(8, 8, 32);
    m.setRawHeight(3, 3, 0);
    m.setRawHeight(6, 6, 0); // a deep pool: corners (6..7, 6..7) at 0, 10 under water
    m.setRawHeight(7, 6, 0);
    m.setRawHeight(6, 7, 0);
    m.setRawHeight(7, 7, 0);
    flood(10);
    terrain->rebuildShorelineTiles(0, 0, 8, 8, m);
    // The four cells round the pit have one wet corner each; cell (6, 6) is 10 deep at every corner
    // (deeper than 3 x 1): none. Its neighbours (5, 5), (5, 6), (6, 5) touch the pool.
    EXPECT_EQ(cells(), (std::vector<int32_t>{cell(2, 2), cell(3, 2), cell(2, 3), cell(3, 3), cell(5, 5), cell(6, 5),
                                             cell(5, 6)}));
    const auto& tile = terrain->getShorelineTiles()[0];
    EXPECT_EQ(tile.corners[2], Vector3(30.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(tile.depth[2], 10.0f / 3.0f);
    EXPECT_FLOAT_EQ(tile.depth[0], (10.0f - 20.0f) / 3.0f);

    global.showSoftWaterEdge = false;
    terrain->rebuildShorelineTiles(0, 0, 8, 8, m);
    EXPECT_TRUE(terrain->getShorelineTiles().empty());
    global.showSoftWaterEdge = true;
    ASSERT_EQ(Tests::loadDefinitions("WaterTransparency\n  TransparentWaterDepth = 0\nEnd\n"), "");
    terrain->rebuildShorelineTiles(0, 0, 8, 8, m);
    EXPECT_TRUE(terrain->getShorelineTiles().empty());
}

TEST_F(ShorelineTileTest, TallMapsIndexByRowWideOnesByColumn)
{
    flood(10);
    // 3 x 5 corners: every cell is shallow (ground 9.375 under water 10).
    WorldHeightMap& tall = makeMap(3, 5, 15);
    terrain->rebuildShorelineTiles(0, 0, 3, 5, tall);
    EXPECT_FALSE(terrain->isShorelineIndexByColumn());
    EXPECT_EQ(cells(), (std::vector<int32_t>{cell(0, 0), cell(1, 0), cell(0, 1), cell(1, 1), cell(0, 2), cell(1, 2),
                                             cell(0, 3), cell(1, 3)}));
    ASSERT_EQ(terrain->getShorelineIndex().size(), 4u);
    EXPECT_EQ(terrain->getShorelineIndex()[2].firstTile, 4);
    EXPECT_EQ(terrain->getShorelineIndex()[2].tileCount, 2);
    EXPECT_EQ(terrain->getShorelineMaxKey(), 3);

    // A fresh terrain object: a rebuild only replaces the tiles of its own rectangle.
    terrain->Release_Ref();
    terrain = new HeightMapRenderObjClass();
    WorldHeightMap& wide = makeMap(5, 3, 15);
    terrain->rebuildShorelineTiles(0, 0, 5, 3, wide);
    EXPECT_TRUE(terrain->isShorelineIndexByColumn());
    EXPECT_EQ(cells(), (std::vector<int32_t>{cell(0, 0), cell(0, 1), cell(1, 0), cell(1, 1), cell(2, 0), cell(2, 1),
                                             cell(3, 0), cell(3, 1)}));
    EXPECT_EQ(terrain->getShorelineIndex()[3].firstTile, 6);
    EXPECT_EQ(terrain->getShorelineIndex()[3].minOther, 0);
    EXPECT_EQ(terrain->getShorelineIndex()[3].maxOther, 1);
}

TEST_F(ShorelineTileTest, ARectangleRebuildKeepsTheOtherTilesInOrder)
{
    flood(10);
    WorldHeightMap& m = makeMap(6, 6, 15);
    terrain->rebuildShorelineTiles(0, 0, 6, 6, m);
    const std::vector<int32_t> before = cells();
    ASSERT_EQ(before.size(), 25u);
    // Raise cells 1..2 x 1..2 out of the water, then rebuild that rectangle only.
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 1; x <= 3; ++x)
            m.setRawHeight(x, y, 200);
    terrain->rebuildShorelineTiles(1, 1, 3, 3, m);
    std::vector<int32_t> kept;
    for (int32_t c : before) {
        const int32_t x = c & 0xFFFF;
        const int32_t y = c >> 16;
        if (!(x >= 1 && x < 3 && y >= 1 && y < 3))
            kept.push_back(c);
    }
    // The rectangle's cells are dry now (no corner under water): the rest stays in order.
    EXPECT_EQ(cells(), kept);
}

TEST_F(ShorelineTileTest, HalfOpacityRampRisesToOneHundredTwentySevenThenStaysFlat)
{
    ASSERT_EQ(Tests::loadDefinitions("WaterTransparency\n  TransparentWaterMinOpacity = 0.5\nEnd\n"), "");
    makeMap(8, 8, 32);
    terrain->attachHeightMap(8, 8, map.get(), nullptr, true);
    TextureClass* ramp = terrain->peekShorelineAlphaTexture();
    ASSERT_NE(ramp, nullptr);
    const auto& level = backend.Texture(ramp->Peek_Device_Texture()).levels[0];
    ASSERT_EQ(level.size(), 256u);
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(level[i] >> 24, std::min(i, 127u)) << i;
        EXPECT_EQ(level[i] & 0xFFFFFFu, 0xFFFFFFu);
    }
    // Depth scale 3 x 0.5.
    EXPECT_FLOAT_EQ(terrain->shorelineDepthScale(), 1.5f);
}

TEST_F(ShorelineTileTest, SixHundredTilesDrawInTwoBatchesAlphaOnly)
{
    flood(10);
    // 21 x 31 corners: 20 x 30 shallow cells, all in the drawn window.
    WorldHeightMap& m = makeMap(21, 31, 15);
    terrain->attachHeightMap(21, 31, &m, nullptr, true);
    ASSERT_EQ(terrain->getShorelineTiles().size(), 600u);
    backend.Clear_Calls();
    CameraClass camera;
    RenderInfoClass info(camera);
    terrain->drawShoreline(info);
    EXPECT_EQ(terrain->getShorelineTilesDrawn(), 600);
    EXPECT_EQ(terrain->getShorelineBatches(), 2);
    const auto draws = backend.Calls_Of(DRAW_SLOT);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[5], 1024u); // 512 tiles of two triangles
    EXPECT_EQ(draws[1].args[5], 176u);
    // Colour writes: alpha only while drawing, red, green and blue after.
    std::vector<uint32_t> writes;
    for (const RecordedCall& call : backend.Calls_Of(RENDER_STATE_SLOT))
        if (call.args[0] == 168)
            writes.push_back(call.args[1]);
    EXPECT_EQ(writes, (std::vector<uint32_t>{8, 7}));
}

} // namespace
