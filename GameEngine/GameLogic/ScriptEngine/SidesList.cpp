/*
 * Reads a map's sides with their build lists, teams and script lists, and repairs them so that a
 * nameless neutral side exists and sides have their default teams. Parsing starts from a reset,
 * fills the sides in file order, gives them the script lists by index and validates last. For
 * multiplayer the sides are copied into a second, skirmish set, whose scripts may come from a
 * separate file matched by player name. Script lists wait in the holding area of m_scriptData
 * after a parse, and a take must follow to give them owners. Saves hold only script state, so the
 * map has to be read before a load.
 */
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <string>

namespace {

// TheNameKeyGenerator has to exist before a side or team dictionary is read or written through
// this.
NameKeyType sideKey(const char* name)
{
    return TheNameKeyGenerator->nameToKey(name);
}

AsciiString sidePlayerName(const NameKeyDictionary& dict)
{
    return dict.getAsciiString(sideKey("playerName"));
}

// "PlyrNorth" gives "teamPlyrNorth"; the neutral side's empty name gives plain "team".
AsciiString defaultTeamName(const AsciiString& sideName)
{
    AsciiString name("team");
    name += sideName;
    return name;
}

NameKeyDictionary defaultTeam(const AsciiString& sideName)
{
    NameKeyDictionary team;
    team.setAsciiString(sideKey("teamName"), defaultTeamName(sideName));
    team.setAsciiString(sideKey("teamOwner"), sideName);
    team.setBool(sideKey("teamIsSingleton"), true);
    return team;
}

// A count read from a chunk: negative, or more than the bytes left, is a damaged map.
int32_t readCount(ChunkFileReader& file)
{
    const int32_t count = file.readInt();
    // Each counted item takes at least one byte, so with 100 bytes left a count of 101 cannot be
    // true. The check also bounds the loops that run on the count.
    if (count < 0 || count > file.getChunkDataSizeLeft())
        throw ERROR_CORRUPT_FILE;
    return count;
}

// The reads follow the file's field order and cannot be rearranged. The unique_ptr frees the entry
// if a read throws; on success the caller owns the result.
BuildListInfo* readBuildListEntry(ChunkFileReader& file, uint16_t version)
{
    std::unique_ptr<BuildListInfo> entry(new BuildListInfo);
    entry->buildingName = file.readAsciiString();
    entry->templateName = file.readAsciiString();
    entry->location.x = file.readReal();
    entry->location.y = file.readReal();
    file.readReal(); // z: placed on the ground
    entry->location.z = 0.0f;
    entry->angle = file.readReal();
    entry->isInitiallyBuilt = file.readByte() != 0;
    entry->numRebuilds = static_cast<uint32_t>(file.readInt());
    if (version >= 3) {
        entry->script = file.readAsciiString();
        entry->health = file.readInt();
        entry->mapFlag1 = file.readByte() != 0;
        entry->mapFlag2 = file.readByte() != 0;
        entry->mapFlag3 = file.readByte() != 0;
    }
    return entry.release();
}

// The skirmish scripts file's "ScriptsPlayers": the player each script list belongs to.
bool parseScriptsPlayers(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    auto& names = *static_cast<std::vector<AsciiString>*>(userData);
    // The flag exists only from version 2 on. The short circuit matters: reading it from a version
    // 1 file would consume the count instead.
    const bool withDictionaries = info->version >= 2 && file.readInt() != 0;
    const int32_t count = readCount(file);
    for (int32_t i = 0; i < count; ++i) {
        AsciiString name = file.readAsciiString();
        // The dictionary is not used, but it has to be read to get to the next name.
        if (withDictionaries)
            file.readDictionary();
        // Names past MAX_SIDES are still read and then dropped, so the position in the chunk stays
        // right.
        if (static_cast<int32_t>(names.size()) < SidesList::MAX_SIDES)
            names.push_back(name);
    }
    return true;
}

struct SkirmishTeamTarget {
    SidesList* sides;
    std::vector<NameKeyDictionary>* teams;
};

// The skirmish scripts file's "ScriptTeams": the teams of the skirmish sides.
bool parseScriptTeams(ChunkFileReader& file, DataChunkInfo*, void* userData)
{
    auto& target = *static_cast<SkirmishTeamTarget*>(userData);
    while (!file.atEndOfChunk()) {
        const NameKeyDictionary team = file.readDictionary();
        const AsciiString owner = team.getAsciiString(sideKey("teamOwner"));
        const AsciiString name = team.getAsciiString(sideKey("teamName"));
        bool ownerIsSkirmishSide = false;
        for (int32_t i = 0; i < target.sides->getNumSkirmishSides(); ++i)
            ownerIsSkirmishSide =
                ownerIsSkirmishSide || sidePlayerName(target.sides->getSkirmishSideInfo(i)->getDict()) == owner;
        bool known = false;
        for (const NameKeyDictionary& kept : *target.teams)
            known = known || kept.getAsciiString(sideKey("teamName")) == name;
        // The owner is looked up among the skirmish sides, so these must be set up before the file
        // is parsed. Of several teams with one name the first one read stays.
        if (ownerIsSkirmishSide && !known)
            target.teams->push_back(team);
    }
    return true;
}

} // namespace

