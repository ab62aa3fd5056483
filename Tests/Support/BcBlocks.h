#pragma once
// Block-compressed 4 × 4 blocks with known colours, built in code, and the colours they decode to
// (R, G, B, A per texel, row by row). Exact for the endpoints; interpolated BC1 colours may differ by
// rounding (allow 2).
#include <array>
#include <cstdint>

namespace BcBlocks {

using Texels = std::array<std::array<uint8_t, 4>, 16>;

// BC1, four-colour mode: endpoints red (0xF800) and blue (0x001F); row r uses index r for every texel.
inline std::array<uint8_t, 8> Bc1_Rows()
{
    return {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
}
inline Texels Bc1_Rows_Colours()
{
    const std::array<uint8_t, 4> rows[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    Texels texels = {};
    for (int i = 0; i < 16; ++i)
        texels[i] = rows[i / 4];
    return texels;
}

// BC3: alpha endpoints 128 and 0 with every index 0 (alpha 128); colour green (0x07E0) everywhere.
inline std::array<uint8_t, 16> Bc3_Green_Half_Alpha()
{
    return {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
}
inline Texels Bc3_Green_Half_Alpha_Colours()
{
    Texels texels = {};
    texels.fill({0, 255, 0, 128});
    return texels;
}

// BC7 mode 6 with equal endpoints (R 127, G 64, B 0, A 127, both p-bits 1) and every index 0: each
// texel is (255, 129, 1, 255).
inline std::array<uint8_t, 16> Bc7_Mode6_Solid()
{
    std::array<uint8_t, 16> block = {};
    uint32_t bit = 0;
    auto put = [&](uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++bit) {
            if ((value >> i) & 1)
                block[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    };
    put(1u << 6, 7); // mode 6
    const uint32_t endpoints[4] = {127, 64, 0, 127};
    for (uint32_t channel : endpoints) {
        put(channel, 7);
        put(channel, 7);
    }
    put(1, 1);
    put(1, 1);
    return block; // indices stay 0
}
inline Texels Bc7_Mode6_Solid_Colours()
{
    Texels texels = {};
    texels.fill({255, 129, 1, 255});
    return texels;
}

} // namespace BcBlocks
