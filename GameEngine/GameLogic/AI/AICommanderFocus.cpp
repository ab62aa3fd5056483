// The commander's focus enemy, scouting, base defence and attacks (the decision step's steps after
// the enemy model), and the queries for an enemy base they share with the economy.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Feature bits of the switched-off word that these steps read.
constexpr uint32_t FEATURE_FORECAST = 0x1;        // "prognose"
// A set bit switches its step off, so a word of zero leaves all these features on, and the code
// tests for == 0 to mean "in use".
constexpr uint32_t FEATURE_CONFIRM = 0x2;         // "bestaetigen"
constexpr uint32_t FEATURE_FAILED_MINIMUM = 0x4;  // "erstab"
constexpr uint32_t FEATURE_TOO_WEAK = 0x8;        // "zuschwach"
constexpr uint32_t FEATURE_TARGET = 0x10;         // "ziel"
constexpr uint32_t FEATURE_EARLY_ATTACK = 0x2000; // "fruehangriff"
constexpr uint32_t FEATURE_DEFENCE = 0x4000;      // "verteidigung"
constexpr uint32_t FEATURE_SCOUTING = 0x8000;     // "aufklaerung"

// Focus choice.
constexpr int32_t FOCUS_SLOTS = 16;
constexpr uint32_t FOCUS_CHANGE_FRAMES = 1350;
// Costs are in map distance units, so another enemy has to score more than 1000 below the current
// one before the focus may move.
constexpr float FOCUS_KEEP_MARGIN = 1000.0f;
// Value of enemy combat units seen near friendly structures at which a change of focus skips
// FOCUS_CHANGE_FRAMES. In the cost formula this pressure is worth 3000 * 2000 / 4000 = 1500.
constexpr float PRESSURE_RULES = 2000.0f;
// Kept squared, like the other reach constants, because it is compared with squaredDistance2D,
// which takes no root.
constexpr float PRESSURE_REACH_SQUARED = 450.0f * 450.0f;

// Scouting.
constexpr uint32_t SCOUTING_START_FRAME = 900;
// An order older than this is given up even if the scout is still moving, which frees a scout that
// is stuck or on a detour.
constexpr uint32_t SCOUT_ORDER_FRAMES = 4500;
// With fewer suitable idle units than this near the base, no scout is taken, so scouting does not
// use up the last of them.
constexpr int32_t SCOUT_CANDIDATES = 3;

// The base area a task takes its units from, beyond the base's radius.
constexpr float BASE_AREA_REACH = 1200.0f;
// Defence.
constexpr uint32_t DEFENCE_BEFORE_GRACE_END = 900;
// Shared by three steps: at this enemy value defendBase acts, stepAttack starts no gathering and
// updateGathering breaks off.
constexpr float DEFENCE_THREAT = 600.0f;

// Attack.
constexpr float NO_CAP = 1e9f;
constexpr std::size_t MAX_ATTACK_UNITS = 80;
constexpr uint32_t EARLY_ATTACK_END_FRAME = 14400;
constexpr float GATHER_REACH_SQUARED = 450.0f * 450.0f;
constexpr uint32_t GATHER_FRAMES = 1200;
constexpr uint32_t ALLY_WAIT_FRAMES = 2250;
// Tested with <, so an ally's launch counts for up to 1200 frames. TOO_WEAK_FRAMES and
// RETARGET_FRAMES are tested with > and so take effect from 2400 and 600 frames on.
constexpr uint32_t ALLY_LAUNCH_FRAMES = 1201;
constexpr uint32_t TOO_WEAK_FRAMES = 2399;
constexpr uint32_t ATTACK_FRAMES = 14400;
constexpr float TARGET_NEAR_SQUARED = 700.0f * 700.0f;
constexpr uint32_t RETARGET_FRAMES = 599;
constexpr uint32_t REINFORCE_FRAMES = 600;
constexpr float REINFORCE_VALUE = 2500.0f;
constexpr uint32_t FAILED_MINIMUM_FRAMES = 5400;
constexpr uint32_t RETREAT_BEACON_FRAMES = 600;

// Height is ignored, and the result has to be compared with a squared reach.
float squaredDistance2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A stealthed object that has been detected counts as seen, so both status bits are needed.
bool isStealthedUnseen(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_STEALTHED) && !object.testStatus(OBJECT_STATUS_DETECTED);
}

bool isLiving(const Object* object)
{
    return object != nullptr && !object->isEffectivelyDead();
}

// Unit lists and targets are kept as ids and looked up at each use, so an object that has gone
// shows up as null here instead of as a dangling pointer.
Object* objectOf(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

// The player of that index; null for -1, the count or beyond.
Player* playerOfIndex(int32_t index)
{
    if (ThePlayerList == nullptr || index < 0 || index >= ThePlayerList->getPlayerCount())
        return nullptr;
    return ThePlayerList->getNthPlayer(index);
}

// -1 stands for no player. playerOfIndex maps it back to null, and slotOf in the focus choice
// rejects it.
int32_t indexOf(const Player* player)
{
    return player != nullptr ? player->getPlayerIndex() : -1;
}

// One new group of the units (none without units).
AIGroup* formGroup(const std::vector<Object*>& units)
{
    if (units.empty() || TheAI == nullptr)
        return nullptr;
    AIGroup* group = TheAI->createGroup();
    for (Object* unit : units)
        group->addMember(unit);
    // A group that took in no member would get no order, so it is handed back to TheAI at once,
    // and the caller sees the same null as for an empty list.
    if (group->isEmpty()) {
        TheAI->removeGroup(group);
        return nullptr;
    }
    return group;
}

// The units attack-move to the place as one group, shots unlimited.
void sendUnits(const std::vector<Object*>& units, const Coord3D& position)
{
    // An empty list gives a null group and no order, so callers may pass lists that turn out
    // empty.
    if (AIGroup* group = formGroup(units))
        group->groupAttackMoveToPosition(position, AIGroup::UNLIMITED_SHOTS, CMD_FROM_AI);
}

// Never null, because the result goes straight into %s in the log lines. The text belongs to the
// template and is not to be freed.
const char* typeNameOf(const Object& object)
{
    return object.getTemplate() != nullptr ? object.getTemplate()->getName().str() : "";
}

} // namespace

