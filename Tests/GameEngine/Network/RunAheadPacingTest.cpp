/*
 * Checks the rules that pace the game: when the next frame is due, how far ahead commands are
 * scheduled, which frame rate each player gets and how often peers report. The pure functions are
 * tried first with tables of numbers, then the metrics with a hand-moved clock. The last tests
 * feed reports into a three-peer lab and read the router's decisions out of its queues, so they
 * see how the separate rules combine.
 */
#include "GameEngine/Network/FrameMetrics.h"
#include "Tests/Support/LockstepLab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int64_t Frequency = 1'000'000'000;
// Integer division drops the fraction, giving 33,333,333 ticks for a frame at 30 per second.
constexpr int64_t FrameTicks = Frequency / 30;

TEST(RunAheadPacingTest, FrameClockRestartsAfterAStallAndSlowsOnlyForAThinCushion)
{
    struct Advance {
        int64_t next, now, expected;
    };
    // Being three frames late gives up the old schedule and restarts from now. Two frames late
    // still advances by one frame from the old due time, which lies in the past, so the lost
    // frames are caught up.
    for (const Advance& c :
         {Advance{1000, 1000 + 3 * FrameTicks, 1000 + 3 * FrameTicks},
          Advance{1000, 1000 + 2 * FrameTicks, 1000 + FrameTicks}, Advance{1000, 1000, 1000 + FrameTicks}})
        EXPECT_EQ(advanceFrameTime(c.next, c.now, FrameTicks), c.expected) << c.now - c.next;

    struct Cushion {
        int32_t cushion;
        int64_t ticks;
    };
    // Cushions of 2 and 0 lengthen the frame by a tenth, to 36,666,666 ticks, while 3 is enough
    // for normal pace. A cushion of -1 is what the metrics return before any sample, so it must
    // not slow the game.
    for (const Cushion& c : {Cushion{3, FrameTicks}, Cushion{2, FrameTicks + FrameTicks / 10},
                             Cushion{0, FrameTicks + FrameTicks / 10}, Cushion{-1, FrameTicks}})
        EXPECT_EQ(frameTicks(Frequency, 30, 30, 10, c.cushion), c.ticks) << c.cushion;
}

TEST(RunAheadPacingTest, TargetFollowsHalfTheLatencyWithSlackWithinBounds)
{
    struct Case {
        float latency;
        int32_t rate;
        int32_t target;
    };
    const RunAheadBounds bounds;
    // A latency of 0.3 s gives 0.3 x 0.5 x 30 x 1.1 = 4.95, rounded up to 5, plus 2 makes 7.
    // Results are held between 6 and 64, and a latency that is negative, infinite or not a number
    // falls back to 6, as does a rate of 0.
    for (const Case& c : {Case{0.2f, 30, 6}, Case{0.3f, 30, 7}, Case{0.4f, 30, 9}, Case{0.0f, 30, 6},
                          Case{std::numeric_limits<float>::quiet_NaN(), 30, 6}, Case{-1.0f, 30, 6},
                          Case{std::numeric_limits<float>::infinity(), 30, 6}, Case{50.0f, 30, 64}, Case{1.0f, 0, 6}})
        EXPECT_EQ(computeRunAheadTarget(c.latency, c.rate, bounds), c.target) << c.latency << " " << c.rate;
}

TEST(RunAheadPacingTest, RunAheadRisesAtOnceAndFallsSlowly)
{
    int32_t counter = 0;
    std::vector<int32_t> results;
    // Three calls hold the old value, and the fourth goes halfway: 6 + 24 / 2 = 18. The fifth
    // repeats 18 because the loop keeps passing 30 as the current value, and the counter isn't
    // cleared by a lowering.
    for (int i = 0; i < 5; ++i)
        results.push_back(lowerRunAheadSlowly(counter, 30, 6));
    EXPECT_EQ(results, (std::vector<int32_t>{30, 30, 30, 18, 18}));
    EXPECT_EQ(lowerRunAheadSlowly(counter, 18, 17), 17); // the gap halves to 0: at least one
    // A higher target is taken at once and clears the counter, so the next lower target has to
    // wait again.
    EXPECT_EQ(lowerRunAheadSlowly(counter, 17, 40), 40);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(lowerRunAheadSlowly(counter, 40, 20), 40);
}

TEST(RunAheadPacingTest, FrameRateFollowsTheSlowestPlayer)
{
    struct Case {
        int32_t slowest, current, limit, others, forSlowest;
    };
    // A slowest player at 27 or 28 leaves the rate at 30, while 26 pulls it down. Rates don't go
    // below 5, and a limit of 0 means none. The slowest player gets a tenth more, at least one and
    // not above 30: 20 becomes 22, 5 becomes 6.
    for (const Case& c : {Case{28, 30, 0, 30, 30}, Case{20, 30, 0, 20, 22}, Case{3, 30, 0, 5, 6},
                          Case{30, 30, 25, 25, 27}, Case{27, 30, 0, 30, 30}, Case{26, 30, 0, 26, 28}}) {
        const int32_t decided = decideFrameRate(c.slowest, c.current, c.limit);
        EXPECT_EQ(decided, c.others) << c.slowest;
        EXPECT_EQ(slowestPlayerFrameRate(decided), c.forSlowest) << c.slowest;
    }
    // Half the run-ahead in milliseconds, at most 500: 6 frames at 30 per second last 200 ms and
    // give 100, while 64 frames at 5 would give 6400.
    EXPECT_EQ(frameGroupingInterval(30, 30), 500);
    EXPECT_EQ(frameGroupingInterval(6, 30), 100);
    EXPECT_EQ(frameGroupingInterval(64, 5), 500);
}

