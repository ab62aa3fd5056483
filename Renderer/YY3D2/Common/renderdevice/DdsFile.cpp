/*
 * Reads block-compressed DDS data into texture levels and turns image files into surfaces. Open
 * and Open_Bytes both fill the file buffer and hand over to Open_Parsed, which checks the
 * container and builds the tables of level sizes and offsets. Load_Data must then copy the kept
 * levels into a second buffer, because Copy_Level reads only from that one. Copy_Level moves
 * blocks unchanged where it can and otherwise goes through Decode_Level and an encoder. A non-zero
 * format is what marks a reader as valid, so a refused file ends in Close, which zeroes it.
 * Load_Surface_From_File drives the whole sequence and falls back to TGA when the DDS cannot be
 * used.
 */
#include "Renderer/YY3D2/Common/renderdevice/DdsFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "BaseLib/File.h"
#include "BaseLib/TargaImage.h"
#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

// Shared by all readers, which may run on different threads, hence atomic. Open_Parsed sets it and
// nothing here clears it.
std::atomic<bool> bc7Refused{false};

// Must stay constexpr: its results are used as case labels below.
constexpr uint32_t Dds_Code(char a, char b, char c, char d)
{
    return Four_Character_Code(a, b, c, d);
}

// The engine format of a parsed container; 0 for the formats textures are not read from.
uint32_t Dds_Engine_Format(const TexConv::DdsContainer& container)
{
    // The four-character code counts only without the extension header; with one, the DXGI format
    // decides instead.
    if (!container.hasExtension && (container.pixelFormat.flags & TexConv::DDPF_FOURCC) != 0) {
        switch (container.pixelFormat.fourCC) {
        case Dds_Code('D', 'X', 'T', '1'): return YY3D_FORMAT_DXT1;
        case Dds_Code('D', 'X', 'T', '2'): return YY3D_FORMAT_DXT2;
        case Dds_Code('D', 'X', 'T', '3'): return YY3D_FORMAT_DXT3;
        case Dds_Code('D', 'X', 'T', '4'): return YY3D_FORMAT_DXT4;
        case Dds_Code('D', 'X', 'T', '5'): return YY3D_FORMAT_DXT5;
        case Dds_Code('B', 'C', '7', ' '): return YY3D_FORMAT_BC7;
        default: return 0;
        }
    }
    // What is left without an extension has no four-character code, such as plain uncompressed
    // pixels, and is refused.
    if (!container.hasExtension)
        return 0;
    // DXGI has no separate premultiplied formats, so this switch never answers DXT2 or DXT4.
    // Variants that are not listed, sRGB ones included, give 0.
    switch (container.dxgiFormat) {
    case TexConv::FORMAT_BC1_UNORM: return YY3D_FORMAT_DXT1;
    case TexConv::FORMAT_BC2_UNORM: return YY3D_FORMAT_DXT3;
    case TexConv::FORMAT_BC3_UNORM: return YY3D_FORMAT_DXT5;
    case TexConv::FORMAT_BC7_UNORM: return YY3D_FORMAT_BC7;
    default: return 0;
    }
}

// The library's format for an engine block format (premultiplied DXT2 and DXT4 share the layouts of
// DXT3 and DXT5).
uint32_t Block_Dxgi(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_DXT1: return TexConv::FORMAT_BC1_UNORM;
    case YY3D_FORMAT_DXT2:
    case YY3D_FORMAT_DXT3: return TexConv::FORMAT_BC2_UNORM;
    case YY3D_FORMAT_DXT4:
    case YY3D_FORMAT_DXT5: return TexConv::FORMAT_BC3_UNORM;
    case YY3D_FORMAT_BC7: return TexConv::FORMAT_BC7_UNORM;
    default: return 0;
    }
}

// The range test holds only while the block formats are numbered together, with DXT1 lowest, BC7
// highest and no other format between them.
bool Is_Block_Engine_Format(uint32_t format)
{
    return format >= YY3D_FORMAT_DXT1 && format <= YY3D_FORMAT_BC7;
}
// Bytes of one 4 × 4 block. Whatever is not DXT1 counts as 16, so the format has to be known as a
// block format before the answer means anything.
uint32_t Block_Bytes(uint32_t format)
{
    return format == YY3D_FORMAT_DXT1 ? 8 : 16;
}
// Blocks needed to cover a side, rounded up: 4 gives 1, 5 gives 2, and 0 is treated as 1.
uint32_t Blocks(uint32_t side)
{
    return (std::max(side, 1u) + 3) / 4;
}

