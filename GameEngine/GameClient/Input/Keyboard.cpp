/*
 * Drains the queued events once per update into a list closed by an empty entry, and derives from
 * it the state of the keys, the modifier bits and at most one repeat. postRawMessages reads that
 * list without emptying it, so it belongs after update and once per frame; a second call would
 * post the same events again. The character table is separate: init fills it from a built-in
 * preset, then replaces the keys for which the active layout gives usable characters.
 */
#include "GameEngine/GameClient/Input/Keyboard.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"

namespace {

// The keys whose characters the presets give, with the US and the French characters.
struct PresetRow {
    uint8_t key;
    uint16_t usPlain, usShifted;
    // The second shift exists in the French columns alone; the US preset gets 0 there.
    uint16_t frPlain, frShifted, frSecond;
};

constexpr PresetRow Presets[] = {
    {2, 0x31, 0x21, 0x26, 0x31, 0},     {3, 0x32, 0x40, 0xE9, 0x32, 0x7E},  {4, 0x33, 0x23, 0x22, 0x33, 0x23},
    {5, 0x34, 0x24, 0x27, 0x34, 0x7B},  {6, 0x35, 0x25, 0x28, 0x35, 0x5B},  {7, 0x36, 0x5E, 0x2D, 0x36, 0x7C},
    {8, 0x37, 0x26, 0xE8, 0x37, 0x60},  {9, 0x38, 0x2A, 0x5F, 0x38, 0x5C},  {10, 0x39, 0x28, 0xE7, 0x39, 0},
    {11, 0x30, 0x29, 0xE0, 0x30, 0x40}, {12, 0x2D, 0x5F, 0x29, 0xB0, 0x5D}, {13, 0x3D, 0x2B, 0x3D, 0x2B, 0x7D},
    {14, 0x08, 0x08, 0x08, 0x08, 0},    {15, 0x09, 0x09, 0x09, 0x09, 0},    {16, 0x71, 0x51, 0x61, 0x41, 0},
    {17, 0x77, 0x57, 0x7A, 0x5A, 0},    {18, 0x65, 0x45, 0x65, 0x45, 0},    {19, 0x72, 0x52, 0x72, 0x52, 0},
    {20, 0x74, 0x54, 0x74, 0x54, 0},    {21, 0x79, 0x59, 0x79, 0x59, 0},    {22, 0x75, 0x55, 0x75, 0x55, 0},
    {23, 0x69, 0x49, 0x69, 0x49, 0},    {24, 0x6F, 0x4F, 0x6F, 0x4F, 0},    {25, 0x70, 0x50, 0x70, 0x50, 0},
    {26, 0x5B, 0x7B, 0x5E, 0xA8, 0},    {27, 0x5D, 0x7D, 0x24, 0xA3, 0xA4}, {28, 0x0A, 0x0A, 0x0A, 0x0A, 0},
    {30, 0x61, 0x41, 0x71, 0x51, 0},    {31, 0x73, 0x53, 0x73, 0x53, 0},    {32, 0x64, 0x44, 0x64, 0x44, 0},
    {33, 0x66, 0x46, 0x66, 0x46, 0},    {34, 0x67, 0x47, 0x67, 0x47, 0},    {35, 0x68, 0x48, 0x68, 0x48, 0},
    {36, 0x6A, 0x4A, 0x6A, 0x4A, 0},    {37, 0x6B, 0x4B, 0x6B, 0x4B, 0},    {38, 0x6C, 0x4C, 0x6C, 0x4C, 0},
    {39, 0x3B, 0x3A, 0x6D, 0x4D, 0},    {40, 0x27, 0x22, 0xF9, 0x25, 0},    {41, 0x60, 0x7E, 0xB2, 0, 0},
    {43, 0x5C, 0x7C, 0x2A, 0xB5, 0},    {44, 0x7A, 0x5A, 0x77, 0x57, 0},    {45, 0x78, 0x58, 0x78, 0x58, 0},
    {46, 0x63, 0x43, 0x63, 0x43, 0},    {47, 0x76, 0x56, 0x76, 0x56, 0},    {48, 0x62, 0x42, 0x62, 0x42, 0},
    {49, 0x6E, 0x4E, 0x6E, 0x4E, 0},    {50, 0x6D, 0x4D, 0x2C, 0x3F, 0},    {51, 0x2C, 0x3C, 0x3B, 0x2E, 0},
    {52, 0x2E, 0x3E, 0x3A, 0x2F, 0},    {53, 0x2F, 0x3F, 0x21, 0xA7, 0},    {55, 0x2A, 0x2A, 0x2A, 0x2A, 0},
    {57, 0x20, 0x20, 0x20, 0x20, 0},    {71, 0x37, 0x37, 0x37, 0x37, 0},    {72, 0x38, 0x38, 0x38, 0x38, 0},
    {73, 0x39, 0x39, 0x39, 0x39, 0},    {74, 0x2D, 0x2D, 0x2D, 0x2D, 0},    {75, 0x34, 0x34, 0x34, 0x34, 0},
    {76, 0x35, 0x35, 0x35, 0x35, 0},    {77, 0x36, 0x36, 0x36, 0x36, 0},    {78, 0x2B, 0x2B, 0x2B, 0x2B, 0},
    {79, 0x31, 0x31, 0x31, 0x31, 0},    {80, 0x32, 0x32, 0x32, 0x32, 0},    {81, 0x33, 0x33, 0x33, 0x33, 0},
    {82, 0x30, 0x30, 0x30, 0x30, 0},    {83, 0x2E, 0x2E, 0x2E, 0x2E, 0},    {86, 0, 0, 0x3C, 0x3E, 0},
    {156, 0x0A, 0x0A, 0x0A, 0x0A, 0},   {181, 0x2F, 0x2F, 0x2F, 0x2F, 0},   {211, 0x08, 0x08, 0x08, 0x08, 0},
};

// The printable keys the active layout overwrites.
bool isLayoutKey(int key)
{
    // The gaps matter: 14, 15 and 28 keep their preset control characters under every layout, and
    // 29 and 42 are modifiers. Key 57 and the codes from 55 up, except 86, also stay with the
    // preset.
    return (key >= 2 && key <= 13) || (key >= 16 && key <= 27) || (key >= 30 && key <= 41) ||
           (key >= 43 && key <= 53) || key == 86;
}

// The characters a layout may give a key; anything else (controls, private use) is not taken.
bool isTakenCharacter(uint16_t unit)
{
    // A unit of 0 lies in none of the ranges, so "no character" is refused along with the controls
    // 0x7F to 0x9F.
    return (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA0 && unit <= 0x24F) || (unit >= 0x2000 && unit <= 0x20CF);
}

// The modifier bit a key sets while held; 0 for the other keys.
uint16_t modifierBitOf(uint8_t key)
{
    switch (key) {
    case 29: return KEY_BIT_LCTRL;
    case 157: return KEY_BIT_RCTRL;
    case 42: return KEY_BIT_LSHIFT;
    case 54: return KEY_BIT_RSHIFT;
    case 56: return KEY_BIT_LALT;
    case 184: return KEY_BIT_RALT;
    default: return 0;
    }
}

constexpr uint8_t KeyCapsLock = 58;

} // namespace

