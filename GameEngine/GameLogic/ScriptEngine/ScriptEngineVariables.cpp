// The script engine's counters, flags and timers, attack priority sets, object-type lists, named
// permanent reveals and lost-object counts.
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"

#include <algorithm>
#include <string>

namespace {

// Index of the first record from 1 named `name`, else the next free record (named and counted),
// else 0 when all are in use.
template <typename Record, std::size_t N>
int32_t findOrCreate(std::array<Record, N>& records, int32_t& used, const AsciiString& name)
{
    // Index 0 is kept out of the search because callers read it as "no record", so a name stored
    // there would never be found. The scan is linear and stops at `used`, the first index not yet
    // handed out.
    for (int32_t i = 1; i < used; ++i)
        if (records[static_cast<std::size_t>(i)].name == name)
            return i;
    // With N = 4 and used = 4, records 1 to 3 are taken and a new name gets 0. The test has to
    // come before the write below, which would otherwise index one past the array.
    if (used >= static_cast<int32_t>(N))
        return 0;
    records[static_cast<std::size_t>(used)].name = name;
    // The old value is the index of the record just named; the increment then makes that record
    // visible to later searches. With used = 5 the caller gets 5 and used becomes 6.
    return used++;
}

// Remembers a name's index in the parameter's own intValue, so a script element evaluated
// repeatedly searches by name only when the remembered index does not fit. Returns 0 when the
// element lacks the slot or the table is full, so callers have to treat 0 as no record.
template <typename Record, std::size_t N>
int32_t cachedIndex(ParameterSlots& element, int32_t slot, std::array<Record, N>& records, int32_t& used)
{
    Parameter* parameter = element.getParameter(slot);
    if (parameter == nullptr)
        return 0;
    const int32_t cached = parameter->intValue;
    // The remembered number is trusted only if it lies in 1 to used - 1 and the record there still
    // bears the parameter's name. With used = 9, a cached 12 fails the range test before the array
    // is read, and a cached 5 whose record has another name falls through to the search. The range
    // tests must stay ahead of the name comparison, since they guard the subscript.
    if (cached > 0 && cached < used && records[static_cast<std::size_t>(cached)].name == parameter->string)
        return cached;
    // A result of 0 from a full table is stored as well, but it fails the cached > 0 test, so the
    // next call searches again.
    parameter->intValue = findOrCreate(records, used, parameter->string);
    return parameter->intValue;
}

} // namespace

// Adds the counter when the name is new, so even a mere lookup can use up a record. Code that only
// wants to read should go through getCounterByName, which adds nothing.
int32_t GameScriptEngine::findOrCreateCounter(const AsciiString& name)
{
    return findOrCreate(m_counters, m_numCounters, name);
}

int32_t GameScriptEngine::findOrCreateFlag(const AsciiString& name)
{
    return findOrCreate(m_flags, m_numFlags, name);
}

// Takes the element by non-const reference because the index found is written back into its
// parameter.
int32_t GameScriptEngine::counterIndex(ParameterSlots& element, int32_t parameter)
{
    return cachedIndex(element, parameter, m_counters, m_numCounters);
}

int32_t GameScriptEngine::flagIndex(ParameterSlots& element, int32_t parameter)
{
    return cachedIndex(element, parameter, m_flags, m_numFlags);
}

// Returns null for an unknown name and leaves the table as it was. Record 0 is skipped, so the
// result never points at the record that stands for "none".
const GameScriptEngine::Counter* GameScriptEngine::getCounterByName(const AsciiString& name) const
{
    for (int32_t i = 1; i < m_numCounters; ++i)
        if (m_counters[static_cast<std::size_t>(i)].name == name)
            return &m_counters[static_cast<std::size_t>(i)];
    return nullptr;
}

// On false, `value` keeps whatever the caller put there, so a caller that ignores the result must
// set it beforehand. This lets an unknown counter be told apart from one whose value is 0.
bool GameScriptEngine::getCounterValue(const AsciiString& name, int32_t& value) const
{
    const Counter* counter = getCounterByName(name);
    if (counter == nullptr)
        return false;
    value = counter->value;
    return true;
}

// Resets flags whose names are built from a fixed prefix and a player number. It compares against
// the flags in use instead of calling findOrCreateFlag, so names no script has mentioned take up
// no records.
void GameScriptEngine::clearTeamBuildingFlags()
{
    static const char* const prefixes[] = {"USA Team is Building",       "USA Air Team Is Building",
                                           "USA Inf Team Is Building",   "China Team is Building",
                                           "China Air Team Is Building", "China Inf Team Is Building",
                                           "ZUV Team is Building",       "ZUV Inf Team is Building"};
    for (const char* prefix : prefixes)
        for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
            // The number follows the prefix without a space: the first prefix with i = 3 gives
            // "USA Team is Building3". Scripts must spell their flags the same way to be reset
            // here.
            const AsciiString name((std::string(prefix) + std::to_string(i)).c_str());
            for (int32_t f = 1; f < m_numFlags; ++f)
                if (m_flags[static_cast<std::size_t>(f)].name == name)
                    m_flags[static_cast<std::size_t>(f)].value = false;
        }
}

