// The skirmish screen on the engine started without a window: the screen pushed on the engine's
// shell over a copy of the sample data, the sides chosen in its combo boxes, Start pressed; the
// match then runs to logic frame 10 with the screen's slots.
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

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
    setPreferredMap(true, AsciiString("Maps\\RidgeLake\\RidgeLake.map"));
    setUserName(true, UnicodeString(u"Ann"));
    TheShell->pushScreen(AsciiString(SkirmishGameOptionsLayoutFile));
    GameWindow* parent = skirmishWindow("SkirmishGameOptionsMenuParent");
    ASSERT_NE(parent, nullptr);

    const int32_t blue = ThePlayerTemplateStore->indexOfName(AsciiString("SampleBlue"));
    const int32_t red = ThePlayerTemplateStore->indexOfName(AsciiString("SampleRed"));
    ASSERT_TRUE(choose("ComboBoxPlayerTemplate0", blue));
    ASSERT_TRUE(choose("ComboBoxPlayerTemplate1", red));
    GameWindow* start = skirmishWindow("ButtonStart");
    ASSERT_NE(start, nullptr);
    TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(start),
                                        static_cast<WindowMsgData>(start->getId()));

    for (int i = 0; i < 200 && TheGameLogic->getFrame() < 10 && match.fatal().empty(); ++i)
        match.run(1);
    ASSERT_EQ(match.fatal(), "");
    EXPECT_EQ(TheGameLogic->getGameMode(), GAME_SKIRMISH);
    ASSERT_GE(TheGameLogic->getFrame(), 10u);
    std::cout << "frame " << TheGameLogic->getFrame() << " of the started match\n";

    const GamePlayer* human = playerNamed(UnicodeString(u"Ann"));
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->getPlayerTemplate(), nullptr);
    EXPECT_EQ(human->getPlayerTemplate()->getName(), "SampleBlue");
    bool redComputer = false;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (const auto* player = dynamic_cast<const GamePlayer*>(ThePlayerList->getNthPlayer(i));
            player != nullptr && player != human && player->getPlayerTemplate() != nullptr &&
            player->getPlayerTemplate()->getName() == "SampleRed" && player->isPlayableSide())
            redComputer = true;
    EXPECT_TRUE(redComputer);
    match.finish();
}
