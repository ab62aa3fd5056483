#pragma once
// The script data of a map: per side a ScriptList of top-level scripts and groups of scripts; each
// Script has an OR-list of AND-lists of conditions, a list of true actions and a list of false
// actions; conditions and actions carry up to 12 typed parameters. Every list is singly linked, an
// element owns the rest of its chain, and chains are destroyed one element at a time (a hostile map
// may hold a million conditions in one AND-list).
//
// ScriptData holds what belongs to the script data of one engine rather than to one list: the
// templates, the group-name counter, the lists read by the last "PlayerScriptsList" chunk until a
// side takes them, and the scratch script and group that absorb saved elements a list no longer
// has.
//
// Save blocks (only run-time state; the structure comes from the map):
//  - Script, version 3: active (bool); from version 2 the next evaluation frame (unsigned 32) and
//    the team name the script runs for (version 1 leaves them 0 and empty); from version 3 the
//    condition count (unsigned 32) and per condition in order its cached result (int32, -1..1),
//    cached frame (unsigned 32), parameter count (byte, at most 12) and the parameters' integers
//    (int32 each; only the cache integers of player, special-power, counter and flag parameters
//    are taken). Older versions load with empty caches.
//  - ScriptGroup, version 2: active (bool, version 2 on); script count (unsigned 16); each script.
//  - ScriptList, version 1: script count (unsigned 16), each script; group count (unsigned 16),
//    each group.
// Loading applies saved elements to the existing ones in order; extra saved elements go to the
// scratch script or group; elements the save lacks keep their state.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <memory>

class ChunkFileReader;
class ScriptData;
struct ScriptScratch;
class Xfer;
struct DataChunkInfo;

class Parameter : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Parameter, "Parameter")
public:
    explicit Parameter(ParameterType parameterType = PARAM_INT, int32_t value = 0)
        : type(parameterType), intValue(value)
    {}
    ~Parameter() override = default;

    // Every field of `other`.
    void copyFrom(const Parameter& other);
    // The position of a PARAM_POSITION, else (0,0,0).
    Coord3D positionValue() const;
    // The text editors and debug output show for the value.
    AsciiString displayText() const;

    ParameterType type = PARAM_INT;
    bool initialized = false; // read from a file
    int32_t intValue = 0;
    float realValue = 0.0f;
    AsciiString string;
    Coord3D position{};
    uint64_t statusMask = 0; // PARAM_OBJECT_STATUS: the bit of the status named by `string`
};

// The typed parameter slots of a condition or an action.
class ParameterSlots {
public:
    static constexpr int32_t MAX_PARMS = Template::MAX_PARMS;

    int32_t getNumParameters() const { return numParameters; }
    Parameter* getParameter(int32_t index) const
    {
        return index >= 0 && index < numParameters ? parameters[static_cast<std::size_t>(index)].get() : nullptr;
    }

    int32_t type = 0;
    int32_t numParameters = 0;
    std::array<std::unique_ptr<Parameter>, MAX_PARMS> parameters;

    // One zero parameter per slot of the template.
    void setFromTemplate(const Template& source);
    // Copies of the parameters of `other` (its count and types).
    void copyParametersFrom(const ParameterSlots& other);
    void qualifyParameters(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                           const AsciiString& newPlayerName);
};

class Condition : public MemoryPoolObject, public ParameterSlots {
    MEMORY_POOL_GLUE_WITH_NAME(Condition, "Condition")
public:
    Condition() = default; // CONDITION_FALSE
    Condition(const ScriptTemplates& templates, int32_t conditionType);
    ~Condition() override; // and the conditions after it
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // A copy of this condition and the ones after it.
    Condition* duplicate() const;
    Condition* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                      const AsciiString& newPlayerName) const;

    Condition* next = nullptr;
    int32_t cachedResult = 0; // the evaluator's: 0 none, 1 true, -1 false
    uint32_t cachedFrame = 0;
};

class OrCondition : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(OrCondition, "OrCondition")
public:
    OrCondition() = default;
    ~OrCondition() override; // its AND-list and the alternatives after it
    OrCondition(const OrCondition&) = delete;
    OrCondition& operator=(const OrCondition&) = delete;

    OrCondition* duplicate() const;
    OrCondition* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                        const AsciiString& newPlayerName) const;

    OrCondition* next = nullptr;
    Condition* firstAnd = nullptr;
};

class ScriptAction : public MemoryPoolObject, public ParameterSlots {
    MEMORY_POOL_GLUE_WITH_NAME(ScriptAction, "ScriptAction")
public:
    static constexpr int32_t NO_OP = 5;

    ScriptAction() = default; // action 0 without parameters
    ScriptAction(const ScriptTemplates& templates, int32_t actionType);
    ~ScriptAction() override; // and the actions after it
    ScriptAction(const ScriptAction&) = delete;
    ScriptAction& operator=(const ScriptAction&) = delete;

    ScriptAction* duplicate() const;
    ScriptAction* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                         const AsciiString& newPlayerName) const;
    // The template's text pieces with the parameters' texts between them.
    AsciiString displayText(const ScriptTemplates& templates) const;

    ScriptAction* next = nullptr;
};

