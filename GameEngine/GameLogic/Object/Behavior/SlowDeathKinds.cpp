/*
 * Plays four special slow deaths: a helicopter that spirals down, a missile that goes off in rings
 * of blasts, a bus that lives on as a hulk after its first death, and a jet that rolls until it
 * hits the ground. Each builds on SlowDeathBehavior: its field parser extends the base's, and its
 * update hands over to the base's update before or beside its own stages. The stages are driven by
 * saved frame stamps in which 0 means "not yet", so a stamp doubles as the state that picks the
 * branch. Effects, creation lists, sounds and particles are taken from the module data, and the
 * global services are tested for null before use.
 */
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The current logic frame, or 0 without game logic. Callers store it as a stamp and read 0 as "has
// not happened", so a stage stamped at frame 0 counts as not started.
uint32_t slowDeathKindNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Attaches the death-loop sound to the object and queues it; the handle, or 0.
AudioHandle startDeathLoop(const AudioEventRTS& sound, const Object& object)
{
    if (sound.getEventName().isEmpty() || TheLogicAudioQueue == nullptr)
        return 0;
    // A copy is attached, because the event passed in belongs to the module data and must not
    // become tied to one object.
    AudioEventRTS loop(sound);
    loop.attachToObject(object.getID());
    return TheLogicAudioQueue->addAudioEvent(loop);
}

