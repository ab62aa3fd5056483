// Seeds of the contain module load fuzzer: each container's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/ContainModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Turns each byte vector from containModuleSeeds into one .bin file, named from
// LOADED_CONTAINER_TYPES at the same index. That table must therefore list its types in seed order
// and have at least as many entries as there are seeds.
void writeContainModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ContainModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::containModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_CONTAINER_TYPES[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
