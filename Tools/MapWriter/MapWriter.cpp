/*
 * Collects a map's contents in memory and serialises them in one pass. Heights come first: they
 * fix the map size and reset the per-cell arrays, which share the index y * width + x and which
 * the cell setters then change. Classes, blended tiles, cliff infos, objects, triggers and links
 * are kept in lists that do not depend on the size. write() sends it all through a local
 * ChunkFileWriter in a fixed chunk order, and writeFile() puts that result on disk. The shore-wave
 * writer at the end stands apart and uses none of this state.
 */
#include "Tools/MapWriter/MapWriter.h"

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

uint8_t MapWriter::heightOfArt(char c)
{
    // Digits step by 10 and letters by 5 from 100, so '7' is 70 and 'C' is 110. The largest
    // result, 225 for 'Z', still fits the byte.
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>((c - '0') * 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>(100 + (c - 'A') * 5);
    throw std::invalid_argument(std::string("no height for the art character '") + c + "'");
}

void MapWriter::setHeightsFromArt(const std::vector<std::string>& rows, int32_t border)
{
    // The width is taken from the first row, so there must be one and it must not be empty.
    if (rows.empty() || rows.front().empty())
        throw std::invalid_argument("empty height art");
    const int32_t width = static_cast<int32_t>(rows.front().size());
    const int32_t height = static_cast<int32_t>(rows.size());
    std::vector<uint8_t> heights(static_cast<std::size_t>(width * height));
    for (int32_t line = 0; line < height; ++line) {
        const std::string& row = rows[static_cast<std::size_t>(line)];
        // The inner loop reads width characters from each row; a shorter row would be read past
        // its end.
        if (static_cast<int32_t>(row.size()) != width)
            throw std::invalid_argument("height art rows differ in length");
        const int32_t y = height - 1 - line;
        for (int32_t x = 0; x < width; ++x)
            heights[static_cast<std::size_t>(y * width + x)] = heightOfArt(row[static_cast<std::size_t>(x)]);
    }
    setHeights(width, height, border, std::move(heights));
}

void MapWriter::setHeights(int32_t width, int32_t height, int32_t border, std::vector<uint8_t> heights)
{
    // Later index arithmetic relies on there being exactly width * height samples, since the cell
    // arrays below take their length from this vector.
    if (width <= 0 || height <= 0 || heights.size() != static_cast<std::size_t>(width * height))
        throw std::invalid_argument("height count does not match the size");
    m_width = width;
    m_height = height;
    m_border = border;
    m_heights = std::move(heights);
    // The border is taken off both sides: a width of 20 with a border of 3 leaves 14. This
    // replaces earlier boundaries, so setBoundaries has to be called after the heights are set.
    m_boundaries = {{width - 2 * border, height - 2 * border}};
    // From here on the per-cell state starts afresh: -1 means no override, 0 means class 0, no
    // blend or no cliff info. Cell settings made before this call are lost.
    m_cliffOverrides.assign(m_heights.size(), -1);
    m_cellClasses.assign(m_heights.size(), 0);
    m_cellBlends.assign(m_heights.size(), 0);
    m_cellExtraBlends.assign(m_heights.size(), 0);
    m_cellCliffInfos.assign(m_heights.size(), 0);
    m_tileOverrides.assign(m_heights.size(), -1);
}

void MapWriter::setTileIndex(int32_t x, int32_t y, uint16_t index)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("cell outside the map");
    // The array is 32 bits wide and signed so that -1 can mean "no override" while the full 16-bit
    // range of index stays usable.
    m_tileOverrides[static_cast<std::size_t>(y * m_width + x)] = index;
}

void MapWriter::setLights(const Lights& terrain, const Lights& objects)
{
    // Clearing first makes a second call replace the lights instead of adding to them.
    m_terrainLights.clear();
    m_objectLights.clear();
    // Flattens the tables by time of day, then by light, starting at morning. write() finds a
    // light by this same order, so the two must change together.
    for (int time = TIME_OF_DAY_MORNING; time <= TIME_OF_DAY_NIGHT; ++time)
        for (int light = 0; light < MAX_GLOBAL_LIGHTS; ++light) {
            m_terrainLights.push_back(terrain[time][light]);
            m_objectLights.push_back(objects[time][light]);
        }
}

namespace {

// A bad x would not always leave the array: with a width of 10, cell (10, 0) has index 10, which
// is cell (0, 1). So each coordinate is checked, not just the index.
void checkCell(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("cell outside the map");
}

} // namespace

