#pragma once
// LogicToClient: the only way logic code reaches the client (drawables, interface, announcer,
// radar, camera). During the logic step requests are queued as closures; the main thread runs them
// after the step (flush), in queueing order, and destroys each after it ran.
//
// The queue is filled on the thread running the logic step while the main thread waits, and
// flushed on the main thread: it takes no lock (the step hand-over orders the memory).
//
// Pointers to logic or client objects are never kept across the step: a drawable or an object is
// captured by its id and looked up again when its closure runs; a request whose drawable or object
// is gone by then is skipped.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Drawable;
class GameWindow;
class Waypoint;
class FXList;
class Object;
class Anim2DTemplate;
class SpecialPowerTemplate;
class ThingTemplate;

// Shroud status of a cell as the logic reports it.
enum ShroudCellStatus : int32_t { SHROUD_CELL_CLEAR = 0, SHROUD_CELL_FOGGED = 1, SHROUD_CELL_SHROUDED = 2 };

// The shroud of one client view (the display's or the radar's). Contract for those subsystems.
class ShroudTarget {
public:
    virtual ~ShroudTarget() = default;
    // Sets every cell back to its initial (shrouded) state.
    virtual void clearShroud() = 0;
    virtual void setShroudCell(int16_t x, int16_t y, int32_t status) = 0;
};

// One drawable operation of the logic (the client's Drawable carries it out): binding to an object,
// a new transform, model conditions, colour, selectability, geometry. Plain values only, so the
// request outlives the logic step unchanged.
struct DrawableRequest {
    enum Kind : int32_t {
        SET_OBJECT,              // objectId; INVALID_ID unbinds
        SET_TRANSFORM,           // transform: the 3x4 rows (r00 r01 r02 tx, r10 ..., r20 ...)
        CHANGE_MODEL_CONDITIONS, // clear, then set (117-bit model-condition words)
        INDICATOR_COLOR_CHANGED,
        SET_SELECTABLE, // flag
        GEOMETRY_CHANGED,
        SET_DISABLED_TINT,     // flag: tinted (true) or not
        SET_SUBDUED_TINT,      // flag: tinted (true) or not
        SET_DECAL_FADE,        // decalOpacity: the target opacity, decalStep: the change a frame
        SET_WEAPON_BONUS_TINT, // flag: tinted (true) or not
        SET_AMMO_DISPLAY,      // values: ammunition in the clip, clip size, weapon slot
        SET_ANIMATION_FRAMES,  // values[0]: frames the current animation should take
        SET_HIDDEN,            // flag: hidden (true) or shown
        SET_SHADOWS_ENABLED,   // flag: shadows drawn (true) or not
        // The extra transform becomes the translation (transform[3], transform[7], transform[11])
        // moved by a shake of up to `shudder` in y, then x, drawn from the client generator.
        SET_EXTRA_TRANSLATION,
        SET_POISONED_TINT,   // flag: tinted (true) or not
        SET_ANIMATION_FRAME, // values[0]: the frame the current animations show
    };
    Kind kind = SET_OBJECT;
    ObjectID objectId = INVALID_ID;
    float transform[12] = {};
    uint64_t clearConditions[2] = {0, 0};
    uint64_t setConditions[2] = {0, 0};
    bool flag = false;
    float decalOpacity = 0.0f;
    float decalStep = 0.0f;
    float shudder = 0.0f;
    int32_t values[3] = {0, 0, 0};
};

// The effects of one shot at the firing drawable: the drawable's weapon-fire handler gets the values
// first; when it did not play the effect list itself, the list (when there is one) plays at the aim
// point for a contact weapon, else at the drawable's position, with the drawable's transform.
struct WeaponFireEffect {
    int32_t slot = 0;
    int32_t barrel = 0;
    const FXList* fx = nullptr;
    float weaponSpeed = 0.0f;
    float recoilAmount = 0.0f;
    float recoilAngle = 0.0f;
    Coord3D aimPoint{};
    float radius = 0.0f;
    bool contactWeapon = false;
};

// A beam from a source to an end point, drawn by the laser object's "LaserUpdate" client module
// (nothing when the laser has no drawable or no such module).
struct LaserBeamRequest {
    ObjectID laser = INVALID_ID;
    ObjectID source = INVALID_ID;
    ObjectID victim = INVALID_ID;
    Coord3D start{};
    Coord3D end{};
    AsciiString boneName;
};

// One operation on the gun drawable of a garrisoned building's fire position, which the client owns
// and knows by the building's id and the slot: PLACE makes one of `gunType` at `position` (hidden by
// the shroud as the building's drawable is), replacing the slot's gun; FACE turns it to `angle`;
// FIRING shows FIRING_A while `firing`; REMOVE destroys it.
struct GarrisonGunRequest {
    enum Kind : int32_t { PLACE, FACE, FIRING, REMOVE };
    Kind kind = PLACE;
    ObjectID building = INVALID_ID;
    int32_t slot = 0;
    const ThingTemplate* gunType = nullptr;
    Coord3D position{};
    float angle = 0.0f;
    bool firing = false;
};

// What an electromagnetic pulse's drawable is asked to show.
struct EMPPulseLook {
    enum Kind : int32_t { SCALE, TINT, TINT_ENVELOPE };
    Kind kind = SCALE;
    float scale = 1.0f;
    RGBColor colour;           // TINT: the constant tint; TINT_ENVELOPE: the colour faded to
    uint32_t attackFrames = 0; // TINT_ENVELOPE
    uint32_t decayFrames = 0;
};

// The sparks put on one disabled victim: `count` systems of the template, each following the
// object at a random point inside its geometry (its height capped by `radius`), living `lifetime`
// frames after a random delay of 1 to 100 frames.
struct EMPSparks {
    AsciiString systemName;
    int32_t count = 0;
    float radius = 0.0f;
    int32_t lifetime = 0;
};

