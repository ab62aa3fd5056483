/*
 * Keeps a team's members on a list threaded through the objects and queries, changes, updates and
 * saves the team by walking it. Owner and template info come from the prototype, which its teams
 * share, while flags, overrides and the common target belong to each instance. The enter and exit
 * tests depend on a flag that updateState clears, so they must be asked before that call. Changing
 * an override also invalidates the relation table that relationWithTeam reads. Loading takes two
 * steps: xfer restores the fields and keeps member ids, then loadPostProcess resolves those ids
 * and restores the list order.
 */
#include "GameEngine/GameLogic/RTS/GameTeam.h"

#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <string>

namespace {

// Bits of the `surfaces` argument of the area tests: 1 asks for ground members, 2 for air members,
// 3 for both. They are separate from the LOCOMOTORSURFACE_ masks; passesSurfaces maps one to the
// other.
constexpr uint32_t SURFACE_GROUND_BIT = 1;
constexpr uint32_t SURFACE_AIR_BIT = 2;

// Both tests are needed: the destroyed status is checked apart from effective death, so a member
// carrying either one is left out.
bool isAliveMember(const Object& member)
{
    return !member.isEffectivelyDead() && !member.testStatus(OBJECT_STATUS_DESTROYED);
}

PlayerList* gamePlayers()
{
    return ThePlayerList;
}

// Copies the list into a vector so that a loop can move, damage or destroy members. Such calls can
// relink the team list, and a walk along the live links could then skip members or continue in
// another team's list.
std::vector<Object*> teamMembers(Object* first)
{
    std::vector<Object*> members;
    for (Object* member = first; member != nullptr; member = member->getNextTeamMember())
        members.push_back(member);
    return members;
}

} // namespace

// --- Relationship overrides ---

void TeamRelationMap::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // The pair count is stored in 16 bits; 65536 pairs would wrap to a count of 0 and leave the
    // pairs behind as stray bytes, so the save stops instead.
    if (relations.size() > 0xFFFF)
        throw SAVE_CODE_INVALID_DATA;
    uint16_t count = static_cast<uint16_t>(relations.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        // Each pair takes 8 bytes: the low 32 bits of the key, then the relationship widened to a
        // fixed 32-bit integer so that the enum's size does not matter.
        for (auto& [key, relation] : relations) {
            uint32_t raw = static_cast<uint32_t>(key);
            int32_t value = relation;
            xfer.xferUser(&raw, sizeof(raw));
            xfer.xferUser(&value, sizeof(value));
        }
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t raw = 0;
        int32_t value = 0;
        xfer.xferUser(&raw, sizeof(raw));
        xfer.xferUser(&value, sizeof(value));
        // Team ids are unsigned, player indices signed: the range decides how the bits read.
        const int64_t key = m_minKey < 0 ? static_cast<int64_t>(static_cast<int32_t>(raw)) : static_cast<int64_t>(raw);
        // Both maps of a GameTeam have a smallest key of 0 or more, so their keys read as
        // unsigned. In the player map, stored bits 0xFFFFFFFF become 4294967295, which is above
        // the largest index and is refused rather than taken for -1.
        if (key < m_minKey || key > m_maxKey || value < ENEMIES || value > ALLIES)
            throw SAVE_CODE_INVALID_DATA;
        // Loading adds to whatever the map already holds, so the caller must empty it first. A key
        // that appears twice keeps its last relationship.
        relations[key] = static_cast<Relationship>(value);
    }
}

// --- Team ---

GameTeam::GameTeam(TeamPrototype& prototype, uint32_t id)
    : m_prototype(prototype), m_id(id), m_teamRelations(new TeamRelationMap(1, 0xFFFFFFFFll)),
      m_playerRelations(new TeamRelationMap(0, GamePlayerList::MAX_PLAYER_COUNT - 1))
{
    // Sight checks cost a partition query per living member in updateState, so they are switched
    // on only if the template names a script for sighting or for all clear.
    const TeamTemplateInfo& info = prototype.getTemplateInfo();
    m_checkEnemySighted = !info.scriptOnEnemySighted.isEmpty() || !info.scriptOnAllClear.isEmpty();
    m_shouldAttemptGenericScript.fill(true);
    prototype.linkTeamAtFront(*this);
    // The slot is this team's place in the shared relation table. It is held until the destructor
    // gives it back.
    m_relationSlot = TeamRelationCache::enroll(*this);
    if (TheScriptEngine != nullptr) {
        const std::string text = std::string(prototype.getName().str()) + " - creating team instance.";
        TheScriptEngine->appendDebugMessage(text.c_str());
    }
}

