// A map file from arbitrary bytes, read in logic mode (heights, cliff bits, tile indices and texture
// classes, world info, objects, polygon triggers), asked the height-field queries and the terrain
// types at points spread over it, and read again for
// the terrain logic's waypoint links between the map's waypoint objects and in render mode (blend
// tiles, cliff infos, edge classes, lights) with its cell queries.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    // Texture classes of the sample map name these; other names fall back to the default terrain.
    static TerrainTypeCollection types;
    if (types.firstTerrain() == nullptr)
        for (const char* name : {TerrainTypeCollection::DefaultTerrainName, "SampleMeadow", "SampleScree"})
            types.newTerrain(name);
    try {
        CachedFileInputStream stream;
        if (!stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
            return 0;
        WorldHeightMap map(stream);
        if (!map.loadFailed()) {
            const float w = static_cast<float>(map.getXExtent()) * WorldHeightMap::CELL_SIZE;
            const float h = static_cast<float>(map.getYExtent()) * WorldHeightMap::CELL_SIZE;
            Coord3D normal;
            for (float fx : {-0.5f, 0.0f, 0.3f, 0.7f, 1.2f})
                for (float fy : {-0.5f, 0.1f, 0.5f, 0.9f, 1.5f}) {
                    heightAndNormalAt(&map, fx * w, fy * h, &normal);
                    maxCornerHeightAt(&map, fx * w, fy * h);
                    mapCliffStateAt(&map, fx * w, fy * h);
                    map.getTerrainType(static_cast<int32_t>(fx * static_cast<float>(map.getXExtent())),
                                       static_cast<int32_t>(fy * static_cast<float>(map.getYExtent())));
                }
            map.countRestrictedCells();
            isLineOfSightClear(&map, {-w, -h, 5.0f}, {2.0f * w, 2.0f * h, 0.0f});
            stream.absoluteSeek(0);
            WorldHeightMap render(stream, map);
            if (!render.loadFailed()) {
                for (float fx : {-0.5f, 0.0f, 0.5f, 1.2f})
                    for (float fy : {-0.5f, 0.3f, 1.5f})
                        render.getTerrainNameAt(fx * w, fy * h);
                for (int32_t y = -1; y <= render.getYExtent(); y += std::max(1, render.getYExtent() / 7))
                    for (int32_t x = -1; x <= render.getXExtent(); x += std::max(1, render.getXExtent() / 7)) {
                        const int32_t blend = render.getBlendTileIndex(x, y);
                        if (blend < render.getBlendedTileCount())
                            render.getBlendedTile(blend);
                        if (render.getCliffInfoIndex(x, y) < render.getCliffInfoCount())
                            render.getCliffInfo(render.getCliffInfoIndex(x, y));
                        render.classOfTile(render.getTileIndex(x, y) >> 2);
                        render.getRealValueMean(x, y);
                    }
                render.setDrawOffset(render.getXExtent() / 2, -5);
            }
        }
        for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
            t->containsPoint({1, 1, 0});
        TerrainLogic terrain;
        for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext())
            if (object->isWaypoint())
                terrain.addWaypoint(*object);
        stream.absoluteSeek(0);
        ChunkFileReader links(stream);
        links.registerParser("WaypointsList", "", TerrainLogic::parseWaypointsListChunk, &terrain);
        links.parse(&terrain);
    } catch (ErrorCode) {
    }
    MapObject::deleteMapObjects();
    PolygonTrigger::deleteTriggers();
    return 0;
}
