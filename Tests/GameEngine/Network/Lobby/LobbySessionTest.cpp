// Lobby games between lobby objects on the datagram switch: the join handshake from both sides and
// its guards, the host's and the member's sessions, and the peer table's probes and relay moves.
// Each lobby stands for a process of its own: a pass makes it TheGameLobby with its own screens.

#include "GameEngine/Network/KeyLabels.h"
#include "Tests/GameEngine/Network/Lobby/LobbySessionWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using Tests::LobbyNeighbour;
using Tests::TestLobby;

using Tests::HostAddress;
using Tests::SessionWorld;

// ---- Joining

class LobbyJoinTest : public SessionWorld {};

TEST_F(LobbyJoinTest, TwoPlayersJoinAndAreSeatedWithTheirKeys)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    EXPECT_EQ(host.seated, std::vector<int>{1});
    EXPECT_EQ(host.currentGame()->slotAt(1)->getName(), UnicodeString(u"Bob"));
    // A player id is derived from the public key, so both sides can compute it without having to
    // agree on a number.
    EXPECT_EQ(bob.localId(), peerIdentityFromKey(bob.m_identityKeys.publicKey));
    EXPECT_EQ(bob.slotOfPlayer(host.localId()), 0);
    EXPECT_EQ(bob.currentGame()->getLocalSlot(), 1);
    // The member's return token is the one the host drew for the seat.
    EXPECT_EQ(bob.m_returnToken, host.m_hostState.returnTokens[1]);
    // Two untouched arrays would also pass the equality check above; this shows that a token was
    // really drawn and delivered.
    EXPECT_NE(bob.m_returnToken, (std::array<uint8_t, 16>{}));
    // Sealed both ways: the host's peer information at once, its setup text within 5 s.
    EXPECT_TRUE(stepUntil([&] { return !bob.setupChanges.empty(); }, 110));
    EXPECT_NE(std::count(bob.hostKinds.begin(), bob.hostKinds.end(), LobbyKind::SlotKey), 0);
}

