// Convert_Pixels and the texel tables: decoding and encoding, palettes, resampling, the reduce
// pass and bump maps from luminance.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"

namespace {

TEST(PixelConvertTest, TexelsDecodeAndEncodeByTheTables)
{
    struct Case {
        uint32_t format;
        std::vector<uint8_t> texel;
        uint32_t argb;
    };
    // Bytes stand in memory order, low byte first: {0x21, 0xF3} is 0xF321. Decoding shifts a short
    // channel to the top of its byte and leaves the low bits zero, so five set bits give 0xF8 and
    // not 0xFF. The colour formats without alpha decode as opaque.
    const Case cases[] = {
        {YY3D_FORMAT_R5G6B5, {0xFF, 0xFF}, 0xFFF8FCF8u},
        {YY3D_FORMAT_A1R5G5B5, {0x00, 0x7C}, 0x00F80000u},
        {YY3D_FORMAT_A4R4G4B4, {0x21, 0xF3}, 0xF0302010u},
        {YY3D_FORMAT_R3G3B2, {0xFF}, 0xFFE0E0C0u},
        {YY3D_FORMAT_L8, {0x80}, 0xFF808080u},
        {YY3D_FORMAT_R8G8B8, {1, 2, 3}, 0xFF030201u},
    };
    for (const Case& c : cases) {
        uint32_t argb = 0;
        ASSERT_TRUE(Decode_Texel(c.format, c.texel.data(), nullptr, 0, argb)) << c.format;
        EXPECT_EQ(argb, c.argb) << c.format;
        std::vector<uint8_t> back(c.texel.size(), 0);
        ASSERT_TRUE(Encode_Texel(c.format, argb, back.data())) << c.format;
        // Encoding drops just the low bits that decoding left at zero, so each of these texels
        // comes back unchanged.
        EXPECT_EQ(back, c.texel) << c.format;
    }
    uint8_t l8 = 0;
    Encode_Texel(YY3D_FORMAT_L8, 0xFFFFFFFFu, &l8);
    EXPECT_EQ(l8, 255); // the three weights add up to 65536
    uint8_t a8 = 0;
    Encode_Texel(YY3D_FORMAT_A8, 0x00102030u, &a8);
    EXPECT_EQ(a8, 0x30); // an alpha destination takes blue
}

TEST(PixelConvertTest, PalettesOfThreeAndFourByteEntries)
{
    const uint8_t three[6] = {1, 2, 3, 10, 20, 30};
    const uint8_t four[8] = {0x40, 1, 2, 3, 0x80, 10, 20, 30};
    uint8_t indices[2] = {1, 0};
    uint32_t out[2] = {};
    Convert_Pixels(reinterpret_cast<uint8_t*>(out), 2, 1, 8, YY3D_FORMAT_A8R8G8B8, indices, 2, 1, 2, YY3D_FORMAT_P8,
                   three, 3, false, nullptr);
    // A three-byte entry is red, green, blue and gets full alpha; in a four-byte entry the alpha
    // comes first.
    EXPECT_EQ(out[0], 0xFF0A141Eu);
    EXPECT_EQ(out[1], 0xFF010203u);
    Convert_Pixels(reinterpret_cast<uint8_t*>(out), 2, 1, 8, YY3D_FORMAT_A8R8G8B8, indices, 2, 1, 2, YY3D_FORMAT_P8,
                   four, 4, false, nullptr);
    EXPECT_EQ(out[0], 0x800A141Eu);
    EXPECT_EQ(out[1], 0x40010203u);
}

TEST(PixelConvertTest, ResamplingTakesTheNearestTexelRoundingDown)
{
    // 100 × 60 → 128 × 64: column x reads x · 100 / 128, row y reads y · 60 / 64.
    std::vector<uint32_t> source(100 * 60);
    // Each texel carries its own position, x in blue and y in green, so a destination texel tells
    // which source texel it came from.
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 100; ++x)
            source[y * 100 + x] = 0xFF000000u | y << 8 | x;
    std::vector<uint32_t> destination(128 * 64);
    Convert_Pixels(reinterpret_cast<uint8_t*>(destination.data()), 128, 64, 512, YY3D_FORMAT_A8R8G8B8,
                   reinterpret_cast<uint8_t*>(source.data()), 100, 60, 400, YY3D_FORMAT_A8R8G8B8, nullptr, 0, false,
                   nullptr);
    for (uint32_t y : {0u, 1u, 17u, 63u}) {
        for (uint32_t x : {0u, 1u, 2u, 77u, 127u}) {
            // Column 2 reads 200 / 128 = 1.56, so 1, and row 17 reads 1020 / 64 = 15.9, so 15.
            // Multiplying has to come first, as y / 64 alone would be 0 for these rows.
            EXPECT_EQ(destination[y * 128 + x], 0xFF000000u | (y * 60 / 64) << 8 | (x * 100 / 128)) << x << "," << y;
        }
    }
}

