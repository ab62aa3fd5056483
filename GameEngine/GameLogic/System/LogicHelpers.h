#pragma once
// Small lookups that many logic files use. A file names the ones it uses with a using-declaration in
// its own anonymous namespace ("using LogicHelpers::currentFrame;"), so files compiled together in
// one batch of a unity build share the one definition.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdint>

namespace LogicHelpers {

// The logic frame now; 0 while there is no logic.
inline uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// `frame` + `frames`, held at the last frame instead of wrapping.
inline uint32_t framesAfter(uint32_t frame, uint32_t frames)
{
    return frames > UINT32_MAX - frame ? UINT32_MAX : frame + frames;
}

// The frame of the state machines' logic.
inline uint32_t now()
{
    return stateMachineLogic().machineFrame();
}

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

// Squared distance on the ground plane.
inline float distanceSquared2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

inline float distance3D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return GameMath::sqrt(dx * dx + dy * dy + dz * dz);
}

// The terrain layer closest to the position's height; the ground while there is no terrain logic.
inline int32_t layerAt(const Coord3D& position)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->layerClosestToHeight(position)
                                      : static_cast<int32_t>(LAYER_GROUND);
}

inline KindOfType kindOf(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// The name key of a name; NAMEKEY_INVALID while there is no name key generator.
inline NameKeyType key(const char* name)
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NAMEKEY_INVALID;
}

// Whether the player is the one at this machine. Only for what the local player sees and hears,
// never for a rule.
inline bool isLocalPlayer(const Player* player)
{
    return player != nullptr && ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() == player;
}

// Tells the object's drawable, when it has one, that its current animations take `frames` frames.
inline void setAnimationFrames(Object& object, uint32_t frames)
{
    if (object.getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    DrawableRequest animation;
    animation.kind = DrawableRequest::SET_ANIMATION_FRAMES;
    animation.values[0] = static_cast<int32_t>(frames);
    TheLogicToClient->drawableRequest(object.getDrawable(), animation);
}

// Tells the object's drawable, when it has one, to show `frame` of its current animations.
inline void setAnimationFrame(Object& object, int32_t frame)
{
    if (object.getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    DrawableRequest animation;
    animation.kind = DrawableRequest::SET_ANIMATION_FRAME;
    animation.values[0] = frame;
    TheLogicToClient->drawableRequest(object.getDrawable(), animation);
}

} // namespace LogicHelpers
