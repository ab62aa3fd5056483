// Lobby peers in separate processes: the launcher enters a network namespace of its own (the peers it
// starts share it), writes each peer's command script, starts one LockstepPeer --lobby per local
// instance and reads what they print. Where strace is installed the peers run under it, and every
// address they send to is read from its log.
//
// One test per variant; CTest runs each as an entry of its own with the variant's label.

#include "GameEngine/Network/UdpSocket.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/PrivateNetwork.h"
#include "Tests/Support/ReplayPlayback.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Rendezvous/RendezvousService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LobbyRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
    std::string trace; // strace's log, empty without strace

    // The numbers after "<word> <name> " of the first such line; empty when none.
    std::vector<long> numbers(const std::string& word, const std::string& name) const
    {
        std::istringstream lines(output);
        const std::string prefix = word + " " + name + " ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            std::istringstream rest(line.substr(prefix.size()));
            std::vector<long> values;
            for (long value = 0; rest >> value;)
                values.push_back(value);
            return values;
        }
        return {};
    }
    long start() const
    {
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("START ", 0) == 0)
                return std::atol(line.c_str() + 6);
        return -1;
    }
    bool has(const std::string& line) const { return ("\n" + output).find("\n" + line + "\n") != std::string::npos; }
};

bool straceAvailable()
{
    return std::filesystem::exists("/usr/bin/strace");
}

// Runs one peer per script, peer i as local instance i + 1; `network` are the rendezvous switches.
// With `crcLogs` each peer logs its CRC every 30 frames into "peer<i>.crc.txt". A non-empty
// `restarts[i]` is the script of peer i's program started again once the first one ended, on the
// same instance and user data folder; those runs follow the others in the result, in peer order.
std::vector<LobbyRun> runLobbyPeers(Tests::TempFolder& folder, const std::vector<std::string>& scripts, int seconds,
                                    const std::vector<std::string>& network = {"-netzOhneTreffpunkt"},
                                    bool crcLogs = false, const std::vector<std::string>& restarts = {})
{
    const bool traced = straceAvailable();
    // One program of peer i; `name` names its files.
    const auto launch = [&, traced](std::size_t i, const std::string& name, const std::string& script) {
        const std::string scriptPath = folder.path(name + ".script");
        EXPECT_TRUE(Os::writeFileAtomically(scriptPath, script));
        std::vector<std::string> arguments{LOCKSTEP_PEER_PROGRAM,
                                           "--lobby",
                                           scriptPath,
                                           "--seconds",
                                           std::to_string(seconds - 10),
                                           "--",
                                           "-netzLokal",
                                           std::to_string(i + 1),
                                           "-netzOhnePortfreigabe",
                                           "-benutzerdaten",
                                           folder.path("data" + std::to_string(i))};
        arguments.insert(arguments.end(), network.begin(), network.end());
        if (crcLogs)
            arguments.insert(arguments.end(), {"-crcLog", folder.path(name + ".crc.txt"), "-crcLogInterval", "30"});
        Tests::ChildRun child;
        if (traced) {
            child.program = "/usr/bin/strace";
            arguments.insert(arguments.begin(),
                             {"-f", "-qq", "-e", "trace=sendto,sendmsg", "-o", folder.path(name + ".trace")});
            child.arguments = arguments;
        } else {
            child.program = LOCKSTEP_PEER_PROGRAM;
            child.arguments.assign(arguments.begin() + 1, arguments.end());
        }
        child.outputFile = folder.path(name + ".out");
        child.errorFile = folder.path(name + ".err");
        child.timeoutSeconds = seconds;
        const Tests::ChildResult result = Tests::runChild(child);
        LobbyRun run{result.exitCode, result.timedOut, result.output + result.error, {}};
        const std::string tracePath = folder.path(name + ".trace");
        if (traced && std::filesystem::exists(tracePath))
            run.trace = Tests::readFileText(tracePath);
        return run;
    };
    std::vector<std::future<std::vector<LobbyRun>>> children;
    for (std::size_t i = 0; i < scripts.size(); ++i)
        children.push_back(std::async(std::launch::async, [&, i] {
            std::vector<LobbyRun> runs{launch(i, "peer" + std::to_string(i), scripts[i])};
            if (i < restarts.size() && !restarts[i].empty())
                runs.push_back(launch(i, "peer" + std::to_string(i) + "b", restarts[i]));
            return runs;
        }));
    std::vector<LobbyRun> runs, restarted;
    for (auto& child : children) {
        std::vector<LobbyRun> ofPeer = child.get();
        runs.push_back(std::move(ofPeer[0]));
        for (std::size_t j = 1; j < ofPeer.size(); ++j)
            restarted.push_back(std::move(ofPeer[j]));
    }
    runs.insert(runs.end(), std::make_move_iterator(restarted.begin()), std::make_move_iterator(restarted.end()));
    return runs;
}

