/*
 * Moves GUI windows from a place away from their rest position to that position, and back out
 * again on request. addWindow records the window's current position as its rest place, lets the
 * motion of the chosen kind put it at the start, and files the entry in one of two lists. update
 * then advances the entries by one step, forward or, after playBackwards, in reverse. There is one
 * motion object per kind, shared by its windows, so a window's own progress lives in its
 * AnimateWindow entry. Slides and spirals advance per update call, while the timed slide follows
 * the millisecond clock.
 */
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t now()
{
    return currentTimeMs();
}

// `a` lies before `b` on the 32-bit millisecond clock (the difference taken modulo 2^32).
bool isBefore(uint32_t a, uint32_t b)
{
    // Across the wrap, a = 0xFFFFFFF0 and b = 0x10 differ by -32, so `a` is still the earlier one.
    // This holds for times less than 2^31 ms apart.
    return static_cast<int32_t>(a - b) < 0;
}

int32_t displayWidth()
{
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
}

ICoord2D positionOf(const GameWindow& window)
{
    ICoord2D position{0, 0};
    window.getPosition(&position.x, &position.y);
    return position;
}

// Returns a reference so that one piece of slide code can read and write either axis of the
// caller's point.
int32_t& along(ICoord2D& point, bool vertical)
{
    return vertical ? point.y : point.x;
}

float& along(Coord2D& point, bool vertical)
{
    return vertical ? point.y : point.x;
}

} // namespace

GameWindow* AnimateWindow::resolveWindow() const
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(window) : nullptr;
}

void AnimateWindow::moveTo(int32_t x, int32_t y)
{
    // The position is recorded even if the window no longer resolves.
    curPos = {x, y};
    if (GameWindow* moved = resolveWindow())
        moved->setPosition(x, y);
}

// ---- shared rules ----

bool ProcessAnimateWindow::cannotMove(const AnimateWindow& entry)
{
    // A window that is gone counts as finished, so it cannot keep the wait list animating for
    // ever.
    return entry.isFinished || entry.resolveWindow() == nullptr;
}

bool ProcessAnimateWindow::waiting(const AnimateWindow& entry)
{
    return isBefore(now(), entry.startTime);
}

void ProcessAnimateWindow::startReverse(AnimateWindow& entry, int32_t maxDelay)
{
    // The last window in is the first out: with delays of 100 and 300 the second leaves at once
    // and the first waits 200 ms. An entry without a delay keeps its earlier start time. A
    // maxDelay of 0 gives a time in the past, hence no wait.
    if (entry.delay != 0)
        entry.startTime = now() + static_cast<uint32_t>(maxDelay - entry.delay);
    entry.velocity = {-entry.velocity.x, -entry.velocity.y};
    entry.isFinished = false;
}

// ---- slides ----

namespace {

bool isVertical(int32_t kind)
{
    return kind == WIN_ANIMATION_SLIDE_TOP || kind == WIN_ANIMATION_SLIDE_BOTTOM ||
           kind == WIN_ANIMATION_SLIDE_TOP_FAST;
}

} // namespace

void ProcessAnimateWindowSlide::start(AnimateWindow& entry)
{
    const GameWindow* window = entry.resolveWindow();
    // The window must stand at its final place when it is added, because whatever position it has
    // now becomes its rest place. It must also resolve, as it is used untested.
    const ICoord2D rest = positionOf(*window);
    const int32_t width = displayWidth();
    ICoord2D from = rest;
    switch (m_motion.kind) {
    case WIN_ANIMATION_SLIDE_RIGHT: from.x = rest.x + width; break;
    case WIN_ANIMATION_SLIDE_RIGHT_FAST: from.x = width + window->getWidth(); break;
    case WIN_ANIMATION_SLIDE_LEFT: from.x = rest.x - width; break;
    // Upright slides also use the display's width as their distance: a rest y of 100 on a display
    // 800 wide starts at -700.
    case WIN_ANIMATION_SLIDE_TOP: from.y = rest.y - width; break;
    case WIN_ANIMATION_SLIDE_BOTTOM: from.y = rest.y + width; break;
    case WIN_ANIMATION_SLIDE_TOP_FAST: from.y = -window->getHeight(); break;
    default: break;
    }
    entry.startPos = from;
    entry.moveTo(from.x, from.y);
    entry.endPos = entry.restPos = rest;
    entry.velocity = m_motion.initialVelocity;
    entry.startTime = now() + static_cast<uint32_t>(entry.delay);
    entry.isFinished = false;
}

