/*
 * Proposes folders where the game may be installed, drawing on Steam's libraries, registry values
 * and the Program Files folders. The finders append to one shared list and reach registry,
 * variables and drive mapping only through the DetectionEnvironment, though they do read store
 * files and list folders on the real disk. Path texts from these sources are Windows paths, so
 * they pass through diskPathOf before they touch the disk. A lookup that yields nothing is
 * skipped, and the search goes on with the next one.
 */
#include "Tools/Setup/CandidateSources.h"

#include "Platform/Os/PathEncoding.h"
#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupText.h"
#include "Tools/Setup/StoreText.h"

#include <array>
#include <tuple>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// One registry value to try. The key lacks its SOFTWARE part, which registryPrefixes supplies;
// `source` becomes the label of the resulting candidate.
struct RegistryRow {
    const char* key;
    const char* value;
    const char* source;
};

constexpr std::array<RegistryRow, 5> registryRows = {{
    {"NGX Games\\Steelvane Valdors Tidecrest", "Install Dir", "NGX app"},
    {"NGX Games\\Valdors", "Install Dir", "NGX app"},
    {"Northgale\\NGX Games\\Valdors", "InstallPath", "registry"},
    {"Northgale\\NGX Games\\Steelvane Valdors Tidecrest", "InstallPath", "registry"},
    {"Northgale\\NGX Games\\Tidecrest", "InstallPath", "registry"},
}};

// On 64-bit Windows the keys of 32-bit programs live under WOW6432Node, on 32-bit Windows directly
// under SOFTWARE, so both places are tried.
constexpr std::array<const char*, 2> registryPrefixes = {"SOFTWARE\\WOW6432Node\\", "SOFTWARE\\"};
// The order matters: wineDetectionEnvironment picks the fallback folder for each name by its index
// here.
constexpr std::array<const char*, 2> programFilesVariables = {"ProgramFiles", "ProgramFiles(x86)"};
constexpr std::array<const char*, 3> publisherFolders = {"NGX Games", "Wellspring Games", "Northgale"};

// The longest value the environment read takes: 259 characters (UTF-16 units) and the NUL.
constexpr std::size_t maxVariableLength = 259;

std::optional<fs::path> diskPathOf(const DetectionEnvironment& environment, std::string_view text)
{
    // Without a mapping function the text is used unchanged as a path; only a mapping can reject
    // it.
    if (!environment.diskPath)
        return fs::path(text);
    return environment.diskPath(text);
}

} // namespace

DetectionEnvironment wineDetectionEnvironment(const Os::EnvironmentLookup& variables)
{
    // Captures the lookup by value because the lambda is stored in the returned environment and
    // outlives this call. The fallbacks apply only to unset variables: one set to an empty text
    // stays empty, and findDefaultFolderCandidates then skips it.
    Os::EnvironmentLookup withProgramFiles = [variables](const std::string& name) -> std::optional<std::string> {
        std::optional<std::string> value = variables(name);
        if (!value && name == programFilesVariables[0])
            return "C:\\Program Files";
        if (!value && name == programFilesVariables[1])
            return "C:\\Program Files (x86)";
        return value;
    };
    // Must come before the move below, which leaves withProgramFiles without a usable lookup.
    std::shared_ptr<const Os::WinePrefix> prefix = Os::WinePrefix::fromEnvironment(withProgramFiles);
    DetectionEnvironment environment;
    environment.registry = prefix;
    environment.variable = std::move(withProgramFiles);
    // The lambda shares ownership of the prefix, so the mapping keeps working even if the registry
    // member is replaced or reset.
    environment.diskPath = [prefix](std::string_view text) -> std::optional<fs::path> {
        if (std::optional<std::string> path = prefix->diskPathOf(text))
            return fs::path(*path);
        return std::nullopt;
    };
    return environment;
}

DetectionEnvironment processDetectionEnvironment()
{
    return wineDetectionEnvironment(Os::processEnvironment());
}

std::vector<Candidate> findCandidates(const DetectionEnvironment& environment)
{
    std::vector<Candidate> candidates;
    findSteamCandidates(environment, candidates);
    findRegistryCandidates(environment, candidates);
    findDefaultFolderCandidates(environment, candidates);
    return candidates;
}

std::vector<Candidate> findCandidates()
{
    return findCandidates(processDetectionEnvironment());
}

void findSteamCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates)
{
    std::vector<fs::path> roots;
    // Both registry places may name the same Steam folder, which then gets searched twice. The
    // tuple deduction turns the string literals into const char*, giving both tuples one type as
    // the braced list requires.
    for (const auto& [root, key, value] :
         {std::tuple{Os::RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"},
          std::tuple{Os::RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"}})
        if (const std::optional<std::string> text = readRegistryString(environment, root, key, value))
            if (std::optional<fs::path> path = diskPathOf(environment, *text))
                roots.push_back(std::move(*path));

    std::vector<fs::path> libraries;
    for (const fs::path& root : roots) {
        // The Steam folder is itself a library, so it is searched even if libraryfolders.vdf
        // yields no paths.
        libraries.push_back(root);
        for (const std::string& text : readLibraryFolderPaths(readWholeFile(root / "steamapps" / "libraryfolders.vdf")))
            if (std::optional<fs::path> path = diskPathOf(environment, text))
                libraries.push_back(std::move(*path));
    }

    // With the present identifier this is "appmanifest_4068215.acf".
    const std::string manifestName = "appmanifest_" + std::to_string(steamAppId) + ".acf";
    for (const fs::path& library : libraries) {
        const fs::path steamapps = library / "steamapps";
        // The manifest gives just a folder name, which belongs below steamapps/common. Trusting it
        // finds the game even in a folder whose name isGameFolderName would not accept.
        const std::string installDir = readAppManifestInstallDir(readWholeFile(steamapps / manifestName));
        if (!installDir.empty())
            candidates.push_back({steamapps / "common" / installDir, "Steam"});
        // Runs whether or not a manifest was found, so a copied or leftover game folder is
        // proposed too. A folder found both ways is listed twice.
        addMatchingSubfolders(steamapps / "common", "Steam", candidates);
    }
}

void findRegistryCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates)
{
    // Tries every row under the first prefix before the second, ten lookups in all, for instance
    // "SOFTWARE\WOW6432Node\NGX Games\Valdors" with "Install Dir".
    for (const char* prefix : registryPrefixes)
        for (const RegistryRow& row : registryRows)
            if (const std::optional<std::string> text = readRegistryString(environment, Os::RegistryRoot::LocalMachine,
                                                                           std::string(prefix) + row.key, row.value))
                if (std::optional<fs::path> path = diskPathOf(environment, *text))
                    candidates.push_back({std::move(*path), row.source});
}

void findDefaultFolderCandidates(const DetectionEnvironment& environment, std::vector<Candidate>& candidates)
{
    if (!environment.variable)
        return;
    for (const char* name : programFilesVariables) {
        const std::optional<std::string> value = environment.variable(name);
        // The length is measured on the widened text, since the limit counts UTF-16 units and not
        // bytes: 200 letters of two UTF-8 bytes each are 400 bytes but only 200 units, and pass.
        if (!value || value->empty() || Os::widenPath(*value).size() > maxVariableLength)
            continue;
        const std::optional<fs::path> folder = diskPathOf(environment, *value);
        if (!folder)
            continue;
        // Looks one level below each publisher folder, so "C:\Program Files\NGX Games\Valdors" is
        // found but a game folder directly in Program Files is not.
        for (const char* publisher : publisherFolders)
            addMatchingSubfolders(*folder / publisher, "default folder", candidates);
    }
}

std::optional<std::string> readRegistryString(const DetectionEnvironment& environment, Os::RegistryRoot root,
                                              std::string_view subKey, std::string_view valueName)
{
    if (!environment.registry)
        return std::nullopt;
    std::optional<std::string> value = environment.registry->readString(root, subKey, valueName);
    // Registry strings may carry a terminating NUL or bytes after it, which would otherwise end up
    // in the path. Cutting before the emptiness test makes a value that starts with NUL count as
    // none.
    if (value)
        value->resize(value->find('\0') == std::string::npos ? value->size() : value->find('\0'));
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

void addMatchingSubfolders(const fs::path& folder, const std::string& source, std::vector<Candidate>& candidates)
{
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing. A failed open skips
    // the loop, and a failure midway ends the listing but keeps the candidates already added.
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        // Kept apart from `error` so that one entry whose status cannot be read, such as a broken
        // link, is passed over without ending the loop.
        std::error_code statusError;
        if (entries->is_directory(statusError) && isGameFolderName(entries->path()))
            candidates.push_back({entries->path(), source});
    }
}

bool isGameFolderName(const fs::path& path)
{
    // A path with a trailing separator has an empty last element, so its parent is used:
    // "/games/Valdors/" becomes "/games/Valdors" and yields "Valdors".
    std::string name = (path.has_filename() ? path : path.parent_path()).filename().string();
    toLower(name);
    return name.find("valdors") != std::string::npos || name.find("tidecrest") != std::string::npos;
}

} // namespace orvsetup
