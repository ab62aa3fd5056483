// Reassembly of commands split into wrapper chunks: order and repeats, the issuer check, the caps
// on open records, chunk geometry, and the records a connection manager drops.
#include "GameEngine/Network/NetCommandWrapperList.h"
#include "Tests/Support/LockstepLab.h"
#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tests;

namespace {

using Chunk = NetCommandHandle<NetWrapperCommandMsg>;

// The chunks of a file command from `issuer` carrying `bytes` bytes of contents.
std::vector<Chunk> splitFile(uint32_t issuer, uint16_t id, std::size_t bytes, uint8_t relayMask)
{
    // The issuer and id are set before splitting because the wrapped bytes carry the issuer, which
    // is later compared with the one on each chunk.
    CommandHandle file(new NetFileCommandMsg);
    file->setPlayerSlot(issuer);
    file->setCommandId(id);
    auto& command = static_cast<NetFileCommandMsg&>(*file);
    command.setPortablePath("Maps\\a\\a.map");
    std::vector<uint8_t> contents(bytes);
    // The values repeat only every 256 bytes, and 444 is no multiple of that, so neighbouring
    // chunks differ and a misplaced one would change the contents.
    for (std::size_t i = 0; i < bytes; ++i)
        contents[i] = uint8_t(i * 13);
    command.setFileData(contents.data(), uint32_t(bytes));
    NetCommandRef ref(file.get());
    ref.setRelayMask(relayMask);
    std::vector<Chunk> chunks;
    for (const std::unique_ptr<NetPacket>& packet : splitCommand(ref)) {
        const std::unique_ptr<NetCommandList> list = packet->getCommandList();
        auto* chunk = static_cast<NetWrapperCommandMsg*>(list->getFirstMessage()->getCommand());
        // The list owning the chunk is destroyed at the end of each turn, so the chunk needs a
        // reference of its own before the handle takes it.
        chunk->retain();
        chunks.emplace_back(chunk);
    }
    return chunks;
}

// A chunk with the splitter's geometry for `total` bytes (contents zero).
Chunk chunkOf(uint32_t issuer, uint16_t wrappedId, uint32_t total, uint32_t index)
{
    // For a total of 1000 and a size of 444 the count is (1000 + 443) / 444 = 3. Index 2 then
    // starts at 888 and holds the remaining 112 bytes. The index must stay below the count, or the
    // unsigned subtraction for the length wraps around.
    const uint32_t size = uint32_t(wrapperChunkSize());
    Chunk chunk(new NetWrapperCommandMsg);
    chunk->setPlayerSlot(issuer);
    // Each chunk is a command in its own right, so it gets its own id, apart from the id of the
    // command it wraps.
    chunk->setCommandId(uint16_t(wrappedId + 1000 + index));
    chunk->setWrappedCommandId(wrappedId);
    chunk->setTotalLength(total);
    chunk->setChunkCount((total + size - 1) / size);
    chunk->setChunkIndex(index);
    chunk->setChunkOffset(index * size);
    const std::vector<uint8_t> zeros(std::min(size, total - index * size), 0);
    chunk->setChunkData(zeros.data(), uint32_t(zeros.size()));
    return chunk;
}

} // namespace

TEST(SplitCommandTest, ReassemblesInAnyOrderOnceEveryChunkIsIn)
{
    // The chunk counts and percentages below rest on this size, so a change of packet layout fails
    // here first.
    ASSERT_EQ(wrapperChunkSize(), 444u);
    std::vector<Chunk> chunks = splitFile(1, 500, 2900, 0x05);
    // Six chunks hold 2664 bytes and seven hold 3108; the 2900 bytes of contents plus the
    // command's other fields need the seventh.
    ASSERT_EQ(chunks.size(), 7u);

    NetCommandWrapperList list;
    for (int index : {6, 0, 3})
        EXPECT_EQ(list.processWrapper(*chunks[std::size_t(index)]), NetCommandWrapperList::STORED);
    // 3 of 7 chunks is 42.8 percent, rounded down.
    EXPECT_EQ(list.getPercentComplete(500), 42);
    EXPECT_EQ(list.processWrapper(*chunks[3]), NetCommandWrapperList::DROPPED) << "a chunk stored twice";
    for (int index : {5, 1, 4})
        list.processWrapper(*chunks[std::size_t(index)]);
    // 6 of 7 gives 85. Had the repeated chunk 3 been counted, this would already read 100.
    EXPECT_EQ(list.getPercentComplete(500), 85);
    EXPECT_TRUE(list.getReadyCommands()->isEmpty());
    EXPECT_EQ(list.processWrapper(*chunks[2]), NetCommandWrapperList::STORED);
    EXPECT_EQ(list.getPercentComplete(500), 100);
    EXPECT_EQ(list.getPercentComplete(501), 0);

    // Fetching the finished commands also removes their records, which is why the record count and
    // held bytes are zero further down. The list must outlive the references taken from it.
    const std::unique_ptr<NetCommandList> ready = list.getReadyCommands();
    ASSERT_EQ(ready->length(), 1);
    const NetCommandRef& whole = *ready->getFirstMessage();
    // The mask given to the command before splitting comes back on the reassembled one.
    EXPECT_EQ(whole.getRelayMask(), 0x05);
    ASSERT_EQ(whole.getCommand()->getCommandType(), NET_COMMAND_FILE);
    const auto& file = static_cast<const NetFileCommandMsg&>(*whole.getCommand());
    EXPECT_EQ(file.getCommandId(), 500);
    ASSERT_EQ(file.getFileLength(), 2900u);
    EXPECT_EQ(file.getFileData()[2899], uint8_t(2899 * 13));
    EXPECT_EQ(list.getRecordCount(), 0);
    EXPECT_EQ(list.getHeldBytes(), 0u);

    // Chunks claiming another issuer than the command they carry assemble to nothing.
    for (Chunk& chunk : chunks) {
        // This alters the very chunks used above, so it comes last. Their slot now says 2 while
        // the wrapped command still says 1; the complete record is discarded when fetched.
        chunk->setPlayerSlot(2);
        list.processWrapper(*chunk);
    }
    EXPECT_TRUE(list.getReadyCommands()->isEmpty());
    EXPECT_EQ(list.getRecordCount(), 0);
}

