#pragma once
// TerrainTiles: the tile images of a render-mode map's texture classes and edge classes, loaded
// through the file system, and the colour queries on them.
//
// A class found among TheTerrainTypes is read from "Art/Terrain/" + the type's texture file; a
// class name that names no type is opened as a path only when it is a relative game path (no drive
// letter, no leading separator, no ".." part). Every failure leaves the class's tiles empty and
// writes one "TERRAINTILES <path> rejected: <reason>" line to the diagnostic log.
//
// Main thread only.

#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"

#include <array>
#include <string>
#include <string_view>

class TerrainTiles {
public:
    // Loads the tiles of every texture class into `source` and of every edge class into `edge`.
    void loadClassTiles(const WorldHeightMap& map);
    // The mean colour (red, green, blue in 0..1) of the source tile of the cell at world (x, y);
    // (0, 0, 0) without a tile.
    std::array<float, 3> getTerrainColorAt(const WorldHeightMap& map, float x, float y) const;

    static bool isRelativeGamePath(std::string_view path);

    TileTable source;
    TileTable edge;

private:
    // Reads one class's tiles; false with `reason` when none were read.
    static bool readClass(const std::string& path, const WorldHeightMap::TextureClass& textureClass,
                          TileTable& table, std::string& reason);
    static void loadClass(const WorldHeightMap::TextureClass& textureClass, TileTable& table);
};
