#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/ContentMount.h"
#include "GameEngine/FileSystem/FileIndex.h"
#include "GameEngine/FileSystem/FileSystemSubsystems.h"
#include "GameEngine/FileSystem/Inflate.h"
#include "GameEngine/FileSystem/Y3DFileSystem.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using FileSystemTest = FileSystemFixture;

namespace {
std::vector<std::string> texts(const FilenameList& list)
{
    std::vector<std::string> out;
    for (const AsciiString& path : list)
        out.emplace_back(path.str());
    return out;
}
} // namespace

TEST_F(FileSystemTest, LooseFilesBeatArchivesAndPatchesBeatExpansionBeatsBase)
{
    m_folder.writeFile("data/ini/a.ini", "loose");
    m_folder.writeFile("INI.big", Tests::makeBig({{"Data\\INI\\A.ini", "base"},
                                                  {"Data\\INI\\B.ini", "base"},
                                                  {"Data\\INI\\C.ini", "base"},
                                                  {"Data\\INI\\D.ini", "base"}}));
    m_folder.writeFile("INItq.big",
                       Tests::makeBig({{"Data\\INI\\B.ini", "expansion"}, {"Data\\INI\\C.ini", "expansion"}}));
    m_folder.writeFile("PatchINI.big", Tests::makeBig({{"data\\ini\\b.ini", "patch"}}));
    m_folder.writeFile("Broken.big", "BIG4 is refused");
    EXPECT_EQ(mountGameArchives(m_archives, m_folder.path()), 3);

    EXPECT_EQ(contentOf("Data\\INI\\A.ini"), "loose");
    EXPECT_EQ(contentOf("Data/INI/B.ini"), "patch");
    EXPECT_EQ(contentOf("DATA\\ini\\c.INI"), "expansion");
    EXPECT_EQ(contentOf("Data\\INI\\D.ini", 0), "base");
    EXPECT_EQ(contentOf("Data\\INI\\E.ini"), "<none>");
    EXPECT_TRUE(TheFileSystem->doesFileExist("data/ini/d.ini"));
    EXPECT_FALSE(TheFileSystem->doesFileExist("Data\\INI"));
    EXPECT_EQ(std::string(m_archives.getArchiveFilenameForFile("Data\\INI\\B.ini").str()),
              m_folder.path("PatchINI.big"));
    EXPECT_STREQ(m_archives.getArchiveFilenameForFile("Data\\INI\\Nothing.ini").str(), "");
    EXPECT_STREQ(m_archives.getDiskPathForFile("Data\\INI\\B.ini").str(), ""); // inside an archive

    FileInfo info;
    ASSERT_TRUE(TheFileSystem->getFileInfo("Data\\INI\\C.ini", info));
    EXPECT_EQ(info.sizeLow, 9u);
    EXPECT_EQ(uint64_t(info.timestampHigh) << 32 | info.timestampLow,
              *Os::lastWriteFileTime(m_folder.path("INItq.big")));

    // Within one group the first archive in case-insensitive name order wins, whatever the mount
    // order and the case of the names.
    const auto mountBig = [this](const char* name, const char* content) {
        m_archives.mountSource(
            Engine::Vfs::BigSource::mount(name, std::make_shared<Engine::Vfs::MemoryByteSource>(
                                                    Tests::makeBig({{"Data\\INI\\Same.ini", content}}))),
            MountGroup::BaseArchive);
    };
    mountBig("C.big", "C");
    mountBig("b.big", "b");
    mountBig("D.big", "D");
    EXPECT_EQ(contentOf("Data\\INI\\Same.ini"), "b");
}

TEST_F(FileSystemTest, MixedCaseFolderTreeResolvesIgnoringCase)
{
    m_folder.writeFile("data/INI/object/factionunit.INI", "unit");
    m_folder.writeFile("Art/Terrain/Grass.tga", "grass");
    EXPECT_EQ(contentOf("Data\\INI\\Object\\FactionUnit.ini"), "unit");
    EXPECT_EQ(contentOf("art/terrain/GRASS.TGA"), "grass");
    EXPECT_TRUE(m_local->fileExists("DATA/ini/OBJECT/FactionUnit.ini"));
    EXPECT_FALSE(m_local->doesFileExist("Data\\INI\\Object")); // a folder, not a file
    EXPECT_FALSE(m_local->doesFileExist("Data\\..\\Data\\INI\\Object\\FactionUnit.ini"));
    // A path of the user data kind (rooted) resolves ignoring case as well.
    EXPECT_EQ(contentOf(m_folder.path("ART/terrain/grass.tga")), "grass");
}

