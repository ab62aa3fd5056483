// The commander's growth step (supply left near its centres and the gather rate, expansion, the
// special income buildings, harvesters and money hackers, the technology capture, the money its
// income orders need and the budget and situation lines) and its raids: a transport with riders
// that fire from inside, sent at an economic target and brought home again.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HackInternetAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Feature bits of the switched-off word.
constexpr uint32_t FEATURE_RAID = 0x40;    // "ueberfall"
// With this bit switched off the growth step still runs, but it does not invest, and the
// technology capture starts later, searches a smaller circle and ignores whether a building pays.
constexpr uint32_t FEATURE_GROWTH = 0x200; // "wachstum"

// The growth step.
constexpr uint32_t ECONOMY_INTERVAL = 150;
// Frames are the time unit throughout; 1800 of them make the minute used in the per-minute
// figures, so the report lines come at most once a minute.
constexpr uint32_t ECONOMY_LOG_INTERVAL = 1800;
// Held as a square because it is compared with squared distances; a new reach has to be squared
// before it goes here.
constexpr float CENTRE_REACH_SQUARED = 490000.0f; // 700
constexpr uint32_t SAMPLE_FRAMES = 1800;
// Stands for "no end in sight" when the gather rate is below 1, and also caps the computed minutes
// so that the comparisons and the log stay bounded.
constexpr float NO_SUPPLY_END = 999.0f;
// Before this frame supply does not count as scarce, however small the stock is; from
// ALWAYS_SCARCE_FRAME on it counts as scarce whatever the stock.
constexpr uint32_t SCARCE_FROM_FRAME = 14400;
constexpr uint32_t ALWAYS_SCARCE_FRAME = 36000;
constexpr float SCARCE_STOCK = 25000.0f;
constexpr float SCARCE_MINUTES = 5.0f;
constexpr float VERY_LOW_STOCK = 5000.0f;
constexpr float EXPANSION_STOCK = 12000.0f;
constexpr float LOSING_RATIO = 0.8f;
constexpr float THREAT_LIMIT = 600.0f;
constexpr int32_t RICH_SOURCE = 8000;
constexpr int32_t SCARCE_SOURCE = 6000;
// Used twice in the same test: as the radius searched around the source and as the enemy value
// that must not be reached inside it. Changing it moves both.
constexpr float RICH_SOURCE_GUARD = 600.0f;
constexpr int32_t EXPANSION_MONEY_MARGIN = 500;
constexpr uint32_t RICH_EXPANSION_PAUSE = 1350;
constexpr uint32_t EXPANSION_PAUSE = 2700;
// The cap on hackers unless the clock-based count exceeds it; it also bounds the number asked for
// when hackers have to replace the supply income.
constexpr int32_t HACKER_CAP = 14;
constexpr int32_t HACKER_COUNT_LIMIT = 20;
constexpr float HACKER_PAYBACK_MINUTES = 12.0f;
constexpr uint32_t LEAD_FROM_FRAME = 5400;

// The technology capture.
constexpr uint32_t CAPTURE_FROM_FRAME = 1800;
constexpr uint32_t CAPTURE_FROM_FRAME_WITHOUT_GROWTH = 5400;
constexpr uint32_t CAPTURE_FRAMES = 2700;
constexpr float CAPTURE_RADIUS = 4000.0f;
constexpr float CAPTURE_RADIUS_WITHOUT_GROWTH = 2500.0f;
constexpr float CAPTURE_GUARD_RADIUS = 500.0f;
constexpr float CAPTURE_GUARD_VALUE = 300.0f;
constexpr int32_t CAPTURE_UPGRADE_MARGIN = 300;

// The raid.
constexpr uint32_t RAID_FROM_FRAME = 3600;
constexpr int32_t RAID_MONEY_MARGIN = 500;
constexpr int32_t RAID_MIN_SLOTS = 3;
constexpr int32_t RAID_MAX_RIDERS = 5;
constexpr float RAID_BASE_REACH = 800.0f;
constexpr float RAID_HOME_REACH = 200.0f;
// Tested with "greater than", so the gathering times out once 3600 full frames have passed.
constexpr uint32_t RAID_GATHER_FRAMES = 3599;
constexpr uint32_t RAID_UNDERWAY_FRAMES = 5400;
constexpr uint32_t RAID_RETURN_FRAMES = 5400;
constexpr uint32_t RAID_TARGET_FRAMES = 450;
constexpr uint32_t RAID_PAUSE = 1350;
// Shrinks the fallback score of a rider without a counter score: 60 damage at a cost of 300 gives
// 0.0000002, enough to rank such riders among themselves.
constexpr float RIDER_DAMAGE_WEIGHT = 0.000001f;