Keyboard::Keyboard() = default;
Keyboard::~Keyboard() = default;

void Keyboard::init()
{
    fillCharacterTable();
    m_inputFrame = 0;
}

void Keyboard::update()
{
    ++m_inputFrame;
    readKeyList();
}

// Works in four steps whose order counts: drain the queue, apply the events to the key status and
// modifiers, add a repeat judged by that fresh status, then stamp the modifiers on the whole list,
// the repeat included.
void Keyboard::readKeyList()
{
    int count = 0;
    // The queue gives at most 256 events; two entries stay for the repeat and the end.
    while (count < KEY_COUNT) {
        KeyEvent& event = m_keys[static_cast<std::size_t>(count)];
        nextQueuedKey(event);
        if (event.key == KEY_NONE)
            break;
        ++count;
    }
    // Closes the list whether the queue ran dry or the loop stopped at 256 entries. Entries left
    // from a longer earlier frame lie behind this one and are not read.
    m_keys[static_cast<std::size_t>(count)] = KeyEvent{};

    for (int i = 0; i < count; ++i) {
        const KeyEvent& event = m_keys[static_cast<std::size_t>(i)];
        // A typed character has no up or down state, so it must not touch the key status or the
        // modifiers.
        if (event.key == KEY_TYPED_CHARACTER)
            continue;
        KeyEvent& status = m_keyStatus[event.key];
        status.state = event.state;
        status.status = event.status;
        // Press and release both stamp the update number; the repeat delay below is measured from
        // it.
        status.sequence = m_inputFrame;
        const bool pressed = (event.state & KEY_BIT_DOWN) != 0;
        if (const uint16_t bit = modifierBitOf(event.key); bit != 0) {
            if (pressed)
                m_modifiers = static_cast<uint16_t>(m_modifiers | bit);
            else
                m_modifiers = static_cast<uint16_t>(m_modifiers & ~bit);
        } else if (event.key == KeyCapsLock && pressed) {
            // Caps Lock is a toggle: a press flips the bit and the release leaves it alone, unlike
            // the other modifiers, whose bits last as long as the key is held.
            m_modifiers = static_cast<uint16_t>(m_modifiers ^ KEY_BIT_CAPSLOCK);
        }
    }

    // One repeat per frame: the first held key (in code order) whose last event lies more than the
    // delay back. Every other held key starts its delay anew; the repeating key repeats next frame.
    for (int key = 0; key < KEY_TYPED_CHARACTER; ++key) {
        const KeyEvent& status = m_keyStatus[static_cast<std::size_t>(key)];
        // A key pressed in update 100 gives 10 in update 110, which is not enough, and 11 in
        // update 111, where it first repeats. The unsigned difference stays right when the counter
        // wraps.
        if ((status.state & KEY_BIT_DOWN) == 0 || m_inputFrame - status.sequence <= REPEAT_DELAY_FRAMES)
            continue;
        KeyEvent& repeat = m_keys[static_cast<std::size_t>(count)];
        repeat.key = static_cast<uint8_t>(key);
        // The down bit makes postRawMessages send the repeat as a key press; the repeat bit lets
        // receivers tell it from a real one.
        repeat.state = KEY_BIT_DOWN | KEY_BIT_REPEAT;
        repeat.status = 0;
        repeat.sequence = 0;
        ++count;
        m_keys[static_cast<std::size_t>(count)] = KeyEvent{};
        for (KeyEvent& other : m_keyStatus)
            other.sequence = m_inputFrame;
        // Set 12 updates back, the key shows a difference of 13 in the next update and repeats at
        // once. The other keys show 1 there, so a key pressed later, even one with a lower code,
        // cannot take over while this one keeps repeating.
        m_keyStatus[static_cast<std::size_t>(key)].sequence = m_inputFrame - (REPEAT_DELAY_FRAMES + 2);
        break;
    }

    // Entries get the modifiers as they stand after the frame's last event, not as they were when
    // the entry was queued. A letter and a Ctrl press in the same frame therefore both carry the
    // Ctrl bit.
    if (m_modifiers != 0)
        for (int i = 0; i < count; ++i)
            m_keys[static_cast<std::size_t>(i)].state =
                static_cast<uint16_t>(m_keys[static_cast<std::size_t>(i)].state | m_modifiers);
}

