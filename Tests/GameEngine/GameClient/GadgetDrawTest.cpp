/*
 * Runs the gadgets' draw functions against a display that records operations instead of painting,
 * and checks what was drawn, where and in which colour. A test builds a gadget in the fixture's
 * window world, sets looks on it and calls draw(), which empties the record before drawing. It
 * then reads the record, through drawnImages() and count() or directly, or asks the text string
 * for its last position. Text has a fixed width per unit, so positions can be worked out by hand.
 * The last test draws nothing: it compares the sample texture and its image definitions with what
 * they should contain.
 */
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/MeasuredDisplayStrings.h"
#include "Tests/Support/WindowInputDriver.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Tests::RecordedDraw;

constexpr Color Red = 0xFFFF0000u;

// Gadgets drawn by their device callbacks over a recording display; text measures 10 pixels a unit.
class GadgetDrawTest : public ::testing::Test {
protected:
    GadgetDrawTest() : m_savedImages(TheMappedImageCollection), m_savedClient(TheGameClient)
    {
        TheMappedImageCollection = &images;
        strings.unitWidth = 10;
        font.height = 10;
        // The caret's blink state belongs to no single entry and outlives a test, so every test
        // starts it afresh.
        resetTextEntryCaretBlink();
    }
    ~GadgetDrawTest() override
    {
        // Members are destroyed in reverse order, which would take the font, images and strings
        // away before the world. The windows that use them are therefore destroyed here first.
        world.manager.destroyAllWindows();
        TheMappedImageCollection = m_savedImages;
        TheGameClient = m_savedClient;
    }

    // Adds a named image to the collection and remembers its name under the stored pointer, which
    // lets drawnImages() print names. With the default size an end piece drawn from it is 8 pixels
    // wide.
    const Image* image(const std::string& name, int32_t width = 8, int32_t height = 8)
    {
        auto* made = new Image;
        made->setName(AsciiString(name.c_str()));
        made->definition().imageSize = {width, height};
        const Image* stored = images.addImage(made);
        names[stored] = name;
        return stored;
    }
    GameWindow* gadget(uint32_t style, uint32_t status = WIN_STATUS_ENABLED)
    {
        WinInstanceData data;
        data.m_style = style;
        return make(style, status, data);
    }
    // Makes a parentless gadget at 10,20 for the first style bit that matches, or returns null.
    // Default looks are off, so it starts without images or colours and a test sees only what it
    // set itself.
    GameWindow* make(uint32_t style, uint32_t status, WinInstanceData& data)
    {
        GameWindowManager& m = world.manager;
        if (style & GWS_PUSH_BUTTON)
            return m.createPushButton(nullptr, status, 10, 20, 100, 30, &data, &font, false);
        if (style & GWS_RADIO_BUTTON)
            return m.createRadioButton(nullptr, status, 10, 20, 100, 30, &data, nullptr, &font, false);
        if (style & GWS_ENTRY_FIELD)
            return m.createTextEntry(nullptr, status, 10, 20, 110, 30, &data, nullptr, &font, false);
        return nullptr;
    }
    // Emptying the record first limits the later counts to this one draw. Text strings keep their
    // own drawCount, which is not reset here.
    void draw(GameWindow* window)
    {
        world.display.draws.clear();
        window->getDrawFunction()(window, window->getInstanceData());
    }
    // "name x1,y1-x2,y2" of every drawn image.
    std::vector<std::string> drawnImages() const
    {
        std::vector<std::string> out;
        for (const RecordedDraw& d : world.display.draws)
            if (d.operation == "drawImage") {
                // An image that was not made through image() is listed as "?", so an unexpected
                // picture shows up in the comparison instead of being passed over.
                const auto found = names.find(d.image);
                out.push_back((found != names.end() ? found->second : "?") + " " + std::to_string(d.values[0]) + "," +
                              std::to_string(d.values[1]) + "-" + std::to_string(d.values[2]) + "," +
                              std::to_string(d.values[3]));
            }
        return out;
    }
    int32_t count(const std::string& operation) const
    {
        int32_t n = 0;
        for (const RecordedDraw& d : world.display.draws)
            n += d.operation == operation ? 1 : 0;
        return n;
    }

