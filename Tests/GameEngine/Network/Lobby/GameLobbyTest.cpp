// The lobby object on the datagram switch: its 50 ms pass, LAN broadcasts, the datagram dispatcher's
// channel and sender rules, the game list's limits, and the lobby chat with its commands.

#include "Tests/GameEngine/Network/Lobby/LobbyTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Tests::LobbyNeighbour;
using Tests::LobbyWorld;

constexpr uint32_t Local2 = 0x7F000002u;
constexpr uint32_t Local3 = 0x7F000003u;

// Filters by sender because the log belongs to the whole switch and can also hold datagrams of the
// neighbours.
std::size_t sentTo(const std::vector<Tests::DatagramSwitch::Sent>& log, uint32_t from)
{
    return std::size_t(std::count_if(log.begin(), log.end(), [&](const auto& sent) { return sent.from == from; }));
}

// ---- The pass

class GameLobbyPassTest : public LobbyWorld {};

TEST_F(GameLobbyPassTest, APassWithinFiftyMillisecondsDoesNothingThoughDatagramsWait)
{
    auto& lobby = makeLobby();
    lobby.update(); // the first pass runs at once
    neighbour(Local2).send(present("Bob"), Local1);
    // Bob's datagram already waits at the transport, but 49 ms after the first pass the update
    // returns without reading it. The next millisecond completes the interval.
    pass(49);
    EXPECT_EQ(lobby.findPlayer(Local2), nullptr);
    pass(1);
    ASSERT_NE(lobby.findPlayer(Local2), nullptr);
    EXPECT_EQ(lobby.findPlayer(Local2)->name, UnicodeString(u"Bob"));
}