// Clearing the handle makes a second stop do nothing, so this may be called whether or not a loop
// was ever started.
void stopDeathLoop(AudioHandle& handle)
{
    if (handle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(handle);
    handle = 0;
}

// The locomotor caps of a falling aircraft: its lift leaves `fallHowFast` of the gravity.
Locomotor* fallingLocomotor(Object& object, float fallHowFast)
{
    auto* ai = dynamic_cast<AIUpdate*>(object.getAI());
    Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
    // fallHowFast 0.25 leaves a lift of 75% of gravity, so the craft sinks with the remaining
    // quarter; 1.0 leaves no lift and 0 cancels gravity in full. fabs makes the result independent
    // of gravity's sign.
    if (locomotor != nullptr)
        locomotor->setMaxLift((1.0f - fallHowFast) * std::fabs(globalGravity()));
    return locomotor;
}

// True while the physics reports contact with something of kind SHRUBBERY; the falling aircraft
// count that as reaching the ground. An object whose physics is not a PhysicsBehavior never
// overlaps. The kind's bit is looked up by name a single time and kept.
bool overlapsShrubbery(const Object& object)
{
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    const auto* physics = dynamic_cast<const PhysicsBehavior*>(object.getPhysics());
    return physics != nullptr && physics->isOverlappingKind(shrubbery);
}

// Gives the AI an idle order so that it drops what it was doing; an object without AI is left
// alone.
void idleAI(Object& object)
{
    if (AIUpdateInterface* ai = object.getAI())
        ai->aiIdle(CMD_FROM_AI);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Helicopter

void HelicopterSlowDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The base's fields are chained first, so a block of this module accepts the plain slow
    // death's settings as well as the ones below.
    SlowDeathBehaviorModuleData::buildFieldParse(chain);
    using D = HelicopterSlowDeathBehaviorModuleData;
    // Rates go through per-second parsers and update applies them one time per call with no time
    // step of its own. The delays are kept as real frame counts, which is why update compares them
    // as floats.
    static const FieldParse table[] = {
        {"SpiralOrbitTurnRate", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, spiralOrbitTurnRate)},
        {"SpiralOrbitForwardSpeed", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, spiralOrbitForwardSpeed)},
        {"SpiralOrbitForwardSpeedDamping", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, spiralOrbitForwardSpeedDamping)},
        {"MinSelfSpin", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, minSelfSpin)},
        {"MaxSelfSpin", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, maxSelfSpin)},
        {"SelfSpinUpdateDelay", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(D, selfSpinUpdateDelay)},
        {"SelfSpinUpdateAmount", &INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(D, selfSpinUpdateAmount)},
        {"FallHowFast", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, fallHowFast)},
        {"MinBladeFlyOffDelay", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(D, minBladeFlyOffDelay)},
        {"MaxBladeFlyOffDelay", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(D, maxBladeFlyOffDelay)},
        {"AttachParticle", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, attachParticle)},
        {"AttachParticleBone", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, attachParticleBone)},
        {"AttachParticleLoc", &INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(D, attachParticleLoc)},
        {"BladeObjectName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, bladeObjectName)},
        {"BladeBoneName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, bladeBoneName)},
        {"OCLEjectPilot", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclEjectPilot)},
        {"FXBlade", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxBlade)},
        {"OCLBlade", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclBlade)},
        {"FXHitGround", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxHitGround)},
        {"OCLHitGround", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclHitGround)},
        {"FXFinalBlowUp", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxFinalBlowUp)},
        {"OCLFinalBlowUp", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclFinalBlowUp)},
        {"DelayFromGroundToFinalDeath", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(D, delayFromGroundToFinalDeath)},
        {"FinalRubbleObject", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, finalRubbleObject)},
        {"SoundDeathLoop", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, soundDeathLoop)},
        {"MaxBraking", &INI::parsePerSecondSquared, nullptr, MODULE_DATA_OFFSET(D, maxBraking)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Starts the fall: the base death first, then the loop sound, the blade countdown and the spiral's
// starting values, and last the locomotor limits and the particle trail. The order matters at the
// end, since an object without a locomotor returns before the trail is attached.
void HelicopterSlowDeathBehavior::beginSlowDeath(const DamageInfo* damage)
{
    // A second call would restart the loop sound, the spiral and the blade countdown of a fall
    // already under way.
    if (isSlowDeathActivated())
        return;
    SlowDeathBehavior::beginSlowDeath(damage);
    Object& object = *getObject();
    const Data& data = getData();
    m_deathLoopHandle = startDeathLoop(data.soundDeathLoop, object);
    // Despite the name this holds a number of updates to wait, not an absolute frame. The cast
    // drops the fraction: a draw of 45.7 becomes 45 and the blades leave on the 45th update. A
    // draw below 1 becomes 0, and update then never throws the blades. The draw comes from the
    // logic's random source, since the result changes the simulation.
    m_bladeFlyOffFrame = static_cast<uint32_t>(
        getLogicRandomReal(data.minBladeFlyOffDelay, data.maxBladeFlyOffDelay, __FILE__, __LINE__));
    m_orbitDirection = 1;
    // The flight direction starts as the body's heading but is a value of its own from here on:
    // the body spins with m_selfSpin while the path turns with the orbit rate.
    m_forwardAngle = object.getOrientation();
    m_forwardSpeed = data.spiralOrbitForwardSpeed;
    m_selfSpin = data.minSelfSpin;
    m_selfSpinTowardsMax = true;

    Locomotor* locomotor = fallingLocomotor(object, data.fallHowFast);
    if (locomotor == nullptr)
        return;
    locomotor->setMaxBraking(data.maxBraking);

    if (data.attachParticle.isEmpty() || TheLogicToClient == nullptr)
        return;
    // The trail's place in the object's own space, from the logic's bones.
    Coord3D at = data.attachParticleLoc;
    if (!data.attachParticleBone.isEmpty()) {
        // Naming a bone discards AttachParticleLoc altogether: the trail sits at the bone, or at
        // the object's origin when the bone is not found.
        at = {};
        Matrix3D bone;
        if (TheBoneSource != nullptr && object.getTemplate() != nullptr &&
            TheBoneSource->findBone(*object.getTemplate(), object.getModelConditionFlags(), data.attachParticleBone,
                                    bone)) {
            const Vector3 translation = bone.Get_Translation();
            at = {translation.X, translation.Y, translation.Z};
        }
    }
    // The queued call carries the object's ID and copies of the name and the place, not a
    // reference to the object, so it does not depend on the object when it runs. The client
    // pointer is tested inside for the same reason.
    TheLogicToClient->push([id = object.getID(), name = data.attachParticle, at] {
        if (TheDamageParticleClient != nullptr)
            TheDamageParticleClient->attachParticleSystem(id, TRAIL_PARTICLE_GROUP, name, at);
    });
}

// Runs when the blade countdown reaches zero: effect and creation list at the blade bone, then the
// pilot.
void HelicopterSlowDeathBehavior::flyOffBlades(Object& object)
{
    const Data& data = getData();
    // The object's own position is the starting value and serves when no blade bone is named.
    Coord3D at = *object.getPosition();
    if (!data.bladeBoneName.isEmpty())
        object.getSingleBonePosition(data.bladeBoneName, &at, nullptr);
    if (data.fxBlade != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtPosition(data.fxBlade, at);
    if (data.oclBlade != nullptr)
        data.oclBlade->createAtPosition(&object, &at, nullptr, ObjectCreationNugget::NO_ANGLE);
    // A pilot is ejected only above LEVEL_REGULAR, so a helicopter without veterancy loses its
    // crew.
    if (data.oclEjectPilot != nullptr && object.getVeterancyLevel() > LEVEL_REGULAR)
        ejectPilotFrom(object, data.oclEjectPilot, nullptr);
}

// Ends the fall. Stamping m_hitGroundFrame moves update to its second branch, so the landing
// effects play one time and the wait for the final explosion starts here.
void HelicopterSlowDeathBehavior::hitGround(Object& object)
{
    const Data& data = getData();
    m_hitGroundFrame = slowDeathKindNow();
    slowDeathFX(data.fxHitGround, object);
    slowDeathOCL(data.oclHitGround, object);
    // Holds the wreck in place. The wait for the final explosion still depends on this module
    // being updated, which the base allows by processing all disabled types.
    object.setDisabled(DISABLED_HELD);
    object.setModelConditionState(ModelConditionFlags::bitOf("SPECIAL_DAMAGED"));
    stopDeathLoop(m_deathLoopHandle);
}

// Has two stages, told apart by m_hitGroundFrame: while it is 0 the body spins, is pushed along
// its spiral and is tested for landing; afterwards it waits out the delay and blows up.
UpdateSleepTime HelicopterSlowDeathBehavior::update()
{
    // The base's update still runs its own clocks, but its sleep time is ignored, because the
    // spiral needs a call on each frame.
    SlowDeathBehavior::update();
    if (!isSlowDeathActivated())
        return UPDATE_SLEEP_FOREVER;
    Object& object = *getObject();
    const Data& data = getData();
    const uint32_t now = slowDeathKindNow();
    if (m_hitGroundFrame == 0) {
        Matrix3D transform = *object.getTransformMatrix();
        // Turns only the body; the push below uses m_forwardAngle, so a fast spin does not bend
        // the flight path.
        transform.In_Place_Pre_Rotate_Z(static_cast<float>(m_orbitDirection) * m_selfSpin);
        object.setTransform(transform);

        // A delay of 0 switches the change of spin off, leaving it at MinSelfSpin. The comparison
        // is strict: with a delay of 10 the spin changes when 11 frames have passed.
        if (data.selfSpinUpdateDelay != 0.0f &&
            static_cast<float>(now - m_lastSelfSpinUpdateFrame) > data.selfSpinUpdateDelay) {
            const float step = data.selfSpinUpdateAmount / 30.0f;
            // The spin swings between its two limits and is clamped at each before it turns back.
            // With limits 0.1 and 0.3 and a step of 0.08 it runs 0.1, 0.18, 0.26, 0.3 (from 0.34),
            // then 0.22, 0.14, 0.1 (from 0.06).
            if (m_selfSpinTowardsMax) {
                m_selfSpin += step;
                if (m_selfSpin > data.maxSelfSpin) {
                    m_selfSpin = data.maxSelfSpin;
                    m_selfSpinTowardsMax = false;
                }
            } else {
                m_selfSpin -= step;
                if (m_selfSpin < data.minSelfSpin) {
                    m_selfSpin = data.minSelfSpin;
                    m_selfSpinTowardsMax = true;
                }
            }
            m_lastSelfSpinUpdateFrame = now;
        }

        if (PhysicsBehaviorInterface* physics = physicsOf(object))
            physics->applyDrivingForce(
                {GameMath::cos(m_forwardAngle) * m_forwardSpeed, GameMath::sin(m_forwardAngle) * m_forwardSpeed, 0.0f});
        // Angle and speed change after the push, so the first push uses the heading and full speed
        // set at death. The speed shrinks geometrically: 2.0 with a damping of 0.9 gives 1.8, then
        // 1.62. A damping of 1 keeps it constant.
        m_forwardAngle += static_cast<float>(m_orbitDirection) * data.spiralOrbitTurnRate;
        m_forwardSpeed *= data.spiralOrbitForwardSpeedDamping;

        // The test for above zero comes first so that a finished or unused countdown is not
        // decremented; an unsigned 0 would wrap round to a huge value.
        if (m_bladeFlyOffFrame > 0 && --m_bladeFlyOffFrame == 0)
            flyOffBlades(object);

        // The highest surface under the body: a bridge deck rather than the ground below it.
        if (TheTerrainLogic != nullptr) {
            const Coord3D high{object.getPosition()->x, object.getPosition()->y, 99999.0f};
            const int32_t layer = TheTerrainLogic->chooseLayerAtDestination(high, false);
            // The layer is set before the height is read, so the object and the surface it is
            // measured against agree.
            object.setLayer(layer);
            const float surface = TheTerrainLogic->getLayerHeight(high.x, high.y, layer);
            // One unit of tolerance counts as touching: over a deck at height 20 the fall ends at
            // 21.0 or lower. Shrubbery stops the fall at any height.
            if (object.getPosition()->z <= surface + 1.0f || overlapsShrubbery(object))
                hitGround(object);
        } else if (object.getHeightAboveTerrain() <= 1.0f || overlapsShrubbery(object)) {
            hitGround(object);
        }
    } else if (static_cast<float>(now - m_hitGroundFrame) > data.delayFromGroundToFinalDeath) {
        // Reached once more than the delay has passed since landing: landing at frame 100 with a
        // delay of 30 blows up at frame 131.
        slowDeathFX(data.fxFinalBlowUp, object);
        slowDeathOCL(data.oclFinalBlowUp, object);
        // The rubble takes over the wreck's team and transform, so it has to be created before the
        // wreck is handed to destroyObject. An unknown template name or a failed creation just
        // leaves no rubble.
        if (!data.finalRubbleObject.isEmpty() && TheThingFactory != nullptr)
            if (const ThingTemplate* rubbleType = TheThingFactory->findTemplateByName(data.finalRubbleObject))
                if (Object* rubble = TheThingFactory->createObject(rubbleType, object.getTeam()))
                    rubble->setTransform(*object.getTransformMatrix());
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&object);
    }
    // Both stages count or test frame by frame, so the module never sleeps once activated.
    return UPDATE_SLEEP_NONE;
}

// The order of these calls is the save layout, after the base's part; moving one changes how
// existing saves are read.
void HelicopterSlowDeathBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<SlowDeathBehavior>(this, xfer);
    xfer.xferInt(m_orbitDirection);
    // The direction multiplies both the spin and the turn rate, so a value outside -1 to 1 would
    // scale them. Such a save is rejected.
    if (m_orbitDirection < -1 || m_orbitDirection > 1)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferReal(m_forwardAngle);
    xfer.xferReal(m_forwardSpeed);
    xfer.xferReal(m_selfSpin);
    xfer.xferBool(m_selfSpinTowardsMax);
    xfer.xferUnsignedInt(m_lastSelfSpinUpdateFrame);
    xfer.xferUnsignedInt(m_bladeFlyOffFrame);
    xfer.xferUnsignedInt(m_hitGroundFrame);
}

