// The options screen's pages over the project's layout: which tab shows checked, the rows that
// depend on the display and the effect list, and (OptionsPagesSampleTest) what each page shows.

#include "GameEngine/GameClient/Menus/OptionsPages.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "Tests/GameEngine/GameClient/Menus/OptionsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Tests {
namespace {

// Only the tab test needs a helper; the two fixtures after it exist to name their suites.
class OptionsPagesTest : public OptionsFixture {
protected:
    // A tab shows as checked through its selected state bit. The tab must exist in the layout, as
    // the window is used without a null check.
    bool checked(const char* tab) { return (w(tab)->getState() & WIN_STATE_SELECTED) != 0; }
};
class OptionRowsPagesTest : public OptionsFixture {};
class OptionsPagesSampleTest : public OptionsFixture {};

TEST_F(OptionsPagesTest, TheModsAndAboutPagesKeepTheGameTabChecked)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    ASSERT_TRUE(optionsPagesBuilt());
    EXPECT_TRUE(checked("ButtonTabDisplay"));
    press("ButtonTabSound");
    // Pages are known by number: 0 Display, 2 Sound, 4 Game, 5 Effects, 6 Mods and 7 About.
    EXPECT_EQ(currentOptionsPage(), 2);
    EXPECT_TRUE(checked("ButtonTabSound"));
    EXPECT_FALSE(checked("ButtonTabDisplay"));
    EXPECT_TRUE(w("ComboBoxResolution")->isHidden()) << "page 0's windows hide with it";
    EXPECT_FALSE(w("SliderMusicVolume")->isHidden());
    press("ButtonTabGame");
    press("ButtonMods");
    // Mods and About are reached by buttons on the Game page and have no tab of their own, so the
    // Game tab stays checked to show where the user is. Their back buttons return to page 4.
    EXPECT_EQ(currentOptionsPage(), 6);
    EXPECT_TRUE(checked("ButtonTabGame"));
    press("ButtonModsBack");
    EXPECT_EQ(currentOptionsPage(), 4);
    EXPECT_EQ(asciiText(staticTextContents(w("LabelModsSummary"))), "ORV:ModsSummary");
    press("ButtonAbout");
    EXPECT_EQ(currentOptionsPage(), 7);
    EXPECT_TRUE(checked("ButtonTabGame"));
    EXPECT_FALSE(checked("ButtonTabEffects"));
    press("ButtonAboutBack");
    EXPECT_EQ(currentOptionsPage(), 4);
}

TEST_F(OptionRowsPagesTest, TheVulkanRowNeedsSeveralRenderBackEnds)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    EXPECT_NE(w("CheckDisplay.RenderBackend"), nullptr);
    // The rows are built while the screen opens, so it has to be closed and opened again before a
    // change of the display can show.
    press("ButtonBack");
    display.severalBackends = false;
    open();
    EXPECT_EQ(w("CheckDisplay.RenderBackend"), nullptr);
    // A row's window is named after its control and its setting key. The VSync row proves that
    // only the back-end row is left out and not the whole group.
    EXPECT_NE(w("CheckDisplay.VSync"), nullptr);
}

TEST_F(OptionRowsPagesTest, TheEffectListButtonShowsWithAListAndAcceptRemovesIt)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    EXPECT_EQ(w("ButtonRemoveEffectList"), nullptr) << "no effect list";
    press("ButtonBack");
    // The button depends on the stored list at opening time, hence the close before this line and
    // the open after it.
    ASSERT_TRUE(SettingsStore::instance().setValue("Detail.D3D11Effects", "fxaa,bloom"));
    open();
    ASSERT_NE(w("ButtonRemoveEffectList"), nullptr);
    // The button belongs to the Effects page, so that page is brought up before the press.
    press("ButtonTabEffects");
    press("ButtonRemoveEffectList");
    // The press only marks the list for removal and disables the button against a second one. The
    // stored value goes on Accept.
    EXPECT_FALSE(w("ButtonRemoveEffectList")->isEnabledBit());
    EXPECT_EQ(currentOptionsPage(), 5) << "the button is the page's own";
    press("ButtonAccept");
    EXPECT_EQ(stored("Detail.D3D11Effects"), "<none>") << "reset to its empty default";
}

