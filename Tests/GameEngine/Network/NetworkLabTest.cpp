#include "Tests/Support/NetworkLab.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t LabOrderType = MSG_BEGIN_NETWORK_MESSAGES + 1;
constexpr uint32_t CrcInterval = 30;

uint32_t foldCrc(uint32_t crc, uint32_t value)
{
    crc ^= value + 0x9E3779B9u + (crc << 6) + (crc >> 2);
    return crc;
}

// Every lab peer plays a small lockstep "logic": it folds each released order into a checksum, sends
// the checksum as MSG_LOGIC_CRC every CrcInterval frames, compares the checksums released for a frame
// and reports a difference once through its network, as the game logic does. A peer's perturbation
// is folded into its own checksum only.
class ChecksumPlayers {
public:
    explicit ChecksumPlayers(Tests::NetworkLab& lab)
        : m_lab(lab), m_crc(std::size_t(lab.peerCount()), 0), m_perturbation(std::size_t(lab.peerCount()), 0),
          m_log(std::size_t(lab.peerCount()))
    {
        lab.onFrame = [this](int slot, uint32_t frame, CommandList& commands) { step(slot, frame, commands); };
    }

    void perturb(int slot, uint32_t value) { m_perturbation[std::size_t(slot)] = value; }
    uint32_t crc(int slot) const { return m_crc[std::size_t(slot)]; }
    const std::vector<std::string>& log(int slot) const { return m_log[std::size_t(slot)]; }
    int mismatchesSeen(int slot) const
    {
        const auto& calls = m_lab.host(slot).calls;
        return int(std::count(calls.begin(), calls.end(), "crc mismatch"));
    }

    // Each peer gives an order on frames its (seeded) choice picks.
    void issueOrders(uint32_t seed)
    {
        for (int slot = 0; slot < m_lab.peerCount(); ++slot) {
            const uint32_t frame = m_lab.host(slot).frame;
            if (frame < 2 || frame == m_lastOrderFrame[slot])
                continue;
            m_lastOrderFrame[slot] = frame;
            const uint32_t pick = foldCrc(seed + uint32_t(slot) * 7919u, frame);
            if (pick % 5 == 0)
                m_lab.queue(slot, LabOrderType).pushInteger(int32_t(pick & 0xFFFF));
        }
    }

private:
    void step(int slot, uint32_t frame, CommandList& commands)
    {
        uint32_t& crc = m_crc[std::size_t(slot)];
        std::map<int32_t, uint32_t> reported;
        for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next()) {
            const int32_t value = m->integerAt(0);
            if (m->getType() == MSG_LOGIC_CRC) {
                reported[m->getPlayerIndex()] = uint32_t(value);
                continue;
            }
            crc = foldCrc(foldCrc(foldCrc(crc, frame), uint32_t(m->getPlayerIndex())), uint32_t(value));
            m_log[std::size_t(slot)].push_back(std::to_string(frame) + " " + std::to_string(m->getPlayerIndex()) + " " +
                                               std::to_string(value));
        }
        Network& network = m_lab.network(slot);
        if (reported.size() > 1 && !network.sawCRCMismatch()) {
            const uint32_t first = reported.begin()->second;
            for (const auto& entry : reported)
                if (entry.second != first) {
                    network.setSawCRCMismatch();
                    break;
                }
        }
        if (frame > 0 && frame % CrcInterval == 0)
            m_lab.queue(slot, MSG_LOGIC_CRC).pushInteger(int32_t(crc ^ m_perturbation[std::size_t(slot)]));
    }

    Tests::NetworkLab& m_lab;
    std::vector<uint32_t> m_crc;
    std::vector<uint32_t> m_perturbation;
    std::vector<std::vector<std::string>> m_log;
    std::map<int, uint32_t> m_lastOrderFrame;
};

bool everyPeerAt(Tests::NetworkLab& lab, uint32_t frame)
{
    for (int p = 0; p < lab.peerCount(); ++p)
        if (lab.host(p).frame < frame)
            return false;
    return true;
}

TEST(NetworkLabTest, OnePerturbedPeerMakesEveryHostSeeTheMismatchOnceAndFramesFlowOn)
{
    Tests::NetworkLab lab(3, {});
    ChecksumPlayers players(lab);
    players.perturb(2, 0x5A5A5A5Au);
    for (int i = 0; i < 20'000 && !everyPeerAt(lab, 300); ++i) {
        players.issueOrders(11);
        lab.step(10);
    }
    ASSERT_TRUE(everyPeerAt(lab, 300));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(players.mismatchesSeen(p), 1) << p;
        EXPECT_TRUE(lab.network(p).sawCRCMismatch());
    }
    EXPECT_EQ(players.crc(0), players.crc(2)); // the orders themselves agree
}