// Falls back to frame 0 without game logic, so callers that go on to use the logic still test the
// pointer themselves.
uint32_t growthFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Looks the bit up by its name. The callers keep the result in static locals, so each lookup runs
// once and not on every step.
KindOfType kindNamed(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

bool isAlive(const Object* object)
{
    return object != nullptr && !object->isEffectivelyDead();
}

// Units and targets are remembered by id between steps and resolved here each time, because the
// object may have gone in the meantime; the caller has to expect null.
Object* objectById(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Resolves the button's type to its final override, so that cost, name and kind are read from the
// definition in effect. Null for a missing button or one without a type.
const ThingTemplate* buttonThing(const CommandButton* button)
{
    const ThingTemplate* type = button != nullptr ? button->definition().thingTemplate : nullptr;
    return type != nullptr ? type->getFinalOverride() : nullptr;
}

// Made signed so that "free money minus cost" can go below zero in the callers' margin tests
// instead of wrapping round.
int32_t costOf(const ThingTemplate& type, const GamePlayer& player)
{
    return static_cast<int32_t>(type.calcCostForPlayer(&player));
}

// Gives an empty string for an object without a template, so the result can go straight into a %s
// of the log lines.
const char* nameOf(const Object& object)
{
    return object.getTemplate() != nullptr ? object.getTemplate()->getName().str() : "";
}

// The module data of the type's first behaviour module of the name (any case), or null.
const ModuleData* moduleDataNamed(const ThingTemplate& type, const char* name)
{
    for (const ModuleInfo::Entry& entry : type.getBehaviorModuleInfo().entries())
        if (entry.moduleName.compareNoCase(name) == 0)
            return entry.data;
    return nullptr;
}

// Separate from moduleDataNamed because it answers whether the entry exists, even when that entry
// carries no data.
bool hasModuleNamed(const ThingTemplate& type, const char* name)
{
    for (const ModuleInfo::Entry& entry : type.getBehaviorModuleInfo().entries())
        if (entry.moduleName.compareNoCase(name) == 0)
            return true;
    return false;
}

// The boxes a supply source's warehouse still holds; -1 without a warehouse.
int32_t boxesIn(const Object& source)
{
    // The module is found by its key and then cast to the dock interface; a source lacking the
    // module gives a null pointer, which the cast passes on.
    const NameKeyType warehouse = LogicHelpers::key("SupplyWarehouseDockUpdate");
    const auto* dock = dynamic_cast<const SupplyWarehouseDockInterface*>(source.findModuleByNameKey(warehouse));
    // An empty warehouse gives 0 and a missing one -1. Callers rely on the difference: the first
    // is an exhausted source, the second is no usable source at all.
    return dock != nullptr ? dock->getBoxesStored() : -1;
}

float valuePerBox()
{
    return TheWritableGlobalData != nullptr ? static_cast<float>(TheWritableGlobalData->valuePerSupplyBox) : 0.0f;
}

// A supply centre: FS_SUPPLY_CENTER, or a structure that generates cash.
bool isSupplyCentre(const Object& object)
{
    static const KindOfType centre = kindNamed("FS_SUPPLY_CENTER");
    static const KindOfType structure = kindNamed("STRUCTURE");
    static const KindOfType cash = kindNamed("CASH_GENERATOR");
    return object.hasKindOf(centre) || (object.hasKindOf(structure) && object.hasKindOf(cash));
}

// The object has no owner, its owner has no default team, or `player` is neutral toward that team.
bool isUnclaimed(const Object& object, const GamePlayer& player)
{
    const Player* owner = object.getControllingPlayer();
    // The default team is what the relation is asked about, so an owner without one has to be
    // settled before the call below.
    if (owner == nullptr || owner->getDefaultTeam() == nullptr)
        return true;
    return player.relationWithTeam(owner->getDefaultTeam()) == NEUTRAL;
}

bool isTechnology(const Object& object)
{
    static const KindOfType tech = kindNamed("TECH_BUILDING");
    static const KindOfType capturable = kindNamed("CAPTURABLE");
    return object.hasKindOf(tech) && object.hasKindOf(capturable);
}

// One new group of the object alone (null when it cannot join one).
AIGroup* groupOf(Object* object)
{
    if (object == nullptr || TheAI == nullptr)
        return nullptr;
    AIGroup* group = TheAI->createGroup();
    group->addMember(object);
    // An object that could not join leaves the group empty. It is handed back to TheAI here
    // because the caller receives null and could not remove it later.
    if (group->isEmpty()) {
        TheAI->removeGroup(group);
        return nullptr;
    }
    return group;
}

// The same for several objects: those that cannot join are simply missing from the group, and null
// comes back only when none joined or there was nothing to group.
AIGroup* groupOf(const std::vector<Object*>& objects)
{
    if (objects.empty() || TheAI == nullptr)
        return nullptr;
    AIGroup* group = TheAI->createGroup();
    for (Object* object : objects)
        group->addMember(object);
    if (group->isEmpty()) {
        TheAI->removeGroup(group);
        return nullptr;
    }
    return group;
}

// An object without an AI counts as not idle, so callers that pass this test may use getAI()
// without another check.
bool isIdleUnit(const Object& object)
{
    return object.getAI() != nullptr && object.getAI()->isIdle();
}

// Walks the name table up to its null end and returns the index as the power's type number, or -1
// when the name is not in it.
int32_t infantryCaptureType()
{
    for (int32_t index = 0; SpecialPowerTypeNames[index] != nullptr; ++index)
        if (std::strcmp(SpecialPowerTypeNames[index], "SPECIAL_INFANTRY_CAPTURE_BUILDING") == 0)
            return index;
    return -1;
}

} // namespace

// --- Supply and hacker income -------------------------------------------------------------------

float supplyStockNearCenters(const Player& player, int32_t& centres, int32_t& activeSources)
{
    static const KindOfType supplySource = kindNamed("SUPPLY_SOURCE");
    // Both outputs are cleared before the first return, so the caller reads zeros and not old
    // values when there is no game logic.
    centres = 0;
    activeSources = 0;
    float stock = 0.0f;
    if (TheGameLogic == nullptr)
        return stock;
    // The first pass collects the positions of the player's living centres; the second then tests
    // each supply source on the map against them.
    std::vector<Coord3D> places;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == &player && !object->isEffectivelyDead() && isSupplyCentre(*object))
            places.push_back(*object->getPosition());
    // Set before the early return, so a player without centres reports 0 centres together with a
    // stock of 0.
    centres = static_cast<int32_t>(places.size());
    if (places.empty())
        return stock;
    const float perBox = valuePerBox();
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (!object->hasKindOf(supplySource) || object->isEffectivelyDead())
            continue;
        const int32_t boxes = boxesIn(*object);
        if (boxes < 0)
            continue;
        // Asks whether some centre is in reach rather than looping over the centres, so a source
        // lying between two centres is counted once.
        const bool near = std::any_of(places.begin(), places.end(), [&](const Coord3D& place) {
            return LogicHelpers::distanceSquared2D(*object->getPosition(), place) <= CENTRE_REACH_SQUARED;
        });
        if (!near)
            continue;
        // The stock is in money, not boxes: 100 boxes worth 75 each add 7500. An emptied source
        // adds nothing and is not counted as active.
        stock += static_cast<float>(boxes) * perBox;
        if (boxes > 0)
            ++activeSources;
    }
    return stock;
}

// Estimates the income of one hacker per minute at each of four ranks and the time from order to
// elite rank. The fields mean something only when valid is nonzero, which every early return
// skips, so callers test it first.
HackerIncome hackerIncome(const ThingTemplate* type, const GamePlayer& player, bool ownsInternetCenter)
{
    HackerIncome income;
    if (type == nullptr)
        return income;
    const auto* data =
        dynamic_cast<const HackInternetAIUpdateModuleData*>(moduleDataNamed(*type, "HackInternetAIUpdate"));
    if (data == nullptr)
        return income;
    // The faster delay applies only when the player owns an internet centre and the data gives
    // one; a fast delay of 0 means it was not set and the normal delay stays.
    const uint32_t delay =
        ownsInternetCenter && data->cashUpdateDelayFast != 0 ? data->cashUpdateDelayFast : data->cashUpdateDelay;
    // The delay is a divisor below, so a type without one gets no estimate.
    if (delay == 0)
        return income;
    const uint32_t amounts[4] = {data->regularCashAmount, data->veteranCashAmount, data->eliteCashAmount,
                                 data->heroicCashAmount};
    // Updates per minute times the amount paid: a delay of 60 frames and an amount of 5 give 1800
    // / 60 * 5 = 150 a minute. Index 0 is the lowest rank, index 2 elite.
    for (int32_t level = 0; level < 4; ++level)
        income.perMinute[level] = 1800.0f / static_cast<float>(delay) * static_cast<float>(amounts[level]);
    const int32_t required = type->getExperienceRequired(LEVEL_ELITE);
    int64_t updates = 0;
    // Rounds up to whole cash updates: 100 experience at 30 per update gives (100 + 29) / 30 = 4.
    // Without experience per update the count stays 0 and the time covers building and unpacking
    // only.
    if (data->xpPerCashUpdate != 0 && required > 0)
        updates = (static_cast<int64_t>(required) + data->xpPerCashUpdate - 1) / data->xpPerCashUpdate;
    // Summed in 64 bits because delay times updates can exceed 32; a negative build time is
    // treated as 0.
    const int64_t frames = std::max<int64_t>(type->calcTimeForPlayer(player), 0) +
                           static_cast<int64_t>(delay) * updates + static_cast<int64_t>(data->unpackTime);
    // Clamped before narrowing, so an extreme sum becomes the largest int32 and not a negative
    // time.
    income.framesToElite = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
    income.valid = 1;
    return income;
}

// The highest entry in the type's row of the damage table across the armour columns. An unknown
// type, such as a negative index, gives 0, which the raid reads as "not a rider".
float bestGroundDamage(const PlannerTypeTable& table, int32_t type)
{
    const int32_t columns = table.armourCount;
    if (type < 0 || columns < 0 || type >= table.typeCount())
        return 0.0f;
    float best = 0.0f;
    for (int32_t column = 0; column <= columns; ++column) {
        // The flat index is checked against the matrix before each read, so an entry the matrix
        // does not hold is skipped.
        const std::size_t at = table.elementIndex(type, column, 0);
        if (at < table.damageMatrix.size())
            best = std::max(best, table.damageMatrix[at]);
    }
    return best;
}

// Takes the type from a living hacker the player already owns and otherwise from a build button on
// one of its structures, so an estimate is possible before the first hacker exists.
const ThingTemplate* AICommanderPlayer::findHackerTemplate() const
{
    static const KindOfType structure = kindNamed("STRUCTURE");
    const GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return nullptr;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == player && !object->isEffectivelyDead() && isMoneyHacker(*object) &&
            object->getTemplate() != nullptr)
            return object->getTemplate();
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->getControllingPlayer() != player || object->isEffectivelyDead() || !object->hasKindOf(structure))
            continue;
        // The set may be null; the loop condition tests that, so such a structure is passed over.
        // The buttons are not tested for being usable, so a type can be returned before it can be
        // built.
        const CommandSet* set = findLogicCommandSet(object->getCommandSetString());
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const ThingTemplate* type = buttonThing(button);
            if (button != nullptr && button->definition().command == GUI_COMMAND_UNIT_BUILD && type != nullptr &&
                isHackerTemplate(type))
                return type;
        }
    }
    return nullptr;
}

