/*
 * Drives the game camera: a ground pivot, angle, pitch and zoom become a camera transform that is
 * held inside the map and above the ground, and the scene is drawn through it. Changes of state
 * lead to setCameraTransform, which rebuilds the transform, clamps the pivot and marks the pick
 * cache stale. update steps the lock, scripted moves, shakes and height, and updateView then
 * records the transform, so that interpolateCamera can blend the last two until restoreCamera puts
 * the real one back. Picking and the screen conversions use the same camera and so follow whatever
 * transform it holds at that moment.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"

#include "BaseLib/LineSeg.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RegionClip.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/CameraShakeSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float ViewDegreesToRadians = PI / 180.0f;
// Far planes and zoom: the wide far plane above this zoom.
constexpr double WideFarZoom = 1.05;
// The far plane also moves out when m_fxPitch falls below this.
constexpr float WideFarFxPitch = 0.95f;
// The constraint rays sample the edges every this many world units.
constexpr float EdgeSampleStep = 10.0f;
// A negative reach moves the pivot limits outward, 1000 units past each map edge, instead of
// inward.
constexpr float DebugEdgeReach = -1000.0f;
constexpr float GroundNearReach = 40.0f;
// Added to each lift so that rounding does not leave the eye just under the limit again.
constexpr float ClearanceLiftExtra = 0.01f;
// The pull towards a locked object grows by this per update, so it takes about 20 updates to reach
// its full value of 1.
constexpr float LockEaseStep = 0.05f;
// Turns the lock distance into a pull: a distance of 10 gives 0.1 of the way per update.
constexpr float TetherPull = 0.01f;
constexpr float AirTurnRate = 0.1f;
// Distance behind a locked drawable, in multiples of its radius.
constexpr float LockDrawableReach = 4.5f;
constexpr float LockDrawableEase = 0.1f;
// Smaller zoom steps are dropped, so the height adjustment comes to rest and stops asking for
// rebuilds.
constexpr float ZoomChangeFloor = 0.0001f;
constexpr float ShakeFloor = 0.01f;
// Pixels that a scroll delta of 1 stands for.
constexpr float ScrollReach = 250.0f;
// At file scope, so all views share it. A negative value means that no lock is being eased.
float lockEaseValue = -1.0f;

bool isFinitePoint(const Coord3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

const GlobalData* viewGlobals()
{
    return TheWritableGlobalData;
}

bool isFiniteTransform(const Matrix3D& m)
{
    for (const Vector4& row : m.Row)
        if (!std::isfinite(row.X) || !std::isfinite(row.Y) || !std::isfinite(row.Z) || !std::isfinite(row.W))
            return false;
    return true;
}

Vector3 viewVector(const Coord3D& c)
{
    return Vector3(c.x, c.y, c.z);
}

} // namespace

float Y3DView::lockEase()
{
    return lockEaseValue;
}

Y3DView::Y3DView()
{
    m_pickCache.reserve(PICK_CACHE_RESERVE);
    computeCameraOffset(-1.0f);
}

Y3DView::~Y3DView()
{
    if (m_camera != nullptr)
        m_camera->Release_Ref();
    if (m_interfaceCamera != nullptr)
        m_interfaceCamera->Release_Ref();
}

// Wraps an angle into -PI to PI by whole turns, so 4 becomes about -2.28. Values that are not
// finite or lie beyond ANGLE_LIMIT give 0: for huge values a turn would be lost to rounding and
// the loops below would not end.
float Y3DView::normalizeAngle(float angle)
{
    if (!std::isfinite(angle) || angle < -ANGLE_LIMIT || angle > ANGLE_LIMIT)
        return 0.0f;
    while (angle > PI)
        angle -= TWO_PI;
    while (angle < -PI)
        angle += TWO_PI;
    return angle;
}

float Y3DView::groundHeight(float x, float y) const
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// Offset of the eye from the pivot before rotation. A negative pivot height stands for the
// construction, where the offset height is the camera height alone.
void Y3DView::computeCameraOffset(float pivotHeight)
{
    const GlobalData* d = viewGlobals();
    const float height = d != nullptr ? d->cameraHeight : 0.0f;
    const float pitch = (d != nullptr ? d->cameraPitch : 0.0f) * ViewDegreesToRadians;
    const float yaw = (d != nullptr ? d->cameraYaw : 0.0f) * ViewDegreesToRadians;
    // With a camera height of 300, a pivot height of 20 and a pitch of 45 degrees, Z is 320 and Y
    // is -320; a yaw of 0 leaves X at 0.
    m_cameraOffset.Z = pivotHeight < 0.0f ? height : pivotHeight + height;
    const float tanPitch = std::tan(pitch);
    // A pitch of 0 would put the eye infinitely far behind: it stays over the pivot instead.
    m_cameraOffset.Y = tanPitch != 0.0f ? -(m_cameraOffset.Z / tanPitch) : 0.0f;
    m_cameraOffset.X = -(std::tan(yaw) * m_cameraOffset.Y);
}

void Y3DView::init()
{
    View::init();
    SubsystemInterface::setName("Y3DView");
    m_position = {870.0f, 770.0f, 0.0f};
    if (m_camera == nullptr)
        m_camera = new CameraClass();
    // The view plane has to stand before the transform is set, because the pivot limits computed
    // there come from rays through that plane.
    updateViewPlane();
    setCameraTransform();
    if (m_interfaceCamera == nullptr)
        m_interfaceCamera = new CameraClass();
    Matrix3D placement;
    placement.Set_Translation(Vector3(0.0f, 0.0f, 1.0f));
    m_interfaceCamera->Set_Transform(placement);
    // A fixed plane of 2 by 1.5 units, a 4:3 shape. It does not follow the view's size; draw uses
    // it for the interface scene.
    m_interfaceCamera->Set_View_Plane(Vector2(-1.0f, -0.75f), Vector2(1.0f, 0.75f));
    m_interfaceCamera->Set_Clip_Planes(0.995f, 2.0f);
    // The limits just computed are dropped, so the next setCameraTransform works them out anew
    // from the state at that time.
    m_constraintsValid = false;
    m_constraintAngle = 0.0f;
    if (const GlobalData* d = viewGlobals())
        m_scrollAmountCutoff = d->scrollAmountCutoff;
}

void Y3DView::reset()
{
    View::reset();
    setTimeMultiplier(1);
    // The default angle, pitch and zoom at once, where the camera stands; no move runs on.
    stopMoves(false);
    m_freezeTime = false;
    setAngleAndPitchToDefault();
    // This must come before the default zoom, which is a height divided by the offset that
    // updatePivotHeight recomputes.
    updatePivotHeight();
    setZoomToDefault();
    m_filter = 4;
    m_guardBandBias = {0.0f, 0.0f};
}

// Drops the path, rotate, zoom and pitch moves where they stand, without jumping to their ends.
// With keepWaypointFlag, as setPitch passes it, a waypoint already passed can still be read
// through takeWaypointPassed. A zoom or pitch move running alone does not release m_freezeTime.
void Y3DView::stopMoves(bool keepWaypointFlag)
{
    if (!keepWaypointFlag)
        m_waypointPassed = false;
    m_lockModePending = false;
    // A move stopped here has ended: game time no longer waits for it.
    if (m_path.moving || m_rotate.running)
        m_freezeTime = false;
    m_path.moving = false;
    m_rotate.running = false;
    m_zoomMove.running = false;
    m_pitchMove.running = false;
}

// Reading clears the flag, so each passed waypoint is reported to one caller only.
bool Y3DView::takeWaypointPassed()
{
    const bool passed = m_waypointPassed;
    m_waypointPassed = false;
    return passed;
}

// From here on zoom narrows the field of view in buildCameraTransform instead of scaling the eye's
// distance. The updateView at the end runs a whole update, with the moves and the drawing of
// drawables in view that belong to it.
void Y3DView::enableFieldOfViewZoom()
{
    m_fieldOfViewZoom = true;
    m_fxPitch = 1.0f;
    updateView();
}

void Y3DView::disableFieldOfViewZoom()
{
    m_fieldOfViewZoom = false;
    m_fxPitch = 1.0f;
    // buildCameraTransform writes the field of view only while this mode is on, so the default has
    // to come back before the plane is rebuilt.
    m_fieldOfView = DEFAULT_FIELD_OF_VIEW;
    updateViewPlane();
    setCameraTransform();
    updateView();
}

// Takes the ground under the pivot, up to PIVOT_HEIGHT_CAP, as the new pivot height. The camera
// offset and the pivot limits both depend on it, so both are renewed before the transform is
// rebuilt.
void Y3DView::updatePivotHeight()
{
    m_pivotHeight = std::min(groundHeight(m_position.x, m_position.y), PIVOT_HEIGHT_CAP);
    computeCameraOffset(m_pivotHeight);
    m_constraintsValid = false;
    setCameraTransform();
}

// ---- the camera transform ----

void Y3DView::buildCameraTransform(Matrix3D& transform)
{
    // More than a calculation: each call advances the camera shakers by one frame, in
    // field-of-view mode it rewrites m_fieldOfView, m_fxPitch and the view plane, and in slave
    // mode it overwrites m_position. The steps are pivot, zoom, pitch and angle, the m_fxPitch
    // correction, clearance, shakers and slave transform, each working on the result of the one
    // before.
    const float g = m_pivotHeight;
    const float zoom = getZoom();
    const float angle = getAngle();
    const float pitch = getPitch();
    const float zc = std::min(1.0f, zoom);

    Coord2D pivot{m_position.x + m_shakeOffset.x, m_position.y + m_shakeOffset.y};
    if (m_constraintsValid) {
        // The limits are stored as low x, low y, high x, high y. std::clamp needs its bounds in
        // order, so the max makes crossed limits collapse to the low one. The shake is already in
        // the pivot, so a shake cannot push the view past the limits either.
        pivot.x = std::clamp(pivot.x, m_constraint[0], std::max(m_constraint[0], m_constraint[2]));
        pivot.y = std::clamp(pivot.y, m_constraint[1], std::max(m_constraint[1], m_constraint[3]));
    }

    Vector3 o = m_cameraOffset;
    // Normally zoom scales the whole offset, so the eye moves nearer or farther along the same
    // line.
    if (!m_fieldOfViewZoom) {
        o *= zoom;
    } else {
        // Here the eye keeps its offset and the field shrinks with the square of the zoom: zoom
        // 0.8 gives 0.64 of the base field. The factor is held between 0.5 and 1, so a zoom beyond
        // 1 changes nothing.
        const float s = std::max(0.5f, zc);
        m_fieldOfView = s * s * BASE_FIELD_OF_VIEW;
        updateViewPlane();
    }
    // The offset height counts from height zero and not from the pivot, so the offset is shortened
    // to make the unpitched eye end at o.Z. With o.Z 320 and g 20, f is 0.9375 and the eye stands
    // at 20 + 300 = 320.
    const float f = o.Z != 0.0f ? 1.0f - g / o.Z : 1.0f;
    // Pitch turns the offset about the X axis first and the angle then turns it about the
    // vertical. In the other order the pitch axis would not follow the angle.
    const float yPitched = std::cos(pitch) * o.Y - std::sin(pitch) * o.Z;
    const float zPitched = std::sin(pitch) * o.Y + std::cos(pitch) * o.Z;
    const float xTurned = std::cos(angle) * o.X - std::sin(angle) * yPitched;
    const float yTurned = std::sin(angle) * o.X + std::cos(angle) * yPitched;
    Vector3 eye(pivot.x + f * xTurned, pivot.y + f * yTurned, g + f * zPitched);
    Vector3 target(pivot.x, pivot.y, g);

    if (m_fieldOfViewZoom) {
        // The display is never letterboxed here: the letterbox belongs to the display's frame.
        const float s = std::max(0.5f, zc);
        // At s = 0.5 the eye drops to 0.75 of its height and m_fxPitch becomes 0.625; at s = 1
        // both factors are 1 and nothing changes.
        eye.Z *= 0.5f * s + 0.5f;
        m_fxPitch = 0.75f * s + 0.25f;
    }
    // The eye's horizontal distance is divided by m_fxPitch, so a value over 1 brings the eye
    // closer above the target and steepens the view.
    if (m_fieldOfViewZoom || m_fxPitch > 1.0f) {
        eye.X = target.X + (eye.X - target.X) / m_fxPitch;
        eye.Y = target.Y + (eye.Y - target.Y) / m_fxPitch;
    } else {
        // Below 1 the eye stays and the target rises towards its height, which flattens the view.
        // With the eye at 320, the target at 20 and a value of 0.5, the target goes to 170; at 0
        // the view is level, and below 0 it looks upward.
        target.Z = eye.Z - (eye.Z - target.Z) * m_fxPitch;
    }
    Matrix3D::Look_At(transform, eye, target, 0.0f);

    // Clearance: lift the eye until neither it nor the near clip rectangle dips under the ground.
    m_lastClearanceLifts = 0;
    const float clearance = viewGlobals() != nullptr ? viewGlobals()->cameraClearance : 2.0f;
    if (clearance > 0.0f && TheTerrainLogic != nullptr && m_camera != nullptr) {
        const float limit = clearance + RenderDevice::Get_Terrain_Displacement();
        float nearClip = 0.0f;
        float farClip = 0.0f;
        m_camera->Get_Clip_Planes(nearClip, farClip);
        Vector2 planeMin;
        Vector2 planeMax;
        m_camera->Get_View_Plane(planeMin, planeMax);
        // Every lift changes the direction to the fixed target and so tilts the near rectangle,
        // which can bring another corner too low. That is why the test repeats, up to
        // CLEARANCE_PASSES times.
        for (int pass = 0; pass < CLEARANCE_PASSES; ++pass) {
            // The largest shortfall below the limit over all samples. The eye itself counts first,
            // then a grid of 5 by 5 points on the near rectangle.
            float deepest = limit - (transform.Get_Translation().Z - groundHeight(eye.X, eye.Y));
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    // The camera looks along its local -Z, and the view plane is given for
                    // distance 1, so its corners are scaled by the near distance.
                    const Vector3 local(
                        (planeMin.X + (planeMax.X - planeMin.X) * static_cast<float>(i) / 4.0f) * nearClip,
                        (planeMin.Y + (planeMax.Y - planeMin.Y) * static_cast<float>(j) / 4.0f) * nearClip, -nearClip);
                    const Vector3 sample = transform.Transform_Vector(local);
                    deepest = std::max(deepest, limit - (sample.Z - groundHeight(sample.X, sample.Y)));
                }
            // Written as a negated comparison so that a shortfall that is not a number ends the
            // loop too.
            if (!(deepest > 0.0f))
                break;
            // With a limit of 2 and a sample only 1.5 above the ground, the shortfall is 0.5 and
            // the eye rises by 0.51.
            eye.Z += deepest + ClearanceLiftExtra;
            Matrix3D::Look_At(transform, eye, target, 0.0f);
            ++m_lastClearanceLifts;
        }
    }

    // Camera shakers, at the eye.
    CameraShakeSystemClass& shakes = CameraShakeSystem();
    shakes.Advance(CameraShakeSystemClass::FRAME_SECONDS);
    m_shakeAngles =
        shakes.Has_Shakers() ? shakes.Sum_Rotations(transform.Get_Translation()) : Vector3(0.0f, 0.0f, 0.0f);
    // The rotations come after the clearance test, so the lifts are measured on the unshaken view.
    transform.Rotate_X(m_shakeAngles.X);
    transform.Rotate_Y(m_shakeAngles.Y);
    transform.Rotate_Z(m_shakeAngles.Z);

    if (m_slaveMode) {
        Matrix3D slave;
        // When the slave transform is no longer available the mode ends, and the transform built
        // above is used in the same call.
        if (!slaveTransform(slave)) {
            m_slaveMode = false;
        } else {
            transform = slave;
            const Vector3 at = slave.Get_Translation();
            m_position = {at.X, at.Y, at.Z};
        }
    }
}

// Rebuilds the camera from the view's state, in two passes when the pivot limits are stale: the
// limits are read off rays through the camera, so it needs a provisional transform first.
// m_cameraChanged makes screenToTerrain drop its cached picks, and it is set even when there is no
// camera yet.
void Y3DView::setCameraTransform()
{
    m_cameraChanged = true;
    ++m_transformRebuilds;
    if (m_camera == nullptr)
        return;
    float farClip = FAR_CLIP;
    if (m_fieldOfViewZoom) {
        // An m_fxPitch of 0.8 moves the far plane out to 1.25 times FAR_CLIP.
        if (m_fxPitch < WideFarFxPitch)
            farClip = FAR_CLIP / m_fxPitch;
    } else if ((viewGlobals() != nullptr && viewGlobals()->drawEntireTerrain) || m_fxPitch < WideFarFxPitch ||
               static_cast<double>(getZoom()) > WideFarZoom) {
        farClip = FAR_CLIP_WIDE;
    }
    m_camera->Set_Clip_Planes(NEAR_CLIP, farClip);

    Matrix3D transform;
    // A transform that is not finite (a degenerate state) never reaches the camera: it keeps its last.
    if (!m_constraintsValid || m_constraintAngle != getAngle()) {
        // A changed angle leads here by itself through m_constraintAngle. Code that changes zoom
        // or height has to clear m_constraintsValid to get new limits.
        buildCameraTransform(transform);
        if (isFiniteTransform(transform))
            m_camera->Set_Transform(transform);
        calcCameraAreaConstraints();
    }
    if (m_constraintsValid) {
        // buildCameraTransform clamps only its own copy of the pivot. The stored one is clamped
        // here, or it could drift ever farther outside and would have to travel all the way back
        // before the view moved.
        m_position.x = std::clamp(m_position.x, m_constraint[0], std::max(m_constraint[0], m_constraint[2]));
        m_position.y = std::clamp(m_position.y, m_constraint[1], std::max(m_constraint[1], m_constraint[3]));
    }
    buildCameraTransform(transform);
    if (isFiniteTransform(transform))
        m_camera->Set_Transform(transform);
    // The terrain's drawn window follows the camera.
    if (TheTerrainRenderObject != nullptr) {
        // The iterator belongs to the scene and has to be handed back to it after trackCamera.
        SceneIterator* lights = m_scene != nullptr ? m_scene->createLightIterator() : nullptr;
        TheTerrainRenderObject->trackCamera(m_camera, lights);
        if (lights != nullptr)
            m_scene->destroyLightIterator(lights);
    }
}

// Lowest ground on a straight line, sampled at both ends and about every EdgeSampleStep units
// between. A line of 95 units is cut into 9 steps of about 10.6 units; a very short one still gets
// one step.
float Y3DView::minGroundAlongLine(const Coord2D& start, const Coord2D& end) const
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const int32_t steps = std::max(1, static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) / EdgeSampleStep));
    float lowest = groundHeight(start.x, start.y);
    for (int32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        lowest = std::min(lowest, groundHeight(start.x + dx * t, start.y + dy * t));
    }
    return lowest;
}

// Highest of five ground samples, the point itself and the corners of a square of 80 units around
// it. A narrow peak between the samples is missed.
float Y3DView::maxGroundNear(float x, float y) const
{
    float highest = groundHeight(x, y);
    highest = std::max(highest, groundHeight(x + GroundNearReach, y - GroundNearReach));
    highest = std::max(highest, groundHeight(x - GroundNearReach, y - GroundNearReach));
    highest = std::max(highest, groundHeight(x + GroundNearReach, y + GroundNearReach));
    highest = std::max(highest, groundHeight(x - GroundNearReach, y + GroundNearReach));
    return highest;
}

// Computes how far the pivot may go so that the lower part of the view stays about within the map.
// For each edge it measures the ground distance from the view's middle to a point 95 percent down
// the screen and moves that edge inward by it. On a map from 0 to 1000 with a reach of 150 on both
// sides, the pivot's x stays between 150 and 850. It needs the camera's transform and view plane
// to be set already.
void Y3DView::calcCameraAreaConstraints()
{
    if (TheTerrainLogic == nullptr || m_camera == nullptr)
        return;
    Region3D extent;
    TheTerrainLogic->getExtent(extent);
    const float g = m_pivotHeight;
    const auto pixelAt = [this](float fx, float fy) {
        return PixelPoint{m_screenX + static_cast<int32_t>(std::lround(static_cast<float>(m_width) * fx)),
                          m_screenY + static_cast<int32_t>(std::lround(static_cast<float>(m_height) * fy))};
    };
    Vector3 start;
    Vector3 end;
    getPickRay(pixelAt(0.5f, 0.5f), start, end);
    const Vector3 middle = rayAtHeight(start, end, g);
    Vector3 lowStart;
    Vector3 lowEnd;
    getPickRay(pixelAt(0.5f, 0.95f), lowStart, lowEnd);

    const Coord2D lo{extent.lo.x, extent.lo.y};
    const Coord2D hi{extent.hi.x, extent.hi.y};
    // West, east, south and north, the order of reach below. m_constraint has another order, so
    // the indices differ where the two meet.
    const float edgeGround[4] = {minGroundAlongLine(lo, {lo.x, hi.y}), minGroundAlongLine({hi.x, lo.y}, hi),
                                 minGroundAlongLine(lo, {hi.x, lo.y}), minGroundAlongLine({lo.x, hi.y}, hi)};
    float reach[4]; // west, east, south, north
    for (int e = 0; e < 4; ++e) {
        // Lower ground lets the ray run farther before it lands and so gives a larger reach;
        // taking the lowest ground of the edge, and never more than the pivot height, errs towards
        // a wider margin.
        const Vector3 point = rayAtHeight(lowStart, lowEnd, std::min(edgeGround[e], g));
        reach[e] = std::hypot(point.X - middle.X, point.Y - middle.Y);
    }
    float ex = 0.0f;
    float ey = 0.0f;
    const float wide = TheDisplay != nullptr ? TheDisplay->wideScreenFactor() : 1.0f;
    if (wide > 1.0f) {
        Coord3D p;
        Coord3D q;
        const PixelPoint pp = pixelAt(0.95f, 0.95f);
        // On a wide display the sides show more ground. The extra margin is the ground distance
        // between 95 percent across and the place that same point would have without the widening:
        // for a factor of 1.5 that is 0.8 across.
        const PixelPoint qp = pixelAt(0.5f + 0.45f / wide, 0.95f);
        screenToWorldAtZ(&pp, &p, g);
        screenToWorldAtZ(&qp, &q, g);
        ex = std::fabs(p.x - q.x);
        ey = std::fabs(p.y - q.y);
    }
    if (viewGlobals() != nullptr && viewGlobals()->debugAI != 0) {
        // With AI debugging on, the pivot may leave the map.
        std::fill(std::begin(reach), std::end(reach), DebugEdgeReach);
        ex = ey = 0.0f;
    }
    m_constraint[0] = lo.x + reach[0] + ex;
    m_constraint[2] = hi.x - reach[1] - ex;
    m_constraint[1] = lo.y + reach[2] + ey;
    m_constraint[3] = hi.y - reach[3] - ey;
    if (zoomLimitInGame() > 1.0f) {
        // Zoomed far out, the margins can be wider than the map. With edges 0 and 1000 and a reach
        // of 600 on each side the limits cross at 600 and 400, and both become the middle, 500.
        if (m_constraint[0] > m_constraint[2])
            m_constraint[0] = m_constraint[2] = (lo.x + hi.x) * 0.5f;
        if (m_constraint[1] > m_constraint[3])
            m_constraint[1] = m_constraint[3] = (lo.y + hi.y) * 0.5f;
    }
    m_constraintsValid = true;
    // The limits hold for this angle only; setCameraTransform compares it to find out whether they
    // are stale.
    m_constraintAngle = getAngle();
}

// ---- setters ----

void Y3DView::lookAt(const Coord3D& position)
{
    if (!isFinitePoint(position))
        return;
    Coord3D target = position;
    // A point well above the ground, such as something in flight, would not appear in the middle
    // of the screen if the pivot went to the ground below it. The pivot goes instead to where the
    // line of sight through that point meets the terrain. Without a hit, the point's own x and y
    // are kept.
    if (m_camera != nullptr && m_terrain != nullptr && target.z > groundHeight(target.x, target.y) + 10.0f) {
        float nearClip = 0.0f;
        float farClip = 0.0f;
        m_camera->Get_Clip_Planes(nearClip, farClip);
        Vector3 centre;
        // The middle of the screen on the view plane; less the eye position it gives the viewing
        // direction.
        m_camera->Un_Project(centre, Vector2(0.0f, 0.0f));
        Vector3 direction = centre - m_camera->Get_Transform().Get_Translation();
        direction.Normalize();
        const Vector3 from = viewVector(target);
        CollisionResult result;
        RayCollisionQuery query(LineSegmentClass(from, from + direction * farClip), &result);
        if (m_terrain->Cast_Ray(query)) {
            const Vector3 hit = from + (direction * farClip) * result.Fraction;
            target.x = hit.X;
            target.y = hit.Y;
        }
    }
    // The stored z is not used as the pivot's height, which comes from m_pivotHeight.
    m_position = {target.x, target.y, 0.0f};
    stopMoves(false);
    setCameraTransform();
}

void Y3DView::scrollBy(const Coord2D& delta)
{
    if (delta.x == 0.0f && delta.y == 0.0f)
        return;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || m_camera == nullptr)
        return;
    // update reads this delta to tell fast scrolling from slow.
    m_lastScrollDelta = delta;
    const auto onPlane = [this](float px, float py) {
        float nx = 0.0f;
        float ny = 0.0f;
        pixelToNormalized(static_cast<int32_t>(px), static_cast<int32_t>(py), &nx, &ny, m_width, m_height);
        Vector3 point;
        m_camera->Un_Project(point, Vector2(nx, ny));
        return point;
    };
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    // Scrolling is measured in screen directions: two points some pixels apart are taken back into
    // the world, and the pivot moves by their horizontal difference. A delta of (1, 0) stands for
    // 250 pixels to the right at any camera angle. Running moves are not stopped, unlike in
    // lookAt.
    const Vector3 from = onPlane(w, h);
    const Vector3 to = onPlane(w + ScrollReach * delta.x, h + ScrollReach * delta.y);
    m_position.x += to.X - from.X;
    m_position.y += to.Y - from.Y;
    setCameraTransform();
}

void Y3DView::setAngle(float angle)
{
    // The pivot limits need no clearing here, because setCameraTransform notices the new angle
    // itself.
    m_angle = normalizeAngle(angle);
    stopMoves(false);
    setCameraTransform();
}

void Y3DView::setPitch(float pitch)
{
    View::setPitch(std::isfinite(pitch) ? pitch : 0.0f);
    stopMoves(true);
    setCameraTransform();
}

void Y3DView::setAngleAndPitchToDefault()
{
    View::setAngleAndPitchToDefault();
    m_fxPitch = 1.0f;
    setCameraTransform();
}

void Y3DView::setZoom(float zoom)
{
    if (!std::isfinite(zoom))
        return;
    m_zoom = std::max(zoom, m_minZoom);
    float upper = m_maxZoom;
    const float limit = zoomLimitInGame();
    // The eye's height is the offset height times the zoom, so a wanted height divided by the
    // offset height is a zoom. With ground at 50, a limit of 1.5, a maximum height of 300 and an
    // offset of 320, the second bound is (50 + 450) / 320, about 1.56.
    if (limit > 1.0f && TheTerrainLogic != nullptr && m_cameraOffset.Z != 0.0f)
        upper =
            std::max(limit * m_maxZoom,
                     (maxGroundNear(m_position.x, m_position.y) + limit * m_maxHeightAboveGround) / m_cameraOffset.Z);
    // The upper bound is applied last and so wins if it lies below the minimum zoom.
    m_zoom = std::min(m_zoom, upper);
    stopMoves(false);
    m_constraintsValid = false;
    setCameraTransform();
}

void Y3DView::setHeightAboveGround(float height)
{
    if (!std::isfinite(height))
        return;
    // Only the wanted height is stored. The zoom follows in later updates, which ease it towards
    // this height.
    m_heightAboveGround = height;
    if (m_zoomLimited)
        m_heightAboveGround =
            std::min(std::max(m_heightAboveGround, m_minHeightAboveGround), zoomLimitInGame() * m_maxHeightAboveGround);
    stopMoves(false);
    m_constraintsValid = false;
    setCameraTransform();
}

void Y3DView::setZoomToDefault()
{
    // Chooses the zoom that puts the eye at the maximum height above the highest ground nearby:
    // (300 + 20) / 320 gives 1. With an offset height of 0 the zoom stays as it was.
    if (m_cameraOffset.Z != 0.0f)
        m_zoom = (m_maxHeightAboveGround + maxGroundNear(m_position.x, m_position.y)) / m_cameraOffset.Z;
    m_heightAboveGround = m_maxHeightAboveGround;
    stopMoves(false);
    m_constraintsValid = false;
    setCameraTransform();
}

// Stores the defaults without moving the camera; setZoomToDefault applies the new maximum height.
// The angle is ignored, and the maximum never falls below the minimum height.
void Y3DView::setDefaultView(float pitch, float angle, float maxHeightScale)
{
    (void)angle;
    m_defaultPitch = pitch;
    const float ceiling = viewGlobals() != nullptr ? viewGlobals()->maxCameraHeight : 0.0f;
    m_maxHeightAboveGround = std::max(maxHeightScale * ceiling, m_minHeightAboveGround);
}

// A missing display, or one that reports no size yet, is replaced by the view's own width.
int32_t Y3DView::displayWidth() const
{
    return TheDisplay != nullptr && TheDisplay->width() > 0 ? static_cast<int32_t>(TheDisplay->width()) : m_width;
}

int32_t Y3DView::displayHeight() const
{
    return TheDisplay != nullptr && TheDisplay->height() > 0 ? static_cast<int32_t>(TheDisplay->height()) : m_height;
}

// The view plane from the field of view (its vertical extent following the aspect), then the rows
// under the view.
void Y3DView::updateViewPlane()
{
    if (m_camera == nullptr || m_width <= 0 || m_height <= 0)
        return;
    const int32_t fullWidth = std::max(1, displayWidth());
    // A view over half the display's width gets half the field of view.
    float fov = static_cast<float>(m_width) / static_cast<float>(fullWidth) * m_fieldOfView;
    const float wide = TheDisplay != nullptr ? TheDisplay->wideScreenFactor() : 1.0f;
    if (wide > 1.0f)
        fov = 2.0f * std::atan(std::tan(fov / 2.0f) * wide);
    m_camera->Set_Aspect_Ratio(static_cast<float>(m_width) / static_cast<float>(m_height));
    m_camera->Set_View_Plane(fov);
    applyBottomInset();
}

// Extends the view plane downward to cover the rows between the view and the bottom of the
// display, while the picture inside the view stays the same. A plane 1.5 high with 600 rows and an
// inset of 120 goes down by 0.3. It enlarges whatever plane is set, so it may run only once after
// each fresh plane from updateViewPlane.
void Y3DView::applyBottomInset()
{
    if (m_camera == nullptr || m_bottomInset <= 0 || m_height <= 0)
        return;
    m_camera->Set_Aspect_Ratio(static_cast<float>(m_width) / static_cast<float>(m_height));
    Vector2 planeMin;
    Vector2 planeMax;
    m_camera->Get_View_Plane(planeMin, planeMax);
    planeMin.Y -= (planeMax.Y - planeMin.Y) * static_cast<float>(m_bottomInset) / static_cast<float>(m_height);
    m_camera->Set_View_Plane(planeMin, planeMax);
}

void Y3DView::setWidth(int32_t width)
{
    View::setWidth(width);
    if (m_camera == nullptr || width <= 0)
        return;
    Vector2 viewportMin;
    Vector2 viewportMax;
    m_camera->Get_Viewport(viewportMin, viewportMax);
    // The viewport is given in fractions of the display: a view at x 100 with a width of 600 on a
    // display 800 wide ends at 0.875.
    viewportMax.X = static_cast<float>(m_screenX + width) / static_cast<float>(std::max(1, displayWidth()));
    m_camera->Set_Viewport(viewportMin, viewportMax);
    updateViewPlane();
}

void Y3DView::setHeight(int32_t height)
{
    View::setHeight(height);
    // The inset is worked out anew for each height and stays 0 unless the display needs side
    // margins and the view ends above its bottom. A height of 480 at the top of 600 rows gives
    // 120, and the viewport then reaches down to 1.
    m_bottomInset = 0;
    const int32_t fullHeight = displayHeight();
    if (TheDisplay != nullptr && TheDisplay->needsSideMargins() && m_screenY + height < fullHeight)
        m_bottomInset = fullHeight - (m_screenY + height);
    if (m_camera == nullptr || height <= 0)
        return;
    Vector2 viewportMin;
    Vector2 viewportMax;
    m_camera->Get_Viewport(viewportMin, viewportMax);
    viewportMax.Y =
        static_cast<float>(m_bottomInset + m_screenY + height) / static_cast<float>(std::max(1, fullHeight));
    m_camera->Set_Viewport(viewportMin, viewportMax);
    updateViewPlane();
}

void Y3DView::setScreenPosition(int32_t x, int32_t y)
{
    View::setScreenPosition(x, y);
    if (m_camera != nullptr) {
        Vector2 viewportMin;
        Vector2 viewportMax;
        m_camera->Get_Viewport(viewportMin, viewportMax);
        viewportMin = Vector2(static_cast<float>(x) / static_cast<float>(std::max(1, displayWidth())),
                              static_cast<float>(y) / static_cast<float>(std::max(1, displayHeight())));
        m_camera->Set_Viewport(viewportMin, viewportMax);
    }
    // The right and bottom edges and the inset depend on the position as well, so both sizes are
    // applied again.
    setWidth(m_width);
    setHeight(m_height);
}

void Y3DView::setCameraLock(ObjectID id)
{
    // While camera movements are disabled no new lock is taken, but INVALID_ID still gets through,
    // so an existing lock can be released.
    if (viewGlobals() != nullptr && viewGlobals()->disableCameraMovements && id != INVALID_ID)
        return;
    View::setCameraLock(id);
    m_lockModePending = false;
}

void Y3DView::setSnapMode(int32_t lockMode, float lockDistance)
{
    View::setSnapMode(lockMode, lockDistance);
    // While this is pending, update treats the camera as moving; stopMoves and setCameraLock clear
    // it.
    m_lockModePending = true;
}

Coord3D Y3DView::get3DCameraPosition() const
{
    if (m_camera == nullptr)
        return {};
    const Vector3 at = m_camera->Get_Transform().Get_Translation();
    return {at.X, at.Y, at.Z};
}

// Filter and mode can be set in either order, because the setup runs only once both are non-zero.
// If the setup refuses, the old mode comes back and the result is false.
bool Y3DView::setViewFilterMode(int32_t mode)
{
    const int32_t old = m_filterMode;
    m_filterMode = mode;
    if (m_filterMode != 0 && m_filter != 0 && !Y3DShaderManager::filterSetup(m_filter, m_filterMode)) {
        m_filterMode = old;
        return false;
    }
    return true;
}

// The counterpart of setViewFilterMode, with the same way back to the old filter when the setup
// refuses.
bool Y3DView::setViewFilter(int32_t filter)
{
    const int32_t old = m_filter;
    m_filter = filter;
    if (m_filterMode != 0 && m_filter != 0 && !Y3DShaderManager::filterSetup(m_filter, m_filterMode)) {
        m_filter = old;
        return false;
    }
    return true;
}

void Y3DView::setViewFilterPos(const Coord3D& position)
{
    Y3DShaderManager::viewFilterPosition = viewVector(position);
    Y3DShaderManager::viewFilterPositionPending = true;
}

void Y3DView::setFadeParameters(int32_t frames, int32_t direction)
{
    Y3DShaderManager::setFadeParameters(frames, direction);
}

// ---- shakes ----

void Y3DView::addCameraShake(const Coord3D& position, float radius, float duration, float amplitude)
{
    if (!isFinitePoint(position) || !std::isfinite(radius) || !std::isfinite(duration) || !std::isfinite(amplitude))
        return;
    CameraShakeSystem().Add_Shaker(position, radius, duration, amplitude);
}

void Y3DView::shakeAt(const Coord3D& position, int32_t shakeType)
{
    const GlobalData* d = viewGlobals();
    if (d == nullptr || !isFinitePoint(position))
        return;
    const float angle = getClientRandomReal(0.0f, TWO_PI);
    m_shakeDirection = {std::cos(angle), std::sin(angle)};
    float base = 0.0f;
    switch (shakeType) {
    case 0: base = d->shakeSubtleIntensity; break;
    case 1: base = d->shakeNormalIntensity; break;
    case 2: base = d->shakeStrongIntensity; break;
    case 3: base = d->shakeSevereIntensity; break;
    case 4: base = d->shakeCineExtremeIntensity; break;
    case 5: base = d->shakeCineInsaneIntensity; break;
    default: break;
    }
    const float distance = std::hypot(position.x - m_position.x, position.y - m_position.y);
    // The negated comparison also turns away a distance that is not a number, and the second test
    // keeps a range of 0 out of the division below.
    if (!(distance <= d->maxShakeRange) || !(d->maxShakeRange > 0.0f))
        return;
    // The strength falls off evenly with distance and adds to a shake already running, up to the
    // maximum. With a range of 300, a distance of 150 and a base of 2 it adds 1.
    m_shakeIntensity = std::min(m_shakeIntensity + (1.0f - distance / d->maxShakeRange) * base, d->maxShakeIntensity);
}

// ---- the per-frame update ----

bool Y3DView::isGameHeld() const
{
    // A script time freeze counts here but not in update's own test, so scripted moves go on while
    // time is frozen.
    return (TheScriptEngine != nullptr &&
            (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen())) ||
           (TheGameLogic != nullptr && TheGameLogic->isGamePaused());
}

// Follows the locked object for one update. Without a lock drawable it moves the pivot and reports
// through changed that a rebuild is due; with one it places the camera directly.
void Y3DView::updateCameraLock(bool& changed)
{
    if (m_cameraLock == INVALID_ID) {
        lockEaseValue = -1.0f;
        return;
    }
    // A lock ends the path move; the pending lock mode stays.
    m_path.moving = false;
    // The object can be destroyed while it is locked. It is looked up by ID each time, and the
    // lock is released once it is gone.
    Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_cameraLock) : nullptr;
    if (object == nullptr) {
        setCameraLock(INVALID_ID);
        setCameraLockDrawable(nullptr);
        lockEaseValue = -1.0f;
        return;
    }
    lockEaseValue = lockEaseValue < 0.0f ? LockEaseStep : std::min(1.0f, lockEaseValue + LockEaseStep);

    if (m_cameraLockDrawable == nullptr) {
        const Coord3D target = *object->getPosition();
        float x = m_position.x;
        float y = m_position.y;
        // A snap goes straight to the object. It holds for one update, as the flag is cleared
        // below.
        if (m_snapToLock) {
            x = target.x;
            y = target.y;
        } else {
            const float dx = target.x - x;
            const float dy = target.y - y;
            float pull = lockEaseValue;
            if (m_lockMode == LOCK_TETHER) {
                // Inside this radius the tether pulls with a fixed strength. Outside, the pull
                // grows with distance towards one half: at twice the radius it is (1 - 1/4) * 0.5
                // = 0.375.
                const float radius = viewGlobals() != nullptr ? viewGlobals()->partitionCellSize : 0.0f;
                const float distanceSquared = dx * dx + dy * dy;
                if (distanceSquared < radius * radius)
                    pull = m_lockDistance * TetherPull;
                else
                    pull = (1.0f - radius * radius / distanceSquared) * 0.5f;
            }
            x += dx * pull;
            y += dy * pull;
        }
        // The previous pivot is the start of the movement that pivotScreenMovement hands to the
        // screen filters, so it stays put while the game is held.
        if (!isGameHeld())
            m_previousPivot = m_position;
        m_position.x = x;
        m_position.y = y;
        if (m_lockMode == LOCK_FOLLOW && object->isUsingAirLocomotor() && object->getHeightAboveTerrain() > 0.0f) {
            const float wanted = normalizeAngle(object->getOrientation() - PI / 2.0f);
            // Normalising the difference makes the camera turn the short way round: from -3.0 to
            // 3.0 it is about -0.28 and not 6. A tenth of it is taken per update, or all of it on
            // a snap.
            const float difference = normalizeAngle(wanted - m_angle);
            m_angle = normalizeAngle(m_angle + (m_snapToLock ? difference : difference * AirTurnRate));
        }
        m_snapToLock = false;
        // The pivot takes the object's own height and not the ground's, so the view rises with an
        // aircraft.
        m_pivotHeight = object->getPosition()->z;
        changed = true;
        return;
    }

    // A lock on a drawable rides behind it, looking at its top.
    Coord3D position;
    float radius = 0.0f;
    Matrix3D transform;
    ObjectDrawInterface* draw = nullptr;
    // The module list ends with a null entry; the first module that offers a draw interface is
    // used.
    for (DrawModule* const* module = m_cameraLockDrawable->drawModules(); module != nullptr && *module != nullptr;
         ++module)
        if ((draw = (*module)->getObjectDrawInterface()) != nullptr)
            break;
    if (draw == nullptr || m_camera == nullptr || !draw->clientOnlyGetRenderObjInfo(&position, &radius, &transform))
        return;
    const Vector3 target(position.x, position.y, position.z + radius);
    // The wanted eye lies 4.5 radii back along the drawable's X axis, 45 units for a radius of 10.
    // The camera covers a tenth of the way there per update.
    const Vector3 wantedEye = target - transform.Get_X_Vector() * (LockDrawableReach * radius);
    const Vector3 eye = m_camera->Get_Transform().Get_Translation();
    Matrix3D camera;
    Matrix3D::Look_At(camera, eye + (wantedEye - eye) * LockDrawableEase, target, 0.0f);
    // changed is left alone, so this placement does not itself cause a rebuild from the pivot that
    // would overwrite it.
    m_camera->Set_Transform(camera);
}

void Y3DView::update()
{
    bool changed = false;
    bool moving = false;
    // The lock goes first, because it ends a path move that would otherwise be stepped below and
    // pull the pivot away from the object.
    updateCameraLock(changed);

    // Scripted moves step unless the script debug window holds the game or it is paused.
    const bool held = (TheScriptEngine != nullptr && TheScriptEngine->isHeldByDebugWindow()) ||
                      (TheGameLogic != nullptr && TheGameLogic->isGamePaused());
    if (!held && stepCameraMovements())
        moving = changed = true;
    if (m_lockModePending)
        moving = changed = true;

    if (m_shakeIntensity > ShakeFloor) {
        // The direction flips on every update, so the view jumps from side to side around the
        // pivot while the strength decays to the floor.
        m_shakeDirection = {-m_shakeDirection.x, -m_shakeDirection.y};
        m_shakeOffset = {m_shakeIntensity * m_shakeDirection.x, m_shakeIntensity * m_shakeDirection.y};
        m_shakeIntensity *= SHAKE_DECAY;
        changed = true;
    } else {
        m_shakeOffset = {0.0f, 0.0f};
        m_shakeIntensity = 0.0f;
    }
    // Shakers advance only inside buildCameraTransform, so the transform has to be rebuilt on
    // every update for as long as one lives.
    if (CameraShakeSystem().Has_Shakers())
        changed = true;

    m_terrainHeightUnderCamera = maxGroundNear(m_position.x, m_position.y);
    // With an offset of 320, a zoom of 1 and ground at 20, the camera stands 300 above the ground.
    m_currentHeightAboveGround = m_cameraOffset.Z * m_zoom - m_terrainHeightUnderCamera;

    const GlobalData* d = viewGlobals();
    if (TheTerrainLogic != nullptr && d != nullptr && TheInGameUI != nullptr && m_okToAdjustHeight &&
        !(TheGameLogic != nullptr && TheGameLogic->isGamePaused()) && m_cameraOffset.Z != 0.0f) {
        const bool replayCamera =
            TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY && d->useReplayCamera;
        // During a move or a replay camera the wanted height follows the actual one. Otherwise the
        // camera would slide back to its old height as soon as the move ended.
        if (moving || replayCamera)
            m_heightAboveGround = m_currentHeightAboveGround;
        // The zoom that would hold the wanted height over the present ground.
        const float wanted = (m_heightAboveGround + m_terrainHeightUnderCamera) / m_cameraOffset.Z;
        float step = 0.0f;
        if (TheInGameUI->isScrolling()) {
            const float scrolled = std::hypot(m_lastScrollDelta.x, m_lastScrollDelta.y);
            // Fast scrolling leaves the zoom alone, so the camera does not bob over every hill.
            // Slow scrolling, a camera below its minimum height, or one above an enforced maximum
            // is still corrected.
            const bool fast = scrolled >= m_scrollAmountCutoff && m_currentHeightAboveGround >= m_minHeightAboveGround;
            if (!fast ||
                (d->enforceMaxCameraHeight && m_currentHeightAboveGround > zoomLimitInGame() * m_maxHeightAboveGround))
                step = (wanted - m_zoom) * d->cameraAdjustSpeed;
        } else if (!moving) {
            // Each update takes a share of the remaining difference: from 1.0 towards 1.2 at a
            // speed of 0.1 the first step is 0.02.
            step = -(m_zoom - wanted) * d->cameraAdjustSpeed;
        }
        if (std::fabs(step) >= ZoomChangeFloor) {
            m_zoom += step;
            changed = true;
        }
    }

    if (TheScriptEngine == nullptr || !TheScriptEngine->skipDrawForDebugWindow()) {
        if (changed || m_slaveMode)
            setCameraTransform();
        const uint32_t syncTime = YY3D::Get_Sync_Time();
        // update can run more than once at the same sync time, for instance through
        // enableFieldOfViewZoom; the drawables are then drawn only once.
        if (syncTime != m_lastSyncTime && TheGameClient != nullptr) {
            m_lastSyncTime = syncTime;
            WorldBox region;
            getAxisAlignedViewRegion(region);
            // The drawables in view are drawn: each poses its render objects for this frame. Their
            // client update runs once per logic frame in the game client's drawable pass, not here.
            TheGameClient->forEachDrawableInBox(
                &region, [](Drawable* drawable, void*) { drawable->draw(); }, nullptr);
        }
    }
}

void Y3DView::updateView()
{
    update();
    // While interpolated, the camera holds a blended transform, which must not be recorded as a
    // real frame.
    if (m_camera == nullptr || m_interpolated)
        return;
    // The first recorded frame stands for its predecessor too, so both start out equal. The count
    // stops at 2, which is what interpolateCamera waits for.
    m_previousFrameTransform = m_frameTransformCount > 0 ? m_currentFrameTransform : m_camera->Get_Transform();
    m_currentFrameTransform = m_camera->Get_Transform();
    m_frameTransformCount = std::min(m_frameTransformCount + 1, 2);
}

void Y3DView::draw()
{
    if (m_camera == nullptr || m_scene == nullptr)
        return;
    RenderDevice::Begin_View(m_screenX, m_screenY, m_width, m_height);
    if (auto* terrain = dynamic_cast<BaseHeightMapRenderObjClass*>(m_terrain))
        if (Y3DShroud* shroud = terrain->getShroud())
            shroud->render(m_camera);

    // A screen filter wraps the scene: it may draw the scene itself and names the scene's pass.
    const bool filtering =
        m_filterMode != 0 && m_filter >= Y3DShaderManager::FT_BW && m_filter <= Y3DShaderManager::FT_DEFAULT;
    bool filterActive = false;
    bool skipScene = false;
    int32_t customPass = 0;
    Drawable* locked = nullptr;
    if (filtering) {
        // The filter reports through its arguments whether it replaces the scene's rendering and
        // which pass the scene should use.
        filterActive = Y3DShaderManager::filterPreRender(m_filter, skipScene, customPass);
        // The drawable the camera is locked to is left out of the scene and drawn alone after the
        // filter, so the effect does not cover it.
        if (!skipScene && getCameraLock() != INVALID_ID)
            locked = getCameraLockDrawable();
        if (locked != nullptr)
            locked->setHidden(true);
    }
    if (!skipScene) {
        m_scene->setPassMode(filterActive ? customPass : 0);
        if (m_wireFrameNow)
            m_scene->Set_Extra_Pass_Polygon_Mode(SceneClass::EXTRA_PASS_CLEAR_LINE);
        m_scene->renderWithCamera(m_camera);
        // The scene keeps this mode between calls, so it is switched off again after each
        // rendering.
        m_scene->Set_Extra_Pass_Polygon_Mode(SceneClass::EXTRA_PASS_DISABLE);
    }
    // A wire-frame request takes effect from the next drawn frame.
    m_wireFrameNow = m_wireFrameRequested;

    bool extraPass = false;
    if (filtering) {
        float movement[2] = {0.0f, 0.0f};
        pivotScreenMovement(movement);
        bool goesOn = false;
        if (filterActive)
            goesOn = Y3DShaderManager::filterPostRender(m_filter, m_filterMode, movement, extraPass);
        if (locked != nullptr) {
            // It must be visible again before it is rendered by itself.
            locked->setHidden(false);
            RenderInfoClass info(*m_camera);
            // The drawable is rendered outside renderWithCamera, so the camera is applied by hand.
            m_camera->Apply();
            Drawable* const alone[1] = {locked};
            m_scene->renderDrawables(info, 1, alone);
        }
        // A filter that reports its end, or one that did not become active, is replaced by the
        // default filter and mode.
        if (!goesOn) {
            m_filter = Y3DShaderManager::FT_DEFAULT;
            m_filterMode = FILTER_MODE_DEFAULT;
        }
        // The filter can ask for the scene once more, with the plain pass, and is then run over it
        // again. A further request lands in again and is not followed, so there are at most two
        // rounds.
        if (extraPass) {
            RenderDevice::Clear(false, true, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
            m_scene->setPassMode(0);
            m_scene->renderWithCamera(m_camera);
            bool again = false;
            Y3DShaderManager::filterPostRender(m_filter, m_filterMode, movement, again);
        }
    }
    RenderDevice::End_View(m_screenX, m_screenY, m_width, m_height);

    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && data->debugAI != 0 && TheDisplay != nullptr && TheAI != nullptr)
        if (const Pathfinder* pathfinder = TheAI->getPathfinder())
            if (const Path* path = pathfinder->getDebugPath()) {
                std::vector<Coord3D> nodes;
                for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext())
                    nodes.push_back(node->getPosition());
                drawDebugPath(
                    nodes, nullptr,
                    [this](const Coord3D& at, PixelPoint& pixel) { return worldToScreen(&at, &pixel) == 0; },
                    PixelRegion{{m_screenX, m_screenY}, {m_screenX + m_width, m_screenY + m_height}}, *TheDisplay);
            }

    // The drawables' overlays over the picture, then the group numbers they deferred.
    if (TheGameClient != nullptr) {
        WorldBox region;
        getAxisAlignedViewRegion(region);
        // The count starts at zero here because drawDrawableCallback adds to it for each drawable
        // it accepts.
        TheGameClient->resetRenderedObjectCount();
        TheGameClient->forEachDrawableInBox(&region, &Y3DView::drawDrawableCallback, this);
        TheGameClient->flushGroupNumberDrawables();
    }
    // Rendered last, so the interface scene lies over the world and its overlays.
    if (m_interfaceScene != nullptr && m_interfaceCamera != nullptr)
        YY3D::Render(*m_interfaceScene, *m_interfaceCamera);
}

// Static, so the view arrives through the user pointer. Hidden drawables are neither painted nor
// counted; nor is any drawable while m_fxPitch is negative, when the view looks upward.
void Y3DView::drawDrawableCallback(Drawable* drawable, void* view)
{
    auto* self = static_cast<Y3DView*>(view);
    if (drawable == nullptr || self == nullptr || drawable->isHidden() || drawable->isHiddenByStealth() ||
        drawable->isShroudHidden() || self->getFXPitch() < 0.0f)
        return;
    drawable->paintIconsAndBars();
    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && data->showTerrainNormals && TheTerrainLogic != nullptr && TheDisplay != nullptr) {
        constexpr uint32_t YELLOW = 0xFFFFFF00u;
        const Coord3D* at = drawable->getPosition();
        Coord3D normal{};
        const Coord3D ground{at->x, at->y, TheTerrainLogic->getGroundHeight(at->x, at->y, &normal)};
        // The line runs from the ground point to 20 times its normal, and is drawn only if both
        // ends are on the screen.
        const Coord3D tip{ground.x + 20.0f * normal.x, ground.y + 20.0f * normal.y, ground.z + 20.0f * normal.z};
        ICoord2D from{};
        ICoord2D to{};
        if (self->worldToScreen(&ground, &from) == 0 && self->worldToScreen(&tip, &to) == 0)
            TheDisplay->drawLine(from.x, from.y, to.x, to.y, 1.0f, YELLOW);
    }
    if (TheGameClient != nullptr)
        TheGameClient->incrementRenderedObjectCount();
}

// Gives the pivot's last movement in normalised screen units. Both pivots are projected with the
// current camera and at the same height, so only horizontal movement counts. It stays at zero
// unless both are inside the frustum.
void Y3DView::pivotScreenMovement(float movement[2])
{
    movement[0] = movement[1] = 0.0f;
    if (m_camera == nullptr)
        return;
    const Vector3 before(m_previousPivot.x, m_previousPivot.y, m_pivotHeight);
    const Vector3 now(m_position.x, m_position.y, m_pivotHeight);
    Vector3 a;
    Vector3 b;
    if (m_camera->Project(a, before) != CameraClass::INSIDE_FRUSTUM ||
        m_camera->Project(b, now) != CameraClass::INSIDE_FRUSTUM)
        return;
    movement[0] = b.X - a.X;
    movement[1] = b.Y - a.Y;
}

// Draws a path as yellow lines: a small square at the first node, a dash at each later one, made a
// cross at the last, and a red cross at the goal if there is one. The projection is passed in, so
// the drawing does not depend on a view.
void Y3DView::drawDebugPath(const std::vector<Coord3D>& nodes, const Coord3D* goal,
                            const std::function<bool(const Coord3D&, PixelPoint&)>& project, const PixelRegion& region,
                            Display& display)
{
    constexpr uint32_t YELLOW = 0xFFFFFF00u;
    constexpr uint32_t RED = 0xFFFF0000u;
    constexpr int32_t PIECES = 10;
    if (nodes.empty() || !project)
        return;
    // The right and bottom edges are outside, so regions side by side share no pixel.
    const auto inside = [&](const PixelPoint& p) {
        return p.x >= region.lo.x && p.x < region.hi.x && p.y >= region.lo.y && p.y < region.hi.y;
    };
    PixelPoint first{};
    if (project(nodes.front(), first) && inside(first))
        display.drawOpenRect(first.x - 3, first.y - 3, 6, 6, 1.0f, YELLOW);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const Coord3D& a = nodes[i];
        const Coord3D& b = nodes[i + 1];
        // Each leg is cut into ten pieces, so a leg that runs far off the screen still shows its
        // visible part. A piece is left out when neither end is inside, even if its middle would
        // cross a corner.
        for (int32_t piece = 0; piece < PIECES; ++piece) {
            const float t0 = static_cast<float>(piece) / PIECES;
            const float t1 = static_cast<float>(piece + 1) / PIECES;
            const Coord3D from{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0, a.z + (b.z - a.z) * t0};
            const Coord3D to{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1, a.z + (b.z - a.z) * t1};
            PixelPoint p0{};
            PixelPoint p1{};
            const bool in0 = project(from, p0) && inside(p0);
            const bool in1 = project(to, p1) && inside(p1);
            if (!in0 && !in1)
                continue;
            ICoord2D c0{};
            ICoord2D c1{};
            // The clip region includes its last pixel, so its upper bounds are one less than the
            // exclusive ones used above.
            const IRegion2D clip{region.lo, {region.hi.x - 1, region.hi.y - 1}};
            if (clipLineToRegion(p0, p1, c0, c1, clip))
                display.drawLine(c0.x, c0.y, c1.x, c1.y, 1.0f, YELLOW);
        }
        PixelPoint mark{};
        if (project(b, mark) && inside(mark)) {
            display.drawLine(mark.x - 4, mark.y, mark.x + 3, mark.y, 1.0f, YELLOW);
            // The end of the last leg gets the upright stroke that turns its dash into a cross.
            if (i + 2 == nodes.size())
                display.drawLine(mark.x, mark.y - 4, mark.x, mark.y + 3, 1.0f, YELLOW);
        }
    }
    PixelPoint g{};
    // The goal is drawn wherever it projects to, without the region test.
    if (goal != nullptr && project(*goal, g)) {
        display.drawLine(g.x - 3, g.y, g.x + 3, g.y, 1.0f, RED);
        display.drawLine(g.x, g.y - 3, g.x, g.y + 3, 1.0f, RED);
    }
}

void Y3DView::drawView()
{
    draw();
}

void Y3DView::setLocation(const ViewLocation* location)
{
    // Only a location marked valid is tested for finite coordinates; null and invalid ones go on
    // to the base class.
    if (location != nullptr && location->valid && !isFinitePoint(location->position))
        return;
    View::setLocation(location);
}

// Puts a blend of the last two recorded frames on the camera for drawing, 0 giving the older and 1
// the newer. Each successful call needs a restoreCamera afterwards; until then further calls do
// nothing and updateView records nothing.
void Y3DView::interpolateCamera(float fraction)
{
    if (m_camera == nullptr || m_interpolated || m_frameTransformCount < 2)
        return;
    const Vector3 jump = m_currentFrameTransform.Get_Translation() - m_previousFrameTransform.Get_Translation();
    // A jump this long is a cut to another place, and blending would sweep the view across the
    // map. The negation also rejects a length that is not a number.
    if (!(jump.Length() < INTERPOLATION_JUMP))
        return;
    m_savedTransform = m_camera->Get_Transform();
    Matrix3D blended;
    Matrix3D::Lerp(m_previousFrameTransform, m_currentFrameTransform, std::clamp(fraction, 0.0f, 1.0f), blended);
    m_camera->Set_Transform(blended);
    m_interpolated = true;
}

void Y3DView::restoreCamera()
{
    if (!m_interpolated || m_camera == nullptr)
        return;
    m_camera->Set_Transform(m_savedTransform);
    m_interpolated = false;
}

// ---- picking and conversions ----

Vector3 Y3DView::rayAtHeight(const Vector3& start, const Vector3& end, float z)
{
    const float rise = end.Z - start.Z;
    // From height 320 down to -80, the height 20 is reached at t = -300 / -400 = 0.75. A level ray
    // gets -1 and so takes the fallback below, the end's x and y at the wanted height.
    const float t = rise != 0.0f ? (z - start.Z) / rise : -1.0f;
    if (!(t >= 0.0f && t <= 1.0f))
        return Vector3(end.X, end.Y, z);
    return Vector3(start.X + (end.X - start.X) * t, start.Y + (end.Y - start.Y) * t, z);
}

// Builds the ray from the eye through a pixel, as long as the far clip distance. The camera must
// exist; callers check that first.
void Y3DView::getPickRay(const PixelPoint& pixel, Vector3& start, Vector3& end)
{
    float nx = 0.0f;
    float ny = 0.0f;
    // The plane and viewport include the rows under the view, so the height does too. Without
    // them, picks would be off vertically whenever there is an inset.
    pixelToNormalized(pixel.x - m_screenX, pixel.y - m_screenY, &nx, &ny, std::max(1, m_width),
                      std::max(1, m_height + m_bottomInset));
    start = m_camera->Get_Transform().Get_Translation();
    Vector3 onPlane;
    m_camera->Un_Project(onPlane, Vector2(nx, ny));
    Vector3 direction = onPlane - start;
    direction.Normalize();
    float nearClip = 0.0f;
    float farClip = 0.0f;
    m_camera->Get_Clip_Planes(nearClip, farClip);
    end = start + direction * farClip;
}

Drawable* Y3DView::pickDrawable(const PixelPoint* pixel, bool forceAttack, int32_t pickTypeMask)
{
    if (pixel == nullptr || m_camera == nullptr)
        return nullptr;
    // A window over the pixel blocks the pick, so clicks on the interface do not reach the world
    // behind it.
    if (TheWindowManager != nullptr && TheWindowManager->coversWorldAt(*pixel))
        return nullptr;
    if (m_scene == nullptr)
        return nullptr;
    Vector3 start;
    Vector3 end;
    getPickRay(*pixel, start, end);
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass(start, end), &result);
    if (!m_scene->castRay(query, forceAttack, static_cast<uint32_t>(pickTypeMask)) ||
        query.CollidedRenderObj == nullptr)
        return nullptr;
    // The cast is unchecked: the user data of whatever the scene's ray can hit has to be a
    // DrawableRenderInfo or null.
    const auto* info = static_cast<const DrawableRenderInfo*>(query.CollidedRenderObj->Get_User_Data());
    return info != nullptr ? info->drawable : nullptr;
}

int32_t Y3DView::iterateDrawablesInRegion(const PixelRegion* region, DrawableRegionCallback callback, void* userData)
{
    if (callback == nullptr || TheGameClient == nullptr)
        return 0;
    // A region of no size is a click. It picks by ray against the geometry, while a real region
    // tests the drawables' positions.
    if (region != nullptr && region->lo == region->hi) {
        const bool forceAttack = TheInGameUI != nullptr && TheInGameUI->isInForceAttackMode();
        Drawable* picked = pickDrawable(&region->lo, forceAttack,
                                        static_cast<int32_t>(TheGameClient->pickKindsForContext(forceAttack)));
        return picked != nullptr && callback(picked, userData) ? 1 : 0;
    }
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    if (region != nullptr) {
        const float w = static_cast<float>(std::max(1, m_width));
        const float h = static_cast<float>(std::max(1, m_height + m_bottomInset));
        // Pixels become the -1 to 1 range of Project: in a view 800 wide, column 200 becomes -0.5.
        // Rows count downward and projected y upward, hence the minus signs and the use of hi.y
        // for the bottom.
        left = 2.0f * static_cast<float>(region->lo.x - m_screenX) / w - 1.0f;
        right = 2.0f * static_cast<float>(region->hi.x - m_screenX) / w - 1.0f;
        bottom = -(2.0f * static_cast<float>(region->hi.y - m_screenY) / h - 1.0f);
        top = -(2.0f * static_cast<float>(region->lo.y - m_screenY) / h - 1.0f);
    }
    int32_t count = 0;
    Drawable* next = nullptr;
    for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = next) {
        next = drawable->next(); // the callback may take the drawable out of the list
        if (region != nullptr) {
            if (m_camera == nullptr)
                continue;
            Vector3 projected;
            // Only the drawable's position is tested, so one that merely reaches into the region
            // with its edge is left out.
            if (m_camera->Project(projected, viewVector(*drawable->getPosition())) != CameraClass::INSIDE_FRUSTUM ||
                projected.X < left || projected.X > right || projected.Y < bottom || projected.Y > top)
                continue;
        }
        // Only drawables the callback accepts are counted; a null region offers it the whole list.
        if (callback(drawable, userData))
            ++count;
    }
    return count;
}

void Y3DView::screenToTerrain(const PixelPoint* pixel, Coord3D* world)
{
    if (pixel == nullptr || world == nullptr || m_terrain == nullptr || m_camera == nullptr)
        return;
    // Cached picks hold for one camera transform. setCameraTransform raises the flag, and the
    // first pick after it empties the cache.
    if (m_cameraChanged) {
        m_pickCache.clear();
        m_cameraChanged = false;
    }
    if (m_pickCache.size() > PICK_CACHE_TRIM_ABOVE)
        m_pickCache.erase(m_pickCache.begin(), m_pickCache.begin() + PICK_CACHE_TRIM);
    for (auto entry = m_pickCache.rbegin(); entry != m_pickCache.rend(); ++entry)
        if (entry->pixel == *pixel) {
            *world = entry->world;
            return;
        }

    Vector3 start;
    Vector3 end;
    getPickRay(*pixel, start, end);
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass(start, end), &result);
    Coord3D found;
    if (m_terrain->Cast_Ray(query)) {
        const Vector3 hit = start + (end - start) * result.Fraction;
        // Without a finite hit found keeps its default value, and that is cached like any other
        // result.
        if (isFinitePoint({hit.X, hit.Y, hit.Z}))
            found = {hit.X, hit.Y, hit.Z};
    }
    // A bridge deck above the ground hit is what the pixel shows: the ray's point at the deck's height
    // when the deck covers it, else the deck over the ground point.
    if (TheTerrainLogic != nullptr) {
        if (const Bridge* bridge = TheTerrainLogic->findBridgeAt(found)) {
            const float deck = bridge->getDeckHeight(found, nullptr);
            if (deck > found.z) {
                // This point lies nearer the camera than the ground hit and may be off the bridge,
                // so the bridge is looked up again before it is used.
                const Vector3 onDeck = rayAtHeight(start, end, deck);
                const Coord3D deckPoint{onDeck.X, onDeck.Y, deck};
                found =
                    TheTerrainLogic->findBridgeAt(deckPoint) == bridge ? deckPoint : Coord3D{found.x, found.y, deck};
            }
        }
    }
    *world = found;
    m_pickCache.push_back({*pixel, found});
}

void Y3DView::screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z)
{
    if (pixel == nullptr || world == nullptr || m_camera == nullptr)
        return;
    Vector3 start;
    Vector3 end;
    getPickRay(*pixel, start, end);
    // Where the ray does not reach this height, rayAtHeight gives the x and y of the ray's far
    // end, so the caller still gets a point.
    const Vector3 point = rayAtHeight(start, end, z);
    *world = {point.X, point.Y, point.Z};
}

// Returns 0 for a point inside the frustum, 1 for one outside it that still has a pixel, and 2
// when there is none.
int32_t Y3DView::worldToScreen(const Coord3D* world, PixelPoint* pixel)
{
    if (world == nullptr || pixel == nullptr || m_camera == nullptr)
        return 2;
    Vector3 projected;
    const CameraClass::ProjectionResult result = m_camera->Project(projected, viewVector(*world));
    // This relies on the order of the enumeration: results above OUTSIDE_FRUSTUM have no usable
    // projection.
    if (result > CameraClass::OUTSIDE_FRUSTUM) {
        *pixel = {0, 0};
        return 2;
    }
    // The same height with the inset as in getPickRay, so the two conversions undo each other.
    normalizedToPixel(projected.X, projected.Y, &pixel->x, &pixel->y, m_width, m_height + m_bottomInset);
    pixel->x += m_screenX;
    pixel->y += m_screenY;
    return result == CameraClass::INSIDE_FRUSTUM ? 0 : 1;
}

bool Y3DView::getAxisAlignedViewRegion(WorldBox& box)
{
    regionAroundScreenCorners(box);
    return true;
}