GameTeam::~GameTeam()
{
    // The script engine and the players are told first, while the members are still listed and the
    // team is still linked into its prototype.
    if (TheScriptEngine != nullptr)
        TheScriptEngine->notifyOfTeamDestruction(*this);
    if (PlayerList* players = gamePlayers())
        players->teamAboutToBeDestroyed(this);
    while (m_firstMember != nullptr) {
        // Every pass must change the head of the list or the loop would not end: either setTeam
        // takes the member off, or the head is advanced by hand below.
        Object* member = m_firstMember;
        member->setTeam(nullptr);
        // A member that could not leave (no neutral team to go to) is taken off the list here.
        if (m_firstMember == member)
            m_firstMember = member->getNextTeamMember();
    }
    m_prototype.unlinkTeam(*this);
    TeamRelationCache::leave(m_relationSlot);
    // The override maps go last because computeRelationWithTeam reads them; a relation asked for
    // during the earlier steps still finds them.
    delete m_teamRelations;
    delete m_playerRelations;
}

Player* GameTeam::getControllingPlayer() const
{
    return m_prototype.getControllingPlayer();
}

// Gives the same player as getControllingPlayer, under its GamePlayer type. It is null once the
// prototype has lost its owner, so callers test it.
GamePlayer* GameTeam::getOwner() const
{
    return m_prototype.getControllingPlayer();
}

AsciiString GameTeam::getPrototypeName() const
{
    return m_prototype.getName();
}

int32_t GameTeam::getPrototypeAttitude() const
{
    return m_prototype.getTemplateInfo().initialTeamAttitude;
}

bool GameTeam::isTeamTargetShared() const
{
    return m_prototype.getTemplateInfo().attackCommonTarget;
}

Relationship GameTeam::relationWithTeam(const Team* other) const
{
    // The table is used only when the other team holds a slot; a null team or a negative slot is
    // worked out afresh. Cached answers stay right only if whatever changes a relation invalidates
    // the table.
    if (other != nullptr && other->relationSlot() >= 0)
        return TeamRelationCache::cached(m_relationSlot, other->relationSlot());
    return computeRelationWithTeam(other);
}

Relationship GameTeam::computeRelationWithTeam(const Team* other) const
{
    // The most specific rule wins. If team 12 belongs to player 3, and this team has ENEMIES
    // toward team 12 and ALLIES toward player 3, the answer is ENEMIES, because the team override
    // is found before the player override is looked at.
    if (!m_teamRelations->relations.empty() && other != nullptr) {
        const auto found = m_teamRelations->relations.find(other->getTeamID());
        if (found != m_teamRelations->relations.end())
            return found->second;
    }
    if (!m_playerRelations->relations.empty() && other != nullptr && other->getControllingPlayer() != nullptr) {
        const auto found = m_playerRelations->relations.find(other->getControllingPlayer()->getPlayerIndex());
        if (found != m_playerRelations->relations.end())
            return found->second;
    }
    // Without a matching override the owner's own relation decides, also for a null `other`. A
    // team without an owner is neutral to everyone.
    const Player* owner = getControllingPlayer();
    return owner != nullptr ? owner->relationWithTeam(other) : NEUTRAL;
}

// Which member died is not passed on; the subroutine gets only the team as its context.
void GameTeam::notifyMemberDied(Object&)
{
    runSubroutine(m_prototype.getTemplateInfo().scriptOnUnitDestroyed);
}

// Only the first call has an effect. It leaves m_created set, which the next updateState consumes
// to run the on-create work, so a repeated call cannot run that work twice.
void GameTeam::setActive()
{
    if (!m_active) {
        m_active = true;
        m_created = true;
    }
}

// An empty name means that no script is set for the event, so callers pass template names on
// without testing them.
void GameTeam::runSubroutine(const AsciiString& name)
{
    if (!name.isEmpty() && TheScriptEngine != nullptr)
        TheScriptEngine->callSubroutine(name, this);
}

// --- Queries ---

bool GameTeam::hasAnyUnits() const
{
    // The kind bits are looked up by name once, on the first call, and then kept. Structures count
    // as units here, but a team holding nothing except projectiles, inert objects and mines has
    // none.
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType inert = KindOfMaskType::bitOf("INERT");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (isAliveMember(*member) && !member->hasKindOf(projectile) && !member->hasKindOf(inert) &&
            !member->hasKindOf(mine))
            return true;
    return false;
}

