/*
 * Runs table rows against the progress bar and tab control gadgets. Each row builds a gadget in a
 * scene, plays a script of input, compares the log with the expected lines and may end with a
 * check of the gadget's state. The tab rows share tabs() to build the control and shows() to check
 * it, both of which return functions that run later, once the scene exists. Pane state is read
 * from the control's TabControlData record, whose pane slots hold references that the window
 * manager resolves.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

// A 300 x 200 tab control at (20, 20): three 50 x 20 tabs from the left of the top edge, so tab i
// covers screen x 20 + 50i to 70 + 50i at y 20 to 40.
std::function<GameWindow*(GadgetScene&)> tabs(int32_t tabWidth = 50, int32_t disabledTab = -1, int32_t count = 3)
{
    // The lambda runs after tabs() has returned, so the parameters must be captured by value;
    // references would dangle.
    return [=](GadgetScene& scene) {
        WinInstanceData data = GadgetScene::instance(GWS_TAB_CONTROL);
        TabControlData record;
        record.tabOrientation = TAB_ORIENTATION_START;
        record.tabEdge = TAB_EDGE_TOP;
        record.tabWidth = tabWidth;
        record.tabHeight = 20;
        record.tabCount = count;
        // The default of -1 leaves all tabs enabled and also keeps a negative index out of the
        // array.
        if (disabledTab >= 0)
            record.subPaneDisabled[disabledTab] = true;
        return scene.world.manager.createTabControl(scene.owner, WIN_STATUS_ENABLED, 20, 20, 300, 200, &data, &record,
                                                    nullptr, false);
    };
}

GameWindow* pane(const GadgetScene& scene, int32_t index)
{
    return scene.world.manager.resolve(gadgetRecord<TabControlData>(scene.gadget)->subPanes[index]);
}

// The active tab, and that exactly its pane is shown.
std::function<void(GadgetScene&)> shows(int32_t index)
{
    // The loop covers all pane slots, not just those with a tab, so a control of three tabs must
    // still own hidden panes in the remaining slots.
    return [=](GadgetScene& s) {
        EXPECT_EQ(gadgetRecord<TabControlData>(s.gadget)->activeTab, index);
        for (int32_t i = 0; i < MAX_TAB_PANES; ++i) {
            ASSERT_NE(pane(s, i), nullptr) << i;
            EXPECT_EQ(pane(s, i)->isHidden(), i != index) << i;
        }
    };
}

class GadgetProgressTabTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetProgressTabTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// Clicks are in screen coordinates, and the control's left edge is at 20. A click at 95 is 75 into
// the strip, and 75 / 50 gives tab 1. At 170 the offset is 150, which divides to 3, one past the
// last of three tabs, and tab 2 is expected. With eight tabs of 30 the click at 260 gives 240 / 30
// = 8, past the last slot 7, and pane 0 must stay shown. A tab width of 0 must not be divided by.
const GadgetRow ProgressTabRows[] = {
    {"APercentOf101KeepsTheOldPercentage",
     [](GadgetScene& s) {
         WinInstanceData data = GadgetScene::instance(GWS_PROGRESS_BAR);
         return s.world.manager.createProgressBar(s.owner, WIN_STATUS_ENABLED, 20, 20, 100, 10, &data, nullptr, false);
     },
     "",
     {},
     [](GadgetScene& s) {
         EXPECT_EQ(progressBarPercent(s.gadget), 0);
         progressBarSetPercent(s.gadget, 40);
         // Values outside 0 to 100 are ignored, not clamped: 101 and -1 both leave the 40 in
         // place, while 100 itself is accepted below.
         progressBarSetPercent(s.gadget, 101);
         progressBarSetPercent(s.gadget, -1);
         EXPECT_EQ(progressBarPercent(s.gadget), 40);
         progressBarSetPercent(s.gadget, 100);
         EXPECT_EQ(progressBarPercent(s.gadget), 100);
     }},
    {"CreationShowsPaneZeroOfEightNamedPanes",
     tabs(),
     "",
     {},
     [](GadgetScene& s) {
         shows(0)(s);
         const TabControlData& data = *gadgetRecord<TabControlData>(s.gadget);
         // The strip is measured from the control's own corner: three tabs of 50 make it 150 wide
         // and 20 high.
         EXPECT_EQ((std::vector<int32_t>{data.tabsLeft, data.tabsTop, data.tabsRight, data.tabsBottom}),
                   (std::vector<int32_t>{0, 0, 150, 20}));
         EXPECT_STREQ(pane(s, 5)->getInstanceData()->m_decoratedNameString.str(), "Pane 5");
         EXPECT_EQ(pane(s, 5)->getStyle() & GWS_TAB_PANE, static_cast<uint32_t>(GWS_TAB_PANE));
         int32_t y = 0, height = 0, unused = 0;
         pane(s, 0)->getPosition(&unused, &y);
         pane(s, 0)->getSize(&unused, &height);
         // The panes start below the 20-high strip and take the rest of the control's height, 200
         // - 20 = 180.
         EXPECT_EQ(y, 20);
         EXPECT_EQ(height, 180);
     }},
    {"ClickingATabShowsItsPaneAndPassesTheClickOn",
     tabs(),
     "send LEFT_DOWN 95,30",
     {"# LEFT_DOWN answers 0"},
     shows(1)},
    {"ClickingADisabledTabChangesNothing", tabs(50, 1), "send LEFT_DOWN 95,30", {"# LEFT_DOWN answers 0"}, shows(0)},
    {"ClickingTheShownTabChangesNothing", tabs(), "send LEFT_DOWN 25,30", {"# LEFT_DOWN answers 0"}, shows(0)},
    {"AClickBesideTheStripIsTaken", tabs(), "send LEFT_DOWN 250,30", {"# LEFT_DOWN answers 1"}, shows(0)},
    {"TheFarEdgeOfTheStripCountsAsTheLastTab", tabs(), "send LEFT_DOWN 170,30", {"# LEFT_DOWN answers 0"}, shows(2)},
    {"TheFarEdgeOfAStripOfEightTabsReadsNoNinthTab",
     tabs(30, -1, 8),
     "send LEFT_DOWN 260,30",
     {"# LEFT_DOWN answers 0"},
     shows(0)},
    {"ATabWidthOfZeroTakesStripClicksWithoutAChange",
     tabs(0),
     "send LEFT_DOWN 20,30",
     {"# LEFT_DOWN answers 1"},
     shows(0)},
    {"ShowPaneFiveOnThreeTabsShowsPaneTwo",
     tabs(),
     "",
     {},
     [](GadgetScene& s) {
         // Slot 5 has a pane but no tab, so the request falls back to the last tab, 2.
         tabControlShowPane(s.gadget, 5);
         shows(2)(s);
         tabControlShowPane(s.gadget, 9); // no such slot: pane 0
         shows(0)(s);
     }},
    {"CollectingTakesTheOldestChildrenFirstAndAResizeResizesThePanes",
     tabs(),
     "",
     {},
     [](GadgetScene& s) {
         TabControlData& data = *gadgetRecord<TabControlData>(s.gadget);
         // The references made at creation are cleared first, so the names checked below can only
         // come from panes that the collecting call found again.
         for (WindowRef& ref : data.subPanes)
             ref = WindowRef{};
         tabControlCollectPanes(s.gadget);
         EXPECT_STREQ(pane(s, 0)->getInstanceData()->m_decoratedNameString.str(), "Pane 0");
         EXPECT_STREQ(pane(s, 7)->getInstanceData()->m_decoratedNameString.str(), "Pane 7");
         s.gadget->setSize(400, 300);
         int32_t width = 0, height = 0;
         // Pane 3 is hidden, so this also shows that a resize reaches panes that are not active:
         // the full 400 across and 300 - 20 = 280 down.
         pane(s, 3)->getSize(&width, &height);
         EXPECT_EQ(width, 400);
         EXPECT_EQ(height, 280);
     }},
    {"AButtonInAPaneNotifiesTheTabControlsParent",
     [](GadgetScene& s) {
         GameWindow* control = tabs()(s);
         s.named(control);
         WinInstanceData data = GadgetScene::instance(GWS_PUSH_BUTTON);
         // The button is a child of pane 0, so its corner on screen is 20 + 10 = 30 across and 20
         // + 20 + 10 = 50 down. The scripted press at 45,55 falls inside its 40 x 20 area, and the
         // expected line has its notice arrive at the owner, beyond both pane and control.
         GameWindow* button =
             s.world.manager.createPushButton(pane(s, 0), WIN_STATUS_ENABLED, 10, 10, 40, 20, &data, nullptr, false);
         s.driver.label(button, "Button");
         return control;
     },
     "move 45,55; down; up",
     {"system Owner WMSG_SELECTED Button 45,55"},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, GadgetProgressTabTest, ::testing::ValuesIn(ProgressTabRows), Tests::gadgetRowName);

} // namespace
