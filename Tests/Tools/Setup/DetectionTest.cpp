/*
 * Checks how candidate folders are walked into a list of installations, and how one base game and
 * one expansion are chosen from such a list. The walking tests create sample installations on
 * disk, run scanCandidates and compare folder and source pairs, so that order counts as well as
 * content. The choosing test needs no disk: it feeds hand-built records to chooseInstallations and
 * reads back the folders that won.
 */
#include "Tools/Setup/Detection.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvsetup::Game;
using Walked = std::vector<std::pair<std::string, std::string>>; // {folder, source}

// Reduces installations to the two fields the walking tests compare and keeps their order, so that
// a wrong sequence fails too.
Walked walked(const std::vector<orvsetup::Installation>& installations)
{
    Walked result;
    for (const orvsetup::Installation& installation : installations)
        result.emplace_back(installation.folder.string(), installation.source);
    return result;
}

void writeBase(const std::string& folder)
{
    orvsetup::writeSampleBaseInstallation(folder, "english", true);
}

TEST(DetectionTest, WalksEachFolderOnceWithTheFirstSource)
{
    Tests::TempFolder home;
    // The expected paths are built on the resolved folder, since a temporary folder may itself lie
    // behind a link and the scan reports resolved paths.
    const std::string library = fs::weakly_canonical(home.makeFolder("lib")).string();
    writeBase(library + "/common/Valdors");
    // Three spellings of one folder: plain, with a trailing slash, and by way of `common/..`. The
    // installation is reported once and keeps "Steam", the source of the first candidate that
    // reached it.
    const std::vector<orvsetup::Candidate> candidates = {
        {library, "Steam"}, {library + "/", "registry"}, {library + "/common/../", "NGX app"}};
    EXPECT_EQ(walked(orvsetup::scanCandidates(candidates)), (Walked{{library + "/common/Valdors", "Steam"}}));
}

TEST(DetectionTest, KeysFollowTheDiskNotTheLetterCase)
{
    // Windows texts in other case, with '/' and a trailing separator, all reach one folder through
    // the prefix; on the disk itself two folders differing in case are two folders.
    Tests::TempFolder home;
    Tests::writeWinePrefix(home.path("pfx"), "", "");
    // The environment is passed in as a fixed table, so the variables of the machine running the
    // test have no influence.
    const orvsetup::DetectionEnvironment environment = orvsetup::wineDetectionEnvironment(
        Tests::fixedEnvironment({{"HOME", home.path()}, {"WINEPREFIX", home.path("pfx")}}));
    const std::string games = fs::weakly_canonical(home.path("pfx/drive_c")).string() + "/Games";
    writeBase(games + "/Valdors");
    // Needs a file system that tells letter case apart; otherwise this would write into the folder
    // made one line above.
    writeBase(games + "/VALDORS");

    std::vector<orvsetup::Candidate> candidates;
    // Only the drive and `Games` vary in case. The last name is spelled exactly each time, because
    // both Valdors and VALDORS exist and the exact one has to be found.
    for (const char* text : {"C:\\Games\\Valdors", "c:/GAMES/Valdors/", "C:\\games\\Valdors\\"})
        candidates.push_back({*environment.diskPath(text), "registry"});
    candidates.push_back({games + "/VALDORS", "manual"});
    EXPECT_EQ(walked(orvsetup::scanCandidates(candidates)),
              (Walked{{games + "/Valdors", "registry"}, {games + "/VALDORS", "manual"}}));
    EXPECT_NE(orvsetup::folderKey(games + "/Valdors"), orvsetup::folderKey(games + "/VALDORS"));
    EXPECT_EQ(orvsetup::folderKey(games + "/Valdors//"), games + "/Valdors");
    // A folder that does not exist still gets a key, with the dots resolved: `missing/./x/../y/`
    // becomes `missing/y`.
    EXPECT_EQ(orvsetup::folderKey(games + "/missing/./x/../y/"), games + "/missing/y");
}

