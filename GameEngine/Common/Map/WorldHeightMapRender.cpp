// The render-mode read of WorldHeightMap: the blend tiles, cliff infos, edge classes and lights
// that only drawing needs. Nothing read here enters the simulation.
#include "GameEngine/Common/Map/WorldHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <cmath>

namespace {

std::string sizeText(int32_t width, int32_t height, int32_t border)
{
    return std::to_string(width) + " x " + std::to_string(height) + " (border " + std::to_string(border) + ")";
}

// Missing global data counts as enabled, so a read without settings keeps the three-way data the
// file holds.
bool useThreeWayBlends()
{
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->use3WayTerrainBlends != 0;
}

} // namespace

// Builds the drawing side of a map beside an already loaded logic map. The chunk parsers
// registered here fill this object, and the sizes come from logicMap, which is held by pointer and
// must outlive its use here. A failure while reading does not escape the constructor: it ends with
// m_loadFailed set, so a caller has to look at that before using the map.
WorldHeightMap::WorldHeightMap(CachedFileInputStream& stream, WorldHeightMap& logicMap, WorldHeightMapRenderView view)
    : m_logicMap(&logicMap)
{
    const GlobalData* data = TheWritableGlobalData;
    const bool stretch = data != nullptr && data->stretchTerrain;
    // The draw size is set before the read, so it has a value even when the load fails. The map's
    // own size is not known yet, which is why clampDrawSize() runs only at the end.
    m_standardDrawSize = defaultDrawSize(view.wideScreenFactor, view.zoomLimit);
    m_drawWidth = m_drawHeight = stretch ? STRETCHED_DRAW_SIZE : m_standardDrawSize;
    try {
        if (logicMap.isRenderMode() || logicMap.loadFailed())
            fail("the render read needs a loaded logic map");
        ChunkFileReader file(stream);
        if (!file.isChunkFile())
            fail("not a map file (no \"CkMp\" header and name table)");
        file.registerParser("HeightMapData", "", parseRenderHeightMapData, this);
        file.registerParser("BlendTileData", "", parseRenderBlendTileData, this);
        file.registerParser("GlobalLighting", "", parseRenderGlobalLighting, this);
        // The parsers run in the order of the chunks in the file. The two flags tested below tell
        // whether the required chunks were met; lighting is optional.
        parseChunks(file);
        if (!m_haveHeights)
            fail("the map has no \"HeightMapData\" chunk");
        if (!m_haveBlendTiles)
            fail("the map has no \"BlendTileData\" chunk");
    } catch (...) {
        m_loadFailed = true;
        // A specific message recorded earlier is kept; only an exception that left no text gets
        // the general one.
        if (m_loadError.empty())
            m_loadError = "damaged chunk data";
        return;
    }
    // This waits for all chunks, because the checks compare indices with counts and tables that
    // must be complete by then.
    sanitiseRenderData();
    if (data != nullptr && data->drawEntireTerrain) {
        m_drawWidth = m_width;
        m_drawHeight = m_height;
    }
    clampDrawSize();
}

// Gives a size of the form 32 * n + 1, never below 257. The factor 0.03125 is 1/32, so the wanted
// cells are rounded up to whole blocks of 32. With a factor of 1.0 and a zoom limit of 2.5, 128 *
// 2.5 / 32 is 10, giving 321. With 1.5 and 1.0 it is 6 blocks or 193, which is raised to 257.
int32_t WorldHeightMap::defaultDrawSize(float wideScreenFactor, float zoomLimit)
{
    constexpr int32_t USUAL = 257;
    const double cells = std::ceil(static_cast<double>(std::max(wideScreenFactor, 1.0f)) * 128.0 * zoomLimit * 0.03125);
    const int32_t size = static_cast<int32_t>(cells) * 32 + 1;
    return wideScreenFactor > 1.0f || zoomLimit > 1.0f ? std::max(size, USUAL) : USUAL;
}

