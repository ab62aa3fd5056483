/*
 * Pulls the few facts the map lists need out of a map file: size, border, boundaries, name label,
 * waypoints and the positions of tech and supply objects. Both entry points open a stream and hand
 * it to one shared reader, which registers a parser per chunk type and passes the MapHeader
 * through as user data for the parsers to fill. A failure on the way ends as false with an empty
 * header. The checksum functions are separate and work on raw bytes, whole or block by block.
 */
#include "GameEngine/Common/MapCache/MapCache.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <array>
#include <bit>

namespace {

NameKeyType headerKey(const char* name)
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NAMEKEY_INVALID;
}

// Chunk fields are read strictly in file order, so each version check must stay in its place.
// Border exists from version 3 and the boundary list from version 4; an older chunk gets border 0
// and no boundaries.
bool parseHeaderHeights(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    MapHeader& header = *static_cast<MapHeader*>(userData);
    header.width = file.readInt();
    header.height = file.readInt();
    header.border = info->version >= 3 ? file.readInt() : 0;
    header.boundaries.clear();
    if (info->version >= 4) {
        const int32_t count = file.readInt();
        // Checked before the loop so that a damaged count cannot drive it. The throw is caught in
        // readHeaderFrom.
        if (count < 0 || count > MapCache::MaxBoundaries)
            throw ERROR_CORRUPT_FILE;
        for (int32_t i = 0; i < count; ++i) {
            // x is read in its own statement because C++ does not fix the order in which two call
            // arguments are evaluated, which could swap x and y.
            const int32_t x = file.readInt();
            header.boundaries.emplace_back(x, file.readInt());
        }
    }
    return true;
}

bool parseHeaderWorldInfo(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    const NameKeyDictionary properties = file.readDictionary();
    static_cast<MapHeader*>(userData)->mapName = properties.getAsciiString(headerKey("mapName"));
    return true;
}

// Parses the nested chunks with the same header, which is how parseHeaderObject gets called.
bool parseHeaderObjectsList(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    return file.parse(userData);
}

bool parseHeaderObject(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    MapHeader& header = *static_cast<MapHeader*>(userData);
    Coord3D position;
    position.x = file.readReal();
    position.y = file.readReal();
    const float z = file.readReal();
    // The third number is consumed in every version to keep the stream in step, but counts as a
    // height only from version 3.
    position.z = info->version >= 3 ? z : 0.0f;
    (void)file.readReal(); // angle
    (void)file.readInt();  // flags
    const AsciiString typeName = file.readAsciiString();
    NameKeyDictionary properties;
    if (info->version >= 2)
        properties = file.readDictionary();

    if (properties.known(headerKey("waypointID"))) {
        // A later waypoint of the same name replaces the earlier one. Waypoints return here,
        // before the template lookup.
        header.waypoints[properties.getAsciiString(headerKey("waypointName")).str()] = position;
        return true;
    }
    // An object without a known template is skipped rather than failing the map; without a factory
    // only waypoints are collected.
    const ThingTemplate* found = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(typeName) : nullptr;
    if (found == nullptr)
        return true;
    found = found->getFinalOverride();
    static const KindOfType techBuilding = KindOfMaskType::bitOf("TECH_BUILDING");
    static const KindOfType supplySource = KindOfMaskType::bitOf("SUPPLY_SOURCE_ON_PREVIEW");
    // An object of both kinds is listed as a tech building only.
    if (found->isKindOf(techBuilding))
        header.techPositions.push_back(position);
    else if (found->isKindOf(supplySource))
        header.supplyPositions.push_back(position);
    return true;
}

bool readHeaderFrom(CachedFileInputStream& stream, MapHeader& header)
{
    header = MapHeader{};
    try {
        ChunkFileReader file(stream);
        if (!file.isChunkFile())
            return false;
        file.registerParser("HeightMapData", "", parseHeaderHeights);
        file.registerParser("WorldInfo", "", parseHeaderWorldInfo);
        file.registerParser("ObjectsList", "", parseHeaderObjectsList);
        file.registerParser("Object", "ObjectsList", parseHeaderObject);
        if (!file.parse(&header))
            throw ERROR_CORRUPT_FILE;
    } catch (...) {
        header = MapHeader{};
        return false;
    }
    // A playable area of no extent: previews and start positions would divide by it.
    if (header.width <= 2 * static_cast<int64_t>(header.border) ||
        header.height <= 2 * static_cast<int64_t>(header.border)) {
        // Width 100 with border 50 is refused (100 <= 100), width 101 passes. A file without
        // height data keeps width 0 and is refused here too.
        header = MapHeader{};
        return false;
    }
    return true;
}

} // namespace

bool readMapHeader(std::string_view path, MapHeader& header)
{
    CachedFileInputStream stream;
    try {
        if (!stream.open(path))
            return false;
    } catch (...) {
        return false;
    }
    return readHeaderFrom(stream, header);
}

bool readMapHeaderBytes(std::string_view bytes, MapHeader& header)
{
    CachedFileInputStream stream;
    try {
        if (!stream.openBytes(bytes))
            return false;
    } catch (...) {
        return false;
    }
    return readHeaderFrom(stream, header);
}

uint32_t mapBytesChecksum(std::string_view bytes, uint32_t value)
{
    // The cast makes byte 0xFF add 255, not -1. Bytes 1, 2 from value 0 give 1, then 2 + 2 = 4.
    for (const char byte : bytes)
        value = std::rotl(value, 1) + static_cast<unsigned char>(byte);
    return value;
}

uint32_t mapFileChecksum(std::string_view path)
{
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path, File::READ) : nullptr;
    if (file == nullptr)
        return 0;
    uint32_t value = 0;
    std::array<char, 4096> block;
    // Passing the running value back in makes the block-wise result equal to that of one pass over
    // the whole file.
    for (int got = file->read(block.data(), static_cast<int>(block.size())); got > 0;
         got = file->read(block.data(), static_cast<int>(block.size())))
        value = mapBytesChecksum(std::string_view(block.data(), static_cast<std::size_t>(got)), value);
    file->close();
    return value;
}
