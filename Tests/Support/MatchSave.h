#pragma once
// The whole match's save in memory, as the game state writes and reads it: the logic's block, then
// on load every queued post-load step, the players' saved power counts and the saved random state.

#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tests {

// One snapshot's bytes as a save writes them, and those bytes loaded into a snapshot (answers how
// many were left unread: a block is read to its end).
inline std::vector<uint8_t> snapshotBytes(Snapshot& snapshot)
{
    SaveMemoryXfer out;
    out.xferSnapshot(&snapshot);
    return out.bytes();
}
inline std::size_t loadSnapshotBytes(Snapshot& snapshot, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.xferSnapshot(&snapshot);
    return in.remaining();
}

inline std::vector<uint8_t> saveMatch(GameLogic& logic)
{
    return snapshotBytes(logic);
}

inline void loadMatch(LogicTestHarness& harness, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.xferSnapshot(&harness.logic);
    harness.upgrades.runPostProcess();
    if (auto* players = dynamic_cast<GamePlayerList*>(ThePlayerList))
        players->applyLoadedEnergy();
    harness.logic.applyLoadedRandomState();
}

} // namespace Tests
