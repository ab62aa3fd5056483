// Seeds of the production module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/ProductionModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Pairs the production seeds with the tag array by index and writes each one whole to a .bin file
// named after its tag.
void writeProductionModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ProductionModuleLoadFuzzer";
    // An existing folder is fine here, but it has to exist before the loop because ofstream
    // creates no folders.
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::productionModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_PRODUCTION_MODULE_TAGS[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
