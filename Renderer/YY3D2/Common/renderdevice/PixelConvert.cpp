/*
 * Converts a rectangle of texels by decoding each one into a 32-bit alpha, red, green, blue word
 * and encoding that word in the destination's format. Convert_Pixels drives the work: it rejects
 * empty input, hands bump destinations to Generate_Bump_Map, and otherwise runs decode, optional
 * colour shift and encode per texel, at equal size or resampled. Only after an equal-size copy can
 * it also halve the source in place. Nothing is kept between calls; the caller owns the buffers,
 * and pitches are in bytes.
 */
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

namespace {

// The byte-wise readers and writers here fix the order as lowest byte first and put no alignment
// demand on the pointer, which matters because pitches and 3-byte texels can place a texel at an
// odd address.
uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Write16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The weights add up to 65536, so the shift by 16 divides by their sum: white gives 255 and black
// 0, and the sum stays within 32 bits.
uint32_t Bump_Source_Luminance(uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (13926 * r + 46885 * g + 4725 * b) >> 16;
}

// Doubles as the test for a bump destination: Convert_Pixels takes the bump path when the result
// is not 0.
uint32_t Bump_Texel_Bytes(uint32_t format)
{
    switch (format) {
    case YY3D_FORMAT_U8V8:
    case YY3D_FORMAT_L6V5U5: return 2;
    case YY3D_FORMAT_X8L8V8U8: return 4;
    default: return 0;
    }
}

// A bump (offset) map from the luminance of the source: du from the left and right neighbours, dv
// from the rows below and above. Neighbours follow the memory order of the rows (a row's first
// texel has the last texel of the row before on its left); the image's first and last texels and
// its first and last rows are their own neighbours. A source of another size is read by nearest
// texel at the destination's size.
void Generate_Bump_Map(uint8_t* destination, uint32_t width, uint32_t height, uint32_t destinationPitch,
                       uint32_t destinationFormat, const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                       uint32_t sourcePitch, uint32_t sourceFormat, uint32_t sourceBytes, const uint8_t* palette,
                       uint32_t paletteEntrySize)
{
    // Starting from zero means a texel that Decode_Texel refuses counts as black. The whole image
    // is reduced to luminance first because the second pass looks at the rows above and below.
    std::vector<int32_t> luminance(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        // The product is formed in 64 bits so large images do not overflow, and since y is below
        // height the result stays below sourceHeight. With 4 source rows and 8 destination rows, y
        // = 5 reads row 2.
        const uint32_t sy = uint32_t(uint64_t(y) * sourceHeight / height);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx = uint32_t(uint64_t(x) * sourceWidth / width);
            uint32_t argb = 0;
            if (Decode_Texel(sourceFormat, source + size_t(sy) * sourcePitch + size_t(sx) * sourceBytes, palette,
                             paletteEntrySize, argb)) {
                luminance[size_t(y) * width + x] = int32_t(Bump_Source_Luminance(argb));
            }
        }
    }
    const size_t count = luminance.size();
    const uint32_t bytes = Bump_Texel_Bytes(destinationFormat);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t above = y == 0 ? 0 : y - 1;
        const uint32_t below = y + 1 < height ? y + 1 : y;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const int32_t l0 = luminance[i];
            const int32_t left = luminance[i == 0 ? 0 : i - 1];
            const int32_t right = luminance[i + 1 < count ? i + 1 : i];
            // A texel darker than both neighbours uses only its step to the left one, so a thin
            // dark line still gives a slope. With left 100, centre 40 and right 90, du is 60, not
            // 10.
            const int32_t du = l0 < left && l0 < right ? left - l0 : left - right;
            const int32_t dv = luminance[size_t(below) * width + x] - luminance[size_t(above) * width + x];
            uint8_t* out = destination + size_t(y) * destinationPitch + size_t(x) * bytes;
            switch (destinationFormat) {
            case YY3D_FORMAT_U8V8:
                out[0] = uint8_t(du & 0xFF);
                out[1] = uint8_t(dv & 0xFF);
                break;
            case YY3D_FORMAT_L6V5U5:
                // The slopes lose their low three bits and keep five in two's complement: du = -16
                // becomes -2, stored as 30. The upper six-bit field gets 31 for luminance 0 or 1
                // and 15 otherwise.
                Write16(out, uint32_t(((dv >> 3) & 31) << 5 | ((du >> 3) & 31)) | (l0 <= 1 ? 0x7C00u : 0x3C00u));
                break;
            default:
                out[0] = uint8_t(du & 0xFF);
                out[1] = uint8_t(dv & 0xFF);
                out[2] = l0 <= 1 ? 0x7F : 0x3F;
                out[3] = 0;
                break;
            }
        }
    }
}

} // namespace

