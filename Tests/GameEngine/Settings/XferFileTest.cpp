// Blocks, limits, failures and snapshots of the file transfers.

#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "XferTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pins down how file transfers handle blocks, limits, names, versions and errors. Some tests read
// back what XferSave wrote; others lay a file down byte by byte with writeBytes, which allows
// contents such as a count larger than the file. Expected failures run inside statusOf, whose
// result is compared with the status that should be thrown. The fixture gives each test its own
// folder and fake services: tests fill the fake's upgrade table before masks are transferred and
// read its list of queued snapshots afterwards.
class XferFileTest : public ::testing::Test {
protected:
    Tests::TempFolder folder;
    ScopedXferServices services;
};

TEST_F(XferFileTest, NestedBlocksArePatchedWithTheBytesAfterTheirSizeField)
{
    const std::string path = folder.path("blocks.bin");
    MemoryPool* const blocks = XferBlockData::getClassMemoryPool();
    // The pool is shared by the class, so later counts are compared with this starting figure
    // instead of zero.
    const std::size_t blocksInUse = blocks->getUsedBlockCount();
    XferSave save;
    save.open(path.c_str());
    // When saving, beginBlock returns a status; when loading, it returns the size of the block.
    EXPECT_EQ(save.beginBlock(), XFER_STATUS_OK); // outer
    int32_t value = 0x11111111;
    save.xferInt(value);
    save.beginBlock();                                       // inner, one int
    EXPECT_EQ(blocks->getUsedBlockCount(), blocksInUse + 2); // open blocks come from their pool
    value = 0x22222222;
    save.xferInt(value);
    save.endBlock();
    save.beginBlock(); // empty inner
    save.endBlock();
    save.endBlock();
    value = 0x33333333;
    save.xferInt(value);
    save.close();
    EXPECT_EQ(blocks->getUsedBlockCount(), blocksInUse);

    // A size leaves out its own four bytes: the outer block stores 4 + (4 + 4) + 4 = 16 but takes
    // up 20 bytes, which puts the last int at offset 20.
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{
                                   16,   0,    0,    0,    // outer: int + (size + int) + size
                                   0x11, 0x11, 0x11, 0x11, //
                                   4,    0,    0,    0,    // inner
                                   0x22, 0x22, 0x22, 0x22, //
                                   0,    0,    0,    0,    // empty inner
                                   0x33, 0x33, 0x33, 0x33, // after the outer block
                               }));

    // A reader steps over what it does not read by the stored sizes.
    XferLoad load;
    load.open(path.c_str());
    EXPECT_EQ(load.beginBlock(), 16);
    // Steps over the outer block's own int, so that the next beginBlock lands on the inner size
    // field.
    load.skip(4);
    const int32_t inner = load.beginBlock();
    EXPECT_EQ(inner, 4);
    load.skip(inner);
    load.endBlock();
    // A size of 0 is a valid block and still needs its endBlock.
    EXPECT_EQ(load.beginBlock(), 0);
    load.endBlock();
    load.endBlock();
    load.xferInt(value);
    EXPECT_EQ(value, 0x33333333);
    load.close();
}

TEST_F(XferFileTest, SaveFailuresThrowTheirStatus)
{
    const std::string path = folder.path("save.bin");
    XferSave save;
    EXPECT_EQ(statusOf([&] { save.close(); }), XFER_STATUS_NOT_OPEN);
    // A failed open leaves the object closed, so the open on the next line can succeed.
    EXPECT_EQ(statusOf([&] { save.open(folder.path("missing/x.bin").c_str()); }), XFER_STATUS_OPEN_FAILED);
    save.open(path.c_str());
    EXPECT_EQ(statusOf([&] { save.open(path.c_str()); }), XFER_STATUS_ALREADY_OPEN);
    EXPECT_EQ(statusOf([&] { save.endBlock(); }), XFER_STATUS_NO_OPEN_BLOCK);
    EXPECT_EQ(statusOf([&] { save.xferSnapshot(nullptr); }), XFER_STATUS_NO_SNAPSHOT);
    uint8_t byte = 0;
    // A raw write of zero bytes is an error here, while XferCRC accepts an empty call.
    EXPECT_EQ(statusOf([&] { save.xferUser(&byte, 0); }), XFER_STATUS_WRITE_FAILED);

    // Over-long strings throw and write nothing.
    AsciiString longText(std::string(256, 'x').c_str());
    EXPECT_EQ(statusOf([&] { save.xferAsciiString(longText); }), XFER_STATUS_STRING_TOO_LONG);
    UnicodeString longWide(std::u16string(256, u'x').c_str());
    EXPECT_EQ(statusOf([&] { save.xferUnicodeString(longWide); }), XFER_STATUS_STRING_TOO_LONG);
    save.close();
    // An empty file shows that none of the refused calls above left a partial write, such as a
    // length byte without its text.
    EXPECT_TRUE(readBytes(path).empty());
}

