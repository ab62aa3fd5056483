/*
 * Runs the stack of menu screens in two steps: a push or pop notes a pending request and runs the
 * top screen's shutdown callback, and shutdownComplete carries the request out once the exit is
 * over. The immediate paths (popImmediate, reset, the destructor and showScoreScreen) call doPop
 * themselves. Starting and leaving games sets the shell aside or brings it back without emptying
 * the stack, and toggleShellMap swaps between the shell map and a blank background layout.
 */
#include "GameEngine/GameClient/GUI/Shell.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ShellMenuScheme.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Platform/Os/Clock.h"

#include <algorithm>

namespace {

constexpr const char* MainMenuFile = "Menus/MainMenu.wnd";
constexpr const char* BlankWindowFile = "Menus/BlankWindow.wnd";
constexpr const char* ScoreScreenFile = "Menus/ScoreScreen.wnd";
constexpr const char* OptionsMenuFile = "Menus/OptionsMenu.wnd";
constexpr const char* PopupReplayFile = "Menus/PopupReplay.wnd";
constexpr const char* PopupSaveLoadFile = "Menus/PopupSaveLoad.wnd";

bool replayNamedAtStart()
{
    return TheWritableGlobalData != nullptr && !TheWritableGlobalData->replayFile.empty();
}

bool shellMapSwitchedOn()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->shellMapOn;
}

// Window animations are on unless the command line switched them off (-noShellAnim).
bool shellAnimationsOn()
{
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->shellAnimation;
}

constexpr uint32_t ShellAnimationMaxDurationMs = 500;

} // namespace

ScoreScreenHooks& scoreScreenHooks()
{
    // A function-local static is built on the first call, so start-up code may set the hooks
    // without depending on the order of static initialization.
    static ScoreScreenHooks hooks;
    return hooks;
}

MissingLayoutHooks& missingLayoutHooks()
{
    static MissingLayoutHooks hooks;
    return hooks;
}

void reportMissingLayout(const AsciiString& file)
{
    logFormat(LogCategory::Client, LogLevel::Error, "shell: the screen %s could not be loaded", file.str());
    if (missingLayoutHooks().tellUser != nullptr)
        missingLayoutHooks().tellUser(file);
}

Shell::Shell(DefinitionLoader* definitions)
    : m_schemes(std::make_unique<ShellMenuSchemeManager>(definitions)),
      m_animations(std::make_unique<AnimateWindowManager>())
{}

Shell::~Shell()
{
    // doPop runs the init of the screen below, so each lower screen is initialized before its own
    // turn to shut down. The comparison with top() avoids a second pop when the callback has
    // already removed its screen.
    while (WindowLayout* screen = top()) {
        bool popNow = true;
        screen->runShutdown(&popNow);
        if (top() == screen)
            doPop(false);
    }
    destroyLayout(m_background);
    m_animations.reset();
    destroyLayout(m_saveLoadMenuLayout);
    destroyLayout(m_popupReplayLayout);
    if (m_optionsLayout != nullptr)
        m_optionsLayout->runShutdown(nullptr);
    destroyLayout(m_optionsLayout);
}

void Shell::destroyLayout(WindowLayout*& layout)
{
    // The pointer is taken by reference so that the owner's own variable becomes null. A second
    // call then does nothing, and the popup getters know to load the layout again.
    if (layout == nullptr)
        return;
    layout->destroyWindows();
    delete layout;
    layout = nullptr;
}

void Shell::init()
{
    m_schemes->init();
}

void Shell::setShellMenuScheme(const AsciiString& name)
{
    m_schemes->setShellMenuScheme(name);
}

void Shell::detachInputMethod()
{
    if (TheIMEManager != nullptr)
        TheIMEManager->detachWindow();
}

void Shell::shutdownTop(bool popImmediate)
{
    if (WindowLayout* screen = top()) {
        bool popNow = popImmediate;
        screen->runShutdown(&popNow);
    }
}

void Shell::reset()
{
    detachInputMethod();
    while (WindowLayout* screen = top()) {
        // With the pop pending, a screen that reports back from within its shutdown callback is
        // popped by shutdownComplete, and top() has changed by the time it is compared below.
        m_pendingPop = true;
        shutdownTop(false);
        detachInputMethod();
        // A screen that only started its exit is still on top: pop it here, or the loop never ends.
        if (top() == screen) {
            doPop(false);
            m_pendingPop = false;
        }
    }
    m_animations->reset();
}

