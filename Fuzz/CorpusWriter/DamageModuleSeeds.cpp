// Seeds of the damage-module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/DamageModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Writes each byte vector from damageModuleSeeds to a .bin file named by the
// LOADED_DAMAGE_MODULE_TAGS entry at the same index. Tags must follow seed order and be unique,
// since a repeated tag would overwrite the earlier seed.
void writeDamageModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DamageModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::damageModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_DAMAGE_MODULE_TAGS[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