int32_t MapWriter::addBlendedTile(const WorldHeightMap::BlendedTile& tile)
{
    // The added 1 stands for entry 0, which takes up an index without being stored. Stored tiles
    // and that entry together never exceed MAX_BLENDED_TILES.
    if (m_blendedTiles.size() + 1 >= static_cast<std::size_t>(WorldHeightMap::MAX_BLENDED_TILES))
        throw std::length_error("too many blended tiles");
    m_blendedTiles.push_back(tile);
    // The size after the push is the new tile's index counted from 1; 0 is left to mean "no blend"
    // in the cell arrays.
    return static_cast<int32_t>(m_blendedTiles.size());
}

void MapWriter::setBlend(int32_t x, int32_t y, int32_t index)
{
    checkCell(x, y, m_width, m_height);
    // Takes an index as returned by addBlendedTile; 0 puts the cell back to having no blend.
    m_cellBlends[static_cast<std::size_t>(y * m_width + x)] = static_cast<uint16_t>(index);
}

void MapWriter::setExtraBlend(int32_t x, int32_t y, int32_t index)
{
    checkCell(x, y, m_width, m_height);
    m_cellExtraBlends[static_cast<std::size_t>(y * m_width + x)] = static_cast<uint16_t>(index);
}

int32_t MapWriter::addCliffInfo(const WorldHeightMap::CliffInfo& cliff)
{
    // Same counting as for blended tiles: entry 0 uses up one place, and the index returned starts
    // at 1.
    if (m_cliffInfos.size() + 1 >= static_cast<std::size_t>(WorldHeightMap::MAX_CLIFF_INFOS))
        throw std::length_error("too many cliff infos");
    m_cliffInfos.push_back(cliff);
    return static_cast<int32_t>(m_cliffInfos.size());
}

void MapWriter::setCliffInfo(int32_t x, int32_t y, int32_t index)
{
    checkCell(x, y, m_width, m_height);
    m_cellCliffInfos[static_cast<std::size_t>(y * m_width + x)] = static_cast<uint16_t>(index);
}

void MapWriter::addEdgeClass(const std::string& name, int32_t firstTile, int32_t width)
{
    if (m_edgeClasses.size() >= 256)
        throw std::length_error("a map holds at most 256 edge classes");
    // An edge class is a square block, so its tile count follows from the width: a width of 2
    // covers 4 tiles from firstTile on.
    m_edgeClasses.push_back({firstTile, width * width, width, AsciiString(name.c_str())});
}

int32_t MapWriter::addTextureClass(const std::string& name)
{
    if (m_textureClasses.size() >= 256)
        throw std::length_error("a map holds at most 256 texture classes");
    m_textureClasses.push_back(name);
    // Class indices start at 0, unlike those of blended tiles and cliff infos, because class 0 is
    // a real class.
    return static_cast<int32_t>(m_textureClasses.size()) - 1;
}

void MapWriter::setTextureClass(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_textureClasses.size())
        throw std::out_of_range("no texture class " + std::to_string(index));
    // x1 and y1 are exclusive, so they may equal the map size. Both checks come before the loop,
    // so a rejected call changes no cell. A rectangle with x1 <= x0 or y1 <= y0 passes them and
    // sets nothing.
    if (x0 < 0 || y0 < 0 || x1 > m_width || y1 > m_height)
        throw std::out_of_range("texture class cells outside the map");
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            m_cellClasses[static_cast<std::size_t>(y * m_width + x)] = static_cast<uint16_t>(index);
}

void MapWriter::setCliff(int32_t x, int32_t y, bool cliff)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("cliff cell outside the map");
    // Storing 0 is not the same as leaving the cell alone: it forces "no cliff" even where the
    // heights would give one.
    m_cliffOverrides[static_cast<std::size_t>(y * m_width + x)] = cliff ? 1 : 0;
}

// An override from setCliff wins; otherwise the bit is worked out from the heights at the cell's
// four corners. Nothing is cached, so it follows the current heights.
bool MapWriter::cliffAt(int32_t x, int32_t y) const
{
    const int8_t set = m_cliffOverrides[static_cast<std::size_t>(y * m_width + x)];
    if (set >= 0)
        return set != 0;
    const auto h = [&](int32_t cx, int32_t cy) {
        // The last column and row have no neighbour beyond them, so the coordinates are clamped
        // and the edge sample is used twice: with a width of 10, cell x = 9 reads column 9 for
        // both sides.
        return m_heights[static_cast<std::size_t>(std::min(cy, m_height - 1) * m_width + std::min(cx, m_width - 1))];
    };
    return WorldHeightMap::isCliffByCorners(h(x, y), h(x + 1, y), h(x, y + 1), h(x + 1, y + 1));
}

