#pragma once
// Window transitions: short frame-counted effects on the windows of a screen (flashes, fades, growing
// logos, a typing text, a counting number, a falling arrow, a whole-screen fade), collected in named
// groups that the "WindowTransition" blocks of "Data\INI\WindowTransitions.ini" define.
//
// GameWindowTransitionsHandler ("TheTransitionHandler") plays one current group forward or backward,
// with one pending group queued behind it, advances it once per window-manager update and draws its
// effects after the window tree. Menus start, reverse and stop groups by name and wait for allDone()
// before they change screens.
//
// Transitions hold their windows as WindowRefs: a transition whose window is missing, or was
// destroyed meanwhile, counts as finished and never touches a window.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <cstdint>
#include <memory>
#include <vector>

class DisplayString;
class GameWindow;
class Image;
class INI;

enum TransitionStyle : int32_t {
    TRANSITION_FLASH = 0,
    TRANSITION_BUTTON_FLASH = 1,
    TRANSITION_WIN_FADE = 2,
    TRANSITION_WIN_SCALE_UP = 3,
    TRANSITION_MAIN_MENU_SCALE_UP = 4,
    TRANSITION_TYPE_TEXT = 5,
    TRANSITION_SCREEN_FADE = 6,
    TRANSITION_COUNT_UP = 7,
    TRANSITION_FULL_FADE = 8,
    TRANSITION_TEXT_ON_FRAME = 9,
    TRANSITION_MAIN_MENU_MEDIUM_SCALE_UP = 10,
    TRANSITION_MAIN_MENU_SMALL_SCALE_DOWN = 11,
    TRANSITION_CONTROL_BAR_ARROW = 12,
    TRANSITION_SCORE_SCALE_UP = 13,
    TRANSITION_REVERSE_SOUND = 14,
    TRANSITION_STYLE_COUNT = 15,
};

// The Style keywords in value order, null-ended.
extern const char* const TransitionStyleNames[];

// One effect on one window. init stores the window and its screen rectangle and applies the state
// of the end of a backward play (normally: the window hidden); update applies one frame of the
// effect; draw draws the current stage (-1: nothing).
class Transition {
public:
    explicit Transition(int32_t frameLength) : m_frameLength(frameLength) {}
    virtual ~Transition() = default;
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    virtual void init(GameWindow* window);
    // One frame of the effect, 0 up to the frame length. A transition whose window is gone only
    // finishes.
    void update(int32_t frame);
    virtual void reverse();
    virtual void draw() = 0;
    // Jumps to the end of the forward play.
    virtual void skip() { update(skipFrame()); }

    bool isFinished() const { return m_finished; }
    bool isForward() const { return m_forward; }
    int32_t frameLength() const { return m_frameLength; }
    int32_t stage() const { return m_stage; }

protected:
    // One frame; `window` is never null for a kind that needs its window.
    virtual void apply(int32_t frame, GameWindow* window) = 0;
    // Kinds that ignore their window (the screen fade, the reverse sound) answer false.
    virtual bool needsWindow() const { return true; }
    virtual int32_t skipFrame() const { return m_frameLength; }
    GameWindow* window() const;
    void finish() { m_finished = true; }
    // The two ends most kinds share: frame 0 played backward hides the window and finishes, the last
    // frame played forward shows it and finishes. True when the frame was one of them.
    bool applyEnds(int32_t frame, GameWindow& window);

    int32_t m_frameLength;
    bool m_finished = false;
    bool m_forward = true;
    WindowRef m_window;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stage = -1;
};

// A new transition of the style; none for a value outside the table.
std::unique_ptr<Transition> makeTransition(int32_t style);

// One Window entry of a group.
struct TransitionWindow {
    AsciiString winName;
    int32_t frameDelay = 0;
    int32_t style = TRANSITION_FLASH;
    int32_t windowId = 0;
    std::unique_ptr<Transition> transition; // made by the group's init
    int32_t startFrame = 0;
};

struct TransitionGroup {
    AsciiString name;
    bool fireOnce = false;
    std::vector<std::unique_ptr<TransitionWindow>> windows; // file order
    int32_t direction = 1;                                  // +1 forward, -1 backward
    int32_t currentFrame = 0;

    // Every entry's transition made anew and initialised, frame 0, forward.
    void init();
    // Backward from the end frame of the latest entry.
    void reverse();
    void skip();
    // True when every transition is finished (an entry without one counts as finished).
    bool isFinished() const;
};

class GameWindowTransitionsHandler : public SubsystemInterface {
public:
    // Installs the "WindowTransition" block reader while it lives.
    GameWindowTransitionsHandler();
    ~GameWindowTransitionsHandler() override;

    // init and reset forget the current, pending and drawn groups; the groups themselves stay.
    void init() override;
    void reset() override;
    // Once per window-manager update: advances the current group by one frame.
    void update() override;
    // The drawn group's effects, then those of the group drawn before it.
    void draw() override;

    // Starts the group: at once (the current one skipped to its end) or after the current group
    // has played backward.
    virtual void startGroup(const AsciiString& name, bool immediately);
    virtual void playGroupBackwards(const AsciiString& name);
    // Stops the group when it is pending (skipped with skipPending) or current (skipped, the
    // pending one taking its place).
    virtual void stopGroup(const AsciiString& name, bool skipPending);
    // True when there is no current group or all its transitions are finished.
    virtual bool allDone() const;

    // "WindowTransition <name>": the group of that name (any case), made when new, gets the fields.
    void readGroupBlock(INI& ini);
    // The group of that name (any case), or none.
    TransitionGroup* findGroup(const AsciiString& name) const;
    TransitionGroup* currentGroup() const { return m_current; }
    TransitionGroup* pendingGroup() const { return m_pending; }

private:
    std::vector<std::unique_ptr<TransitionGroup>> m_groups;
    TransitionGroup* m_current = nullptr;
    TransitionGroup* m_pending = nullptr;
    TransitionGroup* m_drawn = nullptr;
    TransitionGroup* m_previouslyDrawn = nullptr;
};
