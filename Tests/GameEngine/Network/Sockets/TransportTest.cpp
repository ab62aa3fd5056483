/*
 * Runs Transport against real loopback sockets and, where failures must be forced, against fake
 * ones. Outgoing payloads go through queuePacket into slots and leave on flush or update. On the
 * other side receive sorts what arrives: game payloads into the incoming slots that drain reads
 * and frees, lobby and rendezvous messages into a ring that popRawDatagram empties. Time comes
 * from the fixture's fake clock and moves only when a test advances it, so rates, delays and
 * rebind waits are exact. Routes live in one PeerAddressBook shared by the transports of a test,
 * which the fixture releases afterwards.
 */
#include "GameEngine/Network/Transport.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "Tests/GameEngine/Network/Sockets/TransportSupport.h"
#include "Tests/Support/FakeSockets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace Tests::TransportSupport;

TEST_F(TransportTest, QueueLimits)
{
    // Never opened, so nothing leaves and each accepted packet keeps its outgoing slot. That makes
    // the slot count below exact.
    Transport transport(clock);
    const Bytes big = payloadOf(1025);
    // 476 bytes is the largest payload before setMaxPayload raises the limit. An empty payload is
    // refused too, since a payload length of 0 marks a free slot.
    EXPECT_TRUE(transport.queuePacket(1, 1, big.data(), 476, false));
    EXPECT_FALSE(transport.queuePacket(1, 1, big.data(), 477, false));
    EXPECT_FALSE(transport.queuePacket(1, 1, big.data(), 0, false));
    // The setter clamps instead of failing: 2000 becomes 1024 here, and 0 becomes 476 at the end
    // of the test.
    transport.setMaxPayload(2000);
    EXPECT_EQ(transport.maxPayload(), 1024);
    EXPECT_TRUE(transport.queuePacket(1, 1, big.data(), 1024, false));
    EXPECT_FALSE(transport.queuePacket(1, 1, big.data(), 1025, false));
    // Starts at 2 because the packets of 476 and 1024 bytes already hold a slot each, while the
    // refused ones took none. 126 more make 128, the full queue.
    for (int i = 2; i < 128; ++i)
        ASSERT_TRUE(transport.queuePacket(1, 1, big.data(), 10, false)) << i;
    EXPECT_FALSE(transport.queuePacket(1, 1, big.data(), 10, false)); // the 129th
    transport.setMaxPayload(0);
    EXPECT_EQ(transport.maxPayload(), 476);
}

// The command-line record with its converters doing nothing.
class NetworkSwitches final : public CommandLineTarget {
public:
    void storeMaxZoom(float) override {}
    void storeGamma(int) override {}
    void storeRenderScale(float) override {}
    void storeRenderScaleFilter(std::string_view) override {}
    void storeEffectList(std::string_view) override {}
};

TEST_F(TransportTest, OptionsFromTheCommandLine)
{
    NetworkSwitches settings;
    // A negative delay must come out as 0. Converted straight to the unsigned setting it would
    // wrap to a delay of weeks.
    settings.netDelayMs = -5;
    settings.netJitterMs = 30;
    settings.netLossPercent = 0;
    settings.netReorderPercent = 7;
    // With a local network test count of 2 the options leave IPv6 out, while the default record
    // checked below keeps it.
    settings.localNetworkTestCount = 2;
    const TransportOptions options = transportOptionsFrom(settings);
    EXPECT_FALSE(options.withIPv6);
    EXPECT_EQ(options.conditions.delay, 0u);
    EXPECT_EQ(options.conditions.jitter, 30u);
    EXPECT_EQ(options.conditions.reorder, 7u);
    EXPECT_TRUE(transportOptionsFrom(NetworkSwitches{}).withIPv6);

    // Seed 0: the bound port XOR the process id.
    auto transport = openAt(32, options);
    // The port can only be read back from the transport: openAt asks for port 0 and the system
    // picks one, so the seed is settled after the bind.
    EXPECT_EQ(transport->simulator().settings().seed, uint32_t(transport->localPort()) ^ uint32_t(getpid()));
    EXPECT_FALSE(transport->hasIPv6());
}

TEST_F(TransportTest, LegacyEncodingIsPinned)
{
    // Guards the shared protocol constants: peers of every build must produce these bytes.
    const Bytes payload = {'A', 'B', 'C'};
    // Six header bytes and the three of the payload.
    uint8_t datagram[9];
    ASSERT_EQ(encodeLegacyDatagram(payload.data(), payload.size(), datagram), 9u);
    EXPECT_EQ(Bytes(datagram, datagram + 9), (Bytes{0x71, 0x8D, 0x0B, 0x29, 0xB8, 0x48, 0x19, 0x7A, 0x43}));
    // Decoding works in place, so the payload is then read from offset 6 of the same buffer.
    ASSERT_TRUE(decodeLegacyDatagram(datagram, 9));
    EXPECT_EQ(Bytes(datagram + 6, datagram + 9), payload);
}

