/*
 * Checks what a gadget holds once the window manager has created it: font, default images and
 * colours, corrected record, and what a copy takes over from a template. The fixture points four
 * engine globals at its own objects, builds gadgets under the scene's owner window and puts the
 * globals back at the end. A test makes a gadget, reads its instance data or record and compares
 * that with literal values. Images must be registered before the gadget is made, because the looks
 * are assigned during creation. The last test looks up gadget callbacks by name in the function
 * lexicon.
 */
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::GadgetScene;

// Reads no font file: a font's height becomes its point size and loading succeeds for whatever
// face a test names.
class GadgetFontLibrary final : public FontLibrary {
public:
    // The release happens here and not in the base destructor, because virtual calls made from a
    // base destructor no longer reach this class's overrides.
    ~GadgetFontLibrary() override { releaseFonts(); }
    bool loadFontData(GameFont* font) override
    {
        font->height = font->pointSize;
        return true;
    }
};

class GadgetDefaultsTest : public ::testing::Test {
protected:
    // m_saved is declared last and so initialised last: it records the globals as they stand once
    // the fixture's other members, the scene included, are built.
    GadgetDefaultsTest() : m_saved{TheFontLibrary, TheGlobalLanguageData, TheMappedImageCollection, TheGameText}
    {
        TheFontLibrary = &fonts;
        // Without language data a gadget made with no font must use the built-in fallback. The
        // test that wants a language font sets this pointer itself.
        TheGlobalLanguageData = nullptr;
        TheMappedImageCollection = &images;
        TheGameText = &text;
    }
    ~GadgetDefaultsTest() override
    {
        // The windows go first, while the globals still lead to the fixture's fonts, images and
        // text, so whatever the teardown looks up through them is still there.
        scene.world.manager.destroyAllWindows();
        TheFontLibrary = m_saved.fonts;
        TheGlobalLanguageData = m_saved.language;
        TheMappedImageCollection = m_saved.images;
        TheGameText = m_saved.text;
    }

    // The collection receives the raw pointer and nothing here deletes it. The name is set before
    // the image is added, so the collection has it from the start. Tests compare the returned
    // pointer with the image in a look.
    const Image* addImage(const char* name)
    {
        auto* image = new Image;
        image->setName(AsciiString(name));
        return images.addImage(image);
    }

    // Creates an enabled gadget at 0,0 under the scene's owner and returns null for a style
    // without a case. The style is used twice: whole in the instance data, where the create call
    // checks it, and without GWS_MOUSE_TRACK in the switch, so a tracked button still finds its
    // case.
    GameWindow* make(uint32_t style, bool defaultLook = true, GameFont* font = nullptr)
    {
        WinInstanceData data = GadgetScene::instance(style);
        GameWindowManager& m = scene.world.manager;
        GameWindow* owner = scene.owner;
        constexpr uint32_t on = WIN_STATUS_ENABLED;
        switch (style & ~static_cast<uint32_t>(GWS_MOUSE_TRACK)) {
        case GWS_PUSH_BUTTON: return m.createPushButton(owner, on, 0, 0, 50, 20, &data, font, defaultLook);
        case GWS_CHECK_BOX: return m.createCheckBox(owner, on, 0, 0, 50, 20, &data, font, defaultLook);
        case GWS_PROGRESS_BAR: return m.createProgressBar(owner, on, 0, 0, 50, 20, &data, font, defaultLook);
        case GWS_STATIC_TEXT: return m.createStaticText(owner, on, 0, 0, 50, 20, &data, nullptr, font, defaultLook);
        case GWS_HORZ_SLIDER: {
            // A slider takes its range through a record, here with 10 as the upper end. Static
            // text has a record parameter too, but is given null.
            const SliderData range{0, 10, 0.0f, 0};
            return m.createSlider(owner, on, 0, 0, 113, 30, &data, &range, font, defaultLook);
        }
        default: return nullptr;
        }
    }

