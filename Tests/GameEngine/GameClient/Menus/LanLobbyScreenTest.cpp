// The LAN lobby screen over the shell harness with a recording lobby object installed before the
// screen's first Init (the screen keeps a lobby that exists), and the shell's lobby screens.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/LanLobbyMenu.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/NetworkDirectConnect.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyPlayer.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/HostInfo.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the screen asks of the lobby, as lines; games, names and the open result are the test's.
class RecordingLobby final : public GameLobbyInterface {
public:
    // Construction alone installs the object as TheGameLobby, so a test needs no further step
    // before the screen is pushed. The log is held by reference and has to outlive the lobby,
    // because the destructor still writes to it.
    explicit RecordingLobby(std::vector<std::string>& log) : m_log(log) { TheGameLobby = this; }
    ~RecordingLobby() override
    {
        // The global is cleared only while it still points here, so deleting this lobby after
        // another has been installed leaves the new one in place.
        if (TheGameLobby == this)
            TheGameLobby = nullptr;
        m_log.push_back("deleted");
    }

    // Borrowed pointers: the test owns the games. A game's position here is the number that
    // joinListedGame logs and the row that gameAt answers for.
    std::vector<LANGameInfo*> games;
    // Returned by setBindAddress. Set it to false before the screen opens, because Init is where
    // the address gets bound.
    bool openSucceeds = true;
    // The last name the screen handed over through setPlayerName. It is kept apart from ownName,
    // so playerName() does not change when the screen sets a name.
    UnicodeString name;
    // The one player findPlayer can return, and only for a peer id equal to its address; null
    // means nobody is known.
    LobbyPlayer* player = nullptr;
    UnicodeString ownName = UnicodeString(u"hostbox"); // the lobby's name, empty before one was set

    void init() override { m_log.push_back("init"); }
    void reset() override { m_log.push_back("reset"); }
    void update() override { m_log.push_back("update"); }
    void setActive(bool) override {}
    void serviceInGame() override {}
    void queryGames() override { m_log.push_back("query"); }
    // Logs the game's index rather than its pointer, so the second entry reads "join 1". A game
    // that is not in the list logs nothing.
    void joinListedGame(LANGameInfo* game) override
    {
        for (std::size_t i = 0; i < games.size(); ++i)
            if (games[i] == game)
                m_log.push_back("join " + std::to_string(i));
    }
    void joinByPeerId(uint32_t) override {}
    void leaveGame() override {}
    void acceptSetup() override {}
    void reportMapStatus() override {}
    void sendChat(const UnicodeString& text, int kind) override
    {
        m_log.push_back("chat " + Tests::narrowText(text) + " " + std::to_string(kind));
    }
    void startGameNow() override {}
    void countdownTick(int32_t) override {}
    void sendSetupChange(const AsciiString&, bool, uint32_t) override {}
    // The quotes make an empty name visible in the log, as "host ''".
    void createGame(const UnicodeString& displayName, bool) override
    {
        m_log.push_back("host '" + Tests::narrowText(displayName) + "'");
    }
    void announceGameNow() override {}
    void setPlayerName(const UnicodeString& playerName) override
    {
        name = playerName;
        m_log.push_back("name '" + Tests::narrowText(playerName) + "'");
    }
    void leaveLobby() override { m_log.push_back("leave lobby"); }
    void cancelCountdown() override {}
    void onGameListChanged(LANGameInfo*) override {}
    void onPlayerListChanged(LobbyPlayer*) override {}
    void onJoinResult(int32_t, LANGameInfo*) override {}
    void onPlayerSeated(int, const UnicodeString&) override {}
    void onHostLeft() override {}
    void onPlayerLeft(const UnicodeString&) override {}
    void onAcceptReceived(uint32_t, bool) override {}
    void onMapStatus(uint32_t, bool) override {}
    void showChatLine(const UnicodeString&, uint32_t, const UnicodeString&, int) override {}
    void startGame() override {}
    void onCountdown(int32_t) override {}
    void onSetupChange(uint32_t, int, const AsciiString&) override {}
    void onCreateResult(int32_t) override {}
    void onPlayerRenamed(uint32_t, const UnicodeString&) override {}
    LANGameInfo* findGameByName(const UnicodeString&) override { return nullptr; }
    // An index outside the list, -1 included, gives null, which is how a test plays a selected row
    // that has no game behind it.
    LANGameInfo* gameAt(int index) override
    {
        return index >= 0 && index < static_cast<int>(games.size()) ? games[static_cast<std::size_t>(index)] : nullptr;
    }
    void setBindAddressText(const AsciiString&) override {}
    bool setBindAddress(uint32_t address) override
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%08X", address);
        m_log.push_back(std::string("open ") + text);
        return openSucceeds;
    }
    bool isHost() const override { return false; }
    UnicodeString playerName() const override { return ownName; }
    LANGameInfo* currentGame() override { return nullptr; }
    void periodicRefresh() override {}
    void reservedHook() override {}
    LobbyPlayer* findPlayer(uint32_t peerId) override
    {
        return player != nullptr && player->address == peerId ? player : nullptr;
    }
    uint32_t localId() const override { return 0; }
    void removePlayer(const UnicodeString&) override {}
    void setListPublicly(bool) override {}
    bool isListedPublicly() const override { return false; }

