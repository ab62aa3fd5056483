// Seeds of the progression save fuzzer: the human's block and its score keeper's block of its match,
// each whole behind its selector byte, and the player's block again as a valid half followed by its
// own second half.

#include "Fuzz/Support/ProgressionMatch.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeProgressionSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ProgressionSaveFuzzer";
    std::filesystem::create_directories(folder);
    const auto put = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    Fuzz::ProgressionMatch match;
    const char* const names[] = {"player", "score-keeper"};
    for (uint8_t block = 0; block < 2; ++block) {
        std::vector<uint8_t> whole{static_cast<uint8_t>(1 | (block << 1))};
        whole.insert(whole.end(), match.valid[block].begin(), match.valid[block].end());
        put(names[block], whole);
    }
    const std::vector<uint8_t>& player = match.valid[0];
    const std::size_t half = player.size() / 2;
    std::vector<uint8_t> prefixed{0, static_cast<uint8_t>(half & 0xFF), static_cast<uint8_t>(half >> 8)};
    prefixed.insert(prefixed.end(), player.begin() + static_cast<std::ptrdiff_t>(half), player.end());
    put("player-second-half", prefixed);
}
