/*
 * Each update() puts the gate back to the width captured by the constructor, searches for the
 * closest enemy and the closest ally, restores the narrowed width and then moves it one step. The
 * captured width serves both as the scan geometry and as the limit for widening. The current width
 * has no field here: it lives in the object's geometry and is read from there every frame.
 */
#include "GameEngine/GameLogic/Object/Update/CheckpointUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The geometry with another minor radius, its bounding radii recomputed.
GeometryInfo gateWithMinorRadius(const GeometryInfo& geometry, float minorRadius)
{
    GeometryInfo changed = geometry;
    changed.set(geometry.getGeomType(), geometry.getIsSmall(), geometry.getHeight(), geometry.getMajorRadius(),
                minorRadius);
    return changed;
}

} // namespace

void CheckpointUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"ScanDelayTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(CheckpointUpdateModuleData, scanDelayTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

CheckpointUpdate::CheckpointUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    m_fullMinorRadius = getObject()->getGeometryInfo().getMinorRadius();
    m_scanCountdown =
        static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(getData().scanDelayTime), __FILE__, __LINE__));
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime CheckpointUpdate::update()
{
    static const int opening = ModelConditionFlags::bitOf("DOOR_1_OPENING");
    static const int closing = ModelConditionFlags::bitOf("DOOR_1_CLOSING");
    Object* object = getObject();
    const bool wasEnemyNear = m_enemyNear;
    const bool wasAllyNear = m_allyNear;
    m_scanCountdown = getData().scanDelayTime;

    // The scan sees the gate at its closed width.
    const float minorRadius = object->getGeometryInfo().getMinorRadius();
    // The narrowed width is kept in minorRadius and put back after both searches. Without that the
    // gate would start every frame at full width and never get further open than one step.
    object->setGeometryInfo(gateWithMinorRadius(object->getGeometryInfo(), m_fullMinorRadius));
    const float range = object->getVisionRange();
    m_enemyNear = TheAI != nullptr && TheAI->findClosestEnemy(*object, range, 0, nullptr, nullptr) != nullptr;
    m_allyNear = TheAI != nullptr && TheAI->findClosestAlly(*object, range, 0) != nullptr;
    object->setGeometryInfo(gateWithMinorRadius(object->getGeometryInfo(), minorRadius));

    const bool open = isOpen();
    // A changed flag triggers this, not a changed open state: an enemy arriving while no ally is
    // near sets the closing condition again on a gate that is already closed.
    if (m_enemyNear != wasEnemyNear || m_allyNear != wasAllyNear) {
        if (open)
            object->clearAndSetModelConditionState(closing, opening);
        else
            object->clearAndSetModelConditionState(opening, closing);
    }
    // Opening from 0.5 gives 0.167, then -0.166, and there it stops because the radius is no
    // longer above 0.
    float narrowed = minorRadius;
    if (open && minorRadius > 0.0f)
        narrowed = minorRadius - RADIUS_STEP;
    else if (!open && minorRadius < m_fullMinorRadius)
        narrowed = minorRadius + RADIUS_STEP;
    object->setGeometryInfo(gateWithMinorRadius(object->getGeometryInfo(), narrowed));
    return UPDATE_SLEEP_NONE;
}

void CheckpointUpdate::xfer(Xfer& xfer)
{
    // The order of these calls is the save layout.
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_enemyNear);
    xfer.xferBool(m_allyNear);
    xfer.xferReal(m_fullMinorRadius);
    xfer.xferUnsignedInt(m_scanCountdown);
}