// The model of a debris piece and the animation set drawn for each debris draw module of its type,
// handed to the drawable through the logic-to-client queue when this machine shows the piece.
struct DebrisDrawSettings {
    AsciiString modelName;
    Color colour = 0;
    uint32_t shadow = 0;
    // One picked set (initial, flying, final) per debris draw entry of the type, in entry order.
    std::vector<std::array<AsciiString, 3>> animations;
    const void* finalFX = nullptr; // FXFinal (FXList)
};

// One request of a script to the tactical view, or to the display's border shroud. Plain values
// only; what the view does with them is its own business.
struct ViewRequest {
    enum Kind : int32_t {
        FREEZE_TIME,     // logic time stands still for the running move (the logic's own clock holds it)
        TIME_MULTIPLIER, // integer: the view's time multiplier
        FINAL_ZOOM,      // values: final zoom, ease-in, ease-out
        FINAL_PITCH,     // values: final pitch, ease-in, ease-out
        FREEZE_ANGLE,    // the running move keeps its angle
        FINAL_SPEED,     // integer: the final time multiplier
        ROLLING_AVERAGE, // integer: frames movements are averaged over (at least 1)
        FILTER,          // integer: the filter mode, then filter 2 (motion blur)
        MOVE_TO,         // position: the camera moves there at once
        SLAVE_MODE,      // names: thing name, bone name
        SHAKE,           // position; values: radius, duration in seconds, amplitude
        BORDER_SHROUD,   // flag: on (the shroud level) or off (the clear level); the display's
    };
    Kind kind = FREEZE_TIME;
    int32_t integer = 0;
    float values[3] = {0.0f, 0.0f, 0.0f};
    Coord3D position{};
    AsciiString names[2];
    bool flag = false;
};

// The look of an aircraft's lock-on cursor for one frame: a drawable of `cursorTemplate` placed at
// `position`, turned to `facing` when `turned`, shown or hidden. The client makes the drawable on
// the first look of an aircraft and destroys it at the end request; the logic never reads it.
struct AircraftLockonCursor {
    AsciiString cursorTemplate;
    Coord3D position{};
    float facing = 0.0f;
    bool turned = false;
    bool shown = true;
};

// A rope of a transport's combat drop, which the client owns and knows by the transport's id and the
// rope's index: made of `ropeTemplate` (a thing template name) hanging from `start`, `length` long
// of `fullLength`, with its look. The logic keeps no handle of it.
struct RopeLook {
    AsciiString ropeTemplate;
    Coord3D start{};
    float length = 1.0f;
    float fullLength = 0.0f;
    float width = 0.5f;
    float colour[3] = {0.9f, 0.8f, 0.7f}; // red, green, blue, 0..1
    float wobbleLength = 10.0f;
    float wobbleAmplitude = 1.0f;
    float wobbleRate = 0.1f;
};

// A rope let go: it falls at `initialSpeed` (units a frame) growing by `gravity` each frame up to
// `maxSpeed`, and its drawable expires `expiryFrames` frames later.
struct RopeRelease {
    float initialSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float gravity = 0.0f;
    uint32_t expiryFrames = 150;
};

// The tactical view as the logic's queued camera requests drive it; the game client answers it over
// its tactical view. Times are milliseconds (the view turns them into frames); ease times are float
// milliseconds. Main thread, during flush only.
class TacticalViewTarget {
public:
    virtual ~TacticalViewTarget() = default;
    virtual void moveCameraTo(const Coord3D& position, int32_t milliseconds, int32_t shutter, bool orient, float easeIn,
                              float easeOut) = 0;
    virtual void moveCameraAlongWaypointPath(const Waypoint* first, int32_t milliseconds, int32_t shutter, bool orient,
                                             float easeIn, float easeOut) = 0;
    virtual void resetCamera(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut) = 0;
    virtual void rotateCamera(float turns, int32_t milliseconds, float easeIn, float easeOut) = 0;
    virtual void rotateCameraTowardObject(ObjectID object, int32_t milliseconds, int32_t holdMilliseconds, float easeIn,
                                          float easeOut) = 0;
    virtual void rotateCameraTowardPosition(const Coord3D& position, int32_t milliseconds, float easeIn, float easeOut,
                                            bool reverse) = 0;
    virtual void zoomCamera(float zoom, int32_t milliseconds, float easeIn, float easeOut) = 0;
    virtual void pitchCamera(float pitch, int32_t milliseconds, float easeIn, float easeOut) = 0;
    virtual void cameraModLookToward(const Coord3D& position) = 0;
    virtual void cameraModFinalLookToward(const Coord3D& position) = 0;
    virtual void cameraModFinalMoveTo(const Coord3D& position) = 0;
    // Fractions of the move: the script requests pass 0 and 0.
    virtual void cameraModFinalZoom(float zoom, float easeIn, float easeOut) = 0;
    virtual void cameraModFinalPitch(float pitch, float easeIn, float easeOut) = 0;
    virtual void setDefaultView(float pitch, float angle, float maxHeightScale) = 0;
    // 0 releases the lock. Snap modes: 0 follow, 1 tether (with `play` in world units).
    virtual void setCameraLock(ObjectID object) = 0;
    virtual void snapToCameraLock() = 0;
    virtual void setSnapMode(int32_t mode, float play) = 0;
    virtual Coord3D position() const = 0;
    virtual void shakeAt(const Coord3D& position, int32_t intensity) = 0;
    virtual void lookAt(const Coord3D& position) = 0;
    virtual void scrollBy(float dx, float dy) = 0;
    // Filters 0 none, 1 black-and-white, 2 motion blur; the setters answer whether they took effect.
    virtual int32_t viewFilter() const = 0;
    virtual bool setViewFilter(int32_t filter) = 0;
    virtual bool setViewFilterMode(int32_t mode) = 0;
    virtual void setViewFilterPos(const Coord3D& position) = 0;
    // Direction 1 fades in, -1 out.
    virtual void setFadeParameters(int32_t frames, int32_t direction) = 0;
    virtual void setGuardBandBias(float width, float height) = 0;
    virtual void cameraDisableSlaveMode() = 0;
};