// --- SideEntry ---

SideEntry& SideEntry::operator=(const SideEntry& other)
{
    // Without this test a self-assignment would lose everything, because init() empties the entry
    // before the copy is made.
    if (this == &other)
        return *this;
    init();
    m_dict = other.m_dict;
    // The lists are duplicated, so both entries own their own chains and either may be cleared
    // without touching the other.
    if (other.m_buildList)
        m_buildList.reset(other.m_buildList->duplicate());
    if (other.m_scripts)
        m_scripts.reset(other.m_scripts->duplicate());
    return *this;
}

// Also the way to empty a slot, by passing no dictionary. The dictionary must not be this entry's
// own, since m_dict is cleared before it is copied.
void SideEntry::init(const NameKeyDictionary* dictionary)
{
    m_buildList.reset();
    m_scripts.reset();
    m_dict.clear();
    if (dictionary != nullptr)
        m_dict = *dictionary;
}

// Takes ownership of the entry. The first one becomes the head and later ones go through it, which
// keeps them in one chain.
void SideEntry::addToBuildList(BuildListInfo* entry)
{
    if (!m_buildList)
        m_buildList.reset(entry);
    else
        m_buildList->appendToList(entry);
}

// --- SidesList ---

SidesList::SidesList()
{
    // The first instance claims the global; one made while it is set leaves it alone.
    if (TheSidesList == nullptr)
        TheSidesList = this;
}

SidesList::~SidesList()
{
    clearSingleton(TheSidesList, this);
}

void SidesList::init()
{
    // The same templates the script engine's init makes, for the map readers that run without it.
    fillScriptTemplates(m_scriptData.templates);
    appendTemplateNumbers(m_scriptData.templates);
}

// Empties every slot, not only the counted ones, along with the held script lists and the group
// counter. Both team lists survive; reset() is the call that drops them too.
void SidesList::clear()
{
    for (SideEntry& side : m_sides)
        side.init();
    for (SideEntry& side : m_skirmishSides)
        side.init();
    m_numSides = 0;
    m_numSkirmishSides = 0;
    m_scriptData.reset();
}

void SidesList::reset()
{
    clear();
    m_teams.clear();
    m_skirmishTeams.clear();
}

// A side that does not fit is dropped without a sign to the caller. Code that goes on to fill the
// new slot must check for room first, as parseSidesListChunk does.
void SidesList::addSide(const NameKeyDictionary& side)
{
    if (m_numSides >= MAX_SIDES)
        return;
    m_sides[static_cast<std::size_t>(m_numSides++)].init(&side);
}

void SidesList::addTeam(const NameKeyDictionary& team)
{
    m_teams.push_back(team);
}

// The last remaining team is never removed. Erasing moves the later teams down one index, so
// pointers from getTeamInfo to them no longer hold.
void SidesList::removeTeam(int32_t index)
{
    if (index < 0 || index >= getNumTeams() || getNumTeams() <= 1)
        return;
    m_teams.erase(m_teams.begin() + index);
}

SideEntry* SidesList::getSideInfo(int32_t index)
{
    return index >= 0 && index < m_numSides ? &m_sides[static_cast<std::size_t>(index)] : nullptr;
}

SideEntry* SidesList::getSkirmishSideInfo(int32_t index)
{
    return index >= 0 && index < m_numSkirmishSides ? &m_skirmishSides[static_cast<std::size_t>(index)] : nullptr;
}

NameKeyDictionary* SidesList::getTeamInfo(int32_t index)
{
    return index >= 0 && index < getNumTeams() ? &m_teams[static_cast<std::size_t>(index)] : nullptr;
}

