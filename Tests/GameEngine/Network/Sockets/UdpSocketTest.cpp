/*
 * Drives UdpSocket through open, send and receive, first over real loopback sockets and then over
 * scripted fakes whose errors and datagrams are queued by hand. The real-socket tests bind
 * distinct 127.0.0.x addresses with port 0 and read the chosen port back, so they don't compete
 * for a fixed one. A receive result above zero is a datagram's length, 0 means nothing to hand
 * over, and -1 an error. The last test covers host name lookup, which fills a shared address book
 * and must empty it again.
 */
#include "GameEngine/Network/UdpSocket.h"

#include "GameEngine/Network/PeerAddressBook.h"
#include "Tests/GameEngine/Network/Sockets/GuardCount.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeSockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Each test socket gets its own 127.0.0.x: IPv4 peer ids carry no port.
NetAddress loopbackAt(uint8_t last, uint16_t port)
{
    return makeIPv4Address(0x7F000000u | last, port);
}

NetAddress ipv6Loopback(uint16_t port)
{
    uint8_t bytes[16] = {};
    // Fifteen zero bytes and a final 1 make ::1.
    bytes[15] = 1;
    return addressFromIPv6Bytes(bytes, port);
}

// Receives until a datagram comes (the loopback delivers at once, but give it a few tries).
int receiveOne(UdpSocket& socket, uint8_t* buffer, std::size_t size, NetAddress& from)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int got = socket.receive(buffer, size, from);
        // An error (-1) also ends the loop, so a failing socket shows up at once instead of after
        // 200 tries.
        if (got != 0)
            return got;
        usleep(1000);
    }
    // Giving up with 0 makes the caller's length check fail rather than hang the run.
    return 0;
}

TEST(UdpSocket, EphemeralPortAndIPv4RoundTrip)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0x7F000002, 0, false));
    ASSERT_TRUE(b.open(0x7F000003, 0, false));
    EXPECT_NE(a.port(), 0);
    EXPECT_FALSE(a.hasIPv6());

    // The zero and the 255 show that the payload is carried by length as raw bytes, not as text
    // ending at the first zero.
    const Bytes hello = {'h', 'i', 0, 255};
    ASSERT_EQ(a.send(hello.data(), hello.size(), loopbackAt(3, b.port())), 4);
    uint8_t buffer[64];
    NetAddress from;
    ASSERT_EQ(receiveOne(b, buffer, sizeof(buffer), from), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), hello);
    EXPECT_TRUE(sameAddress(from, loopbackAt(2, a.port())));
    EXPECT_EQ(b.receive(buffer, sizeof(buffer), from), 0); // nothing more waiting

    // IPv6 off: sends to IPv6 fail.
    EXPECT_EQ(a.send(hello.data(), hello.size(), ipv6Loopback(b.port())), -1);
    // A default-made address has no usable destination and is refused like the IPv6 one.
    EXPECT_EQ(a.send(hello.data(), hello.size(), NetAddress{}), -1);
}

TEST(UdpSocket, OversizedDatagramIsDroppedWhole)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0x7F000004, 0, false));
    ASSERT_TRUE(b.open(0x7F000005, 0, false));
    const Bytes big(2000, 7), small = {1, 2, 3};
    // The big datagram goes first, so b has to get past it to reach the small one. Handing over a
    // cut version would make receiveOne return 1500 instead of 3.
    ASSERT_EQ(a.send(big.data(), big.size(), loopbackAt(5, b.port())), 2000);
    ASSERT_EQ(a.send(small.data(), small.size(), loopbackAt(5, b.port())), 3);
    uint8_t buffer[1500];
    NetAddress from;
    EXPECT_EQ(receiveOne(b, buffer, sizeof(buffer), from), 3); // the 2,000 bytes never show, cut or whole
    EXPECT_EQ(Bytes(buffer, buffer + 3), small);
    // Dropping a datagram for its size must not look like a lost local address.
    EXPECT_FALSE(b.addressNotAvailable());
}

