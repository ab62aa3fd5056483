#pragma once
// What the script action groups share: the running game's script engine (null while the slot
// holds another engine), the object a name finds, a parameter read as a position, teams by name and
// a group of a team.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace ScriptActionSupport {

inline GameScriptEngine* scriptEngine()
{
    return dynamic_cast<GameScriptEngine*>(TheScriptEngine);
}

// The team the script engine finds by that name (null: none, or no running game's engine).
inline GameTeam* findGameTeam(const AsciiString& name)
{
    GameScriptEngine* engine = scriptEngine();
    return engine != nullptr ? dynamic_cast<GameTeam*>(engine->findTeam(name)) : nullptr;
}

// A fresh AI group of the team's members; null without the AI.
inline AIGroup* groupOfTeam(const GameTeam& team)
{
    AIGroup* group = TheAI != nullptr ? TheAI->createGroup() : nullptr;
    if (group != nullptr)
        team.addMembersToGroup(group);
    return group;
}

// A fresh group of the team's members given one order. A group left without members afterwards (an
// empty team, or members that left during the order) is removed: the group list is saved and
// CRC'd, and a script that orders an empty team every frame must not grow it.
template <typename Order>
void orderTeamGroup(const GameTeam& team, Order&& order)
{
    AIGroup* group = groupOfTeam(team);
    if (group == nullptr)
        return;
    const uint32_t id = group->getID();
    order(*group);
    if (AIGroup* left = TheAI != nullptr ? TheAI->findGroup(id) : nullptr; left != nullptr && left->isEmpty())
        TheAI->removeGroup(left);
}

// The object a script names (null when none or while no game script engine runs).
inline Object* objectNamed(const AsciiString& name)
{
    GameScriptEngine* engine = scriptEngine();
    return engine != nullptr ? engine->findObject(name) : nullptr;
}

// A slot the action does not have reads as the origin.
inline Coord3D positionOf(const ScriptAction& action, int32_t index)
{
    const Parameter* parameter = action.getParameter(index);
    return parameter != nullptr ? parameter->positionValue() : Coord3D{};
}

} // namespace ScriptActionSupport