// Compares the start positions not yet marked as seen. When none is left it returns false and
// leaves the position as the caller passed it.
bool AICommanderPlayer::nearestUnseenStartPosition(const Coord3D& from, Coord3D& position)
{
    bool found = false;
    float best = 0.0f;
    for (const StartPosition& start : startPositions()) {
        // Start number 1 uses bit 0 and number 8 uses bit 7. The mask keeps the shift between 0
        // and 31, since a shift by 32 or more would be undefined.
        if ((m_seenStartPositions & (1u << ((start.number - 1) & 31))) != 0)
            continue;
        const float dx = start.position.x - from.x;
        const float dy = start.position.y - from.y;
        const float distance = dx * dx + dy * dy;
        if (!found || distance < best) {
            found = true;
            best = distance;
            position = start.position;
        }
    }
    return found;
}

// Falls back in three steps: the nearest known structure, the mean place of the known units, then
// the nearest start position not yet seen. It works from the sightings and not from live objects,
// so the answer depends on what has been seen. The id is valid only in the first case.
bool AICommanderPlayer::locatePlayerBase(const Player& player, const Coord3D& reference, Coord3D& position,
                                         ObjectID& id)
{
    const int32_t index = player.getPlayerIndex();
    const Sighting* nearest = nullptr;
    float nearestDistance = 0.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    int32_t units = 0;
    for (const Sighting& sighting : m_sightings) {
        if (sighting.ownerIndex != index)
            continue;
        if (!sighting.isStructure) {
            // Units are only summed up here for the fallback. Two of them at x = 100 and x = 300
            // give a base at x = 200.
            sumX += sighting.position.x;
            sumY += sighting.position.y;
            ++units;
            continue;
        }
        const float dx = sighting.position.x - reference.x;
        const float dy = sighting.position.y - reference.y;
        const float distance = dx * dx + dy * dy;
        // At equal distance the lower id wins, so the choice does not hang on the order in which
        // the sightings are stored.
        if (nearest == nullptr || distance < nearestDistance ||
            (distance == nearestDistance && sighting.id < nearest->id)) {
            nearest = &sighting;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        position = nearest->position;
        id = nearest->id;
        return true;
    }
    // Cleared before both fallbacks, because callers read INVALID_ID as a place without an object
    // to attack. It is also cleared when the function returns false.
    id = INVALID_ID;
    if (units > 0) {
        const float x = sumX / static_cast<float>(units);
        const float y = sumY / static_cast<float>(units);
        position = {x, y, TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f};
        return true;
    }
    return nearestUnseenStartPosition(reference, position);
}

// --- The focus enemy --------------------------------------------------------------------------------

Player* AICommanderPlayer::getAIEnemy()
{
    const uint32_t now = frameNow();
    // The focus is chosen anew at most once per ENEMY_CHOICE_FRAMES. Calls in between return the
    // stored enemy, so the object walks in chooseFocusEnemy do not run on each query.
    if (now >= getNextEnemyChoiceFrame()) {
        // Set before the choice, so a choice that finds nobody also waits the full interval.
        setNextEnemyChoiceFrame(now + ENEMY_CHOICE_FRAMES);
        chooseFocusEnemy();
    }
    return getCurrentAIEnemy();
}

// Reason and cost serve the log line alone. Setting the same enemy again does nothing, so
// m_focusChangeFrame keeps the frame of the last real change, from which chooseFocusEnemy measures
// its waiting time.
void AICommanderPlayer::setFocusEnemy(Player* enemy, const char* reason, float cost)
{
    Player* previous = getCurrentAIEnemy();
    if (enemy == previous || owner() == nullptr)
        return;
    const uint32_t now = frameNow();
    writeOpponentLine<191>("KIFOKUS %d spieler %d gegner %d vorher %d grund %s kosten %.0f", static_cast<int32_t>(now),
                           owner()->getPlayerIndex(), indexOf(enemy), indexOf(previous), reason, cost);
    setCurrentAIEnemy(enemy);
    m_focusChangeFrame = now;
}

// Three sources in falling rank: the enemy of a followed beacon, the focus of the leading allied
// commander, then this commander's own score. The first two skip the margin and the waiting time,
// so allies come together on one enemy quickly.
void AICommanderPlayer::chooseFocusEnemy()
{
    // The bits are looked up by name once and kept for later calls.
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    const GamePlayer* self = owner();
    if (self == nullptr || ThePlayerList == nullptr)
        return;
    const int32_t count = ThePlayerList->getPlayerCount();

    // A followed beacon names the enemy.
    if (m_followBeaconFrame != 0 && m_followBeaconEnemy >= 0) {
        // A marked player who is no longer a valid enemy does not end the choice; it falls through
        // to the leader and the score.
        if (Player* marked = playerOfIndex(m_followBeaconEnemy); isValidEnemy(marked)) {
            setFocusEnemy(marked, "markierung", 0.0f);
            return;
        }
    }

    // The allied commander of the lowest index leads.
    for (int32_t i = 0; i < count; ++i) {
        Player* player = playerOfIndex(i);
        // The commander itself takes part in the search, so it leads when no allied commander has
        // a lower index.
        if (player == nullptr || (player != self && !isLivingAlly(player)))
            continue;
        const auto* member = gamePlayerOf(player);
        const auto* leader =
            member != nullptr ? dynamic_cast<const AICommanderPlayer*>(member->getComputerOpponent()) : nullptr;
        if (leader == nullptr)
            continue;
        if (leader != this) {
            if (Player* theirs = leader->getCurrentAIEnemy(); isValidEnemy(theirs)) {
                setFocusEnemy(theirs, "buendnis", 0.0f);
                return;
            }
        }
        // Only the first commander found counts. If that is this one, or the leader has no valid
        // enemy yet, the score decides.
        break;
    }

    // The score: every slot's value, structure and unit positions, and pressure.
    struct Slot {
        bool isFriend = false;
        bool isEnemy = false;
        float value = 0.0f;
        float structureX = 0.0f;
        float structureY = 0.0f;
        int32_t structures = 0;
        float unitX = 0.0f;
        float unitY = 0.0f;
        int32_t units = 0;
        float pressure = 0.0f;
        bool hasCentre = false;
        Coord3D centre{};
    };
    std::array<Slot, FOCUS_SLOTS> slots{};
    const int32_t slotCount = std::min(count, FOCUS_SLOTS);
    bool anyEnemy = false;
    for (int32_t i = 0; i < slotCount; ++i) {
        const Player* player = playerOfIndex(i);
        // Allies without any units are left out, as they would add nothing to the distances.
        slots[i].isFriend = player != nullptr && (player == self || isLivingAlly(player)) && player->hasAnyUnits();
        slots[i].isEnemy = isValidEnemy(player);
        anyEnemy = anyEnemy || slots[i].isEnemy;
    }
    // Objects without a controlling player, or of a player beyond the slots, give null and are
    // skipped by both walks.
    const auto slotOf = [&](const Object& object) -> Slot* {
        const int32_t index = indexOf(object.getControllingPlayer());
        return index >= 0 && index < slotCount ? &slots[index] : nullptr;
    };
    std::vector<Coord3D> friendStructures;
    // Friends are measured from live objects, enemies further down from sightings, so the score
    // uses only what this commander may know of the enemy's strength.
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        Slot* slot = slotOf(*object);
        if (object->isEffectivelyDead() || slot == nullptr || !slot->isFriend || isStealthedUnseen(*object))
            continue;
        const Coord3D& at = *object->getPosition();
        // Mines are kept out of the structure sums, since a minefield would pull the base's centre
        // towards itself and count as a place under pressure.
        if (object->hasKindOf(structure) && !object->hasKindOf(mine)) {
            slot->structureX += at.x;
            slot->structureY += at.y;
            ++slot->structures;
            friendStructures.push_back(at);
        } else if (isCombatUnit(*object)) {
            slot->value += unitValue(*object);
            slot->unitX += at.x;
            slot->unitY += at.y;
            ++slot->units;
        }
    }
    for (const Sighting& sighting : m_sightings) {
        // The index is checked against the slot range before it is used, as players beyond
        // FOCUS_SLOTS are not scored.
        if (sighting.ownerIndex < 0 || sighting.ownerIndex >= slotCount || !slots[sighting.ownerIndex].isEnemy)
            continue;
        Slot& slot = slots[sighting.ownerIndex];
        if (sighting.isStructure) {
            slot.structureX += sighting.position.x;
            slot.structureY += sighting.position.y;
            ++slot.structures;
        } else {
            slot.value += sighting.value;
            slot.unitX += sighting.position.x;
            slot.unitY += sighting.position.y;
            ++slot.units;
        }
    }
    // A second walk, because the list of friendly structures has to be complete before enemy units
    // can be tested against it.
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        Slot* slot = slotOf(*object);
        if (slot == nullptr || !slot->isEnemy || !isCombatUnit(*object) || isStealthedUnseen(*object))
            continue;
        const Coord3D& at = *object->getPosition();
        // Pressure counts what is in view at this moment, unlike the values above, which may rest
        // on older sightings.
        if (!isVisible(at))
            continue;
        const bool near = std::any_of(friendStructures.begin(), friendStructures.end(), [&](const Coord3D& place) {
            return squaredDistance2D(at, place) <= PRESSURE_REACH_SQUARED;
        });
        if (near)
            slot->pressure += unitValue(*object);
    }
    // Besides saving the work, this keeps the division by the number of enemies below from
    // dividing by zero.
    if (!anyEnemy)
        return;
    float enemyValues = 0.0f;
    int32_t enemies = 0;
    for (int32_t i = 0; i < slotCount; ++i) {
        Slot& slot = slots[i];
        if (slot.isEnemy) {
            enemyValues += slot.value;
            ++enemies;
        }
        // Structures rank above units for the centre, as units wander. A slot with neither has no
        // centre and is not scored, so an enemy nobody has seen cannot be chosen by score.
        if (slot.structures > 0) {
            slot.hasCentre = true;
            slot.centre = {slot.structureX / static_cast<float>(slot.structures),
                           slot.structureY / static_cast<float>(slot.structures), 0.0f};
        } else if (slot.units > 0) {
            slot.hasCentre = true;
            slot.centre = {slot.unitX / static_cast<float>(slot.units), slot.unitY / static_cast<float>(slot.units),
                           0.0f};
        }
    }
    // Enemies without sightings count with value 0 and so lower the mean.
    const float meanValue = enemyValues / static_cast<float>(enemies);
    Player* current = getCurrentAIEnemy();
    int32_t best = -1;
    float bestCost = 0.0f;
    bool currentScored = false;
    float currentCost = 0.0f;
    for (int32_t k = 0; k < slotCount; ++k) {
        const Slot& slot = slots[k];
        if (!slot.isEnemy || !slot.hasCentre)
            continue;
        float distances = 0.0f;
        int32_t friends = 0;
        for (int32_t i = 0; i < slotCount; ++i)
            if (slots[i].isFriend && slots[i].hasCentre) {
                distances += GameMath::sqrt(squaredDistance2D(slot.centre, slots[i].centre));
                ++friends;
            }
        const float distance = friends > 0 ? distances / static_cast<float>(friends) : 0.0f;
        // The lowest cost wins, so weak, near and pressing enemies are preferred. With value 3000,
        // mean 2000, distance 4000 and pressure 2000 the cost is 2250 + 4000 - 1500 = 4750. The
        // pressure term stays below 3000 however large the pressure grows, and the floor of 1
        // avoids a division by zero when no enemy value is known.
        const float cost = 1500.0f * slot.value / std::max(1.0f, meanValue) + distance -
                           3000.0f * slot.pressure / (slot.pressure + 2000.0f);
        // At equal cost the lower player index stays.
        if (best < 0 || cost < bestCost) {
            best = k;
            bestCost = cost;
        }
        if (current != nullptr && current->getPlayerIndex() == k) {
            currentScored = true;
            currentCost = cost;
        }
    }
    if (best < 0)
        return;
    Player* choice = playerOfIndex(best);
    // While the current enemy is still valid and scored, a change has to earn its place. With a
    // current cost of 5000 a rival at 4000 is refused and one at 3999 is let through, which keeps
    // the focus from swinging between two similar enemies.
    if (currentScored && isValidEnemy(current)) {
        if (choice == current || bestCost >= currentCost - FOCUS_KEEP_MARGIN)
            return;
        // The pressure of the rival is meant, not that of the current enemy: whoever stands at the
        // friendly structures may take the focus at once.
        const bool pressed = slots[best].pressure >= PRESSURE_RULES;
        if (frameNow() - m_focusChangeFrame < FOCUS_CHANGE_FRAMES && !pressed)
            return;
        setFocusEnemy(choice, pressed ? "druck" : "wechsel", bestCost);
        return;
    }
    // With no current enemy, or one that is out or has no known place, neither the margin nor the
    // waiting time applies.
    setFocusEnemy(choice, "wahl", bestCost);
}

