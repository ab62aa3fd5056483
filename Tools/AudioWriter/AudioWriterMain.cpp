// Writes the sample data's sound files (Tests::sampleAudioFiles) under the given sample data folder.

#include "Tests/Support/WaveWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <sample data folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const Tests::SampleAudioFile& file : Tests::sampleAudioFiles()) {
        const std::filesystem::path path = root / file.path;
        std::filesystem::create_directories(path.parent_path());
        const std::vector<uint8_t> bytes = Tests::pcmToneWave(file.tone);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
