// Loading the tiles of a map's texture classes through the file system.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Tests;

TEST(TerrainTilesTest, RelativeGamePaths)
{
    const std::pair<const char*, bool> cases[] = {
        {"Art/Terrain/Meadow.tga", true}, {"Meadow.tga", true},      {"Art\\Terrain\\a.tga", true},
        {"a..b/c.tga", true},             {"C:\\Art\\a.tga", false}, {"c:a.tga", false},
        {"/etc/a.tga", false},            {"\\\\?\\C:\\a.tga", false}, {"Art/../a.tga", false},
        {"Art\\..\\a.tga", false},        {"..", false},             {"", false},
    };
    for (const auto& [path, relative] : cases)
        EXPECT_EQ(TerrainTiles::isRelativeGamePath(path), relative) << path;
}

// Class names that name no terrain type are opened as paths only when relative; the tiles of a
// refused or missing file stay empty.
TEST(TerrainTilesTest, ClassNamesAsPathsAndTheColourAtAPoint)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path("Art/Terrain"));
    ArtWriter::TgaDescription description;
    description.width = description.height = 128;
    description.fill = ArtWriter::Fill::Solid({176, 160, 128, 255});
    ASSERT_TRUE(ArtWriter::Write_File(folder.path("Art/Terrain/Shingle.tga"), ArtWriter::Write_Tga(description)));
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem files;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;

    MapReadScope scope;
    MapWriter writer;
    writer.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    const std::string outside = (folder.path("Art/Terrain/Shingle.tga"));
    for (const std::string& name : {std::string("Art/Terrain/Shingle.tga"), std::string("Art/Terrain/../Terrain/Shingle.tga"),
                                    outside, std::string("Art/Terrain/Missing.tga")})
        writer.addTextureClass(name);
    writer.setTextureClass(0, 0, 0, 4, 8);
    writer.setTextureClass(3, 4, 0, 8, 8);
    const std::string bytes = writer.write();
    const auto logic = readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    const WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TerrainTiles tiles;
    tiles.loadClassTiles(render);
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;

    for (int32_t t = 0; t < 16; ++t)
        EXPECT_EQ(tiles.source[static_cast<std::size_t>(t)] != nullptr, t < 4) << t;
    const std::array<float, 3> shingle = tiles.getTerrainColorAt(render, 15.0f, 25.0f);
    EXPECT_FLOAT_EQ(shingle[0], 176 / 255.0f);
    EXPECT_FLOAT_EQ(shingle[1], 160 / 255.0f);
    EXPECT_FLOAT_EQ(shingle[2], 128 / 255.0f);
    EXPECT_EQ(tiles.getTerrainColorAt(render, 55.0f, 5.0f), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(render.getTerrainNameAt(55.0f, 5.0f), AsciiString("Art/Terrain/Missing.tga"));
}

} // namespace
