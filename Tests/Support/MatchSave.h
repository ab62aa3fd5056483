#pragma once
// The whole match's save in memory, as the game state writes and reads it: the logic's block, then
// on load every queued post-load step and the saved random state.

#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstdint>
#include <vector>

namespace Tests {

inline std::vector<uint8_t> saveMatch(GameLogic& logic)
{
    SaveMemoryXfer out;
    out.xferSnapshot(&logic);
    return out.bytes();
}

inline void loadMatch(LogicTestHarness& harness, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.xferSnapshot(&harness.logic);
    harness.upgrades.runPostProcess();
    harness.logic.applyLoadedRandomState();
}

} // namespace Tests
