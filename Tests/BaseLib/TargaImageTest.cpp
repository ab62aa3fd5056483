/*
 * Builds Targa files byte by byte in memory and checks what the image loader makes of them:
 * pixels, palette, row order and error codes. The helpers assemble a header and a payload, the
 * file factory serves the result under a name, and the image then opens it by that name alone, so
 * the factory has to live as long as the loads. Rows are expected bottom first when the invert
 * flag is set, and in file order otherwise.
 */
#include "BaseLib/TargaImage.h"

#include "Tests/Support/MemoryFileClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the 18 header bytes. Map length, width and height take two bytes each, low byte first, so
// a width of 8192 becomes 0x00, 0x20. The origin fields and the first map index stay 0.
std::string header(int idLength, int mapType, int imageType, int mapLength, int mapDepth, int width, int height,
                   int depth, int descriptor)
{
    const int h[18] = {idLength,      mapType,     imageType, 0,         0, mapLength & 0xFF, mapLength >> 8,
                       mapDepth,      0,           0,         0,         0, width & 0xFF,     width >> 8,
                       height & 0xFF, height >> 8, depth,     descriptor};
    std::string out;
    for (int b : h)
        out.push_back(static_cast<char>(b));
    return out;
}

// Takes int values so that bytes above 127 can be written plainly; a zero byte is kept, which a
// string literal would end at.
std::string raw(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Four BGRA pixels in file order: rows of two.
const std::string Pixels = raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
// The same two rows of 8 bytes with their order exchanged; the pixels within a row keep theirs.
const std::string RowsSwapped = raw({9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8});

// The caller gives the byte count, which must not exceed the loaded image: width x height x bytes
// per pixel, here 2 x 2 x 4 = 16.
std::string imageOf(const TargaImage& image, int bytes)
{
    return std::string(reinterpret_cast<const char*>(image.Get_Image()), static_cast<size_t>(bytes));
}

} // namespace

TEST(TargaImageTest, RawRunLengthAndRowOrders)
{
    Tests::MemoryFileFactoryClass factory;
    // The id text of 3 bytes matches the id length in the header; a loader that did not skip it
    // would start the pixels 3 bytes early.
    factory.Add("raw.tga", header(3, 0, 2, 0, 0, 2, 2, 32, 8) + "id!" + Pixels);
    factory.Add("top.tga", header(0, 0, 2, 0, 0, 2, 2, 32, 8 | 0x20) + Pixels);
    // Run-length: one repeated pixel (count 2), then two literal pixels.
    factory.Add("rle.tga",
                header(0, 0, 10, 0, 0, 2, 2, 32, 8) + raw({0x81, 1, 2, 3, 4, 0x01, 9, 10, 11, 12, 13, 14, 15, 16}));

    const struct {
        const char* file;
        bool invert;
        std::string expected;
    } cases[] = {
        {"raw.tga", true, Pixels},      // bottom row first already: kept
        {"top.tga", false, Pixels},     // without the flag: file order
        {"top.tga", true, RowsSwapped}, // top first: reversed to bottom first
        {"rle.tga", true, raw({1, 2, 3, 4, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16})},
    };
    // In the run-length file 0x81 has its top bit set and repeats one pixel 0x01 + 1 = 2 times,
    // while 0x01 without that bit announces two literal pixels.
    for (const auto& row : cases) {
        TargaImage image;
        ASSERT_EQ(image.Load(row.file, TargaImage::TGAF_IMAGE, row.invert), 0) << row.file;
        EXPECT_EQ(image.Header().Width, 2);
        EXPECT_EQ(image.Bytes_Per_Pixel(), 4);
        EXPECT_EQ(imageOf(image, 16), row.expected) << row.file;
    }

    // Toggling the row-order bit between Open and Load gives the top row first.
    TargaImage toggled;
    ASSERT_EQ(toggled.Open("raw.tga", TargaImage::TGA_READHEADER), 0);
    // The file is stored bottom first, and the flipped bit now claims the opposite, so the load
    // reverses the rows. This works only while Load keeps the header already read by Open instead
    // of reading it afresh.
    toggled.Header().ImageDescriptor ^= TargaImage::TGAF_TOPFIRST;
    ASSERT_EQ(toggled.Load("raw.tga", TargaImage::TGAF_IMAGE, true), 0);
    EXPECT_EQ(imageOf(toggled, 16), RowsSwapped);
}

