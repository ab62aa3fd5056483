// The converting copy between surfaces of the uncompressed formats: every pixel goes through
// 32-bit ARGB, and sizes that differ are scaled by point sampling. The render assets replace it
// with their full converter (compressed formats, filtered scaling).
#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

namespace {

uint32_t Widen(uint32_t value, uint32_t bits) { return bits == 0 ? 255 : value * 255 / ((1u << bits) - 1); }

bool Is_Convertible(uint32_t format)
{
  switch (format) {
  case YY3D_FORMAT_R8G8B8: case YY3D_FORMAT_A8R8G8B8: case YY3D_FORMAT_X8R8G8B8: case YY3D_FORMAT_R5G6B5:
  case YY3D_FORMAT_X1R5G5B5: case YY3D_FORMAT_A1R5G5B5: case YY3D_FORMAT_A4R4G4B4: case YY3D_FORMAT_R3G3B2:
  case YY3D_FORMAT_A8: case YY3D_FORMAT_A8R3G3B2: case YY3D_FORMAT_X4R4G4B4: case YY3D_FORMAT_L8:
  case YY3D_FORMAT_A8L8: case YY3D_FORMAT_A4L4: return true;
  default: return false;
  }
}

uint32_t Read_Raw(const uint8_t* pixel, uint32_t bytes)
{
  uint32_t value = 0;
  std::memcpy(&value, pixel, bytes);
  return value;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t To_ARGB(uint32_t format, const uint8_t* pixel)
{
  const uint32_t v = Read_Raw(pixel, Bytes_Per_Pixel(format));
  switch (format) {
  case YY3D_FORMAT_R8G8B8: return 0xFF000000u | v;
  case YY3D_FORMAT_A8R8G8B8: return v;
  case YY3D_FORMAT_X8R8G8B8: return 0xFF000000u | v;
  case YY3D_FORMAT_R5G6B5: return Pack(255, Widen(v >> 11, 5), Widen(v >> 5 & 63, 6), Widen(v & 31, 5));
  case YY3D_FORMAT_X1R5G5B5: return Pack(255, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
  case YY3D_FORMAT_A1R5G5B5:
    return Pack(v >> 15 ? 255 : 0, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
  case YY3D_FORMAT_A4R4G4B4: return Pack((v >> 12) * 17, (v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17);
  case YY3D_FORMAT_X4R4G4B4: return Pack(255, (v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17);
  case YY3D_FORMAT_R3G3B2: return Pack(255, Widen(v >> 5, 3), Widen(v >> 2 & 7, 3), Widen(v & 3, 2));
  case YY3D_FORMAT_A8R3G3B2: return Pack(v >> 8, Widen(v >> 5 & 7, 3), Widen(v >> 2 & 7, 3), Widen(v & 3, 2));
  case YY3D_FORMAT_A8: return Pack(v, 0, 0, 0);
  case YY3D_FORMAT_L8: return Pack(255, v, v, v);
  case YY3D_FORMAT_A8L8: return Pack(v >> 8, v & 255, v & 255, v & 255);
  default: return Pack((v >> 4) * 17, (v & 15) * 17, (v & 15) * 17, (v & 15) * 17); // A4L4
  }
}

void From_ARGB(uint32_t format, uint32_t argb, uint8_t* pixel)
{
  const uint32_t a = argb >> 24;
  const uint32_t r = argb >> 16 & 255;
  const uint32_t g = argb >> 8 & 255;
  const uint32_t b = argb & 255;
  // Luminance of the colour, weighted as video luma is.
  const uint32_t l = (r * 77 + g * 150 + b * 29) >> 8;
  uint32_t v = 0;
  switch (format) {
  case YY3D_FORMAT_R8G8B8:
  case YY3D_FORMAT_A8R8G8B8: v = argb; break;
  case YY3D_FORMAT_X8R8G8B8: v = argb | 0xFF000000u; break;
  case YY3D_FORMAT_R5G6B5: v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; break;
  case YY3D_FORMAT_X1R5G5B5: v = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; break;
  case YY3D_FORMAT_A1R5G5B5: v = (a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; break;
  case YY3D_FORMAT_A4R4G4B4: v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4; break;
  case YY3D_FORMAT_X4R4G4B4: v = 0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4; break;
  case YY3D_FORMAT_R3G3B2: v = (r >> 5) << 5 | (g >> 5) << 2 | b >> 6; break;
  case YY3D_FORMAT_A8R3G3B2: v = a << 8 | (r >> 5) << 5 | (g >> 5) << 2 | b >> 6; break;
  case YY3D_FORMAT_A8: v = a; break;
  case YY3D_FORMAT_L8: v = l; break;
  case YY3D_FORMAT_A8L8: v = a << 8 | l; break;
  default: v = (a >> 4) << 4 | l >> 4; break; // A4L4
  }
  std::memcpy(pixel, &v, Bytes_Per_Pixel(format));
}

// The rectangle (null: whole) cut to the surface.
RECT Clip(const RECT* rect, uint32_t width, uint32_t height)
{
  RECT clipped = rect != nullptr ? *rect : RECT{0, 0, LONG(width), LONG(height)};
  clipped.left = std::max<LONG>(clipped.left, 0);
  clipped.top = std::max<LONG>(clipped.top, 0);
  clipped.right = std::min<LONG>(clipped.right, LONG(width));
  clipped.bottom = std::min<LONG>(clipped.bottom, LONG(height));
  return clipped;
}

} // namespace

YY3DResult Load_Surface_From_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                     const RECT* sourceRect, uint32_t /*filter*/)
{
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  YY3DSurfaceDesc to = {};
  YY3DSurfaceDesc from = {};
  YY3DResult result = RenderDevice::Get_Surface_Desc(destination, &to);
  if (result == YY3D_OK) result = RenderDevice::Get_Surface_Desc(source, &from);
  if (result != YY3D_OK) return result;
  const uint32_t toFormat = Device_To_Engine_Format(to.format);
  const uint32_t fromFormat = Device_To_Engine_Format(from.format);
  if (!Is_Convertible(toFormat) || !Is_Convertible(fromFormat)) return E_FAIL;
  const RECT out = Clip(destinationRect, to.width, to.height);
  const RECT in = Clip(sourceRect, from.width, from.height);
  if (out.left >= out.right || out.top >= out.bottom || in.left >= in.right || in.top >= in.bottom) return YY3D_OK;

  YY3DLockedRect read = {};
  YY3DLockedRect write = {};
  result = RenderDevice::Lock_Surface(source, &read, &in, YY3D_LOCK_READONLY);
  if (result != YY3D_OK) return result;
  result = RenderDevice::Lock_Surface(destination, &write, &out, 0);
  if (result != YY3D_OK) {
    RenderDevice::Unlock_Surface(source);
    return result;
  }
  const uint32_t toWidth = uint32_t(out.right - out.left);
  const uint32_t toHeight = uint32_t(out.bottom - out.top);
  const uint32_t fromWidth = uint32_t(in.right - in.left);
  const uint32_t fromHeight = uint32_t(in.bottom - in.top);
  const uint32_t toBytes = Bytes_Per_Pixel(toFormat);
  const uint32_t fromBytes = Bytes_Per_Pixel(fromFormat);
  for (uint32_t y = 0; y < toHeight; ++y) {
    const auto* row = static_cast<const uint8_t*>(read.bits) + size_t(uint64_t(y) * fromHeight / toHeight) * read.pitch;
    auto* target = static_cast<uint8_t*>(write.bits) + size_t(y) * write.pitch;
    for (uint32_t x = 0; x < toWidth; ++x) {
      const uint32_t sx = uint32_t(uint64_t(x) * fromWidth / toWidth);
      From_ARGB(toFormat, To_ARGB(fromFormat, row + size_t(sx) * fromBytes), target + size_t(x) * toBytes);
    }
  }
  const YY3DResult unlocked = RenderDevice::Unlock_Surface(destination);
  result = RenderDevice::Unlock_Surface(source);
  return unlocked != YY3D_OK ? unlocked : result;
}
