// Reading the script chunks of maps and script files:
//   "PlayerScriptsList" → "ScriptList" → "Script" / "ScriptGroup" → "Script",
//   "Script" → "OrCondition" → "Condition", "Script" → "ScriptAction" / "ScriptActionFalse".
// Data written by older editors is converted to the current layout; an element whose number,
// name or parameter count cannot be matched to a template becomes NO_OP or CONDITION_FALSE
// without parameters, so the script still loads.
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// Stands in for a condition that cannot be matched. It is a template number, and readElement
// expects that template to take no parameters.
constexpr int32_t FALLBACK_CONDITION_FALSE = 0;
// Filled in as the player when an older layout had no player parameter, so a converted script
// refers to its own player.
constexpr const char* ThisPlayer = "<This Player>";

// Action numbers the conversions of older layouts name.
enum ConvertedAction : int32_t {
    // These values are compared with numbers taken from map data and must agree with the numbering
    // of the templates. Renumbering one would convert the wrong action.
    MOVE_CAMERA_TO = 14,
    MOVE_CAMERA_ALONG_WAYPOINT_PATH = 17,
    ROTATE_CAMERA = 18,
    RESET_CAMERA = 19,
    CAMERA_MOD_SET_FINAL_ZOOM = 26,
    CAMERA_MOD_SET_FINAL_PITCH = 27,
    TEAM_FOLLOW_WAYPOINTS = 36,
    NAMED_SET_ATTITUDE = 45,
    TEAM_SET_ATTITUDE = 46,
    SPEECH_PLAY = 83,
    MAP_REVEAL_AT_WAYPOINT = 90,
    MAP_REVEAL_ALL = 102,
    ZOOM_CAMERA = 117,
    PITCH_CAMERA = 118,
    MAP_SHROUD_AT_WAYPOINT = 145,
    MAP_SHROUD_ALL = 146,
    CAMERA_LOOK_TOWARD_OBJECT = 181,
    CAMERA_LOOK_TOWARD_WAYPOINT = 206,
    MAP_REVEAL_ALL_PERM = 229,
    MAP_REVEAL_ALL_UNDO_PERM = 230,
    SKIRMISH_BUILD_BASE_DEFENSE_FRONT = 250,
    SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST = 251,
    SKIRMISH_BUILD_BASE_DEFENSE_FLANK = 254,
};
// The team-in-area conditions that gained a surface choice, and the one that gained a player.
constexpr int32_t AreaConditions[] = {7, 17, 18, 39, 40, 41, 42};
// This condition is recognised by its number and its single parameter, without regard to the chunk
// version, unlike the area conditions above.
constexpr int32_t SKIRMISH_SPECIAL_POWER_READY = 84;

using ParameterList = std::vector<std::unique_ptr<Parameter>>;

// What the parsers of one "PlayerScriptsList" share: the list, group and script being read.
struct ReadContext {
    // Set in every context, since it owns the lists being filled and supplies the templates. The
    // other pointers are filled in as the parsers go deeper.
    ScriptData* data = nullptr;
    ScriptList* list = nullptr;
    // Null while scripts are read directly from a list; parseScript uses this to decide which
    // chain a script joins.
    ScriptGroup* group = nullptr;
    Script* script = nullptr;
    OrCondition* alternative = nullptr;
    // The last element of each chain being filled, so appending is not quadratic.
    Script* lastScript = nullptr;
    // Each tail must be null when a new chain starts. A stale one would hang the new element
    // behind the last element of some other parent and leave the new parent's chain empty.
    ScriptGroup* lastGroup = nullptr;
    OrCondition* lastAlternative = nullptr;
    Condition* lastCondition = nullptr;
    ScriptAction* lastTrueAction = nullptr;
    ScriptAction* lastFalseAction = nullptr;
};

// The chunk reader passes its user data untyped. Below "PlayerScriptsList" it is always a
// ReadContext, but at the top level it is the ScriptData itself.
ReadContext& contextOf(void* userData)
{
    return *static_cast<ReadContext*>(userData);
}

// Adds an entry to a singly linked chain. Both pointers are references, so the parent's head and
// the context's tail are updated in place.
template <typename T>
void appendTo(T*& first, T*& last, T* entry)
{
    // An empty tail means an empty chain: the first entry becomes the head, and later ones are
    // linked behind the tail. In both cases the entry ends up as the new tail.
    if (last == nullptr)
        first = entry;
    else
        last->next = entry;
    last = entry;
}

