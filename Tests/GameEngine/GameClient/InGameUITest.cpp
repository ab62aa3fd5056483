// The in-game inGame's record and frame: the definition table, the language fonts, the camera
// keys, the money and power windows, reset with a paused popup, and a missing command bar layout.
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameClient/InGameUIFixture.h"
#include "Tests/Support/ScriptedVideo.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Tests::InGameUIFixture;
using Tests::TestInGameUI;

// Adds nothing to the fixture: it names the suite, and the movie tests below derive from it.
class InGameUITest : public InGameUIFixture {};

TEST(InGameUIDefinition, TheFieldTableIsTheSame79RowsAtEveryCall)
{
    // The second call must return the same pointer, so the table is one lasting object and not a
    // copy built per call.
    const FieldParse* table = InGameUIData::getFieldParse();
    EXPECT_EQ(InGameUIData::getFieldParse(), table);
    int rows = 0;
    int captionPositions = 0;
    // A row with a null token ends the table and is not counted, so 79 rows put the last real one
    // at index 78.
    while (table[rows].token != nullptr) {
        captionPositions += std::strcmp(table[rows].token, "MilitaryCaptionPosition") == 0 ? 1 : 0;
        ++rows;
    }
    EXPECT_EQ(rows, 79);
    // This token stands in two rows, so the 79 rows hold at most 78 different names.
    EXPECT_EQ(captionPositions, 2);
    EXPECT_STREQ(table[0].token, "MaxSelectionSize");
    EXPECT_STREQ(table[78].token, "AmbulanceRadiusCursor");
}

TEST(InGameUIDefinition, TheBlockFillsTheRecordInFramesAndPackedColours)
{
    ClientInGameUI ui; // installs the block's reader
    GlobalLanguage language({}, {}, {});
    GlobalLanguage* savedLanguage = TheGlobalLanguageData;
    TheGlobalLanguageData = &language;
    // A reference into the interface, so the block loaded below shows through it without asking
    // again.
    const InGameUIData& data = ui.data();
    // The defaults are checked first and differ from the block's values, so the later checks can
    // pass only if the block was read.
    EXPECT_EQ(data.messageColor2, 0xFFB4B4B4u);
    EXPECT_EQ(data.militaryCaptionPosition.y, 380);
    EXPECT_EQ(data.floatingTextTimeOut, 10u);
    ASSERT_EQ(Tests::loadDefinitions("InGameUI\n  MessageColor1 = R:1 G:2 B:3\n  MessageColor2 = R:4 G:5 B:6 A:7\n"
                                     "  MessageDelayMS = 9000\n  MilitaryCaptionPosition = X:20 Y:300\n"
                                     "  MilitaryCaptionDelayMS = 400\n  FloatingTextTimeOut = 1000\n"
                                     "  FloatingTextMoveUpSpeed = 30\n  FloatingTextVanishRate = 3\n"
                                     "  MilitaryCaptionColor = R:10 G:20 B:30\n"
                                     "  GuardAreaRadiusCursor\n    Texture = SCCGuard\n  End\n"
                                     "  AmbulanceRadiusCursor\n    Texture = SCCAmbulance\n  End\nEnd\n"),
              "");
    TheGlobalLanguageData = savedLanguage;
    // Colours pack as alpha, red, green, blue from the top byte down. Without A the alpha is 255,
    // so R:1 G:2 B:3 gives 0xFF010203, while A:7 on the second colour gives 0x07040506.
    EXPECT_EQ(data.messageColor1, 0xFF010203u);
    EXPECT_EQ(data.messageColor2, 0x07040506u);
    // This delay stays in milliseconds, unlike the floating text time below.
    EXPECT_EQ(data.messageDelayMS, 9000);
    EXPECT_EQ(data.militaryCaptionPosition.x, 20);
    EXPECT_EQ(data.militaryCaptionPosition.y, 300);
    EXPECT_EQ(language.militaryCaptionDelayMS, 400) << "the caption delay is the language's";
    // Times and rates become per-frame values at 30 frames a second: 1000 ms is 30 frames, a speed
    // of 30 a second is 1.0 a frame, and a vanish rate of 3 a second is 0.1 a frame.
    EXPECT_EQ(data.floatingTextTimeOut, 30u);
    EXPECT_FLOAT_EQ(data.floatingTextMoveUpSpeed, 1.0f);
    EXPECT_FLOAT_EQ(data.floatingTextVanishRate, 0.1f);
    // The caption colour is kept as four separate channels instead of a packed number; a missing A
    // again means 255.
    EXPECT_EQ(data.militaryCaptionColor, (RGBAColorInt{10, 20, 30, 255}));
    // Each cursor block fills the slot of its own name, here 4 and 29; slot 1 was not in the text
    // and keeps an empty texture.
    EXPECT_STREQ(data.radiusCursorTemplates[4].texture.str(), "SCCGuard");
    EXPECT_STREQ(data.radiusCursorTemplates[29].texture.str(), "SCCAmbulance");
    EXPECT_TRUE(data.radiusCursorTemplates[1].texture.isEmpty());
}

