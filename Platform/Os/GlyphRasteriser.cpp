// Glyph rasterising on FreeType with faces chosen through fontconfig.
#include "Platform/Os/GlyphRasteriser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Os {

namespace {

// fontconfig's configuration is process-wide; matches are serialised.
std::mutex fontConfigLock;

// An empty path means that no font was found; index selects a face inside a file that holds
// several.
struct FontFile {
    std::string path;
    int index = 0;
};

// Asks fontconfig for the nearest font to the family, upright and bold or regular. The match is by
// closeness, so an unknown family normally still yields a substitute file.
FontFile Match_Font(const std::string& family, bool bold)
{
    std::lock_guard<std::mutex> guard(fontConfigLock);
    FontFile result;
    if (!FcInit())
        return result;
    // fontconfig keeps its configuration until FcFini; it is given back when the process ends.
    static const bool releasedAtExit = std::atexit([] { FcFini(); }) == 0;
    (void)releasedAtExit;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return result;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // such as family aliases, the second fills in what the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &outcome);
    if (match != nullptr) {
        FcChar8* file = nullptr;
        // The string belongs to match, so it is copied into the result before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            result.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// Converts 26.6 fixed point (64 units a pixel) to whole pixels, rounding up: 64 gives 1, 65 gives
// 2.
int32_t Round_Up_26_6(FT_Pos value)
{
    return int32_t((value + 63) >> 6);
}

// Has_Glyph and Draw_Glyph use the face unchecked, so Open must have succeeded first;
// openGlyphRasteriser hands out only such objects.
class FreeTypeRasteriser final : public GlyphRasteriser {
public:
    ~FreeTypeRasteriser() override
    {
        // The face goes first, because FT_Done_FreeType also frees the faces still open in its
        // library.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    // A failure may leave the library or the face open; the destructor then releases whatever was
    // set.
    bool Open(const FontFile& file, int32_t pixelHeight, int32_t pixelWidth, std::string* failure)
    {
        if (FT_Init_FreeType(&library) != 0)
            return Fail(failure, "the font engine could not start");
        if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
            return Fail(failure, "the font file " + file.path + " could not be opened");
        // A width of 0 makes FreeType take the height for both directions; the height is raised to
        // at least 1.
        if (FT_Set_Pixel_Sizes(face, FT_UInt(std::max(pixelWidth, 0)), FT_UInt(std::max(pixelHeight, 1))) != 0)
            return Fail(failure, "the font " + file.path + " has no size " + std::to_string(pixelHeight));
        metrics.ascent = Round_Up_26_6(face->size->metrics.ascender);
        // The descender is negative below the baseline, hence the sign change. Ascender 928 and
        // descender -200 give 15 + 4 = 19 pixels.
        metrics.height = metrics.ascent + Round_Up_26_6(-face->size->metrics.descender);
        metrics.overhang = 0;
        return true;
    }

    GlyphFontMetrics Metrics() const override { return metrics; }
    bool Has_Glyph(uint32_t character) const override { return FT_Get_Char_Index(face, character) != 0; }

    void Draw_Glyph(uint32_t character, int32_t penX, uint8_t* bitmap, int32_t width, int32_t height,
                    int32_t* extentWidth, int32_t* extentHeight) override
    {
        // Clearing and default extents come before the load, so a glyph that fails to load leaves
        // a blank bitmap, width 0 and the line height.
        if (bitmap != nullptr && width > 0 && height > 0)
            std::memset(bitmap, 0, size_t(width) * size_t(height));
        if (extentWidth != nullptr)
            *extentWidth = 0;
        if (extentHeight != nullptr)
            *extentHeight = metrics.height;
        // A character the face lacks loads glyph 0, the "missing" box, and is drawn as such;
        // Has_Glyph tells the two apart.
        if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            return;
        const FT_GlyphSlot slot = face->glyph;
        // The advance is rounded to the nearest pixel: 608 units (9.5 pixels) give 10. It is
        // stored before the bitmap test, so a null bitmap serves to measure only.
        if (extentWidth != nullptr)
            *extentWidth = int32_t((slot->advance.x + 32) >> 6);
        const FT_Bitmap& glyph = slot->bitmap;
        // A space has an advance but no pixels, so it ends here.
        if (bitmap == nullptr || glyph.pixel_mode != FT_PIXEL_MODE_GRAY || glyph.buffer == nullptr)
            return;
        const int32_t left = penX + slot->bitmap_left;
        // bitmap_top counts upward from the baseline while rows count downward: ascent 15 and
        // bitmap_top 11 start the glyph at row 4.
        const int32_t top = metrics.ascent - slot->bitmap_top;
        for (int32_t row = 0; row < int32_t(glyph.rows); ++row) {
            const int32_t y = top + row;
            if (y < 0 || y >= height)
                continue;
            // Rows are stepped by pitch, since it can differ from the glyph's width.
            const uint8_t* source = glyph.buffer + ptrdiff_t(row) * glyph.pitch;
            for (int32_t column = 0; column < int32_t(glyph.width); ++column) {
                const int32_t x = left + column;
                if (x >= 0 && x < width)
                    bitmap[size_t(y) * width + x] = source[column];
            }
        }
    }

private:
    static bool Fail(std::string* failure, const std::string& reason)
    {
        if (failure != nullptr)
            *failure = reason;
        return false;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    GlyphFontMetrics metrics;
};

} // namespace

std::string glyphFontFile(const std::string& family, bool bold)
{
    return Match_Font(family, bold).path;
}

bool registerFontFile(const std::string& path, std::string* failure)
{
    // Adding a font changes the configuration that Match_Font reads, so it takes the same lock.
    std::lock_guard<std::mutex> guard(fontConfigLock);
    if (!FcInit()) {
        if (failure != nullptr)
            *failure = "the font configuration is not available";
        return false;
    }
    // The application font set of the current configuration: seen by this process only.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        if (failure != nullptr)
            *failure = "not a font file fontconfig can read";
        return false;
    }
    return true;
}

std::unique_ptr<GlyphRasteriser> openGlyphRasteriser(const std::string& family, int32_t pixelHeight, int32_t pixelWidth,
                                                     bool bold, std::string* failure)
{
    const FontFile file = Match_Font(family, bold);
    if (file.path.empty()) {
        if (failure != nullptr)
            *failure = "no font matches \"" + family + "\"";
        return nullptr;
    }
    auto rasteriser = std::make_unique<FreeTypeRasteriser>();
    if (!rasteriser->Open(file, pixelHeight, pixelWidth, failure))
        return nullptr;
    return rasteriser;
}

} // namespace Os
