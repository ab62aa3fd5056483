// The ground kinds of terrain textures and the per-vertex class map.
#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/VertexClassMap.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tests;

TEST(TerrainDetailTest, GroundKindLines)
{
    // The pair straddles the longest key accepted: the 47-character key is stored, and the
    // 48-character line is dropped whole instead of being cut.
    const std::string key48(48, 'k');
    const std::string key47(47, 'j');
    GroundDetailNames names;
    names.parse("; ground kinds\n"
                "Rock.tga = FELS\r\n"
                "Cliff.tga=felsen\n"
                "\tGrass.tga\t= Gras ; lawns\n" +
                key48 + " = sand\n" + key47 + " = sand\n" +
                "NoEquals sand\n"
                " = erde\n"
                "Road.tga = asphalt\n"
                "rock.tga = schnee\n"
                "Last.tga = keins");
    // File names match without regard to case, and the first entry wins, so ROCK.TGA is 6 in spite
    // of the later schnee line. The word felsen is no known kind and its line is dropped, whereas
    // keins is a known kind with value 0: both look up as 0, but only Last.tga has an entry.
    const std::pair<std::string, int32_t> cases[] = {
        {"ROCK.TGA", 6}, {"Cliff.tga", 0}, {"grass.tga", 1},   {key48, 0},
        {key47, 5},      {"Road.tga", 8},  {"Unknown.tga", 0}, {"Last.tga", 0},
    };
    for (const auto& [file, kind] : cases)
        EXPECT_EQ(names.kindOf(file), kind) << file;
    // Rock (first match), Grass, key47, Road, rock, Last.
    EXPECT_EQ(names.entries().size(), 6u);
}

TEST(TerrainDetailTest, AtMostFiveHundredTwelveEntriesAndLongLinesCut)
{
    std::string text;
    for (int i = 0; i < 520; ++i)
        text += "t" + std::to_string(i) + " = kies\n";
    GroundDetailNames names;
    names.parse(text);
    // Entries t0 to t511 fill the table and the last eight lines are ignored, so t512 looks up
    // like an unknown file.
    EXPECT_EQ(names.entries().size(), 512u);
    EXPECT_EQ(names.kindOf("t511"), 4);
    EXPECT_EQ(names.kindOf("t512"), 0);
    // A line is read to 255 characters: a value pushed past them is lost.
    names.parse("a =" + std::string(251, ' ') + " sand\nb = sand");
    EXPECT_EQ(names.kindOf("a"), 0);
    EXPECT_EQ(names.kindOf("b"), 5);
}

