/*
 * Exercises the file classes and straws against real files in a temporary folder and files held in
 * memory. The disk tests follow one path: open, move the position, read or write, and compare the
 * bytes with known text. The factory and straw tests depend on scope, since leaving an inner block
 * must undo what the object inside it set up.
 */
#include "BaseLib/File.h"
#include "BaseLib/Straw.h"

#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(RawFileTest, WindowLimitsPositionsSizeAndReads)
{
    Tests::TempFolder folder;
    const std::string path = folder.writeFile("Data/Archive.big", "0123456789");
    for (bool buffered : {false, true}) {
        std::unique_ptr<RawFileClass> file =
            buffered ? std::make_unique<BufferedFileClass>() : std::make_unique<RawFileClass>();
        // Windows-style name in another case resolves to the file on disk.
        ASSERT_TRUE(file->Open((folder.path() + "\\data\\ARCHIVE.BIG").c_str(), FileClass::READ)) << buffered;
        EXPECT_EQ(file->Size(), 10);
        // The window starts at byte 3, and from here sizes and positions count from there. Seeking
        // to -2 from the end gives 4 - 2 = 2, which is file byte 5, the '5' read below.
        file->Bias(3, 4); // "3456"
        EXPECT_EQ(file->Size(), 4);
        char bytes[8] = {};
        EXPECT_EQ(file->Read(bytes, 8), 4);
        EXPECT_EQ(std::string(bytes, 4), "3456");
        EXPECT_EQ(file->Read(bytes, 1), 0);
        EXPECT_EQ(file->Seek(-2, SEEK_END), 2);
        EXPECT_EQ(file->Read(bytes, 1), 1);
        EXPECT_EQ(bytes[0], '5');
        EXPECT_EQ(file->Seek(100, SEEK_SET), 4); // held inside the window
        EXPECT_GT(file->Get_Date_Time(), 0u);
    }
}

TEST(RawFileTest, WriteReadBackAndDelete)
{
    Tests::TempFolder folder;
    BufferedFileClass file(folder.path("out.bin").c_str());
    EXPECT_FALSE(file.Is_Available());
    ASSERT_TRUE(file.Open(FileClass::READ | FileClass::WRITE));
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    EXPECT_EQ(file.Seek(1, SEEK_SET), 1);
    char bytes[3] = {};
    EXPECT_EQ(file.Read(bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "bc");
    // Two bytes read from position 1 leave the position at 3. The write must land there and
    // replace 'd', however much the buffer has read ahead.
    EXPECT_EQ(file.Write("X", 1), 1); // written where reading stopped
    EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
    char all[6];
    EXPECT_EQ(file.Read(all, 6), 6);
    EXPECT_EQ(std::string(all, 6), "abcXef");
    file.Close();
    EXPECT_TRUE(file.Is_Available());
    // The fraction is 1,234,500 ticks of 100 ns, so a stamp kept only to whole seconds would fail
    // the exact comparison.
    const uint64_t stamp = 132'223'104'001'234'500ull; // 2020-01-01 00:00:00.12345 UTC as FILETIME
    EXPECT_TRUE(file.Set_Date_Time(stamp));
    EXPECT_EQ(file.Get_Date_Time(), stamp);
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Is_Available());
    EXPECT_EQ(file.Open(FileClass::READ), 0);
}

TEST(FileFactoryTest, AutoFileUsesFactoryOrBufferedStandIn)
{
    Tests::TempFolder folder;
    const std::string diskFile = folder.writeFile("disk.txt", "disk");
    {
        // Only the factory's lifetime links it to the AutoFileClass objects. After this block the
        // global pointer is null again.
        Tests::MemoryFileFactoryClass factory;
        factory.Add("memory.txt", "memory");
        AutoFileClass fromFactory("memory.txt");
        ASSERT_TRUE(fromFactory->Open(FileClass::READ));
        EXPECT_EQ(fromFactory->Size(), 6);
        AutoFileClass standIn(diskFile.c_str()); // the factory has none: a buffered file stands in
        EXPECT_NE(dynamic_cast<BufferedFileClass*>(&*standIn), nullptr);
        EXPECT_TRUE(standIn->Is_Available());
    }
    EXPECT_EQ(TheFileFactory, nullptr);
    AutoFileClass raw(diskFile.c_str());
    EXPECT_EQ(raw->Size(), 4);
}

TEST(StrawTest, ChainedStrawsDeliverTheBufferAndUnlink)
{
    const char text[] = "hello";
    BufferStraw source(text, 5);
    char out[8] = {};
    {
        Straw relay;
        relay.Get_From(&source);
        EXPECT_EQ(relay.Get(out, 3), 3);
    }
    // The relay has gone, but the source keeps its position: 5 - 3 leaves 2 bytes. The zero-filled
    // array ends the string.
    EXPECT_EQ(source.Get(out + 3, 8), 2);
    EXPECT_EQ(std::string(out), "hello");
    EXPECT_EQ(source.Get(out, 8), 0);
}
