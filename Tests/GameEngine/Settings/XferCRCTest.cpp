// The rotate-and-add checksum and the deep-dump checksum.

#include "GameEngine/Settings/XferCRC.h"
#include "XferTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the light checksum against hand-worked values and the deep dump against both its file and
// its checksum. crcOfCalls folds a list of calls through a fresh XferCRC, one xferUser per inner
// vector, so where the bytes are split is part of the input. The first test ties that helper to
// known numbers; later tests use it to state the value expected for kind-of bits, sciences and a
// whole dump. The two helper classes show what a transfer really did: one counts which snapshot
// method ran, the other keeps the raw bytes of each call.
uint32_t crcOfCalls(const std::vector<std::vector<uint8_t>>& calls)
{
    XferCRC crc;
    crc.open("lightCRC");
    // Each vector is copied because xferUser takes a writable pointer, which the const input
    // cannot give.
    for (std::vector<uint8_t> bytes : calls) {
        crc.xferUser(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return crc.crcValue();
}

struct FoldCase {
    const char* name;
    // The split matters because a short tail is folded at the end of its own call: {a, b, c} gives
    // 0x61626300, but {a, b} then {c} gives 0x25C50000.
    std::vector<std::vector<uint8_t>> calls;
    uint32_t crcValue;
};

// Values worked by hand: v = rotl(v, 1) + word, words big-endian, a call's 1-3 byte tail
// little-endian; crcValue is v byte-reversed.
TEST(XferCRC, FoldsByTheRotateAndAddRule)
{
    const std::vector<FoldCase> cases = {
        {"nothing", {}, 0},
        {"empty call", {{}}, 0},
        // tail 61 62 63 -> 0x00636261
        {"abc", {{'a', 'b', 'c'}}, 0x61626300},
        // word 0x61626364
        {"abcd", {{'a', 'b', 'c', 'd'}}, 0x64636261},
        // 0x01020304; rotl -> 0x02040608, + tail 0x00070605 = 0x020B0C0D
        {"word and tail", {{1, 2, 3, 4, 5, 6, 7}}, 0x0D0C0B02},
        // 0x80000001; rotl -> 0x00000003 (the top bit comes round), + 2 = 5
        {"two words", {{0x80, 0, 0, 1, 0, 0, 0, 2}}, 0x05000000},
        // 0xFFFFFFFF; rotl keeps it, + 0x80000000 wraps to 0x7FFFFFFF
        {"rotation carry and wrap", {{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}}, 0xFFFFFF7F},
        // ab: 0x6261; rotl -> 0xC4C2, + c 0x63 = 0xC525
        {"ab then c", {{'a', 'b'}, {'c'}}, 0x25C50000},
        // a: 0x61; rotl -> 0xC2, + 0x6362 = 0x6424
        {"a then bc", {{'a'}, {'b', 'c'}}, 0x24640000},
    };
    for (const FoldCase& testCase : cases) {
        EXPECT_EQ(crcOfCalls(testCase.calls), testCase.crcValue) << testCase.name;
    }
}

TEST(XferCRC, NullDataAndOpenLeaveOrResetTheValue)
{
    XferCRC crc;
    EXPECT_EQ(crc.mode(), XFER_MODE_CRC);
    EXPECT_EQ(crc.crcValue(), 0u);
    uint8_t bytes[] = {'a', 'b', 'c'};
    crc.xferUser(bytes, 3);
    // A null pointer and a negative length must leave the value alone, so the check below still
    // sees the value of "abc" by itself.
    crc.xferUser(nullptr, 3);
    crc.xferUser(bytes, -1);
    EXPECT_EQ(crc.crcValue(), 0x61626300u);
    crc.open("blockCRC");
    EXPECT_EQ(crc.crcValue(), 0u);
}

TEST(XferCRC, CompoundValuesGoAsRawValues)
{
    ScopedXferServices services;
    XferCRC crc;
    crc.open("lightCRC");
    AsciiString map("Maps\\Alpine\\Alpine.map");
    crc.xferMapName(map);            // nothing
    crc.xferMarkerLabel("MARKER:X"); // nothing
    AsciiString empty;
    crc.xferAsciiString(empty); // nothing
    EXPECT_EQ(crc.crcValue(), 0u);

    // Strings go as their characters only: "ab" then "c".
    AsciiString ab("ab"), c("c");
    crc.xferAsciiString(ab);
    crc.xferAsciiString(c);
    // Equals the "ab then c" row above: each string is one call, and a length byte in front would
    // change the result.
    EXPECT_EQ(crc.crcValue(), 0x25C50000u);

    // A kind-of bit is its version byte and its number; a science is its value.
    XferCRC kind;
    KindOfType bit = 0x01020304;
    kind.xferKindOf(bit);
    // The version byte folds alone to 1, rotates to 2, and the word 0x04030201 makes 0x04030203,
    // so crcValue is 0x03020304. Folding all five bytes in one call would give another value.
    EXPECT_EQ(kind.crcValue(), crcOfCalls({{1}, {4, 3, 2, 1}}));
    XferCRC science;
    ScienceType value = 7;
    science.xferScience(value);
    EXPECT_EQ(science.crcValue(), crcOfCalls({{7, 0, 0, 0}}));
}

// Its two methods differ in output as well as in counter: crc sends one int and xfer sends two, so
// a dump's length shows which one ran.
class CountingSnapshot : public Snapshot {
public:
    void crc(Xfer& xfer) override
    {
        ++crcCalls;
        xfer.xferInt(value);
    }
    void xfer(Xfer& xfer) override
    {
        ++xferCalls;
        xfer.xferInt(value);
        xfer.xferInt(value);
    }
    void loadPostProcess() override {}

    int crcCalls = 0;
    int xferCalls = 0;
    int32_t value = 1;
};

TEST(XferCRC, SnapshotsFoldTheirCrcAndNullIsSkipped)
{
    XferCRC crc;
    CountingSnapshot snapshot;
    // A null snapshot is skipped here, while XferSave and XferLoad throw XFER_STATUS_NO_SNAPSHOT
    // for it.
    crc.xferSnapshot(nullptr);
    crc.xferSnapshot(&snapshot);
    EXPECT_EQ(snapshot.crcCalls, 1);
    EXPECT_EQ(snapshot.xferCalls, 0);
}

// Records every raw transfer so the test can compare the dump with what was folded.
class RecordingDeepCRC : public XferDeepCRC {
public:
    void xferImplementation(void* data, int32_t bytes) override
    {
        if (data != nullptr && bytes > 0) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            // One entry per call keeps the boundaries that crcOfCalls needs to replay the fold.
            calls.emplace_back(p, p + bytes);
        }
        XferDeepCRC::xferImplementation(data, bytes);
    }
    std::vector<std::vector<uint8_t>> calls;
};

TEST(XferDeepCRC, WritesExactlyTheBytesItFolds)
{
    ScopedXferServices services;
    services.fake.userData = "C:\\Users\\Ann\\";
    Tests::TempFolder folder;
    const std::string path = folder.path("frame.deep");
    RecordingDeepCRC deep;
    deep.open(path.c_str());
    // The deep dump reports the save mode although it also keeps a checksum.
    EXPECT_EQ(deep.mode(), XFER_MODE_SAVE);

    int32_t number = -2;
    deep.xferInt(number);
    AsciiString label("MARKER:Objects");
    deep.xferAsciiString(label);
    UnicodeString name(u"Ann");
    deep.xferUnicodeString(name);
    EXPECT_EQ(deep.beginBlock(), 0); // blocks write nothing
    KindOfType bit = 1;
    deep.xferKindOf(bit); // as a name, like a save file
    deep.endBlock();
    AsciiString map("C:\\Users\\Ann\\Save\\00000003.map");
    deep.xferMapName(map);
    CountingSnapshot snapshot;
    deep.xferSnapshot(&snapshot); // crc: one int
    // fullState switches xferSnapshot from the snapshot's crc to its xfer, which is why the two
    // calls below and above write one int and two ints.
    deep.fullState = true;
    deep.xferSnapshot(&snapshot); // xfer: two ints
    deep.close();

    std::vector<uint8_t> folded;
    for (const std::vector<uint8_t>& call : deep.calls) {
        folded.insert(folded.end(), call.begin(), call.end());
    }
    EXPECT_EQ(readBytes(path), folded);
    // The replay uses the separate calls, since the joined bytes in folded would be cut into words
    // differently.
    EXPECT_EQ(deep.crcValue(), crcOfCalls(deep.calls));

    // -2 is FE FF FF FF in little-endian order. The label's length takes two bytes here (14, 0),
    // where a save file has a single length byte.
    std::vector<uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFF, 14, 0};
    expected.insert(expected.end(), label.str(), label.str() + 14);
    // The 3 counts UTF-16 units, not bytes. The 1 after the name is the kind-of version byte, and
    // 10, 0 is the length of its name.
    expected.insert(expected.end(), {3, 'A', 0, 'n', 0, 'n', 0, 1, 10, 0});
    expected.insert(expected.end(), {'S', 'E', 'L', 'E', 'C', 'T', 'A', 'B', 'L', 'E', 17, 0});
    const char* portable = "save\\00000003.map";
    expected.insert(expected.end(), portable, portable + 17);
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {1, 0, 0, 0});
    }
    EXPECT_EQ(folded, expected);
}

