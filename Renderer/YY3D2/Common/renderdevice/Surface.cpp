// Surfaces: construction over the render core, locks, the pixel operations and the colour functions.
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

// Pixel writes take one of two routes. While a drawing lock is open, Clear, Draw_Pixel and
// Draw_HLine write through the cached drawBits, drawPitch and drawBytesPerPixel; otherwise each
// call locks, writes and unlocks by itself. Lock_Rect clips for Draw_HLine, Find_BB and
// Is_Transparent_Column, and when it returns true the caller owes an Unlock. Bytes_Per_Pixel and
// Alpha_Bits turn an engine format into the sizes these steps need. Write_Pixel below stores the
// low bytes of a raw colour, so its callers check the bounds first.
void Write_Pixel(uint8_t* pixel, uint32_t bytesPerPixel, uint32_t colour)
{
    switch (bytesPerPixel) {
    case 1: *pixel = uint8_t(colour); break;
    case 2: {
        const uint16_t value = uint16_t(colour);
        // memcpy avoids reading or writing a byte pointer as a wider type, which would break the
        // alignment and aliasing rules.
        std::memcpy(pixel, &value, 2);
        break;
    }
    case 4: std::memcpy(pixel, &colour, 4); break;
    default: break; // 3-byte pixels are not written
    }
}

// A failure is reported and zeroes the description, so a caller that ignores the result sees
// format 0 and a 0 x 0 image, which Lock_Rect then clips to nothing.
bool Describe(CoreSurface* surface, SurfaceClass::SurfaceDescription& description)
{
    YY3DSurfaceDesc desc = {};
    const YY3DResult result = RenderDevice::Get_Surface_Desc(surface, &desc);
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        description = {};
        return false;
    }
    description.Format = Device_To_Engine_Format(desc.format);
    description.Width = desc.width;
    description.Height = desc.height;
    return true;
}

} // namespace

// ---- construction ----

SurfaceClass::SurfaceClass(uint32_t width, uint32_t height, uint32_t engineFormat)
    : surface(RenderDevice::Create_Image_Surface_Engine(width, height, engineFormat)), format(engineFormat)
{}

// Takes a reference of its own, which the destructor gives back; the caller still owns the one it
// came with. A null surface leaves the format at 0.
SurfaceClass::SurfaceClass(CoreSurface* deviceSurface) : surface(deviceSurface)
{
    if (surface == nullptr)
        return;
    RenderDevice::Add_Ref_Surface(surface);
    SurfaceDescription description;
    if (Describe(surface, description))
        format = description.Format;
}

// There is no Add_Ref here, unlike in the constructor above: the reference that comes with the
// loaded surface is the one the destructor releases.
SurfaceClass::SurfaceClass(const char* fileName) : surface(RenderDevice::Load_Surface(fileName))
{
    SurfaceDescription description;
    if (surface != nullptr && Describe(surface, description))
        format = description.Format;
}

SurfaceClass::~SurfaceClass()
{
    // An open drawing lock has to be closed while the surface is still held, so this comes before
    // the release.
    End_Drawing();
    RenderDevice::Release_Surface(surface);
}

void SurfaceClass::Get_Description(SurfaceDescription& description) const
{
    if (surface == nullptr) {
        description = {};
        return;
    }
    Describe(surface, description);
}

// ---- locks ----

void* SurfaceClass::Lock(int32_t* pitch)
{
    // This lock is not recorded in drawBits, so the pixel operations do not write through it;
    // Begin_Drawing is what makes them do so.
    YY3DLockedRect locked = {};
    const YY3DResult result = RenderDevice::Lock_Surface(surface, &locked, nullptr, 0);
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        if (pitch != nullptr)
            *pitch = 0;
        return nullptr;
    }
    if (pitch != nullptr)
        *pitch = locked.pitch;
    return locked.bits;
}

void SurfaceClass::Unlock()
{
    const YY3DResult result = RenderDevice::Unlock_Surface(surface);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
}

