/*
 * Passes one step at a time to a worker thread, using one mutex and one condition variable for
 * both directions. runStep publishes a pointer to the step and sleeps until m_done; threadMain
 * wakes on the pointer, runs the step and hands back its exception, if there was one.
 */
#include "GameEngine/Common/System/SimulationThread.h"

#include "GameEngine/Common/System/Watchdog.h"
#include "Platform/Os/Threads.h"

#include <cfenv>
#include <utility>

namespace {

// The registered hand-over callback; read and written on the main thread only.
SimulationHandOverCallback& handOverCallback()
{
    static SimulationHandOverCallback callback;
    return callback;
}

} // namespace

void setSimulationHandOverCallback(SimulationHandOverCallback callback)
{
    handOverCallback() = std::move(callback);
}

SimulationThread::SimulationThread(bool enabled, Watchdog* watchdog) : m_watchdog(watchdog)
{
    if (!enabled)
        return;
    std::fenv_t state;
    std::fegetenv(&state);
    m_thread = std::thread([this, state] {
        std::fesetenv(&state);
        Os::beginEngineThread("Simulation");
        threadMain();
    });
    if (m_watchdog != nullptr)
        m_watchdog->setSubjectThread(Watchdog::SimulationThreadSubject, m_thread.native_handle());
}

SimulationThread::~SimulationThread()
{
    if (!m_thread.joinable())
        return;
    {
        // Set under the mutex, so the worker cannot miss the change between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SimulationThread::threadMain()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_step != nullptr; });
        // A step already handed over is run before a stop is obeyed; the next wait then returns at
        // once.
        if (m_step == nullptr)
            return; // stop requested while idle
        const std::function<void()>* step = m_step;
        // The step runs unlocked. Its pointer stays valid because runStep does not return before
        // m_done is set.
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*step)();
        } catch (...) {
            // An exception that left the thread's function would end the process through
            // std::terminate.
            thrown = std::current_exception();
        }
        lock.lock();
        m_exception = thrown;
        m_step = nullptr;
        m_done = true;
        m_changed.notify_all();
    }
}

void SimulationThread::runStep(const std::function<void()>& step)
{
    if (!m_thread.joinable()) {
        step();
        return;
    }
    const SimulationHandOverCallback& callback = handOverCallback();
    if (callback)
        callback(m_thread.get_id());
    if (m_watchdog != nullptr)
        m_watchdog->beat(Watchdog::SimulationThreadSubject);

    std::exception_ptr thrown;
    {
        std::unique_lock lock(m_mutex);
        m_step = &step;
        m_done = false;
        m_changed.notify_all();
        // Waiting releases the mutex, which is what lets the worker pick up the step.
        m_changed.wait(lock, [this] { return m_done; });
        // The swap also leaves m_exception null for the next step.
        std::swap(thrown, m_exception);
    }

    if (m_watchdog != nullptr)
        m_watchdog->rest(Watchdog::SimulationThreadSubject); // waiting for the next step is no hang
    if (callback)
        callback(std::this_thread::get_id());
    // Rethrown last, so the watchdog rests and the callback gets the caller's id even when the
    // step failed.
    if (thrown)
        std::rethrow_exception(thrown);
}
