#pragma once
// Y3DModelDraw: the draw module that shows one posed render object chosen from the condition states
// of its Y3DModelDrawModuleData. A change of the drawable's model conditions picks the best state and
// switches to it: the render object stays when the model and the turret keys are the same, a keyed
// pair plays its transition state first, and a state may wait for the current animation to finish.
// The shadow and the terrain decal are made again with each new render object. Every rendered frame
// places the object at the drawable's transform and advances the per-frame effects: animation speed,
// turret and pitch bones, particle systems on bones, recoil and muzzle flashes.
//
// Client side only: which animation plays, its start frame and its speed factor come from the
// client's random generator; the logic never asks this module (its bone questions go to
// TheBoneSource, which answers from the same module data). Particle systems on bones are decoration
// and are not saved; the next draw after a load makes them again.
//
// Files: Y3DModelDraw.cpp (states, render objects, shadows, decals, save), Y3DModelDrawAnimation.cpp
// (animations, sub-objects, bone particle systems), Y3DModelDrawWeapons.cpp (bones, turrets, recoil).
//
// Main thread only.

#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "Renderer/YY3D2/Common/renderdevice/BoneControlSource.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class AIUpdateInterface;
class Animatable3DObjClass;
class HAnimClass;
class RenderObjClass;
class Shadow;

class TerrainTracksRenderObjClass;

// Aligned to a cache line (its pool's blocks are too), so that what every drawn frame reads, the
// bases and the first group of members below, spans the same two lines wherever the draw lies.
class alignas(64) Y3DModelDraw : public DrawModule, public ObjectDrawInterface {
    MODULE_GLUE(Y3DModelDraw, Y3DModelDrawModuleData)

public:
    // Version 2 adds the current animation's mode and fraction.
    static constexpr uint8_t CURRENT_VERSION = 2;
    // A logic frame in milliseconds where animation time is concerned.
    static constexpr float MS_PER_FRAME = 33.333332f;
    // Bone-position queries answer at most this many bones.
    static constexpr int32_t MAX_BONE_POSITIONS = 64;
    // The drawable's status bit that suppresses the states' particle systems.
    static constexpr uint32_t STATUS_NO_STATE_PARTICLES = 0x8;

    enum RecoilState : int32_t { RECOIL_IDLE = 0, RECOIL_START = 1, RECOIL_SETTLE = 3 };
    // 32 bytes: the records of a three-barrel weapon share two cache lines.
    struct RecoilInfo {
        // Not saved (with recoilBone and below): what the frame's bone work last set on the render
        // object, so that unchanged bones and flashes are not set again (made anew with each
        // state's preparation).
        RenderObjClass* flash = nullptr; // the first sub-object on the muzzle-flash bone; the render object's
        int32_t state = RECOIL_IDLE;
        float shift = 0.0f; // how far the recoil bone is pushed back along its X axis
        float speed = 0.0f; // per frame
        int32_t recoilBone = 0;
        float posedShift = -1.0f;    // the shift last set on the bone; -1 before the first pose
        int8_t flashHidden = -1;     // 1 hidden, 0 shown, -1 before the flash was first shown or hidden
        bool controlPending = false; // posedShift is still to be set on the bone (at the next pose)
    };
    // The recoil records of the weapon slots in one block, slot after slot: inside the draw while
    // they fit (a tank's gun barrels and missile rails), so that a frame's recoil pass reads no other
    // allocation.
    class RecoilRecords {
    public:
        std::span<RecoilInfo> operator[](std::size_t slot)
        {
            return {records() + m_start[slot], records() + m_start[slot + 1]};
        }
        std::span<const RecoilInfo> operator[](std::size_t slot) const
        {
            return {records() + m_start[slot], records() + m_start[slot + 1]};
        }
        std::span<RecoilInfo> all() { return {records(), records() + m_start.back()}; }
        // Default records, `counts[slot]` of them for each slot (at most 255 each).
        void assign(const std::array<std::size_t, MODEL_DRAW_WEAPON_SLOTS>& counts);

