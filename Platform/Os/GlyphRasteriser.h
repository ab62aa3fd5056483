#pragma once
// Glyphs of a system font as 8-bit anti-aliased coverage, for the renderer's own text: a face found
// by family name through the system's font configuration ("Arial" resolves to a metric-compatible
// face), at a pixel height and an optional pixel width, regular (400) or bold (700).

#include <cstdint>
#include <memory>
#include <string>

namespace Os {

struct GlyphFontMetrics {
    int32_t height = 0;   // ascent + descent: the line height
    int32_t ascent = 0;   // baseline below the top of the line
    int32_t overhang = 0; // extra width of synthesised styles; always 0 here
};

class GlyphRasteriser {
public:
    virtual ~GlyphRasteriser() = default;
    virtual GlyphFontMetrics Metrics() const = 0;
    // Whether the face has a glyph of its own for the character (not the face's "missing" box).
    virtual bool Has_Glyph(uint32_t character) const = 0;
    // Clears the width × height coverage bitmap (one byte a pixel, rows of `width` bytes) and draws
    // the character with its pen at x = penX and its baseline at the ascent; what falls outside the
    // bitmap is cut off. The extent is the character's advance and the line height.
    virtual void Draw_Glyph(uint32_t character, int32_t penX, uint8_t* bitmap, int32_t width, int32_t height,
                            int32_t* extentWidth, int32_t* extentHeight) = 0;
};

// The face closest to the family name at pixelHeight pixels (em height) and pixelWidth (0: the
// face's own proportions), weight 700 or 400. Null with a reason when no face can be opened.
std::unique_ptr<GlyphRasteriser> openGlyphRasteriser(const std::string& family, int32_t pixelHeight, int32_t pixelWidth,
                                                     bool bold, std::string* failure);

// Adds a font file (a disk path) to this process's own fonts, never the system's; false with a reason
// when fontconfig refuses it.
bool registerFontFile(const std::string& path, std::string* failure);

// The file the family name resolves to (empty when none), for messages and tests.
std::string glyphFontFile(const std::string& family, bool bold);

} // namespace Os
