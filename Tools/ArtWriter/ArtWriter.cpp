// The DDS and TGA writers of the art writer.
#include "Tools/ArtWriter/ArtWriter.h"

#include "Platform/Os/AniCursor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"

namespace ArtWriter {

namespace {

// Appends the low 16 bits, low byte first, whatever the byte order of the machine. Higher bits are
// dropped, so callers check their ranges beforehand.
void Put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8 & 0xFF));
}

// Low half first, which makes the whole value little-endian: 0x31545844 comes out as the bytes 44
// 58 54 31, the letters DXT1.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Interpolates one channel in int, because the difference is negative when the ramp falls. The
// division truncates: from 0 to 255, step 7 of 14 gives 1785 / 14 = 127. As long as step is not
// above steps, the result lies between the two ends and fits a byte.
uint8_t Ramp_Channel(uint8_t from, uint8_t to, uint32_t step, uint32_t steps)
{
    // A 1 x 1 picture has no steps; without this the division below would be by zero.
    if (steps == 0)
        return from;
    return uint8_t(int(from) + (int(to) - int(from)) * int(step) / int(steps));
}

// The level's pixels in the format, packed row after row.
std::string Level_Bytes(uint32_t format, const Fill& fill, uint32_t width, uint32_t height)
{
    // The image below only points to these pixels, so the vector has to live until the conversion
    // is done.
    std::vector<Rgba> pixels = Fill_Pixels(fill, width, height);
    TexConv::Image image;
    image.width = width;
    image.height = height;
    // The pixels are handed over by a cast, so Rgba has to be exactly four bytes in the order r,
    // g, b, a, which also gives the row pitch of width * 4.
    image.format = TexConv::FORMAT_R8G8B8A8_UNORM;
    image.rowPitch = size_t(width) * 4;
    image.slicePitch = image.rowPitch * height;
    image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    TexConv::ScratchImage made;
    const HRESULT result =
        TexConv::IsCompressed(format)
            ? TexConv::Compress(image, format, TexConv::COMPRESS_DEFAULT, TexConv::THRESHOLD_DEFAULT, made)
            : TexConv::Convert(image, format, TexConv::FILTER_DEFAULT, TexConv::THRESHOLD_DEFAULT, made);
    if (FAILED(result))
        throw std::invalid_argument("the level cannot be made in this format");
    // Copies the result out, since the scratch image releases its memory when the function
    // returns.
    return std::string(reinterpret_cast<const char*>(made.GetPixels()), made.GetPixelsSize());
}

// The legacy pixel format record for a format a legacy header names; false for one it cannot.
bool Legacy_Pixel_Format(uint32_t format, std::string& record)
{
    // Collects the fields first and appends them in one place below, so that record stays
    // untouched when the format has no legacy form.
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bits = 0;
    uint32_t masks[4] = {};
    switch (format) {
    case TexConv::FORMAT_BC1_UNORM:
        flags = TexConv::DDPF_FOURCC;
        fourCC = 0x31545844;
        break; // "DXT1"
    case TexConv::FORMAT_BC2_UNORM:
        flags = TexConv::DDPF_FOURCC;
        fourCC = 0x33545844;
        break; // "DXT3"
    case TexConv::FORMAT_BC3_UNORM:
        flags = TexConv::DDPF_FOURCC;
        fourCC = 0x35545844;
        break; // "DXT5"
    // The masks apply to the pixel read as a little-endian 32-bit number. Blue is first in memory
    // and so sits in the lowest byte, which puts red at 0xFF0000; the R8G8B8A8 case has these two
    // swapped.
    case TexConv::FORMAT_B8G8R8A8_UNORM:
        flags = TexConv::DDPF_RGB | TexConv::DDPF_ALPHAPIXELS;
        bits = 32;
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        masks[3] = 0xFF000000;
        break;
    case TexConv::FORMAT_R8G8B8A8_UNORM:
        flags = TexConv::DDPF_RGB | TexConv::DDPF_ALPHAPIXELS;
        bits = 32;
        masks[0] = 0xFF;
        masks[1] = 0xFF00;
        masks[2] = 0xFF0000;
        masks[3] = 0xFF000000;
        break;
    // The fourth byte carries no alpha, so its mask stays zero and the alpha flag is left out.
    case TexConv::FORMAT_B8G8R8X8_UNORM:
        flags = TexConv::DDPF_RGB;
        bits = 32;
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        break;
    // Five bits of red, six of green and five of blue: 0xF800, 0x7E0 and 0x1F together cover all
    // 16 bits.
    case TexConv::FORMAT_B5G6R5_UNORM:
        flags = TexConv::DDPF_RGB;
        bits = 16;
        masks[0] = 0xF800;
        masks[1] = 0x7E0;
        masks[2] = 0x1F;
        break;
    // Tells Write_Dds to name the format in the extension header instead.
    default: return false;
    }
    // Size, flags, code, bit count and four masks make eight values of four bytes, which is the 32
    // stated here.
    Put32(record, 32);
    Put32(record, flags);
    Put32(record, fourCC);
    Put32(record, bits);
    for (uint32_t mask : masks)
        Put32(record, mask);
    return true;
}

} // namespace

