#pragma once
// A mounted content source: a .big or .zip archive or a folder on the disk. Its directory is read
// once at mount and stays fixed; every name in it passed isContainedRelativePath. Opening an entry is
// thread-safe (sources are shared by the archive snapshots of every thread).

#include "GameEngine/FileSystem/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::Vfs {

struct ArchiveEntry {
    std::string name;        // the source's spelling, separators '\'
    std::string key;         // fileNameKey(name)
    uint64_t offset = 0;     // offset of the data in the archive
    uint32_t size = 0;       // bytes of the file
    uint32_t storedSize = 0; // .zip: bytes of the stored (maybe compressed) data
    uint32_t crc = 0;        // .zip: CRC-32 of the file
    uint16_t method = 0;     // .zip: 0 stored, 8 deflated
    uint64_t fileTime = 0;   // last-write time, FILETIME
};

// Bytes [begin, end) of an archive that hold one entry's data.
struct DataRange {
    uint64_t begin = 0;
    uint64_t end = 0;
    std::string name;
};

// Empty when no two ranges overlap (empty ranges never do), else "entries <a> and <b> share data"
// with the names made printable. Sorts `ranges`.
std::string overlappingEntries(std::vector<DataRange>& ranges);

class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;

    // The name the source was mounted under: the archive's or folder's path.
    const std::string& getName() const { return m_name; }
    // The directory; one entry per name ignoring case.
    const std::vector<ArchiveEntry>& entries() const { return m_entries; }
    // The entry of a name (any case and separator kind), or null.
    const ArchiveEntry* findEntry(std::string_view name) const;
    // Entries left out at mount (unsupported, damaged or with unsafe names).
    int skippedEntryCount() const { return m_skipped; }

    // Opens an entry for reading (a RAMFile, or a LocalFile for folder sources); null when its data
    // cannot be read or is damaged (logged, and given in `reason` when asked for).
    virtual File* openEntry(const ArchiveEntry& entry, int access, std::string* reason = nullptr) const = 0;
    // The entry's path on the disk for a folder source; empty inside an archive.
    virtual std::string diskPathOf(const ArchiveEntry&) const { return {}; }
    // The archive file to read ahead (prefetch); empty for folders.
    virtual std::string archiveDiskPath() const { return {}; }

protected:
    explicit ArchiveSource(std::string name) : m_name(std::move(name)) {}
    // Logs that the archive `archiveName` is refused and why, hands the reason to `error` (when
    // given) and answers null, for a mount to return.
    static std::nullptr_t refuse(const std::string& archiveName, const std::string& reason, std::string* error);
    // Adds an entry under its key; a later entry of the same key replaces the earlier one.
    void addEntry(ArchiveEntry entry);
    void countSkipped() { ++m_skipped; }

private:
    std::string m_name;
    std::vector<ArchiveEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index; // key -> entries index
    int m_skipped = 0;
};

} // namespace Engine::Vfs
