// GamePlayer: queries over all of the player's members, its build-list entries, the orders scripts
// give to all of its units, and the ten hotkey squads with the current selection.

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace {

// Every member of the player's teams, in prototype, team and member order, taken before an order
// can change the lists.
std::vector<Object*> allMembersOf(const GamePlayer& player)
{
    std::vector<Object*> members;
    for (const TeamPrototype* prototype : player.getTeamPrototypes())
        prototype->forEachMember([&members](Object& member) { members.push_back(&member); });
    return members;
}

// Null when the object has no AI or its AI takes no commands; callers skip such members.
AICommandInterface* ordersOf(const Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// Filters id lists that may name objects already gone; without game logic no id counts as live.
bool isLiveObject(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr && TheGameLogic->findObjectByID(id) != nullptr;
}

} // namespace

// --- Queries ---

int32_t GamePlayer::countBuildings() const
{
    int32_t count = 0;
    for (const TeamPrototype* prototype : m_teamPrototypes)
        count += prototype->countBuildings();
    return count;
}

int32_t GamePlayer::countObjects(const KindOfMaskType& required, const KindOfMaskType& forbidden) const
{
    int32_t count = 0;
    for (const TeamPrototype* prototype : m_teamPrototypes)
        count += prototype->countObjectsByKindOf(required, forbidden);
    return count;
}

// Stops at the first prototype that says yes; a player without prototypes gets false.
bool GamePlayer::hasAnyPrerequisiteObject() const
{
    return std::any_of(m_teamPrototypes.begin(), m_teamPrototypes.end(),
                       [](const TeamPrototype* prototype) { return prototype->hasAnyPrerequisiteObject(); });
}

bool GamePlayer::hasAnyBuildings(const KindOfMaskType& kinds) const
{
    return std::any_of(m_teamPrototypes.begin(), m_teamPrototypes.end(),
                       [&kinds](const TeamPrototype* prototype) { return prototype->hasAnyBuildings(kinds); });
}

Object* GamePlayer::findAnyObjectOfType(const ThingTemplate* thing) const
{
    if (thing == nullptr)
        return nullptr;
    // Returns the first fit in team order, not the nearest. Dead, unfinished and sold objects do
    // not count.
    for (Object* member : allMembersOf(*this)) {
        const ThingTemplate* type = member->resolvedTemplate();
        if (!member->isEffectivelyDead() && type != nullptr && type->isSameTypeAs(thing) &&
            !member->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) && !member->testStatus(OBJECT_STATUS_SOLD))
            return member;
    }
    return nullptr;
}

Object* GamePlayer::findClosestObjectMatching(const Object* object, const KindOfMaskType& required,
                                              const KindOfMaskType& forbidden) const
{
    if (object == nullptr)
        return nullptr;
    Object* best = nullptr;
    // Distances are compared squared and in the ground plane only: offsets 3 and 4 give 25 and
    // beat 6 and 0 with 36. On a tie the earlier member stays. `object` itself is not left out, so
    // if it is a matching member it is found at distance 0.
    float bestDistance = std::numeric_limits<float>::max();
    for (Object* member : allMembersOf(*this)) {
        if (!member->matchesKindOfMasks(required, forbidden))
            continue;
        const float dx = member->getPosition()->x - object->getPosition()->x;
        const float dy = member->getPosition()->y - object->getPosition()->y;
        const float distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = member;
            bestDistance = distance;
        }
    }
    return best;
}

Object* GamePlayer::findNaturalCommandCenter() const
{
    static const KindOfType commandCenter = KindOfMaskType::bitOf("COMMANDCENTER");
    // The template's default owning side must be this player's own side, so a command center taken
    // over from another side is passed over.
    for (Object* member : allMembersOf(*this))
        if (member->hasKindOf(commandCenter) && !member->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) &&
            !member->testStatus(OBJECT_STATUS_SOLD) && member->getTemplate()->getDefaultOwningSide() == m_side)
            return member;
    return nullptr;
}

void GamePlayer::healAllObjects()
{
    for (Object* member : allMembersOf(*this))
        member->healCompletely();
}

// --- Build list ---

