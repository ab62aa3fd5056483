// The commander's economy: the money it holds back for its build list, the shared operations the
// economy steps count, find, place and order with, the structure steps (detector, the turtle's
// defences, extra war factories, the watch over its own build orders), and production: the unit
// choice at each idle factory, the player upgrades and the producible types for the planner.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cstring>

namespace {

// Frames: the turtle's defences start, the orders' patience, the war factories' starts and targets.
constexpr uint32_t DEFENSE_START_FRAME = 2250;
// With this many remembered sites buildBaseDefenses orders nothing more; a site that is lost and
// dropped frees its slot again.
constexpr std::size_t MAX_DEFENSE_SITES = 4;
constexpr float DEFENSE_REACH_SQUARED = 1600.0f; // 40
// Tolerance for recognising a build list entry by the spot it was ordered at; squared, so it
// compares directly with distanceSquared2D.
constexpr float SAME_PLACE_SQUARED = 1.0f;
// Counted from the last check at which the order could not be paid, not simply from the day it was
// placed; see checkBuildOrders.
constexpr uint32_t ORDER_PATIENCE_FRAMES = 1800;
// At or above this threat to the own base, the detector and the extra war factory are put off. The
// turtle's defences do not look at it.
constexpr float BASE_THREAT_LIMIT = 600.0f;
// Must remain on top of m_unitOrderReserve after paying for a unit in orderUnitsOfKind.
constexpr int32_t UNIT_ORDER_MARGIN = 300;
constexpr int32_t FACTORY_MONEY_MARGIN = 300;
// Extra war factories wait while more than this many frames of the grace period are left.
constexpr uint32_t GRACE_LEFT_FOR_FACTORIES = 7200;
// Used twice: it pulls the opening of the production gate forward, and it lets units be built
// before the grace period has ended.
constexpr uint32_t PRODUCTION_BEFORE_GRACE_END = 5400;
// From this many units of one type on, the type's score and value are divided by three, which
// steers the choice towards a mixed army.
constexpr int32_t SAME_TYPE_DISCOUNT_COUNT = 6;
constexpr int32_t DETECTORS_WANTED = 2;
// Placement rings around the base: factors of its radius, plus a margin; 16 angles each.
constexpr float RING_FACTORS[] = {0.5f, 0.8f, 1.0f, 1.25f};
// Keeps even the innermost ring away from the centre when the base radius is tiny. A radius of 200
// gives rings at 160, 220, 260 and 310.
constexpr float RING_MARGIN = 60.0f;
// Goes with the PI / 8 step in placeNearBase: 16 steps make exactly one full circle, so changing
// one without the other repeats or omits directions.
constexpr int32_t RING_ANGLES = 16;
constexpr uint32_t PLACEMENT_OPTIONS =
    BuildAssistant::TERRAIN_RESTRICTIONS | BuildAssistant::CLEAR_PATH | BuildAssistant::NO_OBJECT_OVERLAP;

// Without game logic the frame is 0, which keeps the steps that wait for a start frame from
// beginning.
uint32_t economyFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Looks the bit up by name at run time. Code that runs per object keeps the result in a
// function-local static, so the lookup happens once there.
KindOfType kindBit(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

bool hasKind(const ThingTemplate& type, const char* name)
{
    return type.isKindOf(kindBit(name));
}

// Case-sensitive search anywhere in the template name, so names with a prefix or suffix around the
// part match too.
bool nameContains(const ThingTemplate& type, const char* part)
{
    const char* name = type.getName().str();
    return name != nullptr && std::strstr(name, part) != nullptr;
}

// The button's object type with its overrides resolved; null without one.
const ThingTemplate* buttonType(const CommandButton* button)
{
    const ThingTemplate* type = button != nullptr ? button->definition().thingTemplate : nullptr;
    return type != nullptr ? type->getFinalOverride() : nullptr;
}

bool isCommand(const CommandButton* button, int32_t command)
{
    return button != nullptr && button->definition().command == command;
}

// Price for this particular player, as a signed number, so that callers can subtract it from their
// money and compare a negative remainder.
int32_t costFor(const ThingTemplate& type, const GamePlayer& player)
{
    return static_cast<int32_t>(type.calcCostForPlayer(&player));
}

// The command set of the player's living object of the kind; null for any other object.
const CommandSet* ownCommandSet(const Object& object, const Player& player, KindOfType kind)
{
    if (object.getControllingPlayer() != &player || !object.hasKindOf(kind) || object.isEffectivelyDead())
        return nullptr;
    return findLogicCommandSet(object.getCommandSetString());
}

// An idle factory of the player: its own living structure with a production interface whose queue
// is empty, and a command set (`set`).
ProductionUpdateInterface* idleFactory(Object& object, const Player& player, const CommandSet*& set)
{
    static const KindOfType structure = kindBit("STRUCTURE");
    // Cleared before the first test, so a caller looping over objects cannot go on with the
    // command set of the previous one when this one is refused.
    set = nullptr;
    if (object.getControllingPlayer() != &player || !object.hasKindOf(structure) || object.isEffectivelyDead())
        return nullptr;
    ProductionUpdateInterface* production = object.findProductionUpdate();
    // One entry in the queue is enough to refuse the factory. The ordering methods therefore add
    // to empty queues and do not pile up orders.
    if (production == nullptr || production->getProductionCount() != 0)
        return nullptr;
    set = findLogicCommandSet(object.getCommandSetString());
    return set != nullptr ? production : nullptr;
}

bool ownsSciences(const CommandButton& button, const Player& player)
{
    const ScienceVec& sciences = button.definition().sciences;
    // A button that asks for no science passes, since all_of is true for an empty list.
    return std::all_of(sciences.begin(), sciences.end(),
                       [&player](ScienceType science) { return player.hasScience(science); });
}

} // namespace

// --- Shared operations --------------------------------------------------------------------------

int32_t AICommanderPlayer::money() const
{
    return owner() != nullptr ? static_cast<int32_t>(owner()->getMoneyAmount()) : 0;
}

int32_t AICommanderPlayer::startMoneyClass()
{
    // Without game information the start counts as the middle class, neither scarce nor rich.
    if (TheGameInfo == nullptr)
        return 1;
    const uint32_t money = startingMoney();
    // Both limits belong to the outer classes: exactly SCARCE_MONEY is 0 and exactly RICH_MONEY is
    // 2.
    if (money <= SCARCE_MONEY)
        return 0;
    return money >= RICH_MONEY ? 2 : 1;
}

// Tests the kind bit first and falls back on other traits for four economy kinds, so a template
// without the bit is still recognised. Other kinds have no fallback. A kind out of range throws
// even when the type is null.
bool AICommanderPlayer::matchesKind(const ThingTemplate* type, int32_t kind)
{
    if (kind < 0 || kind >= KINDOF_COUNT)
        throw ERROR_BUG;
    if (type == nullptr)
        return false;
    if (type->isKindOf(static_cast<KindOfType>(kind)))
        return true;
    static const KindOfType dropZone = kindBit("FS_SUPPLY_DROPZONE");
    static const KindOfType blackMarket = kindBit("FS_BLACK_MARKET");
    static const KindOfType internetCenter = kindBit("FS_INTERNET_CENTER");
    static const KindOfType supplyCenter = kindBit("FS_SUPPLY_CENTER");
    if (kind == dropZone)
        return nameContains(*type, "SupplyDropZone");
    if (kind == blackMarket)
        return nameContains(*type, "BlackMarket");
    if (kind == internetCenter)
        return nameContains(*type, "InternetCenter");
    // The supply centre is recognised by two other bits instead of its name: a structure that also
    // generates cash.
    if (kind == supplyCenter)
        return hasKind(*type, "STRUCTURE") && hasKind(*type, "CASH_GENERATOR");
    return false;
}

bool AICommanderPlayer::isIncomeBuildingTemplate(const ThingTemplate* type)
{
    // A null type needs no check here, because matchesKind answers false for it.
    for (const char* kind : {"FS_SUPPLY_CENTER", "FS_SUPPLY_DROPZONE", "FS_BLACK_MARKET", "FS_INTERNET_CENTER"})
        if (matchesKind(type, kindBit(kind)))
            return true;
    return false;
}

bool AICommanderPlayer::isHackerTemplate(const ThingTemplate* type)
{
    return type != nullptr && (hasKind(*type, "MONEY_HACKER") || nameContains(*type, "Hacker"));
}

bool AICommanderPlayer::isDetectorTemplate(const ThingTemplate* type)
{
    if (type == nullptr)
        return false;
    // Detection is read from the behaviour modules rather than from a kind bit, so units and
    // structures are judged the same way; the module name is compared without regard to case.
    for (const ModuleInfo::Entry& entry : type->getBehaviorModuleInfo().entries())
        if (entry.moduleName.compareNoCase("StealthDetectorUpdate") == 0)
            return true;
    return false;
}

namespace {

// An entry's structure does not stand (no id, or an id naming no object).
bool entryLacksObject(const BuildListInfo& entry)
{
    return entry.objectID == INVALID_ID || TheGameLogic == nullptr ||
           TheGameLogic->findObjectByID(entry.objectID) == nullptr;
}

// Rebuilds left: above 0 or without limit (both are non-zero).
bool entryHasRebuilds(const BuildListInfo& entry)
{
    return entry.numRebuilds != 0;
}

// Open: rebuilds left and no standing structure.
bool isEntryOpen(const BuildListInfo& entry)
{
    return entryHasRebuilds(entry) && entryLacksObject(entry);
}

} // namespace

// Money held back for one entry of the build list, not for the sum of them. The first missing
// priority entry that is no income building decides; failing that, the first missing automatic
// one; else 0. With automatic entries at 800 and 1200 followed by a priority entry at 2000 the
// result is 2000, and without the priority entry it is 800.
int32_t AICommanderPlayer::buildListReserve() const
{
    const GamePlayer* player = owner();
    if (player == nullptr || isFeatureOff(FEATURE_BUDGET))
        return 0;
    // The limit on further structures of a type is only asked when the game was set up with a
    // superweapon limit.
    const bool limited = TheGameLogic != nullptr && TheGameLogic->getSuperweaponLimit() != 0;
    int32_t reserve = 0;
    bool automaticSeen = false;
    for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (entry->objectID != INVALID_ID) {
            const Object* standing = findObject(entry->objectID);
            // A standing structure needs no money. An id that names nothing, or a dead object,
            // leaves the entry in the running as still to be built.
            if (standing != nullptr && !standing->isEffectivelyDead())
                continue;
        }
        const ThingTemplate* type = findThing(entry->templateName);
        // An entry the player cannot build now is passed over; otherwise its price would tie up
        // money that cannot be spent on it.
        if (type == nullptr || !player->canBuild(type) || (limited && !player->canBuildMoreOfType(type)))
            continue;
        // A priority entry for an income building reserves nothing: it fails this test, and the
        // next one admits no priority entries.
        if (entry->priorityBuild && entryHasRebuilds(*entry) && !isIncomeBuildingTemplate(type))
            return costFor(*type, *player);
        // The first automatic entry is only remembered. The loop must run on, since a priority
        // entry further down still takes precedence.
        if (!automaticSeen && !entry->priorityBuild && entry->automaticallyBuild && entryHasRebuilds(*entry)) {
            reserve = costFor(*type, *player);
            automaticSeen = true;
        }
    }
    return reserve;
}

