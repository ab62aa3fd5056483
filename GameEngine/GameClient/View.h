#pragma once
// View (TheTacticalView): the device-independent tactical view of the game client, one rectangle of
// the screen through which the world is seen. It holds the camera pivot on the ground, the rotation
// angle, pitch, zoom and wanted height above the ground, an optional lock on a unit, and declares
// every camera, picking and conversion operation a concrete view answers (the headless view, or the
// device layer's view). The display keeps its views in a list chained through each view's own next
// link. The logic never asks the view: a scripted move's time freeze runs on the script engine's
// camera clock, and the view's own freeze answers only the client.
//
// The view is saved in the save game's tactical-view block: the angle and the position, each applied
// through its setter; the zoom is not saved.
//
// Main thread.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h" // ObjectID

#include <cstdint>

class Drawable;
class GameInfo;
class Waypoint;
class Xfer;

using PixelPoint = ICoord2D;   // x, y in screen pixels
using PixelRegion = IRegion2D; // lo, hi in screen pixels
using WorldBox = Region3D;     // lo, hi in world units

// A saved camera: where the view looks from and how.
struct ViewLocation {
    bool valid = false;
    Coord3D position;
    float angle = 0.0f;
    float pitch = 0.0f;
    float zoom = 0.0f;
};

// The callback of View::iterateDrawablesInRegion: true counts the drawable.
using DrawableRegionCallback = bool (*)(Drawable* drawable, void* userData);