void GamePlayer::addBuildListEntryForObject(const Object& object)
{
    // Describes a building that already stands: it carries the object's id and no rebuilds. The
    // new entry becomes the head of the list, so the latest addition comes first.
    auto* entry = new BuildListInfo();
    entry->templateName = object.getTemplate()->getName();
    entry->location = *object.getPosition();
    entry->angle = object.getOrientation();
    entry->numRebuilds = 0;
    entry->objectID = object.getID();
    entry->setNext(m_buildList);
    m_buildList = entry;
}

void GamePlayer::addToPriorityBuildList(const AsciiString& templateName, const Coord3D& position, float angle)
{
    // Unlike an entry made for an existing object, this one is given no object id; it is marked as
    // priority, allows one rebuild and goes to the head, ahead of all earlier entries.
    auto* entry = new BuildListInfo();
    entry->templateName = templateName;
    entry->location = position;
    entry->angle = angle;
    entry->priorityBuild = true;
    entry->numRebuilds = 1;
    entry->setNext(m_buildList);
    m_buildList = entry;
}

// --- Orders ---

void GamePlayer::setUnitsShouldHunt(bool hunt, CommandSourceType source)
{
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    static const KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    static const KindOfType ignoresSelectAll = KindOfMaskType::bitOf("IGNORES_SELECT_ALL");
    // The flag is stored for the player as a whole, even if no member below takes the order.
    m_unitsShouldHunt = hunt;
    for (Object* member : allMembersOf(*this)) {
        // Dozers, harvesters and units kept out of select-all stay in their groups and keep their
        // current orders.
        if (member->hasKindOf(dozer) || member->hasKindOf(harvester) || member->hasKindOf(ignoresSelectAll))
            continue;
        // The unit leaves its group before it gets its own order. With `hunt` false the order is
        // to idle, so the same method also calls the hunt off.
        member->leaveGroup();
        if (AICommandInterface* orders = ordersOf(*member))
            orders->dispatchCommand(AICommandRecord(hunt ? AICMD_HUNT : AICMD_IDLE, source));
    }
}

void GamePlayer::evacuateAllStructures(CommandSourceType source)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    for (Object* member : allMembersOf(*this))
        if (member->hasKindOf(structure))
            if (AICommandInterface* orders = ordersOf(*member))
                orders->dispatchCommand(AICommandRecord(AICMD_EVACUATE, source));
}

// The two directions are not mirror images: `idle` true gives an order to each mobile unit that
// takes commands, while false touches only supply trucks that are idle at that moment.
void GamePlayer::idleAllUnits(bool idle)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    for (Object* member : allMembersOf(*this)) {
        if (member->hasKindOf(structure))
            continue;
        AIUpdateInterface* ai = member->getAI();
        if (ai == nullptr)
            continue;
        if (idle) {
            if (AICommandInterface* orders = ordersOf(*member)) {
                // Idling is done as a move to the spot where the unit already stands, which takes
                // the place of its previous order.
                AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT);
                move.position = *member->getPosition();
                orders->dispatchCommand(move);
            }
            continue;
        }
        // Idle supply trucks go back to their route.
        if (SupplyTruckAIInterface* truck = ai->isIdle() ? ai->getSupplyTruckInterface() : nullptr)
            truck->setWantsSupplyRun(true);
    }
}

