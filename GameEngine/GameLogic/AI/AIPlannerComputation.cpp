// The planner's computation: the type table, built once per planner from the definitions, and the
// plan, a pure function of an input block and the table. Fights are estimated with Lanchester's
// square law over armies reduced to types and summed health; the damage one army deals another
// follows from the table's damage matrix. Every working list is local to one call and every loop
// runs in record or list order, so the same block gives the same bits on every machine.

#include "GameEngine/GameLogic/AI/AIPlanner.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// A fight that one side cannot lose: the ratio written for it.
constexpr float PLANNER_UNOPPOSED_RATIO = 1000000.0f;
// Survival in seconds when the enemy deals no damage, and its cap.
constexpr float PLANNER_SURVIVAL_CAP = 600.0f;
// Weapon delays and clip reload times are counted in frames, so a per-frame damage figure times
// this gives damage per second.
constexpr float PLANNER_FRAMES_PER_SECOND = 30.0f;
// A weapon that deals its damage at its own position counts this share of its damage.
constexpr float PLANNER_SELF_POSITION_SHARE = 0.1f;

// Damage types that hurt nothing the forecasts count.
constexpr const char* PLANNER_HARMLESS_DAMAGE[] = {
    "HEALING",          "DEPLOY",
    "SURRENDER",        "HACK",
    "KILL_PILOT",       "PENALTY",
    "FALLING",          "DISARM",
    "HAZARD_CLEANUP",   "TOPPLING",
    "SUBDUAL_MISSILE",  "SUBDUAL_VEHICLE",
    "SUBDUAL_BUILDING", "SUBDUAL_UNRESISTABLE",
    "KILL_GARRISONED",  "STATUS",
};

// Names are matched without regard to case by bodyMaxHealth. A thing with none of these modules
// gets a maximum health of 0, which keeps its objects out of the armies and the threat map.
constexpr const char* PLANNER_BODY_MODULES[] = {"ActiveBody", "StructureBody",  "HiveStructureBody",
                                                "UndeadBody", "HighlanderBody", "ImmortalBody"};

// An index outside the damage type range counts as harmful, because only a type marked in the
// table returns true.
bool plannerIsHarmless(int32_t damageType)
{
    // The names are looked up once, on the first call; later calls read the finished table.
    static const std::array<bool, DAMAGE_TYPE_COUNT> harmless = [] {
        std::array<bool, DAMAGE_TYPE_COUNT> table{};
        for (const char* name : PLANNER_HARMLESS_DAMAGE) {
            const int32_t index = lookupDamageTypeIndex(name);
            // A name the lookup does not find inside the range is skipped, so the table is never
            // written out of bounds.
            if (index >= 0 && index < DAMAGE_TYPE_COUNT)
                table[static_cast<std::size_t>(index)] = true;
        }
        return table;
    }();
    return damageType >= 0 && damageType < DAMAGE_TYPE_COUNT && harmless[static_cast<std::size_t>(damageType)];
}

// The damage per second of one weapon with the neutral bonus; 0 for a weapon that does no harm.
float plannerWeaponDamagePerSecond(const WeaponTemplate& weapon)
{
    const float damage = weapon.getPrimaryDamageValue();
    if (damage <= 0.0f || plannerIsHarmless(weapon.getDamageType()))
        return 0.0f;
    // This is a flat figure that ignores delay and clip: 500 damage counts as 50 per second.
    if (weapon.isDamageDealtAtSelfPosition())
        return damage * PLANNER_SELF_POSITION_SHARE;
    // The delay is the mean of the two limits, 15 frames for 10 and 20. The floor of one frame
    // keeps the division below from running into zero.
    const float delay =
        std::max(1.0f, static_cast<float>(weapon.getMinDelayBetweenShots() + weapon.getMaxDelayBetweenShots()) * 0.5f);
    const int32_t clip = weapon.getClipSize();
    // A clip weapon is averaged over a whole cycle of firing the clip and reloading. With clip 4,
    // delay 5, reload 40 and damage 10, the cycle is 40 + 4 * 5 = 60 frames, so 4 / 60 * 10 * 30
    // gives 20 per second. Without a clip the same weapon would give 10 / 5 * 30 = 60.
    if (clip > 0) {
        const auto clipSize = static_cast<float>(clip);
        return clipSize / (static_cast<float>(weapon.getClipReloadTimeValue()) + clipSize * delay) * damage *
               PLANNER_FRAMES_PER_SECOND;
    }
    return damage / delay * PLANNER_FRAMES_PER_SECOND;
}

// The set whose condition bits are all clear, else the first; null for none.
template <typename Set>
const Set* plannerNeutralSet(const std::vector<Set>& sets)
{
    for (const Set& set : sets)
        if (set.conditions == 0)
            return &set;
    return sets.empty() ? nullptr : &sets.front();
}

// Same choice as plannerNeutralSet, written out separately because weapon sets give their
// conditions through a getter and not a plain field.
const WeaponTemplateSet* plannerNeutralWeaponSet(const std::vector<WeaponTemplateSet>& sets)
{
    for (const WeaponTemplateSet& set : sets)
        if (set.getConditions() == 0)
            return &set;
    return sets.empty() ? nullptr : &sets.front();
}

// Null when the thing has no armour set or when the chosen set names no armour; both cases are
// treated alike by buildTypeTable.
const ArmorTemplate* plannerArmourOf(const ThingTemplate& thing)
{
    const ArmorTemplateSet* set = plannerNeutralSet(thing.getArmorTemplateSets());
    return set != nullptr ? set->armor : nullptr;
}

