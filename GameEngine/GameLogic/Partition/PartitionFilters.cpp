/*
 * Decides, one candidate object at a time, whether a partition search may hand that object out.
 * Each allow weighs the candidate's state (status and kind bits, team, contain module, named
 * modules) against the searcher, player or flags stored at construction. Filters with a match flag
 * work out a plain yes or no and compare it with the flag, so a false flag inverts the answer.
 * Only the live-enemies filter writes to itself while answering, which ties it to one search.
 * Engine singletons are checked for null before use, since a filter may run without them.
 */
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"

#include <cmath>
#include <list>

namespace {

using LogicHelpers::kindOf;

bool hasStatus(const Object& object, ObjectStatusType bit)
{
    return (object.getStatusBits() & objectStatusBit(bit)) != 0;
}

// The object's module of that kind name; null when it has none.
BehaviorModule* moduleNamed(const Object& object, const LazyNameKey& name)
{
    return object.findModuleByNameKey(name.key());
}

// These strings must equal the module names exactly: on a mismatch the lookup gives null and the
// filter built on it refuses every candidate without any error.
const LazyNameKey FLAMMABLE_UPDATE("FlammableUpdate");
const LazyNameKey TENSILE_FORMATION_UPDATE("TensileFormationUpdate");
const LazyNameKey HORDE_UPDATE("HordeUpdate");
const LazyNameKey RAILROAD_BEHAVIOR("RailroadBehavior");

// A world coordinate cut toward zero to whole units, saturated to the int range (NaN gives 0).
int32_t truncatedUnits(float value)
{
    // Floats just below 2^31 lie 128 apart, so this is 2147483648 - 128. Converting 2^31 itself to
    // int32_t would be undefined behaviour, hence the clamp: 3e9 becomes 2147483520 and -3e9
    // becomes -2147483520.
    constexpr float limit = 2147483520.0f; // the largest float below 2^31
    // NaN is the one value unequal to itself. It must be caught before the clamp, because fmin
    // returns its other operand for NaN and the result would be the upper limit instead of 0.
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::trunc(std::fmax(-limit, std::fmin(limit, value))));
}

// The passengers of kind STEALTH_GARRISON in the container's list.
uint32_t stealthUnitsContained(const ContainModuleInterface& contain)
{
    // Looked up by name on the first call only, then reused for every later container.
    static const KindOfType stealthGarrison = kindOf("STEALTH_GARRISON");
    const std::list<Object*>* passengers = contain.getContainedItemsList();
    // A null list counts as 0 and null entries are passed over, so the result can be lower than
    // the container's own passenger count.
    uint32_t count = 0;
    if (passengers != nullptr)
        for (const Object* passenger : *passengers)
            count += passenger != nullptr && passenger->hasKindOf(stealthGarrison) ? 1 : 0;
    return count;
}

} // namespace

bool PartitionFilterRejectByKindOf::allow(const Object& other) const
{
    return !other.matchesKindOfMasks(m_required, m_forbidden);
}

bool PartitionFilterRejectByObjectStatus::allow(const Object& other) const
{
    const uint64_t status = other.getStatusBits() & OBJECT_STATUS_DEFINED_BITS;
    // An undefined bit left in the required mask could never be found in the masked status, and
    // every object would then pass. The forbidden mask needs no such cut, as status has already
    // lost those bits.
    const uint64_t required = m_required & OBJECT_STATUS_DEFINED_BITS;
    // With required bits 0110 and status 0100 the AND gives 0100, which differs from 0110, so the
    // object passes. With both masks zero every object is refused.
    return (status & required) != required || (status & m_forbidden) != 0;
}

bool PartitionFilterAlive::allow(const Object& other) const
{
    return !other.isEffectivelyDead();
}

bool PartitionFilterOnMap::allow(const Object& other) const
{
    return !other.isOffMap();
}

bool PartitionFilterIsFlying::allow(const Object& other) const
{
    return other.isUsingAirLocomotor();
}

bool PartitionFilterFreeOfFog::allow(const Object& other) const
{
    constexpr int32_t CLEAR = 1;
    // Object::getShroudedStatus is the partition's answer from the cell states alone; the display's
    // cached shroudedness differs between peers and is never read here.
    return other.friend_getPartitionData() == nullptr || other.getShroudedStatus(m_playerIndex) == CLEAR;
}

bool PartitionFilterPlayer::allow(const Object& other) const
{
    // A null player is a usable value here: with match true it selects the objects that nobody
    // controls.
    return (other.getControllingPlayer() == m_player) == m_match;
}

bool PartitionFilterSamePlayer::allow(const Object& other) const
{
    return other.getControllingPlayer() == m_player;
}

