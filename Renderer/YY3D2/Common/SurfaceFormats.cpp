/*
 * Maps engine format numbers to device numbers, names and pixel sizes through constant tables, and
 * picks a format the device can use for a texture. Both texture choices first adjust the wanted
 * format, then try the low-depth replacement, and only if that does not apply check the support
 * flags. The display-mode list is separate: it has to be filled by Enumerate before sizes can be
 * read from it by index.
 */
#include "Renderer/YY3D2/Common/SurfaceFormats.h"

#include <algorithm>

#include "BaseLib/TargaImage.h"
#include "Platform/Os/Display.h"

namespace {

// A row has no engine number of its own: its position in the table is the number.
struct EngineFormatRow {
    const char* name;
    uint32_t device;
    uint32_t bytes;
};

// Rows must stay in the order of YY3DFormat, because lookups index straight into the table. Device
// numbers must stay unique too, since the reverse lookup returns the first row that matches.
constexpr EngineFormatRow ENGINE_FORMATS[YY3D_FORMAT_COUNT] = {
    {"Unknown", 0, 0},
    {"R8G8B8", 20, 3},
    {"A8R8G8B8", 21, 4},
    {"X8R8G8B8", 22, 4},
    {"R5G6B5", 23, 2},
    {"X1R5G5B5", 24, 0},
    {"A1R5G5B5", 25, 2},
    {"A4R4G4B4", 26, 2},
    {"R3G3B2", 27, 1},
    {"A8", 28, 1},
    {"A8R3G3B2", 29, 0},
    {"X4R4G4B4", 30, 0},
    {"A8P8", 40, 0},
    {"P8", 41, 1},
    {"L8", 50, 1},
    {"A8L8", 51, 0},
    {"A4L4", 52, 0},
    {"U8V8", 60, 2},
    {"L6V5U5", 61, 2},
    {"X8L8V8U8", 62, 4},
    {"DXT1", YY3D_FMT_DXT1, 0},
    {"DXT2", YY3D_FMT_DXT2, 0},
    {"DXT3", YY3D_FMT_DXT3, 0},
    {"DXT4", YY3D_FMT_DXT4, 0},
    {"DXT5", YY3D_FMT_DXT5, 0},
    {"BC7", YY3D_FMT_BC7, 0},
};

struct DeviceNameRow {
    uint32_t device;
    const char* name;
};

// Searched by value, so order is free. It also names device formats that have no engine format,
// such as 75, the depth-stencil format YY3D_FMT_D24S8.
constexpr DeviceNameRow DEVICE_FORMAT_NAMES[] = {
    {20, "YY3D_FMT_R8G8B8"},
    {21, "YY3D_FMT_A8R8G8B8"},
    {22, "YY3D_FMT_X8R8G8B8"},
    {23, "YY3D_FMT_R5G6B5"},
    {24, "YY3D_FMT_X1R5G5B5"},
    {25, "YY3D_FMT_A1R5G5B5"},
    {26, "YY3D_FMT_A4R4G4B4"},
    {27, "YY3D_FMT_R3G3B2"},
    {28, "YY3D_FMT_A8"},
    {29, "YY3D_FMT_A8R3G3B2"},
    {30, "YY3D_FMT_X4R4G4B4"},
    {40, "YY3D_FMT_A8P8"},
    {41, "YY3D_FMT_P8"},
    {50, "YY3D_FMT_L8"},
    {51, "YY3D_FMT_A8L8"},
    {52, "YY3D_FMT_A4L4"},
    {60, "YY3D_FMT_V8U8"},
    {61, "YY3D_FMT_L6V5U5"},
    {62, "YY3D_FMT_X8L8V8U8"},
    {63, "YY3D_FMT_Q8W8V8U8"},
    {64, "YY3D_FMT_V16U16"},
    {70, "YY3D_FMT_D16_LOCKABLE"},
    {71, "YY3D_FMT_D32"},
    {73, "YY3D_FMT_D15S1"},
    {75, "YY3D_FMT_D24S8"},
    {77, "YY3D_FMT_D24X8"},
    {79, "YY3D_FMT_D24X4S4"},
    {80, "YY3D_FMT_D16"},
    {YY3D_FMT_DXT1, "YY3D_FMT_DXT1"},
    {YY3D_FMT_DXT2, "YY3D_FMT_DXT2"},
    {YY3D_FMT_DXT3, "YY3D_FMT_DXT3"},
    {YY3D_FMT_DXT4, "YY3D_FMT_DXT4"},
    {YY3D_FMT_DXT5, "YY3D_FMT_DXT5"},
    {YY3D_FMT_BC7, "YY3D_FMT_BC7"},
    {Four_Character_Code('Y', 'U', 'Y', '2'), "YY3D_FMT_YUY2"},
    {Four_Character_Code('U', 'Y', 'V', 'Y'), "YY3D_FMT_UYVY"},
};

bool Supported(const TextureFormatCaps& caps, uint32_t format)
{
    // The range test comes first, so a number of 26 or more never reads past the flags.
    return format < YY3D_FORMAT_COUNT && caps.supported[format];
}

// The low-depth forms of step 3 of the format choice: true when format was replaced.
bool Low_Depth_Form(uint32_t* format, const TextureFormatCaps& caps)
{
    // Above 16 bits nothing changes. At 16 or below only the three 24- and 32-bit colour formats
    // are replaced, keeping alpha where there was some; others return false and go on to the
    // support check. The replacement itself is not checked against the flags.
    if (caps.bitDepth > 16)
        return false;
    if (*format == YY3D_FORMAT_R8G8B8 || *format == YY3D_FORMAT_X8R8G8B8) {
        *format = YY3D_FORMAT_R5G6B5;
        return true;
    }
    if (*format == YY3D_FORMAT_A8R8G8B8) {
        *format = YY3D_FORMAT_A4R4G4B4;
        return true;
    }
    return false;
}

uint32_t Supported_Or_Fallback(uint32_t format, const TextureFormatCaps& caps)
{
    if (Supported(caps, format))
        return format;
    // Tried in this order when the wanted format is not offered. If none of the three is offered
    // either, R5G6B5 is returned without consulting its flag.
    for (uint32_t fallback : {YY3D_FORMAT_A8R8G8B8, YY3D_FORMAT_A4R4G4B4, YY3D_FORMAT_X8R8G8B8}) {
        if (Supported(caps, fallback))
            return fallback;
    }
    return YY3D_FORMAT_R5G6B5;
}

} // namespace

