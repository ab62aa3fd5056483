// Scratch images, the format table, reading and writing uncompressed pixels as floats, and the
// conversion between uncompressed formats.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/TexConv/TexConv.h"
#include "Platform/TexConv/TexConvPixels.h"

namespace TexConv {

namespace {

// The largest image any operation makes: 2 GiB.
constexpr size_t MAX_IMAGE_BYTES = size_t(1) << 31;

// Maps the largest code to exactly 1: a 5-bit 31 gives 1.0, and an 8-bit 51 gives 0.2. The value
// must already be cut down to its bits.
float Unorm(uint32_t value, uint32_t bits)
{
    return float(value) / float((1u << bits) - 1);
}

// The clamp guarantees that the result fits in its bits, which Write_Pixel relies on when it joins
// fields without masking. At 5 bits, 0.5 becomes 15.5 and rounds to 16.
uint32_t To_Unorm(float value, uint32_t bits)
{
    const float top = float((1u << bits) - 1);
    return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * top));
}

// Both -128 and -127 read as -1: -128 / 127 falls just below it and the max lifts it back.
float Snorm8(uint8_t value)
{
    return std::max(-1.0f, float(int8_t(value)) / 127.0f);
}
// Scales by 127, so -1 is stored as -127 (0x81) and -128 is never written.
uint8_t To_Snorm8(float value)
{
    return uint8_t(int8_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f)));
}

// Puts the low byte first whatever the processor, and needs no alignment of the pixel pointer.
uint16_t Read16(const uint8_t* pixel)
{
    return uint16_t(pixel[0] | pixel[1] << 8);
}
void Write16(uint8_t* pixel, uint32_t value)
{
    pixel[0] = uint8_t(value);
    pixel[1] = uint8_t(value >> 8);
}

// Unpacks one pixel. Channels that the R8 and R8G8 formats lack keep the defaults of Colour, and a
// format without a case, block formats included, returns a default Colour.
Colour Read_Pixel(uint32_t format, const uint8_t* p)
{
    Colour c;
    switch (format) {
    case FORMAT_R8G8B8A8_UNORM: return {Unorm(p[0], 8), Unorm(p[1], 8), Unorm(p[2], 8), Unorm(p[3], 8)};
    case FORMAT_B8G8R8A8_UNORM: return {Unorm(p[2], 8), Unorm(p[1], 8), Unorm(p[0], 8), Unorm(p[3], 8)};
    // The fourth byte carries no alpha, so it is ignored and the pixel reads as opaque.
    case FORMAT_B8G8R8X8_UNORM: return {Unorm(p[2], 8), Unorm(p[1], 8), Unorm(p[0], 8), 1.0f};
    case FORMAT_B5G6R5_UNORM: {
        const uint32_t v = Read16(p);
        // Red sits in the top bits: 0xF800 reads as red 1.0 with green and blue 0.
        return {Unorm(v >> 11, 5), Unorm(v >> 5 & 63, 6), Unorm(v & 31, 5), 1.0f};
    }
    case FORMAT_B5G5R5A1_UNORM: {
        const uint32_t v = Read16(p);
        return {Unorm(v >> 10 & 31, 5), Unorm(v >> 5 & 31, 5), Unorm(v & 31, 5), float(v >> 15)};
    }
    case FORMAT_B4G4R4A4_UNORM: {
        const uint32_t v = Read16(p);
        return {Unorm(v >> 8 & 15, 4), Unorm(v >> 4 & 15, 4), Unorm(v & 15, 4), Unorm(v >> 12, 4)};
    }
    case FORMAT_A8_UNORM: return {0.0f, 0.0f, 0.0f, Unorm(p[0], 8)};
    case FORMAT_R8_UNORM: c.r = Unorm(p[0], 8); return c;
    case FORMAT_R8G8_UNORM:
        c.r = Unorm(p[0], 8);
        c.g = Unorm(p[1], 8);
        return c;
    case FORMAT_R8G8_SNORM:
        c.r = Snorm8(p[0]);
        c.g = Snorm8(p[1]);
        return c;
    default: return c;
    }
}

