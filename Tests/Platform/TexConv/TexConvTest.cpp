// The texture conversion library: block decoders against blocks with known colours, the BC7 mode-6
// encoder, resizing with each filter, conversion at the alpha threshold, and mip chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <squish.h>

#include "Platform/TexConv/TexConv.h"
#include "Tests/Support/BcBlocks.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

using Texel = std::array<uint8_t, 4>;

// A 16-byte block written from its lowest bit upwards, field by field.
class BlockBits {
public:
    BlockBits& Put(uint32_t value, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i, ++bit) {
            if (bit < 128 && (value >> i) & 1)
                block[bit / 8] |= uint8_t(1u << (bit % 8));
        }
        return *this;
    }
    // The same value `times` times.
    BlockBits& Repeat(uint32_t value, uint32_t count, uint32_t times)
    {
        for (uint32_t i = 0; i < times; ++i)
            Put(value, count);
        return *this;
    }
    BlockBits& Zeros(uint32_t count) { return Repeat(0, 1, count); }
    std::array<uint8_t, 16> Done() const
    {
        EXPECT_EQ(bit, 128u) << "the block's fields do not fill 128 bits";
        return block;
    }

private:
    std::array<uint8_t, 16> block = {};
    uint32_t bit = 0;
};

std::array<Texel, 16> Decode(uint32_t format, const uint8_t* block)
{
    std::array<Texel, 16> texels = {};
    EXPECT_TRUE(TexConv::Decode_Block(format, block, texels[0].data()));
    return texels;
}

// Texels by subset: the subset of each texel as a digit, and the colour of each subset.
std::array<Texel, 16> By_Subset(const char* subsets, std::vector<Texel> colours)
{
    std::array<Texel, 16> texels = {};
    for (int i = 0; i < 16; ++i)
        texels[i] = colours[size_t(subsets[i] - '0')];
    return texels;
}

void Expect_Near(const std::array<Texel, 16>& decoded, const std::array<Texel, 16>& expected, int tolerance,
                 const char* what)
{
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_LE(std::abs(int(decoded[i][c]) - int(expected[i][c])), tolerance)
                << what << ": texel " << i << " channel " << c;
        }
    }
}

TEST(TexConvTest, SquishBlocksDecodeToTheirColours)
{
    const auto bc1 = BcBlocks::Bc1_Rows();
    const auto bc1Texels = Decode(TexConv::FORMAT_BC1_UNORM, bc1.data());
    const BcBlocks::Texels bc1Expected = BcBlocks::Bc1_Rows_Colours();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bc1Texels[i], bc1Expected[i]) << "endpoint row texel " << i;
    Expect_Near(bc1Texels, bc1Expected, 2, "BC1");

    const auto bc3 = BcBlocks::Bc3_Green_Half_Alpha();
    Expect_Near(Decode(TexConv::FORMAT_BC3_UNORM, bc3.data()), BcBlocks::Bc3_Green_Half_Alpha_Colours(), 0, "BC3");
    const auto bc7 = BcBlocks::Bc7_Mode6_Solid();
    Expect_Near(Decode(TexConv::FORMAT_BC7_UNORM, bc7.data()), BcBlocks::Bc7_Mode6_Solid_Colours(), 0, "BC7 mode 6");

    uint8_t unused[64];
    EXPECT_FALSE(TexConv::Decode_Block(TexConv::FORMAT_B8G8R8A8_UNORM, bc1.data(), unused));
}