// 5-6-5 to 8-8-8 with the top bits repeated in the low ones (31 becomes 255).
uint32_t Expand565(uint32_t c)
{
    // Green has six bits and so repeats its top two: 32 becomes 128 + 2 = 130. Alpha is set to
    // opaque.
    const uint32_t r = c >> 11;
    const uint32_t g = (c >> 5) & 0x3F;
    const uint32_t b = c & 0x1F;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}
// Drops alpha and cuts off the low bits. This undoes Expand565 exactly, because the repeated bits
// are the ones cut: green 130 is masked to 128 and lands as 32 again. An end point that the shift
// leaves alone therefore comes back unchanged.
uint32_t Pack565(uint32_t argb)
{
    return ((argb >> 16) & 0xF8) << 8 | ((argb >> 8) & 0xFC) << 3 | (argb & 0xFF) >> 3;
}
// The colour half of a DXT block with both end points shifted (index bits kept).
void Shift_Colour_Block(uint8_t* block, const float* shift)
{
    // The two end points are the first four bytes, each a 5-6-5 value stored low byte first. The
    // pointer must be at the colour half, not at the start of a 16-byte block.
    for (int i = 0; i < 2; ++i) {
        const uint32_t c = uint32_t(block[2 * i] | block[2 * i + 1] << 8);
        const uint32_t shifted = Pack565(Shift_Colour(Expand565(c), shift));
        block[2 * i] = uint8_t(shifted);
        block[2 * i + 1] = uint8_t(shifted >> 8);
    }
}

// Sixteen A8R8G8B8 texels of a block, decoded by the texture library so the CPU path gives what the GPU samples.
// A shift moves a DXT block's colour end points before its palette is made (as the same-format copy
// hands them to the GPU) and each texel of a BC7 block.
void Decode_Block(uint32_t format, const uint8_t* block, const float* shift, uint32_t out[16])
{
    const bool shifted = Has_Colour_Shift(shift);
    // The shift edits the block in place, so it works on a copy and the loaded data stays as it
    // was read. Sixteen bytes hold the largest block.
    uint8_t own[16];
    std::memcpy(own, block, Block_Bytes(format));
    // The colour half is the last 8 bytes: offset 0 in an 8-byte DXT1 block, offset 8 in the
    // 16-byte formats, after their alpha half.
    if (shifted && format != YY3D_FORMAT_BC7)
        Shift_Colour_Block(own + Block_Bytes(format) - 8, shift);
    uint8_t rgba[64];
    TexConv::Decode_Block(Block_Dxgi(format), own, rgba);
    for (uint32_t i = 0; i < 16; ++i) {
        // The library writes bytes in the order R, G, B, A; bytes 10 20 30 FF (hex) become the
        // word 0xFF102030.
        const uint32_t argb = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16 |
                              uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
        // BC7 has no 5-6-5 end points at a fixed place, so its shift is applied to the decoded
        // texels. DXT blocks were shifted above and must not be shifted twice.
        out[i] = shifted && format == YY3D_FORMAT_BC7 ? Shift_Colour(argb, shift) : argb;
    }
}

// The DDS name for an image name, or an empty string when it is null or has no suitable extension.
// Only the first 256 characters are used. At least one character must precede the dot, so "a.tga"
// is accepted and ".tga" is not.
std::string Dds_Name(const char* name)
{
    if (name == nullptr)
        return {};
    std::string path(name, strnlen(name, 256));
    // The extension must be three letters after a dot: "rock.tga" opens "rock.dds".
    if (path.size() < 5 || path[path.size() - 4] != '.')
        return {};
    // Guards against a dot that belongs to a folder: "dir.a/b" has a dot in the right place, but
    // its last three characters contain a separator.
    for (size_t i = path.size() - 3; i < path.size(); ++i) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == '.')
            return {};
    }
    path.replace(path.size() - 3, 3, "dds");
    return path;
}

} // namespace

bool DDSFileClass::Was_BC7_Refused()
{
    return bc7Refused.load();
}

