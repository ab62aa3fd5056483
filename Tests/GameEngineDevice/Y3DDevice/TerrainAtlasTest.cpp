// The terrain atlas: class packing, the filled image with its gutters, the edge atlas and the
// per-cell texture coordinates.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tests;

class GlobalDataScope {
public:
    GlobalDataScope() : m_previous(TheWritableGlobalData) { TheWritableGlobalData = &data; }
    ~GlobalDataScope() { TheWritableGlobalData = m_previous; }
    GlobalDataScope(const GlobalDataScope&) = delete;
    GlobalDataScope& operator=(const GlobalDataScope&) = delete;
    GlobalData data;

private:
    GlobalData* m_previous;
};

// A render-mode map with its tiles: one class "Meadow" of 2 x 2 tiles (0..3) over every cell.
struct AtlasFixture {
    explicit AtlasFixture(MapWriter writer)
    {
        const std::string bytes = writer.write();
        logic = readMap(bytes);
        CachedFileInputStream stream;
        EXPECT_TRUE(stream.openBytes(bytes));
        render = std::make_unique<WorldHeightMap>(stream, *logic);
        EXPECT_FALSE(render->loadFailed()) << render->loadError();
        for (int32_t t = 0; t < 4; ++t) {
            tiles[static_cast<std::size_t>(t)] = std::make_unique<TileData>(64);
            // Each pixel distinct: blue = x, green = y, red = tile number.
            uint8_t* p = tiles[static_cast<std::size_t>(t)]->pixels();
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x, p += 4) {
                    p[0] = static_cast<uint8_t>(x);
                    p[1] = static_cast<uint8_t>(y);
                    p[2] = static_cast<uint8_t>(t);
                    p[3] = 7;
                }
        }
    }
    MapReadScope scope;
    std::unique_ptr<WorldHeightMap> logic;
    std::unique_ptr<WorldHeightMap> render;
    TileTable tiles;
    TileTable edges;
};

MapWriter meadow(std::vector<uint8_t> heights = std::vector<uint8_t>(64, 0))
{
    MapWriter writer;
    writer.setHeights(8, 8, 0, std::move(heights));
    writer.setTextureClass(writer.addTextureClass("Meadow"), 0, 0, 8, 8);
    return writer;
}

TEST(TerrainAtlasTest, ClassesArePackedWidestFirst)
{
    const auto cls = [](int32_t first, int32_t width) {
        return WorldHeightMap::TextureClass{first, width * width, width, AsciiString("c")};
    };
    TileTable tiles;
    for (std::size_t t = 0; t < tiles.size(); ++t)
        tiles[t] = std::make_unique<TileData>(64);
    std::vector<TerrainAtlas::Placement> placements;
    // The width-28 class takes the whole grid, so the narrower ones find no room; width 29 never fits.
    const int32_t needed = TerrainAtlas::layout({cls(0, 1), cls(1, 29), cls(1, 28), cls(1000, 2)}, tiles, placements);
    const auto at = [&placements](std::size_t c) { return std::pair{placements[c].x, placements[c].y}; };
    EXPECT_EQ(at(2), (std::pair{4, 4}));
    EXPECT_EQ(at(1), (std::pair{0, 0}));
    EXPECT_EQ(at(0), (std::pair{0, 0}));
    EXPECT_EQ(at(3), (std::pair{0, 0}));
    // Tile (l, m) of the width-28 class: (x + 64 l, y + 64 (w - 1 - m)).
    const int32_t l = 5, m = 2;
    EXPECT_EQ(tiles[static_cast<std::size_t>(1 + m * 28 + l)]->atlasX, 4 + 64 * 5);
    EXPECT_EQ(tiles[static_cast<std::size_t>(1 + m * 28 + l)]->atlasY, 4 + 64 * 25);
    EXPECT_EQ(needed, 28 * 64 + 8);
}

TEST(TerrainAtlasTest, SmallClassesShareRows)
{
    const auto cls = [](int32_t first, int32_t width) {
        return WorldHeightMap::TextureClass{first, width * width, width, AsciiString("c")};
    };
    TileTable tiles;
    std::vector<TerrainAtlas::Placement> placements;
    const int32_t needed = TerrainAtlas::layout({cls(0, 1), cls(1, 2), cls(5, 1)}, tiles, placements);
    // The width-2 class first at (0, 0); the width-1 classes in the first free columns of row 0.
    EXPECT_EQ((std::pair{placements[1].x, placements[1].y}), (std::pair{4, 4}));
    EXPECT_EQ((std::pair{placements[0].x, placements[0].y}), (std::pair{2 * 72 + 4, 4}));
    EXPECT_EQ((std::pair{placements[2].x, placements[2].y}), (std::pair{3 * 72 + 4, 4}));
    EXPECT_EQ(needed, 2 * 64 + 8);
}

