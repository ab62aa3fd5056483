// The DDS container parser on files made by the art writer, and on headers it must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

// A 16 × 8 BC1 file with its full mip chain. The layout test expects exactly these sizes, and the
// refusal test damages copies of it.
std::string Bc1_Chain_File()
{
    ArtWriter::DdsDescription description;
    description.width = 16;
    description.height = 8;
    description.format = TexConv::FORMAT_BC1_UNORM;
    // 0 asks the writer for every level down to 1 × 1: five for this size. The single fill below
    // serves them all.
    description.mipLevels = 0;
    description.levels = {ArtWriter::Fill::Checker({255, 0, 0, 255}, {0, 0, 255, 255}, 2)};
    return ArtWriter::Write_Dds(description);
}

// Writes value with its lowest byte first, as DDS stores numbers: 65536 becomes 00 00 01 00. The
// offset counts from the start of the file, including the 4-byte magic. Nothing checks the range,
// so offset + 4 must not exceed the file's size.
void Set32(std::string& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = char(value >> (8 * i) & 0xFF);
}

bool Parse(const std::string& file, TexConv::DdsContainer& container, std::string& reason)
{
    return TexConv::Parse_Dds_Container(reinterpret_cast<const uint8_t*>(file.data()), file.size(), container, &reason);
}

TEST(TexConvTest, DdsParserLaysOutAFullBc1Chain)
{
    const std::string file = Bc1_Chain_File();
    TexConv::DdsContainer dds;
    std::string reason;
    ASSERT_TRUE(Parse(file, dds, reason)) << reason;
    // BC1 has a four-character code in the plain header, so the data starts right after the magic
    // and header, at 4 + 124 = 128.
    EXPECT_FALSE(dds.hasExtension);
    EXPECT_EQ(dds.dxgiFormat, uint32_t(TexConv::FORMAT_BC1_UNORM));
    EXPECT_TRUE(dds.blockCompressed);
    EXPECT_EQ(dds.unitBytes, 8u);
    ASSERT_EQ(dds.mipLevels, 5u);
    // Sizes count whole 4 × 4 blocks of 8 bytes: 16 × 8 is 4 · 2 blocks, 64 bytes, so level 1
    // starts at 128 + 64 = 192. The levels below 4 × 4 still take one block each.
    struct Expected {
        uint64_t offset;
        uint64_t size;
        uint32_t width;
        uint32_t height;
    } levels[] = {{128, 64, 16, 8}, {192, 16, 8, 4}, {208, 8, 4, 2}, {216, 8, 2, 1}, {224, 8, 1, 1}};
    ASSERT_EQ(dds.levels.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dds.Level(0, i).offset, levels[i].offset) << "level " << i;
        EXPECT_EQ(dds.Level(0, i).size, levels[i].size) << "level " << i;
        EXPECT_EQ(dds.Level(0, i).width, levels[i].width) << "level " << i;
        EXPECT_EQ(dds.Level(0, i).height, levels[i].height) << "level " << i;
    }
    // The last level ends the file: 224 + 8.
    EXPECT_EQ(file.size(), 232u);
}

TEST(TexConvTest, DdsParserReadsTheExtensionHeader)
{
    ArtWriter::DdsDescription description;
    description.width = 8;
    description.height = 8;
    description.format = TexConv::FORMAT_BC7_UNORM;
    description.levels = {ArtWriter::Fill::Solid({1, 2, 3, 4})};
    const std::string file = ArtWriter::Write_Dds(description);
    TexConv::DdsContainer dds;
    std::string reason;
    ASSERT_TRUE(Parse(file, dds, reason)) << reason;
    EXPECT_TRUE(dds.hasExtension);
    EXPECT_EQ(dds.dxgiFormat, uint32_t(TexConv::FORMAT_BC7_UNORM));
    EXPECT_EQ(dds.unitBytes, 16u);
    // The extension header adds 20 bytes to the 128.
    EXPECT_EQ(dds.dataOffset, 148u);
    ASSERT_EQ(dds.levels.size(), 1u);
    EXPECT_EQ(dds.levels[0].size, 64u);
    // A row here is a row of blocks: 8 texels are 2 blocks of 16 bytes, and two such rows make the
    // 64 bytes above.
    EXPECT_EQ(dds.levels[0].rowPitch, 32u);
}

TEST(TexConvTest, DdsParserRefusesSizesPastTheFile)
{
    // Offsets used below: 8 flags, 12 height, 16 width, 24 depth, 28 level count, 80 pixel format
    // flags, 84 four-character code, 88 bits per pixel, 112 further capabilities.
    const std::string good = Bc1_Chain_File();
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* reason;
    } cases[] = {
        // 65536 × 65536 BC1 is 2 GiB of level 0: more than 32 bits of chain, far more than the file.
        {"huge size",
         [](std::string& f) {
             Set32(f, 12, 65536);
             Set32(f, 16, 65536);
             // One level, so that the refusal comes from level 0's size alone.
             Set32(f, 28, 1);
         },
         "the levels run past the end of the file"},
        // A volume of 65536 × 65536 × 2^32 32-bit pixels: the level size itself passes 64 bits.
        {"volume overflow",
         [](std::string& f) {
             Set32(f, 8, 0x801007); // caps, size, format, depth
             Set32(f, 12, 65536);
             Set32(f, 16, 65536);
             Set32(f, 24, 0xFFFFFFFF); // depth
             Set32(f, 28, 1);
             // Replaces the four-character flag, so the size is worked out from 32-bit pixels,
             // about 2^66 bytes in all, instead of BC1 blocks.
             Set32(f, 80, 0x41); // RGB with alpha
             Set32(f, 88, 32);
             Set32(f, 112, 0x200000); // volume
         },
         "a level's size overflows 64 bits"},
        {"chain past the file", [](std::string& f) { f.resize(f.size() - 1); },
         "the levels run past the end of the file"},
        {"too many levels", [](std::string& f) { Set32(f, 28, 6); }, "more mip levels than the size has"},
        {"no magic", [](std::string& f) { f[0] = 'X'; }, "no DDS magic"},
        {"zero width", [](std::string& f) { Set32(f, 16, 0); }, "width or height is 0"},
        {"unknown code", [](std::string& f) { Set32(f, 84, 0x39545844); }, "unknown four-character code"},
        {"short", [](std::string& f) { f.resize(100); }, "shorter than the DDS headers"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so no damage carries over to the next.
        std::string file = good;
        c.damage(file);
        TexConv::DdsContainer dds;
        std::string reason;
        EXPECT_FALSE(Parse(file, dds, reason)) << c.name;
        // Comparing the reason proves that the intended check refused the file. For instance, 6
        // levels must fail as one more than 16 × 8 allows, not as data past the end.
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

} // namespace
