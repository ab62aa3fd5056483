/*
 * Keeps the AI's tuning data, its groups and its pathfinder, and drives the pathfinder and the
 * players on each update. INI blocks reach the tuning data through the field tables below. A block
 * read in override mode first pushes a full copy onto a chain headed by m_data, and reset pops
 * that chain back to its base. Groups are owned through the list, get rising ids and are saved in
 * list order. The checksum runs over the pathfinder, the whole data chain and the groups, in that
 * fixed order.
 */
#include "GameEngine/GameLogic/AI/AI.h"

#include "GameEngine/GameLogic/System/GameLogic.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

constexpr XferVersion AI_VERSION = 2;
constexpr XferVersion AI_DATA_VERSION = 1;
constexpr const char* AI_DATA_BLOCK = "AIData";

// Adapter to the signature the definition store registers; the target is found through TheAI, so
// the second argument is not used.
void readAiDataBlock(INI& ini, void*)
{
    AI::parseAiDataBlock(ini);
}

// Gives each token the offset of its own array element: index 2 points at skillSets plus two set
// sizes. The offsets count from AISideValues, so the instance given to the parser has to be a
// pointer of that type.
#define SKILL_SET_ROW(token, index)                                                                \
    {                                                                                              \
        token, AI::parseSkillSet, nullptr,                                                         \
            static_cast<int32_t>(offsetof(AISideValues, skillSets) + (index) * sizeof(AISkillSet)) \
    }

const FieldParse SideInfoFields[] = {
    {"ResourceGatherersEasy", INI::parseInt, nullptr, offsetof(AISideValues, resourceGatherersEasy)},
    {"ResourceGatherersNormal", INI::parseInt, nullptr, offsetof(AISideValues, resourceGatherersNormal)},
    {"ResourceGatherersHard", INI::parseInt, nullptr, offsetof(AISideValues, resourceGatherersHard)},
    {"BaseDefenseStructure1", INI::parseAsciiString, nullptr, offsetof(AISideValues, baseDefenseStructure1)},
    SKILL_SET_ROW("SkillSet1", 0),
    SKILL_SET_ROW("SkillSet2", 1),
    SKILL_SET_ROW("SkillSet3", 2),
    SKILL_SET_ROW("SkillSet4", 3),
    SKILL_SET_ROW("SkillSet5", 4),
    {nullptr, nullptr, nullptr, 0},
};

#undef SKILL_SET_ROW

