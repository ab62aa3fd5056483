#include "GameEngine/Network/ByteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes written(const ByteWriter& writer)
{
    return Bytes(writer.data(), writer.data() + writer.length());
}

WireAddress ipv6Address(uint16_t port)
{
    WireAddress address;
    address.kind = WireAddressKindIPv6;
    for (uint8_t i = 0; i < 16; ++i)
        address.address[i] = uint8_t(0x20 + i);
    address.port = port;
    return address;
}

TEST(ByteWriter, FirstOverflowStopsEveryLaterWrite)
{
    uint8_t buffer[4] = {};
    ByteWriter writer(buffer, sizeof(buffer));
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    writer.putBytes(five, 5);
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.length(), 0u);
    writer.putU8(9); // would fit, but the writer has failed
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.length(), 0u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(4, 0));

    ByteWriter empty(buffer, sizeof(buffer));
    empty.putBytes(nullptr, 0);
    EXPECT_TRUE(empty.ok());
    empty.putBytes(nullptr, 1);
    EXPECT_FALSE(empty.ok());
}

TEST(ByteBuffer, FieldsRoundTripLittleEndian)
{
    uint8_t buffer[128];
    ByteWriter writer(buffer, sizeof(buffer));
    writer.putU8(0xA1);
    writer.putU16(0xB2C3);
    writer.putU32(0xD4E5F607);
    writer.putU64(0x0102030405060708ull);
    writer.putShortText("h\xC3\xA9llo", 10);
    writer.putLongText("long", 4);
    writer.putWireAddress(makeIPv4WireAddress(0xC0A80001, 8088));
    writer.putWireAddress(WireAddress{});
    writer.putWireAddress(ipv6Address(1));
    writer.putZeros(3);
    ASSERT_TRUE(writer.ok());
    const Bytes bytes = written(writer);
    const Bytes head = {0xA1, 0xC3, 0xB2, 0x07, 0xF6, 0xE5, 0xD4, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + 15), head);
    const Bytes ipv4 = {4, 192, 168, 0, 1, 0x98, 0x1F};
    EXPECT_EQ(Bytes(bytes.begin() + 15 + 7 + 6, bytes.begin() + 15 + 7 + 6 + 7), ipv4);
    EXPECT_EQ(bytes.size(), 15u + 7 + 6 + 7 + 1 + 19 + 3);

    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.getU8(), 0xA1);
    EXPECT_EQ(reader.getU16(), 0xB2C3);
    EXPECT_EQ(reader.getU32(), 0xD4E5F607u);
    EXPECT_EQ(reader.getU64(), 0x0102030405060708ull);
    EXPECT_EQ(reader.getShortText(10), "h\xC3\xA9llo");
    EXPECT_EQ(reader.getLongText(4), "long");
    const WireAddress v4 = reader.getWireAddress();
    EXPECT_EQ(wireIPv4Value(v4), 0xC0A80001u);
    EXPECT_EQ(v4.port, 8088);
    const WireAddress none = reader.getWireAddress();
    EXPECT_EQ(none.kind, WireAddressKindNone);
    EXPECT_TRUE(sameWireAddress(reader.getWireAddress(), ipv6Address(1)));
    EXPECT_FALSE(reader.complete());
    reader.skipZeros(3);
    EXPECT_TRUE(reader.complete());
}

