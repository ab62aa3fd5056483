/*
 * Checks chunk writing and reading against in-memory files, so layout, sizes and refusals can be
 * compared byte by byte. One hand-written byte string serves both directions: the writer has to
 * produce it exactly, and the reader has to walk it back. Damaged inputs are mostly cut from that
 * string or built small by hand. A file is opened for its direction before a reader or writer
 * works on it.
 */
#include "BaseLib/ChunkIO.h"

#include "Tests/Support/MemoryFileClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes ints so that values above 0x7F, such as 0xAA, can be listed without a cast at each use;
// the cast to char keeps the bit pattern.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The nested fixture: 0x100 { 0x101 {AA BB CC DD}, 0x102 { micro 1 {01 02 03} } }.
const std::string NestedFixture =
    bytes({0x00, 0x01, 0x00, 0x00, 0x19, 0x00, 0x00, 0x80, 0x01, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAA,
           0xBB, 0xCC, 0xDD, 0x02, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x03});

} // namespace

// Sizes are known only once content has been written, so the expected bytes also prove that
// finishing a chunk fills in its header. The outer size is 25: 8 + 4 for the first child and 8 + 5
// for the second, whose 5 bytes are a 2-byte micro header and 3 data bytes.
TEST(ChunkWriterTest, NestedChunksAndMicroChunkByteForByte)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    const uint8_t data[] = {0xAA, 0xBB, 0xCC, 0xDD};
    const uint8_t micro[] = {1, 2, 3};
    ASSERT_TRUE(writer.Start_Chunk(0x100));
    ASSERT_TRUE(writer.Start_Chunk(0x101));
    EXPECT_EQ(writer.Write_Bytes(data, 4), 4);
    ASSERT_TRUE(writer.Finish_Chunk());
    ASSERT_TRUE(writer.Start_Chunk(0x102));
    ASSERT_TRUE(writer.Start_Micro_Chunk(1));
    EXPECT_EQ(writer.Write_Bytes(micro, 3), 3);
    ASSERT_TRUE(writer.Finish_Micro_Chunk());
    ASSERT_TRUE(writer.Finish_Chunk());
    ASSERT_TRUE(writer.Finish_Chunk());
    EXPECT_EQ(file.Data(), NestedFixture);
}

TEST(ChunkWriterTest, LightLayoutSizesAndRefusals)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    const uint8_t info[24] = {};
    writer.Start_Chunk(0x02157100);
    writer.Start_Chunk(0x0460);
    writer.Start_Chunk(0x0461);
    writer.Write_Bytes(info, 24);
    writer.Finish_Chunk();
    writer.Finish_Chunk();
    writer.Finish_Chunk();
    uint32_t outer, light;
    // A header is a 4-byte id followed by a 4-byte size. The outer size therefore sits at offset
    // 4, and the nested header starts at 8 with its size at 12.
    std::memcpy(&outer, file.Data().data() + 4, 4);
    std::memcpy(&light, file.Data().data() + 12, 4);
    // The top bit marks a chunk that contains chunks; the rest is the length without its own
    // header. The innermost 24 bytes plus 8 of header give 0x20, and another 8 give 0x28.
    EXPECT_EQ(outer, 0x80000028u);
    EXPECT_EQ(light, 0x80000020u);

    // A micro chunk holds at most 255 bytes; nothing is written outside a chunk.
    writer.Start_Chunk(1);
    writer.Start_Micro_Chunk(0);
    const std::string big(256, 'x');
    // An oversized write is refused whole, not trimmed. It also uses up no room, since the full
    // 255 bytes still fit afterwards.
    EXPECT_EQ(writer.Write_Bytes(big.data(), 256), 0);
    EXPECT_EQ(writer.Write_Bytes(big.data(), 255), 255);
    EXPECT_FALSE(writer.Start_Chunk(2)); // not inside a micro chunk
    EXPECT_TRUE(writer.Finish_Micro_Chunk());
    EXPECT_TRUE(writer.Finish_Chunk());
    EXPECT_EQ(writer.Write_Bytes("x", 1), 0);
    EXPECT_FALSE(writer.Finish_Chunk());

    // A short write is reported.
    Tests::MemoryFileClass full;
    full.Open(FileClass::WRITE);
    // Ten bytes hold the 8-byte header and leave 2, so the chunk starts but its 4 content bytes do
    // not fit.
    full.Limit_Size(10);
    ChunkWriterClass limited(&full);
    EXPECT_TRUE(limited.Start_Chunk(1));
    EXPECT_EQ(limited.Write_Bytes("abcd", 4), 0);
    EXPECT_FALSE(limited.Start_Chunk(2));
}

