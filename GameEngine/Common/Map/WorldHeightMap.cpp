/*
 * Builds the logic height field of a map from its chunk file, together with the cliff bits, the
 * terrain type of each cell, the map objects and the road bridges. The constructor clears the
 * global object and trigger lists, registers one parser per chunk and runs them; the static
 * parsers find their map again through the user data. Heights must come before blend tiles,
 * because the tile data is sized and checked against them. Bridges are collected last, as they
 * need both the heights and the complete object list. A failure ends as a flag and a reason in the
 * map rather than as an exception.
 */
#include "GameEngine/Common/Map/WorldHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <algorithm>

WorldHeightMap::WorldHeightMap(CachedFileInputStream& stream, const std::function<void(ChunkFileReader&)>& moreParsers)
{
    // Cleared before the file is looked at, so a map that fails to load does not leave the
    // previous map's objects and triggers behind.
    MapObject::deleteMapObjects();
    PolygonTrigger::deleteTriggers();
    try {
        ChunkFileReader file(stream);
        if (!file.isChunkFile())
            fail("not a map file (no \"CkMp\" header and name table)");
        file.registerParser("HeightMapData", "", parseHeightMapData, this);
        file.registerParser("BlendTileData", "", parseBlendTileData, this);
        file.registerParser("WorldInfo", "", parseWorldInfo, this);
        file.registerParser("ObjectsList", "", parseObjectsList, this);
        // This parser applies inside "ObjectsList" only; parseObjectsList() starts the nested
        // parse that reaches it.
        file.registerParser("Object", "ObjectsList", parseObject, this);
        file.registerParser("PolygonTriggers", "", PolygonTrigger::parsePolygonTriggersDataChunk, this);
        file.registerParser("GlobalLighting", "", parseGlobalLighting, this);
        // The caller's parsers have to be registered before the single parse below.
        if (moreParsers)
            moreParsers(file);
        parseChunks(file);
        // A file without heights parses without an error, so their absence is tested here, before
        // the bridges ask for ground heights.
        if (!m_haveHeights)
            fail("the map has no \"HeightMapData\" chunk");
        collectRoadBridges();
    } catch (...) {
        m_loadFailed = true;
        if (m_loadError.empty())
            m_loadError = "damaged chunk data";
    }
}

// A flat map of height 0 without a file. Its cliff bits and cell classes stay empty, which the
// queries answer with no cliff and the default terrain type. A 100 x 100 map with border 10 gets
// one boundary of 80 x 80.
WorldHeightMap::WorldHeightMap(int32_t width, int32_t height, int32_t border)
    : m_width(width), m_height(height), m_borderSize(border), m_dataSize(width * height),
      m_fileDataSize(width * height), m_fileWidth(width), m_fileHeight(height),
      m_heights(static_cast<std::size_t>(width * height), 0), m_haveHeights(true)
{
    m_boundaries.push_back({width - 2 * border, height - 2 * border});
    // Every cell split along its usual diagonal.
    m_flipBits.assign(static_cast<std::size_t>(height * cliffRowBytes()), 0);
}

// Does not return. The first reason is kept, so a later failure on the way out cannot hide the
// cause.
void WorldHeightMap::fail(std::string reason)
{
    if (m_loadError.empty())
        m_loadError = std::move(reason);
    throw ERROR_CORRUPT_FILE;
}

void WorldHeightMap::parseChunks(ChunkFileReader& file)
{
    bool parsed = false;
    try {
        parsed = file.parse(this);
    } catch (...) {
        const AsciiString chunk = file.currentChunkLabel();
        // Reached with an empty reason when something other than fail() threw, for instance a
        // parser that throws the error code directly.
        if (m_loadError.empty() && !chunk.isEmpty())
            m_loadError = std::string("damaged chunk data in \"") + chunk.str() + "\"";
        throw;
    }
    if (!parsed)
        fail("a chunk parser refused the map");
}

bool WorldHeightMap::getCliffState(int32_t x, int32_t y) const
{
    return bitAt(m_cliffBits, x, y);
}