// Searches from record 1, and adds a set only when `create` is true and there is room. Null
// therefore means either "unknown" (create false) or "table full" (create true), and callers have
// to test for it.
AttackPrioritySet* GameScriptEngine::findOrCreateAttackPrioritySet(const AsciiString& name, bool create)
{
    for (int32_t i = 1; i < m_numPrioritySets; ++i)
        if (m_prioritySets[static_cast<std::size_t>(i)].getName() == name)
            return &m_prioritySets[static_cast<std::size_t>(i)];
    // Set 0 counts towards the limit although the search skips it, because findAttackPrioritySet
    // hands it out as the fallback.
    if (!create || m_numPrioritySets >= MAX_ATTACK_PRIORITY_SETS)
        return nullptr;
    AttackPrioritySet& set = m_prioritySets[static_cast<std::size_t>(m_numPrioritySets++)];
    set.setName(name);
    return &set;
}

// Unlike findOrCreateAttackPrioritySet, this never returns null: an unknown name yields set 0. A
// caller cannot tell from the pointer alone that the name was missing unless it compares it with
// that set.
const AttackPrioritySet* GameScriptEngine::findAttackPrioritySet(const AsciiString& name) const
{
    for (int32_t i = 1; i < m_numPrioritySets; ++i)
        if (m_prioritySets[static_cast<std::size_t>(i)].getName() == name)
            return &m_prioritySets[static_cast<std::size_t>(i)];
    return &m_prioritySets[0];
}

// Slots 0, 1 and 2 hold the set's name, an object type or object-type list, and the priority. The
// set is found or added before the type is looked up, so it exists afterwards even if the type
// turns out to be unknown.
void GameScriptEngine::setAttackPriorityThing(ScriptAction& action)
{
    const AsciiString setName = ScriptParameters::textOf(action, 0);
    AttackPrioritySet* set = findOrCreateAttackPrioritySet(setName, true);
    if (set == nullptr) {
        debugMessage("***Error allocating attack priority set - fix or raise limit. ***");
        return;
    }
    const AsciiString typeName = ScriptParameters::textOf(action, 1);
    const int32_t priority = ScriptParameters::intOf(action, 2);
    // Starts with the name itself as a single type. If a list has that name, its members replace
    // the entry, so a list takes precedence over a type of the same name. For a list holding two
    // types, the loop below runs twice and the list's own name is not looked up.
    std::vector<AsciiString> names{typeName};
    if (const ObjectTypes* list = getObjectTypeList(typeName))
        names = list->typeNames();
    for (const AsciiString& name : names) {
        const ThingTemplate* thing = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
        // A missing factory is reported like an unknown type. The loop ends at the first bad name:
        // in a list of three whose second is unknown, the first keeps its new priority and the
        // third is not reached.
        if (thing == nullptr) {
            debugMessage("***Attempting to set attack priority on an invalid thing:***");
            debugMessage(setName);
            return;
        }
        set->setPriority(thing, priority);
    }
}

// Expands the kind into single templates at the moment the action runs: each template of that kind
// gets its own entry in the set. A later setAttackPriorityThing on the same set can then give one
// of those types a different priority, so the order of the actions matters.
void GameScriptEngine::setAttackPriorityKindOf(ScriptAction& action)
{
    AttackPrioritySet* set = findOrCreateAttackPrioritySet(ScriptParameters::textOf(action, 0), true);
    if (set == nullptr) {
        debugMessage("***Error allocating attack priority set - fix or raise limit. ***");
        return;
    }
    // A kind outside the table (a damaged script) changes nothing.
    const int32_t kind = ScriptParameters::intOf(action, 1);
    // The kind is a raw integer from the script, so its range is checked before it is cast to
    // KindOfType and passed to isKindOf.
    if (kind < 0 || kind >= KINDOF_COUNT || TheThingFactory == nullptr)
        return;
    const int32_t priority = ScriptParameters::intOf(action, 2);
    for (const ThingTemplate* thing = TheThingFactory->firstTemplate(); thing != nullptr;
         thing = thing->friend_getNextTemplate())
        if (thing->isKindOf(static_cast<KindOfType>(kind)))
            set->setPriority(thing, priority);
}

// Here the number sits in slot 1, not slot 2 as in the two methods above, because this action
// names no type or kind.
void GameScriptEngine::setDefaultAttackPriority(ScriptAction& action)
{
    AttackPrioritySet* set = findOrCreateAttackPrioritySet(ScriptParameters::textOf(action, 0), true);
    if (set == nullptr) {
        debugMessage("***Error allocating attack priority set - fix or raise limit. ***");
        return;
    }
    set->setDefaultPriority(ScriptParameters::intOf(action, 1));
}

// Null means no list has this name, which setAttackPriorityThing takes to mean a plain object
// type. The pointer is owned by m_objectTypeLists and dies when editObjectTypeList erases the
// list, so it should not be kept across edits.
const ObjectTypes* GameScriptEngine::getObjectTypeList(const AsciiString& name) const
{
    for (const auto& list : m_objectTypeLists)
        if (list->getListName() == name)
            return list.get();
    return nullptr;
}