// Puts idle hackers to work and orders more up to the wanted total. The returned number is the
// living hackers counted before the new orders.
int32_t AICommanderPlayer::manageHackers(int32_t wanted)
{
    static const KindOfType internetCenter = kindNamed("FS_INTERNET_CENTER");
    const GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return 0;
    int32_t count = 0;
    std::vector<Object*> idle;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->getControllingPlayer() != player || object->isEffectivelyDead() || !isMoneyHacker(*object))
            continue;
        ++count;
        // Hackers inside a container are left where they are; only idle ones outside are given
        // something to do.
        if (object->getContainedBy() == nullptr && isIdleUnit(*object))
            idle.push_back(object);
        // Repeated on every call, so a hacker that has just appeared is also kept from being
        // recruited for other tasks.
        if (object->getAI() != nullptr)
            object->getAI()->setRecruitable(false);
    }
    if (!idle.empty()) {
        // Finds the first finished internet centre with room. One centre is filled per call;
        // whoever does not fit hacks outside for now.
        Object* centre = nullptr;
        int32_t room = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && centre == nullptr;
             object = object->getNextObject()) {
            if (object->getControllingPlayer() != player || object->isEffectivelyDead() ||
                object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) ||
                !matchesKind(object->getTemplate(), internetCenter))
                continue;
            const ContainModuleInterface* contain = object->getContain();
            if (contain == nullptr)
                continue;
            const int32_t capacity = contain->getContainMax();
            const auto occupants = static_cast<int32_t>(contain->getContainCount());
            // A capacity of 0 or less counts as no room. With 8 places and 6 taken the room is 2,
            // so of five idle hackers two enter and three start hacking where they stand.
            if (capacity > 0 && occupants < capacity) {
                centre = object;
                room = capacity - occupants;
            }
        }
        std::vector<Object*> entering;
        std::vector<Object*> hacking;
        for (Object* hacker : idle) {
            if (centre != nullptr && room > 0) {
                entering.push_back(hacker);
                --room;
            } else {
                hacking.push_back(hacker);
            }
        }
        // The entering list can only hold hackers when a centre was found, so centre is not null
        // whenever a group comes back.
        if (AIGroup* group = groupOf(entering))
            group->groupEnter(centre, CMD_FROM_AI);
        if (AIGroup* group = groupOf(hacking))
            group->groupHackInternet(CMD_FROM_AI);
    }
    // The wanted number is a total, not an addition, which is why the current count is passed
    // along with it.
    if (count < wanted)
        orderUnitsOfKind([](const ThingTemplate& type) { return isHackerTemplate(&type); }, "hacker", count, wanted);
    return count;
}

// --- The growth step ----------------------------------------------------------------------------

