/*
 * Supplies the base behaviour of a camera view: it stores the camera state, applies placement at
 * once and leaves timed or scripted moves without effect. Screen-to-world work ends in
 * screenToWorldAtZ, which a concrete view implements, so the corner and region methods here only
 * arrange its inputs and results. Height changes go through setHeightAboveGround, with a step that
 * depends on the running game and the zoom limit. That limit is worked out afresh from the global
 * data, the game mode and the game setup.
 */
#include "GameEngine/GameClient/View.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Ids of every view of the process, from 1 up.
std::atomic<int32_t> nextViewId{1};

bool isNetworkMode(int32_t mode)
{
    return mode == GAME_LAN || mode == GAME_INTERNET;
}

// A game is running unless there is no logic or it is in the shell or in no mode at all.
bool isRunningGame()
{
    return TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_SHELL &&
           TheGameLogic->getGameMode() != GAME_NONE;
}

} // namespace

// fetch_add answers the value before the increment, so the first view gets id 1 and no lock is
// needed between constructors.
View::View() : m_id(nextViewId.fetch_add(1)) {}

// Adds nothing to the checksum, so camera state cannot make two machines disagree.
void View::crc(Xfer& xfer)
{
    (void)xfer;
}

void View::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);

    // Loading goes into locals, so a bad value can be refused before any member has changed.
    float angle = getAngle();
    xfer.xferReal(angle);
    Coord3D position = m_position;
    xfer.xferReal(position.x);
    xfer.xferReal(position.y);
    xfer.xferReal(position.z);
    // A save is outside input: a value that is not finite would poison every later conversion.
    if (!std::isfinite(angle) || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        throw XFER_STATUS_BAD_VALUE;
    setAngle(angle);
    lookAt(position);
    // A view whose lookAt places the position off its target (the base view: half a view before it)
    // is moved by that offset once more, so the position comes back as it was saved.
    const Coord3D placed = m_position;
    // With a width of 640 and a saved x of 100, lookAt gives -220. The second target is 100 + 320
    // = 420, and 420 - 320 lands on 100 again. This relies on the offset being the same for both
    // calls.
    if (placed.x != position.x || placed.y != position.y)
        lookAt({position.x + (position.x - placed.x), position.y + (position.y - placed.y), position.z});
}

void View::loadPostProcess() {}

// Leaves the id and the list link alone, so a view already chained into a list stays there.
// Without global data both height limits become 0.
void View::init()
{
    m_width = 640;
    m_height = 480;
    m_screenX = 0;
    m_screenY = 0;
    m_position.x = 0.0f;
    m_position.y = 0.0f;
    m_angle = 0.0f;
    m_cameraLock = INVALID_ID;
    m_cameraLockDrawable = nullptr;
    m_zoomLimited = true;
    m_maxZoom = 1.3f;
    m_minZoom = 0.2f;
    m_zoom = 1.3f;
    const GlobalData* data = TheWritableGlobalData;
    m_maxHeightAboveGround = data != nullptr ? data->maxCameraHeight : 0.0f;
    m_minHeightAboveGround = data != nullptr ? data->minCameraHeight : 0.0f;
    m_okToAdjustHeight = false;
    m_defaultAngle = 0.0f;
    m_defaultPitch = 0.0f;
}

// Only switches zoom limiting back on; position, angle and camera lock survive a reset.
void View::reset()
{
    m_zoomLimited = true;
}

void View::getScreenCornerWorldPoints(Coord3D* topLeft, Coord3D* topRight, Coord3D* bottomRight, Coord3D* bottomLeft,
                                      float z)
{
    if (topLeft == nullptr || topRight == nullptr || bottomRight == nullptr || bottomLeft == nullptr)
        return;
    // Clockwise from the top left, in the same order as the outputs below. The right and bottom
    // corners lie one pixel past the last one: a 640 by 480 view at (0, 0) ends at (640, 480).
    const PixelPoint corners[4] = {{m_screenX, m_screenY},
                                   {m_screenX + m_width, m_screenY},
                                   {m_screenX + m_width, m_screenY + m_height},
                                   {m_screenX, m_screenY + m_height}};
    Coord3D* outputs[4] = {topLeft, topRight, bottomRight, bottomLeft};
    for (int i = 0; i < 4; ++i)
        screenToWorldAtZ(&corners[i], outputs[i], z);
}

