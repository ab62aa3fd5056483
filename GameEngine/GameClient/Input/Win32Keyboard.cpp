/*
 * Turns the window's key and character messages into one ring queue of presses, releases and typed
 * characters, which nextQueuedKey hands out one entry at a time. Key messages go through keyCodeOf
 * and are then checked against the held marks, so that a key yields one press and one release
 * however often the system repeats it. The held marks change only when an entry was really queued.
 * Characters share the ring and the sequence numbers, which keeps them in order with the keys.
 */
#include "GameEngine/GameClient/Input/Win32Keyboard.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"

namespace {

constexpr uint8_t KeyLeftCtrl = 29;
constexpr uint8_t KeyLeftShift = 42;
constexpr uint8_t KeyRightShift = 54;
constexpr uint8_t KeyRightAlt = 184;
constexpr uint8_t KeyPause = 197;
constexpr uint8_t KeyPrintScreen = 183;
// The last key message number PeekMessage's key range covers (WM_KEYDOWN..0x109).
constexpr uint32_t LastKeyMessage = 0x109;
// Key data bit 30: the key was down before this message (the system's own repeat).
constexpr int64_t PreviousStateBit = int64_t{1} << 30;

bool realInputOff()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->realInputOff;
}

} // namespace

Win32Keyboard::Win32Keyboard(Os::KeyboardSystem& system) : m_system(system)
{
    // Caps Lock may already be on at this point, and no key message would report it.
    if (m_system.isCapsLockOn())
        setModifiers(KEY_BIT_CAPSLOCK);
    TheWin32Keyboard = this;
}

Win32Keyboard::~Win32Keyboard()
{
    clearSingleton(TheWin32Keyboard, this);
}

uint8_t Win32Keyboard::keyCodeOf(uint64_t virtualKey, int64_t keyData)
{
    // Right Alt, for example, has scan code 0x38 (56) and the extended bit, so it becomes 56 + 128
    // = 184, KeyRightAlt.
    uint32_t scan = static_cast<uint32_t>((keyData >> 16) & 0xFF);
    bool extended = ((keyData >> 24) & 1) != 0;
    if (scan == 0) {
        const uint32_t mapped = Os::scanCodeOfVirtualKey(static_cast<uint32_t>(virtualKey));
        scan = mapped & 0xFF;
        extended = (mapped >> 8) == 0xE0;
    }
    // The system adds extended shift codes around other keys; they are no keys of their own.
    if (scan == 0 || scan >= 0x80 || (extended && (scan == 0x2A || scan == 0x36)))
        return KEY_NONE;
    // 0x45 and 0x46 break the extended rule: plain 0x45 is Pause and extended 0x45 Num Lock, while
    // extended 0x46 is Ctrl+Break, reported as Pause too.
    if (scan == 0x45)
        return extended ? uint8_t{69} : uint8_t{KeyPause};
    if (scan == 0x46)
        return extended ? uint8_t{KeyPause} : uint8_t{70};
    // Alt changes Print Screen's scan code to 0x54; both forms must give one key code.
    if (scan == 0x54)
        return KeyPrintScreen;
    if (extended)
        return scan == 0x7F ? uint8_t{KEY_NONE} : static_cast<uint8_t>(scan + 0x80);
    return static_cast<uint8_t>(scan);
}

bool Win32Keyboard::isAltGrControl(uint32_t time) const
{
    // The first waiting message in the range decides: if it is a release or a character, the Ctrl
    // press counts as a real one.
    const std::optional<Os::WindowMessage> next = m_system.peekMessage(Os::WM_KEYDOWN, LastKeyMessage);
    if (!next || (next->message != Os::WM_KEYDOWN && next->message != Os::WM_SYSKEYDOWN))
        return false;
    return next->time == time && keyCodeOf(next->wParam, next->lParam) == KeyRightAlt;
}

void Win32Keyboard::onKeyMessage(const Os::WindowMessage& message)
{
    if (realInputOff())
        return;
    const uint8_t key = keyCodeOf(message.wParam, message.lParam);
    if (key == KEY_NONE)
        return;
    if (message.message == Os::WM_KEYDOWN || message.message == Os::WM_SYSKEYDOWN) {
        if ((message.lParam & PreviousStateBit) != 0 || isHeld(key))
            return;
        // Nothing is marked as held for this press, so the left Ctrl release that follows falls
        // out at the isHeld test below.
        if (key == KeyLeftCtrl && isAltGrControl(message.time))
            return;
        queueKey(key, true);
        return;
    }
    if (message.message != Os::WM_KEYUP && message.message != Os::WM_SYSKEYUP)
        return;
    // The system sends Print Screen as a release only.
    if (key == KeyPrintScreen && !isHeld(key))
        queueKey(key, true);
    if (!isHeld(key))
        return;
    queueKey(key, false);
    // Letting go of both Shift keys together gives one release: the other one is read back.
    if (key == KeyLeftShift || key == KeyRightShift) {
        if (isHeld(KeyLeftShift) && !m_system.isKeyDown(Os::VK_LSHIFT))
            queueKey(KeyLeftShift, false);
        if (isHeld(KeyRightShift) && !m_system.isKeyDown(Os::VK_RSHIFT))
            queueKey(KeyRightShift, false);
    }
}

Win32Keyboard::QueuedKey* Win32Keyboard::nextSlot()
{
    if (m_count >= QUEUE_SIZE)
        return nullptr;
    // Head 250 with 10 waiting gives (250 + 10) % 256, slot 4. A full queue returns before a
    // sequence number is used, so drops leave no gap.
    QueuedKey& slot = m_queue[static_cast<std::size_t>((m_head + m_count) % QUEUE_SIZE)];
    slot = QueuedKey{};
    slot.sequence = m_nextSequence++;
    ++m_count;
    return &slot;
}

void Win32Keyboard::queueKey(uint8_t key, bool pressed)
{
    if (key == KEY_NONE || key == KEY_TYPED_CHARACTER)
        return;
    QueuedKey* slot = nextSlot();
    if (slot == nullptr)
        return;
    slot->key = key;
    slot->pressed = pressed ? 1 : 0;
    m_held[key] = pressed ? 1 : 0;
}

void Win32Keyboard::onCharacterMessage(const Os::WindowMessage& message)
{
    if (realInputOff())
        return;
    if (QueuedKey* slot = nextSlot()) {
        slot->key = KEY_TYPED_CHARACTER;
        slot->character = static_cast<uint16_t>(message.wParam & 0xFFFF);
        slot->characterData = static_cast<int32_t>(message.lParam);
    }
}

void Win32Keyboard::releaseAllKeys()
{
    for (int key = 1; key < 255; ++key)
        if (m_held[static_cast<std::size_t>(key)] != 0)
            queueKey(static_cast<uint8_t>(key), false);
}

void Win32Keyboard::nextQueuedKey(KeyEvent& event)
{
    if (m_count == 0) {
        event = KeyEvent{};
        return;
    }
    const QueuedKey& slot = m_queue[static_cast<std::size_t>(m_head)];
    event.key = slot.key;
    event.status = 0;
    // A typed character has pressed 0 and so arrives with KEY_BIT_UP; readers must look at the key
    // code first.
    event.state = slot.pressed != 0 ? KEY_BIT_DOWN : KEY_BIT_UP;
    event.sequence = slot.sequence;
    event.character = slot.character;
    event.characterData = slot.characterData;
    m_head = (m_head + 1) % QUEUE_SIZE;
    --m_count;
}
