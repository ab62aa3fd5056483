// Multi-process lockstep matches: the launcher enters a network namespace of its own (the peers it
// starts share it), writes the match's setup and each peer's key file, starts one LockstepPeer per
// slot and compares what they print; every peer's replay is then played back by the program.
//
// One test per variant; CTest runs each as an entry of its own with the variant's label.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/PrivateNetwork.h"
#include "Tests/Support/ReplayPlayback.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Variant {
    int peers = 2;
    int spectators = 0; // the last slots watch
    bool sealed = false;
    std::vector<std::string> conditions; // the "-netz" condition switches
    int leaveSlot = -1;
    uint32_t leaveFrame = 0;
    int perturbSlot = -1;
    uint32_t perturbFrame = 0;
    int vanishSlot = -1; // killed once it printed the CRC line of vanishFrame
    uint32_t vanishFrame = 0;
    bool rejoin = false;         // the vanished slot's program starts again and the router lets it return
    std::string disconnectTimes; // "<screen ms>,<time-out ms>,<notify ms>", empty for the defaults
    uint32_t frames = 900;
    // Generous: a 900-frame match takes 30 s of play, and a loaded two-core machine runs four engines.
    int seconds = 300;
};

struct PeerRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
    std::string end; // "END <frame> <crc>", empty when none
};

constexpr uint32_t FirstAddress = 0x7F000001; // 127.0.0.1; plain peer i is 127.0.0.(i + 1)
constexpr uint16_t FirstPort = 8088;
constexpr int32_t Seed = 6061;

std::string dotted(uint32_t address)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

// Slot i names its peer by addresses[i].
std::string setupText(int peers, int spectators, const std::vector<uint32_t>& addresses)
{
    SkirmishGameInfo setup;
    // The sample ridge lake map has two start spots; larger matches play the same ground with four
    // (the peers write that map).
    setup.setMap(peers <= 2 ? "Maps\\RidgeLake\\RidgeLake.map" : "Maps\\RidgeLakeFour\\RidgeLakeFour.map");
    setup.setSeed(Seed);
    setup.setCRCInterval(30);
    for (int i = 0; i < peers; ++i) {
        GameSlot* slot = setup.slotAt(i);
        slot->setState(SLOT_PLAYER, UnicodeString(i % 2 == 0 ? u"Ann" : u"Bo"), addresses[std::size_t(i)]);
        if (i >= 2) {
            UnicodeString name;
            name.format(u"Peer%d", i);
            slot->setName(name);
        }
        slot->setPort(uint16_t(FirstPort + i));
        const bool watching = i >= peers - spectators;
        slot->setStartPosition(watching ? -1 : i);
        slot->setColor(watching ? -1 : i);
        slot->setPlayerTemplate(watching ? PLAYERTEMPLATE_OBSERVER : 0); // the peers choose the factions
    }
    return formatGameInfoText(&setup).str();
}

// "<frame> <crc>" lines of a CRC log.
using Tests::crcLines;

class NetMatch {
public:
    explicit NetMatch(const Variant& variant) : m_variant(variant) {}

