#pragma once
// TileData: one square terrain tile image, and the steps that cut a texture class's image file into
// tiles. A tile is 64 pixels at scale 1 (128 or 256 for high-detail images); its pixels are 32-bit
// blue, green, red, alpha, rows from the bottom of the tile up, with up to 12 box-filtered mip
// levels down to 1 x 1.
//
// Tile files are outside data: every size, count and packet is checked before it is used, and a
// failure answers a reason text instead of throwing.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TileData {
public:
    static constexpr int32_t BASE_SIZE = 64;
    static constexpr int PIXEL_BYTES = 4;     // blue, green, red, alpha
    static constexpr int32_t MAX_LEVELS = 12; // below level 0: 128 .. 1 for a 256-pixel tile
    // Any size other than 64, 128 or 256 becomes 64.
    explicit TileData(int32_t size = BASE_SIZE);

    int32_t size() const { return m_size; }
    static bool isTileSize(int32_t size) { return size == 64 || size == 128 || size == 256; }
    // Level 0: size x size pixels of 4 bytes, rows bottom-up.
    uint8_t* pixels() { return m_pixels.data(); }
    const uint8_t* pixels() const { return m_pixels.data(); }
    // Mip level `level` (1: size / 2 ...); levels() of them exist after buildMips().
    const std::vector<uint8_t>& mip(int32_t level) const { return m_mips[static_cast<std::size_t>(level - 1)]; }
    int32_t levels() const { return static_cast<int32_t>(m_mips.size()); }
    // Rebuilds the mip levels from level 0 (2 x 2 boxes rounded to nearest).
    void buildMips();
    // The mean colour of level 0 as its 1 x 1 level: blue, green, red, alpha.
    std::array<uint8_t, 4> meanColor() const;
    // Resamples level 0 to `size` (64, 128 or 256): nearest, or averaging blocks when shrinking and
    // bilinear with half-pixel centres when growing; then rebuilds the mips.
    void resize(int32_t size, bool nearest);

    // Top-left pixel of the tile in the atlas at scale 1; (0, 0) when not placed.
    int32_t atlasX = 0;
    int32_t atlasY = 0;

private:
    int32_t m_size;
    std::vector<uint8_t> m_pixels;
    std::vector<std::vector<uint8_t>> m_mips;
};

using TileTable = std::array<std::unique_ptr<TileData>, 1024>;

// The width in tiles of a class of `tileCount` tiles: floor(sqrt(n)) up to 10.
int32_t classWidthForTileCount(int32_t tileCount);

// A decoded tile image: 4 bytes per pixel (blue, green, red, alpha), rows from the bottom up.
struct TileImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t tileSize = TileData::BASE_SIZE; // after the reduction
    std::vector<uint8_t> pixels;
};

// One tile file: counting, decoding and cutting it into tiles.
class TileFile {
public:
    static constexpr int32_t MAX_SIDE = 4096;
    static constexpr int32_t MAX_TILES_ACROSS = 10;

    // `reduction`: mip levels the texture pack drops for this file (0 when the pack has none).
    explicit TileFile(int32_t reduction = 0) : m_reduction(reduction) {}
    // The file `bytes` named `path`, with the reduction the texture pack (getTexturePackIndex) gives
    // that file at the size and level count of its header (a TGA counts the levels of a full chain
    // down to 1 pixel on its shorter side); 0 when its header does not parse.
    static TileFile forFile(std::string_view path, std::string_view bytes);

    int32_t reduction() const { return m_reduction; }

    // Tiles in the file `bytes` (a TGA needs its 18-byte header, a DDS file its headers): the square
    // of the tiles across or down, whichever is fewer; 0 for a file that holds none or more than 10
    // across. `halfTile`, when given, makes an image of exactly half a tile square count as 1 tile
    // and is set then. A DDS file's tile size is its width / `tilesAcross` when that is 64, 128 or
    // 256, else 64; a TGA's comes from its image-ID field.
    int32_t countTiles(std::string_view bytes, bool* halfTile = nullptr, int32_t tilesAcross = 1) const;
    // Decodes the whole file (DDS or TGA); false with `reason` set on failure.
    bool decode(std::string_view bytes, TileImage& image, std::string& reason, int32_t tilesAcross = 1) const;
    // Cuts `tilesAcross` x `tilesAcross` tiles of the file into table entries [first, ...): a slot's
    // tile is reused when it has the decoded size. False with `reason` when the file holds fewer
    // than `tileCount` tiles or does not decode.
    bool readTiles(std::string_view bytes, TileTable& table, int32_t first, int32_t tilesAcross, int32_t tileCount,
                   std::string& reason) const;

private:
    // The tile size a TGA's image-ID field gives ("TQTS" then '2' or '4') after the reduction, and
    // how often the image is halved for it.
    struct TgaScale {
        int32_t tileSize;
        int32_t halvings;
    };
    TgaScale tgaScale(std::string_view bytes, int32_t width, int32_t height) const;
    bool decodeTga(std::string_view bytes, TileImage& image, std::string& reason) const;
    // A DDS file: one 2D image of 1 to 4,096 pixels a side in 8-bit RGBA/BGRA, BC1, BC4 or BC7
    // (sRGB too), read at the level the reduction picks (never past its last level).
    bool decodeDds(std::string_view bytes, int32_t tilesAcross, TileImage& image, std::string& reason) const;
    // The width, height and tile size of a DDS file at the reduction's level; false when its
    // headers do not parse.
    bool ddsExtent(std::string_view bytes, int32_t tilesAcross, TileImage& extent) const;

    int32_t m_reduction;
};

// A BGRA image of width x height halved (2 x 2 boxes rounded to nearest; a side of 1 stays 1).
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& source, int32_t width, int32_t height);

// The tiles of a table, in table order.
std::vector<TileData*> tilesOf(TileTable& table);

// Resizes every tile of `tiles` to the largest size among them (at least `minimumSize`) and answers
// that size / 64.
int32_t resizeTiles(const std::vector<TileData*>& tiles, bool nearest, int32_t minimumSize);
