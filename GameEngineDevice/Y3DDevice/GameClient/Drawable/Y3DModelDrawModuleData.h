#pragma once
// Y3DModelDrawModuleData: the definition data of a model draw, shared by every drawable of its
// object type. It holds the condition states (each a model, its animations, sub-object visibility
// and bone names, keyed by one or more sets of model conditions), the transition states played
// between two states that carry transition keys, and the module-wide settings.
//
// Caches filled at run time through the shared, otherwise read-only record:
//  - the best state of every distinct (masked) condition set asked for;
//  - each state's pristine bones (the model posed at its first frame, or its last with
//    PRISTINE_BONE_POS_IN_FINAL_FRAME), turret bones and weapon barrels.
// Bone data reaches the logic (weapon positions) and the module data's checksum, so it is computed
// only while the logic runs its frame or a saved game loads (isBoneResolutionTime), after resetting
// the floating-point state; at other times a resolution stores nothing and is retried later.
//
// Main thread (or the logic step while the main thread waits); nothing is locked.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ModuleData.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class Drawable;
class ParticleSystemTemplate;
class RenderObjClass;
struct Coord3D;

// Weapon slots of the bone fields.
constexpr int32_t MODEL_DRAW_WEAPON_SLOTS = 3;
constexpr int32_t MODEL_DRAW_TURRETS = 2;

enum ModelDrawAnimationMode : int32_t {
    MODEL_ANIM_MANUAL = 0,
    MODEL_ANIM_LOOP = 1,
    MODEL_ANIM_ONCE = 2,
    MODEL_ANIM_LOOP_PINGPONG = 3,
    MODEL_ANIM_LOOP_BACKWARDS = 4,
    MODEL_ANIM_ONCE_BACKWARDS = 5,
};

// Bits of a state's `Flags`.
enum ModelDrawAnimationFlag : uint32_t {
    MODEL_ANIMFLAG_RANDOMSTART = 0x1,
    MODEL_ANIMFLAG_START_FRAME_FIRST = 0x2,
    MODEL_ANIMFLAG_START_FRAME_LAST = 0x4,
    MODEL_ANIMFLAG_ADJUST_HEIGHT_BY_CONSTRUCTION_PERCENT = 0x8,
    MODEL_ANIMFLAG_PRISTINE_BONE_POS_IN_FINAL_FRAME = 0x10,
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES = 0x20,
    MODEL_ANIMFLAG_RESTART_ANIM_WHEN_COMPLETE = 0x40,
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES2 = 0x80,
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES3 = 0x100,
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES4 = 0x200,
};

// A state's resolved bone data (validationFlags).
enum ModelStateValidation : uint8_t {
    MODEL_STATE_PRISTINE_BONES = 0x1,
    MODEL_STATE_TURRETS = 0x2,
    MODEL_STATE_HAS_LAUNCH_BONE = 0x4,
    MODEL_STATE_BARRELS = 0x8,
    MODEL_STATE_EXTRA_BONES = 0x10,
    MODEL_STATE_SUB_OBJECTS = 0x20,
};

// Reads the model-condition names to the end of the line: "NONE" alone (the empty set), plain names,
// or "+name" / "-name" changes; mixing plain names and changes, a misplaced "NONE" and an unknown
// name throw ERROR_BAD_INI.
ModelConditionFlags parseModelConditionBits(INI& ini);

struct ModelConditionState {
    struct SubObject {
        AsciiString name;
        bool hidden = false;
    };
    struct Animation {
        AsciiString name;
        float distanceCovered = 0.0f;
        float durationMs = -1.0f; // filled on first use
        bool isIdle = false;
    };
    struct ParticleSysBone {
        AsciiString boneName;
        const ParticleSystemTemplate* particleSystem = nullptr;
    };
    struct PristineBone {
        Matrix3D transform;
        int32_t boneIndex = 0;
    };
    struct Turret {
        NameKeyType turretNameKey = NAMEKEY_INVALID;
        NameKeyType pitchNameKey = NAMEKEY_INVALID;
        float artAngle = 0.0f;
        float artPitch = 0.0f;
        int32_t turretBone = 0;
        int32_t pitchBone = 0;
    };
    struct Barrel {
        int32_t recoilBone = 0;
        int32_t fireFXBone = 0;
        int32_t muzzleFlashBone = 0;
        Matrix3D launchTransform;
    };
    // animationListFlags
    static constexpr uint32_t ANIMS_INHERITED = 0x1;
    static constexpr uint32_t ANIMS_NORMAL = 0x2;
    static constexpr uint32_t ANIMS_IDLE = 0x4;

