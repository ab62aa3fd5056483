/*
 * Rebuilds large commands from wrapper chunks that may arrive in any order. Records sit in a
 * singly linked list, keyed by wrapped command id and issuer, and processWrapper checks each chunk
 * before copying it into its record's buffer. getReadyCommands parses the finished buffers and
 * hands back the commands. Removals go through dropIf and destroyNode, which keep the links and
 * the m_heldBytes total in step.
 */
#include "GameEngine/Network/NetCommandWrapperList.h"

#include "GameEngine/Network/NetPacket.h"

#include <algorithm>

namespace {

// The splitter's geometry for a chunk: count, offset and length all follow from the total length.
bool hasSplitterGeometry(const NetWrapperCommandMsg& chunk, uint32_t chunkCount, uint32_t totalLength)
{
    const uint64_t size = wrapperChunkSize();
    if (chunk.getChunkCount() != chunkCount || chunk.getTotalLength() != totalLength)
        return false;
    if (chunk.getChunkIndex() >= chunkCount)
        return false;
    // Widened to 64 bits so that a large index cannot wrap the product. With a chunk size of 100
    // and a total of 250, the offsets are 0, 100 and 200 and the lengths 100, 100 and 50.
    const uint64_t offset = uint64_t(chunk.getChunkIndex()) * size;
    return chunk.getChunkOffset() == offset && offset < totalLength &&
           chunk.getChunkLength() == std::min<uint64_t>(size, totalLength - offset);
}

} // namespace

NetCommandWrapperListNode::NetCommandWrapperListNode(uint16_t id, uint32_t issuerSlot, uint32_t length, uint32_t count)
    : wrappedCommandId(id), issuer(issuerSlot), assembled(length, 0), totalLength(length), chunkSeen(count, 0),
      chunkCount(count)
{}

int NetCommandWrapperListNode::getPercentComplete() const
{
    if (isComplete())
        return 100;
    // Rounds down, so 2 of 3 chunks give 66; 100 is kept for a complete record.
    return std::min(99, int(uint64_t(chunksStored) * 100 / chunkCount));
}

NetCommandWrapperList::WrapperResult NetCommandWrapperList::processWrapper(const NetWrapperCommandMsg& chunk,
                                                                           uint32_t now)
{
    const uint32_t issuer = chunk.getPlayerSlot();
    NetCommandWrapperListNode* record = m_head;
    int records = 0;
    int issuerRecords = 0;
    for (NetCommandWrapperListNode* node = m_head; node != nullptr; node = node->next) {
        ++records;
        if (node->issuer == issuer)
            ++issuerRecords;
    }
    while (record != nullptr && (record->wrappedCommandId != chunk.getWrappedCommandId() || record->issuer != issuer))
        record = record->next;

    if (record == nullptr) {
        const uint32_t total = chunk.getTotalLength();
        if (total == 0 || total > MAX_TOTAL_LENGTH)
            return DROPPED;
        const uint32_t count = uint32_t((uint64_t(total) + wrapperChunkSize() - 1) / wrapperChunkSize());
        if (!hasSplitterGeometry(chunk, count, total))
            return DROPPED;
        // A new record counts its full length against the byte limit at once, since its buffer is
        // allocated whole. DEFERRED leaves nothing stored, so the same chunk can still be taken
        // later, once records have gone.
        if (records >= MAX_RECORDS || issuerRecords >= MAX_RECORDS_PER_ISSUER || m_heldBytes + total > MAX_HELD_BYTES)
            return DEFERRED;
        record = new NetCommandWrapperListNode(chunk.getWrappedCommandId(), issuer, total, count);
        record->next = m_head;
        m_head = record;
        m_heldBytes += total;
    }

    // The index must be tested before it is used in chunkSeen. A repeated chunk stops here, so
    // chunksStored counts distinct chunks.
    if (chunk.getChunkIndex() >= record->chunkCount || record->chunkSeen[chunk.getChunkIndex()] != 0)
        return DROPPED;
    // An existing record fixes the count and total; a chunk that disagrees would otherwise be
    // copied outside the buffer.
    if (!hasSplitterGeometry(chunk, record->chunkCount, record->totalLength))
        return DROPPED;
    record->chunkSeen[chunk.getChunkIndex()] = 1;
    std::copy_n(chunk.getChunkData(), chunk.getChunkLength(), record->assembled.begin() + chunk.getChunkOffset());
    ++record->chunksStored;
    record->lastChunkTime = now;
    return STORED;
}

std::unique_ptr<NetCommandList> NetCommandWrapperList::getReadyCommands()
{
    auto ready = std::make_unique<NetCommandList>();
    // The predicate also does the delivery: a complete record is removed whether or not its bytes
    // parse, so it is handed out at most once.
    dropIf([&ready](const NetCommandWrapperListNode& node) {
        if (!node.isComplete())
            return false;
        const std::unique_ptr<NetCommandRef> whole = parseSingleCommand(node.assembled.data(), node.assembled.size());
        // The issuer inside the assembled bytes must match the slot that sent the chunks, or the
        // command is discarded.
        if (whole && whole->getCommand()->getPlayerSlot() == node.issuer)
            if (NetCommandRef* added = ready->addMessage(whole->getCommand()))
                added->setRelayMask(whole->getRelayMask());
        return true;
    });
    return ready;
}

int NetCommandWrapperList::getPercentComplete(uint16_t wrappedCommandId) const
{
    for (const NetCommandWrapperListNode* node = m_head; node != nullptr; node = node->next)
        if (node->wrappedCommandId == wrappedCommandId)
            return node->getPercentComplete();
    return 0;
}

void NetCommandWrapperList::removeIssuer(uint32_t issuer)
{
    dropIf([issuer](const NetCommandWrapperListNode& node) { return node.issuer == issuer; });
}

void NetCommandWrapperList::dropStale(uint32_t now)
{
    // Unsigned subtraction keeps the age right when the clock wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    dropIf([now](const NetCommandWrapperListNode& node) { return uint32_t(now - node.lastChunkTime) >= STALE_MS; });
}

void NetCommandWrapperList::reset()
{
    dropIf([](const NetCommandWrapperListNode&) { return true; });
}

int NetCommandWrapperList::getRecordCount() const
{
    int count = 0;
    for (const NetCommandWrapperListNode* node = m_head; node != nullptr; node = node->next)
        ++count;
    return count;
}

// `previous` must be the node directly before `node`, or null when `node` is the head.
void NetCommandWrapperList::destroyNode(NetCommandWrapperListNode* previous, NetCommandWrapperListNode* node)
{
    (previous != nullptr ? previous->next : m_head) = node->next;
    m_heldBytes -= node->totalLength;
    delete node;
}

template <typename Pred>
void NetCommandWrapperList::dropIf(Pred pred)
{
    NetCommandWrapperListNode* previous = nullptr;
    for (NetCommandWrapperListNode* node = m_head; node != nullptr;) {
        // Read before the predicate runs, because destroyNode frees the node.
        NetCommandWrapperListNode* next = node->next;
        if (pred(*node))
            destroyNode(previous, node);
        else
            previous = node;
        node = next;
    }
}
