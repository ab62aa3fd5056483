// The disconnect screen over a recording network, and the diplomacy window over the players of a
// match made from a sides list.

#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/Diplomacy.h"
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"
#include "Tests/GameEngine/GameClient/Menus/ScoreScreenFixture.h"
#include "Tests/Support/LogicFrameFakes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

using Tests::narrowText;

// What the screen asks of the network; the local player sits in slot 1.
class DisconnectNetwork final : public Tests::FakeNetwork {
public:
    // Each request is written down as one line, so a test can compare what was asked, how often
    // and in which order.
    void quitGame() override { calls.push_back("quit"); }
    void voteForPlayerDisconnect(int32_t slot) override { calls.push_back("vote " + std::to_string(slot)); }
    void sendDisconnectChat(const UnicodeString& text) override { calls.push_back("chat " + narrowText(text)); }
    int32_t getLocalPlayerSlot() const override { return 1; }
    Lines calls;
};

// A network game's recorder: multiplayer.
class LanRecorder final : public RecorderClass {
public:
    int32_t getMode() const override { return RECORDING; }
    // This answer makes the diplomacy window show its in-game part; with the fixture's usual
    // recorder the solo part is shown.
    bool isMultiplayer() const override { return true; }
    int32_t getReplayCRCInterval() const override { return 100; }
    int32_t getPlaybackGameMode() const override { return GAME_REPLAY; }
    void update() override {}
    AsciiString getCurrentReplayFilename() const override { return AsciiString(); }
    void stopRecording() override {}
    bool playbackFile(const AsciiString&) override { return false; }
};

// Joins the recording network to the score screen fixture and drives both windows by the names in
// their layouts. The disconnect screen is made only when a test first asks for it.
class DisconnectDiplomacyTest : public Tests::ScoreScreenFixture {
protected:
    DisconnectDiplomacyTest() : m_savedNetwork(TheNetwork)
    {
        TheNetwork = &network;
        // Every slot starts connected, so a test makes a player disappear by clearing a single
        // flag.
        for (bool& slot : network.connected)
            slot = true;
    }
    ~DisconnectDiplomacyTest() override
    {
        // The menu goes first, while TheNetwork still points at this fixture's network and the
        // base fixture's windows exist.
        menu.reset();
        TheNetwork = m_savedNetwork;
    }
    DisconnectMenu& screen()
    {
        // Later calls return the same menu, so names, votes and disabled buttons carry over
        // between the steps of a test.
        if (menu == nullptr)
            menu = std::make_unique<DisconnectMenu>();
        return *menu;
    }
    GameWindow* disconnect(const std::string& part) { return find(("DisconnectScreen.wnd:" + part).c_str()); }
    GameWindow* diplomacyWindow(const std::string& part) { return find(("Diplomacy.wnd:" + part).c_str()); }
    // A window that does not exist counts as not shown. An EXPECT_FALSE on it therefore passes for
    // a wrong name too, so check names with care.
    bool shownWindow(GameWindow* window) { return window != nullptr && !window->isHidden(); }
    // Sends the parent the message a pressed button would send, without any mouse input, so
    // neither the button's place nor its enabled state matters. A failed ASSERT here leaves only
    // this function, not the test that called it.
    void press(GameWindow* parent, GameWindow* button)
    {
        ASSERT_NE(button, nullptr);
        TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    void pressDisconnect(const std::string& part) { press(disconnect("DisconnectScreenParent"), disconnect(part)); }
    // Reads the first column of the text list from top to bottom, so back() is the newest line.
    Lines log()
    {
        Lines lines;
        GameWindow* list = disconnect("ListboxTextDisplay");
        for (int row = 0; row < listBoxEntryCount(list); ++row)
            lines.push_back(narrowText(listBoxTextAt(list, row, 0)));
        return lines;
    }
    std::string rowText(const std::string& window) { return narrowText(staticTextContents(diplomacyWindow(window))); }
    // A match of four sides: the local human in slot 0, a human in 1, a computer in 2, an observer
    // human in 3.
    void makeMatch()
    {
        // A side without a name comes before the four players. After it, side "player0" goes with
        // slot 0, "player1" with slot 1 and so on, so the slots below must be filled in the same
        // order.
        addSide("", "", false);
        addSide("player0", "FactionAmerica", true, "", "", true);
        addSide("player1", "FactionChina", true);
        addSide("player2", "FactionZUV", false);
        addSide("player3", "FactionObserver", true);
        makePlayers();
        gameInfo.occupy(0, 0);
        gameInfo.occupy(1, 1);
        gameInfo.slots[2].setState(SLOT_MED_AI);
        gameInfo.occupy(3, -1);
        logic.prepareNewGame(GAME_LAN, 1, 0);
    }

    DisconnectNetwork network;
    std::unique_ptr<DisconnectMenu> menu;

private:
    NetworkInterface* m_savedNetwork;
};

TEST_F(DisconnectDiplomacyTest, VotesNeedThreePlayersAndEveryButtonWorksOnce)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Only two players, so a vote could not be settled and the kick buttons must be off.
    gameInfo.occupy(0, 0);
    gameInfo.occupy(1, 1);
    screen().showScreen();
    EXPECT_TRUE(screen().isScreenVisible());
    EXPECT_TRUE(isDisconnectScreenShown());
    screen().setPlayerName(0, UnicodeString(u"Ann"));
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(disconnect("ButtonKickPlayer" + std::to_string(n))->isEnabledBit()) << n;
    // A computer counts as the third player. The buttons change only when the screen is shown
    // again, hence the second showScreen.
    gameInfo.slots[2].setState(SLOT_EASY_AI);
    screen().showScreen();
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(disconnect("ButtonKickPlayer" + std::to_string(n))->isEnabledBit()) << n;

