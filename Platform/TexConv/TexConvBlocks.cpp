// Block-compressed images: BC1 decoding and BC7 through the library's own codecs, the rest of BC1
// to BC3 through the squish library; decompression into and compression from the uncompressed
// formats.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <squish.h>

#include "Platform/TexConv/TexConv.h"
#include "Platform/TexConv/TexConvPixels.h"

namespace TexConv {

namespace {

// Turns 4 × 4 texel blocks into pixels and back. Decompress writes BC1 and BC7 straight into
// 32-bit targets through Decode_Into; other pairs of formats go block by block through
// Decode_Block into an R, G, B, A buffer and from there into the target's layout. In the other
// direction Compress loads floats, and Store_New_Image packs them into blocks, or into plain
// pixels for the callers that resize or convert. Operations that return an image build it in a
// local ScratchImage and move it into the caller's result at the end, so a failure leaves that
// result as it was.
int Squish_Flags(uint32_t format)
{
    switch (format) {
    case FORMAT_BC1_UNORM: return squish::kDxt1;
    case FORMAT_BC2_UNORM: return squish::kDxt3;
    case FORMAT_BC3_UNORM: return squish::kDxt5;
    // Zero means squish does not handle the format, and Decode_Block takes it as a refusal. BC7
    // lands here too, so its callers must branch off before they ask for flags.
    default: return 0;
    }
}

uint8_t To_Byte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The four colours of a BC1 block as 32-bit texels in memory order R, G, B, A (or B, G, R, A when
// swapRedBlue). The 5:6:5 endpoints widen to 8 bits by repeating their top bits. Endpoint 0 at or
// below endpoint 1 selects the three-colour form: the midpoint and transparent black.
void Bc1_Palette(const uint8_t block[8], bool swapRedBlue, uint32_t palette[4])
{
    const uint32_t first = uint32_t(block[0]) | uint32_t(block[1]) << 8;
    const uint32_t second = uint32_t(block[2]) | uint32_t(block[3]) << 8;
    const auto widen = [](uint32_t packed, uint32_t& red, uint32_t& green, uint32_t& blue) {
        red = packed >> 11 & 0x1f;
        green = packed >> 5 & 0x3f;
        blue = packed & 0x1f;
        // A 5-bit 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255, so full intensity stays
        // full after widening.
        red = red << 3 | red >> 2;
        green = green << 2 | green >> 4;
        blue = blue << 3 | blue >> 2;
    };
    uint32_t r0, g0, b0, r1, g1, b1;
    widen(first, r0, g0, b0);
    widen(second, r1, g1, b1);
    const auto pack = [swapRedBlue](uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
        // The low byte comes first in memory, so the channel left unshifted is the first byte of
        // the texel.
        return (swapRedBlue ? blue | red << 16 : red | blue << 16) | green << 8 | alpha << 24;
    };
    palette[0] = pack(r0, g0, b0, 255);
    palette[1] = pack(r1, g1, b1, 255);
    // The packed 16-bit values are compared, not the widened colours, because their order is what
    // carries the mode. With reds 0 and 255 in the three-colour form the midpoint is 127, as the
    // division truncates.
    if (first <= second) {
        palette[2] = pack((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, 255);
        palette[3] = 0;
    } else {
        // Thirds between the endpoints: reds 255 and 0 give 170 here and 85 in the next entry.
        palette[2] = pack((2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3, 255);
        palette[3] = pack((r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3, 255);
    }
}

// One row of four 32-bit texels of a decoded block, in memory order (the first channel in the low
// byte: the program runs on little-endian processors only).
static_assert(std::endian::native == std::endian::little);
void Store_Row(uint8_t* out, const uint32_t texels[4], size_t columns)
{
    // A whole row has a constant size, which compilers can turn into a plain 16-byte move. The
    // general copy below writes fewer bytes, so a block that hangs over the right edge does not
    // spill past the row.
    if (columns == 4) {
        std::memcpy(out, texels, 16);
        return;
    }
    std::memcpy(out, texels, columns * 4);
}

// A block format straight into a 32-bit target: `blockTexels(block, texels)` gives a block's
// sixteen texels in the target's byte order, row by row.
template <typename BlockTexels>
void Decode_Into(const Image& image, const Image& target, size_t blockBytes, BlockTexels blockTexels)
{
    uint32_t texels[16];
    // Rounds up, so a height of 5 has two block rows. The second one then stores a single texel
    // row, since rows is min(4, 5 - 4) = 1.
    for (size_t by = 0; by < (image.height + 3) / 4; ++by) {
        // For a block format rowPitch is the distance between rows of blocks, not rows of pixels.
        const uint8_t* block = image.pixels + by * image.rowPitch;
        const size_t rows = std::min<size_t>(4, image.height - by * 4);
        for (size_t bx = 0; bx < (image.width + 3) / 4; ++bx, block += blockBytes) {
            blockTexels(block, texels);
            const size_t columns = std::min<size_t>(4, image.width - bx * 4);
            // Each block row covers four target rows, and each block is 16 bytes wide there: four
            // texels of 4 bytes. The fixed 16 ties this template to 32-bit targets.
            uint8_t* out = target.pixels + by * 4 * target.rowPitch + bx * 16;
            for (size_t y = 0; y < rows; ++y, out += target.rowPitch)
                Store_Row(out, texels + 4 * y, columns);
        }
    }
}

// BC1: each texel is its palette entry.
void Bc1_Texels(const uint8_t* block, bool swapRedBlue, uint32_t texels[16])
{
    uint32_t palette[4];
    Bc1_Palette(block, swapRedBlue, palette);
    for (int y = 0; y < 4; ++y) {
        // Bytes 4 to 7 hold one texel row each, two bits per texel with the leftmost in the lowest
        // bits. An index byte of 0xE4 picks entries 0, 1, 2, 3 from left to right.
        const uint32_t indices = block[4 + y];
        for (int x = 0; x < 4; ++x)
            texels[4 * y + x] = palette[indices >> (2 * x) & 3];
    }
}

} // namespace

void Decode_Bc1_Block(const uint8_t block[8], uint8_t rgba[64])
{
    uint32_t texels[16];
    Bc1_Texels(block, false, texels);
    std::memcpy(rgba, texels, 64);
}

// Decodes one block to sixteen R, G, B, A texels, row by row. Returns false and leaves rgba
// untouched when the format is not one of the four block formats.
bool Decode_Block(uint32_t format, const uint8_t* block, uint8_t rgba[64])
{
    if (format == FORMAT_BC7_UNORM) {
        Decode_Bc7_Block(block, rgba);
        return true;
    }
    // BC1 is taken before the squish branch although Squish_Flags knows it, so both paths through
    // Decompress decode it with the same palette arithmetic.
    if (format == FORMAT_BC1_UNORM) {
        Decode_Bc1_Block(block, rgba);
        return true;
    }
    const int flags = Squish_Flags(format);
    if (flags == 0)
        return false;
    squish::Decompress(rgba, block, flags);
    return true;
}

// Needs a valid block-compressed source and a supported uncompressed target format; anything else
// is E_INVALIDARG.
HRESULT Decompress(const Image& image, uint32_t format, ScratchImage& result)
{
    if (!Is_Valid_Image(image) || !IsCompressed(image.format) || !IsSupported(format) || IsCompressed(format)) {
        return E_INVALIDARG;
    }
    ScratchImage decoded;
    const HRESULT code = decoded.Initialize2D(format, image.width, image.height, 1);
    if (FAILED(code))
        return code;
    const Image& target = *decoded.GetImage(0, 0, 0);
    const size_t unit = Unit_Size(format);
    const size_t blockBytes = Unit_Size(image.format);
    const bool swapRedBlue = format == FORMAT_B8G8R8A8_UNORM;
    const bool bytes = format == FORMAT_R8G8B8A8_UNORM || swapRedBlue;
    // BC1 and BC7 can produce texels in either 32-bit byte order themselves, so they skip the
    // intermediate rgba buffer.
    if (bytes && (image.format == FORMAT_BC1_UNORM || image.format == FORMAT_BC7_UNORM)) {
        if (image.format == FORMAT_BC1_UNORM) {
            Decode_Into(image, target, blockBytes, [swapRedBlue](const uint8_t* block, uint32_t* texels) {
                Bc1_Texels(block, swapRedBlue, texels);
            });
        } else {
            Decode_Into(image, target, blockBytes, [swapRedBlue](const uint8_t* block, uint32_t* texels) {
                Decode_Bc7_Texels(block, swapRedBlue, texels);
            });
        }
        result = std::move(decoded);
        return S_OK;
    }
    // One 1 × 1 float image serves all pixels of the slow path, which saves an allocation per
    // pixel.
    FloatImage texel;
    texel.width = texel.height = 1;
    texel.texels.resize(1);
    uint8_t rgba[64];
    for (size_t by = 0; by < (image.height + 3) / 4; ++by) {
        const uint8_t* blockRow = image.pixels + by * image.rowPitch;
        for (size_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
            // The result needs no check: IsCompressed accepts exactly the four formats that
            // Decode_Block handles.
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
                if (bytes) {
                    uint32_t row[4];
                    // All four texels are built even at the right edge, as rgba always holds a
                    // whole block; Store_Row then writes only the columns inside the image.
                    for (int x = 0; x < 4; ++x, in += 4)
                        row[x] = uint32_t(in[2]) | uint32_t(in[1]) << 8 | uint32_t(in[0]) << 16 | uint32_t(in[3]) << 24;
                    Store_Row(out, row, columns);
                    continue;
                }
                for (size_t x = 0; x < columns; ++x, in += 4, out += unit) {
                    texel.texels[0] = Colour{in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f, in[3] / 255.0f};
                    // A 1 × 1 view onto the target pixel itself, so Store_Float_Image writes in
                    // place and the packing rules stay in one function.
                    const Image one{1, 1, format, unit, unit, out};
                    Store_Float_Image(texel, one, THRESHOLD_DEFAULT);
                }
            }
        }
    }
    result = std::move(decoded);
    return S_OK;
}

// The shared last step of Convert, Compress and Resize. An empty source is refused by
// Initialize2D, which is what makes width - 1 and height - 1 valid further down.
HRESULT Store_New_Image(const FloatImage& source, uint32_t format, float threshold, ScratchImage& result)
{
    ScratchImage made;
    const HRESULT code = made.Initialize2D(format, source.width, source.height, 1);
    if (FAILED(code))
        return code;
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
            // Bit i of the mask is texel i, row by row from the top left. For an image 5 wide, the
            // second block of a full block row has just its first column inside, which gives
            // 0x1111.
            for (size_t i = 0; i < 16; ++i) {
                const size_t x = bx * 4 + i % 4;
                const size_t y = by * 4 + i / 4;
                if (x < source.width && y < source.height)
                    mask |= 1 << i;
                const Colour& c = source.At(std::min(x, source.width - 1), std::min(y, source.height - 1));
                rgba[i * 4 + 0] = To_Byte(c.r);
                rgba[i * 4 + 1] = To_Byte(c.g);
                rgba[i * 4 + 2] = To_Byte(c.b);
                // BC1 alpha is on or off, so the threshold decides it here; the other block
                // formats keep the graded value.
                rgba[i * 4 + 3] = format == FORMAT_BC1_UNORM ? (c.a >= threshold ? 255 : 0) : To_Byte(c.a);
            }
            uint8_t* block = target.pixels + by * target.rowPitch + bx * blockBytes;
            if (format == FORMAT_BC7_UNORM) {
                // The BC7 encoder gets no mask, so the repeated edge texels count in its fit. They
                // continue the picture instead of pulling in unrelated colours.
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
    if (!Is_Valid_Image(image) || IsCompressed(image.format) || !IsCompressed(format))
        return E_INVALIDARG;
    FloatImage floats = Load_Float_Image(image);
    // Block formats here are unsigned, so signed sources move from -1..1 to 0..1 first; a stored 0
    // becomes 0.5. Without this the negative half would clamp to 0.
    Match_Sign(floats, Is_Signed(image.format), false);
    return Store_New_Image(floats, format, threshold, result);
}

} // namespace TexConv
