// The lobby's game setup and match start: join results, the members' wishes at the host, accepting
// and the map status, the start from one setup record, leaving a running match, and the map
// transfer before the match.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Network/Lobby/LobbySetupRules.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/Lobby/MapTransfer.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Network/Lobby/LobbySessionWorld.h"
#include "Tests/Support/NetworkStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Tests::SessionWorld;
using Tests::TestLobby;

// Addresses of players that exist only as entries in a game's slots. No lobby object is made under
// them here, so nobody answers what is sent there.
constexpr uint32_t MemberA = 0xF0000011u;
constexpr uint32_t MemberB = 0xF0000012u;

// Matches a whole line, not a part of one. The texts are held in one vector because begin and end
// must come from the same object.
bool hasLine(const Tests::ScriptedLobbyScreens& screens, const std::u16string& text)
{
    const std::vector<std::u16string> lines = screens.chatTexts();
    return std::any_of(lines.begin(), lines.end(), [&](const std::u16string& line) { return line == text; });
}

// A network whose file progress, queues and updates the test scripts; its counters outlive it.
struct NetworkScript {
    // With this default no file makes progress, so a transfer run on an unchanged script can end
    // only in failure. The failed start below relies on that.
    std::function<int32_t(int32_t slot, const std::string& path)> progress = [](int32_t, const std::string&) {
        return 0;
    };
    // Compared with updates in areAllQueuesEmpty: 0 means empty before the first update, 25 means
    // empty from the 25th update on, and -1 never.
    int emptyAfterUpdates = 0; // the queues are empty once this many updates ran (negative: never)
    int updates = 0;
    // Written by the network's destructor, which is how a test sees that the lobby really let go
    // of its network.
    bool deleted = false;
    std::vector<std::string> announced;
    // Kept apart from announced, since a file can be announced and then wait for the queues
    // without ever being sent.
    std::vector<std::string> sent;
};

class ScriptedNetwork final : public Tests::NetworkStub {
public:
    // The caller's script must outlive the network, because the destructor still writes to it.
    explicit ScriptedNetwork(NetworkScript& script) : m_script(script) {}
    // A network that keeps its script alive (the lobby may delete it after the test's fixture went).
    explicit ScriptedNetwork(std::shared_ptr<NetworkScript> script) : m_script(*script), m_kept(std::move(script)) {}
    ~ScriptedNetwork() override { m_script.deleted = true; }
    void update() override { ++m_script.updates; }
    // Takes ownership: the transport is destroyed with the network or when another one is
    // attached.
    void attachTransport(Transport* transport) override { m_transport.reset(transport); }
    uint16_t sendFileAnnounce(const AsciiString& path, uint8_t) override
    {
        m_script.announced.emplace_back(path.str());
        // The same number for every file. sendFile drops the number it is given, so tests tell
        // files apart by path and order alone.
        return 7;
    }
    void sendFile(const AsciiString& path, uint8_t, uint16_t) override { m_script.sent.emplace_back(path.str()); }
    int32_t getFileTransferProgress(int32_t slot, const AsciiString& path) override
    {
        return m_script.progress(slot, path.str());
    }
    bool areAllQueuesEmpty() const override
    {
        return m_script.emptyAfterUpdates >= 0 && m_script.updates >= m_script.emptyAfterUpdates;
    }

private:
    // Must stay declared before m_kept. Members are initialised in declaration order, so the
    // reference is bound from the shared pointer before that pointer is moved from.
    NetworkScript& m_script;
    // Empty when the network was made from a plain reference. Otherwise it is still held while the
    // destructor body sets deleted, as members are destroyed after the body.
    std::shared_ptr<NetworkScript> m_kept;
    std::unique_ptr<Transport> m_transport;
};

// Stands in for the match start for as long as it lives. One object serves all lobbies of a test,
// so its counters add up the starts of host and members.
class ScriptedMatchStart final : public LobbyMatchStart {
public:
    ScriptedMatchStart() { setLobbyMatchStart(this); }
    // Clears the registration instead of restoring an earlier one, so two of these must not
    // overlap.
    ~ScriptedMatchStart() override { setLobbyMatchStart(nullptr); }
    std::unique_ptr<NetworkInterface> makeNetwork() override
    {
        // The list and the network share the script, so a test can read scripts[0] after the lobby
        // has deleted the network.
        scripts.push_back(std::make_shared<NetworkScript>());
        return std::make_unique<ScriptedNetwork>(scripts.back());
    }
    void setMatchRecord(GameInfo* game) override { records.push_back(game); }
    void endRunningGame() override {}
    void postNewGame() override { ++newGames; }

