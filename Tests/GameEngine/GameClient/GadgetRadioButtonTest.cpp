/*
 * Feeds scripted mouse and keyboard input to a radio button and checks which notices reach the
 * owner window and which buttons end up selected. Each table row gives a name, a builder for the
 * gadget, a script, the lines the owner must have logged and a closing check. The checks find
 * neighbouring buttons through the sibling list, so the order in which a builder creates them
 * matters.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

GameWindow* radio(GadgetScene& scene, GameWindow* parent, int32_t y, int32_t group, int32_t screen = 0)
{
    WinInstanceData data = GadgetScene::instance(GWS_RADIO_BUTTON);
    const RadioButtonData record{screen, group};
    return scene.world.manager.createRadioButton(parent, WIN_STATUS_ENABLED, 20, y, 20, 20, &data, &record, nullptr,
                                                 false);
}

// The gadget at (20, 20) and a chosen button "Other" at (20, 60) of the same screen and group.
GameWindow* pairInGroup(GadgetScene& scene, int32_t group)
{
    // Made before the gadget because a new child goes to the front of its parent's list: the
    // gadget's getNext() then yields this button.
    GameWindow* other = radio(scene, scene.owner, 60, group);
    scene.driver.label(other, "Other");
    radioButtonMark(other, true);
    return radio(scene, scene.owner, 20, group);
}

GameWindow* otherButton(GadgetScene& scene)
{
    return scene.gadget->getNext();
}

bool isChosen(const GameWindow* window)
{
    return (window->getState() & WIN_STATE_SELECTED) != 0;
}

class GadgetRadioButtonTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetRadioButtonTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// Clicks land at 25,25, inside the 20 by 20 gadget at (20, 20), and the notice carries that point;
// a choice made with Enter carries the scan code 28 and 0 instead.
const GadgetRow RadioButtonRows[] = {
    {"TheOwnerIsNotifiedWhileTheOldButtonIsStillSelected",
     [](GadgetScene& s) {
         GameWindow* gadget = pairInGroup(s, 1);
         GameWindow* other = gadget->getNext();
         // Runs while the owner receives the message, before the group is unchecked. The hook
         // captures other by value because it outlives the builder's locals.
         s.driver.watch(s.owner, "Owner").hook = [&s, other](GameWindow*, uint32_t message) {
             if (message == WMSG_SELECTED)
                 s.driver.note(std::string("other chosen: ") + (isChosen(other) ? "yes" : "no"));
         };
         return gadget;
     },
     "move 25,25; down; up",
     {"system Owner WMSG_SELECTED Gadget 25,25", "# other chosen: yes"},
     [](GadgetScene& s) {
         EXPECT_TRUE(s.selected());
         EXPECT_FALSE(isChosen(otherButton(s)));
     }},
    {"ClickingTheChosenButtonSendsNothing",
     [](GadgetScene& s) {
         GameWindow* gadget = radio(s, s.owner, 20, 1);
         // Chosen before the script starts, so the click has nothing to change.
         radioButtonMark(gadget, true);
         return gadget;
     },
     "move 25,25; down; up; send LEFT_UP 25,25",
     {"# LEFT_UP answers 0"},
     [](GadgetScene& s) { EXPECT_TRUE(s.selected()); }},
    {"MarkWithFlagZeroStillNotifiesAndSetCheckOnTheChosenOneSendsNothing",
     [](GadgetScene& s) { return radio(s, s.owner, 20, 1); },
     "",
     {},
     [](GadgetScene& s) {
         // The flag does not unselect: false still chooses the button and notifies, with 0,0 in
         // place of a mouse point. The set-check that follows finds it chosen, so the log keeps
         // one line.
         radioButtonMark(s.gadget, false);
         s.world.manager.sendSystemMessage(s.gadget, WMSG_RADIO_SET_CHECK, 1, 0);
         EXPECT_EQ(s.ownerLines(), (std::vector<std::string>{"system Owner WMSG_SELECTED Gadget 0,0"}));
         EXPECT_TRUE(s.selected());
     }},
    {"GroupZeroUnchecksNothing",
     [](GadgetScene& s) { return pairInGroup(s, 0); },
     "move 25,25; down; up",
     {"system Owner WMSG_SELECTED Gadget 25,25"},
     [](GadgetScene& s) {
         EXPECT_TRUE(s.selected());
         EXPECT_TRUE(isChosen(otherButton(s)));
     }},
    {"TheSameScreenAndGroupInAnotherTopLevelWindowIsUncheckedAnotherScreenIsNot",
     [](GadgetScene& s) {
         // Placed at x 500, clear of the click at 25,25.
         GameWindow* elsewhere = s.world.window(nullptr, 500, 0, 100, 100);
         radioButtonMark(radio(s, elsewhere, 20, 3, 0), true);
         radioButtonMark(radio(s, elsewhere, 60, 3, 7), true);
         return radio(s, s.owner, 20, 3, 0);
     },
     "move 25,25; down; up",
     {"system Owner WMSG_SELECTED Gadget 25,25"},
     [](GadgetScene& s) {
         // New windows and new children both go to the front of their lists, so the first child
         // here is the screen 7 button and the next one the screen 0 button.
         GameWindow* elsewhere = s.world.manager.getWindowList();
         ASSERT_NE(elsewhere, s.owner);
         const GameWindow* sameScreen = elsewhere->getFirstChild()->getNext();
         const GameWindow* otherScreen = elsewhere->getFirstChild();
         EXPECT_FALSE(isChosen(sameScreen));
         EXPECT_TRUE(isChosen(otherScreen));
     }},
    {"EnterChoosesWithTheScanCode",
     [](GadgetScene& s) { return radio(s, s.owner, 20, 1); },
     "focus; key ENTER",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_SELECTED Gadget 28,0"},
     [](GadgetScene& s) { EXPECT_TRUE(s.selected()); }},
    {"TabIsTakenAndDoesNotMoveTheFocus",
     [](GadgetScene& s) {
         GameWindow* gadget = radio(s, s.owner, 20, 1);
         // The second tab stop gives Tab somewhere to go; without it, unchanged focus would prove
         // nothing.
         std::vector<GameWindow*> list{gadget, s.world.window(s.owner, 100, 100, 10, 10)};
         s.world.manager.setTabList(list);
         return gadget;
     },
     "focus; sendkey TAB",
     {"system Owner WMSG_FOCUS_CHANGED 1", "# key TAB answers 1"},
     [](GadgetScene& s) {
         EXPECT_EQ(s.world.manager.getFocus(), s.gadget);
         EXPECT_FALSE(s.hilited()); // gaining the focus leaves the hilite to the mouse
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, GadgetRadioButtonTest, ::testing::ValuesIn(RadioButtonRows), Tests::gadgetRowName);

} // namespace
