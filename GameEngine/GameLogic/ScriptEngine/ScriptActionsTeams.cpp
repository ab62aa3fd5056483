// Actions on whole teams: reinforcements with their transports, group orders, the team's state,
// attitude and attack priorities, loading into transports, merging and changing owner, and the
// build and recruit requests handed to the owner's computer opponent.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/TransportLoadPlan.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptVariables.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <vector>

namespace TeamActions {

using namespace ScriptActionType;
using ScriptActionSupport::scriptEngine;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Reinforcement units in one entry are spaced this many bounding radii apart.
constexpr float UNIT_SPACING = 2.25f;
// A map's unit entry makes at most this many units; more are cut with one log line.
constexpr int32_t MAX_REINFORCEMENTS_PER_ENTRY = 256;
// Transport slot count of a passenger whose own count is 0 when a team starts full: fits nowhere.
constexpr uint32_t FITS_NOWHERE = 0x7fffff;

TeamFactory* teamFactory()
{
    return TheTeamFactory;
}

GameTeam* findTeam(const AsciiString& name)
{
    return ScriptActionSupport::findGameTeam(name);
}

// An empty name gives null without a search, so a blank template field, such as a team without a
// transport type, reads as "none".
const ThingTemplate* findThing(const AsciiString& name)
{
    return TheThingFactory != nullptr && !name.isEmpty() ? TheThingFactory->findTemplateByName(name) : nullptr;
}

const Waypoint* findWaypoint(const AsciiString& name)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(name) : nullptr;
}

// Without terrain the ground counts as flat at height 0.
float groundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// Compares the final overrides, so an object still matches when either template has been
// overridden. A null type matches nothing: with no transport type, no member is taken for a
// transport.
bool isOfTemplate(const Object& object, const ThingTemplate* type)
{
    return type != nullptr && object.getTemplate() != nullptr &&
           object.getTemplate()->getFinalOverride() == type->getFinalOverride();
}

// Sends a command that needs only a position. An object without an AI, or with one that takes no
// commands, is passed over, as the cast then gives null.
void order(Object& object, AICommandType kind, const Coord3D& position)
{
    auto* orders = dynamic_cast<AICommandInterface*>(object.getAI());
    if (orders == nullptr)
        return;
    AICommandRecord command(kind, CMD_FROM_SCRIPT);
    command.position = position;
    orders->dispatchCommand(command);
}

void chooseNormalLocomotor(Object& object)
{
    if (AIUpdate* ai = aiUpdateOf(&object))
        ai->chooseLocomotorSet(LOCOMOTORSET_NORMAL);
}

// The plan of the team's members: transports (kind TRANSPORT with a contain module, capacity its
// room) and passengers (size their transport slots, 0 as `zeroSize`), `skip` left out.
TransportLoadPlan planLoading(const GameTeam& team, const Object* skip, uint32_t zeroSize)
{
    // Looked up on the first call only and kept for later ones.
    static const KindOfType transportKind = LogicHelpers::kindOf("TRANSPORT");
    std::vector<TransportLoadPlan::Entry> passengers;
    std::vector<TransportLoadPlan::Entry> transports;
    for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        if (member == skip)
            continue;
        // Both conditions are needed: a member of kind TRANSPORT without a contain module has no
        // room to offer and is planned as a passenger.
        if (member->hasKindOf(transportKind) && member->getContain() != nullptr) {
            // A negative maximum is raised to 0 before the cast; unsigned, -1 would become
            // 4294967295 and look like endless room.
            transports.emplace_back(member->getID(),
                                    static_cast<uint32_t>(std::max(member->getContain()->getContainMax(), 0)));
            continue;
        }
        const int32_t slots = member->totalTransportSlotCount();
        // The callers choose what a slot count of 0 means: doLoadTeamIntoTransports passes 0, so
        // such a member uses up no room, while a team that starts full passes FITS_NOWHERE to keep
        // it out. Negative counts become 0 and do not take `zeroSize`.
        passengers.emplace_back(member->getID(), slots == 0 ? zeroSize : static_cast<uint32_t>(std::max(slots, 0)));
    }
    // The plan is computed before it is returned, so callers can read its assignments at once. It
    // holds object IDs, not pointers, which is why they go through liveObject.
    TransportLoadPlan plan(std::move(passengers), std::move(transports), 0);
    plan.compute();
    return plan;
}

