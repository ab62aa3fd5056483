/*
 * Splits the options screen into eight pages by moving its existing windows under one area,
 * copying others from templates, and showing one page's windows at a time. A build looks up the
 * needed windows, takes measures from their untouched layout, makes the tabs, fills the pages
 * column by column, fits the fonts and shows page 0. The windows of each page are kept in one
 * shared state object, which showing, button handling, drawing and font fitting all read; the
 * measures live in a helper that ends with the build. Until a build has succeeded, the calls that
 * show, refit or handle buttons do nothing. Button presses change pages or set flags, and the
 * changes go out later through the recorder given to recordOptionRows.
 */
#include "GameEngine/GameClient/Menus/OptionsPages.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/Menus/OptionRows.h"
#include "GameEngine/GameClient/Menus/OptionsModsPage.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Pages 0 to 5 each have a tab; 6 (mods) and 7 (about) are opened by buttons on page 4.
constexpr int32_t PageCount = 8;
// One past the last page, so the per-page arrays have PageCount + 1 entries and the loops that
// hide pages never reach this list.
constexpr int32_t FrameList = 8; // the tabs and the screen's own buttons
// Cap for each window list and each font list; a window past it is not recorded, so page changes
// and font fitting pass it by.
constexpr std::size_t MaxPageWindows = 96;
constexpr uint32_t SelectedTabTextColour = 0xFF101018u;

// The position is the page number: tab i opens page i. TabLabels must keep the same order, and the
// tab width in makeTabs is worked out for six.
constexpr std::array<const char*, 6> TabNames = {"ButtonTabDisplay",  "ButtonTabDetails", "ButtonTabSound",
                                                 "ButtonTabControls", "ButtonTabGame",    "ButtonTabEffects"};
constexpr std::array<const char*, 6> TabLabels = {"ORV:OptionsTabDisplay", "ORV:OptionsTabDetails",
                                                  "ORV:OptionsTabSound",   "ORV:OptionsTabControls",
                                                  "ORV:OptionsTabGame",    "ORV:OptionsTabEffects"};

// Everything that outlives the build. The window pointers are borrowed: resetting the state
// forgets them and destroys no window.
struct PagesState {
    bool built = false;
    int32_t current = 0;
    std::array<GameWindow*, 6> tabs{};
    GameWindow* mods = nullptr;
    GameWindow* about = nullptr;
    GameWindow* aboutBack = nullptr;
    GameWindow* removeEffectList = nullptr;
    GameWindow* modsSummary = nullptr;
    // Set by the button on the effects page and kept until the state is reset; recordOptionRows
    // turns it into a recorded reset.
    bool removeEffectListPressed = false;
    uint32_t selectedTabColour = 0xFFFFFFFFu;
    // The draw function the tabs had when created; drawTab calls it before adding the look of the
    // selected tab.
    WindowDrawCallback tabDraw = nullptr;
    // Indexed by page number, with FrameList as the last entry.
    std::array<std::vector<GameWindow*>, PageCount + 1> lists;
    // Per list: the windows whose fonts are fitted, with their kind (0 button, 1 header, 2 label,
    // check box or combo box, 3 note).
    std::array<std::vector<std::pair<GameWindow*, int32_t>>, PageCount + 1> fonts;
    const GameFont* buttonFont = nullptr; // the template fonts
    const GameFont* textFont = nullptr;
    // 0 until the frame list has been fitted; after that it is the starting size for the buttons
    // of each page.
    int32_t sharedButtonFontSize = 0;
};

PagesState& pages()
{
    static PagesState state;
    return state;
}

// Window names carry the layout's name as a prefix: "ButtonTabSound" becomes
// "OptionsMenu.wnd:ButtonTabSound".
AsciiString fullName(const char* name)
{
    return AsciiString((std::string("OptionsMenu.wnd:") + name).c_str());
}

// Puts the window on the page (shown and hidden with it) and, with a font kind, into its font list.
void put(int32_t page, GameWindow* window, int32_t fontKind = -1)
{
    PagesState& state = pages();
    std::vector<GameWindow*>& list = state.lists[static_cast<std::size_t>(page)];
    // Null is skipped here, so callers can pass the result of a create or find call without
    // testing it.
    if (window != nullptr && list.size() < MaxPageWindows)
        list.push_back(window);
    std::vector<std::pair<GameWindow*, int32_t>>& fonts = state.fonts[static_cast<std::size_t>(page)];
    // The default kind of -1 keeps a window out of the font list while the page still shows and
    // hides it.
    if (window != nullptr && fontKind >= 0 && fonts.size() < MaxPageWindows)
        fonts.emplace_back(window, fontKind);
}

// The kind of a window by its gadget (none for sliders, lists and entry fields).
int32_t fontKindOf(const GameWindow* window)
{
    // Style bits are tested with push buttons first, so a window with that bit is kind 0 whatever
    // other bits it has.
    const uint32_t style = window->getStyle();
    if ((style & GWS_PUSH_BUTTON) != 0)
        return 0;
    if ((style & (GWS_STATIC_TEXT | GWS_CHECK_BOX | GWS_RADIO_BUTTON | GWS_COMBO_BOX)) != 0)
        return 2;
    return -1;
}

// Without language data the size is used unscaled.
int32_t scaledSize(int32_t points)
{
    return TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->scaledPointSize(points) : points;
}

// The width a text takes in the font.
int32_t textWidth(GameFont* font, const UnicodeString& text)
{
    // A width of 0 makes empty texts, and texts that cannot be measured, count as fitting.
    if (TheDisplayStringManager == nullptr || font == nullptr || text.isEmpty())
        return 0;
    // A temporary string used just for measuring; it has to go back to the manager, so the width
    // is read before it is freed.
    DisplayString* measure = TheDisplayStringManager->newDisplayString();
    if (measure == nullptr)
        return 0;
    measure->setFont(font);
    measure->setText(text);
    const int32_t width = measure->getWidth();
    TheDisplayStringManager->freeDisplayString(measure);
    return width;
}