// Decides which templates get a type index. A projectile is refused even if it also carries one of
// the four accepted kinds.
bool plannerIsType(const ThingTemplate& thing)
{
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    return (thing.isKindOf(infantry) || thing.isKindOf(vehicle) || thing.isKindOf(aircraft) ||
            thing.isKindOf(structure)) &&
           !thing.isKindOf(projectile);
}

// Adds `health` of `type` to the army: to the type's entry, or as a new entry at the end.
void plannerAddToArmy(PlannerArmy& army, int32_t type, float health)
{
    // Entries stay in the order their types first appeared. The float sums taken over an army
    // later depend on that order, so it must not change between machines.
    for (PlannerArmyEntry& entry : army)
        if (entry.typeIndex == type) {
            entry.health += health;
            return;
        }
    army.push_back({type, health});
}

float plannerHealthSum(const PlannerArmy& army)
{
    float sum = 0.0f;
    for (const PlannerArmyEntry& entry : army)
        sum += entry.health;
    return sum;
}

// damageAgainst, groundMax and isArmed index the table without a check, so an index from an input
// block has to be tested before it reaches them, either here or through a maximum health above 0.
bool plannerKnownType(const PlannerTypeTable& table, int32_t type)
{
    return type >= 0 && type < table.typeCount();
}

// An unknown type gives 0, so a caller that finds a result above 0 also knows that the index lies
// inside the table.
float plannerMaxHealth(const PlannerTypeTable& table, int32_t type)
{
    return plannerKnownType(table, type) ? table.typeRecords[static_cast<std::size_t>(type)].maxHealth : 0.0f;
}

// A record's health in hit points: its per mille of its type's maximum; 0 without a type.
float plannerRecordHealth(const PlannerTypeTable& table, int32_t type, int32_t healthPermille)
{
    // For example, 500 per mille of a maximum of 300 gives 150 hit points.
    return static_cast<float>(healthPermille) * plannerMaxHealth(table, type) / 1000.0f;
}

// One FNV-1a round per byte, low byte first. The bytes are taken by shifting and not by reading
// memory, so the hash does not depend on the machine's byte order.
void plannerMixWord(uint32_t& hash, uint32_t word)
{
    for (int32_t shift = 0; shift < 32; shift += 8) {
        hash ^= (word >> shift) & 0xFFu;
        hash *= 16777619u;
    }
}

// The remaining fraction of the forecast's winner; 0 without one.
float plannerWinnerRest(const BattleForecast& forecast)
{
    if (forecast.winner == 0)
        return forecast.restFirst;
    return forecast.winner == 1 ? forecast.restSecond : 0.0f;
}

// A sum truncated to an integer; a sum beyond the 32-bit range (from a block loaded with extreme
// health values) gives the range's end, never an undefined conversion.
int32_t plannerTruncated(float value)
{
    // The test is negated so that NaN, which fails any ordered comparison, also lands in this
    // branch; value != value then picks it out and gives 0. The limits are the floats of greatest
    // magnitude below 2^31, since 2147483647 itself has no exact float.
    if (!(value > -2147483520.0f))
        return value != value ? 0 : -2147483647 - 1;
    return value < 2147483520.0f ? static_cast<int32_t>(value) : 2147483647;
}

// Adds a build cost to a value sum with 32-bit wrap-around, so a loaded block of extreme costs
// cannot overflow; real sums stay far inside the range.
void plannerAddValue(int32_t& sum, int32_t cost)
{
    // Unsigned addition wraps by definition, whereas signed overflow would be undefined behaviour.
    sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(cost));
}

// Left squared so that radius tests can compare against a squared radius without a root; callers
// that need a length take the root themselves.
float plannerDistanceSquared(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    return dx * dx + dy * dy;
}

// The highest threat describes the whole map and not the squad, so it is reported even when no
// target can be chosen. The other fields keep their defaults.
TargetChoice plannerNoChoice(float threatMax)
{
    TargetChoice choice;
    choice.threatMax = threatMax;
    return choice;
}

