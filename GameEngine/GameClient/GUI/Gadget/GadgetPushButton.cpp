/*
 * Turns mouse and key messages into presses of a push button and reports the resulting clicks to
 * the button's owner. The input handler works on the selected state bit: a plain button holds it
 * from press to release, while a CHECK_LIKE button flips it on the press and ignores the release.
 * The system handler answers focus and text messages and frees the optional PushButtonData record
 * on destruction. The setters create that record on first use, so the readers must cope with a
 * button that has none. Command and player share one slot in the record, so storing either
 * replaces the other.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/KeyDefs.h"

namespace {

const char* const PushButtonClickSound = "GUIClick";

bool pushButtonSelected(const GameWindow* window)
{
    return (window->getState() & WIN_STATE_SELECTED) != 0;
}

// Rewrites the state with just this bit changed, so the hilite and the other state bits survive.
// It tells no one; callers that need the owner informed must notify it themselves.
void setPushButtonSelected(GameWindow* window, bool on)
{
    if (on)
        window->setState(window->getState() | WIN_STATE_SELECTED);
    else
        window->setState(window->getState() & ~WIN_STATE_SELECTED);
}

bool pushButtonHasStatus(const GameWindow* window, uint32_t bit)
{
    return (window->getStatus() & bit) != 0;
}

// RIGHT_CLICK is read from the status the layout gave.
bool takesRightClicks(const GameWindow* window)
{
    return (window->getInstanceData()->getStatus() & WIN_STATUS_RIGHT_CLICK) != 0;
}

// The record's altSound wins when it is set; a button with no record or an empty altSound plays
// the default click.
void playPushButtonClick(const GameWindow* window)
{
    const PushButtonData* data = gadgetRecord<PushButtonData>(window);
    playGadgetSound(data != nullptr && !data->altSound.isEmpty() ? data->altSound : AsciiString(PushButtonClickSound));
}

// Returns the existing record or attaches a default one, so a setter changes its own fields and
// leaves what earlier setters stored.
PushButtonData* pushButtonRecord(GameWindow* window)
{
    if (PushButtonData* data = gadgetRecord<PushButtonData>(window))
        return data;
    return attachGadgetRecord(window, PushButtonData{});
}

// Mirrors the thumb's hilite onto its horizontal slider, so that pointing at the thumb lights the
// whole slider. Parents of any other style, vertical sliders included, are left alone.
void setSliderParentHilite(GameWindow* window, bool on)
{
    GameWindow* parent = window->getParent();
    if (parent == nullptr || (parent->getStyle() & GWS_HORZ_SLIDER) == 0)
        return;
    if (on)
        parent->setState(parent->getState() | WIN_STATE_HILITED);
    else
        parent->setState(parent->getState() & ~WIN_STATE_HILITED);
}

WindowMsgHandledType pushButtonKeyInput(GameWindow* window, WindowMsgData key, WindowMsgData state)
{
    // Focus movement gets the key first; a key it takes never reaches the press logic below.
    if (moveTabFocusForKey(window, key, state))
        return MSG_HANDLED;
    switch (key) {
    case KEY_ENTER:
    case KEY_SPACE:
        // Enter and Space act like the left mouse button. A plain button is selected on the press
        // and notifies on the release; a CHECK_LIKE button flips and notifies on the press. The
        // check-like notification carries the key code, the release notification carries 0.
        if ((state & KEY_BIT_UP) == 0) {
            if (pushButtonHasStatus(window, WIN_STATUS_CHECK_LIKE)) {
                setPushButtonSelected(window, !pushButtonSelected(window));
                notifyGadgetOwner(window, WMSG_SELECTED, key);
            } else {
                setPushButtonSelected(window, true);
            }
        } else if (pushButtonSelected(window) && !pushButtonHasStatus(window, WIN_STATUS_CHECK_LIKE)) {
            notifyGadgetOwner(window, WMSG_SELECTED, 0);
            setPushButtonSelected(window, false);
        }
        // Both keys count as handled even when nothing changed, for instance on a release with no
        // press before it.
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

} // namespace

WindowMsgHandledType GadgetPushButtonInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    const bool checkLike = pushButtonHasStatus(window, WIN_STATUS_CHECK_LIKE);
    switch (message) {
    case WMSG_LEFT_DOWN:
        playPushButtonClick(window);
        // The bit is changed before the owner hears of it, so an owner that reads a CHECK_LIKE
        // button during the notification sees the new toggle value.
        setPushButtonSelected(window, checkLike ? !pushButtonSelected(window) : true);
        if (checkLike || pushButtonHasStatus(window, WIN_STATUS_ON_MOUSE_DOWN))
            notifyGadgetOwner(window, WMSG_SELECTED, data1);
        return MSG_HANDLED;
    case WMSG_LEFT_UP:
        // A release counts only if the press is still held: when the mouse left the button in
        // between, the bit may already be cleared and no click follows. A CHECK_LIKE button
        // finished its work on the press.
        if (!pushButtonSelected(window) || checkLike)
            return MSG_IGNORED;
        // With ON_MOUSE_DOWN the owner was told at the press, so the release only lets the button
        // up; notifying here too would give two clicks for one.
        if (!pushButtonHasStatus(window, WIN_STATUS_ON_MOUSE_DOWN))
            notifyGadgetOwner(window, WMSG_SELECTED, data1);
        // Cleared after the notification, so the owner is told while the button is still pressed.
        setPushButtonSelected(window, false);
        return MSG_HANDLED;
    case WMSG_LEFT_DRAG: notifyGadgetOwner(window, WMSG_BUTTON_DRAG, data1); return MSG_HANDLED;
    case WMSG_RIGHT_DOWN:
        // A button that does not take right clicks ignores both halves of the click, and neither
        // sound nor state changes.
        if (!takesRightClicks(window))
            return MSG_IGNORED;
        playPushButtonClick(window);
        if (checkLike) {
            setPushButtonSelected(window, !pushButtonSelected(window));
            notifyGadgetOwner(window, WMSG_SELECTED_RIGHT, data1);
        } else {
            // A plain button waits for the right release to notify, even with ON_MOUSE_DOWN, which
            // affects the left button only.
            setPushButtonSelected(window, true);
        }
        return MSG_HANDLED;
    case WMSG_RIGHT_UP:
        if (!takesRightClicks(window) || !pushButtonSelected(window) || checkLike)
            return MSG_IGNORED;
        notifyGadgetOwner(window, WMSG_SELECTED_RIGHT, data1);
        setPushButtonSelected(window, false);
        return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0) {
            trackGadgetMouse(window, message, data1);
            setSliderParentHilite(window, true);
        }
        return MSG_HANDLED;
    case WMSG_MOUSE_LEAVING:
        // Without GWS_MOUSE_TRACK the message is still consumed, but neither the hilite nor a held
        // press changes when the mouse leaves. A CHECK_LIKE button keeps its bit in any case,
        // since there it is the toggle value and not a press in progress.
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0) {
            trackGadgetMouse(window, message, data1);
            // A press dragged off the button is dropped.
            if (!checkLike)
                setPushButtonSelected(window, false);
            setSliderParentHilite(window, false);
        }
        return MSG_HANDLED;
    case WMSG_KEY: return pushButtonKeyInput(window, data1, data2);
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetPushButtonSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    // Pairs with attachGadgetRecord in pushButtonRecord; the record lives until the window is
    // destroyed.
    case WMSG_DESTROY: freeGadgetRecord<PushButtonData>(window); return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: answerGadgetFocusWhenGained(window, data1, data2); return MSG_HANDLED;
    case WMSG_SET_TEXT: setTextFromMessage(window, data1); return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

// Replaces any earlier clock as a whole. The percentage is stored as given, without a range check.
void pushButtonSetClock(GameWindow* window, int32_t percent, Color colour)
{
    if (window == nullptr)
        return;
    PushButtonData* data = pushButtonRecord(window);
    data->clockKind = PUSH_BUTTON_CLOCK_REMAINING;
    data->clockPercent = percent;
    data->clockColor = colour;
    data->clockFrame = TheGameClient != nullptr ? static_cast<int32_t>(TheGameClient->frameNumber()) : 0;
}

void pushButtonSetOverlayImage(GameWindow* window, const Image* image)
{
    if (window == nullptr)
        return;
    // Clearing an image that was never set need not allocate a record. Once a record exists, a
    // null image goes through to the assignment and clears the old one.
    if (image == nullptr && gadgetRecord<PushButtonData>(window) == nullptr)
        return;
    pushButtonRecord(window)->overlayImage = image;
}

void pushButtonSetBorder(GameWindow* window, Color colour, bool drawBorder)
{
    if (window == nullptr)
        return;
    PushButtonData* data = pushButtonRecord(window);
    data->borderColor = colour;
    data->drawBorder = drawBorder;
}

void pushButtonSetAltSound(GameWindow* window, const AsciiString& eventName)
{
    if (window != nullptr)
        pushButtonRecord(window)->altSound = eventName;
}

// The slot holds a command, a player or nothing. Passing null empties it whatever it held, so
// clearing the command also drops a player stored by pushButtonSetPlayer, and the other way round.
void pushButtonSetCommand(GameWindow* window, const CommandButton* command)
{
    if (window == nullptr)
        return;
    PushButtonData* data = pushButtonRecord(window);
    if (command != nullptr)
        data->command = command;
    else
        data->command = std::monostate{};
}

void pushButtonSetPlayer(GameWindow* window, Player* player)
{
    if (window == nullptr)
        return;
    PushButtonData* data = pushButtonRecord(window);
    if (player != nullptr)
        data->command = player;
    else
        data->command = std::monostate{};
}

const CommandButton* pushButtonCommand(const GameWindow* window)
{
    const PushButtonData* data = gadgetRecord<PushButtonData>(window);
    if (data == nullptr)
        return nullptr;
    // get_if yields null when the slot holds a player or nothing, which keeps a Player pointer
    // from being read as a command.
    const auto* command = std::get_if<const CommandButton*>(&data->command);
    return command != nullptr ? *command : nullptr;
}

Player* pushButtonPlayer(const GameWindow* window)
{
    const PushButtonData* data = gadgetRecord<PushButtonData>(window);
    if (data == nullptr)
        return nullptr;
    Player* const* player = std::get_if<Player*>(&data->command);
    return player != nullptr ? *player : nullptr;
}

// Sets the bit directly, without sound or notification. The pressed value is applied in both
// modes, so turning CHECK_LIKE off with pressed true leaves a plain button held down.
void pushButtonSetCheckLike(GameWindow* window, bool checkLike, bool pressed)
{
    if (window == nullptr)
        return;
    if (checkLike)
        window->setStatus(WIN_STATUS_CHECK_LIKE);
    else
        window->clearStatus(WIN_STATUS_CHECK_LIKE);
    setPushButtonSelected(window, pressed);
}

// Plain buttons are refused because their selected bit means a press in progress; setting it from
// outside would make the next release count as a click.
void pushButtonSetChecked(GameWindow* window, bool checked)
{
    if (window == nullptr || !pushButtonHasStatus(window, WIN_STATUS_CHECK_LIKE))
        return;
    setPushButtonSelected(window, checked);
}

GameWindow* pushButtonCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                         int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label)
{
    // All preconditions are tested before anything is built, so a refused call creates no window.
    if (templateWindow == nullptr || parent == nullptr || TheWindowManager == nullptr ||
        (templateWindow->getStyle() & GWS_PUSH_BUTTON) == 0)
        return nullptr;
    WinInstanceData data = instanceDataFromTemplate(templateWindow, name, label);
    GameWindow* window = TheWindowManager->createPushButton(parent, statusFromTemplate(templateWindow), x, y, width,
                                                            height, &data, data.m_font, false);
    if (window == nullptr)
        return nullptr;
    // The id comes from the template's instance data and is set once the window exists; the label
    // is applied after it.
    window->setId(data.m_id);
    applyTemplateLabel(window, label);
    return window;
}
