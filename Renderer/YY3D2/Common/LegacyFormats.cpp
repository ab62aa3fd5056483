/*
 * Maps pixel formats between three numberings with plain switches, and rewrites the pixels of five
 * engine formats as four bytes each. A caller with engine data takes the GPU format from
 * Dxgi_From_Engine_Format and asks Needs_Pixel_Expansion whether the bytes must pass through
 * Expand_Legacy_Pixels first. The functions keep no state, so they can be called in any order, but
 * the expansion list and the B8G8R8A8 cases of the engine mapping have to change together.
 */
#include "Renderer/YY3D2/Common/LegacyFormats.h"

#include <cstddef>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"

// Several codes share one GPU format, so the mapping does not reverse exactly: DXT2 gives BC2, and
// Legacy_From_Dxgi_Format turns BC2 back into DXT3. An unknown code cannot be told from A8R8G8B8
// by the result.
uint32_t Dxgi_From_Legacy_Format(uint32_t code)
{
    switch (code) {
    case YY3D_FMT_X8R8G8B8: return GPU_FORMAT_B8G8R8X8_UNORM;
    case YY3D_FMT_R5G6B5: return GPU_FORMAT_B5G6R5_UNORM;
    case YY3D_FMT_A1R5G5B5: return GPU_FORMAT_B5G5R5A1_UNORM;
    case YY3D_FMT_A8: return GPU_FORMAT_A8_UNORM;
    case YY3D_FMT_V8U8: return GPU_FORMAT_R8G8_SNORM;
    case YY3D_FMT_D32: return GPU_FORMAT_D32_FLOAT;
    case YY3D_FMT_D24S8: return GPU_FORMAT_D24_UNORM_S8_UINT;
    case YY3D_FMT_D16: return GPU_FORMAT_D16_UNORM;
    case YY3D_FMT_DXT1: return GPU_FORMAT_BC1_UNORM;
    case YY3D_FMT_DXT2:
    case YY3D_FMT_DXT3: return GPU_FORMAT_BC2_UNORM;
    case YY3D_FMT_DXT4:
    case YY3D_FMT_DXT5: return GPU_FORMAT_BC3_UNORM;
    case YY3D_FMT_BC7: return GPU_FORMAT_BC7_UNORM;
    default: return GPU_FORMAT_B8G8R8A8_UNORM;
    }
}

uint32_t Legacy_From_Dxgi_Format(uint32_t format)
{
    switch (format) {
    case GPU_FORMAT_D32_FLOAT: return YY3D_FMT_D32;
    case GPU_FORMAT_D24_UNORM_S8_UINT: return YY3D_FMT_D24S8;
    case GPU_FORMAT_R8G8_SNORM: return YY3D_FMT_V8U8;
    case GPU_FORMAT_D16_UNORM: return YY3D_FMT_D16;
    case GPU_FORMAT_A8_UNORM: return YY3D_FMT_A8;
    case GPU_FORMAT_BC1_UNORM: return YY3D_FMT_DXT1;
    case GPU_FORMAT_BC2_UNORM: return YY3D_FMT_DXT3;
    case GPU_FORMAT_BC3_UNORM: return YY3D_FMT_DXT5;
    case GPU_FORMAT_B5G6R5_UNORM: return YY3D_FMT_R5G6B5;
    case GPU_FORMAT_B5G5R5A1_UNORM: return YY3D_FMT_A1R5G5B5;
    case GPU_FORMAT_B8G8R8A8_UNORM: return YY3D_FMT_A8R8G8B8;
    case GPU_FORMAT_B8G8R8X8_UNORM: return YY3D_FMT_X8R8G8B8;
    case GPU_FORMAT_BC7_UNORM: return YY3D_FMT_BC7;
    default: return YY3D_FMT_UNKNOWN;
    }
}

