// Seeds of the superweapon module load fuzzer: each fixture's module save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/SuperweaponModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeSuperweaponModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SuperweaponModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::superweaponModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::SUPERWEAPON_FIXTURES[index].name) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
