// MapWriterTool: writes the sample maps. "MapWriterTool <name> <file>" writes one map;
// "MapWriterTool --list" prints the names; "MapWriterTool --skirmish-scripts <file>" and
// "MapWriterTool --multiplayer-scripts <file>" write the skirmish and multiplayer scripts files.
#include "Tools/MapWriter/SampleMaps.h"
#include "Tools/ToolArguments.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

// Turns the command line into one job and an exit code: 0 for success, 1 when the output cannot be
// produced, 2 for a wrong argument count found here. Option words are tested before the map
// branch, which takes any remaining first argument as a map name.
int main(int argc, char** argv)
{
    const char* usage = "usage: MapWriterTool <map name> <output file> | --list | --skirmish-scripts <file> | "
                        "--multiplayer-scripts <file>\n";
    if (const std::optional<int> done =
            Tools::checkToolArguments(argc, argv, {"--list", "--skirmish-scripts", "--multiplayer-scripts"}, usage))
        return *done;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const std::string& name : SampleMaps::names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc == 3 &&
        (std::strcmp(argv[1], "--skirmish-scripts") == 0 || std::strcmp(argv[1], "--multiplayer-scripts") == 0)) {
        std::ofstream out(argv[2], std::ios::binary);
        // Index 2 is the letter after the two dashes, 's' or 'm'; the condition above admits only
        // these two options.
        out << (argv[1][2] == 's' ? SampleMaps::skirmishScripts() : SampleMaps::multiplayerScripts());
        // A failed open also shows here, because the insertion leaves the stream's error state
        // set.
        if (!out) {
            std::fprintf(stderr, "MapWriterTool: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    // sampleMap throws std::invalid_argument for an unknown name, so a mistyped one ends in the
    // handler with exit code 1.
    try {
        if (!SampleMaps::sampleMap(argv[1]).writeFile(argv[2])) {
            std::fprintf(stderr, "MapWriterTool: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MapWriterTool: %s\n", error.what());
        return 1;
    }
    return 0;
}
