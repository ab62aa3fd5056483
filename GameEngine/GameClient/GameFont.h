#pragma once
// GameFont and FontLibrary ("TheFontLibrary"): the client's fonts by exact name (case-sensitive),
// point size and boldness. Each is loaded once, on first request, by the device
// (FontLibrary::loadFontData), and lives until the library is destroyed: windows, display strings
// and header templates keep their GameFont pointers for the whole run, so reset keeps the fonts.
//
// Point sizes are 1..100; any other is refused (layout scripts and language files are outside
// data). A font the device cannot load gives null and is not kept: a later request tries again.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class FontCharsClass;

class GameFont : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(GameFont, "GameFont")

public:
    GameFont() = default;

    GameFont* next = nullptr; // the library's list, newest first
    AsciiString nameString;
    int32_t pointSize = 0;
    int32_t height = 0; // pixel height of a line, set when the glyphs are loaded
    // The device's glyph sets (reference-counted; each holds one reference for this font): the
    // font's own and the one that supplies characters it lacks.
    FontCharsClass* fontData = nullptr;
    FontCharsClass* fallbackData = nullptr;
    bool bold = false;
};

class FontLibrary : public SubsystemInterface {
public:
    static constexpr int32_t MIN_POINT_SIZE = 1;
    static constexpr int32_t MAX_POINT_SIZE = 100;

    FontLibrary() = default;
    // Releases every font's glyphs and frees the fonts.
    ~FontLibrary() override;

    // The fonts stay: their holders keep them across games.
    void reset() override {}

    // The font of exactly this name, size and boldness, loaded on first use; null when the size
    // lies outside 1..100 or the device cannot load it.
    GameFont* findOrLoadFont(const AsciiString& name, int32_t pointSize, bool bold);
    int32_t fontCount() const { return m_count; }
    GameFont* firstFont() const { return m_fonts; }

    // Device: loads the font's glyphs and sets its height; false when it cannot. The base has no
    // device and loads nothing.
    virtual bool loadFontData(GameFont* font);
    // Device: releases the font's glyphs.
    virtual void releaseFontData(GameFont* font) { (void)font; }

protected:
    // Releases and frees every font. Derived libraries call it from their destructor, while their
    // releaseFontData still exists.
    void releaseFonts();

private:
    GameFont* m_fonts = nullptr;
    int32_t m_count = 0;
};
