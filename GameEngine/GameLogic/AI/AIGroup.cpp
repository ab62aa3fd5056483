/*
 * Spreads one order over a set of objects and keeps that set's members, common speed and shared
 * path. An order usually opens an AIGroupOrderScope, walks a copy of the member list and hands the
 * members an AICommandRecord through commandInterfaceOf, or calls their modules directly.
 * Membership is a two-way link, the list here and a group pointer in Object, and addMember,
 * removeMember, enterGroup and leaveGroup call one another to keep both sides in step. A change of
 * members sets m_dirty, and the next getSpeed then recomputes the speed and drops the shared path.
 * A group that runs empty goes to TheAI->removeGroup, at once or when the outermost scope closes.
 * Loading takes two steps: xfer collects member ids, and loadPostProcess turns them into members.
 */
#include "GameEngine/GameLogic/AI/AIGroup.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>
#include <string_view>

AIGroupOrderScope::AIGroupOrderScope(AIGroup& group) : m_group(group)
{
    // A depth count rather than a flag, because an order can start another order on the same
    // group; only the outermost scope may end it.
    ++m_group.m_orderDepth;
}

AIGroupOrderScope::~AIGroupOrderScope()
{
    // The members are checked again besides m_endPending, so a group that was refilled during the
    // order lives on. The removal has to be the last thing done here, since the group is not to be
    // used after it.
    if (--m_group.m_orderDepth == 0 && m_group.m_endPending && m_group.m_members.empty() && TheAI != nullptr)
        TheAI->removeGroup(&m_group);
}

bool AIGroup::hasKind(const Object& object, const char* kind)
{
    // The kind is looked up by its name at each call.
    return object.hasKindOf(KindOfMaskType::bitOf(kind));
}

bool AIGroup::isHeld(const Object& object)
{
    return object.isDisabledByType(DISABLED_HELD);
}

float AIGroup::distanceSquared2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // Left squared, as the callers only sort by it and the order is the same without the root:
    // offsets of 3 and 4 give 25. Height is ignored.
    return dx * dx + dy * dy;
}

// Sorts the iterator and copies its objects into a vector, so the caller can give orders without
// the iterator being walked at the same time. The iterator stays the caller's.
std::vector<Object*> AIGroup::inOrder(SimpleObjectIterator& iterator, IterOrderType order)
{
    iterator.sort(order);
    std::vector<Object*> objects;
    for (Object* object = iterator.first(); object != nullptr; object = iterator.next())
        objects.push_back(object);
    return objects;
}

namespace {

const SpecialPowerTemplate* powerById(uint32_t id)
{
    // Null for an unknown id and also while there is no store; callers treat both as nothing to
    // do.
    return TheSpecialPowerStore != nullptr ? TheSpecialPowerStore->findTemplateById(id) : nullptr;
}

// The member's module for the power when its player owns the power's science; null otherwise.
SpecialPowerModuleInterface* usablePowerModule(const Object& member, const SpecialPowerTemplate* power)
{
    const ScienceType science = power->getRequiredScience();
    const Player* player = member.getControllingPlayer();
    // The science is checked only when the power names one and the member has a player; otherwise
    // the search for the module alone decides. The power must not be null, which the callers check
    // beforehand.
    if (science != SCIENCE_INVALID && player != nullptr && !player->hasScience(science))
        return nullptr;
    return member.findSpecialPowerModule(power);
}

void dispatchTo(Object& member, const AICommandRecord& command)
{
    // Members without a command interface, such as buildings without an AI, are passed over
    // silently, so order loops need no check of their own.
    if (AICommandInterface* commands = commandInterfaceOf(member))
        commands->dispatchCommand(command);
}

// Builds the record for an attack on an object or a point. A target takes precedence in the choice
// of the kind; `forced` matters only with a target, since there is a single kind for positions.
AICommandRecord attackCommand(Object* target, const Coord3D* position, bool forced, int32_t maxShots,
                              CommandSourceType source)
{
    AICommandRecord command(
        target != nullptr ? (forced ? AICMD_FORCE_ATTACK_OBJECT : AICMD_ATTACK_OBJECT) : AICMD_ATTACK_POSITION, source);
    command.object = target;
    if (position != nullptr)
        command.position = *position;
    command.integer = maxShots;
    return command;
}

} // namespace