// The counterpart of Read_Pixel with the same bit layouts, so the two must change together.
// Channels the format does not store are dropped, and a format without a case leaves the bytes
// alone.
void Write_Pixel(uint32_t format, const Colour& c, float threshold, uint8_t* p)
{
    switch (format) {
    case FORMAT_R8G8B8A8_UNORM:
        p[0] = uint8_t(To_Unorm(c.r, 8));
        p[1] = uint8_t(To_Unorm(c.g, 8));
        p[2] = uint8_t(To_Unorm(c.b, 8));
        p[3] = uint8_t(To_Unorm(c.a, 8));
        break;
    case FORMAT_B8G8R8A8_UNORM:
    case FORMAT_B8G8R8X8_UNORM:
        p[0] = uint8_t(To_Unorm(c.b, 8));
        p[1] = uint8_t(To_Unorm(c.g, 8));
        p[2] = uint8_t(To_Unorm(c.r, 8));
        // The spare byte is written as 255, so the pixel is opaque if its bytes are later taken as
        // B, G, R, A.
        p[3] = format == FORMAT_B8G8R8X8_UNORM ? 255 : uint8_t(To_Unorm(c.a, 8));
        break;
    case FORMAT_B5G6R5_UNORM: Write16(p, To_Unorm(c.r, 5) << 11 | To_Unorm(c.g, 6) << 5 | To_Unorm(c.b, 5)); break;
    case FORMAT_B5G5R5A1_UNORM:
        // One bit of alpha cannot be rounded usefully, so the caller's threshold decides it; an
        // alpha equal to the threshold counts as opaque. The other formats ignore the threshold.
        Write16(p,
                (c.a >= threshold ? 0x8000u : 0u) | To_Unorm(c.r, 5) << 10 | To_Unorm(c.g, 5) << 5 | To_Unorm(c.b, 5));
        break;
    case FORMAT_B4G4R4A4_UNORM:
        Write16(p, To_Unorm(c.a, 4) << 12 | To_Unorm(c.r, 4) << 8 | To_Unorm(c.g, 4) << 4 | To_Unorm(c.b, 4));
        break;
    case FORMAT_A8_UNORM: p[0] = uint8_t(To_Unorm(c.a, 8)); break;
    case FORMAT_R8_UNORM: p[0] = uint8_t(To_Unorm(c.r, 8)); break;
    case FORMAT_R8G8_UNORM:
        p[0] = uint8_t(To_Unorm(c.r, 8));
        p[1] = uint8_t(To_Unorm(c.g, 8));
        break;
    case FORMAT_R8G8_SNORM:
        p[0] = To_Snorm8(c.r);
        p[1] = To_Snorm8(c.g);
        break;
    default: break;
    }
}

} // namespace

// ---- the format table ----

bool IsSupported(uint32_t format)
{
    // Unit_Size is the one table of known formats, so a new format becomes supported by getting a
    // size there. It then also needs its cases in the pixel or block code.
    return Unit_Size(format) != 0;
}

bool IsCompressed(uint32_t format)
{
    return format == FORMAT_BC1_UNORM || format == FORMAT_BC2_UNORM || format == FORMAT_BC3_UNORM ||
           format == FORMAT_BC7_UNORM;
}

bool Is_Signed(uint32_t format)
{
    return format == FORMAT_R8G8_SNORM;
}

// Bytes per pixel, or per 4 × 4 block for the block formats; 0 marks an unknown format.
size_t Unit_Size(uint32_t format)
{
    switch (format) {
    case FORMAT_R8G8B8A8_UNORM:
    case FORMAT_B8G8R8A8_UNORM:
    case FORMAT_B8G8R8X8_UNORM: return 4;
    case FORMAT_R8G8_UNORM:
    case FORMAT_R8G8_SNORM:
    case FORMAT_B5G6R5_UNORM:
    case FORMAT_B5G5R5A1_UNORM:
    case FORMAT_B4G4R4A4_UNORM: return 2;
    case FORMAT_R8_UNORM:
    case FORMAT_A8_UNORM: return 1;
    case FORMAT_BC1_UNORM: return 8;
    case FORMAT_BC2_UNORM:
    case FORMAT_BC3_UNORM:
    case FORMAT_BC7_UNORM: return 16;
    default: return 0;
    }
}