// --- Scouting ---------------------------------------------------------------------------------------

void AICommanderPlayer::updateScouting()
{
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    GamePlayer* self = owner();
    const uint32_t now = frameNow();
    if (self == nullptr || (featuresOff() & FEATURE_SCOUTING) != 0 || !isBaseCenterValid() ||
        now < SCOUTING_START_FRAME)
        return;
    Object* scout = objectOf(m_scoutId);
    // A scout that died or changed owner is dropped here, and the code below looks for another.
    if (!isLiving(scout) || scout->getControllingPlayer() != self || scout->getAI() == nullptr)
        scout = nullptr;
    if (scout != nullptr && !isVisible(m_scoutTarget) && now - m_scoutOrderFrame <= SCOUT_ORDER_FRAMES &&
        !scout->getAI()->isIdle())
        return; // still on its way
    Coord3D target{};
    // The distance is measured from the scout, so it goes on to the place nearest to it; a new
    // scout is sent to the one nearest the base.
    if (!nearestUnseenStartPosition(scout != nullptr ? *scout->getPosition() : getBaseCenter(), target)) {
        if (scout != nullptr) {
            if (auto* orders = dynamic_cast<AICommandInterface*>(scout->getAI()))
                orders->commandMoveToPosition(getBaseCenter(), CMD_FROM_AI);
            writeOpponentLine<191>("KIAUFKLAERUNG %d spieler %d fertig einheit %s", static_cast<int32_t>(now),
                                   self->getPlayerIndex(), typeNameOf(*scout));
        }
        // Forgetting the id ends its duty as scout.
        m_scoutId = INVALID_ID;
        return;
    }
    if (scout == nullptr) {
        m_scoutId = INVALID_ID;
        const float reach = getBaseRadius() + BASE_AREA_REACH;
        int32_t candidates = 0;
        float takenValue = 0.0f;
        for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
             object = object->getNextObject()) {
            // The order of the tests matters: getAI() is used only on units that
            // isAvailableCombatUnit has accepted. Superweapon guards stay at their post.
            if (!isAvailableCombatUnit(*object) || !object->getAI()->isIdle() ||
                std::find(m_superweaponGuards.begin(), m_superweaponGuards.end(), object->getID()) !=
                    m_superweaponGuards.end() ||
                squaredDistance2D(*object->getPosition(), getBaseCenter()) > reach * reach)
                continue;
            ++candidates;
            const float value = unitValue(*object);
            const bool isVehicle = object->hasKindOf(vehicle);
            const bool takenVehicle = scout != nullptr && scout->hasKindOf(vehicle);
            // A vehicle beats any other unit, and among equals the cheaper one wins. Infantry
            // worth 200, then vehicles worth 900 and 600, leave the vehicle worth 600 as scout.
            if (scout == nullptr || (isVehicle && !takenVehicle) || (isVehicle == takenVehicle && value < takenValue)) {
                scout = object;
                takenValue = value;
            }
        }
        // m_scoutId is already cleared at this point, so the next call starts a new search.
        if (scout == nullptr || candidates < SCOUT_CANDIDATES)
            return;
    }
    // All three are set together, since the test for a scout still on its way reads id, target and
    // order frame as one order.
    m_scoutId = scout->getID();
    m_scoutTarget = target;
    m_scoutOrderFrame = now;
    if (auto* orders = dynamic_cast<AICommandInterface*>(scout->getAI()))
        orders->commandMoveToPosition(target, CMD_FROM_AI);
    writeOpponentLine<191>("KIAUFKLAERUNG %d spieler %d spaeher %s ziel %.0f %.0f", static_cast<int32_t>(now),
                           self->getPlayerIndex(), typeNameOf(*scout), target.x, target.y);
}