// Acts as a lock for the structure steps: detector, defences and extra war factories place nothing
// new while a priority entry is open. With the budget feature off the answer is false and the lock
// does not hold.
bool AICommanderPlayer::hasOpenPriorityOrder() const
{
    const GamePlayer* player = owner();
    if (player == nullptr || isFeatureOff(FEATURE_BUDGET))
        return false;
    const bool limited = TheGameLogic != nullptr && TheGameLogic->getSuperweaponLimit() != 0;
    for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (!entry->priorityBuild || !isEntryOpen(*entry))
            continue;
        const ThingTemplate* type = findThing(entry->templateName);
        // An entry whose template is not found counts as open too, and so does one the player
        // cannot build at present; only the superweapon limit lets an entry be passed over.
        if (type == nullptr || !limited || player->canBuildMoreOfType(type))
            return true;
    }
    return false;
}

// Adds living objects and open priority entries of the type. An entry whose id still names an
// object is not open, so a structure is not counted once as an object and again as an order.
int32_t AICommanderPlayer::countOwnedAndOrdered(const ThingTemplate* type) const
{
    const GamePlayer* player = owner();
    if (type == nullptr || player == nullptr || TheGameLogic == nullptr)
        return 0;
    int32_t count = 0;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == player && !object->isEffectivelyDead() &&
            object->getTemplate() != nullptr && object->getTemplate()->isSameTypeAs(type))
            ++count;
    // Automatic entries are left out: what the list merely plans does not count as ordered.
    for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr; entry = entry->getNext())
        if (entry->priorityBuild && isEntryOpen(*entry) && entry->templateName == type->getName())
            ++count;
    return count;
}

