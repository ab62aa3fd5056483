// Two sealed transports over loopback with a bad wire between them: a forwarding socket passes A's
// datagrams to B through a condition simulator (loss, duplication, reordering, jitter) and adds
// late replays, replays within the window and forged datagrams. For three fixed seeds, a few
// thousand datagrams each: B delivers every datagram that was not lost exactly once, nothing forged,
// and nothing that comes back more than 64 counters late. About a second of wall time in all.
#include "GameEngine/Network/NetConditionSimulator.h"
#include "GameEngine/Network/Transport.h"
#include "GameEngine/Network/UdpSocket.h"
#include "Tests/GameEngine/Network/Sockets/TransportSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace Tests::TransportSupport;

constexpr uint32_t DatagramsPerRun = 3000;
constexpr uint32_t DatagramsPerStep = 4; // every 10 ms: 400 a second, under B's per-peer rate
constexpr uint32_t StepMs = 10;

uint64_t counterOf(const Bytes& sealed)
{
    uint64_t counter = 0;
    for (std::size_t i = 0; i < 8; ++i)
        counter |= uint64_t(sealed[4 + i]) << (8 * i);
    return counter;
}

// The payload of datagram n: its number and bytes that follow from it, so a delivered payload shows
// whether it is one A sent.
Bytes payloadNumbered(uint32_t n)
{
    Bytes payload = payloadOf(24 + n % 40, uint8_t(n * 13));
    std::memcpy(payload.data(), &n, sizeof(n));
    return payload;
}

struct Wire {
    uint32_t loss, duplicate, reorder, seed;
};

class TransportSoakTest : public TransportTest, public testing::WithParamInterface<Wire> {};

TEST_P(TransportSoakTest, DeliversEachDatagramOnceAndNothingForgedOrLate)
{
    const Wire wire = GetParam();
    auto a = openAt(50), b = openAt(51);
    UdpSocket middle;
    ASSERT_TRUE(middle.open(Loopback | 52, 0, false));
    const uint32_t idA = Loopback | 50, idB = Loopback | 51;
    const KeyedPair keys;
    ASSERT_TRUE(a->addPeerSession(idB, b->localPort(), keys.a.data()));
    ASSERT_TRUE(b->addPeerSession(idA, a->localPort(), keys.b.data()));
    a->learnPeerAddress(idB, makeIPv4Address(Loopback | 52, middle.port())); // A's way to B is the wire
    const NetAddress toB = makeIPv4Address(Loopback | 51, b->localPort());

    NetConditionSimulator conditions;
    conditions.configure({0, 15, wire.loss, wire.duplicate, wire.reorder, wire.seed});
    uint64_t draws = wire.seed;
    const auto draw = [&draws](uint32_t below) { // the wire's own choices of replays and forgeries
        draws = draws * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(draws >> 33) % below;
    };

    std::map<uint64_t, Bytes> seen;    // every datagram that reached the wire, by counter
    std::set<uint64_t> lost;           // counters the simulator dropped
    std::set<uint64_t> lateReplayed;   // lost counters sent again more than 64 behind
    std::map<uint32_t, int> delivered; // payload number -> times delivered
    uint32_t forgedSent = 0, forgedDelivered = 0;

    const auto receiveAtB = [&] {
        ASSERT_TRUE(b->receive());
        for (const Bytes& payload : drain(*b)) {
            uint32_t n = DatagramsPerRun;
            if (payload.size() >= sizeof(n))
                std::memcpy(&n, payload.data(), sizeof(n));
            if (n >= DatagramsPerRun || payload != payloadNumbered(n))
                ++forgedDelivered;
            else
                ++delivered[n];
        }
    };

    uint32_t sent = 0;
    for (uint32_t step = 0; sent < DatagramsPerRun || conditions.queuedCount() > 0; ++step) {
        for (uint32_t i = 0; i < DatagramsPerStep && sent < DatagramsPerRun; ++i, ++sent) {
            const Bytes payload = payloadNumbered(sent);
            ASSERT_TRUE(a->queuePacket(idB, b->localPort(), payload.data(), payload.size(), false));
        }
        ASSERT_TRUE(a->flush());
        const uint32_t now = clock.multimediaTimeMs();
        uint8_t buffer[Transport::ReceiveBufferBytes];
        NetAddress from;
        for (int got; (got = middle.receive(buffer, sizeof(buffer), from)) > 0;) {
            const Bytes datagram(buffer, buffer + got);
            const uint64_t counter = counterOf(datagram);
            seen[counter] = datagram;
            if (conditions.submit(buffer, std::size_t(got), 0, 0, now, 0) == 0)
                lost.insert(counter);
        }
        const auto sendToB = [&](const Bytes& datagram) {
            ASSERT_EQ(middle.send(datagram.data(), datagram.size(), toB), int(datagram.size()));
        };
        PendingDatagram due;
        while (conditions.takeDue(now, due))
            sendToB(due.bytes);
        const uint64_t newest = seen.empty() ? 0 : seen.rbegin()->first;
        if (!seen.empty() && draw(4) == 0) { // a replay within the window of one that got through
            const uint64_t counter = newest - std::min<uint64_t>(newest - 1, draw(64));
            if (!lost.contains(counter))
                sendToB(seen[counter]);
        }
        // A lost datagram comes back too late: more than 64 behind what B has accepted, which trails
        // the wire's newest by the wire's delays (under 40 counters).
        for (const uint64_t counter : lost) {
            if (counter + 64 + 40 < newest && !lateReplayed.contains(counter) && draw(2) == 0) {
                lateReplayed.insert(counter);
                sendToB(seen[counter]);
                break;
            }
        }
        if (!seen.empty() && draw(8) == 0) { // a forgery: one byte of a recent datagram changed
            Bytes forged = seen[newest - std::min<uint64_t>(newest - 1, draw(8))];
            forged[12 + draw(uint32_t(forged.size() - 12))] ^= uint8_t(1 + draw(255));
            sendToB(forged);
            ++forgedSent;
        }
        receiveAtB();
        clock.advanceMilliseconds(StepMs);
    }
    receiveAtB();

    EXPECT_EQ(forgedDelivered, 0u);
    EXPECT_GT(forgedSent, 0u);
    if (wire.loss > 0) {
        EXPECT_GT(lateReplayed.size(), 10u);
    }
    ASSERT_EQ(seen.size(), DatagramsPerRun);
    for (uint32_t n = 0; n < DatagramsPerRun; ++n) {
        const bool wasLost = lost.contains(uint64_t(n) + 1); // A's n-th datagram carries counter n + 1
        const auto found = delivered.find(n);
        const int times = found == delivered.end() ? 0 : found->second;
        ASSERT_EQ(times, wasLost ? 0 : 1) << "datagram " << n << (wasLost ? " (lost on the wire)" : "");
    }
    EXPECT_EQ(conditions.statistics().lost, lost.size());
    if (wire.duplicate > 0) {
        EXPECT_GT(conditions.statistics().duplicated, 0u);
    }
    if (wire.reorder > 0) {
        EXPECT_GT(conditions.statistics().reordered, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, TransportSoakTest,
                         testing::Values(Wire{0, 10, 10, 11}, Wire{15, 30, 20, 22}, Wire{30, 50, 30, 33}));

} // namespace