// Rows start on whole bytes and the lowest bit is the leftmost cell: x = 10 is bit 2 of the second
// byte of its row. An empty bit array or a cell outside the map gives false.
bool WorldHeightMap::bitAt(const std::vector<uint8_t>& bits, int32_t x, int32_t y) const
{
    if (bits.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const uint8_t byte = bits[static_cast<std::size_t>(y * cliffRowBytes() + x / 8)];
    return (byte >> (x & 7) & 1) != 0;
}

bool WorldHeightMap::parseHeightMapData(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    static_cast<WorldHeightMap*>(userData)->readHeights(file, *info);
    return true;
}

void WorldHeightMap::readHeights(ChunkFileReader& file, const DataChunkInfo& info)
{
    if (m_haveHeights)
        fail("a second \"HeightMapData\" chunk");
    const int32_t width = file.readInt();
    const int32_t height = file.readInt();
    // Versions before 3 have no border, so the whole array is playable.
    const int32_t border = info.version >= 3 ? file.readInt() : 0;
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE)
        fail("map size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1 .. " +
             std::to_string(MAX_SIDE));
    // The limit leaves at least one playable cell on the shorter side: a side of 11 allows a
    // border of 5 and keeps 11 - 10 = 1 cell.
    if (border < 0 || border > (std::min(width, height) - 1) / 2)
        fail("border " + std::to_string(border) + " leaves no playable cells in a map of " + std::to_string(width) +
             " x " + std::to_string(height));
    std::vector<ICoord2D> boundaries;
    if (info.version >= 4) {
        const int32_t count = file.readInt();
        // Each boundary takes 8 bytes, so the count is also held against what is left of the
        // chunk.
        if (count < 1 || count > MAX_BOUNDARIES || count > file.getChunkDataSizeLeft() / 8)
            fail("boundary count " + std::to_string(count) + " outside 1 .. " + std::to_string(MAX_BOUNDARIES));
        for (int32_t i = 0; i < count; ++i) {
            ICoord2D boundary;
            boundary.x = file.readInt();
            boundary.y = file.readInt();
            boundaries.push_back(boundary);
        }
    } else {
        boundaries.push_back({width - 2 * border, height - 2 * border});
    }
    // Boundaries are extents of the playable area measured from its low corner: each must lie inside
    // it and be larger than zero (a version 1 map's boundaries are at the stored resolution).
    for (const ICoord2D& boundary : boundaries)
        if (boundary.x <= 0 || boundary.y <= 0 || boundary.x > width - 2 * border || boundary.y > height - 2 * border)
            fail("boundary " + std::to_string(boundary.x) + " x " + std::to_string(boundary.y) +
                 " is empty or larger than the playable area " + std::to_string(width - 2 * border) + " x " +
                 std::to_string(height - 2 * border));
    const int32_t dataSize = file.readInt();
    // The array must hold exactly one byte per cell; the later code indexes it by row and column
    // without further checks.
    if (dataSize <= 0 || dataSize != width * height || dataSize > file.getChunkDataSizeLeft())
        fail("height data size " + std::to_string(dataSize) + " does not match " + std::to_string(width) + " x " +
             std::to_string(height) + " or the chunk");
    std::vector<uint8_t> heights(static_cast<std::size_t>(dataSize));
    file.readArrayOfBytes(heights.data(), dataSize);
    checkVersionConsumed(file, info, 4, "HeightMapData");

    // The members change only after the whole chunk has been read and checked, so a rejected chunk
    // leaves the height data as it was. The file's own dimensions are kept apart from the final
    // ones, because the blend tile data is stored at the file's resolution.
    m_fileWidth = width;
    m_fileHeight = height;
    m_fileDataSize = dataSize;
    m_borderSize = border;
    m_boundaries = std::move(boundaries);
    if (info.version == 1) {
        // Stored at double resolution: keep every second cell of every second row.
        const int32_t halfWidth = (width + 1) / 2;
        const int32_t halfHeight = (height + 1) / 2;
        std::vector<uint8_t> halved(static_cast<std::size_t>(halfWidth * halfHeight));
        for (int32_t y = 0; y < halfHeight; ++y)
            for (int32_t x = 0; x < halfWidth; ++x)
                halved[static_cast<std::size_t>(y * halfWidth + x)] =
                    heights[static_cast<std::size_t>(2 * y * width + 2 * x)];
        heights = std::move(halved);
        m_width = halfWidth;
        m_height = halfHeight;
        m_halved = true;
    } else {
        m_width = width;
        m_height = height;
    }
    m_dataSize = m_width * m_height;
    m_heights = std::move(heights);
    // Both sides are at least 1, so there is an element to take the maximum of.
    m_maxHeight = *std::max_element(m_heights.begin(), m_heights.end());
    m_haveHeights = true;
}

