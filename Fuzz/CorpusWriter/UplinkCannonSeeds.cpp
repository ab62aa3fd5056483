// Seeds of the orbital beam cannon's load fuzzer: its save in each phase behind the selector byte.

#include "Fuzz/GameEngine/GameLogic/Object/UplinkCannonLoadFuzz.h"

#include <filesystem>
#include <fstream>
#include <string>

// Writes each generated cannon save to its own .bin file under the given root, pairing saves with
// file names by position.
void writeUplinkCannonSeeds(const std::filesystem::path& root)
{
    // Order must follow that of uplinkCannonSeeds(), since only the index links a name to its
    // bytes.
    static const char* const names[] = {"charging",  "ready",     "steered",  "sweep",
                                        "waypoints", "shrinking", "version2", "version1"};
    const std::filesystem::path folder = root / "UplinkCannonLoadFuzzer";
    // An ofstream does not create missing folders; without this the writes would fail silently.
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<uint8_t>> seeds = Fuzz::uplinkCannonSeeds();
    // Stops at the shorter list: a ninth seed would get no file until a ninth name is added.
    for (std::size_t index = 0; index < seeds.size() && index < std::size(names); ++index)
        std::ofstream(folder / (std::string(names[index]) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[index].data()),
                   static_cast<std::streamsize>(seeds[index].size()));
}
