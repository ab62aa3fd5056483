/*
 * Runs a unit's body frame by frame through two states of its AI state machine: lying dead, and
 * coming down a rope. The dead state keeps returning STATE_CONTINUE, so it never ends by its own
 * result. The rappel state picks a destination height and a descent speed on entry, lowers the
 * unit in each update, and finishes on the ground or hands over to the structure landing. Both
 * show themselves through model conditions that are set on entry and cleared on exit.
 */
#include "GameEngine/GameLogic/AI/AIDeadRappelStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using LogicHelpers::hasKind;

} // namespace

// ---------------------------------------------------------------------------------------------
// AIDeadState

StateReturnType AIDeadState::onEnter()
{
    Object* object = getMachineOwner();
    if (object == nullptr)
        return STATE_CONTINUE;
    ModelConditionFlags clear;
    // Attack, reload and movement poses are cleared in the same call that sets the dying one, so
    // the model does not mix them.
    for (const char* name :
         {"PREATTACK_A", "FIRING_A", "BETWEEN_FIRING_SHOTS_A", "RELOADING_A", "PREATTACK_B", "FIRING_B",
          "BETWEEN_FIRING_SHOTS_B", "RELOADING_B", "PREATTACK_C", "FIRING_C", "BETWEEN_FIRING_SHOTS_C", "RELOADING_C",
          "MOVING", "USING_WEAPON_A", "USING_WEAPON_B", "USING_WEAPON_C"})
        clear.set(ModelConditionFlags::bitOf(name));
    ModelConditionFlags set;
    set.set(UnitAIBits::get().dying);
    object->changeModelConditions(clear, set);
    if (TheScriptEngine != nullptr)
        TheScriptEngine->markObjectsChanged();
    return STATE_CONTINUE;
}

StateReturnType AIDeadState::update()
{
    Object* object = getMachineOwner();
    if (object == nullptr)
        return STATE_CONTINUE;
    if (AIUpdate* ai = aiUpdateOf(object))
        ai->clearLocomotorGoal();
    // Set again in each update; onExit takes back only the dying pose, not this flag.
    object->setEffectivelyDead(true);
    // Other kinds of unit get no slowing here. For a body moving only horizontally at 10, the
    // limit is 8, then 6.4 in the next frame.
    if (hasKind(*object, UnitAIBits::get().infantry))
        if (PhysicsBehaviorInterface* physics = physicsOf(*object))
            physics->clampHorizontalSpeed(CORPSE_SLIDE_FACTOR * physics->speedMagnitude());
    return STATE_CONTINUE;
}

void AIDeadState::onExit(StateExitType)
{
    if (Object* object = getMachineOwner())
        object->clearModelConditionState(UnitAIBits::get().dying);
}

// ---------------------------------------------------------------------------------------------
// AIRappelState

StateReturnType AIRappelState::onEnter()
{
    Object* object = getMachineOwner();
    // A unit without the rappel kind fails before any pose or motion is changed.
    if (object == nullptr || !hasKind(*object, UnitAIBits::get().canRappel))
        return STATE_FAILURE;
    object->setModelConditionState(UnitAIBits::get().rappelling);
    if (PhysicsBehaviorInterface* physics = physicsOf(*object))
        physics->stopMotion();

    const Object* target = getMachineGoalObject();
    // A dead or non-structure goal is treated as no goal, and the unit then lands on the layer
    // under it.
    m_targetIsStructure =
        target != nullptr && !target->isEffectivelyDead() && hasKind(*target, UnitAIBits::get().structure);
    const Coord3D& position = *object->getPosition();
    const int32_t layer =
        TheTerrainLogic != nullptr ? TheTerrainLogic->chooseLayerAtDestination(position, true) : object->getLayer();
    m_destinationHeight =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(position.x, position.y, layer) : 0.0f;
    // The roof height is added to the layer height: a layer at 20 and a structure 15 high give 35.
    // Only a ground landing moves the unit to the chosen layer, which update later reads back
    // through getLayer.
    if (m_targetIsStructure)
        m_destinationHeight += target->getGeometryInfo().getMaxHeightAbovePosition();
    else
        object->setLayer(layer);

    const AIUpdate* ai = aiUpdateOf(object);
    const float desired = ai != nullptr ? ai->getDesiredSpeed() : AIUpdate::NO_SPEED_LIMIT;
    // The smaller of the desired speed and this gravity bound wins, then the minimum applies. With
    // a desired speed of 2 and a gravity of 0.01 the bound is 0.75, so the descent speed becomes
    // -0.75; it is negative because down is negative z.
    const float byGravity = std::fabs(globalGravity()) * 30.0f * 2.5f;
    // Without gravity or a desired speed the rope would hold the unit for ever: it still descends.
    m_descentSpeed = -std::max(std::min(desired, byGravity), MIN_DESCENT_SPEED);
    return STATE_CONTINUE;
}

