#pragma once
// The declarative rows fillScriptTemplates writes into the templates (ScriptTemplateRows.cpp).

#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"

#include <cstdint>
#include <initializer_list>

struct TemplateRow {
    const char* internalName; // empty: a placeholder
    std::initializer_list<ParameterType> parameterTypes;
    const char* uiName; // editor name without its number; null in a placeholder, which keeps its own
    std::initializer_list<const char*> uiStrings; // at most Template::MAX_PARMS
};

// `number` below ScriptTemplates::NUM_ACTIONS (NUM_CONDITIONS).
const TemplateRow& actionTemplateRow(int32_t number);
const TemplateRow& conditionTemplateRow(int32_t number);