void ProcessAnimateWindowSlide::startReverse(AnimateWindow& entry, int32_t maxDelay)
{
    ProcessAnimateWindow::startReverse(entry, maxDelay);
    // The steps write back the recorded y with each sideways move. Taking the window's present y
    // here keeps a height it was given since the start; otherwise the first step would pull it
    // back.
    if (m_motion.kind == WIN_ANIMATION_SLIDE_RIGHT_FAST)
        if (const GameWindow* window = entry.resolveWindow()) {
            const int32_t y = positionOf(*window).y;
            entry.startPos.y = entry.endPos.y = entry.curPos.y = y;
        }
}

bool ProcessAnimateWindowSlide::step(AnimateWindow& entry)
{
    if (cannotMove(entry))
        return true;
    if (waiting(entry))
        return false;
    const bool vertical = isVertical(m_motion.kind);
    // +1 when the forward motion goes toward larger coordinates.
    const float forward = along(m_motion.initialVelocity, vertical) > 0.0f ? 1.0f : -1.0f;
    float& velocity = along(entry.velocity, vertical);
    ICoord2D next = entry.curPos;
    // The cast drops the fraction, so a velocity of -26.8 moves 26 pixels.
    along(next, vertical) += static_cast<int32_t>(velocity);
    const float remaining = forward * static_cast<float>(along(entry.endPos, vertical) - along(next, vertical));
    // Standing exactly on the target gives 0, which is not past it: the window is moved there and
    // the following step finishes the entry.
    if (remaining < 0.0f) {
        // Past the target: a sideways slide stays where it is, an upright one lands on the target.
        entry.isFinished = true;
        if (vertical)
            entry.moveTo(entry.curPos.x, entry.endPos.y);
        return true;
    }
    entry.moveTo(next.x, next.y);
    if (remaining <= m_motion.slowDownDistance)
        velocity *= m_motion.slowDownFactor;
    // At least one pixel per step: a smaller velocity would be cut to 0 above and the window would
    // never arrive.
    velocity = forward > 0.0f ? std::max(velocity, 1.0f) : std::min(velocity, -1.0f);
    return false;
}

bool ProcessAnimateWindowSlide::stepReverse(AnimateWindow& entry)
{
    if (cannotMove(entry))
        return true;
    if (waiting(entry))
        return false;
    const bool vertical = isVertical(m_motion.kind);
    // +1 when the way back goes toward larger coordinates.
    const float back = along(m_motion.initialVelocity, vertical) > 0.0f ? -1.0f : 1.0f;
    const float cap = std::fabs(along(m_motion.initialVelocity, vertical));
    float& velocity = along(entry.velocity, vertical);
    ICoord2D next = entry.curPos;
    along(next, vertical) += static_cast<int32_t>(velocity);
    // Passing the start place clamps to it, so the window ends exactly where it came from,
    // whatever the last step's size.
    if (back * static_cast<float>(along(next, vertical) - along(entry.startPos, vertical)) > 0.0f) {
        along(next, vertical) = along(entry.startPos, vertical);
        entry.moveTo(next.x, next.y);
        entry.isFinished = true;
        return true;
    }
    entry.moveTo(next.x, next.y);
    const float travelled = back * static_cast<float>(along(next, vertical) - along(entry.endPos, vertical));
    // Mirrors the braking on the way in: near the rest place the speed grows by speedUpFactor each
    // step, and beyond slowDownDistance it is the full initial speed.
    if (travelled > m_motion.slowDownDistance)
        velocity = back * cap;
    else
        velocity *= m_motion.speedUpFactor;
    velocity = back > 0.0f ? std::min(velocity, cap) : std::max(velocity, -cap);
    return false;
}

// ---- spiral ----

void ProcessAnimateWindowSpiral::start(AnimateWindow& entry)
{
    const ICoord2D rest = positionOf(*entry.resolveWindow());
    m_startRadius = static_cast<uint32_t>(displayWidth()) / 2u;
    // The spiral keeps polar coordinates in velocity: x is the angle in radians, y the radius
    // around the rest place. On a display 800 wide the window starts at angle 0 and radius 400,
    // that is 400 pixels to the right.
    entry.velocity = {0.0f, static_cast<float>(m_startRadius)};
    entry.endPos = entry.restPos = rest;
    entry.startPos = {rest.x + static_cast<int32_t>(m_startRadius), rest.y};
    entry.moveTo(entry.startPos.x, entry.startPos.y);
    entry.startTime = now() + static_cast<uint32_t>(entry.delay);
    entry.isFinished = false;
}

