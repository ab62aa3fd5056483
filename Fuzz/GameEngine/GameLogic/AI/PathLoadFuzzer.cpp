// A unit's path from a save file: any bytes loaded as a path must end in a complete path or
// SaveCode 6 (or a read past the end), never a crash; a loaded path is walked along its optimised
// chain and saved again.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Path path;
    try {
        Tests::ReplayXfer load(std::vector<uint8_t>(data, data + size));
        path.xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0; // a version above the current one
    }
    float length = 0.0f;
    for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNextOptimized())
        length += node->getOptimizedDistance();
    Coord3D next;
    path.computeRemainingDistance({length, 0.0f, 0.0f}, &next);
    Tests::RecordingXfer save;
    path.xfer(save);
    return 0;
}
