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
// Render mode (WorldHeightMapRender.cpp): the terrain renderer reads the same file a second time,
// given the logic's map. "HeightMapData" must match the logic map's size, border and data size, and
// the render map reads the logic's height bytes instead of a copy (crater edits are seen at once);
// the logic map must outlive it. "BlendTileData" is read in full (tile, blend, extra blend and
// cliff-info indices, blended tiles, edge classes and cliff infos), and "GlobalLighting" writes the
// terrain and object lights into the client's fields of the global data (never read by the rules).
// The tile images of the classes are the device layer's (it reads them after construction).
//
// Construction never throws: a damaged file sets the load-failed flag and a reason. Callers then
// drop the map and report ERROR_CORRUPT_FILE. A chunk of a version above the highest known is read
// like the highest known only when that consumes exactly its bytes; otherwise the load fails.
//
// Logic thread only (render mode: main thread).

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
    Coord3D start;                // the first point; z is the ground height there + 0.25
    Coord3D end;                  // the second point, likewise
    AsciiString typeName;         // the bridge type of the road collection: the first point's name
    NameKeyDictionary properties; // the first point's properties
};

// Render mode: the display values that size the drawn window of cells.
struct WorldHeightMapRenderView {
    float wideScreenFactor = 1.0f; // 1 without a display
    float zoomLimit = 1.0f;        // the view's effective zoom limit
};

// What the terrain render objects read of the map besides heights and tiles.
class WorldHeightMapInterfaceClass {
public:
    virtual ~WorldHeightMapInterfaceClass() = default;
    virtual int32_t getBorderSize() const = 0;
    // The real grid: 0 outside the map; a set outside is ignored.
    virtual float getRealValue(int32_t x, int32_t y) const = 0;
    virtual void setRealValue(int32_t x, int32_t y, float value) = 0;
    // Mean of the real values of the cell and of its up to eight neighbours inside the map.
    virtual float getRealValueMean(int32_t x, int32_t y) const = 0;
};

class WorldHeightMap final : public WorldHeightMapInterfaceClass {
public:
    // Cells along x or y, border included. The renderer's read uses the same cap, so a map loads on
    // every peer or on none; the file format would allow 16,384, which would let one map file make
    // the renderer allocate gigabytes.
    static constexpr int32_t MAX_SIDE = 4096;
    static constexpr int32_t MAX_BOUNDARIES = 1024;
    static constexpr int32_t MAX_SOURCE_TILES = 1024; // a tile index packs a tile number and a quarter
    static constexpr int32_t MAX_TEXTURE_CLASSES = 256;
    static constexpr int32_t MAX_BLENDED_TILES = 16192;
    static constexpr int32_t MAX_CLIFF_INFOS = 32384;
    static constexpr float HEIGHT_SCALE = 0.625f; // world units per height byte
    static constexpr float CELL_SIZE = 10.0f;     // world units per cell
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

    // One entry of the texture-class table: the source tiles [firstTile, firstTile + tileCount).
    // A range outside the tile table is read as an empty class.
    struct TextureClass {
        int32_t firstTile = 0;
        int32_t tileCount = 0;
        int32_t width = 0; // in tiles
        AsciiString name;
    };
    // Reads the map in render mode; `logicMap` gives the heights and must outlive this map.
    WorldHeightMap(CachedFileInputStream& stream, WorldHeightMap& logicMap,
                   WorldHeightMapRenderView view = WorldHeightMapRenderView());
    WorldHeightMap(const WorldHeightMap&) = delete;
    WorldHeightMap& operator=(const WorldHeightMap&) = delete;

    static constexpr int32_t MAX_TILE_INDEX = 4 * MAX_SOURCE_TILES - 1;
    static constexpr int32_t BLENDED_TILE_MARKER = 0x7ADA0000;
    static constexpr int32_t STRETCHED_DRAW_SIZE = 65;
    // The drawn window of cells at this wide-screen factor and zoom limit.
    static int32_t defaultDrawSize(float wideScreenFactor, float zoomLimit);

    // One blended tile: a tile index drawn over the cell's base tile with per-corner alpha.
    struct BlendedTile {
        int32_t blendIndex = 0;
        uint8_t horiz = 0;
        uint8_t vert = 0;
        uint8_t rightDiagonal = 0;
        uint8_t leftDiagonal = 0;
        uint8_t inverted = 0; // bit 0 inverted, bit 1 flipped
        uint8_t longDiagonal = 0;
        int32_t customBlendEdgeClass = -1;
    };
    static constexpr uint8_t INVERTED_MASK = 1;
    static constexpr uint8_t FLIPPED_MASK = 2;
    // Texture coordinates of a cliff cell's corners 0..3, relative to its class block.
    struct CliffInfo {
        float u[4] = {};
        float v[4] = {};
        bool flip = false;
        bool mutant = false;
        uint16_t tileIndex = 0;
    };