    GadgetFontLibrary fonts;
    ImageCollection images;
    Tests::FakeGameText text;
    GadgetScene scene;

private:
    // Filled by position from the braces in the constructor, so the members must stay in the order
    // in which the globals are listed there.
    struct {
        FontLibrary* fonts;
        GlobalLanguage* language;
        ImageCollection* images;
        GameTextInterface* text;
    } m_saved;
};

// Covers both fallbacks for a gadget created with a null font: first the fixed one, with no
// language data, then the language's defaultWindowFont, which takes its place.
TEST_F(GadgetDefaultsTest, WithoutAFontOrALanguageDefaultAGadgetGetsTimesNewRoman14)
{
    const GameFont* font = make(GWS_CHECK_BOX)->getFont();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->nameString.str(), "Times New Roman");
    EXPECT_EQ(font->pointSize, 14);
    EXPECT_FALSE(font->bold);

    GlobalLanguage language(nullptr, nullptr, nullptr);
    language.defaultWindowFont = FontDesc{AsciiString("Arial"), 10, true};
    TheGlobalLanguageData = &language;
    const GameFont* named = make(GWS_CHECK_BOX)->getFont();
    // The global points at a local object. It is cleared before the assertions, since a failing
    // ASSERT leaves the function at once and the fixture's destructor would then destroy windows
    // with the pointer still set.
    TheGlobalLanguageData = nullptr;
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->nameString.str(), "Arial");
    EXPECT_EQ(named->pointSize, 10);
    EXPECT_TRUE(named->bold);
}

TEST_F(GadgetDefaultsTest, AUserWindowGetsOnlyAFont)
{
    WinInstanceData data = GadgetScene::instance(GWS_USER_WINDOW);
    GameWindow* window = scene.world.manager.winCreate(scene.owner, WIN_STATUS_ENABLED, 0, 0, 10, 10, nullptr, &data);
    GameFont* font = fonts.findOrLoadFont(AsciiString("Arial"), 12, false);
    // The name belongs to a push button's enabled look. Registering it means a gadget look given
    // to this window by mistake would show as an image below.
    addImage("PushButtonEnabled");
    // The look flag is on, so the draw data stays untouched because of the window's style and not
    // because looks were switched off.
    scene.world.manager.assignDefaultGadgetLook(window, font, true);
    EXPECT_EQ(window->getFont(), font);
    const WinInstanceData* looks = window->getInstanceData();
    EXPECT_EQ(looks->m_enabledDrawData[0].image, nullptr);
    EXPECT_EQ(looks->m_enabledDrawData[0].color, WIN_COLOR_UNDEFINED);
    EXPECT_EQ(window->getEnabledTextColor(), WIN_COLOR_UNDEFINED);
}

