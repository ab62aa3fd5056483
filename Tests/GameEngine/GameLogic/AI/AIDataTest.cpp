// The AI subsystem's data block: the "AIData" reader with its side infos, skill sets and skirmish
// build lists, overrides and their discarding at reset, the save and the checksum.
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::loadDefinitions;

// The values of a whole data block, to compare one block with another.
struct DataPicture {
    // The lists are held by value and in order, without the links of the original chains. Two
    // blocks at different addresses therefore compare equal when their contents and order do.
    TAiDataValues values;
    std::vector<AISideValues> sides;
    std::vector<std::pair<std::string, std::vector<BuildListValues>>> buildLists;
    bool operator==(const DataPicture&) const = default;
};

// Copies only the value part of each object. Initializing from data and pushing *info or *entry
// drops the next and previous pointers, which would otherwise make every comparison fail.
DataPicture pictureOf(const TAiData& data)
{
    DataPicture picture{data, {}, {}};
    for (const AISideInfo* info = data.sideInfos; info != nullptr; info = info->next)
        picture.sides.push_back(*info);
    for (const AISideBuildList* list = data.buildLists; list != nullptr; list = list->next) {
        std::vector<BuildListValues> entries;
        for (const BuildListInfo* entry = list->buildList; entry != nullptr; entry = entry->getNext())
            entries.push_back(*entry);
        picture.buildLists.emplace_back(list->side.str(), entries);
    }
    return picture;
}

// Keeps the order of the chain, so a comparison also notices swapped entries.
std::vector<std::string> templatesOf(const AISideBuildList& list)
{
    std::vector<std::string> names;
    for (const BuildListInfo* entry = list.buildList; entry != nullptr; entry = entry->getNext())
        names.push_back(entry->templateName.str());
    return names;
}

// Supplies the name keys, a science store and the AI that the definition readers fill. Names are
// turned into keys while reading, so the key generator is installed before the first definitions
// are loaded.
class AIDataTest : public ::testing::Test {
protected:
    AIDataTest()
    {
        TheNameKeyGenerator = &m_keys;
        // SCIENCE_Free gets no purchase cost, while the 22 numbered ones cost 1 point each. The
        // skill set test needs both kinds, and more than 20 that can be bought.
        std::string sciences = "Science SCIENCE_Free\nEnd\n";
        for (int i = 1; i <= 22; ++i)
            sciences += "Science SCIENCE_" + std::to_string(i) + "\n  SciencePurchasePointCost = 1\nEnd\n";
        EXPECT_EQ(loadDefinitions(sciences), "");
    }
    ~AIDataTest() override { TheNameKeyGenerator = nullptr; }

    ScienceType science(const std::string& name) { return m_sciences.scienceTypeOfName(AsciiString(name.c_str())); }
    const TAiData& data() const { return m_ai.getAiData(); }

    NameKeyGenerator m_keys;
    ScienceStore m_sciences;
    AI m_ai;
};

// Beta is left empty on purpose, to show that a side without fields still gets its record. Alpha's
// two structures are there to be replaced by later tests.
const char* const TwoSidesText = "AIData\n"
                                 "  ForceIdleMSEC = 67\n"
                                 "  EnableRepulsors = Yes\n"
                                 "  SideInfo Alpha\n"
                                 "    ResourceGatherersHard = 5\n"
                                 "    BaseDefenseStructure1 = Bunker\n"
                                 "  End\n"
                                 "  SideInfo Beta\n"
                                 "  End\n"
                                 "  SkirmishBuildList Alpha\n"
                                 "    Structure Barracks\n"
                                 "    End\n"
                                 "    Structure Depot\n"
                                 "    End\n"
                                 "  End\n"
                                 "End\n";

