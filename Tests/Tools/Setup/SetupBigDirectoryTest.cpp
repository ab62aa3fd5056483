/*
 * Checks the reader of BIG archives in two stages: readBigDirectory lists names with offsets and
 * sizes, and readBigEntry later fetches one entry's bytes. Archives come from makeBig when they
 * should be well formed, or from handMade and entry when single header fields must be wrong. A bad
 * directory gives false, whereas a bad or absent entry throws an error with the entry name and the
 * archive path. The entry's range is checked at the second stage, so a directory may be readable
 * although its entry is not.
 */
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/BigDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace orvsetup;

// A header and directory spelled out: magic, entry count, header length, then the entry bytes.
std::string handMade(const std::string& magic, uint32_t count, uint32_t headerLength, const std::string& entries)
{
    std::string bytes = magic;
    // The second field stays 0 here and such archives are still accepted, so the reader does not
    // rely on it.
    Tests::putBig32(bytes, 0);
    Tests::putBig32(bytes, count);
    Tests::putBig32(bytes, headerLength);
    return bytes + entries;
}

// Takes 8 bytes for the numbers, then the name and its NUL: "x.ini" makes 14 bytes, the figure
// used in the header lengths below.
std::string entry(uint32_t offset, uint32_t size, const std::string& name)
{
    std::string bytes;
    Tests::putBig32(bytes, offset);
    Tests::putBig32(bytes, size);
    return bytes + name + '\0';
}

// The magic must have four characters, or the bytes behind it would shift and the offsets no
// longer fit.
std::string withMagic(std::string archive, const char* magic)
{
    return archive.replace(0, 4, magic);
}

using Entries = std::map<std::string, std::pair<uint32_t, uint32_t>>;

// Reduces the directory to plain pairs of offset and size, which a case can spell out and compare.
Entries entriesOf(const BigDirectory& directory)
{
    Entries entries;
    for (const auto& [name, found] : directory.entries)
        entries[name] = {found.offset, found.size};
    return entries;
}

TEST(SetupBigDirectoryTest, ReadsTheDirectoryOrRefusesTheArchive)
{
    const std::string unitName = "Data\\INI\\Object\\FactionUnit.ini";
    const std::string twoFiles = Tests::makeBig({{unitName, "Object\n"}, {"a", ""}});
    // Data starts after the 16-byte header and both directory entries. The first name has 31
    // characters, so this is 16 + 40 + 10 = 66; the 7 bytes of the first file put the empty second
    // one at 73.
    const uint32_t firstData = 16 + (8 + static_cast<uint32_t>(unitName.size()) + 1) + (8 + 2);
    // Both names are equal once lowered, and the later entry replaces the earlier one.
    const std::string sameName = entry(100, 1, "Data\\A.ini") + entry(200, 2, "data\\a.ini");
    struct Case {
        const char* label;
        std::string bytes;
        bool read;
        Entries entries;
    } const cases[] = {
        {"written archive",
         twoFiles,
         true,
         {{"data\\ini\\object\\factionunit.ini", {firstData, 7}}, {"a", {firstData + 7, 0}}}},
        {"BIG4",
         withMagic(twoFiles, "BIG4"),
         true,
         {{"data\\ini\\object\\factionunit.ini", {firstData, 7}}, {"a", {firstData + 7, 0}}}},
        {"BIGf", withMagic(twoFiles, "BIGf"), false, {}},
        {"BIGX", withMagic(twoFiles, "BIGX"), false, {}},
        {"empty", handMade("BIGF", 0, 16, ""), true, {}},
        {"header length 15", handMade("BIGF", 0, 15, ""), false, {}},
        {"short header", std::string("BIGF\0\0\0\0\0\0", 10), false, {}},
        {"two counted, one there", handMade("BIGF", 2, 16 + 14, entry(30, 0, "x.ini")), false, {{"x.ini", {30, 0}}}},
        {"name without NUL", handMade("BIGF", 1, 16 + 13, entry(0, 0, "x.ini").substr(0, 13)), false, {}},
        {"numbers without a name", handMade("BIGF", 1, 16 + 8, entry(0, 0, "").substr(0, 8)), false, {}},
        {"letter case",
         handMade("BIGF", 2, 16 + static_cast<uint32_t>(sameName.size()), sameName),
         true,
         {{"data\\a.ini", {200, 2}}}},
        {"directory longer than the file",
         handMade("BIGF", 1, 0xFFFFFFF0u, entry(0, 0, "x.ini") + std::string(10, 'z')),
         false,
         {}},
    };
    const Tests::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = temp.writeFile("archive.big", c.bytes);
        // A new object for each case, so entries of the previous archive cannot show up in the
        // comparison.
        BigDirectory directory;
        EXPECT_EQ(readBigDirectory(directory, path), c.read);
        // The path is set even for a refused archive.
        EXPECT_EQ(directory.archivePath, fs::path(path));
        // A refused archive has its entries compared only if the case lists some.
        if (c.read || !c.entries.empty()) {
            EXPECT_EQ(entriesOf(directory), c.entries);
        }
    }
    BigDirectory directory;
    // A file that does not exist gives false, not an exception.
    EXPECT_FALSE(readBigDirectory(directory, temp.path("missing.big")));
}