void WorldHeightMap::setDrawSize(int32_t width, int32_t height)
{
    // The lower bound is 1, but 0 on an empty map, so the bounds given to clamp stay in order. The
    // origin is not moved here; setDrawOffset() fits it to the new size.
    m_drawWidth = std::clamp(width, std::min(1, m_width), m_width);
    m_drawHeight = std::clamp(height, std::min(1, m_height), m_height);
}

void WorldHeightMap::clampDrawSize()
{
    m_drawWidth = std::min(m_drawWidth, m_width);
    m_drawHeight = std::min(m_drawHeight, m_height);
}

// Moves the drawn window and returns true only if its origin or size really changed. The settings
// are read again on each call, so a switch to the whole or the stretched terrain takes effect at
// the next one. With a map 300 cells wide and a window of 257, x is held to 0 .. 43, so a request
// for 60 ends at 43.
bool WorldHeightMap::setDrawOffset(int32_t x, int32_t y)
{
    int32_t width = m_drawWidth;
    int32_t height = m_drawHeight;
    if (const GlobalData* data = TheWritableGlobalData; data != nullptr) {
        if (data->drawEntireTerrain) {
            width = m_width;
            height = m_height;
        } else if (data->stretchTerrain) {
            width = height = STRETCHED_DRAW_SIZE;
        }
    }
    // The size is capped before the origin, since m_width - width must not be negative when it
    // serves as the upper bound of the clamp.
    width = std::min(width, m_width);
    height = std::min(height, m_height);
    x = std::clamp(x, 0, m_width - width);
    y = std::clamp(y, 0, m_height - height);
    if (x == m_drawOriginX && y == m_drawOriginY && width == m_drawWidth && height == m_drawHeight)
        return false;
    m_drawOriginX = x;
    m_drawOriginY = y;
    m_drawWidth = width;
    m_drawHeight = height;
    return true;
}

bool WorldHeightMap::parseRenderHeightMapData(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    // userData is the object pointer handed over at registration. Problems are reported through
    // fail(), not through the return value.
    static_cast<WorldHeightMap*>(userData)->readRenderHeights(file, *info);
    return true;
}

// Walks the height chunk a second time to prove that it describes the same map as the logic read,
// then takes the geometry from the logic map instead of the file.
void WorldHeightMap::readRenderHeights(ChunkFileReader& file, const DataChunkInfo& info)
{
    if (m_haveHeights)
        fail("a second \"HeightMapData\" chunk");
    const WorldHeightMap& logic = *m_logicMap;
    const int32_t width = file.readInt();
    const int32_t height = file.readInt();
    // The border exists from version 3 and the boundary list from version 4. Each optional field
    // has to be consumed exactly when present, or the following reads are shifted.
    const int32_t border = info.version >= 3 ? file.readInt() : 0;
    if (info.version >= 4) {
        const int32_t count = file.readInt();
        // A boundary takes 8 bytes, so dividing the bytes left by 8 tests the count before count *
        // 8 is formed.
        if (count < 1 || count > MAX_BOUNDARIES || count > file.getChunkDataSizeLeft() / 8)
            fail("boundary count " + std::to_string(count) + " outside 1 .. " + std::to_string(MAX_BOUNDARIES));
        file.readArrayOfBytes(nullptr, count * 8); // the logic read keeps the boundaries
    }
    const int32_t dataSize = file.readInt();
    // The comparison uses the sizes as stored in the file. m_width and m_height of the logic map
    // may already be halved and would not match.
    if (width != logic.m_fileWidth || height != logic.m_fileHeight || border != logic.m_borderSize ||
        dataSize != logic.m_fileDataSize)
        fail("the map is " + sizeText(width, height, border) + " with " + std::to_string(dataSize) +
             " height bytes, the logic map " + sizeText(logic.m_fileWidth, logic.m_fileHeight, logic.m_borderSize) +
             " with " + std::to_string(logic.m_fileDataSize));
    if (dataSize > file.getChunkDataSizeLeft())
        fail("height data size " + std::to_string(dataSize) + " larger than its chunk");
    file.readArrayOfBytes(nullptr, dataSize); // the heights are the logic map's
    checkVersionConsumed(file, info, 4, "HeightMapData");

    m_width = logic.m_width;
    m_height = logic.m_height;
    m_borderSize = logic.m_borderSize;
    m_boundaries = logic.m_boundaries;
    m_dataSize = logic.m_dataSize;
    m_fileWidth = logic.m_fileWidth;
    m_fileHeight = logic.m_fileHeight;
    m_fileDataSize = logic.m_fileDataSize;
    m_halved = logic.m_halved;
    // Flags are packed eight cells to a byte with whole bytes per row, hence rows times
    // cliffRowBytes(). The real grid has one float per cell.
    m_flagBits.assign(static_cast<std::size_t>(cliffRowBytes() * m_height), 0);
    m_realGrid.assign(static_cast<std::size_t>(m_dataSize), 0.0f);
    // Set last, so readRenderBlendTiles(), which tests this flag, runs only once the geometry is
    // in place.
    m_haveHeights = true;
}

