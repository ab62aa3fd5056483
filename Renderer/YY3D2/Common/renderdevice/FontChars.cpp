// Fonts: glyphs rasterised once through the platform's glyph service and kept as A4R4G4B4 pixels.
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "GameEngine/Common/System/LogLine.h"

namespace {

// Null selects Os::openGlyphRasteriser. It is read when a font is initialised, so fonts already
// made keep their rasteriser.
FontCharsClass::RasteriserFactory rasteriserFactory = nullptr;

// White with the coverage's top four bits as alpha; no coverage is fully clear.
uint16_t Glyph_Pixel(uint8_t coverage)
{
    // Coverage 0x80 gives 0x8FFF and 0x0F gives 0x0FFF, white with zero alpha; 0 gives 0x0000.
    return uint16_t((coverage >> 4) << 12 | (coverage != 0 ? 0x0FFF : 0));
}

} // namespace

void FontCharsClass::Set_Rasteriser_Factory(RasteriserFactory factory)
{
    rasteriserFactory = factory;
}

// Computes a * b / c through a 64-bit product, rounding halves away from zero by working on
// magnitudes: 11 * 96 / 72 = 14.67 gives 15, and -11 gives -15. A zero divisor answers -1.
int32_t FontCharsClass::Mul_Div(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::abs(product) + std::abs(int64_t(c)) / 2) / std::abs(int64_t(c));
    return int32_t(negative ? -magnitude : magnitude);
}

FontCharsClass::~FontCharsClass()
{
    if (alternateUnicodeFont != nullptr)
        alternateUnicodeFont->Release_Ref();
    for (FontCharsBuffer* buffer : buffers)
        delete buffer;
    for (FontCharsClassCharDataStruct* glyph : asciiGlyphs)
        delete glyph;
    // Pages are made on demand, so those of unused character ranges are still null.
    for (const std::unique_ptr<GlyphPage>& page : unicodePages)
        if (page != nullptr)
            for (FontCharsClassCharDataStruct* glyph : *page)
                delete glyph;
}

bool FontCharsClass::Initialize_GDI_Font(const char* requestedFace, int32_t requestedPointSize, bool requestedBold)
{
    faceName = requestedFace != nullptr ? requestedFace : "";
    pointSize = requestedPointSize;
    bold = requestedBold;
    name = faceName + std::to_string(pointSize);

    // Points to pixels at 96 per inch: 12 points give 16 pixels. The overlap is an eighth of that,
    // at most 4, here 2.
    const int32_t pixelHeight = Mul_Div(pointSize, 96, 72);
    pixelOverlap = std::clamp(pixelHeight / 8, 0, 4);
    const bool ownFace = faceName == GAME_FONT_FACE;
    const std::string family = ownFace ? "Arial" : faceName;
    // The game's own face is Arial with a forced width of 0.4 of the height, 6 for a height of 16;
    // other faces pass 0.
    const int32_t pixelWidth = ownFace ? int32_t(0.4 * pixelHeight) : 0;

    // One square scratch bitmap, 24 x 24 for 12 points, serves every glyph Rasterise draws. A size
    // of zero or less makes it empty.
    bitmapEdge = std::max(2 * pointSize, 0);
    bitmap.assign(size_t(bitmapEdge) * size_t(bitmapEdge), 0);
    std::string failure;
    rasteriser = (rasteriserFactory != nullptr ? rasteriserFactory : Os::openGlyphRasteriser)(
        family, pixelHeight, pixelWidth, bold, &failure);
    if (rasteriser == nullptr) {
        writeLogLine(("Font " + name + " could not be made: " + failure).c_str());
        // A failed font stays usable: with no rasteriser Get_Char_Data answers null, so widths are
        // 0 and Blit_Char draws nothing.
        charHeight = charAscent = charOverhang = 0;
        return false;
    }
    const Os::GlyphFontMetrics metrics = rasteriser->Metrics();
    charHeight = metrics.height;
    charAscent = metrics.ascent;
    charOverhang = ownFace ? 0 : metrics.overhang;
    return true;
}

void FontCharsClass::Set_Alternate_Unicode_Char_Font(FontCharsClass* alternate)
{
    // A font holding a reference to itself would never reach a count of zero.
    if (alternate == this)
        alternate = nullptr;
    // Adding before releasing keeps the alternate alive when the same one is set again.
    if (alternate != nullptr)
        alternate->Add_Ref();
    if (alternateUnicodeFont != nullptr)
        alternateUnicodeFont->Release_Ref();
    alternateUnicodeFont = alternate;
}

bool FontCharsClass::Is_Font(const char* otherFace, int32_t otherPointSize, bool otherBold) const
{
    // The face is compared as it was requested, so the game's own face matches under its own name
    // and not as Arial.
    return otherFace != nullptr && strcasecmp(faceName.c_str(), otherFace) == 0 && pointSize == otherPointSize &&
           bold == otherBold;
}

// Answers the table entry itself, so that Get_Char_Data can fill it in place. From 256 up the high
// byte picks the page and the low byte the entry: 0x20AC is entry 0xAC of page 0x20. A mere lookup
// already makes the page and widens the first-to-last range.
FontCharsClassCharDataStruct*& FontCharsClass::Slot(uint16_t character)
{
    if (character < 256)
        return asciiGlyphs[character];
    firstUnicode = std::min(firstUnicode, character);
    lastUnicode = std::max(lastUnicode, character);
    std::unique_ptr<GlyphPage>& page = unicodePages[character >> 8];
    if (page == nullptr)
        page = std::make_unique<GlyphPage>(); // all null
    return (*page)[character & 0xFF];
}

