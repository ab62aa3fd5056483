// The water areas' geometry: the fan of quads, the cell counts, feather layers, the colour and the
// river strip with its refusals and batches.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterAreas.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using WaterAreas::Corner;
using WaterAreas::Quad;

// Checks the water areas' geometry helpers as plain functions: polygons go in, and quads, cell
// counts, vertices, indices or a packed colour come out to be compared with values worked out by
// hand. A helper builds the small polygons, marks them as water and, given a start index of zero
// or more, as a river too. Standing water goes from polygon to quads and from there to cells and
// feather layers, while a river goes straight to batches of vertices and indices. The tests set up
// no device and no shared state.
std::unique_ptr<PolygonTrigger> polygon(std::initializer_list<ICoord3D> points, int32_t riverStart = -1)
{
    auto trigger = std::make_unique<PolygonTrigger>(static_cast<int32_t>(points.size()));
    trigger->setWaterArea(true);
    for (const ICoord3D& p : points)
        trigger->addPoint(p);
    if (riverStart >= 0) {
        trigger->setRiver(true);
        trigger->setRiverStart(riverStart);
    }
    return trigger;
}

// Whole numbers this small are exact as floats, which is why quads can be compared with == instead
// of a tolerance.
Corner at(int32_t x, int32_t y, int32_t z = 0)
{
    return {float(x), float(y), float(z)};
}

TEST(WaterAreaTest, PolygonsFanIntoQuadsFromTheFirstPoint)
{
    const auto three = polygon({{0, 0, 5}, {100, 0, 5}, {100, 100, 5}});
    const std::vector<Quad> one = WaterAreas::standingWaterQuads(*three);
    ASSERT_EQ(one.size(), 1u);
    // The corners run backwards from the newest point to point 0. A triangle has no fourth point,
    // so its last point fills the first two corners.
    EXPECT_EQ(one[0], (Quad{at(100, 100, 5), at(100, 100, 5), at(100, 0, 5), at(0, 0, 5)}));
    const auto five = polygon({{0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {10, 20, 0}, {0, 10, 0}});
    const std::vector<Quad> two = WaterAreas::standingWaterQuads(*five);
    ASSERT_EQ(two.size(), 2u);
    // Each quad takes two new points and shares point 0 and one edge with its neighbour: five
    // points give 3-2-1-0, then 4-4-3-0 with the odd last point doubled.
    EXPECT_EQ(two[0], (Quad{at(10, 20), at(20, 10), at(10, 0), at(0, 0)}));
    EXPECT_EQ(two[1], (Quad{at(0, 10), at(0, 10), at(10, 20), at(0, 0)}));
    EXPECT_TRUE(WaterAreas::standingWaterQuads(*polygon({{0, 0, 0}, {1, 1, 1}})).empty());
}

TEST(WaterAreaTest, CellsAreClampedToOneAndFifty)
{
    const struct {
        int32_t side;
        // A cell is 40 units wide and the division rounds down: 1999 / 40 gives 49, 39 / 40 gives
        // 0 and is raised to 1, and 4000 / 40 gives 100 and is cut to 50.
        int32_t cells;
    } cases[] = {{39, 1}, {40, 1}, {80, 2}, {1999, 49}, {4000, 50}, {100000, 50}};
    for (const auto& c : cases) {
        int32_t nU = 0, nV = 0;
        WaterAreas::standingWaterCells(Quad{at(0, 0), at(c.side, 0), at(c.side, c.side), at(0, c.side)}, nU, nV);
        EXPECT_EQ(nU, c.cells) << c.side;
        EXPECT_EQ(nV, c.cells) << c.side;
    }
    const std::vector<uint16_t> indices = WaterAreas::standingWaterIndices(50, 50);
    ASSERT_EQ(indices.size(), 6u * 50 * 50);
    // 50 cells a side need 51 vertices a side, so the highest index is 2600. The first cell uses
    // vertices 0 and 1 of its row and 51 and 52 of the next, as one row is 51 vertices long.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 51 * 51 - 1);
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.begin() + 6)),
              (std::vector<uint16_t>{0, 52, 51, 0, 1, 52}));
}