// Each row makes a gadget and checks one draw data entry. For the thumb row, make() builds the
// slider, the window then becomes its first child, and hilite entry 1 must hold the registered
// image, fill 0xFFFF8080 and border 0xFFFF0000.
TEST_F(GadgetDefaultsTest, TheDefaultLooksOfEachKind)
{
    struct Case {
        const char* what;
        uint32_t style;
        bool thumb; // the slider's thumb rather than the slider
        char state; // E, D or H
        // Entry within the state's draw data. On a push button 0 is the plain look and 1 the
        // selected one; on a check box 1 is the unselected box and 2 the selected box.
        int32_t index;
        const char* image; // registered before the gadget is made; null: none expected
        // WIN_COLOR_UNDEFINED here means that creation must leave that colour unset, even where
        // the entry does get an image.
        Color colour, border;
    };
    // The rows share one image collection and images stay in it from row to row. A row that
    // expects no image therefore relies on no earlier row having registered the name its look
    // would ask for.
    const Case cases[] = {
        {"push button enabled", GWS_PUSH_BUTTON, false, 'E', 0, "PushButtonEnabled", 0xFFFF0000u, 0xFFFF8080u},
        {"push button selected: white is 254", GWS_PUSH_BUTTON, false, 'E', 1, "PushButtonEnabledSelected", 0xFFFFFF00u,
         0xFFFEFEFEu},
        {"push button disabled selected", GWS_PUSH_BUTTON, false, 'D', 1, nullptr, 0xFFC0C0C0u, 0xFF808080u},
        {"check box unselected box: no fill", GWS_CHECK_BOX, false, 'E', 1, "CheckBoxEnabledBoxUnselected",
         WIN_COLOR_UNDEFINED, 0xFF8080FFu},
        {"check box hilite selected box", GWS_CHECK_BOX, false, 'H', 2, nullptr, 0xFFFFFF00u, 0xFFFEFEFEu},
        {"slider disabled right end keeps its colours", GWS_HORZ_SLIDER, false, 'D', 1, "HSliderDisabledRightEnd",
         WIN_COLOR_UNDEFINED, WIN_COLOR_UNDEFINED},
        {"slider thumb hilite selected: colours swapped", GWS_HORZ_SLIDER, true, 'H', 1, "HSliderThumbHiliteSelected",
         0xFFFF8080u, 0xFFFF0000u},
        {"progress bar disabled bar", GWS_PROGRESS_BAR, false, 'D', 4, "ProgressBarDisabledBarLeftEnd", 0xFFC0C0C0u,
         0xFFFEFEFEu},
        {"progress bar hilite bar centre", GWS_PROGRESS_BAR, false, 'H', 6, "ProgressBarHiliteBarRepeatingCenter",
         WIN_COLOR_UNDEFINED, WIN_COLOR_UNDEFINED},
        {"static text hilite", GWS_STATIC_TEXT, false, 'H', 0, "StaticTextHilite", 0xFF008000u, 0xFF80FF80u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image* image = c.image != nullptr ? addImage(c.image) : nullptr;
        GameWindow* window = make(c.style);
        ASSERT_NE(window, nullptr);
        // The create call returns the slider. Its thumb is a child window with draw data of its
        // own, so the checks have to move there.
        if (c.thumb)
            window = window->getFirstChild();
        const WinInstanceData* data = window->getInstanceData();
        // Letters other than E and D fall through to the hilite looks, so a mistyped state in the
        // table would test the wrong array without an error.
        const WinDrawData& look = (c.state == 'E'   ? data->m_enabledDrawData
                                   : c.state == 'D' ? data->m_disabledDrawData
                                                    : data->m_hiliteDrawData)[c.index];
        // Compares pointers, so the look must refer to the very image registered above. In rows
        // without one it must be null.
        EXPECT_EQ(look.image, image);
        EXPECT_EQ(look.color, c.colour);
        EXPECT_EQ(look.borderColor, c.border);
    }
}

TEST_F(GadgetDefaultsTest, EveryKindButTheProgressBarGetsTheDefaultTextColours)
{
    // Static text stands for the kinds that receive text colours. It is checked for a text and a
    // border colour in the enabled, disabled and hilite states and for the pair used while an
    // input method composes.
    GameWindow* text = make(GWS_STATIC_TEXT);
    EXPECT_EQ(text->getEnabledTextColor(), 0xFFFEFEFEu);
    EXPECT_EQ(text->getEnabledTextBorderColor(), 0xFF404040u);
    EXPECT_EQ(text->getDisabledTextColor(), 0xFF404040u);
    EXPECT_EQ(text->getDisabledTextBorderColor(), 0xFF000000u);
    EXPECT_EQ(text->getHiliteTextColor(), 0xFF8080FFu);
    EXPECT_EQ(text->getHiliteTextBorderColor(), 0xFF0000FFu);
    EXPECT_EQ(text->getIMECompositeTextColor(), 0xFF00FF00u);
    EXPECT_EQ(text->getIMECompositeBorderColor(), 0xFF0000FFu);
    // Text colours stay undefined for two separate reasons: here because of the kind, although
    // default looks are on, and in the next check because the look flag is off for a kind that
    // would otherwise get them.
    EXPECT_EQ(make(GWS_PROGRESS_BAR)->getEnabledTextColor(), WIN_COLOR_UNDEFINED);
    EXPECT_EQ(make(GWS_STATIC_TEXT, false)->getEnabledTextColor(), WIN_COLOR_UNDEFINED);
}

TEST_F(GadgetDefaultsTest, CreationChecksTheStyleAndAdjustsTheRecords)
{
    GameWindowManager& m = scene.world.manager;
    // A check box style handed to the push button call must be refused with null, and no half-made
    // window may remain under the owner.
    WinInstanceData wrong = GadgetScene::instance(GWS_CHECK_BOX);
    EXPECT_EQ(m.createPushButton(scene.owner, WIN_STATUS_ENABLED, 0, 0, 10, 10, &wrong, nullptr, false), nullptr);
    EXPECT_EQ(scene.owner->getFirstChild(), nullptr);

    WinInstanceData sliderData = GadgetScene::instance(GWS_HORZ_SLIDER);
    // The upper end is 0, which leaves no units to spread the thumb's travel over. Creation raises
    // maxVal to 1, and the 113 pixel wide slider then has 100 pixels for that single unit.
    const SliderData empty{0, 0, 0.0f, 0};
    GameWindow* slider =
        m.createSlider(scene.owner, WIN_STATUS_ENABLED, 0, 0, 113, 30, &sliderData, &empty, nullptr, false);
    ASSERT_NE(slider, nullptr);
    // The record passed in is const and keeps its 0, so the corrected values are in the slider's
    // own record.
    EXPECT_EQ(gadgetRecord<SliderData>(slider)->maxVal, 1);
    EXPECT_EQ(gadgetRecord<SliderData>(slider)->pixelsPerUnit, 100.0f);
    // Only WIN_STATUS_ENABLED was passed in; creation adds the tab stop itself.
    EXPECT_NE(slider->getStatus() & WIN_STATUS_TAB_STOP, 0u);
    const GameWindow* thumb = slider->getFirstChild();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->getStatus() & (WIN_STATUS_DRAGABLE | WIN_STATUS_ENABLED),
              static_cast<uint32_t>(WIN_STATUS_DRAGABLE | WIN_STATUS_ENABLED));
    // The thumb belongs to the slider and not to the owner window given to the create call.
    EXPECT_EQ(thumb->getOwner(), slider);

    // The text length is capped at 256: 300 is cut down, while 256 and 255 on either side of the
    // limit's edge stay as given.
    for (const auto& [given, kept] : {std::pair<int16_t, int16_t>{300, 256}, {256, 256}, {255, 255}}) {
        WinInstanceData entryData = GadgetScene::instance(GWS_ENTRY_FIELD);
        TextEntryData record;
        record.maxTextLen = given;
        GameWindow* entry =
            m.createTextEntry(scene.owner, WIN_STATUS_ENABLED, 0, 0, 100, 20, &entryData, &record, nullptr, false);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(gadgetRecord<TextEntryData>(entry)->maxTextLen, kept) << given;
    }

    WinInstanceData textData = GadgetScene::instance(GWS_STATIC_TEXT | GWS_TAB_STOP);
    textData.m_textLabelString = "GUI:Label";
    GameWindow* text =
        m.createStaticText(scene.owner, WIN_STATUS_ENABLED, 0, 0, 100, 20, &textData, nullptr, nullptr, false);
    // The create call changes the caller's instance data: it takes GWS_TAB_STOP out of the style.
    // Reusing textData for a second gadget would carry that change along.
    EXPECT_EQ(textData.m_style, static_cast<uint32_t>(GWS_STATIC_TEXT));
    // With the fake game text, looking up a label gives back the label's own name, so the contents
    // read GUI:Label.
    EXPECT_EQ(staticTextContents(text), UnicodeString(u"GUI:Label"));
    EXPECT_TRUE(text->getText().isEmpty()); // its own string, not the window text
}

