// Block-compressed images: BC1 to BC3 through the squish library, BC7 through the library's own
// codec; decompression into and compression from the uncompressed formats.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <squish.h>

#include "Platform/TexConv/TexConv.h"
#include "Platform/TexConv/TexConvPixels.h"

namespace TexConv {

namespace {

int Squish_Flags(uint32_t format)
{
  switch (format) {
  case FORMAT_BC1_UNORM: return squish::kDxt1;
  case FORMAT_BC2_UNORM: return squish::kDxt3;
  case FORMAT_BC3_UNORM: return squish::kDxt5;
  default: return 0;
  }
}

uint8_t To_Byte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

} // namespace

bool Decode_Block(uint32_t format, const uint8_t* block, uint8_t rgba[64])
{
  if (format == FORMAT_BC7_UNORM) {
    Decode_Bc7_Block(block, rgba);
    return true;
  }
  const int flags = Squish_Flags(format);
  if (flags == 0) return false;
  squish::Decompress(rgba, block, flags);
  return true;
}

HRESULT Decompress(const Image& image, uint32_t format, ScratchImage& result)
{
  if (!Is_Valid_Image(image) || !IsCompressed(image.format) || !IsSupported(format) || IsCompressed(format)) {
    return E_INVALIDARG;
  }
  ScratchImage decoded;
  const HRESULT code = decoded.Initialize2D(format, image.width, image.height, 1);
  if (FAILED(code)) return code;
  const Image& target = *decoded.GetImage(0, 0, 0);
  const size_t unit = Unit_Size(format);
  const size_t blockBytes = Unit_Size(image.format);
  const bool swapRedBlue = format == FORMAT_B8G8R8A8_UNORM;
  const bool bytes = format == FORMAT_R8G8B8A8_UNORM || swapRedBlue;
  FloatImage texel;
  texel.width = texel.height = 1;
  texel.texels.resize(1);
  uint8_t rgba[64];
  for (size_t by = 0; by < (image.height + 3) / 4; ++by) {
    const uint8_t* blockRow = image.pixels + by * image.rowPitch;
    for (size_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
      Decode_Block(image.format, blockRow + bx * blockBytes, rgba);
      const size_t columns = std::min<size_t>(4, image.width - bx * 4);
      const size_t rows = std::min<size_t>(4, image.height - by * 4);
      for (size_t y = 0; y < rows; ++y) {
        uint8_t* out = target.pixels + (by * 4 + y) * target.rowPitch + bx * 4 * unit;
        const uint8_t* in = rgba + y * 16;
        if (bytes && !swapRedBlue) {
          std::memcpy(out, in, columns * 4);
          continue;
        }
        for (size_t x = 0; x < columns; ++x, in += 4, out += unit) {
          if (bytes) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
            continue;
          }
          texel.texels[0] = Colour{in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f, in[3] / 255.0f};
          const Image one{1, 1, format, unit, unit, out};
          Store_Float_Image(texel, one, THRESHOLD_DEFAULT);
        }
      }
    }
  }
  result = std::move(decoded);
  return S_OK;
}

HRESULT Store_New_Image(const FloatImage& source, uint32_t format, float threshold, ScratchImage& result)
{
  ScratchImage made;
  const HRESULT code = made.Initialize2D(format, source.width, source.height, 1);
  if (FAILED(code)) return code;
  const Image& target = *made.GetImage(0, 0, 0);
  if (!IsCompressed(format)) {
    Store_Float_Image(source, target, threshold);
    result = std::move(made);
    return S_OK;
  }
  const size_t blockBytes = Unit_Size(format);
  uint8_t rgba[64];
  for (size_t by = 0; by < (source.height + 3) / 4; ++by) {
    for (size_t bx = 0; bx < (source.width + 3) / 4; ++bx) {
      // Texels past the image's edge repeat the last column and row; squish leaves them out.
      int mask = 0;
      for (size_t i = 0; i < 16; ++i) {
        const size_t x = bx * 4 + i % 4;
        const size_t y = by * 4 + i / 4;
        if (x < source.width && y < source.height) mask |= 1 << i;
        const Colour& c = source.At(std::min(x, source.width - 1), std::min(y, source.height - 1));
        rgba[i * 4 + 0] = To_Byte(c.r);
        rgba[i * 4 + 1] = To_Byte(c.g);
        rgba[i * 4 + 2] = To_Byte(c.b);
        rgba[i * 4 + 3] = format == FORMAT_BC1_UNORM ? (c.a >= threshold ? 255 : 0) : To_Byte(c.a);
      }
      uint8_t* block = target.pixels + by * target.rowPitch + bx * blockBytes;
      if (format == FORMAT_BC7_UNORM) {
        Encode_Bc7_Mode6_Block(rgba, block);
      } else {
        squish::CompressMasked(rgba, mask, block, Squish_Flags(format));
      }
    }
  }
  result = std::move(made);
  return S_OK;
}

HRESULT Compress(const Image& image, uint32_t format, uint32_t /*compress*/, float threshold, ScratchImage& result)
{
  if (!Is_Valid_Image(image) || IsCompressed(image.format) || !IsCompressed(format)) return E_INVALIDARG;
  FloatImage floats = Load_Float_Image(image);
  Match_Sign(floats, Is_Signed(image.format), false);
  return Store_New_Image(floats, format, threshold, result);
}

} // namespace TexConv
