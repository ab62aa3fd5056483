#pragma once
// CreateModule: the base of the modules that act once in their object's life, at its creation and
// at the completion of its construction. The pending flag (true at construction) is cleared by the
// build-complete step, so a kind that tests it acts at most once however often completion is
// reported, and the saved flag keeps a completed building from repeating it after a load.
//
// The kinds: LockWeaponCreate, SupplyCenterCreate, SupplyWarehouseCreate, GrantUpgradeCreate,
// PreorderCreate, SpecialPowerCreate, VeterancyGainCreate. None has state of its own.
//
// Saves (every kind): the kind's version byte 1, then version byte 1, BehaviorModule's part and the
// pending flag.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"

// The data of the kinds without fields; a field line under such a kind is refused.
class CreateModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class CreateModule : public BehaviorModule, public CreateModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    CreateModuleInterface* getCreate() override { return this; }
    void onBuildComplete() override { m_buildCompletePending = false; }
    bool shouldDoOnBuildComplete() const override { return m_buildCompletePending; }

    void xfer(Xfer& xfer) override;

protected:
    CreateModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

private:
    bool m_buildCompletePending = true;
};

// Generates a kind's glue and save.
#define CREATE_KIND_BODY(ClassName, DataClass)                                                 \
    MODULE_GLUE(ClassName, DataClass)                                                          \
public:                                                                                        \
    static constexpr uint8_t CURRENT_VERSION = 1;                                              \
    ClassName(Thing* thing, const ModuleData* moduleData) : CreateModule(thing, moduleData) {} \
    void xfer(Xfer& xfer) override                                                             \
    {                                                                                          \
        xferVersionAndBase<CreateModule>(this, xfer);                                          \
    }

class LockWeaponCreateModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    int32_t slotToLock = 0; // PRIMARY, SECONDARY or TERTIARY
};

// Locks SlotToLock for good at every build-complete call (it does not test the pending flag).
class LockWeaponCreate : public CreateModule {
    CREATE_KIND_BODY(LockWeaponCreate, LockWeaponCreateModuleData)
    void onCreate() override {}
    void onBuildComplete() override;
};

// At completion, once: every player's resource gathering knows the building as a supply center.
class SupplyCenterCreate : public CreateModule {
    CREATE_KIND_BODY(SupplyCenterCreate, CreateModuleData)
    void onCreate() override {}
    void onBuildComplete() override;
};

// At creation, unless a saved game is loading (the players' saved lists come back instead): every
// player's resource gathering knows the building as a supply warehouse.
class SupplyWarehouseCreate : public CreateModule {
    CREATE_KIND_BODY(SupplyWarehouseCreate, CreateModuleData)
    void onCreate() override;
};

class GrantUpgradeCreateModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString upgradeToGrant;
    uint64_t exemptStatus = 0;
};

// Grants UpgradeToGrant (a player upgrade to the controlling player as complete, an object upgrade
// to the object) at completion, once; with UNDER_CONSTRUCTION in ExemptStatus also at the creation
// of an object created complete, where the academy statistics count it.
class GrantUpgradeCreate : public CreateModule {
    CREATE_KIND_BODY(GrantUpgradeCreate, GrantUpgradeCreateModuleData)
    void onCreate() override;
    void onBuildComplete() override;

private:
    // False when the name names no upgrade.
    bool grant();
};

// At every completion call: PREORDER on the object when its player has the preorder flag, else off.
class PreorderCreate : public CreateModule {
    CREATE_KIND_BODY(PreorderCreate, CreateModuleData)
    void onCreate() override {}
    void onBuildComplete() override;
};

// At completion, once: the object's special powers start their recharge.
class SpecialPowerCreate : public CreateModule {
    CREATE_KIND_BODY(SpecialPowerCreate, CreateModuleData)
    void onCreate() override {}
    void onBuildComplete() override;
};

class VeterancyGainCreateModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    int32_t startingLevel = 0;        // REGULAR
    ScienceType scienceRequired = -1; // none
};

// At creation: a trainable object of a player (that has ScienceRequired, when one is named) starts
// at StartingLevel at least; a higher level stays.
class VeterancyGainCreate : public CreateModule {
    CREATE_KIND_BODY(VeterancyGainCreate, VeterancyGainCreateModuleData)
    void onCreate() override;
};
