// Writes the sample data's sound files (Tests::sampleAudioFiles) under the given sample data folder.

#include "Tests/Support/WaveWriter.h"
#include "Tools/ToolArguments.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Stops at the first folder or file that fails and returns 1, leaving the files written before it
// in place; a wrong argument count returns 2.
int main(int argc, char** argv)
{
    const char* usage = "usage: AudioWriterTool <sample data folder>\n";
    if (const std::optional<int> done = Tools::checkToolArguments(argc, argv, {}, usage))
        return *done;
    if (argc != 2) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const Tests::SampleAudioFile& file : Tests::sampleAudioFiles()) {
        const std::filesystem::path path = root / file.path;
        // With an error_code, create_directories reports failure here instead of throwing, so the
        // message can name the folder. A folder that already exists is no error.
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            std::fprintf(stderr, "cannot make the folder %s: %s\n", path.parent_path().string().c_str(),
                         error.message().c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes = Tests::pcmToneWave(file.tone);
        // A failed open sets the stream's fail state and turns the write into a no-op, so the one
        // check after the write covers the open too.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
