// Seeds of the water fuzz targets: shore-wave files of the map writer (every wave type, a count
// beyond the records, a bad type, a cut record) and water grid save blocks (version 2 with and
// without cells, version 1, a size that differs).
#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"
#include "Tools/MapWriter/MapWriter.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void putInt(std::string& out, int32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), 4);
}

void putFloat(std::string& out, float value)
{
    out.append(reinterpret_cast<const char*>(&value), 4);
}

// The first byte picks the live grid (1: 4 x 2 cells); then the block.
std::string gridBlock(uint8_t live, uint8_t version, bool hasCells, int32_t w, int32_t h, int32_t cells)
{
    std::string out(1, static_cast<char>(live));
    out += static_cast<char>(version);
    if (version >= 2)
        out += static_cast<char>(hasCells ? 1 : 0);
    putInt(out, w);
    putInt(out, h);
    for (int32_t i = 0; i < cells; ++i) {
        putFloat(out, static_cast<float>(i % 7));
        putFloat(out, i % 3 == 0 ? 2.5f : 0.0f);
        out += static_cast<char>(i % 3 == 0 ? 1 : 0);
        out += static_cast<char>(9);
    }
    return out;
}

} // namespace

void waterSeeds(const SeedWriter& seed)
{
    std::vector<ShoreWaveRecord> all;
    for (int32_t type = 0; type < 5; ++type)
        all.push_back({100.0f * static_cast<float>(type), 0.0f, 100.0f * static_cast<float>(type), 80.0f, type});
    seed("ShoreWaveFileFuzzer", "every-type.wak", writeShoreWaves(all));
    std::string beyond = writeShoreWaves({{0.0f, 0.0f, 0.0f, 50.0f, 1}});
    const int32_t many = 1000000;
    std::memcpy(beyond.data() + beyond.size() - 4, &many, 4);
    seed("ShoreWaveFileFuzzer", "count-beyond.wak", beyond);
    seed("ShoreWaveFileFuzzer", "type-seven.wak",
         writeShoreWaves({{0.0f, 0.0f, 0.0f, 50.0f, 7}, {5.0f, 0.0f, 5.0f, 50.0f, 2}}));
    seed("ShoreWaveFileFuzzer", "cut.wak", writeShoreWaves({{0.0f, 0.0f, 0.0f, 50.0f, 4}}).substr(0, 13));

    const int32_t cells = (4 + 3) * (2 + 3);
    seed("WaterGridSaveFuzzer", "v2-cells.bin", gridBlock(1, 2, true, 4, 2, cells));
    seed("WaterGridSaveFuzzer", "v2-no-cells.bin", gridBlock(0, 2, false, 128, 128, 0));
    seed("WaterGridSaveFuzzer", "v1-cells.bin", gridBlock(1, 1, true, 4, 2, cells));
    seed("WaterGridSaveFuzzer", "v2-other-size.bin", gridBlock(1, 2, true, 5, 2, cells));
    seed("WaterGridSaveFuzzer", "v2-cut.bin", gridBlock(1, 2, true, 4, 2, cells - 1));
}
