/*
 * Turns full window names into ids through the name key generator, then uses those ids to find
 * windows and to recognise the control behind a message. Screens hand their window messages in
 * here for the focus answer and for Esc, which comes back to them as an ordinary press of their
 * back button. Leaving takes two steps: ScreenLeaving::shutdown either reports to the shell at
 * once or sets a flag, and update, called repeatedly, reports when the animations are over. The
 * engine singletons are tested for null, so without one its step is skipped or the result is
 * empty.
 */
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

int32_t menuKey(const char* fullName)
{
    return TheNameKeyGenerator != nullptr ? static_cast<int32_t>(TheNameKeyGenerator->nameToKey(fullName)) : 0;
}

GameWindow* findMenuWindow(GameWindow* parent, const char* fullName)
{
    return findMenuWindowById(parent, menuKey(fullName));
}

GameWindow* findMenuWindowById(GameWindow* parent, int32_t id)
{
    if (TheWindowManager == nullptr)
        return nullptr;
    if (parent == nullptr)
        return TheWindowManager->getWindowById(nullptr, id);
    // The parent is tested by hand because the search below starts at its first child and would
    // miss it.
    if (parent->getId() == id)
        return parent;
    // The manager's search also walks the start's later siblings: start at the first child.
    return parent->getFirstChild() != nullptr ? TheWindowManager->getWindowById(parent->getFirstChild(), id) : nullptr;
}

UnicodeString menuText(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString();
}

UnicodeString takeEntryText(GameWindow* entry)
{
    if (entry == nullptr)
        return UnicodeString();
    UnicodeString text = textEntryContents(entry);
    textEntryPut(entry, UnicodeString());
    return text;
}

int32_t controlWindowId(WindowMsgData window)
{
    const GameWindow* control = parameterPointer<GameWindow>(window);
    return control != nullptr ? control->getId() : 0;
}

bool isControlWindow(WindowMsgData data1, const GameWindow* window)
{
    // Id 0 means no control, and menuKey also gives 0 without a generator, so two zeros must not
    // count as a match.
    const int32_t id = controlWindowId(data1);
    return window != nullptr && id != 0 && window->getId() == id;
}

void answerInputFocus(WindowMsgData gaining, WindowMsgData accepted)
{
    if (gaining == 1)
        if (auto* flag = parameterPointer<bool>(accepted))
            *flag = true;
}

bool claimScreenMessage(uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (message == WMSG_INPUT_FOCUS)
        answerInputFocus(data1, data2);
    return message == WMSG_CREATE || message == WMSG_DESTROY || message == WMSG_INPUT_FOCUS;
}

WindowMsgHandledType escapeAsBackButton(GameWindow* parent, const char* backButtonName, uint32_t message,
                                        WindowMsgData key, WindowMsgData state)
{
    if (message != WMSG_KEY || (key & 0xFFu) != KEY_ESC)
        return MSG_IGNORED;
    // The key press is claimed too but sends nothing, so pressing and releasing Esc once gives one
    // WMSG_SELECTED.
    if ((state & 1u) != 0 && TheWindowManager != nullptr) { // bit 0: the release
        GameWindow* button = findMenuWindow(parent, backButtonName);
        if (button != nullptr && parent != nullptr)
            TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                                static_cast<WindowMsgData>(button->getId()));
    }
    return MSG_HANDLED;
}

bool shutdownImmediately(const void* userData)
{
    return userData != nullptr && *static_cast<const bool*>(userData);
}

void ScreenLeaving::shutdown(WindowLayout* layout, const void* userData)
{
    if (shutdownImmediately(userData)) {
        // Drops a leave still waiting from an earlier call; otherwise update would report the same
        // screen to the shell a second time.
        m_pending = false;
        if (layout != nullptr)
            layout->setHidden(true);
        if (TheShell != nullptr)
            TheShell->shutdownComplete(layout);
        return;
    }
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
    m_pending = true;
}

void ScreenLeaving::update(WindowLayout* layout)
{
    if (!m_pending)
        return;
    // A missing shell or transition handler counts as finished, so the leave cannot hang on it.
    if (TheShell != nullptr && !TheShell->isTransitionDone())
        return;
    if (TheTransitionHandler != nullptr && !TheTransitionHandler->allDone())
        return;
    // Cleared before the shell is told, so later updates return at the top and one leave gives one
    // shutdownComplete.
    m_pending = false;
    if (layout != nullptr)
        layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
}

void registerMenuAnimation(GameWindow* window, int32_t kind, bool mustFinish, uint32_t delayMs)
{
    if (TheShell != nullptr && window != nullptr)
        TheShell->registerWithAnimateManager(window, kind, mustFinish, delayMs);
}

void startShellGame(const AsciiString& mapName, bool showScoreScreen, std::initializer_list<int32_t> newGameIntegers,
                    const std::function<void()>& afterEnd)
{
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->pendingMapName = mapName;
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE)
        TheGameLogic->endGame(showScoreScreen);
    // Runs between the end of the old game and the new game's message, so endGame cannot undo what
    // it sets up and that is in place when MSG_NEW_GAME is created.
    if (afterEnd)
        afterEnd();
    if (TheMessageStream != nullptr) {
        GameMessage* start = TheMessageStream->newMessage(MSG_NEW_GAME);
        // The values are pushed in list order, so the caller's order decides which argument each
        // one becomes.
        for (const int32_t value : newGameIntegers)
            start->pushInteger(value);
    }
    seedRandom(0);
}
