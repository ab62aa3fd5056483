#pragma once
// The upgrade kinds that change their own object when they fire: armor, weapons, locomotors,
// shroud range, command set, look, status, health, experience and special powers, or that replace
// the object or create objects at it. None keeps state beyond the trigger's applied flag, none
// undoes its effect when a trigger upgrade is removed: the removal re-arms the module, and a module
// that fires again applies its effect again (a health bonus is added twice).
//
// Every kind saves UpgradeModule's block under its own version byte 1.

#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <vector>

class ObjectCreationList;
class SpecialPowerTemplate;

// The armor set PLAYER_UPGRADE; an upgrade named "Upgrade_AmericaChemicalSuits" among the triggers
// also asks the drawable for the chemical-suit decal.
PLAIN_UPGRADE_KIND(ArmorUpgrade)
// The contain module lets its passengers fire.
PLAIN_UPGRADE_KIND(PassengersFireUpgrade)
// The AI moves to its upgraded normal locomotor set where its type has one.
PLAIN_UPGRADE_KIND(LocomotorSetUpgrade)
// The object may stealth; a spawner whose spawns are its weapons passes it on to them.
PLAIN_UPGRADE_KIND(StealthUpgrade)
// The weapon-bonus condition PLAYER_UPGRADE.
PLAIN_UPGRADE_KIND(WeaponBonusUpgrade)
// The weapon-set flag PLAYER_UPGRADE.
PLAIN_UPGRADE_KIND(WeaponSetUpgrade)

// Generates the glue of a kind with a data class of its own.
#define DATA_UPGRADE_KIND_BODY(ClassName)                                                       \
    MODULE_GLUE(ClassName, ClassName##ModuleData)                                               \
public:                                                                                         \
    static constexpr uint8_t CURRENT_VERSION = 1;                                               \
    ClassName(Thing* thing, const ModuleData* moduleData) : UpgradeModule(thing, moduleData) {} \
    void upgradeImplementation() override;                                                      \
    void xfer(Xfer& xfer) override                                                              \
    {                                                                                           \
        xferVersionAndBase<UpgradeModule>(this, xfer);                                          \
    }

class ActiveShroudUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float newShroudRange = 0.0f;
};
// The object's shroud range becomes NewShroudRange, at once.
class ActiveShroudUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(ActiveShroudUpgrade)
};

class CommandSetUpgradeModuleData : public UpgradeModuleData {
public:
    CommandSetUpgradeModuleData() : triggerAlt("none") {}
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString commandSet;
    AsciiString commandSetAlt;
    AsciiString triggerAlt;
};
// The object's command set becomes CommandSetAlt when the player (or else the object) holds the
// TriggerAlt upgrade, otherwise CommandSet; the command bar is told to refresh.
class CommandSetUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(CommandSetUpgrade)
};

class ObjectCreationUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const ObjectCreationList* creationList = nullptr;
};
// Runs UpgradeObject at the object.
class ObjectCreationUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(ObjectCreationUpgrade)
};

class ModelConditionUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    int32_t conditionFlag = -1; // none
};
// Sets ConditionFlag on the object's model conditions.
class ModelConditionUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(ModelConditionUpgrade)
};

class StatusBitsUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint64_t statusToSet = 0;
    uint64_t statusToClear = 0;
};
// Sets StatusToSet, then clears StatusToClear: a bit in both ends cleared.
class StatusBitsUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(StatusBitsUpgrade)
};

class SubObjectsUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    std::vector<AsciiString> showSubObjects; // every line appends
    std::vector<AsciiString> hideSubObjects;
};
// Shows and hides sub-objects of the drawable (a request to the client), unless a conflicting upgrade
// is on the object or completed by its player; run again when the object's look is rebuilt.
class SubObjectsUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(SubObjectsUpgrade)
    bool isSubObjectsKind() override { return true; }
};

class UnpauseSpecialPowerUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const SpecialPowerTemplate* specialPower = nullptr;
};
// Ends one pause of the recharge of every special power of the object for SpecialPowerTemplate.
class UnpauseSpecialPowerUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(UnpauseSpecialPowerUpgrade)
};

class ExperienceScalarUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float addXPScalar = 0.0f;
};
// Adds AddXPScalar to the experience multiplier.
class ExperienceScalarUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(ExperienceScalarUpgrade)
};

class MaxHealthUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float addMaxHealth = 0.0f;
    int32_t changeType = SAME_CURRENTHEALTH; // MaxHealthChangeType, one of the first three
};
// The body's maximum grows by AddMaxHealth; ChangeType says how the current health follows.
class MaxHealthUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(MaxHealthUpgrade)
};

class ReplaceObjectUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString replaceObject;
};
// Destroys the object and puts a fresh object of ReplaceObject in its place, on its team; a name
// that names no type leaves the object alone.
class ReplaceObjectUpgrade : public UpgradeModule {
    DATA_UPGRADE_KIND_BODY(ReplaceObjectUpgrade)
};
