/*
 * Checks the functions that propose game folders by building stores, registries and folders for
 * them and comparing everything they find. WrittenPrefix lays out a Wine prefix in a temporary
 * folder and makes the detection environment that reads it; the other tests fill in just the
 * registry or the variables they need. A finder puts its candidates into a vector, which found()
 * reduces to folder and source, so the comparisons cover order and duplicates too.
 */
#include "Tools/Setup/CandidateSources.h"
#include "Tests/Support/FakeRegistry.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Found = std::vector<std::pair<std::string, std::string>>; // {folder, source}

// Keeps the order and the duplicates, so a comparison with a Found fails when a finder reorders,
// merges or repeats its candidates.
Found found(const std::vector<orvsetup::Candidate>& candidates)
{
    Found result;
    for (const orvsetup::Candidate& candidate : candidates)
        result.emplace_back(candidate.folder.string(), candidate.source);
    return result;
}

// A prefix in <home>/pfx with a drive d: at <home>/d, and the environment over it.
struct WrittenPrefix {
    // The two key texts go into the prefix's registry as they are, so the caller writes them in
    // Wine's registry file format. Empty texts give a prefix without the keys that a finder looks
    // for.
    explicit WrittenPrefix(const Tests::TempFolder& home, std::string_view systemKeys, std::string_view userKeys,
                           std::map<std::string, std::string> variables = {})
        : pfx(home.path("pfx"))
    {
        // Has to come before the link below: create_directory_symlink makes no parent folders, so
        // dosdevices must already be there.
        Tests::writeWinePrefix(pfx, systemKeys, userKeys);
        fs::create_directories(home.path("d"));
        fs::create_directory_symlink(home.path("d"), pfx + "/dosdevices/d:");
        // These two assignments replace a HOME or WINEPREFIX given by the caller, so the
        // environment can't point outside the temporary folder. They come before fixedEnvironment
        // gets the map.
        variables["HOME"] = home.path();
        variables["WINEPREFIX"] = pfx;
        environment = orvsetup::wineDetectionEnvironment(Tests::fixedEnvironment(variables));
    }
    std::string pfx;
    orvsetup::DetectionEnvironment environment;
};

// The duplicates are expected: finding candidates doesn't merge them. One registry root gives four
// entries, two for "Moved Away" (the root itself and the root named in its own list) and two for
// the library on d: (manifest and listing). Two registry roots make eight.
TEST(CandidateSourcesTest, ProposesEveryLibraryOfEveryStoreRoot)
{
    // Both registry roots name the same Steam folder, one with '/'. Its library list names the root
    // again and a library on drive d: whose manifest names the expansion's folder, which the
    // "common" listing finds a second time; a manifest of a name not on the disk still proposes it.
    Tests::TempFolder home;
    // Four backslashes in the C++ literal are two in the registry text, which stand for one in the
    // key or path.
    const WrittenPrefix prefix(
        home, "[Software\\\\Wow6432Node\\\\Valve\\\\Steam] 1\n\"InstallPath\"=\"C:\\\\Program Files (x86)\\\\Steam\"\n",
        "[Software\\\\Valve\\\\Steam] 1\n\"SteamPath\"=\"c:/program files (x86)/steam\"\n");
    const fs::path steam = prefix.pfx + "/drive_c/Program Files (x86)/Steam";
    Tests::writeSteamTree(steam, std::vector<std::string>{"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary"},
                          "Moved Away");
    // Lies in the "common" folder but has no game word in its name, so the listing must pass over
    // it.
    fs::create_directories(steam / "steamapps/common/Other Game");
    Tests::writeSteamTree(home.path("d/SteamLibrary"), std::nullopt, "Steelvane Valdors - Tidecrest");
    fs::create_directories(home.path("d/SteamLibrary/steamapps/common/Steelvane Valdors - Tidecrest"));

    std::vector<orvsetup::Candidate> candidates;
    orvsetup::findSteamCandidates(prefix.environment, candidates);
    // The files were written under drive_c, but the expected paths go through dosdevices, where
    // the drive letter is looked up. The spelling is the one on the disk, also for the registry
    // root given in lower case.
    const std::string root = prefix.pfx + "/dosdevices/c:/Program Files (x86)/Steam/steamapps/common/";
    const std::string library = prefix.pfx + "/dosdevices/d:/SteamLibrary/steamapps/common/";
    const Found once = {
        {root + "Moved Away", "Steam"},
        {root + "Moved Away", "Steam"},
        {library + "Steelvane Valdors - Tidecrest", "Steam"},
        {library + "Steelvane Valdors - Tidecrest", "Steam"},
    };
    // The second registry root repeats the first one's four entries in the same order, after them
    // and not mixed in.
    Found twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(found(candidates), twice);
}

