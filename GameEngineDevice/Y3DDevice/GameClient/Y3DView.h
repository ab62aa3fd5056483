#pragma once
// Y3DView: the tactical view of the device layer. It turns the view's position, angle, pitch and zoom
// and the ground under the pivot into the transform of a renderer camera, keeps the pivot inside a
// rectangle that holds the picture over the map, follows camera locks, applies the screen shake and
// the camera shakers, adjusts the height above the ground, and converts between screen pixels and
// the world (pick rays, drawables under a pixel or in a drag rectangle, the ground under a pixel,
// the pixel of a world point, the map region the view covers).
//
// Ground comes from the terrain logic's height field; ray picks of the ground go to the terrain
// render object and picks of drawables to the 3D scene's ray cast. The display hands the view both
// (`setTerrainObject`, `setScene`); neither is owned. The scripted moves (Y3DViewCameraMoves.cpp) step
// once per frame, 33 ms of move time each; their answers serve the display and the client only.
//
// Main thread. Angles are radians.

#include <cstdint>
#include <functional>
#include <vector>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DCameraMoves.h"

class CameraClass;
class Display;
class RenderObjClass;
class RTS3DScene;
class SceneClass;

class Y3DView : public View, public SubsystemInterface {
public:
    static constexpr float PIVOT_HEIGHT_CAP = 120.0f;
    static constexpr float NEAR_CLIP = 10.0f;
    static constexpr float FAR_CLIP = 1200.0f;
    static constexpr float FAR_CLIP_WIDE = 12000.0f;
    // The field of view (radians) the horizontal view plane is scaled from.
    static constexpr float BASE_FIELD_OF_VIEW = 0.87266463f;
    // The camera's eye never comes nearer its ground than the clearance in this many lifts.
    static constexpr int CLEARANCE_PASSES = 4;
    // Frame transforms further apart than this are not blended.
    static constexpr float INTERPOLATION_JUMP = 200.0f;
    static constexpr std::size_t PICK_CACHE_RESERVE = 50;
    static constexpr std::size_t PICK_CACHE_TRIM_ABOVE = 40;
    static constexpr std::size_t PICK_CACHE_TRIM = 10;
    static constexpr float SHAKE_DECAY = 0.75f;
    // Angles outside ±10 pi are taken as 0.
    static constexpr float ANGLE_LIMIT = 31.415928f;

    Y3DView();
    ~Y3DView() override;

    // ---- View and SubsystemInterface ----
    void init() override;
    void reset() override;
    // The per-frame update: locks, shakes, automatic height, the drawables' client updates in view.
    void update() override;
    // The 3D scene through the camera: the terrain's shroud texture first, then the scene.
    void draw() override;