// Tells whether this object can use the button now: the object is finished, not sold and not
// disabled, the required upgrade is there and the sciences are owned. Money and free queue space
// are for the caller to check.
bool AICommanderPlayer::isButtonUsable(const CommandButton* button, const Object* object) const
{
    const GamePlayer* player = owner();
    if (button == nullptr || object == nullptr || player == nullptr)
        return false;
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || object->testStatus(OBJECT_STATUS_SOLD) ||
        object->isDisabled())
        return false;
    const CommandButtonDefinition& definition = button->definition();
    if ((definition.options & NEED_UPGRADE) != 0 && definition.upgradeTemplate != nullptr) {
        const UpgradeTemplate* upgrade = definition.upgradeTemplate;
        // A player upgrade is looked up at the player, other upgrades at the object itself. Asking
        // the wrong side would keep the button closed although the upgrade was bought.
        const bool present = upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER
                                 ? player->hasUpgradeComplete(upgrade)
                                 : object->hasUpgrade(upgrade->getUpgradeMask());
        if (!present)
            return false;
    }
    return ownsSciences(*button, *player);
}

// Takes the first match, in the order of the objects and then of the command slots. The kinds are
// tested through matchesKind, so its fallbacks apply. Null when no living dozer of the player
// offers such a structure.
const ThingTemplate* AICommanderPlayer::findDozerBuildable(int32_t kind) const
{
    static const KindOfType dozer = kindBit("DOZER");
    const GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return nullptr;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const CommandSet* set = ownCommandSet(*object, *player, dozer);
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const ThingTemplate* type = buttonType(button);
            if (isCommand(button, GUI_COMMAND_DOZER_CONSTRUCT) && type != nullptr && matchesKind(type, kind) &&
                type->getBuildable() != BSTATUS_NO && ownsSciences(*button, *player) && player->canBuild(type))
                return type;
        }
    }
    return nullptr;
}