private:
    std::vector<std::string>& m_log;
};

class LanLobbyScreenTest : public Tests::ShellHarness {
protected:
    // A plain new, because the global acts as the owner: the screens may delete this lobby, and
    // the destructor below deletes whatever the global holds by then.
    LanLobbyScreenTest() { lobby = new RecordingLobby(log); }
    ~LanLobbyScreenTest() override
    {
        // Screens go first, then one update, and only then the lobby, so whatever a screen does
        // with the lobby while closing happens before it is deleted.
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        // Deletes through the global and not through the member, which may be stale by now. The
        // global can hold the recording lobby, one the screen made, or null after Back, and
        // deleting null does nothing.
        delete TheGameLobby;
        TheGameLobby = nullptr;
        // The leaving flag lives outside the fixture. Left set, it would stop the lobby's updates
        // in the next test.
        setLobbyScreenLeaving(false);
    }

    // Settings and instance number are written before the push because Init reads them. The log is
    // cleared at the end, so a test sees only what happens after opening; one that wants the
    // opening calls has to push the screen itself. The assertion ends this helper only, not the
    // calling test.
    void open(const char* storedName, int localInstance = 0)
    {
        SettingsStore::instance().setValue("Lan.UserName", storedName);
        globals.localNetworkTestCount = localInstance;
        shell.pushScreen(AsciiString("Menus/LanLobbyMenu.wnd"));
        ASSERT_NE(find("LanLobbyMenu.wnd:LanLobbyMenuParent"), nullptr);
        log.clear();
    }
    GameWindow* lan(const char* name) { return find((std::string("LanLobbyMenu.wnd:") + name).c_str()); }
    // Plays a gadget's notification: the message goes to the screen's parent window with the
    // control as first datum. What data2 means depends on the message, such as the row for a list
    // box or the control's id for a button.
    void send(uint32_t message, const char* name, WindowMsgData data2 = 0)
    {
        GameWindow* control = lan(name);
        ASSERT_NE(control, nullptr) << name;
        TheWindowManager->sendSystemMessage(lan("LanLobbyMenuParent"), message, pointerParameter(control), data2);
    }
    // The control is looked up and dereferenced before send() can check it, so the name must exist
    // in the layout.
    void press(const char* name) { send(WMSG_SELECTED, name, static_cast<WindowMsgData>(lan(name)->getId())); }
    // The change message is sent by hand after the text is put, so that the screen's name rule
    // runs on the new text.
    void typeName(const char16_t* text)
    {
        textEntryPut(lan("TextEntryPlayerName"), UnicodeString(text));
        send(WMSG_ENTRY_CHANGED, "TextEntryPlayerName");
    }
    std::string nameEntry() { return Tests::narrowText(textEntryContents(lan("TextEntryPlayerName"))); }
    std::vector<std::string> chatRows()
    {
        std::vector<std::string> rows;
        GameWindow* chat = lan("ListboxChatWindowLanLobby");
        for (int32_t row = 0; row < listBoxEntryCount(chat); ++row)
            rows.push_back(Tests::narrowText(listBoxTextAt(chat, row, 0)));
        return rows;
    }
    // Runs one frame by hand: the window animation, then the update of each screen on the stack,
    // covered ones included, then the harness's own update. Walking from the highest index down
    // keeps the lower indexes valid if the last screen goes away during its own update.
    void tickScreens()
    {
        shell.getAnimateWindowManager()->update();
        for (int i = shell.getScreenCount() - 1; i >= 0; --i)
            shell.getScreenLayout(i)->runUpdate(nullptr);
        update();
    }