AICommandInterface* commandInterfaceOf(const Object& object)
{
    // The cast of a null pointer gives null, so an object without an AI and an AI without this
    // interface both come out as null.
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// ---- Object's side of the membership

void Object::enterGroup(AIGroup* group)
{
    // The pointer is cleared before the old group is told. removeMember calls leaveGroup only
    // while the object still points to it, so clearing first keeps the two from calling each other
    // again.
    if (m_group != nullptr) {
        AIGroup* old = m_group;
        m_group = nullptr;
        old->removeMember(this);
    }
    m_group = group;
}

void Object::leaveGroup()
{
    // This test ends the exchange with removeMember when the object has already been unlinked.
    if (m_group == nullptr)
        return;
    AIGroup* old = m_group;
    m_group = nullptr;
    old->removeMember(this);
}

// ---- The unit AI's side

AIGroup* AIUpdate::getGroup() const
{
    return getObject() != nullptr ? getObject()->getGroup() : nullptr;
}

uint32_t AIUpdate::getFormationID() const
{
    // 0 stands for no formation, as getMinMaxAndCenter reads it.
    return getObject() != nullptr ? getObject()->getFormationId() : 0;
}

// ---- Construction and membership

AIGroup::AIGroup(uint32_t id) : m_id(id) {}

AIGroup::~AIGroup()
{
    // Keeps removeMember from passing a group that is already being destroyed to
    // TheAI->removeGroup when its last member leaves.
    m_ending = true;
    // leaveGroup erases from m_members, so the loop needs a copy. An object that already points to
    // another group keeps that link.
    for (Object* member : snapshotMembers())
        if (member->getGroup() == this)
            member->leaveGroup();
    m_members.clear();
    releaseSharedPath();
}

void AIGroup::releaseSharedPath()
{
    // The group owns the path; deleting a null one does nothing.
    delete m_path;
    m_path = nullptr;
}

void AIGroup::addMember(Object* object)
{
    // A refused object changes nothing, not even m_dirty.
    if (object == nullptr || !mayJoin(*object))
        return;
    // The entry has to be in the list before enterGroup runs. When the object is already in this
    // group, enterGroup removes its older entry: the count goes from 1 to 2 and back to 1, and the
    // object ends up last in the list. The other way round, the list would be empty for a moment
    // and the group would be ended.
    m_members.push_back(object);
    ++m_memberCount;
    // Cancels an end that a running order has put off, as the group has a member again.
    m_endPending = false;
    object->enterGroup(this);
    m_dirty = true;
}

// Takes the object out of the list and clears its link, whichever side started it. Returns true
// only when this removal emptied the group outside its destructor, whether the group is ended at
// once or at the close of the order; an object that is not a member gives false.
bool AIGroup::removeMember(Object* object)
{
    const auto entry = std::find(m_members.begin(), m_members.end(), object);
    if (entry == m_members.end())
        return false;
    m_members.erase(entry);
    --m_memberCount;
    // When the removal starts here, leaveGroup calls back into this method. That inner call finds
    // no entry and returns false, so the count drops only once. When it starts in Object, the link
    // is already null and this is skipped.
    if (object->getGroup() == this)
        object->leaveGroup(); // clears the link; the entry is already gone
    m_dirty = true;
    if (!m_members.empty() || m_ending)
        return false;
    // While an order runs the group ends when it returns.
    if (m_orderDepth > 0)
        m_endPending = true;
    else if (TheAI != nullptr)
        TheAI->removeGroup(this);
    return true;
}

bool AIGroup::removeMembersNotControlledBy(const Player* player)
{
    // Without the scope, removing the last member would end the group inside the loop, before the
    // return line reads m_members. The return value is worked out before the scope closes.
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers())
        if (member->getControllingPlayer() != player)
            removeMember(member);
    return m_members.empty();
}

bool AIGroup::isDead() const
{
    // An empty group counts as dead, since all_of is true for an empty range.
    return std::all_of(m_members.begin(), m_members.end(),
                       [](const Object* member) { return member->isEffectivelyDead(); });
}

bool AIGroup::isIdle() const
{
    // Dead members and members without an AI cannot keep the group busy; a group made up only of
    // these, or an empty one, is idle.
    for (const Object* member : m_members)
        if (member->getAI() != nullptr && !member->isEffectivelyDead() && !member->getAI()->isIdle())
            return false;
    return true;
}

const std::vector<ObjectID>& AIGroup::memberIds()
{
    // The list is rebuilt at each call into the same vector, so a reference from an earlier call
    // shows the new contents. Copy it to keep it.
    m_memberIdCache.clear();
    for (const Object* member : m_members)
        m_memberIdCache.push_back(member->getID());
    return m_memberIdCache;
}

bool AIGroup::mayJoin(const Object& object)
{
    // Objects without an AI may join when they are structures or always selectable, so code that
    // walks the members has to expect a null getAI().
    return object.getAI() != nullptr || hasKind(object, "STRUCTURE") || hasKind(object, "ALWAYS_SELECTABLE");
}

bool AIGroup::getCenter(Coord3D& centre) const
{
    return centreOf(m_members, centre);
}