void GamePlayer::garrisonAllUnits(CommandSourceType source)
{
    if (ThePartitionManager == nullptr)
        return;
    static const KindOfType structureBit = KindOfMaskType::bitOf("STRUCTURE");
    KindOfMaskType structures;
    structures.set(structureBit);
    PartitionFilterAcceptByKindOf onlyStructures(structures, KindOfMaskType());
    // The filter array has to end with a null entry, which marks where it stops.
    PartitionFilter* filters[] = {&onlyStructures, nullptr};
    std::vector<Object*> candidates;
    // The candidates are structures of any owner, sorted by distance from this one fixed point
    // rather than from each unit. All members therefore try them in the same order and fill the
    // first suitable ones before later ones.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        {50.0f, 50.0f, 50.0f}, 1.0e9f, FROM_CENTER_3D, filters, ITER_SORTED_NEAR_TO_FAR));
    if (found != nullptr)
        for (Object* structure = found->first(); structure != nullptr; structure = found->next())
            candidates.push_back(structure);
    if (candidates.empty())
        return;
    // The player's own bit as used in the entered mask; player 3 has 0x0008.
    const uint16_t ownBit = static_cast<uint16_t>(1u << m_index);
    // Counts the units ordered into each structure during this call, since a unit that is still on
    // its way is not yet in the container's own count.
    std::map<ObjectID, int32_t> sent;
    for (Object* member : allMembersOf(*this)) {
        AICommandInterface* orders = ordersOf(*member);
        if (orders == nullptr)
            continue;
        for (Object* structure : candidates) {
            ContainModuleInterface* contain = structure->getContain();
            // A structure that someone else has entered is skipped, even if this player is in it
            // too. An empty one, or one with only this player's units, stays a candidate.
            const uint16_t entered = contain != nullptr ? contain->getPlayersEnteredMask() : 0;
            if (entered != 0 && entered != ownBit)
                continue;
            if (TheActionManager == nullptr ||
                !TheActionManager->canEnterObject(member, structure, source, ENTER_NORMAL))
                continue;
            // Room left after the members already sent there.
            const int32_t room =
                contain != nullptr ? contain->getContainMax() - static_cast<int32_t>(contain->getContainCount()) : 0;
            int32_t& already = sent[structure->getID()];
            // With a maximum of 5 and 3 inside, room is 2: two members are sent and the third
            // tries the next structure. A maximum of zero or less sets no limit here.
            if (contain != nullptr && contain->getContainMax() > 0 && already >= room)
                continue;
            ++already;
            AICommandRecord enter(AICMD_ENTER, source);
            enter.object = structure;
            orders->dispatchCommand(enter);
            // One order per member; without this the unit would be sent on to further structures
            // and use up their room as well.
            break;
        }
    }
}

void GamePlayer::sellEverything()
{
    static const char* const sellable[] = {
        "FS_FACTORY",     "FS_BASE_DEFENSE",    "FS_TECHNOLOGY",    "FS_SUPPLY_DROPZONE",
        "FS_SUPERWEAPON", "FS_BLACK_MARKET",    "FS_SUPPLY_CENTER", "FS_STRATEGY_CENTER",
        "FS_FAKE",        "FS_INTERNET_CENTER", "FS_ADVANCED_TECH", "FS_BARRACKS",
        "FS_WARFACTORY",  "FS_AIRFIELD",        "COMMANDCENTER",    "FS_POWER"};
    // Built once, on the first call, from the names above; later calls reuse the mask.
    static const KindOfMaskType kinds = [] {
        KindOfMaskType mask;
        for (const char* name : sellable)
            mask.set(KindOfMaskType::bitOf(name));
        return mask;
    }();
    if (TheBuildAssistant == nullptr)
        return;
    // One matching kind is enough for a sale; members with none of the listed kinds are kept.
    for (Object* member : allMembersOf(*this))
        if (member->hasAnyKindOf(kinds))
            TheBuildAssistant->sellObject(member);
}

// Works on the members that exist now; objects of this type made later are not affected by the
// call. The type name must match exactly.
void GamePlayer::setObjectsOfTypeEnabled(const AsciiString& typeName, bool enable)
{
    for (Object* member : allMembersOf(*this)) {
        const ThingTemplate* type = member->resolvedTemplate();
        if (type != nullptr && type->getName() == typeName)
            member->setScriptStatus(Object::SCRIPT_STATUS_DISABLED, !enable);
    }
}

// --- Squads and selection ---

void GamePlayer::resetSquads()
{
    // Has to run before the squads and the selection are used: selection methods use
    // m_currentSelection without a null check, and createHotkeySquad does the same with each squad
    // it searches.
    for (auto& squad : m_hotkeySquads)
        squad = std::make_unique<Squad>();
    m_currentSelection = std::make_unique<Squad>();
}

Squad* GamePlayer::getHotkeySquad(int32_t number) const
{
    // Null for a number out of range, and also for a valid one before resetSquads has run. Callers
    // take null as nothing to do.
    return number >= 0 && number < HOTKEY_SQUAD_COUNT ? m_hotkeySquads[static_cast<std::size_t>(number)].get()
                                                      : nullptr;
}

int32_t GamePlayer::getSquadNumberForObject(const Object& object) const
{
    // The lowest number wins if several squads hold the object, which can happen because
    // setHotkeyTeam does not take ids out of other squads.
    for (int32_t i = 0; i < HOTKEY_SQUAD_COUNT; ++i)
        if (m_hotkeySquads[static_cast<std::size_t>(i)] != nullptr &&
            m_hotkeySquads[static_cast<std::size_t>(i)]->contains(&object))
            return i;
    return -1;
}

