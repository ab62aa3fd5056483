// Production prerequisites: groups of alternative object types and sciences, the test and the text
// that names what is missing.

#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"
#include "Tests/Support/FakeGameText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The test game text, also answering the definition reader with each label as its text.
class LabelEchoText : public Tests::FakeGameText, public DefinitionLookup {
public:
    // Registers this object as the source of GAME_TEXT definitions, so a "DisplayName = NAME:A"
    // row finds its text while types load. The destructor takes the registration back with the
    // same pointer, before m_read is destroyed.
    LabelEchoText() { installDefinitionLookup(DefinitionKind::GAME_TEXT, this); }
    ~LabelEchoText() override { removeDefinitionLookup(DefinitionKind::GAME_TEXT, this); }
    // Answers a pointer into m_read. Map entries keep their address when more are added, so text
    // handed out for one label stays valid while later labels are read; asking for the same label
    // again rewrites its entry with the same text. The map is mutable because the lookup is const.
    const void* findByName(const AsciiString& name) const override
    {
        UnicodeString& text = m_read[name.str()];
        text.setFromAscii(name);
        return &text;
    }

private:
    mutable std::map<std::string, UnicodeString> m_read;
};

// Fixture with four loaded types A to D whose display names are their own labels, so an expected
// requirement text can be written out literally. m_text is a member and is therefore constructed,
// and registered as a lookup, before SetUp loads the definitions.
class ProductionPrerequisiteTest : public Tests::ThingTestBase {
protected:
    void SetUp() override
    {
        // The previous game text is kept so that TearDown can put it back; m_text dies with the
        // fixture and the global must not go on pointing at it.
        m_previousText = TheGameText;
        TheGameText = &m_text;
        std::string text;
        for (const char* name : {"A", "B", "C", "D"})
            text += std::string("Object ") + name + "\n  DisplayName = NAME:" + name + "\nEnd\n";
        ASSERT_EQ(load(text), 0u);
    }
    void TearDown() override { TheGameText = m_previousText; }

    const ThingTemplate* type(const char* name) { return &thing(name); }

    // One record per string: words are one group of alternatives, "|" starts the next group.
    static ProductionPrerequisite record(const std::vector<std::string>& words)
    {
        // The prerequisite is built as the reader would leave it, names first and templates
        // second. An empty word list gives a record with no groups.
        ProductionPrerequisite prerequisite;
        bool first = true;
        for (const std::string& word : words) {
            if (word == "|") {
                first = true;
                continue;
            }
            // The second argument says whether the name joins the group of the name before it.
            // {"A", "|", "B", "C"} passes false for A, false for B and true for C, which makes the
            // groups A and B-or-C.
            prerequisite.addObjectChoice(AsciiString(word.c_str()), !first);
            first = false;
        }
        // Names are matched against the types SetUp loaded, so a record has to be built after that
        // load. A name without a type, such as "Nowhere", ends up without a template.
        prerequisite.resolveObjectNames();
        return prerequisite;
    }

    // Narrows each character to one byte so the result compares with plain literals. That loses
    // nothing here because the labels are ASCII.
    static std::string text(const ProductionPrerequisite& prerequisite, const ProductionPlayer* player)
    {
        const UnicodeString found = prerequisite.requirementText(player);
        std::string narrow;
        for (int i = 0; i < found.getLength(); ++i)
            narrow += static_cast<char>(found.getCharAt(i));
        return narrow;
    }

    LabelEchoText m_text;
    GameTextInterface* m_previousText = nullptr;
    Tests::FakeProductionPlayer player;
};

TEST_F(ProductionPrerequisiteTest, OneLineIsOneGroupOfAlternatives)
{
    const ProductionPrerequisite either = record({"A", "B"});
    ASSERT_EQ(either.getUnitCount(), 2);
    EXPECT_TRUE(either.getUnitName(0).isEmpty()); // resolved names are emptied
    EXPECT_FALSE(either.isSatisfied(&player));
    EXPECT_EQ(text(either, &player), "NAME:A CONTROLBAR:OrRequirement NAME:B");
    // Objects under construction are left out; dead ones not yet removed are counted.
    EXPECT_TRUE(player.countedSkipUnderConstruction);
    EXPECT_FALSE(player.countedSkipDead);

    // One owned alternative meets the whole group, so the text becomes empty although the player
    // still has no A.
    player.counts[type("B")] = 1;
    EXPECT_TRUE(either.isSatisfied(&player));
    EXPECT_EQ(text(either, &player), "");
    EXPECT_EQ(either.ownedFirstGroupTemplate(player), type("B"));

    // Three alternatives: only the last two are named.
    player.counts.clear();
    EXPECT_EQ(text(record({"A", "B", "C"}), &player), "NAME:B CONTROLBAR:OrRequirement NAME:C");
}

