// The commander's fighting steps: the combat step (scattering, kiting, focus fire), the help for
// allies under attack, the answers to its human allies' beacons, and its superweapon targets and
// guards. Every decision reads the simulation only; lists are walked in object-list or id order so
// every peer decides alike.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionCell.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Feature bits of the switched-off word this file reads.
constexpr uint32_t FEATURE_COMBAT = 0x80;
constexpr uint32_t FEATURE_SUPERWEAPON = 0x100;

// Added to an enemy type's own range in scatterSpacing. An enemy with range 150 counts while it
// stands within 650 of the centre of the attackers.
constexpr float SCATTER_REACH = 500.0f;
// Smallest damage radius that makes a type a splash threat; types below it still count towards the
// total damage that SPLASH_SHARE is measured against.
constexpr float SPLASH_RADIUS = 30.0f;
// Splash damage must make up this part of the ground damage near the army before it scatters: with
// 1000 in total, 300 is just enough.
constexpr float SPLASH_SHARE = 0.3f;
// Least spacing while an enemy superweapon is close to ready. A larger spacing asked for by splash
// damage still wins.
constexpr float SUPERWEAPON_SPACING = 150.0f;
// Look-ahead on the ready frame. At the 30 frames per second that the help log divides by, 450
// frames are 15 seconds.
constexpr uint32_t SUPERWEAPON_WARNING_FRAMES = 450;
// Added on all four sides of the box around the own units; enemies outside the widened box are not
// recorded for the step.
constexpr float ENEMY_BOX_MARGIN = 600.0f;
// Slack on top of a unit's maximum range in focus fire, so that a unit a few steps short of its
// target may still be assigned to it.
constexpr float FOCUS_MARGIN = 100.0f;
// Time in which an assigned group should bring its target down. An enemy with 400 health asks for
// 100 damage per second at 4 seconds.
constexpr float FOCUS_KILL_SECONDS = 4.0f;

// Age limit for both the ally's attacked frame and the last damage of its objects; damage exactly
// 120 frames old still counts.
constexpr uint32_t ATTACKED_FRAMES = 120;
// Limits the costly threat measurements for one ally. Only objects that pass the damage tests use
// it up, in object-list order.
constexpr int32_t DAMAGED_OBJECTS_PER_ALLY = 8;
constexpr float ALLY_THREAT_RADIUS = 400.0f;
// Smallest threat that starts help unasked. A help beacon lifts a lower threat to this value, so
// even a quiet place asks for units worth 900 and accepts no less than 360.
constexpr float ALLY_THREAT_MINIMUM = 600.0f;
constexpr float HELP_SEND_RADIUS = 2400.0f;
// From this threat on the own base comes first: no help is started, running help is ended and an
// ally's help beacon is turned down.
constexpr float BASE_THREAT_MINIMUM = 600.0f;

// A beacon this close to a living structure of the ally who placed it is read as a call for help,
// and one farther off as a place to attack.
constexpr float BEACON_HELP_RADIUS = 500.0f;
constexpr float BEACON_START_RADIUS = 500.0f;
// Longest time an attack beacon is followed, 180 seconds at 30 frames per second.
constexpr uint32_t BEACON_FOLLOW_FRAMES = 5400;
constexpr float BEACON_REACHED_RADIUS = 200.0f;

// Summed target weight from which the weapon fires at once. The weights are unit values after
// scaling, so damage to own and allied objects is already taken off.
constexpr float SUPERWEAPON_FIRE_SUM = 3000.0f;
// Longest time to hold out for a better target; after it the best positive sum is accepted.
constexpr uint32_t SUPERWEAPON_WAIT_FRAMES = 2700;
// Guards are added until their summed value reaches this, so the last one may carry the sum past
// it.
constexpr float GUARD_VALUE = 1500.0f;

// Falls back to 0 without game logic, so callers that only need a time can ask without a check of
// their own.
uint32_t combatFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// A set bit means the feature is switched off, so a word of 0 leaves everything on.
bool isOff(uint32_t feature)
{
    return (AICommanderPlayer::featuresOff() & feature) != 0;
}

// Works on the ground plane and leaves out the root. Callers compare the result with a squared
// reach, so a plain distance must not be put on the other side.
float squaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}

// Height is ignored, so a unit on a cliff and one below it may count as close together.
float squaredDistance(const Coord3D& a, const Coord3D& b)
{
    return squaredDistance(a.x, a.y, b.x, b.y);
}

// Turns an index outside the table, -1 included, into null. Callers skip such units instead of
// reading past the end of the records.
const PlannerTypeRecord* typeRecord(const PlannerTypeTable& table, int32_t type)
{
    return type >= 0 && type < table.typeCount() ? &table.typeRecords[static_cast<std::size_t>(type)] : nullptr;
}

// Null both for an object without AI and for an AI that does not take orders; the cast of a null
// pointer gives null, so no check is needed before it.
AICommandInterface* ordersOf(Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

float groundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// A unit that takes no orders is passed over silently. Callers that count moves or mark the unit
// as moved do so whether or not the order went out.
void orderMove(Object& unit, float x, float y)
{
    if (AICommandInterface* orders = ordersOf(unit)) {
        AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
        move.position = {x, y, groundHeight(x, y)};
        orders->dispatchCommand(move);
    }
}

void orderAttack(Object& unit, Object& victim)
{
    if (AICommandInterface* orders = ordersOf(unit)) {
        AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_AI);
        attack.object = &victim;
        attack.integer = std::numeric_limits<int32_t>::max();
        orders->dispatchCommand(attack);
    }
}

// The top speed of the unit's current locomotor in its body's damage state; 0 without either.
float currentTopSpeed(const Object& object)
{
    const AIUpdateInterface* ai = object.getAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    const BodyModuleInterface* body = object.getBodyModule();
    return locomotor != nullptr && body != nullptr ? locomotor->getMaxSpeedForCondition(body->getDamageState()) : 0.0f;
}

// Both enemy scans skip such objects, so the commander does not aim at something that its side has
// not uncovered. The detected flag is a status of the object and is not kept for each player here.
bool isStealthedUndetected(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_STEALTHED) && !object.testStatus(OBJECT_STATUS_DETECTED);
}

// The shroud status of a place for a player; clear without a cell partition.
int32_t shroudStatus(int32_t playerIndex, const Coord3D& position)
{
    const PartitionManager* cells = ThePartitionManager;
    return cells != nullptr ? cells->shroudStatusAtCell(playerIndex, position) : CELL_STATUS_CLEAR;
}

// Checks the range first, so -1, which the help and beacon fields hold for no player, gives null
// instead of a bad lookup.
Player* playerAt(int32_t index)
{
    return ThePlayerList != nullptr && index >= 0 && index < ThePlayerList->getPlayerCount()
               ? ThePlayerList->getNthPlayer(index)
               : nullptr;
}

// May be null. Callers guard addMember with a check, and attackMoveOrDrop accepts null.
AIGroup* newGroup()
{
    return TheAI != nullptr ? TheAI->createGroup() : nullptr;
}

// Sends a group that got members to `place`; an empty one is removed again.
void attackMoveOrDrop(AIGroup* group, const Coord3D& place)
{
    // Callers create their group only when the first unit needs it, so null here simply means that
    // nobody has to go.
    if (group == nullptr)
        return;
    if (group->isEmpty()) {
        // TheAI needs no check of its own: a group that is not null came from newGroup, which had
        // TheAI to make it. Without the removal a group with no members would be left behind.
        TheAI->removeGroup(group);
        return;
    }
    // Attack-move rather than move, so the units take on enemies they meet on the way.
    group->groupAttackMoveToPosition(place, AIGroup::UNLIMITED_SHOTS, CMD_FROM_AI);
}

