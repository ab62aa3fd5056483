/*
 * Runs the game copy on small made-up installations and checks the files, the counters and the log
 * lines that come out. The fixture writes a base game and an expansion into a temporary folder,
 * and copy() sends both through copyGames into m_target. Other tests call the steps below it
 * directly: the plan, the up-to-date check and the copy of one file. The function that makes hard
 * links is shared by the whole process, so a test that replaces it relies on TearDown to put it
 * back.
 */
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/DataManifest.h"
#include "Tools/Setup/GameCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace copy_games_test {

namespace fs = std::filesystem;
using orvsetup::CopyResult;

// What one call of copyGames returned, with the lines it logged in their order.
struct CopyRun {
    CopyResult result;
    std::vector<std::string> log;
};

// GoogleTest makes a new object for each test, so each has its own temporary folder and
// installations. SetUp only names the target; the first copy has to create it.
class CopyGamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_games = Tests::writeSetupCopyFixture(m_home.path("A/Valdors"), m_home.path("B/Tidecrest"));
        m_target = m_home.path("target");
    }
    // hardLinkFunction() gives a reference to the one function in use. Without this line the
    // failing version from failLinks() would stay in place for the tests that follow.
    void TearDown() override { orvsetup::hardLinkFunction() = m_savedLink; }

    // An empty progress means that nobody is told and nobody can cancel. When copyGames throws,
    // the exception passes through and the collected log is lost with the run.
    CopyRun copy(orvsetup::CopyProgress progress = {})
    {
        CopyRun run;
        run.result = orvsetup::copyGames(
            m_games.base, m_games.expansion, m_target, [&run](const std::string& line) { run.log.push_back(line); },
            progress);
        return run;
    }
    // Reads m_target at the time of the call, so it follows a test that changes the target.
    fs::path target(const std::string& relative) const { return m_target / relative; }
    // Makes each hard link fail with an error number and without creating a file, as a file system
    // without hard links does. The copy then has to fall back on real copies.
    void failLinks()
    {
        orvsetup::hardLinkFunction() = [](const fs::path&, const fs::path&) { return EPERM; };
    }

    Tests::TempFolder m_home;
    Tests::SetupCopyFixture m_games;
    fs::path m_target;
    // Read while the fixture is constructed, before a test body can replace the function.
    orvsetup::HardLinkFunction m_savedLink = orvsetup::hardLinkFunction();
};

// Creates missing parent folders and replaces older contents. The stream is a temporary that
// closes at the end of its statement, so the bytes are in the file when the function returns.
void writeAt(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Two paths with the same inode are one file under two names, provided both lie on the same file
// system, as everything below the target does. A failed stat gives 0.
ino_t inodeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Looks at the folder itself and not below it, and the extension is compared exactly: ".BIG"
// doesn't count. The order is whatever the file system gives.
std::vector<fs::path> bigFilesIn(const fs::path& folder)
{
    std::vector<fs::path> archives;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".big")
            archives.push_back(entry.path());
    return archives;
}

