/*
 * Checks thread names, nice values, events and stoppable threads against the running system. Code
 * that changes a thread's own name or priority runs in a helper thread, so the test runner's
 * thread keeps its settings. Captured locals carry the results back: plain ones where the helper
 * has ended before they are read, atomics where both threads are still running. The tests share no
 * state and may run in any order.
 */
#include "Platform/Os/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(Threads, NamesAreCutTo15BytesWithoutSplittingACharacter)
{
    struct Case {
        std::string given, kept;
    };
    // Linux keeps 15 bytes of a thread name plus the closing zero. The fourth name has 10 + 3 × 2
    // = 16 bytes; a cut at 15 would leave half of the last character.
    const Case cases[] = {
        {"Prefetch", "Prefetch"},
        {"TextureLoader15", "TextureLoader15"},
        {"SimulationThread20ch", "SimulationThrea"},
        {"Vorabladen\xC3\xA4\xC3\xB6\xC3\xBC", "Vorabladen\xC3\xA4\xC3\xB6"}, // 2-byte characters: 14 bytes kept
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string seen;
        std::thread([&] {
            Os::setCurrentThreadName(c.given);
            seen = Os::currentThreadName();
        }).join();
        EXPECT_EQ(seen, c.kept) << c.given;
    }
}

TEST(Threads, BelowNormalPriorityLowersOnlyTheCallingThread)
{
    // On Linux the nice value belongs to a thread, so the thread id is asked for; the process id
    // would give the main thread's value.
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int lowered = 0;
    bool accepted = false;
    std::thread([&] {
        accepted = Os::setCurrentThreadPriority(Os::ThreadPriority::BelowNormal);
        lowered = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        Os::setCurrentThreadPriority(Os::ThreadPriority::Normal); // may be refused: only a hint
    }).join();
    EXPECT_TRUE(accepted);
    // A larger nice value means less priority. The min keeps this passable when the runner already
    // sits at 19: the helper's 19 still exceeds 18. Starting from 0, any value from 1 up passes.
    EXPECT_GT(lowered, std::min(before, 18)); // 19 is the lowest priority there is
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);
}

TEST(Threads, NiceValueOfAnotherThreadIsSetByItsId)
{
    // 0 means "not published yet"; Linux thread ids are positive.
    std::atomic<int> id{0};
    std::atomic<bool> done{false};
    std::thread other([&] {
        id = Os::currentThreadId();
        // The thread has to stay alive during the checks, because its id is valid no longer than
        // the thread itself.
        while (!done)
            std::this_thread::yield();
    });
    while (id == 0)
        std::this_thread::yield();
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_TRUE(Os::setThreadNiceValue(id, 19)); // raising the nice value needs no privilege
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(id.load())), 19);
    EXPECT_TRUE(Os::setThreadNiceValue(id, 50)); // clamped to the weakest weight
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(id.load())), 19);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before); // only that thread
    // Without this the join would wait forever. The checks above use EXPECT because an ASSERT
    // would return early and destroy a joinable std::thread, which terminates the process.
    done = true;
    other.join();
}

TEST(Threads, ManualAndAutomaticEvents)
{
    Os::Event manual(Os::Event::Reset::Manual);
    EXPECT_FALSE(manual.waitFor(0));
    manual.set();
    EXPECT_TRUE(manual.waitFor(0));
    EXPECT_TRUE(manual.waitFor(0)); // stays set
    manual.reset();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(manual.waitFor(20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));

    Os::Event automatic(Os::Event::Reset::Automatic, true);
    EXPECT_TRUE(automatic.waitFor(0));
    EXPECT_FALSE(automatic.waitFor(0)); // reset by the released wait

    // One set of an automatic event releases exactly one of two waiters.
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            automatic.wait();
            ++released;
        });
    // This may run before either waiter has reached wait(); the event then stays set until the
    // first one takes it.
    automatic.set();
    for (int i = 0; i < 500 && released == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives a second waiter time to count itself if one set had wrongly released both.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released, 1);
    // The remaining waiter is still blocked; without this set its join would not return.
    automatic.set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 2);
}

TEST(Threads, JoinableThreadStopsOrIsDetachedAndLogged)
{
    std::string name;
    {
        Os::JoinableThread worker("Worker", [&](const std::atomic<bool>& stop) {
            name = Os::currentThreadName();
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        EXPECT_TRUE(worker.running());
        EXPECT_TRUE(worker.stop(5000));
        EXPECT_FALSE(worker.running());
        EXPECT_TRUE(worker.stop(0)); // already stopped
    }
    EXPECT_EQ(name, "Worker");

    // A body that ignores the stop flag: the stop gives up, detaches and logs.
    auto release = std::make_shared<Os::Event>(Os::Event::Reset::Manual);
    // The detached thread uses both events after stuck is gone, so it holds shared pointers by
    // value.
    auto ended = std::make_shared<Os::Event>(Os::Event::Reset::Manual);
    std::vector<std::string> log;
    {
        Os::JoinableThread stuck(
            "Stuck",
            [release, ended](const std::atomic<bool>&) {
                release->wait();
                ended->set();
            },
            [&](std::string_view line) { log.emplace_back(line); });
        EXPECT_FALSE(stuck.stop(10));
        // Giving up does not end the thread, so it still counts as running.
        EXPECT_TRUE(stuck.running());
    } // the destructor neither blocks nor logs again
    EXPECT_EQ(log, (std::vector<std::string>{"thread Stuck did not stop within 10 ms; left running"}));
    release->set();
    EXPECT_TRUE(ended->waitFor(5000)); // the detached thread still runs to its end
}

} // namespace