// Static texts are read through their gadget's own accessor, other windows through getText.
UnicodeString windowText(const GameWindow* window)
{
    return (window->getStyle() & GWS_STATIC_TEXT) != 0 ? staticTextContents(window) : window->getText();
}

// Tells whether the window's text fits on one line at this font. A combo box is judged by its list
// entries, so that no choice is cut off once selected or dropped down.
bool fits(GameWindow* window, GameFont* font)
{
    const int32_t width = window->getWidth();
    if ((window->getStyle() & GWS_COMBO_BOX) != 0) {
        const ComboBoxData* data = gadgetRecord<ComboBoxData>(window);
        GameWindow* list = data != nullptr ? gadgetPart(data->listBox) : nullptr;
        // Without a list there is nothing to measure, so the combo box does not hold the font size
        // down.
        if (list == nullptr)
            return true;
        // Leaves a margin of a twelfth of the width and 2 pixels: a list 240 wide has room for 240
        // - 20 - 2 = 218.
        const int32_t room = list->getWidth() - list->getWidth() / 12 - 2;
        for (int32_t entry = 0; entry < comboBoxEntryCount(window); ++entry)
            if (textWidth(font, listBoxTextAt(list, entry, 0)) > room)
                return false;
        return true;
    }
    // A static text at least three font heights tall is accepted unmeasured, because a single-line
    // width says nothing about a text block. With a font height of 16 this starts at 48 pixels.
    if ((window->getStyle() & GWS_STATIC_TEXT) != 0 && window->getHeight() >= 3 * font->height)
        return true;
    // The margin is a sixteenth of the width and 2 pixels: a window 160 wide leaves 160 - 10 - 2 =
    // 148.
    int32_t room = width - width / 16 - 2;
    // The box itself is counted as a square of the window's height, so at 20 high those 148 pixels
    // shrink to 128.
    if ((window->getStyle() & GWS_CHECK_BOX) != 0)
        room -= window->getHeight();
    return textWidth(font, windowText(window)) <= room;
}

// Shrinks each kind's font in the list until its texts fit (see fitOptionsPageFonts).
void fitFonts(int32_t list)
{
    PagesState& state = pages();
    if (TheFontLibrary == nullptr)
        return;
    const auto& windows = state.fonts[static_cast<std::size_t>(list)];
    // Each kind is fitted on its own, so a long label does not shrink the headers or the buttons.
    for (int32_t kind = 0; kind < 4; ++kind) {
        const GameFont* face = kind == 0 ? state.buttonFont : state.textFont;
        if (face == nullptr)
            continue;
        // Point sizes by kind before scaling; entry 0 is a filler, as buttons take their size from
        // the template font or the shared size.
        static constexpr int32_t Sizes[] = {0, 14, 12, 10};
        // Buttons start from the size the frame list settled on, once there is one, so page
        // buttons are not larger than the tabs and the screen's own buttons were as a group.
        const int32_t base =
            kind == 0 ? (state.sharedButtonFontSize != 0 ? state.sharedButtonFontSize : scaledSize(face->pointSize))
                      : scaledSize(Sizes[kind]);
        // Lower limit for the whole group. Buttons may go to seven tenths, 20 to 14; the other
        // kinds stop at a scaled 10, which is where notes begin, so notes do not shrink as a
        // group.
        const int32_t smallest = kind == 0 ? base * 7 / 10 : std::min(base, scaledSize(10));
        const bool bold = kind == 0 ? face->bold : kind == 1;
        // The size is kept at 1 or more, and the result can be null when the library has no such
        // font; the loops below stop on that.
        const auto fontOf = [&](int32_t size) {
            return TheFontLibrary->findOrLoadFont(face->nameString, std::max(size, 1), bold);
        };
        const auto allFit = [&](GameFont* font) {
            for (const auto& [window, windowKind] : windows)
                if (windowKind == kind && !fits(window, font))
                    return false;
            return true;
        };
        // First pass: one common size for the whole kind, lowered a point at a time until every
        // text fits, the limit is reached or a font cannot be loaded.
        int32_t size = base;
        while (size > smallest && fontOf(size) != nullptr && !allFit(fontOf(size)))
            --size;
        // Must be stored before any page is fitted, which is why the build fits FrameList first.
        if (list == FrameList && kind == 0)
            state.sharedButtonFontSize = size;
        for (const auto& [window, windowKind] : windows) {
            if (windowKind != kind)
                continue;
            // Second pass: a window that still does not fit shrinks alone, to seven tenths of the
            // base. With an unscaled base of 12 the group stops at 10, and a single long label may
            // go on to 8.
            int32_t own = size;
            while (own > base * 7 / 10 && fontOf(own) != nullptr && !fits(window, fontOf(own)))
                --own;
            // When the font cannot be loaded the window keeps the one it has.
            if (GameFont* font = fontOf(own))
                window->setFont(font);
        }
    }
}

// The window's place relative to `area` (any depth below it).
ICoord2D placeIn(const GameWindow* window, const GameWindow* area)
{
    // Going through screen positions makes the nesting depth irrelevant: a window at 300, 200 with
    // the area at 100, 50 gives 200, 150.
    int32_t x = 0, y = 0, ax = 0, ay = 0;
    window->getScreenPosition(&x, &y);
    area->getScreenPosition(&ax, &ay);
    return ICoord2D{x - ax, y - ay};
}