void GamePlayer::createHotkeySquad(int32_t number, const std::vector<ObjectID>& ids)
{
    Squad* squad = getHotkeySquad(number);
    if (squad == nullptr)
        return;
    // The old members go first, so a list with no live objects leaves the squad empty.
    squad->clear();
    for (ObjectID id : ids) {
        Object* object = TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
        if (object == nullptr)
            continue;
        // An object belongs to one squad at a time here, so it is taken out of all of them,
        // including the target. That also handles duplicates: with ids 7, 7 the second pass
        // removes 7 and adds it again, leaving one entry. The inner loop repeats in case a squad
        // holds the object more than once.
        for (auto& other : m_hotkeySquads)
            while (other->contains(object))
                other->removeObject(object);
        squad->addObject(object);
    }
}

void GamePlayer::selectHotkeySquad(int32_t number)
{
    Squad* squad = getHotkeySquad(number);
    if (squad == nullptr)
        return;
    markSelectionChanged();
    // An empty squad still clears the selection; it just does not count as a control group use
    // below.
    m_currentSelection->clear();
    const std::vector<Object*> members = squad->collectLiveMembers();
    for (Object* member : members)
        m_currentSelection->addObject(member);
    if (!members.empty())
        addControlGroupUse();
}

void GamePlayer::addHotkeySquadToSelection(int32_t number)
{
    Squad* squad = getHotkeySquad(number);
    if (squad == nullptr)
        return;
    markSelectionChanged();
    // Extends the selection instead of replacing it, and adds no control group use, unlike
    // selectHotkeySquad.
    for (Object* member : std::vector<Object*>(squad->collectLiveMembers()))
        m_currentSelection->addObject(member);
}

void GamePlayer::setCurrentSelection(AIGroup* group)
{
    markSelectionChanged();
    // A null group therefore means an empty selection. The group's ids are taken as they are; the
    // overload with an id list checks that each one is live.
    m_currentSelection->clear();
    if (group != nullptr)
        for (ObjectID id : group->memberIds())
            m_currentSelection->addObjectId(id);
}

void GamePlayer::addAIGroupToCurrentSelection(AIGroup* group)
{
    // The change frame is stamped even when the group is null and nothing is added.
    markSelectionChanged();
    if (group != nullptr)
        for (ObjectID id : group->memberIds())
            m_currentSelection->addObjectId(id);
}

void GamePlayer::getCurrentSelectionAsAIGroup(AIGroup* group)
{
    // Collecting forgets the ids of objects that are gone, whatever the group.
    const std::vector<Object*> members = m_currentSelection->collectLiveMembers();
    if (group == nullptr)
        return;
    for (Object* member : members)
        group->addMember(member);
}

void GamePlayer::markSelectionChanged()
{
    // Records the logic frame of the latest selection change, or 0 when there is no game logic.
    m_selectionChangeFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

std::vector<ObjectID> GamePlayer::getCurrentSelection() const
{
    return m_currentSelection->getMemberIds();
}

void GamePlayer::setCurrentSelection(const std::vector<ObjectID>& ids)
{
    markSelectionChanged();
    m_currentSelection->clear();
    // Ids of objects that no longer exist are dropped, so the selection can end up shorter than
    // the list, or empty.
    for (ObjectID id : ids)
        if (isLiveObject(id))
            m_currentSelection->addObjectId(id);
}

// False leaves `ids` untouched; an existing but empty squad gives true and an empty list.
bool GamePlayer::getHotkeyTeam(int32_t number, std::vector<ObjectID>& ids) const
{
    const Squad* squad = getHotkeySquad(number);
    if (squad == nullptr)
        return false;
    ids = squad->getMemberIds();
    return true;
}

void GamePlayer::setHotkeyTeam(int32_t number, const std::vector<ObjectID>& ids)
{
    Squad* squad = getHotkeySquad(number);
    if (squad == nullptr)
        return;
    // Replaces the squad with the live ids in the given order. Unlike createHotkeySquad it leaves
    // the other squads alone and does not remove duplicates itself.
    squad->clear();
    for (ObjectID id : ids)
        if (isLiveObject(id))
            squad->addObjectId(id);
}

// --- Handed on to the computer opponent ---

bool GamePlayer::computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t playerIndex,
                                          float radius)
{
    // Without a computer opponent the call stops at the first test: the result is false and
    // `position` is not written. The other forwarding methods treat a missing opponent in the same
    // way, as a no-op, false or null, with isSupplySourceSafe as the exception.
    return m_computerOpponent && m_computerOpponent->computeSuperweaponTarget(power, position, playerIndex, radius);
}