// Finds a kind by its name, ignoring case, and gives -1 when there is none. fixKind treats that as
// damaged data.
int32_t kindIndexOf(const AsciiString& name)
{
    const char* const* names = kindOfNames();
    for (int32_t i = 0; i < KINDOF_COUNT; ++i)
        if (name.compareNoCase(names[i]) == 0)
            return i;
    return -1;
}

// Brings name and number of a kind parameter into agreement. The name wins when there is one,
// because the numbering may have shifted since the data was written.
void fixKind(Parameter& parameter)
{
    if (parameter.string.isEmpty()) {
        // Data with just a number takes its name from the table, so the number must be checked
        // before it is used as an index.
        if (parameter.intValue < 0 || parameter.intValue >= KINDOF_COUNT)
            throw ERROR_CORRUPT_FILE;
        parameter.string = kindOfNames()[parameter.intValue];
        return;
    }
    // These three names are accepted without a table lookup, which would otherwise reject the
    // file. The text is kept and the number is set to 0.
    if (parameter.string.compareNoCase("CRUSHER") == 0 || parameter.string.compareNoCase("CRUSHABLE") == 0 ||
        parameter.string.compareNoCase("OVERLAPPABLE") == 0) {
        parameter.intValue = 0;
        return;
    }
    // The older name is replaced before the lookup, so the index found is that of "SMALL_MISSILE".
    if (parameter.string.compareNoCase("MISSILE") == 0)
        parameter.string = "SMALL_MISSILE";
    const int32_t index = kindIndexOf(parameter.string);
    // A downloaded map with a name this program does not know is a damaged map, not a program fault.
    if (index < 0)
        throw ERROR_CORRUPT_FILE;
    parameter.intValue = index;
}

std::unique_ptr<Parameter> readParameter(ChunkFileReader& file)
{
    const int32_t type = file.readInt();
    // Checked before the cast, so no Parameter is ever built with a type outside the enumeration.
    if (type < 0 || type >= NUM_PARAMETER_TYPES)
        throw ERROR_CORRUPT_FILE;
    auto parameter = std::unique_ptr<Parameter>(new Parameter(static_cast<ParameterType>(type)));
    // A position is stored as three reals and nothing else, while every other type stores an
    // integer, a real and a string, used or not. Reading the wrong set would shift everything that
    // follows in the chunk.
    if (type == PARAM_POSITION) {
        parameter->position.x = file.readReal();
        parameter->position.y = file.readReal();
        parameter->position.z = file.readReal();
    } else {
        parameter->intValue = file.readInt();
        parameter->realValue = file.readReal();
        parameter->string = file.readAsciiString();
    }
    parameter->initialized = true;
    AsciiString& text = parameter->string;
    switch (type) {
    case PARAM_OBJECT_TYPE: {
        // Object types with the old prefix get the new one: "FundamentalistTank" becomes "ZUV"
        // followed by the text from character 14 on, "ZUVTank". The length must match the prefix
        // exactly.
        constexpr const char* OldPrefix = "Fundamentalist";
        constexpr int OldPrefixLength = 14;
        if (std::strncmp(text.str(), OldPrefix, OldPrefixLength) == 0) {
            AsciiString renamed("ZUV");
            renamed += text.str() + OldPrefixLength;
            text = renamed;
        }
        break;
    }
    case PARAM_UPGRADE:
        // Three separate capture upgrades were merged into one, so each old name is mapped to the
        // shared one.
        if (text == "Upgrade_AmericaRangerCaptureBuilding" || text == "Upgrade_ChinaRedguardCaptureBuilding" ||
            text == "Upgrade_ZUVRebelCaptureBuilding")
            text = "Upgrade_InfantryCaptureBuilding";
        break;
    case PARAM_OBJECT_STATUS:
        // The mask is built from the position of the name in the table: a match at index 5 gives 1
        // << 5, which is 32. The shift is done in 64 bits, since an index may go past 31.
        for (int32_t bit = 0; bit < OBJECT_STATUS_COUNT; ++bit)
            if (text.compareNoCase(ObjectStatusNames[bit]) == 0) {
                parameter->statusMask = uint64_t{1} << bit;
                break;
            }
        break;
    case PARAM_KIND: fixKind(*parameter); break;
    default: break;
    }
    return parameter;
}