    bool isRenderMode() const { return m_logicMap != nullptr; }
    // Render mode: the logic's map this one reads its heights from; null in logic mode.
    const WorldHeightMap* logicMap() const { return m_logicMap; }
    int32_t getBitmapTileCount() const { return m_bitmapTileCount; }
    int32_t getBlendedTileCount() const { return m_blendedTileCount; }
    int32_t getCliffInfoCount() const { return m_cliffInfoCount; }
    int32_t getEdgeTileCount() const { return m_edgeTileCount; }
    const std::vector<TextureClass>& getEdgeTextureClasses() const { return m_edgeTextureClasses; }
    // Entry 0 of both tables stays empty; callers keep the index below the count.
    const BlendedTile& getBlendedTile(int32_t index) const { return m_blendedTiles[static_cast<std::size_t>(index)]; }
    const CliffInfo& getCliffInfo(int32_t index) const { return m_cliffInfos[static_cast<std::size_t>(index)]; }
    // Per-cell indices of array cell (x, y) (0 outside or without "BlendTileData").
    int32_t getTileIndex(int32_t x, int32_t y) const { return cellValue(m_tileIndices, x, y); }
    int32_t getBlendTileIndex(int32_t x, int32_t y) const { return cellValue(m_blendTileIndices, x, y); }
    int32_t getExtraBlendTileIndex(int32_t x, int32_t y) const { return cellValue(m_extraBlendTileIndices, x, y); }
    int32_t getCliffInfoIndex(int32_t x, int32_t y) const { return cellValue(m_cliffInfoIndices, x, y); }
    // Whether the cell (x, y) relative to the draw offset has a cliff info.
    bool hasCliffInfo(int32_t x, int32_t y) const
    {
        return getCliffInfoIndex(x + m_drawOriginX, y + m_drawOriginY) != 0;
    }
    bool getFlipState(int32_t x, int32_t y) const { return bitAt(m_flipBits, x, y); }
    void setFlipState(int32_t x, int32_t y, bool flip);
    // The texture class whose tile range holds the tile of the cell at world (x, y); empty when none.
    AsciiString getTerrainNameAt(float x, float y) const;
    // The array cell of world (x, y), clamped into the map.
    ICoord2D cellAtWorld(float x, float y) const;
    // The class slot whose tile range holds source tile `tileNumber`; -1 when none.
    int32_t classOfTile(int32_t tileNumber) const;
    // The flag-bit grid: one bit per cell, 0 after loading.
    bool getFlagBit(int32_t x, int32_t y) const { return bitAt(m_flagBits, x, y); }
    // The "GlobalLighting" shadow colour (ARGB) when the chunk carried one.
    bool hasShadowColor() const { return m_hasShadowColor; }
    uint32_t getShadowColor() const { return m_shadowColor; }

    int32_t getDrawOriginX() const { return m_drawOriginX; }
    int32_t getDrawOriginY() const { return m_drawOriginY; }
    int32_t getDrawWidth() const { return m_drawWidth; }
    int32_t getDrawHeight() const { return m_drawHeight; }
    // Moves the drawn window (clamped into the map); false when neither offset nor size changed.
    bool setDrawOffset(int32_t x, int32_t y);
    // The drawn window's size (each kept within 1 .. the map's size; the offset is not moved).
    void setDrawSize(int32_t width, int32_t height);
    // The usual drawn window of this map (at least 257 cells; what a render read chose before
    // drawing the whole map or a stretched window).
    int32_t getStandardDrawSize() const { return m_standardDrawSize; }

    float getRealValue(int32_t x, int32_t y) const override;
    void setRealValue(int32_t x, int32_t y, float value) override;
    float getRealValueMean(int32_t x, int32_t y) const override;

