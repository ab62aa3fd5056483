// Seeds of the body save fuzzer: the saves of a damaged active, structure and undead body, each
// behind its kind's selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/BodySaveFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

void writeBodySeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "BodySaveFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::bodySaveSeeds();
    for (std::size_t kind = 0; kind < seeds.size(); ++kind)
        std::ofstream(folder / (std::string(Fuzz::SAVED_BODY_KINDS[kind]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[kind].data()), static_cast<std::streamsize>(seeds[kind].size()));
}