void AICommanderPlayer::updateEconomy()
{
    // One step reads the situation first, then decides on expansion, hackers, income buildings and
    // harvesters in that order, since the later decisions use figures set by the earlier ones, and
    // reports last.
    static const KindOfType cashGenerator = kindNamed("CASH_GENERATOR");
    static const KindOfType supplyCentre = kindNamed("FS_SUPPLY_CENTER");
    static const KindOfType dropZone = kindNamed("FS_SUPPLY_DROPZONE");
    static const KindOfType blackMarket = kindNamed("FS_BLACK_MARKET");
    static const KindOfType internetCenter = kindNamed("FS_INTERNET_CENTER");
    static const KindOfType harvester = kindNamed("HARVESTER");
    GamePlayer* player = owner();
    const uint32_t f = growthFrame();
    if (player == nullptr || TheGameLogic == nullptr || f < m_nextEconomyFrame)
        return;
    // Set before any work, so the step runs at most once every 150 frames however it ends.
    m_nextEconomyFrame = f + ECONOMY_INTERVAL;
    const int32_t index = player->getPlayerIndex();

    // The situation and the gather rate.
    int32_t centres = 0;
    int32_t active = 0;
    const float stock = supplyStockNearCenters(*player, centres, active);
    const int32_t cash = money();
    // A sample starts on the first step and again whenever the stock has risen, for instance
    // because another source came into reach of a centre. Measuring across a rise would hide what
    // was gathered or even give a negative rate.
    if (m_supplySampleFrame == 0 || stock > m_supplySampleStock) {
        m_supplySampleFrame = f;
        m_supplySampleStock = stock;
    } else if (f - m_supplySampleFrame >= SAMPLE_FRAMES) {
        // The fall in stock scaled to a minute: from 40000 to 34000 in 1800 frames is 6000 a
        // minute. The division is by the real span, since the step need not land exactly on 1800
        // frames.
        const float rate = (m_supplySampleStock - stock) * 1800.0f / static_cast<float>(f - m_supplySampleFrame);
        // Averaged with the old rate to smooth it, so 6000 after 4000 gives 5000. With no positive
        // old rate the new one is taken as it is.
        m_gatherRate = m_gatherRate > 0.0f ? (rate + m_gatherRate) / 2.0f : rate;
        m_supplySampleFrame = f;
        m_supplySampleStock = stock;
    }
    // The test for a rate below 1 also keeps the division from running on zero. A stock of 34000
    // at 5000 a minute lasts 6.8 minutes.
    const float minutesLeft = m_gatherRate < 1.0f ? NO_SUPPLY_END : std::min(stock / m_gatherRate, NO_SUPPLY_END);
    const bool scarce =
        f >= SCARCE_FROM_FRAME && (stock < SCARCE_STOCK || minutesLeft <= SCARCE_MINUTES || f >= ALWAYS_SCARCE_FRAME);
    // Unlike scarce this has no earliest frame, so it can hold early in the game, also for a
    // player with no centre and thus no stock.
    const bool veryLow = stock < VERY_LOW_STOCK;
    const PlannerResult& plan = m_planner.appliedResult();
    // A forecast defeat counts only with a valid plan that saw enemy strength, after the grace
    // period, and against an enemy that is not turtling.
    const bool losing = m_planner.isResultValid() && plan.enemyHealth > 0 && plan.fieldWinner == 1 &&
                        plan.fieldRatio < LOSING_RATIO && isGracePeriodOver(f) && !m_enemyTurtles;
    const bool growthOn = !isFeatureOff(FEATURE_GROWTH);
    // The gate for voluntary spending. Orders made out of scarcity do not ask for it, so the
    // commander still replaces a failing income while under pressure.
    const bool invest = ownBaseThreat() < THREAT_LIMIT && !losing && !m_enemyRushes && growthOn;
    // During the grace period the clock already stands at its end: at frame 3000 with grace until
    // 18000 the clock is 18000 and the thresholds on it are met at once. Scarcity is still judged
    // by the real frame.
    const uint32_t graceEnd = TheGameLogic->getGraceEndFrame();
    const uint32_t clock = graceEnd > f ? graceEnd : f;

    // Expansion to a new supply source.
    const ThingTemplate* centreType =
        clock >= 2700 && f >= m_nextExpansionFrame ? findDozerBuildable(supplyCentre) : nullptr;
    // Set only when investing is allowed, no priority order is open, the money margin holds, and a
    // large and lightly guarded source exists.
    bool rich = false;
    if (invest && centreType != nullptr && centreType->isKindOf(cashGenerator) && !hasOpenPriorityOrder() &&
        freeMoney() - costOf(*centreType, *player) >= EXPANSION_MONEY_MARGIN) {
        if (const Object* source = findSupplySource(RICH_SOURCE)) {
            const int32_t boxes = boxesIn(*source);
            // Checks the found source again in money: at 75 a box, 107 boxes (8025) pass and 106
            // (7950) do not. The -1 of a source without a warehouse is ruled out first.
            rich = boxes >= 0 && static_cast<float>(boxes) * valuePerBox() >= static_cast<float>(RICH_SOURCE) &&
                   enemyValueNear(*player, *source->getPosition(), RICH_SOURCE_GUARD) < RICH_SOURCE_GUARD;
        }
    }
    // Either reason is enough: a low stock from frame 14400 on, which does not need invest, or a
    // rich source, which does.
    if (f >= m_nextExpansionFrame && ((f >= SCARCE_FROM_FRAME && stock < EXPANSION_STOCK) || rich)) {
        // The pause begins with the attempt, so an expansion that could not be ordered also waits
        // before the next try.
        m_nextExpansionFrame = f + (rich ? RICH_EXPANSION_PAUSE : EXPANSION_PAUSE);
        const ThingTemplate* type = findDozerBuildable(supplyCentre);
        bool pending = false;
        // Looks for a priority entry for a supply centre that has rebuilds left but no standing
        // object, that is, an expansion already ordered. A second order on top of it would tie up
        // money twice.
        for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr && !pending;
             entry = entry->getNext())
            pending = entry->priorityBuild && entry->numRebuilds != 0 &&
                      (entry->objectID == INVALID_ID || TheGameLogic->findObjectByID(entry->objectID) == nullptr) &&
                      matchesKind(findThing(entry->templateName), supplyCentre);
        if (type != nullptr && type->isKindOf(cashGenerator) && !pending) {
            // The outcome is read from this count before and after the order, so only an order
            // that really raised it is logged and added to m_economyOrders.
            const int32_t before = countOwnedAndOrdered(type);
            // Has to be read before buildBySupplies, which may change the list; recordBuildOrder
            // needs the earlier head.
            const BuildListInfo* previousHead = player->getBuildList();
            buildBySupplies(rich ? RICH_SOURCE : SCARCE_SOURCE, type->getName());
            recordBuildOrder(previousHead);
            if (countOwnedAndOrdered(type) > before) {
                ++m_economyOrders;
                writeOpponentLine<223>("KIWIRTSCHAFT %d spieler %d ausbau %s vorrat %.0f zentren %d grund %s",
                                       static_cast<int32_t>(f), index, type->getName().str(), stock, centres,
                                       rich ? "wachstum" : "knapp");
            }
        }
    }

    // The hackers wanted (H) and their cap (W).
    int32_t hackersWanted = 0;
    const ThingTemplate* hackerType = nullptr;
    // Before clock 7200 the base number stays 0. The type is still looked up from 1800 on, which
    // lets the payback rule below ask for hackers early.
    if (clock < 7200) {
        if (clock >= 1800)
            hackerType = findHackerTemplate();
    } else {
        // The base number rises with the clock and with need. At clock 20000 with scarce but not
        // very low supply, one active source and no centre it is 8 + 2 + 4 = 14.
        if (clock >= 18000)
            hackersWanted = veryLow ? 11 : (scarce ? 8 : 5);
        else
            hackersWanted = veryLow ? 9 : (scarce ? 6 : 3);
        if (active <= 1)
            hackersWanted += 2;
        if (centres == 0)
            hackersWanted += 4;
        hackerType = findHackerTemplate();
    }
    // Owning an internet centre selects the faster cash delay in the estimate. The search is
    // skipped when no hacker type is known.
    bool ownsCentre = false;
    if (hackerType != nullptr)
        for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr && !ownsCentre;
             object = object->getNextObject())
            ownsCentre = object->getControllingPlayer() == player && !object->isEffectivelyDead() &&
                         matchesKind(object->getTemplate(), internetCenter);
    const HackerIncome income = hackerIncome(hackerType, *player, ownsCentre);
    int32_t hackerCap = HACKER_CAP;
    // hackerIncome sets valid only after its null check, so hackerType can be dereferenced here.
    // At a cost of 600 and 150 a minute the price is back in 4 minutes, well within the limit of
    // 12.
    if (income.valid != 0 && income.perMinute[0] > 0.0f && invest &&
        static_cast<float>(costOf(*hackerType, *player)) / income.perMinute[0] <= HACKER_PAYBACK_MINUTES) {
        // Two hackers at clock 1800 and one more for each further minute: clock 10800 gives 9000 /
        // 1800 + 2 = 7. The limit of 20 is reached at clock 34200.
        const int32_t byClock = std::min((static_cast<int32_t>(clock) - 1800) / 1800 + 2, HACKER_COUNT_LIMIT);
        hackersWanted = std::max(hackersWanted, byClock);
        // The cap follows the clock-based number upward but does not drop below 14.
        hackerCap = std::max(HACKER_CAP, byClock);
    }
    bool leadHolds = false;
    // The lead: hackers need time to reach elite rank, so they have to be started before the
    // supply is gone if their income is to take over from it.
    if (f >= LEAD_FROM_FRAME && income.valid != 0 && income.perMinute[2] > 0.0f && m_gatherRate > 0.0f) {
        const float eliteMinutes = static_cast<float>(income.framesToElite) / 1800.0f;
        // Enough elite hackers to match the gather rate, rounded up: 5000 / 600 is 8.33, which
        // with 0.999 added is cut to 9.
        const int32_t need = std::min(static_cast<int32_t>(m_gatherRate / income.perMinute[2] + 0.999f), HACKER_CAP);
        // Starts when the way to elite plus two minutes of margin is at least as long as the
        // supply lasts: 5 + 2 is not less than 6.8, so it holds.
        if (veryLow || eliteMinutes + 2.0f >= minutesLeft) {
            leadHolds = true;
            // Logged only when the lead begins; m_hackerLeadActive still has the previous step's
            // value here and is updated after this block.
            if (!m_hackerLeadActive)
                writeOpponentLine<255>(
                    "KIWIRTSCHAFT %d spieler %d vorlauf restzeit_min %.1f sammelrate %.0f elite_min %.1f ertrag_elite %.0f bedarf %d",
                    static_cast<int32_t>(f), index, minutesLeft, m_gatherRate, eliteMinutes, income.perMinute[2], need);
            hackersWanted = std::max(hackersWanted, need);
        }
    }
    m_hackerLeadActive = leadHolds;
    // Capped first, then scaled by the difficulty and rounded to nearest: 14 at a factor of 0.8
    // gives 11.2 and so 11. A factor above 1 can therefore lead past the cap.
    if (hackersWanted > 0)
        hackersWanted = static_cast<int32_t>(
            static_cast<float>(std::min(hackersWanted, hackerCap)) * difficultyParameters().economyFactor + 0.5f);

    // The special income buildings.
    const char* reason = scarce ? "knapp" : "wachstum";
    // Money and open priority orders are asked for anew for each kind, so an order placed for one
    // kind can hold back the kinds after it.
    for (const KindOfType kind : {dropZone, blackMarket, internetCenter}) {
        const ThingTemplate* type = findDozerBuildable(kind);
        if (type == nullptr)
            continue;
        const int32_t cost = costOf(*type, *player);
        // The target from need alone: none without scarcity, otherwise one, and two of the kinds
        // other than the internet centre when the stock is very low. Investing can raise it below
        // but not lower it.
        int32_t target = scarce ? (veryLow && kind != internetCenter ? 2 : 1) : 0;
        if (invest && kind != internetCenter) {
            // Each step keeps a reserve beyond the price: 800 for the first building and 1500 for
            // the second, which also has to wait for clock 10800.
            if (!hasOpenPriorityOrder() && clock >= 5400 && freeMoney() - cost >= 800)
                target = std::max(target, 1);
            if (!hasOpenPriorityOrder() && clock >= 10800 && freeMoney() - cost >= 1500)
                target = std::max(target, 2);
        } else if (invest && !hasOpenPriorityOrder() && clock >= 5400 && hackersWanted > 0 &&
                   freeMoney() - cost >= 800) {
            // One internet centre for every eight hackers wanted, rounded up: 8 give 15 / 8 = 1
            // and 9 give 16 / 8 = 2.
            target = std::max(target, (hackersWanted + 7) / 8);
        }
        // Orders still open are part of the count, so the next step does not order the same
        // building again while it waits to be built.
        const int32_t count = countOwnedAndOrdered(type);
        if (count < target && placeNearBase(type)) {
            ++m_economyOrders;
            writeOpponentLine<255>("KIWIRTSCHAFT %d spieler %d bau %s bestand %d ziel %d vorrat %.0f grund %s",
                                   static_cast<int32_t>(f), index, type->getName().str(), count, target, stock, reason);
        }
    }

    // Harvesters, then the hackers beyond the build list's money.
    int32_t harvesters = 0;
    // The lowest start money class begins with harvesters at frame 1800, the others at 3600. The
    // count stays 0 before that, also in the report.
    if (f >= (startMoneyClass() == 0 ? 1800u : 3600u)) {
        for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getControllingPlayer() == player && object->hasKindOf(harvester) &&
                !object->isEffectivelyDead())
                ++harvesters;
        // Two for each active source and one spare, but at most three for each centre: two sources
        // at one centre give min(5, 3) = 3.
        const int32_t wanted = std::min(2 * active + 1, 3 * centres);
        if (centres > 0 && active > 0 && harvesters < wanted)
            orderUnitsOfKind([](const ThingTemplate& type) { return type.isKindOf(harvester); }, "sammler", harvesters,
                             wanted);
    }
    // Set only around the hacker orders, so that harvesters ordered above are not held back by it.
    // It has to return to 0 afterwards, or later unit orders would be held to this reserve too.
    m_unitOrderReserve = buildListReserve();
    const int32_t hackers = manageHackers(hackersWanted);
    m_unitOrderReserve = 0;

    // Called from here, the capture moves on at the pace of the growth step, so its time limit is
    // noticed on the next step after it has passed.
    updateTechCapture();

    // Summed from scratch on each step: the cost of the income buildings that are on the list with
    // priority but not standing.
    m_incomeOrderReserve = 0;
    for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        // An entry is open when it has priority, rebuilds left, and either no object yet or one
        // that no longer exists.
        if (!entry->priorityBuild || entry->numRebuilds == 0 ||
            (entry->objectID != INVALID_ID && TheGameLogic->findObjectByID(entry->objectID) != nullptr))
            continue;
        const ThingTemplate* type = findThing(entry->templateName);
        if (type != nullptr && isIncomeBuildingTemplate(type))
            m_incomeOrderReserve += costOf(*type, *player);
    }

    // The reports.
    if (f < m_nextEconomyLogFrame)
        return;
    // Everything from here on only counts and reports; the decisions of the step have been made.
    m_nextEconomyLogFrame = f + ECONOMY_LOG_INTERVAL;
    int32_t incomeBuildings = 0;
    int32_t technology = 0;
    int32_t free = 0;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->isEffectivelyDead())
            continue;
        const ThingTemplate* type = object->getTemplate();
        if (object->getControllingPlayer() == player &&
            (matchesKind(type, dropZone) || matchesKind(type, blackMarket) || matchesKind(type, internetCenter)))
            ++incomeBuildings;
        // Technology is counted across the whole map: the player's own, and unclaimed ones that
        // could still be taken. Buildings held by others appear in neither number.
        if (isTechnology(*object)) {
            if (object->getControllingPlayer() == player)
                ++technology;
            else if (isUnclaimed(*object, *player))
                ++free;
        }
    }
    if (!isFeatureOff(FEATURE_BUDGET)) {
        // The cash was read at the start of the step and the reserve is read now, so the free
        // figure can differ from freeMoney() and can be negative.
        const int32_t reserve = buildListReserve();
        writeOpponentLine<191>("KIHAUSHALT %d spieler %d geld %d basis %d frei %d vorrang_offen %d",
                               static_cast<int32_t>(f), index, cash, reserve, cash - reserve,
                               hasOpenPriorityOrder() ? 1 : 0);
    }
    writeOpponentLine<383>(
        "KIWIRTSCHAFT %d spieler %d lage vorrat %.0f zentren %d geld %d hacker %d sammler %d bedarf %d einnahmebauten %d "
        "technik %d frei %d sammelrate %.0f restzeit_min %.1f investieren %d",
        static_cast<int32_t>(f), index, stock, centres, cash, hackers, harvesters, m_incomeOrderReserve,
        incomeBuildings, technology, free, m_gatherRate, minutesLeft, invest ? 1 : 0);
}

