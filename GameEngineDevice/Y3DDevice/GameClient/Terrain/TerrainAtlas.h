#pragma once
// TerrainAtlas: the texture classes of a render-mode WorldHeightMap packed into one atlas image
// (and the edge classes into a second), and the per-cell texture coordinates into it.
//
// Layout: the atlas is 2,048 pixels wide at scale 1; classes sit on a 28 x 28 grid of 72-pixel
// cells, widest first, a class of width w taking w x w grid cells; its tiles lie at a 64-pixel pitch
// starting 4 pixels in, so every block keeps a 4-pixel gutter that repeats the block's opposite
// edge. At scale s every pixel figure is multiplied by s while positions stay at scale 1. The
// atlas height (a power of two) divides every v coordinate.
//
// Coordinates: corners 0 = (x, y), 1 = (x + 1, y), 2 = (x + 1, y + 1), 3 = (x, y + 1); u[] runs
// (left, right, right, left), v[] (bottom, bottom, top, top). Cells of getUVData and getAlphaUVData
// are relative to the map's draw offset, those of getExtraAlphaUVData are not.
//
// The coordinates of every tile and class block are worked out once, when the atlas is made: tiles
// loaded or classes changed afterwards need a new atlas. getUVData keeps the answers of the cells
// of the draw window (up to 512 x 512 cells) until the heights (their revision), the draw offset,
// the draw size or the cliff adjustment change (a cell's answer depends on the draw offset, not on
// the draw size, which only decides what is kept).
//
// Main thread only.

#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"

#include <array>
#include <cstdint>
#include <vector>

class TerrainAtlas {
public:
    static constexpr int32_t WIDTH = 2048;
    static constexpr int32_t GRID = 28;
    static constexpr int32_t GRID_PITCH = 72;
    static constexpr int32_t TILE = 64;
    static constexpr int32_t GUTTER = 4;

    // Atlas position of a class at scale 1: (0, 0) when not placed.
    struct Placement {
        int32_t x = 0;
        int32_t y = 0;
    };

    // Packs the map's classes (placing their tiles of `sourceTiles`) and its edge classes.
    // `sourceTiles` must outlive the atlas.
    TerrainAtlas(WorldHeightMap& map, TileTable& sourceTiles, TileTable& edgeTiles);

    int32_t scale() const { return m_scale; }
    int32_t height() const { return m_height; } // power of two, scale 1
    int32_t neededHeight() const { return m_neededHeight; }
    int32_t edgeHeight() const { return m_edgeHeight; }
    const std::vector<Placement>& classPlacements() const { return m_classes; }
    const std::vector<Placement>& edgePlacements() const { return m_edgeClasses; }

    // Level 0 of the colour atlas: 2,048 s x height s pixels of blue, green, red, alpha, top row
    // first; tiles are turned upside down (their bottom row lowest) with alpha 255, and every placed
    // class block gets its gutter.
    std::vector<uint8_t> fillAtlas() const;
    // The same layout from another table whose tiles took the source tiles' positions (relief and
    // tessellation tiles): every pixel first `clear` (blue, green, red, alpha), tiles of `scale`
    // copied (alpha forced to 255 when `opaque`), then the gutters. The atlas height is this atlas's.
    std::vector<uint8_t> fillTiles(const TileTable& tiles, int32_t scale, const std::array<uint8_t, 4>& clear,
                                   bool opaque) const;
    // Level 0 of the edge atlas: a blue/red ramp with alpha 128 under the edge tiles, whose alpha is
    // 0 for white pixels, 128 for black and 255 otherwise.
    std::vector<uint8_t> fillEdgeAtlas() const;
    // Sets the map's flip bits from getAlphaUVData.
    void computeFlipBits();

    // Coordinates of a cell's base tile; true when the cell is split along the other diagonal.
    bool getUVData(int32_t x, int32_t y, float u[4], float v[4], bool fullTile) const;
    // Coordinates and per-corner alpha (0 or 255) of the cell's blend tile.
    void getAlphaUVData(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                        bool fullTile) const;
    // The same for the extra blend tile; false without one, true outside the map.
    bool getExtraAlphaUVData(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                             bool* cliff) const;

