/*
 * Keeps an index of the map files, with player count, extent, checksum and display name, so that a
 * user map's header is read again only when its file changes. MapCache::refresh() loads the user
 * folder's cache file, compares it with the files on disk, rereads what differs, drops what is
 * gone, writes the cache file if anything changed and finally loads the system maps' cache file.
 * Cache files come back in through readBlock(), which parses a block into a flat record and stores
 * it as an entry. Entries are found by the normalised path from cacheKey(). In build mode the scan
 * and the write apply to the game's own map folder.
 */
#include "GameEngine/Common/MapCache/MapCache.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/EscapeCodecs.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

// World units per height-map cell.
constexpr float CellWorldSize = 10.0f;

// A flat landing place for one parsed block, filled through member offsets. Its texts are still
// escaped; readBlock() decodes them and builds the real entry. Fields a block omits keep the
// defaults given here.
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

// Here store is the address of a vector, not of a point, so a key that occurs several times in a
// block adds one position each time.
void parsePointAppend(INI& ini, void* instance, void* store, const void* userData)
{
    Coord3D point;
    INI::parseCoord3D(ini, instance, &point, userData);
    static_cast<std::vector<Coord3D>*>(store)->push_back(point);
}

#define AT(member) static_cast<int32_t>(offsetof(MapCacheRecord, member))
// Player numbers start at 1 and array slots at 0: START(3) reads "Player_3_Start" into
// playerStart[2].
#define START(n)                                                                  \
    {                                                                             \
        "Player_" #n "_Start", INI::parseCoord3D, nullptr, AT(playerStart[n - 1]) \
    }

// These keys must agree with the names fileText() writes, since its output is read back through
// this table. The row of nulls ends it.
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
    START(1),
    START(2),
    START(3),
    START(4),
    START(5),
    START(6),
    START(7),
    START(8),
    {"InitialCameraPosition", INI::parseCoord3D, nullptr, AT(initialCameraPosition)},
    {nullptr, nullptr, nullptr, 0},
};

#undef START
#undef AT

std::string lowerPath(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Os::asciiLower(c);
    return lower;
}

// The key of a map: its path in lower case; a user map's path (a native one, rooted) with '/'
// throughout, as native paths are written everywhere.
std::string cacheKey(std::string_view path)
{
    const std::string lower = lowerPath(path);
    // A relative game path keeps its separators, so "Maps\Foo\Foo.map" becomes "maps\foo\foo.map".
    return Os::isRootedPath(lower) ? Os::withForwardSlashes(lower) : lower;
}

// The cache file of a folder: "Maps\MapCache.ini" in the game folders, "<user map folder>/MapCache.ini".
std::string cacheFileIn(const std::string& folder)
{
    return folder + (Os::isRootedPath(folder) ? "/" : "\\") + MapCache::CacheFileName;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && lowerPath(text.substr(0, prefix.size())) == lowerPath(prefix);
}

// Splits at either kind of slash, whatever the name says. The result is a view into path and lives
// no longer than its text.
std::string_view afterLastBackslash(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

UnicodeString widened(std::string_view text)
{
    UnicodeString wide;
    wide.setFromAscii(AsciiString(text.data(), static_cast<int>(text.size())));
    return wide;
}

// Gives " (4)" for four players and nothing for a single one.
UnicodeString playerCountSuffix(int32_t players)
{
    UnicodeString suffix;
    if (players > 1)
        suffix.format(u" (%d)", players);
    return suffix;
}

// A label's text from the main tables; without a string table the label stands for its text.
UnicodeString mainTableText(const AsciiString& label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label.str()) : widened(label.str());
}

// A label's text from the map's own "map.str" (in the map's folder), loaded for this one lookup.
UnicodeString mapStringText(const AsciiString& label, std::string_view listedPath)
{
    if (TheGameText == nullptr)
        return widened(label.str());
    // The slash stays on the folder, so "maps\foo\foo.map" leads to "maps\foo\map.str".
    const std::size_t slash = listedPath.find_last_of("\\/");
    const std::string folder(slash == std::string_view::npos ? std::string_view() : listedPath.substr(0, slash + 1));
    TheGameText->loadMapStrings(AsciiString((folder + "map.str").c_str()));
    // The text is taken before the map's strings are unloaded again, so they do not linger for
    // other lookups.
    UnicodeString text = TheGameText->lookUp(label.str());
    TheGameText->unloadMapStrings();
    return text;
}