// ---------------------------------------------------------------------------------------------
// Neutron missile

namespace {

// The nine fields of each of the nine blasts: "Blast1Enabled" ... "Blast9PushForce".
const FieldParse* neutronBlastTable()
{
    using D = NeutronMissileSlowDeathBehaviorModuleData;
    // One row of the pattern repeated for each blast; its offset counts from the start of a
    // BlastInfo, not of the module data.
    struct Field {
        const char* suffix;
        INIFieldParseProc parse;
        uint32_t offset;
    };
    static const Field fields[] = {
        {"Enabled", &INI::parseBool, offsetof(BlastInfo, enabled)},
        {"Delay", &INI::parseMillisecondsToFramesReal, offsetof(BlastInfo, delay)},
        {"ScorchDelay", &INI::parseMillisecondsToFramesReal, offsetof(BlastInfo, scorchDelay)},
        {"InnerRadius", &INI::parseReal, offsetof(BlastInfo, innerRadius)},
        {"OuterRadius", &INI::parseReal, offsetof(BlastInfo, outerRadius)},
        {"MaxDamage", &INI::parseReal, offsetof(BlastInfo, maxDamage)},
        {"MinDamage", &INI::parseReal, offsetof(BlastInfo, minDamage)},
        {"ToppleSpeed", &INI::parseReal, offsetof(BlastInfo, toppleSpeed)},
        {"PushForce", &INI::parseReal, offsetof(BlastInfo, pushForce)},
    };
    constexpr std::size_t FIELDS = std::size(fields);
    // Owns the generated names. The table keeps bare pointers into these strings, so they must
    // live as long as it does and never move, which a static array of fixed size ensures.
    static std::array<std::string, D::MAX_BLASTS * FIELDS> names;
    // Built on the first call and kept. The additional row is for the terminator.
    static std::array<FieldParse, D::MAX_BLASTS* FIELDS + 1> table = [] {
        std::array<FieldParse, D::MAX_BLASTS * FIELDS + 1> rows{};
        for (int32_t blast = 0; blast < D::MAX_BLASTS; ++blast)
            for (std::size_t field = 0; field < FIELDS; ++field) {
                // Rows run blast by blast. Blast index 2 and field index 4 give row 2 x 9 + 4 =
                // 22, named "Blast3OuterRadius"; its offset is that of the blasts array plus two
                // whole BlastInfo sizes plus that of outerRadius.
                const std::size_t row = static_cast<std::size_t>(blast) * FIELDS + field;
                names[row] = "Blast" + std::to_string(blast + 1) + fields[field].suffix;
                rows[row] = {names[row].c_str(), fields[field].parse, nullptr,
                             static_cast<int32_t>(MODULE_DATA_OFFSET(D, blasts) + sizeof(BlastInfo) * blast +
                                                  fields[field].offset)};
            }
        // The null name marks the end of the table, as in the hand-written ones.
        rows.back() = {nullptr, nullptr, nullptr, 0};
        return rows;
    }();
    return table.data();
}

} // namespace

void NeutronMissileSlowDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    SlowDeathBehaviorModuleData::buildFieldParse(chain);
    using D = NeutronMissileSlowDeathBehaviorModuleData;
    static const FieldParse table[] = {
        {"ScorchMarkSize", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scorchMarkSize)},
        {"FXList", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fx)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The numbered blast fields form a second table, so the block accepts them beside the two
    // above.
    chain.add(neutronBlastTable(), 0);
}

// Stamps the first update after activation as time zero, then lets each enabled blast go off when
// its delays have run out. Damage and scorching have separate delays and separate done flags, so
// either may come first.
UpdateSleepTime NeutronMissileSlowDeathBehavior::update()
{
    SlowDeathBehavior::update();
    if (!isSlowDeathActivated())
        return UPDATE_SLEEP_FOREVER;
    const Data& data = getData();
    const uint32_t now = slowDeathKindNow();
    // Plays the main effect on the one update that sets the stamp.
    if (m_activationFrame == 0) {
        m_activationFrame = now;
        const Object& object = *getObject();
        if (data.fx != nullptr && TheLogicToClient != nullptr) {
            Coord3D ground = *object.getPosition();
            // The effect is put on the ground below the missile, not at its height in the air;
            // without terrain the ground is taken as 0.
            ground.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(ground.x, ground.y) : 0.0f;
            TheLogicToClient->playFXListAtPosition(data.fx, ground);
        }
    }
    const float elapsed = static_cast<float>(now - m_activationFrame);
    for (int32_t i = 0; i < MAX_BLASTS; ++i) {
        const BlastInfo& blast = data.blasts[i];
        if (!blast.enabled)
            continue;
        // Strictly less: on the stamping update elapsed is 0, so even a blast with no delay waits
        // for the next frame. The flag keeps it from going off again on later updates, when the
        // delay is still passed.
        if (!m_completedBlasts[i] && blast.delay < elapsed) {
            doBlast(blast);
            m_completedBlasts[i] = true;
        }
        if (!m_completedScorchBlasts[i] && blast.scorchDelay < elapsed) {
            doScorchBlast(blast);
            m_completedScorchBlasts[i] = true;
        }
    }
    return UPDATE_SLEEP_NONE;
}

