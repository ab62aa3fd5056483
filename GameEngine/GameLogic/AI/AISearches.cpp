// The AI's target searches: closest enemy (with attack priorities), closest ally, closest repulsor,
// and the range a unit scans for enemies.
#include "GameEngine/GameLogic/AI/AI.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The null-ended filter list of a search: at most the nine filters of the enemy search and the end.
using FilterList = PartitionFilterList<10>;

// The priority of the candidate, or of its best passenger when that is higher.
int32_t priorityOf(const Object& candidate, const AttackPriorityInfo& set)
{
    // A priority of 0 for the candidate itself bars it outright, so a carrier rated 0 is skipped
    // even with a valuable passenger aboard. Otherwise passengers can only raise the value: a
    // carrier of 5 holding units of 3 and 9 counts as 9.
    int32_t priority = set.priorityOf(candidate.getTemplate());
    if (priority == 0)
        return 0;
    if (const ContainModuleInterface* contain = candidate.getContain())
        if (const std::list<Object*>* passengers = contain->getContainedItemsList())
            for (const Object* passenger : *passengers)
                if (passenger != nullptr)
                    priority = std::max(priority, set.priorityOf(passenger->getTemplate()));
    return priority;
}

} // namespace

// Works in two ways behind one set of filters. Without a special priority set, the partition
// manager's nearest match is the answer. With one, each match in range is scored as its priority
// less a distance penalty, and the highest score wins, so the result need not be the closest. Null
// means that nothing qualified or that the search could not be run.
Object* AI::findClosestEnemy(const Object& object, float range, uint32_t flags, const AttackPriorityInfo* prioritySet,
                             PartitionFilter* extraFilter)
{
    if ((flags & ENEMY_SEARCH_ATTACKABLE) != 0 && !object.isAbleToAttack())
        return nullptr;
    if (ThePartitionManager == nullptr)
        return nullptr;

    // The list holds the addresses of the filters, so each filter is declared at function level
    // even when its flag leaves it out. Moving a declaration into its if block would leave a
    // dangling pointer by the time the query runs.
    FilterList filters;
    PartitionFilterLiveMapEnemies enemies(object);
    filters.add(&enemies);
    PartitionFilterRejectBuildings buildings(object);
    if ((flags & ENEMY_SEARCH_ALLOW_BUILDINGS) == 0)
        filters.add(&buildings);
    PartitionFilterWithinAttackRange inRange(object);
    if ((flags & ENEMY_SEARCH_IN_ATTACK_RANGE) != 0)
        filters.add(&inRange);
    PartitionFilterLineOfSight sight(object);
    if ((flags & ENEMY_SEARCH_LINE_OF_SIGHT) != 0)
        filters.add(&sight);
    PartitionFilterPossibleToAttack attackable(ATTACK_NEW_TARGET, object, CMD_FROM_AI);
    if ((flags & ENEMY_SEARCH_ATTACKABLE) != 0)
        filters.add(&attackable);
    const Player* player = object.getControllingPlayer();
    // The index -1 is never used in a query: without a player the filter is either left out or the
    // search returns first.
    PartitionFilterFreeOfFog unfogged(player != nullptr ? player->getPlayerIndex() : -1);
    if ((flags & ENEMY_SEARCH_UNFOGGED) != 0) {
        if (player == nullptr)
            return nullptr; // nothing is clear of fog for nobody
        filters.add(&unfogged);
    }
    PartitionFilterInsignificantBuildings significant(true, false);
    if ((flags & ENEMY_SEARCH_SKIP_INSIGNIFICANT_BUILDINGS) != 0)
        filters.add(&significant);
    PartitionFilterStealthedAndUndetected hidden(object, false);
    filters.add(&hidden);
    // With every flag set this is the ninth filter, which together with the null end fills the ten
    // places of FilterList. Another filter needs a larger list.
    if (extraFilter != nullptr)
        filters.add(extraFilter);

    // The default set is recognised by its address. Passing it explicitly therefore takes the same
    // short path as passing null, and its priorities are not consulted here.
    const AttackPriorityInfo* defaultSet =
        TheScriptEngine != nullptr ? TheScriptEngine->getDefaultAttackPrioritySet() : nullptr;
    if (prioritySet == nullptr || prioritySet == defaultSet)
        return ThePartitionManager->closestObjectToObject(object, range, FROM_BOUNDINGSPHERE_2D, filters.get());

    // The order from near to far matters for ties: the comparisons below are strict, so among
    // equals the candidate met first, the nearer one, is kept. The unique_ptr frees the iterator
    // on every way out.
    std::unique_ptr<SimpleObjectIterator> candidates(ThePartitionManager->iterateObjectsNearObject(
        object, range, FROM_BOUNDINGSPHERE_2D, filters.get(), ITER_SORTED_NEAR_TO_FAR));
    if (!candidates)
        return nullptr;
    // A modifier of 0 or less would divide by zero (or turn distance into a bonus): no distance term.
    const float modifier = getAiData().attackPriorityDistanceModifier;
    Object* best = nullptr;
    int32_t bestScore = 0;
    int32_t bestPriority = 0;
    float distanceSquared = 0.0f; // the query's bounding-circle distance, squared
    candidates->rewind();
    for (Object* candidate = candidates->nextWithDistance(&distanceSquared); candidate != nullptr;
         candidate = candidates->nextWithDistance(&distanceSquared)) {
        const int32_t priority = priorityOf(*candidate, *prioritySet);
        if (priority == 0)
            continue;
        // One point is lost for each whole modifier of distance. With priority 10, distance 250
        // and modifier 100, the quotient 2.5 is cut to 2 and the score is 8.
        int32_t score = priority;
        if (modifier > 0.0f)
            score -= static_cast<int32_t>(std::trunc(GameMath::sqrt(distanceSquared) / modifier));
        // Distance alone can't rule a target out: whatever has a priority above 0 keeps a score of
        // at least 1.
        score = std::max(score, 1);
        // On equal scores the higher priority wins although it stands farther away. With modifier
        // 100, a priority 5 target at distance 0 and a priority 7 target at distance 200 both
        // score 5, and the second replaces the first.
        if (best == nullptr || score > bestScore || (score == bestScore && priority > bestPriority)) {
            best = candidate;
            bestScore = score;
            bestPriority = priority;
        }
    }
    return best;
}