// The units of one combat step: the own records with their objects and attacker flags and their
// bounding box, and the enemy records with theirs.
struct CombatContext {
    // Held by reference, so the planner has to outlive the context; updateCombat builds one on the
    // stack for a single step.
    const AIPlanner& planner;
    // The four vectors of own units run in parallel: index i is the same unit in each. addOwnUnit
    // pushes to all four or to none, and anything that adds or removes entries has to keep that.
    std::vector<AICommanderPlayer::CombatUnitRecord> own;
    std::vector<Object*> ownObjects;
    // True for units of the attack and false for helpers. Only attackers are scattered, while both
    // kinds kite and take part in focus fire.
    std::vector<bool> attacker;
    // Set once scattering or kiting has sent the unit somewhere. Later stages of the same step
    // leave it alone, so one unit does not get two orders that contradict each other.
    std::vector<bool> moved;
    std::vector<AICommanderPlayer::CombatUnitRecord> enemies;
    std::vector<Object*> enemyObjects;
    // The box means something only once `own` holds a unit; updateCombat returns before using it
    // when there is none.
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    // Fills `made` from the live object. False means the planner does not know the type, and such
    // an object takes no part in the step.
    bool record(Object& object, AICommanderPlayer::CombatUnitRecord& made) const
    {
        const int32_t type = planner.typeIndexOf(object.resolvedTemplate());
        if (type < 0)
            return false;
        const float typeHealth = planner.typeTable().typeRecords[static_cast<std::size_t>(type)].maxHealth;
        const BodyModuleInterface* body = object.getBodyModule();
        const float bodyMaximum = body != nullptr ? body->getMaxHealth() : 0.0f;
        made.id = object.getID();
        made.type = type;
        // Brings the health onto the scale of the type table, since the damage figures come from
        // there. A body at 150 of 300 with a type maximum of 200 is recorded with 100; without a
        // usable body the full type health is taken.
        made.health = bodyMaximum > 0.0f ? typeHealth * (body->getHealth() / bodyMaximum) : typeHealth;
        made.x = object.getPosition()->x;
        made.y = object.getPosition()->y;
        made.speed = currentTopSpeed(object);
        return true;
    }

    // Takes an id because the unit lists may name objects that are gone by now. Units inside a
    // container, aircraft and units without AI are left out too, as this step could not steer
    // them.
    void addOwnUnit(ObjectID id, bool isAttacker)
    {
        static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
        Object* object = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (object == nullptr || object->isEffectivelyDead() || object->getContainedBy() != nullptr ||
            object->hasKindOf(aircraft) || object->getAI() == nullptr)
            return;
        AICommanderPlayer::CombatUnitRecord made;
        if (!record(*object, made))
            return;
        // The first unit sets the box outright. Growing it from the initial zeros would stretch it
        // to the map origin and let in enemies far from the fight.
        if (own.empty()) {
            minX = maxX = made.x;
            minY = maxY = made.y;
        } else {
            minX = std::min(minX, made.x);
            maxX = std::max(maxX, made.x);
            minY = std::min(minY, made.y);
            maxY = std::max(maxY, made.y);
        }
        own.push_back(made);
        ownObjects.push_back(object);
        attacker.push_back(isAttacker);
        moved.push_back(false);
    }
};

// The plain mean of the records' places (a non-empty list).
Coord3D centreOf(const std::vector<AICommanderPlayer::CombatUnitRecord>& units)
{
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const AICommanderPlayer::CombatUnitRecord& unit : units) {
        sumX += unit.x;
        sumY += unit.y;
    }
    return {sumX / static_cast<float>(units.size()), sumY / static_cast<float>(units.size()), 0.0f};
}

} // namespace

// --- Combat ---------------------------------------------------------------------------------------

float AICommanderPlayer::combatDamage(const PlannerTypeTable& table, int32_t attacker, const CombatUnitRecord& target)
{
    // An unknown type on either side counts as no damage, which callers read as harmless or
    // useless. The check must stay in front because damageAgainst gets the raw indexes.
    if (typeRecord(table, attacker) == nullptr || typeRecord(table, target.type) == nullptr)
        return 0.0f;
    return table.damageAgainst(attacker, target.type);
}

// Greedy assignment: the enemies are ranked, then for each in turn own units in reach are added
// until their damage would kill it within `killTime`. A unit gets at most one target, and units
// left over or out of reach stay without a pair.
std::vector<AICommanderPlayer::CombatAssignment> AICommanderPlayer::assignCombatTargets(
    const PlannerTypeTable& table, const std::vector<CombatUnitRecord>& own,
    const std::vector<CombatUnitRecord>& enemies, float margin, float killTime)
{
    std::vector<CombatAssignment> pairs;
    if (own.empty() || enemies.empty())
        return pairs;
    // Total own health, used to weight the danger of an enemy by how much of the army it
    // threatens.
    float ownHealth = 0.0f;
    for (const CombatUnitRecord& unit : own)
        ownHealth += unit.health;

    struct Ranked {
        const CombatUnitRecord* enemy;
        float priority;
    };
    std::vector<Ranked> ranked;
    for (const CombatUnitRecord& enemy : enemies) {
        // The priority divides by the enemy's health, so an enemy with none left has to be dropped
        // here.
        if (typeRecord(table, enemy.type) == nullptr || enemy.health <= 0.0f)
            continue;
        float danger = 0.0f;
        // With no own health the shares below would divide by zero; danger then stays 0 and only
        // the enemy's health decides the rank.
        if (ownHealth > 0.0f)
            for (const CombatUnitRecord& unit : own)
                if (typeRecord(table, unit.type) != nullptr)
                    danger += unit.health / ownHealth * combatDamage(table, enemy.type, unit);
        // Danger removed per point of damage spent. Danger 50 at 100 health gives 0.5 and goes
        // before danger 80 at 400 health with 0.2. The tiny second term ranks enemies that are
        // harmless to this army by low health, where they would otherwise all tie at 0.
        ranked.push_back({&enemy, danger / enemy.health + 0.000001f / enemy.health});
    }
    // The id breaks ties because std::sort does not keep the order of equal entries, and peers
    // have to end up with the same ranking.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.enemy->id < b.enemy->id;
    });
    // Units are picked in id order, so the pairs do not depend on the order in which the caller
    // filled `own`.
    std::vector<const CombatUnitRecord*> byId;
    for (const CombatUnitRecord& unit : own)
        byId.push_back(&unit);
    std::sort(byId.begin(), byId.end(),
              [](const CombatUnitRecord* a, const CombatUnitRecord* b) { return a->id < b->id; });
    std::vector<bool> assigned(byId.size(), false);

    for (const Ranked& entry : ranked) {
        const CombatUnitRecord& enemy = *entry.enemy;
        // The lower bound on the kill time keeps a zero or tiny value from asking for endless
        // damage.
        const float need = enemy.health / std::max(killTime, 0.1f);
        float dealt = 0.0f;
        // Stops as soon as the need is met, which frees the rest for the next enemy. With a need
        // of 100 and three units that deal 60 each, two are taken and the third goes on to the
        // next target.
        for (std::size_t i = 0; i < byId.size() && dealt < need; ++i) {
            if (assigned[i])
                continue;
            const CombatUnitRecord& unit = *byId[i];
            const PlannerTypeRecord* type = typeRecord(table, unit.type);
            if (type == nullptr)
                continue;
            const float damage = combatDamage(table, unit.type, enemy);
            // Reach is the unit's range plus the margin, squared below to match squaredDistance.
            const float reach = margin + type->maxRange;
            if (damage <= 0.0f || squaredDistance(unit.x, unit.y, enemy.x, enemy.y) > reach * reach)
                continue;
            assigned[i] = true;
            pairs.push_back({unit.id, enemy.id});
            // A damaged unit counts for less: 60 damage at half health adds 30. A type without a
            // maximum health adds its full damage, which avoids the division by zero.
            dealt += type->maxHealth > 0.0f ? damage * unit.health / type->maxHealth : damage;
        }
    }
    return pairs;
}

// Compares the mean distance to the nearest neighbour with 70 percent of the wanted spacing. At
// spacing 100, four units on a square with sides of 50 have a mean of 50, below 70, and count as
// clumped.
bool AICommanderPlayer::isClumped(const std::vector<CombatUnitRecord>& units, float spacing)
{
    // One or two units are not worth scattering; a lone unit also has no neighbour, and its
    // nearest distance would stay at the float maximum.
    if (units.size() < 3)
        return false;
    float total = 0.0f;
    for (std::size_t i = 0; i < units.size(); ++i) {
        float nearest = std::numeric_limits<float>::max();
        for (std::size_t j = 0; j < units.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, squaredDistance(units[i].x, units[i].y, units[j].x, units[j].y));
        // The minimum is found on squares, but the mean needs real distances, so the root is taken
        // once for each unit here.
        total += GameMath::sqrt(nearest);
    }
    return total / static_cast<float>(units.size()) < 0.7f * spacing;
}