int32_t MapWriter::addWaypoint(const Waypoint& waypoint)
{
    // The id is taken from a running counter, so it is independent of the position in the object
    // list, where other objects may lie between waypoints.
    const int32_t id = m_nextWaypointID++;
    Object object;
    object.typeName = "*Waypoints/Waypoint";
    object.position = {waypoint.x, waypoint.y, 0.0f};
    object.properties.push_back(ChunkDictionaryEntry::integer("waypointID", id));
    object.properties.push_back(ChunkDictionaryEntry::string("waypointName", waypoint.name));
    // Labels after the third are dropped. The keys count from 1, so labels[0] is stored as
    // "waypointPathLabel1".
    for (std::size_t i = 0; i < waypoint.labels.size() && i < 3; ++i)
        object.properties.push_back(
            ChunkDictionaryEntry::string("waypointPathLabel" + std::to_string(i + 1), waypoint.labels[i]));
    // Written only when true; a one-way waypoint has no such key at all.
    if (waypoint.biDirectional)
        object.properties.push_back(ChunkDictionaryEntry::boolean("waypointPathBiDirectional", true));
    addObject(std::move(object));
    return id;
}

void MapWriter::addRoadBridge(const std::string& typeName, float fromX, float fromY, float toX, float toY,
                              std::vector<ChunkDictionaryEntry> properties)
{
    // The two ends share the type name and differ in their flag. No other object may come between
    // them, so both are added in this one call.
    addObject({typeName, {fromX, fromY, 0.0f}, 0.0f, MapObject::FILE_FLAG_BRIDGE_POINT1, std::move(properties)});
    addObject({typeName, {toX, toY, 0.0f}, 0.0f, MapObject::FILE_FLAG_BRIDGE_POINT2, {}});
}

void MapWriter::writeHeightMapData(ChunkFileWriter& out) const
{
    out.openChunk("HeightMapData", 4);
    out.writeInt(m_width);
    out.writeInt(m_height);
    out.writeInt(m_border);
    out.writeInt(static_cast<int32_t>(m_boundaries.size()));
    for (const ICoord2D& boundary : m_boundaries) {
        out.writeInt(boundary.x);
        out.writeInt(boundary.y);
    }
    // The sample count goes ahead of the raw bytes, one byte a sample; setHeights made sure that
    // it equals width * height.
    out.writeInt(static_cast<int32_t>(m_heights.size()));
    out.writeBytes(m_heights.data(), m_heights.size());
    out.closeChunk();
}

