#pragma once
// The user data folder RejoinRecordFuzzer reads its records in: made once per process, with a key
// file of 32 bytes of RejoinFuzzKeyByte, so that the corpus writer can protect its seeds' values for
// it.
#include "Platform/Os/UserSecrets.h"
#include "Tests/Support/TempFolder.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace Fuzz {

inline constexpr uint8_t RejoinFuzzKeyByte = 0x5A;

// Removed with everything in it when the process ends.
inline std::string rejoinFuzzFolder()
{
    static const Tests::TempFolder folder;
    static const bool keyWritten = [] {
        const std::string key = folder.path(Os::UserSecretsKeyFile);
        std::ofstream(key, std::ios::binary) << std::string(32, char(RejoinFuzzKeyByte));
        return ::chmod(key.c_str(), 0600) == 0;
    }();
    (void)keyWritten;
    return folder.path() + "/";
}

} // namespace Fuzz