bool WorldHeightMap::parseRenderBlendTileData(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    static_cast<WorldHeightMap*>(userData)->readRenderBlendTiles(file, *info);
    return true;
}

// Reads 16-bit cells stored low byte first, independent of the byte order of the machine: the
// bytes 5 and 1 give 5 + 256 = 261. The caller must have checked that cells * 2 bytes are left.
std::vector<uint16_t> WorldHeightMap::readCellArray(ChunkFileReader& file, int32_t cells)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(cells) * 2);
    file.readArrayOfBytes(bytes.data(), cells * 2);
    std::vector<uint16_t> values(static_cast<std::size_t>(cells));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return values;
}

// Reads the rest of the blend chunk: edge classes, blended tiles, cliff infos. With keep false it
// consumes and checks the same bytes but stores none of the results. m_blendedTileCount and
// m_cliffInfoCount must be set beforehand, as they decide how many records are read.
void WorldHeightMap::readBlendTail(ChunkFileReader& file, const DataChunkInfo& info, bool keep)
{
    if (info.version >= 4) {
        // An odd edge tile count is pulled into range, whereas a bad class count below fails the
        // load, because it governs how many entries are read.
        const int32_t edgeTiles = std::clamp(file.readInt(), 0, MAX_SOURCE_TILES);
        if (keep)
            m_edgeTileCount = edgeTiles;
        const int32_t count = file.readInt();
        // An edge class takes at least 14 bytes (three ints and an empty name).
        if (count < 0 || count > MAX_TEXTURE_CLASSES || count > file.getChunkDataSizeLeft() / 14)
            fail("edge class count " + std::to_string(count) + " outside 0 .. " + std::to_string(MAX_TEXTURE_CLASSES) +
                 " or the chunk");
        for (int32_t i = 0; i < count; ++i) {
            TextureClass edgeClass = readClassEntry(file, false);
            if (keep)
                m_edgeTextureClasses.push_back(std::move(edgeClass));
        }
    }

    // With three-way blends off, the flipped bit is removed from each tile, matching the cleared
    // extra blend layer in readRenderBlendTiles().
    const bool threeWay = keep && useThreeWayBlends();
    // Entry 0 is not in the file and stays at its defaults, so a count of 5 means four stored
    // records. At least one entry is made, so index 0 exists even when the count is 0.
    std::vector<BlendedTile> blendedTiles(static_cast<std::size_t>(std::max(m_blendedTileCount, 1)));
    for (int32_t i = 1; i < m_blendedTileCount; ++i) {
        BlendedTile& tile = blendedTiles[static_cast<std::size_t>(i)];
        tile.blendIndex = file.readInt();
        tile.horiz = file.readByte();
        tile.vert = file.readByte();
        tile.rightDiagonal = file.readByte();
        tile.leftDiagonal = file.readByte();
        tile.inverted = file.readByte();
        if (!threeWay)
            tile.inverted &= static_cast<uint8_t>(~FLIPPED_MASK);
        tile.longDiagonal = info.version >= 3 ? file.readByte() : 0;
        tile.customBlendEdgeClass = info.version >= 4 ? file.readInt() : -1;
        // The marker closes each record; a mismatch shows that the reads have slipped out of step
        // with the data.
        if (file.readInt() != BLENDED_TILE_MARKER)
            fail("blended tile " + std::to_string(i) + " lacks its end marker");
    }
    std::vector<CliffInfo> cliffInfos(static_cast<std::size_t>(std::max(m_cliffInfoCount, 1)));
    // Older versions carry no cliff records, so their entries keep the default values.
    if (info.version >= 5) {
        for (int32_t i = 1; i < m_cliffInfoCount; ++i) {
            CliffInfo& cliff = cliffInfos[static_cast<std::size_t>(i)];
            cliff.tileIndex = static_cast<uint16_t>(file.readInt());
            for (int corner = 0; corner < 4; ++corner) {
                cliff.u[corner] = file.readReal();
                cliff.v[corner] = file.readReal();
            }
            cliff.flip = file.readByte() != 0;
            cliff.mutant = file.readByte() != 0;
        }
    }
    checkVersionConsumed(file, info, 8, "BlendTileData");
    // The tables are handed over only after the whole chunk has been read and checked.
    if (keep) {
        m_blendedTiles = std::move(blendedTiles);
        m_cliffInfos = std::move(cliffInfos);
    }
}