// --- Defence ----------------------------------------------------------------------------------------

void AICommanderPlayer::defendBase()
{
    GamePlayer* self = owner();
    const uint32_t now = frameNow();
    if (self == nullptr || (featuresOff() & FEATURE_DEFENCE) != 0 || !isBaseCenterValid())
        return;
    const uint32_t graceEnd = TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0;
    // The first test also guards the unsigned subtraction, which would wrap once the grace period
    // is over. With its end at frame 9000, defence begins at frame 8100.
    if (graceEnd > now && graceEnd - now > DEFENCE_BEFORE_GRACE_END)
        return;
    Coord3D centre{};
    // Also fills in the place of the threat, to which the defenders are sent.
    const float threat = enemyValueNear(*self, getBaseCenter(), getBaseRadius() + BASE_REACH, &centre);
    if (threat < DEFENCE_THREAT)
        return;
    const float reach = getBaseRadius() + BASE_AREA_REACH;
    std::vector<Object*> defenders;
    float value = 0.0f;
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        // Units of an attack or another task are left alone, and so are units that are not idle,
        // so a defender already fighting does not get its order again on each step.
        if (object->getControllingPlayer() != self || !isCombatUnit(*object) || isAssignedUnit(object->getID()) ||
            !isAvailableCombatUnit(*object) || !object->getAI()->isIdle() ||
            squaredDistance2D(*object->getPosition(), getBaseCenter()) > reach * reach)
            continue;
        defenders.push_back(object);
        value += unitValue(*object);
    }
    if (defenders.empty())
        return;
    // The defenders are not entered in any list here. Once idle again near the base, they are free
    // for the next defence, attack or scouting.
    sendUnits(defenders, centre);
    writeOpponentLine<191>("KIVERTEIDIGUNG %d spieler %d bedrohung %.0f einheiten %d wert %.0f ort %.0f %.0f",
                           static_cast<int32_t>(now), self->getPlayerIndex(), threat,
                           static_cast<int32_t>(defenders.size()), value, centre.x, centre.y);
}

// --- The attack -------------------------------------------------------------------------------------

namespace {

// The planner's result counts for the phase begun at `phaseStart` when it was computed from inputs
// taken since.
bool isFresh(const PlannerResult* result, uint32_t phaseStart)
{
    // Null counts as not fresh, so callers may read the result after a true answer without a
    // further test.
    return result != nullptr && result->inputFrame >= phaseStart;
}

} // namespace