// Structures are left out here, and, unlike in hasAnyUnits, an INERT member does count.
bool GameTeam::hasAnyUnitsExceptStructures() const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (isAliveMember(*member) && !member->hasKindOf(structure) && !member->hasKindOf(projectile) &&
            !member->hasKindOf(mine))
            return true;
    return false;
}

// Looks for one living member that is busy. Members without AI cannot be busy, so an empty team,
// or one made up of objects without AI, is idle.
bool GameTeam::isIdle() const
{
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (member->getAI() != nullptr && !member->isEffectivelyDead() && !member->getAI()->isIdle())
            return false;
    return true;
}

const Coord3D* GameTeam::firstMemberPosition() const
{
    return m_firstMember != nullptr ? m_firstMember->getPosition() : nullptr;
}

void GameTeam::countObjectsOfTypes(int32_t count, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                                   bool skipUnderConstruction) const
{
    countTeamMembersOfTypes(m_firstMember, count, templates, skipDead, counts, skipUnderConstruction);
}

void countTeamMembersOfTypes(const Object* first, int32_t count, const ThingTemplate* const* templates, bool skipDead,
                             int32_t* counts, bool skipUnderConstruction)
{
    // The counts are added to, not reset, so a caller can sum several teams into one array and
    // must zero it before the first call.
    for (const Object* member = first; member != nullptr; member = member->getNextTeamMember()) {
        if ((skipDead && member->isEffectivelyDead()) ||
            (skipUnderConstruction && member->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)))
            continue;
        for (int32_t i = 0; i < count; ++i) {
            // A null entry in `templates` matches nothing but keeps its place, so the indices of
            // `counts` still line up. The break below counts a member once: if entries 0 and 2 are
            // the same type, only counts[0] grows.
            if (templates[i] != nullptr && member->getTemplate()->isSameTypeAs(templates[i])) {
                ++counts[i];
                break;
            }
        }
    }
}

Object* GameTeam::getTargetObject() const
{
    // The target is kept as an id rather than a pointer, so an object that has since gone is found
    // to be missing instead of being read.
    if (m_commonAttackTarget == INVALID_ID)
        return nullptr;
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    Object* target = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_commonAttackTarget) : nullptr;
    // A stealthed target stays valid while it is detected or disguised; only one that is neither
    // counts as hidden.
    const bool hidden = target != nullptr && target->testStatus(OBJECT_STATUS_STEALTHED) &&
                        !target->testStatus(OBJECT_STATUS_DETECTED) && !target->testStatus(OBJECT_STATUS_DISGUISED);
    if (target == nullptr || hidden || target->isEffectivelyDead() || target->getContainedBy() != nullptr ||
        target->hasKindOf(aircraft)) {
        // The id is cleared even though the method is const, so a target that fails once is not
        // picked up again when it reappears; it has to be set anew.
        const_cast<GameTeam*>(this)->m_commonAttackTarget = INVALID_ID;
        return nullptr;
    }
    return target;
}

void GameTeam::setTargetObject(const Object* target)
{
    if (target == nullptr) {
        m_commonAttackTarget = INVALID_ID;
        return;
    }
    // For any other owner the call does nothing, so a target set earlier stays in place.
    const Player* owner = getControllingPlayer();
    if (owner != nullptr && owner->isComputerPlayer() && owner->getDifficulty() != 0)
        m_commonAttackTarget = target->getID();
}

bool GameTeam::passesSurfaces(const Object& member, uint32_t surfaces) const
{
    static const KindOfType inert = KindOfMaskType::bitOf("INERT");
    if (member.isEffectivelyDead() || member.hasKindOf(inert))
        return false;
    const auto* ai = dynamic_cast<const AIUpdate*>(member.getAI());
    // A member without an AIUpdate, such as a plain building, has no locomotor to ask and counts
    // as ground. With `surfaces` 2 it is ignored, with 1 or 3 it takes part.
    if (ai == nullptr)
        return (surfaces & SURFACE_GROUND_BIT) != 0;
    const LocomotorSurfaceTypeMask valid = ai->getLocomotorSet().getValidSurfaces();
    // One shared surface is enough: a member that can use both ground and air passes with either
    // bit.
    return ((valid & LOCOMOTORSURFACE_GROUND) != 0 && (surfaces & SURFACE_GROUND_BIT) != 0) ||
           ((valid & LOCOMOTORSURFACE_AIR) != 0 && (surfaces & SURFACE_AIR_BIT) != 0);
}