// Paints a width x height picture, top row first. All pixels start in the first colour, and the
// fill's kind decides which ones are replaced. The meaning of cell depends on the kind: edge
// length of a checker square, radius of a disc, height of a stripe.
std::vector<Rgba> Fill_Pixels(const Fill& fill, uint32_t width, uint32_t height)
{
    // The cast makes the product size_t, so large sizes don't overflow in 32 bits.
    std::vector<Rgba> pixels(size_t(width) * height, fill.first);
    // Only the checker divides by this value; a cell of 0 would otherwise divide by zero.
    const uint32_t cell = std::max<uint32_t>(1, fill.cell);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            Rgba& pixel = pixels[size_t(y) * width + x];
            // With a cell of 4, the pixel at x = 5, y = 0 has the square indices 1 and 0; their
            // sum is odd, so it takes the second colour.
            if (fill.kind == Fill::CHECKER && ((x / cell) + (y / cell)) % 2 == 1)
                pixel = fill.second;
            if (fill.kind == Fill::DISC) {
                // Distances are taken from the pixel's centre, hence the half. With the centre at
                // 32 and radius 26, pixel 6 of row 32 lies 25.5 to the left and is inside, while
                // pixel 5 at 26.5 is outside. A centre exactly on the edge keeps the first colour.
                const float dx = float(x) + 0.5f - fill.discX;
                const float dy = float(y) + 0.5f - fill.discY;
                if (dx * dx + dy * dy > float(fill.cell) * float(fill.cell))
                    pixel = fill.second;
            }
            // Here discY is the first row of the stripe: 9 with a cell of 4 covers rows 9 to 12.
            if (fill.kind == Fill::STRIPE && float(y) >= fill.discY && float(y) < fill.discY + float(fill.cell))
                pixel = fill.second;
            if (fill.kind == Fill::RAMP) {
                // The largest x + y in the picture, so the ramp runs diagonally from exactly the
                // first colour at the top left to exactly the second at the bottom right. Neither
                // size can be zero inside the loops, so the subtraction doesn't wrap.
                const uint32_t steps = width + height - 2;
                pixel = Rgba{Ramp_Channel(fill.first.r, fill.second.r, x + y, steps),
                             Ramp_Channel(fill.first.g, fill.second.g, x + y, steps),
                             Ramp_Channel(fill.first.b, fill.second.b, x + y, steps),
                             Ramp_Channel(fill.first.a, fill.second.a, x + y, steps)};
            }
        }
    }
    return pixels;
}

// Builds a complete DDS file in memory: magic number, header, the optional extension header, then
// the mip levels from largest to smallest. A description it can't write raises
// std::invalid_argument. Formats with a legacy pixel format get the plain header unless the
// description asks for the extension.
std::string Write_Dds(const DdsDescription& d)
{
    if (!TexConv::IsSupported(d.format))
        throw std::invalid_argument("DDS format outside the conversion library");
    if (d.width == 0 || d.height == 0 || d.width > 16384 || d.height > 16384)
        throw std::invalid_argument("DDS size");
    uint32_t fullChain = 1;
    // Counts the halvings down to 1: a largest side of 8 passes 8, 4 and 2 and gives a chain of 4
    // levels.
    for (uint32_t largest = std::max(d.width, d.height); largest > 1; largest /= 2)
        ++fullChain;
    // Zero levels in the description means the full chain.
    const uint32_t levels = d.mipLevels == 0 ? fullChain : d.mipLevels;
    // An empty fill list has to be refused here, because the loop below uses levels.size() - 1 as
    // the last index.
    if (levels > fullChain || d.levels.empty())
        throw std::invalid_argument("DDS level count");

    std::string data;
    for (uint32_t level = 0; level < levels; ++level) {
        // If there are fewer fills than levels, the last fill serves for the remaining ones.
        const Fill& fill = d.levels[std::min<size_t>(level, d.levels.size() - 1)];
        // Each side halves separately and stops at 1. For 8 x 2, level 2 is 2 x 1, since 2 >> 2
        // would be 0.
        data += Level_Bytes(d.format, fill, std::max<uint32_t>(1, d.width >> level),
                            std::max<uint32_t>(1, d.height >> level));
    }

    std::string pixelFormat;
    // Legacy_Pixel_Format runs only if the extension wasn't requested, and fills pixelFormat when
    // it succeeds. If it fails, the format can only be named in the extension header.
    const bool extension = d.extensionHeader || !Legacy_Pixel_Format(d.format, pixelFormat);
    if (extension) {
        pixelFormat.clear();
        Put32(pixelFormat, 32);
        Put32(pixelFormat, TexConv::DDPF_FOURCC);
        Put32(pixelFormat, 0x30315844); // "DX10"
        // Bit count and masks stay zero, as the real format stands in the extension; the five
        // values complete the record's 32 bytes.
        for (int i = 0; i < 5; ++i)
            Put32(pixelFormat, 0);
    }
    const bool blocks = TexConv::IsCompressed(d.format);
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    // The header describes the top level only. Block formats state its total size there, others
    // the bytes of one row, and the flag set below tells a reader which of the two it is.
    TexConv::Compute_Pitch(d.format, d.width, d.height, rowPitch, slicePitch);
    uint32_t flags = TexConv::DDSD_CAPS | TexConv::DDSD_HEIGHT | TexConv::DDSD_WIDTH | TexConv::DDSD_PIXELFORMAT;
    flags |= blocks ? TexConv::DDSD_LINEARSIZE : TexConv::DDSD_PITCH;
    if (levels > 1)
        flags |= TexConv::DDSD_MIPMAPCOUNT;
    // The capability bits repeat what the level count says, so both have to depend on the same
    // condition.
    uint32_t caps = TexConv::DDSCAPS_TEXTURE;
    if (levels > 1)
        caps |= TexConv::DDSCAPS_COMPLEX | TexConv::DDSCAPS_MIPMAP;

    // The order of these values is the file layout. From the size field to the reserved values
    // they add up to 124 bytes: 28 for seven numbers, 44 reserved, 32 for the pixel format and 20
    // for the capabilities and what follows.
    std::string out;
    Put32(out, TexConv::DDS_MAGIC);
    Put32(out, uint32_t(TexConv::DDS_HEADER_SIZE));
    Put32(out, flags);
    Put32(out, d.height);
    Put32(out, d.width);
    Put32(out, uint32_t(blocks ? slicePitch : rowPitch));
    Put32(out, 0); // depth
    Put32(out, levels);
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    out += pixelFormat;
    Put32(out, caps);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0); // caps 2 to 4, reserved
    // The five values of the extension stand directly between header and pixels. A reader expects
    // them exactly when the pixel format carries the DX10 code, so both places use the same flag.
    if (extension) {
        Put32(out, d.format);
        Put32(out, TexConv::DDS_DIMENSION_TEXTURE2D);
        Put32(out, 0); // misc flags
        Put32(out, 1); // array size
        Put32(out, 0); // alpha mode: unknown
    }
    return out + data;
}

