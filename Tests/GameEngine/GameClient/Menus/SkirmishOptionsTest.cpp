// The skirmish game options screen: the setup it fills from the remembered settings and the
// statistics, the edits of its controls, the checks of Start and the start itself, Back and the
// return from a game.
#include "Tests/GameEngine/GameClient/Menus/SkirmishOptionsFixture.h"

#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace Tests {
namespace {

class SkirmishOptionsTest : public SkirmishOptionsFixture {
protected:
    SkirmishOptionsTest() { store("Skirmish.Map", DuelMap); }
};

// The start on the bench; its suite's other case runs on the engine (SkirmishStartMatchTest.cpp),
// so the bench is made inside the case.
class StartBench final : public SkirmishOptionsFixture {
public:
    // googletest's Test class leaves TestBody() pure virtual, so a fixture built by hand must
    // define it. The work is in run(), a member because the bench's helpers are protected.
    void TestBody() override {}
    void run();
};

TEST_F(SkirmishOptionsTest, SecondSlotDifficultyFollowsTheWins)
{
    // Brackets the first step: 5 wins still give an easy computer and 6 a medium one, while 11
    // give a brutal one. Each pass opens the screen anew, and leave() empties the shell for the
    // next.
    for (const auto& [count, state] : {std::pair{11, SLOT_BRUTAL_AI}, {6, SLOT_MED_AI}, {5, SLOT_EASY_AI}}) {
        wins(count);
        store("Skirmish.SlotList", ""); // Back remembered the last visit's slots
        open();
        EXPECT_EQ(slot(1).getState(), state) << count << " wins";
        EXPECT_EQ(slot(0).getState(), SLOT_PLAYER);
        leave();
    }
}

TEST_F(SkirmishOptionsTest, GameSpeedFromTheSettings)
{
    // 100 lies beyond the slider, which ends up at 61. That position shows as "--" and runs the
    // logic at 1000, and Start saves the position 61, not the 100 read.
    store("Skirmish.FPS", "100");
    open();
    EXPECT_EQ(gadgetRecord<SliderData>(window("SliderGameSpeed"))->position, 61);
    EXPECT_EQ(narrow(staticTextContents(window("StaticTextGameSpeed"))), "--");
    press("ButtonStart");
    EXPECT_EQ(appended(), std::vector<std::string>{"MSG_NEW_GAME 2 1 0 1000"});
    EXPECT_EQ(stored("Skirmish.FPS"), "61");

    EXPECT_EQ(skirmishLogicRate(10), 15);
    EXPECT_EQ(skirmishLogicRate(61), 1000);
    EXPECT_EQ(skirmishLogicRate(45), 45);
}

TEST_F(SkirmishOptionsTest, WithoutASliderTheMatchRunsAt15)
{
    open();
    TheWindowManager->winDestroy(window("SliderGameSpeed"));
    update();
    SkirmishGameOptionsMenuInit(shell.top(), nullptr); // the windows resolved again, without the slider
    press("ButtonStart");
    // The last number of the start message is the logic rate. With no slider to read it falls to
    // 15, the value skirmishLogicRate() also gives for 10.
    EXPECT_EQ(appended(), std::vector<std::string>{"MSG_NEW_GAME 2 1 0 15"});
    // The screen writes -1; the key's range (0..1000000) keeps 0, which reads back as the slowest speed.
    EXPECT_EQ(stored("Skirmish.FPS"), "0");
}

TEST_F(SkirmishOptionsTest, SlowSpeedIsRaisedTo15)
{
    store("Skirmish.FPS", "10");
    open();
    EXPECT_EQ(gadgetRecord<SliderData>(window("SliderGameSpeed"))->position, 15);
    EXPECT_EQ(narrow(staticTextContents(window("StaticTextGameSpeed"))), "15");
}

TEST_F(SkirmishOptionsTest, ColourAnotherSlotHoldsIsRefused)
{
    open();
    choose("ComboBoxColor0", 3);
    EXPECT_EQ(slot(0).getColor(), 3);
    // Slot 1 takes colour 5 while slot 0's list still offers it.
    slot(1).setColor(5);
    // Slot 1's colour was set without the screen's knowledge, so the box can still pick 5. The
    // refusal must then do two things: leave slot 0 at 3 and put the box back to 3.
    choose("ComboBoxColor0", 5);
    EXPECT_EQ(slot(0).getColor(), 3) << "colour 5 belongs to slot 1";
    EXPECT_EQ(selectedData("ComboBoxColor0"), 3);
}

TEST_F(SkirmishOptionsTest, ObserverAndPlayerCountAtStart)
{
    // Given a text with %d, so that the box shows the count; a label without a text appears as the
    // label itself in the other cases.
    text.texts["GUI:TooManyPlayers"] = "The map has only %d start positions";
    open();
    choose("ComboBoxColor0", 2);
    choose("ComboBoxTeam0", 1);
    press("ButtonMapStartPosition0");
    ASSERT_EQ(slot(0).getStartPosition(), 0);
    choose("ComboBoxPlayerTemplate0", PLAYERTEMPLATE_OBSERVER);
    EXPECT_EQ(slot(0).getColor(), -1);
    EXPECT_EQ(slot(0).getTeam(), -1);
    EXPECT_EQ(slot(0).getStartPosition(), -1);

    choose("ComboBoxPlayer2", SLOT_EASY_AI);
    ASSERT_TRUE(slot(2).isComputer());
    choose("ComboBoxPlayerTemplate0", -1); // slot 0 plays again: three players on two positions
    press("ButtonStart");
    EXPECT_EQ(boxText(), "The map has only 2 start positions");
    EXPECT_TRUE(appended().empty());
    EXPECT_FALSE(info()->isInProgress());

    choose("ComboBoxPlayerTemplate0", PLAYERTEMPLATE_OBSERVER);
    press("ButtonStart"); // the buttons work again
    EXPECT_EQ(appended(), std::vector<std::string>{"MSG_NEW_GAME 2 1 0 30"});
    EXPECT_TRUE(info()->isInProgress());
}

TEST_F(SkirmishOptionsTest, MissionMapIsPlayedAlone)
{
    store("Skirmish.Map", MissionMap);
    open();
    EXPECT_TRUE(window("ComboBoxPlayer1")->isHidden());
    EXPECT_TRUE(window("ComboBoxColor0")->isHidden());
    // The mission map leaves every slot after the first open, and the start message begins with 0
    // where the duel map gives 2.
    for (int i = 1; i < MAX_SLOTS; ++i)
        EXPECT_EQ(slot(i).getState(), SLOT_OPEN) << i;
    press("ButtonStart");
    EXPECT_EQ(appended(), std::vector<std::string>{"MSG_NEW_GAME 0 1 0 30"});
}

TEST_F(SkirmishOptionsTest, MapMissingFromTheCache)
{
    // With no cache entry the path takes the place of the map's name, the CRC is 0, and Start ends
    // in a message box naming the path, with no message appended.
    store("Skirmish.Map", "Maps\\Gone\\Gone.map");
    open();
    EXPECT_EQ(narrow(textEntryContents(window("TextEntryMapDisplay"))), "Maps\\Gone\\Gone.map");
    EXPECT_EQ(info()->getMapCRC(), 0u);
    press("ButtonStart");
    EXPECT_EQ(boxText(), "GUI:CantFindMap\nMaps\\Gone\\Gone.map");
    EXPECT_TRUE(appended().empty());
}

TEST_F(SkirmishOptionsTest, SelectMapWithoutItsLayoutSaysWhichFileIsMissing)
{
    std::filesystem::remove(folder.path("Window/Menus/SkirmishMapSelectMenu.wnd"));
    open();
    press("ButtonSelectMap");
    EXPECT_EQ(boxText(), "ORV:FileMissing\nWindow/Menus/SkirmishMapSelectMenu.wnd");
    EXPECT_TRUE(appended().empty());
}

TEST_F(SkirmishOptionsTest, StartPositionClicksHandThePositionOn)
{
    open();
    EXPECT_EQ(info()->getMapCRC(), 4235418698u);
    press("ButtonMapStartPosition1");
    EXPECT_EQ(slot(0).getStartPosition(), 1) << "the first slot without a position";
    // Position 1 travels: slot 0 holds it, the second click gives it to slot 1, and the third
    // finds no playing slot after that one and frees it.
    press("ButtonMapStartPosition1");
    EXPECT_EQ(slot(0).getStartPosition(), -1);
    EXPECT_EQ(slot(1).getStartPosition(), 1) << "passed on to the computer";
    press("ButtonMapStartPosition1");
    EXPECT_EQ(slot(1).getStartPosition(), -1) << "no later slot: left empty";
    press("ButtonMapStartPosition0");
    // Slot 0, again the first slot without a position, has just taken 0; one right click takes it
    // away.
    press("ButtonMapStartPosition0", WMSG_SELECTED_RIGHT);
    EXPECT_EQ(slot(0).getStartPosition(), -1);
}

TEST_F(SkirmishOptionsTest, RememberedSlotListIsChecked)
{
    // Slot 2 names a start position the two-player map lacks and a side without a starting building.
    SkirmishGameInfo remembered;
    remembered.setMap(AsciiString(DuelMap));
    remembered.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0);
    remembered.slotAt(1)->setState(SLOT_MED_AI);
    remembered.slotAt(2)->setState(SLOT_BRUTAL_AI);
    // The duel map has the positions 0 and 1, and template 2 is FactionCivilian, so both values
    // fall back to -1. Colour 7 is the last of the eight and stays.
    remembered.slotAt(2)->setStartPosition(5);
    remembered.slotAt(2)->setPlayerTemplate(2);
    remembered.slotAt(2)->setColor(7);
    store("Skirmish.SlotList", formatGameInfoText(&remembered).str());
    open();
    EXPECT_EQ(narrow(slot(0).getName()), "Ann") << "a complete list replaces every slot";
    EXPECT_EQ(slot(1).getState(), SLOT_MED_AI);
    EXPECT_EQ(slot(2).getState(), SLOT_BRUTAL_AI);
    EXPECT_EQ(slot(2).getStartPosition(), -1);
    EXPECT_EQ(slot(2).getPlayerTemplate(), -1);
    EXPECT_EQ(slot(2).getColor(), 7);
}