// Averages the positions of the members that are not held. The first pass takes those with an AI;
// only if there are none does the second take the rest too. Two tanks and a building give the
// middle of the tanks, while two buildings give the middle of the buildings. With nobody to count
// it returns false and leaves `centre` as it was.
bool AIGroup::centreOf(const std::vector<Object*>& members, Coord3D& centre)
{
    for (const bool needAI : {true, false}) {
        Coord3D sum{0.0f, 0.0f, 0.0f};
        int32_t count = 0;
        for (const Object* member : members) {
            if (isHeld(*member) || (needAI && member->getAI() == nullptr))
                continue;
            const Coord3D* position = member->getPosition();
            sum.x += position->x;
            sum.y += position->y;
            sum.z += position->z;
            ++count;
        }
        if (count > 0) {
            centre = {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count),
                      sum.z / static_cast<float>(count)};
            return true;
        }
    }
    return false;
}

bool AIGroup::getTeamCenter(const Team& team, Coord3D& centre, uint32_t& count)
{
    std::vector<Object*> members;
    for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        if (mayJoin(*member))
            members.push_back(member);
    // Counts the members that could join a group, held ones included. The count can therefore be
    // above zero while the result is false, when all of them are held.
    count = static_cast<uint32_t>(members.size());
    return centreOf(members, centre);
}

// Gives the bounds and the mean position of the members that have an AI and are not held. Unlike
// centreOf there is no second pass for objects without an AI. The result is true when at least two
// were counted and the first of them has a formation id.
bool AIGroup::getMinMaxAndCenter(Coord2D& min, Coord2D& max, Coord3D& centre) const
{
    // Start values beyond any map position, so the first counted member replaces them. With no
    // counted member, min stays above max and `centre` is not written; callers have to set it
    // beforehand.
    min = {1e10f, 1e10f};
    max = {-1e10f, -1e10f};
    Coord3D sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    bool firstInFormation = false;
    for (const Object* member : m_members) {
        if (isHeld(*member) || member->getAI() == nullptr)
            continue;
        // `count` is still 0 only at the first member that passed the test above, so a held member
        // at the head of the list does not decide this.
        if (count == 0)
            firstInFormation = member->getFormationId() != 0;
        const Coord3D* position = member->getPosition();
        min.x = std::min(min.x, position->x);
        min.y = std::min(min.y, position->y);
        max.x = std::max(max.x, position->x);
        max.y = std::max(max.y, position->y);
        sum.x += position->x;
        sum.y += position->y;
        sum.z += position->z;
        ++count;
    }
    if (count > 0)
        centre = {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count),
                  sum.z / static_cast<float>(count)};
    return count > 1 && firstInFormation;
}

float AIGroup::getSpeed()
{
    // Asking for the speed can therefore delete the shared path. A path pointer must not be kept
    // across this call while the group is dirty.
    if (m_dirty)
        recomputeGroupSpeed();
    return m_speed;
}

// Takes the lowest top speed among the members that can move and are not too badly damaged, so the
// group goes at the pace of its slowest fit member. With speeds of 30 and 20 the result is 20, but
// 30 if the slower one has reached the penalty state. If nobody counts, NO_SPEED stays.
void AIGroup::recomputeGroupSpeed()
{
    releaseSharedPath();
    m_speed = NO_SPEED;
    // Without global data the limit is BODY_REALLYDAMAGED. A member exactly at the limit is
    // already left out, because the test below is a strict less-than.
    const int32_t penaltyState = TheWritableGlobalData != nullptr ? TheWritableGlobalData->movementPenaltyDamageState
                                                                  : static_cast<int32_t>(BODY_REALLYDAMAGED);
    for (const Object* member : m_members) {
        const AIUpdateInterface* ai = member->getAI();
        if (ai == nullptr || isHeld(*member) || hasKind(*member, "IMMOBILE"))
            continue;
        const BodyDamageType damage =
            member->getBodyModule() != nullptr ? member->getBodyModule()->getDamageState() : BODY_PRISTINE;
        const Locomotor* locomotor = ai->getCurLocomotor();
        // A member with an AI but no locomotor counts with speed 0 and brings the whole group down
        // to 0, unless its damage excludes it.
        const float topSpeed = locomotor != nullptr ? locomotor->getMaxSpeedForCondition(damage) : 0.0f;
        if (topSpeed < m_speed && static_cast<int32_t>(damage) < penaltyState)
            m_speed = topSpeed;
    }
    m_dirty = false;
}

// Returns the first match in member order. Members without a command set and empty button slots
// are skipped.
Object* AIGroup::findMemberWithCommandType(int32_t commandType) const
{
    for (Object* member : m_members) {
        const CommandSet* set = findLogicCommandSet(member->getCommandSetString());
        if (set == nullptr)
            continue;
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
            if (const CommandButton* button = set->buttonAt(slot);
                button != nullptr && button->definition().command == commandType)
                return member;
    }
    return nullptr;
}