    std::vector<std::shared_ptr<NetworkScript>> scripts;
    std::vector<GameInfo*> records;
    int newGames = 0;
};

// ---- Join results

class LobbyJoinResultTest : public Tests::LobbyWorld {
protected:
    // Enters a game under another player's id, so the lobby is a member here and not the host. The
    // tests read slot 1 as its own slot.
    LobbyJoinResultTest()
    {
        makeLobby().passOn = true;
        lobby->enterGame(MemberB);
    }
};

// Runs the same join result with a colour inside the range (2) and one just past it (4). The
// positions in setupChanges are checked one by one, so a changed order of wishes fails.
TEST_F(LobbyJoinResultTest, AJoinSendsTheFiveWishesInOrder)
{
    for (const int color : {2, 4}) {
        lobby->setupChanges.clear();
        setSettingInt("Lan.Color", color);
        setSettingInt("Lan.PlayerTemplate", 1); // no template store: the template is unknown
        lobby->onJoinResult(0, lobby->currentGame());
        ASSERT_EQ(lobby->setupChanges.size(), 5u);
        EXPECT_EQ(lobby->setupChanges[0], "PlayerTemplate=-1");
        EXPECT_EQ(lobby->setupChanges[1], color == 2 ? "Color=2" : "Color=-1") << "only colours below four exist";
        // rfind with position 0 is a prefix test: the key must come first, while the login and
        // host names behind it may vary by machine.
        EXPECT_EQ(lobby->setupChanges[2].rfind("User=", 0), 0u);
        EXPECT_EQ(lobby->setupChanges[3].rfind("Host=", 0), 0u);
        EXPECT_EQ(lobby->setupChanges[4], "NAT=1");
    }
    EXPECT_EQ(screens.screenStack.back(), "Menus/LanGameOptionsMenu.wnd");
    EXPECT_TRUE(screens.pending);
    EXPECT_TRUE(screens.messages.empty());
    EXPECT_TRUE(lobby->currentGame()->slotAt(1)->hasMap());
    // A game joined from the list holds its map already: the member says at once that it lacks it.
    lobby->currentGame()->setMap("Maps\\Gone\\Gone.map");
    // The same successful result again, now with a map the member cannot find: its slot loses the
    // map flag and a chat line tells the player.
    lobby->onJoinResult(0, lobby->currentGame());
    EXPECT_FALSE(lobby->currentGame()->slotAt(1)->hasMap());
    EXPECT_TRUE(hasLine(screens, u"GUI:LocalPlayerNoMap"));
}

TEST_F(LobbyJoinResultTest, ARememberedTemplateIsWishedOnlyWhenItCanStart)
{
    // Swaps the global key generator for the length of the test. previous is initialised before
    // the constructor body replaces the global, and the destructor puts it back even when an
    // ASSERT leaves the test early.
    struct KeysForTheTest {
        NameKeyGenerator keys;
        NameKeyGenerator* previous = TheNameKeyGenerator;
        KeysForTheTest() { TheNameKeyGenerator = &keys; }
        ~KeysForTheTest() { TheNameKeyGenerator = previous; }
    } keys;
    // Declared after keys, so it is destroyed first, while the test's key generator is still
    // installed.
    PlayerTemplateStore store;
    // The two templates get the indices 0 and 1, so a remembered 2 is one past the end. Only
    // FactionA has a starting building, which makes 0 the one value that is wished as it stands.
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionA\n  Side = Blue\n  StartingBuilding = HQ\nEnd\n"
                                     "PlayerTemplate FactionNoStart\n  Side = Grey\nEnd\n",
                                     INI_LOAD_NORMAL, "Sides.ini"),
              "");
    struct Case {
        int remembered;
        const char* wished;
    };
    // A template that can start; one without a starting building; past the store; the observer.
    for (const Case c : {Case{0, "PlayerTemplate=0"}, Case{1, "PlayerTemplate=-1"}, Case{2, "PlayerTemplate=-1"},
                         Case{-2, "PlayerTemplate=-1"}}) {
        lobby->setupChanges.clear();
        setSettingInt("Lan.PlayerTemplate", c.remembered);
        lobby->onJoinResult(0, lobby->currentGame());
        ASSERT_FALSE(lobby->setupChanges.empty());
        EXPECT_EQ(lobby->setupChanges[0], c.wished) << "remembered " << c.remembered;
    }
}

