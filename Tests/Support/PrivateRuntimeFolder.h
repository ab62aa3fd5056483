#pragma once
// XDG_RUNTIME_DIR for tests that open windows or Vulkan devices: a private temporary folder (owner
// only) made on the first call, kept for the life of the process and removed when it exits, so that
// the window system and the driver never write into the user's own runtime folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace GpuTest {

// Sets XDG_RUNTIME_DIR to the process's private folder (made on the first call) and returns it.
inline const std::filesystem::path& Use_Private_Runtime_Folder()
{
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("orvane-gpu-test-" + std::to_string(getpid()));
    fs::create_directories(made);
    fs::permissions(made, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
    // Runs after the static above is gone, so the name is made again.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(fs::temp_directory_path() / ("orvane-gpu-test-" + std::to_string(getpid())), ignored);
    });
    return made;
  }();
  return folder;
}

} // namespace GpuTest
