/*
 * Saves a CampaignManager to bytes, loads them back and checks what survives, with damaged, old
 * and hand-written saves among them. The helpers run the manager's own save and load, while
 * SaveMemoryXfer writes layouts that the current manager would not produce itself. Between a save
 * and its load the tests often select another campaign, so that the values checked must come from
 * the bytes. Saving is not free of effects: for a challenge campaign it creates the setup record.
 */
#include "Tests/GameEngine/Common/Campaign/CampaignTestSupport.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/SnapshotFile.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace Tests;

class CampaignSaveTest : public CampaignWorld {
protected:
    static std::vector<uint8_t> save(CampaignManager& from) { return savedBytes(from); }
    static void load(CampaignManager& into, const std::vector<uint8_t>& bytes) { loadBytes(into, bytes); }
};

TEST_F(CampaignSaveTest, SaveLoadSaveGivesEqualBytes)
{
    // Both kinds of campaign are covered because a challenge save carries a setup record as well.
    for (const char* campaign : {"usa", "challenge"}) {
        SCOPED_TRACE(campaign);
        manager.setCampaign(campaign);
        manager.setRankPoints(17);
        manager.setDifficulty(2);
        // A fresh challenge record's open slots get their names when first loaded; from then on
        // the bytes stay.
        load(manager, save(manager));
        const std::vector<uint8_t> first = save(manager);
        manager.setCampaign("broken");
        load(manager, first);
        const std::vector<uint8_t> second = save(manager);
        EXPECT_EQ(second, first);
        EXPECT_EQ(manager.rankPoints(), 17);
        EXPECT_EQ(manager.difficulty(), 2);
    }
    manager.setCampaign("usa");
    // Moves off the first mission, so a load that merely selected the campaign would give
    // mission01 and fail.
    manager.gotoNextMission();
    const std::vector<uint8_t> second = save(manager);
    manager.setCampaign("challenge");
    load(manager, second);
    EXPECT_STREQ(manager.currentMission()->m_name.str(), "mission02");
}

TEST_F(CampaignSaveTest, ADifficultyAboveTwoStopsTheLoad)
{
    manager.setCampaign("usa");
    std::vector<uint8_t> bytes = save(manager);
    // The version byte, two strings (a length byte, then the text) and the rank points come before
    // the difficulty.
    const std::size_t at = 1 + 1 + 3 + 1 + 9 + 4;
    // The offset comes to 19: 1 for the version, 1 + 3 for "usa", 1 + 9 for "mission01" and 4 for
    // the rank points. A change to the save layout or to these names moves it. The two values lie
    // just outside the accepted range 0 to 2.
    for (const int32_t difficulty : {3, -1}) {
        // Copied as bytes because offset 19 is not aligned for an int32_t.
        std::memcpy(bytes.data() + at, &difficulty, 4);
        try {
            load(manager, bytes);
            ADD_FAILURE() << "loaded difficulty " << difficulty;
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_NO_SNAPSHOT);
            EXPECT_EQ(static_cast<int>(status), 14);
        }
    }
}

TEST_F(CampaignSaveTest, VersionOneLoadsWithoutRankPointsAndDifficulty)
{
    SaveMemoryXfer old;
    // Version one ends after the two names, so the bytes are written by hand; the campaign name in
    // capitals must still be found.
    XferVersion version = 1;
    old.xferVersion(version, 1);
    AsciiString campaign("USA");
    AsciiString mission("mission02");
    old.xferAsciiString(campaign);
    old.xferAsciiString(mission);
    // These must outlive the load, since the old save has nothing to replace them with.
    manager.setRankPoints(5);
    manager.setDifficulty(0);
    load(manager, old.bytes());
    EXPECT_STREQ(manager.currentMission()->m_name.str(), "mission02");
    EXPECT_EQ(manager.rankPoints(), 5);
    EXPECT_EQ(manager.difficulty(), 0);
}

TEST_F(CampaignSaveTest, AChallengeCampaignCarriesItsSetupRecord)
{
    manager.setCampaign("challenge");
    // A manager without a campaign gives the size of a save that carries no setup record.
    const std::vector<uint8_t> plainBefore = [&] {
        CampaignManager other;
        return save(other);
    }();
    EXPECT_EQ(manager.challengeGameInfo(), nullptr);
    std::vector<uint8_t> challenge = save(manager); // makes the record
    ASSERT_NE(manager.challengeGameInfo(), nullptr);
    manager.challengeGameInfo()->setMap(AsciiString("Maps\\Fight\\Fight.map"));
    // Loading its own save first settles the slot names and the map's lower-case form; without
    // this step the bytes kept next would differ from the save compared at the end.
    load(manager, save(manager));
    challenge = save(manager);
    EXPECT_GT(challenge.size(), plainBefore.size());

    // A plain campaign drops the record, a challenge save brings it back with its values.
    manager.setCampaign("usa");
    save(manager);
    EXPECT_EQ(manager.challengeGameInfo(), nullptr);
    load(manager, challenge);
    ASSERT_NE(manager.challengeGameInfo(), nullptr);
    EXPECT_STREQ(manager.challengeGameInfo()->getMap().str(), "maps\\fight\\fight.map"); // the saves' map form
    EXPECT_TRUE(manager.isChallengeCampaign());
    EXPECT_EQ(save(manager), challenge);
}

TEST_F(CampaignSaveTest, AnUnknownCampaignSetsNoCampaignAndIsLogged)
{
    // A save may name a mission or leave it empty, and the unknown campaign must be handled alike
    // in both cases.
    for (const char* mission : {"fight", ""}) {
        SCOPED_TRACE(mission);
        SaveMemoryXfer bytes;
        XferVersion version = CampaignManager::CURRENT_VERSION;
        // The fields follow in the order of the current version; the template number is written
        // even though this is no challenge.
        bytes.xferVersion(version, version);
        AsciiString campaign("Gone");
        AsciiString missionName(mission);
        int32_t rankPoints = 3;
        int32_t difficulty = 2;
        bool isChallenge = false;
        int32_t challengeTemplate = 0;
        bytes.xferAsciiString(campaign);
        bytes.xferAsciiString(missionName);
        bytes.xferInt(rankPoints);
        bytes.xferUser(&difficulty, 4);
        bytes.xferBool(isChallenge);
        bytes.xferInt(challengeTemplate);

        // Gives the load something to clear: a load that just ignored the unknown name would leave
        // this campaign current.
        manager.setCampaign("challenge");
        // The log outlives a single pass, so the second pass already finds the first one's line;
        // the difference of the two counts isolates the new one.
        const auto before = theEngineLog().recentLines();
        load(manager, bytes.bytes());
        EXPECT_EQ(manager.currentCampaign(), nullptr);
        EXPECT_EQ(manager.currentMission(), nullptr);
        const auto after = theEngineLog().recentLines();
        const auto named = std::count_if(after.begin(), after.end(),
                                         [](const std::string& line) {
                                             return line.find("saved campaign 'Gone'") != std::string::npos;
                                         }) -
                           std::count_if(before.begin(), before.end(), [](const std::string& line) {
                               return line.find("saved campaign 'Gone'") != std::string::npos;
                           });
        EXPECT_EQ(named, 1);
    }
}

} // namespace
