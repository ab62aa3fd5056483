// The server program on 127.0.0.9 in the test's private network: a scripted host and joiner run
// every exchange over real sockets, and the program's log holds the counter line and no secret.
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Tools/Rendezvous/RendezvousFixture.h"

#include <gtest/gtest.h>

#include "GameEngine/Network/UdpSocket.h"
#include "Tools/Rendezvous/RendezvousService.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

namespace RendezvousProcessCases {

using namespace Tests;

const NetAddress Server = makeIPv4Address(0x7F000009u, 18'090);

// One loopback socket per client. It opens on port 0, so the system picks a free port and
// address() has to ask the socket which one it got.
class ScriptedClient {
public:
    ScriptedClient() { EXPECT_TRUE(m_socket.open(0x7F000001u, 0, false)); }

    NetAddress address() const { return makeIPv4Address(0x7F000001u, m_socket.port()); }

    void send(const std::vector<uint8_t>& bytes, const NetAddress& to = Server)
    {
        EXPECT_EQ(m_socket.send(bytes.data(), bytes.size(), to), int(bytes.size()));
    }

    // The next datagram within two seconds.
    std::optional<std::vector<uint8_t>> receive()
    {
        uint8_t buffer[2048];
        // 400 tries with a 5 ms pause make up the two seconds. A return of zero or less counts as
        // "nothing yet" and the polling goes on.
        for (int i = 0; i < 400; ++i) {
            NetAddress from;
            const int received = m_socket.receive(buffer, sizeof(buffer), from);
            if (received > 0)
                return std::vector<uint8_t>(buffer, buffer + received);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    // Sends a request and decodes the answer of the expected type.
    RendezvousMessage exchange(const RendezvousMessage& request, uint8_t expectedType)
    {
        send(encoded(request));
        return expect(expectedType);
    }

    // Reads one datagram without sending anything, which also suits messages the server sends
    // unasked. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failure the caller still gets a message to look at.
    RendezvousMessage expect(uint8_t expectedType)
    {
        RendezvousMessage answer;
        // Type 0 makes the type check below fail too when nothing arrives.
        answer.type = 0;
        const std::optional<std::vector<uint8_t>> bytes = receive();
        EXPECT_TRUE(bytes.has_value()) << "no answer of type " << int(expectedType);
        if (bytes) {
            EXPECT_TRUE(decodeRendezvousMessage(bytes->data(), bytes->size(), answer));
        }
        EXPECT_EQ(answer.type, expectedType);
        return answer;
    }

private:
    UdpSocket m_socket;
};

std::string hexText(const std::array<uint8_t, 16>& bytes, bool upper)
{
    std::string text;
    for (uint8_t byte : bytes) {
        // Two digits and the terminating zero.
        char digits[3];
        std::snprintf(digits, sizeof(digits), upper ? "%02X" : "%02x", byte);
        text += digits;
    }
    return text;
}

// Gives sixteen different bytes, wrapping at 256: seed 1 starts 36, 53, 70. Such a pattern is
// unlikely to turn up in the log by chance, as a run of one repeated byte might.
std::array<uint8_t, 16> secretBytes(uint8_t seed)
{
    std::array<uint8_t, 16> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(seed * 31 + i * 17 + 5);
    return bytes;
}

TEST(RendezvousServerProcessTest, ScriptedClientRunsEveryExchange)
{
    TempFolder folder;
    const std::string serversFile = folder.path("servers.txt");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts.
    std::ofstream(serversFile) << "# other servers\n127.0.0.10:8090\nrv2.example.net\n";

    ChildRun run;
    run.program = RENDEZVOUS_SERVER_PROGRAM;
    run.arguments = {"--bind", "127.0.0.9", "--port", "18090", "--servers", serversFile, "--stats", "1"};
    run.outputFile = folder.path("server.log");
    run.errorFile = folder.path("server.err");
    run.timeoutSeconds = 30;
    run.signalAfterMs = 6000; // the exchanges take well under a second; the counter lines need a few
    run.signal = SIGTERM;
    ChildResult result;
    // runChild() blocks until the program ends, so it gets its own thread. `result` belongs to
    // that thread until the join below.
    std::thread child([&] { result = runChild(run); });

    ScriptedClient hostLobby, hostGame, joiner, memberOne, memberTwo;
    // Address: asked until the program is up.
    RendezvousMessage seen;
    // A datagram sent before the server has bound its port is lost, so the request is repeated;
    // each try waits up to two seconds for an answer.
    for (int attempt = 0; attempt < 20 && seen.type != 2; ++attempt) {
        joiner.send(encoded(paddedRequest(1, 64)));
        if (const std::optional<std::vector<uint8_t>> bytes = joiner.receive())
            decodeRendezvousMessage(bytes->data(), bytes->size(), seen);
    }
    ASSERT_EQ(seen.type, 2);
    EXPECT_EQ(seen.address.port, joiner.address().port);

    // Registration over both transports, then the list.
    RendezvousMessage registration = registrationRequest("AB12", 0);
    // Replaces the one-byte filler with a secret that can be searched for in the log.
    registration.secret = secretBytes(1);
    EXPECT_EQ(hostLobby.exchange(registration, 4).code, "AB12");
    // The flag marks the registration as coming over the game transport. Code and secret are
    // unchanged, so it adds a second seen address to the same room instead of being refused as
    // taken.
    registration.flag = true;
    EXPECT_TRUE(hostGame.exchange(registration, 4).flag);
    // The request is large because the answer may not be longer than it.
    const RendezvousMessage list = joiner.exchange(paddedRequest(9, 1100), 10);
    ASSERT_EQ(list.listings.size(), 1u);
    EXPECT_EQ(list.listings[0].code, "AB12");

    // Lookup: the joiner gets the host's addresses, the host an opening request.
    const RendezvousMessage found = joiner.exchange(lookupRequest("AB12"), 7);
    // The first index is the transport, 0 for lobby and 1 for game. Entry 1 is the address the
    // server saw, behind the one the host stated at entry 0.
    EXPECT_EQ(found.addressLists[0][1].port, hostLobby.address().port);
    EXPECT_EQ(found.addressLists[1][1].port, hostGame.address().port);
    // The host has already read its registration answer, so the next datagram on its lobby socket
    // is the opening request caused by the lookup.
    EXPECT_EQ(hostLobby.expect(8).addressLists[0][1].port, joiner.address().port);
    EXPECT_EQ(joiner.exchange(paddedRequest(11, 1100), 12).servers,
              (std::vector<std::string>{"127.0.0.10:8090", "rv2.example.net"}));

    // Relay: the host asks for a group, both members bind, a datagram crosses.
    const std::array<uint8_t, 16> ticketOne = secretBytes(2), ticketTwo = secretBytes(3);
    // Built without places, because the helper can only make digests of one-byte tickets; the
    // tokens are filled in by hand below.
    RendezvousMessage group = relayRequest("AB12", 0, 0x5151, {});
    group.secret = registration.secret;
    std::array<uint8_t, 16> digestOne{}, digestTwo{};
    deriveRelayToken(ticketOne.data(), digestOne.data());
    deriveRelayToken(ticketTwo.data(), digestTwo.data());
    group.relayTokens = {{1, digestOne}, {2, digestTwo}};
    EXPECT_EQ(hostLobby.exchange(group, 14).relayGroupId, 0x5151u);
    RendezvousMessage keepAlive = keepAliveRequest(0x5151, 1, 0);
    keepAlive.relaySecret = ticketOne;
    EXPECT_EQ(memberOne.exchange(keepAlive, 16).address.port, memberOne.address().port);
    keepAlive.relayPeerId = 2;
    keepAlive.relaySecret = ticketTwo;
    // The second member has to bind before the datagram is sent: its keep-alive is what tells the
    // server where to deliver.
    memberTwo.exchange(keepAlive, 16);
    const std::vector<uint8_t> relayed = relayDatagram(0x5151, 1, 2);
    memberOne.send(relayed);
    // The datagram arrives byte for byte as sent, relay header included.
    EXPECT_EQ(memberTwo.receive(), std::optional<std::vector<uint8_t>>(relayed));

    // Waits for the SIGTERM at six seconds. Exit code 0 below means the program ended in an
    // orderly way and was not killed by the signal.
    child.join();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.error;
    // One counter line a second while it ran (about six), and one as it ended.
    std::size_t counterLines = 0;
    for (std::size_t at = result.output.find("rendezvous counters: requests"); at != std::string::npos;
         at = result.output.find("rendezvous counters: requests", at + 1))
        ++counterLines;
    // Well below the roughly seven lines expected, so a slow machine does not fail the test.
    EXPECT_GE(counterLines, 3u) << result.output;
    EXPECT_NE(result.output.find("relayed datagrams 1"), std::string::npos) << result.output;
    // The digests are searched for as well as the secrets, each as raw bytes and as hex in both
    // cases, in both output streams.
    for (const std::array<uint8_t, 16>& secret : {registration.secret, ticketOne, ticketTwo, digestOne, digestTwo}) {
        const std::string raw(secret.begin(), secret.end());
        for (const std::string& form : {raw, hexText(secret, false), hexText(secret, true)}) {
            EXPECT_EQ(result.output.find(form), std::string::npos);
            EXPECT_EQ(result.error.find(form), std::string::npos);
        }
    }
}

TEST(RendezvousCommandLineTest, OptionsAreCheckedAndTheServerFileFiltered)
{
    std::string error;
    const std::optional<RendezvousCommandLine> line = parseRendezvousCommandLine(
        {"--bind", "127.0.0.9", "--servers", "s.txt", "--lease", "5", "--stats", "1"}, error);
    ASSERT_TRUE(line.has_value()) << error;
    // No --port was given, so this is the default.
    EXPECT_EQ(line->port, 8090);
    EXPECT_EQ(line->leaseSeconds, 5u);
    // Each row breaks one rule: no address, no server file, an IPv6 address, an address with a
    // port, port zero, trailing characters after a number, an option without its value, and an
    // unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {"--servers", "s.txt"},
        {"--bind", "127.0.0.9"},
        {"--bind", "::1", "--servers", "s.txt"},
        {"--bind", "127.0.0.9:80", "--servers", "s.txt"},
        {"--bind", "127.0.0.9", "--servers", "s.txt", "--port", "0"},
        {"--bind", "127.0.0.9", "--servers", "s.txt", "--lease", "1x"},
        {"--bind", "127.0.0.9", "--servers", "s.txt", "--stats"},
        {"--bind", "127.0.0.9", "--servers", "s.txt", "--verbose", "1"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        // Cleared so that the text of an earlier row cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(parseRendezvousCommandLine(arguments, error).has_value()) << arguments.back();
        EXPECT_FALSE(error.empty());
    }

    // The comment and the blank line are skipped silently, the spaces around the first name are
    // trimmed, and two lines are refused: the one with spaces inside and the 97-letter name.
    std::string text = "# servers\n  rv1.example.net:8090  \n\nnot an endpoint!\n" + std::string(97, 'a') + "\n";
    for (int i = 0; i < 20; ++i)
        text += "192.0.2." + std::to_string(i) + "\n";
    std::vector<std::string> rejected;
    const std::vector<std::string> servers = readServerList(text, rejected);
    // 21 usable entries are offered, one name and twenty addresses. Those over the limit are
    // dropped without being counted as rejected, which is why only two rejections are expected
    // below.
    ASSERT_EQ(servers.size(), MaxListedServers);
    EXPECT_EQ(servers[0], "rv1.example.net:8090");
    EXPECT_EQ(servers[1], "192.0.2.0");
    EXPECT_EQ(rejected.size(), 2u);
}

} // namespace RendezvousProcessCases
