#pragma once
// The automatic candidate folders of the detection: the store client's libraries, the publisher's
// registry values and its default install folders. Each source only proposes folders (missing ones,
// repeats and folders without a game included); the walk decides. Every failure here is silent and
// only removes candidates.

#include "Platform/Os/WineRegistry.h"
#include "Tools/Setup/SetupRecords.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// What the sources read from outside the disk: registry values, environment variables and the
// mapping of Windows path texts ("C:\Program Files") onto the disk. Tests build their own, so no
// test reads the user's prefix or store folders.
struct DetectionEnvironment {
    std::shared_ptr<const Os::RegistryReader> registry; // none: no registry values
    Os::EnvironmentLookup variable;
    // A path text from a value or store file as a disk path; none when it names a drive the
    // system does not have. Texts without a drive letter stand as they are.
    std::function<std::optional<std::filesystem::path>(std::string_view)> diskPath;
};

// The environment over the Wine prefix that `variables` name (WINEPREFIX, else HOME/.wine):
// registry values and drives from the prefix, and "ProgramFiles" and "ProgramFiles(x86)" as the
// prefix's "C:\Program Files" and "C:\Program Files (x86)" while they are unset.
DetectionEnvironment wineDetectionEnvironment(const Os::EnvironmentLookup& variables);
// The same over the process's environment.
DetectionEnvironment processDetectionEnvironment();

// The store's, then the registry's, then the default folders' candidates.
std::vector<Candidate> findCandidates(const DetectionEnvironment& environment);
std::vector<Candidate> findCandidates(); // over processDetectionEnvironment()

void findSteamCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates);
void findRegistryCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates);
void findDefaultFolderCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates);

// The string value, cut at its first NUL; none when missing, of another type or empty.
std::optional<std::string> readRegistryString(const DetectionEnvironment& environment, Os::RegistryRoot root,
                                              std::string_view subKey, std::string_view valueName);

// Every direct subfolder of `folder` (links followed), in listing order, whose name passes
// isGameFolderName, as the candidate {subfolder, source}. A folder that cannot be listed adds none.
void addMatchingSubfolders(const std::filesystem::path& folder, const std::string& source,
                           std::vector<Candidate>& candidates);

// True when the last element of `path`, its letters A to Z lower-cased, contains "valdors" or
// "tidecrest".
bool isGameFolderName(const std::filesystem::path& path);

// The store's application identifier of the expansion, which names its app manifest.
inline constexpr unsigned steamAppId = 4068215;

} // namespace orvsetup
