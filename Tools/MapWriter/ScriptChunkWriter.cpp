/*
 * Writes the chunk forms of scripts, sides and teams from plain spec structs onto a
 * ChunkFileWriter. Every function closes the chunks it opens, so nested writers run between a
 * parent's open and close and leave the nesting as they found it. Fields carry no tags, which
 * makes the order of the write calls the layout itself. The version numbers in the specs decide
 * which optional fields appear, and the same number goes into the chunk's header so that a reader
 * can tell.
 */
#include "Tools/MapWriter/ScriptChunkWriter.h"

namespace {

// A parameter of this type is written as three reals, where any other is written as an integer, a
// real and a string.
constexpr int32_t POSITION_PARAMETER = 16;

// Conditions and actions share this body. The caller works out hasKey from the version because the
// threshold differs: a condition has a key from version 4, an action from version 2.
void writeElement(ChunkFileWriter& out, const char* label, uint16_t version, bool hasKey,
                  const ScriptElementSpec& element)
{
    out.openChunk(label, version);
    out.writeInt(element.type);
    if (hasKey)
        out.writeNameKey(element.internalName);
    out.writeInt(static_cast<int32_t>(element.parameters.size()));
    for (const ScriptParameterSpec& parameter : element.parameters) {
        out.writeInt(parameter.type);
        if (parameter.type == POSITION_PARAMETER) {
            out.writeReal(parameter.position.x);
            out.writeReal(parameter.position.y);
            out.writeReal(parameter.position.z);
        } else {
            out.writeInt(parameter.intValue);
            out.writeReal(parameter.realValue);
            out.writeAsciiString(parameter.text);
        }
    }
    out.closeChunk();
}

void writeScript(ChunkFileWriter& out, const ScriptSpec& script, const ScriptChunkVersions& versions)
{
    out.openChunk("Script", versions.script);
    out.writeAsciiString(script.name);
    out.writeAsciiString(script.comment);
    out.writeAsciiString(script.conditionComment);
    out.writeAsciiString(script.actionComment);
    // Six separate bytes in fixed order; reordering this list changes the layout.
    for (bool flag : {script.active, script.oneShot, script.easy, script.normal, script.hard, script.subroutine})
        out.writeByte(flag ? 1 : 0);
    // At version 1 the interval is dropped, whatever the spec holds.
    if (versions.script >= 2)
        out.writeInt(script.intervalSeconds);
    // The nesting carries the logic: {{A, B}, {C}} becomes two "OrCondition" chunks, the first
    // with two conditions, meaning (A and B) or C.
    for (const auto& andList : script.orConditions) {
        out.openChunk("OrCondition", 1);
        for (const ScriptElementSpec& condition : andList)
            writeElement(out, "Condition", versions.condition, versions.condition >= 4, condition);
        out.closeChunk();
    }
    // Only the chunk label tells true actions from false ones; both use the action version.
    for (const ScriptElementSpec& action : script.trueActions)
        writeElement(out, "ScriptAction", versions.action, versions.action >= 2, action);
    for (const ScriptElementSpec& action : script.falseActions)
        writeElement(out, "ScriptActionFalse", versions.action, versions.action >= 2, action);
    out.closeChunk();
}

// Writes no count. A caller whose layout has one must write it first, as writeSidesList does.
void writeDictionaries(ChunkFileWriter& out, const std::vector<std::vector<ChunkDictionaryEntry>>& dictionaries)
{
    for (const auto& entries : dictionaries)
        out.writeDictionary(entries);
}

} // namespace

