#pragma once
// PropagandaTowerBehavior: every DelayBetweenUpdates frames the tower pulses its effect and finds
// the allied non-structures within Radius (2D, centre to centre; itself only with AffectsSelf);
// every frame each found object that still exists and counts for the score is healed
// HealPercentEachSecond of its maximum health a second through the sole-healer claim (held for
// DelayBetweenUpdates, so two towers never heal one unit together) and, when it carries a damaging
// weapon, gets the weapon bonus ENTHUSIASTIC, and SUBLIMINAL once the controlling player has
// completed UpgradeRequired (which also raises the heal to UpgradedHealPercentEachSecond; an object
// upgrade of that name switches only the pulse effect). Objects that left the radius lose both
// conditions at the next pulse. Selling, any disabled state but being held, sitting in a container
// that is itself contained, going to the neutral player, dying and removal take the conditions from
// every tracked object at once.
//
// The tracked objects are a list of pooled ObjectTracker nodes.
//
// Saves: version byte 1, UpdateModule's part, the last pulse frame, the tracked count (16 bits) and
// the ids from the head of the list; a load keeps that order and replaces the list.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <vector>

class FXList;
class UpgradeTemplate;

// One tracked object of a tower.
class ObjectTracker : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(ObjectTracker, "ObjectTracker")
public:
    explicit ObjectTracker(ObjectID tracked) : id(tracked) {}
    ~ObjectTracker() override = default;
    ObjectTracker(const ObjectTracker&) = delete;
    ObjectTracker& operator=(const ObjectTracker&) = delete;

    ObjectID id = INVALID_ID;
    ObjectTracker* next = nullptr;
};

class PropagandaTowerBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float radius = 1.0f;
    uint32_t delayBetweenUpdates = 100; // frames
    float healPercentEachSecond = 0.01f;
    float upgradedHealPercentEachSecond = 0.02f;
    const FXList* pulseFX = nullptr;
    const FXList* upgradedPulseFX = nullptr;
    AsciiString upgradeRequired;
    bool affectsSelf = false;
};

class PropagandaTowerBehavior : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(PropagandaTowerBehavior, PropagandaTowerBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    PropagandaTowerBehavior(Thing* thing, const ModuleData* moduleData);
    ~PropagandaTowerBehavior() override;

    DieModuleInterface* getDie() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }

    UpdateSleepTime update() override;
    void onDie(const DamageInfo&) override { removeAllInfluence(); }
    void onObjectCreated() override;
    void onDelete() override { removeAllInfluence(); }
    void onCapture(Player* oldOwner, Player* newOwner) override;

    virtual void removeAllInfluence();
    virtual void pulse();
    virtual void applyEffect(Object& object, bool on);

    // The tracked ids from the head of the list.
    std::vector<ObjectID> getTrackedIDs() const;

    void xfer(Xfer& xfer) override;

private:
    void clearTracked();
    // Whether the controlling player has completed the upgrade.
    bool playerHasUpgrade() const;

    uint32_t m_lastPulseFrame = 0;
    ObjectTracker* m_tracked = nullptr;
    const UpgradeTemplate* m_upgrade = nullptr;
};