// Builds a TGA file in memory from given pixels or from a fill. All checks come first, since the
// header stores sizes in fields of one or two bytes that would silently cut larger values. The
// pixels are first written uncompressed; for run-length output they are then taken back and
// packed.
std::string Write_Tga(const TgaDescription& d)
{
    if (d.bitsPerPixel != 8 && d.bitsPerPixel != 16 && d.bitsPerPixel != 24 && d.bitsPerPixel != 32) {
        throw std::invalid_argument("TGA depth is not 8, 16, 24 or 32");
    }
    // Palette indices are written as single bytes.
    if (d.palette && d.bitsPerPixel != 8)
        throw std::invalid_argument("a TGA palette needs 8 bits per pixel");
    if (d.width == 0 || d.height == 0 || d.width > 0xFFFF || d.height > 0xFFFF)
        throw std::invalid_argument("TGA size");
    if (d.imageId.size() > 255)
        throw std::invalid_argument("TGA image id longer than 255 bytes");
    // The type byte below has no packed form for grey, so an 8-bit picture would be marked as
    // plain while holding packets.
    if (d.runLength && d.bitsPerPixel < 24)
        throw std::invalid_argument("run-length TGA needs 24 or 32 bits");
    // An empty list means that the fill is used. A given list has to match exactly, because it is
    // indexed by row and column without further checks.
    if (!d.pixels.empty() && d.pixels.size() != size_t(d.width) * d.height)
        throw std::invalid_argument("TGA pixels do not fill width x height");
    const std::vector<Rgba> pixels = d.pixels.empty() ? Fill_Pixels(d.fill, d.width, d.height) : d.pixels;

    std::vector<Rgba> palette;
    std::map<uint32_t, uint8_t> paletteIndex;
    if (d.palette) {
        for (const Rgba& p : pixels) {
            // Alpha is left out of the key since palette entries have 24 bits. Colours that differ
            // only in alpha share the entry of the first one seen.
            const uint32_t key = uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
            if (paletteIndex.count(key) != 0)
                continue;
            // Checked before adding, so the highest index is 255 and fits the byte it is stored
            // in.
            if (palette.size() == 256)
                throw std::invalid_argument("more than 256 colours for a TGA palette");
            paletteIndex[key] = uint8_t(palette.size());
            palette.push_back(p);
        }
    }

    std::string out;
    // This length byte begins the fixed header of 18 bytes. The id text, the palette and the
    // pixels follow it in that order.
    out.push_back(char(d.imageId.size()));
    out.push_back(char(d.palette ? 1 : 0));                                              // colour map
    out.push_back(char(d.palette ? 1 : d.bitsPerPixel == 8 ? 3 : d.runLength ? 10 : 2)); // mapped, grey, true colour
    Put16(out, 0);                                                                       // first palette entry
    Put16(out, uint32_t(palette.size()));
    out.push_back(char(d.palette ? 24 : 0));
    // The picture's origin, x and then y.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, d.width);
    Put16(out, d.height);
    out.push_back(char(d.bitsPerPixel));
    const uint32_t alphaBits = d.bitsPerPixel == 32 ? 8 : d.bitsPerPixel == 16 ? 1 : 0;
    // The low bits give the number of alpha bits per pixel; 0x20 says that the first stored row is
    // the top one. It has to agree with the row order chosen in the loop below.
    out.push_back(char(alphaBits | (d.topDown ? 0x20 : 0)));
    out += d.imageId;
    for (const Rgba& p : palette) {
        out.push_back(char(p.b));
        out.push_back(char(p.g));
        out.push_back(char(p.r));
    }
    // Marks where the pixels begin, so that the run-length step can replace them and leave
    // everything before them alone.
    const std::size_t headerBytes = out.size();
    for (uint32_t row = 0; row < d.height; ++row) {
        // TGA rows run from the bottom by default. With a height of 4, the first row written is
        // row 3, while the pixel list itself is always ordered from the top.
        const uint32_t y = d.topDown ? row : d.height - 1 - row;
        for (uint32_t x = 0; x < d.width; ++x) {
            const Rgba& p = pixels[size_t(y) * d.width + x];
            switch (d.bitsPerPixel) {
            case 8:
                // The key has to be formed as it was while collecting the palette; then the lookup
                // finds an entry for every pixel. For grey, the weights 77, 150 and 29 add up to
                // 256, so white stays 255 after the shift.
                out.push_back(char(d.palette ? paletteIndex[uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b]
                                             : uint8_t((p.r * 77 + p.g * 150 + p.b * 29) >> 8)));
                break;
            case 16:
                // Five bits per colour with alpha as the top bit, set from 128 upwards. The colour
                // 255, 0, 255 with alpha 128 becomes 0x8000 | 0x7C00 | 0x1F = 0xFC1F.
                Put16(out, (p.a >= 128 ? 0x8000u : 0u) | uint32_t(p.r >> 3) << 10 | uint32_t(p.g >> 3) << 5 | p.b >> 3);
                break;
            default:
                out.push_back(char(p.b));
                out.push_back(char(p.g));
                out.push_back(char(p.r));
                if (d.bitsPerPixel == 32)
                    out.push_back(char(p.a));
                break;
            }
        }
    }
    if (!d.runLength)
        return out;
    // Packets of up to 128 pixels: a repeat packet for each run of two or more equal pixels, raw
    // packets between them.
    const std::size_t pixelBytes = d.bitsPerPixel / 8;
    // The plain pixels are copied out before the output is cut back to the header, as the packets
    // are written over their place.
    const std::string raw = out.substr(headerBytes);
    out.resize(headerBytes);
    const std::size_t count = raw.size() / pixelBytes;
    // Compares pixels as they are stored. At 24 bits, two pixels that differ only in alpha
    // therefore count as equal.
    const auto same = [&](std::size_t a, std::size_t b) {
        return raw.compare(a * pixelBytes, pixelBytes, raw, b * pixelBytes, pixelBytes) == 0;
    };
    for (std::size_t i = 0; i < count;) {
        std::size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run >= 2) {
            // The high bit marks a repeat packet, and the low seven hold the count less one: a run
            // of 3 gives 0x82, the longest of 128 gives 0xFF. The pixel itself follows once.
            out.push_back(char(0x80 | (run - 1)));
            out.append(raw, i * pixelBytes, pixelBytes);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // Stops before a pixel that equals its successor, so that the pair can start a repeat
        // packet. For A B C C this gives a raw packet with A and B, header 0x01, and then a repeat
        // packet for the two C, header 0x81. The first pixel needs no test, as the run search has
        // just found that its successor differs or is missing.
        while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
            ++literal;
        out.push_back(char(literal - 1));
        out.append(raw, i * pixelBytes, literal * pixelBytes);
        i += literal;
    }
    return out;
}