TEST(RunAheadPacingTest, MetricsStartAtResetValuesAndTheCushionWindowRestarts)
{
    Tests::FakeLockstepHost host;
    FrameMetrics metrics(host);
    metrics.reset();
    EXPECT_EQ(metrics.getAverageFPS(), 30);
    EXPECT_FLOAT_EQ(metrics.getLatencyEstimate(), 0.2f);
    EXPECT_EQ(metrics.getMinimumCushion(), -1);

    metrics.addCushion(1);
    // Together with the 1 above this makes nine samples, so the low value still belongs to the
    // current window.
    for (int i = 0; i < 8; ++i)
        metrics.addCushion(5);
    EXPECT_EQ(metrics.getMinimumCushion(), 1);
    metrics.addCushion(5); // the tenth sample opens a new window
    EXPECT_EQ(metrics.getMinimumCushion(), 5);

    // The round trip runs from the datagram's departure, however long the count waited before it.
    metrics.addFrameSent();
    host.ownClock.advanceMilliseconds(400);
    const uint32_t departure = host.ownClock.multimediaTimeMs();
    host.ownClock.advanceMilliseconds(100);
    EXPECT_FALSE(metrics.hasMeasurement());
    metrics.addLatencySample(40, departure);
    EXPECT_TRUE(metrics.hasMeasurement());
    // The first sample counts as the mean, with half of it as deviation, and the estimate is mean
    // plus twice the deviation. That happens to equal the reset value of 0.2, so hasMeasurement is
    // what tells a real measurement apart.
    EXPECT_NEAR(metrics.getLatencyEstimate(), 0.1f + 2 * 0.05f, 1e-6);
    host.ownClock.advanceMilliseconds(20'000); // 20 s: not a latency, ignored by the smoother
    metrics.addLatencySample(40, departure);
    EXPECT_NEAR(metrics.getLatencyEstimate(), 0.2f, 1e-6);
}

// Three managed lab peers at frame 100; slot 0 is the packet router.
struct RouterLab {
    RouterLab() : lab(3, {})
    {
        lab.setup();
        lab.setFrame(100);
    }

    // Hands the report directly to the router, so no lab stepping is needed and the values arrive
    // exactly as given.
    void report(int from, float latency, uint32_t fps)
    {
        NetRunAheadMetricsCommandMsg metrics;
        metrics.setPlayerSlot(uint32_t(from));
        metrics.setAverageLatency(latency);
        metrics.setAverageFps(fps);
        lab.manager(0).processRunAheadMetrics(metrics);
    }

    // The decision the router queued for a slot (the local one: stored for its frame).
    const NetRunAheadCommandMsg* decisionFor(int slot)
    {
        const NetCommandList* list = nullptr;
        // The router has no connection to itself: its own copy is looked up in its frame store,
        // the others in the send queues. The pointer refers into the lab's lists, so it must not
        // outlive the RouterLab, and it is null if no decision is found.
        if (slot == 0)
            list = lab.manager(0).getFrameStore(0)->getFrameCommandList(Frame);
        else
            list = &lab.manager(0).getConnection(slot)->getSendQueue();
        for (NetCommandRef* ref = list->getFirstMessage(); ref != nullptr; ref = ref->getNext())
            if (ref->getCommand()->getCommandType() == NET_COMMAND_RUN_AHEAD)
                return static_cast<const NetRunAheadCommandMsg*>(ref->getCommand());
        return nullptr;
    }

    // Thirty frames past the 100 set in the constructor, matching the run-ahead of 30 that the
    // tests pass in.
    static constexpr uint32_t Frame = 130;
    Tests::ManagedLockstepLab lab;
};

TEST(RunAheadPacingTest, SlowestPlayerGetsAHigherRateThanTheOthers)
{
    struct Case {
        uint32_t slowest;
        int32_t others, forSlowest;
    };
    constexpr uint32_t Frame = RouterLab::Frame;
    for (const Case& c : {Case{20, 20, 22}, Case{28, 30, 30}}) {
        // A new router for each case keeps old decisions out of the queues and the lowering
        // counter at its start.
        RouterLab router;
        router.report(1, 0.2f, c.slowest);
        router.report(2, 0.2f, 30);
        router.lab.manager(0).updateRunAhead(30, 30, Frame);
        for (const auto& [slot, rate] :
             std::vector<std::pair<int, int32_t>>{{0, c.others}, {1, c.forSlowest}, {2, c.others}}) {
            const NetRunAheadCommandMsg* decision = router.decisionFor(slot);
            ASSERT_NE(decision, nullptr) << slot;
            EXPECT_EQ(decision->getFrameRate(), rate) << c.slowest << " slot " << slot;
            EXPECT_EQ(decision->getExecutionFrame(), Frame);
            EXPECT_EQ(decision->getRunAhead(), 30); // target 9, held by the slow lowering
        }
    }
}

// The starting run-ahead of 30 holds until the router measured a round trip of its own; the first
// decision after that takes the target at once, later lower ones are held as before.
TEST(RunAheadPacingTest, TheFirstMeasuredDecisionMovesStraightToTheTarget)
{
    constexpr uint32_t Frame = RouterLab::Frame;
    RouterLab router;
    Tests::ManagedLockstepLab& lab = router.lab;
    const auto decided = [&](int slot) {
        const NetCommandList& queue = lab.manager(0).getConnection(slot)->getSendQueue();
        int32_t runAhead = -1;
        for (NetCommandRef* ref = queue.getFirstMessage(); ref != nullptr; ref = ref->getNext())
            if (ref->getCommand()->getCommandType() == NET_COMMAND_RUN_AHEAD)
                runAhead = static_cast<const NetRunAheadCommandMsg*>(ref->getCommand())->getRunAhead();
        return runAhead;
    };
    router.report(1, 0.2f, 30);
    router.report(2, 0.2f, 30);
    lab.manager(0).updateRunAhead(30, 30, Frame);
    EXPECT_EQ(decided(1), 30); // only reports, no round trip of the router's own

    const uint32_t departure = lab.lab.clock().multimediaTimeMs();
    // Moves past the 500 ms interval so that the next call decides again. The sample below then
    // departs 451 ms after the start, 50 ms before the present.
    lab.lab.clock().advanceMilliseconds(501);
    lab.manager(0).metrics().addLatencySample(120, departure + 451); // 50 ms: estimate 0.1 s
    lab.manager(0).updateRunAhead(30, 30, Frame);
    EXPECT_EQ(decided(1), 9); // L = 0.2 + 0.2: ceil(0.4 x 0.5 x 30 x 1.1) + 2

    // Latencies this low give a target at the lower bound of 6, so the 9 expected below shows the
    // lowering being held and not a target of 9.
    router.report(1, 0.05f, 30);
    router.report(2, 0.05f, 30);
    lab.lab.clock().advanceMilliseconds(501);
    lab.manager(0).updateRunAhead(9, 30, Frame);
    EXPECT_EQ(decided(1), 9); // a lower target is held for three decisions
}

TEST(RunAheadPacingTest, ReportsAreClampedAndTheSendIntervalHalvesOnTheRouter)
{
    RouterLab router;
    Tests::ManagedLockstepLab& lab = router.lab;
    auto report = [&router](int from, float latency, uint32_t fps) { router.report(from, latency, fps); };
    // Reported values are limited before they are stored: a frame rate to 100, a latency to 10 s,
    // and a latency that isn't a number becomes 0.
    report(1, std::numeric_limits<float>::quiet_NaN(), 250);
    EXPECT_EQ(lab.manager(0).getSlotAverageFPS(1), 100);
    EXPECT_EQ(lab.manager(0).getSlotLatency(1), 0.0f);
    report(2, 30.0f, 12);
    EXPECT_EQ(lab.manager(0).getSlotLatency(2), 10.0f);
    report(5, 0.1f, 10); // no such player
    EXPECT_EQ(lab.manager(0).getSlotAverageFPS(5), -1);

    for (int slot : {0, 1}) {
        lab.manager(slot).setFrameGrouping(frameGroupingInterval(30, 30));
        const int other = slot == 0 ? 1 : 0;
        // Both slots are given 500 ms, but slot 0 as the router sends twice as often.
        EXPECT_EQ(lab.manager(slot).getConnection(other)->getSendInterval(), slot == 0 ? 250 : 500);
    }
}

TEST(RunAheadPacingTest, NonRouterReportsAtTheMetricsIntervalOnly)
{
    RouterLab router;
    Tests::ManagedLockstepLab& lab = router.lab;
    constexpr uint32_t Frame = RouterLab::Frame;
    auto countReports = [&lab] {
        int reports = 0;
        for (NetCommandRef* ref = lab.manager(1).getConnection(0)->getSendQueue().getFirstMessage(); ref != nullptr;
             ref = ref->getNext())
            reports += ref->getCommand()->getCommandType() == NET_COMMAND_RUN_AHEAD_METRICS;
        return reports;
    };
    lab.manager(1).updateRunAhead(30, 30, Frame);
    EXPECT_EQ(countReports(), 1);
    // Exactly 500 ms isn't enough, the interval must be exceeded. The extra millisecond further
    // down brings the second report.
    lab.lab.clock().advanceMilliseconds(500);
    lab.manager(1).updateRunAhead(30, 30, Frame);
    EXPECT_EQ(countReports(), 1);
    lab.lab.clock().advanceMilliseconds(1);
    lab.manager(1).updateRunAhead(30, 30, Frame); // a new report of its own (acknowledged by its id)
    EXPECT_EQ(countReports(), 2);
}

} // namespace
