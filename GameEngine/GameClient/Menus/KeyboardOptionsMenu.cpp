/*
 * Runs a screen that lists the key map's commands by category and lets the player compose a key
 * combination as text. Init looks up the windows into one shared state and installs
 * assignHotkeyInput on the entry; from there keys go to hotkeyKey and typed characters to
 * hotkeyCharacter, which edit the state's text and push it back into the entry. Choices in the
 * category box and the command list arrive through KeyboardOptionsMenuSystem, which refills,
 * enables or empties the other controls. The screen opens either on the shell's stack or as a
 * layout owned here over the options screen, and closing has to take the matching path.
 */
#include "GameEngine/GameClient/Menus/KeyboardOptionsMenu.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/MetaMap.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr const char* KeyboardLayoutFile = "Menus/KeyboardOptionsMenu.wnd";
constexpr int32_t KeyCategoryCount = 8;
constexpr Color CommandRowColor = 0xFFFFFFFFu;
// Scan codes of the keys the entry composes with.
constexpr uint32_t ScanCtrl = 29, ScanLeftShift = 42, ScanRightShift = 54, ScanAlt = 56, ScanCapsLock = 58;

// Replaced as a whole by each Init, the one place where the window pointers are looked up. A
// pointer is null when the lookup found no such window.
struct KeyboardOptionsState {
    GameWindow* parent = nullptr;
    GameWindow* categories = nullptr;
    GameWindow* commands = nullptr;
    GameWindow* description = nullptr;
    GameWindow* currentHotkey = nullptr;
    GameWindow* entry = nullptr;
    std::array<UnicodeString, 3> prefixes; // Alt, Ctrl, Shift
    // Indexed by HotkeyModifier, like the prefixes. A flag means the prefix belongs to the
    // combination being composed, which can outlast the key press: releasing a modifier after a
    // character was added leaves its flag set.
    std::array<bool, 3> held{};
    // Set when a modifier is released and the text has no trailing '+'. From then on a character
    // replaces the whole text instead of its last unit, and a modifier can begin a new
    // combination.
    bool complete = false;
    // The combination itself. The entry window only displays it; nothing here reads the text back
    // from the window.
    std::u16string text;
};

// The screen opened over the options screen rather than on the shell's stack.
struct KeyboardOverOptions {
    // Null while the screen is closed or was pushed on the shell's stack. This layout is owned
    // here and deleted by closeKeyboardOptions, while the options layout is only hidden and shown
    // again.
    WindowLayout* keyboard = nullptr;
    WindowLayout* options = nullptr;
};

KeyboardOverOptions& overOptions()
{
    static KeyboardOverOptions opened;
    return opened;
}

// Back: the shell's screen pops; the one over the options screen goes and the options screen shows.
void closeKeyboardOptions()
{
    KeyboardOverOptions& opened = overOptions();
    // With no layout recorded the screen can only have been pushed, so the shell has to take it
    // off its stack.
    if (opened.keyboard == nullptr) {
        if (TheShell != nullptr)
            TheShell->popScreen();
        return;
    }
    WindowLayout* keyboard = opened.keyboard;
    // Shutdown must run while opened.keyboard still names this layout: KeyboardOptionsMenuShutdown
    // compares the two, and with the pointer already cleared it would report to the shell a screen
    // the shell never pushed.
    keyboard->runShutdown(nullptr);
    opened.keyboard = nullptr;
    keyboard->destroyWindows();
    delete keyboard;
    if (opened.options != nullptr) {
        opened.options->setHidden(false);
        opened.options->bringForward();
    }
    opened.options = nullptr;
}

KeyboardOptionsState& keyboardOptions()
{
    static KeyboardOptionsState state;
    return state;
}

GameWindow* keyboardWindow(const char* name)
{
    return findMenuWindow(nullptr, (std::string("KeyboardOptionsMenu.wnd:") + name).c_str());
}

void setKeyboardText(GameWindow* window, const UnicodeString& text)
{
    // The message carries the address of the text, not a copy, so the string has to live until the
    // call returns.
    if (window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_SET_TEXT, pointerParameter(&text), 0);
}

