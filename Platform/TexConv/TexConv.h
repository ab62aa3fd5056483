#pragma once
// TexConv: the texture conversion library of the engine. Images in fourteen GPU (DXGI) formats are
// decompressed, resized, converted, compressed and given mip chains on the CPU:
//
//   uncompressed  28 R8G8B8A8, 49 R8G8, 51 R8G8 signed, 61 R8, 65 A8, 85 B5G6R5, 86 B5G5R5A1,
//                 87 B8G8R8A8, 88 B8G8R8X8, 115 B4G4R4A4 (all unsigned normalised unless "signed")
//   block (4 × 4) 71 BC1, 74 BC2, 77 BC3 (through the squish library), 98 BC7 (own decoder for all
//                 eight modes, own mode-6 encoder)
//
// Every operation works through four floats per pixel (red, green, blue, alpha; 0..1, or -1..1 for
// the signed format): a missing colour channel reads 0, a missing alpha or the X of B8G8R8X8 reads 1.
// Writing rounds to the nearest step; a one-bit alpha is set where alpha >= the threshold. Unsigned
// and signed formats meet as 0..1 ↔ -1..1 (x · 2 − 1 and back), as bump maps are stored.
//
// Results are 32-bit codes (negative = failure): E_INVALIDARG for a null image, a zero size or a
// format outside the table above, E_OUTOFMEMORY when an image would pass 2 GiB, E_FAIL for a filter
// that cannot make the asked size (the box filter's exact 2 × 2 mean on an odd size).
// Nothing here keeps state; every call may run on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/D3D11Shim/WinTypes.h"

namespace TexConv {

enum Format : uint32_t {
    FORMAT_UNKNOWN = 0,
    FORMAT_R8G8B8A8_UNORM = 28,
    FORMAT_R8G8_UNORM = 49,
    FORMAT_R8G8_SNORM = 51,
    FORMAT_R8_UNORM = 61,
    FORMAT_A8_UNORM = 65,
    FORMAT_BC1_UNORM = 71,
    FORMAT_BC2_UNORM = 74,
    FORMAT_BC3_UNORM = 77,
    FORMAT_B5G6R5_UNORM = 85,
    FORMAT_B5G5R5A1_UNORM = 86,
    FORMAT_B8G8R8A8_UNORM = 87,
    FORMAT_B8G8R8X8_UNORM = 88,
    FORMAT_BC7_UNORM = 98,
    FORMAT_B4G4R4A4_UNORM = 115,
};

// Filter flags. Any combination with FILTER_FORCE_NON_WIC is accepted (every path here is the
// library's own); SEPARATE_ALPHA is accepted and changes nothing, because every channel is always
// filtered on its own (colour is never weighted by alpha).
inline constexpr uint32_t FILTER_DEFAULT = 0;
inline constexpr uint32_t FILTER_SEPARATE_ALPHA = 0x100;
inline constexpr uint32_t FILTER_POINT = 0x100000;
inline constexpr uint32_t FILTER_LINEAR = 0x200000;
inline constexpr uint32_t FILTER_CUBIC = 0x300000;
inline constexpr uint32_t FILTER_BOX = 0x400000;
inline constexpr uint32_t FILTER_TRIANGLE = 0x500000;
inline constexpr uint32_t FILTER_MODE_MASK = 0xF00000;
inline constexpr uint32_t FILTER_FORCE_NON_WIC = 0x10000000;
inline constexpr uint32_t COMPRESS_DEFAULT = 0;
inline constexpr float THRESHOLD_DEFAULT = 0.5f;

// One 2D image: pixels row after row (rows of 4 × 4 blocks for a block format), rowPitch bytes
// apart; slicePitch is rowPitch × rows. The pixels belong to whoever made the image.
struct Image {
    size_t width = 0;
    size_t height = 0;
    uint32_t format = FORMAT_UNKNOWN;
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    uint8_t* pixels = nullptr;
};

struct TexMetadata {
    size_t width = 0;
    size_t height = 0;
    size_t depth = 1;
    size_t arraySize = 1;
    size_t mipLevels = 1;
    uint32_t format = FORMAT_UNKNOWN;
};

// Owns the pixels of a mip chain of one 2D image (level i is max(1, size >> i)), packed pitches.
class ScratchImage {
public:
    ScratchImage() = default;
    ScratchImage(ScratchImage&&) noexcept = default;
    ScratchImage& operator=(ScratchImage&&) noexcept = default;
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    // A zeroed chain; mipLevels 0 means the full chain down to 1 × 1.
    HRESULT Initialize2D(uint32_t format, size_t width, size_t height, size_t mipLevels);
    // One level holding a copy of the image's pixels (repacked to the packed pitch).
    HRESULT InitializeFromImage(const Image& image);
    void Release();