// Every destination address in an strace log of sendto and sendmsg calls.
std::vector<std::string> destinationsOf(const std::string& trace)
{
    std::vector<std::string> found;
    static const std::regex ipv4(R"re(inet_addr\("([0-9.]+)"\))re");
    static const std::regex ipv6(R"re(inet_pton\(AF_INET6, "([0-9a-fA-F:.]+)")re");
    for (const std::regex* pattern : {&ipv4, &ipv6})
        for (auto it = std::sregex_iterator(trace.begin(), trace.end(), *pattern); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1]);
    return found;
}

TEST(LobbyEndToEnd, LanDiscovery)
{
    Tests::TempFolder folder;
    // Ann stays to see both others go: Bo says goodbye, Cy is killed without one.
    const std::string ann = "name Ann\nwait-player Bo\nwait-player Cy\nchat hello from Ann\n"
                            "wait-chat [Bo] hello from Bo\nwait-chat [Cy] hello from Cy\n"
                            "wait-gone Bo\nwait-gone Cy\nquit\n";
    const std::string bo = "name Bo\nwait-player Ann\nwait-player Cy\nchat hello from Bo\n"
                           "wait-chat [Ann] hello from Ann\nwait-chat [Cy] hello from Cy\nleave\n";
    const std::string cy = "name Cy\nwait-player Ann\nwait-player Bo\nchat hello from Cy\n"
                           "wait-chat [Ann] hello from Ann\nwait-chat [Bo] hello from Bo\nwait-gone Bo\nvanish\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo, cy}, 120);
    ASSERT_EQ(runs.size(), 3u);
    const char* names[] = {"Ann", "Bo", "Cy"};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(names[i]) + ":\n" + runs[i].output);
        EXPECT_FALSE(runs[i].timedOut);
        EXPECT_EQ(runs[i].output.find("FAIL"), std::string::npos);
        for (std::size_t j = 0; j < runs.size(); ++j) {
            if (j == i)
                continue;
            const std::vector<long> listed = runs[i].numbers("LISTED", names[j]);
            ASSERT_EQ(listed.size(), 1u);
            // Within 2 s of the later of the two starts (steady milliseconds, across the timer's wrap).
            const uint32_t later = std::max(uint32_t(runs[i].start()), uint32_t(runs[j].start()),
                                            [](uint32_t a, uint32_t b) { return int32_t(a - b) < 0; });
            EXPECT_LE(int32_t(uint32_t(listed[0]) - later), 2'000);
            EXPECT_TRUE(runs[i].has(std::string("CHAT [") + names[j] + "] hello from " + names[j]));
        }
        EXPECT_TRUE(runs[i].has(std::string("CHAT [") + names[i] + "] hello from " + names[i]));
    }
    EXPECT_EQ(runs[0].exitCode, 0);
    EXPECT_EQ(runs[1].exitCode, 0);
    EXPECT_EQ(runs[2].exitCode, 128 + SIGKILL);
    EXPECT_TRUE(runs[0].has("GUARD 0"));
    EXPECT_TRUE(runs[1].has("GUARD 0"));

    // Bo's goodbye removes him at once (long before the 20 s of silence); Cy, killed, is dropped
    // once 20 s passed since he was last heard.
    for (std::size_t i : {0, 2}) {
        const std::vector<long> gone = runs[i].numbers("GONE", "Bo");
        ASSERT_EQ(gone.size(), 2u) << runs[i].output;
        EXPECT_LT(gone[1], 10'000) << runs[i].output;
    }
    const std::vector<long> cyGone = runs[0].numbers("GONE", "Cy");
    ASSERT_EQ(cyGone.size(), 2u) << runs[0].output;
    EXPECT_GE(cyGone[1], 20'000);
    EXPECT_LT(cyGone[1], 23'000); // the first pass after the 20 s, with room for a loaded machine

    if (!straceAvailable()) {
        std::printf("strace is not installed: the destinations were not traced\n");
        return;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::vector<std::string> destinations = destinationsOf(runs[i].trace);
        EXPECT_FALSE(destinations.empty()) << names[i];
        for (const std::string& destination : destinations)
            EXPECT_TRUE(destination.rfind("127.", 0) == 0 || destination == "::1")
                << names[i] << " sent to " << destination;
    }
}

TEST(LobbyEndToEnd, HostAndJoin)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string joined = folder.path("bo.joined");
    // Ann hosts; Bo joins from his list, Cy by address with the host's join code; Dee, with Bo's
    // name, is refused.
    const std::string ann =
        "name Ann\nhost " + code + " Maps\\Quad\\Quad.map\nwait-seated 3\nwait-links 2\nstay 3000\nquit\n";
    const std::string bo = "name Bo\njoin-listed\nmark " + joined + "\nwait-links 2\nstay 2000\nquit\n";
    const std::string cy =
        "name Cy\nwait-file " + joined + "\njoin-address 127.0.0.1 " + code + "\nwait-links 2\nstay 2000\nquit\n";
    const std::string dee = "name Bo\nwait-file " + joined + "\njoin-address 127.0.0.1 " + code + "\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo, cy, dee}, 120);
    ASSERT_EQ(runs.size(), 4u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("peer " + std::to_string(i) + ":\n" + runs[i].output);
        EXPECT_FALSE(runs[i].timedOut);
        EXPECT_EQ(runs[i].exitCode, 0);
        EXPECT_EQ(runs[i].output.find("FAIL"), std::string::npos);
        EXPECT_TRUE(runs[i].has("GUARD 0"));
        for (const std::string& destination : destinationsOf(runs[i].trace))
            EXPECT_TRUE(destination.rfind("127.", 0) == 0 || destination == "::1") << destination;
    }
    EXPECT_TRUE(runs[0].has("CREATED 0"));
    EXPECT_TRUE(runs[0].has("SEATED 1 Bo"));
    EXPECT_TRUE(runs[0].has("SEATED 2 Cy"));
    // The host's record holds both, as its setup text shows.
    std::istringstream lines(runs[0].output);
    std::string setup;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("SETUP ", 0) == 0)
            setup = line;
    EXPECT_NE(setup.find("HBo,"), std::string::npos) << setup;
    EXPECT_NE(setup.find("HCy,"), std::string::npos) << setup;
    EXPECT_TRUE(runs[1].has("RESULT 0"));
    EXPECT_TRUE(runs[2].has("RESULT 0"));
    EXPECT_TRUE(runs[3].has("RESULT 3"));
    // Direct links: the host to both members, each member to the host and the other member.
    for (std::size_t i = 0; i < 3; ++i) {
        std::istringstream peerLines(runs[i].output);
        int links = 0;
        for (std::string line; std::getline(peerLines, line);)
            links += line.rfind("LINK ", 0) == 0 ? 1 : 0;
        EXPECT_GE(links, 2) << runs[i].output;
    }
}

