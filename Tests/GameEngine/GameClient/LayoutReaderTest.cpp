/*
 * Feeds small layout texts to the layout reader and checks the windows, gadget records and log
 * lines that result. Most tests build a text from the rect(), window() and file() helpers, pass it
 * to the fixture's load() and inspect the first window returned, with a WindowLayoutInfo
 * collecting the top-level windows and callback names where they matter. Windows stay in the
 * shared manager between loads, so tests that look at the whole window list destroy the old ones
 * and run update() first. The last tests go through the manager's loadLayout() instead and cover
 * the layout object built from a file.
 */
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Tests::LayoutReaderTest;
using Tests::WindowLayoutTest;

// Runs the reader on a display wider than the 4:3 shape the layouts are written for, so that
// scaling and centring give different numbers from the plain corners.
class WideLayoutReaderTest : public LayoutReaderTest {
protected:
    WideLayoutReaderTest() : LayoutReaderTest(1600, 900) {}
};

TEST_F(WideLayoutReaderTest, FullScreenCoversTheDisplayUnlessTheFirstImageIsTheRuler)
{
    // The two texts differ in the image name alone, so the change of rectangle can come from
    // nothing else.
    const std::string noImage = "  ENABLEDDRAWDATA = IMAGE: NoImage, COLOR: 1 2 3 255, BORDERCOLOR: 0 0 0 255;\n";
    const std::string ruler = "  ENABLEDDRAWDATA = IMAGE: mainmenuruler, COLOR: 1 2 3 255, BORDERCOLOR: 0 0 0 255;\n";
    GameWindow* plain = load(file(window("USER", rect(0, 0, 800, 600), noImage)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(screenRect(plain), (IRegion2D{{0, 0}, {1600, 900}}));

    GameWindow* ruled = load(file(window("USER", rect(0, 0, 800, 600), ruler)));
    ASSERT_NE(ruled, nullptr);
    // Scale 1.5 and offset 200: the scaled rectangle, not the whole display.
    EXPECT_EQ(screenRect(ruled), (IRegion2D{{200, 0}, {1400, 900}}));
}

TEST_F(WideLayoutReaderTest, CornersAreScaledAndCentred)
{
    GameWindow* box = load(file(window("USER", rect(100, 100, 200, 200), "")));
    ASSERT_NE(box, nullptr);
    // The scale is the smaller of 1600/800 and 900/600, which is 1.5, and the spare width of 400
    // is halved to an offset of 200. So x 100 becomes 100 * 1.5 + 200 = 350, and y 100 becomes 150
    // with no offset.
    EXPECT_EQ(screenRect(box), (IRegion2D{{350, 150}, {500, 300}}));

    // A child is placed relative to its parent.
    GameWindow* parent =
        load(file(window("USER", rect(100, 100, 300, 300),
                         "CHILD\n" + window("USER", rect(120, 110, 140, 130), "") + "ENDALLCHILDREN\n")));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(parent->getFirstChild(), nullptr);
    // The file gives a child's corners in the same creation coordinates as its parent's, not as
    // offsets: 120 * 1.5 + 200 = 380 and 110 * 1.5 = 165 on the screen.
    EXPECT_EQ(screenRect(parent->getFirstChild()), (IRegion2D{{380, 165}, {410, 195}}));
}

TEST_F(LayoutReaderTest, StatusAndStyleBitNames)
{
    struct Case {
        const char* status;
        uint32_t bits;
    };
    // A leading NULL gives no bits even with ENABLED behind it, names match in either case, and an
    // unknown name is skipped without stopping the ones after it: 0x8 and 0x10 both arrive in the
    // last case.
    for (const Case& c : {Case{"NULL", 0u}, Case{"NULL+ENABLED", 0u}, Case{"ENABLED+image", 0x8u | 0x80u},
                          Case{"ENABLED+NOSUCHBIT+HIDDEN", 0x8u | 0x10u}}) {
        SCOPED_TRACE(c.status);
        GameWindow* w = load(file(window("USER", rect(0, 0, 10, 10), std::string("  STATUS = ") + c.status + ";\n")));
        ASSERT_NE(w, nullptr);
        // The destroyed bit is not part of what the statement names, so it is left out of the
        // comparison.
        EXPECT_EQ(w->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_DESTROYED), c.bits);
    }
}

TEST_F(LayoutReaderTest, ListBoxDataWithAndWithoutScrollIfAtEnd)
{
    // Returns the record inside the loaded window, not a copy, so the window has to outlive the
    // pointer. The second load leaves the first window standing, which lets both records be
    // compared afterwards.
    const auto listOf = [&](const std::string& data) -> const ListBoxData* {
        GameWindow* w = load(file(window("SCROLLLISTBOX", rect(0, 0, 200, 200), "  LISTBOXDATA = " + data + ";\n")));
        return w != nullptr ? gadgetRecord<ListBoxData>(w) : nullptr;
    };
    const ListBoxData* with =
        listOf("LENGTH: 20, AUTOSCROLL: 1, SCROLLIFATEND: 1, AUTOPURGE: 1, SCROLLBAR: 0, "
               "MULTISELECT: 1, COLUMNS: 2, COLUMNSWIDTH%: 30, COLUMNSWIDTH%: 70, FORCESELECT: 1");
    // The same statement with SCROLLIFATEND left out. The fields behind it must still land in
    // their own places instead of moving up by one.
    const ListBoxData* without =
        listOf("LENGTH: 20, AUTOSCROLL: 1, AUTOPURGE: 1, SCROLLBAR: 0, "
               "MULTISELECT: 1, COLUMNS: 2, COLUMNSWIDTH%: 30, COLUMNSWIDTH%: 70, FORCESELECT: 1");
    for (const ListBoxData* list : {with, without}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->listLength, 20);
        EXPECT_TRUE(list->autoScroll);
        EXPECT_TRUE(list->autoPurge);
        EXPECT_FALSE(list->scrollBar);
        EXPECT_TRUE(list->multiSelect);
        EXPECT_EQ(list->columns, 2);
        EXPECT_EQ(list->columnWidthPercent, (std::vector<int32_t>{30, 70}));
        EXPECT_TRUE(list->forceSelect);
    }
    EXPECT_TRUE(with->scrollIfAtEnd);
    // The missing field reads as false; the AUTOPURGE value that follows is not taken for it.
    EXPECT_FALSE(without->scrollIfAtEnd);
}

