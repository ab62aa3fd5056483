#include "BaseLib/Thread.h"
#include "GameEngine/Common/System/EngineLog.h"

#include "Platform/Os/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace {

// Polls the running flag like the cursor thread; with `ignoreStop` it keeps going until released.
class PollingThreadClass : public ThreadClass {
public:
    explicit PollingThreadClass(bool ignoreStop) : ThreadClass("Poller", -4), IgnoreStop(ignoreStop) {}
    ~PollingThreadClass() override
    {
        Release = true;
        Stop();
    }

    std::atomic<int> Loops{0};
    std::atomic<bool> Release{false};
    std::atomic<int> SystemId{0};

    // The body's nice value as the system reports it.
    int Nice() const { return getpriority(PRIO_PROCESS, static_cast<id_t>(SystemId.load())); }

protected:
    void Run() override
    {
        SystemId = Os::currentThreadId();
        while ((Is_Running_Flag() || IgnoreStop) && !Release) {
            ++Loops;
            pauseOneMillisecond();
        }
    }

private:
    const bool IgnoreStop;
};

} // namespace

TEST(ThreadTest, StartRunsUntilStop)
{
    PollingThreadClass thread(false);
    EXPECT_EQ(thread.Get_Priority(), -4);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start()); // already running
    EXPECT_TRUE(thread.Is_Running());
    while (thread.Loops < 3)
        std::this_thread::yield();
    // Lower priorities run nicer; a running thread takes a new priority at once. (Under a niced
    // test run these weights may be refused: the thread then keeps the inherited one.)
    if (getpriority(PRIO_PROCESS, 0) == 0) {
        EXPECT_EQ(thread.Nice(), 4);
        thread.Set_Priority(-6);
        EXPECT_EQ(thread.Nice(), 6);
    }
    EXPECT_TRUE(thread.Stop(3000));
    EXPECT_FALSE(thread.Is_Running());
    ASSERT_TRUE(thread.Start()); // restartable
    EXPECT_TRUE(thread.Stop(3000));
}

TEST(ThreadTest, StopTimeOutDetachesWithoutKilling)
{
    PollingThreadClass thread(true);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Stop(20));
    EXPECT_TRUE(thread.Is_Running()); // still alive, only detached
    const int loops = thread.Loops;
    while (thread.Loops == loops)
        std::this_thread::yield();
    thread.Release = true;
    EXPECT_TRUE(thread.Stop(3000));
    EXPECT_FALSE(thread.Is_Running());
}

// A body that ignores the running flag does not hang the destruction of its object: after the wait
// the thread is left detached and the engine log says so.
TEST(ThreadTest, DestructionWaitsABoundedTime)
{
    static std::atomic<bool> started{false};
    static std::atomic<bool> release{false};
    static std::atomic<bool> ended{false};
    class StubbornThreadClass : public ThreadClass {
    public:
        StubbornThreadClass() : ThreadClass("Stubborn") {}

    protected:
        void Run() override // touches no member: it outlives its object
        {
            started = true;
            while (!release)
                pauseOneMillisecond();
            ended = true;
        }
    };
    {
        StubbornThreadClass thread;
        ASSERT_TRUE(thread.Start());
        while (!started) // the body runs before its object goes
            std::this_thread::yield();
    }
    const std::string last = theEngineLog().recentLines().back();
    EXPECT_NE(last.find("thread Stubborn still running 3000 ms after its object was destroyed; left detached"),
              std::string::npos)
        << last;
    release = true;
    while (!ended)
        std::this_thread::yield();
}

TEST(ThreadTest, LocksAreExclusiveAndCriticalSectionIsRecursive)
{
    SpinLockWord word{0};
    CriticalSectionClass section;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            SpinLockScopeClass spin(word);
            CriticalSectionClass::LockClass outer(section);
            CriticalSectionClass::LockClass inner(section);
            ++counter;
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_EQ(word.load(), 0u);
}
