// The tactical view's scripted camera moves: straight moves and waypoint paths, rotations, zoom and
// pitch moves and the modifiers that change a running move. Each client frame steps them once
// (Y3DView::update); a path step covers 33 ms of move time, the other moves count frames.

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>

namespace {

// A logic frame in milliseconds: move times become frames at this rate.
constexpr int32_t MoveFrameMs = 33;
// Path points closer than this (horizontally) to the previous one collapse.
constexpr float PathCollapseDistance = 10.0f;
// Targets closer than this give no direction.
constexpr float DirectionFloor = 0.1f;

// A null global data pointer counts as "moves enabled", so the step functions run normally without
// it.
bool movesDisabled()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->disableCameraMovements;
}

// Never returns less than 1, because the step functions divide by the frame count. 100 ms gives 3
// frames, while 20 ms, zero and negative times give 1.
int32_t framesOf(int32_t milliseconds)
{
    return std::max(1, std::max(1, milliseconds) / MoveFrameMs);
}

float horizontalDistance(const Coord3D& a, const Coord3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The view angle that looks along (dx, dy); `length` is the vector's length (> 0).
float directionAngle(float dx, float dy, float length)
{
    // Rounding can push dx / length just past 1, where acos returns NaN, hence the clamp. acos
    // alone covers 0 to PI, so the sign of dy picks the half plane. The quarter turn taken off
    // makes +y angle 0: (0, 1) gives PI/2 - PI/2 = 0, and (1, 0) gives -PI/2.
    float angle = std::acos(std::clamp(dx / length, -1.0f, 1.0f));
    if (dy < 0.0f)
        angle = -angle;
    return Y3DView::normalizeAngle(angle - PI / 2.0f);
}

Coord3D midpoint(const Coord3D& a, const Coord3D& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// The path curve's point nearest point[k]: (start + 2 point[k] + end) / 4, start and end being the
// midpoints of the segments on both sides.
Coord2D curvePointNear(const CameraPathMove& p, std::size_t k)
{
    // This is the Bézier of stepPathMove at t = 0.5, where the camera really is as it passes
    // point[k]. It reads both neighbours, so k must lie in 1..count, and k = count needs the extra
    // point that setupWaypointPath adds. For (0,0), (100,0), (100,100) the middle point gives
    // (87.5, 12.5).
    const Coord3D start = midpoint(p.point[k - 1], p.point[k]);
    const Coord3D end = midpoint(p.point[k], p.point[k + 1]);
    return {(start.x + 2.0f * p.point[k].x + end.x) / 4.0f, (start.y + 2.0f * p.point[k].y + end.y) / 4.0f};
}

} // namespace

// ---- starting moves ----

void Y3DView::moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                           float easeOut)
{
    (void)shutter; // straight moves always update every step
    // Clears what an earlier path left behind. Real path points start at index 1, so a straight
    // move is the two-point path 1 to 2; point[0] is a placeholder that setupWaypointPath moves.
    m_path = CameraPathMove{};
    m_path.point[0] = m_position;
    m_path.point[1] = m_position;
    m_path.angle[0] = m_angle;
    m_path.point[2] = position;
    m_path.count = 2;
    m_path.totalTime = std::max(1, milliseconds);
    m_path.shutter = 1;
    // The ease times arrive in milliseconds and are stored as fractions of the whole move: 500 ms
    // of a 2000 ms move becomes 0.25.
    m_path.ease.setFractions(easeIn / static_cast<float>(m_path.totalTime),
                             easeOut / static_cast<float>(m_path.totalTime));
    setupWaypointPath(orient);
    if (m_path.totalTime == 1) {
        // Time 0: the whole way in one 1 ms step now; the next frame's step finishes the move.
        stepPathMove(1);
        // The move must still count as running, since the branch of stepPathMove that sets the
        // final position, angle and pivot height is reached on the next step.
        m_path.moving = true;
    }
}

