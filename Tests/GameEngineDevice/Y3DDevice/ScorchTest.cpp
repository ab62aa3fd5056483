// Scorch marks of the terrain render object: the table of 500, the quarter-radius rule, the nine
// pictures, refills only when stale and the cells' triangle split.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the terrain render object on a recording render backend, so scorches can be checked without
// a graphics device. The fixture builds a flat 40 x 40 map of raw height 16 with a border of 4 and
// attaches it to a new terrain object. Tests then either read the scorch table back after
// addScorch, or call fillScorchBuffers and read the vertex and index bytes the backend holds. The
// global data pointer and the backend are process-wide, so the destructor puts them back for later
// tests.
class ScorchTest : public ::testing::Test {
protected:
    ScorchTest() : m_previousGlobal(TheWritableGlobalData)
    {
        // Both globals are set before the terrain object is constructed and attached, so whatever
        // those steps read or allocate comes from this fixture.
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        terrain = new HeightMapRenderObjClass();
        map = std::make_unique<WorldHeightMap>(40, 40, 4);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                map->setRawHeight(x, y, 16);
        terrain->attachHeightMap(40, 40, map.get(), nullptr, true);
    }
    ~ScorchTest() override
    {
        // The terrain goes first, while its backend, global data and map still exist; the members
        // are destroyed after this body.
        terrain->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    const BaseHeightMapRenderObjClass::ScorchVertex* vertices()
    {
        // The pointer leads into the backend's bytes, so the tests call this again after a refill
        // instead of keeping the old one.
        auto* buffer = terrain->peekScorchVertexBuffer();
        return reinterpret_cast<const BaseHeightMapRenderObjClass::ScorchVertex*>(
            backend.Buffer_Bytes(buffer->Get_Core_Buffer()).data());
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
};

TEST_F(ScorchTest, TheFiveHundredAndFirstPushesOutTheOldest)
{
    // Neighbours are 20 apart and a quarter of radius 10 is 2.5, so none is dropped as a repeat.
    // Scorch i lies at x = 20 * i; after the 501st, entry 0 is i = 1 and entry 499 is i = 500.
    for (int i = 0; i < 501; ++i)
        terrain->addScorch(Vector3(static_cast<float>(i) * 20.0f, 0.0f, 0.0f), 10.0f, 0);
    ASSERT_EQ(terrain->getScorchCount(), 500);
    EXPECT_EQ(terrain->getScorch(0).location.X, 20.0f);
    EXPECT_EQ(terrain->getScorch(499).location.X, 500.0f * 20.0f);
}

TEST_F(ScorchTest, TheSameTypeWithinAQuarterRadiusIsIgnored)
{
    terrain->addScorch(Vector3(100.0f, 100.0f, 0.0f), 20.0f, 2);
    const struct {
        Vector3 at;
        float radius;
        int32_t type;
        int32_t countAfter;
    } cases[] = {
        {{104.9f, 95.1f, 0.0f}, 20.0f, 2, 1},  // within 5 of x, y and radius
        {{100.0f, 100.0f, 0.0f}, 24.0f, 2, 1}, // radius 4 off, limit 6
        {{100.0f, 100.0f, 0.0f}, 20.0f, 3, 2}, // another type
        {{105.0f, 100.0f, 0.0f}, 20.0f, 2, 3}, // exactly a quarter away
        {{300.0f, 300.0f, 0.0f}, 0.0f, 2, 3},  // no radius
        {{300.0f, 300.0f, 0.0f}, -5.0f, 2, 3},
        {{300.0f, 300.0f, 0.0f}, std::numeric_limits<float>::quiet_NaN(), 2, 3},
        {{300.0f, 300.0f, 0.0f}, std::numeric_limits<float>::infinity(), 2, 3},
        {{300.0f, 300.0f, 0.0f}, 5000.0f, 2, 4},
    };
    // The cases run in order on one table that already holds the scorch above, so countAfter is a
    // running total and moving a row changes the later numbers.
    for (const auto& c : cases) {
        terrain->addScorch(c.at, c.radius, c.type);
        EXPECT_EQ(terrain->getScorchCount(), c.countAfter) << c.at.X << " " << c.radius << " " << c.type;
    }
    // The last case asked for 5,000: a finite radius that is too large is stored as 400, not
    // refused.
    EXPECT_EQ(terrain->getScorch(3).radius, 400.0f);
}

TEST_F(ScorchTest, TypesOutsideZeroToEightDrawPictureZero)
{
    // Asks for the corner at x -10, y 10 of a radius 10 scorch at the origin: u comes out at the
    // picture's low edge and v at its high edge, 0.25 further on.
    const auto coordinates = [](int32_t type) {
        BaseHeightMapRenderObjClass::Scorch scorch{Vector3(0.0f, 0.0f, 0.0f), 10.0f, type};
        float u = 0.0f;
        float v = 0.0f;
        BaseHeightMapRenderObjClass::scorchCoordinates(scorch, -10.0f, 10.0f, u, v);
        return std::pair{u, v};
    };
    // Picture 0 spans u 0..0.25, v 0..0.25; picture 5 starts at (0.75, 0.375).
    EXPECT_EQ(coordinates(0), (std::pair{0.0f, 0.25f}));
    // 9 gives picture 0 and not 8, so a type past the end is replaced, not clamped.
    EXPECT_EQ(coordinates(9), coordinates(0));
    EXPECT_EQ(coordinates(-1), coordinates(0));
    EXPECT_EQ(coordinates(5), (std::pair{0.75f, 0.375f + 0.25f}));
    EXPECT_EQ(coordinates(8), (std::pair{0.75f, 0.75f + 0.25f}));
}

TEST_F(ScorchTest, OneScorchFillsTheBuffersOnceOverTenFrames)
{
    terrain->addScorch(Vector3(100.0f, 100.0f, 10.0f), 10.0f, 0);
    for (int frame = 0; frame < 10; ++frame)
        terrain->fillScorchBuffers();
    EXPECT_EQ(terrain->getScorchFills(), 1);
    EXPECT_EQ(terrain->getScorchesInBuffer(), 1);
    // Grid points 9..11 in x and y: 9 vertices, 4 cells of two triangles.
    EXPECT_EQ(terrain->getScorchVertexCount(), 9);
    EXPECT_EQ(terrain->getScorchIndexCount(), 24);
    const auto* first = vertices();
    // 100 minus the radius of 10, the lowest grid point covered.
    EXPECT_EQ(first[0].x, 90.0f);
    EXPECT_EQ(first[0].y, 90.0f);
    EXPECT_EQ(first[0].z, 16 * 0.625f + 0.0625f);
    // A second scorch makes the buffers stale again.
    terrain->addScorch(Vector3(300.0f, 300.0f, 10.0f), 10.0f, 1);
    terrain->fillScorchBuffers();
    EXPECT_EQ(terrain->getScorchFills(), 2);
    EXPECT_EQ(terrain->getScorchesInBuffer(), 2);
    // The newest comes first.
    EXPECT_EQ(vertices()[0].x, 290.0f);
}

TEST_F(ScorchTest, FlippedCellsSplitAlongTheOtherDiagonal)
{
    Tests::MapReadScope scope;
    MapWriter writer;
    writer.setHeights(40, 40, 4, std::vector<uint8_t>(40 * 40, 16));
    const std::string bytes = writer.write();
    std::unique_ptr<WorldHeightMap> logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    // Flip states are addressed by array cell: world 90 is cell 9, plus the border of 4. That is
    // the first cell of the scorch's patch.
    render.setFlipState(4 + 9, 4 + 9, true);
    ASSERT_TRUE(render.getFlipState(4 + 9, 4 + 9));
    terrain->attachHeightMap(40, 40, &render, nullptr, true);
    terrain->addScorch(Vector3(100.0f, 100.0f, 10.0f), 10.0f, 0);
    terrain->fillScorchBuffers();
    ASSERT_EQ(terrain->getScorchIndexCount(), 24);
    const auto* indices = reinterpret_cast<const uint16_t*>(
        backend.Buffer_Bytes(terrain->peekScorchIndexBuffer()->Get_Core_Buffer()).data());
    // Three vertices a row: cell (0, 0) is flipped, cell (1, 0) is not.
    const std::vector<uint16_t> first(indices, indices + 12);
    // Row 0 holds vertices 0 to 2 and row 1 holds 3 to 5. The flipped cell's triangles share the
    // edge 1-3, the next cell's share 1-5.
    EXPECT_EQ(first, (std::vector<uint16_t>{1, 3, 0, 1, 4, 3, 1, 5, 4, 1, 2, 5}));
    // The two maps are locals and die before the fixture's terrain, so the terrain lets go of them
    // here.
    terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
}

} // namespace