    Tests::WindowTestWorld world;
    Tests::MeasuredDisplayStringManager strings;
    ImageCollection images;
    GameFont font;
    std::map<const Image*, std::string> names;

private:
    ImageCollection* m_savedImages;
    GameClient* m_savedClient;
};

TEST_F(GadgetDrawTest, AButtonClockShowsInTheFrameItWasSetAndTheNextOnly)
{
    GameClient client;
    TheGameClient = &client;
    GameWindow* button = gadget(GWS_PUSH_BUTTON);
    // The frame is set before the clock, because the clock is tied to the frame in which it was
    // set. Set in 40, it is drawn in 40 and 41 and gone in 42.
    client.setFrame(40);
    pushButtonSetClock(button, 30, Red);
    std::vector<int32_t> clocks;
    for (uint32_t frame : {40u, 41u, 42u}) {
        client.setFrame(frame);
        draw(button);
        clocks.push_back(count("drawRemainingPercentClock"));
    }
    EXPECT_EQ(clocks, (std::vector<int32_t>{1, 1, 0}));
}

TEST_F(GadgetDrawTest, UndefinedLookColoursDrawOnlyTheText)
{
    GameWindow* button = gadget(GWS_PUSH_BUTTON);
    button->setText(u"Go");
    draw(button);
    // The display's record stays empty although text is drawn, because the string draws itself and
    // counts that in drawCount.
    EXPECT_TRUE(world.display.draws.empty());
    auto* text = static_cast<Tests::MeasuredDisplayString*>(button->getInstanceData()->getTextDisplayString());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->drawCount, 1);
    // Centred: 20 pixels of text in 100, one line of 10 in 30.
    EXPECT_EQ(text->lastDraw.x, 10 + 50 - 10);
    EXPECT_EQ(text->lastDraw.y, 20 + 15 - 5);

    // Gives the button a fill but still no border colour. The two are independent: one filled
    // rectangle appears and no outline.
    button->setEnabledColor(0, Red);
    draw(button);
    EXPECT_EQ(count("drawFillRect"), 1);
    EXPECT_EQ(count("drawOpenRect"), 0) << "the undefined border is not drawn";
}

TEST_F(GadgetDrawTest, ASelectedRadioButtonTakesHiliteEntriesThreeToFiveEvenDisabled)
{
    // The status leaves out WIN_STATUS_ENABLED, so the button is disabled and its plain look comes
    // from the disabled images.
    GameWindow* radio = gadget(GWS_RADIO_BUTTON, WIN_STATUS_IMAGE);
    const char* parts[] = {"Left", "Centre", "Right"};
    // Disabled entries 0 to 2 hold left, centre and right; the selected look uses the same order
    // three places further on, in hilite entries 3 to 5.
    for (int32_t i = 0; i < 3; ++i) {
        radio->setDisabledImage(i, image(std::string("Disabled") + parts[i]));
        radio->setHiliteImage(i + 3, image(std::string("Selected") + parts[i]));
    }
    draw(radio);
    ASSERT_FALSE(drawnImages().empty());
    EXPECT_EQ(drawnImages().front(), "DisabledLeft 10,20-18,50");
    radio->setState(WIN_STATE_SELECTED);
    draw(radio);
    const std::vector<std::string> drawn = drawnImages();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "SelectedLeft 10,20-18,50");
    // The button spans x 10 to 110, so the 8 pixel right piece starts at 102. The pieces between
    // the ends are checked by name only.
    EXPECT_EQ(drawn.back(), "SelectedRight 102,20-110,50");
    for (const std::string& piece : drawn)
        EXPECT_EQ(piece.rfind("Selected", 0), 0u) << piece;
}

