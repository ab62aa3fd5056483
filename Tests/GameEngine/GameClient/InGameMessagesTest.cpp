// The in-game inGame's message lines, military caption, floating text and popup placement, on
// frames the test counts.
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/System/Anim2D.h"

#include "Tests/GameEngine/GameClient/InGameUIFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tests::InGameUIFixture;
using Tests::MeasuredDisplayString;
using Tests::TestInGameUI;

class InGameMessagesTest : public InGameUIFixture {
protected:
    static std::u16string text(const UnicodeString& string) { return std::u16string(string.str()); }
    static const MeasuredDisplayString* measured(const DisplayString* string)
    {
        return static_cast<const MeasuredDisplayString*>(string);
    }
    // Frames on until the caption has typed everything it will (or went).
    void typeCaption(uint32_t limit = 400)
    {
        for (uint32_t i = 0;
             i < limit && ui->militarySubtitleData() != nullptr &&
             static_cast<int32_t>(ui->militarySubtitleData()->index) < ui->militarySubtitleData()->text.getLength();
             ++i)
            advance(1);
    }
};

TEST_F(InGameMessagesTest, SevenMessagesLeaveSixNewestAtTheBottomInAlternatingColours)
{
    TestInGameUI& inGame = start();
    const char16_t* names[] = {u"one", u"two", u"three", u"four", u"five", u"six", u"seven"};
    for (const char16_t* name : names)
        inGame.messageFormat(UnicodeString(name));
    // Line 0 is the newest; "one" is gone. The first message took MessageColor1, the next
    // MessageColor2, and so on: the seventh has MessageColor1 again.
    for (int32_t line = 0; line < 6; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(text(inGame.messageLine(line).fullText), std::u16string(names[6 - line]));
        EXPECT_EQ(inGame.messageLine(line).color, line % 2 == 0 ? 0xFFFFFFFFu : 0xFFB4B4B4u);
    }
    inGame.postDraw();
    // Drawn from MessagePosition down, the oldest first: "two" at y 10, ..., "seven" at y 60 (each
    // line the font's 10 pixels), with a black drop of the same alpha.
    for (int32_t line = 0; line < 6; ++line) {
        const MeasuredDisplayString* string = measured(inGame.messageLine(line).displayString);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(string->drawCount, 1);
        EXPECT_EQ(string->lastDraw.x, 10);
        EXPECT_EQ(string->lastDraw.y, 10 + 10 * (5 - line));
        EXPECT_EQ(string->lastColours.second, 0xFF000000u);
    }
}

TEST_F(InGameMessagesTest, AMessageWithoutAColourAfterAnExplicitOneTakesTheSecondColour)
{
    TestInGameUI& inGame = start();
    inGame.messageColor(RGBColor{1.0f, 0.0f, 0.0f}, UnicodeString(u"red"));
    EXPECT_EQ(inGame.messageLine(0).color, 0xFFFF0000u);
    inGame.messageFormat(UnicodeString(u"plain"));
    EXPECT_EQ(inGame.messageLine(0).color, 0xFFB4B4B4u);
    // After a message in MessageColor2 the next plain one takes MessageColor1.
    inGame.messageFormat(UnicodeString(u"again"));
    EXPECT_EQ(inGame.messageLine(0).color, 0xFFFFFFFFu);
}

TEST_F(InGameMessagesTest, ALineHoldsForAHundredFramesThenFadesFasterAndGoes)
{
    TestInGameUI& inGame = start();
    inGame.messageFormat(UnicodeString(u"fading"));
    advance(99);
    EXPECT_EQ(inGame.messageLine(0).color >> 24, 0xFFu) << "age times 0.01 truncates to 0";
    advance(1);
    EXPECT_EQ(inGame.messageLine(0).color >> 24, 0xFEu);
    advance(100); // ages 101..199 take 1 each, age 200 takes 2
    EXPECT_EQ(inGame.messageLine(0).color >> 24, 0xFFu - 100u - 2u);
    advance(200);
    EXPECT_TRUE(inGame.messageLine(0).fullText.isEmpty());
    EXPECT_EQ(inGame.messageLine(0).displayString, nullptr);
}