StateReturnType AIRappelState::update()
{
    Object* object = getMachineOwner();
    if (object == nullptr)
        return STATE_FAILURE;
    Object* target = getMachineGoalObject();
    // Losing the structure during the descent turns this into a ground landing. It also guarantees
    // that target is not null when landOnStructure is reached below.
    if (m_targetIsStructure && (target == nullptr || target->isEffectivelyDead()))
        m_targetIsStructure = false;
    if (PhysicsBehaviorInterface* physics = physicsOf(*object)) {
        // Holding the horizontal speed at zero keeps the descent straight down.
        physics->clampHorizontalSpeed(0.0f);
        physics->limitVerticalSpeed(m_descentSpeed);
    }
    const Coord3D position = *object->getPosition();
    // The ground height is read again each frame, while a roof keeps the height computed on entry.
    if (!m_targetIsStructure && TheTerrainLogic != nullptr)
        m_destinationHeight = TheTerrainLogic->getLayerHeight(position.x, position.y, object->getLayer());
    if (m_destinationHeight < position.z)
        return STATE_CONTINUE;
    // The last step may overshoot, so the unit is put exactly on the destination: at 9.8 with a
    // destination of 10 it is lifted to 10.
    object->setPosition(Coord3D{position.x, position.y, m_destinationHeight});
    if (!m_targetIsStructure)
        return STATE_SUCCESS;
    return landOnStructure(*object, *target);
}

StateReturnType AIRappelState::landOnStructure(Object& object, Object& target)
{
    int32_t kills = 0;
    // Each round kills one enemy and fetches the list afresh, because a removal can change the
    // list being walked. With a single enemy inside, the second round finds none and kills stays
    // 1.
    for (int32_t round = 0; round < MAX_OCCUPANT_KILLS; ++round) {
        ContainModuleInterface* contain = target.getContain();
        const std::list<Object*>* occupants = contain != nullptr ? contain->getContainedItemsList() : nullptr;
        if (occupants == nullptr)
            break;
        Object* victim = nullptr;
        for (Object* occupant : *occupants)
            if (!occupant->isEffectivelyDead() && object.getRelationshipTo(occupant) == ENEMIES) {
                victim = occupant;
                break;
            }
        if (victim == nullptr)
            break;
        // The victim is taken out of whatever holds it before it is killed.
        if (Object* holder = victim->getContainedBy())
            if (ContainModuleInterface* holding = holder->getContain())
                holding->removeFromContain(victim, false);
        object.awardKillCredit(victim);
        victim->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        ++kills;
    }
    if (kills > 0) {
        const ThingTemplate* thing = object.resolvedTemplate();
        const FXList* fx = thing != nullptr ? thing->findPerUnitFX(AsciiString("CombatDropKillFX")) : nullptr;
        if (fx != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtObject(fx, target.getID(), INVALID_ID);
    }
    // Reaching the limit costs the rappeller its life, even if more enemies remain inside, and it
    // never tries to enter.
    if (kills == MAX_OCCUPANT_KILLS) {
        object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return STATE_SUCCESS;
    }
    ContainModuleInterface* contain = target.getContain();
    if (contain != nullptr && contain->isValidContainerFor(&object, true)) {
        contain->addToContain(&object);
        return STATE_SUCCESS;
    }

    // Set down beside the building and walk to a free spot.
    const float radius = std::min(object.getGeometryInfo().getBoundingCircleRadius(),
                                  target.getGeometryInfo().getBoundingCircleRadius());
    // Angles from PI to TWO_PI have a sine of zero or less, so the spot lies towards negative y: a
    // radius of 10 at 1.5 PI moves it by about (0, -10).
    const float angle = getLogicRandomReal(PI, TWO_PI, __FILE__, __LINE__);
    Coord3D spot = *target.getPosition();
    spot.x += radius * std::cos(angle);
    spot.y += radius * std::sin(angle);
    spot.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(spot.x, spot.y) : spot.z;
    object.setPosition(spot);
    object.setFacingAngle(target.getOrientation());
    SpotSearchOptions options;
    options.minRadius = 0.0f;
    options.maxRadius = 200.0f;
    options.startAngle = 4.712389f;
    options.maxHeightDifference = 1.0e10f;
    Coord3D found{};
    // If no clear position is found, or the unit has no AI, it stays at the spot it was just given
    // and the state still succeeds.
    if (ThePartitionManager != nullptr && ThePartitionManager->findClearPositionInRings(&spot, &options, &found))
        if (AIUpdate* ai = aiUpdateOf(&object)) {
            AICommandRecord command(AICMD_FOLLOW_PATH, CMD_FROM_AI);
            command.positionList.push_back(found);
            command.object = &target;
            ai->dispatchCommand(command);
        }
    return STATE_SUCCESS;
}

void AIRappelState::onExit(StateExitType)
{
    Object* object = getMachineOwner();
    if (object == nullptr)
        return;
    object->clearModelConditionState(UnitAIBits::get().rappelling);
    // Lifts any speed limit left on the unit, whatever the result of the descent.
    if (AIUpdate* ai = aiUpdateOf(object))
        ai->setDesiredSpeed(AIUpdate::NO_SPEED_LIMIT);
}

void AIRappelState::xfer(Xfer& xfer)
{
    // The order of these calls is the save layout, so loading must read the fields in the same
    // order.
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferReal(m_descentSpeed);
    xfer.xferReal(m_destinationHeight);
    xfer.xferBool(m_targetIsStructure);
}