void SurfaceClass::Begin_Drawing()
{
    // Drawing locks do not nest: a second Begin_Drawing does nothing, and the first End_Drawing
    // closes the lock.
    if (drawBits != nullptr)
        return;
    SurfaceDescription description;
    Get_Description(description);
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(Lock(&pitch));
    if (bits == nullptr)
        return;
    // Size, pitch and pixel size are cached so that a pixel write needs no query of the render
    // core. They hold good until End_Drawing.
    drawBits = bits;
    drawPitch = pitch;
    drawBytesPerPixel = uint8_t(Bytes_Per_Pixel(description.Format));
    drawWidth = description.Width;
    drawHeight = description.Height;
}

void SurfaceClass::End_Drawing()
{
    // The destructor calls this whether or not a lock is open, so without the test it would unlock
    // a surface that is not locked.
    if (drawBits == nullptr)
        return;
    // drawBits alone tells that a lock is open; the other draw fields keep their old values.
    drawBits = nullptr;
    Unlock();
}

// The rectangle comes by value, so the caller never sees the clipped one, while locked.bits points
// at the clipped corner. On a 64 x 64 image {-4, 10, 20, 80} becomes {0, 10, 20, 64}, and bits is
// the pixel (0, 10).
bool SurfaceClass::Lock_Rect(RECT rect, uint32_t flags, YY3DLockedRect& locked, SurfaceDescription& description)
{
    if (surface == nullptr)
        return false;
    Get_Description(description);
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, LONG(description.Width));
    rect.bottom = std::min<LONG>(rect.bottom, LONG(description.Height));
    // Right and bottom are exclusive, so equal edges mean an empty rectangle. One that lies wholly
    // outside the image ends with its edges equal or crossed and stops here too.
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return false;
    locked = {};
    const YY3DResult result = RenderDevice::Lock_Surface(surface, &locked, &rect, flags);
    if (result != YY3D_OK || locked.bits == nullptr) {
        if (result != YY3D_OK)
            RenderDevice::Report_Error(result);
        return false;
    }
    return true;
}

// ---- pixel operations ----

void SurfaceClass::Clear()
{
    if (drawBits != nullptr) {
        // Rows are cleared one at a time because the pitch may be larger than the bytes of a row's
        // pixels.
        for (uint32_t y = 0; y < drawHeight; ++y)
            std::memset(drawBits + size_t(y) * drawPitch, 0, size_t(drawWidth) * drawBytesPerPixel);
        return;
    }
    SurfaceDescription description;
    Get_Description(description);
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(Lock(&pitch));
    if (bits == nullptr)
        return;
    const size_t rowBytes = size_t(description.Width) * Bytes_Per_Pixel(description.Format);
    for (uint32_t y = 0; y < description.Height; ++y)
        std::memset(bits + size_t(y) * pitch, 0, rowBytes);
    Unlock();
}

void SurfaceClass::Draw_Pixel(uint32_t x, uint32_t y, uint32_t colour)
{
    if (drawBits != nullptr) {
        if (x < drawWidth && y < drawHeight)
            Write_Pixel(drawBits + size_t(y) * drawPitch + size_t(x) * drawBytesPerPixel, drawBytesPerPixel, colour);
        return;
    }
    // A line of one pixel: both ends are inclusive, and Draw_HLine does the clipping and the
    // locking.
    Draw_HLine(y, x, x, colour);
}

