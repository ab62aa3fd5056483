/*
 * Builds combo boxes in a small window scene and checks their list, edit box, drop-down button and
 * placement. A test makes a combo, drives it by input messages or by the comboBox functions, then
 * reads the gadget records, the window sizes and the messages the owner received. The combo's
 * parts are stored as window references, which are resolved through the manager each time they are
 * needed. Sizes follow from the font height, so the expected pixel values depend on the fixture's
 * numbers.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GameFont.h"
#include "Tests/Support/GadgetScript.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::GadgetScene;

// A combo box at (20, 20) in the owner panel, 150 x 20, font 10 pixels high: each open row is
// 12 pixels and the list 4 more.
class ComboWorld {
public:
    // Must be set before make(), since the row height of 12 used in the tests rests on it.
    ComboWorld() { font.height = 10; }
    // Members are destroyed in reverse order, font and strings before the scene. The windows were
    // given that font, so they are destroyed here while it still exists.
    ~ComboWorld() { scene.world.manager.destroyAllWindows(); }

    // Entries alternate between "even" and "odd" from row 0, so row 1 reads "odd". All have the
    // colour 0xFF00FF00, which a later test looks for in the edit box.
    GameWindow* make(int32_t maxDisplay, int32_t entries, int16_t listLength = 10)
    {
        WinInstanceData data = GadgetScene::instance(GWS_COMBO_BOX);
        ListBoxData list;
        list.listLength = listLength;
        list.columns = 1;
        list.scrollBar = true;
        TextEntryData entry;
        entry.maxTextLen = 32;
        ComboBoxData record;
        record.isEditable = true;
        record.maxDisplay = maxDisplay;
        record.maxChars = 32;
        record.listBoxData = &list;
        record.entryData = &entry;
        GameWindow* combo = scene.world.manager.createComboBox(scene.owner, WIN_STATUS_ENABLED, 20, 20, 150, 20, &data,
                                                               &record, &font, false);
        if (combo == nullptr)
            return nullptr;
        for (int32_t i = 0; i < entries; ++i)
            comboBoxAddText(combo, i % 2 == 0 ? u"even" : u"odd", 0xFF00FF00);
        // Makes this combo the scene's gadget, which data() and toggle() work on. The trace is
        // then cleared so that tests see only messages caused by their own steps.
        scene.named(combo);
        scene.driver.clearTrace();
        return combo;
    }

    // Valid only after make() has succeeded. It follows scene.gadget, so a combo created in
    // another way must have its record fetched directly.
    ComboBoxData& data() const { return *gadgetRecord<ComboBoxData>(scene.gadget); }
    GameWindow* part(WindowRef ref) const { return scene.world.manager.resolve(ref); }
    GameWindow* list() const { return part(data().listBox); }
    GameWindow* edit() const { return part(data().editBox); }
    ListBoxData& rows() const { return *gadgetRecord<ListBoxData>(list()); }
    // Sends the release straight to the combo, without moving the pointer. It opens a closed list
    // and closes an open one.
    void toggle() { scene.world.manager.sendInputMessage(scene.gadget, WMSG_LEFT_UP, 0, 0); }
    bool open() const { return !list()->isHidden(); }

    GadgetScene scene;
    Tests::MeasuredDisplayStringManager strings;
    GameFont font;
};

TEST(GadgetComboBoxTest, TheOpenListShowsAtMostMaxDisplayRows)
{
    struct Case {
        int32_t entries;
        int32_t listHeight;
        bool scrollParts;
    };
    // Three entries fit, giving 3 * 12 + 4 = 40 pixels and no scroll parts. Eight are cut to five
    // rows, 64 pixels, and the scroll parts appear. The combo itself grows by the list's height
    // while open, to 60 or 84, and returns to 20 when closed.
    for (const Case c : {Case{3, 3 * 12 + 4, false}, Case{8, 5 * 12 + 4, true}}) {
        SCOPED_TRACE(c.entries);
        ComboWorld t;
        GameWindow* combo = t.make(5, c.entries);
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(t.open());
        EXPECT_EQ(combo->getHeight(), 20);
        t.toggle();
        ASSERT_TRUE(t.open());
        EXPECT_EQ(t.list()->getHeight(), c.listHeight);
        EXPECT_EQ(combo->getHeight(), 20 + c.listHeight);
        EXPECT_EQ(t.scene.world.manager.getPopupOwner(), combo);
        for (const WindowRef ref : {t.rows().upButton, t.rows().downButton, t.rows().slider})
            EXPECT_EQ(!t.part(ref)->isHidden(), c.scrollParts);
        t.toggle();
        EXPECT_FALSE(t.open());
        EXPECT_EQ(combo->getHeight(), 20);
    }
}

TEST(GadgetComboBoxTest, TheTenthEntryDoublesATenRowList)
{
    ComboWorld t;
    GameWindow* combo = t.make(5, 9);
    EXPECT_EQ(t.rows().listLength, 10);
    // The list doubles when the count reaches its length, not when it passes it: the tenth entry
    // gets row 9 and would still have fitted in ten rows.
    EXPECT_EQ(comboBoxAddText(combo, u"tenth", 0), 9);
    EXPECT_EQ(t.rows().listLength, 20);
    EXPECT_EQ(comboBoxEntryCount(combo), 10);
}

TEST(GadgetComboBoxTest, AListAtTheLongestLengthRefusesFurtherEntries)
{
    ComboWorld t;
    // 32767 is the largest int16_t, so a doubled length of 65534 could not be stored. The refusal
    // returns -1 and leaves the length as it was.
    GameWindow* combo = t.make(5, 0, 32767);
    t.data().entryCount = 32767; // as if full: the list cannot double any more
    EXPECT_EQ(comboBoxAddText(combo, u"more", 0), -1);
    EXPECT_EQ(t.rows().listLength, 32767);
}

TEST(GadgetComboBoxTest, ChoosingARowFillsTheEditBoxAndTellsTheOwner)
{
    ComboWorld t;
    GameWindow* combo = t.make(5, 3);
    comboBoxSelect(combo, 1, false);
    EXPECT_EQ(t.scene.ownerLines(), (std::vector<std::string>{"system Owner WMSG_COMBOBOX_SELECTED Gadget 0"}));
    EXPECT_EQ(std::u16string(comboBoxEditText(combo).str()), u"odd");
    EXPECT_EQ(t.edit()->getEnabledTextColor(), 0xFF00FF00u);
    EXPECT_EQ(comboBoxSelection(combo), 1);

    t.scene.driver.clearTrace();
    // Sent to the edit box, not the combo; the combo passes the change on to the owner under its
    // own name.
    t.scene.world.manager.sendInputMessage(t.edit(), WMSG_IME_CHAR, u'x', 0);
    EXPECT_EQ(t.scene.ownerLines(), (std::vector<std::string>{"system Owner WMSG_COMBOBOX_EDIT_CHANGED Gadget 0"}));
    EXPECT_EQ(comboBoxSelection(combo), -1) << "typing deselects the list";
}

TEST(GadgetComboBoxTest, SelectingWithNoticeWhileOpenKeepsTheListOpenOnce)
{
    ComboWorld t;
    GameWindow* combo = t.make(5, 3);
    t.toggle();
    comboBoxSelect(combo, 1, true);
    EXPECT_TRUE(t.open());
    comboBoxSelect(combo, 2, true);
    EXPECT_TRUE(t.open()) << "notify 1 keeps it open each time it is asked";
    // Clears by hand the flag that the notifying calls rely on, so that the next plain selection
    // closes the list.
    t.data().keepListOpen = false;
    comboBoxSelect(combo, 0, false);
    EXPECT_FALSE(t.open());
}

TEST(GadgetComboBoxTest, AResizeWhileOpenMovesNoPart)
{
    ComboWorld t;
    GameWindow* combo = t.make(5, 3);
    t.toggle();
    GameWindow* button = t.part(t.data().dropDownButton);
    int32_t x = 0, y = 0;
    button->getPosition(&x, &y);
    // The button starts 21 pixels from the right edge, at 129, and the edit box fills the 129
    // pixels to its left.
    EXPECT_EQ(x, 150 - 21);
    // The 40 is the open list's height for three rows, 3 * 12 + 4, so only the width really
    // changes.
    combo->setSize(200, 20 + 40);
    int32_t after = 0;
    button->getPosition(&after, &y);
    EXPECT_EQ(after, 150 - 21);
    EXPECT_EQ(t.edit()->getWidth(), 150 - 21);

    comboBoxHideList(combo);
    combo->setSize(220, 20);
    button->getPosition(&after, &y);
    EXPECT_EQ(after, 220 - 21) << "closed, the parts follow";
    EXPECT_EQ(t.edit()->getWidth(), 220 - 21);
}

TEST(GadgetComboBoxTest, ATemplateComboGetsATenRowListWithAScrollBar)
{
    ComboWorld t;
    GameWindow* model = t.make(7, 2);
    GameWindow* combo = comboBoxCreateFromTemplate(model, t.scene.owner, AsciiString("Copy"), 20, 100, 150, 20);
    ASSERT_NE(combo, nullptr);
    // Read from the new combo, because data() still refers to the model.
    const ComboBoxData* made = gadgetRecord<ComboBoxData>(combo);
    const ListBoxData* rows = gadgetRecord<ListBoxData>(t.part(made->listBox));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->listLength, 10);
    EXPECT_TRUE(rows->scrollBar);
    EXPECT_NE(t.part(rows->slider), nullptr);
    EXPECT_EQ(made->maxDisplay, 7);
}

TEST(GadgetComboBoxTest, CreateFittedFindsAFreePlaceOrMakesNothing)
{
    ComboWorld t;
    GameWindow* model = t.make(5, 0);
    const UnicodeString texts[] = {u"short"};
    GameWindow* fitted = comboBoxCreateFitted(model, AsciiString("Below"), texts, 1);
    ASSERT_NE(fitted, nullptr);
    int32_t x = 0, y = 0;
    fitted->getPosition(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20 + 20 + 3) << "the first row below the template";

    // A panel the template fills leaves no place anywhere.
    ComboWorld full;
    GameWindow* tight = full.make(5, 0);
    // With the 150 x 20 template at (3, 3), a box of the same height placed 3 pixels below it
    // would end at 3 + 20 + 3 + 20 = 46, right on the panel's bottom edge, and that is still
    // refused.
    full.scene.owner->setSize(176, 46);
    tight->setPosition(3, 3);
    // Counts the panel's children so that a failed call is shown to leave no half-made window
    // behind.
    const int32_t before = [&] {
        int32_t n = 0;
        for (const GameWindow* w = full.scene.owner->getFirstChild(); w != nullptr; w = w->getNext())
            ++n;
        return n;
    }();
    EXPECT_EQ(comboBoxCreateFitted(tight, AsciiString("Nowhere"), texts, 1), nullptr);
    int32_t after = 0;
    for (const GameWindow* w = full.scene.owner->getFirstChild(); w != nullptr; w = w->getNext())
        ++after;
    EXPECT_EQ(after, before);
}

TEST(GadgetComboBoxTest, WideningGrowsRightThenLeftWhileThePlaceIsFree)
{
    // 40 units of 6 pixels need 150 + (240 * 12 + 24) / 11 - 129 + 1 = 286 pixels.
    const std::u16string wide(40, u'w');
    ComboWorld open;
    GameWindow* roomy = open.make(5, 0);
    comboBoxAddText(roomy, wide.c_str(), 0);
    comboBoxWiden(roomy);
    // The division is in whole numbers: 2904 / 11 = 264, less 129 is 135, plus 1 is 136, added to
    // the old width of 150.
    EXPECT_EQ(roomy->getWidth(), 286);

    // A sibling at x 200: the right edge stops 3 pixels short of it (x + w + 3 = 200), then the
    // box grows leftwards until x - 4 would pass the parent's edge.
    ComboWorld blocked;
    GameWindow* combo = blocked.make(5, 0);
    // It spans y 0 to 60 and so stands in the way of the combo at y 20 to 40.
    blocked.scene.world.window(blocked.scene.owner, 200, 0, 50, 60);
    comboBoxAddText(combo, wide.c_str(), 0);
    comboBoxWiden(combo);
    int32_t x = 0, y = 0;
    combo->getPosition(&x, &y);
    // At x 3 another step would test 3 - 4 = -1, outside the parent. The width ends at 194, short
    // of the 286 wanted.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(x + combo->getWidth() + 3, 200);
}

TEST(GadgetComboBoxTest, AreaFreeIgnoresTheExcludedWindowAndFramesBehindIt)
{
    ComboWorld t;
    GameWindow* combo = t.make(5, 0);
    // Covers 10 to 210 across and 10 to 70 down, so it wholly encloses the combo. The tested area
    // overlaps both, yet neither blocks it.
    GameWindow* frame = t.scene.world.window(t.scene.owner, 10, 10, 200, 60);
    EXPECT_TRUE(GameWindow::isAreaFree(t.scene.owner, combo, 15, 15, 30, 10)) << "the frame holds the combo";
    GameWindow* other = t.scene.world.window(t.scene.owner, 250, 20, 30, 30);
    // 240 + 11 = 251 and 10 + 11 = 21 reach one pixel into the window at (250, 20); with 10 x 10
    // the area only touches its corner.
    EXPECT_FALSE(GameWindow::isAreaFree(t.scene.owner, combo, 240, 10, 11, 11));
    EXPECT_TRUE(GameWindow::isAreaFree(t.scene.owner, combo, 240, 10, 10, 10)) << "edges do not overlap";
    other->hide(true);
    // This area would overlap the window, but a hidden one takes up no room.
    EXPECT_TRUE(GameWindow::isAreaFree(t.scene.owner, combo, 240, 10, 20, 20));
    (void)frame;
}

} // namespace
