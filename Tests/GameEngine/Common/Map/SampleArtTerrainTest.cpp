// The sample terrain types' ground tiles are what the art writer makes now
// (scripts/write-sample-art.sh rewrites them).
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

TEST(SampleArtTerrainTest, SampleTilesAreUpToDate)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const struct {
        const char* file;
        ArtWriter::Rgba colour;
    } tiles[] = {
        {"SampleMeadow.tga", {72, 128, 56, 255}},
        {"SampleShingle.tga", {176, 160, 128, 255}},
        {"SampleScree.tga", {128, 128, 128, 255}},
    };
    for (const auto& tile : tiles) {
        std::ifstream file(std::string(source) + "/SampleData/Art/Terrain/" + tile.file, std::ios::binary);
        const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ArtWriter::TgaDescription description;
        description.width = description.height = 128; // 2 x 2 tiles: the sample classes are two tiles wide
        description.bitsPerPixel = 32;
        description.fill = ArtWriter::Fill::Solid(tile.colour);
        EXPECT_EQ(stored, ArtWriter::Write_Tga(description)) << tile.file;
    }
}

} // namespace