TEST_F(LayoutReaderTest, GadgetKeywordOnAnotherKindChangesNothing)
{
    // The list box statement comes first on purpose: it must be passed over whole, so that the
    // slider's own statement behind it is still read.
    GameWindow* slider = load(file(window("HORZSLIDER", rect(0, 0, 200, 20),
                                          "  LISTBOXDATA = LENGTH: 5, AUTOSCROLL: 1;\n"
                                          "  SLIDERDATA = MINVALUE: 5, MAXVALUE: 5;\n")));
    ASSERT_NE(slider, nullptr);
    const SliderData* data = gadgetRecord<SliderData>(slider);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->minVal, 5);
    EXPECT_EQ(data->maxVal, 6) << "a maximum not above the minimum becomes minimum + 1";

    GameWindow* list =
        load(file(window("SCROLLLISTBOX", rect(0, 0, 100, 100),
                         "  LISTBOXDATA = LENGTH: 7, AUTOSCROLL: 0;\n  SLIDERDATA = MINVALUE: 1, MAXVALUE: 9;\n"
                         "  TEXTENTRYDATA = MAXLEN: 3;\n")));
    ASSERT_NE(list, nullptr);
    // Here the foreign statements come after the right one, and the length of 7 shows that neither
    // wrote into the list box record.
    EXPECT_EQ(gadgetRecord<ListBoxData>(list)->listLength, 7);
}

