/*
 * Covers how GameTextManager answers label lookups from a main table, an extra table for the
 * language and the strings of a map. Each test writes its string files into the fixture's folder,
 * builds a manager for one language and calls init to load them. One test also reaches the same
 * texts through the definition lookup and through the LogicToClient queue, neither of which is
 * handed the manager.
 */
#include "GameEngine/GameClient/GameTextManager.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"
#include "Tests/Support/CsfWriter.h"
#include "Tests/Support/LangDataWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GameTextManagerTest : public FileSystemFixture {
protected:
    void writeFile(std::string_view relative, std::string_view content) { m_folder.writeFile(relative, content); }
    void writeFile(std::string_view relative, const std::vector<uint8_t>& bytes)
    {
        m_folder.writeFile(relative, std::string(bytes.begin(), bytes.end()));
    }
    // The callback keeps its own copy of the language, so it stays valid after this call returns.
    std::unique_ptr<GameTextManager> makeManager(std::string language = "english")
    {
        return std::make_unique<GameTextManager>([language] { return language; });
    }
};

// Narrows each character to a char, so it suits only texts in plain ASCII.
std::string text(const UnicodeString& value)
{
    return std::string(value.str(), value.str() + value.getLength());
}

TEST_F(GameTextManagerTest, LookupsFindLabelsInAnyCaseAndPreferTheMainTable)
{
    writeFile("data/Valdors.str", "GUI:Ok\n\"OK\"\nEND\nGUI:Both\n\"main\"\nEND\n");
    writeFile("ProjectData/Text/english.str", "GUI:Both\n\"extra\"\nEND\nORV:Only\n\"own\"\nEND\n");
    auto manager = makeManager();
    manager->init();
    bool found = false;
    EXPECT_EQ(text(manager->lookUp("gui:OK", &found)), "OK");
    EXPECT_TRUE(found);
    EXPECT_EQ(text(manager->lookUp("GUI:Both")), "main");
    EXPECT_EQ(text(manager->lookUpString(AsciiString("orv:only"), &found)), "own");
    EXPECT_TRUE(manager->labelExists(AsciiString("ORV:ONLY")));

    // No manager is passed here, so the lookup has to reach the one made above through shared
    // state.
    const UnicodeString* viaDefinitions =
        findDefinition<UnicodeString>(DefinitionKind::GAME_TEXT, AsciiString("GUI:Ok"));
    ASSERT_NE(viaDefinitions, nullptr);
    EXPECT_EQ(text(*viaDefinitions), "OK");

    LogicToClient queue(nullptr);
    // The manager already knows this label, so getting the label itself back shows that the queue
    // has no text source before installTextLookup.
    EXPECT_EQ(text(queue.lookupText(AsciiString("ORV:Only"))), "ORV:Only");
    GameTextManager::installTextLookup(queue);
    EXPECT_EQ(text(queue.lookupText(AsciiString("ORV:Only"))), "own");
}