    // Writes the setup and the keys, runs every peer to its end.
    std::vector<PeerRun> run()
    {
        std::vector<KeyPair> pairs(std::size_t(m_variant.peers));
        for (KeyPair& pair : pairs)
            EXPECT_TRUE(generateKeyPair(&pair));
        // Plain peers each have an address of their own; sealed ones are named by their identity and
        // all listen on the first address.
        std::vector<uint32_t> addresses;
        for (int i = 0; i < m_variant.peers; ++i)
            addresses.push_back(m_variant.sealed ? peerIdentityFromKey(pairs[std::size_t(i)].publicKey)
                                                 : FirstAddress + uint32_t(i));
        const std::string setupPath = folder.path("setup.txt");
        writeSetup(setupPath, addresses);
        // A returning player comes back with a new key pair (and so a new identity); the others learn
        // its public key.
        std::string returnKeyPath;
        std::string returnSetupPath;
        if (m_variant.rejoin) {
            const int slot = m_variant.vanishSlot;
            std::vector<KeyPair> again = pairs;
            EXPECT_TRUE(generateKeyPair(&again[std::size_t(slot)]));
            std::filesystem::create_directories(folder.path("out"));
            EXPECT_TRUE(Os::writeFileAtomically(
                folder.path("out/peer" + std::to_string(slot) + ".return.pub"),
                std::string(reinterpret_cast<const char*>(again[std::size_t(slot)].publicKey), KeyBytes)));
            returnKeyPath = folder.path("peer" + std::to_string(slot) + ".return.key");
            writeKeyFile(returnKeyPath, again, slot);
            if (m_variant.sealed)
                addresses[std::size_t(slot)] = peerIdentityFromKey(again[std::size_t(slot)].publicKey);
            returnSetupPath = folder.path("setup.return.txt");
            writeSetup(returnSetupPath, addresses);
        }
        std::vector<std::future<Tests::ChildResult>> children;
        for (int i = 0; i < m_variant.peers; ++i) {
            std::vector<std::string> arguments{"--setup",   setupPath,
                                               "--address", dotted(FirstAddress + uint32_t(m_variant.sealed ? 0 : i)),
                                               "--frames",  std::to_string(m_variant.frames),
                                               "--out",     folder.path("out"),
                                               "--seconds", std::to_string(m_variant.seconds - 10)};
            if (m_variant.sealed) {
                const std::string keyPath = folder.path("peer" + std::to_string(i) + ".key");
                writeKeyFile(keyPath, pairs, i);
                arguments.insert(arguments.end(), {"--keys", keyPath});
            }
            if (i == m_variant.leaveSlot)
                arguments.insert(arguments.end(), {"--leave", std::to_string(m_variant.leaveFrame)});
            if (i == m_variant.perturbSlot)
                arguments.insert(arguments.end(), {"--perturb", std::to_string(m_variant.perturbFrame)});
            if (m_variant.rejoin && i != m_variant.vanishSlot)
                arguments.insert(arguments.end(), {"--returning", std::to_string(m_variant.vanishSlot)});
            if (i == m_variant.vanishSlot)
                arguments.insert(arguments.end(), {"--vanish", std::to_string(m_variant.vanishFrame)});
            arguments.insert(arguments.end(),
                             {"--", "-netzLokal", std::to_string(i + 1), "-netzOhnePortfreigabe", "-netzOhneTreffpunkt",
                              "-netzSaat", std::to_string(Seed + i), "-crcLog", "crc.txt", "-crcLogInterval", "30",
                              "-benutzerdaten", folder.path("data" + std::to_string(i))});
            arguments.insert(arguments.end(), m_variant.conditions.begin(), m_variant.conditions.end());
            Tests::ChildRun child;
            child.program = LOCKSTEP_PEER_PROGRAM;
            child.arguments = arguments;
            child.outputFile = folder.path("peer" + std::to_string(i) + ".out");
            child.errorFile = folder.path("peer" + std::to_string(i) + ".err");
            child.timeoutSeconds = m_variant.seconds;
            if (i != m_variant.vanishSlot || !m_variant.rejoin) {
                children.push_back(std::async(std::launch::async, [child] { return Tests::runChild(child); }));
                continue;
            }
            // The same program again once the first is gone, without --vanish and returning.
            Tests::ChildRun again = child;
            const auto vanish = std::find(again.arguments.begin(), again.arguments.end(), "--vanish");
            again.arguments.erase(vanish, vanish + 2);
            again.arguments.insert(std::find(again.arguments.begin(), again.arguments.end(), "--"), "--rejoin");
            *(std::find(again.arguments.begin(), again.arguments.end(), "--keys") + 1) = returnKeyPath;
            *(std::find(again.arguments.begin(), again.arguments.end(), "--setup") + 1) = returnSetupPath;
            again.outputFile = folder.path("peer" + std::to_string(i) + ".again.out");
            again.errorFile = folder.path("peer" + std::to_string(i) + ".again.err");
            children.push_back(std::async(std::launch::async, [child, again] {
                const Tests::ChildResult first = Tests::runChild(child);
                std::printf("peer (vanished): exit code %d\n", first.exitCode);
                return Tests::runChild(again);
            }));
        }
        std::vector<PeerRun> runs;
        const auto keep = [this] {
            // NETMATCH_SHOW=<folder>: the peers' outputs, logs and replays are kept there.
            if (const char* show = std::getenv("NETMATCH_SHOW"); show != nullptr && *show == '/')
                for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("")))
                    if (entry.is_regular_file() && entry.path().extension() != ".key") {
                        const std::filesystem::path to =
                            std::filesystem::path(show) / std::filesystem::relative(entry.path(), folder.path(""));
                        std::filesystem::create_directories(to.parent_path());
                        std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing);
                    }
        };
        for (auto& child : children) {
            const Tests::ChildResult result = child.get();
            PeerRun run{result.exitCode, result.timedOut, result.output + result.error, {}};
            std::istringstream lines(result.output);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("END ", 0) == 0)
                    run.end = line;
            std::printf("peer %zu: %s\n", runs.size(), run.end.empty() ? "(no END line)" : run.end.c_str());
            if (std::getenv("NETMATCH_SHOW") != nullptr)
                std::printf("%s\n", run.output.c_str());
            runs.push_back(std::move(run));
        }
        keep();
        return runs;
    }

    // Every file of the match's output (logs, CRC logs, replays) and the peers' printed output.
    std::vector<std::string> everythingWritten() const
    {
        std::vector<std::string> texts;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path(""), ignored))
            if (entry.is_regular_file() && entry.path().extension() != ".key")
                texts.push_back(Tests::readFileText(entry.path().string()));
        return texts;
    }
    const std::vector<std::string>& secrets() const { return m_secrets; }

    void writeSetup(const std::string& path, const std::vector<uint32_t>& addresses) const
    {
        std::string setup = setupText(m_variant.peers, m_variant.spectators, addresses);
        if (!m_variant.disconnectTimes.empty())
            setup += "\nDisconnectTimes=" + m_variant.disconnectTimes + "\n";
        EXPECT_TRUE(Os::writeFileAtomically(path, setup));
    }

    // Slot i's key file: its key pair and every slot's public key, owner-only; its secret is remembered
    // for the search of everything written.
    void writeKeyFile(const std::string& path, const std::vector<KeyPair>& pairs, int i)
    {
        std::string keyFile(reinterpret_cast<const char*>(&pairs[std::size_t(i)]), sizeof(KeyPair));
        keyFile.resize(sizeof(KeyPair) + 8 * KeyBytes, '\0');
        for (std::size_t j = 0; j < pairs.size(); ++j)
            std::memcpy(keyFile.data() + sizeof(KeyPair) + j * KeyBytes, pairs[j].publicKey, KeyBytes);
        EXPECT_TRUE(Os::writeFileAtomically(path, keyFile, nullptr, Os::FileAccess::OwnerOnly));
        std::fill(keyFile.begin(), keyFile.end(), '\0');
        m_secrets.emplace_back(reinterpret_cast<const char*>(pairs[std::size_t(i)].secretKey), KeyBytes);
    }

    // Peer p's replay played back by the program in a program folder of its own (with the maps the
    // peer wrote for the match, the four-spot ground).
    using Playback = Tests::ReplayPlayback;
    Playback playBack(int p) const
    {
        preparePlayback(p);
        return runPlayback(p);
    }
    void preparePlayback(int p) const
    {
        Tests::prepareReplayPlayback(folder.path("pb" + std::to_string(p)), ORVANE_TC_PROGRAM, ORVANE_SAMPLE_DATA,
                                     std::filesystem::path(folder.path("out/peer" + std::to_string(p) + ".maps")));
    }
    Playback runPlayback(int p) const
    {
        return Tests::runReplayPlayback(folder.path("pb" + std::to_string(p)),
                                        folder.path("out/peer" + std::to_string(p) + ".rep"),
                                        folder.path("out/peer" + std::to_string(p) + ".crc.txt"));
    }

    Tests::TempFolder folder;

