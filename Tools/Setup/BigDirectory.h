#pragma once
// Reads single files out of a .big archive without mounting it: the directory into a table of
// lower-cased names, then one entry at a time by seeking to it. Holds no open file between calls.
//
// Layout (numbers big-endian, 32 bits): "BIGF" or "BIG4"; archive size (not read); entry count;
// header length (16-byte header plus directory); then per entry offset, size and a NUL-ended name
// such as "Data\INI\Object\FactionUnit.ini".

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace orvsetup {

struct BigDirectoryEntry {
    std::uint32_t offset = 0; // from the start of the archive file
    std::uint32_t size = 0;
};

struct BigDirectory {
    std::filesystem::path archivePath;                // of the archive last read
    std::map<std::string, BigDirectoryEntry> entries; // name with its ASCII letters lower-cased
};

// Reads the directory of the archive at `archivePath` into `directory`; true when all of it was read.
// False (never an exception) for a missing or unreadable file, a wrong magic, a header length below
// 16 or beyond the file, or an entry that runs past the directory or has no NUL; entries read before
// the failure may remain, so a false archive is not to be looked into. Of two entries whose names
// differ only in letter case the later gives the numbers. Offsets and sizes are checked only when an
// entry is read.
bool readBigDirectory(BigDirectory& directory, const std::filesystem::path& archivePath);

// Whether the directory has an entry of this name, ignoring ASCII letter case.
bool hasBigEntry(const BigDirectory& directory, const std::string& name);

// The largest entry readBigEntry reads: the setup reads only small definition and layout files.
inline constexpr std::uint32_t maxBigEntryBytes = 16u << 20;

// The bytes of the named entry, read from the archive afresh. Throws std::runtime_error
// "<name> missing in <archive>" or "cannot read <name> from <archive>" (also for an entry that runs
// past the end of the file or is larger than maxBigEntryBytes, found before anything is allocated);
// <name> as the caller spelled it.
std::string readBigEntry(const BigDirectory& directory, const std::string& name);

} // namespace orvsetup