// Copies the waypoint chain into m_path from index 2 on, index 1 being the current position. A
// null waypoint leaves one point, and setupWaypointPath then starts no move, though it still stops
// a running rotation.
void Y3DView::moveCameraAlongWaypointPath(const Waypoint* waypoint, int32_t milliseconds, int32_t shutter, bool orient,
                                          float easeIn, float easeOut)
{
    m_path = CameraPathMove{};
    m_path.point[0] = m_position;
    m_path.point[1] = m_position;
    m_path.angle[0] = m_angle;
    int32_t n = 1;
    m_path.totalTime = std::max(1, milliseconds);
    // Converts the shutter time to steps, at least 1: 100 ms lets the view change on every third
    // step.
    m_path.shutter = std::max(1, shutter / MoveFrameMs);
    m_path.ease.setFractions(easeIn / static_cast<float>(m_path.totalTime),
                             easeOut / static_cast<float>(m_path.totalTime));
    // The first link of each waypoint, at most 25 points (a looping chain is cut there).
    const Waypoint* at = waypoint;
    while (n < CameraPathMove::MAX_POINTS && at != nullptr) {
        ++n;
        m_path.point[static_cast<std::size_t>(n)] = *at->getLocation();
        // Advances before the distance test, so a null `at` below means that the point just stored
        // is the last of the chain.
        at = at->getNumLinks() > 0 ? at->getLink(0) : nullptr;
        if (horizontalDistance(m_path.point[static_cast<std::size_t>(n - 1)],
                               m_path.point[static_cast<std::size_t>(n)]) < PathCollapseDistance) {
            // The path has to end on the final waypoint itself. With points at x = 0, 100 and 104,
            // the 100 is replaced by 104. If the only waypoint is this close to the camera, one
            // point remains and no move starts.
            if (at == nullptr) {
                // A close last point takes the place of the one before.
                m_path.point[static_cast<std::size_t>(n - 1)] = m_path.point[static_cast<std::size_t>(n)];
                --n;
                break;
            }
            // A close point in mid-chain is dropped: the next waypoint overwrites its slot.
            --n;
        }
    }
    m_path.count = n;
    setupWaypointPath(orient);
}

