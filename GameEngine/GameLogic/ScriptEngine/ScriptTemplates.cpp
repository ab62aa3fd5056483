/*
 * Copies the declarative rows into the action and condition templates, numbers their editor names
 * and lets definition blocks replace editor texts later. Both kinds of template go through the
 * same helpers, which differ only in the table and count they get. A block is read into a scratch
 * template and then matched by internal name, so the rows must be filled before a block can find
 * its target. Numbers are appended to the editor name as it stands, so numbering follows filling,
 * and numbering twice would leave two numbers.
 */
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplateRows.h"

#include <cstddef>

namespace {

constexpr const char* ActionBlockKeyword = "ScriptAction";
constexpr const char* ConditionBlockKeyword = "ScriptCondition";

// Overwrites what a row describes and nothing else: uiName2 and helpText survive a refill, and
// array slots past the new counts keep their old content, so readers must go by the counts.
void fillRow(Template& entry, const TemplateRow& row)
{
    entry.internalName = row.internalName;
    // Without a generator the key becomes NAMEKEY_INVALID, which findByKey refuses, so the
    // template cannot be found by key until it is filled again.
    entry.internalNameKey =
        TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(entry.internalName) : NAMEKEY_INVALID;
    entry.numParameters = static_cast<int32_t>(row.parameterTypes.size());
    int32_t slot = 0;
    // The slot indexes a fixed array directly, so a row must list no more than Template::MAX_PARMS
    // types.
    for (ParameterType type : row.parameterTypes)
        entry.parameterTypes[static_cast<std::size_t>(slot++)] = type;
    // A placeholder gets the constructor's editor name, so a second fill leaves no number behind.
    entry.uiName = row.uiName != nullptr ? row.uiName : Template::PLACEHOLDER_UI_NAME;
    entry.numUiStrings = static_cast<int32_t>(row.uiStrings.size());
    slot = 0;
    for (const char* piece : row.uiStrings)
        entry.uiStrings[static_cast<std::size_t>(slot++)] = piece;
}

// Condition 58, a placeholder, ends up as "UNUSED/(placeholder)/placeholder[58]".
void appendNumber(Template& entry, int32_t number)
{
    AsciiString suffix;
    suffix.format("[%d]", number);
    entry.uiName += suffix;
}

// The four texts of a definition block, read into a scratch template.
using TemplateText = AsciiString Template::*;
// The field table stores the addresses of these member pointers as user data, so they need static
// storage.
constexpr TemplateText InternalNameText = &Template::internalName;
constexpr TemplateText UiNameText = &Template::uiName;
constexpr TemplateText UiName2Text = &Template::uiName2;
constexpr TemplateText HelpTextText = &Template::helpText;

// Finds the target through the member pointer in userData and ignores the field address it is
// handed, which is why the offsets in the table are all 0.
void parseTemplateText(INI& ini, void* instance, void*, const void* userData)
{
    Template& scratch = *static_cast<Template*>(instance);
    INI::parseAsciiString(ini, instance, &(scratch.*(*static_cast<const TemplateText*>(userData))), nullptr);
}

const FieldParse TemplateTextFields[] = {
    {"InternalName", &parseTemplateText, &InternalNameText, 0},
    {"UIName", &parseTemplateText, &UiNameText, 0},
    {"UIName2", &parseTemplateText, &UiName2Text, 0},
    {"HelpText", &parseTemplateText, &HelpTextText, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Reads one block; the first template (in number order) whose internal name equals the block's
// takes its three editor texts, absent ones included.
template <typename Lookup>
void parseTemplateDefinition(INI& ini, int32_t count, Lookup templateOf)
{
    // A new scratch for each block gives absent fields their defaults; reusing one would carry
    // texts over from the block before.
    Template scratch;
    ini.parseFields(&scratch, TemplateTextFields);
    for (int32_t i = 0; i < count; ++i) {
        Template& entry = *templateOf(static_cast<uint32_t>(i));
        // A block without InternalName compares as the empty name and so lands on the first
        // placeholder, action 252 or condition 58.
        if (entry.internalName == scratch.internalName) {
            entry.uiName = scratch.uiName;
            entry.uiName2 = scratch.uiName2;
            entry.helpText = scratch.helpText;
            return;
        }
    }
}

// The store pointer is the address given to installDefinitionStore, so it must be a
// ScriptTemplates for this cast to hold.
void readActionBlock(INI& ini, void* store)
{
    parseScriptActionDefinition(ini, *static_cast<ScriptTemplates*>(store));
}

void readConditionBlock(INI& ini, void* store)
{
    parseScriptConditionDefinition(ini, *static_cast<ScriptTemplates*>(store));
}

template <typename T, std::size_t N>
int32_t findByKey(const std::array<std::unique_ptr<T>, N>& rows, NameKeyType key)
{
    // Placeholders have no name, so a key never resolves to one.
    if (key == NAMEKEY_INVALID)
        return -1;
    // The name test is needed besides the key: fillRow gives a placeholder the key of the empty
    // name, which need not be NAMEKEY_INVALID.
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i]->internalNameKey == key && !rows[i]->internalName.isEmpty())
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

ScriptTemplates::ScriptTemplates()
{
    // Every slot is filled here, which lets the accessors and findByKey dereference entries
    // without a null check.
    for (auto& entry : m_actions)
        entry.reset(new ActionTemplate);
    for (auto& entry : m_conditions)
        entry.reset(new ConditionTemplate);
}

ScriptTemplates::~ScriptTemplates() = default;

ActionTemplate* ScriptTemplates::actionTemplate(uint32_t type) const
{
    // A negative number cast to unsigned turns very large (-1 becomes 4294967295) and so also
    // yields template 0.
    return m_actions[type < NUM_ACTIONS ? type : 0].get();
}

ConditionTemplate* ScriptTemplates::conditionTemplate(uint32_t type) const
{
    return m_conditions[type < NUM_CONDITIONS ? type : 0].get();
}

int32_t ScriptTemplates::findActionByKey(NameKeyType key) const
{
    return findByKey(m_actions, key);
}

int32_t ScriptTemplates::findConditionByKey(NameKeyType key) const
{
    return findByKey(m_conditions, key);
}

void fillScriptTemplates(ScriptTemplates& templates)
{
    for (int32_t i = 0; i < ScriptTemplates::NUM_ACTIONS; ++i)
        fillRow(*templates.actionTemplate(static_cast<uint32_t>(i)), actionTemplateRow(i));
    for (int32_t i = 0; i < ScriptTemplates::NUM_CONDITIONS; ++i)
        fillRow(*templates.conditionTemplate(static_cast<uint32_t>(i)), conditionTemplateRow(i));
}

void appendTemplateNumbers(ScriptTemplates& templates)
{
    for (int32_t i = 0; i < ScriptTemplates::NUM_CONDITIONS; ++i)
        appendNumber(*templates.conditionTemplate(static_cast<uint32_t>(i)), i);
    for (int32_t i = 0; i < ScriptTemplates::NUM_ACTIONS; ++i)
        appendNumber(*templates.actionTemplate(static_cast<uint32_t>(i)), i);
}

void parseScriptActionDefinition(INI& ini, ScriptTemplates& templates)
{
    parseTemplateDefinition(ini, ScriptTemplates::NUM_ACTIONS, [&](uint32_t i) { return templates.actionTemplate(i); });
}

void parseScriptConditionDefinition(INI& ini, ScriptTemplates& templates)
{
    parseTemplateDefinition(ini, ScriptTemplates::NUM_CONDITIONS,
                            [&](uint32_t i) { return templates.conditionTemplate(i); });
}

void installScriptTemplateBlocks(ScriptTemplates& templates)
{
    // The address of the templates identifies the installed store, so removal must name the same
    // object, and do so while it still exists.
    installDefinitionStore(&templates,
                           {{ActionBlockKeyword, &readActionBlock}, {ConditionBlockKeyword, &readConditionBlock}});
}

void removeScriptTemplateBlocks(ScriptTemplates& templates)
{
    removeDefinitionStore(&templates, {ActionBlockKeyword, ConditionBlockKeyword});
}
