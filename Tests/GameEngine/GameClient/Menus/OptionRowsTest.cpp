// The options screen's rows for the system's own settings, built into the project's options layout
// with its windows as templates: what a row shows for the stored value, what a changed row records,
// command-line keys, the restart marks and the defaults.

#include "GameEngine/GameClient/Menus/OptionRows.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/RecordedChanges.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tests {
namespace {

// Builds single rows on a freshly loaded options layout. The bound rows and the recorded changes
// live outside this object, so the constructor and destructor clear them to keep tests apart.
class OptionRowsTest : public ShellHarness {
protected:
    OptionRowsTest() { recordedChanges().clear(); }
    ~OptionRowsTest() override
    {
        // The rows are unbound before the windows they were built from are destroyed.
        resetOptionRows();
        if (layout != nullptr) {
            layout->destroyWindows();
            delete layout;
        }
        update();
    }
    void load()
    {
        layout = world.manager.loadLayout(AsciiString("Menus/OptionsMenu.wnd"));
        ASSERT_NE(layout, nullptr);
        // Looked up again on each load, because the windows of an earlier layout are gone after
        // reopen().
        column = OptionRowColumn{find("OptionsMenu.wnd:OptionsMenuParent"), 20, 600, 60};
        looks.checkTemplate = find("OptionsMenu.wnd:Check3DShadows");
        looks.labelTemplate = find("OptionsMenu.wnd:ResolutionLabel");
        looks.comboTemplate = find("OptionsMenu.wnd:ComboBoxDetail");
    }
    // A fresh opening: the rows of the last one are gone.
    void reopen()
    {
        // Also works as the first opening, when no layout is loaded yet: the loop over stored
        // values relies on that and never calls load() itself.
        resetOptionRows();
        if (layout != nullptr) {
            layout->destroyWindows();
            delete layout;
            layout = nullptr;
        }
        update();
        load();
    }
    GameWindow* choiceRow(const char* key, int32_t split = 10)
    {
        // The result of the lookup is dereferenced at once, so the key must be one that
        // findOptionRow() knows.
        return buildChoiceRow(column, looks, *findOptionRow(key), split);
    }
    GameWindow* checkRow(const char* key) { return buildCheckRow(column, looks, *findOptionRow(key)); }
    std::string selectedText(GameWindow* combo) { return asciiText(comboBoxEditText(combo)); }

    SettingsFixture settings;
    WindowLayout* layout = nullptr;
    OptionRowColumn column;
    OptionRowLooks looks;
};

TEST_F(OptionRowsTest, RenderScaleFollowsTheDetailLevelUntilAValueIsChosen)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    load();
    GameWindow* scale = choiceRow("Display.RenderScale");
    ASSERT_NE(scale, nullptr);
    // The windows are named after the key: "ComboBox" or "Label" followed by
    // "Display.RenderScale".
    EXPECT_EQ(find("OptionsMenu.wnd:ComboBoxDisplay.RenderScale"), scale);
    EXPECT_EQ(asciiText(staticTextContents(find("OptionsMenu.wnd:LabelDisplay.RenderScale"))),
              "ORV:OptionsRenderScale *");
    // Entry 0 follows the detail level, which leaves eight fixed scales. Entry 2 is 150 % and
    // entry 4 is 100 %.
    EXPECT_EQ(comboBoxEntryCount(scale), 9);
    EXPECT_EQ(comboBoxSelection(scale), 0) << "ORV:OptionsByDetail";
    recordBoundOptionRows(recordChange);
    EXPECT_TRUE(recordedChanges().empty()) << "nothing changed";
    // The entry reads as a percentage, but the value recorded for it is the factor 1.
    comboBoxSelect(scale, 4, true); // "100 %"
    recordBoundOptionRows(recordChange);
    EXPECT_EQ(recordedChanges(), std::vector<std::string>{"Display.RenderScale = 1"});

    // The value is put into the store by hand and the screen reopened, so that the new row has to
    // find its entry from the stored text.
    ASSERT_TRUE(SettingsStore::instance().setValue("Display.RenderScale", "1"));
    reopen();
    scale = choiceRow("Display.RenderScale");
    EXPECT_EQ(comboBoxSelection(scale), 4);
    // Going back to entry 0 resets the key instead of writing a value for "by detail".
    comboBoxSelect(scale, 0, true);
    recordedChanges().clear();
    recordBoundOptionRows(recordChange);
    EXPECT_EQ(recordedChanges(), std::vector<std::string>{"Display.RenderScale reset"});
}

TEST_F(OptionRowsTest, StoredValuesMatchChoicesAsNumbersOrShowThemselves)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        const char* stored;
        int32_t entry;
        int32_t entries;
    };
    // 1.0005 is close enough to 1 to select entry 4 of the usual 9. 0.998 is 0.002 away and 0.8
    // matches no choice, so each is added as a tenth entry, at index 9, and selected there.
    for (const Case& c : {Case{"1.0005", 4, 9}, Case{"0.998", 9, 10}, Case{"0.8", 9, 10}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(SettingsStore::instance().setValue("Display.RenderScale", c.stored));
        reopen();
        GameWindow* scale = choiceRow("Display.RenderScale");
        EXPECT_EQ(comboBoxSelection(scale), c.entry);
        EXPECT_EQ(comboBoxEntryCount(scale), c.entries);
        if (c.entries == 10) {
            EXPECT_EQ(selectedText(scale), c.stored) << "the stored text as an entry of its own";
        }
        recordedChanges().clear();
        recordBoundOptionRows(recordChange);
        EXPECT_TRUE(recordedChanges().empty()) << "left selected, the extra entry writes nothing";
    }
    // Numbers are compared with a small tolerance, other texts without regard to case. An empty
    // text is not a number, so it does not equal "0".
    EXPECT_TRUE(optionValuesEqual("1.0005", "1"));
    EXPECT_FALSE(optionValuesEqual("0.998", "1"));
    EXPECT_TRUE(optionValuesEqual("FREE", "free"));
    EXPECT_FALSE(optionValuesEqual("", "0"));
}

