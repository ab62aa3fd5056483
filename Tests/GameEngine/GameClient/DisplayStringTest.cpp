// Display strings of the device layer over a scripted glyph rasteriser (advance 10 unless a case
// sets its own; 12 points: line height 16, overlap 2) and the render core on the CPU fake GPU:
// layout and quads built only after a change, the idle release, the group strings, widths and hot
// keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/ScriptedGlyphRasteriser.h"

namespace {

using scripted_glyphs::script;

// Builds the asset manager, font library, string manager and client for each test and publishes
// the last three through their global pointers. Tests move time with the client's frame number,
// draw through drawFrame, and read the strings' layout and quad counters to see what work was
// done.
class DisplayStringTest : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        Start();
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, 64, 64));
        // The script is shared between tests, so the common advance is set again for each one.
        script.advance = 10;
        assets = std::make_unique<YY3DAssetManager>();
        fonts = std::make_unique<Y3DFontLibrary>();
        strings = std::make_unique<Y3DDisplayStringManager>();
        TheFontLibrary = fonts.get();
        TheDisplayStringManager = strings.get();
        client = std::make_unique<GameClient>();
        TheGameClient = client.get();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp. Each global is cleared before its
        // object is destroyed, the strings go before the fonts and assets, and all of them go
        // before the device.
        TheGameClient = nullptr;
        client.reset();
        TheDisplayStringManager = nullptr;
        strings.reset();
        TheFontLibrary = nullptr;
        fonts.reset();
        assets.reset();
        FakeGpuDevice::TearDown();
    }

    Y3DDisplayString* newString(const char16_t* text)
    {
        // The manager keeps ownership, so tests need not free the string. The cast relies on this
        // manager creating device strings.
        auto* string = static_cast<Y3DDisplayString*>(strings->newDisplayString());
        string->setText(text);
        return string;
    }
    // Draws inside a frame, so the renders reach the device.
    static void drawFrame(DisplayString& string, int32_t x, int32_t y)
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        // Begin_Render returns 0 on success. A failed assertion leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(YY3D::Begin_Render(true, true, black), 0);
        string.draw(x, y, 0xFFFFFFFFu, 0xFF000000u);
        YY3D::End_Render(true);
    }
    // Each render of a 2D renderer binds its vertices on the device.
    static size_t renders() { return FakeGpu::The_Output().Current()->Calls_Named("IASetVertexBuffers").size(); }
    // Runs the manager's update at each client frame up to `last`.
    void idleUntil(uint32_t last)
    {
        // Starts at the frame after the current one and does nothing if last has already been
        // reached. Frames are stepped one by one because a single update looks at a limited number
        // of strings.
        for (uint32_t frame = client->frameNumber() + 1; frame <= last; ++frame) {
            client->setFrame(frame);
            strings->update();
        }
    }

    scripted_glyphs::Installed glyphs;
    std::unique_ptr<YY3DAssetManager> assets;
    std::unique_ptr<Y3DFontLibrary> fonts;
    std::unique_ptr<Y3DDisplayStringManager> strings;
    std::unique_ptr<GameClient> client;
};

TEST_F(DisplayStringTest, NewStringsTakeTheDefaultFontAndTheGroupStringsTheDrawGroupFont)
{
    DisplayString* plain = strings->newDisplayString();
    ASSERT_NE(plain->getFont(), nullptr);
    EXPECT_STREQ(plain->getFont()->nameString.str(), "Times New Roman");
    EXPECT_EQ(plain->getFont()->pointSize, 12);
    EXPECT_FALSE(plain->getFont()->bold);
    strings->freeDisplayString(plain);
    // Freeing a null string is accepted.
    strings->freeDisplayString(nullptr);

    DrawGroupInfo groups;
    groups.fontName = "Group Face";
    groups.fontSize = 9;
    groups.fontIsBold = true;
    Tests::FakeGameText text;
    // The two globals point at locals, so they are set just for the load and cleared straight
    // after. The group strings checked below must therefore have taken over their text and font by
    // then.
    TheDrawGroupInfo = &groups;
    TheGameText = &text;
    strings->postProcessLoad();
    TheDrawGroupInfo = nullptr;
    TheGameText = nullptr;

    // Ten group numbers and the formation letter; the plain string was freed above and no longer
    // counts.
    EXPECT_EQ(strings->stringCount(), 11);
    DisplayString* zero = strings->groupNumberString(0);
    ASSERT_NE(zero, nullptr);
    // An index outside 0 to 9 falls back to the string of group 0, on either side.
    EXPECT_EQ(strings->groupNumberString(-1), zero);
    EXPECT_EQ(strings->groupNumberString(10), zero);
    EXPECT_EQ(std::u16string(strings->groupNumberString(7)->getText().str()), u"NUMBER:7");
    EXPECT_EQ(std::u16string(strings->formationLetterString()->getText().str()), u"LABEL:FORMATION");
    EXPECT_STREQ(strings->groupNumberString(9)->getFont()->nameString.str(), "Group Face");
    EXPECT_EQ(strings->groupNumberString(9)->getFont()->pointSize, 9);
    EXPECT_TRUE(strings->formationLetterString()->getFont()->bold);
}