    std::vector<ModelConditionFlags> conditionKeys;
    AsciiString modelName;
    std::vector<SubObject> subObjectStates;
    std::vector<AsciiString> publicBoneNames;
    std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS> weaponFireFXBone;
    std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS> weaponRecoilBone;
    std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS> weaponMuzzleFlash;
    std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS> weaponLaunchBone;
    std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS> weaponHideShowBone;
    std::vector<Animation> animations;
    NameKeyType transitionKey = NAMEKEY_INVALID;
    NameKeyType waitForStateToFinishKey = NAMEKEY_INVALID;
    uint32_t animationFlags = 0;
    uint32_t animationListFlags = 0;
    int32_t animationMode = MODEL_ANIM_ONCE;
    std::vector<ParticleSysBone> particleSysBones;
    uint64_t transitionSignature = 0;
    float animationSpeedFactorMin = 1.0f;
    float animationSpeedFactorMax = 1.0f;
    std::map<NameKeyType, PristineBone> pristineBones;
    std::array<Turret, MODEL_DRAW_TURRETS> turrets{};
    std::array<std::vector<Barrel>, MODEL_DRAW_WEAPON_SLOTS> weaponBarrels;
    std::array<bool, MODEL_DRAW_WEAPON_SLOTS> weaponHasRecoil{};
    uint8_t validationFlags = 0;

    // Adds the lower-cased name unless it is empty, "None" or present.
    void addPublicBone(const AsciiString& name);
    // Some key has NIGHT equal to isNight and SNOW equal to isSnowing.
    bool matchesEnvironment(bool isNight, bool isSnowing) const;
    // The pristine bone of that name key, or null.
    const PristineBone* findPristineBone(NameKeyType key) const;
    // The translation of that bone's pristine transform; zero and false when unknown.
    bool pristineBonePosition(NameKeyType key, Coord3D& position) const;

    // The bone resolution steps, each once per state while it is bone-resolution time. Without a
    // render object the state's own model is made through the asset manager for the time of the
    // step (none: the map stays empty).
    void resolveBones(RenderObjClass* renderObject, float scale, const std::vector<AsciiString>& extraPublicBones);
    void loadPristineBones(RenderObjClass* renderObject, float scale);
    void resolveTurretBones();
    void resolveWeaponBarrels();
    // Drops the sub-object entries the render object does not have (once per state).
    void checkSubObjects(const RenderObjClass& renderObject);

    // The field table of a state block.
    static const FieldParse* fieldParseTable();
};

class Y3DModelDrawModuleData : public ModuleData {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // resolvedEnvironments bits
    static constexpr uint8_t ENVIRONMENT_DAY = 0x1;
    static constexpr uint8_t ENVIRONMENT_NIGHT = 0x2;
    static constexpr uint8_t ENVIRONMENT_DAY_SNOW = 0x4;
    static constexpr uint8_t ENVIRONMENT_NIGHT_SNOW = 0x8;

    Y3DModelDrawModuleData();
    ~Y3DModelDrawModuleData() override;

    static void buildFieldParse(FieldParseChain& chain);

    // Every condition state in order: its validation byte and, when that is not zero, its pristine
    // bones (index, then the 48 bytes of the transform), both turrets' bones and every barrel's launch
    // transform of slots 0 to 2. Version byte 1 first.
    void xfer(Xfer& xfer) override;
    void crc(Xfer& xfer) override { this->xfer(xfer); }
    const Y3DModelDrawModuleData* getAsModelDrawModuleData() const override { return this; }
    int32_t getMinimumRequiredGameLOD() const override { return m_minLODRequired; }