TEST_F(InGameUITest, ALanguageFontReplacesNameSizeAndBoldnessOnlyWhenItHasAName)
{
    GlobalLanguage language({}, {}, {});
    // The name is empty, so the size 30 and the boldness beside it must be ignored too: the
    // message font stays Arial 10, not bold.
    language.messageFont = FontDesc{AsciiString(""), 30, true};
    language.militaryCaptionFont = FontDesc{AsciiString("Tahoma"), 14, true};
    language.drawableCaptionFont = FontDesc{AsciiString("Verdana"), 9, false};
    GlobalLanguage* savedLanguage = TheGlobalLanguageData;
    TheGlobalLanguageData = &language;
    TestInGameUI& inGame = start();
    // The language can be put back at once, because the fonts are taken over inside start() and
    // the checks read only the interface's own data.
    TheGlobalLanguageData = savedLanguage;
    const InGameUIData& data = inGame.data();
    EXPECT_STREQ(data.messageFont.name.str(), "Arial");
    EXPECT_EQ(data.messageFont.pointSize, 10);
    EXPECT_FALSE(data.messageFont.bold);
    EXPECT_STREQ(data.militaryCaptionFont.name.str(), "Tahoma");
    EXPECT_EQ(data.militaryCaptionFont.pointSize, 14);
    EXPECT_TRUE(data.militaryCaptionFont.bold);
    EXPECT_STREQ(data.drawableCaptionFont.name.str(), "Verdana");
    EXPECT_EQ(data.drawableCaptionFont.pointSize, 9);
}

TEST_F(InGameUITest, OppositeCameraKeysHeldTogetherDoNothing)
{
    struct Case {
        const char* name;
        std::vector<int32_t> keys;
        // Only the direction of the turn is compared, so the size of a rotation step may change
        // without touching this table.
        int angleSign; // -1 left, 0 unchanged, 1 right
        int zoomIns;
        int zoomOuts;
    };
    const Case cases[] = {
        {"rotate left", {COMMAND_KEY_ROTATE_LEFT}, -1, 0, 0},
        {"rotate right", {COMMAND_KEY_ROTATE_RIGHT}, 1, 0, 0},
        {"both rotations", {COMMAND_KEY_ROTATE_LEFT, COMMAND_KEY_ROTATE_RIGHT}, 0, 0, 0},
        {"zoom in", {COMMAND_KEY_ZOOM_IN}, 0, 1, 0},
        {"zoom out", {COMMAND_KEY_ZOOM_OUT}, 0, 0, 1},
        {"both zooms", {COMMAND_KEY_ZOOM_IN, COMMAND_KEY_ZOOM_OUT}, 0, 0, 0},
        {"all four",
         {COMMAND_KEY_ROTATE_LEFT, COMMAND_KEY_ROTATE_RIGHT, COMMAND_KEY_ZOOM_IN, COMMAND_KEY_ZOOM_OUT},
         0,
         0,
         0},
    };
    // One interface serves all the cases, so each pass has to undo what the one before it left
    // behind.
    TestInGameUI& inGame = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rotation case leaves the view turned and a zoom case leaves a count, so both start
        // afresh here.
        view.setAngle(1.0f);
        view.zoomIns = view.zoomOuts = 0;
        for (int32_t key : c.keys)
            inGame.setCommandKey(key, true);
        // A single update, so a held zoom key counts exactly one step.
        advance(1);
        // Keys stay held until they are set to false. Left down, the first case's rotate left
        // would cancel the rotate right of the second.
        for (int32_t key : c.keys)
            inGame.setCommandKey(key, false);
        // Exact equality is meant: with no key or with opposite keys the angle must not be touched
        // at all, not even turned there and back.
        if (c.angleSign == 0)
            EXPECT_EQ(view.getAngle(), 1.0f);
        else
            EXPECT_EQ(view.getAngle() > 1.0f ? 1 : -1, c.angleSign);
        EXPECT_EQ(view.zoomIns, c.zoomIns);
        EXPECT_EQ(view.zoomOuts, c.zoomOuts);
    }
}