// The entry is 110 wide from x 10, with 5 pixels kept free on either side. Both long texts fit an
// end at 2 + 50 + (width modulo 50) from the area's left edge: 130 gives 2 + 50 + 30 = 82, and 200
// gives 52. Shorter text simply starts at 2.
TEST_F(GadgetDrawTest, ALongEntryTextShowsItsEnd)
{
    GameWindow* entry = gadget(GWS_ENTRY_FIELD);
    entry->setEnabledTextColors(Red, 0);
    struct Case {
        int32_t units;
        int32_t x; // relative to the area's left edge ax = 15
    };
    // The area is 100 wide: 130 pixels start at ax - 48 and end at ax + 82; 90 start at ax + 2;
    // 200 pixels, a whole number of half areas, end at ax + 52.
    for (const Case c : {Case{13, -48}, Case{9, 2}, Case{20, -148}}) {
        // One entry serves all cases, so each put has to replace the earlier text. At 10 pixels a
        // unit, 13 units make 130 pixels.
        textEntryPut(entry, UnicodeString(std::u16string(static_cast<size_t>(c.units), u'm').c_str()));
        draw(entry);
        const auto* text = static_cast<Tests::MeasuredDisplayString*>(gadgetRecord<TextEntryData>(entry)->text);
        EXPECT_EQ(text->lastDraw.x, 15 + c.x) << c.units;
    }
}

TEST_F(GadgetDrawTest, TheCaretShowsOnlyWithFocusAndBlinksEvery16Steps)
{
    GameWindow* entry = gadget(GWS_ENTRY_FIELD);
    entry->setEnabledTextColors(Red, 0);
    entry->setHiliteTextColors(Red, 0); // the focused entry is hilited
    Tests::FakeClock clock;
    setEngineClock(&clock);
    // One step of the blink: the clock moves 33 milliseconds, the frame time is updated from it,
    // and only then is the entry drawn. A fill whose third value is 2 is taken to be the caret.
    const auto caretDrawn = [&] {
        clock.advanceMilliseconds(33);
        updateFrameTimeScale();
        draw(entry);
        for (const RecordedDraw& d : world.display.draws)
            if (d.operation == "drawFillRect" && d.values[2] == 2)
                return true;
        return false;
    };
    std::string unfocused;
    for (int i = 0; i < 16; ++i)
        unfocused += caretDrawn() ? '|' : '.';
    EXPECT_EQ(unfocused, std::string(16, '.'));

    world.manager.setFocus(entry);
    // The unfocused draws above went through the same steps, so the blink state is reset to make
    // the pattern start at a known point.
    resetTextEntryCaretBlink();
    std::string blinking;
    for (int i = 0; i < 32; ++i)
        blinking += caretDrawn() ? '|' : '.';
    // The engine holds a pointer to the local clock, which must be withdrawn before the clock goes
    // out of scope.
    setEngineClock(nullptr);
    // From a reset the caret is hidden for 8 steps and then shown for 8, which gives the period of
    // 16.
    EXPECT_EQ(blinking, "........||||||||........||||||||");
}

TEST_F(GadgetDrawTest, ASelectedRowNeedsAllFourHighlightImages)
{
    WinInstanceData data;
    data.m_style = GWS_SCROLL_LISTBOX;
    ListBoxData record;
    record.listLength = 4;
    record.columns = 1;
    GameWindow* list = world.manager.createListBox(nullptr, WIN_STATUS_ENABLED | WIN_STATUS_IMAGE | WIN_STATUS_ONE_LINE,
                                                   10, 20, 100, 60, &data, &record, &font, false);
    ASSERT_NE(list, nullptr);
    listBoxAddText(list, u"one", Red);
    listBoxAddText(list, u"two", Red);
    listBoxSelect(list, 1);
    for (int32_t i = 1; i <= 3; ++i)
        list->setEnabledImage(i, image("Highlight" + std::to_string(i)));
    draw(list);
    EXPECT_TRUE(drawnImages().empty()) << "entry 4 is missing";
    list->setEnabledImage(4, image("Highlight4"));
    draw(list);
    const std::vector<std::string> drawn = drawnImages();
    ASSERT_FALSE(drawn.empty());
    // Row 1 starts 11 pixels down the rows, which start 4 below the top.
    EXPECT_EQ(drawn.front(), "Highlight1 11,35-19,46");
}

