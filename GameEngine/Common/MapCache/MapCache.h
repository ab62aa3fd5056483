#pragma once
// MapCache (TheMapCache): the facts of every playable map, kept so that the menus, the game setup and
// the settings never open map files to list them. One MapCacheEntry per map, keyed by the map path in
// lower case (byte order).
//
// System maps lie below "Maps" of the game file system; their facts come from "Maps\MapCache.ini",
// written by the build mode (-buildmapcache), which scans "Maps" instead and marks every map
// official (with a last-write time of 0, so that the file comes out the same from every checkout).
// User maps lie below the user map folder (user data folder + "Maps"); each refresh scans it, reads
// the header of a new or changed map (a map counts as unchanged when its size and last-write time
// are the same and its checksum is known) and rewrites that folder's "MapCache.ini" when anything
// changed.
//
// Both cache files are outside input: a block whose key lies neither below "maps\" nor below the
// user map folder, or has a ".." part, is dropped; a damaged system file is logged and skipped; a
// damaged user file empties the cache (the scan then rebuilds it); a player count read is kept to
// 1..8.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class INI;

constexpr int MAX_MAP_START_POSITIONS = 8;

struct MapCacheEntry {
    UnicodeString displayName;
    AsciiString nameLookupTag; // the map's "mapName" label; may be empty
    Region3D extent;           // lo (0, 0, 0), hi the playable width and height in world units
    int32_t numPlayers = 0;
    bool isMultiplayer = false;
    bool isOfficial = false;
    uint32_t fileSize = 0; // low 32 bits
    uint32_t fileCRC = 0;  // 0: not known yet
    int32_t timestampLo = 0;
    int32_t timestampHi = 0;
    std::map<std::string, Coord3D> waypoints; // "InitialCameraPosition", "Player_1_Start" ...
    std::vector<Coord3D> supplyPositions;
    std::vector<Coord3D> techPositions;
    AsciiString fileName; // the key

    bool operator==(const MapCacheEntry&) const = default;
};

// What the header read of a map file finds.
struct MapHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t border = 0;
    std::vector<std::pair<int32_t, int32_t>> boundaries;
    AsciiString mapName; // the "mapName" world property
    std::map<std::string, Coord3D> waypoints;
    std::vector<Coord3D> supplyPositions;
    std::vector<Coord3D> techPositions;
};

// Reads the header chunks of a map file (through TheFileSystem). False when the file cannot be
// opened, is empty or damaged, has more than MaxBoundaries boundaries (or a negative count), or its
// width or height is not above twice its border.
bool readMapHeader(std::string_view path, MapHeader& header);
// The same for the bytes of a map file.
bool readMapHeaderBytes(std::string_view bytes, MapHeader& header);

// The checksum of a whole file: each byte added to the value rotated left by one. 0 for an empty file
// and for one that cannot be opened.
uint32_t mapFileChecksum(std::string_view path);
uint32_t mapBytesChecksum(std::string_view bytes, uint32_t value = 0);

class MapCache {
public:
    static constexpr int32_t MaxBoundaries = 1024;
    static constexpr const char* CacheFileName = "MapCache.ini";

    // Installs itself as TheMapCache while the slot is empty, and as the reader of "MapCache"
    // blocks. In build mode the scan covers "Maps" and marks the maps official.
    explicit MapCache(bool buildMode = false);
    ~MapCache();
    MapCache(const MapCache&) = delete;
    MapCache& operator=(const MapCache&) = delete;

    // Brings the cache up to date: the user map folder made, scanned (the user cache file written on
    // a change), then the system cache file read.
    void refresh();
    // Scans the build or user folder; true when an entry was added, replaced or removed.
    bool loadMapsFromDisk();
    // Reads one listed map unless it is known; true when its entry was made.
    bool addMap(std::string_view folder, std::string_view path, const FileInfo& info, bool isOfficial);
    // Writes "MapCache.ini" of the user folder (or of "Maps" in build mode or when not
    // `useUserFolder`) with the entries below that folder.
    void writeFile(bool useUserFolder);
    // The text writeFile writes for `folder` (lines ended by CR LF).
    std::string fileText(const std::string& folder, const std::string& filePath) const;
    // Reads "Maps\MapCache.ini"; a missing or damaged file is logged and skipped.
    void loadStandardMaps();

    // The entry of a map path (any case, '\' separators); null when none.
    const MapCacheEntry* entryForPath(std::string_view path) const;
    // Stores the entry under the path in lower case, replacing one of the same path.
    void store(std::string_view path, MapCacheEntry entry);
    std::size_t size() const { return m_entries.size(); }
    const std::map<std::string, MapCacheEntry>& entries() const { return m_entries; }

    bool isBuildMode() const { return m_buildMode; }

    // The block handler of "MapCache" (either file); `store` is the cache.
    static void readBlock(INI& ini, void* store);

private:
    // The display name of a map read anew: its label's text, else its listed file name; the player
    // count appended for two or more players.
    UnicodeString newDisplayName(const MapCacheEntry& entry, std::string_view listedPath) const;
    void refreshKnownDisplayName(MapCacheEntry& entry, std::string_view listedPath) const;
    // True when a key read from a cache file names a map below "maps\" or the user map folder.
    bool isAcceptedKey(const std::string& key) const;

    std::map<std::string, MapCacheEntry> m_entries;
    std::map<std::string, bool> m_seen;
    bool m_buildMode = false;
};

// The user data folder followed by "Maps"; empty without global data.
AsciiString getUserMapDir();
// "Maps".
AsciiString getMapDir();
// "map".
AsciiString getMapExtension();
// True when the path begins with the user map folder, ignoring case.
bool isUserMap(std::string_view path);
// After a refresh, the first key in key order whose multiplayer flag is `isMultiplayer`; empty
// without a cache or such a map.
AsciiString getDefaultMap(bool isMultiplayer);
// After a refresh, whether the path (any case) names an entry whose multiplayer flag is
// `isMultiplayer`; false for an empty path or without a cache.
bool isValidMap(std::string_view path, bool isMultiplayer);