TEST(CandidateSourcesTest, NativeStoreRootWithNativeLibraries)
{
    // No prefix value: the native root answers, and its library list holds native paths. A library
    // path and an install folder that are not UTF-8 are skipped; the rest still comes.
    Tests::TempFolder home;
    const WrittenPrefix prefix(home, "", "");
    const std::string root = home.path(".local/share/Steam");
    // The byte 0xFF can't occur in UTF-8. It stands in the first library path, so the test also
    // shows that the list is read on after a skipped entry.
    Tests::writeSteamTree(root, std::vector<std::string>{"/nowhere/\xff", home.path("lib")}, std::nullopt);
    Tests::writeSteamTree(home.path("lib"), std::nullopt, "\xff");
    fs::create_directories(home.path("lib/steamapps/common/Valdors"));

    std::vector<orvsetup::Candidate> candidates;
    orvsetup::findSteamCandidates(prefix.environment, candidates);
    // Found once and not twice: the manifest's folder was skipped, so only the listing of "common"
    // names it.
    EXPECT_EQ(found(candidates), (Found{{home.path("lib/steamapps/common/Valdors"), "Steam"}}));
}

// Five rows under two prefixes give ten candidates, the WOW6432Node ones first. The order is part
// of the check.
TEST(CandidateSourcesTest, ReadsThePublisherRowsUnderBothPrefixes)
{
    auto registry = std::make_shared<Tests::FakeRegistry>();
    const char* keys[] = {"NGX Games\\Steelvane Valdors Tidecrest", "NGX Games\\Valdors",
                          "Northgale\\NGX Games\\Valdors", "Northgale\\NGX Games\\Steelvane Valdors Tidecrest",
                          "Northgale\\NGX Games\\Tidecrest"};
    const char* values[] = {"Install Dir", "Install Dir", "InstallPath", "InstallPath", "InstallPath"};
    const char* sources[] = {"NGX app", "NGX app", "registry", "registry", "registry"};
    Found expected;
    for (const std::string prefix : {"SOFTWARE\\WOW6432Node\\", "SOFTWARE\\"})
        for (int row = 0; row < 5; ++row) {
            // The running number makes each folder unique, so a swapped row shows in the
            // comparison. Row 2 under the second prefix, for example, gets "/games/7", as seven
            // folders are already expected.
            const std::string folder = "/games/" + std::to_string(expected.size());
            registry->set(Os::RegistryRoot::LocalMachine, prefix + keys[row], values[row], folder);
            expected.emplace_back(folder, sources[row]);
        }
    // Other roots and value names are not read.
    registry->set(Os::RegistryRoot::CurrentUser, "SOFTWARE\\NGX Games\\Valdors", "Install Dir", "/user");
    // The same key as one of the rows above but with the value name of the others, so a finder
    // that tried both names in each key would report "/other".
    registry->set(Os::RegistryRoot::LocalMachine, "SOFTWARE\\NGX Games\\Valdors", "InstallPath", "/other");

    orvsetup::DetectionEnvironment environment;
    environment.registry = registry;
    std::vector<orvsetup::Candidate> candidates;
    orvsetup::findRegistryCandidates(environment, candidates);
    EXPECT_EQ(found(candidates), expected);
}