// Reads the per-cell layers in file order, then the tables they index. The height chunk has to
// come first, since the cell count is checked against its size.
void WorldHeightMap::readRenderBlendTiles(ChunkFileReader& file, const DataChunkInfo& info)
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
    // Two layers are present in every version, version 5 adds cliffs and version 6 extra blends.
    // For 1000 cells at version 6 that is 4 * 2 * 1000 = 8000 bytes. The product is formed in 64
    // bits so that a large cell count cannot overflow it.
    const int32_t arrays = 2 + (info.version >= 6 ? 1 : 0) + (info.version >= 5 ? 1 : 0);
    if (static_cast<int64_t>(arrays) * 2 * cells > file.getChunkDataSizeLeft())
        fail("tile arrays larger than their chunk");
    std::vector<uint16_t> tiles = readCellArray(file, cells);
    std::vector<uint16_t> blends = readCellArray(file, cells);
    std::vector<uint16_t> extras(static_cast<std::size_t>(cells), 0);
    std::vector<uint16_t> cliffs(static_cast<std::size_t>(cells), 0);
    if (info.version >= 6) {
        // The layer is read even if three-way blends are off, because the cliff layer follows it
        // in the stream; only its values are then cleared.
        extras = readCellArray(file, cells);
        if (!useThreeWayBlends())
            std::fill(extras.begin(), extras.end(), uint16_t{0});
    }
    if (info.version >= 5)
        cliffs = readCellArray(file, cells);
    readCliffBits(file, info);
    readTextureClasses(file, info);

    readBlendTail(file, info, true);

    if (m_halved) {
        // Stored at double resolution, like the heights: keep every second cell of every second row;
        // the blends and cliff infos of such maps are not kept.
        std::vector<uint16_t> halved(static_cast<std::size_t>(m_dataSize));
        // On a file row of 10 cells, the kept cell (3, 2) comes from 2 * 2 * 10 + 2 * 3 = 46.
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                halved[static_cast<std::size_t>(y * m_width + x)] =
                    tiles[static_cast<std::size_t>(2 * y * m_fileWidth + 2 * x)];
        tiles = std::move(halved);
        blends.assign(static_cast<std::size_t>(m_dataSize), 0);
        extras.assign(static_cast<std::size_t>(m_dataSize), 0);
        cliffs.assign(static_cast<std::size_t>(m_dataSize), 0);
        // A count of 1 leaves only index 0 valid, which agrees with the zeroed layers.
        m_blendedTileCount = 1;
        m_cliffInfoCount = 1;
    }
    m_tileIndices = std::move(tiles);
    m_blendTileIndices = std::move(blends);
    m_extraBlendTileIndices = std::move(extras);
    m_cliffInfoIndices = std::move(cliffs);
    // Nothing is flipped at first. Until this allocation setFlipState() ignores its calls.
    m_flipBits.assign(static_cast<std::size_t>(cliffRowBytes() * m_height), 0);
}

