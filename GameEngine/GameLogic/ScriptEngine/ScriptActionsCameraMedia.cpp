// Camera and screen actions of scripts: scripted camera moves, rotations, zooms and pitches, locks
// on units, shakes, letterbox bars, view filters, the sky box, the drawn terrain area and the
// weather. Lookups (waypoints by exact name, units by script name) happen when the action runs;
// the view is driven by requests on the logic-to-client queue that hold copies of what they need
// and run on the main thread after the step, only while a tactical view exists (the letterbox,
// terrain and weather requests run without one). Nothing here enters the simulation but the
// camera clock, which every peer keeps alike: condition CAMERA_MOVEMENT_FINISHED reads it.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace CameraActions {

using namespace ScriptActionType;
using ScriptActionSupport::scriptEngine;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;
using ViewTarget = TacticalViewTarget;

// Seconds as whole milliseconds toward zero, saturated to the 32-bit range (a NaN is 0).
int32_t wholeMilliseconds(float seconds)
{
    // The product is taken in double, so the float's own error survives the truncation: 0.7f
    // widens to about 0.69999999, gives 699.99999 and ends as 699. A product rounded to float
    // would give 700, and the camera clock would run for a different count.
    const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    // Only a NaN differs from itself. It has to leave here, because both range tests below are
    // false for it and the cast would then be undefined.
    if (!(ms == ms))
        return 0;
    // A double holds both 32-bit limits exactly, so the comparisons are exact. 3,000,000 seconds
    // makes 3e9 ms and comes back as 2147483647.
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

// Eases stay float and are neither truncated nor clamped: 0.0005 seconds stays about 0.5 ms here,
// where wholeMilliseconds gives 0.
float easeMilliseconds(float seconds)
{
    return seconds * 1000.0f;
}

// An empty result stands for both a missing terrain and an unknown name. Callers test it before
// they start the clock or queue anything, so a wrong name leaves the whole action without effect.
std::optional<Coord3D> waypointPosition(const AsciiString& name)
{
    const Waypoint* waypoint = TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(name) : nullptr;
    if (waypoint == nullptr)
        return std::nullopt;
    // The position is copied out, so a queued request never holds a pointer to the waypoint.
    return *waypoint->getLocation();
}

// Callers keep the ID and not the pointer, since the unit may be gone by the time the request
// runs. INVALID_ID covers a missing engine as well as an unknown name.
ObjectID unitId(const AsciiString& name)
{
    GameScriptEngine* engine = scriptEngine();
    const Object* unit = engine != nullptr ? engine->findObject(name) : nullptr;
    return unit != nullptr ? unit->getID() : INVALID_ID;
}

// The call outlives the action that queues it, so its lambda must capture by value; a captured
// reference to the action or to a local would dangle. Without a queue the call is dropped, though
// a clock started beforehand keeps running.
void queueView(std::function<void(ViewTarget&)> call)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->cameraView(std::move(call));
}

// For requests that must also run without a tactical view; the capture rule of queueView holds
// here too.
void queueClient(std::function<void(LogicToClientTarget&)> call)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->withTarget(std::move(call));
}

// The camera clock: a timed move of `milliseconds` starts now.
void startMove(int32_t milliseconds)
{
    // This runs inside the action and not in the queued request, so the clock does not depend on
    // whether a view exists or on what it does with the move.
    if (GameScriptEngine* engine = scriptEngine())
        engine->startScriptedCameraMove(milliseconds);
}

// The times of a move: whole duration, then ease-in and ease-out as float milliseconds.
struct MoveTimes {
    // The same whole number goes to the camera clock and to the view, so both work with one
    // duration.
    int32_t total;
    float easeIn;
    float easeOut;
};
// The three integers are parameter positions in the action, not times. timesOf(action, 1, 3, 4)
// reads the duration from parameter 1 and the eases from 3 and 4, leaving 2 for the caller's
// shutter or hold value.
MoveTimes timesOf(const ScriptAction& action, int32_t seconds, int32_t easeIn, int32_t easeOut)
{
    return {wholeMilliseconds(realOf(action, seconds)), easeMilliseconds(realOf(action, easeIn)),
            easeMilliseconds(realOf(action, easeOut))};
}