TEST_F(InGameUITest, TheMoneyTextIsRebuiltOnlyWhenTheAmountChanges)
{
    table.texts["GUI:ControlBarMoneyDisplay"] = u"$ %d";
    TestInGameUI& inGame = start();
    // Amounts by player index. Player 1 is the local one, player 4 holds the same 100 and player 5
    // a different sum, so a change of player can be told apart from a change of amount.
    inGame.money = {{1, 100}, {4, 100}, {5, 250}};
    GameWindow* money = barWindow("MoneyDisplay");
    ASSERT_NE(money, nullptr);
    advance(1);
    EXPECT_EQ(staticTextContents(money), UnicodeString(u"$ 100"));
    // A new format shows only with a new amount: the same amount keeps the old text, also when the
    // bar switches to another player who holds as much.
    table.texts["GUI:ControlBarMoneyDisplay"] = u"Cash %d";
    advance(1);
    EXPECT_EQ(staticTextContents(money), UnicodeString(u"$ 100"));
    TheControlBar->setObservedPlayerIndex(4);
    advance(1);
    EXPECT_EQ(staticTextContents(money), UnicodeString(u"$ 100"));
    // The amount goes from 100 to 250, so the text is built again and picks up the format that was
    // changed three updates earlier.
    TheControlBar->setObservedPlayerIndex(5);
    advance(1);
    EXPECT_EQ(staticTextContents(money), UnicodeString(u"Cash 250"));
    // Player 5 is still observed; a falling amount rebuilds the text just as a rising one does.
    inGame.money[5] = 75;
    advance(1);
    EXPECT_EQ(staticTextContents(money), UnicodeString(u"Cash 75"));
    // A bar made again observes nobody: its new windows, found again, show the local player's 100.
    inGame.recreateControlBar();
    world.manager.update();
    advance(2);
    ASSERT_NE(barWindow("MoneyDisplay"), nullptr);
    // The window is looked up by name again, since the pointer taken before the bar was recreated
    // belongs to the old windows.
    EXPECT_EQ(std::u16string(staticTextContents(barWindow("MoneyDisplay")).str()), u"Cash 100");
    EXPECT_FALSE(barWindow("PowerWindow")->isHidden());
}

TEST_F(InGameUITest, WithoutAPlayerTheMoneyAndPowerWindowsAreHidden)
{
    // The money map starts empty, so asking for the local player's amount fails and no player
    // counts as shown.
    TestInGameUI& inGame = start();
    GameWindow* money = barWindow("MoneyDisplay");
    GameWindow* power = barWindow("PowerWindow");
    ASSERT_NE(money, nullptr);
    ASSERT_NE(power, nullptr);
    advance(1);
    EXPECT_TRUE(money->isHidden());
    EXPECT_TRUE(power->isHidden());
    inGame.money[1] = 10;
    advance(1);
    EXPECT_FALSE(money->isHidden());
    EXPECT_FALSE(power->isHidden());
    // An observed index of 0 or more is used as it is: for 7 the lookup fails and does not fall
    // back to player 1, who still has 10.
    TheControlBar->setObservedPlayerIndex(7); // a player who is not there
    advance(1);
    EXPECT_TRUE(money->isHidden());
    EXPECT_TRUE(power->isHidden());
}

TEST_F(InGameUITest, ResetDuringAPopupThatPausedTheGameResumesIt)
{
    TestInGameUI& inGame = start();
    // The last two arguments ask for the game and the music to be paused; the fixture records this
    // as "pause with music".
    inGame.showPopupMessage(AsciiString("MAP:Briefing"), 50, 50, 200, 0xFFFFFFFFu, true, true);
    ASSERT_NE(inGame.popupMessageData(), nullptr);
    ASSERT_NE(inGame.popupMessageData()->layout, nullptr);
    // Finding the parent window by its name key shows that the popup's layout was really loaded,
    // beyond the data record existing.
    EXPECT_NE(world.manager.getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(
                                                       "InGamePopupMessage.wnd:InGamePopupMessageParent"))),
              nullptr);
    inGame.reset();
    EXPECT_EQ(inGame.popupMessageData(), nullptr);
    // Exactly one resume follows the one pause, and it carries the same music flag.
    EXPECT_EQ(inGame.pauses, (std::vector<std::string>{"pause with music", "resume with music"}));
    // A popup that did not pause resumes nothing.
    inGame.popupMessage(AsciiString("MAP:Note"), 0, 0, 100, false, false);
    inGame.clearPopupMessage();
    // Still the two entries from before, so neither showing nor clearing this popup touched the
    // pause.
    EXPECT_EQ(inGame.pauses.size(), 2u);
}