namespace {

// Every object within `radius` of the missile, the missile left out, in the partition's order.
template <typename Visit>
void forEachNearMissile(const Object& missile, float radius, Visit&& visit)
{
    if (ThePartitionManager == nullptr)
        return;
    // The filter list ends with a null pointer, so this one is empty and lets through objects of
    // any kind.
    PartitionFilter* const noFilters[] = {nullptr};
    // The distance is measured in three dimensions between centres. The unique_ptr takes ownership
    // of the iterator and frees it on leaving, also when a visitor throws.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        *missile.getPosition(), radius, FROM_CENTER_3D, noFilters, ITER_FASTEST));
    if (found == nullptr)
        return;
    for (Object* other = found->first(); other != nullptr; other = found->next())
        if (other != &missile)
            visit(*other);
}

} // namespace

// Topples and damages what lies within the outer radius. Full damage reaches to the inner radius
// and falls off linearly beyond it, but not below the minimum. An outer radius of 0 means a blast
// without reach and does nothing.
void NeutronMissileSlowDeathBehavior::doBlast(const BlastInfo& blast)
{
    if (blast.outerRadius == 0.0f)
        return;
    Object& missile = *getObject();
    // A copy, so that all distances and the scorch mark refer to the same point whatever the
    // damage below sets off.
    const Coord3D centre = *missile.getPosition();
    forEachNearMissile(missile, blast.outerRadius, [&](Object& other) {
        const Coord3D& at = *other.getPosition();
        const Coord3D away{at.x - centre.x, at.y - centre.y, at.z - centre.z};
        // Toppling comes before the damage is worked out, so an object that takes none is still
        // pushed over, away from the missile.
        other.topple(away, blast.toppleSpeed,
                     ToppleUpdate::TOPPLE_OPTIONS_NO_BOUNCE | ToppleUpdate::TOPPLE_OPTIONS_NO_FX);
        const float d = GameMath::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        // With radii 10 and 110 and a maximum of 100, an object at distance 60 takes (1 - 50 /
        // 100.01) x 100, about 50. At distance 110 the formula gives about 0.01 and minDamage
        // takes over if it is larger. The added 0.01 keeps the divisor above zero when both radii
        // are equal.
        float amount = blast.maxDamage;
        if (d > blast.innerRadius)
            amount = std::max(blast.minDamage,
                              (1.0f - (d - blast.innerRadius) / (blast.outerRadius - blast.innerRadius + 0.01f)) *
                                  blast.maxDamage);
        if (amount == 0.0f)
            return;
        DamageInfo damage;
        damage.in.sourceID = missile.getID();
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.deathType = DEATH_EXPLODED;
        damage.in.amount = amount;
        other.attemptDamage(damage);
        // One scorch mark for the whole missile, not one per blast: the first object given damage
        // triggers it, and the saved flag holds back the rest. It is placed at the missile's
        // position.
        if (!m_scorchPlaced) {
            m_scorchPlaced = true;
            if (TheLogicToClient != nullptr)
                TheLogicToClient->placeScorchMark(centre, getData().scorchMarkSize);
        }
    });
}

