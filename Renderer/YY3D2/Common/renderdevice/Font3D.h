#pragma once
// 3D fonts: a bitmap font read from an image and packed into one small texture with per-character
// texture coordinates and widths, for text drawn as textured quads in the scene. Font3DDataClass is
// the shared data of one image (the asset manager keeps them by name, ignoring case);
// Font3DInstanceClass is a scaled use of one.
//
// Image layouts: a strip (wider than 8 × its height) holds codes 0 to 126 side by side, separated
// by fully transparent columns; otherwise a grid of 16 × 16 cells holds code c in column c mod 16,
// row c / 16, each cell's glyph shrunk to its opaque texels. The packed texture is 128 × 128
// (256 × 256 for images 256 or more wide) in A4R4G4B4, one level.

#include <cstdint>
#include <string>

#include "BaseLib/RefCount.h"

class TextureClass;

class Font3DDataClass : public RefCountClass {
public:
    static constexpr int32_t CHAR_COUNT = 256;

    // Reads the named image (the missing-texture image stands in for a missing one) and packs it.
    explicit Font3DDataClass(const char* name);
    Font3DDataClass(const Font3DDataClass&) = delete;
    Font3DDataClass& operator=(const Font3DDataClass&) = delete;

    // The image name, upper-cased.
    const char* Get_Name() const { return name.c_str(); }
    // The packed texture (no reference added); null when it could not be made.
    TextureClass* Peek_Texture() const { return texture; }
    // Left and top edge, width in texture units (0 .. 1) and width in source texels of a character.
    float Char_U(uint8_t c) const { return u[c]; }
    float Char_V(uint8_t c) const { return v[c]; }
    float Char_U_Width(uint8_t c) const { return uWidth[c]; }
    uint8_t Char_Pixel_Width(uint8_t c) const { return pixelWidth[c]; }
    // Height of every character in texture units and in texels.
    float Char_Height() const { return charHeight; }
    uint8_t Pixel_Height() const { return pixelHeight; }

protected:
    ~Font3DDataClass() override;

private:
    std::string name;
    TextureClass* texture = nullptr;
    float u[CHAR_COUNT] = {};
    float v[CHAR_COUNT] = {};
    float uWidth[CHAR_COUNT] = {};
    float charHeight = 0.0f;
    uint8_t pixelWidth[CHAR_COUNT] = {};
    uint8_t pixelHeight = 0;
};

class Font3DInstanceClass : public RefCountClass {
public:
    // A use of the asset manager's font data of the name, at scale 1, proportional.
    explicit Font3DInstanceClass(const char* fontName);
    Font3DInstanceClass(const Font3DInstanceClass&) = delete;
    Font3DInstanceClass& operator=(const Font3DInstanceClass&) = delete;

    void Set_Scale(float newScale);
    Font3DDataClass* Peek_Font() const { return font; }
    float Get_Scale() const { return scale; }
    // Half the pixel width of 'H', truncated; the width drawn for a space.
    float Get_Space_Width() const { return spaceWidth; }
    // Scaled width, advance and height of a character.
    float Char_Width(uint8_t c) const { return scaledWidths[c]; }
    float Char_Advance(uint8_t c) const { return scaledAdvances[c]; }
    float Char_Height() const { return scaledHeight; }

protected:
    ~Font3DInstanceClass() override;

private:
    void Build_Scaled_Tables();

    Font3DDataClass* font = nullptr;
    float scale = 1.0f;
    float spaceWidth = 0.0f;
    float charSpacing = 1.0f;
    float monoSpacing = 0.0f;
    float scaledWidths[Font3DDataClass::CHAR_COUNT] = {};
    float scaledAdvances[Font3DDataClass::CHAR_COUNT] = {};
    float scaledHeight = 0.0f;
};
