// Seeds of the player save fuzzer: the human player's, the player list's and the tunnel network's
// blocks of its match, each whole behind its selector byte, the player's again as a valid half
// followed by its own second half, and the player list's with the computer opponent's queues filled.

#include "Fuzz/Support/OpponentBlock.h"
#include "Fuzz/Support/PlayerMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

void writePlayerSeeds(const std::filesystem::path& root)
{
    Fuzz::PlayerMatch match;
    Fuzz::writeSaveBlockSeeds(root / "PlayerSaveFuzzer", {"player", "player-list", "tunnel-network"},
                              {&match.valid[0], &match.valid[1], &match.valid[2]});
    // The computer opponent's block inside the player list's, with an entry in each queue.
    AIPlayer& opponent = *match.computer().getComputerOpponent();
    const std::vector<uint8_t> plain = Fuzz::PlayerMatch::saved(opponent);
    const std::vector<uint8_t> queued = Fuzz::opponentBlockWithQueues(opponent);
    std::vector<uint8_t> list = match.valid[1];
    const auto at = std::search(list.begin(), list.end(), plain.begin(), plain.end());
    if (at == list.end())
        return;
    const auto offset = at - list.begin();
    list.erase(at, at + static_cast<std::ptrdiff_t>(plain.size()));
    list.insert(list.begin() + offset, queued.begin(), queued.end());
    list.insert(list.begin(), static_cast<uint8_t>(1 | (1 << 1))); // the whole player list's block
    std::ofstream(root / "PlayerSaveFuzzer" / "player-list-queues.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
}