// --- The technology capture ---------------------------------------------------------------------

void AICommanderPlayer::updateTechCapture()
{
    static const KindOfType infantry = kindNamed("INFANTRY");
    GamePlayer* player = owner();
    const uint32_t f = growthFrame();
    const bool growthOn = !isFeatureOff(FEATURE_GROWTH);
    // Distances to targets are measured from the base centre, so nothing starts until that is
    // known.
    if (player == nullptr || TheGameLogic == nullptr ||
        f < (growthOn ? CAPTURE_FROM_FRAME : CAPTURE_FROM_FRAME_WITHOUT_GROWTH) || !m_baseCenterValid)
        return;
    const int32_t index = player->getPlayerIndex();
    // A set target id means a capture is under way. This block then either waits or closes it and
    // returns, so there is one capture at a time and the next search falls to a later call.
    if (m_captureTargetId != INVALID_ID) {
        const Object* target = objectById(m_captureTargetId);
        Object* unit = objectById(m_captureUnitId);
        const char* outcome = "ziel_weg";
        // Ownership is tested first, so the capture counts as a success even when the unit was
        // lost after it was done.
        if (target != nullptr && target->getControllingPlayer() == player) {
            outcome = "eingenommen";
            ++m_captureCount;
        } else if (target != nullptr && !target->isEffectivelyDead()) {
            // The target still stands uncaptured: give up if the unit is gone, wait while the time
            // lasts, otherwise end it as timed out.
            if (!isAlive(unit))
                outcome = "einheit_weg";
            else if (f - m_captureStartFrame <= CAPTURE_FRAMES)
                return;
            else
                outcome = "zeit";
        }
        // Undoes the block set when the capture was ordered; without this a surviving unit would
        // stay closed to recruiting.
        if (isAlive(unit) && unit->getAI() != nullptr)
            unit->getAI()->setRecruitable(true);
        writeOpponentLine<191>("KIWIRTSCHAFT %d spieler %d technik_ende %s dauer %u", static_cast<int32_t>(f), index,
                               outcome, (f - m_captureStartFrame) / 30u);
        m_captureUnitId = INVALID_ID;
        m_captureTargetId = INVALID_ID;
        return;
    }

    // The target: a paying one first while growing, then the nearest.
    const float radius = growthOn ? CAPTURE_RADIUS : CAPTURE_RADIUS_WITHOUT_GROWTH;
    Object* target = nullptr;
    bool targetPays = false;
    float targetDistance = 0.0f;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (!isTechnology(*object) || object->isEffectivelyDead() || object->getControllingPlayer() == player ||
            !isUnclaimed(*object, *player))
            continue;
        const float distance = LogicHelpers::distanceSquared2D(*object->getPosition(), m_baseCenter);
        if (distance > radius * radius)
            continue;
        // With growth switched off nothing counts as paying, so the choice below falls back to
        // distance alone.
        const bool pays =
            growthOn && object->getTemplate() != nullptr && hasModuleNamed(*object->getTemplate(), "AutoDepositUpdate");
        // Paying outranks distance: a paying building 3000 away beats another at 500. Between two
        // of the same sort the nearer one wins.
        const bool taken =
            target == nullptr || (pays && !targetPays) || (pays == targetPays && distance < targetDistance);
        // The guard is asked about only for a building that would win. A guarded one is skipped
        // without displacing the best found so far.
        if (!taken || enemyValueNear(*player, *object->getPosition(), CAPTURE_GUARD_RADIUS) >= CAPTURE_GUARD_VALUE)
            continue;
        target = object;
        targetPays = pays;
        targetDistance = distance;
    }
    if (target == nullptr)
        return;

    // The unit: the nearest idle infantry whose capture button it may use now.
    static const int32_t captureType = infantryCaptureType();
    // One pass finds two things: the nearest unit able to capture now and, in case there is none,
    // the upgrade that a unit's capture button is waiting for.
    Object* unit = nullptr;
    const CommandButton* unitButton = nullptr;
    float unitDistance = 0.0f;
    const UpgradeTemplate* upgrade = nullptr;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->getControllingPlayer() != player || !object->hasKindOf(infantry) ||
            !isAvailableCombatUnit(*object) || !isIdleUnit(*object))
            continue;
        const CommandSet* set = findLogicCommandSet(object->getCommandSetString());
        const CommandButton* button = nullptr;
        // Stops at the first capture button, usable or not; whether it can be used is decided
        // afterwards.
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT && button == nullptr; ++slot) {
            const CommandButton* candidate = set->buttonAt(slot);
            const SpecialPowerTemplate* power =
                candidate != nullptr && candidate->definition().command == GUI_COMMAND_SPECIAL_POWER
                    ? candidate->definition().specialPower
                    : nullptr;
            if (power != nullptr && power->getSpecialPowerType() == captureType)
                button = candidate;
        }
        if (button == nullptr)
            continue;
        if (isButtonUsable(button, object)) {
            const float distance = LogicHelpers::distanceSquared2D(*object->getPosition(), *target->getPosition());
            if (unit == nullptr || distance < unitDistance) {
                unit = object;
                unitButton = button;
                unitDistance = distance;
            }
        } else if (upgrade == nullptr && (button->definition().options & NEED_UPGRADE) != 0) {
            upgrade = button->definition().upgradeTemplate;
        }
    }
    // The unit is closed to recruiting before the order goes out, so that it is not drawn into an
    // attack on its way. The ids and the start frame let later calls follow it.
    if (unit != nullptr) {
        if (unit->getAI() != nullptr)
            unit->getAI()->setRecruitable(false);
        unit->doCommandButtonAtObject(unitButton, target, CMD_FROM_AI);
        m_captureUnitId = unit->getID();
        m_captureTargetId = target->getID();
        m_captureStartFrame = f;
        writeOpponentLine<255>("KIWIRTSCHAFT %d spieler %d technik %s einheit %s ort %.0f %.0f",
                               static_cast<int32_t>(f), index, nameOf(*target), nameOf(*unit), target->getPosition()->x,
                               target->getPosition()->y);
        return;
    }
    // Reached only when no unit can capture. The upgrade must belong to the player as a whole, be
    // neither owned nor in production, and leave 300 over: one costing 1000 needs 1300.
    if (upgrade == nullptr || upgrade->getUpgradeType() != UPGRADE_TYPE_PLAYER || player->hasUpgradeComplete(upgrade) ||
        player->hasUpgradeInProduction(upgrade) || money() < upgrade->getBuildCost() + CAPTURE_UPGRADE_MARGIN)
        return;
    buildUpgrade(upgrade->getUpgradeName());
    // Success is read from the player's state after the call, so the line is written only when
    // production really began.
    if (player->hasUpgradeInProduction(upgrade))
        writeOpponentLine<191>("KIWIRTSCHAFT %d spieler %d technik_upgrade %s", static_cast<int32_t>(f), index,
                               upgrade->getUpgradeName().str());
}