std::u16string unitsOf(const UnicodeString& text)
{
    return std::u16string(text.str(), static_cast<std::size_t>(text.getLength()));
}

// The composed text into the entry; `notify` tells its parent the text changed.
void showComposedText(bool notify)
{
    KeyboardOptionsState& state = keyboardOptions();
    textEntryPut(state.entry, UnicodeString(state.text.c_str(), static_cast<int>(state.text.size())));
    // Edits by the player pass true; Init, the reset button and a change of category empty the
    // entry without a notice.
    if (notify && state.entry != nullptr)
        notifyGadgetOwner(state.entry, WMSG_ENTRY_CHANGED, 0);
}

bool endsWithPlus(const std::u16string& text)
{
    // A trailing '+' is the sign that prefixes stand in the text with no key after them yet, so
    // each translated prefix has to end in '+'.
    return !text.empty() && text.back() == u'+';
}

// The prefixes of the held modifiers, Alt, Ctrl, Shift.
std::u16string heldPrefixes()
{
    const KeyboardOptionsState& state = keyboardOptions();
    std::u16string prefixes;
    // Follows the enum order, not the order of pressing: Ctrl pressed before Alt still puts the
    // Alt prefix first.
    for (int modifier = HOTKEY_ALT; modifier <= HOTKEY_SHIFT; ++modifier)
        if (state.held[static_cast<std::size_t>(modifier)])
            prefixes += unitsOf(state.prefixes[static_cast<std::size_t>(modifier)]);
    return prefixes;
}

void clearModifiers()
{
    keyboardOptions().held = {};
}

void emptyEntry()
{
    keyboardOptions().text.clear();
    showComposedText(false);
}

void disableEntry()
{
    if (GameWindow* entry = keyboardOptions().entry)
        entry->enable(false);
}

void showNoCommand()
{
    KeyboardOptionsState& state = keyboardOptions();
    setKeyboardText(state.description, menuText("GUI:NULL"));
    setKeyboardText(state.currentHotkey, menuText("GUI:NULL"));
}

const MetaMapRec* recordNamed(const UnicodeString& shown)
{
    // List rows carry text but no record, so a command is found again by its display name. If two
    // records share a name, the first in key map order is taken.
    for (const MetaMapRec* rec = TheMetaMap != nullptr ? TheMetaMap->getFirstMetaMapRec() : nullptr; rec != nullptr;
         rec = rec->next)
        if (rec->displayName == shown)
            return rec;
    return nullptr;
}

void showSelectedCommand()
{
    KeyboardOptionsState& state = keyboardOptions();
    const int32_t row = state.commands != nullptr ? listBoxSelection(state.commands) : -1;
    if (row < 0)
        return;
    const MetaMapRec* rec = recordNamed(listBoxTextAt(state.commands, row, 0));
    if (rec == nullptr)
        return;
    setKeyboardText(state.description, rec->description);
    // The only place that enables the entry, reached once the selected row has led to a record.
    if (state.entry != nullptr)
        state.entry->enable(true);
    if (const char* name = metaKeyName(rec->key)) {
        UnicodeString shown;
        shown.setFromAscii(AsciiString(name));
        setKeyboardText(state.currentHotkey, shown);
    }
}

bool isKeyPress(WindowMsgData state)
{
    return (state & 2u) != 0;
}

// The keys the entry passes on to its parent and the key translators.
bool isPassedKey(uint32_t scan)
{
    return scan == KEY_ESC || scan == ScanCapsLock || (scan >= KEY_F1 && scan <= KEY_F10) || scan == KEY_F11 ||
           scan == KEY_F12 || scan == KEY_HOME || scan == KEY_PGUP || scan == KEY_END || scan == KEY_PGDN;
}

// Declared ahead because hotkeyKey passes on the letter and digit keys pressed under Ctrl.
WindowMsgHandledType hotkeyCharacter(GameWindow* window, char16_t unit);

