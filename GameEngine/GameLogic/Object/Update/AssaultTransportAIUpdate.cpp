/*
 * Runs a transport whose passengers fight for it. Each update drops members that died or took
 * someone else's order, recruits the passengers aboard, then sends the team against the designated
 * target, resumes an attack-move or calls the team home. All of this works on m_members, of which
 * the first m_memberCount entries are in use. An order from outside the AI restarts the team
 * through dispatchCommand, and beginAssault supplies the target that update acts on. Members are
 * held by id and looked up again for every use, so each use has to allow for one that is gone.
 */
#include "GameEngine/GameLogic/Object/Update/AssaultTransportAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <list>

// Without a MembersGetHealedAtLifeRatio row the ratio stays 0.0, and then no member with health of
// zero or more counts as wounded.
void AssaultTransportAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = AssaultTransportAIUpdateModuleData;
    static const FieldParse table[] = {
        {"MembersGetHealedAtLifeRatio", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, membersGetHealedAtLifeRatio)},
        {"ClearRangeRequiredToContinueAttackMove", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, clearRangeRequiredToContinueAttackMove)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

AssaultTransportAIUpdate::AssaultTransportAIUpdate(Thing* thing, const ModuleData* moduleData)
    : AIUpdate(thing, moduleData)
{}

void AssaultTransportAIUpdate::beginAssault(const Object* target)
{
    // A null target leaves the earlier one in place. Only a new target or a reset replaces it; the
    // target's death does not clear the id, so update tests for that itself.
    if (target != nullptr)
        m_designatedTarget = target->getID();
}

bool AssaultTransportAIUpdate::isMember(ObjectID id) const
{
    for (int32_t index = 0; index < m_memberCount; ++index)
        if (m_members[index].id == id)
            return true;
    return false;
}

bool AssaultTransportAIUpdate::isWounded(const Object& member) const
{
    const BodyModuleInterface* body = member.getBodyModule();
    // A member without a body or with no maximum health counts as fit, which also keeps the
    // division below away from zero. The comparison is strict: at a ratio of 0.5, 50 of 100 is fit
    // and 49 is wounded.
    if (body == nullptr || body->getMaxHealth() <= 0.0f)
        return false;
    return body->getHealth() / body->getMaxHealth() < getData().membersGetHealedAtLifeRatio;
}

void AssaultTransportAIUpdate::recallMembers()
{
    for (int32_t index = 0; index < m_memberCount; ++index) {
        Object* member = LogicHelpers::findObject(m_members[index].id);
        AIUpdate* ai = aiUpdateOf(member);
        // update may call this every frame, so the state test spares a member on its way in a
        // repeated order.
        if (ai != nullptr && member->getContainedBy() == nullptr && ai->currentStateId() != AI_ENTER)
            ai->commandEnter(getObject(), CMD_FROM_AI);
    }
}

// Clears the transport's own record only and gives the members no order. Clearing m_initialized
// makes the next recruitment count everyone aboard as an original member again.
void AssaultTransportAIUpdate::reset()
{
    for (Member& member : m_members)
        member = Member{};
    m_memberCount = 0;
    m_attackMoveDestination = Coord3D{};
    m_designatedTarget = INVALID_ID;
    m_keptInt = 0;
    m_keptUnsigned = 0;
    m_attackMoving = false;
    m_attackingObject = false;
    m_initialized = false;
}

void AssaultTransportAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    // Orders with the AI as source pass straight to the base class, so the team and its target
    // outlast them.
    if (command.source != CMD_FROM_AI) {
        if (command.command == AICMD_IDLE) {
            m_designatedTarget = INVALID_ID;
            // The recall has to precede the reset, which empties the list that the recall walks.
            recallMembers();
            reset();
        } else {
            // Here the reset comes first, because it would wipe the flags and destination set
            // below. It also means that at most one of the two flags is on.
            reset();
            if (command.command == AICMD_ATTACK_OBJECT)
                m_attackingObject = true;
            else if (command.command == AICMD_ATTACK_MOVE_TO_POSITION) {
                m_attackMoveDestination = command.position;
                m_attackMoving = true;
            }
        }
    }
    AIUpdate::dispatchCommand(command);
}

void AssaultTransportAIUpdate::releaseMembers()
{
    Object* target = LogicHelpers::findObject(m_designatedTarget);
    for (int32_t index = 0; index < m_memberCount; ++index) {
        AIUpdate* ai = aiUpdateOf(LogicHelpers::findObject(m_members[index].id));
        if (ai == nullptr)
            continue;
        // When the attacked object is gone too, m_attackMoving is off as well, so the members get
        // no new order and merely leave the team.
        if (m_attackingObject && target != nullptr)
            ai->commandAttackObject(target, ALL_SHOTS, CMD_FROM_PLAYER);
        else if (m_attackMoving)
            ai->commandAttackMoveToPosition(m_attackMoveDestination, ALL_SHOTS, CMD_FROM_PLAYER);
        ai->setIsInAssaultTeam(false);
    }
}

void AssaultTransportAIUpdate::dropLostMembers()
{
    // A dropped entry's place takes the last entry, which is looked at on the next update.
    for (int32_t index = 0; index < m_memberCount; ++index) {
        Object* member = LogicHelpers::findObject(m_members[index].id);
        AIUpdate* ai = aiUpdateOf(member);
        if (member != nullptr && !member->isEffectivelyDead() && ai != nullptr &&
            ai->getLastCommandSource() == CMD_FROM_AI)
            continue;
        if (ai != nullptr)
            ai->setIsInAssaultTeam(false);
        // The last entry fills the gap, so the used entries stay contiguous but their order may
        // change; an index into m_members must not be kept across updates.
        const int32_t last = m_memberCount - 1;
        m_members[index] = m_members[last];
        if (last != index)
            m_members[last] = Member{};
        else
            m_members[index] = Member{};
        --m_memberCount;
    }
}