// Picks idle units near the base within a budget: the army's total value less the share held in
// reserve, less what is already assigned. It only selects; recruitAttackUnits makes the choice
// binding. updateAttack also uses the sum as a measure of what could still defend the base.
AICommanderPlayer::AttackSelection AICommanderPlayer::selectAttackUnits(float cap) const
{
    AttackSelection selection;
    const GamePlayer* self = owner();
    if (self == nullptr)
        return selection;
    const float reach = getBaseRadius() + BASE_AREA_REACH;
    float total = 0.0f;
    float committed = 0.0f;
    std::vector<Object*> candidates;
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        if (object->getControllingPlayer() != self || !isCombatUnit(*object))
            continue;
        const float value = unitValue(*object);
        // Assigned units count in the total as well as in the committed value, so the reserve is a
        // share of the whole army and not of what is left at home.
        total += value;
        if (isAssignedUnit(object->getID())) {
            committed += value;
            continue;
        }
        if (isAvailableCombatUnit(*object) && object->getAI()->isIdle() &&
            std::find(m_superweaponGuards.begin(), m_superweaponGuards.end(), object->getID()) ==
                m_superweaponGuards.end() &&
            (!isBaseCenterValid() || squaredDistance2D(*object->getPosition(), getBaseCenter()) <= reach * reach))
            candidates.push_back(object);
    }
    const DifficultyParameters parameters = difficultyParameters();
    // A rushing enemy raises the reserve by 0.2, up to 0.8 at most, so some of the army can still
    // be deployed.
    const float reserve = m_enemyRushes ? std::min(0.8f, parameters.reserveShare + 0.2f) : parameters.reserveShare;
    // With a reserve of 0.25, a total of 10000 and 3000 committed, 7500 - 3000 = 4500 may go. The
    // result can be negative when much is already assigned, and then no candidate fits.
    selection.deployable = std::min(cap, (1.0f - reserve) * total - committed);
    for (Object* candidate : candidates) {
        // The cap covers the whole attack, so units recruited earlier use up places too.
        if (m_attackUnits.size() + selection.units.size() >= MAX_ATTACK_UNITS)
            break;
        const float value = unitValue(*candidate);
        // A unit that does not fit is skipped, not the end of the search. With 4500 to spend,
        // units of 3000, 2000 and 1000 in that order give 3000 + 1000 = 4000.
        if (selection.value + value > selection.deployable)
            continue;
        selection.units.push_back(candidate);
        selection.value += value;
    }
    return selection;
}

bool AICommanderPlayer::chooseAttackTarget(const Player& enemy, const Coord3D& reference, Coord3D& position,
                                           ObjectID& id)
{
    // A followed beacon overrides the base search. An enemy of -1 means that the beacon names
    // nobody and so holds for whichever enemy is attacked. In this case the function returns true
    // even without a sighting nearby, with the beacon's own place as target.
    if (m_followBeaconFrame != 0 && (m_followBeaconEnemy == -1 || m_followBeaconEnemy == enemy.getPlayerIndex())) {
        if (!findSightingNearBeacon(enemy, position, id)) {
            position = m_followBeaconPosition;
            id = INVALID_ID;
        }
        return true;
    }
    return locatePlayerBase(enemy, reference, position, id);
}

// Drives the attack by m_attackPhase: 0 none, 1 gathering, 2 under way. startGathering,
// launchAttack and endAttack make the changes of phase, one step at a time.
void AICommanderPlayer::stepAttack()
{
    const PlannerResult* result = m_planner.isResultValid() ? &m_planner.appliedResult() : nullptr;
    if (m_attackPhase == 1) {
        updateGathering(result);
        return;
    }
    if (m_attackPhase == 2) {
        updateAttack(result);
        return;
    }
    const uint32_t now = frameNow();
    // Gathering may begin up to 2700 frames before the grace period ends, so that the army is
    // assembled in time. updateGathering holds the launch back until 900 frames before that end.
    if (now >= m_nextAttackFrame && m_helpAllyIndex < 0 && (isGracePeriodOver(now) || graceEndsWithin(now, 2700)) &&
        ownBaseThreat() < DEFENCE_THREAT)
        startGathering();
}

// Appends to m_attackUnits without looking for duplicates, so the units must come from
// selectAttackUnits, which passes over assigned ones. updateGathering and updateAttack call it
// again for later arrivals.
void AICommanderPlayer::recruitAttackUnits(const std::vector<Object*>& units, const Coord3D& position)
{
    GameTeam* home = owner() != nullptr ? dynamic_cast<GameTeam*>(owner()->getDefaultTeam()) : nullptr;
    for (Object* unit : units) {
        if (home != nullptr && unit->getTeam() != home)
            unit->setTeam(home);
        // Kept from being recruited elsewhere while it belongs to the attack; endAttack hands the
        // list to releaseAttackUnits.
        if (unit->getAI() != nullptr)
            unit->getAI()->setRecruitable(false);
        m_attackUnits.push_back(unit->getID());
    }
    sendUnits(units, position);
}

// Leaves m_attackUnits itself unchanged. Callers use getAI() on the units returned without a test,
// so units without one are dropped here.
std::vector<Object*> AICommanderPlayer::livingAttackUnits() const
{
    std::vector<Object*> living;
    for (ObjectID id : m_attackUnits)
        if (Object* unit = objectOf(id); isLiving(unit) && unit->getAI() != nullptr)
            living.push_back(unit);
    return living;
}