// One line of fixed text.
void appendText(std::string& out, std::string_view text)
{
    out += text;
    out += '\n';
}

// One line from a literal format and the values it names.
void appendLine(std::string& out, const char* format, auto first, auto... values)
{
    char line[1200];
    // snprintf returns the length the full line would have had. The minimum limits the copy to
    // what fits: a line of 1500 characters is cut to 1199. A negative result, an error, leaves an
    // empty line.
    const int length = std::snprintf(line, sizeof(line), format, first, values...);
    if (length > 0)
        out.append(line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof(line) - 1));
    out += '\n';
}

void appendPoint(std::string& out, const char* key, const Coord3D& point)
{
    // Two decimals are written, so positions read back from a cache file are rounded to
    // hundredths.
    appendLine(out, "  %s = X:%2.2f Y:%2.2f Z:%2.2f", key, static_cast<double>(point.x), static_cast<double>(point.y),
               static_cast<double>(point.z));
}

} // namespace

MapCache::MapCache(bool buildMode) : m_buildMode(buildMode)
{
    // Registers this object as the store for "MapCache" blocks; readBlock() receives it back as
    // its store argument. The destructor undoes this.
    installDefinitionStore(TheMapCache, this, "MapCache", &MapCache::readBlock);
}

MapCache::~MapCache()
{
    removeDefinitionStore(TheMapCache, this, "MapCache");
}

// The pointer leads into m_entries. A later refresh() may replace or erase the entry, so it should
// not be held across one.
const MapCacheEntry* MapCache::entryForPath(std::string_view path) const
{
    const auto found = m_entries.find(cacheKey(path));
    return found == m_entries.end() ? nullptr : &found->second;
}

// An entry already stored under the same key is replaced, and fileName is set to the key whatever
// the caller put there.
void MapCache::store(std::string_view path, MapCacheEntry entry)
{
    std::string key = cacheKey(path);
    entry.fileName = AsciiString(key.c_str());
    m_entries.insert_or_assign(std::move(key), std::move(entry));
}

// The user maps are settled and written first, the system maps loaded afterwards. The scan is
// repeated on each call, so files added or deleted meanwhile are noticed.
void MapCache::refresh()
{
    resetFloatingPointState();
    const AsciiString userFolder = getUserMapDir();
    if (!userFolder.isEmpty() && TheFileSystem != nullptr)
        TheFileSystem->createDirectory(userFolder.str(), Os::isRootedPath(userFolder.str()));
    if (loadMapsFromDisk())
        writeFile(true);
    else if (m_buildMode)
        logFormat(LogCategory::IO, LogLevel::Warn, "map cache not written: no maps in %s", getMapDir().str());
    loadStandardMaps();
}