void Keyboard::postRawMessages()
{
    if (TheMessageStream == nullptr)
        return;
    for (const KeyEvent& event : m_keys) {
        if (event.key == KEY_NONE)
            break;
        if (event.key == KEY_TYPED_CHARACTER) {
            GameMessage* message = TheMessageStream->newMessage(MSG_RAW_CHARACTER);
            message->pushInteger(event.character);
            message->pushInteger(event.characterData);
            continue;
        }
        int32_t type = 0;
        // An entry with neither the up nor the down bit posts nothing; modifier bits alone do not
        // make a message.
        if ((event.state & KEY_BIT_DOWN) != 0)
            type = MSG_RAW_KEY_DOWN;
        else if ((event.state & KEY_BIT_UP) != 0)
            type = MSG_RAW_KEY_UP;
        else
            continue;
        GameMessage* message = TheMessageStream->newMessage(type);
        // Receivers read by position: the key code is argument 0 and the state bits argument 1.
        message->pushInteger(event.key);
        message->pushInteger(event.state);
    }
}

uint16_t Keyboard::characterOf(uint8_t key, int column) const
{
    const KeyCharacters& characters = m_characters[key];
    switch (column) {
    case 0: return characters.plain;
    case 1: return characters.shifted;
    case 2: return characters.second;
    default: return 0;
    }
}

