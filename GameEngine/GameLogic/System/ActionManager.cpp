/*
 * Answers whether an object may carry out an order on a target, a place or a building, from the
 * state both have at the moment of asking, so an answer goes stale as soon as either changes. Most
 * checks run the same way: null and life tests first, then the shroud rule in failsVisibilityRule,
 * then relationship, kinds and statuses, and last the modules that would do the work.
 * isActionAllowed maps an action kind to one of these checks, while the special-power checks share
 * hasUsablePowerModule and then choose by power type. Kinds, power types and some modules are
 * looked up by name, so the spelling of those strings is part of the logic.
 */
#include "GameEngine/GameLogic/System/ActionManager.h"

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionCell.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

ActionManager::ActionManager()
{
    // The first manager created takes the global; a second one made while it is set stays
    // unregistered but still works for callers that hold it directly.
    if (TheActionManager == nullptr)
        TheActionManager = this;
}

ActionManager::~ActionManager()
{
    clearSingleton(TheActionManager, this);
}

namespace {

// Object shroud status from which a target counts as hidden from a player (fogged or shrouded).
constexpr int32_t HIDDEN_SHROUD_STATUS = 3;
// A stricter threshold than the one above: an object at status 3 is hidden from orders in general
// but may still be docked at, and status 4 rules out both. Used by whollyShroudedForHuman.
constexpr int32_t WHOLLY_SHROUDED_STATUS = 4;

bool hasKind(const Object* object, const char* name)
{
    return object->hasKindOf(KindOfMaskType::bitOf(name));
}

bool has(const Object* object, ObjectStatusType status)
{
    return object->testStatus(status);
}

// No player is asked here, so the answer is the same for the owner and for an enemy. A disguised
// object does not count as unseen, since it shows itself, if as something else; a detected one
// does not either.
bool isUnseenStealth(const Object* target)
{
    return has(target, OBJECT_STATUS_STEALTHED) && !has(target, OBJECT_STATUS_DETECTED) &&
           !has(target, OBJECT_STATUS_DISGUISED);
}

// Without a player nothing is hidden, so callers need no null test of their own.
bool isHiddenFrom(const Object* target, const Player* player)
{
    return player != nullptr && target->getShroudedStatus(player->getPlayerIndex()) >= HIDDEN_SHROUD_STATUS;
}

// A human player's own order may not reach what that player cannot see; scripts and computer
// players are not refused for shroud.
bool failsVisibilityRule(const Object* actor, const Object* target, CommandSourceType source)
{
    const Player* player = actor->getControllingPlayer();
    // The exemption is for the script source alone: any other source is held to the shroud when
    // the actor's controller is human. Both objects are dereferenced, so callers must test them
    // for null first.
    return player != nullptr && player->getPlayerType() == PLAYER_HUMAN && source != CMD_FROM_SCRIPT &&
           isHiddenFrom(target, player);
}

// The partition's shroud status (0 clear, 1 fogged, 2 shrouded) of a location for the actor's
// player; clear without a cell partition.
int32_t locationShroudFor(const Object* actor, const Coord3D& location)
{
    const Player* player = actor->getControllingPlayer();
    // These cell values run on another scale than the object statuses 3 and 4 above. Compare the
    // result with the CELL_STATUS constants and never with HIDDEN_SHROUD_STATUS.
    const PartitionManager* cells = ThePartitionManager;
    if (player == nullptr || cells == nullptr)
        return CELL_STATUS_CLEAR;
    return cells->shroudStatusAtCell(player->getPlayerIndex(), location);
}

// The index in the null-terminated name table is the type number. An unknown name gives -1 without
// any report, so a misspelt name in this code simply stops matching a listed type.
int32_t powerTypeNamed(const char* name)
{
    for (int32_t index = 0; SpecialPowerTypeNames[index] != nullptr; ++index)
        if (std::strcmp(SpecialPowerTypeNames[index], name) == 0)
            return index;
    return -1;
}

bool isPowerTypeIn(int32_t type, std::initializer_list<const char*> names)
{
    // Each name costs a scan of the table until one matches, so the order of the names affects the
    // time taken but not the result.
    for (const char* name : names)
        if (type == powerTypeNamed(name))
            return true;
    return false;
}

// A charge of the power type may go on `target`: the actor's module of that type has placed fewer
// than its limit and none on the target, and a remote charge never joins a timed one on the same
// target, nor the other way round.
bool canPlaceCharge(const Object* actor, const Object* target, int32_t type)
{
    const SpecialPowerUpdateInterface* update = actor->findSpecialPowerUpdate(type);
    // The limit is tested before the target: with a maximum of 8, an actor that has placed 7 may
    // go on and one that has placed 8 is refused, whatever the target is. The null test has to
    // stay in front, because the rest of the condition uses the module.
    if (update == nullptr || update->getSpecialObjectCount() >= update->getSpecialObjectMax() ||
        update->findSpecialObjectOnTarget(target) != nullptr)
        return false;
    // Stays null for a type that is neither remote nor timed, such as SPECIAL_HELIX_NAPALM_BOMB,
    // which canDoSpecialPowerAtObject also sends here. For such a type the limit and the test for
    // a charge already on the target are enough.
    const char* otherKind = nullptr;
    if (type == powerTypeNamed("SPECIAL_REMOTE_CHARGES"))
        otherKind = "SPECIAL_TIMED_CHARGES";
    else if (type == powerTypeNamed("SPECIAL_TIMED_CHARGES"))
        otherKind = "SPECIAL_REMOTE_CHARGES";
    if (otherKind == nullptr)
        return true;
    const SpecialPowerUpdateInterface* other = actor->findSpecialPowerUpdate(powerTypeNamed(otherKind));
    // An actor without a module of the other kind cannot have a charge of that kind on the target,
    // so a missing module means yes here, while above it means no.
    return other == nullptr || other->findSpecialObjectOnTarget(target) == nullptr;
}

// The object's special-power module whose template has the type; null when none.
SpecialPowerModuleInterface* moduleOfPowerType(const Object* object, int32_t type)
{
    // The first match in module order wins. A module whose template is null is passed over before
    // its type is read.
    for (BehaviorModule* module : object->getModules())
        if (SpecialPowerModuleInterface* power = module->getSpecialPower())
            if (power->getSpecialPowerTemplate() != nullptr &&
                power->getSpecialPowerTemplate()->getSpecialPowerType() == type)
                return power;
    return nullptr;
}

// The special-power bit of a type: the object carries a module serving a power of that type.
bool hasPowerBit(const Object* object, int32_t type)
{
    return object->hasSpecialPowerBit(type);
}

bool isReady(const SpecialPowerModuleInterface* module)
{
    // Readiness is a fraction, so 1.0 means fully charged and 0.99 is still refused. Null counts
    // as not ready, which lets callers pass the result of moduleOfPowerType straight in.
    return module != nullptr && module->getPercentReady() >= 1.0f;
}

bool hasReadyPowerOfType(const Object* actor, const char* typeName)
{
    const int32_t type = powerTypeNamed(typeName);
    // Both the bit and a charged module are required. The bit is tested first, so an object
    // without the power never has its modules searched.
    return hasPowerBit(actor, type) && isReady(moduleOfPowerType(actor, type));
}

// The contain module presents, to the actor's player, an owner the actor's team is not hostile to.
bool seesContainerAsFriendly(const Object* actor, const Object* target)
{
    const ContainModuleInterface* contain = target->getContain();
    const Player* player = actor->getControllingPlayer();
    // Every missing piece (no container, no player, no apparent owner, no team) gives false.
    // Callers refuse on true, so a target that cannot be judged is not blocked by this rule.
    // NEUTRAL counts as friendly below, because the comparison is against ENEMIES.
    if (contain == nullptr || player == nullptr)
        return false;
    const Player* apparent = contain->getApparentControllingPlayer(player);
    if (apparent == nullptr || actor->getTeam() == nullptr)
        return false;
    return actor->getTeam()->relationWithTeam(apparent->getDefaultTeam()) != ENEMIES;
}

bool hasModuleNamed(const Object* object, const char* name)
{
    return object->findModuleByNameKey(TheNameKeyGenerator->nameToKey(name)) != nullptr;
}

bool anyCollideWith(const Object* actor, const Object* target, bool (CollideModuleInterface::*kind)() const)
{
    // The caller picks the kind through a member pointer, for example isCarBombCollide. Both
    // conditions must hold for the same module: one module that accepts the target and another
    // that is of the wanted kind do not add up to a yes.
    for (BehaviorModule* module : actor->getModules())
        if (const CollideModuleInterface* collide = module->getCollide())
            if (collide->acceptsCollisionWith(target) && (collide->*kind)())
                return true;
    return false;
}

bool isBelowMaxHealth(const Object* object)
{
    const BodyModuleInterface* body = object->getBodyModule();
    // An object without a body gives false, the same as one at full health. canGetHealedAt tests
    // for the missing body separately because it wants the opposite answer there.
    return body != nullptr && body->getHealth() < body->getMaxHealth();
}

bool isFactionStructure(const Object* object)
{
    // Every faction-structure kind but FS_POWER.
    static const std::vector<KindOfType> kinds = [] {
        // Runs once, on the first call, and the bits are kept for the rest of the program. A new
        // faction-structure kind has to be added to this list before canEnterObject treats it as
        // one.
        std::vector<KindOfType> found;
        for (const char* name :
             {"FS_FACTORY", "FS_BASE_DEFENSE", "FS_TECHNOLOGY", "FS_SUPPLY_DROPZONE", "FS_SUPERWEAPON",
              "FS_BLACK_MARKET", "FS_SUPPLY_CENTER", "FS_STRATEGY_CENTER", "FS_FAKE", "FS_INTERNET_CENTER",
              "FS_ADVANCED_TECH", "FS_BARRACKS", "FS_WARFACTORY", "FS_AIRFIELD"})
            found.push_back(KindOfMaskType::bitOf(name));
        return found;
    }();
    return std::any_of(kinds.begin(), kinds.end(), [object](KindOfType bit) { return object->hasKindOf(bit); });
}

} // namespace