// The own BC1 decoder gives squish's bytes: single blocks of random endpoints and indices (a third
// of them in the three-colour form, some with equal endpoints), and whole images with partial blocks
// at their right and bottom edges decoded into both byte orders.
TEST(TexConvTest, Bc1DecodesAsSquishDoes)
{
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint8_t> blocks(3 * 2 * 8);
    for (int i = 0; i < 30000; ++i) {
        std::array<uint8_t, 8> block;
        for (uint8_t& byte : block)
            byte = uint8_t(next());
        const uint32_t first = block[0] | block[1] << 8;
        const uint32_t second = block[2] | block[3] << 8;
        if (i % 3 == 1 && first > second)
            std::swap_ranges(block.begin(), block.begin() + 2, block.begin() + 2);
        if (i % 50 == 7)
            std::copy(block.begin(), block.begin() + 2, block.begin() + 2);
        std::array<uint8_t, 64> ours = {};
        std::array<uint8_t, 64> theirs = {};
        ASSERT_TRUE(TexConv::Decode_Block(TexConv::FORMAT_BC1_UNORM, block.data(), ours.data()));
        squish::Decompress(theirs.data(), block.data(), squish::kDxt1);
        ASSERT_EQ(ours, theirs) << "block " << i;
        if (size_t(i) < blocks.size() / 8)
            std::copy(block.begin(), block.end(), blocks.begin() + i * 8);
    }

    // 10 × 6 texels: three blocks across (the last two texels wide), two down (the last two high).
    const TexConv::Image image{10, 6, TexConv::FORMAT_BC1_UNORM, 3 * 8, blocks.size(), blocks.data()};
    for (const uint32_t format : {TexConv::FORMAT_R8G8B8A8_UNORM, TexConv::FORMAT_B8G8R8A8_UNORM}) {
        TexConv::ScratchImage decoded;
        ASSERT_EQ(TexConv::Decompress(image, format, decoded), S_OK);
        const TexConv::Image& out = *decoded.GetImage(0, 0, 0);
        for (size_t y = 0; y < 6; ++y) {
            for (size_t x = 0; x < 10; ++x) {
                std::array<uint8_t, 64> theirs = {};
                squish::Decompress(theirs.data(), blocks.data() + (y / 4 * 3 + x / 4) * 8, squish::kDxt1);
                const uint8_t* expected = theirs.data() + (y % 4 * 4 + x % 4) * 4;
                const uint8_t* texel = out.pixels + y * out.rowPitch + x * 4;
                const bool swap = format == TexConv::FORMAT_B8G8R8A8_UNORM;
                EXPECT_EQ(Texel({texel[0], texel[1], texel[2], texel[3]}),
                          Texel({expected[swap ? 2 : 0], expected[1], expected[swap ? 0 : 2], expected[3]}))
                    << "texel " << x << ", " << y << (swap ? " (B, G, R, A)" : " (R, G, B, A)");
            }
        }
    }
}

