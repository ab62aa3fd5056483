/*
 * Tests the list box through its messages, its functions and its record: selection by mouse and
 * keys, adding and purging rows, wrapping, scrolling and the layout made at creation. A ListWorld
 * holds a scene, a fake clock and strings of fixed unit width; make() builds and fills a list from
 * a ListSpec, and run() plays an input script and returns the lines traced for the owner window.
 * Most checks compare those lines or the ListBoxData fields with numbers that follow from the row
 * height. The last test covers the candidate list that a text entry gets for some languages.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/GadgetScript.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Tests::GadgetScene;

// A list box at (10, 10) in the owner panel, font 10 pixels high: with one-line rows each row takes
// 11 list pixels, so row i spans screen y 10 + 11 i .. 20 + 11 i while the view is at the top.
struct ListSpec {
    // The number of row slots, which is separate from the number of rows filled. A list of 10 with
    // five texts still has five empty slots.
    int16_t length = 10;
    bool multi = false;
    bool forceSelect = false;
    bool autoPurge = false;
    bool autoScroll = false;
    bool scrollBar = false;
    // WIN_STATUS_ONE_LINE keeps a row on a single line. Tests about wrapping replace the whole
    // status to leave it out.
    uint32_t status = WIN_STATUS_ENABLED | WIN_STATUS_ONE_LINE;
    int32_t width = 200;
    int32_t height = 100;
};

// A plain class and not a test fixture, so a table test can build a fresh one for each case and a
// test can hold several. The engine clock is shared by all of them: the newest world supplies it,
// and a world that is destroyed detaches it.
class ListWorld {
public:
    ListWorld()
    {
        font.height = 10;
        setEngineClock(&clock);
    }
    ~ListWorld()
    {
        scene.world.manager.destroyAllWindows(); // the cells' strings go back to `strings`
        // The clock is a member, so the engine must let go of it before the members are destroyed.
        setEngineClock(nullptr);
    }

    // Creates the list with one column and without default looks, then adds the given rows.
    // Returns null if creation fails, and in that case data() and text() must not be used.
    GameWindow* make(const ListSpec& spec, std::initializer_list<const char16_t*> rows)
    {
        WinInstanceData data = GadgetScene::instance(GWS_SCROLL_LISTBOX);
        ListBoxData record;
        record.listLength = spec.length;
        record.columns = 1;
        record.multiSelect = spec.multi;
        record.forceSelect = spec.forceSelect;
        record.autoPurge = spec.autoPurge;
        record.autoScroll = spec.autoScroll;
        record.scrollBar = spec.scrollBar;
        GameWindow* list = scene.world.manager.createListBox(scene.owner, spec.status, 10, 10, spec.width, spec.height,
                                                             &data, &record, &font, false);
        if (list == nullptr)
            return nullptr;
        for (const char16_t* text : rows)
            listBoxAddText(list, text, 0xFFFFFFFF);
        // Makes this list the scene's gadget, the one that data() and text() read and that the
        // trace calls Gadget.
        scene.named(list);
        // Drops whatever creating and filling the list put in the trace, so a test sees only its
        // own messages.
        scene.driver.clearTrace();
        return list;
    }

    ListBoxData& data() const { return *gadgetRecord<ListBoxData>(scene.gadget); }
    // Returns only what this script caused, since the trace is emptied first. The list itself
    // keeps its selection, scroll position and last click between runs.
    std::vector<std::string> run(const std::string& script)
    {
        scene.driver.clearTrace();
        scene.run(script);
        return scene.ownerLines();
    }
    std::u16string text(int32_t row) const { return listBoxTextAt(scene.gadget, row, 0).str(); }

    // Declared first and so destroyed last, after the strings and the font. That is why the
    // destructor has to empty the window manager by hand.
    GadgetScene scene;
    Tests::MeasuredDisplayStringManager strings;
    Tests::FakeClock clock;
    GameFont font;
};

// The array behind an initializer_list lives only as long as the list object it initialises. At
// namespace scope it lasts for all the tests.
const std::initializer_list<const char16_t*> FiveRows = {u"alpha", u"bravo", u"charlie", u"delta", u"echo"};

// Screen y inside row i of a list at the top of its view.
std::string rowPoint(int32_t row)
{
    // Row i starts at 10 + 11 i, and 5 more pixels reach its middle. Row 2 gives "50,37".
    return "50," + std::to_string(15 + 11 * row);
}

TEST(GadgetListBoxTest, ClicksSelectDeselectAndDoubleClick)
{
    struct Case {
        const char* name;
        bool forceSelect;
        int32_t preselected;
        std::string script;
        std::vector<std::string> expected;
        int32_t selectedAfter;
    };
    const std::string click2 = "move " + rowPoint(2) + "; down; up";
    // The five rows end at screen y 65 and the list at 110, so a click at 75 hits the list but no
    // row. In the double-click case the script leaves the clock alone between the clicks, which
    // puts them within the time limit.
    const Case cases[] = {
        {"a click selects the row",
         false,
         -1,
         click2,
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 2"},
         2},
        {"a double click on the selected row reports it, then deselects",
         false,
         -1,
         click2 + "; down; up",
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 2",
          "system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_DOUBLE_CLICKED Gadget 2",
          "system Owner WMSG_LISTBOX_SELECTED Gadget -1"},
         -1},
        {"a second click on the selected row after the double-click time only deselects",
         false,
         2,
         click2,
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget -1"},
         -1},
        {"with forceSelect a click on the selected row keeps it",
         true,
         2,
         click2,
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 2"},
         2},
        {"a click below the last row deselects",
         false,
         1,
         "move 50,75; down; up",
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget -1"},
         -1},
        {"with forceSelect a click below the last row keeps the selection",
         true,
         1,
         "move 50,75; down; up",
         {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 1"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld t;
        ListSpec spec;
        spec.forceSelect = c.forceSelect;
        GameWindow* list = t.make(spec, FiveRows);
        ASSERT_NE(list, nullptr);
        // Writing the field directly leaves no message in the trace and counts as no earlier
        // click, so the single click that follows cannot be a double click.
        if (c.preselected >= 0)
            t.data().selectPos = c.preselected;
        EXPECT_EQ(t.run(c.script), c.expected) << t.scene.driver.traceText();
        EXPECT_EQ(t.data().selectPos, c.selectedAfter);
    }
}

TEST(GadgetListBoxTest, TwoClicksAreADoubleClickUnder500Milliseconds)
{
    struct Case {
        uint32_t first;
        uint32_t gap;
        bool doubled;
    };
    // The limit itself no longer counts: 499 is a double click and 500 is not. Starting at
    // 0xFFFFFF00, adding 499 wraps the 32-bit time to 243, and the gap must still come out as 499.
    // A first click at time 0 must count as a click too.
    const Case cases[] = {
        {1000, 499, true}, {1000, 500, false}, {0xFFFFFF00u, 499, true}, {0xFFFFFF00u, 500, false}, {0, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.gap));
        ListWorld t;
        ListSpec spec;
        // With forceSelect the second click leaves row 1 selected, so both clicks fall on a
        // selected row that does not change.
        spec.forceSelect = true;
        t.make(spec, FiveRows);
        t.clock.setMultimediaTimeMs(c.first);
        t.run("move " + rowPoint(1) + "; down; up");
        t.clock.setMultimediaTimeMs(c.first + c.gap);
        const std::vector<std::string> lines = t.run("down; up");
        const bool doubled =
            std::find(lines.begin(), lines.end(), "system Owner WMSG_LISTBOX_DOUBLE_CLICKED Gadget 1") != lines.end();
        EXPECT_EQ(doubled, c.doubled) << t.scene.driver.traceText();
    }
}

TEST(GadgetListBoxTest, AFullPurgingListDropsRowZeroAndMovesTheSelection)
{
    // When row 0 is dropped the other rows move up by one, and the selection follows its row from
    // 3 to 2. If row 0 itself was selected, nothing is selected afterwards.
    for (const auto& [selected, after] : {std::pair{3, 2}, std::pair{0, -1}}) {
        ListWorld t;
        ListSpec spec;
        spec.length = 5;
        spec.autoPurge = true;
        GameWindow* list = t.make(spec, FiveRows);
        t.data().selectPos = selected;
        // The list stays at five rows, so the new text lands in the last slot and its index 4 is
        // returned.
        EXPECT_EQ(listBoxAddText(list, u"foxtrot", 0xFFFFFFFF), 4);
        EXPECT_EQ(t.data().selectPos, after);
        EXPECT_EQ(t.text(0), u"bravo");
        EXPECT_EQ(t.text(4), u"foxtrot");
        EXPECT_EQ(listBoxEntryCount(list), 5);
    }
    ListWorld t;
    ListSpec spec;
    spec.length = 5;
    GameWindow* list = t.make(spec, FiveRows);
    EXPECT_EQ(listBoxAddText(list, u"foxtrot", 0xFFFFFFFF), -1) << "without autoPurge a full list refuses";
    EXPECT_EQ(t.text(0), u"alpha");
}

TEST(GadgetListBoxTest, SettingTheSelectionOutsideTheRowsClearsItAndSaysSo)
{
    // Five rows of 11 list pixels in a view of 20: row 2 ends at 33, below the view, which moves to
    // 33 - 20 = 13 and then to the top of the row there (row 1, at 12).
    struct Case {
        int32_t row;
        int32_t selectedAfter;
        int32_t displayPosAfter;
    };
    // Row 5 is the first index past the end and is refused like 7 and -2. A refused row clears the
    // selection but leaves the view at the top.
    for (const Case& c : {Case{7, -1, 0}, Case{-2, -1, 0}, Case{5, -1, 0}, Case{2, 2, 12}}) {
        SCOPED_TRACE(c.row);
        ListWorld t;
        ListSpec spec;
        spec.length = 5;
        spec.height = 20;
        GameWindow* list = t.make(spec, FiveRows);
        ASSERT_NE(list, nullptr);
        // Starts with a selected row, so that clearing the selection makes a visible difference.
        t.data().selectPos = 1;
        listBoxSelect(list, c.row);
        EXPECT_EQ(t.data().selectPos, c.selectedAfter);
        EXPECT_EQ(t.data().displayPos, c.displayPosAfter);
        // One notice is expected in each case, carrying the selection as it is afterwards, and so
        // -1 when it was cleared.
        EXPECT_EQ(t.scene.ownerLines(), (std::vector<std::string>{"system Owner WMSG_LISTBOX_SELECTED Gadget " +
                                                                  std::to_string(c.selectedAfter)}));
    }
}

TEST(GadgetListBoxTest, TextCells)
{
    ListWorld t;
    ListSpec spec;
    spec.status = WIN_STATUS_ENABLED; // wrapped rows: at the column width - 7 = 193 pixels
    GameWindow* list = t.make(spec, {});
    EXPECT_EQ(listBoxAddText(list, UnicodeString(), 0xFF00FF00), 0);
    EXPECT_EQ(t.text(0), u" ") << "an empty text is stored as one space";

    // 40 units of 6 pixels wrap into two lines: 20 pixels.
    const UnicodeString longText(u"0123456789012345678901234567890123456789");
    EXPECT_EQ(listBoxAddText(list, longText, 0xFFFFFFFF), 1);
    EXPECT_EQ(t.data().rows[1].height, 20);
    // listHeight adds up from the top: row 0 ends at 11, and row 1 adds its 20 pixels and one of
    // spacing. That makes 32, which is also the total height checked below.
    EXPECT_EQ(t.data().rows[1].listHeight, 11 + 21);
    // The last argument chooses between overwriting the cell (true) and inserting a new row in
    // front of it (false).
    EXPECT_EQ(listBoxAddText(list, u"x", 0xFFFFFFFF, 1, 0, true), 1);
    EXPECT_EQ(t.text(1), u"x");
    EXPECT_EQ(t.data().rows[1].height, 20) << "a shorter overwrite keeps the row's height";
    EXPECT_EQ(t.data().totalHeight, 32);

    // Insertion before an occupied row moves it down.
    EXPECT_EQ(listBoxAddText(list, u"first", 0xFFFFFFFF, 0, 0, false), 0);
    EXPECT_EQ(t.text(1), u" ");
    EXPECT_EQ(listBoxEntryCount(list), 3);

    Color colour = 0;
    // The cell moved from row 0 to row 1 by the insertion, and its colour moved with its text.
    EXPECT_EQ(std::u16string(listBoxTextAndColorAt(list, &colour, 1, 0).str()), u" ");
    EXPECT_EQ(colour, 0xFF00FF00u);
    // Row 9 is within the ten slots but was never filled, so reading it gives an empty string. Row
    // 10 below lies outside them and is refused.
    EXPECT_EQ(listBoxTextAt(list, 9, 0).getLength(), 0) << "an empty slot";
    EXPECT_EQ(listBoxAddText(list, u"x", 0, 0, 1, false), -1) << "a column beyond the columns";
    EXPECT_EQ(listBoxAddText(list, u"x", 0, 10, 0, false), -1) << "a row beyond the length";
}

TEST(GadgetListBoxTest, KeysOnASingleSelectionList)
{
    ListWorld t;
    t.make(ListSpec{}, FiveRows);
    EXPECT_EQ(t.run("sendkey ENTER"), (std::vector<std::string>{"# key ENTER answers 1"}))
        << "Enter does nothing on its press";
    // The release of Enter is reported as a double click on the selected row. Nothing is selected
    // yet, so the row is -1.
    EXPECT_EQ(t.run("sendkey ENTER up"), (std::vector<std::string>{"system Owner WMSG_LISTBOX_DOUBLE_CLICKED Gadget -1",
                                                                   "# key ENTER answers 1"}));
    // From no selection the first Down goes to row 0, the second to row 1, and Up returns to 0.
    // Each move notifies the owner.
    EXPECT_EQ(t.run("sendkey DOWN; sendkey DOWN; sendkey UP"),
              (std::vector<std::string>{"system Owner WMSG_LISTBOX_SELECTED Gadget 0", "# key DOWN answers 1",
                                        "system Owner WMSG_LISTBOX_SELECTED Gadget 1", "# key DOWN answers 1",
                                        "system Owner WMSG_LISTBOX_SELECTED Gadget 0", "# key UP answers 1"}));
    EXPECT_EQ(t.run("sendkey UP"),
              (std::vector<std::string>{"system Owner WMSG_LISTBOX_SELECTED Gadget 0", "# key UP answers 1"}))
        << "up from row 0 stays";
}

TEST(GadgetListBoxTest, AKeysCharactersSelectTheNextRowStartingWithOneOfThemWithoutNotice)
{
    ListWorld t;
    GameWindow* list = t.make(ListSpec{}, {u"apple", u"Banana", u"cherry", u"blue", u"bird"});
    // The key's characters come as an array of three, and a row matches if it starts with one of
    // them. This is how "Banana" is found as well as "blue".
    const char16_t b[3] = {u'b', u'B', u'B'};
    EXPECT_TRUE(listBoxFindByCharacters(list, b));
    EXPECT_EQ(t.data().selectPos, 1);
    EXPECT_TRUE(listBoxFindByCharacters(list, b));
    EXPECT_EQ(t.data().selectPos, 3);
    // The first of these two calls lands on "bird" in row 4. The second finds nothing behind it
    // and starts again from the top, at row 1.
    EXPECT_TRUE(listBoxFindByCharacters(list, b));
    EXPECT_TRUE(listBoxFindByCharacters(list, b));
    EXPECT_EQ(t.data().selectPos, 1) << "the search wraps";
    const char16_t z[3] = {u'z', u'Z', u'Z'};
    EXPECT_FALSE(listBoxFindByCharacters(list, z));
    EXPECT_EQ(t.data().selectPos, 1);
    // The selection changed several times, yet the owner was never told, unlike with the arrow
    // keys.
    EXPECT_TRUE(t.scene.ownerLines().empty());
}

TEST(GadgetListBoxTest, ScrollingResetAndTheWheel)
{
    ListWorld t;
    GameWindow* list = t.make(ListSpec{}, {});
    // Ten rows of 11 pixels make 110 in a view of 100, so the list can scroll, but by little.
    for (int i = 0; i < 10; ++i)
        listBoxAddText(list, u"row", 0);
    // Row 1 starts one pixel below row 0's bottom (11).
    listBoxSetTopVisibleRow(list, 1);
    EXPECT_EQ(t.data().displayPos, 12);
    EXPECT_EQ(listBoxTopVisibleRow(list), 1);
    EXPECT_EQ(listBoxBottomVisibleRow(list), 9);
    // From position 12 only 98 pixels of rows remain, less than the view's 100, so the wheel has
    // nothing left to bring in.
    t.scene.world.manager.sendInputMessage(list, WMSG_WHEEL_DOWN, 0, 0);
    EXPECT_EQ(t.data().displayPos, 12) << "the last row ends inside the view";
    t.scene.world.manager.sendInputMessage(list, WMSG_WHEEL_UP, 0, 0);
    EXPECT_EQ(t.data().displayPos, 0);
    // Scrolls away from the top again, because the reset that follows could not show that it keeps
    // the position if that were 0.
    listBoxSetTopVisibleRow(list, 1);

    t.scene.world.manager.sendSystemMessage(list, WMSG_LISTBOX_RESET, 1, 0);
    EXPECT_EQ(t.data().displayPos, 12) << "reset with parameter 1 keeps the scroll";
    EXPECT_EQ(listBoxEntryCount(list), 0);
    t.scene.world.manager.sendSystemMessage(list, WMSG_LISTBOX_RESET, 0, 0);
    EXPECT_EQ(t.data().displayPos, 0);

    ListWorld fits;
    GameWindow* few = fits.make(ListSpec{}, {u"a", u"b", u"c"});
    fits.scene.world.manager.sendInputMessage(few, WMSG_WHEEL_DOWN, 0, 0);
    EXPECT_EQ(fits.data().displayPos, 0) << "rows that fit do not scroll";

    ListWorld multi;
    ListSpec multiSpec;
    multiSpec.multi = true;
    // Five rows need 55 pixels and the view has 30, so it is not a lack of rows that stops the
    // wheel here.
    multiSpec.height = 30;
    GameWindow* many = multi.make(multiSpec, FiveRows);
    multi.scene.world.manager.sendInputMessage(many, WMSG_WHEEL_DOWN, 0, 0);
    EXPECT_EQ(multi.data().displayPos, 0) << "a multi-selection list without arrow buttons ignores the wheel";
}

TEST(GadgetListBoxTest, AutoScrollStopsAtARowTallerThanTheView)
{
    ListWorld t;
    ListSpec spec;
    spec.autoScroll = true;
    spec.height = 30;
    spec.status = WIN_STATUS_ENABLED;
    GameWindow* list = t.make(spec, {u"a", u"b"});
    // 200 units wrap into 7 lines: 70 pixels, taller than the 30-pixel view.
    EXPECT_EQ(listBoxAddText(list, std::u16string(200, u'w').c_str(), 0), 2);
    // Scrolling down to the end of the new row would push its beginning out of view. The view
    // stops at the row's top instead.
    EXPECT_EQ(listBoxTopVisibleRow(list), 2);
}

TEST(GadgetListBoxTest, MultiSelectionTogglesRows)
{
    ListWorld t;
    ListSpec spec;
    spec.multi = true;
    GameWindow* list = t.make(spec, FiveRows);
    // Clicks on rows 1 and 3 select both, and the second click on row 1 takes it out again, though
    // its notice still carries row 1. The last click is below the rows, which end at 65; it
    // reports -1.
    EXPECT_EQ(t.run("move " + rowPoint(1) + "; down; up; move " + rowPoint(3) + "; down; up; move " + rowPoint(1) +
                    "; down; up; move 50,90; down; up"),
              (std::vector<std::string>{
                  "system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 1",
                  "system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 3",
                  "system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget 1",
                  "system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_LISTBOX_SELECTED Gadget -1"}));
    const int32_t* rows = nullptr;
    // Returns the first selected row and, through the pointer, the list of them, which ends with
    // -1. Row 3 is still selected, so the click below the rows cleared nothing.
    EXPECT_EQ(listBoxSelection(list, &rows), 3);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[1], -1);
}

TEST(GadgetListBoxTest, CreationSizesRowsColumnsAndScrollParts)
{
    ListWorld t;
    ListSpec spec;
    spec.scrollBar = true;
    spec.height = 150;
    spec.length = 40;
    GameWindow* list = t.make(spec, {});
    ASSERT_NE(list, nullptr);
    // A reference to the live record, so the checks further down see the scroll position change as
    // rows are added and the button is used.
    const ListBoxData& data = t.data();
    EXPECT_EQ(data.rows.size(), 40u);
    EXPECT_EQ(data.displayHeight, 150);
    // The scroll buttons take 21 pixels and a margin 2, which leaves 177 for the only column. The
    // scroll parts start at that same x.
    EXPECT_EQ(listBoxColumnWidth(list, 0), 200 - 21 - 2);
    struct Part {
        WindowRef ref;
        int32_t x, y, w, h;
    };
    // The buttons stand 2 pixels from the top and bottom: 150 - 22 - 2 puts the lower one at 126.
    // The slider fills the space between them, one pixel clear of each, from 25 to 125.
    for (const Part& p : {Part{data.upButton, 177, 2, 21, 22}, Part{data.downButton, 177, 126, 21, 22},
                          Part{data.slider, 177, 25, 21, 100}}) {
        const GameWindow* part = t.scene.world.manager.resolve(p.ref);
        ASSERT_NE(part, nullptr);
        int32_t x = 0, y = 0;
        part->getPosition(&x, &y);
        EXPECT_EQ((std::vector<int32_t>{x, y, part->getWidth(), part->getHeight()}),
                  (std::vector<int32_t>{p.x, p.y, p.w, p.h}));
    }
    // Rows that fit give the slider maximum 0 and no pixels per unit.
    listBoxAddText(list, u"a", 0);
    const SliderData* bar = gadgetRecord<SliderData>(t.scene.world.manager.resolve(data.slider));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maxVal, 0);
    EXPECT_EQ(bar->pixelsPerUnit, 0.0f);
    // A click on the down button scrolls by one row once rows reach below the view.
    for (int i = 0; i < 20; ++i)
        listBoxAddText(list, u"row", 0);
    // Sends the message a pressed button sends to its list, with the button's window as the
    // parameter. No mouse input is needed.
    t.scene.world.manager.sendSystemMessage(list, WMSG_SELECTED,
                                            pointerParameter(t.scene.world.manager.resolve(data.downButton)), 0);
    EXPECT_EQ(data.displayPos, 12);
    // There are 21 rows now, and 231 - 150 + 3 makes 84 units. One row further down is position
    // 12, the top of row 1.
    EXPECT_EQ(bar->maxVal, 21 * 11 - 150 + 3);
    EXPECT_FLOAT_EQ(bar->pixelsPerUnit, (100.0f - 22.0f) / 84.0f) << "the track less the thumb, per unit";
}

TEST(GadgetListBoxTest, SeveralColumnsWithoutPercentagesMakeNothing)
{
    ListWorld t;
    WinInstanceData data = GadgetScene::instance(GWS_SCROLL_LISTBOX);
    // Two columns need a share of the width for each. Without percentages the list cannot be laid
    // out, and creation returns null.
    ListBoxData record;
    record.listLength = 4;
    record.columns = 2;
    GameWindowManager& manager = t.scene.world.manager;
    EXPECT_EQ(manager.createListBox(t.scene.owner, WIN_STATUS_ENABLED, 0, 0, 100, 100, &data, &record, nullptr, false),
              nullptr);
    // Destroying a window takes effect in the manager's update, so the owner's children can only
    // be checked after it.
    manager.update(); // the window made first is destroyed
    EXPECT_EQ(t.scene.owner->getFirstChild(), nullptr);

    record.columnWidthPercent = {25, 75};
    GameWindow* list =
        manager.createListBox(t.scene.owner, WIN_STATUS_ENABLED, 0, 0, 100, 100, &data, &record, nullptr, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listBoxColumnWidth(list, 0), 25);
    EXPECT_EQ(listBoxColumnWidth(list, 1), 75);
    int32_t row = 0, column = 0;
    // Column 0 covers the first 25 pixels and column 1 the next 75, so 30 falls into column 1. At
    // 120 the point is past the last column and the answer is -1.
    listBoxRowColumnAt(list, 30, 0, &row, &column);
    EXPECT_EQ(column, 1);
    listBoxRowColumnAt(list, 120, 0, &row, &column);
    EXPECT_EQ(column, -1);
}

} // namespace

namespace {

TEST(GadgetListBoxTest, ATextEntryGetsACandidateListWhenTheLanguageComposes)
{
    struct Case {
        const char* language;
        bool candidates;
    };
    for (const Case c : {Case{"japanese", true}, Case{"Korean", true}, Case{"chinese", true}, Case{"english", false}}) {
        SCOPED_TRACE(c.language);
        ListWorld t;
        GlobalLanguage language([&] { return std::string(c.language); }, [](const std::string&) {},
                                [](const std::string&, std::string*) { return true; });
        GlobalLanguage* const saved = TheGlobalLanguageData;
        TheGlobalLanguageData = &language;
        WinInstanceData data = GadgetScene::instance(GWS_ENTRY_FIELD);
        GameWindow* entry = t.scene.world.manager.createTextEntry(t.scene.owner, WIN_STATUS_ENABLED, 0, 0, 100, 24,
                                                                  &data, nullptr, nullptr, false);
        // The language object is local, so the old pointer goes back before the assertions, which
        // may leave the test early.
        TheGlobalLanguageData = saved;
        ASSERT_NE(entry, nullptr);
        // The entry keeps only a reference to its list. Resolving it gives null when no list was
        // made, as for English.
        GameWindow* list = t.scene.world.manager.resolve(gadgetRecord<TextEntryData>(entry)->candidateList);
        ASSERT_EQ(list != nullptr, c.candidates);
        if (list == nullptr)
            continue;
        // The list is a window of its own and not a child of the entry, and it is created hidden.
        EXPECT_EQ(list->getParent(), nullptr);
        EXPECT_TRUE(list->isHidden());
        EXPECT_EQ((std::vector<int32_t>{list->getWidth(), list->getHeight()}), (std::vector<int32_t>{110, 119}));
        int32_t x = 0, y = 0;
        list->getPosition(&x, &y);
        // The entry starts at 0 and is 24 high, so the list begins directly below it.
        EXPECT_EQ(y, 24);
        const ListBoxData* rows = gadgetRecord<ListBoxData>(list);
        EXPECT_EQ(rows->listLength, 128);
        // With autoPurge a list that has filled its 128 rows drops the oldest one instead of
        // refusing a new text.
        EXPECT_TRUE(rows->autoPurge);
        EXPECT_NE(t.scene.world.manager.resolve(rows->slider), nullptr);
    }
}

} // namespace