// A rendezvous and relay server on a thread of the launcher, inside its network namespace.
class RendezvousOnThread {
public:
    RendezvousOnThread(uint32_t address, uint32_t leaseSeconds)
        : m_server(
              Os::systemClock(), m_sink, [](const std::string& line) { std::printf("server: %s\n", line.c_str()); },
              configWith(leaseSeconds))
    {
        m_open = m_socket.open(address, RendezvousServerPort, false);
        if (m_open)
            m_thread = std::thread([this] { runRendezvousLoop(m_socket, m_server, Os::systemClock(), m_stop); });
    }
    ~RendezvousOnThread() { stop(); }
    bool open() const { return m_open; }
    // Stops the loop; the counters are then stable.
    const RendezvousCounters& stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_server.counters();
    }

private:
    static RendezvousServerConfig configWith(uint32_t leaseSeconds)
    {
        RendezvousServerConfig config;
        config.leaseMilliseconds = leaseSeconds * 1000;
        return config;
    }

    UdpSocket m_socket;
    UdpDatagramSink m_sink{m_socket};
    RendezvousServer m_server;
    std::atomic<bool> m_stop{false};
    bool m_open = false;
    std::thread m_thread;
};

TEST(LobbyEndToEnd, InternetInvite)
{
    Tests::TempFolder folder;
    RendezvousOnThread server(0x7F000009u, 60);
    ASSERT_TRUE(server.open());
    const std::string invite = folder.path("invite.txt");
    const std::string listed = folder.path("bo.listed");
    // Ann hosts a listed game and writes its invite text; Bo lists it in the internet lobby; Cy
    // joins by the invite text.
    const std::string ann = "name Ann\nhost " + folder.path("code.txt") +
                            " Maps\\Quad\\Quad.map\nchat /public\ninvite " + invite + "\nwait-seated 2\nwait-file " +
                            listed + "\nquit\n";
    const std::string bo = "name Bo\nmode internet\nwait-game\nmark " + listed + "\nquit\n";
    const std::string cy = "name Cy\njoin-text " + invite + "\nstay 1000\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo, cy}, 90, {"-treffpunkt", "127.0.0.9"});
    server.stop();
    ASSERT_EQ(runs.size(), 3u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("peer " + std::to_string(i) + ":\n" + runs[i].output);
        EXPECT_FALSE(runs[i].timedOut);
        EXPECT_EQ(runs[i].exitCode, 0);
        EXPECT_EQ(runs[i].output.find("FAIL"), std::string::npos);
        for (const std::string& destination : destinationsOf(runs[i].trace))
            EXPECT_TRUE(destination.rfind("127.", 0) == 0 || destination == "::1") << destination;
    }
    const std::string text = Tests::readFileText(invite);
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9A-Z]{4}-[0-9A-Z]{8}@127\\.0\\.0\\.9"))) << text;
    EXPECT_TRUE(runs[0].has("INVITE " + text)) << runs[0].output;
    EXPECT_TRUE(runs[1].has("GAME " + text)) << runs[1].output;
    EXPECT_TRUE(runs[2].has("RESULT 0")) << runs[2].output;
    EXPECT_TRUE(runs[0].has("SEATED 1 Cy")) << runs[0].output;
}