TEST(NetworkLabTest, FourSealedPeersAgreeOverTenThousandFramesOfABadNetwork)
{
    NetConditionSettings conditions;
    conditions.loss = 10;
    conditions.jitter = 200;
    conditions.duplicate = 5;
    conditions.reorder = 10;
    conditions.seed = 4242;
    Tests::NetworkLab lab(4, conditions);
    ChecksumPlayers players(lab);
    constexpr uint32_t Frames = 10'000;
    // A match runs at most 30 frames a second: 10,000 frames are over 333 s of lab time. Every lost
    // datagram waits for its resend 2 s later, which the run-ahead (up to 64 frames) covers only in
    // part: the match takes about 620 s. The bound holds the run-ahead to the delays that losses
    // cause (with only the latest sending measured, the match took 1,090 s).
    constexpr int LabSteps = 70'000; // of 10 ms
    int steps = 0;
    for (; steps < LabSteps && !everyPeerAt(lab, Frames); ++steps) {
        players.issueOrders(29);
        lab.step(10);
    }
    std::printf("%u frames in %d ms of lab time\n", Frames, steps * 10);
    ASSERT_TRUE(everyPeerAt(lab, Frames)) << lab.host(0).frame << " " << lab.host(3).frame;
    EXPECT_GT(players.log(0).size(), 1000u);
    // Peers that ran ahead of the others are compared as far as every peer got.
    auto upToEnd = [&players](int p) {
        std::vector<std::string> lines;
        for (const std::string& line : players.log(p))
            if (std::stoul(line) < Frames)
                lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> reference = upToEnd(0);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(upToEnd(p), reference) << p;
        EXPECT_EQ(players.mismatchesSeen(p), 0) << p;
        for (int other = 0; other < 4; ++other)
            EXPECT_TRUE(lab.network(p).isPlayerConnected(other)) << p << " sees " << other;
    }
    uint64_t lost = 0;
    for (int p = 0; p < 4; ++p)
        lost += lab.network(p).getConnectionManager()->getTransport()->simulator().statistics().lost;
    EXPECT_GT(lost, 1000u);
}

// Two peers, each giving an order every 7 frames that carries the frame it was given in; from frame
// 600 on (the run-ahead has settled) every release of an order gives the frames it waited. Both
// peers' checksums of the orders they ran are compared at frame 1,200.
struct OrderDelays {
    std::vector<uint32_t> frames;
    bool sameOrders = false;

    uint32_t median() const
    {
        std::vector<uint32_t> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double mean() const
    {
        double sum = 0;
        for (uint32_t f : frames)
            sum += f;
        return frames.empty() ? 0.0 : sum / double(frames.size());
    }
};

OrderDelays measureOrderDelays(uint32_t roundTripMs, uint32_t jitterMs)
{
    NetConditionSettings conditions;
    conditions.delay = roundTripMs / 2; // on receipt, so each way
    conditions.jitter = jitterMs;
    conditions.seed = 77;
    Tests::NetworkLab lab(2, conditions);
    OrderDelays delays;
    std::vector<uint32_t> checksum(2, 0);
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next()) {
            if (m->getType() != LabOrderType)
                continue;
            const uint32_t given = uint32_t(m->integerAt(0));
            checksum[std::size_t(slot)] = foldCrc(foldCrc(checksum[std::size_t(slot)], frame), given);
            if (slot == m->getPlayerIndex() && given >= 600)
                delays.frames.push_back(frame - given);
        }
    };
    std::vector<uint32_t> lastGiven(2, 0);
    for (int i = 0; i < 200'000 && !everyPeerAt(lab, 1200); ++i) {
        for (int slot = 0; slot < 2; ++slot) {
            const uint32_t frame = lab.host(slot).frame;
            if (frame >= 2 && frame < 1100 && frame % 7 == 0 && lastGiven[std::size_t(slot)] != frame) {
                lastGiven[std::size_t(slot)] = frame;
                lab.queue(slot, LabOrderType).pushInteger(int32_t(frame));
            }
        }
        lab.step(10);
    }
    delays.sameOrders = everyPeerAt(lab, 1200) && checksum[0] == checksum[1];
    return delays;
}

// Orders wait for the network's round trip, not for the batching of the sends. Two players each
// measure the round trip to the other and the run-ahead covers half the sum of the two with the 10 %
// slack and 2 frames: ceil(RTT x 30 x 1.1) + 2, at least 6. So on a perfect link and at 100 ms the
// median order runs at the minimum of 6 frames, at 200 ms at 9 (ceil(6.6) + 2). A jittered link
// changes the delays, never the orders.
TEST(NetworkLabTest, OrdersWaitForTheRoundTripNotForTheSendInterval)
{
    const std::map<uint32_t, uint32_t> bounds{{0, 6}, {100, 6}, {200, 9}};
    for (uint32_t rtt : {0u, 50u, 100u, 200u, 400u}) {
        const OrderDelays delays = measureOrderDelays(rtt, 0);
        ASSERT_FALSE(delays.frames.empty()) << rtt;
        std::printf("round trip %3u ms: %.1f frames (%u-%u), median %u\n", rtt, delays.mean(),
                    *std::min_element(delays.frames.begin(), delays.frames.end()),
                    *std::max_element(delays.frames.begin(), delays.frames.end()), delays.median());
        EXPECT_TRUE(delays.sameOrders) << rtt;
        if (const auto bound = bounds.find(rtt); bound != bounds.end()) {
            EXPECT_LE(delays.median(), bound->second) << rtt;
        }
    }
    const OrderDelays jittered = measureOrderDelays(100, 80);
    EXPECT_GT(jittered.frames.size(), 100u);
    EXPECT_TRUE(jittered.sameOrders);
}

