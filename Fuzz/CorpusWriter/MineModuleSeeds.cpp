// Seeds of the mine module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/MineModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeMineModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "MineModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::mineModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_MINE_MODULE_TYPES[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