bool DDSFileClass::Open(const char* name, uint32_t requestedSkip)
{
    // Closing first lets a reader be reused, and leaves it invalid on each early return below.
    Close();
    const std::string path = Dds_Name(name);
    if (path.empty())
        return false;
    FileFactoryClass& factory = Current_File_Factory();
    FileClass* handle = factory.Get_File(path.c_str());
    if (handle == nullptr)
        return false;
    // Stays false for an unavailable file, a failed open, an empty file and a short read, so one
    // test after the clean-up covers them all.
    bool read = false;
    if (handle->Is_Available() && handle->Open(FileClass::READ) != 0) {
        const int size = handle->Size();
        if (size > 0) {
            file.resize(size_t(size));
            read = handle->Read(file.data(), size) == size;
        }
        fileTime = handle->Get_Date_Time();
        handle->Close();
    }
    // The handle goes back to the factory whether or not the read worked, so this has to come
    // before the failure return.
    factory.Return_File(handle);
    if (!read) {
        Close();
        return false;
    }
    return Open_Parsed(requestedSkip);
}

bool DDSFileClass::Open_Bytes(const uint8_t* bytes, size_t size, uint32_t requestedSkip)
{
    // Close empties the reader's own buffers before the copy is made, so bytes must not point into
    // them (for example at what Get_Data returned).
    Close();
    if (bytes == nullptr || size == 0)
        return false;
    // The bytes are copied; the caller may free its buffer afterwards.
    file.assign(bytes, bytes + size);
    return Open_Parsed(requestedSkip);
}

// Expects the file buffer filled and everything else as Close leaves it, since the level tables
// are appended to and not replaced.
bool DDSFileClass::Open_Parsed(uint32_t requestedSkip)
{
    TexConv::DdsContainer container;
    uint32_t engineFormat = 0;
    // When parsing fails, engineFormat stays 0, so the test below handles a broken container and
    // an unwanted format alike.
    if (Parse_Dds_Container(file.data(), file.size(), container, nullptr))
        engineFormat = Dds_Engine_Format(container);
    // Arrays are not textures here; cube maps and volumes are read by their first face or slice.
    if (engineFormat == 0 || container.arraySize > 1) {
        Close();
        return false;
    }
    // Asked only once the file is known to be otherwise readable BC7, so the flag reports a lack
    // in the device and not a bad file.
    if (engineFormat == YY3D_FORMAT_BC7 && !Device_Caps::Is_Format_Supported(YY3D_FORMAT_BC7)) {
        bc7Refused = true;
        Close();
        return false;
    }
    // Sides up to 4 may have any non-zero length; larger ones must be whole blocks. So 2, 3 and 8
    // pass while 0, 6 and anything above MAX_SIDE are refused.
    const auto badSide = [](uint32_t side) { return side == 0 || side > MAX_SIDE || (side > 4 && side % 4 != 0); };
    if (badSide(container.width) || badSide(container.height)) {
        Close();
        return false;
    }
    const uint32_t levels = container.mipLevels; // the parser keeps it within the full chain
    skip = requestedSkip;
    // Asking to skip every level still loads the smallest one: 5 levels with a skip of 7 give skip
    // 4 and one level.
    if (skip >= levels) {
        skip = levels - 1;
        levelsToLoad = 1;
    } else {
        // Leaves out the last two levels, but never goes below one. A 256 × 256 file with its full
        // 9 levels loads 7, from 256 down to 4; with 4 levels and a skip of 2, two remain and one
        // is loaded.
        levelsToLoad = levels - skip >= 3 ? levels - skip - 2 : 1;
    }
    kind = container.cubeMap ? KIND_CUBE : container.volume ? KIND_VOLUME : KIND_PLAIN;
    fullWidth = container.width;
    fullHeight = container.height;
    fullDepth = container.depth;
    width = std::max(fullWidth >> skip, 1u);
    height = std::max(fullHeight >> skip, 1u);
    depth = fullDepth;
    // Index 0 selects the first face of a cube map. Its first kept level becomes the origin for
    // the offsets below.
    const TexConv::DdsLevel& first = container.Level(0, skip);
    dataOffset = first.offset;
    for (uint32_t i = 0; i < levelsToLoad; ++i) {
        const TexConv::DdsLevel& level = container.Level(0, skip + i);
        levelSize.push_back(level.size);
        // Offsets are relative to the first kept level because they index the data buffer, which
        // starts there, and not the file.
        levelOffset.push_back(level.offset - first.offset);
    }
    // Setting the format is what makes Is_Valid true, so it comes after all other fields are
    // filled.
    format = engineFormat;
    return true;
}

