/*
 * Turns one SDL event into the Win32-style messages that stand for it: none, one or several, in
 * the order they are to be handled. translateEvent is the entry point; it takes key codes from
 * keyCodesOf, text from utf16Of, and held buttons and modifiers of mouse events from
 * mouseKeyFlags. Nothing is stored between calls, but part of the mouse and modifier state is
 * asked of SDL during translation, so an event translated late is paired with the newer state.
 */
#include "Platform/Os/WindowMessages.h"

#include "Platform/Os/PathEncoding.h"

#include <SDL2/SDL.h>

namespace Os {

namespace {

// A virtualKey of 0 means that the key has no mapping.
struct KeyCodes {
    uint16_t virtualKey;
    uint16_t scanCode; // set 1; 0x100 marks an extended key
};

constexpr uint16_t Extended = 0x100;

// Maps a physical key position, not the character printed on it: the key right of Tab gives 'Q' on
// a French keyboard too. Runs that are consecutive in SDL are computed from an index, the rest
// come from the switch. Letter scan codes follow the keyboard rows and so need a table:
// SDL_SCANCODE_C has index 2 and gives 'C' with 0x2E.
KeyCodes keyCodesOf(int scancode)
{
    static constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const int index = scancode - SDL_SCANCODE_A;
        return {static_cast<uint16_t>('A' + index), kLetterScanCodes[index]};
    }
    // Key 5 has index 4 and gives '5' with 0x06. SDL places 0 after 9, while its character code
    // comes before '1', so 0 is handled in the switch.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        const int index = scancode - SDL_SCANCODE_1;
        return {static_cast<uint16_t>('1' + index), static_cast<uint16_t>(0x02 + index)};
    }
    // F10 has index 9 and gives 0x79 with 0x44. The scan codes of F11 and F12 do not continue this
    // run.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        const int index = scancode - SDL_SCANCODE_F1;
        return {static_cast<uint16_t>(0x70 + index), static_cast<uint16_t>(0x3B + index)};
    }
    // Keypad scan codes run by rows from 7-8-9 downwards, hence the table: keypad 5 gives 0x65
    // with 0x4C. The state of Num Lock is not looked at, so these keys give digit codes in either
    // state.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        static constexpr uint8_t kPadScanCodes[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        const int index = scancode - SDL_SCANCODE_KP_1;
        return {static_cast<uint16_t>(0x61 + index), kPadScanCodes[index]};
    }
    switch (scancode) {
    case SDL_SCANCODE_0: return {'0', 0x0B};
    // Shares virtual key 0x0D with keypad Enter; the Extended bit alone tells them apart.
    case SDL_SCANCODE_RETURN: return {0x0D, 0x1C};
    case SDL_SCANCODE_ESCAPE: return {0x1B, 0x01};
    case SDL_SCANCODE_BACKSPACE: return {0x08, 0x0E};
    case SDL_SCANCODE_TAB: return {0x09, 0x0F};
    case SDL_SCANCODE_SPACE: return {0x20, 0x39};
    case SDL_SCANCODE_MINUS: return {0xBD, 0x0C};
    case SDL_SCANCODE_EQUALS: return {0xBB, 0x0D};
    case SDL_SCANCODE_LEFTBRACKET: return {0xDB, 0x1A};
    case SDL_SCANCODE_RIGHTBRACKET: return {0xDD, 0x1B};
    case SDL_SCANCODE_BACKSLASH: return {0xDC, 0x2B};
    case SDL_SCANCODE_SEMICOLON: return {0xBA, 0x27};
    case SDL_SCANCODE_APOSTROPHE: return {0xDE, 0x28};
    case SDL_SCANCODE_GRAVE: return {0xC0, 0x29};
    case SDL_SCANCODE_COMMA: return {0xBC, 0x33};
    case SDL_SCANCODE_PERIOD: return {0xBE, 0x34};
    case SDL_SCANCODE_SLASH: return {0xBF, 0x35};
    case SDL_SCANCODE_CAPSLOCK: return {0x14, 0x3A};
    case SDL_SCANCODE_F11: return {0x7A, 0x57};
    case SDL_SCANCODE_F12: return {0x7B, 0x58};
    case SDL_SCANCODE_PRINTSCREEN: return {0x2C, Extended | 0x37};
    case SDL_SCANCODE_SCROLLLOCK: return {0x91, 0x46};
    // Pause and Num Lock share the low byte 0x45, and only Num Lock carries the Extended bit.
    case SDL_SCANCODE_PAUSE: return {0x13, 0x45};
    // The navigation keys reuse the low bytes of the keypad: Home is 0x47 like keypad 7. Without
    // Extended the two could not be told apart by scan code.
    case SDL_SCANCODE_INSERT: return {0x2D, Extended | 0x52};
    case SDL_SCANCODE_HOME: return {0x24, Extended | 0x47};
    case SDL_SCANCODE_PAGEUP: return {0x21, Extended | 0x49};
    case SDL_SCANCODE_DELETE: return {0x2E, Extended | 0x53};
    case SDL_SCANCODE_END: return {0x23, Extended | 0x4F};
    case SDL_SCANCODE_PAGEDOWN: return {0x22, Extended | 0x51};
    case SDL_SCANCODE_RIGHT: return {0x27, Extended | 0x4D};
    case SDL_SCANCODE_LEFT: return {0x25, Extended | 0x4B};
    case SDL_SCANCODE_DOWN: return {0x28, Extended | 0x50};
    case SDL_SCANCODE_UP: return {0x26, Extended | 0x48};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x90, Extended | 0x45};
    case SDL_SCANCODE_KP_DIVIDE: return {0x6F, Extended | 0x35};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x6A, 0x37};
    case SDL_SCANCODE_KP_MINUS: return {0x6D, 0x4A};
    case SDL_SCANCODE_KP_PLUS: return {0x6B, 0x4E};
    case SDL_SCANCODE_KP_ENTER: return {0x0D, Extended | 0x1C};
    case SDL_SCANCODE_KP_0: return {0x60, 0x52};
    case SDL_SCANCODE_KP_PERIOD: return {0x6E, 0x53};
    // Left and right Control, Shift and Alt give one common virtual key per pair. The side shows
    // only in the scan code: an Extended bit for right Control and right Alt, a separate code
    // (0x36) for right Shift.
    case SDL_SCANCODE_LCTRL: return {0x11, 0x1D};
    case SDL_SCANCODE_RCTRL: return {0x11, Extended | 0x1D};
    case SDL_SCANCODE_LSHIFT: return {0x10, 0x2A};
    case SDL_SCANCODE_RSHIFT: return {0x10, 0x36};
    case SDL_SCANCODE_LALT: return {0x12, 0x38};
    case SDL_SCANCODE_RALT: return {0x12, Extended | 0x38};
    case SDL_SCANCODE_LGUI: return {0x5B, Extended | 0x5B};
    case SDL_SCANCODE_RGUI: return {0x5C, Extended | 0x5C};
    case SDL_SCANCODE_APPLICATION: return {0x5D, Extended | 0x5D};
    default: return {0, 0};
    }
}

