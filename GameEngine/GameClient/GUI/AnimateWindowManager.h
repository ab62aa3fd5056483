#pragma once
// Window animations: windows sliding or spiralling into their place and back out. An
// AnimateWindowManager holds the animated windows of one owner (the shell, the command bar) and
// moves them with one shared motion object per kind. Motion is counted per update: each update moves
// a window by its current velocity in pixels, slowing near the target and speeding up when leaving
// it. Only start delays and the timed slide read the engine's millisecond clock (currentTimeMs,
// compared across its 32-bit wrap).
//
// Windows are held as WindowRefs: an animation whose window was destroyed ends without touching it.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GameWindow;

enum AnimateWindowKind : int32_t {
    WIN_ANIMATION_NONE = 0,
    WIN_ANIMATION_SLIDE_RIGHT = 1,
    WIN_ANIMATION_SLIDE_RIGHT_FAST = 2,
    WIN_ANIMATION_SLIDE_LEFT = 3,
    WIN_ANIMATION_SLIDE_TOP = 4,
    WIN_ANIMATION_SLIDE_BOTTOM = 5,
    WIN_ANIMATION_SPIRAL = 6,
    WIN_ANIMATION_SLIDE_BOTTOM_TIMED = 7,
    WIN_ANIMATION_SLIDE_TOP_FAST = 8,
    WIN_ANIMATION_COUNT = 9,
};

// One animated window (pool "AnimateWindow").
class AnimateWindow : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(AnimateWindow, "AnimateWindow")

public:
    AnimateWindow() = default;

    int32_t delay = 0;       // milliseconds from registration to the start of the motion
    ICoord2D startPos{0, 0}; // where the forward motion starts and the backward one ends
    ICoord2D endPos{0, 0};   // the forward motion's target
    ICoord2D curPos{0, 0};   // the position last set
    ICoord2D restPos{0, 0};  // the window's own position at registration
    WindowRef window;
    Coord2D velocity{0.0f, 0.0f}; // pixels per update; the spiral keeps its angle (x) and radius (y)
    uint32_t startTime = 0;       // no motion before it
    uint32_t endTime = 0;         // the end of a timed slide
    int32_t kind = WIN_ANIMATION_NONE;
    bool needsToFinish = false;
    bool isFinished = false;

    GameWindow* resolveWindow() const;
    // Sets the window's position and curPos.
    void moveTo(int32_t x, int32_t y);
};

// The motion of one kind, shared by every window of that kind in one manager.
class ProcessAnimateWindow {
public:
    virtual ~ProcessAnimateWindow() = default;
    virtual void start(AnimateWindow& entry) = 0;
    // Reversal: a window with a delay leaves at now + maxDelay - its delay (the last in is the first
    // out); one without a delay leaves at once.
    virtual void startReverse(AnimateWindow& entry, int32_t maxDelay);
    // True when the entry is done (no window, finished, or arrived now).
    virtual bool step(AnimateWindow& entry) = 0;
    virtual bool stepReverse(AnimateWindow& entry) = 0;
    // Only the timed slide keeps its duration.
    virtual void setDuration(uint32_t milliseconds) { (void)milliseconds; }

protected:
    // Done at once for a finished entry or one without a window; not done before its start time.
    static bool cannotMove(const AnimateWindow& entry);
    static bool waiting(const AnimateWindow& entry);
};

// A straight slide: kinds 1 to 5 and 8.
class ProcessAnimateWindowSlide : public ProcessAnimateWindow {
public:
    struct Motion {
        int32_t kind;
        Coord2D initialVelocity;
        float slowDownDistance;
        float slowDownFactor;
        float speedUpFactor;
    };
    explicit ProcessAnimateWindowSlide(const Motion& motion) : m_motion(motion) {}
    void start(AnimateWindow& entry) override;
    void startReverse(AnimateWindow& entry, int32_t maxDelay) override;
    bool step(AnimateWindow& entry) override;
    bool stepReverse(AnimateWindow& entry) override;

private:
    Motion m_motion;
};

class ProcessAnimateWindowSpiral : public ProcessAnimateWindow {
public:
    static constexpr float AngleStep = 0.33f;
    static constexpr float RadiusStep = 5.0f;
    void start(AnimateWindow& entry) override;
    void startReverse(AnimateWindow& entry, int32_t maxDelay) override;
    bool step(AnimateWindow& entry) override;
    bool stepReverse(AnimateWindow& entry) override;

private:
    uint32_t m_startRadius = 0;
};

class ProcessAnimateWindowSlideFromBottomTimed : public ProcessAnimateWindow {
public:
    static constexpr uint32_t DefaultDuration = 1000;
    void start(AnimateWindow& entry) override;
    void startReverse(AnimateWindow& entry, int32_t maxDelay) override;
    bool step(AnimateWindow& entry) override;
    bool stepReverse(AnimateWindow& entry) override { return step(entry); }
    void setDuration(uint32_t milliseconds) override { m_duration = milliseconds; }

private:
    uint32_t m_duration = DefaultDuration;
};

class AnimateWindowManager : public SubsystemInterface {
public:
    AnimateWindowManager();
    // Every window placed on its rest position first.
    ~AnimateWindowManager() override;

    // Forgets every entry (without moving windows); both flags cleared.
    void init() override;
    // Every window placed on its rest position, then every entry forgotten; both flags cleared.
    void reset() override;
    void update() override;

    // Ignored for no window or a kind outside 1..8. Starts the window forward; a window the owner
    // waits for joins the wait list.
    void addWindow(GameWindow* window, int32_t kind, bool needsToFinish, uint32_t maxDuration, uint32_t delay = 0);
    // Plays every entry backward.
    void playBackwards();
    // Sets both flags and places every window on its rest position.
    void finishAll();

    // False once every window the owner waits for has arrived.
    bool isWaitListAnimating() const { return m_waitListAnimating; }
    bool isReversed() const { return m_reversed; }
    std::size_t entryCount() const { return m_waitList.size() + m_plainList.size(); }

private:
    using Entries = std::vector<std::unique_ptr<AnimateWindow>>; // pooled: new and delete use the pool
    void clear();
    bool run(AnimateWindow& entry);

    Entries m_waitList;
    Entries m_plainList;
    bool m_waitListAnimating = false;
    bool m_reversed = false;
    std::array<std::unique_ptr<ProcessAnimateWindow>, WIN_ANIMATION_COUNT> m_motions;
};