void MapWriter::writeBlendTileData(ChunkFileWriter& out) const
{
    out.openChunk("BlendTileData", 8);
    const int32_t cells = static_cast<int32_t>(m_heights.size());
    out.writeInt(cells);
    // Tile indices: the first tile of the cell's class (a class holds four tiles, a tile index is
    // the tile number times 4 plus the quarter).
    std::string tiles(static_cast<std::size_t>(cells) * 2, '\0');
    // Without a texture class the indices all stay 0, and overrides from setTileIndex are not
    // written either.
    if (!m_textureClasses.empty())
        for (std::size_t i = 0; i < m_cellClasses.size(); ++i) {
            // An override is used as it is; otherwise class 3, for example, gives 4 * 4 * 3 = 48,
            // the first quarter of tile 12.
            const uint32_t tile =
                m_tileOverrides[i] >= 0 ? static_cast<uint32_t>(m_tileOverrides[i]) : 4u * 4u * m_cellClasses[i];
            // Low byte first: index 300 (0x012C) is stored as 2C 01.
            tiles[2 * i] = static_cast<char>(tile & 0xFF);
            tiles[2 * i + 1] = static_cast<char>(tile >> 8);
        }
    out.writeBytes(tiles.data(), tiles.size());
    // The three arrays follow one another without counts of their own; each has as many entries as
    // the cell count written above.
    const auto writeCells = [&out](const std::vector<uint16_t>& values) {
        for (const uint16_t value : values)
            out.writeShort(value);
    };
    writeCells(m_cellBlends);
    writeCells(m_cellExtraBlends);
    writeCells(m_cellCliffInfos);
    // Rows are rounded up to whole bytes, so each row starts on a new byte: 10 cells take 2 bytes,
    // and the cliff bit of x = 9 is bit 1 of the second byte.
    const int32_t rowBytes = (m_width + 7) / 8;
    for (int32_t y = 0; y < m_height; ++y) {
        std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
        for (int32_t x = 0; x < m_width; ++x)
            if (cliffAt(x, y))
                row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(1 << (x & 7));
        out.writeBytes(row.data(), row.size());
    }
    out.writeInt(4 * static_cast<int32_t>(m_textureClasses.size())); // bitmap tiles
    // Entry 0 of the blended tiles and cliff infos is never stored.
    out.writeInt(static_cast<int32_t>(m_blendedTiles.size()) + 1);
    out.writeInt(static_cast<int32_t>(m_cliffInfos.size()) + 1);
    out.writeInt(static_cast<int32_t>(m_textureClasses.size()));
    for (std::size_t c = 0; c < m_textureClasses.size(); ++c) {
        out.writeInt(4 * static_cast<int32_t>(c)); // first tile
        out.writeInt(4);                           // tile count
        out.writeInt(2);                           // width in tiles
        out.writeInt(-1);                          // global texture class: none
        out.writeAsciiString(m_textureClasses[c]);
    }
    // The highest tile end of all edge classes, not the sum of their counts, so gaps and overlaps
    // are covered: classes at [0, 4) and [8, 12) give 12. Without edge classes it is 0.
    int32_t edgeTiles = 0;
    for (const WorldHeightMap::TextureClass& edge : m_edgeClasses)
        edgeTiles = std::max(edgeTiles, edge.firstTile + edge.tileCount);
    out.writeInt(edgeTiles);
    out.writeInt(static_cast<int32_t>(m_edgeClasses.size()));
    for (const WorldHeightMap::TextureClass& edge : m_edgeClasses) {
        out.writeInt(edge.firstTile);
        out.writeInt(edge.tileCount);
        out.writeInt(edge.width);
        out.writeAsciiString(edge.name.str());
    }
    // Written in the order added, so the first record is the one addBlendedTile numbered 1.
    for (const WorldHeightMap::BlendedTile& tile : m_blendedTiles) {
        out.writeInt(tile.blendIndex);
        for (const uint8_t byte :
             {tile.horiz, tile.vert, tile.rightDiagonal, tile.leftDiagonal, tile.inverted, tile.longDiagonal})
            out.writeByte(byte);
        out.writeInt(tile.customBlendEdgeClass);
        out.writeInt(WorldHeightMap::BLENDED_TILE_MARKER);
    }
    for (const WorldHeightMap::CliffInfo& cliff : m_cliffInfos) {
        out.writeInt(cliff.tileIndex);
        // The texture coordinates are interleaved by corner, u0 v0 u1 v1 and so on, not all u
        // before all v.
        for (int corner = 0; corner < 4; ++corner) {
            out.writeReal(cliff.u[corner]);
            out.writeReal(cliff.v[corner]);
        }
        out.writeByte(cliff.flip ? 1 : 0);
        out.writeByte(cliff.mutant ? 1 : 0);
    }
    out.closeChunk();
}

void MapWriter::writeObjects(ChunkFileWriter& out) const
{
    out.openChunk("ObjectsList", 3);
    // No object count is written; the extent of the list is given by the size of the enclosing
    // chunk. The objects keep the order in which they were added, which keeps bridge ends side by
    // side.
    for (const Object& object : m_objects) {
        out.openChunk("Object", 3);
        out.writeReal(object.position.x);
        out.writeReal(object.position.y);
        out.writeReal(object.position.z);
        out.writeReal(object.angle);
        out.writeInt(object.flags);
        out.writeAsciiString(object.typeName);
        out.writeDictionary(object.properties);
        out.closeChunk();
    }
    out.closeChunk();
}

// Triggers are not chunks of their own, unlike objects, so the trigger count and each point count
// must come before the data they describe.
void MapWriter::writeTriggers(ChunkFileWriter& out) const
{
    out.openChunk("PolygonTriggers", 4);
    out.writeInt(static_cast<int32_t>(m_triggers.size()));
    for (const Trigger& trigger : m_triggers) {
        out.writeAsciiString(trigger.name);
        out.writeAsciiString(trigger.layerName);
        out.writeInt(trigger.id);
        out.writeByte(trigger.water ? 1 : 0);
        out.writeByte(trigger.river ? 1 : 0);
        out.writeInt(trigger.riverStart);
        out.writeInt(static_cast<int32_t>(trigger.points.size()));
        for (const ICoord3D& point : trigger.points) {
            out.writeInt(point.x);
            out.writeInt(point.y);
            out.writeInt(point.z);
        }
    }
    out.closeChunk();
}

