/*
 * Answers build-limit and "what is left alive" questions for a player by combining virtual calls
 * that derived players override. The member queries and the vision change all reach objects
 * through forEachTeam, so an override that visits more teams widens them all. Without a default
 * team the base version visits nothing, and the hasAny queries then answer false.
 */
#include "GameEngine/GameLogic/RTS/Player.h"

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>

bool Player::canBuild(const ThingTemplate* thing) const
{
    return thing != nullptr && allowsBuildingOf(thing) && canBuildMoreOfType(thing);
}

bool Player::canBuildMoreOfType(const ThingTemplate* thing) const
{
    if (thing == nullptr)
        return false;
    const uint32_t limit = thing->getMaxSimultaneousOfType();
    // A limit of 0 means unlimited. A negative count is raised to 0 first, because the unsigned
    // cast would turn -1 into a huge number and refuse the build. With a limit of 3, a count of 2
    // passes and 3 does not.
    return limit == 0 || static_cast<uint32_t>(std::max(countObjectsOfType(thing), 0)) < limit;
}

void Player::forEachTeam(const std::function<void(Team&)>& visit) const
{
    if (Team* team = getDefaultTeam())
        visit(*team);
}

void Player::setUnitsVisionSpied(bool spied, const KindOfMaskType& kinds, int32_t byPlayerIndex)
{
    std::vector<Object*> members; // taken first: a count change may reach the team lists
    forEachTeam([&members](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            members.push_back(member);
    });
    for (Object* member : members)
        if (member->hasAnyKindOf(kinds))
            member->setVisionSpiedBy(spied, byPlayerIndex);
}

bool Player::anyLivingMember(const std::function<bool(const Object&)>& counts) const
{
    bool found = false;
    forEachTeam([&](Team& team) {
        // The visitor cannot stop forEachTeam, so after a match the remaining teams are still
        // visited, but their loops end before testing a member.
        for (const Object* member = team.getFirstMember(); member != nullptr && !found;
             member = member->getNextTeamMember())
            if (!member->isEffectivelyDead() && !member->testStatus(OBJECT_STATUS_DESTROYED) && counts(*member))
                found = true;
    });
    return found;
}

bool Player::hasAnyUnits() const
{
    // Looked up once, on the first call; being static, the bits are usable in the lambda without a
    // capture.
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType inert = KindOfMaskType::bitOf("INERT");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    return anyLivingMember([](const Object& member) {
        return !member.hasKindOf(projectile) && !member.hasKindOf(inert) && !member.hasKindOf(mine);
    });
}

bool Player::hasAnyNonStructureUnits() const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    return anyLivingMember([](const Object& member) {
        // INERT is not excluded here, so a lone inert member that is no structure makes this true
        // while hasAnyUnits stays false.
        return !member.hasKindOf(structure) && !member.hasKindOf(projectile) && !member.hasKindOf(mine);
    });
}

bool Player::hasAnyStructureOfKindOf(KindOfType kind) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // Both bits must be on the same member.
    return anyLivingMember(
        [kind](const Object& member) { return member.hasKindOf(structure) && member.hasKindOf(kind); });
}
