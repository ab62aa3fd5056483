/*
 * Turns raw key messages into the meta messages of key bindings and raw button releases into
 * clicks. translate() sorts by message type: keys go to translateKey(), which walks the records of
 * TheMetaMap until one is usable and fires; presses and double clicks are only noted, and
 * appendClick() uses the notes at the release. State carried from message to message is the last
 * binding modifiers and, per button, the press point and the double-click flag, so messages have
 * to come in the order they happened.
 */
#include "GameEngine/GameClient/Input/MetaEventTranslator.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/MetaMap.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t ShiftBits = KEY_BIT_LSHIFT | KEY_BIT_RSHIFT | KEY_BIT_SHIFT2;
constexpr uint32_t ControlBits = KEY_BIT_LCTRL | KEY_BIT_RCTRL;
constexpr uint32_t AltBits = KEY_BIT_LALT | KEY_BIT_RALT;

bool usableNow(const MetaMapRec& record)
{
    // This is an equality test, not a bit test: a record usable both in the shell and in the game
    // passes here even at frame 0 and is decided by the shell test below.
    if (record.usableIn == META_USABLE_GAME && (TheGameClient == nullptr || TheGameClient->frameNumber() == 0))
        return false;
    if (TheShell != nullptr) {
        const uint32_t needed = TheShell->isShellActive() ? META_USABLE_SHELL : META_USABLE_GAME;
        if ((record.usableIn & needed) == 0)
            return false;
    }
    return true;
}

bool fires(const MetaMapRec& record, int32_t key, uint32_t state, int32_t modifiers, int32_t lastModifiers)
{
    // A change of modifiers can suit two records. With shift held, pressing control goes from
    // SHIFT to SHIFT_CTRL: a DOWN record for SHIFT_CTRL fires, and so does an UP record for SHIFT.
    // The one that comes first in the map wins.
    if (record.key == KEY_NONE) {
        if (modifiers == lastModifiers)
            return false;
        return (record.transition == META_DOWN && record.modifiers == modifiers) ||
               (record.transition == META_UP && record.modifiers == lastModifiers);
    }
    // The modifiers must be equal, not merely included: with shift and control held, a record for
    // control alone does not fire.
    if (record.key != key || record.modifiers != modifiers)
        return false;
    return (record.transition == META_DOWN && (state & KEY_BIT_DOWN) != 0) ||
           (record.transition == META_UP && (state & KEY_BIT_UP) != 0);
}

// Carried out here: only a replay playing back has a fast forward.
void toggleReplayFastForward()
{
    if (TheRecorder == nullptr || TheRecorder->getMode() != RecorderClass::PLAYBACK || TheWritableGlobalData == nullptr)
        return;
    // A reference, so the flip changes the global setting itself and the text below is chosen by
    // the new value.
    bool& fast = TheWritableGlobalData->replayFastForward;
    fast = !fast;
    if (TheInGameUI != nullptr && TheGameText != nullptr)
        TheInGameUI->message(TheGameText->lookUp(fast ? "GUI:FF_ON" : "GUI:FF_OFF"),
                             TheGameClient != nullptr ? TheGameClient->frameNumber() : 0);
}

// The three button functions share one numbering, 0 left, 1 middle, 2 right, which also indexes
// the press points, the flags and the click tables. The -1 lets translate() try them in turn.
int buttonOfDown(int32_t type)
{
    switch (type) {
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN: return 0;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN: return 1;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN: return 2;
    default: return -1;
    }
}

int buttonOfDoubleClick(int32_t type)
{
    switch (type) {
    case MSG_RAW_MOUSE_LEFT_DOUBLE_CLICK: return 0;
    case MSG_RAW_MOUSE_MIDDLE_DOUBLE_CLICK: return 1;
    case MSG_RAW_MOUSE_RIGHT_DOUBLE_CLICK: return 2;
    default: return -1;
    }
}

int buttonOfUp(int32_t type)
{
    switch (type) {
    case MSG_RAW_MOUSE_LEFT_BUTTON_UP: return 0;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_UP: return 1;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP: return 2;
    default: return -1;
    }
}

} // namespace