TEST_F(AIDataTest, BlockFillsTheScalarsAndTheSidesNewestFirst)
{
    ASSERT_EQ(loadDefinitions(TwoSidesText), "");
    EXPECT_EQ(data().forceIdleFrames, 3u); // 67 ms x 0.03, rounded up
    EXPECT_TRUE(data().enableRepulsors);
    EXPECT_EQ(data().minInfantryForGroup, 3); // untouched default
    ASSERT_NE(data().sideInfos, nullptr);
    // Beta comes second in the text but first in the chain, because new sides are put in at the
    // head.
    EXPECT_EQ(data().sideInfos->side, "Beta");
    const AISideInfo* alpha = data().findSideInfo("Alpha");
    ASSERT_NE(alpha, nullptr);
    // Not named in the text, so it keeps its default next to the overwritten value for Hard.
    EXPECT_EQ(alpha->resourceGatherersNormal, 1);
    EXPECT_EQ(alpha->resourceGatherersHard, 5);
    EXPECT_EQ(alpha->baseDefenseStructure1, "Bunker");
    EXPECT_EQ(data().findSideInfo("alpha"), nullptr); // names compare byte for byte

    // A side named again keeps its one record; the later block overwrites what it names.
    ASSERT_EQ(loadDefinitions("AIData\n  SideInfo Alpha\n    ResourceGatherersEasy = 4\n  End\nEnd\n"), "");
    int alphas = 0;
    for (const AISideInfo* info = data().sideInfos; info != nullptr; info = info->next)
        alphas += info->side == "Alpha" ? 1 : 0;
    EXPECT_EQ(alphas, 1);
    // alpha was looked up before the second load and still shows the new value, so the record was
    // changed in place. The 5 set by the first block stays, because the second one does not name
    // it.
    EXPECT_EQ(alpha->resourceGatherersEasy, 4);
    EXPECT_EQ(alpha->resourceGatherersHard, 5);
}

