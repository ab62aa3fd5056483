/*
 * Checks how mod descriptions and mod lists are parsed, matched and displayed, and which source
 * wins once mods and game archives are mounted together. The list tests work on plain values. The
 * mounting tests first write folders, zips and archives into the temporary folder, then call
 * mountContent or mountGameArchives on the fixture's archive system and read back through it and
 * the facade. Most test files contain text naming their source, so the content read tells which
 * layer served it.
 */
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/ContentMount.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const std::vector<AsciiString>& names)
{
    std::vector<std::string> out;
    for (const AsciiString& name : names)
        out.emplace_back(name.str());
    return out;
}

} // namespace

TEST(ModManifestTest, ReadsKeysIgnoringCaseAndReportsProblems)
{
    // Covers a byte order mark, a comment, a blank line, mixed line ends and blanks around key and
    // value. Only the first '=' splits a line, so the description keeps its own.
    const ModManifest good = parseModManifest("\xEF\xBB\xBF; a comment\r\n NAME = Grosse Karte \r\n\r\n"
                                              "Version=1.2\nauthor=Ana\ndescription=Mehr = Spass\ngame=Expansion\n");
    EXPECT_STREQ(good.displayName.str(), "Grosse Karte");
    EXPECT_STREQ(good.version.str(), "1.2");
    EXPECT_STREQ(good.author.str(), "Ana");
    EXPECT_STREQ(good.description.str(), "Mehr = Spass");
    EXPECT_EQ(good.game, MOD_GAME_EXPANSION);
    EXPECT_TRUE(good.problems.isEmpty());

    const ModManifest bad = parseModManifest("colour=red\njust words\ngame=both\ngame=1\n");
    EXPECT_EQ(bad.problemCount, 3);
    EXPECT_STREQ(bad.problems.str(), "unknown key 'colour'; line 2 without '='; unknown game 'both'");
    EXPECT_EQ(bad.game, MOD_GAME_BASE);
    EXPECT_EQ(parseModManifest(std::string(MAX_MANIFEST_BYTES + 1, 'x')).problemCount, 1);
}