TEST(WaterAreaTest, FeatherLayersRaiseOnlyTheFirstCorner)
{
    const Quad quad{at(0, 0, 10), at(100, 0, 10), at(100, 100, 10), at(0, 100, 10)};
    const std::vector<Quad> stack = WaterAreas::featherStack(quad, WaterAreas::featherLayers(3));
    ASSERT_EQ(stack.size(), 3u);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // With three layers the step is 4/3, so corner 0 stands at 10, 11.33 and 12.67 while the
        // other three stay at 10.
        EXPECT_FLOAT_EQ(stack[i][0].z, 10.0f + 4.0f / 3.0f * float(i));
        for (int corner = 1; corner < 4; ++corner)
            EXPECT_EQ(stack[i][corner].z, 10.0f);
    }
    EXPECT_EQ(WaterAreas::featherAlpha(3), 140u);
    const std::vector<WaterAreas::Vertex> layer =
        WaterAreas::standingWaterVertices(quad, 1, 1, 0x102030, 0x40, 3, 0.0f);
    // With feather layers the top byte is featherAlpha(3) = 140 = 0x8C and the alpha passed in,
    // 0x40, is ignored. With 0 layers the passed alpha is used.
    EXPECT_EQ(layer[0].diffuse, 0x8C102030u);
    EXPECT_EQ(WaterAreas::standingWaterVertices(quad, 1, 1, 0x102030, 0x40, 0, 0.0f)[3].diffuse, 0x40102030u);
    EXPECT_EQ(WaterAreas::featherStack(quad, 0).size(), 1u);
    // Bounded: a huge definition value draws 16 layers; a negative one none.
    EXPECT_EQ(WaterAreas::featherLayers(1000000), 16);
    // A negative setting must not be turned into 0 on the way, since 0 layers still draws the one
    // plain quad.
    EXPECT_TRUE(WaterAreas::featherStack(quad, WaterAreas::featherLayers(-2)).empty());
}

TEST(WaterAreaTest, ColourFromTheSettingOrTheTerrainLights)
{
    WaterTransparencySetting setting;
    GlobalData global;
    global.numberGlobalLights = 2;
    global.currentTerrainLighting[0] = {{0.25f, 0.125f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, -1.0f}};
    global.currentTerrainLighting[1] = {{}, {0.25f, 0.125f, 0.5f}, {0.0f, 0.0f, -0.5f}};
    global.currentTerrainLighting[2] = {{}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, -1.0f}}; // beyond the count
    // Light (0.875, 0.6875, 0.75); the diffuse colour's blue byte 200 scales red, its red byte 100 blue.
    setting.standingWaterColor = {1.0f, 1.0f, 1.0f};
    // White means "take the terrain lights". Each diffuse counts by its downward z, so light 1
    // adds only half: red is 0.25 + 0.5 + 0.125 = 0.875, and 0.875 x 200 = 175.
    EXPECT_EQ(WaterAreas::areaColour(setting, &global, 0xFF6450C8u), (175u << 16) | (55u << 8) | 75u);
    // Above 1: clamped, not carried into the next channel.
    global.currentTerrainLighting[1].diffuse = {4.0f, 0.0f, 0.0f};
    // Red is now 0.25 + 0.5 + 4 x 0.5 = 2.75, and 2.75 x 255 is far over a byte. Unclamped, it
    // would spill into the bits above red.
    EXPECT_EQ(WaterAreas::areaColour(setting, &global, 0xFF0000FFu), 0xFF0000u);
    setting.standingWaterColor = {0.0f, 0.0f, 0.0f};
    // A black setting gives plain white, whatever the lights and the diffuse colour are.
    EXPECT_EQ(WaterAreas::areaColour(setting, &global, 0xFF6450C8u), 0xFFFFFFu);
    setting.standingWaterColor = {0.5f, 0.25f, 1.0f};
    // Other colours are used directly, without lights or diffuse, and rounded down: 0.5 x 255 =
    // 127.5 becomes 127.
    EXPECT_EQ(WaterAreas::areaColour(setting, &global, 0xFF6450C8u), (127u << 16) | (63u << 8) | 255u);
}

