/*
 * Loads the tile images that belong to a map's texture classes and answers a colour query on them.
 * loadClassTiles sends each class through loadClass, which settles the path and, for a known
 * terrain type, tries the ".dds" file before the ".tga". Both routes read the file whole into
 * memory and let TileFile cut it into the caller's tile table, starting at the class's firstTile.
 * loadExtraClassTiles runs the same read for a suffixed file beside the texture. getTerrainColorAt
 * looks tiles up in the source table, so the class tiles have to be loaded before it is called.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"

#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace {

void logRejected(const std::string& path, const std::string& reason)
{
    writeLogLine(("TERRAINTILES " + path + " rejected: " + reason).c_str());
}

bool endsWithTga(std::string_view path)
{
    // With fewer than four characters, size() - 4 would wrap round and substr would throw.
    if (path.size() < 4)
        return false;
    std::string tail(path.substr(path.size() - 4));
    // The cast to unsigned char matters because tolower is undefined for negative char values;
    // lowering the copy lets ".TGA" match too.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".tga";
}

// The whole file, or null when it does not open.
std::unique_ptr<char[]> readFile(const std::string& path, std::size_t& bytes)
{
    // Null covers both a missing file system and a file that does not open, and callers treat the
    // two alike.
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path) : nullptr;
    if (file == nullptr)
        return nullptr;
    bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    // A file that opened but gave no data comes back as a one-byte buffer with a length of 0, so
    // callers can tell it from a file that was not found.
    if (data == nullptr) {
        bytes = 0;
        return std::make_unique<char[]>(1);
    }
    return data;
}

// The tiles of the file `path`, at the reduction the texture pack gives it.
bool readTilesFrom(const std::string& path, const char* data, std::size_t bytes,
                   const WorldHeightMap::TextureClass& textureClass, TileTable& table, std::string& reason)
{
    // The view only borrows the caller's buffer, which has to outlive this call.
    const std::string_view file(data, bytes);
    return TileFile::forFile(path, file)
        .readTiles(file, table, textureClass.firstTile, textureClass.width, textureClass.tileCount, reason);
}

} // namespace

// Tests the path text alone, without touching the disk. Both slash kinds count as separators.
bool TerrainTiles::isRelativeGamePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    // Catches drive forms such as "C:x", which have no leading separator.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) != 0)
        return false;
    std::size_t start = 0;
    // Walks the parts between separators: "a/../b" gives "a" and then "..", which fails, while
    // "a..b" is one ordinary part and passes.
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

bool TerrainTiles::readClass(const std::string& path, const WorldHeightMap::TextureClass& textureClass,
                             TileTable& table, std::string& reason)
{
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = readFile(path, bytes);
    if (data == nullptr) {
        reason = "file not found";
        return false;
    }
    return readTilesFrom(path, data.get(), bytes, textureClass, table, reason);
}

bool TerrainTiles::readDdsFirst(const std::string& tgaPath, const WorldHeightMap::TextureClass& textureClass,
                                TileTable& table)
{
    // Relies on the caller having checked for a four-character extension: "Art/Terrain/a.tga"
    // becomes "Art/Terrain/a.dds".
    const std::string path = tgaPath.substr(0, tgaPath.size() - 4) + ".dds";
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = readFile(path, bytes);
    // A missing ".dds" is normal and is not logged; the caller goes on to the ".tga".
    if (data == nullptr)
        return false;
    std::string reason;
    if (readTilesFrom(path, data.get(), bytes, textureClass, table, reason)) {
        const TileData* first = table[static_cast<std::size_t>(textureClass.firstTile)].get();
        writeLogLine(("TERRAINTILES dds " + path + " tiles " + std::to_string(textureClass.width * textureClass.width) +
                      " extent " + std::to_string(first != nullptr ? first->size() : 0))
                         .c_str());
        return true;
    }
    writeLogLine(("TERRAINTILES dds " + path + " rejected: " + (reason.empty() ? "unknown" : reason)).c_str());
    return false;
}

void TerrainTiles::loadClass(const WorldHeightMap::TextureClass& textureClass, TileTable& table)
{
    if (textureClass.tileCount <= 0 || textureClass.width <= 0)
        return;
    // Without the terrain type list every class counts as untyped and its name is used as the
    // path.
    const TerrainType* type = TheTerrainTypes != nullptr ? TheTerrainTypes->findTerrain(textureClass.name) : nullptr;
    std::string path;
    if (type != nullptr) {
        path = std::string("Art/Terrain/") + type->getTexture().str();
    } else {
        path = textureClass.name.str();
        if (!isRelativeGamePath(path)) {
            logRejected(path, "not a relative game path");
            return;
        }
    }
    if (type != nullptr && endsWithTga(path) && readDdsFirst(path, textureClass, table))
        return;
    std::string reason;
    if (!readClass(path, textureClass, table, reason))
        logRejected(path, reason);
}

void TerrainTiles::loadExtraClassTiles(const WorldHeightMap& map, std::string_view suffix, TileTable& table,
                                       std::string_view label)
{
    constexpr std::size_t MAX_PATH_CHARACTERS = 259;
    if (TheFileSystem == nullptr || TheTerrainTypes == nullptr)
        return;
    for (const WorldHeightMap::TextureClass& textureClass : map.getTextureClasses()) {
        const TerrainType* type = TheTerrainTypes->findTerrain(textureClass.name);
        if (type == nullptr || textureClass.width <= 0 || textureClass.firstTile < 0)
            continue;
        const std::string texture = std::string("Art/Terrain/") + type->getTexture().str();
        // The length tested is that of the final path: "Art/Terrain/a.tga" has 17 characters, and
        // with "_n.dds" in place of its extension 17 - 4 + 6 = 19.
        if (!endsWithTga(texture) || texture.size() - 4 + suffix.size() > MAX_PATH_CHARACTERS)
            continue;
        const std::string path = texture.substr(0, texture.size() - 4) + std::string(suffix);
        std::size_t bytes = 0;
        const std::unique_ptr<char[]> data = readFile(path, bytes);
        // These files are optional, so a class without one is passed over silently.
        if (data == nullptr)
            continue;
        std::string reason;
        const bool read = readTilesFrom(path, data.get(), bytes, textureClass, table, reason);
        if (!read) {
            // A failed read may have filled some slots already, so the class's whole square is
            // cleared. With firstTile 8 and width 4 that is tiles 8 to 23, cut off at the table's
            // end.
            const int32_t end = std::min<int32_t>(textureClass.firstTile + textureClass.width * textureClass.width,
                                                  static_cast<int32_t>(table.size()));
            for (int32_t t = textureClass.firstTile; t < end; ++t)
                table[static_cast<std::size_t>(t)].reset();
        }
        writeLogLine((std::string(label) + " dds " + path + " " +
                      (read             ? "ok"
                       : reason.empty() ? "rejected"
                                        : reason))
                         .c_str());
    }
}

void TerrainTiles::loadClassTiles(const WorldHeightMap& map)
{
    for (const WorldHeightMap::TextureClass& textureClass : map.getTextureClasses())
        loadClass(textureClass, source);
    for (const WorldHeightMap::TextureClass& textureClass : map.getEdgeTextureClasses())
        loadClass(textureClass, edge);
}

std::array<float, 3> TerrainTiles::getTerrainColorAt(const WorldHeightMap& map, float x, float y) const
{
    const ICoord2D cell = map.cellAtWorld(x, y);
    // The two low bits of the index do not take part in choosing the tile: index 13 gives tile 3.
    const int32_t number = map.getTileIndex(cell.x, cell.y) >> 2;
    const TileData* tile = source[static_cast<std::size_t>(number)].get();
    if (tile == nullptr)
        return {0.0f, 0.0f, 0.0f};
    const std::array<uint8_t, 4> mean = tile->meanColor();
    // The mean is stored blue first, so the order is turned round here: {0, 51, 255, a} becomes
    // {1.0, 0.2, 0.0}.
    return {mean[2] / 255.0f, mean[1] / 255.0f, mean[0] / 255.0f};
}
