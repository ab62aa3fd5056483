// Loading the tiles of a map's texture classes through the file system.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/FolderSource.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Tests;

// Tests follow terrain tiles from a map's class names to loaded pixels, with real files in a
// temporary folder. Each loading test writes its images, points the global file systems at that
// folder, builds a map in memory and reads it twice, first as the logic map and then as the height
// map that the tile loader takes. Tile slots are then checked by index, since each class here owns
// four consecutive ones. The global pointers must be reset before the local file systems they
// point to go away.
TEST(TerrainTilesTest, RelativeGamePaths)
{
    // Both separators count, and ".." is refused only as a whole path component: "a..b/c.tga"
    // passes while "Art/../a.tga" does not. A drive letter is refused even without a slash after
    // it, as in "c:a.tga", and so is an empty path.
    const std::pair<const char*, bool> cases[] = {
        {"Art/Terrain/Meadow.tga", true},
        {"Meadow.tga", true},
        {"Art\\Terrain\\a.tga", true},
        {"a..b/c.tga", true},
        {"C:\\Art\\a.tga", false},
        {"c:a.tga", false},
        {"/etc/a.tga", false},
        {"\\\\?\\C:\\a.tga", false},
        {"Art/../a.tga", false},
        {"Art\\..\\a.tga", false},
        {"..", false},
        {"", false},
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
    // A 128-pixel TGA gives 2 x 2 tiles of 64 pixels, which fills the four slots of one class.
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
    // The absolute path names the very file that class 0 loads, as does the one with "..". Their
    // slots can thus only stay empty because the form of the path is refused, not because the file
    // is missing.
    const std::string outside = (folder.path("Art/Terrain/Shingle.tga"));
    for (const std::string& name :
         {std::string("Art/Terrain/Shingle.tga"), std::string("Art/Terrain/../Terrain/Shingle.tga"), outside,
          std::string("Art/Terrain/Missing.tga")})
        writer.addTextureClass(name);
    // Only classes 0 and 3 are painted, one with tiles and one without, so that the colour lookups
    // below can hit both cases. Classes 1 and 2 still take up their tile slots.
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
    // The tiles are in memory by now, so the lookups below work without any file system.
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;

    // Four classes of four tiles make 16 slots. Slots 4 to 11 belong to the two refused paths and
    // 12 to 15 to the missing file.
    for (int32_t t = 0; t < 16; ++t)
        EXPECT_EQ(tiles.source[static_cast<std::size_t>(t)] != nullptr, t < 4) << t;
    // The colour comes back as red, green, blue in the range 0 to 1, so the fill's 176 becomes 176
    // / 255.
    const std::array<float, 3> shingle = tiles.getTerrainColorAt(render, 15.0f, 25.0f);
    EXPECT_FLOAT_EQ(shingle[0], 176 / 255.0f);
    EXPECT_FLOAT_EQ(shingle[1], 160 / 255.0f);
    EXPECT_FLOAT_EQ(shingle[2], 128 / 255.0f);
    // A point whose class has no tiles gives black instead of failing, and the class name can
    // still be read there.
    EXPECT_EQ(tiles.getTerrainColorAt(render, 55.0f, 5.0f), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(render.getTerrainNameAt(55.0f, 5.0f), AsciiString("Art/Terrain/Missing.tga"));
}

// A found type's ".tga" texture tries the ".dds" beside it first; relief and tessellation tiles come
// from "_n.dds" and "_h.dds". Each step says what it read or why not.
TEST(TerrainTilesTest, DdsFirstAndExtraClassTiles)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path("Art/Terrain"));
    // Builds a square, single-level DDS file of one colour. Side and format are the parameters
    // because they decide whether the loader accepts the file and how many tiles it yields.
    const auto ddsFile = [](uint32_t side, uint32_t format) {
        ArtWriter::DdsDescription description;
        description.width = description.height = side;
        description.format = format;
        description.levels = {ArtWriter::Fill::Solid({72, 128, 56, 255})};
        return ArtWriter::Write_Dds(description);
    };
    ArtWriter::TgaDescription tga;
    tga.width = tga.height = 128;
    tga.fill = ArtWriter::Fill::Solid({128, 128, 128, 255});
    // There is no Meadow.tga, so that class can only load through its DDS file. Scree has both,
    // which shows the fallback. Neither Scree_n.dds nor Meadow_h.dds exists, which covers the
    // missing extra file.
    const std::pair<const char*, std::string> files[] = {
        {"Art/Terrain/Meadow.dds", ddsFile(256, 87)}, // 2 x 2 tiles of 128
        {"Art/Terrain/Scree.dds", ddsFile(128, 77)},  // BC3: refused, then the TGA is read
        {"Art/Terrain/Scree.tga", ArtWriter::Write_Tga(tga)}, {"Art/Terrain/Meadow_n.dds", ddsFile(128, 87)},
        {"Art/Terrain/Scree_h.dds", ddsFile(64, 87)}, // one tile for a class of four
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(ArtWriter::Write_File(folder.path(name), bytes));
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem fileSystem;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &fileSystem;
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    // The string is static so that the lambda below can use it without a capture. It is assigned
    // before the lambda is installed, since a log line may ask for the settings at any time after
    // that.
    static std::string logFile;
    logFile = folder.path("log.txt");
    setLogLineSettingsSource([](LogLineSettings& settings) {
        settings.diagnosticLogFile = logFile;
        return true;
    });

    MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(
        loadDefinitions("Terrain Meadow\n  Texture = Meadow.tga\nEnd\nTerrain Scree\n  Texture = Scree.tga\nEnd\n"),
        "");
    MapWriter writer;
    writer.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    writer.addTextureClass("Meadow");
    // addTextureClass returns the index of the new class, which is used at once to paint part of
    // the map. The rest keeps class 0, Meadow.
    writer.setTextureClass(writer.addTextureClass("Scree"), 0, 0, 8, 4);
    const std::string bytes = writer.write();
    const auto logic = readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    const WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    ASSERT_EQ(render.getTextureClasses().size(), 2u);
    // The checks below rely on this layout: slots 0 to 3 are Meadow's and 4 to 7 are Scree's.
    ASSERT_EQ(render.getTextureClasses()[1].firstTile, 4);
    TerrainTiles tiles;
    tiles.loadClassTiles(render);
    for (int32_t t = 0; t < 8; ++t)
        ASSERT_NE(tiles.source[static_cast<std::size_t>(t)], nullptr) << t;
    // Tile size follows the source file: the 256-pixel DDS is split into 2 x 2 tiles of 128, the
    // 128-pixel TGA into 2 x 2 tiles of 64.
    EXPECT_EQ(tiles.source[0]->size(), 128);
    EXPECT_EQ(tiles.source[4]->size(), 64);
    // meanColor gives blue first, so the fill {72, 128, 56} comes back as {56, 128, 72}.
    EXPECT_EQ(tiles.source[0]->meanColor(), (std::array<uint8_t, 4>{56, 128, 72, 255}));
    // Slot 5 lies in Scree's range. The tile planted here must survive, because a missing extra
    // file leaves the slots of its class untouched.
    tiles.relief[5] = std::make_unique<TileData>(64); // no "Scree_n.dds": left alone
    tiles.loadExtraClassTiles(render, "_n.dds", tiles.relief, "TERRAINRELIEF");
    tiles.loadExtraClassTiles(render, "_h.dds", tiles.tessellation, "TERRAINTESS");
    // This tile is planted after the first load so that the second one finds something to release.
    // Here the file exists but holds one tile where four are needed, and then the slots of the
    // class are emptied.
    tiles.tessellation[5] = std::make_unique<TileData>(64); // released when the file fails
    tiles.loadExtraClassTiles(render, "_h.dds", tiles.tessellation, "TERRAINTESS");
    for (int32_t t = 0; t < 8; ++t) {
        // Relief ends with Meadow's four tiles plus the planted one in slot 5. Tessellation ends
        // empty, as Meadow has no such file and Scree's was rejected.
        EXPECT_EQ(tiles.relief[static_cast<std::size_t>(t)] != nullptr, t < 4 || t == 5) << t;
        EXPECT_EQ(tiles.tessellation[static_cast<std::size_t>(t)], nullptr) << t;
    }
    // The log must be closed before it is read back below and before the temporary folder is
    // removed.
    closeDiagnosticLogFile();
    setLogLineSettingsSource(nullptr);
    TheWritableGlobalData = previousGlobal;
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;

    const std::vector<std::string> lines = textLines(readFileText(logFile));
    // Missing extra files write no line, and neither does the TGA read after the rejected DDS. The
    // last line appears twice because the tessellation tiles were loaded twice.
    const std::vector<std::string> expected = {
        "TERRAINTILES dds Art/Terrain/Meadow.dds tiles 4 extent 128",
        "TERRAINTILES dds Art/Terrain/Scree.dds rejected: DDS format not BC1, BC4, BC7 or 8-bit RGBA",
        "TERRAINRELIEF dds Art/Terrain/Meadow_n.dds ok",
        "TERRAINTESS dds Art/Terrain/Scree_h.dds too few tiles",
        "TERRAINTESS dds Art/Terrain/Scree_h.dds too few tiles",
    };
    EXPECT_EQ(lines, expected);
}

// The texture pack sets the size of the tiles it names: a file of that name from a source above the
// pack drops the levels that bring it to the pack's size (a TGA of 128-pixel tiles halves no further
// than 64-pixel tiles, a DDS file goes no lower than its last level); the pack's own file drops none.
TEST(TerrainTilesTest, TexturePackSetsTheTileReduction)
{
    TempFolder folder;
    // The image id is a parameter because the 256-pixel files carry one and the small file in the
    // pack does not.
    const auto tgaFile = [](uint32_t side, const char* id, ArtWriter::Rgba colour) {
        ArtWriter::TgaDescription description;
        description.width = description.height = side;
        description.imageId = id;
        description.fill = ArtWriter::Fill::Solid(colour);
        return ArtWriter::Write_Tga(description);
    };
    ArtWriter::DdsDescription scree;
    scree.width = scree.height = 512;
    scree.format = 87;
    scree.mipLevels = 2;
    // The two levels differ in colour so that the mean colour of a tile reveals which level it was
    // read from: blue is 128 in the first and 80 in the second.
    scree.levels = {ArtWriter::Fill::Solid({128, 128, 128, 255}), ArtWriter::Fill::Solid({100, 90, 80, 255})};
    // The copy is four times smaller per side than the loose file, 128 against 512, so the pack
    // asks for two halvings. Its level also has blue 128, so a result of 80 cannot have come from
    // the pack.
    ArtWriter::DdsDescription packScree = scree;
    packScree.width = packScree.height = 128;
    packScree.mipLevels = 1;
    const std::pair<const char*, std::string> files[] = {
        // Loose files rank above the pack.
        {"Art/Terrain/Meadow.tga", tgaFile(256, "TQTS2", {72, 128, 56, 255})}, // 2 x 2 tiles of 128
        {"Art/Terrain/Scree.dds", ArtWriter::Write_Dds(scree)},                // 2 x 2 tiles of 256
        {"Pack/texturpaket.txt", "pack"},
        {"Pack/Art/Terrain/Meadow.tga", tgaFile(64, "", {1, 2, 3, 255})},
        {"Pack/Art/Terrain/Scree.dds", ArtWriter::Write_Dds(packScree)},
        {"Pack/Art/Terrain/Shingle.tga", tgaFile(256, "TQTS2", {176, 160, 128, 255})},
    };
    std::filesystem::create_directories(folder.path("Art/Terrain"));
    std::filesystem::create_directories(folder.path("Pack/Art/Terrain"));
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(ArtWriter::Write_File(folder.path(name), bytes));
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem fileSystem;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &fileSystem;

    MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(loadDefinitions("Terrain Meadow\n  Texture = Meadow.tga\nEnd\nTerrain Scree\n  Texture = Scree.tga\nEnd\n"
                              "Terrain Shingle\n  Texture = Shingle.tga\nEnd\n"),
              "");
    MapWriter writer;
    writer.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    writer.addTextureClass("Meadow");
    writer.setTextureClass(writer.addTextureClass("Scree"), 0, 0, 8, 4);
    writer.setTextureClass(writer.addTextureClass("Shingle"), 0, 4, 8, 4);
    const std::string bytes = writer.write();
    const auto logic = readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    const WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    ASSERT_EQ(render.getTextureClasses().size(), 3u);
    // With four tiles per class, slots 0 to 3 are Meadow's, 4 to 7 Scree's and 8 to 11 Shingle's.
    // The size lists below are in this order.
    ASSERT_EQ(render.getTextureClasses()[2].firstTile, 8);

    // Each call loads into a new TerrainTiles, so nothing from the first run can carry over to the
    // second. An empty slot is reported as size 0, and the second value is the blue of Scree's
    // first tile.
    const auto tileSizes = [&render] {
        TerrainTiles tiles;
        tiles.loadClassTiles(render);
        std::vector<int32_t> sizes;
        for (int32_t t = 0; t < 12; ++t)
            sizes.push_back(tiles.source[static_cast<std::size_t>(t)] != nullptr
                                ? tiles.source[static_cast<std::size_t>(t)]->size()
                                : 0);
        const TileData* scree = tiles.source[4].get();
        return std::make_pair(sizes, scree != nullptr ? scree->meanColor()[0] : 0);
    };
    const auto [withoutPack, screeBlueWithoutPack] = tileSizes();
    // Nothing is reduced yet: 256 and 512 pixels split into 2 x 2 tiles of 128 and 256. Shingle's
    // slots are 0 because its only file lies below the Pack folder, which is not mounted at this
    // point.
    EXPECT_EQ(withoutPack, (std::vector<int32_t>{128, 128, 128, 128, 256, 256, 256, 256, 0, 0, 0, 0}));
    EXPECT_EQ(screeBlueWithoutPack, 128);

    // The pack is mounted between the two runs, so any difference in the results is due to it
    // alone. The same map is used again, as the files are looked up when the tiles are loaded.
    archives.mountSource(Engine::Vfs::FolderSource::mount(folder.path("Pack")), MountGroup::TexturePack);
    const auto [withPack, screeBlue] = tileSizes();
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
    // Meadow: the pack asks for two halvings (256 to 64), the 128-pixel tiles stop at 64. Scree: two
    // asked, one taken (the file has two levels). Shingle: the pack's own file, as it is.
    EXPECT_EQ(withPack, (std::vector<int32_t>{64, 64, 64, 64, 128, 128, 128, 128, 128, 128, 128, 128}));
    EXPECT_EQ(screeBlue, 80); // from the second level
}

} // namespace
