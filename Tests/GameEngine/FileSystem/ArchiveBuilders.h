/*
 * Builds whole archives in memory as strings, which tests can mount directly or patch first. The
 * small writers append integers byte by byte, so the result does not depend on the host's byte
 * order: big-endian for .big, little-endian for .zip. The .big directory precedes the data, so its
 * length is worked out first; the .zip directory is collected while entries are written and
 * appended after them. Names, flags and methods go in unchecked, which lets tests make entries a
 * reader must refuse.
 */
#pragma once
// Test writers of .big and .zip archives, byte for byte as the readers expect them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

namespace Tests {

inline void putBig32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}
inline void putLittle16(std::string& out, uint32_t value)
{
    // Only the low 16 bits are written; anything above them is dropped silently.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
inline void putLittle32(std::string& out, uint32_t value)
{
    // Low half first: 0x04034b50 becomes the bytes 50 4b 03 04, "PK" and two numbers.
    putLittle16(out, value & 0xFFFF);
    putLittle16(out, value >> 16);
}

// A well-formed .big archive of {name, content} pairs.
inline std::string makeBig(const std::vector<std::pair<std::string, std::string>>& files)
{
    // The header is 16 bytes; each entry adds two 32-bit numbers, its name and a terminator. A
    // lone "a.ini" gives 16 + 8 + 5 + 1 = 30, where its data starts.
    uint32_t directory = 16;
    for (const auto& [name, content] : files)
        directory += 8 + static_cast<uint32_t>(name.size()) + 1;
    std::string head = "BIGF";
    std::string data;
    std::string entries;
    uint32_t offset = directory;
    for (const auto& [name, content] : files) {
        putBig32(entries, offset);
        putBig32(entries, static_cast<uint32_t>(content.size()));
        entries += name;
        entries += '\0';
        data += content;
        // Offsets count from the archive's start. Empty content does not advance them, so the next
        // entry gets the same offset.
        offset += static_cast<uint32_t>(content.size());
    }
    // After the loop the offset equals the size of the whole archive.
    putBig32(head, offset);
    putBig32(head, static_cast<uint32_t>(files.size()));
    putBig32(head, directory);
    return head + entries + data;
}

// Tests fill this by position, so the order of the fields matters.
struct ZipFile {
    std::string name;
    std::string content;
    bool deflate = false;
    bool corruptCrc = false;
    uint16_t flags = 0;
    // Changes only the number in the headers, not the bytes: plain content can be labelled as
    // deflated.
    uint16_t method = 0xFFFF; // 0xFFFF: 0 or 8 from `deflate`
};

// A .zip archive; folder entries are names ending in '/' with empty content.
inline std::string makeZip(const std::vector<ZipFile>& files, const std::string& comment = {})
{
    std::string out;
    std::string central;
    for (const ZipFile& file : files) {
        std::string stored = file.content;
        if (file.deflate) {
            z_stream stream{};
            // Negative window bits give raw deflate without zlib's header and trailer, as zip
            // entries need.
            deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // Room for the worst case, so one Z_FINISH call can complete the stream; the surplus
            // is cut off below.
            stored.assign(deflateBound(&stream, file.content.size()), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.content.data()));
            stream.avail_in = static_cast<uInt>(file.content.size());
            stream.next_out = reinterpret_cast<Bytef*>(stored.data());
            stream.avail_out = static_cast<uInt>(stored.size());
            deflate(&stream, Z_FINISH);
            stored.resize(stream.total_out);
            deflateEnd(&stream);
        }
        // Taken over the unpacked content, also for deflated entries.
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(file.content.data()), static_cast<uInt>(file.content.size())));
        if (file.corruptCrc)
            crc ^= 1;
        const uint16_t method = file.method != 0xFFFF ? file.method : (file.deflate ? 8 : 0);
        // Must be read before the local header is appended, as the central record points to that
        // header's start.
        const uint32_t localOffset = static_cast<uint32_t>(out.size());
        // The 26 bytes that local and central headers share, so both state the same sizes and CRC.
        auto common = [&](std::string& record) {
            putLittle16(record, 20);
            putLittle16(record, file.flags);
            putLittle16(record, method);
            putLittle16(record, 0x6000);                    // 12:00:00
            putLittle16(record, (44 << 9) | (3 << 5) | 15); // 2024-03-15
            putLittle32(record, crc);
            putLittle32(record, static_cast<uint32_t>(stored.size()));
            putLittle32(record, static_cast<uint32_t>(file.content.size()));
            putLittle16(record, static_cast<uint32_t>(file.name.size()));
            putLittle16(record, 0);
        };
        putLittle32(out, 0x04034b50);
        common(out);
        out += file.name;
        out += stored;
        putLittle32(central, 0x02014b50);
        putLittle16(central, 20);
        common(central);
        putLittle16(central, 0); // comment
        putLittle16(central, 0); // disk
        putLittle16(central, 0); // internal attributes
        putLittle32(central, 0); // external attributes
        putLittle32(central, localOffset);
        central += file.name;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    putLittle32(out, 0x06054b50);
    putLittle16(out, 0);
    putLittle16(out, 0);
    putLittle16(out, static_cast<uint32_t>(files.size()));
    putLittle16(out, static_cast<uint32_t>(files.size()));
    putLittle32(out, static_cast<uint32_t>(central.size()));
    putLittle32(out, centralOffset);
    // With no comment the end record is 22 bytes, which puts the central offset 6 bytes before the
    // end.
    putLittle16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

} // namespace Tests