void Keyboard::clearKeyState()
{
    m_keys.fill(KeyEvent{});
    m_keyStatus.fill(KeyEvent{});
    // Caps Lock can be on without its key being held, so it has to be asked for. Keys still held
    // physically count as up until their next down event.
    m_modifiers = isCapsLockOn() ? static_cast<uint16_t>(KEY_BIT_CAPSLOCK) : uint16_t{0};
}

void Keyboard::fillCharacterTable()
{
    m_characters.fill(KeyCharacters{});
    // Cleared first because a refill may go from a French layout to another one.
    m_secondShiftKey = 0;
    const Os::KeyboardLayoutNames names = activeLayoutNames();
    const bool french = Os::isFrenchLayout(names);
    for (const PresetRow& row : Presets)
        m_characters[row.key] = french ? KeyCharacters{row.frPlain, row.frShifted, row.frSecond}
                                       : KeyCharacters{row.usPlain, row.usShifted, 0};
    if (french)
        m_secondShiftKey = KEY_RALT;
    // The preset is already complete here, so a layout that cannot be created leaves usable
    // characters behind.
    const std::unique_ptr<Os::KeyboardLayout> layout = Os::KeyboardLayout::create(names);
    if (layout == nullptr) {
        logText(LogCategory::Client, LogLevel::Warn,
                "keyboard layout " + names.layout + (names.variant.empty() ? "" : "(" + names.variant + ")") +
                    " not known; the key characters are the " + (french ? "French" : "US") + " preset's");
        return;
    }
    readLayoutCharacters(*layout);
}

void Keyboard::readLayoutCharacters(const Os::KeyboardLayout& layout)
{
    for (int key = 0; key < KEY_COUNT; ++key) {
        if (!isLayoutKey(key) || !layout.hasKey(static_cast<uint32_t>(key)))
            continue;
        const uint16_t plain = layout.characterOf(static_cast<uint32_t>(key), Os::KeyboardLayout::PLAIN);
        // Without a usable plain character the key keeps its whole preset row.
        if (!isTakenCharacter(plain))
            continue;
        const auto taken = [&](Os::KeyboardLayout::Level level) {
            const uint16_t unit = layout.characterOf(static_cast<uint32_t>(key), level);
            return isTakenCharacter(unit) ? unit : uint16_t{0};
        };
        // The row is replaced as a whole: a missing shifted or second character becomes 0 instead
        // of leaving the preset's, so one key never mixes two layouts.
        m_characters[static_cast<std::size_t>(key)] =
            KeyCharacters{plain, taken(Os::KeyboardLayout::SHIFT), taken(Os::KeyboardLayout::ALT_GR)};
    }
}
