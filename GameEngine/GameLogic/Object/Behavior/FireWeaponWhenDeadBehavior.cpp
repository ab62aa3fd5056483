/*
 * Holds two effects that are set off by an object's death and do their whole work inside onDie.
 * The first checks the upgrade state, the die conditions, the construction status and conflicting
 * upgrades, then has the weapon store fire a temporary weapon. The second gathers the living
 * objects around the dying one from the partition manager, drops airborne ones if so configured,
 * and passes the rest to blast, which decides victim by victim what happens. Neither relies on
 * frame updates.
 */
#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDeadBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/Xfer.h"

#include <memory>

namespace {

using LogicHelpers::kindOf;

} // namespace

// --- FireWeaponWhenDeadBehavior ---

void FireWeaponWhenDeadBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    using D = FireWeaponWhenDeadBehaviorModuleData;
    static const FieldParse table[] = {
        {"StartsActive", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, startsActive)},
        {"DeathWeapon", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, deathWeapon)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The two shared tables count their offsets from their own structs, so each is added with its
    // member's offset as the base, while the table above already counts from the module data and
    // is added with 0.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

FireWeaponWhenDeadBehavior::FireWeaponWhenDeadBehavior(Thing* thing, const ModuleData* moduleData)
    : BehaviorModule(thing, moduleData)
{
    if (getData().startsActive)
        forceApply();
}

void FireWeaponWhenDeadBehavior::onDie(const DamageInfo& damage)
{
    Object* object = getObject();
    const Data& data = getData();
    // The null test must precede the die conditions, which dereference the object. Conflicts are
    // looked up at the moment of death, so a conflicting upgrade gained after activation still
    // stops the weapon.
    if (!hasApplied() || object == nullptr || !dieConditionsApply(data.dieMuxData, *object, damage) ||
        object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || conflictIsPresent())
        return;
    // The module keeps no weapon of its own, which is why xfer has none to save.
    if (data.deathWeapon != nullptr && TheWeaponStore != nullptr)
        TheWeaponStore->createAndFireTemporaryWeapon(data.deathWeapon, object, *object->getPosition());
}

void FireWeaponWhenDeadBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xferUpgradeMux(xfer);
}

// --- NeutronBlastBehavior ---

void NeutronBlastBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = NeutronBlastBehaviorModuleData;
    static const FieldParse table[] = {
        {"BlastRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, blastRadius)},
        {"AffectAirborne", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, affectAirborne)},
        {"AffectAllies", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, affectAllies)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

NeutronBlastBehavior::NeutronBlastBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // The module has no frame work; onDie is called on it directly and needs no wake frame.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void NeutronBlastBehavior::onDie(const DamageInfo&)
{
    Object* source = getObject();
    if (source == nullptr || ThePartitionManager == nullptr)
        return;
    PartitionFilterAlive alive;
    PartitionFilterSameMapStatus sameMap(*source);
    // The filter list is ended by a null pointer, so a new filter goes before it.
    PartitionFilter* filters[] = {&alive, &sameMap, nullptr};
    // The iterator comes back as an owning pointer, and the unique_ptr frees it on every way out.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        *source->getPosition(), getData().blastRadius, FROM_CENTER_2D, filters, ITER_FASTEST));
    if (found == nullptr)
        return;
    static const KindOfType aircraft = kindOf("AIRCRAFT");
    for (Object* victim = found->first(); victim != nullptr; victim = found->next()) {
        // The two tests cover different cases: the kind also spares an aircraft parked on the
        // ground, and the status spares anything else that is in the air.
        if (!getData().affectAirborne &&
            (victim->hasKindOf(aircraft) || victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET)))
            continue;
        blast(*source, *victim);
    }
}

void NeutronBlastBehavior::blast(Object& source, Object& victim) const
{
    // The source is skipped even when allies are affected, and the relationship is asked from the
    // source's side.
    if (&victim == &source || (!getData().affectAllies && source.getRelationshipTo(&victim) == ALLIES))
        return;
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType vehicle = kindOf("VEHICLE");
    static const KindOfType drone = kindOf("DRONE");
    static const KindOfType cliffJumper = kindOf("CLIFF_JUMPER");
    if (victim.hasKindOf(infantry))
        victim.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    // Stands before the vehicle test, so a building or a drone loses its passengers although it is
    // itself left alone.
    if (ContainModuleInterface* contain = victim.getContain())
        contain->killAllContained();
    if (!victim.hasKindOf(vehicle) || victim.hasKindOf(drone))
        return;
    // Leaves before the steps below, which are meant for a vehicle that stays on the map.
    if (victim.hasKindOf(cliffJumper)) {
        victim.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return;
    }
    victim.setDisabled(DISABLED_UNMANNED);
    // Drops whatever order the vehicle was carrying out, now that nobody is aboard.
    if (AIUpdateInterface* ai = victim.getAI())
        ai->aiIdle(CMD_FROM_AI);
    if (TheGameLogic != nullptr)
        TheGameLogic->deselectObject(&victim, 0xFFFF, true);
    if (TheLogicToClient != nullptr && victim.getDrawable() != nullptr)
        TheLogicToClient->drawableSetTerrainDecal(victim.getDrawable(), NO_TERRAIN_DECAL);
    // The change of team comes last, after the vehicle has been deselected and its decal cleared
    // under the old owner. Without a player list it stays disabled on its old team.
    if (const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr)
        victim.setTeam(neutral->getDefaultTeam());
}
