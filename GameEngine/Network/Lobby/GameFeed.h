#pragma once
// The game feed's transfer: the host of a running game sends a growing byte stream (the replay being
// recorded) to spectators and returning players in chunks of at most 896 bytes, each receiver with a
// window of acknowledged data and resends; the receiver puts chunks that arrive out of order back in
// stream order and learns from frame marks up to which logic frame the bytes it holds are complete.
//
// Chunks and marks come from other machines: every offset, length and mark is checked; stream
// offsets stay at or below 2^28, and a receiver holds at most its window plus one chunk of bytes
// ahead of its prefix. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

inline constexpr uint32_t FeedChunkBytes = 896;
inline constexpr uint32_t FeedStreamLimit = 1u << 28;
inline constexpr uint32_t FeedWindowBytes = 65'536;
inline constexpr uint32_t FeedResendMs = 400;
inline constexpr std::size_t FeedMaxMarks = 64;

// The stream's byte count and the logic frame it covers: every command of the frames before `frame`
// lies within the first `offset` bytes.
struct FrameMark {
    uint32_t offset = 0;
    uint32_t frame = 0;
    bool operator==(const FrameMark&) const = default;
};

class FeedSender {
public:
    // The next chunk to send of the `available` bytes at `now` (ms): true with its offset and length,
    // false when nothing is to be sent now.
    bool nextChunk(uint32_t available, uint32_t now, uint32_t& offset, uint32_t& length);
    // The receiver holds the stream up to `offset`.
    void acknowledge(uint32_t offset, uint32_t now);

    uint32_t window = FeedWindowBytes;
    uint32_t resendTimeout = FeedResendMs;
    uint32_t acked = 0;
    uint32_t next = 0;
    uint32_t highest = 0;
    uint32_t resends = 0;
    uint32_t lastSend = 0;
    bool inFlight = false;
};

class FeedReceiver {
public:
    // Takes a chunk; the bytes that became contiguous are appended to `output`, and their count is
    // given (0 for a repeat, a gap, a bad chunk, a chunk too far ahead or one overlapping a held one).
    uint32_t takeChunk(uint32_t offset, const uint8_t* bytes, uint32_t length, std::vector<uint8_t>& output);
    // Takes a mark; true when taken or a repeat of the last one.
    bool takeMark(const FrameMark& mark);

    uint32_t received = 0;
    std::map<uint32_t, std::vector<uint8_t>> pending;
    uint32_t frameBound = 0;
    FrameMark lastMark;
    std::vector<FrameMark> marks;
    uint32_t heldBytes = 0; // the bytes of `pending`

    // At most this many bytes wait ahead of the prefix.
    static constexpr uint32_t HeldLimit = FeedWindowBytes + FeedChunkBytes;

private:
    void applyMarks();
};

// Adds a mark of the host's feed: one going back is ignored, one at the newest offset raises that
// mark's frame.
void addFrameMark(std::vector<FrameMark>& marks, uint32_t offset, uint32_t frame);
// The newest mark at least `delay` frames behind the newest one; the newest for delay 0; (0, 0) when
// there is none.
FrameMark delayedMark(const std::vector<FrameMark>& marks, uint32_t delay);
