#pragma once
// The shared body of the fuzz targets of a unit AI module's save blocks (the module and its own
// machines) on a live unit: any bytes must load or be refused with a save code, a transfer status
// or an engine error code, never crash; a block that loads runs a few frames, a checksum and a save.
//
// The first input byte chooses: bits 1 and up pick the block (modulo the number of blocks); bit 0
// even, the next two bytes give how much of the valid block comes before the rest of the input;
// odd, the bytes are the whole block.
//
// A target gives the maker of its world (made once per process, after the valid blocks) and a
// `Subject` type, made afresh for each input on that world for the block chosen
// (`Subject(ScenarioRunner&, std::size_t block)`), with
//   AIUpdate& module();                        the module checksummed and saved after a load
//   void load(std::size_t block, Xfer& in);    loads the block (a refusal throws)
//   void settle(std::size_t block);            after the sleep heap is rebuilt and the AI unlocked
// The subject goes before the world is reset.

#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScenarioRunner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Fuzz {

// The bytes `save(xfer)` writes.
template <typename Save>
std::vector<uint8_t> savedBlock(Save save)
{
    Tests::SnapshotXfer<Tests::RecordingXfer> out;
    save(out);
    return out.bytes();
}

// One input: `validBlocks` holds one valid block per block kind.
template <typename Subject, typename Blocks>
int loadAIModuleInput(const std::uint8_t* data, std::size_t size, const Blocks& validBlocks,
                      std::unique_ptr<Tests::ScenarioRunner> (*makeWorld)())
{
    if (size == 0)
        return 0;
    beginSteadyInput();
    const std::size_t block = static_cast<std::size_t>(data[0] >> 1) % validBlocks.size();
    const std::vector<uint8_t> bytes = withValidPrefix(data, size, validBlocks[block]);

    static std::unique_ptr<Tests::ScenarioRunner> world = makeWorld();
    Tests::ScenarioRunner& runner = *world;
    {
        auto subject = std::make_unique<Subject>(runner, block);
        bool loaded = false;
        try {
            Tests::SnapshotXfer<Tests::ReplayXfer> in(bytes);
            subject->load(block, in);
            loaded = true;
        } catch (SaveCode) {
        } catch (XferStatus) {
        } catch (ErrorCode) {
        }
        if (loaded) {
            runner.h.logic.logic.rebuildSleepyHeap({});
            subject->module().getStateMachine()->unlock();
            subject->settle(block);
            runner.run(3);
            Tests::SnapshotXfer<Tests::RecordingXfer> crc;
            subject->module().crc(crc);
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            subject->module().xfer(out);
        }
    }
    runner.h.logic.logic.reset();
    endSteadyLogicInput(runner.h.logic);
    return 0;
}

} // namespace Fuzz