void SurfaceClass::Draw_HLine(uint32_t y, uint32_t x1, uint32_t x2, uint32_t colour)
{
    // Reversed ends draw nothing; they are not swapped.
    if (x2 < x1)
        return;
    if (drawBits != nullptr) {
        // This also protects the drawWidth - 1 below: with a width of 0 any x1 returns here,
        // before the subtraction could wrap.
        if (y >= drawHeight || x1 >= drawWidth)
            return;
        uint8_t* row = drawBits + size_t(y) * drawPitch;
        // The last column is inclusive: a line from 5 to 200 on an image 64 wide writes columns 5
        // to 63.
        for (uint32_t x = x1, last = std::min(x2, drawWidth - 1); x <= last; ++x)
            Write_Pixel(row + size_t(x) * drawBytesPerPixel, drawBytesPerPixel, colour);
        return;
    }
    // Outside a drawing lock only the part of the line inside the image is locked.
    const RECT rect = {LONG(std::min<uint32_t>(x1, INT32_MAX)), LONG(std::min<uint32_t>(y, INT32_MAX)),
                       LONG(std::min<uint64_t>(uint64_t(x2) + 1, INT32_MAX)),
                       LONG(std::min<uint64_t>(uint64_t(y) + 1, INT32_MAX))};
    YY3DLockedRect locked = {};
    SurfaceDescription description;
    if (!Lock_Rect(rect, 0, locked, description))
        return;
    const uint32_t bytes = Bytes_Per_Pixel(description.Format);
    const uint32_t count = std::min(x2 + 1, description.Width) - x1;
    // The lock starts at (x1, y), so the offset counts from 0 and not from x1.
    for (uint32_t i = 0; i < count; ++i)
        Write_Pixel(static_cast<uint8_t*>(locked.bits) + size_t(i) * bytes, bytes, colour);
    Unlock();
}

void SurfaceClass::Copy(uint32_t destX, uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t width, uint32_t height,
                        SurfaceClass* source)
{
    if (source == nullptr || surface == nullptr || source->surface == nullptr)
        return;
    SurfaceDescription from;
    SurfaceDescription to;
    source->Get_Description(from);
    Get_Description(to);
    const RECT sourceRect = {LONG(srcX), LONG(srcY), LONG(std::min<uint64_t>(uint64_t(srcX) + width, from.Width)),
                             LONG(std::min<uint64_t>(uint64_t(srcY) + height, from.Height))};
    // Format, width and height must all match for the plain copy; two surfaces of one format but
    // different sizes take the converting path as well.
    if (from.Format == to.Format && from.Width == to.Width && from.Height == to.Height) {
        const YY3DPoint point = {int32_t(destX), int32_t(destY)};
        RenderDevice::Copy_Rects(source->surface, &sourceRect, 1, surface, &point);
        return;
    }
    const RECT destinationRect = {LONG(destX), LONG(destY), LONG(std::min<uint64_t>(uint64_t(destX) + width, to.Width)),
                                  LONG(std::min<uint64_t>(uint64_t(destY) + height, to.Height))};
    const YY3DResult result = Load_Surface_From_Surface(surface, &destinationRect, source->surface, &sourceRect, 0);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
}

// Takes the alpha from the top bits of the pixel's last byte, where the little-endian A8R8G8B8,
// A4R4G4B4 and A1R5G5B5 pixels hold it. A last byte of 0xB7 gives 0xB7 with 8 bits, 0xB with 4 and
// 1 with 1. It goes by the format member, so the constructors must have set that.
uint32_t SurfaceClass::Pixel_Alpha(const uint8_t* pixel, uint32_t bytesPerPixel) const
{
    const uint32_t bits = Alpha_Bits(format);
    // A format without alpha gives 0, so its pixels count as transparent in Find_BB and
    // Is_Transparent_Column. With 0 bytes per pixel the index below would wrap.
    if (bits == 0 || bytesPerPixel == 0)
        return 0;
    const uint32_t last = pixel[bytesPerPixel - 1];
    return (last >> (8 - bits)) & ((1u << bits) - 1);
}