// Derives everything stepPathMove reads from the points. The caller must have set count, point[0]
// to point[count], angle[0], totalTime, shutter and ease. Segment i runs from point[i] to point[i
// + 1], for i in 1..count - 1; point[0] and point[count + 1] exist just to shape the curve at both
// ends.
void Y3DView::setupWaypointPath(bool orient)
{
    CameraPathMove& p = m_path;
    const int32_t n = p.count;
    const auto at = [](int32_t i) { return static_cast<std::size_t>(i); };
    p.currentSegment = 1;
    p.totalDistance = 0.0f;
    p.distanceInSegment = 0.0f;
    p.rollingAverageFrames = 1;
    for (int32_t i = 1; i < n; ++i) {
        const Coord3D& a = p.point[at(i)];
        const Coord3D& b = p.point[at(i + 1)];
        const float length = horizontalDistance(a, b);
        p.length[at(i)] = length;
        p.totalDistance += length;
        p.angle[at(i)] = orient && length > 0.0f ? directionAngle(b.x - a.x, b.y - a.y, length) : m_angle;
    }
    // The path starts at the current angle, so the view doesn't jump, and the last point takes the
    // direction of the last segment. With two points both therefore hold the current angle, even
    // with `orient`. In a four-point path, angles 0, 1, 2, 2 become 0, 0.5, 1.5, 2 after the
    // smoothing below.
    p.angle[1] = m_angle;
    if (n >= 1)
        p.angle[at(n)] = p.angle[at(n - 1)];
    // A plain mean with the neighbour's unsmoothed value, from the end backward.
    for (int32_t i = n - 1; i >= 2; --i)
        p.angle[at(i)] = (p.angle[at(i - 1)] + p.angle[at(i)]) / 2.0f;
    p.length[at(n + 1)] = p.length[at(n)];
    // A path shorter than 1 unit has its last segment padded to a total of 1. This keeps the
    // divisions by totalDistance valid, here and in cameraModFinalTimeMultiplier, and gives a move
    // on the spot some distance to run through.
    if (p.totalDistance < 1.0f) {
        if (n >= 1)
            p.length[at(n - 1)] += 1.0f - p.totalDistance;
        p.totalDistance = 1.0f;
    }
    // The pivot height glides from its present value to the ground height at the end point, in
    // proportion to distance. With segments of 30 and 70, point 2 gets 0.7 of the old height plus
    // 0.3 of the new one.
    const float g = groundHeight(p.point[at(n)].x, p.point[at(n)].y);
    float sum = 0.0f;
    for (int32_t j = 0; j <= n + 1; ++j) {
        if (j > 0)
            sum += p.length[at(j - 1)];
        const float share = sum / p.totalDistance;
        p.multiplier[at(j)] = m_timeMultiplier;
        p.ground[at(j)] = (1.0f - share) * m_pivotHeight + share * g;
    }
    const Coord3D& last = p.point[at(n)];
    const Coord3D& beforeLast = p.point[at(n - 1)];
    // Mirrors the last segment past the end, and below the first one before the start. The
    // midpoints around an end point then lie evenly on both sides of it, so the curve starts and
    // ends exactly there. From x = 0 to 100 the extra points are -100 and 200, and the curve at
    // the start gives (-50 + 0 + 50) / 4 = 0.
    p.point[at(n + 1)] = {last.x + (last.x - beforeLast.x), last.y + (last.y - beforeLast.y), last.z};
    p.angle[at(n + 1)] = p.angle[at(n)];
    p.ground[at(n + 1)] = g;
    p.point[0].x -= p.point[2].x - p.point[1].x;
    p.point[0].y -= p.point[2].y - p.point[1].y;
    m_waypointPassed = false;
    // A single point is no path.
    p.moving = n > 1;
    p.shutterCountdown = p.shutter;
    // Path and rotation exclude each other: starting a path stops the rotation, and the rotate
    // methods clear m_path.moving.
    m_rotate.running = false;
    p.elapsedTime = 0;
}

void Y3DView::rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut)
{
    const int32_t time = std::max(1, milliseconds);
    m_rotate = CameraRotateMove{};
    m_rotate.frames = framesOf(milliseconds);
    m_rotate.startAngle = m_angle;
    // Deliberately not normalized, as stepRotation blends from start to target directly: 2 turns
    // must stay 4 PI away to be turned in full. A negative value turns the other way.
    m_rotate.targetAngle = m_angle + turns * TWO_PI;
    // Equal ends keep the time multiplier constant until cameraModFinalTimeMultiplier changes the
    // end value.
    m_rotate.startMultiplier = m_rotate.endMultiplier = m_timeMultiplier;
    m_rotate.ease.setFractions(easeIn / static_cast<float>(time), easeOut / static_cast<float>(time));
    m_rotate.running = true;
    m_path.moving = false;
}

void Y3DView::rotateCameraTowardObject(ObjectID objectId, int32_t milliseconds, int32_t holdMilliseconds, float easeIn,
                                       float easeOut)
{
    const int32_t time = std::max(1, milliseconds);
    m_rotate = CameraRotateMove{};
    m_rotate.towardObject = true;
    m_rotate.holdFrames = std::max(0, holdMilliseconds) / MoveFrameMs;
    m_rotate.frames = framesOf(milliseconds);
    m_rotate.objectId = objectId;
    // Until the object is first found, the target is the camera's own position. That is below
    // DirectionFloor, so stepRotation leaves the angle alone.
    m_rotate.objectPosition = m_position;
    m_rotate.startMultiplier = m_rotate.endMultiplier = m_timeMultiplier;
    m_rotate.ease.setFractions(easeIn / static_cast<float>(time), easeOut / static_cast<float>(time));
    m_rotate.running = true;
    m_path.moving = false;
}

