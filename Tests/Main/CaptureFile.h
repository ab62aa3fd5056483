#pragma once
// The pixels of a display capture file (a 24-bit BMP, bottom row first on disk).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tests {

// The BMP's pixels as B, G, R, A, top row first; empty when it is not a 24-bit picture of the size.
inline std::vector<uint8_t> bmpPixels(const std::string& bytes, int width, int height)
{
    constexpr std::size_t HEADER = 54;
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (bytes.size() != HEADER + row * static_cast<std::size_t>(height))
        return {};
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t from =
                HEADER + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
            uint8_t* to = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            to[0] = static_cast<uint8_t>(bytes[from]);
            to[1] = static_cast<uint8_t>(bytes[from + 1]);
            to[2] = static_cast<uint8_t>(bytes[from + 2]);
            to[3] = 255;
        }
    return pixels;
}

} // namespace Tests