const FontCharsClassCharDataStruct* FontCharsClass::Get_Char_Data(uint16_t character)
{
    // Tested before Slot, so a font that could not be made allocates no pages.
    if (rasteriser == nullptr)
        return nullptr;
    FontCharsClassCharDataStruct*& slot = Slot(character);
    // Each character is rasterised once; the record stays the font's, and callers must not delete
    // it.
    if (slot == nullptr)
        slot = Rasterise(character);
    return slot;
}

// Draws one character into the scratch bitmap, then converts it to 16-bit pixels in the current
// buffer. The record points into that buffer, so buffers must live as long as the glyphs; a full
// one is kept and a new one started behind it.
FontCharsClassCharDataStruct* FontCharsClass::Rasterise(uint16_t character)
{
    const bool wide = character == 'W';
    int32_t extentWidth = 0;
    int32_t extentHeight = 0;
    // A character the face lacks comes from the alternate's face when that one has it.
    Os::GlyphRasteriser* source = rasteriser.get();
    const FontCharsClass* alternate = alternateUnicodeFont;
    // Just one step is taken: the alternate's own alternate is not asked. The glyph still gets
    // this font's height and overlap.
    if (alternate != nullptr && alternate->rasteriser != nullptr && !source->Has_Glyph(character) &&
        alternate->rasteriser->Has_Glyph(character))
        source = alternate->rasteriser.get();
    source->Draw_Glyph(character, wide ? 1 : 0, bitmap.data(), bitmapEdge, bitmapEdge, &extentWidth, &extentHeight);
    // The cell is wider than the drawing by the overlap: extent 9 and overlap 2 give 11. The upper
    // limit is what the record's 16-bit width can hold.
    const int32_t width = std::clamp(extentWidth + pixelOverlap + (wide ? 1 : 0), 0, 0xFFFF);
    const uint32_t pixels = uint32_t(width) * uint32_t(std::max(charHeight, 0));

    // A glyph larger than a whole buffer gets a buffer of its own size.
    if (buffers.empty() || uint64_t(currentPixelOffset) + pixels > buffers.back()->Size) {
        buffers.push_back(new FontCharsBuffer(std::max(FontCharsBuffer::PIXELS, pixels)));
        currentPixelOffset = 0;
    }
    uint16_t* out = buffers.back()->Pixels.get() + currentPixelOffset;
    const int32_t rows = std::min(extentHeight, charHeight);
    for (int32_t row = 0; row < charHeight; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            // Rows below the drawing and pixels outside the bitmap are written as clear, so the
            // whole cell is defined and no read leaves the bitmap.
            const bool inside = row < rows && row < bitmapEdge && column < bitmapEdge;
            out[size_t(row) * width + column] = inside ? Glyph_Pixel(bitmap[size_t(row) * bitmapEdge + column]) : 0;
        }
    }
    // The step includes a gap of the overlap's width: 11 wide, 16 high and overlap 2 use 176
    // pixels but advance 208. The offset may pass the buffer's end, and the size test above then
    // starts a new buffer.
    currentPixelOffset += uint32_t(width + pixelOverlap) * uint32_t(std::max(charHeight, 0));
    return new FontCharsClassCharDataStruct(character, uint16_t(width), out);
}

int32_t FontCharsClass::Get_Char_Width(uint16_t character)
{
    const FontCharsClassCharDataStruct* glyph = Get_Char_Data(character);
    return glyph != nullptr ? glyph->Width : 0;
}

// The pen moves by less than the cell's width, so neighbouring cells overlap: width 11, overlap 2
// and overhang 0 give 9.
int32_t FontCharsClass::Get_Char_Spacing(uint16_t character)
{
    const FontCharsClassCharDataStruct* glyph = Get_Char_Data(character);
    if (glyph == nullptr || glyph->Width == 0)
        return 0;
    // A glyph narrower than the overlap and overhang never moves the pen back.
    return std::max(glyph->Width - pixelOverlap - charOverhang, 0);
}

// Nothing is clipped: the caller must provide room for charHeight rows of the glyph's width at x,
// y. The stride is in bytes and is halved to count 16-bit pixels.
void FontCharsClass::Blit_Char(uint16_t character, uint16_t* destination, int32_t destinationStride, int32_t x,
                               int32_t y)
{
    const FontCharsClassCharDataStruct* glyph = Get_Char_Data(character);
    if (glyph == nullptr || glyph->Width == 0 || destination == nullptr)
        return;
    const int32_t strideInPixels = destinationStride / 2;
    for (int32_t row = 0; row < charHeight; ++row) {
        uint16_t* target = destination + ptrdiff_t(y + row) * strideInPixels + x;
        const uint16_t* source = glyph->Buffer + size_t(row) * glyph->Width;
        // The first pixelOverlap columns may already hold the end of the previous glyph, so they
        // are merged by OR; the remaining columns replace what was there, clear pixels included.
        for (int32_t column = 0; column < glyph->Width; ++column)
            target[column] = column < pixelOverlap ? uint16_t(target[column] | source[column]) : source[column];
    }
}