// Mode-6 blocks of random fields decode as the fields say, read here bit by bit: 7-bit endpoints of
// R, G, B, A with a p-bit each as their lowest bit, the 3-bit anchor index, fifteen 4-bit indices.
// An image of them and of blocks in random other modes decodes into both byte orders texel by texel
// as the blocks do alone.
TEST(TexConvTest, Bc7Mode6BlocksDecodeAsTheirFieldsSay)
{
    uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto bitsOf = [](const std::array<uint8_t, 16>& block, uint32_t first, uint32_t count) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i)
            value |= uint32_t(block[(first + i) / 8] >> ((first + i) % 8) & 1) << i;
        return value;
    };
    constexpr uint32_t weights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    std::vector<uint8_t> blocks(3 * 2 * 16);
    for (int i = 0; i < 20000; ++i) {
        std::array<uint8_t, 16> block;
        for (uint8_t& byte : block)
            byte = uint8_t(next());
        block[0] = uint8_t((block[0] & 0x80) | 0x40);
        uint32_t ends[2][4];
        for (uint32_t channel = 0; channel < 4; ++channel)
            for (uint32_t e = 0; e < 2; ++e)
                ends[e][channel] = bitsOf(block, 7 + 14 * channel + 7 * e, 7) << 1 | bitsOf(block, 63 + e, 1);
        std::array<uint8_t, 64> expected;
        for (uint32_t texel = 0; texel < 16; ++texel) {
            const uint32_t index = texel == 0 ? bitsOf(block, 65, 3) : bitsOf(block, 64 + 4 * texel, 4);
            for (uint32_t channel = 0; channel < 4; ++channel)
                expected[texel * 4 + channel] =
                    uint8_t((ends[0][channel] * (64 - weights[index]) + ends[1][channel] * weights[index] + 32) >> 6);
        }
        std::array<uint8_t, 64> ours = {};
        ASSERT_TRUE(TexConv::Decode_Block(TexConv::FORMAT_BC7_UNORM, block.data(), ours.data()));
        ASSERT_EQ(ours, expected) << "block " << i;
        if (size_t(i) < blocks.size() / 16) {
            // Every other block of the image in a random mode of its own.
            if (i % 2 == 1)
                block[0] = uint8_t((block[0] & ~0x7F) | (1u << (next() % 8)));
            std::copy(block.begin(), block.end(), blocks.begin() + i * 16);
        }
    }

    // 10 × 6 texels: three blocks across (the last two texels wide), two down (the last two high).
    const TexConv::Image image{10, 6, TexConv::FORMAT_BC7_UNORM, 3 * 16, blocks.size(), blocks.data()};
    for (const uint32_t format : {TexConv::FORMAT_R8G8B8A8_UNORM, TexConv::FORMAT_B8G8R8A8_UNORM}) {
        TexConv::ScratchImage decoded;
        ASSERT_EQ(TexConv::Decompress(image, format, decoded), S_OK);
        const TexConv::Image& out = *decoded.GetImage(0, 0, 0);
        const bool swap = format == TexConv::FORMAT_B8G8R8A8_UNORM;
        for (size_t y = 0; y < 6; ++y) {
            for (size_t x = 0; x < 10; ++x) {
                const std::array<Texel, 16> alone =
                    Decode(TexConv::FORMAT_BC7_UNORM, blocks.data() + (y / 4 * 3 + x / 4) * 16);
                const Texel& expected = alone[y % 4 * 4 + x % 4];
                const uint8_t* texel = out.pixels + y * out.rowPitch + x * 4;
                EXPECT_EQ(Texel({texel[0], texel[1], texel[2], texel[3]}),
                          Texel({expected[swap ? 2 : 0], expected[1], expected[swap ? 0 : 2], expected[3]}))
                    << "texel " << x << ", " << y << (swap ? " (B, G, R, A)" : " (R, G, B, A)");
            }
        }
    }
}

