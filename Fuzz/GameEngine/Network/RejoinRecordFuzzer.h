#pragma once
// The user data folder RejoinRecordFuzzer reads its records in: made once per process, with a key
// file of 32 bytes of RejoinFuzzKeyByte, so that the corpus writer can protect its seeds' values for
// it.
#include "Platform/Os/UserSecrets.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace Fuzz {

inline constexpr uint8_t RejoinFuzzKeyByte = 0x5A;

inline std::string rejoinFuzzFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-rejoin-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return std::string();
        const std::string key = pattern + "/" + Os::UserSecretsKeyFile;
        std::ofstream(key, std::ios::binary) << std::string(32, char(RejoinFuzzKeyByte));
        ::chmod(key.c_str(), 0600);
        return pattern + "/";
    }();
    return folder;
}

} // namespace Fuzz