int32_t MetaEventTranslator::bindingModifiers(uint32_t keyState)
{
    const bool shift = (keyState & ShiftBits) != 0;
    const bool control = (keyState & ControlBits) != 0;
    // Shift with control has a value of its own, while alt is added to whatever was found. Left
    // and right keys count the same: left shift with right alt gives META_MOD_SHIFT +
    // META_MOD_ALT.
    int32_t modifiers = shift && control ? META_MOD_SHIFT_CTRL : shift ? META_MOD_SHIFT : control ? META_MOD_CTRL : 0;
    if ((keyState & AltBits) != 0)
        modifiers += META_MOD_ALT;
    return modifiers;
}

TranslatorVerdict MetaEventTranslator::translate(GameMessage& message)
{
    const int32_t type = message.getType();
    if (type == MSG_RAW_KEY_DOWN || type == MSG_RAW_KEY_UP)
        return translateKey(message);
    if (const int button = buttonOfDown(type); button >= 0) {
        m_pressPoints[button] = message.pixelAt(0);
        // A new single press drops an older double click, else its release would be reported as
        // one.
        m_doubleClicks[button] = false;
    } else if (const int clicked = buttonOfDoubleClick(type); clicked >= 0) {
        m_doubleClicks[clicked] = true;
    } else if (const int released = buttonOfUp(type); released >= 0) {
        appendClick(message, released);
    }
    return VERDICT_KEEP;
}

TranslatorVerdict MetaEventTranslator::translateKey(GameMessage& message)
{
    const int32_t key = message.integerAt(0);
    const uint32_t state = static_cast<uint32_t>(message.integerAt(1));
    const int32_t modifiers = bindingModifiers(state);
    TranslatorVerdict verdict = VERDICT_KEEP;
    const MetaMapRec* record = TheMetaMap != nullptr ? TheMetaMap->getFirstMetaMapRec() : nullptr;
    for (; record != nullptr; record = record->next) {
        if (!usableNow(*record) || !fires(*record, key, state, modifiers, m_lastModifiers))
            continue;
        if (record->metaMessage == MSG_META_TOGGLE_FAST_FORWARD_REPLAY) {
            if ((state & KEY_BIT_REPEAT) == 0)
                toggleReplayFastForward();
        } else {
            // A repeat posts nothing but is still destroyed below, so holding a bound key neither
            // repeats the command nor lets the raw key through.
            if ((state & KEY_BIT_REPEAT) == 0 && TheMessageStream != nullptr)
                TheMessageStream->newMessage(record->metaMessage);
            verdict = VERDICT_DESTROY;
        }
        break;
    }
    if (message.getType() == MSG_RAW_KEY_DOWN)
        m_lastKeyDown = key;
    // Stored after the walk, because fires() compares with the modifiers of the previous key
    // message, and stored even when no record fired.
    m_lastModifiers = modifiers;
    return verdict;
}

void MetaEventTranslator::appendClick(GameMessage& up, int button)
{
    static constexpr int32_t Clicks[3] = {MSG_MOUSE_LEFT_CLICK, MSG_MOUSE_MIDDLE_CLICK, MSG_MOUSE_RIGHT_CLICK};
    static constexpr int32_t DoubleClicks[3] = {MSG_MOUSE_LEFT_DOUBLE_CLICK, MSG_MOUSE_MIDDLE_DOUBLE_CLICK,
                                                MSG_MOUSE_RIGHT_DOUBLE_CLICK};
    const int32_t type = m_doubleClicks[button] ? DoubleClicks[button] : Clicks[button];
    // Cleared before the early return, so one double click marks one release only.
    m_doubleClicks[button] = false;
    if (TheMessageStream == nullptr)
        return;
    const ICoord2D press = m_pressPoints[button];
    const ICoord2D release = up.pixelAt(0);
    const ICoord2D low{std::min(press.x, release.x), std::min(press.y, release.y)};
    // Widened to 64 bits before subtracting, so points far apart cannot overflow.
    const int64_t width = std::abs(int64_t{press.x} - release.x);
    const int64_t height = std::abs(int64_t{press.y} - release.y);
    const int64_t tolerance = TheMouse != nullptr ? int64_t{TheMouse->settings().dragTolerance} : 0;
    GameMessage* const click = TheMessageStream->newMessageAfter(type, &up);
    // Both sides must be strictly below the tolerance. With a tolerance of 5, a press at 100, 50
    // and a release at 97, 52 give the region 97, 50 to 97, 50; a width of 5 keeps both points.
    // Without a mouse the tolerance is 0 and the region is never reduced.
    if (width < tolerance && height < tolerance)
        click->pushPixelRegion(low, low);
    else
        click->pushPixelRegion(press, release);
    click->pushInteger(up.integerAt(1));
}
