/*
 * Exercises the simulator that loses, delays, duplicates and reorders datagrams. Time is passed in
 * with each call, so the tests choose exact milliseconds and never wait. A test configures the
 * simulator, submits datagrams that carry a marker in their first byte, and then drains what is
 * due at a chosen time to see which ones come out and in what order. Percentages of 0 and 100 make
 * an outcome certain; the one test with values in between compares two simulators that share a
 * seed.
 */
#include "GameEngine/Network/NetConditionSimulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds settings from delay and jitter in milliseconds and the other rates in percent. The seed
// defaults to 1 for tests whose outcome does not depend on the draws.
NetConditionSettings settingsOf(uint32_t delay, uint32_t jitter, uint32_t loss, uint32_t duplicate, uint32_t reorder,
                                uint32_t seed = 1)
{
    NetConditionSettings settings;
    settings.delay = delay;
    settings.jitter = jitter;
    settings.loss = loss;
    settings.duplicate = duplicate;
    settings.reorder = reorder;
    settings.seed = seed;
    return settings;
}

// Submits one datagram holding `marker` at `now`.
int submitMarked(NetConditionSimulator& simulator, uint8_t marker, uint32_t now)
{
    const uint8_t bytes[3] = {marker, 1, 2};
    // The result is the number of copies queued: 0 when lost or refused, 1 normally, 2 when
    // duplicated.
    return simulator.submit(bytes, sizeof(bytes), 0x7F000001, 8088, now, 0);
}

// The markers of everything due at `now`, in delivery order.
std::vector<uint8_t> takeAll(NetConditionSimulator& simulator, uint32_t now)
{
    std::vector<uint8_t> markers;
    PendingDatagram pending;
    // Each successful call removes one datagram, so a later call at the same time finds only what
    // was submitted since.
    while (simulator.takeDue(now, pending))
        markers.push_back(pending.bytes.at(0));
    return markers;
}

