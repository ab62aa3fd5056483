#pragma once
// ProductionUpdate: the production queue of a factory. Queueing takes the price at once; the head
// entry advances one frame per update (its total time is recomputed every frame, so power and
// production changes act on the running entry); a finished unit leaves through the object's exit,
// a finished upgrade is granted. Up to four animated doors open for each unit, wait and close.
// Model-condition changes are collected and applied to the object's set in one step at the start of
// the next update. The module runs every frame; with the default DisabledTypesToProcess only a held
// factory keeps building. A sold factory's queue stands still; its death refunds every entry.
//
// Each entry remembers what its player paid, so a cancel refunds that price for the units not yet
// delivered (a multi-unit entry of which some left refunds only the share still due).
//
// Saves: version byte 2, UpdateModule's part, the entry count (16 bits), per entry kind, template or
// upgrade name, production id, percent, frames, quantity, quantity produced and door; the next id,
// the entry count again, the construction-complete frame, the four door records as 64 bytes, the
// pending clear and set sets, the dirty flag; from version 2 the price paid per entry. A version 1
// block takes each entry's current price. A loaded queue replaces the current one; an entry whose
// type or upgrade no longer exists is refused with XFER_STATUS_BAD_VALUE (invalid data for the load).

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class ProductionUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // "QuantityModifier = Name [count]": one pair per line, in order.
    static void parseQuantityModifier(INI& ini, void* instance, void* store, const void* userData);

    int32_t maxQueueEntries = 9;
    int32_t numDoorAnimations = 0;
    uint32_t doorOpeningTime = 0; // frames
    uint32_t doorWaitOpenTime = 0;
    uint32_t doorCloseTime = 0;
    uint32_t constructionCompleteDuration = 0;
    std::vector<std::pair<AsciiString, int32_t>> quantityModifiers;
    uint32_t disabledTypesToProcess = 1u << DISABLED_HELD;
};

enum ProductionType : int32_t {
    PRODUCTION_INVALID = 0,
    PRODUCTION_UNIT = 1,
    PRODUCTION_UPGRADE = 2,
};

// One queued item, from the pool "ProductionEntry"; the queue links them in queue order.
class ProductionEntry : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(ProductionEntry, "ProductionEntry")
public:
    ProductionType getProductionType() const { return type; }
    const ThingTemplate* getProductionObject() const { return thing; }
    const UpgradeTemplate* getProductionUpgrade() const { return upgrade; }
    uint32_t getProductionID() const { return productionId; }
    float getPercentComplete() const { return percentComplete; }
    int32_t getProductionQuantity() const { return quantity; }
    int32_t getProductionQuantityProduced() const { return quantityProduced; }
    int32_t getExitDoor() const { return exitDoor; }
    uint32_t getPricePaid() const { return pricePaid; }

    ProductionType type = PRODUCTION_INVALID;
    const ThingTemplate* thing = nullptr;
    const UpgradeTemplate* upgrade = nullptr;
    uint32_t productionId = 0;
    float percentComplete = 0.0f;
    int32_t framesUnderConstruction = 0;
    int32_t quantity = 1;
    int32_t quantityProduced = 0;
    int32_t exitDoor = ExitInterface::DOOR_NONE_AVAILABLE;
    uint32_t pricePaid = 0; // for the whole quantity
    ProductionEntry* next = nullptr;
    ProductionEntry* prev = nullptr;
};

class ProductionUpdate : public UpdateModule, public ProductionUpdateInterface, public DieModuleInterface {
    MODULE_GLUE(ProductionUpdate, ProductionUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t MAX_DOORS = 4;
    // Most units one loaded entry may yield: every due unit of an entry is made in one frame.
    static constexpr int32_t MAX_LOADED_QUANTITY = 1000;

    ProductionUpdate(Thing* thing, const ModuleData* moduleData);
    ~ProductionUpdate() override;

    ProductionUpdateInterface* getProductionUpdate() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return getData().disabledTypesToProcess; }

