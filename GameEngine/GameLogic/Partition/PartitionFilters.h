#pragma once
// The partition filters beyond the partition's own (PartitionManager.h): the tests the AI, the
// scripts and the modules hand to the queries. Each is a small value object that the caller builds
// on its own stack and passes in a null-ended list; a candidate is handed out only when every filter
// of the list allows it, in list order, the first refusal ending the test. Filters own nothing: the
// objects, players and triggers they store must outlive the query.
//
// Filters that need a module of a kind the engine builds elsewhere find it by its module name in the
// candidate's module list ("FlammableUpdate", "TensileFormationUpdate", "HordeUpdate",
// "RailroadBehavior").
//
// Every answer comes from logic data (cell shroud states, relationships, modules), never from the
// display, so all peers agree. Logic thread only.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CommandButton;
class Player;
class PolygonTrigger;
class ThingTemplate;

// Objects that do not match the masks (the negation of PartitionFilterAcceptByKindOf).
class PartitionFilterRejectByKindOf : public PartitionFilter {
public:
    PartitionFilterRejectByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden)
        : m_required(required), m_forbidden(forbidden)
    {}
    bool allow(const Object& other) const override;

private:
    KindOfMaskType m_required;
    KindOfMaskType m_forbidden;
};

// Objects that lack one of the required status bits or have one of the forbidden ones (only the
// defined status bits count).
class PartitionFilterRejectByObjectStatus : public PartitionFilter {
public:
    PartitionFilterRejectByObjectStatus(uint64_t required, uint64_t forbidden)
        : m_required(required), m_forbidden(forbidden)
    {}
    bool allow(const Object& other) const override;

private:
    uint64_t m_required;
    uint64_t m_forbidden;
};

// Objects that are not effectively dead.
class PartitionFilterAlive : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// Objects inside the map's active boundary.
class PartitionFilterOnMap : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// Objects moving on an air locomotor now.
class PartitionFilterIsFlying : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// Objects the player sees clear: the logic's shroudedness from the cell states of the partition
// (never the display's cache), 1 for ALWAYS_VISIBLE objects and for objects outside the partition.
class PartitionFilterFreeOfFog : public PartitionFilter {
public:
    explicit PartitionFilterFreeOfFog(int32_t playerIndex) : m_playerIndex(playerIndex) {}
    bool allow(const Object& other) const override;

private:
    int32_t m_playerIndex;
};

// (The object's controlling player is `player`) == match.
class PartitionFilterPlayer : public PartitionFilter {
public:
    PartitionFilterPlayer(const Player* player, bool match) : m_player(player), m_match(match) {}
    bool allow(const Object& other) const override;

private:
    const Player* m_player;
    bool m_match;
};

// Objects controlled by `player`.
class PartitionFilterSamePlayer : public PartitionFilter {
public:
    explicit PartitionFilterSamePlayer(const Player* player) : m_player(player) {}
    bool allow(const Object& other) const override;

private:
    const Player* m_player;
};

// Objects by the player's relationship to their team: `match` for a relationship whose flag is set,
// else `match` only for the player's own objects (whatever AFFILIATION_SELF says).
class PartitionFilterPlayerAffiliation : public PartitionFilter {
public:
    static constexpr int32_t AFFILIATION_SELF = 1;
    static constexpr int32_t AFFILIATION_ALLIES = 2;
    static constexpr int32_t AFFILIATION_ENEMIES = 4;
    static constexpr int32_t AFFILIATION_NEUTRAL = 8;

    PartitionFilterPlayerAffiliation(const Player* player, bool match, int32_t flags)
        : m_player(player), m_match(match), m_flags(flags)
    {}
    bool allow(const Object& other) const override;

private:
    const Player* m_player;
    bool m_match;
    int32_t m_flags;
};

// Objects toward which `object` has a relationship of the mask (bit 0 ENEMIES, 1 NEUTRAL, 2 ALLIES).
class PartitionFilterRelationship : public PartitionFilter {
public:
    static constexpr int32_t ALLOW_ENEMIES = 1 << ENEMIES;
    static constexpr int32_t ALLOW_NEUTRAL = 1 << NEUTRAL;
    static constexpr int32_t ALLOW_ALLIES = 1 << ALLIES;