bool GamePlayer::checkBridges(Object* unit, const Waypoint* path)
{
    return m_computerOpponent && m_computerOpponent->checkBridges(unit, path);
}

bool GamePlayer::getAIBaseCenter(Coord3D* center) const
{
    return m_computerOpponent && m_computerOpponent->getBaseCenter(center);
}

void GamePlayer::repairStructure(ObjectID structure)
{
    if (m_computerOpponent)
        m_computerOpponent->repairStructure(structure);
}

void GamePlayer::installComputerOpponent(std::unique_ptr<AIPlayer> opponent)
{
    // The player takes ownership and the previous opponent is destroyed. Passing null removes the
    // opponent, after which the forwarding methods give their fallback results.
    m_computerOpponent = std::move(opponent);
}

void GamePlayer::buildSpecificAITeam(TeamPrototype* prototype)
{
    if (m_computerOpponent)
        m_computerOpponent->buildSpecificAITeam(prototype, true);
}

void GamePlayer::recruitSpecificAITeam(TeamPrototype* prototype, float radius)
{
    if (m_computerOpponent)
        m_computerOpponent->recruitSpecificAITeam(prototype, radius);
}

void GamePlayer::buildAIBaseDefense(bool flank)
{
    if (m_computerOpponent)
        m_computerOpponent->buildAIBaseDefense(flank);
}

void GamePlayer::buildAIBaseDefenseStructure(const AsciiString& name, bool flank)
{
    if (m_computerOpponent)
        m_computerOpponent->buildAIBaseDefenseStructure(name, flank);
}

void GamePlayer::buildSpecificAIBuilding(const AsciiString& name)
{
    if (m_computerOpponent)
        m_computerOpponent->buildSpecificAIBuilding(name);
}

void GamePlayer::buildBySupplies(int32_t minimumCash, const AsciiString& name)
{
    if (m_computerOpponent)
        m_computerOpponent->buildBySupplies(minimumCash, name);
}

void GamePlayer::buildSpecificBuildingNearestTeam(const AsciiString& name, const Team* team)
{
    if (m_computerOpponent)
        m_computerOpponent->buildSpecificBuildingNearestTeam(name, team);
}

void GamePlayer::buildUpgrade(const AsciiString& name)
{
    if (m_computerOpponent)
        m_computerOpponent->buildUpgrade(name);
}

bool GamePlayer::calcClosestConstructionZoneLocation(const ThingTemplate* thing, Coord3D* position)
{
    return m_computerOpponent && m_computerOpponent->calcClosestConstructionZoneLocation(thing, position);
}

void GamePlayer::guardSupplyCenter(Team* team, int32_t minimumCash)
{
    if (m_computerOpponent)
        m_computerOpponent->guardSupplyCenter(team, minimumCash);
}

void GamePlayer::setTeamDelay(int32_t delay)
{
    if (m_computerOpponent)
        m_computerOpponent->setTeamDelay(delay);
}

void GamePlayer::selectSkillset(int32_t skillset)
{
    if (m_computerOpponent)
        m_computerOpponent->selectSkillset(skillset);
}

Player* GamePlayer::getAIEnemy()
{
    // Null can mean either that there is no computer opponent or that the opponent named no enemy.
    return m_computerOpponent ? m_computerOpponent->getAIEnemy() : nullptr;
}

Player* GamePlayer::getCurrentAIEnemy() const
{
    return m_computerOpponent ? m_computerOpponent->getCurrentAIEnemy() : nullptr;
}

bool GamePlayer::isSupplySourceAttacked() const
{
    return m_computerOpponent && m_computerOpponent->isSupplySourceAttacked();
}

bool GamePlayer::isSupplySourceSafe(int32_t minimumCash) const
{
    // The default is reversed here: a player without a computer opponent gets true, so a caller
    // that waits for this condition is not held up.
    return !m_computerOpponent || m_computerOpponent->isSupplySourceSafe(minimumCash);
}

void GamePlayer::newMap()
{
    // Does nothing for a player without an opponent, so the opponent must be installed before this
    // call to start on the map.
    if (m_computerOpponent)
        m_computerOpponent->newMap();
}
