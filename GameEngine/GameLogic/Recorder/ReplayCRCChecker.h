#pragma once
// The playback's comparison of the logic CRCs stored in a replay with those the running logic
// produces. The first two logic frames may give CRCs on one side that the other lacks, so the two
// sequences are aligned first: the replay's first CRCs are matched against the local queue at
// every offset the early local entries (frames up to 2) allow; one matching offset, or eight
// pending replay CRCs, settles it (the smallest matching offset wins). After that each replay CRC
// is held against the oldest local one.
//
// Logic thread.

#include <cstdint>
#include <deque>
#include <vector>

class ReplayCRCChecker {
public:
    // Pending replay CRCs at which an ambiguous alignment is decided.
    static constexpr std::size_t DECIDE_AFTER = 8;
    // Local entries of frames up to this one may be extra.
    static constexpr uint32_t EARLY_FRAMES = 2;

    explicit ReplayCRCChecker(int32_t recordingSlot = -1) : m_recordingSlot(recordingSlot) {}

    // A CRC the running logic produced at `frame`.
    void addLocalCRC(uint32_t crc, uint32_t frame) { m_localCRCs.push_back({crc, frame}); }

    struct Comparison {
        bool matched = true;
        uint32_t localCRC = 0; // the local CRC the replay CRC was held against; 0 when none
    };
    // One CRC from the replay.
    Comparison compare(uint32_t replayCRC);

    int32_t getRecordingSlot() const { return m_recordingSlot; }
    bool isAligned() const { return m_aligned; }
    bool isDesyncReported() const { return m_desyncReported; }
    void setDesyncReported() { m_desyncReported = true; }
    std::size_t localCount() const { return m_localCRCs.size(); }
    std::size_t pendingCount() const { return m_pendingReplayCRCs.size(); }

private:
    struct LocalCRC {
        uint32_t crc;
        uint32_t frame;
    };
    Comparison compareAligned(uint32_t replayCRC);

    bool m_desyncReported = false;
    std::deque<LocalCRC> m_localCRCs;
    std::vector<uint32_t> m_pendingReplayCRCs;
    bool m_aligned = false;
    int32_t m_recordingSlot;
};
