#pragma once
// Loads fuzz bytes as one module's save block on a live object: true when the block loaded (the
// module has then had its post-load step, with the logic's sleep heap rebuilt as a game load would);
// false when the block or its post-load step (which resolves saved ids) was refused with a save
// code, a transfer status or an engine error code.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline bool loadModuleBlock(BehaviorModule& module, const std::uint8_t* data, std::size_t size,
                            Tests::LogicTestHarness& harness)
{
    try {
        Tests::SnapshotXfer<Tests::ReplayXfer> in(std::vector<uint8_t>(data, data + size));
        module.xfer(in);
    } catch (SaveCode) {
        return false;
    } catch (XferStatus) {
        return false;
    } catch (ErrorCode) {
        return false;
    }
    const std::vector<UpdateModule*> heap = harness.logic.getSleepyHeap();
    bool resolved = true;
    try {
        module.loadPostProcess();
    } catch (SaveCode) {
        resolved = false;
    } catch (XferStatus) {
        resolved = false;
    } catch (ErrorCode) {
        resolved = false;
    }
    harness.logic.rebuildSleepyHeap(heap);
    return resolved;
}

// A seed: the selector byte, then the module's save.
inline std::vector<std::uint8_t> moduleSeed(BehaviorModule& module, std::size_t selector)
{
    Tests::SnapshotXfer<Tests::RecordingXfer> out;
    module.xfer(out);
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(selector)};
    seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
    return seed;
}

// One seed per tagged module of `object`: the module's index in `tags` as the selector byte, then its
// save.
template <typename Tags>
inline std::vector<std::vector<std::uint8_t>> taggedModuleSeeds(const Object& object, const Tags& tags)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::size_t index = 0; index < tags.size(); ++index)
        seeds.push_back(moduleSeed(*Tests::findModuleByTag(object, tags[index]), index));
    return seeds;
}

} // namespace Fuzz
