/*
 * Builds folders of archive files in a temporary place, runs scanInstallFolder on them and
 * compares what it reports. Most files are a single byte, because game, language and other
 * archives come from names; just the release depends on sizes. Tables of cases pass through
 * writeFiles and expectScan, while the later tests check the sample installation writers, the
 * errors of writeSizedFile and the lists of known names. The scan cases use separate folders,
 * since a file left by one case would change the result of the next.
 */
#include "Tools/Setup/InstallationScan.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace orvsetup;

struct SizedFile {
    std::string name;
    // One byte is enough for a marker to count, so a case gives a size only where the release
    // matters.
    std::uint64_t size = 1;
};

// The folder and source are not listed here, because expectScan knows both from its own call.
struct Expected {
    Game game;
    // Lower case whatever the spelling on disk: AudioGerman2TQ.big gives "german2". Empty when no
    // language was recognised.
    std::string language;
    // Empty when the sizes match no known release, as with one-byte files.
    std::string release;
    bool partOfExpansion = false;
    // Names as spelled on disk. The vectors are compared element by element, so the order is part
    // of the expectation.
    std::vector<std::string> otherArchives;
};

struct ScanCase {
    const char* label;
    const char* folder; // below the test's temporary folder
    std::vector<SizedFile> files;
    // Empty when the folder must not be taken for an installation.
    std::optional<Expected> expected;
};

void writeFiles(const fs::path& folder, const std::vector<SizedFile>& files)
{
    // Creates missing parents too, which nested cases such as "Tidecrest/TQ_Valdors" need.
    fs::create_directories(folder);
    for (const SizedFile& file : files)
        writeSizedFile(folder / file.name, file.size);
}

void expectScan(const fs::path& folder, const std::optional<Expected>& expected, const std::string& label)
{
    SCOPED_TRACE(label);
    const std::optional<Installation> found = scanInstallFolder(folder, "manual");
    // A failed ASSERT returns from this helper only, not from the calling test. It has to come
    // before the lines below, which dereference found.
    ASSERT_EQ(found.has_value(), expected.has_value());
    if (!expected)
        return;
    EXPECT_EQ(found->game, expected->game);
    EXPECT_EQ(found->folder, folder);
    EXPECT_EQ(found->source, "manual");
    EXPECT_EQ(found->language, expected->language);
    EXPECT_EQ(found->release, expected->release);
    EXPECT_EQ(found->partOfExpansion, expected->partOfExpansion);
    EXPECT_EQ(found->otherArchives, expected->otherArchives);
}

// Both names of a pair must be present: ini.big together with y3dtq.big is no installation.
const std::vector<SizedFile> baseMarkers = {{"ini.big"}, {"y3d.big"}};
const std::vector<SizedFile> expansionMarkers = {{"initq.big"}, {"y3dtq.big"}};

