/*
 * Keeps one tunnel tracker per cave index, so callers naming the same index get the same tracker.
 * addCaveIndex creates trackers on demand; trackerForCaveIndex and canChangeCaveIndex only look
 * them up. A tracker's position in the list is its cave index, and saving and loading preserve it.
 */
#include "GameEngine/GameLogic/System/CaveSystem.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

CaveSystem::CaveSystem()
{
    if (TheCaveSystem == nullptr)
        TheCaveSystem = this;
}

CaveSystem::~CaveSystem()
{
    m_trackers.clear();
    clearSingleton(TheCaveSystem, this);
}

void CaveSystem::reset()
{
    // Destroys the trackers, so pointers obtained from trackerForCaveIndex dangle afterwards.
    m_trackers.clear();
}

bool CaveSystem::addCaveIndex(int32_t index)
{
    if (index < 0 || index > MAX_CAVE_INDEX) {
        logFormat(LogCategory::Logic, LogLevel::Error, "cave index %d refused: cave indices run from 0 to %d", index,
                  MAX_CAVE_INDEX);
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    // Adding index 5 to a list of two grows it to six and leaves slots 2 to 4 null.
    if (at >= m_trackers.size())
        m_trackers.resize(at + 1);
    if (m_trackers[at] == nullptr)
        m_trackers[at].reset(new TunnelTracker());
    return true;
}

TunnelTracker* CaveSystem::trackerForCaveIndex(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_trackers.size())
        return nullptr;
    return m_trackers[static_cast<std::size_t>(index)].get();
}

bool CaveSystem::canChangeCaveIndex(int32_t oldIndex, int32_t newIndex) const
{
    if (const TunnelTracker* old = trackerForCaveIndex(oldIndex); old != nullptr && old->getContainCount() > 0)
        return false;
    // A null or out-of-range slot counts as unoccupied, so the new index need not be registered
    // yet.
    if (const TunnelTracker* target = trackerForCaveIndex(newIndex))
        return target->getContainCount() == 0;
    return true;
}

void CaveSystem::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    auto count = static_cast<uint16_t>(m_trackers.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_SAVE || xfer.mode() == XFER_MODE_CRC) {
        for (std::unique_ptr<TunnelTracker>& tracker : m_trackers) {
            if (tracker != nullptr) {
                xfer.xferSnapshot(tracker.get());
            } else {
                // A null slot still writes a record, keeping later trackers at their index; it
                // loads back as a real tracker.
                TunnelTracker empty;
                xfer.xferSnapshot(&empty);
            }
        }
        return;
    }
    // Loading appends, so leftover entries would shift every loaded index.
    if (!m_trackers.empty())
        throw SAVE_CODE_INVALID_DATA;
    for (uint16_t i = 0; i < count; ++i) {
        m_trackers.emplace_back(new TunnelTracker());
        xfer.xferSnapshot(m_trackers.back().get());
    }
}
