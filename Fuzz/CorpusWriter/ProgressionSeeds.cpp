// Seeds of the progression save fuzzer: the human's block and its score keeper's block of its match,
// each whole behind its selector byte, and the player's block again as a valid half followed by its
// own second half.

#include "Fuzz/Support/ProgressionMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <filesystem>

void writeProgressionSeeds(const std::filesystem::path& root)
{
    Fuzz::ProgressionMatch match;
    Fuzz::writeSaveBlockSeeds(root / "ProgressionSaveFuzzer", {"player", "score-keeper"},
                              {&match.valid[0], &match.valid[1]});
}
