// The 2D text layout over a scripted glyph rasteriser (advance 10, overlap 2 at 12 points) and the
// render core on the CPU fake GPU: glyph surface sizes, hot keys, wrapping and centring, clipping,
// colour passes sharing renderers, and glyph surfaces turned into textures.
#include <gtest/gtest.h>

#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/ScriptedGlyphRasteriser.h"

namespace {

using scripted_glyphs::script;

class TextLayout : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        Start();
        script.advance = 10;
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, 64, 64));
    }
    void TearDown() override
    {
        sentence.reset();
        if (font != nullptr)
            font->Release_Ref();
        FakeGpuDevice::TearDown();
    }

    // A fresh sentence over a 12-point font of the current script.
    Render2DSentenceClass& Sentence()
    {
        if (font != nullptr)
            font->Release_Ref();
        font = new FontCharsClass;
        font->Initialize_GDI_Font("Tahoma", 12, false);
        sentence = std::make_unique<Render2DSentenceClass>();
        sentence->Set_Font(font);
        return *sentence;
    }

    static uint16_t Texel16(SurfaceClass* surface, uint32_t x, uint32_t y)
    {
        YY3DLockedRect locked = {};
        if (RenderDevice::Lock_Surface(surface->Peek_Surface(), &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK)
            return 0xDEAD;
        uint16_t texel = 0;
        std::memcpy(&texel, static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + x * 2, 2);
        RenderDevice::Unlock_Surface(surface->Peek_Surface());
        return texel;
    }

    scripted_glyphs::Installed fake;
    FontCharsClass* font = nullptr;
    std::unique_ptr<Render2DSentenceClass> sentence;
};

TEST_F(TextLayout, GlyphSurfacesAreSizedToTheText)
{
    const std::u16string fifty(50, u'a'); // spacing 10 each: 500 in all
    struct Case {
        int32_t height;
        int32_t hint;
        int32_t edge;
    } cases[] = {{15, 0, 64}, {32, 0, 128}, {15, 256, 256}};
    for (const Case& c : cases) {
        script.metrics = {c.height, c.height - 3, 0};
        Render2DSentenceClass& text = Sentence();
        text.Set_Texture_Size_Hint(c.hint);
        text.Build_Sentence(fifty.c_str());
        ASSERT_FALSE(text.Get_Sentence_Data().empty());
        SurfaceClass::SurfaceDescription first;
        text.Get_Sentence_Data()[0].Surface->Get_Description(first);
        EXPECT_EQ(first.Width, uint32_t(c.edge)) << c.height << " " << c.hint;
        EXPECT_EQ(first.Format, uint32_t(YY3D_FORMAT_A4R4G4B4));
    }
}

TEST_F(TextLayout, HotKeysAreReportedAndLeftBlank)
{
    struct Case {
        const char16_t* text;
        int32_t hotX;
        bool firstGlyphDrawn; // at the row start (2, 0)
    } cases[] = {
        {u"&a", 0, false},
        {u"b&&", 10, true}, // the second '&' is the hot key
        {u"& b", -1, true}, // '&' before a space is an ordinary character
        {u"a", -1, true},
    };
    for (const Case& c : cases) {
        Render2DSentenceClass& text = Sentence();
        text.Set_Hot_Key_Parse(true);
        int32_t hotX = 99;
        int32_t hotY = 99;
        text.Build_Sentence(c.text, &hotX, &hotY);
        EXPECT_EQ(hotX, c.hotX) << int(c.text[0]);
        if (c.hotX >= 0) {
            EXPECT_EQ(hotY, 0);
        }
        ASSERT_FALSE(text.Get_Sentence_Data().empty());
        SurfaceClass* surface = text.Get_Sentence_Data()[0].Surface;
        EXPECT_EQ(Texel16(surface, 3, 1) != 0, c.firstGlyphDrawn) << int(c.text[0]);
    }
}

TEST_F(TextLayout, ExtentsOfEmptyAndWrappedTexts)
{
    Render2DSentenceClass& text = Sentence();
    const Vector2 empty = text.Get_Text_Extents(u"");
    EXPECT_EQ(empty.X, 2.0f);  // the overlap
    EXPECT_EQ(empty.Y, 16.0f); // one line
    EXPECT_EQ(text.Get_Text_Extents(u"aaa aaa").X, 2.0f + 70.0f);
    text.Set_Wrapping_Width(50.0f);
    const Vector2 wrapped = text.Get_Text_Extents(u"aaa aaa");
    EXPECT_EQ(wrapped.X, 2.0f + 30.0f);
    EXPECT_EQ(wrapped.Y, 32.0f);
    EXPECT_EQ(text.Get_Text_Extents(u"aa\naa\naa").Y, 48.0f);
    // Measuring builds nothing.
    EXPECT_TRUE(text.Get_Sentence_Data().empty());
}

