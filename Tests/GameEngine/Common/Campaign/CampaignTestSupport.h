/*
 * Supplies the campaign tests with three loaded campaigns: a plain one with two linked missions, a
 * challenge, and one whose first mission does not exist. Tests rely on this order and on the exact
 * names, so a change to the text reaches all of them.
 */
#pragma once
// The campaign tests' manager, read from a small "Campaign.ini" text through the definition block
// table.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace Tests {

// Inline because several test sources include this header.
inline const char* testCampaigns()
{
    return "Campaign USA\n"
           "  FirstMission = Mission01\n"
           "  CampaignNameLabel = CAMPAIGN:USA\n"
           "  FinalVictoryMovie = USAEnd\n"
           "  PlayerFaction = FactionAmerica\n"
           "  Mission Mission01\n"
           "    Map = Maps\\USA01\\USA01.map\n"
           "    NextMission = MISSION02\n"
           "    ObjectiveLine0 = OBJ:First\n"
           "    ObjectiveLine4 = OBJ:Last\n"
           "    UnitNames2 = UNIT:Tank\n"
           "    VoiceLength = 42\n"
           "    GeneralName = GEN:Alpha\n"
           "    LocationNameLabel = LOC:Base\n"
           "    IntroMovie = Intro01\n"
           "  End\n"
           "  Mission Mission02\n"
           "    Map = Maps\\USA02\\USA02.map\n"
           "  End\n"
           "End\n"
           "Campaign Challenge\n"
           "  FirstMission = Fight\n"
           "  IsChallengeCampaign = Yes\n"
           "  Mission Fight\n"
           "    Map = Maps\\Fight\\Fight.map\n"
           "  End\n"
           "End\n"
           "Campaign Broken\n"
           "  FirstMission = Misspelt\n"
           "  Mission One\n  End\n"
           "  Mission Two\n  End\n"
           "End\n";
}

class CampaignWorld : public ::testing::Test {
protected:
    // The manager member is already constructed when this body loads the text. EXPECT is used
    // since ASSERT returns from the function, which a constructor does not allow; a failed load is
    // therefore reported but the test still runs.
    CampaignWorld() { EXPECT_EQ(loadDefinitions(testCampaigns(), INI_LOAD_NORMAL, "Data\\INI\\Campaign.ini"), ""); }

    CampaignManager manager;
};

} // namespace Tests
