#pragma once
// Reading a condition's or an action's parameters by slot: a slot the element does not have (a
// damaged script) reads as 0, 0.0 or the empty text.

#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"

namespace ScriptParameters {

inline int32_t intOf(const ParameterSlots& element, int32_t index)
{
    const Parameter* parameter = element.getParameter(index);
    return parameter != nullptr ? parameter->intValue : 0;
}

inline float realOf(const ParameterSlots& element, int32_t index)
{
    const Parameter* parameter = element.getParameter(index);
    return parameter != nullptr ? parameter->realValue : 0.0f;
}

inline AsciiString textOf(const ParameterSlots& element, int32_t index)
{
    const Parameter* parameter = element.getParameter(index);
    return parameter != nullptr ? parameter->string : AsciiString();
}

} // namespace ScriptParameters
