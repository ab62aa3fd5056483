// The pathfinder's zone block from a save file: any bytes loaded into a zone manager of a fixed grid
// must end in a complete zone block or SaveCode 6 (or a read past the end), never a crash; every
// zone answer of a loaded block stays inside its arrays, and the block saves again.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/PathfindZoneManager.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    PathfindZoneManager zones;
    zones.allocateBlocks({{0, 0}, {29, 19}});
    try {
        Tests::ReplayXfer load(std::vector<uint8_t>(data, data + size));
        zones.xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t zone = 0; zone <= zones.getZoneCount(); ++zone)
        for (const uint32_t surfaces : {1u, 3u, 5u, 17u}) {
            const uint16_t effective = zones.effectiveZone(surfaces, zone % 2 == 0, static_cast<uint16_t>(zone));
            sum += zones.zoneIgnoringObstacles(effective);
        }
    for (int32_t x = 0; x < 30; x += 10)
        for (int32_t y = 0; y < 20; y += 10)
            if (const PathfindZoneBlock* block = zones.blockAt(x, y))
                for (uint32_t zone = block->getFirstZone(); zone < block->getFirstZone() + block->getZoneCount() + 1u;
                     ++zone)
                    sum += block->zoneFor(3, true, static_cast<uint16_t>(zone));
    Tests::RecordingXfer save;
    zones.xfer(save);
    volatile uint32_t sink = sum; // the answers read, so none of the lookups is left out
    (void)sink;
    return 0;
}
