/*
 * Holds received datagrams in a queue to act out a bad network. submit() draws loss, delay,
 * reordering and duplication in that order and queues up to two copies; takeDue() later hands them
 * back one at a time. Outcomes come from the counter behind draw(), so they repeat only when the
 * seed, the settings and the sequence of submissions do.
 */
#include "GameEngine/Network/NetConditionSimulator.h"

#include <algorithm>

namespace {

// Signed difference of two 32-bit millisecond timer values, right across the wrap.
int32_t timerDifference(uint32_t later, uint32_t earlier)
{
    // Unsigned subtraction wraps, so later 5 and earlier 0xFFFFFFFB give 10. The sign is right
    // while the two times lie less than 2^31 ms apart.
    return int32_t(later - earlier);
}

} // namespace

void NetConditionSimulator::configure(const NetConditionSettings& settings)
{
    m_settings = settings;
    m_settings.delay = std::min(settings.delay, MaxMilliseconds);
    m_settings.jitter = std::min(settings.jitter, MaxMilliseconds);
    m_settings.loss = std::min(settings.loss, MaxPercent);
    m_settings.duplicate = std::min(settings.duplicate, MaxPercent);
    m_settings.reorder = std::min(settings.reorder, MaxPercent);
    m_statistics = Statistics{};
    m_queue.clear();
    m_counter = 0;
    m_nextSequence = 0;
}

void NetConditionSimulator::clear()
{
    // m_counter is kept, so the random outcomes carry on instead of starting again.
    m_queue.clear();
    m_nextSequence = 0;
}

uint32_t NetConditionSimulator::draw()
{
    uint64_t x = (m_counter++ ^ (uint64_t(m_settings.seed) << 32)) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((x ^ (x >> 31)) >> 32);
}

bool NetConditionSimulator::chance(uint32_t percent)
{
    // This return uses up no draw, so setting a percentage to zero shifts the values that later
    // calls get.
    if (percent == 0)
        return false;
    return draw() % 100 < percent;
}

uint32_t NetConditionSimulator::drawDelay()
{
    if (m_settings.jitter == 0)
        return m_settings.delay;
    return m_settings.delay + draw() % (m_settings.jitter + 1);
}

bool NetConditionSimulator::enqueue(uint32_t due, const uint8_t* bytes, std::size_t length, uint32_t peerId,
                                    uint16_t value, uint8_t flag)
{
    if (m_queue.size() >= MaxQueued) {
        ++m_statistics.queueOverflows;
        return false;
    }
    PendingDatagram& pending = m_queue.emplace_back();
    pending.due = due;
    pending.sequence = m_nextSequence++;
    if (length > 0)
        pending.bytes.assign(bytes, bytes + length);
    pending.peerId = peerId;
    pending.value = value;
    pending.flag = flag;
    return true;
}

int NetConditionSimulator::submit(const uint8_t* bytes, std::size_t length, uint32_t peerId, uint16_t value,
                                  uint32_t now, uint8_t flag)
{
    ++m_statistics.received;
    if (bytes == nullptr && length > 0)
        return 0;
    if (chance(m_settings.loss)) {
        ++m_statistics.lost;
        return 0;
    }
    uint32_t delay = drawDelay();
    if (chance(m_settings.reorder)) {
        // Jitter 5 adds 20 ms and jitter 50 adds 100, more than the jitter alone can move a
        // datagram.
        delay += std::max(MinReorderDelay, 2 * m_settings.jitter);
        ++m_statistics.reordered;
    }
    const int queued = enqueue(now + delay, bytes, length, peerId, value, flag) ? 1 : 0;
    // The second copy draws its own delay, without the reorder addition. If the first copy found
    // the queue full, so does this one, and the result is 0.
    if (chance(m_settings.duplicate) && enqueue(now + drawDelay(), bytes, length, peerId, value, flag)) {
        ++m_statistics.duplicated;
        return queued + 1;
    }
    return queued;
}

bool NetConditionSimulator::takeDue(uint32_t now, PendingDatagram& out)
{
    auto chosen = m_queue.end();
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (timerDifference(now, it->due) < 0)
            continue;
        // Queue order is sequence order, so the first of equal due times has the lowest sequence.
        if (chosen == m_queue.end() || timerDifference(it->due, chosen->due) < 0)
            chosen = it;
    }
    if (chosen == m_queue.end())
        return false;
    out = std::move(*chosen);
    // erase() keeps the order of the rest, which the tie rule above depends on.
    m_queue.erase(chosen);
    ++m_statistics.delivered;
    return true;
}