Object* AIGroup::findMemberWithSpecialPower(uint32_t powerId) const
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr)
        return nullptr;
    // Only the presence of the module counts here. Whether the player has the science is checked
    // when the power is used, in usablePowerModule.
    for (Object* member : m_members)
        if (member->findSpecialPowerModule(power) != nullptr)
            return member;
    return nullptr;
}

// ---- Orders of one command per member

template <typename Fill>
void AIGroup::orderEach(AICommandType kind, CommandSourceType source, Fill&& fill)
{
    // An order can make members leave. The scope keeps the group until the loop is over, and the
    // copied list keeps the iteration valid.
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        AICommandRecord command(kind, source);
        // The record is built anew for each member. `fill` runs before orderEach returns, which is
        // why the callers' lambdas may capture their arguments by reference.
        fill(command);
        dispatchTo(*member, command);
    }
}

void AIGroup::groupAttackTeam(Team* team, int32_t maxShots, CommandSourceType source)
{
    // Without a team no command goes out, so the members carry on with what they were doing. The
    // area and guard orders do the same with a null argument, while groupDock, groupEnter and the
    // repair orders pass a null object on.
    if (team != nullptr)
        orderEach(AICMD_ATTACK_TEAM, source, [&](AICommandRecord& c) {
            c.team = team;
            c.integer = maxShots;
        });
}

void AIGroup::groupAttackArea(const PolygonTrigger* area, CommandSourceType source)
{
    if (area != nullptr)
        orderEach(AICMD_ATTACK_AREA, source, [&](AICommandRecord& c) { c.polygon = area; });
}

void AIGroup::groupCombatDrop(Object* target, const Coord3D& position, CommandSourceType source)
{
    orderEach(AICMD_COMBAT_DROP, source, [&](AICommandRecord& c) {
        c.object = target;
        c.position = position;
    });
}

void AIGroup::groupDock(Object* dock, CommandSourceType source)
{
    orderEach(AICMD_DOCK, source, [&](AICommandRecord& c) { c.object = dock; });
}

void AIGroup::groupEnter(Object* container, CommandSourceType source)
{
    orderEach(AICMD_ENTER, source, [&](AICommandRecord& c) { c.object = container; });
}

void AIGroup::groupExecuteRailedTransport(CommandSourceType source)
{
    orderEach(AICMD_EXECUTE_RAILED_TRANSPORT, source, [](AICommandRecord&) {});
}

void AIGroup::groupFollowWaypointPath(const Waypoint* waypoint, CommandSourceType source)
{
    orderEach(AICMD_FOLLOW_WAYPOINT_PATH, source, [&](AICommandRecord& c) { c.waypoint = waypoint; });
}

void AIGroup::groupFollowWaypointPathAsTeam(const Waypoint* waypoint, CommandSourceType source)
{
    // The group does no coordinating of its own: each member gets its own command, and only the
    // command kind tells it to move as a team.
    orderEach(AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM, source, [&](AICommandRecord& c) { c.waypoint = waypoint; });
}

void AIGroup::groupFollowWaypointPathExact(const Waypoint* waypoint, CommandSourceType source)
{
    orderEach(AICMD_FOLLOW_WAYPOINT_PATH_EXACT, source, [&](AICommandRecord& c) { c.waypoint = waypoint; });
}

void AIGroup::groupFollowWaypointPathAsTeamExact(const Waypoint* waypoint, CommandSourceType source)
{
    orderEach(AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT, source, [&](AICommandRecord& c) { c.waypoint = waypoint; });
}

void AIGroup::groupGetHealed(Object* healer, CommandSourceType source)
{
    orderEach(AICMD_GET_HEALED, source, [&](AICommandRecord& c) { c.object = healer; });
}

void AIGroup::groupGetRepaired(Object* repairer, CommandSourceType source)
{
    orderEach(AICMD_GET_REPAIRED, source, [&](AICommandRecord& c) { c.object = repairer; });
}

void AIGroup::groupGuardArea(const PolygonTrigger* area, int32_t guardMode, CommandSourceType source)
{
    if (area != nullptr)
        orderEach(AICMD_GUARD_AREA, source, [&](AICommandRecord& c) {
            c.polygon = area;
            c.integer = guardMode;
        });
}

void AIGroup::groupGuardObject(Object* target, int32_t guardMode, CommandSourceType source)
{
    if (target != nullptr)
        orderEach(AICMD_GUARD_OBJECT, source, [&](AICommandRecord& c) {
            c.object = target;
            c.integer = guardMode;
        });
}

void AIGroup::groupGuardPosition(const Coord3D* position, int32_t guardMode, CommandSourceType source)
{
    // A null position cancels the order here, whereas groupAttackPosition replaces it with the
    // member's own position.
    if (position != nullptr)
        orderEach(AICMD_GUARD_POSITION, source, [&](AICommandRecord& c) {
            c.position = *position;
            c.integer = guardMode;
        });
}

