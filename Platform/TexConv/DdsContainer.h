#pragma once
// The DDS container: the "DDS " magic, the 124-byte header, the optional 20-byte extension header
// (pixel format "DX10") and the surfaces after them, for every array item (six faces for a cube
// map) its mip levels, each level its depth slices. Parse_Dds_Container checks the headers against
// the file and lays out every level, with all sizes in 64 bits: a size that overflows, or a chain of
// levels larger than the file, is refused before anyone allocates for it. The one parser of the
// format in the engine; readers of DDS files build on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TexConv {

inline constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
inline constexpr size_t DDS_HEADER_SIZE = 124;
inline constexpr size_t DDS_EXTENSION_SIZE = 20;

// Header flags, pixel-format flags and capability bits the parser reads or the writers set.
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
inline constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
inline constexpr uint32_t DDSD_DEPTH = 0x800000;
inline constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
inline constexpr uint32_t DDPF_ALPHA = 0x2;
inline constexpr uint32_t DDPF_FOURCC = 0x4;
inline constexpr uint32_t DDPF_RGB = 0x40;
inline constexpr uint32_t DDPF_LUMINANCE = 0x20000;
inline constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
inline constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
inline constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
inline constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
inline constexpr uint32_t DDS_DIMENSION_TEXTURE2D = 3;
inline constexpr uint32_t DDS_DIMENSION_TEXTURE3D = 4;
inline constexpr uint32_t DDS_MISC_TEXTURECUBE = 0x4;

// The pixel format record of the header.
struct DdsPixelFormat {
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// One mip level of one array item: where its bytes start in the file and how many there are.
struct DdsLevel {
    uint64_t offset = 0;
    uint64_t size = 0; // rowPitch × rows × depth
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint64_t rowPitch = 0; // bytes of one row (of 4 × 4 blocks for a block format)
    uint32_t rows = 0;     // rows (of blocks) of one depth slice
};

struct DdsContainer {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1; // above 1 only for a volume
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1; // items; a cube map has six faces per item
    bool cubeMap = false;
    bool volume = false;
    bool hasExtension = false; // the "DX10" header was present
    uint32_t dxgiFormat = 0;   // the GPU format: the extension's, or the one the pixel format stands for (0: none)
    DdsPixelFormat pixelFormat;
    bool blockCompressed = false;
    uint32_t unitBytes = 0; // bytes per pixel, or per 4 × 4 block
    uint64_t dataOffset = 0;
    // Levels item by item (face by face), each item's levels from the largest.
    std::vector<DdsLevel> levels;

    const DdsLevel& Level(uint32_t item, uint32_t mip) const { return levels[size_t(item) * mipLevels + mip]; }
    uint32_t Items() const { return arraySize * (cubeMap ? 6u : 1u); }
};

// Reads the container of a whole file; false with a reason (English, for logs and test messages)
// when the headers are damaged, name a format the engine cannot size, or the levels pass the file.
// Bytes after the last level are allowed. With `keepCutLevels` a level that passes the end of the
// file ends the layout instead: `levels` then holds the whole levels before it (none when the first
// is cut), while `mipLevels` still says what the header declares.
bool Parse_Dds_Container(const uint8_t* bytes, size_t size, DdsContainer& container, std::string* reason,
                         bool keepCutLevels = false);

// The GPU format a legacy pixel format stands for (four-character codes DXT1 to DXT5 and "BC7 ",
// and the common RGB, luminance, alpha and bump masks); 0 for none.
uint32_t Dxgi_From_Dds_Pixel_Format(const DdsPixelFormat& format);

} // namespace TexConv
