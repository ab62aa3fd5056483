#pragma once
// Mods: the mod description file mod.txt, the mods found in a mods folder, the "Mods.Active" list
// text and the mod lists that games and replays carry.
//
// mod.txt (UTF-8, an optional byte-order mark, at most MAX_MANIFEST_BYTES): one "key = value" per
// line, blanks around key and value trimmed, keys compared ignoring case; empty lines and lines
// whose first non-blank character is ';' are skipped. Keys: name, version, author, description,
// game. game is "any" (or 0), "base" (or 1) or "expansion" (or 2), ignoring case. Unknown keys,
// lines without '=' and an unknown game are reported in the problems text; a later key replaces an
// earlier one.
//
// A mod list (the mounted mods of a game) is comma-separated; each entry is "name" or
// "name@version". Mod texts are UTF-8 in AsciiStrings.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Vfs {
class ArchiveSource;
}

enum ModGame : int {
    MOD_GAME_ANY = 0,
    MOD_GAME_BASE = 1,
    MOD_GAME_EXPANSION = 2,
};

struct ModManifest {
    AsciiString displayName; // empty when mod.txt gives no name
    AsciiString version;
    AsciiString author;
    AsciiString description;
    int game = MOD_GAME_ANY;
    AsciiString problems; // "; "-separated; empty when the file read cleanly
    int problemCount = 0;
};

inline constexpr std::size_t MAX_MANIFEST_BYTES = 64 * 1024;
inline constexpr const char* MOD_MANIFEST_NAME = "mod.txt";

ModManifest parseModManifest(std::string_view text);

struct FoundMod {
    AsciiString name;        // folder or archive name
    AsciiString displayName; // mod.txt's name, else the name
    AsciiString version;
    AsciiString author;
    AsciiString description;
    int game = MOD_GAME_ANY;
    AsciiString problems;
    std::string diskPath;
    bool isArchive = false;
};

// The mods of a mods folder (disk path) in folder-listing order (names ignoring case): every
// sub-folder and every .big or .zip archive, with its mod.txt (a missing mod.txt gives defaults).
std::vector<FoundMod> scanModFolders(std::string_view folder);

// Reads the manifest of a mod on the disk (folder or archive); none read gives defaults.
ModManifest readModManifest(const std::string& diskPath, bool isArchive);
// Reads the mod.txt of a mounted source; none read gives defaults.
ModManifest readModManifest(const Engine::Vfs::ArchiveSource& source);

// "Mods.Active" text: split at ';', blanks (space, tab, CR, LF) trimmed, empty parts and names equal
// ignoring case to an earlier one dropped.
std::vector<AsciiString> splitModList(std::string_view text);
// The names joined by ';' without spaces.
AsciiString joinModList(const std::vector<AsciiString>& names);

struct ActiveModPair {
    enum State : int { OK = 0, MISSING = 1, OTHER_GAME = 2 };
    AsciiString name;
    const FoundMod* mod = nullptr; // the last found mod of that name ignoring case, or null
    int state = OK;
};
// Pairs each name in order with a found mod; `game` MOD_GAME_ANY means no game is given (no
// OTHER_GAME state).
std::vector<ActiveModPair> pairActiveMods(const std::vector<FoundMod>& found, const std::vector<AsciiString>& names,
                                          int game);

// True when both comma-separated lists have the same number of entries and equal entries ignoring
// case (entries carry no flags).
bool modListsMatch(std::string_view a, std::string_view b);

// Longest display text kept before entries are left out (the summary after it not counted).
inline constexpr std::size_t MAX_MOD_DISPLAY_LENGTH = 96;
// "name version" per entry (just the name without a version), separated by ", ". Entries that would
// pass MAX_MOD_DISPLAY_LENGTH are left out and counted: ", ... (+n)", or "... (+n)" when none is shown.
AsciiString formatModListForDisplay(std::string_view list);

// Longest mounted mod list: a game's setup text carries the list and is refused with a longer one.
inline constexpr std::size_t MAX_MOD_LIST_LENGTH = 256;

// One mod list entry: "name" or "name@version", with ',' ';' and '@' in the parts replaced by '_'.
std::string modListEntry(std::string_view name, std::string_view version);