bool ActionManager::canCaptureBuilding(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr)
        return false;
    const int32_t infantry = powerTypeNamed("SPECIAL_INFANTRY_CAPTURE_BUILDING");
    const int32_t lotus = powerTypeNamed("SPECIAL_BLACKLOTUS_CAPTURE_BUILDING");
    // Either power bit will do. The bits are tested before the modules are searched, and
    // IMMUNE_TO_CAPTURE rules the target out whatever its owner or other kinds are.
    if ((!hasPowerBit(actor, infantry) && !hasPowerBit(actor, lotus)) || hasKind(target, "IMMUNE_TO_CAPTURE"))
        return false;
    // The infantry power takes precedence and the other is only a fallback for a missing module.
    // An actor with both, the infantry module at 0.5 and the other at 1.0, is refused, since only
    // the first one's charge is looked at.
    const SpecialPowerModuleInterface* module = moduleOfPowerType(actor, infantry);
    if (module == nullptr)
        module = moduleOfPowerType(actor, lotus);
    if (!isReady(module))
        return false;
    if (target->isEffectivelyDead() || !hasKind(target, "STRUCTURE") || has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        has(target, OBJECT_STATUS_SOLD) || failsVisibilityRule(actor, target, source))
        return false;
    const Relationship relation = actor->getRelationshipTo(target);
    // An enemy structure needs no CAPTURABLE kind; a neutral one does. Allied structures are
    // refused even if they have it.
    if (relation == ALLIES || (relation == NEUTRAL && !hasKind(target, "CAPTURABLE")))
        return false;
    if (isUnseenStealth(target))
        return false;
    // Only occupants that are not stealthed block the capture: 3 inside with 1 stealthed refuses,
    // 2 inside with both stealthed passes. A building that holds nothing but stealth units thus
    // answers like an empty one and does not give them away. Containers that cannot be garrisoned
    // skip this test.
    if (const ContainModuleInterface* contain = target->getContain();
        contain != nullptr && contain->isGarrisonable() &&
        contain->getContainCount() > contain->getStealthUnitsContained())
        return false;
    return !seesContainerAsFriendly(actor, target);
}

