/*
 * Window callbacks for popups and panels shown over the running game, plus a text clean-up for
 * pasting. Each Init looks up its windows by name and keeps them in a function-local static
 * record, which the matching System callback later reads; Init must therefore run before a press
 * can be recognised. Input callbacks turn keys into the same WMSG_SELECTED message a click
 * produces, so closing logic lives in one place, the System callback. The extended message box
 * keeps its state in the window's user data instead, and the promotion panel keeps none, passing
 * its presses to TheControlBar.
 */
#include "GameEngine/GameClient/Menus/InGamePopups.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <string>

namespace {

// Windows of the one communicator popup. All three are null while it is closed; layout is owned
// here from Init until the OK press deletes it.
struct CommunicatorState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonOk = nullptr;
};

// One record shared by Init and System, built on first use. A second Init overwrites it, so it
// describes one popup at a time.
CommunicatorState& communicator()
{
    static CommunicatorState state;
    return state;
}

// Windows of the message box, plus the pause flag copied from the popup data at Init. The OK
// handler chooses its way of closing from this copy, not from the UI's data.
struct PopupMessageState {
    GameWindow* parent = nullptr;
    GameWindow* text = nullptr;
    GameWindow* buttonOk = nullptr;
    bool pause = false;
};

PopupMessageState& popupMessage()
{
    static PopupMessageState state;
    return state;
}

// The press of `button` sent to its parent, as a click sends it.
void pressPopupButton(GameWindow* parent, GameWindow* button)
{
    // data1 carries the button window because InGamePopupMessageSystem identifies the pressed
    // control from data1; data2 carries its id.
    if (TheWindowManager != nullptr && parent != nullptr && button != nullptr)
        TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
}

bool isKeyRelease(WindowMsgData state)
{
    // Bit 0 of the key state marks a release: 3 (binary 11) counts as one, 2 (binary 10) does not.
    return (state & 1u) != 0;
}

ClientInGameUI* clientUI()
{
    // Yields null both when TheInGameUI is null and when it is some other kind of UI, so callers
    // need a single test.
    return dynamic_cast<ClientInGameUI*>(TheInGameUI);
}

} // namespace

void PopupCommunicatorInit(WindowLayout* layout, void* /*userData*/)
{
    CommunicatorState& state = communicator();
    state.layout = layout;
    state.parent = findMenuWindow(nullptr, "PopupCommunicator.wnd:PopupCommunicator");
    state.buttonOk = findMenuWindow(state.parent, "PopupCommunicator.wnd:ButtonOk");
    if (TheWindowManager != nullptr && state.parent != nullptr) {
        TheWindowManager->setFocus(state.parent);
        TheWindowManager->setModal(state.parent);
    }
}

WindowMsgHandledType PopupCommunicatorInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    return escapeAsBackButton(window, "PopupCommunicator.wnd:ButtonOk", message, data1, data2);
}

WindowMsgHandledType PopupCommunicatorSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    CommunicatorState& state = communicator();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    // The layout test also makes a repeated OK press harmless: after the first one the record is
    // empty and nothing is deleted twice.
    if (isControlWindow(data1, state.buttonOk) && state.layout != nullptr) {
        // The next use loads the layout again.
        if (TheWindowManager != nullptr && state.parent != nullptr)
            TheWindowManager->unsetModal(state.parent);
        // Modality had to be released first, while parent still pointed to a live window. The
        // windows go before the layout object that destroys them, and the record is then reset so
        // that no stale pointer remains.
        state.layout->destroyWindows();
        delete state.layout;
        state = CommunicatorState{};
    }
    return MSG_HANDLED;
}

