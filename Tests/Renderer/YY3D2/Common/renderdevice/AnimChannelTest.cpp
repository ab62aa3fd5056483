// Animation channels read from records written by the model writer: validity of the records, the
// values by frame, the step keys and the adaptive-delta decoder however the frames are reached.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Loads the channel from a chunk holding `record`.
template <typename Channel>
bool Load_Record(Channel& channel, const std::string& record, uint32_t id = 0x202)
{
    ModelFileBuilder builder;
    builder.Raw_Chunk(id, record);
    Tests::MemoryFileClass file(builder.Bytes(), "channel");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    return reader.Next_Chunk() && channel.Load(reader);
}

// Adaptive delta over `frames` frames of one component starting at 0, every nibble `nibble`.
std::string Uniform_Deltas(uint32_t frames, uint8_t nibble, uint8_t filter = 8)
{
    AdaptiveDeltaChannelDef channel;
    channel.Frames = frames;
    channel.Initial = {0.0f};
    for (uint32_t block = 0; block < (frames + 14) / 16; ++block) {
        channel.Packets += char(filter);
        channel.Packets += std::string(8, char(nibble | nibble << 4));
    }
    return Adaptive_Delta_Channel_Record(channel);
}

} // namespace

TEST(AnimChannelTest, MotionAndBitChannelRecords)
{
    struct Case {
        uint16_t type, length;
        bool loads;
    } cases[] = {{1, 2, false}, {7, 3, true}, {6, 3, false}, {6, 4, true}, {0, 5, false}};
    for (const Case& c : cases) {
        MotionChannelClass channel;
        const MotionChannelDef def{0, 1, c.length, c.type, 0, std::vector<float>(size_t(2 * c.length), 1.0f)};
        EXPECT_EQ(Load_Record(channel, Motion_Channel_Record(def)), c.loads) << c.type << " " << c.length;
    }
    // Extra bytes after the values are skipped; a record one value short is refused.
    MotionChannelClass channel;
    ASSERT_TRUE(Load_Record(channel, Motion_Channel_Record({2, 4, 1, 0, 3, {1.0f, 2.0f, 3.0f}}) + "tail"));
    float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    channel.Get_Vector(3, out);
    EXPECT_EQ(out[0], 2.0f);
    channel.Get_Vector(5, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 9.0f);
    EXPECT_FALSE(Load_Record(channel, Motion_Channel_Record({2, 4, 1, 0, 3, {1.0f, 2.0f}})));
    MotionChannelClass rotation;
    ASSERT_TRUE(Load_Record(rotation, Motion_Channel_Record({0, 0, 4, 6, 0, {1.0f, 0.0f, 0.0f, 0.0f}})));
    rotation.Get_Vector(1, out);
    EXPECT_EQ(out[3], 1.0f);

    // First 0, last 9: two bytes of bits; frame 9 is bit 1 of byte 1; frame 10 is the default.
    std::vector<bool> bits(10, false);
    bits[9] = true;
    BitChannelClass visibility;
    ASSERT_TRUE(Load_Record(visibility, Bit_Channel_Record({0, 9, 0, 1, 0, bits}), 0x203));
    EXPECT_TRUE(visibility.Get_Bit(9));
    EXPECT_FALSE(visibility.Get_Bit(8));
    EXPECT_FALSE(visibility.Get_Bit(10));
    const std::string record = Bit_Channel_Record({0, 9, 0, 1, 1, bits});
    ASSERT_TRUE(Load_Record(visibility, record, 0x203));
    EXPECT_TRUE(visibility.Get_Bit(10));
    EXPECT_FALSE(Load_Record(visibility, record.substr(0, record.size() - 1), 0x203));
}

