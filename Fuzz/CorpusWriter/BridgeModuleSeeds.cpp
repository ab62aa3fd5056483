// Seeds of the bridge module load fuzzer: the bridge, tower and scaffold blocks behind their selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/BridgeModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeBridgeModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "BridgeModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::bridgeModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / ("bridge" + std::to_string(index) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
