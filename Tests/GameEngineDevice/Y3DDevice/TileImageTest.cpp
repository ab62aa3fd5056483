// Terrain tile images: class widths, TGA decoding and the cut into tiles.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

namespace {

using ArtWriter::Fill;
using ArtWriter::Rgba;

std::string tga(uint32_t width, uint32_t height, Fill fill, std::string id = {}, bool runLength = false,
                uint32_t bits = 32)
{
    ArtWriter::TgaDescription description;
    description.width = width;
    description.height = height;
    description.bitsPerPixel = bits;
    description.fill = fill;
    description.imageId = std::move(id);
    description.runLength = runLength;
    return ArtWriter::Write_Tga(description);
}

// Blue, green, red, alpha of pixel (x, y) of a tile, y counted from the bottom.
std::array<uint8_t, 4> pixelAt(const TileData& tile, int32_t x, int32_t y)
{
    const uint8_t* p = tile.pixels() + (static_cast<std::size_t>(y) * tile.size() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(TileImageTest, ClassWidthFromTileCount)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},  {1, 1},  {3, 1},  {4, 2},  {8, 2},   {9, 3},   {15, 3},
                                                 {16, 4}, {24, 4}, {25, 5}, {35, 5}, {36, 6},  {48, 6},  {49, 7},
                                                 {63, 7}, {64, 8}, {80, 8}, {81, 9}, {99, 9},  {100, 10}, {500, 10}};
    for (const auto& [count, width] : cases)
        EXPECT_EQ(classWidthForTileCount(count), width) << count;
}

TEST(TileImageTest, TileSizesAndCounts)
{
    const TileFile file;
    // "TQTS" then '4': 256-pixel tiles, so 1,024 pixels are 4 tiles across.
    const std::string big = tga(1024, 1024, Fill::Solid({1, 2, 3, 4}), "TQTS4");
    EXPECT_EQ(file.countTiles(big), 16);
    TileTable table;
    std::string reason;
    ASSERT_TRUE(file.readTiles(big, table, 0, 4, 16, reason)) << reason;
    EXPECT_EQ(table[0]->size(), 256);
    EXPECT_EQ(table[15]->size(), 256);
    EXPECT_EQ(table[16], nullptr);
    // Four bytes of ID are not enough for the marker; '3' is no scale.
    EXPECT_EQ(file.countTiles(tga(1024, 1024, Fill{}, "TQTS")), 0); // 16 tiles across at 64
    EXPECT_EQ(file.countTiles(tga(256, 256, Fill{}, "TQTS3")), 16);
    // More than 10 tiles across counts none, so a class of any size is refused.
    const std::string wide = tga(11 * 64, 64, Fill{});
    EXPECT_EQ(file.countTiles(wide), 0);
    EXPECT_FALSE(file.readTiles(wide, table, 0, 1, 1, reason));
    EXPECT_EQ(reason, "too few tiles");
    // Half a tile square counts as one tile only when asked.
    bool half = false;
    EXPECT_EQ(file.countTiles(tga(32, 32, Fill{}), &half), 1);
    EXPECT_TRUE(half);
    EXPECT_EQ(file.countTiles(tga(32, 32, Fill{})), 0);
}

