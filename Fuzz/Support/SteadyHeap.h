#pragma once
// Fuzz targets whose world lives for the whole run end each input with the heap as they found it.
// libFuzzer scans the whole heap for leaks after every input that allocated more than it freed (for
// the first 1,000 such inputs), and that scan costs far more than the input itself. So the engine
// log goes to a scratch file (its lines are not kept in memory), and after each input the logic
// test harness's client queue is flushed and its fakes' records are emptied, keeping their capacity.

#include "Fuzz/Support/ScratchEngineLog.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/LogicTestHarness.h"

namespace Fuzz {

// At the start of an input.
inline void beginSteadyInput()
{
    useScratchEngineLog();
}

// At the end of an input that ran the logic test harness and kept its objects: the requests queued
// for the client are carried out and every record of the fakes (what they were asked and told) but
// the partition's objects is emptied, keeping its capacity.
inline void endSteadyLogicInputKeepingObjects(Tests::LogicTestHarness& harness)
{
    harness.queue.flush();
    Tests::RecordingClient& client = harness.client;
    client.destroyed.clear();
    client.selected.clear();
    client.interfaceCalls.clear();
    client.superweaponCalls.clear();
    client.idleWorkerCalls.clear();
    client.playerChanges.clear();
    client.uiMessages.clear();
    client.floatingTexts.clear();
    client.announcements.clear();
    client.scorchMarks.clear();
    client.radarInfiltrations.clear();
    client.radarAddedEvents.clear();
    client.radarAlerts.clear();
    client.radarEvents.clear();
    client.radarUntracked.clear();
    client.effects.clear();
    client.positionEffects.clear();
    client.fireEffects.clear();
    client.laserBeams.clear();
    client.worldAnimations.clear();
    harness.ai.pathfinder.calls.clear();
    harness.partition.added.clear();
    harness.partition.removed.clear();
    harness.partition.areaCalls.clear();
    harness.partition.lineOfSightAsked.clear();
    Tests::RecordingScriptEngine& scripts = harness.scripts;
    scripts.destroyed.clear();
    scripts.triggeredSpecialPowers.clear();
    scripts.completedSpecialPowers.clear();
    scripts.sciencesGained.clear();
    scripts.subroutineCalls.clear();
    scripts.evaluatedScripts.clear();
    scripts.executedActions.clear();
    scripts.debugMessages.clear();
    for (int32_t i = 0; i < Tests::FakePlayerList::PLAYER_COUNT; ++i) {
        Tests::FakePlayer& player = harness.players.player(i);
        player.memberLog.clear();
        player.difficultyLog.clear();
        player.lost.clear();
        player.destroyedKills.clear();
        player.bounties.clear();
        player.battlePlanObjects.clear();
        player.costChanges.clear();
        player.withdrawals.clear();
        player.deposits.clear();
        player.producedUnits.clear();
    }
    Tests::LogicTestHarness::trace().clear();
    Tests::logicCalls().clear();
}

// The same after its logic was reset.
inline void endSteadyLogicInput(Tests::LogicTestHarness& harness)
{
    endSteadyLogicInputKeepingObjects(harness);
    harness.partition.records.clear(); // the reset logic has no objects left
}

// The same for the damage harness: its logic-audio queue is carried out, its audio records (the
// sounds started, removed and playing) are emptied, and the weapon store's pending delayed damage
// is dropped by its reset (which keeps the fixtures' weapons, start-up definitions), so no blast of
// one input lands in the next.
inline void endSteadyDamageHarness(Tests::DamageTestHarness& harness)
{
    harness.audioQueue.flush();
    harness.audio.played.clear();
    harness.audio.removed.clear();
    harness.audio.playing.clear(); // the next input starts on a reset logic: nothing plays
    harness.weaponStore.reset();
}
inline void endSteadyLogicInputKeepingObjects(Tests::DamageTestHarness& harness)
{
    endSteadyDamageHarness(harness);
    endSteadyLogicInputKeepingObjects(static_cast<Tests::LogicTestHarness&>(harness));
}
inline void endSteadyLogicInput(Tests::DamageTestHarness& harness)
{
    endSteadyDamageHarness(harness);
    endSteadyLogicInput(static_cast<Tests::LogicTestHarness&>(harness));
}

} // namespace Fuzz
