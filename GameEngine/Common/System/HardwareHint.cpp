/*
 * Decides from settings, run options and processor size whether a hint is due, and keeps the
 * answer with the topology for later queries.
 */
#include "GameEngine/Common/System/HardwareHint.h"

#include "GameEngine/Common/System/TextValues.h"

bool HardwareHint::shouldShow(const Inputs& inputs)
{
    const bool enabled = !inputs.hintSetting || isYes(inputs.hintSetting);
    if (!enabled || isYes(inputs.shownSetting) || inputs.runner || inputs.quitAfterFrames > 0)
        return false;
    // Either limit is enough: 4 cores with 4 threads qualifies, 4 cores with 8 does not.
    return inputs.topology.cores <= MaxSmallCores || inputs.topology.hardwareThreads <= MaxSmallThreads;
}

void HardwareHint::decide(const Inputs& inputs)
{
    m_topology = inputs.topology;
    m_pending = shouldShow(inputs);
}

bool HardwareHint::pending(int& cores, int& threads) const
{
    cores = m_topology.cores;
    threads = m_topology.hardwareThreads;
    return m_pending;
}
