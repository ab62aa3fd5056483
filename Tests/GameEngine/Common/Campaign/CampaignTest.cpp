/*
 * Checks how campaign blocks become Campaign and Mission objects, and how the CampaignManager
 * selects a campaign and moves through its missions. The fixture has already loaded three
 * campaigns when a test starts, and further text can be loaded over them. Rank points, difficulty
 * and the current mission live in the manager, so the long selection test depends on the order of
 * its steps. The last test reads the same state through EngineStartServices.
 */
#include "Tests/GameEngine/Common/Campaign/CampaignTestSupport.h"

#include "Main/EngineStartServices.h"

namespace {

using namespace Tests;

class CampaignTest : public CampaignWorld {};

TEST_F(CampaignTest, BlocksAreReadWithTheirMissions)
{
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(manager.campaigns().size(), 3u);
    const Campaign& usa = *manager.campaigns()[0];
    // A block's own name is stored in lower case, while names that refer to a mission, such as
    // Mission01 and MISSION02, keep the spelling of the text.
    EXPECT_STREQ(usa.m_name.str(), "usa");
    EXPECT_STREQ(usa.m_firstMission.str(), "Mission01");
    EXPECT_STREQ(usa.m_campaignNameLabel.str(), "CAMPAIGN:USA");
    EXPECT_STREQ(usa.m_finalVictoryMovie.str(), "USAEnd");
    EXPECT_STREQ(usa.m_playerFaction.str(), "FactionAmerica");
    EXPECT_FALSE(usa.m_isChallengeCampaign);
    EXPECT_TRUE(manager.campaigns()[1]->m_isChallengeCampaign);
    ASSERT_EQ(usa.missions().size(), 2u);
    const Mission& first = *usa.missions()[0];
    EXPECT_STREQ(first.m_name.str(), "mission01");
    EXPECT_STREQ(first.m_map.str(), "Maps\\USA01\\USA01.map");
    EXPECT_STREQ(first.m_nextMission.str(), "MISSION02");
    EXPECT_STREQ(first.m_objectiveLines[0].str(), "OBJ:First");
    // The digit in the field name is the index: ObjectiveLine4 fills entry 4, UnitNames2 entry 2.
    EXPECT_STREQ(first.m_objectiveLines[4].str(), "OBJ:Last");
    EXPECT_STREQ(first.m_unitNames[2].str(), "UNIT:Tank");
    EXPECT_EQ(first.m_voiceLength, 42);
    EXPECT_STREQ(first.m_generalName.str(), "GEN:Alpha");
    EXPECT_STREQ(first.m_locationNameLabel.str(), "LOC:Base");
    EXPECT_STREQ(first.m_introMovie.str(), "Intro01");
    EXPECT_EQ(TheCampaignManager, &manager);
}

TEST_F(CampaignTest, ASecondCampaignOfTheSameNameReplacesTheFirst)
{
    // Kept for comparing addresses alone; once the second block has loaded, it points to a deleted
    // campaign and must not be read.
    const Campaign* old = manager.campaigns()[0];
    manager.setCampaign("usa");
    ASSERT_EQ(manager.currentCampaign(), old);
    // "usA" folds to "usa" and so hits the existing campaign, just as SOLO hits Solo within the
    // block.
    ASSERT_EQ(
        loadDefinitions("Campaign usA\n  FirstMission = Solo\n  Mission Solo\n  End\n  Mission SOLO\n  End\nEnd\n"),
        "");
    // The old entry is removed and the new one appended, so the count stays 3 and the challenge
    // campaign moves up to index 0. Indexes into the list do not survive a reload.
    ASSERT_EQ(manager.campaigns().size(), 3u);
    const Campaign* replaced = manager.campaigns().back();
    EXPECT_STREQ(replaced->m_name.str(), "usa");
    EXPECT_STREQ(replaced->m_firstMission.str(), "Solo");
    EXPECT_EQ(replaced->missions().size(), 1u); // the second mission of that name replaced the first
    EXPECT_STREQ(manager.campaigns()[0]->m_name.str(), "challenge");
    EXPECT_EQ(manager.currentCampaign(), nullptr); // the deleted one is no longer current
}

TEST_F(CampaignTest, SelectingAndAdvancing)
{
    manager.setRankPoints(9);
    manager.setDifficulty(2);
    manager.setCampaign("USA");
    EXPECT_STREQ(manager.currentCampaign()->m_name.str(), "usa");
    // FirstMission says Mission01 and the mission is stored as mission01, so this link is followed
    // ignoring case; so is NextMission below.
    EXPECT_STREQ(manager.currentMissionMap().str(), "Maps\\USA01\\USA01.map");
    EXPECT_EQ(manager.currentMissionIndex(), 0);
    EXPECT_EQ(manager.rankPoints(), 9); // a known campaign keeps both
    EXPECT_EQ(manager.difficulty(), 2);

    ASSERT_NE(manager.gotoNextMission(), nullptr);
    EXPECT_STREQ(manager.currentMission()->m_name.str(), "mission02");
    EXPECT_EQ(manager.currentMissionIndex(), 1);
    // The last mission: the campaign stays, without a mission.
    EXPECT_EQ(manager.gotoNextMission(), nullptr);
    EXPECT_NE(manager.currentCampaign(), nullptr);
    EXPECT_EQ(manager.currentMission(), nullptr);
    // Without a mission the index stays on the last one, here 1 of 0 and 1.
    EXPECT_EQ(manager.currentMissionIndex(), 1);
    EXPECT_EQ(manager.gotoNextMission(), nullptr);

    // A misspelt first mission: no mission, an empty map, the last position.
    manager.setCampaign("broken");
    EXPECT_EQ(manager.currentMission(), nullptr);
    EXPECT_STREQ(manager.currentMissionMap().str(), "");
    EXPECT_EQ(manager.currentMissionIndex(), 1);

    // An unknown name (the empty one too) leaves the campaign and resets points and difficulty.
    manager.setCampaign("Nowhere");
    EXPECT_EQ(manager.currentCampaign(), nullptr);
    EXPECT_EQ(manager.rankPoints(), 0);
    EXPECT_EQ(manager.difficulty(), 1);
    // -1 tells "no campaign" apart from "campaign without a mission", which gives the last index.
    EXPECT_EQ(manager.currentMissionIndex(), -1);

    // With a mission name the mission is taken as named; an unknown campaign changes nothing.
    manager.setCampaignAndMission("usa", "mission02");
    EXPECT_STREQ(manager.currentMission()->m_name.str(), "mission02");
    // Here the mission name must match the stored lower-case name exactly, unlike the names inside
    // the definitions.
    manager.setCampaignAndMission("usa", "MISSION02");
    EXPECT_EQ(manager.currentMission(), nullptr);
    // An empty mission name falls back to the campaign's first mission.
    manager.setCampaignAndMission("challenge", "");
    EXPECT_STREQ(manager.currentMission()->m_name.str(), "fight");
    manager.setCampaignAndMission("gone", "fight");
    EXPECT_STREQ(manager.currentCampaign()->m_name.str(), "challenge");
}

TEST_F(CampaignTest, TheStartServicesAnswerFromTheManager)
{
    // Made before a campaign is chosen, so the later answers show that it asks the manager anew
    // instead of keeping a copy.
    EngineStartServices services;
    EXPECT_FALSE(services.hasCurrentCampaign());
    EXPECT_FALSE(services.isChallengeCampaign());
    manager.setCampaign("usa");
    EXPECT_TRUE(services.hasCurrentCampaign());
    EXPECT_FALSE(services.isChallengeCampaign());
    manager.setCampaign("challenge");
    EXPECT_TRUE(services.isChallengeCampaign());
    // Selecting a challenge does not create its setup record.
    EXPECT_EQ(services.challengeGameInfo(), nullptr);
    manager.setCampaignPending(true);
    services.clearCampaignPending();
    EXPECT_FALSE(manager.isCampaignPending());
}

} // namespace