// --- The raid -----------------------------------------------------------------------------------

bool AICommanderPlayer::isRaidVictim(const Player* player) const
{
    return isValidEnemy(player);
}

// Counts the raid's own living riders inside its own transport. Riders on foot or in another
// container do not count, nor do passengers from outside the raid.
int32_t AICommanderPlayer::ridersAboard() const
{
    const Object* transport = objectById(m_raidTransportId);
    if (transport == nullptr)
        return 0;
    int32_t aboard = 0;
    for (ObjectID id : m_raidRiders) {
        const Object* rider = objectById(id);
        if (isAlive(rider) && rider->getContainedBy() == transport)
            ++aboard;
    }
    return aboard;
}

// Goes through the usable build buttons of all the player's factories and keeps the cheapest
// fitting transport and the best rider. The two may come from different factories, so each is
// remembered with its own.
bool AICommanderPlayer::chooseRaidTypes(RaidChoice& choice) const
{
    static const KindOfType structure = kindNamed("STRUCTURE");
    static const KindOfType transportKind = kindNamed("TRANSPORT");
    static const KindOfType vehicle = kindNamed("VEHICLE");
    static const KindOfType aircraft = kindNamed("AIRCRAFT");
    static const KindOfType infantry = kindNamed("INFANTRY");
    // Built once on first use. It removes infantry types that also carry a kind unfit for riding
    // along and firing.
    static const KindOfMaskType excluded = [] {
        KindOfMaskType mask;
        for (const char* name :
             {"DOZER", "HARVESTER", "DRONE", "AIRCRAFT", "TRANSPORT", "PROJECTILE", "IGNORED_IN_GUI"})
            mask.set(kindNamed(name));
        return mask;
    }();
    // Cleared first, so that a failed search does not leave the caller with an older choice.
    choice = RaidChoice{};
    const GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return false;
    int32_t transportCost = 0;
    float riderScore = 0.0f;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        // Only structures with a production update are taken; startRaid depends on this when it
        // uses that interface without testing it.
        if (object->getControllingPlayer() != player || !object->hasKindOf(structure) || object->isEffectivelyDead() ||
            object->findProductionUpdate() == nullptr)
            continue;
        const CommandSet* set = findLogicCommandSet(object->getCommandSetString());
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const ThingTemplate* type = buttonThing(button);
            if (button == nullptr || button->definition().command != GUI_COMMAND_UNIT_BUILD || type == nullptr ||
                !isButtonUsable(button, object))
                continue;
            const int32_t cost = costOf(*type, *player);
            if (type->isKindOf(transportKind) && type->isKindOf(vehicle) && !type->isKindOf(aircraft)) {
                const auto* data =
                    dynamic_cast<const TransportContainModuleData*>(moduleDataNamed(*type, "TransportContain"));
                // A raid fights from inside the vehicle, so passengers must be allowed to fire and
                // at least three slots must exist.
                if (data == nullptr || !data->passengersAllowedToFire || data->slots < RAID_MIN_SLOTS)
                    continue;
                // A strict comparison, so of two equally cheap transports the one found first
                // stays.
                if (choice.transport == nullptr || cost < transportCost) {
                    choice.transport = type;
                    choice.transportFactory = object;
                    choice.slots = data->slots;
                    transportCost = cost;
                }
                continue;
            }
            if (!type->isKindOf(infantry) || type->getKindOf().anyIntersectionWith(excluded) ||
                isHackerTemplate(type) || !type->canPossiblyHaveAnyWeapon())
                continue;
            const int32_t typeIndex = m_planner.typeIndexOf(type);
            // The planner's score against the enemy comes first. Where it gives nothing, damage
            // per cost stands in, strongly scaled down; a type scoring 0 both ways is not taken.
            float score = m_planner.counterScore(typeIndex);
            if (score <= 0.0f && cost > 0)
                score =
                    bestGroundDamage(m_planner.typeTable(), typeIndex) * RIDER_DAMAGE_WEIGHT / static_cast<float>(cost);
            if (score > 0.0f && (choice.rider == nullptr || score > riderScore)) {
                choice.rider = type;
                choice.riderFactory = object;
                riderScore = score;
            }
        }
    }
    if (choice.transport == nullptr || choice.rider == nullptr)
        return false;
    // As many riders as fit, at most five: 8 slots for riders of size 1 give 5, and 5 slots for
    // size 2 give 2. The lower bound of 1 guards the division. A rider larger than the transport
    // gives 0 and no raid.
    choice.riders =
        std::min(choice.slots / std::max<int32_t>(choice.rider->getRawTransportSlotCount(), 1), RAID_MAX_RIDERS);
    return choice.riders > 0;
}