bool WorldHeightMap::parseBlendTileData(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    static_cast<WorldHeightMap*>(userData)->readBlendTiles(file, *info);
    return true;
}

void WorldHeightMap::readBlendTiles(ChunkFileReader& file, const DataChunkInfo& info)
{
    if (!m_haveHeights)
        fail("\"BlendTileData\" before \"HeightMapData\"");
    if (m_haveBlendTiles)
        fail("a second \"BlendTileData\" chunk");
    m_haveBlendTiles = true;
    const int32_t cells = file.readInt();
    // Compared with the size in the file, not with m_dataSize, which is smaller for a halved
    // version 1 map.
    if (cells != m_fileDataSize)
        fail("tile cell count " + std::to_string(cells) + " differs from the height data size " +
             std::to_string(m_fileDataSize));
    // Tile, blend, extra blend (v6) and cliff-info (v5) indices: 16 bits per cell each. Only the
    // tile indices matter to the simulation (they give each cell's texture class).
    int32_t arrays = 2;
    if (info.version >= 6)
        ++arrays;
    if (info.version >= 5)
        ++arrays;
    // Each array holds two bytes per cell: version 6 has four arrays, so 1000 cells need 8000
    // bytes. The product is formed in 64 bits.
    if (static_cast<int64_t>(arrays) * 2 * cells > file.getChunkDataSizeLeft())
        fail("tile arrays larger than their chunk");
    std::vector<uint8_t> tiles(static_cast<std::size_t>(cells) * 2);
    file.readArrayOfBytes(tiles.data(), cells * 2);
    // The other arrays are not kept, but the stream must move past them to reach the cliff bits.
    for (int32_t i = 1; i < arrays; ++i)
        file.readArrayOfBytes(nullptr, cells * 2);
    // The three reads follow the order of the file. Terrain types come last because they need the
    // class table that readTextureClasses() fills.
    readCliffBits(file, info);
    readTextureClasses(file, info);
    readBlendTail(file, info, false);
    assignTerrainTypes(tiles);
}

void WorldHeightMap::readCliffBits(ChunkFileReader& file, const DataChunkInfo& info)
{
    // Older versions take the bits from the heights, which readBlendTiles() has made sure are
    // loaded.
    if (info.version < 7) {
        computeCliffBits();
        return;
    }
    // Version 7 stores (width + 1) / 8 bytes per row, one fewer than needed at widths 8k + 1 .. 8k + 6.
    const int32_t rowBytes = cliffRowBytes();
    const int32_t storedRowBytes = info.version == 7 ? (m_fileWidth + 1) / 8 : rowBytes;
    if (static_cast<int64_t>(storedRowBytes) * m_height > file.getChunkDataSizeLeft())
        fail("cliff bits larger than their chunk");
    // Starts as zeros, so cells without a stored bit count as no cliff: a version 7 row of width
    // 10 stores one byte, leaving cells 8 and 9 at zero. Rows are read one by one because the
    // stored and the kept row lengths can differ.
    std::vector<uint8_t> bits(static_cast<std::size_t>(rowBytes * m_height), 0);
    for (int32_t y = 0; y < m_height; ++y)
        file.readArrayOfBytes(bits.data() + static_cast<std::size_t>(y * rowBytes), storedRowBytes);
    m_cliffBits = std::move(bits);
}