    Tests::SettingsFixture settings;
    // Being a member, it is destroyed after the fixture's destructor body has run, so the lobby
    // deleted there can still write its "deleted" line.
    std::vector<std::string> log;
    // Not an owner. Once a screen or a test has deleted the lobby this pointer is stale, and
    // TheGameLobby must be used instead.
    RecordingLobby* lobby = nullptr;
};

TEST_F(LanLobbyScreenTest, StoredNamesAreCutToTwelveAndTheTestInstanceNumberFits)
{
    ASSERT_TRUE(sourcesFound);
    open("Fifteen_Letters");
    EXPECT_EQ(nameEntry(), "Fifteen_Lett");
    EXPECT_EQ(Tests::narrowText(lobby->name), "Fifteen_Lett");
    // The screen is popped so that the second push runs Init again, this time with the new name
    // and instance number.
    shell.popImmediate();
    update();
    SettingsStore::instance().setValue("Lan.UserName", "TwelveLetter");
    globals.localNetworkTestCount = 3;
    log.clear();
    shell.pushScreen(AsciiString("Menus/LanLobbyMenu.wnd"));
    // The name already has twelve characters, so the instance number takes the place of the last
    // one instead of making a thirteenth: "TwelveLetter" with 3 becomes "TwelveLette3".
    EXPECT_EQ(nameEntry(), "TwelveLette3");
    // The lobby that exists is kept and reset, then opened on the test instance's loopback address.
    const std::vector<std::string> opening = {"reset", "init", "open 7F000003", "name 'TwelveLette3'", "query"};
    EXPECT_EQ(log, opening);
}

TEST_F(LanLobbyScreenTest, WithoutAStoredNameTheLobbysNameThenTheHostNameIsUsed)
{
    ASSERT_TRUE(sourcesFound);
    // Two spaces count as no stored name, so the lobby's own name is the next choice.
    open("  ");
    EXPECT_EQ(nameEntry(), "hostbox");
    shell.popImmediate();
    update();
    // With the lobby's name empty as well, only the machine's host name is left. The recording
    // lobby survives the pop, so the member may still be used here.
    lobby->ownName = UnicodeString();
    open("");
    // The host name is subject to the same limit of twelve. A shorter one passes through substr
    // whole.
    const std::string host = Os::hostName().substr(0, 12);
    ASSERT_FALSE(host.empty()) << "this machine reports no host name";
    EXPECT_EQ(nameEntry(), host);
}

TEST_F(LanLobbyScreenTest, TypedNamesFollowTheNameRule)
{
    ASSERT_TRUE(sourcesFound);
    open("Stored");
    struct Case {
        const char16_t* typed;
        const char* lobbyName;
        const char* entry;
    };
    // In these cases the text from the semicolon on is dropped, while a comma or colon in front of
    // it stays: "Ann,:;" keeps "Ann,:" but "Ann;:," keeps just "Ann". Leading spaces go, and the
    // thirteenth character is cut.
    const Case cases[] = {
        {u"Ann;", "Ann", "Ann"},
        {u"Ann,;", "Ann,", "Ann,"},
        {u"Ann,:;", "Ann,:", "Ann,:"},
        {u"Ann;:,", "Ann", "Ann"},
        {u"   Bob", "Bob", "Bob"},
        {u"   ", "Stored", ""},
        {u"ThirteenChars", "ThirteenChar", "ThirteenChar"},
    };
    // All cases run on one open screen in this order. The blank entry comes after "Bob", so
    // getting "Stored" shows that an empty name falls back to the stored one and not to the last
    // one typed.
    for (const Case& c : cases) {
        typeName(c.typed);
        EXPECT_EQ(Tests::narrowText(lobby->name), c.lobbyName) << Tests::narrowText(UnicodeString(c.typed));
        EXPECT_EQ(nameEntry(), c.entry) << Tests::narrowText(UnicodeString(c.typed));
    }
    // Clearing acts like typing blanks: the entry is empty and the lobby returns from
    // "ThirteenChar" to the stored name.
    press("ButtonClear");
    EXPECT_EQ(Tests::narrowText(lobby->name), "Stored");
    EXPECT_EQ(nameEntry(), "");
}

