/*
 * Turns the bytes of a TGA or DDS terrain texture into square tiles with mip levels.
 * TileFile::forFile asks the texture pack index how many levels to drop, and countTiles, decode
 * and readTiles then work at that reduced size, so the tile count taken from the headers has to
 * match what decoding yields. Decoding gives a bottom-up image in blue, green, red, alpha order;
 * readTiles cuts it into TileData slots of the caller's table and builds their mips last. Tiles of
 * different sizes can afterwards be brought to one size by resizeTiles, which rebuilds the mips of
 * those it changes.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"

#include "GameEngine/FileSystem/TexturePackIndex.h"
#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Fixed part of a TGA file; the optional ID field, whose length is byte 0, starts right after it.
constexpr std::size_t TGA_HEADER_BYTES = 18;
constexpr int PIXEL_BYTES = TileData::PIXEL_BYTES;

// Little-endian read: bytes 0x00 0x01 give 256. The casts through uint8_t keep a byte of 0x80 or
// more from being sign-extended into the high half. There is no bounds check, so the caller must
// have made sure that at + 1 is inside the data.
uint16_t readU16(std::string_view bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

bool isDds(std::string_view bytes)
{
    return bytes.size() >= 4 && bytes.substr(0, 4) == "DDS ";
}

// The DDS formats a tile file may use, by GPU format number.
enum DdsTileFormat : uint32_t {
    // These values are compared directly with the container's dxgiFormat, so they are fixed by the
    // file format and cannot be renumbered.
    RGBA = 28,
    RGBA_SRGB = 29,
    BC1 = 71,
    BC1_SRGB = 72,
    BC4 = 80,
    BGRA = 87,
    BGRX = 88,
    BGRA_SRGB = 91,
    BGRX_SRGB = 93,
    BC7 = 98,
    BC7_SRGB = 99,
};

// BC4 is accepted here but decoded by decodeBc4Block; the other block formats go to
// TexConv::Decode_Block. A format added to this list also needs a place in decodeDds, which treats
// whatever it does not list as block data as four bytes per pixel.
bool isTileDdsFormat(uint32_t format)
{
    switch (format) {
    case RGBA:
    case RGBA_SRGB:
    case BC1:
    case BC1_SRGB:
    case BC4:
    case BGRA:
    case BGRX:
    case BGRA_SRGB:
    case BGRX_SRGB:
    case BC7:
    case BC7_SRGB: return true;
    default: return false;
    }
}

// One BC4 block: eight bytes of red, decoded into 16 red, green, blue, alpha texels (green and
// blue 0, alpha 255).
void decodeBc4Block(const uint8_t* block, uint8_t rgba[64])
{
    const int32_t r0 = block[0], r1 = block[1];
    int32_t palette[8] = {r0, r1};
    // The order of the two end values selects the palette. With r0 > r1 there are six steps
    // between them, rounded to nearest: r0 = 70, r1 = 0 gives (6 * 70 + 0 + 3) / 7 = 60 for entry
    // 2. Otherwise, equal ends included, there are four steps and the last two entries are fixed
    // at 0 and 255.
    if (r0 > r1) {
        for (int32_t i = 1; i <= 6; ++i)
            palette[i + 1] = ((7 - i) * r0 + i * r1 + 3) / 7;
    } else {
        for (int32_t i = 1; i <= 4; ++i)
            palette[i + 1] = ((5 - i) * r0 + i * r1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The sixteen 3-bit indices are packed from the lowest bit up and cross byte borders (texel 2
    // uses bits 6 to 8), so the six bytes are first gathered into one 48-bit number.
    uint64_t indices = 0;
    for (int32_t i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int32_t texel = 0; texel < 16; ++texel) {
        uint8_t* out = rgba + texel * 4;
        out[0] = static_cast<uint8_t>(palette[(indices >> (3 * texel)) & 7]);
        out[1] = out[2] = 0;
        out[3] = 255;
    }
}

} // namespace

// Box filter over 2 x 2 source pixels, each channel on its own, alpha included. An odd last row or
// column is dropped: width 5 gives 2 output columns, made from source columns 0 to 3. A side of 1
// stays 1. The source must hold width * height pixels.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& source, int32_t width, int32_t height)
{
    const int32_t w = std::max(width / 2, 1);
    const int32_t h = std::max(height / 2, 1);
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * h * PIXEL_BYTES);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The clamp matters only for a side of 1, where both samples fall on the same pixel;
            // without it the second would read past the row.
            const int32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const int32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (int c = 0; c < PIXEL_BYTES; ++c) {
                const auto at = [&](int32_t px, int32_t py) {
                    return source[(static_cast<std::size_t>(py) * width + px) * PIXEL_BYTES + c];
                };
                // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 >>
                // 2 is 11, where plain truncation would give 10.
                out[(static_cast<std::size_t>(y) * w + x) * PIXEL_BYTES + c] =
                    static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) >> 2);
            }
        }
    return out;
}

// A size that isTileSize rejects becomes BASE_SIZE, so callers that care must compare size()
// afterwards. The pixel buffer is sized from m_size, not from the argument, which relies on m_size
// being declared before m_pixels. Pixels start at 0 and no mips exist yet.
TileData::TileData(int32_t size)
    : m_size(isTileSize(size) ? size : BASE_SIZE), m_pixels(static_cast<std::size_t>(m_size) * m_size * PIXEL_BYTES, 0)
{}

// Must be called again after the pixels change, since writing through pixels() does not touch the
// mips. Level 0 of m_mips is already half the tile's side; the full-size image is only in
// m_pixels.
void TileData::buildMips()
{
    m_mips.clear();
    const std::vector<uint8_t>* above = &m_pixels;
    for (int32_t side = m_size; side > 1 && static_cast<int32_t>(m_mips.size()) < MAX_LEVELS; side /= 2) {
        m_mips.push_back(halveImage(*above, side, side));
        // The pointer is taken again after each push_back because growing m_mips may move its
        // elements. The halved image is complete before push_back runs, so the old pointer is no
        // longer in use by then.
        above = &m_mips.back();
    }
}

// Reads the first pixel of the smallest mip level, in the same channel order as the pixels.
// Without mips it builds them on a copy, which keeps the method const but costs a full mip chain
// per call.
std::array<uint8_t, 4> TileData::meanColor() const
{
    if (m_mips.empty()) {
        TileData copy(*this);
        copy.buildMips();
        return copy.meanColor();
    }
    const std::vector<uint8_t>& last = m_mips.back();
    return {last[0], last[1], last[2], last[3]};
}

// Rescales the pixels and rebuilds the mips. An unsupported size or the present size leaves the
// tile as it is, mips included.
void TileData::resize(int32_t size, bool nearest)
{
    if (!isTileSize(size) || size == m_size)
        return;
    const int32_t old = m_size;
    std::vector<uint8_t> out(static_cast<std::size_t>(size) * size * PIXEL_BYTES);
    const auto source = [&](int32_t x, int32_t y, int c) {
        return m_pixels[(static_cast<std::size_t>(y) * old + x) * PIXEL_BYTES + c];
    };
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            for (int c = 0; c < PIXEL_BYTES; ++c) {
                uint8_t value = 0;
                if (nearest) {
                    // Integer scaling picks the source pixel: from 64 to 128, x = 3 reads pixel 1;
                    // from 128 to 64 it reads pixel 6.
                    value = source(x * old / size, y * old / size, c);
                } else if (size < old) {
                    // Shrinking averages a block x block square, rounded to nearest; 128 to 64
                    // averages 4 pixels with 2 added first. The squares cover the whole tile only
                    // when the new size divides the old one.
                    const int32_t block = old / size;
                    int32_t sum = 0;
                    for (int32_t j = 0; j < block; ++j)
                        for (int32_t i = 0; i < block; ++i)
                            sum += source(x * block + i, y * block + j, c);
                    value = static_cast<uint8_t>((sum + block * block / 2) / (block * block));
                } else {
                    // Enlarging is bilinear between pixel centres. From 64 to 128, i = 1 lies at
                    // 1.5 * 64 / 128 - 0.5 = 0.25, so it mixes three quarters of pixel 0 with one
                    // quarter of pixel 1. i = 0 would lie at -0.25 and is clamped to the edge.
                    const auto position = [&](int32_t i) {
                        return std::clamp((i + 0.5) * old / size - 0.5, 0.0, static_cast<double>(old - 1));
                    };
                    const double sx = position(x), sy = position(y);
                    const int32_t x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
                    const int32_t x1 = std::min(x0 + 1, old - 1), y1 = std::min(y0 + 1, old - 1);
                    const double fx = sx - x0, fy = sy - y0;
                    const double top = source(x0, y0, c) * (1 - fx) + source(x1, y0, c) * fx;
                    const double bottom = source(x0, y1, c) * (1 - fx) + source(x1, y1, c) * fx;
                    value = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
                }
                out[(static_cast<std::size_t>(y) * size + x) * PIXEL_BYTES + c] = value;
            }
    // The members change only after the loops, because the source lambda reads m_pixels with the
    // old row length throughout.
    m_size = size;
    m_pixels = std::move(out);
    buildMips();
}

// Side of the largest square of tiles that n tiles can fill, capped at 10: 15 tiles give 3, 16
// give 4, and 100 or more give 10. Zero or a negative count gives 0.
int32_t classWidthForTileCount(int32_t n)
{
    if (n >= 100)
        return 10;
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
}

// Reads only the header to learn the size and level count for the pack index. Data that is neither
// a readable DDS nor long enough for a TGA header, or that has a zero side, yields a default
// TileFile.
TileFile TileFile::forFile(std::string_view path, std::string_view bytes)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    if (isDds(bytes)) {
        TexConv::DdsContainer container;
        if (!TexConv::Parse_Dds_Container(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), container,
                                          nullptr))
            return TileFile();
        width = container.width;
        height = container.height;
        levels = std::max(container.mipLevels, 1u);
    } else if (bytes.size() >= TGA_HEADER_BYTES) {
        width = readU16(bytes, 12);
        height = readU16(bytes, 14);
        // A TGA stores no mip levels, so the count is that of a full chain on the shorter side:
        // 256 gives 9, from 256 down to 1.
        for (uint32_t side = std::min(width, height); side > 0; side >>= 1)
            ++levels;
    }
    if (width == 0 || height == 0)
        return TileFile();
    return TileFile(static_cast<int32_t>(getTexturePackIndex().levelsToDrop(path, width, height, levels)));
}

// Works out the tile size and how many times the image is to be halved. Both countTiles and
// decodeTga use it, which keeps their results in step. The bytes must hold at least the TGA
// header, as byte 0 is read unchecked.
TileFile::TgaScale TileFile::tgaScale(std::string_view bytes, int32_t width, int32_t height) const
{
    const auto idLength = static_cast<uint8_t>(bytes[0]);
    int32_t scale = 1;
    // The ID field may carry "TQTS" and a digit that makes the tiles 2 or 4 times BASE_SIZE. It
    // must be longer than 4 so that the digit belongs to it; a missing or different marker means
    // scale 1.
    if (idLength > 4 && bytes.size() >= TGA_HEADER_BYTES + idLength && bytes.substr(TGA_HEADER_BYTES, 4) == "TQTS") {
        const char marker = bytes[TGA_HEADER_BYTES + 4];
        scale = marker == '2' ? 2 : marker == '4' ? 4 : 1;
    }
    TgaScale result{TileData::BASE_SIZE * scale, 0};
    // The texture pack halves the image once per level while a tile stays at least 128 pixels.
    while (result.halvings < m_reduction && result.tileSize >= 128 && width >= 2 && height >= 2) {
        result.tileSize /= 2;
        width /= 2;
        height /= 2;
        ++result.halvings;
    }
    return result;
}

// Number of tiles in the largest square the image can supply, judged from the header without
// decoding pixels; 0 means unusable. An image of 5 x 3 tiles counts as 9.
int32_t TileFile::countTiles(std::string_view bytes, bool* halfTile, int32_t tilesAcross) const
{
    const auto square = [halfTile](int32_t width, int32_t height, int32_t tileSize) {
        // An image of exactly half a tile per side counts as one tile only if the caller passes
        // halfTile. The flag is only ever set to true here, so the caller must clear it first.
        if (halfTile != nullptr && width == tileSize / 2 && height == tileSize / 2) {
            *halfTile = true;
            return 1;
        }
        if (tileSize <= 0)
            return 0;
        const int32_t across = width / tileSize;
        const int32_t down = height / tileSize;
        if (across <= 0 || down <= 0 || across > MAX_TILES_ACROSS || down > MAX_TILES_ACROSS)
            return 0;
        const int32_t side = std::min(across, down);
        return side * side;
    };
    if (isDds(bytes)) {
        TileImage extent;
        return ddsExtent(bytes, tilesAcross, extent) ? square(extent.width, extent.height, extent.tileSize) : 0;
    }
    if (bytes.size() < TGA_HEADER_BYTES)
        return 0;
    const auto colorMapType = static_cast<uint8_t>(bytes[1]);
    const auto imageType = static_cast<uint8_t>(bytes[2]);
    const auto bits = static_cast<uint8_t>(bytes[16]);
    if (colorMapType != 0 || (imageType != 2 && imageType != 10) || bits < 24 || bits > 32)
        return 0;
    const int32_t fileWidth = readU16(bytes, 12);
    const int32_t fileHeight = readU16(bytes, 14);
    const TgaScale scale = tgaScale(bytes, fileWidth, fileHeight);
    // Shifting equals the repeated halving done in decodeTga, and tgaScale stops before a side
    // could reach 0.
    return square(fileWidth >> scale.halvings, fileHeight >> scale.halvings, scale.tileSize);
}

// Data without the DDS signature is taken as TGA. On failure the reason is set, and the image may
// already be partly filled, so it must not be used.
bool TileFile::decode(std::string_view bytes, TileImage& image, std::string& reason, int32_t tilesAcross) const
{
    if (bytes.empty()) {
        reason = "no data";
        return false;
    }
    try {
        // Running out of memory for a large image is reported as an ordinary decode failure
        // instead of leaving through the caller.
        return isDds(bytes) ? decodeDds(bytes, tilesAcross, image, reason) : decodeTga(bytes, image, reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        return false;
    }
}

bool TileFile::ddsExtent(std::string_view bytes, int32_t tilesAcross, TileImage& extent) const
{
    TexConv::DdsContainer container;
    if (!TexConv::Parse_Dds_Container(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), container, nullptr))
        return false;
    // The reduction selects a stored mip level, held to the last one present: a reduction of 3 in
    // a file with 2 levels uses level 1. decodeDds repeats this expression and must stay the same,
    // or the tile size would belong to another level.
    const uint32_t level =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(m_reduction, 0)), std::max(container.mipLevels, 1u) - 1);
    extent.width = static_cast<int32_t>(std::max<uint32_t>(container.width >> level, 1u));
    extent.height = static_cast<int32_t>(std::max<uint32_t>(container.height >> level, 1u));
    extent.tileSize = TileData::BASE_SIZE;
    // The tile size follows from how many tiles the caller expects across: 512 pixels and 4 tiles
    // give 128. If the width does not divide evenly or the result is no tile size, BASE_SIZE
    // stays.
    if (tilesAcross > 0 && extent.width % tilesAcross == 0 && TileData::isTileSize(extent.width / tilesAcross))
        extent.tileSize = extent.width / tilesAcross;
    return true;
}

bool TileFile::decodeDds(std::string_view bytes, int32_t tilesAcross, TileImage& image, std::string& reason) const
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 4 + TexConv::DDS_HEADER_SIZE) {
        reason = "DDS header unreadable";
        return false;
    }
    TexConv::DdsContainer container;
    if (!TexConv::Parse_Dds_Container(data, bytes.size(), container, nullptr)) {
        reason = "DDS unreadable";
        return false;
    }
    if (container.arraySize != 1 || container.cubeMap || container.volume || container.depth != 1) {
        reason = "DDS is not a single 2D image";
        return false;
    }
    if (container.width < 1 || container.width > MAX_SIDE || container.height < 1 || container.height > MAX_SIDE) {
        reason = "DDS size out of range";
        return false;
    }
    const uint32_t format = container.dxgiFormat;
    if (!isTileDdsFormat(format)) {
        reason = "DDS format not BC1, BC4, BC7 or 8-bit RGBA";
        return false;
    }
    if (!ddsExtent(bytes, tilesAcross, image)) {
        reason = "DDS unreadable";
        return false;
    }
    const uint32_t levelIndex =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(m_reduction, 0)), std::max(container.mipLevels, 1u) - 1);
    const TexConv::DdsLevel& level = container.Level(0, levelIndex);
    // The header alone does not prove that the pixel data is there, so the chosen level must end
    // inside the file before it is read.
    if (level.size == 0 || level.offset + level.size > bytes.size()) {
        reason = "DDS without pixels";
        return false;
    }
    const int32_t width = static_cast<int32_t>(level.width);
    const int32_t height = static_cast<int32_t>(level.height);
    // Width and height now come from the level itself; the tile size set by ddsExtent is kept.
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * PIXEL_BYTES, 0);
    // Rows are stored bottom-up: file row r (from the top) becomes image row height - 1 - r.
    const auto out = [&](int32_t x, int32_t r) {
        return &image.pixels[(static_cast<std::size_t>(height - 1 - r) * width + x) * PIXEL_BYTES];
    };
    const uint8_t* source = data + level.offset;
    const bool blocks = format == BC1 || format == BC1_SRGB || format == BC4 || format == BC7 || format == BC7_SRGB;
    if (!blocks) {
        const bool redFirst = format == RGBA || format == RGBA_SRGB;
        const bool opaque = format == BGRX || format == BGRX_SRGB;
        for (int32_t r = 0; r < height; ++r) {
            const uint8_t* in = source + level.rowPitch * static_cast<uint64_t>(r);
            for (int32_t x = 0; x < width; ++x, in += PIXEL_BYTES) {
                uint8_t* p = out(x, r);
                // Output is blue first, the order in which TGA pixels are stored, so red-first
                // files have the two channels swapped. Formats without alpha get 255.
                p[0] = redFirst ? in[2] : in[0];
                p[1] = in[1];
                p[2] = redFirst ? in[0] : in[2];
                p[3] = opaque ? 255 : in[3];
            }
        }
        return true;
    }
    // Block data: 4 x 4 texels per block, decoded as red, green, blue, alpha.
    const uint32_t blockFormat = format == BC1_SRGB ? BC1 : format == BC7_SRGB ? BC7 : format;
    // The sRGB variants have the same block layout as the plain ones, so only the plain number
    // needs handling and the values are kept as stored. BC1 and BC4 blocks take 8 bytes, BC7
    // blocks 16.
    const std::size_t blockBytes = blockFormat == BC7 ? 16 : 8;
    uint8_t rgba[64];
    for (int32_t by = 0; by * 4 < height; ++by) {
        const uint8_t* row = source + level.rowPitch * static_cast<uint64_t>(by);
        for (int32_t bx = 0; bx * 4 < width; ++bx) {
            const uint8_t* block = row + blockBytes * static_cast<std::size_t>(bx);
            if (blockFormat == BC4) {
                decodeBc4Block(block, rgba);
            } else if (!TexConv::Decode_Block(blockFormat, block, rgba)) {
                reason = "DDS decompression failed";
                return false;
            }
            // Blocks on the right and lower edge may reach past the image; at width 6 the second
            // block supplies only columns 4 and 5.
            for (int32_t j = 0; j < 4 && by * 4 + j < height; ++j)
                for (int32_t i = 0; i < 4 && bx * 4 + i < width; ++i) {
                    const uint8_t* in = rgba + (j * 4 + i) * 4;
                    uint8_t* p = out(bx * 4 + i, by * 4 + j);
                    p[0] = in[2];
                    p[1] = in[1];
                    p[2] = in[0];
                    p[3] = in[3];
                }
        }
    }
    return true;
}

// Decodes the full-size image first and halves it afterwards, since a TGA has no smaller levels to
// pick from. Rows are kept in file order.
bool TileFile::decodeTga(std::string_view bytes, TileImage& image, std::string& reason) const
{
    if (bytes.size() < TGA_HEADER_BYTES) {
        reason = "TGA header incomplete";
        return false;
    }
    const auto idLength = static_cast<uint8_t>(bytes[0]);
    const auto imageType = static_cast<uint8_t>(bytes[2]);
    if (static_cast<uint8_t>(bytes[1]) != 0 || (imageType != 2 && imageType != 10)) {
        reason = "TGA is not true colour (type 2 or 10)";
        return false;
    }
    const int32_t bytesPerPixel = static_cast<uint8_t>(bytes[16]) / 8;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        reason = "TGA is not 24 or 32 bit";
        return false;
    }
    const int32_t width = readU16(bytes, 12);
    const int32_t height = readU16(bytes, 14);
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) {
        reason = "TGA size out of range";
        return false;
    }
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::vector<uint8_t> pixels(pixelCount * PIXEL_BYTES, 0);
    // Pixels follow the ID field directly, because files with a colour map were refused above.
    std::size_t at = TGA_HEADER_BYTES + idLength;
    // Copies one pixel and moves the read position. It does no bounds check, so pixelLeft must
    // have been true just before.
    const auto readPixel = [&](std::size_t index) {
        uint8_t* out = &pixels[index * PIXEL_BYTES];
        std::memcpy(out, bytes.data() + at, static_cast<std::size_t>(bytesPerPixel));
        if (bytesPerPixel == 3)
            out[3] = 255;
        at += static_cast<std::size_t>(bytesPerPixel);
    };
    const auto pixelLeft = [&] { return at + static_cast<std::size_t>(bytesPerPixel) <= bytes.size(); };
    // Reading stops at the end of the data; pixels not reached stay 0. Packets may cross row ends.
    std::size_t index = 0;
    while (index < pixelCount && (imageType == 2 ? pixelLeft() : at < bytes.size())) {
        if (imageType == 2) {
            readPixel(index++);
            continue;
        }
        const auto header = static_cast<uint8_t>(bytes[at++]);
        // The low seven bits hold the pixel count less one and the top bit marks a run: 0x83 is
        // one pixel repeated 4 times, 0x03 is 4 separate pixels. The count is cut to the pixels
        // still wanted, so an overlong packet cannot write past the buffer.
        const std::size_t count = std::min<std::size_t>((header & 0x7F) + 1u, pixelCount - index);
        if (!pixelLeft())
            break;
        if ((header & 0x80) != 0) {
            readPixel(index);
            for (std::size_t k = 1; k < count; ++k)
                std::memcpy(&pixels[(index + k) * PIXEL_BYTES], &pixels[index * PIXEL_BYTES], PIXEL_BYTES);
            index += count;
        } else {
            for (std::size_t k = 0; k < count && pixelLeft(); ++k)
                readPixel(index++);
        }
    }
    image.width = width;
    image.height = height;
    const TgaScale scale = tgaScale(bytes, width, height);
    image.tileSize = scale.tileSize;
    for (int32_t level = 0; level < scale.halvings; ++level) {
        pixels = halveImage(pixels, image.width, image.height);
        image.width /= 2;
        image.height /= 2;
    }
    image.pixels = std::move(pixels);
    return true;
}

// Fills tilesAcross * tilesAcross consecutive slots from `first`. The checks and the decoding come
// before the first write, so a false return leaves the table as it was.
bool TileFile::readTiles(std::string_view bytes, TileTable& table, int32_t first, int32_t tilesAcross,
                         int32_t tileCount, std::string& reason) const
{
    // The sum is done in 64 bits so that large arguments cannot overflow and slip past the range
    // check.
    if (first < 0 || tilesAcross < 0 ||
        static_cast<int64_t>(first) + static_cast<int64_t>(tilesAcross) * tilesAcross >
            static_cast<int64_t>(table.size())) {
        reason = "class outside the tile table";
        return false;
    }
    if (countTiles(bytes, nullptr, tilesAcross) < tileCount) {
        reason = "too few tiles";
        return false;
    }
    TileImage image;
    if (!decode(bytes, image, reason, tilesAcross))
        return false;
    const int32_t size = image.tileSize;
    const int32_t across = image.width == size / 2 ? 1 : image.width / size;
    const int32_t down = image.height / size;
    if (across < tilesAcross && down < tilesAcross) {
        reason = "too few tiles";
        return false;
    }
    for (int32_t t = 0; t < tilesAcross * tilesAcross; ++t) {
        std::unique_ptr<TileData>& slot = table[static_cast<std::size_t>(first + t)];
        // A tile of the right size is reused, so pointers to it stay valid; one of another size is
        // replaced, which ends the life of the old object. Clearing matters for reused tiles, as
        // the image may not cover them fully.
        if (slot == nullptr || slot->size() != size)
            slot = std::make_unique<TileData>(size);
        std::fill(slot->pixels(), slot->pixels() + static_cast<std::ptrdiff_t>(size) * size * PIXEL_BYTES, uint8_t{0});
    }
    // Image pixel (row, column), rows from the bottom, goes to tile w x (row / size) + column / size.
    const int32_t rows = std::min(image.height, tilesAcross * size);
    const int32_t columns = std::min(image.width, tilesAcross * size);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            // With tilesAcross 2 and size 64, row 70, column 10 goes to slot first + 2, at row 6,
            // column 10 of that tile.
            TileData& tile = *table[static_cast<std::size_t>(first + tilesAcross * (row / size) + column / size)];
            std::memcpy(tile.pixels() + (static_cast<std::size_t>(row % size) * size + column % size) * PIXEL_BYTES,
                        &image.pixels[(static_cast<std::size_t>(row) * image.width + column) * PIXEL_BYTES],
                        PIXEL_BYTES);
        }
    for (int32_t t = 0; t < tilesAcross * tilesAcross; ++t)
        table[static_cast<std::size_t>(first + t)]->buildMips();
    return true;
}

// The pointers do not own the tiles and last only as long as the table keeps them. Empty slots are
// skipped, so a position in the result is not a slot number.
std::vector<TileData*> tilesOf(TileTable& table)
{
    std::vector<TileData*> tiles;
    for (std::unique_ptr<TileData>& tile : table)
        if (tile != nullptr)
            tiles.push_back(tile.get());
    return tiles;
}

// Brings the tiles to the largest size among them, or to minimumSize if that is larger, and
// returns it as a multiple of BASE_SIZE. Tiles are never shrunk: 64 and 128 both end at 128. An
// empty list just returns minimumSize / BASE_SIZE.
int32_t resizeTiles(const std::vector<TileData*>& tiles, bool nearest, int32_t minimumSize)
{
    int32_t size = minimumSize;
    for (const TileData* tile : tiles)
        if (tile != nullptr)
            size = std::max(size, tile->size());
    for (TileData* tile : tiles)
        if (tile != nullptr && tile->size() != size)
            tile->resize(size, nearest);
    return size / TileData::BASE_SIZE;
}