void Shell::update()
{
    const uint32_t now = currentTimeMs();
    // The first call only records the time; there is no earlier run to measure from, so no
    // callbacks run.
    if (!m_updateTimeKnown) {
        m_updateTimeKnown = true;
        m_lastUpdateTimeMs = now;
        return;
    }
    // The time past the period is carried to the next run (less than one period, so a stall gives
    // no burst): a client at 60 frames a second runs every second frame, not every third.
    const float elapsed = static_cast<float>(Os::elapsedMilliseconds(now, m_lastUpdateTimeMs)) + m_updateCarryMs;
    if (elapsed < UPDATE_PERIOD_MS)
        return;
    // A run 40 ms after the last one carries about 7.67 ms, so the next is due after 25 ms instead
    // of 33. After a 500 ms stall the carry is capped at about 31.33 ms, which brings one early
    // run and not fifteen.
    m_updateCarryMs = std::min(elapsed - UPDATE_PERIOD_MS, UPDATE_PERIOD_MS - 1.0f);
    m_lastUpdateTimeMs = now;
    // A callback may pop screens while this loop runs. doPop clears the slot it empties, so the
    // null check skips screens that went away after the loop took its starting index.
    for (int32_t i = m_screenCount - 1; i >= 0; --i)
        if (m_screenStack[i] != nullptr)
            m_screenStack[i]->runUpdate(nullptr);
    if (shellMapSwitchedOn() && m_shellMapOn)
        destroyLayout(m_background);
    m_animations->update();
}

void Shell::showScoreScreen()
{
    // A campaign's next mission starts from the score screen, which stays on the stack, set aside,
    // while the mission plays: the mission's own score screen takes its place. (Pushed on top, each
    // mission would leave one more score screen that End Campaign had to close before the menu.)
    if (const WindowLayout* screen = top(); screen != nullptr && screen->getFilename() == ScoreScreenFile)
        doPop(true);
    pushScreen(AsciiString(ScoreScreenFile));
    m_isShellActive = true;
}

void Shell::hideForNewGame()
{
    setAsideShell();
}

void Shell::pushScreen(const AsciiString& fileName, bool popImmediate)
{
    // The limit is tested here and again in shutdownComplete, since the stack may have changed
    // while the exit played. With 15 screens a push is accepted and makes 16; the next one is
    // dropped.
    if (fileName.isEmpty() || m_screenCount >= MAX_SHELL_STACK)
        return;
    // The request must be stored before the shutdown callback runs, because that callback may call
    // shutdownComplete straight away. There is only one pending name, so a further push made
    // before the exit ends replaces it.
    m_pendingPush = true;
    m_pendingPushName = fileName;
    WindowLayout* screen = top();
    if (screen != nullptr && !screen->isHidden())
        shutdownTop(popImmediate);
    else
        shutdownComplete(nullptr, false);
}

void Shell::popScreen()
{
    if (top() == nullptr)
        return;
    m_pendingPop = true;
    shutdownTop(false);
    detachInputMethod();
}

void Shell::popImmediate()
{
    if (top() == nullptr)
        return;
    // Clearing the flag keeps a shutdownComplete call made from the callback from popping as well;
    // otherwise doPop below would take a second screen off the stack.
    m_pendingPop = false;
    shutdownTop(true);
    doPop(false);
    detachInputMethod();
}

void Shell::shutdownComplete(WindowLayout* layout, bool impendingPush)
{
    (void)layout;
    // One call serves one request, and a push goes before a pop. With neither pending, as after
    // setAsideShell, the screen stays on the stack and only the animations and perhaps the
    // background are dealt with.
    m_animations->reset();
    if (m_pendingPush) {
        WindowLayout* loaded = TheWindowManager != nullptr ? TheWindowManager->loadLayout(m_pendingPushName) : nullptr;
        if (loaded != nullptr) {
            if (m_screenCount < MAX_SHELL_STACK) {
                // The screen is on the stack before its init runs, so top() already answers the
                // new screen inside that callback.
                m_screenStack[m_screenCount++] = loaded;
                detachInputMethod();
                loaded->runInit(nullptr);
                loaded->bringForward();
            } else {
                destroyLayout(loaded);
            }
        } else {
            // A screen that cannot be loaded must not leave the user before an empty screen: the
            // screen that was leaving comes back as if the new one had been popped.
            if (WindowLayout* previous = top(); previous != nullptr && !impendingPush)
                previous->runInit(nullptr);
            reportMissingLayout(m_pendingPushName);
        }
        m_pendingPush = false;
        m_pendingPushName.clear();
    } else if (m_pendingPop) {
        doPop(impendingPush);
        m_pendingPop = false;
    }
    // The background set to go by setAsideShell is kept until the leaving screen has finished its
    // exit in front of it.
    if (m_clearBackground && m_background != nullptr) {
        destroyLayout(m_background);
        m_clearBackground = false;
    }
}

