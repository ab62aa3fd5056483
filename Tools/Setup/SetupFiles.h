#pragma once
// Whole-file operations and the folder file list of the setup program. Paths are used on the disk
// exactly as given. Reads never fail (what cannot be read is empty); writes throw.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvsetup {

// File name (UTF-8, ASCII letters lower-cased) -> size in bytes, in byte order of the names.
using FolderFileTable = std::map<std::string, std::uint64_t>;

// The regular files directly in `folder` (links followed). A missing or unreadable folder gives an
// empty table, a size that cannot be read gives 0; of two names that differ only in letter case the
// one listed later gives the size. A name that is not UTF-8 throws toUtf8's error.
FolderFileTable listFolderFiles(const std::filesystem::path& folder);

// The regular files directly in `folder` (links followed), in listing order. An error while listing
// ends the list silently; a status query that fails with anything but "not found" throws
// std::filesystem::filesystem_error "directory_entry::status" naming the entry.
std::vector<std::filesystem::path> regularFilesIn(const std::filesystem::path& folder);
// Whether the entry is a regular file (links followed); throws as regularFilesIn.
bool isRegularEntry(const std::filesystem::directory_entry& entry);
// Throws "directory_entry::status" naming `entry` for `error` unless it is none or "not found".
void throwUnlessStatusNotFound(const std::error_code& error, const std::filesystem::path& entry);

// All bytes of the file; empty when it cannot be opened.
std::string readWholeFile(const std::filesystem::path& path);

// Writes `bytes` as the whole file, creating missing parent folders. The bytes go to a temporary in
// the same folder that replaces the file only once complete, so a failed write leaves the old file
// as it was. Throws std::filesystem::filesystem_error "create_directories" naming the parent folder,
// or std::runtime_error "cannot write <path>".
void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// writeWholeFile unless the path is a regular file holding exactly `bytes`; true when it wrote.
bool writeFileIfDifferent(const std::filesystem::path& path, std::string_view bytes);

// The path of the fixed name `relative` ("Data\INI\INITQ.big", '\' or '/' between its parts) below
// `folder`, used as given: each part that exists below it ignoring ASCII letter case is spelled as on
// the disk, the rest as written, so the setup writes to the entries the games already have.
std::filesystem::path fixedPathBelow(const std::filesystem::path& folder, std::string_view relative);

// Creates `folder` and its missing parents; throws filesystem_error "create_directories" naming it.
void createFolders(const std::filesystem::path& folder);

// A name for a temporary file beside `path`, unique to this process and thread.
std::filesystem::path temporaryBeside(const std::filesystem::path& path);

} // namespace orvsetup
