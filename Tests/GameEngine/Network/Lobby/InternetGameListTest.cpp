// The internet game list: queries to the rendezvous servers in turn, the answers it takes, and the
// lobby's game list built from it in the internet mode.

#include "GameEngine/Network/Lobby/InternetGameList.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/InviteText.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "Tests/GameEngine/Network/Lobby/LobbyTestWorld.h"
#include "Tests/GameEngine/Network/Lobby/RendezvousTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::FakeRendezvousPort;
using Tests::LobbyNeighbour;

constexpr uint32_t LobbyMachine = 0x7F000001u;

// `usable` counts the seated humans too, although it goes into openSlots: with players 3 and
// usable 6 the lobby shows humans in slots 0 to 2, open seats in 3 to 5 and closed ones from 6 on.
GameListing listing(const std::string& room, const std::string& key, uint8_t players = 1, uint8_t usable = 2)
{
    GameListing entry;
    entry.code = room;
    entry.title = "Host";
    entry.hostName = "Host";
    entry.map = "Maps\\Foo\\Foo.map";
    entry.tag = key;
    entry.humanPlayers = players;
    entry.openSlots = usable;
    entry.programCrc = 0x12345678u;
    entry.gameDataCrc = 0x0000BEEFu;
    return entry;
}

// Type 10 answers a type 9 list query. The nonce must be the one read from that query, because the
// list matches answers to queries by it.
RendezvousMessage listAnswer(uint32_t nonce, std::vector<GameListing> games)
{
    RendezvousMessage answer;
    answer.type = 10;
    answer.requestId = nonce;
    answer.listings = std::move(games);
    return answer;
}