void AIGroup::groupHackInternet(CommandSourceType source)
{
    orderEach(AICMD_HACK_INTERNET, source, [](AICommandRecord&) {});
}

void AIGroup::groupHunt(CommandSourceType source)
{
    orderEach(AICMD_HUNT, source, [](AICommandRecord&) {});
}

void AIGroup::groupRepair(Object* structure, CommandSourceType source)
{
    orderEach(AICMD_REPAIR, source, [&](AICommandRecord& c) { c.object = structure; });
}

void AIGroup::groupResumeConstruction(Object* structure, CommandSourceType source)
{
    orderEach(AICMD_RESUME_CONSTRUCTION, source, [&](AICommandRecord& c) { c.object = structure; });
}

// ---- Orders with per-member work

void AIGroup::groupAttackMoveToPosition(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        // Members that cannot attack get a plain move to the same point, so they come along with
        // the others.
        const bool attacks = member->isAbleToAttack();
        AICommandRecord command(attacks ? AICMD_ATTACK_MOVE_TO_POSITION : AICMD_MOVE_TO_POSITION, source);
        command.position = position;
        if (attacks)
            command.integer = maxShots;
        dispatchTo(*member, command);
    }
}

// Passes an attack to the member's passengers, then to its slaves, then to the member itself.
// Either `target` or `position` has to be set: without a target the slaves are given the position
// pointer.
void AIGroup::attackWithMember(Object& member, Object* target, const Coord3D* position, bool forced, int32_t maxShots,
                               CommandSourceType source)
{
    const AICommandRecord command = attackCommand(target, position, forced, maxShots, source);
    if (ContainModuleInterface* contain = member.getContain())
        if (const std::list<Object*>* passengers = contain->getContainedItemsList())
            for (Object* passenger : std::vector<Object*>(passengers->begin(), passengers->end())) {
                // The container decides who may fire from inside; passengers without a command
                // interface could not take the order anyway.
                if (!contain->isPassengerAllowedToFire(passenger->getID()) || commandInterfaceOf(*passenger) == nullptr)
                    continue;
                const AbleToAttackType type = forced ? ATTACK_NEW_TARGET_FORCED : ATTACK_NEW_TARGET;
                const CanAttackResult result =
                    target != nullptr ? passenger->getAbleToAttackSpecificObject(type, target, source)
                                      : passenger->getAbleToUseWeaponAgainstTarget(type, nullptr, position, source);
                // A passenger gets the order only when it can attack now or after moving. The
                // member itself is sent its command without such a check.
                if (result == ATTACK_POSSIBLE_AFTER_MOVING || result == ATTACK_POSSIBLE)
                    dispatchTo(*passenger, command);
            }
    // Slaves with a free will choose their own targets and are left alone.
    if (SpawnBehaviorInterface* spawn = member.findSpawnBehavior();
        spawn != nullptr && !spawn->doSlavesHaveFreeWill()) {
        if (target != nullptr)
            spawn->orderSlavesToForceAttack(target, maxShots, source);
        else
            spawn->orderSlavesToFireAtPosition(position, maxShots, source);
    }
    // The target may belong to the group; it is not told to attack itself.
    if (&member != target)
        dispatchTo(member, command);
}

void AIGroup::groupAttackObject(Object* target, bool forced, int32_t maxShots, CommandSourceType source)
{
    if (target == nullptr)
        return;
    AIGroupOrderScope scope(*this);
    // The iterator lists insertions from the head, so equal distances come out in reverse member order.
    std::unique_ptr<SimpleObjectIterator> sorted(new SimpleObjectIterator);
    // Held members are left out here, so their passengers and slaves get no order either.
    for (Object* member : m_members)
        if (!isHeld(*member))
            sorted->insert(member, distanceSquared2D(*member->getPosition(), *target->getPosition()));
    // The nearest member gets its order first.
    for (Object* member : inOrder(*sorted, ITER_SORTED_NEAR_TO_FAR))
        attackWithMember(*member, target, nullptr, forced, maxShots, source);
}

void AIGroup::groupAttackPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        // Without a position each member attacks the spot it stands on. The point is a local copy,
        // so it stays put while the passengers and slaves are given their orders.
        const Coord3D point = position != nullptr ? *position : *member->getPosition();
        attackWithMember(*member, nullptr, &point, false, maxShots, source);
    }
}

