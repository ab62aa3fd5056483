/*
 * Mounts a .zip archive and reads its entries. mount finds the end record, loads the central
 * directory, checks each record against its local header and keeps the usable ones; a damaged
 * directory refuses the archive, while a bad entry is only logged, counted and left out. Reading
 * then relies on the offsets and sizes settled at mount: readEntry loads, inflates and CRC-checks
 * one entry, and openEntry wraps the result in a RAMFile. The byte source is shared with the
 * mounted archive, because entries are read from it long after mount returns.
 */
#include "GameEngine/FileSystem/ZipSource.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/Inflate.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <chrono>
#include <new>
#include <vector>
#include <zlib.h>

namespace Engine::Vfs {

namespace {

constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
// Sizes of the fixed parts only. Names, extra fields and comments follow them, with lengths that
// each record states itself.
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t CENTRAL_SIZE = 46;
constexpr std::size_t LOCAL_SIZE = 30;

} // namespace

// The date packs the day in bits 0-4, the month in 5-8 and the years since 1980 above; the time
// packs two-second units, minutes and hours. Date 0x5921 with time 0x6000 gives 1 September 2024,
// 12:00:00.
uint64_t fileTimeFromDos(uint16_t date, uint16_t time)
{
    const unsigned day = date & 31u;
    const unsigned month = (date >> 5) & 15u;
    const int year = 1980 + (date >> 9);
    if (day == 0 || month == 0 || month > 12)
        return 0;
    // A day past the month's end (31 February) counts on into the next month.
    const std::chrono::sys_days civil{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    const int64_t seconds = int64_t(civil.time_since_epoch().count()) * 86400 + int64_t(time >> 11) * 3600 +
                            int64_t((time >> 5) & 63u) * 60 + int64_t(time & 31u) * 2;
    return Os::fileTimeFromUnix(seconds, 0);
}

std::shared_ptr<ZipSource> ZipSource::mount(std::string name, std::shared_ptr<const ByteSource> bytes,
                                            std::string* error, uint64_t inflationBudget)
{
    // mountFile passes on the result of opening the file unchecked, so a null source is turned
    // into a refusal here.
    if (!bytes)
        return refuse(name, "cannot be opened", error);
    const uint64_t length = bytes->length();
    // Keeps tail.size() - END_SIZE in the search below from wrapping around.
    if (length < END_SIZE)
        return refuse(name, "no end record", error);

    // The end record: its signature, with its comment reaching no further than the file.
    const uint64_t tailLength = length < END_SIZE + 65535 ? length : END_SIZE + 65535;
    std::vector<uint8_t> tail(static_cast<std::size_t>(tailLength));
    if (!bytes->readAt(length - tailLength, tail.data(), tail.size()))
        return refuse(name, "cannot be read", error);
    std::size_t endAt = tail.size();
    // Searches backwards, so the match nearest the end of the file wins. The first i tested is
    // tail.size() - 22, the last place where a whole record fits; a 22-byte file tests only i = 0.
    for (std::size_t i = tail.size() - END_SIZE + 1; i-- > 0;) {
        if (loadLittle32(&tail[i]) == END_SIGNATURE && i + END_SIZE + loadLittle16(&tail[i + 20]) <= tail.size()) {
            endAt = i;
            break;
        }
    }
    if (endAt == tail.size())
        return refuse(name, "no end record", error);
    const uint8_t* end = &tail[endAt];
    const uint16_t disk = loadLittle16(end + 4);
    const uint16_t centralDisk = loadLittle16(end + 6);
    const uint16_t diskEntries = loadLittle16(end + 8);
    const uint16_t entryCount = loadLittle16(end + 10);
    const uint32_t centralSize = loadLittle32(end + 12);
    const uint32_t centralOffset = loadLittle32(end + 16);
    // These all-ones values mark fields whose real value stands in a ZIP64 record, so they must
    // not be used as counts or offsets below.
    if (entryCount == 0xFFFF || centralSize == 0xFFFFFFFF || centralOffset == 0xFFFFFFFF)
        return refuse(name, "ZIP64 archives are not supported", error);
    if (disk != 0 || centralDisk != 0 || diskEntries != entryCount)
        return refuse(name, "split archives are not supported", error);
    // Turns the position within the tail into one within the file: with 100,000 bytes the tail
    // starts at 34,443, so endAt 65,535 means offset 99,978. The sum below is 64-bit because two
    // 32-bit values could wrap.
    const uint64_t endOffset = length - tailLength + endAt;
    if (uint64_t(centralOffset) + centralSize > endOffset)
        return refuse(name, "central directory outside the file", error);
    if (uint64_t(entryCount) * CENTRAL_SIZE > centralSize)
        return refuse(name, "central directory too small for its entries", error);

    // The checks above hold this allocation to the size of the file, whatever the end record
    // claims.
    std::vector<uint8_t> central(centralSize);
    if (!bytes->readAt(centralOffset, central.data(), central.size()))
        return refuse(name, "cannot be read", error);

    // The name is moved away here, so later refusals take it from the source. bytes is copied,
    // since the local headers are still read through it.
    std::shared_ptr<ZipSource> source(new ZipSource(std::move(name), bytes));
    std::vector<DataRange> ranges;
    uint64_t inflation = 0; // bytes the deflated entries add to their stored sizes
    std::size_t at = 0;
    for (uint32_t i = 0; i < entryCount; ++i) {
        // The subtraction cannot wrap: at only moves past records already found to lie wholly
        // inside the directory.
        if (central.size() - at < CENTRAL_SIZE || loadLittle32(&central[at]) != CENTRAL_SIGNATURE)
            return refuse(source->getName(), "damaged central directory", error);
        const uint8_t* record = &central[at];
        const uint16_t flags = loadLittle16(record + 8);
        const uint16_t method = loadLittle16(record + 10);
        const uint16_t time = loadLittle16(record + 12);
        const uint16_t date = loadLittle16(record + 14);
        const uint32_t crc = loadLittle32(record + 16);
        const uint32_t storedSize = loadLittle32(record + 20);
        const uint32_t size = loadLittle32(record + 24);
        const std::size_t nameLength = loadLittle16(record + 28);
        const std::size_t extraLength = loadLittle16(record + 30);
        const std::size_t commentLength = loadLittle16(record + 32);
        const uint32_t localOffset = loadLittle32(record + 42);
        const std::size_t recordSize = CENTRAL_SIZE + nameLength + extraLength + commentLength;
        if (central.size() - at < recordSize)
            return refuse(source->getName(), "damaged central directory", error);
        std::string entryName(reinterpret_cast<const char*>(record + CENTRAL_SIZE), nameLength);
        // Moves on before any continue below, so a skipped entry still leads to the next record.
        at += recordSize;

        if (!entryName.empty() && entryName.back() == '/')
            continue; // a folder
        const bool zip64 = storedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || localOffset == 0xFFFFFFFF;
        const bool supported = (flags & 1u) == 0 && (method == 0 || method == 8) && !zip64;
        // Stays null for a usable entry. The first failing check names the problem, and the local
        // header is read only after the checks on the directory's own values have passed.
        const char* problem = nullptr;
        uint64_t dataOffset = 0;
        if (!supported)
            problem = "encrypted, ZIP64 or an unsupported method";
        else if (method == 0 ? storedSize != size : !fitsDeflateRatio(storedSize, size))
            problem = "its sizes do not fit its method";
        else if (size > MaxInflatedBytes)
            problem = "larger than 512 MiB";
        else if (!isContainedRelativePath(entryName))
            problem = "its name leaves the game folder";
        else if (uint64_t(localOffset) + LOCAL_SIZE > centralOffset)
            problem = "its data lies outside the file";
        else {
            // The data begins after the local header's own name and extra field, which may differ
            // from the central directory's: its range is taken from them.
            uint8_t local[LOCAL_SIZE];
            // With localOffset 1000, an 8-byte name and a 4-byte extra field the data starts at
            // 1000 + 30 + 8 + 4 = 1042. It must end at or before the central directory.
            if (!bytes->readAt(localOffset, local, LOCAL_SIZE) || loadLittle32(local) != LOCAL_SIGNATURE)
                problem = "no local header";
            else if ((dataOffset =
                          uint64_t(localOffset) + LOCAL_SIZE + loadLittle16(local + 26) + loadLittle16(local + 28)) +
                         storedSize >
                     centralOffset)
                problem = "its data lies outside the file";
        }
        if (problem != nullptr) {
            logFormat(LogCategory::IO, LogLevel::Warn, "archive %s: entry %s left out: %s",
                      printableText(source->getName()).c_str(), printableText(entryName).c_str(), problem);
            source->countSkipped();
            continue;
        }
        // Done after the name check and the log line, which both see the name as the archive
        // spells it.
        for (char& c : entryName)
            if (c == '/')
                c = '\\';
        ArchiveEntry entry;
        entry.name = std::move(entryName);
        entry.offset = dataOffset;
        entry.size = size;
        entry.storedSize = storedSize;
        entry.crc = crc;
        entry.method = method;
        entry.fileTime = fileTimeFromDos(date, time);
        // The range starts at the local header, so entries sharing only a header overlap too. It
        // is built before addEntry takes the entry away.
        ranges.push_back(DataRange{localOffset, dataOffset + storedSize, entry.name});
        // Entries that grow when deflated earn no credit, and the comparison keeps the unsigned
        // difference from wrapping. An entry of 5 MiB stored in 1 MiB adds 4 MiB.
        if (method == 8 && size > storedSize)
            inflation += size - storedSize;
        source->addEntry(std::move(entry));
    }
    // Entries that share their data would let a small archive claim any amount; honest entries may
    // still expand a small archive a thousandfold, which its budget bounds.
    if (const std::string overlap = overlappingEntries(ranges); !overlap.empty())
        return refuse(source->getName(), overlap, error);
    if (inflation > inflationBudget)
        return refuse(source->getName(),
                      "its entries inflate by " + std::to_string(inflation >> 20) + " MiB, more than the " +
                          std::to_string(inflationBudget >> 20) + " MiB an archive may add",
                      error);
    return source;
}

std::shared_ptr<ZipSource> ZipSource::mountFile(const std::string& diskPath, std::string* error)
{
    return mount(diskPath, DiskByteSource::open(diskPath), error);
}

// The CRC is checked after data has been filled, so a caller must go by the result and not by
// whether data is set.
bool ZipSource::readEntry(const ArchiveEntry& entry, std::unique_ptr<char[]>& data, std::string* reason) const
{
    // The data's place was settled at mount, from the local header checked there.
    std::unique_ptr<char[]> stored(new (std::nothrow) char[entry.storedSize > 0 ? entry.storedSize : 1]);
    // The non-throwing allocation turns a lack of memory into a reason. An empty entry still gets
    // one byte, so its buffer is never null.
    if (!stored || !m_bytes->readAt(entry.offset, stored.get(), entry.storedSize)) {
        if (reason != nullptr)
            *reason = stored ? "its data passes the end of the file" : "out of memory";
        return false;
    }
    if (entry.method == 0) {
        data = std::move(stored);
    } else if (!inflateBounded(stored.get(), entry.storedSize, entry.size, InflateFormat::RawDeflate, {}, data,
                               reason)) {
        return false;
    }
    // Computed over the unpacked bytes, so one check covers stored and deflated entries alike.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.get()), entry.size);
    if (crc != entry.crc) {
        if (reason != nullptr)
            *reason = "CRC mismatch";
        return false;
    }
    return true;
}

// Unpacks the whole entry into memory before a file exists, so damage shows at opening and not
// during a later read. Null on failure; otherwise the new file passes to the caller.
File* ZipSource::openEntry(const ArchiveEntry& entry, int access, std::string* reason) const
{
    std::unique_ptr<char[]> data;
    std::string why;
    // A local reason is used so that the log line has one even when the caller passed none.
    if (!readEntry(entry, data, &why)) {
        logFormat(LogCategory::IO, LogLevel::Error, "archive %s: entry %s cannot be read: %s",
                  printableText(getName()).c_str(), printableText(entry.name).c_str(), why.c_str());
        if (reason != nullptr)
            *reason = std::move(why);
        return nullptr;
    }
    RAMFile* file = new RAMFile;
    file->openFromBuffer(entry.name.c_str(), std::move(data), entry.size, access);
    return file;
}

} // namespace Engine::Vfs
