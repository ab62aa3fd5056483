#pragma once
// Engine::Vfs::ZipSource: a .zip archive (little-endian; the end record is searched in the last
// 22 + 65,535 bytes). Supported entries: stored (method 0) and deflated (method 8, raw inflate),
// the CRC-32 checked on every open. Left out at mount and counted (skippedEntryCount): encrypted
// entries, other methods, ZIP64 markers, names that would leave the game folder, data outside the
// file, deflated sizes beyond what deflate can expand to (1,032 : 1) and entries above 512 MiB
// (MaxInflatedBytes). Folder entries (names ending in '/') are ignored. The archive is refused when
// the end record or the central directory is missing, damaged, split over disks or in ZIP64 form,
// when two entries' data ranges (local header with its own name and extra field, and stored data)
// overlap, and when its deflated entries together would add more than its inflation budget
// (ArchiveInflationBudget, 256 MiB, unless the caller gives another) to their stored sizes. Entry
// times come from the DOS date and time (taken as UTC).

#include "GameEngine/FileSystem/ArchiveSource.h"
#include "GameEngine/FileSystem/ByteSource.h"

#include <memory>
#include <string>

namespace Engine::Vfs {

// Most bytes the deflated entries of one archive may add to their stored sizes together: far below
// what deflate could expand a mod to (1,032 times its size), far above what honest data packs to.
constexpr uint64_t ArchiveInflationBudget = uint64_t(256) << 20;

class ZipSource : public ArchiveSource {
public:
    static std::shared_ptr<ZipSource> mount(std::string name, std::shared_ptr<const ByteSource> bytes,
                                            std::string* error = nullptr,
                                            uint64_t inflationBudget = ArchiveInflationBudget);
    static std::shared_ptr<ZipSource> mountFile(const std::string& diskPath, std::string* error = nullptr);

    File* openEntry(const ArchiveEntry& entry, int access, std::string* reason = nullptr) const override;
    std::string archiveDiskPath() const override { return m_bytes->diskPath(); }

    // The entry's bytes (inflated in bounded steps and CRC-checked); false with the reason when they
    // are damaged.
    bool readEntry(const ArchiveEntry& entry, std::unique_ptr<char[]>& data, std::string* reason = nullptr) const;

private:
    ZipSource(std::string name, std::shared_ptr<const ByteSource> bytes)
        : ArchiveSource(std::move(name)), m_bytes(std::move(bytes))
    {}

    std::shared_ptr<const ByteSource> m_bytes;
};

// FILETIME of a DOS date and time (UTC); 0 for an invalid date.
uint64_t fileTimeFromDos(uint16_t date, uint16_t time);

} // namespace Engine::Vfs