TEST_F(GadgetDefaultsTest, CheckBoxCreateBelowStepsDownTheColumn)
{
    struct Case {
        const char* what;
        std::vector<int32_t> columnY; // the boxes at x 10, 20 high; the first is the template
        int32_t parentHeight;
        int32_t expectedY; // -1: none
    };
    // The step is the distance between the last two boxes, or 1.5 times the height when there is
    // one box or the distance is below the height. Boxes at 10 and 25 are 15 apart, less than 20,
    // so the step is 30 and the new box goes to 55. In the last row it would span 70 to 90, past
    // the parent's 85.
    const Case cases[] = {
        {"two boxes 30 apart: 30 below the lower", {10, 40}, 300, 70},
        {"one box of height 20: 30 below it", {10}, 300, 40},
        {"boxes closer than their height step by 1.5 heights", {10, 25}, 300, 55},
        {"a box that would leave the parent is not made", {10, 40}, 85, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a parent of its own, so boxes from earlier rows do not count as part of
        // the column.
        GameWindow* parent = scene.world.window(nullptr, 0, 0, 200, c.parentHeight);
        GameWindow* first = nullptr;
        for (const int32_t y : c.columnY) {
            WinInstanceData data = GadgetScene::instance(GWS_CHECK_BOX);
            GameWindow* box =
                scene.world.manager.createCheckBox(parent, WIN_STATUS_ENABLED, 10, y, 80, 20, &data, nullptr, false);
            // Keeps the first box made, which is the template even when lower boxes follow it. The
            // function has to find the end of the column by itself.
            first = first != nullptr ? first : box;
        }
        const AsciiString label("GUI:Extra");
        GameWindow* made = checkBoxCreateBelow(first, AsciiString("Options.wnd:Extra"), &label);
        if (c.expectedY < 0) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        int32_t x = 0, y = 0;
        made->getPosition(&x, &y);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, c.expectedY);
        EXPECT_EQ(made->getId(), static_cast<int32_t>(scene.world.keys.nameToKey("Options.wnd:Extra")));
        EXPECT_EQ(made->getText(), UnicodeString(u"GUI:Extra"));
    }
}