bool GameTeam::isEntirelyInsideArea(const PolygonTrigger* area, uint32_t surfaces) const
{
    // A team left with only projectiles, inert objects or mines is not inside anything, even if
    // passesSurfaces would accept some of them.
    if (!hasAnyUnits())
        return false;
    bool any = false;
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
        if (!passesSurfaces(*member, surfaces))
            continue;
        any = true;
        if (!member->isInTriggerArea(area))
            return false;
    }
    // If the surface mask ruled out every member the answer is false, not true by default.
    return any;
}

bool GameTeam::isInsideAreaPartially(const PolygonTrigger* area, uint32_t surfaces) const
{
    // Needs at least one member on each side of the border, so a team that is completely inside is
    // not partially inside.
    bool inside = false;
    bool outside = false;
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (passesSurfaces(*member, surfaces))
            (member->isInTriggerArea(area) ? inside : outside) = true;
    return inside && outside;
}

bool GameTeam::didAllEnterArea(const PolygonTrigger* area, uint32_t surfaces) const
{
    // This flag is raised when a member crosses an area border and cleared by updateState, so it
    // spares the walk in frames without a crossing.
    if (!m_enteredOrExited)
        return false;
    bool anyEntered = false;
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
        if (!passesSurfaces(*member, surfaces))
            continue;
        // Every member that counts must be inside, and at least one must have just come in. With
        // two of three members already inside, the test is true when the third enters and false
        // again once no entry is fresh.
        if (member->didEnterTriggerArea(area))
            anyEntered = true;
        else if (!member->isInTriggerArea(area))
            return false;
    }
    return anyEntered;
}

bool GameTeam::didAllExitArea(const PolygonTrigger* area, uint32_t surfaces) const
{
    if (!m_enteredOrExited)
        return false;
    bool anyExited = false;
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
        if (!passesSurfaces(*member, surfaces))
            continue;
        // Members that were outside all along do not prevent a true answer, but one still inside
        // does. At least one must have just left, so a team that never went in has not exited.
        if (member->didExitTriggerArea(area))
            anyExited = true;
        else if (member->isInTriggerArea(area))
            return false;
    }
    return anyExited;
}

bool GameTeam::didAnyEnterArea(const PolygonTrigger* area, uint32_t surfaces) const
{
    if (!m_enteredOrExited)
        return false;
    // A single crossing member is enough, wherever the rest of the team stands.
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (passesSurfaces(*member, surfaces) && member->didEnterTriggerArea(area))
            return true;
    return false;
}

bool GameTeam::didAnyExitArea(const PolygonTrigger* area, uint32_t surfaces) const
{
    if (!m_enteredOrExited)
        return false;
    for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (passesSurfaces(*member, surfaces) && member->didExitTriggerArea(area))
            return true;
    return false;
}

bool GameTeam::isRecruitable() const
{
    // A value set through setRecruitable wins over everything below, also when it is false for the
    // owner's default team.
    if (m_isRecruitabilitySet)
        return m_isRecruitable;
    const GamePlayer* owner = getOwner();
    return m_prototype.getTemplateInfo().isAIRecruitable || (owner != nullptr && owner->getDefaultTeam() == this);
}

Object* GameTeam::findRecruitCandidate(const ThingTemplate* wanted, const Coord3D& position, float maxDistance) const
{
    if (wanted == nullptr || TheGameLogic == nullptr)
        return nullptr;
    const GamePlayer* owner = getOwner();
    const int32_t priority = m_prototype.getTemplateInfo().productionPriority;
    Object* best = nullptr;
    float bestDistanceSquared = maxDistance * maxDistance;
    // Searches all objects of the game rather than a team list, because candidates are spread over
    // all teams of the owner.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const ThingTemplate* thing = object->getTemplate();
        // A build variation of the wanted type is as good as the type itself; variations are
        // compared by template name.
        bool sameType = thing->isSameTypeAs(wanted);
        for (const AsciiString& variation : wanted->getBuildVariations())
            sameType = sameType || variation == thing->getName();
        if (!sameType || object->getControllingPlayer() != owner)
            continue;
        const auto* team = dynamic_cast<const GameTeam*>(object->getTeam());
        // Only teams of strictly lower priority give up members. At priority 5 a team can take
        // from 4 but not from 5, which also rules out this team and the other teams of its
        // prototype.
        if (team == nullptr || !team->isActive() ||
            team->m_prototype.getTemplateInfo().productionPriority >= priority || !team->isRecruitable())
            continue;
        const auto* ai = dynamic_cast<const AIUpdate*>(object->getAI());
        if ((ai != nullptr && !ai->isRecruitable()) || object->isDisabledByType(DISABLED_HELD))
            continue;
        const float dx = position.x - object->getPosition()->x;
        const float dy = position.y - object->getPosition()->y;
        const float distanceSquared = dx * dx + dy * dy;
        // The first candidate found in the owner's default team is taken at any distance if
        // nothing was found before. With maxDistance 100, one at distance 300 is accepted and the
        // limit becomes its 90000 squared, so a later candidate must be at most that far away.
        if (owner != nullptr && team == owner->getDefaultTeam() && best == nullptr) {
            best = object;
            bestDistanceSquared = distanceSquared;
        }
        // Distances are flat and compared as squares, which avoids a square root. On a tie the
        // object later in the game's list wins.
        if (distanceSquared <= bestDistanceSquared) {
            best = object;
            bestDistanceSquared = distanceSquared;
        }
    }
    return best;
}

