#pragma once
// Shared writers of the setup program's tests: sample installations as the self test writes them
// (sparse files at the sizes the scan recognises), some of whose archives hold real .big contents.

#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupFiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace Tests {

struct SetupSampleArchive {
    std::string name;                                        // as the sample names it: "INI.big"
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

} // namespace Tests
