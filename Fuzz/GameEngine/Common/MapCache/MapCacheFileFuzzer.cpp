// "MapCache.ini" files are outside input (a mod's system cache file, the user's own): any text read
// as MapCache blocks must end in a clean load or a reported error; every entry kept names a map below
// "maps\" with no ".." part, has 1 to 8 players, as many start waypoints and a display name; and the
// file written from the entries reads back to the same keys.
//
// Each input byte picks one line of the vocabulary below (with a small number after it for the
// high bytes), so every run reads real blocks and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/FileSystem/FileName.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const Lines[] = {
    "MapCache maps\\desert\\desert.map",
    "MapCache maps_5Cbig_20valley_5Cbig_20valley_2Emap",
    "MapCache /etc/x.map",
    "MapCache maps\\..\\..\\x.map",
    "MapCache maps_5C_2E_2E_5Cx.map",
    "MapCache _",
    "MapCache maps_5Cx_00y_5Cz.map",
    "MapCache MAPS\\Solo\\Solo.map",
    "END",
    "End",
    "  fileSize = ",
    "  fileSize = 4294967295",
    "  fileCRC = ",
    "  timestampLo = -",
    "  timestampHi = 2147483647",
    "  isOfficial = yes",
    "  isMultiplayer = no",
    "  isMultiplayer = maybe",
    "  numPlayers = ",
    "  numPlayers = -7",
    "  numPlayers = 2147483647",
    "  extentMin = X:0.00 Y:0.00 Z:0.00",
    "  extentMax = X:1e39 Y:nan Z:1",
    "  extentMax = X:1",
    "  nameLookupTag = MAP_3AName",
    "  nameLookupTag = _",
    "  nameLookupTag =",
    "  displayName = H_00i_00",
    "  displayName = H_00i",
    "  displayName = _00_00",
    "  InitialCameraPosition = X:1.5 Y:2 Z:0",
    "  Player_1_Start = X:1 Y:2 Z:3",
    "  Player_8_Start = X:8 Y:8 Z:8",
    "  Player_9_Start = X:9 Y:9 Z:9",
    "  techPosition = X:10 Y:10 Z:0",
    "  supplyPosition = X:20 Y:20 Z:0",
    "  bogus = 1",
    "",
};

void checkEntries(const MapCache& cache)
{
    for (const auto& [key, entry] : cache.entries()) {
        Fuzz::check(key.starts_with("maps\\") && isContainedRelativePath(key));
        Fuzz::check(entry.numPlayers >= 1 && entry.numPlayers <= MAX_MAP_START_POSITIONS);
        Fuzz::check(!entry.displayName.isEmpty());
        std::size_t starts = 0;
        for (const auto& [name, position] : entry.waypoints)
            starts += name.starts_with("Player_") ? 1 : 0;
        Fuzz::check(starts == static_cast<std::size_t>(entry.numPlayers));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MapCache cache;
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 9, INI_LOAD_NORMAL);
    checkEntries(cache);

    // What is written reads back to the same maps.
    const std::string text = cache.fileText("Maps", "Maps\\MapCache.ini");
    std::vector<std::string> keys;
    for (const auto& [key, entry] : cache.entries())
        keys.push_back(key);
    MapCache again;
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    auto* file = new RAMFile;
    file->openFromBuffer("Maps\\MapCache.ini", std::move(bytes), text.size());
    INI ini(definitionBlockTable());
    ini.loadOpenFile(file, "Maps\\MapCache.ini", INI_LOAD_NORMAL, nullptr);
    std::vector<std::string> readBack;
    for (const auto& [key, entry] : again.entries())
        readBack.push_back(key);
    Fuzz::check(readBack == keys);
    checkEntries(again);
    return 0;
}
