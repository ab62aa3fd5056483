// TerrainDump: "TerrainDump [--data <folder>] <map> <out.bmp>" reads the map in logic and render
// mode, prints its top-level chunks (name, version, bytes) and the terrain summary (size, texture
// and edge classes, blended tiles, cliff infos, lighting), loads the classes' tiles from the data
// folder's "Art/Terrain" through the terrain types of its "Data/INI" files, and writes level 0 of
// the terrain texture atlas as a top-down 32-bit BMP whose pixel bytes are the atlas's own.
// The data folder defaults to the nearest folder above the map that holds "Data/INI".
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "Tools/ToolArguments.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const USAGE = "usage: TerrainDump [--data <folder>] <map> <out.bmp>\n";

// One printed line of the chunk list. The label is held as its own std::string, so it stays valid
// after the reader and its chunk info are gone.
struct ChunkLine {
    std::string label;
    uint16_t version;
    int bytes;
};

// Parser callback that notes only the chunk's header values and reads none of its payload. The
// untyped pointer must be the std::vector<ChunkLine> that readChunks hands over, since the cast
// cannot check it.
bool recordChunk(ChunkFileReader&, DataChunkInfo* info, void* lines)
{
    static_cast<std::vector<ChunkLine>*>(lines)->push_back({info->label.str(), info->version, info->dataSize});
    return true;
}

// The top-level chunks of the map file in file order.
std::vector<ChunkLine> readChunks(const std::string& bytes)
{
    std::vector<ChunkLine> lines;
    CachedFileInputStream stream;
    // Bytes that the stream refuses give an empty list, so the dump prints no chunk lines and goes
    // on to the map reads.
    if (!stream.openBytes(bytes))
        return lines;
    ChunkFileReader reader(stream);
    // Each label shares one callback, so the result follows the order of the calls and not of this
    // list. A chunk whose label is missing here gets no line.
    for (const char* label : {"HeightMapData", "BlendTileData", "WorldInfo", "SidesList", "ObjectsList",
                              "PolygonTriggers", "GlobalLighting", "WaypointsList", "MPPositionList"})
        reader.registerParser(AsciiString(label), AsciiString(), recordChunk, &lines);
    try {
        reader.parse(&lines);
    } catch (...) {
        // the chunks before the damage are printed; the map reads below say what is wrong
    }
    return lines;
}

// Appends the low 16 bits, low byte first, whatever the byte order of the machine: 0x1234 becomes
// 34 12. Higher bits are dropped.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so the four bytes are little-endian as BMP wants them: 54 becomes 36 00 00 00.
void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A top-down 32-bit BMP of `width` x `height` blue, green, red, alpha pixels, top row first.
std::string bitmap(int32_t width, int32_t height, const std::vector<uint8_t>& pixels)
{
    // The 14-byte file header plus the 40-byte info header. It is also the offset of the first
    // pixel; a 2 x 2 image has 16 pixel bytes and a file size of 54 + 16 = 70.
    constexpr uint32_t HEADERS = 14 + 40;
    std::string out;
    out += "BM";
    put32(out, HEADERS + static_cast<uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, HEADERS);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    // The cast keeps the two's complement bits, so a height of 256 is stored as 0xFFFFFF00, which
    // readers take as -256.
    put32(out, static_cast<uint32_t>(-height)); // negative: rows from the top
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // no compression
    put32(out, static_cast<uint32_t>(pixels.size()));
    // The field counts pixels per metre: 72 / 0.0254 is about 2835.
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Rows need no padding, as four bytes per pixel already meet BMP's four-byte row alignment.
    // The caller must pass width * height * 4 bytes, because the size is taken from the vector and
    // not compared with the dimensions.
    out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return out;
}

// Walks up from the map's own folder and returns the first match, or an empty string when there is
// none. For /a/b/c.map it tries /a/b, /a and then /. The path is made absolute first, since a bare
// file name has no parent to start from.
std::string dataFolderAbove(const std::filesystem::path& map)
{
    for (std::filesystem::path folder = std::filesystem::absolute(map).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        if (std::filesystem::is_directory(folder / "Data" / "INI"))
            return folder.string();
        // The root is its own parent, so without this the loop would never end.
        if (folder == folder.parent_path())
            break;
    }
    return {};
}

// Reads through TheFileSystem, so dump must have set the global file systems first. The default
// file comes before the other one, and a file that does not exist is skipped.
void loadTerrainTypes()
{
    INI ini(definitionBlockTable());
    for (const char* file : {"Data/INI/Default/Terrain.ini", "Data/INI/Terrain.ini"})
        if (TheFileSystem->doesFileExist(file))
            ini.loadFile(AsciiString(file), INI_LOAD_NORMAL, nullptr);
}