bool AICommanderPlayer::startRaid()
{
    GamePlayer* player = owner();
    RaidChoice choice;
    if (player == nullptr || TheBuildAssistant == nullptr || !chooseRaidTypes(choice))
        return false;
    // The whole raid is priced before anything is queued: five riders at 300 and a transport at
    // 700 make 2200, so 2700 must be free.
    const int32_t planned = costOf(*choice.rider, *player) * choice.riders + costOf(*choice.transport, *player);
    if (freeMoney() - planned < RAID_MONEY_MARGIN)
        return false;
    ProductionUpdateInterface* transportFactory = choice.transportFactory->findProductionUpdate();
    // The transport is queued first, and if that fails the raid is dropped before money goes into
    // riders that would have nothing to ride in.
    if (TheBuildAssistant->canMakeUnit(choice.transportFactory, choice.transport) != BuildAssistant::CANMAKE_OK ||
        !transportFactory->queueCreateUnit(choice.transport, transportFactory->requestUniqueUnitID()))
        return false;
    ProductionUpdateInterface* riderFactory = choice.riderFactory->findProductionUpdate();
    int32_t queued = 0;
    // Permission is asked again before each rider, since every unit queued can change the answer.
    // Stopping early is fine; the raid goes on with fewer.
    while (queued < choice.riders &&
           TheBuildAssistant->canMakeUnit(choice.riderFactory, choice.rider) == BuildAssistant::CANMAKE_OK &&
           riderFactory->queueCreateUnit(choice.rider, riderFactory->requestUniqueUnitID()))
        ++queued;
    // The units do not exist yet, so their type names are kept and gatherRaid recognises them by
    // name once they appear.
    m_raidTransportTemplate = choice.transport->getName();
    m_raidRiderTemplate = choice.rider->getName();
    // At least one rider is awaited even if none could be queued; an idle unit of that type
    // already at the base can fill the place.
    m_raidRidersWanted = std::max(queued, 1);
    // The states are 0 for no raid running, 1 gathering, 2 under way and 3 returning; updateRaid
    // picks the step by this number. The state frame starts anew with each change, as the time
    // limits count from it.
    m_raidState = 1;
    m_raidStateFrame = growthFrame();
    writeOpponentLine<255>("KIUEBERFALL %d spieler %d bau transport %s fahrer %s anzahl %d kosten %d",
                           static_cast<int32_t>(m_raidStateFrame), player->getPlayerIndex(),
                           m_raidTransportTemplate.str(), m_raidRiderTemplate.str(), queued, planned);
    return true;
}

void AICommanderPlayer::launchRaid(int32_t aboard)
{
    m_raidState = 2;
    m_raidStateFrame = growthFrame();
    // Cleared so that runRaid picks a target for this run and does not carry on with one from an
    // earlier run.
    m_raidTargetObjectId = INVALID_ID;
    ++m_raidCount;
    writeOpponentLine<127>("KIUEBERFALL %d spieler %d los fahrer %d", static_cast<int32_t>(m_raidStateFrame),
                           owner()->getPlayerIndex(), aboard);
}

void AICommanderPlayer::gatherRaid()
{
    GamePlayer* player = owner();
    const uint32_t now = growthFrame();
    // Tested first, because the boarding order further down uses the transport without a null
    // check.
    if (m_raidTransportId != INVALID_ID && !isAlive(objectById(m_raidTransportId))) {
        endRaid("verloren");
        return;
    }
    const float reach = m_baseRadius + RAID_BASE_REACH;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        // Only idle units on foot that have no other assignment are taken, so the raid does not
        // pull anyone out of a running task.
        if (object->getControllingPlayer() != player || object->isEffectivelyDead() ||
            object->getContainedBy() != nullptr || !isIdleUnit(*object) || isAssignedUnit(object->getID()))
            continue;
        if (m_baseCenterValid && LogicHelpers::distanceSquared2D(*object->getPosition(), m_baseCenter) > reach * reach)
            continue;
        if (object->getTemplate() == nullptr || object->getAI() == nullptr)
            continue;
        // Matched by type name, so an idle unit of the same type standing near the base serves as
        // well as the one that was queued.
        const AsciiString& name = object->getTemplate()->getName();
        if (m_raidTransportId == INVALID_ID && !m_raidTransportTemplate.isEmpty() && name == m_raidTransportTemplate) {
            m_raidTransportId = object->getID();
        } else if (static_cast<int32_t>(m_raidRiders.size()) < m_raidRidersWanted && !m_raidRiderTemplate.isEmpty() &&
                   name == m_raidRiderTemplate) {
            m_raidRiders.push_back(object->getID());
        } else {
            continue;
        }
        // A unit taken for the raid changes to the default team and is closed to recruiting, so
        // that its former team no longer counts on it.
        if (object->getTeam() != player->getDefaultTeam())
            object->setTeam(player->getDefaultTeam());
        object->getAI()->setRecruitable(false);
    }
    // Riders may already have been collected at this point, but without a transport there is
    // nothing to board; the raid waits until its time is up.
    if (m_raidTransportId == INVALID_ID) {
        if (now - m_raidStateFrame > RAID_GATHER_FRAMES)
            endRaid("sammeln_zeit");
        return;
    }
    Object* transport = objectById(m_raidTransportId);
    std::vector<Object*> boarding;
    for (ObjectID id : m_raidRiders) {
        Object* rider = objectById(id);
        // Riders that are already walking to the transport are not idle and get no second order,
        // so their boarding is not restarted on each call.
        if (isAlive(rider) && rider->getContainedBy() == nullptr && isIdleUnit(*rider))
            boarding.push_back(rider);
    }
    if (AIGroup* group = groupOf(boarding))
        group->groupEnter(transport, CMD_FROM_AI);
    const int32_t aboard = ridersAboard();
    // A full load leaves at once. When the time is up a partial load leaves too, for example 3 of
    // 5, and only an empty transport ends the raid.
    if (aboard < m_raidRidersWanted) {
        if (now - m_raidStateFrame <= RAID_GATHER_FRAMES)
            return;
        if (aboard == 0) {
            endRaid("sammeln_zeit");
            return;
        }
    }
    launchRaid(aboard);
}