TEST_F(GadgetDefaultsTest, CheckBoxCreateBelowRefusesAPlaceASiblingCovers)
{
    GameWindow* parent = scene.world.window(nullptr, 0, 0, 200, 300);
    // It covers the whole parent, so every place would be refused if it counted as an obstacle.
    scene.world.window(parent, 0, 0, 200, 300); // a backdrop under the template: left out
    WinInstanceData data = GadgetScene::instance(GWS_CHECK_BOX);
    GameWindow* box =
        scene.world.manager.createCheckBox(parent, WIN_STATUS_ENABLED, 10, 10, 80, 20, &data, nullptr, false);
    // The template alone gives a step of 30, so this box lands at y 40. A null label is accepted.
    EXPECT_NE(checkBoxCreateBelow(box, AsciiString("A"), nullptr), nullptr);
    // The column now steps from 40 to 70, and the next box would cover x 10 to 90 and y 70 to 90.
    // This window starts at 50,75, inside that area.
    scene.world.window(parent, 50, 75, 20, 20); // below the new box
    EXPECT_EQ(checkBoxCreateBelow(box, AsciiString("B"), nullptr), nullptr);
}

TEST_F(GadgetDefaultsTest, AGadgetFromATemplateTakesItsLooksButNotItsTextOrOwner)
{
    WinInstanceData data = GadgetScene::instance(GWS_PUSH_BUTTON | GWS_MOUSE_TRACK);
    data.m_tooltipString = "TOOLTIP:Template";
    // The template is hidden, selected, and has a text and a tooltip, so that each of these would
    // be noticed if it reached the copy. Enabled and image status must carry over.
    GameWindow* templateButton = scene.world.manager.createPushButton(
        scene.owner, WIN_STATUS_ENABLED | WIN_STATUS_HIDDEN | WIN_STATUS_IMAGE, 0, 0, 50, 20, &data, nullptr, true);
    templateButton->setText(UnicodeString(u"Template text"));
    templateButton->setState(WIN_STATE_SELECTED);
    GameWindow* panel = scene.world.window(nullptr, 0, 0, 100, 100);

    GameWindow* copy =
        pushButtonCreateFromTemplate(templateButton, panel, AsciiString("Panel.wnd:Copy"), 5, 5, 40, 20, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getStatus() & (WIN_STATUS_HIDDEN | WIN_STATUS_ENABLED | WIN_STATUS_IMAGE),
              static_cast<uint32_t>(WIN_STATUS_ENABLED | WIN_STATUS_IMAGE));
    EXPECT_EQ(copy->getInstanceData()->m_enabledDrawData[0].color, 0xFFFF0000u);
    EXPECT_EQ(copy->getOwner(), panel);
    EXPECT_EQ(copy->getState(), 0u);
    EXPECT_TRUE(copy->getText().isEmpty());
    EXPECT_TRUE(copy->getInstanceData()->m_tooltipString.isEmpty());
    EXPECT_EQ(copy->getId(), static_cast<int32_t>(scene.world.keys.nameToKey("Panel.wnd:Copy")));
    // A copy needs a parent, and the template must be of the kind being made: a push button is
    // refused as the model for a check box.
    EXPECT_EQ(pushButtonCreateFromTemplate(templateButton, nullptr, AsciiString("X"), 0, 0, 1, 1, nullptr), nullptr);
    EXPECT_EQ(checkBoxCreateFromTemplate(templateButton, panel, AsciiString("X"), 0, 0, 1, 1, nullptr), nullptr);
}

