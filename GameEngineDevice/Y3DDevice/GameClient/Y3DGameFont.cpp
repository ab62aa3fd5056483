/*
 * Fills each font with two glyph sets from the asset manager, its own face and a Unicode fallback,
 * and links the second to the first. Loading takes one reference on each set, and releaseFontData
 * gives both back.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

Y3DFontLibrary::~Y3DFontLibrary()
{
    releaseFonts(); // while this class's releaseFontData still exists
}

bool Y3DFontLibrary::loadFontData(GameFont* font)
{
    // Rejected before anything is stored, so a failed load leaves the font untouched.
    if (font == nullptr || font->pointSize < MIN_POINT_SIZE || font->pointSize > MAX_POINT_SIZE ||
        TheAssetManager == nullptr)
        return false;
    FontCharsClass* glyphs = TheAssetManager->Get_Font_Chars(font->nameString.str(), font->pointSize, font->bold);
    if (glyphs == nullptr)
        return false;
    font->fontData = glyphs;
    font->height = glyphs->Get_Char_Height();

    const char* fallbackName =
        TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->unicodeFontName.str() : DEFAULT_UNICODE_FONT;
    FontCharsClass* fallback = TheAssetManager->Get_Font_Chars(fallbackName, font->pointSize, font->bold);
    // The fallback is optional: without it the font still loads and just lacks the extra
    // characters.
    if (fallback != nullptr) {
        font->fallbackData = fallback;
        glyphs->Set_Alternate_Unicode_Char_Font(fallback);
    }
    return true;
}

void Y3DFontLibrary::releaseFontData(GameFont* font)
{
    if (font == nullptr)
        return;
    if (font->fallbackData != nullptr)
        font->fallbackData->Release_Ref();
    // Cleared after the release, so a second call drops no reference twice.
    font->fallbackData = nullptr;
    if (font->fontData != nullptr)
        font->fontData->Release_Ref();
    font->fontData = nullptr;
}
