#pragma once
// The hardware hint: at start-up the engine decides whether the main menu should tell the user that
// the processor is small for the game. The engine owns one HardwareHint and answers
// hardwareHintPending / clearHardwareHint from it.

#include "Platform/Os/Topology.h"

#include <optional>
#include <string>

class HardwareHint {
public:
    struct Inputs {
        Os::ProcessorTopology topology;
        std::optional<std::string> hintSetting;  // setting "General.HardwareHint"; none when missing
        std::optional<std::string> shownSetting; // setting "Hints.HardwareHintShown"
        bool runner = false;                     // -runner
        int quitAfterFrames = 0;                 // -quitAfter (0: not given)
    };

    // At most this many cores or hardware threads count as a small processor.
    static constexpr int MaxSmallCores = 3;
    static constexpr int MaxSmallThreads = 7;

    // True when the hint setting is "yes" (any case) or missing, the shown setting is not "yes", the
    // run is neither a runner run nor has a quit-after count, and the processor has at most 3 cores
    // or at most 7 hardware threads.
    static bool shouldShow(const Inputs& inputs);

    // Engine start-up: keeps the topology and sets the flag from shouldShow.
    void decide(const Inputs& inputs);

    // The flag, with the processor's cores and hardware threads.
    bool pending(int& cores, int& threads) const;
    void clear() { m_pending = false; }

private:
    Os::ProcessorTopology m_topology;
    bool m_pending = false;
};
