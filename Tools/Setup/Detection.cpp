/*
 * Searches candidate folders for installed games, picks one installation of each game and prints
 * the result. The walks share one set of folder keys, so a folder reachable from two candidates is
 * examined once and carries the source of the candidate that reached it first. The order of the
 * found list matters, because both choices keep the earlier entry among equals. printDetection
 * runs the whole chain and returns what it has listed.
 */
#include "Tools/Setup/Detection.h"

#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupText.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// A candidate has depth 0, so the candidate, its subfolders and their subfolders are scanned.
constexpr int maxWalkDepth = 2;

// The text padded with blanks on the right to `width` bytes, never cut.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

int baseGameScore(const Installation& installation, const std::string& preferredSource)
{
    // Each weight exceeds the sum of the smaller ones, so a known release decides first. A known
    // release from another source inside an expansion scores 4 and beats an unknown one from the
    // preferred source in its own folder, which scores 2 + 1 = 3.
    return (installation.release.empty() ? 0 : 4) + (installation.source == preferredSource ? 2 : 0) +
           (installation.partOfExpansion ? 0 : 1);
}

} // namespace

std::vector<Installation> scanCandidates(const std::vector<Candidate>& candidates)
{
    std::set<std::string> seen;
    std::vector<Installation> installations;
    for (const Candidate& candidate : candidates)
        walkFolder(candidate.folder, candidate.source, 0, seen, installations);
    return installations;
}

void walkFolder(const fs::path& folder, const std::string& source, int depth, std::set<std::string>& seen,
                std::vector<Installation>& installations)
{
    std::error_code error;
    // The error_code form makes a missing or unreadable folder a quiet end of this branch instead
    // of an exception that would stop the whole search.
    if (!fs::is_directory(folder, error))
        return;
    std::string key;
    try {
        key = folderKey(folder);
    } catch (const std::range_error&) {
        return; // a path that is not UTF-8 has no text form to show or compare
    }
    // The key is recorded before the scan, so a folder that yields no installation is not examined
    // again either.
    if (!seen.insert(key).second)
        return;

    // The resolved path is for the installation record; the walk below goes on with `folder` as it
    // was given.
    fs::path visitPath = fs::weakly_canonical(folder, error);
    if (error)
        visitPath = folder;
    try {
        if (std::optional<Installation> installation = scanInstallFolder(visitPath, source))
            installations.push_back(std::move(*installation));
    } catch (const std::range_error&) {
        // A file name that is not UTF-8: no installation here, the walk goes on.
    }
    // Tested after the scan, so a folder at the greatest depth is still examined and only its
    // subfolders are left out.
    if (depth >= maxWalkDepth)
        return;

    std::vector<fs::path> subfolders;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        // Separate from `error`, so an entry whose status cannot be read is skipped without ending
        // the listing. Leaving out links also keeps the walk from running in circles.
        std::error_code statusError;
        if (entries->is_directory(statusError) && !entries->is_symlink(statusError))
            subfolders.push_back(entries->path());
    }
    // Directory iteration has no defined order; sorting makes the walk order, and with it the
    // choice among equals, repeatable.
    std::sort(subfolders.begin(), subfolders.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    for (const fs::path& subfolder : subfolders)
        walkFolder(subfolder, source, depth + 1, seen, installations);
}

std::string folderKey(const fs::path& folder)
{
    std::error_code error;
    fs::path form = fs::weakly_canonical(folder, error);
    if (error)
        form = folder.lexically_normal();
    std::string key = toUtf8(form);
    // Makes "/games/" and "/games" the same key. The root folder ends up as an empty key.
    while (!key.empty() && (key.back() == '/' || key.back() == '\\'))
        key.pop_back();
    return key;
}

std::optional<Installation> chooseExpansion(const std::vector<Installation>& installations)
{
    std::optional<Installation> chosen;
    for (const Installation& installation : installations) {
        if (installation.game != Game::Expansion)
            continue;
        // A known release replaces an unknown one but nothing replaces a known one: from unknown
        // A, known B and known C the result is B.
        if (!chosen || (chosen->release.empty() && !installation.release.empty()))
            chosen = installation;
    }
    return chosen;
}

std::optional<Installation> chooseBaseGame(const std::vector<Installation>& installations,
                                           const std::string& preferredSource)
{
    std::optional<Installation> chosen;
    for (const Installation& installation : installations) {
        if (installation.game != Game::Base)
            continue;
        // The strict comparison leaves an equal score with the earlier entry.
        if (!chosen || baseGameScore(installation, preferredSource) > baseGameScore(*chosen, preferredSource))
            chosen = installation;
    }
    return chosen;
}

Detection chooseInstallations(std::vector<Installation> installations)
{
    Detection detection;
    detection.installations = std::move(installations);
    detection.expansion = chooseExpansion(detection.installations);
    // Must follow the expansion's choice, whose source becomes the preferred one here, so that
    // both games come from the same source where possible.
    detection.base = chooseBaseGame(detection.installations, detection.expansion ? detection.expansion->source : "");
    return detection;
}

Detection printDetection(const std::vector<Candidate>& candidates, const DetectionEnvironment& environment,
                         std::ostream& out)
{
    // Folders given by the caller replace the automatic search; they are not added to it.
    const std::vector<Candidate> searched = candidates.empty() ? findCandidates(environment) : candidates;
    Detection detection = chooseInstallations(scanCandidates(searched));
    out << "Folders searched:\n";
    for (const Candidate& candidate : searched) {
        std::error_code error;
        const bool exists = std::filesystem::is_directory(candidate.folder, error);
        out << "  " << padded(candidate.source, 14) << "  " << toUtf8(candidate.folder)
            << (exists ? "" : "  (no such folder)") << "\n";
    }
    // Goes over the caller's folders, not `searched`: an automatic candidate that does not exist
    // is merely marked in the list above.
    for (const Candidate& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::is_directory(candidate.folder, error))
            out << "Warning: the --quelle folder " << toUtf8(candidate.folder) << " does not exist.\n";
    }
    out << "Searched " << searched.size() << " folders, found " << detection.installations.size() << " game folders:\n";
    for (const Installation& installation : detection.installations)
        printInstallation(installation, out);
    out << "Choice:\n";
    if (detection.base)
        printInstallation(*detection.base, out);
    if (detection.expansion)
        printInstallation(*detection.expansion, out);
    if (!detection.base)
        out << "  Valdors not found.\n";
    if (!detection.expansion)
        out << "  Tidecrest not found.\n";
    // Pointers avoid copying the two optionals; a game that was not found is empty and gets no
    // warning here.
    for (const std::optional<Installation>* chosen : {&detection.base, &detection.expansion})
        if (*chosen && (*chosen)->release.empty())
            out << "Warning: " << gameName((*chosen)->game)
                << " is no known release (Valdors 1.08 or Tidecrest 1.04 expected).\n";
    return detection;
}

void printInstallation(const Installation& installation, std::ostream& out)
{
    // A value longer than its column is printed in full and pushes the rest of its line to the
    // right.
    out << "  " << padded(gameName(installation.game), 9) << "  "
        << padded(installation.language.empty() ? "?" : installation.language, 8) << "  "
        << padded(installation.release.empty() ? "unknown" : installation.release, 12) << "  "
        << padded(installation.source, 14) << "  " << toUtf8(installation.folder)
        << (installation.partOfExpansion ? "  (Valdors part of Tidecrest)" : "") << "\n";
    if (installation.otherArchives.empty())
        return;
    out << "             other archives, not copied:";
    for (const std::string& name : installation.otherArchives)
        out << " " << name;
    out << "\n";
}

} // namespace orvsetup