// Lays the units out on rings around their centre: 1 place in the middle, then 6, 12, 18 and so
// on. Eight units fill the middle and the first ring and put one on the second. Entry i of the
// result belongs to unit i whatever order the places were given out in.
std::vector<Coord3D> AICommanderPlayer::scatterPositions(const std::vector<CombatUnitRecord>& units, float spacing)
{
    std::vector<Coord3D> destinations(units.size());
    if (units.empty())
        return destinations;
    const Coord3D centre = centreOf(units);
    const float centreX = centre.x;
    const float centreY = centre.y;
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<float> distance(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
        distance[i] = squaredDistance(units[i].x, units[i].y, centreX, centreY);
    // Units near the centre choose first and get the inner places, so those outside move outwards
    // instead of crossing the army. The id settles equal distances.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (distance[a] != distance[b])
            return distance[a] < distance[b];
        return units[a].id < units[b].id;
    });

    int32_t ring = 0;
    // Marks the places used on the current ring only; it is sized anew when the next ring starts.
    std::vector<bool> taken(1, false);
    int32_t filled = 0;
    for (const std::size_t index : order) {
        const int32_t slots = ring == 0 ? 1 : 6 * ring;
        // The ring is full, so this unit opens the next one. The counters have to be reset before
        // the slot search, which relies on a free place being there.
        if (filled == slots) {
            ++ring;
            filled = 0;
            taken.assign(static_cast<std::size_t>(6 * ring), false);
        }
        const int32_t count = ring == 0 ? 1 : 6 * ring;
        int32_t slot = 0;
        if (ring > 0) {
            // The bearing from the centre picks the side of the ring the unit is already on, which
            // keeps its way short.
            const float bearing = GameMath::atan2(units[index].y - centreY, units[index].x - centreX);
            // Rounds to the nearest slot and may be negative, as atan2 runs from -pi to pi. On the
            // first ring a bearing of -60 degrees gives -1, which the wrap below turns into slot
            // 5.
            const auto preferred =
                static_cast<int32_t>(std::floor(bearing / TWO_PI * static_cast<float>(count) + 0.5f));
            // Tries slots alternately to both sides of the preferred one. Twice the slot count is
            // enough to visit every slot of the ring, and at least one is free because a full ring
            // was left above.
            for (int32_t step = 0; step < 2 * count; ++step) {
                // f, f + 1, f - 1, f + 2, f - 2, ...
                const int32_t offset = step == 0 ? 0 : (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
                // The second modulo is needed because % keeps the sign of a negative left side in
                // C++.
                const int32_t candidate = ((preferred + offset) % count + count) % count;
                if (!taken[static_cast<std::size_t>(candidate)]) {
                    slot = candidate;
                    break;
                }
            }
        }
        taken[static_cast<std::size_t>(slot)] = true;
        ++filled;
        const float angle = TWO_PI * static_cast<float>(slot) / static_cast<float>(count);
        // With six more slots on each further ring, neighbours on a ring end up about one spacing
        // apart. Ring 0 has radius 0 and gives the centre itself.
        const float radius = static_cast<float>(ring) * spacing;
        destinations[index] = {centreX + radius * GameMath::cos(angle), centreY + radius * GameMath::sin(angle), 0.0f};
    }
    return destinations;
}

// Returns the spacing the attackers should keep, or 0 when nothing calls for scattering.
// updateCombat reads 0 as do nothing.
float AICommanderPlayer::scatterSpacing(const PlannerTypeTable& table, const std::vector<CombatUnitRecord>& attackers,
                                        const std::vector<CombatUnitRecord>& enemies, bool superweaponSoon)
{
    float spacing = 0.0f;
    if (!attackers.empty()) {
        const Coord3D centre = centreOf(attackers);
        const float centreX = centre.x;
        const float centreY = centre.y;
        float total = 0.0f;
        float splash = 0.0f;
        float radius = 0.0f;
        for (const CombatUnitRecord& enemy : enemies) {
            const PlannerTypeRecord* type = typeRecord(table, enemy.type);
            if (type == nullptr)
                continue;
            const float reach = SCATTER_REACH + type->maxRange;
            // Only enemies that could soon hit the army count, measured from its centre and not
            // from single units.
            if (squaredDistance(enemy.x, enemy.y, centreX, centreY) > reach * reach)
                continue;
            const float damage = table.groundMax(enemy.type);
            total += damage;
            if (type->maxDamageRadius >= SPLASH_RADIUS) {
                splash += damage;
                radius = std::max(radius, type->maxDamageRadius);
            }
        }
        // The test on the total is needed as well: with no enemy near, 0 splash would satisfy a
        // share of 0. With 1000 damage in total, 300 of it splash, and a largest radius of 40, the
        // spacing becomes 60.
        if (total > 0.0f && splash >= SPLASH_SHARE * total)
            spacing = 1.5f * radius;
    }
    return superweaponSoon ? std::max(SUPERWEAPON_SPACING, spacing) : spacing;
}

// Looks for the nearest enemy that can hurt the unit but has a clearly shorter range, and gives a
// place from which only the unit can shoot. False leaves `destination` untouched.
bool AICommanderPlayer::kiteDestination(const PlannerTypeTable& table, const CombatUnitRecord& unit,
                                        const std::vector<CombatUnitRecord>& enemies, Coord3D& destination)
{
    const PlannerTypeRecord* type = typeRecord(table, unit.type);
    if (type == nullptr || type->isStructure || type->maxRange <= 0.0f)
        return false;
    const float range = type->maxRange;
    const CombatUnitRecord* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const CombatUnitRecord& enemy : enemies) {
        const PlannerTypeRecord* enemyType = typeRecord(table, enemy.type);
        // An enemy that cannot damage this unit is no reason to give ground.
        if (enemyType == nullptr || combatDamage(table, enemy.type, unit) <= 0.0f)
            continue;
        const float reach = enemyType->maxRange;
        // Enemies without a range are skipped, and the others must reach less than 70 percent as
        // far as the unit. Against a range of 200 that means less than 140.
        if (!(reach > 0.0f && reach < 0.7f * range))
            continue;
        // Backing off from an enemy more than a tenth faster would only lose shots. A unit whose
        // speed came out as 0 skips this test, since there is nothing to compare with.
        if (unit.speed > 0.0f && enemy.speed > 1.1f * unit.speed)
            continue;
        const float distance = squaredDistance(unit.x, unit.y, enemy.x, enemy.y);
        // Reacts a little before the enemy can fire, at 60 beyond its reach.
        if (distance > (reach + 60.0f) * (reach + 60.0f))
            continue;
        // On equal distance the lower id wins, so the choice does not depend on the order of the
        // list.
        if (nearest == nullptr || distance < nearestDistance ||
            (distance == nearestDistance && enemy.id < nearest->id)) {
            nearest = &enemy;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr)
        return false;
    const float distance = GameMath::sqrt(nearestDistance);
    float directionX = 1.0f;
    float directionY = 0.0f;
    // Closer than 1 the direction is unreliable and the division could be by zero, so the unit
    // goes along the x axis instead.
    if (distance >= 1.0f) {
        directionX = (unit.x - nearest->x) / distance;
        directionY = (unit.y - nearest->y) / distance;
    }
    // A point on the line from the enemy through the unit, at 90 percent of the unit's range. With
    // range 200, the enemy at (100, 100) and the unit at (160, 180), the direction is (0.6, 0.8)
    // and the place is (208, 244), 180 from the enemy.
    destination = {nearest->x + 0.9f * range * directionX, nearest->y + 0.9f * range * directionY, 0.0f};
    return true;
}

