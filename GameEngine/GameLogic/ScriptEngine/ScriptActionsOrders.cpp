// Orders to whole teams and to single named units: waypoint paths, attacks, transports and
// buildings, guarding, hunting, facing and stopping, a weapon fired along a path and a unit's
// stopping distance; the sequential scripts of teams and units, started, stopped and held for a
// number of frames. Every order carries CMD_FROM_SCRIPT. A name that finds nothing ends the action
// without a message or a change; members and units without an AI are given no order.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"

#include <memory>
#include <string>
#include <utility>

namespace OrderActions {

using namespace ScriptActionType;
using ScriptActionSupport::orderTeamGroup;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Searches for buildings and capture targets cover the whole map.
constexpr float SEARCH_RADIUS = 1000000.0f;
// Guard orders from scripts use the normal guard mode.
constexpr int32_t GUARD_NORMAL = 0;
// The relationships a capture looks for: enemies and neutral objects.
constexpr int32_t CAPTURE_AFFILIATION =
    PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES | PartitionFilterPlayerAffiliation::AFFILIATION_NEUTRAL;
// The shortest stopping distance a script may set.
constexpr float MIN_STOPPING_DISTANCE = 0.5f;

GameTeam* findTeam(const AsciiString& name)
{
    return ScriptActionSupport::findGameTeam(name);
}
Object* findObject(const AsciiString& name)
{
    return ScriptActionSupport::objectNamed(name);
}

// Null stands both for an unknown area and for a missing script engine, so callers need a single
// test before they use the result.
const PolygonTrigger* findArea(const AsciiString& name)
{
    GameScriptEngine* engine = ScriptActionSupport::scriptEngine();
    return engine != nullptr ? engine->findTriggerArea(name) : nullptr;
}

// By exact name: the letter case counts.
const Waypoint* findWaypoint(const AsciiString& name)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(name) : nullptr;
}

// The waypoint carrying the path label (any letter case) nearest `from` in x and y.
const Waypoint* pathStart(const Coord3D& from, const AsciiString& label)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getClosestWaypointOnPath(from, label) : nullptr;
}