TEST(TerrainAtlasTest, FilledAtlasHasGuttersOfTheBlocksEdges)
{
    AtlasFixture f(meadow());
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    EXPECT_EQ(atlas.height(), 256); // 136 needed
    const std::vector<uint8_t> image = atlas.fillAtlas();
    ASSERT_EQ(image.size(), 2048u * 256u * 4u);
    const auto at = [&image](int32_t x, int32_t y) { return &image[(static_cast<std::size_t>(y) * 2048 + x) * 4]; };
    // Tile 2 (l 0, m 1) is the block's top left; its bottom row (y 0) is the lowest atlas row.
    EXPECT_EQ(at(4, 4)[2], 2);
    EXPECT_EQ(at(4, 4 + 63)[1], 0);
    EXPECT_EQ(at(4, 4)[1], 63);
    EXPECT_EQ(at(4 + 64, 4 + 64)[2], 1);
    EXPECT_EQ(at(4, 4)[3], 255);
    // Gutter columns repeat the far edge's columns; gutter rows the far edge's rows.
    for (int32_t y = 0; y < 136; ++y)
        for (int32_t k = 0; k < 4; ++k) {
            ASSERT_EQ(std::memcmp(at(k, y), at(128 + k, y), 4), 0) << k << ", " << y;
            ASSERT_EQ(std::memcmp(at(132 + k, y), at(4 + k, y), 4), 0) << k << ", " << y;
        }
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(std::memcmp(at(0, k), at(0, 128 + k), 136 * 4), 0) << k;
        EXPECT_EQ(std::memcmp(at(0, 132 + k), at(0, 4 + k), 136 * 4), 0) << k;
    }
    EXPECT_EQ(at(200, 10)[3], 0); // outside every block: cleared
}

