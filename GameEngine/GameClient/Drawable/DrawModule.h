#pragma once
// The module interfaces of a drawable, in the order of the module table:
//  - DrawModule: a draw module turns the drawable's state into render objects;
//  - ObjectDrawInterface: what a draw module of an object's model offers (conditions, hiding,
//    colour, animation, sub-objects, bones, barrels, weapon-fire effects);
//  - ClientUpdateModule: a module that runs once per client frame;
//  - LaserDrawInterface and TracerDrawInterface: the beam and tracer looks;
//  - DebrisDrawInterface: the model and animations of a piece of debris, set after creation.
// Each module answers null for an interface it does not offer; the drawable skips it then.
//
// Main thread, or the logic step while the main thread waits.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/Module.h"

#include <cstdint>

class DebrisDrawInterface;
class FXList;
class LaserDrawInterface;
class ObjectDrawInterface;
class RopeDrawInterface;
class TracerDrawInterface;

class DrawModule : public DrawableModule {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr ModuleKindType KIND_TYPE = MODULE_KIND_DRAW;

    // Called once on every draw and client update module after all of the drawable's exist.
    virtual void onModulesCreated() {}
    // Poses the module's render objects at the drawable's transform for the frame's drawing; the
    // base draws nothing.
    virtual void doDrawModule(const Matrix3D* transform) { (void)transform; }

    virtual void setShadowsEnabled(bool enabled) { (void)enabled; }
    virtual void releaseShadows() {}
    virtual void allocateShadows() {}
    // 0 to 7 the named decals, 8 none, 9 the template's shadow texture.
    virtual void setTerrainDecal(int32_t type) { (void)type; }
    virtual void setTerrainDecalSize(float width, float height)
    {
        (void)width;
        (void)height;
    }
    virtual void setTerrainDecalOpacity(float opacity) { (void)opacity; }
    virtual void setFullyObscuredByShroud(bool obscured) { (void)obscured; }
    virtual bool isVisible() const { return true; }
    // The drawable's transform changed; the values are those before the change.
    virtual void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle)
    {
        (void)oldTransform;
        (void)oldPosition;
        (void)oldAngle;
    }
    virtual void reactToGeometryChange() {}

    virtual bool isLaser() const { return false; }

    virtual ObjectDrawInterface* getObjectDrawInterface() { return nullptr; }
    virtual LaserDrawInterface* getLaserDrawInterface() { return nullptr; }
    virtual TracerDrawInterface* getTracerDrawInterface() { return nullptr; }
    virtual DebrisDrawInterface* getDebrisDrawInterface() { return nullptr; }
    virtual RopeDrawInterface* getRopeDrawInterface() { return nullptr; }

    // Version byte 1, then DrawableModule's.
    void xfer(Xfer& xfer) override;

protected:
    DrawModule(Thing* thing, const ModuleData* moduleData) : DrawableModule(thing, moduleData) {}
};

// The fire effects of one shot as the drawable hands them to a draw interface.
struct WeaponFireFXInfo {
    int32_t slot = 0;
    int32_t shotIndex = 0;
    const FXList* fx = nullptr;
    float weaponSpeed = 0.0f;
    const Coord3D* victimPosition = nullptr;
    float damageRadius = 0.0f;
};

class ObjectDrawInterface {
public:
    virtual ~ObjectDrawInterface() = default;

