#pragma once
// XDG_RUNTIME_DIR for tests that open windows or Vulkan devices: a private folder (owner only) inside
// the process's own temporary folder, made on the first call and removed with it when the program
// ends, so that the window system and the driver never write into the user's own runtime folder.
#include <cstdlib>
#include <filesystem>

#include "Tests/Support/TempFolder.h"

namespace GpuTest {

// Sets XDG_RUNTIME_DIR to the process's private folder (made on the first call) and returns it.
inline const std::filesystem::path& Use_Private_Runtime_Folder()
{
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        fs::path made = Tests::Process_Temp_Folder().path("runtime");
        fs::create_directories(made);
        fs::permissions(made, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
        return made;
    }();
    return folder;
}

} // namespace GpuTest
