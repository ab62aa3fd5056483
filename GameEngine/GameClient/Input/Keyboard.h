#pragma once
// Keyboard ("TheKeyboard"): turns the queued key events of the main window into one key list per
// client frame, keeps the state of every key and of the modifiers, makes the key repeat and posts
// every event as MSG_RAW_KEY_DOWN or MSG_RAW_KEY_UP (arguments: key code, state bits) on the
// message stream. The characters the window typed (WM_CHAR) wait in the same queue, so that a text
// entry gets keys and characters in the order they were pressed: each becomes a key list entry
// KEY_TYPED_CHARACTER and a MSG_RAW_CHARACTER (arguments: the UTF-16 unit, the message's key data),
// which the window translator hands to the input method. It also keeps the character table: what
// each key types plain, shifted and with the second shift (the hot keys and the list box match
// keys against text with it).
//
// Key codes and state bits: KeyDefs.h. Repeat: a key held for more than 10 updates repeats in
// every update; only the first held key in code order repeats, and each repeat restarts the delay
// of every other held key. The repeat counts updates, not milliseconds, so it follows the client
// frame rate.
//
// Main thread: the window procedure fills the queue while the engine pumps, the client frame
// drains it; no lock.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Platform/Os/KeyboardLayout.h"

#include <array>
#include <cstdint>

struct KeyEvent {
    uint8_t key = KEY_NONE;
    uint8_t status = 0; // handled mark; 0 for every queued event
    uint16_t state = 0; // KEY_BIT_*
    // In the key list the event's running number; in the key status the input frame of the key's
    // last event.
    uint32_t sequence = 0;
    // KEY_TYPED_CHARACTER: the UTF-16 unit typed and the key data of its character message.
    uint16_t character = 0;
    int32_t characterData = 0;
};

// What one key types: plain, shifted and with the second shift (UTF-16 units, 0 for none).
struct KeyCharacters {
    uint16_t plain = 0;
    uint16_t shifted = 0;
    uint16_t second = 0;
};

class Keyboard : public SubsystemInterface {
public:
    static constexpr int KEY_COUNT = 256;
    // The queue holds up to 256 events; the frame's list has room for them, one repeat and the end.
    static constexpr int KEY_LIST_SIZE = KEY_COUNT + 2;
    // A key held for more than this many updates repeats.
    static constexpr uint32_t REPEAT_DELAY_FRAMES = 10;
    // Right Alt: the second shift of the French preset.
    static constexpr uint8_t KEY_RALT = 184;

    Keyboard();
    ~Keyboard() override;

    // The character table, then input frame 0.
    void init() override;
    // Input frame + 1, then the frame's key list (readKeyList).
    void update() override;

    virtual bool isCapsLockOn() const = 0;
    // Appends the frame's key list to TheMessageStream; nothing without a stream.
    virtual void postRawMessages();

    // 0 plain, 1 shifted, 2 second shift; 0 for any other column or key without one.
    uint16_t characterOf(uint8_t key, int column) const;
    bool isAltDown() const { return (m_modifiers & (KEY_BIT_LALT | KEY_BIT_RALT)) != 0; }
    bool isCtrlDown() const { return (m_modifiers & (KEY_BIT_LCTRL | KEY_BIT_RCTRL)) != 0; }
    bool isShiftDown() const { return (m_modifiers & (KEY_BIT_LSHIFT | KEY_BIT_RSHIFT | KEY_BIT_SHIFT2)) != 0; }
    uint16_t modifiers() const { return m_modifiers; }
    uint8_t secondShiftKey() const { return m_secondShiftKey; }

    // Clears the key list, the key status and the modifiers; Caps Lock is read again.
    void clearKeyState();
    // The presets (French for a French layout, else US), then what the active layout types.
    void fillCharacterTable();

    // The frame's key list, ended by an entry with key 0.
    const KeyEvent* keyList() const { return m_keys.data(); }
    // The last state of a key (KEY_BIT_DOWN while held).
    const KeyEvent& keyStatus(uint8_t key) const { return m_keyStatus[key]; }
    uint32_t inputFrame() const { return m_inputFrame; }

protected:
    // The oldest queued event, or key 0 (and 0 in the other fields) when none waits.
    virtual void nextQueuedKey(KeyEvent& event) = 0;
    // The names of the layout in use.
    virtual Os::KeyboardLayoutNames activeLayoutNames() const = 0;

    void setModifiers(uint16_t modifiers) { m_modifiers = modifiers; }

private:
    void readKeyList();
    void readLayoutCharacters(const Os::KeyboardLayout& layout);

    uint16_t m_modifiers = 0;
    uint8_t m_secondShiftKey = 0;
    std::array<KeyEvent, KEY_LIST_SIZE> m_keys{};
    std::array<KeyEvent, KEY_COUNT> m_keyStatus{};
    std::array<KeyCharacters, KEY_COUNT> m_characters{};
    uint32_t m_inputFrame = 0;
};