// Parameters: 0 waypoint, 1 seconds, 2 shutter, 3 ease-in, 4 ease-out. The shutter is converted
// like the duration, so anything under a millisecond becomes 0.
void moveCameraTo(const ScriptAction& action)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    if (!at)
        return;
    const MoveTimes times = timesOf(action, 1, 3, 4);
    const int32_t shutter = wholeMilliseconds(realOf(action, 2));
    startMove(times.total);
    queueView([at = *at, times, shutter](ViewTarget& view) {
        view.moveCameraTo(at, times.total, shutter, true, times.easeIn, times.easeOut);
    });
}

// The path's first waypoint is looked up again when the request runs.
void moveCameraAlongWaypointPath(const ScriptAction& action)
{
    const AsciiString name = textOf(action, 0);
    // Only the existence of the waypoint matters here; the position is thrown away. The test
    // decides on the logic side whether the clock starts.
    if (!waypointPosition(name))
        return;
    const MoveTimes times = timesOf(action, 1, 3, 4);
    const int32_t shutter = wholeMilliseconds(realOf(action, 2));
    startMove(times.total);
    queueView([name, times, shutter](ViewTarget& view) {
        const Waypoint* first = TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(name) : nullptr;
        // If this second lookup fails, the camera stays put while the clock already started runs
        // to its end.
        if (first != nullptr)
            view.moveCameraAlongWaypointPath(first, times.total, shutter, true, times.easeIn, times.easeOut);
    });
}

void resetCamera(const ScriptAction& action)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    if (!at)
        return;
    // There is no shutter parameter in this action, so the eases follow the duration directly at 2
    // and 3.
    const MoveTimes times = timesOf(action, 1, 2, 3);
    startMove(times.total);
    queueView([at = *at, times](ViewTarget& view) { view.resetCamera(at, times.total, times.easeIn, times.easeOut); });
}

// Rotate, zoom and pitch: a value, then seconds, ease-in and ease-out.
using TimedChange = void (ViewTarget::*)(float value, int32_t milliseconds, float easeIn, float easeOut);
// One body serves three actions; the member pointer picks the view method. The value passes
// through unscaled, and only the three times are converted.
void timedChange(const ScriptAction& action, TimedChange change)
{
    const float value = realOf(action, 0);
    const MoveTimes times = timesOf(action, 1, 2, 3);
    startMove(times.total);
    queueView(
        [value, times, change](ViewTarget& view) { (view.*change)(value, times.total, times.easeIn, times.easeOut); });
}

using PositionChange = void (ViewTarget::*)(const Coord3D& position);
// The camera clock is not touched, so a look-toward action neither starts nor prolongs a timed
// move.
void lookTowardWaypoint(const ScriptAction& action, PositionChange change)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    if (at)
        queueView([at = *at, change](ViewTarget& view) { (view.*change)(at); });
}

// The selection is the client's: its positions are averaged when the request runs.
void moveCameraToSelection()
{
    // This request needs the view and the client target together, so it goes past queueView and
    // has to test the queue itself. The selection can differ between peers, which is why it is
    // read only inside the request and starts no clock.
    if (TheLogicToClient == nullptr)
        return;
    TheLogicToClient->cameraViewWithTarget([](ViewTarget& view, LogicToClientTarget& client) {
        const std::vector<Coord3D> selected = client.selectedDrawablePositions();
        // An empty selection would divide by zero below.
        if (selected.empty())
            return;
        Coord3D sum{};
        for (const Coord3D& at : selected) {
            sum.x += at.x;
            sum.y += at.y;
            sum.z += at.z;
        }
        const float count = static_cast<float>(selected.size());
        // Plain mean on each axis: units at (0,0,0), (10,20,0) and (20,10,0) sum to (30,30,0) and
        // give (10,10,0).
        view.cameraModFinalMoveTo(Coord3D{sum.x / count, sum.y / count, sum.z / count});
    });
}

