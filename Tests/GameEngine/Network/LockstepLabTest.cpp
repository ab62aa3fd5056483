/*
 * Runs a two-peer exchange over a simulated lossy network and checks that resending gets each
 * numbered command across. One peer queues all its commands at the start, the other acknowledges
 * what arrives, and the lab's steps move time and datagrams forward until the sender's queue is
 * empty. Loss hits commands and acknowledgements alike, so a command can arrive more than once.
 * The whole exchange is then repeated with the same seed, and the two datagram logs must be equal.
 */
#include "Tests/Support/LockstepLab.h"
#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr int CommandCount = 2000;
constexpr uint16_t FirstId = 1000;

// Counts arrivals apart from the set of delivered ids, since duplicates and resends raise the
// first but not the second.
struct LossRun {
    std::vector<Tests::DatagramSwitch::Sent> log;
    std::set<uint16_t> delivered;
    uint64_t arrivals = 0;
    uint64_t sendings = 0;
    uint64_t resends = 0;
    uint64_t lost = 0;
    // Starts at the maximum so that the first measured gap replaces it. Without a resend it would
    // stay there and pass the lower bound check, which is why the test also requires resends above
    // zero.
    uint32_t shortestResendGap = UINT32_MAX;
    bool drained = false;
};

// A on slot 0 sends id commands to B on slot 1; B acknowledges each arrival through its own
// connection; A takes the acknowledged ones out of its queue. Every pass over A's queue notes the
// commands whose last sending changed.
LossRun runLossyExchange()
{
    NetConditionSettings conditions;
    conditions.loss = 30;
    conditions.duplicate = 5;
    conditions.jitter = 50;
    conditions.seed = 90;
    Tests::LockstepLab lab(2, conditions);
    Tests::LabPeer& a = lab.peer(0);
    Tests::LabPeer& b = lab.peer(1);
    LossRun run;

    b.onCommand = [&run](Tests::LabPeer& self, int from, NetCommandRef& ref) {
        // Commands without an id are neither counted nor acknowledged.
        const NetCommandMsg& command = *ref.getCommand();
        if (!command.needsCommandId())
            return;
        ++run.arrivals;
        run.delivered.insert(command.getCommandId());
        Tests::CommandHandle ack(newNetCommandMsg(NET_COMMAND_ACK_BOTH));
        ack->setPlayerSlot(uint32_t(self.slot));
        // An acknowledgement names the command by id and by the slot that sent it, since ids alone
        // do not tell players apart.
        static_cast<NetAckCommandMsg&>(*ack).setAckedCommandId(command.getCommandId());
        static_cast<NetAckCommandMsg&>(*ack).setAckedPlayer(uint8_t(command.getPlayerSlot()));
        self.connectionTo(from).sendNetCommandMsg(ack.get(), 0);
    };
    a.onCommand = [](Tests::LabPeer& self, int from, NetCommandRef& ref) {
        // The reference taken out of the queue is owned here and freed when the handler returns.
        std::unique_ptr<NetCommandRef> acked = self.connectionTo(from).processAck(*ref.getCommand());
    };

    Connection& toB = a.connectionTo(1);
    // Ids run from 1000 to 2999, which stays clear of the 16-bit wrap. Mask 0x02 is the bit of
    // slot 1.
    for (int i = 0; i < CommandCount; ++i)
        toB.sendNetCommandMsg(Tests::gameCommand(0, uint16_t(FirstId + i), 50).get(), 0x02);

    std::map<uint16_t, int64_t> lastSent;
    // The step limit ends a run that never drains after 12,000 steps of 10, so a failure shows as
    // drained being false instead of a hang.
    for (int stepCount = 0; stepCount < 12'000 && !toB.isQueueEmpty(); ++stepCount) {
        lab.step(10);
        for (const NetCommandRef* ref = toB.getSendQueue().getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
            const uint16_t id = ref->getCommand()->getCommandId();
            const int64_t sent = ref->getLastSentTime();
            const auto known = lastSent.find(id);
            // A time of -1 means not sent yet, and an unchanged time means no new sending since
            // the last pass. A command seen with time 100 and later with 2500 counts as two
            // sendings and one resend with a gap of 2400.
            if (sent == -1 || (known != lastSent.end() && known->second == sent))
                continue;
            ++run.sendings;
            if (known != lastSent.end()) {
                ++run.resends;
                run.shortestResendGap =
                    std::min(run.shortestResendGap, Os::elapsedMilliseconds(uint32_t(sent), uint32_t(known->second)));
            }
            lastSent[id] = sent;
        }
    }
    // Acknowledgements still under way land; nothing is queued any more.
    for (int i = 0; i < 20; ++i)
        lab.step(10);
    run.drained = toB.isQueueEmpty();
    run.lost = lab.conditionTotals().lost;
    run.log = lab.datagramLog();
    return run;
}

TEST(LockstepLabTest, EveryIdCommandArrivesThroughLossAndTwoSeededRunsMatch)
{
    const LossRun first = runLossyExchange();
    std::printf("loss run: %d commands, %zu delivered (%llu arrivals), %llu sendings, %llu resent, %llu datagrams "
                "lost, %zu datagrams sent\n",
                CommandCount, first.delivered.size(), (unsigned long long)first.arrivals,
                (unsigned long long)first.sendings, (unsigned long long)first.resends, (unsigned long long)first.lost,
                first.log.size());

    EXPECT_EQ(first.delivered.size(), std::size_t(CommandCount));
    EXPECT_EQ(*first.delivered.begin(), FirstId);
    // 2000 distinct ids whose smallest is 1000 and largest 2999 can only be the full range, so
    // these three checks together rule out a missing or foreign id.
    EXPECT_EQ(*first.delivered.rbegin(), FirstId + CommandCount - 1);
    EXPECT_TRUE(first.drained);
    EXPECT_GT(first.resends, 0u);
    EXPECT_GT(first.lost, 0u);
    EXPECT_GT(first.shortestResendGap, Connection::RESEND_TIMEOUT_MS);

    // Each run builds its own lab, so nothing carries over from the first except the fixed
    // settings.
    const LossRun second = runLossyExchange();
    const bool identical = first.log == second.log;
    std::printf("second run with the same seeds: %zu datagrams sent, %s\n", second.log.size(),
                identical ? "datagram log identical" : "datagram log DIFFERS");
    EXPECT_TRUE(identical);
    EXPECT_EQ(first.resends, second.resends);
}

} // namespace