uint32_t Get_Bytes_Per_Pixel(uint32_t engineFormat)
{
    return engineFormat < YY3D_FORMAT_COUNT ? ENGINE_FORMATS[engineFormat].bytes : 0;
}

const char* Get_Engine_Format_Name(uint32_t engineFormat)
{
    return engineFormat < YY3D_FORMAT_COUNT ? ENGINE_FORMATS[engineFormat].name : "Unknown";
}

const char* Get_Device_Format_Name(uint32_t deviceFormat)
{
    for (const DeviceNameRow& row : DEVICE_FORMAT_NAMES) {
        if (row.device == deviceFormat)
            return row.name;
    }
    return "Unknown";
}

uint32_t Engine_To_Device_Format(uint32_t engineFormat)
{
    return engineFormat < YY3D_FORMAT_COUNT ? ENGINE_FORMATS[engineFormat].device : 0;
}

uint32_t Device_To_Engine_Format(uint32_t deviceFormat)
{
    if (deviceFormat == 0)
        return YY3D_FORMAT_UNKNOWN;
    // Starts at 1 because row 0 is the unknown format. 21 gives engine format 2, while 75 matches
    // no row and gives YY3D_FORMAT_UNKNOWN.
    for (uint32_t format = 1; format < YY3D_FORMAT_COUNT; ++format) {
        if (ENGINE_FORMATS[format].device == deviceFormat)
            return format;
    }
    return YY3D_FORMAT_UNKNOWN;
}

// With compression refused, DXT5 becomes A8R8G8B8; on a 16-bit display that then becomes A4R4G4B4,
// and on a 32-bit one it is returned if supported.
uint32_t Get_Valid_Texture_Format(uint32_t format, bool allowCompressed, const TextureFormatCaps& caps)
{
    if (caps.compressedTextures && allowCompressed) {
        if (format == YY3D_FORMAT_DXT1) {
            // DXT1 moves to DXT2 only if DXT1 is missing and DXT2 is offered. With neither offered
            // it stays DXT1 here, and the fallback at the end replaces it.
            if (!Supported(caps, YY3D_FORMAT_DXT1) && Supported(caps, YY3D_FORMAT_DXT2))
                format = YY3D_FORMAT_DXT2;
        } else if (format >= YY3D_FORMAT_DXT2 && format <= YY3D_FORMAT_BC7) {
            if (!Supported(caps, format))
                format = YY3D_FORMAT_A8R8G8B8;
        } else if (format == YY3D_FORMAT_R8G8B8) {
            format = YY3D_FORMAT_X8R8G8B8;
        }
    } else if (format == YY3D_FORMAT_DXT1 || format == YY3D_FORMAT_R8G8B8) {
        // DXT1 and R8G8B8 go to the format without alpha; the range test below, which relies on
        // DXT2 to BC7 being numbered consecutively, goes to the one with alpha.
        format = YY3D_FORMAT_X8R8G8B8;
    } else if (format >= YY3D_FORMAT_DXT2 && format <= YY3D_FORMAT_BC7) {
        format = YY3D_FORMAT_A8R8G8B8;
    }
    if (Low_Depth_Form(&format, caps))
        return format;
    return Supported_Or_Fallback(format, caps);
}