// Replaces the file's content and returns false if opening, writing or closing fails; part of the
// file may then remain on disk. Binary mode keeps Windows from changing line feed bytes in the
// data.
bool Write_File(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed after a short write too. Its result counts,
    // because buffered bytes may reach the disk only here and a full disk shows up then.
    return std::fclose(file) == 0 && written;
}

// ---- animated cursors

namespace {

void putAni16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void putAni32(std::vector<uint8_t>& out, uint32_t value)
{
    putAni16(out, value & 0xFFFF);
    putAni16(out, value >> 16);
}
// Copies exactly four characters without the terminator, so shorter names need blanks, as in "seq
// ".
void putAniTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Wraps one frame as a cursor file with a single picture: a directory of 6 bytes, one entry of 16,
// a bitmap header of 40, the colours, then a one-bit mask. The frame's bgra has to hold width *
// height * 4 bytes with the top row first.
std::vector<uint8_t> iconOf(const Os::AniFrame& frame)
{
    // The mask has one bit per pixel, with rows padded to 32 bits: 32 pixels take 4 bytes, 33 take
    // 8.
    const uint32_t andStride = ((frame.width + 31) / 32) * 4;
    const uint32_t imageSize = 40 + frame.width * frame.height * 4 + andStride * frame.height;
    std::vector<uint8_t> out;
    putAni16(out, 0);
    putAni16(out, 2); // a cursor
    putAni16(out, 1);
    // One byte per side; a side of 256 becomes 0, which the icon format reads as 256.
    out.push_back(static_cast<uint8_t>(frame.width));
    out.push_back(static_cast<uint8_t>(frame.height));
    out.push_back(0);
    out.push_back(0);
    // In a cursor's entry these two fields hold the hot spot, where an icon would have planes and
    // bit depth.
    putAni16(out, static_cast<uint32_t>(frame.hotX));
    putAni16(out, static_cast<uint32_t>(frame.hotY));
    putAni32(out, imageSize);
    // Offset of the bitmap header, right after the directory and its one entry: 6 + 16.
    putAni32(out, 22);
    putAni32(out, 40);
    putAni32(out, frame.width);
    // Twice the height, since the format counts the colour rows and the mask rows together.
    putAni32(out, frame.height * 2);
    putAni16(out, 1);
    putAni16(out, 32);
    for (int i = 0; i < 6; ++i)
        putAni32(out, 0);
    // Bitmap rows are stored from the bottom. The decrement in the condition lets the unsigned
    // counter run from height - 1 down to 0 without wrapping inside the body.
    for (uint32_t row = frame.height; row-- > 0;)
        out.insert(out.end(), frame.bgra.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * frame.width * 4),
                   frame.bgra.begin() + static_cast<std::ptrdiff_t>(std::size_t{row + 1} * frame.width * 4));
    for (uint32_t row = frame.height; row-- > 0;)
        for (uint32_t byte = 0; byte < andStride; ++byte) {
            uint8_t bits = 0;
            for (uint32_t bit = 0; bit < 8; ++bit) {
                const uint32_t x = byte * 8 + bit;
                // A mask bit is set for a fully transparent pixel, leftmost pixel in the highest
                // bit. The width test comes first, as the padding bits have no pixel behind them;
                // they stay 0.
                if (x < frame.width && frame.bgra[(std::size_t{row} * frame.width + x) * 4 + 3] == 0)
                    bits = static_cast<uint8_t>(bits | (0x80 >> bit));
            }
            out.push_back(bits);
        }
    return out;
}

} // namespace

