#pragma once
// Tells from the names and sizes of the files directly in a folder whether it holds the base game or
// the expansion, which release and which language, and which archives there belong to neither. No
// file is opened. Also the display name of a game and the writers of sample installations the self
// test scans.

#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupRecords.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace orvsetup {

// The installation in `folder` (used as given), or none when it holds neither game, is missing or
// cannot be listed. `source` is copied into the result. A name in the folder that is not UTF-8
// throws toUtf8's error.
std::optional<Installation> scanInstallFolder(const std::filesystem::path& folder, const std::string& source);

// The lower-case middle of the first audio archive "audio<language>.big" (base game) or
// "audio<language>tq.big" (expansion) in the table with a non-empty middle; empty when there is none.
std::string identifyLanguage(const FolderFileTable& table, Game game);

// The release whose two archives the table holds at exactly their sizes; empty when none fits.
std::string identifyRelease(const FolderFileTable& table);

// The lower-case names of the archives that belong to `game` in `language` (lower case; empty: no
// language archives), the three patch archives every installation may hold included.
std::set<std::string> knownArchiveNames(Game game, const std::string& language);

// "Tidecrest" for the expansion, "Valdors" for every other value.
std::string gameName(Game game);

// Self-test samples. writeSizedFile creates the missing parent folders and writes a file of `size`
// zero bytes that takes no disk space (through a temporary renamed over the path). Errors:
// filesystem_error "create_directories" naming the parent folder, "resize_file" naming the file.
void writeSizedFile(const std::filesystem::path& path, std::uint64_t size);
// A base game ("1.08 digital" or "1.08 retail") and an expansion ("1.04") in `language`, with the
// marker and release archives at their real sizes and every other archive one byte long.
void writeSampleBaseInstallation(const std::filesystem::path& folder, const std::string& language, bool digital);
void writeSampleExpansionInstallation(const std::filesystem::path& folder, const std::string& language);

} // namespace orvsetup