// Turns an ID from a loading plan back into an object. The result can be null, so callers test it
// before use.
Object* liveObject(ObjectID id)
{
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

// The new object belongs to `team` from the start, so loops over the team's members will meet it.
// The position is used as given: the caller has to supply the ground height in z. Null when the
// object could not be made.
Object* createAt(const ThingTemplate* type, GameTeam& team, const Coord3D& position)
{
    Object* object = TheThingFactory != nullptr ? TheThingFactory->createObject(type, &team) : nullptr;
    if (object != nullptr) {
        object->setPosition(position);
        object->setFacingAngle(0.0f);
    }
    return object;
}

// Puts `member` into the current transport (a new one of the same type at `spare` when the current
// is full), inside a container of `containerType` first when one takes it.
void loadIntoTransport(Object& member, Object*& current, GameTeam& team, const ThingTemplate* transportType,
                       const ThingTemplate* containerType, const Coord3D& spare, int32_t& k)
{
    // `current` is a reference to the caller's pointer: once a new transport replaces it here, the
    // members that follow are loaded into the new one.
    ContainModuleInterface* contain = current->getContain();
    if (contain == nullptr)
        return;
    // Valid without the room check but not with it means that the transport is full, not that it
    // is of the wrong kind. Only then is another one made, so a member that no such transport
    // accepts does not leave a trail of empty ones.
    if (contain->isValidContainerFor(&member, false) && !contain->isValidContainerFor(&member, true)) {
        if (Object* extra = createAt(transportType, team, spare)) {
            // Counts the transports in use, and the caller places the next spare by it. It goes up
            // only when one was really made, so a failed creation leaves no gap.
            ++k;
            current = extra;
            contain = extra->getContain();
            if (contain == nullptr)
                return;
        }
    }
    // Asked again because `contain` may be a new transport by now, or still the full one if none
    // could be made. A member refused here stays outside and gets its own move order later.
    if (!contain->isValidContainerFor(&member, true))
        return;
    // The member is what gets loaded unless a container takes it. In that case the member goes
    // into the container first, and the container then goes into the transport in its place.
    Object* load = &member;
    if (containerType != nullptr) {
        if (Object* container = createAt(containerType, team, spare)) {
            ContainModuleInterface* inner = container->getContain();
            if (inner != nullptr && inner->isValidContainerFor(&member, true)) {
                inner->addToContain(&member);
                load = container;
            }
        }
    }
    contain->addToContain(load);
}

} // namespace TeamActions

