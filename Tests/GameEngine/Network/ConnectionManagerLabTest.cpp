// Four peers through their connection managers over a lossy in-memory network: every peer hands
// over the same commands for every frame, and those are exactly what the senders sent.
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/LockstepLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

using namespace Tests;

namespace {

constexpr int Peers = 4;
constexpr uint32_t Frames = 3000;
constexpr uint32_t RunAhead = 30;

// (issuer, frame, message type, first argument)
using Entry = std::tuple<uint32_t, uint32_t, int32_t, int32_t>;

Entry entryOf(const NetCommandMsg& command)
{
    const auto& game = static_cast<const NetGameCommandMsg&>(command);
    const GameMessageArgument* first = game.getFirstArgument();
    return {command.getPlayerSlot(), command.getExecutionFrame(), game.getMessageType(), first != nullptr ? first->value.integer() : -1};
}

uint64_t hashOf(const std::vector<Entry>& log)
{
    uint64_t hash = 1469598103934665603ull;
    for (const Entry& e : log)
        for (uint64_t v : {uint64_t(std::get<0>(e)), uint64_t(std::get<1>(e)), uint64_t(uint32_t(std::get<2>(e))), uint64_t(uint32_t(std::get<3>(e)))})
            hash = (hash ^ v) * 1099511628211ull;
    return hash;
}

} // namespace

TEST(ConnectionManagerLabTest, EveryPeerHandsOverWhatWasSent)
{
    NetConditionSettings conditions;
    conditions.loss = 10;
    conditions.duplicate = 5;
    conditions.reorder = 10;
    conditions.jitter = 30;
    conditions.seed = 91;
    ManagedLockstepLab lab(Peers, conditions);
    lab.setup();
    for (int p = 0; p < Peers; ++p)
        lab.manager(p).zeroFrames(0, RunAhead);

    std::mt19937 random(91);
    std::vector<uint32_t> issuedUpTo(Peers, RunAhead - 1);
    std::vector<std::vector<Entry>> handedOver(Peers);
    std::vector<Entry> sent;
    int ticks = 0;
    auto allDone = [&] {
        for (int p = 0; p < Peers; ++p)
            if (lab.host(p).frame < Frames)
                return false;
        return true;
    };
    // Each peer issues its commands (and their count) for the frame run-ahead frames past its own,
    // before that frame can run.
    auto issue = [&](int p) {
        ConnectionManager& manager = lab.manager(p);
        const LabHost& host = lab.host(p);
        while (issuedUpTo[p] < host.frame + RunAhead && issuedUpTo[p] + 1 < Frames) {
            const uint32_t frame = ++issuedUpTo[p];
            const int count = int(random() % 3);
            for (int c = 0; c < count; ++c) {
                auto* command = new NetGameCommandMsg();
                command->setMessageType(1000 + int32_t(random() % 50));
                const int32_t number = int32_t(random());
                command->addArgument(ARG_INTEGER, GameMessageArgumentValue::of(&number, sizeof(number)));
                command->setPlayerSlot(uint32_t(p));
                command->setExecutionFrame(frame);
                sent.push_back(entryOf(*command));
                manager.sendGameCommand(command, frame);
            }
            manager.sendFrameInfo(frame);
        }
    };
    while (!allDone() && ticks < 200000) {
        ++ticks;
        lab.lab.clock().advanceMilliseconds(10);
        for (int p = 0; p < Peers; ++p) {
            ConnectionManager& manager = lab.manager(p);
            LabHost& host = lab.host(p);
            issue(p);
            manager.update(true);
            while (host.frame < Frames && manager.allCommandsReady(host.frame, false)) {
                const std::unique_ptr<NetCommandList> commands = manager.getFrameCommandList(host.frame);
                for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                    handedOver[p].push_back(entryOf(*ref->getCommand()));
                ++host.frame;
                issue(p);
            }
        }
    }
    ASSERT_TRUE(allDone()) << "after " << ticks << " ticks";

    std::vector<Entry> expected = sent;
    const NetConditionSimulator::Statistics totals = [&] {
        NetConditionSimulator::Statistics total;
        for (int p = 0; p < Peers; ++p) {
            const NetConditionSimulator::Statistics& s = lab.manager(p).getTransport()->simulator().statistics();
            total.received += s.received;
            total.lost += s.lost;
            total.duplicated += s.duplicated;
        }
        return total;
    }();
    for (int p = 0; p < Peers; ++p) {
        std::printf("peer %d: %zu commands handed over, log hash %016llx\n", p, handedOver[p].size(),
                    static_cast<unsigned long long>(hashOf(handedOver[p])));
        EXPECT_EQ(handedOver[p].size(), expected.size()) << "peer " << p;
        EXPECT_EQ(handedOver[p], handedOver[0]) << "peer " << p;
    }
    std::printf("%d ticks, %llu datagrams received, %llu dropped, %llu duplicated\n", ticks,
                static_cast<unsigned long long>(totals.received), static_cast<unsigned long long>(totals.lost),
                static_cast<unsigned long long>(totals.duplicated));
    // What was handed over is what was sent (the hand-over order within a frame is the list's own).
    std::vector<Entry> handed = handedOver[0];
    std::sort(handed.begin(), handed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handed, expected);
}
