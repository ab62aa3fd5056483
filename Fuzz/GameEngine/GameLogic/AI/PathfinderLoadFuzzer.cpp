// The pathfinder's save block: any bytes loaded into a pathfinder must end in a complete block or
// SaveCode 6 (or a read past the end, or a newer version), never a crash or an index outside the queue, the layers or
// the grid; a loaded block restores its reservations and saves again.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static GridPathfinder* pathfinder = [] {
        auto* created = new GridPathfinder();
        created->newMap();
        return created;
    }();
    try {
        Tests::ReplayXfer load(std::vector<uint8_t>(data, data + size));
        pathfinder->xferPathfinder(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    }
    pathfinder->restoreReservations();
    pathfinder->processPathfindQueue();
    Tests::RecordingXfer save;
    pathfinder->xferPathfinder(save);
    Tests::RecordingXfer crc;
    pathfinder->crcPathfinder(crc);
    return 0;
}
