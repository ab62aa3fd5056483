// The LAN game options screen and the LAN map selection over the shell harness: a recording lobby
// holds the game (a LANGameInfo with its own local slot and host flag) and lists what the screen
// asks of it; the sample-style maps "Duel" (two players) and "Quad" (four) are in the map cache.

#include "Tests/GameEngine/GameClient/Menus/SkirmishOptionsFixture.h"

#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"
#include "GameEngine/GameClient/Menus/MapList.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "Tests/Support/FakeGameLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Tests {
namespace {

// Drives the LAN game options screen and its map selection by window messages and checks what they
// do to the game's slots and what they ask of the lobby. The bench stores preferences, builds a
// game as host or member, hands it to the recording lobby and only then pushes the screen, whose
// Init reads all of these. Tests change seats directly to play the part of other players, clear
// the log, press a control and compare the log, the slots and the window contents. Screens have to
// be closed before the game they show is replaced or freed.
constexpr uint32_t HostId = 0x0A000001u;
constexpr uint32_t MemberId = 0x0A000002u;

// The lobby as the screen sees it: calls are listed as lines ("setup" for the host's setup text,
// "request Color=3" for a member's request, "system <text>" for a SYSTEM chat line).
class RecordingLanLobby final : public FakeGameLobby {
public:
    std::vector<std::string> log;

    void sendSetupChange(const AsciiString& text, bool, uint32_t) override
    {
        // The host's text is left out of the log, so tests can ask whether a setup went out
        // without depending on its whole content. A member's request is logged word for word.
        log.push_back(hosting ? std::string("setup") : std::string("request ") + text.str());
    }
    void acceptSetup() override { log.push_back("ready"); }
    void countdownTick(int32_t seconds) override { log.push_back("countdown " + std::to_string(seconds)); }
    void startGameNow() override { log.push_back("start now"); }
    void cancelCountdown() override
    {
        // The base version runs here as well, while the other overrides just record the call.
        FakeGameLobby::cancelCountdown();
        log.push_back("cancel countdown");
    }
    void removePlayer(const UnicodeString& name) override { log.push_back("remove " + narrowText(name)); }
    void leaveGame() override { log.push_back("leave"); }
    void announceGameNow() override { log.push_back("announce"); }
    void reportMapStatus() override { log.push_back("map status"); }
    void sendChat(const UnicodeString& text, int kind) override
    {
        log.push_back("chat " + narrowText(text) + " " + std::to_string(kind));
    }
    void showChatLine(const UnicodeString& name, uint32_t, const UnicodeString& text, int kind) override
    {
        // Both the name and the kind must match for a "system" line. Anything else is logged as
        // "line", without its sender.
        log.push_back(narrowText(name) == "SYSTEM" && kind == 2 ? "system " + narrowText(text)
                                                                : "line " + narrowText(text));
    }
    // Tells whether the exact line was logged at all, not how many times.
    bool count(const std::string& line) const { return std::count(log.begin(), log.end(), line) != 0; }
    std::vector<std::string> starting(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        std::copy_if(log.begin(), log.end(), std::back_inserter(lines),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return lines;
    }
};

// Holds the lobby, the game and the helpers shared by the tests below. Its members are public
// because the arranging functions of the start cases work on it from outside the class.
class LanSetupBench : public SkirmishOptionsFixture {
public:
    LanSetupBench()
    {
        storeQuad();
        // Host Init takes its map from this preference, so it is stored before a test opens the
        // screen. A test may store another one over it.
        store("Lan.Map", DuelMap);
        lobby = std::make_unique<RecordingLanLobby>();
    }
    ~LanSetupBench() override
    {
        // The order matters: the map selection and the screens go first, and update() finishes
        // their removal while the game and lobby still exist. The leaving flag lives outside the
        // fixture, so it is cleared for the next test.
        closeLanMapSelection();
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        game.reset();
        lobby.reset();
        setLobbyScreenLeaving(false);
    }

