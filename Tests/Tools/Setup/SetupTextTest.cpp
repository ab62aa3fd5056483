/*
 * Checks the setup program's text and file helpers, mostly at their edges: bytes that are not
 * ASCII or not UTF-8, Windows paths handled as plain text, names that differ only in letter case,
 * and writes that fail half way. Tests that touch the disk work in a temporary folder of their
 * own. After a write they look at the folder's names and a file's inode as well as its content,
 * since a leftover temporary file or a needless rewrite would not show in the content. The failure
 * test changes limits of the whole process and must put them back.
 */
#include "Tools/Setup/SetupText.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/SetupFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace orvsetup;

// Sorted because a directory iterator promises no order. Comparing the whole list also uncovers
// files that should not be there.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file replaced by a new one normally gets another inode, so an unchanged number shows that it
// was not replaced. If stat fails, the check is recorded and the zeroed struct gives 0.
ino_t inodeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

TEST(SetupTextTest, ToLowerChangesOnlyAsciiLetters)
{
    std::string marker = "INITQ.BIG";
    EXPECT_EQ(toLower(marker), "initq.big");
    // "GRÜSSE Ä" in UTF-8 and a lone Latin-1 capital: only A to Z change.
    std::string mixed = "GR\xC3\x9C"
                        "SSE \xC3\x84\xC4";
    EXPECT_EQ(toLower(mixed), "gr\xC3\x9C"
                              "sse \xC3\x84\xC4");
}

TEST(SetupTextTest, ToUtf8RefusesNamesThatAreNotUtf8)
{
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "e" is one.
    EXPECT_EQ(toUtf8(fs::path("/games/Gr\xC3\xBC\xC3\x9F"
                              "e")),
              "/games/Gr\xC3\xBC\xC3\x9F"
              "e");
    // Caught by hand because the message matters too: the bad byte must appear in it as the
    // readable text \xFF.
    try {
        toUtf8(fs::path("/games/Bad\xFFName"));
        FAIL() << "a name with byte 0xFF has no UTF-8 form";
    } catch (const std::range_error& error) {
        EXPECT_NE(std::string(error.what()).find("/games/Bad\\xFFName"), std::string::npos) << error.what();
    }
    // 0xC3 opens a two-byte sequence, but "(" is no continuation byte.
    EXPECT_THROW(fileNameUtf8(fs::path("/games/\xC3(")), std::range_error);
}

TEST(SetupTextTest, RelativeToFolderComparesTextElementByElement)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* relative; // "" : not below
    } const cases[] = {
        {"/games/Valdors/Data/INI/a.ini", "/games/Valdors", "Data/INI/a.ini"},
        {"/games/Valdors/Data", "/games/Valdors/", "Data"},
        {"C:\\Games\\Valdors\\Data\\English\\CommandMap.ini", "C:\\Games\\Valdors", "Data\\English\\CommandMap.ini"},
        {"\\\\?\\C:\\Games\\Valdors\\Data\\x.ini", "C:\\Games\\Valdors", "Data\\x.ini"},
        {"C:\\Games\\Valdors\\Data\\x.ini", "\\\\?\\C:\\Games\\Valdors", "Data\\x.ini"},
        {"\\\\?\\C:\\Games\\Valdors\\Data\\x.ini", "\\\\?\\C:/Games/Valdors", "Data\\x.ini"},
        {"/games/Valdors/Data", "/games/valdors", ""},    // letter case counts
        {"/games/Tidecrest/Data", "/games/Valdors", ""},  // beside, not below
        {"/games/Valdors", "/games/Valdors", ""},         // the folder itself
        {"games/Valdors/Data", "/games/Valdors", ""},     // relative against rooted
        {"/games/ValdorsOld/Data", "/games/Valdors", ""}, // a longer element is not below
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeToFolder(c.path, c.folder).native(), c.relative) << c.path << " below " << c.folder;
}

TEST(SetupTextTest, ListFolderFilesKeysLowerCaseNamesOfRegularFiles)
{
    const Tests::TempFolder temp;
    temp.writeFile("INI.BIG", "123");
    temp.writeFile("ini.big", "12345");
    temp.writeFile("Speech.big", "1");
    temp.makeFolder("Audio.big");
    // A link to a regular file is listed with the size of its target, 1 byte here, while the
    // folder Audio.big is left out despite its name.
    fs::create_symlink(temp.path("Speech.big"), temp.path("Linked.big"));

    // The later of the two spellings in the listing gives the size.
    std::uintmax_t laterSize = 0;
    // Both spellings share the key ini.big, and the order of a listing is not fixed. The expected
    // size, 3 or 5, is therefore taken from the same kind of iteration.
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path()))
        if (entry.path().filename() == "INI.BIG" || entry.path().filename() == "ini.big")
            laterSize = entry.file_size();

    const FolderFileTable table = listFolderFiles(temp.path());
    EXPECT_EQ(table, (FolderFileTable{{"ini.big", laterSize}, {"linked.big", 1}, {"speech.big", 1}}));
    EXPECT_TRUE(listFolderFiles(temp.path("missing")).empty());
    EXPECT_TRUE(listFolderFiles(temp.path("INI.BIG")).empty());
}