// The client side the queued requests call on the main thread. Contract for the game client, which
// implements it over its services (drawables, in-game interface, command bar, announcer, tactical
// view, display and radar). Every operation runs on the main thread during flush.
class LogicToClientTarget {
public:
    virtual ~LogicToClientTarget() = default;

    // Lookups. A find answers null when the id names nothing (any more).
    virtual DrawableID drawableId(const Drawable& drawable) const = 0;
    virtual Drawable* findDrawable(DrawableID id) const = 0;
    virtual Drawable* findDrawableOfObject(ObjectID id) const = 0;
    virtual ObjectID objectId(const Object& object) const = 0;
    virtual Object* findObject(ObjectID id) const = 0;
    virtual bool tacticalViewExists() const = 0;
    virtual bool inGameUIExists() const = 0;
    virtual ShroudTarget* displayShroud() = 0; // null without a display
    virtual ShroudTarget* radarShroud() = 0;   // null without a radar
    // What the logic step reads of this machine's client while the main thread waits: whether a
    // movie plays and, for the diagnostic lines only, the live particle systems and particles. The
    // defaults: no movie, no particles.
    virtual bool moviePlaying() const { return false; }
    virtual void particleCounts(int32_t& systems, int32_t& particles) const { systems = particles = 0; }
    // Whether the interface silences the radar's on-line and off-line notices (they count nothing
    // of the rules), and the player the control bar observes in a replay (-1 for none), which only
    // decides whether the replay's camera and selection are shown. Defaults: not silenced, none.
    virtual bool radarSoundsSilenced() const { return false; }
    virtual int32_t observedPlayerIndex() const { return -1; }

