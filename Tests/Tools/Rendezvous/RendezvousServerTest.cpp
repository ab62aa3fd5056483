// The request handler on a fake clock: one answer per request kind, refusals by their code, ageing
// registrations, spoofed input, the limits and the size rule.
#include "Tests/Tools/Rendezvous/RendezvousFixture.h"

#include <gtest/gtest.h>

#include "GameEngine/Network/Lobby/LobbyCodes.h"

#include <random>

namespace RendezvousServerCases {

using namespace Tests;

constexpr uint64_t GroupA = 0x77;
const NetAddress HostLobby = sourceAddress(1, 8088);
const NetAddress HostGame = sourceAddress(1, 8086);

// A server holding room "AB12" (token byte 1, seen on both transports) and relay group A of peers 1
// and 2 (tickets 0x11 and 0x22).
class RendezvousServerTest : public ::testing::Test {
protected:
    // The order matters. The lobby registration creates the room, the game registration adds the
    // second address to it, and the relay request is accepted only for an existing room and its
    // token.
    void SetUp() override
    {
        ASSERT_EQ(f.answer(registrationRequest("AB12", 1), HostLobby).type, 4);
        ASSERT_EQ(f.answer(registrationRequest("AB12", 1, true, "Evening game", true), HostGame).type, 4);
        ASSERT_EQ(f.answer(relayRequest("AB12", 1, GroupA, {{1, 0x11}, {2, 0x22}}), HostLobby).type, 14);
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // server and clock.
    RendezvousFixture f{RendezvousServerConfig{.servers = {"rv1.example.net", "192.0.2.7:8091"}}};
};

TEST_F(RendezvousServerTest, EveryRequestKindGetsItsAnswerOrRefusal)
{
    RendezvousMessage oldRegistration = registrationRequest("EF56", 2);
    oldRegistration.protocolVersion = 7;
    RendezvousMessage oldLookup = lookupRequest("AB12");
    oldLookup.protocolVersion = 9;
    RendezvousMessage noCode = registrationRequest("", 2);
    RendezvousMessage wrongUnregistration;
    wrongUnregistration.type = 5;
    wrongUnregistration.code = "AB12";
    wrongUnregistration.secret = filledBytes(9);
    RendezvousMessage groupZero = relayRequest("AB12", 1, 0, {{1, 0x11}});

    // `status` is compared only for refusals. `code` is compared for refusals and wherever a row
    // names one, so an empty code means "must be empty" in a refusal row and "not checked" in the
    // others.
    struct Row {
        const char* name;
        RendezvousMessage request;
        uint8_t answerType;
        uint8_t status;
        std::string code;
    };
    // The rows run in order against one server. The refused unregistration, for instance, must
    // leave AB12 in place for the lookup after it.
    const Row rows[] = {
        {"address", paddedRequest(1, 64), 2, 0, ""},
        {"new registration", registrationRequest("CD34", 2), 4, 0, "CD34"},
        {"taken room code", registrationRequest("AB12", 2), 17, RefusalRoomTaken, "AB12"},
        {"registration of another version", oldRegistration, 17, RefusalOtherVersion, "EF56"},
        {"registration without a code", noCode, 17, RefusalMalformed, ""},
        {"unregistration with a wrong token", wrongUnregistration, 17, RefusalWrongToken, "AB12"},
        {"lookup", lookupRequest("AB12"), 7, 0, "AB12"},
        {"lookup of an unknown code", lookupRequest("ZZ99"), 17, RefusalUnknownRoom, "ZZ99"},
        {"lookup of another version", oldLookup, 17, RefusalOtherVersion, "AB12"},
        {"game list", paddedRequest(9, 1100), 10, 0, ""},
        {"server list", paddedRequest(11, 1100), 12, 0, ""},
        {"relay group", relayRequest("AB12", 1, 0x99, {{1, 0x11}}), 14, 0, ""},
        {"relay group with a wrong host token", relayRequest("AB12", 5, 0x99, {{1, 0x11}}), 17, RefusalWrongToken,
         "AB12"},
        {"relay group of an unknown room", relayRequest("QQ11", 1, 0x99, {{1, 0x11}}), 17, RefusalUnknownRoom, "QQ11"},
        {"relay group zero", groupZero, 17, RefusalMalformed, "AB12"},
        {"relay keep-alive", keepAliveRequest(GroupA, 1, 0x11), 16, 0, ""},
        {"keep-alive with another's ticket", keepAliveRequest(GroupA, 1, 0x22), 17, RefusalWrongToken, ""},
        {"keep-alive of an unknown group", keepAliveRequest(0x1234, 1, 0x11), 17, RefusalUnknownRoom, ""},
    };
    // Each row comes from its own address, so the limit on requests from one source plays no part.
    uint32_t source = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RendezvousMessage answer = f.answer(row.request, sourceAddress(source++));
        EXPECT_EQ(answer.type, row.answerType);
        // The answer carries the id of its request, also when it is a refusal.
        EXPECT_EQ(answer.requestId, row.request.requestId);
        if (row.answerType == 17 || !row.code.empty()) {
            EXPECT_EQ(answer.code, row.code);
        }
        if (row.answerType == 17) {
            EXPECT_EQ(answer.status, row.status);
        }
    }
    // Eleven rows above expect type 17, and SetUp causes no refusal.
    EXPECT_EQ(f.server.counters().refusals, 11u);
}

TEST_F(RendezvousServerTest, AnswersReportTheSeenAddressesAndTheLookupReachesTheHost)
{
    const NetAddress joiner = sourceAddress(200, 50'000);
    RendezvousMessage address = paddedRequest(1, 64);
    // The flag is expected back unchanged in the answer.
    address.flag = true;
    const RendezvousMessage seen = f.answer(address, joiner);
    EXPECT_TRUE(seen.flag);
    EXPECT_TRUE(sameAddress(netAddressFromWire(seen.address), joiner));

    const std::vector<SentDatagram> sent = f.deliver(lookupRequest("AB12"), joiner);
    // One lookup causes two datagrams: first the answer to the joiner, then the opening request to
    // the host.
    ASSERT_EQ(sent.size(), 2u);
    RendezvousMessage hostAddresses, opening;
    ASSERT_TRUE(decodeRendezvousMessage(sent[0].bytes.data(), sent[0].bytes.size(), hostAddresses));
    ASSERT_TRUE(decodeRendezvousMessage(sent[1].bytes.data(), sent[1].bytes.size(), opening));
    // The registered address first, the seen one after it, per transport.
    EXPECT_EQ(hostAddresses.type, 7);
    EXPECT_TRUE(sameWireAddress(hostAddresses.addressLists[0][0], makeIPv4WireAddress(0xC0A80002u, 8088)));
    EXPECT_TRUE(sameAddress(netAddressFromWire(hostAddresses.addressLists[0][1]), HostLobby));
    EXPECT_TRUE(sameAddress(netAddressFromWire(hostAddresses.addressLists[1][1]), HostGame));
    // The opening request goes to the host's lobby port with the joiner's tables and seen address.
    EXPECT_EQ(opening.type, 8);
    EXPECT_TRUE(sameAddress(sent[1].to, HostLobby));
    EXPECT_EQ(opening.code, "AB12");
    EXPECT_TRUE(sameWireAddress(opening.addressLists[0][0], makeIPv4WireAddress(0xC0A80107u, 8088)));
    EXPECT_TRUE(sameAddress(netAddressFromWire(opening.addressLists[0][1]), joiner));
    EXPECT_TRUE(sameWireAddress(opening.addressLists[1][0], makeIPv4WireAddress(0xC0A80107u, 8086)));
}

TEST_F(RendezvousServerTest, RegistrationsLiveSixtySecondsAfterTheirLastRefresh)
{
    // The clock reads 30,000, 59,999, 60,000, 60,001 and 119,999 ms after the advances. The limit
    // is inclusive: a room is still found at exactly 60,000 ms of silence and gone one millisecond
    // later. AB12 is looked up at 60,000 and still expires, so a lookup does not count as a
    // refresh.
    f.advance(30'000);
    ASSERT_EQ(f.answer(registrationRequest("CD34", 2), sourceAddress(2)).type, 4);
    f.advance(29'999);
    ASSERT_EQ(f.answer(registrationRequest("CD34", 2), sourceAddress(2)).type, 4); // refresh keeps it
    f.advance(1);                                                                  // AB12: 60,000 ms silent
    EXPECT_EQ(f.answer(lookupRequest("AB12"), sourceAddress(3)).type, 7);
    f.advance(1); // 60,001 ms
    EXPECT_EQ(f.answer(lookupRequest("AB12"), sourceAddress(3)).status, RefusalUnknownRoom);
    f.advance(59'998); // CD34: refreshed 59,999 ms ago
    EXPECT_EQ(f.answer(lookupRequest("CD34"), sourceAddress(3)).type, 7);
    // An expired code is free for another token.
    EXPECT_EQ(f.answer(registrationRequest("AB12", 9), sourceAddress(4)).type, 4);
}

TEST_F(RendezvousServerTest, OnlyTheRightTokenUnregisters)
{
    RendezvousMessage unregister;
    unregister.type = 5;
    unregister.code = "AB12";
    unregister.secret = filledBytes(2);
    // The fingerprint stands for the contents of the server's tables; equal values before and
    // after show that a request changed nothing.
    const uint64_t before = f.server.tableFingerprint();
    f.deliver(unregister, sourceAddress(5));
    EXPECT_EQ(f.server.tableFingerprint(), before);
    EXPECT_NE(f.server.findRegistration("AB12"), nullptr);

    unregister.secret = filledBytes(1);
    // A successful unregistration gets no answer at all, so an empty result is the expected
    // outcome here.
    EXPECT_TRUE(f.deliver(unregister, HostLobby).empty());
    EXPECT_EQ(f.server.findRegistration("AB12"), nullptr);
}

TEST_F(RendezvousServerTest, SpoofedAndReplayedRequestsChangeNothing)
{
    // Peer 1 binds from its address first, so a replay from elsewhere meets a live binding.
    ASSERT_EQ(f.answer(keepAliveRequest(GroupA, 1, 0x11), sourceAddress(20)).type, 16);
    // In order: another token tries to take over the room, the same token tries to replace the
    // relay group, peer 2 is claimed with peer 1's ticket, and a valid keep-alive is repeated from
    // elsewhere. The last one has the right ticket and is refused only because peer 1 is already
    // bound to another address.
    const RendezvousMessage spoofs[] = {
        registrationRequest("AB12", 2, false, "Taken over"), relayRequest("AB12", 2, GroupA, {{1, 0x33}}),
        keepAliveRequest(GroupA, 2, 0x11), keepAliveRequest(GroupA, 1, 0x11), // replayed from another address
    };
    for (const RendezvousMessage& spoof : spoofs) {
        SCOPED_TRACE(int(spoof.type));
        const uint64_t before = f.server.tableFingerprint();
        EXPECT_EQ(f.answer(spoof, sourceAddress(66)).type, 17);
        EXPECT_EQ(f.server.tableFingerprint(), before);
    }
}

TEST_F(RendezvousServerTest, FortyFirstRequestInOneMillisecondIsDropped)
{
    const RendezvousMessage request = paddedRequest(1, 64);
    // The clock stands still during the loop, so nothing is refilled and the source uses up its
    // whole allowance of 40.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(f.answer(request, sourceAddress(7)).type, 2) << i;
    EXPECT_TRUE(f.deliver(request, sourceAddress(7)).empty());
    // Another source has its own allowance and is still answered.
    EXPECT_EQ(f.answer(request, sourceAddress(8)).type, 2);
    // At one request per 50 ms, a source regains 20 a second.
    f.advance(50); // one request's worth of tokens again
    EXPECT_EQ(f.answer(request, sourceAddress(7)).type, 2);
}

TEST_F(RendezvousServerTest, FifthLookupOfARoomInOneSecondSendsNoOpeningRequest)
{
    // Each lookup comes from a different address, so what runs out is the room's allowance of four
    // opening requests and not a source's allowance. The fifth joiner still gets its answer, but
    // the host hears nothing.
    for (uint32_t i = 0; i < 5; ++i) {
        const std::vector<SentDatagram> sent = f.deliver(lookupRequest("AB12"), sourceAddress(30 + i));
        EXPECT_EQ(sent.size(), i < 4 ? 2u : 1u) << i; // the joiner's answer always
    }
    f.advance(1000);
    EXPECT_EQ(f.deliver(lookupRequest("AB12"), sourceAddress(40)).size(), 2u);
}

TEST_F(RendezvousServerTest, RegistrationBeyondTheTableBoundIsRefusedAsFull)
{
    // Starts at 1 because AB12 from SetUp already holds one place. At 1 ms a step the loop must
    // stay within the sixty-second lifetime, or early rooms would expire and the table would never
    // fill.
    for (uint32_t i = 1; i < RendezvousServerConfig::MaxRegistrations; ++i) {
        f.advance(1); // the shared bucket refills for the many sources
        const std::string code = "R" + std::to_string(i);
        ASSERT_EQ(f.answer(registrationRequest(code, 3), sourceAddress(1000 + i)).type, 4) << i;
    }
    EXPECT_EQ(f.server.registrationCount(), RendezvousServerConfig::MaxRegistrations);
    f.advance(1);
    const RendezvousMessage full = f.answer(registrationRequest("LAST", 3), sourceAddress(9000));
    EXPECT_EQ(full.type, 17);
    EXPECT_EQ(full.status, RefusalTableFull);
    EXPECT_EQ(f.server.registrationCount(), RendezvousServerConfig::MaxRegistrations);
    // AB12 already has its place, so the full table does not stop it from being renewed.
    EXPECT_EQ(f.answer(registrationRequest("AB12", 1), HostLobby).type, 4); // a refresh still works
}

TEST_F(RendezvousServerTest, GameListHoldsListedGamesNewestFirstWithinTheRequestSize)
{
    // An unlisted registration is accepted like any other but must not show up in the list.
    ASSERT_EQ(f.answer(registrationRequest("HIDE", 4, false, "Private"), sourceAddress(2)).type, 4);
    RendezvousMessage list = f.answer(paddedRequest(9, 1100), sourceAddress(3));
    ASSERT_EQ(list.listings.size(), 1u);
    EXPECT_EQ(list.listings[0].code, "AB12");

    for (uint32_t i = 0; i < 16; ++i) {
        // Gives each game its own registration time, so that "newest first" has only one right
        // order.
        f.advance(1);
        // Title and host name come to at least 56 characters each, so sixteen games offer 16 x 112
        // = 1,792 bytes of names, more than an answer to an 1,100-byte request can hold.
        const std::string title = "Game " + std::to_string(i) + std::string(50, 'x');
        ASSERT_EQ(f.answer(registrationRequest("L" + std::to_string(i), 5, true, title), sourceAddress(10 + i)).type,
                  4);
    }
    const std::vector<uint8_t> request = encoded(paddedRequest(9, 1100));
    ASSERT_EQ(request.size(), 1100u);
    const std::vector<SentDatagram> sent = f.deliver(request, sourceAddress(3));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_LE(sent[0].bytes.size(), 1100u);
    ASSERT_TRUE(decodeRendezvousMessage(sent[0].bytes.data(), sent[0].bytes.size(), list));
    // The lower bound makes sure that the list is cut to fit and not simply dropped.
    ASSERT_GE(list.listings.size(), 4u);
    EXPECT_LT(list.listings.size(), 16u); // cut to fit
    // L15 was registered last and comes first. The oldest games are the ones cut, AB12 among them.
    for (std::size_t i = 0; i < list.listings.size(); ++i)
        EXPECT_EQ(list.listings[i].code, "L" + std::to_string(15 - i));
}

TEST_F(RendezvousServerTest, AnswersAreCutOrWithheldToStayWithinTheRequest)
{
    // The lobby pads these; an unpadded one would make the answer the longer.
    EXPECT_TRUE(f.deliver(paddedRequest(1, 0), sourceAddress(3)).empty());
    EXPECT_TRUE(f.deliver(paddedRequest(9, 0), sourceAddress(4)).size() == 1u); // an empty list fits
    // 40 bytes leave room for the first of the two configured names only; the second is left out
    // whole, not shortened.
    const RendezvousMessage servers = f.answer(paddedRequest(11, 40), sourceAddress(5));
    EXPECT_EQ(servers.type, 12);
    EXPECT_EQ(servers.servers, std::vector<std::string>{"rv1.example.net"});
    EXPECT_EQ(f.answer(paddedRequest(11, 1100), sourceAddress(6)).servers.size(), 2u);
}

// Valid and damaged requests from a few sources, in random order: every datagram the server sends
// is at most as long as the datagram that caused it, and the tables stay within their bounds.
TEST(RendezvousServerPropertyTest, AnswersNeverOutgrowRequestsAndTablesStayBounded)
{
    RendezvousFixture f;
    // The fixed seed makes every run identical, so the datagram number in a failure message can be
    // reproduced. The modulo in pick() keeps that true across standard libraries, whose
    // distributions may differ.
    std::mt19937 random(97);
    const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    // Few codes, tokens and groups, so that requests often meet the same room or group with a
    // right or a wrong secret.
    const std::string codes[] = {"AB12", "CD34", "EF56", "GH78"};
    for (int i = 0; i < 100'000; ++i) {
        const std::string& code = codes[pick(4)];
        const uint8_t token = uint8_t(1 + pick(2));
        const uint64_t group = 1 + pick(3);
        RendezvousMessage message;
        switch (pick(9)) {
        case 0: message = paddedRequest(1, 64); break;
        case 1: message = registrationRequest(code, token, pick(2) == 0, "Game", pick(2) == 0); break;
        case 2: message = lookupRequest(code); break;
        case 3: message = paddedRequest(9, pick(1200)); break;
        case 4: message = paddedRequest(11, pick(1200)); break;
        case 5: message = relayRequest(code, token, group, {{1, 0x11}, {2, 0x22}, {3, 0x33}}); break;
        // The ticket is 0x11, 0x22 or 0x33, picked apart from the peer, so about one in three
        // belongs to the peer named.
        case 6: message = keepAliveRequest(group, 1 + pick(3), uint8_t(0x11 * (1 + pick(3)))); break;
        // A message with nothing but a type, which may also be one that only the server sends.
        case 7: message.type = uint8_t(1 + pick(17)); break;
        default:
            message = lookupRequest(code);
            // Without its padding a lookup is shorter than the answer it would cause, which the
            // server then has to withhold.
            message.paddingCount = 0;
            break;
        }
        std::vector<uint8_t> bytes = encoded(message);
        // One input in eight is a relay datagram in place of the message.
        if (pick(8) == 0)
            bytes = relayDatagram(group, 1 + pick(3), 1 + pick(3), pick(100));
        // encoded() may return nothing, and pick(0) would divide by zero.
        if (pick(3) == 0 && !bytes.empty()) {
            // The mask is never zero, so the chosen byte really changes.
            bytes[pick(uint32_t(bytes.size()))] ^= uint8_t(1 + pick(255));
            // The new length is below the old one and may be zero, so the server also gets empty
            // datagrams.
            if (pick(2) == 0)
                bytes.resize(pick(uint32_t(bytes.size())));
        }
        const NetAddress from = sourceAddress(1 + pick(5), uint16_t(40'000 + pick(2)));
        for (const SentDatagram& sent : f.deliver(bytes, from))
            ASSERT_LE(sent.bytes.size(), bytes.size()) << "datagram " << i;
        // About 20 ms a step on average, some 33 minutes of fake time over the whole run.
        // Allowances refill and registrations can expire along the way.
        f.advance(pick(40));
        ASSERT_LE(f.server.registrationCount(), RendezvousServerConfig::MaxRegistrations);
        ASSERT_LE(f.server.relayGroupCount(), RendezvousServerConfig::MaxRelayGroups);
        // Looks at the three groups the generator names; damaged requests may create others, which
        // the group count above covers.
        for (uint64_t g = 1; g <= 3; ++g)
            if (const RendezvousServer::RelayGroup* relay = f.server.findRelayGroup(g)) {
                ASSERT_LE(relay->members.size(), MaxRelayTokens);
            }
    }
    // Without these the test would also pass on a server that drops everything. They show that
    // many requests were answered and that some datagrams really were relayed.
    EXPECT_GT(f.server.counters().answers, 10'000u);
    EXPECT_GT(f.server.counters().relayedDatagrams, 0u);
}

} // namespace RendezvousServerCases
