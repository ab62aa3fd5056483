#pragma once
// Writes a Wine prefix for tests: "system.reg" and "user.reg" with the given key blocks, the folder
// "drive_c" and the "dosdevices" links "c:" (to drive_c) and "z:" (to "/" or a folder the test names,
// so that no test reaches the real root through it unless it means to).

#include "Platform/Os/WineRegistry.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Tests {

// Key blocks as Wine writes them for a Steam installed in the prefix and the publisher's app: a
// plain string, an expand string in both notations and values of other types.
inline constexpr std::string_view sampleSystemRegistryKeys =
    "[Software\\\\Wow6432Node\\\\NGX Games\\\\Steelvane Valdors Tidecrest] 1700000000\n"
    "#time=1da0b0c0d0e0f00\n"
    "\"Install Dir\"=\"C:\\\\Games\\\\Steelvane Valdors Tidecrest\"\n"
    "\"Version\"=dword:00000104\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Valve\\\\Steam] 1700000000\n"
    "\"InstallPath\"=str(2):\"%ProgramFiles(x86)%\\\\Steam\"\n"
    "\"Language\"=hex(2):65,00,6e,00,67,00,6c,00,69,00,73,00,68,00,00,00\n"
    "\"Data\"=hex:00,01,\\\n  02,03\n";
inline constexpr std::string_view sampleUserRegistryKeys = "[Software\\\\Valve\\\\Steam] 1700000000\r\n"
                                                           "\"SteamPath\"=\"c:/program files (x86)/steam\"\r\n"
                                                           "\"SteamExe\"=\"c:/program files (x86)/steam/steam.exe\"\r\n"
                                                           "@=\"\\x00e9\\0\"\r\n";

// A whole .reg text: the header Wine writes, then `keys`.
inline std::string registryText(std::string_view root, std::string_view keys)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to " + std::string(root) + "\n\n#arch=win64\n\n" +
           std::string(keys);
}

inline void writeRegistryText(const std::filesystem::path& file, std::string_view root, std::string_view keys)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << registryText(root, keys);
}

// `systemKeys` and `userKeys` are .reg blocks ("[Software\\\\X] 1700000000\n\"Name\"=\"value\"\n").
inline void writeWinePrefix(const std::filesystem::path& prefix, std::string_view systemKeys, std::string_view userKeys,
                            const std::filesystem::path& driveZ = "/")
{
    std::filesystem::create_directories(prefix / "drive_c");
    std::filesystem::create_directories(prefix / "dosdevices");
    writeRegistryText(prefix / "system.reg", "\\\\Machine", systemKeys);
    writeRegistryText(prefix / "user.reg", "\\\\User\\\\S-1-5-21-0-0-0-1000", userKeys);
    std::error_code exists;
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:", exists);
    std::filesystem::create_directory_symlink(driveZ, prefix / "dosdevices" / "z:", exists);
}

// The environment a test hands to the prefix: only the names it gives, nothing of the process's.
inline Os::EnvironmentLookup fixedEnvironment(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end())
            return std::nullopt;
        return found->second;
    };
}

} // namespace Tests
