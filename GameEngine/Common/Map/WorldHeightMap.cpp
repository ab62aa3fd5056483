#include "GameEngine/Common/Map/WorldHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <algorithm>

WorldHeightMap::WorldHeightMap(CachedFileInputStream& stream)
{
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
        file.registerParser("Object", "ObjectsList", parseObject, this);
        file.registerParser("PolygonTriggers", "", PolygonTrigger::parsePolygonTriggersDataChunk, this);
        if (!file.parse(this))
            fail("a chunk parser refused the map");
        if (!m_haveHeights)
            fail("the map has no \"HeightMapData\" chunk");
    } catch (...) {
        m_loadFailed = true;
        if (m_loadError.empty())
            m_loadError = "damaged chunk data";
    }
}

WorldHeightMap::WorldHeightMap(int32_t width, int32_t height, int32_t border)
    : m_width(width), m_height(height), m_borderSize(border), m_dataSize(width * height),
      m_fileDataSize(width * height), m_fileWidth(width), m_fileHeight(height),
      m_heights(static_cast<std::size_t>(width * height), 0), m_haveHeights(true)
{
    m_boundaries.push_back({width - 2 * border, height - 2 * border});
}

void WorldHeightMap::fail(std::string reason)
{
    if (m_loadError.empty())
        m_loadError = std::move(reason);
    throw ERROR_CORRUPT_FILE;
}

bool WorldHeightMap::getCliffState(int32_t x, int32_t y) const
{
    if (m_cliffBits.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const uint8_t byte = m_cliffBits[static_cast<std::size_t>(y * cliffRowBytes() + x / 8)];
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
    const int32_t border = info.version >= 3 ? file.readInt() : 0;
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE)
        fail("map size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1 .. " +
             std::to_string(MAX_SIDE));
    if (border < 0 || border > (std::min(width, height) - 1) / 2)
        fail("border " + std::to_string(border) + " leaves no playable cells in a map of " + std::to_string(width) +
             " x " + std::to_string(height));
    std::vector<ICoord2D> boundaries;
    if (info.version >= 4) {
        const int32_t count = file.readInt();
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
    if (dataSize <= 0 || dataSize != width * height || dataSize > file.getChunkDataSizeLeft())
        fail("height data size " + std::to_string(dataSize) + " does not match " + std::to_string(width) + " x " +
             std::to_string(height) + " or the chunk");
    std::vector<uint8_t> heights(static_cast<std::size_t>(dataSize));
    file.readArrayOfBytes(heights.data(), dataSize);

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
    m_maxHeight = *std::max_element(m_heights.begin(), m_heights.end());
    m_haveHeights = true;
}

bool WorldHeightMap::parseBlendTileData(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    static_cast<WorldHeightMap*>(userData)->readCliffBits(file, *info);
    return true;
}

void WorldHeightMap::readCliffBits(ChunkFileReader& file, const DataChunkInfo& info)
{
    if (!m_haveHeights)
        fail("\"BlendTileData\" before \"HeightMapData\"");
    if (m_haveBlendTiles)
        fail("a second \"BlendTileData\" chunk");
    m_haveBlendTiles = true;
    const int32_t cells = file.readInt();
    if (cells != m_fileDataSize)
        fail("tile cell count " + std::to_string(cells) + " differs from the height data size " +
             std::to_string(m_fileDataSize));
    // Tile, blend, extra blend (v6) and cliff-info (v5) indices: 16 bits per cell each, not needed
    // by the simulation.
    int32_t arrays = 2;
    if (info.version >= 6)
        ++arrays;
    if (info.version >= 5)
        ++arrays;
    const int64_t skipped = static_cast<int64_t>(arrays) * 2 * cells;
    if (skipped > file.getChunkDataSizeLeft())
        fail("tile arrays larger than their chunk");
    for (int32_t i = 0; i < arrays; ++i)
        file.readArrayOfBytes(nullptr, cells * 2);
    if (info.version < 7) {
        computeCliffBits();
        return;
    }
    const int32_t rowBytes = cliffRowBytes();
    const int32_t storedRowBytes = info.version == 7 ? (m_fileWidth + 1) / 8 : rowBytes;
    std::vector<uint8_t> bits(static_cast<std::size_t>(rowBytes * m_height), 0);
    if (static_cast<int64_t>(storedRowBytes) * m_height > file.getChunkDataSizeLeft())
        fail("cliff bits larger than their chunk");
    for (int32_t y = 0; y < m_height; ++y)
        file.readArrayOfBytes(bits.data() + static_cast<std::size_t>(y * rowBytes), storedRowBytes);
    m_cliffBits = std::move(bits);
}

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
            const int32_t x1 = std::min(x + 1, m_width - 1);
            const int32_t y1 = std::min(y + 1, m_height - 1);
            if (isCliffByCorners(getHeight(x, y), getHeight(x1, y), getHeight(x, y1), getHeight(x1, y1)))
                m_cliffBits[static_cast<std::size_t>(y * cliffRowBytes() + x / 8)] |= static_cast<uint8_t>(1 << (x & 7));
        }
    }
}

bool WorldHeightMap::parseWorldInfo(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    WorldHeightMap* map = static_cast<WorldHeightMap*>(userData);
    map->m_worldDictionary = file.readDictionary();
    if (TheNameKeyGenerator != nullptr && TheWritableGlobalData != nullptr) {
        bool found = false;
        const int weather = map->m_worldDictionary.getInt(TheNameKeyGenerator->nameToKey("weather"), &found);
        if (found)
            TheWritableGlobalData->weather = weather;
    }
    return true;
}

bool WorldHeightMap::parseObjectsList(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    return file.parse(userData);
}

bool WorldHeightMap::parseObject(ChunkFileReader& file, DataChunkInfo* info, void*)
{
    Coord3D location;
    location.x = file.readReal();
    location.y = file.readReal();
    const float z = file.readReal();
    location.z = info->version >= 3 ? z : 0.0f;
    const float angle = file.readReal();
    const int32_t flags = file.readInt();
    const AsciiString name = file.readAsciiString();
    const NameKeyDictionary properties = info->version >= 2 ? file.readDictionary() : MapObject::defaultProperties();
    // NaN fails both comparisons and is skipped too.
    if (!(location.z >= MIN_OBJECT_Z && location.z <= MAX_OBJECT_Z))
        return true;
    const ThingTemplate* thingTemplate = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
    MapObject::appendToList(new MapObject(location, name, angle, flags, properties, thingTemplate));
    return true;
}
