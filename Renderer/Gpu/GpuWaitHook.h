#pragma once
// Waits for the GPU, told to a program's hang detector. A wait for the GPU that has run one more
// slice without the GPU finishing calls the slice hook on the waiting thread, and every wait for the
// GPU (a fence wait, a present) is bracketed by the begin and end hooks, so the hang detector sees a
// thread waiting for a GPU that still works (a CPU driver compiling shader variants for the first
// frames, which on a loaded machine may hold a single driver call for many seconds beyond its own
// time-out), not a hung one. The fence waits stay bounded by their own time limit. Thread-safe.

#include <atomic>

namespace GpuWait {

using Hook = void (*)();

inline std::atomic<Hook> hook{nullptr};
inline std::atomic<Hook> beginHook{nullptr};
inline std::atomic<Hook> endHook{nullptr};

// Null takes the hook away.
inline void Set_Hook(Hook what)
{
    hook.store(what);
}
// The hooks that bracket a wait; null takes them away.
inline void Set_Wait_Hooks(Hook begin, Hook end)
{
    beginHook.store(begin);
    endHook.store(end);
}

inline void Slice_Passed()
{
    if (const Hook what = hook.load())
        what();
}

// One wait for the GPU, from construction to destruction. Waits nest.
class Scope {
public:
    Scope()
    {
        if (const Hook what = beginHook.load())
            what();
    }
    ~Scope()
    {
        if (const Hook what = endHook.load())
            what();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace GpuWait