// Each failure code picks a message label, and some add a detail after a blank line. Code 1 with
// "no answer" shows the timeout label and then that text, while code 3 drops its detail.
TEST_F(LobbyJoinResultTest, AFailureShowsOneMessageWithItsDetail)
{
    struct Case {
        int code;
        const char* detail;
        const char* hostMods;
        const char16_t* shown; // null: no message
    } cases[] = {
        {9, "", "", nullptr},
        {12, "", "", u"ORV:LanErrorData"},
        {12, "", "Big Mod", u"ORV:LanErrorMods\n\nORV:LanModsDetail"},
        {1, "no answer", "", u"LAN:ErrorTimeout\n\nno answer"},
        {11, "1.0 against 1.1", "", u"ORV:LanErrorVersion\n\n1.0 against 1.1"},
        {1, "", "", u"LAN:ErrorTimeout"},
        {3, "ignored", "", u"LAN:ErrorDuplicateName"},
        {5, "", "", u"LAN:ErrorUnknown"},
    };
    for (const Case& c : cases) {
        screens.messages.clear();
        lobby->m_joinFailureDetail = unicodeFromUtf8(c.detail);
        LANGameInfo game;
        // The host's mods come from the game handed to onJoinResult. They turn code 12 from the
        // data error into the mods error. The expected text holds labels only, so the mod's name
        // itself is not checked.
        game.setModList(c.hostMods);
        lobby->onJoinResult(c.code, &game);
        if (c.shown == nullptr) {
            EXPECT_TRUE(screens.messages.empty()) << c.code;
            continue;
        }
        // An ASSERT, because the next line reads messages[0].
        ASSERT_EQ(screens.messages.size(), 1u) << c.code;
        EXPECT_EQ(screens.messages[0], std::u16string(c.shown)) << c.code;
    }
}

// ---- The members' wishes at the host

class LobbyWishTest : public Tests::LobbyWorld {
protected:
    // The lobby hosts with two members. Slots 0 to 2 get colours and start positions equal to
    // their index, so a wish for value 0 collides with the host, and all three have accepted, so a
    // test can see a change withdraw that.
    LobbyWishTest()
    {
        makeLobby().passOn = true;
        game = lobby->enterGame(lobby->localId(), {{1, MemberA}, {2, MemberB}});
        for (int slot = 0; slot < 3; ++slot) {
            game->slotAt(slot)->setColor(slot);
            game->slotAt(slot)->setStartPosition(slot);
            game->slotAt(slot)->setTeam(0);
            game->slotAt(slot)->setAccepted();
        }
    }
    // The wish of slot `slot`'s player; whether the host sent its setup again.
    bool wish(int slot, const char* text)
    {
        // Zero stands for "not sent": a stamp other than zero after the call means the host
        // broadcast its setup.
        lobby->m_hostState.lastSetupBroadcast = 0;
        // The address is the slot's own, so sender and slot agree. A test of a wrong sender has to
        // call onSetupChange itself.
        lobby->onSetupChange(game->slotAt(slot)->getAddress(), slot, AsciiString(text));
        return lobby->m_hostState.lastSetupBroadcast != 0;
    }
    // True while at least one of the three filled slots is still accepted, so only a false result
    // says something about all of them.
    bool anyAccepted() const
    {
        for (int slot = 0; slot < 3; ++slot)
            if (game->slotAt(slot)->isAccepted())
                return true;
        return false;
    }

    LANGameInfo* game = nullptr;
};

