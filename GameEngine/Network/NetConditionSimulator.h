#pragma once
// Bad-network simulation on the receive side: loses, delays, jitters, reorders and duplicates
// datagrams, reproducibly from a seed. The transport passes each received datagram to submit() and
// takes the due ones with takeDue() at the end of each receive pass.
//
// Random draws are the SplitMix64 output function over a counter (so one seed gives one sequence
// of outcomes); times are the caller's 32-bit millisecond timer values, compared across the wrap.
// Owned by the transport and used only from its receive path.

#include <cstddef>
#include <cstdint>
#include <vector>

struct NetConditionSettings {
    uint32_t delay = 0;     // ms, at most 10,000
    uint32_t jitter = 0;    // ms, at most 10,000
    uint32_t loss = 0;      // percent
    uint32_t duplicate = 0; // percent
    uint32_t reorder = 0;   // percent
    uint32_t seed = 0;

    // Any of delay, jitter, loss, duplicate or reorder is above zero.
    bool active() const { return delay > 0 || jitter > 0 || loss > 0 || duplicate > 0 || reorder > 0; }
};

// A queued copy of a received datagram with what the transport keeps with it.
struct PendingDatagram {
    uint32_t due = 0;      // ms
    uint64_t sequence = 0; // queue order
    std::vector<uint8_t> bytes;
    uint32_t peerId = 0;
    uint16_t value = 0;
    uint8_t flag = 0;
};

class NetConditionSimulator {
public:
    static constexpr uint32_t MaxMilliseconds = 10'000;
    static constexpr uint32_t MaxPercent = 100;
    static constexpr std::size_t MaxQueued = 4096;
    static constexpr uint32_t MinReorderDelay = 20; // ms added to a reordered datagram, at least

    struct Statistics {
        uint64_t received = 0;
        uint64_t lost = 0;
        uint64_t queueOverflows = 0;
        uint64_t duplicated = 0;
        uint64_t reordered = 0;
        uint64_t delivered = 0;
    };

    // Takes the settings (delay and jitter clamped to 10,000, percentages to 100), zeroes the
    // statistics, the random counter and the sequence, and empties the queue.
    void configure(const NetConditionSettings& settings);
    // Empties the queue and zeroes the sequence.
    void clear();

    // The next random value: the upper 32 bits of SplitMix64's output for the counter.
    uint32_t draw();
    // r mod 100 < percent; false without a draw for 0.
    bool chance(uint32_t percent);
    // The delay, plus r mod (jitter + 1) when there is jitter.
    uint32_t drawDelay();

    // Copies queued: 0 (lost, refused or queue full), 1, or 2 (duplicated).
    int submit(const uint8_t* bytes, std::size_t length, uint32_t peerId, uint16_t value, uint32_t now, uint8_t flag);
    // Queues a copy due at `due`; false (and an overflow counted) when 4096 are queued.
    bool enqueue(uint32_t due, const uint8_t* bytes, std::size_t length, uint32_t peerId, uint16_t value, uint8_t flag);
    // The queued datagram with the earliest reached due time (lowest sequence on a tie), removed.
    bool takeDue(uint32_t now, PendingDatagram& out);

    const NetConditionSettings& settings() const { return m_settings; }
    const Statistics& statistics() const { return m_statistics; }
    std::size_t queuedCount() const { return m_queue.size(); }

private:
    NetConditionSettings m_settings;
    Statistics m_statistics;
    std::vector<PendingDatagram> m_queue;
    uint64_t m_counter = 0;
    uint64_t m_nextSequence = 0;
};
