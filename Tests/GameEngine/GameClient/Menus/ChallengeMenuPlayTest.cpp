/*
 * Follows the challenge menu from a selected persona to the new game that Play starts. Definitions
 * fill the stores and the difficulty is set before open(); then a persona and Play are pressed,
 * and the results are read from the appended messages, the pending map and the campaign manager.
 * The first test uses short inline definitions with exact expected values, while the second reads
 * the sample data and compares with what was loaded.
 */
#include "Tests/GameEngine/GameClient/Menus/ChallengeMenuFixture.h"

#include "GameEngine/Common/System/Version.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class ChallengeMenuPlayTest : public Tests::ChallengeMenuFixture {
protected:
    // The sample personas, their factions and the sample campaigns, with the sample layout.
    void readSampleData()
    {
        ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
        readSampleFile("Data/INI/Default/PlayerTemplate.ini");
        readSampleFile("Data/INI/PlayerTemplate.ini");
        readSampleFile("Data/INI/Campaign.ini");
        readSampleFile("Data/INI/ChallengeMode.ini");
    }
    // The first persona the sample menu shows.
    int firstShownGeneral()
    {
        // Buttons the layout lacks and hidden ones are passed over; -1 means that none of the
        // twelve is shown.
        for (int i = 0; i < 12; ++i)
            if (general(i) != nullptr && !general(i)->isHidden())
                return i;
        return -1;
    }
    std::string map() const { return globals.pendingMapName.str(); }
};

TEST_F(ChallengeMenuPlayTest, PlayStartsTheSelectedPersonasCampaignAtTheStoresDifficulty)
{
    // FactionRed comes first so that FactionBlue has index 1, which a default of 0 could not pass
    // for. The persona writes its campaign and faction in lower case to show that the names are
    // matched without regard to case.
    EXPECT_EQ(Tests::loadDefinitions(
                  "PlayerTemplate FactionRed\nEnd\nPlayerTemplate FactionBlue\n  DisplayName = FACTION:Blue\nEnd\n"
                  "Campaign ChallengeOne\n  FirstMission = Fight\n  IsChallengeCampaign = Yes\n"
                  "  Mission Fight\n    Map = Maps\\Fight\\Fight.map\n  End\nEnd\n"
                  "ChallengeValdors\n  GeneralPersona4\n    StartsEnabled = Yes\n"
                  "    Campaign = challengeone\n    PlayerTemplate = factionblue\n  End\nEnd\n"),
              "");
    // The script engine's difficulty starts at 0 and the persona store's at 2, so the 2 expected
    // below shows that the store's value was carried over.
    personas.setDifficulty(2);
    campaigns.setRankPoints(55);
    scripts.difficulty = 0;
    open();
    // Play without a selection does nothing.
    press("ChallengeMenu.wnd:ButtonPlay");
    EXPECT_TRUE(appended().empty());
    EXPECT_TRUE(globals.pendingMapName.isEmpty());

    press(general(4));
    press("ChallengeMenu.wnd:ButtonPlay");
    // The third number of the message is the rank: "MSG_NEW_GAME 0 2 55 30" normally, with 0 in
    // place of 55 in an expansion build.
    const int32_t rank = isExpansionBuild() ? 0 : 55;
    EXPECT_EQ(appended(), (Lines{"MSG_NEW_GAME 0 2 " + std::to_string(rank) + " 30"}));
    EXPECT_EQ(map(), "Maps\\Fight\\Fight.map");
    ASSERT_NE(campaigns.currentCampaign(), nullptr);
    EXPECT_STREQ(campaigns.currentCampaign()->m_name.str(), "challengeone");
    EXPECT_EQ(campaigns.difficulty(), 2);
    EXPECT_EQ(scripts.difficulty, 2);
    EXPECT_EQ(personas.playerTemplateIndex(), 1);
    // The record's first slot becomes the human player, named by the faction's display text and
    // not by its template name.
    const SkirmishGameInfo* setup = campaigns.challengeGameInfo();
    ASSERT_NE(setup, nullptr);
    const GameSlot& slot = *setup->slotAt(0);
    EXPECT_TRUE(slot.isHumanPlayer());
    EXPECT_EQ(std::u16string(slot.getName().str()), u"Blue Army");
    EXPECT_EQ(slot.getPlayerTemplate(), 1);
    EXPECT_STRCASEEQ(setup->getMap().str(), "Maps\\Fight\\Fight.map");
    // Starting the game also clears the selection and unchecks the button.
    EXPECT_EQ(challengeMenuSelection(), -1);
    EXPECT_FALSE(checked(4));
}

TEST_F(ChallengeMenuPlayTest, ASampleDataPersonaPlaysItsChallengeCampaign)
{
    readSampleData();
    personas.setDifficulty(2);
    open();
    const int shown = firstShownGeneral();
    ASSERT_GE(shown, 0) << "the sample layout shows an enabled persona";
    const GeneralPersona& chosen = *personas.personaAt(shown);
    ASSERT_TRUE(chosen.m_startsEnabled);
    int enabled = 0;
    for (int i = 0; i < 12; ++i)
        enabled += personas.personaAt(i)->m_startsEnabled ? 1 : 0;
    EXPECT_EQ(enabled, 2);

    ASSERT_GT(click(("ChallengeMenu.wnd:GeneralPosition" + std::to_string(shown)).c_str()), 0);
    ASSERT_GT(click("ChallengeMenu.wnd:ButtonPlay"), 0);
    const Lines messages = appended();
    // Checked fatally, because the next line indexes the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], isExpansionBuild() ? "MSG_NEW_GAME 0 2 0 30"
                                              : "MSG_NEW_GAME 0 2 " + std::to_string(campaigns.rankPoints()) + " 30");
    ASSERT_TRUE(campaigns.isChallengeCampaign());
    // The pending map must be that of the campaign's first listed mission.
    EXPECT_EQ(map(), campaigns.currentCampaign()->missions().front()->m_map.str());
    std::printf("persona %d (%s, campaign %s): %s on %s\n", shown, chosen.m_bioNameString.str(),
                chosen.m_campaign.str(), messages[0].c_str(), map().c_str());
}

} // namespace