// The two runs belong together: the first must build everything, links and data fixes included,
// and the second must recognise all of it as done.
TEST_F(CopyGamesTest, FirstRunBuildsTheLayoutAndSecondRunCopiesNothing)
{
    // Planted in both places where base archives end up, before the first run, to show that the
    // copy also clears excluded archives out of a target that already exists.
    writeAt(target("Valdors/patchini.big"), "old patch");
    writeAt(target("Tidecrest/TQ_Valdors/patchini.big"), "old patch");
    const CopyRun first = copy();

    for (const char* present :
         {"Valdors/INI.big", "Valdors/english.big", "Valdors/Valdors.dat", "Valdors/Data/English/Art/Textures/x.tga",
          "Valdors/Data/Scripts/Skirmish.scb", "Valdors/OrvaneData.json", "Tidecrest/INITQ.big",
          "Tidecrest/WindowTQ.big", "Tidecrest/Data/English/tq.txt", "Tidecrest/OrvaneData.json"})
        EXPECT_TRUE(fs::is_regular_file(target(present))) << present;
    for (const char* absent : {"Valdors/PATCHDATA.BIG", "Valdors/PatchINI.big", "Valdors/patchini.big",
                               "Valdors/Data/Maps", "Valdors/Data/readme.txt", "Tidecrest/TQ_Valdors/patchini.big"})
        EXPECT_FALSE(fs::exists(target(absent))) << absent;
    EXPECT_EQ(Tests::readFileText(target("Valdors/Data/INI/Object/FactionUnit.ini").string()),
              orvsetup::selfTestFactionUnitFixed);
    // The base game's copy gets the expansion's version of these files, not its own.
    EXPECT_EQ(Tests::readFileText(target("Valdors/Data/INI/CommandMap.ini").string()), Tests::expansionNeutralKeys);
    EXPECT_EQ(Tests::readFileText(target("Valdors/Data/English/CommandMap.ini").string()), Tests::expansionEnglishKeys);
    EXPECT_EQ(Tests::readFileText(target("Valdors/Window/Menus/OptionsMenu.wnd").string()),
              Tests::expansionOptionsLayout);
    const std::vector<fs::path> baseArchives = bigFilesIn(target("Valdors"));
    // Without an archive the loop below would check nothing and the link count would be compared
    // with 0.
    ASSERT_FALSE(baseArchives.empty());
    for (const fs::path& archive : baseArchives)
        EXPECT_EQ(inodeOf(target("Tidecrest/TQ_Valdors") / archive.filename()), inodeOf(archive)) << archive;
    // One link for each base archive; the expansion's own archives are not linked.
    EXPECT_EQ(first.result.hardLinks, baseArchives.size());
    EXPECT_TRUE(contains(first.log, "left out: Data\\Maps"));
    EXPECT_TRUE(contains(first.log, "left out: Data\\readme.txt"));
    EXPECT_TRUE(contains(first.log, "removed (excluded): " + target("Valdors/patchini.big").string()));
    EXPECT_TRUE(contains(first.log, "removed (excluded): " + target("Tidecrest/TQ_Valdors/patchini.big").string()));
    EXPECT_TRUE(contains(first.log, "data fix written: Data\\INI\\Object\\FactionUnit.ini"));

    const CopyRun second = copy();
    EXPECT_EQ(second.result.filesCopied, 0u);
    EXPECT_EQ(second.result.bytesCopied, 0u);
    EXPECT_EQ(second.result.hardLinks, 0u);
    // The estimate's total covers the files that are up to date as well, and so does
    // bytesProcessed. Progress therefore reaches the end even in a run that copies nothing, while
    // needed drops to 0.
    const orvsetup::CopySize size = orvsetup::estimateCopySize(m_games.base, m_games.expansion, m_target);
    EXPECT_EQ(second.result.bytesProcessed, size.total);
    EXPECT_EQ(size.needed, 0u);
    // The data fixes write and log nothing when their files hold the right bytes.
    for (const std::string& line : second.log)
        EXPECT_EQ(line.find("written"), std::string::npos) << line;
}

// The rule compares whole seconds, not the distance between the two times, and for equality, not
// for which one is newer.
TEST_F(CopyGamesTest, UpToDateMeansSameSizeAndWholeSecond)
{
    const fs::path source = m_home.writeFile("source.big", "bytes");
    const fs::path destination = m_home.writeFile("destination.big", "bytes");
    // File times count steps of 100 nanoseconds, so 10'000'000 are one second. The value lies
    // exactly on a second, which lets the cases below place their fractions.
    const std::uint64_t second = Os::FileTimeUnixEpoch + 1'700'000'000ull * 10'000'000ull;
    struct Case {
        std::uint64_t sourceTime, destinationTime;
        bool upToDate;
    };
    // 0.2 s and 0.9 s fall in the same second and match although 0.7 s apart. 0.9 s and 1.0 s are
    // only 0.1 s apart but in different seconds, so they don't. In the last case the times differ
    // by exactly one second.
    for (const Case& c :
         {Case{second + 2'000'000, second + 9'000'000, true}, Case{second + 9'000'000, second + 10'000'000, false},
          Case{second, second + 10'000'000, false}}) {
        ASSERT_EQ(Os::setDiskLastWriteFileTime(source.native(), c.sourceTime), 0);
        ASSERT_EQ(Os::setDiskLastWriteFileTime(destination.native(), c.destinationTime), 0);
        EXPECT_EQ(orvsetup::isUpToDate(source, destination), c.upToDate) << c.sourceTime << " " << c.destinationTime;
    }
    writeAt(destination, "other");
    // Set after the write, because writing gives the file the current time.
    ASSERT_EQ(Os::setDiskLastWriteFileTime(destination.native(), second + 2'000'000), 0);
    EXPECT_TRUE(orvsetup::isUpToDate(source, destination)) << "same size and second: contents are not read";
    CopyResult result;
    // One second newer than the source, and still replaced: a destination that differs is copied
    // over even when it is the later one.
    ASSERT_EQ(Os::setDiskLastWriteFileTime(destination.native(), second + 10'000'000), 0);
    orvsetup::copyOneFile(source, destination, result);
    EXPECT_EQ(result.filesCopied, 1u);
    EXPECT_EQ(Tests::readFileText(destination.string()), "bytes");
    // The copy takes over the source's time. With the time of copying instead, the next run would
    // find each file out of date and copy it again.
    EXPECT_EQ(*Os::diskLastWriteFileTime(destination.native()) / 10'000'000, second / 10'000'000);
}