class InternetGameListTest : public ::testing::Test {
protected:
    InternetGameListTest()
        : net(clock), resolver(clock, [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; })
    {
        // The timer starts 2,001 ms before it returns to 0, so a single 5,000 ms step or eleven
        // 200 ms steps cross the wrap. Code that compared time stamps directly instead of
        // subtracting them unsigned would misjudge what is due.
        clock.setMultimediaTimeMs(0xFFFFFFFFu - 2'000u); // the timer wraps during the test
        TransportOptions options;
        options.withIPv6 = false;
        lobbyTransport = std::make_unique<Transport>(clock, net);
        lobbyTransport->open(LobbyMachine, 8086, options);
        lobbyTransport->setPlainAllowed(true);
    }

    // `count` servers 127.0.10.1, ... and their ports.
    RendezvousServerList& makeServers(int count)
    {
        RendezvousServerSources sources;
        for (int i = 1; i <= count; ++i) {
            ports.push_back(
                std::make_unique<FakeRendezvousPort>(clock, net, Tests::RendezvousServerBase + uint32_t(i)));
            sources.switchText += formatIPv4(Tests::RendezvousServerBase + uint32_t(i)) + ";";
        }
        servers = std::make_unique<RendezvousServerList>(sources, resolver);
        servers->reload();
        return *servers;
    }
    uint32_t now() const { return clock.multimediaTimeMs(); }
    // The query the server got since the last call (nonce 0 when none).
    uint32_t queryAt(int server)
    {
        // Taking empties the port, so each query is reported once. If several have arrived the
        // last nonce wins, and 0 can stand for none only as long as real queries carry another
        // value.
        uint32_t nonce = 0;
        for (const auto& received : ports[std::size_t(server)]->take()) {
            EXPECT_EQ(received.message.type, 9);
            EXPECT_EQ(received.length, 1'100u);
            nonce = received.message.requestId;
        }
        return nonce;
    }

    Tests::FakeClock clock;
    Tests::DatagramSwitch net;
    HostResolver resolver;
    std::unique_ptr<Transport> lobbyTransport;
    std::vector<std::unique_ptr<FakeRendezvousPort>> ports;
    std::unique_ptr<RendezvousServerList> servers;
    InternetGameList list;
};

TEST_F(InternetGameListTest, FortyServersAreAskedEveryTwoHundredMillisecondsInTurn)
{
    // 5,000 ms shared among 40 servers would be 125 ms each, so this many servers brings the 200
    // ms spacing into play instead of the division that gives 294 ms for 17.
    RendezvousServerList& forty = makeServers(40);
    // The 41st round, number 40, gives 40 % 40 = 0 and so shows that the turn starts again at the
    // first server.
    for (int round = 0; round < 41; ++round) {
        list.queryTick(now(), forty, false, lobbyTransport.get());
        list.queryTick(now(), forty, false, lobbyTransport.get()); // not due again yet
        for (int server = 0; server < 40; ++server)
            EXPECT_EQ(queryAt(server) != 0, server == round % 40) << "round " << round << " server " << server;
        clock.advanceMilliseconds(199);
        list.queryTick(now(), forty, false, lobbyTransport.get());
        clock.advanceMilliseconds(1);
    }
}

TEST_F(InternetGameListTest, AnswersCountOnceFromTheAskedServerWithTheNewestNonce)
{
    RendezvousServerList& one = makeServers(1);
    const NetAddress server = ports[0]->address;
    list.queryTick(now(), one, false, lobbyTransport.get());
    const uint32_t first = queryAt(0);
    // The nonce is right and only the sender is wrong. The refusal must not use the nonce up,
    // since the next call takes the same one from the real server.
    EXPECT_FALSE(list.takeListAnswer(listAnswer(first, {listing("AB12", "ABCDEFGH")}),
                                     makeIPv4Address(Tests::RendezvousServerBase + 2, 8090), now()))
        << "another address";
    EXPECT_TRUE(list.takeListAnswer(listAnswer(first, {listing("AB12", "ABCDEFGH")}), server, now()));
    EXPECT_EQ(list.games().size(), 1u);
    EXPECT_FALSE(list.takeListAnswer(listAnswer(first, {}), server, now())) << "the same nonce again";

    // A lone server is asked again after the full 5,000 ms. This step also carries the timer past
    // its wrap.
    clock.advanceMilliseconds(5'000);
    list.queryTick(now(), one, false, lobbyTransport.get());
    const uint32_t second = queryAt(0);
    clock.advanceMilliseconds(5'000); // the last query is 5,000 ms old: not expired yet
    list.queryTick(now(), one, false, lobbyTransport.get());
    const uint32_t third = queryAt(0);
    ASSERT_NE(third, 0u);
    EXPECT_FALSE(list.takeListAnswer(listAnswer(second, {}), server, now())) << "a superseded query";

    const uint32_t changes = list.changeCount();
    EXPECT_TRUE(list.takeListAnswer(listAnswer(third, {}), server, now()));
    EXPECT_TRUE(list.games().empty()) << "an empty answer removes the server's games";
    EXPECT_EQ(list.changeCount(), changes + 1);
}

TEST_F(InternetGameListTest, AtMostTwoHundredFiftySixGamesAndThirtySecondsWithoutAnAnswer)
{
    RendezvousServerList& seventeen = makeServers(17);
    for (int server = 0; server < 17; ++server) {
        list.queryTick(now(), seventeen, false, lobbyTransport.get());
        std::vector<GameListing> games;
        // Codes run from server * 16 to server * 16 + 15, so no two servers offer the same game
        // and the 17 answers hold 272 different ones.
        for (int i = 0; i < 16; ++i)
            games.push_back(listing(roomCodeFromValue(uint32_t(server * 16 + i)), "ABCDEFGH"));
        // The 17th answer must be accepted too, though the list is already full: only its 16 games
        // are left out.
        ASSERT_TRUE(
            list.takeListAnswer(listAnswer(queryAt(server), games), ports[std::size_t(server)]->address, now()));
        clock.advanceMilliseconds(294); // 5,000 / 17
    }
    EXPECT_EQ(list.games().size(), 256u);
    // Value 255 is the last game of the 16th server (15 * 16 + 15), so games already held are not
    // pushed out by later ones.
    EXPECT_EQ(list.games().back().roomCode, roomCodeFromValue(255));

    // Exactly 30,000 ms is still in time, one more is not. The front game is from the first
    // answer; the next server's games are 294 ms younger and outlive the second call. The sum
    // passes the timer's wrap, so the age has to come from unsigned subtraction.
    EXPECT_FALSE(list.expireGames(list.games().front().lastSeen + 30'000));
    EXPECT_TRUE(list.expireGames(list.games().front().lastSeen + 30'001));
    EXPECT_LT(list.games().size(), 256u);
}

TEST(InternetGameJoinTextTest, ValidCodesOnly)
{
    InternetGame game;
    game.serverText = "rv.example.net";
    game.roomCode = "ab12";
    game.keyText = "abcdefgh";
    // Room code and key are brought to upper case, while the server text is copied as it stands,
    // brackets and port included.
    EXPECT_EQ(InternetGameList::connectTextOfGame(game), "AB12-ABCDEFGH@rv.example.net");
    game.serverText = "[2001:db8::1]:9000";
    EXPECT_EQ(InternetGameList::connectTextOfGame(game), "AB12-ABCDEFGH@[2001:db8::1]:9000");
    game.keyText = "ABCDEFG";
    EXPECT_EQ(InternetGameList::connectTextOfGame(game), "");
    game.keyText = "ABCDEFGU";
    EXPECT_EQ(InternetGameList::connectTextOfGame(game), "");
}

class InternetLobbyTest : public Tests::LobbyWorld {
protected:
    // The lookup finds nothing for any name, so only servers written as numeric addresses can be
    // reached here.
    InternetLobbyTest() : resolver(clock, [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; }) {}

    Tests::TestLobby& internetLobby(const char* servers)
    {
        screens.lobbyMode = 1;
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = 1;
        environment.resolver = &resolver;
        environment.serverSources.switchText = servers;
        lobby = std::make_unique<Tests::TestLobby>(environment);
        TheGameLobby = lobby.get();
        lobby->init();
        lobby->setBindAddress(localInstanceAddress(1));
        lobby->routeRendezvous = true;
        return *lobby;
    }
    // The nonce and source of the list query the server got since the last call.
    static std::pair<uint32_t, NetAddress> query(FakeRendezvousPort& server)
    {
        // Messages of other types are taken and dropped, and the newest list query wins. The
        // source is returned because the answer has to go back to the port that asked.
        std::pair<uint32_t, NetAddress> found{0, {}};
        for (const auto& received : server.take())
            if (received.message.type == 9)
                found = {received.message.requestId, received.from};
        return found;
    }

    HostResolver resolver;
};

TEST_F(InternetLobbyTest, ListedGamesBecomeLobbyGamesWithTheirSlotsAndTheCurrentGameStays)
{
    FakeRendezvousPort server(clock, net, 0x7F000009u);
    Tests::TestLobby& internet = internetLobby("127.0.0.9");
    ASSERT_EQ(internet.mode(), 1);
    pass();
    const auto [nonce, from] = query(server);
    ASSERT_NE(nonce, 0u);
    // Only the first entry has a usable key: the second has seven characters, the third contains
    // U. Bad entries are skipped one by one and do not spoil the answer.
    server.send(
        listAnswer(nonce, {listing("AB12", "ABCDEFGH", 3, 6), listing("CD34", "ABCDEFG"), listing("EF56", "ABCDEFGU")}),
        from);
    pass();

    ASSERT_EQ(internet.lists().gameCount(), 1u);
    LANGameInfo* game = internet.gameAt(0);
    EXPECT_STREQ(game->connectText.str(), "AB12-ABCDEFGH@127.0.0.9");
    EXPECT_EQ(utf8FromUnicode(game->gameName), "AB12-ABCDEFGH@127.0.0.9");
    // The 32-bit program CRC is folded by XOR of its halves: 0x1234 ^ 0x5678 = 0x444C.
    EXPECT_EQ(game->versionHash, 0x444C);
    EXPECT_EQ(game->protocolVersion, 8u);
    EXPECT_EQ(utf8FromUnicode(game->slotAt(0)->getName()), "Host");
    for (int slot = 0; slot < 8; ++slot) {
        const GameSlot* seat = game->slotAt(slot);
        EXPECT_EQ(seat->isHumanPlayer(), slot <= 2) << slot;
        EXPECT_EQ(seat->isOpen(), slot >= 3 && slot <= 5) << slot;
        EXPECT_EQ(seat->getState() == SLOT_CLOSED, slot >= 6) << slot;
        if (slot == 1 || slot == 2) {
            EXPECT_EQ(utf8FromUnicode(seat->getName()), "?");
        }
    }

    clock.advanceMilliseconds(5'000);
    pass();
    const auto [next, nextFrom] = query(server);
    ASSERT_NE(next, 0u);
    // The answer below no longer lists this game. While it is the current one its record must
    // survive, since m_currentGame points to it.
    internet.m_currentGame = game;
    server.send(listAnswer(next, {}), nextFrom);
    pass();
    internet.syncInternetGames(clock.multimediaTimeMs());
    EXPECT_EQ(internet.lists().gameCount(), 1u) << "the current game is kept";

    // With the pointer cleared nothing protects the record, and leaving the internet mode empties
    // the list.
    internet.m_currentGame = nullptr;
    internet.setMode(0);
    EXPECT_EQ(internet.lists().gameCount(), 0u);
}

// ---- Joining by invite text

TEST_F(InternetLobbyTest, TheInvitesServerIsAskedThreeTimesASecondApartThenNotFound)
{
    FakeRendezvousPort server(clock, net, 0x7F000009u);
    FakeRendezvousPort listed(clock, net, 0x7F00000Au);
    Tests::TestLobby& joiner = internetLobby("127.0.0.10");
    // An invite can be joined outside the internet mode, where the listed server gets no list
    // queries that would spoil the check that it is left alone.
    joiner.setMode(0);
    ASSERT_TRUE(joiner.joinByText("ab12-abcdefgh@127.0.0.9"));
    EXPECT_FALSE(joiner.joinByText("not an invite"));
    for (int query = 0; query < 3; ++query) {
        const std::vector<Tests::ReceivedRendezvous> sent = server.take();
        // Two datagrams make one try: type 1 from port 8088 and type 6 from the lobby's own port
        // 8086. The first pair is there before any pass, so joinByText sends it itself.
        ASSERT_EQ(sent.size(), 2u) << query;
        EXPECT_EQ(sent[0].message.type, 1);
        EXPECT_EQ(sent[0].length, 64u);
        EXPECT_EQ(sent[0].from.port, 8088);
        EXPECT_EQ(sent[1].message.type, 6);
        EXPECT_EQ(sent[1].length, 256u);
        EXPECT_EQ(sent[1].from.port, 8086);
        EXPECT_EQ(sent[1].message.code, "AB12");
        EXPECT_EQ(sent[1].message.protocolVersion, 8u);
        // Twenty passes bring the next try. After the third they are the last wait, at whose end
        // 14 is reported, once.
        for (int step = 0; step < 20; ++step)
            pass();
    }
    EXPECT_TRUE(listed.take().empty()) << "only the invite's server";
    EXPECT_EQ(joiner.joinResults, std::vector<int>{14});
}

TEST_F(InternetLobbyTest, ARefusalMovesToTheNextServerAndAnAnswerGivesTheTargets)
{
    FakeRendezvousPort first(clock, net, 0x7F000009u);
    FakeRendezvousPort second(clock, net, 0x7F00000Au);
    LobbyNeighbour& host = neighbour(0x7F000005u);
    Tests::TestLobby& joiner = internetLobby("127.0.0.9;127.0.0.10");
    joiner.setMode(0);
    ASSERT_TRUE(joiner.joinByText("AB12-ABCDEFGH"));
    const std::vector<Tests::ReceivedRendezvous> asked = first.take();
    ASSERT_EQ(asked.size(), 2u);
    RendezvousMessage refusal;
    refusal.type = 17;
    refusal.requestId = asked[1].message.requestId;
    refusal.status = 2;
    refusal.code = "AB12";
    first.send(refusal, asked[1].from);
    pass();
    // One pass is enough: a refusal skips the remaining tries at this server.
    const std::vector<Tests::ReceivedRendezvous> next = second.take();
    ASSERT_EQ(next.size(), 2u) << "the next server at once";

    RendezvousMessage found;
    found.type = 7;
    // Everything but the nonce is right. The wrong answer must be ignored without ending the
    // query, because the corrected one is accepted right after.
    found.requestId = next[1].message.requestId + 1;
    found.code = "AB12";
    found.addressLists[0][0] = wireFromNetAddress(makeIPv4Address(0x7F000005u, 8086));
    second.send(found, next[1].from);
    pass();
    host.transport->receive();
    RawDatagram hello;
    EXPECT_FALSE(host.transport->popRawDatagram(hello)) << "another nonce";
    found.requestId = next[1].message.requestId;
    second.send(found, next[1].from);
    pass();
    host.transport->receive();
    ASSERT_TRUE(host.transport->popRawDatagram(hello));
    LobbyMessage message;
    ASSERT_TRUE(decodeLobbyMessage(hello.bytes, std::size_t(hello.length), message));
    EXPECT_EQ(message.type, LobbyKind::JoinHello);
    // The host was greeted but has not replied, so the join is still open and no result is due.
    EXPECT_TRUE(joiner.joinResults.empty());
}

TEST_F(InternetLobbyTest, AHostWhoseServersAreSilentIsToldThereIsNoInvite)
{
    FakeRendezvousPort silent(clock, net, 0x7F000009u);
    Tests::TestLobby& host = internetLobby("127.0.0.9");
    host.createGame(UnicodeString(), false);
    ASSERT_EQ(host.createResults, std::vector<int>{0});
    int registrations = 0;
    for (int step = 0; step < 80; ++step) {
        pass();
        // The port is emptied on each pass, so every registration is counted once, whichever
        // transport it came over.
        for (const auto& received : silent.take())
            registrations += received.message.type == 3 ? 1 : 0;
    }
    EXPECT_EQ(registrations, 6) << "three tries over both transports";
    int none = 0;
    for (const auto& line : screens.chat)
        none +=
            utf8FromUnicode(UnicodeString(line.shown().c_str())).find("ORV:LanInviteNone") != std::string::npos ? 1 : 0;
    EXPECT_EQ(none, 1);
    EXPECT_TRUE(host.inviteText().empty());
}

TEST_F(InternetLobbyTest, AMemberTakesTheHostsRelayInformationBeforeTheStart)
{
    Tests::TestLobby& member = internetLobby("");
    member.enterGame(0x7F000005u);
    LobbyMessage info;
    info.type = LobbyKind::RelayInfo;
    info.text = "unresolved.example";
    info.relayGroupId = 0x77;
    info.relaySecret.fill(0x11);
    const RawDatagram from{};
    member.handleHostMessage(info, from);
    EXPECT_EQ(member.peerTable().relayServer().family, NetFamilyNone) << "a server that does not resolve";
    info.text = "127.0.0.9:9000";
    info.relayGroupId = 0;
    member.handleHostMessage(info, from);
    EXPECT_EQ(member.peerTable().relayServer().family, NetFamilyNone) << "no relay token";
    info.relayGroupId = 0x77;
    member.handleHostMessage(info, from);
    // Both refusals left the table empty and did not stop a later complete message. The port comes
    // from the text.
    EXPECT_TRUE(sameAddress(member.peerTable().relayServer(), makeIPv4Address(0x7F000009u, 9000)));
}

} // namespace
