// The terrain layers' raw DDS files: what the header check refuses and why, paths that would leave
// the program's folder, the texture a valid file makes, the read cap and a refused file keeping its
// layer off for the rest of the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/RawDds.h"
#include "Tests/Renderer/YY3D2/Common/TerrainFixture.h"

namespace {

// Builds small DDS files in memory, damages single header fields and hands them to the header
// check, the path check and the loader, comparing the refusal with a piece of its reason text. The
// path check turns a relative path with backslashes into one below the root, and the loader makes
// the texture from there. The last test goes through the terrain drawing, where a refused file
// sets a flag on the layer that later draws respect. The size limits are tested at their edge:
// 4096 pixels and 13 levels pass, 4097 and 14 do not.
constexpr uint32_t FORMAT_BC1 = 71;
constexpr uint32_t FORMAT_B8G8R8A8 = 87;

// Overwrites one header field in place, in the host's byte order; the offset must leave four bytes
// inside the string.
void Put32(std::string& bytes, size_t offset, uint32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
}

std::string Dds(uint32_t format, uint32_t size = 4, uint32_t levels = 1)
{
    ArtWriter::DdsDescription description;
    description.width = description.height = size;
    description.format = format;
    description.mipLevels = levels;
    description.levels = {ArtWriter::Fill::Solid({10, 20, 30, 255})};
    return ArtWriter::Write_Dds(description);
}

class RawDdsTest : public TerrainTest {};

TEST_F(RawDdsTest, FilesOtherThanUncompressedRgbaAreRefusedWithTheirReason)
{
    const std::string good = Dds(28, 4, 3);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Only the header changes and the data still belongs to a 4 × 4 image. The limits must
    // therefore be checked before the level sizes, or the reason would speak of missing data.
    std::string wide = good;
    Put32(wide, 16, 4097); // width
    std::string deep = good;
    Put32(deep, 28, 14); // mip count
    // The good file holds 64 + 16 + 4 bytes after its 128-byte header. Cutting one byte off leaves
    // levels 0 and 1 whole and shortens level 2, the single pixel.
    std::vector<Case> cases = {
        {"DXT1 four-character code", Dds(FORMAT_BC1), "four-character-code"},
        {"BGRA masks", Dds(FORMAT_B8G8R8A8), "channel masks"},
        {"width 4097", wide, "width or height"},
        {"14 levels", deep, "13 levels"},
        {"a level cut short", good.substr(0, good.size() - 1), "level 2 is cut short"},
        {"a bare header", good.substr(0, 128), "no data after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(Check_Raw_Dds(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), nullptr, &reason));
        // Only a part of the reason is compared, so its wording may change around these words.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST_F(RawDdsTest, PathsStayBelowTheProgramFolder)
{
    struct Case {
        const char* relative;
        bool allowed;
    };
    const Case cases[] = {{"ProjectData\\Textures\\Berge\\fels_grob.dds", true},
                          {"ProjectData\\..\\..\\etc\\passwd", false},
                          {"..\\outside.dds", false},
                          {"\\rooted.dds", false},
                          {"C:\\drive.dds", false},
                          {"ProjectData\\\\double.dds", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        std::string path;
        std::string reason;
        EXPECT_EQ(Raw_Dds_Path("/opt/orvane", c.relative, &path, &reason), c.allowed) << reason;
        if (c.allowed) {
            // The backslashes have become slashes and the root stands in front.
            EXPECT_EQ(path, "/opt/orvane/ProjectData/Textures/Berge/fels_grob.dds");
        }
    }
    std::string path;
    std::string reason;
    EXPECT_FALSE(Raw_Dds_Path("/opt", std::string(5000, 'a').c_str(), &path, &reason)) << "past the platform limit";
}

TEST_F(RawDdsTest, AValidFileLoadsAsOneTextureWithAllItsLevels)
{
    ASSERT_TRUE(Start_Terrain());
    data.writeFile("ProjectData/Textures/small.dds", Dds(28, 4, 3));
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuShaderResourceView> view;
    std::string reason;
    ASSERT_TRUE(Load_Raw_Dds_Texture(&Gpu(), data.path(), "ProjectData\\Textures\\small.dds", &texture, &view, &reason))
        << reason;
    EXPECT_TRUE(view);
    const GPU_TEXTURE2D_DESC* made = Last_Texture_Bound(D3D11_BIND_SHADER_RESOURCE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Format, 28u) << "R8G8B8A8";
    EXPECT_EQ(made->MipLevels, 3u);
    EXPECT_EQ(made->Usage, static_cast<uint32_t>(D3D11_USAGE_IMMUTABLE));
    const auto& level = static_cast<FakeGpu::Texture*>(texture.Get())->Bytes(2);
    ASSERT_EQ(level.size(), 4u);
    // Level 2 is one pixel of four bytes. Red 10 comes first and blue 30 third, so the file's
    // channel order reached the texture unchanged.
    EXPECT_EQ(level[0], 10);
    EXPECT_EQ(level[2], 30);
}

TEST_F(RawDdsTest, TheFullSizeFileWithItsChainPassesTheSizeCheckAndOneByteMoreDoesNot)
{
    std::string header = Dds(28, 4, 3).substr(0, 128);
    Put32(header, 12, 4096); // height
    Put32(header, 16, 4096); // width
    Put32(header, 28, 13);
    // The thirteen levels from 4096 × 4096 down to 1 × 1 have (4^13 − 1) / 3 = 22369621 pixels. At
    // four bytes each, plus 128 for the header, the file is 89478612 bytes long.
    std::vector<uint8_t> file(4ull * ((1ull << 26) - 1) / 3 + 128, 0x7F);
    std::memcpy(file.data(), header.data(), 128);
    std::string reason;
    RawDdsLayout layout;
    EXPECT_TRUE(Check_Raw_Dds(file.data(), file.size(), &layout, &reason)) << reason;
    EXPECT_EQ(layout.levels, 13u);
    // Offsets count from the start of the file, header included, and the last level is one pixel
    // of four bytes.
    EXPECT_EQ(layout.offsets[12], file.size() - 4);
    file.push_back(0);
    EXPECT_FALSE(Check_Raw_Dds(file.data(), file.size(), nullptr, &reason));
    EXPECT_NE(reason.find("larger than"), std::string::npos) << reason;
}

TEST_F(RawDdsTest, ARefusedFileKeepsItsLayerOffForTheRun)
{
    effects.flags = EFFECT_TERRAIN_DETAIL;
    ASSERT_TRUE(Start_Terrain());
    data.writeFile("ProjectData/Textures/BodenDetail/detail_a.dds", Dds(FORMAT_BC1));
    data.writeFile("ProjectData/Textures/BodenDetail/detail_b.dds", Layer_File({1, 2, 3, 255}));
    const TerrainDetailTable table = Table(28, 28);
    core->Set_Terrain_Detail_Grid(&table);
    core->Set_Terrain_Pass(true);
    // The first draw tries to load the layer. The BC1 file is refused although its partner is
    // good, and the terrain falls back to its ordinary shader.
    Draw();
    EXPECT_TRUE(Terrain().detailFailed);
    EXPECT_EQ(Last_Pixel_Shader(), terrainShader->shader);
    Write_Detail_Files(); // good files now: the layer is not tried again
    Draw();
    EXPECT_FALSE(Terrain().detailLoaded);
    EXPECT_EQ(Last_Pixel_Shader(), terrainShader->shader);
    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof text);
    EXPECT_NE(std::string(text).find(" bodendetail zeichnungen"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("texturen 0"), std::string::npos) << text;
}

} // namespace
