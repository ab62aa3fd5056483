#include "GameEngine/Common/System/JobSystem.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>

namespace {

TEST(JobSystem, WorkerCountFromTopologyAndSetting)
{
    struct Case {
        int threads;
        int setting;
        int expected;
    };
    const Case cases[] = {
        {1, -1, 0}, {2, -1, 1}, {8, -1, 7}, {16, -1, 15}, {64, -1, 15}, // automatic: threads - 1, 0..15
        {8, -7, 7}, {8, 0, 0},  {8, 3, 3},  {2, 12, 12},  {8, 1000000, 15},
    };
    for (const Case& c : cases) {
        const Os::ProcessorTopology topology{c.threads, c.threads, c.threads};
        EXPECT_EQ(JobSystem::workerCountFromSetting(c.setting, topology), c.expected)
            << c.threads << " threads, setting " << c.setting;
    }
    // A process pinned to one of 16 threads runs no worker of its own; on 4 of them, 3.
    EXPECT_EQ(JobSystem::workerCountFromSetting(-1, Os::ProcessorTopology{8, 16, 1}), 0);
    EXPECT_EQ(JobSystem::workerCountFromSetting(-1, Os::ProcessorTopology{8, 16, 4}), 3);
}

TEST(JobSystem, SerialModeRunsAtOnceOnTheCallerAndLeavesTheCounter)
{
    JobSystem jobs(0);
    EXPECT_EQ(jobs.workerCount(), 0);
    JobCounter counter{0};
    std::thread::id ranOn;
    jobs.submit([&] { ranOn = std::this_thread::get_id(); }, counter, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(counter.load(), 0);
    jobs.wait(counter); // returns at once
    ranOn = {};
    jobs.post([&] { ranOn = std::this_thread::get_id(); }, counter, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(counter.load(), 0);

    std::vector<std::pair<int, int>> ranges;
    jobs.parallelFor(1000, 64, [&](int begin, int end) { ranges.emplace_back(begin, end); });
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 1000}}));
}

TEST(JobSystem, CountersRiseOnSubmitAndFallAfterEachJob)
{
    JobSystem jobs(3);
    JobCounter counter{0};
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    // The first jobs block until released, so the counter is observed while they are queued.
    for (int i = 0; i < 40; ++i) {
        jobs.submit(
            [&] {
                while (!release.load())
                    std::this_thread::yield();
                ran.fetch_add(1);
            },
            counter, i % 3);
    }
    EXPECT_EQ(counter.load(), 40 - ran.load());
    EXPECT_GT(counter.load(), 0);
    release.store(true);
    jobs.wait(counter);
    EXPECT_EQ(counter.load(), 0);
    EXPECT_EQ(ran.load(), 40);
    EXPECT_EQ(jobs.jobsRun(), 40u);

    // Waiting on a counter at or below 0 returns at once.
    JobCounter negative{-3};
    jobs.wait(negative);
}

