// DDSFileClass over DDS files from the art writer (in memory, and through the file factory for the
// name rules): level counts, sizes and offsets, refusals, and level copies (same format at the
// destination's pitch, decoded, resampled, shifted).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DdsFile.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

// Writes DDS files in memory with the art writer, opens them with DDSFileClass and compares sizes,
// offsets and copied levels with values worked out by hand. Opening reads the header and decides
// on refusal; Load_Data must follow before Get_Data or Copy_Level is used. The formats are passed
// as the numbers of the DDS extension header, such as 71 for DXT1 and 77 for DXT5. BC7 support is
// a device-wide setting, so the fixture turns it on before each test and resets it afterwards.
std::string Dds(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, bool extension = false,
                std::vector<ArtWriter::Fill> fills = {ArtWriter::Fill{}})
{
    ArtWriter::DdsDescription description;
    description.width = width;
    description.height = height;
    description.format = format;
    description.mipLevels = levels;
    description.extensionHeader = extension;
    description.levels = std::move(fills);
    return ArtWriter::Write_Dds(description);
}

// Often called with a temporary that is gone before Load_Data runs, so the tests rely on the
// object not going back to these bytes later.
bool Open(DDSFileClass& dds, const std::string& bytes, uint32_t skip = 0)
{
    return dds.Open_Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), skip);
}