TEST_F(OptionRowsPagesTest, AChangedRowReachesTheStoreOnAcceptAndDefaultsShowTheTable)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // A value other than the default, so that the effect of Defaults on this row can be seen.
    ASSERT_TRUE(SettingsStore::instance().setValue("Effects.SSAO", "on"));
    open();
    GameWindow* edge = w("CheckControls.EdgeScrollInWindow");
    ASSERT_NE(edge, nullptr);
    checkBoxMark(edge, true);
    // Rows with a fixed set of values are combo boxes, yes/no rows are check boxes. One of each is
    // changed before Back.
    comboBoxSelect(w("ComboBoxNetwork.ReturnWindow"), 1, true);
    press("ButtonBack");
    EXPECT_EQ(stored("Controls.EdgeScrollInWindow"), "<none>") << "Back writes nothing";

    open();
    checkBoxMark(w("CheckControls.EdgeScrollInWindow"), true);
    press("ButtonDefaults");
    EXPECT_EQ(comboBoxSelection(w("ComboBoxEffects.SSAO")), 0) << "auto";
    EXPECT_FALSE(checkBoxIsChecked(w("CheckControls.EdgeScrollInWindow"))) << "its default no";
    // Defaults has just unchecked the box, so it is marked once more to give Accept a value that
    // differs from the default.
    checkBoxMark(w("CheckControls.EdgeScrollInWindow"), true);
    press("ButtonAccept");
    EXPECT_EQ(stored("Controls.EdgeScrollInWindow"), "yes");
    // This row was changed by Defaults alone, and Accept still writes it: "on" becomes "auto".
    EXPECT_EQ(stored("Effects.SSAO"), "auto");
    EXPECT_TRUE(globals.edgeScrollInWindow) << "applied after the save";
}

TEST_F(OptionsPagesSampleTest, EveryPageOfTheProjectLayout)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    ASSERT_TRUE(optionsPagesBuilt());
    for (int32_t page = 0; page <= 8; ++page) {
        const std::vector<GameWindow*>& windows = optionsPageWindows(page);
        std::printf("page %d: %zu windows\n", page, windows.size());
        EXPECT_FALSE(windows.empty()) << page;
        for (GameWindow* window : windows) {
            int32_t x = 0, y = 0;
            window->getScreenPosition(&x, &y);
            // A window may have no font, so the printout shows size 0 for it and does not read
            // through the null pointer.
            const GameFont* font = window->getFont();
            std::printf("  %-44s %4d %4d %4d x %-3d font %d%s\n",
                        window->getInstanceData()->m_decoratedNameString.str(), x, y, window->getWidth(),
                        window->getHeight(), font != nullptr ? font->pointSize : 0,
                        font != nullptr && font->bold ? " bold" : "");
            // Every window of a page lies inside the screen's parent.
            int32_t px = 0, py = 0;
            w("OptionsMenuParent")->getScreenPosition(&px, &py);
            // Only the left and the bottom edge are checked; a window reaching past the right or
            // the top would still pass.
            EXPECT_GE(x, px) << window->getInstanceData()->m_decoratedNameString.str();
            EXPECT_LE(y + window->getHeight(), py + w("OptionsMenuParent")->getHeight())
                << window->getInstanceData()->m_decoratedNameString.str();
        }
    }
    // Each row counts twice, once for its label and once for its control: 2 + 27 * 2 + 1 = 57. A
    // row added to the Effects page has to change this number.
    EXPECT_EQ(optionsPageWindows(5).size(), 2u + 27u * 2u + 1u) << "two headers, 27 labelled rows and the note";
}

} // namespace
} // namespace Tests