void View::regionAroundScreenCorners(WorldBox& box)
{
    Coord3D corners[4];
    getScreenCornerWorldPoints(&corners[0], &corners[1], &corners[2], &corners[3], 0.0f);
    // Starting from a real corner avoids artificial start values. All four corners are compared
    // because in a rotated view any of them can be the extreme one.
    box.lo = box.hi = corners[0];
    for (const Coord3D& corner : corners) {
        box.lo.x = std::min(box.lo.x, corner.x);
        box.lo.y = std::min(box.lo.y, corner.y);
        box.hi.x = std::max(box.hi.x, corner.x);
        box.hi.y = std::max(box.hi.y, corner.y);
    }
    Region3D extent;
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getExtent(extent);
    box.lo.z = extent.lo.z - REGION_Z_WIDENING;
    box.hi.z = extent.hi.z + REGION_Z_WIDENING;
    // The low side reaches further in y than the high side: with no bias, corners spanning y 500
    // to 900 give a box from 365 to 975.
    box.lo.x -= m_guardBandBias.x + REGION_MARGIN_X;
    box.lo.y -= m_guardBandBias.y + REGION_MARGIN_LOW_Y;
    box.hi.x += m_guardBandBias.x + REGION_MARGIN_X;
    box.hi.y += m_guardBandBias.y + REGION_MARGIN_HIGH_Y;
}

void View::getScreenPosition(int32_t* x, int32_t* y) const
{
    if (x != nullptr)
        *x = m_screenX;
    if (y != nullptr)
        *y = m_screenY;
}

// Half the view size is subtracted unscaled, so one pixel counts as one world unit here. Only x
// and y are written.
void View::lookAt(const Coord3D& position)
{
    m_position.x = position.x - static_cast<float>(m_width) * 0.5f;
    m_position.y = position.y - static_cast<float>(m_height) * 0.5f;
}

// The delta is applied along the world axes; it is neither turned by the view angle nor limited to
// the map.
void View::scrollBy(const Coord2D& delta)
{
    m_position.x += delta.x;
    m_position.y += delta.y;
}

// Jumps in one step through the virtual lookAt, which agrees with the base
// isCameraMovementFinished always answering true.
void View::moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                        float easeOut)
{
    (void)milliseconds, (void)shutter, (void)orient, (void)easeIn, (void)easeOut;
    lookAt(position);
}

// There is no path following at this level: the camera stays put, and a caller that waits for the
// move to finish is released at once.
void View::moveCameraAlongWaypointPath(const Waypoint* waypoint, int32_t milliseconds, int32_t shutter, bool orient,
                                       float easeIn, float easeOut)
{
    (void)waypoint, (void)milliseconds, (void)shutter, (void)orient, (void)easeIn, (void)easeOut;
}

void View::cameraModFinalZoom(float zoom, float easeIn, float easeOut)
{
    (void)zoom, (void)easeIn, (void)easeOut;
}

void View::cameraModFinalPitch(float pitch, float easeIn, float easeOut)
{
    (void)pitch, (void)easeIn, (void)easeOut;
}

void View::cameraEnableSlaveMode(const AsciiString& thingName, const AsciiString& boneName)
{
    (void)thingName, (void)boneName;
}

void View::addCameraShake(const Coord3D& position, float radius, float duration, float amplitude)
{
    (void)position, (void)radius, (void)duration, (void)amplitude;
}

void View::setFadeParameters(int32_t frames, int32_t direction)
{
    (void)frames, (void)direction;
}

void View::resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut)
{
    (void)position, (void)milliseconds, (void)easeIn, (void)easeOut;
}

void View::rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut)
{
    (void)turns, (void)milliseconds, (void)easeIn, (void)easeOut;
}

void View::rotateCameraTowardObject(ObjectID objectId, int32_t milliseconds, int32_t holdMilliseconds, float easeIn,
                                    float easeOut)
{
    (void)objectId, (void)milliseconds, (void)holdMilliseconds, (void)easeIn, (void)easeOut;
}

void View::rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                      bool reverse)
{
    (void)position, (void)milliseconds, (void)easeIn, (void)easeOut, (void)reverse;
}

void View::setDefaultView(float pitch, float angle, float maxHeightScale)
{
    (void)pitch, (void)angle, (void)maxHeightScale;
}

void View::zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut)
{
    (void)zoom, (void)milliseconds, (void)easeIn, (void)easeOut;
}

void View::pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut)
{
    (void)pitch, (void)milliseconds, (void)easeIn, (void)easeOut;
}

void View::setPitch(float pitch)
{
    m_pitch = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
}

// Writes the members directly, so overrides of setAngle and setPitch are not called and the pitch
// clamp is not applied.
void View::setAngleAndPitchToDefault()
{
    m_angle = m_defaultAngle;
    m_pitch = m_defaultPitch;
}

void View::position(Coord3D* position) const
{
    if (position != nullptr)
        *position = m_position;
}

// Zooming in means lowering the wanted height. Above the ceiling the step follows the height, so
// in and out do not cancel exactly: with a ceiling of 300, going out from 600 adds 20, and coming
// back from 620 takes off about 20.67.
void View::zoomIn()
{
    setHeightAboveGround(getHeightAboveGround() - zoomStep());
}

void View::zoomOut()
{
    setHeightAboveGround(getHeightAboveGround() + zoomStep());
}

void View::getLocation(ViewLocation* location) const
{
    if (location == nullptr)
        return;
    location->valid = true;
    location->position = m_position;
    location->angle = getAngle();
    location->pitch = getPitch();
    location->zoom = getZoom();
}