TEST(DetectionTest, WalksTwoLevelsInByteOrderAndNoLinksBelowACandidate)
{
    Tests::TempFolder home;
    const std::string r = fs::weakly_canonical(home.makeFolder("R")).string();
    // D lies three levels below R, one more than the walk goes. It stays out of the result even
    // though A/B is also a candidate of its own, because A/B was already visited from R and is not
    // walked afresh.
    for (const char* folder : {"", "/A", "/A/B", "/A/B/D", "/a", "/Z"})
        writeBase(r + folder);
    const std::string elsewhere = fs::weakly_canonical(home.makeFolder("elsewhere")).string();
    writeBase(elsewhere + "/Linked");
    // The link is skipped while R is walked, yet it is followed when named as a candidate itself.
    // The result then carries the link's target and the source of that candidate.
    fs::create_directory_symlink(elsewhere + "/Linked", r + "/Link");
    // A name that is not UTF-8 beside the installations does not stop the walk.
    fs::create_directories(r + "/\xff\xfe");
    // This installation is on the second level and would be listed if the walk entered its parent;
    // the expected list leaves it out.
    writeBase(r + "/\xff\xfe/Hidden");

    const std::vector<orvsetup::Candidate> candidates = {
        {r, "manual"}, {r + "/A/B", "Steam"}, {r + "/Link", "registry"}};
    // Each folder comes before what lies inside it, and siblings sort by byte value, so `Z` (0x5A)
    // precedes `a` (0x61).
    EXPECT_EQ(walked(orvsetup::scanCandidates(candidates)), (Walked{
                                                                {r, "manual"},
                                                                {r + "/A", "manual"},
                                                                {r + "/A/B", "manual"},
                                                                {r + "/Z", "manual"},
                                                                {r + "/a", "manual"},
                                                                {elsewhere + "/Linked", "registry"},
                                                            }));
}

orvsetup::Installation installation(Game game, std::string release, std::string source, bool partOfExpansion,
                                    std::string folder)
{
    orvsetup::Installation result;
    result.game = game;
    result.release = std::move(release);
    result.source = std::move(source);
    result.partOfExpansion = partOfExpansion;
    result.folder = std::move(folder);
    return result;
}

TEST(DetectionTest, ChoosesKnownReleasesAndTheExpansionsSource)
{
    // One table row: the installations in detection order and the folders expected to win, with
    // null where nothing may be chosen.
    struct Case {
        const char* name;
        std::vector<orvsetup::Installation> installations;
        const char* base;
        const char* expansion;
    };
    // The scores in the row names add up if a known release counts 4, the same source as the
    // chosen expansion 2, and not being part of an expansion 1. So the own copy from "NGX app" has
    // 4 + 1 = 5 and loses to the Steam one with 4 + 2 = 6. In the next row 2 + 1 = 3 loses to a
    // known release's 4.
    const Case cases[] = {
        {"expansion: the first known release",
         {installation(Game::Expansion, "", "Steam", false, "/e1"),
          installation(Game::Expansion, "1.04", "registry", false, "/e2"),
          installation(Game::Expansion, "1.04", "Steam", false, "/e3")},
         nullptr,
         "/e2"},
        {"expansion: both unknown, the first",
         {installation(Game::Expansion, "", "Steam", false, "/e1"),
          installation(Game::Expansion, "", "registry", false, "/e2")},
         nullptr,
         "/e1"},
        {"base: 6 against 5",
         {installation(Game::Expansion, "1.04", "Steam", false, "/e"),
          installation(Game::Base, "1.08 digital", "NGX app", false, "/own"),
          installation(Game::Base, "1.08 digital", "Steam", true, "/e/TQ_Valdors")},
         "/e/TQ_Valdors",
         "/e"},
        {"base: 4 against 3",
         {installation(Game::Expansion, "1.04", "Steam", false, "/e"),
          installation(Game::Base, "", "Steam", false, "/own"),
          installation(Game::Base, "1.08 retail", "registry", true, "/r/TQ_Valdors")},
         "/r/TQ_Valdors",
         "/e"},
        {"base: equal scores keep the first",
         {installation(Game::Base, "", "Steam", false, "/b1"), installation(Game::Base, "", "registry", false, "/b2")},
         "/b1",
         nullptr},
        {"nothing", {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const orvsetup::Detection detection = orvsetup::chooseInstallations(c.installations);
        // Choosing marks winners but discards nothing: the full list is still there for the user
        // to pick from.
        EXPECT_EQ(detection.installations.size(), c.installations.size()) << c.name;
        // An empty text stands for "none chosen" on both sides, so one comparison covers a wrong
        // folder, a missing choice and an unwanted one.
        EXPECT_EQ(detection.base ? detection.base->folder.string() : "", c.base ? c.base : "") << c.name;
        EXPECT_EQ(detection.expansion ? detection.expansion->folder.string() : "", c.expansion ? c.expansion : "")
            << c.name;
    }
}

} // namespace
