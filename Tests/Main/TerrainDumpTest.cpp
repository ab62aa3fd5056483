// TerrainDump on the sample map RidgeLake: its summary, and atlas level 0 written byte for byte as
// the atlas built here from the sample tiles through the file system and the sample terrain types.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tests;

// The dump program runs first as a child process, and its summary and bitmap are the values under
// test; the same atlas is then built in this process and serves as the expected one. A failing
// exit code ends the test before a global slot is touched.
TEST(TerrainDumpProgram, WritesTheSampleAtlasAndSummary)
{
    const std::string data = ORVANE_SAMPLE_DATA;
    const std::string mapFile = data + "/Maps/RidgeLake/RidgeLake.map";
    TempFolder folder;
    ChildRun run;
    run.program = ORVANE_TERRAIN_DUMP_PROGRAM;
    run.arguments = {mapFile, folder.path("atlas.bmp")};
    run.outputFile = folder.path("out.txt");
    run.errorFile = folder.path("err.txt");
    const ChildResult result = runChild(run);
    ASSERT_EQ(result.exitCode, 0) << result.output << result.error;
    // Each text is looked for anywhere in the output, so neither the order nor further lines
    // matter; the first and last entries end before their output line does.
    for (const char* line :
         {"chunk \"GlobalLighting\" v3 ", "texture classes 3\n", "blended tiles 3\n",
          "  SampleMeadow first tile 0 tiles 4 width 2 atlas 4, 4 loaded 4\n", "atlas 2048 x 256 scale 1 written to "})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;

    // The same atlas built here.
    MapReadScope scope;
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    LocalFileSystem local(data);
    ArchiveFileSystem archives;
    FileSystem files;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;
    TerrainTypeCollection types;
    INI(definitionBlockTable()).loadFile(AsciiString("Data/INI/Terrain.ini"), INI_LOAD_NORMAL, nullptr);
    const std::string bytes = readFileText(mapFile);
    const auto logic = readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    TerrainTiles tiles;
    tiles.loadClassTiles(render);
    const TerrainAtlas atlas(render, tiles.source, tiles.edge);
    const std::vector<uint8_t> level0 = atlas.fillAtlas();
    // The slots point at locals of this test, so they are emptied before those go out of scope,
    // and the global data slot gets its former object back. The load check comes after that, so a
    // failed load is reported with the slots already restored.
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
    TheWritableGlobalData = previousGlobal;
    ASSERT_FALSE(render.loadFailed()) << render.loadError();

    // Tile (l, m) of a class lands at (class x + 64 l, class y + 64 (w - 1 - m)): the shingle's
    // tiles 8 .. 11 at class (292, 4).
    const int32_t positions[4][2] = {{292, 68}, {356, 68}, {292, 4}, {356, 4}};
    // The class is two tiles wide, so tile t has l = t % 2 and m = t / 2. Tile 2 gives l = 0 and m
    // = 1: x = 292 + 0 and y = 4 + 64 * (2 - 1 - 1) = 4, above tile 0 at y = 68.
    for (int32_t t = 0; t < 4; ++t) {
        ASSERT_NE(tiles.source[static_cast<std::size_t>(8 + t)], nullptr);
        EXPECT_EQ(tiles.source[static_cast<std::size_t>(8 + t)]->atlasX, positions[t][0]) << t;
        EXPECT_EQ(tiles.source[static_cast<std::size_t>(8 + t)]->atlasY, positions[t][1]) << t;
    }
    const auto pixel = [&level0](int32_t x, int32_t y) {
        const uint8_t* p = &level0[(static_cast<std::size_t>(y) * 2048 + x) * 4];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(300, 100), (std::array<uint8_t, 4>{128, 160, 176, 255})); // shingle
    EXPECT_EQ(pixel(10, 10), (std::array<uint8_t, 4>{56, 128, 72, 255}));     // meadow
    EXPECT_EQ(pixel(500, 10), (std::array<uint8_t, 4>{0, 0, 0, 0}));          // nothing placed

    const std::string bitmap = readFileText(folder.path("atlas.bmp"));
    // A bitmap begins with a 14-byte file header and a 40-byte info header; 2048 * 256 * 4 =
    // 2097152 bytes of pixels follow. The reads below rely on this size. The height is the third
    // field of the info header, at 14 + 8 = 22.
    ASSERT_EQ(bitmap.size(), 54 + level0.size());
    int32_t height = 0;
    std::memcpy(&height, bitmap.data() + 22, 4);
    EXPECT_EQ(height, -256); // rows from the top
    EXPECT_EQ(std::memcmp(bitmap.data() + 54, level0.data(), level0.size()), 0);
}

} // namespace
