// The credits: the block's lines and rates, the scrolling and fading on the 800 x 600 test display
// with measured display strings (a line is as high as its font's point size), and the credits
// screen over its own Credits.ini texts.

#include "GameEngine/GameClient/Credits.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/GameEngine/GameClient/Menus/ScoreScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Tests::narrowText;

// Puts its own GlobalLanguage behind TheGlobalLanguageData. The three font sizes differ, so a
// line's measured height tells which font it was given: 20 for a title, 16 for a minor title, 14
// for a normal line.
class CreditsTest : public Tests::ScoreScreenFixture {
protected:
    CreditsTest() : m_savedLanguage(TheGlobalLanguageData)
    {
        language.creditsTitleFont.size = 20;
        language.creditsMinorTitleFont.size = 16;
        language.creditsNormalFont.size = 14;
        TheGlobalLanguageData = &language;
    }
    // The body runs before the members are destroyed, so the global has left the language member
    // by the time that member goes.
    ~CreditsTest() override { TheGlobalLanguageData = m_savedLanguage; }

    void writeCredits(const std::string& text)
    {
        const std::filesystem::path path = folder.path("Data/INI/Credits.ini");
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a manager reads it. An earlier file is overwritten.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A manager over a Credits.ini of the block's body.
    std::unique_ptr<CreditsManager> load(const std::string& body)
    {
        // The body is pasted between the block's first and last line, so each entry in it must
        // bring its own line break.
        writeCredits("Credits\n" + body + "End\n");
        auto credits = std::make_unique<CreditsManager>();
        credits->load();
        credits->init();
        return credits;
    }
    // Gives null when the string is not a measured one. The scrolling test uses it to read the
    // colours of the last draw.
    static Tests::MeasuredDisplayString* measured(DisplayString* string)
    {
        return dynamic_cast<Tests::MeasuredDisplayString*>(string);
    }

    GlobalLanguage language{nullptr, nullptr, nullptr};

private:
    GlobalLanguage* m_savedLanguage;
};

TEST_F(CreditsTest, RatesBelowOneAreOneAndColumnTextsPairUp)
{
    // Six entries make five lines: Left and Right share row 0, Third opens row 1, the normal line
    // is row 2, the empty column text row 3 and Blank row 4.
    const auto credits = load("  ScrollRate = 0\n  ScrollRateEveryFrames = -3\n  Style = COLUMN\n"
                              "  Text = \"Left\"\n  Text = \"Right\"\n  Text = \"Third\"\n  Style = NORMAL\n"
                              "  Text = \"CREDITS:Named\"\n  Style = COLUMN\n  Text = \"<BLANK>\"\n  Blank\n");
    EXPECT_EQ(credits->scrollRate(), 1);
    EXPECT_EQ(credits->scrollRateEveryFrames(), 1);
    EXPECT_EQ(credits->blankHeight(), 14) << "the normal font's height";
    const auto& lines = credits->lines();
    // An ASSERT, because the checks below index up to lines[4].
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(narrowText(lines[0]->text) + "|" + narrowText(lines[0]->secondText), "Left|Right");
    EXPECT_TRUE(lines[0]->secondTextSet);
    EXPECT_EQ(narrowText(lines[1]->text), "Third") << "a third column text starts a row";
    EXPECT_FALSE(lines[1]->secondTextSet);
    EXPECT_EQ(lines[2]->style, CREDIT_STYLE_NORMAL);
    EXPECT_EQ(narrowText(lines[2]->text), "CREDITS:Named") << "a label's text";
    EXPECT_EQ(lines[3]->style, CREDIT_STYLE_COLUMN) << "a column after a normal line starts a row";
    // "<BLANK>" is stored as an empty text and keeps the column style, unlike the Blank entry,
    // which makes a line of its own style.
    EXPECT_TRUE(lines[3]->text.isEmpty());
    EXPECT_FALSE(lines[3]->secondTextSet);
    EXPECT_EQ(lines[4]->style, CREDIT_STYLE_BLANK);
}

TEST_F(CreditsTest, ScrollingUpALineFadesThroughTheOuterThirds)
{
    // The colour's own alpha is 255, so the alpha read back after a draw is the fade alone.
    const auto credits = load("  ScrollDown = No\n  NormalColor = R:255 G:255 B:255 A:255\n  Text = \"Only\"\n");
    credits->update();
    ASSERT_EQ(credits->shownLines().size(), 1u);
    CreditLine& line = *credits->shownLines().front();
    EXPECT_EQ(line.y, 600) << "enters at the bottom edge";
    EXPECT_EQ(line.height, 14);
    // Four characters of 6 pixels are 24 wide, so x is 400 - 12 = 388.
    EXPECT_EQ(line.x, 400 - 4 * 6 / 2) << "centred";
    // Moves the line by writing its y directly, without an update, so a position can be tested in
    // any order. The draw then leaves its text and shadow colours in the line's first string.
    const auto alphaAt = [&](int32_t y) {
        line.y = y;
        credits->draw();
        const Tests::MeasuredDisplayString* drawn = measured(line.first);
        EXPECT_EQ(drawn->lastColours.second, drawn->lastColours.first & 0xFF000000u)
            << "a black shadow of the same alpha";
        return static_cast<int>(drawn->lastColours.first >> 24);
    };
    // H / 3 = 200: 0 at the top, linear up to 200, full to 400, falling to 0 at 600.
    EXPECT_EQ(alphaAt(0), 0);
    // 255 * 50 / 200 is 63.75 and is cut to 63; at 100 it is 127.5, cut to 127.
    EXPECT_EQ(alphaAt(50), 63);
    EXPECT_EQ(alphaAt(100), 127);
    EXPECT_EQ(alphaAt(200), 255);
    EXPECT_EQ(alphaAt(400), 255);
    EXPECT_EQ(alphaAt(500), 127);
    // A line that has begun to leave at the top stays at 0 instead of wrapping to a high alpha.
    EXPECT_EQ(alphaAt(-1), 0);
    line.y = 600;
    // The line goes up one pixel per update, so 599 updates take it from 600 to 1, still on the
    // display.
    for (int step = 0; step < 599; ++step)
        credits->update();
    EXPECT_EQ(line.y, 1);
    EXPECT_FALSE(credits->isFinished());
    // The line has about its own height of 14 pixels left to go. The limit of 20 steps makes a
    // line that never leaves fail the test rather than hang it.
    for (int step = 0; step < 20 && !credits->isFinished(); ++step)
        credits->update();
    EXPECT_TRUE(credits->shownLines().empty()) << "left past the top";
    EXPECT_TRUE(credits->isFinished());
}

TEST_F(CreditsTest, ScrollingDownLinesEnterAboveTheTopAndAnEmptyOneIsFollowedAtOnce)
{
    // The empty title has height 0, so its starting place above the top, minus its height, is 0.
    const auto credits = load("  ScrollDown = Yes\n  Style = TITLE\n  Text = \"<BLANK>\"\n  Text = \"Next\"\n"
                              "  Style = NORMAL\n  Text = \"Last\"\n");
    credits->update();
    ASSERT_EQ(credits->shownLines().size(), 1u);
    EXPECT_EQ(credits->shownLines().front()->height, 0) << "no text renderer: no height";
    EXPECT_EQ(credits->shownLines().front()->y, 0);
    credits->update();
    ASSERT_EQ(credits->shownLines().size(), 2u) << "the empty line is away from the edge at once";
    const CreditLine& next = *credits->shownLines().back();
    EXPECT_EQ(next.height, 20) << "the title font";
    EXPECT_EQ(next.y, -20);
    // One pixel per update brings the title from -20 to -1, with its last pixel row still above
    // the top. The twentieth update takes it to 0, and only then does the third line enter.
    for (int step = 0; step < 19; ++step)
        credits->update();
    EXPECT_EQ(credits->shownLines().size(), 2u) << "the title is not yet away from the edge";
    credits->update();
    EXPECT_EQ(credits->shownLines().size(), 3u);
}

TEST_F(CreditsTest, TheScreenPlaysTheCreditsAndPopsAtTheEndOrOnEsc)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // A block without lines, so the credits have nothing to scroll and can end on the first step.
    writeCredits("Credits\nEnd\n");
    shell.pushScreen(AsciiString("Menus/CreditsMenu.wnd"));
    ASSERT_NE(TheCredits, nullptr);
    EXPECT_EQ(audio.removed, (std::vector<AudioHandle>{5})) << "the music stopped";
    EXPECT_EQ(audio.played, (std::vector<std::string>{"Credits"}));
    tick();
    EXPECT_EQ(shell.getScreenCount(), 0) << "no lines: finished on the first step, the screen popped";
    EXPECT_EQ(TheCredits, nullptr);
    EXPECT_EQ(audio.removed, (std::vector<AudioHandle>{5, 5})) << "and the music stopped again";

    // Two lines keep the credits running after the first tick, so the later pop can come only from
    // the key.
    writeCredits("Credits\n  Text = \"Long\"\n  Text = \"Longer\"\nEnd\n");
    shell.pushScreen(AsciiString("Menus/CreditsMenu.wnd"));
    tick();
    ASSERT_EQ(shell.getScreenCount(), 1);
    key(1, false);
    EXPECT_EQ(shell.getScreenCount(), 1) << "the press is claimed, the release pops";
    key(1, true);
    // The screen count is read after an update, once the pop asked for by the release has been
    // carried out.
    update();
    EXPECT_EQ(shell.getScreenCount(), 0);
    EXPECT_EQ(TheCredits, nullptr);
}

} // namespace
