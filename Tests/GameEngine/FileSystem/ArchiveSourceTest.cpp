#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/Inflate.h"
#include "GameEngine/FileSystem/ZipSource.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace Engine::Vfs;

namespace {

const std::string BIG_FIXTURE =
    std::string("BIGF\0\0\0\x28\0\0\0\x01\0\0\0\x27\0\0\0\x27\0\0\0\x01", 24) + std::string("Data\\INI\\A.ini\0X", 16);

std::shared_ptr<BigSource> mountBig(const std::string& bytes, std::string* error = nullptr)
{
    return BigSource::mount("test.big", std::make_shared<MemoryByteSource>(bytes), error);
}

std::string readAll(const ArchiveSource& source, const char* name)
{
    const ArchiveEntry* entry = source.findEntry(name);
    if (entry == nullptr)
        return "<missing>";
    File* file = source.openEntry(*entry, File::READ);
    if (file == nullptr)
        return "<unreadable>";
    std::size_t bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    delete file;
    return std::string(data.get(), bytes);
}

} // namespace

TEST(BigSource, ReadsTheFortyByteArchiveIgnoringCaseAndSeparators)
{
    ASSERT_EQ(BIG_FIXTURE.size(), 40u);
    const auto source = mountBig(BIG_FIXTURE);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->entries().size(), 1u);
    EXPECT_EQ(source->entries()[0].name, "Data\\INI\\A.ini");
    EXPECT_EQ(readAll(*source, "data/ini/a.INI"), "X");
}

TEST(BigSource, RefusesEveryBrokenRule)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string big4 = BIG_FIXTURE;
    big4[3] = '4';
    std::string lowerF = BIG_FIXTURE;
    lowerF[3] = 'f';
    std::string countThree = BIG_FIXTURE;
    countThree[11] = 3;
    std::string pastEnd = BIG_FIXTURE;
    pastEnd[23] = 2; // offset 39, size 2
    const std::string longName = Tests::makeBig({{std::string(260, 'n'), "x"}});
    const std::string longestName = Tests::makeBig({{std::string(259, 'n'), "x"}});
    const std::string escaping = Tests::makeBig({{"..\\..\\etc\\passwd", "x"}});
    const std::string rooted = Tests::makeBig({{"\\Data\\a.ini", "x"}});
    const Case cases[] = {
        {"magic BIG4", big4, "not a BIGF archive"},
        {"magic BIGf", lowerF, "not a BIGF archive"},
        {"count above (size - 16) / 9", countThree, "entry count larger than the file allows"},
        {"entry past the end", pastEnd, "entry Data\\INI\\A.ini passes the end of the file"},
        {"name of 260 bytes", longName, "entry name longer than 259 bytes"},
        {"directory cut short", BIG_FIXTURE.substr(0, 30), "directory ends early"},
        {"shorter than the header", "BIGF", "shorter than its header"},
        {"name leaving the game folder", escaping, "entry name leaves the game folder: ..\\..\\etc\\passwd"},
        {"rooted name", rooted, "entry name leaves the game folder: \\Data\\a.ini"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(mountBig(c.bytes, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
    EXPECT_NE(mountBig(longestName), nullptr);
}

TEST(BigSource, LaterDuplicateNameWinsWithinOneArchive)
{
    const auto source = mountBig(Tests::makeBig({{"a.ini", "first"}, {"b.ini", "b"}, {"A.INI", "second"}}));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->entries().size(), 2u);
    EXPECT_EQ(readAll(*source, "a.ini"), "second");
}

TEST(ZipSource, ReadsStoredAndDeflatedEntriesWithCommentAndFolder)
{
    const std::string text(5000, 'q');
    const std::string bytes =
        Tests::makeZip({{"Art/", ""}, {"Art/Terrain/Grass.tga", "stored bytes"}, {"Data/INI/Big.ini", text, true}},
                       "an archive comment");
    const auto source = ZipSource::mount("mod.zip", std::make_shared<MemoryByteSource>(bytes));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->entries().size(), 2u);
    EXPECT_EQ(source->skippedEntryCount(), 0);
    EXPECT_EQ(readAll(*source, "art\\terrain\\grass.tga"), "stored bytes");
    EXPECT_EQ(readAll(*source, "Data\\INI\\Big.ini"), text);
    EXPECT_EQ(source->findEntry("Data\\INI\\Big.ini")->name, "Data\\INI\\Big.ini");
    // 2024-03-15 12:00:00 UTC
    EXPECT_EQ(source->findEntry("Data\\INI\\Big.ini")->fileTime, Os::fileTimeFromUnix(1710504000, 0));
}

TEST(ZipSource, DamagedAndUnsupportedEntriesAreNotServed)
{
    Tests::ZipFile encrypted{"secret.txt", "x"};
    encrypted.flags = 1;
    Tests::ZipFile otherMethod{"bzip.txt", "x"};
    otherMethod.method = 12;
    const std::string bytes = Tests::makeZip(
        {{"bad.txt", "payload", true, true}, {"good.txt", "fine"}, encrypted, otherMethod, {"../escape.txt", "x"}});
    const auto source = ZipSource::mount("mod.zip", std::make_shared<MemoryByteSource>(bytes));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->skippedEntryCount(), 3);
    EXPECT_EQ(readAll(*source, "good.txt"), "fine");
    EXPECT_EQ(readAll(*source, "bad.txt"), "<unreadable>"); // CRC mismatch
    EXPECT_EQ(readAll(*source, "secret.txt"), "<missing>");
}