// The character of a letter or digit key by its name in the key map ("KEY_A": 'A'); 0 for another key.
char16_t keyCharacter(uint32_t scan)
{
    const char* name = metaKeyName(static_cast<int32_t>(scan));
    // Length five admits exactly one character after the prefix: "KEY_A" gives 'A', while "KEY_F1"
    // has six characters and gives 0.
    return name != nullptr && std::strlen(name) == 5 && std::strncmp(name, "KEY_", 4) == 0
               ? static_cast<char16_t>(name[4])
               : 0;
}

WindowMsgHandledType hotkeyKey(GameWindow* window, uint32_t scan, WindowMsgData keyState)
{
    KeyboardOptionsState& state = keyboardOptions();
    if (isPassedKey(scan))
        return MSG_IGNORED;
    const bool press = isKeyPress(keyState);
    // A message with neither bit set is neither press nor release, and so leaves the modifiers
    // alone.
    const bool release = !press && (keyState & 1u) != 0;
    const auto modifierOf = [](uint32_t code) {
        return code == ScanCtrl ? HOTKEY_CTRL : code == ScanAlt ? HOTKEY_ALT : HOTKEY_SHIFT;
    };
    // Backspace discards the whole combination together with its modifier flags; Delete, further
    // down, takes off one unit and leaves the flags as they are.
    if (scan == KEY_BACKSPACE) {
        state.text.clear();
        showComposedText(true);
        clearModifiers();
    } else if (scan == ScanCtrl || scan == ScanLeftShift || scan == ScanRightShift || scan == ScanAlt) {
        if (press)
            addModifierPrefix(modifierOf(scan));
        else if (release)
            removeModifierPrefix(modifierOf(scan));
    } else if (scan == KEY_DEL) {
        if (press && !state.text.empty()) {
            state.text.pop_back();
            showComposedText(true);
        }
    } else if (press && state.held[HOTKEY_CTRL]) {
        // With Ctrl held a letter or digit types no character: the key itself gives it.
        if (const char16_t unit = keyCharacter(scan); unit != 0)
            return hotkeyCharacter(window, unit);
    }
    return MSG_HANDLED; // Tab, the arrows and every other key: claimed without effect
}

WindowMsgHandledType hotkeyCharacter(GameWindow* window, char16_t unit)
{
    KeyboardOptionsState& state = keyboardOptions();
    // Enter tells the owner the entry is done and leaves the composed text unchanged.
    if (unit == u'\r') {
        notifyGadgetOwner(window, WMSG_ENTRY_DONE, 0);
        return MSG_HANDLED;
    }
    if (unit < 32)
        return MSG_HANDLED;
    const bool anyHeld = state.held[0] || state.held[1] || state.held[2];
    // The first key after the prefixes is appended: "Ctrl+" and 'A' give "Ctrl+A". The size test
    // keeps a lone '+', typed as the key itself, from being taken for a prefix.
    if (state.text.size() >= 2 && endsWithPlus(state.text)) {
        state.text.push_back(unit);
    } else if (anyHeld && !state.complete) {
        // While a modifier is still held, another key takes the place of the last one: "Ctrl+A"
        // and 'B' give "Ctrl+B". The same character again returns early, so key repeat sends no
        // change notices.
        if (!state.text.empty() && state.text.back() == unit)
            return MSG_HANDLED;
        if (!state.text.empty())
            state.text.back() = unit;
        else
            state.text.push_back(unit);
    } else {
        // With no modifier held, or after a finished combination, the text is just the newest
        // character: 'A' then 'B' leaves "B".
        state.text.assign(1, unit);
    }
    showComposedText(true);
    return MSG_HANDLED;
}

} // namespace

void setModifierFlag(const UnicodeString& prefix, bool value)
{
    KeyboardOptionsState& state = keyboardOptions();
    // The flag is found by comparing texts, so the three prefixes must differ. If two were equal,
    // Shift would win over Ctrl and Ctrl over Alt.
    if (prefix == state.prefixes[HOTKEY_SHIFT])
        state.held[HOTKEY_SHIFT] = value;
    else if (prefix == state.prefixes[HOTKEY_CTRL])
        state.held[HOTKEY_CTRL] = value;
    else
        state.held[HOTKEY_ALT] = value;
}