NameKeyDictionary* SidesList::getSkirmishTeamInfo(int32_t index)
{
    return index >= 0 && index < getNumSkirmishTeams() ? &m_skirmishTeams[static_cast<std::size_t>(index)] : nullptr;
}

// The first side with exactly this name wins, and an empty name finds the neutral side. When
// nothing matches, *index keeps its old value.
SideEntry* SidesList::findSideEntry(const AsciiString& name, int32_t* index)
{
    for (int32_t i = 0; i < m_numSides; ++i)
        if (sidePlayerName(m_sides[static_cast<std::size_t>(i)].getDict()) == name) {
            if (index != nullptr)
                *index = i;
            return &m_sides[static_cast<std::size_t>(i)];
        }
    return nullptr;
}

NameKeyDictionary* SidesList::findTeamInfo(const AsciiString& name, int32_t* index)
{
    for (int32_t i = 0; i < getNumTeams(); ++i)
        if (m_teams[static_cast<std::size_t>(i)].getAsciiString(sideKey("teamName")) == name) {
            if (index != nullptr)
                *index = i;
            return &m_teams[static_cast<std::size_t>(i)];
        }
    return nullptr;
}

// Adds a side together with its default team. "FactionNorth" gives side "PlyrNorth" and team
// "teamPlyrNorth"; an empty template gives the neutral side, which has an empty name, is not human
// and is shown as "Neutral".
void SidesList::addPlayerByTemplate(const AsciiString& templateName)
{
    AsciiString sideName;
    UnicodeString displayName;
    bool human = false;
    if (!templateName.isEmpty()) {
        constexpr const char* Prefix = "Faction";
        constexpr int PrefixLength = 7;
        sideName = "Plyr";
        sideName += std::string_view(templateName.str(), PrefixLength) == Prefix ? templateName.str() + PrefixLength
                                                                                 : templateName.str();
        // Each byte becomes one UTF-16 unit. Going through unsigned char keeps a byte such as 0xE9
        // at 0x00E9, where a signed char would be extended to 0xFFE9.
        std::u16string wide;
        for (const char* c = sideName.str(); *c != 0; ++c)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        displayName = UnicodeString(wide.c_str());
        human = !(sideName == CIVILIAN_SIDE);
    } else {
        displayName = UnicodeString(u"Neutral");
    }
    NameKeyDictionary side;
    side.setAsciiString(sideKey("playerName"), sideName);
    side.setBool(sideKey("playerIsHuman"), human);
    side.setUnicodeString(sideKey("playerDisplayName"), displayName);
    side.setAsciiString(sideKey("playerFaction"), templateName);
    side.setAsciiString(sideKey("playerAllies"), AsciiString());
    side.setAsciiString(sideKey("playerEnemies"), AsciiString());
    SidesList::addSide(side);
    SidesList::addTeam(defaultTeam(sideName));
}

// Keeps the names of existing sides other than sideName itself. With sides A and B, the list "B A
// X" of side A becomes "B" and the answer is true. The answer tells of dropped names only; the
// list is rebuilt either way.
bool SidesList::validateAllyEnemyList(const AsciiString& sideName, AsciiString& list) const
{
    AsciiString rest = list;
    AsciiString token;
    AsciiString kept;
    bool changed = false;
    while (rest.nextToken(token)) {
        bool namesSide = false;
        for (int32_t i = 0; i < m_numSides && !namesSide; ++i)
            namesSide = sidePlayerName(m_sides[static_cast<std::size_t>(i)].getDict()) == token;
        if (token == sideName || !namesSide) {
            changed = true;
            continue;
        }
        if (!kept.isEmpty())
            kept += ' ';
        kept += token;
    }
    list = kept;
    return changed;
}

