// The sample training campaign played headless through its flow: mission 1 started as the difficulty
// screen starts it, its objective met by the player's ordered units, the script victory ending the
// game on the score screen, which moves the campaign on; its Continue button starts mission 2, whose
// objective met in turn ends the campaign on the score screen.
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs single frames until `done` holds, at most `limit` of them; the frames it took, or `limit`.
template <typename Condition>
uint32_t runUntil(Tests::HeadlessMatch& match, uint32_t limit, Condition done)
{
    for (uint32_t i = 0; i < limit; ++i) {
        if (done())
            return i;
        if (!match.fatal().empty())
            return limit;
        match.run(1);
    }
    return limit;
}

bool playingMap(const char* map)
{
    return TheGameLogic->isInGame() && TheGameLogic->getGameMode() == GAME_SINGLE_PLAYER &&
           !TheGameLogic->isNewGamePending() && TheGameLogic->getFrame() > 0 &&
           TheWritableGlobalData->mapName.compareNoCase(map) == 0;
}

// The local player's rovers and troopers are selected and sent to (x, y).
void sendUnitsTo(float x, float y)
{
    const int32_t player = ThePlayerList->getLocalPlayer()->getPlayerIndex();
    auto* select = new GameMessage(MSG_CREATE_SELECTED_GROUP, player);
    select->pushBoolean(true);
    int32_t units = 0;
    for (const char* type : {"SampleRover", "SampleTrooper"})
        for (Object* unit : Tests::localObjectsOfType(type)) {
            select->pushObjectId(unit->getID());
            ++units;
        }
    TheMessageStream->pushBack(select);
    auto* move = new GameMessage(MSG_DO_MOVETO, player);
    move->pushLocation({x, y, 0.0f});
    TheMessageStream->pushBack(move);
    EXPECT_EQ(units, 4) << "the mission gives the player two rovers and two troopers";
}

// The mission opponent: the map's computer side.
void expectMissionOpponent()
{
    const Player* opponent = nullptr;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (const Player* player = ThePlayerList->getNthPlayer(i);
            player != nullptr && player->getPlayerName() == "PlyrLowland")
            opponent = player;
    ASSERT_NE(opponent, nullptr);
    EXPECT_TRUE(opponent->isComputerPlayer());
    EXPECT_NE(opponent, ThePlayerList->getLocalPlayer());
}

TEST(CampaignHeadless, TheTrainingCampaignRunsBothMissionsToItsEnd)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_NE(TheCampaignManager, nullptr);
    TheCampaignManager->setCampaign(AsciiString("TRAINING"));
    ASSERT_STREQ(TheCampaignManager->currentMissionMap().str(), "Maps\\Training01\\Training01.map");
    TheCampaignManager->setDifficulty(0);
    startShellGame(TheCampaignManager->currentMissionMap(), true, {GAME_SINGLE_PLAYER, 0, 0});

    struct Mission {
        const char* map;
        const char* name;
        float x, y; // the middle of its objective area
    };
    const Mission missions[] = {{"Maps\\Training01\\Training01.map", "training01", 210.0f, 70.0f},
                                {"Maps\\Training02\\Training02.map", "training02", 90.0f, 330.0f}};
    for (const Mission& mission : missions) {
        SCOPED_TRACE(mission.map);
        // The mission's load screen comes first; the map is loaded on a later frame.
        ASSERT_LT(runUntil(match, 600, [] { return TheGameLogic->isNewGamePending(); }), 600u) << match.fatal();
        EXPECT_NE(dynamic_cast<SinglePlayerLoadScreen*>(TheGameLogic->loadScreen()), nullptr)
            << "the mission's load screen";
        ASSERT_LT(runUntil(match, 600, [&] { return playingMap(mission.map); }), 600u) << match.fatal();
        ASSERT_NE(TheCampaignManager->currentMission(), nullptr);
        EXPECT_STREQ(TheCampaignManager->currentMission()->m_name.str(), mission.name);
        EXPECT_FALSE(TheCampaignManager->isVictorious());
        expectMissionOpponent();
        EXPECT_EQ(ThePlayerList->getLocalPlayer()->getPlayerName(), "PlyrHighland");

        // Standing still wins nothing; the units sent to the objective win the mission.
        match.run(60);
        EXPECT_TRUE(TheGameLogic->isInGame());
        EXPECT_FALSE(TheCampaignManager->isVictorious());
        sendUnitsTo(mission.x, mission.y);
        const uint32_t frames = runUntil(match, 3000, [] { return TheCampaignManager->isVictorious(); });
        ASSERT_LT(frames, 3000u) << "the objective was met";
        std::printf("campaign: %s won %u frames after the order\n", mission.name, frames);
        ASSERT_LT(runUntil(match, 900, [] { return isScoreScreenUp(); }), 900u)
            << "the victory ends on the score screen";
        // The screen's first update (the shell runs its screens' updates on its own clock) works out
        // the campaign's result.
        ASSERT_TRUE(isScoreScreenUp());
        TheShell->top()->runUpdate(nullptr);
        const GameWindow* next = findMenuWindow(nullptr, "ScoreScreen.wnd:ButtonContinue");
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isHidden());
        EXPECT_STREQ(TheCampaignManager->currentCampaign()->m_name.str(), "training");
        if (&mission == &missions[0]) {
            ASSERT_NE(TheCampaignManager->currentMission(), nullptr) << "the win moved the campaign on";
            EXPECT_STREQ(TheCampaignManager->currentMission()->m_name.str(), "training02");
        } else {
            EXPECT_EQ(TheCampaignManager->currentMission(), nullptr) << "the last mission won ends the campaign";
        }
        ASSERT_TRUE(TheWindowManager->sendGadgetSelected(AsciiString("ScoreScreen.wnd:ParentScoreScreen"),
                                                         AsciiString("ScoreScreen.wnd:ButtonContinue")));
    }
    match.run(2);
    EXPECT_FALSE(TheGameLogic->isInGame()) << "no third mission";
}

} // namespace