TEST_F(LayoutReaderTest, VersionOneHasNoLayoutBlock)
{
    // Version 1 goes straight from the version line to the windows, and the three callback names
    // are filled in as [None].
    WindowLayoutInfo info;
    GameWindow* w = load("FILE_VERSION = 1;\n" + window("USER", rect(0, 0, 10, 10), ""), &info);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(info.initNameString.str(), "[None]");
    EXPECT_STREQ(info.updateNameString.str(), "[None]");
    EXPECT_STREQ(info.shutdownNameString.str(), "[None]");
    EXPECT_EQ(info.initFunc, nullptr);
    EXPECT_EQ(info.windows, (std::vector<GameWindow*>{w}));

    WindowLayoutInfo named;
    ASSERT_NE(load("FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\n  LAYOUTINIT = MyInit;\nENDLAYOUTBLOCK\n" +
                       window("USER", rect(0, 0, 10, 10), ""),
                   &named),
              nullptr);
    EXPECT_STREQ(named.initNameString.str(), "MyInit") << "the name is kept though no function has it";
    // A block that leaves a callback out gives an empty name, unlike the [None] of version 1.
    EXPECT_STREQ(named.updateNameString.str(), "");
    EXPECT_EQ(named.initFunc, nullptr);

    // A refused file must not write into the caller's info, so a name set beforehand has to
    // survive the load.
    WindowLayoutInfo untouched;
    untouched.initNameString = AsciiString("kept");
    EXPECT_EQ(load("FILE_VERSION = 2;\n" + window("USER", rect(0, 0, 10, 10), ""), &untouched), nullptr)
        << "version 2 needs its layout block";
    EXPECT_STREQ(untouched.initNameString.str(), "kept");
}

TEST_F(LayoutReaderTest, TextLabelOf128CharactersFailsItsWindow)
{
    // 127 characters is the longest label kept, and it is kept whole.
    const std::string label127(127, 'a');
    GameWindow* accepted = load(file(window("USER", rect(0, 0, 10, 10), "  TEXT = \"" + label127 + "\";\n")));
    ASSERT_NE(accepted, nullptr);
    EXPECT_STREQ(accepted->getInstanceData()->m_textLabelString.str(), label127.c_str());

    WindowLayoutInfo info;
    GameWindow* next = load(file(window("USER", rect(0, 0, 10, 10), "  TEXT = \"" + std::string(128, 'a') + "\";\n") +
                                 window("USER", rect(0, 0, 20, 20), "  NAME = \"Second\";\n")),
                            &info);
    // The failure costs one window, not the file: reading goes on behind the failing block, and
    // load() returns the first window that was really made.
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->getInstanceData()->m_decoratedNameString.str(), "Second") << "the failing window is left out";
    EXPECT_EQ(info.windows.size(), 1u);
}

TEST_F(LayoutReaderTest, RadioButtonsOfOneFileShareAScreen)
{
    GameWindow* a = load(file(
        window("RADIOBUTTON", rect(0, 0, 10, 10), "  NAME = \"First.wnd:RadioA\";\n  RADIOBUTTONDATA = GROUP: 3;\n")));
    GameWindow* b = load(file(
        window("RADIOBUTTON", rect(0, 0, 10, 10), "  NAME = \"First.wnd:RadioB\";\n  RADIOBUTTONDATA = GROUP: 3;\n")));
    GameWindow* c = load(file(
        window("RADIOBUTTON", rect(0, 0, 10, 10), "  NAME = \"Second.wnd:RadioA\";\n  RADIOBUTTONDATA = GROUP: 3;\n")));
    // All three buttons have group 3 and come from separate loads under the same default layout
    // name. What tells the screens apart is the part of NAME before the colon.
    ASSERT_TRUE(a && b && c);
    const auto* ra = gadgetRecord<RadioButtonData>(a);
    const auto* rb = gadgetRecord<RadioButtonData>(b);
    const auto* rc = gadgetRecord<RadioButtonData>(c);
    EXPECT_EQ(ra->group, 3);
    EXPECT_EQ(ra->screen, rb->screen);
    EXPECT_NE(ra->screen, rc->screen);
}