// Keeps the rule that no empty list stays registered after an edit. A list comes into being with
// its first type and disappears with its last, after which getObjectTypeList returns null for the
// name again.
void GameScriptEngine::editObjectTypeList(const AsciiString& listName, const AsciiString& typeName, bool add)
{
    auto found = std::find_if(m_objectTypeLists.begin(), m_objectTypeLists.end(),
                              [&](const auto& list) { return list->getListName() == listName; });
    if (found == m_objectTypeLists.end()) {
        m_objectTypeLists.push_back(std::make_unique<ObjectTypes>(listName));
        // push_back can move the vector's storage and invalidate `found`, so the iterator is taken
        // afresh from the end.
        found = std::prev(m_objectTypeLists.end());
    }
    if (add)
        (*found)->addType(typeName);
    else
        (*found)->removeType(typeName);
    // This also covers removal from a list that did not exist: the list was created above, is
    // still empty here and goes away again. Erasing destroys the ObjectTypes object, so `found`
    // must not be used afterwards.
    if ((*found)->isEmpty())
        m_objectTypeLists.erase(found);
}

// The first reveal with a name wins and a later one is dropped silently. To change a reveal's
// waypoint, radius or player, remove the old record first. This only stores the record; the map
// changes when applyNamedReveal is called.
void GameScriptEngine::addNamedReveal(const NamedReveal& reveal)
{
    for (const NamedReveal& existing : m_namedReveals)
        if (existing.revealName == reveal.revealName)
            return;
    m_namedReveals.push_back(reveal);
}

bool GameScriptEngine::hasNamedReveal(const AsciiString& revealName) const
{
    return std::any_of(m_namedReveals.begin(), m_namedReveals.end(),
                       [&](const NamedReveal& reveal) { return reveal.revealName == revealName; });
}

// Shared by apply and undo so that both derive position, radius and player mask in the same way.
// The record holds names, not pointers, so the waypoint and player are looked up on each call. If
// either is missing, or there is no partition manager, nothing is revealed or undone.
void GameScriptEngine::applyReveal(const AsciiString& revealName, bool undo)
{
    for (const NamedReveal& reveal : m_namedReveals) {
        if (reveal.revealName != revealName)
            continue;
        const Waypoint* waypoint =
            TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(reveal.waypointName) : nullptr;
        const Player* player = findPlayer(reveal.playerName);
        if (waypoint == nullptr || player == nullptr || ThePartitionManager == nullptr)
            return;
        const Coord3D* at = waypoint->getLocation();
        // Turns the player index into a single bit: index 3 gives 1 << 3 = 8. The & 15 keeps the
        // shift between 0 and 15, so the bit fits the 16-bit mask.
        const auto mask = static_cast<uint16_t>(1u << (player->getPlayerIndex() & 15));
        if (undo)
            ThePartitionManager->undoRevealAreaForPlayerMask(at->x, at->y, reveal.radius, mask);
        else
            ThePartitionManager->revealAreaForPlayerMask(at->x, at->y, reveal.radius, mask);
        // addNamedReveal keeps names unique, so there is no second match to look for.
        return;
    }
}

void GameScriptEngine::applyNamedReveal(const AsciiString& revealName)
{
    applyReveal(revealName, false);
}

void GameScriptEngine::undoNamedReveal(const AsciiString& revealName)
{
    applyReveal(revealName, true);
}

// Drops the record without touching the map. undoNamedReveal needs that record for its position
// and radius, so a reveal that should also vanish from the map must be undone before it is
// removed. An unknown name is ignored.
void GameScriptEngine::removeNamedReveal(const AsciiString& revealName)
{
    const auto found = std::find_if(m_namedReveals.begin(), m_namedReveals.end(),
                                    [&](const NamedReveal& reveal) { return reveal.revealName == revealName; });
    if (found != m_namedReveals.end())
        m_namedReveals.erase(found);
}

// Returns 0 for an index out of range, for a player who is absent or not in play, and for a type
// with no entry. A stored count is therefore hidden, not deleted, while its player is out of play.
int32_t GameScriptEngine::getLostObjectCount(int32_t playerIndex, const AsciiString& type) const
{
    if (playerIndex < 0 || playerIndex >= MAX_PLAYERS)
        return 0;
    const Player* player = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(playerIndex) : nullptr;
    if (player == nullptr || !player->isInPlay())
        return 0;
    const auto& counts = m_lostObjectCounts[static_cast<std::size_t>(playerIndex)];
    // Uses find instead of operator[], which would insert an entry and cannot be called on a const
    // map.
    const auto found = counts.find(type);
    return found != counts.end() ? found->second : 0;
}

// Replaces the count instead of adding to it, and creates the entry if the type is new: setting 4
// and then 2 leaves 2. It does not ask whether the player is in play, since getLostObjectCount
// makes that test when reading. An index out of range is ignored.
void GameScriptEngine::setLostObjectCount(int32_t playerIndex, const AsciiString& type, int32_t count)
{
    if (playerIndex >= 0 && playerIndex < MAX_PLAYERS)
        m_lostObjectCounts[static_cast<std::size_t>(playerIndex)][type] = count;
}
