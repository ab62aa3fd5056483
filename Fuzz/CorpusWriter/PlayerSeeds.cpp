// Seeds of the player save fuzzer: the human player's, the player list's and the tunnel network's
// blocks of its match, each whole behind its selector byte, and the player's again as a valid half
// followed by its own second half.

#include "Fuzz/Support/PlayerMatch.h"

#include <filesystem>
#include <fstream>
#include <string>

void writePlayerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "PlayerSaveFuzzer";
    std::filesystem::create_directories(folder);
    const auto put = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    Fuzz::PlayerMatch match;
    const char* const names[] = {"player", "player-list", "tunnel-network"};
    for (uint8_t block = 0; block < 3; ++block) {
        std::vector<uint8_t> whole{static_cast<uint8_t>(1 | (block << 1))};
        whole.insert(whole.end(), match.valid[block].begin(), match.valid[block].end());
        put(names[block], whole);
    }
    // The first half of the player's block, then the rest as the fuzzer's own bytes.
    const std::vector<uint8_t>& player = match.valid[0];
    const std::size_t half = player.size() / 2;
    std::vector<uint8_t> prefixed{0, static_cast<uint8_t>(half & 0xFF), static_cast<uint8_t>(half >> 8)};
    prefixed.insert(prefixed.end(), player.begin() + static_cast<std::ptrdiff_t>(half), player.end());
    put("player-second-half", prefixed);
}