TEST(SetupTextTest, WholeFilesReadAndWriteOnlyWhatDiffers)
{
    const Tests::TempFolder temp;
    // A missing file reads as empty text, so callers cannot tell it from an empty one.
    EXPECT_EQ(readWholeFile(temp.path("missing.ini")), "");

    // The length 10 is given because the text holds a zero byte: 6 letters, the zero, A, CR and
    // LF. Without it the string would end after "Object".
    const fs::path existing = temp.writeFile("FactionUnit.ini", std::string("Object\0A\r\n", 10));
    const ino_t before = inodeOf(existing);
    EXPECT_FALSE(writeFileIfDifferent(existing, std::string("Object\0A\r\n", 10)));
    EXPECT_EQ(inodeOf(existing), before) << "equal bytes must leave the file untouched";
    EXPECT_TRUE(writeFileIfDifferent(existing, "Object B\n"));
    EXPECT_EQ(readWholeFile(existing), "Object B\n");

    // None of the folders below the temporary one exist yet; the write has to create them.
    const fs::path fresh = temp.path("Valdors/Data/INI/Object/FactionUnit.ini");
    EXPECT_TRUE(writeFileIfDifferent(fresh, "Object C\n"));
    EXPECT_EQ(readWholeFile(fresh), "Object C\n");
    EXPECT_EQ(namesIn(fresh.parent_path()), std::vector<std::string>{"FactionUnit.ini"});
}

TEST(SetupTextTest, WriteIntoAFolderThatCannotBeCreatedNamesTheOperation)
{
    const Tests::TempFolder temp;
    // A plain file takes the name of a needed folder, so creating the parent fails before anything
    // is written.
    temp.writeFile("Valdors", "a file where a folder belongs");
    try {
        writeWholeFile(temp.path("Valdors/Data/OrvaneData.json"), "{}");
        FAIL() << "the parent folder cannot exist";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos) << error.what();
        EXPECT_EQ(error.path1(), fs::path(temp.path("Valdors/Data")));
    }
}

TEST(SetupTextTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    const Tests::TempFolder temp;
    const fs::path path = temp.writeFile("CommandMap.ini", "old bindings");
    // A file size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The 64 KiB written below pass this 4096-byte limit. Only the soft limit is lowered, so the
    // process may raise it again without special rights.
    small.rlim_cur = 4096;
    // Must come before the new limit: by default this signal ends the process, and only when it is
    // ignored does the write return an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty if nothing is thrown, which the comparison below then reports. The checks wait
    // until limit and handler are restored, so that the test's own output is not held to the small
    // limit.
    std::string message;
    try {
        writeWholeFile(path, std::string(64 * 1024, 'x'));
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "cannot write " + path.string());
    EXPECT_EQ(readWholeFile(path), "old bindings");
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"CommandMap.ini"});
}

TEST(SetupTextTest, FixedNamesFindEntriesThatDifferInLetterCase)
{
    const Tests::TempFolder temp;
    temp.writeFile("data/ini/object/factionunit.ini", "x");
    temp.makeFolder("Window");
    // The caller's folder is taken byte for byte, even with a backslash in a name.
    const std::string odd = temp.makeFolder("odd\\name");
    EXPECT_EQ(fixedPathBelow(temp.path(), "Data\\INI\\Object\\FactionUnit.ini"),
              fs::path(temp.path("data/ini/object/factionunit.ini")));
    // Window exists on disk and gives its spelling; Menus and the file do not, so the rest is kept
    // as requested, with its backslashes turned into separators.
    EXPECT_EQ(fixedPathBelow(temp.path(), "WINDOW\\Menus\\OptionsMenu.wnd"),
              fs::path(temp.path("Window/Menus/OptionsMenu.wnd")));
    EXPECT_EQ(fixedPathBelow(odd, "OrvaneData.json"), fs::path(odd + "/OrvaneData.json"));
}

} // namespace