// Marks what lies within the blast's outer radius as burned, without damage. Shrubbery also loses
// its shadow.
void NeutronMissileSlowDeathBehavior::doScorchBlast(const BlastInfo& blast)
{
    if (blast.outerRadius == 0.0f)
        return;
    // Statics need no capture, so the visitor below can use both bits with an empty capture list;
    // the names are looked up one time.
    static const int burned = ModelConditionFlags::bitOf("BURNED");
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    forEachNearMissile(*getObject(), blast.outerRadius, [](Object& other) {
        other.setModelConditionState(burned);
        if (other.hasKindOf(shrubbery) && TheLogicToClient != nullptr)
            TheLogicToClient->drawableSetShadowsEnabled(other.getDrawable(), false);
    });
}

void NeutronMissileSlowDeathBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<SlowDeathBehavior>(this, xfer);
    xfer.xferUnsignedInt(m_activationFrame);
    // The number of blasts is stored ahead of the flags. When loading, a save with another number
    // is rejected before any flag is read, since the flags after it would no longer line up.
    uint8_t count = MAX_BLASTS;
    xfer.xferUnsignedByte(count);
    if (count != MAX_BLASTS)
        throw SAVE_CODE_INVALID_DATA;
    for (bool& done : m_completedBlasts)
        xfer.xferBool(done);
    for (bool& done : m_completedScorchBlasts)
        xfer.xferBool(done);
    xfer.xferBool(m_scorchPlaced);
}

// ---------------------------------------------------------------------------------------------
// Battle bus

void BattleBusSlowDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    SlowDeathBehaviorModuleData::buildFieldParse(chain);
    using D = BattleBusSlowDeathBehaviorModuleData;
    static const FieldParse table[] = {
        {"FXStartUndeath", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxStartUndeath)},
        {"OCLStartUndeath", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclStartUndeath)},
        {"FXHitGround", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxHitGround)},
        {"OCLHitGround", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclHitGround)},
        {"ThrowForce", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, throwForce)},
        {"PercentDamageToPassengers", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, percentDamageToPassengers)},
        {"EmptyHulkDestructionDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, emptyHulkDestructionDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The flag must be set before the base's onDie: the weighted choice made there may call
// beginSlowDeath on this module, which reads the flag to tell a real death from the first one.
void BattleBusSlowDeathBehavior::onDie(const DamageInfo& damage)
{
    m_isRealDeath = true;
    SlowDeathBehavior::onDie(damage);
}

// Has two meanings. After onDie it is the plain slow death; called without it, it starts the first
// death, which leaves the base untouched, so isSlowDeathActivated stays false and no sink or
// destruction clock runs.
void BattleBusSlowDeathBehavior::beginSlowDeath(const DamageInfo* damage)
{
    if (m_isRealDeath) {
        SlowDeathBehavior::beginSlowDeath(damage);
        return;
    }
    // The first death of an undead body: thrown, the bus lives on as a hulk.
    Object& object = *getObject();
    const Data& data = getData();
    m_isInFirstDeath = true;
    // Landing is not tested until this frame has passed. The bus starts on the ground, so an
    // immediate height test would take it as landed before the throw has lifted it.
    m_groundCheckFrame = slowDeathKindNow() + LANDING_CHECK_FRAMES;
    slowDeathFX(data.fxStartUndeath, object);
    slowDeathOCL(data.oclStartUndeath, object);
    idleAI(object);
    if (auto* physics = dynamic_cast<PhysicsBehavior*>(object.getPhysics())) {
        // Old motion is removed before the force is applied, so the bus goes straight up from
        // rest; in the other order the throw itself would be cancelled.
        physics->stopMotion();
        physics->clampHorizontalSpeed(0.0f);
        physics->applyForce({0.0f, 0.0f, data.throwForce});
        physics->applyRandomRotation();
    }
    if (ContainModuleInterface* contain = object.getContain())
        contain->damageAllPassengersByFraction(data.percentDamageToPassengers);
    // The module may be asleep for good at this point; without the wake-up nobody would notice the
    // landing.
    setWakeFrame(&object, UPDATE_SLEEP_NONE);
}

// Runs one of three stages: the throw of the first death, the plain slow death after a real one,
// or the watch on an empty hulk. The base's update is called only in the second.
UpdateSleepTime BattleBusSlowDeathBehavior::update()
{
    Object& object = *getObject();
    const Data& data = getData();
    const uint32_t now = slowDeathKindNow();
    if (m_isInFirstDeath) {
        if (now <= m_groundCheckFrame || object.getHeightAboveTerrain() > 0.0f)
            return UPDATE_SLEEP_NONE;
        // Cleared at once so that the landing below happens a single time; later updates go on to
        // the stages after it.
        m_isInFirstDeath = false;
        slowDeathFX(data.fxHitGround, object);
        slowDeathOCL(data.oclHitGround, object);
        object.setModelConditionState(ModelConditionFlags::bitOf("SECOND_LIFE"));
        idleAI(object);
        if (PhysicsBehaviorInterface* physics = physicsOf(object)) {
            physics->stopMotion();
            physics->clampHorizontalSpeed(0.0f);
        }
        object.setDisabled(DISABLED_HELD);
        // A delay of 0 means that an empty hulk is not removed by time, so there is nothing left
        // to watch and the module sleeps.
        return data.emptyHulkDestructionDelay != 0 ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER;
    }
    if (m_isRealDeath)
        return SlowDeathBehavior::update();

    const ContainModuleInterface* contain = object.getContain();
    if (contain == nullptr)
        return UPDATE_SLEEP_FOREVER;
    // m_penaltyDeathFrame is the deadline of an empty hulk, 0 while none runs. Found empty at
    // frame 200 with a delay of 60, the hulk is killed at the first check after frame 260. A
    // passenger found inside before that clears the deadline, and the next time it is empty the
    // full delay starts over.
    if (m_penaltyDeathFrame != 0) {
        if (contain->getContainCount() > 0) {
            m_penaltyDeathFrame = 0;
        } else if (now > m_penaltyDeathFrame) {
            // The real death this starts runs the plain slow death on this module's updates.
            object.kill(DAMAGE_PENALTY, DEATH_EXTRA_4);
            // The weighted choice may have picked another slow death of the object; this module is
            // then not activated and has nothing more to do.
            return isSlowDeathActivated() ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER;
        }
    } else if (contain->getContainCount() == 0) {
        m_penaltyDeathFrame = now + data.emptyHulkDestructionDelay;
    }
    // Passengers are counted at intervals rather than each frame, so the deadline may be overrun
    // by up to one interval.
    return EMPTY_CHECK_FRAMES;
}

void BattleBusSlowDeathBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<SlowDeathBehavior>(this, xfer);
    xfer.xferBool(m_isRealDeath);
    xfer.xferBool(m_isInFirstDeath);
    xfer.xferUnsignedInt(m_groundCheckFrame);
    xfer.xferUnsignedInt(m_penaltyDeathFrame);
}