void InGamePopupMessageInit(WindowLayout* /*layout*/, void* /*userData*/)
{
    PopupMessageState& state = popupMessage();
    state.parent = findMenuWindow(nullptr, "InGamePopupMessage.wnd:InGamePopupMessageParent");
    state.text = findMenuWindow(state.parent, "InGamePopupMessage.wnd:StaticTextMessage");
    state.buttonOk = findMenuWindow(state.parent, "InGamePopupMessage.wnd:ButtonOk");
    const ClientInGameUI* ui = clientUI();
    const PopupMessageData* popup = ui != nullptr ? ui->popupMessageData() : nullptr;
    // Without popup data or any of the three windows, nothing is resized, shown or given focus.
    if (popup == nullptr || state.parent == nullptr || state.text == nullptr || state.buttonOk == nullptr)
        return;

    // The box grows downward with the wrapped text.
    int32_t textHeight = 0;
    // A temporary display string with the text window's font measures the wrapped height, and goes
    // back to its manager afterwards. With no manager the height stays 0 and the box has room for
    // little more than the button.
    if (TheDisplayStringManager != nullptr) {
        DisplayString* measure = TheDisplayStringManager->newDisplayString();
        measure->setFont(state.text->getFont());
        measure->setWordWrap(popup->width - 14);
        measure->setText(popup->message);
        measure->getSize(nullptr, &textHeight);
        TheDisplayStringManager->freeDisplayString(measure);
    }
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(state.text, WMSG_SET_TEXT, pointerParameter(&popup->message), 0);
    int32_t buttonWidth = 0, buttonHeight = 0;
    state.buttonOk->getSize(&buttonWidth, &buttonHeight);
    state.parent->setPosition(popup->x, popup->y);
    // The sums leave 2-unit margins. With text height 40, button 80 x 20 and width 300, the text
    // covers y 2 to 49, the button starts at y 51 and x 218 and ends at 71 and 298, and the box is
    // 73 high. Change these offsets together.
    state.parent->setSize(popup->width, textHeight + buttonHeight + 13);
    state.text->setPosition(2, 2);
    state.text->setSize(popup->width - 4, textHeight + 7);
    state.buttonOk->setPosition(popup->width - buttonWidth - 2, textHeight + 11);
    state.text->setEnabledTextColors(popup->textColor, 0);

    state.pause = popup->pause;
    // Only a pausing popup becomes modal, which is why only the paused branch of the OK handler
    // calls unsetModal.
    if (state.pause && TheWindowManager != nullptr)
        TheWindowManager->setModal(state.parent);
    if (TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    state.parent->hide(false);
    state.parent->bringToTop();
}

WindowMsgHandledType InGamePopupMessageInput(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    if (message != WMSG_KEY)
        return MSG_IGNORED;
    const uint32_t key = data1 & 0xFFu;
    if (key != KEY_ESC && key != KEY_ENTER)
        return MSG_IGNORED;
    // The key-down is swallowed too, but only the release presses OK, so one keystroke closes the
    // box once.
    if (isKeyRelease(data2)) {
        PopupMessageState& state = popupMessage();
        pressPopupButton(state.parent, state.buttonOk);
    }
    return MSG_HANDLED;
}

WindowMsgHandledType InGamePopupMessageSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    PopupMessageState& state = popupMessage();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    if (isControlWindow(data1, state.buttonOk)) {
        if (state.pause) {
            // Paused, the logic does not run: the box closes here and the game resumes.
            if (TheWindowManager != nullptr && state.parent != nullptr)
                TheWindowManager->unsetModal(state.parent);
            // Cleared before clearPopupMessage, so code reached from that call finds no window
            // pointers and pause back at false.
            state = PopupMessageState{};
            if (TheInGameUI != nullptr)
                TheInGameUI->clearPopupMessage();
        } else if (TheMessageStream != nullptr) {
            // While the game runs, closing goes through the message stream; the record is left as
            // it is.
            TheMessageStream->newMessage(MSG_CLEAR_INGAME_POPUP_MESSAGE);
        }
    }
    return MSG_HANDLED;
}

WindowMsgHandledType ExtendedMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    // The window's user data owns the callbacks. They live until WMSG_DESTROY, which deletes them
    // and clears the pointer so that a later message cannot reach freed memory.
    auto* callbacks = window != nullptr ? static_cast<ExtendedMessageBoxCallbacks*>(window->getUserData()) : nullptr;
    switch (message) {
    case WMSG_DESTROY:
        delete callbacks;
        if (window != nullptr)
            window->setUserData(nullptr);
        return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: answerInputFocus(data1, data2); return MSG_HANDLED;
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }
    static const int32_t okKey = menuKey("MessageBox.wnd:ButtonOk");
    static const int32_t yesKey = menuKey("MessageBox.wnd:ButtonYes");
    static const int32_t noKey = menuKey("MessageBox.wnd:ButtonNo");
    static const int32_t cancelKey = menuKey("MessageBox.wnd:ButtonCancel");
    const int32_t id = controlWindowId(data1);
    ExtendedMessageBoxCallbacks::Callback callback = nullptr;
    if (callbacks != nullptr) {
        if (id == okKey)
            callback = callbacks->ok;
        else if (id == yesKey)
            callback = callbacks->yes;
        else if (id == noKey)
            callback = callbacks->no;
        else if (id == cancelKey)
            callback = callbacks->cancel;
    }
    // A callback returning true keeps the box open. False, a button without a callback or an
    // unrecognised control all destroy it. The callback runs before winDestroy because destruction
    // frees the callbacks and, with them, the user pointer.
    const bool keep = callback != nullptr && callback(callbacks->user);
    if (!keep && TheWindowManager != nullptr)
        TheWindowManager->winDestroy(window);
    return MSG_HANDLED;
}

WindowMsgHandledType ReplayControlSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData /*data1*/,
                                         WindowMsgData /*data2*/)
{
    // Claims button presses without acting on them; everything else is left to other handlers.
    return message == WMSG_SELECTED ? MSG_HANDLED : MSG_IGNORED;
}

WindowMsgHandledType ValdorsExpPointsInput(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                           WindowMsgData /*data2*/)
{
    if (message == WMSG_MOUSE_ENTERING && TheInGameUI != nullptr)
        TheInGameUI->clearMouseOverHint();
    if (message == WMSG_KEY && (data1 & 0xFFu) == KEY_ESC && TheControlBar != nullptr)
        TheControlBar->hidePromotionWindow();
    // Every input message is reported as handled, including those that triggered nothing above.
    return MSG_HANDLED;
}

WindowMsgHandledType ValdorsExpPointsSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    switch (message) {
    case WMSG_INPUT_FOCUS:
        // The window never takes the focus from the game.
        if (auto* accepted = parameterPointer<bool>(data2))
            *accepted = false;
        return MSG_HANDLED;
    case WMSG_FOCUS_CHANGED: return MSG_HANDLED;
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }
    if (TheControlBar == nullptr)
        return MSG_HANDLED;
    static const int32_t exitKey = menuKey("ValdorsExpPoints.wnd:ButtonExit");
    // Exit is tested first, since any other control is forwarded to the control bar as a command
    // button.
    if (controlWindowId(data1) == exitKey)
        TheControlBar->hidePromotionWindow();
    else if (GameWindow* button = parameterPointer<GameWindow>(data1))
        TheControlBar->onCommandButtonClicked(button);
    return MSG_HANDLED;
}

UnicodeString firstLineForPaste(const UnicodeString& text)
{
    // The input-method manager's paste uses the same clean-up.
    return singleLineText(text);
}
