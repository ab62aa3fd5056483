// The game feed's transfer: the sender's window and resends, the receiver's reassembly and held
// bytes, frame marks and the delayed mark.

#include "GameEngine/Network/Lobby/GameFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// With i * 7 alone the bytes repeat every 256, and chunk offset 1,792 is 7 * 256, so the first and
// third chunk would be equal. The i / 251 term adds 7 or 8 there, so a swapped chunk shows.
std::vector<uint8_t> streamBytes(uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

TEST(GameFeedTransferTest, TheSenderFillsItsWindowAndResendsTheOldestChunk)
{
    FeedSender sender;
    uint32_t offset = 0, length = 0, expected = 0;
    // The window of 65,536 bytes takes 73 full chunks (65,408 bytes) and a last one of 128, all in
    // the same millisecond.
    while (sender.nextChunk(200'000, 1000, offset, length)) {
        EXPECT_EQ(offset, expected);
        EXPECT_EQ(length, std::min(896u, 65'536u - expected));
        expected += length;
    }
    EXPECT_EQ(expected, 65'536u) << "the window ends the run, the last chunk shorter";
    // One millisecond short of the 400 ms resend interval that began with the last send at 1000.
    EXPECT_FALSE(sender.nextChunk(200'000, 1399, offset, length));

    // Nothing acknowledged: the oldest chunk at 400 and at 800 ms, then everything from it again.
    for (const uint32_t at : {1400u, 1800u}) {
        ASSERT_TRUE(sender.nextChunk(200'000, at, offset, length)) << at;
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(length, 896u);
        // A resend restarts the interval, so a second call in the same millisecond gets nothing.
        EXPECT_FALSE(sender.nextChunk(200'000, at, offset, length));
    }
    ASSERT_TRUE(sender.nextChunk(200'000, 2200, offset, length));
    EXPECT_EQ(offset, 0u);
    ASSERT_TRUE(sender.nextChunk(200'000, 2200, offset, length));
    EXPECT_EQ(offset, 896u) << "started over from the acknowledged offset";

    // Acknowledgements above the highest offset sent or not above the last change nothing.
    sender.acknowledge(70'000, 2300);
    EXPECT_EQ(sender.acked, 0u);
    // Since the start over only 1,792 bytes have gone out again, yet 8,960 is accepted: the bound
    // is the highest offset sent in the whole run, 65,536.
    sender.acknowledge(8'960, 2300);
    EXPECT_EQ(sender.acked, 8'960u);
    sender.acknowledge(8'960, 2400);
    sender.acknowledge(896, 2400);
    EXPECT_EQ(sender.acked, 8'960u);
    // The accepted acknowledgement moved the resend timer from 2200 to 2300; the two ignored ones
    // at 2400 left it alone.
    EXPECT_EQ(sender.lastSend, 2300u);
}

TEST(GameFeedTransferTest, TheReceiverPutsChunksInStreamOrder)
{
    const std::vector<uint8_t> stream = streamBytes(3 * 896);
    FeedReceiver receiver;
    std::vector<uint8_t> output;
    EXPECT_EQ(receiver.takeChunk(896, stream.data() + 896, 896, output), 0u);
    // The return value counts what was appended to the output: this chunk and the held one behind
    // it, 2 * 896.
    EXPECT_EQ(receiver.takeChunk(0, stream.data(), 896, output), 1'792u);
    EXPECT_EQ(receiver.takeChunk(1'792, stream.data() + 1'792, 896, output), 896u);
    EXPECT_EQ(output, stream);
    EXPECT_EQ(receiver.takeChunk(896, stream.data() + 896, 896, output), 0u) << "a repeat adds nothing";
    EXPECT_EQ(receiver.heldBytes, 0u);

    const std::vector<uint8_t> far = streamBytes(896);
    EXPECT_EQ(receiver.takeChunk(receiver.received + 70'000, far.data(), 896, output), 0u);
    EXPECT_TRUE(receiver.pending.empty()) << "70,000 bytes ahead is dropped";
    // The buffer has just 896 bytes, so the length has to be refused before anything is copied.
    EXPECT_EQ(receiver.takeChunk(receiver.received + 1, far.data(), 897, output), 0u) << "longer than a chunk";
    EXPECT_EQ(receiver.takeChunk(FeedStreamLimit - 10, far.data(), 896, output), 0u) << "past 2^28";
    EXPECT_TRUE(receiver.pending.empty());
}

TEST(GameFeedTransferTest, OverlappingChunksCannotPinMoreThanTheWindow)
{
    FeedReceiver receiver;
    std::vector<uint8_t> output;
    // Offset 0 is left out on purpose: with the first byte missing nothing can be delivered, so
    // what is accepted stays held.
    const std::vector<uint8_t> chunk = streamBytes(896);
    // Every offset of the window, each overlapping the last: only chunks that overlap nothing held stay.
    for (uint32_t offset = 1; offset + 896 <= 65'536; ++offset)
        receiver.takeChunk(offset, chunk.data(), 896, output);
    // Keeping the chunks at 1, 897, 1,793 and so on gives 73 chunks with 65,408 bytes, within both
    // bounds.
    EXPECT_LE(receiver.heldBytes, FeedWindowBytes + 896u);
    EXPECT_LE(receiver.pending.size(), 65'536u / 896u + 1u);
    uint32_t sum = 0;
    for (const auto& [offset, bytes] : receiver.pending)
        sum += uint32_t(bytes.size());
    // heldBytes is a running counter beside the map; the two must agree or the limit would drift.
    EXPECT_EQ(sum, receiver.heldBytes);
}

TEST(GameFeedTransferTest, MarksRaiseTheFrameBoundWhenTheirBytesArrive)
{
    const std::vector<uint8_t> stream = streamBytes(1'000);
    FeedReceiver receiver;
    std::vector<uint8_t> output;
    EXPECT_TRUE(receiver.takeMark({500, 10}));
    EXPECT_EQ(receiver.frameBound, 0u) << "its bytes are not there yet";
    EXPECT_FALSE(receiver.takeMark({600, 9})) << "a frame going back";
    EXPECT_TRUE(receiver.takeMark({500, 10})) << "a repeat";
    // The same frame at another offset is refused; a repeat has to match in both values.
    EXPECT_FALSE(receiver.takeMark({550, 10}));
    receiver.takeChunk(0, stream.data(), 600, output);
    EXPECT_EQ(receiver.frameBound, 10u);
    EXPECT_TRUE(receiver.marks.empty());

    for (uint32_t i = 1; i <= 70; ++i)
        receiver.takeMark({10'000 + i, 10 + i});
    // From the 64th mark on the last slot is reused, so it ends with mark 70: offset 10,070, frame
    // 10 + 70.
    EXPECT_EQ(receiver.marks.size(), 64u);
    EXPECT_EQ(receiver.marks.back(), (FrameMark{10'070, 80})) << "the newest overwritten";
}

TEST(GameFeedTransferTest, TheHostsMarksAndTheDelayedOne)
{
    std::vector<FrameMark> marks;
    EXPECT_EQ(delayedMark(marks, 5), FrameMark{});
    for (const uint32_t frame : {10u, 20u, 30u})
        addFrameMark(marks, frame * 100, frame);
    addFrameMark(marks, 2'000, 40); // going back
    addFrameMark(marks, 3'000, 35); // the newest offset: its frame rises
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.back(), (FrameMark{3'000, 35}));
    marks.back().frame = 30;
    // The newest frame less the delay is 30 - 15 = 15, and the newest mark not above that is frame
    // 10.
    EXPECT_EQ(delayedMark(marks, 15), (FrameMark{1'000, 10}));
    // 30 - 30 leaves frame 0, and no mark is that old.
    EXPECT_EQ(delayedMark(marks, 30), FrameMark{});
    EXPECT_EQ(delayedMark(marks, 0), (FrameMark{3'000, 30}));
    EXPECT_EQ(delayedMark(marks, 10), (FrameMark{2'000, 20}));
}

} // namespace
