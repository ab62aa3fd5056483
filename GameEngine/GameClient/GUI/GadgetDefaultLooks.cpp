// The window manager's built-in gadget looks: the images (mapped images by name; a name the
// collection lacks leaves the entry without image) and colours each kind gets when it is made with
// the default look.

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"

#include <string>

namespace {

// The palette of the default looks; TONE_KEEP leaves a colour as it is.
enum Tone : uint8_t {
    // Each value is also the row number in the table of toneColor, so a tone added or moved here
    // needs the same change there.
    TONE_KEEP,
    TONE_NONE,
    TONE_RED,
    TONE_DARK_RED,
    TONE_LIGHT_RED,
    TONE_GREEN,
    TONE_DARK_GREEN,
    TONE_LIGHT_GREEN,
    TONE_BLUE,
    TONE_LIGHT_BLUE,
    TONE_YELLOW,
    TONE_GRAY,
    TONE_DARK_GRAY,
    TONE_LIGHT_GRAY,
    TONE_BLACK,
    TONE_WHITE,
};

// The values 0, 1 and 2 also pick the row in the tone tables below, whose rows are therefore in
// the order enabled, disabled, hilite.
enum LookState : uint8_t { ENABLED_LOOK, DISABLED_LOOK, HILITE_LOOK };

Color toneColor(const GameWindowManager& manager, Tone tone)
{
    struct Rgb {
        int32_t r, g, b;
    };
    // One row per Tone in the same order: TONE_YELLOW is 10 and row 10 is 255, 255, 0. The first
    // two rows only hold the places of TONE_KEEP and TONE_NONE, which return before the table is
    // read.
    static constexpr Rgb rgb[] = {
        {0, 0, 0},    {0, 0, 0},       {255, 0, 0}, {128, 0, 0},     {255, 128, 128}, {0, 255, 0},
        {0, 128, 0},  {128, 255, 128}, {0, 0, 255}, {128, 128, 255}, {255, 255, 0},   {128, 128, 128},
        {64, 64, 64}, {192, 192, 192}, {0, 0, 0},   {254, 254, 254}, // white is 254, not 255
    };
    if (tone == TONE_NONE || tone == TONE_KEEP)
        return WIN_COLOR_UNDEFINED;
    const Rgb& c = rgb[tone];
    return manager.makeColor(c.r, c.g, c.b, 255);
}

// The result points into the window's own instance data, so writing through it changes the window
// at once.
WinDrawData* lookArray(GameWindow* window, LookState state)
{
    WinInstanceData* data = window->getInstanceData();
    switch (state) {
    case ENABLED_LOOK: return data->m_enabledDrawData;
    case DISABLED_LOOK: return data->m_disabledDrawData;
    default: return data->m_hiliteDrawData;
    }
}

// These words are parts of the image names, so a changed spelling makes the lookups for that state
// miss.
const char* stateWord(LookState state)
{
    switch (state) {
    case ENABLED_LOOK: return "Enabled";
    case DISABLED_LOOK: return "Disabled";
    default: return "Hilite";
    }
}

constexpr LookState AllStates[] = {ENABLED_LOOK, DISABLED_LOOK, HILITE_LOOK};

// Writes images and colours into a window's draw data, with names built from the state. It keeps
// only a reference to the manager and so must not outlive it; here it lives for one call of
// assignDefaultGadgetLook.
class LookWriter {
public:
    explicit LookWriter(const GameWindowManager& manager) : m_manager(manager) {}