void View::setLocation(const ViewLocation* location)
{
    if (location == nullptr || !location->valid)
        return;
    // Assigned directly because getLocation stored the raw position; going through lookAt would
    // shift it by half a view.
    m_position = location->position;
    setAngle(location->angle);
    setPitch(location->pitch);
    // The base setZoom ignores its argument, so the zoom comes back only in a view that overrides
    // it.
    setZoom(location->zoom);
    forceRedraw();
}

// Resets the lock mode and distance, so setSnapMode has to be called after this to have any
// effect.
void View::setCameraLock(ObjectID id)
{
    m_cameraLock = id;
    m_lockMode = LOCK_FOLLOW;
    m_lockDistance = 0.0f;
}

void View::setSnapMode(int32_t lockMode, float lockDistance)
{
    m_lockMode = lockMode;
    m_lockDistance = lockDistance;
}

void View::setCameraLockDrawable(Drawable* drawable)
{
    m_cameraLockDrawable = drawable;
    m_lockDistance = 0.0f;
}

void View::shakeAt(const Coord3D& position, int32_t shakeType)
{
    (void)position, (void)shakeType;
}

float View::zoomStep() const
{
    const GlobalData* data = TheWritableGlobalData;
    // The ceiling test also protects the division below. At the ceiling both formulas give 10, so
    // the step does not jump there.
    if (data == nullptr || !isRunningGame() || effectiveZoomLimit() <= 1.0f || data->maxCameraHeight <= 0.0f ||
        m_heightAboveGround <= data->maxCameraHeight)
        return ZOOM_STEP;
    // With a ceiling of 300 and a height of 450 the step is 450 * 10 / 300 = 15.
    return m_heightAboveGround * ZOOM_STEP / data->maxCameraHeight;
}

// Positive steps zoom in. The step is measured once at the starting height: three steps from 450
// under a ceiling of 300 end at 405, while three zoomIn calls end near 406.5.
void View::zoomBySteps(float steps)
{
    setHeightAboveGround(getHeightAboveGround() - zoomStep() * steps);
}

float View::zoomForIcons() const
{
    const float zoom = getZoom();
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || !isRunningGame() || effectiveZoomLimit() <= 1.0f || data->maxCameraHeight <= 0.0f ||
        data->cameraHeight <= 0.0f)
        return zoom;
    // Uses the current height, not the wanted one that zoomStep works from.
    const float height = m_currentHeightAboveGround;
    if (height <= data->maxCameraHeight)
        return zoom;
    const float growth = std::min(ICON_ZOOM_GROWTH_LIMIT, std::pow(height / data->maxCameraHeight, 0.6f));
    // With zoom 2, ceiling 300, camera height 200 and height 450, growth is 1.5 to the power 0.6,
    // about 1.275, and the result is 1.275 * (2 - 0.75), about 1.59. At the ceiling itself the
    // formula gives the plain zoom.
    return growth * (zoom - (height - data->maxCameraHeight) / data->cameraHeight);
}

float View::effectiveZoomLimit()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || data->maxZoomFactor <= 1.0f)
        return 1.0f;
    const float local = data->maxZoomFactor;
    if (TheGameLogic == nullptr)
        return local;
    const int32_t mode = TheGameLogic->getGameMode();
    // A replay counts as a network game when the recorded match was one.
    const bool network = isNetworkMode(mode) || (mode == GAME_REPLAY && TheRecorder != nullptr &&
                                                 isNetworkMode(TheRecorder->getPlaybackGameMode()));
    if (!network)
        return std::max(local, 1.0f);

    // The host value is a percentage, so 150 means 1.5. A network game without a setup falls back
    // to 1.
    const float host = TheGameInfo != nullptr ? static_cast<float>(TheGameInfo->getMaxZoom()) / 100.0f : 1.0f;
    float chosen = local;
    if (local > host) {
        chosen = host;
        // Once for each new pair of game setup and host value: the limit is asked every frame.
        static const GameInfo* loggedSetup = nullptr;
        static float loggedHost = 0.0f;
        static bool logged = false;
        // The setup pointer is only compared, never followed, so it may outlive the setup it came
        // from.
        if (!logged || loggedSetup != TheGameInfo || loggedHost != host) {
            logged = true;
            loggedSetup = TheGameInfo;
            loggedHost = host;
            logFormat(LogCategory::Client, LogLevel::Info, "ZOOMLIMIT local %.2f host %.2f, using %.2f", local, host,
                      host);
        }
    }
    // A host value below 100 would give a limit under 1; it is raised to 1 here.
    return std::max(chosen, 1.0f);
}

// effectiveZoomLimit alone would answer the local setting in the shell too, hence the extra test.
float View::zoomLimitInGame()
{
    return isRunningGame() ? effectiveZoomLimit() : 1.0f;
}