// The cast accepts a null pointer, so an object without an AI and an AI that does not offer the
// command interface both come back as null. issue() relies on this to drop a command quietly.
AICommandInterface* ordersOf(const Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// The partition filters take whole masks, so a single kind is wrapped in a mask with one bit set.
// To test one object directly, isKind() does the same lookup without building a mask.
KindOfMaskType kinds(const char* name)
{
    KindOfMaskType mask;
    mask.set(LogicHelpers::kindOf(name));
    return mask;
}

bool isKind(const Object& object, const char* name)
{
    return object.hasKindOf(LogicHelpers::kindOf(name));
}

// One bit per player index, in the form getPlayersEnteredMask() is compared with: index 0 gives 1,
// index 3 gives 8. The result has 16 bits, so only indexes 0 to 15 have a bit. Without a player
// the mask is 0, the same value an empty container reports, so a comparison of the two must keep
// that case in mind.
uint16_t playerBit(const Player* player)
{
    return player != nullptr ? static_cast<uint16_t>(1u << player->getPlayerIndex()) : 0;
}

// One command record of `kind` from the script to the object's AI (none without one).
void issue(Object& object, AICommandRecord command)
{
    if (AICommandInterface* orders = ordersOf(object))
        orders->dispatchCommand(command);
}

// Every command record built here starts from this function, which is what puts CMD_FROM_SCRIPT on
// it. Fields that the builders below do not set keep what the AICommandRecord constructor gives
// them.
AICommandRecord record(AICommandType kind)
{
    return AICommandRecord(kind, CMD_FROM_SCRIPT);
}

// The position is copied into the record, so a later move of the object or waypoint it came from
// does not alter the order. The meaning of `integer` depends on the command: guard orders pass the
// guard mode in it, while move and face orders leave it at 0.
AICommandRecord atPosition(AICommandType kind, const Coord3D& position, int32_t integer = 0)
{
    AICommandRecord command = record(kind);
    command.position = position;
    command.integer = integer;
    return command;
}

// A null object is a valid argument: the exit and evacuate orders name no target. The integer
// carries the number of shots for an attack and stays 0 for entering, leaving and facing.
AICommandRecord atObject(AICommandType kind, Object* object, int32_t integer = 0)
{
    AICommandRecord command = record(kind);
    command.object = object;
    command.integer = integer;
    return command;
}

// The record holds a pointer to the waypoint and not a copy, so the waypoint has to stay alive for
// as long as the command is in use.
AICommandRecord atWaypoint(AICommandType kind, const Waypoint* waypoint)
{
    AICommandRecord command = record(kind);
    command.waypoint = waypoint;
    return command;
}

// Does nothing for an object without an AI update. Callers choose the set before they issue the
// order, so that the order is carried out on the new locomotors.
void chooseLocomotor(Object& object, LocomotorSetType set)
{
    if (AIUpdate* ai = aiUpdateOf(&object))
        ai->chooseLocomotorSet(set);
}

// Used by the orders to move to a waypoint and to face something, each time before prepare() and
// the new command. The orders that follow a path do not call it.
void resetPathProgress(Object& object)
{
    if (AIUpdate* ai = aiUpdateOf(&object))
        ai->resetPathProgress();
}

// A unit about to take a single order: out of its AI group, on its normal locomotors.
void prepare(Object& unit)
{
    // Leaving the group comes first, so that the locomotor change and the order that follows
    // concern this unit alone. Orders that skip prepare(), such as hunting, stopping or
    // garrisoning, leave the unit's group membership as it is.
    unit.leaveGroup();
    chooseLocomotor(unit, LOCOMOTORSET_NORMAL);
}

// The plain mean of every member's position; false for a team without members.
bool teamCentre(const GameTeam& team, Coord3D& centre)
{
    // Members without an AI count too, and each member weighs the same: x positions of 10, 20 and
    // 60 give 30. The centre can therefore lie at a spot where no member stands.
    Coord3D sum{};
    int32_t count = 0;
    for (const Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        sum.x += member->getPosition()->x;
        sum.y += member->getPosition()->y;
        sum.z += member->getPosition()->z;
        ++count;
    }
    // Leaves before the division by zero and before `centre` is written, so a caller must not read
    // its variable when the result is false.
    if (count == 0)
        return false;
    const float n = static_cast<float>(count);
    centre = {sum.x / n, sum.y / n, sum.z / n};
    return true;
}

// Calls `visit` for the members that have an AI, in team order. Inside the visit getAI() is known
// to be non-null, which TEAM_STOP_AND_DISBAND uses without a further test.
template <typename Visit>
void eachMemberWithAI(const GameTeam& team, Visit&& visit)
{
    for (Object* member = team.getFirstMember(); member != nullptr;) {
        // The successor is read before the visit, so the walk goes on even if the visit changes
        // the visited member's place in the team list. A visit must not remove the following
        // member, because that pointer is already held.
        Object* next = member->getNextTeamMember();
        if (member->getAI() != nullptr)
            visit(*member);
        member = next;
    }
}

// The team follows the labelled path from the waypoint nearest its centre: each member on its own
// or as one team, along the path or exactly on it.
void followPath(GameTeam& team, const AsciiString& label, bool asTeam, bool exact)
{
    // The centre and the start are worked out once for the whole group, so all members are sent to
    // the same first waypoint. If the team has no members or no waypoint carries the label, the
    // group gets no order. The lambda refers to the parameters of followPath() and is only valid
    // during this call.
    orderTeamGroup(team, [&](AIGroup& group) {
        Coord3D centre;
        if (!teamCentre(team, centre))
            return;
        const Waypoint* start = pathStart(centre, label);
        if (start == nullptr)
            return;
        // Two independent flags select one of four group calls: `exact` picks the pair and
        // `asTeam` the member of the pair. With exact false and asTeam true, for example, the call
        // is groupFollowWaypointPathAsTeam.
        if (exact)
            asTeam ? group.groupFollowWaypointPathAsTeamExact(start, CMD_FROM_SCRIPT)
                   : group.groupFollowWaypointPathExact(start, CMD_FROM_SCRIPT);
        else
            asTeam ? group.groupFollowWaypointPathAsTeam(start, CMD_FROM_SCRIPT)
                   : group.groupFollowWaypointPath(start, CMD_FROM_SCRIPT);
    });
}

// The approach path "<name><start position + 1>" of the current player's enemy, nearest the team's
// centre; null without members, enemy or such a waypoint.
const Waypoint* approachPathStart(const GameTeam& team, const AsciiString& pathName)
{
    // A non-null result proves several things at once: the script engine exists, the team has at
    // least one member and the enemy has been found. The skirmish rows lean on this when they use
    // the engine and the first member without testing them again.
    GameScriptEngine* engine = ScriptActionSupport::scriptEngine();
    Coord3D centre;
    if (engine == nullptr || !teamCentre(team, centre))
        return nullptr;
    // The enemy is asked for from the engine's current player and not from the owner of the team,
    // so the result depends on whose script is running.
    const auto* enemy = gamePlayerOf(engine->thisPlayersEnemy());
    if (enemy == nullptr)
        return nullptr;
    // The number is the enemy's start index plus one, added without a separator: the name "Center"
    // with index 0 looks for the label "Center1", with index 2 for "Center3". Path labels on the
    // map have to follow this pattern to be found.
    const std::string label = std::string(pathName.str()) + std::to_string(enemy->getMultiplayerStartIndex() + 1);
    return pathStart(centre, AsciiString(label.c_str()));
}

// Each member starts at the labelled waypoint nearest itself with the set and the order; the first
// member that finds none ends the action.
void wanderOrPanic(const GameTeam& team, const AsciiString& label, LocomotorSetType set, AICommandType kind)
{
    // Unlike followPath(), the start is sought per member. With members at x 0 and 100 and
    // waypoints at 10 and 80, the first starts at 10 and the second at 80, whereas the team centre
    // of 50 would send both to 80.
    for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        if (member->getAI() == nullptr)
            continue;
        const Waypoint* start = pathStart(*member->getPosition(), label);
        // This is a return and not a continue: members ordered earlier keep their orders, and
        // those further down the list get none.
        if (start == nullptr)
            return;
        // The set is changed only once a start is known, so a member that finds no waypoint keeps
        // its present locomotors.
        chooseLocomotor(*member, set);
        issue(*member, atWaypoint(kind, start));
    }
}