TEST_F(LayoutReaderTest, FontsNamedSizedAndRefused)
{
    struct Case {
        const char* statement;
        int32_t size; // 0: no font set
    };
    // Sizes that are negative, above 100 or beyond 32 bits are refused rather than clamped.
    // 2147483648 is one more than an int32_t holds, so it must not wrap round to some other size.
    for (const Case& c :
         {Case{"NAME: \"Arial\", SIZE: 12, BOLD: 1", 12}, Case{"NAME: \"Arial\", SIZE: -5, BOLD: 0", 0},
          Case{"NAME: \"Arial\", SIZE: 2147483648, BOLD: 0", 0}, Case{"NAME: \"Arial\", SIZE: 101", 0}}) {
        SCOPED_TRACE(c.statement);
        GameWindow* w = load(file(window("USER", rect(0, 0, 10, 10), std::string("  FONT = ") + c.statement + ";\n")));
        // A refused font leaves the window itself in place, just without a font.
        ASSERT_NE(w, nullptr);
        if (c.size == 0) {
            EXPECT_EQ(w->getFont(), nullptr);
        } else {
            ASSERT_NE(w->getFont(), nullptr);
            EXPECT_EQ(w->getFont()->pointSize, c.size);
            EXPECT_TRUE(w->getFont()->bold);
        }
    }
}

TEST_F(LayoutReaderTest, PartLooksCarryOverToTheNextFile)
{
    // The order of the two loads matters: this one sets the look of the thumb, and the next file
    // has no thumb statement at all.
    ASSERT_NE(
        load(file(window("HORZSLIDER", rect(0, 0, 200, 20),
                         "  SLIDERTHUMBENABLEDDRAWDATA = IMAGE: Frame, COLOR: 9 8 7 255, BORDERCOLOR: 1 1 1 255;\n"))),
        nullptr);
    GameWindow* later = load(file(window("HORZSLIDER", rect(0, 0, 200, 20), "")));
    ASSERT_NE(later, nullptr);
    // The reader makes the thumb itself as the slider's child; neither file declares one.
    GameWindow* thumb = later->getFirstChild();
    ASSERT_NE(thumb, nullptr);
    const WinDrawData& look = thumb->getInstanceData()->m_enabledDrawData[0];
    ASSERT_NE(look.image, nullptr);
    EXPECT_STREQ(look.image->getName().str(), "Frame");
    // The four numbers are red, green, blue and alpha, stored with alpha on top: 9 8 7 255 becomes
    // 0xFF090807.
    EXPECT_EQ(look.color, 0xFF090807u);
}

// ---- hostile files ----

TEST_F(LayoutReaderTest, NestingDeeperThanNineParentsFails)
{
    // Builds from the inside out: one innermost window, wrapped depth - 1 times, so nested(10) has
    // nine parents above the deepest window.
    const auto nested = [&](int depth) {
        std::string text = window("USER", rect(0, 0, 10, 10), "", "END\n");
        for (int i = 1; i < depth; ++i)
            text = window("USER", rect(0, 0, 10, 10), "CHILD\n" + text + "ENDALLCHILDREN\n");
        return file(text);
    };
    GameWindow* top = load(nested(10));
    ASSERT_NE(top, nullptr) << "nine parents above the deepest window";
    int depth = 1;
    for (GameWindow* w = top->getFirstChild(); w != nullptr; w = w->getFirstChild())
        ++depth;
    EXPECT_EQ(depth, 10);
    // The window list must be empty before the second load, because the checks below expect a
    // single window in the whole list.
    world.manager.destroyAllWindows();
    world.manager.update();

    // The tenth parent fails: every window around it goes, and the innermost block, read after
    // the failure, stands alone at the top level.
    GameWindow* alone = load(nested(11));
    // The windows given up during the load are out of the list once update() has run.
    world.manager.update();
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getFirstChild(), nullptr);
    EXPECT_EQ(world.manager.getWindowList(), alone);
    EXPECT_EQ(alone->getNext(), nullptr);
}

TEST_F(LayoutReaderTest, FailingChildTakesItsParentAndNothingLandsUnderIt)
{
    WindowLayoutInfo info;
    const std::string text =
        file(window("USER", rect(0, 0, 100, 100),
                    "  NAME = \"Parent\";\nCHILD\n" +
                        window("USER", rect(0, 0, 10, 10), "  TEXT = \"" + std::string(200, 'x') + "\";\n") +
                        window("USER", rect(0, 0, 10, 10), "  NAME = \"Orphan\";\n") + "ENDALLCHILDREN\n"));
    // The 200-character label fails the first child, which takes Parent with it. Orphan stands
    // inside the same CHILD block but has no parent left to go under.
    GameWindow* first = load(text, &info);
    ASSERT_NE(first, nullptr) << "the window after the failing child is read at the top level";
    EXPECT_STREQ(first->getInstanceData()->m_decoratedNameString.str(), "Orphan");
    EXPECT_EQ(first->getParent(), nullptr);
    world.manager.update();
    EXPECT_EQ(world.manager.getWindowList(), first);
    // With no neighbour and no parent, Orphan is all that remains: Parent and the failed child are
    // both gone.
    EXPECT_EQ(first->getNext(), nullptr);
}