// The descendant of `parent` whose text label is `label`; none without one.
GameWindow* findByLabel(GameWindow* parent, const char* label)
{
    // Depth first: a child is tested before its own descendants, and those before its next
    // sibling. The first match wins when several windows share a label.
    for (GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
        if (child->getInstanceData()->m_textLabelString == label)
            return child;
        if (GameWindow* found = findByLabel(child, label))
            return found;
    }
    return nullptr;
}

// The mods and about pages belong to the game page, so its tab stays selected while they are open.
int32_t tabOfPage(int32_t page)
{
    return page >= 6 ? 4 : page;
}

// Draw function of all six tabs: the usual button look first, then the highlight on the selected
// one.
void drawTab(GameWindow* window, WinInstanceData* instance)
{
    PagesState& state = pages();
    if (state.tabDraw != nullptr)
        state.tabDraw(window, instance);
    // Before the build is complete no tab counts as selected, so tabs are drawn plain until then.
    if (TheDisplay == nullptr || !state.built ||
        window != state.tabs[static_cast<std::size_t>(tabOfPage(state.current))])
        return;
    int32_t x = 0, y = 0;
    window->getScreenPosition(&x, &y);
    // The fill covers the text the normal drawing has just put there, so the text is drawn again
    // on top in a dark colour.
    TheDisplay->drawFillRect(x, y, window->getWidth(), window->getHeight(), state.selectedTabColour);
    if (DisplayString* text = instance != nullptr ? instance->getTextDisplayString() : nullptr) {
        int32_t w = 0, h = 0;
        text->getSize(&w, &h);
        // Centred both ways: a text 80 wide in a tab 120 wide starts 20 pixels in.
        text->draw(x + (window->getWidth() - w) / 2, y + (window->getHeight() - h) / 2, SelectedTabTextColour, 0);
    }
}

// A check-like tab draws its checked state with its enabled and hilite images 1, 3 and 4: a tab
// copied from a plain button takes them from its hilite images 0, 5 and 6 when it has all three,
// else from its own enabled ones; hilite images it lacks come from the enabled ones.
void giveCheckedLooks(GameWindow* tab)
{
    WinInstanceData* looks = tab->getInstanceData();
    WinDrawData* enabled = looks->m_enabledDrawData;
    WinDrawData* hilite = looks->m_hiliteDrawData;
    constexpr int Checked[3] = {1, 3, 4};
    constexpr int Plain[3] = {0, 5, 6};
    const auto hasAll = [](const WinDrawData* set, const int(&indices)[3]) {
        return set[indices[0]].image != nullptr && set[indices[1]].image != nullptr && set[indices[2]].image != nullptr;
    };
    // One missing image is enough to replace all three, so the checked look is not mixed from two
    // sources.
    if (!hasAll(enabled, Checked)) {
        const WinDrawData* from = hasAll(hilite, Plain) ? hilite : enabled;
        // Pairs by position: image 1 comes from 0, 3 from 5 and 4 from 6.
        for (int i = 0; i < 3; ++i)
            enabled[Checked[i]].image = from[Plain[i]].image;
    }
    // Has to follow the enabled step, because it copies the enabled images that step may just have
    // filled in.
    if (!hasAll(hilite, Checked))
        for (int index : Checked)
            hilite[index].image = enabled[index].image;
}

// The windows every page arranges, and the measures taken from them (relative to the page area).
struct Builder {
    // Parent of everything on the pages; all positions in this struct are relative to it.
    GameWindow* area = nullptr;
    GameWindow* video = nullptr;
    GameWindow* audio = nullptr;
    GameWindow* scroll = nullptr;
    GameWindow* advanced = nullptr;
    GameWindow* accept = nullptr;
    GameWindow* defaults = nullptr;
    GameWindow* resolutionLabel = nullptr;
    GameWindow* detail = nullptr;
    GameWindow* checkTemplate = nullptr;
    GameWindow* title = nullptr;
    GameWindow* headerTemplate = nullptr;
    GameWindow* noteTemplate = nullptr;
    // Row heights copied from the original windows, so later moves and resizes of those windows do
    // not change them.
    int32_t labelHeight = 0, comboHeight = 0, checkHeight = 0, headerHeight = 0, noteHeight = 0;
    int32_t gap = 2, labelIndent = 0, controlIndent = 0, top = 0, bottom = 0;
    int32_t leftX = 0, leftWidth = 0, rightX = 0, rightWidth = 0, fullWidth = 0;
    OptionRowLooks looks;

    // Searches from the area's parent, so windows beside the area are found too; needs `area` to
    // be set.
    GameWindow* find(const char* name) const { return findMenuWindow(area->getParent(), fullName(name).str()); }

    // The window moved below the page area, keeping its place on the screen, shown and put on the page.
    GameWindow* take(int32_t page, GameWindow* window) const
    {
        if (window == nullptr)
            return nullptr;
        // The place is worked out before the parent changes, since positions are relative to the
        // parent; setting it again afterwards keeps the window where it was on the screen.
        if (window->getParent() != area) {
            const ICoord2D at = placeIn(window, area);
            window->setParent(area);
            window->setPosition(at.x, at.y);
        }
        // Clears the window's own hidden flag; once moved to the area it no longer depends on
        // whether its old group is shown.
        window->hide(false);
        put(page, window, fontKindOf(window));
        return window;
    }