void Y3DView::rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                         bool reverse)
{
    const float dx = position.x - m_position.x;
    const float dy = position.y - m_position.y;
    const float d = std::hypot(dx, dy);
    m_rotate.towardObject = false;
    m_rotate.holdFrames = 0;
    m_rotate.frames = framesOf(milliseconds);
    // The negated comparison also refuses a NaN distance.
    if (!(d >= DirectionFloor))
        return; // the camera's own position: no rotation starts
    const int32_t time = std::max(1, milliseconds);
    float target = directionAngle(dx, dy, d);
    // Moves the target by a full turn to the other side of the current angle, so the blend ends in
    // the same direction but goes the other way round. From 0.5 to 1.5 it turns back to 1.5 - 2
    // PI, about -4.78, instead of forward by 1.
    if (reverse)
        target += target > m_angle ? -TWO_PI : TWO_PI;
    m_rotate.targetAngle = target;
    m_rotate.startAngle = m_angle;
    m_rotate.elapsed = 0;
    m_rotate.running = true;
    m_rotate.startMultiplier = m_rotate.endMultiplier = m_timeMultiplier;
    m_rotate.ease.setFractions(easeIn / static_cast<float>(time), easeOut / static_cast<float>(time));
    m_path.moving = false;
}

// Runs beside a path or rotation instead of replacing it. A new call takes over from the zoom
// reached so far.
void Y3DView::zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut)
{
    const int32_t time = std::max(1, milliseconds);
    m_zoomMove = CameraValueMove{};
    m_zoomMove.frames = framesOf(milliseconds);
    m_zoomMove.start = m_zoom;
    m_zoomMove.target = zoom;
    m_zoomMove.ease.setFractions(easeIn / static_cast<float>(time), easeOut / static_cast<float>(time));
    m_zoomMove.running = true;
}

void Y3DView::pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut)
{
    const int32_t time = std::max(1, milliseconds);
    m_pitchMove = CameraValueMove{};
    m_pitchMove.frames = framesOf(milliseconds);
    m_pitchMove.start = m_fxPitch;
    m_pitchMove.target = pitch;
    m_pitchMove.ease.setFractions(easeIn / static_cast<float>(time), easeOut / static_cast<float>(time));
    m_pitchMove.running = true;
}

void Y3DView::resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut)
{
    moveCameraTo(position, milliseconds, 0, false, easeIn, easeOut);
    // Has to follow moveCameraTo, which rebuilds m_path. The angle from before the call is put
    // back in case a time 0 move has already stepped, and point 2, the end, gets angle 0, so the
    // view turns to 0 on the way.
    m_angle = m_path.angle[0];
    m_path.angle[2] = 0.0f;
    // Zoom scales the camera offset, so this is the zoom that puts the camera at the maximum
    // height over the ground near the target: ground 20 and height 280 with an offset of 300 give
    // 1.0. A zero offset can't be divided by and keeps the present zoom.
    const float zoom = m_cameraOffset.Z != 0.0f
                           ? (maxGroundNear(position.x, position.y) + m_maxHeightAboveGround) / m_cameraOffset.Z
                           : m_zoom;
    zoomCamera(zoom, milliseconds, easeIn, easeOut);
    pitchCamera(1.0f, milliseconds, easeIn, easeOut);
}

// ---- modifiers of a running move ----

int32_t Y3DView::remainingMoveTime() const
{
    // Rotation frames, the hold included, are turned back into milliseconds: 30 frames with 10
    // done leave 660 ms.
    if (m_rotate.running)
        return (m_rotate.frames + m_rotate.holdFrames - m_rotate.elapsed) * MoveFrameMs;
    if (m_path.moving)
        return m_path.totalTime - m_path.elapsedTime;
    return 0;
}