void Shell::doPop(bool impendingPush)
{
    if (m_screenCount == 0)
        return;
    WindowLayout* screen = m_screenStack[m_screenCount - 1];
    // The slot is emptied and the count lowered before the layout is destroyed, so code that runs
    // during the destruction no longer finds the dying screen through top().
    m_screenStack[--m_screenCount] = nullptr;
    destroyLayout(screen);
    if (WindowLayout* newTop = top(); newTop != nullptr && !impendingPush)
        newTop->runInit(nullptr);
    detachInputMethod();
}

void Shell::setAsideShell()
{
    // No push or pop is requested here: the top screen shuts down but keeps its place, ready for
    // bringBackShell to run its init again.
    m_clearBackground = true;
    shutdownTop(true);
    detachInputMethod();
    m_isShellActive = false;
}

void Shell::bringBackShell(bool runInit)
{
    // When a replay was named at start the shell stays as it is, and not even the active flag is
    // set.
    if (replayNamedAtStart())
        return;
    if (runInit)
        if (WindowLayout* screen = top())
            screen->runInit(nullptr);
    // The main menu is pushed only for an empty stack with the shell map switched off. With the
    // map on, an empty stack stays empty here.
    if (!shellMapSwitchedOn() && m_screenCount == 0)
        pushScreen(AsciiString(MainMenuFile), false);
    m_isShellActive = true;
}

void Shell::toggleShellMap(bool useShellMap)
{
    if (replayNamedAtStart() || TheGameLogic == nullptr)
        return;
    const int32_t mode = TheGameLogic->getGameMode();
    // A request for the shell map while the global switch is off falls through to the blank
    // background below. A shell game that is already running is left alone, so repeated calls do
    // not restart it.
    if (useShellMap && shellMapSwitchedOn()) {
        if (mode == GAME_SHELL)
            return;
        if (TheMessageStream != nullptr) {
            // The clear message is queued ahead of the new game message so that the old game's
            // data goes first. In GAME_NONE there is nothing to clear.
            if (mode != GAME_NONE)
                TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
            TheWritableGlobalData->pendingMapName = TheWritableGlobalData->shellMapName;
            TheMessageStream->newMessage(MSG_NEW_GAME)->pushInteger(GAME_SHELL);
        }
        m_shellMapOn = true;
        return;
    }
    if (mode == GAME_SHELL && TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
    if (m_isShellActive) {
        if (m_background == nullptr && TheWindowManager != nullptr)
            m_background = TheWindowManager->loadLayout(AsciiString(BlankWindowFile));
        if (m_background != nullptr) {
            if (GameWindow* first = m_background->getFirstWindow())
                first->setStatus(WIN_STATUS_IMAGE);
            m_background->setHidden(false);
        }
        // The background was just loaded or shown, so the top screen is brought forward to lie in
        // front of it. Resetting m_clearBackground afterwards stops a later shutdownComplete from
        // destroying the background again.
        if (WindowLayout* screen = top())
            screen->bringForward();
        m_shellMapOn = false;
        m_clearBackground = false;
    }
}

bool Shell::isTransitionDone() const
{
    if (TheTransitionHandler != nullptr && !TheTransitionHandler->allDone())
        return false;
    return !(shellAnimationsOn() && m_animations->isWaitListAnimating());
}

void Shell::registerWithAnimateManager(GameWindow* window, int32_t animationKind, bool needsToFinish, uint32_t delayMs)
{
    if (shellAnimationsOn())
        m_animations->addWindow(window, animationKind, needsToFinish, ShellAnimationMaxDurationMs, delayMs);
}

void Shell::reverseAnimateWindow()
{
    if (shellAnimationsOn())
        m_animations->playBackwards();
}

WindowLayout* Shell::loadPopup(WindowLayout*& layout, const char* file)
{
    // A failed load leaves the pointer null, so the next request tries the file again and reports
    // it again.
    if (layout == nullptr && TheWindowManager != nullptr) {
        layout = TheWindowManager->loadLayout(AsciiString(file));
        if (layout == nullptr)
            reportMissingLayout(AsciiString(file));
    }
    return layout;
}

WindowLayout* Shell::getOptionsLayout(bool create)
{
    return create ? loadPopup(m_optionsLayout, OptionsMenuFile) : m_optionsLayout;
}

void Shell::destroyOptionsLayout()
{
    destroyLayout(m_optionsLayout);
}

WindowLayout* Shell::getPopupReplayLayout(bool create)
{
    return create ? loadPopup(m_popupReplayLayout, PopupReplayFile) : m_popupReplayLayout;
}

WindowLayout* Shell::getSaveLoadMenuLayout()
{
    return loadPopup(m_saveLoadMenuLayout, PopupSaveLoadFile);
}