// ---------------------------------------------------------------------------------------------
// Jet

void JetSlowDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    SlowDeathBehaviorModuleData::buildFieldParse(chain);
    using D = JetSlowDeathBehaviorModuleData;
    static const FieldParse table[] = {
        {"FXOnGroundDeath", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxOnGroundDeath)},
        {"OCLOnGroundDeath", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclOnGroundDeath)},
        {"FXInitialDeath", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxInitialDeath)},
        {"OCLInitialDeath", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclInitialDeath)},
        {"FXSecondary", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxSecondary)},
        {"OCLSecondary", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclSecondary)},
        {"FXHitGround", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxHitGround)},
        {"OCLHitGround", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclHitGround)},
        {"FXFinalBlowUp", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, fxFinalBlowUp)},
        {"OCLFinalBlowUp", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, oclFinalBlowUp)},
        {"DelaySecondaryFromInitialDeath", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, delaySecondaryFromInitialDeath)},
        {"DelayFinalBlowUpFromHitGround", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, delayFinalBlowUpFromHitGround)},
        {"DeathLoopSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, deathLoopSound)},
        {"RollRate", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, rollRate)},
        {"RollRateDelta", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, rollRateDelta)},
        {"PitchRate", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, pitchRate)},
        {"FallHowFast", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, fallHowFast)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Decides between two deaths: a jet on the ground gets its ground effects and is destroyed at
// once, one in the air goes through the weighted choice of slow deaths.
void JetSlowDeathBehavior::onDie(const DamageInfo& damage)
{
    Object& object = *getObject();
    // A jet with the deck height offset status counts as grounded even if its height reads as
    // airborne.
    if (!object.isSignificantlyAirborne() || object.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET)) {
        const Data& data = getData();
        slowDeathFX(data.fxOnGroundDeath, object);
        slowDeathOCL(data.oclOnGroundDeath, object);
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&object);
    } else {
        SlowDeathBehavior::onDie(damage);
    }
    // Cleared on both paths, and only after the test above has read it. The object is still used
    // here after destroyObject, so that call must leave it valid until this method returns. The
    // mask is built from a 64-bit one so that high status bits are not lost in the shift.
    object.setStatus(uint64_t{1} << OBJECT_STATUS_DECK_HEIGHT_OFFSET, false);
}