struct LoadFailureCase {
    const char* name;
    std::vector<uint8_t> file;
    // The steps before the last may succeed and carry their own checks; the status belongs to the
    // call that finally throws.
    std::function<void(XferLoad&)> reads;
    int32_t status;
};

TEST_F(XferFileTest, DamagedFilesFailWithTheirStatusAndNeverReadPastTheEnd)
{
    auto readInt = [](XferLoad& load) {
        int32_t value = 0;
        load.xferInt(value);
    };
    // Numbers in these files are little-endian, so {0, 0, 0, 0x80} is 0x80000000, which is
    // negative as an int32_t.
    const std::vector<LoadFailureCase> cases = {
        {"file ends inside an int", {1, 2, 3}, readInt, XFER_STATUS_READ_FAILED},
        {"file ends inside a block size: size 0, then the next read fails",
         {8, 0},
         [&](XferLoad& load) {
             // A size cut short by the end of the file comes back as 0 without a throw; the error
             // appears at the next read.
             EXPECT_EQ(load.beginBlock(), 0);
             readInt(load);
         },
         XFER_STATUS_READ_FAILED},
        {"negative block size",
         {0, 0, 0, 0x80, 1, 2, 3, 4},
         [](XferLoad& load) { load.beginBlock(); },
         XFER_STATUS_READ_FAILED},
        {"block larger than the rest of the file",
         {5, 0, 0, 0, 1, 2, 3, 4},
         [](XferLoad& load) { load.beginBlock(); },
         XFER_STATUS_READ_FAILED},
        {"block of the whole rest is fine, skipping past it is not",
         {4, 0, 0, 0, 1, 2, 3, 4},
         [](XferLoad& load) {
             // The size 4 equals the bytes that remain, so the block is accepted and the skip
             // stops exactly at the end of the file.
             load.skip(load.beginBlock());
             load.skip(1);
         },
         XFER_STATUS_SKIP_FAILED},
        {"inner block claiming more than its enclosing block",
         {8, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
         [](XferLoad& load) {
             load.beginBlock();
             // The outer block has 8 bytes and this size field uses 4 of them, leaving 4. The
             // claimed 5 is refused although the file itself still has 8 bytes.
             load.beginBlock();
         },
         XFER_STATUS_READ_FAILED},
        {"a closed block no longer bounds its sibling: outer 4 bytes, then a block of 4",
         {12, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4},
         [&](XferLoad& load) {
             load.beginBlock();               // outer: everything
             EXPECT_EQ(load.beginBlock(), 0); // an empty inner block, closed at once
             load.endBlock();
             // The empty block ended at offset 8. If that limit were still in force, the four
             // bytes claimed here would be refused; the limit must go back to the outer block's
             // end at 16.
             EXPECT_EQ(load.beginBlock(), 4); // its sibling, inside the outer block
             load.skip(4);
             load.endBlock();
             load.endBlock();
             readInt(load); // the file has ended
         },
         XFER_STATUS_READ_FAILED},
        {"negative skip", {1, 2, 3, 4}, [](XferLoad& load) { load.skip(-1); }, XFER_STATUS_SKIP_FAILED},
        {"string shorter than its length byte",
         {10, 'a', 'b', 'c'},
         [](XferLoad& load) {
             AsciiString text;
             load.xferAsciiString(text);
         },
         XFER_STATUS_READ_FAILED},
        {"wide string shorter than its length byte",
         {2, 'a', 0, 'b'},
         [](XferLoad& load) {
             // Two units need four bytes and only three follow the length.
             UnicodeString text;
             load.xferUnicodeString(text);
         },
         XFER_STATUS_READ_FAILED},
        {"container count beyond the file",
         {1, 0xFF, 0xFF, 1, 0, 0, 0},
         [](XferLoad& load) {
             // After the version byte the count reads 0xFFFF, or 65535 ids, while the file holds
             // just one.
             ObjectIDVector ids;
             load.xferObjectIDVector(ids);
         },
         XFER_STATUS_READ_FAILED},
        {"version above the current one",
         {3},
         [](XferLoad& load) {
             // The variable goes in with the current version and the second argument is the
             // highest one accepted; the file says 3.
             XferVersion version = 2;
             load.xferVersion(version, 2);
         },
         XFER_STATUS_VERSION_TOO_NEW},
        {"raw read of zero bytes",
         {1},
         [](XferLoad& load) {
             uint8_t byte = 0;
             load.xferUser(&byte, 0);
         },
         XFER_STATUS_READ_FAILED},
        {"science with an empty name",
         {0},
         [](XferLoad& load) {
             ScienceType science = 5;
             load.xferScience(science);
         },
         XFER_STATUS_UNKNOWN_NAME},
        {"upgrade name of no template",
         {1, 1, 0, 3, 'N', 'o', 'p'},
         [](XferLoad& load) {
             // The bytes are version 1, a count of 1 and a three-letter name. This test leaves the
             // fake upgrade table empty, so no name can match.
             UpgradeMaskType mask;
             load.xferUpgradeMask(mask);
         },
         XFER_STATUS_UNKNOWN_NAME},
        {"loading into a non-empty list",
         {1, 0, 0},
         [](XferLoad& load) {
             // The count in the file is 0, yet the call throws: the list must be empty even when
             // nothing would be added.
             ObjectIDList ids{ObjectID{1}};
             load.xferObjectIDList(ids);
         },
         XFER_STATUS_LIST_NOT_EMPTY},
    };
    for (const LoadFailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string path = folder.path("damaged.bin");
        writeBytes(path, testCase.file);
        // A new loader for each case, since a failed read can leave blocks open. It is not closed
        // by hand but ends with the loop pass.
        XferLoad load;
        load.open(path.c_str());
        EXPECT_EQ(statusOf([&] { testCase.reads(load); }), testCase.status);
    }
}

class XferLoadTest : public XferFileTest {};

// A block ends where its save ended it: a loader that reads fewer or more bytes fails at the
// block's end instead of misreading everything after it.
TEST_F(XferLoadTest, ABlockMustBeReadOrSkippedExactlyToItsEnd)
{
    const std::string path = folder.path("block.bin");
    writeBytes(path, {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}); // a block of two ints, then an int
    const auto readInts = [](XferLoad& load, int count) {
        for (int32_t i = 0, value = 0; i < count; ++i)
            load.xferInt(value);
    };
    struct Case {
        const char* name;
        std::function<void(XferLoad&)> reads;
        int32_t thrown; // an XferStatus or a SaveCode; 0 for none
    } const cases[] = {
        {"both fields", [&](XferLoad& load) { readInts(load, 2); }, 0},
        {"one field fewer", [&](XferLoad& load) { readInts(load, 1); }, SAVE_CODE_INVALID_DATA},
        {"one field more", [&](XferLoad& load) { readInts(load, 3); }, SAVE_CODE_INVALID_DATA},
        {"nothing", [](XferLoad&) {}, SAVE_CODE_INVALID_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XferLoad load;
        load.open(path.c_str());
        EXPECT_EQ(load.beginBlock(), 8);
        // The reads stay outside the try block, so they must not throw themselves. Even the third
        // int is read without complaint, taking the position from the block's end at 12 to 16; the
        // mismatch is reported only by endBlock.
        c.reads(load);
        int32_t thrown = 0;
        // A wrong end position is thrown as a SaveCode and other transfer errors as an XferStatus.
        // These are separate types, so each needs its own handler.
        try {
            load.endBlock();
        } catch (SaveCode code) {
            thrown = code;
        } catch (XferStatus status) {
            thrown = status;
        }
        EXPECT_EQ(thrown, c.thrown);
    }

    // A block skipped whole ends where it should; an end without an open block.
    XferLoad load;
    load.open(path.c_str());
    load.skip(load.beginBlock());
    load.endBlock();
    int32_t value = 0;
    load.xferInt(value);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(statusOf([&] { load.endBlock(); }), XFER_STATUS_NO_OPEN_BLOCK);
}

TEST_F(XferFileTest, LoadOpenAndCloseFailures)
{
    XferLoad load;
    EXPECT_EQ(statusOf([&] { load.close(); }), XFER_STATUS_NOT_OPEN);
    EXPECT_EQ(statusOf([&] { load.open(folder.path("missing.bin").c_str()); }), XFER_STATUS_OPEN_FAILED);
    EXPECT_EQ(statusOf([&] { load.open(folder.path("").c_str()); }), XFER_STATUS_OPEN_FAILED); // a folder
    const std::string path = folder.path("empty.bin");
    writeBytes(path, {});
    // An empty file opens normally; only reading from it would fail.
    load.open(path.c_str());
    EXPECT_EQ(statusOf([&] { load.open(path.c_str()); }), XFER_STATUS_ALREADY_OPEN);
    EXPECT_EQ(statusOf([&] { load.xferSnapshot(nullptr); }), XFER_STATUS_NO_SNAPSHOT);
    load.close();
    load.open(path.c_str()); // reopened after close
}

// Transfer file names follow the engine's path rules: either separator, existing folders matched
// ignoring case.
TEST_F(XferFileTest, FileNamesTakeThePlatformPathRules)
{
    folder.writeFile("Save Games/keep.txt", "");
    XferSave save;
    // The folder exists as "Save Games", so this path must resolve to it despite the other case
    // and the backslash.
    save.open((folder.path("SAVE GAMES") + "\\Game.sav").c_str());
    int32_t value = 42;
    save.xferInt(value);
    save.close();
    XferLoad load;
    // The file was saved as "Game.sav", so the last part of the path has to match ignoring case as
    // well.
    load.open(folder.path("Save Games/game.SAV").c_str());
    int32_t loaded = 0;
    load.xferInt(loaded);
    EXPECT_EQ(loaded, 42);
}

TEST_F(XferFileTest, LoadingAContainerKeepsOnlyTheScienceVectorsOldContents)
{
    // A science vector is cleared before loading; an id vector must be empty.
    const std::string path = folder.path("containers.bin");
    // Two empty containers, each a version byte of 1 and a two-byte count of 0.
    writeBytes(path, {1, 0, 0, 1, 0, 0});
    XferLoad load;
    load.open(path.c_str());
    ScienceVec sciences{1, 2, 3};
    load.xferScienceVector(sciences);
    EXPECT_TRUE(sciences.empty());
    ObjectIDVector ids{ObjectID{4}};
    EXPECT_EQ(statusOf([&] { load.xferObjectIDVector(ids); }), XFER_STATUS_LIST_NOT_EMPTY);
}

TEST_F(XferFileTest, KindOfNamesAndUpgradeMasksFollowTheTables)
{
    UpgradeMaskType armor;
    armor.words[0] = 1;
    services.fake.upgrades = {{"Upgrade_Armor", armor}};
    const std::string path = folder.path("names.bin");
    {
        XferSave save;
        save.open(path.c_str());
        // The value lies outside the name table. It is written as a version byte and a zero
        // length, the first {1, 0} in the expected file.
        KindOfType outside = KINDOF_COUNT; // no name: saved as the empty name
        save.xferKindOf(outside);
        UpgradeMaskType uncovered;
        // The only template covers word 0, so this bit has no name to be stored under. The mask is
        // saved with a count of 0 and the bit does not reach the file.
        uncovered.words[1] = 8; // no template holds this bit
        save.xferUpgradeMask(uncovered);
        save.close();
    }
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 0, 1, 0, 0}));

    // Names match ignoring case; the empty name leaves the bit as it was.
    writeBytes(path, {1, 10, 's', 'e', 'l', 'e', 'c', 't', 'a', 'b', 'l', 'e', 1, 0});
    XferLoad load;
    load.open(path.c_str());
    // Starts at a value other than the expected 1, so the first load has to change it. The second
    // entry has an empty name and must leave that 1 in place.
    KindOfType bit = 3;
    load.xferKindOf(bit);
    EXPECT_EQ(bit, 1);
    load.xferKindOf(bit);
    EXPECT_EQ(bit, 1);
}

