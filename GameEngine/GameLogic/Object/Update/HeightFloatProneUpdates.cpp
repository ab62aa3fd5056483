/*
 * Three modules watch their own object frame by frame and act on it through Object's setters: one
 * kills it when it comes too low, one pins it to the water surface, one keeps it lying down while
 * a counter runs. The constructors and the update() methods ask for no sleep, so the watching does
 * not pause. Settings come from the parsed module data, and goProne() is where damage enters. The
 * xfer() methods store the running state, and the order of their calls is the save layout.
 */
#include "GameEngine/GameLogic/Object/Update/HeightFloatProneUpdates.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
using LogicHelpers::currentFrame;
} // namespace

// --- HeightDieUpdate ---

void HeightDieUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = HeightDieUpdateModuleData;
    // The table is static, so the address given to chain.add() stays valid after this call; the
    // null row ends it.
    static const FieldParse table[] = {
        {"TargetHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, targetHeight)},
        {"TargetHeightIncludesStructures", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, targetHeightIncludesStructures)},
        {"OnlyWhenMovingDown", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, onlyWhenMovingDown)},
        {"DestroyAttachedParticlesAtHeight", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, destroyAttachedParticlesAtHeight)},
        {"SnapToGroundOnDeath", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, snapToGroundOnDeath)},
        {"InitialDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, initialDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

HeightDieUpdate::HeightDieUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

float HeightDieUpdate::groundUnder(const Object& object) const
{
    const Coord3D& position = *object.getPosition();
    // Without terrain, 0 counts as the ground, which turns TargetHeight into a plain z.
    if (TheTerrainLogic == nullptr)
        return 0.0f;
    float ground = TheTerrainLogic->getGroundHeight(position.x, position.y);
    if (getData().targetHeightIncludesStructures) {
        const int32_t layer = TheTerrainLogic->chooseLayerAtDestination(position, false);
        // max() lets a layer raise the ground but not lower it: terrain 10 with a layer at 25
        // gives 25, with a layer at 4 it stays 10.
        if (layer != LAYER_GROUND)
            ground = std::max(ground, TheTerrainLogic->getLayerHeight(position.x, position.y, layer, nullptr, true));
    }
    return ground;
}

float HeightDieUpdate::tallestTouchingStructure(const Object& object) const
{
    if (ThePartitionManager == nullptr)
        return 0.0f;
    KindOfMaskType structure;
    structure.set(LogicHelpers::kindOf("STRUCTURE"));
    PartitionFilterAcceptByKindOf structures(structure, KindOfMaskType());
    PartitionFilter* const filters[] = {&structures, nullptr};
    // The search reaches as far as the object's own bounding circle. The filter and the null-ended
    // list are locals that must outlive the iterator, which the unique_ptr frees first.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearObject(
        object, object.getGeometryInfo().getBoundingCircleRadius(), FROM_BOUNDINGSPHERE_3D, filters, ITER_FASTEST));
    float tallest = 0.0f;
    if (found != nullptr)
        for (const Object* other = found->first(); other != nullptr; other = found->next())
            if (other != &object)
                tallest = std::max(tallest, other->getGeometryInfo().getMaxHeightAbovePosition());
    return tallest;
}