private:
    Variant m_variant;
    std::vector<std::string> m_secrets;
};

void expectEqualEnds(const std::vector<PeerRun>& runs, std::initializer_list<int> peers)
{
    const PeerRun& first = runs[std::size_t(*peers.begin())];
    for (int p : peers) {
        const PeerRun& run = runs[std::size_t(p)];
        EXPECT_FALSE(run.timedOut) << p;
        EXPECT_EQ(run.exitCode, 0) << p << "\n" << run.output;
        EXPECT_FALSE(run.end.empty()) << p << "\n" << run.output;
        EXPECT_EQ(run.end, first.end) << p;
        EXPECT_EQ(run.output.find("MISMATCH"), std::string::npos) << p << "\n" << run.output;
    }
}

// Each of the peers' replays plays back to that peer's checksums (all at once: a playback keeps the
// recorded logic rate), comparing at least `frames` logged frames.
void expectPlaybacksAgree(const NetMatch& match, std::initializer_list<int> peers, int frames = 25)
{
    for (int p : peers)
        match.preparePlayback(p);
    std::vector<std::future<NetMatch::Playback>> playbacks;
    for (int p : peers)
        playbacks.push_back(std::async(std::launch::async, [&match, p] { return match.runPlayback(p); }));
    auto next = playbacks.begin();
    for (int p : peers) {
        const NetMatch::Playback playback = (next++)->get();
        EXPECT_FALSE(playback.timedOut) << p;
        EXPECT_EQ(playback.exitCode, 0) << p << "\n" << playback.output;
        EXPECT_EQ(playback.output.find("DESYNC"), std::string::npos) << p;
        EXPECT_GE(playback.both, frames) << p;
        EXPECT_EQ(playback.equal, playback.both) << p;
        std::printf("peer %d replay: %d of %d logged frames agree\n", p, playback.equal, playback.both);
    }
}

