/*
 * Grows an object's geometry over time and, for a firestorm, ties particles, a scorch mark and
 * burning damage to that growth. The base update counts down the delay, interpolates between a
 * "from" and a "to" set of sizes, and writes the result to the object. The firestorm update runs
 * the base step first, then reads the delay, the reversed flag and the object's new geometry to
 * decide what to do in the same frame. Visual work is queued through TheLogicToClient, while
 * damage is dealt directly in the logic.
 */
#include "GameEngine/GameLogic/Object/Update/DynamicGeometryInfoUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using LogicHelpers::currentFrame;

} // namespace

// --- DynamicGeometryInfoUpdate ---

void DynamicGeometryInfoUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using Data = DynamicGeometryInfoUpdateModuleData;
    // The row of nulls marks the end of the table, so new fields go above it.
    static const FieldParse table[] = {
        {"InitialDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, initialDelay)},
        {"InitialHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, initialHeight)},
        {"InitialMajorRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, initialMajorRadius)},
        {"InitialMinorRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, initialMinorRadius)},
        {"FinalHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, finalHeight)},
        {"FinalMajorRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, finalMajorRadius)},
        {"FinalMinorRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, finalMinorRadius)},
        {"TransitionTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, transitionTime)},
        {"ReverseAtTransitionTime", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(Data, reverseAtTransitionTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DynamicGeometryInfoUpdate::DynamicGeometryInfoUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    const DynamicGeometryInfoUpdateModuleData& data = getData();
    // The minimum of 1 lets update() decrement before it tests: 0 and 1 both reach zero on the
    // first update, 3 on the third.
    m_delayCountdown = std::max<uint32_t>(1, data.initialDelay);
    m_reversePending = data.reverseAtTransitionTime;
    // The end points are copied from the module data because the reverse pass swaps them for this
    // object alone.
    m_fromHeight = data.initialHeight;
    m_fromMajorRadius = data.initialMajorRadius;
    m_fromMinorRadius = data.initialMinorRadius;
    m_toHeight = data.finalHeight;
    m_toMajorRadius = data.finalMajorRadius;
    m_toMinorRadius = data.finalMinorRadius;
}

UpdateSleepTime DynamicGeometryInfoUpdate::update()
{
    // The geometry stays at its last values from here on. The firestorm ignores this return value,
    // so its radius updates and burning go on after the change has ended.
    if (m_finished)
        return UPDATE_SLEEP_NONE;
    if (!m_started) {
        if (m_delayCountdown > 0)
            --m_delayCountdown;
        // Until the countdown reaches zero the object keeps the geometry it already had; the
        // initial sizes are first applied on the update that starts the change.
        if (m_delayCountdown != 0)
            return UPDATE_SLEEP_NONE;
        m_started = true;
    }
    const DynamicGeometryInfoUpdateModuleData& data = getData();
    // A time of 0 frames would divide by zero: the change then takes one frame.
    const uint32_t time = std::max<uint32_t>(1, data.transitionTime);
    // With a time of 4, frames 0 to 4 give t = 0, 0.25, 0.5, 0.75 and 1, which is five updates. A
    // height going from 10 to 30 is 20 at frame 2.
    const float t = static_cast<float>(m_transitionFrame) / static_cast<float>(time);
    if (Object* object = getObject()) {
        GeometryInfo geometry = object->getGeometryInfo();
        geometry.set(geometry.getGeomType(), geometry.getIsSmall(), m_fromHeight + (m_toHeight - m_fromHeight) * t,
                     m_fromMajorRadius + (m_toMajorRadius - m_fromMajorRadius) * t,
                     m_fromMinorRadius + (m_toMinorRadius - m_fromMinorRadius) * t);
        object->setGeometryInfo(geometry);
    }
    ++m_transitionFrame;
    // The test is "greater than", not "equal", so that the frame with t = 1 is applied before the
    // pass ends.
    if (m_transitionFrame > time) {
        if (m_reversePending) {
            // Clearing the flag makes the second pass end in the finished branch instead of
            // turning back again.
            m_reversePending = false;
            m_reversed = true;
            // The reverse pass starts at t = 0 from the final sizes, so these are set on two
            // updates in a row: with a time of 4, the fifth and the sixth.
            m_transitionFrame = 0;
            m_fromHeight = data.finalHeight;
            m_fromMajorRadius = data.finalMajorRadius;
            m_fromMinorRadius = data.finalMinorRadius;
            m_toHeight = data.initialHeight;
            m_toMajorRadius = data.initialMajorRadius;
            m_toMinorRadius = data.initialMinorRadius;
        } else {
            m_finished = true;
        }
    }
    return UPDATE_SLEEP_NONE;
}

// The order of these calls is the save format. The current end points are saved as well as the
// flags, so a load during the reverse pass keeps the swapped direction.
void DynamicGeometryInfoUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_delayCountdown);
    xfer.xferUnsignedInt(m_transitionFrame);
    xfer.xferBool(m_started);
    xfer.xferBool(m_finished);
    xfer.xferBool(m_reversePending);
    uint32_t reserved = 0; // always 0; read and dropped
    xfer.xferUnsignedInt(reserved);
    xfer.xferBool(m_reversed);
    for (float* value :
         {&m_fromHeight, &m_fromMajorRadius, &m_fromMinorRadius, &m_toHeight, &m_toMajorRadius, &m_toMinorRadius})
        xfer.xferReal(*value);
}

// --- FirestormDynamicGeometryInfoUpdate ---

void FirestormDynamicGeometryInfoUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DynamicGeometryInfoUpdateModuleData::buildFieldParse(chain);
    using Data = FirestormDynamicGeometryInfoUpdateModuleData;
    static std::vector<std::string> names;
    static std::vector<FieldParse> rows;
    // Filled on the first call only; a second fill would append rows behind the terminator and
    // could move the buffer already handed to a chain.
    if (rows.empty()) {
        for (int32_t index = 0; index < MAX_PARTICLE_SYSTEMS; ++index)
            names.push_back("ParticleSystem" + std::to_string(index + 1));
        // A separate loop, because the rows keep c_str() pointers into names: adding more names
        // could reallocate the vector and leave earlier pointers dangling. Index 2 gives
        // "ParticleSystem3", stored in particleSystems[2].
        for (int32_t index = 0; index < MAX_PARTICLE_SYSTEMS; ++index)
            rows.push_back(
                {names[static_cast<size_t>(index)].c_str(), &INI::parseAsciiString, nullptr,
                 MODULE_DATA_OFFSET(Data, particleSystems) + index * static_cast<int32_t>(sizeof(AsciiString))});
        const FieldParse fields[] = {
            {"FXList", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(Data, fxList)},
            {"ParticleOffsetZ", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, particleOffsetZ)},
            {"ScorchSize", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, scorchSize)},
            {"DelayBetweenDamageFrames", &INI::parseMillisecondsToFramesReal, nullptr,
             MODULE_DATA_OFFSET(Data, delayBetweenDamageFrames)},
            {"DamageAmount", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, damageAmount)},
            {"MaxHeightForDamage", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, maxHeightForDamage)},
            {nullptr, nullptr, nullptr, 0},
        };
        rows.insert(rows.end(), std::begin(fields), std::end(fields));
    }
    chain.add(rows.data(), 0);
}

void FirestormDynamicGeometryInfoUpdate::startEffects(Object& object)
{
    const FirestormDynamicGeometryInfoUpdateModuleData& data = getData();
    Coord3D at = *object.getPosition();
    // The height comes from the ground below the object, not from the object's own z; without
    // terrain logic the ground counts as 0.
    at.z = (TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(at.x, at.y) : 0.0f) + data.particleOffsetZ;
    std::vector<AsciiString> systems;
    for (const AsciiString& name : data.particleSystems)
        if (!name.isEmpty())
            systems.push_back(name);
    // The lambda captures the id, group, names and position by value, so it needs neither the
    // object nor this module when it runs.
    if (!systems.empty() && TheLogicToClient != nullptr)
        TheLogicToClient->push([id = object.getID(), group = particleGroup(), systems = std::move(systems), at] {
            if (TheDamageParticleClient != nullptr)
                for (const AsciiString& name : systems)
                    TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
        });
    if (data.fxList != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.fxList, object.getID(), INVALID_ID);
    // Set even when there was nothing to show, so the effects and the player's academy credit
    // below happen once per firestorm.
    m_effectsStarted = true;
    if (Player* player = object.getControllingPlayer())
        player->addAcademyFirestormCreated();
}

void FirestormDynamicGeometryInfoUpdate::burn(Object& object)
{
    // The radius is read from the current geometry, so the burning area grows and shrinks with the
    // firestorm.
    const float radius = object.getGeometryInfo().getBoundingCircleRadius();
    if (radius == 0.0f || ThePartitionManager == nullptr)
        return;
    const FirestormDynamicGeometryInfoUpdateModuleData& data = getData();
    const PartitionFilter* const noFilters[] = {nullptr};
    std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearObject(
        object, radius, FROM_BOUNDINGSPHERE_2D, const_cast<PartitionFilter* const*>(noFilters), ITER_FASTEST));
    if (!near)
        return;
    // Compares positions, not tops: with the firestorm at z 10 and a limit of 20, an object at 30
    // burns and one at 31 is skipped. There is no lower limit.
    const float ceiling = object.getPosition()->z + data.maxHeightForDamage;
    for (Object* other = near->first(); other != nullptr; other = near->next()) {
        if (other->getPosition()->z > ceiling)
            continue;
        DamageInfo damage;
        damage.in.damageType = DAMAGE_FLAME;
        damage.in.deathType = DEATH_BURNED;
        damage.in.sourceID = object.getID();
        damage.in.amount = data.damageAmount;
        other->attemptDamage(damage);
    }
}

UpdateSleepTime FirestormDynamicGeometryInfoUpdate::update()
{
    // Must come first: the steps below use this frame's geometry and reversed flag.
    DynamicGeometryInfoUpdate::update();
    Object* object = getObject();
    if (object == nullptr || getDelayCountdown() != 0)
        return UPDATE_SLEEP_NONE;
    if (!m_effectsStarted)
        startEffects(*object);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->push(
            [id = object->getID(), group = particleGroup(), radius = object->getGeometryInfo().getMajorRadius()] {
                if (TheDamageParticleClient != nullptr)
                    TheDamageParticleClient->setEmissionRadius(id, group, radius);
            });
    // The base sets the reversed flag right after applying the final sizes, so the mark is placed
    // at full size, before shrinking begins. Without ReverseAtTransitionTime no mark is placed.
    if (isReversed() && !m_scorchPlaced) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->placeScorchMark(*object->getPosition(), getData().scorchSize);
        m_scorchPlaced = true;
    }
    const uint32_t frame = currentFrame();
    // With a delay of 15 and the last burn at frame 100, frame 114 is too early and 115 burns. A
    // fractional delay such as 7.5 waits for the eighth frame.
    if (getData().delayBetweenDamageFrames <= static_cast<float>(frame - m_lastBurnFrame)) {
        burn(*object);
        m_lastBurnFrame = frame;
    }
    return UPDATE_SLEEP_NONE;
}

void FirestormDynamicGeometryInfoUpdate::onDelete()
{
    // The group is computed from the module's tag key, so it matches the one used in
    // startEffects() without being saved.
    removeClientParticleSystems(getObject(), particleGroup());
}

void FirestormDynamicGeometryInfoUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<DynamicGeometryInfoUpdate>(this, xfer);
    // The particle-system ids are the client's: written as none, read and dropped.
    for (int32_t slot = 0; slot < FirestormDynamicGeometryInfoUpdateModuleData::MAX_PARTICLE_SYSTEMS; ++slot) {
        uint32_t id = 0;
        xfer.xferUnsignedInt(id);
    }
    // Restoring these flags keeps a loaded firestorm from repeating its start effects, academy
    // credit or scorch mark; the last burn frame keeps the damage interval running across the
    // load.
    xfer.xferBool(m_effectsStarted);
    xfer.xferBool(m_scorchPlaced);
    xfer.xferUnsignedInt(m_lastBurnFrame);
}
