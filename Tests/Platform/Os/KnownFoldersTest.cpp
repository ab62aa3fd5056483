/*
 * Checks how user folders are found, first by parsing user-dirs text alone, then by lookups with a
 * temporary folder as home. The second test keeps changing one environment and adding files, so
 * its expectations depend on statement order.
 */
#include "Platform/Os/KnownFolders.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(KnownFolders, ReadsUserDirsLines)
{
    struct Case {
        const char* text;
        std::optional<std::string> documents;
    };
    // Only an absolute path in closed double quotes counts, after $HOME is replaced. Escaped
    // quotes are unescaped, a trailing slash is dropped, and the last matching line wins: $HOME/a
    // followed by $HOME/b gives /home/u/b.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        {"# comment\n  XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/home/u/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", "/home/u/b"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"", std::nullopt},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"$HOME/open", std::nullopt},
        {"XDG_DOCUMENTS_DIRX=\"/x\"\n#XDG_DOCUMENTS_DIR=\"/y\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::userDirFromText(c.text, "XDG_DOCUMENTS_DIR", "/home/u"), c.documents) << c.text;
}

TEST(KnownFolders, FallsBackToHomeFolders)
{
    Tests::TempFolder home;
    // Only home is filled in; the empty fields count as unset.
    Os::FolderEnvironment environment{home.path(), "", "", ""};
    EXPECT_EQ(Os::documentsFolder(environment), home.path("Documents"));
    EXPECT_EQ(Os::desktopFolder(environment), home.path("Desktop"));
    EXPECT_EQ(Os::localAppDataFolder(environment), home.path(".cache"));

    home.writeFile(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(Os::desktopFolder(environment), home.path("Schreibtisch"));
    EXPECT_EQ(Os::documentsFolder(environment), home.path("Documents")); // key missing from the file

    // An absolute config home replaces .config altogether, so the desktop entry written there no
    // longer applies and the lookup falls back to Desktop.
    environment.xdgConfigHome = home.path("conf");
    home.writeFile("conf/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(Os::documentsFolder(environment), home.path("Docs"));
    EXPECT_EQ(Os::desktopFolder(environment), home.path("Desktop"));
    environment.xdgConfigHome = "conf"; // relative: ignored
    EXPECT_EQ(Os::desktopFolder(environment), home.path("Schreibtisch"));

    environment.xdgCacheHome = "relative";
    EXPECT_EQ(Os::localAppDataFolder(environment), home.path(".cache"));
    environment.xdgCacheHome = "/var/cache/u/";
    EXPECT_EQ(Os::localAppDataFolder(environment), "/var/cache/u");
    // localAppData takes precedence over xdgCacheHome, which is still set here.
    environment.localAppData = "/srv/local";
    EXPECT_EQ(Os::localAppDataFolder(environment), "/srv/local");

    EXPECT_FALSE(Os::currentFolderEnvironment().home.empty());
}

} // namespace
