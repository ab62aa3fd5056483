#pragma once
// The stealth of an object and the modules that act on other objects' stealth.
//
// StealthUpdate keeps the object's STEALTHED and DETECTED status bits up to date: the object hides
// (STEALTHED) once no forbidding condition has held for StealthDelay frames, and counts as detected
// (DETECTED) up to the frame a reveal gave it. With UseRiderStealth the conditions are those of the
// first passenger when it carries a stealth module of its own. A disguise (DisguisesAsTeam) starts
// switched off and hides only while the object wears the look of another object; dropping it fades
// out over DisguiseRevealTransitionTime and switches the module off. The fade, the DISGUISED status
// and model condition advance in the logic on every peer, with or without a drawable. The default
// StealthDelay (all bits set) means "no wait": the object hides on the first frame it may.
//
// StealthDetectorUpdate reveals the hidden enemies around its object every DetectionRate frames for
// DetectionRate + 1 frames (so an enemy in range stays detected without a gap), and the hidden units
// of enemy garrisons for DetectionRate + 2; the garrison building itself is not revealed. The first
// discovery of an object tells both sides (radar event, message, sound, announcer event).
//
// GrantStealthBehavior is a field that grows by RadiusGrowRate a frame from StartRadius; every
// frame it grants lasting stealth to the allied objects of its kinds within the radius, and it
// destroys its object on the frame it reaches FinalRadius.
//
// Saves: StealthUpdate version 3 (2 added the grant frames, 3 the black-market check frame, which
// the check reads later); a disguise type is saved by name, and a name no type has is refused with
// XFER_STATUS_UNKNOWN_NAME. StealthDetectorUpdate version 1: the enabled flag. GrantStealthBehavior
// version 1: the particle-system id (4 raw bytes) and the radius. Each after UpdateModule's part;
// none adds to the logic CRC.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class FXList;
class Object;
class ThingTemplate;

// A supply centre's temporary stealth for an object it serves or lets out: `frames` of stealth
// while the centre is stealthed, for an object with a stealth module that already runs a granted
// stealth or cannot hide by itself. Nothing for 0 frames.
void grantSupplyCenterStealth(const Object& centre, Object& object, uint32_t frames);

// The conditions of StealthForbiddenConditions (bit = index).
enum StealthForbiddenCondition : uint32_t {
    STEALTH_NOT_WHILE_ATTACKING = 1u << 0,
    STEALTH_NOT_WHILE_MOVING = 1u << 1,
    STEALTH_NOT_WHILE_USING_ABILITY = 1u << 2,
    STEALTH_NOT_WHILE_FIRING_PRIMARY = 1u << 3,
    STEALTH_NOT_WHILE_FIRING_SECONDARY = 1u << 4,
    STEALTH_NOT_WHILE_FIRING_TERTIARY = 1u << 5,
    STEALTH_ONLY_WITH_BLACK_MARKET = 1u << 6,
    STEALTH_NOT_WHILE_TAKING_DAMAGE = 1u << 7,
    STEALTH_NOT_WHILE_RIDERS_ATTACKING = 1u << 8,
};
inline constexpr uint32_t STEALTH_NOT_WHILE_FIRING_ANY =
    STEALTH_NOT_WHILE_FIRING_PRIMARY | STEALTH_NOT_WHILE_FIRING_SECONDARY | STEALTH_NOT_WHILE_FIRING_TERTIARY;

// The looks the drawable takes from the stealth state (see the drawable's stealth looks).
enum StealthLook : int32_t {
    STEALTH_LOOK_NONE = 0,
    STEALTH_LOOK_VISIBLE_FRIENDLY = 1,
    STEALTH_LOOK_DISGUISED_ENEMY = 2,
    STEALTH_LOOK_VISIBLE_DETECTED = 3,
    STEALTH_LOOK_VISIBLE_FRIENDLY_DETECTED = 4,
    STEALTH_LOOK_INVISIBLE = 5,
};

class StealthUpdateModuleData : public UpdateModuleData {
public:
    static constexpr uint32_t NO_DELAY = 0xFFFFFFFFu;
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t stealthDelay = NO_DELAY; // frames
    float moveThresholdSpeed = 0.0f;  // per frame
    uint32_t forbiddenConditions = 0;
    uint64_t hintDetectableConditions = 0;
    uint64_t requiredStatus = 0;
    uint64_t forbiddenStatus = 0;
    float friendlyOpacityMin = 0.5f;
    float friendlyOpacityMax = 1.0f;
    uint32_t pulseFrequency = 30; // frames
    bool disguisesAsTeam = false;
    float revealDistanceFromTarget = 0.0f;
    bool orderIdleEnemiesToAttackMeUponReveal = false;
    const FXList* disguiseFX = nullptr;
    const FXList* disguiseRevealFX = nullptr;
    uint32_t disguiseTransitionTime = 0;       // frames
    uint32_t disguiseRevealTransitionTime = 0; // frames
    bool innateStealth = true;
    bool useRiderStealth = false;
    // Announcer messages (0..52, -1 none) for the detecting side and for the owner at a discovery.
    int32_t enemyDetectionEvaEvent = -1;
    int32_t ownDetectionEvaEvent = -1;
    uint32_t blackMarketCheckDelay = 0; // frames
    bool grantedBySpecialPower = false;
};