void setupCamera(const ScriptAction& action)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    const std::optional<Coord3D> toward = waypointPosition(textOf(action, 3));
    // Both waypoints must exist. With one missing nothing is applied, not even zoom and pitch.
    if (!at || !toward)
        return;
    const float zoom = realOf(action, 1);
    const float pitch = realOf(action, 2);
    // A zero-length move still goes to the clock, in step with the zero times handed to the view
    // below.
    startMove(0);
    // Position, direction, pitch and zoom travel in one request, so no other queued request can
    // run between them.
    queueView([at = *at, toward = *toward, zoom, pitch](ViewTarget& view) {
        view.moveCameraTo(at, 0, 0, true, 0.0f, 0.0f);
        view.cameraModLookToward(toward);
        view.cameraModFinalPitch(pitch, 0.0f, 0.0f);
        view.cameraModFinalZoom(zoom, 0.0f, 0.0f);
    });
}

// The command bar goes first, then the bars; both run without a tactical view.
void letterBox(bool on)
{
    queueClient([on](LogicToClientTarget& target) {
        // One flag drives both calls in opposite senses: true hides the command bar and turns the
        // bars on.
        target.uiShowCommandBar(!on);
        target.displayEnableLetterBox(on);
    });
}

// Follow (mode 0) or tether (mode 1, with its play); with snap the camera jumps onto the unit first.
void lockOnUnit(const ScriptAction& action, int32_t mode, float play)
{
    const ObjectID unit = unitId(textOf(action, 0));
    // An unknown unit leaves any lock already set as it is.
    if (unit == INVALID_ID)
        return;
    const bool snap = intOf(action, 1) != 0;
    queueView([unit, snap, mode, play](ViewTarget& view) {
        view.setCameraLock(unit);
        // snapToCameraLock takes no unit, so the lock has to be set before it.
        if (snap)
            view.snapToCameraLock();
        // The mode is set with or without the snap.
        view.setSnapMode(mode, play);
    });
}

// The value goes to the terrain as it is; the view then recomputes what it draws without moving.
void oversizeTerrain(int32_t steps)
{
    // The terrain request is queued ahead of the view request, so the new value is handed over
    // before the view is nudged.
    queueClient([steps](LogicToClientTarget& target) { target.terrainOversize(steps); });
    queueView([](ViewTarget& view) {
        // The two scrolls must stay equal and opposite, or each use of the action would shift the
        // camera.
        view.scrollBy(0.0001f, 0.0001f);
        view.scrollBy(-0.0001f, -0.0001f);
    });
}

void blackAndWhiteBegin(int32_t frames)
{
    queueView([frames](ViewTarget& view) {
        (void)view.setViewFilterMode(1);
        (void)view.setViewFilter(1);
        // The second argument is the direction: 1 here, -1 in blackAndWhiteEnd. The length is a
        // frame count taken straight from the script, with no conversion from seconds.
        view.setFadeParameters(frames, 1);
    });
}

// Only a black-and-white filter in force fades out.
void blackAndWhiteEnd(int32_t frames)
{
    queueView([frames](ViewTarget& view) {
        // 1 is the filter number blackAndWhiteBegin sets, so the two must change together. With
        // the blur filter 2 in force this request does nothing.
        if (view.viewFilter() == 1)
            view.setFadeParameters(frames, -1);
    });
}

void setSkyBox(bool draw)
{
    // Written at once during the action, not through the queue.
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->drawSkyBox = draw;
}

// Modes: zoom in 8, zoom out 9; saturated 10 and 11.
void motionBlur(bool zoomIn, bool saturate)
{
    // Zoom out with saturation gives 9 + 2 = 11, plain zoom in gives 8.
    const int32_t mode = (zoomIn ? 8 : 9) + (saturate ? 2 : 0);
    queueView([mode](ViewTarget& view) {
        if (!view.setViewFilter(2))
            return;
        // If the mode is refused, filter 0 replaces the blur filter, so filter 2 is not left on
        // without its mode.
        if (!view.setViewFilterMode(mode))
            (void)view.setViewFilter(0);
    });
}