TEST(TargaImageTest, ColourMappedImageWithPalette)
{
    Tests::MemoryFileFactoryClass factory;
    const std::string palette = raw({0, 0, 255, 0, 255, 0, 255, 0, 0}); // three BGR entries
    // Three entries of 24 bits make the 9 palette bytes, which lie between the header and the
    // one-byte pixel indices.
    factory.Add("map.tga", header(0, 1, 1, 3, 24, 2, 2, 8, 0) + palette + raw({0, 1, 2, 1}));

    TargaImage image;
    ASSERT_EQ(image.Load("map.tga", TargaImage::TGAF_IMAGE | TargaImage::TGAF_PAL, true), 0);
    EXPECT_EQ(image.Header().ColorMapType, 1);
    EXPECT_EQ(image.Palette_Entry_Bytes(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Get_Palette()), 9), palette);
    EXPECT_EQ(imageOf(image, 4), raw({0, 1, 2, 1}));

    // The caller's palette buffer receives the entries; pixels alone skip the palette.
    uint8_t own[9] = {};
    TargaImage second;
    second.Set_Palette_Buffer(own);
    ASSERT_EQ(second.Load("map.tga", TargaImage::TGAF_PAL, false), 0);
    // The third byte of the first entry, so the palette really went into the caller's array.
    EXPECT_EQ(own[2], 255);
    // Only the palette was asked for, so no pixel buffer exists.
    EXPECT_EQ(second.Get_Image(), nullptr);
    TargaImage third;
    // The palette still has to be skipped in the file; otherwise its bytes would turn up as
    // indices.
    ASSERT_EQ(third.Load("map.tga", TargaImage::TGAF_IMAGE, false), 0);
    EXPECT_EQ(imageOf(third, 4), raw({0, 1, 2, 1}));
}

TEST(TargaImageTest, DamagedOrUnsupportedFilesFailCleanly)
{
    Tests::MemoryFileFactoryClass factory;
    // The size limit applies to the unpacked pixels: 8192 x 8192 x 4 is exactly 256 MiB and
    // passes, so that row fails only when the data runs out, while 16384 x 16384 x 4 is 1 GiB and
    // is refused beforehand. The same 16384 square at one byte per pixel is again exactly 256 MiB.
    // The short palette announces 200 x 3 = 600 bytes and has 3.
    const struct {
        const char* name;
        std::string data;
        int result;
    } cases[] = {
        {"short header", header(0, 0, 2, 0, 0, 2, 2, 32, 0).substr(0, 10), TGAERR_READ},
        {"compressed kind", header(0, 0, 32, 0, 0, 2, 2, 32, 0) + Pixels, TGAERR_NOTSUPPORTED},
        {"zero width", header(0, 0, 2, 0, 0, 0, 2, 32, 0), TGAERR_NOTSUPPORTED},
        {"mapped without palette", header(0, 0, 1, 0, 0, 2, 2, 8, 0) + "abcd", TGAERR_NOTSUPPORTED},
        {"grey of 24 bits", header(0, 0, 3, 0, 0, 2, 2, 24, 0) + Pixels, TGAERR_NOTSUPPORTED},
        {"pixels cut short", header(0, 0, 2, 0, 0, 2, 2, 32, 0) + Pixels.substr(0, 15), TGAERR_READ},
        {"huge size, tiny file", header(0, 0, 10, 0, 0, 8192, 8192, 32, 0) + raw({0xFF, 1, 2, 3, 4}), TGAERR_READ},
        {"more than 256 MiB of pixels", header(0, 0, 10, 0, 0, 16384, 16384, 32, 0) + raw({0xFF, 1, 2, 3, 4}),
         TGAERR_NOTSUPPORTED},
        {"256 MiB of grey allowed", header(0, 0, 11, 0, 0, 16384, 16384, 8, 0) + raw({0xFF, 1}), TGAERR_READ},
        {"run-length data ends", header(0, 0, 10, 0, 0, 2, 2, 32, 0) + raw({0x81, 1, 2, 3, 4, 0x01, 9}), TGAERR_READ},
        {"palette cut short", header(0, 1, 1, 200, 24, 1, 1, 8, 0) + "abc", TGAERR_READ},
    };
    for (const auto& row : cases) {
        factory.Add(row.name, row.data);
        // A new image for each row, so that nothing from one failure reaches the next.
        TargaImage image;
        EXPECT_EQ(image.Load(row.name, TargaImage::TGAF_IMAGE | TargaImage::TGAF_PAL, true), row.result) << row.name;
    }
    TargaImage image;
    EXPECT_EQ(image.Open("no such file", TargaImage::TGA_READMODE), TGAERR_OPEN);

    // A run-length packet running past the last pixel is cut there.
    factory.Add("long run", header(0, 0, 11, 0, 0, 2, 1, 8, 0) + raw({0xFF, 7}));
    // 0xFF asks for 128 copies but the image holds 2 pixels. The image object is the one whose
    // Open just failed, so it must still be usable.
    ASSERT_EQ(image.Load("long run", TargaImage::TGAF_IMAGE, false), 0);
    EXPECT_EQ(imageOf(image, 2), raw({7, 7}));
}