TEST_F(LobbyWishTest, ColoursAndObservers)
{
    // Makes slot 2 random first, so that the wish for -1 below is for a value another slot already
    // has.
    game->slotAt(2)->setColor(-1);
    EXPECT_TRUE(wish(1, "Color=-1"));
    EXPECT_EQ(game->slotAt(1)->getColor(), -1) << "random is free even when another slot is random";
    // A taken colour is refused, yet the host still sends its setup. A colour out of range, like 4
    // further down, is dropped without a broadcast.
    EXPECT_TRUE(wish(1, "Color=0"));
    EXPECT_EQ(game->slotAt(1)->getColor(), -1) << "the host holds colour 0";
    EXPECT_TRUE(wish(1, "Color=3"));
    EXPECT_EQ(game->slotAt(1)->getColor(), 3);
    EXPECT_FALSE(wish(1, "Color=4")) << "four colours exist";
    EXPECT_TRUE(anyAccepted()) << "colours keep the acceptances";

    // Becoming an observer (-2) resets colour, start position and team to -1 and withdraws the
    // acceptances. From then on the slot's wishes for those three are ignored.
    EXPECT_TRUE(wish(1, "PlayerTemplate=-2"));
    const GameSlot* observer = game->slotAt(1);
    EXPECT_EQ(observer->getPlayerTemplate(), -2);
    EXPECT_EQ(observer->getColor(), -1);
    EXPECT_EQ(observer->getStartPosition(), -1);
    EXPECT_EQ(observer->getTeam(), -1);
    EXPECT_FALSE(anyAccepted());
    for (const char* later : {"Color=1", "StartPos=5", "Team=2"})
        EXPECT_FALSE(wish(1, later)) << later;
    EXPECT_EQ(observer->getColor(), -1);
    EXPECT_EQ(observer->getStartPosition(), -1);
    EXPECT_EQ(observer->getTeam(), -1);
    EXPECT_FALSE(wish(1, "PlayerTemplate=3")) << "three templates exist";
}

TEST_F(LobbyWishTest, StartPositionsTeamsNatAndTheRest)
{
    // Slot 2 moves to position 3 so that slot 1's wish for it collides. The refused wish leaves
    // slot 1 at position 1 but still withdraws the acceptances, unlike a refused colour.
    game->slotAt(2)->setStartPosition(3);
    EXPECT_TRUE(wish(1, "StartPos=3"));
    EXPECT_EQ(game->slotAt(1)->getStartPosition(), 1) << "slot 2 holds position 3";
    EXPECT_FALSE(anyAccepted());

    // Out of range: Team=4, NAT=0, NAT=65 and StartPos=8, against the accepted Team=3 and NAT=64
    // below. Team=0 is what the slot already has, x is no number and Foo no known key.
    for (const char* ignored : {"Team=4", "Team=0", "NAT=0", "NAT=65", "Color=x", "Foo=1", "StartPos=8"})
        EXPECT_FALSE(wish(1, ignored)) << ignored;
    EXPECT_EQ(game->slotAt(1)->getTeam(), 0);

    // The start position wish withdrew this, so it is set again to show that the NAT wish leaves
    // it alone.
    game->slotAt(1)->setAccepted();
    EXPECT_TRUE(wish(1, "NAT=64"));
    EXPECT_EQ(game->slotAt(1)->getNATBehavior(), 64);
    EXPECT_TRUE(game->slotAt(1)->isAccepted()) << "the NAT behaviour keeps the acceptances";

    EXPECT_TRUE(wish(1, "Team=3"));
    EXPECT_EQ(game->slotAt(1)->getTeam(), 3);

    // Zeroed, and the clock moved on, so that the stamp checked after HELLO can only come from
    // that message. The setup text is compared before and after, as HELLO must change nothing
    // else.
    game->getLANSlot(2)->lastHeard = 0;
    clock.advanceMilliseconds(700);
    const std::string before = formatGameInfoText(game).str();
    EXPECT_FALSE(wish(2, "HELLO"));
    EXPECT_EQ(game->getLANSlot(2)->lastHeard, clock.multimediaTimeMs());
    EXPECT_EQ(formatGameInfoText(game).str(), before);

    // The login name is stored in the slot, but the host does not send its setup for it.
    EXPECT_FALSE(wish(2, "User=bob-login"));
    EXPECT_EQ(game->getLANSlot(2)->player.loginName, UnicodeString(u"bob-login"));
    // A wish in another player's name changes nothing.
    lobby->m_hostState.lastSetupBroadcast = 0;
    // MemberA's address with MemberB's slot: the host compares sender and slot and drops the wish.
    lobby->onSetupChange(MemberA, 2, AsciiString("Team=2"));
    EXPECT_EQ(game->slotAt(2)->getTeam(), 0);
    EXPECT_EQ(lobby->m_hostState.lastSetupBroadcast, 0u);
}