// --- Changes ---

void GameTeam::setOverrideTeamRelationship(uint32_t teamID, Relationship relation)
{
    // Id 0 names no team and is dropped here; the removal method uses it to mean all teams.
    if (teamID != 0)
        m_teamRelations->relations[teamID] = relation;
    TeamRelationCache::invalidate();
}

bool GameTeam::removeOverrideTeamRelationship(uint32_t teamID)
{
    // The table is invalidated before the early returns, so every path leaves it stale and it is
    // rebuilt from the overrides.
    TeamRelationCache::invalidate();
    auto& relations = m_teamRelations->relations;
    if (relations.empty())
        return false;
    // Id 0 clears all team overrides. The result tells whether anything was removed, so clearing
    // an empty map gives false.
    if (teamID == 0) {
        relations.clear();
        return true;
    }
    return relations.erase(teamID) != 0;
}

void GameTeam::setOverridePlayerRelationship(int32_t playerIndex, Relationship relation)
{
    // The bounds match those of the map's constructor; an index outside them would be saved and
    // then refused on loading.
    if (playerIndex >= 0 && playerIndex < GamePlayerList::MAX_PLAYER_COUNT)
        m_playerRelations->relations[playerIndex] = relation;
    TeamRelationCache::invalidate();
}

bool GameTeam::removeOverridePlayerRelationship(int32_t playerIndex)
{
    TeamRelationCache::invalidate();
    auto& relations = m_playerRelations->relations;
    if (relations.empty())
        return false;
    // Here -1 clears everything, since 0 is a valid player index.
    if (playerIndex == -1) {
        relations.clear();
        return true;
    }
    return relations.erase(playerIndex) != 0;
}

void GameTeam::setControllingPlayer(GamePlayer* player)
{
    // The owner is stored in the prototype, so this changes it for all teams of the prototype,
    // while the loop below refreshes only this team's members. A null player keeps the owner but
    // still refreshes them.
    if (player != nullptr)
        m_prototype.setControllingPlayer(player);
    for (Object* member : teamMembers(m_firstMember))
        member->refreshSighting();
}

void GameTeam::transferMembersTo(GameTeam* other)
{
    if (other == nullptr || other == this)
        return;
    while (m_firstMember != nullptr) {
        // Takes the head each time, since setTeam unlinks it and the next member moves up.
        Object* member = m_firstMember;
        member->setTeam(other);
        if (m_firstMember == member)
            break; // the object went elsewhere and could not leave this list
    }
}