TEST(SplitCommandTest, FirstChunksAreCheckedAndCapped)
{
    constexpr uint32_t Max = NetCommandWrapperList::MAX_TOTAL_LENGTH;
    struct Case {
        const char* name;
        Chunk chunk;
        NetCommandWrapperList::WrapperResult result;
    };
    // Changes a single field of an otherwise valid chunk, so a refusal can only come from that
    // field.
    auto reshaped = [](Chunk chunk, void (*change)(NetWrapperCommandMsg&)) {
        change(*chunk);
        return chunk;
    };
    // A total of 1000 means 3 chunks with indexes 0 to 2 and offsets 0, 444 and 888. So a count of
    // 4, an offset of 400 for index 1 and an index of 3 each break one rule.
    Case cases[] = {
        {"splitter geometry", chunkOf(1, 1, 1000, 2), NetCommandWrapperList::STORED},
        {"over 8 MiB", chunkOf(1, 2, Max + 1, 0), NetCommandWrapperList::DROPPED},
        {"empty", reshaped(chunkOf(1, 3, 1000, 0), [](NetWrapperCommandMsg& c) { c.setTotalLength(0); }),
         NetCommandWrapperList::DROPPED},
        {"count too large", reshaped(chunkOf(1, 4, 1000, 0), [](NetWrapperCommandMsg& c) { c.setChunkCount(4); }),
         NetCommandWrapperList::DROPPED},
        {"offset off", reshaped(chunkOf(1, 5, 1000, 1), [](NetWrapperCommandMsg& c) { c.setChunkOffset(400); }),
         NetCommandWrapperList::DROPPED},
        {"short chunk", reshaped(chunkOf(1, 6, 1000, 0), [](NetWrapperCommandMsg& c) { c.setChunkData(nullptr, 0); }),
         NetCommandWrapperList::DROPPED},
        {"index past count", reshaped(chunkOf(1, 7, 1000, 0), [](NetWrapperCommandMsg& c) { c.setChunkIndex(3); }),
         NetCommandWrapperList::DROPPED},
    };
    for (Case& c : cases) {
        // A fresh list for each case keeps an earlier record from affecting the next result.
        NetCommandWrapperList list;
        EXPECT_EQ(list.processWrapper(*c.chunk), c.result) << c.name;
        EXPECT_EQ(list.getRecordCount(), c.result == NetCommandWrapperList::STORED ? 1 : 0) << c.name;
    }

    // 8 records per issuer, 32 in all; the 33rd waits until one completes.
    NetCommandWrapperList list;
    // 500 bytes need two chunks, so sending only index 0 leaves all 32 records open. The same ids
    // recur under each issuer and still make separate records.
    for (uint32_t issuer = 0; issuer < 4; ++issuer)
        for (uint16_t id = 0; id < 8; ++id)
            ASSERT_EQ(list.processWrapper(*chunkOf(issuer, id, 500, 0)), NetCommandWrapperList::STORED);
    // Issuer 4 has no records yet, so it is the overall cap that refuses it. DEFERRED, unlike
    // DROPPED, marks a sound chunk that may be accepted later.
    EXPECT_EQ(list.processWrapper(*chunkOf(4, 0, 500, 0)), NetCommandWrapperList::DEFERRED);
    // This is the second and last chunk of issuer 2's command 1, so it completes that record and
    // lets the next fetch free a place.
    EXPECT_EQ(list.processWrapper(*chunkOf(2, 1, 500, 1)), NetCommandWrapperList::STORED)
        << "chunks of open records still go in";
    list.getReadyCommands(); // the zeroed record reads as nothing but is gone
    EXPECT_EQ(list.getRecordCount(), 31);
    // With 31 records open there is room overall, but issuer 1 still has its 8.
    EXPECT_EQ(list.processWrapper(*chunkOf(1, 99, 500, 0)), NetCommandWrapperList::DEFERRED) << "ninth of one issuer";
    EXPECT_EQ(list.processWrapper(*chunkOf(4, 0, 500, 0)), NetCommandWrapperList::STORED);

    // 16 MiB held in all.
    NetCommandWrapperList large;
    // The full announced length is charged with the first chunk. Two records of 8 MiB therefore
    // fill the 16 MiB although only 444 bytes of each have come, and even a one-byte command must
    // wait.
    EXPECT_EQ(large.processWrapper(*chunkOf(1, 1, Max, 0)), NetCommandWrapperList::STORED);
    EXPECT_EQ(large.processWrapper(*chunkOf(2, 1, Max, 0)), NetCommandWrapperList::STORED);
    EXPECT_EQ(large.processWrapper(*chunkOf(3, 1, 1, 0)), NetCommandWrapperList::DEFERRED);
    // Removing an issuer gives back the bytes held for its unfinished records.
    large.removeIssuer(2);
    EXPECT_EQ(large.processWrapper(*chunkOf(3, 1, 1, 0)), NetCommandWrapperList::STORED);
}

