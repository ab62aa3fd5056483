/*
 * Decides for each raw input message whether the translators after this one may still see it.
 * Mouse messages are tested against the view's mouse lock, mapped to a window input and routed.
 * Keys go to the windows first and only then to the movie skip, and characters go to the input
 * method. Nothing is kept between messages, so each decision reads the global slots afresh behind
 * a null test.
 */
#include "GameEngine/GameClient/Input/WindowTranslator.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

namespace {

bool inputEnabled()
{
    // True without an interface, while the two helpers below answer false then, so a run without
    // one keeps its unused input.
    return TheInGameUI == nullptr || TheInGameUI->getInputEnabled();
}

bool placementAnchored()
{
    return TheInGameUI != nullptr && TheInGameUI->isPlacementAnchored();
}

bool interfaceScrolling()
{
    return TheInGameUI != nullptr && TheInGameUI->isScrolling();
}

bool isMouseMessage(int32_t type)
{
    // Both range ends are exclusive. The fine and the horizontal wheel are tested by name, so they
    // count wherever their values lie.
    return (type > MSG_RAW_MOUSE_BEGIN && type < MSG_RAW_MOUSE_END) || type == MSG_RAW_MOUSE_WHEEL_FINE ||
           type == MSG_RAW_MOUSE_HWHEEL;
}

// Routes a mouse message; 1 when a window (or the shell) used it.
int32_t routeMouse(const GameMessage& message)
{
    // Comes before the shell test, so without a window manager even an active shell does not claim
    // the message.
    if (TheWindowManager == nullptr)
        return 0;
    const int32_t type = message.getType();
    const ICoord2D position = message.pixelAt(0);
    ICoord2D movement{0, 0};
    uint32_t windowMessage = WindowTranslator::toWindowInput(message);
    switch (type) {
    case MSG_RAW_MOUSE_LEFT_DRAG:
    case MSG_RAW_MOUSE_MIDDLE_DRAG:
    // Argument 1 is a point for a drag but an integer for the wheel, so the type decides how it is
    // read.
    case MSG_RAW_MOUSE_RIGHT_DRAG: movement = message.pixelAt(1); break;
    case MSG_RAW_MOUSE_WHEEL: movement.x = message.integerAt(1); break;
    case MSG_RAW_MOUSE_WHEEL_FINE:
    // toWindowInput gives 0 for these two; the windows get the cursor's place with zero movement
    // instead, and no scroll amount.
    case MSG_RAW_MOUSE_HWHEEL: windowMessage = WMSG_MOUSE_POSITION; break;
    default: break;
    }
    int32_t used = TheWindowManager->routeMouseInput(windowMessage, &position, &movement);
    // Tested after the routing, so the windows still receive the input, but their answer is
    // overridden.
    if (TheShell != nullptr && TheShell->isShellActive())
        used = 1;
    return used;
}

} // namespace

uint32_t WindowTranslator::toWindowInput(const GameMessage& message)
{
    switch (message.getType()) {
    case MSG_RAW_MOUSE_POSITION: return WMSG_MOUSE_POSITION;
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN:
    // A double click becomes a plain press, so the windows get no separate input for it from here.
    case MSG_RAW_MOUSE_LEFT_DOUBLE_CLICK: return WMSG_LEFT_DOWN;
    case MSG_RAW_MOUSE_LEFT_BUTTON_UP: return WMSG_LEFT_UP;
    case MSG_RAW_MOUSE_LEFT_DRAG: return WMSG_LEFT_DRAG;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN:
    case MSG_RAW_MOUSE_MIDDLE_DOUBLE_CLICK: return WMSG_MIDDLE_DOWN;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_UP: return WMSG_MIDDLE_UP;
    case MSG_RAW_MOUSE_MIDDLE_DRAG: return WMSG_MIDDLE_DRAG;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN:
    case MSG_RAW_MOUSE_RIGHT_DOUBLE_CLICK: return WMSG_RIGHT_DOWN;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP: return WMSG_RIGHT_UP;
    case MSG_RAW_MOUSE_RIGHT_DRAG: return WMSG_RIGHT_DRAG;
    // The sign alone picks the direction: 2 gives up, -1 gives down, and 0 counts as down. The
    // amount travels separately in routeMouse's movement.x.
    case MSG_RAW_MOUSE_WHEEL: return message.integerAt(1) > 0 ? WMSG_WHEEL_UP : WMSG_WHEEL_DOWN;
    default: return 0;
    }
}

