#pragma once
// WorldHeightMap (logic mode): the terrain data of one map file that the simulation needs, read
// through the chunk reader. Every peer, with or without a display, reads the same data:
//  - "HeightMapData" (v1..4): width and height in cells including the border, the border, the
//    boundaries and one height byte per cell (a byte h stands for h x 0.625 world units);
//  - "BlendTileData" (v1..8): the cliff bits, and each cell's texture class (from its tile index and
//    the texture-class table), resolved by name to a terrain type of TheTerrainTypes (a name
//    without one, or a cell of no class, gets the default terrain); the blend tiles, edge classes
//    and cliff infos after the table are the renderer's;
//  - "WorldInfo": the world dictionary (its int "weather" goes to the global data);
//  - "ObjectsList"/"Object": the global map-object list (MapObject), and from it the road bridges
//    (a bridge point 1 immediately followed by a bridge point 2), so the simulation builds the same
//    bridge decks on every peer without the terrain visual;
//  - "PolygonTriggers": the global trigger list (PolygonTrigger);
//  - "GlobalLighting" (v1..3): only its time of day, into the global data (the lights are the
//    renderer's); a value outside 1..4 is ignored with one engine-log line.
//
// Construction never throws: a damaged file sets the load-failed flag and a reason. Callers then
// drop the map and report ERROR_CORRUPT_FILE.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CachedFileInputStream;
class TerrainType;
class ChunkFileReader;
struct DataChunkInfo;

// One road bridge of the map, from its pair of bridge points.
struct RoadBridgePoints {
    Coord3D start; // the first point; z is the ground height there + 0.25
    Coord3D end;   // the second point, likewise
    AsciiString typeName;         // the bridge type of the road collection: the first point's name
    NameKeyDictionary properties; // the first point's properties
};

class WorldHeightMap {
public:
    // Cells along x or y, border included. The renderer's read uses the same cap, so a map loads on
    // every peer or on none; the file format would allow 16,384, which would let one map file make
    // the renderer allocate gigabytes.
    static constexpr int32_t MAX_SIDE = 4096;
    static constexpr int32_t MAX_BOUNDARIES = 1024;
    static constexpr int32_t MAX_SOURCE_TILES = 1024;  // a tile index packs a tile number and a quarter
    static constexpr int32_t MAX_TEXTURE_CLASSES = 256;
    static constexpr int32_t MAX_BLENDED_TILES = 16192;
    static constexpr int32_t MAX_CLIFF_INFOS = 32384;
    static constexpr float HEIGHT_SCALE = 0.625f;    // world units per height byte
    static constexpr float CELL_SIZE = 10.0f;        // world units per cell
    // "Object" chunks whose z lies outside this range are skipped.
    static constexpr float MIN_OBJECT_Z = -1000.0f;
    static constexpr float MAX_OBJECT_Z = 1593.75f;
    // Road bridges beyond this count are ignored (the terrain visual draws no more).
    static constexpr int32_t MAX_ROAD_BRIDGES = 200;
    // Before "BlendTileData" v7 a cell is a cliff when its corners differ by more than this.
    static constexpr float CLIFF_HEIGHT = 9.8f;

    // Reads the map in logic mode from the stream's start. Deletes the previous map-object and
    // polygon-trigger lists first. `moreParsers` registers the parsers of the chunks that owners
    // above the map data read in the same pass (the sides list and its scripts); a parser that
    // throws or answers false fails the load like the map's own.
    explicit WorldHeightMap(CachedFileInputStream& stream,
                            const std::function<void(ChunkFileReader&)>& moreParsers = {});
    // An empty field of the given size (heights 0, no cliffs, one boundary of the playable area).
    WorldHeightMap(int32_t width, int32_t height, int32_t border);