void addModifierPrefix(HotkeyModifier modifier)
{
    KeyboardOptionsState& state = keyboardOptions();
    const UnicodeString& prefix = state.prefixes[static_cast<std::size_t>(modifier)];
    // The text is empty or one bare character, which is dropped: 'A' followed by Ctrl becomes
    // "Ctrl+".
    if (state.text.size() <= 1) {
        state.text = unitsOf(prefix);
        setModifierFlag(prefix, true);
    } else if (!endsWithPlus(state.text) && state.complete) {
        // A finished combination: the next modifier starts a new one.
        state.text = unitsOf(prefix);
        // Flags of the finished combination survive the release of its keys, so they are cleared
        // before the new one is set. After "Ctrl+A", pressing Shift then gives "Shift+" alone.
        clearModifiers();
        setModifierFlag(prefix, true);
        state.complete = false;
    } else if (!state.held[static_cast<std::size_t>(modifier)]) {
        // Rebuilding from the flags restores the prefix order and drops a key already added:
        // "Ctrl+A" with Ctrl still down, then Alt, becomes "Alt+Ctrl+".
        setModifierFlag(prefix, true);
        state.text = heldPrefixes();
    } else {
        // A modifier already held changes nothing when its press repeats, and sends no notice.
        return;
    }
    showComposedText(true);
}

void removeModifierPrefix(HotkeyModifier modifier)
{
    KeyboardOptionsState& state = keyboardOptions();
    if (!endsWithPlus(state.text)) {
        state.complete = true; // a key was added: the combination stands
        return;
    }
    // No key was added yet, so the prefix goes with its key: "Alt+Ctrl+" becomes "Ctrl+" when Alt
    // is released.
    setModifierFlag(state.prefixes[static_cast<std::size_t>(modifier)], false);
    state.text = heldPrefixes();
    showComposedText(true);
}

void fillKeyCategories()
{
    GameWindow* categories = keyboardOptions().categories;
    if (categories == nullptr)
        return;
    comboBoxClear(categories);
    // The row chosen later is used directly as the category number, so rows must go in by category
    // number without gaps.
    for (int32_t category = 0; category < KeyCategoryCount; ++category) {
        const std::string label = std::string("GUI:") + metaCategoryName(category);
        comboBoxAddText(categories, menuText(label.c_str()), CommandRowColor);
    }
    comboBoxSelect(categories, 0, false);
}

void fillCommandList(int32_t category)
{
    GameWindow* commands = keyboardOptions().commands;
    if (commands == nullptr)
        return;
    listBoxClear(commands);
    for (const MetaMapRec* rec = TheMetaMap != nullptr ? TheMetaMap->getFirstMetaMapRec() : nullptr; rec != nullptr;
         rec = rec->next)
        if (rec->category == category)
            listBoxAddText(commands, rec->displayName, CommandRowColor);
}

void KeyboardOptionsMenuInit(WindowLayout* layout, void* /*userData*/)
{
    KeyboardOptionsState& state = keyboardOptions();
    // Has to come before the lookups, which it would wipe; it also drops flags and text left from
    // an earlier visit.
    state = KeyboardOptionsState{};
    state.parent = keyboardWindow("ParentKeyboardOptionsMenu");
    state.categories = keyboardWindow("ComboBoxCategoryList");
    state.commands = keyboardWindow("ListBoxCommandList");
    state.description = keyboardWindow("StaticTextDescription");
    state.currentHotkey = keyboardWindow("StaticTextCurrentHotkey");
    state.entry = keyboardWindow("TextEntryAssignHotkey");
    if (state.entry != nullptr)
        state.entry->setInputFunction(assignHotkeyInput);
    fillKeyCategories();
    // Matches row 0, which fillKeyCategories has just selected.
    fillCommandList(0);
    disableEntry();
    emptyEntry();
    state.prefixes = {menuText("KEYBOARD:Alt+"), menuText("KEYBOARD:Ctrl+"), menuText("KEYBOARD:Shift+")};
    if (layout != nullptr)
        layout->setHidden(false);
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->setFocus(state.parent);
}

