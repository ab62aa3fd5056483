#pragma once
// Y3DFontLibrary: the font library over the asset manager's glyph sets (TheAssetManager's
// Get_Font_Chars). Each font also gets a fallback glyph set for the characters its face lacks: the
// language's Unicode font (GlobalLanguage::unicodeFontName) at the same size and boldness, or
// "Arial Unicode MS" without language settings.
//
// Main thread only.

#include "GameEngine/GameClient/GameFont.h"

class Y3DFontLibrary final : public FontLibrary {
public:
    static constexpr const char* DEFAULT_UNICODE_FONT = "Arial Unicode MS";

    Y3DFontLibrary() = default;
    ~Y3DFontLibrary() override;

    // False above 100 points, below 1 and without an asset manager.
    bool loadFontData(GameFont* font) override;
    // Drops the font's references on its fallback and its glyphs.
    void releaseFontData(GameFont* font) override;
};
