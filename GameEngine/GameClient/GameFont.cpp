/*
 * Keeps the loaded fonts in a singly linked list that is searched before anything is loaded. A
 * font enters the list only after loadFontData succeeds, so the list and its count cover usable
 * fonts only.
 */
#include "GameEngine/GameClient/GameFont.h"

FontLibrary::~FontLibrary()
{
    // At this point virtual calls reach the base's releaseFontData, which does nothing. If a
    // derived destructor has already called releaseFonts, the list is empty here.
    releaseFonts();
}

void FontLibrary::releaseFonts()
{
    while (GameFont* font = m_fonts) {
        // The successor is read before the font is deleted, as `next` goes with it.
        m_fonts = font->next;
        releaseFontData(font);
        delete font; // back to the "GameFont" pool
    }
    m_count = 0;
}

GameFont* FontLibrary::findOrLoadFont(const AsciiString& name, int32_t pointSize, bool bold)
{
    if (pointSize < MIN_POINT_SIZE || pointSize > MAX_POINT_SIZE)
        return nullptr;
    for (GameFont* font = m_fonts; font != nullptr; font = font->next)
        if (font->pointSize == pointSize && font->bold == bold && font->nameString == name)
            return font;

    auto* font = new GameFont;
    font->nameString = name;
    font->pointSize = pointSize;
    font->bold = bold;
    // A failed load may have left glyph data behind, so it is released first. The font is not
    // linked yet, so the list needs no repair.
    if (!loadFontData(font)) {
        releaseFontData(font);
        delete font;
        return nullptr;
    }
    font->next = m_fonts;
    m_fonts = font;
    ++m_count;
    return font;
}

bool FontLibrary::loadFontData(GameFont* font)
{
    (void)font;
    return false;
}
