// Seeds of the gunship module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/GunshipModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeGunshipModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "GunshipModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::gunshipModuleSeeds();
    // Entry i of the seed list is named after entry i of LOADED_GUNSHIP_MODULES, so both must keep
    // the same order, and the list must not be longer than the table. A tag that occurred twice
    // would overwrite its earlier file.
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_GUNSHIP_MODULES[index].tag) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