    // Entry `index` of the state: the named image and, unless TONE_KEEP, the colour and border.
    void set(GameWindow* window, LookState state, int32_t index, const std::string& image, Tone colour = TONE_KEEP,
             Tone border = TONE_KEEP) const
    {
        // Callers pass the results of resolve without checking them, so a gadget part that does
        // not exist ends here.
        if (window == nullptr)
            return;
        WinDrawData& look = lookArray(window, state)[index];
        // The image is replaced on each call, while colours change only when a tone is given. The
        // index is not checked against the array; the highest one used here is 7, for the progress
        // bar.
        look.image = m_manager.findImage(AsciiString(image.c_str()));
        if (colour != TONE_KEEP)
            look.color = toneColor(m_manager, colour);
        if (border != TONE_KEEP)
            look.borderColor = toneColor(m_manager, border);
    }
    // Four entries from `first`: <prefix><State><infix> followed by startEnd, endEnd,
    // "RepeatingCenter" and "SmallRepeatingCenter"; the first with the colours.
    void strip(GameWindow* window, const char* prefix, LookState state, int32_t first, const char* infix,
               const char* startEnd, const char* endEnd, Tone colour = TONE_KEEP, Tone border = TONE_KEEP) const
    {
        // Example: "ListBox", HILITE_LOOK and "SelectedItem" give the base
        // "ListBoxHiliteSelectedItem", and the first entry becomes
        // "ListBoxHiliteSelectedItemLeftEnd". With an empty infix, "HSlider" gives
        // "HSliderEnabledLeftEnd".
        const std::string base = std::string(prefix) + stateWord(state) + infix;
        set(window, state, first, base + startEnd, colour, border);
        set(window, state, first + 1, base + endEnd);
        set(window, state, first + 2, base + "RepeatingCenter");
        set(window, state, first + 3, base + "SmallRepeatingCenter");
    }
    Color color(Tone tone) const { return toneColor(m_manager, tone); }

private:
    const GameWindowManager& m_manager;
};

// Entries 0 and 1 of the three states: <prefix>Enabled, <prefix>EnabledSelected and so on, with
// the push button's colours when asked.
void pushButtonLooks(const LookWriter& w, GameWindow* button, bool colours)
{
    // Without colours each tone turns into TONE_KEEP, so only the images are set. The drop-down
    // button of a combo box is done this way.
    const auto c = [colours](Tone tone) { return colours ? tone : TONE_KEEP; };
    w.set(button, ENABLED_LOOK, 0, "PushButtonEnabled", c(TONE_RED), c(TONE_LIGHT_RED));
    w.set(button, ENABLED_LOOK, 1, "PushButtonEnabledSelected", c(TONE_YELLOW), c(TONE_WHITE));
    w.set(button, DISABLED_LOOK, 0, "PushButtonDisabled", c(TONE_GRAY), c(TONE_LIGHT_GRAY));
    w.set(button, DISABLED_LOOK, 1, "PushButtonDisabledSelected", c(TONE_LIGHT_GRAY), c(TONE_GRAY));
    w.set(button, HILITE_LOOK, 0, "PushButtonHilite", c(TONE_GREEN), c(TONE_DARK_GREEN));
    w.set(button, HILITE_LOOK, 1, "PushButtonHiliteSelected", c(TONE_YELLOW), c(TONE_WHITE));
}

// The box kinds: entry 0 the frame, 1 the unselected box, 2 the selected box.
struct BoxTones {
    // Each pair is the colour followed by the border colour, the order in which boxLooks hands
    // them on.
    Tone frame[2], unselected[2], selected[2];
};

// Taking the table as a reference to exactly three rows makes the compiler reject one of another
// size. For "CheckBox" and the disabled state the names are "CheckBoxDisabled",
// "CheckBoxDisabledBoxUnselected" and "CheckBoxDisabledBoxSelected".
void boxLooks(const LookWriter& w, GameWindow* window, const char* prefix, const BoxTones (&tones)[3])
{
    for (const LookState state : AllStates) {
        const BoxTones& t = tones[state];
        const std::string base = std::string(prefix) + stateWord(state);
        w.set(window, state, 0, base, t.frame[0], t.frame[1]);
        w.set(window, state, 1, base + "BoxUnselected", t.unselected[0], t.unselected[1]);
        w.set(window, state, 2, base + "BoxSelected", t.selected[0], t.selected[1]);
    }
}

// A slider and its thumb ("HSlider" with LeftEnd/RightEnd, "VSlider" with TopEnd/BottomEnd).
void sliderLooks(const LookWriter& w, GameWindow* slider, const char* prefix, const char* startEnd, const char* endEnd)
{
    // All three states share the same colours, so the states differ by their images alone.
    for (const LookState state : AllStates)
        w.strip(slider, prefix, state, 0, "", startEnd, endEnd, TONE_RED, TONE_LIGHT_RED);
    // The thumb must already be the slider's first child when the look is assigned; without one
    // only the track is done.
    GameWindow* thumb = slider->getFirstChild();
    if (thumb == nullptr)
        return;
    const std::string thumbName = std::string(prefix) + "Thumb";
    for (const LookState state : AllStates) {
        // Only the hilite state has a picture of its own for the selected thumb,
        // "HSliderThumbHiliteSelected". The enabled and disabled states use their plain picture
        // again.
        const std::string selected = thumbName + stateWord(state) + (state == HILITE_LOOK ? "Selected" : "");
        w.set(thumb, state, 0, thumbName + stateWord(state), TONE_RED, TONE_LIGHT_RED);
        // Colour and border are swapped against entry 0, which tells the selected thumb apart even
        // where the image is the same.
        w.set(thumb, state, 1, selected, TONE_LIGHT_RED, TONE_RED);
    }
}

// The images of a list box and of its scroll parts.
void listBoxImages(const LookWriter& w, GameWindow* listBox)
{
    // Entry 0 is the box itself and entries 1 to 4 are the strip behind a selected item. No tones
    // are passed, so colours set earlier stay.
    for (const LookState state : AllStates) {
        w.set(listBox, state, 0, std::string("ListBox") + stateWord(state));
        w.strip(listBox, "ListBox", state, 1, "SelectedItem", "LeftEnd", "RightEnd");
    }
    // A window without this record still has its own images by now; only the scroll parts are left
    // out.
    const ListBoxData* data = gadgetRecord<ListBoxData>(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    if (GameWindow* slider = TheWindowManager->resolve(data->slider)) {
        for (const LookState state : AllStates)
            w.strip(slider, "VSliderLarge", state, 0, "", "TopEnd", "BottomEnd");
        if (GameWindow* thumb = slider->getFirstChild())
            for (const LookState state : AllStates) {
                // One picture serves both entries, so a selected thumb in a list box looks like an
                // unselected one.
                const std::string name = std::string("VSliderLargeThumb") + stateWord(state);
                w.set(thumb, state, 0, name);
                w.set(thumb, state, 1, name);
            }
    }
    // Both arrow buttons differ only in one word of their names, so a small table lets one loop do
    // them.
    const struct {
        WindowRef ref;
        const char* word;
    } arrows[] = {{data->upButton, "Up"}, {data->downButton, "Down"}};
    for (const auto& arrow : arrows) {
        GameWindow* button = TheWindowManager->resolve(arrow.ref);
        const std::string base = std::string("VSliderLarge") + arrow.word + "Button";
        for (const LookState state : AllStates) {
            const std::string name = base + stateWord(state);
            w.set(button, state, 0, name);
            // Gives "VSliderLargeUpButtonHiliteSelected" for the hilite state; the other two
            // states repeat the name of entry 0. A button that did not resolve is skipped inside
            // set.
            w.set(button, state, 1, state == HILITE_LOOK ? name + "Selected" : name);
        }
    }
}

// The twelve values are matched to the fields of ListBoxColors by position alone, so a reordered
// field would quietly get another colour. List boxes and combo boxes both use this set.
ListBoxColors listBoxDefaultColors(const LookWriter& w)
{
    return ListBoxColors{w.color(TONE_RED),        w.color(TONE_LIGHT_RED), w.color(TONE_YELLOW),
                         w.color(TONE_WHITE),      w.color(TONE_GRAY),      w.color(TONE_LIGHT_GRAY),
                         w.color(TONE_LIGHT_GRAY), w.color(TONE_WHITE),     w.color(TONE_GREEN),
                         w.color(TONE_DARK_GREEN), w.color(TONE_WHITE),     w.color(TONE_DARK_GREEN)};
}

// With colours false only the images change, which is how a combo box's edit box is done. The rows
// of the table follow LookState.
void textEntryLooks(const LookWriter& w, GameWindow* entry, bool colours)
{
    const Tone tones[3][2] = {{TONE_RED, TONE_LIGHT_RED}, {TONE_GRAY, TONE_BLACK}, {TONE_GREEN, TONE_DARK_GREEN}};
    for (const LookState state : AllStates)
        w.strip(entry, "TextEntry", state, 0, "", "LeftEnd", "RightEnd", colours ? tones[state][0] : TONE_KEEP,
                colours ? tones[state][1] : TONE_KEEP);
}

} // namespace

// Sets the font and then one look, chosen by the first style bit that matches, so a window with
// several of these bits gets only the earliest in the chain. Thumbs, scroll parts and combo box
// parts are reached through the finished window, so they have to exist before this is called.
void GameWindowManager::assignDefaultGadgetLook(GameWindow* window, GameFont* font, bool defaultLook)
{
    if (window == nullptr)
        return;
    // Done before the test of defaultLook, so a window that brings its own look still gets a font.
    window->setFont(font != nullptr ? font : defaultWindowFont());
    if (!defaultLook)
        return;

    const LookWriter w(*this);
    const uint32_t style = window->getStyle();
    if ((style & GWS_PUSH_BUTTON) != 0) {
        pushButtonLooks(w, window, true);
    } else if ((style & GWS_CHECK_BOX) != 0) {
        // TONE_NONE for the unselected box sets its colour to undefined. TONE_KEEP would instead
        // leave whatever colour was there before.
        const BoxTones tones[3] = {
            {{TONE_RED, TONE_LIGHT_RED}, {TONE_NONE, TONE_LIGHT_BLUE}, {TONE_BLUE, TONE_LIGHT_BLUE}},
            {{TONE_GRAY, TONE_LIGHT_GRAY}, {TONE_NONE, TONE_LIGHT_GRAY}, {TONE_DARK_GRAY, TONE_WHITE}},
            {{TONE_GREEN, TONE_LIGHT_GREEN}, {TONE_NONE, TONE_LIGHT_BLUE}, {TONE_YELLOW, TONE_WHITE}}};
        boxLooks(w, window, "CheckBox", tones);
    } else if ((style & GWS_RADIO_BUTTON) != 0) {
        // Unlike the check box, the unselected box has a real colour here in each state.
        const BoxTones tones[3] = {
            {{TONE_RED, TONE_LIGHT_RED}, {TONE_DARK_RED, TONE_BLACK}, {TONE_BLUE, TONE_LIGHT_BLUE}},
            {{TONE_GRAY, TONE_LIGHT_GRAY}, {TONE_GRAY, TONE_LIGHT_GRAY}, {TONE_DARK_GRAY, TONE_WHITE}},
            {{TONE_GREEN, TONE_LIGHT_GREEN}, {TONE_DARK_GREEN, TONE_LIGHT_GREEN}, {TONE_YELLOW, TONE_WHITE}}};
        boxLooks(w, window, "RadioButton", tones);
    } else if ((style & GWS_HORZ_SLIDER) != 0) {
        sliderLooks(w, window, "HSlider", "LeftEnd", "RightEnd");
    } else if ((style & GWS_VERT_SLIDER) != 0) {
        sliderLooks(w, window, "VSlider", "TopEnd", "BottomEnd");
    } else if ((style & GWS_SCROLL_LISTBOX) != 0) {
        // Colours go through the list box's own function, because listBoxImages sets images only.
        listBoxSetColors(window, listBoxDefaultColors(w));
        listBoxImages(w, window);
    } else if ((style & GWS_COMBO_BOX) != 0) {
        comboBoxSetColors(window, listBoxDefaultColors(w));
        // The combo box window takes the "ListBox" images itself; its button, edit box and list
        // are then done one by one below.
        listBoxImages(w, window);
        if (const ComboBoxData* data = gadgetRecord<ComboBoxData>(window)) {
            pushButtonLooks(w, resolve(data->dropDownButton), false);
            textEntryLooks(w, resolve(data->editBox), false);
            // This part needs its own check, because listBoxImages reads the window's record and
            // does not accept a null window as set does.
            if (GameWindow* list = resolve(data->listBox))
                listBoxImages(w, list);
        }
    } else if ((style & GWS_PROGRESS_BAR) != 0) {
        // In each row the first two tones belong to the frame and the last two to the bar, each as
        // colour and border.
        const Tone tones[3][4] = {{TONE_RED, TONE_LIGHT_RED, TONE_YELLOW, TONE_WHITE},
                                  {TONE_DARK_GRAY, TONE_LIGHT_GRAY, TONE_LIGHT_GRAY, TONE_WHITE},
                                  {TONE_GREEN, TONE_DARK_GREEN, TONE_YELLOW, TONE_WHITE}};
        for (const LookState state : AllStates) {
            const Tone* t = tones[state];
            w.strip(window, "ProgressBar", state, 0, "", "LeftEnd", "RightEnd", t[0], t[1]);
            // The bar uses entries 4 to 7, right after the frame's 0 to 3. Its infix gives names
            // such as "ProgressBarEnabledBarLeftEnd" beside the frame's
            // "ProgressBarEnabledLeftEnd".
            w.strip(window, "ProgressBar", state, 4, "Bar", "LeftEnd", "RightEnd", t[2], t[3]);
        }
        return; // no text colours
    } else if ((style & GWS_STATIC_TEXT) != 0) {
        // A static text has a single image per state, so only entry 0 is set.
        w.set(window, ENABLED_LOOK, 0, "StaticTextEnabled", TONE_RED, TONE_LIGHT_RED);
        w.set(window, DISABLED_LOOK, 0, "StaticTextDisabled", TONE_DARK_GRAY, TONE_LIGHT_GRAY);
        w.set(window, HILITE_LOOK, 0, "StaticTextHilite", TONE_DARK_GREEN, TONE_LIGHT_GREEN);
    } else if ((style & GWS_ENTRY_FIELD) != 0) {
        textEntryLooks(w, window, true);
    } else {
        return; // not a kind with a default look: the font only
    }
    // Reached by the kinds matched above except the progress bar, and the same for all of them.
    window->setEnabledTextColors(w.color(TONE_WHITE), w.color(TONE_DARK_GRAY));
    window->setDisabledTextColors(w.color(TONE_DARK_GRAY), w.color(TONE_BLACK));
    window->setHiliteTextColors(w.color(TONE_LIGHT_BLUE), w.color(TONE_BLUE));
    window->setIMECompositeTextColors(w.color(TONE_GREEN), w.color(TONE_BLUE));
}