uint32_t Dxgi_From_Engine_Format(uint32_t engineFormat)
{
    switch (engineFormat) {
    // Of these six only A8R8G8B8 already has four bytes a pixel. The other five are the formats
    // Needs_Pixel_Expansion accepts; uploaded as they are, their rows would be too short for the
    // GPU format.
    case YY3D_FORMAT_R8G8B8:
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X1R5G5B5:
    case YY3D_FORMAT_A4R4G4B4:
    case YY3D_FORMAT_L8:
    case YY3D_FORMAT_A8L8: return GPU_FORMAT_B8G8R8A8_UNORM;
    case YY3D_FORMAT_X8R8G8B8: return GPU_FORMAT_B8G8R8X8_UNORM;
    case YY3D_FORMAT_R5G6B5: return GPU_FORMAT_B5G6R5_UNORM;
    case YY3D_FORMAT_A1R5G5B5: return GPU_FORMAT_B5G5R5A1_UNORM;
    case YY3D_FORMAT_A8: return GPU_FORMAT_A8_UNORM;
    case YY3D_FORMAT_U8V8: return GPU_FORMAT_R8G8_SNORM;
    case YY3D_FORMAT_DXT1: return GPU_FORMAT_BC1_UNORM;
    case YY3D_FORMAT_DXT2:
    case YY3D_FORMAT_DXT3: return GPU_FORMAT_BC2_UNORM;
    case YY3D_FORMAT_DXT4:
    case YY3D_FORMAT_DXT5: return GPU_FORMAT_BC3_UNORM;
    case YY3D_FORMAT_BC7: return GPU_FORMAT_BC7_UNORM;
    default: return GPU_FORMAT_UNKNOWN;
    }
}

bool Needs_Pixel_Expansion(uint32_t engineFormat)
{
    return engineFormat == YY3D_FORMAT_R8G8B8 || engineFormat == YY3D_FORMAT_X1R5G5B5 ||
           engineFormat == YY3D_FORMAT_A4R4G4B4 || engineFormat == YY3D_FORMAT_L8 || engineFormat == YY3D_FORMAT_A8L8;
}

// Both pitches are in bytes and may exceed the pixels of a row; the padding is not written. Each
// output pixel is wider than its input, so expanding in place would overwrite source pixels not
// yet read.
bool Expand_Legacy_Pixels(uint32_t engineFormat, const void* source, uint32_t sourcePitch, void* destination,
                          uint32_t destinationPitch, uint32_t width, uint32_t rows)
{
    if (!Needs_Pixel_Expansion(engineFormat) || source == nullptr || destination == nullptr)
        return false;
    for (uint32_t row = 0; row < rows; ++row) {
        // The row number is widened to size_t before the multiplication, so a large image does not
        // wrap a 32-bit product.
        const uint8_t* in = static_cast<const uint8_t*>(source) + static_cast<size_t>(row) * sourcePitch;
        uint8_t* out = static_cast<uint8_t*>(destination) + static_cast<size_t>(row) * destinationPitch;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            switch (engineFormat) {
            case YY3D_FORMAT_R8G8B8:
                out[0] = in[3 * x];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x + 2];
                out[3] = 255;
                break;
            case YY3D_FORMAT_X1R5G5B5: {
                const uint32_t pixel = uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
                // Repeats the top three bits at the bottom so that five bits fill the whole byte
                // range: 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. A shift alone would
                // stop at 248.
                auto widen = [](uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
                out[0] = widen(pixel & 0x1F);
                out[1] = widen((pixel >> 5) & 0x1F);
                out[2] = widen((pixel >> 10) & 0x1F);
                out[3] = 255;
                break;
            }
            case YY3D_FORMAT_A4R4G4B4: {
                const uint32_t pixel = uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
                // Multiplying by 17 repeats the four bits in both halves of the byte. The pixel
                // 0x8F31 gives blue 17, green 51, red 255 and alpha 136.
                out[0] = static_cast<uint8_t>((pixel & 0xF) * 17);
                out[1] = static_cast<uint8_t>(((pixel >> 4) & 0xF) * 17);
                out[2] = static_cast<uint8_t>(((pixel >> 8) & 0xF) * 17);
                out[3] = static_cast<uint8_t>(((pixel >> 12) & 0xF) * 17);
                break;
            }
            case YY3D_FORMAT_L8:
                out[0] = out[1] = out[2] = in[x];
                out[3] = 255;
                break;
            // The check at the top lets five formats through, so only A8L8 arrives here. A format
            // added to Needs_Pixel_Expansion needs its own case, or it is read as A8L8.
            default: // A8L8: luminance, then alpha
                out[0] = out[1] = out[2] = in[2 * x];
                out[3] = in[2 * x + 1];
                break;
            }
        }
    }
    return true;
}