// One block per BC7 mode. Endpoint values widen to 8 bits by repeating their top bits (a 5-bit 30
// is 247); p-bits join the endpoint as its lowest bit.
TEST(TexConvTest, Bc7DecodesEveryMode)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 16> block;
        std::array<Texel, 16> expected;
    };
    std::vector<Case> cases;

    // Mode 0: three subsets in partition 0, each one primary colour (4 bits 1111 + p-bit 0 → 247).
    {
        BlockBits b;
        b.Put(1, 1).Put(0, 4);
        b.Put(15, 4).Put(15, 4).Repeat(0, 4, 4);                 // red of endpoints 0..5
        b.Repeat(0, 4, 2).Put(15, 4).Put(15, 4).Repeat(0, 4, 2); // green
        b.Repeat(0, 4, 4).Put(15, 4).Put(15, 4);                 // blue
        b.Repeat(0, 1, 6);                                       // p-bits
        b.Zeros(16 * 3 - 3);                                     // indices (three anchors of 2 bits)
        cases.push_back({"mode 0", b.Done(),
                         By_Subset("0011001102212222", {{247, 0, 0, 255}, {0, 247, 0, 255}, {0, 0, 247, 255}})});
    }
    // Mode 1: two subsets in partition 13 (top half, bottom half), shared p-bits 1 and 0.
    {
        BlockBits b;
        b.Put(2, 2).Put(13, 6);
        b.Put(63, 6).Put(63, 6).Repeat(0, 6, 2); // red
        b.Repeat(0, 6, 2).Put(63, 6).Put(63, 6); // green
        b.Repeat(0, 6, 4);                       // blue
        b.Put(1, 1).Put(0, 1);                   // p-bit of each subset
        b.Zeros(16 * 3 - 2);
        cases.push_back({"mode 1", b.Done(), By_Subset("0000000011111111", {{255, 2, 2, 255}, {0, 253, 0, 255}})});
    }
    // Mode 2: three subsets in partition 0, 5-bit endpoints without p-bits.
    {
        BlockBits b;
        b.Put(4, 3).Put(0, 6);
        b.Put(31, 5).Put(31, 5).Repeat(0, 5, 4);
        b.Repeat(0, 5, 2).Put(31, 5).Put(31, 5).Repeat(0, 5, 2);
        b.Repeat(0, 5, 4).Put(31, 5).Put(31, 5);
        b.Zeros(16 * 2 - 3);
        cases.push_back({"mode 2", b.Done(),
                         By_Subset("0011001102212222", {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}})});
    }
    // Mode 3: subset 0 runs black → white over 2-bit indices (weights 0, 21, 43, 64 of 64); subset 1
    // is red 127 with p-bit 0 (254).
    {
        BlockBits b;
        b.Put(8, 4).Put(13, 6);
        b.Put(0, 7).Put(127, 7).Put(127, 7).Put(127, 7); // red
        b.Put(0, 7).Put(127, 7).Repeat(0, 7, 2);         // green
        b.Put(0, 7).Put(127, 7).Repeat(0, 7, 2);         // blue
        b.Put(0, 1).Put(1, 1).Put(0, 1).Put(0, 1);       // p-bits
        b.Put(0, 1).Put(1, 2).Put(2, 2).Put(3, 2).Put(0, 2).Put(1, 2).Put(2, 2).Put(3, 2);
        b.Repeat(0, 2, 7).Put(0, 1);
        std::array<Texel, 16> expected;
        const uint8_t ramp[4] = {0, 84, 171, 255};
        for (int i = 0; i < 16; ++i)
            expected[i] = i < 8 ? Texel{ramp[i % 4], ramp[i % 4], ramp[i % 4], 255} : Texel{254, 0, 0, 255};
        cases.push_back({"mode 3", b.Done(), expected});
    }
    // Mode 4: rotation 1 (red and alpha trade places) and index selection 1 (colour takes the 3-bit
    // indices, alpha the 2-bit ones). Colour black → white, alpha 0 → 63.
    {
        BlockBits b;
        b.Put(16, 5).Put(1, 2).Put(1, 1);
        for (int channel = 0; channel < 3; ++channel)
            b.Put(0, 5).Put(31, 5);
        b.Put(0, 6).Put(63, 6);
        b.Zeros(16 * 2 - 1);          // 2-bit indices: alpha 0
        b.Put(3, 2).Repeat(7, 3, 15); // 3-bit indices: texel 0 weight 27 of 64, the rest white
        std::array<Texel, 16> expected;
        expected.fill({0, 255, 255, 255});
        expected[0] = {0, 108, 108, 108};
        cases.push_back({"mode 4", b.Done(), expected});
    }
    // Mode 5: rotation 2 (green and alpha trade places); 8-bit alpha 64.
    {
        BlockBits b;
        b.Put(32, 6).Put(2, 2);
        b.Put(127, 7).Put(127, 7).Put(0, 7).Put(0, 7).Put(127, 7).Put(127, 7);
        b.Put(64, 8).Put(64, 8);
        b.Zeros(31 + 31);
        std::array<Texel, 16> expected;
        expected.fill({255, 64, 255, 0});
        cases.push_back({"mode 5", b.Done(), expected});
    }
    // Mode 6: 4-bit indices from (1, 1, 1, 255) to white; texel i takes index i.
    {
        BlockBits b;
        b.Put(64, 7);
        for (int channel = 0; channel < 3; ++channel)
            b.Put(0, 7).Put(127, 7);
        b.Put(127, 7).Put(127, 7);
        b.Put(1, 1).Put(1, 1);
        b.Put(0, 3);
        for (uint32_t i = 1; i < 16; ++i)
            b.Put(i, 4);
        const auto block = b.Done();
        const auto decoded = Decode(TexConv::FORMAT_BC7_UNORM, block.data());
        EXPECT_EQ(decoded[0], (Texel{1, 1, 1, 255}));
        EXPECT_EQ(decoded[8], (Texel{136, 136, 136, 255})); // weight 34: (1 · 30 + 255 · 34 + 32) / 64
        EXPECT_EQ(decoded[15], (Texel{255, 255, 255, 255}));
    }
    // Mode 7: two subsets with 5-bit colour and alpha and p-bits (6 bits: 31 + p 1 is 255, 0 + p 1
    // is 4, 15 + p 1 is 125, 31 + p 0 is 251).
    {
        BlockBits b;
        b.Put(128, 8).Put(13, 6);
        b.Put(31, 5).Put(31, 5).Repeat(0, 5, 2);
        b.Repeat(0, 5, 4).Repeat(0, 5, 4);
        b.Put(15, 5).Put(15, 5).Put(31, 5).Put(31, 5);
        b.Put(1, 1).Put(1, 1).Put(0, 1).Put(0, 1);
        b.Zeros(30);
        cases.push_back({"mode 7", b.Done(), By_Subset("0000000011111111", {{255, 4, 4, 125}, {0, 0, 0, 251}})});
    }
    for (const Case& c : cases)
        Expect_Near(Decode(TexConv::FORMAT_BC7_UNORM, c.block.data()), c.expected, 0, c.name);

    // The reserved mode (no mode bit in the first byte) decodes to transparent black.
    std::array<uint8_t, 16> reserved = {};
    reserved[5] = 0xFF;
    std::array<Texel, 16> black = {};
    Expect_Near(Decode(TexConv::FORMAT_BC7_UNORM, reserved.data()), black, 0, "reserved mode");
}