TEST(SetupBigDirectoryTest, ReadsEntriesByNameInAnyLetterCase)
{
    const Tests::TempFolder temp;
    const std::string path = temp.writeFile(
        "INI.big", Tests::makeBig({{"Data\\INI\\Object\\FactionUnit.ini", "Object Unit\n"}, {"Data\\Empty.ini", ""}}));
    BigDirectory directory;
    ASSERT_TRUE(readBigDirectory(directory, path));
    EXPECT_TRUE(hasBigEntry(directory, "DATA\\INI\\OBJECT\\FACTIONUNIT.INI"));
    // Only letter case is evened out. Slashes are not turned into backslashes, so callers must use
    // the archive's separator.
    EXPECT_FALSE(hasBigEntry(directory, "Data/INI/Object/FactionUnit.ini"));
    EXPECT_EQ(readBigEntry(directory, "DATA\\INI\\OBJECT\\FACTIONUNIT.INI"), "Object Unit\n");
    // An entry of size 0 is a valid empty result, distinct from a missing one, which throws.
    EXPECT_EQ(readBigEntry(directory, "data\\empty.ini"), "");
    try {
        readBigEntry(directory, "Data\\English\\CommandMap.INI");
        FAIL();
    } catch (const std::runtime_error& error) {
        // The message repeats the name as the caller spelled it, not in the lower-case form of the
        // directory.
        EXPECT_EQ(std::string(error.what()), "Data\\English\\CommandMap.INI missing in " + path);
    }
}

TEST(SetupBigDirectoryTest, EntriesOutsideTheFileCannotBeRead)
{
    struct Case {
        const char* label;
        uint32_t offset;
        uint32_t size;
    } const cases[] = {
        {"offset past the end", 5000, 1},
        {"size past the end", 20, 200},
        {"size of almost 4 GiB", 20, 0xFFFFFF00u},
        {"offset and size wrap 32 bits", 0xFFFFFFF0u, 0x20},
    };
    const Tests::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string entries = entry(c.offset, c.size, "Data\\Bad.ini");
        const std::string path = temp.writeFile(
            "bad.big", handMade("BIGF", 1, 16 + static_cast<uint32_t>(entries.size()), entries) + std::string(40, 'd'));
        BigDirectory directory;
        // The directory itself is well formed, so it must be accepted; the bad range matters only
        // on reading the entry.
        ASSERT_TRUE(readBigDirectory(directory, path));
        try {
            readBigEntry(directory, "DATA\\Bad.ini");
            FAIL();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot read DATA\\Bad.ini from " + path);
        }
    }
}

// A sparse archive may really be as long as its entry claims: entries above 16 MiB are refused
// before anything is reserved, naming the entry.
TEST(SetupBigDirectoryTest, EntriesAbove16MiBAreRefusedUnread)
{
    const Tests::TempFolder temp;
    struct Case {
        const char* label;
        uint32_t size;
        bool read;
    } const cases[] = {
        {"16 MiB", 16777216u, true},
        {"16 MiB and a byte", 16777217u, false},
        {"4 GiB less 256 bytes", 0xFFFFFF00u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Lies well past the directory, which ends at byte 56, so the entry's data does not
        // overlap it.
        constexpr uint32_t Offset = 4096;
        const std::string entries = entry(Offset, c.size, "Data\\INI\\Object\\FactionUnit.ini");
        const fs::path path = temp.path("sparse.big");
        temp.writeFile("sparse.big", handMade("BIGF", 1, 16 + static_cast<uint32_t>(entries.size()), entries));
        // Makes the file exactly long enough for the claimed entry, so a refusal comes from the
        // limit and not from the end of the file. The sum is widened first: 4096 + 0xFFFFFF00
        // would wrap in 32 bits.
        fs::resize_file(path, std::uintmax_t{Offset} + c.size);
        BigDirectory directory;
        ASSERT_TRUE(readBigDirectory(directory, path));
        try {
            EXPECT_EQ(readBigEntry(directory, "Data\\INI\\Object\\FactionUnit.ini").size(), c.size);
            // Reached only when the read did not throw; together with the check in the handler it
            // tests both outcomes.
            EXPECT_TRUE(c.read);
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(std::string(error.what()),
                      "cannot read Data\\INI\\Object\\FactionUnit.ini from " + path.string());
        }
    }
}

TEST(SetupBigDirectoryTest, SampleInstallationArchivesHoldRealEntries)
{
    const Tests::TempFolder temp;
    Tests::writeSetupSampleWithArchives(temp.path("Valdors"), Game::Base, "English", false,
                                        {{"INI.big", {{"Data\\INI\\Object\\FactionUnit.ini", "Object A\n"}}}});
    const std::optional<Installation> found = scanInstallFolder(temp.path("Valdors"), "manual");
    ASSERT_TRUE(found);
    // This release needs INI.big at its exact size, so the archive with real content must still
    // have the length of the retail one.
    EXPECT_EQ(found->release, "1.08 retail");
    BigDirectory directory;
    ASSERT_TRUE(readBigDirectory(directory, temp.path("Valdors/INI.big")));
    // The entry comes back without any of the bytes that fill the archive up to that length.
    EXPECT_EQ(readBigEntry(directory, "Data\\INI\\Object\\FactionUnit.ini"), "Object A\n");
}

} // namespace