// Replaces references outside their tables by 0, or by -1 for an edge class, so a few bad cells do
// not cost the whole map.
void WorldHeightMap::sanitiseRenderData()
{
    const int32_t edgeClasses = static_cast<int32_t>(m_edgeTextureClasses.size());
    for (std::size_t i = 1; i < m_blendedTiles.size(); ++i) {
        BlendedTile& tile = m_blendedTiles[i];
        if (tile.blendIndex < 0 || tile.blendIndex > MAX_TILE_INDEX)
            tile.blendIndex = 0;
        // With three edge classes read, 2 is kept and 3 becomes -1.
        if (tile.customBlendEdgeClass >= edgeClasses)
            tile.customBlendEdgeClass = -1;
    }
    for (std::size_t i = 1; i < m_cliffInfos.size(); ++i)
        if (m_cliffInfos[i].tileIndex > MAX_TILE_INDEX)
            m_cliffInfos[i].tileIndex = 0;
    // One loop serves all four layers, which relies on them having the same length; the read gives
    // each one entry per cell, halved or not.
    for (std::size_t i = 0; i < m_tileIndices.size(); ++i) {
        if (m_tileIndices[i] > MAX_TILE_INDEX)
            m_tileIndices[i] = 0;
        if (m_cliffInfoIndices[i] >= m_cliffInfoCount)
            m_cliffInfoIndices[i] = 0;
        if (m_blendTileIndices[i] >= m_blendedTileCount)
            m_blendTileIndices[i] = 0;
        if (m_extraBlendTileIndices[i] >= m_blendedTileCount)
            m_extraBlendTileIndices[i] = 0;
    }
}

bool WorldHeightMap::parseRenderGlobalLighting(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    static_cast<WorldHeightMap*>(userData)->readRenderLighting(file, *info);
    return true;
}

// Collects all lights locally and copies them to the global data at the end, once the chunk has
// passed its checks.
void WorldHeightMap::readRenderLighting(ChunkFileReader& file, const DataChunkInfo& info)
{
    file.readInt(); // the time of day: the logic read's
    // Lights the chunk leaves out are dark, pointing straight down.
    TerrainLighting terrain[TIME_OF_DAY_COUNT][MAX_GLOBAL_LIGHTS] = {};
    TerrainLighting objects[TIME_OF_DAY_COUNT][MAX_GLOBAL_LIGHTS] = {};
    const auto readLight = [&file](TerrainLighting& light) {
        // A braced list is evaluated from left to right, so the three components are read in file
        // order.
        light.ambient = {file.readReal(), file.readReal(), file.readReal()};
        light.diffuse = {file.readReal(), file.readReal(), file.readReal()};
        light.lightPos = {file.readReal(), file.readReal(), file.readReal()};
    };
    for (int time = TIME_OF_DAY_MORNING; time <= TIME_OF_DAY_NIGHT; ++time) {
        // The order in the file is interleaved: first light of terrain and objects, then the two
        // further object lights from version 2, then the two further terrain lights from version
        // 3.
        readLight(terrain[time][0]);
        readLight(objects[time][0]);
        if (info.version >= 2) {
            readLight(objects[time][1]);
            readLight(objects[time][2]);
        }
        if (info.version >= 3) {
            readLight(terrain[time][1]);
            readLight(terrain[time][2]);
        }
    }
    // The shadow colour is recognised by bytes left over in the chunk, not by the version.
    if (!file.atEndOfChunk()) {
        m_shadowColor = static_cast<uint32_t>(file.readInt());
        m_hasShadowColor = true;
    }
    checkVersionConsumed(file, info, 3, "GlobalLighting");
    GlobalData* data = TheWritableGlobalData;
    // Without global data the lights are dropped, but a shadow colour read above stays with the
    // map.
    if (data == nullptr)
        return;
    // Every light slot is overwritten, also those the chunk lacks, so no light of an earlier map
    // remains in these times of day.
    for (int time = TIME_OF_DAY_MORNING; time <= TIME_OF_DAY_NIGHT; ++time)
        for (int light = 0; light < MAX_GLOBAL_LIGHTS; ++light) {
            data->terrainLighting[time][light] = terrain[time][light];
            data->terrainObjectsLighting[time][light] = objects[time][light];
        }
    // The current lights follow the map's lights of the time of day the logic read set.
    data->applyTimeOfDayLighting(data->timeOfDay);
}

