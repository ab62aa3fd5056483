// What a stranger on the network, or a peer dropped and added again, must never achieve: a repeated
// nonce, a peer's route pushed out or moved, or a moved peer starved of its trial openings.
#include "GameEngine/Network/Transport.h"

#include "GameEngine/Common/System/RandomValue.h"
#include "Tests/GameEngine/Network/Sockets/TransportSupport.h"
#include "Tests/Support/FakeSockets.h"

#include <cstring>
#include <set>

namespace {

using namespace Tests::TransportSupport;

// Keys of slots 0 and 1 of a game with the given setup seed, from fixed key pairs of both players.
struct GameKeys {
    std::array<uint8_t, 64> first{}, second{};
    GameKeys(const KeyPair& one, const KeyPair& two, uint32_t seed)
    {
        uint8_t context[PairKeyContextBytes];
        pairKeyContext(seed, 1, 0, context);
        EXPECT_TRUE(deriveSessionKeys(one, two.publicKey, context, sizeof(context), first.data()));
        EXPECT_TRUE(deriveSessionKeys(two, one.publicKey, context, sizeof(context), second.data()));
    }
};

// The sealed form of a legacy datagram carrying `payload`.
Bytes sealedLegacy(PacketSession& session, const Bytes& payload)
{
    uint8_t legacy[MaxLegacyDatagramBytes];
    const std::size_t length = encodeLegacyDatagram(payload.data(), payload.size(), legacy);
    Bytes sealed(length + SealedOverheadBytes);
    EXPECT_EQ(sealPacket(session, legacy, length, sealed), sealed.size());
    return sealed;
}

TEST_F(TransportTest, KeysOfARemovedSessionAreNeverInstalledAgain)
{
    KeyPair one, two;
    ASSERT_TRUE(generateKeyPair(&one));
    ASSERT_TRUE(generateKeyPair(&two));
    auto a = openAt(40), b = openAt(41);
    const uint32_t idA = Loopback | 40, idB = Loopback | 41;
    const GameKeys game(one, two, 0x1234);
    ASSERT_TRUE(a->addPeerSession(idB, b->localPort(), game.first.data()));
    ASSERT_TRUE(b->addPeerSession(idA, a->localPort(), game.second.data()));

    // A datagram of A, seen on the way (through a capturing socket) and then delivered.
    UdpSocket capture;
    ASSERT_TRUE(capture.open(Loopback | 42, 0, false));
    a->learnPeerAddress(idB, makeIPv4Address(Loopback | 42, capture.port()));
    const Bytes payload = payloadOf(20);
    ASSERT_TRUE(a->queuePacket(idB, b->localPort(), payload.data(), payload.size(), false));
    ASSERT_TRUE(a->flush());
    uint8_t seen[200];
    NetAddress from;
    const int seenLength = capture.receive(seen, sizeof(seen), from);
    ASSERT_GT(seenLength, 0);
    const NetAddress toB = makeIPv4Address(Loopback | 41, b->localPort());
    ASSERT_EQ(capture.send(seen, std::size_t(seenLength), toB), seenLength);
    ASSERT_TRUE(b->receive());
    ASSERT_EQ(drain(*b), std::vector<Bytes>{payload});

    // Dropped and added again with the same inputs: refused on both sides, so no counter restarts.
    a->removePeerSession(idB);
    b->removePeerSession(idA);
    const GameKeys again(one, two, 0x1234);
    EXPECT_FALSE(a->addPeerSession(idB, b->localPort(), again.first.data()));
    EXPECT_FALSE(b->addPeerSession(idA, a->localPort(), again.second.data()));
    ASSERT_EQ(capture.send(seen, std::size_t(seenLength), toB), seenLength);
    ASSERT_TRUE(b->receive());
    EXPECT_TRUE(drain(*b).empty());

    // The next game's seed gives new keys: the first datagram carries counter 1 again, but under a
    // key never used before, and the old datagram does not open under them.
    const GameKeys next(one, two, 0x1235);
    EXPECT_NE(next.first, game.first);
    ASSERT_TRUE(a->addPeerSession(idB, b->localPort(), next.first.data()));
    ASSERT_TRUE(b->addPeerSession(idA, a->localPort(), next.second.data()));
    ASSERT_EQ(capture.send(seen, std::size_t(seenLength), toB), seenLength);
    ASSERT_TRUE(b->receive());
    EXPECT_TRUE(drain(*b).empty());
    EXPECT_EQ(b->findPeerSession(idA)->session.highestReceived, 0u);

    // Closing retires keys too.
    b->close();
    EXPECT_TRUE(packetKeysRetired(next.second.data()));
}

// The address book fills up with strangers; a peer with live keys keeps its way.
TEST_F(TransportTest, StrangersNeverPushOutALivePeer)
{
    Tests::FakeSocketFactory sockets;
    Transport transport(clock, sockets);
    ASSERT_TRUE(transport.open(0, 4000, TransportOptions{}));
    Tests::FakeDatagramSocket& ipv4 = *sockets.created[0];
    Tests::FakeDatagramSocket& ipv6 = *sockets.created[1];
    transport.setPlainAllowed(true);

    // A direct-connect peer over IPv6 known only by its address's id, and one over IPv4 by its route.
    uint8_t peerAddress[16] = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x99};
    const uint32_t idV6 = PeerAddressBook::instance().idForAddress(addressFromIPv6Bytes(peerAddress, 0));
    const uint32_t idV4 = 0xF0000777;
    transport.learnPeerAddress(idV4, makeIPv4Address(0x0A000001, 6000));
    const KeyedPair keysV6, keysV4;
    ASSERT_TRUE(transport.addPeerSession(idV6, 7000, keysV6.a.data()));
    ASSERT_TRUE(transport.addPeerSession(idV4, 6000, keysV4.a.data()));