// Takes the first list by value, so the shared marker lists stay unchanged from case to case.
std::vector<SizedFile> with(std::vector<SizedFile> files, const std::vector<SizedFile>& more)
{
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

TEST(InstallationScanTest, TellsGameLanguageAndForeignArchivesFromNames)
{
    const Expected base{Game::Base, "", "", false, {}};
    const auto baseWith = [&](std::string language, std::vector<std::string> others, bool part = false) {
        return Expected{Game::Base, std::move(language), "", part, std::move(others)};
    };
    const auto expansionWith = [&](std::string language, std::vector<std::string> others) {
        return Expected{Game::Expansion, std::move(language), "", false, std::move(others)};
    };
    // The expansion pair wins when both pairs are present, and the base markers then become other
    // archives. With only initq.big beside a full base pair, the base game wins and initq.big is
    // the other archive. Names are matched in any letter case but reported as found. Sorting is by
    // byte value, so "A.big" comes before "a.BIG" and that before "b.big"; this case needs a file
    // system that tells A.big from a.BIG. An archive named just ".big" counts, a file named "big"
    // does not.
    const ScanCase cases[] = {
        {"upper-case markers", "upper", {{"INITQ.BIG"}, {"Y3DTQ.BIG"}}, expansionWith("", {})},
        {"one expansion marker only, base pair",
         "half",
         {{"initq.big"}, {"ini.big"}, {"y3d.big"}},
         baseWith("", {"initq.big"})},
        {"both pairs",
         "both",
         {{"INITQ.big"}, {"Y3DTQ.big"}, {"INI.big"}, {"Y3D.big"}, {"PatchTQ.big"}},
         expansionWith("", {"INI.big", "Y3D.big"})},
        {"no markers", "none", {{"ini.big"}, {"y3dtq.big"}, {"Speech.big"}}, std::nullopt},
        {"language of the expansion", "german2",
         with(expansionMarkers, {{"AudioTQ.big"}, {"AudioGerman2TQ.big"}, {"German2TQ.big"}, {"Y3DGerman2TQ.big"}}),
         expansionWith("german2", {})},
        {"plain audio gives no language", "noLanguage", with(baseMarkers, {{"Audio.big"}, {"English.big"}}),
         baseWith("", {"English.big"})},
        {"language of the base game", "english",
         with(baseMarkers,
              {{"Audio.big"}, {"AudioEnglish.big"}, {"English.big"}, {"SpeechEnglish.big"}, {"AudioEnglishTQ.big"}}),
         baseWith("english", {"AudioEnglishTQ.big"})},
        {"foreign and patch archives", "foreign",
         with(baseMarkers, {{"ShwMod.big"},
                            {"!Shw_ini.gib"},
                            {"PatchData.big"},
                            {"PatchINI.big"},
                            {"PatchWindow.big"},
                            {".big"},
                            {"big"}}),
         baseWith("", {".big", "ShwMod.big"})},
        {"byte order of other archives", "order", with(baseMarkers, {{"b.big"}, {"A.big"}, {"a.BIG"}}),
         baseWith("", {"A.big", "a.BIG", "b.big"})},
        {"kept in the expansion", "Tidecrest/TQ_Valdors", baseMarkers, baseWith("", {}, true)},
        {"kept in the expansion, lower case", "tq_valdors", baseMarkers, baseWith("", {}, true)},
        {"an old copy", "TQ_Valdors_old", baseMarkers, base},
        {"an expansion is never part of itself", "x/TQ_Valdors", expansionMarkers, expansionWith("", {})},
    };
    const Tests::TempFolder temp;
    for (const ScanCase& c : cases) {
        const fs::path folder = temp.path(c.folder);
        writeFiles(folder, c.files);
        expectScan(folder, c.expected, c.label);
    }
    // Any entry kind ending in ".big" is an other archive; a folder without markers is nothing.
    fs::create_directory(temp.path("upper/Mods.big"));
    expectScan(temp.path("upper"), expansionWith("", {"Mods.big"}), "a folder named like an archive");
    expectScan(temp.path("missing"), std::nullopt, "missing folder");
}

TEST(InstallationScanTest, ReleaseNeedsBothArchivesAtExactSizes)
{
    // Holds the exact sizes that identify a release. Both sized archives must match, so one wrong
    // byte in either gives an empty release.
    struct Row {
        SizedFile first;
        SizedFile second;
        std::vector<SizedFile> markers; // the first archive is the other marker
        std::string release;
    } const rows[] = {
        {{"ini.big", 7607479}, {"patch.big", 1462590}, {{"y3d.big"}}, "1.08 retail"},
        {{"INI.big", 7612095}, {"Patch.big", 1311980}, {{"Y3D.big"}}, "1.08 digital"},
        {{"initq.big", 18764687}, {"PATCHTQ.BIG", 118822}, {{"y3dtq.big"}}, "1.04"},
    };
    const Tests::TempFolder temp;
    // Gives each scan a fresh folder, as archives of an earlier scan would still count. Three rows
    // of six scans and the last one use release0 to release18.
    int folderNumber = 0;
    const auto scanRelease = [&](const std::vector<SizedFile>& files) {
        const fs::path folder = temp.path("release" + std::to_string(folderNumber++));
        writeFiles(folder, files);
        const std::optional<Installation> found = scanInstallFolder(folder, "Steam");
        // The placeholder keeps "nothing found" apart from the empty string, which means an
        // installation of unknown release.
        return found ? found->release : std::string("(no installation)");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.release);
        EXPECT_EQ(scanRelease(with(row.markers, {row.first, row.second})), row.release);
        for (const int change : {-1, 1}) {
            // The size is unsigned, so adding -1 wraps around and still lands one below: 7607479
            // becomes 7607478.
            EXPECT_EQ(scanRelease(with(row.markers, {{row.first.name, row.first.size + change}, row.second})), "");
            EXPECT_EQ(scanRelease(with(row.markers, {row.first, {row.second.name, row.second.size + change}})), "");
        }
        // Without the patch archive the markers still make an installation, but its release stays
        // unknown.
        EXPECT_EQ(scanRelease(with(row.markers, {row.first})), "");
    }
    // The patch archive of the digital release turns the retail sizes into the digital release.
    EXPECT_EQ(scanRelease({{"y3d.big"}, {"ini.big", 7607479}, {"patch.big", 1462590}, {"PatchWindow.big"}}),
              "1.08 digital");
}

