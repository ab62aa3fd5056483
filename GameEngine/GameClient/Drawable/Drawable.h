#pragma once
// Drawable: the client-side visual of a thing. The game client makes one for every object the logic
// creates (from the same template, bound to each other) and for client-only visuals such as ray
// effects. A drawable owns its draw modules and client update modules, keeps the model-condition
// set the draw modules choose their models by, its visibility, stealth look, opacities, terrain
// decal and caption, and the game client's id and list links. Its per-frame client update, colour
// envelopes and drawing are in DrawableUpdate.cpp; the icons and bars over it, drawn from the object
// state it captures after each logic step, in DrawableIcons.cpp.
//
// Model conditions reach the draw interfaces lazily: a change marks the drawable dirty, and the
// next walk of the draw modules (drawModules()) pushes the whole set once, unless a freeze is
// active (the renderer brackets its scene traversal with begin/endModelConditionFreeze).
//
// Drawable ids are local to this machine: they never enter the CRC, a logic decision or the logic
// save. One thread at a time: the main thread, or the logic step while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngine/GameClient/Drawable/DrawableIconInfo.h"
#include "GameEngine/GameClient/Drawable/TintEnvelope.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Anim2D;
class Anim2DTemplate;
class AudioEventInfo;
class AudioEventRTS;
class DynamicAudioEventInfo;
class DynamicAudioEventRTS;
class Locomotor;
class Xfer;
class DisplayString;
class Object;
class ThingTemplate;
struct DrawableRequest;

// Terrain decals under a model.
enum TerrainDecalType : int32_t {
    TERRAIN_DECAL_DEMORALIZED = 0,
    TERRAIN_DECAL_HORDE = 1,
    TERRAIN_DECAL_HORDE_WITH_NATIONALISM_UPGRADE = 2,
    TERRAIN_DECAL_HORDE_VEHICLE = 3,
    TERRAIN_DECAL_HORDE_WITH_NATIONALISM_UPGRADE_VEHICLE = 4,
    TERRAIN_DECAL_CRATE = 5,
    TERRAIN_DECAL_HORDE_WITH_FANATICISM_UPGRADE = 6,
    TERRAIN_DECAL_CHEMSUIT = 7,
    TERRAIN_DECAL_NONE = 8,
    TERRAIN_DECAL_SHADOW_TEXTURE = 9,
};
// The texture name of each decal type; the empty name for NONE and SHADOW_TEXTURE.
extern const char* const TerrainDecalTextureNames[TERRAIN_DECAL_SHADOW_TEXTURE + 1];

// Drawable status bits given at creation.
enum DrawableStatusBits : uint32_t {
    DRAWABLE_STATUS_NONE = 0,
    DRAWABLE_STATUS_SHADOWS = 0x2,
    DRAWABLE_STATUS_TINT_COLOR_LOCKED = 0x4,
    DRAWABLE_STATUS_NO_SAVE = 0x10,
};

// Status tints the logic asks for; the client update plays the colour-tint envelope on a change.
enum DrawableTintStatus : uint32_t {
    TINT_STATUS_DISABLED = 0x1, // darkened
    TINT_STATUS_POISONED = 0x2, // a one-frame mark: the next update clears it while the object lives
    TINT_STATUS_SUBDUED = 0x8,  // bluish
    TINT_STATUS_FRENZY = 0x10,  // reddish
};

// Fades of the explicit opacity.
enum DrawableFadeMode : int32_t { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

// Stealth looks, set by the object's stealth from the local player's view.
enum StealthLookType : int32_t {
    STEALTHLOOK_NONE = 0,
    STEALTHLOOK_VISIBLE_FRIENDLY = 1,
    STEALTHLOOK_DISGUISED_ENEMY = 2,
    STEALTHLOOK_VISIBLE_DETECTED = 3,
    STEALTHLOOK_VISIBLE_FRIENDLY_DETECTED = 4,
    STEALTHLOOK_INVISIBLE = 5,
};

// The client-side sway state of a vehicle (the client physics): springs of pitch and roll, the
// acceleration tilt, the bump of treads, the wobble of thrust, the oscillator phases of hovering and
// flying, and the four wheels' suspension offsets. Radians and world units. Made on first use by a
// physics model, by a load, never by the simulation, which never reads it.
class DrawableLocoInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(DrawableLocoInfo, "DrawableLocoInfo")

public:
    DrawableLocoInfo() = default;

