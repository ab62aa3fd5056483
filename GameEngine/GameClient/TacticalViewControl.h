/*
 * Forwards each camera request of the TacticalViewTarget interface to the global view. It keeps no
 * state and makes no decision: values pass through unchanged, and results come straight back from
 * the view. Two calls differ in form, position, which turns an output parameter into a return
 * value, and scrollBy, which packs two floats into a Coord2D.
 */
#pragma once
// TacticalViewControl: the client's answer to the scripts' camera requests (TacticalViewTarget):
// every operation goes to TheTacticalView as it is when the request runs. Callers hand it out only
// while TheTacticalView exists. Main thread, during the flush of the logic-to-client queue.

#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

// The global pointer is read afresh in each call, so a view that is replaced between two requests
// needs no update here. No method tests it for null, which makes an existing view a precondition
// of every call.
class TacticalViewControl final : public TacticalViewTarget {
public:
    void moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                      float easeOut) override
    {
        // The durations, flags and ease values convert into one another without a compile error,
        // so a changed order in either interface has to be matched here by eye.
        TheTacticalView->moveCameraTo(position, milliseconds, shutter, orient, easeIn, easeOut);
    }
    void moveCameraAlongWaypointPath(const Waypoint* first, int32_t milliseconds, int32_t shutter, bool orient,
                                     float easeIn, float easeOut) override
    {
        // The waypoint pointer is passed on as it is; nothing here copies or keeps the path.
        TheTacticalView->moveCameraAlongWaypointPath(first, milliseconds, shutter, orient, easeIn, easeOut);
    }
    void resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut) override
    {
        TheTacticalView->resetCamera(position, milliseconds, easeIn, easeOut);
    }
    void rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut) override
    {
        TheTacticalView->rotateCamera(turns, milliseconds, easeIn, easeOut);
    }
    void rotateCameraTowardObject(ObjectID object, int32_t milliseconds, int32_t holdMilliseconds, float easeIn,
                                  float easeOut) override
    {
        // The target travels as an ID and not as a pointer, so finding the object, or finding it
        // gone, is left to the view.
        TheTacticalView->rotateCameraTowardObject(object, milliseconds, holdMilliseconds, easeIn, easeOut);
    }
    void rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                    bool reverse) override
    {
        // Here `reverse` comes after the ease values, whereas `orient` in the move calls comes
        // before them.
        TheTacticalView->rotateCameraTowardPosition(position, milliseconds, easeIn, easeOut, reverse);
    }
    void zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut) override
    {
        TheTacticalView->zoomCamera(zoom, milliseconds, easeIn, easeOut);
    }
    void pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut) override
    {
        TheTacticalView->pitchCamera(pitch, milliseconds, easeIn, easeOut);
    }
    void cameraModLookToward(const Coord3D& position) override { TheTacticalView->cameraModLookToward(position); }
    void cameraModFinalLookToward(const Coord3D& position) override
    {
        TheTacticalView->cameraModFinalLookToward(position);
    }
    void cameraModFinalMoveTo(const Coord3D& position) override { TheTacticalView->cameraModFinalMoveTo(position); }
    void cameraModFinalZoom(float zoom, float easeIn, float easeOut) override
    {
        // The final zoom and pitch calls carry ease values but no duration, unlike zoomCamera and
        // pitchCamera, so the time they act over is the view's to settle.
        TheTacticalView->cameraModFinalZoom(zoom, easeIn, easeOut);
    }
    void cameraModFinalPitch(float pitch, float easeIn, float easeOut) override
    {
        TheTacticalView->cameraModFinalPitch(pitch, easeIn, easeOut);
    }
    void setDefaultView(float pitch, float angle, float maxHeightScale) override
    {
        TheTacticalView->setDefaultView(pitch, angle, maxHeightScale);
    }
    void setCameraLock(ObjectID object) override { TheTacticalView->setCameraLock(object); }
    void snapToCameraLock() override { TheTacticalView->snapToCameraLock(); }
    void setSnapMode(int32_t mode, float play) override { TheTacticalView->setSnapMode(mode, play); }
    Coord3D position() const override
    {
        // Starts at zero so that the result is defined even for a coordinate the view does not
        // write.
        Coord3D at{};
        TheTacticalView->position(&at);
        return at;
    }
    void shakeAt(const Coord3D& position, int32_t intensity) override { TheTacticalView->shakeAt(position, intensity); }
    void lookAt(const Coord3D& position) override { TheTacticalView->lookAt(position); }
    void scrollBy(float dx, float dy) override { TheTacticalView->scrollBy(Coord2D{dx, dy}); }
    int32_t viewFilter() const override { return TheTacticalView->viewFilter(); }
    bool setViewFilter(int32_t filter) override { return TheTacticalView->setViewFilter(filter); }
    bool setViewFilterMode(int32_t mode) override { return TheTacticalView->setViewFilterMode(mode); }
    void setViewFilterPos(const Coord3D& position) override { TheTacticalView->setViewFilterPos(position); }
    void setFadeParameters(int32_t frames, int32_t direction) override
    {
        // This length is counted in frames while the camera moves take milliseconds; no conversion
        // happens on the way.
        TheTacticalView->setFadeParameters(frames, direction);
    }
    void setGuardBandBias(float width, float height) override { TheTacticalView->setGuardBandBias(width, height); }
    void cameraDisableSlaveMode() override { TheTacticalView->cameraDisableSlaveMode(); }
};