TEST_F(FileSystemTest, KeptFolderListingsFollowChangesOnTheDisk)
{
    m_folder.writeFile("Data/INI/Old.ini", "old");
    // Folders last changed long ago: their listings are kept between lookups.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    const auto age = [&] {
        for (const char* folder : {"", "Data", "Data/INI"})
            ASSERT_EQ(utimensat(AT_FDCWD, m_folder.path(folder).c_str(), longAgo, 0), 0) << folder;
    };
    age();
    EXPECT_EQ(contentOf("data\\ini\\OLD.INI"), "old");
    EXPECT_FALSE(TheFileSystem->doesFileExist("data\\ini\\new.ini"));

    // A file added (the folder's time changes) is found at once; so is one removed.
    m_folder.writeFile("Data/INI/New.ini", "new");
    EXPECT_EQ(contentOf("data\\ini\\NEW.INI"), "new");
    ASSERT_EQ(std::remove(m_folder.path("Data/INI/Old.ini").c_str()), 0);
    EXPECT_FALSE(TheFileSystem->doesFileExist("data\\ini\\old.ini"));

    // With the old time put back, the kept listing still serves the renamed file's old spelling:
    // the listing is kept, not read on every lookup.
    age();
    EXPECT_EQ(contentOf("data\\ini\\new.ini"), "new");
    ASSERT_EQ(std::rename(m_folder.path("Data/INI/New.ini").c_str(), m_folder.path("Data/INI/Renamed.ini").c_str()), 0);
    age();
    EXPECT_FALSE(TheFileSystem->doesFileExist("data\\ini\\renamed.ini"));
}

TEST_F(FileSystemTest, ListingMergesLooseAndArchiveFilesInFixedCaseFreeOrder)
{
    m_folder.writeFile("Data/INI/b.ini", "");
    m_folder.writeFile("Data/INI/Sub/c.ini", "");
    m_folder.writeFile("Data/INI/notes.txt", "");
    auto source = Engine::Vfs::BigSource::mount(
        "Archive.big", std::make_shared<Engine::Vfs::MemoryByteSource>(Tests::makeBig({{"Data\\INI\\A.ini", ""},
                                                                                       {"Data\\INI\\B.INI", ""},
                                                                                       {"Data\\INI\\_first.ini", ""},
                                                                                       {"Data\\INI\\Zeta\\d.ini", ""},
                                                                                       {"Data\\INIX\\e.ini", ""}})));
    m_archives.mountSource(source, MountGroup::BaseArchive);

    FilenameList flat;
    TheFileSystem->getFileListInDirectory("Data\\INI\\", "*.ini", flat, false);
    const std::vector<std::string> expectedFlat = {"Data\\INI\\_first.ini", "Data\\INI\\A.ini", "Data\\INI\\b.ini"};
    EXPECT_EQ(texts(flat), expectedFlat);

    FilenameList deep;
    TheFileSystem->getFileListInDirectory("Data/INI", "*.ini", deep, true);
    const std::vector<std::string> expectedDeep = {"Data/INI\\_first.ini", "Data/INI\\A.ini", "Data/INI\\b.ini",
                                                   "Data/INI\\Sub\\c.ini", "Data/INI\\Zeta\\d.ini"};
    EXPECT_EQ(texts(deep), expectedDeep);

    FilenameList none;
    TheFileSystem->getFileListInDirectory("Missing\\", "*.ini", none, true);
    EXPECT_TRUE(none.empty());
}

TEST_F(FileSystemTest, WritingCreatesFoldersAndGoesToTheDisk)
{
    File* out = TheFileSystem->openFile("Save\\Replays\\Last.rep", File::WRITE | File::CREATE | File::BINARY);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->write("replay", 6), 6);
    out->close();
    EXPECT_EQ(contentOf("save/replays/last.rep"), "replay");
    FileInfo info;
    ASSERT_TRUE(TheFileSystem->getFileInfo("Save\\Replays\\Last.rep", info));
    EXPECT_EQ(info.sizeLow, 6u);
    EXPECT_TRUE(TheFileSystem->createDirectory("Save\\Replays"));
    EXPECT_TRUE(TheFileSystem->createDirectory("Stats\\2024\\"));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.path("Stats/2024")));
    // Archives never take writes.
    EXPECT_EQ(m_archives.openFile("Save\\Replays\\Last.rep", File::WRITE), nullptr);
}