uint32_t DDSFileClass::Get_Width(uint32_t level) const
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test on level. The minimum of
    // 4 is one block: a width of 16 at level 3 would be 2 and is given as 4.
    return level < 32 ? std::max(width >> level, 4u) : 4u;
}
uint32_t DDSFileClass::Get_Height(uint32_t level) const
{
    return level < 32 ? std::max(height >> level, 4u) : 4u;
}
uint32_t DDSFileClass::Get_Depth(uint32_t level) const
{
    return level < 32 ? std::max(depth >> level, 4u) : 4u;
}

bool DDSFileClass::Load_Data()
{
    if (!Is_Valid())
        return false;
    // Repeated calls do nothing, so the copy is made once per opened file.
    if (!data.empty())
        return true;
    // A valid reader has at least one level, so back() is allowed. The end of the last level
    // bounds one continuous range that holds all kept levels. The file buffer is not released
    // here; both stay until Close.
    const uint64_t end = levelOffset.back() + levelSize.back();
    // The parser checked every level against the file.
    data.assign(file.begin() + ptrdiff_t(dataOffset), file.begin() + ptrdiff_t(dataOffset + end));
    return true;
}

// Returns the reader to its initial invalid state, apart from the file time. It also runs from the
// destructor and at the start of each open, so it has to work on a reader that is already empty.
void DDSFileClass::Close()
{
    file.clear();
    file.shrink_to_fit();
    data.clear();
    data.shrink_to_fit();
    levelSize.clear();
    levelOffset.clear();
    width = height = fullWidth = fullHeight = 0;
    depth = fullDepth = 1;
    levelsToLoad = skip = format = 0;
    kind = KIND_PLAIN;
    dataOffset = 0;
}

// The caller must have checked that data is loaded and that level is below the count; neither is
// tested here.
bool DDSFileClass::Decode_Level(uint32_t level, uint32_t outWidth, uint32_t outHeight, const float* shift,
                                std::vector<uint32_t>& texels) const
{
    // Uses the level's true size, down to 1, unlike Get_Width with its minimum of 4. Otherwise the
    // padding texels of a small level would be sampled too.
    const uint32_t levelWidth = std::max(width >> std::min(level, 31u), 1u);
    const uint32_t levelHeight = std::max(height >> std::min(level, 31u), 1u);
    const uint32_t blocksWide = Blocks(levelWidth);
    const uint32_t blocksHigh = Blocks(levelHeight);
    const uint32_t unit = Block_Bytes(format);
    const uint8_t* bits = data.data() + levelOffset[level];
    // Keeps the block loop inside the level's own bytes.
    if (uint64_t(blocksWide) * blocksHigh * unit > levelSize[level])
        return false;
    // The buffer is sized in whole blocks, since blocks are decoded complete: a level 6 texels
    // wide takes 2 blocks and so a row of 8.
    std::vector<uint32_t> own(size_t(blocksWide) * 4 * blocksHigh * 4);
    const size_t ownPitch = size_t(blocksWide) * 4;
    uint32_t block[16];
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            // Blocks are stored row by row, and so are the 16 texels within each. Texel 6 of the
            // second block in the top row lands in row 1, column 4 + 2 = 6.
            Decode_Block(format, bits + (size_t(by) * blocksWide + bx) * unit, shift, block);
            for (uint32_t i = 0; i < 16; ++i)
                own[(size_t(by) * 4 + i / 4) * ownPitch + bx * 4 + i % 4] = block[i];
        }
    }
    // Nearest texel of the level's own size (a level smaller than a block reads its valid texels).
    texels.resize(size_t(outWidth) * outHeight);
    // Scaling rounds down: a level 2 texels wide written to a width of 4 reads columns 0, 0, 1, 1.
    // The products are 64-bit so that large sizes cannot overflow.
    for (uint32_t y = 0; y < outHeight; ++y) {
        const size_t sy = size_t(uint64_t(y) * levelHeight / outHeight);
        for (uint32_t x = 0; x < outWidth; ++x) {
            texels[size_t(y) * outWidth + x] = own[sy * ownPitch + size_t(uint64_t(x) * levelWidth / outWidth)];
        }
    }
    return true;
}