// Checks everything before it changes anything: each false return leaves the attack state as it
// was, and a later step simply tries again.
bool AICommanderPlayer::startGathering()
{
    GamePlayer* self = owner();
    Player* focus = getCurrentAIEnemy();
    if (self == nullptr || !isBaseCenterValid() || !isValidEnemy(focus))
        return false;
    Coord3D target{};
    ObjectID targetId = INVALID_ID;
    if (!chooseAttackTarget(*focus, getBaseCenter(), target, targetId))
        return false;
    const int32_t focusIndex = focus->getPlayerIndex();
    // A followed beacon, or an ally gathering against the same enemy, counts as an invitation. It
    // lowers the minimum size and lifts the higher minimum left by a failed attack, as this army
    // does not fight alone.
    bool invited = m_followBeaconFrame != 0;
    for (int32_t i = 0; !invited && ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i) {
        const AICommanderPlayer* ally = alliedCommander(playerOfIndex(i));
        invited = ally != nullptr && ally->m_attackPhase == 1 && ally->m_attackTargetPlayer == focusIndex;
    }
    const AttackSelection selection = selectAttackUnits(NO_CAP);
    const DifficultyParameters parameters = difficultyParameters();
    const uint32_t now = frameNow();
    const float factor = parameters.attackSizeFactor;
    // Adding 0.5 before the cast rounds to the nearest whole unit. A factor of 0.7 gives 6 * 0.7 =
    // 4.2, so 4 units, or 2.1, so 2 when invited.
    std::size_t minimumUnits = static_cast<std::size_t>(static_cast<int32_t>((invited ? 3.0f : 6.0f) * factor + 0.5f));
    float minimumValue = (invited ? 2000.0f : 5000.0f) * factor;
    // The early attack only lowers the minimums, to 4 units and 2500 at most; smaller values from
    // the size factor stand.
    if (!invited && parameters.factoryLimit == 0 && (featuresOff() & FEATURE_EARLY_ATTACK) == 0 &&
        now < EARLY_ATTACK_END_FRAME) {
        minimumUnits = std::min<std::size_t>(minimumUnits, 4);
        minimumValue = std::min(minimumValue, 2500.0f);
    }
    // Applied after the early attack's limit, so 2500 becomes 3750 against a turtling enemy. The
    // number of units is not raised.
    if (m_enemyTurtles)
        minimumValue *= 1.5f;
    if (selection.value < minimumValue || selection.units.size() < minimumUnits)
        return false;
    // After an attack broken off as too weak, endAttack sets this minimum for a time. It prevents
    // the same army from marching out again straight away.
    if (!invited && selection.value < m_nextAttackMinValue && now < m_nextAttackMinValueUntil)
        return false;

    // The gathering point: halfway to the target, at most the base's radius + 250 out, 50 inside
    // the active extent (the upper bound wins where both are crossed).
    const Coord3D& base = getBaseCenter();
    const float distance = GameMath::sqrt(squaredDistance2D(base, target));
    // With a base radius of 500 the limit is 750: a target 3000 away gives a step of 750, one 1000
    // away a step of 500.
    const float step =
        distance > 1.0f && distance / 2.0f < getBaseRadius() + 250.0f ? distance / 2.0f : getBaseRadius() + 250.0f;
    Coord3D point = base;
    // A target practically on the base has no direction to go in, and dividing by its distance
    // would be meaningless, so the point stays at the base.
    if (distance > 1.0f) {
        point.x = base.x + step * (target.x - base.x) / distance;
        point.y = base.y + step * (target.y - base.y) / distance;
    }
    if (TheTerrainLogic != nullptr) {
        const Region2D extent = TheTerrainLogic->getActiveBoundary();
        point.x = std::min(std::max(point.x, extent.lo.x + 50.0f), extent.hi.x - 50.0f);
        point.y = std::min(std::max(point.y, extent.lo.y + 50.0f), extent.hi.y - 50.0f);
        point.z = TheTerrainLogic->getGroundHeight(point.x, point.y);
    }
    m_gatherPosition = point;
    // Has to come before recruiting, which appends to the list.
    m_attackUnits.clear();
    recruitAttackUnits(selection.units, m_gatherPosition);

    m_attackPhase = 1;
    // The phase's start is also the limit for isFresh: planner results from inputs older than this
    // no longer count.
    m_attackPhaseStartFrame = now;
    m_attackTargetPlayer = focusIndex;
    m_attackTargetPosition = target;
    m_attackTargetId = targetId;
    m_attackStartValue = selection.value;
    m_attackReinforceFrame = now;
    m_attackGathered = false;
    ++m_attackCount;
    writeOpponentLine<255>(
        "KIANGRIFF %d spieler %d sammeln gegner %d einheiten %d wert %.0f einsetzbar %.0f ort %.0f %.0f%s",
        static_cast<int32_t>(now), self->getPlayerIndex(), focusIndex, static_cast<int32_t>(selection.units.size()),
        selection.value, selection.deployable, m_gatherPosition.x, m_gatherPosition.y, invited ? " eingeladen" : "");
    return true;
}

// Keeps the army together until it may launch. Reasons to give up come first, then recruits and
// stragglers are called in, and the launch is decided last, with allies ahead of the planner's
// warning.
void AICommanderPlayer::updateGathering(const PlannerResult* result)
{
    const uint32_t now = frameNow();
    if (m_attackUnits.empty() || armyValue(m_attackUnits, m_gatherPosition, 0.0f).value <= 0.0f) {
        endAttack("verloren");
        return;
    }
    if (ownBaseThreat() >= DEFENCE_THREAT) {
        endAttack("eigene_basis");
        return;
    }
    Player* focus = getCurrentAIEnemy();
    if (!isValidEnemy(focus)) {
        endAttack("kein_gegner");
        return;
    }
    // A change of focus during gathering keeps the army and swaps the enemy. The target's place is
    // left as it is, because launchAttack chooses it anew.
    m_attackTargetPlayer = focus->getPlayerIndex();
    recruitAttackUnits(selectAttackUnits(NO_CAP).units, m_gatherPosition);

    std::vector<Object*> stragglers;
    // Units still moving are not ordered again; only those that have come to rest outside the
    // gathering reach are sent once more.
    for (Object* unit : livingAttackUnits())
        if (unit->getAI()->isIdle() && squaredDistance2D(*unit->getPosition(), m_gatherPosition) > GATHER_REACH_SQUARED)
            stragglers.push_back(unit);
    sendUnits(stragglers, m_gatherPosition);

    const ArmyValue army = armyValue(m_attackUnits, m_gatherPosition, 450.0f);
    const uint32_t elapsed = now - m_attackPhaseStartFrame;
    // Waits until 70 percent of the value stands within 450 of the point, but no longer than
    // GATHER_FRAMES. An army worth 6000 needs 4200 there. The time limit keeps a few blocked units
    // from holding up the attack for good.
    if (army.valueWithin < 0.7f * army.value && elapsed < GATHER_FRAMES) {
        // Allied commanders read this flag, so it has to fall again when reinforcements still on
        // their way bring the share below the limit.
        m_attackGathered = false;
        return;
    }
    m_attackGathered = true;
    // The army stays at the point and goes on gathering until the grace period is nearly over.
    if (!isGracePeriodOver(now) && !graceEndsWithin(now, 900))
        return;

    bool allyGathering = false;
    for (int32_t i = 0; ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i) {
        const AICommanderPlayer* ally = alliedCommander(playerOfIndex(i));
        if (ally == nullptr || ally->m_attackTargetPlayer != m_attackTargetPlayer)
            continue;
        // An ally that set out against the same enemy within the last 1200 frames is followed at
        // once, so both armies arrive close together.
        if (ally->m_attackPhase == 2 && now - ally->m_attackPhaseStartFrame < ALLY_LAUNCH_FRAMES) {
            launchAttack("mit_verbuendetem");
            return;
        }
        // Both are ready, so this one goes. The ally then finds this commander in phase 2 on its
        // own step and follows through the test above.
        if (ally->m_attackPhase == 1 && ally->m_attackGathered) {
            launchAttack("zange");
            return;
        }
        if (ally->m_attackPhase == 1)
            allyGathering = true;
    }
    // An ally that is still gathering is waited for, counted from this army's own start, so a slow
    // ally cannot hold it for longer than 2250 frames.
    if (allyGathering && elapsed < ALLY_WAIT_FRAMES)
        return;
    // Without a fresh result there is no warning, so a planner that is late or absent does not
    // stop the attack.
    const bool warning = isFresh(result, m_attackPhaseStartFrame) && result->attackChoiceId != 0 &&
                         result->attackChoiceWinner == 1 && result->attackChoiceRatio < 0.8f;
    if ((featuresOff() & FEATURE_TOO_WEAK) != 0 || !warning)
        launchAttack("allein");
    else if (elapsed > TOO_WEAK_FRAMES)
        endAttack("zu_schwach");
}