    private:
        static constexpr std::size_t INLINE_RECORDS = 8;
        // The record count alone tells where they are: the starts and the inline records share lines.
        bool onHeap() const { return m_start.back() > INLINE_RECORDS; }
        RecoilInfo* records() { return onHeap() ? m_heap.data() : m_inline.data(); }
        const RecoilInfo* records() const { return onHeap() ? m_heap.data() : m_inline.data(); }

        std::array<uint16_t, MODEL_DRAW_WEAPON_SLOTS + 1> m_start{}; // where each slot's records begin
        std::array<RecoilInfo, INLINE_RECORDS> m_inline{};
        std::vector<RecoilInfo> m_heap; // all records when more than the inline ones
    };
    // A listed barrel's muzzle flash: hidden (or none), shown, or to be hidden by this pass.
    enum ListedFlash : uint8_t { FLASH_NONE = 0, FLASH_SHOWN = 1, FLASH_TO_HIDE = 2 };
    // A barrel that recoils or shows its muzzle flash, listed next to what every drawn frame reads:
    // while it is listed its motion and its flash's state live here and its record's wait; they are
    // stored back when the barrel rests, before a save and when the records are read. A shot and
    // the flash's hiding read no record of a listed barrel. 24 bytes: the first entry ends the
    // draw's second cache line.
    struct MovingBarrel {
        RenderObjClass* flashObject = nullptr; // the record's flash
        float shift = 0.0f;
        float speed = 0.0f;
        int32_t recoilBone = 0;
        uint8_t slot = 0; // its record: m_recoil[slot][index]
        uint8_t index = 0;
        uint8_t state = RECOIL_IDLE; // only barrels in one of the RecoilStates are listed
        uint8_t flash : 2 = FLASH_NONE;
        bool controlPending : 1 = false; // the shift is still to be set on the bone (at the next pose)
    };
    static_assert(sizeof(MovingBarrel) == 24);

    struct AttachedParticleSystem {
        uint32_t id = 0;
        int32_t boneIndex = 0;
    };
    struct SubObjectOverride {
        AsciiString name;
        bool hidden = false;
    };

    // Throws ERROR_BAD_INI when the data has no state for the empty condition set.
    Y3DModelDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DModelDraw() override;

    // ---- DrawModule.
    // Resolves the states for the current time of day and weather.
    void onDrawableBoundToObject() override { resolveEnvironment(); }
    // Asks the display to preload every state's model (the time of day is not used).
    void preloadAssets(uint32_t timeOfDay) override;
    void doDrawModule(const Matrix3D* transform) override;
    void setShadowsEnabled(bool enabled) override;
    void releaseShadows() override;
    void allocateShadows() override;
    void setTerrainDecal(int32_t type) override;
    void setTerrainDecalSize(float width, float height) override;
    void setTerrainDecalOpacity(float opacity) override;
    void setFullyObscuredByShroud(bool obscured) override;
    bool isVisible() const override;
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    ObjectDrawInterface* getObjectDrawInterface() override { return this; }

    // Version byte 2, DrawModule's part, the three recoil lists, the sub-object overrides and (from
    // version 2) the current animation's mode and fraction. Counts are checked against the bytes
    // left before anything is allocated; a fraction outside 0..1 is clamped (non-finite: 0).
    void xfer(Xfer& xfer) override;