bool DDSFileClass::Copy_Level(uint32_t level, uint32_t destinationFormat, uint32_t destinationWidth,
                              uint32_t destinationHeight, uint8_t* bits, uint32_t pitch, const float* shift) const
{
    if (data.empty() || level >= levelsToLoad || bits == nullptr || destinationWidth == 0 || destinationHeight == 0) {
        return false;
    }
    const bool shifted = Has_Colour_Shift(shift);
    // Compares with the block-rounded size, so a 2 × 2 level counts as equal to a 4 × 4
    // destination and its single block can be copied directly.
    const bool sameSize = destinationWidth == Get_Width(level) && destinationHeight == Get_Height(level);
    const uint8_t* source = data.data() + levelOffset[level];
    const uint32_t unit = Block_Bytes(format);
    const uint32_t blocksWide = Blocks(destinationWidth);
    const uint32_t blocksHigh = Blocks(destinationHeight);
    if (sameSize && Is_Block_Engine_Format(destinationFormat)) {
        const uint64_t rowBytes = uint64_t(blocksWide) * unit;
        const uint32_t destinationUnit = Block_Bytes(destinationFormat);
        // Checked before anything is written: the pitch must hold a row of destination blocks, and
        // the level must hold all the source blocks that will be read.
        if (pitch < uint64_t(blocksWide) * destinationUnit || rowBytes * blocksHigh > levelSize[level])
            return false;
        // A shifted BC7 level cannot be adjusted inside its blocks, so it misses the direct copy
        // and is decoded and compressed again.
        const bool colourShift = shifted && format != YY3D_FORMAT_BC7;
        if (destinationFormat == format && (!shifted || colourShift)) {
            // Row by row at the destination's pitch; a shift moves the colour end points of every block.
            for (uint32_t row = 0; row < blocksHigh; ++row) {
                uint8_t* to = bits + size_t(row) * pitch;
                std::memcpy(to, source + row * rowBytes, size_t(rowBytes));
                if (!colourShift)
                    continue;
                // The shift is applied to the destination after the copy, which leaves the loaded
                // data unshifted for later calls.
                for (uint32_t b = 0; b < blocksWide; ++b)
                    Shift_Colour_Block(to + size_t(b) * unit + (unit - 8), shift);
            }
            return true;
        }
        if (format == YY3D_FORMAT_DXT1 && destinationFormat == YY3D_FORMAT_DXT2) {
            // Each colour block gains an opaque explicit alpha half.
            for (uint32_t row = 0; row < blocksHigh; ++row) {
                for (uint32_t b = 0; b < blocksWide; ++b) {
                    uint8_t* to = bits + size_t(row) * pitch + size_t(b) * 16;
                    std::memset(to, 0xFF, 8);
                    std::memcpy(to + 8, source + (size_t(row) * blocksWide + b) * 8, 8);
                    if (shifted)
                        Shift_Colour_Block(to + 8, shift);
                }
            }
            return true;
        }
    }
    // Everything else is decoded (and resampled to the destination's size when it differs).
    std::vector<uint32_t> texels;
    if (!Decode_Level(level, destinationWidth, destinationHeight, shifted ? shift : nullptr, texels))
        return false;
    if (Is_Block_Engine_Format(destinationFormat)) {
        // The compressor is given bytes in the order R, G, B, A, so each A8R8G8B8 word is taken
        // apart.
        std::vector<uint8_t> rgba(texels.size() * 4);
        for (size_t i = 0; i < texels.size(); ++i) {
            rgba[4 * i] = uint8_t(texels[i] >> 16);
            rgba[4 * i + 1] = uint8_t(texels[i] >> 8);
            rgba[4 * i + 2] = uint8_t(texels[i]);
            rgba[4 * i + 3] = uint8_t(texels[i] >> 24);
        }
        TexConv::Image image;
        image.width = destinationWidth;
        image.height = destinationHeight;
        image.format = TexConv::FORMAT_R8G8B8A8_UNORM;
        image.rowPitch = size_t(destinationWidth) * 4;
        image.slicePitch = image.rowPitch * destinationHeight;
        image.pixels = rgba.data();
        TexConv::ScratchImage compressed;
        // A negative result means failure. Nothing has been written to the destination by then.
        if (TexConv::Compress(image, Block_Dxgi(destinationFormat), TexConv::COMPRESS_DEFAULT,
                              TexConv::THRESHOLD_DEFAULT, compressed) < 0) {
            return false;
        }
        // One row of the compressed image is a row of blocks, not of texels, so blocksHigh rows
        // are copied, each at the destination's own pitch.
        const TexConv::Image* out = compressed.GetImage(0, 0, 0);
        if (out == nullptr || pitch < out->rowPitch)
            return false;
        for (uint32_t row = 0; row < blocksHigh; ++row) {
            std::memcpy(bits + size_t(row) * pitch, out->pixels + size_t(row) * out->rowPitch, out->rowPitch);
        }
        return true;
    }
    const uint32_t texelBytes = Texel_Bytes(destinationFormat);
    // Palette destinations are refused because the decoded texels are full colours and no palette
    // is passed in to match them against.
    if (texelBytes == 0 || destinationFormat == YY3D_FORMAT_P8 || pitch < uint64_t(destinationWidth) * texelBytes)
        return false;
    for (uint32_t y = 0; y < destinationHeight; ++y) {
        for (uint32_t x = 0; x < destinationWidth; ++x) {
            // Only the texels are written; bytes between the end of a row and the pitch are left
            // alone.
            Encode_Texel(destinationFormat, texels[size_t(y) * destinationWidth + x],
                         bits + size_t(y) * pitch + size_t(x) * texelBytes);
        }
    }
    return true;
}