// Covers three things: the fallback makes real copies, a second run with failing links leaves
// those copies alone, and the counters differ from a linking run by exactly the base archives.
TEST_F(CopyGamesTest, FailingLinksCopyTheArchivesAndKeepAnOlderCopy)
{
    failLinks();
    const CopyRun first = copy();
    const std::vector<fs::path> baseArchives = bigFilesIn(target("Valdors"));
    EXPECT_EQ(first.result.hardLinks, 0u);
    for (const fs::path& archive : baseArchives) {
        const fs::path linked = target("Tidecrest/TQ_Valdors") / archive.filename();
        EXPECT_TRUE(fs::is_regular_file(linked)) << linked;
        // A different inode shows a second file with its own data and not another name for the
        // first.
        EXPECT_NE(inodeOf(linked), inodeOf(archive)) << linked;
    }
    const fs::path kept = target("Tidecrest/TQ_Valdors/INI.big");
    const ino_t keptInode = inodeOf(kept);

    // The linking copy counts every archive of the base copy once more.
    const CopyRun second = copy();
    EXPECT_EQ(second.result.filesCopied, 0u);
    // The inode is compared because the contents would look the same after a delete and a new
    // copy.
    EXPECT_EQ(inodeOf(kept), keptInode) << "a failed link must not delete the archive already there";

    orvsetup::hardLinkFunction() = m_savedLink;
    // Emptied so that the linking run starts from nothing, like the first run, and the two counts
    // can be compared. With three base archives, for example, the first run would count three
    // files more.
    fs::remove_all(m_target);
    const CopyRun linked = copy();
    EXPECT_EQ(first.result.filesCopied, linked.result.filesCopied + baseArchives.size());
}

// Calls the planning step alone. It takes just an installation and a log, so nothing is written to
// a target here.
TEST_F(CopyGamesTest, CollectedPlanAndDataFolderLogLines)
{
    std::vector<std::string> log;
    const auto plan =
        orvsetup::collectGameFiles(m_games.base, [&log](const std::string& line) { log.push_back(line); });
    std::vector<std::string> relative;
    for (const orvsetup::CopyPlanEntry& entry : plan)
        relative.push_back(entry.relative.string());
    EXPECT_TRUE(contains(relative, "Data/English/Art/Textures/x.tga"));
    EXPECT_TRUE(contains(relative, "Valdors.dat"));
    EXPECT_FALSE(contains(relative, "PATCHDATA.BIG"));
    EXPECT_FALSE(contains(relative, "PatchINI.big"));
    EXPECT_TRUE(contains(log, "missing in the installation (optional): Install_Final.bmp"));
    // A find from the right limited to position 0 matches only at the start of the line. The two
    // lines are those for Data\Maps and Data\readme.txt that the first test looks for.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("left out: ", 0) == 0; }),
              2);

    // An installation without a Data folder is valid: it gives a log line and a shorter plan, not
    // an error.
    fs::remove_all(m_games.base.folder / "Data");
    log.clear();
    const auto retail =
        orvsetup::collectGameFiles(m_games.base, [&log](const std::string& line) { log.push_back(line); });
    EXPECT_TRUE(contains(log, "no Data folder in the installation (retail discs keep everything in the archives)"));
    // No slash in the relative path means that the file lies directly in the installation folder.
    for (const orvsetup::CopyPlanEntry& entry : retail)
        EXPECT_EQ(entry.relative.native().find('/'), std::string::npos) << entry.relative;
}