// A class at version 2 that added `range` in version 2.
class VersionedUnit : public Snapshot {
public:
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 2;
        xfer.xferVersion(version, 2);
        xfer.xferInt(health);
        if (version >= 2) {
            xfer.xferReal(range);
        } else {
            // A version-1 record has no range. Reading one anyway would take its bytes from
            // whatever comes next in the file, so a fixed default is used.
            range = 100.0f;
        }
    }
    void loadPostProcess() override {}

    int32_t health = 0;
    float range = 0.0f;
};

TEST_F(XferFileTest, OlderVersionsLoadWithDefaultsAndSnapshotsAreQueuedForPostProcessing)
{
    const std::string path = folder.path("unit.bin");
    // Each unit is five bytes, a version and a health int, so the second one loads correctly only
    // if the first read no range.
    writeBytes(path, {1, 50, 0, 0, 0, 1, 60, 0, 0, 0}); // two version-1 units
    XferLoad load;
    load.open(path.c_str());
    VersionedUnit first;
    load.xferSnapshot(&first);
    EXPECT_EQ(first.health, 50);
    EXPECT_EQ(first.range, 100.0f);
    // The option is set between the two loads, so it applies to the second snapshot only.
    load.setOptions(XFER_OPTION_NO_POST_PROCESS);
    VersionedUnit second;
    load.xferSnapshot(&second);
    EXPECT_EQ(second.health, 60);
    // Both units were loaded, but only the first is queued.
    EXPECT_EQ(services.fake.postProcessed, std::vector<Snapshot*>{&first});
}

} // namespace
