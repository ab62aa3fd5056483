#pragma once
// DieModule: the base of the modules that give an object's death its consequences. The object hands
// the killing damage to every module that answers the die query, in the order of its module list;
// each module first tests its own die conditions (dieConditionsApply) and does nothing when they do
// not hold. Death alone does not remove the object: DestroyDie does.
//
// The kinds here: SpecialPowerCompletionDie, DestroyDie, KeepObjectDie, DamDie, UpgradeDie,
// CreateObjectDie. None but SpecialPowerCompletionDie keeps state of its own.
//
// Saves (every kind): the kind's version byte 1, then version byte 1 and BehaviorModule's part;
// SpecialPowerCompletionDie adds its creator id and creator-set flag.
//
// Logic thread only.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"

class DamageInfo;
class Object;
class ObjectCreationList;

// Whether the die conditions let a death of `object` from `damage` start the module: the death
// type's bit ((type - 1) mod 32) and the veterancy level's bit are set, the object has none of the
// exempt status bits and every required one (bits beyond the object status bits are ignored).
bool dieConditionsApply(const DieMuxData& conditions, const Object& object, const DamageInfo& damage);

class DieModule : public BehaviorModule, public DieModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    DieModuleInterface* getDie() override { return this; }
    void xfer(Xfer& xfer) override;

protected:
    DieModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

    // The module's die conditions for the death of its object.
    bool dieApplies(const DamageInfo& damage) const;
};

// Generates a kind's glue and a save of DieModule's block under the kind's own version byte.
#define DIE_KIND_BODY(ClassName, DataClass)                                                        \
    MODULE_GLUE(ClassName, DataClass)                                                               \
public:                                                                                            \
    static constexpr uint8_t CURRENT_VERSION = 1;                                                  \
    ClassName(Thing* thing, const ModuleData* moduleData) : DieModule(thing, moduleData) {}        \
    void onDie(const DamageInfo& damage) override;

#define DIE_KIND_PLAIN_SAVE(ClassName) \
    void xfer(Xfer& xfer) override { xferVersionAndBase<DieModule>(this, xfer); }

class SpecialPowerCompletionDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const SpecialPowerTemplate* specialPowerTemplate = nullptr;
};

// Reports the completion of its special power to the script engine for the object's controlling
// player when the object dies, once a creator has been given.
class SpecialPowerCompletionDie : public DieModule, public SpecialPowerCompletionDieInterface {
    DIE_KIND_BODY(SpecialPowerCompletionDie, SpecialPowerCompletionDieModuleData)
    // The first call stores the creator; later calls do nothing.
    void setCreator(ObjectID creator) override;
    // Nothing without a creator.
    void notifyScriptEngine();
    ObjectID getCreator() const { return m_creatorId; }
    void xfer(Xfer& xfer) override;

private:
    ObjectID m_creatorId = INVALID_ID;
    bool m_creatorSet = false;
};

// Hands the object to the game logic's destroy list.
class DestroyDie : public DieModule {
    DIE_KIND_BODY(DestroyDie, DieModuleData)
    DIE_KIND_PLAIN_SAVE(DestroyDie)
};

// Keeps the object: tests its conditions and does nothing else.
class KeepObjectDie : public DieModule {
    DIE_KIND_BODY(KeepObjectDie, DieModuleData)
    DIE_KIND_PLAIN_SAVE(KeepObjectDie)
};

class DamDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

// Lets the flood waves start: every WAVEGUIDE object of the game loses its DEFAULT disabled state.
class DamDie : public DieModule {
    DIE_KIND_BODY(DamDie, DamDieModuleData)
    DIE_KIND_PLAIN_SAVE(DamDie)
};

class UpgradeDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString upgradeToRemove;
};

// Takes UpgradeToRemove back from the object's producer, when the producer still exists and has it.
class UpgradeDie : public DieModule {
    DIE_KIND_BODY(UpgradeDie, UpgradeDieModuleData)
    DIE_KIND_PLAIN_SAVE(UpgradeDie)
};

class CreateObjectDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const ObjectCreationList* creationList = nullptr;
    bool transferPreviousHealth = false;
};

// Runs CreationList at the dying object with the killer. With TransferPreviousHealth the first
// object created takes the dying body's subdual damage and its health lost before the killing blow
// (from the last attacker), and every AI moves its references to it.
class CreateObjectDie : public DieModule {
    DIE_KIND_BODY(CreateObjectDie, CreateObjectDieModuleData)
    DIE_KIND_PLAIN_SAVE(CreateObjectDie)

private:
    void transferHealth(Object& dying, Object& created) const;
};