void ProcessAnimateWindowSpiral::startReverse(AnimateWindow& entry, int32_t maxDelay)
{
    ProcessAnimateWindow::startReverse(entry, maxDelay);
    // Replaces the sign change made by the shared rule, which would be meaningless for an angle
    // and a radius. Radius 0 starts the way out at the rest place itself.
    entry.velocity = {0.0f, 0.0f};
}

namespace {

ICoord2D onSpiral(const AnimateWindow& entry)
{
    const float angle = entry.velocity.x;
    const float radius = entry.velocity.y;
    return {entry.endPos.x + static_cast<int32_t>(std::cos(angle) * radius),
            entry.endPos.y + static_cast<int32_t>(std::sin(angle) * radius)};
}

} // namespace

bool ProcessAnimateWindowSpiral::step(AnimateWindow& entry)
{
    if (cannotMove(entry))
        return true;
    if (waiting(entry))
        return false;
    const GameWindow* window = entry.resolveWindow();
    const ICoord2D position = onSpiral(entry);
    const int32_t closest = std::min(window->getWidth() / 2, window->getHeight() / 2);
    // The spiral ends once the next radius would fall below half the window's shorter side; the
    // rest of the way is one jump to the rest place.
    if (entry.velocity.y - RadiusStep < static_cast<float>(closest)) {
        entry.moveTo(entry.restPos.x, entry.restPos.y);
        entry.isFinished = true;
        return true;
    }
    entry.moveTo(position.x, position.y);
    entry.velocity.x += AngleStep;
    entry.velocity.y -= RadiusStep;
    return false;
}

bool ProcessAnimateWindowSpiral::stepReverse(AnimateWindow& entry)
{
    // The way out does not wait for a start time.
    if (cannotMove(entry))
        return true;
    const ICoord2D position = onSpiral(entry);
    // The window is left at its last point on the spiral, not moved to startPos.
    if (entry.velocity.y + RadiusStep > static_cast<float>(m_startRadius)) {
        entry.isFinished = true;
        return true;
    }
    entry.moveTo(position.x, position.y);
    entry.velocity.x -= AngleStep;
    entry.velocity.y += RadiusStep;
    return false;
}

// ---- timed slide from the bottom ----

void ProcessAnimateWindowSlideFromBottomTimed::start(AnimateWindow& entry)
{
    const ICoord2D rest = positionOf(*entry.resolveWindow());
    entry.startPos = {rest.x, rest.y + displayWidth()};
    entry.moveTo(entry.startPos.x, entry.startPos.y);
    entry.endPos = entry.restPos = rest;
    entry.startTime = now() + static_cast<uint32_t>(entry.delay);
    entry.endTime = entry.startTime + m_duration;
    entry.isFinished = false;
}

void ProcessAnimateWindowSlideFromBottomTimed::startReverse(AnimateWindow& entry, int32_t)
{
    // Going out always begins from the rest place, even if the way in was cut short, and without a
    // delay. startPos and endPos are set anew: from the rest place to one display width below it.
    entry.moveTo(entry.restPos.x, entry.restPos.y);
    entry.startPos = entry.curPos = entry.restPos;
    entry.endPos = {entry.restPos.x, entry.restPos.y + displayWidth()};
    entry.velocity = {0.0f, 0.0f};
    entry.startTime = now();
    entry.endTime = entry.startTime + m_duration;
    entry.isFinished = false;
}

bool ProcessAnimateWindowSlideFromBottomTimed::step(AnimateWindow& entry)
{
    if (cannotMove(entry))
        return true;
    if (waiting(entry))
        return false;
    const uint32_t time = now();
    // A duration of 0 lands at once and must not reach the division below.
    if (!isBefore(time, entry.endTime) || m_duration == 0) {
        entry.moveTo(entry.curPos.x, entry.endPos.y);
        entry.isFinished = true;
        return true;
    }
    // The share of time still left: with 125 of 500 ms to go it is 0.25, so a slide from y 900 to
    // 100 stands at 900 - 800 * 0.75 = 300.
    const float left = static_cast<float>(entry.endTime - time) / static_cast<float>(m_duration);
    const int32_t y =
        entry.startPos.y + static_cast<int32_t>(static_cast<float>(entry.endPos.y - entry.startPos.y) * (1.0f - left));
    entry.moveTo(entry.curPos.x, y);
    return false;
}

// ---- the manager ----