TEST_F(LanLobbyScreenTest, JoinChatAndHostReachTheLobby)
{
    ASSERT_TRUE(sourcesFound);
    LANGameInfo first;
    LANGameInfo second;
    lobby->games = {&first, &second};
    open("Ann");
    // Nothing is selected yet, so the complaint appears as a chat line. It reads as its key
    // because the harness has no text for it.
    press("ButtonJoin");
    EXPECT_EQ(chatRows(), std::vector<std::string>{"LAN:ErrorNoGameSelected"});
    EXPECT_TRUE(log.empty()) << "no join without a selection";

    send(WMSG_LISTBOX_DOUBLE_CLICKED, "ListboxGames", static_cast<WindowMsgData>(-1));
    EXPECT_TRUE(log.empty()) << "a double click on an empty area";
    // A double click takes its row from the message: game 1 is joined although no row is selected
    // and the list box has not been filled.
    send(WMSG_LISTBOX_DOUBLE_CLICKED, "ListboxGames", 1);
    EXPECT_EQ(log, std::vector<std::string>{"join 1"});
    log.clear();
    // The Join button goes by the list box's selection, so a real row is needed before it can be
    // selected.
    listBoxAddText(lan("ListboxGames"), UnicodeString(u"first"), 0xFFFFFFFFu);
    listBoxSelect(lan("ListboxGames"), 0);
    press("ButtonJoin");
    EXPECT_EQ(log, std::vector<std::string>{"join 0"});
    log.clear();

    textEntryPut(lan("TextEntryChat"), UnicodeString(u"    "));
    send(WMSG_ENTRY_DONE, "TextEntryChat");
    EXPECT_TRUE(log.empty()) << "a line of spaces is not sent";
    // Spaces around the line are trimmed. The Emote button and the entry's done message both send
    // with kind 0, and "/me" travels as ordinary text.
    textEntryPut(lan("TextEntryChat"), UnicodeString(u"  hello "));
    press("ButtonEmote");
    textEntryPut(lan("TextEntryChat"), UnicodeString(u" /me waves"));
    send(WMSG_ENTRY_DONE, "TextEntryChat");
    press("ButtonHost");
    const std::vector<std::string> sent = {"chat hello 0", "chat /me waves 0", "host ''"};
    EXPECT_EQ(log, sent);
    EXPECT_EQ(Tests::narrowText(textEntryContents(lan("TextEntryChat"))), "");
}

TEST_F(LanLobbyScreenTest, AFailedOpenReportsAtTheNextUpdateAndLeaves)
{
    ASSERT_TRUE(sourcesFound);
    // Has to be set before open(), because the address is bound during the push.
    lobby->openSucceeds = false;
    bool lobbyGone = false;
    open("Ann");
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "nothing before the Update";
    // The failure found in Init is held back until the first update, which shows the message box
    // and leaves the screen.
    tickScreens();
    ASSERT_NE(find("MessageBox.wnd:MessageBoxParent"), nullptr);
    EXPECT_EQ(Tests::narrowText(staticTextContents(find("MessageBox.wnd:StaticTextTitle"))), "GUI:NetworkError");
    EXPECT_EQ(Tests::narrowText(staticTextContents(find("MessageBox.wnd:StaticTextMessage"))), "GUI:SocketError");
    // From here on the fixture's lobby pointer is stale, and its destructor finds a null global.
    lobbyGone = TheGameLobby == nullptr;
    EXPECT_TRUE(lobbyGone) << "Back deleted the lobby";
    EXPECT_TRUE(lobbyScreenLeaving());
}

TEST_F(LanLobbyScreenTest, TheLobbyRunsWhileCoveredAndStopsOnceLeaving)
{
    ASSERT_TRUE(sourcesFound);
    open("Ann");
    tickScreens();
    shell.pushScreen(AsciiString("Menus/ReplayMenu.wnd"));
    log.clear();
    tickScreens();
    // Two screens are on the stack and both were updated, yet the lobby ran exactly once: the
    // covered LAN screen keeps driving it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 1) << "covered by another screen";
    // Only the flag changes; the screen stays on the stack and still gets its update, so the
    // missing line comes from the flag alone.
    setLobbyScreenLeaving(true);
    log.clear();
    tickScreens();
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 0);
}