TEST(ChunkReaderTest, WalksTheFixture)
{
    Tests::MemoryFileClass file(NestedFixture);
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), 0x100u);
    // The size is reported without the container bit that shares its field in the file.
    EXPECT_EQ(reader.Chunk_Size(), 25u);
    EXPECT_TRUE(reader.Contains_Chunks());

    // Calling Next_Chunk while inside a container descends to its first child; Leave_Chunk is what
    // returns to the parent level.
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), 0x101u);
    uint8_t buffer[8];
    // The fill value makes it visible that a refused read leaves the buffer untouched.
    std::memset(buffer, 0x55, sizeof(buffer));
    EXPECT_EQ(reader.Read_Bytes(buffer, 5), 0); // past the chunk end: nothing read
    EXPECT_EQ(buffer[0], 0x55);
    EXPECT_EQ(reader.Read_Bytes(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0xAA);
    ASSERT_TRUE(reader.Leave_Chunk()); // after a partial read: lands on the sibling

    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), 0x102u);
    ASSERT_TRUE(reader.Next_Micro_Chunk());
    EXPECT_EQ(reader.Micro_Chunk_Id(), 1);
    EXPECT_EQ(reader.Micro_Chunk_Size(), 3);
    EXPECT_TRUE(reader.Skip_Bytes(1));
    EXPECT_EQ(reader.Read_Bytes(buffer, 3), 0); // only 2 left in the micro chunk
    EXPECT_EQ(reader.Read_Bytes(buffer, 2), 2);
    EXPECT_EQ(buffer[1], 3);
    // The micro chunk is used up and the chunk has no bytes after it, so there is no further one.
    // Leave_Chunk then works without closing the micro chunk first.
    EXPECT_FALSE(reader.Next_Micro_Chunk());
    ASSERT_TRUE(reader.Leave_Chunk());

    EXPECT_FALSE(reader.Next_Chunk()); // end of the parent
    ASSERT_TRUE(reader.Leave_Chunk());
    EXPECT_FALSE(reader.Next_Chunk()); // end of the file
    EXPECT_FALSE(reader.Leave_Chunk());
}

TEST(ChunkReaderTest, DamagedFilesEndTheWalk)
{
    const struct {
        const char* name;
        std::string data;
        int chunksEntered;
    } cases[] = {
        {"truncated header", NestedFixture.substr(0, 5), 0},
        {"truncated inner header", NestedFixture.substr(0, 12), 1},
        {"child larger than parent", bytes({1, 0, 0, 0, 10, 0, 0, 0x80, 2, 0, 0, 0, 11, 0, 0, 0, 0, 0}), 1},
        {"chunk larger than the file", bytes({1, 0, 0, 0, 50, 0, 0, 0x80, 2, 0, 0, 0}), 1},
        // The file holds the child; only its parent's size refuses it.
        {"child larger than parent, inside the file",
         bytes({1, 0, 0, 0, 10, 0, 0, 0x80, 2, 0, 0, 0, 11, 0, 0, 0, 0, 0}) + std::string(32, '\0'), 1},
    };
    // Without any Leave_Chunk the loop only goes deeper, so the count tells how many headers were
    // accepted before the damage stopped it. In the 10-byte parent, the child's header takes 8 and
    // leaves 2, fewer than the 11 it claims.
    for (const auto& row : cases) {
        Tests::MemoryFileClass file(row.data);
        file.Open(FileClass::READ);
        ChunkReaderClass reader(&file);
        int entered = 0;
        while (reader.Next_Chunk())
            ++entered;
        EXPECT_EQ(entered, row.chunksEntered) << row.name;
        uint8_t buffer[16];
        // After a refused header, a read must fail too and not hand out stray bytes.
        EXPECT_EQ(reader.Read_Bytes(buffer, 16), 0) << row.name;
    }

    // A micro chunk claiming more than its chunk holds is refused.
    Tests::MemoryFileClass micro(bytes({1, 0, 0, 0, 3, 0, 0, 0, 7, 9, 0}));
    micro.Open(FileClass::READ);
    ChunkReaderClass microReader(&micro);
    ASSERT_TRUE(microReader.Next_Chunk());
    // The chunk's 3 bytes are id 7, size 9 and one data byte, so 9 is claimed where 1 remains.
    EXPECT_FALSE(microReader.Next_Micro_Chunk());

    // The first chunk's content is cut short: reading it fails instead of returning garbage.
    Tests::MemoryFileClass cut(NestedFixture.substr(0, 18));
    cut.Open(FileClass::READ);
    ChunkReaderClass reader(&cut);
    // Both headers are complete in the 18 bytes kept, so both chunks open; just 2 of the inner
    // chunk's 4 content bytes follow.
    ASSERT_TRUE(reader.Next_Chunk() && reader.Next_Chunk());
    uint8_t four[4];
    EXPECT_EQ(reader.Read_Bytes(four, 4), 0);
}