TexConv::Image Rgba_Image(std::vector<ArtWriter::Rgba>& pixels, size_t width, size_t height)
{
    TexConv::Image image;
    image.width = width;
    image.height = height;
    image.format = TexConv::FORMAT_R8G8B8A8_UNORM;
    image.rowPitch = width * 4;
    image.slicePitch = image.rowPitch * height;
    image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    return image;
}

TEST(TexConvTest, Bc7Mode6EncodingDecodesBackWithinTwo)
{
    // 16 × 16 ramp: every block spans a short stretch of a line through the colour cube.
    std::vector<ArtWriter::Rgba> pixels =
        ArtWriter::Fill_Pixels(ArtWriter::Fill::Ramp({10, 200, 40, 255}, {250, 20, 90, 120}), 16, 16);
    pixels[3] = {0, 0, 0, 0}; // one odd texel: the encoder must still place it
    TexConv::ScratchImage compressed;
    ASSERT_EQ(TexConv::Compress(Rgba_Image(pixels, 16, 16), TexConv::FORMAT_BC7_UNORM, 0, 0.5f, compressed), S_OK);
    ASSERT_EQ(compressed.GetPixelsSize(), 16u * 16u);
    EXPECT_EQ(compressed.GetPixels()[0] & 0x7F, 0x40) << "mode 6";
    TexConv::ScratchImage decoded;
    ASSERT_EQ(TexConv::Decompress(*compressed.GetImage(0, 0, 0), TexConv::FORMAT_R8G8B8A8_UNORM, decoded), S_OK);
    const uint8_t* out = decoded.GetPixels();
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i / 16 < 4 && i % 16 < 4)
            continue; // the block with the odd texel is looser
        const uint8_t expected[4] = {pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a};
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(out[i * 4 + c]) - int(expected[c])));
    }
    EXPECT_LE(worst, 2);
}

