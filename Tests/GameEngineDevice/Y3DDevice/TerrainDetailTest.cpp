// The ground kinds of terrain textures and the per-vertex class map.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/VertexClassMap.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TerrainDetailTest, GroundKindLines)
{
    const std::string key48(48, 'k');
    const std::string key47(47, 'j');
    GroundDetailNames names;
    names.parse("; ground kinds\n"
                "Rock.tga = FELS\r\n"
                "Cliff.tga=felsen\n"
                "\tGrass.tga\t= Gras ; lawns\n" +
                key48 + " = sand\n" + key47 + " = sand\n" +
                "NoEquals sand\n"
                " = erde\n"
                "Road.tga = asphalt\n"
                "rock.tga = schnee\n"
                "Last.tga = keins");
    const std::pair<std::string, int32_t> cases[] = {
        {"ROCK.TGA", 6}, {"Cliff.tga", 0}, {"grass.tga", 1}, {key48, 0}, {key47, 5},
        {"Road.tga", 8}, {"Unknown.tga", 0}, {"Last.tga", 0},
    };
    for (const auto& [file, kind] : cases)
        EXPECT_EQ(names.kindOf(file), kind) << file;
    // Rock (first match), Grass, key47, Road, rock, Last.
    EXPECT_EQ(names.entries().size(), 6u);
}

TEST(TerrainDetailTest, AtMostFiveHundredTwelveEntriesAndLongLinesCut)
{
    std::string text;
    for (int i = 0; i < 520; ++i)
        text += "t" + std::to_string(i) + " = kies\n";
    GroundDetailNames names;
    names.parse(text);
    EXPECT_EQ(names.entries().size(), 512u);
    EXPECT_EQ(names.kindOf("t511"), 4);
    EXPECT_EQ(names.kindOf("t512"), 0);
    // A line is read to 255 characters: a value pushed past them is lost.
    names.parse("a =" + std::string(251, ' ') + " sand\nb = sand");
    EXPECT_EQ(names.kindOf("a"), 0);
    EXPECT_EQ(names.kindOf("b"), 5);
}

// A 6 x 6 map of one class 2 tiles wide laid in its tiling, except cell (3, 1); cell (2, 2) has a
// cliff info, so the four vertices of its corners carry no classes.
TEST(TerrainDetailTest, VertexClassMapCountsDeviatingCellsAndSkipsCliffs)
{
    Tests::MapReadScope scope;
    MapWriter writer;
    writer.setHeights(6, 6, 0, std::vector<uint8_t>(36, 0));
    writer.addTextureClass("Meadow");
    writer.addTextureClass("Shingle");
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            writer.setTileIndex(x, y, static_cast<uint16_t>((2 * ((y / 2) % 2) + (x / 2) % 2) << 2 | (y & 1) << 1 | (x & 1)));
    writer.setTileIndex(3, 1, 2 << 2);
    writer.setTileIndex(5, 5, 0); // the last row and column hold no cell
    writer.setCliffInfo(2, 2, writer.addCliffInfo({}));
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TileTable tiles, edges;
    const TerrainAtlas atlas(render, tiles, edges);
    const VertexClassMap classes = buildVertexClassMap(render, atlas);
    EXPECT_EQ(classes.deviatingCells, 1);
    ASSERT_EQ(classes.entries.size(), 36u * 4u);
    const auto entry = [&classes](int32_t x, int32_t y) {
        const uint8_t* e = &classes.entries[static_cast<std::size_t>(y * 6 + x) * 4];
        return std::array<uint8_t, 4>{e[0], e[1], e[2], e[3]};
    };
    const std::array<uint8_t, 4> none{0, 0, 0, 0}, meadow{0, 255, 0, 0};
    for (const auto& [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
        EXPECT_EQ(entry(x, y), none) << x << ", " << y;
    EXPECT_EQ(entry(1, 1), meadow);
    EXPECT_EQ(entry(0, 0), meadow); // one touching cell
    EXPECT_EQ(entry(5, 5), meadow);
}

// Kinds come from the class's terrain type's texture file; colours are the mean of the class's tiles.
TEST(TerrainDetailTest, GroundDetailGridOfTwoClasses)
{
    Tests::MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(Tests::loadDefinitions("Terrain Grass\n  Texture = Grass.tga\nEnd\nTerrain Rock\n  Texture = Rock.tga\nEnd\n"), "");
    MapWriter writer;
    writer.setHeights(6, 6, 0, std::vector<uint8_t>(36, 0));
    writer.addTextureClass("Grass");
    writer.setTextureClass(writer.addTextureClass("Rock"), 0, 0, 3, 3);
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TileTable tiles, edges;
    for (std::size_t t = 0; t < 8; ++t) {
        tiles[t] = std::make_unique<TileData>(64);
        uint8_t* p = tiles[t]->pixels();
        for (int32_t i = 0; i < 64 * 64; ++i, p += 4) {
            const uint8_t grass[4] = {10, 20, 30, 255};
            const uint8_t rock[4] = {uint8_t(t >= 6 ? 255 : 0), 0, 0, 255};
            std::memcpy(p, t < 4 ? grass : rock, 4);
        }
    }
    const TerrainAtlas atlas(render, tiles, edges);
    GroundDetailNames names;
    names.parse("rock.tga = fels\n");
    TerrainDetailTable grid;
    EXPECT_EQ(buildGroundDetailGrid(render, atlas, tiles, names, grid), 1);
    EXPECT_EQ(grid.atlasHeight, 256.0f);
    EXPECT_EQ(grid.rows, 4);
    EXPECT_EQ(grid.columns, 28);
    // Grass at grid (0, 0), rock at column 2 (atlas x 148): 6 | 148 % 64 << 8 | 4 << 16.
    const uint32_t rockWord = 6u | 20u << 8 | 4u << 16;
    for (const int32_t cell : {0, 1, 28, 29}) {
        EXPECT_EQ(grid.classWords[cell], 0u) << cell;
        EXPECT_EQ(grid.averageColours[cell], 0xFF1E140Au) << cell;
    }
    for (const int32_t cell : {2, 3, 30, 31}) {
        EXPECT_EQ(grid.classWords[cell], rockWord) << cell;
        EXPECT_EQ(grid.averageColours[cell], 0xFF000080u) << cell; // 127.5 rounds up
    }
    EXPECT_EQ(grid.classWords[4], 0u);
    EXPECT_EQ(grid.averageColours[56], 0u);
}

} // namespace

