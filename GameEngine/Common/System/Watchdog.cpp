/*
 * Keeps one State per subject under m_mutex and compares the time of its last beat with the clock
 * on every poll. beat, rest, suspend and resume only change that state; poll alone decides that a
 * subject hangs, and it calls the handler after releasing the lock. start runs poll on a thread of
 * its own, but a caller may also poll directly.
 */
#include "GameEngine/Common/System/Watchdog.h"

#include "Platform/Os/Processes.h"

#include <vector>

// An empty probe is replaced because poll calls it untested, and calling an empty std::function
// throws. An empty onHang is allowed: poll tests it and still counts the hang.
Watchdog::Watchdog(Os::Clock& clock, HangHandler onHang, DebuggerProbe debuggerAttached)
    : m_clock(clock), m_onHang(std::move(onHang)),
      m_debuggerAttached(debuggerAttached ? std::move(debuggerAttached) : DebuggerProbe(Os::isDebuggerAttached))
{}

Watchdog::~Watchdog()
{
    stop();
}

const char* Watchdog::subjectName(Subject subject)
{
    return subject == MainThreadSubject ? "main thread" : "simulation thread";
}

void Watchdog::beat(Subject subject)
{
    if (subject < 0 || subject >= SubjectCount)
        return;
    std::lock_guard lock(m_mutex);
    State& state = m_states[subject];
    state.watched = true;
    // Ends the reported silence, so the next one is reported anew. Open suspensions are left
    // alone.
    state.reported = false;
    state.lastBeatMs = m_clock.multimediaTimeMs();
}

void Watchdog::rest(Subject subject)
{
    if (subject < 0 || subject >= SubjectCount)
        return;
    std::lock_guard lock(m_mutex);
    m_states[subject].watched = false;
}

void Watchdog::setSubjectThread(Subject subject, Os::ThreadHandle thread)
{
    if (subject < 0 || subject >= SubjectCount)
        return;
    std::lock_guard lock(m_mutex);
    m_states[subject].thread = thread;
}

std::optional<Os::ThreadHandle> Watchdog::subjectThread(Subject subject) const
{
    if (subject < 0 || subject >= SubjectCount)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    return m_states[subject].thread;
}

void Watchdog::suspend(Subject subject)
{
    if (subject < 0 || subject >= SubjectCount)
        return;
    std::lock_guard lock(m_mutex);
    ++m_states[subject].suspensions;
}

void Watchdog::resume(Subject subject)
{
    if (subject < 0 || subject >= SubjectCount)
        return;
    std::lock_guard lock(m_mutex);
    State& state = m_states[subject];
    if (state.suspensions == 0)
        return;
    // A watched subject (watched before the suspension, or beaten during it) is watched again from
    // now; one that is not (the simulation subject while the steps run on the main thread, or
    // between two steps) stays unwatched until its next beat.
    if (--state.suspensions == 0 && state.watched) {
        state.reported = false;
        state.lastBeatMs = m_clock.multimediaTimeMs();
    }
}

bool Watchdog::isSuspended(Subject subject) const
{
    if (subject < 0 || subject >= SubjectCount)
        return false;
    std::lock_guard lock(m_mutex);
    return m_states[subject].suspensions > 0;
}

int Watchdog::poll()
{
    struct Hang {
        Subject subject;
        uint32_t silentMs;
    };
    std::vector<Hang> hangs;
    {
        std::lock_guard lock(m_mutex);
        const uint32_t now = m_clock.multimediaTimeMs();
        for (int i = 0; i < SubjectCount; ++i) {
            State& state = m_states[i];
            if (!state.watched || state.reported || state.suspensions > 0)
                continue;
            // A silence of exactly 10000 ms still passes, 10001 does not. Across the wrap, a beat
            // at 0xFFFFFF00 and a poll at 0x00002800 are 10496 ms apart.
            const uint32_t silent = Os::elapsedMilliseconds(now, state.lastBeatMs);
            if (silent <= LimitMs)
                continue;
            state.reported = true;
            hangs.push_back({static_cast<Subject>(i), silent});
        }
    }
    // The subjects are already marked as reported here, so a hang found under a debugger stays
    // unreported after it detaches, until a beat or a re-arming resume.
    if (hangs.empty() || m_debuggerAttached())
        return 0;
    // Runs without m_mutex, which is not recursive, so the handler can call subjectThread or
    // isSuspended.
    for (const Hang& hang : hangs) {
        if (m_onHang)
            m_onHang(hang.subject, hang.silentMs);
    }
    return static_cast<int>(hangs.size());
}

void Watchdog::start()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<Os::JoinableThread>("Watchdog", [this](const std::atomic<bool>& stopRequested) {
        while (!stopRequested.load()) {
            Os::systemClock().sleepMilliseconds(PollMs);
            if (!stopRequested.load())
                poll();
        }
    });
}

void Watchdog::stop()
{
    if (!m_thread)
        return;
    // The thread's function uses this object through its captured pointer, so it has to end before
    // the members go. It may first sleep out its current PollMs.
    m_thread->stop(Os::JoinableThread::DefaultStopTimeoutMs);
    m_thread.reset();
}