// A cancelled run must not leave a target that looks complete, so the manifests of the earlier
// full run have to go as well.
TEST_F(CopyGamesTest, CancellingStopsAfterOneFileAndLeavesNoManifest)
{
    // The full run comes first, so that both manifests exist and their absence at the end shows
    // that the cancelled run took them away.
    copy();
    // The plan starts with Audio.big: that file is copied again, then the run stops.
    fs::remove_all(target("Valdors/Audio.big"));
    // A second file that needs copying but comes later in the plan. That it stays missing shows
    // where the run stopped.
    fs::remove_all(target("Valdors/Patch.big"));
    int calls = 0;
    try {
        copy([&calls](std::uint64_t) {
            ++calls;
            return false;
        });
        // Leaves the test at once, so a run that wasn't cancelled doesn't reach the checks below.
        FAIL() << "not cancelled";
    } catch (const orvsetup::CopyCancelled& cancelled) {
        EXPECT_STREQ(cancelled.what(), "cancelled");
    }
    // After the first refusal the callback isn't asked again.
    EXPECT_EQ(calls, 1);
    // Progress is reported after the file is finished, so the file during which the cancel came is
    // there.
    EXPECT_TRUE(fs::exists(target("Valdors/Audio.big")));
    EXPECT_FALSE(fs::exists(target("Valdors/Patch.big")));
    // Both manifests are gone although the run stopped in the base game and never reached the
    // expansion.
    EXPECT_FALSE(fs::exists(target("Valdors/OrvaneData.json")));
    EXPECT_FALSE(fs::exists(target("Tidecrest/OrvaneData.json")));
}

TEST_F(CopyGamesTest, LargeSparseArchiveKeepsBytesTimeAndHoles)
{
    constexpr std::uint64_t Size = 200ull * 1024 * 1024;
    const fs::path source = m_home.path("large.big");
    Tests::writeSparseArchive(source, Size, "large archive marker");
    const fs::path destination = m_home.path("copy/large.big");
    CopyResult result;
    orvsetup::copyOneFile(source, destination, result);
    // Counts the file's full length, holes included, not the space it takes on the disk.
    EXPECT_EQ(result.bytesCopied, Size);
    ASSERT_EQ(fs::file_size(destination), Size);
    EXPECT_EQ(*Os::diskLastWriteFileTime(destination.native()) / 10'000'000,
              *Os::diskLastWriteFileTime(source.native()) / 10'000'000);
    std::ifstream a(source, std::ios::binary), b(destination, std::ios::binary);
    std::vector<char> left(1 << 20), right(1 << 20);
    bool same = true;
    // Compares 1 MiB at a time. After 200 full pieces the next read of the source gets 0 bytes and
    // sets the end flag, which stops the loop; the counts are compared too, so a shorter
    // destination would show.
    while (same && a) {
        a.read(left.data(), static_cast<std::streamsize>(left.size()));
        b.read(right.data(), static_cast<std::streamsize>(right.size()));
        same = a.gcount() == b.gcount() && std::equal(left.begin(), left.begin() + a.gcount(), right.begin());
    }
    EXPECT_TRUE(same);
    struct stat sourceInfo {
    }, destinationInfo{};
    ASSERT_EQ(::stat(source.c_str(), &sourceInfo), 0);
    ASSERT_EQ(::stat(destination.c_str(), &destinationInfo), 0);
    // st_blocks counts the space really taken, in units of 512 bytes. A copy that wrote the holes
    // out as zeros would need about 409,600 of them and fail here.
    EXPECT_LE(destinationInfo.st_blocks, sourceInfo.st_blocks);
}

// Progress, and so a cancel, comes after each piece of at most 64 MiB of a large file.
TEST_F(CopyGamesTest, ALargeFileReportsEachPieceAndACancelStopsItWithinOne)
{
    // 1 GiB in pieces of 64 MiB makes 16 reports. The file is sparse, so it takes little room on
    // the disk.
    constexpr std::uint64_t Size = 1ull << 30;
    constexpr std::uint64_t Piece = 67108864;
    const fs::path source = m_home.path("Textures.big");
    Tests::writeSparseArchive(source, Size, "texture archive marker");
    const fs::path destination = m_home.path("copy/Textures.big");

    std::vector<std::uint64_t> reports;
    CopyResult whole;
    whole.bytesProcessed = 1000; // what earlier files processed
    whole.progress = [&reports](std::uint64_t processed) {
        reports.push_back(processed);
        return true;
    };
    std::vector<std::string> log;
    orvsetup::copyOneFile(source, destination, whole, [&log](const std::string& line) { log.push_back(line); });
    // After each piece but the last, then once for the whole file.
    ASSERT_EQ(reports.size(), Size / Piece);
    // The first 15 reports come from inside the file and add to the 1000 already processed: the
    // first is 1000 + 67,108,864 = 67,109,864. The last, for the whole file, is checked separately
    // below.
    for (std::size_t i = 0; i + 1 < Size / Piece; ++i)
        EXPECT_EQ(reports[i], 1000 + (i + 1) * Piece) << i;
    EXPECT_EQ(reports.back(), 1000 + Size);
    EXPECT_EQ(log, std::vector<std::string>{"copying Textures.big (1.0 GB)"});

    // Removed so that a destination found after the cancelled copy could only come from that copy.
    fs::remove(destination);
    CopyResult cancelled;
    int calls = 0;
    cancelled.progress = [&calls](std::uint64_t) {
        ++calls;
        return false;
    };
    EXPECT_THROW(orvsetup::copyOneFile(source, destination, cancelled), orvsetup::CopyCancelled);
    EXPECT_EQ(calls, 1);
    // The running piece goes to the callback but isn't added to the result; bytesProcessed grows
    // only when a file is complete.
    EXPECT_EQ(cancelled.bytesProcessed, 0u);
    EXPECT_FALSE(fs::exists(destination));
    // The distance between the two iterators is the number of entries, so this also catches
    // leftovers under other names.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_home.path("copy")), fs::directory_iterator()), 0)
        << "no temporary is left";
}

