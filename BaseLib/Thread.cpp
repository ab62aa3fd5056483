#include "BaseLib/Thread.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/Threads.h"

#include <algorithm>

void pauseOneMillisecond()
{
    Os::systemClock().sleepMilliseconds(1);
}

void setThreadDescription(const char* name)
{
    if (name)
        Os::setCurrentThreadName(name);
}

void Acquire_Spin_Lock(SpinLockWord& word)
{
    while (word.exchange(1, std::memory_order_acquire) != 0)
        pauseOneMillisecond();
}

void Release_Spin_Lock(SpinLockWord& word)
{
    word.store(0, std::memory_order_release);
}

namespace {

// Windows priority value to the Linux nice value of one thread: lower priorities run nicer.
void applyThreadPriority(int threadId, int priority)
{
    if (threadId == 0)
        return;
    // Raising the priority needs rights the process may not have; the thread then keeps its
    // current weight, which is harmless.
    Os::setThreadNiceValue(threadId, -std::clamp(priority, -19, 20));
}

} // namespace

ThreadClass::ThreadClass(const char* name, int priority) : Name(name ? name : ""), Priority(priority) {}

ThreadClass::~ThreadClass()
{
    if (!Thread)
        return;
    if (!Stop(DestructionWaitMs)) {
        // Waiting on would hang the program (at shutdown, for ever); the body is left detached and
        // must no longer touch its object.
        logFormat(LogCategory::Engine, LogLevel::Error,
                  "thread %s still running %u ms after its object was destroyed; left detached", Name.c_str(),
                  DestructionWaitMs);
    }
}

bool ThreadClass::Start()
{
    if (Is_Running())
        return false;
    Thread.reset();
    ThreadId.store(0);
    RunFlag.store(true, std::memory_order_release);
    try {
        Thread = std::make_unique<Os::JoinableThread>(Name, [this](const std::atomic<bool>&) {
            ThreadId.store(Os::currentThreadId());
            applyThreadPriority(ThreadId.load(), Get_Priority());
            Run();
        });
    } catch (const std::system_error&) {
        RunFlag.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool ThreadClass::Stop(uint32_t timeoutMs)
{
    RunFlag.store(false, std::memory_order_release);
    if (!Thread)
        return true;
    if (!Thread->stop(timeoutMs))
        return false;
    // A thread detached by an earlier Stop is no longer joined: wait for its end by polling.
    const uint32_t start = Os::systemClock().multimediaTimeMs();
    while (Thread->running()) {
        if (Os::elapsedMilliseconds(Os::systemClock().multimediaTimeMs(), start) >= timeoutMs)
            return false;
        pauseOneMillisecond();
    }
    Thread.reset();
    return true;
}

bool ThreadClass::Is_Running() const
{
    return Thread && Thread->running();
}

void ThreadClass::Set_Priority(int priority)
{
    Priority.store(priority, std::memory_order_relaxed);
    if (Is_Running())
        applyThreadPriority(ThreadId.load(), priority);
}
