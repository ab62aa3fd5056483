// The DDS container parser: headers checked against the file, levels laid out in 64 bits.
#include "Platform/TexConv/DdsContainer.h"

#include <algorithm>

#include "Platform/TexConv/TexConv.h"

namespace TexConv {

namespace {

// The most array items a file may hold (the limit of the GPU interfaces the engine targets).
constexpr uint32_t MAX_ARRAY_ITEMS = 2048;

// Puts the value together byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters: 7C 00 00 00 is 124. The caller must have checked that four bytes are there.
uint32_t Read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The first character goes into the lowest byte, as Read32 does it, so a code read from a file
// compares directly with Code('D', 'X', '1', '0'). Being constexpr, it can also serve as a case
// label.
constexpr uint32_t Code(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Bytes per pixel or per block of the GPU formats a DDS file may name and the engine can size; the
// block flag is set for the 4 × 4 block formats.
uint32_t Dxgi_Unit_Size(uint32_t format, bool& blocks)
{
    // Cleared first, so the plain pixel formats below can return without touching the flag.
    blocks = false;
    switch (format) {
    case 72:
    case 80:
    case 81: // BC1 in sRGB, BC4
        blocks = true;
        return 8;
    case 75:
    case 78:
    case 83:
    case 84:
    case 99: // BC2, BC3 in sRGB, BC5, BC7 in sRGB
        blocks = true;
        return 16;
    case 29:
    case 91:
    case 93: return 4; // 8-bit RGBA and BGRA/BGRX in sRGB
    // Formats not listed above are sized by the converter's own functions. A result of 0 means the
    // size is unknown, and the parser then refuses the file.
    default: blocks = IsCompressed(format); return uint32_t(Unit_Size(format));
    }
}

// Always false, so a check can refuse and return in one statement. `reason` may be null when the
// caller does not want the text.
bool Refuse(std::string* reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

} // namespace

// Names the GPU format that matches an old-style pixel format, or FORMAT_UNKNOWN. The flags are
// tested in a fixed order, and the four-character code, RGB and luminance branches return for
// good: with the code flag set, for example, the masks are not looked at.
uint32_t Dxgi_From_Dds_Pixel_Format(const DdsPixelFormat& f)
{
    if ((f.flags & DDPF_FOURCC) != 0) {
        switch (f.fourCC) {
        case Code('D', 'X', 'T', '1'): return FORMAT_BC1_UNORM;
        // DXT2 and DXT4 are DXT3 and DXT5 with colour already multiplied by alpha. The block
        // layout is the same, so only the fourCC kept in the pixel format still tells them apart.
        case Code('D', 'X', 'T', '2'):
        case Code('D', 'X', 'T', '3'): return FORMAT_BC2_UNORM;
        case Code('D', 'X', 'T', '4'):
        case Code('D', 'X', 'T', '5'): return FORMAT_BC3_UNORM;
        case Code('B', 'C', '7', ' '): return FORMAT_BC7_UNORM;
        default: return FORMAT_UNKNOWN;
        }
    }
    // All four masks must match exactly; an unexpected alpha mask alone is enough to reject a
    // layout.
    const auto masks = [&](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return f.redMask == r && f.greenMask == g && f.blueMask == b && f.alphaMask == a;
    };
    if ((f.flags & DDPF_RGB) != 0) {
        if (f.rgbBitCount == 32) {
            // The masks apply to a little-endian number, so red at 0xFF0000 is the third byte in
            // memory and the bytes run B, G, R, A.
            if (masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
                return FORMAT_B8G8R8A8_UNORM;
            if (masks(0xFF0000, 0xFF00, 0xFF, 0))
                return FORMAT_B8G8R8X8_UNORM;
            if (masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000))
                return FORMAT_R8G8B8A8_UNORM;
        } else if (f.rgbBitCount == 16) {
            if (masks(0xF800, 0x7E0, 0x1F, 0))
                return FORMAT_B5G6R5_UNORM;
            // Layouts with and without an alpha bit share one format. Whether the top bit means
            // anything can be told only from the alpha mask.
            if (masks(0x7C00, 0x3E0, 0x1F, 0x8000) || masks(0x7C00, 0x3E0, 0x1F, 0))
                return FORMAT_B5G5R5A1_UNORM;
            if (masks(0xF00, 0xF0, 0xF, 0xF000))
                return FORMAT_B4G4R4A4_UNORM;
        }
        // 24-bit colour ends here as unknown, yet the parser still accepts such a file, because it
        // sizes uncompressed pixels from the bit count.
        return FORMAT_UNKNOWN;
    }
    if ((f.flags & DDPF_LUMINANCE) != 0) {
        // Luminance is carried in the red channel; in the 16-bit form below, alpha takes the green
        // channel.
        if (f.rgbBitCount == 8 && f.redMask == 0xFF)
            return FORMAT_R8_UNORM;
        if (f.rgbBitCount == 16 && f.redMask == 0xFF && f.alphaMask == 0xFF00)
            return FORMAT_R8G8_UNORM;
        return FORMAT_UNKNOWN;
    }
    if ((f.flags & DDPF_ALPHA) != 0 && f.rgbBitCount == 8)
        return FORMAT_A8_UNORM;
    if ((f.flags & DDPF_BUMPDUDV) != 0 && f.rgbBitCount == 16 && f.redMask == 0xFF && f.greenMask == 0xFF00) {
        return FORMAT_R8G8_SNORM;
    }
    return FORMAT_UNKNOWN;
}

// Checks the headers first and lays out the levels last, so each later step can rely on the
// earlier checks. When it returns false, `container` may be partly filled and should not be used.
bool Parse_Dds_Container(const uint8_t* bytes, size_t size, DdsContainer& container, std::string* reason,
                         bool keepCutLevels)
{
    // Starts from defaults, so nothing of an earlier parse stays in a reused container.
    container = DdsContainer{};
    // Covers the magic and the 124-byte header, 128 bytes in all. The fixed header reads below,
    // the last at offset 108, need no further size check.
    if (bytes == nullptr || size < 4 + DDS_HEADER_SIZE)
        return Refuse(reason, "shorter than the DDS headers");
    if (Read32(bytes) != DDS_MAGIC)
        return Refuse(reason, "no DDS magic");
    // The offsets below count from after the magic, so they are 4 less than positions in the file.
    const uint8_t* header = bytes + 4;
    if (Read32(header) != DDS_HEADER_SIZE)
        return Refuse(reason, "header size is not 124");
    if (Read32(header + 72) != 32)
        return Refuse(reason, "pixel format size is not 32");
    const uint32_t flags = Read32(header + 4);
    container.height = Read32(header + 8);
    container.width = Read32(header + 12);
    const uint32_t depth = Read32(header + 20);
    const uint32_t mipCount = Read32(header + 24);
    DdsPixelFormat& pf = container.pixelFormat;
    pf.flags = Read32(header + 76);
    pf.fourCC = Read32(header + 80);
    pf.rgbBitCount = Read32(header + 84);
    pf.redMask = Read32(header + 88);
    pf.greenMask = Read32(header + 92);
    pf.blueMask = Read32(header + 96);
    pf.alphaMask = Read32(header + 100);
    const uint32_t caps2 = Read32(header + 108);
    if (container.width == 0 || container.height == 0)
        return Refuse(reason, "width or height is 0");
    // The count is used only when its flag is set and it is not 0; otherwise the file has the one
    // base level.
    container.mipLevels = (flags & DDSD_MIPMAPCOUNT) != 0 && mipCount != 0 ? mipCount : 1;
    container.dataOffset = 4 + DDS_HEADER_SIZE;

    // This code is no format itself: it says that a second header follows, which names the format
    // by number and moves the pixel data back.
    if ((pf.flags & DDPF_FOURCC) != 0 && pf.fourCC == Code('D', 'X', '1', '0')) {
        // The first size check covered only the basic header, so this must come before any read of
        // the extension.
        if (size < 4 + DDS_HEADER_SIZE + DDS_EXTENSION_SIZE)
            return Refuse(reason, "shorter than the extension header");
        const uint8_t* extension = header + DDS_HEADER_SIZE;
        container.hasExtension = true;
        container.dxgiFormat = Read32(extension);
        const uint32_t dimension = Read32(extension + 4);
        const uint32_t misc = Read32(extension + 8);
        container.arraySize = Read32(extension + 12);
        container.dataOffset += DDS_EXTENSION_SIZE;
        if (container.arraySize == 0)
            return Refuse(reason, "array size is 0");
        if (dimension == DDS_DIMENSION_TEXTURE3D) {
            if (container.arraySize != 1)
                return Refuse(reason, "a volume cannot be an array");
            container.volume = true;
            // A depth of 0 is taken as one slice.
            container.depth = std::max<uint32_t>(depth, 1);
        } else if (dimension == DDS_DIMENSION_TEXTURE2D) {
            container.cubeMap = (misc & DDS_MISC_TEXTURECUBE) != 0;
        } else {
            return Refuse(reason, "only 2D and volume textures are read");
        }
        bool blocks = false;
        container.unitBytes = Dxgi_Unit_Size(container.dxgiFormat, blocks);
        container.blockCompressed = blocks;
        if (container.unitBytes == 0)
            return Refuse(reason, "the extension names a format without a known size");
    } else {
        // A volume needs both the capability bit and the depth flag; with only one of them the
        // file is read as a cube map or a plain 2D texture.
        if ((caps2 & DDSCAPS2_VOLUME) != 0 && (flags & DDSD_DEPTH) != 0) {
            container.volume = true;
            container.depth = std::max<uint32_t>(depth, 1);
        } else if ((caps2 & DDSCAPS2_CUBEMAP) != 0) {
            // Compared with the whole mask, since a test for non-zero would accept a file with a
            // single face.
            if ((caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)
                return Refuse(reason, "a cube map lacks faces");
            container.cubeMap = true;
        }
        container.dxgiFormat = Dxgi_From_Dds_Pixel_Format(pf);
        if ((pf.flags & DDPF_FOURCC) != 0) {
            bool blocks = false;
            container.unitBytes = Dxgi_Unit_Size(container.dxgiFormat, blocks);
            container.blockCompressed = blocks;
            // A compressed format without a known block size cannot be laid out, unlike
            // uncompressed pixels, whose bit count is enough.
            if (container.unitBytes == 0)
                return Refuse(reason, "unknown four-character code");
        } else {
            if (pf.rgbBitCount != 8 && pf.rgbBitCount != 16 && pf.rgbBitCount != 24 && pf.rgbBitCount != 32) {
                return Refuse(reason, "bits per pixel is not 8, 16, 24 or 32");
            }
            // Taken from the bit count even when the masks matched no format: 24 bits give 3 bytes
            // per pixel with dxgiFormat left unknown.
            container.unitBytes = pf.rgbBitCount / 8;
        }
    }
    if (container.arraySize > MAX_ARRAY_ITEMS)
        return Refuse(reason, "more than 2048 array items");
    uint32_t largest = std::max({container.width, container.height, container.depth});
    // Counts the halvings of the largest side down to 1: 256 × 64 takes eight, so nine levels are
    // allowed. The largest 32-bit side gives 32 levels, which keeps the shifts by `mip` below at
    // 31 or less.
    uint32_t fullChain = 1;
    while (largest > 1) {
        largest /= 2;
        ++fullChain;
    }
    if (container.mipLevels > fullChain)
        return Refuse(reason, "more mip levels than the size has");

    // Every level in 64 bits, checked against the file before the next one is laid out.
    uint64_t offset = container.dataOffset;
    // The levels of one item lie together, largest first, followed by those of the next item; the
    // two loops must keep this order for the offsets to be right.
    for (uint32_t item = 0; item < container.Items(); ++item) {
        for (uint32_t mip = 0; mip < container.mipLevels; ++mip) {
            DdsLevel level;
            // The shorter side reaches 1 before the longer one and stays there: 256 × 64 at level
            // 7 is 2 × 1, not 2 × 0.
            level.width = std::max<uint32_t>(1, container.width >> mip);
            level.height = std::max<uint32_t>(1, container.height >> mip);
            level.depth = container.volume ? std::max<uint32_t>(1, container.depth >> mip) : 1;
            // A partly filled block is stored whole, so the count is rounded up: 5 pixels take 2
            // blocks, and a level 1 pixel wide still takes one.
            const uint64_t columns = container.blockCompressed ? (uint64_t(level.width) + 3) / 4 : level.width;
            level.rows = container.blockCompressed ? (level.height + 3u) / 4u : level.height;
            level.rowPitch = columns * container.unitBytes; // below 2^35: no overflow
            uint64_t slice = 0;
            // The builtins return true when the product does not fit, so an overflowed size never
            // reaches the comparison with the file.
            if (__builtin_mul_overflow(level.rowPitch, uint64_t(level.rows), &slice) ||
                __builtin_mul_overflow(slice, uint64_t(level.depth), &level.size)) {
                return Refuse(reason, "a level's size overflows 64 bits");
            }
            level.offset = offset;
            // Testing the level's size first keeps the subtraction from wrapping, and no sum is
            // formed that could overflow. With 1000 bytes, an offset of 900 and a level of 200,
            // 900 is above 800 and the level is cut.
            if (level.size > size || offset > size - level.size) {
                // Success here means that `levels` holds only those that fit whole, possibly none.
                // Layout stops at the first cut level, so the caller must go by the number of
                // levels, not by mipLevels.
                if (keepCutLevels)
                    return true;
                return Refuse(reason, "the levels run past the end of the file");
            }
            offset += level.size;
            container.levels.push_back(level);
        }
    }
    return true;
}

} // namespace TexConv
