// ArtWriterTool: writes one DDS or TGA file.
//   ArtWriterTool dds <file> <BC1|BC2|BC3|BC7|BGRA8> <width> <height> <levels> [--dx10] <RRGGBBAA>...
//     one colour per level (the last repeats; levels 0 is the full chain)
//   ArtWriterTool tga <file> <8|16|24|32> <width> <height> [--palette] [--top-down] <RRGGBBAA> [<RRGGBBAA>]
//     one colour, or a ramp from the first colour at the top left to the second at the bottom right
//   ArtWriterTool sample-art <data folder>
//     the sample data's texture files below the folder
//   ArtWriterTool water-art <folder>
//     the program's own water textures in the folder
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "Platform/TexConv/TexConv.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/ToolArguments.h"

namespace {

// Shared by Usage() and the argument check at the top of main, so a new mode or flag has to be
// described only here.
const char* const UsageText =
    "usage: ArtWriterTool dds <file> <BC1|BC2|BC3|BC7|BGRA8> <width> <height> <levels> [--dx10] <RRGGBBAA>...\n"
    "       ArtWriterTool tga <file> <8|16|24|32> <width> <height> [--palette] [--top-down] <RRGGBBAA> [<RRGGBBAA>]\n"
    "       ArtWriterTool sample-art <data folder>\n"
    "       ArtWriterTool water-art <folder>\n";

// Returns the exit code as well as printing, so main can write `return Usage();`. A bad command
// line ends with 2, a failed write or a caught exception with 1.
int Usage()
{
    std::fprintf(stderr, "%s", UsageText);
    return 2;
}

// Takes exactly eight hex digits, alpha included. `colour` is assigned only on success, so a
// caller may use it only after true.
bool Parse_Colour(const char* text, ArtWriter::Rgba& colour)
{
    // Eight digits at most also means the value fits in 32 bits, the least an unsigned long holds.
    if (std::strlen(text) != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0')
        return false;
    // Each cast keeps the low byte of the shifted value: "FF8000C0" gives r 255, g 128, b 0, a
    // 192.
    colour = ArtWriter::Rgba{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

// Names are matched exactly, capitals included. 0 stands for an unknown name, which main turns
// into the usage text.
uint32_t Format_By_Name(const std::string& name)
{
    if (name == "BC1")
        return TexConv::FORMAT_BC1_UNORM;
    if (name == "BC2")
        return TexConv::FORMAT_BC2_UNORM;
    if (name == "BC3")
        return TexConv::FORMAT_BC3_UNORM;
    if (name == "BC7")
        return TexConv::FORMAT_BC7_UNORM;
    if (name == "BGRA8")
        return TexConv::FORMAT_B8G8R8A8_UNORM;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A returned value is the exit code and ends the program before any mode runs. The list holds
    // every flag compared further down.
    if (const std::optional<int> done =
            Tools::checkToolArguments(argc, argv, {"--dx10", "--palette", "--top-down"}, UsageText))
        return *done;
    // The two folder modes take a single argument, so they must be handled before the argc < 7
    // test below.
    if (argc == 3 && std::strcmp(argv[1], "water-art") == 0) {
        // The error is dropped because a folder that could not be made shows up when Write_File
        // fails. The first failure ends the run, and files already written stay.
        std::error_code ignored;
        std::filesystem::create_directories(argv[2], ignored);
        for (const auto& [name, bytes] : ArtWriter::Water_Textures()) {
            const std::string path = (std::filesystem::path(argv[2]) / name).string();
            if (!ArtWriter::Write_File(path, bytes)) {
                std::fprintf(stderr, "ArtWriterTool: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "sample-art") == 0) {
        for (const auto& [relative, bytes] : ArtWriter::Sample_Art_Textures()) {
            const std::filesystem::path path = std::filesystem::path(argv[2]) / relative;
            std::error_code ignored;
            // The relative names carry subfolders, so the parent folder is made for each file and
            // not once for the root.
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (!ArtWriter::Write_File(path.string(), bytes)) {
                std::fprintf(stderr, "ArtWriterTool: cannot write %s\n", path.string().c_str());
                return 1;
            }
        }
        return 0;
    }
    // Seven is the least a tga call needs, with one colour. A dds call without colours also has
    // seven and is caught by the empty level list below.
    if (argc < 7)
        return Usage();
    const std::string kind = argv[1];
    const std::string path = argv[2];
    try {
        std::string bytes;
        if (kind == "dds") {
            ArtWriter::DdsDescription description;
            description.format = Format_By_Name(argv[3]);
            description.width = uint32_t(std::strtoul(argv[4], nullptr, 10));
            description.height = uint32_t(std::strtoul(argv[5], nullptr, 10));
            description.mipLevels = uint32_t(std::strtoul(argv[6], nullptr, 10));
            // A new description already holds one default fill. Without the clear it would become
            // level 0, push the given colours down a level and hide a missing colour.
            description.levels.clear();
            for (int i = 7; i < argc; ++i) {
                ArtWriter::Rgba colour;
                if (std::strcmp(argv[i], "--dx10") == 0) {
                    description.extensionHeader = true;
                } else if (Parse_Colour(argv[i], colour)) {
                    description.levels.push_back(ArtWriter::Fill::Solid(colour));
                } else {
                    return Usage();
                }
            }
            // Format 0 is the unknown-name result of Format_By_Name.
            if (description.format == 0 || description.levels.empty())
                return Usage();
            bytes = ArtWriter::Write_Dds(description);
        } else if (kind == "tga") {
            ArtWriter::TgaDescription description;
            description.bitsPerPixel = uint32_t(std::strtoul(argv[3], nullptr, 10));
            description.width = uint32_t(std::strtoul(argv[4], nullptr, 10));
            description.height = uint32_t(std::strtoul(argv[5], nullptr, 10));
            int colours = 0;
            for (int i = 6; i < argc; ++i) {
                ArtWriter::Rgba colour;
                if (std::strcmp(argv[i], "--palette") == 0) {
                    description.palette = true;
                } else if (std::strcmp(argv[i], "--top-down") == 0) {
                    // A third colour fails the count test and ends in the usage text.
                    description.topDown = true;
                } else if (colours < 2 && Parse_Colour(argv[i], colour)) {
                    // The first colour makes a solid fill, whose `first` then serves as the start
                    // of the ramp: FF0000FF followed by 0000FFFF runs from red to blue.
                    description.fill = colours == 0 ? ArtWriter::Fill::Solid(colour)
                                                    : ArtWriter::Fill::Ramp(description.fill.first, colour);
                    ++colours;
                } else {
                    return Usage();
                }
            }
            if (colours == 0)
                return Usage();
            bytes = ArtWriter::Write_Tga(description);
        } else {
            return Usage();
        }
        // The bytes are complete before the path is touched, so a description the writer rejects
        // by throwing leaves an existing file as it was.
        if (!ArtWriter::Write_File(path, bytes)) {
            std::fprintf(stderr, "ArtWriterTool: cannot write %s\n", path.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ArtWriterTool: %s\n", error.what());
        return 1;
    }
    return 0;
}
