/*
 * Builds a font's texture in two passes and derives scaled text measures from it. The
 * Font3DDataClass constructor first finds each character in the source image, then copies the
 * characters into a square texture and rewrites their coordinates from image to texture units. The
 * second pass reads the widths and height left by the first, so their order matters.
 * Font3DInstanceClass holds a reference to such data and keeps tables of scaled widths and
 * advances, rebuilt whenever the scale is set.
 */
#include "Renderer/YY3D2/Common/renderdevice/Font3D.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace {

constexpr uint32_t STRIP_CODES = 127;
constexpr uint32_t GRID_CELLS = 16;
constexpr uint32_t LAST_GRID_CODE_WITH_EDGE = 128;
constexpr uint32_t SMALL_PACK = 128;
constexpr uint32_t LARGE_PACK = 256;
constexpr uint8_t SPACE = 32;
constexpr uint8_t LETTER_H = 72;

// Texel counts kept in a byte.
uint8_t Byte_Of(int64_t value)
{
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

Font3DDataClass::Font3DDataClass(const char* fontName) : name(fontName != nullptr ? fontName : "")
{
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    auto* image = new SurfaceClass(name.c_str());
    SurfaceClass::SurfaceDescription description;
    image->Get_Description(description);
    const uint32_t width = description.Width;
    const uint32_t height = description.Height;
    // An image without texels leaves the texture null and the tables zero.
    if (width == 0 || height == 0) {
        image->Release_Ref();
        return;
    }

    // Where each character lies in the image, in texels.
    uint32_t left[CHAR_COUNT] = {};
    uint32_t top[CHAR_COUNT] = {};
    // The 64-bit product keeps 8 * height from wrapping.
    if (width > 8 * uint64_t(height)) {
        uint32_t x = 0;
        for (uint32_t c = 0; c < STRIP_CODES; ++c) {
            // A character ends at the first transparent column, so one with a clear column inside
            // would take two codes and shift all that follow. Once the image is used up, start
            // equals width and the remaining codes get width 0.
            while (x < width && image->Is_Transparent_Column(x))
                ++x;
            const uint32_t start = x;
            while (x < width && !image->Is_Transparent_Column(x))
                ++x;
            left[c] = start;
            pixelWidth[c] = Byte_Of(x - start);
            u[c] = float(start) / float(width);
            uWidth[c] = float(x - start) / float(width);
        }
        pixelHeight = Byte_Of(height);
        charHeight = 1.0f;
    } else {
        const uint32_t cellWidth = width / GRID_CELLS;
        const uint32_t cellHeight = height / GRID_CELLS;
        for (uint32_t c = 0; c < uint32_t(CHAR_COUNT); ++c) {
            const int32_t cellLeft = int32_t((c % GRID_CELLS) * cellWidth);
            const int32_t cellTop = int32_t((c / GRID_CELLS) * cellHeight);
            int32_t min[2] = {cellLeft, cellTop};
            int32_t max[2] = {cellLeft + int32_t(cellWidth), cellTop + int32_t(cellHeight)};
            image->Find_BB(min, max);
            // The right edge found is taken as inclusive, hence the + 1.
            int32_t right = max[0] + 1;
            // Codes 129 to 255 get width 0 whatever their cells hold. The second test keeps an
            // empty box from giving a negative width.
            if (c > LAST_GRID_CODE_WITH_EDGE || right < min[0])
                right = min[0];
            left[c] = uint32_t(std::max(min[0], 0));
            // The cell's top is used and not the top of the box, so characters keep their height
            // relative to each other.
            top[c] = uint32_t(cellTop);
            pixelWidth[c] = Byte_Of(right - min[0]);
            u[c] = float(min[0]) / float(width);
            uWidth[c] = float(right - min[0]) / float(width);
            v[c] = float(cellTop) / float(height);
        }
        charHeight = float(cellHeight) / float(height);
        pixelHeight = Byte_Of(cellHeight);
    }

    // Pack the characters in code order, row by row.
    const uint32_t size = width >= LARGE_PACK ? LARGE_PACK : SMALL_PACK;
    auto* packed = new SurfaceClass(size, size, YY3D_FORMAT_A4R4G4B4);
    packed->Clear();
    // Rounding gets the whole texel count back from the fraction, where truncation could lose a
    // row.
    const uint32_t rowHeight = uint32_t(std::lround(charHeight * float(height)));
    uint32_t x = 0;
    uint32_t y = 0;
    for (uint32_t c = 0; c < uint32_t(CHAR_COUNT); ++c) {
        const uint32_t glyphWidth = pixelWidth[c];
        if (x + glyphWidth > size) {
            x = 0;
            // Here y + 2 * rowHeight is the bottom of the next row: with rows of 16 in a texture
            // of 128, y goes up to 112.
            if (y + 2 * rowHeight <= size)
                y += rowHeight;
        }
        if (glyphWidth > 0)
            packed->Copy(x, y, left[c], top[c], glyphWidth, rowHeight, image);
        u[c] = float(x) / float(size);
        v[c] = float(y) / float(size);
        // From a fraction of the image to one of the packed texture: 8 texels of a 512-wide image
        // go from 8/512 to 8/256.
        uWidth[c] *= float(width) / float(size);
        x += glyphWidth;
    }
    charHeight *= float(height) / float(size);
    texture = new TextureClass(packed, 1);
    packed->Release_Ref();
    image->Release_Ref();
}

Font3DDataClass::~Font3DDataClass()
{
    if (texture != nullptr)
        texture->Release_Ref();
}

Font3DInstanceClass::Font3DInstanceClass(const char* fontName)
{
    if (TheAssetManager != nullptr)
        font = TheAssetManager->Get_Font3DData(fontName);
    // The destructor releases one reference, so both ways of getting the data must leave the
    // instance holding one.
    if (font == nullptr)
        font = new Font3DDataClass(fontName);
    spaceWidth = float(font->Char_Pixel_Width(LETTER_H) / 2);
    Build_Scaled_Tables();
}

Font3DInstanceClass::~Font3DInstanceClass()
{
    font->Release_Ref();
}

void Font3DInstanceClass::Set_Scale(float newScale)
{
    scale = newScale;
    Build_Scaled_Tables();
}

void Font3DInstanceClass::Build_Scaled_Tables()
{
    for (int32_t c = 0; c < Font3DDataClass::CHAR_COUNT; ++c) {
        const float width = c == SPACE ? spaceWidth : float(font->Char_Pixel_Width(uint8_t(c)));
        scaledWidths[c] = width * scale;
        // A non-zero monoSpacing replaces the advance of every character. Otherwise the spacing is
        // added before scaling: width 7, spacing 1 and scale 2 give a width of 14 and an advance
        // of 16.
        scaledAdvances[c] = (monoSpacing == 0.0f ? width + charSpacing : monoSpacing) * scale;
    }
    scaledHeight = std::floor(float(font->Pixel_Height()) * scale);
}