// The "END" lines of a lobby match's peers, after checking that each started its slot's match and
// ended cleanly, sending only on this machine.
std::vector<std::string> matchEnds(const std::vector<LobbyRun>& runs)
{
    std::vector<std::string> ends;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("peer " + std::to_string(i) + ":\n" + runs[i].output);
        EXPECT_FALSE(runs[i].timedOut);
        EXPECT_EQ(runs[i].exitCode, 0);
        EXPECT_EQ(runs[i].output.find("FAIL"), std::string::npos);
        EXPECT_TRUE(runs[i].has("STARTED " + std::to_string(i)));
        std::istringstream lines(runs[i].output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("END ", 0) == 0)
                ends.push_back(line);
        for (const std::string& destination : destinationsOf(runs[i].trace))
            EXPECT_TRUE(destination.rfind("127.", 0) == 0 || destination == "::1") << destination;
    }
    return ends;
}

TEST(LobbyEndToEnd, LanMatch)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    // Ann hosts on a four-player sample map with 5,000 to start with, Bo and Cy join from their lists
    // and wish colours and teams; all accept, a 3-second countdown runs, and the match the lobby
    // started runs to frame 900 on all three. Then each peer's replay plays back to its checksums.
    const std::string ann = "name Ann\nhost " + code +
                            " Maps\\Quad\\Quad.map\ncash 5000\nwait-seated 3\n"
                            "wait-links 2\naccept\nwait-accepted 2\ncountdown 3\nplay 900\nquit\n";
    // Cy joins once Bo is in, so Bo takes seat 1 and Cy seat 2 on a loaded machine too.
    const auto member = [&](const std::string& name, const std::string& color, const std::string& other, bool first) {
        const std::string join = first ? "join-listed\nmark " + code + "." + name + ".in\n"
                                       : "wait-file " + code + "." + other + ".in\njoin-listed\n";
        return "name " + name + "\n" + join + "wait-links 2\nwish Color=" + color + "\nwish Team=1\nmark " + code +
               "." + name + "\nwait-file " + code + "." + other + "\nstay 2000\naccept\nplay 900\nquit\n";
    };
    const std::vector<LobbyRun> runs =
        runLobbyPeers(folder, {ann, member("Bo", "2", "Cy", true), member("Cy", "3", "Bo", false)}, 150,
                      {"-netzOhneTreffpunkt"}, true);
    ASSERT_EQ(runs.size(), 3u);
    const std::vector<std::string> ends = matchEnds(runs);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].rfind("END 900 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]) << "the same checksum at the same frame";
    EXPECT_EQ(ends[0], ends[2]);
    for (const LobbyRun& run : runs) {
        EXPECT_TRUE(run.has("MATCH SC=5000")) << run.output;
        EXPECT_TRUE(run.has("MATCH 1 Bo 2 1")) << run.output; // colour 2, team 1
        EXPECT_TRUE(run.has("MATCH 2 Cy 3 1")) << run.output;
    }

    // Every peer's replay, played back by the program, gives the checksums the peer logged.
    std::vector<std::string> replays;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::string found;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder.path("data" + std::to_string(i) + "/Replays")))
            if (entry.path().extension() == ".rep")
                found = entry.path().string();
        ASSERT_FALSE(found.empty()) << "peer " << i << " kept no replay";
        replays.push_back(found);
        Tests::prepareReplayPlayback(folder.path("pb" + std::to_string(i)), ORVANE_TC_PROGRAM, ORVANE_SAMPLE_DATA);
    }
    std::vector<std::future<Tests::ReplayPlayback>> playbacks;
    for (std::size_t i = 0; i < runs.size(); ++i)
        playbacks.push_back(std::async(std::launch::async, [&, i] {
            return Tests::runReplayPlayback(folder.path("pb" + std::to_string(i)), replays[i],
                                            folder.path("peer" + std::to_string(i) + ".crc.txt"));
        }));
    for (std::size_t i = 0; i < playbacks.size(); ++i) {
        const Tests::ReplayPlayback playback = playbacks[i].get();
        SCOPED_TRACE("playback of peer " + std::to_string(i) + ":\n" + playback.output);
        EXPECT_FALSE(playback.timedOut);
        EXPECT_EQ(playback.exitCode, 0);
        EXPECT_EQ(playback.output.find("DESYNC"), std::string::npos);
        EXPECT_GE(playback.both, 25) << "logged frames compared";
        EXPECT_EQ(playback.equal, playback.both);
    }
}