// PSNR over red, green and blue of an image after a round trip through a block format.
double Round_Trip_Psnr(std::vector<ArtWriter::Rgba>& pixels, uint32_t width, uint32_t height, uint32_t format)
{
    TexConv::ScratchImage compressed;
    EXPECT_EQ(TexConv::Compress(Rgba_Image(pixels, width, height), format, 0, 0.5f, compressed), S_OK);
    TexConv::ScratchImage decoded;
    EXPECT_EQ(TexConv::Decompress(*compressed.GetImage(0, 0, 0), TexConv::FORMAT_R8G8B8A8_UNORM, decoded), S_OK);
    const uint8_t* out = decoded.GetPixels();
    if (out == nullptr)
        return 0.0;
    double squared = 0.0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int expected[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (int c = 0; c < 3; ++c)
            squared += (out[i * 4 + c] - expected[c]) * double(out[i * 4 + c] - expected[c]);
    }
    const double mse = squared / (pixels.size() * 3.0);
    return 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

TEST(TexConvTest, Bc7BeatsBc1OnANoisyPhotoLikeImage)
{
    // A soft colour gradient with strong noise of its own in each channel, as in a photograph: BC7 at
    // twice BC1's size must be worth it.
    constexpr uint32_t SIDE = 64;
    std::vector<ArtWriter::Rgba> pixels(SIDE * SIDE);
    uint32_t state = 12345;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return int(state >> 24) / 8 - 16; // -16 .. 15
    };
    for (uint32_t y = 0; y < SIDE; ++y) {
        for (uint32_t x = 0; x < SIDE; ++x) {
            auto channel = [&](int base) { return uint8_t(std::clamp(base + noise(), 0, 255)); };
            pixels[y * SIDE + x] = {channel(int(60 + 2 * x)), channel(int(180 - x - y)), channel(int(40 + 2 * y)), 255};
        }
    }
    const double bc1 = Round_Trip_Psnr(pixels, SIDE, SIDE, TexConv::FORMAT_BC1_UNORM);
    const double bc7 = Round_Trip_Psnr(pixels, SIDE, SIDE, TexConv::FORMAT_BC7_UNORM);
    std::cout << "noisy 64 x 64: BC1 " << bc1 << " dB, BC7 " << bc7 << " dB" << std::endl;
    EXPECT_GE(bc7, bc1 + 0.3);
}

TEST(TexConvTest, ResizeFiltersOfAFourByFourPattern)
{
    // Red of texel (x, y) is 16 · (x + 4y); every filter is separable, so a result is the x part plus
    // the y part.
    std::vector<ArtWriter::Rgba> pixels(16);
    for (uint8_t i = 0; i < 16; ++i)
        pixels[i] = {uint8_t(16 * i), 0, 0, 255};
    const TexConv::Image image = Rgba_Image(pixels, 4, 4);
    struct Case {
        const char* name;
        uint32_t filter;
        uint8_t red[4]; // of the 2 × 2 result, row by row
    } cases[] = {
        // The texel under each new centre (1.0 and 3.0 in source units: texels 1 and 3).
        {"point", TexConv::FILTER_POINT, {80, 112, 208, 240}},
        // The mean of each 2 × 2 quad.
        {"box", TexConv::FILTER_BOX, {40, 72, 168, 200}},
        // Tent of radius 2 around 1.0: texels 0, 1, 2 weigh 0.75, 0.75, 0.25 (sum 1.75), so along x
        // (0 · .75 + 16 · .75 + 32 · .25) / 1.75 = 11.43 and around 3.0 36.57; along y four times that.
        {"triangle", TexConv::FILTER_TRIANGLE | TexConv::FILTER_FORCE_NON_WIC, {57, 82, 158, 183}},
    };
    for (const Case& c : cases) {
        TexConv::ScratchImage resized;
        ASSERT_EQ(TexConv::Resize(image, 2, 2, c.filter, resized), S_OK) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(resized.GetPixels()[i * 4], c.red[i]) << c.name << " texel " << i;
    }
    // Enlarging by point sampling repeats each texel.
    TexConv::ScratchImage larger;
    ASSERT_EQ(TexConv::Resize(image, 8, 8, TexConv::FILTER_POINT, larger), S_OK);
    EXPECT_EQ(larger.GetPixels()[(5 * 8 + 3) * 4], 16 * (1 + 4 * 2));
    TexConv::ScratchImage unused;
    EXPECT_EQ(TexConv::Resize(image, 0, 2, TexConv::FILTER_BOX, unused), E_INVALIDARG);
}