bool DDSFileClass::Copy_Level_To_Surface(uint32_t level, CoreSurface* surface, const float* shift) const
{
    if (surface == nullptr)
        return false;
    YY3DSurfaceDesc desc = {};
    YY3DResult result = RenderDevice::Get_Surface_Desc(surface, &desc);
    YY3DLockedRect locked = {};
    // Locks only when the description was read, so the single test below reports whichever call
    // failed, and no lock is held at that return.
    if (result == YY3D_OK)
        result = RenderDevice::Lock_Surface(surface, &locked, nullptr, 0);
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        return false;
    }
    // The surface describes itself in the device's format numbering, while Copy_Level expects the
    // engine's.
    const bool copied = Copy_Level(level, Device_To_Engine_Format(desc.format), desc.width, desc.height,
                                   static_cast<uint8_t*>(locked.bits), uint32_t(locked.pitch), shift);
    // Runs even when the copy failed, since the surface is locked at this point. A failed unlock
    // is reported but does not change the answer.
    result = RenderDevice::Unlock_Surface(surface);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
    return copied;
}

std::vector<uint8_t> Targa_Palette_As_Argb(const TargaImage& targa)
{
    std::vector<uint8_t> entries;
    const TGAHeader& header = targa.Header();
    const uint8_t* palette = targa.Get_Palette();
    const uint32_t entryBytes = uint32_t(targa.Palette_Entry_Bytes());
    if (header.ColorMapType != 1 || palette == nullptr)
        return entries;
    // Indices count from the map's first entry: entries before it read as transparent black.
    entries.assign(size_t(header.CMapStart + header.CMapLength) * 4, 0);
    // Entry i goes to slot CMapStart + i: with a start of 16, the first entry is written at byte
    // 64.
    for (uint32_t i = 0; i < header.CMapLength; ++i) {
        const uint8_t* from = palette + size_t(i) * entryBytes;
        uint8_t* to = entries.data() + (size_t(header.CMapStart) + i) * 4;
        if (entryBytes == 2) {
            uint32_t argb = 0;
            Decode_Texel(YY3D_FORMAT_A1R5G5B5, from, nullptr, 0, argb);
            // A 15-bit entry carries no alpha, so it is made opaque; a 16-bit one keeps what its
            // top bit decodes to.
            if (header.CMapDepth == 15)
                argb |= 0xFF000000u;
            to[0] = uint8_t(argb >> 24);
            to[1] = uint8_t(argb >> 16);
            to[2] = uint8_t(argb >> 8);
            to[3] = uint8_t(argb);
        } else if (entryBytes >= 3) {
            // Three-byte entries have no alpha and become opaque. The colour bytes are turned
            // round from blue, green, red.
            to[0] = entryBytes == 4 ? from[3] : 255;
            to[1] = from[2];
            to[2] = from[1];
            to[3] = from[0];
        }
    }
    return entries;
}

