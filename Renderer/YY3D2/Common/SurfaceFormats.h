#pragma once
// Surface formats of the 3D library (engine formats 0..25), their device numbers (the fixed-function
// device's numbering, four-character codes for the compressed formats), names and sizes; the format
// choice for loaded textures; and the display-mode list of the primary monitor.

#include <cstdint>

struct TGAHeader;

namespace Os {
class DisplayServices;
}

enum YY3DFormat : uint32_t {
    YY3D_FORMAT_UNKNOWN = 0,
    YY3D_FORMAT_R8G8B8 = 1,
    YY3D_FORMAT_A8R8G8B8 = 2,
    YY3D_FORMAT_X8R8G8B8 = 3,
    YY3D_FORMAT_R5G6B5 = 4,
    YY3D_FORMAT_X1R5G5B5 = 5,
    YY3D_FORMAT_A1R5G5B5 = 6,
    YY3D_FORMAT_A4R4G4B4 = 7,
    YY3D_FORMAT_R3G3B2 = 8,
    YY3D_FORMAT_A8 = 9,
    YY3D_FORMAT_A8R3G3B2 = 10,
    YY3D_FORMAT_X4R4G4B4 = 11,
    YY3D_FORMAT_A8P8 = 12,
    YY3D_FORMAT_P8 = 13,
    YY3D_FORMAT_L8 = 14,
    YY3D_FORMAT_A8L8 = 15,
    YY3D_FORMAT_A4L4 = 16,
    YY3D_FORMAT_U8V8 = 17,
    YY3D_FORMAT_L6V5U5 = 18,
    YY3D_FORMAT_X8L8V8U8 = 19,
    YY3D_FORMAT_DXT1 = 20,
    YY3D_FORMAT_DXT2 = 21,
    YY3D_FORMAT_DXT3 = 22,
    YY3D_FORMAT_DXT4 = 23,
    YY3D_FORMAT_DXT5 = 24,
    YY3D_FORMAT_BC7 = 25,
    YY3D_FORMAT_COUNT = 26,
};

// The four ASCII bytes of a code read as a little-endian 32-bit number.
constexpr uint32_t Four_Character_Code(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Device formats the render core itself names.
enum YY3DDeviceFormat : uint32_t {
    YY3D_FMT_UNKNOWN = 0,
    YY3D_FMT_R8G8B8 = 20,
    YY3D_FMT_A8R8G8B8 = 21,
    YY3D_FMT_X8R8G8B8 = 22,
    YY3D_FMT_R5G6B5 = 23,
    YY3D_FMT_X1R5G5B5 = 24,
    YY3D_FMT_A1R5G5B5 = 25,
    YY3D_FMT_A4R4G4B4 = 26,
    YY3D_FMT_A8 = 28,
    YY3D_FMT_V8U8 = 60,
    YY3D_FMT_D32 = 71,
    YY3D_FMT_D24S8 = 75,
    YY3D_FMT_D16 = 80,
    YY3D_FMT_DXT1 = Four_Character_Code('D', 'X', 'T', '1'),
    YY3D_FMT_DXT2 = Four_Character_Code('D', 'X', 'T', '2'),
    YY3D_FMT_DXT3 = Four_Character_Code('D', 'X', 'T', '3'),
    YY3D_FMT_DXT4 = Four_Character_Code('D', 'X', 'T', '4'),
    YY3D_FMT_DXT5 = Four_Character_Code('D', 'X', 'T', '5'),
    YY3D_FMT_BC7 = Four_Character_Code('B', 'C', '7', ' '),
};

// Bytes per pixel of the table: 0 for the block-compressed formats, for 5, 10, 11, 12, 15, 16 (as the
// table has it) and for numbers of 26 and above.
uint32_t Get_Bytes_Per_Pixel(uint32_t engineFormat);
// "Unknown" for numbers of 26 and above.
const char* Get_Engine_Format_Name(uint32_t engineFormat);
// "YY3D_FMT_" and the device name ("YY3D_FMT_D24S8"); "Unknown" for a value without a name.
const char* Get_Device_Format_Name(uint32_t deviceFormat);
// 0 for numbers of 26 and above.
uint32_t Engine_To_Device_Format(uint32_t engineFormat);
// The inverse; 0 for a device value without an engine format.
uint32_t Device_To_Engine_Format(uint32_t deviceFormat);

// What the device offers for textures: per engine format a supported flag, whether compressed
// textures are offered at all, and the display's bit depth.
struct TextureFormatCaps {
    bool supported[YY3D_FORMAT_COUNT];
    bool compressedTextures;
    uint32_t bitDepth;
};

// The engine format a texture load of format f uses.
uint32_t Get_Valid_Texture_Format(uint32_t format, bool allowCompressed, const TextureFormatCaps& caps);

// Formats of a Targa file: the texture's, the file's pixels' and their byte size (0 for a depth
// other than 8, 16, 24 or 32).
struct TargaTextureFormat {
    uint32_t textureFormat;
    uint32_t sourceFormat;
    uint32_t sourceBytesPerPixel;
};
TargaTextureFormat Get_Targa_Texture_Format(const TGAHeader& header, const TextureFormatCaps& caps);

// The sorted, duplicate-free list of 32-bit display modes of the primary display, at most 512.
class DisplayModeList {
public:
    static constexpr uint32_t MAX_MODES = 512;

    // Rebuilds the list from the display services; returns the count.
    uint32_t Enumerate(Os::DisplayServices& display);
    uint32_t Count() const { return count; }
    // False for an index at or beyond the count.
    bool Get_Display_Mode_Size(uint32_t index, uint32_t* width, uint32_t* height) const;

private:
    struct Mode {
        uint32_t width;
        uint32_t height;
    };
    Mode modes[MAX_MODES] = {};
    uint32_t count = 0;
};

// The primary monitor's extents; false when they cannot be read.
bool Get_Monitor_Size(Os::DisplayServices& display, uint32_t* width, uint32_t* height);