TEST(NetConditionSimulator, DrawsAreSplitMix64OfTheCounter)
{
    NetConditionSimulator simulator;
    simulator.configure(settingsOf(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(simulator.draw(), 0xE220A839u); // upper half of 0xE220A8397B1DCDAF
    EXPECT_FALSE(simulator.chance(0));        // no draw for 0 %
    // Configuring again restarts the sequence, so the first draw for seed 0 comes back.
    simulator.configure(settingsOf(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(simulator.draw(), 0xE220A839u);
    // A seed alone changes nothing about delivery, so it does not make the settings active; a
    // jitter of 1 does.
    EXPECT_FALSE(settingsOf(0, 0, 0, 0, 0, 9).active());
    EXPECT_TRUE(settingsOf(0, 1, 0, 0, 0).active());
}

TEST(NetConditionSimulator, LossAndDuplicates)
{
    NetConditionSimulator simulator;
    simulator.configure(settingsOf(0, 0, 100, 0, 0));
    for (uint8_t i = 0; i < 10; ++i)
        EXPECT_EQ(submitMarked(simulator, i, 0), 0);
    EXPECT_EQ(simulator.statistics().received, 10u);
    EXPECT_EQ(simulator.statistics().lost, 10u);
    EXPECT_TRUE(takeAll(simulator, 1000).empty());

    simulator.configure(settingsOf(0, 0, 0, 100, 0));
    EXPECT_EQ(submitMarked(simulator, 5, 0), 2);
    EXPECT_EQ(takeAll(simulator, 0), (std::vector<uint8_t>{5, 5}));
    EXPECT_EQ(simulator.statistics().duplicated, 1u);
    EXPECT_EQ(simulator.statistics().delivered, 2u);
    // Null data is refused even with a length given, and queues nothing although duplication is at
    // 100 %.
    EXPECT_EQ(simulator.submit(nullptr, 3, 1, 1, 0, 0), 0);
}

TEST(NetConditionSimulator, DelayKeepsArrivalOrder)
{
    NetConditionSimulator simulator;
    simulator.configure(settingsOf(100, 0, 0, 0, 0));
    for (uint8_t i = 0; i < 5; ++i)
        ASSERT_EQ(submitMarked(simulator, i, 1000 + i), 1);
    EXPECT_TRUE(takeAll(simulator, 1099).empty());
    // Datagrams 0 to 4 were submitted at 1000 to 1004 and are due at 1100 to 1104, so three are
    // out at 1102.
    EXPECT_EQ(takeAll(simulator, 1102), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(takeAll(simulator, 5000), (std::vector<uint8_t>{3, 4}));

    // Due in the same millisecond: queue order.
    for (uint8_t i = 10; i < 15; ++i)
        submitMarked(simulator, i, 7000);
    EXPECT_EQ(takeAll(simulator, 7100), (std::vector<uint8_t>{10, 11, 12, 13, 14}));

    // Across the 2^32 ms wrap of the timer.
    submitMarked(simulator, 20, 0xFFFFFFC0u);
    // 0xFFFFFFC0 is 64 ms before the wrap, so a delay of 100 makes the datagram due at 36. A plain
    // comparison of 36 with 0xFFFFFFFF would release it here, after only 63 ms.
    EXPECT_TRUE(takeAll(simulator, 0xFFFFFFFFu).empty());
    EXPECT_TRUE(takeAll(simulator, 35).empty());
    EXPECT_EQ(takeAll(simulator, 36), std::vector<uint8_t>{20});
}

TEST(NetConditionSimulator, ReorderAddsTwiceTheJitterAtLeastTwenty)
{
    struct Case {
        uint32_t jitter;
        uint32_t added;
    };
    // The added time is the larger of 20 and twice the jitter: 5 gives 10 and is raised to 20, 30
    // gives 60.
    for (const Case& c : {Case{5, 20}, Case{30, 60}}) {
        SCOPED_TRACE(c.jitter);
        NetConditionSimulator simulator;
        simulator.configure(settingsOf(0, c.jitter, 0, 0, 100));
        submitMarked(simulator, 1, 0);
        EXPECT_EQ(simulator.statistics().reordered, 1u);
        // Due at the drawn delay (at most the jitter) plus the reorder time.
        EXPECT_TRUE(takeAll(simulator, c.added - 1).empty());
        // With a jitter of 30 the due time lies between 60 and 90, so the check before it uses 59
        // and this one 90, whatever was drawn.
        EXPECT_EQ(takeAll(simulator, c.added + c.jitter), std::vector<uint8_t>{1});
    }
}

TEST(NetConditionSimulator, SameSeedSameDecisions)
{
    NetConditionSimulator a, b;
    a.configure(settingsOf(30, 40, 25, 25, 25, 1234));
    b.configure(settingsOf(30, 40, 25, 25, 25, 1234));
    for (uint8_t i = 0; i < 200; ++i)
        ASSERT_EQ(submitMarked(a, i, i), submitMarked(b, i, i));
    PendingDatagram fromA, fromB;
    // The time is beyond the largest possible delay, so both queues empty fully; equal due times
    // show that the drawn jitter matches too.
    while (a.takeDue(100'000, fromA)) {
        ASSERT_TRUE(b.takeDue(100'000, fromB));
        EXPECT_EQ(fromA.bytes, fromB.bytes);
        EXPECT_EQ(fromA.due, fromB.due);
    }
    EXPECT_FALSE(b.takeDue(100'000, fromB));
    // Makes sure that the runs really took losses, duplicates and reorderings, or their agreement
    // would prove little.
    EXPECT_GT(a.statistics().lost, 0u);
    EXPECT_GT(a.statistics().duplicated, 0u);
    EXPECT_GT(a.statistics().reordered, 0u);
}

TEST(NetConditionSimulator, ClampsAndOverflows)
{
    NetConditionSimulator simulator;
    // Delay and jitter are limited to 10,000 ms and the three rates to 100 %.
    simulator.configure(settingsOf(50'000, 20'000, 300, 150, 101));
    EXPECT_EQ(simulator.settings().delay, 10'000u);
    EXPECT_EQ(simulator.settings().jitter, 10'000u);
    EXPECT_EQ(simulator.settings().loss, 100u);
    EXPECT_EQ(simulator.settings().duplicate, 100u);
    EXPECT_EQ(simulator.settings().reorder, 100u);

    simulator.configure(settingsOf(50'000, 0, 0, 0, 0));
    submitMarked(simulator, 1, 0);
    EXPECT_TRUE(takeAll(simulator, 9'999).empty());
    EXPECT_EQ(takeAll(simulator, 10'000), std::vector<uint8_t>{1});

    // The queue is empty here and nothing is taken during the loop, so exactly 4096 datagrams fit.
    // The next one is refused with 0 and counted as an overflow.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(submitMarked(simulator, 2, 0), 1);
    EXPECT_EQ(submitMarked(simulator, 3, 0), 0);
    EXPECT_EQ(simulator.statistics().queueOverflows, 1u);
    EXPECT_EQ(simulator.queuedCount(), 4096u);
    simulator.clear();
    EXPECT_EQ(simulator.queuedCount(), 0u);
}

TEST(NetConditionSimulator, KeepsWhatTheTransportStores)
{
    NetConditionSimulator simulator;
    simulator.configure(settingsOf(1, 0, 0, 0, 0));
    const uint8_t bytes[2] = {9, 8};
    // The peer id, value and flag must come back with the bytes unchanged; the due time is the
    // submission time 10 plus the delay of 1.
    simulator.submit(bytes, 2, 0xF0000001, 4321, 10, 3);
    PendingDatagram pending;
    ASSERT_TRUE(simulator.takeDue(11, pending));
    EXPECT_EQ(pending.bytes, (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(pending.peerId, 0xF0000001u);
    EXPECT_EQ(pending.value, 4321);
    EXPECT_EQ(pending.flag, 3);
    EXPECT_EQ(pending.due, 11u);
}

} // namespace