TEST(UdpSocket, PortInUseRetriesForOneSecondThenFails)
{
    UdpSocket holder;
    ASSERT_TRUE(holder.open(0x7F000006, 0, false));
    Tests::FakeClock clock(5'000'000'000);
    // The retry pauses go to the fake clock, which records them, so the second of retrying is
    // checked without waiting for it. The holder stays open throughout to keep the port taken.
    UdpSocket second(Os::systemSocketFactory(), clock);
    EXPECT_FALSE(second.open(0x7F000006, holder.port(), false));
    EXPECT_FALSE(second.isOpen());
    const std::vector<uint32_t>& sleeps = clock.sleeps();
    EXPECT_GE(std::accumulate(sleeps.begin(), sleeps.end(), 0u), UdpSocket::OpenRetryMilliseconds);
    // The sum may pass the limit by at most one pause, since the last pause can begin just before
    // the limit.
    EXPECT_LT(std::accumulate(sleeps.begin(), sleeps.end(), 0u),
              UdpSocket::OpenRetryMilliseconds + UdpSocket::OpenRetryPauseMilliseconds + 1);
}

TEST(UdpSocket, IPv6RepliesLeaveFromTheAddressReached)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0x7F000007, 0, true));
    ASSERT_TRUE(b.open(0x7F000008, 0, true));
    // open returns true even when IPv6 is missing, so its result can't decide this; hasIPv6 must
    // be asked after both opens.
    if (!a.hasIPv6() || !b.hasIPv6())
        GTEST_SKIP() << "no IPv6 on this machine";
    const Bytes ping = {'p'};
    ASSERT_EQ(a.send(ping.data(), ping.size(), ipv6Loopback(b.port())), 1);
    uint8_t buffer[16];
    NetAddress from;
    ASSERT_EQ(receiveOne(b, buffer, sizeof(buffer), from), 1);
    ASSERT_EQ(from.family, NetFamilyIPv6);
    EXPECT_TRUE(isLoopback(from));
    EXPECT_EQ(from.port, a.port());
    // The reply goes through the remembered path and arrives.
    ASSERT_EQ(b.send(ping.data(), ping.size(), from), 1);
    NetAddress back;
    ASSERT_EQ(receiveOne(a, buffer, sizeof(buffer), back), 1);
    // The source a sees must be exactly the address it first sent to, or a peer matching replies
    // by address would not recognise it.
    EXPECT_TRUE(sameAddress(back, ipv6Loopback(b.port())));
}

TEST(UdpSocket, ScriptedErrorsOfTheReceivePath)
{
    Tests::FakeSocketFactory sockets;
    Tests::FakeClock clock;
    UdpSocket socket(sockets, clock);
    ASSERT_TRUE(socket.open(0, 4000, true));
    ASSERT_EQ(sockets.created.size(), 2u);
    // One open makes the IPv4 socket first and the IPv6 one second. This reference belongs to the
    // first open only; the sockets of the later reopen are entries 2 and 3.
    Tests::FakeDatagramSocket& ipv4 = *sockets.created[0];
    EXPECT_EQ(socket.port(), 4000);

    uint8_t buffer[8];
    NetAddress from;
    ipv4.queueError(Os::SocketErrorAddressNotAvailable);
    EXPECT_EQ(socket.receive(buffer, sizeof(buffer), from), -1);
    EXPECT_TRUE(socket.addressNotAvailable());
    // Nothing waiting, a reset port, an oversized or an empty datagram: nothing, and the flag stays.
    ipv4.queueError(Os::SocketErrorConnectionReset);
    // Twenty bytes against a buffer of 8.
    ipv4.queueFromIPv4(Bytes(20, 1), 0x7F000009, 5);
    ipv4.queueFromIPv4({}, 0x7F000009, 5);
    // Three items are queued and five reads made, so the last reads also cover an empty queue.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(socket.receive(buffer, sizeof(buffer), from), 0);
    EXPECT_TRUE(socket.addressNotAvailable());
    // A different error is still reported as -1 but clears the flag, which therefore follows the
    // latest reported error.
    ipv4.queueError(Os::SocketErrorNoBuffers);
    EXPECT_EQ(socket.receive(buffer, sizeof(buffer), from), -1);
    EXPECT_FALSE(socket.addressNotAvailable());

    // A failed send sets the same flag as a failed receive.
    ipv4.sendError = Os::SocketErrorAddressNotAvailable;
    EXPECT_EQ(socket.send(buffer, 1, loopbackAt(9, 5)), -1);
    EXPECT_TRUE(socket.addressNotAvailable());

    // Reopening clears it; the buffers are raised on both sockets.
    ASSERT_TRUE(socket.open(0, 4001, true));
    EXPECT_FALSE(socket.addressNotAvailable());
    const auto& options = sockets.created[2]->options;
    EXPECT_NE(std::find(options.begin(), options.end(), std::pair{Os::SocketOption::ReceiveBuffer, 262144}),
              options.end());
    // With IPv6Only set, the IPv6 socket leaves IPv4 traffic alone, so both can share one port
    // number.
    EXPECT_NE(std::find(sockets.created[3]->options.begin(), sockets.created[3]->options.end(),
                        std::pair{Os::SocketOption::IPv6Only, 1}),
              sockets.created[3]->options.end());
}