TranslatorVerdict WindowTranslator::translate(GameMessage& message)
{
    const int32_t type = message.getType();
    if (isMouseMessage(type)) {
        // A drag box or camera scroll holds the mouse: the windows do not see it, but for the left
        // press and release while the interface scrolls.
        if (TheTacticalView != nullptr && TheTacticalView->isMouseLocked() &&
            !((type == MSG_RAW_MOUSE_LEFT_BUTTON_DOWN || type == MSG_RAW_MOUSE_LEFT_BUTTON_UP) && interfaceScrolling()))
            return VERDICT_KEEP;
        // Routed before the placement test, so the windows see that release too although it is
        // kept. Only an answer of exactly 1 counts as used.
        const bool used = routeMouse(message) == 1;
        // The placement translator needs the release that ends an anchored placement.
        if (type == MSG_RAW_MOUSE_LEFT_BUTTON_UP && placementAnchored())
            return VERDICT_KEEP;
        // With input disabled a message is destroyed even when no window used it.
        return used || !inputEnabled() ? VERDICT_DESTROY : VERDICT_KEEP;
    }
    if (type == MSG_RAW_KEY_DOWN || type == MSG_RAW_KEY_UP) {
        const uint8_t key = static_cast<uint8_t>(message.integerAt(0));
        const uint32_t state = static_cast<uint32_t>(message.integerAt(1));
        // The windows get only the low byte of the state; the escape test below reads the full
        // value.
        if (TheWindowManager != nullptr &&
            TheWindowManager->routeKeyInput(key, static_cast<uint8_t>(state & 0xFF)) == 1)
            return VERDICT_DESTROY;
        // Reached only when no window took the key. The movie stops on the release of escape, not
        // on its press, and only once afterIntro is set.
        if (key == KEY_ESC && (state & KEY_BIT_UP) != 0 && TheDisplay != nullptr && TheDisplay->isMoviePlaying() &&
            TheWritableGlobalData != nullptr && TheWritableGlobalData->afterIntro) {
            TheDisplay->stopMovie();
            return VERDICT_DESTROY;
        }
        return inputEnabled() ? VERDICT_KEEP : VERDICT_DESTROY;
    }
    if (type == MSG_RAW_CHARACTER) {
        // A character typed between the keys around it: the input method gives it to its window.
        if (TheIMEManager != nullptr) {
            Os::WindowMessage typed;
            typed.message = Os::WM_CHAR;
            typed.wParam = static_cast<uint64_t>(static_cast<uint16_t>(message.integerAt(0)));
            // Going through the unsigned 32-bit type keeps the upper half zero: an argument of -1
            // becomes 0xFFFFFFFF, not a negative lParam.
            typed.lParam = static_cast<int64_t>(static_cast<uint32_t>(message.integerAt(1)));
            TheIMEManager->serviceMessage(typed);
        }
        // Destroyed with or without an input method, so characters end here.
        return VERDICT_DESTROY;
    }
    if (type == MSG_META_TOGGLE_ATTACKMOVE && TheWindowManager != nullptr && TheMouse != nullptr) {
        // The windows under the cursor refresh.
        const ICoord2D position{TheMouse->state().x, TheMouse->state().y};
        const ICoord2D movement{0, 0};
        // Input 0 names no button or wheel action. The result is ignored and the message goes on
        // to the later translators.
        TheWindowManager->routeMouseInput(0, &position, &movement);
    }
    return VERDICT_KEEP;
}