TEST_F(GadgetDefaultsTest, TheLexiconFindsEveryGadgetCallbackByName)
{
    FunctionLexicon lexicon;
    lexicon.init();
    struct Row {
        const char* name;
        int32_t table;
        FunctionLexicon::Function function;
    };
    // System and input callbacks have different types. Both are cast to the lexicon's common
    // function type, only so that the addresses can be compared; nothing is called through it.
    const auto system = [](WindowSystemCallback f) { return reinterpret_cast<FunctionLexicon::Function>(f); };
    const auto input = [](WindowInputCallback f) { return reinterpret_cast<FunctionLexicon::Function>(f); };
    constexpr int32_t S = FunctionLexicon::TABLE_GAME_WIN_SYSTEM;
    constexpr int32_t I = FunctionLexicon::TABLE_GAME_WIN_INPUT;
    const Row rows[] = {
        {"GadgetPushButtonSystem", S, system(GadgetPushButtonSystem)},
        {"GadgetPushButtonInput", I, input(GadgetPushButtonInput)},
        {"GadgetCheckBoxSystem", S, system(GadgetCheckBoxSystem)},
        {"GadgetCheckBoxInput", I, input(GadgetCheckBoxInput)},
        {"GadgetRadioButtonSystem", S, system(GadgetRadioButtonSystem)},
        {"GadgetRadioButtonInput", I, input(GadgetRadioButtonInput)},
        {"GadgetTabControlSystem", S, system(GadgetTabControlSystem)},
        {"GadgetTabControlInput", I, input(GadgetTabControlInput)},
        {"GadgetHorizontalSliderSystem", S, system(GadgetHorizontalSliderSystem)},
        {"GadgetHorizontalSliderInput", I, input(GadgetHorizontalSliderInput)},
        {"GadgetVerticalSliderSystem", S, system(GadgetVerticalSliderSystem)},
        {"GadgetVerticalSliderInput", I, input(GadgetVerticalSliderInput)},
        {"GadgetProgressBarSystem", S, system(GadgetProgressBarSystem)},
        {"GadgetStaticTextSystem", S, system(GadgetStaticTextSystem)},
        {"GadgetStaticTextInput", I, input(GadgetStaticTextInput)},
        {"GadgetTextEntrySystem", S, system(GadgetTextEntrySystem)},
        {"GadgetTextEntryInput", I, input(GadgetTextEntryInput)},
    };
    // A lookup takes the key of the name and the table for the callback's type. The key comes from
    // the world's own key table, so the lexicon must have been filled with keys from the same
    // source to match.
    for (const Row& row : rows)
        EXPECT_EQ(lexicon.findFunction(scene.world.keys.nameToKey(row.name), row.table), row.function) << row.name;
}

} // namespace