TEST_F(TextLayout, CentredLinesStartHalfTheirShortfallIn)
{
    Render2DSentenceClass& text = Sentence();
    text.Set_Centered(true);
    text.Build_Sentence(u"aaaa\naa");
    // Block width 2 + 40: the longer line starts at trunc(2 / 2), the shorter at trunc((42 - 20) / 2).
    float firstLine = -1.0f;
    float secondLine = -1.0f;
    for (const Render2DSentenceClass::SentenceDataStruct& chunk : text.Get_Sentence_Data()) {
        float& left = chunk.ScreenRect.Top == 0.0f ? firstLine : secondLine;
        if (left < 0.0f)
            left = chunk.ScreenRect.Left;
    }
    EXPECT_EQ(firstLine, 1.0f);
    EXPECT_EQ(secondLine, 11.0f);
}

TEST_F(TextLayout, ClippingDropsAndCutsChunks)
{
    Render2DSentenceClass& text = Sentence();
    text.Build_Sentence(u"aa"); // one chunk 20 wide
    text.Set_Clipping(true);
    text.Set_Clipping_Rect(RectClass(100, 0, 200, 100));
    text.Draw_Sentence();
    ASSERT_EQ(text.Get_Renderers().size(), 1u);
    EXPECT_EQ(text.Get_Renderers()[0].Renderer->Vertex_Count(), 0);

    text.Reset_Polys();
    text.Set_Location({90.0f, 0.0f});
    text.Draw_Sentence();
    const Render2DClass& renderer = *text.Get_Renderers()[0].Renderer;
    ASSERT_EQ(renderer.Vertex_Count(), 4);
    EXPECT_EQ(text.Get_Draw_Extents(), RectClass(100, 0, 110, 16));
    // Half the chunk is cut: its texture rectangle starts half-way, texel 12 of 64.
    EXPECT_FLOAT_EQ(renderer.UV(0).X, (12.0f - 0.5f) / 64.0f);
    EXPECT_FLOAT_EQ(renderer.UV(2).X, (22.0f - 0.5f) / 64.0f);
}

TEST_F(TextLayout, ShadowAndTextShareTheRenderersAndBecomeTextures)
{
    Render2DSentenceClass& text = Sentence();
    text.Build_Sentence(u"ab ab");
    const size_t chunks = text.Get_Sentence_Data().size();
    ASSERT_EQ(chunks, 2u);
    text.Set_Location({11.0f, 11.0f});
    text.Draw_Sentence(0xFF000000u);
    text.Set_Location({10.0f, 10.0f});
    text.Draw_Sentence(0xFFFFFFFFu);
    ASSERT_EQ(text.Get_Renderers().size(), 1u);
    Render2DClass* renderer = text.Get_Renderers()[0].Renderer;
    EXPECT_EQ(renderer->Vertex_Count(), int(2 * 4 * chunks));
    EXPECT_EQ(renderer->Colour(0), 0xFF000000u);
    EXPECT_EQ(renderer->Colour(4 * int(chunks)), 0xFFFFFFFFu);

    // Rendering turns the glyph surface into a texture once and gives it to the renderer.
    EXPECT_NE(Texel16(text.Get_Sentence_Data()[0].Surface, 3, 1), 0u);
    text.Render();
    EXPECT_EQ(text.Get_Pending_Surface_Count(), 0u);
    TextureClass* texture = renderer->Peek_Texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Get_Filter().MinFilter, 0);
    EXPECT_EQ(texture->Get_Filter().UAddressMode, 1);
    SurfaceClass* level = texture->Get_Surface_Level(0);
    ASSERT_NE(level, nullptr);
    SurfaceClass::SurfaceDescription description;
    level->Get_Description(description);
    EXPECT_EQ(description.Width, 64u);
    EXPECT_EQ(description.Format, uint32_t(YY3D_FORMAT_A4R4G4B4));
    level->Release_Ref();
    // A second render makes no new texture.
    text.Render();
    EXPECT_EQ(renderer->Peek_Texture(), texture);
}

TEST_F(TextLayout, ASentenceRendersAfterTheTextureOfAnEarlierOneIsGone)
{
    // The stage still holds the first sentence's texture when the second one's is bound; binding
    // the new one releases the old one's last reference.
    for (const char16_t* words : {u"first", u"second"}) {
        Render2DSentenceClass& text = Sentence();
        text.Build_Sentence(words);
        text.Draw_Sentence();
        text.Render();
        EXPECT_NE(text.Get_Renderers()[0].Renderer->Peek_Texture(), nullptr);
    }
}

} // namespace