// Gathers own units and visible enemies, then scatters, kites and focuses fire in that order. The
// order matters: a unit moved by one stage is left out of the following ones, so an attack order
// does not cancel the move it was just given.
void AICommanderPlayer::updateCombat()
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    const uint32_t now = combatFrame();
    if (now < m_nextCombatFrame)
        return;
    // Set before the other checks, so a step that finds nothing to do also waits out the full
    // interval.
    m_nextCombatFrame = now + COMBAT_INTERVAL;
    if ((m_attackUnits.empty() && m_helpUnits.empty()) || isOff(FEATURE_COMBAT))
        return;
    GamePlayer* self = owner();
    if (self == nullptr || TheGameLogic == nullptr)
        return;

    CombatContext context{m_planner, {}, {}, {}, {}, {}, {}};
    // The attack army is steered only in phase 2. In other phases only the helpers take part, and
    // an army alone leaves the step empty.
    if (m_attackPhase == 2)
        for (const ObjectID id : m_attackUnits)
            context.addOwnUnit(id, true);
    for (const ObjectID id : m_helpUnits)
        context.addOwnUnit(id, false);
    if (context.own.empty())
        return;

    // The enemies in sight around the own units, and whether an enemy superweapon is about to fire.
    const int32_t selfIndex = self->getPlayerIndex();
    bool superweaponSoon = false;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->isEffectivelyDead() || object->hasKindOf(projectile) || object->hasKindOf(mine) ||
            object->getContainedBy() != nullptr)
            continue;
        const Player* other = object->getControllingPlayer();
        // The relation is asked from this player's side and needs default teams on both sides;
        // without them the object is passed over and not taken for an enemy.
        if (other == nullptr || other == self || self->getDefaultTeam() == nullptr ||
            other->getDefaultTeam() == nullptr || self->relationWithTeam(other->getDefaultTeam()) != ENEMIES ||
            isStealthedUndetected(*object))
            continue;
        const bool isStructure = object->hasKindOf(structure);
        const int32_t status = shroudStatus(selfIndex, *object->getPosition());
        // Structures count unless their cell is fully shrouded, so those in the fog stay known.
        // Mobile units need a clear cell, because they may have moved since they were last seen.
        if (isStructure ? status == CELL_STATUS_SHROUDED : status != CELL_STATUS_CLEAR)
            continue;
        // Done before the box test below on purpose: a superweapon threatens the army from
        // anywhere on the map, while the box keeps only enemies close to the units.
        if (!superweaponSoon && isStructure && isSuperweaponTemplate(object->resolvedTemplate())) {
            for (BehaviorModule* module : object->getModules())
                if (SpecialPowerModuleInterface* power = module->getSpecialPower(); power != nullptr) {
                    // The first module with a special power decides. A weapon that is already
                    // ready has a past ready frame and counts too.
                    superweaponSoon = power->getReadyFrame() <= now + SUPERWEAPON_WARNING_FRAMES;
                    break;
                }
        }
        const Coord3D& at = *object->getPosition();
        if (at.x < context.minX - ENEMY_BOX_MARGIN || at.x > context.maxX + ENEMY_BOX_MARGIN ||
            at.y < context.minY - ENEMY_BOX_MARGIN || at.y > context.maxY + ENEMY_BOX_MARGIN)
            continue;
        CombatUnitRecord made;
        if (!context.record(*object, made))
            continue;
        context.enemies.push_back(made);
        context.enemyObjects.push_back(object);
    }
    const PlannerTypeTable& table = m_planner.typeTable();

    // Scattering of a clumped attacking army.
    std::vector<std::size_t> attackers;
    for (std::size_t i = 0; i < context.own.size(); ++i)
        if (context.attacker[i])
            attackers.push_back(i);
    // Scattering has its own pause on top of the combat interval, so the army can reach its places
    // and fight before it is spread again.
    if (now >= m_nextScatterFrame && !attackers.empty()) {
        std::vector<CombatUnitRecord> army;
        for (const std::size_t i : attackers)
            army.push_back(context.own[i]);
        const float spacing = scatterSpacing(table, army, context.enemies, superweaponSoon);
        if (spacing > 0.0f && isClumped(army, spacing)) {
            const std::vector<Coord3D> places = scatterPositions(army, spacing);
            for (std::size_t k = 0; k < attackers.size(); ++k) {
                // `army` was filled in the order of `attackers`, so place k belongs to
                // attackers[k] and not to own[k].
                orderMove(*context.ownObjects[attackers[k]], places[k].x, places[k].y);
                context.moved[attackers[k]] = true;
            }
            m_nextScatterFrame = now + COMBAT_PAUSE;
            m_combatScatterCount += static_cast<int32_t>(attackers.size());
            writeOpponentLine<191>("KIGEFECHT %d spieler %d verteilen einheiten %d abstand %.0f superwaffe %d",
                                   static_cast<int32_t>(now), selfIndex, static_cast<int32_t>(attackers.size()),
                                   spacing, superweaponSoon ? 1 : 0);
        }
    }

    // Kiting away from shorter-ranged enemies.
    for (std::size_t i = 0; i < context.own.size(); ++i) {
        Coord3D destination{};
        // Scattered units keep their new place even if an enemy is close.
        if (context.moved[i] || !kiteDestination(table, context.own[i], context.enemies, destination))
            continue;
        orderMove(*context.ownObjects[i], destination.x, destination.y);
        context.moved[i] = true;
        ++m_combatKiteCount;
    }

    // Focus fire with the units that did not move.
    std::vector<CombatUnitRecord> firing;
    std::vector<Object*> firingObjects;
    for (std::size_t i = 0; i < context.own.size(); ++i)
        if (!context.moved[i]) {
            firing.push_back(context.own[i]);
            firingObjects.push_back(context.ownObjects[i]);
        }
    for (const CombatAssignment& pair :
         assignCombatTargets(table, firing, context.enemies, FOCUS_MARGIN, FOCUS_KILL_SECONDS)) {
        // The pairs carry ids, not pointers, so the objects are looked up again before an order is
        // given.
        Object* unit = TheGameLogic->findObjectByID(pair.own);
        Object* enemy = TheGameLogic->findObjectByID(pair.enemy);
        if (unit == nullptr || enemy == nullptr)
            continue;
        AIUpdateInterface* ai = unit->getAI();
        const AIUpdate* unitAi = ai != nullptr ? ai->getUnitAI() : nullptr;
        // A unit counts as already on this enemy when either its state machine has it as goal or
        // its AI names it as attack target. Such a unit gets no new order, so the steps do not
        // repeat the same command to it.
        const bool isGoal = unitAi != nullptr && unitAi->getStateMachine() != nullptr &&
                            unitAi->getStateMachine()->getGoalObjectID() == enemy->getID();
        const bool isTarget = ai != nullptr && ai->getAttackTargetObject() == enemy;
        if (isGoal || isTarget)
            continue;
        orderAttack(*unit, *enemy);
        ++m_combatFocusCount;
    }

    // Writes one line at most per pause, and only when something was done. The counts are cleared
    // with the line, so they cover the time since the last one and not a single step.
    if (now >= m_nextCombatLogFrame && m_combatScatterCount + m_combatKiteCount + m_combatFocusCount > 0) {
        m_nextCombatLogFrame = now + COMBAT_PAUSE;
        writeOpponentLine<191>("KIGEFECHT %d spieler %d lage fokus %d abstand %d verteilt %d eigene %d feinde %d",
                               static_cast<int32_t>(now), selfIndex, m_combatFocusCount, m_combatKiteCount,
                               m_combatScatterCount, static_cast<int32_t>(context.own.size()),
                               static_cast<int32_t>(context.enemies.size()));
        m_combatFocusCount = 0;
        m_combatKiteCount = 0;
        m_combatScatterCount = 0;
    }
}

// --- Ally help ------------------------------------------------------------------------------------

bool AICommanderPlayer::findAllyToHelp(int32_t& ally, Coord3D& threatCentre, Coord3D& allyPosition, float& threat)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    const GamePlayer* self = owner();
    const uint32_t now = combatFrame();
    // Starts at 0, so only a positive threat can set the outputs.
    float best = 0.0f;
    bool positive = false;
    for (int32_t i = 0; self != nullptr && ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i) {
        const auto* candidate = gamePlayerOf(ThePlayerList->getNthPlayer(i));
        if (candidate == nullptr || candidate == self || candidate == ThePlayerList->getNeutralPlayer() ||
            candidate->isObserver())
            continue;
        // The alliance has to hold from both sides, so a player who does not return it gets no
        // help.
        if (candidate->getDefaultTeam() == nullptr || self->getDefaultTeam() == nullptr ||
            self->relationWithTeam(candidate->getDefaultTeam()) != ALLIES ||
            candidate->relationWithTeam(self->getDefaultTeam()) != ALLIES || !candidate->hasAnyUnits())
            continue;
        const uint32_t attacked = candidate->getAttackedFrame();
        // A frame of 0 is taken as not attacked. Without game logic `now` is 0 as well, so every
        // candidate is skipped here and the object loop below is not reached.
        if (attacked == 0 || attacked > now || now - attacked > ATTACKED_FRAMES)
            continue;
        // Bit of the ally in the 16-bit mask of damage sources, used below to ignore damage that
        // the ally did to itself.
        const uint16_t allyBit = static_cast<uint16_t>(1u << (candidate->getPlayerIndex() & 15));
        int32_t evaluated = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && evaluated < DAMAGED_OBJECTS_PER_ALLY;
             object = object->getNextObject()) {
            // Only structures, harvesters and dozers speak for an attack on the base or economy;
            // losses among fighting units do not call for help.
            if (object->getControllingPlayer() != candidate || object->isEffectivelyDead() ||
                (!object->hasKindOf(structure) && !object->hasKindOf(harvester) && !object->hasKindOf(dozer)))
                continue;
            const BodyModuleInterface* body = object->getBodyModule();
            const DamageInfo* damage = body != nullptr ? body->getLastDamageInfo() : nullptr;
            if (damage == nullptr)
                continue;
            const uint32_t damaged = body->getLastDamageFrame();
            // Leaves out damage without a usable frame, damage that is too old or had no effect,
            // and damage with no source player or caused by the ally itself.
            if (damaged == 0xFFFFFFFFu || damaged > now || now - damaged > ATTACKED_FRAMES || damage->out.noEffect ||
                damage->in.sourcePlayerMask == 0 || (damage->in.sourcePlayerMask & allyBit) != 0)
                continue;
            // Counted after the tests, so undamaged objects do not use up the limit on threat
            // measurements.
            ++evaluated;
            Coord3D centre{};
            const float value = enemyValueNear(*candidate, *object->getPosition(), ALLY_THREAT_RADIUS, &centre);
            if (value > 0.0f)
                positive = true;
            // Strictly greater, so on a tie the earlier player and object in list order stay
            // chosen. All three outputs are set together and describe the same damaged object.
            if (value > best) {
                best = value;
                ally = i;
                threatCentre = centre;
                allyPosition = *object->getPosition();
            }
        }
    }
    // Written even when the result is false; the ally and the two positions may then be unset or
    // belong to a threat that was too small.
    threat = best;
    return positive && best >= ALLY_THREAT_MINIMUM;
}

