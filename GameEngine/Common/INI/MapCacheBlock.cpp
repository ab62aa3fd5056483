/*
 * Turns one block of map facts into a MapMetaData entry. parseMapCacheDefinition decodes the path,
 * fills a flat MapCacheRecord through the field table, copies it over, works out the display name
 * and hands the result to TheMapCache. find and store fold the path the same way, so a lookup
 * meets the key that was stored. Without an installed cache the block is still read, then dropped.
 */
#include "GameEngine/Common/INI/MapCacheBlock.h"

#include "GameEngine/Common/System/EscapeCodecs.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EscapeCodecs.h"
#include "Platform/Os/PathText.h"

#include <cstddef>

namespace {

// Landing area for the field table, which addresses members by byte offset. MapMetaData keeps its
// waypoints in a map, so the start positions wait here in a plain array.
struct MapCacheRecord {
    bool isOfficial = false;
    bool isMultiplayer = false;
    Coord3D extentMin;
    Coord3D extentMax;
    int32_t numPlayers = 0;
    uint32_t fileSize = 0;
    uint32_t fileCRC = 0;
    int32_t timestampLo = 0;
    int32_t timestampHi = 0;
    AsciiString displayName;
    AsciiString nameLookupTag;
    std::vector<Coord3D> supplyPositions;
    std::vector<Coord3D> techPositions;
    Coord3D playerStart[MAX_MAP_START_POSITIONS];
    Coord3D initialCameraPosition;
};

// Appends, so repeated lines collect points in reading order. The cast holds only while the table
// rows using this parser point at a std::vector<Coord3D>.
void parsePointAppend(INI& ini, void* instance, void* store, const void* userData)
{
    Coord3D point;
    INI::parseCoord3D(ini, instance, &point, userData);
    static_cast<std::vector<Coord3D>*>(store)->push_back(point);
}

#define AT(member) static_cast<int32_t>(offsetof(MapCacheRecord, member))
// START(3) yields the name Player_3_Start and the offset of playerStart[2]. The rows are listed by
// hand, so a larger MAX_MAP_START_POSITIONS needs more of them.
#define START(n) {"Player_" #n "_Start", INI::parseCoord3D, nullptr, AT(playerStart[n - 1])}

const FieldParse MapCacheFields[] = {
    {"isOfficial", INI::parseBool, nullptr, AT(isOfficial)},
    {"isMultiplayer", INI::parseBool, nullptr, AT(isMultiplayer)},
    {"extentMin", INI::parseCoord3D, nullptr, AT(extentMin)},
    {"extentMax", INI::parseCoord3D, nullptr, AT(extentMax)},
    {"numPlayers", INI::parseInt, nullptr, AT(numPlayers)},
    {"fileSize", INI::parseUnsignedInt, nullptr, AT(fileSize)},
    {"fileCRC", INI::parseUnsignedInt, nullptr, AT(fileCRC)},
    {"timestampLo", INI::parseInt, nullptr, AT(timestampLo)},
    {"timestampHi", INI::parseInt, nullptr, AT(timestampHi)},
    {"displayName", INI::parseAsciiString, nullptr, AT(displayName)},
    {"nameLookupTag", INI::parseAsciiString, nullptr, AT(nameLookupTag)},
    {"supplyPosition", parsePointAppend, nullptr, AT(supplyPositions)},
    {"techPosition", parsePointAppend, nullptr, AT(techPositions)},
    START(1), START(2), START(3), START(4), START(5), START(6), START(7), START(8),
    {"InitialCameraPosition", INI::parseCoord3D, nullptr, AT(initialCameraPosition)},
    {nullptr, nullptr, nullptr, 0},
};

#undef START
#undef AT

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Os::asciiLower(c);
    return lower;
}

UnicodeString playerCountSuffix(int32_t players)
{
    UnicodeString suffix;
    if (players > 1)
        suffix.format(u" (%d)", players);
    return suffix;
}