// Every peer relay-only: Ann hosts a listed game, Bo joins by its invite text, and their match runs
// through the server's relay (its leases 5 s long): relayed datagrams, no sealed datagram from one
// peer's game port straight to the other's, equal checksums.
TEST(LobbyEndToEnd, InternetRelayOnly)
{
    Tests::TempFolder folder;
    RendezvousOnThread server(0x7F000009u, 5);
    ASSERT_TRUE(server.open());
    const std::string invite = folder.path("invite.txt");
    const std::string ann = "name Ann\nhost " + folder.path("code.txt") +
                            " Maps\\RidgeLake\\RidgeLake.map\nchat /public\ninvite " + invite +
                            "\nwait-seated 2\nwait-links 1\naccept\nwait-accepted 1\nstart\nplay 600\nquit\n";
    const std::string bo = "name Bo\njoin-text " + invite + "\nwait-links 1\naccept\nplay 600\nquit\n";
    const std::vector<LobbyRun> runs =
        runLobbyPeers(folder, {ann, bo}, 150, {"-treffpunkt", "127.0.0.9", "-netzNurRelais"});
    const RendezvousCounters counters = server.stop();
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<std::string> ends = matchEnds(runs);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].rfind("END 600 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_GT(counters.relayedDatagrams, 0u);
    if (!straceAvailable()) {
        std::printf("strace is not installed: the direct sends were not traced\n");
        return;
    }
    // The match's traffic went to the server: straight to the other peer's game port went only the
    // peer links' probes (their answers tell whether a direct path exists), a few of 52 bytes.
    static const std::regex gamePortSend(
        R"re(htons\(8088\), sin_addr=inet_addr\("127\.0\.0\.[12]"\)\}, msg_namelen=16, msg_iov=\[\{iov_base="[^\n]*iov_len=([0-9]+))re");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        int direct = 0;
        for (auto it = std::sregex_iterator(runs[i].trace.begin(), runs[i].trace.end(), gamePortSend);
             it != std::sregex_iterator(); ++it, ++direct)
            EXPECT_EQ((*it)[1], "52") << "peer " << i << ": only probes go straight to the other peer";
        EXPECT_LE(direct, 10) << "peer " << i;
    }
}

