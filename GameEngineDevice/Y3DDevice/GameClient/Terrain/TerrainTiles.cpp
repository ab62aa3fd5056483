#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"

#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <cctype>

namespace {

void logRejected(const std::string& path, const std::string& reason)
{
    writeLogLine(("TERRAINTILES " + path + " rejected: " + reason).c_str());
}

} // namespace

bool TerrainTiles::isRelativeGamePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) != 0)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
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
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path) : nullptr;
    if (file == nullptr) {
        reason = "file not found";
        return false;
    }
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    return TileFile().readTiles(std::string_view(data.get(), data != nullptr ? bytes : 0), table,
                                textureClass.firstTile, textureClass.width, textureClass.tileCount, reason);
}

void TerrainTiles::loadClass(const WorldHeightMap::TextureClass& textureClass, TileTable& table)
{
    if (textureClass.tileCount <= 0 || textureClass.width <= 0)
        return;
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
    std::string reason;
    if (!readClass(path, textureClass, table, reason))
        logRejected(path, reason);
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
    const int32_t number = map.getTileIndex(cell.x, cell.y) >> 2;
    const TileData* tile = source[static_cast<std::size_t>(number)].get();
    if (tile == nullptr)
        return {0.0f, 0.0f, 0.0f};
    const std::array<uint8_t, 4> mean = tile->meanColor();
    return {mean[2] / 255.0f, mean[1] / 255.0f, mean[0] / 255.0f};
}
