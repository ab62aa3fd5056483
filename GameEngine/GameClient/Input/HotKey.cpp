/*
 * Binds keys to command buttons and presses a button when its key is released. A key is
 * lower-cased both when stored and when looked up, so either case finds the same entry. The
 * translator lets releases with a modifier pass, turns the key code into a character through
 * TheKeyboard and hands it to the manager, which resolves the stored reference and tells the
 * window's parent.
 */
#include "GameEngine/GameClient/Input/HotKey.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/HotKeyText.h"
#include "GameEngine/GameClient/Input/Keyboard.h"
#include "GameEngine/GameClient/KeyDefs.h"

namespace {

void playSound(const char* name)
{
    if (TheAudio != nullptr)
        TheAudio->addAudioEvent(AudioEventRTS(AsciiString(name)));
}

} // namespace

void HotKeyManager::addHotKey(const GameWindow* window, const AsciiString& key)
{
    AsciiString lower = key;
    lower.toLower();
    const std::string text(lower.str());
    if (m_hotKeys.count(text) != 0)
        return;
    HotKey entry;
    entry.window = TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
    entry.key = lower;
    m_hotKeys.emplace(text, entry);
}

bool HotKeyManager::executeHotKey(const AsciiString& key)
{
    AsciiString lower = key;
    lower.toLower();
    const auto found = m_hotKeys.find(std::string(lower.str()));
    if (found == m_hotKeys.end() || TheWindowManager == nullptr)
        return false;
    GameWindow* window = TheWindowManager->resolve(found->second.window);
    if (window == nullptr || window->isHidden())
        return false;
    if (window->isEnabledBit()) {
        // The message goes to the parent, with the button's pointer and id as its two data words.
        TheWindowManager->sendSystemMessage(window->getParent(), WMSG_SELECTED, reinterpret_cast<WindowMsgData>(window),
                                            static_cast<WindowMsgData>(window->getId()));
        playSound("GUIClick");
        return true;
    }
    playSound("GUIClickDisabled");
    // False makes the translator keep the message, so a disabled button's key still reaches the
    // later translators.
    return false;
}

AsciiString HotKeyManager::searchHotKey(const AsciiString& label) const
{
    if (TheGameText == nullptr)
        return AsciiString();
    return searchHotKey(TheGameText->lookUpString(label));
}

AsciiString HotKeyManager::searchHotKey(const UnicodeString& text)
{
    return ::searchHotKey(text);
}

TranslatorVerdict HotKeyTranslator::translate(GameMessage& message)
{
    if (message.getType() != MSG_RAW_KEY_UP)
        return VERDICT_KEEP;
    constexpr int32_t modifiers =
        KEY_BIT_LCTRL | KEY_BIT_RCTRL | KEY_BIT_LSHIFT | KEY_BIT_RSHIFT | KEY_BIT_SHIFT2 | KEY_BIT_LALT | KEY_BIT_RALT;
    // The keyboard adds the held modifiers to the state of its entries, so a release with Ctrl,
    // Shift or Alt down passes by. Caps Lock is not in the mask and does not block a hot key.
    if ((message.integerAt(1) & modifiers) != 0)
        return VERDICT_KEEP;
    if (TheHotKeyManager == nullptr || TheKeyboard == nullptr)
        return VERDICT_KEEP;
    const uint16_t unit = TheKeyboard->characterOf(static_cast<uint8_t>(message.integerAt(0) & 0xFF), 0);
    const char text[2] = {static_cast<char>(unit & 0xFF), '\0'};
    return TheHotKeyManager->executeHotKey(AsciiString(text)) ? VERDICT_DESTROY : VERDICT_KEEP;
}