// Puts a video display in place of TheDisplay for the length of a test. The display and player are
// destroyed before the base destructor lets the interface go, so a test here should end with its
// movie stopped.
class InGameUIMovieTest : public InGameUITest {
protected:
    InGameUIMovieTest() : m_savedDisplay(TheDisplay) { TheDisplay = &display; }
    ~InGameUIMovieTest() override { TheDisplay = m_savedDisplay; }
    Tests::VideoDisplay display;
    Tests::ScriptedPlayer player;

private:
    Display* m_savedDisplay;
};

TEST_F(InGameUIMovieTest, TheFullScreenMoviePlaysToItsLastFrameAndStops)
{
    TestInGameUI& inGame = start();
    inGame.playMovie(AsciiString("Nowhere"));
    EXPECT_EQ(inGame.videoBuffer(), nullptr) << "a movie that cannot be opened leaves none";
    inGame.playMovie(AsciiString("Portrait"));
    ASSERT_NE(inGame.videoBuffer(), nullptr);
    EXPECT_STREQ(inGame.movieName().str(), "Portrait");
    // Borrowed from the player, and gone once the movie stops; the checks after the last frame
    // therefore ask only the player and the interface.
    Tests::ScriptedStream* stream = player.last;
    stream->due = false;
    advance(2);
    EXPECT_TRUE(stream->rendered.empty()) << "no frame before it is due";
    stream->due = true;
    // Each update draws one due frame, so four updates draw 0 to 3 and leave the stream open for
    // the fifth and last.
    advance(4);
    EXPECT_EQ(stream->rendered, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(player.open_.size(), 1u);
    advance(1); // the last frame: then the movie stops and its stream is closed (and gone)
    EXPECT_TRUE(player.open_.empty());
    EXPECT_EQ(inGame.videoBuffer(), nullptr);
    EXPECT_TRUE(inGame.movieName().isEmpty());
}

TEST_F(InGameUIMovieTest, TheCameoMovieShowsInTheRightPanelAndHoldsItsLastFrame)
{
    TestInGameUI& inGame = start();
    GameWindow* panel = barWindow("RightHUD");
    ASSERT_NE(panel, nullptr);
    inGame.playCameoMovie(AsciiString("Portrait"));
    ASSERT_NE(inGame.cameoVideoBuffer(), nullptr);
    // The panel shows the movie by pointing at the interface's own buffer, so the stop has to
    // clear that pointer as well as close the stream.
    EXPECT_EQ(panel->getInstanceData()->getVideoBuffer(), inGame.cameoVideoBuffer());
    // More updates than the movie has frames: the full-screen movie above closes after five, while
    // this one must stay open and go on drawing.
    advance(8);
    EXPECT_EQ(player.last->rendered.size(), 8u) << "the last frame again and again";
    EXPECT_EQ(player.open_.size(), 1u);
    inGame.stopCameoMovie();
    EXPECT_EQ(panel->getInstanceData()->getVideoBuffer(), nullptr);
    EXPECT_TRUE(player.open_.empty());
    // A recreated bar leaves the stop with nothing dangling.
    inGame.playCameoMovie(AsciiString("Portrait"));
    inGame.recreateControlBar();
    world.manager.update();
    inGame.stopCameoMovie();
    EXPECT_TRUE(player.open_.empty());
    EXPECT_NE(barWindow("RightHUD"), nullptr);
}

TEST_F(InGameUITest, AMissingControlBarLayoutEndsThroughTheFatalReport)
{
    // The fixture's constructor wrote this file, so it has to go before start(), which loads the
    // layout.
    std::filesystem::remove(folder.path("Window/ControlBar.wnd"));
    const std::string crashes = folder.path("Crashes");
    // The statement runs in a child process, so the crash settings made in it do not reach the
    // other tests. What it leaves for the checks below is the report on disk; the empty pattern
    // accepts any error output.
    EXPECT_EXIT(
        {
            setCrashBaseFolder(crashes);
            setFatalMessageFunction([](const char*, const char*) {});
            start();
        },
        ::testing::ExitedWithCode(ReleaseCrashExitCode), "");
    std::string summary;
    for (const auto& entry : std::filesystem::directory_iterator(crashes))
        if (entry.is_directory()) {
            // The report lies in a subfolder of the crash folder, whose name the test does not
            // need to know.
            std::ifstream file(entry.path() / "Summary.txt");
            std::stringstream text;
            text << file.rdbuf();
            summary = text.str();
        }
    // The report names the layout with a backslash, though the test removed the file through a
    // path with a forward slash.
    EXPECT_NE(summary.find("Window\\ControlBar.wnd could not be loaded"), std::string::npos) << summary;
}

} // namespace