// Gives the tight pitches. A 5 × 5 BC1 image has 2 × 2 blocks of 8 bytes, so rowPitch is 16 and
// slicePitch 32. When it returns false the outputs must not be used, as rowPitch may already have
// been written.
bool Compute_Pitch(uint32_t format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch)
{
    const size_t unit = Unit_Size(format);
    if (unit == 0 || width == 0 || height == 0 || width > MAX_IMAGE_BYTES || height > MAX_IMAGE_BYTES)
        return false;
    const bool blocks = IsCompressed(format);
    const size_t columns = blocks ? (width + 3) / 4 : width;
    const size_t rows = blocks ? (height + 3) / 4 : height;
    rowPitch = columns * unit;
    // Dividing the limit tests the product without computing it, so an oversized image cannot
    // overflow into a small one.
    if (rowPitch > MAX_IMAGE_BYTES || rows > MAX_IMAGE_BYTES / rowPitch)
        return false;
    slicePitch = rowPitch * rows;
    return true;
}

bool Is_Valid_Image(const Image& image)
{
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    if (image.pixels == nullptr || !Compute_Pitch(image.format, image.width, image.height, rowPitch, slicePitch)) {
        return false;
    }
    // Wider rows than needed are accepted, so code that reads a caller's image must step by its
    // rowPitch and not by the tight pitch. The length of the buffer cannot be seen from here and
    // is up to the caller.
    return image.rowPitch >= rowPitch;
}

// ---- scratch images ----

HRESULT ScratchImage::Initialize2D(uint32_t format, size_t width, size_t height, size_t mipLevels)
{
    // Old contents go first, so a refused call leaves the object empty, and pointers from an
    // earlier GetImage are no longer valid.
    Release();
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    if (!Compute_Pitch(format, width, height, rowPitch, slicePitch)) {
        // Sound arguments that failed anyway mean the image is over the size limit, which is
        // reported apart from a bad format or an empty size.
        return IsSupported(format) && width != 0 && height != 0 ? E_OUTOFMEMORY : E_INVALIDARG;
    }
    size_t fullChain = 1;
    // Counts levels until both sides are 1, with the shorter side staying at 1: 8 × 2, 4 × 1, 2 ×
    // 1 and 1 × 1 make four.
    for (size_t w = width, h = height; w > 1 || h > 1; w = std::max<size_t>(1, w / 2), h = std::max<size_t>(1, h / 2)) {
        ++fullChain;
    }
    if (mipLevels == 0)
        mipLevels = fullChain;
    if (mipLevels > fullChain)
        return E_INVALIDARG;

    size_t total = 0;
    size_t w = width;
    size_t h = height;
    for (size_t level = 0; level < mipLevels; ++level) {
        // Cannot fail here, since no level is larger than the size accepted above.
        Compute_Pitch(format, w, h, rowPitch, slicePitch);
        images.push_back(Image{w, h, format, rowPitch, slicePitch, nullptr});
        total += slicePitch;
        // Tested after each level, so the sum never runs far past the limit. Release drops the
        // entries already added, whose pixel pointers are still null.
        if (total > MAX_IMAGE_BYTES) {
            Release();
            return E_OUTOFMEMORY;
        }
        w = std::max<size_t>(1, w / 2);
        h = std::max<size_t>(1, h / 2);
    }
    // The trailing parentheses zero the memory, so pixels nobody writes are 0.
    pixels.reset(new uint8_t[total]());
    pixelBytes = total;
    uint8_t* next = pixels.get();
    // Levels lie back to back, largest first. A 4 × 4 image of 4-byte pixels has levels of 64, 16
    // and 4 bytes at offsets 0, 64 and 80.
    for (Image& image : images) {
        image.pixels = next;
        next += image.slicePitch;
    }
    // Records the resolved level count, not the 0 that may have been passed in.
    metadata = TexMetadata{width, height, 1, 1, mipLevels, format};
    return S_OK;
}