// min and max carry the search window in and the box out. With a window of {0, 0} to {8, 8} and
// alpha at (2, 3) and (5, 4) they become {2, 3} and {5, 4}; with no alpha they become {8, 8} and
// {0, 0}. Since the window's max is exclusive and the box's is inclusive, a box passed back in as
// a window loses its last row and column.
void SurfaceClass::Find_BB(int32_t min[2], int32_t max[2])
{
    const int32_t oldMin[2] = {min[0], min[1]};
    const int32_t oldMax[2] = {max[0], max[1]};
    // The -1 doubles as the mark for nothing found. A refused lock leaves it in place, so it gives
    // the same result as a window without alpha.
    int32_t found[4] = {INT32_MAX, INT32_MAX, -1, -1}; // min x, min y, max x, max y
    YY3DLockedRect locked = {};
    SurfaceDescription description;
    const RECT rect = {oldMin[0], oldMin[1], oldMax[0], oldMax[1]};
    if (Lock_Rect(rect, YY3D_LOCK_READONLY, locked, description)) {
        const uint32_t bytes = Bytes_Per_Pixel(description.Format);
        // The lock starts at the clipped corner.
        const int32_t left = std::max(oldMin[0], 0);
        // Lock_Rect clips a copy of the rectangle, so the same clipping is repeated here to keep x
        // and y in image coordinates.
        const int32_t top = std::max(oldMin[1], 0);
        const int32_t right = std::min(oldMax[0], int32_t(description.Width));
        const int32_t bottom = std::min(oldMax[1], int32_t(description.Height));
        for (int32_t y = top; y < bottom; ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.bits) + size_t(y - top) * locked.pitch;
            for (int32_t x = left; x < right; ++x) {
                if (Pixel_Alpha(row + size_t(x - left) * bytes, bytes) == 0)
                    continue;
                found[0] = std::min(found[0], x);
                found[1] = std::min(found[1], y);
                found[2] = std::max(found[2], x);
                found[3] = std::max(found[3], y);
            }
        }
        Unlock();
    }
    if (found[2] < 0) {
        min[0] = oldMax[0];
        min[1] = oldMax[1];
        max[0] = oldMin[0];
        max[1] = oldMin[1];
        return;
    }
    min[0] = found[0];
    min[1] = found[1];
    max[0] = found[2];
    max[1] = found[3];
}

bool SurfaceClass::Is_Transparent_Column(uint32_t column)
{
    SurfaceDescription description;
    Get_Description(description);
    const RECT rect = {LONG(std::min<uint32_t>(column, INT32_MAX)), 0,
                       LONG(std::min<uint64_t>(uint64_t(column) + 1, INT32_MAX)), LONG(description.Height)};
    YY3DLockedRect locked = {};
    // A column outside the image, or a lock that is refused, counts as transparent.
    if (!Lock_Rect(rect, YY3D_LOCK_READONLY, locked, description))
        return true;
    const uint32_t bytes = Bytes_Per_Pixel(description.Format);
    bool transparent = true;
    // The locked rectangle is one pixel wide, so each row's start is the pixel itself. The loop
    // ends at the first pixel with alpha.
    for (uint32_t y = 0; y < description.Height && transparent; ++y)
        transparent = Pixel_Alpha(static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch, bytes) == 0;
    Unlock();
    return transparent;
}

// ---- format tables and colour functions ----

uint32_t Bytes_Per_Pixel(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_R8G8B8: return 3;
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8: return 4;
    case YY3D_FORMAT_R3G3B2:
    case YY3D_FORMAT_A8:
    case YY3D_FORMAT_P8:
    case YY3D_FORMAT_L8:
    case YY3D_FORMAT_A4L4: return 1;
    // A result of 0 stops the pixel operations quietly: Write_Pixel has no case for it and
    // Pixel_Alpha returns 0.
    default: return engineFormat >= 1 && engineFormat <= 16 ? 2 : 0;
    }
}