// Builds the parameters that the conversions add. Without a value or text they are 0 and empty.
std::unique_ptr<Parameter> makeParameter(ParameterType type, int32_t value = 0, const char* text = nullptr)
{
    auto parameter = std::unique_ptr<Parameter>(new Parameter(type, value));
    if (text != nullptr)
        parameter->string = text;
    return parameter;
}

bool isOneOf(int32_t type, std::initializer_list<int32_t> numbers)
{
    for (int32_t number : numbers)
        if (number == type)
            return true;
    return false;
}

// The conversions of older action layouts.
void convertAction(int32_t& type, ParameterList& parameters)
{
    // Old layouts are recognised by the number of parameters they were written with. The count is
    // taken once, before anything is added, so one conversion cannot set off another.
    const std::size_t count = parameters.size();
    // Three parameters become five, the two new reals being 0. An action already stored with five
    // does not match and passes through unchanged.
    if (isOneOf(type, {MOVE_CAMERA_TO, MOVE_CAMERA_ALONG_WAYPOINT_PATH, CAMERA_LOOK_TOWARD_OBJECT}) && count == 3) {
        parameters.push_back(makeParameter(PARAM_REAL));
        parameters.push_back(makeParameter(PARAM_REAL));
    } else if (isOneOf(type, {ROTATE_CAMERA, RESET_CAMERA, ZOOM_CAMERA, PITCH_CAMERA}) && count == 2) {
        parameters.push_back(makeParameter(PARAM_REAL));
        parameters.push_back(makeParameter(PARAM_REAL));
    } else if (isOneOf(type, {CAMERA_MOD_SET_FINAL_ZOOM, CAMERA_MOD_SET_FINAL_PITCH}) && count == 1) {
        parameters.push_back(makeParameter(PARAM_PERCENT));
        parameters.push_back(makeParameter(PARAM_PERCENT));
    } else if (type == TEAM_FOLLOW_WAYPOINTS && count == 2) {
        parameters.push_back(makeParameter(PARAM_BOOLEAN, 1));
    } else if (isOneOf(type, {NAMED_SET_ATTITUDE, TEAM_SET_ATTITUDE}) && count >= 2 &&
               parameters[1]->type == PARAM_INT) {
        // The number stays as it was and just its type changes, as the older layout stored the
        // attitude as a plain integer.
        parameters[1]->type = PARAM_ATTITUDE;
    } else if (type == SPEECH_PLAY && count == 1) {
        parameters.push_back(makeParameter(PARAM_BOOLEAN, 1));
    } else if (isOneOf(type, {MAP_REVEAL_AT_WAYPOINT, MAP_SHROUD_AT_WAYPOINT}) && count == 2) {
        parameters.push_back(makeParameter(PARAM_PLAYER));
    } else if (isOneOf(type, {MAP_REVEAL_ALL, MAP_SHROUD_ALL, MAP_REVEAL_ALL_PERM, MAP_REVEAL_ALL_UNDO_PERM}) &&
               count == 0) {
        parameters.push_back(makeParameter(PARAM_PLAYER));
    } else if (type == CAMERA_LOOK_TOWARD_WAYPOINT && count == 2) {
        // This action has two older layouts. Two parameters gain two reals and a boolean, four
        // gain just the boolean, and both end with five.
        parameters.push_back(makeParameter(PARAM_REAL));
        parameters.push_back(makeParameter(PARAM_REAL));
        parameters.push_back(makeParameter(PARAM_BOOLEAN, 0));
    } else if (type == CAMERA_LOOK_TOWARD_WAYPOINT && count == 4) {
        parameters.push_back(makeParameter(PARAM_BOOLEAN, 0));
    } else if (type == SKIRMISH_BUILD_BASE_DEFENSE_FRONT && count == 1) {
        // The old flag chose between front and flank and is now expressed by the action itself: a
        // non-zero value turns 250 into 254. The flag must be read before the list is cleared.
        if (parameters[0]->intValue != 0)
            type = SKIRMISH_BUILD_BASE_DEFENSE_FLANK;
        parameters.clear();
    } else if (type == SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST && count == 1) {
        // The player goes in front of the existing parameter, which moves from index 0 to index 1.
        parameters.insert(parameters.begin(), makeParameter(PARAM_PLAYER, 0, ThisPlayer));
    }
}