void AICommanderPlayer::startAllyHelp(int32_t ally, const Coord3D& threatCentre, const Coord3D& allyPosition,
                                      float threat)
{
    const uint32_t now = combatFrame();
    const int32_t selfIndex = owner()->getPlayerIndex();
    float sent = 0.0f;
    std::string reason;
    // Asks for one and a half times the threat and accepts no less than 0.6 of it: against 1000,
    // units worth 1500 are wanted and less than 600 sends nobody.
    const int32_t count = sendHelpUnits(threatCentre, threat * 1.5f, threat * 0.6f, &sent, &reason, nullptr, false);
    if (count == 0) {
        writeOpponentLine<319>("KIHILFE %d spieler %d verworfen verbuendeter %d bedrohung %.0f %s",
                               static_cast<int32_t>(now), selfIndex, ally, threat, reason.c_str());
        // A refusal starts the pause too, so a weak army does not repeat the whole search at each
        // step. m_helpAllyIndex stays as it was, which is how updateBeacons sees that no help went
        // out.
        m_nextHelpFrame = now + static_cast<uint32_t>(commanderHelpPause(difficultyParameters()));
        return;
    }
    // From here on help counts as running: runAllyHelpStep takes an index of 0 or more as the sign
    // to update instead of starting anew.
    m_helpAllyIndex = ally;
    m_helpThreatPosition = threatCentre;
    m_helpAllyPosition = allyPosition;
    m_helpThreatValue = threat;
    m_helpStartFrame = now;
    m_helpLastReinforceFrame = now;
    m_helpLastThreatFrame = now;
    ++m_helpCount;
    writeOpponentLine<319>(
        "KIHILFE %d spieler %d start verbuendeter %d bedrohung %.0f einheiten %d wert %.0f ort %.0f %.0f %s",
        static_cast<int32_t>(now), selfIndex, ally, threat, count, sent, threatCentre.x, threatCentre.y,
        reason.c_str());
    // A human ally is shown where help is going with a beacon of kind 3, unless a beacon of kind 1
    // stands. That one marks a threat to the own base and is more important.
    const Player* helped = playerAt(ally);
    if (helped != nullptr && helped->getPlayerType() == PLAYER_HUMAN &&
        (m_ownBeaconId == INVALID_ID || m_ownBeaconKind != 1))
        placeBeacon(threatCentre, 3, 0);
}

void AICommanderPlayer::pruneHelpUnits()
{
    const GamePlayer* self = owner();
    // Drops units that are gone, dead or now held by another player. Without game logic nothing
    // can be looked up, and the list empties.
    std::erase_if(m_helpUnits, [self](ObjectID id) {
        const Object* unit = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        return unit == nullptr || unit->isEffectivelyDead() || unit->getControllingPlayer() != self;
    });
}

// Keeps running help going: checks the reasons to end it, measures the threat again, sends idle
// helpers on and reinforces. Each call to endAllyHelp is followed by a return, because it clears
// the state the rest relies on.
void AICommanderPlayer::updateAllyHelp()
{
    const uint32_t now = combatFrame();
    pruneHelpUnits();
    if (m_helpUnits.empty()) {
        endAllyHelp("verloren");
        return;
    }
    const Player* ally = playerAt(m_helpAllyIndex);
    if (ally == nullptr || !isLivingAlly(ally)) {
        endAllyHelp("verbuendeter_weg");
        return;
    }
    if (ownBaseThreat() >= BASE_THREAT_MINIMUM) {
        endAllyHelp("eigene_basis");
        return;
    }
    // Upper limit of 150 seconds at 30 frames per second, so helpers do not stay bound to one ally
    // for the whole game.
    if (now - m_helpStartFrame > 4500) {
        endAllyHelp("zeit");
        return;
    }
    int32_t found = -1;
    Coord3D threatCentre{};
    Coord3D allyPosition{};
    float threat = 0.0f;
    // The search returns the ally with the greatest threat. If that is another one, or none is
    // found, the threat is measured in a wider circle around the last known place of this ally.
    if (findAllyToHelp(found, threatCentre, allyPosition, threat) && found == m_helpAllyIndex) {
        m_helpThreatPosition = threatCentre;
        m_helpAllyPosition = allyPosition;
    } else {
        Coord3D centre{};
        threat = enemyValueNear(*ally, m_helpAllyPosition, 600.0f, &centre);
        // With no enemy left there the helpers gather at the ally's place instead of an empty
        // centre.
        m_helpThreatPosition = threat > 0.0f ? centre : m_helpAllyPosition;
    }
    m_helpThreatValue = threat;
    if (threat < 300.0f) {
        // A lull must last more than 360 frames before the help ends. Within that time the units
        // stay, in case the attack comes again.
        if (now - m_helpLastThreatFrame <= 360)
            return;
        endAllyHelp("abgewehrt");
        return;
    }
    m_helpLastThreatFrame = now;
    // Only idle helpers get a new order; those in a fight keep their target. The group is made
    // when the first one turns up.
    AIGroup* idle = nullptr;
    for (const ObjectID id : m_helpUnits) {
        Object* unit = TheGameLogic->findObjectByID(id);
        if (unit == nullptr || unit->getAI() == nullptr || !unit->getAI()->isIdle())
            continue;
        if (idle == nullptr)
            idle = newGroup();
        if (idle != nullptr)
            idle->addMember(unit);
    }
    attackMoveOrDrop(idle, m_helpThreatPosition);

    const float helpValue = armyValue(m_helpUnits, m_helpThreatPosition, 0.0f).value;
    float deployable = 0.0f;
    // Counting call only: with the last argument true no unit is sent, and only `deployable` is of
    // interest.
    sendHelpUnits(m_helpThreatPosition, 0.0f, 0.0f, nullptr, nullptr, &deployable, true);
    // Gives up when the threat is more than twice everything that could be brought up. With 1500
    // on site and 800 deployable the limit is 4600, and a threat of 5000 ends the help.
    if (threat > 2.0f * (helpValue + deployable)) {
        endAllyHelp("aussichtslos");
        return;
    }
    const float wanted = threat * 1.5f - helpValue;
    // Reinforces in sizeable groups and not unit by unit. A threat of 3000 against 2500 on site
    // leaves 2000 wanted, which is enough; at least 300 frames must have passed since the last
    // group.
    if (wanted >= 1500.0f && now - m_helpLastReinforceFrame >= 300) {
        float sent = 0.0f;
        const int32_t count = sendHelpUnits(m_helpThreatPosition, wanted, 1500.0f, &sent, nullptr, nullptr, false);
        if (count > 0) {
            // Moved on only when units really went, so a failed try is repeated at the next step.
            m_helpLastReinforceFrame = now;
            writeOpponentLine<191>("KIHILFE %d spieler %d verstaerkung einheiten %d wert %.0f bedrohung %.0f",
                                   static_cast<int32_t>(now), owner()->getPlayerIndex(), count, sent, threat);
        }
    }
}