    // The state for a drawable's conditions: the cached one for the masked set, else the best-scored
    // key (most shared bits, then fewest extra bits, then the earliest state). Null only without
    // states.
    const ModelConditionState* findBestState(const ModelConditionFlags& conditions) const;
    // The best state's model name, or empty.
    AsciiString bestModelNameFor(const ModelConditionFlags& conditions) const;
    // The offset of the bone named by AttachToBoneInAnotherModule among the drawable's draw modules,
    // asked once per template; null when no bone is named.
    const Coord3D* attachBoneOffset(Drawable& drawable) const;
    // Resolves the bones of the states that can show by day and in that environment, and the
    // transitions between them, once per environment while it is bone-resolution time.
    void resolveStatesForEnvironment(float scale, bool isNight, bool isSnowing) const;
    // Resolves every state and every transition in definition order (the bone source's first
    // question about the type); nothing outside bone-resolution time.
    void resolveAllStates(float scale) const;
    // Asks the display to preload every state's model.
    void preloadModels() const;

    const std::vector<ModelConditionState>& conditionStates() const { return m_conditionStates; }
    const std::map<uint64_t, ModelConditionState>& transitionStates() const { return m_transitionStates; }
    int32_t defaultStateIndex() const { return m_defaultStateIndex; }
    const ModelConditionFlags& ignoreConditionStates() const { return m_ignoreConditionStates; }
    const std::vector<AsciiString>& extraPublicBones() const { return m_extraPublicBones; }
    const AsciiString& trackMarks() const { return m_trackMarks; }
    const AsciiString& attachToBoneInAnotherModule() const { return m_attachToBoneInAnotherModule; }
    uint32_t projectileBoneFeedbackEnabledSlots() const { return m_projectileBoneFeedbackEnabledSlots; }
    float initialRecoilSpeed() const { return m_initialRecoilSpeed; }
    float maxRecoilDistance() const { return m_maxRecoilDistance; }
    float recoilDamping() const { return m_recoilDamping; }
    float recoilSettleSpeed() const { return m_recoilSettleSpeed; }
    bool okToChangeModelColor() const { return m_okToChangeModelColor; }
    bool animationsRequirePower() const { return m_animationsRequirePower; }
    bool particlesAttachedToAnimatedBones() const { return m_particlesAttachedToAnimatedBones; }
    bool receivesDynamicLights() const { return m_receivesDynamicLights; }
    std::size_t bestStateCacheSize() const { return m_bestStateCache.size(); }
    uint8_t resolvedEnvironments() const { return m_resolvedEnvironments; }

    // The block parsers of the four state keys (kind 0 ConditionState, 1 DefaultConditionState,
    // 2 TransitionState, 3 AliasConditionState).
    static void parseConditionState(INI& ini, void* instance, void* store, const void* userData);

private:
    void parseConditionState(INI& ini, int32_t kind);
    bool anyStateHasKey(const ModelConditionFlags& key) const;

    // Never resized after the block is read (the cache points into it); the states' bone data is
    // filled later through the shared record.
    mutable std::vector<ModelConditionState> m_conditionStates;
    // Keyed by both words of the masked set.
    mutable std::map<std::pair<uint64_t, uint64_t>, const ModelConditionState*> m_bestStateCache;
    mutable std::map<uint64_t, ModelConditionState> m_transitionStates;
    std::vector<AsciiString> m_extraPublicBones;
    AsciiString m_trackMarks;
    AsciiString m_attachToBoneInAnotherModule;
    mutable Coord3D* m_attachBoneOffset = nullptr; // owned; set on the first query
    int32_t m_defaultStateIndex = -1;
    uint32_t m_projectileBoneFeedbackEnabledSlots = 0;
    float m_initialRecoilSpeed = 2.0f;
    float m_maxRecoilDistance = 3.0f;
    float m_recoilDamping = 0.4f;
    float m_recoilSettleSpeed = 0.065f;
    int32_t m_minLODRequired = 0;
    ModelConditionFlags m_ignoreConditionStates;
    bool m_okToChangeModelColor = false;
    bool m_animationsRequirePower = true;
    mutable uint8_t m_resolvedEnvironments = 0;
    bool m_particlesAttachedToAnimatedBones = false;
    bool m_receivesDynamicLights = true;
};

// True while the logic runs its frame update or a saved game loads: the only times bone data is
// computed and stored.
bool isBoneResolutionTime();
