// Relay groups: members bind to the address of their first confirmed keep-alive, and "ORR"
// datagrams travel only between the bound members of one group.
#include "Tests/Tools/Rendezvous/RendezvousFixture.h"

#include <gtest/gtest.h>

namespace RendezvousRelayCases {

using namespace Tests;

// Peers 1 and 2 are in group A and peer 3 in group B, so a datagram that names peer 3 under group
// A has a recipient the group lacks.
constexpr uint64_t GroupA = 0xA1;
constexpr uint64_t GroupB = 0xB2;
// These differ from the addresses 1 and 2 that the hosts register from, so a member's bound
// address can only come from its keep-alive.
const NetAddress MemberOne = sourceAddress(11, 8086);
const NetAddress MemberTwo = sourceAddress(12, 8086);
const NetAddress MemberThree = sourceAddress(13, 8086);
const NetAddress Observer = sourceAddress(66, 8086);

// Room "AB12" with group A (peers 1 and 2) and room "CD34" with group B (peer 3), every member bound.
class RendezvousRelayTest : public ::testing::Test {
protected:
    // The order matters: a room is registered first, its host then sets up the group from the same
    // address, and only then do members bind with the number the host gave them. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(f.answer(registrationRequest("AB12", 1), sourceAddress(1)).type, 4);
        ASSERT_EQ(f.answer(registrationRequest("CD34", 2), sourceAddress(2)).type, 4);
        ASSERT_EQ(f.answer(relayRequest("AB12", 1, GroupA, {{1, 0x11}, {2, 0x22}}), sourceAddress(1)).type, 14);
        ASSERT_EQ(f.answer(relayRequest("CD34", 2, GroupB, {{3, 0x33}}), sourceAddress(2)).type, 14);
        ASSERT_EQ(f.answer(keepAliveRequest(GroupA, 1, 0x11), MemberOne).type, 16);
        ASSERT_EQ(f.answer(keepAliveRequest(GroupA, 2, 0x22), MemberTwo).type, 16);
        ASSERT_EQ(f.answer(keepAliveRequest(GroupB, 3, 0x33), MemberThree).type, 16);
    }

    // The reference points into the server's own group, so read it at once and fetch it again
    // after a further request.
    const RendezvousServer::RelayMember& member(uint64_t group, uint32_t peerId)
    {
        const RendezvousServer::RelayGroup* relay = f.server.findRelayGroup(group);
        EXPECT_NE(relay, nullptr);
        for (const RendezvousServer::RelayMember& m : relay->members)
            if (m.peerId == peerId)
                return m;
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // reference, so the failure is recorded and the first member is returned.
        ADD_FAILURE() << "no member " << peerId;
        return relay->members.front();
    }

    // GoogleTest builds a new fixture object for each test, so clock, counters and bindings start
    // afresh.
    RendezvousFixture f;
};

TEST_F(RendezvousRelayTest, KeepAliveConfirmsThePlaceWithTheSeenAddress)
{
    // SetUp already bound peer 1 from this address, so this is a repeat, which is confirmed again.
    const RendezvousMessage confirmed = f.answer(keepAliveRequest(GroupA, 1, 0x11), MemberOne);
    EXPECT_EQ(confirmed.relayGroupId, GroupA);
    EXPECT_EQ(confirmed.address.port, MemberOne.port);
    EXPECT_EQ(wireIPv4Value(confirmed.address), ipv4Value(MemberOne));
}

TEST_F(RendezvousRelayTest, CapturedKeepAliveFromAnotherAddressDoesNotMoveTheBinding)
{
    // 30 s is within the 60 s of silence that ends a binding, so peer 1 is still bound when the
    // copy arrives.
    f.advance(30'000);
    const RendezvousMessage refused = f.answer(keepAliveRequest(GroupA, 1, 0x11), Observer);
    EXPECT_EQ(refused.type, 17);
    EXPECT_EQ(refused.status, RefusalWrongToken);
    EXPECT_TRUE(sameAddress(member(GroupA, 1).address, MemberOne));
    // Traffic for peer 1 still reaches its own address.
    const std::vector<SentDatagram> sent = f.deliver(relayDatagram(GroupA, 2, 1), MemberTwo);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sameAddress(sent[0].to, MemberOne));
}