TEST_F(TransportTest, PlainDatagramsArriveWithTheSendersAddressAsPeerId)
{
    // Neither side has a session, which is why plain datagrams pass here without setPlainAllowed.
    auto a = openAt(2), b = openAt(3);
    const Bytes payload = payloadOf(476);
    ASSERT_TRUE(a->queuePacket(Loopback | 3, b->localPort(), payload.data(), payload.size(), false));
    ASSERT_TRUE(a->flush());
    ASSERT_TRUE(b->receive());
    // Looks into the slot before drain frees it. The first datagram received lands in slot 0.
    EXPECT_EQ(b->incomingSlot(0).port, a->localPort());
    std::vector<uint32_t> peers;
    // Starts as the wrong answer, so the last check holds only if drain really wrote the flag.
    bool sealed = true;
    const std::vector<Bytes> got = drain(*b, &peers, &sealed);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], payload);
    EXPECT_EQ(peers[0], Loopback | 2);
    EXPECT_FALSE(sealed);
}

TEST_F(TransportTest, LegacyChecksOnReceipt)
{
    auto b = openAt(5);
    UdpSocket raw;
    ASSERT_TRUE(raw.open(Loopback | 6, 0, false));
    const NetAddress to = makeIPv4Address(Loopback | 5, b->localPort());

    uint8_t datagram[MaxLegacyDatagramBytes];
    const Bytes one = {0x42};
    // One payload byte after the six-byte header is the shortest datagram that is accepted. The
    // same bytes cut to 6 are the first of the rejected ones.
    ASSERT_EQ(encodeLegacyDatagram(one.data(), 1, datagram), 7u);
    ASSERT_EQ(raw.send(datagram, 7, to), 7);
    ASSERT_EQ(raw.send(datagram, 6, to), 6); // no payload
    const Bytes payload = payloadOf(21);     // 27 bytes: 3 bytes of unscrambled tail
    ASSERT_EQ(encodeLegacyDatagram(payload.data(), payload.size(), datagram), 27u);
    for (std::size_t position : {0u, 4u, 25u, 26u}) { // checksum, magic, tail bytes
        // A fresh copy for each position, so each datagram differs from a good one in a single bit
        // and no earlier change can hide a check that fails to notice the current one.
        uint8_t changed[27];
        std::memcpy(changed, datagram, 27);
        changed[position] ^= 0x01;
        ASSERT_EQ(raw.send(changed, 27, to), 27);
    }
    ASSERT_TRUE(b->receive());
    const std::vector<Bytes> got = drain(*b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], one);
    // One datagram without payload and four changed ones. The helper ends the current second
    // first, because the averages leave it out, and turns the rate over 29 seconds back into a
    // count: 5 / 29 * 29 = 5.
    EXPECT_EQ(rejectedSoFar(*b, clock), 5u);
}

