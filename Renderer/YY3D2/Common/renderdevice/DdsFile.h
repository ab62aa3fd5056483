#pragma once
// DDSFileClass: a block-compressed DDS file (DXT1 to DXT5, BC7) read for textures. Open reads the
// file and its header (through the engine's one DDS container parser), works out the levels to load
// (the top `skip` levels and the last two levels the file lists are left out: loading stops at 4
// pixels), Load_Data keeps the bytes of those levels, and Copy_Level writes one level into locked
// memory: as it is when the destination has the file's format and size (row by row at the
// destination's pitch), otherwise decoded, resampled when the sizes differ, and encoded into the
// destination format (block formats through the texture conversion library).
//
// No device calls except Copy_Level_To_Surface; a reader is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CoreSurface;

class DDSFileClass {
public:
    static constexpr uint32_t KIND_PLAIN = 0;
    static constexpr uint32_t KIND_CUBE = 1;
    static constexpr uint32_t KIND_VOLUME = 2;
    static constexpr uint32_t MAX_SIDE = 16384;

    DDSFileClass() = default;
    DDSFileClass(const DDSFileClass&) = delete;
    DDSFileClass& operator=(const DDSFileClass&) = delete;
    ~DDSFileClass() { Close(); }

    // Opens "name" with its three-letter extension replaced by "dds" (a name without one is refused)
    // through the file factory. False (and an invalid reader) when the file is missing or refused.
    bool Open(const char* name, uint32_t skip);
    // The same over bytes already in memory (kept by the reader).
    bool Open_Bytes(const uint8_t* bytes, size_t size, uint32_t skip);
    bool Is_Valid() const { return format != 0; }

    // The size of the first loaded level shifted right by level, at least 4.
    uint32_t Get_Width(uint32_t level = 0) const;
    uint32_t Get_Height(uint32_t level = 0) const;
    uint32_t Get_Depth(uint32_t level = 0) const;
    uint32_t Get_Full_Width() const { return fullWidth; }
    uint32_t Get_Full_Height() const { return fullHeight; }
    uint32_t Get_Level_Count() const { return levelsToLoad; }
    uint32_t Get_Skip() const { return skip; }
    // The engine format (DXT1 .. BC7); 0 for an invalid reader.
    uint32_t Get_Format() const { return format; }
    uint32_t Get_Kind() const { return kind; }
    uint64_t Get_File_Time() const { return fileTime; }
    // Byte size and offset (from the start of the loaded data) of a loaded level; 0 past the count.
    uint64_t Get_Level_Size(uint32_t level) const { return level < levelSize.size() ? levelSize[level] : 0; }
    uint64_t Get_Level_Offset(uint32_t level) const { return level < levelOffset.size() ? levelOffset[level] : 0; }
    // Where the loaded data starts in the file.
    uint64_t Get_Data_Offset() const { return dataOffset; }

    // Keeps the bytes of the loaded levels; false for an invalid reader.
    bool Load_Data();
    bool Has_Data() const { return !data.empty(); }
    const uint8_t* Get_Data() const { return data.empty() ? nullptr : data.data(); }

    // Writes level `level` into width × height texels of the engine format at bits (pitch bytes a
    // row, a row of 4 × 4 blocks for a block format); shift (hue, saturation, value; null or zero:
    // none). False when nothing was written: no data, a level past the count, or a destination format
    // that cannot be written.
    bool Copy_Level(uint32_t level, uint32_t destinationFormat, uint32_t width, uint32_t height, uint8_t* bits,
                    uint32_t pitch, const float* shift) const;
    // Locks the surface, copies the level in the surface's format and size, unlocks it; device errors
    // are reported.
    bool Copy_Level_To_Surface(uint32_t level, CoreSurface* surface, const float* shift) const;
    void Close();

    // Whether a BC7 file was refused because the device lacks BC7 (once set, stays set).
    static bool Was_BC7_Refused();

private:
    bool Open_Parsed(uint32_t requestedSkip);
    // The level decoded into width × height A8R8G8B8 words (resampled from the level's own size).
    bool Decode_Level(uint32_t level, uint32_t width, uint32_t height, const float* shift,
                      std::vector<uint32_t>& texels) const;

    std::vector<uint8_t> file;
    std::vector<uint8_t> data;
    std::vector<uint64_t> levelSize;
    std::vector<uint64_t> levelOffset;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t fullWidth = 0;
    uint32_t fullHeight = 0;
    uint32_t fullDepth = 1;
    uint32_t levelsToLoad = 0;
    uint32_t skip = 0;
    uint32_t format = 0;
    uint32_t kind = KIND_PLAIN;
    uint64_t fileTime = 0;
    uint64_t dataOffset = 0;
};

class TargaImage;
// A TGA file's colour map as 4-byte entries alpha, red, green, blue (the files store blue first);
// empty without one.
std::vector<uint8_t> Targa_Palette_As_Argb(const TargaImage& targa);

// A system-memory surface made from an image file: block-compressed DDS files (when the format asks
// for one, or is 0 and compression is allowed and offered) become a managed texture whose level 0
// is answered; TGA files are converted into the format (0: the file's own). A file that cannot be
// read gives a copy of the missing texture's first level. The caller owns the reference.
CoreSurface* Load_Surface_From_File(const char* name, uint32_t engineFormat, bool allowCompression);