// Bump formats get 0 here, so they are not accepted as a source, and as a destination they must be
// recognised before this size is tested.
uint32_t Texel_Bytes(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_R8G8B8: return 3;
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8: return 4;
    case YY3D_FORMAT_R5G6B5:
    case YY3D_FORMAT_A1R5G5B5:
    case YY3D_FORMAT_A4R4G4B4: return 2;
    case YY3D_FORMAT_R3G3B2:
    case YY3D_FORMAT_A8:
    case YY3D_FORMAT_P8:
    case YY3D_FORMAT_L8: return 1;
    default: return 0;
    }
}

// Narrow channels are shifted up to eight bits without filling the low bits, so a full 5-bit
// channel decodes to 248 and a full 6-bit one to 252. Formats without alpha report 255, except
// X8R8G8B8, whose top byte is passed on as stored. On false, argb is left unchanged.
bool Decode_Texel(uint32_t format, const uint8_t* t, const uint8_t* palette, uint32_t paletteEntrySize, uint32_t& argb)
{
    switch (format) {
    case YY3D_FORMAT_R8G8B8: argb = Pack(255, t[2], t[1], t[0]); return true;
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8: argb = Read32(t); return true;
    case YY3D_FORMAT_R5G6B5: {
        const uint32_t v = Read16(t);
        argb = Pack(255, (v >> 11) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
        return true;
    }
    case YY3D_FORMAT_A1R5G5B5: {
        const uint32_t v = Read16(t);
        argb = Pack((v & 0x8000) != 0 ? 255 : 0, ((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
        return true;
    }
    case YY3D_FORMAT_A4R4G4B4: {
        const uint32_t v = Read16(t);
        argb = Pack((v >> 12) << 4, ((v >> 8) & 0xF) << 4, ((v >> 4) & 0xF) << 4, (v & 0xF) << 4);
        return true;
    }
    // Blue relies on Pack masking to eight bits: 0xFF << 6 is 0x3FC0, of which 0xC0 remains.
    case YY3D_FORMAT_R3G3B2: argb = Pack(255, t[0] & 0xE0, (t[0] & 0x1C) << 3, t[0] << 6); return true;
    case YY3D_FORMAT_A8: argb = Pack(t[0], 0, 0, 0); return true;
    case YY3D_FORMAT_L8: argb = Pack(255, t[0], t[0], t[0]); return true;
    case YY3D_FORMAT_P8: {
        if (palette == nullptr)
            return false;
        const uint8_t* e = palette + size_t(t[0]) * paletteEntrySize;
        if (paletteEntrySize == 3) {
            argb = Pack(255, e[0], e[1], e[2]);
            return true;
        }
        if (paletteEntrySize == 4) {
            argb = Pack(e[0], e[1], e[2], e[3]);
            return true;
        }
        return false;
    }
    default: return false;
    }
}

// Keeps the top bits of each channel with no rounding, which undoes the shifts of Decode_Texel, so
// a 16-bit colour survives a round trip. P8 is not encoded: it can only be a source.
bool Encode_Texel(uint32_t format, uint32_t argb, uint8_t* t)
{
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
    case YY3D_FORMAT_R8G8B8:
        t[0] = uint8_t(b);
        t[1] = uint8_t(g);
        t[2] = uint8_t(r);
        return true;
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8: Write32(t, argb); return true;
    // The decoded white of this format, 248, 252, 248, gives 0xF800 | 0x07E0 | 0x1F = 0xFFFF
    // again.
    case YY3D_FORMAT_R5G6B5: Write16(t, (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); return true;
    case YY3D_FORMAT_A1R5G5B5:
        // The single alpha bit is set for every alpha other than 0, not from the middle of the
        // range upwards.
        Write16(t, (a != 0 ? 0x8000u : 0u) | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
        return true;
    case YY3D_FORMAT_A4R4G4B4: Write16(t, (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4); return true;
    case YY3D_FORMAT_R3G3B2: t[0] = uint8_t((r & 0xE0) | (g & 0xE0) >> 3 | b >> 6); return true;
    // An alpha-only destination takes the blue channel: grey alpha masks are stored as colour.
    case YY3D_FORMAT_A8: t[0] = uint8_t(b); return true;
    case YY3D_FORMAT_L8: t[0] = uint8_t((13926 * r + 46885 * g + 4725 * b) >> 16); return true;
    default: return false;
    }
}

bool Has_Colour_Shift(const float* shift)
{
    // A null shift counts as no shift. Convert_Pixels depends on this, because Shift_Colour reads
    // the three values without a test of its own.
    return shift != nullptr && (shift[0] != 0.0f || shift[1] != 0.0f || shift[2] != 0.0f);
}

uint32_t Shift_Colour(uint32_t argb, const float* shift)
{
    float colour[3] = {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                       float(argb & 0xFF) / 255.0f};
    Recolor_HSV(colour, shift[0], shift[1], shift[2]);
    // Truncates instead of rounding, so 0.5 becomes 127.
    const auto channel = [](float v) { return uint32_t(v * 255.0f) & 0xFF; };
    return (argb & 0xFF000000u) | channel(colour[0]) << 16 | channel(colour[1]) << 8 | channel(colour[2]);
}

void Convert_Pixels(uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                    uint32_t destinationPitch, uint32_t destinationFormat, uint8_t* source, uint32_t sourceWidth,
                    uint32_t sourceHeight, uint32_t sourcePitch, uint32_t sourceFormat, const uint8_t* palette,
                    uint32_t paletteEntrySize, bool reduce, const float* shift)
{
    const uint32_t sourceBytes = Texel_Bytes(sourceFormat);
    const uint32_t destinationBytes = Texel_Bytes(destinationFormat);
    if (destination == nullptr || source == nullptr || sourceBytes == 0)
        return;
    if (destinationWidth == 0 || destinationHeight == 0 || sourceWidth == 0 || sourceHeight == 0)
        return;
    // This has to come before the test of destinationBytes, which is 0 for bump formats. The
    // colour shift and the reduce pass do not take part in this path.
    if (Bump_Texel_Bytes(destinationFormat) != 0) {
        Generate_Bump_Map(destination, destinationWidth, destinationHeight, destinationPitch, destinationFormat, source,
                          sourceWidth, sourceHeight, sourcePitch, sourceFormat, sourceBytes, palette, paletteEntrySize);
        return;
    }
    if (destinationBytes == 0)
        return;
    const bool shifted = Has_Colour_Shift(shift);
    const auto convert = [&](const uint8_t* from, uint8_t* to) {
        uint32_t argb = 0;
        // A texel that cannot be decoded, such as P8 without a palette, leaves its destination
        // texel as it was.
        if (!Decode_Texel(sourceFormat, from, palette, paletteEntrySize, argb))
            return;
        if (shifted)
            argb = Shift_Colour(argb, shift);
        Encode_Texel(destinationFormat, argb, to);
    };
    // The resampling branch returns at its end, so reduce has no effect when the sizes differ.
    if (destinationWidth != sourceWidth || destinationHeight != sourceHeight) {
        for (uint32_t y = 0; y < destinationHeight; ++y) {
            const uint32_t sy = uint32_t(uint64_t(y) * sourceHeight / destinationHeight);
            for (uint32_t x = 0; x < destinationWidth; ++x) {
                const uint32_t sx = uint32_t(uint64_t(x) * sourceWidth / destinationWidth);
                convert(source + size_t(sy) * sourcePitch + size_t(sx) * sourceBytes,
                        destination + size_t(y) * destinationPitch + size_t(x) * destinationBytes);
            }
        }
        return;
    }
    for (uint32_t y = 0; y < destinationHeight; ++y) {
        for (uint32_t x = 0; x < destinationWidth; ++x) {
            convert(source + size_t(y) * sourcePitch + size_t(x) * sourceBytes,
                    destination + size_t(y) * destinationPitch + size_t(x) * destinationBytes);
        }
    }
    // The next level is written over the source only after the whole level was converted, and rows
    // and columns are visited so that no 2 × 2 block is read after its spot was overwritten.
    if (!reduce || sourceWidth < 2 || sourceHeight < 2)
        return;
    // Halving rounds down, so the last row or column of an odd size is left out: 5 × 5 gives 2 ×
    // 2. The result keeps the source's pitch and does not include the colour shift.
    for (uint32_t r = 0; r < sourceHeight / 2; ++r) {
        for (uint32_t c = 0; c < sourceWidth / 2; ++c) {
            uint32_t sum = 0;
            bool decoded = true;
            for (uint32_t k = 0; k < 4; ++k) {
                uint32_t argb = 0;
                const uint8_t* texel =
                    source + size_t(2 * r + k / 2) * sourcePitch + size_t(2 * c + k % 2) * sourceBytes;
                decoded = decoded && Decode_Texel(sourceFormat, texel, palette, paletteEntrySize, argb);
                // Each channel is divided by four before adding, so a sum is at most 4 × 63 = 252
                // and never carries into the channel above it. Four white texels therefore average
                // to 252, not 255.
                sum += (argb >> 2) & 0x3F3F3F3Fu;
            }
            if (decoded)
                Encode_Texel(sourceFormat, sum, source + size_t(r) * sourcePitch + size_t(c) * sourceBytes);
        }
    }
}
