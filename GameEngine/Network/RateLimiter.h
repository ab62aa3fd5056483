#pragma once
// Token buckets that bound the work received datagrams cause, per source peer id: 64 slots and one
// bucket that sources without a slot share. Tokens are counted in thousandths of a datagram: one
// datagram costs 1000 units, a bucket holds at most burst x 1000 and gains `rate` units per elapsed
// millisecond (rate is datagrams per second).
//
// Times are the caller's 32-bit millisecond timer values, compared across its wrap. No allocation,
// no locking: each limiter belongs to one owner on one thread.

#include <array>
#include <cstdint>

class RateLimiter {
public:
    static constexpr std::size_t SlotCount = 64;
    static constexpr uint32_t TokensPerDatagram = 1000;
    static constexpr uint32_t MaxCreditMilliseconds = 60'000;
    static constexpr uint32_t SlotIdleMilliseconds = 10'000; // an untrusted slot idle this long is reused

    struct Bucket {
        uint32_t peerId = 0;
        uint32_t lastRefill = 0; // ms
        uint32_t tokens = 0;     // thousandths of a datagram
        bool trusted = false;
        bool inUse = false;
    };

    // Per-source and shared rate (datagrams per second) and burst (datagrams). Clears the slots,
    // fills the shared bucket, zeroes the statistics. A per-source rate of 0 turns limiting off.
    void init(uint32_t rate, uint32_t burst, uint32_t sharedRate, uint32_t sharedBurst);

    // True when a datagram from `peerId` may be handled now.
    bool allow(uint32_t peerId, uint32_t now);

    // Marks the peer's slot trusted or not; a peer without a slot gets one when `trusted` is set,
    // taking the untrusted slot idle longest when none is free. With every slot trusted nothing
    // happens.
    void setTrusted(uint32_t peerId, bool trusted, uint32_t now);

    // Clears the trusted mark of every slot.
    void clearTrustedMarks();

    // A free slot, else the untrusted slot idle longest of those idle at least 10 s; null when
    // none. The slot is set up for the peer with a full bucket.
    Bucket* claimSlot(uint32_t peerId, uint32_t now);

    // Refills the bucket for the time since its last refill (at most 60 s of credit, none when the
    // timer stepped back) and takes one datagram's tokens; false when there are not enough.
    static bool takeToken(Bucket& bucket, uint32_t rate, uint32_t burst, uint32_t now);

    uint64_t allowedCount() const { return m_allowedCount; }
    uint64_t rateDroppedCount() const { return m_rateDroppedCount; }
    uint64_t slotDroppedCount() const { return m_slotDroppedCount; }
    const Bucket* slotOf(uint32_t peerId) const;

private:
    Bucket* findSlot(uint32_t peerId);
    void setUpSlot(Bucket& slot, uint32_t peerId, uint32_t now) const;
    // The untrusted in-use slot with the oldest refill, at least `minimumIdle` ms back; or null.
    Bucket* idlestUntrusted(uint32_t now, uint32_t minimumIdle);

    uint32_t m_rate = 0, m_burst = 0, m_sharedRate = 0, m_sharedBurst = 0;
    std::array<Bucket, SlotCount> m_slots{};
    Bucket m_shared;
    uint64_t m_allowedCount = 0;
    uint64_t m_rateDroppedCount = 0;
    uint64_t m_slotDroppedCount = 0;
};