    // ---- ObjectDrawInterface.
    void replaceModelConditionState(const ModelConditionFlags& conditions) override;
    void setHidden(bool hidden) override;
    void setSelectable(bool selectable) override;
    // The indicator colour (alpha forced to 0xFF; 0 none); with OkToChangeModelColor a change makes
    // the render object again in the new colour.
    void replaceIndicatorColor(Color colour) override;
    void setAnimationLoopDuration(uint32_t frames) override;
    void setAnimationCompletionTime(uint32_t frames) override;
    void setAnimationFrame(int32_t frame) override;
    void showSubObject(const AsciiString& name, bool show) override;
    void updateSubObjects() override;
    // Sets CARRYING while the current supply is above 0.
    void updateDrawModuleSupplyStatus(int32_t current, int32_t maximum) override;
    void updateProjectileClipStatus(uint32_t shotsRemaining, uint32_t maxShots, int32_t slot) override;
    bool clientOnlyGetRenderObjInfo(Coord3D* position, float* radius, Matrix3D* transform) const override;
    int32_t getBarrelCount(int32_t slot) const override;
    // Of the drawable's current conditions.
    int32_t getPristineBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions, Matrix3D* transforms,
                                     int32_t maximum) const override;
    int32_t getCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions, Matrix3D* transforms,
                                    int32_t maximum) const override;
    bool getCurrentWorldspaceClientBonePositions(const char* boneName, Matrix3D& transform) const override;
    bool getProjectileLaunchOffset(const ModelConditionFlags& conditions, int32_t slot, int32_t barrel,
                                   Matrix3D* launch, int32_t turret, Coord3D* turretRotationPosition,
                                   Coord3D* turretPitchPosition) const override;
    bool updateBonesForClientParticleSystems() override;
    bool handleWeaponFireFX(const WeaponFireFXInfo& shot) override;

    // ---- Further operations of the model draw.
    // The render object's oriented box: the centre of its local box placed by its transform, the
    // local box's extent and the transform's rotation as the axes; false without a render object.
    bool getRenderObjectBox(Vector3& centre, Vector3& extent, Matrix3x3& axes) const;
    // The pristine bones of the best state for the conditions.
    int32_t getPristineBonePositions(const ModelConditionFlags& conditions, const char* boneName, int32_t startIndex,
                                     Coord3D* positions, Matrix3D* transforms, int32_t maximum) const;
    // A found bone's world transform and true; a missing one the identity and false (false without a
    // render object).
    bool getBoneTransformOrIdentity(const char* boneName, Matrix3D& transform) const;
    void setPauseAnimation(bool pause);
    // Sets the speed so that the current animation lasts that long; false without an animation.
    bool setAnimationDurationMs(float milliseconds);
    // The current animation's fraction 0..1 when the state keeps frames across states, else -1.
    float currentAnimationProgress() const;
    void updateHeadlights(bool hidden);

    // For the draw kinds and tests.
    const ModelConditionState* currentState() const { return m_curState; }
    const ModelConditionState* nextState() const { return m_nextState; }
    RenderObjClass* renderObject() const { return m_renderObject; }
    TerrainTracksRenderObjClass* treadMarks() const { return m_treadMarks; }
    int32_t currentAnimationIndex() const { return m_curAnimationIndex; }
    int32_t pendingCompletionFrames() const { return m_pendingCompletionFrames; }
    Color indicatorColor() const { return m_indicatorColor; }
    bool shadowsEnabled() const { return m_shadowsEnabled; }
    bool isAnimationPaused() const { return m_animationPaused; }
    bool headlightsHidden() const { return m_headlightsHidden; }
    // A copy of the records as they would be saved (the listed barrels' motion in them).
    RecoilRecords recoil() const;
    const std::vector<SubObjectOverride>& subObjectOverrides() const { return m_subObjectOverrides; }
    const std::vector<AttachedParticleSystem>& attachedParticleSystems() const { return m_particleSystems; }
    // The texture the last terrain decal asked for ("" for none); the decal itself needs the
    // projected shadow manager.
    const AsciiString& terrainDecalTexture() const { return m_decalTexture; }
    // The animation fraction the last load read (after clamping); -1 before any.
    float loadedAnimationFraction() const { return m_loadedAnimationFraction; }
    // How many render objects the module has made.
    uint32_t renderObjectsMade() const { return m_renderObjectsMade; }