    // The column is passed by reference and its y is the next free line; each row method places
    // its windows there and moves it down.
    void header(int32_t page, OptionRowColumn& column, const char* label, const char* name) const
    {
        const AsciiString key(label);
        put(page,
            staticTextCreateFromTemplate(headerTemplate, area, fullName(name), column.x, column.y, column.width,
                                         headerHeight, &key),
            1);
        column.y += headerHeight + gap;
    }
    // The key must be one that findOptionRow knows, because its result is dereferenced untested.
    void checkRow(int32_t page, OptionRowColumn& column, const char* key) const
    {
        put(page, buildCheckRow(column, looks, *findOptionRow(key)), 2);
    }
    void choiceRow(int32_t page, OptionRowColumn& column, const char* key, int32_t split) const
    {
        GameWindow* combo = buildChoiceRow(column, looks, *findOptionRow(key), split);
        // buildChoiceRow hands back the combo box alone, so its label is looked up by name to join
        // the page as well.
        put(page, find((std::string("Label") + key).c_str()), 2);
        put(page, combo, 2);
    }
    // Here `split` is in pixels from the column's left edge. With a column 400 wide, an indent of
    // 10 and a split of 160, the label is 150 wide and the control runs from 160 to 390, leaving
    // the same indent on the right.
    void labelAndControl(int32_t page, OptionRowColumn& column, GameWindow* label, GameWindow* control,
                         int32_t split) const
    {
        const int32_t s = split;
        if (take(page, label) != nullptr) {
            label->setPosition(column.x + labelIndent, column.y);
            label->setSize(s - labelIndent, comboHeight);
        }
        if (take(page, control) != nullptr) {
            control->setPosition(column.x + s, column.y);
            control->setSize(column.width - labelIndent - s, comboHeight);
        }
        // The line is used up even when a window is missing, so the rows below keep their places.
        column.y += comboHeight + gap;
    }
    void labelOverSlider(int32_t page, OptionRowColumn& column, GameWindow* label, GameWindow* slider) const
    {
        if (take(page, label) != nullptr) {
            label->setPosition(column.x + labelIndent, column.y);
            label->setSize(column.width - labelIndent, labelHeight);
        }
        column.y += labelHeight;
        // The slider is moved but keeps its size; the column grows by its height, and without a
        // slider by the label and the gap alone.
        if (take(page, slider) != nullptr) {
            slider->setPosition(column.x + controlIndent, column.y);
            column.y += slider->getHeight();
        }
        column.y += gap;
    }
    void existingCheck(int32_t page, OptionRowColumn& column, GameWindow* check, const char* text = nullptr) const
    {
        // Unlike the labelled rows, a missing check box takes no space.
        if (take(page, check) == nullptr)
            return;
        check->setPosition(column.x + controlIndent, column.y);
        check->setSize(column.width - controlIndent, checkHeight);
        // Without a text of its own the check box keeps the one from the layout.
        if (text != nullptr)
            setGadgetText(check, menuText(text));
        column.y += checkHeight + gap;
    }
    // Sits on the bottom edge of the page whatever the columns hold, so it takes no column and
    // moves none.
    void note(int32_t page, int32_t x, int32_t width, const char* name, const char* label) const
    {
        const AsciiString key(label);
        put(page,
            staticTextCreateFromTemplate(noteTemplate, area, fullName(name), x + labelIndent, bottom - noteHeight,
                                         width - labelIndent, noteHeight, &key),
            3);
    }
    // A copy of the Defaults button at its height. The column is not advanced, so a caller that
    // adds rows below moves y itself.
    GameWindow* pageButton(int32_t page, int32_t x, int32_t y, int32_t width, const char* name, const char* label) const
    {
        const AsciiString key(label);
        GameWindow* button =
            pushButtonCreateFromTemplate(defaults, area, fullName(name), x, y, width, defaults->getHeight(), &key);
        put(page, button, 0);
        return button;
    }
    // Each call returns a fresh column starting at `top`; a page keeps its own copy to continue
    // filling it.
    OptionRowColumn left() const { return OptionRowColumn{area, leftX, leftWidth, top}; }
    OptionRowColumn right() const { return OptionRowColumn{area, rightX, rightWidth, top}; }
    OptionRowColumn full() const { return OptionRowColumn{area, leftX, fullWidth, top}; }
};

// Changes no window, so a false result leaves the screen in its original arrangement.
bool findWindows(Builder& b, GameWindow* parent)
{
    // Comes first because find starts from the area's parent.
    b.area = findMenuWindow(parent, "OptionsMenu.wnd:OptionsMenuParentOld");
    if (b.area == nullptr)
        return false;
    b.video = b.find("VideoParent");
    b.audio = b.find("AudioParent");
    b.scroll = b.find("ScrollParent");
    b.advanced = b.find("WinAdvancedDisplayOptions");
    b.accept = b.find("ButtonAccept");
    b.defaults = b.find("ButtonDefaults");
    b.resolutionLabel = b.find("ResolutionLabel");
    b.detail = b.find("ComboBoxDetail");
    b.checkTemplate = b.find("Check3DShadows");
    // Any check box will do as a template, so a second one stands in when the first is absent.
    if (b.checkTemplate == nullptr)
        b.checkTemplate = b.find("CheckAlternateMouse");
    b.title = findByLabel(b.area, "GUI:Options");
    if (b.video == nullptr || b.audio == nullptr || b.scroll == nullptr || b.advanced == nullptr ||
        b.accept == nullptr || b.defaults == nullptr || b.resolutionLabel == nullptr || b.detail == nullptr ||
        b.checkTemplate == nullptr || b.title == nullptr)
        return false;
    // Must follow the null test, as the search reads the video group's children. The resolution
    // label replaces a header or note template that is not found.
    b.headerTemplate = findByLabel(b.video, "GUI:DisplayOptions");
    if (b.headerTemplate == nullptr)
        b.headerTemplate = b.resolutionLabel;
    b.noteTemplate = b.find("LabelVersion");
    if (b.noteTemplate == nullptr)
        b.noteTemplate = b.resolutionLabel;
    return true;
}