    float pitch = 0.0f;
    float pitchRate = 0.0f;
    float roll = 0.0f;
    float rollRate = 0.0f;
    float yaw = 0.0f;
    float accelerationPitch = 0.0f;
    float accelerationPitchRate = 0.0f;
    float accelerationRoll = 0.0f;
    float accelerationRollRate = 0.0f;
    float bumpVelocity = 0.0f;
    float bumpHeight = 0.0f;
    float wobbleDirection = 1.0f; // +1 or -1
    float rudderPhase = 0.0f;     // not saved
    float elevatorPhase = 0.0f;   // not saved
    float frontLeftWheel = 0.0f;
    float frontRightWheel = 0.0f;
    float rearLeftWheel = 0.0f;
    float rearRightWheel = 0.0f;
    float frontWheelAngle = 0.0f;
    int32_t airborneFrames = 0;         // consecutive airborne updates
    int32_t previousAirborneFrames = 0; // airborneFrames at the last landing
};

// What one physics model hands to the render transform.
struct PhysicsXform {
    float pitch = 0.0f;
    float roll = 0.0f;
    float yaw = 0.0f;
    float height = 0.0f;
};

class Drawable : public Thing, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Drawable, "Drawable")

public:
    // Enrols itself with the game client (id and list) and, with a game client and a template,
    // builds its modules. Made by GameClient::allocateDrawable.
    Drawable(const ThingTemplate* thingTemplate, uint32_t statusBits = DRAWABLE_STATUS_NONE);
    ~Drawable() override;
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    const Drawable* asDrawable() const override { return this; }
    Drawable* asDrawable() override { return this; }

    // ---- Binding.
    // Stores the object; with one, applies its indicator colour and the fake-structure decal, then
    // tells every draw module.
    void bindToObject(Object* object);
    // The colour and fake-structure decal steps for the bound object (its team changed).
    void updateIndicatorColor();
    Object* getObject() const { return m_object; }

    // ---- Modules. Walking them pushes pending model conditions first (unless frozen).
    DrawModule* const* drawModules();
    // The array without pushing (preload and projectile sub-objects); never null.
    DrawModule* const* drawModulesWithoutPush() const { return m_drawModules.data(); }
    ClientUpdateModule* const* clientUpdateModules() const
    {
        return m_clientUpdateModules.empty() ? nullptr : m_clientUpdateModules.data();
    }
    ClientUpdateModule* clientUpdateModuleByKey(NameKeyType key) const;

    // ---- Model conditions.
    const ModelConditionFlags& modelConditions() const { return m_conditions; }
    void changeModelConditionBits(const ModelConditionFlags& clear, const ModelConditionFlags& set);
    // Either index may be -1 (none); another index above 116 throws std::out_of_range.
    void changeModelConditionBit(int32_t clearBit, int32_t setBit);
    void setModelConditionBit(int32_t bit) { changeModelConditionBit(-1, bit); }
    void clearModelConditionBit(int32_t bit) { changeModelConditionBit(bit, -1); }
    void replaceModelConditionBits(const ModelConditionFlags& flags, bool force = false);
    // 0 pristine, 1 damaged, 2 really damaged, 3 rubble.
    void setBodyDamageState(int32_t state);
    void setTimeOfDay(int32_t timeOfDay);
    bool isModelConditionDirty() const { return m_conditionsDirty; }
    static void beginModelConditionFreeze();
    static void endModelConditionFreeze();
    static int32_t modelConditionFreezeDepth();

    // ---- Identity and lists.
    DrawableID drawableId() const { return m_id; }
    void setDrawableId(DrawableID id);
    Drawable* next() const { return m_next; }
    Drawable* previous() const { return m_previous; }
    // Links this at the head of the list and answers the former head.
    Drawable* prependToList(Drawable* head);
    void removeFromList(Drawable** head);
    uint64_t clientLink() const { return m_clientLink; }
    void clearClientLink() { m_clientLink = 0; }
    uint32_t statusBits() const { return m_status; }

    // ---- Placement and queries of the bound object.
    const Matrix3D* getTransform() const;
    void setExtraTransform(const Matrix3D* transform);
    const Matrix3D* extraTransform() const { return &m_instance; }
    bool isExtraTransformIdentity() const { return m_instanceIsIdentity; }
    float scale() const { return m_instanceScale; }
    bool isSelectable() const;
    // Whether the model may run its animations (powered, not disabled).
    bool mayAnimate(bool considerPower = true) const;

    // ---- Forwarding to the draw modules.
    void setModelColor(Color colour);
    void setHidden(bool hidden);
    bool isHidden() const { return m_hidden; }
    bool isHiddenByStealth() const { return m_hiddenByStealth; }
    void applyHiddenState();
    void setShroudHidden(bool obscured);
    bool isShroudHidden() const { return m_shroudHidden; }
    void setSelectable(bool selectable);
    void setShadowsEnabled(bool enabled);
    // Whether the scene lights the model with dynamic lights (a model draw's ReceivesDynamicLights).
    void setReceivesDynamicLights(bool receives) { m_receivesDynamicLights = receives; }
    bool receivesDynamicLights() const { return m_receivesDynamicLights; }
    bool shadowsEnabled() const { return (m_status & DRAWABLE_STATUS_SHADOWS) != 0; }
    void allocateShadows();
    void releaseShadows();
    void reactToGeometryChange();
    void preloadAssets(int32_t timeOfDay);
    void setDecalType(int32_t type);
    int32_t decalType() const { return m_decalType; }
    void setDecalSize(float width, float height);
    void setDecalFade(float target, float step);
    float decalOpacity() const { return m_decalOpacity; }
    void setAnimationDuration(uint32_t frames);
    void setAnimationCompletionTime(uint32_t frames);
    void setAnimationFrame(int32_t frame);
    void setSubObjectHidden(const AsciiString& name, bool hidden);
    void applySubObjectVisibility();
    void notifySupplyLevel(int32_t current, int32_t maximum);
    void updateProjectileSubObjects(uint32_t shotsRemaining, uint32_t maxShots, int32_t slot);
    void markDependentModelsReady();
    bool isAnyDrawModuleVisible();
    bool queryModelBounds(Coord3D* position, float* radius, Matrix3D* transform);
    int32_t weaponBarrelCount(int32_t slot);
    int32_t collectBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions, Matrix3D* transforms,
                                 int32_t maximum);
    int32_t collectCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                        Matrix3D* transforms, int32_t maximum);
    bool currentBoneTransform(const char* boneName, Matrix3D& transform);
    bool projectileLaunchTransform(int32_t slot, int32_t barrel, Matrix3D* launch, int32_t turret,
                                   Coord3D* turretRotationPosition, Coord3D* turretPitchPosition);
    // Recoil first (it moves the client physics when there is any), then the first draw interface
    // that plays the fire effects answers true.
    bool handleWeaponFireEffects(int32_t slot, int32_t shotIndex, const FXList* fx, float weaponSpeed,
                                 float recoilAmount, float recoilAngle, const Coord3D* victimPosition,
                                 float damageRadius);

    // ---- Stealth looks and opacities.
    void setStealthLook(int32_t look);
    int32_t stealthLook() const { return m_stealthLook; }
    // `opacity` -1 keeps the stealth opacity; answers 1 - stealth opacity.
    float setEffectiveOpacity(float pulse, float opacity = -1.0f);
    float stealthOpacity() const { return m_stealthOpacity; }
    float effectiveStealthOpacity() const { return m_effectiveStealthOpacity; }
    float detectedGlow() const { return m_detectedGlow; }
    void copyStealthStateFrom(const Drawable& other);

    // ---- Selection, flashes and tints.
    // Sets the selected flag and flashes the selection (once; nothing when already selected).
    void onSelected();
    void onUnselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    // The selection flash in the default colour, passed on to what the object carries.
    void flashSelection();
    // Flashes the selection envelope towards `colour`, or the default colour when null (nothing
    // then without an object): attack 0, decay 4, sustain 1 frame.
    void flashAsSelected(const RGBColor* colour = nullptr);
    // Plays the colour-tint envelope; a null colour is white with attack 1, decay 4 and sustain 1.
    // Clears the held-tint status bit.
    void flashColorTint(const RGBColor* colour, uint32_t decayFrames, uint32_t attackFrames, uint32_t sustainFrames);
    // With a colour: holds it (attack 0, decay 0, sustain 1) and sets the held-tint status bit;
    // without: the tint drops at the next update.
    void setColorTint(const RGBColor* colour);
    // The current colour of each envelope while it is active; the renderer tints the model by them.
    std::optional<RGBColor> selectionFlashColor() const;
    // The held tint when one is set, else the colour-tint envelope's colour.
    std::optional<RGBColor> colorTint() const;
    // Holds the tint at `colour` until called with null (a refused placement ghost is tinted red).
    void colorTint(const RGBColor* colour)
    {
        m_heldTint = colour != nullptr ? std::optional<RGBColor>(*colour) : std::nullopt;
    }
    const TintEnvelope* selectionFlashEnvelope() const { return m_selectionFlashEnvelope.get(); }
    const TintEnvelope* colorTintEnvelope() const { return m_colorTintEnvelope.get(); }
    // The colour tint envelope to change, when it exists (a carrier's draw copies its own onto its
    // rider's).
    TintEnvelope* existingColorTintEnvelope() { return m_colorTintEnvelope.get(); }
    // Status tints (DrawableTintStatus bits).
    void setTintStatus(uint32_t bits) { m_tintStatus |= bits; }
    void clearTintStatus(uint32_t bits) { m_tintStatus &= ~bits; }
    uint32_t tintStatus() const { return m_tintStatus; }
    // `count` flashes of `colour`, one every 15 logic frames.
    void setFlashes(int32_t count, Color colour)
    {
        m_flashCount = count;
        m_flashColor = colour;
    }
    int32_t flashCount() const { return m_flashCount; }
    // The colour a selection flashes towards: the house colour (the object's indicator colour when
    // the global SelectionFlashHouseColor is set, else white) saturated by the global
    // SelectionFlashSaturationFactor. False without an object.
    bool defaultSelectionFlashColor(RGBColor* colour) const;
    // Each channel c becomes c * factor - factor / 2.
    static void saturateFlashColor(RGBColor& colour, float factor);

    // ---- Caption.
    // A non-empty text goes through the language filter into the caption's display string (made on
    // first use by TheDisplayStringManager, in the language's caption font scaled for the screen);
    // an empty one clears the caption.
    void setCaptionText(const UnicodeString& text);
    // Gives the caption's display string back to the manager.
    void clearCaptionText();
    const UnicodeString& captionText() const { return m_caption; }
    // Null without a caption or without a display-string manager.
    DisplayString* captionDisplayString() const { return m_captionDisplayString; }

    // ---- Fades of the explicit opacity (a length of at least one frame).
    void fadeIn(uint32_t frames) { startFade(FADE_IN, frames); }
    void fadeOut(uint32_t frames) { startFade(FADE_OUT, frames); }
    int32_t fadeMode() const { return m_fadeMode; }
    float explicitOpacity() const { return m_explicitOpacity; }
    // The opacity set directly (a placement ghost is drawn at 0.45); a fade replaces it.
    void setDrawableOpacity(float opacity) { m_explicitOpacity = opacity; }

    // ---- Expiry and the transform history for render interpolation.
    uint32_t expirationFrame() const { return m_expirationFrame; }
    void setExpirationFrame(uint32_t frame) { m_expirationFrame = frame; }
    const Matrix3D* previousTransform() const { return &m_previousTransform; }
    int32_t transformFrameGap() const { return m_transformFrameGap; }

    // The renderUpdate notification of a transform change (public for the render history).
    void renderUpdate(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle);

    // The game this drawable belongs to has started (the drawing's fades and icons react to it).
    void onGameStarted() {}
    // Once per logic frame (the game client's drawable pass): client update modules, fades, the
    // decal fade, expiry (which destroys the drawable and ends the update), timed flashes, status
    // tints, the envelopes and the ambient sound's keep-alive.
    void clientUpdate();
    // Computes the render transform (blended between logic frames in render-only frames, with the
    // extra transform and the client physics) and has every draw module draw with it. Nothing is
    // drawn while hidden, hidden by stealth or by the shroud; the detected glow decays regardless.
    void draw();
    // True when this frame blends the previous and the current transform, with the fraction (0 to
    // below 1): a render-only frame, a recorded transform change and a move of under 100 units.
    bool renderInterpolationFraction(float* fraction) const;
    // What to add to the current position to get the one drawn this frame; zero without blending.
    void renderInterpolationOffset(Coord3D* offset) const;
    uint32_t lastTransformFrame() const { return m_lastTransformFrame; }

    // ---- Icons and bars over the drawable (DrawableIcons.cpp).
    // Copies what the overlay needs from the bound object (after every logic step); without an
    // object only hasObject and the shroud status are written.
    void captureObjectState();
    const DrawableIconState& iconState() const { return m_iconState; }
    // Puts back a captured state (a loaded game's, or a test's scene).
    void restoreIconState(const DrawableIconState& state) { m_iconState = state; }
    // The per-frame overlay: health bar, emoticon, caption, construction text, icons, pips, badge.
    // Reads only the captured state, never the object.
    void paintIconsAndBars();
    // The group number and formation label (the client's flush of the deferred group numbers).
    void paintGroupNumber();
    // The health bar's screen rectangle; none off screen, without state or without a health box.
    std::optional<IRegion2D> healthBarRegion() const;
    DrawableIconInfo* ensureIconInfo();
    DrawableIconInfo* iconInfo() const { return m_iconInfo.get(); }
    // Shows the named animation over the bar for `durationFrames` from `queuedFrame` (negative:
    // until replaced); an unknown name removes the emoticon only.
    void showEmoticon(const AsciiString& name, int32_t durationFrames, uint32_t queuedFrame);
    // The shared badge, pip and default icon images, looked up once per process.
    static void loadIconImages();

    // Carries out a drawable request of the logic (LogicToClient.h).
    void applyRequest(const DrawableRequest& request);

    // Frees what the class shares between drawables (engine shutdown): the no-sound marker.
    static void releaseClassStatics();

    // ---- Client physics (DrawablePhysics.cpp). Client-side only: never read by the simulation;
    // random bounces and bumps draw from the client generator.
    // Tilts, turns and lifts the render transform by the model of the current locomotor's
    // appearance; nothing unless bound to an object that is not held, ShowClientPhysics is on,
    // time is not held and the object's AI has a current locomotor.
    void applyClientPhysics(Matrix3D& transform);
    // The models, over the locomotor's last override; each makes the locoInfo when missing.
    void physicsFourWheels(const Locomotor& locomotor, PhysicsXform& out);
    void physicsMotorcycle(const Locomotor& locomotor, PhysicsXform& out);
    void physicsTreads(const Locomotor& locomotor, PhysicsXform& out);
    void physicsHoverOrWings(const Locomotor& locomotor, PhysicsXform& out);
    void physicsThrust(const Locomotor& locomotor, PhysicsXform& out);
    const DrawableLocoInfo* locoInfo() const { return m_locoInfo.get(); }
    DrawableLocoInfo& ensureLocoInfo();

    // ---- Ambient sound (DrawableAmbientSound.cpp). Without an audio manager nothing starts.
    // The sound of the bound object's damage state (pristine without object) at the global time of
    // day, when both switches are on; with onlyIfPermanent only an endless loop starts.
    void startAmbientSound(bool onlyIfPermanent = false);
    // 0 pristine, 1 damaged, 2 really damaged, 3 rubble.
    void startAmbientSoundForState(int32_t damageState, int32_t timeOfDay, bool onlyIfPermanent = false);
    // Stops the playing sound; the sound object stays.
    void silenceAmbientSound();
    void enableAmbientSound(bool enable);
    void enableAmbientSoundFromScript(bool enable);
    bool isAmbientSoundEnabled() const { return m_ambientSoundEnabled; }
    bool isAmbientSoundEnabledByScript() const { return m_ambientSoundEnabledByScript; }
    // The description stays its owner's; it replaces the template's sounds except the rubble one.
    void setCustomAmbientSound(DynamicAudioEventInfo* description);
    // No ambient sound but the rubble one until clearCustomAmbientSound.
    void setCustomAmbientSoundNone();
    void clearCustomAmbientSound(bool restart);
    // The template's event for the state (pristine for a state outside 0..3).
    const AudioEventRTS& baseAmbientSoundForState(int32_t damageState) const;
    // The description of the template's pristine sound, or null.
    const AudioEventInfo* baseAmbientSoundInfo() const;
    // Names the description " CUSTOM <id> " followed by its current name.
    void nameCustomAmbientInfo(DynamicAudioEventInfo& description) const;
    // Starts the sound when both switches are on and it is missing or has a name and does not play.
    void resumeAmbientSound();
    // The playing sound (null: none made yet) and the custom description (null: none; the marker:
    // no sound).
    const AudioEventRTS* ambientSound() const;
    const DynamicAudioEventInfo* customAmbientSound() const { return m_customAmbientSound; }
    // The shared empty description that means "no ambient sound" (made on first use).
    static DynamicAudioEventInfo* noAmbientSoundMarker();

    // ---- Saves (DrawableSave.cpp): version 7 of the drawable, its envelopes, modules, icons,
    // physics and sound switches. Loaded floats that are not finite are XFER_STATUS_BAD_VALUE.
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    // Takes the object's transform and restarts an endless ambient loop.
    void loadPostProcess() override;
    // Version 1: the two module lists by tag name, each module in a block a reader can skip.
    void xferDrawModules(Xfer& xfer);

