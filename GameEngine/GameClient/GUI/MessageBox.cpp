/*
 * Handles the messages of the two message box layouts with one shared function that differs only
 * in the layout file prefix. A button press is matched by name key, its callback is copied out of
 * the box's record, the whole box is destroyed and the callback runs last. The record is freed
 * when the destroy message arrives.
 */
#include "GameEngine/GameClient/GUI/MessageBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <string>

namespace {

// The callback of the pressed button (found by its name under the box's file prefix), then the
// box goes.
WindowMsgHandledType messageBoxSystem(const char* prefix, GameWindow* window, uint32_t message, WindowMsgData data1)
{
    if (message == WMSG_DESTROY) {
        freeGadgetRecord<MessageBoxCallbacks>(window);
        return MSG_HANDLED;
    }
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    const GameWindow* button = parameterPointer<GameWindow>(data1);
    if (button == nullptr || TheNameKeyGenerator == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    // Window ids are the name keys of the full "file:name" text: with the prefix
    // "MessageBox.wnd:", "ButtonYes" is looked up as "MessageBox.wnd:ButtonYes". The prefix must
    // therefore match the layout file that the box was loaded from.
    const auto idOf = [&](const char* name) {
        return static_cast<int32_t>(TheNameKeyGenerator->nameToKey((std::string(prefix) + name).c_str()));
    };
    // A box without a record, or with a null callback for the pressed button, still closes; there
    // is just nothing to run afterwards. A button that is none of these four is ignored and leaves
    // the box open.
    const MessageBoxCallbacks* callbacks = gadgetRecord<MessageBoxCallbacks>(window);
    GameWinMsgBoxFunc pressed = nullptr;
    const int32_t id = button->getId();
    if (id == idOf("ButtonYes"))
        pressed = callbacks != nullptr ? callbacks->yesCallback : nullptr;
    else if (id == idOf("ButtonNo"))
        pressed = callbacks != nullptr ? callbacks->noCallback : nullptr;
    else if (id == idOf("ButtonOk"))
        pressed = callbacks != nullptr ? callbacks->okCallback : nullptr;
    else if (id == idOf("ButtonCancel"))
        pressed = callbacks != nullptr ? callbacks->cancelCallback : nullptr;
    else
        return MSG_IGNORED;
    // The root is the window that holds the record: this one, or the parent's top-level window.
    GameWindow* root = window;
    while (root->getParent() != nullptr)
        root = root->getParent();
    // The callback pointer was copied to a local before this, because destroying the box frees the
    // record that held it. Running it after the destroy request lets the callback open another box
    // or change screens.
    TheWindowManager->winDestroy(root);
    if (pressed != nullptr)
        pressed();
    return MSG_HANDLED;
}

} // namespace

WindowMsgHandledType MessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    return messageBoxSystem("MessageBox.wnd:", window, message, data1);
}

WindowMsgHandledType QuitMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    return messageBoxSystem("QuitMessageBox.wnd:", window, message, data1);
}

void bindMessageBoxFunctions(FunctionLexicon& lexicon)
{
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "MessageBoxSystem", MessageBoxSystem);
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "QuitMessageBoxSystem", QuitMessageBoxSystem);
}