// Goes through three states of the variables: set, set to a value at the length limit, and unset.
TEST(CandidateSourcesTest, LooksInThePublisherFoldersOfTheDefaultFolders)
{
    Tests::TempFolder home;
    const std::string programFiles = home.makeFolder("pf");
    // "Tools" and "Northgale Launcher" lie in publisher folders but have no game word, so they
    // must be missing from the result. The others also show that upper and lower case are both
    // accepted.
    for (const char* folder : {"NGX Games/Steelvane Valdors Tidecrest", "NGX Games/Tools", "Wellspring Games/valdors",
                               "Northgale/TIDECREST 1.04", "Northgale/Northgale Launcher"})
        home.makeFolder(std::string("pf/") + folder);
    home.writeFile("pf/NGX Games/Valdors.txt", "a file is no folder");

    orvsetup::DetectionEnvironment environment;
    environment.variable = Tests::fixedEnvironment({{"ProgramFiles", programFiles}});
    std::vector<orvsetup::Candidate> candidates;
    orvsetup::findDefaultFolderCandidates(environment, candidates);
    EXPECT_EQ(found(candidates), (Found{{programFiles + "/NGX Games/Steelvane Valdors Tidecrest", "default folder"},
                                        {programFiles + "/Wellspring Games/valdors", "default folder"},
                                        {programFiles + "/Northgale/TIDECREST 1.04", "default folder"}}));

    // A value of 260 characters is not read, one of 259 is.
    const std::string padded = programFiles + "/" + std::string(258 - programFiles.size(), 'x');
    // The padding brings the path to exactly 259 characters: programFiles, one slash and 258 minus
    // its length in 'x'. The subtraction is unsigned, so the temporary folder's path must not be
    // longer than 258.
    fs::create_directories(padded + "/NGX Games/Valdors");
    // The long value is the short one plus a letter. If it were cut to 259 characters instead of
    // being ignored, it would name the same folder and the candidate would come twice.
    environment.variable = Tests::fixedEnvironment({{"ProgramFiles", padded + "y"}, {"ProgramFiles(x86)", padded}});
    // Emptied before the next call, so that the comparison sees only what that call finds.
    candidates.clear();
    orvsetup::findDefaultFolderCandidates(environment, candidates);
    EXPECT_EQ(found(candidates), (Found{{padded + "/NGX Games/Valdors", "default folder"}}));

    // Unset: the prefix's folders, here only "Program Files".
    const WrittenPrefix prefix(home, "", "");
    // The prefix's environment sets neither ProgramFiles variable, which leads the finder to the
    // folders of drive c:.
    fs::create_directories(prefix.pfx + "/drive_c/Program Files/NGX Games/Valdors");
    candidates.clear();
    orvsetup::findDefaultFolderCandidates(prefix.environment, candidates);
    EXPECT_EQ(found(candidates),
              (Found{{prefix.pfx + "/dosdevices/c:/Program Files/NGX Games/Valdors", "default folder"}}));
}

TEST(CandidateSourcesTest, GameFolderNamesContainAGameWord)
{
    // Only the last part of the path counts, and a trailing slash doesn't hide it. The word may
    // stand anywhere in that part and in either case, but it must be whole: a missing letter, a
    // space inside it or an Ö in place of the O is no match.
    const std::pair<const char*, bool> cases[] = {
        {"/g/Steelvane VALDORS Tidecrest", true},
        {"/g/xValdorsy", true},
        {"/g/tq_tidecrest", true},
        {"/g/Valdors/", true},
        {"/g/Valdor", false},
        {"/g/Tide crest", false},
        {"/g/Valdors/Data", false},
        {"/g/VALDÖRS", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(orvsetup::isGameFolderName(path), expected) << path;
}

} // namespace