// `buttons` is an SDL button mask from the caller, whereas Shift and Control are read from SDL at
// this moment. The MK_ bits lie in the low 16 bits, which leaves the upper word free for the wheel
// distance.
uint64_t mouseKeyFlags(uint32_t buttons)
{
    uint64_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    const SDL_Keymod modifiers = SDL_GetModState();
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

WindowMessage message(uint32_t window, uint32_t number, uint64_t wParam, int64_t lParam, uint32_t time)
{
    return WindowMessage{window, number, wParam, lParam, time};
}

// UTF-8 text to UTF-16 code units; a byte that starts no valid sequence is skipped.
std::u16string utf16Of(std::string_view text)
{
    std::u16string units;
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decodeUtf8(text, i, codePoint);
        if (length == 0) {
            // Moves on by one byte, so the loop ends on malformed text and picks up at the next
            // valid sequence.
            ++i;
            continue;
        }
        // A character above U+FFFF takes two units, a surrogate pair, and so becomes two WM_CHAR
        // messages in translateEvent.
        appendUtf16(units, codePoint);
        i += length;
    }
    return units;
}

// The character of a control key's press: Backspace 8, Tab 9, Enter 13, Esc 27, and Ctrl+V 22
// (without Alt); 0 for any other key.
char16_t controlCharacterOf(uint32_t virtualKey, uint16_t modifiers)
{
    switch (virtualKey) {
    case 0x08: return 8;
    case 0x09: return 9;
    case 0x0D: return 13;
    case 0x1B: return 27;
    // 0x56 is the V key, and 22 is V's place in the alphabet, the usual code of a control letter.
    case 0x56: return (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0 ? 22 : 0;
    default: return 0;
    }
}

} // namespace