    // The tactical view's replay camera: position, angle, pitch, zoom, cursor number, mouse pixel.
    virtual void replayCamera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor,
                              const ICoord2D& mouse) = 0;
    // `colour` null: the drawable's own flash colour.
    virtual void flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour) = 0;
    // Drawable::showEmoticon; a negative duration is permanent.
    virtual void showEmoticon(Drawable& drawable, const AsciiString& name, int32_t durationFrames,
                              uint32_t logicFrame) = 0;
    virtual void evaSetShouldPlay(int32_t announcerEvent) = 0;
    virtual void evaSetEnabled(bool enabled) = 0;
    virtual void controlBarMarkUIDirty() = 0;
    // Adds the message line and stamps it with the logic frame it was queued in.
    virtual void uiMessage(const UnicodeString& text, uint32_t logicFrame) = 0;
    virtual void uiMilitarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame) = 0;
    virtual void uiFloatingText(const UnicodeString& text, const Coord3D& position, Color colour,
                                uint32_t startFrame) = 0;
    virtual void uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                     float durationSeconds, float risePerSecond, uint32_t logicFrame) = 0;
    virtual void uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown) = 0;
    virtual void uiRemoveNamedTimer(const AsciiString& name) = 0;
    virtual void uiShowNamedTimerDisplay(bool show) = 0;
    virtual void uiAddSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                  const SpecialPowerTemplate* power) = 0;
    virtual void uiRemoveSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                     const SpecialPowerTemplate* power) = 0;
    virtual void uiSetSuperweaponDisplayEnabledByScript(bool enabled) = 0;
    virtual void uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden) = 0;
    virtual void uiAddIdleWorker(Object& object) = 0;
    // By id: the object may be gone by the time the request runs.
    virtual void uiRemoveIdleWorker(ObjectID object, int32_t playerIndex) = 0;
    virtual void uiSetDisplayedMaxWarning(bool shown) = 0;
    // InGameUI::objectChangedPlayer: the object (by id: it may be gone) changed from player index
    // `oldIndex` to `newIndex` (-1: none). The default ignores it.
    virtual void uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex)
    {
        (void)object;
        (void)oldIndex;
        (void)newIndex;
    }
    // The local selection and the beacons the in-game interface shows, by the objects' ids (the
    // objects may be gone), the popup message, the interface's state while the game is paused (the
    // pause saves the input switch and the cursor, shows the pause cursor and blocks input; the
    // resume restores what that pause saved) and the windows a game end closes. The defaults
    // ignore them.
    virtual void uiSelectDrawableOf(ObjectID object) { (void)object; }
    virtual void uiDeselectDrawableOf(ObjectID object) { (void)object; }
    virtual void uiDeselectAllDrawables() {}
    virtual void uiHideBeacon(ObjectID beacon) { (void)beacon; }
    // An empty text clears the caption.
    virtual void uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text)
    {
        (void)beacon;
        (void)text;
    }
    virtual void uiClearPopupMessage() {}
    virtual void uiSetGamePaused(bool paused) { (void)paused; }
    // The mouse pointer shown or hidden (the game start hides it behind the load screen).
    virtual void uiShowMouseCursor(bool visible) { (void)visible; }
    virtual void uiCloseGameWindows() {}
    // The shell pushes the score screen (a game ended), or sets itself aside (a game starts).
    virtual void uiShowScoreScreen() {}
    virtual void uiSetShellAside() {}
    // The score screen's blank layout, when it exists, shown on top (a game ended behind it).
    virtual void uiRaiseScoreScreenBlank() {}
    // The window manager destroys the window (one an earlier request made).
    virtual void uiDestroyWindow(GameWindow* window) { (void)window; }
    // The window manager's loading background of that layout, and its message box with an OK
    // button (string-table labels; a `detail` not empty is shown as it stands below the text).
    virtual void uiShowLoadingBackground(const AsciiString& layout) { (void)layout; }
    virtual void uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail)
    {
        (void)title;
        (void)text;
        (void)detail;
    }
    // The logic frame the client's frame counter shows (GameClient::setFrame).
    virtual void setClientFrame(uint32_t frame) { (void)frame; }
    // Combat effects and radar notices (the defaults ignore them). The objects are given by id and
    // may be gone.
    // FXList::playAtObject: the list at `object` with `second` (INVALID_ID: none) as second object.
    virtual void playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second)
    {
        (void)fx;
        (void)object;
        (void)second;
    }
    // FXList::playAtPosition: the list at a position, without orientation.
    virtual void playFXListAtPosition(const FXList* fx, const Coord3D& position)
    {
        (void)fx;
        (void)position;
    }
    // Destroys every live particle system attached to the object, with the systems chained after
    // each (ParticleSystemManager::destroyAttachedSystems).
    virtual void destroyAttachedParticleSystems(ObjectID object) { (void)object; }
    // A scorch mark of that size (world units) and type (0 to 3) on the ground at the position.
    virtual void placeScorchMark(const Coord3D& position, float size, int32_t scorchType)
    {
        (void)position;
        (void)size;
        (void)scorchType;
    }
    virtual void drawableFireWeapon(Drawable& drawable, const WeaponFireEffect& effect)
    {
        (void)drawable;
        (void)effect;
    }
    virtual void setupLaserBeam(const LaserBeamRequest& beam) { (void)beam; }
    // The default ignores it.
    virtual void garrisonGun(const GarrisonGunRequest& request) { (void)request; }
    // Radar::tryUnderAttackEvent: the radar decides whether it tracks the object.
    virtual void radarTryUnderAttackEvent(ObjectID object) { (void)object; }
    // Radar::tryEvent (kind 1 to 10) at a position.
    virtual void radarTryEvent(int32_t kind, const Coord3D& position)
    {
        (void)kind;
        (void)position;
    }
    virtual void radarUntrackObject(ObjectID object) { (void)object; }
    // The rest of the radar's requests (the defaults ignore them): tracking an object, events of a
    // kind (1 to 10) at a position for `seconds`, in two colours or in a player's colour (by player
    // index), the under-attack and infiltration reports of an object, a pending terrain refresh.
    virtual void radarTrackObject(ObjectID object) { (void)object; }
    virtual void radarAddEvent(int32_t kind, const Coord3D& position, float seconds)
    {
        (void)kind;
        (void)position;
        (void)seconds;
    }
    virtual void radarAddEventInColours(const Coord3D& position, int32_t kind, float seconds,
                                        const RGBAColorInt& colour1, const RGBAColorInt& colour2)
    {
        (void)position;
        (void)kind;
        (void)seconds;
        (void)colour1;
        (void)colour2;
    }
    virtual void radarAddEventInPlayerColour(int32_t playerIndex, const Coord3D& position, int32_t kind, float seconds)
    {
        (void)playerIndex;
        (void)position;
        (void)kind;
        (void)seconds;
    }
    virtual void radarReportUnderAttack(ObjectID object) { (void)object; }
    virtual void radarReportInfiltration(ObjectID object) { (void)object; }
    virtual void radarQueueTerrainRefresh() {}
    // Radar::tryEvent that answers whether the radar accepted the event; the default accepts none.
    virtual bool radarTryEventAccepted(int32_t kind, const Coord3D& position)
    {
        (void)kind;
        (void)position;
        return false;
    }
    // The control bar, when there is one, takes the look of the named player template.
    virtual void controlBarSwitchToPlayerTemplate(const AsciiString& templateName) { (void)templateName; }
    // The game client's colour of the local player (components 0..255).
    virtual void setLocalPlayerColour(int32_t red, int32_t green, int32_t blue)
    {
        (void)red;
        (void)green;
        (void)blue;
    }
    // ControlBar::onPurchasePointsChanged for the player of that index.
    virtual void controlBarOnPurchasePointsChanged(int32_t playerIndex) { (void)playerIndex; }
    // The command bar shown or hidden at once (a game starts or ends).
    virtual void controlBarSetShown(bool shown) { (void)shown; }
    // Whether the control bar shows this object's controls: it is the interface's first selected
    // object, or it sits inside `container` (INVALID_ID: none) and that is the only selected object.
    virtual bool controlBarShowsObject(ObjectID object, ObjectID container) const
    {
        (void)object;
        (void)container;
        return false;
    }
    // Anim2DCollection::findTemplateByName: the client's 2D animation of that exact name; null when
    // none (the default knows none).
    virtual const Anim2DTemplate* findAnim2DTemplate(const AsciiString& name) const
    {
        (void)name;
        return nullptr;
    }
    // The match's end of the interface: the radar shown whether or not the player owns one, the
    // fake-structure markings redrawn, the diplomacy list refilled, the chat's recipients chosen.
    virtual void radarForceOn() {}
    virtual void refreshFakeStructureDecals() {}
    virtual void populateDiplomacyPlayerList() {}
    virtual void setInGameChatType(int32_t recipients) { (void)recipients; }
    // Carries out a drawable operation of the logic; the game client's target does, the default
    // ignores it.
    virtual void drawableRequest(Drawable& drawable, const DrawableRequest& request)
    {
        (void)drawable;
        (void)request;
    }
    // Shows the `show` sub-objects, then hides the `hide` ones, in every draw module of the drawable
    // (names compare without regard to case), then re-applies the stored visibility to its models
    // when a name was given. The default ignores it.
    virtual void drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                        const std::vector<AsciiString>& hide)
    {
        (void)drawable;
        (void)show;
        (void)hide;
    }
    // The terrain decal drawn under the drawable (Drawable::setDecalType). The default ignores it.
    virtual void drawableSetTerrainDecal(Drawable& drawable, int32_t decalType)
    {
        (void)drawable;
        (void)decalType;
    }
    // The size of that decal (Drawable::setDecalSize). The default ignores it.
    virtual void drawableSetTerrainDecalSize(Drawable& drawable, float sizeX, float sizeY)
    {
        (void)drawable;
        (void)sizeX;
        (void)sizeY;
    }
    // The transform drawn on top of the drawable's own (Drawable::setExtraTransform); null clears
    // it. The default ignores it.
    virtual void drawableSetExtraTransform(Drawable& drawable, const Matrix3D* transform)
    {
        (void)drawable;
        (void)transform;
    }
    // The drawable's ambient sound on or off (Drawable::enableAmbientSound), and the scripts' own
    // switch of it (Drawable::enableAmbientSoundFromScript). The defaults ignore them.
    virtual void drawableSetAmbientSoundEnabled(Drawable& drawable, bool enabled)
    {
        (void)drawable;
        (void)enabled;
    }
    virtual void drawableSetAmbientSoundEnabledByScript(Drawable& drawable, bool enabled)
    {
        (void)drawable;
        (void)enabled;
    }
    // A map has finished loading: every drawable starts the ambient sound it should play. The
    // default does nothing.
    virtual void resumeAmbientSounds() {}
    // The lock-on cursor of the aircraft `aircraft`: made (first look) and placed, or destroyed
    // (end). The defaults ignore them.
    virtual void aircraftLockonCursor(ObjectID aircraft, const AircraftLockonCursor& look)
    {
        (void)aircraft;
        (void)look;
    }
    virtual void aircraftLockonCursorEnd(ObjectID aircraft) { (void)aircraft; }
    // The ropes of a transport's combat drop (RopeLook, RopeRelease): made, lengthened, let go.
    // The defaults ignore them.
    virtual void ropeCreate(ObjectID transport, int32_t rope, const RopeLook& look)
    {
        (void)transport;
        (void)rope;
        (void)look;
    }
    virtual void ropeSetLength(ObjectID transport, int32_t rope, float length)
    {
        (void)transport;
        (void)rope;
        (void)length;
    }
    virtual void ropeRelease(ObjectID transport, int32_t rope, const RopeRelease& release)
    {
        (void)transport;
        (void)rope;
        (void)release;
    }
    // The rotor wash under a hovering aircraft: a particle system of `systemName` at `position` (the
    // ground 3 above), shown when a client random real between 0 and `heightAbove` (the aircraft's
    // height above that point) is below 5. The client's generator draws it, never the logic's. The
    // default ignores it.
    virtual void rotorWash(const AsciiString& systemName, const Coord3D& position, float heightAbove)
    {
        (void)systemName;
        (void)position;
        (void)heightAbove;
    }
    // The rest of the drawable's looks the logic asks for (the defaults ignore them):
    // Drawable::notifySupplyLevel of a supply pile holding `boxes` of `full`;
    virtual void drawableNotifySupplyLevel(Drawable& drawable, int32_t boxes, int32_t full)
    {
        (void)drawable;
        (void)boxes;
        (void)full;
    }
    // Drawable::setModelColor: the colour the local player sees the object in;
    virtual void drawableSetModelColour(Drawable& drawable, Color colour)
    {
        (void)drawable;
        (void)colour;
    }
    // the electromagnetic pulse's scale or tint, and the sparks on one of its victims;
    virtual void drawableShowEMPPulseLook(Drawable& drawable, const EMPPulseLook& look)
    {
        (void)drawable;
        (void)look;
    }
    virtual void drawableAddEMPSparks(Drawable& drawable, const EMPSparks& sparks)
    {
        (void)drawable;
        (void)sparks;
    }
    // the model and animations of a debris piece;
    virtual void drawableSetDebrisLook(Drawable& drawable, const DebrisDrawSettings& settings)
    {
        (void)drawable;
        (void)settings;
    }
    // a new object fading in from opacity 0 (`fadeIn`) or out from 1 over `frames`;
    virtual void drawableFade(Drawable& drawable, bool fadeIn, uint32_t frames)
    {
        (void)drawable;
        (void)fadeIn;
        (void)frames;
    }
    // an object put inside `container` is hidden when the container's drawable is hidden in either
    // of its two ways.
    virtual void drawableHideWithContainer(Drawable& drawable, ObjectID container)
    {
        (void)drawable;
        (void)container;
    }
    // When the drawable `from` (of the object `fromId`) is selected, the selection moves to the
    // object `to`: a new selected group of it, and with `deselectFirst` `fromId` leaves the
    // selection. The default ignores it.
    virtual void drawableHandOverSelection(Drawable& from, ObjectID fromId, ObjectID to, bool deselectFirst)
    {
        (void)from;
        (void)fromId;
        (void)to;
        (void)deselectFirst;
    }
    // The build assistant's looks (the defaults ignore them): the terrain highlights the footprint of
    // the object (by id: it may be gone) widened by `border` world units; the terrain's decoration
    // props inside the footprint of `thing` placed at the position and angle go; the object's
    // drawable leaves the local selection.
    virtual void terrainHighlightFoundation(ObjectID object, float border)
    {
        (void)object;
        (void)border;
    }
    virtual void terrainRemovePropsInFootprint(const ThingTemplate* thing, const Coord3D& position, float angle)
    {
        (void)thing;
        (void)position;
        (void)angle;
    }
    virtual void uiDeselectObject(ObjectID object) { (void)object; }
    // What scripts ask of the interface and the engine (the defaults ignore them): the window of a
    // layout file loaded by the window manager (null: none); the player locked out of the controls
    // (the interface's input and the mouse off, the selection dropped and reported, scrolling and
    // the command bar's sub-window ended) and let back in (input and mouse on); the engine's logic
    // frame-rate limit (0: the configured one) with the limit switched on; the infantry-lighting
    // override (-1: none); a view or border-shroud request.
    virtual GameWindow* uiLoadWindowFile(const AsciiString& file)
    {
        (void)file;
        return nullptr;
    }
    virtual void uiDisableInput() {}
    virtual void uiEnableInput() {}
    virtual void setFramesPerSecondLimit(int32_t limit) { (void)limit; }
    virtual void setInfantryLightingOverride(float value) { (void)value; }
    virtual void viewRequest(const ViewRequest& request) { (void)request; }
    // The rest of what scripts show (the defaults ignore them): the tactical view the camera
    // requests drive (null: none); the positions of the drawables selected now; the command bar
    // (the window "ControlBar.wnd:ControlBarParent") hidden or shown; the display's letterbox bars;
    // the cinematic text with the font of that name at the unscaled point size, shown for `frames`;
    // the popup message of a string-table label (percent of the screen, width in pixels, pausing
    // the game when asked); the command button of that name flashing `count` times; the drawn
    // terrain area enlarged by steps of 32 cells (1 to 4; other values restore it); the weather
    // shown or hidden; a drawable flashing `count` times in `colour` (0xRRGGBB); the radar hidden
    // and forced on by script; a movie on the whole screen and one in the radar.
    virtual TacticalViewTarget* tacticalView() { return nullptr; }
    virtual std::vector<Coord3D> selectedDrawablePositions() const { return {}; }
    virtual void uiShowCommandBar(bool shown) { (void)shown; }
    virtual void displayEnableLetterBox(bool on) { (void)on; }
    virtual void displayCinematicText(const UnicodeString& text, const AsciiString& fontName, int32_t pointSize,
                                      bool bold, int32_t frames)
    {
        (void)text;
        (void)fontName;
        (void)pointSize;
        (void)bold;
        (void)frames;
    }
    virtual void uiShowPopupMessage(const AsciiString& label, int32_t xPercent, int32_t yPercent, int32_t width,
                                    bool pause)
    {
        (void)label;
        (void)xPercent;
        (void)yPercent;
        (void)width;
        (void)pause;
    }
    virtual void controlBarFlashButton(const AsciiString& buttonName, int32_t count)
    {
        (void)buttonName;
        (void)count;
    }
    virtual void terrainOversize(int32_t steps) { (void)steps; }
    virtual void setWeatherVisible(bool visible) { (void)visible; }
    virtual void drawableFlash(Drawable& drawable, Color colour, int32_t count)
    {
        (void)drawable;
        (void)colour;
        (void)count;
    }
    virtual void radarSetHiddenByScript(bool hidden) { (void)hidden; }
    virtual void radarSetForcedByScript(bool forced) { (void)forced; }
    virtual void displayPlayMovie(const AsciiString& movie) { (void)movie; }
    virtual void uiPlayMovieInRadar(const AsciiString& movie) { (void)movie; }
};

