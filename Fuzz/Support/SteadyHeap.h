#pragma once
// Fuzz targets whose world lives for the whole run end each input with the heap as they found it.
// libFuzzer scans the whole heap for leaks after every input that allocated more than it freed (for
// the first 1,000 such inputs), and that scan costs far more than the input itself. So the engine
// log goes to a scratch file (its lines are not kept in memory), and after each input the logic
// test harness's client queue is flushed and its fakes' records are emptied, keeping their capacity.

#include "Fuzz/Support/ScratchEngineLog.h"
#include "Tests/Support/LogicTestHarness.h"

namespace Fuzz {

// At the start of an input.
inline void beginSteadyInput()
{
    useScratchEngineLog();
}

// At the end of an input that ran the logic test harness and kept its objects: the requests queued
// for the client are carried out and every record of the fakes but the partition's objects is
// emptied.
inline void endSteadyLogicInputKeepingObjects(Tests::LogicTestHarness& harness)
{
    harness.queue.flush();
    harness.client.destroyed.clear();
    harness.client.interfaceCalls.clear();
    harness.client.uiMessages.clear();
    harness.client.announcements.clear();
    harness.ai.pathfinder.calls.clear();
    harness.partition.added.clear();
    harness.partition.removed.clear();
    harness.partition.areaCalls.clear();
    harness.partition.lineOfSightAsked.clear();
    harness.scripts.destroyed.clear();
    for (int32_t i = 0; i < Tests::FakePlayerList::PLAYER_COUNT; ++i)
        harness.players.player(i).memberLog.clear();
    Tests::LogicTestHarness::trace().clear();
    Tests::logicCalls().clear();
}

// The same after its logic was reset.
inline void endSteadyLogicInput(Tests::LogicTestHarness& harness)
{
    endSteadyLogicInputKeepingObjects(harness);
    harness.partition.records.clear(); // the reset logic has no objects left
}

} // namespace Fuzz