// `zoom` is a factor on the zoom resetCamera would choose at the place where the running move
// ends. That place is read once, now, so a later cameraModFinalMoveTo doesn't alter the result.
// Without a running move nothing happens.
void Y3DView::cameraModFinalZoom(float zoom, float easeIn, float easeOut)
{
    if (m_cameraOffset.Z == 0.0f || (!m_rotate.running && !m_path.moving))
        return;
    const Coord3D& at = m_rotate.running ? m_position : m_path.point[static_cast<std::size_t>(m_path.count)];
    const float wanted = (maxGroundNear(at.x, at.y) + m_maxHeightAboveGround) / m_cameraOffset.Z * zoom;
    const int32_t remaining = remainingMoveTime();
    const float time = static_cast<float>(remaining);
    // Here the ease values are fractions of the remaining time, while zoomCamera expects
    // milliseconds.
    zoomCamera(wanted, remaining, time * easeIn, time * easeOut);
}

void Y3DView::cameraModFinalPitch(float pitch, float easeIn, float easeOut)
{
    if (m_rotate.running) {
        const int32_t remaining = (m_rotate.frames + m_rotate.holdFrames - m_rotate.elapsed) * MoveFrameMs;
        pitchCamera(pitch, remaining, static_cast<float>(remaining) * easeIn, static_cast<float>(remaining) * easeOut);
    }
    if (m_path.moving) {
        const int32_t remaining = m_path.totalTime - m_path.elapsedTime;
        pitchCamera(pitch, remaining, static_cast<float>(remaining) * easeIn, static_cast<float>(remaining) * easeOut);
    }
}

void Y3DView::cameraModFinalTimeMultiplier(int32_t multiplier)
{
    if (m_rotate.running) {
        m_rotate.endMultiplier = multiplier;
        return;
    }
    if (m_path.moving) {
        // Each point gets a blend by its share of the distance, rounded to the nearest integer.
        // Going from 1 to 5 over segments of 25 and 75, point 2 gets floor(0.75 + 0.5 + 1.25) = 2
        // and point 3 gets 5.
        float sum = 0.0f;
        for (int32_t i = 0; i < m_path.count; ++i) {
            sum += m_path.length[static_cast<std::size_t>(i)];
            const float share = sum / m_path.totalDistance;
            int32_t& wanted = m_path.multiplier[static_cast<std::size_t>(i + 1)];
            wanted = static_cast<int32_t>(std::floor(static_cast<float>(wanted) * (1.0f - share) + 0.5f +
                                                     static_cast<float>(multiplier) * share));
        }
        return;
    }
    // With no move to spread it over, the multiplier applies at once.
    m_timeMultiplier = multiplier;
}

void Y3DView::cameraModRollingAverage(int32_t frames)
{
    // stepPathMove divides by this, hence the minimum of 1, which means no smoothing.
    // setupWaypointPath resets it, so this must be called after the path has started.
    m_path.rollingAverageFrames = std::max(1, frames);
}

void Y3DView::cameraModFreezeAngle()
{
    if (m_rotate.running) {
        if (m_rotate.towardObject)
            m_rotate.objectId = INVALID_ID;
        else
            m_rotate.startAngle = m_rotate.targetAngle = m_angle;
    } else if (m_path.moving) {
        // angle[0] holds the angle at which the path was started, which may differ from the
        // present m_angle.
        for (int32_t i = 1; i <= m_path.count; ++i)
            m_path.angle[static_cast<std::size_t>(i)] = m_path.angle[0];
    }
}

void Y3DView::cameraModLookToward(const Coord3D& position)
{
    if (m_rotate.running || !m_path.moving)
        return;
    CameraPathMove& p = m_path;
    // Point 1 keeps its angle, so the view swings toward the position during the first segment. A
    // point too close to the position keeps the angle it had.
    for (int32_t i = 2; i <= p.count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Coord2D curve = curvePointNear(p, k);
        const float dx = position.x - curve.x;
        const float dy = position.y - curve.y;
        const float d = std::hypot(dx, dy);
        if (d >= DirectionFloor)
            p.angle[k] = directionAngle(dx, dy, d);
    }
    // A waypoint path started with time 0 hasn't stepped yet; its single 1 ms step is taken here,
    // once the angles are in place.
    if (p.totalTime == 1) {
        stepPathMove(1);
        p.moving = true;
    }
}