TEST(UdpSocket, BothFamiliesAreRead)
{
    Tests::FakeSocketFactory sockets;
    Tests::FakeClock clock;
    UdpSocket socket(sockets, clock);
    ASSERT_TRUE(socket.open(0, 4000, true));
    Tests::FakeDatagramSocket& ipv4 = *sockets.created[0];
    Tests::FakeDatagramSocket& ipv6 = *sockets.created[1];
    ipv4.queueFromIPv4({4}, 0x7F00000A, 1);
    Tests::FakeDatagramSocket::Incoming six;
    six.bytes = {6};
    six.from.source.family = Os::SocketFamily::IPv6;
    six.from.source.address[15] = 1;
    six.from.source.port = 2;
    ipv6.incoming.push_back(six);

    // A datagram read from one family is never dropped for one of the other.
    uint8_t buffer[8];
    NetAddress from;
    Bytes got;
    // One read more than there are datagrams, so a read that yields nothing is allowed for; only
    // one-byte results are collected.
    for (int i = 0; i < 3; ++i) {
        if (socket.receive(buffer, sizeof(buffer), from) == 1)
            got.push_back(buffer[0]);
    }
    // Sorting keeps the test from depending on which family is read first.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Bytes{4, 6}));
}

TEST(UdpSocket, WithoutIPv6TheOpenStillSucceeds)
{
    Tests::FakeSocketFactory sockets;
    // Has to be set before open, which is when the sockets are created.
    sockets.ipv6Available = false;
    Tests::FakeClock clock;
    UdpSocket socket(sockets, clock);
    ASSERT_TRUE(socket.open(0, 4000, true));
    EXPECT_FALSE(socket.hasIPv6());
    const uint8_t byte = 1;
    EXPECT_EQ(socket.send(&byte, 1, ipv6Loopback(5)), -1);
}

TEST(UdpSocket, LoopbackGuardRefusesOtherAddresses)
{
    UdpSocket socket;
    ASSERT_TRUE(socket.open(0x7F00000B, 0, false));
    // The guard's counter isn't tied to this socket, so the test compares against its value
    // beforehand instead of expecting 1.
    const uint64_t before = Os::loopbackGuardRefusals();
    const uint8_t byte = 1;
    EXPECT_EQ(socket.send(&byte, 1, makeIPv4Address(0xC0000201, 9)), -1); // 192.0.2.1
    Tests::deliberateGuardRefusals += 1;
    EXPECT_EQ(Os::loopbackGuardRefusals(), before + 1);
}

TEST(ResolveHost, NumericNamesOnly)
{
    uint32_t id = 1;
    ASSERT_TRUE(resolveHostToPeerId("::1", id));
    EXPECT_TRUE(isVirtualPeerId(id));
    EXPECT_EQ(PeerAddressBook::instance().idForAddress(ipv6Loopback(0)), id);
    EXPECT_FALSE(resolveHostToPeerId("127.0.0.1", id)); // an IPv6-only lookup
    // A failed lookup writes 0, replacing the valid id left by the first call, so a stale id can't
    // be used by mistake.
    EXPECT_EQ(id, 0u);
    EXPECT_FALSE(resolveHostToPeerId("", id));
    // The lookup of ::1 left an entry in the shared address book, which would otherwise remain for
    // later tests.
    releaseNetworkStatics();
    EXPECT_EQ(PeerAddressBook::instance().virtualCount(), 0u);
}

} // namespace