CoreSurface* Load_Surface_From_File(const char* name, uint32_t engineFormat, bool allowCompression)
{
    if (name == nullptr)
        return nullptr;
    // Format 0 leaves the choice open, so DDS is tried only if the caller and the device both
    // allow compression. Asking for a block format by name tries DDS regardless of
    // allowCompression.
    const bool ddsRoad = (engineFormat == 0 && allowCompression && Device_Caps::Supports_Compressed_Textures()) ||
                         Is_Block_Engine_Format(engineFormat);
    if (ddsRoad) {
        DDSFileClass dds;
        // If either step fails, control drops to the TGA code below, which opens the name as it
        // was given.
        if (dds.Open(name, 0) && dds.Load_Data()) {
            const TextureFormatCaps caps = Device_Caps::Get_Texture_Format_Caps();
            CoreTexture* texture = RenderDevice::Create_Texture(dds.Get_Width(), dds.Get_Height(),
                                                                Get_Valid_Texture_Format(dds.Get_Format(), true, caps),
                                                                dds.Get_Level_Count(), 1, false);
            if (texture == nullptr)
                return nullptr;
            // The count is read back from the texture rather than assumed to match the file; the
            // loop below clamps its level for that reason.
            const uint32_t levels = RenderDevice::Get_Level_Count(texture);
            CoreSurface* first = nullptr;
            for (uint32_t level = 0; level < levels; ++level) {
                CoreSurface* surface = nullptr;
                if (RenderDevice::Get_Surface_Level(texture, level, &surface) != YY3D_OK || surface == nullptr)
                    continue;
                // Should the texture have more levels than were loaded, the last loaded one is
                // resampled into the rest.
                dds.Copy_Level_To_Surface(std::min(level, dds.Get_Level_Count() - 1), surface, nullptr);
                // The level 0 surface keeps its reference for the caller; the other levels are
                // released once filled.
                if (level == 0) {
                    first = surface;
                } else {
                    RenderDevice::Release_Surface(surface);
                }
            }
            // Gives up this function's reference to the texture. The answer is null if the level 0
            // surface could not be obtained.
            RenderDevice::Release_Texture(texture);
            return first;
        }
    }
    TargaImage targa;
    // Only the header is read at first, because the formats are chosen from it before any pixels
    // are loaded.
    if (targa.Open(name, TargaImage::TGA_READHEADER) != 0)
        return RenderDevice::Create_Missing_Surface();
    const TextureFormatCaps caps = Device_Caps::Get_Texture_Format_Caps();
    targa.Header().ImageDescriptor ^= TargaImage::TGAF_TOPFIRST;
    const TargaTextureFormat formats = Get_Targa_Texture_Format(targa.Header(), caps);
    const uint32_t target = engineFormat != 0 ? engineFormat : formats.textureFormat;
    // The order matters: the image is loaded only when its format is known and the target has a
    // texel size, and the image pointer is looked at only after a successful load.
    if (formats.sourceFormat == 0 || Texel_Bytes(target) == 0 ||
        targa.Load(name, TargaImage::TGAF_IMAGE | TargaImage::TGAF_PAL, true) != 0 || targa.Get_Image() == nullptr) {
        return RenderDevice::Create_Missing_Surface();
    }
    const uint32_t width = targa.Header().Width;
    const uint32_t height = targa.Header().Height;
    CoreSurface* surface = RenderDevice::Create_Image_Surface_Engine(width, height, target);
    if (surface == nullptr)
        return nullptr;
    YY3DLockedRect locked = {};
    YY3DResult result = RenderDevice::Lock_Surface(surface, &locked, nullptr, 0);
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        // The new surface has no other owner yet, so it is released before giving up.
        RenderDevice::Release_Surface(surface);
        return nullptr;
    }
    // Rows are packed without padding, which is why the source pitch below is simply width times
    // bytes per pixel.
    std::vector<uint8_t> pixels(targa.Get_Image(),
                                targa.Get_Image() + size_t(width) * height * formats.sourceBytesPerPixel);
    std::vector<uint8_t> palette = Targa_Palette_As_Argb(targa);
    // Filled up to 256 entries so that any 8-bit index finds one; an image without a colour map
    // gets 256 zero entries.
    if (palette.size() < 256 * 4)
        palette.resize(256 * 4, 0);
    Convert_Pixels(static_cast<uint8_t*>(locked.bits), width, height, uint32_t(locked.pitch), target, pixels.data(),
                   width, height, width * formats.sourceBytesPerPixel, formats.sourceFormat, palette.data(), 4, false,
                   nullptr);
    // A failed unlock is reported, yet the surface is still returned.
    result = RenderDevice::Unlock_Surface(surface);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
    return surface;
}