TEST_F(SkirmishOptionsTest, UnreadableSlotListsChangeNothing)
{
    // No wins make slot 1 easy by default, and slot 0 starts without a colour; a list that took
    // hold even in part could show in either.
    wins(0);
    for (const std::string& list : {std::string(), std::string("US=1;M=07maps/duel;S=X:X:X:X:X:X:X:X:;"),
                                    std::string("US=1;M=07maps/duel;MC=0;MS=0;SD=1;C=100;SR=0;SC=10000;O=N;"
                                                "S=HAnn,0,8088,TT,-1,99,-1,-1,1:X:X:X:X:X:X:X:;")}) {
        store("Skirmish.SlotList", list);
        open();
        EXPECT_EQ(slot(1).getState(), SLOT_EASY_AI) << list;
        EXPECT_EQ(slot(0).getColor(), -1) << list;
        leave();
    }
}

TEST_F(SkirmishOptionsTest, ComingBackFromAGameKeepsTheSetup)
{
    open();
    choose("ComboBoxPlayer1", SLOT_MED_AI);
    press("ButtonStart");
    ASSERT_EQ(appended().size(), 1u);
    // open() has signalled once already; the counts below are to cover the return alone.
    scripts.uiEvents.clear();
    // The game ends: the shell brings the screen back with its Init on the first shell frame.
    logic.setGameMode(GAME_SHELL);
    logic.setFrame(1);
    SkirmishGameOptionsMenuInit(shell.top(), nullptr);
    // `made` still at 1 shows that the second Init took up the held setup rather than having a new
    // one made.
    EXPECT_EQ(services.made, 1);
    EXPECT_EQ(slot(1).getState(), SLOT_MED_AI);
    EXPECT_FALSE(info()->isInProgress());
    EXPECT_EQ(signals("ShellSkirmishOpened"), 0);
    tick();
    EXPECT_EQ(signals("ShellSkirmishEnteredFromGame"), 1);
}

