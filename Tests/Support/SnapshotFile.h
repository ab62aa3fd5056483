/*
 * Runs a snapshot's own xfer against a file in a temporary folder, so bytes from savedBytes can go
 * to loadBytes for a round trip.
 */
#pragma once
// Save and load of one snapshot through a save file (the saves' own string and block forms).

#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/TempFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Tests {

inline std::vector<uint8_t> savedBytes(Snapshot& snapshot)
{
    const TempFolder folder;
    const std::string path = folder.path("save.bin");
    XferSave save;
    save.open(path.c_str());
    snapshot.xfer(save);
    // Closed before the same path is read back, so the read doesn't meet a file still being
    // written.
    save.close();
    std::ifstream in(path, std::ios::binary);
    // Unformatted reading keeps whitespace bytes; a file that cannot be opened gives an empty
    // vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void loadBytes(Snapshot& snapshot, const std::vector<uint8_t>& bytes)
{
    const TempFolder folder;
    // The explicit size keeps zero bytes from ending the text early.
    const std::string path =
        folder.writeFile("save.bin", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    XferLoad load;
    load.open(path.c_str());
    snapshot.xfer(load);
    load.close();
}

} // namespace Tests
