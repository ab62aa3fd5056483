#pragma once
// The file index ("-dateiIndexAusgeben"): one line per game file, its path, a tab, and the source
// that serves it (the archive's path, or "loose" for a loose file), in FilenameList order. Loose
// files are those below the local file system's root; an archive file hidden by a loose file of
// the same name is listed once, as loose.

#include <string>
#include <string_view>

// The index text of TheLocalFileSystem and TheArchiveFileSystem (either may be null).
std::string buildFileIndex();

// Writes the index to `diskPath` (through a temporary file); false when it cannot be written.
bool writeFileIndex(std::string_view diskPath);

// The default file when the switch has no argument: "FileIndex.txt" in the user data folder.
inline constexpr const char* DEFAULT_FILE_INDEX_NAME = "FileIndex.txt";
