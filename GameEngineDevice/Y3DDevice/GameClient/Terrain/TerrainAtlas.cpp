/*
 * Packs source tiles and edge tiles into two atlas images and works out, for a map cell, the
 * texture coordinates, corner alphas and triangle split to draw it with. The constructor lays out
 * both tile sets, brings them to one shared scale and then builds lookup tables of tile, quarter
 * and class-block coordinates; the fill methods and the coordinate queries rely on that state. A
 * query turns a tile index into quarter coordinates through tileUV, which hands placed tiles to
 * the steep-cell rule when cliff adjustment is on. getUVData keeps these answers in a cache of the
 * draw window, while the alpha queries go to tileUV directly. Cell corners run 0 to 3 from (x, y)
 * to (x + 1, y), (x + 1, y + 1) and (x, y + 1).
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ATLAS_PIXEL_BYTES = TileData::PIXEL_BYTES;

// Rounds up by doubling from 1, so a value that is already a power is kept, 600 becomes 1024, and
// zero gives 1. The atlas heights therefore stay positive even with no classes, which matters
// because they are used as divisors.
int32_t nextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Copies a placed tile into an atlas image `width` pixels wide, rows turned upside down.
void copyTile(std::vector<uint8_t>& atlas, int32_t width, int32_t scale, const TileData& tile, bool opaque)
{
    // tile.atlasX and atlasY are in unscaled atlas pixels, while size is the tile's real edge
    // length, so the position is multiplied by scale before use.
    const int32_t size = tile.size();
    const int32_t left = tile.atlasX * scale;
    const int32_t top = tile.atlasY * scale;
    const int32_t rows = static_cast<int32_t>(atlas.size() / ATLAS_PIXEL_BYTES) / width;
    for (int32_t row = 0; row < size; ++row) {
        // The first source row lands on the lowest atlas row of the tile: with top 8 and size 64,
        // row 0 goes to y 71 and row 63 to y 8. Rows outside the image are skipped, so a tile may
        // hang over the top or bottom.
        const int32_t y = top + size - 1 - row;
        if (y < 0 || y >= rows)
            continue;
        uint8_t* out = &atlas[(static_cast<std::size_t>(y) * width + left) * ATLAS_PIXEL_BYTES];
        std::memcpy(out, tile.pixels() + static_cast<std::size_t>(row) * size * ATLAS_PIXEL_BYTES,
                    static_cast<std::size_t>(size) * ATLAS_PIXEL_BYTES);
        if (opaque)
            for (int32_t x = 0; x < size; ++x)
                out[x * ATLAS_PIXEL_BYTES + 3] = 255;
    }
}

} // namespace

TerrainAtlas::TerrainAtlas(WorldHeightMap& map, TileTable& sourceTiles, TileTable& edgeTiles)
    : m_map(map), m_tiles(sourceTiles), m_edgeTiles(edgeTiles)
{
    // Position (0, 0) is the mark for "not placed" that the fill methods and computeSpots test. It
    // has to be cleared before layout, which writes positions only for tiles of classes that found
    // room.
    for (std::unique_ptr<TileData>& tile : m_tiles)
        if (tile != nullptr)
            tile->atlasX = tile->atlasY = 0;
    m_neededHeight = layout(map.getTextureClasses(), m_tiles, m_classes);
    const int32_t neededEdge = layout(map.getEdgeTextureClasses(), m_edgeTiles, m_edgeClasses);
    // Layout works in unscaled pixels, so both heights are unscaled too; the fill methods multiply
    // them by m_scale.
    m_height = nextPowerOfTwo(m_neededHeight);
    m_edgeHeight = nextPowerOfTwo(neededEdge);

    // Every tile at the largest size; edge tiles at least at that size, nearest sampled.
    const std::vector<TileData*> base = tilesOf(m_tiles);
    m_scale = resizeTiles(base, false, TileData::BASE_SIZE);
    // Edge tiles must come out at least as large as the base tiles. If they end up larger, the
    // base tiles are resized again to match, because both fill methods drop tiles whose size is
    // not TILE times m_scale.
    const int32_t edgeScale = resizeTiles(tilesOf(m_edgeTiles), true, m_scale * TileData::BASE_SIZE);
    if (edgeScale > m_scale)
        m_scale = resizeTiles(base, false, edgeScale * TileData::BASE_SIZE);
    computeSpots();
}

// Precomputes normalised coordinates from the finished layout, so it must run after layout and
// after m_height is set. Scale plays no part: positions and atlas size grow together, so their
// ratio stays the same.
void TerrainAtlas::computeSpots()
{
    const float perHeight = m_height > 0 ? 1.0f / static_cast<float>(m_height) : 0.0f;
    // Both divisors are powers of two: multiplying by their reciprocals is exact.
    constexpr float PER_WIDTH = 1.0f / WIDTH;
    m_spots.assign(m_tiles.size(), TileSpot{});
    for (std::size_t n = 0; n < m_tiles.size(); ++n) {
        const TileData* tile = m_tiles[n].get();
        if (tile == nullptr)
            continue;
        TileSpot& spot = m_spots[n];
        spot.present = true;
        spot.placed = tile->atlasX != 0 || tile->atlasY != 0;
        spot.classSlot = m_map.classOfTile(static_cast<int32_t>(n));
        spot.left = static_cast<float>(tile->atlasX) * PER_WIDTH;
        spot.right = static_cast<float>(tile->atlasX + TILE) * PER_WIDTH;
        spot.top = static_cast<float>(tile->atlasY) * perHeight;
        spot.bottom = static_cast<float>(tile->atlasY + TILE) * perHeight;
    }
    // Bit 0 of a tile index keeps the right half of the tile's u, bit 1 the upper half of its v.
    m_quarters.assign(m_spots.size() * 4, QuarterCoords{});
    // A tile index is the source tile number times 4 plus a quarter. Index 6 is tile 1 with bit 1
    // set and bit 0 clear, so right and bottom move to the middle and the left upper quarter
    // remains.
    for (std::size_t t = 0; t < m_quarters.size(); ++t) {
        const TileSpot& spot = m_spots[t / 4];
        if (!spot.present || m_height <= 0)
            continue;
        float left = spot.left, right = spot.right, top = spot.top, bottom = spot.bottom;
        const float middleU = (left + right) * 0.5f;
        const float middleV = (top + bottom) * 0.5f;
        ((t & 1) != 0 ? left : right) = middleU;
        ((t & 2) != 0 ? bottom : top) = middleV;
        QuarterCoords& quarter = m_quarters[t];
        // Corner order matches the height corners: 0 and 1 lie on the bottom edge, 2 and 3 on the
        // top edge, with 0 and 3 on the left. Since v grows downwards in the atlas, bottom is the
        // larger value.
        quarter = {{left, right, right, left}, {bottom, bottom, top, top}};
    }
    const std::vector<WorldHeightMap::TextureClass>& classes = m_map.getTextureClasses();
    m_blocks.assign(classes.size(), ClassBlock{});
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const Placement& placement = m_classes[c];
        const int32_t side = TILE * classes[c].width;
        ClassBlock& block = m_blocks[c];
        block.u = static_cast<float>(placement.x) / WIDTH;
        // Unlike the other block fields, v is kept in unscaled pixels and marks the bottom edge of
        // the block. steepRule adds its own pixel offset to it and only then divides by the atlas
        // height.
        block.v = static_cast<float>(placement.y + side);
        block.top = static_cast<float>(placement.y) * perHeight;
        block.right = static_cast<float>(placement.x + side) / WIDTH;
        block.bottom = static_cast<float>(placement.y + side) * perHeight;
        block.span = static_cast<float>(side) * perHeight;
    }
}

// First-fit packing of square class blocks on a GRID by GRID board. Widths are handled from large
// to small so that big blocks get their space before small ones break it up; classes of equal
// width keep their list order. Returns the height in use, gutters included, or 0 if nothing was
// placed. A class whose width is outside 1 to GRID, or that finds no room, keeps its default
// placement.
int32_t TerrainAtlas::layout(const std::vector<WorldHeightMap::TextureClass>& classes, TileTable& tiles,
                             std::vector<Placement>& placements)
{
    placements.assign(classes.size(), Placement{});
    bool used[GRID][GRID] = {};
    int32_t needed = 0;
    for (int32_t width = GRID; width >= 1; --width)
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (classes[c].width != width)
                continue;
            // Only the first free column of each row is tried. If the square starting there meets
            // a used cell, the search moves on to the next row rather than further along the same
            // one.
            for (int32_t row = 0; row + width <= GRID; ++row) {
                int32_t column = 0;
                while (column <= GRID - width && used[row][column])
                    ++column;
                if (column > GRID - width)
                    continue;
                bool free = true;
                for (int32_t j = row; j < row + width && free; ++j)
                    for (int32_t i = column; i < column + width && free; ++i)
                        free = !used[j][i];
                if (!free)
                    continue;
                for (int32_t j = row; j < row + width; ++j)
                    for (int32_t i = column; i < column + width; ++i)
                        used[j][i] = true;
                Placement& placement = placements[c];
                // GUTTER shifts the block in from its grid cell, leaving the border that fillTiles
                // later fills with repeated pixels.
                placement = {column * GRID_PITCH + GUTTER, row * GRID_PITCH + GUTTER};
                for (int32_t m = 0; m < width; ++m)
                    for (int32_t l = 0; l < width; ++l) {
                        // Tiles are numbered row by row from firstTile, with the first row at the
                        // bottom of the block. For width 2, firstTile and firstTile + 1 take the
                        // lower half, and firstTile + 2 and + 3 the upper. This agrees with
                        // copyTile, which also turns rows upside down, so neighbouring tiles still
                        // join.
                        const int32_t number = classes[c].firstTile + m * width + l;
                        if (number < 0 || number >= static_cast<int32_t>(tiles.size()) ||
                            tiles[static_cast<std::size_t>(number)] == nullptr)
                            continue;
                        TileData& tile = *tiles[static_cast<std::size_t>(number)];
                        tile.atlasX = placement.x + l * TILE;
                        tile.atlasY = placement.y + (width - 1 - m) * TILE;
                    }
                // The lowest edge over all blocks: a block of width 2 in row 0 needs 2 * TILE + 2
                // * GUTTER. The maximum is needed because later, smaller blocks can land above
                // earlier ones.
                needed = std::max(needed, row * GRID_PITCH + width * TILE + 2 * GUTTER);
                break;
            }
        }
    return needed;
}

std::vector<uint8_t> TerrainAtlas::fillAtlas() const
{
    return fillTiles(m_tiles, m_scale, {0, 0, 0, 0}, true);
}

// Builds the base atlas layout from a given tile table at a given scale. Positions and gutters
// come from m_classes and the map's texture classes, so the table passed in must carry positions
// from that same layout.
std::vector<uint8_t> TerrainAtlas::fillTiles(const TileTable& tiles, int32_t scale, const std::array<uint8_t, 4>& clear,
                                             bool opaque) const
{
    const int32_t s = scale;
    const int32_t width = WIDTH * s;
    const int32_t rows = m_height * s;
    std::vector<uint8_t> atlas(static_cast<std::size_t>(width) * rows * ATLAS_PIXEL_BYTES, 0);
    if (clear != std::array<uint8_t, 4>{0, 0, 0, 0})
        for (std::size_t p = 0; p < atlas.size(); p += ATLAS_PIXEL_BYTES)
            std::memcpy(&atlas[p], clear.data(), ATLAS_PIXEL_BYTES);
    // Tiles that were not placed, or whose size does not match the scale, are left out and show
    // the clear colour.
    for (const std::unique_ptr<TileData>& tile : tiles)
        if (tile != nullptr && (tile->atlasX != 0 || tile->atlasY != 0) && tile->size() == TILE * s)
            copyTile(atlas, width, s, *tile, opaque);
    // Gutters: the columns left of a block repeat its last columns, those right of it its first;
    // then the rows above and below repeat its last and first rows, corners included.
    const auto pixel = [&](int32_t x, int32_t y) {
        return &atlas[(static_cast<std::size_t>(y) * width + x) * ATLAS_PIXEL_BYTES];
    };
    const int32_t gutter = GUTTER * s;
    const std::vector<WorldHeightMap::TextureClass>& classes = m_map.getTextureClasses();
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const Placement& placement = m_classes[c];
        if (placement.x == 0 && placement.y == 0)
            continue;
        const int32_t left = placement.x * s;
        const int32_t top = placement.y * s;
        const int32_t side = classes[c].width * TILE * s;
        // A block whose lower gutter would run past the image gets no gutters at all, as the
        // copies below write without a bounds check of their own.
        if (top + side + gutter > rows)
            continue;
        // Wrapping each block's opposite edge into its gutter lets a sample just outside the block
        // read what a repeating texture would give. Columns must be done first: the row copies
        // below span side + 2 * gutter pixels and so carry the finished side gutters into the
        // corners.
        for (int32_t y = top; y < top + side; ++y)
            for (int32_t k = 0; k < gutter; ++k) {
                std::memcpy(pixel(left - gutter + k, y), pixel(left + side - gutter + k, y), ATLAS_PIXEL_BYTES);
                std::memcpy(pixel(left + side + k, y), pixel(left + k, y), ATLAS_PIXEL_BYTES);
            }
        const std::size_t span = static_cast<std::size_t>(side + 2 * gutter) * ATLAS_PIXEL_BYTES;
        for (int32_t k = 0; k < gutter; ++k) {
            std::memcpy(pixel(left - gutter, top - gutter + k), pixel(left - gutter, top + side - gutter + k), span);
            std::memcpy(pixel(left - gutter, top + side + k), pixel(left - gutter, top + k), span);
        }
    }
    return atlas;
}

std::vector<uint8_t> TerrainAtlas::fillEdgeAtlas() const
{
    const int32_t s = m_scale;
    const int32_t width = WIDTH * s;
    const int32_t rows = m_edgeHeight * s;
    std::vector<uint8_t> atlas(static_cast<std::size_t>(width) * rows * ATLAS_PIXEL_BYTES);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = &atlas[(static_cast<std::size_t>(y) * width + x) * ATLAS_PIXEL_BYTES];
            // The background is a gradient over position. Dividing by 2 * s keeps it the same at
            // every scale: with s = 2, columns 8 to 11 all get 2. The cast keeps only the low
            // eight bits once a quotient passes 255.
            out[0] = static_cast<uint8_t>(x / (2 * s));
            out[1] = 0;
            out[2] = static_cast<uint8_t>(255 - y / (2 * s));
            out[3] = 128;
        }
    for (const std::unique_ptr<TileData>& tile : m_edgeTiles) {
        if (tile == nullptr || (tile->atlasX == 0 && tile->atlasY == 0) || tile->size() != TILE * s)
            continue;
        // Alpha is written into a copy, so the stored edge tile keeps its own. Pure white becomes
        // 0, pure black 128, and every other colour 255; a near-white such as 254, 255, 255
        // already counts as 255. copyTile is then called without opaque, which would overwrite
        // these marks.
        TileData marked(*tile);
        uint8_t* p = marked.pixels();
        for (int32_t i = 0; i < marked.size() * marked.size(); ++i, p += ATLAS_PIXEL_BYTES) {
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            p[3] = white ? 0 : black ? 128 : 255;
        }
        copyTile(atlas, width, s, marked, false);
    }
    return atlas;
}

// Stores the triangle split for each cell that has a neighbour to the right and above; the last
// row and column are left as they were.
void TerrainAtlas::computeFlipBits()
{
    for (int32_t y = 0; y + 1 < m_map.getYExtent(); ++y)
        for (int32_t x = 0; x + 1 < m_map.getXExtent(); ++x) {
            float u[4], v[4];
            uint8_t alpha[4];
            bool flip = false;
            // getAlphaUVData expects coordinates relative to the draw origin and adds it back, so
            // it is subtracted here to reach the whole map, whatever the window. Only flip is used
            // from the answer.
            getAlphaUVData(x - m_map.getDrawOriginX(), y - m_map.getDrawOriginY(), u, v, alpha, &flip, false);
            m_map.setFlipState(x, y, flip);
        }
}

// Clamping to the map repeats the border heights outwards, so heightFlip can ask for x + 1 and y +
// 1 on the last row and column.
int32_t TerrainAtlas::cornerHeight(int32_t x, int32_t y) const
{
    return m_map.getHeight(std::clamp(x, 0, m_map.getXExtent() - 1), std::clamp(y, 0, m_map.getYExtent() - 1));
}

// True when corners 1 and 3 differ less in height than corners 0 and 2. Heights 0, 10, 20, 10 give
// 0 < 20 and so true; a tie gives false.
bool TerrainAtlas::heightFlip(int32_t x, int32_t y) const
{
    const int32_t h0 = cornerHeight(x, y), h1 = cornerHeight(x + 1, y);
    const int32_t h2 = cornerHeight(x + 1, y + 1), h3 = cornerHeight(x, y + 1);
    return std::abs(h3 - h1) < std::abs(h2 - h0);
}

// The coordinates come from the quarter table (zeros for a missing tile); only a placed tile with
// cliff adjustment on goes on to the steep-cell rule.
inline bool TerrainAtlas::tileUV(int32_t x, int32_t y, int32_t t, float u[4], float v[4], bool fullTile) const
{
    // The result tells whether the caller should choose the triangle split by heightFlip or, for a
    // blend, by the blend's own rule. An index outside the table, negative ones included, gives
    // zero coordinates and false.
    if (t < 0 || static_cast<std::size_t>(t) >= m_quarters.size()) {
        std::fill(u, u + 4, 0.0f);
        std::fill(v, v + 4, 0.0f);
        return false;
    }
    const TileSpot& spot = m_spots[static_cast<std::size_t>(t) >> 2];
    // The whole tile is wanted here, so the two quarter bits of t are ignored and the steep-cell
    // rule is skipped.
    if (fullTile) {
        const bool drawn = spot.present && m_height > 0;
        u[0] = u[3] = drawn ? spot.left : 0.0f;
        u[1] = u[2] = drawn ? spot.right : 0.0f;
        v[0] = v[1] = drawn ? spot.bottom : 0.0f;
        v[2] = v[3] = drawn ? spot.top : 0.0f;
        return false;
    }
    const QuarterCoords& quarter = m_quarters[static_cast<std::size_t>(t)];
    std::memcpy(u, quarter.u, sizeof quarter.u);
    std::memcpy(v, quarter.v, sizeof quarter.v);
    if (!spot.placed || m_height <= 0 || TheWritableGlobalData == nullptr ||
        !TheWritableGlobalData->adjustCliffTextures)
        return false;
    return steepRule(x, y, spot.classSlot, u, v);
}

// Records the values the cached answers depend on and makes all kept cells stale by raising the
// stamp, which avoids clearing the array on each scroll. Storage is rebuilt only when the draw
// size changes. Tile indexes and cliff data are not among the recorded values, so a change to them
// alone does not refresh cells already kept.
bool TerrainAtlas::refreshCache() const
{
    const int32_t width = m_map.getDrawWidth();
    const int32_t height = m_map.getDrawHeight();
    m_cacheOriginX = m_map.getDrawOriginX();
    m_cacheOriginY = m_map.getDrawOriginY();
    m_cacheRevision = m_map.getHeightRevision();
    m_cacheAdjust = TheWritableGlobalData != nullptr && TheWritableGlobalData->adjustCliffTextures;
    if (width != m_cacheDrawWidth || height != m_cacheDrawHeight) {
        m_cacheDrawWidth = width;
        m_cacheDrawHeight = height;
        // A window of more than MAX_CACHED_CELLS is not cached: the kept width and height become 0
        // and getUVData's range test then sends every cell to the slow path. The real draw size is
        // still recorded, so this is not repeated on each query.
        const bool kept = width > 0 && height > 0 && static_cast<int64_t>(width) * height <= MAX_CACHED_CELLS;
        m_cacheWidth = kept ? width : 0;
        m_cacheHeight = kept ? height : 0;
        m_cache.clear();
        if (kept)
            m_cache.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), CachedCell{});
    }
    if (++m_cacheStamp == 0) { // wrapped: no stale stamp may match again
        for (CachedCell& cell : m_cache)
            cell.stamp = 0;
        m_cacheStamp = 1;
    }
    return !m_cache.empty();
}

// The fast path: x and y are relative to the draw origin. Casting to unsigned folds the lower
// bound into one comparison, as -1 becomes 4294967295 and fails against any kept width. A cell
// with an old stamp goes to uncachedUVData, which fills it.
bool TerrainAtlas::getUVData(int32_t x, int32_t y, float u[4], float v[4], bool fullTile) const
{
    const bool adjust = TheWritableGlobalData != nullptr && TheWritableGlobalData->adjustCliffTextures;
    // One test for everything a kept answer depends on (all cheap loads, no short cuts); a draw
    // size that changed is seen by uncachedUVData for the first cell outside the kept ones.
    const bool current =
        static_cast<int>(m_map.getDrawOriginX() == m_cacheOriginX) &
        static_cast<int>(m_map.getDrawOriginY() == m_cacheOriginY) &
        static_cast<int>(m_map.getHeightRevision() == m_cacheRevision) & static_cast<int>(adjust == m_cacheAdjust) &
        static_cast<int>(static_cast<uint32_t>(x) < static_cast<uint32_t>(m_cacheWidth)) &
        static_cast<int>(static_cast<uint32_t>(y) < static_cast<uint32_t>(m_cacheHeight)) & static_cast<int>(!fullTile);
    if (!current) [[unlikely]]
        return uncachedUVData(x, y, u, v, fullTile);
    const CachedCell& cell =
        m_cache[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cacheWidth) + static_cast<std::size_t>(x)];
    if (cell.stamp != m_cacheStamp) [[unlikely]]
        return uncachedUVData(x, y, u, v, fullTile);
    std::memcpy(u, cell.u, sizeof cell.u);
    std::memcpy(v, cell.v, sizeof cell.v);
    return cell.answer;
}

// Refreshes the cache if a recorded value changed, then answers from it, filling the cell if
// needed. Full-tile requests and cells outside the window are computed directly and not stored,
// since a cache cell holds quarter coordinates of the window only.
bool TerrainAtlas::uncachedUVData(int32_t x, int32_t y, float u[4], float v[4], bool fullTile) const
{
    const int32_t cellX = x + m_map.getDrawOriginX();
    const int32_t cellY = y + m_map.getDrawOriginY();
    const bool inside = x >= 0 && y >= 0 && x < m_map.getDrawWidth() && y < m_map.getDrawHeight();
    const bool adjust = TheWritableGlobalData != nullptr && TheWritableGlobalData->adjustCliffTextures;
    const bool keysChanged = m_map.getDrawWidth() != m_cacheDrawWidth || m_map.getDrawHeight() != m_cacheDrawHeight ||
                             m_map.getDrawOriginX() != m_cacheOriginX || m_map.getDrawOriginY() != m_cacheOriginY ||
                             m_map.getHeightRevision() != m_cacheRevision || adjust != m_cacheAdjust;
    // The refresh must come before the cell is indexed, because it can resize m_cache and change
    // m_cacheWidth.
    if (keysChanged)
        refreshCache();
    if (fullTile || !inside || m_cache.empty())
        return tileUV(cellX, cellY, m_map.getTileIndex(cellX, cellY), u, v, fullTile);
    CachedCell& cell =
        m_cache[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cacheWidth) + static_cast<std::size_t>(x)];
    if (cell.stamp != m_cacheStamp)
        fillCachedCell(cell, cellX, cellY);
    std::memcpy(u, cell.u, sizeof cell.u);
    std::memcpy(v, cell.v, sizeof cell.v);
    return cell.answer;
}

void TerrainAtlas::fillCachedCell(CachedCell& cell, int32_t cellX, int32_t cellY) const
{
    cell.answer = tileUV(cellX, cellY, m_map.getTileIndex(cellX, cellY), cell.u, cell.v, false);
    cell.stamp = m_cacheStamp;
}

// Replaces the plain quarter coordinates in u and v for a cliff cell. Stored cliff coordinates are
// relative to one class block, so they are used only if their tile belongs to the same class as
// the tile being drawn; a blend layer of another class falls through to stretching by height.
bool TerrainAtlas::steepRule(int32_t x, int32_t y, int32_t classSlot, float u[4], float v[4]) const
{
    const int32_t cliffIndex = m_map.getCliffInfoIndex(x, y);
    if (cliffIndex != 0 && classSlot >= 0 &&
        m_map.classOfTile(m_map.getCliffInfo(cliffIndex).tileIndex >> 2) == classSlot) {
        const WorldHeightMap::CliffInfo& cliff = m_map.getCliffInfo(cliffIndex);
        const ClassBlock& block = m_blocks[static_cast<std::size_t>(classSlot)];
        const float atlasHeight = static_cast<float>(m_height);
        for (int k = 0; k < 4; ++k) {
            u[k] = block.u + cliff.u[k];
            // Stored v is in units of the atlas width, so it is turned into pixels with WIDTH,
            // offset from the block's bottom edge and then divided by the atlas height. Negative
            // values reach up into the block.
            v[k] = (WIDTH * cliff.v[k] + block.v) / atlasHeight;
        }
        return cliff.flip;
    }
    return stretchSteepCell(x, y, classSlot, u, v);
}

bool TerrainAtlas::stretchSteepCell(int32_t x, int32_t y, int32_t classSlot, float u[4], float v[4]) const
{
    const int32_t width = m_map.getXExtent();
    if (x < 0 || y < 0 || x >= width || y >= m_map.getYExtent())
        return false; // a cell outside the map has no corners
    // On a 10 by 10 map with 100 heights the limit is 89, so cell (9, 8) and all of row 9 stop
    // here. They keep their coordinates but answer true, leaving the split to heightFlip, which
    // clamps its corners.
    if (static_cast<int64_t>(y) * width + x >= static_cast<int64_t>(m_map.getDataSize()) - width - 1)
        return true; // the last row and the cell before it have no corners above
    // Corner x + 1 of the last column is clamped into its row rather than read from the next one;
    // row y + 1 exists (the last row answered above).
    const uint8_t* row = m_map.getHeights().data() + static_cast<std::size_t>(y) * width;
    const int32_t x1 = std::min(x + 1, width - 1);
    const int32_t h0 = row[x], h1 = row[x1], h2 = row[width + x1], h3 = row[width + x];
    const int32_t hi01 = h0 > h1 ? h0 : h1, hi23 = h2 > h3 ? h2 : h3;
    const int32_t lo01 = h0 < h1 ? h0 : h1, lo23 = h2 < h3 ? h2 : h3;
    const int32_t hi = hi01 > hi23 ? hi01 : hi23;
    const int32_t lo = lo01 < lo23 ? lo01 : lo23;
    // (hi - lo) x 0.0625 below 1.5: corners within 24 height steps stay as they are.
    if (hi - lo < 24 || classSlot < 0)
        return false;
    const int32_t h[4] = {h0, h1, h2, h3};
    return stretchCorners(h, hi, lo, m_blocks[static_cast<std::size_t>(classSlot)], u, v);
}

// Spreads the texture over a steep cell by moving single corners or, on an even slope, all four. u
// and v must hold the plain quarter on entry. Returning false leaves them unchanged; true means
// they were rewritten.
bool TerrainAtlas::stretchCorners(const int32_t h[4], int32_t hi, int32_t lo, const ClassBlock& block, float u[4],
                                  float v[4]) const
{
    const float r = static_cast<float>(hi - lo) * 0.0625f;
    int32_t highCount = 0;
    int32_t lowCount = 0;
    // The limits sit about one and two thirds of the way up, and a height between them counts as
    // both high and low. Heights 0, 0, 0, 30 give limits 10 and 20, so one high and three low
    // corners. With 0, 15, 15, 30 both counts are 3, r is 1.875, and the cell is left alone.
    const int32_t highAbove = lo + (hi - lo + 1) / 3;
    const int32_t lowBelow = lo + (2 * (hi - lo) + 1) / 3;
    for (int k = 0; k < 4; ++k) {
        highCount += h[k] > highAbove ? 1 : 0;
        lowCount += h[k] < lowBelow ? 1 : 0;
    }
    if (highCount != 1 && lowCount != 1 && !(highCount == 2 && lowCount == 2) && r < 2.4f)
        return false;
    // span / G with G = max(1, min(4, 4 / r)); r is at least 1.5 here, so 1 / G = min(1, r / 4).
    const float stretch = block.span * std::min(1.0f, r * 0.25f);
    const float left = u[0], right = u[1], bottom = v[0], top = v[2];
    const auto firstAt = [h](int32_t height) {
        return h[0] == height ? 0 : h[1] == height ? 1 : h[2] == height ? 2 : 3;
    };
    // The new v is measured from the opposite edge of the quarter. For heights 0, 0, 0, 30 corner
    // 3 is the high one and moves to bottom minus 0.46875 of the block's span.
    const auto stretchCorner = [&](int32_t corner) { v[corner] = corner <= 1 ? top + stretch : bottom - stretch; };
    if (lowCount == 1 || lowCount < highCount) {
        // One corner lies low, or fewer are low than high, so the lowest is pulled out. On equal
        // heights firstAt picks the smallest corner number.
        stretchCorner(firstAt(lo));
    } else if (highCount != 1 && highCount >= lowCount) {
        if (r < 2.0f)
            return false;
        // Length of an edge per unit of ground, used as the stretch factor. A difference of 32
        // gives d = 2 and about 2.24; a difference of 16 gives about 1.41, which is under 1.5 and
        // counts as no stretch. The cap is 4.
        const auto slope = [h](int a, int b) {
            const float d = static_cast<float>(h[a] - h[b]) * 0.0625f;
            const float k = std::sqrt(d * d + 1.0f);
            return k < 1.5f ? 1.0f : std::min(k, 4.0f);
        };
        // Reached only with equal counts of high and low corners. The top left corner stays fixed,
        // and each edge of the quarter grows by the slope of the matching cell edge.
        u[0] = left;
        v[0] = top + slope(3, 0) * (bottom - top);
        u[1] = left + slope(1, 0) * (right - left);
        v[1] = top + slope(2, 1) * (bottom - top);
        u[2] = left + slope(3, 2) * (right - left);
        v[2] = top;
        u[3] = left;
        v[3] = top;
    } else {
        stretchCorner(firstAt(hi));
    }
    // Held inside the class block: first off its top, then off its right and bottom edges.
    float shift = 0.0f;
    // Each shift moves all four corners by the same amount, so the stretched shape is kept. The
    // bottom test runs last and wins over the top one if the shape is taller than the block.
    for (int k = 0; k < 4; ++k)
        shift = std::max(shift, block.top - v[k]);
    for (int k = 0; k < 4; ++k)
        v[k] += shift;
    shift = 0.0f;
    for (int k = 0; k < 4; ++k)
        shift = std::max(shift, u[k] - block.right);
    for (int k = 0; k < 4; ++k)
        u[k] -= shift;
    shift = 0.0f;
    for (int k = 0; k < 4; ++k)
        shift = std::max(shift, v[k] - block.bottom);
    for (int k = 0; k < 4; ++k)
        v[k] -= shift;
    return true;
}

// Sets alpha 255 on the corners the blend tile covers and picks the split. horiz covers the right
// side, vert the top, and a diagonal one corner, or three with longDiagonal; inverted moves this
// to the other side or corner. For diagonals the split is true when the odd corner is 0 or 2,
// matching heightFlip's choice of corners 1 and 3.
void TerrainAtlas::blendAlpha(const WorldHeightMap::BlendedTile& tile, bool tileRule, int32_t x, int32_t y,
                              uint8_t alpha[4], bool* flip) const
{
    std::fill(alpha, alpha + 4, uint8_t{0});
    const bool inverted = (tile.inverted & WorldHeightMap::INVERTED_MASK) != 0;
    const bool flipped = (tile.inverted & WorldHeightMap::FLIPPED_MASK) != 0;
    bool result = false;
    const auto set = [alpha](std::initializer_list<int> corners) {
        for (const int corner : corners)
            alpha[corner] = 255;
    };
    if (tile.horiz != 0) {
        inverted ? set({0, 3}) : set({1, 2});
        result = flipped;
    } else if (tile.vert != 0) {
        inverted ? set({0, 1}) : set({2, 3});
        result = flipped;
    } else if (tile.rightDiagonal != 0) {
        if (inverted) {
            tile.longDiagonal != 0 ? set({1, 0, 2}) : set({1});
        } else {
            tile.longDiagonal != 0 ? set({2, 1, 3}) : set({2});
            result = true;
        }
    } else if (tile.leftDiagonal != 0) {
        if (inverted) {
            tile.longDiagonal != 0 ? set({0, 1, 3}) : set({0});
            result = true;
        } else {
            tile.longDiagonal != 0 ? set({3, 0, 2}) : set({3});
        }
    }
    // A custom edge class clears the corner alphas and the blend's own split, but tileRule can
    // still set flip from the heights.
    if (tile.customBlendEdgeClass != -1) {
        std::fill(alpha, alpha + 4, uint8_t{0});
        result = false;
    }
    *flip = tileRule ? heightFlip(x, y) : result;
}

// Coordinates are relative to the draw origin. Without a blend, or for a full tile, u and v
// describe the base tile and alpha is zero; otherwise they describe the blend tile, not the base
// one.
void TerrainAtlas::getAlphaUVData(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                                  bool fullTile) const
{
    const int32_t cellX = x + m_map.getDrawOriginX();
    const int32_t cellY = y + m_map.getDrawOriginY();
    const int32_t blend = m_map.getBlendTileIndex(cellX, cellY);
    if (fullTile || blend == 0) {
        const bool tileRule = tileUV(cellX, cellY, m_map.getTileIndex(cellX, cellY), u, v, fullTile);
        std::fill(alpha, alpha + 4, uint8_t{0});
        *flip = tileRule && heightFlip(cellX, cellY);
        return;
    }
    const WorldHeightMap::BlendedTile& tile = m_map.getBlendedTile(blend);
    const bool tileRule = tileUV(cellX, cellY, tile.blendIndex, u, v, false);
    blendAlpha(tile, tileRule, cellX, cellY, alpha, flip);
}

// Takes map coordinates, so unlike getAlphaUVData it adds no draw origin. Inside the map, false
// means the cell has no extra blend layer, and then u, v and alpha are not written. cliff receives
// tileUV's answer, which also decides whether flip follows the heights.
bool TerrainAtlas::getExtraAlphaUVData(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                                       bool* cliff) const
{
    *flip = false;
    *cliff = false;
    if (x < 0 || y < 0 || x >= m_map.getXExtent() || y >= m_map.getYExtent())
        return true;
    const int32_t extra = m_map.getExtraBlendTileIndex(x, y);
    if (extra == 0)
        return false;
    const WorldHeightMap::BlendedTile& tile = m_map.getBlendedTile(extra);
    *cliff = tileUV(x, y, tile.blendIndex, u, v, false);
    blendAlpha(tile, *cliff, x, y, alpha, flip);
    return true;
}
