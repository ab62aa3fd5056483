#pragma once
// Reassembly of commands too large for one packet. The chunks of one wrapped command (same wrapped
// id and issuer) are gathered in a record; once every chunk is stored, the whole command is read back
// and handed on as if it had come in one packet.
//
// Chunks are outside data. A record is opened only by a chunk with the splitter's geometry (count =
// ceil(total / chunk size), offset = index × chunk size, the last chunk the remainder) and a total
// length of at most MAX_TOTAL_LENGTH; later chunks must agree with it. Opening is also capped by
// MAX_RECORDS records, MAX_RECORDS_PER_ISSUER per issuer and MAX_HELD_BYTES held in all: such a chunk
// is deferred (not acknowledged, so its sender tries again). Records without a new chunk for
// STALE_MS, and the records of a removed slot, are dropped.
//
// Main thread only.
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/NetCommandList.h"

#include <cstdint>
#include <memory>
#include <vector>

class NetCommandWrapperListNode : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetCommandWrapperListNode, "NetCommandWrapperListNode")

public:
    NetCommandWrapperListNode(uint16_t wrappedCommandId, uint32_t issuer, uint32_t totalLength, uint32_t chunkCount);
    NetCommandWrapperListNode(const NetCommandWrapperListNode&) = delete;
    NetCommandWrapperListNode& operator=(const NetCommandWrapperListNode&) = delete;

    bool isComplete() const { return chunksStored == chunkCount; }
    int getPercentComplete() const;

    NetCommandWrapperListNode* next = nullptr;
    uint16_t wrappedCommandId;
    uint32_t issuer;
    std::vector<uint8_t> assembled; // zeroed until written
    uint32_t totalLength;
    std::vector<uint8_t> chunkSeen;
    uint32_t chunkCount;
    uint32_t chunksStored = 0;
    uint32_t lastChunkTime = 0; // millisecond clock of the last stored chunk
};

class NetCommandWrapperList : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetCommandWrapperList, "NetCommandWrapperList")

public:
    static constexpr int MAX_RECORDS = 32;
    static constexpr int MAX_RECORDS_PER_ISSUER = 8;
    static constexpr uint32_t MAX_TOTAL_LENGTH = 8u * 1024 * 1024;
    static constexpr uint64_t MAX_HELD_BYTES = 16ull * 1024 * 1024;
    static constexpr uint32_t STALE_MS = 60000;

    enum WrapperResult {
        STORED,   // the chunk was stored
        DROPPED,  // inconsistent, oversized or already stored: acknowledge and forget it
        DEFERRED, // a new record would pass a cap: do not acknowledge, the sender tries again
    };

    NetCommandWrapperList() = default;
    ~NetCommandWrapperList() override { reset(); }
    NetCommandWrapperList(const NetCommandWrapperList&) = delete;
    NetCommandWrapperList& operator=(const NetCommandWrapperList&) = delete;

    // Stores one chunk; `now` is the millisecond clock.
    WrapperResult processWrapper(const NetWrapperCommandMsg& chunk, uint32_t now = 0);
    // A new list (the caller owns it) of every complete command whose issuer matches its record, each
    // with the relay mask it carried; their records are destroyed.
    std::unique_ptr<NetCommandList> getReadyCommands();
    // 100 when the first record with this id is complete, else its share of chunks stored (at most
    // 99); 0 without such a record.
    int getPercentComplete(uint16_t wrappedCommandId) const;
    // Drops the records of one issuer.
    void removeIssuer(uint32_t issuer);
    // Drops the records that stored no chunk for STALE_MS up to `now`.
    void dropStale(uint32_t now);
    void reset();

    int getRecordCount() const;
    uint64_t getHeldBytes() const { return m_heldBytes; }

private:
    // Unlinks and destroys `node`, whose predecessor is `previous` (null: the head).
    void destroyNode(NetCommandWrapperListNode* previous, NetCommandWrapperListNode* node);
    template <typename Pred>
    void dropIf(Pred pred);

    NetCommandWrapperListNode* m_head = nullptr;
    uint64_t m_heldBytes = 0;
};
