#pragma once
// The detection run: walk every candidate folder and its subfolders down to two levels, each folder
// once, ask the installation scan about each, choose one installation of each game, and the
// console listing of the result.

#include "Tools/Setup/CandidateSources.h"
#include "Tools/Setup/SetupRecords.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace orvsetup {

// The installations below the candidates, in walk order; one seen-folder set serves all walks.
std::vector<Installation> scanCandidates(const std::vector<Candidate>& candidates);

// Scans `folder` (an existing directory, links followed) unless its key is in `seen`, then, above
// depth 2, its subfolders that are not links in byte order of their paths. Installations carry the
// folder's weakly canonical disk path and `source`. A folder whose path is not UTF-8 is skipped with
// everything below it; one holding a file name that is not UTF-8 yields no installation.
void walkFolder(const std::filesystem::path& folder, const std::string& source, int depth, std::set<std::string>& seen,
                std::vector<Installation>& installations);

// The folder's weakly canonical form (its lexically normal form when that cannot be computed) as
// UTF-8 without trailing separators. Letter case is kept: on this disk two folders that differ only
// in case are two folders. Throws toUtf8's error for a path that is not UTF-8.
std::string folderKey(const std::filesystem::path& folder);

// The first expansion with a known release, else the first expansion.
std::optional<Installation> chooseExpansion(const std::vector<Installation>& installations);
// The base game with the highest score (4 for a known release, 2 for `preferredSource`, 1 for a
// folder of its own), the earliest among equals.
std::optional<Installation> chooseBaseGame(const std::vector<Installation>& installations,
                                           const std::string& preferredSource);
Detection chooseInstallations(std::vector<Installation> installations);

// Runs the detection over `candidates` (the automatic ones of `environment` when it is empty) and
// writes the listing to `out`.
Detection printDetection(const std::vector<Candidate>& candidates, const DetectionEnvironment& environment,
                         std::ostream& out);
void printInstallation(const Installation& installation, std::ostream& out);

} // namespace orvsetup