class View : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The base pitch stays within ±π/5.
    static constexpr float PITCH_LIMIT = 0.62831855f;
    static constexpr float DEFAULT_FIELD_OF_VIEW = 0.872665f; // 50 degrees
    // The icon zoom never grows by more than 1 / 0.7 above the normal camera ceiling.
    static constexpr float ICON_ZOOM_GROWTH_LIMIT = 1.4285715f;
    // One zoom step below the camera ceiling, in world units.
    static constexpr float ZOOM_STEP = 10.0f;

    enum LockMode : int32_t { LOCK_FOLLOW = 0, LOCK_TETHER = 1 };

    View();
    ~View() override = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- Snapshot ----
    void crc(Xfer& xfer) override;
    // Version 1: the angle, then the position; each is handed to its setter (setAngle, lookAt) in
    // every mode. A loaded angle or position that is not finite throws XFER_STATUS_BAD_VALUE and
    // leaves the view as it was.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    // ---- lifecycle ----
    virtual void init();
    virtual void reset();
    virtual int32_t getID() const { return m_id; }
    virtual void setZoomLimited(bool limited) { m_zoomLimited = limited; }
    virtual bool isZoomLimited() const { return m_zoomLimited; }

    // ---- picking ----
    // The drawable under `pixel` whose pick bits share a bit with `pickTypeMask`, or null.
    virtual Drawable* pickDrawable(const PixelPoint* pixel, bool forceAttack, int32_t pickTypeMask) = 0;
    // Passes the drawables inside `region` (every drawable when null) to `callback`; answers how many
    // of the calls returned true.
    virtual int32_t iterateDrawablesInRegion(const PixelRegion* region, DrawableRegionCallback callback,
                                             void* userData) = 0;
    virtual float pivotTerrainHeight() { return 0.0f; }
    // The view's four pixel corners at height z, when all four outputs are given.
    virtual void getScreenCornerWorldPoints(Coord3D* topLeft, Coord3D* topRight, Coord3D* bottomRight,
                                            Coord3D* bottomLeft, float z);

    // ---- the rectangle on the screen ----
    virtual void setWidth(int32_t width) { m_width = width; }
    virtual int32_t getWidth() const { return m_width; }
    virtual void setHeight(int32_t height) { m_height = height; }
    virtual int32_t getHeight() const { return m_height; }
    virtual void setScreenPosition(int32_t x, int32_t y)
    {
        m_screenX = x;
        m_screenY = y;
    }
    virtual void getScreenPosition(int32_t* x, int32_t* y) const;
    virtual void forceRedraw() = 0;

    // ---- camera placement and scripted moves ----
    // Centres the view on a point of the world: position x, y = target minus half the view in pixels.
    virtual void lookAt(const Coord3D& position);
    virtual void updatePivotHeight() {}
    virtual void scrollBy(const Coord2D& delta);
    virtual void moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                              float easeOut);
    virtual void moveCameraAlongWaypointPath(const Waypoint* waypoint, int32_t milliseconds, int32_t shutter,
                                             bool orient, float easeIn, float easeOut);
    virtual bool isCameraMovementFinished() const { return true; }
    virtual void cameraModFinalZoom(float zoom, float easeIn, float easeOut);
    virtual void cameraModRollingAverage(int32_t frames) { (void)frames; }
    virtual void cameraModFinalTimeMultiplier(int32_t multiplier) { (void)multiplier; }
    virtual void cameraModFinalPitch(float pitch, float easeIn, float easeOut);
    virtual void cameraModFreezeTime() {}
    virtual void cameraModFreezeAngle() {}
    virtual void cameraModLookToward(const Coord3D& position) { (void)position; }
    virtual void cameraModFinalLookToward(const Coord3D& position) { (void)position; }
    virtual void cameraModFinalMoveTo(const Coord3D& position) { (void)position; }
    virtual void cameraEnableSlaveMode(const AsciiString& thingName, const AsciiString& boneName);
    virtual void cameraDisableSlaveMode() {}
    virtual void addCameraShake(const Coord3D& position, float radius, float duration, float amplitude);

    // ---- view filters and fades ----
    virtual int32_t viewFilterMode() const { return 0; }
    virtual int32_t viewFilter() const { return 0; }
    virtual bool setViewFilterMode(int32_t mode)
    {
        (void)mode;
        return false;
    }
    virtual void setViewFilterPos(const Coord3D& position) { (void)position; }
    virtual bool setViewFilter(int32_t filter)
    {
        (void)filter;
        return false;
    }
    virtual void setFadeParameters(int32_t frames, int32_t direction);
    virtual void setWireFrameMode(bool on) { (void)on; }

    // ---- scripted camera ----
    virtual void resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut);
    virtual void rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut);
    virtual void rotateCameraTowardObject(ObjectID objectId, int32_t milliseconds, int32_t holdMilliseconds,
                                          float easeIn, float easeOut);
    virtual void rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                            bool reverse);
    virtual bool isTimeFrozen() const { return false; }
    virtual int32_t getTimeMultiplier() const { return 1; }
    virtual void setTimeMultiplier(int32_t multiplier) { (void)multiplier; }
    virtual void setDefaultView(float pitch, float angle, float maxHeightScale);
    virtual void zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut);
    virtual void pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut);

    // ---- angle, pitch, position, zoom ----
    virtual void setAngle(float angle) { m_angle = angle; }
    virtual float getAngle() const { return m_angle; }
    // Stores the pitch clamped to ±PITCH_LIMIT.
    virtual void setPitch(float pitch);
    virtual float getPitch() const { return m_pitch; }
    virtual void setAngleAndPitchToDefault();
    virtual void position(Coord3D* position) const;
    virtual Coord3D get3DCameraPosition() const = 0;
    virtual float getZoom() const { return m_zoom; }
    virtual void setZoom(float zoom) { (void)zoom; }
    virtual float getHeightAboveGround() const { return m_heightAboveGround; }
    virtual void setHeightAboveGround(float height) { m_heightAboveGround = height; }
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void setZoomToDefault() {}
    virtual float getMaxZoom() const { return m_maxZoom; }
    virtual void setOkToAdjustHeight(bool ok) { m_okToAdjustHeight = ok; }
    virtual float getTerrainHeightUnderCamera() const { return m_terrainHeightUnderCamera; }
    virtual void setTerrainHeightUnderCamera(float height) { m_terrainHeightUnderCamera = height; }
    virtual float getCurrentHeightAboveGround() const { return m_currentHeightAboveGround; }
    virtual void setCurrentHeightAboveGround(float height) { m_currentHeightAboveGround = height; }
    virtual void setFieldOfView(float angle) { m_fieldOfView = angle; }
    virtual float getFieldOfView() const { return m_fieldOfView; }

    // ---- conversions ----
    // 0: the point lies inside the view; 1: outside it; 2: it cannot be projected (pixel untouched
    // or (0, 0)).
    virtual int32_t worldToScreen(const Coord3D* world, PixelPoint* pixel) = 0;
    // A slot without an operation of its own (kept so the operations after it keep their places).
    virtual void reservedConversionSlot() = 0;
    virtual void screenToTerrain(const PixelPoint* pixel, Coord3D* world) = 0;
    virtual void screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z) = 0;
    virtual bool getAxisAlignedViewRegion(WorldBox& box)
    {
        (void)box;
        return false;
    }
    virtual void getLocation(ViewLocation* location) const;
    // Nothing for an invalid location; otherwise the position, then setAngle, setPitch, setZoom and
    // forceRedraw in that order.
    virtual void setLocation(const ViewLocation* location);

    // ---- per-frame work ----
    virtual void drawView() = 0;
    virtual void updateView() = 0;

    // ---- camera lock ----
    virtual ObjectID getCameraLock() const { return m_cameraLock; }
    virtual void setCameraLock(ObjectID id);
    virtual void snapToCameraLock() { m_snapToLock = true; }
    virtual void setSnapMode(int32_t lockMode, float lockDistance);
    virtual Drawable* getCameraLockDrawable() const { return m_cameraLockDrawable; }
    virtual void setCameraLockDrawable(Drawable* drawable);
    virtual void setMouseLock(bool locked) { m_mouseLocked = locked; }
    virtual bool isMouseLocked() const { return m_mouseLocked; }
    virtual void shakeAt(const Coord3D& position, int32_t shakeType);
    virtual float getFXPitch() const { return 1.0f; }
    virtual void forceCameraAreaConstraintRecalc() {}
    virtual void setGuardBandBias(float x, float y) = 0;

    // ---- the display's list ----
    virtual View* setNext(View* next)
    {
        m_next = next;
        return this;
    }
    virtual View* nextView() const { return m_next; }

    // Puts this view in front of `list` and answers the new head.
    View* prependViewToList(View* list) { return setNext(list); }
    View* getNextView() const { return m_next; }

    // ---- zoom ----
    // 10 world units; in a running game that allows zooming past the camera ceiling, and with the
    // wanted height above the ceiling, the step grows in proportion to the height.
    float zoomStep() const;
    void zoomBySteps(float steps);
    // The zoom the interface sizes icons and bars by.
    float zoomForIcons() const;
    // The zoom limit in effect: the local setting, held to the host's in a network game.
    static float effectiveZoomLimit();
    // 1 outside a running game, else effectiveZoomLimit().
    static float zoomLimitInGame();

    // Extra reach of the view region beyond the screen corners, in world units (60 more toward
    // lower y), and the widening of the map's height range.
    static constexpr float REGION_MARGIN_X = 75.0f;
    static constexpr float REGION_MARGIN_LOW_Y = 135.0f;
    static constexpr float REGION_MARGIN_HIGH_Y = 75.0f;
    static constexpr float REGION_Z_WIDENING = 999999.0f;