TEST(AnimChannelTest, TimeCodedKeysInterpolateStepAndRefuseDecreasingTimes)
{
    TimeCodedMotionChannelClass channel;
    float out[4];
    ASSERT_TRUE(
        Load_Record(channel, Time_Coded_Channel_Record({0, 1, 0, {{0, {1.0f}}, {10 | TIME_CODE_FLAG, {5.0f}}}})));
    channel.Get_Vector(9.9f, out);
    EXPECT_EQ(out[0], 1.0f);
    channel.Get_Vector(10.0f, out);
    EXPECT_EQ(out[0], 5.0f);
    ASSERT_TRUE(Load_Record(channel, Time_Coded_Channel_Record({0, 1, 0, {{0, {1.0f}}, {10, {5.0f}}, {20, {7.0f}}}})));
    channel.Get_Vector(5.0f, out);
    EXPECT_EQ(out[0], 3.0f);
    channel.Get_Vector(25.0f, out);
    EXPECT_EQ(out[0], 7.0f);
    channel.Get_Vector(15.0f, out);
    EXPECT_EQ(out[0], 6.0f);
    // Two keys of one frame: the later one from that frame on, never a division by zero.
    ASSERT_TRUE(Load_Record(
        channel, Time_Coded_Channel_Record({0, 1, 0, {{0, {1.0f}}, {4, {2.0f}}, {4, {8.0f}}, {8, {8.0f}}}})));
    channel.Get_Vector(4.0f, out);
    EXPECT_EQ(out[0], 8.0f);
    channel.Get_Vector(4.5f, out);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_FALSE(Load_Record(channel, Time_Coded_Channel_Record({0, 1, 0, {{5, {1.0f}}, {4, {2.0f}}}})));
    // A record one key short of its count.
    const std::string record = Time_Coded_Channel_Record({0, 1, 0, {{0, {1.0f}}, {4, {2.0f}}}});
    EXPECT_FALSE(Load_Record(channel, record.substr(0, record.size() - 8)));
}

TEST(AnimChannelTest, AdaptiveDeltaGivesOneValueHoweverTheFrameIsReached)
{
    const std::string ones = Uniform_Deltas(40, 0x1);
    AdaptiveDeltaMotionChannelClass stepped, jumped, back;
    ASSERT_TRUE(Load_Record(stepped, ones));
    ASSERT_TRUE(Load_Record(jumped, ones));
    ASSERT_TRUE(Load_Record(back, ones));
    for (uint32_t frame = 0; frame <= 20; ++frame)
        EXPECT_EQ(stepped.Decode_Value(frame, 0), float(frame));
    EXPECT_EQ(jumped.Decode_Value(3, 0), 3.0f);
    EXPECT_EQ(jumped.Decode_Value(20, 0), 20.0f);
    EXPECT_EQ(back.Decode_Value(30, 0), 30.0f);
    EXPECT_EQ(back.Decode_Value(20, 0), 20.0f);
    EXPECT_EQ(back.Get_Scalar(20.5f), 20.5f);
    EXPECT_EQ(back.Decode_Value(100, 0), 39.0f);

    AdaptiveDeltaMotionChannelClass channel;
    ASSERT_TRUE(Load_Record(channel, Uniform_Deltas(3, 0x8)));
    EXPECT_EQ(channel.Decode_Value(1, 0), -8.0f);
    ASSERT_TRUE(Load_Record(channel, Uniform_Deltas(3, 0x7)));
    EXPECT_EQ(channel.Decode_Value(2, 0), 14.0f);

    const float* table = Adaptive_Delta_Filter_Table();
    EXPECT_EQ(table[8], 1.0f);
    EXPECT_EQ(table[16], 1.0f);
    EXPECT_NEAR(table[255], 1.0f - std::sin(89.625 * 3.14159265358979 / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(table[0], 1e-8f);

    // A frame count near 2^32 needs more packets than 32-bit arithmetic can count: refused.
    AdaptiveDeltaChannelDef huge;
    huge.Frames = 0xFFFFFFF0u;
    huge.Initial = {0.0f};
    huge.Packets = std::string(9, '\0');
    EXPECT_FALSE(Load_Record(channel, Adaptive_Delta_Channel_Record(huge)));
    // One packet short.
    EXPECT_FALSE(Load_Record(channel, Uniform_Deltas(40, 0x1).substr(0, 16 + 9 * 2)));
}

TEST(AnimChannelTest, TimeCodedBitsHoldFromTheirFrame)
{
    TimeCodedBitChannelClass channel;
    ASSERT_TRUE(Load_Record(channel, Time_Coded_Bit_Channel_Record({0, 0, 0, {0 | TIME_CODE_FLAG, 5}}), 0x283));
    for (int32_t frame : {0, 4, 2, -3})
        EXPECT_EQ(channel.Get_Bit(frame), 1u) << frame;
    for (int32_t frame : {5, 9, 6})
        EXPECT_EQ(channel.Get_Bit(frame), 0u) << frame;
    const std::string record = Time_Coded_Bit_Channel_Record({0, 0, 0, {TIME_CODE_FLAG, 5, 9}});
    EXPECT_FALSE(Load_Record(channel, record.substr(0, record.size() - 4), 0x283));
}