    // Null for a level past the chain (item and slice must be 0).
    const Image* GetImage(size_t mip, size_t item, size_t slice) const;
    const Image* GetImages() const { return images.empty() ? nullptr : images.data(); }
    size_t GetImageCount() const { return images.size(); }
    const TexMetadata& GetMetadata() const { return metadata; }
    uint8_t* GetPixels() const { return pixels.get(); }
    size_t GetPixelsSize() const { return pixelBytes; }

private:
    TexMetadata metadata;
    std::vector<Image> images;
    std::unique_ptr<uint8_t[]> pixels;
    size_t pixelBytes = 0;
};

// Whether the format is one of the table above.
bool IsSupported(uint32_t format);
bool IsCompressed(uint32_t format);
// Bytes per pixel, or per 4 × 4 block of a block format; 0 outside the table.
size_t Unit_Size(uint32_t format);
// The packed row pitch and row count of a width × height image; false when a size is 0, the format
// is unknown or the image would pass 2 GiB.
bool Compute_Pitch(uint32_t format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch);

// A block-compressed image decoded into the uncompressed format.
HRESULT Decompress(const Image& image, uint32_t format, ScratchImage& result);
// The uncompressed image resized with a filter: point takes the source pixel under the centre of
// each new pixel; box takes the area-weighted mean of the source pixels the new pixel covers; linear
// interpolates the four source pixels around the centre (edges clamped); triangle weighs source
// pixels by a tent one source pixel wide for enlarging and one new pixel wide for shrinking (pixels
// outside the image are left out and the weights renormalised). FILTER_DEFAULT is linear, cubic is
// treated as triangle.
HRESULT Resize(const Image& image, size_t width, size_t height, uint32_t filter, ScratchImage& result);
// An uncompressed image in another uncompressed format.
HRESULT Convert(const Image& image, uint32_t format, uint32_t filter, float threshold, ScratchImage& result);
// An uncompressed image compressed into a block format (BC1 keeps alpha >= threshold opaque).
HRESULT Compress(const Image& image, uint32_t format, uint32_t compress, float threshold, ScratchImage& result);
// A chain of levels of the uncompressed image, each made from the one before by the filter (point,
// linear, triangle, or box: the exact 2 × 2 mean, which refuses a level whose width or height is odd
// and above 1 with E_FAIL). levels 0 means the full chain. The first level is the image itself.
HRESULT GenerateMipMaps(const Image& image, uint32_t filter, size_t levels, ScratchImage& result);

// ---- block codecs on single blocks (texels row by row as R, G, B, A bytes) ----

// Decodes one block of a block format; false for a format that is not a block format.
bool Decode_Block(uint32_t format, const uint8_t* block, uint8_t rgba[64]);
// BC1 decoding of one block (four colours, or three and transparent black when endpoint 0 is not
// above endpoint 1).
void Decode_Bc1_Block(const uint8_t block[8], uint8_t rgba[64]);
// BC7 decoding of one block (every mode; the reserved mode decodes to transparent black).
void Decode_Bc7_Block(const uint8_t block[16], uint8_t rgba[64]);
// The same as sixteen 32-bit texels in memory order R, G, B, A (or B, G, R, A when swapRedBlue).
void Decode_Bc7_Texels(const uint8_t block[16], bool swapRedBlue, uint32_t texels[16]);
// BC7 mode 6 encoding of one block (one subset, 7-bit endpoints with p-bits, 4-bit indices).
void Encode_Bc7_Mode6_Block(const uint8_t rgba[64], uint8_t block[16]);

} // namespace TexConv