TEST_F(RendezvousRelayTest, DatagramsTravelOnlyBetweenBoundMembersOfOneGroup)
{
    const std::vector<uint8_t> good = relayDatagram(GroupA, 1, 2);
    const std::vector<SentDatagram> sent = f.deliver(good, MemberOne);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sameAddress(sent[0].to, MemberTwo));
    EXPECT_EQ(sent[0].bytes, good);

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        NetAddress from;
    };
    // Every member is still bound here, so each row is dropped for what its name says and not for
    // a lapsed binding.
    const Row dropped[] = {
        {"unbound source", relayDatagram(GroupA, 1, 2), Observer},
        {"spoofed sender id", relayDatagram(GroupA, 2, 1), MemberOne},
        {"recipient of another group", relayDatagram(GroupA, 1, 3), MemberOne},
        {"group B named from group A", relayDatagram(GroupB, 1, 3), MemberOne},
        {"unknown group", relayDatagram(0xCC, 1, 2), MemberOne},
        {"to oneself", relayDatagram(GroupA, 1, 1), MemberOne},
    };
    for (const Row& row : dropped) {
        SCOPED_TRACE(row.name);
        // Empty means that nobody gets a datagram, the sender included: a drop is not answered.
        EXPECT_TRUE(f.deliver(row.bytes, row.from).empty());
    }
    // Only the first datagram counts; the dropped rows and the keep-alive answers from SetUp add
    // nothing.
    EXPECT_EQ(f.server.counters().relayedDatagrams, 1u);
    EXPECT_EQ(f.server.counters().relayedBytes, good.size());
}

TEST_F(RendezvousRelayTest, RelayingKeepsTheBindingAndSilenceEndsIt)
{
    // Peer 1 only relays; peer 2 only answers keep-alives. 90 s pass.
    for (int second = 0; second < 90; ++second) {
        f.advance(1000);
        // Peer 1 has sent no keep-alive since SetUp, so past 60 s only its own relayed datagrams
        // can be holding its binding.
        ASSERT_EQ(f.deliver(relayDatagram(GroupA, 1, 2), MemberOne).size(), 1u) << second;
        if (second % 20 == 0) {
            ASSERT_EQ(f.answer(keepAliveRequest(GroupA, 2, 0x22), MemberTwo).type, 16);
        }
    }
    EXPECT_TRUE(sameAddress(member(GroupA, 1).address, MemberOne));

    // Peer 2 falls silent: 60 s on, traffic to it stops and a keep-alive from elsewhere binds anew.
    for (int second = 0; second < 61; ++second) {
        f.advance(1000);
        // The result is not checked because delivery stops partway. Peer 2's last keep-alive came
        // at 81 s and this loop ends at 151 s, 70 s later; the datagrams sent to it meanwhile do
        // not renew its binding.
        f.deliver(relayDatagram(GroupA, 1, 2), MemberOne);
    }
    EXPECT_TRUE(f.deliver(relayDatagram(GroupA, 1, 2), MemberOne).empty());
    const NetAddress moved = sourceAddress(22, 9000);
    // The same number from a new address is accepted now, whereas it is refused while the old
    // binding lives.
    EXPECT_EQ(f.answer(keepAliveRequest(GroupA, 2, 0x22), moved).type, 16);
    const std::vector<SentDatagram> sent = f.deliver(relayDatagram(GroupA, 1, 2), MemberOne);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sameAddress(sent[0].to, moved));
}

TEST_F(RendezvousRelayTest, ReplacedGroupKeepsUnchangedMembersBound)
{
    // The group's own host sends the list again: peer 1 keeps 0x11 and stays bound, peer 2 goes
    // from 0x22 to 0x44 and loses its binding.
    ASSERT_EQ(f.answer(relayRequest("AB12", 1, GroupA, {{1, 0x11}, {2, 0x44}}), sourceAddress(1)).type, 14);
    EXPECT_TRUE(member(GroupA, 1).bound);
    EXPECT_FALSE(member(GroupA, 2).bound); // a new ticket needs a new keep-alive
    EXPECT_EQ(f.answer(keepAliveRequest(GroupA, 2, 0x22), MemberTwo).status, RefusalWrongToken);
    EXPECT_EQ(f.answer(keepAliveRequest(GroupA, 2, 0x44), MemberTwo).type, 16);
    // Another room's host cannot take the group over.
    const RendezvousMessage refused = f.answer(relayRequest("CD34", 2, GroupA, {{3, 0x33}}), sourceAddress(2));
    EXPECT_EQ(refused.status, RefusalWrongToken);
    EXPECT_EQ(f.server.findRelayGroup(GroupA)->roomCode, "AB12");
}

} // namespace RendezvousRelayCases