void Y3DView::cameraModFinalLookToward(const Coord3D& position)
{
    if (m_rotate.running || !m_path.moving)
        return;
    CameraPathMove& p = m_path;
    // The last point looks straight at the position and the one before turns halfway, which
    // spreads the turn: an angle of 0.2 with 1.0 wanted becomes 0.6. A two-point path changes its
    // last point alone.
    for (int32_t i = std::max(2, p.count - 1); i <= p.count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Coord2D curve = curvePointNear(p, k);
        const float dx = position.x - curve.x;
        const float dy = position.y - curve.y;
        const float d = std::hypot(dx, dy);
        if (!(d >= DirectionFloor))
            continue;
        float angle = directionAngle(dx, dy, d);
        if (i < p.count)
            angle = normalizeAngle(p.angle[k] + normalizeAngle(angle - p.angle[k]) / 2.0f);
        p.angle[k] = angle;
    }
}

void Y3DView::cameraModFinalMoveTo(const Coord3D& position)
{
    if (m_rotate.running || !m_path.moving)
        return;
    const Coord3D& last = m_path.point[static_cast<std::size_t>(m_path.count)];
    // The offsets are taken before the loop because `last` refers to a point that the loop itself
    // shifts.
    const float dx = position.x - last.x;
    const float dy = position.y - last.y;
    for (int32_t i = 2; i <= m_path.count; ++i) {
        m_path.point[static_cast<std::size_t>(i)].x += dx;
        m_path.point[static_cast<std::size_t>(i)].y += dy;
    }
}

void Y3DView::cameraEnableSlaveMode(const AsciiString& thingName, const AsciiString& boneName)
{
    m_slaveMode = true;
    m_slaveThingName = thingName;
    m_slaveBoneName = boneName;
}

bool Y3DView::isCameraMovementFinished() const
{
    // This test comes first, so these filter modes report "finished" even while a move is running.
    if (m_filter == 2 && m_filterMode >= 6 && m_filterMode <= 11)
        return true;
    return !(m_path.moving || m_rotate.running || m_pitchMove.running || m_zoomMove.running);
}

// ---- stepping ----

void Y3DView::widenConstraints()
{
    if (!m_constraintsValid)
        return;
    // The order is min x, min y, max x, max y. The limits grow to take in wherever a scripted move
    // puts the camera.
    m_constraint[0] = std::min(m_constraint[0], m_position.x);
    m_constraint[1] = std::min(m_constraint[1], m_position.y);
    m_constraint[2] = std::max(m_constraint[2], m_position.x);
    m_constraint[3] = std::max(m_constraint[3], m_position.y);
}

void Y3DView::setPivotHeightForMove(float height)
{
    m_pivotHeight = height;
    // The camera offset is computed from the pivot height, so the two must change together.
    computeCameraOffset(m_pivotHeight);
}