    // The cliff rule of maps that store no cliff bits: the four corner heights of a cell differ by
    // more than CLIFF_HEIGHT.
    static bool isCliffByCorners(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

    bool loadFailed() const { return m_loadFailed; }
    // Why the load failed; empty when it did not.
    const std::string& loadError() const { return m_loadError; }

    int32_t getXExtent() const { return m_width; }
    int32_t getYExtent() const { return m_height; }
    int32_t getBorderSize() const { return m_borderSize; }
    const std::vector<ICoord2D>& getAllBoundaries() const { return m_boundaries; }
    int32_t getDataSize() const { return m_dataSize; }
    // The world dictionary of "WorldInfo".
    const NameKeyDictionary& getWorldDictionary() const { return m_worldDictionary; }

    // Height byte of array cell (x, y); the caller keeps (x, y) inside the array.
    uint8_t getHeight(int32_t x, int32_t y) const { return m_heights[static_cast<std::size_t>(y * m_width + x)]; }
    void setRawHeight(int32_t x, int32_t y, uint8_t height)
    {
        m_heights[static_cast<std::size_t>(y * m_width + x)] = height;
        m_maxHeight = std::max(m_maxHeight, height);
    }
    // The highest height byte ever held (an upper bound after heights were lowered).
    uint8_t getMaxHeight() const { return m_maxHeight; }
    const std::vector<uint8_t>& getHeights() const { return m_heights; }
    // The stored cliff bit of array cell (x, y); false outside or without bits.
    bool getCliffState(int32_t x, int32_t y) const;
    bool hasCliffBits() const { return !m_cliffBits.empty(); }

    // One entry of the texture-class table: the source tiles [firstTile, firstTile + tileCount).
    // A range outside the tile table is read as an empty class.
    struct TextureClass {
        int32_t firstTile = 0;
        int32_t tileCount = 0;
        int32_t width = 0; // in tiles
        AsciiString name;
    };
    const std::vector<TextureClass>& getTextureClasses() const { return m_textureClasses; }
    // The terrain type of array cell (x, y): its texture class's, else the default terrain (also
    // outside the map or without "BlendTileData"); null when TheTerrainTypes has no default terrain.
    const TerrainType* getTerrainType(int32_t x, int32_t y) const;
    // Cells whose terrain type restricts construction.
    int32_t countRestrictedCells() const;
    // The map's road bridges in file order (at most MAX_ROAD_BRIDGES).
    const std::vector<RoadBridgePoints>& getRoadBridges() const { return m_roadBridges; }
    // The "DefaultTerrain" type of TheTerrainTypes; null without one.
    static const TerrainType* defaultTerrainType();

private:
    static bool parseHeightMapData(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseBlendTileData(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseWorldInfo(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseObjectsList(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseObject(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseGlobalLighting(ChunkFileReader& file, DataChunkInfo* info, void* userData);

    // Records the reason and throws ERROR_CORRUPT_FILE.
    [[noreturn]] void fail(std::string reason);
    void readHeights(ChunkFileReader& file, const DataChunkInfo& info);
    void readBlendTiles(ChunkFileReader& file, const DataChunkInfo& info);
    void readTextureClasses(ChunkFileReader& file, const DataChunkInfo& info);
    // `tiles`: the file's tile indices, two little-endian bytes per stored cell.
    void assignTerrainTypes(const std::vector<uint8_t>& tiles);
    void computeCliffBits();
    // Pairs the bridge points of the map-object list; needs the heights.
    void collectRoadBridges();
    int32_t cliffRowBytes() const { return (m_width + 7) / 8; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_borderSize = 0;
    std::vector<ICoord2D> m_boundaries;
    int32_t m_dataSize = 0;
    // The cell count stored in the file (a version 1 map stores twice the resolution).
    int32_t m_fileDataSize = 0;
    int32_t m_fileWidth = 0;
    int32_t m_fileHeight = 0;
    bool m_halved = false;
    std::vector<uint8_t> m_heights;
    std::vector<uint8_t> m_cliffBits;
    std::vector<TextureClass> m_textureClasses;
    static constexpr uint16_t NO_TEXTURE_CLASS = 0xFFFF;
    std::vector<uint16_t> m_cellClasses;                  // class slot per cell, or NO_TEXTURE_CLASS
    std::vector<const TerrainType*> m_classTerrainTypes; // per class slot
    uint8_t m_maxHeight = 0;
    bool m_haveHeights = false;
    bool m_haveBlendTiles = false;
    NameKeyDictionary m_worldDictionary;
    std::vector<RoadBridgePoints> m_roadBridges;
    bool m_loadFailed = false;
    std::string m_loadError;
};
