#pragma once
// Hot keys: a letter key that presses a button of the command bar. The letter is the character
// behind the first "&" of the button's title (searchHotKey). The command bar registers a key for
// each button window it fills and resets the map whenever it rebuilds its buttons, so the first
// button bound since the last reset keeps a letter.
//
// HotKeyManager ("TheHotKeyManager") holds the map; HotKeyTranslator (priority 25, behind the meta
// translator so a key binding wins) turns the plain release of a key into the button's selection
// message with the interface's click sound. Windows are held as WindowRefs: a window destroyed
// before the next reset answers false instead of being sent a message. Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <map>
#include <string>

class GameWindow;

class HotKeyManager : public SubsystemInterface {
public:
    struct HotKey {
        WindowRef window;
        AsciiString key;
    };

    HotKeyManager() = default;
    ~HotKeyManager() override { reset(); }

    void init() override { reset(); }
    void reset() override { m_hotKeys.clear(); }

    // The lower-cased key goes to the window unless a window holds it already.
    void addHotKey(const GameWindow* window, const AsciiString& key);
    // Presses the key's window: true when an enabled window was sent its selection (with "GUIClick");
    // a disabled one plays "GUIClickDisabled" and answers false; a hidden, missing or unknown one
    // answers false silently.
    bool executeHotKey(const AsciiString& key);
    // The hot key of the label's text in the string tables.
    AsciiString searchHotKey(const AsciiString& label) const;
    // The hot key of the text (the character behind its first "&"; empty without one).
    static AsciiString searchHotKey(const UnicodeString& text);

    const std::map<std::string, HotKey>& hotKeys() const { return m_hotKeys; }

private:
    std::map<std::string, HotKey> m_hotKeys; // by the lower-cased key text, byte order
};

class HotKeyTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 25;
    TranslatorVerdict translate(GameMessage& message) override;
};