// Does for conditions what convertAction does for actions. The type is taken by value, because no
// condition changes its number here.
void convertCondition(int32_t type, uint16_t version, ParameterList& parameters)
{
    const bool areaCondition =
        std::find(std::begin(AreaConditions), std::end(AreaConditions), type) != std::end(AreaConditions);
    // For these conditions the chunk version decides and not the count. The size test keeps the
    // added surface parameter within the slots an element has.
    if (areaCondition && version < 2 && parameters.size() < static_cast<std::size_t>(Template::MAX_PARMS))
        parameters.push_back(makeParameter(PARAM_SURFACES_ALLOWED, 3));
    else if (type == SKIRMISH_SPECIAL_POWER_READY && parameters.size() == 1)
        parameters.insert(parameters.begin(), makeParameter(PARAM_PLAYER, 0, ThisPlayer));
}

// Reads the number, name key, count and parameters of a condition or an action into `element`.
void readElement(ChunkFileReader& file, uint16_t version, bool action, const ScriptTemplates& templates,
                 ParameterSlots& element)
{
    const int32_t limit = action ? ScriptTemplates::NUM_ACTIONS : ScriptTemplates::NUM_CONDITIONS;
    const int32_t fallback = action ? ScriptAction::NO_OP : FALLBACK_CONDITION_FALSE;
    int32_t type = file.readInt();
    // An unusable number is replaced, not refused, since the name key below may still identify the
    // element. It also keeps the template lookup within range.
    if (type < 0 || type >= limit)
        type = fallback;
    const bool hasKey = action ? version >= 2 : version >= 4;
    if (hasKey) {
        const NameKeyType key = file.readNameKey();
        const Template& numbered =
            action ? static_cast<const Template&>(*templates.actionTemplate(static_cast<uint32_t>(type)))
                   : *templates.conditionTemplate(static_cast<uint32_t>(type));
        // The key outranks the number. If the template at that number has another key, or no name
        // at all, the element is searched for by key, so scripts survive a renumbering of the
        // templates.
        if (numbered.internalNameKey != key || numbered.internalName.isEmpty()) {
            const int32_t found = action ? templates.findActionByKey(key) : templates.findConditionByKey(key);
            type = found >= 0 ? found : fallback;
        }
    }
    const int32_t count = file.readInt();
    // Checked before any parameter is read, so a damaged count can neither start a long run of
    // reads nor overfill the slots.
    if (count < 0 || count > Template::MAX_PARMS)
        throw ERROR_CORRUPT_FILE;
    ParameterList parameters;
    for (int32_t i = 0; i < count; ++i)
        parameters.push_back(readParameter(file));
    if (action)
        convertAction(type, parameters);
    else
        convertCondition(type, version, parameters);
    // Fetched again because the key lookup or the conversion may have changed the type since the
    // first lookup.
    const Template& source = action
                                 ? static_cast<const Template&>(*templates.actionTemplate(static_cast<uint32_t>(type)))
                                 : *templates.conditionTemplate(static_cast<uint32_t>(type));
    // The comparison comes after the conversion, so an old layout is judged by its new count. An
    // element that still does not fit loses its parameters along with its type.
    if (static_cast<int32_t>(parameters.size()) != source.numParameters) {
        type = fallback;
        parameters.clear();
    }
    element.type = type;
    element.numParameters = static_cast<int32_t>(parameters.size());
    // Ownership of each parameter moves from the local list to the element. Until here a throw
    // frees them with the list.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        element.parameters[i] = std::move(parameters[i]);
}

bool parseCondition(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    ReadContext& context = contextOf(userData);
    auto* condition = new Condition;
    // Linked in before its content is read, so the condition already belongs to the script tree if
    // readElement throws.
    appendTo(context.alternative->firstAnd, context.lastCondition, condition);
    readElement(file, info->version, false, context.data->templates, *condition);
    return true;
}

bool parseOrCondition(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    ReadContext& context = contextOf(userData);
    auto* alternative = new OrCondition;
    appendTo(context.script->orConditions, context.lastAlternative, alternative);
    context.alternative = alternative;
    // Each alternative starts its own chain of conditions. The context itself is passed on, not a
    // copy, so the tail of the alternatives carries over to the next one.
    context.lastCondition = nullptr;
    return file.parse(userData);
}