    float pivotTerrainHeight() override { return m_pivotHeight; }
    void updatePivotHeight() override;
    void forceRedraw() override { setCameraTransform(); }
    // Refused (nothing changes) for a position that is not finite.
    void lookAt(const Coord3D& position) override;
    void scrollBy(const Coord2D& delta) override;
    void setAngle(float angle) override;
    void setPitch(float pitch) override;
    void setAngleAndPitchToDefault() override;
    // ---- scripted camera moves ----
    void moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                      float easeOut) override;
    void moveCameraAlongWaypointPath(const Waypoint* waypoint, int32_t milliseconds, int32_t shutter, bool orient,
                                     float easeIn, float easeOut) override;
    void rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut) override;
    void rotateCameraTowardObject(ObjectID objectId, int32_t milliseconds, int32_t holdMilliseconds, float easeIn,
                                  float easeOut) override;
    void rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                    bool reverse) override;
    void zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut) override;
    void pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut) override;
    // A straight move to `position` that ends facing angle 0, with a zoom to the default height over
    // the ground there and a pitch move to 1.
    void resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut) override;
    void cameraModFinalZoom(float zoom, float easeIn, float easeOut) override;
    void cameraModFinalPitch(float pitch, float easeIn, float easeOut) override;
    void cameraModFinalTimeMultiplier(int32_t multiplier) override;
    void cameraModRollingAverage(int32_t frames) override;
    void cameraModFreezeTime() override { m_freezeTime = true; }
    void cameraModFreezeAngle() override;
    void cameraModLookToward(const Coord3D& position) override;
    void cameraModFinalLookToward(const Coord3D& position) override;
    void cameraModFinalMoveTo(const Coord3D& position) override;
    void cameraEnableSlaveMode(const AsciiString& thingName, const AsciiString& boneName) override;
    void cameraDisableSlaveMode() override { m_slaveMode = false; }
    // Screen filter 2 in modes 6 to 11 counts as finished; otherwise false while a move runs.
    bool isCameraMovementFinished() const override;
    bool isTimeFrozen() const override { return m_freezeTime; }
    int32_t getTimeMultiplier() const override { return m_timeMultiplier; }
    void setTimeMultiplier(int32_t multiplier) override { m_timeMultiplier = multiplier; }
    void setZoom(float zoom) override;
    void setHeightAboveGround(float height) override;
    void setZoomToDefault() override;
    void setDefaultView(float pitch, float angle, float maxHeightScale) override;
    void setWidth(int32_t width) override;
    void setHeight(int32_t height) override;
    void setScreenPosition(int32_t x, int32_t y) override;
    void setCameraLock(ObjectID id) override;
    void setSnapMode(int32_t lockMode, float lockDistance) override;
    Coord3D get3DCameraPosition() const override;
    float getFXPitch() const override { return m_fxPitch; }
    void forceCameraAreaConstraintRecalc() override { calcCameraAreaConstraints(); }
    void setGuardBandBias(float x, float y) override { m_guardBandBias = {x, y}; }
    int32_t viewFilterMode() const override { return m_filterMode; }
    int32_t viewFilter() const override { return m_filter; }
    bool setViewFilterMode(int32_t mode) override;
    bool setViewFilter(int32_t filter) override;
    void setViewFilterPos(const Coord3D& position) override;
    void setFadeParameters(int32_t frames, int32_t direction) override;
    void setWireFrameMode(bool on) override { m_wireFrameRequested = on; }
    void addCameraShake(const Coord3D& position, float radius, float duration, float amplitude) override;
    void shakeAt(const Coord3D& position, int32_t shakeType) override;
    void updateView() override;
    // The view pass: the scene through the camera inside the view's rectangle, wrapped by an active
    // screen filter (which may draw the scene itself; a locked drawable is then drawn alone over the
    // filtered picture); a filter that ends leaves filter 4 in mode 13. A wire-frame request takes
    // effect from the next drawn frame. With DebugAI the pathfinder's last path is drawn over it.
    void drawView() override;
    // The debug path in screen space: a 6 x 6 square at the first node, each link as 10 pieces of
    // which those with an end inside `region` are clipped to it and drawn, marks at the later nodes
    // inside the view, a cross at the goal; `project` answers false for a point that does not project.
    static void drawDebugPath(const std::vector<Coord3D>& nodes, const Coord3D* goal,
                              const std::function<bool(const Coord3D&, PixelPoint&)>& project,
                              const PixelRegion& region, Display& display);
    // One drawable's overlay (the view's drawable step): nothing while it is hidden, hidden by stealth
    // or by the shroud, or while the FX pitch is negative; else its icons, health bar and markers, with
    // ShowTerrainNormals the ground normal under it (20 units, opaque yellow), and the game client's
    // drawn count grows by one. `view` is the Y3DView drawing.
    static void drawDrawableCallback(Drawable* drawable, void* view);
    static constexpr int32_t FILTER_MODE_DEFAULT = 13;
    // Refused whole (nothing changes) when the position is not finite.
    void setLocation(const ViewLocation* location) override;

    // ---- picking and conversions ----
    Drawable* pickDrawable(const PixelPoint* pixel, bool forceAttack, int32_t pickTypeMask) override;
    int32_t iterateDrawablesInRegion(const PixelRegion* region, DrawableRegionCallback callback,
                                     void* userData) override;
    // The ground (or a bridge deck above it) under the pixel; (0, 0, 0) where the ray meets no ground.
    // Answers repeat pixels from a cache emptied by every camera change.
    void screenToTerrain(const PixelPoint* pixel, Coord3D* world) override;
    // The pick ray's point at height z; a ray that does not reach z within its length gives its end
    // point moved to height z.
    void screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z) override;
    int32_t worldToScreen(const Coord3D* world, PixelPoint* pixel) override;
    void reservedConversionSlot() override {}
    bool getAxisAlignedViewRegion(WorldBox& box) override;
    // The ray from the camera through the pixel, as long as the far clip distance.
    void getPickRay(const PixelPoint& pixel, Vector3& start, Vector3& end);

    // ---- the view's own operations ----
    // Returns and clears whether a path move passed a waypoint.
    virtual bool takeWaypointPassed();
    virtual void enableFieldOfViewZoom();
    virtual void disableFieldOfViewZoom();
    // Between logic frames: the camera blended from the previous to the current frame transform.
    void interpolateCamera(float fraction);
    void restoreCamera();
    // One step of every running move: zoom, pitch, then the rotation or else the path move (33 ms).
    // True when a rotation or path step ran, otherwise whether the lock mode is pending or a zoom or
    // pitch step ran.
    bool stepCameraMovements();
    const CameraPathMove& pathMove() const { return m_path; }
    const CameraRotateMove& rotateMove() const { return m_rotate; }
    bool isSlaveMode() const { return m_slaveMode; }
    const AsciiString& slaveThingName() const { return m_slaveThingName; }

    // The camera transform for the current state (no side effects on the camera).
    void buildCameraTransform(Matrix3D& transform);
    void setCameraTransform();
    void calcCameraAreaConstraints();
    // The lowest ground along the line, sampled every 10 units.
    float minGroundAlongLine(const Coord2D& start, const Coord2D& end) const;
    // The highest ground at the point and 40 units away on both diagonals.
    float maxGroundNear(float x, float y) const;
    // Brought into -pi ... pi; outside ±10 pi (or not finite), 0.
    static float normalizeAngle(float angle);

    // ---- the display's hand-over ----
    void setTerrainObject(RenderObjClass* terrain) { m_terrain = terrain; }
    void setScene(RTS3DScene* scene) { m_scene = scene; }
    // The 3D interface scene, rendered last with the interface camera (not owned; may be null).
    void setInterfaceScene(SceneClass* scene) { m_interfaceScene = scene; }
    CameraClass* camera() const { return m_camera; }
    CameraClass* interfaceCamera() const { return m_interfaceCamera; }

    // ---- state the tests and the drawing read ----
    const Vector3& cameraOffset() const { return m_cameraOffset; }
    bool constraintsValid() const { return m_constraintsValid; }
    // min x, min y, max x, max y.
    const float* constraintRectangle() const { return m_constraint; }
    const Coord2D& lastScrollDelta() const { return m_lastScrollDelta; }
    float shakeIntensity() const { return m_shakeIntensity; }
    const Coord2D& shakeOffset() const { return m_shakeOffset; }
    const Vector3& shakeAngles() const { return m_shakeAngles; }
    const Coord3D& previousPivot() const { return m_previousPivot; }
    int32_t bottomInset() const { return m_bottomInset; }
    bool isWireFrameNow() const { return m_wireFrameNow; }
    // Lifts of the eye in the last transform build (0 ... CLEARANCE_PASSES).
    int32_t lastClearanceLifts() const { return m_lastClearanceLifts; }
    // Rebuilds of the camera transform so far.
    uint32_t transformRebuilds() const { return m_transformRebuilds; }
    std::size_t pickCacheSize() const { return m_pickCache.size(); }
    bool isInterpolated() const { return m_interpolated; }
    void setFXPitch(float pitch) { m_fxPitch = pitch; }
    // The shared ease of camera locks: -1 without a lock, else 0.05 ... 1.
    static float lockEase();

