#pragma once
// The action and condition templates: for each action number (0..343) and condition number
// (0..108) its internal name, that name's key, and the count and types of its parameters. Map
// readers resolve a stored number or name key through them, and new conditions and actions take
// their parameter slots from them; a script editor lists them by their editor names, and an action's
// description interleaves its template's text pieces with its parameters' texts.
// fillScriptTemplates writes the rows and appendTemplateNumbers the numbers of the editor names;
// the script engine's init calls both once. While the engine exists, the definition blocks
// "ScriptAction" and "ScriptCondition" may replace the editor texts of a template.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <array>
#include <cstdint>
#include <memory>

class INI;

// The kinds of script parameter, numbered as map data stores them.
enum ParameterType : int32_t {
    PARAM_INT,
    PARAM_REAL,
    PARAM_SCRIPT,
    PARAM_TEAM,
    PARAM_COUNTER,
    PARAM_FLAG,
    PARAM_COMPARISON,
    PARAM_WAYPOINT,
    PARAM_BOOLEAN,
    PARAM_TRIGGER_AREA,
    PARAM_TEXT,
    PARAM_PLAYER,
    PARAM_SOUND,
    PARAM_SUBROUTINE,
    PARAM_UNIT,
    PARAM_OBJECT_TYPE,
    PARAM_POSITION,
    PARAM_ANGLE,
    PARAM_TEAM_STATE,
    PARAM_RELATION,
    PARAM_ATTITUDE,
    PARAM_SPEECH,
    PARAM_MUSIC,
    PARAM_MOVIE,
    PARAM_WAYPOINT_PATH,
    PARAM_LOCALIZED_TEXT,
    PARAM_BRIDGE,
    PARAM_KIND,
    PARAM_ATTACK_PRIORITY_SET,
    PARAM_RADAR_EVENT,
    PARAM_SPECIAL_POWER,
    PARAM_SCIENCE,
    PARAM_UPGRADE,
    PARAM_UNIT_ABILITY,
    PARAM_BOUNDARY,
    PARAM_BUILDABLE,
    PARAM_SURFACES_ALLOWED,
    PARAM_SHAKE_INTENSITY,
    PARAM_COMMAND_BUTTON,
    PARAM_FONT,
    PARAM_OBJECT_STATUS,
    PARAM_TEAM_ABILITY,
    PARAM_APPROACH_PATH,
    PARAM_COLOR,
    PARAM_EMOTICON,
    PARAM_OBJECT_PANEL_FLAG,
    PARAM_FACTION,
    PARAM_OBJECT_TYPE_LIST,
    PARAM_REVEAL_NAME,
    PARAM_SCIENCE_AVAILABILITY,
    PARAM_EXIT_SIDE,
    PARAM_PERCENT,
    NUM_PARAMETER_TYPES
};

class Template : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Template, "Template")
public:
    static constexpr int32_t MAX_PARMS = 12;
    static constexpr const char* PLACEHOLDER_UI_NAME = "UNUSED/(placeholder)/placeholder";

    Template() = default;
    ~Template() override = default;

    AsciiString uiName = PLACEHOLDER_UI_NAME;
    AsciiString uiName2;
    AsciiString internalName; // empty in a placeholder
    NameKeyType internalNameKey = NAMEKEY_INVALID;
    int32_t numUiStrings = 0;
    std::array<AsciiString, MAX_PARMS> uiStrings;
    int32_t numParameters = 0;
    std::array<ParameterType, MAX_PARMS> parameterTypes{};
    AsciiString helpText;
};

class ActionTemplate : public Template {};
class ConditionTemplate : public Template {};

// The 344 action and 109 condition templates of one script engine.
class ScriptTemplates {
public:
    static constexpr int32_t NUM_ACTIONS = 344;
    static constexpr int32_t NUM_CONDITIONS = 109;

    ScriptTemplates();
    ~ScriptTemplates();
    ScriptTemplates(const ScriptTemplates&) = delete;
    ScriptTemplates& operator=(const ScriptTemplates&) = delete;

    // Template 0 for a number of NUM_ACTIONS (NUM_CONDITIONS) or more; never null.
    ActionTemplate* actionTemplate(uint32_t type) const;
    ConditionTemplate* conditionTemplate(uint32_t type) const;
    // The first number whose template has this internal-name key; -1 when none has.
    int32_t findActionByKey(NameKeyType key) const;
    int32_t findConditionByKey(NameKeyType key) const;

private:
    std::array<std::unique_ptr<ActionTemplate>, NUM_ACTIONS> m_actions;
    std::array<std::unique_ptr<ConditionTemplate>, NUM_CONDITIONS> m_conditions;
};

// Writes the internal names, their keys (through TheNameKeyGenerator), the parameter types, the
// editor names (without numbers) and the text pieces of every row; the placeholders (action 252,
// conditions 58, 59, 66, 67, 71, 72) keep the constructor's state with a key of the empty name.
void fillScriptTemplates(ScriptTemplates& templates);
// Appends "[n]" to the editor name of every condition n, then of every action n.
void appendTemplateNumbers(ScriptTemplates& templates);

// The readers of the "ScriptAction" and "ScriptCondition" blocks: InternalName, UIName, UIName2 and
// HelpText, each one text. The first template in number order whose internal name equals the
// block's (case-sensitively; an absent name is the empty one of a placeholder) gets the block's
// UIName (absent: the placeholder name, without a number), UIName2 and HelpText (absent: empty);
// nothing else of it changes. A block that matches no template changes nothing. A block never adds
// a template.
void parseScriptActionDefinition(INI& ini, ScriptTemplates& templates);
void parseScriptConditionDefinition(INI& ini, ScriptTemplates& templates);
// Makes the two readers read into `templates` (the script engine's, while it exists); removing
// leaves readers that another set installed since.
void installScriptTemplateBlocks(ScriptTemplates& templates);
void removeScriptTemplateBlocks(ScriptTemplates& templates);
