/*
 * Pins the text that UploadTrace prints for uploads, copies, locks and draws, and the points where
 * its hashes chain or restart. The trace is process-wide, so the fixture turns it on before a test
 * and off after it, and a callback appends the printed lines to the test's own list. Begin_Frame
 * sets the frame number that opens the lines, as in "UPLOADS 7". Many expected hashes are
 * literals, so a change to the hashing or to the line format fails here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace {

const uint8_t EIGHT_BYTES[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The trace on and writing into a list of lines for one frame.
class UploadTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UploadTrace::Enable(true, -1);
        Begin(7);
    }
    // The callback holds this fixture's address, so the trace must be off before the fixture is
    // gone.
    void TearDown() override { UploadTrace::Enable(false, -1); }
    void Begin(uint32_t frame)
    {
        UploadTrace::Begin_Frame([this](const char* line) { lines.emplace_back(line); }, frame, true);
    }
    std::vector<std::string> lines;
    int resource = 0; // its address stands for a GPU resource
};

TEST_F(UploadTraceTest, UploadLinesChainPerResourceAndRestart)
{
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    // The last argument restarts the chain: the content hash is back at 881f50f4, the value after
    // the first upload. The second upload, without it, built on the first and got another hash.
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "UPLOADS 7 U 1 vb bytes=8 at=0 data=78868865 content=881f50f4");
    EXPECT_EQ(lines[1], "UPLOADS 7 U 2 vb bytes=8 at=0 data=78868865 content=0a8a9b3a");
    EXPECT_EQ(lines[2], "UPLOADS 7 U 3 vb bytes=8 at=0 data=78868865 content=881f50f4");
}

TEST_F(UploadTraceTest, ForgottenResourceStartsFresh)
{
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    UploadTrace::Forget(&resource);
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "UPLOADS 7 U 2 vb bytes=8 at=0 data=78868865 content=881f50f4");
}

TEST_F(UploadTraceTest, LockedRowsAreRecordedAtTheEndOfTheLock)
{
    // Two rows of eight bytes, 16 bytes apart: only the written columns count.
    uint8_t memory[32] = {};
    std::memcpy(memory, EIGHT_BYTES, 8);
    std::memcpy(memory + 16, EIGHT_BYTES, 8);
    UploadTrace::Begin_Lock(memory, 0, &resource, 16);
    // End_Lock finds the lock by its address and the 0 beside it; the resource and the row pitch
    // of 16 come from Begin_Lock. 8 columns × 2 rows give bytes=16.
    UploadTrace::End_Lock("texture", memory, 0, 8, 2);
    UploadTrace::End_Lock("texture", memory, 0, 8, 2); // the lock is gone: nothing
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("UPLOADS 7 U 1 texture bytes=16 at=0 data=", 0), 0u) << lines[0];
}

TEST_F(UploadTraceTest, CopiesCarryTheSourceContent)
{
    int destination = 0;
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    UploadTrace::Record_Copy("copy", &destination, 0, &resource);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("UPLOADS 7 C copy at=0 from=881f50f4 content=", 0), 0u) << lines[1];
    EXPECT_NE(UploadTrace::Content_Hash(&destination), UploadTrace::HASH_START);
}

TEST_F(UploadTraceTest, TwoRunsOfOneSequencePrintTheSameLinesWithinTheLineLimit)
{
    const auto run = [&] {
        UploadTrace::Enable(false, -1); // forgets every resource
        UploadTrace::Enable(true, -1);
        Begin(3);
        UploadTrace::Record_Upload("ib", &resource, 4, EIGHT_BYTES, 8, false);
        // The 600-character name is longer than a whole line may be, so it tests the cut at 511.
        // The numbers belong to the next draw alone: the second Record_Draw prints zeros.
        UploadTrace::Set_Next_Draw(std::string(600, 'x').c_str(), 6, 0, -2);
        UploadTrace::Record_Draw({});
        UploadTrace::Record_Draw({});
        UploadTrace::End_Frame();
        std::vector<std::string> printed;
        printed.swap(lines);
        return printed;
    };
    const std::vector<std::string> first = run();
    const std::vector<std::string> second = run();
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 4u);
    for (const std::string& line : first) {
        EXPECT_EQ(line.rfind("UPLOADS 3 ", 0), 0u) << line;
        EXPECT_LE(line.size(), 511u);
    }
    EXPECT_EQ(first[2].rfind("UPLOADS 3 D 2 draw n=0 start=0 base=0 ", 0), 0u) << first[2]; // the record was taken
    // DrawsSeeUploadsSinceTheLastDraw expects f0dd5eeb too, although its tag and offset differ:
    // neither of them changes this hash.
    EXPECT_EQ(first[3].rfind("UPLOADS 3 SUMME uploads=1 bytes=8 upload=f0dd5eeb draws=2 draw=", 0), 0u) << first[3];
}

TEST_F(UploadTraceTest, DrawsSeeUploadsSinceTheLastDraw)
{
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    UploadTrace::Record_Draw({});
    UploadTrace::Record_Draw({});
    ASSERT_EQ(lines.size(), 3u);
    // The upload hash since the last draw: the upload's content mixed in, then back to the start value.
    EXPECT_NE(lines[1].find(" up=f0dd5eeb "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" up=4fd0bfc1 "), std::string::npos) << lines[2];
}

TEST(UploadTraceFill, ValuesAbove255TurnTheFillByteOff)
{
    UploadTrace::Enable(true, 0x5A);
    EXPECT_EQ(UploadTrace::Get_Fill_Byte(), 0x5A);
    // 300 does not fit a byte: the fill is off (-1) while the trace itself stays on.
    UploadTrace::Enable(true, 300);
    EXPECT_EQ(UploadTrace::Get_Fill_Byte(), -1);
    EXPECT_TRUE(UploadTrace::Is_Enabled());
    UploadTrace::Enable(false, -1);
}

TEST(UploadTraceOff, NothingIsRecordedWhileOff)
{
    int resource = 0;
    // There is no fixture here, so the test switches the trace off itself.
    UploadTrace::Enable(false, -1);
    UploadTrace::Record_Upload("vb", &resource, 0, EIGHT_BYTES, 8, false);
    EXPECT_EQ(UploadTrace::Content_Hash(&resource), UploadTrace::HASH_START);
}

} // namespace