void AICommanderPlayer::runRaid()
{
    GamePlayer* player = owner();
    const uint32_t now = growthFrame();
    // The reasons to break off come before the choice of a target: lost, below half health, nobody
    // left aboard, out of time. The raid therefore turns back even when a target is at hand.
    Object* transport = objectById(m_raidTransportId);
    if (!isAlive(transport)) {
        endRaid("verloren");
        return;
    }
    const BodyModuleInterface* body = transport->getBodyModule();
    if (body != nullptr && body->getMaxHealth() > 0.0f && body->getHealth() < body->getMaxHealth() / 2.0f) {
        retreatRaid("beschaedigt");
        return;
    }
    if (ridersAboard() == 0) {
        retreatRaid("leer");
        return;
    }
    if (now - m_raidStateFrame > RAID_UNDERWAY_FRAMES) {
        retreatRaid("zeit");
        return;
    }
    const PlannerResult& plan = m_planner.appliedResult();
    // The plan must rest on input from after the launch; an older one may describe a situation
    // without this raid and is ignored here.
    const bool counts = m_planner.isResultValid() && plan.inputFrame >= m_raidStateFrame;
    if (counts && plan.raidLocalEnemyHealth > 0 && plan.raidPlaceWinner == 1) {
        retreatRaid("prognose");
        return;
    }
    // A target may have fallen or become the player's own since it was chosen; in both cases it
    // has to be replaced.
    const auto usable = [player](const Object* object) {
        return isAlive(object) && object->getControllingPlayer() != player;
    };
    Object* target = objectById(m_raidTargetObjectId);
    // An idle transport is sent again even if its target has not changed.
    bool order = isIdleUnit(*transport);
    bool beaconTarget = false;
    const int32_t index = player->getPlayerIndex();
    // The beacon's enemy is looked up only when a beacon is being followed; otherwise victim stays
    // null and the planner chooses.
    const Player* victim = m_followBeaconFrame != 0 && m_followBeaconEnemy >= 0 && ThePlayerList != nullptr
                               ? ThePlayerList->getNthPlayer(m_followBeaconEnemy)
                               : nullptr;
    Coord3D sighting{};
    ObjectID sightingId = INVALID_ID;
    if (victim != nullptr && isRaidVictim(victim) && findSightingNearBeacon(*victim, sighting, sightingId)) {
        Object* seen = objectById(sightingId);
        // The sighting may be out of date, so the object must still be alive and still belong to
        // that enemy.
        if (isAlive(seen) && seen->getControllingPlayer() == victim) {
            // Set even when the target stays the same, because it keeps the planner's choice below
            // from replacing a beacon target.
            beaconTarget = true;
            if (sightingId != m_raidTargetObjectId) {
                target = seen;
                m_raidTargetObjectId = sightingId;
                m_raidTargetFrame = now;
                order = true;
                writeOpponentLine<191>("KIUEBERFALL %d spieler %d ziel %s id %d markierung", static_cast<int32_t>(now),
                                       index, nameOf(*seen), static_cast<int32_t>(sightingId));
            }
        }
    }
    // A target that is still good is kept for at least 450 frames, so that the transport does not
    // swing back and forth between changing plans.
    if (!beaconTarget && counts && plan.raidChoiceId != 0 && plan.raidChoiceId != m_raidTargetObjectId &&
        (!usable(target) || now - m_raidTargetFrame >= RAID_TARGET_FRAMES)) {
        Object* chosen = objectById(static_cast<ObjectID>(plan.raidChoiceId));
        if (isAlive(chosen)) {
            target = chosen;
            m_raidTargetObjectId = chosen->getID();
            m_raidTargetFrame = now;
            order = true;
            writeOpponentLine<223>("KIUEBERFALL %d spieler %d ziel %s id %d sieger %d verhaeltnis %.2f",
                                   static_cast<int32_t>(now), index, nameOf(*chosen),
                                   static_cast<int32_t>(chosen->getID()), plan.raidChoiceWinner, plan.raidChoiceRatio);
        }
    }
    // The move is ordered only for a new target or an idle transport; repeating it on every call
    // would keep restarting the advance.
    if (usable(target)) {
        if (order)
            if (AIGroup* group = groupOf(transport))
                group->groupAttackMoveToPosition(*target->getPosition(), AIGroup::UNLIMITED_SHOTS, CMD_FROM_AI);
        return;
    }
    // Goes home only when a current plan says there is no target. Without such a plan the raid
    // waits for one, within its time limit.
    if (!beaconTarget && counts && plan.raidChoiceId == 0)
        retreatRaid("kein_ziel");
}

void AICommanderPlayer::retreatRaid(const char* reason)
{
    // The riders stay aboard on the way back; the return gets its own time limit from the new
    // state frame.
    m_raidState = 3;
    m_raidStateFrame = growthFrame();
    m_raidTargetObjectId = INVALID_ID;
    Object* transport = objectById(m_raidTransportId);
    if (transport != nullptr && m_baseCenterValid)
        if (AIGroup* group = groupOf(transport))
            group->groupMoveToPosition(m_baseCenter, false, CMD_FROM_AI);
    writeOpponentLine<127>("KIUEBERFALL %d spieler %d rueckzug %s", static_cast<int32_t>(m_raidStateFrame),
                           owner()->getPlayerIndex(), reason);
}

void AICommanderPlayer::returnRaid()
{
    const uint32_t now = growthFrame();
    Object* transport = objectById(m_raidTransportId);
    if (!isAlive(transport)) {
        endRaid("verloren");
        return;
    }
    const float reach = m_baseRadius + RAID_HOME_REACH;
    // Still on the way: outside the home circle and within the time. An idle transport is sent
    // again. Without a known base centre, or once the time is up, the raid counts as home.
    if (m_baseCenterValid && LogicHelpers::distanceSquared2D(*transport->getPosition(), m_baseCenter) > reach * reach &&
        now - m_raidStateFrame <= RAID_RETURN_FRAMES) {
        if (isIdleUnit(*transport))
            if (AIGroup* group = groupOf(transport))
                group->groupMoveToPosition(m_baseCenter, false, CMD_FROM_AI);
        return;
    }
    // The transport and rider ids are kept, unlike in endRaid, so that updateRaid can send the
    // same group out again after the pause.
    m_raidState = 0;
    m_nextRaidFrame = now + RAID_PAUSE;
    writeOpponentLine<127>("KIUEBERFALL %d spieler %d heim fahrer %d", static_cast<int32_t>(now),
                           owner()->getPlayerIndex(), ridersAboard());
}

void AICommanderPlayer::endRaid(const char* reason)
{
    const uint32_t now = growthFrame();
    Object* transport = objectById(m_raidTransportId);
    // The riders get out while the ids are still set, since ridersAboard works from them; after
    // the clearing below it would count 0.
    if (isAlive(transport) && ridersAboard() > 0)
        if (AIGroup* group = groupOf(transport))
            group->groupEvacuate(CMD_FROM_AI);
    // A copy, so the transport can be added and the whole group handed back in one call before the
    // members are cleared.
    std::vector<ObjectID> released = m_raidRiders;
    if (m_raidTransportId != INVALID_ID)
        released.push_back(m_raidTransportId);
    releaseAttackUnits(released);
    m_raidRiders.clear();
    m_raidState = 0;
    m_raidTransportId = INVALID_ID;
    m_raidTargetObjectId = INVALID_ID;
    // A failed raid waits as long as one that came home, which keeps lost raids from following
    // each other directly.
    m_nextRaidFrame = now + RAID_PAUSE;
    writeOpponentLine<127>("KIUEBERFALL %d spieler %d ende %s", static_cast<int32_t>(now), owner()->getPlayerIndex(),
                           reason);
}

void AICommanderPlayer::updateRaid()
{
    const uint32_t now = growthFrame();
    if (owner() == nullptr || TheGameLogic == nullptr || getDifficulty() == 0 || isFeatureOff(FEATURE_RAID))
        return;
    // One step of the running state per call. Each case returns, so a change of state takes effect
    // on the next call.
    switch (m_raidState) {
    case 1: gatherRaid(); return;
    case 2: runRaid(); return;
    case 3: returnRaid(); return;
    default: break;
    }
    if (now < m_nextRaidFrame || !isGracePeriodOver(now))
        return;
    // A transport left from a raid that came home: with riders still aboard it sets out again at
    // no new cost, otherwise the group is dissolved and the pause begins anew.
    if (m_raidTransportId != INVALID_ID) {
        const int32_t aboard = ridersAboard();
        if (isAlive(objectById(m_raidTransportId)) && aboard > 0)
            launchRaid(aboard);
        else
            endRaid("aufgeloest");
        return;
    }
    // A new raid is built only from frame 3600 on and against a valid current enemy; startRaid
    // still checks types and money and may do nothing.
    if (now >= RAID_FROM_FRAME && isRaidVictim(getCurrentAIEnemy()))
        startRaid();
}