    // The calls count rows from 0 and the windows from 1, so row 1 is found in the StaticPlayer2
    // windows.
    screen().setPlayerName(1, UnicodeString(u"Bo"));
    screen().setPlayerTimeout(1, 4200);
    screen().setPlayerVotes(1, 2);
    EXPECT_TRUE(shownWindow(disconnect("StaticPlayer2Name")));
    EXPECT_EQ(narrowText(staticTextContents(disconnect("StaticPlayer2Timeout"))), "4200");
    EXPECT_EQ(narrowText(staticTextContents(disconnect("StaticPlayer2Votes"))), "2");
    // The local player is slot 1: row 0 is slot 0, row 1 is slot 2.
    ASSERT_EQ(click("DisconnectScreen.wnd:ButtonKickPlayer2"), 1);
    // Row 0 lies before the local slot, so its number is also the slot number. Row 1 skips the
    // local slot 1 and votes for slot 2.
    pressDisconnect("ButtonKickPlayer1");
    EXPECT_FALSE(disconnect("ButtonKickPlayer2")->isEnabledBit());
    pressDisconnect("ButtonQuitGame");
    EXPECT_FALSE(disconnect("ButtonQuitGame")->isEnabledBit());
    // Three presses give three requests in the order made, one for each button.
    EXPECT_EQ(network.calls, (Lines{"vote 2", "vote 0", "quit"}));

    // Rows come from the network's player indices: one outside 0..6 changes nothing.
    network.calls.clear();
    // The last row is 6, so 7 is the first index past the end and -1 the one before the start.
    // Both ends are tried because the rows index fixed windows.
    screen().setPlayerName(7, UnicodeString(u"Cy"));
    screen().setPlayerName(-1, UnicodeString(u"Cy"));
    screen().setPlayerVotes(7, 9);
    screen().setPlayerTimeout(-1, 9);
    screen().playerLeft(7, UnicodeString(u"Cy"));
    // A single line, although the screen was shown twice, so the refused playerLeft added nothing.
    EXPECT_EQ(log(), (Lines{"GUI:InternetDisconnectionMenuBody1"}));
    EXPECT_EQ(narrowText(staticTextContents(disconnect("StaticPlayer2Votes"))), "2");

    // A player who left: the row goes, the log names them through the checked format.
    text.texts["Network:PlayerLeftGame"] = "%s left";
    // The name itself contains "%s". It must come out as plain text, "%s Bo left"; if it were read
    // as a format, it would ask for an argument that is not there.
    screen().playerLeft(1, UnicodeString(u"%s Bo"));
    EXPECT_FALSE(shownWindow(disconnect("StaticPlayer2Name")));
    EXPECT_FALSE(shownWindow(disconnect("ButtonKickPlayer2")));
    EXPECT_EQ(log().back(), "%s Bo left");
    screen().hideScreen();
    EXPECT_FALSE(isDisconnectScreenShown());
}

TEST_F(DisconnectDiplomacyTest, ABlankChatLineIsNotSentButTheEntryEmpties)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    screen().showScreen();
    GameWindow* entry = disconnect("TextEntry");
    // The blank text runs first: it must empty the entry without a request. The second loses the
    // spaces at both ends, so only "chat hello" is recorded.
    for (const char16_t* typed : {u"   ", u"  hello  "}) {
        textEntryPut(entry, UnicodeString(typed));
        TheWindowManager->sendSystemMessage(disconnect("DisconnectScreenParent"), WMSG_ENTRY_DONE,
                                            pointerParameter(entry), 0);
        EXPECT_TRUE(textEntryContents(entry).isEmpty());
    }
    EXPECT_EQ(network.calls, (Lines{"chat hello"}));
}