    // A game in setup hosted by "Host" in slot 0; as a member the local player is "Guest" in slot 1.
    void makeGame(bool host)
    {
        lobby->hosting = host;
        lobby->localPeerId = host ? HostId : MemberId;
        // Replaces and frees the previous game, so a test that opens the screen twice must pop the
        // first screen and call update() before this.
        game = std::make_unique<LANGameInfo>();
        game->enterSetup();
        game->getLANSlot(0)->setState(SLOT_PLAYER, u"Host", HostId);
        if (!host)
            game->getLANSlot(1)->setState(SLOT_PLAYER, u"Guest", MemberId);
        game->setMap(AsciiString(DuelMap));
        game->setMapChecksum(4235418698u);
        game->setMapFileSize(48766);
        // The lobby gets a plain pointer and the bench stays the owner.
        lobby->current = game.get();
    }
    void openScreen(bool host)
    {
        // The game comes first because pushing the screen runs its Init, which reads the lobby's
        // current game.
        makeGame(host);
        shell.pushScreen(AsciiString(LanGameOptionsLayoutFile));
        ASSERT_NE(lanParent(), nullptr);
    }
    GameWindow* lanParent() { return find("LanGameOptionsMenu.wnd:LanGameOptionsMenuParent"); }
    GameWindow* lan(const std::string& name) { return find(("LanGameOptionsMenu.wnd:" + name).c_str()); }
    // Goes straight to the parent's system callback with the button and its id, so no mouse
    // position is involved.
    void pressLan(const std::string& name, uint32_t message = WMSG_SELECTED)
    {
        GameWindow* button = lan(name);
        ASSERT_NE(button, nullptr) << name;
        TheWindowManager->sendSystemMessage(lanParent(), message, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    // Chooses by the value attached to an entry and not by its row, so -2 picks the observer
    // wherever it stands in the list.
    void chooseLan(const std::string& name, int32_t data) { chooseEntry(lan(name), name, data); }
    std::vector<std::string> chatRows()
    {
        std::vector<std::string> rows;
        GameWindow* chat = lan("ListboxChatWindowLanGame");
        // A missing list gives no rows instead of a failure.
        for (int32_t row = 0; chat != nullptr && row < listBoxEntryCount(chat); ++row)
            rows.push_back(narrow(listBoxTextAt(chat, row, 0)));
        return rows;
    }
    // The reference points into the current game and ends with it, so it must not be kept across
    // another openScreen().
    LANGameSlot& seat(int i) { return *game->getLANSlot(i); }

    std::unique_ptr<RecordingLanLobby> lobby;
    std::unique_ptr<LANGameInfo> game;
};

// ---- Start

class LanHostStartTest : public LanSetupBench {};

// One row of the start table. The rows are filled by position, so the order of these fields must
// match the table.
struct StartCase {
    const char* name;
    // With 0 the game starts at once instead of counting down.
    int32_t countdownSeconds;
    // Run on the open screen before Start (the player's choices and what the members did).
    std::function<void(LanSetupBench&)> arrange;
    std::vector<std::string> lobbyCalls; // the calls after Start, in order ("setup" lines left out)
    std::vector<std::string> chatRows;
};

TEST_F(LanHostStartTest, EachStartCheckSaysWhyOrStarts)
{
    // These two need placeholders to show the inserted values, as in "room for 2". Labels without
    // a text here come back as the label itself, which is why the table expects names such as
    // "GUI:SandboxMode".
    text.texts["LAN:TooManyPlayers"] = "room for %d";
    text.texts["GUI:PlayerNoMap"] = "%s lacks %s";
    // Puts computers into slots 1 to count, slot 0 being the host. The count is captured by value
    // because the returned function outlives this call.
    const auto computers = [](int count) {
        return [count](LanSetupBench& bench) {
            for (int i = 1; i <= count; ++i)
                static_cast<LanSetupBench&>(bench).chooseLan("ComboBoxPlayer" + std::to_string(i), 2);
        };
    };
    // Seats "Guest" beside the host and puts both on one team, where -1 means no team and 0 is the
    // first team. The host's own accept is left alone.
    const auto member = [](bool accepted, bool hasMap, int32_t team) {
        return [=](LanSetupBench& bench) {
            auto& self = bench;
            self.seat(1).setState(SLOT_PLAYER, u"Guest", MemberId);
            self.seat(1).setHasMap(hasMap);
            self.seat(2).setState(SLOT_OPEN); // an open seat the start closes
            self.seat(0).setTeam(team);
            self.seat(1).setTeam(team);
            if (accepted)
                self.seat(1).setAccepted();
        };
    };
    // Two computers and the host make three players for a map of two, so that start is refused.
    // Being on one team is no refusal: the sandbox notice is followed by the usual "ready". The
    // missing map is reported in the chat list and not through the lobby.
    const std::vector<StartCase> cases = {
        {"two computers on a two-player map", 5, computers(2), {"system room for 2"}, {}},
        {"the host observes with only computers",
         5,
         [&](LanSetupBench& bench) {
             computers(1)(bench);
             static_cast<LanSetupBench&>(bench).chooseLan("ComboBoxPlayerTemplate0", -2);
         },
         {"system GUI:NeedHumanPlayers"},
         {}},
        {"a member has not accepted", 5, member(false, true, -1), {"ready"}, {"GUI:NotifiedStartIntent"}},
        {"a member lacks the official map", 5, member(false, false, -1), {}, {"Guest lacks Duel"}},
        {"both accepted, a countdown", 5, member(true, true, -1), {"countdown 5"}, {}},
        {"both accepted, no countdown", 0, member(true, true, -1), {"start now"}, {}},
        {"both on team 1", 5, member(false, true, 0), {"system GUI:SandboxMode", "ready"}, {"GUI:NotifiedStartIntent"}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        multiplayer.startCountdownTimer = c.countdownSeconds;
        openScreen(true);
        c.arrange(*this);
        // Drops what Init and the arranging logged, so that what remains comes from Start.
        lobby->log.clear();
        pressLan("ButtonStart");

        std::vector<std::string> calls;
        std::printf("%s:\n", c.name);
        for (const std::string& line : lobby->log) {
            std::printf("  lobby: %s\n", line.c_str());
            // Setup texts and cancelled countdowns are printed for the reader but not compared.
            if (line != "setup" && line != "cancel countdown")
                calls.push_back(line);
        }
        const std::vector<std::string> rows = chatRows();
        for (const std::string& row : rows)
            std::printf("  chat: %s\n", row.c_str());
        EXPECT_EQ(calls, c.lobbyCalls);
        EXPECT_EQ(rows, c.chatRows);

        // Taken from the expected calls, not from the recorded ones. A new case that starts the
        // game with another countdown, say "countdown 10", has to be added here too.
        const bool started = c.lobbyCalls == std::vector<std::string>{"countdown 5"} ||
                             c.lobbyCalls == std::vector<std::string>{"start now"};
        EXPECT_EQ(lan("ButtonStart")->isEnabledBit(), !started);
        EXPECT_EQ(lan("ButtonSelectMap")->isEnabledBit(), !started);
        if (started) {
            // Slots 0 and 1 hold the two players. Slot 2 was opened by the arrangement, so finding
            // it closed shows that Start did it.
            for (int i = 2; i < MAX_SLOTS; ++i)
                EXPECT_EQ(seat(i).getState(), SLOT_CLOSED) << "slot " << i;
            EXPECT_EQ(comboBoxSelection(lan("ComboBoxPlayer2")), 1) << "the box shows the closed seat";
        }
        // Holds for every case, including those where the start was refused.
        EXPECT_TRUE(seat(0).isAccepted());

        // Finishes this round's screen before the next openScreen() frees the game it was showing.
        closeLanMapSelection();
        shell.popImmediate();
        update();
    }
}

// ---- the slots

class LanGameOptionsTest : public LanSetupBench {};

TEST_F(LanGameOptionsTest, MemberColourAndObserverChoices)
{
    openScreen(false);
    // The member sits in slot 1, so his boxes end in 1. Real values are set here so that the reset
    // by the observer choice can be seen.
    seat(1).setColor(2);
    seat(1).setTeam(1);
    seat(1).setStartPosition(1);
    // The host took colour 4 after the member's list was filled.
    seat(0).setColor(4);
    lobby->log.clear();
    // The list still offers 4, but the choice is checked against the slots as they are now: the
    // member keeps 2 and no request goes out.
    chooseLan("ComboBoxColor1", 4);
    EXPECT_EQ(seat(1).getColor(), 2);
    EXPECT_TRUE(lobby->starting("request Color=").empty());
    chooseLan("ComboBoxColor1", 5);
    EXPECT_EQ(seat(1).getColor(), 5);
    EXPECT_TRUE(lobby->count("request Color=5"));

    lobby->log.clear();
    chooseLan("ComboBoxPlayerTemplate1", -2);
    EXPECT_EQ(seat(1).getPlayerTemplate(), -2);
    EXPECT_EQ(seat(1).getColor(), -1);
    EXPECT_EQ(seat(1).getTeam(), -1);
    EXPECT_EQ(seat(1).getStartPosition(), -1);
    // Colour, team and start position are reset along with the template, yet a single request is
    // sent.
    EXPECT_EQ(lobby->starting("request "), std::vector<std::string>{"request PlayerTemplate=-2"});
}

TEST_F(LanGameOptionsTest, ClosingAHumanSlotRemovesHimAndResetsTheAccepts)
{
    openScreen(true);
    seat(1).setState(SLOT_PLAYER, u"Guest", MemberId);
    seat(2).setState(SLOT_PLAYER, u"Third", MemberId + 1);
    // The seats were changed behind the screen's back, so its boxes are brought up to date before
    // a choice is made in them.
    refreshLanSlots();
    seat(0).setAccepted();
    seat(2).setAccepted();

    chooseLan("ComboBoxColor0", 3);
    EXPECT_EQ(seat(0).getColor(), 3);
    EXPECT_TRUE(seat(2).isAccepted()) << "a colour keeps the accepts";

    lobby->log.clear();
    // The value 1 closes the seat. Unlike the colour above, this clears the accepts of the host
    // and of the third player too.
    chooseLan("ComboBoxPlayer1", 1);
    EXPECT_TRUE(lobby->count("remove Guest"));
    EXPECT_TRUE(lobby->count("setup"));
    EXPECT_EQ(seat(1).getState(), SLOT_CLOSED);
    EXPECT_FALSE(seat(0).isAccepted());
    EXPECT_FALSE(seat(2).isAccepted());
}

TEST_F(LanGameOptionsTest, AStartedGameRemovesTheScreenAndShutdownCancelsTheCountdown)
{
    openScreen(true);
    multiplayer.startCountdownTimer = 5;
    seat(1).setState(SLOT_PLAYER, u"Guest", MemberId);
    seat(1).setAccepted();
    pressLan("ButtonStart");
    ASSERT_TRUE(lobby->count("countdown 5"));
    lobby->log.clear();
    shell.popScreen();
    // The countdown is cancelled as soon as the pop begins, before any tick has run.
    EXPECT_TRUE(lobby->count("cancel countdown"));
    // The screen may need a few ticks to go. The limit of four makes a screen that never leaves
    // fail the check below instead of looping forever.
    for (int i = 0; i < 4 && shell.getScreenCount() > 0; ++i)
        tick();
    EXPECT_EQ(shell.getScreenCount(), 0);

    // Back from the match: the shell runs the screen's Init again, which leaves at once.
    shell.pushScreen(AsciiString(LanGameOptionsLayoutFile));
    ASSERT_EQ(shell.getScreenCount(), 1);
    // Marks the game as started, which the Init run by hand on the next line finds and answers by
    // leaving.
    game->startGame(0);
    shell.getScreenLayout(0)->runInit(nullptr);
    update();
    EXPECT_EQ(shell.getScreenCount(), 0);
}

TEST_F(LanGameOptionsTest, HostInitTakesTheRememberedChoicesAndMemberInitAccepts)
{
    // Preferences have to be stored before the screen opens, since Init reads them once.
    store("Lan.Color", "3");
    store("Lan.PlayerTemplate", "-2"); // the observer is not remembered
    store("Lan.GracePeriod", "90");
    store("Lan.MaxZoom", "110");
    store("Lan.Map", QuadMap);
    openScreen(true);
    EXPECT_EQ(seat(0).getColor(), 3);
    EXPECT_EQ(seat(0).getPlayerTemplate(), -1);
    // The stored 90 comes out as 60, while the zoom of 110 is taken as it is.
    EXPECT_EQ(game->getGracePeriodMinutes(), 60);
    EXPECT_EQ(game->getMaxZoom(), 110);
    // makeGame() had set the checksum of "Duel", so this value shows that Init replaced the map
    // with the remembered "Quad".
    EXPECT_EQ(game->getMapCRC(), 123456789u);
    EXPECT_TRUE(seat(0).hasMap());
    for (int i = 1; i < MAX_SLOTS; ++i)
        EXPECT_EQ(seat(i).getState(), i < 4 ? SLOT_OPEN : SLOT_CLOSED) << "slot " << i;
    EXPECT_TRUE(lobby->count("setup"));
    EXPECT_TRUE(lobby->count("announce"));
    EXPECT_EQ(narrow(textEntryContents(lan("TextEntryMapDisplay"))), "Quad");
    shell.popImmediate();
    update();

    // The same preferences now meet a member, whose Start button accepts and whose host controls
    // are disabled.
    openScreen(false);
    EXPECT_EQ(narrow(lan("ButtonStart")->getText()), "GUI:Accept");
    EXPECT_FALSE(lan("ButtonSelectMap")->isEnabledBit());
    EXPECT_FALSE(lan("ComboBoxStartingCash")->isEnabledBit());
    EXPECT_TRUE(lobby->count("map status"));
    lobby->log.clear();
    pressLan("ButtonStart");
    // The whole log is compared, so accepting must cause this one call and nothing else.
    EXPECT_EQ(lobby->log, std::vector<std::string>{"ready"});
}

TEST_F(LanGameOptionsTest, ChatEmoteAndBack)
{
    openScreen(true);
    textEntryPut(lan("TextEntryChat"), u"  hello  ");
    pressLan("ButtonEmote");
    textEntryPut(lan("TextEntryChat"), u"   ");
    pressLan("ButtonEmote");
    // Two presses give one line: the first text is trimmed to "hello" and the blank one is not
    // sent. The 1 is the kind passed for an emote.
    EXPECT_EQ(lobby->starting("chat"), std::vector<std::string>{"chat hello 1"});
    setLobbyScreenLeaving(true);
    lobby->log.clear();
    pressLan("ButtonBack");
    EXPECT_TRUE(lobby->log.empty()) << "nothing while the lobby leaves";
    setLobbyScreenLeaving(false);
    pressLan("ButtonBack");
    EXPECT_EQ(lobby->log, std::vector<std::string>{"leave"});
}

// ---- the map selection

class LanMapSelectTest : public LanSetupBench {
protected:
    // The map selection is a layout of its own over the options screen. This gives null once it is
    // closed, which the tests use to see that it went.
    GameWindow* overlay(const std::string& name) { return find(("LanMapSelectMenu.wnd:" + name).c_str()); }
    void pressOverlay(const std::string& name)
    {
        GameWindow* button = overlay(name);
        ASSERT_NE(button, nullptr) << name;
        TheWindowManager->sendSystemMessage(overlay("LanMapSelectMenuParent"), WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    // Compares the map's key and not the title shown, and gives -1 when the list or the row is not
    // there.
    int32_t rowOf(const char* key)
    {
        GameWindow* list = overlay("ListboxMap");
        for (int32_t row = 0; list != nullptr && row < listBoxEntryCount(list); ++row)
            if (mapListRowKey(list, row) == AsciiString(key))
                return row;
        return -1;
    }
    void openOverlay()
    {
        // Opened as host, because Select Map is disabled for a member.
        openScreen(true);
        pressLan("ButtonSelectMap");
        ASSERT_NE(overlay("LanMapSelectMenuParent"), nullptr);
    }
};

TEST_F(LanMapSelectTest, OkFitsTheSlotsToTheMapAndSendsTheSetup)
{
    openOverlay();
    EXPECT_TRUE(lan("MapWindow")->isHidden());
    EXPECT_FALSE(lan("ButtonBack")->isEnabledBit());
    // Set after the overlay is open, so the accept, the start position and the host's missing map
    // are all in place when OK has to change them.
    seat(1).setState(SLOT_PLAYER, u"Guest", MemberId);
    seat(1).setAccepted();
    seat(1).setStartPosition(1);
    seat(0).setHasMap(false);
    const int32_t quad = rowOf("maps\\quad\\quad.map");
    ASSERT_GE(quad, 0);
    listBoxSelect(overlay("ListboxMap"), quad);
    lobby->log.clear();
    pressOverlay("ButtonOK");
    update();

    EXPECT_EQ(overlay("LanMapSelectMenuParent"), nullptr);
    EXPECT_FALSE(lan("MapWindow")->isHidden());
    EXPECT_TRUE(lan("ButtonBack")->isEnabledBit());
    EXPECT_EQ(game->getMap(), AsciiString("maps\\quad\\quad.map"));
    EXPECT_EQ(game->getMapCRC(), 123456789u);
    // This size and the checksum above differ from those makeGame() set, so they were taken from
    // the chosen map.
    EXPECT_EQ(game->getMapSize(), 61234u);
    EXPECT_TRUE(seat(0).hasMap());
    EXPECT_FALSE(seat(1).isAccepted());
    EXPECT_EQ(seat(1).getStartPosition(), -1);
    // Host, member and two more seats for a four-player map.
    for (int i = 2; i < MAX_SLOTS; ++i)
        EXPECT_EQ(seat(i).getState(), i < 4 ? SLOT_OPEN : SLOT_CLOSED) << "slot " << i;
    EXPECT_TRUE(lobby->count("setup"));
    EXPECT_EQ(narrow(textEntryContents(lan("TextEntryMapDisplay"))), "Quad");
}

TEST_F(LanMapSelectTest, BackEscAndDoubleClick)
{
    openOverlay();
    seat(1).setState(SLOT_PLAYER, u"Guest", MemberId);
    seat(1).setAccepted();
    lobby->log.clear();
    // Leaves the selection without choosing, so the map and the guest's accept stay and no setup
    // goes out.
    pressOverlay("ButtonBack");
    update();
    EXPECT_EQ(overlay("LanMapSelectMenuParent"), nullptr);
    EXPECT_EQ(game->getMap(), AsciiString(DuelMap));
    EXPECT_TRUE(seat(1).isAccepted()) << "Back chooses nothing";
    EXPECT_FALSE(lobby->count("setup"));

    pressLan("ButtonSelectMap");
    ASSERT_NE(overlay("LanMapSelectMenuParent"), nullptr);
    // The press and the release are both sent, then update() removes the overlay.
    key(KEY_ESC, false);
    key(KEY_ESC, true);
    update();
    EXPECT_EQ(overlay("LanMapSelectMenuParent"), nullptr);

    pressLan("ButtonSelectMap");
    ASSERT_NE(overlay("LanMapSelectMenuParent"), nullptr);
    GameWindow* list = overlay("ListboxMap");
    const int32_t quad = rowOf("maps\\quad\\quad.map");
    ASSERT_GE(quad, 0);
    // The row travels in the message, so a double click chooses the map without a selection or OK
    // before it.
    TheWindowManager->sendSystemMessage(overlay("LanMapSelectMenuParent"), WMSG_LISTBOX_DOUBLE_CLICKED,
                                        pointerParameter(list), static_cast<WindowMsgData>(quad));
    update();
    EXPECT_EQ(overlay("LanMapSelectMenuParent"), nullptr);
    EXPECT_EQ(game->getMap(), AsciiString("maps\\quad\\quad.map"));
}

TEST_F(LanMapSelectTest, TheFolderChoiceIsStored)
{
    // Begins in the official folder, so the "no" read below must come from the radio button. It is
    // stored on the press, without waiting for OK, and the list is filled again from the user's
    // maps.
    store("Lan.UseSystemMapDir", "yes");
    openOverlay();
    pressOverlay("RadioButtonUserMaps");
    EXPECT_EQ(stored("Lan.UseSystemMapDir"), "no");
    EXPECT_EQ(rowOf("maps\\quad\\quad.map"), -1) << "the sample maps are official";
}

} // namespace
} // namespace Tests