void AIGroup::groupEvacuate(CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        if (member->getAI() != nullptr) {
            // An airborne aircraft cannot unload where it is, so it is first sent to the ground
            // right below it; other members with an AI evacuate on the spot.
            if (hasKind(*member, "AIRCRAFT") && member->testStatus(OBJECT_STATUS_AIRBORNE_TARGET)) {
                Coord3D ground = *member->getPosition();
                if (TheTerrainLogic != nullptr) {
                    const int32_t layer = TheTerrainLogic->chooseLayerAtDestination(ground, false);
                    // Only the height changes. Without terrain logic the point keeps the
                    // aircraft's own height.
                    ground.z = TheTerrainLogic->getLayerHeight(ground.x, ground.y, layer);
                }
                AICommandRecord command(AICMD_MOVE_TO_POSITION_AND_EVACUATE, source);
                command.position = ground;
                dispatchTo(*member, command);
            } else {
                AICommandRecord command(AICMD_EVACUATE, source);
                command.integer = 0;
                dispatchTo(*member, command);
            }
        } else if (hasKind(*member, "STRUCTURE") && member->getContain() != nullptr) {
            // A building without an AI cannot take a command, so its container is told directly.
            member->getContain()->orderAllPassengersToExit(source, false);
        }
    }
}

// Puts off the next search for targets after a player's stop order, for a unit that can stealth
// but is not stealthed yet. This leaves it the time of its stealth delay before it looks for a
// target again.
void AIGroup::applyStealthDelay(Object& member, CommandSourceType source) const
{
    if (source != CMD_FROM_PLAYER || !member.testStatus(OBJECT_STATUS_CAN_STEALTH))
        return;
    AIUpdate* ai = aiUpdateOf(&member);
    const StealthUpdateInterface* stealth = member.getStealth();
    if (ai == nullptr || stealth == nullptr)
        return;
    const uint32_t autoAcquire = ai->getData().getAutoAcquireFlags();
    // Nothing to put off for a unit that never acquires targets by itself, is already stealthed or
    // has been detected.
    if (autoAcquire == 0 || member.testStatus(OBJECT_STATUS_STEALTHED) || member.testStatus(OBJECT_STATUS_DETECTED))
        return;
    // Such a unit acquires targets even while stealthed, so waiting would gain nothing.
    const bool acquiresWhileStealthed = stealth->isGrantedBySpecialPower() || (autoAcquire & AAS_IDLE_STEALTHED) != 0;
    if (acquiresWhileStealthed)
        return;
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // At frame 1000, with a draw of 12 and a stealth delay of 60, the next check falls on frame
    // 1072. The draw comes from the logic random, so adding or dropping one shifts the later logic
    // draws.
    ai->setNextMoodCheckFrame(now + static_cast<uint32_t>(getLogicRandomInt(0, 30, __FILE__, __LINE__)) +
                              stealth->getStealthDelay());
}

void AIGroup::groupIdle(CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        if (member->getAI() != nullptr) {
            dispatchTo(*member, AICommandRecord(AICMD_IDLE, source));
            applyStealthDelay(*member, source);
        } else if (ContainModuleInterface* contain = member->getContain()) {
            // A container without an AI cannot go idle itself, so the order goes to its
            // passengers. The list is copied because an order may change who is inside.
            if (const std::list<Object*>* passengers = contain->getContainedItemsList())
                for (Object* passenger : std::vector<Object*>(passengers->begin(), passengers->end()))
                    dispatchTo(*passenger, AICommandRecord(AICMD_IDLE, source));
        } else {
            // Neither an AI nor a container: the slaves below are not ordered either.
            continue;
        }
        if (SpawnBehaviorInterface* spawn = member->findSpawnBehavior())
            spawn->orderSlavesIdle(source);
    }
}

// Sends each mobile member away from the middle of the group, four times its own bounding radius
// from where it stands, beginning with the outermost.
void AIGroup::groupScatter(CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    if (m_dirty)
        recomputeGroupSpeed();
    Coord2D min;
    Coord2D max;
    // Set to zero because getMinMaxAndCenter does not write it when no member counts. The bounds
    // and the formation result are not needed here.
    Coord3D centre{0.0f, 0.0f, 0.0f};
    getMinMaxAndCenter(min, max, centre);
    GridPathfinder* grid = GridPathfinder::installed();
    std::unique_ptr<SimpleObjectIterator> sorted(new SimpleObjectIterator);
    for (Object* member : m_members) {
        if (isHeld(*member) || hasKind(*member, "IMMOBILE") || member->getAI() == nullptr)
            continue;
        // Old goal reservations are dropped for all members before the first move order goes out,
        // so none of them is still in place when the new goals are worked out.
        if (grid != nullptr)
            grid->removeGoalReservation(*member);
        sorted->insert(member, distanceSquared2D(*member->getPosition(), centre));
    }
    for (Object* member : inOrder(*sorted, ITER_SORTED_FAR_TO_NEAR)) {
        // Shifts the centre a little further for each member, so that one standing exactly on it
        // still gets a direction. A lone unit at (100, 50) has its centre moved to (99.99, 50),
        // heads along +x and, with a radius of 10, goes to (140, 50).
        centre.x -= 0.01f;
        const Coord3D* position = member->getPosition();
        float dx = position->x - centre.x;
        float dy = position->y - centre.y;
        const float length = GameMath::sqrt(dx * dx + dy * dy);
        // Avoids a division by zero; the goal is then the member's own position.
        if (length != 0.0f) {
            dx /= length;
            dy /= length;
        }
        const float radius = member->getGeometryInfo().getBoundingCircleRadius();
        AICommandRecord command(AICMD_MOVE_TO_POSITION, source);
        // A member offset by (3, 4) from the centre has the direction (0.6, 0.8); with a radius of
        // 10 its goal lies 24 and 32 units further out. Larger units thus go further. The height
        // stays as it is.
        command.position = {position->x + dx * 4.0f * radius, position->y + dy * 4.0f * radius, position->z};
        dispatchTo(*member, command);
    }
}