protected:
    // A new render object replaced the old one (the tank and truck kinds use it).
    virtual void onRenderObjectReplaced() {}
    // Attach offset and rising construction, applied to the transform the object is posed with.
    virtual void adjustTransform(Matrix3D& transform) const;

    void setModelState(const ModelConditionState* state);
    void releaseRenderObject(Matrix3D* transformOut);

private:
    Drawable* drawable() const { return getDrawable(); }
    // The render object as a hierarchical object, or null (kept with the render object).
    Animatable3DObjClass* animatable() const { return m_animatable; }
    void setRenderObject(RenderObjClass* object);
    bool drawableHidden() const;
    bool isTransitionState(const ModelConditionState* state) const;
    void resolveEnvironment() const;
    void prepareState(const ModelConditionState& state);
    void applyRenderObjectSetUp(const Matrix3D& transform);
    uint32_t collisionMaskFor() const;
    Shadow* makeShadow(Drawable* owner);

    // Animations and sub-objects (Y3DModelDrawAnimation.cpp).
    void startStateAnimation(const ModelConditionState* previous, float progress);
    // The entry's animation with a reference (its duration filled the first time), or null.
    HAnimClass* animationOf(const ModelConditionState::Animation& entry) const;
    float firstAnimationDuration(const ModelConditionState& state) const;
    // The drawn frame's work for an animation that needs it (m_animationWatched): an idle animation,
    // or one of a state that restarts its animation, starts again when complete; one that covers a
    // distance is matched to the object's speed.
    void watchAnimation();
    // Whether the entry of the state needs watchAnimation while it plays.
    static bool needsWatching(const ModelConditionState& state, const ModelConditionState::Animation& entry)
    {
        return entry.isIdle || (state.animationFlags & MODEL_ANIMFLAG_RESTART_ANIM_WHEN_COMPLETE) != 0 ||
               entry.distanceCovered > 0.0f;
    }
    // The current state's entry of the playing animation, or null.
    const ModelConditionState::Animation* currentAnimation() const
    {
        if (m_curState == nullptr || m_curAnimationIndex < 0 ||
            static_cast<std::size_t>(m_curAnimationIndex) >= m_curState->animations.size())
            return nullptr;
        return &m_curState->animations[static_cast<std::size_t>(m_curAnimationIndex)];
    }
    // The animation lasts as long as covering the distance takes at the object's speed.
    void matchAnimationToSpeed(float distance);
    void applySubObjects(const std::vector<ModelConditionState::SubObject>& list);
    void setSubObjectTreeHidden(RenderObjClass& sub, bool hidden);
    void createBoneParticleSystems();
    void stopAttachedParticleSystems();
    void updateAttachedParticleSystemsEmission();

    // Weapons (Y3DModelDrawWeapons.cpp).
    void resetRecoil(const ModelConditionState& state);
    void hideMuzzleFlashes(const ModelConditionState& state);
    using TurretAngles = std::array<float, MODEL_DRAW_TURRETS * 2>; // angle and pitch of each turret
    void poseTurrets();
    // The angle and pitch of each turret with bones (left 0 where the AI has no answer).
    void readTurretAngles(const AIUpdateInterface& ai, TurretAngles& angles) const;
    // Sets the bones of the turrets whose angles changed (their art angles added).
    void setTurretBones(const TurretAngles& angles);
    // The frame's recoil pass (while m_recoilActive).
    void updateRecoil();
    // What one frame's recoil pass reads of the client and the data, asked once.
    struct RecoilPass {
        bool frozen = false;
        float damping = 0.0f;
        float maxDistance = 0.0f;
        float settleSpeed = 0.0f;
    };
    RecoilPass recoilPass(bool frozen) const
    {
        const Y3DModelDrawModuleData& data = getData();
        return RecoilPass{frozen, data.recoilDamping(), data.maxRecoilDistance(), data.recoilSettleSpeed()};
    }
    // The pass after a preparation or a load, or while more barrels move than the list holds: steps
    // every record of the recoiling slots and lists those still moving or flashing.
    void walkAllBarrels();
    // Bone controls are owed: left to the pose of a hierarchical object, set at once on another.
    void owePose();
    // Steps an unlisted barrel's record; true while it still moves or shows its flash. `owed` is
    // set when a bone control is left to the pose.
    bool stepRecoil(RecoilInfo& record, const RecoilPass& pass, bool& owed);
    // The listed barrel of that record, or null.
    MovingBarrel* findMovingBarrel(std::size_t slot, std::size_t index);
    // Lists the barrel of that record, its motion and flash state moved into the list; when the list
    // is full every listed barrel goes back to its record and the passes walk them all.
    void listMovingBarrel(std::size_t slot, std::size_t index);
    // Stores the listed barrels' motion and flash state into `records` (m_recoil or a copy of it).
    void storeMovingBarrels(RecoilRecords& records) const;
    // Stores a listed barrel into its record for good (the record then owns its pending control).
    void retireMovingBarrel(const MovingBarrel& barrel);
    // Hides the flashes the pass found to hide and lets the rested barrels go (then owes the pose
    // its controls).
    void settleMovingBarrels(bool owed);
    void setMuzzleFlashHidden(RecoilInfo& record, bool hidden);
    // Sets the owed recoil bones: when a hierarchical object's tree is posed (through
    // m_recoilControls), at once on another. The second sets them now, before another bone control
    // or a change of the records.
    void applyRecoilControls(RenderObjClass& object);
    void applyPendingRecoilControls();
    class RecoilControlSource final : public BoneControlSourceClass {
    public:
        explicit RecoilControlSource(Y3DModelDraw& draw) : m_draw(draw) {}
        void Apply_Bone_Controls(Animatable3DObjClass& object) override;

    private:
        Y3DModelDraw& m_draw;
    };

    // What every drawn frame reads, together: with the bases and the first listed barrel, the
    // first 128 bytes (two cache lines). The rest of the record follows.
    const ModelConditionState* m_curState = nullptr;
    RenderObjClass* m_renderObject = nullptr; // one reference
    Animatable3DObjClass* m_animatable = nullptr;
    const ModelConditionState* m_nextState = nullptr; // waiting for the current animation to complete
    int32_t m_curAnimationIndex = -1;
    TurretAngles m_posedTurretAngles{};
    // Some barrel recoils, shows its flash or has not been posed yet; clear: the recoil pass has
    // nothing to do.
    bool m_recoilActive = false;
    bool m_turretsPosed = false;
    bool m_animationPaused = false;
    bool m_particleSystemsPending = false;
    // Set, the next pass walks every record (after a state's preparation, a load, or more moving
    // barrels than the list holds) and lists those that move or flash; no barrel is listed then.
    bool m_walkAllBarrels = true;
    // Some record owns a bone control still to be set (one that rested or was walked).
    bool m_recordControlsPending = false;
    // The playing animation needs watchAnimation (set with the animation index; may stay set after
    // the state went, watchAnimation checks again).
    bool m_animationWatched = false;
    uint8_t m_movingBarrelCount = 0;
    std::array<MovingBarrel, 3> m_movingBarrels{}; // a three-barrel gun's; more at once walk the records
    RecoilRecords m_recoil;

    int32_t m_pendingCompletionFrames = -1;
    Color m_indicatorColor = 0;
    bool m_fullyObscuredByShroud = false;
    bool m_shadowsEnabled = true;
    Shadow* m_shadow = nullptr;
    Shadow* m_terrainDecal = nullptr;
    std::vector<AttachedParticleSystem> m_particleSystems;
    std::vector<SubObjectOverride> m_subObjectOverrides;
    bool m_headlightsHidden = true;
    int32_t m_pausedMode = 1;
    DrawableRenderInfo m_renderInfo;
    AsciiString m_decalTexture;
    uint32_t m_renderObjectsMade = 0;
    TerrainTracksRenderObjClass* m_treadMarks = nullptr; // the tracks manager's, bound once
    float m_loadedAnimationFraction = -1.0f;
    RecoilControlSource m_recoilControls{*this};
};