// Bo lacks Ann's user map: the host sends it before the match, and it lands byte-identical in Bo's
// user map folder.
TEST(LobbyEndToEnd, LanMatchUserMapTransfer)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string ann = "name Ann\nuser-map ridgecopy\nhost " + code +
                            " @user\nwait-seated 2\nwait-links 1\n"
                            "accept\nwait-accepted 1\nstart\nplay 150\nquit\n";
    const std::string bo = "name Bo\njoin-listed\nwait-links 1\nstay 3000\naccept\nplay 150\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo}, 200);
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<std::string> ends = matchEnds(runs);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], ends[1]);
    // The received copy: the one file of that name below Bo's user data folder.
    std::string received;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("data1")))
        if (entry.is_regular_file()) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (name == "ridgecopy.map")
                received = entry.path().string();
        }
    ASSERT_FALSE(received.empty()) << "no map arrived";
    EXPECT_NE(received.find("aps"), std::string::npos) << received; // below the user map folder
    EXPECT_EQ(Tests::readFileText(received), Tests::readFileText(folder.path("data0/Maps/ridgecopy/ridgecopy.map")));
}

// The frame of each "AT <frame> <time>" line of a run.
std::vector<std::pair<long, uint32_t>> framesAt(const LobbyRun& run)
{
    std::vector<std::pair<long, uint32_t>> frames;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        long frame = 0;
        unsigned long time = 0;
        if (std::sscanf(line.c_str(), "AT %ld %lu", &frame, &time) == 2)
            frames.emplace_back(frame, uint32_t(time));
    }
    return frames;
}

// Ann and Bo play a lobby match; Cy, in the lobby, watches it by Ann's address once it runs: the
// live playback of the feed reaches the players' checksum at their last frame, and Cy's watch ends
// with the match.
TEST(LobbyEndToEnd, WatchLive)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string started = folder.path("started");
    const std::string ann = "name Ann\nhost " + code +
                            " Maps\\RidgeLake\\RidgeLake.map\nwait-seated 2\nwait-links 1\n"
                            "accept\nwait-accepted 1\nmark " +
                            started + "\nstart\nplay 600\nquit\n";
    const std::string bo = "name Bo\njoin-listed\nwait-links 1\naccept\nplay 600\nquit\n";
    const std::string cy = "name Cy\nwait-file " + started + "\nstay 10000\nwatch 127.0.0.1 600\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo, cy}, 150);
    ASSERT_EQ(runs.size(), 3u);
    const std::vector<std::string> ends = matchEnds({runs[0], runs[1]});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].rfind("END 600 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]);
    SCOPED_TRACE("Cy:\n" + runs[2].output);
    EXPECT_EQ(runs[2].exitCode, 0);
    EXPECT_TRUE(runs[2].has("WATCHING"));
    EXPECT_TRUE(runs[2].has(ends[0])) << "the watched game reaches the players' checksum";
    EXPECT_TRUE(runs[2].has("WATCHED"));
    EXPECT_EQ(runs[2].output.find("FAIL"), std::string::npos);
    const std::vector<std::pair<long, uint32_t>> host = framesAt(runs[0]), watched = framesAt(runs[2]);
    ASSERT_FALSE(host.empty());
    ASSERT_FALSE(watched.empty());
    EXPECT_LT(int32_t(watched.front().second - host.back().second), 0)
        << "the playback follows the match while it runs";
}

