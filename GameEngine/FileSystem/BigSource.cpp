/*
 * Turns the directory of a .big archive into ArchiveEntry records and later loads single entries
 * into memory. mount checks the header, walks the directory with a ByteCursor and adds entries to
 * a source under construction; a failed check drops that source, so the caller gets the whole
 * archive or null. openEntry hands the byte source kept since mount to openStoredEntry, which
 * reads the entry's bytes at its recorded offset.
 */
#include "GameEngine/FileSystem/BigSource.h"

#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/Inflate.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include "GameEngine/Common/System/EngineLog.h"

#include <cstring>
#include <new>
#include <vector>

namespace Engine::Vfs {

std::shared_ptr<BigSource> BigSource::mount(std::string name, std::shared_ptr<const ByteSource> bytes,
                                            std::string* error)
{
    // mountFile passes on the null of DiskByteSource::open, so a file that cannot be opened is
    // reported here under its path.
    if (!bytes)
        return refuse(name, "cannot be opened", error);
    const uint64_t length = bytes->length();
    char magic[4];
    uint8_t countBytes[4];
    if (length < 16 || !bytes->readAt(0, magic, 4) || !bytes->readAt(8, countBytes, 4))
        return refuse(name, "shorter than its header", error);
    if (std::memcmp(magic, "BIGF", 4) != 0)
        return refuse(name, "not a BIGF archive", error);
    const uint32_t count = uint32_t(countBytes[0]) << 24 | uint32_t(countBytes[1]) << 16 |
                           uint32_t(countBytes[2]) << 8 | uint32_t(countBytes[3]);
    // The smallest entry takes 9 bytes: two 4-byte numbers and the NUL of an empty name. A
    // 100-byte file thus admits (100 - 16) / 9 = 9 entries. The length check above keeps the
    // subtraction from wrapping.
    if (count > (length - 16) / 9)
        return refuse(name, "entry count larger than the file allows", error);

    // The name is moved into the source here, so later refusals take it from getName().
    std::shared_ptr<BigSource> source(new BigSource(std::move(name), bytes));
    ByteCursor cursor(*bytes, 16);
    std::vector<DataRange> ranges;
    const uint64_t fileTime = bytes->fileTime();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!cursor.readBigEndian32(offset) || !cursor.readBigEndian32(size))
            return refuse(source->getName(), "directory ends early", error);
        std::string entryName;
        for (;;) {
            uint8_t c = 0;
            if (!cursor.readByte(c))
                return refuse(source->getName(), "directory ends early", error);
            if (c == 0)
                break;
            // Tested before the append, so a name of exactly 259 bytes passes when its NUL
            // follows.
            if (entryName.size() == MAX_NAME_LENGTH)
                return refuse(source->getName(), "entry name longer than 259 bytes", error);
            entryName += static_cast<char>(c);
        }
        // Added in 64 bits: in 32 bits, offset 0xFFFFFFFF with size 2 would wrap to 1 and pass.
        if (uint64_t(offset) + size > length)
            return refuse(source->getName(), "entry " + printableText(entryName) + " passes the end of the file",
                          error);
        if (!isContainedRelativePath(entryName))
            return refuse(source->getName(), "entry name leaves the game folder: " + printableText(entryName), error);
        ranges.push_back(DataRange{offset, uint64_t(offset) + size, entryName});
        ArchiveEntry entry;
        entry.name = entryName;
        entry.offset = offset;
        entry.size = size;
        entry.storedSize = size;
        entry.fileTime = fileTime;
        source->addEntry(std::move(entry));
    }
    // Two entries sharing bytes mark a damaged archive.
    if (const std::string overlap = overlappingEntries(ranges); !overlap.empty())
        return refuse(source->getName(), overlap, error);
    return source;
}

std::shared_ptr<BigSource> BigSource::mountFile(const std::string& diskPath, std::string* error)
{
    return mount(diskPath, DiskByteSource::open(diskPath), error);
}

File* openStoredEntry(const ByteSource& bytes, const ArchiveEntry& entry, int access, std::string* reason)
{
    if (entry.size > MaxInflatedBytes) {
        logFormat(LogCategory::IO, LogLevel::Error, "archive entry %s cannot be read: larger than 512 MiB",
                  printableText(entry.name).c_str());
        if (reason != nullptr)
            *reason = "larger than 512 MiB";
        return nullptr;
    }
    // nothrow turns a failed allocation, which may be as large as 512 MiB, into a null result with
    // a reason instead of an exception.
    std::unique_ptr<char[]> data(new (std::nothrow) char[entry.size > 0 ? entry.size : 1]);
    if (!data || !bytes.readAt(entry.offset, data.get(), entry.size)) {
        if (reason != nullptr)
            *reason = data ? "its data cannot be read" : "out of memory";
        return nullptr;
    }
    RAMFile* file = new RAMFile;
    file->openFromBuffer(entry.name.c_str(), std::move(data), entry.size, access);
    return file;
}

File* BigSource::openEntry(const ArchiveEntry& entry, int access, std::string* reason) const
{
    return openStoredEntry(*m_bytes, entry, access, reason);
}

} // namespace Engine::Vfs
