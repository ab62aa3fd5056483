#pragma once
// What the save-block fuzz targets of the players share: loading one input into a block (a refused
// load ends there, one that loads is checksummed and saved again) and writing their seeds (each
// valid block whole behind its selector byte, and the first block again as a valid half followed by
// its own second half).

#include "Fuzz/Support/LoadRefusal.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Fuzz {

inline void loadSaveBlock(::Snapshot& block, const std::vector<uint8_t>& bytes)
{
    const bool loaded = loadsOrRefuses([&] {
        Tests::LoadMemoryXfer in(bytes);
        block.xfer(in);
    });
    if (!loaded)
        return;
    Tests::RecordingXfer crc;
    block.crc(crc);
    Tests::SaveMemoryXfer out;
    block.xfer(out);
}

// Block i is chosen by the selector byte 1 | (i << 1); names[i] names its seed file.
inline void writeSaveBlockSeeds(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                const std::vector<const std::vector<uint8_t>*>& valid)
{
    std::filesystem::create_directories(folder);
    const auto put = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (std::size_t block = 0; block < valid.size(); ++block) {
        std::vector<uint8_t> whole{static_cast<uint8_t>(1 | (block << 1))};
        whole.insert(whole.end(), valid[block]->begin(), valid[block]->end());
        put(names[block], whole);
    }
    // The first half of the first block, then the rest as the fuzzer's own bytes.
    const std::vector<uint8_t>& first = *valid.front();
    const std::size_t half = first.size() / 2;
    std::vector<uint8_t> prefixed{0, static_cast<uint8_t>(half & 0xFF), static_cast<uint8_t>(half >> 8)};
    prefixed.insert(prefixed.end(), first.begin() + static_cast<std::ptrdiff_t>(half), first.end());
    put(names.front() + "-second-half", prefixed);
}

} // namespace Fuzz