TEST_F(LayoutReaderTest, CutAndOversizedInputIsReadSafely)
{
    const std::string whole =
        file(window("PUSHBUTTON", rect(0, 0, 50, 20),
                    "  NAME = \"Cut\";\n  TEXT = \"Label\";\n  ENABLEDDRAWDATA = IMAGE: Frame, COLOR: 1 2 3 4;\n"));
    // Tries each prefix from the empty text to the whole file, so the text ends at each possible
    // byte, in the middle of words and quotes too. No result is expected of a single prefix; the
    // loop has to get through them all.
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        load(whole.substr(0, size));
        // Some prefixes leave windows behind, so they are cleared before the next one is read.
        world.manager.destroyAllWindows();
        world.manager.update();
    }
    EXPECT_EQ(load("SHORT"), nullptr) << "shorter than the version label";

    GameWindow* w = load(file(window("USER", rect(0, 0, 10, 10), "  NAME = \"" + std::string(1000, 'n') + "\" ;\n")));
    ASSERT_NE(w, nullptr);
    // An over-long name is cut to 255 characters and its window stays, whereas an over-long TEXT
    // label fails the window.
    EXPECT_EQ(w->getInstanceData()->m_decoratedNameString.getLength(), 255) << "names are bounded";
}

// Each damaged file: the top-level windows that stay (all others destroyed) and the one log line
// that says what was left out, with its file and line.
TEST_F(LayoutReaderTest, DamagedLayoutsLeaveOutWhatIsBrokenAndSayWhy)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> windows; // names of the top-level windows left, in file order
        std::string logLine;              // a line of the engine log, after "Layout <name>, line "
        // Extra checks on the first window. They run before the windows are destroyed, and not at
        // all when load() returns null.
        std::function<void(GameWindow*)> check = nullptr;
    };
    const std::string after = window("USER", rect(0, 0, 10, 10), "  NAME = \"After\";\n");
    // Names the levels from the outside in: with depth 11 the outermost window is Level1, the
    // tenth is Level10 and the innermost is Deepest.
    const auto nested = [&](int depth) {
        std::string text = window("USER", rect(0, 0, 10, 10), "  NAME = \"Deepest\";\n");
        for (int i = 1; i < depth; ++i)
            text = window("USER", rect(0, 0, 10, 10),
                          "  NAME = \"Level" + std::to_string(depth - i) + "\";\nCHILD\n" + text + "ENDALLCHILDREN\n");
        return text;
    };
    // Lines 1 to 3 are the version line and the layout block; a window block is "WINDOW", its kind,
    // its rectangle, then its own lines.
    const Case cases[] = {
        {"Percent.wnd",
         file(window("SCROLLLISTBOX", rect(0, 0, 200, 100),
                     "  NAME = \"List\";\n  LISTBOXDATA = LENGTH: 5, AUTOSCROLL: 0, AUTOPURGE: 0, SCROLLBAR: 0, "
                     "MULTISELECT: 0, COLUMNS: 2, COLUMNSWIDTH%: 2147483648, COLUMNSWIDTH%: -40, FORCESELECT: 0;\n")),
         {"List"},
         "",
         [](GameWindow* list) {
             const ListBoxData* data = gadgetRecord<ListBoxData>(list);
             ASSERT_NE(data, nullptr);
             // Percentages are held to 0 to 100, so the huge one becomes 100 and -40 becomes 0. In
             // a list 200 wide that makes columns of 200 and 0 pixels.
             EXPECT_EQ(data->columnWidthPercent, (std::vector<int32_t>{100, 0}));
             EXPECT_EQ(data->columnWidth, (std::vector<int32_t>{200, 0}));
         }},
        {"Columns.wnd",
         file(window("SCROLLLISTBOX", rect(0, 0, 200, 100),
                     "  NAME = \"Wide\";\n  LISTBOXDATA = LENGTH: 0, AUTOSCROLL: 0, AUTOPURGE: 0, SCROLLBAR: 0, "
                     "MULTISELECT: 0, COLUMNS: 99999, W: 10, W: 20, W: 30;\n")),
         {"Wide"},
         "",
         [](GameWindow* list) {
             const ListBoxData* data = gadgetRecord<ListBoxData>(list);
             ASSERT_NE(data, nullptr);
             // The column count is capped at 64 and the width list follows the capped count, not
             // the 99999 in the file.
             EXPECT_EQ(data->columns, 64);
             EXPECT_EQ(data->listLength, 1) << "a length below 1 becomes 1";
             std::vector<int32_t> percents(64, 0);
             percents[0] = 10, percents[1] = 20, percents[2] = 30;
             EXPECT_EQ(data->columnWidthPercent, percents) << "the missing widths are 0";
         }},
        {"Long.wnd",
         file(window("USER", rect(0, 0, 10, 10),
                     "  NAME = \"Long.wnd:" + std::string(2040, 'n') +
                         " NAME = \"Long.wnd:Injected\" END WINDOW WINDOWTYPE = USER; SCREENRECT = UPPERLEFT: 0 0, "
                         "BOTTOMRIGHT: 5 5, CREATIONRESOLUTION: 800 600; NAME = \"Long.wnd:Injected2\";\n") +
              after),
         {"After"},
         "7: a statement longer than 2047 bytes; the window is left out"},
        {"Tabs.wnd",
         file(window("TABCONTROL", rect(0, 0, 100, 100),
                     "  NAME = \"Tabs\";\n  TABCONTROLDATA = TABORIENTATION: 0, TABEDGE: 0, TABWIDTH: 99999, "
                     "TABHEIGHT: 70000, TABCOUNT: 8, PANEBORDER: 70000, PANEDISABLED: 0;\n")),
         {"Tabs"},
         "",
         [](GameWindow* tabs) {
             const TabControlData* data = gadgetRecord<TabControlData>(tabs);
             ASSERT_NE(data, nullptr);
             // Sizes above 65535 are held to 65535.
             EXPECT_EQ(data->paneBorder, 65535);
             EXPECT_EQ(data->tabWidth, 65535);
             int panes = 0;
             for (GameWindow* pane = tabs->getFirstChild(); pane != nullptr; pane = pane->getNext(), ++panes) {
                 // A border of 65535 on both sides leaves nothing of a control 100 wide, and the
                 // pane size stops at 0 instead of going negative.
                 EXPECT_EQ(pane->getWidth(), 0);
                 EXPECT_EQ(pane->getHeight(), 0);
             }
             EXPECT_EQ(panes, 8);
         }},
        {"Styled.wnd",
         file(window(
             "HORZSLIDER", rect(0, 0, 200, 20),
             "  NAME = \"Slider\";\n  STYLE = ENTRYFIELD+SCROLLLISTBOX+MOUSETRACK;\n  FONT = NAME: \"Arial\", SIZE: 9;\n")),
         {"Slider"},
         "",
         [](GameWindow* slider) {
             // The kind names in STYLE are dropped, since the slider bit comes from the window's
             // declared kind. MOUSETRACK names no kind and is kept.
             EXPECT_EQ(slider->getStyle(), static_cast<uint32_t>(GWS_HORZ_SLIDER | GWS_MOUSE_TRACK))
                 << "the style names the window's own kind alone";
         }},
        {"Cut.wnd",
         file(window("USER", rect(0, 0, 10, 10), "  NAME = \"Before\";\n") +
              window("USER", rect(0, 0, 100, 100), "  NAME = \"Parent\";\nCHILD\n", "") +
              window("USER", rect(0, 0, 10, 10), "  NAME = \"Child\";\n", "")),
         {},
         "9: the file ends inside the window that starts here; the file is refused"},
        {"Label.wnd",
         file(window("USER", rect(0, 0, 10, 10), "  NAME = \"Label\";\n  TEXT = \"" + std::string(128, 'x') + "\";\n") +
              after),
         {"After"},
         "8: a TEXT label of 128 characters or more; window \"Label\" is left out"},
        {"Kind.wnd",
         file(window("GIZMO", rect(0, 0, 10, 10), "  NAME = \"Gizmo\";\n") + after),
         {"After"},
         "4: an unknown kind \"GIZMO\"; window \"Gizmo\" is left out"},
        {"Deep.wnd",
         file(nested(11)),
         {"Deepest"},
         "49: children nested deeper than 9 parents; window \"Level10\" is left out"},
        {"NoBlock.wnd",
         "FILE_VERSION = 2;\n" + after,
         {},
         "2: no layout block (STARTLAYOUTBLOCK) after the version line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps lines from earlier loads, so a case that should log nothing is judged by
        // an unchanged count. Each case has its own file name, which keeps the counts apart.
        const std::size_t linesBefore = Log_Lines_Containing(std::string("Layout ") + c.name);
        WindowLayoutInfo info;
        GameWindow* first = load(c.text, &info, c.name);
        // Must run before the list is walked, or windows already given up could still be counted
        // as left.
        world.manager.update();
        std::vector<std::string> left;
        for (GameWindow* w = world.manager.getWindowList(); w != nullptr; w = w->getNext())
            left.insert(left.begin(), w->getInstanceData()->m_decoratedNameString.str());
        EXPECT_EQ(left, c.windows);
        EXPECT_EQ(first != nullptr, !c.windows.empty());
        if (c.logLine.empty())
            EXPECT_EQ(Log_Lines_Containing(std::string("Layout ") + c.name), linesBefore);
        else
            EXPECT_EQ(Log_Lines_Containing(std::string("Layout ") + c.name + ", line " + c.logLine), 1u);
        if (c.check && first != nullptr)
            c.check(first);
        world.manager.destroyAllWindows();
        world.manager.update();
    }
}