    // Places classes on a fresh 28 x 28 grid, widest first (their tiles of `tiles` too); answers
    // the atlas height they need.
    static int32_t layout(const std::vector<WorldHeightMap::TextureClass>& classes, TileTable& tiles,
                          std::vector<Placement>& placements);

private:
    // Where a source tile lies, in atlas coordinates.
    struct TileSpot {
        float left = 0, right = 0, top = 0, bottom = 0; // the whole tile
        int32_t classSlot = -1;                         // the class whose range holds the tile number; -1 none
        bool present = false;
        bool placed = false;
    };
    // A placed class's block, in atlas coordinates.
    struct ClassBlock {
        float u = 0; // left edge
        float v = 0; // y + 64 x width in pixels, for cliff-info coordinates
        float top = 0, right = 0, bottom = 0;
        float span = 0; // block height in v
    };
    // The coordinates of one quarter (tile index) of a tile: u[4], v[4] as getUVData answers them.
    struct QuarterCoords {
        float u[4];
        float v[4];
    };
    void computeSpots();
    // Takes the current draw window, heights revision and cliff adjustment as the cache's keys and
    // starts a new stamp; false when the window is too large to cache.
    bool refreshCache() const;
    struct CachedCell {
        float u[4];
        float v[4];
        uint32_t stamp; // valid when equal to m_cacheStamp
        bool answer;
    };
    static constexpr int64_t MAX_CACHED_CELLS = 512 * 512;
    void fillCachedCell(CachedCell& cell, int32_t cellX, int32_t cellY) const;
    // getUVData when the cache cannot answer: refreshes the cache when its keys changed, fills the
    // cell, or works the coordinates out directly (full tile, outside the draw window, no cache).
    bool uncachedUVData(int32_t x, int32_t y, float u[4], float v[4], bool fullTile) const;
    // The tile-coordinate rule for absolute array cell (x, y) and tile index t.
    bool tileUV(int32_t x, int32_t y, int32_t t, float u[4], float v[4], bool fullTile) const;
    // The cliff-info coordinates or the slope stretch of a placed tile.
    bool steepRule(int32_t x, int32_t y, int32_t classSlot, float u[4], float v[4]) const;
    bool stretchSteepCell(int32_t x, int32_t y, int32_t classSlot, float u[4], float v[4]) const;
    bool stretchCorners(const int32_t h[4], int32_t hi, int32_t lo, const ClassBlock& block, float u[4],
                        float v[4]) const;
    void blendAlpha(const WorldHeightMap::BlendedTile& tile, bool tileRule, int32_t x, int32_t y, uint8_t alpha[4],
                    bool* flip) const;
    // The diagonal a steep cell is split along: true when |h3 - h1| < |h2 - h0|.
    bool heightFlip(int32_t x, int32_t y) const;
    // Height of corner (x, y), x clamped into its row and y into the map.
    int32_t cornerHeight(int32_t x, int32_t y) const;

    WorldHeightMap& m_map;
    TileTable& m_tiles;
    TileTable& m_edgeTiles;
    std::vector<Placement> m_classes;
    std::vector<Placement> m_edgeClasses;
    std::vector<TileSpot> m_spots;         // by tile number
    std::vector<QuarterCoords> m_quarters; // by tile index (tile number x 4 + quarter)
    std::vector<ClassBlock> m_blocks;      // by class slot
    // getUVData's answers for the draw window, filled as cells are asked for.
    mutable std::vector<CachedCell> m_cache;
    mutable uint32_t m_cacheStamp = 1;
    mutable int32_t m_cacheDrawWidth = -1; // the draw size the cache was made for
    mutable int32_t m_cacheDrawHeight = -1;
    mutable int32_t m_cacheWidth = 0; // cells of the cache (0 x 0 when the window is too large)
    mutable int32_t m_cacheHeight = 0;
    mutable int32_t m_cacheOriginX = 0;
    mutable int32_t m_cacheOriginY = 0;
    mutable uint32_t m_cacheRevision = 0;
    mutable bool m_cacheAdjust = false;
    int32_t m_scale = 1;
    int32_t m_neededHeight = 0;
    int32_t m_height = 0;
    int32_t m_edgeHeight = 0;
};
