// AIUpdate: stepping aside for another unit. The unit remembers the last two units it made way
// for, takes a short path off both of their paths and follows it as a temporary state.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

// The longest a unit steps aside before it returns to what it was doing.
constexpr int32_t MOVE_OUT_OF_THE_WAY_FRAMES = 300;
// A blocked unit already stepping aside for the same unit ignores collisions this much longer.
constexpr uint32_t IGNORE_COLLISIONS_FRAMES = 60;

} // namespace

void AIUpdate::moveOutOfTheWayCommand(Object* other, CommandSourceType source)
{
    (void)source;
    static const KindOfType noCollide = KindOfMaskType::bitOf("NO_COLLIDE");
    if (m_isDead || !isMobileUnit() || !acceptsMoveOutOfTheWay() || other == nullptr)
        return;
    const ObjectID otherID = other->getID();
    if (m_stateMachine->getTemporaryStateID() == AI_MOVE_OUT_OF_THE_WAY &&
        (otherID == m_movedAsideFor || otherID == m_movedAsideForBefore)) {
        if (m_isBlocked)
            m_ignoreCollisionsUntil =
                (TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0) + IGNORE_COLLISIONS_FRAMES;
        return;
    }
    m_movedAsideForBefore = m_movedAsideFor;
    m_movedAsideFor = otherID;

    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    if (pathfinder == nullptr)
        return;
    Object* object = getObject();
    // The current path of a remembered unit, when it exists and has an AI update module.
    const auto pathOfUnit = [](ObjectID id) -> const Path* {
        const Object* unit = TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
        const AIUpdate* ai = aiUpdateOf(unit);
        return ai != nullptr ? ai->m_path : nullptr;
    };
    const Path* otherPath = pathOfUnit(m_movedAsideFor);
    const Path* earlierPath = pathOfUnit(m_movedAsideForBefore);
    Path* path = pathfinder->findMoveAwayPath(object, getLocomotorSet(), other, otherPath, earlierPath);
    if (path == nullptr && !m_movingAway) {
        // Searching as a unit that is stepping aside lets the route pass allies without penalty.
        m_movingAway = true;
        m_isBlockedAndStuck = false;
        path = pathfinder->findMoveAwayPath(object, getLocomotorSet(), other, otherPath, earlierPath);
    }
    if (path == nullptr)
        return;
    if (m_stateMachine->getTemporaryStateID() == AI_MOVE_OUT_OF_THE_WAY) {
        // Stepping aside for another unit already: that state's exit drops the unit's path and the
        // remembered ids, so it ends before the new path is kept and the ids survive it.
        const ObjectID newest = m_movedAsideFor;
        const ObjectID earlier = m_movedAsideForBefore;
        m_stateMachine->endTemporaryState();
        m_movedAsideFor = newest;
        m_movedAsideForBefore = earlier;
    }
    destroyPath();
    m_path = path;
    wakeUpNow();
    m_stateMachine->setTemporaryState(AI_MOVE_OUT_OF_THE_WAY, MOVE_OUT_OF_THE_WAY_FRAMES);
    if (m_path != nullptr && !object->hasKindOf(noCollide))
        pathfinder->moveAlliesAwayFromPath(*object, *m_path);
}