// Relationship and vehicle kind are not tested here. Which targets qualify is left to the collide
// module's acceptsCollisionWith.
bool ActionManager::canMakeCarBomb(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr || target->isEffectivelyDead() ||
        failsVisibilityRule(actor, target, source))
        return false;
    return anyCollideWith(actor, target, &CollideModuleInterface::isCarBombCollide);
}

bool ActionManager::canHijackVehicle(const Object* actor, const Object* target, CommandSourceType source) const
{
    // The tests run left to right, so the null tests must stay ahead of the calls that use the
    // objects. Aircraft and drones are excluded even if they also carry the VEHICLE kind.
    if (actor == nullptr || target == nullptr || target->isEffectivelyDead() ||
        failsVisibilityRule(actor, target, source) || actor->getRelationshipTo(target) != ENEMIES ||
        !hasKind(target, "VEHICLE") || hasKind(target, "AIRCRAFT") || hasKind(target, "DRONE"))
        return false;
    return anyCollideWith(actor, target, &CollideModuleInterface::isHijackerCollide);
}

bool ActionManager::canSabotageBuilding(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr || target->isEffectivelyDead() ||
        failsVisibilityRule(actor, target, source) || actor->getRelationshipTo(target) != ENEMIES)
        return false;
    // No STRUCTURE test is made here, so the saboteur collide module alone decides which enemy
    // targets are fit.
    return anyCollideWith(actor, target, &CollideModuleInterface::isSaboteurCollide);
}

bool ActionManager::canHackBuilding(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr || !hasReadyPowerOfType(actor, "SPECIAL_HACKER_DISABLE_BUILDING"))
        return false;
    if (target->isEffectivelyDead() || failsVisibilityRule(actor, target, source) ||
        actor->getRelationshipTo(target) != ENEMIES || !hasKind(target, "STRUCTURE"))
        return false;
    // Two ways to qualify: a capturable structure that is no rebuild hole, or a technology
    // building that is not immune to capture. A technology building without the CAPTURABLE kind
    // therefore still passes.
    const bool capturable = hasKind(target, "CAPTURABLE") && !hasKind(target, "REBUILD_HOLE");
    const bool technology = hasKind(target, "FS_TECHNOLOGY") && !hasKind(target, "IMMUNE_TO_CAPTURE");
    if (!capturable && !technology)
        return false;
    // REBUILD_HOLE is asked again because the technology route above does not exclude it.
    if (hasKind(target, "REBUILD_HOLE") || has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) || isUnseenStealth(target))
        return false;
    return !seesContainerAsFriendly(actor, target);
}

bool ActionManager::canHackVehicle(const Object* actor, const Object* target, CommandSourceType source,
                                   bool checkReadiness) const
{
    if (actor == nullptr || target == nullptr)
        return false;
    // With checkReadiness false the whole call is skipped, so neither the charge nor the
    // possession of the power is tested, and the answer then depends on the target and on how the
    // two objects stand to each other.
    if (checkReadiness && !hasReadyPowerOfType(actor, "SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK"))
        return false;
    if (target->isEffectivelyDead() || hasKind(target, "AIRCRAFT") || has(target, OBJECT_STATUS_AIRBORNE_TARGET) ||
        failsVisibilityRule(actor, target, source) || actor->getRelationshipTo(target) != ENEMIES ||
        !hasKind(target, "VEHICLE") || isUnseenStealth(target))
        return false;
    return !seesContainerAsFriendly(actor, target);
}

bool ActionManager::canHackCash(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr || !hasReadyPowerOfType(actor, "SPECIAL_BLACKLOTUS_STEAL_CASH_HACK"))
        return false;
    if (target->isEffectivelyDead() || has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        failsVisibilityRule(actor, target, source) || actor->getRelationshipTo(target) != ENEMIES)
        return false;
    // CASH_GENERATOR and CAPTURABLE are both needed: a cash generator that cannot be captured is
    // refused here.
    if (!hasKind(target, "CASH_GENERATOR") || !hasKind(target, "CAPTURABLE") || hasKind(target, "REBUILD_HOLE") ||
        isUnseenStealth(target))
        return false;
    return !seesContainerAsFriendly(actor, target);
}

bool ActionManager::canActOnVisibleEnemy(const Object* actor, const Object* target, CommandSourceType source) const
{
    return actor != nullptr && target != nullptr && actor->getRelationshipTo(target) == ENEMIES &&
           !target->isEffectivelyDead() && !failsVisibilityRule(actor, target, source);
}

namespace {

// Steps 1 and 2 shared by the three special-power checks.
bool hasUsablePowerModule(const Object* actor, const SpecialPowerTemplate* power, bool checkReadiness)
{
    if (actor == nullptr || power == nullptr)
        return false;
    // Turning readiness off drops the bit test and the charge test, but not the need for a module
    // serving this very template, which is looked up below by template and not by type.
    if (checkReadiness && !hasPowerBit(actor, power->getSpecialPowerType()))
        return false;
    const SpecialPowerModuleInterface* module = actor->findSpecialPowerModule(power);
    return module != nullptr && (!checkReadiness || isReady(module));
}

} // namespace

bool ActionManager::canDoSpecialPower(const Object* actor, const SpecialPowerTemplate* power, CommandSourceType,
                                      uint32_t, bool checkReadiness) const
{
    if (!hasUsablePowerModule(actor, power, checkReadiness))
        return false;
    // A power used without target or place must be one of these types; the others are refused here
    // and go through the location or object check. SPECIAL_REMOTE_CHARGES is in this list and also
    // in the object check, and only the latter applies the charge limit.
    return isPowerTypeIn(power->getSpecialPowerType(),
                         {"SPECIAL_DETONATE_DIRTY_NUKE", "SPECIAL_REMOTE_CHARGES", "SPECIAL_CHANGE_BATTLE_PLANS",
                          "SPECIAL_CIA_INTELLIGENCE", "SPECIAL_LAUNCH_BAIKONUR_ROCKET",
                          "SPECIAL_COMMUNICATIONS_DOWNLOAD"});
}

