// Saved games come from disk: any bytes read as a player's block (its upgrades, sciences, rank,
// cost changes and shared ready frames among the rest) or as its score keeper's block must load or
// be refused with a save code, a transfer status or an engine error code, never crash or allocate by
// an unchecked count. A block that loads is checksummed and saved again.
//
// The first input byte chooses: bit 1 the block (0 the player, 1 the score keeper); bit 0 as
// Fuzz::withValidPrefix reads it (clear: the next two bytes give how much of a valid block comes
// before the rest of the input; set: the bytes are the whole block). The valid blocks are those of
// a human with something in every progression field.
//
// The players and stores live for the whole run; every input starts a new match on them first.
#include "Fuzz/Support/ProgressionMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"
#include "Fuzz/Support/ValidPrefix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::ProgressionMatch* match = new Fuzz::ProgressionMatch();
    if (size == 0)
        return 0;
    const int index = (data[0] >> 1) & 1;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, match->valid[static_cast<std::size_t>(index)]);
    match->start();
    Fuzz::loadSaveBlock(match->block(index), bytes);
    return 0;
}