TEST_F(ProductionPrerequisiteTest, AnObjectLineWithoutNamesIsAnEmptyRecordAlwaysMet)
{
    // The row with nothing after the equals sign still adds a record, hence a list of size 1
    // holding 0 units. With no group to fail, the record counts as met.
    ASSERT_EQ(load("Object E\n  Prerequisites\n    Object =\n  End\nEnd\n"), 0u);
    const std::vector<ProductionPrerequisite>& list = thing("E").getPrerequisites();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].getUnitCount(), 0);
    EXPECT_TRUE(list[0].isSatisfied(&player));
    EXPECT_EQ(text(list[0], &player), "");
}

TEST_F(ProductionPrerequisiteTest, UnmetGroupsAndMissingSciencesGiveOneLineEach)
{
    // Two groups, A and B-or-C, plus sciences 7 and 8, of which the player knows 7. The text gives
    // a line to each unmet group in order, then one for the missing science.
    ProductionPrerequisite prerequisite = record({"A", "|", "B", "C"});
    prerequisite.addScience(static_cast<ScienceType>(7));
    prerequisite.addScience(static_cast<ScienceType>(8));
    player.ownedSciences.insert(static_cast<ScienceType>(7));
    EXPECT_EQ(text(prerequisite, &player),
              "NAME:A\nNAME:B CONTROLBAR:OrRequirement NAME:C\nCONTROLBAR:ValdorsPromotion");
    EXPECT_FALSE(prerequisite.isSatisfied(&player));

    player.counts[type("A")] = 1;
    // C alone is enough for the second group, and owning two of it works like owning one.
    player.counts[type("C")] = 2;
    EXPECT_EQ(text(prerequisite, &player), "CONTROLBAR:ValdorsPromotion");
    EXPECT_FALSE(prerequisite.isSatisfied(&player)); // still missing science 8
    player.ownedSciences.insert(static_cast<ScienceType>(8));
    EXPECT_TRUE(prerequisite.isSatisfied(&player));
    EXPECT_EQ(text(prerequisite, &player), "");

    // No player: never satisfied, nothing to say.
    EXPECT_FALSE(prerequisite.isSatisfied(nullptr));
    EXPECT_EQ(text(prerequisite, nullptr), "");
}

TEST_F(ProductionPrerequisiteTest, EntriesBeyondThirtyTwoAreIgnored)
{
    // Fills 32 entries with single-name groups that alternate between A and B, all of which the
    // player meets. If the 33rd entry, C, were kept it would form a group of its own and the
    // record would fail.
    std::vector<std::string> words;
    for (int i = 0; i < 32; ++i) {
        words.push_back(i % 2 == 0 ? "A" : "B");
        words.push_back("|");
    }
    words.push_back("C"); // entry 33: a group nobody meets
    const ProductionPrerequisite prerequisite = record(words);
    player.counts[type("A")] = 1;
    player.counts[type("B")] = 1;
    EXPECT_TRUE(prerequisite.isSatisfied(&player));
    EXPECT_EQ(text(prerequisite, &player), "");
    // The caller supplies room for the maximum number of entries; the answer is how many entries
    // were counted, here the full 32.
    int32_t counts[ProductionPrerequisite::MAX_BUILD_FACILITIES];
    EXPECT_EQ(prerequisite.countOwnedObjects(player, counts), 32);
}

TEST_F(ProductionPrerequisiteTest, FirstGroupHandsOutUnknownTypesAsNone)
{
    // "Nowhere" has no type but keeps its place in the first group, so the count is 3 and D stays
    // at index 2. B belongs to the second group and is not handed out.
    const ProductionPrerequisite prerequisite = record({"A", "Nowhere", "D", "|", "B"});
    const ThingTemplate* first[ProductionPrerequisite::MAX_BUILD_FACILITIES];
    ASSERT_EQ(prerequisite.firstGroupTemplates(first, ProductionPrerequisite::MAX_BUILD_FACILITIES), 3);
    EXPECT_EQ(first[0], type("A"));
    EXPECT_EQ(first[1], nullptr);
    EXPECT_EQ(first[2], type("D"));
    // The second argument caps the output: three alternatives with room for two give 2.
    EXPECT_EQ(prerequisite.firstGroupTemplates(first, 2), 2);
    // The player owns nothing, so no template of the group qualifies; a record without entries has
    // no first group and answers null too.
    EXPECT_EQ(prerequisite.ownedFirstGroupTemplate(player), nullptr);
    EXPECT_EQ(record({}).ownedFirstGroupTemplate(player), nullptr);
    // A line names only the types that exist; one that would name none is left out.
    EXPECT_EQ(text(record({"A", "Nowhere"}), &player), "NAME:A");
    EXPECT_EQ(text(record({"Nowhere", "|", "B"}), &player), "NAME:B");
}

} // namespace