// Cells outside the map are ignored. Cell x = 10 lies in the second byte of its row (10 / 8 = 1)
// at bit 2 (10 & 7).
void WorldHeightMap::setFlipState(int32_t x, int32_t y, bool flip)
{
    if (m_flipBits.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t& byte = m_flipBits[static_cast<std::size_t>(y * cliffRowBytes() + x / 8)];
    const auto bit = static_cast<uint8_t>(1 << (x & 7));
    byte = flip ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

// World 0 lies just inside the border, so with a border of 5 it falls in cell 5, and floor puts a
// slightly negative position in cell 4. Positions off the map give the nearest edge cell. The
// limit is applied as a double, before the cast, so huge values cannot overflow the integer.
ICoord2D WorldHeightMap::cellAtWorld(float x, float y) const
{
    const auto cell = [this](float world, int32_t limit) {
        const double index = m_borderSize + std::floor(static_cast<double>(world) / CELL_SIZE);
        // NaN clamps to 0.
        return index >= 0.0 ? static_cast<int32_t>(std::min(index, static_cast<double>(limit - 1))) : 0;
    };
    return {cell(x, m_width), cell(y, m_height)};
}

// Takes a source tile number, not a tile index from the cell layer, and returns -1 where no class
// owns the tile.
int32_t WorldHeightMap::classOfTile(int32_t tileNumber) const
{
    if (m_tileClasses.empty() || tileNumber < 0 || tileNumber >= MAX_SOURCE_TILES)
        return -1;
    const uint16_t slot = m_tileClasses[static_cast<std::size_t>(tileNumber)];
    return slot == NO_TEXTURE_CLASS ? -1 : slot;
}

AsciiString WorldHeightMap::getTerrainNameAt(float x, float y) const
{
    const ICoord2D cell = cellAtWorld(x, y);
    // The two low bits of a tile index select within a source tile, so the indices 12 to 15 all
    // belong to source tile 3.
    const int32_t slot = classOfTile(getTileIndex(cell.x, cell.y) >> 2);
    return slot < 0 ? AsciiString() : m_textureClasses[static_cast<std::size_t>(slot)].name;
}

float WorldHeightMap::getRealValue(int32_t x, int32_t y) const
{
    // Outside the grid, or before it exists, reads give 0 and setRealValue() does nothing.
    if (m_realGrid.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0.0f;
    return m_realGrid[static_cast<std::size_t>(y * m_width + x)];
}

void WorldHeightMap::setRealValue(int32_t x, int32_t y, float value)
{
    if (m_realGrid.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_realGrid[static_cast<std::size_t>(y * m_width + x)] = value;
}

// Averages the 3 x 3 block around a cell, counting only neighbours on the map: nine inside, six
// along an edge, four in a corner. Dividing by that count keeps the missing cells from pulling the
// mean down.
float WorldHeightMap::getRealValueMean(int32_t x, int32_t y) const
{
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i)
            if (i >= 0 && j >= 0 && i < m_width && j < m_height) {
                sum += getRealValue(i, j);
                ++count;
            }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}
