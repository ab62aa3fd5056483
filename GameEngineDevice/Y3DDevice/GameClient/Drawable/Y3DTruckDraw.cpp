/*
 * Drives the moving parts of wheeled vehicles: rolling and steered wheels, a swinging cab and
 * trailer, dust and dirt, landing and powerslide sounds, and a police car's light bar. The truck
 * and tank-truck draws each hold a TruckRunningGear and pass it their settings, so wheels and
 * effects follow one shared path. A draw runs the model draw first, checks that the bones belong
 * to the current model, then turns the wheels and last updates the effects. That order matters,
 * because the powerslide state found by the effects is used by the wheels on the next frame. The
 * police car sets its light and then draws as a truck.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTruckDraw.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Body/BodyModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <algorithm>
#include <cmath>

namespace {

using W = Y3DTruckDrawModuleData;

// Callers use this to hold back whatever advances by a fixed step per frame, while bone transforms
// are still written.
bool renderOnlyFrame()
{
    return TheGameClient != nullptr && TheGameClient->isRenderOnlyFrame();
}

// The cab turns no further than toward the steering point of the object's current path, and never
// the other way.
float cabSteeringLimited(const Object& object, float target)
{
    const AIUpdateInterface* ai = object.getAI();
    Coord3D point;
    if (ai == nullptr || !ai->peekSteeringPoint(point))
        return target;
    // The allowed range lies between 0 and the signed angle to the steering point. With a limit of
    // 0.3, a target of 0.5 becomes 0.3 and one of -0.2 becomes 0; with -0.3 the range is mirrored.
    const float limit = aiSignedAngleTo(object, point);
    return limit >= 0.0f ? std::max(0.0f, std::min(limit, target)) : std::min(0.0f, std::max(limit, target));
}

bool clientPhysicsShown()
{
    // Without global data the answer is yes, so the vehicles still animate.
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->showClientPhysics;
}

// Rz(wheel) x Ry(roll) with the height as translation (steered wheels).
Matrix3D steeredWheel(float wheel, float roll, float height)
{
    const float cw = std::cos(wheel);
    const float sw = std::sin(wheel);
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    // The roll is applied before the steering turn, so a steered wheel keeps rolling about its own
    // turned axle. With a wheel angle of 0 this equals rollingWheel. The translation holds just
    // the suspension height.
    return Matrix3D(Vector4(cw * cr, -sw, cw * sr, 0.0f), Vector4(sw * cr, cw, sw * sr, 0.0f),
                    Vector4(-sr, 0.0f, cr, height));
}

// Ry(roll) with the height as translation.
Matrix3D rollingWheel(float roll, float height)
{
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    return Matrix3D(Vector4(cr, 0.0f, sr, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(-sr, 0.0f, cr, height));
}

Matrix3D zRotation(float angle)
{
    Matrix3D rotation;
    rotation.Set_Z_Rotation(angle, Vector3(0.0f, 0.0f, 0.0f));
    return rotation;
}

// Takes the bone over before giving it a transform. Index 0 stands for "no bone" here, and callers
// filter it out first.
void controlBone(RenderObjClass& object, int32_t bone, const Matrix3D& transform)
{
    object.Capture_Bone(bone);
    object.Control_Bone(bone, transform, false);
}

// Gives the top speed for the present damage state, and 0 when the object has no AI or locomotor;
// callers must test for 0 before dividing.
float currentMaxSpeed(const Object& object)
{
    const AIUpdateInterface* ai = object.getAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    if (locomotor == nullptr)
        return 0.0f;
    const BodyDamageType damage =
        object.getBodyModule() != nullptr ? object.getBodyModule()->getDamageState() : BODY_PRISTINE;
    return locomotor->getMaxSpeedForCondition(damage);
}

bool movingBackwards(const Object& object)
{
    const AIUpdateInterface* ai = object.getAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    return locomotor != nullptr && locomotor->getFlag(Locomotor::MOVING_BACKWARDS);
}

} // namespace

// Overwrites the sound just when the object's type names one. A missing type or an empty event
// name leaves the caller's sound as it was, which later code recognises by its empty name.
void copyPerUnitSound(const Thing* thing, const char* name, AudioEventRTS& sound)
{
    const ThingTemplate* type = thing != nullptr ? thing->getTemplate() : nullptr;
    if (type == nullptr)
        return;
    const AudioEventRTS& found = type->findPerUnitSound(AsciiString(name));
    if (!found.getEventName().isEmpty())
        sound = found;
}

// ---- Module data.

void Y3DTruckDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The model draw's fields come first, so a truck block accepts them together with the wheel,
    // cab and effect fields.
    Y3DModelDrawModuleData::buildFieldParse(chain);
    using D = Y3DTruckDrawModuleData;
    static const FieldParse table[] = {
        {"Dust", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, dust)},
        {"DirtSpray", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, dirtSpray)},
        {"PowerslideSpray", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, powerslideSpray)},
        {"LeftFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[LEFT_FRONT])},
        {"RightFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[RIGHT_FRONT])},
        {"LeftRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[LEFT_REAR])},
        {"RightRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[RIGHT_REAR])},
        {"MidLeftFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_LEFT_FRONT])},
        {"MidRightFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_RIGHT_FRONT])},
        {"MidLeftRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_LEFT_REAR])},
        {"MidRightRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_RIGHT_REAR])},
        {"MidLeftMidTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_LEFT_MID])},
        {"MidRightMidTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[MID_RIGHT_MID])},
        {"TireRotationMultiplier", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, tireRotationMultiplier)},
        {"PowerslideRotationAddition", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, powerslideRotationAddition)},
        {"CabBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, cabBone)},
        {"TrailerBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, trailerBone)},
        {"CabRotationMultiplier", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, cabRotationMultiplier)},
        {"TrailerRotationMultiplier", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, trailerRotationMultiplier)},
        {"RotationDamping", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, rotationDamping)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void Y3DTankTruckDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    Y3DModelDrawModuleData::buildFieldParse(chain);
    using D = Y3DTankTruckDrawModuleData;
    // Offsets are taken in this kind's own record, though the wheel slots use the truck's index
    // names, because both kinds share the running gear. The middle pair between the mid-front and
    // mid-rear wheels has no fields here, which matches the wheel count in settings().
    static const FieldParse table[] = {
        {"Dust", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, dust)},
        {"DirtSpray", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, dirtSpray)},
        {"PowerslideSpray", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, powerslideSpray)},
        {"LeftFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::LEFT_FRONT])},
        {"RightFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::RIGHT_FRONT])},
        {"LeftRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::LEFT_REAR])},
        {"RightRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::RIGHT_REAR])},
        {"MidLeftFrontTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::MID_LEFT_FRONT])},
        {"MidRightFrontTireBone", INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, wheelBones[W::MID_RIGHT_FRONT])},
        {"MidLeftRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::MID_LEFT_REAR])},
        {"MidRightRearTireBone", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, wheelBones[W::MID_RIGHT_REAR])},
        {"TireRotationMultiplier", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, tireRotationMultiplier)},
        {"PowerslideRotationAddition", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, powerslideRotationAddition)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The tread rows carry offsets within TreadFields, so the position of the treads member is
    // added for them.
    chain.add(TreadFields::fieldTable(), static_cast<uint32_t>(MODULE_DATA_OFFSET(D, treads)));
}

// ---- Running gear.

void TruckRunningGear::resolveWheels(RenderObjClass& object, const Settings& settings,
                                     std::array<int32_t, WHEEL_COUNT>& bones, bool pairFrontAndRear)
{
    bones.fill(0);
    const auto find = [&object](const AsciiString& name) {
        return name.isEmpty() ? 0 : object.Get_Bone_Index(name.str());
    };
    for (int32_t left = 0; left + 1 < settings.wheelCount; left += 2) {
        const std::size_t l = static_cast<std::size_t>(left);
        bones[l] = find(settings.wheelBones[l]);
        bones[l + 1] = find(settings.wheelBones[l + 1]);
        // Middle pairs drop the left bone when the right one is missing; front and rear pairs do
        // so just for callers that ask. This matters because driveWheels tests the left front and
        // left rear slots to decide whether there are wheels at all.
        const bool pairRule = pairFrontAndRear || left >= W::MID_LEFT_FRONT;
        if (pairRule && bones[l + 1] == 0)
            bones[l] = 0;
    }
}

// Gives a size of 2 or 4 by time in the air. Integer division makes the step: 10 frames give 10 /
// 16 + 1 = 1 and so 2, while 16 or more give at least 2, which is capped at 2 and so 4.
float TruckRunningGear::landingDustMultiplier(int32_t airborneFrames)
{
    return 2.0f * static_cast<float>(std::min(2, airborneFrames / 16 + 1));
}

// Fills just the empty slots, so it may run on every frame; a slot whose template or system was
// not found is tried again on the next call. A hidden or stealthed drawable gets no new systems.
void TruckRunningGear::createEffects(const Drawable& drawable, const Settings& settings)
{
    if (drawable.isHidden() || drawable.isHiddenByStealth() || TheParticleSystemManager == nullptr)
        return;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i] != nullptr)
            continue;
        // Slots follow the order of the names in settings(): 0 dust, 1 dirt spray, 2 powerslide
        // spray. updateEffects addresses them by these numbers.
        const ParticleSystemTemplate* found = TheParticleSystemManager->findTemplateByName(*settings.effectNames[i]);
        if (found == nullptr)
            continue;
        effects[i] = TheParticleSystemManager->createSystem(found, true);
        if (effects[i] == nullptr)
            continue;
        effects[i]->followObject(drawable.getObject());
        effects[i]->setKeepInSaveGame(false);
    }
}

// Detaches each system before marking it destroyed and clears the slot, so repeated calls, as from
// a load and then the destructor, do nothing the second time.
void TruckRunningGear::destroyEffects()
{
    for (ParticleSystem*& system : effects) {
        if (system == nullptr)
            continue;
        system->followObject(nullptr);
        system->markDestroyed();
        system = nullptr;
    }
}

void TruckRunningGear::stopEmission()
{
    for (ParticleSystem* system : effects)
        if (system != nullptr)
            system->stopEmission();
}

void TruckRunningGear::driveWheels(RenderObjClass& object, const Settings& settings, const DrawableLocoInfo* loco,
                                   float speed, bool negate, bool interpolated)
{
    // A model without left front and left rear wheels is taken to have none, so its middle wheels
    // stay still too.
    if (bones[W::LEFT_FRONT] == 0 && bones[W::LEFT_REAR] == 0)
        return;
    // The speed passed in is a magnitude, so reversing has to come as a separate flag; it turns
    // both the roll and the powerslide addition around.
    const float roll = negate ? -speed : speed;
    const float addition = negate ? -settings.powerslideRotationAddition : settings.powerslideRotationAddition;
    // Angles advance once per full frame; on frames that are just rendered the bones get the
    // stored angles again.
    if (!interpolated) {
        frontAngle += settings.tireRotationMultiplier * roll;
        // The rear wheels spin faster in a powerslide. With a multiplier of 0.5, speed 2 and an
        // addition of 3, the front angle grows by 1 and the rear one by (3 + 2) * 0.5 = 2.5. The
        // flag still holds the previous frame's result, since updateEffects runs after this.
        rearAngle +=
            powersliding ? (addition + roll) * settings.tireRotationMultiplier : settings.tireRotationMultiplier * roll;
        // The mid-front wheels copy the front angle and the mid-rear ones the rear angle, so a
        // powerslide also speeds up the mid-rear pair.
        midFrontAngle = frontAngle;
        midRearAngle = rearAngle;
    }
    // Steering angle and suspension heights come from this record; without it the angles still
    // advance, but no bone is moved.
    if (loco == nullptr)
        return;
    const auto pair = [&](int32_t left, bool steered, float angle, float leftHeight, float rightHeight) {
        const int32_t l = bones[static_cast<std::size_t>(left)];
        const int32_t r = bones[static_cast<std::size_t>(left + 1)];
        if (l == 0 || r == 0)
            return;
        controlBone(object, l,
                    steered ? steeredWheel(loco->frontWheelAngle, angle, leftHeight) : rollingWheel(angle, leftHeight));
        controlBone(object, r,
                    steered ? steeredWheel(loco->frontWheelAngle, angle, rightHeight)
                            : rollingWheel(angle, rightHeight));
    };
    // Front and mid-front pairs are steered by the same wheel angle, the others just roll. Middle
    // wheels borrow the suspension heights of the front or rear wheel on their side.
    pair(W::LEFT_FRONT, true, frontAngle, loco->frontLeftWheel, loco->frontRightWheel);
    pair(W::MID_LEFT_FRONT, true, midFrontAngle, loco->frontLeftWheel, loco->frontRightWheel);
    pair(W::LEFT_REAR, false, rearAngle, loco->rearLeftWheel, loco->rearRightWheel);
    pair(W::MID_LEFT_REAR, false, midRearAngle, loco->rearLeftWheel, loco->rearRightWheel);
    // The last pair exists just for settings that count it; the tank-truck's count ends before it.
    if (settings.wheelCount > W::MID_LEFT_MID)
        pair(W::MID_LEFT_MID, false, midRearAngle, loco->rearLeftWheel, loco->rearRightWheel);
}

// Decides which effects run this frame and leaves the powerslide state for the next driveWheels
// call. Sounds follow from changes in that state: it is cleared at the start, set again if the
// slide goes on, and compared with its old value at the end.
void TruckRunningGear::updateEffects(const Drawable& drawable, const Object& object,
                                     const PhysicsBehaviorInterface& physics, const Settings& settings, float speed,
                                     bool attachSound)
{
    const bool wasPowersliding = powersliding;
    powersliding = false;
    // Without driving force, or clearly in the air, all three sprays stop. The powerslide flag
    // stays cleared, so a running slide sound is ended below.
    if (!physics.isDrivingForceActive() || object.isSignificantlyAirborne()) {
        createEffects(drawable, settings);
        stopEmission();
    } else {
        createEffects(drawable, settings);
        // Dust and dirt are both started here; the tests below then take the dirt away again where
        // it does not fit.
        for (ParticleSystem* system : {effects[0], effects[1]})
            if (system != nullptr)
                system->startEmission();
        const Coord3D acceleration = physics.getAcceleration();
        const Coord3D velocity = physics.getVelocity();
        // Forward means pushing along the direction of travel: the planar acceleration must exceed
        // 0.01 and must not point against the velocity. Acceleration (0.1, 0) with velocity (1.5,
        // 0) passes, while velocity (-1.5, 0) fails as braking.
        const bool forward = std::sqrt(acceleration.x * acceleration.x + acceleration.y * acceleration.y) > 0.01f &&
                             acceleration.x * velocity.x + acceleration.y * velocity.y >= 0.0f;
        // Dust grows with speed up to a size of 2; a landing below replaces this value for the
        // frame.
        if (effects[0] != nullptr)
            effects[0]->setSizeMultiplier(std::min(2.0f, speed));
        if (effects[1] != nullptr) {
            const DrawableLocoInfo* loco = drawable.locoInfo();
            // A landing shows as a current airborne count of 0 with the length of the last flight
            // still recorded. While in the air, or without the record, this is 0 and the landing
            // branch is not taken.
            const int32_t airborne = loco != nullptr && loco->airborneFrames == 0 ? loco->previousAirborneFrames : 0;
            // Hops of three frames or fewer count as bumps and raise neither dust nor sound.
            if (airborne > 3) {
                lastLandingMultiplier = landingDustMultiplier(airborne);
                if (effects[0] != nullptr) {
                    effects[0]->setSizeMultiplier(lastLandingMultiplier);
                    effects[0]->resetBurstCountdowns();
                }
                // The caller chooses whether the sound follows the object or stays at the place of
                // impact. Either must be set before the event is handed to the audio manager
                // below.
                if (attachSound)
                    landingSound.attachToObject(object.getID());
                else
                    landingSound.setPosition(object.getPosition());
                landingSounded = true;
                if (TheAudio != nullptr && !landingSound.getEventName().isEmpty())
                    TheAudio->addAudioEvent(landingSound);
            } else if (!forward || speed > 2.0f) {
                effects[1]->stopEmission();
            }
        }
        if (effects[2] != nullptr) {
            // Any turn while driving counts as a powerslide, but just when the spray system
            // exists: a vehicle without it gets neither the slide sound nor the extra rear spin.
            if (physics.getTurning() == 0) {
                effects[2]->stopEmission();
            } else {
                powersliding = true;
                effects[2]->startEmission();
            }
        }
        // Dirt flies just during forward acceleration at speeds up to 2. The test is repeated here
        // because the landing branch above does not make it, so a fast landing also ends without
        // dirt.
        if (effects[1] != nullptr && (!forward || speed > 2.0f))
            effects[1]->stopEmission();
    }
    // The sound starts on the first frame of a slide and not on each one. Its handle is kept,
    // since stopPowerslideSound needs it to end the sound.
    if (powersliding && !wasPowersliding) {
        powerslideSound.attachToObject(object.getID());
        if (TheAudio != nullptr && !powerslideSound.getEventName().isEmpty())
            powerslideSound.setPlayingHandle(TheAudio->addAudioEvent(powerslideSound));
    } else if (!powersliding && wasPowersliding) {
        stopPowerslideSound();
    }
}

// Collects the conditions the animation code relies on: after a true result, callers dereference
// the owner, its object and the model without further tests. Physics is not covered and is tested
// by the callers.
bool TruckRunningGear::mayAnimate(const Drawable* owner, const RenderObjClass* model)
{
    if (vehicleDrawsHeld() || !clientPhysicsShown())
        return false;
    return owner != nullptr && owner->getObject() != nullptr && model != nullptr;
}

void TruckRunningGear::setObscured(const Drawable* drawable, const Settings& settings, bool now)
{
    // Works on a change of state. Entering the shroud destroys the effect systems instead of
    // pausing them, and leaving it makes them again through createEffects.
    if (now != obscured) {
        if (now)
            destroyEffects();
        else if (drawable != nullptr)
            createEffects(*drawable, settings);
    }
    obscured = now;
}

void TruckRunningGear::setHidden(const Drawable* drawable, const Settings& settings, bool hidden)
{
    // Showing the drawable again needs no work here; updateEffects starts the emission on a later
    // draw if the vehicle is driving.
    if (!hidden || drawable == nullptr)
        return;
    createEffects(*drawable, settings);
    stopEmission();
}

// Without a playing handle nothing is removed. The handle is reset afterwards, so a second stop
// does not remove a sound that happens to get the same handle.
void TruckRunningGear::stopPowerslideSound()
{
    if (TheAudio != nullptr && powerslideSound.getPlayingHandle() != AHSV_NoSound)
        TheAudio->removeAudioEvent(powerslideSound.getPlayingHandle());
    powerslideSound.setPlayingHandle(AHSV_NoSound);
}

// ---- Y3DTruckDraw.

Y3DTruckDraw::Y3DTruckDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData)
{
    copyPerUnitSound(thing, "TruckLandingSound", m_gear.landingSound);
    copyPerUnitSound(thing, "TruckPowerslideSound", m_gear.powerslideSound);
}

Y3DTruckDraw::~Y3DTruckDraw()
{
    m_gear.destroyEffects();
}

TruckRunningGear::Settings Y3DTruckDraw::settings() const
{
    const Y3DTruckDrawModuleData& data = getData();
    // The order of the three names sets the effect slots, which the running gear addresses by
    // number.
    return {{&data.dust, &data.dirtSpray, &data.powerslideSpray},
            data.wheelBones,
            W::WHEEL_COUNT,
            data.tireRotationMultiplier,
            data.powerslideRotationAddition};
}

void Y3DTruckDraw::resolveBones()
{
    RenderObjClass* object = renderObject();
    // Recorded before the null test, so the record matches the current model even when there is
    // none.
    m_gear.resolvedFor = object;
    if (object == nullptr)
        return;
    // Passing false lets a front or rear left bone stand without its right partner; just the
    // middle pairs are checked as pairs.
    TruckRunningGear::resolveWheels(*object, settings(), m_gear.bones, false);
    const Y3DTruckDrawModuleData& data = getData();
    m_cabBone = data.cabBone.isEmpty() ? 0 : object->Get_Bone_Index(data.cabBone.str());
    // A trailer is looked up just when a cab is named as well, because doDrawModule turns the
    // trailer inside the cab's branch.
    m_trailerBone =
        !data.cabBone.isEmpty() && !data.trailerBone.isEmpty() ? object->Get_Bone_Index(data.trailerBone.str()) : 0;
}

void Y3DTruckDraw::onRenderObjectReplaced()
{
    m_gear.resolvedFor = nullptr;
    // Indices belong to one model's skeleton. They are cleared first because resolveBones returns
    // early without a model and would leave the old ones standing.
    m_gear.bones.fill(0);
    resolveBones();
}

void Y3DTruckDraw::setFullyObscuredByShroud(bool obscured)
{
    m_gear.setObscured(getDrawable(), settings(), obscured);
    Y3DModelDraw::setFullyObscuredByShroud(obscured);
}

void Y3DTruckDraw::setHidden(bool hidden)
{
    Y3DModelDraw::setHidden(hidden);
    m_gear.setHidden(getDrawable(), settings(), hidden);
}

void Y3DTruckDraw::doDrawModule(const Matrix3D* transform)
{
    Y3DModelDraw::doDrawModule(transform);
    const Drawable* owner = getDrawable();
    // Fetched after the base draw, so that a model replaced there is the one whose bones are
    // moved.
    RenderObjClass* model = renderObject();
    if (!TruckRunningGear::mayAnimate(owner, model))
        return;
    const Object* object = owner->getObject();
    // Bone indices are tied to the model they were looked up in, so a different pointer forces a
    // new lookup before any bone is touched.
    if (model != m_gear.resolvedFor)
        resolveBones();
    const PhysicsBehaviorInterface* physics = physicsOf(*object);
    if (physics == nullptr)
        return;
    const float speed = physics->speedMagnitude();
    const DrawableLocoInfo* loco = owner->locoInfo();
    const bool interpolated = renderOnlyFrame();
    const Y3DTruckDrawModuleData& data = getData();
    if (m_cabBone != 0 && loco != nullptr) {
        const float target = cabSteeringLimited(*object, data.cabRotationMultiplier * loco->frontWheelAngle);
        if (!interpolated)
            m_cabAngle += (target - m_cabAngle) * data.rotationDamping;
        controlBone(*model, m_cabBone, zRotation(m_cabAngle));
        if (m_trailerBone != 0) {
            if (!interpolated)
                m_trailerAngle +=
                    (-loco->frontWheelAngle * data.trailerRotationMultiplier - m_trailerAngle) * data.rotationDamping;
            controlBone(*model, m_trailerBone, zRotation(m_trailerAngle));
        }
    }
    const TruckRunningGear::Settings gearSettings = settings();
    // Wheels come before effects, so a slide detected now changes the rear spin from the next
    // frame on.
    m_gear.driveWheels(*model, gearSettings, loco, speed, movingBackwards(*object), interpolated);
    m_gear.updateEffects(*owner, *object, *physics, gearSettings, speed, true);
}

void Y3DTruckDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}

void Y3DTruckDraw::loadPostProcess()
{
    Y3DModelDraw::loadPostProcess();
    // The systems are not made again here; the createEffects call in updateEffects does that on a
    // later draw.
    m_gear.destroyEffects();
}

// ---- Y3DTankTruckDraw.

Y3DTankTruckDraw::Y3DTankTruckDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData)
{
    copyPerUnitSound(thing, "TruckLandingSound", m_gear.landingSound);
    copyPerUnitSound(thing, "TruckPowerslideSound", m_gear.powerslideSound);
}

Y3DTankTruckDraw::~Y3DTankTruckDraw()
{
    m_gear.destroyEffects();
}

TruckRunningGear::Settings Y3DTankTruckDraw::settings() const
{
    const Y3DTankTruckDrawModuleData& data = getData();
    return {{&data.dust, &data.dirtSpray, &data.powerslideSpray},
            data.wheelBones,
            W::MID_LEFT_MID,
            data.tireRotationMultiplier,
            data.powerslideRotationAddition};
}

// Unlike the truck, this kind refreshes wheels and treads together, and doDrawModule calls it
// again when the model differs from the one recorded. Collecting the treads starts their texture
// offsets at 0 again.
void Y3DTankTruckDraw::onRenderObjectReplaced()
{
    m_gear.resolvedFor = renderObject();
    m_gear.bones.fill(0);
    if (renderObject() != nullptr)
        TruckRunningGear::resolveWheels(*renderObject(), settings(), m_gear.bones, true);
    m_treads.collect(renderObject(), getData().treads.treadAnimationRate);
}

void Y3DTankTruckDraw::setFullyObscuredByShroud(bool obscured)
{
    m_gear.setObscured(getDrawable(), settings(), obscured);
    Y3DModelDraw::setFullyObscuredByShroud(obscured);
}

void Y3DTankTruckDraw::setHidden(bool hidden)
{
    Y3DModelDraw::setHidden(hidden);
    m_gear.setHidden(getDrawable(), settings(), hidden);
}

void Y3DTankTruckDraw::doDrawModule(const Matrix3D* transform)
{
    Y3DModelDraw::doDrawModule(transform);
    const Drawable* owner = getDrawable();
    RenderObjClass* model = renderObject();
    if (!TruckRunningGear::mayAnimate(owner, model))
        return;
    const Object* object = owner->getObject();
    if (model != m_gear.resolvedFor)
        onRenderObjectReplaced();
    const PhysicsBehaviorInterface* physics = physicsOf(*object);
    if (physics == nullptr)
        return;
    const float speed = physics->speedMagnitude();
    const bool interpolated = renderOnlyFrame();
    const TruckRunningGear::Settings gearSettings = settings();
    // The direction flag is fixed to false, so the wheels roll the same way whatever the direction
    // of travel.
    m_gear.driveWheels(*model, gearSettings, owner->locoInfo(), speed, false, interpolated);
    m_gear.updateEffects(*owner, *object, *physics, gearSettings, speed, false);
    // Treads move by a fixed step, so they are left alone on frames that are just rendered. The
    // wheels got their transforms above in either case.
    if (m_treads.count() == 0 || interpolated)
        return;
    const float topSpeed = currentMaxSpeed(*object);
    // The top speed is tested before the division. Treads here just drive forward: there is no
    // pivoting as on the tank, and below the drive fraction they stand still.
    if (physics->isDrivingForceActive() && topSpeed > 0.0f &&
        speed / topSpeed >= getData().treads.treadDriveSpeedFraction)
        m_treads.driveForward(getData().treads.treadAnimationRate);
}

void Y3DTankTruckDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}

void Y3DTankTruckDraw::loadPostProcess()
{
    Y3DModelDraw::loadPostProcess();
    m_gear.destroyEffects();
}

// ---- Y3DPoliceCarDraw.

Y3DPoliceCarDraw::Y3DPoliceCarDraw(Thing* thing, const ModuleData* moduleData)
    : Y3DTruckDraw(thing, moduleData), m_lightBarFrame(getClientRandomReal(0.0f, 10.0f))
{}

Y3DPoliceCarDraw::~Y3DPoliceCarDraw()
{
    // The light goes back to the scene instead of being deleted: it is told to fade in range and
    // colour, and this draw forgets it. The truck's destructor then removes the effect systems.
    if (m_light != nullptr) {
        m_light->setFrameFade(0, 5);
        m_light->setDecayRange();
        m_light->setDecayColor();
        m_light = nullptr; // the scene keeps it until it disables itself
    }
}

// Maps the light bar's animation frame to a colour: orange, red and orange up to 7, a blend from
// red towards blue up to 9, blue up to 12, then a fade to yellow at 14 and black beyond. At frame
// 8 the blend gives red 0.75 and blue 0.5.
Vector3 Y3DPoliceCarDraw::lightBarColour(float f)
{
    if (f < 3.0f)
        return Vector3(1.0f, 0.5f, 0.0f);
    if (f < 6.0f)
        return Vector3(1.0f, 0.0f, 0.0f);
    if (f < 7.0f)
        return Vector3(1.0f, 0.5f, 0.0f);
    if (f < 9.0f)
        return Vector3((9.0f - f) * 0.25f + 0.5f, 0.0f, (f - 5.0f) / 6.0f);
    if (f < 12.0f)
        return Vector3(0.0f, 0.0f, 1.0f);
    // At 12 this gives a third of red and green with full blue, and at 14 full red and green
    // without blue.
    if (f <= 14.0f)
        return Vector3((f - 11.0f) / 3.0f, (f - 11.0f) / 3.0f, (14.0f - f) * 0.5f);
    return Vector3(0.0f, 0.0f, 0.0f);
}

void Y3DPoliceCarDraw::doDrawModule(const Matrix3D* transform)
{
    RenderObjClass* model = renderObject();
    if (model != nullptr) {
        if (HAnimClass* animation = model->Peek_Animation()) {
            const float frames = static_cast<float>(animation->Get_Num_Frames());
            // The frame moves by a quarter per full frame, so each animation frame lasts four of
            // them. With 15 animation frames the value runs up to 14 and returns to 0 on the step
            // after that.
            if (!renderOnlyFrame()) {
                m_lightBarFrame += 0.25f;
                if (m_lightBarFrame > frames - 1.0f)
                    m_lightBarFrame = 0.0f;
            }
            // The animation is set in manual mode on each draw, so the bar shows the frame counted
            // here, the same one that picks the light's colour below.
            model->Set_Animation(animation, m_lightBarFrame, MODEL_ANIM_MANUAL);
        }
        // Without an animation the frame stands still, and the light keeps the colour of its
        // random starting frame.
        const Vector3 colour = lightBarColour(m_lightBarFrame);
        if (m_light == nullptr) {
            // The cast gives null for a missing scene or one of another type. The car then goes
            // without a light and tries again on the next draw.
            if (auto* scene = dynamic_cast<RTS3DScene*>(TheDrawModuleScene)) {
                m_light = scene->acquireDynamicLight();
                if (m_light != nullptr) {
                    m_light->setEnabled(true);
                    m_light->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
                    m_light->Set_Diffuse(Vector3(0.0f, 0.0f, 0.0f));
                    m_light->Set_Position(Vector3(0.0f, 0.0f, 0.0f));
                    m_light->Set_Far_Attenuation_Range(5.0f, 15.0f);
                }
            }
        }
        // The black colour and zero position given on acquiring are replaced here within the same
        // call. Ambient gets half the colour, and the light hangs 8 units above the drawable's
        // position so that it moves with the car.
        if (m_light != nullptr) {
            m_light->Set_Diffuse(colour);
            m_light->Set_Ambient(colour * 0.5f);
            m_light->Set_Far_Attenuation_Range(3.0f, 20.0f);
            const Coord3D* position = getDrawable() != nullptr ? getDrawable()->getPosition() : nullptr;
            if (position != nullptr)
                m_light->Set_Position(Vector3(position->x, position->y, position->z + 8.0f));
        }
    }
    // The truck draw comes last and does the model draw, wheels and effects, even when there was
    // no model to light.
    Y3DTruckDraw::doDrawModule(transform);
}

void Y3DPoliceCarDraw::xfer(Xfer& xfer)
{
    // The base is the truck draw and not the model draw, so the truck's own version is nested
    // inside this block; naming another base here would change the saved layout.
    xferVersionAndBase<Y3DTruckDraw>(this, xfer);
}
