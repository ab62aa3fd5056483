/*
 * Moves a growing byte stream from a sender to a receiver and tracks which logic frame the
 * received part covers. FeedSender hands out chunks between `acked` and the window's end and falls
 * back to the acknowledged offset when progress stops; FeedReceiver appends contiguous bytes to
 * the caller's buffer and parks early chunks. Marks pair offsets with frames in ascending order,
 * which both applyMarks and the search in delayedMark depend on.
 */
#include "GameEngine/Network/Lobby/GameFeed.h"

#include <algorithm>
#include <iterator>

bool FeedSender::nextChunk(uint32_t available, uint32_t now, uint32_t& offset, uint32_t& length)
{
    available = std::min(available, FeedStreamLimit);
    // `lastSend` moves on a first send, a resend or an acknowledgement, not on each chunk, so the
    // timeout measures silence from the receiver; the unsigned difference survives a clock wrap.
    if (inFlight && now - lastSend >= resendTimeout) {
        lastSend = now;
        // Two timeouts in a row repeat one chunk at `acked`, in case a single loss blocks the
        // prefix; the third rewinds `next` and falls through to normal sending.
        if (resends < 2) {
            ++resends;
            offset = acked;
            length = std::min(highest - acked, FeedChunkBytes);
            return length > 0;
        }
        resends = 0;
        next = acked; // everything after the acknowledged offset goes again
    }
    const uint32_t end = std::min(available, acked + window);
    if (next >= end)
        return false;
    offset = next;
    length = std::min(end - next, FeedChunkBytes);
    if (!inFlight) {
        inFlight = true;
        lastSend = now;
    }
    next += length;
    highest = std::max(highest, next);
    return true;
}

void FeedSender::acknowledge(uint32_t offset, uint32_t now)
{
    if (offset <= acked || offset > highest)
        return;
    acked = offset;
    resends = 0;
    // After a rewind `next` can lie behind data the receiver already held, so it jumps forward to
    // the acknowledged offset.
    next = std::max(next, offset);
    lastSend = now;
    inFlight = offset < next;
}

uint32_t FeedReceiver::takeChunk(uint32_t offset, const uint8_t* bytes, uint32_t length, std::vector<uint8_t>& output)
{
    // Subtracting on the limit's side keeps offset + length from overflowing before it is checked.
    if (bytes == nullptr || length == 0 || length > FeedChunkBytes || offset > FeedStreamLimit - length)
        return 0;
    const uint32_t end = offset + length;
    if (end <= received)
        return 0;
    if (offset > received) {
        // Ahead of the prefix: held once, within the window, and never over a held chunk (so no
        // sender can make the receiver keep overlapping copies).
        if (end - received > FeedWindowBytes || heldBytes + length > HeldLimit)
            return 0;
        auto after = pending.lower_bound(offset);
        if (after != pending.end() && after->first < end)
            return 0;
        if (after != pending.begin()) {
            const auto before = std::prev(after);
            if (before->first + before->second.size() > offset)
                return 0;
        }
        pending.emplace(offset, std::vector<uint8_t>(bytes, bytes + length));
        heldBytes += length;
        return 0;
    }
    const uint32_t before = received;
    output.insert(output.end(), bytes + (received - offset), bytes + length);
    received = end;
    // With 0 received and bytes 896 to 1792 held, a chunk for 0 to 896 releases both and the call
    // returns 1792; a held chunk that is partly covered gives just its tail.
    while (!pending.empty() && pending.begin()->first <= received) {
        const auto first = pending.begin();
        const uint32_t chunkEnd = first->first + uint32_t(first->second.size());
        if (chunkEnd > received) {
            output.insert(output.end(), first->second.begin() + (received - first->first), first->second.end());
            received = chunkEnd;
        }
        heldBytes -= uint32_t(first->second.size());
        pending.erase(first);
    }
    applyMarks();
    return received - before;
}

bool FeedReceiver::takeMark(const FrameMark& mark)
{
    if (mark.offset > FeedStreamLimit || mark.offset < lastMark.offset || mark.frame < lastMark.frame)
        return false;
    if (mark.frame == lastMark.frame)
        return mark.offset == lastMark.offset;
    lastMark = mark;
    // A full list gives up its newest entry, so `frameBound` may rise later than it could but not
    // before the bytes are there.
    if (marks.size() < FeedMaxMarks)
        marks.push_back(mark);
    else
        marks.back() = mark;
    applyMarks();
    return true;
}

void FeedReceiver::applyMarks()
{
    std::size_t applied = 0;
    while (applied < marks.size() && marks[applied].offset <= received)
        frameBound = marks[applied++].frame;
    marks.erase(marks.begin(), marks.begin() + std::ptrdiff_t(applied));
}

void addFrameMark(std::vector<FrameMark>& marks, uint32_t offset, uint32_t frame)
{
    if (!marks.empty()) {
        FrameMark& newest = marks.back();
        if (offset < newest.offset || frame < newest.frame)
            return;
        if (offset == newest.offset) {
            newest.frame = frame;
            return;
        }
    }
    marks.push_back({offset, frame});
}

FrameMark delayedMark(const std::vector<FrameMark>& marks, uint32_t delay)
{
    if (marks.empty())
        return {};
    const FrameMark& newest = marks.back();
    if (delay == 0)
        return newest;
    if (delay >= newest.frame)
        return {};
    // Marks at frames 100, 200 and 300 with delay 150 give 150 here, and the mark at 100 is the
    // answer.
    const uint32_t latest = newest.frame - delay;
    // The first mark past `latest`; the one before it is the answer.
    const auto past = std::upper_bound(marks.begin(), marks.end(), latest,
                                       [](uint32_t frame, const FrameMark& mark) { return frame < mark.frame; });
    return past == marks.begin() ? FrameMark{} : *std::prev(past);
}