HRESULT ScratchImage::InitializeFromImage(const Image& image)
{
    if (!Is_Valid_Image(image))
        return E_INVALIDARG;
    const HRESULT result = Initialize2D(image.format, image.width, image.height, 1);
    if (FAILED(result))
        return result;
    const Image& target = images[0];
    // Counts stored rows, which are rows of blocks for block formats: an 8 × 8 BC1 image has 32 /
    // 16 = 2. Padding in the source rows is left behind.
    const size_t rows = target.slicePitch / target.rowPitch;
    for (size_t row = 0; row < rows; ++row) {
        std::memcpy(target.pixels + row * target.rowPitch, image.pixels + row * image.rowPitch, target.rowPitch);
    }
    return S_OK;
}

void ScratchImage::Release()
{
    metadata = TexMetadata{};
    images.clear();
    pixels.reset();
    pixelBytes = 0;
}

// Holds one item and one slice, so other indices give null, as does a level past the last. The
// pointer is good until the object is released or initialised again.
const Image* ScratchImage::GetImage(size_t mip, size_t item, size_t slice) const
{
    if (item != 0 || slice != 0 || mip >= images.size())
        return nullptr;
    return &images[mip];
}

// ---- floats ----

FloatImage Load_Float_Image(const Image& image)
{
    // Makes no checks of its own: callers pass a valid, uncompressed image, as the loop steps by
    // one unit per pixel.
    FloatImage result;
    result.width = image.width;
    result.height = image.height;
    result.texels.resize(image.width * image.height);
    const size_t unit = Unit_Size(image.format);
    for (size_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels + y * image.rowPitch;
        for (size_t x = 0; x < image.width; ++x)
            result.At(x, y) = Read_Pixel(image.format, row + x * unit);
    }
    return result;
}

// The target's size drives the loop, so the source must be at least as large. Writes go through
// the target's pixel pointer into memory it does not own.
void Store_Float_Image(const FloatImage& source, const Image& target, float threshold)
{
    const size_t unit = Unit_Size(target.format);
    for (size_t y = 0; y < target.height; ++y) {
        uint8_t* row = target.pixels + y * target.rowPitch;
        for (size_t x = 0; x < target.width; ++x)
            Write_Pixel(target.format, source.At(x, y), threshold, row + x * unit);
    }
}

// Shifts colours between the 0..1 and -1..1 ranges, leaving alpha as it is. Unsigned 0.25 becomes
// -0.5, and signed 0 becomes 0.5.
void Match_Sign(FloatImage& image, bool fromSigned, bool toSigned)
{
    if (fromSigned == toSigned)
        return;
    for (Colour& c : image.texels) {
        for (float* channel : {&c.r, &c.g, &c.b})
            *channel = toSigned ? *channel * 2.0f - 1.0f : (*channel + 1.0f) * 0.5f;
    }
}

HRESULT Convert(const Image& image, uint32_t format, uint32_t /*filter*/, float threshold, ScratchImage& result)
{
    if (!Is_Valid_Image(image) || IsCompressed(image.format) || !IsSupported(format) || IsCompressed(format)) {
        return E_INVALIDARG;
    }
    FloatImage floats = Load_Float_Image(image);
    // Done between loading and storing, because storing clamps: without the shift, negative values
    // would be lost in an unsigned target.
    Match_Sign(floats, Is_Signed(image.format), Is_Signed(format));
    return Store_New_Image(floats, format, threshold, result);
}

// Block formats pass through 8-bit R, G, B, A on the way to floats. A failed decompression gives a
// default FloatImage rather than an error code, so callers have to test for that.
FloatImage Load_Any_Image(const Image& image)
{
    if (!IsCompressed(image.format))
        return Load_Float_Image(image);
    ScratchImage decoded;
    if (FAILED(Decompress(image, FORMAT_R8G8B8A8_UNORM, decoded)))
        return {};
    return Load_Float_Image(*decoded.GetImage(0, 0, 0));
}

} // namespace TexConv