void AICommanderPlayer::launchAttack(const char* reason)
{
    GamePlayer* self = owner();
    if (self == nullptr)
        return;
    const ArmyValue army = armyValue(m_attackUnits, m_gatherPosition, 0.0f);
    const Player* enemy = playerOfIndex(m_attackTargetPlayer);
    // Measured from the army's centre and not from the base, so the structure nearest to the
    // troops becomes the target. The call writes straight into the target members.
    if (enemy == nullptr || !chooseAttackTarget(*enemy, army.centre, m_attackTargetPosition, m_attackTargetId)) {
        endAttack("kein_ziel");
        return;
    }
    const uint32_t now = frameNow();
    m_attackPhase = 2;
    // The new start makes results from the gathering phase stale, so the forecasts in updateAttack
    // rest on inputs taken since the launch.
    m_attackPhaseStartFrame = now;
    // Baseline for the loss limits in updateAttack, which are shares of this value.
    m_attackStartValue = army.value;
    m_attackReinforceFrame = now;
    m_attackGathered = false;
    m_badForecastCount = 0;
    sendUnits(livingAttackUnits(), m_attackTargetPosition);
    writeOpponentLine<255>("KIANGRIFF %d spieler %d los %s gegner %d einheiten %d wert %.0f ziel %.0f %.0f",
                           static_cast<int32_t>(now), self->getPlayerIndex(), reason, m_attackTargetPlayer,
                           static_cast<int32_t>(m_attackUnits.size()), army.value, m_attackTargetPosition.x,
                           m_attackTargetPosition.y);
    const bool helpBeacon = m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 1;
    // Kind 0 marks the attack's target for a human ally, and endAttack removes it again. A call
    // for help (kind 1) is not replaced, and a commander that follows a beacon does not answer
    // with its own.
    if (m_followBeaconFrame == 0 && !helpBeacon && hasHumanAlly())
        placeBeacon(m_attackTargetPosition, 0, 0);
}

