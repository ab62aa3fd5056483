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

std::string dds(uint32_t width, uint32_t height, uint32_t format, std::vector<Fill> levels = {Fill{}},
                uint32_t mipLevels = 1, bool extension = false)
{
    ArtWriter::DdsDescription description;
    description.width = width;
    description.height = height;
    description.format = format;
    description.mipLevels = mipLevels;
    description.extensionHeader = extension;
    description.levels = std::move(levels);
    return ArtWriter::Write_Dds(description);
}

void put32(std::string& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Blue, green, red, alpha of pixel (x, y) of a tile, y counted from the bottom.
std::array<uint8_t, 4> pixelAt(const TileData& tile, int32_t x, int32_t y)
{
    const uint8_t* p = tile.pixels() + (static_cast<std::size_t>(y) * tile.size() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(TileImageTest, ClassWidthFromTileCount)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},  {1, 1},  {3, 1},  {4, 2},  {8, 2},  {9, 3},    {15, 3},
                                                 {16, 4}, {24, 4}, {25, 5}, {35, 5}, {36, 6}, {48, 6},   {49, 7},
                                                 {63, 7}, {64, 8}, {80, 8}, {81, 9}, {99, 9}, {100, 10}, {500, 10}};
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

// A DDS file's tile size is its width over the class width when that is a tile size, else 64.
TEST(TileImageTest, DdsTileSizeFollowsTheClassWidth)
{
    const TileFile file;
    const std::string odd = dds(192, 192, 87, {Fill::Solid({10, 20, 30, 40})});
    EXPECT_EQ(file.countTiles(odd, nullptr, 1), 9); // 192 is no tile size: 3 x 3 tiles of 64
    TileTable table;
    std::string reason;
    ASSERT_TRUE(file.readTiles(odd, table, 0, 1, 1, reason)) << reason;
    EXPECT_EQ(table[0]->size(), 64);
    EXPECT_EQ(pixelAt(*table[0], 0, 0), (std::array<uint8_t, 4>{30, 20, 10, 40}));

    const std::string wide = dds(512, 512, 71, {Fill::Solid({255, 0, 0, 255})});
    EXPECT_EQ(file.countTiles(wide, nullptr, 2), 4);
    ASSERT_TRUE(file.readTiles(wide, table, 4, 2, 4, reason)) << reason;
    EXPECT_EQ(table[4]->size(), 256);
    EXPECT_EQ(pixelAt(*table[7], 255, 255), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    // Three across need more tiles than 512 pixels hold at 64 (3 does not divide 512).
    EXPECT_EQ(file.countTiles(wide, nullptr, 3), 64);
}

// Every accepted format decodes into blue, green, red, alpha with rows from the bottom up; the
// reduction picks a lower level, never past the last.
TEST(TileImageTest, DdsFormatsDecodeBottomUp)
{
    const Fill top{Fill::CHECKER, {200, 100, 50, 128}, {0, 0, 0, 255}, 4}; // first colour at the top left
    const struct {
        uint32_t format;
        std::array<uint8_t, 4> topLeft;
    } cases[] = {
        {28, {50, 100, 200, 128}}, {29, {50, 100, 200, 128}}, {87, {50, 100, 200, 128}}, {88, {50, 100, 200, 255}},
        {91, {50, 100, 200, 128}}, {93, {50, 100, 200, 255}}, {80, {0, 0, 200, 255}}, // one red channel
    };
    // The writer makes the unsigned formats; an sRGB file has their bytes under another number, and
    // a BC4 file is made of hand-built blocks (the top left one red 200, the rest 0).
    const auto file = [&top](uint32_t format) {
        const uint32_t plain = format == 29 ? 28 : format == 91 ? 87 : format == 93 ? 88 : format;
        std::string bytes = dds(8, 8, plain == 80 ? 28 : plain, {top}, 1, true);
        put32(bytes, 128, format);
        if (format == 80) {
            bytes.resize(148 + 32);
            std::fill(bytes.begin() + 148, bytes.end(), '\0');
            bytes[148] = static_cast<char>(200);
        }
        return bytes;
    };
    for (const auto& c : cases) {
        TileImage image;
        std::string reason;
        ASSERT_TRUE(TileFile().decode(file(c.format), image, reason)) << c.format << reason;
        ASSERT_EQ(image.width, 8);
        const uint8_t* p = &image.pixels[(7u * 8u) * 4u]; // the top row is stored last
        EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.topLeft) << c.format;
        EXPECT_EQ(image.pixels[2], 0) << c.format; // bottom left: a black cell
    }
    for (const uint32_t format : {71u, 98u}) {
        TileImage image;
        std::string reason;
        ASSERT_TRUE(TileFile().decode(dds(8, 8, format, {Fill::Solid({0, 0, 255, 255})}), image, reason)) << reason;
        EXPECT_NEAR(image.pixels[0], 255, 2) << format;
        EXPECT_NEAR(image.pixels[2], 0, 2) << format;
    }
    const std::string chain = dds(256, 256, 87, {Fill::Solid({1, 1, 1, 255}), Fill::Solid({2, 2, 2, 255})}, 3);
    TileImage image;
    std::string reason;
    ASSERT_TRUE(TileFile(1).decode(chain, image, reason)) << reason;
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.pixels[0], 2);
    ASSERT_TRUE(TileFile(9).decode(chain, image, reason)) << reason;
    EXPECT_EQ(image.width, 64);                              // the last of three levels
    EXPECT_EQ(TileFile(1).countTiles(chain, nullptr, 1), 1); // 128 wide at that level: one tile
}

TEST(TileImageTest, DdsRefusalReasons)
{
    std::string array = dds(4, 4, 71, {Fill{}}, 1, true);
    put32(array, 140, 2);
    array += array.substr(148);
    std::string cube = dds(4, 4, 71, {Fill{}}, 1, true);
    put32(cube, 136, 4);
    for (int face = 1; face < 6; ++face)
        cube += cube.substr(148, 8);
    std::string damaged = dds(4, 4, 87);
    put32(damaged, 4, 100); // header size
    const std::pair<std::string, const char*> cases[] = {
        {std::string("DDS ") + std::string(60, '\0'), "DDS header unreadable"},
        {damaged, "DDS unreadable"},
        {array, "DDS is not a single 2D image"},
        {cube, "DDS is not a single 2D image"},
        {dds(4097, 4, 71), "DDS size out of range"},
        {dds(4, 4, 77), "DDS format not BC1, BC4, BC7 or 8-bit RGBA"},
        {dds(4, 4, 85), "DDS format not BC1, BC4, BC7 or 8-bit RGBA"},
    };
    for (const auto& [bytes, expected] : cases) {
        TileImage image;
        std::string reason;
        EXPECT_FALSE(TileFile().decode(bytes, image, reason)) << expected;
        EXPECT_EQ(reason, expected);
    }
}