// Returns whether anything had to be repaired. The neutral side comes first, because later steps
// rely on the empty name finding a side and on an empty owner meaning neutral.
bool SidesList::validateSides()
{
    bool changed = false;
    if (findSideEntry(AsciiString()) == nullptr) {
        addPlayerByTemplate(AsciiString());
        changed = true;
    }
    for (int32_t i = 0; i < m_numSides; ++i) {
        NameKeyDictionary& side = m_sides[static_cast<std::size_t>(i)].getDict();
        const AsciiString name = sidePlayerName(side);
        // The pointer leads into m_teams and would dangle after an addTeam, so teams are added
        // only in the branch that holds none.
        if (NameKeyDictionary* team = findTeamInfo(defaultTeamName(name))) {
            if (!(team->getAsciiString(sideKey("teamOwner")) == name)) {
                team->setAsciiString(sideKey("teamOwner"), name);
                changed = true;
            }
            if (!team->getBool(sideKey("teamIsSingleton"))) {
                team->setBool(sideKey("teamIsSingleton"), true);
                changed = true;
            }
        } else {
            SidesList::addTeam(defaultTeam(name));
            changed = true;
        }
        for (const char* listKey : {"playerAllies", "playerEnemies"}) {
            AsciiString list = side.getAsciiString(sideKey(listKey));
            if (validateAllyEnemyList(name, list)) {
                side.setAsciiString(sideKey(listKey), list);
                changed = true;
            }
        }
    }
    // Team and side names may not coincide, so a team named like a side goes. That includes a team
    // without a name, which matches the neutral side. After an erase the scan starts over.
    for (int32_t i = 0; i < getNumTeams();) {
        if (findSideEntry(m_teams[static_cast<std::size_t>(i)].getAsciiString(sideKey("teamName"))) != nullptr) {
            m_teams.erase(m_teams.begin() + i);
            changed = true;
            i = 0;
        } else {
            ++i;
        }
    }
    // A team whose owner is no side of this map falls to the neutral side, by way of an empty
    // owner name.
    for (NameKeyDictionary& team : m_teams) {
        const AsciiString owner = team.getAsciiString(sideKey("teamOwner"));
        if (owner.isEmpty())
            continue;
        if (findSideEntry(owner) == nullptr || owner == team.getAsciiString(sideKey("teamName"))) {
            team.setAsciiString(sideKey("teamOwner"), AsciiString());
            changed = true;
        }
    }
    return changed;
}

void SidesList::registerParsers(ChunkFileReader& file)
{
    // The parser casts the user pointer straight back to SidesList*, so exactly that type has to
    // be passed.
    file.registerParser("SidesList", "", parseSidesListChunk, this);
}

// A SidesList chunk has already been validated by its parser; this call makes sure that a map
// without one still ends up with a neutral side and its team.
void SidesList::finishMapRead(const AsciiString& mapName)
{
    SidesList::validateSides();
    logFormat(LogCategory::Logic, LogLevel::Info, "Map %s: %d sides, %d teams", mapName.str(), m_numSides,
              getNumTeams());
    for (int32_t i = 0; i < m_numSides; ++i)
        logFormat(LogCategory::Logic, LogLevel::Info, "  side '%s'",
                  sidePlayerName(m_sides[static_cast<std::size_t>(i)].getDict()).str());
    for (const NameKeyDictionary& team : m_teams)
        logFormat(LogCategory::Logic, LogLevel::Info, "  team '%s' of '%s'",
                  team.getAsciiString(sideKey("teamName")).str(), team.getAsciiString(sideKey("teamOwner")).str());
}

bool SidesList::parseSidesListChunk(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    auto* sides = static_cast<SidesList*>(userData);
    if (sides == nullptr)
        return false;
    // Whatever an earlier map left goes first, so sides and teams are never mixed between maps.
    sides->reset();
    const int32_t count = readCount(file);
    int32_t named = 0;
    for (int32_t i = 0; i < count; ++i) {
        const NameKeyDictionary side = file.readDictionary();
        // Sides beyond MAX_SIDES are still read in full, build list included, since the data after
        // them can only be reached that way. Their entries are deleted at once.
        const bool kept = sides->m_numSides < MAX_SIDES;
        if (kept)
            sides->SidesList::addSide(side);
        // Counts the dropped sides too, so that the check further down sees how many the map
        // really names.
        if (!sidePlayerName(side).isEmpty())
            ++named;
        const int32_t entries = readCount(file);
        for (int32_t e = 0; e < entries; ++e) {
            BuildListInfo* entry = readBuildListEntry(file, info->version);
            if (kept)
                sides->m_sides[static_cast<std::size_t>(sides->m_numSides - 1)].addToBuildList(entry);
            else
                delete entry;
        }
    }
    if (info->version >= 2) {
        const int32_t teams = readCount(file);
        for (int32_t i = 0; i < teams; ++i)
            sides->SidesList::addTeam(file.readDictionary());
    }
    // The script lists are a nested chunk here, which is why the parser is registered under
    // "SidesList" and parse() runs inside this parser. The other two readers register it with an
    // empty parent.
    file.registerParser("PlayerScriptsList", "SidesList", ScriptList::parsePlayerScriptsChunk, &sides->m_scriptData);
    if (!file.parse())
        throw ERROR_CORRUPT_FILE;
    ScriptList* lists[ScriptList::MAX_LISTS] = {};
    // From here the raw pointers belong to this function until the loop gives list i to side i or
    // deletes it. Nothing may throw in between, or the lists would leak.
    const int32_t read = ScriptList::takeReadScriptLists(sides->m_scriptData, lists);
    for (int32_t i = 0; i < read; ++i) {
        if (i < sides->m_numSides)
            sides->m_sides[static_cast<std::size_t>(i)].setScriptList(lists[i]);
        else
            delete lists[i];
    }
    // Checked only once the lists have owners, and before validateSides, which may need a free
    // slot for the neutral side. The neutral side is not counted in `named`.
    if (named > MAX_NAMED_SIDES) {
        logFormat(LogCategory::Logic, LogLevel::Error,
                  "map refused: it names %d sides, but at most %d named sides and the neutral side fit", named,
                  MAX_NAMED_SIDES);
        throw ERROR_CORRUPT_FILE;
    }
    sides->SidesList::validateSides();
    return true;
}

