// Saved games come from disk: any bytes read as a player's block, as the player list's block or as a
// tunnel network's block must load or be refused with a save code, a transfer status or an engine
// error code, never crash or allocate by an unchecked count. A block that loads is checksummed and
// saved again.
//
// The first input byte chooses: bits 1 and 2 the block ((byte >> 1) % 3: 0 a player, 1 the player
// list, 2 a tunnel network); bit 0 as Fuzz::withValidPrefix reads it (clear: the next two bytes give
// how much of a valid block comes before the rest of the input; set: the bytes are the whole block).
// The valid blocks are those of a match of a human and a computer player, the human with something
// in every part of its save.
//
// The players live for the whole run; every input starts a new match on them first.
#include "Fuzz/Support/PlayerMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"
#include "Fuzz/Support/ValidPrefix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::PlayerMatch* match = new Fuzz::PlayerMatch();
    if (size == 0)
        return 0;
    const int index = (data[0] >> 1) % 3;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, match->valid[static_cast<std::size_t>(index)]);
    match->start();
    Fuzz::loadSaveBlock(match->block(index), bytes);
    return 0;
}
