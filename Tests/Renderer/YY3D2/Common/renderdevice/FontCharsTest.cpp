// Fonts over a scripted glyph rasteriser (sizes, the own face, glyph records, buffers, the Unicode
// table, clipping) and over the system's Liberation Sans.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Tests/Support/ScriptedGlyphRasteriser.h"

namespace {

using scripted_glyphs::script;

// A font released at the end of the scope.
struct Font {
    // Makes the font and keeps the result of the set-up in made instead of asserting it; a test
    // that depends on a real font checks it itself.
    Font(const char* face, int32_t points, bool bold = false) : chars(new FontCharsClass)
    {
        made = chars->Initialize_GDI_Font(face, points, bold);
    }
    // Gives back the reference taken by new, also when a failed assertion leaves the test early.
    ~Font() { chars->Release_Ref(); }
    FontCharsClass* operator->() const { return chars; }
    FontCharsClass* chars;
    bool made = false;
};

// The expected heights are points × 96 / 72 rounded to the nearest pixel: 12 gives 16, 40 gives
// 53.3 and so 53, 5 gives 6.7 and so 7. The overlaps fit a whole eighth of that height, at most 4:
// 16 / 8 = 2, 7 / 8 = 0, and 53 / 8 = 6 is held at 4.
TEST(FontChars, PixelHeightAndOverlapFollowThePointSize)
{
    scripted_glyphs::Installed fake;
    struct Case {
        int32_t points;
        int32_t height;
        int32_t overlap;
    } cases[] = {{12, 16, 2}, {40, 53, 4}, {5, 7, 0}, {24, 32, 4}};
    for (const Case& c : cases) {
        Font font("Tahoma", c.points);
        // The script logs what the font asks of the rasteriser, so the last entry belongs to the
        // font just made.
        EXPECT_EQ(script.heights.back(), c.height) << c.points;
        EXPECT_EQ(font->Get_Pixel_Overlap(), c.overlap) << c.points;
        EXPECT_EQ(font->Get_Name(), "Tahoma" + std::to_string(c.points));
    }
}

TEST(FontChars, TheOwnFaceIsANarrowedArialWithoutOverhang)
{
    scripted_glyphs::Installed fake;
    script.metrics.overhang = 3;
    Font own(FontCharsClass::GAME_FONT_FACE, 12);
    EXPECT_EQ(script.families.back(), "Arial");
    EXPECT_EQ(script.widths.back(), 6); // (int)(0.4 × 16)
    // The metrics report an overhang of 3, but the own face answers 0; the same metrics come
    // through unchanged for the other face below.
    EXPECT_EQ(own->Get_Char_Overhang(), 0);
    Font other("Tahoma", 12);
    EXPECT_EQ(script.families.back(), "Tahoma");
    EXPECT_EQ(script.widths.back(), 0);
    EXPECT_EQ(other->Get_Char_Overhang(), 3);
    // Advance 8 plus overlap 2 is the stored width; overlap 2 and overhang 3 come off again,
    // leaving 5.
    EXPECT_EQ(other->Get_Char_Spacing('a'), 8 + 2 - 2 - 3);
    // A glyph narrower than its overhang never moves the pen back.
    script.advances['i'] = 1;
    // The sum is 1 + 2 - 2 - 3 = -2, held at 0. The advance could still be changed after the font
    // was made because this glyph had not been asked for yet.
    EXPECT_EQ(other->Get_Char_Spacing('i'), 0);
}

TEST(FontChars, WIsDrawnOnePixelRightAndIsOnePixelWider)
{
    scripted_glyphs::Installed fake;
    script.advances['W'] = 11;
    Font font("Tahoma", 12);
    const FontCharsClassCharDataStruct* w = font->Get_Char_Data('W');
    const FontCharsClassCharDataStruct* v = font->Get_Char_Data('V');
    ASSERT_NE(w, nullptr);
    ASSERT_NE(v, nullptr);
    // Advance 11, overlap 2 and the extra pixel for W give 14; V has the default advance of 8 and
    // gets 10.
    EXPECT_EQ(w->Width, 11 + 2 + 1);
    EXPECT_EQ(v->Width, 8 + 2);
    ASSERT_EQ(script.drawn.size(), 2u);
    // The log pairs the character with the column it was drawn at: 1 for W, 0 for V.
    EXPECT_EQ(script.drawn[0], std::make_pair(uint32_t('W'), 1));
    EXPECT_EQ(script.drawn[1], std::make_pair(uint32_t('V'), 0));
    EXPECT_EQ(w->Buffer[0], 0u);      // column 0 left blank
    EXPECT_EQ(w->Buffer[1], 0xFFFFu); // full coverage: opaque white
    // A glyph is rasterised once.
    font->Get_Char_Data('W');
    EXPECT_EQ(script.drawn.size(), 2u);
}

TEST(FontChars, CoverageBecomesFourBitAlphaOverWhite)
{
    scripted_glyphs::Installed fake;
    // The upper four bits of the coverage become the alpha: 0x80 gives 8. Coverage 0x0F loses its
    // lower bits and has alpha 0 but keeps the white, while coverage 0 gives a pixel that is 0
    // throughout.
    const std::pair<uint8_t, uint16_t> cases[] = {{0xFF, 0xFFFF}, {0x80, 0x8FFF}, {0x0F, 0x0FFF}, {0, 0}};
    for (const auto& [coverage, pixel] : cases) {
        script.coverage = coverage;
        // A new font for each case, because a font keeps a glyph once rasterised and would answer
        // with the first coverage.
        Font font("Tahoma", 12);
        EXPECT_EQ(font->Get_Char_Data('a')->Buffer[0], pixel) << int(coverage);
    }
}

TEST(FontChars, GlyphsFillABufferBeforeTheNextOpens)
{
    scripted_glyphs::Installed fake;
    script.advance = 12; // 14 pixels with the overlap, 16 rows: the offset moves by (14 + 2) × 16 = 256
    Font font("Tahoma", 12);
    // 128 different characters, so that none is answered from the table without taking room.
    for (uint16_t c = 0x100; c < 0x100 + 128; ++c)
        font->Get_Char_Data(c);
    EXPECT_EQ(font->Get_Buffer_Count(), 1u);
    // 128 × 256 = 32768 pixels, and still one buffer: a glyph that ends exactly at the buffer's
    // end fits.
    EXPECT_EQ(font->Get_Pixel_Offset(), 128u * 256u);
    font->Get_Char_Data(0x100 + 128);
    EXPECT_EQ(font->Get_Buffer_Count(), 2u);
    // The offset counts within the current buffer, so it starts again and stands after one glyph.
    EXPECT_EQ(font->Get_Pixel_Offset(), 256u);
}

TEST(FontChars, TheUnicodeTableGrowsAndKeepsItsGlyphs)
{
    scripted_glyphs::Installed fake;
    Font font("Tahoma", 12);
    const FontCharsClassCharDataStruct* han = font->Get_Char_Data(0x4E00);
    // The first character makes a table of a single entry; the lower one that follows stretches it
    // down to 0x0410.
    EXPECT_EQ(font->Get_First_Unicode_Char(), 0x4E00);
    EXPECT_EQ(font->Get_Last_Unicode_Char(), 0x4E00);
    font->Get_Char_Data(0x0410);
    EXPECT_EQ(font->Get_First_Unicode_Char(), 0x0410);
    EXPECT_EQ(font->Get_Last_Unicode_Char(), 0x4E00);
    // The same pointer as before the table grew: growing must not move glyph records, since
    // callers may still hold them.
    EXPECT_EQ(font->Get_Char_Data(0x4E00), han);
    EXPECT_EQ(script.drawn.size(), 2u);
}

TEST(FontChars, FontsMatchFaceNamesWhateverTheirCase)
{
    scripted_glyphs::Installed fake;
    Font font("Tahoma", 12, true);
    // Case is ignored in the face name alone; weight and point size have to match exactly, as the
    // next lines check.
    EXPECT_TRUE(font->Is_Font("TAHOMA", 12, true));
    EXPECT_FALSE(font->Is_Font("Tahoma", 12, false));
    EXPECT_FALSE(font->Is_Font("Tahoma", 13, true));
    EXPECT_FALSE(font->Is_Font("Verdana", 12, true));
}

TEST(FontChars, OversizedGlyphsAreCutAndNeverOverrun)
{
    scripted_glyphs::Installed fake;
    // Wider than the 24 × 24 bitmap of a 12-point font and taller than it.
    script.metrics = {30, 25, 0};
    script.advance = 40;
    Font font("Tahoma", 12);
    const FontCharsClassCharDataStruct* glyph = font->Get_Char_Data('a');
    // The record keeps the full advance, 40 + 2, although the bitmap covers 24 columns. Rows in
    // the buffer are therefore 42 pixels apart.
    ASSERT_EQ(glyph->Width, 42);
    EXPECT_EQ(glyph->Buffer[23], 0xFFFFu);
    EXPECT_EQ(glyph->Buffer[24], 0u); // beyond the bitmap's width
    EXPECT_EQ(glyph->Buffer[size_t(23) * 42], 0xFFFFu);
    EXPECT_EQ(glyph->Buffer[size_t(24) * 42], 0u); // beyond its height
    // Row 29, column 41 is index 1259, the last of the glyph's 42 × 30 = 1260 pixels; the part
    // beyond the bitmap must be blank, not left unset.
    EXPECT_EQ(glyph->Buffer[size_t(29) * 42 + 41], 0u);

    // A glyph of more than one buffer's pixels gets a buffer of its size.
    script.metrics = {200, 160, 0};
    script.advance = 200;
    Font huge("Tahoma", 12);
    const FontCharsClassCharDataStruct* big = huge->Get_Char_Data('a');
    ASSERT_EQ(big->Width, 202);
    // The last of 202 × 200 = 40400 pixels, more than the 32768 of an ordinary buffer.
    EXPECT_EQ(big->Buffer[size_t(199) * 202 + 201], 0u);
    EXPECT_EQ(huge->Get_Buffer_Count(), 1u);
}

TEST(FontChars, BlitOrsTheOverlapColumnsAndReplacesTheRest)
{
    scripted_glyphs::Installed fake;
    script.metrics = {2, 2, 0};
    script.advance = 2;
    script.coverage = 0x10;
    Font font("Tahoma", 12); // overlap 2: glyphs 4 wide
    std::vector<uint16_t> target(8 * 2, 0xF000);
    // The pitch of 16 is in bytes, 8 pixels of two bytes. The glyph goes to column 1, so it covers
    // target columns 1 to 4.
    font->Blit_Char('a', target.data(), 16, 1, 0);
    EXPECT_EQ(target[0], 0xF000u);
    // Coverage 0x10 gives the pixel 0x1FFF. ORing keeps what the neighbouring glyph left in the
    // shared columns; replacing would cut off its right edge.
    EXPECT_EQ(target[1], 0xF000u | 0x1FFFu); // overlap columns: ORed
    EXPECT_EQ(target[2], 0xF000u | 0x1FFFu);
    EXPECT_EQ(target[3], 0u); // the glyph's blank right columns replace
    EXPECT_EQ(target[4], 0u);
    // First pixel to the right of the glyph, untouched like the one to its left.
    EXPECT_EQ(target[5], 0xF000u);
    EXPECT_EQ(target[8 + 3], 0u); // every row of the line height
}

TEST(FontChars, TheSystemFontIsLiberationSansForArial)
{
    EXPECT_NE(Os::glyphFontFile("Arial", false).find("LiberationSans-Regular"), std::string::npos);
    EXPECT_NE(Os::glyphFontFile("Arial", true).find("LiberationSans-Bold"), std::string::npos);
    // No scripted rasteriser is installed in this test, so the numbers below are those of the real
    // font file at 16 pixels.
    Font font("Arial", 12);
    ASSERT_TRUE(font.made);
    EXPECT_EQ(font->Get_Char_Height(), 19);
    EXPECT_EQ(font->Get_Char_Ascent(), 15);
    EXPECT_EQ(font->Get_Char_Overhang(), 0);
    const FontCharsClassCharDataStruct* w = font->Get_Char_Data('W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 15 + 2 + 1);
    // Ink between the top of the capital and the baseline, none above and below.
    uint32_t inkAbove = 0;
    uint32_t ink = 0;
    // Rows 3 to 14 are where the capital may have ink; anything in rows 0 to 2, or from the ascent
    // of 15 down, is counted as outside.
    for (int32_t row = 0; row < font->Get_Char_Height(); ++row)
        for (int32_t column = 0; column < w->Width; ++column) {
            const uint16_t pixel = w->Buffer[size_t(row) * w->Width + column];
            if (pixel == 0)
                continue;
            (row < 3 || row >= font->Get_Char_Ascent() ? inkAbove : ink) += 1;
        }
    EXPECT_GT(ink, 40u);
    EXPECT_EQ(inkAbove, 0u);
    EXPECT_EQ(font->Get_Char_Spacing(' '), 4);
}

} // namespace
