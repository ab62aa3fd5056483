#pragma once
// The body of the aircraft save-block fuzz targets: the input's bytes are loaded as the aircraft AI
// module's block, or as one of its machines, on a live aircraft of the scenario runner. A block that
// loads is checked, then runs its post-load step, three frames, a checksum and a save (a refusal of
// those with a transfer status or a save code is fine); the logic is reset after every input.

#include "Fuzz/Support/LoadRefusal.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScenarioRunner.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fuzz {

// A target's valid blocks, saved once: `save(world)` returns them; the world's logic is reset after.
template <typename World, typename Save>
auto blocksSavedFrom(World&& world, Save save)
{
    auto blocks = save(world);
    world.runner.h.logic.logic.reset();
    return blocks;
}

// One input: bits 1 and up of its first byte pick one of `validBlocks()` (modulo their count), and
// `load(block, bytes)` gets the bytes withValidPrefix makes of the input and that block.
template <typename ValidBlocks, typename Load>
int aircraftBlockInput(const std::uint8_t* data, std::size_t size, ValidBlocks validBlocks, Load load)
{
    if (size == 0)
        return 0;
    beginSteadyInput();
    const auto& valid = validBlocks();
    const std::size_t block = (data[0] >> 1) % valid.size();
    load(block, withValidPrefix(data, size, valid[block]));
    return 0;
}

// `machine` null: the bytes are `module`'s own block; else they are `machine`'s. `checkLoaded` runs
// on a block that loaded, before anything else, and traps on a value outside its range.
template <typename Module, typename CheckLoaded>
void loadAircraftBlock(Tests::ScenarioRunner& runner, Module& module, Snapshot* machine,
                       const std::vector<uint8_t>& bytes, CheckLoaded checkLoaded)
{
    const bool loaded = loadsOrRefuses([&] {
        Tests::SnapshotXfer<Tests::ReplayXfer> in(bytes);
        if (machine == nullptr)
            module.xfer(in);
        else
            in.xferSnapshot(machine);
    });
    if (loaded) {
        checkLoaded();
        runner.h.logic.logic.rebuildSleepyHeap({});
        try {
            module.loadPostProcess();
            runner.run(3);
            Tests::SnapshotXfer<Tests::RecordingXfer> crc;
            module.crc(crc);
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            module.xfer(out);
        } catch (XferStatus) {
        } catch (SaveCode) {
        }
    }
    runner.h.logic.logic.reset();
    endSteadyLogicInput(runner.h.logic);
}

} // namespace Fuzz
