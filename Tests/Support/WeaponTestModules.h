#pragma once
// Module kinds of the weapon and attack tests, on top of the logic test harness. Register them
// with registerWeaponTestModules before loading object types that name them:
//  - "TestArmorBody": a body whose damage estimate goes through a test armor (a coefficient per
//    damage type, 1 unless a test sets it);
//  - "TestStealthUpdate": the stealth module's disguise answers from public fields;
//  - "TestSpawnBehavior": a spawn behaviour answering the attack test and whether its spawned
//    units can attack from public fields, and the closest of the slaves a test gives it; it records
//    every change of whether its slaves may stealth;
//  - "TestTurretAI": the test AI with turrets: which turret carries each slot, which turrets are
//    enabled, the slot whose turret aims at a victim, and whether approach points are adjusted by
//    the pathfinder.
// The modules hold plain public fields for tests to set.

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "Tests/Support/LogicTestHarness.h"

#include <array>

namespace Tests {

// The coefficient of each damage type, as an armor gives it.
struct TestArmor {
    TestArmor() { coefficient.fill(1.0f); }
    float adjust(int32_t damageType, float amount) const
    {
        if (damageType < 0 || damageType >= DAMAGE_TYPE_COUNT)
            return amount;
        return amount * coefficient[static_cast<std::size_t>(damageType)];
    }
    std::array<float, DAMAGE_TYPE_COUNT> coefficient{};
};

class TestArmorBody : public RecordingBody {
    MODULE_GLUE(TestArmorBody, ModuleData)
public:
    TestArmorBody(Thing* thing, const ModuleData* data) : RecordingBody(thing, data) {}

    float estimateDamage(const DamageInfo& damage) const override
    {
        return armor.adjust(damage.in.damageType, damage.in.amount);
    }

    TestArmor armor;
};

class TestStealthUpdate : public BehaviorModule, public StealthUpdateInterface {
    MODULE_GLUE(TestStealthUpdate, ModuleData)
public:
    TestStealthUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    StealthUpdateInterface* getStealth() override { return this; }
    bool isDisguised() const override { return disguiseType != nullptr; }
    const ThingTemplate* getDisguisedTemplate() const override { return disguiseType; }
    int32_t getDisguisedPlayerIndex() const override { return disguiseType != nullptr ? disguisePlayer : -1; }

    const ThingTemplate* disguiseType = nullptr;
    int32_t disguisePlayer = -1;
};

class TestSpawnBehavior : public BehaviorModule, public SpawnBehaviorInterface {
    MODULE_GLUE(TestSpawnBehavior, ModuleData)
public:
    TestSpawnBehavior(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    SpawnBehaviorInterface* getSpawnBehavior() override { return this; }
    CanAttackResult slavesAbilityToAttackPosition(AbleToAttackType, const Object*, const Coord3D*,
                                                  CommandSourceType) const override
    {
        return slavesAnswer;
    }
    void onSlaveDeath(ObjectID, const DamageInfo*) override {}
    void disableSlavesUntil(int32_t, uint32_t) override {}
    void enableSlaves(int32_t) override {}
    bool anySlaveAbleToAttack() const override { return slavesCanAttack; }
    // The first of the living slaves nearest the position (2D).
    Object* closestSlaveTo(const Coord3D& position) const override
    {
        Object* closest = nullptr;
        float best = 0.0f;
        for (ObjectID id : slaves) {
            Object* slave = TheGameLogic->findObjectByID(id);
            if (slave == nullptr || slave->isEffectivelyDead())
                continue;
            const float dx = slave->getPosition()->x - position.x;
            const float dy = slave->getPosition()->y - position.y;
            if (closest == nullptr || dx * dx + dy * dy < best) {
                closest = slave;
                best = dx * dx + dy * dy;
            }
        }
        return closest;
    }

    void setSlavesCanStealth(bool canStealth) override { slavesCanStealth.push_back(canStealth); }
    std::vector<bool> slavesCanStealth;

    CanAttackResult slavesAnswer = ATTACK_NO_USABLE_WEAPON;
    bool slavesCanAttack = false;
    std::vector<ObjectID> slaves;
};

class TestTurretAI : public TestAIUpdate {
    MODULE_GLUE(TestTurretAI, TestAIUpdateData)
public:
    TestTurretAI(Thing* thing, const ModuleData* data) : TestAIUpdate(thing, data) {}

    int32_t getWhichTurretForWeaponSlot(int32_t slot, float* angle, float* pitch) const override
    {
        if (angle != nullptr)
            *angle = 0.0f;
        if (pitch != nullptr)
            *pitch = 0.0f;
        return slot >= 0 && slot < 3 ? turretOfSlot[static_cast<std::size_t>(slot)] : -1;
    }
    bool isTurretEnabled(int32_t turret) const override
    {
        return turret >= 0 && turret < 2 && turretEnabled[static_cast<std::size_t>(turret)];
    }
    bool isWeaponSlotOnTurretAndAimingAtTarget(int32_t slot, const Object* victim) const override
    {
        return slot == aimingSlot && victim != nullptr && victim == aimingAt;
    }
    bool isAttackPositionAdjustedByPathfinder() const override { return adjustsAttackPosition; }

    std::array<int32_t, 3> turretOfSlot{-1, -1, -1};
    std::array<bool, 2> turretEnabled{true, true};
    int32_t aimingSlot = -1;
    const Object* aimingAt = nullptr;
    bool adjustsAttackPosition = false;
};

inline void registerWeaponTestModules(ModuleFactory& modules)
{
    for (const char* pool : {"TestArmorBody", "TestStealthUpdate", "TestSpawnBehavior", "TestTurretAI"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
    modules.registerModuleKind(&TestArmorBody::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "TestArmorBody", MODULE_IFACE_BODY);
    modules.registerModuleKind(&TestStealthUpdate::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, "TestStealthUpdate", MODULE_IFACE_NONE);
    modules.registerModuleKind(&TestSpawnBehavior::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, "TestSpawnBehavior", MODULE_IFACE_NONE);
    modules.registerModuleKind(&TestTurretAI::createInstance, &createModuleDataOf<TestAIUpdateData>,
                               MODULE_KIND_BEHAVIOR, "TestTurretAI", MODULE_IFACE_UPDATE);
}

// The module of kind T of `object`, or null.
template <class T>
T* findTestModule(const Object* object)
{
    for (BehaviorModule* module : object->getModules())
        if (T* found = dynamic_cast<T*>(module))
            return found;
    return nullptr;
}

} // namespace Tests