TEST(ZipSource, RefusesArchivesWithoutAUsableDirectory)
{
    const std::string good = Tests::makeZip({{"a.txt", "a"}});
    std::string zip64 = good;
    zip64[zip64.size() - 6] = '\xFF'; // central offset 0xFFFFxxxx
    zip64[zip64.size() - 5] = '\xFF';
    zip64[zip64.size() - 4] = '\xFF';
    zip64[zip64.size() - 3] = '\xFF';
    std::string manyEntries = good;
    manyEntries[manyEntries.size() - 12] = 50; // 50 entries in a one-entry directory
    manyEntries[manyEntries.size() - 14] = 50;
    for (const std::string& bytes : {std::string("PK"), good.substr(0, good.size() - 1), zip64, manyEntries})
        EXPECT_EQ(ZipSource::mount("x.zip", std::make_shared<MemoryByteSource>(bytes)), nullptr);
}

namespace {

// Rewrites a 32-bit field of the central record of entry `index` (fields: 20 stored size, 24 size,
// 42 local header offset).
void patchCentral32(std::string& zip, int index, std::size_t field, uint32_t value)
{
    const auto little32 = [&zip](std::size_t at) {
        return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8 | uint32_t(uint8_t(zip[at + 2])) << 16 |
               uint32_t(uint8_t(zip[at + 3])) << 24;
    };
    std::size_t at = little32(zip.size() - 6);
    for (int i = 0; i < index; ++i)
        at += 46 + (uint8_t(zip[at + 28]) | uint8_t(zip[at + 29]) << 8);
    for (int b = 0; b < 4; ++b)
        zip[at + field + b] = static_cast<char>(value >> (8 * b));
}

std::string deflated(const std::string& text, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

// Entries that point at the same data would let a small mod claim any amount: the archive is refused
// as a whole, at once, with the reason. A .big with shared bytes is damaged the same way.
TEST(ZipSource, EntriesSharingDataRefuseTheArchive)
{
    const std::string payload(1 << 20, 'z');
    std::string zip = Tests::makeZip(
        {{"a.dat", payload, true}, {"b.dat", payload, true}, {"c.dat", payload, true}, {"d.dat", payload, true}});
    for (int i = 1; i < 4; ++i)
        patchCentral32(zip, i, 42, 0); // every entry's local header is the first one
    std::string error;
    EXPECT_EQ(ZipSource::mount("bomb.zip", std::make_shared<MemoryByteSource>(zip), &error), nullptr);
    EXPECT_EQ(error, "entries a.dat and b.dat share data");

    // Data that overlaps only partly is refused too; neighbours that touch are not.
    std::string partly = Tests::makeZip({{"a.dat", "0123456789"}, {"b.dat", "abcdefghij"}});
    partly[28] = 1; // a's local extra field: a's last data byte on b's header
    EXPECT_EQ(ZipSource::mount("x.zip", std::make_shared<MemoryByteSource>(partly), &error), nullptr);
    EXPECT_EQ(error, "entries a.dat and b.dat share data");
    EXPECT_NE(ZipSource::mount("x.zip", std::make_shared<MemoryByteSource>(
                                            Tests::makeZip({{"a.dat", "0123456789"}, {"b.dat", "abcdefghij"}}))),
              nullptr);

    // The local header's own extra field moves a's data onto b's: its range reaches that far.
    std::string shifted = Tests::makeZip({{"a.dat", "0123456789"}, {"b.dat", "abcdefghij"}});
    shifted[28] = 10 + 30 + 5; // a's local extra length: a's data would start where b's does
    EXPECT_EQ(ZipSource::mount("x.zip", std::make_shared<MemoryByteSource>(shifted), &error), nullptr);
    EXPECT_EQ(error, "entries a.dat and b.dat share data");

    std::string big = Tests::makeBig({{"a.ini", "first"}, {"b.ini", "other"}, {"e1", ""}, {"e2", ""}});
    EXPECT_NE(mountBig(big), nullptr); // empty entries may share an offset
    const std::size_t secondOffset = 16 + 8 + 6;
    big.replace(secondOffset, 4, big.substr(16, 4)); // b.ini's data offset := a.ini's
    EXPECT_EQ(mountBig(big, &error), nullptr);
    EXPECT_EQ(error, "entries a.ini and b.ini share data");
}

// Honest entries may each expand a thousandfold; together they may add at most the archive's
// budget (256 MiB) to their stored sizes, else the archive is refused with the reason.
TEST(ZipSource, DeflatedEntriesTogetherStayWithinTheArchiveBudget)
{
    const std::string filler(100 << 10, 'f'); // 100 KiB each, said to be deflated from 100 MiB
    std::vector<Tests::ZipFile> files;
    for (const char* name : {"a.ini", "b.ini", "c.ini"})
        files.push_back({name, filler, false, false, 0, 8});
    std::string three = Tests::makeZip(files);
    files.pop_back();
    std::string two = Tests::makeZip(files);
    for (int i = 0; i < 3; ++i) {
        if (i < 2)
            patchCentral32(two, i, 24, 100u << 20);
        patchCentral32(three, i, 24, 100u << 20);
    }
    std::string error;
    EXPECT_NE(ZipSource::mount("two.zip", std::make_shared<MemoryByteSource>(two), &error), nullptr) << error;
    EXPECT_EQ(ZipSource::mount("three.zip", std::make_shared<MemoryByteSource>(three), &error), nullptr);
    EXPECT_EQ(error, "its entries inflate by 299 MiB, more than the 256 MiB an archive may add");
}

// Entry limits at mount, each with its reason in the log: the deflate ratio (1,032 : 1 plus 64), the
// 512 MiB cap, the data bound before the central directory.
TEST(ZipSource, EntriesBeyondTheirLimitsAreLeftOutWithTheReason)
{
    const std::string filler(640 << 10, 'f'); // 640 KiB stored
    // Both entries say "deflated" but hold plain bytes: the mount reads only the directory.
    const std::string zip =
        Tests::makeZip({{"big.dat", filler, false, false, 0, 8}, {"tiny.dat", "x", false, false, 0, 8}});
    const uint32_t centralOffset = uint32_t(zip.size()) - 22 - (46 + 7) - (46 + 8);
    struct Case {
        const char* what;
        int entry;
        std::size_t field;
        uint32_t value;
        const char* reason; // empty: served
    } cases[] = {
        {"one stored byte at the ratio limit", 1, 24, 1 * 1032 + 64, ""},
        {"one stored byte past the ratio limit", 1, 24, 1 * 1032 + 65, "its sizes do not fit its method"},
        {"exactly 512 MiB", 0, 24, 512u << 20, ""},
        {"above 512 MiB", 0, 24, (512u << 20) + 1, "larger than 512 MiB"},
        // tiny.dat's header (30 bytes) and name (8) come before its data
        {"stored data up to the central directory", 1, 20, centralOffset - (30 + 7 + (640u << 10)) - 38, ""},
        {"stored data past the central directory", 1, 20, centralOffset - (30 + 7 + (640u << 10)) - 37,
         "its data lies outside the file"},
    };
    for (const Case& c : cases) {
        std::string patched = zip;
        patchCentral32(patched, c.entry, c.field, c.value);
        // The archive budget is lifted here: these are the limits of one entry.
        const auto source =
            ZipSource::mount("limits.zip", std::make_shared<MemoryByteSource>(patched), nullptr, UINT64_MAX);
        ASSERT_NE(source, nullptr) << c.what;
        const bool served = c.reason[0] == '\0';
        EXPECT_EQ(source->skippedEntryCount(), served ? 0 : 1) << c.what;
        if (!served) {
            const std::string last = theEngineLog().recentLines().back();
            EXPECT_NE(last.find(c.reason), std::string::npos) << c.what << ": " << last;
        }
    }
}

// Inflation runs in bounded steps: the claimed size is checked against the cap and the ratio before
// anything is allocated, the magic as soon as its bytes are out, and the output against the claim.
TEST(Inflate, BoundedStepsRefuseWithTheReason)
{
    std::string noise(256 << 10, '\0'); // bytes that deflate cannot shrink much
    uint32_t seed = 1;
    for (char& c : noise)
        c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    const std::string text = "CkMp" + noise;
    const std::string stream = deflated(text, MAX_WBITS);
    std::string cut = deflated("XXXX" + noise, MAX_WBITS);
    cut.resize(cut.size() / 2); // damaged after its start
    struct Case {
        const char* what;
        std::string packed;
        std::size_t size;
        const char* magic;
        const char* reason; // empty: inflates
    } cases[] = {
        {"whole stream", stream, text.size(), "CkMp", ""},
        {"claim above the cap", stream, MaxInflatedBytes + 1, "", "inflates to more than 512 MiB"},
        {"claim above the ratio", "abc", 3 * 1032 + 65, "", "claims more than deflate can expand its data to"},
        {"claim short of the output", stream, text.size() - 1, "", "inflates to more than its size says"},
        {"claim beyond the output", stream, text.size() + 1, "", "inflates to another size than it says"},
        {"another magic, seen before the damage", cut, text.size(), "CkMp", "does not begin with its format's magic"},
        {"damaged without a magic to check", cut, text.size(), "", "damaged compressed data"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> out;
        std::string reason;
        const bool inflated =
            inflateBounded(c.packed.data(), c.packed.size(), c.size, InflateFormat::Zlib, c.magic, out, &reason);
        EXPECT_EQ(inflated, c.reason[0] == '\0') << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        if (inflated) {
            EXPECT_EQ(std::string(out.get(), c.size), text) << c.what;
        }
    }
}

// Refusal texts show control bytes of entry names escaped.
TEST(BigSource, RefusalTextsEscapeControlBytes)
{
    std::string error;
    EXPECT_EQ(mountBig(Tests::makeBig({{"..\\\x1b[2Jevil", "x"}}), &error), nullptr);
    EXPECT_EQ(error, "entry name leaves the game folder: ..\\\\x1B[2Jevil");
}
