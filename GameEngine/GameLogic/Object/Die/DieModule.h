#pragma once
// DieModule: the base of the modules that give an object's death its consequences. The object hands
// the killing damage to every module that answers the die query, in the order of its module list;
// each module first tests its own die conditions (dieConditionsApply) and does nothing when they do
// not hold. Death alone does not remove the object: DestroyDie does.
//
// The kinds here: SpecialPowerCompletionDie, DestroyDie, KeepObjectDie, DamDie, UpgradeDie,
// CreateObjectDie, EjectPilotDie, CrushDie, FXListDie, RebuildHoleExposeDie, CreateCrateDie. None but
// SpecialPowerCompletionDie and FXListDie keeps state of its own.
//
// Saves (every kind): the kind's version byte (1; FXListDie 2), then version byte 1 and
// BehaviorModule's part; SpecialPowerCompletionDie adds its creator id and creator-set flag,
// FXListDie (version 2) its upgrade trigger's part (a version 1 block gives the applied flag of
// construction).
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <vector>

class DamageInfo;
class FXList;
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
#define DIE_KIND_BODY(ClassName, DataClass)                                                 \
    MODULE_GLUE(ClassName, DataClass)                                                       \
public:                                                                                     \
    static constexpr uint8_t CURRENT_VERSION = 1;                                           \
    ClassName(Thing* thing, const ModuleData* moduleData) : DieModule(thing, moduleData) {} \
    void onDie(const DamageInfo& damage) override;

#define DIE_KIND_PLAIN_SAVE(ClassName)             \
    void xfer(Xfer& xfer) override                 \
    {                                              \
        xferVersionAndBase<DieModule>(this, xfer); \
    }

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

class EjectPilotDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const ObjectCreationList* airCreationList = nullptr;
    const ObjectCreationList* groundCreationList = nullptr;
    uint32_t invulnerableTime = 0; // frames; read and kept, nothing acts on it
};

// Marks the object's unit AI dead; false when an earlier death already did, so this death plays
// nothing more. True for an object without a unit AI.
bool markUnitAIDead(Object& object);

// The eject step: `creationList` at the object with the killer, then the object's "VoiceEject" and
// "SoundEject". Nothing without a list.
void ejectPilotFrom(Object& object, const ObjectCreationList* creationList, const Object* killer);

// Ejects the pilot: AirCreationList when the object dies significantly airborne, else
// GroundCreationList, at the object with the killer; then "VoiceEject" and "SoundEject".
class EjectPilotDie : public DieModule, public EjectPilotDieInterface {
    DIE_KIND_BODY(EjectPilotDie, EjectPilotDieModuleData)
    DIE_KIND_PLAIN_SAVE(EjectPilotDie)
    EjectPilotDieInterface* getEjectPilotDie() override { return this; }
    // Nothing without a list.
    void ejectPilot(const ObjectCreationList* creationList, const Object* killer) override;
};

// What a crush did: the whole vehicle, its back end or its front end.
enum CrushKind : int32_t { CRUSH_TOTAL = 0, CRUSH_BACK_END = 1, CRUSH_FRONT_END = 2, CRUSH_KIND_COUNT = 4 };

class CrushDieModuleData : public DieModuleData {
public:
    CrushDieModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    // By crush kind; the fourth pair has no field and keeps its defaults.
    AudioEventRTS crushSounds[CRUSH_KIND_COUNT];
    int32_t crushSoundPercent[CRUSH_KIND_COUNT];
};

// Crushed vehicles: a death from CRUSH damage crushes the end nearest the crusher (the whole vehicle
// without a crusher or when one end is already crushed; nothing when both are), with a chance of
// its sound, and shows it through the object's FRONTCRUSHED and BACKCRUSHED model conditions.
class CrushDie : public DieModule {
    DIE_KIND_BODY(CrushDie, CrushDieModuleData)
    DIE_KIND_PLAIN_SAVE(CrushDie)

private:
    // The crush kind for the crusher, or -1 when both ends are already crushed.
    int32_t crushKindFor(const Object& dying, const Object* crusher) const;
};

class FXListDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    const FXList* deathFX = nullptr;
    bool orientToObject = true;
    bool startsActive = true;
    UpgradeMuxData upgradeMuxData;
};

// Plays DeathFX at the dying object (with the killer when OrientToObject, else at its position
// alone), once its upgrade trigger has fired (at construction when StartsActive) and while none of
// its ConflictsWith upgrades is on the object or completed by its player.
class FXListDie : public DieModule, public UpgradeMux {
    MODULE_GLUE(FXListDie, FXListDieModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    FXListDie(Thing* thing, const ModuleData* moduleData);
    UpgradeModuleInterface* getUpgrade() override { return this; }
    void onDie(const DamageInfo& damage) override;
    void upgradeImplementation() override {}
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }
};

class RebuildHoleExposeDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // A HoleName that names no object type stops the start-up with its file and line.
    void checkNamesAfterLoad() const override;
    AsciiString holeName;
    AsciiString holeNameFile;
    uint32_t holeNameLine = 0;
    float holeMaxHealth = 0.0f;
    bool transferAttackers = true;
};

// A destroyed building of a player in play leaves a hole of type HoleName in its place, which
// takes its position, facing, geometry and script name and rebuilds it. Nothing for the neutral
// player's buildings and unfinished ones. A HoleName naming no type is a definition error found
// after loading.
class RebuildHoleExposeDie : public DieModule {
    DIE_KIND_BODY(RebuildHoleExposeDie, RebuildHoleExposeDieModuleData)
    DIE_KIND_PLAIN_SAVE(RebuildHoleExposeDie)
};

class CrateTemplate;

class CreateCrateDieModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // Crate template names; each line appends one.
    std::vector<AsciiString> crateNames;
};

// Leaves crates for the killer: each named crate template (TheCrateSystem) that passes its chance,
// veterancy, killer kind and killer science tests makes one crate near the dying object. Allies of
// the dying object never get crates.
class CreateCrateDie : public DieModule {
    DIE_KIND_BODY(CreateCrateDie, CreateCrateDieModuleData)
    DIE_KIND_PLAIN_SAVE(CreateCrateDie)

    // Whether the template drops a crate for this death (draws the chance first).
    static bool testCreationChance(const CrateTemplate& crate, const Object& dying, const Object* killer);
    // The crate object of the template at the dying object; null when none is made.
    static Object* createCrate(const CrateTemplate& crate, const Object& dying);
};