void MapWriter::writeLinks(ChunkFileWriter& out) const
{
    out.openChunk("WaypointsList", 1);
    out.writeInt(static_cast<int32_t>(m_links.size()));
    // addLink stored its "from" in x and its "to" in y, so each pair is written in that direction.
    for (const ICoord2D& link : m_links) {
        out.writeInt(link.x);
        out.writeInt(link.y);
    }
    out.closeChunk();
}

std::string MapWriter::write() const
{
    // Having heights means setHeights has run, so the cell arrays the chunk writers index are all
    // sized.
    if (m_heights.empty())
        throw std::logic_error("a map needs heights");
    ChunkFileWriter out;
    writeHeightMapData(out);
    writeBlendTileData(out);
    if (m_lightingVersion > 0) {
        out.openChunk("GlobalLighting", m_lightingVersion);
        out.writeInt(m_timeOfDay);
        // Per time of day: terrain light 1 and object light 1 (9 reals each), v2 object lights 2
        // and 3, v3 terrain lights 2 and 3.
        const auto writeLight = [&out](const std::vector<TerrainLighting>& lights, std::size_t index) {
            // An index past the end gives a light of nine zeros. Without setLights the chunk
            // therefore keeps its full length and is just dark.
            const TerrainLighting light = index < lights.size() ? lights[index] : TerrainLighting{{}, {}, {}};
            for (const float value :
                 {light.ambient.red, light.ambient.green, light.ambient.blue, light.diffuse.red, light.diffuse.green,
                  light.diffuse.blue, light.lightPos.x, light.lightPos.y, light.lightPos.z})
                out.writeReal(value);
        };
        // Each time of day owns MAX_GLOBAL_LIGHTS entries in a row: with three lights, time 2 uses
        // entries 6, 7 and 8. It writes 2 lights (18 reals) in version 1, 4 (36 reals) in version
        // 2 and 6 (54 reals) in version 3.
        for (std::size_t time = 0; time < 4; ++time) {
            const std::size_t first = time * MAX_GLOBAL_LIGHTS;
            writeLight(m_terrainLights, first);
            writeLight(m_objectLights, first);
            if (m_lightingVersion >= 2) {
                writeLight(m_objectLights, first + 1);
                writeLight(m_objectLights, first + 2);
            }
            if (m_lightingVersion >= 3) {
                writeLight(m_terrainLights, first + 1);
                writeLight(m_terrainLights, first + 2);
            }
        }
        out.writeInt(static_cast<int32_t>(m_shadowColour));
        out.closeChunk();
    }
    out.openChunk("WorldInfo", 1);
    out.writeDictionary(m_worldInfo);
    out.closeChunk();
    writeObjects(out);
    writeTriggers(out);
    // Without a sides list the chunk is left out altogether, not written empty.
    if (m_sides)
        writeSidesList(out, *m_sides);
    writeLinks(out);
    return out.finish();
}

bool MapWriter::writeFile(const std::string& path) const
{
    // The data is built before a file is opened, so an exception from write() leaves the disk
    // untouched.
    const std::string data = write();
    // The temporary lies in the same folder as the target, so the rename does not have to cross
    // file systems.
    const std::string temporary = path + ".tmp";
    {
        // The stream lives in its own block so that it is closed before the rename; renaming a
        // file that is still open fails on Windows.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(data.data(), static_cast<std::streamsize>(data.size())))
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string writeShoreWaves(const std::vector<ShoreWaveRecord>& waves)
{
    std::string out;
    // Copies exactly four raw bytes, so it may only be given pointers to 4-byte values, as the
    // five fields and the count are.
    const auto put = [&out](const void* value) { out.append(static_cast<const char*>(value), 4); };
    for (const ShoreWaveRecord& wave : waves) {
        put(&wave.startX);
        put(&wave.startY);
        put(&wave.endX);
        put(&wave.endY);
        put(&wave.type);
    }
    // The count comes last, after the records: three waves make 3 * 20 + 4 = 64 bytes, and an
    // empty list is just the 4 bytes of a zero count.
    const auto count = static_cast<int32_t>(waves.size());
    put(&count);
    return out;
}