TEST_F(GameTextManagerTest, MissingLabelsShareOneKeptText)
{
    writeFile("data/Valdors.str", "GUI:Ok\n\"OK\"\nEND\n");
    auto manager = makeManager();
    manager->init();
    // Starts as true so that a false below must come from the lookup.
    bool found = true;
    const UnicodeString first = manager->lookUp("Foo:Bar", &found);
    EXPECT_FALSE(found);
    found = true;
    const UnicodeString second = manager->lookUp("Foo:Bar", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(text(first), "MISSING: 'Foo:Bar'");
    EXPECT_EQ(first.str(), second.str()); // one buffer
    EXPECT_FALSE(manager->labelExists(AsciiString("Foo:Bar")));

    // Past the kept limit the texts are still right, but fresh each time.
    for (std::size_t i = 0; i < GameTextManager::MaxKeptMissingTexts; ++i)
        manager->lookUp(("Map:Label" + std::to_string(i)).c_str());
    // Foo:Bar already takes one kept place, so the loop has used up the limit before this label
    // arrives.
    const UnicodeString unkept = manager->lookUp("Map:Late");
    EXPECT_EQ(text(unkept), "MISSING: 'Map:Late'");
    // unkept still holds its buffer, so the second text cannot land on the same address by reuse.
    EXPECT_NE(unkept.str(), manager->lookUp("Map:Late").str());
    // A label holding format conversions is shown as written.
    EXPECT_EQ(text(manager->lookUp("%s%n%d")), "MISSING: '%s%n%d'");
}

TEST_F(GameTextManagerTest, WithoutAMainTableEveryLookupFails)
{
    auto manager = makeManager();
    bool found = true;
    EXPECT_EQ(text(manager->lookUp("GUI:Ok", &found)), GameTextManager::FailureText);
    EXPECT_FALSE(found);

    // A main string file that ends inside an entry is dropped.
    writeFile("data/Valdors.str", "GUI:Ok\n\"OK\"\nEND\nGUI:Open\n");
    writeFile("ProjectData/Text/english.str", "ORV:Only\n\"own\"\nEND\n");
    manager->init();
    // GUI:Ok is complete but goes with the rest: the count is 0, not 1.
    EXPECT_EQ(manager->mainCount(), 0u);
    // The extra file is well formed, yet its labels are not served without a main table.
    EXPECT_EQ(text(manager->lookUp("ORV:Only", &found)), GameTextManager::FailureText);
    EXPECT_FALSE(found);
}

TEST_F(GameTextManagerTest, CsfMainTableAndTheExtraFileOfTheLanguageWithoutItsDigits)
{
    CsfWriter csf(2);
    csf.label("GUI:Hello").text(u"  Guten   Tag  ");
    csf.label("GUI:Other").text(u"x");
    // The main table sits under the full name german2, while the extra text expected below comes
    // from german.str.
    writeFile("data/german2/Valdors.csf", csf.bytes());
    writeFile("ProjectData/Text/german.str", "ORV:Own\n\"deutsch\"\nEND\n");
    writeFile("ProjectData/Text/english.str", "ORV:Own\n\"english\"\nEND\n");
    auto manager = makeManager("german2");
    manager->init();
    EXPECT_EQ(manager->mainCount(), 2u);
    EXPECT_EQ(text(manager->lookUp("GUI:Hello")), "Guten Tag");
    EXPECT_EQ(text(manager->lookUp("ORV:Own")), "deutsch");
}

TEST_F(GameTextManagerTest, MapStringsAreFilteredListedAfterTheMainTableAndUnloaded)
{
    writeFile("data/Valdors.str", "GUI:B\n\"b\"\nEND\nGUI:A\n\"a\"\nEND\nMAP:Main\n\"m\"\nEND\n");
    writeFile("Maps/Test/map.str", "MAP:Name\n\"The gribble hills\"\nEND\nGUI:Map\n\"map\"\nEND\n");
    writeFile("langdata.dat", sampleLangData());
    LanguageFilter filter;
    // The filter is never passed to the manager, but it has to be loaded before loadMapStrings for
    // the map text to be masked.
    filter.init();
    auto manager = makeManager();
    manager->init();
    manager->loadMapStrings(AsciiString("Maps\\Test\\map.str"));
    EXPECT_EQ(text(manager->lookUp("MAP:Name")), "The ******* hills");

    std::vector<std::string> labels;
    for (const AsciiString& label : manager->labelsWithPrefix(AsciiString("GUI:")))
        labels.emplace_back(label.str());
    // The main file lists GUI:B first, so the result does not follow file order.
    EXPECT_EQ(labels, (std::vector<std::string>{"GUI:A", "GUI:B", "GUI:Map"}));
    EXPECT_TRUE(manager->labelsWithPrefix(AsciiString("gui:")).empty());
    // An empty prefix matches every label: three from the main table and two from the map.
    EXPECT_EQ(manager->labelsWithPrefix(AsciiString()).size(), 5u);

    manager->reset();
    bool found = true;
    manager->lookUp("MAP:Name", &found);
    EXPECT_FALSE(found);
}

} // namespace
