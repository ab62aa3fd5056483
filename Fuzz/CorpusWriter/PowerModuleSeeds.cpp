// Seeds of the special-power module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/PowerModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Stores each byte block from specialPowerModuleSeeds as its own .bin file in one folder, named
// after the tag at the same index.
void writePowerModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "PowerModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::specialPowerModuleSeeds();
    // The seed count bounds the loop, so the tag array needs at least as many entries, in the same
    // order.
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_SPECIAL_POWER_TAGS[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