// Tries the rings from the inside out and turns the first free spot into a priority entry of the
// build list. True means the order is placed, so callers check money and limits before and call
// this last. False leaves the list untouched. Whoever needs the place passes `spot`.
bool AICommanderPlayer::placeNearBase(const ThingTemplate* type, Coord3D* spot)
{
    GamePlayer* player = owner();
    if (!m_baseCenterValid || type == nullptr || player == nullptr)
        return false;
    // Turned away from the focus enemy's base: the direction from it through the own one.
    float reference = 0.0f;
    if (const Player* enemy = getCurrentAIEnemy()) {
        Coord3D enemyBase{};
        ObjectID found = INVALID_ID;
        // When no enemy base is located the reference stays 0, and the search starts in the
        // direction of the positive x axis.
        if (locatePlayerBase(*enemy, m_baseCenter, enemyBase, found))
            reference = GameMath::atan2(m_baseCenter.y - enemyBase.y, m_baseCenter.x - enemyBase.x);
    }
    // The same angle goes into the check and into the order; with different ones the footprint
    // checked would not be the one ordered.
    const float viewAngle = type->getPlacementViewAngle();
    for (const float factor : RING_FACTORS) {
        const float radius = factor * m_baseRadius + RING_MARGIN;
        for (int32_t k = 0; k < RING_ANGLES; ++k) {
            const float side = k % 2 == 0 ? -1.0f : 1.0f;
            // Fans out from the reference to both sides: k = 0 gives 0 degrees, k = 1 gives +22.5,
            // k = 2 gives -22.5, k = 3 gives +45, up to k = 15 with +180. The 16 directions are
            // all different, and those facing away from the enemy come first.
            const float angle = reference + side * static_cast<float>((k + 1) / 2) * (PI / 8.0f);
            Coord3D at{m_baseCenter.x + GameMath::cos(angle) * radius, m_baseCenter.y + GameMath::sin(angle) * radius,
                       0.0f};
            at.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(at.x, at.y) : 0.0f;
            if (checkPlacement(at, type, viewAngle, PLACEMENT_OPTIONS, nullptr) != BuildAssistant::LBC_OK)
                continue;
            // Taken before the order is added, because recordBuildOrder recognises the new entry
            // by the changed head of the list.
            const BuildListInfo* previousHead = player->getBuildList();
            player->addToPriorityBuildList(type->getName(), at, viewAngle);
            recordBuildOrder(previousHead);
            m_structureTimer = 0;
            if (spot != nullptr)
                *spot = at;
            return true;
        }
    }
    return false;
}

// Notes the newest order for checkBuildOrders. It relies on a new priority entry standing at the
// head of the list; if the head is unchanged or no priority entry, nothing is noted and the order
// is not watched.
void AICommanderPlayer::recordBuildOrder(const BuildListInfo* previousHead)
{
    const BuildListInfo* head = owner() != nullptr ? owner()->getBuildList() : nullptr;
    // Name and place are copied instead of keeping a pointer to the entry, which could be gone by
    // the next check. The current frame starts the order's patience.
    if (head != nullptr && head != previousHead && head->priorityBuild)
        m_buildOrders.push_back(BuildOrder{head->templateName, head->location, economyFrame()});
}

// Queues units accepted by `test` until `current` plus the new ones reaches `wanted`, with at most
// one unit per idle factory. With 1 present and 3 wanted, three idle factories get two orders.
// Returns how many were queued.
int32_t AICommanderPlayer::orderUnitsOfKind(const std::function<bool(const ThingTemplate&)>& test, const char* label,
                                            int32_t current, int32_t wanted)
{
    GamePlayer* player = owner();
    int32_t count = 0;
    if (player == nullptr || TheGameLogic == nullptr)
        return count;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && current + count < wanted;
         object = object->getNextObject()) {
        const CommandSet* set = nullptr;
        ProductionUpdateInterface* production = idleFactory(*object, *player, set);
        if (production == nullptr)
            continue;
        const int32_t cash = money();
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const ThingTemplate* type = buttonType(button);
            if (!isCommand(button, GUI_COMMAND_UNIT_BUILD) || type == nullptr || !test(*type) ||
                !isButtonUsable(button, object))
                continue;
            // Too little money ends the whole search, not just this slot, so later factories do
            // not spend it on a cheaper match. With a reserve of 500 and a price of 600, 1400 is
            // enough and 1399 is not.
            if (cash - costFor(*type, *player) < m_unitOrderReserve + UNIT_ORDER_MARGIN)
                return count;
            if (TheBuildAssistant == nullptr ||
                TheBuildAssistant->canMakeUnit(object, type) != BuildAssistant::CANMAKE_OK)
                continue;
            if (production->queueCreateUnit(type, production->requestUniqueUnitID())) {
                writeOpponentLine<191>("KIWIRTSCHAFT %d spieler %d %s %s bestand %d ziel %d",
                                       static_cast<int32_t>(economyFrame()), player->getPlayerIndex(), label,
                                       type->getName().str(), current + count, wanted);
                ++count;
                ++m_economyOrders;
            }
            // One attempt per factory: after the first unit it can make, the search moves on to
            // the next factory even if the queue refused the order.
            break;
        }
    }
    return count;
}

// --- Structure steps ----------------------------------------------------------------------------

namespace {

// Shared log line of the structure steps. `count` is the stock before the new order, `target` the
// number aimed at.
void writeBuildLine(uint32_t frame, int32_t player, const ThingTemplate& type, int32_t count, int32_t target,
                    const char* reason)
{
    writeOpponentLine<255>("KIWIRTSCHAFT %d spieler %d bau %s bestand %d ziel %d vorrat %.0f grund %s",
                           static_cast<int32_t>(frame), player, type.getName().str(), count, target, 0.0f, reason);
}

} // namespace

// Orders one detecting structure once the enemy is known to use stealth. The first usable detector
// button decides: if that type already stands or is ordered, is too dear or finds no place, the
// step ends without trying another.
void AICommanderPlayer::buildDetector()
{
    static const KindOfType dozer = kindBit("DOZER");
    GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr || !m_enemyUsesStealth || ownBaseThreat() >= BASE_THREAT_LIMIT ||
        hasOpenPriorityOrder())
        return;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const CommandSet* set = ownCommandSet(*object, *player, dozer);
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const ThingTemplate* type = buttonType(button);
            if (!isCommand(button, GUI_COMMAND_DOZER_CONSTRUCT) || type == nullptr || !isButtonUsable(button, object) ||
                type->getBuildable() == BSTATUS_NO || !player->canBuild(type) || !isDetectorTemplate(type))
                continue;
            // placeNearBase must stay last in this condition, since it places the order itself;
            // the tests before it keep a second or unpaid detector from reaching it.
            if (countOwnedAndOrdered(type) > 0 || freeMoney() < costFor(*type, *player) || !placeNearBase(type))
                return;
            ++m_economyOrders;
            writeBuildLine(economyFrame(), player->getPlayerIndex(), *type, 0, 1, "detektor");
            return;
        }
    }
}

