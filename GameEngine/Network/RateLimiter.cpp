/*
 * Limits how many datagrams are served, with one token bucket per peer id and a shared one as
 * fallback. allow() finds the peer's slot or claims one and draws from it; only when no slot can
 * be had does the datagram draw on the shared bucket. Another peer cannot take over a slot while
 * it is marked trusted. init() has to run first, because the default rate of 0 lets everything
 * through.
 */
#include "GameEngine/Network/RateLimiter.h"

#include <algorithm>

void RateLimiter::init(uint32_t rate, uint32_t burst, uint32_t sharedRate, uint32_t sharedBurst)
{
    m_rate = rate;
    m_burst = burst;
    m_sharedRate = sharedRate;
    m_sharedBurst = sharedBurst;
    m_slots.fill(Bucket{});
    m_shared = Bucket{};
    m_shared.tokens = uint32_t(std::min<uint64_t>(uint64_t(sharedBurst) * TokensPerDatagram, UINT32_MAX));
    m_shared.inUse = true;
    m_allowedCount = m_rateDroppedCount = m_slotDroppedCount = 0;
}

bool RateLimiter::takeToken(Bucket& bucket, uint32_t rate, uint32_t burst, uint32_t now)
{
    // The signed difference works across the timer's wrap: lastRefill 4294967290 and now 5 give 11
    // ms. A negative result means the timer stepped back and earns nothing.
    const int32_t difference = int32_t(now - bucket.lastRefill);
    const uint64_t elapsed = difference < 0 ? 0 : std::min<uint64_t>(uint64_t(difference), MaxCreditMilliseconds);
    bucket.lastRefill = now;
    // 64-bit: up to 60,000 ms x 2^32 units, and a burst up to 2^32 x 1000, stay far below 2^64.
    const uint64_t capacity = std::min<uint64_t>(uint64_t(burst) * TokensPerDatagram, UINT32_MAX);
    const uint64_t tokens = std::min<uint64_t>(uint64_t(bucket.tokens) + elapsed * rate, capacity);
    // A refusal still stores the refill, so fractions add up: at rate 50, an empty bucket asked
    // every 10 ms holds 500, then 1000, and passes.
    if (tokens < TokensPerDatagram) {
        bucket.tokens = uint32_t(tokens);
        return false;
    }
    bucket.tokens = uint32_t(tokens - TokensPerDatagram);
    return true;
}

RateLimiter::Bucket* RateLimiter::findSlot(uint32_t peerId)
{
    for (Bucket& slot : m_slots) {
        if (slot.inUse && slot.peerId == peerId)
            return &slot;
    }
    return nullptr;
}

const RateLimiter::Bucket* RateLimiter::slotOf(uint32_t peerId) const
{
    return const_cast<RateLimiter*>(this)->findSlot(peerId);
}

void RateLimiter::setUpSlot(Bucket& slot, uint32_t peerId, uint32_t now) const
{
    slot = Bucket{};
    slot.peerId = peerId;
    slot.inUse = true;
    slot.lastRefill = now;
    slot.tokens = uint32_t(std::min<uint64_t>(uint64_t(m_burst) * TokensPerDatagram, UINT32_MAX));
}

RateLimiter::Bucket* RateLimiter::idlestUntrusted(uint32_t now, uint32_t minimumIdle)
{
    Bucket* idlest = nullptr;
    uint32_t idlestFor = 0;
    for (Bucket& slot : m_slots) {
        if (!slot.inUse || slot.trusted)
            continue;
        // takeToken() moves lastRefill on refusals too, so a source that keeps sending does not
        // grow idle and trade its drained bucket for a full one.
        const uint32_t idle = now - slot.lastRefill;
        if (idle >= minimumIdle && (idlest == nullptr || idle > idlestFor)) {
            idlest = &slot;
            idlestFor = idle;
        }
    }
    return idlest;
}

// Callers run findSlot() first, since nothing here notices that the peer already has a slot.
RateLimiter::Bucket* RateLimiter::claimSlot(uint32_t peerId, uint32_t now)
{
    Bucket* slot = nullptr;
    for (Bucket& candidate : m_slots) {
        if (!candidate.inUse) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr)
        slot = idlestUntrusted(now, SlotIdleMilliseconds);
    if (slot != nullptr)
        setUpSlot(*slot, peerId, now);
    return slot;
}

bool RateLimiter::allow(uint32_t peerId, uint32_t now)
{
    if (m_rate == 0)
        return true;
    Bucket* slot = findSlot(peerId);
    if (slot == nullptr)
        slot = claimSlot(peerId, now);
    if (slot != nullptr) {
        if (takeToken(*slot, m_rate, m_burst, now)) {
            ++m_allowedCount;
            return true;
        }
        ++m_rateDroppedCount;
        return false;
    }
    if (m_sharedRate > 0 && takeToken(m_shared, m_sharedRate, m_sharedBurst, now)) {
        ++m_allowedCount;
        return true;
    }
    ++m_slotDroppedCount;
    return false;
}

void RateLimiter::setTrusted(uint32_t peerId, bool trusted, uint32_t now)
{
    if (Bucket* slot = findSlot(peerId)) {
        slot->trusted = trusted;
        return;
    }
    if (!trusted)
        return;
    Bucket* slot = claimSlot(peerId, now);
    if (slot == nullptr) {
        // No slot was free or idle for 10 s. A minimum of 0 lets a trusted peer displace an
        // untrusted one that is still active.
        slot = idlestUntrusted(now, 0);
        if (slot == nullptr)
            return; // every slot is trusted
        setUpSlot(*slot, peerId, now);
    }
    // Set last, because setUpSlot() resets the mark.
    slot->trusted = true;
}

void RateLimiter::clearTrustedMarks()
{
    for (Bucket& slot : m_slots)
        slot.trusted = false;
}