// Reads one entry and makes sure its tile range fits the source tile table; readTextureClasses()
// relies on this when it fills that table without range checks.
WorldHeightMap::TextureClass WorldHeightMap::readClassEntry(ChunkFileReader& file, bool withIgnoredInt)
{
    TextureClass textureClass;
    textureClass.firstTile = file.readInt();
    textureClass.tileCount = file.readInt();
    textureClass.width = file.readInt();
    if (withIgnoredInt)
        file.readInt(); // not used
    textureClass.name = file.readAsciiString();
    // A range outside the tile table is kept as an empty class.
    const int64_t first = textureClass.firstTile;
    const int64_t width = textureClass.width;
    if (first < 0 || textureClass.tileCount < 0 || width > MAX_SOURCE_TILES ||
        first + textureClass.tileCount > MAX_SOURCE_TILES || first + width * width > MAX_SOURCE_TILES) {
        // The emptied class still takes its slot, so the classes after it keep their numbers.
        textureClass.firstTile = textureClass.tileCount = textureClass.width = 0;
    }
    return textureClass;
}

// Accepts a version newer than the known ones only if reading it as the highest known one used up
// the chunk. A version 5 "HeightMapData" with bytes left over after the version 4 fields fails; a
// known version is not tested for leftovers.
void WorldHeightMap::checkVersionConsumed(ChunkFileReader& file, const DataChunkInfo& info, uint16_t highestKnown,
                                          const char* chunk)
{
    if (info.version > highestKnown && !file.atEndOfChunk())
        fail(std::string("\"") + chunk + "\" version " + std::to_string(info.version) + " does not read as version " +
             std::to_string(highestKnown));
}

void WorldHeightMap::readTextureClasses(ChunkFileReader& file, const DataChunkInfo& info)
{
    // A count outside the range is clamped here, whereas the blended tile and cliff info counts
    // fail the load when they are too large.
    m_bitmapTileCount = std::clamp(file.readInt(), 0, MAX_SOURCE_TILES);
    m_blendedTileCount = file.readInt();
    if (m_blendedTileCount > MAX_BLENDED_TILES)
        fail("blended tile count " + std::to_string(m_blendedTileCount) + " above " +
             std::to_string(MAX_BLENDED_TILES));
    m_cliffInfoCount = info.version >= 5 ? file.readInt() : 1;
    if (m_cliffInfoCount > MAX_CLIFF_INFOS)
        fail("cliff info count " + std::to_string(m_cliffInfoCount) + " above " + std::to_string(MAX_CLIFF_INFOS));
    const int32_t count = file.readInt();
    // A class takes at least 18 bytes (four ints and an empty name).
    if (count < 0 || count > MAX_TEXTURE_CLASSES || count > file.getChunkDataSizeLeft() / 18)
        fail("texture class count " + std::to_string(count) + " outside 0 .. " + std::to_string(MAX_TEXTURE_CLASSES) +
             " or the chunk");
    m_textureClasses.clear();
    m_textureClasses.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        m_textureClasses.push_back(readClassEntry(file, true));
    // Source tile number -> class slot (the first class whose range holds it).
    m_tileClasses.assign(MAX_SOURCE_TILES, NO_TEXTURE_CLASS);
    // Runs from the last class to the first, so where ranges overlap the earlier class writes last
    // and wins. If class 0 covers tiles 0 to 15 and class 1 tiles 8 to 23, tiles 8 to 15 belong to
    // class 0. The decrement inside the condition ends the loop before the unsigned index is used
    // below 0.
    for (std::size_t c = m_textureClasses.size(); c-- > 0;) {
        const TextureClass& textureClass = m_textureClasses[c];
        for (int32_t t = textureClass.firstTile; t < textureClass.firstTile + textureClass.tileCount; ++t)
            m_tileClasses[static_cast<std::size_t>(t)] = static_cast<uint16_t>(c);
    }
}