// Brings a member up to date after its team or owner has changed, so call it after the change. The
// upgrade modules come first and do not depend on a drawable or the client queue; only the colour
// does. The second parameter is not used.
void updateTeamAndPlayerStuff(Object* object, void*)
{
    if (object == nullptr)
        return;
    object->updateUpgradeModules();
    if (object->getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    // Objects carry separate indicator colours for day and night. Without global data the day
    // colour is used.
    const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
    TheLogicToClient->drawableSetModelColour(object->getDrawable(),
                                             night ? object->getNightIndicatorColor() : object->getIndicatorColor());
}

// Builds the team at its start waypoint and sends it to `waypointName`. The order matters: the
// transport is made first, then the units in rows, then a team that starts full is loaded into its
// own carriers, and what is still outside goes into the reinforcement transport. Orders come last,
// when it is settled who rides and who moves alone.
void ScriptActions::doCreateReinforcementTeam(const AsciiString& teamName, const AsciiString& waypointName)
{
    using namespace TeamActions;
    TeamFactory* factory = teamFactory();
    TeamPrototype* prototype = factory != nullptr ? factory->findPrototype(teamName) : nullptr;
    const Waypoint* target = findWaypoint(waypointName);
    // Both names are checked before the team is created, so a bad name leaves no empty team
    // behind.
    if (target == nullptr || prototype == nullptr)
        return;
    const TeamTemplateInfo& info = prototype->getTemplateInfo();
    const Coord3D destination = *target->getLocation();
    const Waypoint* origin = findWaypoint(info.startReinforceWaypoint);
    // Without a start waypoint the team appears at its destination, and `needsMove` then comes out
    // false.
    const Coord3D start = origin != nullptr ? *origin->getLocation() : destination;
    // Only x and y count; a difference in height alone is no reason to move.
    const bool needsMove = start.x != destination.x || start.y != destination.y;
    GameTeam* team = factory->createTeam(teamName);
    if (team == nullptr)
        return;

    const ThingTemplate* transportType = findThing(info.transportUnitType);
    Object* transport = transportType != nullptr ? createAt(transportType, *team, start) : nullptr;
    // Serves two ends: it names the container that units are packed into, and whether it is null
    // decides further down which kind of order the transports get.
    const DeliverPayloadAIUpdate* delivery = deliverPayloadAIOf(transport);
    const ThingTemplate* containerType = delivery != nullptr ? delivery->getPutInContainerTemplate() : nullptr;

    // Each entry forms a row along x, and y moves on from one entry to the next.
    Coord3D p = start;
    // Bounded by the array size as well as by the stored count, so a count that is too large
    // cannot read past the entries.
    for (int32_t entry = 0; entry < info.numUnitsInfo && entry < TeamTemplateInfo::MAX_UNIT_TYPES; ++entry) {
        const TeamTemplateInfo::UnitEntry& unit = info.unitsInfo[static_cast<std::size_t>(entry)];
        const ThingTemplate* type = findThing(unit.unitThingName);
        if (type == nullptr)
            continue;
        // A negative number of units counts as 0, and the entry then makes nothing.
        int32_t count = std::max(unit.maxUnits, 0);
        if (count > MAX_REINFORCEMENTS_PER_ENTRY) {
            logFormat(LogCategory::Logic, LogLevel::Warn, "reinforcement team %s asks for %d units of %s: %d are made",
                      teamName.str(), count, unit.unitThingName.str(), MAX_REINFORCEMENTS_PER_ENTRY);
            count = MAX_REINFORCEMENTS_PER_ENTRY;
        }
        Object* last = nullptr;
        for (int32_t j = 0; j < count; ++j) {
            // The factory needs no check here: `type` is only non-null when findThing got it from
            // that factory.
            last = TheThingFactory->createObject(type, team);
            if (last == nullptr)
                continue;
            const float radius = last->getGeometryInfo().getBoundingCircleRadius();
            // Measured from the start and not from the previous unit. With a radius of 10 the
            // units stand at 0, 22.5 and 45 from start.x, and the height is then read at the new
            // spot.
            p.x = start.x + radius * (static_cast<float>(j) * UNIT_SPACING);
            p.z = groundHeight(p.x, p.y);
            last->setPosition(p);
            last->setFacingAngle(0.0f);
        }
        // The next row begins two radii further along y, so 20 for a radius of 10. An entry that
        // made no unit does not move the row.
        if (last != nullptr)
            p.y += 2.0f * last->getGeometryInfo().getBoundingCircleRadius();
    }
    p = start;

    // Units go straight into carriers that are members of the team, without an order to enter. The
    // reinforcement transport is left out of the plan, so its room is kept for the step below.
    if (info.teamStartsFull) {
        const TransportLoadPlan plan = planLoading(*team, transport, FITS_NOWHERE);
        for (const TransportLoadPlan::Assignment& pair : plan.assignments()) {
            Object* passenger = liveObject(pair.first);
            Object* carrier = liveObject(pair.second);
            if (passenger != nullptr && carrier != nullptr && carrier->getContain() != nullptr)
                carrier->getContain()->addToContain(passenger);
        }
    }

    // With no transport the team is made active and moves as one group. If it already stands at
    // its destination, no order is given.
    if (transport == nullptr) {
        team->setActive();
        if (needsMove)
            ScriptActionSupport::orderTeamGroup(
                *team, [&](AIGroup& group) { group.groupMoveToPosition(destination, false, CMD_FROM_SCRIPT); });
        return;
    }

    if (transport->getContain() != nullptr) {
        const float transportRadius = transport->getGeometryInfo().getBoundingCircleRadius();
        Object* current = transport;
        // Starts at 1 because the first transport stands at the start itself. Spares follow one
        // transport radius apart along x: for a radius of 30, at 30, then 60, and so on.
        int32_t k = 1;
        // Transports made during this walk join the same team, and the template test keeps them
        // from being loaded into one another. Members already inside a carrier are skipped because
        // they travel with it.
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
            if (isOfTemplate(*member, transportType) || member->getContainedBy() != nullptr)
                continue;
            Coord3D spare = start;
            spare.x = start.x + static_cast<float>(k) * transportRadius;
            spare.z = groundHeight(spare.x, spare.y);
            loadIntoTransport(*member, current, *team, transportType, containerType, spare, k);
        }
    }

    // A second walk, since loading may have added transports that need orders too.
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        if (isOfTemplate(*member, transportType)) {
            chooseNormalLocomotor(*member);
            // Asks each transport for its own delivery AI. With a delivery type it starts the
            // delivery at the destination; otherwise it drives there and unloads, and
            // `transportsExit` decides whether it leaves afterwards.
            if (DeliverPayloadAIUpdate* carrier = delivery != nullptr ? deliverPayloadAIOf(member) : nullptr)
                carrier->beginDeliveryWithModuleData(destination);
            else if (delivery == nullptr)
                order(*member,
                      info.transportsExit ? AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT
                                          : AICMD_MOVE_TO_POSITION_AND_EVACUATE,
                      destination);
            continue;
        }
        // Held members and those without an AI get no order of their own.
        if (member->isDisabledByType(DISABLED_HELD) || member->getAI() == nullptr)
            continue;
        // The locomotor set is chosen before the order is given, so the move starts with the
        // normal set.
        chooseNormalLocomotor(*member);
        order(*member, AICMD_MOVE_TO_POSITION, destination);
    }
}