    PartitionFilterRelationship(const Object& object, int32_t mask) : m_object(object), m_mask(mask) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    int32_t m_mask;
};

// Live objects on the same side of the active boundary that `object` sees as ENEMIES.
class PartitionFilterLiveMapEnemies : public PartitionFilter {
public:
    explicit PartitionFilterLiveMapEnemies(const Object& object) : m_object(object) {}
    // Made for one search: the relation found for a team is kept while its members follow each
    // other (neighbours in a cell are mostly of one team).
    bool allow(const Object& other) const override;
    // Every team that is not an enemy: allow judges an undetected defector NEUTRAL or ALLIES, and
    // anybody else by the relation between the two teams.
    bool refusesTeam(const Team& team) const override;

private:
    const Object& m_object;
    mutable const Team* m_lastTeam = nullptr;
    mutable bool m_lastTeamKnown = false;
    mutable bool m_lastTeamIsEnemy = false;
};

// Objects whose position, cut toward zero to whole units at height 0, lies in the trigger area.
class PartitionFilterPolygonTrigger : public PartitionFilter {
public:
    explicit PartitionFilterPolygonTrigger(const PolygonTrigger* trigger) : m_trigger(trigger) {}
    bool allow(const Object& other) const override;

private:
    const PolygonTrigger* m_trigger;
};

// (The object's type is the same type as `thing`) == match.
class PartitionFilterThing : public PartitionFilter {
public:
    PartitionFilterThing(const ThingTemplate* thing, bool match) : m_thing(thing), m_match(match) {}
    bool allow(const Object& other) const override;

private:
    const ThingTemplate* m_thing;
    bool m_match;
};

// (The object is disabled as unmanned) == match.
class PartitionFilterUnmannedObject : public PartitionFilter {
public:
    explicit PartitionFilterUnmannedObject(bool match) : m_match(match) {}
    bool allow(const Object& other) const override;

private:
    bool m_match;
};

// With a contain module: (it is garrisonable) == match; without one: allowed when match is false.
class PartitionFilterGarrisonable : public PartitionFilter {
public:
    explicit PartitionFilterGarrisonable(bool match) : m_match(match) {}
    bool allow(const Object& other) const override;

private:
    bool m_match;
};

// (The player may garrison the object, as the action manager judges for the command source) ==
// match. Without an action manager nothing counts as garrisonable.
class PartitionFilterGarrisonableByPlayer : public PartitionFilter {
public:
    PartitionFilterGarrisonableByPlayer(const Player* player, bool match, CommandSourceType source)
        : m_player(player), m_match(match), m_source(source)
    {}
    bool allow(const Object& other) const override;

private:
    const Player* m_player;
    bool m_match;
    CommandSourceType m_source;
};

