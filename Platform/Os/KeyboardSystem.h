#pragma once
// What the keyboard asks of the system besides its messages: the state of a key as the system
// sees it now, the Caps Lock toggle, the next waiting key message and the active layout. The
// system implementation reads SDL's key state and the main window's message pump; tests script
// a fake. Main thread only.

#include "Platform/Os/KeyboardLayout.h"
#include "Platform/Os/WindowMessages.h"

#include <cstdint>
#include <optional>

namespace Os {

class MessagePump;

// Windows virtual keys the keyboard asks about.
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_LSHIFT = 0xA0;
inline constexpr uint32_t VK_RSHIFT = 0xA1;

class KeyboardSystem {
public:
    virtual ~KeyboardSystem() = default;
    // True while the key of the virtual key is held (GetKeyState's high bit).
    virtual bool isKeyDown(uint32_t virtualKey) const = 0;
    virtual bool isCapsLockOn() const = 0;
    // The first waiting message numbered first..last, left in the queue.
    virtual std::optional<WindowMessage> peekMessage(uint32_t first, uint32_t last) = 0;
    virtual KeyboardLayoutNames activeLayoutNames() const = 0;
};

// SDL's key state and the pump's waiting messages (none without a pump).
class SdlKeyboardSystem : public KeyboardSystem {
public:
    explicit SdlKeyboardSystem(MessagePump* pump = nullptr) : m_pump(pump) {}
    bool isKeyDown(uint32_t virtualKey) const override;
    bool isCapsLockOn() const override;
    std::optional<WindowMessage> peekMessage(uint32_t first, uint32_t last) override;
    KeyboardLayoutNames activeLayoutNames() const override { return activeKeyboardLayoutNames(); }

private:
    MessagePump* m_pump;
};

} // namespace Os
