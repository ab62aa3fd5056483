/*
 * Finds the names of the active layout and compiles them into an xkb keymap that is then asked for
 * single characters. The names come from the X server, then the environment, then the defaults of
 * KeyboardLayoutNames. A KeyboardLayout owns its context and keymap for life, and each character
 * query works on a temporary state, so queries do not affect one another.
 */
#include "Platform/Os/KeyboardLayout.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace Os {
namespace {

// The evdev keycodes of the keymap are the set-1 codes of the keys; xkb adds 8.
constexpr uint32_t XkbKeycodeOffset = 8;
// The property holds five NUL-separated names: rules, model, layouts, variants, options. A longer
// property than this is not a rule-name list.
constexpr long RuleNamesPropertyLongs = 256;

// Without a comma, find gives npos and the whole string is returned; ",nodeadkeys" gives an empty
// string.
std::string firstOfList(const std::string& list)
{
    return list.substr(0, list.find(','));
}

// The X server's rule names; false without a display or the property.
bool readServerRuleNames(KeyboardLayoutNames& names)
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool found = false;
    // True asks for an existing atom only, so a server without the property gives None and nothing
    // is created.
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so 256 allows 1024 bytes.
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, RuleNamesPropertyLongs, False,
                               XA_STRING, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && type == XA_STRING && format == 8) {
            std::vector<std::string> fields;
            std::string field;
            for (unsigned long i = 0; i < count; ++i) {
                if (data[i] == 0) {
                    fields.push_back(field);
                    field.clear();
                } else {
                    field += static_cast<char>(data[i]);
                }
            }
            // The last field may have no closing NUL, so the remainder is added too; after a
            // closing NUL this adds just an empty field.
            fields.push_back(field);
            // Layouts and variants are parallel lists, so the first of each belong together:
            // "us,de" with ",nodeadkeys" gives "us" and no variant.
            if (fields.size() > 2 && !firstOfList(fields[2]).empty()) {
                names.layout = firstOfList(fields[2]);
                names.variant = fields.size() > 3 ? firstOfList(fields[3]) : std::string();
                found = true;
            }
        }
        if (data != nullptr)
            XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

// The spacing character of a dead key (what the system gives for a dead key typed alone).
uint32_t spacingCharacterOf(xkb_keysym_t symbol)
{
    // xkb_keysym_to_utf32 gives 0 for dead keys, hence this table. The 0 for other symbols sends
    // characterOf on to that conversion.
    switch (symbol) {
    case XKB_KEY_dead_grave: return 0x60;
    case XKB_KEY_dead_acute: return 0xB4;
    case XKB_KEY_dead_circumflex: return 0x5E;
    case XKB_KEY_dead_tilde: return 0x7E;
    case XKB_KEY_dead_macron: return 0xAF;
    case XKB_KEY_dead_breve: return 0x2D8;
    case XKB_KEY_dead_abovedot: return 0x2D9;
    case XKB_KEY_dead_diaeresis: return 0xA8;
    case XKB_KEY_dead_abovering: return 0x2DA;
    case XKB_KEY_dead_doubleacute: return 0x2DD;
    case XKB_KEY_dead_caron: return 0x2C7;
    case XKB_KEY_dead_cedilla: return 0xB8;
    case XKB_KEY_dead_ogonek: return 0x2DB;
    default: return 0;
    }
}

} // namespace

KeyboardLayoutNames activeKeyboardLayoutNames()
{
    KeyboardLayoutNames names;
    if (readServerRuleNames(names))
        return names;
    const char* layout = std::getenv("XKB_DEFAULT_LAYOUT");
    // The variant is read only along with a layout from the environment; alone it is ignored and
    // "us" stays.
    if (layout != nullptr && layout[0] != '\0') {
        names.layout = firstOfList(layout);
        const char* variant = std::getenv("XKB_DEFAULT_VARIANT");
        names.variant = variant != nullptr ? firstOfList(variant) : std::string();
    }
    return names;
}

bool isFrenchLayout(const KeyboardLayoutNames& names)
{
    if (names.layout == "fr" || names.layout == "be")
        return true;
    return (names.layout == "ca" || names.layout == "ch") && names.variant == "fr";
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::create(const KeyboardLayoutNames& names)
{
    // No environment names and no user include paths: the keymap depends on the names alone.
    xkb_context* context = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_ENVIRONMENT_NAMES | XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (context == nullptr)
        return nullptr;
    xkb_context_include_path_append(context, "/usr/share/X11/xkb");
    xkb_rule_names rules{};
    rules.rules = "evdev";
    rules.model = "pc105";
    rules.layout = names.layout.c_str();
    rules.variant = names.variant.c_str();
    rules.options = "";
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        // No KeyboardLayout exists yet to own the context, so it is released here; after success
        // the destructor does it.
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyboardLayout>(new KeyboardLayout(names, context, keymap));
}

KeyboardLayout::KeyboardLayout(KeyboardLayoutNames names, xkb_context* context, xkb_keymap* keymap)
    : m_names(std::move(names)), m_context(context), m_keymap(keymap)
{}

KeyboardLayout::~KeyboardLayout()
{
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool KeyboardLayout::hasKey(uint32_t scanCode) const
{
    // Scan code 16 (Q) becomes keycode 24. The range is tested as well as the layouts because a
    // keymap need not cover every code.
    const xkb_keycode_t key = scanCode + XkbKeycodeOffset;
    return scanCode != 0 && scanCode < 0x80 && key >= xkb_keymap_min_keycode(m_keymap) &&
           key <= xkb_keymap_max_keycode(m_keymap) && xkb_keymap_num_layouts_for_key(m_keymap, key) > 0;
}

uint16_t KeyboardLayout::characterOf(uint32_t scanCode, Level level) const
{
    if (!hasKey(scanCode))
        return 0;
    // A fresh state has no modifier or lock set, so the result depends only on the key and the
    // level.
    xkb_state* state = xkb_state_new(m_keymap);
    if (state == nullptr)
        return 0;
    xkb_mod_mask_t mask = 0;
    // The third level is reached through Mod5, the modifier that AltGr sets in these keymaps;
    // PLAIN leaves the mask at 0.
    const char* modifier = level == SHIFT ? XKB_MOD_NAME_SHIFT : level == ALT_GR ? "Mod5" : nullptr;
    if (modifier != nullptr) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, modifier);
        if (index == XKB_MOD_INVALID) {
            xkb_state_unref(state);
            return 0;
        }
        // The index is a bit position: index 7 gives mask 0x80.
        mask = 1u << index;
    }
    xkb_state_update_mask(state, mask, 0, 0, 0, 0, 0);
    const xkb_keycode_t key = scanCode + XkbKeycodeOffset;
    // A key without a third level types nothing with AltGr (its first level is not repeated).
    const bool typesAtLevel = level != ALT_GR || xkb_state_key_get_level(state, key, 0) >= 2;
    // Levels count from 0, so the third is 2. A key with only two levels stays below that under
    // Mod5 and gives no symbol.
    const xkb_keysym_t symbol = typesAtLevel ? xkb_state_key_get_one_sym(state, key) : XKB_KEY_NoSymbol;
    xkb_state_unref(state);
    uint32_t character = spacingCharacterOf(symbol);
    if (character == 0)
        character = xkb_keysym_to_utf32(symbol);
    // One UTF-16 unit cannot hold more than 0xFFFF, so 0x1F600 gives 0 rather than a cut-off
    // value.
    return character <= 0xFFFF ? static_cast<uint16_t>(character) : 0;
}

} // namespace Os