TEST_F(TransportTest, SealedThroughAMiddleSocketAndItsAttacks)
{
    auto a = openAt(7), b = openAt(8);
    UdpSocket middle;
    ASSERT_TRUE(middle.open(Loopback | 9, 0, false));
    const KeyedPair keys;
    ASSERT_TRUE(a->addPeerSession(Loopback | 8, b->localPort(), keys.a.data()));
    ASSERT_TRUE(b->addPeerSession(Loopback | 7, a->localPort(), keys.b.data()));
    // A's route to B leads through the middle socket.
    a->learnPeerAddress(Loopback | 8, makeIPv4Address(Loopback | 9, middle.port()));

    const NetAddress toB = makeIPv4Address(Loopback | 8, b->localPort());
    std::vector<Bytes> captured;
    // An ASSERT in here leaves only the lambda, not the test. A failed round therefore adds
    // nothing to captured, and the indexes used below would no longer match the payload seeds.
    const auto sendThrough = [&](const Bytes& payload) {
        ASSERT_TRUE(a->queuePacket(Loopback | 8, b->localPort(), payload.data(), payload.size(), false));
        ASSERT_TRUE(a->flush());
        uint8_t buffer[2048];
        NetAddress from;
        const int got = middle.receive(buffer, sizeof(buffer), from);
        // 34 bytes are added on the way: 6 of legacy header and 28 of sealing. A payload of 40
        // travels as 74 bytes.
        ASSERT_EQ(got, int(payload.size() + 34));
        ASSERT_EQ(std::memcmp(buffer, "ORV1", 4), 0);
        captured.emplace_back(buffer, buffer + got);
    };
    // A's first seal carries counter 1, so captured[i] has counter i + 1 and the last one has 70.
    // The window cases below rest on this.
    for (int i = 0; i < 70; ++i)
        sendThrough(payloadOf(40, uint8_t(i)));

    // The first one opens at B: from an unknown address it is tried under the sessions and taken as A.
    // The route moves to the middle socket only with a second, later datagram from there.
    const NetAddress middleAddress = makeIPv4Address(Loopback | 9, middle.port());
    // 67 and 69 are delivered and 68 is held back on purpose. It stays a genuine datagram B has
    // not accepted, so altered copies of it can't be refused merely as replays.
    ASSERT_EQ(middle.send(captured[67].data(), captured[67].size(), toB), int(captured[67].size()));
    ASSERT_TRUE(b->receive());
    std::vector<uint32_t> peers;
    bool sealed = false;
    ASSERT_EQ(drain(*b, &peers, &sealed), std::vector<Bytes>{payloadOf(40, 67)});
    EXPECT_EQ(peers[0], Loopback | 7);
    EXPECT_TRUE(sealed);
    // After one datagram the middle address still maps to its own IPv4 id, although the payload
    // was credited to A. The same lookup gives A's id after the second.
    EXPECT_EQ(PeerAddressBook::instance().idForSource(middleAddress, b->localPort()), Loopback | 9);
    ASSERT_EQ(middle.send(captured[69].data(), captured[69].size(), toB), int(captured[69].size()));
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(drain(*b), std::vector<Bytes>{payloadOf(40, 69)});
    EXPECT_EQ(PeerAddressBook::instance().idForSource(middleAddress, b->localPort()), Loopback | 7);

    // A reference to the live session, so later reads show its current state. The values to
    // compare with are copied out before the attacks.
    const PacketSession& session = b->findPeerSession(Loopback | 7)->session;
    const uint64_t highest = session.highestReceived, window = session.receiveWindow;
    std::vector<Bytes> attacks;
    const Bytes& last = captured[68];
    // Covers each byte: the four of the mark, the eight of the counter and all that follows.
    // Captured[68] carries counter 69, and flipping 0x20 in its lowest byte makes it claim 101,
    // ahead of the newest accepted 70. The window must not move for a counter whose datagram does
    // not open.
    for (std::size_t i = 0; i < last.size(); ++i) {
        Bytes flipped = last;
        flipped[i] ^= 0x20;
        attacks.push_back(flipped);
    }
    attacks.push_back(captured[69]); // a replay
    // From 73 bytes down to 46, cutting off up to as many bytes as sealing added.
    for (std::size_t cut = 1; cut <= 28; ++cut)
        attacks.emplace_back(last.begin(), last.end() - std::ptrdiff_t(cut));
    attacks.push_back(captured[0]); // 69 behind: older than the window
    // One byte more than the largest sealed datagram, 1024 of payload plus 34. Its counter of 200
    // lies ahead of the window, so it does not count as a replay.
    Bytes oversized(1059, 0);
    std::memcpy(oversized.data(), "ORV1", 4);
    oversized[4] = 200;
    attacks.push_back(oversized);
    PacketSession wrong;
    // Correctly sealed, but under keys B has never been given, so only the key is wrong.
    installPacketKeys(wrong, KeyedPair().a.data());
    uint8_t foreign[200];
    const Bytes legacy = [&] {
        uint8_t d[60];
        const Bytes p = payloadOf(40);
        return Bytes(d, d + encodeLegacyDatagram(p.data(), p.size(), d));
    }();
    attacks.emplace_back(foreign, foreign + sealPacket(wrong, legacy.data(), legacy.size(), foreign));

    const uint64_t forgedBefore = session.forgedCount, replayedBefore = session.replayedCount;
    for (const Bytes& attack : attacks)
        ASSERT_EQ(middle.send(attack.data(), attack.size(), toB), int(attack.size()));
    ASSERT_TRUE(b->receive());
    EXPECT_TRUE(drain(*b).empty());
    // Newest counter and window must both be untouched. Had a forgery moved them, real datagrams
    // of A still on their way would fall out of the window.
    EXPECT_EQ(session.highestReceived, highest);
    EXPECT_EQ(session.receiveWindow, window);
    EXPECT_GT(session.forgedCount, forgedBefore);
    EXPECT_GT(session.replayedCount, replayedBefore);
    // 74 flips, 28 cuts, the replay, the old one, the oversized one and the foreign one make 106.
    // Each must be counted once, whatever the reason for refusing it.
    EXPECT_EQ(rejectedSoFar(*b, clock), attacks.size());

    // Out of order within the window: each arrives once.
    for (int i : {60, 50, 60, 68, 50}) {
        // The counters are 61, 51, 61, 69 and 51, all less than 64 behind the newest, 70. The
        // second 61 and the second 51 are replays. That 69 still opens shows that none of its
        // altered copies marked it as received.
        const Bytes& datagram = captured[std::size_t(i)];
        ASSERT_EQ(middle.send(datagram.data(), datagram.size(), toB), int(datagram.size()));
    }
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(drain(*b), (std::vector<Bytes>{payloadOf(40, 60), payloadOf(40, 50), payloadOf(40, 68)}));
}