class LogicToClient {
public:
    using Closure = std::function<void()>;
    using DrawableClosure = std::function<void(Drawable* drawable)>; // called with a live drawable
    // The logic frame requests are stamped with (the game logic's frame counter).
    using FrameSource = std::function<uint32_t()>;
    // The game text of a string-table label.
    using TextLookup = std::function<UnicodeString(const AsciiString& label)>;

    struct ShroudCellChange {
        int16_t x;
        int16_t y;
        int32_t status;
        bool operator==(const ShroudCellChange&) const = default;
    };

    // The target may be set later (the game client is created after the queue); while there is
    // none, requests that need the client do nothing when they run.
    explicit LogicToClient(LogicToClientTarget* target = nullptr);
    LogicToClient(const LogicToClient&) = delete;
    LogicToClient& operator=(const LogicToClient&) = delete;

    void setTarget(LogicToClientTarget* target) { m_target = target; }
    void setFrameSource(FrameSource source) { m_frameSource = std::move(source); }
    // Called once per request that failed at flush with a data error (damaged data the client met,
    // such as a map's terrain; `isDataErrorCode`): the reason in words. Other errors pass on. The request is logged and skipped; the
    // handler ends the game (the engine's) so nothing is drawn from what the client refused.
    void setFailureHandler(std::function<void(const std::string& reason)> handler) { m_onFailure = std::move(handler); }
    void setTextLookup(TextLookup lookup) { m_textLookup = std::move(lookup); }

