// Saved games come from disk: any bytes read as a computer opponent's block (its two queues of teams
// with their work orders, versions 1 and 2) must load or be refused with a save code, a transfer
// status or an engine error code, never crash or allocate by an unchecked count. A block that loads
// is saved again.
//
// Input as Fuzz::withValidPrefix reads it; the valid block is the computer player's opponent of a
// match of a human and a computer player, with one entry in each queue.

#include "Fuzz/Support/OpponentBlock.h"
#include "Fuzz/Support/PlayerMatch.h"
#include "Fuzz/Support/SaveBlockInput.h"
#include "Fuzz/Support/ValidPrefix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::PlayerMatch* match = new Fuzz::PlayerMatch();
    static const std::vector<uint8_t> valid = Fuzz::opponentBlockWithQueues(*match->computer().getComputerOpponent());
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, valid);
    match->start();
    if (AIPlayer* opponent = match->computer().getComputerOpponent())
        Fuzz::loadSaveBlock(*opponent, bytes);
    return 0;
}
