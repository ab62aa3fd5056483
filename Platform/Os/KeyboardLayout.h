#pragma once
// The active keyboard layout and the characters its keys type, over libxkbcommon and the keymaps
// of xkb-data. Keys are set-1 scan codes of the standard PC keyboard without the extended flag
// (1 Esc, 2..13 the digit row, 16 Q, 30 A, 86 the extra key left of Z); the keymap's key is the
// evdev code, which equals the set-1 code for these keys, plus 8.
//
// The active layout is the first of the X server's rule names (the root window's
// _XKB_RULES_NAMES), else XKB_DEFAULT_LAYOUT (with XKB_DEFAULT_VARIANT), else "us". Keymaps are
// compiled from the system's xkb-data only, never from the user's own keymap files, so the same
// names always give the same characters. Main thread.

#include <cstdint>
#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace Os {

struct KeyboardLayoutNames {
    std::string layout = "us";
    std::string variant;
};

// The names of the layout in use (see above).
KeyboardLayoutNames activeKeyboardLayoutNames();

// True for the layouts whose language is French: "fr" and "be", and "ca" or "ch" with the variant
// "fr".
bool isFrenchLayout(const KeyboardLayoutNames& names);

class KeyboardLayout {
public:
    enum Level { PLAIN = 0, SHIFT = 1, ALT_GR = 2 };

    // The compiled keymap of the names; null when xkb-data has no such layout.
    static std::unique_ptr<KeyboardLayout> create(const KeyboardLayoutNames& names);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    const KeyboardLayoutNames& names() const { return m_names; }
    bool hasKey(uint32_t scanCode) const;
    // The UTF-16 unit the key types at the level with no lock active; a dead key gives its spacing
    // character. 0 when the key types nothing there or a character outside the first plane.
    uint16_t characterOf(uint32_t scanCode, Level level) const;

private:
    KeyboardLayout(KeyboardLayoutNames names, xkb_context* context, xkb_keymap* keymap);

    KeyboardLayoutNames m_names;
    xkb_context* m_context;
    xkb_keymap* m_keymap;
};

} // namespace Os
