#pragma once
// Y3DTruckDraw: a model draw that spins, steers and lifts wheel bones, swings a cab and a trailer,
// and plays dust, dirt-spray and powerslide effects with a landing and a powerslide sound.
// Y3DTankTruckDraw joins the truck's wheels and effects (no cab, trailer or middle-middle axle)
// with tank treads that scroll while driving (no tread dirt, no pivoting).
//
// A wheel pair is driven only when both of its bones are found. Roll, cab and trailer angles
// advance only in real frames (never in render-only frames) and live in memory only; the effect
// systems follow the object, are never saved and are made again after a load.
//
// Animation only: the draws read the object's physics, AI and the drawable's locomotion info and
// never write logic state. Sounds go to the audio manager directly.
//
// Main thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"

#include <array>
#include <cstdint>

class DrawableLocoInfo;
class PhysicsBehaviorInterface;

class Y3DTruckDrawModuleData : public Y3DModelDrawModuleData {
public:
    // Wheel bones in the order of the fields.
    enum Wheel : int32_t {
        LEFT_FRONT,
        RIGHT_FRONT,
        LEFT_REAR,
        RIGHT_REAR,
        MID_LEFT_FRONT,
        MID_RIGHT_FRONT,
        MID_LEFT_REAR,
        MID_RIGHT_REAR,
        MID_LEFT_MID,
        MID_RIGHT_MID,
        WHEEL_COUNT
    };
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString dust;
    AsciiString dirtSpray;
    AsciiString powerslideSpray;
    AsciiString wheelBones[WHEEL_COUNT];
    float tireRotationMultiplier = 0.0f;
    float powerslideRotationAddition = 0.0f;
    AsciiString cabBone;
    AsciiString trailerBone;
    float cabRotationMultiplier = 0.0f;
    float trailerRotationMultiplier = 0.0f;
    float rotationDamping = 0.0f;
};

class Y3DTankTruckDrawModuleData : public Y3DModelDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString dust;
    AsciiString dirtSpray;
    AsciiString powerslideSpray;
    AsciiString wheelBones[Y3DTruckDrawModuleData::MID_LEFT_MID]; // no middle-middle axle
    float tireRotationMultiplier = 0.0f;
    float powerslideRotationAddition = 0.0f;
    TreadFields treads; // read and kept; no tread dirt and no pivoting
};

// The wheels, effects and sounds shared by the truck and the tank-truck.
class TruckRunningGear {
public:
    using Wheel = Y3DTruckDrawModuleData::Wheel;
    static constexpr int32_t WHEEL_COUNT = Y3DTruckDrawModuleData::WHEEL_COUNT;
    struct Settings {
        const AsciiString* effectNames[3];
        const AsciiString* wheelBones; // `wheelCount` names
        int32_t wheelCount;
        float tireRotationMultiplier;
        float powerslideRotationAddition;
    };
    // The bone indices of a model: pairs whose right bone is missing lose their left one too.
    static void resolveWheels(RenderObjClass& object, const Settings& settings, std::array<int32_t, WHEEL_COUNT>& bones,
                              bool pairFrontAndRear);
    // 2 x min(2, trunc(n / 16) + 1) after a landing from n frames in the air.
    static float landingDustMultiplier(int32_t airborneFrames);

    void createEffects(const Drawable& drawable, const Settings& settings);
    void destroyEffects();
    void stopEmission();
    // Rolls and poses the wheels; `negate` turns the roll round (a locomotor moving backwards).
    void driveWheels(RenderObjClass& object, const Settings& settings, const DrawableLocoInfo* loco, float speed,
                     bool negate, bool interpolated);
    // The effect and sound steps of a frame; `attachSound` places the landing sound on the object
    // (else at its position).
    void updateEffects(const Drawable& drawable, const Object& object, const PhysicsBehaviorInterface& physics,
                       const Settings& settings, float speed, bool attachSound);
    void stopPowerslideSound();
    // The shroud step (obscured destroys the effects, clear makes them again) and the hide step
    // (hidden: made, but not emitting) of both draws.
    void setObscured(const Drawable* drawable, const Settings& settings, bool obscured);
    void setHidden(const Drawable* drawable, const Settings& settings, bool hidden);
    // The common gate of both draws, after the model is posed: not held, client physics shown, an
    // object and a render object.
    static bool mayAnimate(const Drawable* owner, const RenderObjClass* model);

    std::array<int32_t, WHEEL_COUNT> bones{};
    const RenderObjClass* resolvedFor = nullptr; // not owned; compared only
    std::array<ParticleSystem*, 3> effects{};    // dust, dirt spray, powerslide spray; the manager's
    float frontAngle = 0.0f;
    float rearAngle = 0.0f;
    float midFrontAngle = 0.0f;
    float midRearAngle = 0.0f;
    bool powersliding = false;
    bool obscured = false;
    AudioEventRTS landingSound;
    AudioEventRTS powerslideSound;
    // What the last landing did (for tests): the dust size multiplier set and whether it sounded.
    float lastLandingMultiplier = 0.0f;
    bool landingSounded = false;
};

class Y3DTruckDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DTruckDraw, Y3DTruckDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DTruckDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DTruckDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void setFullyObscuredByShroud(bool obscured) override;
    void setHidden(bool hidden) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    const TruckRunningGear& gear() const { return m_gear; }
    float cabAngle() const { return m_cabAngle; }
    float trailerAngle() const { return m_trailerAngle; }
    int32_t cabBone() const { return m_cabBone; }

protected:
    void onRenderObjectReplaced() override;

private:
    TruckRunningGear::Settings settings() const;
    void resolveBones();

    TruckRunningGear m_gear;
    int32_t m_cabBone = 0;
    int32_t m_trailerBone = 0;
    float m_cabAngle = 0.0f;
    float m_trailerAngle = 0.0f;
};

class Y3DTankTruckDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DTankTruckDraw, Y3DTankTruckDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DTankTruckDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DTankTruckDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void setFullyObscuredByShroud(bool obscured) override;
    void setHidden(bool hidden) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    const TruckRunningGear& gear() const { return m_gear; }
    const TreadSet& treads() const { return m_treads; }

protected:
    void onRenderObjectReplaced() override;

private:
    TruckRunningGear::Settings settings() const;

    TruckRunningGear m_gear;
    TreadSet m_treads;
};

// The per-unit sound of the thing's template under that name, copied when the template has it.
void copyPerUnitSound(const Thing* thing, const char* name, AudioEventRTS& sound);

class Y3DDynamicLight;

// Y3DPoliceCarDraw: a truck whose flashing red and blue light bars (the model's animation, stepped
// by a quarter frame each real frame) colour a dynamic light 8 above the car; the light fades out
// over 5 frames when the draw goes away.
class Y3DPoliceCarDraw : public Y3DTruckDraw {
    MODULE_GLUE(Y3DPoliceCarDraw, Y3DTruckDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DPoliceCarDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DPoliceCarDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void xfer(Xfer& xfer) override;

    // The light colour (red, green, blue) at a light-bar frame.
    static Vector3 lightBarColour(float frame);

    float lightBarFrame() const { return m_lightBarFrame; }
    const Y3DDynamicLight* light() const { return m_light; }

private:
    Y3DDynamicLight* m_light = nullptr; // the scene's
    float m_lightBarFrame = 0.0f;
};