// Writes keep to the game folder as reads do: a ".." component resolves nowhere, and a rooted or
// drive name is written only when the caller gives it as a disk path of its own. The game folder sits
// inside a fresh folder, so that nothing left by an earlier run can hide an escape.
TEST(LocalFileSystem, WritesOutsideTheGameFolderAreRefused)
{
    Tests::TempFolder outer;
    const std::string game = outer.makeFolder("game");
    LocalFileSystem local(game);
    const std::string rooted = outer.path("Rooted/out.txt");
    struct Case {
        std::string name;
        const char* logged;
    } cases[] = {
        {"..\\Escaped\\out.txt", "leaves the game folder"},
        {"Save\\..\\..\\Escaped\\out.txt", "leaves the game folder"},
        {"../Escaped/out.txt", "leaves the game folder"},
        {rooted, "is a rooted or drive path"},
        {"C:\\Escaped\\out.txt", "is a rooted or drive path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local.openFile(c.name, File::WRITE | File::CREATE), nullptr) << c.name;
        EXPECT_NE(theEngineLog().recentLines().back().find(c.logged), std::string::npos) << c.name;
        EXPECT_FALSE(local.createDirectory(c.name)) << c.name;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outer.path()))
        EXPECT_EQ(entry.path().lexically_normal().string(), game) << "written outside the game folder";

    // A caller's own disk path is written where it points.
    File* own = local.openFile(rooted, File::WRITE | File::CREATE | File::DISK_PATH);
    ASSERT_NE(own, nullptr);
    own->close();
    EXPECT_TRUE(std::filesystem::exists(rooted));
    EXPECT_TRUE(local.createDirectory(outer.path("Rooted/Sub"), true));
}

TEST_F(FileSystemTest, FileIndexListsEachPathOnceWithItsSource)
{
    m_folder.writeFile("Data/a.ini", "");
    m_archives.mountSource(
        Engine::Vfs::BigSource::mount("Base.big", std::make_shared<Engine::Vfs::MemoryByteSource>(
                                                      Tests::makeBig({{"Data\\A.INI", ""}, {"Data\\b.ini", ""}}))),
        MountGroup::BaseArchive);
    EXPECT_EQ(buildFileIndex(), "Data\\a.ini\tloose\nData\\b.ini\tBase.big\n");
    ASSERT_TRUE(writeFileIndex(m_folder.path("out/index.txt")));
    EXPECT_TRUE(std::filesystem::exists(m_folder.path("out/index.txt")));
}

TEST_F(FileSystemTest, RendererFilesReadGameFilesAndMapPreviews)
{
    m_folder.writeFile("Shaders/SM4/basic.hlsl", "shader");
    m_folder.writeFile("Shaders/SM4/ffp.vs.hlsl", "game copy");
    m_folder.writeFile("program/shaders/sm4/ffp.vs.hlsl", "own");
    m_folder.writeFile("program/shaders/secret.txt", "outside");
    m_folder.writeFile("user/MapPreviews/maps_desert.tga", "preview");
    m_folder.writeFile("Art/Y3D/rover.y3d", "model");
    m_folder.writeFile("Art/Textures/rover.dds", "texels");
    m_folder.writeFile("Art/Textures/grass.tga", "grass");
    m_folder.writeFile("crate.y3d", "root");
    m_folder.writeFile("Art/Y3D/crate.y3d", "art");
    m_folder.writeFile("Art/Y3D/rover.ini", "not art");
    Y3DFileSystem factory(m_folder.path("user"), m_folder.path("program/shaders/sm4"));
    struct Case {
        const char* name;
        bool available;
        const char* content;
    };
    const Case cases[] = {
        {"shaders\\sm4\\basic.hlsl", true, "shader"},
        {"Shaders/SM4/ffp.vs.hlsl", true, "own"},    // the program's own shaders come first
        {"shaders\\sm4\\..\\secret.txt", false, ""}, // never resolved outside the folder
        {"MAPS_DESERT.TGA", true, "preview"},
        {"missing.tga", false, ""},
        // Bare model and texture names are found in their art folders; a name found as it stands
        // wins, and a name with a folder or of another kind is never redirected.
        {"ROVER.Y3D", true, "model"},
        {"rover.dds", true, "texels"},
        {"grass.TGA", true, "grass"},
        {"crate.y3d", true, "root"},
        {"Art/Y3D/rover.y3d", true, "model"},
        {"Y3D/rover.y3d", false, ""},
        {"rover.ini", false, ""},
    };
    for (const Case& c : cases) {
        FileClass* file = factory.Get_File(c.name);
        ASSERT_NE(file, nullptr) << c.name; // never null, also for a missing file
        EXPECT_EQ(file->Is_Available(), c.available) << c.name;
        EXPECT_EQ(file->Open(FileClass::READ) != 0, c.available) << c.name;
        if (c.available) {
            EXPECT_EQ(file->Size(), static_cast<int>(std::strlen(c.content)));
            char buffer[16] = {};
            EXPECT_EQ(file->Read(buffer, sizeof(buffer)), static_cast<int>(std::strlen(c.content)));
            EXPECT_STREQ(buffer, c.content);
            EXPECT_EQ(file->Seek(1, SEEK_SET), 1);
            EXPECT_NE(file->Get_Date_Time(), 0u);
        } else {
            EXPECT_EQ(file->Size(), -1);
        }
        file->Close();
        factory.Return_File(file);
    }
}

