#pragma once
// Shared writers of the setup program's tests: sample installations as the self test writes them
// (sparse files at the sizes the scan recognises), some of whose archives hold real .big contents.

#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/WinePrefixWriter.h"
#include "Tools/Setup/CandidateSources.h"
#include "Tools/Setup/DataManifest.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SelfTest.h"
#include "Tools/Setup/SetupFiles.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Tests {

struct SetupSampleArchive {
    std::string name;                                       // as the sample names it: "INI.big"
    std::vector<std::pair<std::string, std::string>> files; // {name in the archive, content}
};

// Writes the sample installation of `game` into `folder` and then each archive of `archives` as a
// .big of its files, padded with zero bytes (a hole, no disk space) to the size the sample gave that
// name, so the folder still scans as the same game, release and language.
inline void writeSetupSampleWithArchives(const std::filesystem::path& folder, orvsetup::Game game,
                                         const std::string& language, bool digital,
                                         const std::vector<SetupSampleArchive>& archives)
{
    if (game == orvsetup::Game::Expansion)
        orvsetup::writeSampleExpansionInstallation(folder, language);
    else
        orvsetup::writeSampleBaseInstallation(folder, language, digital);
    for (const SetupSampleArchive& archive : archives) {
        const std::filesystem::path path = orvsetup::fixedPathBelow(folder, archive.name);
        std::error_code noFile;
        const std::uintmax_t sampleSize = std::filesystem::file_size(path, noFile);
        const std::string bytes = makeBig(archive.files);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        if (!noFile && sampleSize > bytes.size())
            std::filesystem::resize_file(path, sampleSize);
    }
}

// The store client's texts as it writes them: keys and values quoted, '\' and '"' escaped, as the
// manifest quotes its strings.
inline std::string storeQuoted(std::string_view text)
{
    return orvsetup::jsonQuote(text);
}

// A library list naming `libraries` (path texts as stored) as libraries "0", "1", ...
inline std::string steamLibraryListText(const std::vector<std::string>& libraries)
{
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t" + storeQuoted(libraries[i]) +
                "\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"" + std::to_string(orvsetup::steamAppId) +
                "\"\t\t\"0\"\n\t\t}\n\t}\n";
    return text + "}\n";
}

// The expansion's app manifest with `installDir` (as stored).
inline std::string steamAppManifestText(const std::string& installDir)
{
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::to_string(orvsetup::steamAppId) +
           "\"\n\t\"name\"\t\t\"Steelvane Valdors - Tidecrest\"\n\t\"installdir\"\t\t" + storeQuoted(installDir) +
           "\n\t\"StateFlags\"\t\t\"4\"\n}\n";
}

// A store root or library on the disk: its library list (when `libraries` is given) and the
// expansion's app manifest (when `installDir` is given) in <folder>/steamapps, and the folder
// "steamapps/common".
inline void writeSteamTree(const std::filesystem::path& folder,
                           const std::optional<std::vector<std::string>>& libraries,
                           const std::optional<std::string>& installDir)
{
    const std::filesystem::path steamapps = folder / "steamapps";
    std::filesystem::create_directories(steamapps / "common");
    if (libraries)
        std::ofstream(steamapps / "libraryfolders.vdf", std::ios::binary) << steamLibraryListText(*libraries);
    if (installDir)
        std::ofstream(steamapps / ("appmanifest_" + std::to_string(orvsetup::steamAppId) + ".acf"), std::ios::binary)
            << steamAppManifestText(*installDir);
}

// The key-binding and layout texts of the copy fixture.
inline constexpr const char* baseNeutralKeys = "[base ini keys]\r\n";
inline constexpr const char* baseEnglishKeys = "[base english keys]\r\n";
inline constexpr const char* expansionNeutralKeys = "[tidecrest ini keys]\r\n";
inline constexpr const char* expansionEnglishKeys = "[tidecrest english keys]\r\n";
inline constexpr const char* expansionOptionsLayout = "WINDOW options layout of the expansion\r\n";

// The two installations of the copy tests, found by the scan.
struct SetupCopyFixture {
    orvsetup::Installation base;
    orvsetup::Installation expansion;
};

// A base game in `baseFolder` (english, digital): its INI.big holds the object definitions of the
// self test and the neutral key bindings, english.big the English ones; the optional Valdors.dat,
// a patch archive in upper case, and a Data folder with files three folders deep in an allowed
// folder, a folder that is not copied and a loose file. An expansion in `expansionFolder` (english):
// WindowTQ.big with the options layout, INITQ.big and englishTQ.big with its key bindings, and a
// Data folder with one file.
inline SetupCopyFixture writeSetupCopyFixture(const std::filesystem::path& baseFolder,
                                              const std::filesystem::path& expansionFolder)
{
    writeSetupSampleWithArchives(baseFolder, orvsetup::Game::Base, "english", true,
                                 {{"INI.big",
                                   {{"Data\\INI\\Object\\FactionUnit.ini", orvsetup::selfTestFactionUnitInput},
                                    {"Data\\INI\\CommandMap.ini", baseNeutralKeys}}},
                                  {"english.big", {{"Data\\English\\CommandMap.ini", baseEnglishKeys}}}});
    const auto write = [](const std::filesystem::path& path, std::string_view bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(baseFolder / "Valdors.dat", "dat");
    write(baseFolder / "PATCHDATA.BIG", "patch");
    write(baseFolder / "Data/English/Art/Textures/x.tga", "texture");
    write(baseFolder / "Data/Scripts/Skirmish.scb", "script");
    write(baseFolder / "Data/Maps/map.map", "map");
    write(baseFolder / "Data/readme.txt", "readme");
    writeSetupSampleWithArchives(expansionFolder, orvsetup::Game::Expansion, "english", false,
                                 {{"WindowTQ.big", {{"Window\\Menus\\OptionsMenu.wnd", expansionOptionsLayout}}},
                                  {"INITQ.big", {{"Data\\INI\\CommandMap.ini", expansionNeutralKeys}}},
                                  {"englishTQ.big", {{"Data\\English\\CommandMap.ini", expansionEnglishKeys}}}});
    write(expansionFolder / "Data/English/tq.txt", "tidecrest");
    const std::optional<orvsetup::Installation> base = orvsetup::scanInstallFolder(baseFolder, "manual");
    const std::optional<orvsetup::Installation> expansion = orvsetup::scanInstallFolder(expansionFolder, "manual");
    if (!base || !expansion)
        throw std::runtime_error("the copy fixture does not scan as the two games");
    return {*base, *expansion};
}

// A sparse file of `size` bytes with `marker` written at its start, middle and end.
inline void writeSparseArchive(const std::filesystem::path& path, std::uint64_t size, std::string_view marker)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot write " + path.string());
    for (const std::uint64_t at : {std::uint64_t{0}, size / 2, size - marker.size()})
        if (::pwrite(fd, marker.data(), marker.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(marker.size()))
            throw std::runtime_error("cannot write " + path.string());
    ::close(fd);
}

} // namespace Tests