// Has to run while the windows are still in their original places, because the pages move and
// resize the very windows measured here.
void measure(Builder& b)
{
    b.labelHeight = b.resolutionLabel->getHeight();
    b.comboHeight = b.detail->getHeight();
    b.checkHeight = b.checkTemplate->getHeight();
    b.headerHeight = b.headerTemplate->getHeight();
    b.noteHeight = b.noteTemplate->getHeight();
    // A sixth of the label height, but at least 2: height 24 gives 4, 18 gives 3, and 17 or less
    // gives 2.
    b.gap = b.labelHeight / 6 < 3 ? 2 : b.labelHeight / 6;
    const ICoord2D video = placeIn(b.video, b.area);
    const ICoord2D audio = placeIn(b.audio, b.area);
    // Both indents are distances from the video group's left edge, applied to every column so the
    // new rows line up like the old ones.
    b.labelIndent = placeIn(b.resolutionLabel, b.area).x - video.x;
    b.controlIndent = placeIn(b.detail, b.area).x - video.x;
    b.top = video.y;
    // Page content ends one gap above the screen's own buttons.
    b.bottom = placeIn(b.defaults, b.area).y - b.gap;
    b.leftX = video.x;
    b.leftWidth = b.video->getWidth();
    b.rightX = audio.x;
    b.rightWidth = b.audio->getWidth();
    // From the left edge of the video group to the right edge of the audio group: 10 and 310 with
    // an audio width of 280 give 580.
    b.fullWidth = audio.x + b.audio->getWidth() - video.x;
    b.looks = OptionRowLooks{b.checkTemplate, b.resolutionLabel, b.detail,     b.labelIndent, b.controlIndent,
                             b.gap,           b.checkHeight,     b.comboHeight};
}

bool makeTabs(const Builder& b)
{
    PagesState& state = pages();
    // Six tabs with five gaps between them: 580 wide with a gap of 4 gives 560 / 6 = 93, and the 2
    // pixels left over stay free on the right.
    const int32_t tabWidth = (b.fullWidth - 5 * b.gap) / 6;
    const ICoord2D title = placeIn(b.title, b.area);
    // The tabs take the title's place and are centred on its height when it is taller: a title of
    // 40 and tabs of 30 move them down 5.
    const int32_t taller = b.title->getHeight() - b.accept->getHeight();
    const int32_t y = title.y + (taller > 0 ? taller / 2 : 0);
    for (std::size_t i = 0; i < TabNames.size(); ++i) {
        const AsciiString label(TabLabels[i]);
        GameWindow* tab = pushButtonCreateFromTemplate(b.accept, b.area, fullName(TabNames[i]),
                                                       b.leftX + static_cast<int32_t>(i) * (tabWidth + b.gap), y,
                                                       tabWidth, b.accept->getHeight(), &label);
        if (tab == nullptr)
            return false;
        // The first tab starts checked to match page 0, which the build shows at the end.
        pushButtonSetCheckLike(tab, true, i == 0);
        giveCheckedLooks(tab);
        // Read before the draw function is replaced; taken afterwards it would be drawTab itself,
        // which would then call itself without end. One value serves all tabs, as they copy the
        // same template.
        if (state.tabDraw == nullptr)
            state.tabDraw = tab->getDrawFunction();
        tab->setDrawFunction(drawTab);
        state.tabs[i] = tab;
        put(FrameList, tab, 0);
    }
    // These buttons join the tabs in the frame list so they share one font size and stay visible
    // on every page.
    for (const char* name : {"ButtonDefaults", "ButtonAccept", "ButtonBack"})
        put(FrameList, b.find(name), 0);
    state.selectedTabColour = b.headerTemplate->getEnabledTextColor();
    // Hides the title the tabs cover and the old group. What the pages need from the video group
    // is moved out of it later by take.
    for (GameWindow* hidden : {b.title, b.find("Line4"), b.video, b.find("Line1")})
        if (hidden != nullptr)
            hidden->hide(true);
    return true;
}

void buildDisplayPage(const Builder& b)
{
    OptionRowColumn left = b.left();
    b.header(0, left, "ORV:OptionsHeaderScreen", "HeaderScreen");
    // The split is 40 percent of the column width in pixels, the unit labelAndControl expects.
    b.labelAndControl(0, left, b.resolutionLabel, b.find("ComboBoxResolution"), 40 * left.width / 100);
    b.labelAndControl(0, left, b.find("DetailLabel"), b.detail, 40 * left.width / 100);
    b.labelOverSlider(0, left, b.find("GammaLabel"), b.find("SliderGamma"));
    b.checkRow(0, left, "Display.VSync");
    b.choiceRow(0, left, "Display.RenderFPSLimit", 10);
    b.header(0, left, "ORV:OptionsHeaderQuality", "HeaderQuality");
    // Created at 1 by 1 because labelAndControl gives it its real place and size.
    GameWindow* antiAliasingLabel =
        staticTextCreateFromTemplate(b.resolutionLabel, b.area, fullName("LabelAntiAliasing"), 0, 0, 1, 1, nullptr);
    if (antiAliasingLabel != nullptr)
        setGadgetText(antiAliasingLabel, restartMarkedLabel("GUI:AntiAliasing", "Display.AntiAliasing"));
    GameWindow* antiAliasing = b.find("ComboBoxAntiAliasing");
    if (antiAliasing != nullptr)
        antiAliasing->setOwner(b.area);
    b.labelAndControl(0, left, antiAliasingLabel, antiAliasing, 10 * left.width / 20);
    for (const char* key : {"Detail.TextureQuality", "Detail.WaterQuality", "Detail.TerrainAnisotropy"})
        b.choiceRow(0, left, key, 10);
    OptionRowColumn right = b.right();
    b.header(0, right, "ORV:OptionsHeaderScaling", "HeaderScaling");
    b.choiceRow(0, right, "Display.RenderScale", 10);
    b.choiceRow(0, right, "Display.RenderScaleFilter", 10);
    b.header(0, right, "ORV:OptionsHeaderContent", "HeaderContent");
    b.checkRow(0, right, "Detail.FreeContent");
    b.checkRow(0, right, "Detail.WaterTexture");
    // The backend choice is left out when there is just one; without a display to ask, the row is
    // shown.
    if (TheDisplay == nullptr || TheDisplay->hasSeveralRenderBackends())
        b.checkRow(0, right, "Display.RenderBackend");
    b.note(0, b.leftX, b.fullWidth, "NoteDisplay", "ORV:OptionsRestartNote");
}

