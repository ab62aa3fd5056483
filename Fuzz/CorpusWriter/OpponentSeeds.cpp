// Seeds of the computer opponent's load fuzzer: its valid block with an entry in each queue, whole
// behind its selector byte, and again as a valid half followed by its own second half.

#include "Fuzz/Support/OpponentWorld.h"
#include "Fuzz/Support/SaveBlockInput.h"

#include <filesystem>

void writeOpponentSeeds(const std::filesystem::path& root)
{
    Fuzz::OpponentWorld world;
    Fuzz::writeSaveBlockSeeds(root / "AIPlayerLoadFuzzer", {"opponent"}, {&world.valid});
}