TEST(XferDeepCRC, StringLimitsAndLengthFields)
{
    Tests::TempFolder folder;
    const std::string path = folder.path("limits.deep");
    XferDeepCRC deep;
    deep.open(path.c_str());
    AsciiString longest(std::string(16385, 'q').c_str());
    deep.xferAsciiString(longest);
    AsciiString tooLong(std::string(16386, 'q').c_str());
    EXPECT_EQ(statusOf([&] { deep.xferAsciiString(tooLong); }), XFER_STATUS_STRING_TOO_LONG);
    UnicodeString wide(std::u16string(200, u'w').c_str());
    deep.xferUnicodeString(wide);
    UnicodeString wideTooLong(std::u16string(256, u'w').c_str());
    EXPECT_EQ(statusOf([&] { deep.xferUnicodeString(wideTooLong); }), XFER_STATUS_STRING_TOO_LONG);
    deep.close();

    const std::vector<uint8_t> dump = readBytes(path);
    // The total has room for the two accepted strings only, so the refused ones left no bytes, not
    // even a length. ASSERT stops the test before the indexing below could run past a short dump.
    ASSERT_EQ(dump.size(), 2u + 16385u + 1u + 400u);
    // 16385 is 0x4001, stored as 0x01, 0x40.
    EXPECT_EQ(dump[0] | dump[1] << 8, 16385);
    EXPECT_EQ(dump[2 + 16385], 200);
}

TEST(XferDeepCRC, OpenAndCloseStatus)
{
    Tests::TempFolder folder;
    {
        XferDeepCRC neverOpened; // destroying it is fine
        EXPECT_EQ(statusOf([&] { neverOpened.close(); }), XFER_STATUS_NOT_OPEN);
        EXPECT_EQ(statusOf([&] { neverOpened.open(folder.path("no/such/dir.deep").c_str()); }),
                  XFER_STATUS_OPEN_FAILED);
    }
    XferDeepCRC deep;
    deep.open(folder.path("a.deep").c_str());
    EXPECT_EQ(statusOf([&] { deep.open(folder.path("b.deep").c_str()); }), XFER_STATUS_ALREADY_OPEN);
    deep.xferSnapshot(nullptr);
    EXPECT_EQ(deep.crcValue(), 0u);
}

} // namespace