bool PartitionFilterPlayerAffiliation::allow(const Object& other) const
{
    if (m_player == nullptr)
        return !m_match;
    // A relationship whose flag is clear leaves the switch and is settled by the ownership test at
    // the end. With only the enemies flag and match true, an enemy passes, a neutral object fails.
    // With match false the same enemy fails and the neutral object passes.
    switch (m_player->relationWithTeam(other.getTeam())) {
    case ENEMIES:
        if ((m_flags & AFFILIATION_ENEMIES) != 0)
            return m_match;
        break;
    case NEUTRAL:
        if ((m_flags & AFFILIATION_NEUTRAL) != 0)
            return m_match;
        break;
    case ALLIES:
        if ((m_flags & AFFILIATION_ALLIES) != 0)
            return m_match;
        break;
    }
    return (other.getControllingPlayer() == m_player) == m_match;
}

bool PartitionFilterRelationship::allow(const Object& other) const
{
    // The relationship value is the bit number. For enemies plus allies the mask is 1 + 4 = 5:
    // NEUTRAL (1) shifts it to 2, whose low bit is 0, so it is refused; ALLIES (2) shifts it to 1
    // and is allowed.
    return ((m_mask >> m_object.getRelationshipTo(&other)) & 1) != 0;
}

bool PartitionFilterLiveMapEnemies::allow(const Object& other) const
{
    // Two objects that are both off the map still match; only a pair split by the boundary is
    // refused.
    if (other.isEffectivelyDead() || other.isOffMap() != m_object.isOffMap())
        return false;
    // An undetected defector is judged apart from its team; anybody else by the team alone.
    if (other.isUndetectedDefector())
        return m_object.getRelationshipTo(&other) == ENEMIES;
    // The known flag is separate because a null team is a valid value to remember: without it, a
    // teamless first candidate would equal the initial null and get an answer never worked out.
    // Defectors must return before this point, or their personal relation would be stored for the
    // whole team.
    if (!m_lastTeamKnown || other.getTeam() != m_lastTeam) {
        m_lastTeam = other.getTeam();
        m_lastTeamKnown = true;
        m_lastTeamIsEnemy = m_object.getRelationshipTo(&other) == ENEMIES;
    }
    return m_lastTeamIsEnemy;
}

bool PartitionFilterLiveMapEnemies::refusesTeam(const Team& team) const
{
    // getRelationshipTo toward an object on `team` that is no undetected defector: NEUTRAL from a
    // searcher without a team or one that is an undetected defector, else the teams' relation.
    const Team* own = m_object.getTeam();
    // Keep this in step with allow: true must mean that no member of the team could pass. False
    // promises nothing, since death and the map boundary are still judged per object. The null
    // test must come first because own is dereferenced after it.
    return own == nullptr || m_object.isUndetectedDefector() || TeamRelationCache::lookup(*own, team) != ENEMIES;
}

bool PartitionFilterPolygonTrigger::allow(const Object& other) const
{
    if (m_trigger == nullptr)
        return false;
    const Coord3D* position = other.getPosition();
    // The cut is toward zero, not down: (103.9, -4.2) is tested as (103, -4), and both 0.5 and
    // -0.5 become 0.
    return m_trigger->containsPoint(ICoord3D{truncatedUnits(position->x), truncatedUnits(position->y), 0});
}

bool PartitionFilterThing::allow(const Object& other) const
{
    // A null type equals nothing, so with match false such a filter lets every object through.
    const bool same = m_thing != nullptr && m_thing->isSameTypeAs(other.resolvedTemplate());
    return same == m_match;
}

bool PartitionFilterUnmannedObject::allow(const Object& other) const
{
    return other.isDisabledByType(DISABLED_UNMANNED) == m_match;
}

bool PartitionFilterGarrisonable::allow(const Object& other) const
{
    const ContainModuleInterface* contain = other.getContain();
    return contain != nullptr ? contain->isGarrisonable() == m_match : !m_match;
}

bool PartitionFilterGarrisonableByPlayer::allow(const Object& other) const
{
    const bool garrisonable =
        TheActionManager != nullptr && TheActionManager->canGarrisonForPlayer(m_player, &other, m_source);
    return garrisonable == m_match;
}

bool PartitionFilterPossibleToEnter::allow(const Object& other) const
{
    return TheActionManager != nullptr &&
           TheActionManager->canEnterObject(&m_object, &other, m_source, ENTER_WITHOUT_CAPACITY_CHECK);
}

bool PartitionFilterPossibleToHijack::allow(const Object& other) const
{
    return TheActionManager != nullptr && TheActionManager->canHijackVehicle(&m_object, &other, m_source);
}

