#pragma once
// The "MapCache" block of "MapCache.ini" (written by the map cache itself): one map's facts, stored
// under its path in lower case. MapCache (TheMapCache) here is the minimal store those blocks fill;
// the shell's map lists read it.
//
// The header word is the map path with bytes written as "_XX" (two hexadecimal digits); decoded
// paths are kept to MaxPathBytes, decoded display names to MaxDisplayNameBytes of UTF-16 text, and a
// display name with an odd number of bytes is a definition error.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class INI;

constexpr int MAX_MAP_START_POSITIONS = 8;

struct MapMetaData {
    Region3D extent;
    bool isOfficial = false;
    bool isMultiplayer = false;
    int32_t numPlayers = 0;
    uint32_t fileSize = 0;
    uint32_t crc = 0;
    int32_t timestampLo = 0;
    int32_t timestampHi = 0;
    UnicodeString displayName;
    AsciiString nameLookupTag;
    std::map<std::string, Coord3D> waypoints; // "InitialCameraPosition", "Player_1_Start" ...
    std::vector<Coord3D> supplyPositions;
    std::vector<Coord3D> techPositions;
};

class MapCache {
public:
    static constexpr std::size_t MaxPathBytes = 1023;
    static constexpr std::size_t MaxDisplayNameBytes = 2046;

    // Installs itself as TheMapCache while the slot is empty.
    MapCache();
    ~MapCache();
    MapCache(const MapCache&) = delete;
    MapCache& operator=(const MapCache&) = delete;

    // The entry of a map path (any case); null when none.
    const MapMetaData* find(std::string_view path) const;
    // Stores the entry under the path in lower case, replacing one of the same path.
    void store(std::string_view path, MapMetaData entry);
    std::size_t size() const { return m_maps.size(); }
    // Every entry by its lower-case path, in path order.
    const std::map<std::string, MapMetaData>& entries() const { return m_maps; }

    // "_XX" sequences (hexadecimal, either case) to bytes; other bytes kept; at most `limit` bytes.
    static std::string decode(std::string_view text, std::size_t limit);

private:
    std::map<std::string, MapMetaData> m_maps;
};

// The "MapCache" block handler.
void parseMapCacheDefinition(INI& ini);