TEST_F(LanLobbyScreenTest, TheShellsLobbyScreensFillTheScreensLists)
{
    ASSERT_TRUE(sourcesFound);
    open("Ann");
    MenusLobbyScreens screens;
    LobbyListBox* games = screens.lobbyListBox(LobbyList::LanGames);
    ASSERT_NE(games, nullptr);
    int item = 0;
    // The call returns the new row's index, and the item pointer is stored with the row, to be
    // handed back when that row is selected.
    EXPECT_EQ(screens.addListBoxRow(games, UnicodeString(u"Game"), 0xFF00FF00u, &item), 0);
    EXPECT_EQ(screens.selectedListBoxItem(games), nullptr);
    screens.selectListBoxRow(games, 0);
    EXPECT_EQ(screens.selectedListBoxItem(games), &item);
    screens.clearListBox(games);
    EXPECT_EQ(listBoxEntryCount(lan("ListboxGames")), 0);
    screens.addChatLine(LobbyChatBox::LanLobby, UnicodeString(u"[Ann] "), UnicodeString(u"hi"), 0xFFFFFFFFu, true);
    EXPECT_EQ(chatRows(), std::vector<std::string>{"[Ann] hi"});
    setLobbyInternetMode(true);
    EXPECT_EQ(screens.requestedLobbyMode(), 1);
    setLobbyInternetMode(false);
    EXPECT_EQ(screens.requestedLobbyMode(), 0);
    // Reaches the same leaving flag that setLobbyScreenLeaving sets.
    screens.setScreenChangePending(true);
    EXPECT_TRUE(lobbyScreenLeaving());
    // The lists are found through the open screen, so once it has been popped the same object
    // answers null instead of a stale window.
    while (shell.getScreenCount() > 0)
        shell.popImmediate();
    update();
    EXPECT_EQ(screens.lobbyListBox(LobbyList::LanPlayers), nullptr) << "no screen, no list";
}

} // namespace

namespace {

// A host name's lookup runs while the screen waits: Join stays disabled and nothing is joined or
// remembered; each Update asks again, and once the resolver has answered the join goes ahead.
TEST_F(LanLobbyScreenTest, DirectConnectWaitsForAHostNameWithJoinDisabled)
{
    ASSERT_TRUE(sourcesFound);
    std::mutex gate;
    // Held from before the resolver exists, so a lookup blocks until the test lets it through. The
    // lookup has to run on another thread than this one, or it would wait for a lock its own
    // thread holds.
    std::unique_lock<std::mutex> closed(gate);
    Tests::FakeClock clock;
    // Answers for "lanhost" over IPv4 only, with one address that starts with 10 and ends with 7.
    // Any other question gets an empty list.
    HostResolver resolver(clock, [&gate](std::string_view host, uint8_t family) {
        const std::lock_guard<std::mutex> opened(gate);
        std::vector<NetAddress> found;
        if (host == "lanhost" && family == NetFamilyIPv4) {
            NetAddress address;
            address.family = NetFamilyIPv4;
            address.address[0] = 10;
            address.address[3] = 7;
            found.push_back(address);
        }
        return found;
    });
    // The screen is given a pointer to a local object, so it must be taken back before the test
    // returns.
    setDirectConnectResolver(&resolver);
    open("Ann", 1);
    press("ButtonDirectConnect");
    // The change of screen may take more than one frame. The loop stops as soon as the new window
    // exists, and the limit of three lets a failure reach the assertion below.
    for (int pass = 0; pass < 3 && find("NetworkDirectConnect.wnd:NetworkDirectConnectParent") == nullptr; ++pass)
        tickScreens();
    GameWindow* parent = find("NetworkDirectConnect.wnd:NetworkDirectConnectParent");
    ASSERT_NE(parent, nullptr);
    // Emptied after the screen is up, so that any later content must come from the join itself.
    SettingsStore::instance().setValue("Lan.RemoteIPs", "");
    comboBoxSetEditText(find("NetworkDirectConnect.wnd:ComboboxRemoteIP"), UnicodeString(u"lanhost"));
    GameWindow* join = find("NetworkDirectConnect.wnd:ButtonJoin");
    TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(join),
                                        static_cast<WindowMsgData>(join->getId()));
    EXPECT_FALSE(join->isEnabledBit()) << "Join waits for the lookup";
    // Two further updates while the lookup is blocked show that asking again neither joins nor
    // reports an error.
    tickScreens();
    tickScreens();
    EXPECT_FALSE(join->isEnabledBit());
    EXPECT_EQ(SettingsStore::instance().getValue("Lan.RemoteIPs"), "") << "nothing joined yet";
    EXPECT_EQ(find("MessageBox.wnd:StaticTextMessage"), nullptr) << "no error while the lookup runs";