// Advances the path by the given time in three stages: time to distance through the ease curve,
// distance to a segment and a fraction of it, and that fraction to angle, time multiplier, pivot
// height and position.
void Y3DView::stepPathMove(int32_t milliseconds)
{
    CameraPathMove& p = m_path;
    const auto at = [](int32_t i) { return static_cast<std::size_t>(i); };
    const int32_t before = p.elapsedTime;
    p.elapsedTime += milliseconds;
    // Time still runs while moves are disabled, so the path ends and releases the frozen time, but
    // the view stays put.
    if (movesDisabled()) {
        if (p.elapsedTime > p.totalTime) {
            p.moving = false;
            m_freezeTime = false;
        }
        return;
    }
    const int32_t n = p.count;
    // The end values are set directly, so no rounding from the steps remains. A 100 ms move steps
    // at 33, 66 and 99 ms and ends here on its fourth step, at 132.
    if (p.elapsedTime > p.totalTime) {
        p.moving = false;
        m_waypointPassed = false;
        m_freezeTime = false;
        m_angle = p.angle[at(n)];
        setPivotHeightForMove(p.ground[at(n)]);
        m_position = {p.point[at(n)].x, p.point[at(n)].y, 0.0f};
        widenConstraints();
        return;
    }
    const float total = static_cast<float>(p.totalTime);
    // The ease curve gives the share of the distance covered at a given time, and the difference
    // is this step's part: from 0.10 to 0.15 of 300 units adds 15.
    p.distanceInSegment += (p.ease.valueAt(static_cast<float>(p.elapsedTime) / total) -
                            p.ease.valueAt(static_cast<float>(before) / total)) *
                           p.totalDistance;
    // One step may cross several short segments, so this loops.
    while (p.distanceInSegment >= p.length[at(p.currentSegment)]) {
        if (p.moving)
            m_waypointPassed = true;
        p.distanceInSegment -= p.length[at(p.currentSegment)];
        ++p.currentSegment;
        if (p.currentSegment >= n) {
            // Makes the next step take the finishing branch above, before currentSegment, now past
            // the last segment, is used as an index. Everything below can rely on currentSegment <
            // n.
            p.totalTime = 0;
            return;
        }
    }
    // Distance adds up on every step; the view changes when the countdown runs out.
    if (--p.shutterCountdown > 0)
        return;
    p.shutterCountdown = p.shutter;

    const int32_t c = p.currentSegment;
    const float segment = p.length[at(c)];
    const float f = segment > 0.0f ? p.distanceInSegment / segment : 0.0f;
    float r = 1.0f / static_cast<float>(p.rollingAverageFrames);
    // In the last segment the smoothing fades out, so the angle has caught up when the path ends.
    // With 4 frames and f = 0.5 the rate is 0.75 * 0.5 + 0.25 = 0.625.
    if (c == n - 1)
        r = (1.0f - r) * f + r;

    // Shifts one angle by a full turn when needed, so the blend takes the short way: from -3.0 to
    // 3.0 it runs from 3.28 to 3.0 instead of through 0.
    float l = p.angle[at(c)];
    const float m = p.angle[at(c + 1)];
    if (m - l > PI)
        l += TWO_PI;
    else if (m - l < -PI)
        l -= TWO_PI;
    const float wanted = normalizeAngle(m * f + l * (1.0f - f));
    m_angle = normalizeAngle(m_angle + r * normalizeAngle(wanted - m_angle));

    m_timeMultiplier = static_cast<int32_t>(std::floor(static_cast<float>(p.multiplier[at(c + 1)]) * f +
                                                       static_cast<float>(p.multiplier[at(c)]) * (1.0f - f) + 0.5f));
    setPivotHeightForMove(p.ground[at(c + 1)] * f + p.ground[at(c)] * (1.0f - f));

    // A quadratic Bézier through the segments' midpoints, so the camera cuts each corner.
    Coord3D control;
    Coord3D start;
    Coord3D end;
    float t = 0.0f;
    // The first half of a segment is the second half of the curve around its start point, the
    // other half the first half of the curve around its end point. Both meet at the segment's
    // midpoint (t = 1 and t = 0), so the motion has no jump. This reads points c - 1 to c + 2.
    if (f < 0.5f) {
        control = p.point[at(c)];
        start = midpoint(p.point[at(c - 1)], p.point[at(c)]);
        end = midpoint(p.point[at(c)], p.point[at(c + 1)]);
        t = f + 0.5f;
    } else {
        control = p.point[at(c + 1)];
        start = midpoint(p.point[at(c)], p.point[at(c + 1)]);
        end = midpoint(p.point[at(c + 1)], p.point[at(c + 2)]);
        t = f - 0.5f;
    }
    // The Bézier written as a straight line plus a bend: start 0, control 100 and end 100 at t =
    // 0.5 give 50 + 100 * 0.25 = 75. On a straight, evenly spaced stretch the bend is zero.
    const float bend = t * (1.0f - t);
    m_position.x = start.x + (end.x - start.x) * t + (2.0f * control.x - start.x - end.x) * bend;
    m_position.y = start.y + (end.y - start.y) * t + (2.0f * control.y - start.y - end.y) * bend;
    m_position.z = 0.0f;
    widenConstraints();
}