// Prunes first, so that only living units of this player are released and counted. The log line
// has to come before the clear, as it reports how many are left.
void AICommanderPlayer::endAllyHelp(const char* reason)
{
    const uint32_t now = combatFrame();
    pruneHelpUnits();
    writeOpponentLine<191>("KIHILFE %d spieler %d ende %s dauer %d verbleibend %d", static_cast<int32_t>(now),
                           owner()->getPlayerIndex(), reason, static_cast<int32_t>((now - m_helpStartFrame) / 30u),
                           static_cast<int32_t>(m_helpUnits.size()));
    releaseAttackUnits(m_helpUnits);
    m_helpUnits.clear();
    // -1 marks that no help is running and lets runAllyHelpStep look for an ally again once the
    // pause set below has passed.
    m_helpAllyIndex = -1;
    m_helpThreatValue = 0.0f;
    m_nextHelpFrame = now + static_cast<uint32_t>(commanderHelpPause(difficultyParameters()));
}

// Picks free combat units near `place`, up to the value `wanted` and within what the army can
// spare, and sends them off as helpers. Returns how many went; 0 means that nothing was changed on
// any unit.
int32_t AICommanderPlayer::sendHelpUnits(const Coord3D& place, float wanted, float minimum, float* sentValue,
                                         std::string* reason, float* deployableOut, bool countOnly)
{
    struct Candidate {
        Object* unit;
        float value;
        float distance;
        bool idle;
    };
    GamePlayer* self = owner();
    float army = 0.0f;
    float assigned = 0.0f;
    std::vector<Candidate> candidates;
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        if (object->getControllingPlayer() != self || !isCombatUnit(*object))
            continue;
        const float value = unitValue(*object);
        // The whole army is counted, assigned units included, because the reserve is a share of
        // all of it.
        army += value;
        if (isAssignedUnit(object->getID())) {
            assigned += value;
            continue;
        }
        const float distance = squaredDistance(*object->getPosition(), place);
        if (isAvailableCombatUnit(*object) && distance <= HELP_SEND_RADIUS * HELP_SEND_RADIUS)
            candidates.push_back({object, value, distance, object->getAI() != nullptr && object->getAI()->isIdle()});
    }
    const DifficultyParameters parameters = difficultyParameters();
    // Against an enemy known to rush, a fifth more of the army stays home, up to 80 percent. A
    // share already above that would be cut to 0.8.
    const float reserve = m_enemyRushes ? std::min(0.8f, parameters.reserveShare + 0.2f) : parameters.reserveShare;
    // What is left after the reserve and the units already bound. With an army of 10000, a reserve
    // of 0.3 and 2000 assigned, 5000 may go; the result can be negative.
    const float deployable = (1.0f - reserve) * army - assigned;
    float total = 0.0f;
    for (const Candidate& candidate : candidates)
        total += candidate.value;
    if (reason != nullptr) {
        char text[160];
        std::snprintf(text, sizeof(text), "armee %.0f einsetzbar %.0f kandidaten %d wert %.0f", army, deployable,
                      static_cast<int32_t>(candidates.size()), total);
        *reason = text;
    }
    // Capped by the candidates in reach, since value that stands too far away cannot be sent. The
    // outputs are written before the early return below, so counting calls and refusals get them
    // too.
    if (deployableOut != nullptr)
        *deployableOut = deployable <= 0.0f ? 0.0f : std::min(total, deployable);
    if (deployable <= 0.0f || candidates.empty() || countOnly)
        return 0;

    // Idle units go first so that busy ones are not pulled away, then the nearest; the id settles
    // what is left.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.idle != b.idle)
            return a.idle;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.unit->getID() < b.unit->getID();
    });
    std::vector<Object*> picked;
    float pickedValue = 0.0f;
    for (const Candidate& candidate : candidates) {
        // Helpers already under way count towards the limit on units, so repeated reinforcement
        // cannot exceed MAX_HELP_UNITS.
        if (!(pickedValue < wanted && m_helpUnits.size() + picked.size() < static_cast<std::size_t>(MAX_HELP_UNITS)))
            break;
        // A unit too valuable for the rest of the budget is skipped and the search goes on. With
        // 1000 deployable and 700 picked, one worth 400 is passed over and a later one worth 250
        // still fits.
        if (pickedValue + candidate.value <= deployable) {
            picked.push_back(candidate.unit);
            pickedValue += candidate.value;
        }
    }
    // The minimum is tested before any unit is touched, so a group that is too weak leaves teams
    // and flags as they were.
    if (picked.empty() || pickedValue < minimum)
        return 0;
    AIGroup* group = newGroup();
    Team* home = self->getDefaultTeam();
    for (Object* unit : picked) {
        // Takes the unit out of its present team and, with the flag below, out of recruiting, so
        // that it stays with the helpers until they are released.
        if (home != nullptr && unit->getTeam() != home)
            unit->setTeam(home);
        if (AIUpdateInterface* ai = unit->getAI())
            ai->setRecruitable(false);
        if (group != nullptr)
            group->addMember(unit);
        // Recorded even if no group could be made; updateAllyHelp then finds the unit idle and
        // sends it later.
        m_helpUnits.push_back(unit->getID());
    }
    attackMoveOrDrop(group, place);
    if (sentValue != nullptr)
        *sentValue = pickedValue;
    return static_cast<int32_t>(picked.size());
}

// Entry to the ally help: updates running help or, after the pause, looks for an ally to start
// with. Only one ally is helped at a time.
void AICommanderPlayer::runAllyHelpStep()
{
    if (m_helpAllyIndex >= 0) {
        updateAllyHelp();
        return;
    }
    const uint32_t now = combatFrame();
    // While an attack is being prepared or run, new help starts only if the difficulty settings
    // allow it. Help already under way was handled above and goes on.
    if (now < m_nextHelpFrame || (m_attackPhase != 0 && difficultyParameters().helpDuringAttack == 0))
        return;
    int32_t ally = -1;
    Coord3D threatCentre{};
    Coord3D allyPosition{};
    float threat = 0.0f;
    if (!findAllyToHelp(ally, threatCentre, allyPosition, threat))
        return;
    if (ownBaseThreat() >= BASE_THREAT_MINIMUM)
        return;
    startAllyHelp(ally, threatCentre, allyPosition, threat);
}

// --- Beacons --------------------------------------------------------------------------------------