void SidesList::prepareForMultiplayer()
{
    // When the map has player scripts of its own, its scripts and the copied teams stay in use and
    // the file is not read.
    if (copySidesForSkirmish()) {
        m_skirmishTeams.clear();
        readSkirmishScripts();
    }
}

// Copies all sides to the skirmish set and leaves only the civilian ones in m_sides. With A, a
// civilian C and B, the skirmish set becomes A, C, B and m_sides just C. The teams move over as
// well, leaving m_teams empty. All this happens whichever answer is returned.
bool SidesList::copySidesForSkirmish()
{
    m_skirmishTeams = m_teams;
    m_teams.clear();
    for (SideEntry& side : m_skirmishSides)
        side.init();
    m_numSkirmishSides = 0;
    for (int32_t i = 0; i < m_numSides;) {
        m_skirmishSides[static_cast<std::size_t>(m_numSkirmishSides++)] = m_sides[static_cast<std::size_t>(i)];
        const bool civilian =
            m_sides[static_cast<std::size_t>(i)].getDict().getAsciiString(sideKey("playerFaction")) == CIVILIAN_FACTION;
        // The last side left stays even if it is not civilian, so m_sides does not become empty.
        // On a removal i stands still, because the next side slides into its place.
        if (civilian || m_numSides == 1) {
            ++i;
            continue;
        }
        for (int32_t j = i; j + 1 < m_numSides; ++j)
            m_sides[static_cast<std::size_t>(j)] = m_sides[static_cast<std::size_t>(j + 1)];
        // After the shift the old last slot still holds its own copy of a side; clearing it frees
        // those lists.
        m_sides[static_cast<std::size_t>(--m_numSides)].init();
    }
    for (int32_t i = 0; i < m_numSkirmishSides; ++i) {
        const SideEntry& side = m_skirmishSides[static_cast<std::size_t>(i)];
        const bool civilian = side.getDict().getAsciiString(sideKey("playerFaction")) == CIVILIAN_FACTION;
        if (!civilian && side.getScriptList() != nullptr && side.getScriptList()->hasScripts())
            return false; // the map brings its own player scripts
    }
    return true;
}

// If the file cannot be opened nothing is logged, and the skirmish sides stay as they were copied.
void SidesList::readSkirmishScripts()
{
    CachedFileInputStream stream;
    if (stream.open(SKIRMISH_SCRIPTS_FILE))
        readSkirmishScripts(stream);
}