void AICommanderPlayer::updateAttack(const PlannerResult* result)
{
    GamePlayer* self = owner();
    if (self == nullptr)
        return;
    const uint32_t now = frameNow();
    const uint32_t off = featuresOff();
    const ArmyValue army = armyValue(m_attackUnits, m_gatherPosition, 0.0f);
    if (army.value <= 0.0f) {
        endAttack("verloren");
        return;
    }
    if (now - m_attackPhaseStartFrame > ATTACK_FRAMES) {
        endAttack("zeit");
        return;
    }
    const float homeThreat = ownBaseThreat();
    // The army turns back only if the threat is also greater than what idle units at home could
    // meet. With defence switched off the limit doubles to 3000.
    if (homeThreat >= ((off & FEATURE_DEFENCE) != 0 ? 3000.0f : 1500.0f) &&
        homeThreat > selectAttackUnits(NO_CAP).value) {
        endAttack("eigene_basis");
        return;
    }
    const bool fresh = isFresh(result, m_attackPhaseStartFrame);
    // The same result can be seen on several steps. Comparing its input frame counts each forecast
    // once, so two bad steps are really two separate forecasts.
    if (fresh && result->inputFrame != m_lastForecastFrame) {
        m_lastForecastFrame = result->inputFrame;
        if (result->attackLocalEnemyHealth > 0 && result->attackPlaceWinner == 1 && result->attackPlaceRatio < 0.7f)
            ++m_badForecastCount;
        else
            m_badForecastCount = 0;
    }
    const bool confirm = (off & FEATURE_CONFIRM) == 0;
    // With confirmation, two bad forecasts in a row are not enough by themselves: the army must
    // also have lost more than 15 percent or the ratio lie below 0.4. For a start value of 8000
    // the loss counts below 6800. Without confirmation one bad forecast ends the attack.
    if (fresh && (off & FEATURE_FORECAST) == 0 && m_badForecastCount >= (confirm ? 2 : 1) &&
        (!confirm || army.value < 0.85f * m_attackStartValue || result->attackPlaceRatio < 0.4f)) {
        endAttack("prognose");
        return;
    }
    // Needs no planner. From a start of 8000, an army down to 2700 retreats if enemies worth more
    // than 3240 stand within 700 of its centre; facing fewer it fights on.
    if (army.value < 0.35f * m_attackStartValue && enemyValueNear(*self, army.centre, 700.0f) > 1.2f * army.value) {
        endAttack("rueckzug");
        return;
    }
    // The army follows a new focus while under way. Clearing the id makes newTarget true below, so
    // a place for the new enemy is chosen on this same step.
    if (Player* focus = getCurrentAIEnemy(); isValidEnemy(focus) && focus->getPlayerIndex() != m_attackTargetPlayer) {
        m_attackTargetPlayer = focus->getPlayerIndex();
        m_attackTargetPosition = {};
        m_attackTargetId = INVALID_ID;
    }
    const Player* enemy = playerOfIndex(m_attackTargetPlayer);
    if (!isValidEnemy(enemy)) {
        endAttack("gegner_besiegt");
        return;
    }
    const Object* current = objectOf(m_attackTargetId);
    const bool newTarget = !isLiving(current) || current->getControllingPlayer() != enemy;
    bool retargeted = false;
    // Looked up only from a fresh result, so wherever this pointer is not null the result may be
    // read as well.
    const Object* suggested = fresh ? objectOf(static_cast<ObjectID>(result->attackChoiceId)) : nullptr;
    // The planner's target is taken up at once when the old one is gone, otherwise only after 600
    // frames, so that the army does not turn back and forth. A followed beacon outranks it.
    if (suggested != nullptr && m_followBeaconFrame == 0 && (off & FEATURE_TARGET) == 0 &&
        suggested->getID() != m_attackTargetId && (newTarget || now - m_attackTargetChangeFrame > RETARGET_FRAMES) &&
        isLiving(suggested) && suggested->getControllingPlayer() == enemy) {
        m_attackTargetId = suggested->getID();
        m_attackTargetPosition = *suggested->getPosition();
        m_attackTargetChangeFrame = now;
        retargeted = true;
        writeOpponentLine<255>("KIZIEL %d spieler %d ziel %s id %d sieger %d verhaeltnis %.2f weg_bedrohung %.0f",
                               static_cast<int32_t>(now), self->getPlayerIndex(), typeNameOf(*suggested),
                               static_cast<int32_t>(suggested->getID()), result->attackChoiceWinner,
                               result->attackChoiceRatio, result->attackPathThreat);
    } else if (newTarget) {
        // A target that is only a place has no object and so counts as new on each step. It is
        // therefore chosen again and sharpens as soon as a structure has been sighted.
        if (!chooseAttackTarget(*enemy, army.centre, m_attackTargetPosition, m_attackTargetId)) {
            endAttack("kein_ziel");
            return;
        }
        m_attackTargetChangeFrame = now;
    }

    std::vector<Object*> hunters;
    std::vector<Object*> sent;
    for (Object* unit : livingAttackUnits()) {
        const bool far = squaredDistance2D(*unit->getPosition(), m_attackTargetPosition) > TARGET_NEAR_SQUARED;
        // Idle units near the target hunt, idle ones further off are sent on. Busy units are left
        // to fight, except distant ones after the planner changed the target, which would
        // otherwise march to the old place.
        if (unit->getAI()->isIdle())
            (far ? sent : hunters).push_back(unit);
        else if (far && retargeted)
            sent.push_back(unit);
    }
    if (AIGroup* group = formGroup(hunters))
        group->groupHunt(CMD_FROM_AI);
    sendUnits(sent, m_attackTargetPosition);

    // If too little is ready, the time is not set anew, so the next step asks again instead of
    // waiting another 600 frames.
    if (now - m_attackReinforceFrame >= REINFORCE_FRAMES) {
        const AttackSelection reinforcement = selectAttackUnits(NO_CAP);
        if (reinforcement.value >= REINFORCE_VALUE) {
            recruitAttackUnits(reinforcement.units, army.centre);
            m_attackReinforceFrame = now;
            // Added to the baseline, since otherwise fresh units would hide losses from the limits
            // of 85 and 35 percent.
            m_attackStartValue += reinforcement.value;
            writeOpponentLine<191>("KIANGRIFF %d spieler %d nachschub einheiten %d wert %.0f",
                                   static_cast<int32_t>(now), self->getPlayerIndex(),
                                   static_cast<int32_t>(reinforcement.units.size()), reinforcement.value);
        }
    }
}

void AICommanderPlayer::endAttack(const char* reason)
{
    GamePlayer* self = owner();
    if (self == nullptr)
        return;
    const uint32_t now = frameNow();
    // Taken before the units are released, because the log line and the retreat beacon both need
    // the army's value or centre.
    const ArmyValue army = armyValue(m_attackUnits, m_gatherPosition, 0.0f);
    writeOpponentLine<223>("KIANGRIFF %d spieler %d ende %s phase %d dauer %d wert %.0f start %.0f",
                           static_cast<int32_t>(now), self->getPlayerIndex(), reason, m_attackPhase,
                           static_cast<int32_t>((now - m_attackPhaseStartFrame) / 30), army.value, m_attackStartValue);
    // A view compares the text, where == on the bare pointers would compare addresses. The reasons
    // are thus more than log words: renaming one of the three below at its caller would drop the
    // higher minimum and the beacon.
    const std::string_view why(reason);
    bool retreatBeacon = false;
    if (why == "prognose" || why == "rueckzug" || why == "zu_schwach") {
        const bool helpBeacon = m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 1;
        // Only an army already under way calls for a retreat. "zu_schwach" comes from the
        // gathering phase and therefore places no beacon.
        retreatBeacon = m_attackPhase == 2 && hasHumanAlly() && !helpBeacon && army.value > 0.0f;
        if ((featuresOff() & FEATURE_FAILED_MINIMUM) == 0) {
            // An attack that began at 6000 asks for 7800 next time, for 5400 frames. After that,
            // or with an invitation, the usual minimum holds again.
            m_nextAttackMinValue = 1.3f * m_attackStartValue;
            m_nextAttackMinValueUntil = now + FAILED_MINIMUM_FRAMES;
            writeOpponentLine<223>("KIANGRIFF %d spieler %d erst_ab wert %.0f bis %d", static_cast<int32_t>(now),
                                   self->getPlayerIndex(), m_nextAttackMinValue,
                                   static_cast<int32_t>(m_nextAttackMinValueUntil));
        }
    }
    releaseAttackUnits(m_attackUnits);
    // The target's beacon goes before the retreat beacon is placed, so the kind tested here is
    // still that of the attack.
    if (m_ownBeaconId != INVALID_ID && m_ownBeaconKind == 0)
        removeBeacon("angriff_ende");
    if (retreatBeacon)
        placeBeacon(army.centre, 2, now + RETREAT_BEACON_FRAMES);
    // Reset last, as the log line and the retreat test above still read the old phase.
    m_attackPhase = 0;
    m_attackPhaseStartFrame = now;
    m_attackTargetId = INVALID_ID;
    m_attackGathered = false;
    // The pause before the next gathering grows with the difficulty's factor: 1.5 gives 900
    // frames. It applies after every ending, whatever the reason.
    m_nextAttackFrame = now + static_cast<uint32_t>(difficultyParameters().pauseFactor * 600.0f);
}
