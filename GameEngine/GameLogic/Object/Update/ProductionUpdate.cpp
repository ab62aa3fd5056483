/*
 * Runs an object's production queue: a doubly linked list of unit and upgrade entries that are
 * paid for when queued and worked on one at a time from the head. Each update() steps the doors,
 * applies the model condition changes gathered so far, then adds a frame of work to the head entry
 * and, at 100 percent, hands it to produceUnits or completeUpgrade. Entries leave through
 * removeEntry, which also gives back an unused exit door; the cancel methods refund first, since
 * removal deletes the entry. Condition changes requested anywhere here wait in a set mask and a
 * clear mask until the next update applies them. Saving stores entries by template name, and
 * loading rebuilds the list from those names.
 */
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/BitNamesXfer.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstring>

namespace {

// Per door 0..3: opening, closing and waiting-open conditions.
constexpr int DOOR_OPENING[ProductionUpdate::MAX_DOORS] = {18, 22, 26, 30};
// The three tables share the door number as index, so they must change together: door 2 opens with
// 26, waits open with 28 and closes with 27.
constexpr int DOOR_CLOSING[ProductionUpdate::MAX_DOORS] = {19, 23, 27, 31};
constexpr int DOOR_WAITING_OPEN[ProductionUpdate::MAX_DOORS] = {20, 24, 28, 32};
constexpr int MODELCONDITION_ACTIVELY_CONSTRUCTING = 56;
constexpr int MODELCONDITION_CONSTRUCTION_COMPLETE = 57;
constexpr int32_t RADAR_EVENT_UPGRADE = 2;
constexpr float UPGRADE_RADAR_SECONDS = 4.0f;

using LogicHelpers::currentFrame;

// Gives null both for a null player and for one that is not a ProductionPlayer, so callers that
// dereference the result have to test it first.
const ProductionPlayer* productionSide(const Player* player)
{
    return dynamic_cast<const ProductionPlayer*>(player);
}

uint32_t unitPrice(const ThingTemplate& thing, const Player* player)
{
    return thing.calcCostForPlayer(productionSide(player));
}

uint32_t upgradePrice(const UpgradeTemplate& upgrade)
{
    // A negative cost is raised to 0 before the cast; otherwise -1 would turn into a price of
    // 4294967295.
    return static_cast<uint32_t>(std::max(0, upgrade.getBuildCost()));
}

// Whether the phase that began at `start` has lasted longer than `duration` frames.
bool passed(uint32_t start, uint32_t now, uint32_t duration)
{
    // The unsigned subtraction stays right when the frame counter wraps around. The comparison is
    // strict: with start 100 and duration 30 the first frame that passes is 131, not 130.
    return now - start > duration;
}

} // namespace

// Reads a template name and an optional count: a name followed by 2 stores the pair (name, 2), a
// name alone stores 1. Lines add up in the vector instead of replacing each other, and quantityFor
// takes the first pair that matches.
void ProductionUpdateModuleData::parseQuantityModifier(INI& ini, void*, void* store, const void*)
{
    auto& pairs = *static_cast<std::vector<std::pair<AsciiString, int32_t>>*>(store);
    const AsciiString name(ini.nextToken());
    const char* count = ini.nextTokenOrNull();
    pairs.emplace_back(name, count != nullptr ? INI::scanIntToken(count) : 1);
}

void ProductionUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    // The durations are written in milliseconds but stored as frames, so the update code can
    // compare them directly with frame numbers. The null row ends the table and has to stay last.
    static const FieldParse table[] = {
        {"MaxQueueEntries", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ProductionUpdateModuleData, maxQueueEntries)},
        {"NumDoorAnimations", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, numDoorAnimations)},
        {"DoorOpeningTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, doorOpeningTime)},
        {"DoorWaitOpenTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, doorWaitOpenTime)},
        {"DoorCloseTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, doorCloseTime)},
        {"ConstructionCompleteDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, constructionCompleteDuration)},
        {"QuantityModifier", &ProductionUpdateModuleData::parseQuantityModifier, nullptr,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, quantityModifiers)},
        {"DisabledTypesToProcess", &INI::parseNameFlags, DisabledTypeNames,
         MODULE_DATA_OFFSET(ProductionUpdateModuleData, disabledTypesToProcess)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

ProductionUpdate::ProductionUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

ProductionUpdate::~ProductionUpdate()
{
    // Destroying the module ends every entry without a refund.
    clearQueue();
}

// Frees the entries and nothing more: no refund, no release of a reserved exit door and no change
// to the player's upgrades. It suits teardown and loading; during play an entry has to go through
// removeEntry or a cancel method.
void ProductionUpdate::clearQueue()
{
    while (m_head != nullptr) {
        ProductionEntry* entry = m_head;
        m_head = entry->next;
        delete entry;
    }
    m_tail = nullptr;
    m_productionCount = 0;
}

Player* ProductionUpdate::owner() const
{
    const Object* object = getObject();
    return object != nullptr ? object->getControllingPlayer() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queue checks and queries

const ParkingPlaceBehaviorInterface* ProductionUpdate::findQueueTimeParking(const ThingTemplate* unitType) const
{
    // The first module whose parking wants a door reserved at queue time for this type wins. Null
    // means that no door is taken on queueing and produceUnits reserves one when the unit is
    // ready.
    for (BehaviorModule* module : getObject()->getModules())
        if (const ParkingPlaceBehaviorInterface* parking = module->getParkingPlace())
            if (parking->shouldReserveDoorWhenQueued(unitType))
                return parking;
    return nullptr;
}

// Returns 0 when the unit may be queued, 5 when its parking has no space and 4 when the queue is
// full. Parking is tested first, so 5 wins when both apply.
int32_t ProductionUpdate::canQueueCreateUnit(const ThingTemplate* unitType) const
{
    if (const ParkingPlaceBehaviorInterface* parking = findQueueTimeParking(unitType))
        if (!parking->hasAvailableSpaceFor(unitType))
            return 5;
    return isQueueFull() ? 4 : 0;
}

int32_t ProductionUpdate::canQueueUpgrade(const UpgradeTemplate* upgrade) const
{
    (void)upgrade;
    return isQueueFull() ? 4 : 0;
}

bool ProductionUpdate::isQueueFull() const
{
    // Both sides are widened to 64 bits so that the comparison does not mix signed and unsigned
    // values. With a limit of 9, the ninth entry still goes in and the tenth is refused. An entry
    // that yields several units counts once.
    return static_cast<int64_t>(m_productionCount) >= static_cast<int64_t>(getData().maxQueueEntries);
}

bool ProductionUpdate::isUpgradeInQueue(const UpgradeTemplate* upgrade) const
{
    for (const ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next)
        if (entry->type == PRODUCTION_UPGRADE && entry->upgrade == upgrade)
            return true;
    return false;
}

// Counts entries, not units: one entry with a quantity of 2 adds 1 to the result.
uint32_t ProductionUpdate::countUnitTypeInQueue(const ThingTemplate* unitType) const
{
    uint32_t count = 0;
    for (const ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next)
        if (entry->type == PRODUCTION_UNIT && entry->thing == unitType)
            ++count;
    return count;
}

int32_t ProductionUpdate::quantityFor(const ThingTemplate* unitType) const
{
    if (TheThingFactory == nullptr)
        return 1;
    // Names are looked up again on every call. A name without a template is skipped, the first
    // match decides, and a type without a modifier yields one unit per entry.
    for (const auto& [name, count] : getData().quantityModifiers) {
        const ThingTemplate* modified = TheThingFactory->findTemplateByName(name);
        if (modified != nullptr && modified->isSameTypeAs(unitType))
            return count;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Queueing

void ProductionUpdate::scheduleSet(int condition)
{
    // A condition sits in at most one of the two masks, because each request removes the opposite
    // one. The last request before the next update therefore wins: a set followed by a clear ends
    // up as a clear.
    m_setFlags.set(condition);
    m_clearFlags.set(condition, false);
    m_flagsDirty = true;
}

void ProductionUpdate::scheduleClear(int condition)
{
    m_clearFlags.set(condition);
    m_setFlags.set(condition, false);
    m_flagsDirty = true;
}

void ProductionUpdate::markActivelyConstructing()
{
    const Object* object = getObject();
    if (object != nullptr && !object->getModelConditionFlags().test(MODELCONDITION_ACTIVELY_CONSTRUCTING))
        scheduleSet(MODELCONDITION_ACTIVELY_CONSTRUCTING);
}

void ProductionUpdate::appendEntry(ProductionEntry* entry)
{
    // The list owns the entry from here on. The first entry becomes both head and tail, and the
    // count changes together with the links because the full and empty tests read only the count.
    entry->prev = m_tail;
    entry->next = nullptr;
    if (m_tail != nullptr)
        m_tail->next = entry;
    else
        m_head = entry;
    m_tail = entry;
    ++m_productionCount;
}

// Every check and the door reservation come before the money is taken, so a false result costs the
// player nothing. The caller's productionId is stored as given, and cancelUnitCreate later finds
// the entry by it.
bool ProductionUpdate::queueCreateUnit(const ThingTemplate* unitType, uint32_t productionId)
{
    Object* object = getObject();
    Player* player = owner();
    if (unitType == nullptr || object == nullptr || player == nullptr)
        return false;
    const uint32_t price = unitPrice(*unitType, player);
    // When the build assistant exists its answer decides alone, including whether the player can
    // pay.
    if (TheBuildAssistant != nullptr) {
        if (TheBuildAssistant->canMakeUnit(object, unitType) != BuildAssistant::CANMAKE_OK)
            return false;
    } else if (canQueueCreateUnit(unitType) != 0 || !player->allowsBuildingOf(unitType) ||
               player->getMoneyAmount() < price) {
        // Without the build assistant the queue checks what it knows of the assistant's answer.
        return false;
    }
    // An airfield's space is taken when the aircraft is queued.
    int32_t door = ExitInterface::DOOR_NONE_AVAILABLE;
    // The reserved door is kept in the entry. produceUnits then uses it without reserving a second
    // one, and removeEntry gives it back if the unit is cancelled.
    if (findQueueTimeParking(unitType) != nullptr) {
        ExitInterface* exit = object->findExitInterface();
        door = exit != nullptr ? exit->reserveExitDoor(unitType, nullptr) : ExitInterface::DOOR_NONE_AVAILABLE;
        if (door == ExitInterface::DOOR_NONE_AVAILABLE)
            return false;
    }
    // A door may already be reserved at this point, so it is handed back before refusing; no entry
    // would exist to release it later.
    if (isQueueFull()) {
        if (door != ExitInterface::DOOR_NONE_AVAILABLE)
            object->findExitInterface()->releaseExitDoor(door);
        return false;
    }

    player->withdrawMoney(price, true);
    auto* entry = new ProductionEntry;
    entry->type = PRODUCTION_UNIT;
    entry->thing = unitType;
    entry->productionId = productionId;
    entry->quantity = quantityFor(unitType);
    // One price covers the whole entry, however many units quantityFor gives. It is remembered
    // because a refund must return what was paid, even if the current price has changed since.
    entry->pricePaid = price;
    entry->exitDoor = door;
    appendEntry(entry);
    markActivelyConstructing();
    if (TheGameLogic != nullptr)
        TheGameLogic->aiEventLog().writeOrderLine(player, false, unitType);
    return true;
}

bool ProductionUpdate::queueUpgrade(const UpgradeTemplate* upgrade)
{
    Object* object = getObject();
    Player* player = owner();
    if (upgrade == nullptr || object == nullptr || player == nullptr)
        return false;
    // The upgrade type picks the first test: a player upgrade must be affordable according to the
    // upgrade center, while any other must be new to this object and able to affect it.
    const bool playerUpgrade = upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER;
    const UpgradeMaskType& mask = upgrade->getUpgradeMask();
    if (playerUpgrade) {
        if (TheUpgradeCenter == nullptr || !TheUpgradeCenter->canAffordUpgrade(player, upgrade, false))
            return false;
    } else if (object->hasUpgrade(mask) || !object->isAffectedByUpgrade(mask)) {
        return false;
    }
    // Refuses an upgrade that already waits in this queue, or that has no button in the object's
    // command set.
    if (isUpgradeInQueue(upgrade) || !object->commandSetHasButtonForUpgrade(upgrade))
        return false;
    // A player upgrade belongs to the whole side, so it is also refused when the player has
    // finished it or has it in production elsewhere; looking through this queue alone would miss
    // that.
    if (playerUpgrade && (player->hasUpgradeComplete(upgrade) || player->hasUpgradeInProduction(upgrade)))
        return false;
    if (isQueueFull())
        return false;

    const uint32_t price = upgradePrice(*upgrade);
    player->withdrawMoney(price, true);
    auto* entry = new ProductionEntry;
    entry->type = PRODUCTION_UPGRADE;
    entry->upgrade = upgrade;
    entry->pricePaid = price;
    appendEntry(entry);
    markActivelyConstructing();
    // For a player upgrade this mark is what hasUpgradeInProduction finds, both when another
    // object tries to queue it and when cancelUpgrade decides whether there is anything to cancel.
    player->addUpgrade(upgrade, Upgrade::STATUS_IN_PRODUCTION);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Removing, cancelling, refunding

void ProductionUpdate::removeEntry(ProductionEntry* entry)
{
    // Only a reservation that is still unused is released: produceUnits resets exitDoor once a
    // unit has gone through, so a door is not given back twice.
    if (entry->type == PRODUCTION_UNIT && entry->exitDoor != ExitInterface::DOOR_NONE_AVAILABLE) {
        const Object* object = getObject();
        if (ExitInterface* exit = object != nullptr ? object->findExitInterface() : nullptr)
            exit->releaseExitDoor(entry->exitDoor);
    }
    (entry->prev != nullptr ? entry->prev->next : m_head) = entry->next;
    (entry->next != nullptr ? entry->next->prev : m_tail) = entry->prev;
    --m_productionCount;
    // The constructing condition belongs to the queue as a whole, so it is cleared when the last
    // entry goes, not after each one.
    if (m_productionCount == 0) {
        const Object* object = getObject();
        if (object != nullptr && object->getModelConditionFlags().test(MODELCONDITION_ACTIVELY_CONSTRUCTING))
            scheduleClear(MODELCONDITION_ACTIVELY_CONSTRUCTING);
    }
    // The entry is gone after this call. Callers must read whatever they still need from it, such
    // as its upgrade or next pointer, beforehand.
    delete entry;
}

void ProductionUpdate::refund(ProductionEntry& entry)
{
    Player* player = owner();
    if (player == nullptr)
        return;
    // What was paid for the units still due: a multi-unit entry of which some left refunds its share.
    uint64_t amount = entry.pricePaid;
    // With 900 paid for 3 units of which 1 has left, 2 are due and 900 * 2 / 3 = 600 goes back.
    // Multiplying first, in 64 bits, avoids both overflow and early rounding. Upgrades and single
    // units return the full price, whatever their progress.
    if (entry.type == PRODUCTION_UNIT && entry.quantity > 1) {
        const int32_t due = std::clamp(entry.quantity - entry.quantityProduced, 0, entry.quantity);
        amount = amount * static_cast<uint64_t>(due) / static_cast<uint64_t>(entry.quantity);
    }
    if (amount > 0)
        player->depositMoney(static_cast<uint32_t>(amount), true);
}

void ProductionUpdate::cancelUnitCreate(uint32_t productionId)
{
    for (ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next)
        if (entry->type == PRODUCTION_UNIT && entry->productionId == productionId) {
            // The refund reads the entry and so has to come before its removal. The loop must then
            // stop, since entry->next would be read from deleted memory. An unknown id changes
            // nothing.
            refund(*entry);
            removeEntry(entry);
            return;
        }
}

void ProductionUpdate::cancelAllUnitsOfType(const ThingTemplate* unitType)
{
    for (ProductionEntry* entry = m_head; entry != nullptr;) {
        // The next entry is remembered first because the cancel deletes the current one. The
        // cancel searches by id rather than by pointer, so the walk relies on ids being unique
        // among the queued units.
        ProductionEntry* following = entry->next;
        if (entry->type == PRODUCTION_UNIT && entry->thing == unitType)
            cancelUnitCreate(entry->productionId);
        entry = following;
    }
}

void ProductionUpdate::cancelUpgrade(const UpgradeTemplate* upgrade)
{
    Player* player = owner();
    if (upgrade == nullptr)
        return;
    const bool playerUpgrade = upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER;
    // A player upgrade that no longer counts as in production is left alone, so a finished one is
    // not refunded.
    if (playerUpgrade && (player == nullptr || !player->hasUpgradeInProduction(upgrade)))
        return;
    for (ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next)
        if (entry->type == PRODUCTION_UPGRADE && entry->upgrade == upgrade) {
            refund(*entry);
            removeEntry(entry);
            // Taking the mark off the player lets the upgrade be queued again, here or at another
            // object.
            if (playerUpgrade && player != nullptr)
                player->removeUpgrade(upgrade);
            return;
        }
}

void ProductionUpdate::cancelAndRefundAllProduction()
{
    // Every entry, each refunded once (the queue cannot grow while it is cancelled).
    while (m_head != nullptr) {
        ProductionEntry* entry = m_head;
        if (entry->type == PRODUCTION_UPGRADE) {
            Player* player = owner();
            refund(*entry);
            // The template and the player are fetched before removeEntry deletes the entry,
            // because the in-production mark is taken off afterwards. Both branches remove the
            // head, which is what ends the loop.
            const UpgradeTemplate* upgrade = entry->upgrade;
            removeEntry(entry);
            if (upgrade != nullptr && upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER && player != nullptr)
                player->removeUpgrade(upgrade);
        } else {
            refund(*entry);
            removeEntry(entry);
        }
    }
}

void ProductionUpdate::onDie(const DamageInfo& damage)
{
    (void)damage;
    // Dying pays the player back and leaves the queue empty, so the destructor, which gives no
    // refund, finds nothing left to free.
    cancelAndRefundAllProduction();
}

// ---------------------------------------------------------------------------------------------
// Doors

void ProductionUpdate::setHoldDoorOpen(int32_t door, bool holdOpen)
{
    if (door < 0 || door >= MAX_DOORS)
        return;
    DoorInfo& info = m_doors[door];
    info.holdOpen = holdOpen;
    // A start frame of 0 means that the phase is not running, and a door with all three at 0 is
    // closed. Such a door starts opening at once; in the other phases the hold only stops
    // advanceDoors from moving on.
    if (holdOpen && info.openingStart == 0 && info.waitingStart == 0 && info.closingStart == 0) {
        info.openingStart = currentFrame();
        scheduleSet(DOOR_OPENING[door]);
    }
}

void ProductionUpdate::advanceDoors(uint32_t now)
{
    const ProductionUpdateModuleData& data = getData();
    // Each door makes at most one phase change per call, and the next phase is timed from now.
    // With an opening time of 30 frames, a door that starts opening at frame 100 begins waiting
    // open at 131.
    for (int32_t door = 0; door < MAX_DOORS; ++door) {
        DoorInfo& info = m_doors[door];
        if (info.openingStart != 0 && passed(info.openingStart, now, data.doorOpeningTime)) {
            info.openingStart = 0;
            info.waitingStart = now;
            scheduleClear(DOOR_OPENING[door]);
            scheduleSet(DOOR_WAITING_OPEN[door]);
        } else if (info.waitingStart != 0 && !info.holdOpen && passed(info.waitingStart, now, data.doorWaitOpenTime)) {
            // While the door is held this step does not happen, but waitingStart keeps its value.
            // If the waiting time has run out by the time the hold ends, the door starts closing
            // on the next call.
            info.waitingStart = 0;
            info.closingStart = now;
            scheduleClear(DOOR_WAITING_OPEN[door]);
            scheduleSet(DOOR_CLOSING[door]);
        } else if (info.closingStart != 0 && !info.holdOpen && passed(info.closingStart, now, data.doorCloseTime)) {
            info.closingStart = 0;
            scheduleClear(DOOR_CLOSING[door]);
        }
    }
}

void ProductionUpdate::openDoorFor(int32_t door, uint32_t now)
{
    // Moves the door towards waiting open from whatever phase it is in; a door that is already
    // opening is left to finish.
    DoorInfo& info = m_doors[door];
    if (info.openingStart == 0 && info.waitingStart == 0 && info.closingStart == 0) {
        info.openingStart = now;
        scheduleSet(DOOR_OPENING[door]);
    } else if (info.waitingStart != 0) {
        // Restarting the wait keeps the door open for the full waiting time after the latest unit.
        info.waitingStart = now;
    } else if (info.closingStart != 0) {
        // A closing door goes straight back to waiting open without a new opening phase, so
        // produceUnits can let the unit out in the same call.
        info.closingStart = 0;
        info.waitingStart = now;
        scheduleClear(DOOR_OPENING[door]);
        scheduleClear(DOOR_CLOSING[door]);
        scheduleSet(DOOR_WAITING_OPEN[door]);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

UpdateSleepTime ProductionUpdate::update()
{
    Object* object = getObject();
    const ProductionUpdateModuleData& data = getData();
    const uint32_t now = currentFrame();

    // Doors and conditions are handled before the early returns below, so they keep running when
    // the queue is empty or the object is sold.
    if (data.numDoorAnimations > 0)
        advanceDoors(now);
    if (m_constructionCompleteFrame != 0 &&
        passed(m_constructionCompleteFrame, now, data.constructionCompleteDuration)) {
        m_constructionCompleteFrame = 0;
        scheduleClear(MODELCONDITION_CONSTRUCTION_COMPLETE);
    }
    // Changes from the steps just above go out in this frame. Those requested further down, for
    // example when a unit is finished, stay in the masks until the next update.
    if (m_flagsDirty) {
        // Applied to the object's own set, which hands the same change to its drawable.
        if (object != nullptr)
            object->changeModelConditions(m_clearFlags, m_setFlags);
        m_clearFlags.clear();
        m_setFlags.clear();
        m_flagsDirty = false;
    }

    // Only the head gains progress; the entries behind it wait. A sold object keeps its queue but
    // stops working on it.
    ProductionEntry* head = m_head;
    if (head == nullptr || object == nullptr || object->testStatus(OBJECT_STATUS_SOLD))
        return UPDATE_SLEEP_NONE;
    Player* player = owner();
    // Without a controlling player there is nobody to refund, so the head is simply dropped, one
    // entry per frame.
    if (player == nullptr) {
        removeEntry(head);
        return UPDATE_SLEEP_NONE;
    }
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    // A unit the player may no longer build is cancelled with a refund when it reaches the head.
    // Types of kind DOZER are exempt and are finished anyway.
    if (head->type == PRODUCTION_UNIT && !player->allowsBuildingOf(head->thing) && !head->thing->isKindOf(dozer)) {
        cancelUnitCreate(head->productionId);
        return UPDATE_SLEEP_NONE;
    }

    ++head->framesUnderConstruction;
    // The total is worked out anew each frame, so a changed build time also affects an entry in
    // progress. A unit whose player is not a ProductionPlayer keeps the default of 1 and is ready
    // on its first frame.
    int32_t total = 1;
    if (head->type == PRODUCTION_UNIT) {
        if (const ProductionPlayer* side = productionSide(player))
            total = head->thing->calcTimeForPlayer(*side);
    } else {
        const ProductionPlayer* side = productionSide(player);
        const bool instant =
            side != nullptr && (side->getTestAidFlags() & ProductionPlayer::TEST_AID_INSTANT_BUILD) != 0;
        total = head->upgrade->calcTimeToBuild(instant);
    }
    // With a total of 150 frames, frame 75 gives 50 percent and frame 150 gives 100. A total of 0
    // gives infinity, which passes the test below as finished.
    head->percentComplete = static_cast<float>(head->framesUnderConstruction) / static_cast<float>(total) * 100.0f;
    if (head->percentComplete < 100.0f)
        return UPDATE_SLEEP_NONE;

    // An entry that cannot finish yet, for instance because its door is still opening, stays at
    // the head and comes back here every frame with a percentage above 100. Either call may delete
    // the entry, so head must not be used afterwards.
    if (head->type == PRODUCTION_UNIT)
        produceUnits(*head, now);
    else
        completeUpgrade(*head);
    return UPDATE_SLEEP_NONE;
}

void ProductionUpdate::produceUnits(ProductionEntry& entry, uint32_t now)
{
    Object* object = getObject();
    Player* player = owner();
    const ProductionUpdateModuleData& data = getData();
    ExitInterface* exit = object->findExitInterface();
    // Without an exit interface the entry is dropped and no money is returned.
    if (exit == nullptr) {
        removeEntry(&entry);
        return;
    }
    // quantityProduced carries over between frames, so a call continues where the last one
    // stopped: with a quantity of 3 and 1 already out, this call makes two attempts.
    const int32_t due = entry.quantity - entry.quantityProduced;
    for (int32_t unit = 0; unit < due; ++unit) {
        // A door reserved in an earlier frame is still in the entry and is used again. If none is
        // free the entry stays queued, and a later frame tries again.
        if (entry.exitDoor == ExitInterface::DOOR_NONE_AVAILABLE) {
            entry.exitDoor = exit->reserveExitDoor(entry.thing, nullptr);
            if (entry.exitDoor == ExitInterface::DOOR_NONE_AVAILABLE)
                continue;
        }
        const int32_t door = entry.exitDoor;
        // Only a door number below MAX_DOORS has a DoorInfo to animate. For any other value, or
        // with no door animations, the unit leaves without waiting.
        const bool animatedDoor = data.numDoorAnimations > 0 && door >= 0 && door < MAX_DOORS;
        if (animatedDoor)
            openDoorFor(door, now);
        // The condition is timed from the first unit; later ones do not restart it while it is
        // running.
        if (m_constructionCompleteFrame == 0) {
            m_constructionCompleteFrame = now;
            scheduleSet(MODELCONDITION_CONSTRUCTION_COMPLETE);
        }
        if (animatedDoor && m_doors[door].waitingStart == 0)
            continue; // still opening: this one leaves in a later frame

        Object* created =
            TheThingFactory != nullptr ? TheThingFactory->createObject(entry.thing, player->getDefaultTeam()) : nullptr;
        if (created == nullptr)
            continue;
        created->setProducer(object);
        exit->exitObjectThroughDoor(created, door);
        // The exit has used up the reservation. Resetting it makes the next unit reserve its own
        // door and keeps removeEntry from releasing this one.
        entry.exitDoor = ExitInterface::DOOR_NONE_AVAILABLE;

        playLogicSoundAttached(created->getTemplate()->getAudio(TTAUDIO_voiceCreated), *created);
        player->onUnitProduced(object, *created);
        for (BehaviorModule* module : created->getModules())
            if (CreateModuleInterface* create = module->getCreate())
                create->onBuildComplete();
        // This voice plays once per entry, for its first unit, so the test has to come before the
        // count goes up.
        if (entry.quantityProduced == 0)
            playLogicSoundAttached(created->getTemplate()->findPerUnitSound(AsciiString("VoiceCreate")), *created);
        ++entry.quantityProduced;
    }
    // This must stay the last use of entry, since it is deleted here. Until every unit is out, the
    // entry keeps its place and holds up those behind it.
    if (entry.quantityProduced >= entry.quantity)
        removeEntry(&entry);
}

void ProductionUpdate::completeUpgrade(ProductionEntry& entry)
{
    Object* object = getObject();
    Player* player = owner();
    const UpgradeTemplate* upgrade = entry.upgrade;
    player->addMoneySpent(upgradePrice(*upgrade));
    // Message, radar event and sounds are for the local controller and need a display name. The
    // upgrade itself is granted outside this block, so the game state does not depend on who is
    // watching.
    if (object->isLocallyControlled() && !upgrade->getDisplayName().isEmpty() && TheLogicToClient != nullptr) {
        TheLogicToClient->uiMessage(AsciiString("UPGRADE:UpgradeComplete"),
                                    TheLogicToClient->lookupText(upgrade->getDisplayName()));
        TheLogicToClient->radarAddEvent(RADAR_EVENT_UPGRADE, *object->getPosition(), UPGRADE_RADAR_SECONDS);
        playLogicSoundAttached(upgrade->getResearchSound(), *object);
        playLogicSoundAttached(upgrade->getUnitSpecificSound(), *object);
    }
    // An object upgrade goes to this object alone. Any other type becomes complete on the player,
    // which makes queueUpgrade refuse a player upgrade from then on.
    if (upgrade->getUpgradeType() == UPGRADE_TYPE_OBJECT)
        object->giveUpgrade(upgrade->getUpgradeMask());
    else
        player->addUpgrade(upgrade, Upgrade::STATUS_COMPLETE);
    player->addAcademyUpgradeResearched(upgrade);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
    removeEntry(&entry);
}

// ---------------------------------------------------------------------------------------------
// Save

void ProductionUpdate::xferEntries(Xfer& xfer, uint16_t count)
{
    // The order of these fields is the save format, and the loading loop below must read them in
    // the same order. Templates are stored by name because pointers mean nothing in another
    // session. The price is not here; it follows at the end of the block.
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next) {
            int32_t kind = entry->type;
            xfer.xferUser(&kind, sizeof(kind));
            AsciiString name = kind == PRODUCTION_UNIT ? entry->thing->getName() : entry->upgrade->getUpgradeName();
            xfer.xferAsciiString(name);
            xfer.xferUser(&entry->productionId, sizeof(entry->productionId));
            xfer.xferReal(entry->percentComplete);
            xfer.xferInt(entry->framesUnderConstruction);
            xfer.xferInt(entry->quantity);
            xfer.xferInt(entry->quantityProduced);
            xfer.xferInt(entry->exitDoor);
        }
        return;
    }
    for (uint16_t index = 0; index < count; ++index) {
        auto* entry = new ProductionEntry;
        appendEntry(entry); // owned by the queue from here on, also when the load fails
        int32_t kind = PRODUCTION_INVALID;
        xfer.xferUser(&kind, sizeof(kind));
        // The kind is checked before the cast because it decides whether the name is looked up as
        // a unit or as an upgrade.
        if (kind != PRODUCTION_UNIT && kind != PRODUCTION_UPGRADE)
            throw SAVE_CODE_INVALID_DATA;
        entry->type = static_cast<ProductionType>(kind);
        AsciiString name;
        xfer.xferAsciiString(name);
        if (kind == PRODUCTION_UNIT) {
            entry->thing = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
            if (entry->thing == nullptr)
                throw XFER_STATUS_BAD_VALUE; // a reference to nothing: the whole load is invalid data
            // Today's price is a stand-by value for blocks that carry no price; where one was
            // saved, xfer overwrites this at its end.
            entry->pricePaid = unitPrice(*entry->thing, owner());
        } else {
            entry->upgrade = TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(name) : nullptr;
            if (entry->upgrade == nullptr)
                throw XFER_STATUS_BAD_VALUE;
            entry->pricePaid = upgradePrice(*entry->upgrade);
        }
        xfer.xferUser(&entry->productionId, sizeof(entry->productionId));
        xfer.xferReal(entry->percentComplete);
        xfer.xferInt(entry->framesUnderConstruction);
        xfer.xferInt(entry->quantity);
        xfer.xferInt(entry->quantityProduced);
        xfer.xferInt(entry->exitDoor);
        // These ranges are what the rest of the code relies on: a door number stays below
        // MAX_DOORS, the quantity is at least 1, and the units produced do not exceed it.
        if (entry->exitDoor < ExitInterface::DOOR_NONE_NEEDED || entry->exitDoor >= MAX_DOORS || entry->quantity < 1 ||
            entry->quantity > MAX_LOADED_QUANTITY || entry->quantityProduced < 0 ||
            entry->quantityProduced > entry->quantity)
            throw SAVE_CODE_INVALID_DATA;
    }
}

void ProductionUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (loading)
        clearQueue(); // the loaded queue replaces the current one
    // The count is stored in 16 bits, so a longer queue is refused instead of being cut: 65537
    // would be written as 1.
    if (!loading && m_productionCount > UINT16_MAX)
        throw SAVE_CODE_INVALID_DATA;
    uint16_t count = static_cast<uint16_t>(m_productionCount);
    xfer.xferUnsignedShort(count);
    xferEntries(xfer, count);
    xfer.xferUser(&m_uniqueID, sizeof(m_uniqueID));
    // The count is stored a second time, now in 32 bits. On loading both must agree; a difference
    // shows that the entries in between were not read as they were written.
    uint32_t countAgain = m_productionCount;
    xfer.xferUnsignedInt(countAgain);
    if (loading && countAgain != count)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferUnsignedInt(m_constructionCompleteFrame);

    // Each door takes 16 bytes: the opening, waiting and closing frames at offsets 0, 4 and 8, the
    // hold flag at 12, and three zero bytes. Door 2 thus starts at byte 32. Copying field by field
    // keeps the layout independent of how DoorInfo is laid out in memory.
    uint8_t doors[MAX_DOORS * 16] = {};
    for (int32_t door = 0; door < MAX_DOORS; ++door) {
        uint8_t* record = doors + door * 16;
        std::memcpy(record, &m_doors[door].openingStart, 4);
        std::memcpy(record + 4, &m_doors[door].waitingStart, 4);
        std::memcpy(record + 8, &m_doors[door].closingStart, 4);
        record[12] = m_doors[door].holdOpen ? 1 : 0;
    }
    xfer.xferUser(doors, sizeof(doors));
    // The buffer was filled from the current doors above, but on loading the transfer has replaced
    // its contents, so the saved state is copied back here.
    if (loading)
        for (int32_t door = 0; door < MAX_DOORS; ++door) {
            const uint8_t* record = doors + door * 16;
            std::memcpy(&m_doors[door].openingStart, record, 4);
            std::memcpy(&m_doors[door].waitingStart, record + 4, 4);
            std::memcpy(&m_doors[door].closingStart, record + 8, 4);
            m_doors[door].holdOpen = record[12] != 0;
        }
    // Requests not yet applied are saved along with the dirty flag; without that flag, update
    // would not apply the masks after loading until some new request came in.
    xferModelConditionFlags(m_clearFlags, xfer);
    xferModelConditionFlags(m_setFlags, xfer);
    xfer.xferBool(m_flagsDirty);

    // Version 2: the price paid per entry; an older block keeps the current price set above.
    if (version >= 2)
        for (ProductionEntry* entry = m_head; entry != nullptr; entry = entry->next)
            xfer.xferUnsignedInt(entry->pricePaid);
}
