/*
 * Drives the file classes through reading, seeking, line and number scanning, conversion to memory
 * and formatted writing. The RAMFileTest cases work on buffers built from literals and need no
 * mounted file system. The LocalFileTest cases go through the fixture's facade, so a name has to
 * be written to the temporary folder or mounted before it is opened.
 */
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"

#include <cstring>

namespace {

// The buffer has one spare byte, but only content.size() is passed on as the size, so the
// uninitialised byte is not part of the file. The file is freed by its close, so callers close it
// and do not delete it.
RAMFile* ramFileOf(const std::string& content, int access = File::READ | File::BINARY)
{
    std::unique_ptr<char[]> data(new char[content.size() + 1]);
    std::memcpy(data.get(), content.data(), content.size());
    auto* file = new RAMFile;
    file->openFromBuffer("test", std::move(data), content.size(), access);
    file->deleteOnClose();
    return file;
}

} // namespace

TEST(RAMFileTest, ReadSeekAndSize)
{
    FilePtr file(ramFileOf("abcdef"));
    char buffer[8] = {};
    EXPECT_EQ(file->read(buffer, 2), 2);
    EXPECT_EQ(file->read(nullptr, 2), 2); // skips "cd"
    EXPECT_EQ(file->read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(file->read(buffer, 8), 0);
    EXPECT_EQ(file->seek(-1, File::END), 5);
    // 5 - 6 would land before the start: the seek returns -1 and the position stays at 5.
    EXPECT_EQ(file->seek(-6, File::CURRENT), -1);
    EXPECT_EQ(file->position(), 5);
    EXPECT_EQ(file->seek(0, File::END), 6);
    EXPECT_EQ(file->size(), 6u);
    EXPECT_EQ(file->position(), 6); // size() keeps the position

    FilePtr empty(ramFileOf(""));
    // Reopened without a buffer, the file answers a read with -1, which differs from the 0 given
    // at the end of content.
    static_cast<RAMFile*>(empty.get())->openFromBuffer("none", nullptr, 0);
    EXPECT_EQ(empty->read(buffer, 1), -1);
}

TEST(RAMFileTest, LinesAndScans)
{
    FilePtr file(ramFileOf("first line\nsecond\n\tword  -12x7 - -3 99999999999\n"));
    char line[64];
    EXPECT_EQ(file->nextLine(line, sizeof(line)), 11);
    EXPECT_STREQ(line, "first line\n");
    EXPECT_EQ(file->nextLine(nullptr, 0), 7); // skips "second\n"
    AsciiString word;
    ASSERT_TRUE(file->scanString(word));
    EXPECT_STREQ(word.str(), "word");
    int value = 0;
    // In "-12x7 - -3 99999999999" the 'x' separates two numbers, the lone '-' is skipped, and the
    // last value is clamped to the largest int.
    const int expected[] = {-12, 7, -3, 2147483647};
    for (const int want : expected) {
        ASSERT_TRUE(file->scanInt(value));
        EXPECT_EQ(value, want);
    }
    EXPECT_FALSE(file->scanInt(value));
    EXPECT_FALSE(file->scanString(word));
    // The 0 shows that the failed scans also consumed the final newline.
    EXPECT_EQ(file->nextLine(line, sizeof(line)), 0);

    FilePtr longLine(ramFileOf("abcdefgh\n"));
    // Four bytes hold three characters and the terminator; "defgh\n" remains, six characters.
    EXPECT_EQ(longLine->nextLine(line, 4), 3); // the rest waits for the next call
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(longLine->nextLine(line, sizeof(line)), 6);
}

TEST(RAMFileTest, ReadEntireHandsOverItsBuffer)
{
    RAMFile* file = ramFileOf("content");
    // Taken before the close, since the file no longer exists when the pointers are compared.
    // Equal pointers prove that nothing was copied.
    const char* own = file->data();
    std::size_t bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes); // closes and frees the file
    EXPECT_EQ(data.get(), own);
    EXPECT_EQ(bytes, 7u);

    RAMFile* empty = ramFileOf("");
    empty->openFromBuffer("none", nullptr, 0);
    std::unique_ptr<char[]> oneByte = empty->readEntireAndClose(&bytes);
    EXPECT_NE(oneByte, nullptr);
    EXPECT_EQ(bytes, 0u);
}

using LocalFileTest = FileSystemFixture;

TEST_F(LocalFileTest, ToRAMFileReplacesTheFileAndKeepsItsContent)
{
    m_folder.writeFile("a.txt", "one\r\ntwo\r\n");
    File* file = TheFileSystem->openFile("A.TXT", File::READ);
    ASSERT_NE(file, nullptr);
    char skip[2];
    // Moves the position to 2, so the checks below show that the conversion takes all 10 bytes and
    // starts again at 0.
    file->read(skip, 2);
    File* ram = file->toRAMFile(); // `file` is closed and freed
    ASSERT_NE(ram, nullptr);
    EXPECT_NE(dynamic_cast<RAMFile*>(ram), nullptr);
    EXPECT_TRUE(ram->isDeleteOnClose());
    EXPECT_EQ(ram->toRAMFile(), ram);
    EXPECT_EQ(ram->position(), 0);
    EXPECT_EQ(ram->loadIntoMemory(), ram);
    EXPECT_EQ(ram->size(), 10u);
    ram->close();
}

TEST_F(LocalFileTest, TextAccessDropsTheCarriageReturnOfEveryCrLf)
{
    // The lone '\r' between b and c has no '\n' after it and must survive: 8 bytes become 6.
    m_folder.writeFile("models.txt", "a\r\nb\rc\r\n");
    m_archives.mountSource(
        Engine::Vfs::BigSource::mount("x.big", std::make_shared<Engine::Vfs::MemoryByteSource>(
                                                   Tests::makeBig({{"packed.txt", "a\r\nb\rc\r\n"}}))),
        MountGroup::BaseArchive);
    for (const char* name : {"models.txt", "packed.txt"}) {
        EXPECT_EQ(contentOf(name, File::READ | File::TEXT), "a\nb\rc\n") << name;
        EXPECT_EQ(contentOf(name, File::READ), "a\r\nb\rc\r\n") << name;
        File* file = TheFileSystem->openFile(name, File::READ | File::TEXT);
        char line[16];
        file->nextLine(line, sizeof(line));
        EXPECT_STREQ(line, "a\n") << name;
        file->close();
    }
}

TEST_F(LocalFileTest, PrintWritesFormattedTextAndReportsACutOrRefusedWrite)
{
    File* file = TheFileSystem->openFile("Stats\\print.txt", File::WRITE | File::CREATE | File::BINARY);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->print("%s=%d;%s\n", "count", 42, 7)); // a mismatched argument is written literally
    EXPECT_FALSE(file->print("%s", std::string(File::PRINT_LIMIT + 1, 'x').c_str()));
    file->close();
    const std::string written = contentOf("Stats\\print.txt", File::READ);
    EXPECT_EQ(written.substr(0, 12), "count=42;%s\n");
    // "count=42;%s\n" is 12 characters, followed by the long text cut to PRINT_LIMIT.
    EXPECT_EQ(written.size(), 12 + File::PRINT_LIMIT);

    FilePtr readOnly(ramFileOf("abc"));
    EXPECT_FALSE(readOnly->print("%d", 1));
}