// The camera reaches the waypoint whatever the view makes of the blur.
void motionBlurJump(const ScriptAction& action)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    if (!at)
        return;
    // The parameter selects between two modes: nonzero is 7, zero is 6.
    const int32_t mode = intOf(action, 1) != 0 ? 7 : 6;
    queueView([at = *at, mode](ViewTarget& view) {
        // There are three outcomes: filter refused, a direct look; filter and mode accepted, the
        // position goes to the filter and lookAt is not called; mode refused, the filter is
        // dropped and then the direct look follows.
        if (!view.setViewFilter(2)) {
            view.lookAt(at);
            return;
        }
        if (view.setViewFilterMode(mode)) {
            view.setViewFilterPos(at);
            return;
        }
        (void)view.setViewFilter(0);
        view.lookAt(at);
    });
}

void rotateTowardObject(const ScriptAction& action)
{
    const ObjectID unit = unitId(textOf(action, 0));
    if (unit == INVALID_ID)
        return;
    const MoveTimes times = timesOf(action, 1, 3, 4);
    const int32_t hold = wholeMilliseconds(realOf(action, 2));
    // The clock covers the turn and the hold: 2 s and 0.5 s give 2500. The sum is made in 64 bits
    // because either part may already be saturated, and 2147483647 + 500 would overflow 32 bits;
    // it is capped at the maximum instead.
    startMove(static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(times.total) + hold, std::numeric_limits<int32_t>::max())));
    queueView([unit, times, hold](ViewTarget& view) {
        // The view gets turn and hold separately, while the clock knows only their sum.
        view.rotateCameraTowardObject(unit, times.total, hold, times.easeIn, times.easeOut);
    });
}

void rotateTowardWaypoint(const ScriptAction& action)
{
    const std::optional<Coord3D> at = waypointPosition(textOf(action, 0));
    if (!at)
        return;
    const MoveTimes times = timesOf(action, 1, 2, 3);
    // The flag sits behind the eases, at parameter 4, and any nonzero value counts as true.
    const bool reverse = intOf(action, 4) != 0;
    startMove(times.total);
    queueView([at = *at, times, reverse](ViewTarget& view) {
        view.rotateCameraTowardPosition(at, times.total, times.easeIn, times.easeOut, reverse);
    });
}