// Turtle only. First drops the sites whose defence is gone, then adds at most one new site per
// call, so a lost defence is replaced through the same path as a first one.
void AICommanderPlayer::buildBaseDefenses()
{
    static const KindOfType baseDefense = kindBit("FS_BASE_DEFENSE");
    GamePlayer* player = owner();
    const uint32_t frame = economyFrame();
    if (player == nullptr || TheGameLogic == nullptr || m_commanderPersonality != PERSONALITY_TURTLE ||
        frame < DEFENSE_START_FRAME)
        return;
    // A site stays while its defence stands or its entry waits to be built.
    const auto holds = [&](const DefenseSite& site) {
        // Any living defence of the player within reach holds the site, not necessarily the one
        // ordered for it.
        for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getControllingPlayer() == player && object->hasKindOf(baseDefense) &&
                !object->isEffectivelyDead() &&
                LogicHelpers::distanceSquared2D(*object->getPosition(), site.position) <= DEFENSE_REACH_SQUARED)
                return true;
        // Without this pass a site would be dropped between its order and the start of
        // construction, when no object exists yet.
        for (const BuildListInfo* entry = player->getBuildList(); entry != nullptr; entry = entry->getNext())
            if (entry->priorityBuild && isEntryOpen(*entry) &&
                LogicHelpers::distanceSquared2D(entry->location, site.position) <= SAME_PLACE_SQUARED)
                return true;
        return false;
    };
    // The index advances only when a site is kept; after an erase the next site has moved to the
    // same index.
    for (std::size_t i = 0; i < m_defenseSites.size();) {
        if (holds(m_defenseSites[i])) {
            ++i;
            continue;
        }
        writeOpponentLine<191>("KIWIRTSCHAFT %d spieler %d %s ort %.0f %.0f", static_cast<int32_t>(frame),
                               player->getPlayerIndex(), "abwehr_verloren", m_defenseSites[i].position.x,
                               m_defenseSites[i].position.y);
        m_defenseSites.erase(m_defenseSites.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Comes after the clean-up on purpose of order: lost sites are dropped even while another
    // priority order is open, only the new order waits.
    if (hasOpenPriorityOrder())
        return;
    const ThingTemplate* type = findDozerBuildable(baseDefense);
    const auto sites = static_cast<int32_t>(m_defenseSites.size());
    if (type == nullptr || m_defenseSites.size() >= MAX_DEFENSE_SITES)
        return;
    // Asks what is left after paying, rounded to whole money. With a money factor of 1.5 and a
    // defence at 900, 2400 must be free.
    if (freeMoney() - costFor(*type, *player) < static_cast<int32_t>(moneyFactor() * 1000.0f + 0.5f))
        return;
    Coord3D spot{};
    if (!placeNearBase(type, &spot))
        return;
    ++m_economyOrders;
    // Stores the very position of the order, because the next call finds the waiting entry again
    // by that position.
    m_defenseSites.push_back(DefenseSite{spot, frame});
    writeBuildLine(frame, player->getPlayerIndex(), *type, sites, static_cast<int32_t>(MAX_DEFENSE_SITES), "abwehr");
}

// Looks after the orders noted by recordBuildOrder. A note is dropped when its entry has vanished,
// its structure stands or its rebuilds are used up. An entry that stays open too long although it
// could be paid is cancelled, so that it does not block the other structure steps through
// hasOpenPriorityOrder.
void AICommanderPlayer::checkBuildOrders()
{
    GamePlayer* player = owner();
    if (player == nullptr)
        return;
    const uint32_t frame = economyFrame();
    for (std::size_t i = 0; i < m_buildOrders.size();) {
        BuildOrder& order = m_buildOrders[i];
        BuildListInfo* entry = player->getBuildList();
        // The name alone would not do: several entries may share a template, so the place must
        // match as well.
        while (entry != nullptr &&
               !(entry->priorityBuild && entry->templateName == order.templateName &&
                 LogicHelpers::distanceSquared2D(entry->location, order.location) <= SAME_PLACE_SQUARED))
            entry = entry->getNext();
        bool keep = false;
        if (entry != nullptr && isEntryOpen(*entry)) {
            const ThingTemplate* type = findThing(entry->templateName);
            // Being short of money restarts the clock, as does a template that is not found.
            // Patience therefore runs only over a stretch in which each check found enough money.
            if (type == nullptr || money() < costFor(*type, *player))
                order.waitFrame = frame;
            // With the last shortage at frame 5000 the order is kept up to frame 6800 and
            // cancelled at 6801.
            keep = frame - order.waitFrame <= ORDER_PATIENCE_FRAMES;
            if (!keep) {
                // Closes the entry without removing it from the list: with no rebuilds left
                // isEntryOpen is false, and the lock and the counts no longer see it.
                entry->numRebuilds = 0;
                writeOpponentLine<191>("KIWIRTSCHAFT %d spieler %d auftrag_abgebrochen %s ort %.0f %.0f",
                                       static_cast<int32_t>(frame), player->getPlayerIndex(), order.templateName.str(),
                                       order.location.x, order.location.y);
            }
        }
        if (keep)
            ++i;
        else
            m_buildOrders.erase(m_buildOrders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Adds a second and later a third war factory, never the first. Start and target depend on the
// starting money, and the usual conditions of threat, open order and money apply.
void AICommanderPlayer::buildExtraWarFactory()
{
    static const KindOfType warFactory = kindBit("FS_WARFACTORY");
    GamePlayer* player = owner();
    if (player == nullptr)
        return;
    const int32_t moneyClass = startMoneyClass();
    // A rich start builds extra factories even with the feature switched off.
    if (isFeatureOff(FEATURE_FACTORIES) && moneyClass != 2)
        return;
    const uint32_t frame = economyFrame();
    // A factory limit in the difficulty rules extra factories out altogether. Otherwise they start
    // at frame 1800 for a rich start and at 4500 for the others.
    if (difficultyParameters().factoryLimit != 0 || frame < (moneyClass == 2 ? 1800u : 4500u))
        return;
    const uint32_t graceEnd = TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0;
    // The first comparison protects the unsigned subtraction, which would wrap once the grace
    // period is over. With its end at frame 20000 the step waits until frame 12800.
    if (graceEnd > frame && graceEnd - frame > GRACE_LEFT_FOR_FACTORIES)
        return;
    const ThingTemplate* type = findDozerBuildable(warFactory);
    if (type == nullptr)
        return;
    const int32_t count = countOwnedAndOrdered(type);
    // A rich start aims at 2 factories and from frame 3600 at 3; the others move from 2 to 3 at
    // frame 9000.
    const int32_t target = frame >= (moneyClass == 2 ? 3600u : 9000u) ? 3 : 2;
    if (count == 0 || count >= target)
        return;
    if (ownBaseThreat() >= BASE_THREAT_LIMIT || hasOpenPriorityOrder() ||
        freeMoney() - costFor(*type, *player) < FACTORY_MONEY_MARGIN || !placeNearBase(type))
        return;
    ++m_economyOrders;
    writeBuildLine(frame, player->getPlayerIndex(), *type, count, target, "produktion");
}

// --- Production ---------------------------------------------------------------------------------

bool AICommanderPlayer::isCandidateButton(const CommandButton* button, const Object* factory) const
{
    static const KindOfType infantry = kindBit("INFANTRY");
    static const KindOfType vehicle = kindBit("VEHICLE");
    // These kinds exclude a type even if it is infantry or a vehicle as well; an armed transport,
    // for example, is no candidate.
    static const KindOfType excluded[] = {kindBit("DOZER"),         kindBit("HARVESTER"), kindBit("DRONE"),
                                          kindBit("AIRCRAFT"),      kindBit("TRANSPORT"), kindBit("PROJECTILE"),
                                          kindBit("IGNORED_IN_GUI")};
    const ThingTemplate* type = buttonType(button);
    if (!isCommand(button, GUI_COMMAND_UNIT_BUILD) || type == nullptr ||
        (!type->isKindOf(infantry) && !type->isKindOf(vehicle)))
        return false;
    for (const KindOfType kind : excluded)
        if (type->isKindOf(kind))
            return false;
    // The factory's own state counts too: under construction, sold or disabled, it offers no
    // candidates.
    return !isHackerTemplate(type) && type->canPossiblyHaveAnyWeapon() && isButtonUsable(button, factory);
}

// Reads the planner's damage table: one positive value in layer 1 against some armour column is
// enough. A type the planner does not know counts as unable.
bool AICommanderPlayer::canHitAircraft(const ThingTemplate* type) const
{
    const int32_t index = m_planner.typeIndexOf(type);
    const PlannerTypeTable& table = m_planner.typeTable();
    const int32_t armours = table.armourCount;
    if (index < 0 || armours < 0)
        return false;
    // The upper bound is included, as the table is read with one column more than armourCount. The
    // size check below guards a table that is not filled that far.
    for (int32_t column = 0; column <= armours; ++column) {
        const std::size_t at = table.elementIndex(index, column, 1);
        if (at < table.damageMatrix.size() && table.damageMatrix[at] > 0.0f)
            return true;
    }
    return false;
}

// Lists what the player's structures could build, for the planner. Unlike idleFactory it accepts
// busy factories, because the question is what can be produced, not what can be ordered now. Types
// unknown to the planner are left out.
void AICommanderPlayer::collectProducibleTypes(std::vector<PlannerCandidate>& types) const
{
    static const KindOfType structure = kindBit("STRUCTURE");
    types.clear();
    const GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const CommandSet* set =
            object->findProductionUpdate() != nullptr ? ownCommandSet(*object, *player, structure) : nullptr;
        for (int32_t slot = 0; set != nullptr && slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            if (!isCandidateButton(button, object))
                continue;
            const ThingTemplate* type = buttonType(button);
            const int32_t index = m_planner.typeIndexOf(type);
            // Several factories may offer the same type; the planner index keeps it to one entry.
            if (index < 0 || std::any_of(types.begin(), types.end(),
                                         [index](const PlannerCandidate& c) { return c.typeIndex == index; }))
                continue;
            types.push_back(PlannerCandidate{index, costFor(*type, *player)});
        }
    }
}

// Counts the army, then gives each idle factory at most one unit, chosen from its buttons. Count
// and values are updated after each order, so the next factory already reckons with what the
// previous ones queued. Returns the number of orders.
int32_t AICommanderPlayer::produceUnits()
{
    static const KindOfType infantry = kindBit("INFANTRY");
    GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return 0;

    // The army census: one entry per type in the order first met.
    struct CensusEntry {
        const ThingTemplate* type;
        int32_t count;
    };
    std::vector<CensusEntry> census;
    // The pointer leads into the vector and is valid only until the next push_back, so look an
    // entry up again instead of keeping it.
    const auto entryOf = [&census](const ThingTemplate* type) -> CensusEntry* {
        for (CensusEntry& entry : census)
            if (entry.type->isSameTypeAs(type))
                return &entry;
        return nullptr;
    };
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->getControllingPlayer() != player || !isCombatUnit(*object) || object->getTemplate() == nullptr)
            continue;
        if (CensusEntry* entry = entryOf(object->getTemplate()))
            ++entry->count;
        else
            census.push_back(CensusEntry{object->getTemplate(), 1});
    }
    float armyValue = 0.0f;
    float antiAirValue = 0.0f;
    int32_t detectors = 0;
    for (const CensusEntry& entry : census) {
        const float value = static_cast<float>(costFor(*entry.type, *player)) * static_cast<float>(entry.count);
        armyValue += value;
        if (canHitAircraft(entry.type))
            antiAirValue += value;
        if (isDetectorTemplate(entry.type))
            detectors += entry.count;
    }
    // Without an army the share is 0, so a positive enemy air share already calls for anti-air
    // units.
    float antiAirShare = armyValue > 0.0f ? antiAirValue / armyValue : 0.0f;

    const int32_t limit = difficultyParameters().factoryLimit;
    const int32_t spareNeed = static_cast<int32_t>(moneyFactor() * 1000.0f + 0.5f);
    // Infantry is measured by the money before paying, other units by what remains. With a money
    // factor of 1, infantry at 300 needs 4000 free, a vehicle at 900 only 1900.
    const int32_t infantryNeed = static_cast<int32_t>(moneyFactor() * 4000.0f + 0.5f);
    const bool counterOn = !isFeatureOff(FEATURE_COUNTER);
    int32_t queued = 0;
    for (Object* factory = TheGameLogic->getFirstObject(); factory != nullptr; factory = factory->getNextObject()) {
        // A limit of 0 means no limit. Only successful orders count towards it.
        if (limit > 0 && queued >= limit)
            break;
        const CommandSet* set = nullptr;
        ProductionUpdateInterface* production = idleFactory(*factory, *player, set);
        if (production == nullptr)
            continue;
        const int32_t free = freeMoney();
        const ThingTemplate* byValue = nullptr;
        float bestValue = 0.0f;
        const ThingTemplate* byCounter = nullptr;
        float bestScore = 0.0f;
        const ThingTemplate* antiAir = nullptr;
        float bestAntiAir = 0.0f;
        const ThingTemplate* detector = nullptr;
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            if (!isCandidateButton(button, factory))
                continue;
            const ThingTemplate* type = buttonType(button);
            const int32_t cost = costFor(*type, *player);
            // Refusing prices below 1 also keeps the army value above 0 after an order, which the
            // division further down depends on.
            if (cost < 1 || free - cost < spareNeed || (type->isKindOf(infantry) && free < infantryNeed))
                continue;
            if (TheBuildAssistant == nullptr ||
                TheBuildAssistant->canMakeUnit(factory, type) != BuildAssistant::CANMAKE_OK)
                continue;
            const CensusEntry* known = entryOf(type);
            const int32_t present = known != nullptr ? known->count : 0;
            float value = static_cast<float>(cost);
            float score = m_planner.counterScore(m_planner.typeIndexOf(type));
            if (m_enemyUsesAir && canHitAircraft(type)) {
                score *= 2.0f;
                value *= 2.0f;
                // Compares the doubled price before the discount for frequent types, so the
                // dearest anti-air unit wins however many of it exist.
                if (antiAir == nullptr || value > bestAntiAir) {
                    antiAir = type;
                    bestAntiAir = value;
                }
            }
            if (m_enemyUsesStealth && detector == nullptr && isDetectorTemplate(type))
                detector = type;
            // With six present, a tank at 1200 counts as 400 and loses to a new type at 600.
            if (present >= SAME_TYPE_DISCOUNT_COUNT) {
                score /= 3.0f;
                value /= 3.0f;
            }
            if (byValue == nullptr || value > bestValue) {
                byValue = type;
                bestValue = value;
            }
            // A type without a positive score cannot become the counter choice; if none has one,
            // the choice by price stands.
            if (score > 0.0f && (byCounter == nullptr || score > bestScore)) {
                byCounter = type;
                bestScore = score;
            }
        }
        // The tests run from the weakest reason to the strongest, each overwriting the one before:
        // price, counter, anti-air, detector. Changing their order changes the priorities.
        const ThingTemplate* choice = byValue;
        const char* label = "kosten";
        if (byCounter != nullptr && counterOn) {
            choice = byCounter;
            label = "konter";
        }
        // The enemy's air share counts up to one half. At 0.8 anti-air units are preferred until
        // they make up half of the army's value.
        if (antiAir != nullptr && std::min(0.5f, m_enemyAirShare) > antiAirShare) {
            choice = antiAir;
            label = "luftabwehr";
        }
        if (detector != nullptr && detectors < DETECTORS_WANTED) {
            choice = detector;
            label = "detektor";
        }
        // If the queue refuses the choice, the factory goes without an order in this call; the
        // second best is not tried.
        if (choice == nullptr || !production->queueCreateUnit(choice, production->requestUniqueUnitID()))
            continue;
        ++queued;
        ++m_unitsOrdered;
        if (CensusEntry* entry = entryOf(choice))
            ++entry->count;
        else
            census.push_back(CensusEntry{choice, 1});
        const int32_t cost = costFor(*choice, *player);
        // An army worth 4000 with 1000 in anti-air has a share of 0.25; a further anti-air unit at
        // 1000 raises it to 2000 / 5000 = 0.4 for the next factory.
        armyValue += static_cast<float>(cost);
        if (canHitAircraft(choice))
            antiAirValue += static_cast<float>(cost);
        antiAirShare = antiAirValue / armyValue;
        if (isDetectorTemplate(choice))
            ++detectors;
        writeOpponentLine<191>("KIBAU %d spieler %d einheit %s kosten %d geld %d wahl %s",
                               static_cast<int32_t>(economyFrame()), player->getPlayerIndex(), choice->getName().str(),
                               cost, free, label);
    }
    return queued;
}