// Builds an animated cursor as a RIFF file. Each chunk states its size before its content, so the
// inner parts are built first in buffers of their own and then appended with their final length.
std::string Write_Ani(const Os::AniCursor& cursor, uint32_t displayRate)
{
    std::vector<uint8_t> body;
    putAniTag(body, "ACON");
    putAniTag(body, "anih");
    // The first 36 is the length of the chunk, the second belongs to its content: the header
    // begins with its own size. Nine values of four bytes make up the 36.
    putAni32(body, 36);
    putAni32(body, 36);
    putAni32(body, static_cast<uint32_t>(cursor.frames.size()));
    putAni32(body, static_cast<uint32_t>(cursor.sequence.size()));
    for (int i = 0; i < 4; ++i)
        putAni32(body, 0); // width, height, bits, planes: taken from the frames
    putAni32(body, displayRate);
    putAni32(body, cursor.sequence.empty() ? 1u : 3u); // icon frames, with a sequence
    // Both chunks belong to the sequence and are left out without one; then displayRate holds for
    // all frames. A reader pairs rates and sequence step by step, so the cursor needs one rate for
    // each step.
    if (!cursor.sequence.empty()) {
        putAniTag(body, "rate");
        putAni32(body, static_cast<uint32_t>(cursor.rates.size() * 4));
        for (const uint32_t r : cursor.rates)
            putAni32(body, r);
        putAniTag(body, "seq ");
        putAni32(body, static_cast<uint32_t>(cursor.sequence.size() * 4));
        for (const uint32_t s : cursor.sequence)
            putAni32(body, s);
    }
    std::vector<uint8_t> list;
    putAniTag(list, "fram");
    for (const Os::AniFrame& frame : cursor.frames) {
        const std::vector<uint8_t> icon = iconOf(frame);
        putAniTag(list, "icon");
        putAni32(list, static_cast<uint32_t>(icon.size()));
        list.insert(list.end(), icon.begin(), icon.end());
        if (icon.size() % 2 != 0)
            list.push_back(0);
    }
    putAniTag(body, "LIST");
    putAni32(body, static_cast<uint32_t>(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    std::vector<uint8_t> file;
    putAniTag(file, "RIFF");
    // Counts everything from ACON onwards, but not the eight bytes of the RIFF tag and this size.
    putAni32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return std::string(file.begin(), file.end());
}

namespace {

constexpr uint32_t SheetWidth = 256;
constexpr uint32_t SheetHeight = 128;
// Cells of 32 in a sheet of 256 x 128 give 8 columns and 4 rows, so there is room for 32 faces.
// The sheet and its INI text are both computed from these constants.
constexpr uint32_t FaceCell = 32;

// The dots of a character, 5 wide and 7 high, a row a string from the top ('#' a dot).
const char* const* Glyph_Rows(char glyph)
{
    // Built on the first call and kept until the program ends, so the row pointers returned from
    // it stay valid. It covers the capital letters and the dollar sign.
    static const std::map<char, std::array<const char*, 7>> glyphs = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
    };
    const auto found = glyphs.find(glyph);
    if (found == glyphs.end())
        throw std::invalid_argument(std::string("the button sheet has no character '") + glyph + "'");
    return found->second.data();
}

} // namespace

// The position in this list decides the cell in the sheet and the coordinates in the INI text, so
// moving an entry moves both together. The 32 entries fill the sheet; one more would make
// Button_Sheet_Pixels throw unless the sheet grows.
const std::vector<ButtonFace>& Sample_Button_Faces()
{
    // The frame tells the kind of command: gold builds, green upgrades, orange acts on units, red
    // stops or sells.
    constexpr Rgba build{224, 184, 64, 255};
    constexpr Rgba upgrade{88, 200, 96, 255};
    constexpr Rgba action{232, 128, 48, 255};
    constexpr Rgba system{208, 64, 64, 255};
    static const std::vector<ButtonFace> faces = {
        {"SampleFaceStop", "X", system},
        {"SampleFaceSell", "$", system},
        {"SampleFaceDozer", "D", build},
        {"SampleFaceWorkshop", "W", build},
        {"SampleFaceSupplyCenter", "SC", build},
        {"SampleFacePowerPlant", "P", build},
        {"SampleFaceSupplyTruck", "ST", build},
        {"SampleFaceWall", "WL", build},
        {"SampleFaceRover", "R", build},
        {"SampleFaceTrooper", "T", build},
        {"SampleFaceJet", "J", build},
        {"SampleFaceHelicopter", "H", build},
        {"SampleFaceTransport", "TR", build},
        {"SampleFaceBunker", "B", build},
        {"SampleFaceDropZone", "DZ", build},
        {"SampleFaceUpgradeRadar", "RD", upgrade},
        {"SampleFaceUpgradeArmor", "AR", upgrade},
        {"SampleFaceUpgradeControlRods", "CR", upgrade},
        {"SampleFaceExit", "EX", action},
        {"SampleFaceEvacuate", "EV", action},
        {"SampleFacePurchaseStrike", "PS", upgrade},
        {"SampleFaceSelectRovers", "SR", action},
        {"SampleFaceFlakTrack", "FT", build},
        {"SampleFaceScoutCar", "SK", build},
        {"SampleFaceDetectorTower", "DT", build},
        {"SampleFaceTurret", "GT", build},
        {"SampleFaceVehicleBay", "VB", build},
        {"SampleFaceUpgradeEngines", "EN", upgrade},
        {"SampleFaceInternetCenter", "IC", build},
        {"SampleFaceHacker", "HK", build},
        {"SampleFaceSapper", "SP", build},
        {"SampleFaceCaptureDrill", "CD", upgrade},
    };
    return faces;
}

// Draws each face into its own cell, counted from the top left along the rows: a frame in the
// face's colour, a dark inside and one or two characters in the middle.
std::vector<Rgba> Button_Sheet_Pixels(const std::vector<ButtonFace>& faces)
{
    constexpr uint32_t perRow = SheetWidth / FaceCell;
    if (faces.size() > size_t(perRow) * (SheetHeight / FaceCell))
        throw std::invalid_argument("too many button faces for the sheet");
    constexpr Rgba inside{28, 32, 48, 255};
    constexpr Rgba ink{240, 240, 232, 255};
    // Cells without a face stay fully transparent.
    std::vector<Rgba> pixels(size_t(SheetWidth) * SheetHeight, Rgba{0, 0, 0, 0});
    const auto put = [&](uint32_t x, uint32_t y, Rgba colour) { pixels[size_t(y) * SheetWidth + x] = colour; };
    for (size_t i = 0; i < faces.size(); ++i) {
        // Face 9 is in column 1 of row 1, so its cell begins at 32, 32. Button_Images_Ini uses the
        // same arithmetic and has to change with it.
        const uint32_t left = uint32_t(i % perRow) * FaceCell;
        const uint32_t top = uint32_t(i / perRow) * FaceCell;
        for (uint32_t y = 0; y < FaceCell; ++y)
            for (uint32_t x = 0; x < FaceCell; ++x) {
                const bool frame = x < 2 || y < 2 || x >= FaceCell - 2 || y >= FaceCell - 2;
                put(left + x, top + y, frame ? faces[i].frame : inside);
            }
        const std::string glyphs = faces[i].glyphs;
        // Has to come before the sizes are worked out, because glyphs.size() - 1 would wrap for an
        // empty text.
        if (glyphs.empty() || glyphs.size() > 2)
            throw std::invalid_argument("a button face shows one or two characters");
        // A single character is drawn with dots of 3 pixels, 15 x 21 in all. Two of them at that
        // size would need 33 pixels, more than the cell, and the unsigned centring below would
        // wrap. With dots of 2 they take 10 + 2 + 10 = 22.
        const uint32_t dot = glyphs.size() == 1 ? 3 : 2;
        const uint32_t gap = dot;
        const uint32_t width = uint32_t(glyphs.size()) * 5 * dot + uint32_t(glyphs.size() - 1) * gap;
        // The remaining space is halved and rounded down: one character begins at 8, 5 in its
        // cell, two begin at 5, 9.
        const uint32_t originX = left + (FaceCell - width) / 2;
        const uint32_t originY = top + (FaceCell - 7 * dot) / 2;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const char* const* rows = Glyph_Rows(glyphs[g]);
            const uint32_t glyphX = originX + uint32_t(g) * (5 * dot + gap);
            for (uint32_t row = 0; row < 7; ++row)
                for (uint32_t column = 0; column < 5; ++column)
                    if (rows[row][column] == '#')
                        for (uint32_t dy = 0; dy < dot; ++dy)
                            for (uint32_t dx = 0; dx < dot; ++dx)
                                put(glyphX + column * dot + dx, originY + row * dot + dy, ink);
        }
    }
    return pixels;
}

