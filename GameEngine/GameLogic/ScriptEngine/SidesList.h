#pragma once
// SidesList (TheSidesList): the map's description of who plays. Up to 16 sides, each a dictionary
// ("playerName", "playerIsHuman", "playerFaction", "playerAllies", ...) with a build list and a
// script list; the map's team dictionaries ("teamName", "teamOwner", "teamIsSingleton", ...); and
// the skirmish copies of both that a multiplayer or skirmish game starts from.
//
// Filled from a map's "SidesList" chunk (parseSidesListChunk), repaired by validateSides, reshaped
// by prepareForMultiplayer (which may read the skirmish scripts file), and extended by the game
// start with the players' sides. A map may name at most MAX_NAMED_SIDES sides, so the neutral side
// and the player list always have their slot; a map with more fails its load.
//
// Map chunk "SidesList" (version 1..3): int32 side count; per side its dictionary, int32 build-list
// entry count and the entries (name, template, x, y, z, angle, initially built byte, rebuilds;
// version 3 adds script, health and three map flags); version 2 on: int32 team count and the team
// dictionaries; then nested "PlayerScriptsList" chunks whose list i goes to side i.
//
// Save block, version 1: version byte; int32 side count (a load needs the current count); per side
// a bool telling whether it has a script list (a load needs the same) and that list's block.
// Sides, teams and build lists come again from the map. A mismatch fails with SAVE_CODE_INVALID_DATA.
//
// Logic thread only.

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CachedFileInputStream;
class ChunkFileReader;
struct DataChunkInfo;

// The faction of the civilians: their side is kept in multiplayer games and is never human.
inline constexpr const char* CIVILIAN_FACTION = "FactionCivilian";
inline constexpr const char* CIVILIAN_SIDE = "PlyrCivilian";
inline constexpr const char* SKIRMISH_SCRIPTS_FILE = "data\\Scripts\\SkirmishScripts.scb";

class SideEntry {
public:
    SideEntry() = default;
    SideEntry(const SideEntry&) = delete;
    // The dictionary, a copy of the build list and a copy of the script list.
    SideEntry& operator=(const SideEntry& other);

    // Deletes the build list and the script list and takes a copy of `dictionary` (or none).
    void init(const NameKeyDictionary* dictionary = nullptr);

    NameKeyDictionary& getDict() { return m_dict; }
    const NameKeyDictionary& getDict() const { return m_dict; }
    BuildListInfo* getBuildList() const { return m_buildList.get(); }
    // Appends `entry` (taken over) at the end of the build list.
    void addToBuildList(BuildListInfo* entry);
    // Releases the build list to the caller.
    BuildListInfo* releaseBuildList() { return m_buildList.release(); }
    ScriptList* getScriptList() const { return m_scripts.get(); }
    // Replaces (deletes) the script list with `list` (taken over; may be null).
    void setScriptList(ScriptList* list) { m_scripts.reset(list); }

private:
    std::unique_ptr<BuildListInfo> m_buildList;
    NameKeyDictionary m_dict;
    std::unique_ptr<ScriptList> m_scripts;
};

class SidesList : public SubsystemInterface, public ::Snapshot {
public:
    static constexpr int32_t MAX_SIDES = 16;
    // Named sides a map may have: the neutral side needs the last slot.
    static constexpr int32_t MAX_NAMED_SIDES = MAX_SIDES - 1;
    static constexpr uint8_t SAVE_VERSION = 1;

    SidesList();
    // Clears TheSidesList when it names this one.
    ~SidesList() override;

    // Fills the script templates and numbers their editor names (until the script engine owns them).
    void init() override;
    // clear, then both team lists.
    void reset() override;

    // Empties every side and skirmish side; a new map's group names count from 1 again.
    void clear();

    // --- What the game start calls ---
    // The skirmish sides become copies of the map's sides, only the civilian sides (or the last
    // side) stay; without player scripts of the map's own the skirmish scripts file is read.
    virtual void prepareForMultiplayer();
    // The first steps of prepareForMultiplayer: the skirmish teams and sides become copies of the
    // map's, the map keeps its civilian sides. True when no player side brings scripts of its own,
    // so the skirmish scripts are wanted.
    bool copySidesForSkirmish();
    // Fills the next side with the dictionary (no build list, no scripts); a 17th side is ignored.
    virtual void addSide(const NameKeyDictionary& side);
    virtual void addTeam(const NameKeyDictionary& team);
    virtual int32_t getNumSides() const { return m_numSides; }
    // Adds the neutral side and the default teams, repairs owners and ally lists; true when
    // anything changed.
    virtual bool validateSides();
    // Reads the file's "PlayerScriptsList" chunks and puts a copy of each script of the first list,
    // in order, at the front of the first side's scripts. False when the file cannot be read.
    virtual bool addMultiplayerScripts(ChunkFileReader& file);

    // --- Map reading ---
    // Registers parseSidesListChunk for "SidesList" (user data: this list).
    void registerParsers(ChunkFileReader& file);
    // After a map was read: the repairs of validateSides (also for a map without sides), and an
    // engine-log line per side and team.
    void finishMapRead(const AsciiString& mapName);
    // Throws ERROR_CORRUPT_FILE for a damaged chunk or a map with more than MAX_NAMED_SIDES named
    // sides (after an engine-log line saying which).
    static bool parseSidesListChunk(ChunkFileReader& file, DataChunkInfo* info, void* userData);

    // Adds the side of a player template: "Plyr" + the template name without "Faction" (the
    // neutral side for the empty name), and its default team.
    void addPlayerByTemplate(const AsciiString& templateName);
    // Drops from the blank-separated `list` the side's own name and names of no side; true when it
    // changed.
    bool validateAllyEnemyList(const AsciiString& sideName, AsciiString& list) const;

    // --- Queries ---
    SideEntry* getSideInfo(int32_t index);
    int32_t getNumSkirmishSides() const { return m_numSkirmishSides; }
    SideEntry* getSkirmishSideInfo(int32_t index);
    SideEntry* findSideEntry(const AsciiString& name, int32_t* index = nullptr);
    int32_t getNumTeams() const { return static_cast<int32_t>(m_teams.size()); }
    NameKeyDictionary* getTeamInfo(int32_t index);
    int32_t getNumSkirmishTeams() const { return static_cast<int32_t>(m_skirmishTeams.size()); }
    NameKeyDictionary* getSkirmishTeamInfo(int32_t index);
    NameKeyDictionary* findTeamInfo(const AsciiString& name, int32_t* index = nullptr);
    // Removes one team; nothing for an index out of range or a list of one team.
    void removeTeam(int32_t index);

    // Deletes the script list of every side.
    void deleteSideScripts();

    ScriptData& scriptData() { return m_scriptData; }

    // Reads a skirmish scripts file: "PlayerScriptsList", "ScriptsPlayers" (the player of each
    // list) and "ScriptTeams" (the skirmish sides' teams). Each list goes to the first skirmish side
    // of its player's name; a list without one is deleted. A damaged file changes nothing.
    void readSkirmishScripts(CachedFileInputStream& stream);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void readSkirmishScripts();

    int32_t m_numSides = 0;
    std::array<SideEntry, MAX_SIDES> m_sides;
    int32_t m_numSkirmishSides = 0;
    std::array<SideEntry, MAX_SIDES> m_skirmishSides;
    std::vector<NameKeyDictionary> m_teams;
    std::vector<NameKeyDictionary> m_skirmishTeams;
    ScriptData m_scriptData;
    // The player names of the skirmish scripts file being read, in file order.
    std::vector<AsciiString> m_skirmishPlayerNames;
};