// Returns the nearest living ally that is not a building and shares the object's map status, or
// null. Here too the filters must outlive the query, so the optional sight filter is declared
// outside its condition.
Object* AI::findClosestAlly(const Object& object, float range, uint32_t flags)
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    FilterList filters;
    PartitionFilterRejectBuildings buildings(object);
    filters.add(&buildings);
    PartitionFilterRelationship allies(object, PartitionFilterRelationship::ALLOW_ALLIES);
    filters.add(&allies);
    PartitionFilterAlive alive;
    filters.add(&alive);
    PartitionFilterSameMapStatus sameMap(object);
    filters.add(&sameMap);
    PartitionFilterLineOfSight sight(object);
    // Only the lowest bit of the flags is looked at, and it asks for a clear line of sight.
    if ((flags & 1) != 0)
        filters.add(&sight);
    return ThePartitionManager->closestObjectToObject(object, range, FROM_BOUNDINGSPHERE_2D, filters.get());
}

Object* AI::findClosestRepulsor(const Object& object, float range)
{
    if (!getAiData().enableRepulsors || ThePartitionManager == nullptr)
        return nullptr;
    FilterList filters;
    PartitionFilterRepulsor repulsors(object);
    filters.add(&repulsors);
    // Skips what is STEALTHED while neither DETECTED nor DISGUISED.
    PartitionFilterRejectByObjectStatus unseen(objectStatusBit(OBJECT_STATUS_STEALTHED),
                                               objectStatusBit(OBJECT_STATUS_DETECTED) |
                                                   objectStatusBit(OBJECT_STATUS_DISGUISED));
    filters.add(&unseen);
    return ThePartitionManager->closestObjectToObject(object, range, FROM_BOUNDINGSPHERE_2D, filters.get());
}

// The steps build on each other in this order: guard modifier, container, attitude. For a unit not
// flagged human, guard and attitude multiply: vision 200 with a guard modifier of 1.5 and an alert
// modifier of 1.1 gives 330. An object without an AI gets 0.
float AI::adjustedVisionRange(const Object& object, uint32_t flags) const
{
    const AIUpdateInterface* ai = object.getAI();
    if (ai == nullptr)
        return 0.0f;
    const TAiData& data = getAiData();
    float range = object.getVisionRange();
    const bool human = (ai->getMoodFlags() & MOOD_HUMAN) != 0;
    if ((flags & VISION_GUARD) != 0) {
        const bool inner = (flags & VISION_GUARD_INNER) != 0;
        if (human)
            range *= inner ? data.guardInnerModifierHuman : data.guardOuterModifierHuman;
        else
            range *= inner ? data.guardInnerModifierAI : data.guardOuterModifierAI;
    }
    if (object.getContainedBy() != nullptr) {
        // A garrisoned unit sees as far as it shoots, whatever its guard or attitude.
        float longest = -1.0f;
        // Takes the longest attack range over all weapon slots and drops the vision range worked
        // out so far. With no weapon in any slot the result stays -1.
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
            if (const Weapon* weapon = object.getWeaponSet()->weaponInSlot(slot))
                longest = std::max(longest, weapon->getAttackRange(&object));
        return longest;
    }
    // Attitude applies only on request and never to units with the human mood flag. Sleep gives 0,
    // and attitudes not named here leave the range as it is.
    if ((flags & VISION_ATTITUDE) != 0 && !human) {
        switch (ai->getAttitude()) {
        case ATTITUDE_SLEEP: return 0.0f;
        case ATTITUDE_ALERT: return range * data.alertRangeModifier;
        case ATTITUDE_AGGRESSIVE: return range * data.aggressiveRangeModifier;
        default: break;
        }
    }
    return range;
}