// Gives each cell a class slot and each class a terrain type. Names are looked up once per class,
// so getTerrainType() needs only two array reads for a cell that has a class.
void WorldHeightMap::assignTerrainTypes(const std::vector<uint8_t>& tiles)
{
    m_cellClasses.assign(static_cast<std::size_t>(m_dataSize), NO_TEXTURE_CLASS);
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            // A version 1 map keeps every second cell of every second row, like its heights.
            const std::size_t i = m_halved ? static_cast<std::size_t>(2 * y * m_fileWidth + 2 * x)
                                           : static_cast<std::size_t>(y * m_width + x);
            // The index is stored low byte first. Four consecutive indices share one source tile:
            // the bytes 22 and 0 give index 22, and 22 >> 2 is source tile 5.
            int32_t tile = tiles[2 * i] | tiles[2 * i + 1] << 8;
            if (tile >= 4 * MAX_SOURCE_TILES)
                tile = 0; // an invalid tile index is tile 0, as the renderer reads it
            m_cellClasses[static_cast<std::size_t>(y * m_width + x)] =
                m_tileClasses[static_cast<std::size_t>(tile >> 2)];
        }
    }
    const TerrainType* fallback = defaultTerrainType();
    m_classTerrainTypes.clear();
    for (const TextureClass& textureClass : m_textureClasses) {
        const TerrainType* type =
            TheTerrainTypes != nullptr ? TheTerrainTypes->findTerrain(textureClass.name) : nullptr;
        // One entry is added for every class, found or not, so a class slot is also a valid index
        // here. The entry is null when there is no fallback either.
        m_classTerrainTypes.push_back(type != nullptr ? type : fallback);
    }
}

const TerrainType* WorldHeightMap::defaultTerrainType()
{
    return TheTerrainTypes != nullptr ? TheTerrainTypes->findTerrain(TerrainTypeCollection::DefaultTerrainName)
                                      : nullptr;
}

const TerrainType* WorldHeightMap::getTerrainType(int32_t x, int32_t y) const
{
    // Cells outside the map, cells of a map without tile data and cells whose tile belongs to no
    // class all get the default type, which may be null.
    if (m_cellClasses.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return defaultTerrainType();
    const uint16_t c = m_cellClasses[static_cast<std::size_t>(y * m_width + x)];
    return c == NO_TEXTURE_CLASS ? defaultTerrainType() : m_classTerrainTypes[c];
}

// Walks the entire array, border included, on each call; a cell without a terrain type is not
// counted.
int32_t WorldHeightMap::countRestrictedCells() const
{
    int32_t count = 0;
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            if (const TerrainType* type = getTerrainType(x, y); type != nullptr && type->getRestrictConstruction())
                ++count;
    return count;
}

// Compares the highest and the lowest corner, so the order of the corners does not matter. With
// corners 10, 10, 12 and 30 the spread is 20 height steps. A spread exactly at CLIFF_HEIGHT is not
// a cliff.
bool WorldHeightMap::isCliffByCorners(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const int high = std::max(std::max(a, b), std::max(c, d));
    const int low = std::min(std::min(a, b), std::min(c, d));
    return static_cast<float>(high - low) * HEIGHT_SCALE > CLIFF_HEIGHT;
}

void WorldHeightMap::computeCliffBits()
{
    m_cliffBits.assign(static_cast<std::size_t>(cliffRowBytes() * m_height), 0);
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            // The last column and row have no neighbour and use their own corners twice: in a map
            // 100 wide, cell 99 compares only the two heights of column 99.
            const int32_t x1 = std::min(x + 1, m_width - 1);
            const int32_t y1 = std::min(y + 1, m_height - 1);
            // The bit position must match the layout that bitAt() reads.
            if (isCliffByCorners(getHeight(x, y), getHeight(x1, y), getHeight(x, y1), getHeight(x1, y1)))
                m_cliffBits[static_cast<std::size_t>(y * cliffRowBytes() + x / 8)] |=
                    static_cast<uint8_t>(1 << (x & 7));
        }
    }
}

bool WorldHeightMap::parseWorldInfo(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    WorldHeightMap* map = static_cast<WorldHeightMap*>(userData);
    map->m_worldDictionary = file.readDictionary();
    if (TheNameKeyGenerator != nullptr && TheWritableGlobalData != nullptr) {
        bool found = false;
        // A map without a "weather" entry leaves the global weather as it was.
        const int weather = map->m_worldDictionary.getInt(TheNameKeyGenerator->nameToKey("weather"), &found);
        if (found)
            TheWritableGlobalData->weather = weather;
    }
    return true;
}