// A lookup tag wins over the written display name, and the file name is the last resort. The
// written name gets no player count. A tag without a text gives just the suffix; with one player
// or none that is empty, and parseMapCacheDefinition then stores nothing.
UnicodeString displayNameOf(const MapCacheRecord& record, const std::string& path)
{
    const std::string tag = MapCache::decode(record.nameLookupTag.str(), MapCache::MaxPathBytes);
    if (!tag.empty()) {
        UnicodeString name;
        if (const auto* text = findDefinition<UnicodeString>(DefinitionKind::GAME_TEXT, AsciiString(tag.c_str())))
            name = *text;
        name += playerCountSuffix(record.numPlayers);
        return name;
    }
    if (record.displayName.isEmpty()) {
        // A path of maps\duel\Duel.map gives Duel.map; without a backslash the whole path serves.
        // The path is not lower-cased yet, so the name keeps its case.
        const std::size_t slash = path.find_last_of('\\');
        UnicodeString name;
        name.setFromAscii(AsciiString(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
        name += playerCountSuffix(record.numPlayers);
        return name;
    }
    const std::string bytes = MapCache::decode(record.displayName.str(), MapCache::MaxDisplayNameBytes);
    if (bytes.size() % 2 != 0)
        throw ERROR_BAD_INI; // not UTF-16 text
    // The low byte comes first: A_00 decodes to 0x41, 0x00 and becomes 0x0041. The unsigned char
    // casts keep bytes from 0x80 up from sign-extending into the other half.
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return UnicodeString(text.c_str(), static_cast<int>(text.size()));
}

} // namespace

MapCache::MapCache()
{
    if (TheMapCache == nullptr)
        TheMapCache = this;
}

MapCache::~MapCache()
{
    clearSingleton(TheMapCache, this);
}

const MapMetaData* MapCache::find(std::string_view path) const
{
    const auto found = m_maps.find(lowerCase(path));
    return found == m_maps.end() ? nullptr : &found->second;
}

void MapCache::store(std::string_view path, MapMetaData entry)
{
    m_maps.insert_or_assign(lowerCase(path), std::move(entry));
}

std::string MapCache::decode(std::string_view text, std::size_t limit)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size() && bytes.size() < limit; ++i) {
        // _4A becomes 4 << 4 | 10 = 0x4A and counts as one byte against the limit. An underscore
        // without two hexadecimal digits after it is kept as text.
        if (text[i] == '_' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hexDigitValue(text[i + 1]) << 4 | hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

void parseMapCacheDefinition(INI& ini)
{
    const std::string path = MapCache::decode(ini.nextToken(" \n\r\t"), MapCache::MaxPathBytes);
    MapCacheRecord record;
    ini.parseFields(&record, MapCacheFields);

    MapMetaData entry;
    entry.extent = Region3D{record.extentMin, record.extentMax};
    entry.isOfficial = record.isOfficial;
    entry.isMultiplayer = record.isMultiplayer;
    entry.numPlayers = record.numPlayers;
    entry.fileSize = record.fileSize;
    entry.crc = record.fileCRC;
    entry.timestampLo = record.timestampLo;
    entry.timestampHi = record.timestampHi;
    entry.nameLookupTag = record.nameLookupTag;
    entry.waypoints["InitialCameraPosition"] = record.initialCameraPosition;
    // With numPlayers 2, just Player_1_Start and Player_2_Start are copied, whatever else the
    // block gave; with 10 the loop stops at 8, the size of playerStart.
    for (int32_t player = 1; player <= record.numPlayers && player <= MAX_MAP_START_POSITIONS; ++player)
        entry.waypoints["Player_" + std::to_string(player) + "_Start"] = record.playerStart[player - 1];
    entry.supplyPositions = record.supplyPositions;
    entry.techPositions = record.techPositions;
    // This can throw on a malformed name. It runs before store, so an earlier entry for the path
    // then stays as it was.
    entry.displayName = displayNameOf(record, path);

    if (TheMapCache != nullptr && !entry.displayName.isEmpty())
        TheMapCache->store(path, std::move(entry));
}