    // --- Requests (logic side) ---
    void push(Closure closure);
    // Runs only when a tactical view exists at flush; counts the request.
    void camera(Closure closure);
    void camera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor, const ICoord2D& mouse);
    // Nothing for a null drawable.
    void drawable(Drawable* drawable, DrawableClosure closure);
    // Queues a drawable operation (DrawableRequest). Nothing for a null drawable.
    void drawableRequest(Drawable* drawable, const DrawableRequest& request);
    // Sub-object visibility and the terrain decal (see the target). Nothing for a null drawable.
    void drawableShowSubObjects(Drawable* drawable, std::vector<AsciiString> show, std::vector<AsciiString> hide);
    void drawableSetTerrainDecal(Drawable* drawable, int32_t decalType);
    // A SET_SHADOWS_ENABLED request. Nothing for a null drawable.
    void drawableSetShadowsEnabled(Drawable* drawable, bool enabled);
    void drawableSetTerrainDecalSize(Drawable* drawable, float sizeX, float sizeY);
    // The drawable's extra transform (see the target); none clears it. Nothing for a null drawable.
    void drawableSetExtraTransform(Drawable* drawable, const std::optional<Matrix3D>& transform);
    // The target's operations of the same names; the first nothing for a null drawable.
    void drawableSetAmbientSoundEnabled(Drawable* drawable, bool enabled);
    void drawableSetAmbientSoundEnabledByScript(Drawable* drawable, bool enabled);
    void resumeAmbientSounds();
    void aircraftLockonCursor(ObjectID aircraft, const AircraftLockonCursor& look);
    void aircraftLockonCursorEnd(ObjectID aircraft);
    // The target's rope and rotor-wash requests of the same names.
    void ropeCreate(ObjectID transport, int32_t rope, const RopeLook& look);
    void ropeSetLength(ObjectID transport, int32_t rope, float length);
    void ropeRelease(ObjectID transport, int32_t rope, const RopeRelease& release);
    void rotorWash(const AsciiString& systemName, const Coord3D& position, float heightAbove);
    // The target's drawable looks of the same names. Nothing for a null drawable.
    void drawableNotifySupplyLevel(Drawable* drawable, int32_t boxes, int32_t full);
    void drawableSetModelColour(Drawable* drawable, Color colour);
    void drawableShowEMPPulseLook(Drawable* drawable, const EMPPulseLook& look);
    void drawableAddEMPSparks(Drawable* drawable, const EMPSparks& sparks);
    void drawableSetDebrisLook(Drawable* drawable, const DebrisDrawSettings& settings);
    void drawableFade(Drawable* drawable, bool fadeIn, uint32_t frames);
    void drawableHideWithContainer(Drawable* drawable, ObjectID container);
    void drawableHandOverSelection(Drawable* from, ObjectID fromId, ObjectID to, bool deselectFirst);
    // `colour` none: the drawable's own flash colour. Nothing for a null drawable.
    void drawableFlashAsSelected(Drawable* drawable, std::optional<RGBColor> colour = std::nullopt);
    // A negative duration is permanent; the request carries the logic frame of the call.
    void drawableSetEmoticon(Drawable* drawable, const AsciiString& name, int32_t durationFrames);
    void drawableSetEmoticon(DrawableID drawable, const AsciiString& name, int32_t durationFrames);
    void drawableSetEmoticon(ObjectID object, const AsciiString& name, int32_t durationFrames);
    void evaSetShouldPlay(int32_t announcerEvent);
    void evaSetEnabled(bool enabled);
    void controlBarMarkUIDirty();
    // Marks the control bar dirty when, at flush, it shows the object (controlBarShowsObject).
    void controlBarMarkUIDirtyIfShowing(ObjectID object, ObjectID container);
    void controlBarSwitchToPlayerTemplate(const AsciiString& templateName);
    void setLocalPlayerColour(int32_t red, int32_t green, int32_t blue);

    // The text is formatted now (a label is looked up in the game text first) and shown with the
    // current logic frame; nothing when the in-game interface does not exist at flush. No player
    // filter: callers test whether the message concerns the local player.
    template <typename... Args>
    void uiMessage(const UnicodeString& format, const Args&... args)
    {
        UnicodeString text;
        text.format(format, args...);
        queueUiMessage(text);
    }
    template <typename... Args>
    void uiMessage(const AsciiString& label, const Args&... args)
    {
        UnicodeString text;
        text.format(lookupText(label), args...);
        queueUiMessage(text);
    }

    void uiMilitarySubtitle(const AsciiString& label, int32_t durationMs);
    // Colour: the player's colour with alpha 0xE6 in the top byte (the caller forms it).
    void uiFloatingText(const UnicodeString& text, const Coord3D& position, Color colour);
    // "GUI:AddCash" for `amount`, floating at `position` in a player's colour (alpha 0xE6).
    void uiCashText(int32_t amount, const Coord3D& position, Color playerColour);
    // The same text in exactly `colour` (alpha in the top byte).
    void uiCashTextInColour(int32_t amount, const Coord3D& position, Color colour);
    // Options bit 1: fade out.
    void uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                             float durationSeconds, float risePerSecond);
    // The same for the client's 2D animation of that name, looked up when the request runs; nothing
    // when the client knows no animation of the name.
    void uiAddWorldAnimation(const AsciiString& animationName, const Coord3D& position, int32_t options,
                             float durationSeconds, float risePerSecond);
    void uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown);
    void uiRemoveNamedTimer(const AsciiString& name);
    void uiShowNamedTimerDisplay(bool show);
    void uiAddSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                          const SpecialPowerTemplate* power);
    void uiRemoveSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                             const SpecialPowerTemplate* power);
    void uiSetSuperweaponDisplayEnabledByScript(bool enabled);
    void uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden);
    // Looked up when run; skipped when the object is gone.
    void uiAddIdleWorker(ObjectID object);
    // The object is captured by its id. Nothing for a null object.
    void uiRemoveIdleWorker(const Object* object, int32_t playerIndex);
    void uiSetDisplayedMaxWarning(bool shown);
    void uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex);
    // LogicToClientTarget's operations of the same names.
    void uiSelectDrawableOf(ObjectID object);
    void uiDeselectDrawableOf(ObjectID object);
    void uiDeselectAllDrawables();
    void uiHideBeacon(ObjectID beacon);
    void uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text);
    void uiClearPopupMessage();
    void uiSetGamePaused(bool paused);
    void uiCloseGameWindows();
    void uiShowScoreScreen();
    void uiSetShellAside();
    void uiRaiseScoreScreenBlank();
    void uiShowMouseCursor(bool visible);
    // Destroys the window `cell` holds when the request runs (an earlier request put it there),
    // then empties the cell; nothing for an empty cell.
    void uiDestroyWindow(std::shared_ptr<GameWindow*> cell);
    void uiShowLoadingBackground(const AsciiString& layout);
    void uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail = {});
    void setClientFrame(uint32_t frame);
    // LogicToClientTarget's script requests. The window loaded goes into `cell`; a view request
    // counts as a camera request and runs only while a tactical view exists, a border-shroud
    // request always runs.
    void uiLoadWindowFile(std::shared_ptr<GameWindow*> cell, const AsciiString& file);
    void uiDisableInput();
    void uiEnableInput();
    void setFramesPerSecondLimit(int32_t limit);
    void setInfantryLightingOverride(float value);
    void viewRequest(const ViewRequest& request);
    // Runs `closure` with the target's tactical view at flush; skipped without one. Counts as a
    // camera request.
    void cameraView(std::function<void(TacticalViewTarget& view)> closure);
    void cameraViewWithTarget(std::function<void(TacticalViewTarget& view, LogicToClientTarget& target)> closure);
    // The target's drawableFlash. Nothing for a null drawable.
    void drawableFlash(Drawable* drawable, Color colour, int32_t count);
    // Runs `call` with the target at flush (skipped while there is none): the script requests
    // without a wrapper of their own.
    void withTarget(std::function<void(LogicToClientTarget& target)> call) { queueForTarget(std::move(call)); }

    // --- Reads (logic side): the target's answer now; no movie, no particles, no silenced notices
    // and no observed player without one. None of them may change the logic's state on one peer
    // and not another ---
    bool clientMoviePlaying() const { return m_target != nullptr && m_target->moviePlaying(); }
    bool clientRadarSoundsSilenced() const { return m_target != nullptr && m_target->radarSoundsSilenced(); }
    int32_t clientObservedPlayerIndex() const { return m_target != nullptr ? m_target->observedPlayerIndex() : -1; }
    void clientParticleCounts(int32_t& systems, int32_t& particles) const
    {
        systems = particles = 0;
        if (m_target != nullptr)
            m_target->particleCounts(systems, particles);
    }

    // --- Combat effects and radar notices (LogicToClientTarget's operations of the same names) ---
    void playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second);
    void playFXListAtPosition(const FXList* fx, const Coord3D& position);
    void placeScorchMark(const Coord3D& position, float size, int32_t scorchType = 0);
    // A scorch mark whose type (0 to 3) the client generator draws when the request runs.
    void placeScorchMarkOfAnyType(const Coord3D& position, float size);
    void destroyAttachedParticleSystems(ObjectID object);
    // Nothing for a null drawable.
    void drawableFireWeapon(Drawable* drawable, const WeaponFireEffect& effect);
    void setupLaserBeam(const LaserBeamRequest& beam);
    void garrisonGun(const GarrisonGunRequest& request);
    void radarTryUnderAttackEvent(ObjectID object);
    void radarTryEvent(int32_t kind, const Coord3D& position);
    void radarUntrackObject(ObjectID object);
    void radarTrackObject(ObjectID object);
    void radarAddEvent(int32_t kind, const Coord3D& position, float seconds);
    void radarAddEventInColours(const Coord3D& position, int32_t kind, float seconds, const RGBAColorInt& colour1,
                                const RGBAColorInt& colour2);
    void radarAddEventInPlayerColour(int32_t playerIndex, const Coord3D& position, int32_t kind, float seconds);
    void radarReportUnderAttack(ObjectID object);
    void radarReportInfiltration(ObjectID object);
    void radarQueueTerrainRefresh();
    // Radar::tryEvent whose consequence belongs to the client: `onAccepted` runs on the main thread,
    // during the flush, only when the radar accepted the event.
    void radarTryEvent(int32_t kind, const Coord3D& position, std::function<void()> onAccepted);
    void controlBarOnPurchasePointsChanged(int32_t playerIndex);
    void controlBarSetShown(bool shown);
    // LogicToClientTarget's operations of the same names.
    void radarForceOn();
    void refreshFakeStructureDecals();
    void populateDiplomacyPlayerList();
    void setInGameChatType(int32_t recipients);
    void terrainHighlightFoundation(ObjectID object, float border);
    void terrainRemovePropsInFootprint(const ThingTemplate* thing, const Coord3D& position, float angle);
    void uiDeselectObject(ObjectID object);

    // Appends one shroud cell change; handed in order to the display's and the radar's shroud at
    // the next flush.
    void pushShroudCellChange(int16_t x, int16_t y, int32_t status);
    // Drops the pending cell changes and marks a full refresh: at the next flush the display and
    // the radar first clear their whole shroud, then the changes queued after this apply.
    void requestFullShroudRefresh();

    // --- Main thread ---
    // Runs everything pending: first the shroud (full refresh, then the cell changes in order), then
    // the closures in queueing order. Requests queued while it runs wait for the next flush.
    void flush();
    bool hasPendingRequests() const;

    // Called once per logic frame after the script phase: in deferred mode it counts the frame and
    // flushes; otherwise it does nothing. Deferred mode is off unless switched on.
    void onLogicFrame();
    void setDeferredMode(bool deferred) { m_deferredMode = deferred; }
    bool deferredMode() const { return m_deferredMode; }
    uint32_t deferredFrameCount() const { return m_deferredFrames; }

    uint32_t cameraRequestCount() const { return m_cameraRequests; }
    const std::vector<ShroudCellChange>& pendingShroudChanges() const { return m_shroudChanges; }

    // The game text of a label through the installed lookup; the label itself while none is.
    UnicodeString lookupText(const AsciiString& label) const;

private:
    uint32_t currentFrame() const { return m_frameSource ? m_frameSource() : 0; }
    void queueUiMessage(const UnicodeString& text);
    // Queues `call` to run with the target (skipped when there is none at flush).
    void queueForTarget(std::function<void(LogicToClientTarget&)> call);
    // Queues `call` on the drawable found by `find` at flush (skipped when none).
    void queueForDrawable(std::function<Drawable*(LogicToClientTarget&)> find, DrawableClosure call);

    LogicToClientTarget* m_target;
    FrameSource m_frameSource;
    TextLookup m_textLookup;
    std::vector<Closure> m_closures;
    std::function<void(const std::string& reason)> m_onFailure;
    std::vector<ShroudCellChange> m_shroudChanges;
    bool m_fullShroudRefresh = false;
    bool m_deferredMode = false;
    uint32_t m_deferredFrames = 0;
    uint32_t m_cameraRequests = 0;
};