// An invalid time of day does not fail the load: it is logged and the old value stays.
bool WorldHeightMap::parseGlobalLighting(ChunkFileReader& file, DataChunkInfo*, void*)
{
    // Objects created from the map pick their night conditions from the time of day, so it is set
    // here, before any of them exists, on every peer.
    const int32_t timeOfDay = file.readInt();
    if (TheWritableGlobalData != nullptr && !TheWritableGlobalData->applyTimeOfDayLighting(timeOfDay))
        logText(LogCategory::Logic, LogLevel::Warn,
                "Map time of day " + std::to_string(timeOfDay) + " is not 1 to 4; the time of day stays " +
                    std::to_string(TheWritableGlobalData->timeOfDay));
    return true;
}

// Pairs up neighbouring list entries, so it relies on the list keeping file order. A start point
// whose successor is not an end point is passed over, and that successor is then tested as a start
// point itself.
void WorldHeightMap::collectRoadBridges()
{
    // A bridge stands a quarter unit above the ground at both of its points.
    constexpr float DECK_LIFT = 0.25f;
    int32_t ignored = 0;
    for (const MapObject* first = MapObject::getFirstMapObject(); first != nullptr; first = first->getNext()) {
        const MapObject* second = first->getNext();
        if ((first->getFlags() & MapObject::FILE_FLAG_BRIDGE_POINT1) == 0 || second == nullptr ||
            (second->getFlags() & MapObject::FILE_FLAG_BRIDGE_POINT2) == 0)
            continue;
        if (static_cast<int32_t>(m_roadBridges.size()) < MAX_ROAD_BRIDGES) {
            RoadBridgePoints bridge;
            bridge.start = *first->getLocation();
            bridge.end = *second->getLocation();
            // The height from the file is replaced by the ground height at each point. This reads
            // the finished height field, so it cannot be done while the chunks are still being
            // parsed.
            bridge.start.z = heightAndNormalAt(this, bridge.start.x, bridge.start.y, nullptr) + DECK_LIFT;
            bridge.end.z = heightAndNormalAt(this, bridge.end.x, bridge.end.y, nullptr) + DECK_LIFT;
            bridge.typeName = first->getName();
            bridge.properties = *first->getProperties();
            m_roadBridges.push_back(std::move(bridge));
        } else {
            // Pairs beyond the limit are still walked as pairs, so the number in the warning
            // counts bridges and not points.
            ++ignored;
        }
        first = second; // the walk goes on after the pair
    }
    if (ignored > 0)
        logText(LogCategory::Logic, LogLevel::Warn,
                "Map holds " + std::to_string(ignored) + " road bridges beyond the first " +
                    std::to_string(MAX_ROAD_BRIDGES) + "; they are ignored");
}

bool WorldHeightMap::parseObjectsList(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    return file.parse(userData);
}

// Reads one object and appends it to the global list, which owns it from then on.
bool WorldHeightMap::parseObject(ChunkFileReader& file, DataChunkInfo* info, void*)
{
    Coord3D location;
    location.x = file.readReal();
    location.y = file.readReal();
    const float z = file.readReal();
    // The third coordinate is in the stream at every version and has to be read, but before
    // version 3 it is replaced by 0.
    location.z = info->version >= 3 ? z : 0.0f;
    const float angle = file.readReal();
    const int32_t flags = file.readInt();
    const AsciiString name = file.readAsciiString();
    const NameKeyDictionary properties = info->version >= 2 ? file.readDictionary() : MapObject::defaultProperties();
    // NaN fails both comparisons and is skipped too.
    if (!(location.z >= MIN_OBJECT_Z && location.z <= MAX_OBJECT_Z))
        return true;
    // A name without a template gives an object with a null template; it is still added to the
    // list under its name.
    const ThingTemplate* thingTemplate =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
    MapObject::appendToList(new MapObject(location, name, angle, flags, properties, thingTemplate));
    return true;
}
