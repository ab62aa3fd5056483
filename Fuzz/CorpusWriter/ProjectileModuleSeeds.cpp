// Seeds of the projectile module load fuzzer: each module's save behind its selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/ProjectileModuleLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Takes the projectile seeds and the PROJECTILE_MODULES rows in step and writes each seed to a
// file named after its row's tag.
void writeProjectileModuleSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ProjectileModuleLoadFuzzer";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::projectileModuleSeeds();
    // Tags must differ between rows: a repeated tag would replace the file written for the earlier
    // one.
    for (std::size_t index = 0; index < seeds.size(); ++index)
        std::ofstream(folder / (std::string(Fuzz::PROJECTILE_MODULES[index].tag) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