// Buys at most one player upgrade per call: the first one, by factory and slot, that is new,
// usable and leaves enough money.
bool AICommanderPlayer::buyUpgrade()
{
    GamePlayer* player = owner();
    if (player == nullptr || TheGameLogic == nullptr)
        return false;
    const int32_t free = freeMoney();
    // The technician keeps back half as much. With a money factor of 1, an upgrade at 1500 needs
    // 2000 free for him and 2500 for the others.
    const float share = m_commanderPersonality == PERSONALITY_TECHNICIAN ? 0.5f : 1.0f;
    const float spare = static_cast<float>(static_cast<int32_t>(moneyFactor() * 1000.0f + 0.5f)) * share;
    for (Object* factory = TheGameLogic->getFirstObject(); factory != nullptr; factory = factory->getNextObject()) {
        const CommandSet* set = nullptr;
        ProductionUpdateInterface* production = idleFactory(*factory, *player, set);
        if (production == nullptr)
            continue;
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot) {
            const CommandButton* button = set->buttonAt(slot);
            const UpgradeTemplate* upgrade = button != nullptr ? button->definition().upgradeTemplate : nullptr;
            // The upgrade belongs to the player, so the test for one already in production keeps a
            // second factory from ordering it again.
            if (!isCommand(button, GUI_COMMAND_PLAYER_UPGRADE) || upgrade == nullptr ||
                upgrade->getUpgradeType() != UPGRADE_TYPE_PLAYER || player->hasUpgradeComplete(upgrade) ||
                player->hasUpgradeInProduction(upgrade))
                continue;
            const int32_t cost = upgrade->getBuildCost();
            if (!(spare <= static_cast<float>(free - cost)) || !isButtonUsable(button, factory))
                continue;
            if (!production->queueUpgrade(upgrade))
                continue;
            ++m_upgradesOrdered;
            writeOpponentLine<191>("KIBAU %d spieler %d upgrade %s kosten %d geld %d",
                                   static_cast<int32_t>(economyFrame()), player->getPlayerIndex(),
                                   upgrade->getUpgradeName().str(), cost, free);
            return true;
        }
    }
    return false;
}

