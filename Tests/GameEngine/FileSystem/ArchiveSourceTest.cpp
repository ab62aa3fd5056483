#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/ZipSource.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"

#include <gtest/gtest.h>

using namespace Engine::Vfs;

namespace {

const std::string BIG_FIXTURE = std::string("BIGF\0\0\0\x28\0\0\0\x01\0\0\0\x27\0\0\0\x27\0\0\0\x01", 24) +
                                std::string("Data\\INI\\A.ini\0X", 16);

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
        {"magic BIG4", big4},
        {"magic BIGf", lowerF},
        {"count above (size - 16) / 9", countThree},
        {"entry past the end", pastEnd},
        {"name of 260 bytes", longName},
        {"directory cut short", BIG_FIXTURE.substr(0, 30)},
        {"shorter than the header", "BIGF"},
        {"name leaving the game folder", escaping},
        {"rooted name", rooted},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(mountBig(c.bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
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
    const std::string bytes = Tests::makeZip({{"Art/", ""},
                                              {"Art/Terrain/Grass.tga", "stored bytes"},
                                              {"Data/INI/Big.ini", text, true}},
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
    const std::string bytes = Tests::makeZip({{"bad.txt", "payload", true, true},
                                              {"good.txt", "fine"},
                                              encrypted,
                                              otherMethod,
                                              {"../escape.txt", "x"}});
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