TEST_F(LobbyJoinTest, ASilentHostEndsTheJoinAfterEightSeconds)
{
    TestLobby& joiner = station(2, u"Bob");
    // The neighbour announces a game and then never speaks again, so the game gets listed but the
    // joiner's hello goes unanswered.
    LobbyMessage listed = announcement(0x77);
    auto& silent = neighbour(0x7F000003u);
    silent.send(listed, 0x7F000002u);
    step();
    ASSERT_EQ(joiner.lists().gameCount(), 1u);
    as(joiner, [&] { joiner.joinListedGame(joiner.gameAt(0)); });
    const uint32_t started = clock.multimediaTimeMs();
    stepUntil([&] { return !joiner.joinResults.empty(); }, 200);
    ASSERT_EQ(joiner.joinResults, std::vector<int>{1});
    // The signed difference of two unsigned timer values stays right when the timer wraps between
    // them.
    const int32_t took = int32_t(clock.multimediaTimeMs() - started);
    EXPECT_GE(took, 8'000);
    EXPECT_LT(took, 8'050);
    EXPECT_TRUE(joiner.m_joinFailureDetail.isEmpty()); // a listed game: no address detail

    // By address the detail names both ports.
    as(joiner, [&] { joiner.joinByPeerId(0x7F000003u); });
    stepUntil([&] { return joiner.joinResults.size() == 2; }, 200);
    EXPECT_EQ(joiner.joinResults.back(), 1);
    EXPECT_EQ(joiner.m_joinFailureDetail, UnicodeString(u"ORV:LanNoAnswer"));
    // A join that fails must leave no game transport behind.
    EXPECT_EQ(joiner.gameTransport(), nullptr);
}

TEST_F(LobbyJoinTest, AHostMissingTheExpectedKeyEndsTheJoinBeforeAnyRequest)
{
    TestLobby& host = hostGame();
    TestLobby& joiner = station(2, u"Bob");
    // A listed game's join key that is not the host's.
    as(joiner, [&] {
        // The order matters: joinByPeerId starts the attempt, and the expected key is put into it
        // before a pass can run, so the host's challenge is compared with the wrong key. The code
        // 13 reports that mismatch.
        joiner.joinByPeerId(HostAddress);
        joiner.m_joinAttempt.hasJoinKey = true;
        joiner.m_joinAttempt.joinKey = {1, 2, 3, 4, 5};
    });
    stepUntil([&] { return !joiner.joinResults.empty(); });
    EXPECT_EQ(joiner.joinResults, std::vector<int>{13});
    // One more pass gives a request that had been sent time to reach the host, so the zero count
    // below means that none went out.
    step();
    EXPECT_EQ(host.joinRequests, 0);

    // The same with a typed join code that is not the host's.
    as(joiner, [&] {
        joiner.joinByPeerId(HostAddress);
        joiner.m_joinAttempt.expectedJoinCode = "0000-0000";
    });
    stepUntil([&] { return joiner.joinResults.size() == 2; });
    EXPECT_EQ(joiner.joinResults.back(), 13);
    EXPECT_EQ(host.joinRequests, 0);
}

TEST_F(LobbyJoinTest, RefusalsFitTheHelloTheyAnswer)
{
    TestLobby& host = hostGame();
    auto& asker = neighbour(0x7F000005u);
    LobbyMessage hello = ofKind(LobbyKind::JoinHello);
    // The host speaks version 8, so a hello with 7 draws the version refusal, reason 11.
    hello.protocolVersion = 7;
    uint8_t bytes[MaxLobbyMessageBytes];
    // The size of the hello is the limit for its answer: a refusal may take at most these 92
    // bytes, which keeps a reply no larger than the datagram that caused it.
    ASSERT_EQ(encodeLobbyMessage(hello, bytes, sizeof bytes), 92u);
    net.setCapture(true);
    asker.send(hello, HostAddress);
    step();
    RawDatagram answer;
    LobbyMessage refusal;
    // The next refusal the asker received (the host's announcements reach it too).
    const auto nextRefusal = [&] {
        // Datagrams are fetched once per call, then taken off the queue until a refusal turns up.
        // Others are discarded on the way, and whatever follows the refusal stays queued for the
        // next call.
        asker.transport->receive();
        while (asker.transport->popRawDatagram(answer))
            if (decodeLobbyMessage(answer.bytes, std::size_t(answer.length), refusal) &&
                refusal.type == LobbyKind::JoinRefused)
                return true;
        return false;
    };
    ASSERT_TRUE(nextRefusal());
    EXPECT_LE(answer.length, 92);
    EXPECT_EQ(refusal.reason, 11);
    EXPECT_EQ(refusal.protocolVersion, 8u);

    // A tighter limit cuts the version text; below the empty text's size nothing goes out.
    const NetAddress to = makeIPv4Address(0x7F000005u, 8086);
    // With a limit of 24 bytes two characters of version text fit, so a refusal with empty text
    // takes 22. The limit of 21 below is one byte short of that, and sendRefusal returns false
    // without sending.
    as(host, [&] { EXPECT_TRUE(host.sendRefusal(to, 5, 11, 24)); });
    ASSERT_TRUE(nextRefusal());
    EXPECT_EQ(answer.length, 24);
    EXPECT_EQ(refusal.versionText.size(), 2u);
    as(host, [&] { EXPECT_FALSE(host.sendRefusal(to, 5, 11, 21)); });
    EXPECT_FALSE(nextRefusal());
}

TEST_F(LobbyJoinTest, VersionAndDataRefusalsReachTheJoiner)
{
    TestLobby& host = hostGame();
    TestLobby& joiner = station(2, u"Bob");
    // A version refusal from the target before any challenge, with the host's version text.
    as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
    // The refusal is built by hand and dispatched straight into the joiner, without a pass in
    // between, so it is certain to arrive before any challenge. Source and peer id both name the
    // host that the joiner asked.
    LobbyMessage refusal = ofKind(LobbyKind::JoinRefused);
    refusal.reason = 11;
    refusal.protocolVersion = 9;
    refusal.versionText = "2.0";
    RawDatagram datagram;
    datagram.length = int32_t(encodeLobbyMessage(refusal, datagram.bytes, sizeof datagram.bytes));
    datagram.source = makeIPv4Address(HostAddress, 8086);
    datagram.peerId = HostAddress;
    as(joiner, [&] { joiner.dispatchDatagram(datagram, 0); });
    EXPECT_EQ(joiner.joinResults, std::vector<int>{11});
    EXPECT_EQ(joiner.m_joinFailureDetail, UnicodeString(u"ORV:LanVersionDetail"));

    // The host refuses another data stamp: the joiner built its request before the stamp changed.
    as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
    // Waiting for the encoded request fixes the old stamp in it. A stamp changed earlier could
    // have gone into the request too, and the host would then have found nothing to refuse.
    ASSERT_TRUE(stepUntil([&] { return !joiner.m_joinAttempt.request.empty(); }));
    global.setGameDataCRC(global.getGameDataCRC() + 1);
    stepUntil([&] { return joiner.joinResults.size() == 2; });
    EXPECT_EQ(joiner.joinResults.back(), 12);
    // The refused joiner took no seat: the host is still the one human in its game.
    EXPECT_EQ(humans(host), 1);
}

TEST_F(LobbyJoinTest, ALostAcceptanceGetsTheSameSeatAndToken)
{
    TestLobby& host = hostGame();
    TestLobby& joiner = station(2, u"Bob");
    as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
    ASSERT_TRUE(stepUntil([&] { return joiner.m_joinAttempt.challengeTaken; }));
    // The cut works in one direction. The joiner's requests still reach the host, which seats him,
    // but the acceptance is lost on its way back.
    net.setCut(HostAddress, 0x7F000002u, true);
    ASSERT_TRUE(stepUntil([&] { return !host.seated.empty(); }));
    // The token is copied before the link is restored, so a seat handed out a second time with a
    // fresh token would show in the comparison at the end.
    const auto token = host.m_hostState.returnTokens[1];
    step();
    step();
    net.setCut(HostAddress, 0x7F000002u, false);
    ASSERT_TRUE(stepUntil([&] { return !joiner.joinResults.empty(); }));
    EXPECT_EQ(joiner.joinResults, std::vector<int>{0});
    // A single entry means that the acceptance which finally arrived belongs to the existing seat;
    // a second seating would have added another entry.
    EXPECT_EQ(host.seated, std::vector<int>{1});
    EXPECT_EQ(humans(host), 2);
    EXPECT_EQ(joiner.currentGame()->getLocalSlot(), 1);
    EXPECT_EQ(joiner.m_returnToken, token);
}

TEST_F(LobbyJoinTest, ATakenNameAndAFullMapAreRefused)
{
    TestLobby& host = hostGame();
    TestLobby& first = station(2, u"Bob");
    TestLobby& second = station(3, u"Bob");
    ASSERT_TRUE(join(first, host));
    as(second, [&] { second.joinByPeerId(HostAddress); });
    stepUntil([&] { return !second.joinResults.empty(); });
    // Reason 3 stands for a name already in use; the names are equal while the two identities
    // differ.
    EXPECT_EQ(second.joinResults, std::vector<int>{3});

    // The map holds two players: an observer does not count, the next player does.
    LANGameInfo* game = host.currentGame();
    TestLobby& third = station(4, u"Cy");
    // Bob leaves slot 1 and an observer is written into slot 2. The host and the observer are then
    // two humans but one player, so Cy still fits on a map for two, and Dee, as the third player,
    // is refused with reason 2.
    as(host, [&] {
        host.removeMember(1, true);
        game->getLANSlot(2)->setState(SLOT_PLAYER, u"Watcher", 0x7F0000AAu);
        game->getLANSlot(2)->setPlayerTemplate(PLAYERTEMPLATE_OBSERVER);
    });
    ASSERT_TRUE(join(third, host));
    TestLobby& fourth = station(5, u"Dee");
    as(fourth, [&] { fourth.joinByPeerId(HostAddress); });
    stepUntil([&] { return !fourth.joinResults.empty(); });
    EXPECT_EQ(fourth.joinResults, std::vector<int>{2});
}

TEST_F(LobbyJoinTest, SessionMessagesOvertakingTheAcceptanceAreAppliedAfterIt)
{
    TestLobby& host = hostGame();
    TestLobby& joiner = station(2, u"Bob");
    as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
    ASSERT_TRUE(stepUntil([&] { return joiner.m_joinAttempt.challengeTaken; }));
    // The joiner must not receive the originals, so the link is cut while the capture keeps copies
    // of what the host sends. Capture ends with the seating so that later traffic does not mix in.
    net.setCut(HostAddress, 0x7F000002u, true);
    net.setCapture(true);
    ASSERT_TRUE(stepUntil([&] { return !host.seated.empty(); }));
    net.setCapture(false);
    // What the host sent the joiner on seating it: the acceptance, then the seats' SlotKeys.
    std::vector<std::vector<uint8_t>> sent;
    for (const auto& datagram : net.captured())
        if (datagram.from == HostAddress && datagram.to == 0x7F000002u)
            sent.push_back(datagram.bytes);
    // The replay needs three datagrams: index 0 is the acceptance, 1 and 2 are the SlotKeys. With
    // fewer, the indexing below would run past the end.
    ASSERT_GE(sent.size(), 3u);
    net.setCut(HostAddress, 0x7F000002u, false);
    const NetAddress to = makeIPv4Address(0x7F000002u, 8086);
    // The SlotKeys go out first and the acceptance last. They are sent from the host's own
    // transport, so the joiner sees them come from the host's address.
    for (std::size_t i = 1; i < 3; ++i)
        host.lobbyTransport().sendRaw(to, sent[i].data(), sent[i].size());
    host.lobbyTransport().sendRaw(to, sent[0].data(), sent[0].size());
    // One pass of the joiner alone takes in all three datagrams. The host does not run, so it adds
    // no newer messages, and the list of kinds can be compared exactly.
    as(joiner, [&] { clock.advanceMilliseconds(50), joiner.update(); });
    ASSERT_EQ(joiner.joinResults, std::vector<int>{0});
    EXPECT_EQ(joiner.hostKinds, (std::vector<uint8_t>{LobbyKind::SlotKey, LobbyKind::SlotKey}));
    EXPECT_EQ(joiner.peerTable().entry(0).knownAddresses[0].kind, 4); // slot 0's addresses applied
}

// ---- The host's guards

class LobbyHostGuardTest : public SessionWorld {
protected:
    // The joiner's encoded JoinRequest, kept from reaching the host.
    // The joiner's hello reaches the host, its request does not (the joiner runs no further pass).
    std::vector<uint8_t> capturedRequest(TestLobby& joiner)
    {
        // The join is cut into single passes: the hello goes out here, the host answers with its
        // challenge in the pass after it, and the joiner then builds its request while its own
        // sending direction is cut.
        as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
        passHostOnly();
        net.setCut(joiner.bindAddress(), HostAddress, true);
        as(joiner, [&] { joiner.update(); });
        // The link is restored before returning, so a test can later send the kept bytes from the
        // joiner's address.
        net.setCut(joiner.bindAddress(), HostAddress, false);
        EXPECT_TRUE(joiner.m_joinAttempt.challengeTaken);
        return joiner.m_joinAttempt.request;
    }
    // Sends raw bytes so that they arrive from the given address. A station bound to that address
    // lends its own transport; otherwise a neighbour is set up there.
    void sendAs(uint32_t address, const std::vector<uint8_t>& bytes)
    {
        for (const auto& s : stations)
            if (s.lobby->bindAddress() == address) {
                s.lobby->lobbyTransport().sendRaw(makeIPv4Address(HostAddress, 8086), bytes.data(), bytes.size());
                return;
            }
        neighbour(address).sendBytes(bytes, HostAddress);
    }
    // Nothing the host answered or changed.
    struct HostView {
        int humans = 0;
        // Messages counted by the lobby itself; the datagrams field below is counted on the
        // network instead, so an answer that bypasses one count still shows in the other.
        int32_t sent = 0;
        int sessions = 0;
        std::size_t datagrams = 0;
        // The defaulted comparison covers all four fields, so one EXPECT_EQ detects a new seat, a
        // new session or an answer.
        bool operator==(const HostView&) const = default;
    };
    HostView view(TestLobby& host)
    {
        std::size_t fromHost = 0;
        // The log is filtered to what the host sent to port 8086, the port the lobbies use in
        // these tests.
        for (const auto& sent : net.log())
            fromHost += sent.from == HostAddress && sent.toPort == 8086 ? 1 : 0;
        return {humans(host), host.messagesSent(), host.lobbyTransport().liveSessionCount(), fromHost};
    }
    // Moves time on by 50 ms and updates the first station alone. The host must therefore have
    // been created before the joiners, and the joiners neither repeat requests nor answer during
    // these passes.
    void passHostOnly()
    {
        clock.advanceMilliseconds(50);
        as(*stations.front().lobby, [&] { stations.front().lobby->update(); });
    }
};

TEST_F(LobbyHostGuardTest, TamperedOrMovedRequestsGetNoAnswer)
{
    TestLobby& host = hostGame();
    TestLobby& joiner = station(2, u"Bob");
    const std::vector<uint8_t> request = capturedRequest(joiner);
    ASSERT_FALSE(request.empty());
    LobbyMessage message;
    ASSERT_TRUE(decodeLobbyMessage(request.data(), request.size(), message));
    // The buffer starts at the largest message size and is then shrunk to the length the encoder
    // reports, so no trailing bytes are sent.
    const auto encoded = [](const LobbyMessage& m) {
        std::vector<uint8_t> bytes(MaxLobbyMessageBytes);
        bytes.resize(encodeLobbyMessage(m, bytes.data(), bytes.size()));
        return bytes;
    };
    // A single flipped bit in the address tag must be enough to make the host ignore the request.
    LobbyMessage badCookie = message;
    badCookie.addressTag[3] ^= 1;
    LobbyMessage badSeal = message;
    badSeal.joinBox[20] ^= 1;
    // A seal that opens over a body that does not decode.
    LobbyMessage badBody = message;
    // The junk is sealed with the joiner's real keys and the request's own nonce, so the box opens
    // properly and the failure comes from decoding the five bytes inside.
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(sealJoinBox(joiner.m_identityKeys, joiner.m_joinAttempt.hostKey.data(), message.nonce.data(), junk,
                            sizeof junk, badBody.joinBox));
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t from;
    };
    const std::vector<Row> rows = {{"tampered cookie", encoded(badCookie), 0x7F000002u},
                                   {"tampered seal", encoded(badSeal), 0x7F000002u},
                                   {"body that does not decode", encoded(badBody), 0x7F000002u},
                                   {"captured request from another address", request, 0x7F000009u}};
    for (const Row& row : rows) {
        // The snapshot is taken anew for each row, so a change caused by one row is not blamed on
        // the next.
        const HostView before = view(host);
        sendAs(row.from, row.bytes);
        passHostOnly();
        EXPECT_EQ(view(host), before) << row.what;
        // The counter grows across rows, so the expected value is the row's index plus one. The
        // index comes from pointer subtraction, which works because the loop takes rows by
        // reference.
        EXPECT_EQ(host.joinRequests, int(&row - rows.data()) + 1) << row.what; // it was read
    }
}

TEST_F(LobbyHostGuardTest, ACookieOfThePreviousSecretPassesOneTwoRotationsOldDoesNot)
{
    TestLobby& host = hostGame();
    TestLobby& early = station(2, u"Bob");
    TestLobby& older = station(3, u"Cy");
    // Both requests are captured before time is moved far ahead, so their cookies come from the
    // secret in use at the start.
    const std::vector<uint8_t> recent = capturedRequest(early);
    clock.advanceMilliseconds(20);
    const std::vector<uint8_t> old = capturedRequest(older);
    ASSERT_FALSE(recent.empty());
    // One rotation: the previous secret still checks.
    for (int i = 0; i < 1'201; ++i)
        passHostOnly();
    // The 1,201 passes of 50 ms make 60,050 ms, just over a minute. The request is still accepted
    // although the secret that made its cookie has been replaced once.
    sendAs(0x7F000002u, recent);
    passHostOnly();
    EXPECT_EQ(host.seated, std::vector<int>{1});
    // Another rotation: the cookie is two rotations old.
    for (int i = 0; i < 1'201; ++i)
        passHostOnly();
    const HostView before = view(host);
    sendAs(0x7F000003u, old);
    passHostOnly();
    // After 2,402 passes in total the second request draws neither an acceptance nor a refusal:
    // the count of sent messages stays where it was.
    EXPECT_EQ(view(host).sent, before.sent);
    EXPECT_EQ(host.seated, std::vector<int>{1});
}

TEST_F(LobbyHostGuardTest, TheEleventhRefusalWithinOneMillisecondIsNotSent)
{
    TestLobby& host = hostGame();
    int sent = 0;
    as(host, [&] {
        // The clock does not move inside this loop, so all eleven calls fall into the same
        // millisecond. The size limit of 1,000 bytes is wide enough that the eleventh can fail for
        // the rate alone.
        for (int i = 0; i < 11; ++i)
            sent += host.sendRefusal(makeIPv4Address(0x7F000009u, 8086), 1, 2, 1'000) ? 1 : 0;
    });
    EXPECT_EQ(sent, 10);
}

TEST_F(LobbyHostGuardTest, UnsafeNamesAndSeatedIdentitiesAreRefusedWithTen)
{
    TestLobby& host = hostGame();
    TestLobby& colon = station(2, u"Bob");
    colon.m_playerName = u"a:b"; // past the lobby's own cleaning
    as(colon, [&] { colon.joinByPeerId(HostAddress); });
    stepUntil([&] { return !colon.joinResults.empty(); });
    EXPECT_EQ(colon.joinResults, std::vector<int>{10});
    EXPECT_EQ(humans(host), 1);

    // An identity the host already seated under another key.
    TestLobby& twin = station(3, u"Twin");
    as(twin, [&] { twin.joinByPeerId(HostAddress); });
    // The wait ends as soon as the challenge is taken, because the seat below has to be filled
    // before the host handles Twin's request.
    ASSERT_TRUE(stepUntil([&] { return twin.m_joinAttempt.challengeTaken; }, 1));
    const uint32_t id = peerIdentityFromKey(twin.m_identityKeys.publicKey);
    KeyPair other;
    ASSERT_TRUE(generateKeyPair(&other));
    as(host, [&] {
        // Slot 2 gets Twin's identity but a different public key, in the game and in the peer
        // table. A matching identity alone must not let Twin take over that seat as if he were
        // returning.
        host.currentGame()->getLANSlot(2)->setState(SLOT_PLAYER, u"Other", id);
        host.m_peerTable.setPeer(2, id, other.publicKey, clock.multimediaTimeMs());
    });
    stepUntil([&] { return !twin.joinResults.empty(); });
    EXPECT_EQ(twin.joinResults, std::vector<int>{10});
    EXPECT_EQ(host.currentGame()->slotAt(2)->getName(), UnicodeString(u"Other"));
    EXPECT_TRUE(host.seated.empty());
}

TEST_F(LobbyHostGuardTest, AfterTheChallengeOnlyTheHostsRefusalForItsGameCounts)
{
    hostGame();
    TestLobby& joiner = station(2, u"Bob");
    net.setCut(0x7F000002u, HostAddress, false);
    as(joiner, [&] { joiner.joinByPeerId(HostAddress); });
    ASSERT_TRUE(stepUntil([&] { return joiner.m_joinAttempt.challengeTaken; }));
    LobbyMessage refusal = ofKind(LobbyKind::JoinRefused);
    refusal.reason = 2;
    // Flipping the lowest bit gives an id that surely differs from the joined game's, and flipping
    // it again further down restores the right one.
    refusal.gameId = joiner.m_joinAttempt.gameId ^ 1;
    // Hands the refusal directly to the joiner as if it came from the given address. No pass runs
    // between deliveries, so the host's real answer cannot end the join first.
    const auto deliver = [&](uint32_t from) {
        RawDatagram datagram;
        datagram.length = int32_t(encodeLobbyMessage(refusal, datagram.bytes, sizeof datagram.bytes));
        datagram.source = makeIPv4Address(from, 8086);
        datagram.peerId = from;
        as(joiner, [&] { joiner.dispatchDatagram(datagram, 0); });
    };
    deliver(HostAddress); // another game id
    refusal.gameId ^= 1;
    deliver(0x7F000009u); // not the host
    EXPECT_TRUE(joiner.joinResults.empty());
    EXPECT_TRUE(joiner.m_joinAttempt.active);
    // Now the sender and the game id are both right, and the same refusal ends the join with its
    // reason, 2.
    deliver(HostAddress);
    EXPECT_EQ(joiner.joinResults, std::vector<int>{2});
}

// ---- Sessions

class LobbySessionTest : public SessionWorld {};

TEST_F(LobbySessionTest, ASilentMemberIsDroppedAfterFifteenSecondsAndTold)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    // Bob's messages no longer reach the host, but the other direction stays open so that the
    // host's Leave can still get to him.
    net.setCut(0x7F000002u, HostAddress, true);
    step(); // what was on its way still arrives
    // Read after the extra pass, because a message still on its way would have moved this time
    // forward and made the measured silence too long.
    const uint32_t heard = host.currentGame()->getLANSlot(1)->lastHeard;
    ASSERT_TRUE(stepUntil([&] { return !host.currentGame()->slotAt(1)->isHumanPlayer(); }, 400));
    const int32_t silent = int32_t(clock.multimediaTimeMs() - heard);
    // The limit is exceeded and not just reached, and the drop follows within 50 ms after it.
    EXPECT_GT(silent, 15'000);
    EXPECT_LE(silent, 15'050);
    EXPECT_TRUE(host.currentGame()->slotAt(1)->isOpen());
    step();
    EXPECT_EQ(bob.currentGame(), nullptr); // the Leave arrived
    EXPECT_TRUE(bob.inLobby());
}

TEST_F(LobbySessionTest, TheHostRemovesAMemberByNameAndTellsHim)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    as(bob, [&] { bob.removePlayer(u"Host"); });             // a member removes nobody
    as(host, [&] { host.removePlayer(host.playerName()); }); // nor does the host remove himself
    step();
    ASSERT_TRUE(host.currentGame()->slotAt(1)->isHumanPlayer());
    ASSERT_TRUE(host.currentGame()->slotAt(0)->isHumanPlayer());
    // The name is matched without regard to case: BOB removes Bob.
    as(host, [&] { host.removePlayer(u"BOB"); });
    EXPECT_TRUE(host.currentGame()->slotAt(1)->isOpen());
    step();
    EXPECT_EQ(bob.currentGame(), nullptr); // the Leave arrived
    EXPECT_TRUE(bob.inLobby());
}

TEST_F(LobbySessionTest, KeepAlivesAreAnsweredAndASilentHostIsLeftWithoutAWord)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    stepUntil([&] { return std::count(bob.hostKinds.begin(), bob.hostKinds.end(), LobbyKind::KeepAliveAnswer) >= 2; },
              200);
    // Two answers, not one, show that keep-alives go on being sent and answered.
    EXPECT_GE(std::count(bob.hostKinds.begin(), bob.hostKinds.end(), LobbyKind::KeepAliveAnswer), 2);

    // Bob stops hearing the host, but his own messages would still get through. That makes the
    // last check meaningful: a Leave from him would have reached the host and opened his seat.
    net.setCut(HostAddress, 0x7F000002u, true);
    const uint32_t cutAt = clock.multimediaTimeMs();
    ASSERT_TRUE(stepUntil([&] { return bob.currentGame() == nullptr; }, 400));
    EXPECT_GE(int32_t(clock.multimediaTimeMs() - cutAt), 15'000);
    EXPECT_EQ(screensOf(bob).chat.back().text, u"LAN:HostNotResponding");
    step();
    EXPECT_TRUE(host.currentGame()->slotAt(1)->isHumanPlayer()); // no Leave reached the host
}

TEST_F(LobbySessionTest, SetupRevisionsCompareAcrossTheWrap)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    // Setup texts that came with the join are dropped from the record, so the comparison below
    // sees the three sent here.
    bob.setupChanges.clear();
    // Sets the revision and the text on the host, sends them and runs a pass, so each text has
    // been handled before the next one goes out.
    const auto sendRevision = [&](uint32_t revision, const char* text) {
        as(host, [&] {
            host.m_hostState.revision = revision;
            host.m_hostState.setupText = text;
            host.sendSetupText(0);
        });
        step();
    };
    // Revision 0 is one step after 0xFFFFFFFF, so B is taken as newer; 0xFFFFFFFE is two steps
    // before 0, so C is dropped as old. A plain unsigned comparison would have rejected B.
    sendRevision(0xFFFFFFFFu, "A");
    sendRevision(0, "B");
    sendRevision(0xFFFFFFFEu, "C");
    EXPECT_EQ(bob.setupChanges, (std::vector<std::string>{"A", "B"}));
}

TEST_F(LobbySessionTest, MapStatusOnlyWithTheHostsChecksum)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    // The expected value is computed here on its own: for each character the sum is rotated left
    // by one bit and the lower-case character is added. Since the path is lower-cased first, its
    // spelling does not change the result.
    uint32_t sum = 0; // over the portable form of the path: "maps\..." in lower case
    for (const char* c = FOO_MAP; *c != '\0'; ++c)
        sum = ((sum << 1) | (sum >> 31)) + uint8_t(std::tolower(uint8_t(*c)));
    LobbyMessage status = ofKind(LobbyKind::MapStatus);
    status.flag = true;
    // One off the right sum stands for another map file, and the host must not report such a
    // status.
    status.values[0] = sum + 1;
    sendSession(bob, status, host.localId());
    step();
    EXPECT_TRUE(host.mapStatus.empty());
    status.values[0] = sum;
    sendSession(bob, status, host.localId());
    step();
    ASSERT_EQ(host.mapStatus.size(), 1u);
    // The host reports the status under the sender's identity, together with the flag he sent.
    EXPECT_EQ(host.mapStatus[0], std::make_pair(bob.localId(), true));
}

TEST_F(LobbySessionTest, AMembersChatReachesTheOthersButNotItsSender)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    TestLobby& cy = station(3, u"Cy");
    ASSERT_TRUE(join(bob, host));
    host.currentGame()->setMap("Maps\\Other\\Other.map"); // unknown map: up to eight players
    host.currentGame()->getLANSlot(2)->setState(SLOT_OPEN);
    ASSERT_TRUE(join(cy, host));
    // Cy's record as the host's setup text (applied by the setup screen) would seat Bob.
    cy.currentGame()->getLANSlot(1)->setState(SLOT_PLAYER, u"Bob", bob.localId());
    as(bob, [&] { bob.sendChat(u"hello", 0); });
    // Two passes cover the two hops of the message, from Bob to the host and from the host to Cy.
    step();
    step();
    const auto count = [&](TestLobby& lobby) {
        const auto lines = screensOf(lobby).chatTexts();
        return std::count(lines.begin(), lines.end(), u"[Bob] hello");
    };
    EXPECT_EQ(count(host), 1);
    EXPECT_EQ(count(cy), 1);
    EXPECT_EQ(count(bob), 1); // its own line, shown when sent
    EXPECT_EQ(std::count(cy.hostKinds.begin(), cy.hostKinds.end(), LobbyKind::GameChat), 1);
    // The chat lines alone could hide an echo that Bob's lobby received and did not show, so the
    // kinds of message that arrived from the host are checked as well.
    EXPECT_EQ(std::count(bob.hostKinds.begin(), bob.hostKinds.end(), LobbyKind::GameChat), 0);
}

TEST_F(LobbySessionTest, APrivateGameIsNeitherAnnouncedNorFound)
{
    TestLobby& host = hostGame(true);
    TestLobby& looker = station(2, u"Bob");
    as(looker, [&] { looker.queryGames(); });
    // The passes leave time for an answer to the query and for announcements the host might send
    // on its own.
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(looker.lists().gameCount(), 0u);
    // The game still exists, so the empty list is not explained by a game that has closed.
    EXPECT_NE(host.currentGame(), nullptr);
}

TEST_F(LobbySessionTest, ACountdownOfFiveStepsEverySecondThenStartsTwice)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    as(host, [&] { host.countdownTick(5); });
    // The wait is for two starts at Bob: he counts both start messages, while the host counts its
    // own start once.
    stepUntil([&] { return bob.gamesStarted >= 2; }, 200);
    EXPECT_EQ(bob.countdowns, (std::vector<int32_t>{5, 4, 3, 2, 1}));
    ASSERT_EQ(host.countdowns, (std::vector<int32_t>{5, 4, 3, 2, 1}));
    for (std::size_t i = 1; i < host.countdownTimes.size(); ++i) {
        // Neighbouring ticks are at least a second apart and at most 50 ms late, so the countdown
        // neither rushes nor drifts by more than that per step.
        const int32_t gap = int32_t(host.countdownTimes[i] - host.countdownTimes[i - 1]);
        EXPECT_GE(gap, 1'000);
        EXPECT_LE(gap, 1'050);
    }
    EXPECT_EQ(bob.gamesStarted, 2);
    EXPECT_EQ(host.starts, 1);

    LobbyMessage tooLong = ofKind(LobbyKind::StartCountdown);
    // A countdown of 61 is above what a member accepts, so Bob's record keeps its five entries.
    tooLong.values[0] = 61;
    as(host, [&] { host.sendToMembers(tooLong, 0); });
    step();
    EXPECT_EQ(bob.countdowns.size(), 5u);
}

TEST_F(LobbySessionTest, PeerInformationMustNameTheKeysIdentity)
{
    TestLobby& host = hostGame();
    TestLobby& bob = station(2, u"Bob");
    ASSERT_TRUE(join(bob, host));
    KeyPair keys;
    ASSERT_TRUE(generateKeyPair(&keys));
    LobbyMessage info = ofKind(LobbyKind::SlotKey);
    info.slot = 3;
    std::memcpy(info.publicKey.data(), keys.publicKey, KeyBytes);
    // The identity is one off from what the public key yields, so slot 3 must stay empty with id
    // 0. Taking the 1 away again makes the same message acceptable.
    info.peerId = peerIdentityFromKey(keys.publicKey) + 1;
    as(bob, [&] { bob.applyPeerInfo(info); });
    EXPECT_EQ(bob.peerTable().entry(3).peerId, 0u);
    info.peerId -= 1;
    as(bob, [&] { bob.applyPeerInfo(info); });
    EXPECT_EQ(bob.peerTable().entry(3).peerId, info.peerId);
}

// ---- Peer links

class LobbyPeerLinkTest : public Tests::LobbyWorld {
protected:
    static constexpr uint32_t Local = 0x7F000002u;
    static constexpr uint32_t Relay = 0x7F000009u;

    // The transport has to be open and the keys drawn before setContext, which passes both to the
    // table by pointer. The last argument is false here, and true in the test that forces the
    // relay. EXPECT is used because the ASSERT macros cannot return from a constructor.
    LobbyPeerLinkTest()
    {
        transport = std::make_unique<Transport>(clock, net);
        TransportOptions options;
        options.withIPv6 = false;
        EXPECT_TRUE(transport->open(Local, 8088, options));
        transport->setPlainAllowed(true);
        EXPECT_TRUE(generateKeyPair(&own));
        EXPECT_TRUE(generateKeyPair(&peerKeys));
        peerId = peerIdentityFromKey(peerKeys.publicKey);
        table.setContext(transport.get(), &own, 0x1234, peerIdentityFromKey(own.publicKey), 8088, false);
    }
    uint32_t nowMs() const { return clock.multimediaTimeMs(); }
    // Datagrams the table sent to an address since the log was cleared.
    std::size_t sentTo(uint32_t to) const
    {
        return std::size_t(
            std::count_if(net.log().begin(), net.log().end(), [&](const auto& s) { return s.to == to; }));
    }
    // The source address is the same for any sender; tests vary the identity and the relay flag,
    // which are what the table has to judge.
    RawDatagram packetFrom(uint32_t sender, bool viaRelay = false) const
    {
        RawDatagram packet;
        packet.peerId = sender;
        packet.source = makeIPv4Address(0x7F000003u, 8088);
        packet.wasSealed = true;
        packet.viaRelay = viaRelay;
        return packet;
    }
    // Builds the answer that fits the entry's present state. The probe value is read at the time
    // of the call, so the answer has to be made when it is needed and not kept across further
    // probes.
    LobbyMessage answerTo(int entry) const
    {
        LobbyMessage answer;
        answer.type = LobbyKind::ProbeAnswer;
        answer.gameId = 0x1234;
        answer.peerId = table.entry(entry).peerId;
        answer.values[0] = table.entry(entry).link.probeValue();
        return answer;
    }
    void withProbeAddress(int entry)
    {
        table.entry(entry).probeAddresses[0] = wireFromNetAddress(makeIPv4Address(0x7F000003u, 8088));
    }
    // Takes the table through a whole relay registration without a relay node: the outgoing
    // registration is captured and decoded, and its request id goes into a matching answer. The
    // captured list must end with the registration. A failed ASSERT leaves just this helper, not
    // the test that called it.
    void confirmRelay()
    {
        std::array<uint8_t, 16> ticket{};
        table.setRelay(makeIPv4Address(Relay, 8090), "relay", 77, ticket, nowMs());
        net.setCapture(true);
        table.keepRelayRegistration(nowMs());
        net.setCapture(false);
        RendezvousMessage registration;
        ASSERT_TRUE(decodeRendezvousMessage(net.captured().back().bytes.data(), net.captured().back().bytes.size(),
                                            registration));
        RendezvousMessage answer;
        answer.type = 16;
        answer.requestId = registration.requestId;
        answer.relayGroupId = 77;
        table.takeRelayAnswer(answer, makeIPv4Address(Relay, 8090), nowMs());
        ASSERT_TRUE(table.relayConfirmed());
    }

    // Members are destroyed in reverse order, so the transport and the keys outlive the table that
    // holds pointers to them.
    std::unique_ptr<Transport> transport;
    KeyPair own, peerKeys;
    uint32_t peerId = 0;
    LobbyPeerTable table;
};

TEST_F(LobbyPeerLinkTest, SetPeerTwiceAndTheLocalEntry)
{
    EXPECT_TRUE(table.setPeer(1, peerId, peerKeys.publicKey, nowMs()));
    const uint32_t started = table.entry(1).link.startTime();
    clock.advanceMilliseconds(500);
    EXPECT_FALSE(table.setPeer(1, peerId, peerKeys.publicKey, nowMs()));
    // Setting the same peer again returns false and keeps the old start time. Otherwise repeated
    // peer information would restart the probing schedule and the delay before the relay.
    EXPECT_EQ(table.entry(1).link.startTime(), started);
    EXPECT_TRUE(transport->hasPeerSession(peerId));
    // The player's own entry is accepted, but no session is made for it, since nothing is sent
    // sealed to oneself.
    EXPECT_TRUE(table.setPeer(0, peerIdentityFromKey(own.publicKey), own.publicKey, nowMs()));
    EXPECT_FALSE(transport->hasPeerSession(peerIdentityFromKey(own.publicKey)));
}

TEST_F(LobbyPeerLinkTest, ProbesEveryHalfSecondForTenSecondsThenEveryFive)
{
    table.setPeer(1, peerId, peerKeys.publicKey, nowMs());
    withProbeAddress(1);
    table.entry(1).knownAddresses[0] = wireFromNetAddress(makeIPv4Address(0x7F000004u, 8088));
    net.clearLog();
    // The table is driven at 50 ms steps for ten seconds: one probe per 500 ms gives 20. In the
    // next 20 seconds one per 5,000 ms gives 4.
    for (int ms = 0; ms < 10'000; ms += 50) {
        table.sendProbes(nowMs(), nullptr);
        clock.advanceMilliseconds(50);
    }
    EXPECT_EQ(sentTo(0x7F000003u), 20u);
    EXPECT_EQ(sentTo(0x7F000004u), 0u); // known addresses are never probed
    net.clearLog();
    for (int ms = 0; ms < 20'000; ms += 50) {
        table.sendProbes(nowMs(), nullptr);
        clock.advanceMilliseconds(50);
    }
    EXPECT_EQ(sentTo(0x7F000003u), 4u);

    // Without a probe address of family 4 or 6: no probes.
    LobbyPeerTable bare;
    bare.setContext(transport.get(), &own, 0x1234, peerIdentityFromKey(own.publicKey), 8088, false);
    // This peer has keys but no address to probe, and the log must stay empty.
    bare.setPeer(2, peerId, peerKeys.publicKey, nowMs());
    net.clearLog();
    bare.sendProbes(nowMs(), nullptr);
    EXPECT_TRUE(net.log().empty());
}

TEST_F(LobbyPeerLinkTest, ProbesAndAnswersThatDoNotBelongAreIgnored)
{
    table.setPeer(1, peerId, peerKeys.publicKey, nowMs());
    LobbyMessage probe;
    probe.type = LobbyKind::Probe;
    probe.gameId = 0x9999;
    probe.peerId = peerId;
    net.clearLog();
    table.answerProbe(probe, packetFrom(peerId)); // another game
    probe.gameId = 0x1234;
    table.answerProbe(probe, packetFrom(peerId + 1)); // the sender is not the one it names
    EXPECT_TRUE(net.log().empty());
    table.answerProbe(probe, packetFrom(peerId));
    EXPECT_EQ(net.log().size(), 1u);

    // An answer that came through the relay says nothing about the direct path, so it must not
    // confirm the link. The same answer received directly does.
    table.takeProbeAnswer(answerTo(1), packetFrom(peerId, true)); // through the relay
    EXPECT_FALSE(table.entry(1).link.confirmed());
    table.takeProbeAnswer(answerTo(1), packetFrom(peerId));
    EXPECT_TRUE(table.entry(1).link.confirmed());
}

TEST_F(LobbyPeerLinkTest, ResettingADuplicateEntryKeepsTheKeys)
{
    table.setPeer(1, peerId, peerKeys.publicKey, nowMs());
    // The identity is written straight into a second entry, which makes two entries share one
    // session. Resetting one of them must keep the session for the other; it goes when entry 1,
    // the last holder, is reset.
    table.entry(3).peerId = peerId;
    table.resetPeer(3);
    EXPECT_TRUE(transport->hasPeerSession(peerId));
    table.resetPeer(1);
    EXPECT_FALSE(transport->hasPeerSession(peerId));
}

TEST_F(LobbyPeerLinkTest, TheRelayRegistrationRepeatsUntilAnsweredThenRefreshes)
{
    std::array<uint8_t, 16> ticket{};
    table.setRelay(makeIPv4Address(Relay, 8090), "relay", 77, ticket, nowMs());
    net.clearLog();
    net.setCapture(true);
    // Three seconds without an answer produce three registrations, about one a second.
    for (int ms = 0; ms < 3'000; ms += 50) {
        table.keepRelayRegistration(nowMs());
        clock.advanceMilliseconds(50);
    }
    EXPECT_EQ(sentTo(Relay), 3u);
    RendezvousMessage registration;
    ASSERT_TRUE(
        decodeRendezvousMessage(net.captured().back().bytes.data(), net.captured().back().bytes.size(), registration));
    RendezvousMessage answer;
    answer.type = 16;
    answer.requestId = registration.requestId;
    answer.relayGroupId = 77;
    struct Row {
        const char* what;
        RendezvousMessage answer;
        uint32_t from;
    };
    // Each copy spoils a single field, and the server row keeps the right answer but sends it from
    // another address. The valid answer comes last, because after it the relay would already be
    // confirmed.
    RendezvousMessage wrongNonce = answer, wrongToken = answer;
    wrongNonce.requestId += 1;
    wrongToken.relayGroupId = 78;
    for (const Row& row :
         {Row{"nonce", wrongNonce, Relay}, Row{"server", answer, 0x7F00000Au}, Row{"token", wrongToken, Relay}}) {
        // A rejected answer returns an address without a family, so a caller can tell it from an
        // accepted one.
        EXPECT_EQ(table.takeRelayAnswer(row.answer, makeIPv4Address(row.from, 8090), nowMs()).family, NetFamilyNone)
            << row.what;
        EXPECT_FALSE(table.relayConfirmed()) << row.what;
    }
    table.takeRelayAnswer(answer, makeIPv4Address(Relay, 8090), nowMs());
    EXPECT_TRUE(table.relayConfirmed());
    net.clearLog();
    for (int ms = 0; ms <= 30'000; ms += 50) {
        table.keepRelayRegistration(nowMs());
        clock.advanceMilliseconds(50);
    }
    // Two datagrams in 30 seconds show the slower refresh; at the earlier pace there would have
    // been about 30.
    EXPECT_EQ(sentTo(Relay), 2u);
}

TEST_F(LobbyPeerLinkTest, UnansweredPeersMoveToTheRelayAfterSixSecondsAndBackOnAnAnswer)
{
    // A link can move to the relay only when there is one to use, so the registration is completed
    // before the peers are set.
    confirmRelay();
    table.setPeer(1, peerId, peerKeys.publicKey, nowMs());
    // The second peer needs an id that differs from both real ones; flipping a bit of the own id
    // gives one. It never gets an answer until the end.
    table.setPeer(2, peerIdentityFromKey(own.publicKey) ^ 0x10, peerKeys.publicKey, nowMs());
    std::vector<int> notices;
    // Time moves before the probes are sent, so the last pass of a tick runs exactly at its end:
    // tick(5'950) makes 119 passes, the last at 5,950 ms, just short of the six seconds.
    const auto tick = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock.advanceMilliseconds(50);
            table.sendProbes(nowMs(), [&](int index) { notices.push_back(index); });
        }
    };
    tick(5'950);
    table.takeProbeAnswer(answerTo(1), packetFrom(peerId)); // answered at 5,999 ms... within the delay
    tick(2'000);
    EXPECT_FALSE(table.entry(1).link.relayed());
    EXPECT_TRUE(table.entry(2).link.relayed()); // not answered by 6,000 ms
    // The notice comes once, although many passes follow after the move to the relay.
    EXPECT_EQ(notices, std::vector<int>{2});
    table.takeProbeAnswer(answerTo(2), packetFrom(table.entry(2).peerId));
    EXPECT_FALSE(table.entry(2).link.relayed());

    // Forced: relayed at once and kept there after an answer, without a notice.
    LobbyPeerTable forced;
    forced.setContext(transport.get(), &own, 0x1234, peerIdentityFromKey(own.publicKey), 8088, true);
    // The helpers and the tick work on the member table, so the forced one is swapped into its
    // place. The relay registration belongs to the table, which is why it has to be confirmed
    // again.
    std::swap(forced, table);
    confirmRelay();
    table.setPeer(1, peerId ^ 0x20, peerKeys.publicKey, nowMs());
    notices.clear();
    tick(50);
    EXPECT_TRUE(table.entry(1).link.relayed());
    table.takeProbeAnswer(answerTo(1), packetFrom(table.entry(1).peerId));
    EXPECT_TRUE(table.entry(1).link.confirmed());
    // The answer confirms the direct link, but with the relay forced the traffic stays on it.
    EXPECT_TRUE(table.entry(1).link.relayed());
    EXPECT_TRUE(notices.empty());
}

TEST_F(LobbyPeerLinkTest, TrafficGoesThroughTheRelayNodeUntilADirectAnswer)
{
    constexpr uint32_t OtherAddress = 0x7F000003u;
    net.addRelay(Relay, 8090);
    auto otherTransport = std::make_unique<Transport>(clock, net);
    TransportOptions options;
    options.withIPv6 = false;
    ASSERT_TRUE(otherTransport->open(OtherAddress, 8088, options));
    otherTransport->setPlainAllowed(true);
    const uint32_t ownId = peerIdentityFromKey(own.publicKey);
    LobbyPeerTable other;
    other.setContext(otherTransport.get(), &peerKeys, 0x1234, peerId, 8088, false);
    // Both tables get the other's identity, key and direct address, so each side can probe the
    // other and answer its probes.
    table.setPeer(1, peerId, peerKeys.publicKey, nowMs());
    withProbeAddress(1);
    other.setPeer(0, ownId, own.publicKey, nowMs());
    other.entry(0).probeAddresses[0] = wireFromNetAddress(makeIPv4Address(Local, 8088));

    // One pass of both sides: registrations, probes, and what arrived handed to the tables.
    int relayedArrivals = 0;
    // Both sides send before either one reads, so neither gets ahead. Arrivals are tried as
    // rendezvous answers first, then as probes and probe answers; whatever remains is the test's
    // payload, counted if it came through the relay.
    const auto pass = [&] {
        clock.advanceMilliseconds(50);
        for (auto [side, wire] : {std::pair{&table, transport.get()}, std::pair{&other, otherTransport.get()}}) {
            side->keepRelayRegistration(nowMs());
            side->sendProbes(nowMs(), nullptr);
        }
        for (auto [side, wire] : {std::pair{&table, transport.get()}, std::pair{&other, otherTransport.get()}}) {
            wire->receive();
            for (RawDatagram datagram; wire->popRawDatagram(datagram);) {
                LobbyMessage message;
                RendezvousMessage answer;
                if (decodeRendezvousMessage(datagram.bytes, std::size_t(datagram.length), answer))
                    side->takeRelayAnswer(answer, datagram.source, nowMs());
                else if (decodeLobbyMessage(datagram.bytes, std::size_t(datagram.length), message) &&
                         message.type == LobbyKind::Probe)
                    side->answerProbe(message, datagram);
                else if (message.type == LobbyKind::ProbeAnswer)
                    side->takeProbeAnswer(message, datagram);
                else
                    relayedArrivals += datagram.viaRelay ? 1 : 0;
            }
        }
    };
    std::array<uint8_t, 16> ticket{};
    table.setRelay(makeIPv4Address(Relay, 8090), "relay", 77, ticket, nowMs());
    other.setRelay(makeIPv4Address(Relay, 8090), "relay", 77, ticket, nowMs());
    // Both direct directions are cut, while the paths to the relay stay open. Probes go
    // unanswered, but the registrations of both sides succeed.
    net.setCut(Local, OtherAddress, true);
    net.setCut(OtherAddress, Local, true);
    const uint32_t started = nowMs();
    // The loop runs past the six-second delay, so the link has moved to the relay when it ends.
    while (int32_t(nowMs() - started) < 6'950)
        pass();
    ASSERT_TRUE(table.relayConfirmed());
    EXPECT_TRUE(table.entry(1).link.relayed());
    const uint8_t payload[] = {'O', 'R', 'S', 1, 41, 0, 0, 0};
    ASSERT_TRUE(transport->sendSealed(peerId, 8088, payload, sizeof payload));
    // Read before the next pass, so it counts what the relay had forwarded up to and including
    // this send.
    const std::size_t forwarded = net.relayed();
    pass();
    EXPECT_EQ(relayedArrivals, 1);
    EXPECT_GT(forwarded, 0u);

    // The direct path opens: the next probe is answered and the link leaves the relay.
    net.setCut(Local, OtherAddress, false);
    net.setCut(OtherAddress, Local, false);
    // The limit of 120 passes is six seconds, longer than the five-second gap between late probes,
    // so at least one new probe can be sent and answered.
    for (int i = 0; i < 120 && !table.entry(1).link.confirmed(); ++i)
        pass();
    EXPECT_TRUE(table.entry(1).link.confirmed());
    EXPECT_FALSE(table.entry(1).link.relayed());
    // No pass runs between the two readings, so the sealed payload is the one thing that could
    // raise the count; an equal count means it took the direct path.
    const std::size_t before = net.relayed();
    ASSERT_TRUE(transport->sendSealed(peerId, 8088, payload, sizeof payload));
    EXPECT_EQ(net.relayed(), before);
}

} // namespace