bool PartitionFilterValidCommandButtonTarget::allow(const Object& other) const
{
    const bool valid = m_button != nullptr && m_button->isValidToUseOn(&m_object, &other, nullptr, m_source);
    return valid == m_match;
}

bool PartitionFilterPossibleToAttack::allow(const Object& other) const
{
    return isAttackAllowed(m_object.getAbleToAttackSpecificObject(m_attackType, &other, m_source, -1));
}

bool PartitionFilterWithinAttackRange::allow(const Object& other) const
{
    const WeaponSet* weapons = m_object.getWeaponSet();
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        const Weapon* weapon = weapons->weaponInSlot(slot);
        // Empty slots are skipped and the first weapon in range settles it; a searcher with no
        // weapons refuses everything.
        if (weapon != nullptr && weapon->isVictimInRange(&m_object, &other))
            return true;
    }
    return false;
}

bool PartitionFilterLineOfSight::allow(const Object& other) const
{
    // Each half is skipped when its manager is absent, so with neither present every candidate
    // counts as seen.
    if (ThePartitionManager != nullptr &&
        !ThePartitionManager->isClearLineOfSight(&m_object, *m_object.getPosition(), &other, *other.getPosition()))
        return false;
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    return pathfinder == nullptr || !pathfinder->isObjectViewBlockedByObstacle(&m_object, &other);
}

bool PartitionFilterInsignificantBuildings::allow(const Object& other) const
{
    if (!other.isStructure())
        return m_allowNonBuildings;
    if (other.isFactionStructure() || m_allowInsignificant)
        return true;
    // A civilian building counts only while it is a garrison with somebody inside.
    const ContainModuleInterface* contain = other.getContain();
    // A building without a contain module passes too. Of those with one, an empty garrison is
    // refused, the same garrison with one occupant passes, and a container that cannot be
    // garrisoned is refused even when full.
    return contain == nullptr || (contain->isGarrisonable() && contain->getContainCount() > 0);
}

PartitionFilterRejectBuildings::PartitionFilterRejectBuildings(const Object& object)
    : m_object(object), m_computer(false)
{
    const Player* player = object.getControllingPlayer();
    // Settled once here, so allow need not ask for the player type again for each building.
    m_computer = player != nullptr && player->getPlayerType() == PLAYER_COMPUTER;
}

bool PartitionFilterRejectBuildings::allow(const Object& other) const
{
    static const KindOfType baseDefense = kindOf("FS_BASE_DEFENSE");
    if (!other.isStructure())
        return true;
    const Player* self = m_object.getControllingPlayer();
    // Without a player there is no relation to judge by, so only non-buildings get through.
    if (self == nullptr)
        return false;
    const ContainModuleInterface* contain = other.getContain();
    // The owner the building shows to this player goes before the real one, so the verdict follows
    // what the player is shown. The real owner is used only when there is no contain module or it
    // names nobody.
    const Player* owner = contain != nullptr ? contain->getApparentControllingPlayer(self) : nullptr;
    if (owner == nullptr)
        owner = other.getControllingPlayer();
    if (owner == nullptr || self->relationWithTeam(owner->getDefaultTeam()) != ENEMIES)
        return false;
    if (m_computer || other.hasKindOf(baseDefense))
        return true;
    return contain != nullptr && other.isAbleToAttack();
}

bool PartitionFilterRepulsor::allow(const Object& other) const
{
    static const KindOfType inert = kindOf("INERT");
    // Must precede the status test, or a searcher that is itself a repulsor would flee from
    // itself.
    if (&other == &m_object)
        return false;
    // Tested before death and relationship, so a dead or allied object with this status still
    // repels.
    if (hasStatus(other, OBJECT_STATUS_REPULSOR))
        return true;
    if (other.isEffectivelyDead() || m_object.getRelationshipTo(&other) != ENEMIES)
        return false;
    // Structures are exempt from the inert test: an enemy structure of that kind still repels if
    // it can attack.
    if (!other.isStructure() && other.hasKindOf(inert))
        return false;
    return other.isAbleToAttack();
}