namespace {

// The mapped images of the button sheet, one per face.
std::string Button_Images_Ini(const std::vector<ButtonFace>& faces)
{
    std::string text = "; Orvane sample data: the command buttons' faces, cut from the button sheet (Art/Textures/\n"
                       "; SampleButtons.tga). Both files are written by scripts/write-sample-art.sh.\n";
    constexpr uint32_t perRow = SheetWidth / FaceCell;
    for (size_t i = 0; i < faces.size(); ++i) {
        // The cell of the face with the same index in the sheet. Right and Bottom are written as
        // one past the last pixel, so the first face reads 0, 0, 32, 32.
        const uint32_t left = uint32_t(i % perRow) * FaceCell;
        const uint32_t top = uint32_t(i / perRow) * FaceCell;
        char block[256];
        // snprintf cuts the block at 255 characters, so an image name has to be short enough to
        // leave room for the closing End.
        std::snprintf(block, sizeof(block),
                      "\nMappedImage %s\n  Texture = SampleButtons.tga\n  TextureWidth = %u\n  TextureHeight = %u\n"
                      "  Coords = Left:%u Top:%u Right:%u Bottom:%u\nEnd\n",
                      faces[i].image, SheetWidth, SheetHeight, left, top, left + FaceCell, top + FaceCell);
        text += block;
    }
    return text;
}

} // namespace