void SidesList::readSkirmishScripts(CachedFileInputStream& stream)
{
    m_skirmishPlayerNames.clear();
    // Teams are gathered here and reach m_skirmishTeams only after a full parse, so damage halfway
    // through leaves no partial set.
    std::vector<NameKeyDictionary> teams;
    SkirmishTeamTarget teamTarget{this, &teams};
    bool parsed = false;
    try {
        ChunkFileReader file(stream);
        if (file.isChunkFile()) {
            file.registerParser("PlayerScriptsList", "", ScriptList::parsePlayerScriptsChunk, &m_scriptData);
            file.registerParser("ScriptsPlayers", "", parseScriptsPlayers, &m_skirmishPlayerNames);
            file.registerParser("ScriptTeams", "", parseScriptTeams, &teamTarget);
            parsed = file.parse();
        }
    } catch (ErrorCode) {
        parsed = false;
    }
    // Taken after a failed parse too, because lists read before the damage are still in the
    // holding area. A file that is not a chunk file counts as failed as well.
    ScriptList* lists[ScriptList::MAX_LISTS] = {};
    const int32_t read = ScriptList::takeReadScriptLists(m_scriptData, lists);
    if (!parsed) {
        // A damaged file changes nothing: the skirmish sides keep the map's scripts and no teams.
        for (int32_t i = 0; i < read; ++i)
            delete lists[i];
        logFormat(LogCategory::Logic, LogLevel::Error, "%s is damaged; the computer players get no scripts",
                  SKIRMISH_SCRIPTS_FILE);
        m_skirmishPlayerNames.clear();
        return;
    }
    m_skirmishTeams = std::move(teams);
    // List j belongs to the j-th player name. Matching waits until the whole file is read, so the
    // order of its chunks does not matter. A list without a name or a matching side is deleted,
    // and a side without a match keeps the list copied from the map.
    for (int32_t j = 0; j < read; ++j) {
        SideEntry* owner = nullptr;
        if (j < static_cast<int32_t>(m_skirmishPlayerNames.size()))
            for (int32_t i = 0; i < m_numSkirmishSides && owner == nullptr; ++i)
                if (sidePlayerName(m_skirmishSides[static_cast<std::size_t>(i)].getDict()) ==
                    m_skirmishPlayerNames[static_cast<std::size_t>(j)])
                    owner = &m_skirmishSides[static_cast<std::size_t>(i)];
        if (owner != nullptr)
            owner->setScriptList(lists[j]);
        else
            delete lists[j];
    }
    m_skirmishPlayerNames.clear();
}

// Merges the top-level scripts of the file's first list into the first side; groups and further
// lists are not used. On a failed parse it answers false and the sides are unchanged.
bool SidesList::addMultiplayerScripts(ChunkFileReader& file)
{
    bool parsed = false;
    try {
        file.registerParser("PlayerScriptsList", "", ScriptList::parsePlayerScriptsChunk, &m_scriptData);
        parsed = file.parse();
    } catch (ErrorCode) {
        parsed = false;
    }
    ScriptList* lists[ScriptList::MAX_LISTS] = {};
    const int32_t read = ScriptList::takeReadScriptLists(m_scriptData, lists);
    // Owns every list that was taken, so they are freed on each way out; that is why the scripts
    // are inserted as duplicates.
    std::vector<std::unique_ptr<ScriptList>> owned(lists, lists + read);
    if (!parsed)
        return false;
    if (read > 0 && m_numSides > 0) {
        SideEntry& first = m_sides[0];
        if (first.getScriptList() == nullptr)
            first.setScriptList(new ScriptList);
        // The rising position keeps the file's order ahead of the side's own scripts: X and Y put
        // before P give X, Y, P. A constant 0 would give Y, X, P.
        int32_t position = 0;
        for (const Script* script = owned[0]->scripts; script != nullptr; script = script->next)
            first.getScriptList()->insertScript(script->duplicate(), position++);
    }
    return true;
}

// Covers the map's sides only; the skirmish sides keep their lists.
void SidesList::deleteSideScripts()
{
    for (SideEntry& side : m_sides)
        side.setScriptList(nullptr);
}

void SidesList::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    int32_t count = m_numSides;
    xfer.xferInt(count);
    // Can differ only on a load, where the read has replaced the local count. A save with 4 sides
    // is refused on a map with 3.
    if (count != m_numSides)
        throw SAVE_CODE_INVALID_DATA; // the save belongs to another map
    for (int32_t i = 0; i < m_numSides; ++i) {
        SideEntry& side = m_sides[static_cast<std::size_t>(i)];
        bool hasScripts = side.getScriptList() != nullptr;
        xfer.xferBool(hasScripts);
        // Lists are not created from a save, so both must agree on whether this side has one.
        // Sides before it have already taken their saved state when this throws.
        if (hasScripts != (side.getScriptList() != nullptr))
            throw SAVE_CODE_INVALID_DATA;
        if (hasScripts)
            side.getScriptList()->xfer(xfer, m_scriptData.scratch);
    }
}