// Takes a copy, so the squad list in the input block keeps its own order. chooseTarget needs the
// sorted form for its binary search.
std::vector<uint32_t> plannerSorted(std::vector<uint32_t> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// --- Type table ----------------------------------------------------------------------------------------

float PlannerTypeTable::damageAgainst(int32_t attacker, int32_t target) const
{
    // Column 0 of the matrix stands for no armour, so armour number n is found in column n + 1.
    // The last index is 1 for aircraft and 0 for everything else. Both type indices must already
    // be known to be valid.
    const PlannerTypeRecord& victim = typeRecords[static_cast<std::size_t>(target)];
    return damageMatrix[elementIndex(attacker, victim.armourIndex + 1, victim.isAircraft ? 1 : 0)];
}

// The best damage over all armour columns against ground targets. It serves as a general measure
// of strength where the thing being shot at is not known, as in the threat map.
float PlannerTypeTable::groundMax(int32_t type) const
{
    float best = 0.0f;
    for (int32_t column = 0; column <= armourCount; ++column)
        best = std::max(best, damageMatrix[elementIndex(type, column, 0)]);
    return best;
}

// Looks at ground and air targets alike, so a structure that can shoot only at aircraft still
// counts as armed.
bool PlannerTypeTable::isArmed(int32_t type) const
{
    for (int32_t column = 0; column <= armourCount; ++column)
        for (int32_t targetClass = 0; targetClass < 2; ++targetClass)
            if (damageMatrix[elementIndex(type, column, targetClass)] > 0.0f)
                return true;
    return false;
}

// The first module with a listed name decides. If its data is not of the active body type the
// result is 0, and later modules are not tried.
float bodyMaxHealth(const ThingTemplate& thing)
{
    for (const ModuleInfo::Entry& entry : thing.getBehaviorModuleInfo().entries())
        for (const char* name : PLANNER_BODY_MODULES)
            if (strcasecmp(entry.moduleName.str(), name) == 0) {
                const auto* body = dynamic_cast<const ActiveBodyModuleData*>(entry.data);
                return body != nullptr ? body->maxHealth : 0.0f;
            }
    return 0.0f;
}

// A template counts by its kind, or failing that by a part of its name. The name search is
// case-sensitive and matches anywhere in the name, so prefixed variants are found too.
bool isSuperweaponTemplate(const ThingTemplate* thing)
{
    if (thing == nullptr)
        return false;
    static const KindOfType superweapon = KindOfMaskType::bitOf("FS_SUPERWEAPON");
    if (thing->isKindOf(superweapon))
        return true;
    const char* name = thing->getName().str();
    for (const char* part : {"ScudStorm", "NuclearMissile", "ParticleCannon", "ParticleUplink"})
        if (std::strstr(name, part) != nullptr)
            return true;
    return false;
}

// Works in two passes. The first walks the template list to collect the types and the distinct
// armours, which fixes the matrix size; the second fills the records and the matrix. A type's
// index is its position in `templates`, so that list and the records stay parallel.
void buildTypeTable(const ThingTemplate* firstTemplate, PlannerTypeTable& table,
                    std::vector<int32_t>& indexByTemplateId, std::vector<const ThingTemplate*>& templates)
{
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // Starts from an empty table, so a second call leaves nothing behind from the first.
    table = PlannerTypeTable{};
    templates.clear();
    std::vector<const ThingTemplate*> baseOf; // the listed template each type came from
    std::vector<const ArmorTemplate*> armours;
    uint32_t highestId = 0;
    for (const ThingTemplate* listed = firstTemplate; listed != nullptr; listed = listed->friend_getNextTemplate()) {
        const ThingTemplate* type = listed->getFinalOverride();
        // Ids of refused templates are included as well. The id of any listed template can then be
        // used as an index, and one that is not a type reads -1.
        highestId = std::max<uint32_t>({highestId, listed->getTemplateID(), type->getTemplateID()});
        if (!plannerIsType(*type))
            continue;
        templates.push_back(type);
        baseOf.push_back(listed);
        const ArmorTemplate* armour = plannerArmourOf(*type);
        // Armours are told apart by pointer, and types that share an armour share its column.
        if (armour != nullptr && std::find(armours.begin(), armours.end(), armour) == armours.end())
            armours.push_back(armour);
    }
    table.armourCount = static_cast<int32_t>(armours.size());
    table.typeRecords.assign(templates.size(), PlannerTypeRecord{});
    // One element per type, armour column and target class: 3 types and 2 armours need 3 * (2 + 1)
    // * 2 = 18. Elements that no weapon writes stay 0, which means no damage.
    table.damageMatrix.assign(templates.size() * static_cast<std::size_t>(table.armourCount + 1) * 2, 0.0f);
    indexByTemplateId.assign(static_cast<std::size_t>(highestId) + 1, -1);

    for (std::size_t i = 0; i < templates.size(); ++i) {
        const ThingTemplate& type = *templates[i];
        const auto index = static_cast<int32_t>(i);
        // An object made from the base template before a map override resolves to the override, but
        // a caller may still hold the base: both ids name the type.
        indexByTemplateId[baseOf[i]->getTemplateID()] = index;
        indexByTemplateId[type.getTemplateID()] = index;
        PlannerTypeRecord& record = table.typeRecords[i];
        record.maxHealth = bodyMaxHealth(type);
        record.cost = static_cast<float>(type.getBuildCost());
        record.isAircraft = type.isKindOf(aircraft);
        record.isStructure = type.isKindOf(structure);
        const ArmorTemplate* armour = plannerArmourOf(type);
        if (armour != nullptr)
            record.armourIndex =
                static_cast<int32_t>(std::find(armours.begin(), armours.end(), armour) - armours.begin());

        // Only this one set is read. Weapons that a type gains through other conditions do not
        // enter its damage, range or radius.
        const WeaponTemplateSet* weapons = plannerNeutralWeaponSet(type.getWeaponTemplateSets());
        if (weapons == nullptr)
            continue;
        for (int32_t slot = PRIMARY_WEAPON; slot < WEAPONSLOT_COUNT; ++slot) {
            const WeaponTemplate* weapon = weapons->getNth(static_cast<WeaponSlotType>(slot));
            if (weapon == nullptr)
                continue;
            const float perSecond = plannerWeaponDamagePerSecond(*weapon);
            // Leaves before range and radius are updated, so a harmless weapon with a long reach
            // does not enlarge the area its owner is thought to threaten.
            if (perSecond <= 0.0f)
                continue;
            // The fudge is taken off the weapon's range, and a result below 0 is raised to 0.
            record.maxRange =
                std::max(record.maxRange, std::max(0.0f, weapon->getAttackRangeValue() - ATTACK_RANGE_FUDGE));
            record.maxDamageRadius = std::max(record.maxDamageRadius, weapon->getPrimaryDamageRadiusValue());
            const uint32_t anti = weapon->getAntiMask();
            // A type's weapons are not added together: an element keeps the strongest one for that
            // armour and target class. Two weapons dealing 40 and 25 per second give 40. A weapon
            // that can hit both ground and air writes to both classes.
            for (int32_t column = 0; column <= table.armourCount; ++column) {
                const float dealt = column == 0 ? perSecond
                                                : armours[static_cast<std::size_t>(column - 1)]->adjustDamage(
                                                      weapon->getDamageType(), perSecond);
                if ((anti & WEAPON_ANTI_GROUND) != 0) {
                    float& element = table.damageMatrix[table.elementIndex(index, column, 0)];
                    element = std::max(element, dealt);
                }
                if ((anti & WEAPON_ANTI_AIRBORNE_VEHICLE) != 0) {
                    float& element = table.damageMatrix[table.elementIndex(index, column, 1)];
                    element = std::max(element, dealt);
                }
            }
        }
    }
}

// --- Forecasts -------------------------------------------------------------------------------------------

float damageRate(const PlannerTypeTable& table, const PlannerArmy& a, const PlannerArmy& b)
{
    // The sum is a divisor below, so an enemy without health ends the calculation here with a rate
    // of 0.
    const float healthB = plannerHealthSum(b);
    if (healthB <= 0.0f)
        return 0.0f;
    float rate = 0.0f;
    // Each attacking type counts as health divided by maximum health units, and spreads its fire
    // over the enemy types by their share of health. With 300 health of a 100-health type there
    // are 3 units; against two equal halves that take 10 and 30 per second, one unit deals 0.5 *
    // 10 + 0.5 * 30 = 20, and the type adds 60.
    for (const PlannerArmyEntry& attacker : a) {
        if (attacker.typeIndex < 0 || attacker.health <= 0.0f)
            continue;
        const float maxHealth = plannerMaxHealth(table, attacker.typeIndex);
        const float units = maxHealth > 0.0f ? attacker.health / maxHealth : 0.0f;
        float perUnit = 0.0f;
        for (const PlannerArmyEntry& target : b)
            if (target.typeIndex >= 0 && target.health > 0.0f)
                perUnit += target.health / healthB * table.damageAgainst(attacker.typeIndex, target.typeIndex);
        rate += units * perUnit;
    }
    return rate;
}

BattleForecast predictBattle(const PlannerTypeTable& table, const PlannerArmy& a, const PlannerArmy& b)
{
    BattleForecast forecast;
    const float healthA = plannerHealthSum(a);
    const float healthB = plannerHealthSum(b);
    // With one side empty the other wins intact, and with both empty there is no winner. This also
    // keeps the divisions below away from zero.
    if (healthA <= 0.0f || healthB <= 0.0f) {
        forecast.winner = healthA > 0.0f ? 0 : (healthB > 0.0f ? 1 : -1);
        forecast.restFirst = healthA > 0.0f ? 1.0f : 0.0f;
        forecast.restSecond = healthB > 0.0f ? 1.0f : 0.0f;
        return forecast;
    }
    // The rates are put in relation to the health they wear down: c is the fraction of b lost per
    // second at full strength, d the fraction of a. Armies of different size can then be compared
    // directly.
    const float c = damageRate(table, a, b) / healthB;
    const float d = damageRate(table, b, a) / healthA;
    // Neither side can hurt the other, so the forecast stays at its defaults.
    if (c <= 0.0f && d <= 0.0f)
        return forecast;
    if (c > 0.0f && d <= 0.0f) {
        forecast.winner = 0;
        forecast.restSecond = 0.0f;
        forecast.ratio = PLANNER_UNOPPOSED_RATIO;
        return forecast;
    }
    // d is above 0 here, because both cases without damage from b have already returned.
    forecast.ratio = c / d;
    if (c <= 0.0f) {
        forecast.winner = 1;
        forecast.restFirst = 0.0f;
    } else if (c > d) {
        forecast.winner = 0;
        // With both sides as fractions of their starting health, the square law keeps c * a^2 - d
        // * b^2 constant. It starts at c - d, and when b reaches 0 it equals c * a^2, so a is the
        // root of 1 - d / c. For c = 0.04 and d = 0.03 the first army keeps the root of 0.25, half
        // its health.
        forecast.restFirst = GameMath::sqrt(1.0f - d / c);
        forecast.restSecond = 0.0f;
    } else if (c < d) {
        forecast.winner = 1;
        forecast.restFirst = 0.0f;
        forecast.restSecond = GameMath::sqrt(1.0f - c / d);
    } else {
        // Equal rates wear both sides down to nothing, and the winner keeps its default.
        forecast.restFirst = 0.0f;
        forecast.restSecond = 0.0f;
    }
    return forecast;
}

// --- Grids ---------------------------------------------------------------------------------------------

PlannerGrid::PlannerGrid(float size, int32_t columnCount, int32_t rowCount)
    : cellSize(size), columns(columnCount), rows(rowCount),
      cells(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount), 0.0f)
{}

