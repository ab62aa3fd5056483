// The game feed's chunks and marks as a spectator receives them from a host: arbitrary records of
// "chunk" (offset, length, bytes) and "mark" (offset, frame). The receiver never crashes, its output
// is exactly its contiguous prefix, the bytes it holds ahead stay within the cap, and its frame bound
// never goes back.
//
// Record: kind byte (even: chunk, odd: mark), then a 32-bit offset (little-endian) and, for a chunk,
// a 16-bit length and that many bytes (fewer at the end of the input); for a mark a 32-bit frame.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/Lobby/GameFeed.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using Fuzz::check;

namespace {

uint32_t readU32(const uint8_t* data, std::size_t size, std::size_t& at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4 && at < size; ++i)
        value |= uint32_t(data[at++]) << (8 * i);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FeedReceiver receiver;
    std::vector<uint8_t> output;
    uint32_t bound = 0;
    std::size_t at = 0;
    while (at < size) {
        const uint8_t kind = data[at++];
        // Offsets near the prefix most of the time, so chunks meet and overlap.
        uint32_t offset = readU32(data, size, at);
        if ((kind & 2) != 0)
            offset = receiver.received + (offset % 70'000u);
        if ((kind & 1) == 0) {
            uint32_t length = 0;
            for (int i = 0; i < 2 && at < size; ++i)
                length |= uint32_t(data[at++]) << (8 * i);
            length %= 1'024u;
            const std::size_t available = std::min<std::size_t>(length, size - at);
            const uint32_t before = receiver.received;
            const uint32_t grown =
                receiver.takeChunk(offset, available > 0 ? data + at : nullptr, uint32_t(available), output);
            at += available;
            check(receiver.received == before + grown);
        } else {
            const uint32_t frame = readU32(data, size, at);
            receiver.takeMark({offset, frame});
            check(receiver.marks.size() <= FeedMaxMarks);
        }
        check(output.size() == receiver.received);
        check(receiver.heldBytes <= FeedReceiver::HeldLimit);
        check(receiver.frameBound >= bound);
        bound = receiver.frameBound;
    }
    return 0;
}