TEST_F(LayoutReaderTest, ChildCreatedCallbackMayLoadAnotherLayout)
{
    // The callback is a plain function pointer and captures nothing, so it reaches the test
    // through statics. They outlive the test body and are set afresh on each run.
    static LayoutReaderTest* self = nullptr;
    static std::vector<int32_t> created;
    self = this;
    created.clear();
    struct Hook {
        static WindowMsgHandledType input(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData)
        {
            // Outer receives this message for its children, with the child's id in data1.
            if (message != WMSG_CHILD_CREATED)
                return MSG_IGNORED;
            created.push_back(static_cast<int32_t>(data1));
            // The id is stored before the nested load, and the size check limits that load to the
            // first child, A. The outer reader is then halfway through Outer's children, with B
            // still to come.
            if (created.size() == 1)
                self->load(file(window("USER", rect(0, 0, 5, 5), "  NAME = \"Inner\";\n")));
            return MSG_HANDLED;
        }
    };
    FunctionLexicon lexicon;
    lexicon.init();
    // The bound name has to match the INPUTCALLBACK string in the layout, since that string is how
    // the reader finds the function.
    ASSERT_TRUE(lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "MainMenuInput", Hook::input));
    FunctionLexicon* const savedLexicon = TheFunctionLexicon;
    TheFunctionLexicon = &lexicon;

    const std::string text =
        file(window("USER", rect(0, 0, 100, 100),
                    "  NAME = \"Outer\";\n  INPUTCALLBACK = \"MainMenuInput\";\nCHILD\n" +
                        window("USER", rect(0, 0, 10, 10), "  NAME = \"A\";\n") +
                        window("USER", rect(0, 0, 10, 10), "  NAME = \"B\";\n") + "ENDALLCHILDREN\n"));
    WindowLayoutInfo info;
    GameWindow* top = load(text, &info);
    // Put back before the checks: a failing ASSERT returns at once and would leave the global
    // pointing at a local lexicon.
    TheFunctionLexicon = savedLexicon;
    ASSERT_NE(top, nullptr);
    int children = 0;
    for (GameWindow* child = top->getFirstChild(); child != nullptr; child = child->getNext())
        ++children;
    EXPECT_EQ(children, 2) << "the inner load did not take the outer reader's parent";
    // A and B are reported in file order, and Inner sends Outer nothing because it was made at the
    // top level.
    EXPECT_EQ(created, (std::vector<int32_t>{static_cast<int32_t>(world.keys.nameToKey("A")),
                                             static_cast<int32_t>(world.keys.nameToKey("B"))}));
    // Inner was loaded without an info of its own and must not turn up in the outer one.
    EXPECT_EQ(info.windows, (std::vector<GameWindow*>{top}));
}

