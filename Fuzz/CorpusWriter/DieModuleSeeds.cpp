// Seeds of the die, collide and timed-removal module load fuzzer: each module's save behind its
// selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/DieModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeDieModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DieModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::dieModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_DIE_MODULE_TAGS[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