// The limits are compared as floats before the conversion, so a far-off position cannot overflow
// the integer. Points outside the map count for the border cells: with cells of 100 and 5 columns,
// 250 gives 2, -30 gives 0 and 900 gives 4.
int32_t PlannerGrid::clampedColumn(float x) const
{
    const float column = std::floor(x / cellSize);
    return column <= 0.0f ? 0
                          : (column >= static_cast<float>(columns - 1) ? columns - 1 : static_cast<int32_t>(column));
}

int32_t PlannerGrid::clampedRow(float y) const
{
    const float row = std::floor(y / cellSize);
    return row <= 0.0f ? 0 : (row >= static_cast<float>(rows - 1) ? rows - 1 : static_cast<int32_t>(row));
}

void PlannerGrid::addAround(float x, float y, float radius, float value)
{
    if (cells.empty())
        return;
    const int32_t column = clampedColumn(x);
    const int32_t row = clampedRow(y);
    // The cell holding the point gets the value whatever the radius, even if its centre lies
    // farther away than that. The loop below skips this cell so that it is not counted twice.
    at(column, row) += value;
    if (radius <= 0.0f)
        return;
    const auto reach = static_cast<int32_t>(radius / cellSize);
    const float radiusSquared = radius * radius;
    // The extra cell on each side is needed because the point may sit at the edge of its own cell
    // and reach one cell further than the whole-cell count says. The bounds are cut to the grid so
    // that at() gets valid indices.
    for (int32_t i = std::max(0, row - reach - 1); i <= std::min(rows - 1, row + reach + 1); ++i)
        for (int32_t j = std::max(0, column - reach - 1); j <= std::min(columns - 1, column + reach + 1); ++j) {
            if (i == row && j == column)
                continue;
            // A cell is in range when its centre is, hence the half cell added to its index.
            const float dx = (static_cast<float>(j) + 0.5f) * cellSize - x;
            const float dy = (static_cast<float>(i) + 0.5f) * cellSize - y;
            if (dx * dx + dy * dy <= radiusSquared)
                at(j, i) += value;
        }
}