void AssaultTransportAIUpdate::recruitPassengers()
{
    const ContainModuleInterface* contain = getObject()->getContain();
    const std::list<Object*>* passengers = contain != nullptr ? contain->getContainedItemsList() : nullptr;
    if (passengers != nullptr)
        for (Object* passenger : *passengers) {
            if (m_memberCount >= MAX_MEMBERS)
                break;
            if (isMember(passenger->getID()))
                continue;
            Member& member = m_members[m_memberCount++];
            member.id = passenger->getID();
            member.woundedWhenRecruited = isWounded(*passenger);
            // False on the first pass after a reset and true afterwards. With three aboard at the
            // first pass and two boarding later, those two are late, and orderMembersAgainst keeps
            // them inside.
            member.joinedLate = m_initialized;
            if (AIUpdate* ai = aiUpdateOf(passenger))
                ai->setIsInAssaultTeam(true);
        }
    // Set even if nobody was aboard, so whoever boards after an empty first pass is late as well.
    m_initialized = true;
}

void AssaultTransportAIUpdate::orderMembersAgainst(Object& target)
{
    Object* transport = getObject();
    for (int32_t index = 0; index < m_memberCount; ++index) {
        Object* member = LogicHelpers::findObject(m_members[index].id);
        AIUpdate* ai = aiUpdateOf(member);
        if (ai == nullptr)
            continue;
        if (member->getContainedBy() != nullptr) {
            const BodyModuleInterface* body = member->getBodyModule();
            // Going in and coming out use different limits. At a ratio of 0.5 a member at 40 of
            // 100 is sent in and leaves at exactly 100, while one outside at 80 fights on. Without
            // the gap a member would shuttle around the ratio.
            const bool healed = body != nullptr && body->getHealth() == body->getMaxHealth();
            if (healed && !m_members[index].joinedLate)
                ai->commandExit(transport, CMD_FROM_AI);
        } else if (isWounded(*member)) {
            if (ai->currentStateId() != AI_ENTER)
                ai->commandEnter(transport, CMD_FROM_AI);
        } else if (!ai->isBusyOrMoving() && ai->getStateMachine()->getGoalObjectID() != target.getID()) {
            // Reached by fit members outside that are neither busy nor moving; the goal test
            // avoids repeating the order to one already set on this target.
            ai->commandAttackObject(&target, ALL_SHOTS, CMD_FROM_AI);
        }
    }
}

UpdateSleepTime AssaultTransportAIUpdate::update()
{
    Object& transport = *getObject();
    if (transport.isEffectivelyDead()) {
        releaseMembers();
        return static_cast<UpdateSleepTime>(SLEEP_FOR_GOOD);
    }
    // Dropping comes before recruiting, so a slot freed here can be filled in the same update.
    dropLostMembers();
    recruitPassengers();

    // Stays true for an empty team, so an attacking transport with no original member left takes
    // the branch below, which also skips the base update.
    bool allJoinedLate = true;
    for (int32_t index = 0; index < m_memberCount; ++index)
        allJoinedLate = allJoinedLate && m_members[index].joinedLate;
    if (transport.testStatus(OBJECT_STATUS_IS_ATTACKING) && allJoinedLate) {
        issueCommandType5(CMD_FROM_AI);
        return UPDATE_SLEEP_NONE;
    }

    // A dead target counts as none. The order of the tests matters: a live target outranks the
    // attack-move, which is only issued again when the transport is not already in that state.
    Object* target = LogicHelpers::findObject(m_designatedTarget);
    if (target != nullptr && !target->isEffectivelyDead())
        orderMembersAgainst(*target);
    else if (m_attackMoving && currentStateId() != AI_ATTACK_MOVE_TO)
        commandAttackMoveToPosition(m_attackMoveDestination, ALL_SHOTS, CMD_FROM_AI);
    else if (m_attackingObject)
        recallMembers();

    (void)AIUpdate::update();
    // The base class's own sleep time is dropped, since the team has to be looked after every
    // frame.
    return UPDATE_SLEEP_NONE;
}

void AssaultTransportAIUpdate::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const XferVersion version = xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
    int32_t count = m_memberCount;
    xfer.xferInt(count);
    // Checked before the loops below use the count as the bound for m_members.
    if (loading && (count < 0 || count > MAX_MEMBERS))
        throw XFER_STATUS_BAD_VALUE;
    // Entries beyond the loaded count, and joinedLate in a version 1 block, would otherwise keep
    // their old values.
    if (loading)
        for (Member& member : m_members)
            member = Member{};
    for (int32_t index = 0; index < count; ++index) {
        xfer.xferObjectID(m_members[index].id);
        xfer.xferBool(m_members[index].woundedWhenRecruited);
    }
    m_memberCount = count;
    xfer.xferCoord3D(m_attackMoveDestination);
    xfer.xferObjectID(m_designatedTarget);
    xfer.xferInt(m_keptInt);
    xfer.xferUnsignedInt(m_keptUnsigned);
    xfer.xferBool(m_attackMoving);
    xfer.xferBool(m_attackingObject);
    // The newer flags follow as a second run at the end instead of joining each member's entry, so
    // the version 1 layout remains an unchanged beginning of the block.
    if (version >= 2) {
        for (int32_t index = 0; index < count; ++index)
            xfer.xferBool(m_members[index].joinedLate);
        xfer.xferBool(m_initialized);
    } else if (loading) {
        m_initialized = false;
    }
}