TEST_F(LobbyWishTest, TheRevisionRisesOnlyWithANewText)
{
    // Sending the setup raises the revision once, sending the same text again leaves it, and a
    // wish that alters the text (team 0 to 1) raises it by one more.
    const uint32_t first = lobby->m_hostState.revision;
    lobby->sendSetupChange(hostSetupText(), false, 0);
    const uint32_t second = lobby->m_hostState.revision;
    EXPECT_EQ(second, first + 1);
    lobby->sendSetupChange(hostSetupText(), false, 0);
    EXPECT_EQ(lobby->m_hostState.revision, second);
    wish(1, "Team=1");
    EXPECT_EQ(lobby->m_hostState.revision, second + 1);
}

// ---- Accepting and the map status

// The setup screens the lobby pushed have come up (the menus clear the pending change then).
class ScreensUpWorld : public SessionWorld {
protected:
    void screensUp()
    {
        for (auto& station : stations)
            station.screens->pending = false;
    }
    // Screens are marked as up before the join, so no station starts with a pending change, and
    // again after it, because joining pushes the setup screen. The result is kept so that the
    // second call runs before returning.
    bool joinAndShow(TestLobby& member, TestLobby& host)
    {
        screensUp();
        member.passOn = true;
        const bool joined = join(member, host);
        screensUp();
        return joined;
    }
};

class LobbyAcceptTest : public ScreensUpWorld {};

TEST_F(LobbyAcceptTest, TheHostsAcceptReachesEveryMemberAndFocusWithdrawsAMembers)
{
    TestLobby& host = hostGame();
    host.currentGame()->setMap("Maps\\Other\\Other.map"); // unknown map: up to eight players
    TestLobby& bob = station(2, u"Bob");
    TestLobby& cy = station(3, u"Cy");
    host.passOn = true;
    ASSERT_TRUE(joinAndShow(bob, host));
    // hostGame fitted the slots to its two-player map, and the later setMap does not do that again
    // here, so the slot for a third player is opened by hand.
    host.currentGame()->getLANSlot(2)->setState(SLOT_OPEN);
    ASSERT_TRUE(joinAndShow(cy, host));
    as(host, [&] { host.acceptSetup(); });
    EXPECT_TRUE(stepUntil(
        [&] {
            return hasLine(screensOf(bob), u"GUI:HostWantsToStart") && hasLine(screensOf(cy), u"GUI:HostWantsToStart");
        },
        40))
        << "every member shows the host's wish to start";

    // Asked from the host, whose slots decide, and asked once, as Bob keeps his place for the rest
    // of the test.
    const int bobSlot = host.slotOfPlayer(bob.localId());
    as(bob, [&] { bob.acceptSetup(); });
    ASSERT_TRUE(stepUntil([&] { return host.currentGame()->slotAt(bobSlot)->isAccepted(); }, 40));
    as(bob, [&] { bob.setActive(false); });
    EXPECT_TRUE(stepUntil([&] { return !host.currentGame()->slotAt(bobSlot)->isAccepted(); }, 40));
    as(bob, [&] { bob.setActive(true); });
    // Something that must not happen cannot be waited for, so a fixed number of passes gives a
    // wrong acceptance time to arrive.
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_FALSE(host.currentGame()->slotAt(bobSlot)->isAccepted()) << "regaining the focus accepts nothing";
}