TEST_F(InGameMessagesTest, ACaptionWithFiveLineBreaksShowsFourLinesAndStopsTyping)
{
    table.texts["CAPTION:Long"] = u"Al\nBe\nCe\nDe\nEe\nFe";
    TestInGameUI& inGame = start();
    inGame.militarySubtitle(AsciiString("CAPTION:Long"), 60000);
    ASSERT_NE(inGame.militarySubtitleData(), nullptr);
    typeCaption();
    const MilitarySubtitleData* caption = inGame.militarySubtitleData();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->lineIndex, 3u);
    EXPECT_EQ(static_cast<int32_t>(caption->index), caption->text.getLength());
    const char16_t* lines[] = {u"Al", u"Be", u"Ce", u"De"};
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(text(caption->lineTexts[static_cast<std::size_t>(line)]), std::u16string(lines[line]));
        ASSERT_NE(caption->lines[static_cast<std::size_t>(line)], nullptr);
        EXPECT_EQ(text(caption->lines[static_cast<std::size_t>(line)]->getText()), std::u16string(lines[line]));
    }
    // Each typed letter plays the typing sound; line breaks do not.
    EXPECT_EQ(std::count(world.audio.played.begin(), world.audio.played.end(), "MilitarySubtitlesTyping"), 8);
    const std::u16string fourth = text(caption->lineTexts[3]);
    advance(100);
    EXPECT_EQ(text(inGame.militarySubtitleData()->lineTexts[3]), fourth) << "the rest is never typed";
    // Drawn: four lines from the caption position down, 12 pixels each, and the cursor.
    world.display.draws.clear();
    inGame.postDraw();
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(measured(caption->lines[static_cast<std::size_t>(line)])->lastDraw.y, 380 + 12 * line);
}

TEST_F(InGameMessagesTest, WhileScriptTimeIsFrozenTheCaptionNeitherTypesNorFades)
{
    table.texts["CAPTION:Short"] = u"Hold";
    TestInGameUI& inGame = start();
    inGame.militarySubtitle(AsciiString("CAPTION:Short"), 1000); // 30 frames
    advance(3);
    const std::u16string typed = text(inGame.militarySubtitleData()->lineTexts[0]);
    EXPECT_FALSE(typed.empty());
    EXPECT_LT(typed.size(), 4u);
    inGame.frozen = true;
    advance(200);
    ASSERT_NE(inGame.militarySubtitleData(), nullptr);
    EXPECT_EQ(text(inGame.militarySubtitleData()->lineTexts[0]), typed);
    EXPECT_EQ(inGame.militarySubtitleData()->color >> 24, 255u);
    inGame.frozen = false;
    typeCaption();
    EXPECT_EQ(text(inGame.militarySubtitleData()->lineTexts[0]), u"Hold");
    // Its end moved on by the 200 frozen frames; past it the alpha drops each frame by a tenth of the
    // frames over, and the caption goes.
    const int32_t end = inGame.militarySubtitleData()->lifetimeEnd;
    EXPECT_GE(end, 30 + 200);
    while (static_cast<int32_t>(frame) < end)
        advance(1);
    EXPECT_EQ(inGame.militarySubtitleData()->color >> 24, 255u);
    advance(80);
    EXPECT_EQ(inGame.militarySubtitleData(), nullptr);
    EXPECT_EQ(inGame.militarySubtitleData(), nullptr);
}

TEST_F(InGameMessagesTest, TheCaptionCursorBlinksEveryTenFrames)
{
    table.texts["CAPTION:Blink"] = u"Blink";
    TestInGameUI& inGame = start();
    inGame.militarySubtitle(AsciiString("CAPTION:Blink"), 60000);
    std::vector<bool> phases;
    for (int i = 0; i < 30; ++i) {
        advance(1);
        phases.push_back(inGame.militarySubtitleData()->blinkOn);
    }
    // Toggles at frames 10, 20, 30: on for frames 1..9, off 10..19, on 20..29, off at 30.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(phases[static_cast<std::size_t>(i)], ((i + 1) / 10) % 2 == 0) << "frame " << i + 1;
}

TEST_F(InGameMessagesTest, APopupIsPlacedOnTheScreenAtLeastFiftyWide)
{
    TestInGameUI& inGame = start();
    inGame.popupMessage(AsciiString("MAP:Far"), 150, -20, 10, false, false);
    const PopupMessageData* popup = inGame.popupMessageData();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->x, 800);
    EXPECT_EQ(popup->y, 0);
    EXPECT_EQ(popup->width, 50);
    EXPECT_EQ(popup->textColor, 0xFFFFFFFFu);
    inGame.showPopupMessage(AsciiString("MAP:Near"), 25, 50, 300, 0xFF00FF00u, false, false);
    EXPECT_EQ(inGame.popupMessageData()->x, 200);
    EXPECT_EQ(inGame.popupMessageData()->y, 300);
    EXPECT_EQ(inGame.popupMessageData()->width, 300);
    EXPECT_EQ(inGame.popupMessageData()->textColor, 0xFF00FF00u);
}

