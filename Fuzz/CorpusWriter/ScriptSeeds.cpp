// Seeds of the script-data fuzzers: script chunks of the current and the older layouts, a
// "SidesList" chunk of each version with build lists, teams and scripts, and a skirmish scripts
// file, all made with the map writer's script writers; and the script templates' definition blocks.

#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& root, const char* target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}

// Two scripts and a group touching the parameter fix-ups and the older action layouts.
ScriptListSpec sampleList()
{
    ScriptSpec timed;
    timed.name = "Timed";
    timed.intervalSeconds = 3;
    timed.orConditions = {
        {{1, "COUNTER", {parameter(4, 0, "waves"), parameter(6, 2), parameter(0, 3)}}},
        {{7, "TEAM_INSIDE_AREA_PARTIALLY", {parameter(3, 0, "teamA"), parameter(9, 0, "Area"), parameter(36, 3)}}}};
    timed.trueActions = {{1, "SET_FLAG", {parameter(5, 0, "ready"), parameter(8, 1)}},
                         {14, "MOVE_CAMERA_TO", {parameter(7, 0, "Start"), parameter(1), parameter(1)}},
                         {26, "CAMERA_MOD_SET_FINAL_ZOOM", {parameter(27, 0, "MISSILE")}}};
    timed.falseActions = {{250, "SKIRMISH_BUILD_BASE_DEFENSE_FRONT", {parameter(8, 1)}}};
    ScriptSpec position;
    position.name = "Spawn";
    ScriptParameterSpec where{16, 0, 0.0f, {}, {10.0f, 20.0f, 0.0f}};
    position.trueActions = {{5, "NO_OP", {}}, {120, "NO_SUCH_ACTION", {where}}};
    return {{timed}, {ScriptGroupSpec{"Group", true, true, {position}}}};
}

std::string sidesFile(uint16_t version, const ScriptChunkVersions& scriptVersions)
{
    SidesListSpec sides;
    sides.version = version;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrRed", "FactionRed", true, "", "PlyrBlue"),
                    {BuildEntrySpec{"HQ", "RedHQ", {100.0f, 120.0f, 0.0f}, 0.5f, true, 2, "OnBuilt"}}},
                   {sideProperties("PlyrBlue", "FactionBlue", true, "", "PlyrRed"), {}}};
    sides.teams = {teamProperties("teamRedRaid", "PlyrRed"), teamProperties("Stray", "Nobody")};
    sides.scriptLists = {ScriptListSpec{}, sampleList()};
    sides.scriptVersions = scriptVersions;
    ChunkFileWriter out;
    writeSidesList(out, sides);
    return out.finish();
}

} // namespace

void writeScriptSeeds(const fs::path& root)
{
    ScriptChunkVersions old;
    old.script = 1;
    old.group = 1;
    old.condition = 1;
    old.action = 1;
    for (const auto& [name, versions] : {std::pair<const char*, ScriptChunkVersions>{"current", {}}, {"old", old}}) {
        ChunkFileWriter scripts;
        writePlayerScriptsList(scripts, {sampleList(), ScriptListSpec{}}, versions);
        write(root, "ScriptChunkFuzzer", std::string(name) + ".scb", scripts.finish());
    }
    for (uint16_t version : {1, 2, 3})
        write(root, "SidesListChunkFuzzer", "sides-v" + std::to_string(version) + ".chunks",
              sidesFile(version, version == 1 ? old : ScriptChunkVersions{}));
    SkirmishScriptsSpec skirmish;
    skirmish.scriptLists = {sampleList(), sampleList()};
    skirmish.playerNames = {"PlyrRed", "PlyrGhost"};
    skirmish.teams = {teamProperties("teamRedAttack", "PlyrRed", true), teamProperties("teamGhost", "PlyrGhost")};
    write(root, "SkirmishScriptsFuzzer", "skirmish.scb", writeSkirmishScripts(skirmish));

    // Editor-text blocks: a matched action, a condition without a name (the first placeholder), a
    // name that matches nothing and a field no block has.
    const std::string blocks =
        "ScriptAction\n  InternalName = TEAM_ATTACK_TEAM\n  UIName = \"Team_/Attack/Another team\"\n"
        "  UIName2 = Attack\n  HelpText = \"The first team attacks the second.\"\nEnd\n"
        "ScriptCondition\n  UIName = Unit_/Unnamed\nEnd\n"
        "ScriptCondition\n  InternalName = named_inside_area\n  HelpText = none\nEnd\n"
        "ScriptAction\n  InternalName = NO_OP\n  Colour = Red\nEnd\n";
    write(root, "ScriptDefinitionBlockFuzzer", "blocks.ini", blocks);
    // The same for the definition reader with the engine's block table (first byte 1), which skips them.
    write(root, "INIReaderFuzzer", "script-blocks.ini", "\x01\n" + blocks);
}
