#pragma once
// FontCharsClass: one font at one point size and weight. Each character is rasterised the first
// time it is asked for into A4R4G4B4 pixels (white, with the coverage as alpha) kept in shared
// glyph buffers; the text layout copies them into its glyph surfaces.
//
// Pixel height h = point size × 96 / 72 (rounded), the overlap (columns each glyph keeps on its
// right for neighbours that reach into it) is h / 8 within 0..4. Glyphs are drawn into a 2·pt ×
// 2·pt coverage bitmap; anything beyond it is cut off.
//
// An alternate glyph set may stand behind the font: a character the face has no glyph for is
// rasterised by the alternate's face (at the alternate's advance) into this font's glyph buffers,
// so it has this font's height and is measured, copied and cached like any other.
//
// Render thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseLib/RefCount.h"
#include "Platform/Os/GlyphRasteriser.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

struct FontCharsClassCharDataStruct : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(FontCharsClassCharDataStruct, "FontCharsClassCharDataStruct")

public:
    FontCharsClassCharDataStruct(uint16_t value, uint16_t width, uint16_t* buffer)
        : Value(value), Width(width), Buffer(buffer)
    {}
    uint16_t Value;
    uint16_t Width;   // pixels, the overlap included
    uint16_t* Buffer; // Width × character height pixels, row by row
};

// Glyph pixel storage: 32768 pixels, or as many as one larger glyph needs.
class FontCharsBuffer : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(FontCharsBuffer, "FontCharsBuffer")

public:
    static constexpr uint32_t PIXELS = 32768;
    explicit FontCharsBuffer(uint32_t pixels) : Pixels(new uint16_t[pixels]()), Size(pixels) {}
    std::unique_ptr<uint16_t[]> Pixels;
    uint32_t Size;
};

class FontCharsClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(FontCharsClass, "FontCharsClass")

public:
    // The program's own face name: asked for, it is drawn with "Arial" narrowed to 0.4 · h.
    static constexpr const char* GAME_FONT_FACE = "Orvane Sans";

    // Where the glyphs come from; tests install scripted ones (null: the system's).
    using RasteriserFactory = std::unique_ptr<Os::GlyphRasteriser> (*)(const std::string& family, int32_t pixelHeight,
                                                                       int32_t pixelWidth, bool bold,
                                                                       std::string* failure);
    static void Set_Rasteriser_Factory(RasteriserFactory factory);

    FontCharsClass() = default;
    FontCharsClass(const FontCharsClass&) = delete;
    FontCharsClass& operator=(const FontCharsClass&) = delete;
    void Delete_This() override { delete this; }

    // False (every glyph then missing) when no face could be opened; the reason is logged.
    bool Initialize_GDI_Font(const char* faceName, int32_t pointSize, bool bold);
    // The glyph set that supplies characters the face lacks; holds one reference to it, gives up the
    // previous one's. Null removes it; the font itself is never its own alternate. Only characters
    // not yet rasterised are affected.
    void Set_Alternate_Unicode_Char_Font(FontCharsClass* alternate);
    FontCharsClass* Peek_Alternate_Unicode_Char_Font() const { return alternateUnicodeFont; }
    // Face names compared without regard to letter case.
    bool Is_Font(const char* faceName, int32_t pointSize, bool bold) const;

    // The glyph, rasterised on first use; null without a face.
    const FontCharsClassCharDataStruct* Get_Char_Data(uint16_t character);
    int32_t Get_Char_Width(uint16_t character);
    // Width less the overlap and the overhang, never below 0; 0 for a glyph of width 0.
    int32_t Get_Char_Spacing(uint16_t character);
    // Copies the glyph's rows to (x, y) of 16-bit pixels with a stride in bytes; the first overlap
    // columns are ORed with what is there. The caller makes room for width × character height.
    void Blit_Char(uint16_t character, uint16_t* destination, int32_t destinationStride, int32_t x, int32_t y);

    const std::string& Get_Name() const { return name; }
    const std::string& Get_Face_Name() const { return faceName; }
    int32_t Get_Char_Height() const { return charHeight; }
    int32_t Get_Char_Ascent() const { return charAscent; }
    int32_t Get_Char_Overhang() const { return charOverhang; }
    int32_t Get_Pixel_Overlap() const { return pixelOverlap; }
    int32_t Get_Point_Size() const { return pointSize; }
    bool Is_Bold() const { return bold; }
    uint16_t Get_First_Unicode_Char() const { return firstUnicode; }
    uint16_t Get_Last_Unicode_Char() const { return lastUnicode; }
    size_t Get_Buffer_Count() const { return buffers.size(); }
    uint32_t Get_Pixel_Offset() const { return currentPixelOffset; }

    // round(a × b / c) as the platform's MulDiv does; -1 for c = 0.
    static int32_t Mul_Div(int32_t a, int32_t b, int32_t c);

private:
    ~FontCharsClass() override;
    FontCharsClassCharDataStruct* Rasterise(uint16_t character);
    FontCharsClassCharDataStruct*& Slot(uint16_t character);

    std::string name;
    std::vector<FontCharsBuffer*> buffers;
    uint32_t currentPixelOffset = 0;
    int32_t charHeight = 0;
    int32_t charAscent = 0;
    int32_t charOverhang = 0;
    int32_t pixelOverlap = 0;
    int32_t pointSize = 0;
    std::string faceName;
    std::unique_ptr<Os::GlyphRasteriser> rasteriser;
    std::vector<uint8_t> bitmap; // 2·pt × 2·pt coverage
    int32_t bitmapEdge = 0;
    FontCharsClassCharDataStruct* asciiGlyphs[256] = {};
    // The records of the characters from 256 on, in pages of 256 made when a character of the page is
    // first asked for: a text of scattered characters never copies the table.
    using GlyphPage = std::array<FontCharsClassCharDataStruct*, 256>;
    std::array<std::unique_ptr<GlyphPage>, 256> unicodePages;
    uint16_t firstUnicode = 0xFFFF; // the lowest and highest character from 256 on asked for

    uint16_t lastUnicode = 0;
    bool bold = false;
    FontCharsClass* alternateUnicodeFont = nullptr; // one reference
};