TEST_F(TransportTest, SealedOverIPv6WithIdentityIds)
{
    TransportOptions options;
    auto a = openAt(33, options), b = openAt(34, options);
    if (!a->hasIPv6() || !b->hasIPv6())
        GTEST_SKIP() << "no IPv6 on this machine";
    // Both sit on ::1, so they are told apart by identity ids and routes.
    const uint32_t idA = 0xF0000A01, idB = 0xF0000B01;
    // The address ::1, sixteen bytes in network order with only the last one set.
    uint8_t loopback6[16] = {};
    loopback6[15] = 1;
    // An identity id contains no address, so each side needs a route before it can send. With both
    // on one address, the port is what separates the two routes.
    a->learnPeerAddress(idB, addressFromIPv6Bytes(loopback6, b->localPort()));
    b->learnPeerAddress(idA, addressFromIPv6Bytes(loopback6, a->localPort()));
    const KeyedPair keys;
    ASSERT_TRUE(a->addPeerSession(idB, b->localPort(), keys.a.data()));
    ASSERT_TRUE(b->addPeerSession(idA, a->localPort(), keys.b.data()));

    // Different sizes and contents per direction. The reply shows that each side's key block holds
    // a send and a receive key matching the other side's.
    const Bytes there = payloadOf(100, 1), back = payloadOf(50, 2);
    ASSERT_TRUE(a->queuePacket(idB, b->localPort(), there.data(), there.size(), false));
    ASSERT_TRUE(a->flush());
    ASSERT_TRUE(b->receive());
    std::vector<uint32_t> peers;
    bool sealed = false;
    EXPECT_EQ(drain(*b, &peers, &sealed), std::vector<Bytes>{there});
    EXPECT_EQ(peers, std::vector<uint32_t>{idA});
    EXPECT_TRUE(sealed);
    ASSERT_TRUE(b->queuePacket(idA, a->localPort(), back.data(), back.size(), false));
    ASSERT_TRUE(b->flush());
    ASSERT_TRUE(a->receive());
    EXPECT_EQ(drain(*a), std::vector<Bytes>{back});
}

TEST_F(TransportTest, PlainAndSealedNeverMix)
{
    auto a = openAt(10), b = openAt(11), c = openAt(12);
    const KeyedPair keys;
    // The session is with A, who never sends here. One live session with anybody is enough to make
    // B refuse plain traffic from the rest.
    ASSERT_TRUE(b->addPeerSession(Loopback | 10, a->localPort(), keys.b.data()));
    const Bytes payload = payloadOf(10);
    // C has no session with B: its plain datagram is dropped while B has live sessions...
    ASSERT_TRUE(c->queuePacket(Loopback | 11, b->localPort(), payload.data(), payload.size(), false));
    ASSERT_TRUE(c->flush());
    ASSERT_TRUE(b->receive());
    EXPECT_TRUE(drain(*b).empty());
    // ...and B sends nothing plain to C either.
    ASSERT_TRUE(b->queuePacket(Loopback | 12, c->localPort(), payload.data(), payload.size(), false));
    // Queueing and flushing both report success although nothing reaches C. A caller can't take
    // these results as proof that a datagram went out.
    ASSERT_TRUE(b->flush());
    ASSERT_TRUE(c->receive());
    EXPECT_TRUE(drain(*c).empty());

    // Lifts the ban without touching A's session. C sends the same payload as before, so only this
    // switch accounts for the different outcome.
    b->setPlainAllowed(true);
    ASSERT_TRUE(c->queuePacket(Loopback | 11, b->localPort(), payload.data(), payload.size(), false));
    ASSERT_TRUE(c->flush());
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(drain(*b), std::vector<Bytes>{payload});
}

TEST_F(TransportTest, LobbyMessagesSealedAndRaw)
{
    auto a = openAt(27), b = openAt(28);
    const KeyedPair keys;
    ASSERT_TRUE(a->addPeerSession(Loopback | 28, b->localPort(), keys.a.data()));
    ASSERT_TRUE(b->addPeerSession(Loopback | 27, a->localPort(), keys.b.data()));
    LobbyMessage message;
    message.type = 42;
    message.values[0] = 1234;
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeLobbyMessage(message, bytes, sizeof(bytes));
    // Three ways out: sealed along the peer's route, sealed to an address given by the caller, and
    // unsealed. B reads them back in this order.
    ASSERT_TRUE(a->sendSealed(Loopback | 28, b->localPort(), bytes, length));
    ASSERT_TRUE(a->sendSealedTo(Loopback | 28, makeIPv4Address(Loopback | 28, b->localPort()), bytes, length));
    ASSERT_TRUE(a->sendRaw(makeIPv4Address(Loopback | 28, b->localPort()), bytes, length));
    // Without a session the send fails. It does not fall back to an unsealed one.
    EXPECT_FALSE(a->sendSealed(Loopback | 29, b->localPort(), bytes, length)); // no session
    ASSERT_TRUE(b->receive());

    RawDatagram raw;
    for (bool sealed : {true, true, false}) {
        ASSERT_TRUE(b->popRawDatagram(raw));
        EXPECT_EQ(raw.wasSealed, sealed);
        // The id is the same for the unsealed message, because it then follows from the source
        // address. Only wasSealed tells a reader whether the sender proved to hold the keys.
        EXPECT_EQ(raw.peerId, Loopback | 27);
        LobbyMessage decoded;
        ASSERT_TRUE(decodeLobbyMessage(raw.bytes, std::size_t(raw.length), decoded));
        EXPECT_EQ(decoded.values[0], 1234u);
    }
    EXPECT_FALSE(b->popRawDatagram(raw));
    // Lobby messages go to the ring only and must not take up slots meant for game payloads.
    EXPECT_TRUE(drain(*b).empty());
}

