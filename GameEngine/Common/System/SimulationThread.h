#pragma once
// The optional simulation thread: it runs only the logic step that the main thread hands over,
// while the main thread waits. An exception the step raises (an engine error code or any other) is
// caught on the simulation thread and raised again on the main thread, so the engine's update
// wrapper reports it as if the step had run there.
//
// While a step runs on the simulation thread, all logic code, drawables, particle systems and the
// audio admission run there and the main thread does nothing else: none of them takes a lock for
// that. The hand-over itself orders memory both ways (everything the main thread wrote before
// runStep is visible to the step, everything the step wrote is visible after runStep returns).
//
// Disabled (the default), runStep runs the step on the calling thread. The thread starts with the
// floating-point state of the thread that creates it.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class Watchdog;

// Receives the id of the thread that takes over the logic step, and afterwards the main thread's
// id. The display registers one to track the renderer's owning thread.
using SimulationHandOverCallback = std::function<void(std::thread::id)>;

// Registers the one hand-over callback; an empty function removes it. Main thread only.
void setSimulationHandOverCallback(SimulationHandOverCallback callback);

class SimulationThread {
public:
    // `enabled` starts the thread (named "Simulation"). A watchdog, when given, is told the thread
    // and watches the simulation subject while a step runs: a beat as the step is handed over, a
    // rest when it has ended (waiting for the next step, however long the logic is held, is no
    // hang).
    explicit SimulationThread(bool enabled, Watchdog* watchdog = nullptr);
    // Ends the thread; must not be called while a step runs.
    ~SimulationThread();
    SimulationThread(const SimulationThread&) = delete;
    SimulationThread& operator=(const SimulationThread&) = delete;

    bool enabled() const { return m_thread.joinable(); }
    std::thread::id threadId() const { return m_thread.get_id(); }

    // Runs `step` to its end (on the simulation thread when enabled; the caller waits). When
    // enabled, calls the hand-over callback with the simulation thread's id before and the caller's
    // id after the step. Rethrows whatever the step threw.
    void runStep(const std::function<void()>& step);

private:
    void threadMain();

    Watchdog* const m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_step = nullptr; // the step handed over, null when idle
    bool m_done = false;
    bool m_stop = false;
    std::exception_ptr m_exception;
    std::thread m_thread; // last: starts after the members above exist
};