    // The cliff rule of maps that store no cliff bits: the four corner heights of a cell differ by
    // more than CLIFF_HEIGHT.
    static bool isCliffByCorners(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

    bool loadFailed() const { return m_loadFailed; }
    // Why the load failed; empty when it did not.
    const std::string& loadError() const { return m_loadError; }

    int32_t getXExtent() const { return m_width; }
    int32_t getYExtent() const { return m_height; }
    int32_t getBorderSize() const override { return m_borderSize; }
    const std::vector<ICoord2D>& getAllBoundaries() const { return m_boundaries; }
    int32_t getDataSize() const { return m_dataSize; }
    // The world dictionary of "WorldInfo".
    const NameKeyDictionary& getWorldDictionary() const { return m_worldDictionary; }

    // Height byte of array cell (x, y); the caller keeps (x, y) inside the array.
    uint8_t getHeight(int32_t x, int32_t y) const
    {
        return heightOwner().m_heights[static_cast<std::size_t>(y * m_width + x)];
    }
    void setRawHeight(int32_t x, int32_t y, uint8_t height)
    {
        WorldHeightMap& owner = heightOwner();
        owner.m_heights[static_cast<std::size_t>(y * m_width + x)] = height;
        ++owner.m_heightRevision;
        owner.m_maxHeight = std::max(owner.m_maxHeight, height);
    }
    // The highest height byte ever held (an upper bound after heights were lowered).
    uint8_t getMaxHeight() const { return heightOwner().m_maxHeight; }
    const std::vector<uint8_t>& getHeights() const { return heightOwner().m_heights; }
    // Counts the height changes since the read (setRawHeight), for caches of what heights give.
    uint32_t getHeightRevision() const { return heightOwner().m_heightRevision; }
    // The stored cliff bit of array cell (x, y); false outside or without bits.
    bool getCliffState(int32_t x, int32_t y) const;
    bool hasCliffBits() const { return !m_cliffBits.empty(); }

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
    // Parses the file's chunks; a read that fails names the chunk it failed in.
    void parseChunks(ChunkFileReader& file);
    void readHeights(ChunkFileReader& file, const DataChunkInfo& info);
    void readBlendTiles(ChunkFileReader& file, const DataChunkInfo& info);
    void readTextureClasses(ChunkFileReader& file, const DataChunkInfo& info);
    // The blend chunk after its texture classes: the edge classes (version 4), the blended tiles,
    // the cliff infos (version 5) and the chunk's end. The logic's read and the renderer's both run
    // it, so a map is refused before its game starts or accepted by both; only `keep` stores them.
    void readBlendTail(ChunkFileReader& file, const DataChunkInfo& info, bool keep);
    // `tiles`: the file's tile indices, two little-endian bytes per stored cell.
    void assignTerrainTypes(const std::vector<uint8_t>& tiles);
    void computeCliffBits();
    // Pairs the bridge points of the map-object list; needs the heights.
    void collectRoadBridges();
    int32_t cliffRowBytes() const { return (m_width + 7) / 8; }
    bool bitAt(const std::vector<uint8_t>& bits, int32_t x, int32_t y) const;
    static int32_t cellValueAt(const std::vector<uint16_t>& values, int32_t width, int32_t height, int32_t x, int32_t y)
    {
        if (values.empty() || x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return values[static_cast<std::size_t>(y * width + x)];
    }
    int32_t cellValue(const std::vector<uint16_t>& values, int32_t x, int32_t y) const
    {
        return cellValueAt(values, m_width, m_height, x, y);
    }
    WorldHeightMap& heightOwner() { return m_logicMap != nullptr ? *m_logicMap : *this; }
    const WorldHeightMap& heightOwner() const { return m_logicMap != nullptr ? *m_logicMap : *this; }
    void readCliffBits(ChunkFileReader& file, const DataChunkInfo& info);
    TextureClass readClassEntry(ChunkFileReader& file, bool withIgnoredInt);
    // Fails unless a chunk above `highestKnown` ended exactly where the highest known layout ends.
    void checkVersionConsumed(ChunkFileReader& file, const DataChunkInfo& info, uint16_t highestKnown,
                              const char* chunk);

    // Render mode (WorldHeightMapRender.cpp).
    static bool parseRenderHeightMapData(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseRenderBlendTileData(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    static bool parseRenderGlobalLighting(ChunkFileReader& file, DataChunkInfo* info, void* userData);
    void readRenderHeights(ChunkFileReader& file, const DataChunkInfo& info);
    void readRenderBlendTiles(ChunkFileReader& file, const DataChunkInfo& info);
    void readRenderLighting(ChunkFileReader& file, const DataChunkInfo& info);
    std::vector<uint16_t> readCellArray(ChunkFileReader& file, int32_t cells);
    void sanitiseRenderData();
    void clampDrawSize();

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
    std::vector<uint16_t> m_tileClasses;                 // class slot per source tile, or NO_TEXTURE_CLASS
    std::vector<uint16_t> m_cellClasses;                 // class slot per cell, or NO_TEXTURE_CLASS
    std::vector<const TerrainType*> m_classTerrainTypes; // per class slot
    uint8_t m_maxHeight = 0;
    bool m_haveHeights = false;
    bool m_haveBlendTiles = false;
    NameKeyDictionary m_worldDictionary;
    std::vector<RoadBridgePoints> m_roadBridges;
    bool m_loadFailed = false;
    std::string m_loadError;

    // Render mode.
    WorldHeightMap* m_logicMap = nullptr;
    std::vector<uint8_t> m_flagBits;
    std::vector<float> m_realGrid;
    std::vector<uint8_t> m_flipBits;
    std::vector<uint16_t> m_tileIndices;
    std::vector<uint16_t> m_blendTileIndices;
    std::vector<uint16_t> m_extraBlendTileIndices;
    std::vector<uint16_t> m_cliffInfoIndices;
    int32_t m_bitmapTileCount = 0;
    int32_t m_edgeTileCount = 0;
    int32_t m_blendedTileCount = 0;
    int32_t m_cliffInfoCount = 0;
    std::vector<BlendedTile> m_blendedTiles;
    std::vector<CliffInfo> m_cliffInfos;
    std::vector<TextureClass> m_edgeTextureClasses;
    bool m_hasShadowColor = false;
    uint32_t m_shadowColor = 0;
    int32_t m_drawOriginX = 0;
    int32_t m_drawOriginY = 0;
    uint32_t m_heightRevision = 0;
    int32_t m_drawWidth = 0;
    int32_t m_standardDrawSize = 257;
    int32_t m_drawHeight = 0;
};