// The text lists 23 sciences: one unknown, one free and 21 that can be bought. The first two take
// no slot, so SCIENCE_1 lands in slot 0, SCIENCE_20 in slot 19, and SCIENCE_21 finds the set full.
TEST_F(AIDataTest, SkillSetKeepsTwentyBuyableSciencesAndCountsNothingElse)
{
    std::string text = "AIData\n  SideInfo Alpha\n    SkillSet2\n"
                       "      Science = SCIENCE_Unknown\n      Science = SCIENCE_Free\n";
    for (int i = 1; i <= 21; ++i)
        text += "      Science = SCIENCE_" + std::to_string(i) + "\n";
    text += "    End\n  End\nEnd\n";
    ASSERT_EQ(loadDefinitions(text), "");
    // The names in the text count from 1 and the array from 0, so SkillSet2 is index 1. The
    // reference stays in use after the second load below.
    const AISkillSet& set = data().findSideInfo("Alpha")->skillSets[1];
    // Must hold before the loop, which reads 20 slots.
    ASSERT_EQ(set.count, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(set.sciences[static_cast<std::size_t>(i)], science("SCIENCE_" + std::to_string(i + 1))) << i;

    // A skill set read again starts empty.
    ASSERT_EQ(loadDefinitions("AIData\n  SideInfo Alpha\n    SkillSet2\n      Science = SCIENCE_22\n    End\n"
                              "  End\nEnd\n"),
              "");
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(set.sciences[0], science("SCIENCE_22"));
}

TEST_F(AIDataTest, StructureEntriesReadTheirSevenFieldsAndASecondListForASideReplacesTheFirst)
{
    ASSERT_EQ(loadDefinitions(TwoSidesText), "");
    ASSERT_EQ(loadDefinitions("AIData\n"
                              "  SkirmishBuildList Alpha\n"
                              "    Structure Refinery\n"
                              "      Name = Ref01\n"
                              "      Location = X:100.5 Y:-20\n"
                              "      Rebuilds = 3\n"
                              "      Angle = 90\n"
                              "      InitiallyBuilt = Yes\n"
                              "      RallyPointOffset = X:4 Y:5\n"
                              "      AutomaticallyBuild = No\n"
                              "    End\n"
                              "  End\n"
                              "End\n"),
              "");
    // Counts the lists in the chain, because findBuildList alone would not show an old Alpha list
    // left behind the new one.
    int lists = 0;
    for (const AISideBuildList* list = data().buildLists; list != nullptr; list = list->next)
        ++lists;
    EXPECT_EQ(lists, 1);
    const AISideBuildList* alpha = data().findBuildList("Alpha");
    ASSERT_NE(alpha, nullptr);
    // Barracks and Depot are gone: a second list replaces the first and is not added to its end.
    EXPECT_EQ(templatesOf(*alpha), std::vector<std::string>{"Refinery"});
    const BuildListInfo& entry = *alpha->buildList;
    EXPECT_EQ(entry.buildingName, "Ref01");
    EXPECT_EQ(entry.location.x, 100.5f);
    EXPECT_EQ(entry.location.y, -20.0f);
    // The text gives only X and Y, so the height stays 0.
    EXPECT_EQ(entry.location.z, 0.0f);
    EXPECT_EQ(entry.numRebuilds, 3u);
    // The text gives the angle in degrees and the entry holds radians: 90 becomes half of pi,
    // which is acos(0).
    EXPECT_NEAR(entry.angle, std::acos(0.0f), 1e-6f);
    EXPECT_TRUE(entry.isInitiallyBuilt);
    EXPECT_EQ(entry.rallyPointOffset.x, 4.0f);
    EXPECT_EQ(entry.rallyPointOffset.y, 5.0f);
    EXPECT_FALSE(entry.automaticallyBuild);

    // A structure without a template name is the reader's error, and names its line.
    const std::string error = loadDefinitions("AIData\n  SkirmishBuildList Beta\n    Structure\n    End\n  End\nEnd\n");
    EXPECT_NE(error.find("Error parsing INI file 'Data\\INI\\Test.ini'"), std::string::npos) << error;
}

// The copy must be a chain of its own, with equal values but a different second entry. The largest
// 32-bit rebuild count and a fractional angle are there to show that values come through
// unchanged.
TEST_F(AIDataTest, DuplicateCopiesAWholeChainInOrder)
{
    auto* first = new BuildListInfo;
    first->templateName = "A";
    first->numRebuilds = 0xFFFFFFFFu;
    auto* second = new BuildListInfo;
    second->templateName = "B";
    second->angle = 1.5f;
    first->appendToList(second);
    BuildListInfo* copy = first->duplicate();
    ASSERT_NE(copy->getNext(), nullptr);
    EXPECT_NE(copy->getNext(), second);
    // Compared as plain values, since the link to the next entry is bound to differ between
    // original and copy.
    EXPECT_EQ(static_cast<const BuildListValues&>(*copy), static_cast<const BuildListValues&>(*first));
    EXPECT_EQ(static_cast<const BuildListValues&>(*copy->getNext()), static_cast<const BuildListValues&>(*second));
    EXPECT_EQ(copy->getNext()->getNext(), nullptr);
    delete copy;
    // Only the head is named, because second became part of this chain through appendToList.
    delete first;
}

// An override works on a copy placed on top of the base block, and reset() takes all copies off
// again. The override text touches each kind of data: a scalar, a side field, a skill set, a new
// side and a build list.
TEST_F(AIDataTest, ResetAfterOneOrTwoOverridesRestoresTheBaseBlockExactly)
{
    ASSERT_EQ(loadDefinitions(TwoSidesText + std::string("AIData\n  SideInfo Alpha\n    SkillSet1\n"
                                                         "      Science = SCIENCE_3\n    End\n  End\nEnd\n")),
              "");
    const DataPicture base = pictureOf(data());
    const std::string mapOverride = "AIData\n"
                                    "  Wealthy = 99\n"
                                    "  SideInfo Alpha\n    ResourceGatherersHard = 9\n    SkillSet1\n    End\n  End\n"
                                    "  SideInfo Gamma\n  End\n"
                                    "  SkirmishBuildList Alpha\n    Structure Tower\n    End\n  End\n"
                                    "End\n";
    // The second round starts from the block the first one restored, so something left behind by
    // one reset would also show up there.
    for (int overrides : {1, 2}) {
        for (int i = 0; i < overrides; ++i)
            ASSERT_EQ(loadDefinitions(mapOverride, INI_LOAD_OVERRIDE), "");
        EXPECT_EQ(data().wealthy, 99);
        EXPECT_EQ(templatesOf(*data().findBuildList("Alpha")), std::vector<std::string>{"Tower"});
        int blocks = 1;
        // Walks down the previous links to the base block and counts on the way: one override
        // gives 2 blocks, two give 3.
        const TAiData* bottom = &data();
        for (; bottom->previous != nullptr; bottom = bottom->previous)
            ++blocks;
        EXPECT_EQ(blocks, overrides + 1);
        // The base still holds 5 while the override says 9, so the side records were copied and
        // not shared between the blocks.
        EXPECT_EQ(bottom->findSideInfo("Alpha")->resourceGatherersHard, 5);
        m_ai.reset();
        EXPECT_EQ(data().previous, nullptr);
        EXPECT_TRUE(pictureOf(data()) == base) << overrides << " override(s)";
    }
}

// Without an AI the reader has to get past the whole block, nested parts included, and store
// nothing. The pointer is cleared for the load only.
TEST_F(AIDataTest, BlockIsSkippedWhileTheAIDoesNotExist)
{
    TheAI = nullptr; // the reader is still installed
    EXPECT_EQ(loadDefinitions(TwoSidesText), "");
    TheAI = &m_ai;
    EXPECT_EQ(data().sideInfos, nullptr);
    EXPECT_FALSE(data().enableRepulsors);
}

// The counters survive a save; an older save holds nothing more; a saved group cannot be taken in
// while groups do not exist.
TEST_F(AIDataTest, SaveKeepsTheCountersAndRefusesAGroupCountBeyondAnySave)
{
    // Needed for the expected bytes: an AI that was never reset has 0 as its next formation id, as
    // the untouched one below shows.
    m_ai.reset(); // formation ids start at 1
    Tests::RecordingXfer save;
    m_ai.xfer(save);
    // The pathfinder's part is recorded on its own, so the expected bytes follow its format
    // instead of repeating it here.
    Tests::RecordingXfer pathfinder;
    m_ai.gridPathfinder().xferPathfinder(pathfinder);
    // The save starts with its version, 2, followed by the pathfinder's bytes and the counters.
    std::vector<uint8_t> expected{2};
    expected.insert(expected.end(), pathfinder.bytes().begin(), pathfinder.bytes().end());
    const std::size_t counters = expected.size();
    // Three 32-bit numbers, lowest byte first: next group id 0, next formation id 1 and group
    // count 0.
    expected.insert(expected.end(), {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(save.bytes(), expected);

    AI loaded;
    Tests::ReplayXfer load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getNextFormationId(), 1u);
    EXPECT_EQ(loaded.getNextGroupId(), 0u);

    // A version 1 save is this single byte. Reading on after it would run past the end, so the
    // counters must be left alone.
    Tests::ReplayXfer older(std::vector<uint8_t>{1});
    AI untouched;
    untouched.xfer(older);
    EXPECT_EQ(untouched.getNextFormationId(), 0u);

    std::vector<uint8_t> withGroup = save.bytes();
    // Bytes 8 to 11 after the start of the counters are the third number. All four become 0xFF,
    // which makes the group count 4294967295, and the load has to refuse it.
    for (std::size_t i = 8; i < 12; ++i)
        withGroup[counters + i] = 0xFF; // group count
    Tests::ReplayXfer groups(withGroup);
    EXPECT_EQ(Tests::thrownSaveCode([&] { loaded.xfer(groups); }), SAVE_CODE_INVALID_DATA);
    // Two more AI objects were made in this test, so the global is pointed back at the fixture's
    // own.
    TheAI = &m_ai;
}

// Every block of the override chain enters the checksum behind its marker, with the checksum
// fields only.
TEST_F(AIDataTest, ChecksumCoversEveryBlockOfTheChainWithItsChecksumFields)
{
    // The checksum is taken before reset(), which discards the override. Each call thus starts
    // from the base block alone, and the calls do not affect one another.
    const auto checksumAfter = [this](const char* overrideText) {
        if (overrideText != nullptr) {
            // An ASSERT is not possible here, because it returns without a value and this lambda
            // has to return one.
            EXPECT_EQ(loadDefinitions(overrideText, INI_LOAD_OVERRIDE), "");
        }
        XferCRC crc;
        crc.open("test");
        m_ai.crc(crc);
        m_ai.reset();
        return crc.crcValue();
    };
    const uint32_t base = checksumAfter(nullptr);
    // An override that changes nothing still adds a block to the chain, and this alone alters the
    // checksum. The next three checks are therefore compared with copy and not with base.
    const uint32_t copy = checksumAfter("AIData\nEnd\n");
    EXPECT_NE(copy, base);
    // These two fields are not part of the checksum, so the result equals that of the empty
    // override. Wealthy and EnableRepulsors below are part of it.
    EXPECT_EQ(checksumAfter("AIData\n  WallHeight = 3\n  ForceSkirmishAI = Yes\nEnd\n"), copy);
    EXPECT_NE(checksumAfter("AIData\n  Wealthy = 5\nEnd\n"), copy);
    EXPECT_NE(checksumAfter("AIData\n  EnableRepulsors = Yes\nEnd\n"), copy);
    // Back to the first value, which shows that none of the resets left an override behind.
    EXPECT_EQ(checksumAfter(nullptr), base);
}

} // namespace
