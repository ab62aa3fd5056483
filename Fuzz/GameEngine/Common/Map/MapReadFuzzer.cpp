// A map file from arbitrary bytes, read in logic mode (heights, cliff bits, world info, objects,
// polygon triggers), then asked the height-field queries at points spread over it.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    try {
        CachedFileInputStream stream;
        if (!stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
            return 0;
        const WorldHeightMap map(stream);
        if (!map.loadFailed()) {
            const float w = static_cast<float>(map.getXExtent()) * WorldHeightMap::CELL_SIZE;
            const float h = static_cast<float>(map.getYExtent()) * WorldHeightMap::CELL_SIZE;
            Coord3D normal;
            for (float fx : {-0.5f, 0.0f, 0.3f, 0.7f, 1.2f})
                for (float fy : {-0.5f, 0.1f, 0.5f, 0.9f, 1.5f}) {
                    heightAndNormalAt(&map, fx * w, fy * h, &normal);
                    maxCornerHeightAt(&map, fx * w, fy * h);
                    mapCliffStateAt(&map, fx * w, fy * h);
                }
            isLineOfSightClear(&map, {-w, -h, 5.0f}, {2.0f * w, 2.0f * h, 0.0f});
        }
        for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
            t->containsPoint({1, 1, 0});
    } catch (ErrorCode) {
    }
    MapObject::deleteMapObjects();
    PolygonTrigger::deleteTriggers();
    return 0;
}
