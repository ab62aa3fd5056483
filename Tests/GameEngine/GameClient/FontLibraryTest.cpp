// The font library: fonts shared by exact name, size and boldness, sizes outside 1..100 refused, a
// font the device cannot load not kept; and the device library's fallback glyphs for characters the
// face lacks, on the system's real faces.
#include <gtest/gtest.h>

#include <memory>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Platform/Os/GlyphRasteriser.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

namespace {

// Loads every font (height = point size) unless told to fail; counts the loads.
class CountingFontLibrary final : public FontLibrary {
public:
    bool loadFontData(GameFont* font) override
    {
        ++loads;
        font->height = font->pointSize;
        return !failing;
    }
    int loads = 0;
    bool failing = false;
};

TEST(FontLibraryTest, FontsAreSharedByExactNameSizeAndBoldness)
{
    CountingFontLibrary library;
    GameFont* arial = library.findOrLoadFont("Arial", 12, false);
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(library.findOrLoadFont("Arial", 12, false), arial);
    EXPECT_EQ(library.loads, 1);
    GameFont* lower = library.findOrLoadFont("arial", 12, false);
    EXPECT_NE(lower, arial);
    EXPECT_NE(library.findOrLoadFont("Arial", 12, true), arial);
    EXPECT_NE(library.findOrLoadFont("Arial", 13, false), arial);
    EXPECT_EQ(library.fontCount(), 4);
    EXPECT_EQ(library.firstFont()->pointSize, 13); // newest first

    // Fonts outlive a reset: their holders keep them across games.
    library.reset();
    EXPECT_EQ(library.fontCount(), 4);
    EXPECT_EQ(library.findOrLoadFont("Arial", 12, false), arial);
}

TEST(FontLibraryTest, RefusedSizesAndFailedLoadsAreNotKept)
{
    CountingFontLibrary library;
    for (int32_t size : {101, 0, -5})
        EXPECT_EQ(library.findOrLoadFont("Arial", size, false), nullptr) << size;
    EXPECT_EQ(library.loads, 0);
    EXPECT_NE(library.findOrLoadFont("Arial", 100, false), nullptr);
    EXPECT_NE(library.findOrLoadFont("Arial", 1, false), nullptr);

    library.failing = true;
    EXPECT_EQ(library.findOrLoadFont("Gone", 10, false), nullptr);
    library.failing = false;
    GameFont* later = library.findOrLoadFont("Gone", 10, false);
    ASSERT_NE(later, nullptr) << "a later request tries again";
    EXPECT_EQ(library.loads, 4);
    EXPECT_EQ(library.fontCount(), 3);
}

// U+2200 (for all) is in DejaVu Sans and not in Liberation Sans, which "Arial" resolves to; "Arial
// Unicode MS" resolves to DejaVu Sans.
TEST(FontFallbackTest, ACharacterTheFaceLacksIsMeasuredInTheFallbackFace)
{
    constexpr char16_t FOR_ALL = 0x2200;
    ASSERT_NE(Os::glyphFontFile("Arial", false).find("LiberationSans"), std::string::npos);
    ASSERT_NE(Os::glyphFontFile("Arial Unicode MS", false).find("DejaVuSans"), std::string::npos);

    YY3DAssetManager assets;
    auto* dejaVu = new FontCharsClass;
    ASSERT_TRUE(dejaVu->Initialize_GDI_Font("DejaVu Sans", 12, false));
    auto* liberation = new FontCharsClass;
    ASSERT_TRUE(liberation->Initialize_GDI_Font("Liberation Sans", 12, false));
    const int32_t dejaVuAdvance = dejaVu->Get_Char_Spacing(FOR_ALL);
    ASSERT_GT(dejaVuAdvance, 0);
    ASSERT_NE(liberation->Get_Char_Spacing(FOR_ALL), dejaVuAdvance) << "the missing-glyph box would pass";

    {
        Y3DFontLibrary library;
        GameFont* arial = library.findOrLoadFont("Arial", 12, false);
        ASSERT_NE(arial, nullptr);
        ASSERT_NE(arial->fallbackData, nullptr);
        EXPECT_EQ(arial->fallbackData->Get_Face_Name(), "Arial Unicode MS");
        EXPECT_EQ(arial->height, arial->fontData->Get_Char_Height());
        EXPECT_EQ(arial->fontData->Get_Char_Spacing(FOR_ALL), dejaVuAdvance);
        EXPECT_EQ(arial->fontData->Get_Char_Spacing(u'A'), liberation->Get_Char_Spacing(u'A'));
        const FontCharsClassCharDataStruct* glyph = arial->fontData->Get_Char_Data(FOR_ALL);
        ASSERT_NE(glyph, nullptr);
        int inked = 0;
        for (int32_t i = 0; i < glyph->Width * arial->fontData->Get_Char_Height(); ++i)
            inked += (glyph->Buffer[i] >> 12) != 0 ? 1 : 0;
        EXPECT_GT(inked, 10);

        // With language settings the fallback is their Unicode font.
        GlobalLanguage language(nullptr, nullptr, nullptr);
        language.unicodeFontName = "DejaVu Sans Mono";
        TheGlobalLanguageData = &language;
        GameFont* bold = library.findOrLoadFont("Arial", 12, true);
        TheGlobalLanguageData = nullptr;
        ASSERT_NE(bold, nullptr);
        EXPECT_EQ(bold->fallbackData->Get_Face_Name(), "DejaVu Sans Mono");
        EXPECT_TRUE(bold->fallbackData->Is_Bold());
    }
    dejaVu->Release_Ref();
    liberation->Release_Ref();
}

} // namespace