bool ActionManager::canDoSpecialPowerAtLocation(const Object* actor, const Coord3D* location, CommandSourceType,
                                                const SpecialPowerTemplate* power, const Object*, uint32_t,
                                                bool checkReadiness) const
{
    if (location == nullptr || !hasUsablePowerModule(actor, power, checkReadiness))
        return false;
    const int32_t type = power->getSpecialPowerType();
    // This test can only refuse. A drop over dry land, or with no terrain logic present, goes on
    // to the list below, where these four types appear again and must also pass the shroud test.
    if (isPowerTypeIn(type, {"SPECIAL_PARADROP_AMERICA", "SPECIAL_CRATE_DROP", "SPECIAL_TANK_PARADROP",
                             "INFA_SPECIAL_PARADROP_AMERICA"}) &&
        TheTerrainLogic != nullptr && TheTerrainLogic->isUnderwater(location->x, location->y, nullptr, nullptr))
        return false;
    if (isPowerTypeIn(type, {"SPECIAL_DAISY_CUTTER",
                             "SPECIAL_PARADROP_AMERICA",
                             "SPECIAL_CARPET_BOMB",
                             "SPECIAL_CLUSTER_MINES",
                             "SPECIAL_EMP_PULSE",
                             "SPECIAL_NAPALM_STRIKE",
                             "SPECIAL_NEUTRON_MISSILE",
                             "SPECIAL_TERROR_CELL",
                             "SPECIAL_AMBUSH",
                             "SPECIAL_BLACK_MARKET_NUKE",
                             "SPECIAL_ANTHRAX_BOMB",
                             "SPECIAL_SCUD_STORM",
                             "SPECIAL_CRATE_DROP",
                             "SPECIAL_A10_THUNDERBOLT_STRIKE",
                             "SPECIAL_ARTILLERY_BARRAGE",
                             "SPECIAL_REPAIR_VEHICLES",
                             "SPECIAL_PARTICLE_UPLINK_CANNON",
                             "SPECIAL_CLEANUP_AREA",
                             "SPECIAL_SPECTRE_GUNSHIP",
                             "SPECIAL_GPS_SCRAMBLER",
                             "SPECIAL_FRENZY",
                             "SPECIAL_SNEAK_ATTACK",
                             "SPECIAL_CHINA_CARPET_BOMB",
                             "EARLY_SPECIAL_CHINA_CARPET_BOMB",
                             "SPECIAL_LEAFLET_DROP",
                             "EARLY_SPECIAL_LEAFLET_DROP",
                             "EARLY_SPECIAL_FRENZY",
                             "EARLY_SPECIAL_REPAIR_VEHICLES",
                             "SPECIAL_TANK_PARADROP",
                             "SUPW_SPECIAL_PARTICLE_UPLINK_CANNON",
                             "AIRF_SPECIAL_DAISY_CUTTER",
                             "NUKE_SPECIAL_CLUSTER_MINES",
                             "NUKE_SPECIAL_NEUTRON_MISSILE",
                             "AIRF_SPECIAL_A10_THUNDERBOLT_STRIKE",
                             "AIRF_SPECIAL_SPECTRE_GUNSHIP",
                             "INFA_SPECIAL_PARADROP_AMERICA",
                             "SLTH_SPECIAL_GPS_SCRAMBLER",
                             "AIRF_SPECIAL_CARPET_BOMB",
                             "SUPR_SPECIAL_CRUISE_MISSILE",
                             "LAZR_SPECIAL_PARTICLE_UPLINK_CANNON",
                             "SUPW_SPECIAL_NEUTRON_MISSILE",
                             "SPECIAL_BATTLESHIP_BOMBARDMENT"}))
        return locationShroudFor(actor, *location) != CELL_STATUS_SHROUDED;
    // These types may be aimed into the shroud but must stay on the map. The bounds are exclusive:
    // with an extent from 0 to 1000, x = 0 and x = 1000 are refused and x = 0.5 passes. Height is
    // not checked.
    if (isPowerTypeIn(type, {"SPECIAL_SPY_SATELLITE", "SPECIAL_HELIX_NAPALM_BOMB", "SPECIAL_RADAR_VAN_SCAN",
                             "SPECIAL_SPY_DRONE"})) {
        if (TheTerrainLogic == nullptr)
            return false;
        Region3D extent;
        TheTerrainLogic->getExtent(extent);
        return location->x > extent.lo.x && location->x < extent.hi.x && location->y > extent.lo.y &&
               location->y < extent.hi.y;
    }
    // This one type is accepted at any location. A type in none of the lists ends here as false,
    // so a new location power must be added to one of them to be usable.
    return type == powerTypeNamed("SPECIAL_LAUNCH_BAIKONUR_ROCKET");
}