// ---- Orders to modules and objects

void AIGroup::groupDoCommandButton(const CommandButton* button, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers())
        member->doCommandButton(button, source);
}

void AIGroup::groupDoCommandButtonAtObject(const CommandButton* button, Object* target, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers())
        member->doCommandButtonAtObject(button, target, source);
}

void AIGroup::groupDoCommandButtonAtPosition(const CommandButton* button, const Coord3D* position,
                                             CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers())
        member->doCommandButtonAtPosition(button, position, source);
}

void AIGroup::groupDoSpecialPower(uint32_t powerId, uint32_t commandOptions, CommandSourceType source)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr)
        return;
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        // Each member is judged separately, so one that lacks the science or may not use the power
        // now does not stop the others.
        if (module == nullptr || !TheActionManager->canDoSpecialPower(member, power, source, commandOptions, true))
            continue;
        module->doSpecialPower(commandOptions);
        // Only members that used the power have the override cleared; those skipped above keep
        // theirs.
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupDoSpecialPowerAtLocation(uint32_t powerId, const Coord3D& location, float angle,
                                            const Object* objectAtLocation, uint32_t commandOptions,
                                            CommandSourceType source)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr)
        return;
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        if (module == nullptr || !TheActionManager->canDoSpecialPowerAtLocation(member, &location, source, power,
                                                                                objectAtLocation, commandOptions, true))
            continue;
        module->doSpecialPowerAtLocation(&location, angle, commandOptions);
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupDoSpecialPowerAtObject(uint32_t powerId, Object* target, uint32_t commandOptions,
                                          CommandSourceType source)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr || target == nullptr)
        return;
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers()) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        if (module == nullptr ||
            !TheActionManager->canDoSpecialPowerAtObject(member, target, source, power, commandOptions, true))
            continue;
        module->doSpecialPowerAtObject(target, commandOptions);
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupRedirectSpecialPower(const Coord3D& location)
{
    // Redirects members that have an overridable special power update. No power id is taken, and
    // neither science nor readiness is checked.
    for (Object* member : snapshotMembers())
        if (SpecialPowerUpdateInterface* update = member->findOverridableSpecialPowerUpdate())
            update->setSpecialPowerOverridableDestination(&location);
}

// Offers the upgrade to each member in turn, and those that pass all the tests queue it. There is
// no limit of one per group.
void AIGroup::queueUpgrade(const UpgradeTemplate* upgrade)
{
    if (upgrade == nullptr || TheUpgradeCenter == nullptr)
        return;
    for (Object* member : snapshotMembers()) {
        // Asked again for each member and of that member's own player, as the members need not
        // share one.
        if (!TheUpgradeCenter->canAffordUpgrade(member->getControllingPlayer(), upgrade, false))
            continue;
        const UpgradeMaskType& mask = upgrade->getUpgradeMask();
        // Only object upgrades are checked for being already owned or having no effect; for other
        // types this test lets the member through.
        if (upgrade->getUpgradeType() == UPGRADE_TYPE_OBJECT &&
            (member->hasUpgrade(mask) || !member->isAffectedByUpgrade(mask)))
            continue;
        // Producing it means offering it: a button of the member's command set names it.
        if (!member->commandSetHasButtonForUpgrade(upgrade))
            continue;
        ProductionUpdateInterface* production = member->findProductionUpdate();
        // Members without a production update or with a full queue are skipped, and nothing is
        // kept for later.
        if (production != nullptr && !production->isQueueFull())
            production->queueUpgrade(upgrade);
    }
}

void AIGroup::groupSell()
{
    if (TheBuildAssistant == nullptr)
        return;
    AIGroupOrderScope scope(*this);
    for (Object* member : snapshotMembers())
        TheBuildAssistant->sellObject(member);
}

void AIGroup::groupCheer()
{
    constexpr uint32_t CHEER_FRAMES = 90;
    // This loop and those below walk m_members itself rather than a copy, so nothing called from
    // them may add or remove a member, as that would invalidate the iteration.
    for (Object* member : m_members)
        member->setSpecialModelConditionState(MODELCONDITION_SPECIAL_CHEERING, CHEER_FRAMES);
}