protected:
    // The box around the four screen corners at height 0 with the margins and the guard band bias,
    // over the map's height range widened by REGION_Z_WIDENING.
    void regionAroundScreenCorners(WorldBox& box);

    View* m_next = nullptr; // not owned: the display owns every view of its list
    int32_t m_id = 0;
    Coord3D m_position;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_screenX = 0;
    int32_t m_screenY = 0;
    float m_angle = 0.0f;
    float m_pitch = 0.0f;
    float m_maxZoom = 0.0f;
    float m_minZoom = 0.0f;
    float m_maxHeightAboveGround = 0.0f;
    float m_minHeightAboveGround = 0.0f;
    float m_zoom = 0.0f;
    float m_heightAboveGround = 0.0f;
    bool m_zoomLimited = true;
    float m_defaultAngle = 0.0f;
    float m_defaultPitch = 0.0f;
    float m_currentHeightAboveGround = 0.0f;
    float m_terrainHeightUnderCamera = 0.0f;
    ObjectID m_cameraLock = INVALID_ID;
    Drawable* m_cameraLockDrawable = nullptr; // not owned
    int32_t m_lockMode = LOCK_FOLLOW;
    float m_lockDistance = 0.0f;
    float m_fieldOfView = DEFAULT_FIELD_OF_VIEW;
    bool m_mouseLocked = false;
    bool m_okToAdjustHeight = true;
    bool m_snapToLock = false;
    Coord2D m_guardBandBias;
};
