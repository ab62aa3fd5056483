// Seeds of the upgrade, create and income module load fuzzer: each module's save behind its
// selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/UpgradeModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeUpgradeModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "UpgradeModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::upgradeModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_MODULE_TAGS[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