TEST(ByteBuffer, TextLimits)
{
    uint8_t buffer[70000];
    const std::string text256(256, 'a');
    struct Case {
        std::string text;
        std::size_t limit;
        bool longText;
        bool passes;
    };
    const Case cases[] = {
        {text256, 1000, false, false},             // over 255 whatever the limit
        {std::string(255, 'a'), 255, false, true}, // exactly the limit
        {std::string(21, 'a'), 20, false, false},
        {std::string(65536, 'a'), 70000, true, false}, // over 65,535 whatever the limit
        {std::string(300, 'a'), 300, true, true},
        {std::string(301, 'a'), 300, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        ByteWriter writer(buffer, sizeof(buffer));
        if (c.longText)
            writer.putLongText(c.text, c.limit);
        else
            writer.putShortText(c.text, c.limit);
        EXPECT_EQ(writer.ok(), c.passes);
        EXPECT_EQ(writer.length(), c.passes ? c.text.size() + (c.longText ? 2 : 1) : 0u);
    }

    // Reading checks the limit against the stored length.
    const uint8_t stored[] = {3, 'a', 'b', 'c'};
    ByteReader tooLong(stored, sizeof(stored));
    EXPECT_EQ(tooLong.getShortText(2), "");
    EXPECT_FALSE(tooLong.ok());
    const uint8_t cut[] = {5, 'a', 'b'};
    ByteReader shortBody(cut, sizeof(cut));
    EXPECT_EQ(shortBody.getShortText(10), "");
    EXPECT_FALSE(shortBody.ok());
}

TEST(ByteReader, TextRefusesControlBytesButNotHighBytes)
{
    struct Case {
        uint8_t byte;
        bool passes;
    };
    for (const Case& c : {Case{9, false}, Case{31, false}, Case{127, false}, Case{0, false}, Case{32, true},
                          Case{126, true}, Case{128, true}, Case{255, true}}) {
        SCOPED_TRACE(int(c.byte));
        const uint8_t bytes[] = {3, 'x', c.byte, 'y'};
        ByteReader reader(bytes, sizeof(bytes));
        const std::string text = reader.getShortText(3);
        EXPECT_EQ(reader.ok(), c.passes);
        EXPECT_EQ(text.size(), c.passes ? 3u : 0u);
    }
}

TEST(ByteReader, FailureIsStickyAndReadsZeros)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader reader(bytes, sizeof(bytes));
    reader.skip(2);
    EXPECT_EQ(reader.getU32(), 0u); // three bytes left
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.getU8(), 0); // would fit, but the reader has failed
    uint8_t out[2] = {7, 7};
    reader.getBytes(out, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_FALSE(reader.complete());

    const uint8_t flags[] = {1, 0, 2};
    ByteReader boolReader(flags, sizeof(flags));
    EXPECT_TRUE(boolReader.getBool());
    EXPECT_FALSE(boolReader.getBool());
    EXPECT_TRUE(boolReader.ok());
    EXPECT_FALSE(boolReader.getBool());
    EXPECT_FALSE(boolReader.ok());

    const uint8_t zeros[] = {0, 0, 1};
    ByteReader zeroReader(zeros, sizeof(zeros));
    zeroReader.skipZeros(2);
    EXPECT_TRUE(zeroReader.ok());
    zeroReader.skipZeros(1);
    EXPECT_FALSE(zeroReader.ok());
}

TEST(WireAddress, KindsOtherThanNoneFourAndSixNeitherWriteNorRead)
{
    uint8_t buffer[32];
    WireAddress bad = makeIPv4WireAddress(0x7F000001, 1);
    bad.kind = 2;
    ByteWriter writer(buffer, sizeof(buffer));
    writer.putWireAddress(bad);
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.length(), 0u);

    const uint8_t stored[] = {2, 127, 0, 0, 1, 1, 0};
    ByteReader reader(stored, sizeof(stored));
    const WireAddress read = reader.getWireAddress();
    EXPECT_FALSE(reader.ok());
    EXPECT_TRUE(sameWireAddress(read, WireAddress{}));

    // Kind 0 is one byte with no port.
    ByteWriter none(buffer, sizeof(buffer));
    none.putWireAddress(WireAddress{});
    EXPECT_EQ(written(none), Bytes{0});
}