uint32_t virtualKeyOfScancode(int sdlScancode)
{
    return keyCodesOf(sdlScancode).virtualKey;
}

// Keeps the 0x100 mark for extended keys: the Right arrow gives 0x14D, where scanCodeOfVirtualKey
// gives 0xE04D for the same key.
uint32_t windowsScanCodeOfScancode(int sdlScancode)
{
    return keyCodesOf(sdlScancode).scanCode;
}

// Searches keyCodesOf backwards by trying each SDL scancode in rising order. Where keys share a
// virtual key the lowest scancode wins: 0x0D gives 0x1C for Return, and 0x11 gives 0x1D for left
// Control. The result is 0 when no key matches.
uint32_t scanCodeOfVirtualKey(uint32_t virtualKey)
{
    if (virtualKey == 0)
        return 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const KeyCodes codes = keyCodesOf(code);
        if (codes.virtualKey == virtualKey)
            return (codes.scanCode & 0xFF) | ((codes.scanCode & Extended) != 0 ? 0xE000u : 0u);
    }
    return 0;
}

// Each message carries context.time, not the event's own timestamp. An event with no counterpart
// gives an empty vector.
std::vector<WindowMessage> translateEvent(const SDL_Event& event, const TranslationContext& context)
{
    std::vector<WindowMessage> out;
    const uint32_t time = context.time;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const KeyCodes codes = keyCodesOf(event.key.keysym.scancode);
        if (codes.virtualKey == 0)
            break;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // As on Windows: keys with Alt held (and F10) are system keys, but not while Control is held.
        const bool system = (alt && (event.key.keysym.mod & KMOD_CTRL) == 0) || codes.virtualKey == 0x79;
        // Builds the lParam of a key message: repeat count in the low word, scan code from bit 16,
        // then flags. Pressing the Right arrow gives 0x014D0001, an automatic repeat 0x414D0001
        // and the release 0xC14D0001.
        uint64_t data = 1; // repeat count
        data |= static_cast<uint64_t>(codes.scanCode & 0xFF) << 16;
        if (codes.scanCode & Extended)
            data |= 1ull << 24;
        if (alt)
            data |= 1ull << 29;
        // Bit 30 says the key was already down, which holds for a release as well as for a repeat.
        if (!down || event.key.repeat != 0)
            data |= 1ull << 30;
        // The shift is done in 64 bits, so bit 31 does not become a sign and the lParam stays
        // positive.
        if (!down)
            data |= 1ull << 31;
        const uint32_t number = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        out.push_back(message(event.key.windowID, number, codes.virtualKey, static_cast<int64_t>(data), time));
        // SDL types no text for control keys: their characters follow the press as Windows gives them.
        if (down) {
            if (const char16_t control = controlCharacterOf(codes.virtualKey, event.key.keysym.mod); control != 0)
                out.push_back(message(event.key.windowID, WM_CHAR, control, static_cast<int64_t>(data), time));
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // lParam is a bare repeat count of 1, since a text event names no key.
        for (const char16_t unit : utf16Of(event.text.text))
            out.push_back(message(event.text.windowID, WM_CHAR, unit, 1, time));
        break;
    }
    case SDL_MOUSEMOTION: {
        const int64_t position = makeLParam(event.motion.x, event.motion.y);
        // The cursor message precedes the move it belongs to. Its lParam holds the hit-test code
        // in the low word and the number of the causing message in the high word.
        out.push_back(message(event.motion.windowID, WM_SETCURSOR, event.motion.windowID,
                              makeLParam(HTCLIENT, WM_MOUSEMOVE), time));
        out.push_back(message(event.motion.windowID, WM_MOUSEMOVE, mouseKeyFlags(event.motion.state), position, time));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Holds the button's down number; 0 marks a button without a mapping, which gives no
        // message. For the left button 0x201 is down, 0x202 up and 0x203 a double click. A third
        // quick click counts as a double click again.
        uint32_t base = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: base = WM_LBUTTONDOWN; break;
        case SDL_BUTTON_RIGHT: base = WM_RBUTTONDOWN; break;
        case SDL_BUTTON_MIDDLE: base = WM_MBUTTONDOWN; break;
        default: break;
        }
        if (base == 0)
            break;
        // Down, up and double click follow each other in the Win32 numbering.
        const uint32_t number = !down ? base + 1 : (event.button.clicks >= 2 ? base + 2 : base);
        // The event names only the button that changed, so the set of held buttons is asked of
        // SDL.
        const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
        const int64_t position = makeLParam(event.button.x, event.button.y);
        // Only a press asks for the cursor; a release sends its button message alone.
        if (down)
            out.push_back(message(event.button.windowID, WM_SETCURSOR, event.button.windowID,
                                  makeLParam(HTCLIENT, number), time));
        out.push_back(message(event.button.windowID, number, mouseKeyFlags(buttons), position, time));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        // Wheel messages carry screen coordinates, unlike the other mouse messages here. A window
        // at (100, 50) with the pointer at (20, 30) inside it gives (120, 80).
        const int64_t screen = makeLParam(context.windowScreenX + x, context.windowScreenY + y);
        int vertical = event.wheel.y;
        int horizontal = event.wheel.x;
        // SDL marks reversed scrolling this way; negating both axes restores the usual direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            vertical = -vertical;
            horizontal = -horizontal;
        }
        const uint64_t flags = mouseKeyFlags(SDL_GetMouseState(nullptr, nullptr));
        if (vertical != 0) {
            // The distance is a signed 16-bit value in the upper word. One notch down is -120,
            // stored as 0xFF88; without the step through uint16_t the sign would spill into the
            // bits above 31.
            const uint64_t delta = static_cast<uint16_t>(static_cast<int16_t>(vertical * WHEEL_DELTA));
            out.push_back(message(event.wheel.windowID, WM_MOUSEWHEEL, (delta << 16) | flags, screen, time));
        }
        // An event that moves both axes gives two messages, the vertical one first.
        if (horizontal != 0) {
            const uint64_t delta = static_cast<uint16_t>(static_cast<int16_t>(horizontal * WHEEL_DELTA));
            out.push_back(message(event.wheel.windowID, WM_MOUSEHWHEEL, (delta << 16) | flags, screen, time));
        }
        break;
    }
    // This event and SDL_QUIT belong to no window, so the window id is 0.
    case SDL_KEYMAPCHANGED: out.push_back(message(0, WM_INPUTLANGCHANGE, 0, 0, time)); break;
    // SDL also quits after the last window is closed, so one click on the close button can lead to
    // two WM_CLOSE messages: one with the window's id, one with 0.
    case SDL_QUIT: out.push_back(message(0, WM_CLOSE, 0, 0, time)); break;
    case SDL_WINDOWEVENT: {
        const uint32_t window = event.window.windowID;
        switch (event.window.event) {
        // Gaining focus tells the application first and then the window; on a loss the window is
        // deactivated before the application. The focus message comes last in both cases.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back(message(window, WM_ACTIVATEAPP, 1, 0, time));
            out.push_back(message(window, WM_ACTIVATE, WA_ACTIVE, 0, time));
            out.push_back(message(window, WM_SETFOCUS, 0, 0, time));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(message(window, WM_ACTIVATE, WA_INACTIVE, 0, time));
            out.push_back(message(window, WM_ACTIVATEAPP, 0, 0, time));
            out.push_back(message(window, WM_KILLFOCUS, 0, 0, time));
            break;
        // SDL sends this for each change of size, whether the user or the program made it. wParam
        // is 0 for all of them.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back(message(window, WM_SIZE, 0, makeLParam(event.window.data1, event.window.data2), time));
            break;
        case SDL_WINDOWEVENT_MOVED:
            out.push_back(message(window, WM_MOVE, 0, makeLParam(event.window.data1, event.window.data2), time));
            break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back(message(window, WM_CLOSE, 0, 0, time)); break;
        default: break;
        }
        break;
    }
    default: break;
    }
    return out;
}

} // namespace Os