void GameTeam::iterateMembers(const std::function<void(Object&)>& visit) const
{
    // The next link is read from the member after `visit` returns, so the callback must not move
    // the member to another team or free it.
    for (Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        visit(*member);
}

void GameTeam::addMembersToGroup(AIGroup* group) const
{
    if (group == nullptr)
        return;
    for (Object* member : teamMembers(m_firstMember))
        group->addMember(member);
}

void GameTeam::damageMembers(float amount)
{
    for (Object* member : teamMembers(m_firstMember)) {
        // Tested just before each hit, because damage to one member may already have killed
        // another one further down the copy.
        if (!isAliveMember(*member))
            continue;
        // A negative amount means kill outright, whatever health the member has left; zero or more
        // is dealt as ordinary unresistable damage.
        if (amount < 0.0f) {
            member->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            continue;
        }
        DamageInfo damage;
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        damage.in.deathType = DEATH_NORMAL;
        damage.in.amount = amount;
        member->attemptDamage(damage);
    }
}

void GameTeam::evacuateContainers()
{
    // Holders are gathered first and emptied afterwards, because unloading may change the list
    // being walked.
    std::vector<Object*> holders;
    for (Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
        if (isAliveMember(*member) && member->getContain() != nullptr && member->getContain()->getContainCount() > 0)
            holders.push_back(member);
    for (Object* holder : holders)
        holder->getContain()->removeAllContained(false);
}

void GameTeam::killTeam()
{
    static const KindOfType techBuilding = KindOfMaskType::bitOf("TECH_BUILDING");
    // Passengers get out before their carriers are killed, so those of other teams do not go down
    // with them. Passengers of this team are on its list and are killed as members.
    evacuateContainers();
    const ThingTemplate* beacon = nullptr;
    const GamePlayer* owner = getOwner();
    if (owner != nullptr && owner->getPlayerTemplate() != nullptr && TheThingFactory != nullptr)
        beacon = TheThingFactory->findTemplateByName(owner->getPlayerTemplate()->getBeaconName());
    std::vector<Object*> doomed;
    for (Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
        if (member->testStatus(OBJECT_STATUS_DESTROYED) || member->getTeam() != this)
            continue;
        // Living members are taken, and a beacon of the owner is taken even when it counts as
        // effectively dead; without this exception it would stay behind.
        if (!member->isEffectivelyDead() || (beacon != nullptr && member->getTemplate()->isSameTypeAs(beacon)))
            doomed.push_back(member);
    }
    Team* neutralTeam = ThePlayerList != nullptr && ThePlayerList->getNeutralPlayer() != nullptr
                            ? ThePlayerList->getNeutralPlayer()->getDefaultTeam()
                            : nullptr;
    for (Object* object : doomed) {
        // Tech buildings outlive the team and pass to the neutral player's default team. If there
        // is no neutral player they are left as they are.
        if (object->hasKindOf(techBuilding)) {
            if (neutralTeam != nullptr)
                object->setTeam(neutralTeam);
        } else {
            object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        }
    }
}

void GameTeam::deleteTeam(bool ignoreDead)
{
    // Only the owner's default team unloads its containers first; in other teams the contents are
    // left to destroyObject.
    const GamePlayer* owner = getOwner();
    if (owner != nullptr && owner->getDefaultTeam() == this)
        for (Object* member : teamMembers(m_firstMember))
            if (member->getContain() != nullptr && member->getContain()->getContainCount() > 0)
                member->getContain()->removeAllContained(false);
    if (TheGameLogic == nullptr)
        return;
    // Gathers the members again, since unloading may have changed the list. Members are removed
    // through the game logic instead of being killed, and with ignoreDead the dead ones are left
    // alone.
    for (Object* member : teamMembers(m_firstMember))
        if (!(ignoreDead && member->isEffectivelyDead()))
            TheGameLogic->destroyObject(member);
}

// --- Per-frame update ---

void GameTeam::updateState()
{
    // Cleared even for inactive teams, so a crossing is visible to the enter and exit tests for
    // one update at most.
    m_enteredOrExited = false;
    if (!m_active)
        return;
    const TeamTemplateInfo& info = m_prototype.getTemplateInfo();
    const Player* owner = getControllingPlayer();
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // Only computer owners wait. With a grace end of 900, a team activated at frame 10 is deferred
    // in its next update and runs its on-create script in the first update at frame 900 or later.
    const bool waiting = owner != nullptr && owner->isComputerPlayer() && TheGameLogic != nullptr &&
                         frame < TheGameLogic->getGraceEndFrame();

    // On-create processing, deferred for a computer owner until the grace period ends.
    if (m_created && waiting) {
        // The request moves from one flag to the other, so it is neither lost nor run twice, and
        // isCreated is false from here on.
        m_created = false;
        m_createdDeferred = true;
    } else if (m_created || (m_createdDeferred && !waiting)) {
        m_created = false;
        m_createdDeferred = false;
        // Runs before the members are counted, so units the script adds or removes are part of the
        // starting strength.
        runSubroutine(info.scriptOnCreate);
        if (!info.scriptOnDestroyed.isEmpty()) {
            m_curUnits = 0;
            for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
                ++m_curUnits;
            // A threshold that is not a number counts as 0.
            const float threshold = std::isfinite(info.destroyedThreshold) ? info.destroyedThreshold : 0.0f;
            // The threshold is the share of the team that must be lost. With 5 members and 0.5,
            // 2.5 are lost and 2.5 remain, which is cut down to 2, so the script is due at 2
            // survivors.
            const double lost = static_cast<double>(m_curUnits) * static_cast<double>(threshold);
            const double remaining = static_cast<double>(m_curUnits) - lost;
            int32_t count = 0;
            if (remaining > static_cast<double>(m_curUnits - 1))
                count = m_curUnits - 1;
            else if (remaining > 0.0)
                count = static_cast<int32_t>(remaining);
            // The count stays below the starting strength, so at least one loss is needed: 5
            // members and a threshold of 0 give 4. An empty team would give -1, which stands for
            // already run, so it is raised to 0.
            m_destroyThreshold = count < 0 ? 0 : count;
        }
    }

    if (m_checkEnemySighted) {
        // The former result is kept so that scripts run only on a change, not in every update with
        // an enemy in view.
        m_prevSeeEnemy = m_seeEnemy;
        m_seeEnemy = false;
        bool examined = false;
        for (Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
            if (member->isEffectivelyDead())
                continue;
            examined = true;
            if (ThePartitionManager == nullptr)
                continue;
            PartitionFilterLiveMapEnemies enemies(*member);
            PartitionFilter* filters[] = {&enemies, nullptr};
            if (ThePartitionManager->closestObjectToObject(*member, member->getVisionRange(), FROM_CENTER_2D,
                                                           filters) != nullptr) {
                // One member with an enemy in its vision range is enough for the whole team, and
                // the remaining queries are skipped.
                m_seeEnemy = true;
                break;
            }
        }
        // A team with no living member runs neither script; otherwise losing its last member would
        // be reported as all clear.
        if (examined && m_seeEnemy != m_prevSeeEnemy)
            runSubroutine(m_seeEnemy ? info.scriptOnEnemySighted : info.scriptOnAllClear);
    }

    if (!info.scriptOnDestroyed.isEmpty()) {
        const int32_t previous = m_curUnits;
        m_curUnits = 0;
        for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember())
            if (!member->isEffectivelyDead())
                ++m_curUnits;
        // The count must have changed in this update and be at or below the limit: with a limit of
        // 2, going from 3 to 2 runs the script.
        if (m_curUnits != previous && m_curUnits <= m_destroyThreshold) {
            runSubroutine(info.scriptOnDestroyed);
            // No count can be as low as -1, so the script does not run again unless the on-create
            // work sets a new limit.
            m_destroyThreshold = -1;
        }
    }

    if (!info.scriptOnIdle.isEmpty()) {
        bool allIdle = true;
        bool any = false;
        for (const Object* member = m_firstMember; member != nullptr; member = member->getNextTeamMember()) {
            if (member->isEffectivelyDead() || member->getAI() == nullptr)
                continue;
            any = true;
            if (!member->getAI()->isIdle())
                allIdle = false;
        }
        // The team must have been idle in the previous update as well, so a pause of one update
        // between two orders does not trigger the script. While the team stays idle it runs on
        // every update.
        if (any && allIdle && m_wasIdle)
            runSubroutine(info.scriptOnIdle);
        m_wasIdle = allIdle;
    }
}

void GameTeam::runGenericScripts()
{
    for (int32_t slot = 0; slot < TeamTemplateInfo::MAX_GENERIC_SCRIPTS; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        if (!m_shouldAttemptGenericScript[index])
            continue;
        Script* script = m_prototype.getGenericScript(slot);
        // An empty slot is switched off for good, which saves the lookup in later calls.
        if (script == nullptr) {
            m_shouldAttemptGenericScript[index] = false;
            continue;
        }
        // When the conditions fail the slot stays on and is tried again on the next call. The null
        // test also covers the uses of the engine below.
        if (TheScriptEngine == nullptr || !TheScriptEngine->evaluateConditions(*script, this, getControllingPlayer()))
            continue;
        // Switched off before the actions run, so that a one-shot script is already spent if its
        // actions lead back here.
        if (script->oneShot)
            m_shouldAttemptGenericScript[index] = false;
        TheScriptEngine->executeActions(script->trueActions, this);
        const std::string text = "Generic script '" + std::string(script->name.str()) + "' run on team " +
                                 std::string(m_prototype.getName().str());
        TheScriptEngine->appendDebugMessage(text.c_str());
    }
}

// --- Save ---

void GameTeam::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The team must already exist under the saved id; xfer fills it in and does not rename it.
    uint32_t id = m_id;
    xfer.xferUser(&id, sizeof(id));
    if (id != m_id)
        throw SAVE_CODE_INVALID_DATA;

    if (loading) {
        uint16_t count = 0;
        xfer.xferUnsignedShort(count);
        // Only ids are kept for now; loadPostProcess looks the objects up once the load has got
        // that far.
        m_xferMemberIDs.clear();
        for (uint16_t i = 0; i < count; ++i) {
            ObjectID member = INVALID_ID;
            xfer.xferObjectID(member);
            m_xferMemberIDs.push_back(member);
        }
    } else {
        const std::vector<Object*> members = teamMembers(m_firstMember);
        // The same 16-bit limit as for the overrides: a larger team cannot be written with a
        // correct count.
        if (members.size() > 0xFFFF)
            throw SAVE_CODE_INVALID_DATA;
        uint16_t count = static_cast<uint16_t>(members.size());
        xfer.xferUnsignedShort(count);
        for (Object* member : members) {
            ObjectID memberID = member->getID();
            xfer.xferObjectID(memberID);
        }
    }

    xfer.xferAsciiString(m_state);
    xfer.xferBool(m_enteredOrExited);
    xfer.xferBool(m_active);
    xfer.xferBool(m_created);
    xfer.xferBool(m_checkEnemySighted);
    xfer.xferBool(m_seeEnemy);
    xfer.xferBool(m_prevSeeEnemy);
    xfer.xferBool(m_wasIdle);
    xfer.xferInt(m_destroyThreshold);
    xfer.xferInt(m_curUnits);

    const Waypoint* current = getCurrentWaypoint();
    // 0 stands for no waypoint, so a team without one loads without a lookup.
    uint32_t waypointID = current != nullptr ? static_cast<uint32_t>(current->getID()) : 0;
    xfer.xferUnsignedInt(waypointID);
    if (loading) {
        const Waypoint* waypoint = nullptr;
        if (waypointID != 0) {
            // Ids above 0x7FFFFFFF would turn negative in the signed lookup, so they are treated
            // as not found and stop the load.
            waypoint = TheTerrainLogic != nullptr && waypointID <= 0x7FFFFFFFu
                           ? TheTerrainLogic->getWaypointByID(static_cast<int32_t>(waypointID))
                           : nullptr;
            if (waypoint == nullptr)
                throw SAVE_CODE_INVALID_DATA;
        }
        setCurrentWaypoint(waypoint);
    }

    // The flags below are read for a fixed number of slots, so another count would shift every
    // field after them.
    uint16_t slots = TeamTemplateInfo::MAX_GENERIC_SCRIPTS;
    xfer.xferUnsignedShort(slots);
    if (slots != TeamTemplateInfo::MAX_GENERIC_SCRIPTS)
        throw SAVE_CODE_INVALID_DATA;
    for (bool& attempt : m_shouldAttemptGenericScript)
        xfer.xferBool(attempt);
    xfer.xferBool(m_isRecruitabilitySet);
    xfer.xferBool(m_isRecruitable);
    xfer.xferObjectID(m_commonAttackTarget);
    if (loading) {
        // The override maps only add what they read, so old entries must go first or they would
        // survive the load, and relations cached from them would be wrong.
        TeamRelationCache::invalidate();
        m_teamRelations->relations.clear();
        m_playerRelations->relations.clear();
    }
    xfer.xferSnapshot(m_teamRelations);
    xfer.xferSnapshot(m_playerRelations);
    // A version 1 save ends before this flag; reading it anyway would take a byte that belongs to
    // the data that follows.
    if (version >= 2)
        xfer.xferBool(m_createdDeferred);
    else
        m_createdDeferred = false;
}

void GameTeam::loadPostProcess()
{
    // All ids are resolved and checked before the first member is moved, so a bad id stops the
    // load with the list order untouched.
    std::vector<Object*> ordered;
    for (ObjectID id : m_xferMemberIDs) {
        Object* object = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        // Only this team's own members: an id of another team's member would break two lists.
        if (object == nullptr || object->getTeam() != this)
            throw SAVE_CODE_INVALID_DATA;
        ordered.push_back(object);
    }
    // Each move puts a member at the front, so going backwards restores the order: for saved A, B,
    // C the moves are C, B, A and the list begins A, B, C.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        (*it)->friend_moveToFrontOfTeamList();
    m_xferMemberIDs.clear();
}