TEST_F(LobbyAcceptTest, MapChecksumAndTheMembersMissingMap)
{
    // 0x2AB is 683, which is what doubling the sum before adding each character gives: 97, then 97
    // * 2 + 98 = 292, then 292 * 2 + 99 = 683.
    EXPECT_EQ(mapPathChecksum(AsciiString("abc")), 0x2ABu);
    const std::string userMaps = getUserMapDir().str();
    ASSERT_FALSE(userMaps.empty());
    // A missing map under the user's map folder is announced as one that will be transferred. One
    // from the game's own Maps folder is only reported as missing.
    struct Case {
        std::string map;
        const char16_t* line;
    } cases[] = {
        {userMaps + "\\Mine\\Mine.map", u"GUI:LocalPlayerNoMapWillTransfer"},
        {"Maps\\Gone\\Gone.map", u"GUI:LocalPlayerNoMap"},
    };
    makeLobby().passOn = true;
    for (const Case& c : cases) {
        // Leaves the previous case's game and clears its chat, so a line from the first map cannot
        // satisfy the second.
        lobby->reset();
        screens.chat.clear();
        lobby->enterGame(MemberB, {}, c.map.c_str());
        lobby->reportMapStatus();
        EXPECT_FALSE(lobby->currentGame()->slotAt(1)->hasMap()) << c.map;
        EXPECT_TRUE(hasLine(screens, c.line)) << c.map;
    }
}

// ---- The start

class LobbyStartTest : public ScreensUpWorld {
protected:
    // Destroyed before the base class destroys its stations, so lobbies may delete their networks
    // after this object is gone. The shared scripts keep those late deletions valid.
    ScriptedMatchStart start;
};

TEST_F(LobbyStartTest, AFailedTransferReturnsToTheLobby)
{
    makeLobby().passOn = true;
    LANGameInfo* game = lobby->enterGame(lobby->localId(), {{1, MemberA}});
    // One player without the map makes the start run a transfer. The network's script is unchanged
    // and reports 0 forever, so the transfer gives up and the start is undone, all within
    // startGame.
    game->slotAt(1)->setHasMap(false);
    lobby->startGame();
    ASSERT_EQ(start.scripts.size(), 1u);
    EXPECT_EQ(start.scripts[0]->announced, std::vector<std::string>{"maps\\foo\\foo.map"}) << "the start record's path";
    EXPECT_TRUE(start.scripts[0]->deleted);
    EXPECT_EQ(lobby->m_network, nullptr);
    EXPECT_EQ(TheNetwork, nullptr);
    EXPECT_EQ(TheGameInfo, nullptr);
    EXPECT_EQ(lobby->currentGame(), nullptr);
    EXPECT_TRUE(lobby->inLobby());
    EXPECT_EQ(start.newGames, 0);
    EXPECT_TRUE(hasLine(screens, u"GUI:CouldNotTransferMap"));
    EXPECT_FALSE(screens.shellAside);
}

TEST_F(LobbyStartTest, HostAndMemberStartFromTheSameSetupText)
{
    // These 20 characters take 3 bytes each in UTF-8, 60 in all, which puts the long name through
    // the setup text in its widest form.
    TestLobby& host = station(1, u"主机主机主机主机主机主机主机主机主机主机"); // 20 characters
    as(host, [&] { host.createGame(u"", false); });
    host.currentGame()->setMap(FOO_MAP);
    host.currentGame()->setMapChecksum(FOO_CRC); // the member checks its map when the checksum arrives
    host.currentGame()->adjustSlotsForMap();
    TestLobby& bob = station(2, u"Bob_Twenty_Characters");
    host.passOn = true;
    ASSERT_TRUE(joinAndShow(bob, host));
    // The start must wait until the host's name has reached the member's slot 0, since both setups
    // are compared below.
    ASSERT_TRUE(stepUntil([&] { return bob.currentGame()->slotAt(0)->getName().getLength() > 1; }, 200));
    as(host, [&] { host.startGameNow(); });
    ASSERT_TRUE(stepUntil([&] { return bob.gamesStarted > 0; }, 40));
    // One for the host and one for Bob, since both lobbies post to the same start object.
    ASSERT_EQ(start.newGames, 2);
    const std::string hostText = formatGameInfoText(host.currentGame()).str();
    EXPECT_EQ(formatGameInfoText(bob.currentGame()).str(), hostText);
    EXPECT_EQ(host.currentGame()->slotAt(0)->getName(), bob.currentGame()->slotAt(0)->getName());
    EXPECT_TRUE(host.currentGame()->isInProgress());
    EXPECT_NE(host.m_network, nullptr);
    EXPECT_NE(bob.m_network, nullptr);
}