// Brings the entries of one folder in line with its files and returns true if one was added,
// reread or removed, which is the signal to write the cache file.
bool MapCache::loadMapsFromDisk()
{
    const std::string folder = m_buildMode ? std::string(getMapDir().str()) : std::string(getUserMapDir().str());
    if (folder.empty() || TheFileSystem == nullptr)
        return false;
    if (!m_buildMode) {
        const std::string cacheFile = cacheFileIn(folder);
        if (TheFileSystem->doesFileExist(cacheFile)) {
            try {
                INI ini(definitionBlockTable());
                // Each block of the file passes through readBlock() into m_entries, giving the
                // scan below its earlier sizes, times and checksums.
                ini.loadFile(AsciiString(cacheFile.c_str()), INI_LOAD_NORMAL, nullptr);
            } catch (...) {
                logFormat(LogCategory::IO, LogLevel::Warn, "%s is damaged; the user maps are read again",
                          cacheFile.c_str());
                // Blocks before the damage may already have been stored, so all entries go. The
                // system maps come back with loadStandardMaps() at the end of refresh().
                m_entries.clear();
            }
        }
    }

    // Every known entry starts as unseen; the scan marks those whose file still exists.
    m_seen.clear();
    for (const auto& [key, entry] : m_entries)
        m_seen[key] = false;

    FilenameList listed;
    TheFileSystem->getFileListInDirectory(folder + "\\", std::string("*.") + getMapExtension().str(), listed, true);
    // The extra 1 is for the dot, so "map" gives 4.
    const std::size_t extensionLength = std::string_view(getMapExtension().str()).size() + 1;
    bool changed = false;
    for (const AsciiString& path : listed) {
        const std::string lower = cacheKey(path.str());
        // Follows the form cacheKey() gives: '/' in rooted paths, '\' in relative ones.
        const char separator = Os::isRootedPath(lower) ? '/' : '\\';
        const std::size_t slash = lower.find_last_of(separator);
        if (slash == std::string::npos)
            continue;
        std::string base = lower.substr(slash + 1);
        if (base.size() < extensionLength)
            continue;
        base.resize(base.size() - extensionLength);
        // A map lies in a folder of its own name.
        const std::string ownFolder = base + separator + base + "." + getMapExtension().str();
        // The end of the path is compared with folder plus file name: "maps\foo\foo.map" ends in
        // "foo\foo.map" and passes, "maps\foo\bar.map" does not end in "bar\bar.map" and is
        // skipped.
        if (lower.size() < ownFolder.size() ||
            lower.compare(lower.size() - ownFolder.size(), ownFolder.size(), ownFolder) != 0)
            continue;
        FileInfo info;
        if (!TheFileSystem->getFileInfo(path.str(), info))
            continue;
        // Marked before addMap(), so a map whose header cannot be read now keeps any earlier entry
        // instead of being erased below.
        m_seen[lower] = true;
        if (addMap(folder, path.str(), info, m_buildMode))
            changed = true;
    }

    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const auto seen = m_seen.find(entry->first);
        // Only entries below the scanned folder may go. A scan of the user folder never lists the
        // system maps, and without the prefix test they would be removed as missing.
        if ((seen == m_seen.end() || !seen->second) && startsWithNoCase(entry->first, folder)) {
            // erase() returns the next entry, which is why the loop header does not advance the
            // iterator itself.
            entry = m_entries.erase(entry);
            changed = true;
        } else {
            ++entry;
        }
    }
    return changed;
}

// Returns true only if the file was read and its entry stored. A known, unchanged map just has its
// display name renewed, which does not count as a change.
bool MapCache::addMap(std::string_view folder, std::string_view path, const FileInfo& info, bool isOfficial)
{
    (void)folder;
    const std::string key = cacheKey(path);
    // The stored data is reused only if size and both halves of the time match and the checksum is
    // not 0. Entries made in build mode carry time 0, so those maps are normally read again on the
    // next scan.
    if (auto known = m_entries.find(key); known != m_entries.end()) {
        MapCacheEntry& entry = known->second;
        // An edited map of the same size needs its new checksum, so the time must match too.
        if (entry.fileSize == info.sizeLow && entry.fileCRC != 0 &&
            entry.timestampLo == static_cast<int32_t>(info.timestampLow) &&
            entry.timestampHi == static_cast<int32_t>(info.timestampHigh)) {
            refreshKnownDisplayName(entry, path);
            return false;
        }
    }

    MapHeader header;
    // An unreadable header adds nothing and leaves an existing entry as it was.
    if (!readMapHeader(path, header))
        return false;

    MapCacheEntry entry;
    entry.fileName = AsciiString(key.c_str());
    entry.fileSize = info.sizeLow;
    entry.isOfficial = isOfficial;
    if (const auto camera = header.waypoints.find("InitialCameraPosition"); camera != header.waypoints.end())
        entry.waypoints.insert(*camera);
    int32_t starts = 0;
    // Counting stops at the first gap: with starts for players 1, 2 and 4 the map has two players,
    // and the fourth start is not kept.
    while (starts < MAX_MAP_START_POSITIONS) {
        const std::string name = "Player_" + std::to_string(starts + 1) + "_Start";
        const auto start = header.waypoints.find(name);
        if (start == header.waypoints.end())
            break;
        entry.waypoints.insert(*start);
        ++starts;
    }
    // A map without any start position still counts as a one-player map, so numPlayers is at least
    // 1.
    entry.numPlayers = std::max(starts, 1);
    entry.isMultiplayer = entry.numPlayers >= 2;
    // The system cache file is part of the game data and must come out the same from every
    // checkout; system maps are never compared by time, so build mode leaves the time out.
    entry.timestampLo = m_buildMode ? 0 : static_cast<int32_t>(info.timestampLow);
    entry.timestampHi = m_buildMode ? 0 : static_cast<int32_t>(info.timestampHigh);
    entry.supplyPositions = std::move(header.supplyPositions);
    entry.techPositions = std::move(header.techPositions);
    entry.fileCRC = mapFileChecksum(path);
    entry.nameLookupTag = header.mapName;
    entry.extent.lo = Coord3D{0.0f, 0.0f, 0.0f};
    // The border lies on both sides and is taken off twice: a width of 120 cells with a border of
    // 10 gives (120 - 20) * 10 = 1000 world units.
    entry.extent.hi = Coord3D{static_cast<float>(header.width - 2 * header.border) * CellWorldSize,
                              static_cast<float>(header.height - 2 * header.border) * CellWorldSize, 0.0f};
    // Comes after the tag and the player count have been set, because the name is built from both.
    entry.displayName = newDisplayName(entry, path);
    m_entries.insert_or_assign(key, std::move(entry));
    return true;
}

