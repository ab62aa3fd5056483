/*
 * Builds a table of image sizes from the headers in the texture pack sources and works out from it
 * how many mip levels a texture should lose. Lookups go through current, which compares the
 * archive system's present snapshot with the one the table was built from and rebuilds when they
 * differ. A finished table is const and shared, so a reader can go on using its own while another
 * thread replaces the cached one. The mutex covers the cached pointers and the rebuild, not the
 * search.
 */
#include "GameEngine/FileSystem/TexturePackIndex.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileName.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr std::size_t PACK_HEADER_BYTES = 20; // a DDS file's magic, size, flags, height and width

// Low byte first: 0x00 0x04 gives 1024. The cast through uint8_t keeps a byte of 0x80 or more from
// being sign-extended where char is signed.
uint32_t packU16(std::string_view bytes, std::size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

uint32_t packU32(std::string_view bytes, std::size_t at)
{
    return packU16(bytes, at) | packU16(bytes, at + 2) << 16;
}

bool namesTgaFile(std::string_view path)
{
    if (path.size() < 4)
        return false;
    const std::string_view tail = path.substr(path.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 't' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'g' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'a';
}

} // namespace

// DDS is recognised by its first four bytes whatever the path says. TGA has no such mark at its
// start, so the extension decides and the two type bytes are checked as well. size may already be
// written when a zero side makes the result false.
bool TexturePackIndex::imageSize(std::string_view path, std::string_view bytes, Entry& size)
{
    if (bytes.size() >= PACK_HEADER_BYTES && bytes.substr(0, 4) == "DDS ") {
        size.height = packU32(bytes, 12);
        size.width = packU32(bytes, 16);
    } else if (bytes.size() >= 18 && namesTgaFile(path)) {
        const auto colorMapType = static_cast<uint8_t>(bytes[1]);
        const auto imageType = static_cast<uint8_t>(bytes[2]);
        const bool knownType =
            imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
        if (colorMapType > 1 || !knownType)
            return false;
        size.width = packU16(bytes, 12);
        size.height = packU16(bytes, 14);
    } else {
        return false;
    }
    return size.width > 0 && size.height > 0;
}

std::shared_ptr<const TexturePackIndex::Table> TexturePackIndex::build(const ArchiveSnapshot& snapshot)
{
    auto table = std::make_shared<Table>();
    // Sources come in priority order: the first pack holding a path gives its entry.
    for (const MountedSource& mounted : snapshot.sources()) {
        if (mounted.group != MountGroup::TexturePack)
            continue;
        for (const Engine::Vfs::ArchiveEntry& file : mounted.source->entries()) {
            // 18 bytes is the length of a TGA header, the shorter of the two. A path already in
            // the table is not opened again; an image whose header was rejected is not in it, so a
            // lower pack can still supply that path.
            if (file.size < 18 || table->count(file.key) != 0)
                continue;
            File* opened = mounted.source->openEntry(file, File::READ | File::BINARY);
            if (opened == nullptr)
                continue;
            std::array<char, PACK_HEADER_BYTES> header{};
            const int read = opened->read(header.data(), static_cast<int>(header.size()));
            opened->deleteOnClose();
            opened->close();
            Entry size;
            // The view covers just the bytes read, so a short file fails the length checks and its
            // zero padding is not taken for header data.
            if (read > 0 && imageSize(file.name, std::string_view(header.data(), static_cast<std::size_t>(read)), size))
                table->emplace(file.key, size);
        }
    }
    return table;
}

std::shared_ptr<const TexturePackIndex::Table> TexturePackIndex::current() const
{
    const ArchiveFileSystem* archives = m_archives != nullptr ? m_archives : TheArchiveFileSystem;
    // Held during the rebuild too, so threads arriving together wait for one table and do not each
    // build their own.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (archives == nullptr) {
        m_builtFrom.reset();
        m_table.reset();
        return nullptr;
    }
    const std::shared_ptr<const ArchiveSnapshot> snapshot = archives->snapshot();
    // The weak pointer keeps the old snapshot's control block, so a new snapshot never matches it.
    const bool same = !m_builtFrom.owner_before(snapshot) && !snapshot.owner_before(m_builtFrom);
    if (!same || m_table == nullptr) {
        m_table = build(*snapshot);
        m_builtFrom = snapshot;
    }
    return m_table;
}

std::size_t TexturePackIndex::entryCount() const
{
    const std::shared_ptr<const Table> table = current();
    return table != nullptr ? table->size() : 0;
}

bool TexturePackIndex::find(std::string_view path, Entry& entry) const
{
    const std::shared_ptr<const Table> table = current();
    if (table == nullptr || table->empty())
        return false;
    const auto found = table->find(fileNameKey(path));
    if (found == table->end())
        return false;
    entry = found->second;
    return true;
}

// A 2048x1024 texture with 12 levels and an entry of 512x512 drops 2: 2048 and 1024 are too wide,
// 512x256 fits.
uint32_t TexturePackIndex::levelsToDrop(std::string_view path, uint32_t width, uint32_t height, uint32_t levels) const
{
    Entry entry;
    if (levels < 2 || !find(path, entry))
        return 0;
    uint32_t drop = 0;
    // Stopping at levels - 1 leaves at least one level, and 31 keeps the shift below the width of
    // uint32_t. A side does not shrink below 1, as in a mip chain.
    while (drop < std::min(levels - 1, 31u) &&
           (std::max(width >> drop, 1u) > entry.width || std::max(height >> drop, 1u) > entry.height))
        ++drop;
    return drop;
}

TexturePackIndex& getTexturePackIndex()
{
    static TexturePackIndex index;
    return index;
}

uint32_t texturePackLevelsToDrop(const char* file, uint32_t width, uint32_t height, uint32_t levels)
{
    // A string_view must not be made from a null pointer, so null is answered here.
    return file != nullptr ? getTexturePackIndex().levelsToDrop(file, width, height, levels) : 0;
}