    // --- ProductionUpdateInterface ---
    int32_t canQueueCreateUnit(const ThingTemplate* unitType) const override;
    int32_t canQueueUpgrade(const UpgradeTemplate* upgrade) const override;
    uint32_t requestUniqueUnitID() override { return m_uniqueID++; }
    bool queueUpgrade(const UpgradeTemplate* upgrade) override;
    void cancelUpgrade(const UpgradeTemplate* upgrade) override;
    bool isUpgradeInQueue(const UpgradeTemplate* upgrade) const override;
    uint32_t countUnitTypeInQueue(const ThingTemplate* unitType) const override;
    bool queueCreateUnit(const ThingTemplate* unitType, uint32_t productionId) override;
    void cancelUnitCreate(uint32_t productionId) override;
    void cancelAllUnitsOfType(const ThingTemplate* unitType) override;
    void cancelAndRefundAllProduction() override;
    uint32_t getProductionCount() const override { return m_productionCount; }
    const ProductionEntry* firstProduction() const override { return m_head; }
    const ProductionEntry* nextProduction(const ProductionEntry* entry) const override
    {
        return entry != nullptr ? entry->next : nullptr;
    }
    void setHoldDoorOpen(int32_t door, bool holdOpen) override;
    const CommandButton* getSpecialPowerConstructionCommandButton() const override { return m_constructionButton; }
    void setSpecialPowerConstructionCommandButton(const CommandButton* button) override
    {
        m_constructionButton = button;
    }
    bool isQueueFull() const override;

    // --- DieModuleInterface: every entry is cancelled and refunded ---
    void onDie(const DamageInfo& damage) override;

    UpdateSleepTime update() override;

    // The door phases, for the door's owner and tests.
    uint32_t getDoorOpeningStart(int32_t door) const { return m_doors[door].openingStart; }
    uint32_t getDoorWaitingStart(int32_t door) const { return m_doors[door].waitingStart; }
    uint32_t getDoorClosingStart(int32_t door) const { return m_doors[door].closingStart; }
    uint32_t getConstructionCompleteFrame() const { return m_constructionCompleteFrame; }

    void xfer(Xfer& xfer) override;

private:
    struct DoorInfo {
        uint32_t openingStart = 0;
        uint32_t waitingStart = 0;
        uint32_t closingStart = 0;
        bool holdOpen = false;
    };

    Player* owner() const;
    // The first parking place of the object that reserves a space when the type is queued.
    const ParkingPlaceBehaviorInterface* findQueueTimeParking(const ThingTemplate* unitType) const;
    void appendEntry(ProductionEntry* entry);
    // Drops every entry without a refund or a door release.
    void clearQueue();
    // Releases a reserved door, unlinks the entry, schedules ACTIVELY_CONSTRUCTING off when the
    // queue empties and returns the entry to its pool.
    void removeEntry(ProductionEntry* entry);
    void refund(ProductionEntry& entry);
    void scheduleSet(int condition);
    void scheduleClear(int condition);
    void markActivelyConstructing();
    void advanceDoors(uint32_t now);
    void openDoorFor(int32_t door, uint32_t now);
    void produceUnits(ProductionEntry& entry, uint32_t now);
    void completeUpgrade(ProductionEntry& entry);
    int32_t quantityFor(const ThingTemplate* unitType) const;
    void xferEntries(Xfer& xfer, uint16_t count);

    const CommandButton* m_constructionButton = nullptr; // not saved
    ProductionEntry* m_head = nullptr;
    ProductionEntry* m_tail = nullptr;
    uint32_t m_productionCount = 0;
    uint32_t m_uniqueID = 1;
    uint32_t m_constructionCompleteFrame = 0;
    std::array<DoorInfo, MAX_DOORS> m_doors{};
    ModelConditionFlags m_clearFlags;
    ModelConditionFlags m_setFlags;
    bool m_flagsDirty = false;
};
