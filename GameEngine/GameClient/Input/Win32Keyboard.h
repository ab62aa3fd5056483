#pragma once
// Win32Keyboard: the keyboard fed by the main window's key messages (WM_KEYDOWN, WM_KEYUP,
// WM_SYSKEYDOWN, WM_SYSKEYUP, Platform/Os/WindowMessages.h). The window procedure hands them to
// onKeyMessage, which turns them into key codes and queues presses and releases, and the typed
// characters (WM_CHAR) to onCharacterMessage, which queues them in the same line (256 entries at
// most; more are dropped); the client frame drains the queue through the Keyboard base.
//
// While it lives it is TheWin32Keyboard, where the window procedure finds it. Key states, the
// waiting messages and the layout come from the system (Os::KeyboardSystem). Main thread.

#include "GameEngine/GameClient/Input/Keyboard.h"
#include "Platform/Os/KeyboardSystem.h"

#include <array>
#include <cstdint>

class Win32Keyboard : public Keyboard {
public:
    static constexpr int QUEUE_SIZE = 256;

    explicit Win32Keyboard(Os::KeyboardSystem& system);
    ~Win32Keyboard() override;

    bool isCapsLockOn() const override { return m_system.isCapsLockOn(); }

    // The key code of a key message: the set-1 scan code of the key data (bits 16-23; the virtual
    // key's when 0) with 0x80 added for an extended key (bit 24); KEY_NONE for no key.
    static uint8_t keyCodeOf(uint64_t virtualKey, int64_t keyData);
    // Takes WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP (wParam the virtual key, lParam the
    // key data, time the message time); ignores them while real input is off (-echteEingabeAus).
    void onKeyMessage(const Os::WindowMessage& message);
    // Queues a release of every held key (as long as the queue has room).
    void releaseAllKeys();
    // Takes WM_CHAR (wParam the UTF-16 unit, lParam the key data): it waits behind the keys queued
    // before it (ignored while real input is off, dropped when the queue is full).
    void onCharacterMessage(const Os::WindowMessage& message);

    int queuedCount() const { return m_count; }

protected:
    void nextQueuedKey(KeyEvent& event) override;
    Os::KeyboardLayoutNames activeLayoutNames() const override { return m_system.activeLayoutNames(); }

private:
    struct QueuedKey {
        uint8_t key = 0; // KEY_TYPED_CHARACTER for a character
        uint8_t pressed = 0;
        uint32_t sequence = 0;
        uint16_t character = 0;
        int32_t characterData = 0;
    };

    void queueKey(uint8_t key, bool pressed);
    QueuedKey* nextSlot();
    bool isHeld(uint8_t key) const { return m_held[key] != 0; }
    // The left Ctrl the system sends ahead of AltGr: the next waiting key-down has the same time
    // and is right Alt.
    bool isAltGrControl(uint32_t time) const;

    Os::KeyboardSystem& m_system;
    std::array<QueuedKey, QUEUE_SIZE> m_queue{};
    int m_head = 0;
    int m_count = 0;
    uint32_t m_nextSequence = 1;
    std::array<uint8_t, KEY_COUNT> m_held{};
};