    // The order matters: the lock must be open before waiting, or the lookup could not finish.
    // Waiting until the resolver is idle ensures the next update finds the answer.
    closed.unlock();
    resolver.waitUntilIdle();
    tickScreens();
    EXPECT_TRUE(join->isEnabledBit());
    // What is remembered is the host name as typed, not the address it resolved to.
    EXPECT_EQ(SettingsStore::instance().getValue("Lan.RemoteIPs"), "lanhost");
    setDirectConnectResolver(nullptr);
}

TEST_F(LanLobbyScreenTest, DirectConnectReplacesTheLobbyAndBackKeepsTheTypedName)
{
    ASSERT_TRUE(sourcesFound);
    open("Ann", 1);
    press("ButtonDirectConnect");
    // The old lobby is told to leave before it is replaced. After the replacement the fixture's
    // pointer is stale, so the rest of the test goes through TheGameLobby.
    EXPECT_EQ(log.front(), "leave lobby");
    for (int pass = 0; pass < 3 && find("NetworkDirectConnect.wnd:NetworkDirectConnectParent") == nullptr; ++pass)
        tickScreens();
    ASSERT_NE(find("NetworkDirectConnect.wnd:NetworkDirectConnectParent"), nullptr);
    EXPECT_EQ(std::find(log.begin(), log.end(), "deleted") != log.end(), true) << "a fresh lobby replaces the old";
    ASSERT_NE(TheGameLobby, nullptr);
    EXPECT_EQ(Tests::narrowText(staticTextContents(find("NetworkDirectConnect.wnd:StaticLocalIP"))), "127.0.0.1");

    textEntryPut(find("NetworkDirectConnect.wnd:EditPlayerName"), UnicodeString(u"TwentyCharactersLong"));
    GameWindow* back = find("NetworkDirectConnect.wnd:ButtonBack");
    TheWindowManager->sendSystemMessage(find("NetworkDirectConnect.wnd:NetworkDirectConnectParent"), WMSG_SELECTED,
                                        pointerParameter(back), static_cast<WindowMsgData>(back->getId()));
    // The setting keeps all twenty characters, while the lobby gets the first twelve,
    // "TwentyCharac". The cut belongs to the name in use, not to the stored one.
    EXPECT_EQ(SettingsStore::instance().getValue("Lan.UserName"), "TwentyCharactersLong");
    EXPECT_EQ(Tests::narrowText(TheGameLobby->playerName()), "TwentyCharac");
    EXPECT_TRUE(lobbyScreenLeaving());
    // The input handler is called directly. With the leaving flag set it ignores the key, so Esc
    // cannot trigger Back a second time.
    EXPECT_EQ(NetworkDirectConnectInput(find("NetworkDirectConnect.wnd:NetworkDirectConnectParent"), WMSG_KEY, 1, 0),
              MSG_IGNORED)
        << "Esc after Back";
}

} // namespace