TEST(TexConvTest, ConvertKeepsAlphaAtTheThresholdAndWidensExactly)
{
    struct Case {
        const char* name;
        uint32_t from;
        std::vector<uint8_t> in;
        uint32_t to;
        std::vector<uint8_t> out;
    } cases[] = {
        // 127 / 255 is below 0.5, 128 / 255 is not.
        {"one-bit alpha",
         TexConv::FORMAT_B8G8R8A8_UNORM,
         {0, 0, 255, 127, 0, 0, 255, 128},
         TexConv::FORMAT_B5G5R5A1_UNORM,
         {0x00, 0x7C, 0x00, 0xFC}},
        {"4-bit to 8-bit",
         TexConv::FORMAT_B4G4R4A4_UNORM,
         {0x31, 0x8F},
         TexConv::FORMAT_B8G8R8A8_UNORM,
         {0x11, 0x33, 0xFF, 0x88}},
        {"X reads as opaque",
         TexConv::FORMAT_B8G8R8X8_UNORM,
         {0x78, 0x56, 0x34, 0x12},
         TexConv::FORMAT_B4G4R4A4_UNORM,
         {0x57, 0xF3}},
        {"alpha only", TexConv::FORMAT_B8G8R8A8_UNORM, {1, 2, 3, 200}, TexConv::FORMAT_A8_UNORM, {200}},
        {"unsigned to signed",
         TexConv::FORMAT_R8G8B8A8_UNORM,
         {0, 255, 0, 255},
         TexConv::FORMAT_R8G8_SNORM,
         {0x81, 0x7F}},
        {"red and green", TexConv::FORMAT_B5G6R5_UNORM, {0x00, 0xF8}, TexConv::FORMAT_R8G8_UNORM, {255, 0}},
    };
    for (Case& c : cases) {
        const size_t pixels = c.in.size() / TexConv::Unit_Size(c.from);
        TexConv::Image image{pixels, 1, c.from, c.in.size(), c.in.size(), c.in.data()};
        TexConv::ScratchImage converted;
        ASSERT_EQ(TexConv::Convert(image, c.to, TexConv::FILTER_FORCE_NON_WIC, 0.5f, converted), S_OK) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(converted.GetPixels(), converted.GetPixels() + converted.GetPixelsSize()), c.out)
            << c.name;
    }
    std::vector<uint8_t> bytes(16);
    TexConv::Image image{2, 2, TexConv::FORMAT_B8G8R8A8_UNORM, 8, 16, bytes.data()};
    TexConv::ScratchImage unused;
    EXPECT_EQ(TexConv::Convert(image, TexConv::FORMAT_BC1_UNORM, 0, 0.5f, unused), E_INVALIDARG);
    EXPECT_EQ(TexConv::Convert(image, 2, 0, 0.5f, unused), E_INVALIDARG);
    image.rowPitch = 4; // shorter than a row
    EXPECT_EQ(TexConv::Convert(image, TexConv::FORMAT_R8_UNORM, 0, 0.5f, unused), E_INVALIDARG);
}

