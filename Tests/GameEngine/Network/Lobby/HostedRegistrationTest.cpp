// A hosted game's registration with rendezvous servers: server stepping, room codes, the router
// openings, the relay request, and the answers it takes or ignores.

#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/HostedGameRegistration.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "Tests/GameEngine/Network/Lobby/LobbyTestWorld.h"
#include "Tests/GameEngine/Network/Lobby/RendezvousTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::FakeRendezvousPort;
using Tests::ReceivedRendezvous;

constexpr uint32_t HostMachine = 0x7F000001u;
constexpr uint32_t Joiner = 0x7F000005u;

// Runs one registration against three fake servers on an in-memory network. tick() makes it send,
// a port's take() hands over what arrived there since the last call, and the fixture's take()
// passes an answer straight to the registration, as if it came from the chosen server. Time moves
// only when a test advances the clock.
class HostedRegistrationTest : public ::testing::Test {
protected:
    // The lookup finds nothing, so the servers have to be given as literal addresses, as the
    // constructor does below.
    HostedRegistrationTest()
        : net(clock), resolver(clock, [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; })
    {
        // The clock reads 0 again after 1,501 ms, which falls within the second attempt of the
        // silent-server test. Times therefore have to be compared by their difference, not by
        // size.
        clock.setMultimediaTimeMs(0xFFFFFFFFu - 1'500u); // the timer wraps during the tests
        TransportOptions options;
        options.withIPv6 = false;
        for (const auto& [transport, port] :
             {std::pair{&lobbyTransport, uint16_t(8086)}, std::pair{&gameTransport, uint16_t(8088)}}) {
            *transport = std::make_unique<Transport>(clock, net);
            (*transport)->open(HostMachine, port, options);
            (*transport)->setPlainAllowed(true);
        }
        RendezvousServerSources sources;
        for (uint32_t i = 1; i <= 3; ++i) {
            // The ports are created in the order of the server list, so ports[0] is the server
            // tried first.
            ports.push_back(std::make_unique<FakeRendezvousPort>(clock, net, Tests::RendezvousServerBase + i));
            sources.switchText += formatIPv4(Tests::RendezvousServerBase + i) + ";";
        }
        servers = std::make_unique<RendezvousServerList>(sources, resolver);
        servers->reload();
        record.hostName = "Hostname";
        record.mapPath = "Maps\\Foo\\Foo.map";
        record.joinCode = "ABCDEFGH";
        record.players = 1;
        record.usableSlots = 4;
    }

    uint32_t now() const { return clock.multimediaTimeMs(); }
    int tick() { return registration.tick(now(), *servers, false, record, lobbyTransport.get(), gameTransport.get()); }
    // `server` picks the sender's address and `overGame` the transport the answer is said to have
    // come over; the tests change one of them to show that such an answer is ignored. An ignored
    // answer gives 0.
    int take(const RendezvousMessage& message, int server = 0, bool overGame = false)
    {
        return registration.takeAnswer(message, ports[std::size_t(server)]->address, overGame, now(),
                                       lobbyTransport.get());
    }
    // Starts and registers with the first server; gives its registration message.
    RendezvousMessage registered()
    {
        registration.start(true, now());
        EXPECT_EQ(tick(), HostedGameRegistration::Registering);
        const std::vector<ReceivedRendezvous> sent = ports[0]->take();
        // One registration goes out from each transport. Answering the first of them is enough to
        // become registered.
        EXPECT_EQ(sent.size(), 2u);
        RendezvousMessage answer;
        answer.type = 4;
        // The request number and room code are copied from the request, because an answer that
        // differs in either is ignored.
        answer.requestId = sent.at(0).message.requestId;
        answer.code = sent.at(0).message.code;
        answer.address = wireFromNetAddress(makeIPv4Address(0xCB007105u, 8086));
        EXPECT_EQ(take(answer), HostedGameRegistration::NewlyRegistered);
        return sent.at(0).message;
    }
    // Builds the message that names addresses to open the router for. The lists are filled by
    // index, so they must already have room; the tests pass at most three addresses per list.
    static RendezvousMessage opening(const std::string& room, std::vector<NetAddress> first,
                                     std::vector<NetAddress> second = {})
    {
        RendezvousMessage message;
        message.type = 8;
        message.code = room;
        for (std::size_t i = 0; i < first.size(); ++i)
            message.addressLists[0][i] = wireFromNetAddress(first[i]);
        for (std::size_t i = 0; i < second.size(); ++i)
            message.addressLists[1][i] = wireFromNetAddress(second[i]);
        return message;
    }

    // Clock and network are declared before the transports and ports built on them, so they are
    // destroyed after them.
    Tests::FakeClock clock;
    Tests::DatagramSwitch net;
    HostResolver resolver;
    std::unique_ptr<Transport> lobbyTransport, gameTransport;
    std::vector<std::unique_ptr<FakeRendezvousPort>> ports;
    std::unique_ptr<RendezvousServerList> servers;
    RegistrationRecord record;
    HostedGameRegistration registration;
};

TEST_F(HostedRegistrationTest, ThreeSilentServersAreTriedThreeTimesEachThenNone)
{
    registration.start(true, now());
    for (int attempt = 0; attempt < 9; ++attempt) {
        EXPECT_EQ(tick(), HostedGameRegistration::Registering) << attempt;
        for (int server = 0; server < 3; ++server) {
            const std::vector<ReceivedRendezvous> sent = ports[std::size_t(server)]->take();
            // Three attempts go to a server before the next one is tried: attempts 0 to 2 to
            // server 0, attempt 4 to server 1 (4 / 3), attempt 8 to server 2.
            if (server != attempt / 3) {
                EXPECT_TRUE(sent.empty()) << attempt;
                continue;
            }
            ASSERT_EQ(sent.size(), 2u) << attempt;
            EXPECT_EQ(sent[0].message.type, 3);
            EXPECT_EQ(sent[0].message.protocolVersion, 8u);
            EXPECT_FALSE(sent[0].message.flag);
            EXPECT_EQ(sent[0].from.port, 8086);
            EXPECT_TRUE(sent[1].message.flag);
            EXPECT_EQ(sent[1].from.port, 8088);
            EXPECT_EQ(sent[0].message.listing.title, "Hostname");
            EXPECT_EQ(sent[0].message.listing.tag, "ABCDEFGH");
        }
        // An attempt lasts 1,000 ms: one millisecond earlier nothing is due, and the last one ends
        // at 9,000 ms.
        clock.advanceMilliseconds(999);
        EXPECT_EQ(tick(), HostedGameRegistration::Idle);
        clock.advanceMilliseconds(1);
    }
    // The failure is reported by one tick only; after it the registration is inactive and further
    // ticks are idle.
    EXPECT_EQ(tick(), HostedGameRegistration::NoServer);
    EXPECT_FALSE(registration.active());
    EXPECT_EQ(tick(), HostedGameRegistration::Idle);
}

TEST_F(HostedRegistrationTest, RefusalsChangeTheRoomCodeOrTheServer)
{
    registration.start(true, now());
    tick();
    const RendezvousMessage first = ports[0]->take().at(0).message;
    RendezvousMessage refusal;
    refusal.type = 17;
    refusal.requestId = first.requestId;
    refusal.status = 1; // room code taken
    refusal.code = first.code;
    take(refusal);
    // The clock has not moved since the first request, so the new code and secret go out without
    // waiting for the second to pass.
    EXPECT_EQ(tick(), HostedGameRegistration::Registering) << "at once";
    const RendezvousMessage second = ports[0]->take().at(0).message;
    EXPECT_NE(second.code, first.code);
    EXPECT_NE(second.secret, first.secret);

    // The refusal still carries the first request's number and room code, although the room code
    // has changed since; it is expected to count all the same.
    refusal.status = 4; // another protocol version
    take(refusal);
    tick();
    EXPECT_TRUE(ports[0]->take().empty());
    EXPECT_EQ(ports[1]->take().size(), 2u) << "the next server at once";
}

TEST_F(HostedRegistrationTest, AnswersOfOthersAreIgnored)
{
    registration.start(true, now());
    tick();
    const RendezvousMessage sent = ports[0]->take().at(0).message;
    RendezvousMessage answer;
    answer.type = 4;
    answer.requestId = sent.requestId;
    answer.code = sent.code;
    // Each copy differs from the right answer in a single field, so one check at a time is tested.
    RendezvousMessage otherNonce = answer;
    ++otherNonce.requestId;
    RendezvousMessage otherRoom = answer;
    // Picks a code that differs from the real one even if that happens to be "0000".
    otherRoom.code = sent.code == "0000" ? "0001" : "0000";
    EXPECT_EQ(take(otherNonce), 0);
    EXPECT_EQ(take(otherRoom), 0);
    EXPECT_EQ(take(answer, 1), 0) << "another server";
    EXPECT_FALSE(registration.registered());
    // The same answer now counts from the right server: the ignored ones before it did not use up
    // the request.
    EXPECT_EQ(take(answer), HostedGameRegistration::NewlyRegistered);
    EXPECT_EQ(registration.connectText("ABCDEFGH"), sent.code + "-ABCDEFGH@127.0.10.1");

    // Becoming registered at once sends a request for further servers, with no tick in between.
    const std::vector<ReceivedRendezvous> asked = ports[0]->take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.type, 11);
    EXPECT_EQ(asked[0].length, 1'100u);

    RendezvousMessage servers;
    servers.type = 12;
    servers.requestId = asked[0].message.requestId + 1;
    servers.servers = {"rv.example.net"};
    EXPECT_EQ(take(servers), 0);
    servers.requestId = asked[0].message.requestId;
    EXPECT_EQ(take(servers, 0, true), 0) << "over the game transport";
    EXPECT_EQ(take(servers), HostedGameRegistration::ServersReceived);
    EXPECT_EQ(registration.learnedServers(), std::vector<std::string>{"rv.example.net"});
    // The request is used up by its first valid answer, so a repeat with the right number is
    // ignored too.
    EXPECT_EQ(take(servers), 0) << "once";

    // No time has passed since the registration, so the refresh falls due exactly 15,000 ms after
    // it.
    clock.advanceMilliseconds(14'999);
    EXPECT_EQ(tick(), HostedGameRegistration::Idle);
    clock.advanceMilliseconds(1);
    EXPECT_EQ(tick(), HostedGameRegistration::Refreshed);
}

TEST_F(HostedRegistrationTest, OpeningDatagramsEveryThreeHundredMillisecondsForThreeSeconds)
{
    // Listens at the address to be opened, so the datagrams sent there can be read and timed.
    FakeRendezvousPort joiner(clock, net, Joiner, 8086);
    const RendezvousMessage sent = registered();
    const uint32_t start = now();
    EXPECT_EQ(take(opening(sent.code, {makeIPv4Address(Joiner, 8086)}), 0, true), 0);
    EXPECT_EQ(registration.punchTargetCount(), 0u) << "not over the game transport";
    take(opening("ZZZZ", {makeIPv4Address(Joiner, 8086)}));
    EXPECT_EQ(registration.punchTargetCount(), 0u) << "another room";
    take(opening(sent.code, {makeIPv4Address(Joiner, 8086)}, {makeIPv4Address(Joiner + 1, 8088)}));
    EXPECT_EQ(registration.punchTargetCount(), 1u) << "the second table is not used";

    std::vector<uint32_t> arrivals;
    // Runs past the three seconds, so a datagram sent too late would be recorded as well.
    for (uint32_t elapsed = 0; elapsed <= 3'300; elapsed += 50) {
        registration.punchTick(now(), 0x1122334455667788ull, lobbyTransport.get());
        for (const RawDatagram& datagram : joiner.takeRaw()) {
            LobbyMessage probe;
            ASSERT_TRUE(decodeLobbyMessage(datagram.bytes, std::size_t(datagram.length), probe));
            EXPECT_EQ(probe.type, LobbyKind::Probe);
            EXPECT_EQ(probe.gameId, 0x1122334455667788ull);
            // Unsigned subtraction gives the right elapsed time even after the clock has wrapped,
            // here from 1,501 ms on.
            arrivals.push_back(now() - start);
        }
        clock.advanceMilliseconds(50);
    }
    // Ten datagrams; the one that would fall on 3,000 ms is no longer sent.
    EXPECT_EQ(arrivals, (std::vector<uint32_t>{0, 300, 600, 900, 1'200, 1'500, 1'800, 2'100, 2'400, 2'700}));

    // Five rounds of three different addresses make 15, enough to pass the limit of 12 whether or
    // not the first target still counts.
    for (uint32_t i = 0; i < 5; ++i)
        take(opening(sent.code, {makeIPv4Address(Joiner + 10 + 3 * i, 9), makeIPv4Address(Joiner + 11 + 3 * i, 9),
                                 makeIPv4Address(Joiner + 12 + 3 * i, 9)}));
    EXPECT_EQ(registration.punchTargetCount(), 12u) << "the 13th target is not added";
}

TEST_F(HostedRegistrationTest, TheRelayIsAskedForTwoOrMoreSeatedPlayers)
{
    const RendezvousMessage sent = registered();
    // Drops the server-list request sent on registering, so that the checks below see relay
    // requests only.
    ports[0]->take();
    registration.publishSeatedPlayers({{0, 0xF0000001u}}, lobbyTransport.get());
    EXPECT_TRUE(ports[0]->take().empty()) << "only the host seated";

    // The pairs are slot and peer id. Slot 2 is the second entry here, so its token is at index 1
    // while its ticket is fetched by slot number.
    registration.publishSeatedPlayers({{0, 0xF0000001u}, {2, 0xF0000002u}}, lobbyTransport.get());
    const std::vector<ReceivedRendezvous> asked = ports[0]->take();
    ASSERT_EQ(asked.size(), 1u);
    const RendezvousMessage& request = asked[0].message;
    EXPECT_EQ(request.type, 13);
    EXPECT_EQ(request.code, sent.code);
    EXPECT_EQ(request.secret, sent.secret);
    EXPECT_NE(request.relayGroupId, 0u);
    ASSERT_EQ(request.relayTokens.size(), 2u);
    EXPECT_EQ(request.relayTokens[1].peerId, 0xF0000002u);
    std::array<uint8_t, 16> digest{};
    // The request carries the token derived from the player's ticket, not the ticket itself.
    deriveRelayToken(registration.relayTicket(2).data(), digest.data());
    EXPECT_EQ(request.relayTokens[1].token, digest);

    RendezvousMessage answer;
    answer.type = 14;
    answer.requestId = request.requestId;
    // Only the group id is wrong here. The answer is ignored and the request stays open for the
    // right one.
    answer.relayGroupId = request.relayGroupId + 1;
    EXPECT_EQ(take(answer), 0) << "another token";
    answer.relayGroupId = request.relayGroupId;
    EXPECT_EQ(take(answer), HostedGameRegistration::RelayAllocated);
}

class OpeningTargetTest : public Tests::LobbyWorld {};

TEST_F(OpeningTargetTest, PrivateTargetsOnlyInTheHostsOwnNetwork)
{
    interfaces.add(0xC0A80114u, 24); // 192.168.1.20/24
    Tests::TestLobby& lan = makeLobby(0, false);
    lan.setBindAddress(0);
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"203.0.113.5:8086", true},      {"192.168.1.7:8086", true},    {"192.168.7.7:8086", true},
        {"10.0.0.5:8086", false},        {"127.0.0.2:8086", false},     {"224.0.0.1:8086", false},
        {"255.255.255.255:8086", false}, {"192.168.1.255:8086", false}, {"[2001:db8::1]:8086", true},
        {"[fe80::1]:8086", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(lan.isOpeningTargetAllowed(*parseNetAddress(entry.address)), entry.allowed) << entry.address;

    // This lobby keeps the address it was made with, unlike the one above that was bound to 0, and
    // so may open towards loopback.
    Tests::TestLobby& local = makeLobby(1);
    EXPECT_TRUE(local.isOpeningTargetAllowed(*parseNetAddress("127.0.0.2:8086"))) << "loopback under a local instance";
}

} // namespace