TEST_F(GameLobbyPassTest, AScreenChangeBlocksIntakeAndExpiry)
{
    auto& lobby = makeLobby();
    auto& bob = neighbour(Local2);
    bob.send(present("Bob"), Local1);
    pass();
    ASSERT_NE(lobby.findPlayer(Local2), nullptr);

    screens.pending = true;
    neighbour(Local3).send(present("Carl"), Local1);
    // This is longer than the 20 seconds after which a silent player expires, so Bob would be gone
    // if expiry ran while the screen change is pending.
    pass(20'050);
    EXPECT_NE(lobby.findPlayer(Local2), nullptr); // not expired
    EXPECT_EQ(lobby.findPlayer(Local3), nullptr); // not received

    screens.pending = false;
    // One ordinary pass catches up on both: Bob's overdue entry goes, and Carl's datagram, which
    // waited at the transport all along, is read.
    pass();
    EXPECT_EQ(lobby.findPlayer(Local2), nullptr);
    EXPECT_NE(lobby.findPlayer(Local3), nullptr);
}

TEST_F(GameLobbyPassTest, ALocalTestInstanceBindsToItsLoopbackAddress)
{
    auto& lobby = makeLobby(3, false);
    EXPECT_EQ(lobby.localId(), Local3);
    EXPECT_EQ(lobby.bindAddress(), Local3);
    neighbour(Local2).send(present("Bob"), Local3);
    pass();
    EXPECT_NE(lobby.findPlayer(Local2), nullptr);
}

TEST_F(GameLobbyPassTest, ResetOutsideAGameSaysLeaveOnceAndInsideAGameNot)
{
    auto& lobby = makeLobby();
    net.clearLog();
    // messagesSent counts messages, not datagrams: the one leave below raises it by 1 while eight
    // datagrams appear in the log.
    const int32_t sent = lobby.messagesSent();
    lobby.reset();
    EXPECT_EQ(lobby.messagesSent(), sent + 1);
    EXPECT_EQ(sentTo(net.log(), Local1), 8u); // one datagram to each local instance
    for (const auto& datagram : net.log())
        EXPECT_EQ(datagram.length, 8u); // the empty LobbyLeave

    lobby.enterGame(lobby.localId());
    net.clearLog();
    // In a game the reset stays silent, so both the counter and the log must be as they were.
    lobby.reset();
    EXPECT_EQ(lobby.messagesSent(), sent + 1);
    EXPECT_TRUE(net.log().empty());
}

TEST_F(GameLobbyPassTest, ACountdownAtZeroClearsItselfBeforeStarting)
{
    auto& lobby = makeLobby();
    lobby.enterGame(lobby.localId());
    lobby.update();
    // The countdown is placed by hand so that the next pass finds it due with no seconds left.
    lobby.m_countdownDue = clock.multimediaTimeMs() + 50;
    lobby.m_countdownValue = 0;
    pass();
    EXPECT_EQ(lobby.starts, 1);
    // Zero means that no countdown runs. If the due time stayed set, the second pass below would
    // start the match again.
    EXPECT_EQ(lobby.m_countdownDue, 0u);
    pass();
    EXPECT_EQ(lobby.starts, 1);
}

TEST_F(GameLobbyPassTest, PlayerPresentEveryTenSecondsAcrossTheTimersWrap)
{
    auto& lobby = makeLobby();
    lobby.setPlayerName(u"  Ann:a  ");
    EXPECT_EQ(lobby.playerName(), UnicodeString(u"Ann_a")); // trimmed, the setup text's separator replaced
    net.clearLog();
    // Read after the name was set, so that whatever the name change itself sent is not counted.
    const int32_t sent = lobby.messagesSent();
    lobby.update();
    // 9,950 ms stays 50 ms short of the interval. The millisecond timer wraps within the ten
    // seconds, so the elapsed time has to come from an unsigned difference; comparing absolute
    // times would go wrong here.
    pass(9'950);
    EXPECT_EQ(lobby.messagesSent(), sent);
    pass(50); // 10 s after the name was set, past the wrap
    EXPECT_EQ(lobby.messagesSent(), sent + 1);
}

// ---- Broadcasts

class LobbyBroadcastTest : public LobbyWorld {
protected:
    // Four prefix lengths around the limit: /24 and /8 have a directed broadcast address, while
    // /31 and /32 leave no room for one. The interfaces are added before each test creates its
    // lobby.
    LobbyBroadcastTest()
    {
        interfaces.add(0xC0A80114u, 24); // 192.168.1.20/24
        interfaces.add(0x0A000005u, 8);  // 10.0.0.5/8
        interfaces.add(0xAC100001u, 31); // 172.16.0.1/31
        interfaces.add(0xAC110001u, 32); // 172.17.0.1/32
    }
    // Returns the targets in the order of sending, so the tests compare the order as well as the
    // set. The log is cleared first to keep out what the lobby sent earlier.
    std::vector<std::pair<uint32_t, uint16_t>> queryTargets()
    {
        net.clearLog();
        lobby->queryGames();
        std::vector<std::pair<uint32_t, uint16_t>> targets;
        for (const auto& sent : net.log())
            targets.emplace_back(sent.to, sent.toPort);
        return targets;
    }
};

TEST_F(LobbyBroadcastTest, UnboundEachPrefixUpToThirtyGetsItsDirectedBroadcastThenTheLimitedOne)
{
    makeLobby(0);
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {
        {0xC0A801FFu, 8086}, {0x0AFFFFFFu, 8086}, {0xFFFFFFFFu, 8086}};
    EXPECT_EQ(queryTargets(), expected);
}

TEST_F(LobbyBroadcastTest, BoundOnlyTheLimitedBroadcast)
{
    makeLobby(0, false);
    // Bound to one interface address, the lobby leaves out the directed broadcasts, even the one
    // for the subnet it is bound to.
    ASSERT_TRUE(lobby->setBindAddress(0xC0A80114u));
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {{0xFFFFFFFFu, 8086}};
    EXPECT_EQ(queryTargets(), expected);
}

TEST_F(LobbyBroadcastTest, ALocalTestInstanceReachesTheEightLoopbackInstancesOnly)
{
    makeLobby(2);
    std::vector<std::pair<uint32_t, uint16_t>> expected;
    for (uint32_t i = 1; i <= 8; ++i)
        expected.emplace_back(0x7F000000u + i, 8086);
    EXPECT_EQ(queryTargets(), expected);
}

TEST_F(LobbyBroadcastTest, TheInternetModeSendsNothing)
{
    makeLobby(0);
    // Mode 1 is the Internet lobby. The query must produce no datagram and must not count as a
    // sent message either.
    lobby->m_mode = 1;
    const int32_t sent = lobby->messagesSent();
    EXPECT_TRUE(queryTargets().empty());
    EXPECT_EQ(lobby->messagesSent(), sent);
}

TEST_F(LobbyBroadcastTest, OwnDatagramsAndOwnEndpoints)
{
    makeLobby(0);
    const NetAddress loopback = makeIPv4Address(0x7F000001u, 8086);
    // While unbound, loopback and each interface address count as the lobby's own, but only with
    // the lobby port 8086. The game port 8088 on the same address does not, nor does the
    // neighbouring address 10.0.0.6.
    EXPECT_TRUE(lobby->isOwnLobbyDatagram(loopback));
    EXPECT_TRUE(lobby->isOwnLobbyDatagram(makeIPv4Address(0x0A000005u, 8086)));
    EXPECT_FALSE(lobby->isOwnLobbyDatagram(makeIPv4Address(0x0A000005u, 8088)));
    EXPECT_FALSE(lobby->isOwnLobbyDatagram(makeIPv4Address(0x0A000006u, 8086)));

    // The same endpoint reported as the public one is listed once.
    lobby->m_publicLobbyEndpoint = wireFromNetAddress(makeIPv4Address(0xC0A80114u, 8086));
    WireAddressList lobbyEndpoints, gameEndpoints;
    lobby->collectOwnEndpoints(lobbyEndpoints, gameEndpoints);
    EXPECT_EQ(lobbyEndpoints[0].kind, 4);
    // The second entry is still unused, so the local endpoint and the equal public one took a
    // single place.
    EXPECT_EQ(lobbyEndpoints[1].kind, 0);
    EXPECT_EQ(gameEndpoints[0].port, 8088);

    ASSERT_TRUE(lobby->setBindAddress(0xC0A80114u));
    // Binding narrows the rule to the bound address, so a datagram from loopback now counts as
    // someone else's.
    EXPECT_FALSE(lobby->isOwnLobbyDatagram(loopback));
    EXPECT_TRUE(lobby->isOwnLobbyDatagram(makeIPv4Address(0xC0A80114u, 8086)));
}

TEST_F(LobbyBroadcastTest, ABroadcastOnTheSegmentReachesTheOtherLobbyButNotAsItsOwn)
{
    net.addSegment(0xC0A80100u, 24);
    makeLobby(0, false);
    ASSERT_TRUE(lobby->setBindAddress(0xC0A80114u));
    auto& other = neighbour(0xC0A80115u);
    other.send(present("Bob"), 0xC0A801FFu);
    lobby->setPlayerName(u"Self"); // its own PlayerPresent comes back and is not listed twice
    pass();
    EXPECT_NE(lobby->findPlayer(0xC0A80115u), nullptr);
    // The two entries are the lobby's own player and Bob.
    EXPECT_EQ(lobby->lists().playerCount(), 2u);
}

// ---- Dispatch

class LobbyDispatchTest : public LobbyWorld {
protected:
    // The state a refused datagram could touch, gathered for one comparison. The last-heard times
    // are part of it, so a datagram that merely refreshes an entry is noticed too. A new rule that
    // changes other state needs a field here, or the tests will not see it.
    struct Snapshot {
        std::vector<std::tuple<std::u16string, uint32_t, uint32_t>> games; // name, host, last heard
        std::vector<std::tuple<uint32_t, std::u16string, uint32_t>> players;
        const LANGameInfo* current = nullptr;
        int32_t sent = 0;
        int sessions = 0;
        std::size_t chatLines = 0;
        std::size_t earlyMessages = 0;
        int handled = 0;
        bool operator==(const Snapshot&) const = default;
    };
    // Walks the linked lists in their own order, so a mere reordering also makes two snapshots
    // differ.
    Snapshot snapshot() const
    {
        Snapshot s;
        for (const LANGameInfo* game = lobby->lists().firstGame(); game != nullptr; game = game->nextGame)
            s.games.emplace_back(game->gameName.str(), ipv4Value(game->hostAddress), game->lastHeard);
        for (const LobbyPlayer* player = lobby->lists().firstPlayer(); player != nullptr; player = player->next)
            s.players.emplace_back(player->address, player->name.str(), player->lastHeard);
        s.current = lobby->m_currentGame;
        s.sent = lobby->messagesSent();
        s.sessions = lobby->lobbyTransport().liveSessionCount();
        s.chatLines = screens.chat.size();
        s.earlyMessages = lobby->m_joinAttempt.earlyMessages.size();
        s.handled = lobby->handled;
        return s;
    }
    // Builds a datagram as the dispatcher receives it and so skips the network. The sealed flag is
    // simply set, without any encryption, which lets a test combine any sender, kind and channel.
    static RawDatagram datagramOf(const LobbyMessage& message, uint32_t from, bool sealed = false)
    {
        RawDatagram datagram;
        datagram.length = int32_t(encodeLobbyMessage(message, datagram.bytes, sizeof datagram.bytes));
        datagram.source = makeIPv4Address(from, 8086);
        datagram.peerId = from;
        datagram.wasSealed = sealed;
        return datagram;
    }
    static LobbyMessage ofKind(uint8_t kind)
    {
        LobbyMessage message;
        message.type = kind;
        return message;
    }
    // Keys for a sealed link between the lobby and `peer` (each side's send key is the other's
    // receive key).
    void link(LobbyNeighbour& peer)
    {
        uint8_t keys[64], mirrored[64];
        // The peer's address goes into the pattern so that two linked neighbours get different
        // keys.
        for (int i = 0; i < 64; ++i)
            keys[i] = uint8_t(i * 7 + peer.address);
        std::memcpy(mirrored, keys + 32, 32);
        std::memcpy(mirrored + 32, keys, 32);
        ASSERT_TRUE(lobby->lobbyTransport().addPeerSession(peer.address, 8086, keys));
        ASSERT_TRUE(peer.transport->addPeerSession(Local1, 8086, mirrored));
    }
    // Takes the real path, encryption and receive included, unlike datagramOf. It needs link()
    // first and returns false when the message cannot be encoded or the transport does not send
    // it.
    bool sendSealed(LobbyNeighbour& peer, const LobbyMessage& message)
    {
        uint8_t bytes[MaxLobbyMessageBytes];
        const std::size_t length = encodeLobbyMessage(message, bytes, sizeof bytes);
        return length != 0 && peer.transport->sendSealed(Local1, 8086, bytes, length);
    }
};

TEST_F(LobbyDispatchTest, DatagramsBreakingARuleChangeNothing)
{
    makeLobby();
    lobby->update();
    // Bob becomes a listed player who is not the host, and Local3 becomes the linked host, so the
    // rows below can fail on the sender rule alone.
    neighbour(Local2).send(present("Bob"), Local1);
    pass();
    auto& host = neighbour(Local3);
    link(host);
    lobby->enterGame(Local3);
    lobby->m_inLobby = true; // a listed-game state in which lobby chat and announcements count

    RawDatagram empty = datagramOf(present("X"), Local2);
    // The bytes remain a valid message here and in the next case, so only the length can be the
    // reason for the refusal.
    empty.length = 0;
    RawDatagram tooLong = datagramOf(present("X"), Local2);
    tooLong.length = 1281;
    RawDatagram otherMagic = datagramOf(present("X"), Local2);
    otherMagic.bytes[2] = 'X';
    RendezvousMessage rendezvous;
    rendezvous.type = 2;
    rendezvous.requestId = 7;
    RawDatagram fromNoServer;
    fromNoServer.length = int32_t(encodeRendezvousMessage(rendezvous, fromNoServer.bytes, sizeof fromNoServer.bytes));
    fromNoServer.source = makeIPv4Address(0x7F000009u, 8090);
    fromNoServer.peerId = 0x7F000009u;
    LobbyMessage stream = ofKind(LobbyKind::StreamData);
    LobbyMessage setup = ofKind(LobbyKind::SetupText);
    setup.longText = "x";

    struct Row {
        const char* what;
        RawDatagram datagram;
        // The transport the datagram came in on: 0 for the lobby's, 1 for the game's.
        int index;
    };
    const std::vector<Row> rows = {
        {"length 0", empty, 0},
        {"length 1281", tooLong, 0},
        {"unknown magic", otherMagic, 0},
        {"StreamData plain", datagramOf(stream, Local3), 0},
        {"StreamData sealed on the game transport", datagramOf(stream, Local3, true), 1},
        {"session message plain from the host", datagramOf(setup, Local3), 0},
        {"sealed session message from a non-host", datagramOf(setup, Local2, true), 0},
        {"rendezvous message from no server", fromNoServer, 0},
        {"chat from an unlisted player", datagramOf(chat("hi"), 0x7F000007u), 0},
        {"sealed PlayerPresent", datagramOf(present("Eve"), 0x7F000007u, true), 0},
    };
    for (const Row& row : rows) {
        // The row's text doubles as a switch: a lower-case s at the start clears the flag, which
        // also covers the sealed PlayerPresent row, while StreamData with its capital keeps it
        // set. Renaming a row can change what it tests.
        lobby->m_inLobby = row.what[0] != 's'; // session messages count only in a game
        // Taken after the flag is set, and anew for each row, so a failing row does not make the
        // following ones fail.
        const Snapshot before = snapshot();
        lobby->dispatchDatagram(row.datagram, row.index);
        EXPECT_EQ(snapshot(), before) << row.what;
    }

    // The host's sealed message passes; the same datagram captured and sent again does not.
    lobby->m_inLobby = false;
    // Capturing is on for this one send, so the last captured datagram is exactly the sealed setup
    // message.
    net.setCapture(true);
    ASSERT_TRUE(sendSealed(host, setup));
    net.setCapture(false);
    pass();
    EXPECT_EQ(lobby->handled, 1);
    const Snapshot before = snapshot();
    // The bytes are identical, sender included, and the seal is still valid; what stops them is
    // that they were already received once. The handled counter in the snapshot would show a
    // second delivery.
    host.sendBytes(net.captured().back().bytes, Local1);
    pass();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LobbyDispatchTest, ALiveListingIsNotTakenOverByAnotherAddressUntilTwentySecondsPassed)
{
    makeLobby();
    lobby->dispatchDatagram(datagramOf(announcement(0x1234), Local2), 0);
    ASSERT_EQ(lobby->lists().gameCount(), 1u);
    const LANGameInfo* game = lobby->lists().firstGame();
    const uint32_t heard = game->lastHeard;

    // Exactly 20 seconds still protects the listing; the takeover needs one millisecond more.
    clock.setMultimediaTimeMs(heard + 20'000);
    const Snapshot before = snapshot();
    lobby->dispatchDatagram(datagramOf(announcement(0x1234, "Other"), Local3), 0);
    EXPECT_EQ(snapshot(), before);

    clock.setMultimediaTimeMs(heard + 20'001);
    lobby->dispatchDatagram(datagramOf(announcement(0x1234, "Other"), Local3), 0);
    ASSERT_EQ(lobby->lists().gameCount(), 1u);
    // The entry is changed in place: the pointer taken before the takeover shows the new host, and
    // the count stays at 1.
    EXPECT_EQ(ipv4Value(game->hostAddress), Local3);
    EXPECT_EQ(game->lastHeard, heard + 20'001);
}

TEST_F(LobbyDispatchTest, AnUnparsableSetupTextRemovesTheListing)
{
    makeLobby();
    const auto datagram = [](const LobbyMessage& message) { return datagramOf(message, Local2); };
    lobby->dispatchDatagram(datagram(announcement(0x42)), 0);
    ASSERT_EQ(lobby->lists().gameCount(), 1u);
    // The listing is named after the game's id as sixteen hexadecimal digits.
    EXPECT_EQ(lobby->lists().firstGame()->gameName, UnicodeString(u"0000000000000042"));
    EXPECT_EQ(screens.games.rows.size(), 1u);
    // Same id and same sender as the listed game, so the setup text is the one thing wrong. The
    // listing and its row on the screen must both go.
    LobbyMessage broken = announcement(0x42);
    broken.longText = "not a setup";
    lobby->dispatchDatagram(datagram(broken), 0);
    EXPECT_EQ(lobby->lists().gameCount(), 0u);
    EXPECT_TRUE(screens.games.rows.empty());
}

TEST_F(LobbyDispatchTest, SixtyFourGamesAtMostAndFourFromOneSource)
{
    makeLobby();
    for (uint64_t id = 1; id <= 5; ++id)
        lobby->dispatchDatagram(datagramOf(announcement(id), Local2), 0);
    EXPECT_EQ(lobby->lists().gameCount(), 4u); // the fifth from one address is not listed
    // A listed game of that source is still refreshed.
    lobby->dispatchDatagram(datagramOf(announcement(4), Local2), 0);
    EXPECT_EQ(lobby->lists().gameCount(), 4u);

    // Four games are listed already, and each new source adds its full four, so 15 sources fill
    // the remaining 60 places. The source number shifted above the id keeps all ids distinct, the
    // highest being 0x1804.
    for (uint32_t source = 0; lobby->lists().gameCount() < 64; ++source)
        for (uint64_t id = 1; id <= 4; ++id)
            lobby->dispatchDatagram(datagramOf(announcement((uint64_t(source + 10) << 8) | id), 0x0A000000u + source),
                                    0);
    // A fresh id from an address without any listing, so the limit of four per source cannot be
    // what refuses it.
    lobby->dispatchDatagram(datagramOf(announcement(0xFFFF), 0x0B000001u), 0);
    EXPECT_EQ(lobby->lists().gameCount(), 64u);
    EXPECT_EQ(lobby->findGameByName(gameIdText(0xFFFF)), nullptr);
}

TEST_F(LobbyDispatchTest, TheHostsMessagesBeforeItsAcceptanceAreKeptUpToEight)
{
    makeLobby();
    // Puts the lobby by hand into the middle of a join: the challenge has been taken and the
    // acceptance of host Local3 is awaited.
    lobby->m_joinAttempt.active = true;
    lobby->m_joinAttempt.challengeTaken = true;
    lobby->m_joinAttempt.hostId = Local3;
    for (int i = 0; i < 9; ++i)
        lobby->dispatchDatagram(datagramOf(ofKind(LobbyKind::SlotKey), Local3, true), 0);
    lobby->dispatchDatagram(datagramOf(ofKind(LobbyKind::SlotKey), Local2, true), 0);
    EXPECT_EQ(lobby->m_joinAttempt.earlyMessages.size(), 8u);
    lobby->dispatchDatagram(datagramOf(ofKind(LobbyKind::JoinAccepted), Local3, true), 0);
    // The acceptance goes to its handler at once instead of into the full buffer. The count of 1
    // also shows that none of the kept messages had been handled before.
    EXPECT_EQ(lobby->handled, 1);
}

TEST_F(LobbyDispatchTest, LeaveRemovesAPlayerAtOnceAndQueriesAreAnsweredWithinTheLimit)
{
    makeLobby();
    lobby->setPlayerName(u"Self");
    auto& bob = neighbour(Local2);
    bob.send(present("Bob"), Local1);
    pass();
    ASSERT_EQ(screens.players.rows.size(), 2u);
    LobbyMessage leave;
    leave.type = LobbyKind::LobbyLeave;
    bob.send(leave, Local1);
    // An ordinary pass is enough; the player does not linger until the 20 second expiry.
    pass();
    EXPECT_EQ(lobby->findPlayer(Local2), nullptr);
    ASSERT_EQ(screens.players.rows.size(), 1u);

    const int32_t sent = lobby->messagesSent();
    LobbyMessage query;
    query.type = LobbyKind::LobbyQuery;
    query.protocolVersion = 8;
    // The clock stands still during the loop, so the limiter regains nothing: of twelve queries
    // ten are answered and two are dropped.
    for (int i = 0; i < 12; ++i)
        lobby->dispatchDatagram(datagramOf(query, Local2), 0);
    EXPECT_EQ(lobby->messagesSent(), sent + 10); // the burst of the query limiter
}

// ---- Chat

class LobbyChatTest : public LobbyWorld {
protected:
    // Gives an empty text when there is no line yet, so a missing answer fails the comparison
    // instead of reading past the list.
    std::u16string lastLine() const { return screens.chat.empty() ? u"" : screens.chat.back().shown(); }
};

TEST_F(LobbyChatTest, ReceivedLinesKindsAndTheSendersBurst)
{
    makeLobby();
    lobby->update();
    auto& bob = neighbour(Local2);
    bob.send(present("Bob"), Local1);
    pass();
    // No shown kind is numbered 7, so the lobby has to fall back to a normal line rather than drop
    // the text.
    bob.send(chat("wave", 7), Local1);
    pass();
    ASSERT_EQ(screens.chat.size(), 1u);
    EXPECT_EQ(lastLine(), u"[Bob] wave"); // kind 7 shows as a normal line
    EXPECT_EQ(screens.chat.back().color, 0xFFFFFFFFu);
    EXPECT_TRUE(screens.chat.back().filtered);
    bob.send(chat("waves", 1), Local1);
    pass();
    // Kind 1 puts the name before the text without brackets, in a colour of its own and with the
    // filtered flag off.
    EXPECT_EQ(lastLine(), u"Bob waves");
    EXPECT_EQ(screens.chat.back().color, 0xFFFF00FFu);
    EXPECT_FALSE(screens.chat.back().filtered);

    // Eleven lines within one millisecond once the bucket is full again: the eleventh is dropped.
    pass(5'000);
    // Five seconds refill the sender's bucket but stay below the expiry time, so Bob is still
    // listed and his chat still counts. Clearing the lines leaves just the burst to be counted.
    screens.chat.clear();
    for (int i = 0; i < 11; ++i)
        bob.send(chat("x" + std::to_string(i)), Local1);
    pass();
    EXPECT_EQ(screens.chat.size(), 10u);
}

TEST_F(LobbyChatTest, SentLinesAreCutToOneHundredCharactersAndShownAtOnce)
{
    makeLobby();
    lobby->setPlayerName(u"Ann");
    auto& bob = neighbour(Local2);
    lobby->sendChat(UnicodeString(std::u16string(150, u'a').c_str()), 1);
    EXPECT_EQ(lastLine(), u"Ann " + std::u16string(100, u'a'));
    // The sender's own action line has another colour than the 0xFFFF00FF of a received one.
    EXPECT_EQ(screens.chat.back().color, 0xFF80FFFFu);
    RawDatagram received;
    // The comma runs receive() before each pop, so the transport is read again on every turn, and
    // the loop ends when nothing is left.
    while (bob.transport->receive(), bob.transport->popRawDatagram(received)) {
        LobbyMessage message;
        ASSERT_TRUE(decodeLobbyMessage(received.bytes, std::size_t(received.length), message));
        if (message.type == LobbyKind::LobbyChat) {
            // The cut applies to what is sent, not just to the line shown locally.
            EXPECT_EQ(message.longText, std::string(100, 'a'));
            EXPECT_EQ(message.playerName, "Ann");
            return;
        }
    }
    ADD_FAILURE() << "no LobbyChat reached the other instance";
}

TEST_F(LobbyChatTest, CommandsAndTheirAnswers)
{
    makeLobby();
    struct Row {
        const char16_t* typed;
        const char16_t* answer;
    };
    // The rows fix the parsing: names are case-sensitive, so /Servers is unknown; runs of spaces
    // count as one separator; and add takes exactly one argument. Unknown and malformed commands
    // get the same help answer.
    const Row rows[] = {
        {u"/server", u"ORV:InternetNoServers"},
        {u"/servers", u"ORV:InternetNoServers"},
        {u"/server add", u"ORV:InternetCommands"},
        {u"/Servers", u"ORV:InternetCommands"},
        {u"/server add a b", u"ORV:InternetCommands"},
        {u"/server drop a", u"ORV:InternetCommands"},
        {u"/server  add   a.example", u"ORV:InternetServerUnchanged"},
        {u"/nothing", u"ORV:InternetCommands"},
        {u"/return", u"ORV:ReturnNone"},
        {u"/public", u"ORV:InternetOnlyHost"},
    };
    const int32_t sent = lobby->messagesSent();
    for (const Row& row : rows) {
        lobby->sendChat(row.typed, 0);
        // The typed text is narrowed character by character for the failure message, which works
        // because the rows are plain ASCII.
        EXPECT_EQ(lastLine(), row.answer)
            << std::string(row.typed, row.typed + std::char_traits<char16_t>::length(row.typed));
        EXPECT_EQ(screens.chat.back().color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(lobby->messagesSent(), sent); // commands send nothing
    // The refused /public must leave the flag off; the lobby is not hosting a game here.
    EXPECT_FALSE(lobby->m_publicListing);
}

TEST_F(LobbyChatTest, PublicTwiceByTheHostIsListedBothTimesAndRefreshedOnce)
{
    makeLobby();
    // Hosting the game itself is what permits /public.
    lobby->enterGame(lobby->localId());
    lobby->sendChat(u"/public", 0);
    EXPECT_EQ(lastLine(), u"ORV:InternetListed");
    lobby->sendChat(u"/public", 0);
    EXPECT_EQ(lastLine(), u"ORV:InternetListed");
    // The second /public gets the same answer but changes nothing, so no second refresh follows.
    // /private does change the listing and brings the count to 2.
    EXPECT_EQ(lobby->registrationRefreshes, 1);
    lobby->sendChat(u"/private", 0);
    EXPECT_EQ(lastLine(), u"ORV:InternetPrivate");
    EXPECT_EQ(lobby->registrationRefreshes, 2);
    EXPECT_EQ(screens.chat.back().box, LobbyChatBox::LanSetup);
}

TEST_F(LobbyChatTest, InTheInternetLobbyChatIsRefused)
{
    makeLobby();
    lobby->m_mode = 1;
    const int32_t sent = lobby->messagesSent();
    lobby->sendChat(u"hello", 0);
    // The refusal is a local line in place of the chat text, and nothing goes out.
    EXPECT_EQ(lastLine(), u"ORV:InternetNoLobbyChat");
    EXPECT_EQ(lobby->messagesSent(), sent);
}

TEST_F(LobbyChatTest, SlotColoursByNameAndWhiteForAnUnknownSender)
{
    MultiplayerColorDefinition* purple = multiplayer.newColorDefinition(); // index 4
    purple->setColor({0.5f, 0.0f, 0.5f});
    // Taken from the definition rather than written out, so the test does not depend on how the
    // float components are rounded.
    const uint32_t third = purple->color;
    makeLobby();
    // Puts Local2 into slot 3, whose colour the next line sets to the new definition.
    LANGameInfo* game = lobby->enterGame(lobby->localId(), {{3, Local2}});
    game->getLANSlot(3)->setColor(4);
    lobby->showChatLine(u"p3", Local2, u"hi", 0); // the name ignoring case
    EXPECT_EQ(screens.chat.back().color, third);
    // White is the fallback colour, so if purple came out white the check above would also pass
    // without any slot lookup.
    EXPECT_NE(third, 0xFFFFFFFFu);
    lobby->showChatLine(u"Stranger", 0x7F000009u, u"hi", 0);
    EXPECT_EQ(screens.chat.back().color, 0xFFFFFFFFu);

    // A started match shows lines only on the score screen, while the shell is shown.
    game->startGame(1);
    const std::size_t lines = screens.chat.size();
    lobby->showChatLine(u"p3", Local2, u"later", 0);
    EXPECT_EQ(screens.chat.size(), lines);
    // The match is still running its started state; showing the shell alone lets the same line
    // through, now into the score screen's box.
    screens.shellShown = true;
    lobby->showChatLine(u"p3", Local2, u"later", 0);
    EXPECT_EQ(screens.chat.back().box, LobbyChatBox::ScoreScreen);
}

TEST_F(LobbyChatTest, TheJoinCodeLineShowsOncePerGame)
{
    makeLobby();
    LANGameInfo* game = lobby->enterGame(lobby->localId());
    lobby->m_gameKeyPending = true;
    // The pass finds the key missing and must leave the line pending, or it could not appear once
    // the key arrives.
    lobby->update();
    EXPECT_TRUE(screens.chat.empty()); // slot 0's key is not known yet
    KeyPair keys;
    ASSERT_TRUE(generateKeyPair(&keys));
    game->storePeerPublicKey(0, keys.publicKey);
    pass();
    // The second pass has the key as well and must not repeat the line.
    pass();
    ASSERT_EQ(screens.chat.size(), 1u);
    EXPECT_EQ(lastLine(), u"ORV:LanGameKeyHost");
}

TEST_F(LobbyChatTest, ThePlayerListKeepsItsSelection)
{
    makeLobby();
    lobby->setPlayerName(u"Self");
    neighbour(Local2).send(present("Bob"), Local1);
    pass();
    ASSERT_EQ(screens.players.rows.size(), 2u);
    // Finds a row by the player id stored in its item pointer, since the row numbers shift when
    // the list is sorted again. Returns -1 if the player has no row.
    const auto rowOf = [&](uint32_t id) {
        for (std::size_t i = 0; i < screens.players.rows.size(); ++i)
            if (screens.players.rows[i].item == reinterpret_cast<const void*>(uintptr_t(id)))
                return int(i);
        return -1;
    };
    screens.players.selected = rowOf(Local2);
    neighbour(Local3).send(present("Adam"), Local1); // sorts first
    pass();
    ASSERT_EQ(screens.players.rows.size(), 3u);
    // Adam's arrival moves Bob down one row, so keeping the old row number would now select
    // somebody else; the selection has to follow the player.
    EXPECT_EQ(screens.players.selected, rowOf(Local2));
    EXPECT_EQ(screens.players.rows[0].text, u"Adam");
}

} // namespace