TEST_F(DisconnectDiplomacyTest, TheDiplomacyRowsShowWhoIsGoneAndOnlyOtherConnectedHumansCanBeMuted)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    makeMatch();
    // Slot 3 is cut off before the window opens, so its row is wrong unless the first filling
    // already asks the network.
    network.connected[3] = false;
    LanRecorder lan;
    // TheRecorder now points at an object local to this test, so it is set back to the fixture's
    // recorder at the end.
    TheRecorder = &lan;
    diplomacyHooks().toggle();
    EXPECT_TRUE(shownWindow(diplomacyWindow("InGameParent")));
    EXPECT_FALSE(shownWindow(diplomacyWindow("SoloParent")));
    ASSERT_TRUE(isDiplomacyShown());
    EXPECT_EQ(rowText("StaticTextPlayer0"), narrowText(gameInfo.slots[0].getName()));
    EXPECT_EQ(rowText("StaticTextStatus0"), "GUI:PlayerAlive");
    EXPECT_EQ(rowText("StaticTextTeam1"), "Team:2");
    EXPECT_EQ(rowText("StaticTextTeam2"), "Team:AI") << "a computer without a team";
    // An observer who is gone has a label of its own, different from the one a lost player gets
    // further down.
    EXPECT_EQ(rowText("StaticTextStatus3"), "GUI:PlayerObserverGone");
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonMute0"))) << "the local player";
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonUnMute0")));
    EXPECT_TRUE(shownWindow(diplomacyWindow("ButtonMute1")));
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonMute2"))) << "a computer";
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonMute3"))) << "gone";
    // The match has slots 0 to 3 only, so the fifth row has nobody to show and stays hidden.
    EXPECT_FALSE(shownWindow(diplomacyWindow("StaticTextPlayer4")));

    ASSERT_EQ(click("Diplomacy.wnd:ButtonMute1"), 1);
    EXPECT_TRUE(gameInfo.slots[1].isMuted());
    // The two buttons of a row take turns: muting hides the one and shows the other.
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonMute1")));
    EXPECT_TRUE(shownWindow(diplomacyWindow("ButtonUnMute1")));

    // A human who lost the connection; a network event refills the rows.
    network.connected[1] = false;
    // The flag alone does not change the window; the rows are filled again by this call.
    diplomacyHooks().populate();
    EXPECT_EQ(rowText("StaticTextStatus1"), "GUI:PlayerGone");
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonMute1")));
    // Slot 1 is still muted here, but its player is gone, so the unmute button is hidden as well.
    EXPECT_FALSE(shownWindow(diplomacyWindow("ButtonUnMute1")));

    // Esc hides the window at once.
    EXPECT_EQ(DiplomacyInput(diplomacyWindow("DiplomacyParent"), WMSG_KEY, 1, 2), MSG_HANDLED);
    EXPECT_FALSE(isDiplomacyShown());
    TheRecorder = &recorder;
}

TEST_F(DisconnectDiplomacyTest, TheDisconnectScreenKeepsDiplomacyAway)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    makeMatch();
    // The window has to be open first, or the check that showScreen hides it would prove nothing.
    showDiplomacy(true);
    ASSERT_TRUE(isDiplomacyShown());
    screen().showScreen();
    EXPECT_FALSE(isDiplomacyShown()) << "showing the screen hides the window";
    // Showing the disconnect screen closes the chat as well; the fixture's user interface records
    // that call.
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "closeChat"), ui.calls.end());
    toggleDiplomacy(true);
    EXPECT_FALSE(isDiplomacyShown()) << "refused while the screen is shown";
    screen().hideScreen();
    // The same call that was refused above now works, which shows that the visible disconnect
    // screen was the reason.
    toggleDiplomacy(true);
    EXPECT_TRUE(isDiplomacyShown());
}

TEST_F(DisconnectDiplomacyTest, TheBriefingListKeepsEachLabelOnceAndASaveRebuildsItInOrder)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    makeMatch();
    DiplomacyHooks& hooks = diplomacyHooks();
    // Added before the window exists, so the labels must be kept apart from the list box and put
    // into it when it is shown.
    hooks.addBriefingText(AsciiString("BRIEF:One"), false);
    hooks.addBriefingText(AsciiString("BRIEF:Two"), false);
    // A repeated label is dropped and does not move: One stays ahead of Two.
    hooks.addBriefingText(AsciiString("BRIEF:One"), false);
    showDiplomacy(true);
    GameWindow* solo = diplomacyWindow("ListboxSolo");
    ASSERT_NE(solo, nullptr);
    EXPECT_TRUE(shownWindow(diplomacyWindow("SoloParent"))) << "not a multiplayer game";
    // Reads the list box afresh at each call, so the later checks see every change.
    const auto lines = [&] {
        Lines shown;
        for (int row = 0; row < listBoxEntryCount(solo); ++row)
            shown.push_back(narrowText(listBoxTextAt(solo, row, 0)));
        return shown;
    };
    EXPECT_EQ(lines(), (Lines{"BRIEF:One", "BRIEF:Two"}));
    // The window is already open, so this label has to reach the list box at once, without another
    // showDiplomacy.
    hooks.addBriefingText(AsciiString("BRIEF:Three"), false);
    EXPECT_EQ(lines().size(), 3u) << "a new label while the window exists";

    // What the game client's load does with the saved labels.
    const std::vector<AsciiString> saved = hooks.briefingLabels();
    // Passing true clears both the kept labels and the list box. The labels were copied into a
    // vector before this call, because they would otherwise be lost with it.
    hooks.addBriefingText(AsciiString(), true);
    EXPECT_TRUE(lines().empty());
    for (const AsciiString& label : saved)
        hooks.addBriefingText(label, false);
    // Adding the saved labels one by one restores the first order, and the emptied list takes none
    // of them for a repeat.
    EXPECT_EQ(lines(), (Lines{"BRIEF:One", "BRIEF:Two", "BRIEF:Three"}));
}

} // namespace
