#include "Platform/Os/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PartsCase {
    const char* path;
    const char* parent;
    const char* fileName;
    const char* extension;
    const char* stem; // path without extension
};

TEST(PathText, SplitsPathsTheWindowsWay)
{
    // Trailing separators leave the file name empty, and the parent then loses the last folder
    // too: "Data/INI/Object/" gives "Data/INI". A root is its own parent, so going up stops at
    // "C:\" or "\\server\share". Only a dot in the last part starts an extension: "Maps.d\readme"
    // has none, while ".hidden" is all extension and its stem is empty.
    const PartsCase cases[] = {
        {"Data\\INI\\GameData.ini", "Data\\INI", "GameData.ini", "ini", "Data\\INI\\GameData"},
        {"Data/INI/Object/", "Data/INI", "", "", "Data/INI/Object/"},
        {"Data\\INI\\\\", "Data", "", "", "Data\\INI\\\\"},
        {"a.b.big", "", "a.b.big", "big", "a.b"},
        {"Maps.d\\readme", "Maps.d", "readme", "", "Maps.d\\readme"},
        {".hidden", "", ".hidden", "hidden", ""},
        {"name.", "", "name.", "", "name"},
        {"C:\\x.txt", "C:\\", "x.txt", "txt", "C:\\x"},
        {"C:\\", "C:\\", "", "", "C:\\"},
        {"C:file.ext", "C:", "file.ext", "ext", "C:file"},
        {"\\x", "\\", "x", "", "\\x"},
        {"\\\\server\\share\\dir\\f.dat", "\\\\server\\share\\dir", "f.dat", "dat", "\\\\server\\share\\dir\\f"},
        {"\\\\server\\share\\f", "\\\\server\\share", "f", "", "\\\\server\\share\\f"},
        {"\\\\server\\share", "\\\\server\\share", "", "", "\\\\server\\share"},
        {"\\\\?\\C:\\dir\\f.ini", "\\\\?\\C:\\dir", "f.ini", "ini", "\\\\?\\C:\\dir\\f"},
        {"\\\\?\\C:\\f", "\\\\?\\C:\\", "f", "", "\\\\?\\C:\\f"},
        {"\\\\?\\UNC\\srv\\sh\\f", "\\\\?\\UNC\\srv\\sh", "f", "", "\\\\?\\UNC\\srv\\sh\\f"},
        {"", "", "", "", ""},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Os::parentFolderOf(c.path), c.parent);
        EXPECT_EQ(Os::fileNameOf(c.path), c.fileName);
        EXPECT_EQ(Os::extensionOf(c.path), c.extension);
        EXPECT_EQ(Os::withoutExtension(c.path), c.stem);
    }
}

TEST(PathText, RootsDrivesAndTheLongPathPrefix)
{
    struct Case {
        const char* path;
        bool drive, rooted;
        const char* withoutPrefix;
    };
    const Case cases[] = {
        {"C:\\a", true, true, "C:\\a"},
        {"z:/a", true, true, "z:/a"},
        {"C:a", true, false, "C:a"},
        {"1:\\a", false, false, "1:\\a"},
        {"\\a", false, true, "\\a"},
        {"\\\\srv\\share", false, true, "\\\\srv\\share"},
        {"\\\\?\\C:\\a", false, true, "C:\\a"},
        {"\\\\?\\UNC\\srv\\share\\a", false, true, "\\\\srv\\share\\a"},
        {"\\\\?\\unc\\srv\\a", false, true, "\\\\srv\\a"},
        {"Data\\INI", false, false, "Data\\INI"},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Os::hasDriveLetter(c.path), c.drive);
        EXPECT_EQ(Os::isRootedPath(c.path), c.rooted);
        EXPECT_EQ(Os::withoutLongPathPrefix(c.path), c.withoutPrefix);
    }
}

TEST(PathText, JoinsWithOneSeparatorAndLetsRootedPathsWin)
{
    struct Case {
        const char* base;
        const char* relative;
        const char* joined;
    };
    // No separator goes after "C:", since "C:\x" would mean the drive's root and not its current
    // folder. "D:x" replaces the base although it is not rooted: a drive letter is enough.
    const Case cases[] = {
        {"Data", "INI\\GameData.ini", "Data\\INI\\GameData.ini"},
        {"Data\\", "INI", "Data\\INI"},
        {"Data/", "INI", "Data/INI"},
        {"C:", "x", "C:x"},
        {"", "INI", "INI"},
        {"Data", "", "Data"},
        {"Data", "\\abs", "\\abs"},
        {"Data", "D:\\x", "D:\\x"},
        {"Data", "D:x", "D:x"},
        {"Data", "\\\\?\\C:\\x", "\\\\?\\C:\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::joinPath(c.base, c.relative), c.joined) << c.base << " + " << c.relative;
    EXPECT_EQ(Os::withBackslashes("a/b\\c/"), "a\\b\\c\\");
    EXPECT_EQ(Os::withForwardSlashes("a/b\\c\\"), "a/b/c/");
}

TEST(PathText, WildcardsIgnoreAsciiCaseOnly)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "abcabd" against "*ab?" needs a second try: with the star empty, "ab?" uses up "abc" and
    // leaves "abd" over; with the star taking "abc", the rest fits.
    const Case cases[] = {
        {"GameData.INI", "*.ini", true},
        {"GameData.ini.bak", "*.ini", false},
        {"noext", "*.*", true},
        {"noext", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"map01.map", "map??.map", true},
        {"map1.map", "map??.map", false},
        {"abcabd", "*ab?", true},
        {"aaaab", "*a*b", true},
        {"ab", "a*b*", true},
        {"ab", "a*c", false},
        {"\xC4.ini", "\xE4.ini", false}, // bytes outside ASCII compare exactly
        {"Save 1.sav", "save*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::matchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

} // namespace