float PlannerGrid::sumAlongLine(float fromX, float fromY, float toX, float toY, float stopShort) const
{
    const float length = GameMath::sqrt(plannerDistanceSquared(fromX, fromY, toX, toY));
    // A target closer than the stop distance has no path to sum. With a stop distance of 0 or
    // more, this also rules out a length of 0, which is a divisor below.
    if (length - stopShort <= 0.0f || cells.empty())
        return 0.0f;
    // The line is sampled once per cell size, both ends included. For a length of 1000, a stop of
    // 300 and cells of 100 there are 8 samples, at 0 to 700. What lies beyond is left to the
    // forecast at the target, which gathers its defenders within the same distance.
    const auto samples = static_cast<int32_t>((length - stopShort) / cellSize);
    float sum = 0.0f;
    for (int32_t n = 0; n <= samples; ++n) {
        const float share = static_cast<float>(n) * cellSize / length;
        sum += at(clampedColumn(fromX + share * (toX - fromX)), clampedRow(fromY + share * (toY - fromY)));
    }
    return sum;
}

// --- Targets -------------------------------------------------------------------------------------------

TargetFight forecastAtTarget(const PlannerTypeTable& table, const PlannerArmy& squad, const PlannerArmy& defenders)
{
    TargetFight fight;
    // An undefended target gets the best possible success, the same 1.5 as a win without loss.
    if (defenders.empty()) {
        fight.winner = 0;
        fight.ratio = PLANNER_UNOPPOSED_RATIO;
        fight.success = 1.5f;
        return fight;
    }
    const float squadHealth = plannerHealthSum(squad);
    const float defenderHealth = plannerHealthSum(defenders);
    float rest = 1.0f;
    // Health of 0 on either side would be a divisor below, so these cases are settled without
    // rates.
    if (squadHealth <= 0.0f || defenderHealth <= 0.0f) {
        fight.winner = squadHealth > 0.0f ? 0 : (defenderHealth > 0.0f ? 1 : -1);
        fight.ratio = 0.0f;
        rest = squadHealth > 0.0f ? 1.0f : 0.0f;
    } else {
        // The same rates as c and d in predictBattle; the fight is decided in the same way, but
        // only the squad's remaining share is needed.
        const float p = damageRate(table, squad, defenders) / defenderHealth;
        const float q = damageRate(table, defenders, squad) / squadHealth;
        if (p > 0.0f && q <= 0.0f) {
            fight.winner = 0;
            fight.ratio = PLANNER_UNOPPOSED_RATIO;
        } else if (q > 0.0f) {
            fight.ratio = p / q;
            if (p <= 0.0f) {
                fight.winner = 1;
                rest = 0.0f;
            } else if (p > q) {
                fight.winner = 0;
                rest = GameMath::sqrt(1.0f - q / p);
            } else {
                rest = 0.0f;
                fight.winner = p < q ? 1 : -1;
            }
        }
    }
    // A win scores between 0.5 and 1.5 by how much of the squad is left; anything else scores at
    // most 0.1. A win with half the squad left gives 1.0, while a lost fight at ratio 0.5 gives
    // 0.05, so a winnable target outweighs a lost one unless its value, path or distance is far
    // worse.
    fight.success = fight.winner == 0 ? rest + 0.5f : std::min(fight.ratio, 1.0f) * 0.1f;
    return fight;
}

// `list` holds positions in `units`, not object ids. A unit exactly on the radius is included.
PlannerArmy gatherNearby(const std::vector<int32_t>& list, const std::vector<PlannerUnitRecord>& units, float x,
                         float y, float radius)
{
    PlannerArmy army;
    const float radiusSquared = radius * radius;
    for (int32_t index : list) {
        const PlannerUnitRecord& unit = units[static_cast<std::size_t>(index)];
        if (plannerDistanceSquared(x, y, unit.x, unit.y) <= radiusSquared)
            plannerAddToArmy(army, unit.typeIndex, unit.health);
    }
    return army;
}

