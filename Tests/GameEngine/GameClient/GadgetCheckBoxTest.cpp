/*
 * Runs check boxes through a table of scripted cases. Each row holds a name, a function that
 * builds the window, a script of mouse and key input, the trace lines expected from it, and a
 * final check of the box's state. Rows run through one parameterised test, so a new case needs
 * only a new row.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

// A 20 x 20 box at (20, 20) in the owner panel, checked first when asked.
std::function<GameWindow*(GadgetScene&)> box(uint32_t style, bool checked = false, uint32_t status = 0)
{
    // Captures by value, because the row calls this long after box() has returned and its
    // parameters are gone.
    return [=](GadgetScene& scene) {
        WinInstanceData data = GadgetScene::instance(style, status);
        GameWindow* window = scene.world.manager.createCheckBox(scene.owner, WIN_STATUS_ENABLED | status, 20, 20, 20,
                                                                20, &data, nullptr, false);
        // Marking notifies the owner too, yet the rows that start checked do not list that message
        // among their expected lines.
        if (checked)
            checkBoxMark(window, true);
        return window;
    };
}

void checkedAfter(GadgetScene& scene, bool checked)
{
    EXPECT_EQ(checkBoxIsChecked(scene.gadget), checked);
}

class GadgetCheckBoxTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetCheckBoxTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// Script points such as 25,25 lie inside the box, which covers 20 to 40 both ways. Without
// GWS_MOUSE_TRACK, moving the pointer there does not hilite the box, so a left release is not
// taken as a click. A right release depends on the box being checked instead, and the space key
// toggles it without any hilite.
const GadgetRow CheckBoxRows[] = {
    {"NotHilitedItsLeftReleaseAnswersZeroSoTheParentGetsTheClick",
     box(GWS_CHECK_BOX),
     "move 25,25; send LEFT_UP 25,25",
     {"# LEFT_UP answers 0"},
     [](GadgetScene& s) { checkedAfter(s, false); }},
    {"HilitedByTheMouseItsLeftReleaseTogglesAndNotifies",
     box(GWS_CHECK_BOX | GWS_MOUSE_TRACK),
     "move 25,25; down; up",
     {"system Owner WMSG_GADGET_ENTERING Gadget 25,25", "system Owner WMSG_SELECTED Gadget 25,25"},
     [](GadgetScene& s) { checkedAfter(s, true); }},
    // A slow frame reads the pointer's move and the press together: the box is hilited before the
    // press reaches it, and the click counts.
    {"APressWhereThePointerCameInTheSameFrameHilitesItFirstAndTheClickToggles",
     box(GWS_CHECK_BOX | GWS_MOUSE_TRACK),
     "downat 25,25; up",
     {"system Owner WMSG_GADGET_ENTERING Gadget 25,25", "system Owner WMSG_SELECTED Gadget 25,25"},
     [](GadgetScene& s) { checkedAfter(s, true); }},
    {"RightReleaseOnACheckedBoxSendsSelectedRightAndUnchecks",
     box(GWS_CHECK_BOX, true),
     "move 25,25; rdown; rup",
     {"system Owner WMSG_SELECTED_RIGHT Gadget 25,25"},
     [](GadgetScene& s) { checkedAfter(s, false); }},
    {"RightReleaseUnchecksWithRightClickToo",
     box(GWS_CHECK_BOX, true, WIN_STATUS_RIGHT_CLICK),
     "move 25,25; rdown; rup",
     {"system Owner WMSG_SELECTED_RIGHT Gadget 25,25"},
     [](GadgetScene& s) { checkedAfter(s, false); }},
    {"RightReleaseOnAnUncheckedBoxAnswersZero",
     box(GWS_CHECK_BOX),
     "send RIGHT_UP 25,25",
     {"# RIGHT_UP answers 0"},
     [](GadgetScene& s) { checkedAfter(s, false); }},
    {"SpaceTogglesAndNotifiesWithZero",
     box(GWS_CHECK_BOX),
     "focus; key SPACE; key SPACE up",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_SELECTED Gadget 0,0"},
     [](GadgetScene& s) { checkedAfter(s, true); }},
    {"TabMovesTheFocusToTheNextInTheTabList",
     [](GadgetScene& s) {
         // The order of creation matters: the later window comes earlier in the sibling list, so
         // the final check can reach this one through getNext() on the gadget. The tab list names
         // them in the same order, gadget first.
         GameWindow* next = box(GWS_CHECK_BOX)(s);
         GameWindow* window = box(GWS_CHECK_BOX)(s);
         std::vector<GameWindow*> list{window, next};
         s.world.manager.setTabList(list);
         return window;
     },
     "focus; key TAB",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_FOCUS_CHANGED 0", "system Owner WMSG_FOCUS_CHANGED 1"},
     [](GadgetScene& s) {
         EXPECT_EQ(s.world.manager.getFocus(), s.gadget->getNext());
         EXPECT_FALSE(s.hilited());
     }},
    {"MarkAndToggleNotifyWithZero",
     box(GWS_CHECK_BOX),
     "",
     {},
     [](GadgetScene& s) {
         // The mark checks the box and the toggle unchecks it, each sending one message with
         // position 0,0. The call on null adds no line, so exactly two are expected.
         checkBoxMark(s.gadget, true);
         checkBoxToggle(s.gadget);
         checkBoxMark(nullptr, true);
         EXPECT_EQ(s.ownerLines(), (std::vector<std::string>{"system Owner WMSG_SELECTED Gadget 0,0",
                                                             "system Owner WMSG_SELECTED Gadget 0,0"}));
         checkedAfter(s, false);
         // A null window counts as unchecked.
         EXPECT_FALSE(checkBoxIsChecked(nullptr));
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, GadgetCheckBoxTest, ::testing::ValuesIn(CheckBoxRows), Tests::gadgetRowName);

} // namespace