// Without a tag the file name is taken from the listed path, which still has its own letter case,
// unlike the key: "Foo.map" with four players becomes "Foo.map (4)".
UnicodeString MapCache::newDisplayName(const MapCacheEntry& entry, std::string_view listedPath) const
{
    UnicodeString name = entry.nameLookupTag.isEmpty() ? widened(afterLastBackslash(listedPath))
                                                       : mapStringText(entry.nameLookupTag, listedPath);
    name += playerCountSuffix(entry.numPlayers);
    return name;
}

// Renews the name of an entry whose file is unchanged, since the cache file does not hold the name
// as it should appear.
void MapCache::refreshKnownDisplayName(MapCacheEntry& entry, std::string_view listedPath) const
{
    if (entry.nameLookupTag.isEmpty()) {
        UnicodeString derived = widened(afterLastBackslash(entry.fileName.str()));
        derived += playerCountSuffix(entry.numPlayers);
        // readBlock() derives an untagged name from the lower-case path, such as "foo.map (4)".
        // Only such a name, or an empty one, is replaced by the version with the listed letter
        // case; a name of any other form is left alone.
        if (!entry.displayName.isEmpty() && !(entry.displayName == derived))
            return;
        entry.displayName = newDisplayName(entry, listedPath);
        return;
    }
    // A tagged name is looked up on every scan. readBlock() asks only the main tables, so a user
    // map gets its text from its own strings here.
    entry.displayName =
        entry.isOfficial ? mainTableText(entry.nameLookupTag) : mapStringText(entry.nameLookupTag, listedPath);
    entry.displayName += playerCountSuffix(entry.numPlayers);
}