// One pass over the units fills the threat and value grids and lists threats and targets. The
// squad is then gathered, its surroundings forecast, and every listed target scored. The ids must
// be sorted, and `units` must not change meanwhile, since the lists hold positions in it.
TargetChoice chooseTarget(const PlannerTypeTable& table, int32_t extentX, int32_t extentY,
                          const std::vector<PlannerUnitRecord>& units, const std::vector<uint32_t>& sortedSquadIds,
                          const PlannerParameters& parameters)
{
    const float cell = std::max(1.0f, parameters.cellSize);
    // The extra column takes in positions on the far edge: an extent of 1000 with cells of 100
    // gives 11 columns, and x = 1000 falls into the last.
    const int32_t columns = std::max(1, static_cast<int32_t>(static_cast<float>(extentX) / cell) + 1);
    const int32_t rows = std::max(1, static_cast<int32_t>(static_cast<float>(extentY) / cell) + 1);
    PlannerGrid threat(cell, columns, rows);
    PlannerGrid value(cell, columns, rows);
    std::vector<int32_t> threatList;
    std::vector<int32_t> targets;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const PlannerUnitRecord& unit = units[i];
        if (!unit.isEnemy)
            continue;
        const float maxHealth = plannerMaxHealth(table, unit.typeIndex);
        if (unit.typeIndex >= 0 && maxHealth > 0.0f) {
            // Strength shrinks with health, so a unit at half health whose best damage is 40
            // counts as 20. The check above makes the type index valid for groundMax.
            const float strength = table.groundMax(unit.typeIndex) * unit.health / maxHealth;
            if (strength > 0.0f && !unit.isWorker) {
                threatList.push_back(static_cast<int32_t>(i));
                // Half a cell is added to the range because addAround tests cell centres; a cell
                // whose centre lies just out of range can still be partly covered.
                const float reach = 0.5f * cell + table.typeRecords[static_cast<std::size_t>(unit.typeIndex)].maxRange;
                threat.addAround(unit.x, unit.y, reach, strength);
            }
        }
        // All enemies add threat, but only those in focus add value or become targets.
        if (unit.isFocusEnemy) {
            // The radius of 0 puts the cost into the unit's own cell. Costs in one cell add up, so
            // a target standing among other costly things is worth more than one standing alone.
            value.addAround(unit.x, unit.y, 0.0f, unit.isSuperweapon ? unit.cost * 3.0f : unit.cost);
            if (parameters.economicTargets ? unit.isEconomic : unit.isStructure)
                targets.push_back(static_cast<int32_t>(i));
        }
    }
    // Taken before the early returns, which all report it.
    float threatMax = 0.0f;
    for (float cellThreat : threat.cells)
        threatMax = std::max(threatMax, cellThreat);
    if (sortedSquadIds.empty())
        return plannerNoChoice(threatMax);

    PlannerArmy squad;
    float sumX = 0.0f;
    float sumY = 0.0f;
    int32_t members = 0;
    for (const PlannerUnitRecord& unit : units) {
        if (!unit.isOwn || !std::binary_search(sortedSquadIds.begin(), sortedSquadIds.end(), unit.id))
            continue;
        sumX += unit.x;
        sumY += unit.y;
        ++members;
        // A squad member without a type still counts for the squad's centre but brings no health
        // to the fight.
        if (unit.typeIndex >= 0)
            plannerAddToArmy(squad, unit.typeIndex, unit.health);
    }
    // Ids whose objects are gone, or a squad without health, end here; otherwise the centre would
    // be divided by zero members.
    if (members == 0 || squad.empty() || plannerHealthSum(squad) <= 0.0f)
        return plannerNoChoice(threatMax);
    const float centreX = sumX / static_cast<float>(members);
    const float centreY = sumY / static_cast<float>(members);
    // Measured in the same way as the strengths in the threat grid, so that the threat on a path
    // can be divided by it.
    float firepower = 0.0f;
    for (const PlannerArmyEntry& entry : squad) {
        const float maxHealth = plannerMaxHealth(table, entry.typeIndex);
        if (maxHealth > 0.0f)
            firepower += table.groundMax(entry.typeIndex) * entry.health / maxHealth;
    }

    TargetChoice choice = plannerNoChoice(threatMax);
    // The fight where the squad stands now is forecast apart from the targets and does not change
    // their scores.
    const PlannerArmy local = gatherNearby(threatList, units, centreX, centreY, parameters.localRadius);
    choice.localEnemyHealth = plannerHealthSum(local);
    if (!local.empty()) {
        const BattleForecast place = predictBattle(table, squad, local);
        choice.placeWinner = place.winner;
        choice.placeRatio = place.ratio;
    }
    // Lies below any score made from costs of 0 or more, so the first such target is taken even if
    // its score is 0.
    float bestScore = -1.0f;
    for (int32_t index : targets) {
        const PlannerUnitRecord& target = units[static_cast<std::size_t>(index)];
        const PlannerArmy defenders = gatherNearby(threatList, units, target.x, target.y, parameters.defenceRadius);
        const TargetFight fight = forecastAtTarget(table, squad, defenders);
        const float pathThreat = threat.sumAlongLine(centreX, centreY, target.x, target.y, parameters.defenceRadius);
        const float distance = GameMath::sqrt(plannerDistanceSquared(centreX, centreY, target.x, target.y));
        const float worth = value.at(value.clampedColumn(target.x), value.clampedRow(target.y));
        // Value times success, divided by one plus the path threat in multiples of the squad's
        // firepower and by one plus the distance in multiples of the scale. Worth 999, success 1,
        // threat 300 against firepower 100 and a distance of one scale give 1000 / 4 / 2 = 125.
        // The added ones keep a worthless target comparable and the divisors above zero.
        const float score = (worth + 1.0f) * fight.success / (pathThreat / std::max(firepower, 1.0f) + 1.0f) /
                            (distance / parameters.distanceScale + 1.0f);
        // Equal scores go to the lower object id, so the choice does not hang on which target came
        // first in the list.
        if (score > bestScore || (score == bestScore && target.id < choice.targetId)) {
            bestScore = score;
            choice.targetId = target.id;
            choice.x = target.x;
            choice.y = target.y;
            choice.winner = fight.winner;
            choice.ratio = fight.ratio;
            choice.pathThreat = pathThreat;
        }
    }
    return choice;
}

