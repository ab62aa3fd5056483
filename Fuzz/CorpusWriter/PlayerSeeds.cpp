// Seeds of the player save fuzzer: the human player's, the player list's and the tunnel network's
// blocks of its match, each whole behind its selector byte, and the player's again as a valid half
// followed by its own second half.

#include "Fuzz/Support/PlayerMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <filesystem>

void writePlayerSeeds(const std::filesystem::path& root)
{
    Fuzz::PlayerMatch match;
    Fuzz::writeSaveBlockSeeds(root / "PlayerSaveFuzzer", {"player", "player-list", "tunnel-network"},
                              {&match.valid[0], &match.valid[1], &match.valid[2]});
}