// Members are told to enter and walk there themselves, unlike a team that starts full, whose units
// are placed inside at once. No member is left out of the plan, and a size of 0 stays 0.
void ScriptActions::doLoadTeamIntoTransports(const AsciiString& teamName)
{
    using namespace TeamActions;
    GameTeam* team = findTeam(teamName);
    if (team == nullptr)
        return;
    const TransportLoadPlan plan = planLoading(*team, nullptr, 0);
    for (const TransportLoadPlan::Assignment& pair : plan.assignments()) {
        Object* passenger = liveObject(pair.first);
        Object* carrier = liveObject(pair.second);
        if (passenger == nullptr || carrier == nullptr)
            continue;
        // Checked before the locomotor is touched, so a passenger that cannot take orders is left
        // as it was. The command carries the carrier as an object, which the position-based helper
        // `order` cannot do.
        auto* orders = dynamic_cast<AICommandInterface*>(passenger->getAI());
        if (orders == nullptr)
            continue;
        chooseNormalLocomotor(*passenger);
        AICommandRecord enter(AICMD_ENTER, CMD_FROM_SCRIPT);
        enter.object = carrier;
        orders->dispatchCommand(enter);
    }
}

// The target is created when no team of that name exists yet; the source is not, and without a
// source no members move.
void ScriptActions::doMergeTeamIntoTeam(const AsciiString& sourceName, const AsciiString& targetName)
{
    using namespace TeamActions;
    GameTeam* source = findTeam(sourceName);
    GameTeam* target = findTeam(targetName);
    if (target == nullptr)
        if (TeamFactory* factory = teamFactory())
            target = dynamic_cast<GameTeam*>(factory->findOrCreateTeam(targetName));
    // Merging a team into itself would move every member onto the team it leaves and then delete
    // them with it: nothing happens.
    if (source != nullptr && target != nullptr)
        mergeTeamIntoTeam(*source, *target);
}

// Moves the members of `source` to `target` and then deletes `source`, so callers must not use it
// after the call.
void ScriptActions::mergeTeamIntoTeam(GameTeam& source, GameTeam& target)
{
    if (&source == &target)
        return;
    // The next member is read before setTeam, which moves the member to the target's list. Read
    // afterwards, the link would no longer lead through the source.
    for (Object* member = source.getFirstMember(); member != nullptr;) {
        Object* next = member->getNextTeamMember();
        member->setTeam(&target);
        updateTeamAndPlayerStuff(member, nullptr);
        member = next;
    }
    // Comes after the loop, when the members already belong to the target and no longer hang on
    // the team being deleted.
    source.deleteTeam(false);
    // A target that was only just created, or has not been activated yet, becomes active with its
    // new members; an active one is not activated a second time.
    if (!target.isActive())
        target.setActive();
}

