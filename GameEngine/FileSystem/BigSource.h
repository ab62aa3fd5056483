#pragma once
// Engine::Vfs::BigSource: a .big archive. Layout (numbers unsigned 32-bit big-endian): "BIGF",
// archive size (not read), entry count, header + directory length (not read), then from byte 16 per
// entry the data offset from the file start, the data size and the name up to a NUL (a path with
// '\'). The archive is refused (and logged with its name) when the magic is not exactly "BIGF", a
// name is longer than 259 bytes or would leave the game folder (rooted, drive, ".."), the entry
// count exceeds (file length - 16) / 9, an entry's data passes the file's end, or the directory runs
// out. A later entry of a name replaces an earlier one. Entry times are the archive file's time.

#include "GameEngine/FileSystem/ArchiveSource.h"
#include "GameEngine/FileSystem/ByteSource.h"

#include <memory>
#include <string>

namespace Engine::Vfs {

class BigSource : public ArchiveSource {
public:
    static constexpr std::size_t MAX_NAME_LENGTH = 259;

    // Reads the directory; null (with the reason in `error`) when the archive is refused.
    static std::shared_ptr<BigSource> mount(std::string name, std::shared_ptr<const ByteSource> bytes,
                                            std::string* error = nullptr);
    // The same for a file on the disk.
    static std::shared_ptr<BigSource> mountFile(const std::string& diskPath, std::string* error = nullptr);

    File* openEntry(const ArchiveEntry& entry, int access, std::string* reason = nullptr) const override;
    std::string archiveDiskPath() const override { return m_bytes->diskPath(); }

private:
    BigSource(std::string name, std::shared_ptr<const ByteSource> bytes)
        : ArchiveSource(std::move(name)), m_bytes(std::move(bytes))
    {}

    std::shared_ptr<const ByteSource> m_bytes;
};

// Reads `entry.size` bytes at `entry.offset` of `bytes` into a RAM file named after the entry;
// null when they cannot be read.
File* openStoredEntry(const ByteSource& bytes, const ArchiveEntry& entry, int access, std::string* reason = nullptr);

} // namespace Engine::Vfs