void registerCameraRows(ScriptActions& actions)
{
    actions.setRow(MOVE_CAMERA_TO, [](ScriptAction& action) { moveCameraTo(action); });
    actions.setRow(MOVE_CAMERA_ALONG_WAYPOINT_PATH, [](ScriptAction& action) { moveCameraAlongWaypointPath(action); });
    actions.setRow(ROTATE_CAMERA, [](ScriptAction& action) { timedChange(action, &ViewTarget::rotateCamera); });
    actions.setRow(RESET_CAMERA, [](ScriptAction& action) { resetCamera(action); });
    actions.setRow(CAMERA_MOD_FINAL_LOOK_TOWARD,
                   [](ScriptAction& action) { lookTowardWaypoint(action, &ViewTarget::cameraModFinalLookToward); });
    actions.setRow(CAMERA_MOD_LOOK_TOWARD,
                   [](ScriptAction& action) { lookTowardWaypoint(action, &ViewTarget::cameraModLookToward); });
    actions.setRow(MOVE_CAMERA_TO_SELECTION, [](ScriptAction&) { moveCameraToSelection(); });
    actions.setRow(SETUP_CAMERA, [](ScriptAction& action) { setupCamera(action); });
    actions.setRow(CAMERA_LETTERBOX_BEGIN, [](ScriptAction&) { letterBox(true); });
    actions.setRow(CAMERA_LETTERBOX_END, [](ScriptAction&) { letterBox(false); });
    actions.setRow(ZOOM_CAMERA, [](ScriptAction& action) { timedChange(action, &ViewTarget::zoomCamera); });
    actions.setRow(PITCH_CAMERA, [](ScriptAction& action) { timedChange(action, &ViewTarget::pitchCamera); });
    actions.setRow(CAMERA_FOLLOW_NAMED, [](ScriptAction& action) { lockOnUnit(action, 0, 0.0f); });
    // Only the tether row reads parameter 2 as its play; the follow row passes 0.
    actions.setRow(CAMERA_TETHER_NAMED, [](ScriptAction& action) { lockOnUnit(action, 1, realOf(action, 2)); });
    actions.setRow(OVERSIZE_TERRAIN, [](ScriptAction& action) { oversizeTerrain(intOf(action, 0)); });
    actions.setRow(CAMERA_BW_MODE_BEGIN, [](ScriptAction& action) { blackAndWhiteBegin(intOf(action, 0)); });
    actions.setRow(CAMERA_BW_MODE_END, [](ScriptAction& action) { blackAndWhiteEnd(intOf(action, 0)); });
    actions.setRow(DRAW_SKYBOX_BEGIN, [](ScriptAction&) { setSkyBox(true); });
    actions.setRow(DRAW_SKYBOX_END, [](ScriptAction&) { setSkyBox(false); });
    actions.setRow(CAMERA_STOP_FOLLOW,
                   [](ScriptAction&) { queueView([](ViewTarget& view) { view.setCameraLock(INVALID_ID); }); });
    // Both stop actions use one row, which reads no parameters, so the camera is released whatever
    // unit it was locked on.
    actions.shareRow(CAMERA_STOP_TETHER_NAMED, CAMERA_STOP_FOLLOW);
    actions.setRow(CAMERA_MOTION_BLUR,
                   [](ScriptAction& action) { motionBlur(intOf(action, 0) != 0, intOf(action, 1) != 0); });
    actions.setRow(CAMERA_MOTION_BLUR_JUMP, [](ScriptAction& action) { motionBlurJump(action); });
    actions.setRow(CAMERA_SET_DEFAULT, [](ScriptAction& action) {
        // The parameters are read now and captured as values, because the action reference must
        // not be kept for the later request.
        const float pitch = realOf(action, 0);
        const float angle = realOf(action, 1);
        const float height = realOf(action, 2);
        queueView([pitch, angle, height](ViewTarget& view) { view.setDefaultView(pitch, angle, height); });
    });
    actions.setRow(CAMERA_LOOK_TOWARD_OBJECT, [](ScriptAction& action) { rotateTowardObject(action); });
    actions.setRow(CAMERA_LOOK_TOWARD_WAYPOINT, [](ScriptAction& action) { rotateTowardWaypoint(action); });
    actions.setRow(SCREEN_SHAKE, [](ScriptAction& action) {
        const int32_t intensity = intOf(action, 0);
        // The position is asked for when the request runs, so the shake is centred where the view
        // is then.
        queueView([intensity](ViewTarget& view) { view.shakeAt(view.position(), intensity); });
    });
    actions.setRow(RESIZE_VIEW_GUARDBAND, [](ScriptAction& action) {
        const float width = realOf(action, 0);
        const float height = realOf(action, 1);
        queueView([width, height](ViewTarget& view) { view.setGuardBandBias(width, height); });
    });
    actions.setRow(CAMERA_DISABLE_SLAVE_MODE,
                   [](ScriptAction&) { queueView([](ViewTarget& view) { view.cameraDisableSlaveMode(); }); });
    actions.setRow(SHOW_WEATHER, [](ScriptAction& action) {
        const bool visible = intOf(action, 0) != 0;
        // Sent through queueClient, so it takes effect without a tactical view too.
        queueClient([visible](LogicToClientTarget& target) { target.setWeatherVisible(visible); });
    });
}

} // namespace CameraActions

void registerCameraAndMediaActions(ScriptActions& actions)
{
    CameraActions::registerCameraRows(actions);
    registerMessageAndDisplayActionRows(actions);
    registerSoundActionRows(actions);
}
