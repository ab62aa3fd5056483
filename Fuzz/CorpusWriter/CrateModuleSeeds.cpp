// Seeds of the crate module load fuzzer: each fixture's module save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/CrateModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Writes each byte vector from crateModuleSeeds to its own .bin file, named type-tag from the
// LOADED_CRATE_MODULES entry at the same index. The table must follow seed order, and each type
// and tag pair must be unique, or a later seed replaces an earlier file.
void writeCrateModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "CrateModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::crateModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_CRATE_MODULES[index].type) + "-" +
                                Fuzz::LOADED_CRATE_MODULES[index].tag + ".bin"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
