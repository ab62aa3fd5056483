#include "Platform/Os/PathLookup.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class PathLookup : public testing::Test {
protected:
    void SetUp() override
    {
        root.writeFile("Data/INI/GameData.ini", "x");
        root.writeFile("Data/ini/Other.ini", "x"); // a second folder that differs only in case
        root.writeFile("Data/Maps/a.MAP", "x");
        root.writeFile("Data/Maps/A.map", "x");
        root.writeFile("Data/Maps/b.map", "x");
        root.writeFile("Data/Maps/B.MAP", "x");
        root.writeFile("Data/Texte/\xC3\x84rger.txt", "x"); // UTF-8 name on disk
    }
    Tests::TempFolder root;
};

TEST_F(PathLookup, ResolvesEachComponentIgnoringAsciiCase)
{
    struct Case {
        const char* gamePath;
        std::optional<std::string> found; // relative to the root
    };
    const Case cases[] = {
        {"Data\\INI\\GameData.ini", "Data/INI/GameData.ini"},
        {"DATA\\ini\\GAMEDATA.INI", "Data/INI/GameData.ini"}, // "ini" leads nowhere: "INI" is tried next
        {"data/ini/other.ini", "Data/ini/Other.ini"},
        {"Data\\Maps\\a.map", "Data/Maps/A.map"},        // no exact spelling: byte order
        {"Data\\Maps\\b.map", "Data/Maps/b.map"},        // exact spelling wins
        {"Data\\.\\\\Maps\\\\B.MAP", "Data/Maps/B.MAP"}, // "." and doubled separators
        {"Data\\Maps", "Data/Maps"},
        {"Data\\Texte\\\xC4rger.txt", "Data/Texte/\xC3\x84rger.txt"}, // Windows-1252 spelling of the name
        {"Data\\Maps\\missing.map", std::nullopt},
        {"Data\\INI\\GameData.ini\\x", std::nullopt},        // a file is no folder
        {"Data\\..\\Data\\INI\\GameData.ini", std::nullopt}, // never leaves the root
        {"\\Data\\INI\\GameData.ini", std::nullopt},
        {"C:\\Data\\INI\\GameData.ini", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamePath);
        const std::optional<std::string> found = Os::resolvePathIgnoringCase(root.path(), c.gamePath);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(*found, root.path(*c.found));
        }
    }
}

TEST_F(PathLookup, DiskPathSpellsExistingPartsAsOnDiskAndKeepsTheNewTail)
{
    struct Case {
        const char* relative; // appended to the root with a backslash
        const char* disk;     // relative to the root
    };
    const Case cases[] = {
        {"Data\\INI\\GameData.ini", "Data/INI/GameData.ini"},
        {"data\\MAPS\\New\\Save.sav", "Data/Maps/New/Save.sav"},
        {"DATA\\maps\\", "Data/Maps/"},
        {"Data\\Texte\\\xC4rger.txt", "Data/Texte/\xC3\x84rger.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::diskPath(root.path() + "\\" + c.relative), root.path(c.disk)) << c.relative;
    EXPECT_EQ(Os::diskPath("\\\\?\\" + root.path() + "\\DATA\\Ini"), root.path("Data/INI"));
}

TEST_F(PathLookup, WritingBelowAFolderKeepsTheFolderAndMatchesExistingEntries)
{
    // The root is used byte for byte: a backslash in it is part of a name.
    const std::string odd = root.makeFolder("odd\\name");
    root.writeFile("odd\\name/data/x.ini", "x");
    struct Case {
        const char* relative;
        std::optional<std::string> path; // relative to the root
    };
    const Case cases[] = {
        {"DATA\\INI\\GameData.ini", "Data/INI/GameData.ini"},
        {"data\\maps\\New\\Save.sav", "Data/Maps/New/Save.sav"},
        {"Data/Texte/\xC4rger.txt", "Data/Texte/\xC4rger.txt"}, // a new name keeps its bytes
        {"..\\Data\\x.ini", std::nullopt},
        {"\\Data\\x.ini", std::nullopt},
        {"C:\\Data\\x.ini", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const std::optional<std::string> path = Os::resolvePathForWriting(root.path(), c.relative);
        ASSERT_EQ(path.has_value(), c.path.has_value());
        if (path) {
            EXPECT_EQ(*path, root.path(*c.path));
        }
    }
    EXPECT_EQ(Os::resolvePathForWriting(odd, "Data\\X.ini"), odd + "/data/x.ini");
}

} // namespace