protected:
    // Thing's transform-change notification: records the render history, then tells every draw module.
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;

private:
    void buildModules(const ThingTemplate& thingTemplate);
    void startFade(int32_t mode, uint32_t frames)
    {
        m_fadeMode = mode;
        m_fadeFrame = 0;
        m_fadeLength = frames;
    }
    TintEnvelope& selectionEnvelope();
    TintEnvelope& tintEnvelope();
    // A display string in the caption font (null without a display-string manager).
    static DisplayString* newCaptionFontString();
    void stepDecalFade();
    void stepStatusTint();
    // The client update's keep-alive: an endless loop that stopped (or was never admitted) starts
    // again; one-shot sounds are not repeated.
    void keepAmbientSoundAlive();
    // Removes the playing handle from the audio manager (the sound stays).
    void stopAmbientHandle();
    static void releaseAmbientStatics();
    void xferIcons(Xfer& xfer);
    void xferCustomAmbientSound(Xfer& xfer);
    void paintHealthBar(const std::optional<IRegion2D>& region);
    void paintEmoticon(const std::optional<IRegion2D>& region);
    void paintCaption();
    void paintConstructionText();
    void paintHealIcon(const std::optional<IRegion2D>& region);
    void paintBombIcons(const std::optional<IRegion2D>& region);
    void paintMoraleIcon(const std::optional<IRegion2D>& region);
    void paintDisabledIcon(const std::optional<IRegion2D>& region);
    void paintAmmoPips(const std::optional<IRegion2D>& region);
    void paintContainerPips(const std::optional<IRegion2D>& region);
    void paintVeteranBadge();
    void killIcon(DrawableIconType type);
    Anim2D* iconOf(DrawableIconType type, const Anim2DTemplate* fallback = nullptr);
    void applyFakeStructureDecal();
    void pushConditionsIfDirty();
    void setModelConditionsDirty() { m_conditionsDirty = true; }

    std::unique_ptr<TintEnvelope> m_selectionFlashEnvelope; // made on first use
    std::unique_ptr<TintEnvelope> m_colorTintEnvelope;      // made on first use
    std::optional<RGBColor> m_heldTint;
    int32_t m_decalType = TERRAIN_DECAL_NONE;
    float m_explicitOpacity = 1.0f;
    float m_stealthOpacity = 1.0f;
    float m_effectiveStealthOpacity = 1.0f;
    float m_decalFadeTarget = 0.0f;
    float m_decalFadeStep = 0.0f;
    float m_decalOpacity = 0.0f;
    Object* m_object = nullptr;
    uint64_t m_clientLink = 0;
    DrawableID m_id = INVALID_DRAWABLE_ID;
    Drawable* m_next = nullptr;
    Drawable* m_previous = nullptr;
    uint32_t m_status = 0;
    uint32_t m_tintStatus = 0;
    uint32_t m_previousTintStatus = 0;
    int32_t m_fadeMode = FADE_NONE;
    uint32_t m_fadeFrame = 0;
    uint32_t m_fadeLength = 0;
    std::vector<DrawModule*> m_drawModules{nullptr};        // null-ended; owned
    std::vector<ClientUpdateModule*> m_clientUpdateModules; // null-ended, or empty for none; owned
    int32_t m_stealthLook = STEALTHLOOK_NONE;
    int32_t m_flashCount = 0;
    Color m_flashColor = 0;
    Matrix3D m_instance;
    Matrix3D m_previousTransform;
    uint32_t m_lastTransformFrame = 0;
    int32_t m_transformFrameGap = 1;
    float m_instanceScale = 1.0f;
    ModelConditionFlags m_conditions;
    UnicodeString m_caption;
    DisplayString* m_captionDisplayString = nullptr; // owned; given back through the manager
    float m_lastConstructionPercent = -1.0f;
    DisplayString* m_constructionString = nullptr; // owned while under construction; given back through the manager
    DisplayString* m_groupNumberString = nullptr;  // the manager's shared string, not owned
    uint32_t m_expirationFrame = 0;
    std::unique_ptr<DrawableIconInfo> m_iconInfo; // made on first use
    DrawableIconState m_iconState;
    float m_detectedGlow = 0.0f;
    bool m_selected = false;
    bool m_hidden = false;
    bool m_hiddenByStealth = false;
    bool m_instanceIsIdentity = true;
    bool m_shroudHidden = false;
    bool m_conditionsDirty = true;
    bool m_receivesDynamicLights = true;
    std::unique_ptr<DrawableLocoInfo> m_locoInfo;          // made on first use
    DynamicAudioEventRTS* m_ambientSound = nullptr;        // owned; made on the first start that finds an event
    DynamicAudioEventInfo* m_customAmbientSound = nullptr; // not owned (the marker or its setter's)
    bool m_ambientSoundEnabled = true;
    bool m_ambientSoundEnabledByScript = true;
};