class StealthUpdate : public UpdateModule, public StealthUpdateInterface {
    MODULE_GLUE(StealthUpdate, StealthUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    StealthUpdate(Thing* thing, const ModuleData* moduleData);

    StealthUpdateInterface* getStealth() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return 1u << DISABLED_HELD; }
    UpdateSleepTime update() override;

    // Whether the object may hide now with `owner`'s conditions (the object itself or its rider).
    bool mayStealth(const Object& owner);
    void markRevealed(uint32_t frames) override;
    void grantStealth(bool on, uint32_t frames) override;
    // Takes the look of `target` (a disguised target hands on its own disguise), or drops the
    // disguise when there is no target with a player.
    void startDisguise(const Object* target);

    // --- StealthUpdateInterface ---
    bool isDisguised() const override { return m_disguised; }
    const ThingTemplate* getDisguisedTemplate() const override { return m_disguiseType; }
    int32_t getDisguisedPlayerIndex() const override { return m_disguisePlayer; }
    bool isGrantedBySpecialPower() const override { return getData().grantedBySpecialPower; }
    uint32_t getStealthDelay() const override { return getData().stealthDelay; }
    float getFriendlyOpacityMin() const override { return getData().friendlyOpacityMin; }
    int32_t getDetectionEvaEvent(bool own) const override
    {
        return own ? getData().ownDetectionEvaEvent : getData().enemyDetectionEvaEvent;
    }

    bool isEnabled() const { return m_enabled; }
    uint32_t getRevealedUntilFrame() const { return m_revealedUntil; }
    uint32_t getStealthAllowedFrame() const { return m_stealthAllowedFrame; }
    uint32_t getTransitionFrames() const { return m_transitionFrames; }
    // The look this machine's player sees now (the drawable's stealth look).
    StealthLook currentLook() const;

    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    // The data whose delay and reveal orders apply: the rider's module with UseRiderStealth.
    struct Owner {
        Object* object;
        const StealthUpdateModuleData* data;
    };
    Owner stealthOwner() const;
    bool blackMarketForbids(const Object& owner);
    void revealFor(uint32_t frames);
    void swapDisguiseLook();
    void refreshLook();
    void setDetected(bool detected);

    uint32_t m_stealthAllowedFrame = 0;
    uint32_t m_revealedUntil = 0;
    bool m_enabled = true;
    float m_pulseStep = 0.1f;
    float m_pulsePhase = 0.0f;
    int32_t m_disguisePlayer = -1; // -1 never disguised, 0 after a dropped disguise
    const ThingTemplate* m_disguiseType = nullptr;
    uint32_t m_transitionFrames = 0;
    bool m_halfwayDone = false;
    bool m_fadingIn = false;
    bool m_disguised = false;
    uint32_t m_grantFrames = 0; // 0: unlimited or none
    uint32_t m_blackMarketCheckFrame = 0;
    bool m_lookPending = false; // not saved
};

class StealthDetectorUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t detectionRate = 1; // frames
    float detectionRange = 0.0f;
    bool initiallyDisabled = false;
    AudioEventRTS pingSound;
    AudioEventRTS loudPingSound;
    AsciiString irBeaconParticleSysName;
    AsciiString irParticleSysName;
    AsciiString irBrightParticleSysName;
    AsciiString irGridParticleSysName;
    AsciiString irParticleSysBone;
    KindOfMaskType extraRequiredKindOf;
    KindOfMaskType extraForbiddenKindOf;
    bool canDetectWhileGarrisoned = false;
    bool canDetectWhileContained = false;
};

class StealthDetectorUpdate : public UpdateModule {
    MODULE_GLUE(StealthDetectorUpdate, StealthDetectorUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    StealthDetectorUpdate(Thing* thing, const ModuleData* moduleData);

    DisabledMaskType getDisabledTypesToProcess() const override { return 1u << DISABLED_HELD; }
    UpdateSleepTime update() override;
    // On: scans from the next frame; off: sleeps until switched on.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void xfer(Xfer& xfer) override;

private:
    // True when the object is hidden and has a stealth module (it was revealed).
    bool detect(Object& target);
    void announceDiscovery(const Object& target) const;

    bool m_enabled = true;
};

class GrantStealthBehaviorModuleData : public UpdateModuleData {
public:
    GrantStealthBehaviorModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    float startRadius = 0.0f;
    float finalRadius = 200.0f;
    float radiusGrowRate = 10.0f; // per frame
    KindOfMaskType kindOf;        // every kind
    AsciiString radiusParticleSystemName;
};

class GrantStealthBehavior : public UpdateModule {
    MODULE_GLUE(GrantStealthBehavior, GrantStealthBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    GrantStealthBehavior(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    float getCurrentRadius() const { return m_currentRadius; }

    void xfer(Xfer& xfer) override;

private:
    uint32_t m_particleSystemId = 0; // 0: none
    float m_currentRadius = 0.0f;
};
