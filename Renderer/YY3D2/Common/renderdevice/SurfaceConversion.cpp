// The device formats as the texture conversion library sees them (GPU formats, unit sizes, images of
// locked rectangles), copies of pixel rows between locks, and the surface-to-surface copy of the
// pixel operations.
#include <algorithm>
#include <cstring>

#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

// Device formats are turned into library formats and unit sizes, a unit being one pixel or, for
// the block formats, one block of 4 x 4 pixels. Copy_Format_Rows and Make_Image_Descriptor use the
// unit size and the block test to turn pixel positions into byte offsets in locked memory, so a
// new block format needs an entry in both of those tables. Some device formats share a library
// format, such as 24 with 25 and DXT2 with DXT3, so the mapping cannot be reversed.
// Load_Surface_From_Surface hands its arguments on to RenderDevice::Copy_Surface.
uint32_t RenderDevice::Device_To_DXGI_Format(uint32_t deviceFormat)
{
    switch (deviceFormat) {
    case 21: return TexConv::FORMAT_B8G8R8A8_UNORM; // A8R8G8B8
    case 22: return TexConv::FORMAT_B8G8R8X8_UNORM; // X8R8G8B8
    case 23: return TexConv::FORMAT_B5G6R5_UNORM;   // R5G6B5
    case 24:                                        // X1R5G5B5
    case 25: return TexConv::FORMAT_B5G5R5A1_UNORM; // A1R5G5B5
    case 26: return TexConv::FORMAT_B4G4R4A4_UNORM; // A4R4G4B4
    case 28: return TexConv::FORMAT_A8_UNORM;       // A8
    case 32: return TexConv::FORMAT_R8G8B8A8_UNORM; // A8B8G8R8
    case 50: return TexConv::FORMAT_R8_UNORM;       // L8
    case 51: return TexConv::FORMAT_R8G8_UNORM;     // A8L8
    case 60: return TexConv::FORMAT_R8G8_SNORM;     // V8U8
    case YY3D_FMT_DXT1: return TexConv::FORMAT_BC1_UNORM;
    case YY3D_FMT_DXT2:
    case YY3D_FMT_DXT3: return TexConv::FORMAT_BC2_UNORM;
    case YY3D_FMT_DXT4:
    case YY3D_FMT_DXT5: return TexConv::FORMAT_BC3_UNORM;
    case YY3D_FMT_BC7: return TexConv::FORMAT_BC7_UNORM;
    default: return TexConv::FORMAT_UNKNOWN;
    }
}

// Gives the bytes of one pixel, or of one block for the block formats. An unlisted format gives 0,
// and Copy_Format_Rows then copies nothing.
uint32_t RenderDevice::Get_Format_Unit_Size(uint32_t deviceFormat)
{
    switch (deviceFormat) {
    case 20: return 3;
    case 21:
    case 22:
    case 32:
    case 33:
    case 35:
    case 62:
    case 63:
    case 64: return 4;
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 40:
    case 51:
    case 60:
    case 61:
    case 81: return 2;
    case 27:
    case 28:
    case 41:
    case 50:
    case 52: return 1;
    case YY3D_FMT_DXT1: return 8;
    case YY3D_FMT_DXT2:
    case YY3D_FMT_DXT3:
    case YY3D_FMT_DXT4:
    case YY3D_FMT_DXT5:
    case YY3D_FMT_BC7: return 16;
    default: return 0;
    }
}

bool RenderDevice::Is_Block_Format(uint32_t deviceFormat)
{
    switch (deviceFormat) {
    case YY3D_FMT_DXT1:
    case YY3D_FMT_DXT2:
    case YY3D_FMT_DXT3:
    case YY3D_FMT_DXT4:
    case YY3D_FMT_DXT5:
    case YY3D_FMT_BC7: return true;
    default: return false;
    }
}

// Both sides have the same format, and both pointers must stand for position (0, 0), because the
// positions are added here. Nothing is checked against the buffers' sizes, so the caller clips
// first, and the two areas must not overlap because of memcpy.
void RenderDevice::Copy_Format_Rows(uint32_t deviceFormat, const void* source, uint32_t sourcePitch, uint32_t sourceX,
                                    uint32_t sourceY, void* destination, uint32_t destinationPitch,
                                    uint32_t destinationX, uint32_t destinationY, uint32_t width, uint32_t height)
{
    const size_t unit = Get_Format_Unit_Size(deviceFormat);
    if (Is_Block_Format(deviceFormat)) {
        // Positions round down and sizes round up to whole blocks: 6 x 5 pixels at (4, 8) become 2
        // x 2 blocks at (1, 2), which for DXT1 is 16 bytes a row. From here on the pitches count
        // rows of blocks.
        sourceX /= 4;
        sourceY /= 4;
        destinationX /= 4;
        destinationY /= 4;
        width = (width + 3) / 4;
        height = (height + 3) / 4;
    }
    const auto* from = static_cast<const uint8_t*>(source) + size_t(sourceY) * sourcePitch + sourceX * unit;
    auto* to = static_cast<uint8_t*>(destination) + size_t(destinationY) * destinationPitch + destinationX * unit;
    for (uint32_t row = 0; row < height; ++row) {
        // The two pitches may differ, so each row is copied by itself.
        std::memcpy(to + size_t(row) * destinationPitch, from + size_t(row) * sourcePitch, width * unit);
    }
}

// The image borrows the memory: its pixels point into bits, so it must not be used after the lock
// is closed. Width and height stay in pixels for block formats too.
TexConv::Image RenderDevice::Make_Image_Descriptor(uint32_t deviceFormat, uint32_t dxgiFormat, void* bits,
                                                   uint32_t pitch, uint32_t x, uint32_t y, uint32_t width,
                                                   uint32_t height)
{
    const size_t unit = Get_Format_Unit_Size(deviceFormat);
    const bool blocks = Is_Block_Format(deviceFormat);
    TexConv::Image image;
    image.width = width;
    image.height = height;
    image.format = dxgiFormat;
    image.rowPitch = pitch;
    // A block format has one row of memory for each 4 pixel rows: a height of 10 with a pitch of
    // 256 gives 3 x 256 = 768.
    image.slicePitch = size_t(pitch) * (blocks ? (height + 3) / 4 : height);
    image.pixels =
        static_cast<uint8_t*>(bits) + (blocks ? size_t(y / 4) * pitch + (x / 4) * unit : size_t(y) * pitch + x * unit);
    return image;
}

YY3DResult Load_Surface_From_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                     const RECT* sourceRect, uint32_t filter)
{
    return RenderDevice::Copy_Surface(destination, destinationRect, source, sourceRect, filter);
}