TEST_F(DisplayStringTest, LayoutRunsOnlyAfterAChangeAndQuadsOnlyForANewPlaceOrColour)
{
    Y3DDisplayString* string = newString(u"ab");
    drawFrame(*string, 4, 4);
    // The number of renders in one draw is measured, not assumed. The assertion that it is above
    // zero keeps the later comparison with its double from passing on nothing.
    const size_t drawsOfOne = renders();
    ASSERT_GT(drawsOfOne, 0u);
    drawFrame(*string, 4, 4);
    EXPECT_EQ(string->layoutCount(), 1u);
    EXPECT_EQ(string->quadBuildCount(), 1u) << "the same place and colours use the quads built before";
    EXPECT_EQ(renders(), 2 * drawsOfOne) << "rendered at each draw";

    string->setText(u"ab"); // the same text
    string->setFont(string->getFont());
    drawFrame(*string, 4, 4);
    EXPECT_EQ(string->layoutCount(), 1u);
    EXPECT_EQ(string->quadBuildCount(), 1u);

    drawFrame(*string, 5, 4);
    EXPECT_EQ(string->layoutCount(), 1u);
    EXPECT_EQ(string->quadBuildCount(), 2u);
    // Drawn without a frame, which is enough here because only the counters are read from now on.
    string->draw(5, 4, 0xFFFF0000u, 0xFF000000u);
    EXPECT_EQ(string->quadBuildCount(), 3u);
    string->setClipRegion({{0, 0}, {8, 8}}); // applies when the quads are built
    string->draw(5, 4, 0xFFFF0000u, 0xFF000000u);
    EXPECT_EQ(string->quadBuildCount(), 4u);

    // A new text forces a new layout, and a new layout forces new quads although place and colour
    // are unchanged. With the font change below, the quad count goes from 4 to 6.
    string->setText(u"abc");
    string->draw(5, 4, 0xFFFF0000u, 0xFF000000u);
    EXPECT_EQ(string->layoutCount(), 2u);
    string->setFont(fonts->findOrLoadFont("Other", 12, false));
    string->draw(5, 4, 0xFFFF0000u, 0xFF000000u);
    EXPECT_EQ(string->layoutCount(), 3u);
    EXPECT_EQ(string->quadBuildCount(), 6u);
}

TEST_F(DisplayStringTest, AStringIdleForMoreThanSixtyFramesReleasesItsRendering)
{
    Y3DDisplayString* string = newString(u"idle");
    client->setFrame(5);
    drawFrame(*string, 0, 0);
    EXPECT_EQ(string->lastDrawnFrame(), 5);
    // 65 - 5 = 60 frames idle is still within the limit; frame 66 makes it 61 and the rendering
    // goes.
    idleUntil(65); // 60 frames after the draw
    EXPECT_FALSE(string->sentence().Get_Renderers().empty());
    idleUntil(66);
    EXPECT_TRUE(string->sentence().Get_Renderers().empty());
    EXPECT_TRUE(string->sentence().Get_Sentence_Data().empty());
    EXPECT_EQ(string->lastDrawnFrame(), Y3DDisplayString::NOT_DRAWN);

    // The released string can be drawn again: the layout is rebuilt on demand, so the count rises
    // to 2.
    drawFrame(*string, 0, 0);
    EXPECT_EQ(string->layoutCount(), 2u);
    EXPECT_FALSE(string->sentence().Get_Renderers().empty());
    EXPECT_EQ(string->lastDrawnFrame(), 66);
}

TEST_F(DisplayStringTest, TheIdleWalkLooksAtTenStringsAFrame)
{
    Y3DDisplayString* never = newString(u"never drawn");
    Y3DDisplayString* idle[25];
    // All 25 strings are drawn at frame 1, so at frame 100 they have been idle for 99 frames and
    // all are due for release. What holds them back is the limit for each update.
    client->setFrame(1);
    for (Y3DDisplayString*& string : idle) {
        string = newString(u"x");
        drawFrame(*string, 0, 0);
    }
    client->setFrame(100);
    auto released = [&] {
        int count = 0;
        for (const Y3DDisplayString* string : idle)
            count += string->sentence().Get_Renderers().empty() ? 1 : 0;
        return count;
    };
    strings->update();
    EXPECT_EQ(released(), 10);
    strings->update();
    EXPECT_EQ(released(), 20);
    // A string freed where the walk stands moves the walk on.
    strings->freeDisplayString(idle[4]);
    idle[4] = nullptr;
    strings->update();
    int left = 0;
    // The freed entry is null and must be skipped before its sentence is read.
    for (const Y3DDisplayString* string : idle)
        left += string != nullptr && !string->sentence().Get_Renderers().empty() ? 1 : 0;
    EXPECT_EQ(left, 0);
    // The string that was not drawn has nothing to release, and the walk does not cause a layout
    // for it.
    EXPECT_EQ(never->layoutCount(), 0u);
}

