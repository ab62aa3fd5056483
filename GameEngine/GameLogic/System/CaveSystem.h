#pragma once
// CaveSystem (TheCaveSystem): one TunnelTracker per cave index, so every cave of an index shares its
// passengers. The array owns the trackers; an index below the highest registered one that no cave
// registered holds none.
//
// Indices run from 0 to MAX_CAVE_INDEX (the saved entry count is 16 bits); registering any other
// index is refused with one engine-log line, and lookups treat it as an index without a network.
//
// Save block, version 1: version byte; the entry count (unsigned 16); each entry's tracker snapshot
// in index order. An entry without a tracker is saved as an empty tracker, so a load gives every
// entry one.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <memory>
#include <vector>

class TunnelTracker;

class CaveSystem : public SubsystemInterface, public Snapshot {
public:
    static constexpr uint8_t SAVE_VERSION = 1;
    static constexpr int32_t MAX_CAVE_INDEX = 65534;

    CaveSystem();
    // Deletes every tracker; clears TheCaveSystem when it names this one.
    ~CaveSystem() override;

    void init() override {}
    // Deletes every tracker and empties the array.
    void reset() override;

    // Makes sure the index has a tracker: the array grows with empty entries to one past the index;
    // an entry that holds a tracker is kept. False (and a log line) for an index outside
    // 0..MAX_CAVE_INDEX.
    bool addCaveIndex(int32_t index);
    // Null for a negative index, one beyond the array or an entry without a tracker.
    TunnelTracker* trackerForCaveIndex(int32_t index) const;
    // False while either network holds anything; an index without a tracker is an empty network.
    bool canChangeCaveIndex(int32_t oldIndex, int32_t newIndex) const;
    std::size_t getEntryCount() const { return m_trackers.size(); }

    void crc(Xfer&) override {}
    // Loading needs an empty array (else SaveCode 6).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    std::vector<std::unique_ptr<TunnelTracker>> m_trackers;
};
