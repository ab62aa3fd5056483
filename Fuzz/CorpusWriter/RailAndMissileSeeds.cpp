// Seeds of the rail and missile load fuzzer: each fixture's module save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/RailAndMissileLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeRailAndMissileSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "RailAndMissileLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::railAndMissileSeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::RAIL_AND_MISSILE_FIXTURES[index].name) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