void evaluateTargets(const PlannerInputs& inputs, const PlannerTypeTable& table, PlannerResult& result)
{
    std::vector<PlannerUnitRecord> units;
    units.reserve(inputs.objects.size());
    for (const PlannerObjectRecord& object : inputs.objects) {
        // Allied and other objects take no part in target choice, neither as threat nor as value.
        if (object.relation != PLANNER_OWN && object.relation != PLANNER_ENEMY)
            continue;
        PlannerUnitRecord unit;
        unit.id = object.id;
        unit.typeIndex = object.typeIndex;
        unit.health = plannerRecordHealth(table, object.typeIndex, object.healthPermille);
        unit.x = static_cast<float>(object.x);
        unit.y = static_cast<float>(object.y);
        unit.cost = static_cast<float>(object.buildCost);
        unit.isOwn = object.relation == PLANNER_OWN;
        unit.isEnemy = object.relation == PLANNER_ENEMY;
        // A negative focus enemy means that all enemies are in focus.
        unit.isFocusEnemy = unit.isEnemy && (inputs.focusEnemy < 0 || object.ownerIndex == inputs.focusEnemy);
        unit.isStructure = (object.flags & PLANNER_FLAG_STRUCTURE) != 0;
        unit.isWorker = (object.flags & PLANNER_FLAG_WORKER) != 0;
        unit.isSuperweapon = (object.flags & PLANNER_FLAG_SUPERWEAPON) != 0;
        // Workers count as economic targets for a raid, though they are left out of the threat.
        unit.isEconomic = (object.flags & (PLANNER_FLAG_WORKER | PLANNER_FLAG_ECONOMIC)) != 0;
        units.push_back(unit);
    }

    // Attack and raid use the same default parameters; the raid differs only in hunting economic
    // targets instead of structures.
    PlannerParameters attack;
    const TargetChoice attackChoice =
        chooseTarget(table, inputs.extentX, inputs.extentY, units, plannerSorted(inputs.attackSquad), attack);
    result.attackChoiceId = attackChoice.targetId;
    result.attackChoiceX = plannerTruncated(attackChoice.x);
    result.attackChoiceY = plannerTruncated(attackChoice.y);
    result.attackChoiceRatio = attackChoice.ratio;
    result.attackChoiceWinner = attackChoice.winner;
    result.attackPathThreat = attackChoice.pathThreat;
    result.attackPlaceWinner = attackChoice.placeWinner;
    result.attackPlaceRatio = attackChoice.placeRatio;
    result.attackLocalEnemyHealth = plannerTruncated(attackChoice.localEnemyHealth);
    // The raid would find the same maximum, since it builds its threat grid from the same units
    // with the same cell size, so it is stored once. This is also why the attack choice is
    // computed even for an empty squad.
    result.threatMax = attackChoice.threatMax;
    // Without a raid squad the raid fields of the result keep their defaults.
    if (inputs.raidSquad.empty())
        return;

    PlannerParameters raid;
    raid.economicTargets = true;
    const TargetChoice raidChoice =
        chooseTarget(table, inputs.extentX, inputs.extentY, units, plannerSorted(inputs.raidSquad), raid);
    result.raidChoiceId = raidChoice.targetId;
    result.raidChoiceX = plannerTruncated(raidChoice.x);
    result.raidChoiceY = plannerTruncated(raidChoice.y);
    result.raidChoiceWinner = raidChoice.winner;
    result.raidChoiceRatio = raidChoice.ratio;
    result.raidPlaceWinner = raidChoice.placeWinner;
    result.raidPlaceRatio = raidChoice.placeRatio;
    result.raidLocalEnemyHealth = plannerTruncated(raidChoice.localEnemyHealth);
}

// --- The plan ------------------------------------------------------------------------------------------

uint32_t plannerInputChecksum(const PlannerInputs& inputs)
{
    uint32_t hash = 2166136261u;
    // The order of the words is part of the checksum, here and in the loops below; two blocks with
    // the same records in another order generally give different sums. Negative values convert to
    // unsigned by wrapping, so -1 enters as 0xFFFFFFFF.
    for (const uint32_t word : {inputs.frame, static_cast<uint32_t>(inputs.playerIndex),
                                static_cast<uint32_t>(inputs.money), static_cast<uint32_t>(inputs.focusEnemy),
                                static_cast<uint32_t>(inputs.extentX), static_cast<uint32_t>(inputs.extentY)})
        plannerMixWord(hash, word);
    for (uint32_t id : inputs.attackSquad)
        plannerMixWord(hash, id);
    for (uint32_t id : inputs.raidSquad)
        plannerMixWord(hash, id);
    for (const PlannerCandidate& candidate : inputs.candidates) {
        plannerMixWord(hash, static_cast<uint32_t>(candidate.typeIndex));
        plannerMixWord(hash, static_cast<uint32_t>(candidate.playerCost));
    }
    for (const PlannerObjectRecord& object : inputs.objects)
        for (const uint32_t word :
             {static_cast<uint32_t>(object.typeIndex), object.id, static_cast<uint32_t>(object.ownerIndex),
              static_cast<uint32_t>(object.relation), object.flags, static_cast<uint32_t>(object.buildCost),
              static_cast<uint32_t>(object.x), static_cast<uint32_t>(object.y),
              static_cast<uint32_t>(object.healthPermille)})
            plannerMixWord(hash, word);
    return hash;
}