TEST_F(TransportTest, PeerSessions)
{
    Transport transport(clock);
    const KeyedPair keys, other;
    ASSERT_TRUE(transport.addPeerSession(0xF0000001, 5, keys.a.data()));
    PeerSessionSlot* slot = transport.findPeerSession(0xF0000001);
    ASSERT_NE(slot, nullptr);
    uint8_t sealed[64];
    const Bytes payload = payloadOf(8);
    // One seal moves the send counter to 1. Otherwise a session that was wrongly restarted could
    // not be told from one left alone.
    ASSERT_GT(sealPacket(slot->session, payload.data(), payload.size(), sealed), 0u);

    // Adding live keys again succeeds but changes nothing: the counter stays at 1 and the port
    // stays 5, not the 6 passed here. Restarting the counter would use numbers twice under one
    // key.
    EXPECT_TRUE(transport.addPeerSession(0xF0000001, 6, keys.a.data())); // same keys: nothing restarts
    EXPECT_EQ(transport.liveSessionCount(), 1);
    EXPECT_EQ(slot->session.sendCounter, 1u);
    EXPECT_EQ(slot->port, 5);
    // A live session is not rekeyed in place. It has to be removed first, as done below, and until
    // then the old send key stays in use.
    EXPECT_FALSE(transport.addPeerSession(0xF0000001, 5, other.a.data())); // other keys: refused
    EXPECT_EQ(std::memcmp(slot->session.sendKey, keys.a.data(), 32), 0);
    // The limiter's trust follows the session: set when it is added, taken back when it is
    // removed, while the limiter's slot itself stays.
    EXPECT_TRUE(transport.rateLimiter().slotOf(0xF0000001)->trusted);

    transport.removePeerSession(0xF0000001);
    EXPECT_FALSE(transport.hasPeerSession(0xF0000001));
    EXPECT_FALSE(transport.rateLimiter().slotOf(0xF0000001)->trusted);
    // The new session needs the other keys, since those of a removed session are refused. It is
    // looked up afresh instead of through the earlier slot pointer.
    ASSERT_TRUE(transport.addPeerSession(0xF0000001, 5, other.a.data()));
    EXPECT_EQ(transport.findPeerSession(0xF0000001)->session.sendCounter, 0u); // the next seal carries 1

    // Fifteen more beside the first id fill the table of 16. Each gets keys of its own from a new
    // key agreement.
    for (uint32_t id = 2; id <= 16; ++id)
        ASSERT_TRUE(transport.addPeerSession(0xF0000000 + id, 5, KeyedPair().a.data()));
    EXPECT_FALSE(transport.addPeerSession(0xF0000011, 5, KeyedPair().a.data())); // the 17th
    EXPECT_EQ(transport.liveSessionCount(), 16);
    const uint32_t keep[] = {0xF0000003, 0xF0000004};
    transport.keepOnlyPeerSessions(keep, 2);
    EXPECT_EQ(transport.liveSessionCount(), 2);
    EXPECT_TRUE(transport.hasPeerSession(0xF0000004));
    // An empty list keeps nobody, and the null pointer is allowed with a count of 0.
    transport.keepOnlyPeerSessions(nullptr, 0);
    EXPECT_EQ(transport.liveSessionCount(), 0);
}

