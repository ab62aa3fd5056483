// The skirmish screen on the engine started without a window over a copy of the sample data: the
// main menu's Skirmish button pushes it on the engine's shell, the sides are chosen in its combo
// boxes, the second slot becomes a hard new computer of the defensive personality, Start is
// pressed; the match then runs to logic frame 10 with the screen's slots, that computer plays as
// the commander opponent and takes its first decision step, and quitting shows the score screen.
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

GameWindow* skirmishWindow(const std::string& name)
{
    return findMenuWindow(nullptr, ("SkirmishGameOptionsMenu.wnd:" + name).c_str());
}

// The player picks the entry whose data is `data`.
bool choose(const std::string& name, int32_t data)
{
    GameWindow* box = skirmishWindow(name);
    for (int32_t i = 0; box != nullptr && i < comboBoxEntryCount(box); ++i)
        if (static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(box, i))) == data) {
            comboBoxSelect(box, i, true);
            return true;
        }
    return false;
}

const GamePlayer* playerNamed(const UnicodeString& name)
{
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (const auto* player = dynamic_cast<const GamePlayer*>(ThePlayerList->getNthPlayer(i));
            player != nullptr && player->getPlayerDisplayName() == name)
            return player;
    return nullptr;
}

} // namespace

TEST(SkirmishStartTest, StartedMatchRunsWithTheScreensSlots)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_NE(TheShell, nullptr);
    ASSERT_NE(ThePlayerTemplateStore, nullptr);
    // The duel map has skirmish sides, so its computer slots play.
    setPreferredMap(true, AsciiString("Maps\\Duel\\Duel.map"));
    setUserName(true, UnicodeString(u"Ann"));
    // The engine opened on the main menu: its Skirmish button pushes the screen once the menu's
    // transitions are done (the shell runs the screens' updates every 33 ms of the clock).
    ASSERT_NE(TheShell->top(), nullptr);
    GameWindow* menu = findMenuWindow(nullptr, "MainMenu.wnd:MainMenuParent");
    GameWindow* skirmish = findMenuWindow(nullptr, "MainMenu.wnd:ButtonSkirmish");
    ASSERT_NE(skirmish, nullptr);
    TheWindowManager->sendSystemMessage(menu, WMSG_SELECTED, pointerParameter(skirmish),
                                        static_cast<WindowMsgData>(skirmish->getId()));
    GameWindow* parent = nullptr;
    for (int i = 0; i < 400 && parent == nullptr && match.fatal().empty(); ++i) {
        match.run(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        parent = skirmishWindow("SkirmishGameOptionsMenuParent");
    }
    ASSERT_NE(parent, nullptr);

    const int32_t blue = ThePlayerTemplateStore->indexOfName(AsciiString("SampleBlue"));
    const int32_t red = ThePlayerTemplateStore->indexOfName(AsciiString("SampleRed"));
    ASSERT_TRUE(choose("ComboBoxPlayerTemplate0", blue));
    ASSERT_TRUE(choose("ComboBoxPlayerTemplate1", red));
    ASSERT_TRUE(choose("ComboBoxPlayer1", static_cast<int32_t>(slotComboData(SLOT_BRUTAL_AI, COMPUTER_KIND_NEW, 3))));
    GameWindow* start = skirmishWindow("ButtonStart");
    ASSERT_NE(start, nullptr);
    TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(start),
                                        static_cast<WindowMsgData>(start->getId()));

    // The logic takes the new-game message on the next update; the frames count from the start.
    const auto started = [] {
        return TheGameLogic->getGameMode() == GAME_SKIRMISH && !TheGameLogic->isNewGamePending() &&
               !TheGameLogic->isLoadingGame() && TheGameLogic->getFrame() >= 10;
    };
    for (int i = 0; i < 400 && !started() && match.fatal().empty(); ++i)
        match.run(1);
    ASSERT_EQ(match.fatal(), "");
    ASSERT_EQ(TheGameLogic->lastStartFailure(), "");
    EXPECT_EQ(TheGameLogic->getGameMode(), GAME_SKIRMISH);
    ASSERT_EQ(TheGameLogic->getFrame(), 10u);
    std::cout << "frame " << TheGameLogic->getFrame() << " of the started match\n";

    const GamePlayer* human = playerNamed(UnicodeString(u"Ann"));
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->getPlayerTemplate(), nullptr);
    EXPECT_EQ(human->getPlayerTemplate()->getName(), "SampleBlue");
    const GamePlayer* redPlayer = nullptr;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (const auto* player = dynamic_cast<const GamePlayer*>(ThePlayerList->getNthPlayer(i));
            player != nullptr && player != human && player->getPlayerTemplate() != nullptr &&
            player->getPlayerTemplate()->getName() == "SampleRed" && player->isPlayableSide())
            redPlayer = player;
    ASSERT_NE(redPlayer, nullptr);
    const auto* commander = dynamic_cast<const AICommanderPlayer*>(redPlayer->getComputerOpponent());
    ASSERT_NE(commander, nullptr) << "the red computer plays as the commander";
    EXPECT_EQ(commander->getCommanderPersonality(), 3);
    EXPECT_EQ(commander->getDifficulty(), 2);
    // Its first decision step comes 60 frames and its player index after its creation at the start.
    EXPECT_FALSE(commander->isOpeningDone());
    const uint32_t firstStep = commander->getNextStepFrame();
    EXPECT_EQ(firstStep, static_cast<uint32_t>(redPlayer->getPlayerIndex()) + 60u);
    match.run(firstStep + 1 - TheGameLogic->getFrame());
    ASSERT_EQ(match.fatal(), "");
    EXPECT_TRUE(commander->isOpeningDone());
    EXPECT_EQ(commander->getNextStepFrame(), firstStep + 60) << "hard: every 60 frames";

    // The skirmish screen stays on the shell below the game: a focus change, whose first value is
    // a flag and no window, is no notice of its controls.
    EXPECT_EQ(SkirmishGameOptionsMenuSystem(parent, WMSG_FOCUS_CHANGED, 1, static_cast<WindowMsgData>(start->getId())),
              MSG_IGNORED);
    // Quitting (the quit menu's Exit clears the game data) ends the match on the score screen,
    // which the engine's reset after it leaves on the shell.
    TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
    for (int i = 0; i < 20 && TheGameLogic->getGameMode() != GAME_NONE && match.fatal().empty(); ++i)
        match.run(1);
    ASSERT_EQ(match.fatal(), "");
    EXPECT_EQ(TheGameLogic->getGameMode(), GAME_NONE);
    EXPECT_NE(findMenuWindow(nullptr, "ScoreScreen.wnd:ParentScoreScreen"), nullptr) << "no score screen";
    EXPECT_TRUE(TheShell->isShellActive());
    match.finish();
}
