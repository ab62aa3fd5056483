#pragma once
// Thread services: names, priority hints, events, and a joinable thread whose stop has a time-out.
// Locks are std::mutex; these are the pieces the standard library does not give.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Os {

// Longest thread name the system keeps, in bytes.
inline constexpr std::size_t MaxThreadNameLength = 15;

// Names the calling thread for debuggers, process listings and crash reports. A longer name is cut
// to 15 bytes, never inside a UTF-8 character.
void setCurrentThreadName(std::string_view name);
std::string currentThreadName();

// Gives the calling thread an alternate signal stack of its own (64 KiB under a guard page, made
// once per thread and freed when the thread ends), so a fault handler still runs when the thread's
// own stack is used up.
void ensureAlternateSignalStack();

// What every thread the engine starts does first: names itself and takes its alternate signal
// stack. JoinableThread does it for its threads.
void beginEngineThread(std::string_view name);

// A thread as the system's thread calls take it (pthread_t).
using ThreadHandle = unsigned long;
ThreadHandle currentThreadHandle();

enum class ThreadPriority {
    BelowNormal, // background work that must not slow the frame (archive prefetch)
    Normal,
};

// Priority hint for the calling thread. False when the system does not permit the change (raising
// a lowered thread needs a privilege here); the thread then runs on unchanged.
bool setCurrentThreadPriority(ThreadPriority priority);

// The system id of the calling thread, as setThreadNiceValue takes it.
int currentThreadId();

// Sets the scheduling weight of the thread with system id `threadId` (of this process) to the nice
// value `nice`, clamped to -20 .. 19 (higher runs nicer). False when the system does not permit
// it (lowering a nice value needs a privilege); the thread then runs on unchanged.
bool setThreadNiceValue(int threadId, int nice);

// Sleeps while `word` holds `expected`, until a wakeWaiters on it, a spurious wake, or `timeoutMs`
// (negative: no limit). Returns at once when the word holds another value. One system call; the
// caller checks its condition again afterwards.
void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeoutMs = -1);
// Wakes up to `count` threads sleeping in waitWhileEqual on `word`.
void wakeWaiters(const std::atomic<std::uint32_t>& word, int count);

// An event a thread waits on until another sets it. A manual-reset event stays set and releases
// every waiter until reset(); an automatic-reset event releases one waiter and resets itself.
class Event {
public:
    enum class Reset { Manual, Automatic };
    explicit Event(Reset reset, bool initiallySet = false) : m_automatic(reset == Reset::Automatic), m_set(initiallySet)
    {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    void wait();
    // True when the event was set within `milliseconds` (0: just test it).
    bool waitFor(std::uint32_t milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_automatic;
    bool m_set;
};

// Receives one line of text about a thread that did not stop; the default writes to standard error.
using ThreadLogFunction = std::function<void(std::string_view line)>;

// A named thread running `body` until it returns. The body polls the stop flag it is given. A stop
// waits for the body to return; a thread that does not end within the time-out is detached and
// logged, never killed (killing would leave its locks and files in an unknown state). The body must
// not throw: an escaping exception ends the program (std::terminate, the crash handler's path).
class JoinableThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stopRequested)>;

    // Stop time-out used by the destructor, in milliseconds.
    static constexpr std::uint32_t DefaultStopTimeoutMs = 3000;

    JoinableThread(std::string name, Body body, ThreadLogFunction log = {});
    ~JoinableThread(); // stop(DefaultStopTimeoutMs) when still attached
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    void requestStop();

    // Requests a stop and waits up to `timeoutMs`. True when the thread ended and was joined (or
    // had been stopped before); false when it was detached and logged.
    bool stop(std::uint32_t timeoutMs);

    // True until the body has returned.
    bool running() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared; // kept alive by the thread too, so a detached thread stays valid
    std::thread m_thread;
    ThreadLogFunction m_log;
};

} // namespace Os
