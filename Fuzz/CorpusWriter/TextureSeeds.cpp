// Seeds of the texture conversion and DDS reader fuzz targets: DDS files of the art writer in the
// block formats (with and without the extension header, with mip chains) and in uncompressed formats;
// terrain tile files (TGA raw and run-length, with and without the tile-scale ID) and the ground
// kinds of terrain textures.

#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"
#include "Platform/TexConv/TexConv.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <string>

// Turns tables of small rows into image files in memory and passes each to the seed callback with
// its target and file name. Each loop fills a fresh description from a row, lets the art writer
// produce the bytes and sends them on, so a new case usually needs only a new row. One DDS file
// can serve two targets. The water textures come ready-made from the art writer, and the last seed
// is plain text.
void textureSeeds(const SeedWriter& seed)
{
    // Rows are filled by position, so the order of these fields must match the tables. A level
    // count of 0 is used by the rows named as chains and asks for the full mip chain.
    struct File {
        const char* name;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        bool extension;
        ArtWriter::Fill fill;
    };
    // The sizes reach the edge cases of the formats. A full chain for 16 by 8 goes 16x8, 8x4, 4x2,
    // 2x1, 1x1. The second level of the 12 by 4 file is 6 by 2, which does not fill whole 4 by 4
    // blocks. The 3 by 3 image has rows of 6 bytes at 16 bits per pixel, not a multiple of four.
    const File files[] = {
        {"bc1-chain.dds", TexConv::FORMAT_BC1_UNORM, 16, 8, 0, false,
         ArtWriter::Fill::Checker({255, 0, 0, 255}, {0, 0, 255, 0}, 3)},
        {"bc2.dds", TexConv::FORMAT_BC2_UNORM, 8, 8, 1, false,
         ArtWriter::Fill::Ramp({0, 0, 0, 0}, {255, 255, 255, 255})},
        {"bc3-dx10.dds", TexConv::FORMAT_BC3_UNORM, 12, 4, 2, true,
         ArtWriter::Fill::Ramp({10, 200, 30, 255}, {90, 0, 250, 40})},
        {"bc7-chain.dds", TexConv::FORMAT_BC7_UNORM, 8, 8, 0, true,
         ArtWriter::Fill::Ramp({5, 90, 250, 255}, {240, 200, 10, 128})},
        {"bgra8-chain.dds", TexConv::FORMAT_B8G8R8A8_UNORM, 4, 2, 0, false,
         ArtWriter::Fill::Checker({1, 2, 3, 4}, {250, 251, 252, 253}, 1)},
        {"b5g6r5.dds", TexConv::FORMAT_B5G6R5_UNORM, 3, 3, 1, false, ArtWriter::Fill::Solid({200, 100, 50, 255})},
        {"r8g8-signed-dx10.dds", TexConv::FORMAT_R8G8_SNORM, 4, 4, 1, true,
         ArtWriter::Fill::Ramp({0, 255, 0, 255}, {255, 0, 0, 255})},
    };
    for (const File& file : files) {
        ArtWriter::DdsDescription description;
        description.width = file.width;
        description.height = file.height;
        description.format = file.format;
        description.mipLevels = file.levels;
        description.extensionHeader = file.extension;
        description.levels = {file.fill};
        // Written once, so both targets get identical bytes under the same name.
        const std::string bytes = ArtWriter::Write_Dds(description);
        seed("TexConvFuzzer", file.name, bytes);
        seed("DdsFileFuzzer", file.name, bytes);
    }
    // Longer chains for the reader's level choice.
    ArtWriter::DdsDescription chain;
    // 64 by 16 halves to 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1, seven levels in all; the short side
    // stays at 1 while the long one goes on.
    chain.width = 64;
    chain.height = 16;
    chain.format = TexConv::FORMAT_BC3_UNORM;
    chain.mipLevels = 0;
    chain.levels = {ArtWriter::Fill::Solid({255, 0, 0, 255}), ArtWriter::Fill::Solid({0, 255, 0, 128})};
    seed("DdsFileFuzzer", "bc3-chain-64x16.dds", ArtWriter::Write_Dds(chain));
    // The description is reused, so the level count of 0 and the two fills still apply; only size,
    // format and header change. 32 by 32 gives six levels.
    chain.width = 32;
    chain.height = 32;
    chain.format = TexConv::FORMAT_BC1_UNORM;
    chain.extensionHeader = true;
    seed("DdsFileFuzzer", "bc1-dx10-chain-32.dds", ArtWriter::Write_Dds(chain));

    // The terrain layers' raw files: uncompressed R8G8B8A8 with legacy masks (accepted), and the forms
    // the check refuses (block format, BGRA masks, the extension header).
    struct Raw {
        const char* name;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        bool extension;
    };
    // The first three rows are the accepted form and the last three the refused ones. For 4 by 4,
    // three levels (4, 2, 1) already make the whole chain, given here as a number; the 8 by 2 row
    // leaves the count at 0.
    const Raw raws[] = {
        {"rgba8-4x4-3.dds", TexConv::FORMAT_R8G8B8A8_UNORM, 4, 4, 3, false},
        {"rgba8-8x2-chain.dds", TexConv::FORMAT_R8G8B8A8_UNORM, 8, 2, 0, false},
        {"rgba8-1x1.dds", TexConv::FORMAT_R8G8B8A8_UNORM, 1, 1, 1, false},
        {"rgba8-dx10.dds", TexConv::FORMAT_R8G8B8A8_UNORM, 4, 4, 1, true},
        {"bgra8.dds", TexConv::FORMAT_B8G8R8A8_UNORM, 4, 4, 1, false},
        {"bc1.dds", TexConv::FORMAT_BC1_UNORM, 4, 4, 1, false},
    };
    for (const Raw& raw : raws) {
        ArtWriter::DdsDescription description;
        description.width = raw.width;
        description.height = raw.height;
        description.format = raw.format;
        description.mipLevels = raw.levels;
        description.extensionHeader = raw.extension;
        description.levels = {ArtWriter::Fill::Ramp({200, 60, 30, 255}, {20, 220, 90, 128})};
        seed("RawDdsFuzzer", raw.name, ArtWriter::Write_Dds(description));
    }
    struct TileFile {
        const char* name;
        uint32_t width;
        uint32_t bits;
        const char* id;
        bool runLength;
    };
    const TileFile tiles[] = {
        {"raw-64-32bit.tga", 64, 32, "", false},
        {"runlength-128-24bit.tga", 128, 24, "", true},
        {"tqts2-256-runlength.tga", 256, 32, "TQTS2", true},
        {"half-tile-32.tga", 32, 32, "", false},
    };
    for (const TileFile& tile : tiles) {
        ArtWriter::TgaDescription description;
        // Tile images are square, so a row carries the width alone and the height follows it.
        description.width = description.height = tile.width;
        description.bitsPerPixel = tile.bits;
        description.imageId = tile.id;
        description.runLength = tile.runLength;
        description.fill = ArtWriter::Fill::Checker({72, 128, 56, 255}, {176, 160, 128, 255}, 16);
        seed("TileImageFuzzer", tile.name, ArtWriter::Write_Tga(description));
    }
    struct DdsTileFile {
        const char* name;
        uint32_t width;
        uint32_t format;
        uint32_t levels;
        bool extension;
    };
    // The formats are plain numbers here but go into the same description field as the TexConv
    // constants above, so they must use that numbering. 192 is three times 64 and the only width
    // that is no power of two.
    const DdsTileFile ddsTiles[] = {
        {"bc1-128-mips.dds", 128, 71, 3, false},
        {"bgra-192.dds", 192, 87, 1, false},
        {"bc7-64-dx10.dds", 64, 98, 1, true},
        {"rgba-64-dx10.dds", 64, 28, 2, true},
    };
    for (const DdsTileFile& tile : ddsTiles) {
        ArtWriter::DdsDescription description;
        description.width = description.height = tile.width;
        description.format = tile.format;
        description.mipLevels = tile.levels;
        description.extensionHeader = tile.extension;
        description.levels = {ArtWriter::Fill::Checker({72, 128, 56, 255}, {176, 160, 128, 255}, 16)};
        seed("TileImageFuzzer", tile.name, ArtWriter::Write_Dds(description));
    }
    // The own water textures: three of the program's set whole, and one cut inside its mip chain.
    for (const auto& [name, bytes] : ArtWriter::Water_Textures())
        if (name == "wellen.dds" || name == "wasser_see.dds" || name == "wasser_flusskante.dds")
            seed("WaterDdsFuzzer", name.c_str(), bytes);
    // Keeps 128 + 16384 + 100 = 16612 bytes: the DDS header, a first level of 64 by 64 pixels at 4
    // bytes, and 100 bytes of the next level. This relies on the first entry of the set having
    // that layout; substr returns a shorter texture uncut.
    seed("WaterDdsFuzzer", "cut-chain.dds",
         ArtWriter::Water_Textures().front().second.substr(0, 128 + 64 * 64 * 4 + 100));
    // The kinds are spelled in lower, mixed and upper case, after a comment line that starts with
    // a semicolon.
    seed(
        "BodenDetailFuzzer", "sample.ini",
        "; ground kinds of the sample terrain\nSampleMeadow.tga = gras\nSampleShingle.tga = Kies\nSampleScree.tga = FELS\n");
}