// The custom detail controls' texts into page 1's font list: section titles as headers.
void addAdvancedFonts(GameWindow* parent)
{
    // Walks the custom detail group for fonts alone. Its windows stay out of the page's window
    // list, because the group window shows and hides them together.
    for (GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
        const AsciiString& label = child->getInstanceData()->m_textLabelString;
        const bool heading =
            (child->getStyle() & GWS_STATIC_TEXT) != 0 &&
            (label == "GUI:DisplayOptions" || label == "GUI:AudioOptions" || label == "GUI:ControlOptions" ||
             label == "GUI:AdvanceDisplayOptions" || label == "GUI:AdvancedOptionsToggleOnOff");
        const int32_t kind = heading ? 1 : fontKindOf(child);
        if (kind >= 0) {
            std::vector<std::pair<GameWindow*, int32_t>>& fonts = pages().fonts[1];
            if (fonts.size() < MaxPageWindows)
                fonts.emplace_back(child, kind);
        } else if ((child->getStyle() & (GWS_HORZ_SLIDER | GWS_VERT_SLIDER | GWS_SCROLL_LISTBOX | GWS_ENTRY_FIELD)) ==
                   0) {
            // Plain containers are searched further down; sliders, lists and entry fields are not,
            // so their inner parts keep their fonts. Combo boxes have a kind and are not entered
            // either.
            addAdvancedFonts(child);
        }
    }
}

void buildDetailsAndSoundPages(const Builder& b)
{
    GameWindow* advanced = b.advanced;
    // The custom detail group becomes page 1 as a whole, with its inner arrangement kept.
    put(1, advanced);
    addAdvancedFonts(advanced);
    const ICoord2D at = placeIn(advanced, b.area);
    // Cuts the group at the page bottom: starting at 60 and 500 high with the bottom at 520, it
    // becomes 460 high.
    if (at.y + advanced->getHeight() > b.bottom)
        advanced->setSize(advanced->getWidth(), b.bottom - at.y);
    // The group's own two buttons are hidden; the frame's Accept and Back are there on every page.
    for (const char* hidden : {"ButtonAdvanceAccept", "ButtonAdvanceBack"})
        if (GameWindow* button = b.find(hidden))
            button->hide(true);
    for (GameWindow* hidden : {b.audio, b.find("Line2")})
        if (hidden != nullptr)
            hidden->hide(true);

    OptionRowColumn column = b.left();
    b.header(2, column, "ORV:OptionsHeaderVolume", "HeaderVolume");
    // Label and slider names are built from one stem: "MusicVolumeLabel" and "SliderMusicVolume".
    for (const char* name : {"MusicVolume", "SFXVolume", "VoiceVolume"})
        b.labelOverSlider(2, column, b.find((std::string(name) + "Label").c_str()),
                          b.find((std::string("Slider") + name).c_str()));
    // The scroll group is hidden but still searched by buildControlsPage, which moves its windows
    // out.
    for (GameWindow* hidden : {b.scroll, b.find("Line3")})
        if (hidden != nullptr)
            hidden->hide(true);
}

void buildControlsPage(const Builder& b)
{
    OptionRowColumn column = b.full();
    b.header(3, column, "ORV:OptionsHeaderCommands", "HeaderCommands");
    for (const char* name : {"CheckAlternateMouse", "Retaliation", "CheckDoubleClickAttackMove"})
        b.existingCheck(3, column, b.find(name));
    b.header(3, column, "ORV:OptionsHeaderCamera", "HeaderCamera");
    // The label is found by its text key instead of a name, and while it is still inside the
    // scroll group.
    b.labelOverSlider(3, column, findByLabel(b.scroll, "GUI:ScrollSpeed"), b.find("SliderScrollSpeed"));
    b.checkRow(3, column, "Controls.EdgeScrollInWindow");
    b.existingCheck(3, column, b.find("CheckBoxDrawAnchor"));
    b.existingCheck(3, column, b.find("CheckBoxMoveAnchor"));
    b.choiceRow(3, column, "Camera.MaxZoomFactor", 11);
    column.y += b.gap;
    b.header(3, column, "ORV:OptionsHeaderPointer", "HeaderPointer");
    b.choiceRow(3, column, "Controls.CursorScale", 11);
    b.checkRow(3, column, "Controls.HideCursorWhileDragging");
    b.checkRow(3, column, "Controls.ConfineCursorInWindow");
    b.note(3, b.leftX, b.fullWidth, "NoteControls", "ORV:OptionsRestartNote");
}