uint32_t Alpha_Bits(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_A8:
    case YY3D_FORMAT_A8R3G3B2:
    case YY3D_FORMAT_A8P8:
    case YY3D_FORMAT_A8L8:
    case YY3D_FORMAT_BC7: return 8;
    case YY3D_FORMAT_A4R4G4B4:
    case YY3D_FORMAT_A4L4:
    case YY3D_FORMAT_DXT3:
    case YY3D_FORMAT_DXT4:
    case YY3D_FORMAT_DXT5: return 4;
    case YY3D_FORMAT_A1R5G5B5:
    case YY3D_FORMAT_DXT2: return 1;
    default: return 0;
    }
}

void Convert_Pixel(uint8_t* pixel, const SurfaceClass::SurfaceDescription& description, const float colour[3])
{
    // The conversion truncates, so 0.5 gives 127. Nothing clamps the components, which must lie in
    // 0..1.
    const uint32_t r = uint32_t(colour[0] * 255.0f);
    const uint32_t g = uint32_t(colour[1] * 255.0f);
    const uint32_t b = uint32_t(colour[2] * 255.0f);
    uint16_t value = 0;
    // The old pixel is read for the alpha bits that two of the cases below keep. For a format
    // outside 4 to 7 the copy size is 0 and value stays 0.
    std::memcpy(&value, pixel, description.Format >= 4 && description.Format <= 7 ? 2 : 0);
    switch (description.Format) {
    case YY3D_FORMAT_R8G8B8:
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8:
        // The bytes run blue, green, red. The fourth byte of a 4-byte pixel is not touched, which
        // is how its alpha survives.
        pixel[0] = uint8_t(b);
        pixel[1] = uint8_t(g);
        pixel[2] = uint8_t(r);
        return;
    // With r = 255, g = 128 and b = 0 this gives 0xF800 | 0x0400 | 0 = 0xFC00.
    case YY3D_FORMAT_R5G6B5: value = uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); break;
    case YY3D_FORMAT_A1R5G5B5: value = uint16_t((value & 0x8000) | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3); break;
    case YY3D_FORMAT_A4R4G4B4: value = uint16_t((value & 0xF000) | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4); break;
    default: return;
    }
    std::memcpy(pixel, &value, 2);
}

// Goes from RGB to HSV, shifts and clamps there, and goes back. Red {1, 0, 0} with a hue shift of
// 120 has h = 0, s = 1 and v = 1; h becomes 120, so i = 2, f = 0, and row {p, v, t} gives green
// {0, 1, 0}.
void Recolor_HSV(float colour[3], float hueShift, float saturationShift, float valueShift)
{
    const float r = colour[0];
    const float g = colour[1];
    const float b = colour[2];
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    float v = max;
    float s = max != 0.0f ? (max - min) / max : 0.0f;
    float h = -1.0f;
    // A grey has no hue to measure and delta would be 0, so it skips both shifts, keeps s = 0 and
    // leaves through the grey return below with its shifted value.
    if (s != 0.0f) {
        const float delta = max - min;
        if (r == max)
            h = (g - b) / delta;
        else if (g == max)
            h = 2.0f + (b - r) / delta;
        else
            h = 4.0f + (r - g) / delta;
        h *= 60.0f;
        if (h < 0.0f)
            h += 360.0f;
        h += hueShift;
        s += saturationShift;
    }
    v += valueShift;
    // One turn at most is added or taken away: 350 + 30 = 380 becomes 20. A hue still outside the
    // circle after that fails the sector test below, and the colour stays as it was.
    if (h < 0.0f)
        h += 360.0f;
    if (h > 360.0f)
        h -= 360.0f;
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    if (s == 0.0f) {
        colour[0] = colour[1] = colour[2] = v;
        return;
    }
    // 360 degrees would give sector 6, one past the table's last row.
    if (h == 360.0f)
        h = 0.0f;
    const float h6 = h / 60.0f;
    const int i = int(std::floor(h6));
    const float f = h6 - float(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // One row for each sector of 60 degrees: v is the largest component, p the smallest, q falls
    // and t rises as f goes from 0 to 1.
    const float result[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    if (i < 0 || i > 5)
        return;
    std::memcpy(colour, result[i], sizeof(result[i]));
}