bool parseAction(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    ReadContext& context = contextOf(userData);
    auto* action = new ScriptAction;
    // One parser serves both labels, and the label alone decides whether the action runs on a true
    // or a false result.
    if (info->label == "ScriptActionFalse")
        appendTo(context.script->falseActions, context.lastFalseAction, action);
    else
        appendTo(context.script->trueActions, context.lastTrueAction, action);
    readElement(file, info->version, true, context.data->templates, *action);
    return true;
}

bool parseScript(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    ReadContext& context = contextOf(userData);
    auto* script = new Script;
    // The tail is updated in the parent's context, so the next script of the same list or group
    // follows this one. The fields below must be read in exactly this order.
    appendTo(context.group != nullptr ? context.group->scripts : context.list->scripts, context.lastScript, script);
    script->name = file.readAsciiString();
    script->comment = file.readAsciiString();
    script->conditionComment = file.readAsciiString();
    script->actionComment = file.readAsciiString();
    script->active = file.readByte() != 0;
    script->oneShot = file.readByte() != 0;
    script->easy = file.readByte() != 0;
    script->normal = file.readByte() != 0;
    script->hard = file.readByte() != 0;
    script->subroutine = file.readByte() != 0;
    // Version 1 data has no interval; reading one anyway would take bytes from the first nested
    // chunk. The script then keeps its initial value.
    if (info->version >= 2)
        script->intervalSeconds = file.readInt();
    // The nested chunks work on a copy, so their tails end with this script. List and group are
    // carried over, and the three chains start empty.
    ReadContext inner = context;
    inner.script = script;
    inner.lastAlternative = nullptr;
    inner.lastTrueAction = nullptr;
    inner.lastFalseAction = nullptr;
    return file.parse(&inner);
}

bool parseScriptGroup(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    ReadContext& context = contextOf(userData);
    // The group first gets a name generated by the script data, which is then replaced by the one
    // in the file.
    auto* group = new ScriptGroup(context.data->nextGroupName());
    appendTo(context.list->groups, context.lastGroup, group);
    group->name = file.readAsciiString();
    group->active = file.readByte() != 0;
    if (info->version == 2)
        group->subroutine = file.readByte() != 0;
    ReadContext inner = context;
    inner.group = group;
    // Without this, the group's first script would be linked behind the last script of the list.
    // The outer tail stays untouched, so list scripts that come after the group continue their own
    // chain.
    inner.lastScript = nullptr;
    return file.parse(&inner);
}

bool parseScriptList(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    ReadContext& context = contextOf(userData);
    ScriptData& data = *context.data;
    // heldLists has a fixed number of places, so one list too many is reported as a failure before
    // anything is allocated.
    if (data.heldCount >= ScriptList::MAX_LISTS)
        return false;
    auto* list = new ScriptList;
    // ScriptData holds the list from this moment, so what has been read so far stays reachable if
    // a nested chunk fails.
    data.heldLists[static_cast<std::size_t>(data.heldCount++)] = list;
    // A fresh context rather than a copy: nothing from an earlier list, neither group nor tails,
    // may carry over.
    ReadContext inner;
    inner.data = &data;
    inner.list = list;
    return file.parse(&inner);
}

} // namespace

bool ScriptList::parsePlayerScriptsChunk(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    auto& data = *static_cast<ScriptData*>(userData);
    // Lists held from an earlier read go first, so heldCount starts again and the new lists do not
    // add to the old ones.
    data.deleteHeldLists();
    // Each parser is tied to a label and the label of its parent, and all must be registered
    // before parse is called. "Script" is registered twice because it may stand in a list or in a
    // group.
    file.registerParser("ScriptList", "PlayerScriptsList", parseScriptList);
    file.registerParser("Script", "ScriptList", parseScript);
    file.registerParser("ScriptGroup", "ScriptList", parseScriptGroup);
    file.registerParser("Script", "ScriptGroup", parseScript);
    file.registerParser("OrCondition", "Script", parseOrCondition);
    file.registerParser("ScriptAction", "Script", parseAction);
    file.registerParser("ScriptActionFalse", "Script", parseAction);
    file.registerParser("Condition", "OrCondition", parseCondition);
    ReadContext context;
    // The templates and the places for the lists are all the parsers need at this level;
    // parseScriptList makes the list and its own context.
    context.data = &data;
    return file.parse(&context);
}
