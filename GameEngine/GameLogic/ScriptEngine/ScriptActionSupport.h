#pragma once
// What the script action groups share: the running game's script engine (null while the slot
// holds another engine), the object a name finds, and a parameter read as a position.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace ScriptActionSupport {

inline GameScriptEngine* scriptEngine() { return dynamic_cast<GameScriptEngine*>(TheScriptEngine); }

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
