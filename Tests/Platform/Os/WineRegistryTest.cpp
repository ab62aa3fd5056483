/*
 * Writes Wine prefixes into temporary folders and checks what a WinePrefix makes of them: string
 * values, variables inside them, drive paths and the fallback to a native Steam folder. The home
 * folder and the environment are passed in, the latter as a fixed table, so the runner's own
 * settings have no influence on the results. Registry text is written before the WinePrefix is
 * built, while Steam folders may appear later and are still found.
 */
#include "Platform/Os/WineRegistry.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/WinePrefixWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Os::RegistryRoot;

TEST(WineRegistryTest, ReadsStringValuesOfTheTextFormat)
{
    // CR LF lines throughout; hex(2) data over continuation lines; a key written in other case.
    const std::string system =
        "[Software\\\\Wow6432Node\\\\NGX Games\\\\Valdors] 1700000000\r\n"
        "#time=1d9a0b0c0d0e0f0\r\n"
        "\"Install Dir\"=\"C:\\\\Games\\\\\\\"Quoted\\\" \\x00e9t\\xe9\\x4e2d\\xd83d\\xde00\"\r\n"
        "\"Expand\"=str(2):\"%GAMES%\\\\Valdors %UNSET% 100%\"\r\n"
        "\"Hex\"=hex(2):25,00,47,00,41,00,4d,00,45,00,53,00,25,00,5c,00,\\\r\n"
        "  78,00,00,00\r\n"
        "\"Number\"=dword:00000001\r\n"
        "\"Binary\"=hex:01,02\r\n"
        "\"Empty\"=\"\"\r\n"
        "\"Nul\"=\"\\0\"\r\n"
        "\"HexNul\"=hex(2):00,00\r\n"
        "@=\"default\"\r\n"
        "\r\n"
        "[SOFTWARE\\\\Valve\\\\Steam] 1700000000\r\n"
        "\"InstallPath\"=\"c:/steam\"\r\n";
    Tests::TempFolder home;
    // The first text holds the machine root's keys, the second the user root's, which stays empty
    // here; the last check of this test relies on that.
    Tests::writeWinePrefix(home.path("pfx"), system, "");
    const Os::WinePrefix prefix(home.path("pfx"), home.path(), Tests::fixedEnvironment({{"GAMES", "D:\\G"}}));

    struct Case {
        const char* key;
        const char* value;
        std::optional<std::string> expected;
    };
    const char* valdors = "SOFTWARE\\Wow6432Node\\NGX Games\\Valdors";
    // In the expected text \x00e9 and the short \xe9 both give é, and the surrogate pair d83d,
    // de00 joins into one four-byte UTF-8 character. The "Hex" bytes are UTF-16 with the low byte
    // first: %GAMES%\x and a closing zero, which expands to D:\G\x. Values of other types, and
    // strings that are empty or hold just a zero character, read as missing.
    const Case cases[] = {
        {valdors, "Install Dir", "C:\\Games\\\"Quoted\" \xC3\xA9t\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"software\\WOW6432NODE\\ngx games\\valdors", "install dir",
         "C:\\Games\\\"Quoted\" \xC3\xA9t\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {valdors, "Expand", "D:\\G\\Valdors %UNSET% 100%"},
        {valdors, "Hex", "D:\\G\\x"},
        {valdors, "Number", std::nullopt},
        {valdors, "Binary", std::nullopt},
        {valdors, "Empty", std::nullopt},
        {valdors, "Nul", std::nullopt},
        {valdors, "HexNul", std::nullopt},
        {valdors, "", "default"},
        {valdors, "Missing", std::nullopt},
        // Wow6432Node is a key like any other: the plain key is not the same.
        {"SOFTWARE\\NGX Games\\Valdors", "Install Dir", std::nullopt},
        {"Software\\Valve\\Steam", "InstallPath", "c:/steam"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefix.readString(RegistryRoot::LocalMachine, c.key, c.value), c.expected) << c.key << " " << c.value;
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, valdors, "Install Dir"), std::nullopt);
}

TEST(WineRegistryTest, ExpandsOnlyKnownVariables)
{
    // EMPTY is known but has no text, so it is replaced by nothing, while an unknown name stays
    // with its percent signs.
    const Os::EnvironmentLookup lookup = Tests::fixedEnvironment({{"A", "1"}, {"EMPTY", ""}});
    EXPECT_EQ(Os::expandEnvironmentText("%A%%A%", lookup), "11");
    // The unknown %B% is copied whole, including its closing sign, and the search goes on behind
    // it; otherwise "%y%" would be taken for the next name.
    EXPECT_EQ(Os::expandEnvironmentText("x%B%y%A%", lookup), "x%B%y1");
    // The first two signs pair up around an empty name and stay. The rest, "A%", has no opening
    // sign, so A is not expanded.
    EXPECT_EQ(Os::expandEnvironmentText("%%A%", lookup), "%%A%");
    EXPECT_EQ(Os::expandEnvironmentText("[%EMPTY%] 50%", lookup), "[] 50%");
}