// Whether units of `player` may go into the building: it has a contain module, and unless it is an
// empty structure the players inside are exactly `player`.
bool admits(const Object& building, const Player* player)
{
    const ContainModuleInterface* contain = building.getContain();
    if (contain == nullptr)
        return false;
    // The mask has one bit for each player with units inside. For player index 2 the bit is 4: a
    // mask of 4 is accepted, while 6 also holds the bit of index 1 and is refused. An empty
    // structure has mask 0 and takes anyone. For a container that is not a structure the
    // comparison is made even at 0, so an empty one is refused to a player whose bit is not 0.
    const uint16_t inside = contain->getPlayersEnteredMask();
    if (!isKind(building, "STRUCTURE") || inside != 0)
        return inside == playerBit(player);
    return true;
}

// The members fill the nearest buildings that may be garrisoned, in team order: infantry with an
// AI take one place each, room carried on from building to building; other members are passed over.
void garrisonNearest(const GameTeam& team)
{
    // The first member stands for the whole team: distances are measured from it, its map status
    // is the one compared, and its kind decides which buildings are searched.
    Object* first = team.getFirstMember();
    if (first == nullptr || ThePartitionManager == nullptr)
        return;
    PartitionFilterAcceptByKindOf internetCentres(kinds("FS_INTERNET_CENTER"), KindOfMaskType());
    PartitionFilterGarrisonableByPlayer garrisonable(team.getControllingPlayer(), true, CMD_FROM_SCRIPT);
    PartitionFilterSameMapStatus sameMap(*first);
    PartitionFilterList<3> filters;
    // If the first member is a hacker, the search for the whole team is limited to internet
    // centres. Otherwise the garrison filter decides, with the team's controlling player.
    if (isKind(*first, "MONEY_HACKER"))
        filters.add(&internetCentres);
    else
        filters.add(&garrisonable);
    filters.add(&sameMap);
    // The iterator is owned here and released on every way out. It is declared after the filters,
    // which are passed by pointer, so it is destroyed before them; keep that order.
    const std::unique_ptr<SimpleObjectIterator> buildings(ThePartitionManager->iterateObjectsNearObject(
        *first, SEARCH_RADIUS, FROM_CENTER_2D, filters.get(), ITER_SORTED_NEAR_TO_FAR));
    if (buildings == nullptr)
        return;
    // `next` is the first member not yet dealt with. It lives outside the building loop, so that
    // each building goes on where the one before it stopped and no member is ordered twice.
    Object* next = first;
    for (Object* building = buildings->first(); building != nullptr && next != nullptr; building = buildings->next()) {
        const ContainModuleInterface* contain = building->getContain();
        if (contain == nullptr)
            continue;
        // Both numbers are widened to 64 bits before the subtraction, so a count above the maximum
        // gives a negative room instead of wrapping round to a huge one. With a maximum of 5 and a
        // count of 7 the room is -2 and the building is passed over.
        int64_t room =
            static_cast<int64_t>(contain->getContainMax()) - static_cast<int64_t>(contain->getContainCount());
        // Ends when the building is full or the team is used up. With three suitable members and
        // buildings with room for 2 and 5, the first two go to the nearer building and the third
        // to the other.
        for (; next != nullptr && room > 0; next = next->getNextTeamMember()) {
            // A skipped member uses up no room, but `next` still moves past it, so it is not
            // looked at again for a later building.
            if (next->getAI() == nullptr || !isKind(*next, "INFANTRY") || isKind(*next, "NO_GARRISON"))
                continue;
            issue(*next, atObject(AICMD_ENTER, building));
            --room;
        }
    }
}

// The first building near the unit whose contain module takes its player: a hacker looks only at
// internet centres, other units never at them. Free room plays no part.
Object* nearestGarrisonFor(const Object& unit)
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    // This filter is added for hackers as well, so a hacker's target must be both a structure and
    // an internet centre.
    PartitionFilterAcceptByKindOf structures(kinds("STRUCTURE"), KindOfMaskType());
    PartitionFilterSameMapStatus sameMap(unit);
    PartitionFilterAcceptByKindOf internetCentres(kinds("FS_INTERNET_CENTER"), KindOfMaskType());
    PartitionFilterRejectByKindOf noInternetCentres(kinds("FS_INTERNET_CENTER"), KindOfMaskType());
    PartitionFilterList<4> filters;
    filters.add(&structures);
    filters.add(&sameMap);
    if (isKind(unit, "MONEY_HACKER"))
        filters.add(&internetCentres);
    else
        filters.add(&noInternetCentres);
    const std::unique_ptr<SimpleObjectIterator> buildings(ThePartitionManager->iterateObjectsNearObject(
        unit, SEARCH_RADIUS, FROM_CENTER_2D, filters.get(), ITER_SORTED_NEAR_TO_FAR));
    if (buildings == nullptr)
        return nullptr;
    // Worked out once before the loop. The test below takes a building that is empty (mask 0) or
    // holds this player's units alone; a building shared with another player has further bits set
    // and fails the equality.
    const uint16_t bit = playerBit(unit.getControllingPlayer());
    for (Object* building = buildings->first(); building != nullptr; building = buildings->next()) {
        const ContainModuleInterface* contain = building->getContain();
        if (contain != nullptr && (contain->getPlayersEnteredMask() == 0 || contain->getPlayersEnteredMask() == bit))
            return building;
    }
    return nullptr;
}

