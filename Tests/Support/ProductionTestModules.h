#pragma once
// Production and upgrade fakes of the logic tests. Register the module kinds with
// registerProductionTestModules before loading object types that name them:
//  - "TestProduction": a production module recording what it is asked to queue and cancel, its
//    queue full (or refusing unit orders) when a test says so;
//  - "TestUpgrade": an upgrade module taken by the upgrades whose masks hold its trigger.
// TestUpgradeCenter knows the upgrades a test adds by their name keys. Everything answers from plain
// public fields.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace Tests {

class TestProduction : public BehaviorModule, public ProductionUpdateInterface {
    MODULE_GLUE(TestProduction, ModuleData)
public:
    TestProduction(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    ProductionUpdateInterface* getProductionUpdate() override { return this; }
    bool queueUpgrade(const UpgradeTemplate* upgrade) override
    {
        upgrades.push_back(upgrade);
        return true;
    }
    void cancelUpgrade(const UpgradeTemplate* upgrade) override { cancelledUpgrades.push_back(upgrade); }
    bool queueCreateUnit(const ThingTemplate* unit, uint32_t productionId) override
    {
        if (refuseUnits)
            return false;
        units.emplace_back(unit, productionId);
        return true;
    }
    void cancelUnitCreate(uint32_t) override {}
    bool isQueueFull() const override { return queueFull; }
    uint32_t requestUniqueUnitID() override { return ++lastId; }
    void cancelAndRefundAllProduction() override {}
    uint32_t getProductionCount() const override
    {
        return static_cast<uint32_t>(upgrades.size() + units.size() + entries.size());
    }
    const ProductionEntry* firstProduction() const override { return entries.empty() ? nullptr : &entries.front(); }
    const ProductionEntry* nextProduction(const ProductionEntry* entry) const override
    {
        const std::size_t next = static_cast<std::size_t>(entry - entries.data()) + 1;
        return next < entries.size() ? &entries[next] : nullptr;
    }
    uint32_t countUnitTypeInQueue(const ThingTemplate* unitType) const override
    {
        return static_cast<uint32_t>(
            std::count_if(units.begin(), units.end(), [unitType](const auto& unit) { return unit.first == unitType; }));
    }
    const CommandButton* getSpecialPowerConstructionCommandButton() const override { return constructionButton; }

    std::vector<const UpgradeTemplate*> upgrades;
    std::vector<const UpgradeTemplate*> cancelledUpgrades;
    std::vector<std::pair<const ThingTemplate*, uint32_t>> units;
    uint32_t lastId = 40;
    bool queueFull = false;
    bool refuseUnits = false; // unit orders are refused
    const CommandButton* constructionButton = nullptr;
    // The queue a reader walks (the command bar); not touched by the queueing calls above.
    std::vector<ProductionEntry> entries;
};

class TestUpgrade : public BehaviorModule, public UpgradeModuleInterface {
    MODULE_GLUE(TestUpgrade, ModuleData)
public:
    TestUpgrade(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    UpgradeModuleInterface* getUpgrade() override { return this; }
    bool hasApplied() const override { return false; }
    bool tryApply(const UpgradeMaskType&) override { return false; }
    bool wouldApply(const UpgradeMaskType& mask) const override
    {
        return trigger != UpgradeMaskType{} && mask.containsAll(trigger);
    }
    bool rearmOnRemoval(const UpgradeMaskType&) override { return false; }
    bool isSubObjectsKind() override { return false; }
    void reapplyIfApplied() override {}

    UpgradeMaskType trigger;
};

class TestUpgradeCenter : public UpgradeCenter {
public:
    const UpgradeTemplate* findUpgradeByKey(NameKeyType key) const override
    {
        const auto found = upgrades.find(key);
        return found != upgrades.end() ? found->second : nullptr;
    }
    bool canAffordUpgrade(const UpgradeBuyer*, const UpgradeTemplate*, bool showMessage) const override
    {
        askedWithMessage = askedWithMessage || showMessage;
        return affordable;
    }

    std::map<NameKeyType, const UpgradeTemplate*> upgrades;
    bool affordable = true;
    mutable bool askedWithMessage = false;
};

inline void registerProductionTestModules(ModuleFactory& modules)
{
    for (const char* pool : {"TestProduction", "TestUpgrade"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
    modules.registerModuleKind(&TestProduction::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "TestProduction", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&TestUpgrade::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "TestUpgrade", MODULE_IFACE_UPGRADE);
}

} // namespace Tests
