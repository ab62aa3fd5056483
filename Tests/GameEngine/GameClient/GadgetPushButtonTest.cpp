/*
 * Runs table rows against the push button: when it notifies its owner, when it stays selected,
 * which sound it plays and what becomes of the record attached to it. A row's maker creates the
 * button, optionally passed through then() for set-up ahead of the script; the script's input is
 * then compared with the expected log, and a last function checks the state left behind. What a
 * press does depends on status bits, so the makers differ mainly in those.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

// A 100 x 30 button at (20, 20) in the owner panel; `instanceStatus` is the status the layout gave.
std::function<GameWindow*(GadgetScene&)> button(uint32_t status, uint32_t style = GWS_PUSH_BUTTON,
                                                uint32_t instanceStatus = 0)
{
    return [=](GadgetScene& scene) {
        // Two sets of status bits are in play. `status` goes to the window itself, while
        // `instanceStatus` goes into the instance data. The right-click rows depend on the
        // difference: with the bit in both places a release sends WMSG_SELECTED_RIGHT, with the
        // bit on the window alone RIGHT_DOWN answers 0.
        WinInstanceData data = GadgetScene::instance(style, instanceStatus);
        return scene.world.manager.createPushButton(scene.owner, WIN_STATUS_ENABLED | status, 20, 20, 100, 30, &data,
                                                    nullptr, false);
    };
}

// The button made by `make`, then set up by `setUp`.
std::function<GameWindow*(GadgetScene&)> then(std::function<GameWindow*(GadgetScene&)> make,
                                              std::function<void(GameWindow*)> setUp)
{
    return [=](GadgetScene& scene) {
        GameWindow* window = make(scene);
        // The set-up runs inside the maker, so its changes are in place before the first scripted
        // input.
        setUp(window);
        return window;
    };
}

void selectedAfter(GadgetScene& scene, bool selected)
{
    EXPECT_EQ(scene.selected(), selected);
}

class GadgetPushButtonTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetPushButtonTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// The button covers 20,20 to 120,50, so 30,30 and 40,35 are on it and 200,200 is off it. A drag
// notice is expected even at 200,200 while the button is held, but the release there sends no
// WMSG_SELECTED. The leaving notice comes only with the next move, to 210,210. A press by ENTER
// has no pointer position, so its notice carries 0,0.
const GadgetRow PushButtonRows[] = {
    {"CheckLikeTogglesAndNotifiesOnThePressAndItsReleaseAnswersZero",
     button(WIN_STATUS_CHECK_LIKE),
     "move 30,30; down; send LEFT_UP 30,30",
     {"system Owner WMSG_SELECTED Gadget 30,30", "# LEFT_UP answers 0"},
     [](GadgetScene& s) {
         // The script ends with a release, yet the button is still selected: a check-like button
         // changes on the press alone, which is why a second press is needed to clear it.
         selectedAfter(s, true);
         // A list of exactly one sound shows that the press clicks and the release stays silent.
         EXPECT_EQ(s.world.audio.played, (std::vector<std::string>{"GUIClick"}));
     }},
    {"CheckLikeSecondPressUnchecks",
     button(WIN_STATUS_CHECK_LIKE),
     "move 30,30; down; up; down; up",
     {"system Owner WMSG_SELECTED Gadget 30,30", "system Owner WMSG_SELECTED Gadget 30,30"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"OnMouseDownNotifiesOnThePressAndOnlyUnselectsOnRelease",
     button(WIN_STATUS_ON_MOUSE_DOWN),
     "move 30,30; down; up",
     {"system Owner WMSG_SELECTED Gadget 30,30"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"NormalButtonNotifiesOnTheRelease",
     button(0),
     "move 30,30; down; move 40,35; up",
     {"system Owner WMSG_BUTTON_DRAG Gadget 40,35", "system Owner WMSG_SELECTED Gadget 40,35"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"PressedAndLeftBeforeTheReleaseSendsNothing",
     button(0, GWS_PUSH_BUTTON | GWS_MOUSE_TRACK),
     "move 30,30; down; move 200,200; up; move 210,210",
     {"system Owner WMSG_GADGET_ENTERING Gadget 30,30", "system Owner WMSG_BUTTON_DRAG Gadget 200,200",
      "system Owner WMSG_GADGET_LEAVING Gadget 210,210"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"RightClickReleaseSendsSelectedRight",
     button(WIN_STATUS_RIGHT_CLICK, GWS_PUSH_BUTTON, WIN_STATUS_RIGHT_CLICK),
     "move 30,30; rdown; rup",
     {"system Owner WMSG_SELECTED_RIGHT Gadget 30,30"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"RightClickIsReadFromTheLayoutStatus",
     button(WIN_STATUS_RIGHT_CLICK),
     "send RIGHT_DOWN 30,30",
     {"# RIGHT_DOWN answers 0"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"EnterPressSelectsAndItsReleaseNotifiesWithZero",
     button(0),
     "focus; key ENTER; key ENTER up",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_SELECTED Gadget 0,0"},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"AltSoundReplacesTheClick",
     then(button(0), [](GameWindow* w) { pushButtonSetAltSound(w, AsciiString("GUIBuildClick")); }),
     "move 30,30; down",
     {},
     [](GadgetScene& s) { EXPECT_EQ(s.world.audio.played, (std::vector<std::string>{"GUIBuildClick"})); }},
    {"SetCheckedWithoutCheckLikeChangesNothing",
     then(button(0), [](GameWindow* w) { pushButtonSetChecked(w, true); }),
     "",
     {},
     [](GadgetScene& s) { selectedAfter(s, false); }},
    {"SetCheckedOnCheckLikeSelectsWithoutNotice",
     then(button(WIN_STATUS_CHECK_LIKE), [](GameWindow* w) { pushButtonSetChecked(w, true); }),
     "",
     {},
     [](GadgetScene& s) { selectedAfter(s, true); }},
    {"NoOverlayImageMakesNoRecord",
     then(button(0), [](GameWindow* w) { pushButtonSetOverlayImage(w, nullptr); }),
     "",
     {},
     [](GadgetScene& s) {
         // Clearing an image that was never set must not allocate a record, and asking for the
         // command must cope with having none.
         EXPECT_EQ(s.gadget->getUserData(), nullptr);
         EXPECT_EQ(pushButtonCommand(s.gadget), nullptr);
     }},
    {"AButtonPassingNotificationsToItsParentStillFreesItsRecord",
     then(button(0),
          [](GameWindow* w) {
              // This replaces the button's own system function, so freeing the record must not
              // depend on that function being the one installed when the button is destroyed.
              w->setSystemFunction(PassSelectedButtonsToParentSystem);
              // Setting a border gives the button a record, which the check below needs in order
              // to have something to free.
              pushButtonSetBorder(w, 0xFF00FF00u, true);
          }),
     "move 30,30; down; up",
     {"system Owner WMSG_SELECTED Gadget 30,30"},
     [](GadgetScene& s) {
         // The sanitizer build's leak check fails the test when the record outlives the button.
         ASSERT_NE(s.gadget->getUserData(), nullptr);
         // Destruction is finished by update(), which empties the manager's queue. The gadget
         // pointer must not be used after that, so only the manager is asked.
         s.world.manager.winDestroy(s.gadget);
         s.world.manager.update();
         EXPECT_EQ(s.world.manager.queuedWindowCount(), 0);
     }},
    {"AButtonHoldingAPlayerAnswersNoCommand",
     button(0),
     "",
     {},
     [](GadgetScene& s) {
         // The slot is opaque to the button: any address stands for a player.
         Player* player = reinterpret_cast<Player*>(&s);
         pushButtonSetPlayer(s.gadget, player);
         // A stored player must not be handed out as a command, since the caller would then read
         // it as the wrong type; the getter for players still returns the same address.
         EXPECT_EQ(pushButtonCommand(s.gadget), nullptr);
         EXPECT_EQ(pushButtonPlayer(s.gadget), player);
     }},
};

// ValuesIn turns each row into a test of its own, so a new case needs only a new row. Googletest
// requires the generated names to be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, GadgetPushButtonTest, ::testing::ValuesIn(PushButtonRows), Tests::gadgetRowName);

} // namespace