// Writes the entries below one folder in the form readBlock() reads. The display name is not among
// the fields; it is derived again on loading.
std::string MapCache::fileText(const std::string& folder, const std::string& filePath) const
{
    std::string text;
    appendLine(text, "; FILE: %s /////////////////////////////////////////////////////////////", filePath.c_str());
    appendText(text, "; This INI file is auto-generated - do not modify");
    appendText(text, "; /////////////////////////////////////////////////////////////////////////////");
    const std::string lowerFolder = cacheKey(folder);
    for (const auto& [key, entry] : m_entries) {
        // Keeps the system maps out of the user's cache file, as both kinds share m_entries.
        if (!startsWithNoCase(key, lowerFolder))
            continue;
        text += '\n';
        // readBlock() ends the key at the first blank, so a path is written escaped and decoded
        // again there.
        appendLine(text, "MapCache %s", escapeAsciiString(AsciiString(key.c_str())).str());
        appendLine(text, "  fileSize = %u", entry.fileSize);
        appendLine(text, "  fileCRC = %u", entry.fileCRC);
        appendLine(text, "  timestampLo = %d", entry.timestampLo);
        appendLine(text, "  timestampHi = %d", entry.timestampHi);
        appendLine(text, "  isOfficial = %s", entry.isOfficial ? "yes" : "no");
        appendLine(text, "  isMultiplayer = %s", entry.isMultiplayer ? "yes" : "no");
        appendLine(text, "  numPlayers = %d", entry.numPlayers);
        appendPoint(text, "extentMin", entry.extent.lo);
        appendPoint(text, "extentMax", entry.extent.hi);
        appendLine(text, "  nameLookupTag = %s", escapeAsciiString(entry.nameLookupTag).str());
        // Waypoint names serve directly as keys. This works because only the camera and player
        // start names, which the field table knows, are put into the entries.
        for (const auto& [name, position] : entry.waypoints)
            appendPoint(text, name.c_str(), position);
        for (const Coord3D& position : entry.techPositions)
            appendPoint(text, "techPosition", position);
        for (const Coord3D& position : entry.supplyPositions)
            appendPoint(text, "supplyPosition", position);
        appendText(text, "END");
        text += '\n';
    }
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    // The text above is built with plain '\n' and turned into CR LF here in one pass, so the lines
    // themselves must not contain a '\r'.
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Build mode always writes to the game's map folder, even when the user folder is asked for.
void MapCache::writeFile(bool useUserFolder)
{
    const std::string folder =
        useUserFolder && !m_buildMode ? std::string(getUserMapDir().str()) : std::string(getMapDir().str());
    if (folder.empty() || TheFileSystem == nullptr)
        return;
    TheFileSystem->createDirectory(folder, Os::isRootedPath(folder));
    const std::string path = cacheFileIn(folder);
    const std::string text = fileText(folder, path);
    // The write goes to a real disk path, so the path used inside the file system is translated
    // first.
    const std::string disk =
        TheLocalFileSystem != nullptr ? TheLocalFileSystem->diskPathForWriting(path) : Os::diskPath(path);
    std::string error;
    // A failed write is only logged; the entries in memory remain usable.
    if (!Os::writeDiskFileAtomically(disk, disk + ".tmp", text, &error))
        logFormat(LogCategory::IO, LogLevel::Warn, "%s not written: %s", path.c_str(), error.c_str());
    else if (m_buildMode)
        logFormat(LogCategory::IO, LogLevel::Info, "map cache written: %s, %zu maps", disk.c_str(), m_entries.size());
}

void MapCache::loadStandardMaps()
{
    const std::string path = std::string(getMapDir().str()) + "\\" + CacheFileName;
    try {
        INI ini(definitionBlockTable());
        // Blocks with a key that is already present replace that entry, so repeated loading adds
        // no duplicates.
        ini.loadFile(AsciiString(path.c_str()), INI_LOAD_NORMAL, nullptr);
    } catch (...) {
        // A broken or missing system file must not lock the user out of every map screen.
        logFormat(LogCategory::IO, LogLevel::Warn, "%s not read; the system maps stay as they were", path.c_str());
    }
}

// Accepts a key only if it stays below one of the two map folders. It expects the form made by
// cacheKey(), as the prefixes are compared in lower case and with fixed separators.
bool MapCache::isAcceptedKey(const std::string& key) const
{
    const std::string systemPrefix = lowerPath(getMapDir().str()) + "\\";
    if (key.starts_with(systemPrefix))
        return isContainedRelativePath(key);
    const std::string userFolder = cacheKey(getUserMapDir().str());
    // The added "/" makes the match end at a folder boundary: with a folder ending in "/maps", a
    // key below "/mapsold" is refused.
    if (userFolder.empty() || !key.starts_with(userFolder + "/"))
        return false;
    // A user key is rooted, so only the part after the folder can be tested as a relative path.
    return isContainedRelativePath(std::string_view(key).substr(userFolder.size() + 1));
}

void MapCache::readBlock(INI& ini, void* store)
{
    MapCache& cache = *static_cast<MapCache*>(store);
    // The path stands on the block's opening line and must be taken before parseFields() reads the
    // lines that follow.
    const AsciiString path = unescapeAsciiString(AsciiString(ini.nextToken(" \n\r\t")));
    MapCacheRecord record;
    ini.parseFields(&record, MapCacheFields);

    MapCacheEntry entry;
    entry.extent = Region3D{record.extentMin, record.extentMax};
    entry.isOfficial = record.isOfficial;
    entry.isMultiplayer = record.isMultiplayer;
    // The clamp also bounds the loop over playerStart below. A block with 0 players is stored with
    // 1.
    entry.numPlayers = std::clamp(record.numPlayers, 1, MAX_MAP_START_POSITIONS);
    entry.fileSize = record.fileSize;
    entry.fileCRC = record.fileCRC;
    entry.timestampLo = record.timestampLo;
    entry.timestampHi = record.timestampHi;
    entry.nameLookupTag = unescapeAsciiString(record.nameLookupTag);
    // The camera and each start up to numPlayers are entered even if the block lacks them, then
    // with the record's default position. addMap(), by contrast, enters only waypoints the map
    // has.
    entry.waypoints["InitialCameraPosition"] = record.initialCameraPosition;
    for (int32_t player = 1; player <= entry.numPlayers; ++player)
        entry.waypoints["Player_" + std::to_string(player) + "_Start"] = record.playerStart[player - 1];
    entry.supplyPositions = std::move(record.supplyPositions);
    entry.techPositions = std::move(record.techPositions);
    // A tag takes precedence over a stored name. With neither, the file name is used. A stored
    // name is taken as it is, without a player count added.
    if (!entry.nameLookupTag.isEmpty()) {
        entry.displayName = mainTableText(entry.nameLookupTag);
        entry.displayName += playerCountSuffix(entry.numPlayers);
    } else if (record.displayName.isEmpty()) {
        entry.displayName = widened(afterLastBackslash(path.str()));
        entry.displayName += playerCountSuffix(entry.numPlayers);
    } else {
        entry.displayName = unescapeUnicodeString(record.displayName);
    }

    const std::string key = cacheKey(path.str());
    // An entry without a name is dropped silently; one outside the map folders is dropped with a
    // warning.
    if (entry.displayName.isEmpty() || !cache.isAcceptedKey(key)) {
        if (!entry.displayName.isEmpty())
            logFormat(LogCategory::IO, LogLevel::Warn, "map cache entry %s dropped: not below a map folder",
                      key.c_str());
        return;
    }
    cache.store(key, std::move(entry));
}

AsciiString getUserMapDir()
{
    if (TheWritableGlobalData == nullptr || TheWritableGlobalData->getUserDataFolder().empty())
        return {};
    // "Maps" is appended directly, so the user data folder has to end in a separator. Callers take
    // an empty result to mean that there is no user folder.
    return AsciiString((TheWritableGlobalData->getUserDataFolder() + "Maps").c_str());
}

AsciiString getMapDir()
{
    return AsciiString("Maps");
}

AsciiString getMapExtension()
{
    // Given without the dot, which callers add themselves.
    return AsciiString("map");
}

bool isUserMap(std::string_view path)
{
    const AsciiString folder = getUserMapDir();
    // Only letter case is evened out here, so the path must use the same separators as the folder.
    return !folder.isEmpty() && startsWithNoCase(path, folder.str());
}

// Refreshes the cache, which scans the disk, and returns the key of the first entry of the wanted
// kind in the order of the cache, or an empty string if there is none.
AsciiString getDefaultMap(bool isMultiplayer)
{
    if (TheMapCache == nullptr)
        return {};
    TheMapCache->refresh();
    for (const auto& [key, entry] : TheMapCache->entries())
        if (entry.isMultiplayer == isMultiplayer)
            return AsciiString(key.c_str());
    return {};
}

bool isValidMap(std::string_view path, bool isMultiplayer)
{
    if (path.empty() || TheMapCache == nullptr)
        return false;
    // Refreshing first means that a map deleted since the last scan is not reported as valid and a
    // new one is found. The kind must match as well: a multiplayer map is not valid for a
    // single-player request.
    TheMapCache->refresh();
    const MapCacheEntry* entry = TheMapCache->entryForPath(path);
    return entry != nullptr && entry->isMultiplayer == isMultiplayer;
}