TargaTextureFormat Get_Targa_Texture_Format(const TGAHeader& header, const TextureFormatCaps& caps)
{
    TargaTextureFormat result = {YY3D_FORMAT_UNKNOWN, YY3D_FORMAT_UNKNOWN, 0};
    switch (header.PixelDepth) {
    case 8:
        // Eight-bit pixels are ambiguous, so the header decides: a colour map means palette
        // indices, image type 3 means greyscale, and the rest is taken as alpha.
        result.sourceFormat = header.ColorMapType == 1 ? YY3D_FORMAT_P8
                              : header.ImageType == 3  ? YY3D_FORMAT_L8
                                                       : YY3D_FORMAT_A8;
        result.sourceBytesPerPixel = 1;
        break;
    case 16:
        result.sourceFormat = YY3D_FORMAT_A1R5G5B5;
        result.sourceBytesPerPixel = 2;
        break;
    case 24:
        result.sourceFormat = YY3D_FORMAT_R8G8B8;
        result.sourceBytesPerPixel = 3;
        break;
    case 32:
        result.sourceFormat = YY3D_FORMAT_A8R8G8B8;
        result.sourceBytesPerPixel = 4;
        break;
    default: break;
    }
    // The source format keeps describing the file's pixels while the texture format may differ, so
    // pixels may need converting. A 24-bit file on a 16-bit display gives source R8G8B8 with 3
    // bytes and texture R5G6B5. An unlisted depth still passes through the fallback, so a byte
    // size of 0, not the texture format, marks it.
    uint32_t texture = result.sourceFormat;
    if (texture == YY3D_FORMAT_P8 || texture == YY3D_FORMAT_L8 || texture == YY3D_FORMAT_R8G8B8) {
        texture = YY3D_FORMAT_X8R8G8B8;
    }
    if (Low_Depth_Form(&texture, caps)) {
        result.textureFormat = texture;
        return result;
    }
    result.textureFormat = Supported_Or_Fallback(texture, caps);
    return result;
}

uint32_t DisplayModeList::Enumerate(Os::DisplayServices& display)
{
    count = 0;
    Os::DisplayMode mode = {};
    // The index also advances over skipped modes, so the limit counts kept entries only,
    // duplicates included.
    for (uint32_t index = 0; count < MAX_MODES && display.displayMode(index, &mode); ++index) {
        if (mode.bitsPerPixel == 32 && mode.width != 0 && mode.height != 0)
            modes[count++] = {mode.width, mode.height};
    }
    // Sorting by width, then height, puts equal sizes side by side, which std::unique needs since
    // it only drops neighbouring repeats. 1920x1080, 1280x720, 1920x1080 ends as 1280x720,
    // 1920x1080 with a count of 2.
    std::sort(modes, modes + count, [](const Mode& a, const Mode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    Mode* end = std::unique(modes, modes + count,
                            [](const Mode& a, const Mode& b) { return a.width == b.width && a.height == b.height; });
    count = static_cast<uint32_t>(end - modes);
    return count;
}

bool DisplayModeList::Get_Display_Mode_Size(uint32_t index, uint32_t* width, uint32_t* height) const
{
    // On failure the outputs are left untouched. An index is only meaningful until the next
    // Enumerate, which may reorder the list.
    if (index >= count || width == nullptr || height == nullptr)
        return false;
    *width = modes[index].width;
    *height = modes[index].height;
    return true;
}

bool Get_Monitor_Size(Os::DisplayServices& display, uint32_t* width, uint32_t* height)
{
    int w = 0;
    int h = 0;
    // The pointers are tested before the display is asked, and the outputs are written only after
    // it succeeds.
    if (width == nullptr || height == nullptr || !display.primaryMonitorSize(&w, &h))
        return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}
