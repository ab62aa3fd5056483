// Seeds of the physics module load fuzzer: the physics and topple blocks behind their selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/PhysicsModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writePhysicsModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "PhysicsModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::physicsModuleSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / ("physics" + std::to_string(index) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
