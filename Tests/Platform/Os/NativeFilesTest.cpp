/*
 * Runs the Os file operations against real files in a temporary folder and checks what is left on
 * disk as well as what the call returned. Many paths go in with backslashes or in the wrong case,
 * and the checks then read the entry under its true spelling, which shows that the existing one
 * was found. Failing calls must leave the old content in place. The tests share no folder, but the
 * size limit and signal setting changed in one of them belong to the whole process.
 */
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Asks for exactly this spelling, with no search ignoring case, and lstat does not follow links,
// so even a dangling link left behind counts as present.
bool onDisk(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(NativeFiles, AtomicWriteReplacesTheFileAndLeavesNoTemporary)
{
    Tests::TempFolder root;
    const std::string target = root.writeFile("Save/Game.sav", "old");
    std::string error = "untouched";
    // The length 9 is 3 + 1 + 5, which carries the zero byte and what follows it. On a
    // case-sensitive file system a missed lookup would make a second file and leave the target at
    // "old".
    ASSERT_TRUE(Os::writeFileAtomically(root.path() + "\\SAVE\\game.sav", std::string("new\0bytes", 9), &error));
    EXPECT_EQ(Tests::readFileText(target), std::string("new\0bytes", 9)); // the existing file, found ignoring case
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(onDisk(target + ".tmp"));

    const std::string secret = root.path("Save/Key.bin");
    root.writeFile("Save/Key.bin.tmp", "stale temporary");
    ::chmod((secret + ".tmp").c_str(), 0644);
    // The leftover temporary is readable by others. An open with a mode sets permissions only when
    // it creates the file, so reusing the leftover as it is would carry 0644 over to the finished
    // file.
    ASSERT_TRUE(Os::writeFileAtomically(secret, "k", nullptr, Os::FileAccess::OwnerOnly));
    struct stat info {};
    ASSERT_EQ(::stat(secret.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(NativeFiles, NoReplaceMoveAndWriteKeepAnExistingTarget)
{
    Tests::TempFolder root;
    const std::string kept = root.writeFile("Maps/A/a.map", "installed");
    const std::string moved = root.writeFile("Maps/A/new.tmp", "received");
    EXPECT_FALSE(Os::moveFileNoReplace(moved, root.path() + "\\maps\\a\\A.MAP")); // found ignoring case
    EXPECT_EQ(Tests::readFileText(kept), "installed");
    EXPECT_EQ(Tests::readFileText(moved), "received");
    EXPECT_TRUE(Os::moveFileNoReplace(moved, root.path("Maps/A/b.map")));
    EXPECT_EQ(Tests::readFileText(root.path("Maps/A/b.map")), "received");
    EXPECT_FALSE(onDisk(moved));

    std::string error;
    EXPECT_FALSE(Os::writeNewFile(kept, "replacement", &error));
    EXPECT_EQ(error, "exists " + kept);
    EXPECT_EQ(Tests::readFileText(kept), "installed");
    EXPECT_FALSE(onDisk(kept + ".tmp"));
    EXPECT_TRUE(Os::writeNewFile(root.path("Maps/A/c.map"), "fresh", &error));
    EXPECT_EQ(Tests::readFileText(root.path("Maps/A/c.map")), "fresh");
}

TEST(NativeFiles, FailedAtomicWriteKeepsTheOldFile)
{
    Tests::TempFolder root;
    const std::string file = root.writeFile("Settings.ini", "old settings");
    const std::string folder = root.makeFolder("Taken");

    std::string error;
    EXPECT_FALSE(Os::writeFileAtomically(root.path("Missing/File.ini"), "x", &error));
    EXPECT_EQ(error, "cannot create " + root.path("Missing/File.ini"));

    // Only the last step fails here, after the temporary was made, so it has to be cleaned up. The
    // message carries the errno number, not its text.
    EXPECT_FALSE(Os::writeFileAtomically(folder, "x", &error)); // rename over a folder fails
    EXPECT_EQ(error, "MoveFileEx " + std::to_string(EISDIR));
    EXPECT_FALSE(onDisk(folder + ".tmp"));

    // A write that fails part-way: the file size limit stops it after 4 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard limit
    // again. With SIGXFSZ ignored, writing past the limit fails with EFBIG instead of ending the
    // process: 4 of the 28 bytes fit, the rest do not.
    rlimit small = saved;
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = Os::writeFileAtomically(file, "new settings that do not fit", &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal are put back before the result is checked, since they would also affect
    // whatever the process writes later.
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + file);
    EXPECT_EQ(Tests::readFileText(file), "old settings");
    EXPECT_FALSE(onDisk(file + ".tmp"));
    EXPECT_FALSE(Os::writeFileAtomically(root.path("Missing/File.ini"), "x")); // no error text asked for
}

TEST(NativeFiles, FolderAndFileOperations)
{
    Tests::TempFolder root;
    EXPECT_TRUE(Os::createFolders(root.path() + "\\Data\\New\\Deep"));
    EXPECT_TRUE(Os::createFolders(root.path("DATA/new"))); // exists already, in another spelling
    EXPECT_TRUE(Os::fileExists(root.path() + "\\data\\NEW\\deep"));
    const std::string file = root.writeFile("Data/file.txt", "content");
    EXPECT_FALSE(Os::createFolders(file));
    EXPECT_FALSE(Os::createFolders(file + "/Below"));

    EXPECT_TRUE(Os::copyFileOver(file, root.path("Data/copy.txt")));
    EXPECT_EQ(Tests::readFileText(root.path("Data/copy.txt")), "content");
    // The missing source must be noticed before the destination is emptied for writing, or the
    // earlier copy would be lost.
    EXPECT_FALSE(Os::copyFileOver(root.path("Data/none.txt"), root.path("Data/copy.txt")));
    EXPECT_EQ(Tests::readFileText(root.path("Data/copy.txt")), "content");
    EXPECT_FALSE(Os::copyFileOver(root.path("Data/New"), root.path("Data/copy.txt"))); // a folder is no file

    root.writeFile("Data/target.txt", "old");
    EXPECT_TRUE(Os::moveFileReplacing(root.path("Data/COPY.TXT"), root.path("Data/target.txt")));
    EXPECT_EQ(Tests::readFileText(root.path("Data/target.txt")), "content");
    EXPECT_FALSE(Os::fileExists(root.path("Data/copy.txt")));
    EXPECT_FALSE(Os::moveFileReplacing(root.path("Data/copy.txt"), root.path("Data/target.txt")));

    EXPECT_TRUE(Os::removeFile(root.path("Data/TARGET.txt")));
    EXPECT_FALSE(Os::fileExists(root.path("Data/target.txt")));
    EXPECT_TRUE(Os::removeFile(root.path("Data/target.txt"))); // missing is no error
    EXPECT_FALSE(Os::removeFile(root.path("Data/New")));       // folders are not removed
}

TEST(NativeFiles, ListsMatchingEntriesSortedIgnoringCase)
{
    Tests::TempFolder root;
    // "A.INI" and "a.ini" are equal ignoring case, so their bytes decide: 'A' (0x41) comes before
    // 'a' (0x61). The test needs a file system that keeps both names apart.
    for (const char* name : {"b.ini", "A.INI", "a.ini", "c.txt", "readme"})
        root.writeFile(std::string("INI/") + name, "x");
    root.makeFolder("INI/Object.ini");
    root.makeFolder("INI/Default");

    const std::vector<Os::FolderEntry> all = Os::listFolder(root.path() + "\\ini", "*.*");
    std::vector<std::string> names;
    for (const Os::FolderEntry& entry : all)
        names.push_back(entry.name + (entry.isFolder ? "/" : ""));
    // "*.*" also takes names without a dot, such as "readme" and "Default", and folders are sorted
    // in among the files.
    EXPECT_EQ(names,
              (std::vector<std::string>{"A.INI", "a.ini", "b.ini", "c.txt", "Default/", "Object.ini/", "readme"}));

    EXPECT_EQ(Os::listFolderFiles(root.path("INI"), "*.ini"), (std::vector<std::string>{"A.INI", "a.ini", "b.ini"}));
    EXPECT_TRUE(Os::listFolderFiles(root.path("INI"), "*.map").empty());
    EXPECT_TRUE(Os::listFolder(root.path("Missing"), "*").empty());
}

TEST(NativeFiles, OpensByWindowsPathAndGivesNullWhenItCannot)
{
    Tests::TempFolder root;
    root.writeFile("Data/INI/GameData.ini", "read me");
    {
        const Os::FileHandle in = Os::openFileByPath(root.path() + "\\data\\ini\\gamedata.ini", "rb");
        ASSERT_NE(in, nullptr);
        char text[8] = {};
        EXPECT_EQ(std::fread(text, 1, 7, in.get()), 7u);
        EXPECT_STREQ(text, "read me");
    }
    {
        // The folder is found as "Data". The block ends the handle before the file is read back,
        // as the written byte may sit in the stream's buffer until it closes.
        const Os::FileHandle out = Os::openFileByPath(root.path() + "\\DATA\\New.ini", "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("w", out.get());
    }
    EXPECT_EQ(Tests::readFileText(root.path("Data/New.ini")), "w");
    EXPECT_EQ(Os::openFileByPath(root.path("Data/missing.ini"), "r"), nullptr);
    EXPECT_EQ(Os::openFileByPath(root.path("Missing/x.ini"), "wb"), nullptr);
}

TEST(NativeFiles, FileTimeCountsHundredNanosecondsSince1601)
{
    struct Case {
        std::int64_t seconds;
        std::uint32_t nanoseconds;
        std::uint64_t fileTime;
    };
    // The result is 116'444'736'000'000'000 + seconds * 10'000'000 + nanoseconds / 100. One second
    // and 5'099 ns add 10'000'000 + 50. The case before 1601 comes to -10'000'000 + 9'999'999 =
    // -1, which an unsigned result cannot hold, so it is 0.
    const Case cases[] = {
        {0, 0, 116'444'736'000'000'000ull},
        {1, 5'099, 116'444'736'010'000'050ull}, // below 100 ns is dropped
        {-11'644'473'600, 0, 0},                // 1601-01-01
        {-11'644'473'601, 999'999'999, 0},      // before 1601
        {1'700'000'000, 0, 133'444'736'000'000'000ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::fileTimeFromUnix(c.seconds, c.nanoseconds), c.fileTime) << c.seconds;

    Tests::TempFolder root;
    const std::string file = root.writeFile("f", "x");
    // utimensat takes the access time first and the write time second. The 123'456'789 ns become
    // 1'234'567 units of 100 ns, the last digits of the expected value.
    const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(Os::lastWriteFileTime(root.path("F")), 133'444'736'001'234'567ull);
    EXPECT_FALSE(Os::lastWriteFileTime(root.path("missing")).has_value());
}

// Between two file systems the kernel refuses its copy: the bytes then go by reading and writing,
// data after a hole included.
TEST(NativeFiles, CopyAcrossFileSystemsFallsBackToReadingAndWriting)
{
    Tests::TempFolder root;
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    struct stat memoryInfo {
    }, rootInfo{};
    if (::stat(memory.c_str(), &memoryInfo) != 0 || ::stat(root.path().c_str(), &rootInfo) != 0 ||
        memoryInfo.st_dev == rootInfo.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // The source lies outside the temporary folder, so it needs the remove below, and the process
    // id keeps parallel runs apart.
    const std::filesystem::path source = memory / ("orvane-copy-" + std::to_string(::getpid()) + ".big");
    {
        std::ofstream file(source, std::ios::binary);
        file << "start";
        // Seeking past the end leaves a hole that reads as zeros: "start" fills bytes 0 to 4,
        // "end" begins at 3'145'728 and the size is 3'145'731.
        file.seekp(3 * 1024 * 1024);
        file << "end";
    }
    const std::string destination = root.writeFile("copy.big", "old");
    const int copied = Os::copyDiskFileReplacing(source.native(), destination);
    const std::string expected = Tests::readFileText(source.string());
    // Removed before the ASSERT, which leaves the test at once on failure and would leave the file
    // in /dev/shm.
    std::filesystem::remove(source, error);
    ASSERT_EQ(copied, 0);
    EXPECT_EQ(Tests::readFileText(destination), expected);
    EXPECT_EQ(expected.size(), 3u * 1024 * 1024 + 3);
}

// A hard link made under a temporary name: it replaces what was at the link path, leaves no
// temporary, and a failure leaves the old entry as it was.
TEST(NativeFiles, LinkReplacesTheOldEntryOnlyWhenMade)
{
    Tests::TempFolder root;
    const std::string source = root.writeFile("a.big", "archive");
    const std::string link = root.writeFile("links/a.big", "older copy");
    EXPECT_EQ(Os::linkDiskFileReplacing(root.path("missing.big"), link), ENOENT);
    EXPECT_EQ(Tests::readFileText(link), "older copy");
    ASSERT_EQ(Os::linkDiskFileReplacing(source, link), 0);
    EXPECT_EQ(Os::diskFileIdentity(link), Os::diskFileIdentity(source));
    ASSERT_EQ(Os::linkDiskFileReplacing(source, link), 0) << "linking the same file again";
    // When both names already are links to one file, rename does nothing and reports success, so
    // the temporary name would stay unless it is removed separately. The count catches that.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path("links")))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(Os::diskFileIdentity(root.path("missing.big")).has_value());
}

// The free space is what the file system leaves to the user (other writers on this machine may
// change it between the two questions, hence the margin); a missing entry cannot be asked.
TEST(NativeFiles, FreeDiskSpaceIsTheUsersShare)
{
    Tests::TempFolder root;
    const std::optional<std::uint64_t> free = Os::freeDiskSpace(root.path());
    ASSERT_TRUE(free.has_value());
    const std::uint64_t available = std::filesystem::space(root.path()).available;
    // The values are unsigned, so the smaller is taken from the larger; a plain difference could
    // wrap to a huge number. The margin is 64 MiB.
    EXPECT_LT(*free > available ? *free - available : available - *free, std::uint64_t{64} << 20);
    EXPECT_FALSE(Os::freeDiskSpace(root.path("missing")).has_value());
}

// Write times go to and from FILETIME exactly to the 100 ns, before 1970 too.
TEST(NativeFiles, SetsAndReadsLastWriteFileTimes)
{
    Tests::TempFolder root;
    const std::string file = root.writeFile("f.big", "x");
    // The second time lies 1.2345678 s before 1970. As a timespec that is -2 s plus 765'432'200
    // ns, because the nanoseconds may not be negative.
    for (const std::uint64_t time :
         {Os::FileTimeUnixEpoch + 17'000'000'001'234'567ull, Os::FileTimeUnixEpoch - 12'345'678ull}) {
        ASSERT_EQ(Os::setDiskLastWriteFileTime(file, time), 0);
        EXPECT_EQ(Os::diskLastWriteFileTime(file), time);
    }
    int error = 0;
    EXPECT_FALSE(Os::diskLastWriteFileTime(root.path("missing"), &error).has_value());
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(Os::setDiskLastWriteFileTime(root.path("missing"), Os::FileTimeUnixEpoch), ENOENT);
}

} // namespace