TEST(ModListTest, SplitJoinPairAndMatch)
{
    // Entries are trimmed, empty ones dropped, and repeats ignoring case removed in favour of the
    // first spelling: "a" falls to "A" and "B" to "b".
    EXPECT_EQ(texts(splitModList(" b ;\tA;;a; c\r\n;B")), (std::vector<std::string>{"b", "A", "c"}));
    EXPECT_TRUE(splitModList("").empty());
    EXPECT_STREQ(joinModList(splitModList("x; y")).str(), "x;y");

    // Entries 0 and 2 share a name apart from case. Their game is left at its default, which the
    // expansion accepts, while "beta" is bound to the base game.
    std::vector<FoundMod> found(3);
    found[0].name = "Alpha";
    found[1].name = "beta";
    found[1].game = MOD_GAME_BASE;
    found[2].name = "ALPHA";
    const std::vector<ActiveModPair> pairs =
        pairActiveMods(found, splitModList("alpha;Beta;gamma"), MOD_GAME_EXPANSION);
    // One pair comes back for each listed name, in list order, even when no mod was found for it.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].mod, &found[2]); // the last match
    EXPECT_EQ(pairs[0].state, ActiveModPair::OK);
    EXPECT_EQ(pairs[1].state, ActiveModPair::OTHER_GAME);
    EXPECT_EQ(pairs[2].state, ActiveModPair::MISSING);
    // Asking for MOD_GAME_ANY lifts the game check that turned "beta" away above.
    EXPECT_EQ(pairActiveMods(found, splitModList("beta"), MOD_GAME_ANY)[0].state, ActiveModPair::OK);

    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // These lists are separated by commas, unlike the semicolons of splitModList. Case is ignored,
    // but versions, order and length all count.
    const Case cases[] = {
        {"", "", true},        {"A@1,b", "a@1,B", true}, {"a@1", "a@2", false},
        {"a,b", "b,a", false}, {"a", "", false},         {"a,b", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modListsMatch(c.a, c.b), c.match) << c.a << " | " << c.b;
}

TEST(ModListTest, DisplayTextShowsVersionsAndCountsWhatIsLeftOut)
{
    EXPECT_STREQ(formatModListForDisplay("").str(), "");
    EXPECT_STREQ(formatModListForDisplay("Alpha@1.0,beta").str(), "Alpha 1.0, beta");
    // One character over the limit, so this name can never be shown. Everything from it onwards is
    // left out and counted, even a short "b" that would fit by itself.
    const std::string longName(MAX_MOD_DISPLAY_LENGTH + 1, 'n');
    EXPECT_STREQ(formatModListForDisplay(longName + ",b").str(), "... (+2)");
    EXPECT_STREQ(formatModListForDisplay("a," + longName + ",c").str(), "a, ... (+2)");
    // Separators inside a name or version become '_', so "a,b;c" with "1@2" still reads as one
    // entry with one '@'.
    EXPECT_EQ(modListEntry("a,b;c", "1@2"), "a_b_c@1_2");
}

using ContentMountTest = FileSystemFixture;

TEST_F(ContentMountTest, MountsActiveModsInOrderAndRecordsTheirProblems)
{
    const std::string user = m_folder.makeFolder("user");
    m_folder.writeFile("user/Mods/First/mod.txt", "name=First Mod\nversion=2\nflavour=sweet\n");
    m_folder.writeFile("user/Mods/First/Data/INI/Shared.ini", "first");
    m_folder.writeFile("user/Mods/First/Nested.big", "");
    m_folder.writeFile("user/Mods/Second.zip", Tests::makeZip({{"mod.txt", "version=0.9\ngame=any\n"},
                                                               {"Data/INI/Shared.ini", "second"},
                                                               {"Data/INI/Only.ini", "second only", true},
                                                               {"Data/INI/Bad.ini", "x", false, false, 1}}));
    m_folder.writeFile("user/Mods/Base.zip", Tests::makeZip({{"mod.txt", "game=base\n"}}));
    m_folder.writeFile("user/Mods/Readme.txt", "not a mod");
    // Four bytes are too few for an archive header, which gives the "shorter than its header"
    // problem below.
    m_folder.writeFile("user/Mods/Broken.big", "BIGF");
    m_folder.writeFile("elsewhere/PathMod/Data/INI/Path.ini", "by path");
    // The game's own archive also holds Shared.ini, so the reads below show that mods rank above
    // even the patch group.
    m_archives.mountSource(
        Engine::Vfs::BigSource::mount(
            "INI.big", std::make_shared<Engine::Vfs::MemoryByteSource>(Tests::makeBig(
                           {{"Data\\INI\\Shared.ini", "game"}, {"Data\\INI\\GameOnly.ini", "game only"}}))),
        MountGroup::PatchArchive);

    ContentMountSettings settings;
    // Mixes names that load with ones that fail for different reasons. "first" differs in case
    // from its folder, and the last entry is a path with a trailing slash instead of a name under
    // Mods.
    settings.modsActive =
        "first;Second.zip;Missing;Base.zip;Readme.txt;Broken.big;" + m_folder.path("elsewhere/PathMod/");
    settings.userDataFolder = user;
    // Makes Base.zip, marked game=base, a mod for the other game; Second.zip passes with game=any.
    settings.expansionBuild = true;
    mountContent(m_archives, settings);

    // First and Second both hold this file; the mod listed earlier wins.
    EXPECT_EQ(contentOf("Data\\INI\\Shared.ini"), "first");
    EXPECT_EQ(contentOf("Data\\INI\\Only.ini"), "second only");
    EXPECT_EQ(contentOf("Data\\INI\\Path.ini"), "by path");
    // Entries use the spelling from the active list, not the folder's or the display name. The
    // version follows '@' and is left out when there is none; a path is reduced to its last
    // folder.
    EXPECT_STREQ(m_archives.mountedModList().str(), "first@2,Second.zip@0.9,PathMod");
    EXPECT_STREQ(m_archives.getModTag().str(), m_archives.mountedModList().str());
    EXPECT_TRUE(modListsMatch(m_archives.mountedModList().str(), "FIRST@2,second.zip@0.9,pathmod"));

    std::vector<std::string> problems;
    // Flattened to "name kind number detail". The kind is printed as its numeric value, so
    // reordering that enum changes the expected strings.
    for (const ModProblem& p : m_archives.getModProblems())
        problems.push_back(std::string(p.modName.str()) + " " + std::to_string(p.kind) + " " +
                           std::to_string(p.number) + " " + p.detail.str());
    // Problems follow the order of the active list. One mod can have several, and "first" is
    // mounted in spite of both of its own.
    const std::vector<std::string> expected = {
        "first 4 1 ",                      // a nested archive is not mounted
        "first 5 1 unknown key 'flavour'", // manifest
        "Second.zip 3 1 ",                 // one encrypted entry left out
        "Missing 0 0 ",
        "Base.zip 1 0 base",
        "Readme.txt 4 0 Readme.txt",
        "Broken.big 2 0 shorter than its header",
    };
    EXPECT_EQ(problems, expected);
    bool missingLogged = false;
    for (const std::string& line : theEngineLog().recentLines())
        missingLogged |= line.find("mod Missing not found in " + user + "/Mods; it is not loaded") != std::string::npos;
    EXPECT_TRUE(missingLogged);
    EXPECT_FALSE(m_archives.doesFileExist("mod.txt")) << "a mod's description is no game file";

    // Mod content lookup: only files a mod serves; folder mods know the disk path.
    File* modFile = m_archives.openModFile("data/ini/shared.ini");
    ASSERT_NE(modFile, nullptr);
    modFile->close();
    EXPECT_EQ(m_archives.openModFile("Data\\INI\\Nowhere.ini"), nullptr);
    // Proves that the file can be reached through the facade, so the null on the next check comes
    // from who serves it, not from its absence.
    EXPECT_EQ(contentOf("Data\\INI\\GameOnly.ini"), "game only");
    EXPECT_EQ(m_archives.openModFile("Data\\INI\\GameOnly.ini"), nullptr); // the game's own archive serves it
    EXPECT_EQ(std::string(m_archives.getDiskPathForFile("Data\\INI\\Shared.ini").str()),
              user + "/Mods/First/Data/INI/Shared.ini");
    // For a folder mod the folder itself stands in for the archive name.
    EXPECT_EQ(std::string(m_archives.getArchiveFilenameForFile("Data\\INI\\Shared.ini").str()), user + "/Mods/First");
}

TEST_F(ContentMountTest, ScanListsFolderAndArchiveModsInListingOrder)
{
    m_folder.writeFile("Mods/beta/mod.txt", "name=Beta\nversion=3\nauthor=Bo\ndescription=More\ngame=2\n");
    // The line has no '=', so the description has a problem. The mod is still listed, with its
    // file name as display name.
    m_folder.writeFile("Mods/Alpha.zip", Tests::makeZip({{"mod.txt", "oops\n"}}));
    m_folder.writeFile("Mods/notes.txt", "");
    const std::vector<FoundMod> mods = scanModFolders(m_folder.path("Mods"));
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_STREQ(mods[0].name.str(), "Alpha.zip");
    EXPECT_STREQ(mods[0].displayName.str(), "Alpha.zip");
    EXPECT_FALSE(mods[0].problems.isEmpty());
    EXPECT_STREQ(mods[1].name.str(), "beta");
    EXPECT_STREQ(mods[1].displayName.str(), "Beta");
    EXPECT_STREQ(mods[1].author.str(), "Bo");
    EXPECT_EQ(mods[1].game, MOD_GAME_EXPANSION);
}

// With modsActive left unset and no Mods folder present, mounting reports no problem.
TEST_F(ContentMountTest, NoModsGivesAnEmptyList)
{
    ContentMountSettings settings;
    settings.userDataFolder = m_folder.path();
    mountContent(m_archives, settings);
    EXPECT_TRUE(m_archives.mountedModList().isEmpty());
    EXPECT_TRUE(m_archives.getModProblems().empty());
}

TEST_F(ContentMountTest, ModsThatWouldPassTheListLimitAreNotMounted)
{
    // Two 120-character names fill the list to 241 characters; a third of 15 would make 257.
    const std::string longName(120, 'a');
    const std::string otherName(120, 'b');
    const std::string lastName(15, 'c');
    const std::string user = m_folder.makeFolder("user");
    // Each mod holds one file named after itself, so the existence checks below tell which mods
    // were mounted.
    for (const std::string& name : {longName, otherName, lastName, std::string("d")})
        m_folder.writeFile("user/Mods/" + name + "/Data/" + name + ".ini", name);

    ContentMountSettings settings;
    settings.modsActive = longName + ";" + otherName + ";" + lastName + ";d";
    settings.userDataFolder = user;
    mountContent(m_archives, settings);

    // The entry that does not fit is skipped without ending the list: "d" still fits, as 241 + 1 +
    // 1 = 243.
    EXPECT_EQ(std::string(m_archives.mountedModList().str()), longName + "," + otherName + ",d");
    EXPECT_EQ(m_archives.mountedModList().getLength(), 243);
    EXPECT_FALSE(TheFileSystem->doesFileExist("Data\\" + lastName + ".ini"));
    EXPECT_TRUE(TheFileSystem->doesFileExist("Data\\d.ini"));
    const std::vector<ModProblem> problems = m_archives.getModProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(std::string(problems[0].modName.str()), lastName);
    // A mod refused for the list's length is reported under the same kind as an unreadable one.
    EXPECT_EQ(problems[0].kind, ModProblem::UNREADABLE);
}

// The expansion build also mounts the base game's archives kept in "TQ_Valdors", below its own:
// the base game's Patch.big counts as a base archive there.
TEST_F(ContentMountTest, ExpansionBuildMountsTheBaseGameCopyBelowItsOwnArchives)
{
    const std::string game = m_folder.makeFolder("game");
    m_folder.writeFile("game/WindowTQ.big", Tests::makeBig({{"Window\\Menus\\OptionsMenu.wnd", "expansion layout"}}));
    // The folder is written in lower case, so finding it also shows that its name is matched
    // ignoring case.
    m_folder.writeFile("game/tq_valdors/Patch.big", Tests::makeBig({{"Window\\Menus\\OptionsMenu.wnd", "base patch"},
                                                                    {"Data\\INI\\BaseOnly.ini", "base only"}}));
    m_folder.writeFile("game/tq_valdors/INI.big", Tests::makeBig({{"Data\\INI\\Base.ini", "base ini"}}));

    // WindowTQ.big plus the two archives of the base game copy.
    EXPECT_EQ(mountGameArchives(m_archives, game, true), 3);
    EXPECT_EQ(contentOf("Window\\Menus\\OptionsMenu.wnd"), "expansion layout");
    EXPECT_EQ(contentOf("Data\\INI\\BaseOnly.ini"), "base only");
    EXPECT_EQ(contentOf("Data\\INI\\Base.ini"), "base ini");

    // Needed before the second mount, or the base game archives from the first would still answer.
    m_archives.unmountAll();
    EXPECT_EQ(mountGameArchives(m_archives, game, false), 1);
    EXPECT_EQ(contentOf("Data\\INI\\BaseOnly.ini"), "<none>");
}