TEST_F(InGameMessagesTest, FloatingTextOverShroudIsNotDrawnButAgesAndVanishes)
{
    TestInGameUI& inGame = start();
    const Coord3D where{20.0f, 30.0f, 0.0f};
    inGame.addFloatingText(UnicodeString(u"+50"), where, 0xFFFFFF00u);
    inGame.addFloatingText(UnicodeString(u"+10"), where, 0xFF00FF00u);
    inGame.clear = false;
    advance(5);
    inGame.preDraw();
    for (const FloatingTextData& entry : inGame.floatingTexts()) {
        EXPECT_EQ(measured(entry.displayString)->drawCount, 0);
        EXPECT_EQ(entry.frameCount, 4) << "the first update only notes its frame";
    }
    inGame.clear = true;
    inGame.preDraw();
    EXPECT_EQ(measured(inGame.floatingTexts().front().displayString)->drawCount, 1) << "drawn where clear";
    inGame.clear = false;
    // Time-out 10 frames, then the alpha drops by a tenth of the frames over (truncated) each frame:
    // 255 is used up 86 frames past the time-out.
    advance(90);
    EXPECT_TRUE(inGame.floatingTexts().empty());
}

TEST_F(InGameMessagesTest, AWorldAnimationFadesOverItsLastThirtyFramesAndGoesAtItsEnd)
{
    TestInGameUI& inGame = start();
    Image picture;
    picture.definition().imageSize = ICoord2D{8, 6};
    Anim2DTemplate spark{AsciiString("Spark")};
    spark.definition().numFrames = 1;
    spark.definition().images = {&picture};
    const Coord3D where{40.0f, 50.0f, 0.0f};
    inGame.addWorldAnimation(nullptr, where, WorldAnimationData::FADE_ON_EXPIRE, 1.0f, 0.0f, 5);
    inGame.addWorldAnimation(&spark, where, WorldAnimationData::FADE_ON_EXPIRE, 0.0f, 0.0f, 5);
    EXPECT_TRUE(inGame.worldAnimations().empty()) << "no template, no time";
    frame = 5;
    inGame.addWorldAnimation(&spark, where, WorldAnimationData::FADE_ON_EXPIRE, 1.0f, 0.0f, 5);
    ASSERT_EQ(inGame.worldAnimations().size(), 1u);
    EXPECT_EQ(inGame.worldAnimations().front().expireFrame, 35u);
    frame = 20; // 15 frames left: half faded
    world.display.draws.clear();
    inGame.preDraw();
    ASSERT_EQ(world.display.draws.size(), 1u);
    const Tests::RecordedDraw& drawn = world.display.draws.front();
    EXPECT_EQ(drawn.operation, "drawImage");
    EXPECT_NEAR(static_cast<int>(drawn.colours.front() >> 24), 127, 1);
    EXPECT_EQ(drawn.values[2] - drawn.values[0], 8);
    EXPECT_EQ(drawn.values[3] - drawn.values[1], 6);
    inGame.clear = false;
    world.display.draws.clear();
    inGame.preDraw();
    EXPECT_TRUE(world.display.draws.empty()) << "not over shroud";
    frame = 35;
    inGame.preDraw();
    EXPECT_TRUE(inGame.worldAnimations().empty());
}

TEST_F(InGameMessagesTest, DataTextsAreFormatsThatNeverBreakTheInterface)
{
    TestInGameUI& inGame = start();
    // A mod's "%s %d" given one integer: the mismatched conversion is written as it stands.
    inGame.messageFormat(UnicodeString(u"%s %d"), 7);
    const std::u16string shown = text(inGame.messageLine(0).fullText);
    EXPECT_EQ(shown.substr(0, 2), u"%s");
    // A map text of 3,000 characters is cut to 2,047.
    table.texts["MAP:Huge"] = std::u16string(3000, u'x');
    inGame.messageLabel(AsciiString("MAP:Huge"));
    EXPECT_EQ(inGame.messageLine(0).fullText.getLength(), 2047);
    inGame.postDraw();
}

} // namespace