bool ActionManager::canDoSpecialPowerAtObject(const Object* actor, const Object* target, CommandSourceType source,
                                              const SpecialPowerTemplate* power, uint32_t commandOptions,
                                              bool checkReadiness) const
{
    // hasUsablePowerModule also rejects a null actor, so it has to come before
    // failsVisibilityRule, which dereferences the actor.
    if (target == nullptr || target->isEffectivelyDead() || !hasUsablePowerModule(actor, power, checkReadiness) ||
        failsVisibilityRule(actor, target, source))
        return false;
    const int32_t type = power->getSpecialPowerType();
    const Relationship relation = actor->getRelationshipTo(target);
    const auto is = [type](const char* name) { return type == powerTypeNamed(name); };
    if (is("SPECIAL_CASH_HACK"))
        return hasKind(target, "STRUCTURE") && relation == ENEMIES && hasKind(target, "CAPTURABLE") &&
               !hasKind(target, "REBUILD_HOLE") && !has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) &&
               hasKind(target, "CASH_GENERATOR");
    if (is("SPECIAL_DEFECTOR")) {
        if (hasKind(target, "STRUCTURE") || relation != ENEMIES)
            return false;
        const Player* player = actor->getControllingPlayer();
        // An actor without a player, or with a computer player, gets its yes here whatever the
        // shroud says.
        if (player == nullptr || player->getPlayerType() == PLAYER_COMPUTER)
            return true;
        // For the remaining players a target at status 3 or higher needs a script order, in line
        // with the general rule applied at the top.
        return source == CMD_FROM_SCRIPT || !isHiddenFrom(target, player);
    }
    if (is("SPECIAL_MISSILE_DEFENDER_LASER_GUIDED_MISSILES"))
        return hasKind(target, "VEHICLE") && relation == ENEMIES;
    // Bridges and their towers are refused first, so they stay out even if they carry the
    // STRUCTURE kind. canPlaceCharge comes last, as the one part that searches for the actor's
    // power modules.
    if (is("SPECIAL_REMOTE_CHARGES") || is("SPECIAL_TIMED_CHARGES") || is("SPECIAL_HELIX_NAPALM_BOMB"))
        return !hasKind(target, "BRIDGE") && !hasKind(target, "BRIDGE_TOWER") &&
               (hasKind(target, "STRUCTURE") || hasKind(target, "VEHICLE")) && canPlaceCharge(actor, target, type);
    if (is("SPECIAL_HACKER_DISABLE_BUILDING"))
        return hasKind(target, "STRUCTURE") && relation == ENEMIES && hasKind(target, "CAPTURABLE") &&
               !hasKind(target, "REBUILD_HOLE");
    // Relationship is not considered, so the actor's own and allied structures are valid targets
    // as well. The aircraft exclusion applies to the vehicle branch alone.
    if (is("SPECIAL_TANKHUNTER_TNT_ATTACK"))
        return hasKind(target, "STRUCTURE") || (hasKind(target, "VEHICLE") && !hasKind(target, "AIRCRAFT"));
    // canCaptureBuilding tests the charge itself, so this path needs a ready power even when the
    // caller passed checkReadiness as false. The cash hack below, through canHackCash, works the
    // same way.
    if (is("SPECIAL_BLACKLOTUS_CAPTURE_BUILDING") || is("SPECIAL_INFANTRY_CAPTURE_BUILDING"))
        return canCaptureBuilding(actor, target, source);
    // The target rules of canHackVehicle are spelled out here without its power test, as readiness
    // was already settled above according to checkReadiness. A change to the rules there has to be
    // repeated here.
    if (is("SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK"))
        return !hasKind(target, "AIRCRAFT") && !has(target, OBJECT_STATUS_AIRBORNE_TARGET) && relation == ENEMIES &&
               hasKind(target, "VEHICLE") && !isUnseenStealth(target) && !seesContainerAsFriendly(actor, target);
    if (is("SPECIAL_BLACKLOTUS_STEAL_CASH_HACK"))
        return canHackCash(actor, target, source);
    // Anything with a RailroadBehavior module is excluded by module name, because the kinds tested
    // before it do not tell a train from other vehicles.
    if (is("SPECIAL_DISGUISE_AS_VEHICLE"))
        return hasKind(target, "VEHICLE") && !hasKind(target, "AIRCRAFT") && !hasKind(target, "BOAT") &&
               !hasKind(target, "CLIFF_JUMPER") && !hasModuleNamed(target, "RailroadBehavior");
    if (is("SPECIAL_BOOBY_TRAP"))
        return hasKind(target, "STRUCTURE") && (relation == NEUTRAL || relation == ALLIES);
    // Neutral targets are allowed along with enemies. A type that none of the branches names is
    // refused at the end.
    if (is("SPECIAL_BATTLESHIP_BOMBARDMENT"))
        return relation != ALLIES;
    (void)commandOptions;
    return false;
}

bool ActionManager::canRedirectSpecialPower(const Object* actor, const Coord3D* location, int32_t) const
{
    if (actor == nullptr || location == nullptr)
        return false;
    // The first update module with an overridable destination settles the answer for the whole
    // object. The power type passed in is not consulted, and as in canDoSpecialPowerAtLocation
    // fogged ground is accepted.
    for (BehaviorModule* module : actor->getModules())
        if (const SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
            update != nullptr && update->hasOverridableDestination())
            return locationShroudFor(actor, *location) != CELL_STATUS_SHROUDED;
    return false;
}

namespace {

bool findsDock(const Object* dock)
{
    for (BehaviorModule* module : dock->getModules())
        if (module->getDockUpdate() != nullptr)
            return true;
    return false;
}

const SupplyTruckAIInterface* supplyTruckOf(const Object* actor)
{
    const AIUpdateInterface* ai = actor->getAI();
    return ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
}

int32_t boxesOf(const Object* dock)
{
    // The first warehouse module found gives the count. A dock without one reads as 0 boxes, which
    // canUseSupplyDock treats like an empty warehouse.
    for (BehaviorModule* module : dock->getModules())
        if (const auto* warehouse = dynamic_cast<const SupplyWarehouseDockInterface*>(module))
            return warehouse->getBoxesStored();
    return 0;
}

bool whollyShroudedForHuman(const Object* actor, const Object* dock)
{
    // The command source plays no part, so unlike failsVisibilityRule this holds for scripted
    // orders to a human player's truck too.
    const Player* player = actor->getControllingPlayer();
    return player != nullptr && player->getPlayerType() == PLAYER_HUMAN &&
           dock->getShroudedStatus(player->getPlayerIndex()) >= WHOLLY_SHROUDED_STATUS;
}

// The supply part of docking and exchanging supplies (false when the dock is not a supply dock
// the truck may use).
bool canUseSupplyDock(const Object* actor, const Object* dock, const SupplyTruckAIInterface& truck)
{
    const bool warehouse = hasModuleNamed(dock, "SupplyWarehouseDockUpdate");
    const bool centre = hasModuleNamed(dock, "SupplyCenterDockUpdate");
    // The relationship is asked from the dock's side. An allied or neutral warehouse may be used
    // as long as it holds at least one box.
    if (warehouse && (boxesOf(dock) <= 0 || dock->getRelationshipTo(actor) == ENEMIES))
        return false;
    // A supply centre must belong to the very same player; an ally's centre is refused. The
    // availability of the truck matters only here and not at a warehouse.
    if (centre && (!truck.isAvailableForSupplying() || dock->getControllingPlayer() != actor->getControllingPlayer()))
        return false;
    // A dock that is neither kind is refused, and so is a truck not currently ferrying supplies,
    // even if the dock itself passed the tests above.
    if ((!warehouse && !centre) || !truck.isCurrentlyFerryingSupplies())
        return false;
    return !whollyShroudedForHuman(actor, dock);
}

bool supplyDockPreconditions(const Object* actor, const Object* dock)
{
    return !dock->isEffectivelyDead() && !has(actor, OBJECT_STATUS_UNDER_CONSTRUCTION) &&
           !has(dock, OBJECT_STATUS_UNDER_CONSTRUCTION) && !has(dock, OBJECT_STATUS_SOLD);
}

} // namespace

