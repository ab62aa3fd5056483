#pragma once
// Loads fuzz bytes as one module's save block on a live object: true when the block loaded (the
// module has then had its post-load step, with the logic's sleep heap rebuilt as a game load would);
// false when it was refused with a save code, a transfer status or an engine error code.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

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
    module.loadPostProcess();
    harness.logic.rebuildSleepyHeap(heap);
    return true;
}

} // namespace Fuzz
