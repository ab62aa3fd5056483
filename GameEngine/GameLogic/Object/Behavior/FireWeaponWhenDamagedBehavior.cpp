/*
 * Keeps eight weapons in one flat array, four reaction slots followed by four continuous ones, and
 * fires them along two paths. A hit arrives through onDamage and uses the first group, while
 * update polls the second group frame by frame. Both paths let weaponForState pick the slot from
 * the body's current damage state and fireIfReady do the shooting, and both do nothing until the
 * upgrade mix-in reports that it has been applied. Construction, destruction and saving walk the
 * same array in the same order, so the slot number links template, live weapon and save data.
 */
#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDamagedBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

void FireWeaponWhenDamagedBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = FireWeaponWhenDamagedBehaviorModuleData;
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
    // The arrays hold plain pointers side by side, so the entry for state n lies n pointer sizes
    // past the start; with 8-byte pointers the really damaged weapon is at offset 16.
    constexpr std::size_t weapon = sizeof(const WeaponTemplate*);
    static const FieldParse table[] = {
        {"StartsActive", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, startsActive)},
        {"ReactionWeaponPristine", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, reactionWeapons)},
        {"ReactionWeaponDamaged", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, reactionWeapons) + weapon},
        {"ReactionWeaponReallyDamaged", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, reactionWeapons) + 2 * weapon},
        {"ReactionWeaponRubble", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, reactionWeapons) + 3 * weapon},
        {"ContinuousWeaponPristine", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, continuousWeapons)},
        {"ContinuousWeaponDamaged", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, continuousWeapons) + weapon},
        {"ContinuousWeaponReallyDamaged", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, continuousWeapons) + 2 * weapon},
        {"ContinuousWeaponRubble", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, continuousWeapons) + 3 * weapon},
        {"DamageTypes", &INI::parseBitMask39, nullptr, MODULE_DATA_OFFSET(D, damageTypes)},
        {"DamageAmount", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, damageAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

FireWeaponWhenDamagedBehavior::FireWeaponWhenDamagedBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    const Data& data = getData();
    Object* object = getObject();
    bool continuous = false;
    for (int index = 0; index < WEAPON_COUNT; ++index) {
        // Slot 2 gives state 2 of the reaction group, and slot 6 gives state 2 of the continuous
        // group.
        const int state = index % Data::STATE_COUNT;
        const WeaponTemplate* weapon =
            index < Data::STATE_COUNT ? data.reactionWeapons[state] : data.continuousWeapons[state];
        // A slot without a template stays null, which fireIfReady and xfer both take to mean no
        // weapon.
        if (weapon == nullptr || TheWeaponStore == nullptr)
            continue;
        m_weapons[index] = TheWeaponStore->createWeapon(weapon, 0);
        m_weapons[index]->loadAmmoNow(object);
        // Only a continuous weapon needs update; reaction weapons are driven by onDamage and work
        // while the module sleeps.
        continuous = continuous || index >= Data::STATE_COUNT;
    }
    // Has to come before the wake frame is chosen, because hasApplied() is read there.
    if (data.startsActive)
        forceApply();
    setWakeFrame(object, hasApplied() && continuous ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER);
}

FireWeaponWhenDamagedBehavior::~FireWeaponWhenDamagedBehavior()
{
    // The module owns its weapons through raw pointers; deleting an empty slot does nothing.
    for (Weapon* weapon : m_weapons)
        delete weapon;
}

Weapon* FireWeaponWhenDamagedBehavior::weaponForState(int group) const
{
    const BodyModuleInterface* body = getObject()->getBodyModule();
    const int state = body != nullptr ? static_cast<int>(body->getDamageState()) : 0;
    // Without this test, state 4 of the reaction group would read slot 4, the pristine continuous
    // weapon.
    if (state < 0 || state >= Data::STATE_COUNT)
        return nullptr;
    return m_weapons[group * Data::STATE_COUNT + state];
}

void FireWeaponWhenDamagedBehavior::fireIfReady(Weapon* weapon)
{
    if (weapon == nullptr || weapon->getStatus() != READY_TO_FIRE)
        return;
    Object* object = getObject();
    weapon->fireAtPositionReturningProjectile(object, *object->getPosition());
}

void FireWeaponWhenDamagedBehavior::onDamage(const DamageInfo* damage)
{
    const Data& data = getData();
    // The range test must stand before the shift, since shifting a 64-bit value by a negative
    // count or by 64 and more is undefined. A hit that deals exactly damageAmount passes, so with
    // the default of 0 even a hit that dealt nothing can trigger the weapon.
    if (!hasApplied() || damage == nullptr || damage->in.damageType < 0 || damage->in.damageType >= 64 ||
        (data.damageTypes & (uint64_t{1} << damage->in.damageType)) == 0 ||
        damage->out.actualDamageDealt < data.damageAmount)
        return;
    fireIfReady(weaponForState(0));
}

UpdateSleepTime FireWeaponWhenDamagedBehavior::update()
{
    // upgradeImplementation sets the wake frame again once the trigger fires.
    if (!hasApplied())
        return UPDATE_SLEEP_FOREVER;
    fireIfReady(weaponForState(1));
    return UPDATE_SLEEP_NONE;
}

void FireWeaponWhenDamagedBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xferUpgradeMux(xfer);
    for (Weapon* weapon : m_weapons) {
        bool present = weapon != nullptr;
        xfer.xferBool(present);
        // Loading fills weapons that the constructor already made from the templates, so a saved
        // weapon without a live slot has nowhere to go, and a live one without saved data would
        // stay unrestored.
        if (present != (weapon != nullptr))
            throw SAVE_CODE_INVALID_DATA;
        if (weapon != nullptr)
            xfer.xferSnapshot(weapon);
    }
}
