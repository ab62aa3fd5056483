#pragma once
// SpawnBehavior: a spawner keeps SpawnNumber slaves alive. The first slaves are queued on the first
// update (due on frames 0 to SpawnNumber - 1, or all at once with InitialBurst); a slave's death
// queues its replacement SpawnReplaceDelay frames later. Every 15 frames the due entries are tried:
// a slave is reclaimed from the owner's orphans (CanReclaimOrphans) or made from the next
// SpawnTemplateName in turn, attached to the spawner and sent out through a door or by budding from
// another slave; an entry whose exit is full stays queued. A one-shot spawner makes its slaves once
// (and none when rebuilt). Orders, disabling and attack questions addressed to the spawner go to its
// slaves, and so do stealth permission and reveals; its death and damage reach them. With AggregateHealth the spawner shows the group's
// health and is destroyed, crediting the killer, with its last slave.
//
// Saves: version byte 4; UpdateModule's part (version 3 and older: BehaviorModule's part alone, the
// wake frame left as built); the queue-filled flag; the current template's name;
// the one-shot count; the check countdown; an unused int; the replacement queue; the slave ids; the
// active and aggregate-health flags; the slave count; the acting-alone count; then (version 3) the
// template cursor and the initial burst remaining. A version 2 block keeps the cursor and burst of
// construction.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <vector>

class ThingTemplate;

class SpawnBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // Every SpawnTemplateName must name an object type: reported with the definition's file and line.
    void checkNamesAfterLoad() const override;

    int32_t spawnNumber = 0;
    uint32_t spawnReplaceDelay = 0;
    bool oneShot = false;
    bool canReclaimOrphans = false;
    bool aggregateHealth = false;
    bool exitByBudding = false;
    // One SpawnTemplateName line, with where it was read for the post-load check.
    struct TemplateName {
        AsciiString name;
        AsciiString file;
        uint32_t line = 0;
    };
    static void parseSpawnTemplateName(INI& ini, void* instance, void* store, const void* userData);
    std::vector<TemplateName> spawnTemplateNames;
    bool spawnedRequireSpawner = false;
    // Read and kept; nothing depends on it.
    uint64_t propagateDamageTypesToSlavesWhenExisting = 0;
    int32_t initialBurst = 0;
    bool slavesHaveFreeWill = false;
    DieMuxData dieMuxData;
};

class SpawnBehavior : public UpdateModule,
                      public SpawnBehaviorInterface,
                      public DieModuleInterface,
                      public DamageModuleInterface {
    MODULE_GLUE(SpawnBehavior, SpawnBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 4;
    static constexpr int32_t CHECK_FRAMES = 15;

    SpawnBehavior(Thing* thing, const ModuleData* moduleData);

    SpawnBehaviorInterface* getSpawnBehavior() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }

    // --- SpawnBehaviorInterface ---
    bool maySlaveActAlone(float squirrelliness) const override;
    void onSlaveDeath(ObjectID slave, const DamageInfo* damage) override;
    Object* closestSlaveTo(const Coord3D& position) const override;
    void orderSlavesToForceAttack(Object* target, int32_t maxShots, CommandSourceType source) override;
    void orderSlavesToFireAtPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source) override;
    CanAttackResult slavesAbilityToAttackObject(AbleToAttackType type, const Object* victim,
                                                CommandSourceType source) const override;
    CanAttackResult slavesAbilityToAttackPosition(AbleToAttackType type, const Object* victim, const Coord3D* position,
                                                  CommandSourceType source) const override;
    bool anySlaveAbleToAttack() const override;
    void orderSlavesIdle(CommandSourceType source) override;
    void disableSlavesUntil(int32_t disabledType, uint32_t untilFrame) override;
    void enableSlaves(int32_t disabledType) override;
    void setSlavesCanStealth(bool canStealth) override;
    bool allSlavesStealthed() const override;
    void exposeSlaves() override;
    bool doSlavesHaveFreeWill() const override { return getData().slavesHaveFreeWill; }

    // --- Die and damage ---
    void onDie(const DamageInfo& damage) override;
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void onDelete() override;

    const ObjectIDList& getSlaveIDs() const { return m_slaveIDs; }
    const IntList& getReplacementQueue() const { return m_replacementFrames; }
    int32_t getSlaveCount() const { return m_spawnCount; }
    bool isActive() const { return m_active; }
    // The offset from the spawner to its slaves' mean position (aggregate health only).
    const Coord3D& getSlaveCentreOffset() const { return m_slaveCentreOffset; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    bool createSlave();
    Object* reclaimOrphan() const;
    void leave(Object& slave, ExitInterface& exit, int32_t door, bool reclaimed);
    void aggregateStep();
    // Each slave that still exists, in creation order.
    template <typename Action>
    void forEachSlave(Action&& action) const;

    const ThingTemplate* m_spawnTemplate = nullptr;
    int32_t m_oneShotCountdown = -1;
    int32_t m_framesToWait = 0;
    int32_t m_unusedInt = 0;
    IntList m_replacementFrames;
    ObjectIDList m_slaveIDs;
    bool m_active = true;
    bool m_aggregateHealth = false;
    bool m_queueFilled = false;
    int32_t m_spawnCount = -1;
    uint32_t m_selfTaskingSpawnCount = 0;
    int32_t m_initialBurstCountdown = 0;
    uint32_t m_templateCursor = 0;
    Coord3D m_slaveCentreOffset{};
};