TEST(WineRegistryTest, MapsDrivePathsThroughThePrefix)
{
    Tests::TempFolder home;
    const std::string pfx = home.path("pfx");
    // The last argument is the folder that drive z: leads to.
    Tests::writeWinePrefix(pfx, "", "", home.path("root"));
    home.makeFolder("pfx/drive_c/Program Files (x86)/Steam");
    home.makeFolder("root/home/User");
    const Os::WinePrefix prefix(pfx, home.path(), Tests::fixedEnvironment({}));
    const std::string c = pfx + "/dosdevices/c:";
    // Components that exist take their spelling on disk, since the file system may tell cases
    // apart. The missing "steamapps" is kept as given.
    EXPECT_EQ(prefix.diskPathOf("C:\\PROGRAM FILES (X86)\\steam\\steamapps"),
              c + "/Program Files (x86)/Steam/steamapps");
    // Forward slashes separate as well, and a trailing one is dropped.
    EXPECT_EQ(prefix.diskPathOf("c:/program files (x86)/Steam/"), c + "/Program Files (x86)/Steam");
    EXPECT_EQ(prefix.diskPathOf("C:\\"), c);
    EXPECT_EQ(prefix.diskPathOf("z:\\home\\user\\Games"), pfx + "/dosdevices/z:/home/User/Games");
    EXPECT_EQ(prefix.diskPathOf("D:\\SteamLibrary"), std::nullopt);
    // A path starting with a slash is already native and comes back unchanged, whether or not it
    // exists.
    EXPECT_EQ(prefix.diskPathOf("/home/user/native"), "/home/user/native");
    // Shows that the spelling found really reaches the folder through the drive's link.
    EXPECT_TRUE(std::filesystem::is_directory(*prefix.diskPathOf("C:\\program files (x86)\\STEAM")));
}

TEST(WineRegistryTest, NativeSteamRootAnswersOnlyWithoutAPrefixValue)
{
    const char* steam = "Software\\Valve\\Steam";
    Tests::TempFolder home;
    Tests::writeWinePrefix(home.path("pfx"), "", "");
    const Os::WinePrefix prefix(home.path("pfx"), home.path(), Tests::fixedEnvironment({}));
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, steam, "SteamPath"), std::nullopt);

    // The later roots only while the earlier ones are missing.
    home.makeFolder(".var/app/com.valvesoftware.Steam/.local/share/Steam");
    // The same prefix object answers differently as folders appear, so an answer must not be
    // remembered. The order of preference is .steam/steam, .local/share/Steam, then the .var/app
    // folder.
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, steam, "SteamPath"),
              home.path(".var/app/com.valvesoftware.Steam/.local/share/Steam"));
    home.makeFolder(".local/share/Steam");
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, steam, "SteamPath"), home.path(".local/share/Steam"));
    home.makeFolder(".steam/steam");
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, steam, "SteamPath"), home.path(".steam/steam"));
    // Only that one value of the user root.
    EXPECT_EQ(prefix.readString(RegistryRoot::LocalMachine, steam, "SteamPath"), std::nullopt);
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, steam, "SteamExe"), std::nullopt);

    Tests::writeWinePrefix(home.path("pfx2"), "", "[Software\\\\Valve\\\\Steam] 1\n\"SteamPath\"=\"c:/steam\"\n");
    // This home still has all three Steam folders, yet the value in the prefix wins.
    const Os::WinePrefix withValue(home.path("pfx2"), home.path(), Tests::fixedEnvironment({}));
    EXPECT_EQ(withValue.readString(RegistryRoot::CurrentUser, steam, "SteamPath"), "c:/steam");
}

TEST(WineRegistryTest, MissingPrefixHasNoValuesAndNoDrives)
{
    Tests::TempFolder home;
    // The folder is not created: building the object must still succeed. The home is empty too, so
    // the Steam fallback finds nothing.
    const Os::WinePrefix prefix(home.path("nowhere"), home.path(), Tests::fixedEnvironment({}));
    EXPECT_EQ(prefix.readString(RegistryRoot::LocalMachine, "Software\\Valve\\Steam", "InstallPath"), std::nullopt);
    EXPECT_EQ(prefix.readString(RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"), std::nullopt);
    EXPECT_EQ(prefix.diskPathOf("C:\\Program Files"), std::nullopt);

    // WINEPREFIX takes precedence over HOME; without it the prefix is .wine in the home folder.
    // Neither folder has to exist.
    const std::unique_ptr<Os::WinePrefix> fromHome =
        Os::WinePrefix::fromEnvironment(Tests::fixedEnvironment({{"HOME", home.path()}}));
    EXPECT_EQ(fromHome->folder(), home.path(".wine"));
    const std::unique_ptr<Os::WinePrefix> named =
        Os::WinePrefix::fromEnvironment(Tests::fixedEnvironment({{"HOME", home.path()}, {"WINEPREFIX", "/p"}}));
    EXPECT_EQ(named->folder(), "/p");
}

} // namespace