TEST(WireAddress, ListSkipsEmptySlotsAndReadsOnlyThreeAddresses)
{
    const WireAddressList slots = {makeIPv4WireAddress(0x0A000001, 5), WireAddress{}, ipv6Address(6)};
    uint8_t buffer[64];
    ByteWriter writer(buffer, sizeof(buffer));
    writer.putAddressList(slots);
    ASSERT_TRUE(writer.ok());
    const Bytes bytes = written(writer);
    ASSERT_EQ(bytes.size(), 1u + 7 + 19);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 4);
    EXPECT_EQ(bytes[8], 6);

    WireAddressList read;
    read.fill(ipv6Address(9)); // stale values must not survive
    ByteReader reader(bytes.data(), bytes.size());
    reader.getAddressList(read);
    ASSERT_TRUE(reader.complete());
    EXPECT_TRUE(sameWireAddress(read[0], slots[0]));
    EXPECT_TRUE(sameWireAddress(read[1], slots[2]));
    EXPECT_TRUE(sameWireAddress(read[2], WireAddress{}));

    const uint8_t countFour[] = {4, 4, 1, 2, 3, 4, 0, 0, 4, 1, 2, 3, 4, 0, 0, 4, 1, 2, 3, 4, 0, 0, 4, 1, 2, 3, 4, 0, 0};
    const uint8_t kindZeroEntry[] = {2, 4, 1, 2, 3, 4, 0, 0, 0};
    for (const Bytes& refused : {Bytes(std::begin(countFour), std::end(countFour)),
                                 Bytes(std::begin(kindZeroEntry), std::end(kindZeroEntry))}) {
        read.fill(ipv6Address(9));
        ByteReader bad(refused.data(), refused.size());
        bad.getAddressList(read);
        EXPECT_FALSE(bad.ok());
        for (const WireAddress& slot : read)
            EXPECT_TRUE(sameWireAddress(slot, WireAddress{}));
    }
}

TEST(ByteBuffer, PaddingUpTo1100ZeroBytes)
{
    std::vector<uint8_t> buffer(1200);
    ByteWriter writer(buffer.data(), buffer.size());
    writer.putPadding(1100);
    ASSERT_TRUE(writer.ok());
    ASSERT_EQ(writer.length(), 1102u);
    ByteReader reader(buffer.data(), writer.length());
    EXPECT_EQ(reader.getPadding(), 1100u);
    EXPECT_TRUE(reader.complete());

    ByteWriter over(buffer.data(), buffer.size());
    over.putPadding(1101);
    EXPECT_FALSE(over.ok());

    buffer[0] = 0x4D; // 1101
    buffer[1] = 0x04;
    ByteReader overRead(buffer.data(), 1103);
    EXPECT_EQ(overRead.getPadding(), 0u);
    EXPECT_FALSE(overRead.ok());

    buffer[0] = 0x4C; // 1100 again, one byte inside not zero
    buffer[500] = 1;
    ByteReader dirty(buffer.data(), 1102);
    EXPECT_EQ(dirty.getPadding(), 0u);
    EXPECT_FALSE(dirty.ok());
}

TEST(ByteWriter, PatchU16NeedsBothBytesWritten)
{
    uint8_t buffer[16] = {};
    ByteWriter seven(buffer, sizeof(buffer));
    seven.putZeros(7);
    seven.patchU16(6, 0x1234);
    EXPECT_FALSE(seven.ok());
    EXPECT_EQ(buffer[6], 0);

    ByteWriter eight(buffer, sizeof(buffer));
    eight.putZeros(8);
    eight.patchU16(6, 0x1234);
    EXPECT_TRUE(eight.ok());
    EXPECT_EQ(buffer[6], 0x34);
    EXPECT_EQ(buffer[7], 0x12);
    EXPECT_EQ(eight.length(), 8u);
}

TEST(WireAddress, SameAddressComparesOnlyTheBytesOfItsKind)
{
    WireAddress a = makeIPv4WireAddress(0x7F000001, 80), b = a;
    b.address[10] = 9; // beyond the four bytes of IPv4
    EXPECT_TRUE(sameWireAddress(a, b));
    b.port = 81;
    EXPECT_FALSE(sameWireAddress(a, b));
    EXPECT_FALSE(sameWireAddress(ipv6Address(1), [] {
        WireAddress c = ipv6Address(1);
        c.address[15] ^= 1;
        return c;
    }()));
    WireAddress none1, none2;
    none2.address[0] = 1;
    EXPECT_TRUE(sameWireAddress(none1, none2));
    EXPECT_EQ(wireIPv4Value(ipv6Address(1)), 0u);
}

} // namespace