TEST(WaterAreaTest, RiversPairTheirBanksAndRefuseWhatCannotBeDrawn)
{
    // Five points: two pairs, point 3 left out.
    const auto odd = polygon({{0, 0, 0}, {0, 100, 0}, {50, 100, 0}, {60, 50, 0}, {50, 0, 0}}, 0);
    const std::vector<WaterAreas::RiverBatch> batches = WaterAreas::riverGeometry(*odd, 0x80FFFFFFu, 0.0f);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 4u);
    for (const WaterAreas::Vertex& v : batches[0].vertices)
        EXPECT_FALSE(v.x == 60.0f && v.y == 50.0f);
    EXPECT_EQ(batches[0].vertices[0].x, 0.0f); // A: P1
    EXPECT_EQ(batches[0].vertices[0].y, 100.0f);
    EXPECT_EQ(batches[0].vertices[3].x, 50.0f); // B of pair 1: P4
    // Vertices come two to a pair, A then B, so pair 0 is 0 and 1 and pair 1 is 2 and 3. The two
    // triangles share the diagonal from 0 to 3.
    EXPECT_EQ(batches[0].indices, (std::vector<uint16_t>{0, 1, 3, 0, 3, 2}));
    // Start at the last point, three points (0/0), two equal start points (width 0): nothing.
    EXPECT_TRUE(
        WaterAreas::riverGeometry(*polygon({{0, 0, 0}, {0, 100, 0}, {50, 100, 0}, {50, 0, 0}}, 3), 0, 0.0f).empty());
    EXPECT_TRUE(WaterAreas::riverGeometry(*polygon({{0, 0, 0}, {0, 100, 0}, {50, 100, 0}}, 0), 0, 0.0f).empty());
    EXPECT_TRUE(
        WaterAreas::riverGeometry(*polygon({{0, 0, 0}, {0, 0, 0}, {50, 100, 0}, {50, 0, 0}}, 0), 0, 0.0f).empty());
}

TEST(WaterAreaTest, LongRiversComeInBatchesWithinSixteenBitIndices)
{
    // Two straight banks of 30000 points, the second added backwards so that the outline closes
    // and each pair lies at the same x.
    auto river = std::make_unique<PolygonTrigger>(60000);
    river->setWaterArea(true);
    river->setRiver(true);
    for (int32_t i = 0; i < 30000; ++i)
        river->addPoint({i, 0, 0});
    for (int32_t i = 29999; i >= 0; --i)
        river->addPoint({i, 40, 0});
    river->setRiverStart(0);
    const std::vector<WaterAreas::RiverBatch> batches = WaterAreas::riverGeometry(*river, 0, 0.0f);
    ASSERT_GT(batches.size(), 1u);
    std::size_t quads = 0;
    for (const WaterAreas::RiverBatch& batch : batches) {
        EXPECT_LE(batch.vertices.size(), 65536u);
        // This limit is what forces the split: 60000 vertices would fit one batch, but 29999 quads
        // need 179994 indices. At six a quad, a batch holds at most 10922 quads.
        EXPECT_LE(batch.indices.size(), 65535u);
        EXPECT_LT(*std::max_element(batch.indices.begin(), batch.indices.end()), batch.vertices.size());
        quads += batch.indices.size() / 6;
    }
    // 30000 pairs make 29999 quads. The pair repeated where two batches meet must add vertices but
    // no quad, or the sum would differ.
    EXPECT_EQ(quads, 29999u);
    // The second batch starts with the pair the first ended on.
    EXPECT_EQ(batches[1].vertices[0].v, batches[0].vertices[batches[0].vertices.size() - 2].v);
}

} // namespace