// Returns pairs of relative path and file content; writing them to disk is left to the caller. The
// small lambdas set size and fill for groups of textures that share a shape.
std::vector<std::pair<std::string, std::string>> Sample_Art_Textures()
{
    TgaDescription house;
    house.width = 16;
    house.height = 16;
    house.fill = Fill::Checker(Rgba{255, 0, 255, 128}, Rgba{160, 160, 160, 255}, 4);
    DdsDescription dds;
    dds.width = 8;
    dds.height = 8;
    dds.format = 71; // BC1
    dds.levels = {Fill::Ramp(Rgba{0, 64, 128, 255}, Rgba{255, 192, 64, 255})};
    TgaDescription scorch;
    scorch.width = 64;
    scorch.height = 64;
    // The disc has its centre at 8, 8 and radius 8, so it fills the top left 16 x 16 texels; the
    // rest of the 64 x 64 picture is transparent.
    scorch.fill = Fill::Disc(Rgba{255, 0, 0, 255}, Rgba{0, 0, 0, 0}, 8.0f, 8.0f, 8);
    // The sample road type's surface (Roads.ini, SampleLane): slate blue, a hue none of the sample
    // ground tiles has, so the road's pixels are told apart from the ground's, with an amber centre
    // stripe on rows 9 to 12, where a straight segment's centre line (v 0.166) samples.
    TgaDescription lane;
    lane.width = 64;
    lane.height = 64;
    lane.fill = Fill::Stripe(Rgba{96, 112, 176, 255}, Rgba{224, 176, 48, 255}, 9, 4);
    // The shadow decals (multiplied into the ground): a disc of radius 26 round the middle of 64 x 64
    // white texels, grey for the default "shadow.tga", blue for the circle decal.
    const auto decal = [](Rgba disc) {
        TgaDescription art;
        art.width = 64;
        art.height = 64;
        art.fill = Fill::Disc(disc, Rgba{255, 255, 255, 255}, 32.0f, 32.0f, 26);
        return Write_Tga(art);
    };
    // The sample bridge's surfaces (Roads.ini, SampleFootBridge): weathered wood, darker when
    // damaged, charred when broken.
    const auto solid = [](Rgba colour) {
        TgaDescription bridge;
        bridge.width = 16;
        bridge.height = 16;
        bridge.fill = Fill::Solid(colour);
        return Write_Tga(bridge);
    };
    // Stand-ins under the game data's water texture names, for the game-texture look: the standing
    // water, the noise, the river's edge alpha (across u) and the glitter.
    const auto water = [](const Fill& fill) {
        TgaDescription picture;
        picture.width = 32;
        picture.height = 32;
        picture.fill = fill;
        return Write_Tga(picture);
    };
    std::vector<std::pair<std::string, std::string>> files = {
        {"Art/Textures/sample.dds", Write_Dds(dds)},
        {"Art/Textures/tqca_house.tga", Write_Tga(house)},
        {"Art/Textures/EXScorch01.tga", Write_Tga(scorch)},
        {"Art/Textures/shadow.tga", decal(Rgba{96, 96, 96, 255})},
        {"Art/Textures/SampleCircle.tga", decal(Rgba{64, 96, 192, 255})},
        {"Art/Textures/SampleLane.tga", Write_Tga(lane)},
        {"Art/Textures/SampleBridge.tga", solid(Rgba{168, 124, 72, 255})},
        {"Art/Textures/SampleBridgeDamaged.tga", solid(Rgba{128, 96, 60, 255})},
        {"Art/Textures/SampleBridgeBroken.tga", solid(Rgba{72, 40, 32, 255})},
        {"Art/Textures/TWWater01.tga", water(Fill::Ramp(Rgba{60, 110, 150, 255}, Rgba{45, 90, 130, 255}))},
        {"Art/Textures/Noise0000.tga", water(Fill::Checker(Rgba{150, 150, 150, 255}, Rgba{100, 100, 100, 255}, 2))},
        {"Art/Textures/TWAlphaEdge.tga", water(Fill::Ramp(Rgba{255, 255, 255, 0}, Rgba{255, 255, 255, 255}))},
        {"Art/Textures/WaterSurfaceBubbles.tga",
         water(Fill::Disc(Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 0}, 16.0f, 16.0f, 4))},
        // The shore waves' foam (white, alpha rising toward the wave's front) and the sea
        // reflection's moon (a pale disc on transparent texels).
        {"Art/Textures/wave256.tga", water(Fill::Ramp(Rgba{255, 255, 255, 0}, Rgba{255, 255, 255, 255}))},
        {"Art/Textures/TSMoonLarg.tga",
         water(Fill::Disc(Rgba{240, 240, 220, 255}, Rgba{0, 0, 0, 0}, 16.0f, 16.0f, 12))}};
    // The caustic frames of the wave water (32 and 32 shallow ones, 16 x 16): a bright disc that
    // moves one texel a frame along the diagonal over dark water.
    for (int kind = 0; kind < 2; ++kind)
        for (uint32_t frame = 0; frame < 32; ++frame) {
            TgaDescription caustic;
            caustic.width = 16;
            caustic.height = 16;
            // The position repeats after 16 frames, the width of the picture, so frame 17 looks
            // like frame 1. In frame 0 the centre is on the corner and a quarter of the disc
            // shows.
            const auto at = static_cast<float>(frame % 16);
            caustic.fill = Fill::Disc(Rgba{230, 240, 255, 255}, Rgba{40, 60, 80, 255}, at, at, kind == 0 ? 3 : 2);
            char name[40];
            // The longer form, with two digits, has 25 characters and fits the buffer. The S keeps
            // the names of the two sets apart.
            std::snprintf(name, sizeof(name), kind == 0 ? "Art/Textures/caust%02u.tga" : "Art/Textures/caustS%02u.tga",
                          frame);
            files.emplace_back(name, Write_Tga(caustic));
        }
    TgaDescription buttons;
    buttons.width = SheetWidth;
    buttons.height = SheetHeight;
    // Changes only the order in which the rows are stored; the pixel list starts at the top either
    // way.
    buttons.topDown = true;
    buttons.pixels = Button_Sheet_Pixels(Sample_Button_Faces());
    files.emplace_back("Art/Textures/SampleButtons.tga", Write_Tga(buttons));
    // Uses the same list of faces as the sheet above, which keeps the coordinates in step with the
    // picture.
    files.emplace_back("Data/INI/MappedImages/TextureSize_512/SampleButtons.ini",
                       Button_Images_Ini(Sample_Button_Faces()));
    return files;
}