void buildGamePage(const Builder& b)
{
    PagesState& state = pages();
    OptionRowColumn left = b.left();
    b.header(4, left, "ORV:OptionsHeaderReplays", "HeaderReplays");
    // These two check boxes get new texts; the language filter below keeps its own.
    b.existingCheck(4, left, b.find("CheckBoxSaveCamera"), "ORV:OptionsSaveCamera");
    b.existingCheck(4, left, b.find("CheckBoxUseCamera"), "ORV:OptionsUseCamera");
    b.existingCheck(4, left, b.find("CheckLanguageFilter"));
    b.header(4, left, "ORV:OptionsHeaderMultiplayer", "HeaderMultiplayer");
    b.checkRow(4, left, "Network.AllowSpectators");
    b.choiceRow(4, left, "Network.SpectatorDelay", 13);
    b.choiceRow(4, left, "Network.ReturnWindow", 13);
    OptionRowColumn right = b.right();
    b.header(4, right, "ORV:OptionsHeaderSystem", "HeaderSystem");
    b.choiceRow(4, right, "System.WorkerThreads", 10);
    for (const char* key : {"System.PrefetchArchives", "General.HardwareHint", "General.TestAids"})
        b.checkRow(4, right, key);
    b.header(4, right, "ORV:OptionsHeaderMods", "HeaderModsGame");
    // The same indent on both sides centres the button in the column.
    const int32_t buttonWidth = right.width - 2 * b.controlIndent;
    state.mods =
        b.pageButton(4, right.x + b.controlIndent, right.y, buttonWidth, "ButtonMods", "ORV:OptionsModsButton");
    right.y += b.defaults->getHeight() + b.gap;
    const AsciiString none;
    // Created empty: showOptionsPage fills it each time page 4 opens, so it follows changes made
    // on the mods page.
    state.modsSummary =
        staticTextCreateFromTemplate(b.resolutionLabel, b.area, fullName("LabelModsSummary"), right.x + b.labelIndent,
                                     right.y, right.width - b.labelIndent, b.labelHeight, &none);
    put(4, state.modsSummary, 2);
    right.y += b.labelHeight + b.gap;
    b.header(4, right, "ORV:OptionsHeaderAbout", "HeaderAbout");
    state.about =
        b.pageButton(4, right.x + b.controlIndent, right.y, buttonWidth, "ButtonAbout", "ORV:OptionsAboutButton");
    // Just as wide as the left column, so it stays clear of the right column's rows.
    b.note(4, b.leftX, b.leftWidth, "NoteGame", "ORV:OptionsRestartNote");
}

void buildEffectsPage(const Builder& b)
{
    PagesState& state = pages();
    OptionRowColumn left = b.left();
    OptionRowColumn right = b.right();
    b.header(5, left, "ORV:OptionsHeaderEffectsImage", "HeaderEffectsImage");
    b.header(5, right, "ORV:OptionsHeaderEffectsWorld", "HeaderEffectsWorld");
    int32_t index = 0;
    // Rows 0 to 13 go to the left column and the rest to the right, in the order effectRows gives
    // them.
    for (const OptionRow& row : effectRows())
        b.choiceRow(5, index++ < 14 ? left : right, row.key, 11);
    const SettingsStore& store = SettingsStore::instance();
    // Effects given on the command line are shown but cannot be changed; the combo boxes must
    // exist by now to be found by name.
    if (store.isFromCommandLine("Detail.D3D11Effects"))
        for (const OptionRow& row : effectRows())
            if (GameWindow* combo = b.find((std::string("ComboBox") + row.key).c_str()))
                combo->enable(false);
    // The button exists just when an effect list is set; otherwise the pointer stays null. It
    // takes the next free line below the left column's rows.
    if (!store.getValue("Detail.D3D11Effects").empty()) {
        state.removeEffectList = b.pageButton(5, left.x + b.labelIndent, left.y, left.width - 2 * b.labelIndent,
                                              "ButtonRemoveEffectList", "ORV:OptionsEffectsRemoveList");
        if (state.removeEffectList != nullptr && store.isFromCommandLine("Detail.D3D11Effects"))
            state.removeEffectList->enable(false);
    }
    b.note(5, b.leftX, b.fullWidth, "NoteEffects", "ORV:OptionsNextMapNote");
}

void buildModsAndAboutPages(const Builder& b)
{
    PagesState& state = pages();
    ModsPageLayout layout;
    layout.parent = b.area;
    layout.left = b.leftX;
    layout.right = b.leftX + b.fullWidth;
    layout.top = b.top;
    layout.bottom = b.bottom;
    layout.gap = b.gap;
    layout.rowHeight = b.comboHeight;
    layout.headerHeight = b.headerHeight;
    layout.checkTemplate = b.checkTemplate;
    layout.labelTemplate = b.resolutionLabel;
    layout.headerTemplate = b.headerTemplate;
    layout.buttonTemplate = b.defaults;
    // The mods page creates its own windows and hands each one back here, so page 6 is shown,
    // hidden and fitted like the others.
    buildModsPage(layout, [](GameWindow* window, int32_t kind) { put(6, window, kind); });

    UnicodeString title;
    title.format(u"Orvane %ls \u2013 %ls", programVersion().getUnicodeVersion().str(),
                 isExpansionBuild() ? u"Tidecrest" : u"Valdors");
    const AsciiString none;
    GameWindow* heading = staticTextCreateFromTemplate(b.headerTemplate, b.area, fullName("HeaderAboutPage"), b.leftX,
                                                       b.top, b.fullWidth, b.headerHeight, &none);
    // Set as finished text because the title is formatted with the version and is not a text key.
    if (heading != nullptr)
        setGadgetText(heading, title);
    put(7, heading, 1);
    const int32_t textTop = b.top + b.headerHeight + 2 * b.gap;
    const AsciiString about("ORV:AboutText");
    // The text fills the space from below the heading to one gap above the Back button: a bottom
    // of 500, a button of 30, a gap of 4 and a top of 80 give 386.
    put(7,
        staticTextCreateFromTemplate(b.resolutionLabel, b.area, fullName("TextAbout"), b.leftX + b.labelIndent, textTop,
                                     b.fullWidth - 2 * b.labelIndent,
                                     b.bottom - b.defaults->getHeight() - b.gap - textTop, &about),
        2);
    // Placed in the bottom right corner of the page; pressing it returns to page 4.
    state.aboutBack =
        b.pageButton(7, b.leftX + b.fullWidth - b.defaults->getWidth(), b.bottom - b.defaults->getHeight(),
                     b.defaults->getWidth(), "ButtonAboutBack", "ORV:ModsBack");
}

} // namespace

