#pragma once
// MetaEventTranslator (priority 20, right after the window translator): replaces a raw key message
// that matches a key binding (TheMetaMap) by the binding's meta message, and puts a click message
// directly behind every mouse button release for the selection and command translators.
//
// Key messages: the first record of the map that fires decides. A record works only where it is
// usable (GAME alone needs a running game, the client's frame not 0; with a shell, SHELL while the
// shell is active and GAME otherwise). A record of modifiers alone fires on a change of the binding
// modifiers: DOWN when its modifiers are the new ones, UP when they are the old ones. Another fires
// on its key with exactly its modifiers, DOWN on a press, UP on a release; DOUBLEDOWN never fires.
// A fired record's key message is destroyed, and its meta message appended unless the key message
// is a repeat. The replay fast-forward toggle is carried out here instead (only while a replay plays
// back) and its key message is kept. A key message no record takes is kept.
//
// Button releases: the click's region runs from the press point to the release point, reduced to
// its low corner when both its width and height are below the mouse's DragTolerance; a double click
// since the press gives the double-click message instead. Every mouse message is kept.
//
// Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class MetaEventTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 20;

    TranslatorVerdict translate(GameMessage& message) override;

    // The binding modifiers of a key state: SHIFT_CTRL, SHIFT or CTRL by the shift and control bits,
    // plus ALT with an alt bit.
    static int32_t bindingModifiers(uint32_t keyState);

private:
    TranslatorVerdict translateKey(GameMessage& message);
    void appendClick(GameMessage& up, int button);

    int32_t m_lastKeyDown = 0;
    int32_t m_lastModifiers = 0;
    ICoord2D m_pressPoints[3]{}; // left, middle, right
    bool m_doubleClicks[3]{};
};