TEST(JobSystem, APostedJobRunsOnAWorkerThoughNobodyWakesOne)
{
    JobSystem jobs(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // every worker is asleep by now
    JobCounter counter{0};
    std::thread::id ranOn;
    jobs.post([&] { ranOn = std::this_thread::get_id(); }, counter, 1);
    // No wait(counter): that would run the job here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counter.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(counter.load(), 0);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(jobs.jobsRun(), 1u);
}

TEST(JobSystem, IdleWorkersStealFromABusyWorkersDeque)
{
    JobSystem jobs(4);
    JobCounter outer{0};
    std::mutex mutex;
    std::set<std::thread::id> innerThreads;
    std::thread::id submitter;
    std::atomic<int> innerDone{0};

    jobs.submit(
        [&] {
            submitter = std::this_thread::get_id();
            // Queued on this worker's own deque; the worker itself stays busy until every one has
            // run, so they can only finish by being stolen.
            JobCounter inner{0};
            for (int i = 0; i < 32; ++i) {
                jobs.submit(
                    [&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        std::lock_guard lock(mutex);
                        innerThreads.insert(std::this_thread::get_id());
                        innerDone.fetch_add(1);
                    },
                    inner, 0);
            }
            while (innerDone.load() < 32)
                std::this_thread::yield();
            jobs.wait(inner);
        },
        outer, 0);
    // Not jobs.wait(): the test thread would take the outer job itself and spread the inner ones.
    while (outer.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_EQ(innerDone.load(), 32);
    EXPECT_EQ(innerThreads.count(submitter), 0u);
    EXPECT_GE(jobs.jobsStolen(), 1u);
}

TEST(JobSystem, ParallelForCoversEveryIndexOnceInGrainAlignedRanges)
{
    struct Case {
        int workers;
        int count;
        int grain;
    };
    const Case cases[] = {{3, 1000, 64}, {3, 10, 64}, {7, 100000, 64}, {2, 17, 1}, {2, 5, 0}};
    for (const Case& c : cases) {
        JobSystem jobs(c.workers);
        std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.count));
        std::mutex mutex;
        std::vector<std::pair<int, int>> ranges;
        std::set<std::thread::id> threads;
        jobs.parallelFor(c.count, c.grain, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                hits[static_cast<std::size_t>(i)].fetch_add(1);
            std::lock_guard lock(mutex);
            ranges.emplace_back(begin, end);
            threads.insert(std::this_thread::get_id());
        });
        for (const auto& hit : hits)
            ASSERT_EQ(hit.load(), 1) << c.count;
        const int grain = std::max(c.grain, 1);
        for (const auto& [begin, end] : ranges) {
            EXPECT_EQ(begin % grain, 0);
            EXPECT_TRUE(end - begin >= grain || end == c.count);
        }
    }

    JobSystem jobs(2);
    int calls = 0;
    jobs.parallelFor(0, 64, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(JobSystem, VerifyModeMismatchIsReportedToTheLog)
{
    JobSystem jobs(2, true);
    ASSERT_TRUE(jobs.verifyMode());
    EXPECT_FALSE(JobSystem(2).verifyMode());

    // The caller's verify pass: compute blocks in parallel, recompute serially, report differences.
    constexpr int Blocks = 8;
    std::vector<uint32_t> parallel(Blocks);
    jobs.parallelFor(Blocks * 64, 64, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            parallel[static_cast<std::size_t>(i / 64)] += static_cast<uint32_t>(i);
    });
    parallel[5] ^= 1; // a difference the serial pass must find
    for (int block = 0; block < Blocks; ++block) {
        uint32_t serial = 0;
        for (int i = block * 64; i < (block + 1) * 64; ++i)
            serial += static_cast<uint32_t>(i);
        if (serial != parallel[static_cast<std::size_t>(block)])
            jobs.reportMismatch("GameLogic::getCRC/Objects", block);
    }
    EXPECT_EQ(jobs.mismatchesReported(), 1u);
    const std::vector<std::string> lines = theEngineLog().recentLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("ERROR Job"), std::string::npos);
    EXPECT_NE(lines.back().find("JOB verify mismatch GameLogic::getCRC/Objects block 5"), std::string::npos);
}

TEST(JobSystem, WorkersStartWithTheCreatorsFloatingPointState)
{
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    JobSystem jobs(2);
    std::fesetround(saved);

    JobCounter counter{0};
    std::atomic<int> rounding{-1};
    jobs.submit([&] { rounding = std::fegetround(); }, counter, 0);
    // Run it on a worker: the waiting thread takes no job while a worker is faster, so give them time.
    while (counter.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(rounding.load(), FE_UPWARD);
}

// A job's exception belongs to its counter: only the wait on that counter rethrows it, with
// workers and in serial mode alike.
TEST(JobSystem, AJobsExceptionReachesOnlyTheWaitOfItsCounter)
{
    for (const int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        JobSystem jobs(workers);
        JobCounter failing{0};
        JobCounter other{0};
        EXPECT_NO_THROW(jobs.submit([] { throw ERROR_BUG; }, failing, 0));
        jobs.submit([] {}, failing, 0);
        while (failing.load() > 0) // the exception is kept before the other waits begin
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        jobs.submit([] {}, other, 0);
        EXPECT_NO_THROW(jobs.wait(other));
        EXPECT_NO_THROW(jobs.parallelFor(256, 16, [](int, int) {}));
        try {
            jobs.wait(failing);
            ADD_FAILURE() << "the failing counter's wait did not throw";
        } catch (ErrorCode code) {
            EXPECT_EQ(code, ERROR_BUG);
        }
        EXPECT_NO_THROW(jobs.wait(failing)); // reported once

        EXPECT_THROW(jobs.parallelFor(256, 64,
                                      [](int begin, int end) {
                                          if (begin <= 128 && 128 < end)
                                              throw ERROR_CORRUPT_FILE;
                                      }),
                     ErrorCode);
        EXPECT_NO_THROW(jobs.wait(other));
    }
}

// A counter that ends without a wait takes its job's exception with it: a new counter in the same
// place starts clean.
TEST(JobSystem, AnExceptionEndsWithItsCounterWhenNobodyWaits)
{
    for (const int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        JobSystem jobs(workers);
        alignas(JobCounter) unsigned char place[sizeof(JobCounter)];
        auto* abandoned = new (place) JobCounter;
        jobs.submit([] { throw ERROR_BUG; }, *abandoned, 0);
        while (abandoned->load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        abandoned->~JobCounter();

        auto* fresh = new (place) JobCounter;
        jobs.submit([] {}, *fresh, 0);
        EXPECT_NO_THROW(jobs.wait(*fresh));
        fresh->~JobCounter();
    }
}

} // namespace