TEST(FileSystemSubsystemsTest, FillAndClearTheirSlotsAndMountAtInit)
{
    Tests::TempFolder folder;
    folder.writeFile("Data.big", Tests::makeBig({{"Data\\INI\\GameData.ini", "data"}}));
    {
        LocalFileSystemSubsystem local(folder.path());
        ArchiveFileSystemSubsystem archives(folder.path());
        ASSERT_EQ(TheFileSystem != nullptr && TheLocalFileSystem != nullptr && TheArchiveFileSystem != nullptr, true);
        archives.init();
        EXPECT_TRUE(TheFileSystem->doesFileExist("Data\\INI\\GameData.ini"));
        archives.startPrefetch(true);
        archives.mountContent(ContentMountSettings{"", folder.path(), true});
        EXPECT_TRUE(TheArchiveFileSystem->mountedModList().isEmpty());
    }
    EXPECT_EQ(TheFileSystem, nullptr);
    EXPECT_EQ(TheLocalFileSystem, nullptr);
    EXPECT_EQ(TheArchiveFileSystem, nullptr);
}

// The name lists and the index follow one rule: two names are the same file exactly when their keys
// match, and they sort as their keys do.
TEST(FileNameRules, OrderAndKeysAgree)
{
    const char* const names[] = {"a\\\\b", "a\\b", "A/B", "a//b", "a\\b\\", "a\\bc", "a\\b\\c", "a", "b", "a\\/\\b"};
    for (const char* a : names) {
        for (const char* b : names) {
            const std::string keyA = fileNameKey(a);
            const std::string keyB = fileNameKey(b);
            const int order = compareFileNames(a, b);
            EXPECT_EQ(order == 0, keyA == keyB) << a << " " << b;
            EXPECT_EQ(order < 0, keyA < keyB) << a << " " << b;
        }
    }
    FilenameList list{"Data\\\\INI\\Object.ini", "data\\ini\\object.ini", "Data/INI//Object.ini"};
    EXPECT_EQ(list.size(), 1u);
}

// The lookup key folded eight characters at a time is the key of fileNameKey, separator runs at any
// place (across the eight-character steps too), bytes above 127 and the stack buffer's edge included.
TEST(FileName, LookupKeyIsTheFileNameKey)
{
    const char alphabet[] = {'A', 'z', 'Z', '@', '[', '`', '{', '/', '\\', '.', '\xC9', '\xE9', '\x80'};
    uint32_t state = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        const int length = round < 10000 ? round % 41 : 500 + round % 30;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            name += alphabet[(state >> 16) % sizeof(alphabet)];
        }
        const FileNameLookupKey key(name);
        ASSERT_EQ(key.view(), fileNameKey(name)) << printableText(name);
    }
}

// A whole-file read never asks for more than the cap: a (sparse) file above 512 MiB is refused
// before anything is allocated, with the reason in the log.
TEST_F(FileSystemTest, WholeFileReadsStopAtTheCap)
{
    const std::string path = m_folder.writeFile("Data/Huge.bin", "");
    ASSERT_EQ(truncate(path.c_str(), off_t(MaxInflatedBytes) + 1), 0);
    File* file = TheFileSystem->openFile("Data\\Huge.bin", File::READ | File::BINARY);
    ASSERT_NE(file, nullptr);
    std::size_t bytes = 1;
    EXPECT_EQ(file->readEntireAndClose(&bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
    EXPECT_NE(theEngineLog().recentLines().back().find("Data\\Huge.bin not read: larger than 512 MiB"),
              std::string::npos)
        << theEngineLog().recentLines().back();
}
