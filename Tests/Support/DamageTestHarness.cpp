// The out-of-line parts of the damage test harness and its module kinds (see LogicTestHarness.cpp).
#include "Tests/Support/DamageTestHarness.h"

namespace Tests {

// Provides the working parts of combat tests: a body that turns damage into health loss and death,
// and small modules that note the calls they get in fields a test can compare. The harness
// constructor registers those module kinds, so it runs before any definition text that names them
// is loaded. A hit then passes from armor to health, to kill credit and last to the object's own
// death handling. The effect-list lookup and the audio queue are installed globally on
// construction and taken out again on destruction.
NamedFXLists::NamedFXLists()
{
    installDefinitionLookup(DefinitionKind::FX_LIST, this);
}

NamedFXLists::~NamedFXLists()
{
    removeDefinitionLookup(DefinitionKind::FX_LIST, this);
}

void DamageBodyData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"MaxHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(DamageBodyData, maxHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DamageBody::DamageBody(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data)
{
    // The cast relies on the kind being registered with DamageBodyData as its data type, as the
    // harness constructor does.
    maxHealth = health = static_cast<const DamageBodyData*>(data)->maxHealth;
}

void DamageBody::attemptDamage(DamageInfo& damage)
{
    // Logged before the dead check, so hits on a dead body are counted too; this copy is taken
    // before the results below are written.
    received.push_back(damage);
    if (dead)
        return;
    if (damage.in.damageType == DAMAGE_HEALING) {
        attemptHealing(damage);
        return;
    }
    float amount = estimateDamage(damage);
    // A kill takes exactly the health left, whatever the armor made of the amount.
    if (damage.in.kill)
        amount = health;
    const float before = health;
    health = std::max(0.0f, health - amount);
    // Dealt keeps the full amount while clipped is the health really lost: 50 against 30 health
    // gives dealt 50, clipped 30.
    damage.out.actualDamageDealt = amount;
    damage.out.actualDamageClipped = before - health;
    last = damage;
    hasLast = true;
    if (health <= 0.0f) {
        // Set before the death runs, so damage dealt from within onDie returns early and cannot
        // start a second death.
        dead = true;
        getObject()->setEffectivelyDead(true);
        // No credit is given when the source no longer exists or when the object killed itself.
        if (Object* killer = TheGameLogic->findObjectByID(damage.in.sourceID);
            killer != nullptr && killer != getObject())
            killer->awardKillCredit(getObject());
        getObject()->onDie(damage);
    }
}

void DamageBody::attemptHealing(DamageInfo& damage)
{
    heals.push_back(damage);
    health = std::min(maxHealth, health + damage.in.amount);
}

void DamageBody::onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool)
{
    levelChanges.emplace_back(oldLevel, newLevel);
}

void DamageBody::setInitialHealthPercent(int32_t percent)
{
    // Sets health directly, without the death steps: 50 percent of 200 gives 100.
    health = maxHealth * static_cast<float>(percent) / 100.0f;
}

float DamageBody::estimateDamage(const DamageInfo& damage) const
{
    // Without a matching armor set, or with a set that has no armor, the amount passes unchanged.
    const ArmorTemplateSet* set = getObject()->resolvedTemplate()->findArmorTemplateSet(armorFlags);
    return set != nullptr && set->armor != nullptr ? set->armor->adjustDamage(damage.in.damageType, damage.in.amount)
                                                   : damage.in.amount;
}

void DestroyDie::onDie(const DamageInfo&)
{
    TheGameLogic->destroyObject(getObject());
}

void PhysicsBehavior::applyShockWave(const Coord3D& force)
{
    forces.push_back(force);
}

void TestProjectile::launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t,
                                int32_t fromBarrel, const WeaponTemplate*, const AsciiString&)
{
    barrel = fromBarrel;
    launchedAt = victim != nullptr ? victim->getID() : INVALID_ID;
    // The target must not be null, even when a victim is given; victim and launcher may be.
    targetPosition = *target;
    launcherId = launcher != nullptr ? launcher->getID() : INVALID_ID;
    ++launches;
}

void ProjectileStreamUpdate::addProjectile(ObjectID, ObjectID projectile, ObjectID, const Coord3D&)
{
    projectiles.push_back(projectile);
}

void StickyBombUpdate::detonate()
{
    ++detonations;
}

DamageTestHarness::DamageTestHarness()
{
    // Pool rows can remain from an earlier harness, so only absent ones are added.
    for (const char* pool : {"DamageBody", "TestDestroyDie", "TestPhysicsBehavior", "TestProjectile",
                             "TestStickyBombUpdate", "TestProjectileStreamUpdate"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 256, 256);
    modules.registerModuleKind(&DamageBody::createInstance, &createModuleDataOf<DamageBodyData>, MODULE_KIND_BEHAVIOR,
                               "DamageBody", MODULE_IFACE_BODY);
    modules.registerModuleKind(&DestroyDie::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "DestroyDie", MODULE_IFACE_DIE);
    modules.registerModuleKind(&PhysicsBehavior::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "PhysicsBehavior", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&TestProjectile::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "TestProjectile", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&StickyBombUpdate::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "StickyBombUpdate", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&ProjectileStreamUpdate::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, "ProjectileStreamUpdate", MODULE_IFACE_UPDATE);
    m_oldAudioQueue = TheLogicAudioQueue;
    TheLogicAudioQueue = &audioQueue;
}

DamageTestHarness::~DamageTestHarness()
{
    logic.reset(); // objects go while the stores they point into still exist
    // Restored only after the objects are gone, so their destruction still sees this harness's
    // queue.
    TheLogicAudioQueue = m_oldAudioQueue;
}

void DamageTestHarness::loadDefinitions(const std::string& text, INILoadMode mode)
{
    std::string message;
    const ErrorCode code = loadDefinitionText(definitionBlockTable(), text, &message, mode, "Combat.ini");
    // A failed expectation does not stop the test; the parser's message is printed with it.
    EXPECT_EQ(code, ErrorCode{}) << message;
}

Object* DamageTestHarness::place(const char* type, int32_t player, const Coord3D& offset)
{
    Object* object = create(type, player >= 0 ? &players.player(player).team : nullptr);
    object->setPosition(at(offset));
    return object;
}

std::unique_ptr<Weapon> DamageTestHarness::loadedWeapon(const char* name, const Object* owner)
{
    std::unique_ptr<Weapon> made(weaponStore.createWeapon(weapon(name), 0));
    made->loadAmmoNow(owner);
    return made;
}

void DamageTestHarness::runCombatFrame()
{
    // Delayed damage that falls due lands before the objects' updates of the same frame.
    weaponStore.update();
    runFrame();
}

} // namespace Tests
