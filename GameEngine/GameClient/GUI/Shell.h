#pragma once
// Shell ("TheShell"): the stack of front-end menu screens, at most 16 layouts, the top one active.
// Pushes and pops are deferred: the top screen is asked to shut down (its shutdown callback gets a
// pop-immediately byte), plays its exit and reports back through shutdownComplete; only then is
// the next screen loaded or the old one destroyed. The shell also owns the blank background shown
// while the shell map is off and three popups loaded on first use.
//
// The logic reaches the shell only through its requests to the client (the logic-to-client
// queue), which the client carries out with ShellLogicRequests (showScoreScreen and
// hideForNewGame). Main thread only. The update runs on the engine's millisecond clock, which
// is not journaled: nothing here feeds the simulation.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <array>
#include <cstdint>
#include <memory>

class DefinitionLoader;
class GameWindow;
class AnimateWindowManager;
class ShellMenuSchemeManager;
class WindowLayout;

// The score screen belongs to the shell menus, a library above the client: they set this at
// start-up so that the logic's game end reaches it through the client (none set: nothing happens).
struct ScoreScreenHooks {
    void (*raiseBlank)() = nullptr; // the blank layout on top while the game behind it ends
};
ScoreScreenHooks& scoreScreenHooks();

// The shell menus set this at start-up: a screen, popup or box the user asked for could not be
// loaded, and the user is told which file was missing (none set: the engine log alone says so).
struct MissingLayoutHooks {
    void (*tellUser)(const AsciiString& file) = nullptr;
};
MissingLayoutHooks& missingLayoutHooks();
// The layout file asked for could not be loaded: the engine log names it, and so does the user's
// message box (through missingLayoutHooks).
void reportMissingLayout(const AsciiString& file);

// What the logic asks of the shell.
class ShellLogicRequests {
public:
    virtual ~ShellLogicRequests() = default;
    // Pushes the score screen ("Menus/ScoreScreen.wnd").
    virtual void showScoreScreen() = 0;
    // A game starts: the shell is set aside.
    virtual void hideForNewGame() = 0;
};

class Shell : public SubsystemInterface, public ShellLogicRequests {
public:
    static constexpr int32_t MAX_SHELL_STACK = 16;
    // The screens' update callbacks run at most once per this many milliseconds (about 30 a second).
    static constexpr float UPDATE_PERIOD_MS = 32.333332f;

    // `definitions` reads the shell menu schemes at init (null: none are read).
    explicit Shell(DefinitionLoader* definitions = nullptr);
    // Shuts every stacked screen down at once and frees the background, the popups and the
    // options layout.
    ~Shell() override;

    // Reads the shell menu schemes.
    void init() override;
    // Asks every stacked screen to shut down and pops it; a screen whose shutdown only started an
    // exit (it is still on top afterwards) is popped here, so reset always ends.
    void reset() override;
    // At most once per UPDATE_PERIOD_MS: each screen's update callback from the top down, then
    // the background goes while the shell map runs.
    void update() override;

    // ---- what the logic asks ----
    void showScoreScreen() override;
    void hideForNewGame() override;

    // ---- the stack ----
    // Nothing for an empty name or a full stack; a shown top screen is asked to shut down first. A
    // screen that cannot be loaded is reported (reportMissingLayout) and the leaving one comes back.
    void pushScreen(const AsciiString& fileName, bool popImmediate = false);
    void popScreen();
    // The top screen goes now and the new top's init runs.
    void popImmediate();
    // A screen's exit finished: the pending push or pop happens.
    void shutdownComplete(WindowLayout* layout, bool impendingPush = false);
    void doPop(bool impendingPush);
    WindowLayout* top() const { return m_screenCount > 0 ? m_screenStack[m_screenCount - 1] : nullptr; }
    int32_t getScreenCount() const { return m_screenCount; }
    WindowLayout* getScreenLayout(int32_t index) const
    {
        return index >= 0 && index < m_screenCount ? m_screenStack[index] : nullptr;
    }
    // A shell screen is shown (every input then belongs to the windows): from construction until
    // setAsideShell, and again after bringBackShell.
    virtual bool isShellActive() const { return m_isShellActive; }
    bool isShellMapRunning() const { return m_shellMapOn; }
    WindowLayout* getBackground() const { return m_background; }

    // ---- game start and end ----
    void setAsideShell();
    void bringBackShell(bool runInit);
    void toggleShellMap(bool useShellMap);

    // ---- transitions and animations ----
    // False while the transition handler plays, or (with window animations on) while the shell's
    // animations still move windows the shell waits for.
    bool isTransitionDone() const;
    // With window animations on: the window slides in (maximum duration 500 ms); off, it stays where
    // it is.
    void registerWithAnimateManager(GameWindow* window, int32_t animationKind, bool needsToFinish,
                                    uint32_t delayMs = 0);
    // With window animations on: every registered window plays backward.
    void reverseAnimateWindow();
    AnimateWindowManager* getAnimateWindowManager() const { return m_animations.get(); }

    // ---- menu schemes ----
    void setShellMenuScheme(const AsciiString& name);
    ShellMenuSchemeManager* getShellMenuSchemeManager() const { return m_schemes.get(); }

    // ---- popups ----
    // Loaded on first use; one that cannot be loaded is reported (reportMissingLayout).
    WindowLayout* getOptionsLayout(bool create);
    void destroyOptionsLayout();
    WindowLayout* getPopupReplayLayout(bool create = true);
    WindowLayout* getSaveLoadMenuLayout();

private:
    // The top screen's shutdown callback with the pop-immediately byte.
    void shutdownTop(bool popImmediate);
    void detachInputMethod();
    static void destroyLayout(WindowLayout*& layout);
    // The popup layout, loaded now unless it is (null, reported, when it cannot be).
    static WindowLayout* loadPopup(WindowLayout*& layout, const char* file);

    std::unique_ptr<ShellMenuSchemeManager> m_schemes;
    std::unique_ptr<AnimateWindowManager> m_animations;
    std::array<WindowLayout*, MAX_SHELL_STACK> m_screenStack{};
    int32_t m_screenCount = 0;
    WindowLayout* m_background = nullptr;
    bool m_clearBackground = false;
    bool m_pendingPush = false;
    bool m_pendingPop = false;
    AsciiString m_pendingPushName;
    bool m_isShellActive = true;
    bool m_shellMapOn = false;
    WindowLayout* m_saveLoadMenuLayout = nullptr;
    WindowLayout* m_popupReplayLayout = nullptr;
    WindowLayout* m_optionsLayout = nullptr;
    bool m_updateTimeKnown = false;
    uint32_t m_lastUpdateTimeMs = 0;
    float m_updateCarryMs = 0.0f;
};
