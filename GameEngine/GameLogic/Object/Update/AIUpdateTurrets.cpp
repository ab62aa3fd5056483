// The AI module's turrets: creation, the frame step, the services the attack states and the object
// code use, and their part of the module's save.
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include "GameEngine/GameLogic/AI/TurretAI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <iterator>

void AIUpdate::createTurrets()
{
    try {
        for (int32_t index = 0; index < AIUpdateModuleData::MAX_TURRETS; ++index)
            if (const TurretAIData* data = getData().getTurretData(index))
                m_turrets[index] = new TurretAI(getObject(), data, index);
    } catch (...) {
        destroyTurrets(); // the module's destructor does not run for a failed construction
        throw;
    }
}

void AIUpdate::destroyTurrets()
{
    for (TurretAI*& turret : m_turrets) {
        delete turret;
        turret = nullptr;
    }
}

int32_t AIUpdate::updateTurrets(int32_t sleep)
{
    if (std::all_of(std::begin(m_turrets), std::end(m_turrets),
                    [](const TurretAI* turret) { return turret == nullptr; }))
        return sleep;
    const Object* object = getObject();
    if (object->isEffectivelyDead())
        return sleep;
    for (DisabledType type : {DISABLED_HACKED, DISABLED_EMP, DISABLED_PARALYZED, DISABLED_UNMANNED, DISABLED_SUBDUED})
        if (object->isDisabledByType(type))
            return sleep;
    for (TurretAI* turret : m_turrets)
        if (turret != nullptr)
            sleep = std::min(sleep, turret->update());
    return sleep;
}

void AIUpdate::xferTurrets(Xfer& xfer)
{
    // No presence flag: the module data decides which turrets exist.
    for (TurretAI* turret : m_turrets)
        if (turret != nullptr)
            xfer.xferSnapshot(turret);
}

TurretAI* AIUpdate::getTurretAI(int32_t index) const
{
    return index >= 0 && index < AIUpdateModuleData::MAX_TURRETS ? m_turrets[index] : nullptr;
}

bool AIUpdate::getTurretRotAndPitch(int32_t index, float* angle, float* pitch) const
{
    const TurretAI* turret = getTurretAI(index);
    if (turret == nullptr)
        return false;
    if (angle != nullptr)
        *angle = turret->getAngle();
    if (pitch != nullptr)
        *pitch = turret->getPitch();
    return true;
}

float AIUpdate::getTurretTurnRate(int32_t index) const
{
    const TurretAI* turret = getTurretAI(index);
    return turret != nullptr ? turret->getTurnRate() : 0.0f;
}

int32_t AIUpdate::turretForCurrentWeapon() const
{
    int32_t slot = -1;
    if (getObject()->getCurrentWeapon(&slot) == nullptr)
        return -1;
    for (int32_t index = 0; index < AIUpdateModuleData::MAX_TURRETS; ++index)
        if (m_turrets[index] != nullptr && m_turrets[index]->controlsSlot(slot))
            return index;
    return -1;
}

int32_t AIUpdate::getWhichTurretForWeaponSlot(int32_t slot, float* angle, float* pitch) const
{
    for (int32_t index = 0; index < AIUpdateModuleData::MAX_TURRETS; ++index)
        if (m_turrets[index] != nullptr && m_turrets[index]->controlsSlot(slot)) {
            getTurretRotAndPitch(index, angle, pitch);
            return index;
        }
    return AIUpdateInterface::getWhichTurretForWeaponSlot(slot, angle, pitch);
}

bool AIUpdate::isTurretEnabled(int32_t index) const
{
    const TurretAI* turret = getTurretAI(index);
    return turret == nullptr || turret->isEnabled();
}

void AIUpdate::setTurretEnabled(int32_t index, bool enabled)
{
    TurretAI* turret = getTurretAI(index);
    if (turret == nullptr)
        return;
    turret->setEnabled(enabled);
    if (enabled)
        wakeUpNow();
}

bool AIUpdate::isTurretInNaturalPosition(int32_t index) const
{
    const TurretAI* turret = getTurretAI(index);
    return turret == nullptr || turret->isInNaturalPosition();
}

bool AIUpdate::isWeaponSlotOnTurretAndAimingAtTarget(int32_t slot, const Object* victim) const
{
    const int32_t index = getWhichTurretForWeaponSlot(slot, nullptr, nullptr);
    return index >= 0 && m_turrets[index]->isAimingAt(victim);
}

void AIUpdate::recenterTurret(int32_t index)
{
    if (TurretAI* turret = getTurretAI(index))
        turret->recenter();
}

void AIUpdate::setTurretTargetObject(int32_t index, Object* object, bool forced)
{
    if (TurretAI* turret = getTurretAI(index))
        turret->setTargetObject(object, forced);
}

void AIUpdate::setTurretTargetPosition(int32_t index, const Coord3D* position)
{
    if (TurretAI* turret = getTurretAI(index))
        turret->setTargetPosition(position);
}