TEST_F(TransportTest, TrialOpeningsAreCappedAndAMovedPeerStillOpens)
{
    auto a = openAt(13), b = openAt(14);
    UdpSocket forger, moved;
    ASSERT_TRUE(forger.open(Loopback | 15, 0, false));
    ASSERT_TRUE(moved.open(Loopback | 16, 0, false));
    const KeyedPair keys;
    ASSERT_TRUE(a->addPeerSession(Loopback | 14, b->localPort(), keys.a.data()));
    ASSERT_TRUE(b->addPeerSession(Loopback | 13, a->localPort(), keys.b.data()));
    // Fills B's table to 16 sessions. A datagram from an unknown address may have to be tried
    // under each of them, which is the cost the cap limits.
    for (uint32_t id = 1; id < 16; ++id)
        ASSERT_TRUE(b->addPeerSession(0xF0000000 + id, 1, KeyedPair().b.data()));

    const NetAddress toB = makeIPv4Address(Loopback | 14, b->localPort());
    Bytes forged(100, 0x33);
    std::memcpy(forged.data(), "ORV1", 4);
    for (int i = 0; i < 1024; ++i) {
        // Writes the numbers 1 to 1024 into the low counter bytes, so no two forgeries are the
        // same datagram.
        forged[4] = uint8_t(i + 1);
        forged[5] = uint8_t((i + 1) >> 8);
        ASSERT_EQ(forger.send(forged.data(), forged.size(), toB), 100);
    }
    // A real datagram of A, captured and sent from another address (A moved).
    a->learnPeerAddress(Loopback | 14, makeIPv4Address(Loopback | 16, moved.port()));
    const Bytes payload = payloadOf(30);
    ASSERT_TRUE(a->queuePacket(Loopback | 14, b->localPort(), payload.data(), payload.size(), false));
    ASSERT_TRUE(a->flush());
    uint8_t buffer[200];
    NetAddress from;
    // Only fetched here and held back, so that B meets the forgeries first and A's datagram after
    // the cap was reached.
    const int length = moved.receive(buffer, sizeof(buffer), from);
    ASSERT_GT(length, 0);

    const uint64_t trialsBefore = b->trialOpeningCount();
    ASSERT_TRUE(b->receive());
    const uint64_t afterFirstPass = b->trialOpeningCount();
    // Exact equality: the flood has to use up the whole allowance, or the cap would not have been
    // tested.
    EXPECT_EQ(afterFirstPass - trialsBefore, Transport::MaxTrialOpeningsPerPass);
    std::size_t passes = 0;
    // Runs four more passes at most over what is left of the flood. The clock stands still
    // meanwhile.
    while (b->receive() && ++passes < 4) {
    }
    // A source whose trial failed gets none in the next passes.
    EXPECT_EQ(b->trialOpeningCount(), afterFirstPass);
    // Comes from an address whose trials have not failed, so it gets one in spite of the flood.
    ASSERT_EQ(moved.send(buffer, std::size_t(length), toB), length);
    ASSERT_TRUE(b->receive());
    std::vector<uint32_t> peers;
    EXPECT_EQ(drain(*b, &peers), std::vector<Bytes>{payload});
    // The id is that of the session that opened it, not of the address it came from.
    EXPECT_EQ(peers, std::vector<uint32_t>{Loopback | 13});
}

TEST_F(TransportTest, RawRingKeepsTheNewest64)
{
    auto b = openAt(17);
    UdpSocket raw;
    ASSERT_TRUE(raw.open(Loopback | 18, 0, false));
    const NetAddress toB = makeIPv4Address(Loopback | 17, b->localPort());
    // One more than the ring holds. The requestId numbers them from 0, which shows below which one
    // was dropped.
    for (uint32_t i = 0; i < 65; ++i) {
        RendezvousMessage message;
        message.type = 2;
        message.requestId = i;
        uint8_t bytes[64];
        const std::size_t length = encodeRendezvousMessage(message, bytes, sizeof(bytes));
        ASSERT_EQ(raw.send(bytes, length, toB), int(length));
    }
    ASSERT_TRUE(b->receive());
    RawDatagram out;
    ASSERT_TRUE(b->popRawDatagram(out));
    RendezvousMessage first;
    ASSERT_TRUE(decodeRendezvousMessage(out.bytes, std::size_t(out.length), first));
    EXPECT_EQ(first.requestId, 1u); // the oldest gave way
    EXPECT_EQ(out.peerId, Loopback | 18);
    EXPECT_FALSE(out.wasSealed);
    int rest = 0;
    while (b->popRawDatagram(out))
        ++rest;
    // 64 were kept and one has already been taken out.
    EXPECT_EQ(rest, 63);
}