// Takes the earliest of several start frames, then asks for a minimum of free money. With a delay
// of 9000 and the grace period ending at 12000, the start is 6600; early production brings it to
// 5400, a rich start to 1800. The last two apply only without a factory limit.
bool AICommanderPlayer::isProductionGateOpen(uint32_t frame) const
{
    const DifficultyParameters parameters = difficultyParameters();
    int64_t start = parameters.productionDelay;
    if (parameters.factoryLimit == 0 && !isFeatureOff(FEATURE_EARLY_PRODUCTION))
        start = std::min<int64_t>(start, 5400);
    const uint32_t graceEnd = TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0;
    // Subtracts only when the result is positive; the unsigned difference would otherwise wrap to
    // a huge number.
    if (graceEnd > PRODUCTION_BEFORE_GRACE_END)
        start = std::min<int64_t>(start, graceEnd - PRODUCTION_BEFORE_GRACE_END);
    if (parameters.factoryLimit == 0 && TheGameInfo != nullptr && startingMoney() >= RICH_MONEY)
        start = std::min<int64_t>(start, 1800);
    if (static_cast<int64_t>(frame) < start)
        return false;
    // The reserve for income orders comes on top, so production does not start with money meant
    // for them.
    const int32_t needed = static_cast<int32_t>(moneyFactor() * 2000.0f + 0.5f) + m_incomeOrderReserve;
    return freeMoney() >= needed;
}

void AICommanderPlayer::runProduction(uint32_t frame)
{
    if (!isProductionGateOpen(frame))
        return;
    // Upgrades come before units, which then choose with the money read afterwards. They need only
    // the open gate, so they can be bought at a time of the grace period when units still have to
    // wait.
    buyUpgrade();
    if (isGracePeriodOver(frame) || graceEndsWithin(frame, PRODUCTION_BEFORE_GRACE_END))
        produceUnits();
}
