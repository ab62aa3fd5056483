// Seeds of the unit-kind AI load fuzzer: each fixture's module save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/UnitKindAILoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeUnitKindAISeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "UnitKindAILoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::unitKindAISeeds();
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::UNIT_KIND_AI_FIXTURES[index].name) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
