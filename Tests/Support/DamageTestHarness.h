#pragma once
// The harness of the damage, death and experience tests: the logic harness with the armor,
// damage-effect and weapon stores, a logic-audio queue over a recording audio target, and module
// kinds that take part in combat:
//  - "DamageBody": a body with health (MaxHealth), armor from the type's armor sets and its
//    armor-set flags, the last damage and every damage and heal it got; at 0 health it credits the
//    killer and runs the object's death once;
//  - "DestroyDie": a die module that hands the object to the game logic's destroy list;
//  - "PhysicsBehavior": a physics module recording the shock-wave forces it is given;
//  - "TestProjectile": a projectile module recording its launches and jams and naming its launcher;
//  - "StickyBombUpdate": a sticky bomb counting its detonations;
//  - "ProjectileStreamUpdate": a projectile stream recording its projectiles.
// Object types, weapons, armors and damage effects are read from definition texts (load).

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/DamageFX.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/PhysicsStub.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace Tests {

// Effect lists by name while it exists: each name is a record of its own.
class NamedFXLists : public DefinitionLookup {
public:
    NamedFXLists();
    ~NamedFXLists() override;
    NamedFXLists(const NamedFXLists&) = delete;
    NamedFXLists& operator=(const NamedFXLists&) = delete;
    const void* findByName(const AsciiString& name) const override { return &m_names[name.str()]; }
    const FXList* fx(const char* name) const { return static_cast<const FXList*>(findByName(AsciiString(name))); }

private:
    mutable std::map<std::string, int> m_names;
};

class DamageBodyData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float maxHealth = 100.0f;
};

class DamageBody : public BehaviorModule, public BodyModuleInterface {
    MODULE_GLUE(DamageBody, DamageBodyData)
public:
    DamageBody(Thing* thing, const ModuleData* data);

    BodyModuleInterface* getBody() override { return this; }

    void attemptDamage(DamageInfo& damage) override;
    void attemptHealing(DamageInfo& damage) override;
    const DamageInfo* getLastDamageInfo() const override { return hasLast ? &last : nullptr; }
    void setArmorSetFlag(int32_t flag) override { armorFlags |= 1u << flag; }
    void clearArmorSetFlag(int32_t flag) override { armorFlags &= ~(1u << flag); }
    bool testArmorSetFlag(int32_t flag) const override { return ((armorFlags >> flag) & 1u) != 0; }
    void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool) override;
    float getHealth() const override { return health; }
    float getMaxHealth() const override { return maxHealth; }
    void setMaxHealth(float value, MaxHealthChangeType) override { maxHealth = value; }
    void setInitialHealthPercent(int32_t percent) override;
    void setIndestructible(bool) override {}
    BodyDamageType getDamageState() const override { return dead ? BODY_RUBBLE : BODY_PRISTINE; }
    // The amount after the armor of the current armor set.
    float estimateDamage(const DamageInfo& damage) const override;

    float health = 100.0f;
    float maxHealth = 100.0f;
    uint32_t armorFlags = 0;
    bool dead = false;
    DamageInfo last;
    bool hasLast = false;
    std::vector<DamageInfo> received;
    std::vector<DamageInfo> heals;
    std::vector<std::pair<int32_t, int32_t>> levelChanges;
};

class DestroyDie : public BehaviorModule, public DieModuleInterface {
    MODULE_GLUE_WITH_NAMES(DestroyDie, ModuleData, "DestroyDie", "TestDestroyDie")
public:
    DestroyDie(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    DieModuleInterface* getDie() override { return this; }
    void onDie(const DamageInfo&) override;
};

// Named as the physics module kind: the object finds its physics module by that name.
class PhysicsBehavior : public BehaviorModule, public PhysicsStub {
    MODULE_GLUE_WITH_NAMES(PhysicsBehavior, ModuleData, "PhysicsBehavior", "TestPhysicsBehavior")
public:
    PhysicsBehavior(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void applyShockWave(const Coord3D& force) override;
    void transferVelocityTo(PhysicsBehaviorInterface&) const override {}
    void setCollisionExemptObject(const Object* object) override { ignored = object; }
    std::vector<Coord3D> forces;
    const Object* ignored = nullptr;
};

class TestProjectile : public BehaviorModule, public ProjectileUpdateInterface {
    MODULE_GLUE(TestProjectile, ModuleData)
public:
    TestProjectile(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    ProjectileUpdateInterface* getProjectileUpdate() override { return this; }
    void launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t, int32_t,
                    const WeaponTemplate*, const AsciiString&) override;
    ObjectID getLauncherId() const override { return launcherId; }
    void jam() override { ++jams; }
    ObjectID launchedAt = INVALID_ID;
    ObjectID launcherId = INVALID_ID;
    Coord3D targetPosition{};
    int32_t barrel = -1; // the barrel of the last launch
    int launches = 0;
    int jams = 0;
};

// Named as the projectile-stream kind: the firing weapon finds it by that name.
class ProjectileStreamUpdate : public BehaviorModule, public ProjectileStreamUpdateInterface {
    MODULE_GLUE_WITH_NAMES(ProjectileStreamUpdate, ModuleData, "ProjectileStreamUpdate", "TestProjectileStreamUpdate")
public:
    ProjectileStreamUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    ProjectileStreamUpdateInterface* getProjectileStreamUpdate() override { return this; }
    void addProjectile(ObjectID, ObjectID projectile, ObjectID, const Coord3D&) override;
    std::vector<ObjectID> projectiles;
};

// Named as the sticky-bomb kind: the trap's carrier finds it by that name.
class StickyBombUpdate : public BehaviorModule, public StickyBombUpdateInterface {
    MODULE_GLUE_WITH_NAMES(StickyBombUpdate, ModuleData, "StickyBombUpdate", "TestStickyBombUpdate")
public:
    StickyBombUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    StickyBombUpdateInterface* getStickyBombUpdate() override { return this; }
    void detonate() override;
    int detonations = 0;
};

class DamageTestHarness : public LogicTestHarness {
public:
    DamageTestHarness();
    ~DamageTestHarness();

    // Reads definitions of any kind (Armor, DamageFX, Weapon, Object); fails the test on an error.
    void loadDefinitions(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL);
    // Positions of placed objects are relative to this point, well inside the map.
    static constexpr Coord3D ORIGIN{200.0f, 200.0f, 0.0f};
    static Coord3D at(const Coord3D& offset) { return {ORIGIN.x + offset.x, ORIGIN.y + offset.y, offset.z}; }
    // An object of the type at ORIGIN + `offset`, for player `player` (-1: neutral).
    Object* place(const char* type, int32_t player, const Coord3D& offset);
    template <typename Module>
    static Module* module(const Object* object)
    {
        for (BehaviorModule* candidate : object->getModules())
            if (auto* found = dynamic_cast<Module*>(candidate))
                return found;
        return nullptr;
    }
    static DamageBody* body(const Object* object) { return module<DamageBody>(object); }
    const WeaponTemplate* weapon(const char* name) const { return weaponStore.findWeaponTemplate(AsciiString(name)); }
    // A weapon of the template in slot 0, loaded at once.
    std::unique_ptr<Weapon> loadedWeapon(const char* name, const Object* owner);
    // Runs the weapon store's delayed damage, then the frame.
    void runCombatFrame();

    ArmorStore armorStore;
    DamageFXStore damageFXStore;
    WeaponStore weaponStore;
    RecordingAudio audio;
    LogicAudioQueue audioQueue{audio};
    GlobalData globalData; // installs itself while no global data exists

private:
    LogicAudioQueue* m_oldAudioQueue = nullptr;
};

} // namespace Tests