// Ann hosts with spectators held 10 s behind. Cy watches: while the match runs he stays at least 300
// frames behind the players, and he ends with their checksum. Dee watches too and is killed: the
// host drops him with a notice to the players, and the match goes on unaffected.
TEST(LobbyEndToEnd, WatchDelayed)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string started = folder.path("started");
    const std::string ann = "name Ann\nsetting Network.SpectatorDelay 10\nhost " + code +
                            " Maps\\RidgeLake\\RidgeLake.map\nwait-seated 2\nwait-links 1\n"
                            "accept\nwait-accepted 1\nmark " +
                            started + "\nstart\nplay 1200\nquit\n";
    const std::string bo = "name Bo\njoin-listed\nwait-links 1\naccept\nplay 1200\nquit\n";
    const std::string cy = "name Cy\nwait-file " + started + "\nstay 5000\nwatch 127.0.0.1 1200\nquit\n";
    const std::string dee = "name Dee\nwait-file " + started + "\nstay 3000\nwatch 127.0.0.1 60 vanish\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo, cy, dee}, 240);
    ASSERT_EQ(runs.size(), 4u);
    const std::vector<std::string> ends = matchEnds({runs[0], runs[1]});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].rfind("END 1200 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]);
    SCOPED_TRACE("Ann:\n" + runs[0].output);
    SCOPED_TRACE("Cy:\n" + runs[2].output);
    EXPECT_EQ(runs[2].exitCode, 0);
    EXPECT_TRUE(runs[2].has(ends[0])) << "the delayed watch ends with the players' checksum";
    EXPECT_EQ(runs[3].exitCode, 128 + SIGKILL) << runs[3].output;

    // Cy's frame against the host's at the same moment, while the host plays: 300 frames or more
    // behind (the host's frame of its first line at or after Cy's).
    const std::vector<std::pair<long, uint32_t>> host = framesAt(runs[0]), watched = framesAt(runs[2]);
    ASSERT_FALSE(host.empty());
    const uint32_t hostLast = host.back().second;
    int compared = 0;
    for (const auto& [frame, time] : watched) {
        if (int32_t(time - hostLast) >= 0)
            break;
        const auto later =
            std::find_if(host.begin(), host.end(), [&](const auto& at) { return int32_t(at.second - time) >= 0; });
        ASSERT_NE(later, host.end());
        EXPECT_GE(later->first - frame, 300) << "at " << time;
        ++compared;
    }
    EXPECT_GE(compared, 10) << "Cy watched while the match ran";
    EXPECT_TRUE(runs[0].has("NOTICE Cy is watching the game.")) << runs[0].output;
    const std::size_t stopped = runs[0].output.find("NOTICE Dee stopped watching the game.");
    EXPECT_NE(stopped, std::string::npos) << "the killed spectator is dropped with a notice";
    EXPECT_LT(stopped, runs[0].output.find(ends[0])) << "while the match runs";
}

// Bo loses both StartGame messages of the host: the host's in-game service tells him again when
// his setup keep-alives keep coming, and the match runs to the end on both.
TEST(LobbyEndToEnd, MissedStartGame)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string ann = "name Ann\nhost " + code +
                            " Maps\\RidgeLake\\RidgeLake.map\nwait-seated 2\nwait-links 1\n"
                            "accept\nwait-accepted 1\nstart\nplay 300\nquit\n";
    const std::string bo = "name Bo\njoin-listed\nwait-links 1\ndrop-start 2\naccept\nplay 300\nquit\n";
    const std::vector<LobbyRun> runs = runLobbyPeers(folder, {ann, bo}, 120);
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<std::string> ends = matchEnds(runs);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].rfind("END 300 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]);
    std::istringstream lines(runs[1].output);
    int dropped = 0;
    for (std::string line; std::getline(lines, line);)
        dropped += line == "DROPPED StartGame" ? 1 : 0;
    EXPECT_EQ(dropped, 2) << runs[1].output;
}