// Returns file names without a folder, each with a 64 x 64 DDS in 32-bit colour. The pictures are
// simple ramps, checkers and one disc.
std::vector<std::pair<std::string, std::string>> Water_Textures()
{
    const auto bgra = [](const Fill& fill) {
        // Built whole rather than from the default's one-level list: gcc 12 takes that list's
        // initialiser for unset memory here (-Wmaybe-uninitialized).
        const DdsDescription description{64, 64, TexConv::FORMAT_B8G8R8A8_UNORM, 0, false, {fill}};
        return Write_Dds(description);
    };
    return {
        {"wellen.dds", bgra(Fill::Checker({128, 128, 255, 255}, {140, 116, 250, 255}, 8))},
        {"schaum.dds", bgra(Fill::Checker({255, 255, 255, 200}, {220, 230, 235, 0}, 4))},
        {"wind.dds", bgra(Fill::Ramp({128, 128, 255, 255}, {150, 110, 240, 255}))},
        {"himmel_morgen.dds", bgra(Fill::Ramp({255, 200, 150, 255}, {120, 160, 220, 255}))},
        {"himmel_tag.dds", bgra(Fill::Ramp({150, 190, 240, 255}, {60, 110, 200, 255}))},
        {"himmel_abend.dds", bgra(Fill::Ramp({250, 150, 90, 255}, {80, 70, 140, 255}))},
        {"himmel_nacht.dds", bgra(Fill::Ramp({20, 30, 60, 255}, {5, 8, 20, 255}))},
        {"wasser_see.dds", bgra(Fill::Ramp({40, 90, 130, 255}, {30, 70, 110, 255}))},
        {"wasser_fluss.dds", bgra(Fill::Ramp({50, 100, 120, 255}, {40, 85, 100, 255}))},
        {"wasser_trueb.dds", bgra(Fill::Ramp({90, 100, 70, 255}, {70, 80, 55, 255}))},
        {"wasser_rauschen.dds", bgra(Fill::Checker({150, 150, 150, 255}, {105, 105, 105, 255}, 1))},
        {"wasser_flusskante.dds", bgra(Fill::Ramp({255, 255, 255, 0}, {255, 255, 255, 255}))},
        {"wasser_glitzern.dds", bgra(Fill::Disc({255, 255, 255, 255}, {0, 0, 0, 0}, 32.0f, 32.0f, 6))},
        {"wasser_brandung.dds", bgra(Fill::Ramp({255, 255, 255, 255}, {200, 220, 230, 0}))},
    };
}

} // namespace ArtWriter