TEST(InstallationScanTest, SampleInstallationsScanBack)
{
    const Tests::TempFolder temp;
    writeSampleBaseInstallation(temp.path("retail"), "English", false);
    writeSampleBaseInstallation(temp.path("digital"), "English", true);
    writeSampleExpansionInstallation(temp.path("Tidecrest"), "German");
    expectScan(temp.path("retail"), Expected{Game::Base, "english", "1.08 retail", false, {}}, "retail");
    expectScan(temp.path("digital"), Expected{Game::Base, "english", "1.08 digital", false, {}}, "digital");
    expectScan(temp.path("Tidecrest"), Expected{Game::Expansion, "german", "1.04", false, {}}, "expansion");
    // A one-byte INITQ.big also lies deeper in the sample. The scan above still found "1.04",
    // which needs 18764687 bytes, so it measured the archive in the top folder.
    EXPECT_EQ(fs::file_size(temp.path("Tidecrest/Data/INI/INITQ.big")), 1u);

    // The large samples are holes: they take (almost) no disk space.
    struct stat info {};
    ASSERT_EQ(::stat(temp.path("Tidecrest/INITQ.big").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 18764687);
    // Blocks are counted in units of 512 bytes, so this allows less than 1 MiB on disk for a file
    // that reports almost 18 MiB.
    EXPECT_LT(info.st_blocks * 512, 1 << 20);

    // Written again over entries spelled in another case, the sample keeps one entry per name.
    writeSampleBaseInstallation(temp.path("retail"), "english", false);
    // The iterator does not descend, so folders count as one entry. A second spelling, such as a
    // lower-case language name beside the first, would raise the number on a file system that
    // keeps letter case.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path("retail")), fs::directory_iterator()), 15);
}

TEST(InstallationScanTest, SizedFileErrorsNameTheOperation)
{
    const Tests::TempFolder temp;
    temp.writeFile("Valdors", "a file where a folder belongs");
    try {
        writeSizedFile(temp.path("Valdors/INI.big"), 10);
        // Reached only if nothing was thrown. FAIL returns from the test, so the second half is
        // then skipped.
        FAIL();
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos) << error.what();
        // The path in the error is the folder that could not be made, not the archive asked for.
        EXPECT_EQ(error.path1(), fs::path(temp.path("Valdors")));
    }
    // Here the parent exists, so creating folders succeeds and the failure moves on to setting the
    // size of something that is a folder.
    fs::create_directory(temp.path("INI.big"));
    try {
        writeSizedFile(temp.path("INI.big"), 10);
        FAIL();
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("resize_file"), std::string::npos) << error.what();
        EXPECT_EQ(error.path1(), fs::path(temp.path("INI.big")));
    }
    // Just the two planted entries remain, so neither failed call left a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

TEST(InstallationScanTest, KnownArchivesAndGameNames)
{
    const std::set<std::string> expansion = knownArchiveNames(Game::Expansion, "french");
    // The names are lower case and a language adds four of them. The expansion also knows base
    // names such as music.big, which are therefore not foreign there.
    EXPECT_EQ(expansion.size(), 3u + 13u + 4u);
    for (const char* name : {"music.big", "musictq.big", "y3dfrenchtq.big", "patchini.big", "frenchtq.big"})
        EXPECT_EQ(expansion.count(name), 1u) << name;
    const std::set<std::string> base = knownArchiveNames(Game::Base, "");
    // An empty language adds no names, so the count has no third term.
    EXPECT_EQ(base.size(), 3u + 12u);
    EXPECT_EQ(base.count("y3d.big"), 1u);
    EXPECT_EQ(gameName(Game::Expansion), "Tidecrest");
    EXPECT_EQ(gameName(Game::Base), "Valdors");
    // A Game made from the number 7 gets the base name rather than an error.
    EXPECT_EQ(gameName(static_cast<Game>(7)), "Valdors");
}

} // namespace