TEST(TileImageTest, RefusalReasons)
{
    const TileFile file;
    TileImage image;
    std::string reason;
    std::string tooTall = tga(4, 4, Fill{});
    tooTall[14] = 0x01;
    tooTall[15] = 0x10; // 4,097 rows
    const std::string mapped = [] {
        ArtWriter::TgaDescription description;
        description.bitsPerPixel = 8;
        description.palette = true;
        return ArtWriter::Write_Tga(description);
    }();
    const std::pair<std::string, const char*> cases[] = {
        {"", "no data"},
        {std::string(17, '\0'), "TGA header incomplete"},
        {mapped, "TGA is not true colour (type 2 or 10)"},
        {tga(4, 4, Fill{}, {}, false, 16), "TGA is not 24 or 32 bit"},
        {tooTall, "TGA size out of range"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_FALSE(file.decode(bytes, image, reason)) << expected;
        EXPECT_EQ(reason, expected);
    }
}

// Run-length packets may run across row ends; the decoded pixels are those of the raw file, and a
// 24-bit pixel gets alpha 255.
TEST(TileImageTest, RunLengthDecodesLikeRaw)
{
    const TileFile file;
    for (const uint32_t bits : {24u, 32u}) {
        const Fill fill = Fill::Checker({10, 20, 30, 40}, {200, 100, 50, 25}, 3);
        const std::string raw = tga(5, 7, fill, {}, false, bits);
        const std::string packed = tga(5, 7, fill, "id", true, bits);
        ASSERT_EQ(packed[2], 10);
        TileImage a, b;
        std::string reason;
        ASSERT_TRUE(file.decode(raw, a, reason)) << reason;
        ASSERT_TRUE(file.decode(packed, b, reason)) << reason;
        EXPECT_EQ(a.pixels, b.pixels) << bits;
        // Bottom row first: (0, 0) of the decoded image is the art's bottom-left pixel, row 6 of
        // the art: checker cell row 2, column 0, so the first colour.
        EXPECT_EQ((std::array<uint8_t, 4>{a.pixels[0], a.pixels[1], a.pixels[2], a.pixels[3]}),
                  (std::array<uint8_t, 4>{30, 20, 10, uint8_t(bits == 24 ? 255 : 40)}));
    }
    // A packet cut short by the end of the data leaves the rest 0.
    std::string cut = tga(4, 4, Fill::Solid({9, 9, 9, 9}), {}, true);
    cut.resize(cut.size() - 4);
    TileImage image;
    std::string reason;
    ASSERT_TRUE(file.decode(cut, image, reason));
    EXPECT_EQ(image.pixels.size(), 64u);
    EXPECT_EQ(image.pixels[63], 0);
}

// Image pixel (row, column), rows from the bottom, lands in tile w x (row / 64) + column / 64.
TEST(TileImageTest, TilesAreCutFromTheBottomLeftAndBuildTheirMips)
{
    const Rgba first{255, 0, 0, 255};
    const Rgba second{0, 0, 255, 255};
    const std::string file = tga(128, 128, Fill::Checker(first, second, 64)); // top left: first
    TileTable table;
    std::string reason;
    ASSERT_TRUE(TileFile().readTiles(file, table, 8, 2, 4, reason)) << reason;
    const std::array<uint8_t, 4> red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    EXPECT_EQ(pixelAt(*table[8], 5, 5), blue);  // bottom left
    EXPECT_EQ(pixelAt(*table[9], 5, 5), red);   // bottom right
    EXPECT_EQ(pixelAt(*table[10], 5, 5), red);  // top left
    EXPECT_EQ(pixelAt(*table[11], 5, 5), blue); // top right

    // Mips: 2 x 2 boxes rounded to nearest, down to 1 x 1.
    const std::string fine = tga(64, 64, Fill::Checker({0, 0, 0, 0}, {255, 255, 255, 255}, 1));
    ASSERT_TRUE(TileFile().readTiles(fine, table, 0, 1, 1, reason)) << reason;
    EXPECT_EQ(table[0]->levels(), 6);
    EXPECT_EQ(table[0]->mip(1).size(), 32u * 32u * 4u);
    EXPECT_EQ(table[0]->mip(1)[0], 128); // (0 + 255 + 255 + 0 + 2) >> 2
    EXPECT_EQ(table[0]->mip(6).size(), 4u);
    EXPECT_EQ(table[0]->meanColor(), (std::array<uint8_t, 4>{128, 128, 128, 128}));
}

// The texture pack's reduction halves a high-detail image while its tiles stay at least 64 pixels.
TEST(TileImageTest, ReductionStopsAtSixtyFourPixelTiles)
{
    const std::string file = tga(256, 256, Fill::Solid({40, 80, 120, 255}), "TQTS2");
    TileImage image;
    std::string reason;
    ASSERT_TRUE(TileFile(2).decode(file, image, reason)) << reason;
    EXPECT_EQ(image.tileSize, 64);
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(TileFile(2).countTiles(file), 4);
    // A 64-pixel-tile file is never halved.
    ASSERT_TRUE(TileFile(3).decode(tga(128, 128, Fill{}), image, reason));
    EXPECT_EQ(image.width, 128);
}

TEST(TileImageTest, ResizeToTheLargestTile)
{
    TileData small(64), large(128);
    for (int32_t i = 0; i < 64 * 64; ++i)
        small.pixels()[i * 4] = static_cast<uint8_t>(i % 64 < 32 ? 0 : 200);
    std::vector<TileData*> tiles{&small, &large, nullptr};
    EXPECT_EQ(resizeTiles(tiles, true, 64), 2);
    EXPECT_EQ(small.size(), 128);
    EXPECT_EQ(pixelAt(small, 63, 0)[0], 0);
    EXPECT_EQ(pixelAt(small, 64, 0)[0], 200);
    EXPECT_EQ(resizeTiles({}, false, 128), 2);
    // Shrinking averages each block.
    large.resize(64, false);
    EXPECT_EQ(large.size(), 64);
}

} // namespace
