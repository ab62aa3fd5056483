/*
 * Checks the CRCs of a replay against locally computed ones, after working out how many early
 * local CRCs have no partner in the replay. Until that offset is settled, compare holds the replay
 * CRCs back; afterwards each call consumes one local CRC in order.
 */
#include "GameEngine/GameLogic/Recorder/ReplayCRCChecker.h"

ReplayCRCChecker::Comparison ReplayCRCChecker::compareAligned(uint32_t replayCRC)
{
    Comparison result;
    if (m_localCRCs.empty()) {
        result.matched = replayCRC == 0;
        return result;
    }
    result.localCRC = m_localCRCs.front().crc;
    m_localCRCs.pop_front();
    result.matched = result.localCRC == replayCRC;
    return result;
}

ReplayCRCChecker::Comparison ReplayCRCChecker::compare(uint32_t replayCRC)
{
    if (m_aligned)
        return compareAligned(replayCRC);

    m_pendingReplayCRCs.push_back(replayCRC);
    const std::size_t pending = m_pendingReplayCRCs.size();
    std::size_t early = 0;
    while (early < m_localCRCs.size() && m_localCRCs[early].frame <= EARLY_FRAMES)
        ++early;

    std::size_t matches = 0;
    std::size_t smallest = 0;
    // Runs from early down to 0, so smallest ends as the lowest offset that fits.
    for (std::size_t offset = early + 1; offset-- > 0;) {
        if (m_localCRCs.size() < offset + pending)
            continue;
        bool equal = true;
        for (std::size_t i = 0; i < pending && equal; ++i)
            equal = m_localCRCs[offset + i].crc == m_pendingReplayCRCs[i];
        if (equal) {
            ++matches;
            smallest = offset;
        }
    }

    if (matches >= 1) {
        // Several fits stay undecided until DECIDE_AFTER CRCs are pending. With 3 pending and
        // offset 1, 4 local entries are dropped: 1 skipped and 3 already matched.
        if (matches == 1 || pending >= DECIDE_AFTER) {
            m_aligned = true;
            m_localCRCs.erase(m_localCRCs.begin(),
                              m_localCRCs.begin() + static_cast<std::ptrdiff_t>(pending + smallest));
            m_pendingReplayCRCs.clear();
        }
        return {};
    }

    // No offset fits: the sequences are taken as they come, oldest first.
    m_aligned = true;
    std::vector<uint32_t> held;
    held.swap(m_pendingReplayCRCs);
    Comparison result;
    for (uint32_t crc : held) {
        result = compareAligned(crc);
        // Stops here so that a later match cannot overwrite the mismatch being returned.
        if (!result.matched)
            break;
    }
    return result;
}
