#pragma once
// A wait for the GPU that has run one more slice without the GPU finishing calls this hook on the
// waiting thread, so a program's hang detector sees a thread waiting for a GPU that still works (a CPU
// driver compiling shader variants for the first frames), not a hung one. Thread-safe.

#include <atomic>

namespace GpuWait {

using Hook = void (*)();

inline std::atomic<Hook> hook{nullptr};

// Null takes the hook away.
inline void Set_Hook(Hook what) { hook.store(what); }

inline void Slice_Passed()
{
  if (const Hook what = hook.load()) what();
}

} // namespace GpuWait
