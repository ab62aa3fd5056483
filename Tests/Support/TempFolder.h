#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object goes out of scope (by the process that made it: a forked child leaves it), unless
// it was kept (what a failed test leaves to explain itself).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tests {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        if (getpid() != m_owner || m_kept)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The folder stays when the object goes.
    void keep() { m_kept = true; }

    // `relative` uses '/' separators.
    std::string path(std::string_view relative) const { return m_path + "/" + std::string(relative); }

    // Writes `content` to `relative`, creating the folders on the way; returns the full path.
    std::string writeFile(std::string_view relative, std::string_view content) const
    {
        const std::filesystem::path full = path(relative);
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full.string();
    }

    std::string makeFolder(std::string_view relative) const
    {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }

private:
    std::string m_path;
    pid_t m_owner = getpid();
    bool m_kept = false;
};

// One folder for the whole test program, unique to its process (so two runs at once never share a
// file) and removed when the program ends: for what fixtures keep across their tests, such as a
// shader cache.
inline const TempFolder& Process_Temp_Folder()
{
    static const TempFolder folder;
    return folder;
}

} // namespace Tests
