/*
 * Parses an animated cursor from memory into BGRA frames plus a frame index and a display time for
 * each step, and can rescale a frame. readAniCursor first walks the RIFF chunks and only notes
 * where the header, rate, sequence and icon bodies lie, so their order in the file does not
 * matter. It then checks the counts, decodes each icon with readIconFrame and fills the step lists
 * with readSteps or with defaults. The chunk views point into the caller's buffer, while the
 * returned cursor owns copies. The first problem found ends the parse with no cursor and a reason
 * in error.
 */
#include "Platform/Os/AniCursor.h"

#include <cstring>

namespace Os {
namespace {

// RIFF chunk bodies are read through this view: every read is bounded by its end.
struct Bytes {
    const uint8_t* data;
    std::size_t size;

    // Subtracting, instead of adding offset and count, avoids overflow: with size 10, offset 8 and
    // count 0xFFFFFFFF the test is count <= 2 and fails.
    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    // The accessors from here down do not check their range; callers must first establish it with
    // has or an equal size test. Values are little-endian, so bytes 34 12 give 0x1234.
    uint16_t u16(std::size_t offset) const { return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)); }
    uint32_t u32(std::size_t offset) const
    {
        return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
               (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
    }
    bool tag(std::size_t offset, const char* fourCc) const { return std::memcmp(data + offset, fourCc, 4) == 0; }
    Bytes sub(std::size_t offset, std::size_t count) const { return {data + offset, count}; }
};

constexpr std::size_t BitmapHeaderSize = 40;
const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Always returns false, so a bool function can report and leave in one statement. A null error
// discards the reason.
bool fail(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

// One icon chunk: an icon directory, its first entry and that entry's DIB.
bool readIconFrame(Bytes icon, AniFrame& frame, std::string* error)
{
    // The length test has to come first, because the reads after it rely on the six bytes being
    // there. Type 1 is an icon and type 2 a cursor.
    if (!icon.has(0, 6) || icon.u16(0) != 0 || (icon.u16(2) != 1 && icon.u16(2) != 2) || icon.u16(4) == 0)
        return fail(error, "frame is no icon directory");
    if (!icon.has(6, 16))
        return fail(error, "frame's icon entry is cut short");
    const bool isCursor = icon.u16(2) == 2;
    // In a cursor entry these two fields hold the hot spot; in an icon entry the same bytes hold
    // colour planes and bit depth, so an icon gets 0, 0.
    frame.hotX = isCursor ? icon.u16(10) : 0;
    frame.hotY = isCursor ? icon.u16(12) : 0;
    const uint32_t imageSize = icon.u32(14);
    const uint32_t imageOffset = icon.u32(18);
    if (!icon.has(imageOffset, imageSize))
        return fail(error, "frame's image lies outside its chunk");
    const Bytes image = icon.sub(imageOffset, imageSize);
    // Checked before the bitmap header so that a PNG gets its own message and its bytes are not
    // taken for header fields.
    if (image.has(0, 8) && std::memcmp(image.data, PngSignature, 8) == 0)
        return fail(error, "frame is stored as PNG");
    if (!image.has(0, BitmapHeaderSize) || image.u32(0) < BitmapHeaderSize)
        return fail(error, "frame's bitmap header is cut short");
    const uint32_t headerSize = image.u32(0);
    const int32_t width = static_cast<int32_t>(image.u32(4));
    const int32_t doubledHeight = static_cast<int32_t>(image.u32(8));
    const uint16_t bits = image.u16(14);
    const uint32_t compression = image.u32(16);
    // The stored height covers the colour rows and the mask rows together, so 64 means a frame 32
    // pixels high, and an odd value cannot be split. The sign tests come before the casts to
    // unsigned.
    if (width <= 0 || doubledHeight <= 0 || doubledHeight % 2 != 0 || static_cast<uint32_t>(width) > MaxAniFrameSide ||
        static_cast<uint32_t>(doubledHeight / 2) > MaxAniFrameSide)
        return fail(error, "frame's size is outside 1..256 pixels");
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return fail(error, "frame's bitmap is compressed or of an unknown depth");
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(doubledHeight / 2);
    uint32_t paletteCount = 0;
    if (bits <= 8) {
        // A count of 0 means a full palette, and one too large for the depth is treated the same
        // way: at 4 bits, 0 and 300 both become 16, while 5 stays 5.
        paletteCount = image.u32(32);
        if (paletteCount == 0 || paletteCount > (1u << bits))
            paletteCount = 1u << bits;
    }
    const std::size_t paletteOffset = headerSize;
    const std::size_t pixelOffset = paletteOffset + std::size_t{paletteCount} * 4;
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, which take 3 words
    // or 12 bytes. The mask has 1 bit per pixel, so 33 pixels take 8 bytes.
    const std::size_t xorStride = ((std::size_t{w} * bits + 31) / 32) * 4;
    const std::size_t andStride = ((std::size_t{w} + 31) / 32) * 4;
    const std::size_t andOffset = pixelOffset + xorStride * h;
    // Palette, colour rows and mask rows follow one another. Checking all three here is what lets
    // the pixel loops below read without further tests.
    if (!image.has(paletteOffset, std::size_t{paletteCount} * 4) || !image.has(pixelOffset, xorStride * h) ||
        !image.has(andOffset, andStride * h))
        return fail(error, "frame's pixels lie outside its image");

    frame.width = w;
    frame.height = h;
    // The zero fill matters for palette images: a pixel whose index lies beyond the palette keeps
    // black as its colour.
    frame.bgra.assign(std::size_t{w} * h * 4, 0);
    for (uint32_t row = 0; row < h; ++row) {
        // DIB rows run from the bottom up.
        const std::size_t xorRow = pixelOffset + xorStride * (h - 1 - row);
        const std::size_t andRow = andOffset + andStride * (h - 1 - row);
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* out = &frame.bgra[(std::size_t{row} * w + x) * 4];
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
            // right by 5.
            const bool transparent = ((image.data[andRow + x / 8] >> (7 - x % 8)) & 1) != 0;
            if (bits == 32) {
                std::memcpy(out, image.data + xorRow + std::size_t{x} * 4, 4);
            } else if (bits == 24) {
                std::memcpy(out, image.data + xorRow + std::size_t{x} * 3, 3);
                out[3] = 0xFF;
            } else {
                const std::size_t bitOffset = std::size_t{x} * bits;
                const uint8_t byte = image.data[xorRow + bitOffset / 8];
                // Pixels are packed from the high bits down. At 4 bits, x = 0 shifts by 4 and
                // takes the high half of the byte, x = 1 shifts by 0 and takes the low half.
                const uint32_t index = (byte >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
                if (index < paletteCount)
                    std::memcpy(out, image.data + paletteOffset + std::size_t{index} * 4, 3);
                out[3] = 0xFF;
            }
            // 32-bit pixels keep their own alpha for now, because whether the mask is needed is
            // known only once the whole image has been read.
            if (transparent && bits != 32)
                out[3] = 0;
        }
    }
    // A 32-bit image without alpha takes its transparency from the mask.
    if (bits == 32) {
        bool anyAlpha = false;
        for (std::size_t i = 3; i < frame.bgra.size(); i += 4)
            anyAlpha = anyAlpha || frame.bgra[i] != 0;
        // A single pixel with non-zero alpha is enough for the stored alpha to be kept and the
        // mask ignored.
        if (!anyAlpha)
            for (uint32_t row = 0; row < h; ++row)
                for (uint32_t x = 0; x < w; ++x) {
                    const std::size_t andRow = andOffset + andStride * (h - 1 - row);
                    const bool transparent = ((image.data[andRow + x / 8] >> (7 - x % 8)) & 1) != 0;
                    frame.bgra[(std::size_t{row} * w + x) * 4 + 3] = transparent ? 0 : 0xFF;
                }
    }
    return true;
}

bool readSteps(Bytes chunk, std::vector<uint32_t>& out, uint32_t steps, const char* name, std::string* error)
{
    // Dividing the size avoids multiplying the step count. Entries beyond the step count are
    // ignored.
    if (chunk.size / 4 < steps)
        return fail(error, std::string(name) + " chunk is shorter than the step count");
    out.resize(steps);
    for (uint32_t i = 0; i < steps; ++i)
        out[i] = chunk.u32(std::size_t{i} * 4);
    return true;
}

} // namespace

std::optional<AniCursor> readAniCursor(const uint8_t* data, std::size_t size, std::string* error)
{
    const Bytes file{data, size};
    if (!file.has(0, 12) || !file.tag(0, "RIFF") || !file.tag(8, "ACON")) {
        fail(error, "not a RIFF ACON file");
        return std::nullopt;
    }
    // The RIFF size does not count its own 8-byte prefix. A size of 100 in a 200-byte buffer ends
    // the walk at 108; one larger than the buffer is cut to the buffer.
    const std::size_t end = std::min<std::size_t>(size, std::size_t{file.u32(4)} + 8);
    AniCursor cursor;
    uint32_t frameCount = 0;
    uint32_t stepCount = 0;
    uint32_t displayRate = 0;
    bool haveHeader = false;
    // A null data pointer marks a chunk as absent. A chunk that is present but empty has a
    // non-null pointer and is later refused as too short.
    Bytes rate{nullptr, 0};
    Bytes sequence{nullptr, 0};
    std::vector<Bytes> icons;
    for (std::size_t offset = 12; offset + 8 <= end;) {
        const uint32_t chunkSize = file.u32(offset + 4);
        // The body must fit both the buffer and the declared RIFF size, which may be smaller.
        if (!file.has(offset + 8, chunkSize) || offset + 8 + chunkSize > end) {
            fail(error, "a chunk runs past the end of the file");
            return std::nullopt;
        }
        const Bytes body = file.sub(offset + 8, chunkSize);
        if (file.tag(offset, "anih")) {
            if (chunkSize < 36) {
                fail(error, "anih chunk is cut short");
                return std::nullopt;
            }
            frameCount = body.u32(4);
            stepCount = body.u32(8);
            displayRate = body.u32(28);
            haveHeader = true;
        } else if (file.tag(offset, "rate")) {
            rate = body;
        } else if (file.tag(offset, "seq ")) {
            sequence = body;
        } else if (file.tag(offset, "LIST") && chunkSize >= 4 && body.tag(0, "fram")) {
            // Starts at 4 to pass the list type. Icons are appended, so several such lists add up
            // to one run of frames.
            for (std::size_t inner = 4; inner + 8 <= chunkSize;) {
                const uint32_t innerSize = body.u32(inner + 4);
                if (!body.has(inner + 8, innerSize)) {
                    fail(error, "an icon chunk runs past its list");
                    return std::nullopt;
                }
                if (body.tag(inner, "icon")) {
                    if (icons.size() >= MaxAniFrames) {
                        fail(error, "more than 256 frames");
                        return std::nullopt;
                    }
                    icons.push_back(body.sub(inner + 8, innerSize));
                }
                // RIFF bodies are padded to an even length that their size field leaves out: a
                // body of 5 bytes advances by 8 + 5 + 1 = 14.
                inner += 8 + std::size_t{innerSize} + (innerSize & 1);
            }
        }
        offset += 8 + std::size_t{chunkSize} + (chunkSize & 1);
    }
    if (!haveHeader) {
        fail(error, "no anih chunk");
        return std::nullopt;
    }
    // Equality with the icons found makes icons[i] valid for each frame index below, and the upper
    // limit bounds the resize.
    if (frameCount == 0 || frameCount > MaxAniFrames || frameCount != icons.size()) {
        fail(error, "frame count does not match the icons");
        return std::nullopt;
    }
    // A header without a step count plays each frame once.
    if (stepCount == 0)
        stepCount = frameCount;
    if (stepCount > MaxAniSteps) {
        fail(error, "more than 1024 steps");
        return std::nullopt;
    }
    cursor.frames.resize(frameCount);
    for (uint32_t i = 0; i < frameCount; ++i)
        if (!readIconFrame(icons[i], cursor.frames[i], error))
            return std::nullopt;
    if (sequence.data != nullptr) {
        if (!readSteps(sequence, cursor.sequence, stepCount, "seq", error))
            return std::nullopt;
        // Checked here so that users of the cursor can index frames with any sequence entry.
        for (const uint32_t frame : cursor.sequence)
            if (frame >= frameCount) {
                fail(error, "seq names a frame the file does not have");
                return std::nullopt;
            }
    } else {
        if (stepCount != frameCount) {
            fail(error, "steps without a seq chunk must match the frames");
            return std::nullopt;
        }
        for (uint32_t i = 0; i < stepCount; ++i)
            cursor.sequence.push_back(i);
    }
    if (rate.data != nullptr) {
        if (!readSteps(rate, cursor.rates, stepCount, "rate", error))
            return std::nullopt;
    } else {
        // Without a rate chunk, each step takes the header's single display time.
        cursor.rates.assign(stepCount, displayRate);
    }
    return cursor;
}

AniFrame scaleAniFrame(const AniFrame& frame, uint32_t size)
{
    AniFrame scaled;
    // An empty frame or a size of 0 comes back unchanged, which also keeps the divisions below
    // away from zero.
    if (size == 0 || frame.width == 0 || frame.height == 0)
        return frame;
    scaled.width = size;
    scaled.height = size;
    // Scales like the pixels, rounding down: hot spot 10 in a frame 32 wide becomes 10 * 48 / 32 =
    // 15 at size 48.
    scaled.hotX = static_cast<int>(static_cast<uint64_t>(frame.hotX) * size / frame.width);
    scaled.hotY = static_cast<int>(static_cast<uint64_t>(frame.hotY) * size / frame.height);
    scaled.bgra.resize(std::size_t{size} * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Rounding down keeps the source inside the frame: from 32 to 48 pixels, x = 5 reads
            // column 3 and the last, x = 47, reads column 31. Width and height scale separately,
            // so a frame that is not square is stretched.
            const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * frame.width / size);
            const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * frame.height / size);
            std::memcpy(&scaled.bgra[(std::size_t{y} * size + x) * 4],
                        &frame.bgra[(std::size_t{sy} * frame.width + sx) * 4], 4);
        }
    return scaled;
}

} // namespace Os
