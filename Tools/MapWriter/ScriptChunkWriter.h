#pragma once
// Writers of the script chunks ("PlayerScriptsList" and what nests in it), of the "SidesList"
// chunk and of skirmish script files, for tests, fuzz seeds and the sample data. Elements are
// given by number and, where the layout stores one, by the internal name whose key is written
// beside the number. Versions are chosen per chunk kind, so older layouts can be written too.

#include "GameEngine/Common/System/Coord.h"
#include "Tools/MapWriter/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScriptParameterSpec {
    int32_t type = 0;
    int32_t intValue = 0;
    float realValue = 0.0f;
    std::string text;
    Coord3D position{}; // for a position parameter (type 16) instead of the three values above
};

// A condition or an action.
struct ScriptElementSpec {
    int32_t type = 0;
    std::string internalName; // its key is written where the layout has one
    std::vector<ScriptParameterSpec> parameters;
};

struct ScriptSpec {
    std::string name;
    std::string comment;
    std::string conditionComment;
    std::string actionComment;
    bool active = true;
    bool oneShot = true;
    bool easy = true;
    bool normal = true;
    bool hard = true;
    bool subroutine = false;
    int32_t intervalSeconds = 0;
    std::vector<std::vector<ScriptElementSpec>> orConditions; // each an AND-list
    std::vector<ScriptElementSpec> trueActions;
    std::vector<ScriptElementSpec> falseActions;
};

struct ScriptGroupSpec {
    std::string name;
    bool active = true;
    bool subroutine = false;
    std::vector<ScriptSpec> scripts;
};

struct ScriptListSpec {
    std::vector<ScriptSpec> scripts;
    std::vector<ScriptGroupSpec> groups;
};

// Chunk versions: the current layout by default.
struct ScriptChunkVersions {
    uint16_t script = 2;    // 1: no interval
    uint16_t group = 2;     // only 2 stores the subroutine flag
    uint16_t condition = 4; // below 4: no name key
    uint16_t action = 2;    // 1: no name key
};

struct BuildEntrySpec {
    std::string buildingName;
    std::string templateName;
    Coord3D location{};
    float angle = 0.0f;
    bool initiallyBuilt = false;
    int32_t rebuilds = 0;
    std::string script; // version 3 on
    int32_t health = 100;
    bool mapFlag1 = true;
    bool mapFlag2 = false;
    bool mapFlag3 = true;
};

struct SideSpec {
    std::vector<ChunkDictionaryEntry> properties;
    std::vector<BuildEntrySpec> buildList;
};

struct SidesListSpec {
    uint16_t version = 3;
    std::vector<SideSpec> sides;
    std::vector<std::vector<ChunkDictionaryEntry>> teams; // version 2 on
    std::vector<ScriptListSpec> scriptLists;              // none: no "PlayerScriptsList"
    ScriptChunkVersions scriptVersions;
};

void writePlayerScriptsList(ChunkFileWriter& out, const std::vector<ScriptListSpec>& lists,
                            const ScriptChunkVersions& versions = {});
void writeSidesList(ChunkFileWriter& out, const SidesListSpec& sides);

// A skirmish scripts file: "PlayerScriptsList", "ScriptsPlayers" (version 2, with an empty
// dictionary per name) and "ScriptTeams".
struct SkirmishScriptsSpec {
    std::vector<ScriptListSpec> scriptLists;
    std::vector<std::string> playerNames; // list i belongs to player i
    std::vector<std::vector<ChunkDictionaryEntry>> teams;
};
std::string writeSkirmishScripts(const SkirmishScriptsSpec& file);

// A side's dictionary: playerName, playerIsHuman, playerFaction, playerAllies, playerEnemies.
std::vector<ChunkDictionaryEntry> sideProperties(const std::string& name, const std::string& faction, bool human,
                                                 const std::string& allies = {}, const std::string& enemies = {});
// A team's dictionary: teamName, teamOwner, teamIsSingleton.
std::vector<ChunkDictionaryEntry> teamProperties(const std::string& name, const std::string& owner,
                                                 bool singleton = false);