AnimateWindowManager::AnimateWindowManager()
{
    using Slide = ProcessAnimateWindowSlide;
    // The sign of the initial velocity must point from the start place to the rest place, since
    // both step directions are derived from it. A kind that addWindow accepts needs a motion in
    // this table, because the slot is used untested.
    m_motions[WIN_ANIMATION_SLIDE_RIGHT] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_RIGHT, {-40.0f, 0.0f}, 80.0f, 0.67f, 1.33f});
    m_motions[WIN_ANIMATION_SLIDE_RIGHT_FAST] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_RIGHT_FAST, {-80.0f, 0.0f}, 60.0f, 0.77f, 2.23f});
    m_motions[WIN_ANIMATION_SLIDE_LEFT] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_LEFT, {40.0f, 0.0f}, 80.0f, 0.67f, 1.33f});
    m_motions[WIN_ANIMATION_SLIDE_TOP] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_TOP, {0.0f, 40.0f}, 80.0f, 0.67f, 1.33f});
    m_motions[WIN_ANIMATION_SLIDE_BOTTOM] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_BOTTOM, {0.0f, -40.0f}, 80.0f, 0.67f, 1.33f});
    m_motions[WIN_ANIMATION_SPIRAL] = std::make_unique<ProcessAnimateWindowSpiral>();
    m_motions[WIN_ANIMATION_SLIDE_BOTTOM_TIMED] = std::make_unique<ProcessAnimateWindowSlideFromBottomTimed>();
    m_motions[WIN_ANIMATION_SLIDE_TOP_FAST] =
        std::make_unique<Slide>(Slide::Motion{WIN_ANIMATION_SLIDE_TOP_FAST, {0.0f, 60.0f}, 40.0f, 0.67f, 3.33f});
}

AnimateWindowManager::~AnimateWindowManager()
{
    finishAll();
}

void AnimateWindowManager::clear()
{
    m_waitList.clear();
    m_plainList.clear();
    m_waitListAnimating = false;
    m_reversed = false;
}

void AnimateWindowManager::init()
{
    clear();
}

void AnimateWindowManager::reset()
{
    // Must come before clear, which drops the entries and with them the rest positions.
    finishAll();
    clear();
}

bool AnimateWindowManager::run(AnimateWindow& entry)
{
    ProcessAnimateWindow& motion = *m_motions[entry.kind];
    return m_reversed ? motion.stepReverse(entry) : motion.step(entry);
}

void AnimateWindowManager::update()
{
    if (m_waitListAnimating) {
        // The flag is set again by any entry still under way. The loop does not stop at the first
        // such entry, so all of them move in the same update.
        m_waitListAnimating = false;
        for (const auto& entry : m_waitList)
            if (!run(*entry))
                m_waitListAnimating = true;
    }
    for (const auto& entry : m_plainList)
        run(*entry);
}

void AnimateWindowManager::addWindow(GameWindow* window, int32_t kind, bool needsToFinish, uint32_t maxDuration,
                                     uint32_t delay)
{
    if (window == nullptr || kind <= WIN_ANIMATION_NONE || kind >= WIN_ANIMATION_COUNT || TheWindowManager == nullptr)
        return;
    auto entry = std::make_unique<AnimateWindow>();
    entry->window = TheWindowManager->refOf(window);
    entry->kind = kind;
    entry->needsToFinish = needsToFinish;
    // The delay is stored signed, so larger values are capped.
    entry->delay = static_cast<int32_t>(std::min<uint32_t>(delay, INT32_MAX));
    ProcessAnimateWindow& motion = *m_motions[kind];
    // The duration has to be set before start, where the timed slide works out its end time from
    // it.
    motion.setDuration(maxDuration);
    motion.start(*entry);
    if (needsToFinish) {
        m_waitList.push_back(std::move(entry));
        m_waitListAnimating = true;
    } else {
        m_plainList.push_back(std::move(entry));
    }
}

void AnimateWindowManager::playBackwards()
{
    m_waitListAnimating = true;
    m_reversed = true;
    // Only the wait list sets the longest delay; the plain windows are passed 0 below and so leave
    // without waiting.
    int32_t maxDelay = 0;
    for (const auto& entry : m_waitList)
        maxDelay = std::max(maxDelay, entry->delay);
    for (const auto& entry : m_waitList)
        m_motions[entry->kind]->startReverse(*entry, maxDelay);
    for (const auto& entry : m_plainList)
        m_motions[entry->kind]->startReverse(*entry, 0);
    for (Entries* list : {&m_waitList, &m_plainList})
        for (const auto& entry : *list)
            entry->isFinished = false;
}

void AnimateWindowManager::finishAll()
{
    m_waitListAnimating = true;
    m_reversed = true;
    // The entries stay in their lists; only the windows are put at their rest places.
    for (Entries* list : {&m_waitList, &m_plainList})
        for (const auto& entry : *list)
            entry->moveTo(entry->restPos.x, entry->restPos.y);
}