TEST(TerrainAtlasTest, EdgeAtlasAlphaMarksWhiteAndBlack)
{
    MapWriter writer = meadow();
    writer.addEdgeClass("Edge", 0, 1);
    AtlasFixture f(writer);
    f.edges[0] = std::make_unique<TileData>(64);
    uint8_t* p = f.edges[0]->pixels();
    const uint8_t colours[3][3] = {{255, 255, 255}, {0, 0, 0}, {255, 255, 254}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(p + i * 4, colours[i], 3);
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    const std::vector<uint8_t> image = atlas.fillEdgeAtlas();
    const auto alpha = [&](int32_t x, int32_t y) { return image[(static_cast<std::size_t>(y) * 2048 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(4, 4 + 63), 0); // tile row 0 lands lowest
    EXPECT_EQ(alpha(5, 4 + 63), 128);
    EXPECT_EQ(alpha(6, 4 + 63), 255);
    EXPECT_EQ(alpha(7, 4 + 63), 128); // the rest of the tile is black
    // The ramp under the tiles: blue x / 2, red 255 - y / 2, alpha 128.
    const uint8_t* ramp = &image[(static_cast<std::size_t>(100) * 2048 + 300) * 4];
    EXPECT_EQ((std::array<uint8_t, 4>{ramp[0], ramp[1], ramp[2], ramp[3]}), (std::array<uint8_t, 4>{150, 0, 205, 128}));
}

struct UV {
    float u[4] = {};
    float v[4] = {};
};

TEST(TerrainAtlasTest, QuartersAndSteepCells)
{
    GlobalDataScope global;
    global.data.adjustCliffTextures = true;
    std::vector<uint8_t> heights(64, 0);
    // Cell (2, 2): corner 0 low, corners 1..3 at 32 (r = 2, G = 2).
    heights[2 * 8 + 3] = heights[3 * 8 + 3] = heights[3 * 8 + 2] = 32;
    // Cell (4, 4): corners within 23 steps.
    heights[4 * 8 + 5] = 23;
    // Cell (7, 2): its corner x + 1 is clamped to its own row, not read from (0, 3).
    heights[3 * 8 + 0] = 200;
    AtlasFixture f(meadow(heights));
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    // The writer puts tile index 0 (tile 0, lower left quarter) on every cell; tile 0 is at (4, 68).
    UV uv;
    EXPECT_FALSE(atlas.getUVData(4, 4, uv.u, uv.v, false));
    EXPECT_EQ((std::array<float, 4>{uv.u[0], uv.u[1], uv.u[2], uv.u[3]}),
              (std::array<float, 4>{4 / 2048.0f, 36 / 2048.0f, 36 / 2048.0f, 4 / 2048.0f}));
    EXPECT_EQ((std::array<float, 4>{uv.v[0], uv.v[1], uv.v[2], uv.v[3]}),
              (std::array<float, 4>{132 / 256.0f, 132 / 256.0f, 100 / 256.0f, 100 / 256.0f}));
    EXPECT_FALSE(atlas.getUVData(4, 4, uv.u, uv.v, true));
    EXPECT_FLOAT_EQ(uv.u[1], 68 / 2048.0f);
    EXPECT_FLOAT_EQ(uv.v[2], 68 / 256.0f);

    // One low corner: v0 = top + span / G = 100/256 + 128/256 / 2; then the block's bottom (132)
    // pulls every v up by the 32/256 it lies below.
    EXPECT_TRUE(atlas.getUVData(2, 2, uv.u, uv.v, false));
    EXPECT_FLOAT_EQ(uv.v[0], 132 / 256.0f);
    EXPECT_FLOAT_EQ(uv.v[1], 100 / 256.0f);
    EXPECT_FLOAT_EQ(uv.v[2], 68 / 256.0f);
    EXPECT_FLOAT_EQ(uv.u[1], 36 / 2048.0f);

    EXPECT_FALSE(atlas.getUVData(7, 2, uv.u, uv.v, false));
    // The last row and the cell before it answer true, unstretched.
    EXPECT_TRUE(atlas.getUVData(7, 6, uv.u, uv.v, false));
    EXPECT_FALSE(atlas.getUVData(6, 6, uv.u, uv.v, false));
    EXPECT_FLOAT_EQ(uv.v[0], 132 / 256.0f);

    // A cell outside the map (tile index 0) reads no corners.
    EXPECT_FALSE(atlas.getUVData(-3, 2, uv.u, uv.v, false));
    EXPECT_FALSE(atlas.getUVData(8, 2, uv.u, uv.v, false));

    global.data.adjustCliffTextures = false;
    EXPECT_FALSE(atlas.getUVData(2, 2, uv.u, uv.v, false));
}

// Answers kept for the draw window follow the heights: an edit of the logic map's heights (a
// crater) stretches a cell that was flat when first asked, and flattening it again undoes that.
TEST(TerrainAtlasTest, AnswersFollowHeightEdits)
{
    GlobalDataScope global;
    global.data.adjustCliffTextures = true;
    AtlasFixture f(meadow());
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    ASSERT_GT(f.render->getDrawWidth(), 3);
    UV flat, steep, again;
    EXPECT_FALSE(atlas.getUVData(2, 2, flat.u, flat.v, false));
    EXPECT_FALSE(atlas.getUVData(2, 2, flat.u, flat.v, false));
    f.logic->setRawHeight(2, 2, 40); // corner 0 of cell (2, 2) well above the others
    EXPECT_TRUE(atlas.getUVData(2, 2, steep.u, steep.v, false));
    const auto vs = [](const UV& uv) { return std::array<float, 4>{uv.v[0], uv.v[1], uv.v[2], uv.v[3]}; };
    EXPECT_NE(vs(steep), vs(flat));
    f.logic->setRawHeight(2, 2, 0);
    EXPECT_FALSE(atlas.getUVData(2, 2, again.u, again.v, false));
    EXPECT_EQ(vs(again), vs(flat));
}

// ... and the draw offset: the same relative cell is another map cell after the window moves.
TEST(TerrainAtlasTest, AnswersFollowTheDrawOffset)
{
    GlobalDataScope global;
    global.data.adjustCliffTextures = true;
    std::vector<uint8_t> heights(300 * 4, 0);
    heights[1 * 300 + 10] = 40; // corner 0 of map cell (10, 1)
    MapWriter writer;
    writer.setHeights(300, 4, 0, heights);
    writer.setTextureClass(writer.addTextureClass("Meadow"), 0, 0, 300, 4);
    AtlasFixture f(std::move(writer));
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    ASSERT_LT(f.render->getDrawWidth(), 300);
    UV uv;
    EXPECT_FALSE(atlas.getUVData(0, 1, uv.u, uv.v, false));
    EXPECT_TRUE(atlas.getUVData(10, 1, uv.u, uv.v, false));
    ASSERT_TRUE(f.render->setDrawOffset(10, 0));
    EXPECT_TRUE(atlas.getUVData(0, 1, uv.u, uv.v, false));
    EXPECT_FALSE(atlas.getUVData(10, 1, uv.u, uv.v, false));
}

TEST(TerrainAtlasTest, BlendAlphaForEveryDirection)
{
    using Tile = WorldHeightMap::BlendedTile;
    struct Case {
        const char* name;
        Tile tile;
        std::array<uint8_t, 4> alpha;
        bool flip;
    };
    const auto tile = [](uint8_t h, uint8_t v, uint8_t r, uint8_t l, uint8_t inverted, uint8_t longDiagonal,
                         int32_t edge = -1) { return Tile{4, h, v, r, l, inverted, longDiagonal, edge}; };
    const Case cases[] = {
        {"horizontal", tile(1, 0, 0, 0, 0, 0), {0, 255, 255, 0}, false},
        {"horizontal inverted", tile(1, 0, 0, 0, 1, 0), {255, 0, 0, 255}, false},
        {"horizontal flipped", tile(1, 0, 0, 0, 2, 0), {0, 255, 255, 0}, true},
        {"vertical", tile(0, 1, 0, 0, 0, 0), {0, 0, 255, 255}, false},
        {"vertical inverted", tile(0, 1, 0, 0, 1, 0), {255, 255, 0, 0}, false},
        {"right", tile(0, 0, 1, 0, 0, 0), {0, 0, 255, 0}, true},
        {"right long", tile(0, 0, 1, 0, 0, 1), {0, 255, 255, 255}, true},
        {"right inverted", tile(0, 0, 1, 0, 1, 0), {0, 255, 0, 0}, false},
        {"right inverted long", tile(0, 0, 1, 0, 1, 1), {255, 255, 255, 0}, false},
        {"left", tile(0, 0, 0, 1, 0, 0), {0, 0, 0, 255}, false},
        {"left long", tile(0, 0, 0, 1, 0, 1), {255, 0, 255, 255}, false},
        {"left inverted", tile(0, 0, 0, 1, 1, 0), {255, 0, 0, 0}, true},
        {"left inverted long", tile(0, 0, 0, 1, 1, 1), {255, 255, 0, 255}, true},
        {"custom edge", tile(0, 0, 1, 0, 0, 1, 0), {0, 0, 0, 0}, false},
    };
    MapWriter writer = meadow();
    writer.addEdgeClass("Edge", 0, 1);
    int32_t x = 0;
    for (const Case& c : cases) {
        writer.setBlend(x % 7, x / 7, writer.addBlendedTile(c.tile));
        ++x;
    }
    AtlasFixture f(writer);
    const TerrainAtlas atlas(*f.render, f.tiles, f.edges);
    x = 0;
    for (const Case& c : cases) {
        UV uv;
        std::array<uint8_t, 4> alpha{};
        bool flip = !c.flip;
        atlas.getAlphaUVData(x % 7, x / 7, uv.u, uv.v, alpha.data(), &flip, false);
        EXPECT_EQ(alpha, c.alpha) << c.name;
        EXPECT_EQ(flip, c.flip) << c.name;
        EXPECT_FLOAT_EQ(uv.u[0], 68 / 2048.0f) << c.name; // blend index 4: tile 1 at (68, 68), left quarter
        ++x;
    }
    // Full-tile mode and cells without a blend: base tile, no alpha, no flip.
    UV uv;
    std::array<uint8_t, 4> alpha{9, 9, 9, 9};
    bool flip = true;
    atlas.getAlphaUVData(0, 0, uv.u, uv.v, alpha.data(), &flip, true);
    EXPECT_EQ(alpha, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(flip);
    bool cliff = true;
    EXPECT_FALSE(atlas.getExtraAlphaUVData(0, 0, uv.u, uv.v, alpha.data(), &flip, &cliff));
    EXPECT_TRUE(atlas.getExtraAlphaUVData(-1, 0, uv.u, uv.v, alpha.data(), &flip, &cliff));
}

} // namespace