bool ActionManager::canDockAt(const Object* actor, const Object* dock, CommandSourceType) const
{
    if (dock == nullptr || !findsDock(dock))
        return false;
    // For a supply truck whose preconditions hold this answer is final: a no from canUseSupplyDock
    // does not go on to the railed transport branch below. Actors without the truck interface do
    // reach it.
    if (actor != nullptr && supplyDockPreconditions(actor, dock))
        if (const SupplyTruckAIInterface* truck = supplyTruckOf(actor))
            return canUseSupplyDock(actor, dock, *truck);
    if (actor != nullptr && hasModuleNamed(dock, "RailedTransportDockUpdate"))
        return hasKind(actor, "VEHICLE") || hasKind(actor, "INFANTRY");
    return false;
}

bool ActionManager::canExchangeSuppliesAt(const Object* actor, const Object* dock) const
{
    if (actor == nullptr || dock == nullptr || !supplyDockPreconditions(actor, dock))
        return false;
    const SupplyTruckAIInterface* truck = supplyTruckOf(actor);
    // The same supply rules as in canDockAt without the railed transport case, so a yes here
    // always concerns supplies.
    return truck != nullptr && canUseSupplyDock(actor, dock, *truck);
}

bool ActionManager::canEnterObject(const Object* actor, const Object* container, CommandSourceType source,
                                   EnterMode mode) const
{
    if (actor == nullptr || container == nullptr || actor == container || container->isEffectivelyDead() ||
        failsVisibilityRule(actor, container, source) || has(actor, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        has(container, OBJECT_STATUS_UNDER_CONSTRUCTION) || has(container, OBJECT_STATUS_SOLD) ||
        hasKind(actor, "IGNORED_IN_GUI") || hasKind(actor, "MOB_NEXUS") || hasKind(container, "IGNORED_IN_GUI") ||
        container->isDisabledByType(DISABLED_SUBDUED) || hasKind(actor, "STRUCTURE") || hasKind(actor, "IMMOBILE"))
        return false;
    // Returns before any container or ownership test: infantry may board an unmanned object
    // whoever controls it and without it having a contain module. REJECT_UNMANNED on the actor
    // only closes this shortcut; the later rules still apply.
    if (hasKind(actor, "INFANTRY") && !hasKind(actor, "REJECT_UNMANNED") &&
        container->isDisabledByType(DISABLED_UNMANNED))
        return true;
    if (hasKind(actor, "AIRCRAFT") && hasKind(container, "FS_AIRFIELD")) {
        // The aircraft must be off the ground and of the airfield's own player; an ally's airfield
        // is refused.
        if (actor->getHeightAboveTerrain() <= 0.0f ||
            actor->getControllingPlayer() != container->getControllingPlayer())
            return false;
        for (BehaviorModule* module : container->getModules())
            if (const ParkingPlaceBehaviorInterface* parking = module->getParkingPlace()) {
                // On a raised deck the ground height alone proves nothing: with a deck offset of
                // 40, an aircraft at height 40 or less is refused and one at 41 goes on to the
                // space test.
                if (has(actor, OBJECT_STATUS_DECK_HEIGHT_OFFSET) &&
                    actor->getHeightAboveTerrain() <= parking->getLandingDeckHeightOffset())
                    return false;
                // The reservation is asked by object ID and comes first, so an aircraft keeps
                // access to its own space when no other is free. If no parking module agrees, the
                // answer is no, without trying the collide and contain rules below.
                if (parking->hasReservedSpace(actor->getID()) || parking->hasAvailableSpaceFor(actor->getTemplate()))
                    return true;
            }
        return false;
    }
    // One collide module that accepts the container is enough, even if the container has no
    // contain module at all. This comes before the occupancy and ownership rules, which therefore
    // do not apply to such actors.
    for (BehaviorModule* module : actor->getModules())
        if (const CollideModuleInterface* collide = module->getCollide();
            collide != nullptr && collide->acceptsCollisionWith(container))
            return true;
    const ContainModuleInterface* contain = container->getContain();
    if (contain == nullptr)
        return false;
    // A healing container takes only the damaged. An actor without a body counts as undamaged here
    // and is refused.
    if (contain->isHealContain() && !isBelowMaxHealth(actor))
        return false;
    // A combat drop is decided here, before ownership, occupants and capacity are looked at, so
    // even an occupied building of another player passes unless it is a faction structure.
    // FS_POWER is not in that list.
    if (mode == ENTER_COMBAT_DROP)
        return !isFactionStructure(container);
    const bool othersContainer = container->getControllingPlayer() != actor->getControllingPlayer();
    const uint32_t stealthy = contain->getStealthUnitsContained();
    // A container of another player must look empty: 5 inside with 2 stealthed refuses, 2 inside
    // with both stealthed goes on. Faction structures of another player are refused even when
    // empty.
    if (othersContainer && (contain->getContainCount() > stealthy || isFactionStructure(container)))
        return false;
    const auto* admission = dynamic_cast<const ContainAdmissionInterface*>(contain);
    if (admission == nullptr)
        return false;
    bool checkCapacity = mode == ENTER_NORMAL;
    // Hidden occupants in another player's container waive the capacity check, and with it the
    // transport slot test below. A refusal for lack of room would otherwise betray that somebody
    // is inside.
    if (othersContainer && stealthy > 0)
        checkCapacity = false;
    else if (mode == ENTER_NORMAL && actor->totalTransportSlotCount() <= 0)
        return false;
    return admission->isValidContainerFor(actor, checkCapacity);
}

bool ActionManager::canGetRepairedAt(const Object* actor, const Object* repairer, CommandSourceType source) const
{
    if (actor == nullptr || repairer == nullptr || actor->getRelationshipTo(repairer) != ALLIES ||
        actor->isEffectivelyDead() || !actor->isMobile() || has(actor, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        has(repairer, OBJECT_STATUS_UNDER_CONSTRUCTION) || has(repairer, OBJECT_STATUS_SOLD) ||
        !hasKind(actor, "VEHICLE"))
        return false;
    // Aircraft and ground vehicles need different repairers: an aircraft off the ground needs an
    // FS_AIRFIELD, any other vehicle a REPAIR_PAD. A pad does not serve aircraft.
    if (hasKind(actor, "AIRCRAFT")) {
        if (actor->getHeightAboveTerrain() <= 0.0f || !hasKind(repairer, "FS_AIRFIELD"))
            return false;
    } else if (!hasKind(repairer, "REPAIR_PAD")) {
        return false;
    }
    // Full health, or no body at all, refuses the repair.
    return isBelowMaxHealth(actor) && !failsVisibilityRule(actor, repairer, source);
}

bool ActionManager::canGetHealedAt(const Object* actor, const Object* healer, CommandSourceType source) const
{
    if (actor == nullptr || healer == nullptr || actor->getRelationshipTo(healer) != ALLIES ||
        healer->isEffectivelyDead() || has(actor, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        has(healer, OBJECT_STATUS_UNDER_CONSTRUCTION) || has(healer, OBJECT_STATUS_SOLD) ||
        !hasKind(actor, "INFANTRY") || !hasKind(healer, "HEAL_PAD") || failsVisibilityRule(actor, healer, source))
        return false;
    // An actor without a body is let through, where canGetRepairedAt refuses it; with a body it
    // must be below its maximum health.
    return actor->getBodyModule() == nullptr || isBelowMaxHealth(actor);
}

bool ActionManager::canRepairObject(const Object* actor, const Object* target, CommandSourceType source) const
{
    // Anything but an enemy structure may be repaired, so neutral ones qualify. Bridges and their
    // towers are refused by kind before the STRUCTURE test is reached, and unfinished buildings
    // belong to canResumeBuilding instead.
    if (actor == nullptr || target == nullptr || actor->getRelationshipTo(target) == ENEMIES ||
        target->isEffectivelyDead() || hasKind(target, "BRIDGE") || hasKind(target, "BRIDGE_TOWER") ||
        has(actor, OBJECT_STATUS_UNDER_CONSTRUCTION) || has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        hasKind(target, "REBUILD_HOLE") || !hasKind(actor, "DOZER") || !hasKind(target, "STRUCTURE") ||
        !isBelowMaxHealth(target) || failsVisibilityRule(actor, target, source))
        return false;
    // A dozer that is inside a container cannot start a repair.
    return actor->getContainedBy() == nullptr;
}

bool ActionManager::canResumeBuilding(const Object* actor, const Object* target, CommandSourceType source) const
{
    if (actor == nullptr || target == nullptr || !hasKind(actor, "DOZER") ||
        actor->getRelationshipTo(target) != ALLIES || !has(target, OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        actor->isEffectivelyDead())
        return false;
    // The site is taken only while its recorded builder still exists and has a pending task whose
    // target is this very site. If the builder is gone or now works on something else, another
    // dozer may take over.
    if (const Object* builder =
            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(target->getBuilderID()) : nullptr)
        if (AIUpdateInterface* ai = builder->getAI())
            if (const DozerAIInterface* dozer = ai->getDozerInterface();
                dozer != nullptr && dozer->isAnyTaskPending() && dozer->getTaskTarget(0) == target->getID())
                return false;
    return !failsVisibilityRule(actor, target, source);
}

bool ActionManager::canGarrisonForPlayer(const Player* player, const Object* building, CommandSourceType) const
{
    if (player == nullptr || building == nullptr || building->isEffectivelyDead() || !hasKind(building, "STRUCTURE"))
        return false;
    const ContainModuleInterface* contain = building->getContain();
    if (contain == nullptr || !contain->isGarrisonable())
        return false;
    // The player's own building passes without a look at its occupants, so a yes does not promise
    // free room.
    if (building->getControllingPlayer() == player)
        return true;
    // Any other building must be neutral to the player and wholly empty. Stealthed occupants count
    // here, unlike in canEnterObject, so a single hidden unit refuses it.
    return player->relationWithTeam(building->getTeam()) == NEUTRAL && contain->getContainCount() == 0;
}

bool ActionManager::canFireWeapon(const Object* actor, int32_t slot) const
{
    // The range test guards the lookup in the weapon set, so a caller may pass an unchecked slot
    // number. Ammunition and reload state are not considered.
    return actor != nullptr && slot >= 0 && slot < WEAPONSLOT_COUNT &&
           actor->getWeaponSet()->weaponInSlot(slot) != nullptr;
}

bool ActionManager::canFireWeaponAtLocation(const Object* actor, const Coord3D* location, CommandSourceType,
                                            int32_t slot) const
{
    // Range, shroud and the kind of weapon are not judged: a location and a filled slot are
    // enough.
    return location != nullptr && canFireWeapon(actor, slot);
}

bool ActionManager::canFireWeaponAtObject(const Object* actor, const Object* target, CommandSourceType source,
                                          int32_t slot) const
{
    if (target == nullptr || !canFireWeapon(actor, slot))
        return false;
    Weapon* weapon = actor->getWeaponSet()->weaponInSlot(slot);
    const bool killPilot =
        weapon->getTemplate() != nullptr && weapon->getTemplate()->getDamageType() == WEAPON_DAMAGE_KILL_PILOT;
    // These extra rules hold for a pilot-killing weapon alone: the target must be a visible,
    // living, manned enemy ground vehicle that is no drone. Other weapons go straight to the
    // general attack test.
    if (killPilot &&
        (target->isEffectivelyDead() || failsVisibilityRule(actor, target, source) ||
         actor->getRelationshipTo(target) != ENEMIES || !hasKind(target, "VEHICLE") || hasKind(target, "DRONE") ||
         has(target, OBJECT_STATUS_AIRBORNE_TARGET) || target->isDisabledByType(DISABLED_UNMANNED)))
        return false;
    const CanAttackResult result =
        actor->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, target, source, killPilot ? slot : -1);
    // An allowed attack is still refused when the estimate is exactly 0, as a weapon that cannot
    // hurt the target is no use against it.
    return isAttackAllowed(result) && weapon->estimateWeaponDamage(actor, target, nullptr) != 0.0f;
}

CanAttackResult ActionManager::classifyAttackOn(const Object* actor, const Object* target, CommandSourceType source,
                                                AbleToAttackType type) const
{
    if (actor == nullptr || target == nullptr || actor->isEffectivelyDead() || target->isEffectivelyDead() ||
        actor == target || !actor->isAbleToAttack())
        return ATTACK_NOT_POSSIBLE;
    const CanAttackResult result = actor->getAbleToAttackSpecificObject(type, target, source);
    if (result != ATTACK_NOT_POSSIBLE) {
        // For a player's order the actor must itself hold a weapon in at least one slot, even
        // though the attack test gave a possible result. Other sources keep that result.
        if (source == CMD_FROM_PLAYER) {
            bool anyWeapon = false;
            for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
                anyWeapon = anyWeapon || actor->getWeaponSet()->weaponInSlot(slot) != nullptr;
            if (!anyWeapon)
                return ATTACK_NOT_POSSIBLE;
        }
        // A dozer whose current weapon disarms gets a plain "not possible" in place of
        // ATTACK_NO_USABLE_WEAPON. Other actors, and dozers with another weapon, report that
        // result unchanged.
        if (hasKind(actor, "DOZER") && result == ATTACK_NO_USABLE_WEAPON) {
            const Weapon* current = actor->getCurrentWeapon();
            if (current != nullptr && current->getTemplate() != nullptr &&
                current->getTemplate()->getDamageType() == WEAPON_DAMAGE_DISARM)
                return ATTACK_NOT_POSSIBLE;
        }
        return result;
    }
    if (!hasKind(actor, "SPAWNS_ARE_THE_WEAPONS"))
        return ATTACK_NOT_POSSIBLE;
    const Object* proxy = nullptr;
    // The spawn behaviour takes precedence: if it exists but has no slave to offer, the contained
    // objects are not tried and the attack is refused below.
    if (const SpawnBehaviorInterface* spawn = actor->findSpawnBehavior()) {
        proxy = spawn->closestSlaveTo(*target->getPosition());
    } else if (const ContainModuleInterface* contain = actor->getContain()) {
        float best = std::numeric_limits<float>::max();
        if (const std::list<Object*>* items = contain->getContainedItemsList())
            for (const Object* item : *items) {
                const float dx = item->getPosition()->x - target->getPosition()->x;
                const float dy = item->getPosition()->y - target->getPosition()->y;
                const float dz = item->getPosition()->z - target->getPosition()->z;
                // Squared distance is enough to find the nearest, so no root is taken: offsets of
                // 3, 4 and 0 give 25, which loses to 2, 2 and 2 with 12. The strict comparison
                // keeps the earlier item on a tie.
                const float distance = dx * dx + dy * dy + dz * dz;
                if (distance < best) {
                    best = distance;
                    proxy = item;
                }
            }
    }
    if (proxy == nullptr)
        return ATTACK_NOT_POSSIBLE;
    return proxy->getAbleToAttackSpecificObject(type, target, source);
}

bool ActionManager::isActionAllowed(ActionKind kind, const Object* actor, const Object* target,
                                    CommandSourceType source) const
{
    switch (kind) {
    // Needs no objects, so it is allowed even with both pointers null.
    case ACTIONTYPE_NONE: return true;
    case ACTIONTYPE_GET_REPAIRED_AT: return canGetRepairedAt(actor, target, source);
    case ACTIONTYPE_DOCK_AT: return canDockAt(actor, target, source);
    case ACTIONTYPE_GET_HEALED_AT:
        // canGetHealedAt has already refused a null target, which makes the dereference after it
        // valid. A healer that works by containing its patients is refused here; entering it is
        // ACTIONTYPE_ENTER_OBJECT.
        return canGetHealedAt(actor, target, source) &&
               !(target->getContain() != nullptr && target->getContain()->isHealContain());
    case ACTIONTYPE_REPAIR_OBJECT:
        // Only one healer at a time may work on a target that names one: INVALID_ID means nobody
        // has claimed it. If object 7 is the benefactor, object 7 may go on and object 9 is
        // refused.
        return canRepairObject(actor, target, source) && !(target->getSoleHealingBenefactor() != INVALID_ID &&
                                                           target->getSoleHealingBenefactor() != actor->getID());
    case ACTIONTYPE_RESUME_CONSTRUCTION: return canResumeBuilding(actor, target, source);
    case ACTIONTYPE_ENTER_OBJECT:
        // The second try drops the capacity check and the transport slot test, so a full container
        // is still reported as enterable. A caller that needs actual room must ask canEnterObject
        // with ENTER_NORMAL itself.
        return canEnterObject(actor, target, source, ENTER_NORMAL) ||
               canEnterObject(actor, target, source, ENTER_WITHOUT_CAPACITY_CHECK);
    case ACTIONTYPE_HIJACK_VEHICLE: return canHijackVehicle(actor, target, source);
    case ACTIONTYPE_CONVERT_OBJECT_TO_CARBOMB: return canMakeCarBomb(actor, target, source);
    case ACTIONTYPE_CAPTURE_BUILDING: return canCaptureBuilding(actor, target, source);
    case ACTIONTYPE_DISABLE_VEHICLE_VIA_HACKING: return canHackVehicle(actor, target, source, true);
    case ACTIONTYPE_STEAL_CASH_VIA_HACKING: return canHackCash(actor, target, source);
    case ACTIONTYPE_DISABLE_BUILDING_VIA_HACKING: return canHackBuilding(actor, target, source);
    case ACTIONTYPE_ACT_ON_VISIBLE_ENEMY: return canActOnVisibleEnemy(actor, target, source);
    case ACTIONTYPE_SET_RALLY_POINT:
        // The target is ignored, and the actor must be under local control, so the answer can
        // differ between the machines of a network game.
        return actor != nullptr && hasKind(actor, "AUTO_RALLYPOINT") && actor->isLocallyControlled();
    case ACTIONTYPE_COMBATDROP_INTO: return canEnterObject(actor, target, source, ENTER_COMBAT_DROP);
    case ACTIONTYPE_SABOTAGE_BUILDING: return canSabotageBuilding(actor, target, source);
    default: return false;
    }
}