TEST(PixelConvertTest, ReduceLeavesTheNextLevelInTheSource)
{
    std::vector<uint32_t> source(4 * 4, 0xFFFFFFFFu);
    source[0] = 0xFF000000u; // one black texel in the top-left 2 × 2
    std::vector<uint32_t> destination(16, 0);
    // With the reduce flag the source is overwritten, so it must be writable. The smaller level
    // keeps the source's pitch: its second row starts at index 4, not 2.
    Convert_Pixels(reinterpret_cast<uint8_t*>(destination.data()), 4, 4, 16, YY3D_FORMAT_A8R8G8B8,
                   reinterpret_cast<uint8_t*>(source.data()), 4, 4, 16, YY3D_FORMAT_A8R8G8B8, nullptr, 0, true,
                   nullptr);
    EXPECT_EQ(destination[0], 0xFF000000u); // the level itself, before the reduction
    EXPECT_EQ(destination[5], 0xFFFFFFFFu);
    // White reduces to 4 × (255 >> 2) = 252 per channel; the mean with black to 3 × 63 = 189.
    EXPECT_EQ(source[1], 0xFCFCFCFCu);
    EXPECT_EQ(source[0], 0xFCBDBDBDu);
    EXPECT_EQ(source[4], 0xFCFCFCFCu);
}

// Luminance 10 50 20 / 40 5 100 (3 × 2): neighbours run in memory order across rows, the edges are
// their own neighbours, and a texel darker than both sides takes left - itself.
TEST(PixelConvertTest, BumpMapsFromLuminanceDifferences)
{
    std::vector<uint8_t> heights = {10, 50, 20, 40, 5, 100};
    // du is left minus right: -10 at the second texel is 10 - 20. dv is the row below minus the
    // row above: 80 at the third is 100 - 20. The third texel, 20 between 50 and 40, is darker
    // than both, so its du is 50 - 20 = 30 and not 10.
    const int32_t du[6] = {-40, -10, 30, 15, 35, -95};
    const int32_t dv[6] = {30, -45, 80, 30, -45, 80};
    // Filled with 0xEE so that a byte the conversion leaves out shows.
    std::vector<uint8_t> u8v8(3 * 2 * 2, 0xEE);
    Convert_Pixels(u8v8.data(), 3, 2, 6, YY3D_FORMAT_U8V8, heights.data(), 3, 2, 3, YY3D_FORMAT_L8, nullptr, 0, true,
                   nullptr);
    std::vector<uint16_t> l6v5u5(6, 0);
    Convert_Pixels(reinterpret_cast<uint8_t*>(l6v5u5.data()), 3, 2, 6, YY3D_FORMAT_L6V5U5, heights.data(), 3, 2, 3,
                   YY3D_FORMAT_L8, nullptr, 0, false, nullptr);
    std::vector<uint8_t> x8l8v8u8(6 * 4, 0xEE);
    Convert_Pixels(x8l8v8u8.data(), 3, 2, 12, YY3D_FORMAT_X8L8V8U8, heights.data(), 3, 2, 3, YY3D_FORMAT_L8, nullptr, 0,
                   false, nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(u8v8[2 * i], uint8_t(du[i])) << i;
        EXPECT_EQ(u8v8[2 * i + 1], uint8_t(dv[i])) << i;
        // The five-bit fields take the differences shifted down by 3: the first texel has 30 >> 3
        // = 3 and -40 >> 3 = -5, which is 27 in five bits, so the whole word is 0x3C7B.
        EXPECT_EQ(l6v5u5[i], uint16_t(((dv[i] >> 3) & 31) << 5 | ((du[i] >> 3) & 31) | 0x3C00)) << i;
        const uint8_t expected[4] = {uint8_t(du[i]), uint8_t(dv[i]), 0x3F, 0};
        EXPECT_EQ(std::memcmp(&x8l8v8u8[4 * i], expected, 4), 0) << i;
    }
    EXPECT_EQ(heights[0], 10) << "the reduce flag has no effect on bump maps";

    // Luminance of at most 1 marks the luminance field.
    uint8_t dark = 1;
    uint16_t packed = 0;
    // A single texel is its own neighbour on every side, so both differences are 0 and only the
    // luminance field is left in the word.
    Convert_Pixels(reinterpret_cast<uint8_t*>(&packed), 1, 1, 2, YY3D_FORMAT_L6V5U5, &dark, 1, 1, 1, YY3D_FORMAT_L8,
                   nullptr, 0, false, nullptr);
    EXPECT_EQ(packed, 0x7C00);
    uint8_t texel[4] = {};
    Convert_Pixels(texel, 1, 1, 4, YY3D_FORMAT_X8L8V8U8, &dark, 1, 1, 1, YY3D_FORMAT_L8, nullptr, 0, false, nullptr);
    EXPECT_EQ(texel[2], 0x7F);
}

} // namespace