    // 300 accepted plain datagrams from distinct IPv4 sources, 300 rejected 3-byte ones from
    // distinct IPv6 sources, in passes the rate limiter lets through.
    uint8_t legacy[16];
    const Bytes payload = payloadOf(4);
    const std::size_t legacyLength = encodeLegacyDatagram(payload.data(), payload.size(), legacy);
    for (uint32_t i = 0; i < 300; ++i) {
        ipv4.queueFromIPv4(Bytes(legacy, legacy + legacyLength), 0x0B000000 + i, 9000);
        uint8_t stranger[16] = {0x20, 0x01, 0x0D, 0xB8, 0xAA};
        stranger[12] = uint8_t(i >> 8);
        stranger[13] = uint8_t(i);
        ipv6.queueFromIPv6(Bytes{1, 2, 3}, stranger, 9000);
        if (i % 100 == 99) {
            ASSERT_TRUE(transport.receive());
            drain(transport);
            clock.advanceMilliseconds(2000);
        }
    }
    EXPECT_EQ(PeerAddressBook::instance().routeCount(), PeerAddressBook::MaxEntries);

    const Bytes message = payloadOf(10, 3);
    ASSERT_TRUE(transport.sendSealed(idV4, 6000, message.data(), message.size()));
    ASSERT_TRUE(transport.sendSealed(idV6, 7000, message.data(), message.size()));
    EXPECT_EQ(ipv4.sent.back().to.port, 6000);
    ASSERT_FALSE(ipv6.sent.empty());
    EXPECT_EQ(std::memcmp(ipv6.sent.back().to.address, peerAddress, 16), 0);
}

// A peer whose address changed while junk from many sources also wants trial openings.
TEST_F(TransportTest, AMovedPeerIsTriedDespiteAFloodOfStrangers)
{
    struct Case {
        bool newStrangersEachPass;
        std::size_t atLeast; // of 20 datagrams
    };
    for (const Case& c : {Case{false, 19}, Case{true, 18}}) {
        SCOPED_TRACE(c.newStrangersEachPass);
        seedRandom(7);
        Tests::FakeSocketFactory sockets;
        Transport transport(clock, sockets);
        ASSERT_TRUE(transport.open(0, 4000, ipv4Only()));
        Tests::FakeDatagramSocket& socket = *sockets.created[0];
        const uint32_t idA = 0x0A000002;
        const KeyedPair keys;
        ASSERT_TRUE(transport.addPeerSession(idA, 5000, keys.a.data()));
        for (uint32_t id = 1; id < 16; ++id)
            ASSERT_TRUE(transport.addPeerSession(0xF0000000 + id, 1, KeyedPair().a.data()));
        PacketSession peer;
        installPacketKeys(peer, keys.b.data());

        Bytes junk(60, 0x55);
        std::memcpy(junk.data(), "ORV1", 4);
        std::size_t delivered = 0;
        for (uint32_t pass = 0; pass < 20; ++pass) {
            for (uint32_t i = 0; i < 64; ++i) {
                const uint32_t stranger = 0x0C000000 + (c.newStrangersEachPass ? pass * 64 + i : i);
                junk[4] = uint8_t(pass + 1);
                socket.queueFromIPv4(junk, stranger, 9000);
            }
            // A's datagram comes last in the pass, from its new address.
            socket.queueFromIPv4(sealedLegacy(peer, payloadOf(12, uint8_t(pass))), 0x0A000003, 5001);
            ASSERT_TRUE(transport.receive());
            delivered += drain(transport).size();
            clock.advanceMilliseconds(400); // the shared rate bucket refills for the new strangers
        }
        EXPECT_GE(delivered, c.atLeast);
        transport.close();
        PeerAddressBook::release();
    }
}

