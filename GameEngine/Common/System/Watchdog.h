#pragma once
// The hang detector. The main thread and the simulation thread beat once per pass; a subject that
// has beaten and then stays silent longer than LimitMs is reported once (until it beats again)
// through the hang handler, which writes a crash report. Nothing is reported while a debugger is
// attached (a stopped program is not a hang).
//
// Suspensions nest per subject: the subject is not watched while any suspension is open, and the
// last resume gives it back the watched state it has then (a beat or a rest during the suspension
// counts): a watched subject is re-armed with a fresh beat, an unwatched one stays unwatched until
// its next beat. A resume without a suspension does nothing. A subject
// that waits for work (the simulation thread between steps, while the logic is held) rests: it is
// not watched until its next beat.
//
// Each subject may name its thread, so a hang report can show where that thread is.
//
// Thread-safe: beats, suspensions and polls may come from any thread. Time comes from the given
// clock (32-bit milliseconds, differences taken across the wrap); the polling thread waits on the
// system clock whatever clock is given, so a clock a test drives is only read, never advanced, by it.

#include "Platform/Os/Clock.h"
#include "Platform/Os/Threads.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Watchdog {
public:
    enum Subject : int { MainThreadSubject = 0, SimulationThreadSubject = 1 };
    static constexpr int SubjectCount = 2;
    static constexpr uint32_t LimitMs = 10'000;
    static constexpr uint32_t PollMs = 250;

    // Called on the polling thread for a hang: the subject and how long it has been silent (ms).
    using HangHandler = std::function<void(Subject subject, uint32_t silentMs)>;
    using DebuggerProbe = std::function<bool()>;

    // `debuggerAttached` defaults to Os::isDebuggerAttached().
    Watchdog(Os::Clock& clock, HangHandler onHang, DebuggerProbe debuggerAttached = {});
    ~Watchdog(); // stops the polling thread
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void beat(Subject subject);
    // The subject waits for work: not watched until its next beat.
    void rest(Subject subject);
    void suspend(Subject subject);
    void resume(Subject subject);
    bool isSuspended(Subject subject) const;

    // The thread whose silence a subject's hang is; none until set.
    void setSubjectThread(Subject subject, Os::ThreadHandle thread);
    std::optional<Os::ThreadHandle> subjectThread(Subject subject) const;

    // One check at the clock's current time: reports every watched, unsuspended subject silent for
    // more than LimitMs that has not been reported since its last beat. Returns the number reported.
    int poll();

    // Starts / stops the thread ("Watchdog") that polls every PollMs.
    void start();
    void stop();

    // Subject name for reports: "main thread", "simulation thread".
    static const char* subjectName(Subject subject);

private:
    struct State {
        bool watched = false;  // has beaten (or been re-armed) at least once
        bool reported = false; // the current silence was reported
        int suspensions = 0;
        uint32_t lastBeatMs = 0;
        std::optional<Os::ThreadHandle> thread;
    };

    Os::Clock& m_clock;
    HangHandler m_onHang;
    DebuggerProbe m_debuggerAttached;
    mutable std::mutex m_mutex;
    std::array<State, SubjectCount> m_states;
    std::unique_ptr<Os::JoinableThread> m_thread;
};