// A three-player lobby match in which Cy's program is killed at frame 300 and started again on the
// same user data folder: "/return" takes him back to his seat through the host's feed, he catches up
// and plays on live, and all three end at frame 1,500 with the same checksum.
TEST(LobbyEndToEnd, ReturnAfterKill)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string seat = folder.path("seat2");
    const std::string times = "disconnect-times 2500,6000,2000\nsetting Network.ReturnWindow 300\n";
    const std::string ann = times + "name Ann\nhost " + code +
                            " Maps\\Quad\\Quad.map\nwait-seated 3\nwait-links 2\n"
                            "accept\nwait-accepted 2\nwatch-return 2 " +
                            seat + "\nstart\nplay 1500\nquit\n";
    const std::string bo =
        times + "name Bo\njoin-listed\nmark " + code + ".Bo\nwait-links 2\naccept\nplay 1500\nquit\n";
    const std::string cy = times + "name Cy\nwait-file " + code +
                           ".Bo\njoin-listed\nwait-links 2\naccept\nvanish-at 300\nplay 1500\nquit\n";
    const std::string cyAgain = times + "name Cy\nwait-file " + seat + ".open\nreturn\nplay 1500\nquit\n";
    const std::vector<LobbyRun> runs =
        runLobbyPeers(folder, {ann, bo, cy}, 280, {"-netzOhneTreffpunkt"}, false, {"", "", cyAgain});
    ASSERT_EQ(runs.size(), 4u);
    SCOPED_TRACE("Cy again:\n" + runs[3].output);
    EXPECT_EQ(runs[2].exitCode, 128 + SIGKILL) << runs[2].output;
    EXPECT_TRUE(runs[2].has("VANISH 300")) << runs[2].output;
    const std::vector<std::string> ends = matchEnds({runs[0], runs[1]});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].rfind("END 1500 ", 0), 0u) << ends[0];
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(runs[3].exitCode, 0);
    EXPECT_FALSE(runs[3].timedOut);
    EXPECT_EQ(runs[3].output.find("FAIL"), std::string::npos);
    EXPECT_TRUE(runs[3].has("RETURNING"));
    EXPECT_TRUE(runs[3].has("STARTED 2"));
    const std::size_t back = runs[3].output.find("\nBACK ");
    ASSERT_NE(back, std::string::npos) << "the returned match goes live";
    EXPECT_LT(std::atol(runs[3].output.c_str() + back + 6), 1500);
    EXPECT_TRUE(runs[3].has(ends[0])) << "the returned player ends with the others' checksum, " << ends[0];
}

// The host's return window is 20 s: Cy comes back once it is over, and the host refuses him with the
// game gone; his return record stays.
TEST(LobbyEndToEnd, ReturnWindowOver)
{
    Tests::TempFolder folder;
    const std::string code = folder.path("joincode.txt");
    const std::string seat = folder.path("seat2");
    const std::string times = "disconnect-times 2500,6000,2000\nsetting Network.ReturnWindow 20\n";
    const std::string ann = times + "name Ann\nhost " + code +
                            " Maps\\Quad\\Quad.map\nwait-seated 3\nwait-links 2\n"
                            "accept\nwait-accepted 2\nwatch-return 2 " +
                            seat + "\nstart\nplay 1500\nquit\n";
    const std::string bo =
        times + "name Bo\njoin-listed\nmark " + code + ".Bo\nwait-links 2\naccept\nplay 1500\nquit\n";
    const std::string cy = times + "name Cy\nwait-file " + code +
                           ".Bo\njoin-listed\nwait-links 2\naccept\nvanish-at 300\nplay 1500\nquit\n";
    const std::string cyAgain = times + "name Cy\nwait-file " + seat + ".closed\nreturn\nstay 1000\nquit\n";
    const std::vector<LobbyRun> runs =
        runLobbyPeers(folder, {ann, bo, cy}, 280, {"-netzOhneTreffpunkt"}, false, {"", "", cyAgain});
    ASSERT_EQ(runs.size(), 4u);
    SCOPED_TRACE("Cy again:\n" + runs[3].output);
    EXPECT_EQ(runs[2].exitCode, 128 + SIGKILL) << runs[2].output;
    ASSERT_TRUE(std::filesystem::exists(seat + ".open")) << "the seat could be returned to first";
    const std::vector<std::string> ends = matchEnds({runs[0], runs[1]});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(runs[3].exitCode, 0);
    EXPECT_TRUE(runs[3].has("RESULT 8"));
    EXPECT_FALSE(runs[3].has("RETURNING"));
    EXPECT_TRUE(runs[3].has("MESSAGE The game is no longer there.")) << "the refusal says the game is gone";
    EXPECT_TRUE(std::filesystem::exists(folder.path("data2/Rejoin.ini"))) << "a refusal keeps the record";
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("%s\n", Tests::enterPrivateNetwork());
    std::fflush(stdout);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
