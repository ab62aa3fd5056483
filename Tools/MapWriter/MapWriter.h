#pragma once
// MapWriter: writes "CkMp" map files with the chunks the logic reads: "HeightMapData" (v4),
// "BlendTileData" (v8: tile, blend and cliff-info indices, the cliff bits, the texture and edge
// classes, blended tiles and cliff infos), "GlobalLighting" (v1..3, with lights), "WorldInfo", "ObjectsList"/"Object" (v3),
// "PolygonTriggers" (v4) and "WaypointsList"; waypoints and road bridges are objects of the list.
// Tests, fuzz seeds and the sample maps are made with it.
//
// Heights come from ASCII art, one character per height sample: '0'..'9' are raw heights 0, 10 ..
// 90, 'A'..'Z' are 100, 105 .. 225 (a raw unit is 0.625 world units). The first line is the row of
// the highest y, so the art reads like a map seen from above. Every row has the same length.

#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/GameType.h"
#include "Tools/MapWriter/ChunkFileWriter.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

class MapWriter {
public:
    struct Object {
        std::string typeName;
        Coord3D position;
        float angle = 0.0f;
        int32_t flags = 0;
        std::vector<ChunkDictionaryEntry> properties;
    };
    struct Waypoint {
        std::string name;
        float x = 0.0f;
        float y = 0.0f;
        std::vector<std::string> labels{}; // at most three
        bool biDirectional = false;
    };
    struct Trigger {
        std::string name;
        int32_t id = 0;
        std::vector<ICoord3D> points;
        bool water = false;
        bool river = false;
        int32_t riverStart = 0;
        std::string layerName;
    };

    // The raw height of one art character; throws std::invalid_argument for any other character.
    static uint8_t heightOfArt(char c);