TEST(TexConvTest, MipChainsFilterLevelByLevelAndBoxRefusesOddSizes)
{
    std::vector<ArtWriter::Rgba> pixels(36);
    for (uint8_t i = 0; i < 36; ++i)
        pixels[i] = {uint8_t(i * 6), 0, 0, 255};
    TexConv::ScratchImage chain;
    // 6 × 6 → 3 × 3 → 1 × 1: the box has no exact 2 × 2 mean of a 3 × 3 level.
    EXPECT_EQ(TexConv::GenerateMipMaps(Rgba_Image(pixels, 6, 6), TexConv::FILTER_BOX, 0, chain), E_FAIL);
    ASSERT_EQ(TexConv::GenerateMipMaps(Rgba_Image(pixels, 6, 6), TexConv::FILTER_LINEAR, 0, chain), S_OK);
    ASSERT_EQ(chain.GetImageCount(), 3u);
    const TexConv::Image* middle = chain.GetImage(1, 0, 0);
    // Linear halving is the 2 × 2 mean: texel (1, 1) of level 1 covers (2..3, 2..3).
    EXPECT_EQ(middle->pixels[(1 * 3 + 1) * 4], (6 * (14 + 15 + 20 + 21) + 2) / 4);
    // 3 → 1 takes the middle texel.
    EXPECT_EQ(chain.GetImage(2, 0, 0)->pixels[0], middle->pixels[(1 * 3 + 1) * 4]);
    EXPECT_EQ(chain.GetImage(3, 0, 0), nullptr);
}

// The art writer's BC7 file with a chain of solid levels decodes back to each level's colour.
TEST(TexConvTest, ArtWriterBc7ChainDecodesToItsLevelColours)
{
    const std::vector<ArtWriter::Rgba> colours = {
        {255, 0, 0, 255}, {30, 200, 90, 128}, {7, 8, 9, 10}, {255, 255, 255, 0}};
    ArtWriter::DdsDescription description;
    description.width = 16;
    description.height = 8;
    description.format = TexConv::FORMAT_BC7_UNORM;
    description.mipLevels = 0;
    description.levels.clear();
    for (const ArtWriter::Rgba& c : colours)
        description.levels.push_back(ArtWriter::Fill::Solid(c));
    const std::string file = ArtWriter::Write_Dds(description);
    EXPECT_EQ(file, ArtWriter::Write_Dds(description)) << "the same description gives the same bytes";
    std::vector<uint8_t> bytes(file.begin(), file.end());
    const size_t headers = 4 + 124 + 20;
    // Levels 16 × 8, 8 × 4, 4 × 2, 2 × 1, 1 × 1: 8 + 2 + 1 + 1 + 1 blocks.
    ASSERT_EQ(bytes.size(), headers + 13 * 16);
    size_t offset = headers;
    for (uint32_t level = 0; level < 5; ++level) {
        const size_t width = std::max<size_t>(1, 16 >> level);
        const size_t height = std::max<size_t>(1, 8 >> level);
        const size_t rowPitch = (width + 3) / 4 * 16;
        TexConv::Image image{
            width, height, TexConv::FORMAT_BC7_UNORM, rowPitch, rowPitch * ((height + 3) / 4), bytes.data() + offset};
        offset += image.slicePitch;
        TexConv::ScratchImage decoded;
        ASSERT_EQ(TexConv::Decompress(image, TexConv::FORMAT_R8G8B8A8_UNORM, decoded), S_OK);
        const ArtWriter::Rgba& c = colours[std::min<size_t>(level, colours.size() - 1)];
        const uint8_t expected[4] = {c.r, c.g, c.b, c.a};
        for (size_t i = 0; i < width * height * 4; ++i) {
            EXPECT_LE(std::abs(int(decoded.GetPixels()[i]) - int(expected[i % 4])), 1)
                << "level " << level << " byte " << i;
        }
    }
}

} // namespace