void Y3DView::stepRotation()
{
    CameraRotateMove& r = m_rotate;
    ++r.elapsed;
    const int32_t end = r.frames + r.holdFrames;
    if (movesDisabled()) {
        if (r.elapsed >= end) {
            r.running = false;
            m_freezeTime = false;
        }
        return;
    }
    const float frames = static_cast<float>(r.frames);
    const auto stepMultiplier = [&r, this](float e) {
        m_timeMultiplier =
            r.startMultiplier +
            static_cast<int32_t>(std::floor(e * static_cast<float>(r.endMultiplier - r.startMultiplier) + 0.5f));
    };
    if (!r.towardObject) {
        if (r.elapsed <= r.frames) {
            const float e = r.ease.valueAt(static_cast<float>(r.elapsed) / frames);
            m_angle = normalizeAngle(r.startAngle + (r.targetAngle - r.startAngle) * e);
            stepMultiplier(e);
        }
    } else if (r.elapsed <= end) {
        // If the object can't be found, its last known position stays the target.
        if (r.objectId != INVALID_ID && TheGameLogic != nullptr)
            if (const Object* object = TheGameLogic->findObjectByID(r.objectId))
                r.objectPosition = *object->getPosition();
        const float dx = r.objectPosition.x - m_position.x;
        const float dy = r.objectPosition.y - m_position.y;
        const float d = std::hypot(dx, dy);
        if (d >= DirectionFloor) {
            const float wanted = directionAngle(dx, dy, d);
            if (r.elapsed > r.frames) {
                m_angle = wanted; // the hold keeps facing the object
            } else {
                const float e = r.ease.valueAt(static_cast<float>(r.elapsed) / frames);
                // Each step closes the share e of the gap that is left, which lets it follow a
                // moving object. With a gap of 1.0, e = 0.25 leaves 0.75, and e = 0.5 then leaves
                // 0.375.
                m_angle = normalizeAngle(m_angle + e * normalizeAngle(wanted - m_angle));
                stepMultiplier(e);
            }
        }
    }
    if (r.elapsed >= end) {
        r.running = false;
        m_freezeTime = false;
        // Lands exactly on the target, which may lie whole turns away. A rotation toward an object
        // keeps the angle it has reached.
        if (!r.towardObject)
            m_angle = normalizeAngle(r.targetAngle);
    }
}

// Shared by zoom and pitch. While moves are disabled the frames still count down, but the value is
// left alone, even at the end.
void Y3DView::stepValueMove(CameraValueMove& move, float& value)
{
    ++move.elapsed;
    if (movesDisabled()) {
        if (move.elapsed >= move.frames)
            move.running = false;
        return;
    }
    if (move.elapsed <= move.frames)
        value = move.start + (move.target - move.start) *
                                 move.ease.valueAt(static_cast<float>(move.elapsed) / static_cast<float>(move.frames));
    if (move.elapsed >= move.frames) {
        // Writes the target itself, so the result doesn't depend on rounding in the ease curve.
        value = move.target;
        move.running = false;
    }
}

// Zoom and pitch step first and run alongside the others; then either the rotation or the path
// steps, the rotation having priority. The position before that step is kept in m_previousPivot.
// The result is also true, with nothing stepped, while m_lockModePending is set.
bool Y3DView::stepCameraMovements()
{
    bool stepped = false;
    if (m_zoomMove.running) {
        stepValueMove(m_zoomMove, m_zoom);
        stepped = true;
    }
    if (m_pitchMove.running) {
        stepValueMove(m_pitchMove, m_fxPitch);
        stepped = true;
    }
    if (m_rotate.running) {
        m_previousPivot = m_position;
        stepRotation();
        return true;
    }
    if (m_path.moving) {
        m_previousPivot = m_position;
        stepPathMove(MoveFrameMs);
        return true;
    }
    return m_lockModePending || stepped;
}