// The named unit when it exists and has an AI (null otherwise).
Object* orderedUnit(const ScriptAction& action, int32_t slot = 0)
{
    // Shared start of most unit rows. A missing unit and a unit without an AI look the same to the
    // caller, and the rows look up their second name only afterwards or test both results
    // together. Rows that must also work for objects without an AI call findObject() directly.
    Object* unit = findObject(textOf(action, slot));
    return unit != nullptr && unit->getAI() != nullptr ? unit : nullptr;
}

// Fills the table with one handler per action number. Nothing is ordered here: the handlers run
// later, when a script reaches the action, and look up team, target and area by name each time. A
// renamed or destroyed object is therefore noticed at that moment.
void registerTeamOrders(ScriptActions& actions)
{
    actions.setRow(TEAM_FOLLOW_WAYPOINTS, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            followPath(*team, textOf(action, 1), ScriptParameters::intOf(action, 2) != 0, false);
    });
    actions.setRow(TEAM_FOLLOW_WAYPOINTS_EXACT, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            followPath(*team, textOf(action, 1), ScriptParameters::intOf(action, 2) != 0, true);
    });
    actions.setRow(SKIRMISH_FOLLOW_APPROACH_PATH, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        const bool asTeam = ScriptParameters::intOf(action, 2) != 0;
        // The third parameter is read before the group is formed, but the path is sought inside
        // it. The captures by reference hold only while this handler is running.
        orderTeamGroup(*team, [&](AIGroup& group) {
            const Waypoint* start = approachPathStart(*team, textOf(action, 1));
            if (start == nullptr)
                return;
            // The bridges are checked before the team sets off. A start was found, so the engine
            // exists and the team has a first member. Without a current player the check is left
            // out and the path is followed all the same.
            if (Player* player = ScriptActionSupport::scriptEngine()->getCurrentPlayer())
                player->checkBridges(team->getFirstMember(), start);
            asTeam ? group.groupFollowWaypointPathAsTeam(start, CMD_FROM_SCRIPT)
                   : group.groupFollowWaypointPath(start, CMD_FROM_SCRIPT);
        });
    });
    actions.setRow(SKIRMISH_MOVE_TO_APPROACH_PATH, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        orderTeamGroup(*team, [&](AIGroup& group) {
            // Goes only as far as the first waypoint found and does not follow the rest of the
            // path. No bridge check is made here, in contrast to SKIRMISH_FOLLOW_APPROACH_PATH.
            if (const Waypoint* start = approachPathStart(*team, textOf(action, 1)))
                group.groupMoveToPosition(*start->getLocation(), false, CMD_FROM_SCRIPT);
        });
    });
    actions.setRow(TEAM_WANDER, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            wanderOrPanic(*team, textOf(action, 1), LOCOMOTORSET_WANDER, AICMD_WANDER);
    });
    actions.setRow(TEAM_PANIC, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            wanderOrPanic(*team, textOf(action, 1), LOCOMOTORSET_PANIC, AICMD_PANIC);
    });
    actions.setRow(TEAM_WANDER_IN_PLACE, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            eachMemberWithAI(*team, [](Object& member) {
                // Wandering in place needs no path, so it goes to every member with an AI, with no
                // waypoint search that could end the action early.
                chooseLocomotor(member, LOCOMOTORSET_WANDER);
                issue(member, record(AICMD_WANDER_IN_PLACE));
            });
    });

    actions.setRow(TEAM_ATTACK_AREA, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        // The second name is looked up only when the team exists. A non-null area thus also proves
        // a non-null team, and the test below is enough before `*team` is used. The other rows
        // with a team and a target follow the same pattern.
        const PolygonTrigger* area = team != nullptr ? findArea(textOf(action, 1)) : nullptr;
        if (area != nullptr)
            orderTeamGroup(*team, [area](AIGroup& group) { group.groupAttackArea(area, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_ATTACK_NAMED, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* target = team != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (target != nullptr)
            orderTeamGroup(*team, [target](AIGroup& group) {
                group.groupAttackObject(target, false, AIGroup::UNLIMITED_SHOTS, CMD_FROM_SCRIPT);
            });
    });
    actions.setRow(TEAM_ENTER_NAMED, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* container = team != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (container != nullptr)
            orderTeamGroup(*team, [container](AIGroup& group) { group.groupEnter(container, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_EXIT_ALL, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            orderTeamGroup(*team, [](AIGroup& group) { group.groupEvacuate(CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_CAPTURE_NEAREST_UNOWNED_FACTION_UNIT, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        orderTeamGroup(*team, [team](AIGroup& group) {
            Coord3D centre;
            // Here the centre comes from the AI group and not from teamCentre(), and a group that
            // cannot give one ends the action.
            if (ThePartitionManager == nullptr || !group.getCenter(centre))
                return;
            PartitionFilterPlayerAffiliation unowned(team->getControllingPlayer(), true, CAPTURE_AFFILIATION);
            PartitionFilterUnmannedObject unmanned(true);
            PartitionFilterOnMap onMap;
            // A plain array of filters has to end with a null pointer, since
            // closestObjectToPosition() is given no length. A new filter goes before that entry.
            PartitionFilter* const filters[] = {&unowned, &unmanned, &onMap, nullptr};
            // One object is sought for the team, and the whole group is told to enter it. There is
            // no sharing out over several objects as in garrisonNearest().
            if (Object* found =
                    ThePartitionManager->closestObjectToPosition(centre, SEARCH_RADIUS, FROM_CENTER_2D, filters))
                group.groupEnter(found, CMD_FROM_SCRIPT);
        });
    });

    actions.setRow(TEAM_GARRISON_SPECIFIC_BUILDING, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* building = team != nullptr ? findObject(textOf(action, 1)) : nullptr;
        // The owner test is made before the group is formed, so a building held by another player
        // leaves the team's current orders untouched.
        if (building != nullptr && admits(*building, team->getControllingPlayer()))
            orderTeamGroup(*team, [building](AIGroup& group) { group.groupEnter(building, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_GARRISON_NEAREST_BUILDING, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            garrisonNearest(*team);
    });
    actions.setRow(TEAM_EXIT_ALL_BUILDINGS, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            eachMemberWithAI(*team, [](Object& member) {
                chooseLocomotor(member, LOCOMOTORSET_NORMAL);
                // No building is named, so members need not be in the same one. A member that is
                // in none is sent the command too; this row does not check.
                issue(member, atObject(AICMD_EXIT, nullptr));
            });
    });

    actions.setRow(TEAM_GUARD, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            eachMemberWithAI(*team, [](Object& member) {
                // Each member guards the spot it stands on at this moment, so the team keeps its
                // spread. TEAM_GUARD_POSITION gives the group one common point instead.
                issue(member, atPosition(AICMD_GUARD_POSITION, *member.getPosition(), GUARD_NORMAL));
            });
    });
    actions.setRow(TEAM_GUARD_POSITION, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const Waypoint* waypoint = team != nullptr ? findWaypoint(textOf(action, 1)) : nullptr;
        if (waypoint != nullptr)
            orderTeamGroup(*team, [waypoint](AIGroup& group) {
                group.groupGuardPosition(waypoint->getLocation(), GUARD_NORMAL, CMD_FROM_SCRIPT);
            });
    });
    actions.setRow(TEAM_GUARD_OBJECT, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* target = team != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (target != nullptr)
            orderTeamGroup(*team,
                           [target](AIGroup& group) { group.groupGuardObject(target, GUARD_NORMAL, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_GUARD_AREA, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const PolygonTrigger* area = team != nullptr ? findArea(textOf(action, 1)) : nullptr;
        if (area != nullptr)
            orderTeamGroup(*team,
                           [area](AIGroup& group) { group.groupGuardArea(area, GUARD_NORMAL, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_GUARD_IN_TUNNEL_NETWORK, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            eachMemberWithAI(*team, [](Object& member) {
                // Neither a position nor an object goes with this command; the record carries the
                // guard mode alone.
                AICommandRecord command = record(AICMD_GUARD_TUNNEL_NETWORK);
                command.integer = GUARD_NORMAL;
                issue(member, command);
            });
    });
    actions.setRow(TEAM_HUNT, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            orderTeamGroup(*team, [](AIGroup& group) { group.groupHunt(CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_STOP, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            orderTeamGroup(*team, [](AIGroup& group) { group.groupIdle(CMD_FROM_SCRIPT); });
    });
    // The handler keeps a reference to `actions`, because it needs mergeTeamIntoTeam(). That
    // object must therefore stay alive and in place for as long as the handler can be run.
    actions.setRow(TEAM_STOP_AND_DISBAND, [&actions](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        orderTeamGroup(*team, [](AIGroup& group) { group.groupIdle(CMD_FROM_SCRIPT); });
        // Idling and marking the members as recruitable both go through the member list of this
        // team, so they have to come before the merge hands the members to the other team.
        eachMemberWithAI(*team, [](Object& member) { member.getAI()->setRecruitable(true); });
        const Player* owner = team->getControllingPlayer();
        // Without an owner, or with a default team that is not a GameTeam, the merge is left out.
        // By then the members are already idle and recruitable, and they stay in their team.
        if (auto* target = owner != nullptr ? dynamic_cast<GameTeam*>(owner->getDefaultTeam()) : nullptr)
            actions.mergeTeamIntoTeam(*team, *target);
    });
    actions.setRow(TEAM_FACE_NAMED, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* target = team != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (target != nullptr)
            eachMemberWithAI(*team, [target](Object& member) {
                // The order is the same as for single units: forget the path progress, leave the
                // group, take the normal locomotors, then turn. The members turn one by one and
                // not as a group, so each faces the target from its own place.
                resetPathProgress(member);
                prepare(member);
                issue(member, atObject(AICMD_FACE_OBJECT, target));
            });
    });
    actions.setRow(TEAM_FACE_WAYPOINT, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const Waypoint* waypoint = team != nullptr ? findWaypoint(textOf(action, 1)) : nullptr;
        if (waypoint != nullptr)
            eachMemberWithAI(*team, [waypoint](Object& member) {
                resetPathProgress(member);
                prepare(member);
                issue(member, atPosition(AICMD_FACE_POSITION, *waypoint->getLocation()));
            });
    });
}

// The rows for single units send command records to the unit's own AI, where most team rows speak
// to an AI group. They check all names first and change the unit only afterwards, so an action
// with a bad second name leaves it in its group and on its locomotors.
void registerUnitOrders(ScriptActions& actions)
{
    // Moving to a waypoint and facing one: the path progress is forgotten first.
    for (const auto& [number, kind] :
         {std::pair{MOVE_NAMED_UNIT_TO, AICMD_MOVE_TO_POSITION}, std::pair{NAMED_FACE_WAYPOINT, AICMD_FACE_POSITION}}) {
        // `kind = kind` makes a copy inside the handler. The handler outlives the loop, and C++17
        // does not allow a structured binding to be captured by its plain name.
        actions.setRow(number, [kind = kind](ScriptAction& action) {
            Object* unit = orderedUnit(action);
            const Waypoint* waypoint = unit != nullptr ? findWaypoint(textOf(action, 1)) : nullptr;
            if (waypoint == nullptr)
                return;
            resetPathProgress(*unit);
            prepare(*unit);
            issue(*unit, atPosition(kind, *waypoint->getLocation()));
        });
    }
    actions.setRow(NAMED_ATTACK_NAMED, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        // The target is looked up even when there is no unit, so both pointers have to be tested
        // here; testing the target alone, as other rows do, would not be enough.
        Object* target = findObject(textOf(action, 1));
        if (unit == nullptr || target == nullptr)
            return;
        prepare(*unit);
        issue(*unit, atObject(AICMD_FORCE_ATTACK_OBJECT, target, AIGroup::UNLIMITED_SHOTS));
    });
    actions.setRow(NAMED_ATTACK_AREA, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        const PolygonTrigger* area = unit != nullptr ? findArea(textOf(action, 1)) : nullptr;
        if (area == nullptr)
            return;
        prepare(*unit);
        AICommandRecord command = record(AICMD_ATTACK_AREA);
        command.polygon = area;
        issue(*unit, command);
    });
    actions.setRow(NAMED_ATTACK_TEAM, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        GameTeam* team = unit != nullptr ? findTeam(textOf(action, 1)) : nullptr;
        if (team == nullptr)
            return;
        prepare(*unit);
        AICommandRecord command = record(AICMD_ATTACK_TEAM);
        // The record holds the team itself and not a list of its members. An empty team is handed
        // over as well, since only its existence is checked.
        command.team = team;
        command.integer = AIGroup::UNLIMITED_SHOTS;
        issue(*unit, command);
    });
    actions.setRow(NAMED_ENTER_NAMED, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        Object* container = unit != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (container == nullptr)
            return;
        prepare(*unit);
        issue(*unit, atObject(AICMD_ENTER, container));
    });
    actions.setRow(NAMED_EXIT_ALL, [](ScriptAction& action) {
        if (Object* unit = orderedUnit(action)) {
            prepare(*unit);
            // Sent to the container, with no passenger named. The counterpart for a unit that is
            // to leave something is NAMED_EXIT_BUILDING, which sends AICMD_EXIT.
            issue(*unit, atObject(AICMD_EVACUATE, nullptr, 0));
        }
    });
    for (const bool exact : {false, true}) {
        // `exact` is captured by value because the loop variable is gone by the time the handler
        // runs. The same holds for the other rows registered in loops.
        actions.setRow(exact ? NAMED_FOLLOW_WAYPOINTS_EXACT : NAMED_FOLLOW_WAYPOINTS, [exact](ScriptAction& action) {
            Object* unit = orderedUnit(action);
            // The path is joined at the waypoint nearest the unit, which may lie in its middle, so
            // a unit standing further along does not go back to the beginning.
            const Waypoint* start = unit != nullptr ? pathStart(*unit->getPosition(), textOf(action, 1)) : nullptr;
            if (start == nullptr)
                return;
            prepare(*unit);
            issue(*unit, atWaypoint(exact ? AICMD_FOLLOW_WAYPOINT_PATH_EXACT : AICMD_FOLLOW_WAYPOINT_PATH, start));
        });
    }
    actions.setRow(NAMED_GUARD, [](ScriptAction& action) {
        if (Object* unit = orderedUnit(action)) {
            prepare(*unit);
            issue(*unit, atPosition(AICMD_GUARD_POSITION, *unit->getPosition(), GUARD_NORMAL));
        }
    });
    actions.setRow(NAMED_HUNT, [](ScriptAction& action) {
        if (Object* unit = orderedUnit(action)) {
            // Only the locomotor set is changed; this row does not take the unit out of its AI
            // group as prepare() would. The garrison rows and the exit row below do the same.
            chooseLocomotor(*unit, LOCOMOTORSET_NORMAL);
            issue(*unit, record(AICMD_HUNT));
        }
    });
    actions.setRow(NAMED_STOP, [](ScriptAction& action) {
        // Stopping changes neither the locomotor set nor the group: the idle command is all that
        // is sent.
        if (Object* unit = orderedUnit(action))
            issue(*unit, record(AICMD_IDLE));
    });
    actions.setRow(NAMED_FACE_NAMED, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        Object* other = unit != nullptr ? findObject(textOf(action, 1)) : nullptr;
        if (other == nullptr)
            return;
        resetPathProgress(*unit);
        prepare(*unit);
        issue(*unit, atObject(AICMD_FACE_OBJECT, other));
    });
    actions.setRow(NAMED_GARRISON_SPECIFIC_BUILDING, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        Object* building = unit != nullptr ? findObject(textOf(action, 1)) : nullptr;
        // The same admission test as for a team, but with the unit's own controlling player. If it
        // fails, the unit goes on with what it was doing.
        if (building == nullptr || !admits(*building, unit->getControllingPlayer()))
            return;
        chooseLocomotor(*unit, LOCOMOTORSET_NORMAL);
        issue(*unit, atObject(AICMD_ENTER, building));
    });
    actions.setRow(NAMED_GARRISON_NEAREST_BUILDING, [](ScriptAction& action) {
        Object* unit = orderedUnit(action);
        // The choice depends on kind, map status, distance and the players inside. A near building
        // held by someone else is passed over in favour of a farther one that is empty or holds
        // this player's units.
        Object* building = unit != nullptr ? nearestGarrisonFor(*unit) : nullptr;
        if (building == nullptr)
            return;
        chooseLocomotor(*unit, LOCOMOTORSET_NORMAL);
        issue(*unit, atObject(AICMD_ENTER, building));
    });
    actions.setRow(NAMED_EXIT_BUILDING, [](ScriptAction& action) {
        if (Object* unit = orderedUnit(action)) {
            chooseLocomotor(*unit, LOCOMOTORSET_NORMAL);
            issue(*unit, atObject(AICMD_EXIT, nullptr));
        }
    });
    actions.setRow(NAMED_FIRE_WEAPON_FOLLOWING_WAYPOINT_PATH, [](ScriptAction& action) {
        // The firing unit needs no AI, so orderedUnit() is not used; only the projectile must have
        // one, since it is the one that receives the order.
        Object* unit = findObject(textOf(action, 0));
        if (unit == nullptr)
            return;
        // Copied before the shot, so the search for the path and the aim use the same point even
        // if firing has an effect on the unit.
        const Coord3D position = *unit->getPosition();
        const Waypoint* start = pathStart(position, textOf(action, 1));
        // The path is sought before the weapon is touched: a label that finds no waypoint means
        // that no shot is fired.
        Weapon* weapon = start != nullptr ? unit->getCurrentWeapon() : nullptr;
        Object* projectile = weapon != nullptr ? weapon->fireAtPositionReturningProjectile(unit, position) : nullptr;
        // At this point the weapon may already have fired. A projectile without an AI is left to
        // fly as the weapon launched it and gets no path.
        if (projectile == nullptr || projectile->getAI() == nullptr)
            return;
        prepare(*projectile);
        issue(*projectile, atWaypoint(AICMD_FOLLOW_WAYPOINT_PATH, start));
    });
    actions.setRow(NAMED_SET_STOPPING_DISTANCE, [](ScriptAction& action) {
        Object* unit = findObject(textOf(action, 0));
        AIUpdate* ai = unit != nullptr ? aiUpdateOf(unit) : nullptr;
        // The distance is set on the locomotor in use at this moment. Every step may yield null,
        // and the single test below covers them all. Values under the minimum are ignored and not
        // raised to it: 0.5 is taken, 0.4 changes nothing.
        Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
        const float distance = realOf(action, 1);
        // Written as a test that holds, so a NaN distance changes nothing.
        if (locomotor != nullptr && distance >= MIN_STOPPING_DISTANCE)
            locomotor->setCloseEnoughDist(distance);
    });
}

// The repeats a looping start gives: the loop count minus one; a count of 0 (or below) runs forever.
int32_t repeatsOf(int32_t loops)
{
    // A loop count of 3 gives 2 repeats after the first run, and 1 gives 0, the same as a start
    // without looping. A count of 0 gives -1, the mark for running without end.
    return loops > 0 ? loops - 1 : -1;
}

// Hands the engine a sequential script of the owner in `model` running the script the action's
// second parameter names (none: nothing), once or, looping, as often as its third says.
void queueSequential(SequentialScript& model, const ScriptAction& action, bool looping)
{
    GameScriptEngine* engine = ScriptActionSupport::scriptEngine();
    // The caller has already written the unit's or the team's ID into the model; this function
    // adds only the script and the repeats. Which of the two IDs is set decides the owner.
    model.script = engine->findScript(textOf(action, 1));
    model.repeatsLeft = looping ? repeatsOf(ScriptParameters::intOf(action, 2)) : 0;
    // The unit rows depend on this test, as they do not check the script name themselves. The team
    // rows have checked it already, because they must know before they idle the team.
    if (model.script != nullptr)
        engine->queueSequentialScript(model);
}

void registerSequentialScriptActions(ScriptActions& actions)
{
    // Each pass registers one unit row and one team row. The two forms differ only in the
    // handler's flag, which decides whether the third parameter is read at all.
    for (const bool looping : {false, true}) {
        actions.setRow(looping ? UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING : UNIT_EXECUTE_SEQUENTIAL_SCRIPT,
                       [looping](ScriptAction& action) {
                           if (Object* unit = findObject(textOf(action, 0))) {
                               SequentialScript model;
                               // The script is tied to the unit by its ID and not by a pointer,
                               // and the unit needs no AI for it to be queued.
                               model.unitId = unit->getID();
                               queueSequential(model, action, looping);
                           }
                       });
        // The team goes idle first, when the script exists.
        actions.setRow(looping ? TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING : TEAM_EXECUTE_SEQUENTIAL_SCRIPT,
                       [looping](ScriptAction& action) {
                           GameTeam* team = findTeam(textOf(action, 0));
                           // Both checks come before the idle order. With a wrong script name the
                           // team would otherwise lose its current orders and get nothing in
                           // return.
                           if (team == nullptr ||
                               ScriptActionSupport::scriptEngine()->findScript(textOf(action, 1)) == nullptr)
                               return;
                           // The group is idled before the script is queued, so the stop cannot
                           // cancel an order that the script itself gives.
                           orderTeamGroup(*team, [](AIGroup& group) { group.groupIdle(CMD_FROM_SCRIPT); });
                           SequentialScript model;
                           model.teamId = team->getTeamID();
                           queueSequential(model, action, looping);
                       });
    }
    actions.setRow(UNIT_STOP_SEQUENTIAL_SCRIPT, [](ScriptAction& action) {
        if (Object* unit = findObject(textOf(action, 0)))
            ScriptActionSupport::scriptEngine()->stopUnitSequentialScripts(unit->getID());
    });
    actions.setRow(TEAM_STOP_SEQUENTIAL_SCRIPT, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            ScriptActionSupport::scriptEngine()->stopTeamSequentialScripts(*team);
    });
    // Guarding in place (normal locomotors, normal mode) or idling, then the unit's script waits.
    for (const bool guard : {true, false}) {
        actions.setRow(guard ? UNIT_GUARD_FOR_FRAMECOUNT : UNIT_IDLE_FOR_FRAMECOUNT, [guard](ScriptAction& action) {
            // A unit without an AI is not turned away here: issue() drops the order, but the wait
            // below is still set, so its sequential script is held all the same.
            Object* unit = findObject(textOf(action, 0));
            if (unit == nullptr)
                return;
            if (guard) {
                chooseLocomotor(*unit, LOCOMOTORSET_NORMAL);
                issue(*unit, atPosition(AICMD_GUARD_POSITION, *unit->getPosition(), GUARD_NORMAL));
            } else {
                issue(*unit, record(AICMD_IDLE));
            }
            // The wait is set after the order, and the frame count is passed on as the script gave
            // it, with no range check in this row.
            ScriptActionSupport::scriptEngine()->setUnitSequentialWait(unit->getID(),
                                                                       ScriptParameters::intOf(action, 1));
        });
    }
    // Also the row of TEAM_IDLE_FOR_FRAMECOUNT.
    actions.setRow(TEAM_GUARD_FOR_FRAMECOUNT, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0))) {
            // The team form idles the group and sends no guard order, in contrast to
            // UNIT_GUARD_FOR_FRAMECOUNT. The wait follows for the team as a whole and not per
            // member.
            orderTeamGroup(*team, [](AIGroup& group) { group.groupIdle(CMD_FROM_SCRIPT); });
            ScriptActionSupport::scriptEngine()->setTeamSequentialWait(*team, ScriptParameters::intOf(action, 1));
        }
    });
    // The team goes on with what it does.
    actions.setRow(TEAM_SPIN_FOR_FRAMECOUNT, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            ScriptActionSupport::scriptEngine()->setTeamSequentialWait(*team, ScriptParameters::intOf(action, 1));
    });
}

} // namespace OrderActions

// The one entry point outside the namespace. It only fills rows of `actions`, and as one handler
// keeps a reference to that object, it must be called with the instance that will later run the
// actions and not with a temporary one.
void registerOrderActions(ScriptActions& actions)
{
    OrderActions::registerTeamOrders(actions);
    OrderActions::registerUnitOrders(actions);
    OrderActions::registerSequentialScriptActions(actions);
}