// ---- layouts ----

TEST_F(WindowLayoutTest, ThreeWindowsListLastFirstAndComeForwardInThatOrder)
{
    write("Three.wnd", file(window("USER", rect(0, 0, 10, 10), "  NAME = \"First\";\n") +
                            window("USER", rect(0, 0, 10, 10), "  NAME = \"Second\";\n") +
                            window("USER", rect(0, 0, 10, 10), "  NAME = \"Third\";\n")));
    WindowLayout* layout = world.manager.loadLayout(AsciiString("Three.wnd"));
    ASSERT_NE(layout, nullptr);
    const auto nameOf = [](const GameWindow* w) {
        return std::string(w->getInstanceData()->m_decoratedNameString.str());
    };
    std::vector<std::string> listed;
    // A layout links its windows separately from the manager's list, with the last one read at the
    // head.
    for (GameWindow* w = layout->getFirstWindow(); w != nullptr; w = w->getNextInLayout())
        listed.push_back(nameOf(w));
    EXPECT_EQ(listed, (std::vector<std::string>{"Third", "Second", "First"}));
    EXPECT_EQ(layout->getWindowCount(), 3);
    EXPECT_STREQ(layout->getFilename().str(), "Three.wnd");

    // Made after the layout, so it starts in front and bringForward() has something to overtake.
    GameWindow* other = world.window(nullptr, 0, 0, 5, 5); // now topmost
    layout->bringForward();
    std::vector<std::string> screen;
    for (GameWindow* w = world.manager.getWindowList(); w != nullptr; w = w->getNext())
        screen.push_back(w == other ? "other" : nameOf(w));
    // The three pass the other window and keep their order. Moving them to the front one by one
    // from the head of the layout's list would have turned it round.
    EXPECT_EQ(screen, (std::vector<std::string>{"Third", "Second", "First", "other"}));

    layout->setHidden(true);
    EXPECT_TRUE(layout->isHidden());
    EXPECT_TRUE(layout->getLastWindow()->isHidden());
    world.manager.winDestroy(layout->getFirstWindow());
    // The count drops at once, without waiting for update().
    EXPECT_EQ(layout->getWindowCount(), 2) << "a destroyed window leaves its layout";
    layout->destroyWindows();
    EXPECT_EQ(layout->getWindowCount(), 0);
    // destroyWindows() empties the layout but does not free it; the object from loadLayout() is
    // the caller's to delete.
    delete layout;

    EXPECT_EQ(world.manager.loadLayout(AsciiString("Missing.wnd")), nullptr);
    EXPECT_EQ(world.manager.loadLayout(AsciiString("")), nullptr);
}