TEST(NetMatchTest, TwoPlainPeersOnACleanNetworkEndEqual)
{
    Variant variant;
    NetMatch match(variant);
    const std::vector<PeerRun> runs = match.run();
    expectEqualEnds(runs, {0, 1});
    // Each peer's game starts once the other reported its loading done, not at the 60 s time-out.
    for (const PeerRun& run : runs)
        EXPECT_EQ(run.output.find("LOAD WAIT timed out"), std::string::npos) << run.output;
    expectPlaybacksAgree(match, {0, 1});
}

TEST(NetMatchTest, FourSealedPeersOnABadNetworkEndEqualAndNoKeyIsWrittenAnywhere)
{
    Variant variant;
    variant.peers = 4;
    variant.sealed = true;
    variant.conditions = {"-netzVerlust", "10", "-netzDoppelt",    "5", "-netzUmordnung", "10",
                          "-netzLatenz",  "40", "-netzSchwankung", "30"};
    NetMatch match(variant);
    const std::vector<PeerRun> runs = match.run();
    expectEqualEnds(runs, {0, 1, 2, 3});
    for (const std::string& text : match.everythingWritten())
        for (const std::string& secret : match.secrets())
            EXPECT_EQ(text.find(secret), std::string::npos);
    expectPlaybacksAgree(match, {0, 1, 2, 3});
}

TEST(NetMatchTest, WhenTheRouterLeavesTheOtherTwoFinishEqual)
{
    Variant variant;
    variant.peers = 3;
    variant.sealed = true;
    variant.conditions = {"-netzVerlust", "5"};
    variant.leaveSlot = 0;
    variant.leaveFrame = 300;
    NetMatch match(variant);
    const std::vector<PeerRun> runs = match.run();
    expectEqualEnds(runs, {1, 2});
    EXPECT_TRUE(runs[0].end.empty()) << runs[0].output;
}

// Outside CI (label net-e2e-full): a spectator beside three players ends with their checksum.
TEST(NetMatchTest, ASpectatorEndsWithThePlayersChecksum)
{
    Variant variant;
    variant.peers = 4;
    variant.spectators = 1;
    variant.sealed = true;
    variant.conditions = {"-netzVerlust", "10"};
    NetMatch match(variant);
    expectEqualEnds(match.run(), {0, 1, 2, 3});
}

// Outside CI (label net-e2e-full): 10,000 frames (about 5.6 minutes of play at most 30 frames a
// second) of four sealed peers on a lossy, jittery network.
TEST(NetMatchTest, FourSealedPeersPlayTenThousandFramesEqual)
{
    Variant variant;
    variant.peers = 4;
    variant.sealed = true;
    variant.conditions = {"-netzVerlust", "10", "-netzSchwankung", "200"};
    variant.frames = 10'000;
    variant.seconds = 900;
    NetMatch match(variant);
    expectEqualEnds(match.run(), {0, 1, 2, 3});
}

// The number after the first line of the peer's output that begins with `prefix`; -1 when none.
int64_t numberAfter(const PeerRun& run, const std::string& prefix)
{
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

// Every peer sees the mismatch once, writes its desync report, marks its replay and ends the game
// 120 frames after the mismatch.
TEST(NetMatchTest, APerturbedPeerMakesEveryPeerReportTheMismatch)
{
    Variant variant;
    variant.peers = 3;
    variant.sealed = true;
    variant.perturbSlot = 2;
    variant.perturbFrame = 300;
    NetMatch match(variant);
    const std::vector<PeerRun> runs = match.run();
    for (int p = 0; p < 3; ++p) {
        const PeerRun& run = runs[std::size_t(p)];
        EXPECT_EQ(run.exitCode, 2) << p << "\n" << run.output;
        const int64_t mismatch = numberAfter(run, "MISMATCH at ");
        const int64_t ended = numberAfter(run, "ENDED ");
        EXPECT_GT(mismatch, 300) << p << "\n" << run.output;
        EXPECT_NEAR(double(ended - mismatch), 120.0, 1.0) << p << "\n" << run.output;
        EXPECT_EQ(ended, numberAfter(runs[0], "ENDED ")) << p;
        const std::string replay = Tests::readFileText(match.folder.path("out/peer" + std::to_string(p) + ".rep"));
        ASSERT_GT(replay.size(), 26u) << p;
        EXPECT_EQ(replay[26], 1) << p << ": the replay is marked as out of step";
        int reports = 0;
        std::error_code none;
        for (const auto& entry :
             std::filesystem::directory_iterator(match.folder.path("data" + std::to_string(p) + "/Desync"), none))
            reports += entry.path().extension() == ".txt";
        EXPECT_EQ(reports, 1) << p;
    }
    // The two unchanged peers' replays play back to their checksums; the changed peer's replay does
    // not hold the change, so its playback ends on the desync.
    for (int p = 0; p < 3; ++p)
        match.preparePlayback(p);
    std::future<NetMatch::Playback> changed = std::async(std::launch::async, [&match] { return match.runPlayback(2); });
    // The match ends about frame 440: fourteen logged frames.
    expectPlaybacksAgree(match, {0, 1}, 14);
    const NetMatch::Playback playback = changed.get();
    EXPECT_EQ(playback.exitCode, 2) << playback.output;
    std::printf("peer 2 replay: exit code %d\n", playback.exitCode);
}

// The frame of a peer's first "EVENT <what> <slot> ..." line; -1 when it has none.
int64_t eventFrame(const PeerRun& run, const std::string& what, int slot)
{
    std::istringstream lines(run.output);
    const std::string prefix = "EVENT " + what + " " + std::to_string(slot) + " ";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" at ");
        if (line.rfind(prefix, 0) == 0 && at != std::string::npos)
            return std::stoll(line.substr(at + 4));
    }
    return -1;
}