TEST_F(DisplayStringTest, WidthsSumTheAdvancesAndSkipLineFeeds)
{
    // Distinct advances make each sum point to exactly the letters that went into it.
    script.advances = {{'a', 3}, {'b', 5}, {'c', 7}, {'d', 11}};
    Y3DDisplayString* string = newString(u"ab\ncd");
    // -1 means the whole text, and the result adds both lines, 26, instead of giving the wider
    // one.
    EXPECT_EQ(string->getWidth(-1), 3 + 5 + 7 + 11);
    EXPECT_EQ(string->getWidth(2), 3 + 5);
    // The line feed uses up one of the three counted characters but adds no width, so the result
    // is the same as for two.
    EXPECT_EQ(string->getWidth(3), 3 + 5);
    EXPECT_EQ(string->getWidth(4), 3 + 5 + 7);
    int32_t width = 0;
    int32_t height = 0;
    string->getSize(&width, &height);
    EXPECT_EQ(height, 2 * 16);
    // Either result pointer may be null.
    string->getSize(nullptr, nullptr);
    string->setText(u"");
    string->getSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(DisplayStringTest, TheHotKeyLetterIsDrawnBoldWhereTheLayoutPutsIt)
{
    Y3DDisplayString* string = newString(u"x&Build");
    string->setUseHotKey(true, 0xFFFFFF00u);
    drawFrame(*string, 20, 8);
    ASSERT_TRUE(string->usesHotKey());
    // The ampersand takes no room: the letter starts right after the x, one advance of 10 from the
    // left.
    EXPECT_EQ(string->hotKeyPosition(), (ICoord2D{10, 0})); // after the x
    const FontCharsClass* bold = string->hotKeySentence().Peek_Font();
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->Is_Bold());
    EXPECT_EQ(bold->Get_Face_Name(), "Times New Roman");
    ASSERT_EQ(string->hotKeySentence().Get_Sentence_Data().size(), 1u);
    // The draw position plus the letter's place in the layout: 20 + 10 = 30 across and 8 + 0 = 8
    // down.
    EXPECT_FLOAT_EQ(string->hotKeySentence().Get_Draw_Extents().Left, 30.0f);
    EXPECT_FLOAT_EQ(string->hotKeySentence().Get_Draw_Extents().Top, 8.0f);
    const Render2DClass& letter = *string->hotKeySentence().Get_Renderers()[0].Renderer;
    ASSERT_EQ(letter.Vertex_Count(), 4); // one quad: the B
    EXPECT_EQ(letter.Colour(0), 0xFFFFFF00u);

    // Without an ampersand there is no letter to mark, so the request is kept but no hot key is
    // used.
    Y3DDisplayString* without = newString(u"Build");
    without->setUseHotKey(true, 0xFFFFFF00u);
    drawFrame(*without, 0, 0);
    EXPECT_FALSE(without->usesHotKey());
    EXPECT_TRUE(without->hotKeySentence().Get_Sentence_Data().empty());
    EXPECT_FALSE(without->sentence().Get_Renderers().empty()); // drawn like any other

    // A text window sets the hot key before each draw: the same setting keeps the layout and its
    // glyph textures, a new colour only builds the quads again.
    for (Y3DDisplayString* each : {string, without}) {
        for (int frame = 0; frame < 3; ++frame) {
            each->setUseHotKey(true, 0xFFFFFF00u);
            drawFrame(*each, 20, 8);
        }
        EXPECT_EQ(each->layoutCount(), 1u);
    }
    EXPECT_EQ(string->quadBuildCount(), 1u);
    EXPECT_EQ(without->quadBuildCount(), 2u); // one for its new place
    string->setUseHotKey(true, 0xFF00FF00u);
    drawFrame(*string, 20, 8);
    EXPECT_EQ(string->layoutCount(), 1u);
    EXPECT_EQ(string->quadBuildCount(), 2u);
    EXPECT_EQ(string->hotKeySentence().Get_Renderers()[0].Renderer->Colour(0), 0xFF00FF00u);
    // Switching the hot key off changes how the text is laid out, unlike a change of its colour,
    // so the layout count rises.
    string->setUseHotKey(false, 0xFF00FF00u);
    drawFrame(*string, 20, 8);
    EXPECT_EQ(string->layoutCount(), 2u);
    EXPECT_FALSE(string->usesHotKey());
    // A new text with a hot-key letter takes it, though the text before had none.
    without->setText(u"&Sell");
    // The setting equals the one this string already had. The search for the letter must still run
    // again, because the text has changed since.
    without->setUseHotKey(true, 0xFFFFFF00u);
    drawFrame(*without, 0, 0);
    EXPECT_TRUE(without->usesHotKey());
}

} // namespace
