// Seeds of the texture conversion fuzz target: DDS files of the art writer in the block formats
// (with and without the extension header, with mip chains) and in uncompressed formats.

#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"
#include "Platform/TexConv/TexConv.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <string>

void textureSeeds(const SeedWriter& seed)
{
    struct File {
        const char* name;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        bool extension;
        ArtWriter::Fill fill;
    };
    const File files[] = {
        {"bc1-chain.dds", TexConv::FORMAT_BC1_UNORM, 16, 8, 0, false,
         ArtWriter::Fill::Checker({255, 0, 0, 255}, {0, 0, 255, 0}, 3)},
        {"bc2.dds", TexConv::FORMAT_BC2_UNORM, 8, 8, 1, false, ArtWriter::Fill::Ramp({0, 0, 0, 0}, {255, 255, 255, 255})},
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
        seed("TexConvFuzzer", file.name, ArtWriter::Write_Dds(description));
    }
}