// Objects `object` may enter, capacity aside (a full transport still counts).
class PartitionFilterPossibleToEnter : public PartitionFilter {
public:
    PartitionFilterPossibleToEnter(const Object& object, CommandSourceType source) : m_object(object), m_source(source)
    {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    CommandSourceType m_source;
};

// Vehicles `object` may hijack.
class PartitionFilterPossibleToHijack : public PartitionFilter {
public:
    PartitionFilterPossibleToHijack(const Object& object, CommandSourceType source) : m_object(object), m_source(source)
    {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    CommandSourceType m_source;
};

// (`object` may use the button on the object) == match (CommandButton::isValidToUseOn, no position).
// A null button is usable on nothing.
class PartitionFilterValidCommandButtonTarget : public PartitionFilter {
public:
    PartitionFilterValidCommandButtonTarget(const Object& object, const CommandButton* button, bool match,
                                            CommandSourceType source)
        : m_object(object), m_button(button), m_match(match), m_source(source)
    {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    const CommandButton* m_button;
    bool m_match;
    CommandSourceType m_source;
};

// Objects `object` may attack (possible in range, or after moving), as the attack kind asks.
class PartitionFilterPossibleToAttack : public PartitionFilter {
public:
    PartitionFilterPossibleToAttack(AbleToAttackType attackType, const Object& object, CommandSourceType source)
        : m_object(object), m_source(source), m_attackType(attackType)
    {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    CommandSourceType m_source;
    AbleToAttackType m_attackType;
};

// Objects within range of one of the weapons in `object`'s three slots.
class PartitionFilterWithinAttackRange : public PartitionFilter {
public:
    explicit PartitionFilterWithinAttackRange(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
};

// Objects `object` sees: a clear terrain line and, while the AI exists, no obstacle in between.
class PartitionFilterLineOfSight : public PartitionFilter {
public:
    explicit PartitionFilterLineOfSight(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
};

// Non-buildings by the first flag; faction buildings always; other buildings unless the second flag
// is clear and they are an empty or non-garrisonable container.
class PartitionFilterInsignificantBuildings : public PartitionFilter {
public:
    PartitionFilterInsignificantBuildings(bool allowNonBuildings, bool allowInsignificant)
        : m_allowNonBuildings(allowNonBuildings), m_allowInsignificant(allowInsignificant)
    {}
    bool allow(const Object& other) const override;

private:
    bool m_allowNonBuildings;
    bool m_allowInsignificant;
};

// Every non-building, and the enemy buildings worth fighting for `object`: all of them for a
// computer player, else base defences and containers able to attack (a garrisoned building).
class PartitionFilterRejectBuildings : public PartitionFilter {
public:
    explicit PartitionFilterRejectBuildings(const Object& object);
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    bool m_computer;
};

// What `object` flees from: REPULSOR objects, and live enemies able to attack (never INERT ones,
// never itself).
class PartitionFilterRepulsor : public PartitionFilter {
public:
    explicit PartitionFilterRepulsor(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
};

// (The object is hidden from `object`'s player) == match: stealthed and undetected (a disguise
// hides only from those who are no enemies of the disguise's player), or a container whose every
// passenger is a stealth unit, the first undetected, showing an enemy player.
class PartitionFilterStealthedAndUndetected : public PartitionFilter {
public:
    PartitionFilterStealthedAndUndetected(const Object& object, bool match) : m_object(object), m_match(match) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    bool m_match;
};

// STEALTHED objects, and garrisonable containers holding at least one stealth unit.
class PartitionFilterStealthedOrStealthGarrisoned : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// Objects whose flammability module is in its normal state (would catch fire).
class PartitionFilterFlammable : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// Members of a tensile formation (objects with the formation module).
class PartitionFilterTensileFormationMember : public PartitionFilter {
public:
    bool allow(const Object& other) const override;
};

// What a horde module counts as fellow members.
struct HordeFilterData {
    KindOfMaskType kindOf; // every bit required
    bool alliesOnly = false;
    bool exactMatch = false; // the same type as the counting object
};

// Fellow horde members of `object` by the horde data.
class PartitionFilterHordeMember : public PartitionFilter {
public:
    PartitionFilterHordeMember(const Object& object, const HordeFilterData& data) : m_object(object), m_data(data) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
    HordeFilterData m_data;
};

// Live, unsold airfields whose parking takes `aircraft` (a space held for it, or a free one).
class PartitionFilterHasParkingPlace : public PartitionFilter {
public:
    explicit PartitionFilterHasParkingPlace(const Object& aircraft) : m_aircraft(aircraft) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_aircraft;
};

// Allied carriages not yet coupled into a train, other than `object`.
class PartitionFilterIsValidCarriage : public PartitionFilter {
public:
    explicit PartitionFilterIsValidCarriage(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
};

// A null-ended filter list as the partition searches take it: at most N - 1 filters and the end.
template <std::size_t N>
class PartitionFilterList {
public:
    void add(PartitionFilter* filter) { m_filters[m_count++] = filter; }
    PartitionFilter* const* get() const { return m_filters.data(); }

private:
    std::array<PartitionFilter*, N> m_filters{};
    std::size_t m_count = 0;
};