TEST(SplitCommandTest, AnInconsistentChunkDoesNotBlockItsIndex)
{
    NetCommandWrapperList list;
    ASSERT_EQ(list.processWrapper(*chunkOf(1, 7, 1000, 0)), NetCommandWrapperList::STORED);
    // A total of 2000 makes 5 chunks, but chunk 1 has the same offset and length as in the
    // 1000-byte command. Only the total and count reveal that it doesn't belong to the open
    // record.
    EXPECT_EQ(list.processWrapper(*chunkOf(1, 7, 2000, 1)), NetCommandWrapperList::DROPPED);
    EXPECT_EQ(list.getPercentComplete(7), 33);
    // The true chunk 1 is still accepted, so the refused one neither filled its place nor closed
    // the record; progress goes from 1 of 3 to 2 of 3.
    EXPECT_EQ(list.processWrapper(*chunkOf(1, 7, 1000, 1)), NetCommandWrapperList::STORED);
    EXPECT_EQ(list.getPercentComplete(7), 66);
}

TEST(SplitCommandTest, ManagerDropsRecordsOfRemovedSlotsAndStaleOnes)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    ConnectionManager& manager = lab.manager(0);
    Chunk fromOne = chunkOf(1, 40, 1000, 0);
    ASSERT_TRUE(deliver(lab, 0, 1, *fromOne, 0x01));
    // A stored chunk is acknowledged even though its command is still incomplete.
    EXPECT_TRUE(acknowledged(manager.getConnection(1), *fromOne));
    Chunk fromTwo = chunkOf(2, 41, 1000, 0);
    ASSERT_TRUE(deliver(lab, 0, 2, *fromTwo, 0x01));
    EXPECT_EQ(manager.getWrapperList().getRecordCount(), 2);

    // Only slot 1's record goes; the one from slot 2 is left to test ageing.
    manager.removePlayer(1);
    EXPECT_EQ(manager.getWrapperList().getRecordCount(), 1);
    // The clock stops 100 ms short of the limit, then moves 200 ms on to 100 ms past it. No
    // further chunk comes in between, so the age keeps growing.
    lab.lab.clock().advanceMilliseconds(NetCommandWrapperList::STALE_MS - 100);
    manager.update(true);
    EXPECT_EQ(manager.getWrapperList().getRecordCount(), 1);
    lab.lab.clock().advanceMilliseconds(200);
    manager.update(true);
    EXPECT_EQ(manager.getWrapperList().getRecordCount(), 0);

    // A first chunk past a cap is not acknowledged, so its sender sends it again.
    for (uint16_t id = 0; id < NetCommandWrapperList::MAX_RECORDS_PER_ISSUER; ++id)
        ASSERT_TRUE(deliver(lab, 0, 2, *chunkOf(2, id, 1000, 0), 0x01));
    Chunk ninth = chunkOf(2, 50, 1000, 0);
    // Delivery succeeds even though the list defers the chunk, so only the missing acknowledgement
    // shows that it wasn't stored.
    ASSERT_TRUE(deliver(lab, 0, 2, *ninth, 0x01));
    EXPECT_FALSE(acknowledged(manager.getConnection(2), *ninth));
    EXPECT_EQ(manager.getWrapperList().getRecordCount(), NetCommandWrapperList::MAX_RECORDS_PER_ISSUER);
}