// The offset is unused, because parseSkillSetScience works on the instance itself; each Science
// line adds to the set.
const FieldParse SkillSetFields[] = {
    {"Science", AI::parseSkillSetScience, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The new entry passes into the ownership of the side's list.
void parseStructure(INI& ini, void* instance, void*, const void*)
{
    static_cast<AISideBuildList*>(instance)->addStructure(BuildListInfo::parseStructureEntry(ini));
}

const FieldParse BuildListFields[] = {
    {"Structure", parseStructure, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Offsets are taken in TAiDataValues, not in TAiData. Whoever parses with these rows must hand
// over a TAiDataValues pointer, or every field lands in the wrong place.
#define ROW(token, parser, field)                              \
    {                                                          \
        token, parser, nullptr, offsetof(TAiDataValues, field) \
    }

// Rows that use parseMillisecondsToFrames store frame counts, so their fields are not in the unit
// written in the INI. The SideInfo and SkirmishBuildList rows have no field of their own and reach
// the whole block through the instance. The null row marks the end of the table.
const FieldParse DataFields[] = {
    ROW("StructureSeconds", INI::parseReal, structureSeconds),
    ROW("TeamSeconds", INI::parseReal, teamSeconds),
    ROW("Wealthy", INI::parseInt, wealthy),
    ROW("Poor", INI::parseInt, poor),
    ROW("ForceIdleMSEC", INI::parseMillisecondsToFrames, forceIdleFrames),
    ROW("StructuresWealthyRate", INI::parseReal, structuresWealthyRate),
    ROW("TeamsWealthyRate", INI::parseReal, teamsWealthyRate),
    ROW("StructuresPoorRate", INI::parseReal, structuresPoorRate),
    ROW("TeamsPoorRate", INI::parseReal, teamsPoorRate),
    ROW("TeamResourcesToStart", INI::parseReal, teamResourcesToStart),
    ROW("GuardInnerModifierAI", INI::parseReal, guardInnerModifierAI),
    ROW("GuardOuterModifierAI", INI::parseReal, guardOuterModifierAI),
    ROW("GuardInnerModifierHuman", INI::parseReal, guardInnerModifierHuman),
    ROW("GuardOuterModifierHuman", INI::parseReal, guardOuterModifierHuman),
    ROW("GuardChaseUnitsDuration", INI::parseMillisecondsToFrames, guardChaseUnitsFrames),
    ROW("GuardEnemyScanRate", INI::parseMillisecondsToFrames, guardEnemyScanRate),
    ROW("GuardEnemyReturnScanRate", INI::parseMillisecondsToFrames, guardEnemyReturnScanRate),
    ROW("WallHeight", INI::parseReal, wallHeight),
    ROW("AlertRangeModifier", INI::parseReal, alertRangeModifier),
    ROW("AggressiveRangeModifier", INI::parseReal, aggressiveRangeModifier),
    ROW("AttackPriorityDistanceModifier", INI::parseReal, attackPriorityDistanceModifier),
    ROW("SkirmishGroupFudgeDistance", INI::parseReal, skirmishGroupFudgeDistance),
    ROW("MaxRecruitRadius", INI::parseReal, maxRecruitRadius),
    ROW("SkirmishBaseDefenseExtraDistance", INI::parseReal, skirmishBaseDefenseExtraDistance),
    ROW("RepulsedDistance", INI::parseReal, repulsedDistance),
    ROW("EnableRepulsors", INI::parseBool, enableRepulsors),
    ROW("ForceSkirmishAI", INI::parseBool, forceSkirmishAI),
    ROW("RotateSkirmishBases", INI::parseBool, rotateSkirmishBases),
    ROW("AttackUsesLineOfSight", INI::parseBool, attackUsesLineOfSight),
    ROW("AttackIgnoreInsignificantBuildings", INI::parseBool, attackIgnoreInsignificantBuildings),
    ROW("MinInfantryForGroup", INI::parseInt, minInfantryForGroup),
    ROW("MinVehiclesForGroup", INI::parseInt, minVehiclesForGroup),
    ROW("MinDistanceForGroup", INI::parseReal, minDistanceForGroup),
    ROW("DistanceRequiresGroup", INI::parseReal, distanceRequiresGroup),
    ROW("MinClumpDensity", INI::parseReal, minClumpDensity),
    ROW("InfantryPathfindDiameter", INI::parseInt, infantryPathfindDiameter),
    ROW("VehiclePathfindDiameter", INI::parseInt, vehiclePathfindDiameter),
    ROW("RebuildDelayTimeSeconds", INI::parseInt, rebuildDelayTimeSeconds),
    ROW("SupplyCenterSafeRadius", INI::parseReal, supplyCenterSafeRadius),
    ROW("AIDozerBoredRadiusModifier", INI::parseReal, aiDozerBoredRadiusModifier),
    ROW("AICrushesInfantry", INI::parseBool, aiCrushesInfantry),
    ROW("MaxRetaliationDistance", INI::parseReal, maxRetaliationDistance),
    ROW("RetaliationFriendsRadius", INI::parseReal, retaliationFriendsRadius),
    {"SideInfo", AI::parseSideInfo, nullptr, 0},
    {"SkirmishBuildList", AI::parseSkirmishBuildList, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

#undef ROW

// The data block whose fields a row of DataFields is parsing.
TAiData& dataOf(void* instance)
{
    // A void pointer may only be turned back into the type it was made from, so this goes to
    // TAiDataValues first and then down. It holds only when the instance is part of a real
    // TAiData.
    return static_cast<TAiData&>(*static_cast<TAiDataValues*>(instance));
}

// Deletes a singly linked list of pooled records linked through `next`.
template <typename T>
void deleteList(T*& head)
{
    while (head != nullptr) {
        // The link is read before the record that holds it is deleted.
        T* after = head->next;
        delete head;
        head = after;
    }
}

} // namespace

// ---- AISideBuildList

AISideBuildList::~AISideBuildList()
{
    delete buildList;
}

void AISideBuildList::addStructure(BuildListInfo* entry)
{
    if (buildList == nullptr)
        buildList = entry;
    else
        buildList->appendToList(entry);
}

// Takes ownership of the chain. It must not be the list already held, which is deleted first; null
// leaves the side with no structures.
void AISideBuildList::replaceBuildList(BuildListInfo* chain)
{
    delete buildList;
    buildList = chain;
}

// ---- TAiData

TAiData::~TAiData()
{
    deleteList(sideInfos);
    deleteList(buildLists);
    // Overrides are few (one per map load at most), so the chain is short.
    delete previous;
}

// Searches this block only. Earlier blocks of the chain need no look, since an override starts as
// a copy of all side infos.
AISideInfo* TAiData::findSideInfo(const AsciiString& side) const
{
    for (AISideInfo* info = sideInfos; info != nullptr; info = info->next)
        if (info->side == side)
            return info;
    return nullptr;
}

AISideBuildList* TAiData::findBuildList(const AsciiString& side) const
{
    for (AISideBuildList* list = buildLists; list != nullptr; list = list->next)
        if (list->side == side)
            return list;
    return nullptr;
}

// Takes ownership of the list in both cases, so the caller must not touch it afterwards. A known
// side gets its structures replaced as a whole and keeps its place; a new side goes to the front.
void TAiData::addSideBuildList(AISideBuildList* list)
{
    if (AISideBuildList* existing = findBuildList(list->side)) {
        existing->replaceBuildList(list->buildList);
        // Without this the delete would free the chain that was just handed to the existing list.
        list->buildList = nullptr;
        delete list;
        return;
    }
    list->next = buildLists;
    buildLists = list;
}

// The order and the set of fields decide the checksum, so machines that compare sums have to run
// the same sequence. Side infos and build lists are not part of it.
void TAiData::crc(Xfer& xfer)
{
    for (float* value : {&structureSeconds, &teamSeconds})
        xfer.xferReal(*value);
    xfer.xferInt(wealthy);
    xfer.xferInt(poor);
    xfer.xferUnsignedInt(forceIdleFrames);
    for (float* value :
         {&structuresWealthyRate, &teamsWealthyRate, &structuresPoorRate, &teamsPoorRate, &teamResourcesToStart,
          &guardInnerModifierAI, &guardOuterModifierAI, &guardInnerModifierHuman, &guardOuterModifierHuman})
        xfer.xferReal(*value);
    for (uint32_t* value : {&guardChaseUnitsFrames, &guardEnemyScanRate, &guardEnemyReturnScanRate})
        xfer.xferUnsignedInt(*value);
    for (float* value : {&alertRangeModifier, &aggressiveRangeModifier, &attackPriorityDistanceModifier,
                         &maxRecruitRadius, &skirmishBaseDefenseExtraDistance, &repulsedDistance})
        xfer.xferReal(*value);
    xfer.xferBool(enableRepulsors);
}

// Carries a version only; the tuning values are not written to the save.
void TAiData::xfer(Xfer& xfer)
{
    XferVersion version = AI_DATA_VERSION;
    xfer.xferVersion(version, AI_DATA_VERSION);
}

// ---- AI

AI::AI() : m_pathfinder(std::make_unique<GridPathfinder>()), m_data(new TAiData)
{
    // The pathfinder and the first data block exist by now, so a block parsed through this
    // registration finds somewhere to go. That first block is the base that reset returns to.
    installDefinitionStore(TheAI, SlotRule::ALWAYS, this, {{AI_DATA_BLOCK, &readAiDataBlock}});
}

AI::~AI()
{
    destroyAllGroups();
    removeDefinitionStore(TheAI, this, AI_DATA_BLOCK);
    // Frees the overrides as well, since each block deletes its previous one.
    delete m_data;
}

void AI::init()
{
    // createGroup increments before use, so the first group gets id 1.
    m_nextGroupId = 0;
}

void AI::reset()
{
    m_pathfinder->reset();
    while (m_data->previous != nullptr) {
        TAiData* base = m_data->previous;
        // The destructor deletes the previous block too, so it has to be unlinked first or the
        // base would go with the override. With two overrides the loop runs twice and leaves the
        // base.
        m_data->previous = nullptr;
        delete m_data;
        m_data = base;
    }
    // The groups go before the counter restarts, so no surviving group can share an id with a new
    // one.
    destroyAllGroups();
    m_nextFormationId = 1;
    m_nextGroupId = 0;
}

void AI::writeStatistics(uint32_t frame)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->aiEventLog().writeAiStatistics(frame);
}

// The path queue is worked off before the players run, so anything they queue during this call
// waits for the next update.
void AI::update()
{
    m_pathfinder->processPathfindQueue();
    if (ThePlayerList != nullptr)
        ThePlayerList->update();
}

// Answers null until the map is ready, so callers have to check the result. The methods of this
// class use m_pathfinder directly and are not held back by that.
Pathfinder* AI::getPathfinder()
{
    return m_pathfinder->isMapReady() ? m_pathfinder.get() : nullptr;
}

void AI::crc(Xfer& xfer)
{
    m_pathfinder->crcPathfinder(xfer);
    // Runs from the newest override down to the base, with a marker for each block, so a different
    // number of overrides also changes the sum.
    for (TAiData* data = m_data; data != nullptr; data = data->previous) {
        AsciiString marker("MARKER:TAiData");
        xfer.xferAsciiString(marker);
        data->crc(xfer);
    }
    for (AIGroup* group : m_groups) {
        AsciiString marker("MARKER:AIGroup");
        xfer.xferAsciiString(marker);
        group->crc(xfer);
    }
}

void AI::xfer(Xfer& xfer)
{
    XferVersion version = AI_VERSION;
    xfer.xferVersion(version, AI_VERSION);
    // A version 1 record ends here; the groups and counters then stay as they are.
    if (version < 2)
        return;
    m_pathfinder->xferPathfinder(xfer);
    // Held in a local because createGroup raises the member while groups are loaded. If the save
    // holds 12 and three groups, the member is set to 12 at the end and the next group gets 13.
    uint32_t nextGroupId = m_nextGroupId;
    xfer.xferUnsignedInt(nextGroupId);
    // Written as raw bytes, so the size of this member is part of the save format.
    xfer.xferUser(&m_nextFormationId, sizeof(m_nextFormationId));
    uint32_t groupCount = static_cast<uint32_t>(m_groups.size());
    xfer.xferUnsignedInt(groupCount);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Checked before any group is allocated, so a damaged count cannot start a huge loop.
        if (groupCount > MAX_SAVED_GROUPS)
            throw SAVE_CODE_INVALID_DATA;
        // Appended to the groups there are; their ids come from the saves.
        for (uint32_t i = 0; i < groupCount; ++i)
            xfer.xferSnapshot(createGroup());
    } else {
        // Saved in list order, and loading appends, so the order that the checksum depends on is
        // kept.
        for (AIGroup* group : m_groups)
            xfer.xferSnapshot(group);
    }
    m_nextGroupId = nextGroupId;
}

// The list owns the group; the returned pointer is valid until removeGroup or destroyAllGroups
// deletes it.
AIGroup* AI::createGroup()
{
    auto* group = new AIGroup(++m_nextGroupId);
    m_groups.push_back(group);
    return group;
}

void AI::removeGroup(AIGroup* group)
{
    const auto entry = std::find(m_groups.begin(), m_groups.end(), group);
    // A pointer that is not in the list, null included, is ignored and not deleted.
    if (entry == m_groups.end())
        return;
    m_groups.erase(entry);
    delete group;
}

AIGroup* AI::findGroup(uint32_t id) const
{
    for (AIGroup* group : m_groups)
        if (group->getID() == id)
            return group;
    return nullptr;
}

void AI::destroyAllGroups()
{
    // Each group leaves the list before it is deleted, and the end is looked up afresh on every
    // pass, so the loop stays valid even if the list changes during a delete.
    while (!m_groups.empty()) {
        AIGroup* group = m_groups.back();
        m_groups.pop_back();
        delete group;
    }
}

// Builds a deep copy of the top block and makes it the new top, so later parsing changes the copy
// and leaves the base intact.
void AI::pushDataOverride()
{
    auto copy = std::make_unique<TAiData>();
    // Copies only the plain values. Copying the list heads as well would leave two blocks owning
    // the same records.
    static_cast<TAiDataValues&>(*copy) = *m_data;
    // Points at the link to fill next, which appends without a search and keeps the order of the
    // source.
    AISideInfo** infoTail = &copy->sideInfos;
    for (const AISideInfo* info = m_data->sideInfos; info != nullptr; info = info->next) {
        auto* made = new AISideInfo;
        static_cast<AISideValues&>(*made) = *info;
        *infoTail = made;
        infoTail = &made->next;
    }
    AISideBuildList** listTail = &copy->buildLists;
    for (const AISideBuildList* list = m_data->buildLists; list != nullptr; list = list->next) {
        auto* made = new AISideBuildList(list->side);
        *listTail = made;
        listTail = &made->next;
        if (list->buildList != nullptr)
            made->buildList = list->buildList->duplicate();
    }
    // Linked last on purpose: if an allocation above throws, the unfinished copy is destroyed, and
    // with this link set it would delete the live data too.
    copy->previous = m_data;
    m_data = copy.release();
}

const FieldParse* AI::getDataFieldParse()
{
    return DataFields;
}

void AI::parseAiDataBlock(INI& ini)
{
    if (TheAI == nullptr) {
        // The block still has to be consumed, so that the reader goes on after it.
        skipBlock(ini, AI_DATA_BLOCK);
        return;
    }
    if (ini.getLoadMode() == INI_LOAD_OVERRIDE)
        TheAI->pushDataOverride();
    // Fields the block does not name keep their values; in an override those are the copied ones.
    ini.parseFields(static_cast<TAiDataValues*>(TheAI->m_data), DataFields);
}

void AI::parseSideInfo(INI& ini, void* instance, void*, const void*)
{
    TAiData& data = dataOf(instance);
    const AsciiString side = ini.nextToken();
    // A side named again is updated in place, so its unnamed fields stay. Build lists differ: a
    // repeated one replaces the old entries.
    AISideInfo* info = data.findSideInfo(side);
    if (info == nullptr) {
        info = new AISideInfo;
        info->next = data.sideInfos;
        data.sideInfos = info;
    }
    info->side = side;
    ini.parseFields(static_cast<AISideValues*>(info), SideInfoFields);
}

void AI::parseSkirmishBuildList(INI& ini, void* instance, void*, const void*)
{
    TAiData& data = dataOf(instance);
    // Held by a unique_ptr until the block is read, so an exception in the parser leaks nothing
    // and leaves the data unchanged.
    std::unique_ptr<AISideBuildList> list(new AISideBuildList(AsciiString(ini.nextToken())));
    ini.parseFields(list.get(), BuildListFields);
    data.addSideBuildList(list.release());
}

void AI::parseSkillSet(INI& ini, void*, void* store, const void*)
{
    auto* skillSet = static_cast<AISkillSet*>(store);
    // A set named again starts empty and replaces the old one. This matters in overrides, where
    // the copied set is already filled.
    skillSet->count = 0;
    ini.parseFields(skillSet, SkillSetFields);
}

void AI::parseSkillSetScience(INI& ini, void* instance, void*, const void*)
{
    auto* skillSet = static_cast<AISkillSet*>(instance);
    // The name is read before any check, so a dropped entry is still consumed. Entries past
    // MAX_SCIENCES are ignored.
    const AsciiString name = ini.nextToken();
    if (skillSet->count >= AISkillSet::MAX_SCIENCES || TheScienceStore == nullptr)
        return;
    // An unknown name, and a science that cannot be bought, keep nothing.
    const ScienceType science = TheScienceStore->scienceFromName(name);
    if (TheScienceStore->findScienceInfo(science) == nullptr || TheScienceStore->purchaseCost(science) == 0)
        return;
    // The old count is the slot: with two sciences stored, the new one goes to index 2 and the
    // count becomes 3.
    skillSet->sciences[static_cast<std::size_t>(skillSet->count++)] = science;
}