    // Sizes the map from the art (border included) and sets its heights; one boundary of the
    // playable area. Cliff bits are computed from the heights unless set with setCliff.
    void setHeightsFromArt(const std::vector<std::string>& rows, int32_t border);
    void setHeights(int32_t width, int32_t height, int32_t border, std::vector<uint8_t> heights);
    void setBoundaries(std::vector<ICoord2D> boundaries) { m_boundaries = std::move(boundaries); }
    // Marks array cell (x, y) as a cliff (or not), overriding the computed bit.
    void setCliff(int32_t x, int32_t y, bool cliff);
    // Adds a texture class of four source tiles (a 2 x 2 block after the previous class's) and
    // returns its index. Every cell starts in class 0; a map without classes has none.
    int32_t addTextureClass(const std::string& name);
    // Puts the array cells [x0, x1) x [y0, y1) into texture class `index`.
    void setTextureClass(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void setWorldInfo(std::vector<ChunkDictionaryEntry> entries) { m_worldInfo = std::move(entries); }
    // Adds a "GlobalLighting" chunk of `version` (1..3) with this time of day, the lights of
    // setLights (dark without) and the shadow colour of setShadowColour.
    void setGlobalLighting(uint16_t version, int32_t timeOfDay)
    {
        m_lightingVersion = version;
        m_timeOfDay = timeOfDay;
    }
    // The lighting chunk's shadow colour (ARGB): it multiplies what a shadow covers, so the
    // default grey keeps shadowed ground visible.
    void setShadowColour(uint32_t colour) { m_shadowColour = colour; }
    // Terrain and object lights per time of day (index 1 morning .. 4 night) and light (0..2).
    using Lights = TerrainLighting[TIME_OF_DAY_COUNT][MAX_GLOBAL_LIGHTS];
    void setLights(const Lights& terrain, const Lights& objects);
    // Adds a blended tile (returns its index, from 1) and puts it on array cell (x, y).
    int32_t addBlendedTile(const WorldHeightMap::BlendedTile& tile);
    void setBlend(int32_t x, int32_t y, int32_t index);
    // Puts blended tile `index` on array cell (x, y) as its extra (third-layer) blend.
    void setExtraBlend(int32_t x, int32_t y, int32_t index);
    // Adds a cliff info (returns its index, from 1) and puts it on array cell (x, y).
    int32_t addCliffInfo(const WorldHeightMap::CliffInfo& cliff);
    void setCliffInfo(int32_t x, int32_t y, int32_t index);
    // Writes tile index `index` for array cell (x, y) in place of its class's first tile.
    void setTileIndex(int32_t x, int32_t y, uint16_t index);
    // Adds an edge texture class of edge tiles [firstTile, firstTile + width x width).
    void addEdgeClass(const std::string& name, int32_t firstTile, int32_t width);

    void addObject(Object object) { m_objects.push_back(std::move(object)); }
    // A waypoint object with the next waypoint id (1, 2, ...); returns the id.
    int32_t addWaypoint(const Waypoint& waypoint);
    // A road bridge of the bridge type `typeName`: its two bridge points, the first carrying the
    // properties, one right after the other in the object list.
    void addRoadBridge(const std::string& typeName, float fromX, float fromY, float toX, float toY,
                       std::vector<ChunkDictionaryEntry> properties = {});
    void addLink(int32_t from, int32_t to) { m_links.push_back({from, to}); }
    void addTrigger(Trigger trigger) { m_triggers.push_back(std::move(trigger)); }
    const std::vector<Trigger>& triggers() const { return m_triggers; }
    // A "SidesList" chunk (with its scripts) after the triggers.
    void setSidesList(SidesListSpec sides) { m_sides = std::move(sides); }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // The whole file.
    std::string write() const;
    // Writes the file through a temporary and a rename; false when it cannot be written.
    bool writeFile(const std::string& path) const;

private:
    void writeHeightMapData(ChunkFileWriter& out) const;
    void writeBlendTileData(ChunkFileWriter& out) const;
    void writeObjects(ChunkFileWriter& out) const;
    void writeTriggers(ChunkFileWriter& out) const;
    void writeLinks(ChunkFileWriter& out) const;
    bool cliffAt(int32_t x, int32_t y) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_border = 0;
    std::vector<uint8_t> m_heights;
    std::vector<ICoord2D> m_boundaries;
    std::vector<int8_t> m_cliffOverrides; // -1 computed, 0 or 1 set
    std::vector<ChunkDictionaryEntry> m_worldInfo;
    std::vector<Object> m_objects;
    std::vector<ICoord2D> m_links;
    std::vector<Trigger> m_triggers;
    int32_t m_nextWaypointID = 1;
    std::vector<std::string> m_textureClasses;
    std::vector<uint16_t> m_cellClasses;  // per array cell; sized with the heights
    std::vector<int32_t> m_tileOverrides; // per array cell: -1, or the tile index written
    std::vector<uint16_t> m_cellBlends;
    std::vector<uint16_t>
        m_cellExtraBlends; // per array cell; sized with the heights     // per array cell; sized with the heights
    std::vector<uint16_t> m_cellCliffInfos; // likewise
    std::vector<WorldHeightMap::BlendedTile> m_blendedTiles;
    std::vector<WorldHeightMap::CliffInfo> m_cliffInfos;
    std::vector<WorldHeightMap::TextureClass> m_edgeClasses;
    std::vector<TerrainLighting> m_terrainLights; // 12, morning light 1 first; empty: dark
    std::vector<TerrainLighting> m_objectLights;
    uint16_t m_lightingVersion = 0; // 0: no chunk
    uint32_t m_shadowColour = 0x7FA0A0A0;
    int32_t m_timeOfDay = 0;
    std::optional<SidesListSpec> m_sides;
};

// A shore-wave (".wak") file beside a map: per wave its start and end points and its type (0..4),
// then the count; little-endian, 20 bytes a wave and 4 for the count.
struct ShoreWaveRecord {
    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    int32_t type = 0;
};
std::string writeShoreWaves(const std::vector<ShoreWaveRecord>& waves);