// The engine log's recent lines that hold `text`, after the last line that holds `marker` (all of
// them without a marker). The recent lines are a ring: earlier tests' lines may have left it.
std::vector<std::string> logLinesWith(const std::string& text, const std::string& marker = {})
{
    std::vector<std::string> found;
    for (const std::string& line : theEngineLog().recentLines()) {
        if (!marker.empty() && line.find(marker) != std::string::npos)
            found.clear();
        else if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// Each peer's match ends with one summary line: its datagrams, refusals, run-ahead range and worst
// round trip.
TEST(NetworkLabTest, EveryPeerSummarisesItsMatchOnceAtTheEnd)
{
    const std::string marker = "lab: the summarised match starts";
    logText(LogCategory::Net, LogLevel::Info, marker);
    const OrderDelays delays = measureOrderDelays(100, 0);
    const std::vector<std::string> summaries = logLinesWith("Network: match ended at frame ", marker);
    ASSERT_EQ(summaries.size(), 2u);
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const std::string& line = summaries[i];
        EXPECT_NE(line.find(" datagrams in, "), std::string::npos) << line;
        EXPECT_NE(line.find("refused 0 malformed, 0 forged, 0 replayed, 0 rate-limited"), std::string::npos) << line;
        EXPECT_NE(line.find("run-ahead 6 to 30 frames"), std::string::npos) << line;
        EXPECT_NE(line.find("worst round trip 1"), std::string::npos) << line; // 100 ms and a little
    }
    EXPECT_TRUE(delays.sameOrders);
}

// A third machine floods a player with sealed-looking datagrams no session opens: the refusals are
// counted as forged and reported in at most one line per 10 s of the clock, with the counts since
// the line before; the match goes on.
TEST(NetworkLabTest, AFloodOfForgedDatagramsIsReportedAtMostEveryTenSeconds)
{
    Tests::NetworkLab lab(2, {});
    lab.runTo(40);
    std::unique_ptr<Transport> forger = lab.lab.openTransport(0x7F000009u);
    ASSERT_NE(forger, nullptr);
    const NetAddress target = makeIPv4Address(lab.lab.peer(0).address, Tests::LabPeer::Port);
    std::vector<uint8_t> forged(120, 0x5A);
    std::memcpy(forged.data(), "ORV1", 4);
    const std::string report = "Network: refused datagrams since the last report: ";
    const std::size_t before = logLinesWith(report).size();
    std::vector<uint32_t> reportTimes;
    uint64_t reported = 0;
    const uint32_t start = lab.lab.clock().multimediaTimeMs();
    for (uint32_t ms = 0; ms < 35'000; ms += 10) {
        for (int i = 0; i < 3; ++i) {
            forged[4] = uint8_t(ms / 10 + uint32_t(i)); // a new counter each time
            forged[5] = uint8_t((ms / 10) >> 8);
            ASSERT_TRUE(forger->sendRaw(target, forged.data(), forged.size()));
        }
        lab.step(10);
        const std::vector<std::string> lines = logLinesWith(report);
        if (lines.size() > before + reportTimes.size()) {
            reportTimes.push_back(lab.lab.clock().multimediaTimeMs() - start);
            unsigned long long malformed = 0, forgedCount = 0, replayed = 0, limited = 0;
            const std::string& line = lines.back();
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(report) + report.size(),
                                  "%llu malformed, %llu forged, %llu replayed, %llu rate-limited", &malformed,
                                  &forgedCount, &replayed, &limited),
                      4)
                << line;
            EXPECT_EQ(malformed + replayed, 0u) << line;
            reported += forgedCount + limited;
        }
    }
    ASSERT_GE(reportTimes.size(), 3u);
    EXPECT_LE(reportTimes.size(), 4u);
    for (std::size_t i = 1; i < reportTimes.size(); ++i)
        EXPECT_GE(reportTimes[i] - reportTimes[i - 1], 10'000u);
    const Transport& transport = *lab.network(0).getConnectionManager()->getTransport();
    EXPECT_EQ(transport.refusals()[std::size_t(Refusal::Forged)] +
                  transport.refusals()[std::size_t(Refusal::RateLimited)],
              10'500u);
    EXPECT_LE(reported, 10'500u);
    EXPECT_GT(reported, 10'500u * 2 / 3); // all but the last stretch under 10 s
    EXPECT_GT(lab.host(0).frame, 40u + 35 * 25);
}

} // namespace