// The copy of a file larger than the process may write fails without touching the older copy.
TEST_F(CopyGamesTest, CutCopyKeepsTheOlderDestination)
{
    // 4 MiB against the 1 MiB limit set below, so the copy breaks off partway and not at the first
    // byte.
    const fs::path source = m_home.writeFile("cut/source.big", std::string(4 * 1024 * 1024, 'x'));
    const fs::path destination = m_home.writeFile("cut/out/source.big", "older bytes");
    // The limit is set in a child process because it holds for the whole process, and an ordinary
    // user can't raise a hard limit again. In the test process it would hit the tests that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default this signal ends the process when a file grows past the limit. Ignored, it
        // lets the write fail with an error that the copy can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Each way out of this block ends in _exit, so the child never returns into GoogleTest and
        // runs no destructors. Otherwise it would delete the temporary folder that the parent
        // still checks.
        try {
            CopyResult result;
            orvsetup::copyOneFile(source, destination, result);
            ::_exit(2);
        } catch (const fs::filesystem_error& error) {
            ::_exit(std::string(error.what()).find("copy_file") != std::string::npos ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: copied, 3: not a copy_file error, 4: another error";
    EXPECT_EQ(Tests::readFileText(destination.string()), "older bytes");
    // The older destination is the only entry, so the broken copy left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.parent_path()), fs::directory_iterator()), 1);
}

// The copy deletes excluded archives from its target. With an installation as the target it would
// delete them from the user's game, so the check has to come before the first change.
TEST_F(CopyGamesTest, TargetOverlappingAnInstallationIsRefusedBeforeAnyChange)
{
    // The link gives the same folder another path, so comparing the path texts alone would not
    // notice the overlap.
    fs::create_directory_symlink(m_home.path("A"), m_home.path("linkToA"));
    struct Case {
        const char* name;
        fs::path target;
    };
    // The copy writes into the folders Valdors and Tidecrest below the target. With target A the
    // first of them is the base installation itself; with B/Tidecrest the second would lie inside
    // the expansion.
    const Case cases[] = {
        {"Valdors is the base installation", m_home.path("A")},
        {"Valdors reached through a link", m_home.path("linkToA")},
        {"Tidecrest lies inside the expansion", m_home.path("B/Tidecrest")},
    };
    for (const Case& c : cases) {
        m_target = c.target;
        try {
            copy();
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("overlaps the installation"), std::string::npos) << c.name << ": " << text;
        }
        // These two archives are on the copy's exclusion list, so they would be the first to
        // disappear if the refusal came too late.
        EXPECT_TRUE(fs::exists(m_home.path("A/Valdors/PatchINI.big"))) << c.name;
        EXPECT_TRUE(fs::exists(m_home.path("A/Valdors/PATCHDATA.BIG"))) << c.name;
        EXPECT_FALSE(fs::exists(m_home.path("B/Tidecrest/Tidecrest"))) << c.name;
    }
    // Nested: the installation lies below the target's Valdors folder.
    const auto nested =
        Tests::writeSetupCopyFixture(m_home.path("C/Valdors/games/Valdors"), m_home.path("D/Tidecrest"));
    try {
        // The other direction: the copy's folder C/Valdors contains the installation, not the
        // reverse. The message must name both folders.
        orvsetup::copyGames(nested.base, nested.expansion, m_home.path("C"), [](const std::string&) {}, {});
        ADD_FAILURE() << "containing folder not refused";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(m_home.path("C/Valdors")), std::string::npos) << text;
        EXPECT_NE(text.find(m_home.path("C/Valdors/games/Valdors")), std::string::npos) << text;
    }
    EXPECT_TRUE(fs::exists(m_home.path("C/Valdors/games/Valdors/PatchINI.big")));
}

} // namespace copy_games_test
