#pragma once
// TexturePackIndex (getTexturePackIndex): the texture replacement pack, the image files of the
// sources mounted as MountGroup::TexturePack. Each of them is an entry under its path (case and
// separator kind ignored), with the size its header gives (a DDS file, or a ".tga" file of image type
// 1, 2, 3, 9, 10 or 11); other files of the pack are no entries. When two packs hold the same path the
// one of higher priority gives the entry.
//
// The pack sets the size of the textures it names: a texture of that path loaded from any source
// (a mod or a loose file ranks above the pack) drops as many mip levels as halve its size to fit
// within the entry's, so the pack's own file drops none.
//
// The index follows its archive file system: a lookup after a mount or unmount reads the pack's
// headers again. Thread-safe (the texture loader asks from its own thread).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class ArchiveFileSystem;
class ArchiveSnapshot;

class TexturePackIndex {
public:
    struct Entry {
        uint32_t width = 0;
        uint32_t height = 0;
    };

    // Indexes the packs of `archives`; without one, those of TheArchiveFileSystem at each call.
    explicit TexturePackIndex(const ArchiveFileSystem* archives = nullptr) : m_archives(archives) {}
    TexturePackIndex(const TexturePackIndex&) = delete;
    TexturePackIndex& operator=(const TexturePackIndex&) = delete;

    // The number of image files in the mounted packs.
    std::size_t entryCount() const;
    // The entry of a path, or false.
    bool find(std::string_view path, Entry& entry) const;
    // The mip levels to drop from a texture file of width x height with `levels` levels: the halvings
    // that bring both sides within the pack's entry for `path`, at most levels - 1; 0 when the pack
    // has no entry for it.
    uint32_t levelsToDrop(std::string_view path, uint32_t width, uint32_t height, uint32_t levels) const;

    // The size a texture file's header gives, or false when it is neither a DDS file nor (by its
    // `path`) a TGA image with a known image type. `bytes` needs the first 20 bytes of the file.
    static bool imageSize(std::string_view path, std::string_view bytes, Entry& size);

private:
    using Table = std::unordered_map<std::string, Entry>; // keyed by fileNameKey
    std::shared_ptr<const Table> current() const;
    static std::shared_ptr<const Table> build(const ArchiveSnapshot& snapshot);

    const ArchiveFileSystem* m_archives;
    mutable std::mutex m_mutex;
    mutable std::weak_ptr<const ArchiveSnapshot> m_builtFrom;
    mutable std::shared_ptr<const Table> m_table;
};

// The process-wide index over TheArchiveFileSystem.
TexturePackIndex& getTexturePackIndex();

// The index's lookup in the texture loader's hook form (file, width, height, level count).
uint32_t texturePackLevelsToDrop(const char* file, uint32_t width, uint32_t height, uint32_t levels);