TEST_F(SkirmishOptionsTest, BackSavesTheSettingsAndDeletesTheSetup)
{
    open();
    EXPECT_EQ(signals("ShellSkirmishOpened"), 1);
    choose("ComboBoxColor0", 4);
    choose("ComboBoxStartingCash", 20000);
    choose("ComboBoxGracePeriod", 5);
    textEntryPut(window("TextEntryPlayerName"), UnicodeString(u"Bea"));
    // The field's done notice is sent to the screen by hand before Esc, so that the typed name is
    // in the setup when Back saves it.
    TheWindowManager->sendSystemMessage(parent(), WMSG_ENTRY_DONE, pointerParameter(window("TextEntryPlayerName")), 0);
    key(KEY_ESC, false);
    key(KEY_ESC, true); // Esc is the Back button
    EXPECT_EQ(info(), nullptr);
    EXPECT_EQ(stored("Skirmish.Color"), "4");
    EXPECT_EQ(stored("Skirmish.PlayerTemplate"), "-1");
    EXPECT_EQ(stored("Skirmish.Map"), DuelMap);
    EXPECT_EQ(narrow(getUserName(true)), "Bea");
    EXPECT_EQ(stored("Skirmish.StartingCash"), "20000");
    EXPECT_EQ(stored("Skirmish.SuperweaponRestrict"), "no");
    EXPECT_EQ(stored("Skirmish.GracePeriod"), "5");
    EXPECT_EQ(stored("Skirmish.FPS"), "30");
    EXPECT_NE(stored("Skirmish.SlotList").find("S=HBea,"), std::string::npos) << stored("Skirmish.SlotList");
}