TEST_F(OptionRowsTest, CheckRowsCompareIgnoringCaseAndRecordTheirValues)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Written in capitals on purpose: the box must still come up checked.
    ASSERT_TRUE(SettingsStore::instance().setValue("Detail.FreeContent", "FREE"));
    load();
    GameWindow* content = checkRow("Detail.FreeContent");
    GameWindow* vsync = checkRow("Display.VSync");
    ASSERT_NE(content, nullptr);
    ASSERT_NE(vsync, nullptr);
    EXPECT_TRUE(checkBoxIsChecked(content));
    EXPECT_TRUE(checkBoxIsChecked(vsync)) << "the default yes";
    // Each row has its own pair of values, so unchecking records "ngx" for one key and "no" for
    // the other.
    checkBoxMark(content, false);
    checkBoxMark(vsync, false);
    recordBoundOptionRows(recordChange);
    EXPECT_EQ(recordedChanges(), (std::vector<std::string>{"Detail.FreeContent = ngx", "Display.VSync = no"}));
    // Defaults: the table's default of each bound key.
    resetOptionRowsToDefaults();
    EXPECT_TRUE(checkBoxIsChecked(vsync));
    EXPECT_TRUE(checkBoxIsChecked(content));
}

TEST_F(OptionRowsTest, CommandLineKeysAreDisabledAndNeverRecorded)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // 1.5 selects entry 2, so the row shows the value in force even though it cannot be changed.
    ASSERT_TRUE(SettingsStore::instance().applyCommandLineOverride("Display.RenderScale", "1.5", nullptr));
    load();
    GameWindow* scale = choiceRow("Display.RenderScale");
    EXPECT_FALSE(scale->isEnabledBit());
    EXPECT_EQ(comboBoxSelection(scale), 2) << "150 %";
    // Moves the selection from code, past the disabled state. Defaults would choose entry 0 if
    // they touched this row, and recording would see a value other than 1.5; both must skip a key
    // set by the command line.
    comboBoxSelect(scale, 4, true);
    resetOptionRowsToDefaults();
    EXPECT_EQ(comboBoxSelection(scale), 4) << "defaults leave it";
    recordBoundOptionRows(recordChange);
    EXPECT_TRUE(recordedChanges().empty());
}

TEST_F(OptionRowsTest, EffectRowsGoBackToAutoAndLabelsMarkRestartKeys)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The sizes of the two tables are fixed here, so a row added or removed needs its number
    // changed too.
    EXPECT_EQ(optionRows().size(), 22u);
    EXPECT_EQ(effectRows().size(), 27u);
    ASSERT_TRUE(SettingsStore::instance().setValue("Effects.FXAA", "off"));
    ASSERT_TRUE(SettingsStore::instance().setValue("Effects.ShadowMap", "2048"));
    load();
    GameWindow* fxaa = choiceRow("Effects.FXAA", 11);
    GameWindow* shadows = choiceRow("Effects.ShadowMap", 11);
    // The stored texts are found among the choices: "off" is entry 1 and "2048" is entry 3, with
    // "auto" at 0 in both lists.
    EXPECT_EQ(comboBoxSelection(fxaa), 1);
    EXPECT_EQ(comboBoxSelection(shadows), 3);
    resetOptionRowsToDefaults();
    EXPECT_EQ(comboBoxSelection(fxaa), 0) << "auto";
    EXPECT_EQ(comboBoxSelection(shadows), 0) << "auto";
    // For effects, the default is recorded as the value "auto", whereas entry 0 of the render
    // scale resets its key.
    recordBoundOptionRows(recordChange);
    EXPECT_EQ(recordedChanges(), (std::vector<std::string>{"Effects.FXAA = auto", "Effects.ShadowMap = auto"}));

    // Label and key are given separately because the mark depends on the key. Two effects differ
    // here: TerrainNormal gets the " *", FXAA does not.
    struct Case {
        const char* label;
        const char* key;
        bool marked;
    };
    for (const Case& c :
         {Case{"ORV:OptionsVSync", "Display.VSync", true}, Case{"GUI:AntiAliasing", "Display.AntiAliasing", true},
          Case{"ORV:OptionsEffectTerrainNormal", "Effects.TerrainNormal", true},
          Case{"ORV:OptionsEffectFXAA", "Effects.FXAA", false},
          Case{"ORV:OptionsEdgeScrollInWindow", "Controls.EdgeScrollInWindow", false}}) {
        const std::string label = asciiText(restartMarkedLabel(c.label, c.key));
        EXPECT_EQ(label, std::string(c.label) + (c.marked ? " *" : "")) << c.key;
    }
}

} // namespace
} // namespace Tests