TEST_F(LobbyStartTest, LeavingAMatchDeletesTheNetworkOnceItsQueuesAreEmpty)
{
    // With 25 the queues run empty and end the wait. With -1 they never do, so only the time limit
    // can end it.
    for (const int emptyAfter : {25, -1}) {
        makeLobby().passOn = true;
        LANGameInfo* game = lobby->enterGame(MemberB);
        game->startGame(0);
        // Lives for one round of the loop while the network refers to it, so leaveGame has to
        // delete the network before the round ends.
        NetworkScript script;
        script.emptyAfterUpdates = emptyAfter;
        lobby->m_network = std::make_unique<ScriptedNetwork>(script);
        const uint32_t begin = clock.multimediaTimeMs();
        // The whole wait runs inside this call: the test takes no step, and the time measured
        // below is what leaveGame let pass on the test clock.
        lobby->leaveGame();
        EXPECT_TRUE(script.deleted);
        EXPECT_EQ(lobby->m_network, nullptr);
        EXPECT_EQ(lobby->currentGame(), nullptr);
        const uint32_t waited = clock.multimediaTimeMs() - begin;
        if (emptyAfter > 0) {
            // Exactly 25: the wait ends as soon as the queues report empty, without another
            // update.
            EXPECT_EQ(script.updates, emptyAfter);
        } else {
            EXPECT_GE(waited, 10'000u);
            EXPECT_LT(waited, 10'100u) << "at most 10 s";
        }
    }
}

// ---- The map transfer

class MapTransferTest : public Tests::LobbyWorld {
protected:
    static constexpr uint32_t Host = 0x0A000001u;

    // The local address is the host's, so this side sends. Nobody is marked as lacking the map
    // yet: a test picks its receivers with setHasMap(false).
    MapTransferTest()
    {
        game.enterSetup();
        game.setMap(FOO_MAP);
        game.getLANSlot(0)->setState(SLOT_PLAYER, u"Host", Host);
        game.getLANSlot(1)->setState(SLOT_PLAYER, u"Ann", MemberA);
        game.getLANSlot(2)->setState(SLOT_PLAYER, u"Bob", MemberB);
        game.setLocalAddress(Host);
    }
    bool transfer() { return transferMapToPlayers(game, network, screens, clock); }

    LANGameInfo game;
    // Declared before network, so it is destroyed after it and the network's destructor can still
    // write to it.
    NetworkScript script;
    ScriptedNetwork network{script};
};

// When every player has the map the transfer succeeds at once, without a screen or a file.
TEST_F(MapTransferTest, NoReceiversNeedNothing)
{
    EXPECT_TRUE(transfer());
    EXPECT_EQ(screens.transferScreens, 0);
    EXPECT_TRUE(script.announced.empty());
}

// Each bit from 0x02 to 0x40 adds one side file, in bit order: 0x04 is map.ini, and 0x7E gives all
// six. The map itself comes last even when bit 0x01 is clear, as in 0x7E.
TEST_F(MapTransferTest, TheFilesFollowTheContentMask)
{
    game.slotAt(1)->setHasMap(false);
    script.progress = [](int32_t, const std::string&) { return 100; };
    struct Case {
        int32_t mask;
        const char* map;
        std::vector<std::string> files;
    } cases[] = {
        {0x01, FOO_MAP, {FOO_MAP}},
        {0x7E,
         FOO_MAP,
         {"Maps\\Foo\\Foo.tga", "Maps\\Foo\\map.ini", "Maps\\Foo\\map.str", "Maps\\Foo\\solo.ini",
          "Maps\\Foo\\assetusage.txt", "Maps\\Foo\\readme.txt", FOO_MAP}},
        {0x04, "Maps\\..\\..\\Secret.map", {}},
        {0x01, "C:\\Maps\\Foo.map", {}},
    };
    for (const Case& c : cases) {
        script.announced.clear();
        script.sent.clear();
        game.setMap(c.map);
        game.setMapContentMask(c.mask);
        // A map path that climbs out with ".." or names a drive yields no files, and the transfer
        // then fails instead of sending something else.
        EXPECT_EQ(transfer(), !c.files.empty()) << c.map;
        EXPECT_EQ(script.announced, c.files) << c.map;
        EXPECT_EQ(script.sent, c.files) << c.map;
    }
}

TEST_F(MapTransferTest, EachReceiverHasItsBarAndTheSenderShowsTheSlowest)
{
    game.slotAt(1)->setHasMap(false);
    game.slotAt(2)->setHasMap(false);
    int passes = 0;
    // Slot 1 is done from the start, while slot 2 stays at 50 until the fourth step has been
    // counted. The sender's row must follow slot 2.
    script.progress = [&](int32_t slot, const std::string&) { return slot == 1 || passes > 3 ? 100 : 50; };
    std::vector<std::string> seen;
    screens.onTransferStep = [&](int32_t) {
        // Labels are taken at the second step, while slot 2 is still behind, because by the end of
        // the transfer its row says done.
        if (++passes == 2)
            seen = {screens.transferRows[0].label, screens.transferRows[1].label, screens.transferRows[2].label};
    };
    EXPECT_TRUE(transfer());
    EXPECT_EQ(seen, (std::vector<std::string>{"MapTransfer:Sending", "MapTransfer:Done", "MapTransfer:Recieving"}));
    EXPECT_EQ(screens.transferRows[2].label, "MapTransfer:Done");
    // One send covers both receivers, so the path appears once and not once for each player.
    EXPECT_EQ(script.sent, std::vector<std::string>{FOO_MAP});
    EXPECT_EQ(screens.transferScreens, 1);
    EXPECT_FALSE(screens.transferShown);
}

TEST_F(MapTransferTest, AStuckReceiverFailsTheFileAfterTwoMinutes)
{
    game.slotAt(2)->setHasMap(false);
    // Puts map.ini ahead of the map file, so the test can see that a failed first file stops the
    // ones after it.
    game.setMapContentMask(0x04);
    std::vector<uint32_t> asked;
    script.progress = [&](int32_t, const std::string&) {
        // Each progress query leaves its time, which lets the test find the pass on which the
        // transfer gave up.
        asked.push_back(clock.multimediaTimeMs());
        return 40;
    };
    script.emptyAfterUpdates = -1; // the file waits for its queue and is never sent
    EXPECT_FALSE(transfer());
    ASSERT_GE(asked.size(), 2u);
    // The last query lies past the limit and the one before it does not, so the transfer fails on
    // the first pass after 120,000 ms.
    EXPECT_GT(asked.back() - asked.front(), 120'000u);
    EXPECT_LE(asked[asked.size() - 2] - asked.front(), 120'000u) << "not failed at 120,000 ms";
    EXPECT_EQ(script.announced, std::vector<std::string>{"Maps\\Foo\\map.ini"}) << "the map file is not sent";
    EXPECT_EQ(screens.transferRows[2].label, "MapTransfer:Recieving");
    EXPECT_FALSE(screens.transferShown);
    EXPECT_FALSE(screens.shellAside);
}

TEST_F(MapTransferTest, AMemberWatchesEveryReceiverAndSendsNothing)
{
    // Now this side is the player in slot 1: a receiver itself, which shows all bars but leaves
    // announcing and sending to the host.
    game.setLocalAddress(MemberA);
    game.slotAt(1)->setHasMap(false);
    game.slotAt(2)->setHasMap(false);
    int passes = 0;
    script.progress = [&](int32_t slot, const std::string&) { return passes > 2 ? 100 : slot == 1 ? 30 : 60; };
    screens.onTransferStep = [&](int32_t) { ++passes; };
    EXPECT_TRUE(transfer());
    EXPECT_TRUE(script.announced.empty());
    EXPECT_TRUE(script.sent.empty());
    EXPECT_EQ(screens.transferRows[1].label, "MapTransfer:Done");
    EXPECT_EQ(screens.transferRows[2].label, "MapTransfer:Done");
    // Progress reaches 100 only after three steps, so fewer would mean that the member stopped
    // watching too early.
    EXPECT_GE(passes, 3);
}

} // namespace
