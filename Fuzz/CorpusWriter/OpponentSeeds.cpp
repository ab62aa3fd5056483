// Seeds of the computer opponent's load fuzzer: its valid block with an entry in each queue and the
// block with a structure waiting for repair and the supply check state, and a skirmish opponent's
// block with its chosen enemy (selector 5: bit 2 picks the skirmish opponent), each whole behind its
// selector byte, and the first again as a valid half followed by its own second half.

#include "Fuzz/Support/OpponentWorld.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <filesystem>

void writeOpponentSeeds(const std::filesystem::path& root)
{
    Fuzz::OpponentWorld world;
    Fuzz::writeSaveBlockSeeds(root / "AIPlayerLoadFuzzer", {"opponent", "opponent-repairs", "skirmish-opponent"},
                              {&world.valid, &world.repairs, &world.skirmish});
}
