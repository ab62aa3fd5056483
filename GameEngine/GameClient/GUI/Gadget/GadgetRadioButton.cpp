/*
 * Lets the user or the program choose one radio button out of a group. Mouse, keyboard and
 * WMSG_RADIO_SET_CHECK all end in chooseRadioButton, which notifies the owner, clears the rest of
 * the group and then selects the button. Group membership lives in each button's RadioButtonData,
 * and the group is found by walking the whole window tree, not by keeping a list. Choosing a
 * button that is already selected does nothing, and no input here unselects one directly.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"

namespace {

bool radioSelected(const GameWindow* window)
{
    return (window->getState() & WIN_STATE_SELECTED) != 0;
}

// Walks a sibling chain and recurses into each window's children, so the depth of recursion is the
// depth of window nesting. Radio buttons without a record are passed over.
void radioGroupUncheckInTree(GameWindow* first, int32_t group, int32_t screen, const GameWindow* chosen)
{
    for (GameWindow* window = first; window != nullptr; window = window->getNext()) {
        if (window != chosen && (window->getStyle() & GWS_RADIO_BUTTON) != 0) {
            const RadioButtonData* data = gadgetRecord<RadioButtonData>(window);
            if (data != nullptr && data->group == group && data->screen == screen)
                window->setState(window->getState() & ~WIN_STATE_SELECTED);
        }
        // Runs for every window, the chosen button and non-radio windows too, because group
        // members may sit inside any container.
        radioGroupUncheckInTree(window->getFirstChild(), group, screen, chosen);
    }
}

// Notify (when asked), uncheck the group, select.
void chooseRadioButton(GameWindow* window, bool notify, WindowMsgData data2)
{
    if (notify)
        notifyGadgetOwner(window, WMSG_SELECTED, data2);
    // Looked up after the notification, so no record pointer is held while the owner reacts.
    const RadioButtonData* data = gadgetRecord<RadioButtonData>(window);
    // Group 0 means no group: such a button is selected without clearing others, so several of
    // them can be selected at once.
    if (data != nullptr && data->group != 0)
        radioGroupUncheckOthers(data->group, data->screen, window);
    window->setState(window->getState() | WIN_STATE_SELECTED);
}

} // namespace

void radioGroupUncheckOthers(int32_t group, int32_t screen, const GameWindow* chosen)
{
    if (TheWindowManager != nullptr)
        radioGroupUncheckInTree(TheWindowManager->getWindowList(), group, screen, chosen);
}

WindowMsgHandledType GadgetRadioButtonInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_LEFT_UP:
        // The choice is made on the release; the press below is merely consumed. A click on a
        // button already chosen sends no second notification and counts as handled only while the
        // button is hilited.
        if (!radioSelected(window)) {
            chooseRadioButton(window, true, data1);
            return MSG_HANDLED;
        }
        return (window->getState() & WIN_STATE_HILITED) != 0 ? MSG_HANDLED : MSG_IGNORED;
    case WMSG_LEFT_DOWN: return MSG_HANDLED;
    case WMSG_LEFT_DRAG: notifyGadgetOwner(window, WMSG_BUTTON_DRAG, data1); return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING: trackGadgetMouse(window, message, data1); return MSG_HANDLED;
    case WMSG_KEY:
        switch (data1) {
        // Tab and the arrows are swallowed without effect: they neither move the focus nor change
        // the choice.
        case KEY_TAB:
        case KEY_UP:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_DOWN: return MSG_HANDLED;
        case KEY_ENTER:
        case KEY_SPACE:
            // A key release, or a press on a button already chosen, is consumed without a
            // notification.
            if (isKeyPress(data2) && !radioSelected(window))
                chooseRadioButton(window, true, data1);
            return MSG_HANDLED;
        default: return MSG_IGNORED;
        }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetRadioButtonSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    case WMSG_DESTROY: freeGadgetRecord<RadioButtonData>(window); return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: {
        // Losing the focus clears the hilite; gaining it leaves the hilite to the mouse.
        const uint32_t hilite = window->getState() & WIN_STATE_HILITED;
        // This call may change the hilite bit, so its value is saved beforehand and put back when
        // data1 says the focus was gained. When the focus is lost, the result of the call stands.
        answerGadgetFocus(window, data1, data2);
        if (data1 != 0)
            window->setState((window->getState() & ~WIN_STATE_HILITED) | hilite);
        return MSG_HANDLED;
    }
    case WMSG_SET_TEXT: setTextFromMessage(window, data1); return MSG_HANDLED;
    case WMSG_RADIO_SET_CHECK:
        // data1 decides only whether the owner is told: with 0 the button is still selected and
        // its group cleared, but silently.
        if (!radioSelected(window))
            chooseRadioButton(window, data1 != 0, 0);
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

void radioButtonMark(GameWindow* window, bool flag)
{
    (void)flag; // the button is chosen and the owner told whatever the flag
    if (window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_RADIO_SET_CHECK, 1, 0);
}
