/*
 * Builds the map in two passes over WorldHeightMap data. The first resolves each cell to a base, a
 * blend and an extra class, together with the blend strength at its four corners. The second
 * visits each vertex, adds up the weights of the up to four cells that touch it, and keeps the two
 * heaviest classes. Their shares are scaled so that together they still stand for the whole
 * covered part of the surroundings. Entries start as zeros and are written only when a vertex has
 * a class and no cliff cell beside it.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/VertexClassMap.h"

#include <algorithm>
#include <array>

namespace {

// What the first pass keeps of a cell. A class of -1 means none, and addWeight drops it later. The
// alpha arrays are indexed by corner: 0 at (x, y), 1 at (x + 1, y), 2 at (x + 1, y + 1), 3 at (x,
// y + 1).
struct CellClasses {
    int32_t base = -1;
    int32_t blend = -1;
    int32_t extra = -1;
    uint8_t blendAlpha[4] = {};
    uint8_t extraAlpha[4] = {};
    bool cliff = false;
};

// One class's weight at a vertex, in the order the classes were met.
struct Weight {
    int32_t classSlot;
    float weight;
};

// Adds to the class's existing entry or appends a new one, so a class occurs once in the list. A
// vertex makes at most 4 x 3 calls, so the linear search stays short. The negated comparison also
// turns away a NaN weight.
void addWeight(std::vector<Weight>& weights, int32_t classSlot, float weight)
{
    if (classSlot < 0 || !(weight > 0.0f))
        return;
    for (Weight& w : weights)
        if (w.classSlot == classSlot) {
            w.weight += weight;
            return;
        }
    weights.push_back({classSlot, weight});
}

} // namespace

VertexClassMap buildVertexClassMap(const WorldHeightMap& map, const TerrainAtlas& atlas)
{
    VertexClassMap result;
    result.width = map.getXExtent();
    result.height = map.getYExtent();
    result.entries.assign(static_cast<std::size_t>(result.width) * result.height * 4, 0);
    const std::vector<WorldHeightMap::TextureClass>& classes = map.getTextureClasses();

    // Tile number -> class; a later class takes the tiles it shares with an earlier one.
    std::array<int32_t, WorldHeightMap::MAX_SOURCE_TILES> tileClass;
    tileClass.fill(-1);
    for (std::size_t c = 0; c < std::min<std::size_t>(classes.size(), WorldHeightMap::MAX_TEXTURE_CLASSES); ++c)
        for (int32_t t = classes[c].firstTile;
             t < classes[c].firstTile + classes[c].tileCount && t < WorldHeightMap::MAX_SOURCE_TILES; ++t)
            if (t >= 0)
                tileClass[static_cast<std::size_t>(t)] = static_cast<int32_t>(c);
    // A tile index is the tile number times 4 plus the quarter of the tile, hence the shift: index
    // 41 is tile 10, quarter 1. Out-of-range indices and tiles no class owns answer -1.
    const auto classOfIndex = [&tileClass](int32_t tileIndex) {
        return tileIndex < 0 || tileIndex > WorldHeightMap::MAX_TILE_INDEX
                   ? -1
                   : tileClass[static_cast<std::size_t>(tileIndex >> 2)];
    };

    // Cells lie between vertices, so there is one fewer each way; a map 0 or 1 wide has none.
    const int32_t cellsX = std::max(result.width - 1, 0);
    const int32_t cellsY = std::max(result.height - 1, 0);
    std::vector<CellClasses> cells(static_cast<std::size_t>(cellsX) * cellsY);
    for (int32_t y = 0; y < cellsY; ++y)
        for (int32_t x = 0; x < cellsX; ++x) {
            CellClasses& cell = cells[static_cast<std::size_t>(y) * cellsX + x];
            const int32_t tileIndex = map.getTileIndex(x, y);
            cell.base = classOfIndex(tileIndex);
            if (cell.base >= 0) {
                const WorldHeightMap::TextureClass& c = classes[static_cast<std::size_t>(cell.base)];
                const int32_t w = std::max(c.width, 1);
                // A class repeats every w tiles, and a tile spans 2 x 2 cells. With firstTile 8
                // and w 2, cell (5, 2) lies in tile 8 + 2 * 1 + 0 = 10 and in quarter 1, so 41 is
                // expected. A mismatch is only counted; the cell keeps its class.
                const int32_t expected = (c.firstTile + w * ((y / 2) % w) + (x / 2) % w) << 2 | (y & 1) << 1 | (x & 1);
                if (tileIndex != expected)
                    ++result.deviatingCells;
            }
            float u[4], v[4];
            bool flip = false;
            const int32_t blend = map.getBlendTileIndex(x, y);
            if (blend >= 1 && blend < WorldHeightMap::MAX_BLENDED_TILES) {
                // Only the corner alphas are used from this call and the extra one below; the
                // coordinates and flags they also fill are dropped.
                atlas.getAlphaUVData(x - map.getDrawOriginX(), y - map.getDrawOriginY(), u, v, cell.blendAlpha, &flip,
                                     false);
                cell.blend = classOfIndex(map.getBlendedTile(blend).blendIndex);
            }
            const int32_t extra = map.getExtraBlendTileIndex(x, y);
            bool cliff = false;
            if (extra >= 1 && extra < WorldHeightMap::MAX_BLENDED_TILES &&
                atlas.getExtraAlphaUVData(x, y, u, v, cell.extraAlpha, &flip, &cliff))
                cell.extra = classOfIndex(map.getBlendedTile(extra).blendIndex);
            cell.cliff = map.getCliffInfoIndex(x, y) != 0;
        }

    std::vector<Weight> weights;
    for (int32_t y = 0; y < result.height; ++y)
        for (int32_t x = 0; x < result.width; ++x) {
            weights.clear();
            int32_t touching = 0;
            bool cliff = false;
            for (int32_t cy = y - 1; cy <= y; ++cy)
                for (int32_t cx = x - 1; cx <= x; ++cx) {
                    if (cx < 0 || cy < 0 || cx >= cellsX || cy >= cellsY)
                        continue;
                    const CellClasses& cell = cells[static_cast<std::size_t>(cy) * cellsX + cx];
                    ++touching;
                    cliff = cliff || cell.cliff;
                    // Finds which corner of the cell this vertex is: the cell at (x, y) touches it
                    // with corner 0, the one at (x - 1, y - 1) with corner 2.
                    const int corner = cx == x ? (cy == y ? 0 : 3) : (cy == y ? 1 : 2);
                    const float a = cell.blend >= 0 ? cell.blendAlpha[corner] / 255.0f : 0.0f;
                    const float e = cell.extra >= 0 ? cell.extraAlpha[corner] / 255.0f : 0.0f;
                    // The extra layer lies over the blend, which lies over the base, so the three
                    // weights sum to 1. With a = 0.5 and e = 0.25 they are 0.375, 0.375 and 0.25.
                    addWeight(weights, cell.base, (1.0f - a) * (1.0f - e));
                    addWeight(weights, cell.blend, a * (1.0f - e));
                    addWeight(weights, cell.extra, e);
                }
            // An empty list also covers a vertex without any cell, so the division by `touching`
            // below never sees zero.
            if (cliff || weights.empty())
                continue;
            float total = 0.0f;
            std::size_t first = 0;
            for (std::size_t i = 0; i < weights.size(); ++i) {
                total += weights[i].weight;
                // Strictly greater, so on a tie the class met first wins.
                if (weights[i].weight > weights[first].weight)
                    first = i;
            }
            std::size_t second = weights.size();
            for (std::size_t i = 0; i < weights.size(); ++i)
                if (i != first && (second == weights.size() || weights[i].weight > weights[second].weight))
                    second = i;
            const float w1 = weights[first].weight;
            const float w2 = second < weights.size() ? weights[second].weight : 0.0f;
            // Spreads the dropped classes' weight over the two kept, in proportion. Four covered
            // cells with class weights 2, 1 and 1 give f = (4 / 4) / 3, so the shares become 170
            // and 85. Cells without a class lower the total and with it both shares.
            const float f = (total / static_cast<float>(touching)) / (w1 + w2);
            uint8_t* entry = &result.entries[(static_cast<std::size_t>(y) * result.width + x) * 4];
            entry[0] = static_cast<uint8_t>(weights[first].classSlot);
            entry[1] = static_cast<uint8_t>(std::min(255.0f, 255.0f * f * w1 + 0.5f));
            if (second < weights.size()) {
                entry[2] = static_cast<uint8_t>(weights[second].classSlot);
                entry[3] = static_cast<uint8_t>(std::min(255.0f, 255.0f * f * w2 + 0.5f));
            }
        }
    return result;
}