protected:
    // Stops the scripted moves; `keepWaypointFlag` leaves the waypoint-passed flag.
    virtual void stopMoves(bool keepWaypointFlag);
    // The transform of the slave bone; false ends slave mode.
    virtual bool slaveTransform(Matrix3D& transform)
    {
        (void)transform;
        return false;
    }

private:
    // The path's lengths, angles, ground and extrapolated ends for the points set (with `orient` each
    // segment faces along itself).
    void setupWaypointPath(bool orient);
    void stepPathMove(int32_t milliseconds);
    void stepRotation();
    void stepValueMove(CameraValueMove& move, float& value);
    // Grows the constraint rectangle (when valid) to hold the position.
    void widenConstraints();
    // The pivot height and the eye offset follow a new pivot height.
    void setPivotHeightForMove(float height);
    // (frames + hold - elapsed) x 33 during a rotation, total - elapsed during a path move.
    int32_t remainingMoveTime() const;

    // The screen movement of the pivot since the previous frame (normalised units), (0, 0) unless
    // both positions project inside the view.
    void pivotScreenMovement(float movement[2]);
    struct PickEntry {
        PixelPoint pixel;
        Coord3D world;
    };
    float groundHeight(float x, float y) const;
    void computeCameraOffset(float pivotHeight);
    void updateCameraLock(bool& changed);
    void updateViewPlane();
    void applyBottomInset();
    int32_t displayWidth() const;
    int32_t displayHeight() const;
    // The ray's point at height z, or its end moved to z when it does not reach z.
    static Vector3 rayAtHeight(const Vector3& start, const Vector3& end, float z);
    bool isGameHeld() const;

    CameraClass* m_camera = nullptr;
    Matrix3D m_previousFrameTransform;
    Matrix3D m_currentFrameTransform;
    Matrix3D m_savedTransform;
    int32_t m_frameTransformCount = 0;
    bool m_interpolated = false;
    CameraClass* m_interfaceCamera = nullptr;
    int32_t m_filterMode = 13;
    int32_t m_filter = 4;
    bool m_wireFrameNow = false;
    bool m_wireFrameRequested = false;
    Coord2D m_shakeOffset;
    Coord2D m_shakeDirection;
    float m_shakeIntensity = 0.0f;
    Vector3 m_shakeAngles{0.0f, 0.0f, 0.0f};
    bool m_lockModePending = false;
    float m_fxPitch = 1.0f;
    bool m_waypointPassed = false;
    bool m_cameraChanged = false;
    std::vector<PickEntry> m_pickCache;
    Vector3 m_cameraOffset{0.0f, 0.0f, 0.0f};
    Coord3D m_previousPivot;
    Coord2D m_lastScrollDelta;
    float m_scrollAmountCutoff = 10.0f;
    float m_pivotHeight = 10.0f;
    float m_constraint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_constraintsValid = false;
    float m_constraintAngle = 0.0f;
    int32_t m_bottomInset = 0;
    bool m_slaveMode = false;
    bool m_fieldOfViewZoom = false;
    AsciiString m_slaveThingName;
    AsciiString m_slaveBoneName;
    RenderObjClass* m_terrain = nullptr;    // not owned
    RTS3DScene* m_scene = nullptr;          // not owned
    SceneClass* m_interfaceScene = nullptr; // not owned
    uint32_t m_lastSyncTime = 0;
    int32_t m_lastClearanceLifts = 0;
    uint32_t m_transformRebuilds = 0;
    CameraPathMove m_path;
    CameraRotateMove m_rotate;
    CameraValueMove m_zoomMove;
    CameraValueMove m_pitchMove;
    bool m_freezeTime = false;
    int32_t m_timeMultiplier = 1;
};