void AIGroup::groupToggleOvercharge()
{
    for (Object* member : m_members)
        for (BehaviorModule* module : member->getModules())
            if (OverchargeBehaviorInterface* overcharge = module->getOvercharge())
                overcharge->toggle();
}

void AIGroup::groupSetEmoticon(const AsciiString& name, int32_t frames)
{
    if (TheLogicToClient == nullptr)
        return;
    for (Object* member : m_members)
        if (member->getDrawable() != nullptr)
            TheLogicToClient->drawableSetEmoticon(member->getDrawable(), name, frames);
}

void AIGroup::groupSetMineClearingDetail(bool on)
{
    // The flag's index is looked up by name, so it follows the order of the name table. The bound
    // is tested before the table is read, and without such a name nothing is changed.
    int32_t flag = 0;
    while (flag < WEAPONSET_COUNT && std::string_view(WeaponSetFlagNames[flag]) != "MINE_CLEARING_DETAIL")
        ++flag;
    if (flag == WEAPONSET_COUNT)
        return;
    for (Object* member : m_members) {
        if (on)
            member->setWeaponSetFlag(flag);
        else
            member->clearWeaponSetFlag(flag);
    }
}

bool AIGroup::setWeaponLockForGroup(int32_t slot, WeaponLockType lock)
{
    bool anyLocked = false;
    // The lock call stands to the left of the ||. The other way round, short-circuiting would skip
    // the remaining members after the first success.
    for (Object* member : m_members)
        anyLocked = member->setWeaponLock(slot, lock) || anyLocked;
    return anyLocked;
}

void AIGroup::releaseWeaponLockForGroup(WeaponLockType lock)
{
    for (Object* member : m_members)
        member->releaseWeaponLock(lock);
}

void AIGroup::setAttitude(int32_t attitude)
{
    for (Object* member : m_members)
        if (AIUpdateInterface* ai = member->getAI())
            ai->setAttitude(attitude);
}

// ---- Save

void AIGroup::crc(Xfer& xfer)
{
    // The ids go in by member order, so two groups with the same objects in a different order give
    // different checksums.
    for (Object* member : m_members) {
        ObjectID id = member->getID();
        xfer.xferUser(&id, sizeof(id));
    }
    xfer.xferUnsignedInt(m_memberCount);
    // A constant invalid id is fed in at this place. It is part of the sequence, so leaving it out
    // would change the checksum.
    ObjectID unused = INVALID_ID;
    xfer.xferObjectID(unused);
    xfer.xferReal(m_speed);
    xfer.xferBool(m_dirty);
    xfer.xferUnsignedInt(m_id);
}

void AIGroup::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // Data of a version below 2 holds nothing after the version, so the group's fields keep their
    // values.
    if (version < 2)
        return;
    xfer.xferUnsignedInt(m_id);
    xfer.xferReal(m_speed);
    xfer.xferBool(m_dirty);
    // When loading, this start value is overwritten by the saved count. m_memberCount is not
    // saved, as addMember counts it up again.
    uint32_t count = static_cast<uint32_t>(m_members.size());
    xfer.xferUnsignedInt(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Checked before the ids are read, so a damaged count cannot fill the list without limit.
        if (count > MAX_SAVED_MEMBERS)
            throw SAVE_CODE_INVALID_DATA;
        // Only the ids are kept here; loadPostProcess looks the objects up, since they need not
        // exist yet at this point.
        m_pendingMemberIds.clear();
        for (uint32_t i = 0; i < count; ++i) {
            ObjectID id = INVALID_ID;
            xfer.xferObjectID(id);
            m_pendingMemberIds.push_back(id);
        }
    } else {
        for (Object* member : m_members) {
            ObjectID id = member->getID();
            xfer.xferObjectID(id);
        }
    }
    bool hasPath = m_path != nullptr;
    xfer.xferBool(hasPath);
    if (!hasPath) {
        // The save has no path, so one the group still holds is dropped to match it.
        if (xfer.mode() == XFER_MODE_LOAD)
            releaseSharedPath();
        return;
    }
    // When saving, the path exists if this line is reached; when loading, one is created for the
    // snapshot to fill, or the present one is reused.
    if (m_path == nullptr)
        m_path = new Path;
    xfer.xferSnapshot(m_path);
}

void AIGroup::loadPostProcess()
{
    // addMember marks the group dirty, so the loaded flag is kept here and put back at the end.
    // Otherwise the next getSpeed would recompute the speed and delete the path that was just
    // loaded.
    const bool dirty = m_dirty;
    for (ObjectID id : m_pendingMemberIds)
        if (id != INVALID_ID && TheGameLogic != nullptr)
            if (Object* object = TheGameLogic->findObjectByID(id))
                addMember(object);
    m_pendingMemberIds.clear();
    m_dirty = dirty;
}
