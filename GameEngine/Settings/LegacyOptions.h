#pragma once
// The import of the old program's option files (Options.ini, Network.ini, Skirmish.ini) into a new
// settings store, once, when Settings.ini does not exist yet. The old files are flat "key = value"
// lines without sections or comments; they are only read, never changed.

#include "GameEngine/Settings/SettingsStore.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

enum LegacyFileIndex : int {
    LEGACY_FILE_OPTIONS = 1,  // Options.ini
    LEGACY_FILE_NETWORK = 2,  // Network.ini
    LEGACY_FILE_SKIRMISH = 3, // Skirmish.ini
};

// Keys of the old files that no setting reads any more.
inline constexpr std::array<const char*, 12> RetiredLegacyKeys = {
    "TextureFilter",    "AnisotropyLevel",      "FirewallNeedToRefresh",
    "FirewallBehavior", "FirewallPortOverride", "FirewallPortAllocationDelta",
    "SendDelay",        "GameSpyIPAddress",     "3DAudioProvider",
    "SpeakerType",      "RenderBackend",        "LanguageFilter"};

// One old file: key to value (byte order, case-sensitive), and the keys the import used.
using LegacyValues = std::map<std::string, std::string>;
using LegacyKeys = std::set<std::string>;

// The file name of a LegacyFileIndex ("Options.ini", ...).
const char* legacyFileName(int legacyFile);

// Splits `line` at its first "=" and trims both sides; true only when both are non-empty (`key`
// and `value` are filled in any case).
bool splitKeyValue(std::string_view line, std::string& key, std::string& value);

// The "key = value" lines of an old file; a later line of the same key replaces the earlier one.
LegacyValues parseLegacyFile(std::string_view text);

// The old value in UTF-8 by the row's form: plain Windows-1252, the map-name escape or the
// player-name escape.
std::string convertLegacyValue(const SettingsKeyDef& row, std::string_view text);

// The numbered list of a row ("RemoteIP0", "RemoteIP1", ...; "NumRemoteIPs" the count when given),
// joined by ";"; the keys read go into `used`.
std::string buildLegacyList(const SettingsKeyDef& row, const LegacyValues& values, LegacyKeys& used);

// Imports the three old texts (index 0 Options.ini, 1 Network.ini, 2 Skirmish.ini) with setValue,
// in table order. With `diagnostics`: one line per imported value ("Options.ini Resolution ->
// Settings.ini Display.Resolution = 1024 768", with " (out of range, limited)" when clamped), per
// refused value ("... = abc: invalid, not imported") and per key no row reads ("...: no reader any
// more, not imported" for a retired key, else "...: unknown, not imported").
void importLegacyOptions(SettingsStore& store, const std::array<std::string, 3>& texts,
                         SettingsDiagnostics* diagnostics);
