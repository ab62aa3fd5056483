// The texture replacement pack: its entries and the mip levels it drops.
#include "GameEngine/FileSystem/TexturePackIndex.h"
#include "GameEngine/FileSystem/FolderSource.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"

#include <cstdint>
#include <string>

using TexturePackIndexTest = FileSystemFixture;

namespace {

void putLittle(std::string& bytes, std::size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The 18-byte header of a TGA image (what the index reads of it).
std::string tgaHeader(uint32_t width, uint32_t height, uint8_t imageType = 2)
{
    std::string bytes(18, '\0');
    bytes[2] = static_cast<char>(imageType);
    putLittle(bytes, 12, width, 2);
    putLittle(bytes, 14, height, 2);
    bytes[16] = 32;
    return bytes;
}

// The start of a DDS file: magic, header size, flags, height, width.
std::string ddsHeader(uint32_t width, uint32_t height)
{
    std::string bytes = "DDS ";
    bytes.resize(128, '\0');
    putLittle(bytes, 4, 124, 4);
    putLittle(bytes, 12, height, 4);
    putLittle(bytes, 16, width, 4);
    return bytes;
}

} // namespace

TEST_F(TexturePackIndexTest, EntriesAreTheImageFilesOfThePacks)
{
    const TexturePackIndex index(&m_archives);
    EXPECT_EQ(index.entryCount(), 0u);
    EXPECT_EQ(index.levelsToDrop("Art/Terrain/Meadow.tga", 256, 256, 9), 0u);

    m_folder.writeFile("A/texturpaket.txt", "pack");
    m_folder.writeFile("A/Art/Terrain/Meadow.tga", tgaHeader(64, 64));
    m_folder.writeFile("A/Art/Textures/Wall.dds", ddsHeader(256, 128));
    m_folder.writeFile("A/Art/Textures/Flag.tga", tgaHeader(32, 32, 4)); // no true-colour or mapped type
    m_folder.writeFile("A/Art/Textures/Short.tga", "TGA");               // shorter than a header
    m_folder.writeFile("A/Art/Textures/Note.dat", tgaHeader(32, 32));    // no ".tga" name
    m_folder.writeFile("B/Art/Terrain/Meadow.tga", tgaHeader(16, 16));   // the pack "A" ranks first
    m_folder.writeFile("B/Art/Terrain/Scree.tga", tgaHeader(128, 64, 10));
    m_folder.writeFile("Mod/Art/Terrain/Rock.tga", tgaHeader(8, 8)); // a mod is no pack
    m_archives.mountSource(Engine::Vfs::FolderSource::mount(m_folder.path("B")), MountGroup::TexturePack);
    m_archives.mountSource(Engine::Vfs::FolderSource::mount(m_folder.path("A")), MountGroup::TexturePack);
    m_archives.mountSource(Engine::Vfs::FolderSource::mount(m_folder.path("Mod")), MountGroup::Mod, "Mod");

    EXPECT_EQ(index.entryCount(), 3u);
    TexturePackIndex::Entry entry;
    ASSERT_TRUE(index.find("ART\\terrain\\meadow.TGA", entry));
    EXPECT_EQ(entry.width, 64u);
    ASSERT_TRUE(index.find("Art/Textures/Wall.dds", entry));
    EXPECT_EQ(entry.width, 256u);
    EXPECT_EQ(entry.height, 128u);
    ASSERT_TRUE(index.find("Art/Terrain/Scree.tga", entry));
    EXPECT_EQ(entry.height, 64u);
    EXPECT_FALSE(index.find("Art/Terrain/Rock.tga", entry));
    EXPECT_FALSE(index.find("Art/Textures/Flag.tga", entry));

    // The process-wide index follows the installed archive file system.
    EXPECT_EQ(getTexturePackIndex().entryCount(), 3u);
    EXPECT_EQ(texturePackLevelsToDrop("Art/Terrain/Meadow.tga", 256, 256, 9), 2u);
    EXPECT_EQ(texturePackLevelsToDrop(nullptr, 256, 256, 9), 0u);

    m_archives.unmountAll();
    EXPECT_EQ(index.entryCount(), 0u);
    EXPECT_EQ(index.levelsToDrop("Art/Terrain/Meadow.tga", 256, 256, 9), 0u);
}

// Levels to drop: the halvings that bring both sides within the entry's size, at most levels - 1.
TEST_F(TexturePackIndexTest, LevelsToDropHalveTheAskedSizeToTheEntry)
{
    m_folder.writeFile("Pack/Art/Terrain/Meadow.tga", tgaHeader(64, 64));
    m_folder.writeFile("Pack/Art/Textures/Wall.dds", ddsHeader(256, 128));
    m_archives.mountSource(Engine::Vfs::FolderSource::mount(m_folder.path("Pack")), MountGroup::TexturePack);
    const TexturePackIndex index(&m_archives);

    const struct {
        const char* path;
        uint32_t width, height, levels, drop;
    } cases[] = {
        {"Art/Terrain/Meadow.tga", 256, 256, 9, 2},    {"art/terrain/MEADOW.tga", 256, 256, 9, 2},
        {"Art/Terrain/Meadow.tga", 128, 256, 9, 2},   // the taller side decides
        {"Art/Terrain/Meadow.tga", 100, 100, 7, 1},   // 50 fits
        {"Art/Terrain/Meadow.tga", 64, 64, 7, 0},     // the pack's own size
        {"Art/Terrain/Meadow.tga", 32, 32, 6, 0},     // smaller: nothing to drop
        {"Art/Terrain/Meadow.tga", 1024, 1024, 3, 2}, // never past the last level
        {"Art/Terrain/Meadow.tga", 1024, 1024, 1, 0},  {"Art/Terrain/Meadow.tga", 1024, 1024, 0, 0},
        {"Art/Terrain/Meadow.tga", 4096, 4096, 40, 6}, {"Art/Terrain/Meadow.dds", 256, 256, 9, 0}, // another file
        {"Art/Textures/Wall.dds", 1024, 1024, 11, 3}, // 1024 high: three halvings to 128
        {"Art/Textures/Wall.dds", 1024, 128, 11, 2},   {"Art/Textures/Other.dds", 1024, 1024, 11, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.levelsToDrop(c.path, c.width, c.height, c.levels), c.drop)
            << c.path << " " << c.width << " x " << c.height << " levels " << c.levels;
}
