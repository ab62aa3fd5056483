#pragma once
// EMPUpdate: the short-lived object of an electromagnetic pulse. Its model grows toward a random
// scale between TargetScaleMin and TargetScaleMax (5% of the way a frame) with the StartColor tint;
// on the frame its fade starts (StartFadeTime after creation) it plays a tint envelope toward
// EndColor and strikes once; from its die frame (Lifetime after creation) it kills itself. A pulse
// whose first update comes after the fade-start frame never strikes.
//
// The strike disables (DISABLED_EMP for DisabledDuration) the vehicles, the structures of the
// faction kinds in its list and the SPAWNS_ARE_THE_WEAPONS objects within EffectRadius, and
// destroys the airborne aircraft it does not spare (EMPSparesAlliedTransports on: allied
// transports; off: EMP_HARDENED ones). While its producer's attack target is airborne it sweeps
// airborne objects alone; that target, when the sweep missed it, is still disabled close by (the
// range test compares 2 x EffectRadius with the squared distance, as the data expects). Allied
// non-structures are spared with DoesNotAffect ALLIES, own structures with
// DoesNotAffectMyOwnBuildings.
//
// Looks (scale, tint, envelope, sparks on each victim with a drawable) go to the client through the
// logic-to-client queue; the client makes the sparks and draws their random placement from its own
// generator. The logic draws two random numbers per pulse, at construction: the target scale, then
// the facing.
//
// Saves: version byte 2, UpdateModule's part, the die frame, the fade length and start frame, the
// target and current scale. A version 1 block holds the version byte alone and leaves the values
// the module was built with.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicToClient.h" // EMPPulseLook, EMPSparks
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class Drawable;
class Object;

class EMPUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t lifetime = 1;         // frames
    uint32_t startFadeTime = 0;    // frames
    uint32_t disabledDuration = 0; // frames
    float startScale = 1.0f;
    float targetScaleMax = 1.0f;
    float targetScaleMin = 1.0f;
    RGBColor startColor{1.0f, 1.0f, 1.0f};
    RGBColor endColor{0.0f, 0.0f, 0.0f};
    AsciiString disableFXParticleSystem;
    float sparksPerCubicFoot = 0.001f;
    float effectRadius = 200.0f;
    uint32_t doesNotAffect = 0; // bit per name of the weapons' affects names (ALLIES = 2)
    bool doesNotAffectMyOwnBuildings = false;
    KindOfMaskType victimRequiredKindOf; // read and kept; the strike does not look at them
    KindOfMaskType victimForbiddenKindOf;
};

class EMPUpdate : public UpdateModule {
    MODULE_GLUE(EMPUpdate, EMPUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr uint32_t ALLIES_BIT = 1u << 1;

    EMPUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override;
    // The strike (the module's own update calls it on the fade-start frame).
    void doDisableAttack();

    uint32_t getDieFrame() const { return m_dieFrame; }
    uint32_t getFadeStartFrame() const { return m_fadeStartFrame; }
    float getCurrentScale() const { return m_currentScale; }

    void xfer(Xfer& xfer) override;

private:
    void showLook(const EMPPulseLook& look) const;
    // Step f of the sweep: an airborne aircraft is spared or destroyed.
    void strikeAircraft(Object& victim, const Object& pulse) const;
    void disable(Object& victim, uint32_t now) const;

    uint32_t m_dieFrame = 0;
    int32_t m_fadeLength = 0;
    uint32_t m_fadeStartFrame = 0;
    float m_targetScale = 1.0f;
    float m_currentScale = 1.0f;
};