TEST_F(GadgetDrawTest, TabsBeyondTheCountAreNotDrawnAndADisabledTabUsesTheDisabledLooks)
{
    WinInstanceData data;
    data.m_style = GWS_TAB_CONTROL;
    TabControlData record;
    record.tabCount = 3;
    record.tabWidth = 20;
    record.tabHeight = 10;
    // Tab 0 is disabled through its pane while the control itself stays enabled, so the choice of
    // look has to be made per tab.
    record.subPaneDisabled[0] = true;
    GameWindow* tabs =
        world.manager.createTabControl(nullptr, WIN_STATUS_ENABLED, 0, 0, 200, 100, &data, &record, &font, false);
    ASSERT_NE(tabs, nullptr);
    const Color enabled[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u};
    // Entry i + 1 holds the look of tab i. Entry 0 is left undefined and adds no fill, and entry 4
    // belongs to a fourth tab that tabCount rules out. Green hilite colours would expose a wrongly
    // chosen look.
    for (int32_t i = 1; i <= 4; ++i) {
        tabs->setEnabledColor(i, enabled[i]);
        tabs->setHiliteColor(i, 0xFF00FF00u);
        tabs->setDisabledColor(i, 0xFF808080u);
    }
    draw(tabs);
    std::vector<uint32_t> fills;
    for (const RecordedDraw& d : world.display.draws)
        if (d.operation == "drawFillRect")
            fills.push_back(d.colours[0]);
    // Tab 0 is shown but disabled, tab 1 shown... only three tabs, the fourth entry never drawn.
    EXPECT_EQ(fills, (std::vector<uint32_t>{0xFF808080u, enabled[2], enabled[3]}));
}

// Reads a file below the source directory named in the environment, or below the current directory
// when the variable is not set. The test treats an empty result as a missing file.
std::string sourceFile(const std::string& relative)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return Tests::readFileText(std::string(root != nullptr ? root : ".") + "/" + relative);
}

TEST_F(GadgetDrawTest, TheSampleGadgetArtRegeneratesAndNamesTheDefaultLooks)
{
    // scripts/write-sample-art.sh: 64 x 64, 32 bits, rows from the top, a ramp from red to teal.
    ArtWriter::TgaDescription texture;
    texture.topDown = true;
    texture.width = 64;
    texture.height = 64;
    texture.bitsPerPixel = 32;
    texture.fill =
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0x40, 0x20, 0xFF}, ArtWriter::Rgba{0x20, 0xC0, 0xA0, 0xFF});
    const std::string committed = sourceFile("SampleData/Art/Textures/SampleGadgets.tga");
    ASSERT_FALSE(committed.empty()) << "no sample gadget texture (is ORVANE_SOURCE_DIR set?)";
    // The whole files are compared byte for byte. EXPECT_TRUE on the comparison keeps a failure
    // from printing both binary files into the test output.
    EXPECT_TRUE(ArtWriter::Write_Tga(texture) == committed) << "run scripts/write-sample-art.sh";

    // An empty string means that the definitions loaded without an error. They arrive in the
    // fixture's collection because the constructor pointed the global at it.
    ASSERT_EQ(Tests::loadDefinitions(sourceFile("SampleData/Data/INI/MappedImages/TextureSize_512/SampleGadgets.ini")),
              "");
    struct Piece {
        const char* name;
        int32_t width, height;
    };
    for (const Piece p :
         {Piece{"PushButtonEnabled", 16, 16}, Piece{"CheckBoxEnabledBoxUnselected", 16, 16},
          Piece{"ProgressBarEnabledLeftEnd", 8, 16}, Piece{"ProgressBarEnabledRightEnd", 8, 16},
          Piece{"ProgressBarEnabledRepeatingCenter", 8, 16}, Piece{"ProgressBarEnabledBarRightEnd", 8, 16},
          Piece{"ProgressBarEnabledBarRepeatingCenter", 8, 16}}) {
        const Image* found = images.findImageByName(AsciiString(p.name));
        ASSERT_NE(found, nullptr) << p.name;
        EXPECT_EQ(found->getImageSize(), (ICoord2D{p.width, p.height})) << p.name;
    }
}

} // namespace
