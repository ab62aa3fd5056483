// Seeds of the computer opponent's load fuzzer: its block with one entry in each queue, whole behind
// its selector byte, and again as a valid half followed by its own second half.

#include "Fuzz/Support/OpponentBlock.h"
#include "Fuzz/Support/PlayerMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <filesystem>

void writeOpponentSeeds(const std::filesystem::path& root)
{
    Fuzz::PlayerMatch match;
    const std::vector<uint8_t> block = Fuzz::opponentBlockWithQueues(*match.computer().getComputerOpponent());
    Fuzz::writeSaveBlockSeeds(root / "AIPlayerLoadFuzzer", {"opponent"}, {&block});
}
