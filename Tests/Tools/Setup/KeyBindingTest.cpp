/*
 * Checks how key binding files of the expansion are matched to the variants of a base game,
 * collected from folders and archives, and written into a base copy. A variant is keyed by its
 * lower-case folder name, "ini" being the neutral file and the others languages. The first test
 * feeds matchKeyBindings plain maps; the other two work on real files, with archives made by
 * writeBig.
 */
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/KeyBindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace key_binding_test {

namespace fs = std::filesystem;
using orvsetup::KeyBindingMap;

// Each variant's content is its own name, so a result shows which expansion file it took.
KeyBindingMap variants(const std::vector<std::string>& names)
{
    KeyBindingMap map;
    for (const std::string& name : names)
        map[name] = name;
    return map;
}

TEST(KeyBindingTest, MatchingTable)
{
    // Either expected or error is filled: a failed match throws before result is assigned, so the
    // map stays empty.
    struct Case {
        std::vector<std::string> base, expansion;
        KeyBindingMap expected;
        std::string error;
    };
    // A variant takes its namesake where the expansion has one. Otherwise a sole expansion variant
    // serves: with only "english", both "ini" and "german" receive it. With several, the neutral
    // file follows the base game's language, so "ini" takes "german" in the third case. French
    // against English and German has no unique answer and throws. Expansion variants unknown to
    // the base are kept in the result as well.
    const Case cases[] = {
        {{"ini", "english"}, {"ini", "english"}, {{"english", "english"}, {"ini", "ini"}}, ""},
        {{"ini", "german"}, {"english"}, {{"english", "english"}, {"german", "english"}, {"ini", "english"}}, ""},
        {{"ini", "german"},
         {"english", "german"},
         {{"english", "english"}, {"german", "german"}, {"ini", "german"}},
         ""},
        {{"ini", "french"}, {"english", "german"}, {}, "language french: no unique Tidecrest key bindings"},
        {{"ini"}, {"english", "german"}, {}, "Data\\INI\\CommandMap.ini: no unique Tidecrest language file"},
        {{"ini", "english"}, {}, {}, "no CommandMap.ini in the Tidecrest data"},
        {{}, {"ini"}, {{"ini", "ini"}}, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        KeyBindingMap result;
        try {
            result = orvsetup::matchKeyBindings(variants(c.base), variants(c.expansion));
        } catch (const std::runtime_error& thrown) {
            error = thrown.what();
        }
        EXPECT_EQ(error, c.error) << c.base.size() << " base variants, " << c.expansion.size() << " expansion variants";
        EXPECT_EQ(result, c.expected) << error;
    }
}

void writeBig(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the archive is complete
    // before anyone reads it. Binary mode keeps its bytes as they are.
    std::ofstream(path, std::ios::binary) << Tests::makeBig(files);
}

TEST(KeyBindingTest, LooseFilesBeatArchivesAndOddEntriesAreIgnored)
{
    Tests::TempFolder home;
    const fs::path folder = home.path("Tidecrest");
    // B.big is written before A.big, yet the French bindings must come from A.big: the name
    // decides, not the order of creation.
    writeBig(folder / "B.big",
             {{"Data\\German\\CommandMap.ini", "b german"}, {"Data\\French\\CommandMap.ini", "b french"}});
    // The last three entries must not yield variants: one lies a folder too deep, one has ".." and
    // one a colon where the language belongs.
    writeBig(folder / "A.big", {{"Data\\French\\CommandMap.ini", "a french"},
                                {"data\\english\\sub\\commandmap.ini", "nested"},
                                {"data\\..\\commandmap.ini", "parent"},
                                {"data\\x:y\\commandmap.ini", "drive"}});
    // Polish exists only here and is missing from the result, so this patch archive is not a
    // source.
    writeBig(folder / "PatchINI.big", {{"Data\\Polish\\CommandMap.ini", "patch"}});
    writeBig(folder / "TQ_Valdors" / "Base.big",
             {{"Data\\Italian\\CommandMap.ini", "base italian"}, {"Data\\French\\CommandMap.ini", "base french"}});
    home.writeFile("Tidecrest/Data/German/CommandMap.ini", "loose german");
    home.writeFile("Tidecrest/Data/Spanish/commandmap.INI", "loose spanish");
    // The order of the folders matters: French is in both, and the first folder wins. Italian is
    // only in the second and is still found.
    const KeyBindingMap found = orvsetup::collectKeyBindings(folder, {folder, folder / "TQ_Valdors"});
    EXPECT_EQ(found, (KeyBindingMap{{"french", "a french"},
                                    {"german", "loose german"},
                                    {"italian", "base italian"},
                                    {"spanish", "loose spanish"}}));
}

TEST(KeyBindingTest, WritesIntoExistingSpellingsOnceAndLogs)
{
    Tests::TempFolder home;
    const auto games = Tests::writeSetupCopyFixture(home.path("Valdors"), home.path("Tidecrest"));
    // A base copy whose loose English file is spelled in lower case on the disk.
    const fs::path base = home.path("Copy");
    // The neutral bindings exist only inside this archive, so the base has the variant "ini" but
    // no loose file for it yet.
    writeBig(base / "INI.big", {{"Data\\INI\\CommandMap.ini", "base keys"}});
    home.writeFile("Copy/data/english/commandmap.ini", "old loose keys");
    std::vector<std::string> log;
    const orvsetup::CopyLog keep = [&log](const std::string& line) { log.push_back(line); };
    // English overwrites the file at its existing lower-case path. The neutral file is new: it
    // goes below the existing "data" folder, with "INI" created there.
    orvsetup::writeExpansionKeyBindings(base, games.expansion.folder, keep);
    EXPECT_EQ(Tests::readFileText(home.path("Copy/data/english/commandmap.ini")), Tests::expansionEnglishKeys);
    EXPECT_FALSE(fs::exists(base / "Data" / "English")) << "a second spelling was written";
    EXPECT_EQ(Tests::readFileText(home.path("Copy/data/INI/CommandMap.ini")), Tests::expansionNeutralKeys);
    EXPECT_EQ(log, (std::vector<std::string>{"key bindings of Tidecrest written: data/english/commandmap.ini",
                                             "key bindings of Tidecrest written: data/INI/CommandMap.ini"}));
    // The log is kept from the first run, so rewriting both files would bring it to four lines.
    orvsetup::writeExpansionKeyBindings(base, games.expansion.folder, keep);
    EXPECT_EQ(log.size(), 2u) << "a second run writes nothing";
}

} // namespace key_binding_test