UpdateSleepTime HeightDieUpdate::update()
{
    Object* object = getObject();
    const Data& data = getData();
    const uint32_t now = currentFrame();
    // InitialDelay counts from the first update, not from construction: a first update on frame
    // 100 with a delay of 30 starts testing on frame 130.
    if (m_earliestTestFrame == TEST_FRAME_UNSET)
        m_earliestTestFrame = now + data.initialDelay;
    if (now < m_earliestTestFrame)
        return UPDATE_SLEEP_NONE;

    // While the object is contained, the height and particle tests are both skipped, but the last
    // position below is still recorded, so the first test after release compares with the frame
    // before.
    if (object->getContainedBy() == nullptr) {
        bool descending = true;
        if (!m_hasDied) {
            // For a new object the last position starts at z = -1 and is not touched during the
            // initial delay, so on the first test an object above that z does not count as moving
            // down.
            if (data.onlyWhenMovingDown)
                descending = object->getPosition()->z < m_lastPosition.z;
            const float ground = groundUnder(*object);
            float target = ground + data.targetHeight;
            if (data.targetHeightIncludesStructures) {
                // A taller structure replaces the target height; it is not added to it.
                const float tallest = tallestTouchingStructure(*object);
                // Ground 10 and TargetHeight 5 give a target of 15. A touching structure 20 high
                // moves it to 30, while one 4 high changes nothing.
                if (tallest > data.targetHeight)
                    target = ground + tallest;
            }
            const Coord3D position = *object->getPosition();
            if (position.z < target && descending) {
                // An object already under the ground is lifted onto it even without
                // SnapToGroundOnDeath. This comes before kill(), so the death happens at the
                // corrected position.
                if (data.snapToGroundOnDeath || ground > position.z)
                    object->setPosition(Coord3D{position.x, position.y, ground});
                object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
                m_hasDied = true;
            }
        }
        // The position is read again because the snap may have moved the object. The limit is
        // compared with z itself, not with the height above the ground.
        if (!m_particlesDestroyed && object->getPosition()->z < data.destroyAttachedParticlesAtHeight &&
            (m_hasDied || descending)) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->destroyAttachedParticleSystems(object->getID());
            // Set even when there is no client to ask, so the request is made at most once.
            m_particlesDestroyed = true;
        }
    }
    m_lastPosition = *object->getPosition();
    return UPDATE_SLEEP_NONE;
}

void HeightDieUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_hasDied);
    xfer.xferBool(m_particlesDestroyed);
    xfer.xferCoord3D(m_lastPosition);
    // A version 1 block has no such field. Loading 0 makes the delay test pass at once, and since
    // 0 is not TEST_FRAME_UNSET, update() does not start InitialDelay again.
    if (version >= 2)
        xfer.xferUnsignedInt(m_earliestTestFrame);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_earliestTestFrame = 0;
}

// --- FloatUpdate ---

void FloatUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"Enabled", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(FloatUpdateModuleData, enabled)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The setting is only the starting value: setEnabled() changes the object's own copy, and that
// copy is what gets saved.
FloatUpdate::FloatUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_enabled(getData().enabled)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime FloatUpdate::update()
{
    Object* object = getObject();
    if (m_enabled && TheTerrainLogic != nullptr) {
        const Coord3D& position = *object->getPosition();
        float water = 0.0f;
        // Over dry ground there is no surface to hold: the object keeps its height.
        if (TheTerrainLogic->isUnderwater(position.x, position.y, &water, nullptr))
            object->setPosition(Coord3D{position.x, position.y, water});
    }
    return UPDATE_SLEEP_NONE;
}

void FloatUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_enabled);
}

// --- ProneUpdate ---

void ProneUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DamageToFramesRatio", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(ProneUpdateModuleData, damageToFramesRatio)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

ProneUpdate::ProneUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

void ProneUpdate::goProne(const DamageInfo& damage)
{
    const int32_t old = m_proneFrames;
    const float dealt = std::trunc(damage.out.actualDamageDealt);
    // Frames add to what is left, and fractions are cut twice: 12.7 damage counts as 12, and with
    // a ratio of 0.3 and 3 frames left the sum 6.6 becomes 6.
    m_proneFrames = static_cast<int32_t>(std::trunc(dealt * getData().damageToFramesRatio + static_cast<float>(old)));
    // Condition and status are set only on the step from zero to a positive count. A hit on a
    // prone unit just lengthens the count, and a hit too weak to give a whole frame leaves it
    // standing.
    if (old <= 0 && m_proneFrames > 0) {
        Object* object = getObject();
        static const int prone = ModelConditionFlags::bitOf("PRONE");
        object->setModelConditionState(prone);
        object->setStatus(objectStatusBit(OBJECT_STATUS_NO_ATTACK), true);
    }
}

UpdateSleepTime ProneUpdate::update()
{
    // The decrement happens only above zero, so the clearing runs once, on the step from 1 to 0. A
    // count of 3 ends on the third update, and an idle unit's status is not touched.
    if (m_proneFrames > 0 && --m_proneFrames == 0) {
        Object* object = getObject();
        static const int prone = ModelConditionFlags::bitOf("PRONE");
        object->clearModelConditionState(prone);
        object->setStatus(objectStatusBit(OBJECT_STATUS_NO_ATTACK), false);
    }
    return UPDATE_SLEEP_NONE;
}

void ProneUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferInt(m_proneFrames);
}
