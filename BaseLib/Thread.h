#pragma once
// Threads and locks of the base library: spin locks with a 1 ms back-off, a recursive critical
// section, thread naming and ThreadClass, a named thread with a priority that is started and
// stopped with a time-out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Os {
class JoinableThread;
}

// Waits 1 ms. The back-off of every spin lock of the library and the pause of polling threads.
void pauseOneMillisecond();

// Names the calling thread (UTF-8). The operating system keeps the first 15 bytes, cut at a
// character boundary.
void setThreadDescription(const char* name);

// Spin lock word: 0 = free, 1 = held. Acquire_Spin_Lock tests and sets it, pausing 1 ms between
// tries; Release_Spin_Lock stores 0.
using SpinLockWord = std::atomic<uint32_t>;
void Acquire_Spin_Lock(SpinLockWord& word);
void Release_Spin_Lock(SpinLockWord& word);

// Holds a spin lock for a scope.
class SpinLockScopeClass {
public:
    explicit SpinLockScopeClass(SpinLockWord& word) : Word(word) { Acquire_Spin_Lock(Word); }
    ~SpinLockScopeClass() { Release_Spin_Lock(Word); }
    SpinLockScopeClass(const SpinLockScopeClass&) = delete;
    SpinLockScopeClass& operator=(const SpinLockScopeClass&) = delete;

private:
    SpinLockWord& Word;
};

// Process-local recursive lock: the owning thread may enter again and must leave as often.
class CriticalSectionClass {
public:
    void enter() { Mutex.lock(); }
    void leave() { Mutex.unlock(); }

    // Holds the section for a scope.
    class LockClass {
    public:
        explicit LockClass(CriticalSectionClass& section) : Section(section) { Section.enter(); }
        ~LockClass() { Section.leave(); }
        LockClass(const LockClass&) = delete;
        LockClass& operator=(const LockClass&) = delete;

    private:
        CriticalSectionClass& Section;
    };

private:
    std::recursive_mutex Mutex;
};

// A thread whose body is the derived class's Run. Run polls Is_Running_Flag() and returns soon
// after it turns false. Priorities are Windows thread priority values (-15 .. 15, 0 = normal);
// on Linux a negative value lowers the thread's scheduling weight (nice = -value, at most 19) and
// a positive one raises it where the process may do so.
//
// A thread that does not end within Stop's time-out is detached and a warning is logged; it is
// never killed. The destructor stops the thread with a time-out of DestructionWaitMs; a body still
// running then is left detached with an engine-log error, and must not touch its object any more.
// A derived class stops its thread in its own destructor, before its members go away.
class ThreadClass {
public:
    static constexpr uint32_t DestructionWaitMs = 3000;

    explicit ThreadClass(const char* name = "", int priority = 0);
    virtual ~ThreadClass();
    ThreadClass(const ThreadClass&) = delete;
    ThreadClass& operator=(const ThreadClass&) = delete;

    // Starts the thread and applies the stored priority. False when already running or when the
    // thread could not be created.
    bool Start();

    // Clears the running flag and waits until the thread has ended, at most `timeoutMs`. True when
    // it ended in time (or was not running); false when it was detached.
    bool Stop(uint32_t timeoutMs = 3000);

    // True from Start until the body has returned.
    bool Is_Running() const;

    // Stores the priority and applies it to a running thread.
    void Set_Priority(int priority);
    int Get_Priority() const { return Priority.load(std::memory_order_relaxed); }

    const char* Get_Name() const { return Name.c_str(); }

protected:
    // The thread body.
    virtual void Run() = 0;

    // The running flag: set by Start, cleared by Stop.
    bool Is_Running_Flag() const { return RunFlag.load(std::memory_order_acquire); }

private:
    std::string Name;
    std::atomic<int> Priority;
    std::atomic<bool> RunFlag{false};
    std::atomic<int> ThreadId{0}; // kernel thread id of the running body, 0 before it starts
    std::unique_ptr<Os::JoinableThread> Thread;
};