    // The model chooses its state from the whole condition set.
    virtual void replaceModelConditionState(const ModelConditionFlags& conditions) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setSelectable(bool selectable) { (void)selectable; }
    virtual void replaceIndicatorColor(Color colour) = 0;
    // The current animation takes that many logic frames.
    virtual void setAnimationLoopDuration(uint32_t frames) { (void)frames; }
    virtual void setAnimationCompletionTime(uint32_t frames) { (void)frames; }
    virtual void setAnimationFrame(int32_t frame) { (void)frame; }
    virtual void showSubObject(const AsciiString& name, bool show)
    {
        (void)name;
        (void)show;
    }
    virtual void updateSubObjects() {}
    virtual void updateDrawModuleSupplyStatus(int32_t current, int32_t maximum)
    {
        (void)current;
        (void)maximum;
    }
    virtual void updateProjectileClipStatus(uint32_t shotsRemaining, uint32_t maxShots, int32_t slot)
    {
        (void)shotsRemaining;
        (void)maxShots;
        (void)slot;
    }
    virtual void notifyDrawModuleDependencyCleared() {}
    // The model's bounds: centre, radius and transform; false when the module has no model.
    virtual bool clientOnlyGetRenderObjInfo(Coord3D* position, float* radius, Matrix3D* transform) const
    {
        (void)position;
        (void)radius;
        (void)transform;
        return false;
    }
    virtual int32_t getBarrelCount(int32_t slot) const
    {
        (void)slot;
        return 0;
    }
    // Bones of the unposed (pristine) or the posed (current) model: with startIndex 0 the bone of
    // exactly that name, else the name followed by two digits from startIndex up to 99. Writes at
    // most `maximum` and answers how many it wrote.
    virtual int32_t getPristineBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                             Matrix3D* transforms, int32_t maximum) const
    {
        (void)boneName;
        (void)startIndex;
        (void)positions;
        (void)transforms;
        (void)maximum;
        return 0;
    }
    virtual int32_t getCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                            Matrix3D* transforms, int32_t maximum) const
    {
        (void)boneName;
        (void)startIndex;
        (void)positions;
        (void)transforms;
        (void)maximum;
        return 0;
    }
    virtual bool getCurrentWorldspaceClientBonePositions(const char* boneName, Matrix3D& transform) const
    {
        (void)boneName;
        (void)transform;
        return false;
    }
    virtual bool getProjectileLaunchOffset(const ModelConditionFlags& conditions, int32_t slot, int32_t barrel,
                                           Matrix3D* launch, int32_t turret, Coord3D* turretRotationPosition,
                                           Coord3D* turretPitchPosition) const
    {
        (void)conditions;
        (void)slot;
        (void)barrel;
        (void)launch;
        (void)turret;
        (void)turretRotationPosition;
        (void)turretPitchPosition;
        return false;
    }
    // Moves the particle systems attached to the model's bones to the bones' current places;
    // false when the module has none to move.
    virtual bool updateBonesForClientParticleSystems() { return false; }
    // True when this module played the shot's fire effects itself.
    virtual bool handleWeaponFireFX(const WeaponFireFXInfo& shot)
    {
        (void)shot;
        return false;
    }
};

class ClientUpdateModule : public DrawableModule {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr ModuleKindType KIND_TYPE = MODULE_KIND_CLIENT_UPDATE;

    // Called once on every draw and client update module after all of the drawable's exist.
    virtual void onModulesCreated() {}
    // Once per client frame, from the drawable's client update.
    virtual void clientUpdate() = 0;

    // Version byte 1, then DrawableModule's.
    void xfer(Xfer& xfer) override;

protected:
    ClientUpdateModule(Thing* thing, const ModuleData* moduleData) : DrawableModule(thing, moduleData) {}
};

class LaserDrawInterface {
public:
    virtual ~LaserDrawInterface() = default;
    virtual float getLaserTemplateWidth() const = 0;
};

class TracerDrawInterface {
public:
    virtual ~TracerDrawInterface() = default;
    virtual void setTracerParms(float speed, float length, float width, const RGBColor& colour, float opacity) = 0;
};

// A rope hanging below its drawable (the transport helicopter's rope), in world units and radians
// per frame.
class RopeDrawInterface {
public:
    virtual ~RopeDrawInterface() = default;
    virtual void initRopeParms(float length, float width, const RGBColor& colour, float wobbleLength,
                               float wobbleAmplitude, float wobbleRate) = 0;
    virtual void setRopeCurLen(float length) = 0;
    virtual void setRopeSpeed(float speed, float maxSpeed, float acceleration) = 0;
};

class DebrisDrawInterface {
public:
    virtual ~DebrisDrawInterface() = default;
    // The piece's model in the colour (0: no team colour) with a shadow of that type (0: none);
    // only the first call with a name counts.
    virtual void setModelName(const AsciiString& name, Color colour, int32_t shadowType) = 0;
    // The initial, flying and final animations ("STOP" as the final name holds the flying one) and
    // the effect list played on landing; starts the phases again.
    virtual void setAnimNames(const AsciiString& initial, const AsciiString& flying, const AsciiString& final,
                              const FXList* finalFX) = 0;
};