// Four sealed peers; peer 3 is killed at frame 300, and the disconnect times are shortened to 2.5 s,
// 6 s and 2 s. The screen waits 2.5 s rather than 1 s: with a run-ahead of a few frames, a peer that
// a loaded machine stops for a second would otherwise bring the screen up before the kill.
Variant killedPeerVariant(bool rejoin)
{
    Variant variant;
    variant.peers = 4;
    variant.sealed = true;
    variant.vanishSlot = 3;
    variant.vanishFrame = 300;
    variant.rejoin = rejoin;
    variant.disconnectTimes = "2500,6000,2000";
    return variant;
}

// A peer that vanishes (killed) stalls the others; with the disconnect times shortened to 2.5 s, 6 s
// and 2 s they bring up the disconnect screen, agree on the frame and drop it there, and play on to
// equal ends.
TEST(NetMatchDisconnectTest, AKilledPeerIsDroppedAtOneFrameAndTheOthersEndEqual)
{
    NetMatch match(killedPeerVariant(false));
    const std::vector<PeerRun> runs = match.run();
    expectEqualEnds(runs, {0, 1, 2});
    EXPECT_TRUE(runs[3].end.empty()) << runs[3].output;
    const int64_t dropped = eventFrame(runs[0], "playerLeft", 3);
    EXPECT_GE(dropped, 300);
    for (int p = 0; p < 3; ++p) {
        EXPECT_GE(eventFrame(runs[std::size_t(p)], "disconnectScreenShown", -1), 300) << p << "\n"
                                                                                      << runs[std::size_t(p)].output;
        EXPECT_EQ(eventFrame(runs[std::size_t(p)], "playerLeft", 3), dropped) << p;
    }
    std::printf("peer 3 dropped at frame %lld\n", static_cast<long long>(dropped));
}

// Outside CI (label net-e2e-full): the killed peer's program starts again within the return window;
// the router lets it return, and it streams the router's running replay to the start frame, goes live
// and ends with the others' checksum.
TEST(NetMatchDisconnectTest, AKilledPeerReturnsThroughTheRoutersRunningReplayAndEndsEqual)
{
    NetMatch match(killedPeerVariant(true));
    const std::vector<PeerRun> runs = match.run();
    expectEqualEnds(runs, {0, 1, 2, 3});
    const int64_t dropped = eventFrame(runs[0], "playerLeft", 3);
    const int64_t returned = eventFrame(runs[0], "playerReturned", 3);
    EXPECT_GE(dropped, 300);
    EXPECT_GT(returned, dropped);
    for (int p = 1; p < 3; ++p)
        EXPECT_EQ(eventFrame(runs[std::size_t(p)], "playerReturned", 3), returned) << p << "\n"
                                                                                   << runs[std::size_t(p)].output;
    std::istringstream lines(runs[3].output);
    std::string streamed;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("STREAMED ", 0) == 0)
            streamed = line;
    EXPECT_FALSE(streamed.empty()) << runs[3].output;
    std::printf("peer 3 dropped at frame %lld, returned at %lld; %s\n", static_cast<long long>(dropped),
                static_cast<long long>(returned), streamed.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("%s\n", Tests::enterPrivateNetwork());
    std::fflush(stdout);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