void KeyboardOptionsMenuShutdown(WindowLayout* layout, void* /*userData*/)
{
    if (layout != nullptr)
        layout->setHidden(true);
    // A layout opened over the options screen is not on the shell's stack, so its end is not
    // reported there.
    if (TheShell != nullptr && layout != overOptions().keyboard)
        TheShell->shutdownComplete(layout);
}

void openKeyboardOptions(WindowLayout* optionsLayout)
{
    if (TheShell == nullptr)
        return;
    if (optionsLayout == nullptr || TheShell->top() == optionsLayout) {
        TheShell->pushScreen(AsciiString(KeyboardLayoutFile));
        return;
    }
    // Loading a second copy would overwrite the only pointer to the first, which Back could then
    // no longer close.
    if (overOptions().keyboard != nullptr)
        return; // already open
    WindowLayout* keyboard =
        TheWindowManager != nullptr ? TheWindowManager->loadLayout(AsciiString(KeyboardLayoutFile)) : nullptr;
    if (keyboard == nullptr) {
        reportMissingLayout(AsciiString(KeyboardLayoutFile));
        return;
    }
    // This record is how Back tells the overlay from a pushed screen and finds the options screen
    // to show again.
    overOptions() = {keyboard, optionsLayout};
    optionsLayout->setHidden(true);
    keyboard->runInit(nullptr);
    keyboard->bringForward();
}

WindowMsgHandledType KeyboardOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    return escapeAsBackButton(window, "KeyboardOptionsMenu.wnd:ButtonBack", message, data1, data2);
}

WindowMsgHandledType KeyboardOptionsMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2)
{
    KeyboardOptionsState& state = keyboardOptions();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_SELECTED: {
        const int32_t id = controlWindowId(data1);
        if (id == menuKey("KeyboardOptionsMenu.wnd:ButtonBack")) {
            closeKeyboardOptions();
        } else if (id == menuKey("KeyboardOptionsMenu.wnd:ButtonResetAll")) {
            // Returns the controls to the first category with no command chosen and an empty,
            // disabled entry.
            fillKeyCategories();
            fillCommandList(0);
            showNoCommand();
            emptyEntry();
            clearModifiers();
            disableEntry();
        }
        // Assign: the composed combination is not assigned anywhere.
        return MSG_HANDLED;
    }
    case WMSG_COMBOBOX_SELECTED:
        if (isControlWindow(data1, state.categories)) {
            fillCommandList(comboBoxSelection(state.categories));
            showNoCommand();
            emptyEntry();
            disableEntry();
        }
        return MSG_HANDLED;
    case WMSG_LISTBOX_SELECTED:
        if (isControlWindow(data1, state.commands))
            showSelectedCommand();
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType assignHotkeyInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    // While the input method is composing in this entry, messages are claimed here so that its
    // keystrokes do not alter the combination.
    if (TheIMEManager != nullptr && TheIMEManager->isAttachedWindow(window) && TheIMEManager->isComposing())
        return MSG_HANDLED;
    const bool enabled = window->isEnabledBit();
    switch (message) {
    case WMSG_LEFT_DOWN:
        if (TheWindowManager != nullptr)
            TheWindowManager->setFocus(window);
        return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING:
        if (enabled)
            notifyGadgetOwner(window, message == WMSG_MOUSE_ENTERING ? WMSG_GADGET_ENTERING : WMSG_GADGET_LEAVING, 0);
        return MSG_HANDLED;
    case WMSG_LEFT_DRAG:
        if (enabled)
            notifyGadgetOwner(window, WMSG_BUTTON_DRAG, 0);
        return MSG_HANDLED;
    // The low byte of data1 is the scan code; data2 carries the press and release bits.
    case WMSG_KEY: return hotkeyKey(window, static_cast<uint32_t>(data1 & 0xFFu), data2);
    case WMSG_IME_CHAR: return hotkeyCharacter(window, static_cast<char16_t>(data1));
    default: return MSG_IGNORED;
    }
}