// A list without scripts or groups still gets its "ScriptList" chunk, so later lists keep their
// position, which is what ties them to a player.
void writePlayerScriptsList(ChunkFileWriter& out, const std::vector<ScriptListSpec>& lists,
                            const ScriptChunkVersions& versions)
{
    out.openChunk("PlayerScriptsList", 1);
    for (const ScriptListSpec& list : lists) {
        out.openChunk("ScriptList", 1);
        for (const ScriptSpec& script : list.scripts)
            writeScript(out, script, versions);
        for (const ScriptGroupSpec& group : list.groups) {
            out.openChunk("ScriptGroup", versions.group);
            out.writeAsciiString(group.name);
            out.writeByte(group.active ? 1 : 0);
            // An equality, unlike the other version tests here: any group version except 2 leaves
            // the byte out.
            if (versions.group == 2)
                out.writeByte(group.subroutine ? 1 : 0);
            for (const ScriptSpec& script : group.scripts)
                writeScript(out, script, versions);
            out.closeChunk();
        }
        out.closeChunk();
    }
    out.closeChunk();
}

// Version 1 stores sides and build lists, version 2 adds the teams, and version 3 also lengthens
// each build entry.
void writeSidesList(ChunkFileWriter& out, const SidesListSpec& sides)
{
    out.openChunk("SidesList", sides.version);
    out.writeInt(static_cast<int32_t>(sides.sides.size()));
    for (const SideSpec& side : sides.sides) {
        out.writeDictionary(side.properties);
        out.writeInt(static_cast<int32_t>(side.buildList.size()));
        for (const BuildEntrySpec& entry : side.buildList) {
            out.writeAsciiString(entry.buildingName);
            out.writeAsciiString(entry.templateName);
            out.writeReal(entry.location.x);
            out.writeReal(entry.location.y);
            out.writeReal(entry.location.z);
            out.writeReal(entry.angle);
            out.writeByte(entry.initiallyBuilt ? 1 : 0);
            out.writeInt(entry.rebuilds);
            if (sides.version >= 3) {
                out.writeAsciiString(entry.script);
                out.writeInt(entry.health);
                for (bool flag : {entry.mapFlag1, entry.mapFlag2, entry.mapFlag3})
                    out.writeByte(flag ? 1 : 0);
            }
        }
    }
    if (sides.version >= 2) {
        out.writeInt(static_cast<int32_t>(sides.teams.size()));
        writeDictionaries(out, sides.teams);
    }
    // The script lists nest inside "SidesList", so this must come before its closeChunk.
    if (!sides.scriptLists.empty())
        writePlayerScriptsList(out, sides.scriptLists, sides.scriptVersions);
    out.closeChunk();
}

std::string writeSkirmishScripts(const SkirmishScriptsSpec& file)
{
    ChunkFileWriter out;
    writePlayerScriptsList(out, file.scriptLists);
    out.openChunk("ScriptsPlayers", 2);
    out.writeInt(1); // each name is followed by a dictionary
    out.writeInt(static_cast<int32_t>(file.playerNames.size()));
    for (const std::string& name : file.playerNames) {
        out.writeAsciiString(name);
        // The 1 written above promises a dictionary after each name, so an empty one is still
        // needed.
        out.writeDictionary({});
    }
    out.closeChunk();
    out.openChunk("ScriptTeams", 1);
    writeDictionaries(out, file.teams);
    out.closeChunk();
    return out.finish();
}

std::vector<ChunkDictionaryEntry> sideProperties(const std::string& name, const std::string& faction, bool human,
                                                 const std::string& allies, const std::string& enemies)
{
    return {ChunkDictionaryEntry::string("playerName", name), ChunkDictionaryEntry::boolean("playerIsHuman", human),
            ChunkDictionaryEntry::string("playerFaction", faction),
            ChunkDictionaryEntry::string("playerAllies", allies),
            ChunkDictionaryEntry::string("playerEnemies", enemies)};
}

std::vector<ChunkDictionaryEntry> teamProperties(const std::string& name, const std::string& owner, bool singleton)
{
    return {ChunkDictionaryEntry::string("teamName", name), ChunkDictionaryEntry::string("teamOwner", owner),
            ChunkDictionaryEntry::boolean("teamIsSingleton", singleton)};
}