bool buildOptionsPages(GameWindow* parent)
{
    // Drops the pointers of an earlier screen before anything is looked up.
    resetOptionsPages();
    if (parent == nullptr)
        return false;
    Builder b;
    if (!findWindows(b, parent))
        return false;
    measure(b);
    // Taken before any fitting: the Accept button and the resolution label are fitted themselves,
    // and their fonts then change.
    pages().buttonFont = b.accept->getFont();
    pages().textFont = b.resolutionLabel->getFont();
    if (!makeTabs(b)) {
        resetOptionsPages();
        return false;
    }
    buildDisplayPage(b);
    buildDetailsAndSoundPages(b);
    buildControlsPage(b);
    buildGamePage(b);
    buildEffectsPage(b);
    buildModsAndAboutPages(b);
    // The frame list goes first because it fixes the button size the pages start from.
    fitFonts(FrameList);
    for (int32_t page = 0; page < PageCount; ++page)
        fitFonts(page);
    // Must be set before showOptionsPage, which returns at once while it is false.
    pages().built = true;
    showOptionsPage(0);
    return true;
}

bool optionsPagesBuilt()
{
    return pages().built;
}

int32_t currentOptionsPage()
{
    return pages().current;
}

const std::vector<GameWindow*>& optionsPageWindows(int32_t list)
{
    static const std::vector<GameWindow*> none;
    // FrameList is a valid argument; any other number outside the pages gives an empty list. The
    // reference points into the shared state, so a reset empties what it refers to.
    return list >= 0 && list <= PageCount ? pages().lists[static_cast<std::size_t>(list)] : none;
}

void showOptionsPage(int32_t page)
{
    PagesState& state = pages();
    if (!state.built || page < 0 || page >= PageCount)
        return;
    state.current = page;
    // All pages are hidden first and one is shown afterwards, so the result does not depend on
    // which page was open before.
    for (int32_t p = 0; p < PageCount; ++p)
        for (GameWindow* window : state.lists[static_cast<std::size_t>(p)])
            window->hide(true);
    for (GameWindow* window : state.lists[static_cast<std::size_t>(page)])
        window->hide(false);
    // Runs after the loop has shown every window of the page, so whatever the mods page then does
    // to its rows comes last.
    if (page == 6)
        refreshModsPage();
    if (page == 4 && state.modsSummary != nullptr)
        setGadgetText(state.modsSummary, modsSummaryText());
    // Sets all six tabs anew, so exactly one is checked; on page 7 that is tab 4.
    for (std::size_t i = 0; i < state.tabs.size(); ++i)
        pushButtonSetChecked(state.tabs[i], static_cast<int32_t>(i) == tabOfPage(page));
}

void refitPageFonts(int32_t page)
{
    // FrameList is refused, so the shared button size stays as built. Fitting starts again from
    // the base size, so fonts can grow back when texts have become shorter.
    if (pages().built && page >= 0 && page < PageCount)
        fitFonts(page);
}

bool handleOptionsPageButton(const GameWindow* control)
{
    PagesState& state = pages();
    // The null test matters: buttons that were not created are null pointers too, and a null
    // control would match one of them.
    if (!state.built || control == nullptr)
        return false;
    for (std::size_t i = 0; i < state.tabs.size(); ++i)
        if (control == state.tabs[i]) {
            showOptionsPage(static_cast<int32_t>(i));
            return true;
        }
    if (control == state.mods || control == state.about || control == state.aboutBack) {
        // The mods button opens 6, the about button 7, and the about page's Back returns to 4.
        showOptionsPage(control == state.mods ? 6 : control == state.about ? 7 : 4);
        return true;
    }
    // Nothing is recorded yet; the press is remembered for recordOptionRows and the button
    // disabled to show it was taken.
    if (control == state.removeEffectList) {
        state.removeEffectListPressed = true;
        state.removeEffectList->enable(false);
        return true;
    }
    // Asked last; a 0 from the mods page means the control belongs to none of the pages, and the
    // caller is told so.
    switch (handleModsPageButton(control)) {
    case 2: showOptionsPage(4); return true;
    case 1: return true;
    default: return false;
    }
}

void recordOptionRows(void (*record)(const AsciiString& key, const AsciiString& value, bool reset))
{
    if (record == nullptr)
        return;
    recordModsChange(record);
    // The list is removed by recording a reset with an empty value. The command line is checked
    // again here, so a list given there is not reset.
    if (pages().removeEffectListPressed && !SettingsStore::instance().isFromCommandLine("Detail.D3D11Effects"))
        record(AsciiString("Detail.D3D11Effects"), AsciiString(), true);
    recordBoundOptionRows(record);
}

void resetOptionsPages()
{
    // A fresh state also clears `built`, which turns the show, refit and button calls into no-ops
    // until the next build; the option rows and the mods page forget their windows along with it.
    pages() = PagesState{};
    resetOptionRows();
    resetModsPage();
}