// Sorts the objects into counts, value sums and three armies, forecasts the fight against the
// enemy's units and then against units and defences together, scores the build candidates against
// that total, and finally chooses targets.
PlannerResult computePlan(const PlannerInputs& inputs, const PlannerTypeTable& table)
{
    PlannerResult result;
    result.inputFrame = inputs.frame;
    result.inputChecksum = plannerInputChecksum(inputs);

    PlannerArmy own;
    PlannerArmy enemyArmy;
    PlannerArmy enemyDefences;
    for (const PlannerObjectRecord& object : inputs.objects) {
        const float health = plannerRecordHealth(table, object.typeIndex, object.healthPermille);
        // Health above 0 requires a known type, so an object that joins an army can be used to
        // index the table without further checks.
        const bool joins = object.typeIndex >= 0 && health > 0.0f;
        const bool worker = (object.flags & PLANNER_FLAG_WORKER) != 0;
        const bool structure = (object.flags & PLANNER_FLAG_STRUCTURE) != 0;
        // Narrows only the enemy armies. The enemy counts and the value sum below cover all
        // enemies.
        const bool focus = inputs.focusEnemy < 0 || object.ownerIndex == inputs.focusEnemy;
        // Counted before the switch, so the relation of a supply source does not matter.
        if ((object.flags & PLANNER_FLAG_SUPPLY_SOURCE) != 0)
            ++result.supplySourceCount;
        switch (object.relation) {
        case PLANNER_OWN:
            if (structure) {
                ++result.ownStructureCount;
            } else if (!worker) {
                ++result.ownUnitCount;
                plannerAddValue(result.ownUnitValue, object.buildCost);
                if (joins)
                    plannerAddToArmy(own, object.typeIndex, health);
            }
            break;
        case PLANNER_ALLY:
            if (!structure && !worker)
                plannerAddValue(result.allyUnitValue, object.buildCost);
            break;
        case PLANNER_ENEMY:
            if (structure) {
                ++result.enemyStructureCount;
                // Unarmed structures are counted but kept out of the defences, where their health
                // would soak up fire in the forecast without returning any.
                if (focus && joins && table.isArmed(object.typeIndex))
                    plannerAddToArmy(enemyDefences, object.typeIndex, health);
            } else if (!worker) {
                ++result.enemyUnitCount;
                plannerAddValue(result.enemyUnitValue, object.buildCost);
                if (focus && joins)
                    plannerAddToArmy(enemyArmy, object.typeIndex, health);
            }
            break;
        default: break;
        }
    }
    // A copy, so that the field forecast can still use the mobile army alone. Types present in
    // both armies merge into one entry.
    PlannerArmy enemyTotal = enemyArmy;
    for (const PlannerArmyEntry& entry : enemyDefences)
        plannerAddToArmy(enemyTotal, entry.typeIndex, entry.health);

    const BattleForecast field = predictBattle(table, own, enemyArmy);
    result.fieldWinner = field.winner;
    result.fieldRest = plannerWinnerRest(field);
    result.fieldRatio = field.ratio;
    const BattleForecast base = predictBattle(table, own, enemyTotal);
    result.baseWinner = base.winner;
    result.baseRest = plannerWinnerRest(base);
    result.baseRatio = base.ratio;
    const float enemyTotalHealth = plannerHealthSum(enemyTotal);
    result.enemyHealth = plannerTruncated(enemyTotalHealth);

    // Without an enemy to counter, the score list stays empty.
    if (!enemyTotal.empty()) {
        for (const PlannerCandidate& candidate : inputs.candidates) {
            const int32_t type = candidate.typeIndex;
            float score = 0.0f;
            if (plannerKnownType(table, type) && table.typeRecords[static_cast<std::size_t>(type)].cost > 0.0f &&
                table.typeRecords[static_cast<std::size_t>(type)].maxHealth > 0.0f && enemyTotalHealth > 0.0f) {
                const PlannerTypeRecord& record = table.typeRecords[static_cast<std::size_t>(type)];
                float enemyCount = 0.0f;
                float enemyDamage = 0.0f;
                float killRate = 0.0f;
                // Gathers how many enemy units there are, what they would deal to one candidate,
                // and how many of them one candidate kills per second. With 400 health of a
                // 200-health enemy that deals 10 and takes 50, there are 2 units, a total damage
                // of 20 and a kill rate of 50 / 200 = 0.25.
                for (const PlannerArmyEntry& enemy : enemyTotal) {
                    const float enemyMaxHealth = plannerMaxHealth(table, enemy.typeIndex);
                    if (enemy.typeIndex < 0 || enemy.health <= 0.0f || enemyMaxHealth <= 0.0f)
                        continue;
                    const float units = enemy.health / enemyMaxHealth;
                    enemyCount += units;
                    enemyDamage += units * table.damageAgainst(enemy.typeIndex, type);
                    killRate +=
                        enemy.health / enemyTotalHealth * table.damageAgainst(type, enemy.typeIndex) / enemyMaxHealth;
                }
                if (killRate > 0.0f && enemyCount > 0.0f) {
                    // The mean damage of a single enemy unit, so survival is the time the
                    // candidate lasts against one enemy and not against the whole army.
                    const float averageDamage = enemyDamage / enemyCount;
                    const float survival =
                        averageDamage > 0.0f ? record.maxHealth / averageDamage : PLANNER_SURVIVAL_CAP;
                    // The root of survival times kill rate, per unit of cost. In the example
                    // above, a candidate with 360 health lasts 36 seconds; the root of 36 * 0.25
                    // is 3, and a cost of 600 gives 0.005.
                    score = GameMath::sqrt(std::min(PLANNER_SURVIVAL_CAP, survival) * killRate) / record.cost;
                    // Replaces the table cost by what this player pays: at 300 instead of 600 the
                    // score of 0.005 doubles to 0.01. A player cost of 0 or less leaves the table
                    // cost in force.
                    if (candidate.playerCost > 0)
                        score = record.cost / static_cast<float>(candidate.playerCost) * score;
                }
            }
            if (score > 0.0f)
                result.counterScores.push_back({type, score});
        }
        // std::sort does not keep the order of equal elements, so equal scores are put in order of
        // type index to make the list the same everywhere.
        std::sort(result.counterScores.begin(), result.counterScores.end(),
                  [](const PlannerCounterEntry& a, const PlannerCounterEntry& b) {
                      return a.score != b.score ? a.score > b.score : a.typeIndex < b.typeIndex;
                  });
    }
    // Runs even without enemies, and fills the fields of the result that the steps above leave
    // alone.
    evaluateTargets(inputs, table, result);
    return result;
}