// Prints one line per class. Placements are looked up by class index, so there must be at least as
// many of them as classes, in the same order.
void printClasses(const char* kind, const std::vector<WorldHeightMap::TextureClass>& classes,
                  const std::vector<TerrainAtlas::Placement>& placements, const TileTable& tiles)
{
    std::printf("%s classes %zu\n", kind, classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c) {
        int32_t loaded = 0;
        // Counts the class's tiles that are really present, staying inside the table: with first
        // tile 60, 16 tiles and a table of 70, only 60 to 69 are looked at. A negative first tile
        // counts none.
        for (int32_t t = classes[c].firstTile;
             t >= 0 && t < classes[c].firstTile + classes[c].tileCount && t < static_cast<int32_t>(tiles.size()); ++t)
            loaded += tiles[static_cast<std::size_t>(t)] != nullptr ? 1 : 0;
        std::printf("  %s first tile %d tiles %d width %d atlas %d, %d loaded %d\n", classes[c].name.str(),
                    classes[c].firstTile, classes[c].tileCount, classes[c].width, placements[c].x, placements[c].y,
                    loaded);
    }
}

int dump(const std::string& mapPath, const std::string& outPath, std::string dataFolder)
{
    std::ifstream file(mapPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reading through the buffer iterators leaves the stream's own state alone, so a file that
    // failed to open still shows its fail bit here.
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "TerrainDump: cannot read %s\n", mapPath.c_str());
        return 1;
    }
    if (dataFolder.empty())
        dataFolder = dataFolderAbove(mapPath);

    // The engine code reaches these objects through globals, so they are set up before the first
    // INI or map is read.
    NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    GlobalData global;
    TheWritableGlobalData = &global;
    LocalFileSystem local(dataFolder);
    ArchiveFileSystem archives;
    FileSystem files;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;
    TerrainTypeCollection types;
    int status = 0;
    {
        loadTerrainTypes();
        std::printf("map %s\n", mapPath.c_str());
        for (const ChunkLine& chunk : readChunks(bytes))
            std::printf("chunk \"%s\" v%u bytes %d\n", chunk.label.c_str(), chunk.version, chunk.bytes);
        // The map is read twice from the same bytes, each time through a fresh stream that starts
        // at the beginning. The logic map comes first because the render map is built from it.
        CachedFileInputStream logicStream;
        logicStream.openBytes(bytes);
        WorldHeightMap logic(logicStream);
        CachedFileInputStream renderStream;
        renderStream.openBytes(bytes);
        WorldHeightMap render(renderStream, logic);
        if (logic.loadFailed() || render.loadFailed()) {
            std::fprintf(stderr, "TerrainDump: %s: %s\n", mapPath.c_str(),
                         (logic.loadFailed() ? logic.loadError() : render.loadError()).c_str());
            status = 1;
        } else {
            std::printf("size %d x %d border %d\n", render.getXExtent(), render.getYExtent(), render.getBorderSize());
            TerrainTiles tiles;
            // The tiles must be loaded before the atlas is built, as the atlas takes both tile
            // tables.
            tiles.loadClassTiles(render);
            TerrainAtlas atlas(render, tiles.source, tiles.edge);
            printClasses("texture", render.getTextureClasses(), atlas.classPlacements(), tiles.source);
            printClasses("edge", render.getEdgeTextureClasses(), atlas.edgePlacements(), tiles.edge);
            // Entry 0 of the blended tiles and of the cliff infos is never used by a cell.
            std::printf("blended tiles %d\n", std::max(render.getBlendedTileCount() - 1, 0));
            std::printf("cliff infos %d\n", std::max(render.getCliffInfoCount() - 1, 0));
            // The time of day is taken from the GlobalData object installed above, not from the
            // map object.
            std::printf("time of day %d shadow colour %s\n", static_cast<int>(global.timeOfDay),
                        render.hasShadowColor() ? "set" : "none");
            const std::vector<uint8_t> level0 = atlas.fillAtlas();
            // Both sides grow by the atlas scale, so the header's dimensions match the pixels: at
            // scale 2 a height of 512 is written as 1024.
            const int32_t width = TerrainAtlas::WIDTH * atlas.scale();
            const int32_t height = atlas.height() * atlas.scale();
            std::ofstream out(outPath, std::ios::binary);
            out << bitmap(width, height, level0);
            if (!out) {
                std::fprintf(stderr, "TerrainDump: cannot write %s\n", outPath.c_str());
                status = 1;
            } else {
                std::printf("atlas %d x %d scale %d written to %s\n", width, height, atlas.scale(), outPath.c_str());
            }
        }
    }
    // The maps, streams, tiles and atlas are already destroyed here, because the block above has
    // ended, while the globals are still set.
    MapObject::deleteMapObjects();
    PolygonTrigger::deleteTriggers();
    // These globals point at locals of this function, so they are cleared before the return
    // destroys those objects.
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
    TheWritableGlobalData = nullptr;
    TheNameKeyGenerator = nullptr;
    return status;
}

} // namespace

// Exit codes: 0 for success or help, 1 when reading or writing fails, 2 for a wrong command line.
int main(int argc, char** argv)
{
    if (const std::optional<int> done = Tools::checkToolArguments(argc, argv, {"--data"}, USAGE))
        return *done;
    std::string dataFolder;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        // The folder word is consumed together with its option and never counts as a path; if the
        // option is repeated, the last folder wins.
        if (std::string(argv[i]) == "--data" && i + 1 < argc)
            dataFolder = argv[++i];
        else
            paths.emplace_back(argv[i]);
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    try {
        return dump(paths[0], paths[1], dataFolder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TerrainDump: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "TerrainDump: the map could not be read\n");
    }
    return 1;
}