void AICommanderPlayer::updateBeacons()
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    GamePlayer* self = owner();
    if (self == nullptr || TheGameLogic == nullptr)
        return;
    const bool humanAlly = hasHumanAlly();
    // Without a human ally the step still runs while a followed or own beacon is left, so that
    // both can be ended below.
    if (!humanAlly && m_followBeaconFrame == 0 && m_ownBeaconId == INVALID_ID)
        return;
    const uint32_t now = combatFrame();
    const int32_t selfIndex = self->getPlayerIndex();

    // The newest beacon of a human ally.
    Object* newest = nullptr;
    const Player* placer = nullptr;
    for (Object* object = humanAlly ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        const Player* player = object->getControllingPlayer();
        // Ids at or below the last handled one are skipped, so a beacon is answered once. Both
        // sides are compared as signed numbers, here and in the search for the highest id.
        if (player == nullptr || static_cast<int32_t>(object->getID()) <= static_cast<int32_t>(m_lastAllyBeaconId) ||
            player->getPlayerType() != PLAYER_HUMAN || !isLivingAlly(player) || !isBeaconOfPlayer(*object, *player))
            continue;
        if (newest == nullptr || static_cast<int32_t>(object->getID()) > static_cast<int32_t>(newest->getID())) {
            newest = object;
            placer = player;
        }
    }
    if (newest != nullptr) {
        // Noted before the answer is worked out. Older beacons that had not been looked at yet are
        // passed over with it, since only the newest wish counts.
        m_lastAllyBeaconId = newest->getID();
        const Coord3D at = *newest->getPosition();
        const int32_t placerIndex = placer->getPlayerIndex();
        bool asksForHelp = false;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && !asksForHelp;
             object = object->getNextObject())
            asksForHelp = object != newest && object->getControllingPlayer() == placer &&
                          object->hasKindOf(structure) && !object->isEffectivelyDead() &&
                          !isBeaconOfPlayer(*object, *placer) &&
                          squaredDistance(*object->getPosition(), at) <= BEACON_HELP_RADIUS * BEACON_HELP_RADIUS;
        if (asksForHelp) {
            const char* answer = nullptr;
            // This ally is being helped already, so the helpers are only pointed to the new place.
            // A marker of kind 3 moves along with them.
            if (m_helpAllyIndex == placerIndex) {
                m_helpThreatPosition = at;
                m_helpAllyPosition = at;
                answer = "verlegt";
                if (m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 3)
                    placeBeacon(at, 3, 0);
            } else if (m_helpAllyIndex >= 0 || ownBaseThreat() >= BASE_THREAT_MINIMUM) {
                answer = "abgelehnt";
            } else {
                const float threat = enemyValueNear(*placer, at, ALLY_THREAT_RADIUS);
                // Position and threat centre are both the beacon, as the ally named the place
                // itself. The raised threat lets help go there even when no enemy is known nearby.
                startAllyHelp(placerIndex, at, at, std::max(threat, ALLY_THREAT_MINIMUM));
                // startAllyHelp returns nothing; whether units went shows in the index it sets.
                answer = m_helpAllyIndex == placerIndex ? "angenommen" : "zu_schwach";
            }
            writeOpponentLine<255>("KIMARKIERUNG %d spieler %d von %d art hilfe ort %.0f %.0f %s",
                                   static_cast<int32_t>(now), selfIndex, placerIndex, at.x, at.y, answer);
        } else {
            // Finds out whom the beacon is aimed at: first the owner of the nearest sighting of a
            // valid enemy, then the valid enemy whose start position lies near. If neither is
            // found it stays -1 and only the place is followed.
            int32_t enemy = -1;
            const Sighting* nearest = nearestSightingNearBeacon(
                at, [this](const Sighting& sighting) { return isValidEnemy(playerAt(sighting.ownerIndex)); });
            if (nearest != nullptr) {
                enemy = nearest->ownerIndex;
            } else {
                for (const StartPosition& start : startPositions()) {
                    if (squaredDistance(start.position, at) > BEACON_START_RADIUS * BEACON_START_RADIUS)
                        continue;
                    for (int32_t i = 0; enemy < 0 && ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount();
                         ++i) {
                        const auto* player = gamePlayerOf(ThePlayerList->getNthPlayer(i));
                        // The player's start index counts from 0 and the numbers of the start
                        // positions from 1, so player index 2 matches start 3.
                        if (player != nullptr && player->getMultiplayerStartIndex() + 1 == start.number &&
                            isValidEnemy(player))
                            enemy = i;
                    }
                    if (enemy >= 0)
                        break;
                }
            }
            m_followBeaconId = newest->getID();
            m_followBeaconPosition = at;
            m_followBeaconFrame = now;
            m_followBeaconEnemy = enemy;
            if (enemy >= 0)
                setFocusEnemy(playerAt(enemy), "markierung", 0.0f);
            // A running attack loses its target object, so it does not hold on to the old one
            // while the beacon is followed.
            if (m_attackPhase == 2)
                m_attackTargetId = INVALID_ID;
            // The own attack marker of kind 0 makes way for the place the ally has chosen.
            if (m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 0)
                removeBeacon("partnerziel");
            writeOpponentLine<255>("KIMARKIERUNG %d spieler %d von %d art angriff ort %.0f %.0f gegner %d",
                                   static_cast<int32_t>(now), selfIndex, placerIndex, at.x, at.y, enemy);
        }
    }

    // Following an ally's attack beacon.
    if (m_followBeaconFrame != 0) {
        // Tests the reasons to stop following in order and keeps the first that holds. A frame of
        // 0 in m_followBeaconFrame means that no beacon is followed.
        const char* ended = nullptr;
        const Object* beacon = TheGameLogic->findObjectByID(m_followBeaconId);
        if (beacon == nullptr || beacon->testStatus(OBJECT_STATUS_DESTROYED)) {
            ended = "entfernt";
        } else if (now - m_followBeaconFrame > BEACON_FOLLOW_FRAMES) {
            ended = "zeit";
        } else if (m_followBeaconEnemy >= 0 && !isValidEnemy(playerAt(m_followBeaconEnemy))) {
            ended = "gegner_besiegt";
        } else if (m_attackPhase == 2) {
            // Copied into a local because the lambda captures it by value.
            const int32_t attacked = m_attackTargetPlayer;
            const bool sightingNear =
                nearestSightingNearBeacon(m_followBeaconPosition, [attacked](const Sighting& sighting) {
                    return sighting.ownerIndex == attacked;
                }) != nullptr;
            const ArmyValue army = armyValue(m_attackUnits, m_followBeaconPosition, 0.0f);
            // The goal is reached when the army stands within 200 of it and nothing of the
            // attacked player is known there. A value of 0 means that no army is left whose centre
            // could be compared.
            if (!sightingNear && army.value > 0.0f &&
                squaredDistance(army.centre, m_followBeaconPosition) <= BEACON_REACHED_RADIUS * BEACON_REACHED_RADIUS)
                ended = "erreicht";
        }
        if (ended != nullptr) {
            m_followBeaconFrame = 0;
            m_followBeaconId = INVALID_ID;
            m_followBeaconEnemy = -1;
            writeOpponentLine<255>("KIMARKIERUNG %d spieler %d ziel_ende %s", static_cast<int32_t>(now), selfIndex,
                                   ended);
        }
    }

    // The own beacon.
    if (m_ownBeaconId != INVALID_ID && TheGameLogic->findObjectByID(m_ownBeaconId) == nullptr)
        m_ownBeaconId = INVALID_ID;
    // Stays 0 while the base has no valid centre or the grace period runs, so no call for help is
    // placed in that time.
    float baseThreat = 0.0f;
    Coord3D threatCentre{};
    if (isBaseCenterValid() && isGracePeriodOver(now))
        baseThreat = enemyValueNear(*self, getBaseCenter(), getBaseRadius() + BASE_REACH, &threatCentre);
    const bool helpBeacon = m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 1;
    // Placed from a threat of 1200 and taken back only below 300. The wide gap keeps the beacon
    // from flickering while the fight goes up and down.
    if (humanAlly && baseThreat >= 1200.0f && !helpBeacon) {
        placeBeacon(threatCentre, 1, 0);
    } else if (m_ownBeaconId != INVALID_ID) {
        // An expiry of 0 means that the beacon has no time limit. One reason is enough, so the
        // chain removes the beacon once and logs the first that applies.
        if (m_ownBeaconExpiry != 0 && now >= m_ownBeaconExpiry)
            removeBeacon("abgelaufen");
        else if (m_ownBeaconKind == 3 && m_helpAllyIndex < 0)
            removeBeacon("hilfe_ende");
        else if (m_ownBeaconKind == 1 && baseThreat < 300.0f)
            removeBeacon("abgewehrt");
        else if (!humanAlly)
            removeBeacon("kein_partner");
    }
}

// --- Superweapons ---------------------------------------------------------------------------------