namespace {

TEST_F(LanLobbyScreenTest, ThePopupShowsTheSelectedGamesHostMapAndPlayers)
{
    ASSERT_TRUE(sourcesFound);
    auto* observerImage = new Image;
    observerImage->setName(AsciiString("GameinfoOBSRVR"));
    // Added before the screen opens, so the popup can find the picture by its name. The pointer is
    // kept to compare it with the picture in the player row.
    images.addImage(observerImage);
    LANGameInfo game;
    game.setMap(AsciiString("Maps\\Duel\\Duel.map"));
    game.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Host"), 0x0100007F);
    game.slotAt(1)->setState(SLOT_BRUTAL_AI);
    game.slotAt(1)->setComputerKind(COMPUTER_KIND_NEW);
    game.slotAt(1)->setPlayerTemplate(-2);
    lobby->games = {&game};
    open("Ann");
    GameWindow* popup = find("GameInfoWindow.wnd:ParentGameInfo");
    // The popup's window exists as soon as the lobby screen opens; selecting a row shows or hides
    // it.
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isHidden()) << "hidden until a game is selected";
    // The row comes with the message, so the list box itself may stay empty.
    send(WMSG_LISTBOX_SELECTED, "ListboxGames", 0);
    EXPECT_FALSE(popup->isHidden());
    // The game is listed under the name of the player in slot 0, and the map is shown by its file
    // name without the folders.
    EXPECT_EQ(Tests::narrowText(staticTextContents(find("GameInfoWindow.wnd:StaticTextGameName"))), "Host");
    EXPECT_EQ(Tests::narrowText(staticTextContents(find("GameInfoWindow.wnd:StaticTextMapName"))), "Duel.map");
    GameWindow* players = find("GameInfoWindow.wnd:ListBoxPlayers");
    // Just the two slots that were filled get a row.
    ASSERT_EQ(listBoxEntryCount(players), 2);
    EXPECT_EQ(Tests::narrowText(listBoxTextAt(players, 0, 1)), "Host");
    EXPECT_EQ(Tests::narrowText(listBoxTextAt(players, 1, 1)), "GUI:HardAI ORV:NewAISuffix");
    EXPECT_EQ(gadgetRecord<ListBoxData>(players)->rows[1].cells[0].image, observerImage);
    // The lobby holds a single game, so gameAt(3) returns null and the popup is hidden again.
    send(WMSG_LISTBOX_SELECTED, "ListboxGames", 3);
    EXPECT_TRUE(popup->isHidden()) << "no game at that row";
}

} // namespace

namespace {

TEST_F(LanLobbyScreenTest, APlayerRowsTooltipNamesThePlayerLoginAndComputer)
{
    ASSERT_TRUE(sourcesFound);
    text.texts["TOOLTIP:LANPlayer"] = "%s (%s on %s)";
    LobbyPlayer peer;
    // The "%s" inside the name would be expanded if the name were ever used as a format. It has to
    // come out unchanged.
    peer.name = UnicodeString(u"Bo%s");
    peer.loginName = UnicodeString(u"bo");
    peer.computerName = UnicodeString(u"den");
    peer.address = 0x0A000002;
    lobby->player = &peer;
    open("Ann");
    MenusLobbyScreens screens;
    LobbyListBox* players = screens.lobbyListBox(LobbyList::LanPlayers);
    ASSERT_NE(players, nullptr);
    // The row's item is the peer's address stored as a pointer value, not a real pointer. The
    // tooltip passes it to findPlayer, which knows 0x0A000002 but not the 7 of the next row.
    screens.addListBoxRow(players, peer.name, 0xFFFFFFFFu, reinterpret_cast<const void*>(uintptr_t{0x0A000002}));
    screens.addListBoxRow(players, UnicodeString(u"Gone"), 0xFFFFFFFFu, reinterpret_cast<const void*>(uintptr_t{7}));
    GameWindow* list = lan("ListboxPlayers");
    int32_t x = 0;
    int32_t y = 0;
    list->getScreenPosition(&x, &y);
    world.mouse.shown.clear();
    for (int32_t row = 0; row < 2; ++row) {
        // Rows are taken as 12 pixels high starting 2 below the window's top, and 6 more reaches
        // the middle: y + 8 for the first row and y + 20 for the second.
        const int32_t rowY = y + 2 + row * 12 + 6;
        lanLobbyPlayerTooltip(list, nullptr, static_cast<uint32_t>(packPosition(x + 10, rowY)));
    }
    // Two rows were pointed at but one tooltip appeared, so a row whose player the lobby no longer
    // knows shows nothing.
    EXPECT_EQ(world.mouse.shown, std::vector<std::string>{"Bo%s (bo on den) -1"})
        << "a peer's name is an argument only";
}

} // namespace

namespace {

TEST_F(LanLobbyScreenTest, TheFrameRateSwitchIsPutBackWhenTheScreenGoes)
{
    ASSERT_TRUE(sourcesFound);
    delete TheGameLobby; // the screen makes its own lobby
    TheGameLobby = nullptr;
    // This is the value the screen finds when it opens and must put back when it goes.
    globals.useFPSLimit = false;
    open("Ann", 7);
    ASSERT_NE(TheGameLobby, nullptr) << "the first Init creates the lobby";
    globals.useFPSLimit = true; // as a match would leave it
    shell.popImmediate();
    update();
    // The change to true made while the screen was open is overwritten with the value from before
    // it opened.
    EXPECT_FALSE(globals.useFPSLimit);
}

} // namespace
