/*
 * Turns a text table of texture names and detail kinds into a lookup grid over the terrain atlas.
 * GroundDetailNames reads lines of the form key=value into its entries, and buildGroundDetailGrid
 * asks those entries for the kind of each terrain class. It then writes one packed word and one
 * mean colour into each atlas cell the class covers. The names have to be loaded before the grid
 * is built: with no entries every class word stays 0, though the mean colours are still filled.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"

#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The position in this table is the kind number that is stored and packed, so reordering changes
// the meaning of every class word. Index 0 doubles as the answer for unlisted textures.
constexpr std::array<const char*, 9> KIND_NAMES = {"keins", "gras", "trockengras", "erde",   "kies",
                                                   "sand",  "fels", "schnee",      "asphalt"};

bool sameText(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Lines are split at the line feed only, so a carriage return from a CRLF file is still at the
    // end of the value here.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void GroundDetailNames::parse(std::string_view text)
{
    m_entries.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 on a last line that has no line feed, and
        // the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, MAX_LINE);
        line = line.substr(0, line.find(';'));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key.empty() || key.size() > MAX_KEY || m_entries.size() >= MAX_ENTRIES)
            continue;
        // A value that matches no kind adds no entry. The key is copied into a string, since the
        // text may be freed after parsing.
        for (std::size_t kind = 0; kind < KIND_NAMES.size(); ++kind)
            if (sameText(value, KIND_NAMES[kind])) {
                m_entries.push_back({std::string(key), static_cast<int32_t>(kind)});
                break;
            }
    }
}

void GroundDetailNames::load()
{
    // Cleared before the file is opened, so a failed load leaves no entries from an earlier one.
    m_entries.clear();
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(FILE_NAME) : nullptr;
    if (file == nullptr)
        return;
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    if (data != nullptr)
        parse(std::string_view(data.get(), bytes));
}

int32_t GroundDetailNames::kindOf(std::string_view textureFile) const
{
    // The first match wins when a key is listed twice, even if its kind is 0.
    for (const Entry& entry : m_entries)
        if (sameText(entry.key, textureFile))
            return entry.kind;
    return 0;
}

int32_t buildGroundDetailGrid(const WorldHeightMap& map, const TerrainAtlas& atlas, const TileTable& tiles,
                              const GroundDetailNames& names, TerrainDetailTable& grid)
{
    constexpr int32_t PITCH = TerrainAtlas::GRID_PITCH;
    std::memset(&grid, 0, sizeof(grid));
    grid.atlasWidth = static_cast<float>(TerrainAtlas::WIDTH);
    grid.atlasHeight = static_cast<float>(atlas.height());
    grid.tilePitch = static_cast<float>(PITCH);
    grid.tileSize = static_cast<float>(TerrainAtlas::TILE);
    grid.columns = TerrainAtlas::GRID;
    // Rounded up so that a partly filled last row counts, then capped at the grid's fixed size.
    grid.rows = std::min((atlas.height() + PITCH - 1) / PITCH, TerrainAtlas::GRID);
    int32_t withDetail = 0;
    const std::vector<WorldHeightMap::TextureClass>& classes = map.getTextureClasses();
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const WorldHeightMap::TextureClass& textureClass = classes[c];
        // Placements are indexed in step with the map's classes, so the atlas must hold one for
        // each class.
        const TerrainAtlas::Placement& placement = atlas.classPlacements()[c];
        // Cells of a skipped class keep the zeros from the memset.
        if (placement.x <= 0 || placement.y <= 0 || textureClass.width <= 0)
            continue;
        // The mean of every level-0 pixel of the class's tiles, each channel rounded.
        double sums[3] = {};
        double pixels = 0.0;
        for (int32_t t = textureClass.firstTile; t < textureClass.firstTile + textureClass.tileCount; ++t) {
            const TileData* tile = tiles[static_cast<std::size_t>(t)].get();
            if (tile == nullptr)
                continue;
            const uint8_t* p = tile->pixels();
            for (int32_t i = 0; i < tile->size() * tile->size(); ++i, p += TileData::PIXEL_BYTES)
                for (int k = 0; k < 3; ++k)
                    sums[k] += p[k];
            pixels += static_cast<double>(tile->size()) * tile->size();
        }
        uint32_t colour = 0;
        if (pixels > 0.0) {
            const auto channel = [&](int k) { return static_cast<uint32_t>(sums[k] / pixels + 0.5); };
            // Byte 0 of a pixel lands in the low bits: means of 10, 20 and 30 give 0xFF1E140A. A
            // class without loaded tiles keeps 0, alpha included.
            colour = 0xFF000000u | channel(2) << 16 | channel(1) << 8 | channel(0);
        }
        const TerrainType* type =
            TheTerrainTypes != nullptr ? TheTerrainTypes->findTerrain(textureClass.name) : nullptr;
        const int32_t kind = type != nullptr ? names.kindOf(type->getTexture().str()) : 0;
        uint32_t word = 0;
        if (kind > 0) {
            ++withDetail;
            // Kind 3 placed at x 70, y 10 packs to 0x000A0603, because 70 % 64 is 6.
            word = static_cast<uint32_t>(kind) | static_cast<uint32_t>(placement.x % 64) << 8 |
                   static_cast<uint32_t>(placement.y % 64) << 16;
        }
        // A placement starts inside its gutter, so the gutter is taken off before dividing to get
        // the cell.
        const int32_t column0 = (placement.x - TerrainAtlas::GUTTER) / PITCH;
        const int32_t row0 = (placement.y - TerrainAtlas::GUTTER) / PITCH;
        for (int32_t row = row0; row < row0 + textureClass.width && row < grid.rows; ++row)
            for (int32_t column = column0; column < column0 + textureClass.width && column < TerrainAtlas::GRID;
                 ++column) {
                grid.classWords[row * TerrainAtlas::GRID + column] = word;
                grid.averageColours[row * TerrainAtlas::GRID + column] = colour;
            }
    }
    char line[160];
    std::snprintf(line, sizeof(line), "BODENDETAIL klassen %d mit_detail %d zuordnungen %d raster %d x %d atlas %d",
                  static_cast<int>(classes.size()), withDetail, static_cast<int>(names.entries().size()),
                  TerrainAtlas::GRID, grid.rows, atlas.height());
    writeLogLine(line);
    return withDetail;
}