bool PartitionFilterStealthedAndUndetected::allow(const Object& other) const
{
    static const KindOfType disguiser = kindOf("DISGUISER");
    const Player* observer = m_object.getControllingPlayer();
    // Every path inside this branch returns, so the passenger test below is reached only by
    // objects that are not stealthed or have been detected.
    if (hasStatus(other, OBJECT_STATUS_STEALTHED) && !hasStatus(other, OBJECT_STATUS_DETECTED)) {
        if (!other.hasKindOf(disguiser))
            return m_match;
        // A disguise hides the object only from those who are no enemies of the player it poses as.
        const StealthUpdateInterface* stealth = other.getStealth();
        const Player* posingAs = stealth != nullptr && ThePlayerList != nullptr
                                     ? ThePlayerList->getNthPlayer(stealth->getDisguisedPlayerIndex())
                                     : nullptr;
        if (hasStatus(other, OBJECT_STATUS_DISGUISED) && posingAs != nullptr) {
            // An observer at war with the player being imitated would treat the object as hostile
            // anyway, so it counts as not hidden. An observer without a player is nobody's enemy
            // and is fooled.
            const bool enemy = observer != nullptr && observer->relationWithTeam(posingAs->getDefaultTeam()) == ENEMIES;
            return enemy ? !m_match : m_match;
        }
        // A disguiser that wears no disguise now, or whose imitated player cannot be found, counts
        // as not hidden even though it is stealthed.
        return !m_match;
    }
    if (const ContainModuleInterface* contain = other.getContain()) {
        const uint32_t count = contain->getContainCount();
        const std::list<Object*>* passengers = contain->getContainedItemsList();
        const Object* first = passengers != nullptr && !passengers->empty() ? passengers->front() : nullptr;
        const Player* shown = contain->getApparentControllingPlayer(observer);
        // The count must be above zero, or an empty container would pass as 0 == 0. Five stealth
        // units out of five hide the container; four out of five do not. The first passenger's
        // detection stands for the whole group.
        if (count > 0 && stealthUnitsContained(*contain) == count && first != nullptr &&
            !hasStatus(*first, OBJECT_STATUS_DETECTED) && shown != nullptr && m_object.getTeam() != nullptr &&
            m_object.getTeam()->relationWithTeam(shown->getDefaultTeam()) == ENEMIES)
            return m_match;
    }
    return !m_match;
}

bool PartitionFilterStealthedOrStealthGarrisoned::allow(const Object& other) const
{
    // Detection is not asked about: a stealthed object passes even after being detected. Below,
    // one stealth passenger is enough, whatever else is inside.
    if (hasStatus(other, OBJECT_STATUS_STEALTHED))
        return true;
    const ContainModuleInterface* contain = other.getContain();
    return contain != nullptr && contain->isGarrisonable() && stealthUnitsContained(*contain) > 0;
}

bool PartitionFilterFlammable::allow(const Object& other) const
{
    // A dynamic_cast of null yields null, so a missing module and one without this interface are
    // both refused by the same check.
    const auto* flammable = dynamic_cast<const FlammableUpdateInterface*>(moduleNamed(other, FLAMMABLE_UPDATE));
    return flammable != nullptr && flammable->wouldIgnite();
}

bool PartitionFilterTensileFormationMember::allow(const Object& other) const
{
    return moduleNamed(other, TENSILE_FORMATION_UPDATE) != nullptr;
}

bool PartitionFilterHordeMember::allow(const Object& other) const
{
    // An exact match means the very same template pointer, not merely an equivalent type.
    if (m_data.exactMatch && other.getTemplate() != m_object.getTemplate())
        return false;
    if (moduleNamed(other, HORDE_UPDATE) == nullptr)
        return false;
    // The empty second mask forbids nothing, so only the required kinds count.
    if (!other.matchesKindOfMasks(m_data.kindOf, KindOfMaskType()))
        return false;
    if (m_data.alliesOnly && m_object.getRelationshipTo(&other) != ALLIES)
        return false;
    return other.isOffMap() == m_object.isOffMap();
}

bool PartitionFilterHasParkingPlace::allow(const Object& other) const
{
    // The kind is picked by its position in the name table, so inserting or removing a name before
    // entry 106 would silently make this test another kind.
    static const KindOfType airfield = kindOf(kindOfNames()[106]); // FS_AIRFIELD (AIRFIELD in the base game)
    const Object* found = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(other.getID()) : nullptr;
    if (found == nullptr || found->isEffectivelyDead() || !found->hasKindOf(airfield) ||
        hasStatus(*found, OBJECT_STATUS_SOLD))
        return false;
    // The first module that offers parking decides; later ones are not asked. A reservation is
    // checked before free space, so an aircraft with a space held for it is accepted by an
    // otherwise full airfield.
    for (BehaviorModule* module : found->getModules())
        if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace())
            return parking->hasReservedSpace(m_aircraft.getID()) ||
                   parking->hasAvailableSpaceFor(m_aircraft.getTemplate());
    return false;
}

bool PartitionFilterIsValidCarriage::allow(const Object& other) const
{
    if (&other == &m_object)
        return false;
    const auto* railroad = dynamic_cast<const RailroadBehaviorInterface*>(moduleNamed(other, RAILROAD_BEHAVIOR));
    return railroad != nullptr && !railroad->isAttachedToTrain() && m_object.getRelationshipTo(&other) == ALLIES;
}