bool AICommanderPlayer::computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position,
                                                 int32_t enemyIndex, float weaponRadius)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType excluded[] = {KindOfMaskType::bitOf("PROJECTILE"), KindOfMaskType::bitOf("MINE"),
                                          KindOfMaskType::bitOf("IGNORED_IN_GUI")};
    // Hands the choice to the base class with the same arguments; used wherever the weighing below
    // does not apply or finds nothing.
    const auto fallBack = [&] {
        return AISkirmishPlayer::computeSuperweaponTarget(power, position, enemyIndex, weaponRadius);
    };
    const GamePlayer* self = owner();
    if (power == nullptr || position == nullptr || self == nullptr || TheGameLogic == nullptr)
        return fallBack();
    const int32_t kind = power->getSpecialPowerType();
    const char* kindName = kind >= 0 && kind < SPECIALPOWER_COUNT ? SpecialPowerTypeNames[kind] : "";
    const Player* enemy = playerAt(enemyIndex);
    // These powers are not judged by the value they destroy, so they keep the target choice of the
    // base class.
    if (std::strcmp(kindName, "SPECIAL_CLUSTER_MINES") == 0 || std::strcmp(kindName, "SPECIAL_SNEAK_ATTACK") == 0 ||
        std::strcmp(kindName, "NUKE_SPECIAL_CLUSTER_MINES") == 0 || enemy == nullptr || isOff(FEATURE_SUPERWEAPON))
        return fallBack();
    // A small or zero radius is raised to 40, so that the sum still covers objects standing right
    // next to the target.
    const float reach = std::max(40.0f, weaponRadius);
    const uint32_t now = combatFrame();
    const int32_t selfIndex = self->getPlayerIndex();

    struct Candidate {
        ObjectID id;
        float x;
        float y;
        float weight;
    };
    // Holds everything the blast could touch: visible enemy objects with positive weight, own and
    // allied ones with negative weight.
    std::vector<Candidate> candidates;
    const float attackReach = 1500.0f * 1500.0f;
    const float baseReach = (getBaseRadius() + 1500.0f) * (getBaseRadius() + 1500.0f);
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->isEffectivelyDead() ||
            std::any_of(std::begin(excluded), std::end(excluded), [&](KindOfType k) { return object->hasKindOf(k); }))
            continue;
        const Player* holder = object->getControllingPlayer();
        if (holder == nullptr)
            continue;
        float weight = unitValue(*object);
        // Weight falls with damage: an object worth 2000 at half health counts 1000, as less is
        // left to destroy.
        if (const BodyModuleInterface* body = object->getBodyModule(); body != nullptr && body->getMaxHealth() > 0.0f)
            weight *= body->getHealth() / body->getMaxHealth();
        const Coord3D& at = *object->getPosition();
        const bool isStructure = object->hasKindOf(structure);
        if (holder == enemy) {
            if (isStealthedUndetected(*object))
                continue;
            const int32_t status = shroudStatus(selfIndex, at);
            // The same sight rule as in the combat step, so the weapon is not aimed at mobile
            // units the player cannot see.
            if (isStructure ? status == CELL_STATUS_SHROUDED : status != CELL_STATUS_CLEAR)
                continue;
            if (isStructure) {
                // Armed structures close to the target of the running attack are worth more, since
                // their loss helps the army. The factors multiply: such a structure that is also a
                // superweapon counts three times its value.
                if (object->isAbleToAttack() && m_attackPhase != 0 &&
                    squaredDistance(at, m_attackTargetPosition) <= attackReach)
                    weight *= 1.5f;
                if (isSuperweaponTemplate(object->resolvedTemplate()))
                    weight *= 2.0f;
            } else if (isBaseCenterValid() && squaredDistance(at, getBaseCenter()) <= baseReach) {
                // Enemy units near the own base are raised as well, so the weapon can serve as
                // defence.
                weight *= 1.5f;
            }
        } else if (holder == self || isLivingAlly(holder)) {
            // Own and allied objects cost double, so one worth 500 takes 1000 off the sum of a
            // strike that would hit it.
            weight *= -2.0f;
        } else {
            // Objects of players who are neither the chosen enemy nor on this side count neither
            // for nor against a strike.
            continue;
        }
        candidates.push_back({object->getID(), at.x, at.y, weight});
    }
    if (candidates.empty())
        return fallBack();

    const Candidate* best = nullptr;
    float bestSum = 0.0f;
    // Tries each enemy object as the centre of the strike and adds up everything within reach,
    // itself included. With enemies worth 2000 and 1500 and an own unit worth 400 in the circle
    // the sum is 2700.
    for (const Candidate& candidate : candidates) {
        if (candidate.weight <= 0.0f)
            continue;
        float sum = 0.0f;
        for (const Candidate& other : candidates)
            if (squaredDistance(candidate.x, candidate.y, other.x, other.y) <= reach * reach)
                sum += other.weight;
        // A strike that costs at least as much as it destroys is not considered, even after a long
        // wait.
        if (sum <= 0.0f)
            continue;
        // On equal sums the lower id wins, so the target does not depend on the order of the list.
        if (best == nullptr || sum > bestSum || (sum == bestSum && candidate.id < best->id)) {
            best = &candidate;
            bestSum = sum;
        }
    }
    if (best == nullptr)
        return fallBack();

    const bool waitedLongEnough =
        m_superweaponWaitFrame != 0 && now - m_superweaponWaitFrame >= SUPERWEAPON_WAIT_FRAMES;
    const bool valdors = TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors;
    // Below the fire sum the weapon still goes off when the army is attacking, when it has waited
    // long enough or when the global flag asks for it.
    if (valdors || bestSum >= SUPERWEAPON_FIRE_SUM || m_attackPhase == 2 || waitedLongEnough) {
        // Cleared on firing, so the next weak target starts a new waiting time. The frame is one
        // member for the commander and not kept apart for each power.
        m_superweaponWaitFrame = 0;
        *position = {best->x, best->y, groundHeight(best->x, best->y)};
        writeOpponentLine<255>("KISUPERWAFFE %d spieler %d macht %s gegner %d ziel_id %d wert %.0f radius %.0f",
                               static_cast<int32_t>(now), selfIndex, power->getName().str(), enemyIndex,
                               static_cast<int32_t>(best->id), bestSum, reach);
        return true;
    }
    // Only the first call of a waiting time sets the frame and writes the line. Later calls leave
    // it, as the wait would otherwise start over at each one.
    if (m_superweaponWaitFrame == 0) {
        m_superweaponWaitFrame = now;
        writeOpponentLine<191>("KISUPERWAFFE %d spieler %d macht %s warten wert %.0f", static_cast<int32_t>(now),
                               selfIndex, power->getName().str(), bestSum);
    }
    *position = Coord3D{};
    // Holding fire also returns true, but with a zeroed position instead of a target. False or a
    // call to the base class would mean something else to the caller.
    return true;
}

void AICommanderPlayer::guardSuperweapon()
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // The list is built anew at each call and cleared before the checks, so no guards remain once
    // the superweapon is gone or the feature is off.
    m_superweaponGuards.clear();
    const GamePlayer* self = owner();
    if (self == nullptr || TheGameLogic == nullptr || TheGameLogic->getSuperweaponLimit() == 0 ||
        isOff(FEATURE_SUPERWEAPON) || !isBaseCenterValid())
        return;
    const Object* superweapon = nullptr;
    // Takes the first living superweapon in object-list order; further ones get no guards of their
    // own.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && superweapon == nullptr;
         object = object->getNextObject())
        if (object->getControllingPlayer() == self && object->hasKindOf(structure) && !object->isEffectivelyDead() &&
            isSuperweaponTemplate(object->resolvedTemplate()))
            superweapon = object;
    if (superweapon == nullptr)
        return;
    const Coord3D site = *superweapon->getPosition();

    struct Candidate {
        Object* unit;
        float key;
    };
    std::vector<Candidate> candidates;
    const float reach = (getBaseRadius() + 1200.0f) * (getBaseRadius() + 1200.0f);
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const ObjectID id = object->getID();
        // The raid transport and its riders are left out, because they are wanted elsewhere even
        // while they still stand in the base.
        if (!isAvailableCombatUnit(*object) || (m_raidTransportId != INVALID_ID && id == m_raidTransportId) ||
            std::find(m_raidRiders.begin(), m_raidRiders.end(), id) != m_raidRiders.end() ||
            squaredDistance(*object->getPosition(), getBaseCenter()) > reach)
            continue;
        candidates.push_back({object, squaredDistance(*object->getPosition(), site)});
    }
    // Nearest to the superweapon first. The stable sort keeps object-list order for equal
    // distances, so no id is needed as a tie-break.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

    float value = 0.0f;
    int32_t sent = 0;
    AIGroup* group = nullptr;
    for (const Candidate& candidate : candidates) {
        if (value >= GUARD_VALUE)
            break;
        // Listed as a guard whether or not it has to move; only the order to go there depends on
        // the tests below.
        m_superweaponGuards.push_back(candidate.unit->getID());
        value += unitValue(*candidate.unit);
        const AIUpdateInterface* ai = candidate.unit->getAI();
        // Busy units are not called away, and those within 200 of the site are close enough. The
        // key is a squared distance, hence the squared limit.
        if (ai != nullptr && ai->isIdle() && candidate.key > 200.0f * 200.0f) {
            if (group == nullptr)
                group = newGroup();
            if (group != nullptr) {
                group->addMember(candidate.unit);
                ++sent;
            }
        }
    }
    attackMoveOrDrop(group, site);
    const auto guards = static_cast<int32_t>(m_superweaponGuards.size());
    // After attackMoveOrDrop the pointer may name a removed group, so it is only compared with
    // null here. The line is written when a group was made or the number of guards has changed.
    if (group == nullptr && guards == m_superweaponGuardsLogged)
        return;
    m_superweaponGuardsLogged = guards;
    writeOpponentLine<191>("KISUPERWACHE %d spieler %d superwaffe %s wachen %d geschickt %d wert %.0f",
                           static_cast<int32_t>(combatFrame()), self->getPlayerIndex(),
                           superweapon->resolvedTemplate()->getName().str(), guards, sent, value);
}