// A 6 x 6 map of one class 2 tiles wide laid in its tiling, except cell (3, 1); cell (2, 2) has a
// cliff info, so the four vertices of its corners carry no classes.
TEST(TerrainDetailTest, VertexClassMapCountsDeviatingCellsAndSkipsCliffs)
{
    Tests::MapReadScope scope;
    MapWriter writer;
    writer.setHeights(6, 6, 0, std::vector<uint8_t>(36, 0));
    writer.addTextureClass("Meadow");
    writer.addTextureClass("Shingle");
    // The low two bits pick the quarter of a tile and the rest is the tile number, which repeats
    // every four cells in each direction. Cell (3, 1) gets tile 1, quarter 3: 1 << 2 | 1 << 1 | 1
    // = 7.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            writer.setTileIndex(x, y,
                                static_cast<uint16_t>((2 * ((y / 2) % 2) + (x / 2) % 2) << 2 | (y & 1) << 1 | (x & 1)));
    // Tile 2, quarter 0 (value 8) where the tiling has 7: the one deviation that should be
    // counted.
    writer.setTileIndex(3, 1, 2 << 2);
    writer.setTileIndex(5, 5, 0); // the last row and column hold no cell
    writer.setCliffInfo(2, 2, writer.addCliffInfo({}));
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TileTable tiles, edges;
    const TerrainAtlas atlas(render, tiles, edges);
    const VertexClassMap classes = buildVertexClassMap(render, atlas);
    // The 6 x 6 vertices enclose 5 x 5 cells, so the changed index at (5, 5) is not counted, and
    // neither is the cliff cell.
    EXPECT_EQ(classes.deviatingCells, 1);
    ASSERT_EQ(classes.entries.size(), 36u * 4u);
    // Copies the four bytes of one vertex; the entries run in rows of 6 vertices.
    const auto entry = [&classes](int32_t x, int32_t y) {
        const uint8_t* e = &classes.entries[static_cast<std::size_t>(y * 6 + x) * 4];
        return std::array<uint8_t, 4>{e[0], e[1], e[2], e[3]};
    };
    const std::array<uint8_t, 4> none{0, 0, 0, 0}, meadow{0, 255, 0, 0};
    for (const auto& [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
        EXPECT_EQ(entry(x, y), none) << x << ", " << y;
    EXPECT_EQ(entry(1, 1), meadow);
    // A vertex touched by one cell gets the same 255 as (1, 1), which four cells touch, so the
    // value is a share of the touching cells and not a count.
    EXPECT_EQ(entry(0, 0), meadow); // one touching cell
    EXPECT_EQ(entry(5, 5), meadow);
}

// Kinds come from the class's terrain type's texture file; colours are the mean of the class's tiles.
TEST(TerrainDetailTest, GroundDetailGridOfTwoClasses)
{
    Tests::MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(
        Tests::loadDefinitions("Terrain Grass\n  Texture = Grass.tga\nEnd\nTerrain Rock\n  Texture = Rock.tga\nEnd\n"),
        "");
    MapWriter writer;
    writer.setHeights(6, 6, 0, std::vector<uint8_t>(36, 0));
    writer.addTextureClass("Grass");
    writer.setTextureClass(writer.addTextureClass("Rock"), 0, 0, 3, 3);
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TileTable tiles, edges;
    // Each class owns 2 x 2 tiles: 0 to 3 are grass, 4 to 7 rock. Two of the four rock tiles have
    // 255 in their first byte and two have 0, so the mean is exactly 127.5 and the check below can
    // tell rounding (0x80) from truncation (0x7F).
    for (std::size_t t = 0; t < 8; ++t) {
        tiles[t] = std::make_unique<TileData>(64);
        uint8_t* p = tiles[t]->pixels();
        for (int32_t i = 0; i < 64 * 64; ++i, p += 4) {
            const uint8_t grass[4] = {10, 20, 30, 255};
            const uint8_t rock[4] = {uint8_t(t >= 6 ? 255 : 0), 0, 0, 255};
            std::memcpy(p, t < 4 ? grass : rock, 4);
        }
    }
    const TerrainAtlas atlas(render, tiles, edges);
    GroundDetailNames names;
    names.parse("rock.tga = fels\n");
    TerrainDetailTable grid;
    // The result is the number of classes that were given a kind. Grass.tga has no line in the
    // names, so rock is the only one.
    EXPECT_EQ(buildGroundDetailGrid(render, atlas, tiles, names, grid), 1);
    EXPECT_EQ(grid.atlasHeight, 256.0f);
    EXPECT_EQ(grid.rows, 4);
    EXPECT_EQ(grid.columns, 28);
    // Grass at grid (0, 0), rock at column 2 (atlas x 148): 6 | 148 % 64 << 8 | 4 << 16.
    const uint32_t rockWord = 6u | 20u << 8 | 4u << 16;
    // A grid row has 28 cells, so 28 and 29 lie right below 0 and 1, and a class of 2 x 2 tiles
    // fills 2 x 2 grid cells. Grass has kind 0, which leaves its whole word at 0 although its
    // average colour is set: bytes 10, 20, 30, 255 read as 0xFF1E140A.
    for (const int32_t cell : {0, 1, 28, 29}) {
        EXPECT_EQ(grid.classWords[cell], 0u) << cell;
        EXPECT_EQ(grid.averageColours[cell], 0xFF1E140Au) << cell;
    }
    for (const int32_t cell : {2, 3, 30, 31}) {
        EXPECT_EQ(grid.classWords[cell], rockWord) << cell;
        EXPECT_EQ(grid.averageColours[cell], 0xFF000080u) << cell; // 127.5 rounds up
    }
    // Cell 4 is to the right of both classes and cell 56 is the start of the third row; cells
    // outside the classes stay 0.
    EXPECT_EQ(grid.classWords[4], 0u);
    EXPECT_EQ(grid.averageColours[56], 0u);
}

// The data handed to the render core: the ground-detail grid always; a relief atlas for the
// relief tiles kept (one without a base tile is dropped), taken back when the set goes; and, with no
// tessellation tile but the rock, tessellation and rock-tessellation effects on, a scale-1
// tessellation atlas and the full class map.
TEST(TerrainDetailTest, RecordsHandedToTheRenderCore)
{
    Tests::MapReadScope scope;
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    Tests::TempFolder folder;
    // Static storage lets the lambda below use the path without a capture.
    static std::string logFile;
    logFile = folder.path("log.txt");
    setLogLineSettingsSource([](LogLineSettings& settings) {
        settings.diagnosticLogFile = logFile;
        return true;
    });
    MapWriter writer;
    writer.setHeights(6, 5, 0, std::vector<uint8_t>(30, 0));
    writer.addTextureClass("Grass");
    writer.setTextureClass(writer.addTextureClass("Rock"), 0, 0, 3, 3);
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap render(stream, *logic);
    ASSERT_FALSE(render.loadFailed()) << render.loadError();
    TerrainTiles tiles;
    for (std::size_t t = 0; t < 8; ++t)
        tiles.source[t] = std::make_unique<TileData>(64);
    // 128 pixels against the base tile's 64 makes the relief scale 2.
    tiles.relief[5] = std::make_unique<TileData>(128);
    tiles.relief[20] = std::make_unique<TileData>(64); // no base tile 20
    const GroundDetailNames names;
    // Returns copies of the calls in recorded order, so a result stays valid after backend.calls
    // grows or is cleared.
    const auto slotCalls = [&backend](uint32_t slot) {
        std::vector<RecordedCall> found;
        for (const RecordedCall& call : backend.calls)
            if (call.slot == slot)
                found.push_back(call);
        return found;
    };

    // Both rounds share the same tiles, and building the set changes them: relief tile 20 is
    // already gone when the second round starts. The recordings are cleared each time so that the
    // counts belong to one round.
    for (const uint32_t effects : {0u, uint32_t(EFFECT_TERRAIN_ROCK | EFFECT_TERRAIN_TESS | EFFECT_ROCK_TESS)}) {
        SCOPED_TRACE(effects);
        backend.calls.clear();
        backend.tessellationClassesSent.clear();
        backend.tessellationHeightsSent.clear();
        global.effectMask = effects;
        {
            // The set lives in its own block so that the calls made by its destructor are recorded
            // before the checks that follow the block.
            const TerrainTextureSet set(render, tiles, &names);
            EXPECT_EQ(set.atlas().height(), 256);
            EXPECT_EQ(tiles.relief[20], nullptr);
            ASSERT_NE(tiles.relief[5], nullptr);
            EXPECT_EQ(tiles.relief[5]->atlasX, tiles.source[5]->atlasX);
            EXPECT_EQ(tiles.relief[5]->atlasY, tiles.source[5]->atlasY);
            ASSERT_NE(set.getReliefTexture(), nullptr);
            ASSERT_EQ(slotCalls(118).size(), 1u);
            // The grid is handed over by address: the recorded pointer is that of the set's own
            // table.
            EXPECT_EQ(slotCalls(118)[0].pointer, &set.detailGrid());
            const std::vector<RecordedCall> relief = slotCalls(122);
            ASSERT_EQ(relief.size(), 1u);
            EXPECT_EQ(relief[0].args[0], 1u);
            EXPECT_EQ(set.getTessellationTexture() != nullptr, effects != 0);
            ASSERT_EQ(backend.tessellationClassesSent.size(), effects != 0 ? 1u : 0u);
            if (effects != 0) {
                const TessellationClassSet& classes = backend.tessellationClassesSent[0];
                // Both scales are 32 pixels over the atlas size: 32 / 2048 = 1 / 64 across and 32
                // / 256 down.
                EXPECT_FLOAT_EQ(classes.scaleU, 1.0f / 64);
                EXPECT_FLOAT_EQ(classes.scaleV, 32.0f / 256);
                EXPECT_EQ(classes.classCount, 2u);
                // Grass at (4, 4), rock at (148, 4), both two tiles wide, neither with height tiles.
                EXPECT_FLOAT_EQ(classes.classes[0][0], 4.0f / 2048);
                EXPECT_FLOAT_EQ(classes.classes[1][0], 148.0f / 2048);
                // The lower edge of the class: it starts at y = 4 and is two 64-pixel tiles high,
                // so 132 / 256.
                EXPECT_FLOAT_EQ(classes.classes[1][1], (4.0f + 128) / 256);
                EXPECT_FLOAT_EQ(classes.classes[1][2], 4.0f);
                EXPECT_FLOAT_EQ(classes.classes[1][3], 0.0f);
                // The 6 x 5 map is not square, so exchanged width and height would show here.
                EXPECT_EQ(classes.width, 6);
                EXPECT_EQ(classes.height, 5);
                const std::vector<uint8_t>& map = backend.tessellationHeightsSent[0];
                ASSERT_EQ(map.size(), 6u * 5u * 4u);
                EXPECT_EQ(map[1], 255); // vertex (0, 0): the rock class alone
            }
        }
        // Destruction takes the relief and tessellation atlases back.
        const std::vector<RecordedCall> relief = slotCalls(122);
        // One call hands the atlas over with 1 in its first argument, and a second one with 0 and
        // the same pointer takes it back.
        ASSERT_EQ(relief.size(), 2u);
        EXPECT_EQ(relief[1].args[0], 0u);
        EXPECT_EQ(relief[1].pointer, relief[0].pointer);
        const std::vector<RecordedCall> classes = slotCalls(126);
        ASSERT_EQ(classes.size(), effects != 0 ? 2u : 0u);
        if (effects != 0) {
            EXPECT_EQ(classes[1].args[0], 0u);
        }
    }
    // The log is closed before its text is read further down, so that the lines written are in the
    // file by then.
    closeDiagnosticLogFile();
    setLogLineSettingsSource(nullptr);
    // Backend and global data are locals of this test, so both global pointers are reset before
    // they go out of scope.
    RenderDevice::Set_Render_Backend(nullptr);
    TheWritableGlobalData = previousGlobal;
    // Relief: the 128-pixel tile sets scale 2. The class map's tile indices are the writer's, not
    // the classes' tiling, so most cells deviate.
    const std::vector<std::string> expected = {
        "BODENDETAIL klassen 2 mit_detail 0 zuordnungen 0 raster 28 x 4 atlas 256",
        "TERRAINRELIEF kacheln 1 von 8 stufe 2 atlas 4096 x 512",
        "BODENDETAIL klassen 2 mit_detail 0 zuordnungen 0 raster 28 x 4 atlas 256",
        "TERRAINRELIEF kacheln 1 von 8 stufe 2 atlas 4096 x 512",
        "TERRAINTESS kacheln 0 von 8 stufe 1 klassen 0 von 2 gitter 6 x 5 abweichend 18",
    };
    // The first round writes two lines and the second three, the last for tessellation. The relief
    // atlas is 2048 x 256 at scale 2, and 18 of the 5 x 4 = 20 cells deviate.
    EXPECT_EQ(Tests::textLines(Tests::readFileText(logFile)), expected);
}

} // namespace
