#pragma once
// TerrainTiles: the tile images of a render-mode map's texture classes and edge classes, loaded
// through the file system, and the colour queries on them.
//
// A class found among TheTerrainTypes is read from "Art/Terrain/" + the type's texture file, a
// ".tga" name trying the same name ending in ".dds" first ("TERRAINTILES dds <path> tiles <n>
// extent <size>" when that file is read, "TERRAINTILES dds <path> rejected: <reason>" when it opens
// but does not read); a class name that names no type is opened as a path only when it is a
// relative game path (no drive letter, no leading separator, no ".." part). Every failure leaves the
// class's tiles empty and writes one "TERRAINTILES <path> rejected: <reason>" line to the
// diagnostic log. Each file is read at the reduction the texture pack gives it (getTexturePackIndex).
//
// Relief ("_n.dds") and tessellation ("_h.dds") tiles replace the ".tga" of a found type's texture
// file; each file that opens logs "<label> dds <path> ok" or the reason, and a class whose file
// does not read keeps none of them.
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
    // Loads the tiles named by `suffix` ("_n.dds" into `relief`, "_h.dds" into `tessellation`) for
    // every texture class; `label` starts the log lines.
    void loadExtraClassTiles(const WorldHeightMap& map, std::string_view suffix, TileTable& table,
                             std::string_view label);
    // The mean colour (red, green, blue in 0..1) of the source tile of the cell at world (x, y);
    // (0, 0, 0) without a tile.
    std::array<float, 3> getTerrainColorAt(const WorldHeightMap& map, float x, float y) const;

    static bool isRelativeGamePath(std::string_view path);

    TileTable source;
    TileTable edge;
    TileTable relief;
    TileTable tessellation;

private:
    // Reads one class's tiles; false with `reason` when none were read.
    static bool readClass(const std::string& path, const WorldHeightMap::TextureClass& textureClass, TileTable& table,
                          std::string& reason);
    // The ".dds" file beside a ".tga" path; true when its tiles were read.
    static bool readDdsFirst(const std::string& tgaPath, const WorldHeightMap::TextureClass& textureClass,
                             TileTable& table);
    static void loadClass(const WorldHeightMap::TextureClass& textureClass, TileTable& table);
};