namespace TeamActions {

// Names are resolved when an action runs, so a row works for teams and waypoints that did not
// exist at registration. Some rows capture `actions` by reference to call its methods, which holds
// as long as the rows live no longer than that object.
void registerRowsIn(ScriptActions& actions)
{
    actions.setRow(CREATE_REINFORCEMENT_TEAM, [&actions](ScriptAction& action) {
        actions.doCreateReinforcementTeam(textOf(action, 0), textOf(action, 1));
    });
    actions.setRow(DAMAGE_MEMBERS_OF_TEAM, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            team->damageMembers(realOf(action, 1));
    });
    actions.setRow(MOVE_TEAM_TO, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const Waypoint* waypoint = findWaypoint(textOf(action, 1));
        if (team != nullptr && waypoint != nullptr)
            ScriptActionSupport::orderTeamGroup(*team, [waypoint](AIGroup& group) {
                group.groupMoveToPosition(*waypoint->getLocation(), false, CMD_FROM_SCRIPT);
            });
    });
    // Both teams must be found, otherwise no order is given. The shots are unlimited, so no count
    // of shots ends the attack.
    actions.setRow(TEAM_ATTACK_TEAM, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        GameTeam* victim = findTeam(textOf(action, 1));
        if (team == nullptr || victim == nullptr)
            return;
        ScriptActionSupport::orderTeamGroup(*team, [victim](AIGroup& group) {
            group.groupAttackTeam(victim, AIGroup::UNLIMITED_SHOTS, CMD_FROM_SCRIPT);
        });
    });
    actions.setRow(TEAM_SET_STATE, [](ScriptAction& action) {
        if (GameTeam* team = findTeam(textOf(action, 0)))
            team->setState(textOf(action, 1));
    });
    actions.setRow(TEAM_APPLY_ATTACK_PRIORITY_SET, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        const AttackPrioritySet* set = scriptEngine()->findAttackPrioritySet(textOf(action, 1));
        // An unknown set, or one without a name, leaves the name stored on the team as it is. The
        // members with an AI are still given the result of the search, which is null for an
        // unknown set.
        if (set != nullptr && !set->getName().isEmpty())
            team->setAttackPrioritySetName(set->getName());
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (AIUpdate* ai = aiUpdateOf(member))
                ai->setAttackPriorityInfo(set);
    });
    actions.setRow(TEAM_SET_ATTITUDE, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team != nullptr)
            ScriptActionSupport::orderTeamGroup(*team, [&](AIGroup& group) { group.setAttitude(intOf(action, 1)); });
    });
    actions.setRow(TEAM_LOAD_TRANSPORTS,
                   [&actions](ScriptAction& action) { actions.doLoadTeamIntoTransports(textOf(action, 0)); });
    // Works from the prototype, not from an existing team, so it can ask for a team that has no
    // members yet. A prototype without a controlling player is ignored.
    actions.setRow(BUILD_TEAM, [](ScriptAction& action) {
        TeamFactory* factory = teamFactory();
        TeamPrototype* prototype = factory != nullptr ? factory->findPrototype(textOf(action, 0)) : nullptr;
        if (prototype != nullptr && prototype->getControllingPlayer() != nullptr)
            prototype->getControllingPlayer()->buildSpecificAITeam(prototype);
    });
    actions.setRow(TEAM_MERGE_INTO_TEAM, [&actions](ScriptAction& action) {
        actions.doMergeTeamIntoTeam(textOf(action, 0), textOf(action, 1));
    });
    actions.setRow(SET_STOPPING_DISTANCE, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        const float distance = realOf(action, 1);
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
            AIUpdate* ai = aiUpdateOf(member);
            Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
            if (locomotor == nullptr)
                return;
            // Distances below 0.5 change nothing: 0.4 is ignored, while 0.5 is set.
            if (distance >= 0.5f)
                locomotor->setCloseEnoughDist(distance);
        }
    });
    actions.setRow(TEAM_TRANSFER_TO_PLAYER, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        // The player found by the script engine has to be a GamePlayer as well. Without one the
        // team keeps its owner.
        auto* player =
            gamePlayerOf(scriptEngine() != nullptr ? scriptEngine()->findPlayer(textOf(action, 1)) : nullptr);
        if (team == nullptr || player == nullptr)
            return;
        // The owner changes first, so that the refresh of the members' upgrades and colours
        // already sees the new player.
        team->setControllingPlayer(player);
        team->iterateMembers([](Object& member) { updateTeamAndPlayerStuff(&member, nullptr); });
    });
    // Goes to the prototype's owner just as BUILD_TEAM does, with parameter 1 handed on as a real
    // number.
    actions.setRow(RECRUIT_TEAM, [](ScriptAction& action) {
        TeamFactory* factory = teamFactory();
        TeamPrototype* prototype = factory != nullptr ? factory->findPrototype(textOf(action, 0)) : nullptr;
        if (prototype != nullptr && prototype->getControllingPlayer() != nullptr)
            prototype->getControllingPlayer()->recruitSpecificAITeam(prototype, realOf(action, 1));
    });
    actions.setRow(TEAM_GUARD_SUPPLY_CENTER, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        // A missing team also gives a null player, so the single test below covers both and `team`
        // is valid in the call.
        auto* player = team != nullptr ? gamePlayerOf(team->getControllingPlayer()) : nullptr;
        if (player != nullptr)
            player->guardSupplyCenter(team, intOf(action, 1));
    });
}

} // namespace TeamActions

// The counterpart of registerSoundActionRows for team actions: it fills the rows of the given
// object and keeps nothing itself.
void registerTeamActionRows(ScriptActions& actions)
{
    TeamActions::registerRowsIn(actions);
}
