#pragma once
// Small lookups that many logic files use. A file names the ones it uses with a using-declaration in
// its own anonymous namespace ("using LogicHelpers::currentFrame;"), so files compiled together in
// one batch of a unity build share the one definition.

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdint>

namespace LogicHelpers {

// The logic frame now; 0 while there is no logic.
inline uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// The frame of the state machines' logic.
inline uint32_t now() { return stateMachineLogic().machineFrame(); }

// The object with `id`; null for INVALID_ID, an id that names nothing, or while there is no logic.
inline Object* findObject(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Distance on the ground plane.
inline float distance2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return GameMath::sqrt(dx * dx + dy * dy);
}

} // namespace LogicHelpers