// Starts the fall and the clock of the secondary effects. A repeated call is ignored, as it would
// replay the initial effects and reset that clock.
void JetSlowDeathBehavior::beginSlowDeath(const DamageInfo* damage)
{
    if (isSlowDeathActivated())
        return;
    SlowDeathBehavior::beginSlowDeath(damage);
    Object& object = *getObject();
    const Data& data = getData();
    m_timerDeathFrame = slowDeathKindNow();
    slowDeathFX(data.fxInitialDeath, object);
    slowDeathOCL(data.oclInitialDeath, object);
    m_deathLoopHandle = startDeathLoop(data.deathLoopSound, object);
    m_rollRate = data.rollRate;
    // With no turn rate left the jet cannot steer while it falls; its lift has been cut by
    // fallingLocomotor.
    if (Locomotor* locomotor = fallingLocomotor(object, data.fallHowFast))
        locomotor->setMaxTurnRate(0.0f);
}

// Rolls the jet, tests for landing and plays the secondary effects until it lands; from then on it
// only rolls and waits for the final explosion.
UpdateSleepTime JetSlowDeathBehavior::update()
{
    SlowDeathBehavior::update();
    if (!isSlowDeathActivated())
        return UPDATE_SLEEP_FOREVER;
    Object& object = *getObject();
    const Data& data = getData();
    const uint32_t now = slowDeathKindNow();
    PhysicsBehaviorInterface* physics = physicsOf(object);
    if (physics != nullptr)
        physics->setSecondAngularRate(m_rollRate);
    // RollRateDelta is a factor per update, not an amount added: at 90% a rate of 1.0 becomes 0.9,
    // then 0.81. Above 100% the roll speeds up. It goes on after landing too, since the landed
    // stage returns further down.
    m_rollRate *= data.rollRateDelta;

    // Comes before the landing test, so even a delay of 0 waits for the update after the landing.
    // Returning here also means that secondary effects not yet due at landing are dropped.
    if (m_timerOnGroundFrame != 0) {
        if (now - m_timerOnGroundFrame >= data.delayFinalBlowUpFromHitGround) {
            slowDeathFX(data.fxFinalBlowUp, object);
            slowDeathOCL(data.oclFinalBlowUp, object);
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&object);
        }
        return UPDATE_SLEEP_NONE;
    }
    int32_t layer = LAYER_GROUND;
    if (TheTerrainLogic != nullptr) {
        // Picks the layer nearest the jet's own height, so one passing under a bridge is measured
        // against the ground and not against the deck above it.
        layer = TheTerrainLogic->layerClosestToHeight(*object.getPosition());
        object.setLayer(layer);
    }
    float height = object.getHeightAboveTerrain();
    if (layer != LAYER_GROUND && TheTerrainLogic != nullptr) {
        const Coord3D& at = *object.getPosition();
        // Over a bridge the height is taken from the deck, and up to one unit above it counts as
        // touching. With the deck at 20, a jet at 20.6 has landed and one at 21.5 is still
        // falling. Over plain ground there is no such margin.
        height = at.z - TheTerrainLogic->getLayerHeight(at.x, at.y, layer);
        if (height >= 0.0f && height <= 1.0f)
            height = 0.0f;
    }
    // The stamp set in this branch makes later updates return earlier, so the landing effects do
    // not repeat.
    if (height <= 0.0f || overlapsShrubbery(object)) {
        stopDeathLoop(m_deathLoopHandle);
        slowDeathFX(data.fxHitGround, object);
        slowDeathOCL(data.oclHitGround, object);
        m_timerOnGroundFrame = now;
        if (physics != nullptr)
            physics->setThirdAngularRate(data.pitchRate);
    }
    // Death at frame 500 with a delay of 15 plays the secondary effects at frame 515. Setting the
    // stamp to 0 keeps them from playing again. On the landing update this is still reached, so
    // both sets of effects can fall on the same frame.
    if (m_timerDeathFrame != 0 && now - m_timerDeathFrame >= data.delaySecondaryFromInitialDeath) {
        slowDeathFX(data.fxSecondary, object);
        slowDeathOCL(data.oclSecondary, object);
        m_timerDeathFrame = 0;
    }
    return UPDATE_SLEEP_NONE;
}

// Both stamps are saved as absolute frames, with 0 for a stage that is not running, so a loaded
// jet resumes in the stage it was saved in. The roll rate is saved because it has decayed from its
// value in the module data.
void JetSlowDeathBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<SlowDeathBehavior>(this, xfer);
    xfer.xferUnsignedInt(m_timerDeathFrame);
    xfer.xferUnsignedInt(m_timerOnGroundFrame);
    xfer.xferReal(m_rollRate);
}