// A captured datagram replayed from a third socket before the original arrives: accepted once, but
// B keeps sending to A's real address. A peer that really moved is followed after its second datagram.
TEST_F(TransportTest, AReplayFromAnotherAddressNeverMovesTheRoute)
{
    auto b = openAt(44);
    UdpSocket peerA, attacker, movedA;
    ASSERT_TRUE(peerA.open(Loopback | 45, 0, false));
    ASSERT_TRUE(attacker.open(Loopback | 46, 0, false));
    ASSERT_TRUE(movedA.open(Loopback | 47, 0, false));
    const uint32_t idA = Loopback | 45;
    const KeyedPair keys;
    ASSERT_TRUE(b->addPeerSession(idA, peerA.port(), keys.b.data()));
    PacketSession sessionA;
    installPacketKeys(sessionA, keys.a.data());
    const NetAddress toB = makeIPv4Address(Loopback | 44, b->localPort());

    // Which socket a sealed message of B reaches: 0 A's, 1 the attacker's, 2 A's new one, -1 none.
    const auto reached = [&] {
        const Bytes message = payloadOf(8, 9);
        EXPECT_TRUE(b->sendSealed(idA, peerA.port(), message.data(), message.size()));
        int which = -1;
        UdpSocket* sockets[] = {&peerA, &attacker, &movedA};
        for (int i = 0; i < 3; ++i) {
            uint8_t buffer[200];
            NetAddress from;
            while (sockets[i]->receive(buffer, sizeof(buffer), from) > 0)
                which = which == -1 ? i : 99;
        }
        return which;
    };

    const Bytes first = sealedLegacy(sessionA, payloadOf(16, 1));
    ASSERT_EQ(peerA.send(first.data(), first.size(), toB), int(first.size()));
    ASSERT_TRUE(b->receive());
    ASSERT_EQ(drain(*b).size(), 1u);

    const Bytes captured = sealedLegacy(sessionA, payloadOf(16, 2));
    ASSERT_EQ(attacker.send(captured.data(), captured.size(), toB), int(captured.size()));
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(drain(*b), std::vector<Bytes>{payloadOf(16, 2)});
    EXPECT_EQ(reached(), 0);
    // The original, and the replay again: each refused.
    ASSERT_EQ(peerA.send(captured.data(), captured.size(), toB), int(captured.size()));
    ASSERT_EQ(attacker.send(captured.data(), captured.size(), toB), int(captured.size()));
    ASSERT_TRUE(b->receive());
    EXPECT_TRUE(drain(*b).empty());
    EXPECT_EQ(reached(), 0);

    // A really moved: its first datagram from the new address leaves the route, the second moves it.
    const Bytes third = sealedLegacy(sessionA, payloadOf(16, 3)), fourth = sealedLegacy(sessionA, payloadOf(16, 4));
    ASSERT_EQ(movedA.send(third.data(), third.size(), toB), int(third.size()));
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(reached(), 0);
    ASSERT_EQ(movedA.send(fourth.data(), fourth.size(), toB), int(fourth.size()));
    ASSERT_TRUE(b->receive());
    EXPECT_EQ(drain(*b), (std::vector<Bytes>{payloadOf(16, 3), payloadOf(16, 4)}));
    EXPECT_EQ(reached(), 2);
}

} // namespace