class Script : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Script, "Script")
public:
    static constexpr uint8_t SAVE_VERSION = 3;
    // Saved conditions beyond the script's own that a load reads and drops (the scratch script
    // has none); more is a damaged save.
    static constexpr uint32_t MAX_EXTRA_SAVED_CONDITIONS = 4096;
    Script() = default;
    ~Script() override; // its conditions and actions and the scripts after it
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A deep copy of this script alone (not the scripts after it); nextEvaluationFrame and
    // teamName are not copied.
    Script* duplicate() const;
    // The same, with `qualifier` appended to the script's name and to the names of scripts,
    // counters, flags, subroutines and teams ("<This Team>" excepted) in parameters; a player
    // parameter whose name plus `qualifier` equals `templatePlayerName` becomes `newPlayerName`.
    Script* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                   const AsciiString& newPlayerName) const;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    AsciiString name;
    AsciiString comment;
    AsciiString conditionComment;
    AsciiString actionComment;
    int32_t intervalSeconds = 0; // 0: every frame
    bool active = true;
    bool oneShot = true;
    bool subroutine = false;
    bool easy = true;
    bool normal = true;
    bool hard = true;
    OrCondition* orConditions = nullptr;
    ScriptAction* trueActions = nullptr;
    ScriptAction* falseActions = nullptr;
    Script* next = nullptr;
    uint32_t nextEvaluationFrame = 0;
    AsciiString teamName;

private:
    Script* copyWith(const AsciiString* qualifier, const AsciiString& templatePlayerName,
                     const AsciiString& newPlayerName) const;
};

class ScriptGroup : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(ScriptGroup, "ScriptGroup")
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit ScriptGroup(AsciiString groupName = AsciiString()) : name(std::move(groupName)) {}
    ~ScriptGroup() override; // its scripts and the groups after it
    ScriptGroup(const ScriptGroup&) = delete;
    ScriptGroup& operator=(const ScriptGroup&) = delete;

    ScriptGroup* duplicate() const; // this group alone
    ScriptGroup* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                        const AsciiString& newPlayerName) const;

    void crc(Xfer&) override {}
    // With a scratch script made for this call.
    void xfer(Xfer& xfer) override;
    void xfer(Xfer& xfer, ScriptScratch& scratch);
    void loadPostProcess() override {}

    Script* scripts = nullptr;
    AsciiString name;
    bool active = true;
    bool subroutine = false;
    ScriptGroup* next = nullptr;
};

class ScriptList : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(ScriptList, "ScriptList")
public:
    static constexpr int32_t MAX_LISTS = 16; // per "PlayerScriptsList"

    ScriptList() = default;
    ~ScriptList() override;
    ScriptList(const ScriptList&) = delete;
    ScriptList& operator=(const ScriptList&) = delete;

    ScriptList* duplicate() const;
    ScriptList* duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                       const AsciiString& newPlayerName) const;

    // Puts `script` after the first `position` top-level scripts (at the head for 0 or an empty
    // list, at the end for a shorter list); the script that now follows it, or null.
    Script* insertScript(Script* script, int32_t position);
    void appendScript(Script* script);
    void appendGroup(ScriptGroup* group);
    // True when the list holds at least one script or group.
    bool hasScripts() const { return scripts != nullptr || groups != nullptr; }

    // Hands over the lists read by the last "PlayerScriptsList" chunk, in file order, and returns
    // their count; the holding area is left empty.
    static int32_t takeReadScriptLists(ScriptData& data, ScriptList* lists[MAX_LISTS]);
    // The parser of "PlayerScriptsList" (user data: the ScriptData). Deletes lists left in the
    // holding area, then reads at most MAX_LISTS "ScriptList" chunks into it; a damaged chunk throws
    // ERROR_CORRUPT_FILE and a further list answers false.
    static bool parsePlayerScriptsChunk(ChunkFileReader& file, DataChunkInfo* info, void* userData);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void xfer(Xfer& xfer, ScriptScratch& scratch);
    void loadPostProcess() override {}

    ScriptGroup* groups = nullptr;
    Script* scripts = nullptr;
};

// Where saved scripts and groups that a list no longer has are loaded and dropped.
struct ScriptScratch {
    ScriptScratch();
    ~ScriptScratch();
    std::unique_ptr<Script> script;
    std::unique_ptr<ScriptGroup> group;
};

class ScriptData {
public:
    ScriptData();
    ~ScriptData();
    ScriptData(const ScriptData&) = delete;
    ScriptData& operator=(const ScriptData&) = delete;

    // The name of a new group: "Script Group %d", counting every group made since the last reset.
    AsciiString nextGroupName();
    // A new map: the group counter starts again at 1 and the holding area is emptied.
    void reset();
    void deleteHeldLists();

    ScriptTemplates templates;
    int32_t groupCounter = 0;
    std::array<ScriptList*, ScriptList::MAX_LISTS> heldLists{};
    int32_t heldCount = 0;
    ScriptScratch scratch;
};