TEST_F(TransportTest, RateLimitAndConditions)
{
    auto b = openAt(19);
    UdpSocket raw;
    ASSERT_TRUE(raw.open(Loopback | 20, 0, false));
    const NetAddress toB = makeIPv4Address(Loopback | 19, b->localPort());
    uint8_t datagram[16];
    const Bytes payload = payloadOf(4);
    const std::size_t length = encodeLegacyDatagram(payload.data(), payload.size(), datagram);
    // In batches the socket buffer holds; the clock stands still, so all come in one millisecond.
    for (int batch = 0; batch < 11; ++batch) {
        // Ten batches of 100 and one of a single datagram: 1001 in all.
        for (int i = 0; i < (batch < 10 ? 100 : 1); ++i)
            ASSERT_EQ(raw.send(datagram, length, toB), int(length));
        ASSERT_TRUE(b->receive());
        // Frees the slots, so each batch finds room and only the limiter can hold a datagram back.
        drain(*b);
    }
    EXPECT_EQ(b->rateLimiter().allowedCount(), 1000u);
    EXPECT_EQ(b->rateLimiter().rateDroppedCount(), 1u); // the 1001st in the same millisecond

    TransportOptions lossy = ipv4Only();
    // At 100 percent each datagram is dropped whatever the simulator's seed draws, so the result
    // is certain.
    lossy.conditions.loss = 100;
    auto lost = openAt(21, lossy);
    ASSERT_EQ(raw.send(datagram, length, makeIPv4Address(Loopback | 21, lost->localPort())), int(length));
    ASSERT_TRUE(lost->receive());
    EXPECT_TRUE(drain(*lost).empty());
    EXPECT_EQ(lost->simulator().statistics().lost, 1u);

    TransportOptions slow = ipv4Only();
    // Without jitter the datagram falls due after exactly 100 ms: not at 99, but at 100. The later
    // receive calls find nothing new on the socket and only hand over what has become due.
    slow.conditions.delay = 100;
    auto delayed = openAt(22, slow);
    ASSERT_EQ(raw.send(datagram, length, makeIPv4Address(Loopback | 22, delayed->localPort())), int(length));
    ASSERT_TRUE(delayed->receive());
    EXPECT_TRUE(drain(*delayed).empty());
    clock.advanceMilliseconds(99);
    ASSERT_TRUE(delayed->receive());
    EXPECT_TRUE(drain(*delayed).empty());
    clock.advanceMilliseconds(1);
    ASSERT_TRUE(delayed->receive());
    EXPECT_EQ(drain(*delayed), std::vector<Bytes>{payload});
}

TEST_F(TransportTest, AddressNotAvailableKeepsDatagramsAndRebindsOnceASecond)
{
    // Declared before the transport and so destroyed after it. The raw pointers into its list of
    // sockets stay usable throughout the test.
    Tests::FakeSocketFactory sockets;
    Transport transport(clock, sockets);
    ASSERT_TRUE(transport.open(0, 4000, ipv4Only()));
    Tests::FakeDatagramSocket* socket = sockets.created.back();
    // The 4000 is the transport's own port, under which routes are filed. The peer's port is the
    // 777 inside the address.
    PeerAddressBook::instance().setRoute(Loopback | 30, 4000, makeIPv4Address(Loopback | 30, 777));

    socket->sendError = Os::SocketErrorAddressNotAvailable;
    const Bytes payload = payloadOf(10);
    ASSERT_TRUE(transport.queuePacket(Loopback | 30, 777, payload.data(), payload.size(), false));
    // This error marks the socket for rebinding and leaves the datagram in its slot. Treating it
    // as sent would lose it.
    EXPECT_FALSE(transport.update());
    EXPECT_FALSE(transport.update()); // still kept back
    EXPECT_EQ(socket->sent.size(), 0u);

    clock.advanceMilliseconds(999);
    transport.rebindIfNeeded();
    EXPECT_EQ(sockets.created.size(), 1u);               // not before a second
    sockets.nextBindError = Os::SocketErrorAddressInUse; // the old port is gone: a new one is taken
    clock.advanceMilliseconds(1);
    const std::size_t before = sockets.created.size();
    // The attempt creates new sockets but none can bind, so the transport ends up closed. The
    // queued datagram has to survive that as well.
    transport.rebindIfNeeded();
    EXPECT_GT(sockets.created.size(), before);
    EXPECT_FALSE(transport.isOpen()); // every bind failed in the fake
    sockets.nextBindError = Os::SocketErrorNone;
    // A failed attempt starts the wait again, so the next one needs another full second.
    clock.advanceMilliseconds(1000);
    transport.rebindIfNeeded();
    ASSERT_TRUE(transport.isOpen());
    // The kept datagram goes out on the new socket.
    Tests::FakeDatagramSocket* reopened = sockets.created.back();
    EXPECT_TRUE(transport.update());
    ASSERT_EQ(reopened->sent.size(), 1u);
    EXPECT_EQ(reopened->sent[0].to.port, 777);
}

TEST_F(TransportTest, RoutesFollowANewPort)
{
    Tests::FakeSocketFactory sockets;
    Transport transport(clock, sockets);
    ASSERT_TRUE(transport.open(0, 4000, ipv4Only()));
    PeerAddressBook::instance().setRoute(0xF0000009, 4000, makeIPv4Address(Loopback | 31, 888));
    // Here the error shows up while receiving, which has to trigger the rebind just as a failed
    // send does.
    sockets.created.back()->queueError(Os::SocketErrorAddressNotAvailable);
    EXPECT_FALSE(transport.receive());

    // The old port can no longer be had: after a second of retries an ephemeral one is taken.
    sockets.refusedPort = 4000;
    clock.advanceMilliseconds(1000);
    transport.rebindIfNeeded();
    ASSERT_TRUE(transport.isOpen());
    // The port the fake hands out when asked for any free one.
    EXPECT_EQ(transport.localPort(), 50000);
    // An identity id can't be resolved from its own value, so an answer under the new port shows
    // that the route was carried over from 4000.
    const std::optional<NetAddress> route = PeerAddressBook::instance().resolve(0xF0000009, 50000, 0);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->port, 888);
}

