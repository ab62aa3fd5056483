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
#include <system_error>

namespace Fuzz {

inline constexpr uint8_t RejoinFuzzKeyByte = 0x5A;

// The folder, removed with everything in it when the process ends.
class RejoinFuzzFolder {
public:
    RejoinFuzzFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-rejoin-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        const std::string key = pattern + "/" + Os::UserSecretsKeyFile;
        std::ofstream(key, std::ios::binary) << std::string(32, char(RejoinFuzzKeyByte));
        ::chmod(key.c_str(), 0600);
        m_path = pattern + "/";
    }
    ~RejoinFuzzFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    RejoinFuzzFolder(const RejoinFuzzFolder&) = delete;
    RejoinFuzzFolder& operator=(const RejoinFuzzFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string rejoinFuzzFolder()
{
    static const RejoinFuzzFolder folder;
    return folder.path();
}

} // namespace Fuzz