void StartBench::run()
{
    store("Skirmish.Map", DuelMap);
    // 45 lies between the floor of 15 and the top position 61, so it reaches the message and the
    // stored setting unchanged.
    store("Skirmish.FPS", "45");
    open();
    press("ButtonMapStartPosition0");
    press("ButtonStart");
    const std::vector<std::string> messages = appended();
    ASSERT_EQ(messages, std::vector<std::string>{"MSG_NEW_GAME 2 1 0 45"});
    std::cout << "MSG_NEW_GAME(2,1,0,45)\n";
    EXPECT_EQ(data.pendingMapName, DuelMap);
    EXPECT_TRUE(info()->isInProgress());
    for (const char* key :
         {"Skirmish.Color", "Skirmish.PlayerTemplate", "Skirmish.Map", "Skirmish.UserName", "Skirmish.StartingCash",
          "Skirmish.SuperweaponRestrict", "Skirmish.GracePeriod", "Skirmish.SlotList", "Skirmish.FPS"}) {
        EXPECT_NE(stored(key), "<none>") << key;
        std::cout << key << " = " << stored(key) << "\n";
    }
    EXPECT_EQ(stored("Skirmish.FPS"), "45");
}

} // namespace
} // namespace Tests

TEST(SkirmishStartTest, StartOnTheSampleMap)
{
    // Built as a plain local, the bench gets its constructor and destructor but no SetUp() or
    // TearDown() call, so what run() needs has to be set up in constructors. Its destructor puts
    // the global pointers back when the case ends.
    Tests::StartBench bench;
    bench.run();
}
