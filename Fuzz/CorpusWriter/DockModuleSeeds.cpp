// Seeds of the dock module load fuzzer: each dock's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/DockModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeDockModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DockModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::dockModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::LOADED_DOCK_TYPES[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