TEST_F(TransportTest, AveragesLeaveOutTheCurrentSecond)
{
    auto a = openAt(23), b = openAt(24);
    const Bytes payload = payloadOf(10);
    for (int second = 0; second < 31; ++second) {
        // The last round sends ten instead of two. If the current second were counted, the average
        // would visibly rise above 2.
        for (int i = 0; i < (second == 30 ? 10 : 2); ++i)
            ASSERT_TRUE(a->queuePacket(Loopback | 24, b->localPort(), payload.data(), payload.size(), false));
        ASSERT_TRUE(a->flush());
        clock.advanceMilliseconds(1001);
    }
    // Thirty seconds are kept; the current one (ten sends) is left out, the other 29 held two each.
    EXPECT_DOUBLE_EQ(a->getOutgoingPacketsPerSecond(), 2.0);
    // Two datagrams a second of 10 payload and 6 header bytes each: the header counts as traffic.
    EXPECT_DOUBLE_EQ(a->getOutgoingBytesPerSecond(), 32.0);
}

TEST_F(TransportTest, Relay)
{
    auto b = openAt(25);
    UdpSocket relay;
    ASSERT_TRUE(relay.open(Loopback | 26, 0, false));
    const NetAddress relayAddress = makeIPv4Address(Loopback | 26, relay.port());
    // From here on, what comes from this address is read as a relay header followed by the wrapped
    // datagram. 0xF0000100 is B's own id.
    b->setRelay(relayAddress, 77, 0xF0000100);
    const NetAddress toB = makeIPv4Address(Loopback | 25, b->localPort());

    uint8_t datagram[RelayHeaderBytes + 32];
    const Bytes payload = payloadOf(5);
    // Written behind the space for the header, so each case below only has to replace the header.
    const std::size_t legacy = encodeLegacyDatagram(payload.data(), payload.size(), datagram + RelayHeaderBytes);
    struct Case {
        RelayHeader header;
        bool accepted;
    };
    // Only the first header fits. The others name a different recipient, a sender of 0, and 78
    // where setRelay was given 77.
    for (const Case& c : {Case{{77, 0xF0000200, 0xF0000100}, true}, Case{{77, 0xF0000200, 0xF0000101}, false},
                          Case{{77, 0, 0xF0000100}, false}, Case{{78, 0xF0000200, 0xF0000100}, false}}) {
        encodeRelayHeader(c.header, datagram);
        ASSERT_EQ(relay.send(datagram, RelayHeaderBytes + legacy, toB), int(RelayHeaderBytes + legacy));
        ASSERT_TRUE(b->receive());
        std::vector<uint32_t> peers;
        EXPECT_EQ(drain(*b, &peers).size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            // The peer is the sender named in the header, not the relay the datagram came from.
            EXPECT_EQ(peers[0], 0xF0000200u);
        }
    }

    // A relayed "ORT" is not a raw datagram.
    RendezvousMessage message;
    const std::size_t length = encodeRendezvousMessage(message, datagram + RelayHeaderBytes, 32);
    encodeRelayHeader(RelayHeader{77, 0xF0000200, 0xF0000100}, datagram);
    ASSERT_EQ(relay.send(datagram, RelayHeaderBytes + length, toB), int(RelayHeaderBytes + length));
    ASSERT_TRUE(b->receive());
    RawDatagram raw;
    EXPECT_FALSE(b->popRawDatagram(raw));

    // Sends to relay peers go through the relay; the ninth relay peer is ignored.
    for (uint32_t id = 1; id <= 9; ++id)
        b->setRelayPeer(0xF0000200 + id, true);
    // sendToPeer takes finished bytes and adds only the relay header. The relay gets the header
    // and 5 bytes, with no legacy header between them.
    ASSERT_TRUE(b->sendToPeer(0xF0000201, 1, payload.data(), payload.size()));
    uint8_t buffer[2048];
    NetAddress from;
    ASSERT_EQ(relay.receive(buffer, sizeof(buffer), from), int(RelayHeaderBytes + payload.size()));
    RelayHeader header;
    ASSERT_TRUE(decodeRelayHeader(buffer, RelayHeaderBytes, header));
    EXPECT_EQ(header.senderId, 0xF0000100u);
    EXPECT_EQ(header.recipientId, 0xF0000201u);
    // The eight ids up to 0xF0000208 filled the relay list. This one has neither a place there nor
    // a route, so the send fails.
    EXPECT_FALSE(b->sendToPeer(0xF0000209, 1, payload.data(), payload.size())); // not relayed, no address
    // One byte over the largest sealed datagram of 1058, refused before the relay header is added
    // to it.
    const Bytes tooLong(1059, 1);
    EXPECT_FALSE(b->sendToPeer(0xF0000201, 1, tooLong.data(), tooLong.size()));
}

} // namespace
