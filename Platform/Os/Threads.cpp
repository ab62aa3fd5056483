/*
 * Names and prioritises threads, gives them a signal stack, and supplies futex waits, an event and
 * a thread that can be stopped with a time limit. A JoinableThread runs beginEngineThread, then
 * its body, then sets a finished event on which stop() and running() rely. Thread and owner share
 * one block of state through a shared_ptr, so a thread left running after a timed-out stop still
 * has its name, flag and event.
 */
#include "Platform/Os/Threads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Os {

namespace {

// Nice steps a below-normal thread runs behind the process.
constexpr int BelowNormalNiceSteps = 5;

std::string_view cutAtCharacterBoundary(std::string_view name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    // name[length] is the first byte cut off; if it continues a character, that character
    // straddles the limit and goes entirely. "abcü" has 5 bytes: with limit 4 the cut moves back
    // to 3 and leaves "abc".
    std::size_t length = limit;
    // Back up over UTF-8 continuation bytes so no character is split.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

} // namespace

void setCurrentThreadName(std::string_view name)
{
    // pthread_setname_np refuses a name that is too long instead of shortening it, hence the cut
    // beforehand.
    const std::string cut(cutAtCharacterBoundary(name, MaxThreadNameLength));
    pthread_setname_np(pthread_self(), cut.c_str());
}

namespace {

constexpr std::size_t AlternateStackBytes = 64 * 1024;

// The calling thread's alternate signal stack, with an inaccessible page below it so that an
// overflow of the handler itself faults rather than writing into other memory.
class AlternateSignalStack {
public:
    AlternateSignalStack()
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        m_guardBytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
        // The guard comes on top of the usable size: with 4096-byte pages, 4096 + 65536 = 69632
        // bytes are mapped.
        m_mappedBytes = m_guardBytes + AlternateStackBytes;
        void* memory =
            ::mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return; // the thread runs on without one; a fault is then reported only while its stack lasts
        m_memory = static_cast<char*>(memory);
        ::mprotect(m_memory, m_guardBytes, PROT_NONE);
        stack_t stack{};
        // Stacks grow downwards, so the usable part starts above the guard page and an overflow
        // runs into it.
        stack.ss_sp = m_memory + m_guardBytes;
        stack.ss_size = AlternateStackBytes;
        ::sigaltstack(&stack, nullptr);
    }
    ~AlternateSignalStack()
    {
        if (m_memory == nullptr)
            return;
        stack_t current{};
        // Switch the stack off before unmapping it, or a later signal on this thread would run on
        // unmapped memory. If other code has installed its own stack meanwhile, that one is left
        // alone.
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory + m_guardBytes) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(m_memory, m_mappedBytes);
    }
    // The object owns its mapping; a copy would unmap it twice.
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    // Start of the whole mapping, guard page included; null when mmap failed, and then the
    // destructor has nothing to undo.
    char* m_memory = nullptr;
    std::size_t m_guardBytes = 0;
    std::size_t m_mappedBytes = 0;
};

} // namespace

void ensureAlternateSignalStack()
{
    // Created when a thread first comes through here and destroyed when that thread ends; further
    // calls on the same thread change nothing.
    thread_local AlternateSignalStack stack;
    (void)stack;
}

void beginEngineThread(std::string_view name)
{
    setCurrentThreadName(name);
    ensureAlternateSignalStack();
}

ThreadHandle currentThreadHandle()
{
    return static_cast<ThreadHandle>(pthread_self());
}

std::string currentThreadName()
{
    char name[MaxThreadNameLength + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

bool setCurrentThreadPriority(ThreadPriority priority)
{
    // On Linux the nice value is per thread: setpriority with the thread id changes only this thread.
    errno = 0;
    const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
    if (processNice == -1 && errno != 0)
        return false;
    // Counted from the process's value, not the thread's own, so repeated calls from a worker do
    // not add up: with the process at 0, BelowNormal gives 5 each time.
    const int nice = priority == ThreadPriority::BelowNormal ? processNice + BelowNormalNiceSteps : processNice;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0;
}

int currentThreadId()
{
    return static_cast<int>(gettid());
}

bool setThreadNiceValue(int threadId, int nice)
{
    // `threadId` is a kernel id as from currentThreadId(), not a ThreadHandle.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), std::clamp(nice, -20, 19)) == 0;
}

void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeoutMs)
{
    // The kernel reads the word as a plain 32-bit integer, so the atomic must be exactly that,
    // with no lock beside it.
    static_assert(sizeof(word) == sizeof(std::uint32_t) && std::atomic<std::uint32_t>::is_always_lock_free);
    timespec limit{};
    if (timeoutMs >= 0) {
        // 1500 ms becomes 1 s and 500000000 ns; a negative time-out waits without limit.
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    }
    // A relative time-out; EAGAIN (the word changed), EINTR and ETIMEDOUT all return to the caller.
    syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
            timeoutMs >= 0 ? &limit : nullptr, nullptr, 0);
}

void wakeWaiters(const std::atomic<std::uint32_t>& word, int count)
{
    // Change the word before calling this: a thread about to sleep compares it with its expected
    // value in the kernel, and an unchanged word would let it sleep past the wake.
    syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, std::max(count, 0), nullptr,
            nullptr, 0);
}

void Event::set()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing it between its test and its
        // sleep.
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    if (m_automatic)
        m_changed.notify_one();
    else
        m_changed.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

void Event::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set; });
    // Cleared under the same lock that saw it set, so one set() lets one waiter through. Several
    // set() calls before a wait count as one.
    if (m_automatic)
        m_set = false;
}

bool Event::waitFor(std::uint32_t milliseconds)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; }))
        return false;
    if (m_automatic)
        m_set = false;
    return true;
}

struct JoinableThread::Shared {
    std::string name;
    std::atomic<bool> stopRequested{false};
    // Manual, so that it stays set and running() can poll it without using it up.
    Event finished{Event::Reset::Manual};
};

JoinableThread::JoinableThread(std::string name, Body body, ThreadLogFunction log)
    : m_shared(std::make_shared<Shared>()), m_log(std::move(log))
{
    m_shared->name = std::move(name);
    // Started last, when the name is in place. The body must not throw, as an exception leaving a
    // std::thread ends the program, and what it refers to must outlive it even if stop() gives up
    // waiting.
    m_thread = std::thread([shared = m_shared, body = std::move(body)] {
        beginEngineThread(shared->name);
        body(shared->stopRequested);
        shared->finished.set();
    });
}

JoinableThread::~JoinableThread()
{
    stop(DefaultStopTimeoutMs);
}

void JoinableThread::requestStop()
{
    // Only raises the flag; the body has to look at it, and one that is blocked is not woken.
    m_shared->stopRequested = true;
}

bool JoinableThread::stop(std::uint32_t timeoutMs)
{
    // Nothing is left to join after an earlier stop(), so the destructor's own call returns at
    // once.
    if (!m_thread.joinable())
        return true;
    requestStop();
    if (m_shared->finished.waitFor(timeoutMs)) {
        // The body has already returned, so this join waits just for the thread's last clean-up.
        m_thread.join();
        return true;
    }
    // Destroying a std::thread that is still joinable would terminate the program, so it is let
    // go.
    m_thread.detach();
    const std::string line =
        "thread " + m_shared->name + " did not stop within " + std::to_string(timeoutMs) + " ms; left running";
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    return false;
}

bool JoinableThread::running() const
{
    return !m_shared->finished.waitFor(0);
}

} // namespace Os