// Overwrites four bytes in place. The offset must leave room for them, and the value goes in with
// the machine's byte order, which has to be little-endian as in the file.
void Put32(std::string& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

class DdsFileTest : public ::testing::Test {
protected:
    void SetUp() override { Device_Caps::Set_Format_Support(YY3D_FORMAT_BC7, true); }
    // The setting is global and one test turns it off, so it must not reach the next test.
    void TearDown() override { Device_Caps::Reset(); }
};

TEST_F(DdsFileTest, LevelsToLoadLeaveOutTheTwoSmallestListedLevels)
{
    DDSFileClass dds;
    // A full chain from 256 down to 1 has nine levels; without 2 × 2 and 1 × 1 seven are left.
    ASSERT_TRUE(Open(dds, Dds(256, 256, 71, 0)));
    EXPECT_EQ(dds.Get_Format(), uint32_t(YY3D_FORMAT_DXT1));
    ASSERT_EQ(dds.Get_Level_Count(), 7u);
    // DXT1 takes 8 bytes for each 4 × 4 block: 64 × 64 blocks make 32768, and each level has a
    // quarter of the one before, down to a single block.
    const uint64_t sizes[7] = {32768, 8192, 2048, 512, 128, 32, 8};
    uint64_t offset = 0;
    for (uint32_t level = 0; level < 7; ++level) {
        EXPECT_EQ(dds.Get_Level_Size(level), sizes[level]) << level;
        // Offsets count from the start of the first level's data, not of the file.
        EXPECT_EQ(dds.Get_Level_Offset(level), offset) << level;
        offset += sizes[level];
    }
    EXPECT_EQ(dds.Get_Width(6), 4u);

    DDSFileClass skipped;
    // Skipping two of the nine levels leaves seven, of which five are loaded, starting at 64 × 64.
    ASSERT_TRUE(Open(skipped, Dds(256, 256, 71, 0), 2));
    EXPECT_EQ(skipped.Get_Level_Count(), 5u);
    EXPECT_EQ(skipped.Get_Width(), 64u);
    // The 128 bytes of magic and header, then the two skipped levels.
    EXPECT_EQ(skipped.Get_Data_Offset(), 128u + 32768u + 8192u);

    DDSFileClass narrow;
    ASSERT_TRUE(Open(narrow, Dds(64, 16, 77, 0)));
    EXPECT_EQ(narrow.Get_Level_Size(3), 32u); // 8 × 2: two 16-byte blocks

    DDSFileClass listed;
    // Three listed levels less two leave one. The files below that list a single level still open
    // with that one.
    ASSERT_TRUE(Open(listed, Dds(256, 256, 71, 3)));
    EXPECT_EQ(listed.Get_Level_Count(), 1u);
}

TEST_F(DdsFileTest, SizesAndFormatsAreCheckedOnOpen)
{
    struct Case {
        const char* what;
        uint32_t width;
        uint32_t height;
        bool accepted;
    };
    const Case cases[] = {
        {"2 x 2", 2, 2, true}, {"4 x 4", 4, 4, true}, {"6 x 6 (above 4, not a multiple)", 6, 6, false}};
    for (const Case& c : cases) {
        // An 8 × 8 file holds the blocks of 6 × 6; its header is given the size to check.
        std::string bytes = Dds(c.width == 6 ? 8 : c.width, c.height == 6 ? 8 : c.height, 71, 1);
        // Bytes 12 and 16 of the file are the height and the width, in that order.
        Put32(bytes, 12, c.height);
        Put32(bytes, 16, c.width);
        DDSFileClass dds;
        EXPECT_EQ(Open(dds, bytes), c.accepted) << c.what;
        EXPECT_EQ(dds.Is_Valid(), c.accepted) << c.what;
    }

    DDSFileClass uncompressed;
    // The size would pass; it is the uncompressed format that is refused.
    EXPECT_FALSE(Open(uncompressed, Dds(4, 4, 87, 1)));

    // BC7 has no code in the old header, so the file needs the extension header.
    const std::string bc7 = Dds(4, 4, 98, 1, true);
    DDSFileClass supported;
    EXPECT_TRUE(Open(supported, bc7));
    // The flag belongs to the class and not to one file, so it is read before the refusal below
    // sets it.
    EXPECT_FALSE(DDSFileClass::Was_BC7_Refused());
    // The same bytes are opened again, so only the missing device support can make the difference.
    Device_Caps::Set_Format_Support(YY3D_FORMAT_BC7, false);
    DDSFileClass unsupported;
    EXPECT_FALSE(Open(unsupported, bc7));
    EXPECT_TRUE(DDSFileClass::Was_BC7_Refused());
}

TEST_F(DdsFileTest, NamesNeedAThreeLetterExtension)
{
    const Tests::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    const std::string bytes = Dds(4, 4, 71, 1);
    ASSERT_TRUE(ArtWriter::Write_File((dir / "rock.dds").string(), bytes));
    // Without the rule "rockdds" would be opened as it is.
    ASSERT_TRUE(ArtWriter::Write_File((dir / "rockdds").string(), bytes));
    DDSFileClass dds;
    // There is no rock.tga: the three letters of the extension are replaced and rock.dds is
    // opened.
    EXPECT_TRUE(dds.Open((dir / "rock.tga").c_str(), 0));
    EXPECT_FALSE(dds.Open((dir / "rockdds").c_str(), 0));
    // Too short to hold a dot and three letters.
    EXPECT_FALSE(dds.Open("ab", 0));
    EXPECT_FALSE(dds.Open((dir / "rock.t").c_str(), 0));
}

TEST_F(DdsFileTest, SameFormatCopiesUseTheDestinationPitch)
{
    const std::string bytes =
        Dds(8, 8, 71, 1, false, {ArtWriter::Fill::Checker({255, 0, 0, 255}, {0, 0, 255, 255}, 4)});
    DDSFileClass dds;
    ASSERT_TRUE(Open(dds, bytes));
    ASSERT_TRUE(dds.Load_Data());
    const uint32_t pitch = 40; // 16 bytes of blocks a row, the rest padding
    // An 8 × 8 DXT1 level is two rows of two blocks. The fill value shows up any write past the 16
    // bytes of a row.
    std::vector<uint8_t> destination(pitch * 2, 0xCD);
    ASSERT_TRUE(dds.Copy_Level(0, YY3D_FORMAT_DXT1, 8, 8, destination.data(), pitch, nullptr));
    for (uint32_t row = 0; row < 2; ++row) {
        EXPECT_EQ(std::memcmp(destination.data() + row * pitch, dds.Get_Data() + row * 16, 16), 0) << row;
        EXPECT_EQ(destination[row * pitch + 16], 0xCD) << "padding written";
    }

    // A zero shift changes nothing.
    std::vector<uint8_t> shifted(pitch * 2, 0xCD);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(dds.Copy_Level(0, YY3D_FORMAT_DXT1, 8, 8, shifted.data(), pitch, zero));
    // Compares the padding too, as both buffers began with the same fill.
    EXPECT_EQ(shifted, destination);
}

TEST_F(DdsFileTest, ThreeColourDxt1BlocksDecodeIndexThreeAsTransparentBlack)
{
    std::string bytes = Dds(4, 4, 71, 1);
    // c0 = pure blue (0x001F) <= c1 = pure red (0xF800); texels use indices 0, 1, 2, 3 in turn.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    // The only block of the file starts right after the 128-byte header.
    std::memcpy(bytes.data() + 128, block, 8);
    DDSFileClass dds;
    ASSERT_TRUE(Open(dds, bytes));
    ASSERT_TRUE(dds.Load_Data());
    uint32_t texels[16] = {};
    // The pitch is four texels of 4 bytes.
    ASSERT_TRUE(dds.Copy_Level(0, YY3D_FORMAT_A8R8G8B8, 4, 4, reinterpret_cast<uint8_t*>(texels), 16, nullptr));
    // With c0 not above c1 the block has three colours, and 0xE4, read from the low bits up, gives
    // the indices 0, 1, 2 and 3 in each row.
    EXPECT_EQ(texels[0], 0xFF0000FFu);
    EXPECT_EQ(texels[1], 0xFFFF0000u);
    EXPECT_EQ(texels[2], 0xFF7F007Fu); // half-way between the two
    EXPECT_EQ(texels[3], 0x00000000u);
}

TEST_F(DdsFileTest, BlocksDecodeAsTheTextureLibraryAndTheGpuDo)
{
    // End points expand with their top bits repeated: white and the writer's red read 255, not 248.
    const struct {
        const char* name;
        uint32_t format;
        ArtWriter::Rgba colour;
        uint32_t texel;
    } cases[] = {{"BC1 white", 71, {255, 255, 255, 255}, 0xFFFFFFFFu}, {"BC2 red", 74, {255, 0, 0, 255}, 0xFFFF0000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DDSFileClass dds;
        ASSERT_TRUE(Open(dds, Dds(4, 4, c.format, 1, false, {ArtWriter::Fill::Solid(c.colour)})));
        ASSERT_TRUE(dds.Load_Data());
        uint32_t texels[16] = {};
        ASSERT_TRUE(dds.Copy_Level(0, YY3D_FORMAT_A8R8G8B8, 4, 4, reinterpret_cast<uint8_t*>(texels), 16, nullptr));
        uint8_t rgba[64] = {};
        // A second opinion: the result must match both the written-out texel and the library's
        // decoding of the same block.
        ASSERT_TRUE(TexConv::Decode_Block(c.format, dds.Get_Data(), rgba));
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(texels[i], c.texel) << "texel " << i;
            // The library gives bytes in the order red, green, blue, alpha, which are packed here
            // with alpha on top.
            const uint32_t library = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16 |
                                     uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
            EXPECT_EQ(texels[i], library) << "texel " << i;
        }
    }
}

TEST_F(DdsFileTest, LevelsOfAnotherSizeAreDecodedAndResampled)
{
    // 1000 × 1000 levels into a 1024 × 1024 level and a DXT5 level into a DXT3 destination: both are
    // written in full, never left as they were.
    const std::string bytes = Dds(1000, 1000, 71, 1, false, {ArtWriter::Fill::Solid({0, 255, 0, 255})});
    DDSFileClass dds;
    ASSERT_TRUE(Open(dds, bytes));
    ASSERT_TRUE(dds.Load_Data());
    // Starts at zero, so a texel that is not written fails the check for green.
    std::vector<uint32_t> level(1024 * 1024, 0);
    ASSERT_TRUE(
        dds.Copy_Level(0, YY3D_FORMAT_X8R8G8B8, 1024, 1024, reinterpret_cast<uint8_t*>(level.data()), 4096, nullptr));
    // The top byte of this format carries no meaning and is masked off.
    for (uint32_t texel : level)
        ASSERT_EQ(texel & 0xFFFFFF, 0x00FF00u);

    DDSFileClass dxt5;
    ASSERT_TRUE(Open(dxt5, Dds(8, 8, 77, 1, false, {ArtWriter::Fill::Solid({255, 255, 255, 255})})));
    ASSERT_TRUE(dxt5.Load_Data());
    // Four blocks of 16 bytes, two to a row, hence the pitch of 32.
    std::vector<uint8_t> blocks(64, 0);
    ASSERT_TRUE(dxt5.Copy_Level(0, YY3D_FORMAT_DXT3, 8, 8, blocks.data(), 32, nullptr));
    for (uint32_t b = 0; b < 4; ++b) {
        // The first 8 bytes of a DXT3 block are 4-bit alpha values, so an opaque block has every
        // bit set there.
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(blocks[b * 16 + i], 0xFF) << "explicit alpha of block " << b;
    }
}

TEST_F(DdsFileTest, Dxt1IntoDxt2GainsOpaqueAlpha)
{
    DDSFileClass dds;
    ASSERT_TRUE(Open(dds, Dds(4, 4, 71, 1)));
    ASSERT_TRUE(dds.Load_Data());
    uint8_t block[16] = {};
    ASSERT_TRUE(dds.Copy_Level(0, YY3D_FORMAT_DXT2, 4, 4, block, 16, nullptr));
    // DXT1 has no alpha part, so this half of the block must be filled in as opaque.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0xFF);
    // The colour half is the source block byte for byte, not encoded anew.
    EXPECT_EQ(std::memcmp(block + 8, dds.Get_Data(), 8), 0);
}

} // namespace
