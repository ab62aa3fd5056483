#pragma once
// The sample Duel map with one more blended tile announced in its "BlendTileData" chunk than it
// stores, written to `to`: the chunks are walked through the file's name table to find the count.
// ORVANE_SAMPLE_DATA names the source tree's sample data; the test target defines it.

#include "Tests/Support/FileText.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

namespace Tests {

inline bool writeDamagedBlendDuel(const std::string& to)
{
    std::string map = readFileText(ORVANE_SAMPLE_DATA "/Maps/Duel/Duel.map");
    const auto in = [&map](std::size_t at, std::size_t bytes) { return at + bytes <= map.size(); };
    const auto u32 = [&map](std::size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(map[at + static_cast<std::size_t>(i)]);
        return value;
    };
    if (!in(0, 8) || map.compare(0, 4, "CkMp") != 0)
        return false;
    std::map<uint32_t, std::string> names;
    std::size_t at = 8;
    for (uint32_t i = u32(4); i > 0; --i) {
        const std::size_t length = in(at, 1) ? static_cast<uint8_t>(map[at]) : 0;
        if (!in(at, 1 + length + 4))
            return false;
        names[u32(at + 1 + length)] = map.substr(at + 1, length);
        at += 1 + length + 4;
    }
    // Chunk header: name id (4), version (2), data size (4).
    uint32_t width = 0, height = 0;
    while (in(at, 10)) {
        const std::string name = names[u32(at)];
        const std::size_t data = at + 10;
        const std::size_t size = u32(at + 6);
        if (name == "HeightMapData" && in(data, 8)) {
            width = u32(data);
            height = u32(data + 4);
        } else if (name == "BlendTileData" && width > 0 && u32(at + 4) % 0x10000 == 8) {
            // Cell count, four 16-bit arrays of cells (version 8), the cliff bits ((width + 7) / 8
            // bytes a row), the bitmap tile count, then the blended-tile count.
            const std::size_t count = data + 4 + 8 * std::size_t{u32(data)} + (width + 7) / 8 * height + 4;
            if (!in(count, 4) || u32(count) != 1)
                return false;
            map[count] = 2;
            std::ofstream(to, std::ios::binary) << map;
            return true;
        }
        at = data + size;
    }
    return false;
}

} // namespace Tests
