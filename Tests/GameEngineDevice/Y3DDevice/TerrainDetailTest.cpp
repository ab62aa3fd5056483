// The ground kinds of terrain textures and the per-vertex class map.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/VertexClassMap.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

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

} // namespace
