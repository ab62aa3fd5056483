#pragma once
// The inside of the texture conversion library: uncompressed images as rows of four floats per
// pixel (red, green, blue, alpha), and the checks every operation starts with.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/TexConv/TexConv.h"

namespace TexConv {

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// width × height colours, row by row.
struct FloatImage {
    size_t width = 0;
    size_t height = 0;
    std::vector<Colour> texels;

    Colour& At(size_t x, size_t y) { return texels[y * width + x]; }
    const Colour& At(size_t x, size_t y) const { return texels[y * width + x]; }
};

// Whether the image names pixels, a size and a supported format, and its pitches hold its rows.
bool Is_Valid_Image(const Image& image);
// Whether the format reads as signed (-1..1).
bool Is_Signed(uint32_t format);
// Colour channels moved between the unsigned 0..1 and the signed -1..1 range.
void Match_Sign(FloatImage& image, bool fromSigned, bool toSigned);
// An uncompressed image read into floats (uncompressed formats only).
FloatImage Load_Float_Image(const Image& image);
// Floats written into an uncompressed image of the same size (a one-bit alpha against threshold).
void Store_Float_Image(const FloatImage& source, const Image& target, float threshold);
// The floats of an image that may be block-compressed (decoded first; empty when that failed).
FloatImage Load_Any_Image(const Image& image);
// Floats written into a new one-level image of the format (compressed when it is a block format).
HRESULT Store_New_Image(const FloatImage& source, uint32_t format, float threshold, ScratchImage& result);
// The filtered copy of an image in floats; false when the filter cannot make the size.
bool Resize_Float_Image(const FloatImage& source, size_t width, size_t height, uint32_t filter, FloatImage& result);

} // namespace TexConv