TEST_F(WindowLayoutTest, StaticTextThatNeverFitsEndsAtSevenTenthsOfItsFont)
{
    // Text widths come from this manager, so whether the label fits is settled by measured strings
    // and not by real fonts.
    Tests::MeasuredDisplayStringManager measured;
    DisplayStringManager* const savedStrings = TheDisplayStringManager;
    TheDisplayStringManager = &measured;
    write("Fit.wnd", file(window("STATICTEXT", rect(0, 0, 100, 30),
                                 "  FONT = NAME: \"Arial\", SIZE: 20, BOLD: 0;\n"
                                 "  TEXT = \"A label far too long to fit in one hundred pixels\";\n")));
    WindowLayout* layout = world.manager.loadLayout(AsciiString("Fit.wnd"));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getFirstWindow()->getFont(), nullptr);
    // The font shrinks while the label is too wide, but no further than seven tenths: 20 * 0.7 =
    // 14. The label is kept at that size though it still does not fit.
    EXPECT_EQ(layout->getFirstWindow()->getFont()->pointSize, 14);
    layout->destroyWindows();
    delete layout;
    // The window is finished with while the measuring manager is still installed, before the
    // global goes back and the local manager ends with the test.
    world.manager.update();
    TheDisplayStringManager = savedStrings;
}

} // namespace
